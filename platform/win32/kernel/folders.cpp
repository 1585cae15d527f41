#include "platform/win32/kernel/folders.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sys/stat.h>

#include "platform/win32/errors.h"

namespace {

std::string home() {
  const char* h = std::getenv("HOME");
  return h && *h ? std::string(h) : std::string("/");
}

std::string trimmed(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

std::string xdgBase(const char* variable, const char* fallbackBelowHome) {
  const char* v = std::getenv(variable);
  if (v && *v == '/') return trimmed(v);  // relative values are invalid by the XDG rules
  return trimmed(home() + "/" + fallbackBelowHome);
}

// Makes every missing folder of path (0700).
bool makeFolders(const std::string& path) {
  for (size_t slash = 1; slash != std::string::npos;) {
    slash = path.find('/', slash + 1);
    std::string part = path.substr(0, slash);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// A folder of user-dirs.dirs: XDG_<key>_DIR="$HOME/…" or an absolute path.
std::string userDir(const char* key, const char* fallback) {
  std::ifstream in(xdgBase("XDG_CONFIG_HOME", ".config") + "/user-dirs.dirs");
  const std::string prefix = std::string("XDG_") + key + "_DIR=";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) != 0) continue;
    std::string value = line.substr(prefix.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
    if (value.rfind("$HOME", 0) == 0) value = home() + value.substr(5);
    if (!value.empty() && value[0] == '/') return trimmed(value);
  }
  return trimmed(home() + "/" + fallback);
}

}  // namespace

std::string krnConfigDir() {
  std::string dir = xdgBase("XDG_CONFIG_HOME", ".config") + "/Orvik";
  makeFolders(dir);
  return dir;
}

std::string krnDataDir() {
  std::string dir = xdgBase("XDG_DATA_HOME", ".local/share") + "/Orvik";
  makeFolders(dir);
  return dir;
}

HRESULT SHGetFolderPathA(HWND, int folder, HANDLE, DWORD, LPSTR path) {
  if (!path) return E_INVALIDARG;
  const bool create = (folder & CSIDL_FLAG_CREATE) != 0;
  std::string dir;
  switch (folder & ~CSIDL_FLAG_MASK) {
    case CSIDL_APPDATA:
    case CSIDL_LOCAL_APPDATA:
    case CSIDL_COMMON_APPDATA: dir = krnDataDir(); break;
    case CSIDL_PERSONAL: dir = userDir("DOCUMENTS", "Documents"); break;
    case CSIDL_DESKTOP:
    case CSIDL_DESKTOPDIRECTORY: dir = userDir("DESKTOP", "Desktop"); break;
    case CSIDL_PROFILE: dir = trimmed(home()); break;
    default: path[0] = 0; return E_INVALIDARG;
  }
  if (dir.size() >= MAX_PATH) {
    path[0] = 0;
    return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  }
  std::memcpy(path, dir.c_str(), dir.size() + 1);
  struct stat st;
  if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return S_OK;
  if (create && makeFolders(dir)) return S_OK;
  return S_FALSE;
}

UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  const std::string dir = krnDataDir();
  if (!buffer || size <= dir.size()) return static_cast<UINT>(dir.size() + 1);
  std::memcpy(buffer, dir.c_str(), dir.size() + 1);
  return static_cast<UINT>(dir.size());
}
