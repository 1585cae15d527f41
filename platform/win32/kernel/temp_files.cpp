// The temporary folder and unique temporary file names.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <string>
#include <string_view>
#include <unistd.h>

#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/path_text.h"
#include "platform/win32/kernel/win_error.h"

DWORD GetTempPathA(DWORD size, LPSTR buffer) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir(tmp && *tmp == '/' ? std::string_view(tmp) : std::string_view("/tmp"));
  if (dir.back() != '/') dir.push_back('/');
  if (!buffer || size <= dir.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return static_cast<DWORD>(dir.size() + 1);
  }
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<DWORD>(dir.size());
}

UINT GetTempFileNameA(LPCSTR pathName, LPCSTR prefixString, UINT unique, LPSTR tempFileName) {
  if (!pathName || !tempFileName) return krn::failWith(ERROR_INVALID_PARAMETER);
  std::string folder = krn::posixPath(pathName);
  if (folder.empty() || folder.back() != '/') folder.push_back('/');
  if (folder == "/" && *pathName == 0) folder = "./";
  std::string prefix = prefixString ? std::string(prefixString).substr(0, 3) : std::string();
  if (prefix.find('/') != std::string::npos || prefix.find('\\') != std::string::npos)
    return krn::failWith(ERROR_INVALID_NAME);

  auto nameFor = [&](UINT number) {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%X", number & 0xFFFF);
    return folder + prefix + digits + ".TMP";
  };
  if (nameFor(0xFFFF).size() >= MAX_PATH) return krn::failWith(ERROR_BUFFER_OVERFLOW);

  if (unique != 0) {
    std::string name = nameFor(unique);
    std::memcpy(tempFileName, name.c_str(), name.size() + 1);
    return unique & 0xFFFF;
  }
  // Start at a random number and walk the 65535 names, creating the first free one.
  std::random_device random;
  UINT start = random() % 0xFFFF + 1;
  for (UINT i = 0; i < 0xFFFF; ++i) {
    UINT number = (start + i - 1) % 0xFFFF + 1;
    std::string name = nameFor(number);
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      close(fd);
      std::memcpy(tempFileName, name.c_str(), name.size() + 1);
      return number;
    }
    if (errno != EEXIST) {
      tempFileName[0] = 0;
      return errno == ENOENT ? krn::failWith(ERROR_DIRECTORY) : krn::failWithErrno();
    }
  }
  tempFileName[0] = 0;
  return krn::failWith(ERROR_FILE_EXISTS);
}
