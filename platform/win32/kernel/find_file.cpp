// FindFirstFileA: the folder is read once, the matching entries are kept sorted
// in the find object and handed out one by one.
#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "platform/win32/kernel/file_time.h"
#include "platform/win32/kernel/files.h"
#include "platform/win32/kernel/handle_table.h"
#include "platform/win32/kernel/path_text.h"
#include "platform/win32/kernel/win_error.h"

namespace {

class FindObject : public krn::KernelObject {
 public:
  std::vector<WIN32_FIND_DATAA> entries;
  size_t next = 0;
};

// '*' any run of bytes, '?' one byte.
bool matches(const char* pattern, const char* name) {
  const char* star = nullptr;
  const char* resume = nullptr;
  while (*name) {
    if (*pattern == '?' || (*pattern && *pattern != '*' && *pattern == *name)) {
      ++pattern;
      ++name;
    } else if (*pattern == '*') {
      star = pattern++;
      resume = name;
    } else if (star) {
      pattern = star + 1;
      name = ++resume;
    } else {
      return false;
    }
  }
  while (*pattern == '*') ++pattern;
  return *pattern == 0;
}

bool describe(const std::string& path, const std::string& name, WIN32_FIND_DATAA& data) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0 || name.size() >= MAX_PATH) return false;
  data = WIN32_FIND_DATAA{};
  if (S_ISDIR(st.st_mode)) data.dwFileAttributes |= FILE_ATTRIBUTE_DIRECTORY;
  if (!(st.st_mode & S_IWUSR)) data.dwFileAttributes |= FILE_ATTRIBUTE_READONLY;
  if (!data.dwFileAttributes) data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  data.ftCreationTime = krn::fileTimeFromUnix(st.st_ctim);
  data.ftLastAccessTime = krn::fileTimeFromUnix(st.st_atim);
  data.ftLastWriteTime = krn::fileTimeFromUnix(st.st_mtim);
  const auto size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
  data.nFileSizeHigh = static_cast<DWORD>(size >> 32);
  data.nFileSizeLow = static_cast<DWORD>(size);
  std::memcpy(data.cFileName, name.c_str(), name.size() + 1);
  return true;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (!pattern || !*pattern || !data) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const std::string full = krn::posixPath(pattern);
  const size_t slash = full.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : full.substr(0, slash);
  const std::string prefix = slash == std::string::npos ? "" : full.substr(0, slash + 1);
  std::string last = slash == std::string::npos ? full : full.substr(slash + 1);
  if (last == "*.*") last = "*";
  if (last.empty()) {  // "folder/" names nothing
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }

  auto find = std::make_shared<FindObject>();
  if (last.find_first_of("*?") == std::string::npos) {
    WIN32_FIND_DATAA entry;
    if (describe(full, last, entry)) find->entries.push_back(entry);
  } else {
    DIR* dir = opendir(folder.c_str());
    if (!dir) {
      SetLastError(ERROR_PATH_NOT_FOUND);
      return INVALID_HANDLE_VALUE;
    }
    std::vector<std::string> names;
    while (dirent* e = readdir(dir))
      if (matches(last.c_str(), e->d_name)) names.emplace_back(e->d_name);
    closedir(dir);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
      WIN32_FIND_DATAA entry;
      if (describe(prefix + name, name, entry)) find->entries.push_back(entry);
    }
  }
  if (find->entries.empty()) {
    struct stat st;
    SetLastError(stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = find->entries[0];
  find->next = 1;
  HANDLE h = krn::insertObject(std::move(find));
  if (!h) return INVALID_HANDLE_VALUE;
  SetLastError(ERROR_SUCCESS);
  return h;
}

BOOL FindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  auto find = krn::findTyped<FindObject>(handle);
  if (!find) return FALSE;
  if (!data) return krn::failWith(ERROR_INVALID_PARAMETER);
  if (find->next >= find->entries.size()) return krn::failWith(ERROR_NO_MORE_FILES);
  *data = find->entries[find->next++];
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (!krn::findTyped<FindObject>(handle)) return FALSE;
  return CloseHandle(handle);
}
