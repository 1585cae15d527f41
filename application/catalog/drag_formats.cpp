#include "application/catalog/drag_formats.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "application/catalog/record_list.h"
#include "application/categories/category_wrapper.h"
#include "platform/com/guid_text.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/guid_text.h"
#include "platform/win32/controls/clipboard_api.h"

namespace fs = std::filesystem;

namespace {

constexpr long kErrNoTemporaryFolder = 51004;

std::mutex g_folderLock;
std::string g_folder;  // this process's folder, once made

fs::path systemTemporaryFolder() {
  const char* tmp = std::getenv("TMPDIR");
  fs::path base = tmp && *tmp ? fs::path(tmp) : fs::path("/tmp");
  std::error_code ec;
  return fs::is_directory(base, ec) ? base : fs::path();
}

// The category tree (a library below this one) makes its dragged folders in
// this process's temporary folder.
const bool g_treeFolders = [] {
  CCategoryWrapper::s_temporaryFolder = getTemporaryFolder;
  CCategoryWrapper::s_deleteTemporaryFolder = deleteTemporaryFolder;
  return true;
}();

}  // namespace

const DragFormats& registerClipboardFormats() {
  static const DragFormats formats = [] {
    DragFormats f;
    f.category = categoryDragFormat();
    f.record = recordDragFormat();
    f.url = RegisterClipboardFormatA("UniformResourceLocator");
    f.fileGroup = RegisterClipboardFormatA("FileGroupDescriptor");
    f.fileContents = RegisterClipboardFormatA("FileContents");
    f.bookmark = RegisterClipboardFormatA("Netscape Bookmark");
    f.html = RegisterClipboardFormatA("HTML Format");
    return f;
  }();
  return formats;
}

long getTemporaryFolder(std::string* out, long create, long unique) {
  if (!out) return 0;
  std::lock_guard<std::mutex> hold(g_folderLock);
  if (g_folder.empty() || !fs::is_directory(fs::symlink_status(g_folder))) {
    if (!create) return 0;
    const fs::path base = systemTemporaryFolder();
    if (base.empty()) {
      uerNoError_func(kErrNoTemporaryFolder, 0, 0, 0, "DragAndDropHelper", __LINE__);
      return 0;
    }
    std::string name = (base / CXString::fromUTF8("__APPLICATION__").AdaptToProduct().getUTF8()).string() + "-XXXXXX";
    if (!mkdtemp(name.data())) return 0;  // made 0700, for this user only
    g_folder = name;
  }
  if (!unique) {
    *out = g_folder;
    return 1;
  }
  const fs::path sub = fs::path(g_folder) / guidToString(qcore::guidCreate());
  if (mkdir(sub.c_str(), 0700) != 0) return 0;
  *out = sub.string();
  return 1;
}

void deleteTemporaryFolder(const std::string* folder) {
  std::string path;
  {
    std::lock_guard<std::mutex> hold(g_folderLock);
    path = folder && !folder->empty() ? *folder : g_folder;
    if (!folder || folder->empty() || *folder == g_folder) g_folder.clear();
  }
  if (path.empty()) return;
  std::error_code ec;
  if (!fs::is_directory(fs::symlink_status(path, ec))) return;
  // remove_all looks at each entry itself (symlink_status): links go as links.
  fs::remove_all(path, ec);
}
