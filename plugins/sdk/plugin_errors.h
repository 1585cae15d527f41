#pragma once
// Error reporting of a plug-in module through the framework's error state.

#include "platform/com/unknown.h"
#include "plugins/sdk/plugin_strings.h"

// Reports module error `number` (a text number of the module) with an optional
// 16-bit message, turned into Latin-1 (at most 516 bytes). S_OK when the
// framework took the report, else E_FAIL.
HRESULT reportModuleError(long number, const StringsModule& module, long arg1, long arg2, const WCHAR* message,
                          const char* source, long line);

// Sets the framework's error mode to 2 (quiet); true when it already was 2.
bool setErrorModeChecked();
// Mode 2 when `quiet` is set, else mode 1.
void setErrorMode(bool quiet);
