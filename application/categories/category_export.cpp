// Command 113: the assets of the selected categories exported into a folder,
// one new sub-folder a category; and the catalog names read again.

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/file_names.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/qcore/category_assets.h"
#include "platform/win32/user/x11_exchange_text.h"

namespace {

namespace fs = std::filesystem;

CXString text(long number, const char* fallback) {
  CXString s;
  if (!s.loadRsrc("Strings", number)) s = CXString(fallback);
  return s;
}

// The sub-folder of `chosen` for a category: its name made safe for a file
// name (separators, control characters and a leading dot replaced), so the
// folder lies directly inside `chosen`. An existing folder of that name is
// used as it is (copies never overwrite); anything else in the way fails.
bool makeCategoryFolder(const std::string& chosen, const CXString& name, std::string* made) {
  const std::string safe = ufiSubstituteSecureName(name).getUTF8();
  const fs::path folder = fs::path(chosen) / safe;
  if (folder.parent_path() != fs::path(chosen) || safe == "." || safe == "..") return false;
  *made = folder.string();
  if (mkdir(made->c_str(), 0755) == 0) return true;
  struct stat st;
  return errno == EEXIST && lstat(made->c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

void CCategoryWrapper::copySelectedCategoriesToFolder() {
  CP_SelectDirectory_Dialog dialog;
  CP_FileSpec chosenSpec;
  if (!dialog.SelectDirectory(text(136, "Choose a folder:"), nullptr, chosenSpec)) return;
  const std::string chosen = fs::path(chosenSpec.Path()).lexically_normal().string();
  // The pairs are taken first: the loop shows messages, and the selection may
  // change under them.
  const std::vector<tCategoryPair> pairs = m_selection;
  for (size_t i = 0; i < pairs.size(); ++i) {
    const long row = getSelectedRow(static_cast<long>(i), nullptr, nullptr, nullptr);
    int32_t id = 0;
    CXString name;
    CCategoryRec* record = nullptr;
    if (row < 0 || !getNodeInfoByRow(1, row, &id, nullptr, nullptr, &name, nullptr, &record) || !record) return;
    if (id == -1) continue;  // a catalog row has no assets of its own
    std::string folder;
    if (!makeCategoryFolder(chosen, name, &folder)) {
      CXString message;
      message.Format(text(51109, "The folder \"%s\" could not be made; the export stops."),
                     CXString::fromUTF8((fs::path(chosen) / ufiSubstituteSecureName(name).getUTF8()).string()));
      dlgMessageBox(message);
      return;
    }
    std::string error;
    if (!qcore::CopyCategoryAssetsToFolder(nullptr, record->catalog.get(), record->categories.get(), id, folder,
                                           &error)) {
      CXString message;
      message.Format(text(51110, "The assets of the category \"%s\" could not be copied: %s"), name,
                     CXString::fromUTF8(error));
      dlgMessageBox(message);
      return;
    }
  }
}

bool CCategoryWrapper::renderCategoryFolders(std::vector<uint8_t>& out) {
  std::string temporary;
  if (!s_temporaryFolder || !s_deleteTemporaryFolder || s_temporaryFolder(&temporary, 1, 0) != 1) return false;
  // Every dragged category gets its assets once dropped, not only the first.
  const bool dropped = gTreeDragDropped;
  std::vector<std::string> paths;
  const std::vector<tCategoryPair> pairs = m_selection;
  bool ok = true;
  for (const tCategoryPair& p : pairs) {
    CCategoryRec* record = nullptr;
    if (p.categoryID == -1 || !findCategoryRecByID(this, p.catalogID, &record, nullptr) || !record ||
        !record->categories) {
      ok = false;
      break;
    }
    uint32_t flags = 0;
    CXString name;
    if (getCategoryInfo(record, p.categoryID, nullptr, &flags, &name, nullptr) < 0 || (flags & kNodeLocked)) {
      ok = false;
      break;
    }
    std::string folder;
    if (!makeCategoryFolder(temporary, name, &folder) ||
        (dropped && !qcore::CopyCategoryAssetsToFolder(nullptr, record->catalog.get(), record->categories.get(),
                                                       p.categoryID, folder))) {
      ok = false;
      break;
    }
    paths.push_back(folder);
  }
  if (!ok || paths.empty()) {
    s_deleteTemporaryFolder(nullptr);
    return false;
  }
  out = xexWriteHDrop(paths);
  return true;
}

void CCategoryWrapper::refreshCatalogNames() {
  for (CCategoryRec* record : m_records) {
    if (!record || record->dead || !record->catalog) continue;
    WCHAR* name = nullptr;
    if (record->catalog->GetName(&name) >= 0 && name)
      record->name = CXString(reinterpret_cast<const char16_t*>(name));
    uStringDispose(reinterpret_cast<uString>(name));
  }
}
