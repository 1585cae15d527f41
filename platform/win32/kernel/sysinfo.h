#pragma once
// System information: the user name, the platform version, and MulDiv.

#include "platform/win32/types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;
constexpr BYTE VER_NT_WORKSTATION = 1;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
using LPOSVERSIONINFOA = OSVERSIONINFOA*;

struct OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
};

// The user's login name. size holds the buffer size and receives the length
// with the zero; a short buffer gives FALSE, ERROR_INSUFFICIENT_BUFFER and the
// size needed.
BOOL GetUserNameA(LPSTR buffer, LPDWORD size);

// Answers Windows NT 5.0 (build 2195): the callers choose their NT paths by it.
// dwOSVersionInfoSize must be the size of OSVERSIONINFOA or OSVERSIONINFOEXA.
BOOL GetVersionExA(LPOSVERSIONINFOA info);

// a * b / c with a 64-bit product, rounded half away from zero; -1 when c is 0
// or the result does not fit in 32 bits.
INT MulDiv(INT a, INT b, INT c);
