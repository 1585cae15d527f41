#pragma once
// The texts of a plug-in module. A module compiles its numbered texts into a
// table (its string resources) and hands it to orvikSetModuleStrings at load
// time; a text the table lacks is looked up in the framework's strings files
// under the module's base name ("TAVRO_Filter.strings").

#include <cstddef>

#include "platform/com/bstr.h"

// One numbered text: a 16-bit text, or (when that is null) an 8-bit text in the
// ANSI code page.
struct ModuleString {
  UINT id;
  const char16_t* wide;
  const char* ansi;
};

// The module's texts; the table must live as long as the module.
void orvikSetModuleStrings(const ModuleString* table, size_t count);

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
