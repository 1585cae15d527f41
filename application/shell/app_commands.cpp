// The application's bars and quick-search field, palette mode, the nested
// disabling of the main frame, the catalog and server commands, the local
// catalog check, the start's reopening of collections and the quick-search
// popup.

#include <algorithm>
#include <filesystem>
#include <memory>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/catalog/collection_files.h"
#include "application/catalog/quick_search.h"
#include "application/base/report_status.h"
#include "application/shell/admin_catalog_chooser.h"
#include "application/shell/application.h"
#include "application/catalog/quick_search_history.h"
#include "application/catalog/server_dialogs.h"
#include "application/find/query_store.h"
#include "application/base/start_state.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/app_help.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"
#include "platform/orvik/widgets/wdg_file_chooser.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/user/user.h"

namespace {

// Requests of createToolbar and createStatusbar.
constexpr long kBarToggle = 0;
constexpr long kBarShow = 1;
constexpr long kBarHide = 2;

// Where the connect dialog starts: the server and user of the last connection.
constexpr char kPrefLastServer[] = "LastServerName";
constexpr char kPrefLastServerUser[] = "LastServerUser";
constexpr long kStrConnectFailed = 46071;
constexpr long kStrChooseServerCatalogs = 46072;
constexpr long kStrLocalCheckQuestion = 46063;
constexpr long kStrCatalogSound = 46074;
// Lets developers preview dialog layouts (command 336; default off).
constexpr char kPrefDialogPreview[] = "{8C0900E9-019D-486b-A428-07C72DEBE531}";
// Reopen the collections of the last session at start (default on).
constexpr char kPrefReopenCollections[] = "{DF77F946-E1DA-47f0-870D-2E59AA8B49E7}";

// Applies a show/hide/toggle request to a shown-switch; false when nothing changes.
bool applyRequest(long request, long& shown) {
  if ((request == kBarShow && shown) || (request == kBarHide && !shown)) return false;
  shown = request == kBarToggle ? !shown : request == kBarShow;
  return true;
}

HWND frameWindow() {
  if (CP_MDIMainWindow::fsMDIFrameWin) return CP_MDIMainWindow::fsMDIFrameWin;
  return CP_MDIMainWindow::gInstance ? CP_MDIMainWindow::gInstance->GetFrameWindow() : nullptr;
}

}  // namespace

// The quick-search field: an edit control over the toolbar's field button,
// a child of the main frame so that it takes the keyboard when clicked.
// Return runs the quick search; every change is noted for the next start.
namespace {

WNDPROC g_editProc = nullptr;

CXString windowText(HWND hwnd) {
  const int n = GetWindowTextLengthW(hwnd);
  std::u16string text(static_cast<size_t>(std::max(0, n)) + 1, u'\0');
  const int got = GetWindowTextW(hwnd, reinterpret_cast<LPWSTR>(text.data()), n + 1);
  text.resize(static_cast<size_t>(std::max(0, got)));
  return CXString(std::move(text));
}

LRESULT quickSearchProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* app = getApplication();
  if (msg == WM_CHAR && wParam == '\r') {
    if (app) app->runQuickSearch(windowText(hwnd));
    return 0;
  }
  const LRESULT result = CallWindowProcW(g_editProc, hwnd, msg, wParam, lParam);
  if (app && (msg == WM_CHAR || msg == WM_KEYDOWN || msg == WM_SETTEXT || msg == WM_PASTE || msg == WM_CUT))
    app->noteQuickSearchText(windowText(hwnd));
  return result;
}

}  // namespace

// ---- the main frame ----

void CApplication::enableMainframe(long disable) {
  if (disable) {
    if (m_mainframeDisables++ == 0) {
      DisableMainframe();
      m_mainframeDisabled = 0;
      SetModalState(2);
    }
    return;
  }
  if (m_mainframeDisables == 0) return;  // more enables than disables change nothing
  if (--m_mainframeDisables == 0) {
    EnableMainframe();
    SetModalState(0);
    HWND frame = frameWindow();
    if (frame && !IsWindowEnabled(frame)) m_mainframeDisabled = 1;
  }
}

// ---- Java windows ----

namespace {

// The top-level windows of the Java plug-ins that belong inside the main frame.
constexpr const char* kJavaWindowClasses[] = {
    "javax.swing.", "SunAwtToolkit", "com.orvik.common.utils.ui.swing.dialogs.AbstractDialog$UnmodalSharedFrame",
    "com.orvik.common.utils.ui.swing.dialogs.AbstractDialog$ModalSharedFrame"};

struct JavaWindowSearch {
  HWND frame;
  DWORD process;
  std::vector<HWND> found;
};

BOOL findJavaWindow(HWND hwnd, LPARAM context) {
  auto* search = reinterpret_cast<JavaWindowSearch*>(context);
  DWORD process = 0;
  GetWindowThreadProcessId(hwnd, &process);
  if (hwnd == search->frame || process != search->process || GetParent(hwnd)) return TRUE;
  char name[256] = {};
  GetClassNameA(hwnd, name, sizeof name);
  const std::string_view cls(name);
  const bool java = std::any_of(std::begin(kJavaWindowClasses), std::end(kJavaWindowClasses),
                                [&](const char* prefix) { return cls.rfind(prefix, 0) == 0; });
  if (java) search->found.push_back(hwnd);
  return TRUE;
}

}  // namespace

long CApplication::attachJavaWindows() {
  if (!m_javaSearchFrame) {
    m_javaSearchFrame = frameWindow();
    if (m_javaSearchFrame) GetWindowThreadProcessId(m_javaSearchFrame, &m_javaSearchProcess);
  }
  if (!m_javaSearchFrame) return 0;
  JavaWindowSearch search{m_javaSearchFrame, m_javaSearchProcess, {}};
  EnumWindows(&findJavaWindow, reinterpret_cast<LPARAM>(&search));
  // Changed once the list was taken: the style keeps its lower 30 bits and
  // becomes a child's.
  for (HWND hwnd : search.found) {
    const LONG_PTR style = GetWindowLongW(hwnd, GWL_STYLE);
    SetWindowLongW(hwnd, GWL_STYLE, ((style & 0x3FFFFFFF) | WS_CHILD) & ~static_cast<LONG_PTR>(WS_POPUP));
    SetParent(hwnd, search.frame);
  }
  return static_cast<long>(search.found.size());
}

// ---- bars ----

namespace {

// The toolbar's buttons act as the menus do: a command starts at the current
// target (the catalog window in front, whose chain ends at the application);
// the popup buttons and a program without a target keep the toolbar's way.
class CClientToolbar final : public CUI_Toolbar {
 public:
  using CUI_Toolbar::CUI_Toolbar;
  void OnHandleToolbarCommand(long command) override {
    CUI_ToolbarButton* button = getButtonByID(command);
    // The kept queries are read anew whenever their menu opens.
    if (command == kCmdSavedQueries && button && button->getPopupMenu())
      if (auto* app = dynamic_cast<CApplication*>(CP_Application::gApplication)) app->buildQueryMenu();
    if (button && button->isEnabled() && !button->getPopupMenu() && CP_M_Commander::gCurrentTarget) {
      CP_M_Commander::DispatchCommand(command);
      UpdateButtonStates();
      return;
    }
    CUI_Toolbar::OnHandleToolbarCommand(command);
  }
};

}  // namespace

void CApplication::createToolbar(long request) {
  long& shown = m_mainState.toolbarShown();
  if (!applyRequest(request, shown)) return;
  auto* main = dynamic_cast<CUI_MDIMainWindow*>(CP_MDIMainWindow::gInstance);
  if (!m_toolbar && main) {
    m_toolbar = new (std::nothrow) CClientToolbar(main, CP_Rect(0, 0, 40, 32000), this);
    if (m_toolbar && !m_toolbar->LoadLayout("Toolbar", m_programPath)) {
      delete m_toolbar;
      m_toolbar = nullptr;
    }
    if (m_toolbar) m_toolbar->SetStateRule([this](const CUI_ToolbarButton& button) { return toolbarButtonState(button); });
    CUI_Toolbar::SetMain(m_toolbar);
    if (m_toolbar) {
      if (CUI_ToolbarButton* history = m_toolbar->getButtonByID(kCmdQuickSearchHistory)) {
        m_historyPopup = new (std::nothrow) CUI_Menu;
        if (m_historyPopup) {
          m_historyPopup->initialize(CUI_Menu::getNextMenuID(), CXString());
          history->setPopupMenu(m_historyPopup);
        }
      }
      if (CUI_ToolbarButton* queries = m_toolbar->getButtonByID(kCmdSavedQueries)) {
        m_queryPopup = new (std::nothrow) CUI_Menu;
        if (m_queryPopup) {
          m_queryPopup->initialize(CUI_Menu::getNextMenuID(), CXString());
          queries->setPopupMenu(m_queryPopup);
        }
      }
      if (CUI_ToolbarButton* field = m_toolbar->getButtonByID(kCmdQuickSearchField); field && field->pane) {
        const CP_Rect frame = field->pane->GetPortBoundsRect();
        m_quickSearchField = CreateWindowExW(0, u"Edit", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL,
                                             frame.left + 2, frame.top + 6, frame.Width() - 4, frame.Height() - 12,
                                             m_toolbar->GetPortWindow(), nullptr, nullptr, nullptr);
        if (m_quickSearchField) {
          WNDPROC previous = reinterpret_cast<WNDPROC>(
              SetWindowLongPtrW(m_quickSearchField, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&quickSearchProc)));
          if (!g_editProc) g_editProc = previous;
          // The field takes the button's place (and its clicks).
          field->pane->Hide();
          field->fieldWindow = m_quickSearchField;
          setQuickSearchFieldText(CPrefs::getPrefString("QuickSearch"));
        }
      }
      rebuildQuickSearchMenu();
      CP_M_Commander::UpdateMenus();
      RefreshToolbarTooltips();
    }
  }
  if (m_toolbar) {
    if (shown) m_toolbar->Show();
    else m_toolbar->Hide();
    if (main) main->SetBars(shown ? m_toolbar : nullptr, nullptr);
  }
}

void CApplication::createStatusbar(long request) {
  // The catalog windows show or hide their status items from this switch.
  if (!applyRequest(request, m_mainState.statusBarShown())) return;
  for (CCatalogView* window : m_catalogs.list()) window->showStatusItems(m_mainState.statusBarShown());
}

long CApplication::toolbarButtonState(const CUI_ToolbarButton& button) {
  if (button.isSeparator()) return 0;
  if (button.command >= kCmdFirstPlugInCommand) return button.state & (kTB_StateEnabled | kTB_StateChecked);
  auto menuState = [this](long command, bool needItem) {
    CUI_MenuBar* bar = GetMenuBar();
    if (needItem && (!bar || !bar->getMenuItemByCommand(command))) return 0L;
    CP_MenuStatus status;
    if (needItem && CP_M_Commander::gCurrentTarget) status = CP_M_Commander::QueryStatus(command);
    else UpdateMenuStatus(command, &status);
    return (status.enabled ? kTB_StateEnabled : 0L) | (status.checked ? kTB_StateChecked : 0L);
  };
  switch (button.command) {
    case kCmdQuickSearchField:
    case kCmdQuickSearchHistory:
    case kCmdSavedQueries:
      // The application's own rule: they act on the catalog window in front.
      return menuState(button.command, false) & kTB_StateEnabled;
    case kCmdGuardedButton: {
      const long guard = menuState(kCmdButtonGuard, true);
      return (guard & kTB_StateEnabled) && !(guard & kTB_StateChecked) ? static_cast<long>(kTB_StateEnabled) : 0L;
    }
    default:
      return menuState(button.command, true);
  }
}

void CApplication::RefreshToolbarTooltips() {
  if (!m_toolbar) return;
  for (long i = 0; i < m_toolbar->countButtons(); ++i) {
    CUI_ToolbarButton* button = m_toolbar->getButton(i);
    if (button->kind & kTB_KindTextField) button->fieldText = CPrefs::getPrefString("QuickSearch");
  }
  m_toolbar->UpdateButtonStates();
  m_toolbar->RefreshTooltips();
}

// ---- palette mode ----

bool CApplication::IsPaletteMode() { return m_mainState.paletteMode != 0; }

void CApplication::captureMainWindowPlacement() {
  HWND frame = frameWindow();
  WINDOWPLACEMENT p{};
  p.length = sizeof p;
  if (frame && GetWindowPlacement(frame, &p)) m_mainState.placement() = p;
}

void CApplication::ApplyMainWindowPlacement() {
  HWND frame = frameWindow();
  if (!frame) return;
  if (!m_mainState.paletteMode) {
    if (m_mainState.regular.length == sizeof(WINDOWPLACEMENT)) SetWindowPlacement(frame, &m_mainState.regular);
    return;
  }
  WINDOWPLACEMENT current{};
  current.length = sizeof current;
  GetWindowPlacement(frame, &current);
  if (m_mainState.regular.length != sizeof(WINDOWPLACEMENT)) m_mainState.regular = current;
  if (m_mainState.palette.length != sizeof(WINDOWPLACEMENT)) computePalettePlacement(m_mainState, current);
  SetWindowPos(frame, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  SetWindowPlacement(frame, &m_mainState.palette);
}

void CApplication::applyMenuBarForMode() {
  if (m_mainState.paletteMode) foldMenuBar(m_mainState, GetMenuBar());
  else unfoldMenuBar(m_mainState, GetMenuBar());
  cpRefreshNativeMenuBar();
}

void CApplication::togglePaletteMode() {
  if (m_switchingPalette) return;
  m_switchingPalette = 1;
  // Each catalog window keeps a layout of its own for either mode.
  for (CCatalogView* window : m_catalogs.list()) window->collectionFile().saveWindowStateRecord(m_mainState.paletteMode);
  captureMainWindowPlacement();
  m_mainState.paletteMode = !m_mainState.paletteMode;
  HWND frame = frameWindow();
  if (frame)
    SetWindowPos(frame, m_mainState.paletteMode ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
  applyMenuBarForMode();
  createToolbar(m_mainState.toolbarShown() ? kBarShow : kBarHide);
  if (m_toolbar && !m_mainState.toolbarShown()) m_toolbar->Hide();
  if (m_mainState.paletteMode && m_mainState.palette.length != sizeof(WINDOWPLACEMENT)) {
    WINDOWPLACEMENT current{};
    current.length = sizeof current;
    if (frame) GetWindowPlacement(frame, &current);
    computePalettePlacement(m_mainState, current);
  }
  if (frame && m_mainState.placement().length == sizeof(WINDOWPLACEMENT))
    SetWindowPlacement(frame, &m_mainState.placement());
  for (CCatalogView* window : m_catalogs.list()) window->collectionFile().applyWindowStateRecord(m_mainState.paletteMode);
  m_switchingPalette = 0;
}

// ---- catalogs ----

long CApplication::openLocalCatalog(CCatalogView* window) {
  // The file dialog opens a catalog, or makes a new one under a name that is not taken.
  CXString prompt = CXString::fromUTF8("Open or New Catalog");
  const std::vector<CP_FileFilter> filters = cpParseFileFilters(CXString::fromUTF8("Catalogs|*.ccf|All files|*"));
  CP_SelectFile_Dialog chooser;
  if (!chooser.AskForFile(prompt, nullptr, -1, false, &filters, CXString::fromUTF8("ccf"), kSF_MayBeNew, prompt) ||
      chooser.GetFileCount() < 1)
    return 0;
  std::filesystem::path chosen = chooser.GetNthFileSpec(0).Path();
  CCatalogView* opened = nullptr;
  std::error_code ec;
  // A name typed without the extension names the catalog file that has it.
  if (!std::filesystem::exists(chosen, ec) && !chosen.has_extension()) chosen += ".ccf";
  if (!std::filesystem::exists(chosen, ec)) return createLocalCatalog(chosen.string(), &opened);
  const bool usable = window && window->isBuilt();
  return m_catalogs.openCatalogFile(CXString::fromUTF8(chosen.string()).str16(), usable ? window : nullptr, &opened);
}

long CApplication::createLocalCatalog(const std::string& chosen, CCatalogView** out) {
  if (out) *out = nullptr;
  std::filesystem::path path(chosen);
  if (!path.has_extension()) path += ".ccf";
  auto* collection = new (std::nothrow) CSuperCollection(m_catalogs.localSession());
  if (!collection) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "Application", __LINE__);
    return 0;
  }
  int32_t id = 0;
  // The catalog is named after its file.
  if (const qcore::Status st = collection->newCatalog(path.string(), path.stem().string(), &id); !st) {
    collection->Release();
    reportStatus(st, "Application", __LINE__, kErrComponent);
    return 0;
  }
  CCatalogView* view = m_catalogs.openWindow(collection);
  if (!view) return 0;
  rememberLastCatalogs(view);
  if (out) *out = view;
  return 1;
}

std::string CApplication::resourceFolder() const {
  std::error_code ec;
  return std::filesystem::is_directory(m_programPath, ec) ? std::string(m_programPath) : GetProgramFolder();
}

long CApplication::showHelpContents() { return CApplicationMgr::ShowHelp("-1", resourceFolder()); }

long CApplication::openServerCatalog(CCatalogView* window, long connect) {
  CServer* previous = window ? window->getServerConnection() : nullptr;
  CXString server = previous ? CXString::fromUTF8(previous->getName()) : CPrefs::getPrefString(kPrefLastServer);
  CXString user = previous ? CXString::fromUTF8(previous->getLoginName()) : CPrefs::getPrefString(kPrefLastServerUser);
  CXString password;
  std::optional<qcore::SavedServerLogin> saved = qcore::qcSavedServerLogin(server.getUTF8());
  // Without the connect flag a saved login connects without asking.
  const bool ask = connect || !saved || server.isEmpty();
  if (ask && !CConnectToServerDialog::DoConnectToServerDialog(server, user, password)) return 0;
  if (!ask) user = CXString::fromUTF8(saved->login);
  if (password.isEmpty()) {
    saved = qcore::qcSavedServerLogin(server.getUTF8());
    if (saved && saved->login == user.getUTF8()) password = CXString::fromUTF8(saved->password);
  }
  CServer* connection = nullptr;
  const qcore::Status connected = CServer::connectToServer(server.getUTF8(), user.getUTF8(), password.getUTF8(), &connection);
  if (!connected) {
    reportStatus(connected, "Application", __LINE__, kStrConnectFailed);
    return 0;
  }
  CPrefs::setPrefString(kPrefLastServer, server);
  CPrefs::setPrefString(kPrefLastServerUser, user);
  // A login typed in the dialog is kept in the secret store for the next time.
  if (ask && !password.isEmpty())
    if (const qcore::Status kept = qcore::qcSaveServerLogin(server.getUTF8(), user.getUTF8(), password.getUTF8()); !kept)
      reportStatus(kept, "Application", __LINE__, kStrLoginNotSaved);
  const CServerCatalogs catalogs = connection->getServerCatalogs();
  std::vector<CXString> names;
  for (long i = 0; i < catalogs.countServerCatalog(); ++i)
    names.push_back(CXString::fromUTF8(catalogs.getServerCatalog(i)->getName()));
  long opened = 0;
  if (connection->getIsAdministrator()) {
    // Administrators manage the server's catalogs as they choose.
    std::vector<int32_t> ids;
    long add = 0;
    CChooseCatalogDialogAdmin chooser(catalogs, &ids, window ? &add : nullptr);
    if (chooser.CreateDialogUI() && chooser.DoModalDialog() == 1 && !ids.empty()) {
      const CServerCatalogs now = connection->getServerCatalogs();
      std::vector<long> rows;
      for (long i = 0; i < now.countServerCatalog(); ++i)
        if (std::find(ids.begin(), ids.end(), now.getServerCatalog(i)->getID()) != ids.end()) rows.push_back(i);
      opened = openServerCatalogs(connection, now, rows, add && window ? window : nullptr);
    }
  } else {
    std::vector<long> chosen{0};
    CXString title;
    title.loadRsrc("Strings", kStrChooseServerCatalogs, 0);
    if (!names.empty() && askForChoices(title, names, &chosen))
      opened = openServerCatalogs(connection, catalogs, chosen,
                                  window && window->getServerConnection() == connection ? window : nullptr);
  }
  connection->Release();
  return opened;
}

long CApplication::openServerCatalogs(CServer* server, const CServerCatalogs& catalogs, const std::vector<long>& rows,
                                      CCatalogView* window) {
  CSuperCollection* collection = window ? window->getCollection() : server->getEmptySuperCollection(serverSession(server));
  if (!collection) return 0;
  long added = 0;
  for (long row : rows) {
    const CServerCatalog* catalog = catalogs.getServerCatalog(row);
    int32_t id = 0;
    if (!catalog) continue;
    if (const qcore::Status st = server->openServerCatalog(catalog->getName(), collection, &id); !st) {
      reportStatus(st, "Application", __LINE__, kStrConnectFailed);
      continue;
    }
    ++added;
  }
  if (window) {
    window->reloadLayouts(0, 1);
    window->updateTitle();
    return added ? 1 : 0;
  }
  if (!added || !collection->findAllRecords()) {
    collection->Release();
    return 0;
  }
  return m_catalogs.openWindow(collection, server) ? 1 : 0;
}

CQuorvelSession* CApplication::serverSession(CServer* server) {
  for (auto& [held, session] : m_serverSessions)
    if (held == server) return session;
  auto* session = new (std::nothrow) CQuorvelSession;
  if (!session) return nullptr;
  if (!session->initialize(0, server, server->getLoginName().c_str())) {
    delete session;
    return nullptr;
  }
  server->AddRef();
  m_serverSessions.emplace_back(server, session);
  return session;
}

// ---- the local database extension (command 84) ----

long CApplication::checkLocalCatalogFile(const std::string& path, CXString* outcome) {
  // A catalog this process holds is checked through its connection.
  qcore::Status st;
  int32_t id = 0;
  st = qcore::CatalogHub::instance().open(path, {true, 2000}, &id);
  if (st) {
    qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(id);
    st = catalog ? catalog->checkIntegrity() : qcore::fail(qcore::Error::NotFound, "the catalog closed");
    qcore::CatalogHub::instance().release(id);
  }
  CXString pattern, sound;
  pattern.loadRsrc("Strings", kStrCatalogSound, 0);
  sound.Format(pattern, CXString::fromUTF8(path));
  if (outcome) *outcome = st ? sound : CXString::fromUTF8(st.message());
  return st ? 1 : 0;
}

void CApplication::runLocalDatabaseCheck() {
  CXString question;
  question.loadRsrc("Strings", kStrLocalCheckQuestion, 0);
  if (dlgShowDialog(3, question, 1, 2) != 1) return;
  const std::vector<CP_FileFilter> filters = cpParseFileFilters(CXString::fromUTF8("Catalogs|*.ccf|All files|*"));
  CP_SelectFile_Dialog chooser;
  if (!chooser.AskForFile(question, nullptr, -1, false, &filters, CXString::fromUTF8("ccf"), kSF_MustExist, question) ||
      chooser.GetFileCount() < 1)
    return;
  CP_Cursor::SetWatch();
  CXString outcome;
  const long sound = checkLocalCatalogFile(chooser.GetNthFileSpec(0).Path(), &outcome);
  CP_Cursor::SetArrow();
  dlgShowDialog(sound ? 1 : 2, outcome, 1);
}

// ---- the dialog layout preview (command 336) ----

std::unique_ptr<CUI_Dialog> CApplication::makeDialogPreview(const std::string& xmlFile) {
  const std::filesystem::path file(xmlFile);
  std::string name = file.filename().string();
  // The layout's name is the file's without ".xml"; its folder is where layouts are looked up.
  if (name.size() > 4) name.resize(name.size() - 4);
  auto dialog = std::make_unique<CUI_Dialog>(this, name.c_str(), file.parent_path().string().c_str());
  return dialog->CreateDialogUI() ? std::move(dialog) : nullptr;
}

void CApplication::previewDialogLayout() {
  if (!CPrefs::getPrefInteger(kPrefDialogPreview, 0)) return;
  const std::vector<CP_FileFilter> filters = cpParseFileFilters(CXString::fromUTF8("XML Files (*.xml)|*.xml||"));
  const CXString title = CXString::fromUTF8("Choose XML-File");
  CP_SelectFile_Dialog chooser;
  if (!chooser.AskForFile(title, nullptr, -1, false, &filters, CXString::fromUTF8("xml"), kSF_MustExist, title) ||
      chooser.GetFileCount() < 1)
    return;
  if (std::unique_ptr<CUI_Dialog> dialog = makeDialogPreview(chooser.GetNthFileSpec(0).Path())) dialog->DoModalDialog();
  else dlgShowDialog(2, CXString::fromUTF8(uilLastLayoutError().Text()), 1);
}

// ---- the collections folder and the start-up's reopening ----

long CApplication::reopenCollections() {
  if (!CPrefs::getPrefInteger(kPrefReopenCollections, 1)) return 0;
  CP_FileSpec folder;
  if (!getCollectionsFolder(folder)) return 0;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path(), ec))
    if (entry.is_regular_file(ec)) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  long opened = 0;
  // One file that cannot be opened does not stop the others.
  CErrorModeScope quiet(2, "Application", __LINE__);
  for (const auto& file : files) opened += m_catalogs.openCollectionFile(CXString::fromUTF8(file.string()).str16()) ? 1 : 0;
  return opened;
}

// ---- the toolbar's query menu ----

namespace {
// Named queries, then query files; the kind of each item is its own.
constexpr long kQueryMenuNamedFirst = 1700, kQueryMenuNamedLast = 1796;
constexpr long kQueryMenuFilesFirst = 1800, kQueryMenuFilesLast = 1899;
constexpr long kCmdShowAllRecords = 129;

// The menu bar's text of a command, without its marks.
CXString menuBarText(long command) {
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  CUI_MenuItem* item = bar ? bar->getMenuItemByCommand(command) : nullptr;
  std::u16string out;
  for (char16_t c : item ? item->getName().str16() : std::u16string())
    if (c != u'&') out += c;
  return CXString(out);
}

void addCommandItem(CUI_Menu* menu, const CXString& text, long command) {
  auto* item = new (std::nothrow) CUI_MenuItem;
  if (!item) return;
  item->initialize(CUI_MenuItem::getNextMenuItemID(), text);
  item->setCommand(command);
  menu->addMenuItem(-1, item);
  item->Release();
}
}  // namespace

long CApplication::buildQueryMenu() {
  if (!m_queryPopup) return 1;
  while (m_queryPopup->countMenuItems() > 0) m_queryPopup->removeMenuItemAt(0);
  addCommandItem(m_queryPopup, menuBarText(kCmdSavedQueries), kCmdSavedQueries);
  addCommandItem(m_queryPopup, menuBarText(kCmdShowAllRecords), kCmdShowAllRecords);
  CCatalogView* window = m_catalogs.activeCatalogWindow();
  CQuorvelSession* session = window && window->getCollection() ? window->getCollection()->peekQuorvelSession() : nullptr;
  long next = kQueryMenuNamedFirst;
  const bool named = session && fillSavedQueriesMenu(m_queryPopup, session, 0, kQueryMenuNamedFirst, &next,
                                                      kQueryMenuNamedLast);
  fillQueryFilesMenu(m_queryPopup, 0, !named, kQueryMenuFilesFirst, kQueryMenuFilesLast);
  return 1;
}

bool CApplication::runQueryMenuItem(long command) {
  CCatalogView* window = m_catalogs.activeCatalogWindow();
  if (command == kCmdSavedQueries || command == kCmdShowAllRecords) {
    if (window) window->DoMenuCommand(command);
    return true;
  }
  if (command < kQueryMenuNamedFirst || command > kQueryMenuFilesLast || !m_queryPopup) return false;
  CUI_MenuItem* item = m_queryPopup->getMenuItemByCommand(command);
  const long kind = queryItemKind(m_queryPopup, command);
  if (window && item && kind) window->commands().runQueryFromFile(item->getName().getUTF8(), kind == static_cast<long>(QueryItemKind::NamedQuery));
  return true;
}

// ---- the quick-search history popup ----

void CApplication::rebuildQuickSearchMenu() {
  CCatalogView* window = m_catalogs.activeCatalogWindow();
  if (!m_historyPopup) return;
  // The field keeps its text and caret while the popup is refilled.
  DWORD start = 0, end = 0;
  if (m_quickSearchField) SendMessageW(m_quickSearchField, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  fillQuickSearchMenu(m_historyPopup, window ? window->getCollection() : nullptr);
  if (m_quickSearchField) SendMessageW(m_quickSearchField, EM_SETSEL, start, end);
}

bool CApplication::onQuickSearchHistoryCommand(long command) {
  if (!m_historyPopup) return false;
  for (long i = 0; i < m_historyPopup->countMenuItems(); ++i) {
    CUI_MenuItem* item = m_historyPopup->getMenuItem(i);
    if (item->isSeparator() || item->getCommand() != command) continue;
    onQuickSearchHistoryItem(i);
    return true;
  }
  return false;
}

void CApplication::runQuickSearch(const CXString& text) {
  CCatalogView* window = m_catalogs.activeCatalogWindow();
  m_quickSearchText = text;
  if (!window) return;
  // The window's quick search keeps the text in its history.
  ::runQuickSearch(window, text);
  rebuildQuickSearchMenu();
}

void CApplication::setQuickSearchFieldText(const CXString& text) {
  m_quickSearchText = text;
  if (m_quickSearchField) {
    SetWindowTextW(m_quickSearchField, reinterpret_cast<LPCWSTR>(text.getUChars()));
    // The caret at the end.
    SendMessageW(m_quickSearchField, EM_SETSEL, text.length(), text.length());
  }
  if (CUI_ToolbarButton* field = m_toolbar ? m_toolbar->getButtonByID(kCmdQuickSearchField) : nullptr)
    field->fieldText = text;
}

const CXString& CApplication::quickSearchFieldText() const { return m_quickSearchText; }

void CApplication::onQuickSearchHistoryItem(long index) {
  CCatalogView* window = m_catalogs.activeCatalogWindow();
  if (isClearQuickSearchItem(m_historyPopup, index)) {
    if (window) clearQuickSearchHistory(kQuickSearchHistoryKey, window->getCollection());
    rebuildQuickSearchMenu();
    setQuickSearchFieldText(CXString());
  } else if (CUI_MenuItem* item = m_historyPopup->getMenuItem(index)) {
    setQuickSearchFieldText(item->getName());
    CUI_ToolbarButton* button = m_toolbar ? m_toolbar->getButtonByID(kCmdQuickSearchHistory) : nullptr;
    if (button && window && button->isEnabled()) {
      ::runQuickSearch(window, item->getName());
      rebuildQuickSearchMenu();
    }
  }
  if (m_toolbar) m_toolbar->DoRefresh();
}
