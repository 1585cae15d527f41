// System utilities over the kernel layer: the platform version, the user
// name, the tick clock, the local time and the program folder.
#include <cstring>

#include "platform/win32/kernel/kernel.h"
#include "viewer/base/codepages.h"
#include "viewer/base/filestream.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"
#include "viewer/base/winpath.h"

uint32_t sysGetWindowsVersion() {
  OSVERSIONINFOA info{};
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return 0;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: return kPlatformWin32s;
    case VER_PLATFORM_WIN32_WINDOWS: return info.dwMinorVersion == 0 ? kPlatformWindows95 : kPlatformWindows9x;
    case VER_PLATFORM_WIN32_NT:
      return info.dwMajorVersion <= 3 ? kPlatformNT3 : info.dwMajorVersion == 4 ? kPlatformNT4 : kPlatformNT5;
    default: return 0;
  }
}

void sysGetUserName(char16_t* name) {
  std::memset(name, 0, 512);
  char text[256];
  DWORD size = sizeof text;
  if (GetUserNameA(text, &size) && text[0]) wstrFromAnsi(text, name, 0, 512);
  if (!name[0]) wstrFromAscii("UNKNOWN", name);
}

uint32_t sysGetTicks() { return GetTickCount() / 16; }

uint32_t sysWaitTicks(uint32_t n) {
  const uint32_t start = sysGetTicks();
  uint32_t now = start;
  while (now - start < n) now = sysGetTicks();
  return now;
}

bool sysGetDateTime(DateRecord* date) {
  if (!date) return false;
  SYSTEMTIME now{};
  GetLocalTime(&now);
  return sysDateFromSystemTime(&now, date);
}

Result fsGetModuleFolder(char16_t* path) {
  path[0] = 0;
  char file[4096];
  const DWORD n = GetModuleFileNameA(nullptr, file, sizeof file);
  if (n == 0 || n >= sizeof file) return resBadStream;
  std::u16string folder = pathFromUtf8(std::string(file, n));
  const size_t cut = folder.find_last_of(u"/\\");
  folder.resize(cut == std::u16string::npos ? 0 : cut + 1);
  if (folder.empty() || folder.size() >= kStreamPathChars) return resBadStream;
  wstrCopy(folder.c_str(), path);
  return resOk;
}
