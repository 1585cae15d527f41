#pragma once
// Modules: the executable and the shared objects loaded into the process.
//
// An HMODULE is an id from the layer's module table. LoadLibraryA is dlopen: a
// Windows-style name is accepted ("\" becomes "/", and "X.dll" is also tried as
// "X.so", first beside the executable); a library that cannot be found gives
// NULL with ERROR_MOD_NOT_FOUND. The shell-folder library ("shfolder.dll") is
// built in and exports SHGetFolderPathA.

#include <string>

#include "platform/win32/types.h"

using FARPROC = INT_PTR (*)();

HMODULE LoadLibraryA(LPCSTR fileName);
BOOL FreeLibrary(HMODULE module);
// Null: the executable. Otherwise a module that is already loaded, by name.
HMODULE GetModuleHandleA(LPCSTR moduleName);
// Null with ERROR_PROC_NOT_FOUND for a missing name (and for ordinals).
FARPROC GetProcAddress(HMODULE module, LPCSTR procName);

// The full path of a module (null: the executable). Returns its length without
// the terminating zero; when the buffer is too small the path is cut, ended with
// a zero, size is returned and the last error is ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameA(HMODULE module, LPSTR fileName, DWORD size);
DWORD GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);

// The module that holds an address (a function or variable of a plug-in), so
// that a shared object can find its own file; null when none does.
HMODULE krnModuleFromAddress(const void* address);

// The absolute path of the running executable.
std::string krnExecutablePath();
