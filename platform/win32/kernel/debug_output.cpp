#include "platform/win32/kernel/debug_output.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>

#include "platform/win32/kernel/runtime_dir.h"
#include "platform/win32/kernel/text16.h"

std::string krnDebugLogPath() {
  if (const char* path = std::getenv("ORVIK_DEBUG_LOG"); path && *path) return path;
  const std::string dir = krnRuntimeDir();
  return dir.empty() ? std::string() : dir + "/debug.log";
}

void OutputDebugStringA(LPCSTR text) {
  if (!text) return;
  const std::string path = krnDebugLogPath();
  if (path.empty()) return;
  int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return;
  const size_t n = std::strlen(text);
  // One write per line, so that lines of several processes do not interleave.
  struct iovec parts[2] = {{const_cast<char*>(text), n}, {const_cast<char*>("\n"), 1}};
  const int count = n > 0 && text[n - 1] == '\n' ? 1 : 2;
  (void)!writev(fd, parts, count);
  close(fd);
}

void OutputDebugStringW(LPCWSTR text) {
  if (!text) return;
  auto narrow = krn::utf8FromUtf16(text);
  OutputDebugStringA(narrow ? narrow->c_str() : "?");
}
