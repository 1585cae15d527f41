// Collection files of a catalog window: what goes into a collection spec, how
// it is saved (also automatically and as a mail attachment) and opened again,
// the question on closing, and the copy of the window's state in the registry.

#include "application/catalog/collection_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "application/base/mail_attachment.h"
#include "application/base/report_status.h"
#include "application/catalog/catalog_login.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "application/categories/category_wrapper.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_windows.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/file_names.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_splitter.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/secret_store.h"
#include "platform/qcore/session.h"
#include "platform/win32/registry/registry.h"
#include "platform/win32/user/user_structs.h"
#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/window_geometry.h"

namespace {

constexpr const char* kStrings = "Strings";
constexpr long kStrCollectionPrompt = 32;
constexpr long kStrCollectionFilter = 29;
constexpr long kStrSaveChanges = 30;
constexpr long kStrCollectionsFolder = 45359;
constexpr long kErrNoTempFolder = 51004;
constexpr double kAutoSaveSeconds = 60.0;
// Reopen the collections that were open when the program last ended.
constexpr const char* kKeepCollectionsKey = "{DF77F946-E1DA-47f0-870D-2E59AA8B49E7}";

CXString text(long number, const char* fallback) {
  CXString s;
  if (!s.loadRsrc(kStrings, number, 0)) s = CXString(fallback);
  return s;
}

// A private folder of this user for mail attachments.
bool mailFolder(std::string& out) {
  const char* tmp = std::getenv("TMPDIR");
  std::string base = tmp && *tmp ? tmp : "/tmp";
  std::string templ = base + "/quorvel-mail-XXXXXX";
  static std::string made;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  if (made.empty()) {
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back(0);
    if (!::mkdtemp(buffer.data())) return false;
    made = buffer.data();
  }
  out = made;
  return true;
}

// The window's catalogs by their place in the collection: a saved state
// names its catalogs by that place, as the collection file lists them.
long catalogPosition(CSuperCollection* collection, int32_t catalogID) {
  return collection ? collection->getCatalogIndex(catalogID) : -1;
}
int32_t catalogAtPosition(CSuperCollection* collection, long position) {
  if (!collection || position < 0 || position >= collection->countCatalogs()) return 0;
  return collection->getIndCatalog(position)->getCatalogID();
}

}  // namespace

// ---- folders and names

long getCollectionsFolder(CP_FileSpec& out) {
  const CXString name = text(kStrCollectionsFolder, "Collections6");
  std::error_code ec;
  const std::filesystem::path beside = std::filesystem::path(ospGetConfDir()).parent_path() / name.getUTF8();
  if (std::filesystem::is_directory(beside, ec)) {
    out = CP_FileSpec(beside.string());
    return 1;
  }
  const std::filesystem::path own = std::filesystem::path(ospGetAppDataDir()) / name.getUTF8();
  std::filesystem::create_directories(own, ec);
  if (!std::filesystem::is_directory(own, ec)) return 0;
  out = CP_FileSpec(own.string());
  return 1;
}

bool makeUniqueCollectionFileName(const CXString& base, const CP_FileSpec& folder, CP_FileSpec& out) {
  const std::string stem = base.getUTF8();
  for (long n = 0; n < LONG_MAX; ++n) {
    const std::string name = n ? stem + std::to_string(n) + ".cfe" : stem + ".cfe";
    const std::filesystem::path path = std::filesystem::path(folder.Path()) / name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) {
      if (errno != ENOENT) return false;
      out = CP_FileSpec(path.string());
      return true;
    }
    if (S_ISREG(st.st_mode) && st.st_size == 0) {
      out = CP_FileSpec(path.string());
      return true;
    }
  }
  return false;
}

bool resolveShortcut(CP_FileSpec& file) {
  std::error_code ec;
  if (!std::filesystem::is_symlink(file.Path(), ec)) return false;
  const std::filesystem::path target = std::filesystem::canonical(file.Path(), ec);
  if (ec) return false;
  file = CP_FileSpec(target.string());
  return true;
}

CXString collectionDefaultName(const CXString& title) {
  const std::u16string t = title.getUChars();
  const size_t dot = t.rfind(u'.');
  if (dot == std::u16string::npos || dot == 0) return title;
  return CXString(t.substr(0, dot));
}

CXString cutCollectionTitle(const CXString& title, const std::string& folderPath) {
  const std::u16string t = title.getUChars();
  const long room = std::max(1L, kMaxCollectionPath - static_cast<long>(CXString::fromUTF8(folderPath).str16().size()) -
                                     static_cast<long>(sizeof "/.cfe" - 1));
  if (static_cast<long>(t.size()) <= room) return title;
  return CXString(t.substr(0, static_cast<size_t>(room)));
}

bool readCollectionState(const std::vector<uint8_t>& bytes, CCollectionSpec& spec) {
  CPack pack;
  return !bytes.empty() && pack.unflatten(bytes.data(), bytes.size()) && spec.convertFromPack(pack);
}

namespace {
std::string catalogLoginKey(const std::string& path, const std::string& login) {
  return "catalog-login\n" + path + "\n" + login;
}
}  // namespace

std::optional<std::string> savedLoginPassword(const std::string& where, const std::string& login) {
  if (std::optional<qcore::SavedServerLogin> server = qcore::qcSavedServerLogin(where); server && server->login == login)
    return server->password;
  return qcore::SecretStore().get(catalogLoginKey(where, login));
}

bool saveCatalogLoginPassword(const std::string& path, const std::string& login, const std::string& password) {
  return !login.empty() && qcore::SecretStore().put(catalogLoginKey(path, login), password).isOk();
}

std::string collectionStateRegistryKey() { return std::string("SOFTWARE\\Orvik\\") + getProductName(); }

// ---- the window

CCatalogCollectionFile::CCatalogCollectionFile(CCatalogView& window)
    : m_window(window), m_lastAutoSave(oiuCurrentPreciseTime()) {}

void CCatalogView::getSafeTitle(CXString& out, long substitute, long) {
  out = GetTitle();
  if (substitute) out = ufiSubstituteSecureName(out);
}

bool CCatalogCollectionFile::isLocationModified() const {
  const CP_Rect where = m_window.GetSavableLocation();
  return where.TopLeft() != m_savedLocation || m_window.GetFrameSize() != m_savedSize;
}

void CCatalogCollectionFile::saveWindowStateRecord(long palette) {
  CatalogWindowState& s = palette ? m_window.m_paletteState : m_window.m_regularState;
  s.categoryShown = m_window.m_categoryPane && m_window.m_categoryPane->IsVisible();
  s.recordsShown = m_window.m_recordsArea && m_window.m_recordsArea->IsVisible();
  switch (m_window.m_lastViewCommand) {
    case kCmdThumbnailsMedium:
    case 282:
      s.layoutMode = 2;
      break;
    case kCmdThumbnailsSmall:
      s.layoutMode = 3;
      break;
    case kCmdRows:
      s.layoutMode = 1;
      break;
    case kCmdThumbnailsLarge:
      s.layoutMode = 4;
      break;
    default:
      s.layoutMode = 0;
      break;
  }
  const CP_Rect where = m_window.GetSavableLocation();
  s.left = where.left;
  s.top = where.top;
  const CP_Size size = m_window.GetFrameSize();
  s.windowWidth = size.width;
  s.windowHeight = size.height;
  s.windowState = m_window.IsWindowMaximized() ? 3 : (IsIconic(m_window.GetFrameWindow()) ? 2 : 1);
  if (m_window.m_categoryPane) s.categoryWidth = m_window.m_categoryPane->GetFrameSize().width;
  if (m_window.m_recordsArea) s.recordsWidth = m_window.m_recordsArea->GetFrameSize().width;
  s.thumbnailSizeKind = m_window.m_thumbnailSizeKind;
}

void CCatalogView::restoreWindowPlacementOf(HWND window, long state, const CatalogWindowState* record) {
  WINDOWPLACEMENT placement{};
  placement.length = sizeof placement;
  if (!window || !GetWindowPlacement(window, &placement)) return;
  if (record && record->left != -1 && record->top != -1) {
    const long width = placement.rcNormalPosition.right - placement.rcNormalPosition.left;
    const long height = placement.rcNormalPosition.bottom - placement.rcNormalPosition.top;
    placement.rcNormalPosition = {static_cast<LONG>(record->left), static_cast<LONG>(record->top),
                                  static_cast<LONG>(record->left + width), static_cast<LONG>(record->top + height)};
  }
  placement.flags = 0;
  if (state == 2) {
    placement.showCmd = SW_SHOWMINIMIZED;
  } else if (state == 3) {
    placement.showCmd = SW_SHOWMAXIMIZED;
    placement.flags = WPF_RESTORETOMAXIMIZED;
  } else {
    placement.showCmd = SW_RESTORE;
  }
  SetWindowPlacement(window, &placement);
}

void CCatalogCollectionFile::applyWindowStateRecord(long palette) {
  const CatalogWindowState& s = palette ? m_window.m_paletteState : m_window.m_regularState;
  if (s.left != -1 && s.top != -1 && s.windowWidth > 0 && s.windowHeight > 0) {
    m_window.SetLocation({s.left, s.top});
    m_window.SetSize({s.windowWidth, s.windowHeight});
  }
  if (m_window.m_categoryPane) {
    if (s.categoryShown) m_window.m_categoryPane->Show();
    else m_window.m_categoryPane->Hide();
  }
  if (m_window.m_splitter && s.categoryShown) m_window.m_splitter->SetFirstSize(s.categoryWidth);
  if (const long command = viewCommandOfLayoutMode(s.layoutMode)) m_window.setViewMode(command, s.recordsShown);
}

long CCatalogCollectionFile::saveColumnWidths(CCollectionSpec& spec, long withTreeState) {
  CCategoryWrapper* model = m_window.m_categoryPane ? m_window.m_categoryPane->getCategoryTabManager().getMainModel() : nullptr;
  if (!model || !m_window.m_categoryPane->getMainTree() || !m_window.m_recordList) return 0;
  spec.openNodes.clear();
  spec.categoryLists.clear();
  if (withTreeState) {
    std::vector<tCatalogCategoryIDs> lists;
    std::vector<tOpenNode> open;
    if (!model->saveExpandedNodes(&lists, &open)) return 0;
    for (const tOpenNode& n : open) {
      const long position = catalogPosition(m_window.m_collection, n.catalogID);
      if (position < 0) continue;
      spec.openNodes.push_back(static_cast<int32_t>(position));
      spec.openNodes.push_back(n.categoryID);
    }
    for (tCatalogCategoryIDs& l : lists) {
      const long position = catalogPosition(m_window.m_collection, l.catalogID);
      if (position >= 0) spec.categoryLists.push_back({static_cast<int32_t>(position), std::move(l.ids)});
    }
  }
  saveWindowStateRecord(0);
  spec.windowState[0] = writeWindowStateBlock(m_window.m_regularState, false);
  spec.windowState[1] = writeWindowStateBlock(m_window.m_paletteState, true);
  spec.viewSetName = m_window.m_viewSettings.currentViewSet();
  spec.infoFirstColumnWidth = 0;
  spec.infoWidth = 0;
  spec.tabName.clear();
  if (CCategoryTab* tab = m_window.m_categoryPane->getCategoryTab())
    if (const CCategoryTabProperty* selected = tab->getSelectedTabProperty(); selected && selected->tabID != kMainTabID)
      spec.tabName = selected->name.getUTF8();
  m_columnWidthList.clear();
  if (m_columnWidthList.capacity() < 128) m_columnWidthList.reserve(128);
  for (long i = 0; i < m_window.m_recordList->CountColumns(); ++i) {
    CUI_LV_Column c;
    m_window.m_recordList->GetColumnInfo(i, c);
    m_columnWidthList.push_back(static_cast<int32_t>(c.width));
  }
  spec.columnWidths = m_columnWidthList;
  GUID field{};
  long direction = 0;
  if (m_window.m_collection && m_window.m_collection->getCurrentSort(&field, &direction)) {
    spec.sortField = field;
    spec.sortDirection = direction == 1 ? 1 : 0;
  } else {
    spec.sortField = GUID{};
    spec.sortDirection = 0;
  }
  return 1;
}

void CCatalogCollectionFile::applySavedLayout(const CCollectionSpec& spec) {
  if (m_window.m_recordList) {
    const long n = std::min<long>(m_window.m_recordList->CountColumns(), static_cast<long>(spec.columnWidths.size()));
    for (long i = 0; i < n; ++i)
      if (spec.columnWidths[size_t(i)] > 0) m_window.m_recordList->SetColumnWidth(i, spec.columnWidths[size_t(i)]);
    if (n > 0 && m_window.m_header) m_window.m_header->DoRefresh();
  }
  // The category tab that was chosen, when the window still has it.
  if (CCategoryTab* tab = m_window.m_categoryPane ? m_window.m_categoryPane->getCategoryTab() : nullptr; tab && !spec.tabName.empty())
    if (const CCategoryTabProperty* named = tab->findTabByName(CXString::fromUTF8(spec.tabName)))
      tab->selectTab(tab->findTabByTree(named->tabID), true);
  CCategoryWrapper* model = m_window.m_categoryPane ? m_window.m_categoryPane->getCategoryTabManager().getMainModel() : nullptr;
  if (!model || (spec.openNodes.empty() && spec.categoryLists.empty())) return;
  // A server's enterprise categories take back the IDs each catalog had.
  if (m_window.isEnterpriseConnection()) {
    std::vector<tCatalogCategoryIDs> lists;
    for (const CCollectionSpec::CategoryList& l : spec.categoryLists)
      if (const int32_t catalogID = catalogAtPosition(m_window.m_collection, l.catalogIndex)) lists.push_back({catalogID, l.ids});
    model->restoreEnterpriseCategories(&lists);
  }
  std::vector<tOpenNode> open;
  for (size_t i = 0; i + 1 < spec.openNodes.size(); i += 2)
    if (const int32_t catalogID = catalogAtPosition(m_window.m_collection, spec.openNodes[i]))
      open.push_back({catalogID, spec.openNodes[i + 1]});
  model->restoreExpandedNodes(&open);
}

std::string CCatalogCollectionFile::stateValueName() {
  if (m_collectionFile) return m_collectionFile->Path();
  CXString title;
  m_window.getSafeTitle(title, 1, 0);
  return title.getUTF8();
}

void CCatalogCollectionFile::saveStateToRegistry(const CCollectionSpec& spec) {
  const std::vector<uint8_t> bytes = spec.convertToPack().flatten(kPackOrderLittle);
  if (bytes.empty()) return;
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, collectionStateRegistryKey().c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                      &key, nullptr) != ERROR_SUCCESS)
    return;
  const std::string name = stateValueName();
  RegSetValueExA(key, name.c_str(), 0, REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size()));
  RegCloseKey(key);
}

bool CCatalogCollectionFile::loadStateFromRegistry(CCollectionSpec& spec) {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, collectionStateRegistryKey().c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
    return false;
  const std::string name = stateValueName();
  DWORD type = 0, size = 0;
  bool found = false;
  if (RegQueryValueExA(key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_BINARY) {
    std::vector<uint8_t> bytes(size);
    found = RegQueryValueExA(key, name.c_str(), nullptr, &type, bytes.data(), &size) == ERROR_SUCCESS &&
            (bytes.resize(size), readCollectionState(bytes, spec));
  }
  RegCloseKey(key);
  return found;
}

long CCatalogCollectionFile::saveCollection(CCollectionSpec& spec, long saveAs, const CP_FileSpec* targetFolder, CP_FileSpec* out) {
  if (!m_window.m_collection || !m_window.m_categoryPane || !m_window.m_categoryPane->getCategoryTabManager().getMainModel()) return 0;
  CXString title;
  m_window.getSafeTitle(title, 1, 0);
  CP_FileSpec target;
  bool newName = false;
  if (saveAs) {
    CP_FileSaveAs_Dialog dialog;
    if (!dialog.AskForFileName(text(kStrCollectionPrompt, "Save the collection as:"), collectionDefaultName(title),
                               nullptr, CXString("cfe")))
      return 0;
    target = dialog.GetFileSpec();
    if (target.GetExtension().isEmpty()) target = CP_FileSpec(target.Path() + ".cfe");
    newName = true;
  } else if (m_collectionFile && !targetFolder) {
    target = *m_collectionFile;
  } else {
    CP_FileSpec folder;
    if (targetFolder) folder = *targetFolder;
    else if (!getCollectionsFolder(folder)) return 0;
    if (!makeUniqueCollectionFileName(cutCollectionTitle(title, folder.Path()), folder, target)) return 0;
    newName = true;
  }
  // The core writes a temporary file and renames it, so a failed write keeps
  // the last good file; a plain save reports nothing but keeps the window
  // modified, so that the next automatic save tries again and closing asks.
  // The window takes a new name only once its file was written there.
  const qcore::Status written = CCollectionFile::SaveUnicode(target.Path(), *m_window.m_collection, spec);
  if (saveAs) reportStatus(written, "Collection", __LINE__);
  if (written && newName && !targetFolder) {
    m_collectionFile = std::make_unique<CP_FileSpec>(target);
    if (saveAs) m_fileMode = kFileModeChosen;
  }
  if (out) *out = target;
  if (saveAs && written) m_window.updateTitle();
  if (!targetFolder && written) {
    m_savedLocation = m_window.GetSavableLocation().TopLeft();
    m_savedSize = m_window.GetFrameSize();
    saveStateToRegistry(spec);
    m_window.clearModified();
  }
  return written ? 1 : 0;
}

long CCatalogCollectionFile::openCollection(const CP_FileSpec* file) {
  m_window.setCollection(nullptr);
  CP_FileSpec chosen;
  if (!file) {
    CP_SelectFile_Dialog dialog;
    std::vector<CP_FileFilter> filters{{text(kStrCollectionFilter, "Collections"), {CXString("*.cfe")}}};
    if (!dialog.AskForFile(text(kStrCollectionPrompt, "Open the collection:"), nullptr, -1, false, &filters,
                           CXString("cfe"), kSF_MustExist, CXString()) ||
        dialog.GetFileCount() < 1)
      return 0;
    chosen = dialog.GetNthFileSpec(0);
    m_fileMode = kFileModeChosen;
  } else {
    chosen = *file;
    resolveShortcut(chosen);
    CP_FileSpec folder;
    std::error_code ec;
    const bool kept = getCollectionsFolder(folder) &&
                      std::filesystem::equivalent(std::filesystem::path(chosen.Path()).parent_path(), folder.Path(), ec);
    m_fileMode = kept ? kFileModeKept : kFileModeChosen;
  }
  m_collectionFile = std::make_unique<CP_FileSpec>(chosen);
  CCatalogWindows* windows = CCatalogWindows::ofApplication();
  CQuorvelSession* session = windows ? windows->localSession() : nullptr;
  // A catalog that needs a password gets the one the user let the secret
  // store keep for that login, else the user is asked; none is ever read
  // from the file.
  PasswordSource passwords = [](const std::string& where, const std::string& login) -> std::optional<std::string> {
    if (std::optional<std::string> saved = savedLoginPassword(where, login)) return saved;
    CXString user = CXString::fromUTF8(login), password;
    if (!CCatalogLoginDialog::ask(CXString::fromUTF8(where), user, password, true)) return std::nullopt;
    return password.getUTF8();
  };
  CSuperCollection* collection = nullptr;
  CCollectionSpec spec;
  const qcore::Status loaded = CCollectionFile::LoadUnicode(chosen.Path(), session, passwords, &collection, &spec);
  if (!loaded) {
    m_collectionFile.reset();
    reportStatus(loaded, "Collection", __LINE__);
    return 0;
  }
  m_window.setCollection(collection);
  if (m_fileMode == kFileModeKept) m_window.setModified(0);
  if (!m_window.buildWindow(&spec, 0, 1)) return 0;
  m_savedLocation = m_window.GetSavableLocation().TopLeft();
  m_savedSize = m_window.GetFrameSize();
  if (m_fileMode == kFileModeChosen) m_window.clearModified();
  return 1;
}

long CCatalogCollectionFile::askSaveOnClose() {
  if (!m_window.m_built) return 0;
  if (!m_window.m_modified && !isLocationModified()) return 0;
  auto ask = [this] {
    CXString question;
    const CXString name = m_collectionFile ? m_collectionFile->GetFileName() : m_window.GetTitle();
    question.Format(text(kStrSaveChanges, "Save the changes of the collection \"%s\"?"), name);
    return dlgShowDialog(3, question, 3, 4, 2);
  };
  bool save = false;
  if (m_fileMode == kFileModeChosen) {
    const long answer = ask();
    if (answer == 2) return 1;
    if (answer == 4) m_window.clearModified();
    else save = true;
  } else {
    m_window.clearModified();
    save = CPrefs::getPrefInteger(kKeepCollectionsKey, 1) != 0;
  }
  CCollectionSpec spec;
  if (saveColumnWidths(spec, save ? 1 : 0)) {
    if (save) {
      // Only a save that went through lets the window go.
      m_window.setModified(0);
      saveCollection(spec, 0, nullptr, nullptr);
      if (m_window.m_modified && m_fileMode == kFileModeKept) {
        // A collection the program keeps could not be written: the user
        // decides, once, whether to try again, to let it go or to keep the window.
        const long answer = ask();
        if (answer == 3) saveCollection(spec, 0, nullptr, nullptr);
        else if (answer == 4) m_window.clearModified();
      }
    }
    saveStateToRegistry(spec);
  }
  return m_window.m_modified;
}

void CCatalogCollectionFile::autoSaveCollection() { autoSaveCollectionAt(oiuCurrentPreciseTime()); }

void CCatalogCollectionFile::autoSaveCollectionAt(double now) {
  if (m_fileMode != kFileModeKept || !m_window.m_built) return;
  if (now - m_lastAutoSave <= kAutoSaveSeconds) return;
  if (!m_window.m_modified && !isLocationModified()) return;
  m_lastAutoSave = now;
  CCollectionSpec spec;
  if (saveColumnWidths(spec, 1)) saveCollection(spec, 0, nullptr, nullptr);
}

long CCatalogCollectionFile::mailCollection() {
  CCollectionSpec spec;
  if (!saveColumnWidths(spec, 1)) return 0;
  std::string folder;
  if (!mailFolder(folder)) {
    uerNoError_func(kErrNoTempFolder, 0, 0, 0, "Collection", __LINE__);
    return 0;
  }
  const CP_FileSpec target(folder);
  CP_FileSpec file;
  if (!saveCollection(spec, 0, &target, &file)) return 0;
  std::string program;
  if (!mailAttachment(file.Path(), nullptr, &program)) {
    reportText("The mail program \"" + program + "\" could not be started.", "Collection", __LINE__);
    return 0;
  }
  return 1;
}

// ---- the application's opening of collection files

namespace {
// Whether a file (followed through links) starts as a collection file does;
// other files named on a command line are catalogs.
bool isCollectionFile(const std::string& path) {
  // Only a plain file: opening a pipe to read its magic waits for a writer
  // that may never come (a named pipe on the command line hung the program).
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  char magic[4] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  const size_t n = std::fread(magic, 1, sizeof magic, f);
  std::fclose(f);
  return n == sizeof magic && std::memcmp(magic, "QCOL", 4) == 0;
}
}  // namespace

long CCatalogWindows::openCollectionFile(const std::u16string& fileSpec) {
  if (!fileSpec.empty() && !isCollectionFile(CXString(fileSpec).getUTF8())) return 0;
  CCatalogView* window = CCatalogView::openCatalogWindow(0);
  if (!window) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "Collection", __LINE__);
    return 0;
  }
  CP_FileSpec file;
  if (!fileSpec.empty()) file.WrapSpec(CXString(fileSpec));
  if (!window->collectionFile().openCollection(fileSpec.empty() ? nullptr : &file)) {
    delete window;
    return 0;
  }
  return 1;
}
