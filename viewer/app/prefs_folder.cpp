#include "viewer/app/prefs_folder.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/nls/nls.h"

namespace {

std::u16string g_folder;

using GetFolderPathFn = HRESULT (*)(HWND, int, HANDLE, DWORD, LPSTR);

bool isFolder(const std::string& path) {
  struct stat st{};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string withSeparator(std::string path) {
  if (path.empty() || path.back() != '/') path.push_back('/');
  return path;
}

std::u16string toText16(const std::string& path) {
  const int n = MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
  std::u16string out(n > 0 ? n : 1, u'\0');
  if (n > 0) MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, out.data(), n);
  out.resize(out.size() - 1);
  return out;
}

std::string baseFolder() {
  char path[MAX_PATH] = {};
  HMODULE shfolder = LoadLibraryA("shfolder.dll");
  auto getFolder = shfolder ? reinterpret_cast<GetFolderPathFn>(reinterpret_cast<void*>(GetProcAddress(shfolder, "SHGetFolderPathA"))) : nullptr;
  bool found = getFolder && getFolder(nullptr, CSIDL_APPDATA, nullptr, 0, path) == 0 && path[0];
  if (shfolder) FreeLibrary(shfolder);
  if (!found && GetWindowsDirectoryA(path, sizeof path) == 0) return {};
  return withSeparator(path);
}

// The first line of prefspath.txt, when it names an existing folder.
std::string redirected(const std::string& folder) {
  std::ifstream in(folder + "prefspath.txt");
  std::string line;
  if (!in || !std::getline(in, line)) return {};
  while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
  return isFolder(line) ? withSeparator(line) : std::string();
}

}  // namespace

bool prefLocateFolder(std::u16string* path) {
  std::string base = baseFolder();
  if (base.empty()) return false;
  std::string folder = base + "TAVRO/";
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  if (!isFolder(folder)) return false;
  if (std::string other = redirected(folder); !other.empty()) folder = other;
  *path = toText16(folder);
  return true;
}

const std::u16string& prefGetFolder() { return g_folder; }
void prefSetFolder(const std::u16string& path) { g_folder = path; }
