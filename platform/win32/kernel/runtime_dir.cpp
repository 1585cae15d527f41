// The per-user runtime folder, checked before every use: a real folder, ours,
// mode 0700.
#include "platform/win32/kernel/runtime_dir.h"

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool isPrivateFolder(const std::string& path) {
  struct stat st;
  if (lstat(path.c_str(), &st) != 0) return false;
  if (!S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  if ((st.st_mode & 0777) != 0700 && chmod(path.c_str(), 0700) != 0) return false;
  return true;
}

}  // namespace

std::string krnRuntimeDir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  std::string dir;
  if (xdg && *xdg == '/') {
    dir = xdg;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    dir += "/orvik";
  } else {
    dir = "/tmp/orvik-" + std::to_string(geteuid());
  }
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return isPrivateFolder(dir) ? dir : std::string();
}

std::string krnEscapeObjectName(const std::string& name) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(name.size());
  for (unsigned char c : name) {
    bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                 c == '_' || c == '-';
    if (plain) {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  // A name made only of dots would be "." or ".."; the callers refuse "..", and
  // a lone "." is escaped here so that no name is a folder entry of its own.
  if (out == ".") out = "%2E";
  return out;
}
