#pragma once
// The texts of a plug-in module: its string resources (compiled into it with
// quorvel_resources); a text the module lacks is looked up in the framework's
// strings files under the module's base name ("TAVRO_Filter.strings").

#include <cstddef>

#include "platform/com/bstr.h"

// The strings module record: built once per process.
struct StringsModule {
  char name[64];    // "Strings"
  char path[260];   // the plug-in module's full path
};
const StringsModule& orvikStringsModule();

// Text `id` of the module as a new BSTR in *out (free it with freeBstr).
// Nonzero on success; on failure *out is null.
int loadModuleString(const StringsModule& module, UINT id, BSTR* out);

// `length` bytes of ANSI text (-1: up to its terminator) as a new BSTR in *out.
// Nonzero on success; a failed allocation reports framework error 1000, a failed
// conversion error 1003.
int ansiToBstr(const char* text, int length, BSTR* out);
int ansiLength(const char* text);
void freeBstr(BSTR text);
