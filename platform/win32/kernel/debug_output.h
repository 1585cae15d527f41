#pragma once
// Debugger output: every text goes to the end of a debug log file, one line per
// call, so that tests and people can read it.

#include <string>

#include "platform/win32/types.h"

// $ORVIK_DEBUG_LOG when set, else debug.log in the runtime folder.
std::string krnDebugLogPath();

// Appends the text and a line end (unless it ends in one). Null is ignored.
void OutputDebugStringA(LPCSTR text);
void OutputDebugStringW(LPCWSTR text);
