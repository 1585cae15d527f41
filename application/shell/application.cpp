#include "application/slideshow/slideshow_view.h"
#include "application/shell/application.h"
#include "application/info/info_view.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>
#include <unistd.h>

#include "application/base/report_status.h"
#include "application/conversion/catalog_conversion.h"
#include "application/catalog/catalog_view.h"
#include "application/find/find_window.h"
#include "application/java/java_event_manager.h"
#include "application/java/java_vm.h"
#include "application/java/quorvel_application.h"
#include "application/catalog/drag_formats.h"
#include "application/catalog/record_list.h"
#include "application/shell/about_dialog.h"
#include "application/shell/automation.h"
#include "application/catalog/quick_search_history.h"
#include "application/shell/splash_screen.h"
#include "application/catalog/quick_search.h"
#include "application/base/command_words.h"
#include "application/shell/file_types.h"
#include "application/shell/hand_over.h"
#include "application/base/java_events.h"
#include "application/base/start_state.h"
#include "platform/media/media_engine.h"
#include "platform/media/media_types.h"
#include "platform/mfc/ole_app.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/handle_table.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/qcore/connection_manager.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/controls/icon_api.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

namespace {

constexpr double kJavaStartSeconds = 120.0;
// The menu enabler's check mark.
constexpr long kMarkCheck = 32;
// "A window refused to close".
constexpr long kStrCloseRefused = 106;
constexpr long kErrOutOfMemory = 1000;

CApplication::CommandLineObserver g_commandLineObserver = nullptr;
CApplication* g_application = nullptr;

// The Java peer classes whose object heaps end with the application, in order.
constexpr const char* kJavaPeerHeaps[] = {
    "JQuorvelMenuItem", "JQuorvelMenu",     "JQuorvelMenuBar",     "JToolbarButton",         "JQuorvelToolbar",
    "JRecordCollection", "JRecordCollections", "JCategoryCollection", "JUser", "JRole",
    "JAuthenticationManager", "JQuorvelApplication", "Pack"};

void reportOutOfMemory(int line) { uerNoError_func(kErrOutOfMemory, 0, 0, 0, "Application", line); }

}  // namespace

CApplication* getApplication() { return g_application; }

void setApplication(CApplication* application) {
  g_application = application;
  setApplicationHost(application);
}

void CApplication::setCommandLineObserver(CommandLineObserver observer) { g_commandLineObserver = observer; }

CApplication::CApplication(const char* programPath, HINSTANCE resourceInstance)
    : CUI_Application(programPath, resourceInstance, 128), m_programPath(programPath) {
  setApplication(this);
  // One media engine serves sound, audio and video previews and movies: the
  // engine's start sets the media flag, and its movie elements the flag of
  // the slide show and movie views. The media types it reads go into the
  // registry store, where the previews look them up.
  m_mediaAvailable = media::mdaStartEngine() ? 1 : 0;
  m_quickTimeAvailable = media::mdaMovieServicesAvailable() ? 1 : 0;
  if (m_mediaAvailable) media::mdaRegisterMediaTypes();
}

CApplication::~CApplication() {
  m_catalogs.closeAll();
  for (auto& [server, session] : m_serverSessions) {
    delete session;
    server->Release();
  }
  m_serverSessions.clear();
  deleteTemporaryFolder(nullptr);
  deleteClipboardTempFile();
  if (!m_clipboardFolder.empty()) {
    std::error_code ec;
    std::filesystem::remove(m_clipboardFolder, ec);
  }
  if (COleMessageFilter* filter = AfxOleGetMessageFilter()) filter->EnableNotRespondingDialog(TRUE);
  CAutomationBus::instance().close();
  if (CP_MDIMainWindow::fsMDIFrameWin && IsWindow(CP_MDIMainWindow::fsMDIFrameWin)) captureMainWindowPlacement();
  saveMainWindowState(m_mainState);
  CPrefs::setPrefString("QuickSearch", m_quickSearchText);
  delete m_splash;
  m_splash = nullptr;
  if (m_queryPopup) {
    m_queryPopup->Release();
    m_queryPopup = nullptr;
  }
  if (m_historyPopup) {
    m_historyPopup->Release();
    m_historyPopup = nullptr;
  }
  if (m_automation) {
    m_automation->ExternalRelease();
    m_automation = nullptr;
  }
  exit();
  if (m_javaEvents) {
    setJavaEvents(nullptr);
    m_javaEvents->Release();
    m_javaEvents = nullptr;
  }
  if (getApplication() == this) setApplication(nullptr);
}

void CApplication::exit() {
  if (m_javaVM) {
    m_javaVM->stop();
    // A VM thread that a runtime holds for good (it gave up at its start) is
    // not waited for: it ends with the process.
    if (!m_javaVM->abandoned()) {
      m_javaVM->join(30000);
      delete m_javaVM;
    }
    m_javaVM = nullptr;
  }
  if (m_javaEvents) {
    setJavaEvents(nullptr);
    m_javaEvents->Release();
    m_javaEvents = nullptr;
  }
  if (m_javaApplication) {
    m_javaApplication->Release();
    m_javaApplication = nullptr;
  }
  for (const char* heap : kJavaPeerHeaps) CObjectHeap::stop(heap);
  if (CQuorvel::g_bInited) CQuorvel::exitModule();
  CObjectHeap::exit();
}

long CApplication::initialize() {
  // A damaged preferences store is set aside by the store itself and the
  // defaults are used: the start goes on.
  CCommonPreferences::load();
  // Page Setup... and printing ask with the system's dialogs, over the main window.
  CP_Printer::SetDialogPresenter(CP_Printer::CommonDialogs([]() -> HWND {
    auto* app = static_cast<CUI_Application*>(CP_Application::gApplication);
    return app ? app->GetMainFrameWindow() : nullptr;
  }));
  bool ok = CQuorvel::initModule() != 0;
  if (ok) {
    registerFileTypes();
    m_javaApplication = new (std::nothrow) CQuorvelApplication;
    if (!m_javaApplication) {
      reportOutOfMemory(__LINE__);
      ok = false;
    } else {
      m_javaApplication->AddRef();
      m_javaApplication->initialize(this);
    }
  }
  loadMainWindowState(m_mainState);
  m_menuBarFileName = CXString::fromUTF8("MBar Main.xml");
  SetMenuBarFile(m_menuBarFileName);
  if (ok) {
    CUI_MenuBar* bar = loadMenuBarFromXML(m_menuBarFileName.getUTF8().c_str(), m_programPath);
    if (!bar) {
      ok = false;
    } else {
      SetMenuBar(bar);
      bar->Release();
      CUI_AcceleratorTable& keys = CUI_AcceleratorTable::getAcceleratorTable();
      keys.clear();
      for (const auto& entry : bar->accelerators().entries()) keys.add(entry.virtualKey, entry.modifiers, entry.command);
      if (CUI_MenuItem* item = bar->getMenuItemByCommand(kCmdStartsDisabled)) item->setEnabled(false);
      if (COleMessageFilter* filter = AfxOleGetMessageFilter()) filter->EnableNotRespondingDialog(FALSE);
      m_recordIDFormat = RegisterClipboardFormatA("CF_Q6_RECORD_ID");
      m_recordExportFormat = RegisterClipboardFormatA("CF_Q6_RECORD_EXPORT");
      registerClipboardFormats();
      buildLastCatalogsMenu();
    }
  }
  return ok ? 1 : 0;
}

CUI_MenuBar* CApplication::MakeMenuBar() {
  // initialize loaded it already.
  CUI_MenuBar* bar = GetMenuBar();
  if (bar) bar->AddRef();
  return bar;
}

bool CApplication::DoQuit() {
  captureMainWindowPlacement();
  return CUI_Application::DoQuit();
}

bool CApplication::SetupMainWindow() {
  ShowSplashScreen();
  if (!CUI_Application::SetupMainWindow()) return false;
  startJavaVM();
  if (auto* main = dynamic_cast<CUI_MDIMainWindow*>(CP_MDIMainWindow::gInstance)) {
    main->SetBars(nullptr, nullptr);
    ApplyMainWindowPlacement();
    if (m_mainState.paletteMode) applyMenuBarForMode();
    // The toolbar is made shown or hidden as the state says.
    long& shown = m_mainState.toolbarShown();
    const long wanted = shown;
    shown = !wanted;
    createToolbar(wanted ? 1 : 2);
    main->AdaptMDIClientWinToMainframe();
    // The program's icon (resource 201) on the main window, for task bars and window managers.
    if (HICON icon = LoadIconA(CP_Startup::fhInst, MAKEINTRESOURCEA(kProgramIconResource))) {
      SendMessageW(main->GetFrameWindow(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
      SendMessageW(main->GetFrameWindow(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
  }
  // Other programs reach the application on the user's session bus; without
  // one (or with the name taken by another instance) it runs without.
  m_automation = new (std::nothrow) COleApplication;
  if (m_automation && !CAutomationBus::instance().open(m_automation)) {
    m_automation->ExternalRelease();
    m_automation = nullptr;
  }
  parseCommandLine(CP_Startup::fzCmdLine.str16());
  return true;
}

long CApplication::startJavaVM() {
  m_javaVM = new (std::nothrow) CJavaVM;
  if (!m_javaVM) reportOutOfMemory(__LINE__);
  if (m_javaVM && !m_javaVM->prepare(m_javaApplication)) {
    delete m_javaVM;
    m_javaVM = nullptr;
  }
  // With no plug-in installed a VM has nothing to run: none is loaded, and a
  // call for a plug-in looks again.
  m_javaAwaitsPlugIns = m_javaVM && !m_javaVM->hasPlugIns();
  if (m_javaAwaitsPlugIns) {
    delete m_javaVM;
    m_javaVM = nullptr;
    std::fprintf(stderr, "Quorvel: Java: no plug-in is installed; the VM starts when one is\n");
  }
  if (m_javaVM) {
    auto* events = new (std::nothrow) CJavaEventManager;
    if (!events) {
      reportOutOfMemory(__LINE__);
    } else {
      events->AddRef();
      if (m_javaEvents) {
        setJavaEvents(nullptr);
        m_javaEvents->Release();
      }
      m_javaEvents = events;
    }
    if (m_javaEvents && m_javaEvents->initialize(m_javaVM)) {
      setJavaEvents(m_javaEvents);
      if (!m_javaVM->start()) {
        delete m_javaVM;
        m_javaVM = nullptr;
        setJavaEvents(nullptr);
        m_javaEvents->Release();
        m_javaEvents = nullptr;
      } else {
        // Only thread actions are taken from the queue while the host comes up;
        // an error shown before is not shown again.
        uerResetError_func();
        const double begin = oiuCurrentPreciseTime();
        while (!javaStarted() && oiuCurrentPreciseTime() - begin < kJavaStartSeconds) {
          ShowLastError();
          MSG msg{};
          const bool got = PeekMessageW(&msg, nullptr, kCP_MsgThreadAction, kCP_MsgThreadAction, PM_REMOVE);
          CP_Event event = got ? CP_Event(msg) : CP_Event();
          if (DoEventAttachments(kEventKind, 0, &event) && got) DispatchEvent_Win(&event);
          if (got && !msg.hwnd) cthRunPendingActions();
          DoIdleTimeEvents(&event);
          Sleep(1);
        }
      }
    }
  }
  // The host runs when its start method ran; otherwise the start failed, and why is logged.
  const bool running = m_javaVM && m_javaVM->outcome() == JavaStartOutcome::kStarted;
  if (m_javaVM && !running && m_javaVM->outcome() == JavaStartOutcome::kPending)
    std::fprintf(stderr, "Quorvel: Java: the start did not end within %.0f s\n", kJavaStartSeconds);
  setJavaStarted();
  m_javaHostStarted = true;
  RefreshToolbarTooltips();
  return running ? 1 : 0;
}

bool CApplication::HandleMainFrameMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_ACTIVATEAPP:
      m_appActive = wParam != 0;
      if (m_appActive) m_activatedSinceIdle = true;
      return false;
    case kCP_MsgThreadAction:
      // The actions come from the framework's queue; the message only wakes
      // the loop. Its parameters are never taken for an action's address:
      // any process of the user may post this message.
      cthRunPendingActions();
      result = 0;
      return true;
    case kHandOverMessage:
      result = ReceiveCommandLine(static_cast<uint32_t>(lParam)) ? 1 : 0;
      return true;
    case WM_CLOSE:
      // Closing the main window (its close box, Alt+F4, the window manager's
      // close) is the Quit command: every window is asked, then the loop ends.
      DoMenuCommand(kCmdQuit);
      result = 0;
      return true;
    case WM_DESTROY:
      // A main window that goes any other way still ends the program.
      PostQuitMessage(0);
      return false;
    default:
      return CUI_Application::HandleMainFrameMessage(hwnd, msg, wParam, lParam, result);
  }
}

bool CApplication::ReceiveCommandLine(uint32_t key) {
  std::u16string text;
  if (!receiveHandOverBlock(key, text)) return false;
  // Parsed at the next idle turn, once the sender was answered: a question or
  // an error shown while a file opens must not keep the other instance waiting.
  m_pendingCommandLines.push_back(std::move(text));
  return true;
}

void CApplication::ReceiveCommandLine(const char16_t* commandLine) {
  if (commandLine) parseCommandLine(commandLine);
}

void CApplication::IdleOnce() {
  CP_Event event;
  OnIdleSelf(&event);
}

long CApplication::CallZAB(long a, long b, long c, long d) {
  StopIdling();
  long ran = 0;
  if (m_javaEvents) ran = m_javaEvents->callZAB(a, b, c, d) ? 1 : 0;
  StartIdling();
  return ran;
}

long CApplication::CallZAB(const CXString& first, const CXString& second, CXString& result, CXString& error) {
  // A plug-in installed since the start is loaded at the first call for one.
  if (!m_javaVM && m_javaAwaitsPlugIns) startJavaVM();
  // Without a running Java host nothing is forwarded to plug-ins.
  if (!m_javaVM || !m_javaEvents || m_javaVM->outcome() != JavaStartOutcome::kStarted) return 0;
  // The texts cross as handles of the table, never as addresses cut to a number.
  CHandleTable& handles = javaHandles();
  const uint32_t ids[4] = {handles.add(const_cast<CXString*>(&first)), handles.add(const_cast<CXString*>(&second)),
                           handles.add(&result), handles.add(&error)};
  long ran = 0;
  if (ids[0] && ids[1] && ids[2] && ids[3]) ran = CallZAB(ids[0], ids[1], ids[2], ids[3]);
  for (uint32_t id : ids)
    if (id) handles.remove<CXString>(id);
  return ran;
}

void CApplication::afterStartup() {
  if (m_startupDone) return;
  if (m_splash && !m_splashDetached && m_splash->isShown()) {
    CXString status;
    status.loadRsrc("Strings", kStrSplashPlugIns, 0);
    m_splash->setStatusText(status);
  }
  if (!javaStarted()) return;
  if (m_splash && !m_splashDetached) {
    // The splash goes at its next idle turn; start-up ends at the pass after.
    m_splash->requestClose();
    m_splashDetached = 1;
    return;
  }
  m_startupDone = 1;
  // With drawing of selected rows held back while the windows open.
  reopenCollections();
  CCatalogView* window = m_catalogs.activeCatalogWindow();
  if (window) {
    window->SetTargetSelf();
    if (CRecordList* list = window->getRecordList(); list && list->IsVisible()) CP_M_Commander::SwitchTarget(list);
  }
}

void CApplication::hideSplashScreen() {
  if (m_splash && m_splash->window()) ShowWindow(m_splash->window(), SW_HIDE);
}

void CApplication::ShowSplashScreen() {
  if (m_splash) return;
  m_splash = new (std::nothrow) CSplashScreen;
  // The picture lies beside the program (or in the resource folder it was given).
  std::error_code ec;
  const std::string folder = std::filesystem::is_directory(m_programPath, ec) ? std::string(m_programPath) : GetProgramFolder();
  if (m_splash && !m_splash->Show(folder)) {
    delete m_splash;
    m_splash = nullptr;
  }
}

void CApplication::parseCommandLine(std::u16string_view text) {
  afterStartup();
  if (g_commandLineObserver) g_commandLineObserver(text);
  for (const std::u16string& file : commandLineFiles(text)) openCommandLineFile(file);
}

void CApplication::openCommandLineFile(const std::u16string& fileSpec) {
  m_requestedFiles.push_back(fileSpec);
  long opened;
  {
    CErrorModeScope quiet(2, "Application", __LINE__);
    opened = m_catalogs.openCollectionFile(fileSpec);
  }
  if (!opened && !fileSpec.empty()) m_catalogs.openCatalogFile(fileSpec);
}


long CApplication::dispatchJavaCommand(long command) {
  if (!m_javaEvents) return 0;
  long handled = 0;
  m_javaEvents->postMenuItemAction(command, &handled);
  if (!handled) m_javaEvents->postToolbarButtonAction(command, &handled);
  return handled ? 1 : 0;
}

long CApplication::DoMenuCommand(long command) {
  if (dispatchJavaCommand(command)) return 0;
  auto fitClient = [] {
    if (auto* main = dynamic_cast<CUI_MDIMainWindow*>(CP_MDIMainWindow::gInstance)) main->AdaptMDIClientWinToMainframe();
  };
  switch (command) {
    case kCmdQuit:
    case kCmdExit: {
      m_closeRefused = 0;
      captureMainWindowPlacement();
      const long result = CUI_Application::DoMenuCommand(kCP_CmdQuit);
      if (result == 0 && m_closeRefused)
        reportNumber(kStrCloseRefused, "Application", __LINE__);
      return result;
    }
    case kCmdCascade:
      SendMessageW(CP_MDIMainWindow::fsMDIClientWin, WM_MDICASCADE, 0, 0);
      return 0;
    case kCmdTileHorizontally:
      SendMessageW(CP_MDIMainWindow::fsMDIClientWin, WM_MDITILE, MDITILE_HORIZONTAL, 0);
      return 0;
    case kCmdTileVertically:
      SendMessageW(CP_MDIMainWindow::fsMDIClientWin, WM_MDITILE, 0, 0);
      return 0;
    case kCmdArrangeIcons:
      SendMessageW(CP_MDIMainWindow::fsMDIClientWin, WM_MDIICONARRANGE, 0, 0);
      return 0;
    case kCmdOpenLocalCatalog:
      openLocalCatalog(nullptr);
      return 0;
    case kCmdOpenServerCatalog:
    case kCmdConnectToServer:
      openServerCatalog(nullptr, command == kCmdConnectToServer);
      return 0;
    case kCmdOpenCollection:
      // The new window asks for the collection file.
      m_catalogs.openCollectionFile(std::u16string());
      return 0;
    case kCmdPageSetup:
      CP_Printer::Instance().DoPageSetup();
      return 0;
    case kCmdToolbar:
      createToolbar(0);
      fitClient();
      return 0;
    case kCmdAbout: {
      CAboutDlg about(this);
      if (about.CreateDialogUI()) about.DoModalDialog();
      return 0;
    }
    case kCmdLocalDatabaseCheck:
      runLocalDatabaseCheck();
      return 0;
    case kCmdConvertVersion4Catalog:
      convertQuorvel4Catalog(GetProgramPath());
      return 0;
    case kCmdDialogPreview:
      previewDialogLayout();
      return 0;
    case kCmdHelpContents:
      showHelpContents();
      return 0;
    case kCmdStatusBar:
      createStatusbar(0);
      fitClient();
      return 0;
    case kCmdPaletteMode:
      togglePaletteMode();
      fitClient();
      return 0;
    default:
      if (onQuickSearchHistoryCommand(command)) return 0;
      if (command != kCmdSavedQueries && runQueryMenuItem(command)) return 0;
      if (command >= kCmdFirstPlugInCommand) return -1;
      if (command >= kCmdLastCatalogFirst && command <= kCmdLastCatalogFirst + kMaxLastCatalogs) {
        m_catalogs.openLastCatalog(command);
        return 0;
      }
      if (command > 2000) return -1;
      return CUI_Application::DoMenuCommand(command);
  }
}

void CApplication::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  // Nothing is enabled here before the Java host came up (or gave up).
  if (!enabler || !javaStarted()) return;
  switch (command) {
    case kCmdQuit:
    case kCmdExit:
    case kCmdCascade:
    case kCmdTileHorizontally:
    case kCmdTileVertically:
    case kCmdArrangeIcons:
    case kCmdOpenLocalCatalog:
    case kCmdOpenServerCatalog:
    case kCmdConnectToServer:
    case kCmdAbout:
    case kCmdHelpContents:
    case kCmdLocalDatabaseCheck:
    case kCmdConvertVersion4Catalog:  // with the local database extension, as 84
    case kCmdOpenCollection:
    case kMenuRecentCatalogs:
      enabler->EnableItem(command);
      return;
    case kCmdToolbar:
    case kCmdStatusBar:
    case kCmdPaletteMode: {
      enabler->EnableItem(command);
      const bool on = command == kCmdToolbar     ? m_mainState.toolbarShown() != 0
                      : command == kCmdStatusBar ? m_mainState.statusBarShown() != 0
                                                 : m_mainState.paletteMode != 0;
      enabler->MarkItem(command, kMarkCheck, on);
      return;
    }
    case kCmdPageSetup:
      if (CP_Printer::Instance().IsPrinterAvailable()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case kCmdQuickSearchField:
    case kCmdQuickSearchHistory:
      // The quick search acts on the catalog window in front.
      if (m_catalogs.activeCatalogWindow()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    case kCmdSavedQueries:
      // The find window and the kept queries act on the catalog window in front.
      if (m_catalogs.activeCatalogWindow()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      return;
    default:
      // The kept queries of the toolbar's query menu run in the catalog window in front.
      if (m_queryPopup && command != kCmdSavedQueries && m_queryPopup->getMenuItemByCommand(command)) {
        if (m_catalogs.activeCatalogWindow()) enabler->EnableItem(command);
        else enabler->DisableItem(command);
        return;
      }
      if (m_historyPopup)
        for (long i = 0; i < m_historyPopup->countMenuItems(); ++i) {
          CUI_MenuItem* item = m_historyPopup->getMenuItem(i);
          if (item->isSeparator() || item->getCommand() != command) continue;
          // Every entry; the clearing item only when there are entries.
          if (!isClearQuickSearchItem(m_historyPopup, i) || m_historyPopup->countMenuItems() > 1)
            enabler->EnableItem(command);
          else
            enabler->DisableItem(command);
          return;
        }
      // The last-catalogs menu: its entries, and the clearing item while there are entries.
      if (command >= kCmdLastCatalogFirst && command <= kCmdLastCatalogFirst + kMaxLastCatalogs) {
        const long entries = static_cast<long>(lastCatalogNames().size());
        if (command - kCmdLastCatalogFirst < entries || (command - kCmdLastCatalogFirst == entries && entries > 0))
          enabler->EnableItem(command);
        else
          enabler->DisableItem(command);
        return;
      }
      CUI_Application::UpdateMenuStatus(command, enabler);
  }
}

void CApplication::OnIdleSelf(CP_Event*) {
  afterStartup();
  parsePendingCommandLines();
  // The server connections are looked at, at most a tenth of a second a pass.
  CConnectionManager& connections = CConnectionManager::instance();
  if (!connections.isIdle()) {
    const double begin = oiuCurrentPreciseTime();
    while (connections.idleStep(0) != 1 && oiuCurrentPreciseTime() - begin < 0.1) {
    }
  }
  // Activated since the last pass: the current target's window gets the focus.
  if (m_activatedSinceIdle) {
    m_activatedSinceIdle = false;
    if (auto* pane = dynamic_cast<CP_Pane*>(CP_M_Commander::gCurrentTarget)) {
      HWND window = pane->GetPortWindow();
      if (window && GetFocus() != window) ::SetFocus(window);
    }
  }
  // The toolbar's buttons follow the state of their commands.
  if (m_toolbar && m_mainState.toolbarShown() && javaStarted()) m_toolbar->UpdateButtonStates();
  // Java windows exist only with a Java host (the search asks other processes too).
  if (m_javaVM) attachJavaWindows();
  // A main frame that stayed disabled after the last enable is enabled again.
  if (m_mainframeDisabled) {
    HWND frame = GetMainFrameWindow();
    if (frame) EnableWindow(frame, TRUE);
    m_mainframeDisabled = frame && !IsWindowEnabled(frame) ? 1 : 0;
  }
  CAutomationBus::instance().process();
}

void CApplication::parsePendingCommandLines() {
  while (!m_pendingCommandLines.empty()) {
    const std::u16string text = std::move(m_pendingCommandLines.front());
    m_pendingCommandLines.erase(m_pendingCommandLines.begin());
    parseCommandLine(text);
  }
}

long CApplication::makeClipboardTempFile(std::string& out, long make) {
  if (make) {
    deleteClipboardTempFile();
    if (m_clipboardFolder.empty()) {
      // A private folder of this process: nobody else can put a file or a
      // link in the clipboard file's place.
      const char* tmp = std::getenv("TMPDIR");
      std::string pattern = std::string(tmp && *tmp == '/' ? tmp : "/tmp") + "/quorvel-clip-XXXXXX";
      if (!mkdtemp(pattern.data())) return 0;
      m_clipboardFolder = pattern;
    }
    m_clipboardFile = m_clipboardFolder + "/$Clip$";
  }
  if (m_clipboardFile.empty()) return 0;
  out = m_clipboardFile;
  return 1;
}

long CApplication::deleteClipboardTempFile() {
  if (m_clipboardFile.empty()) return 1;
  std::error_code ec;
  const bool exists = std::filesystem::exists(std::filesystem::symlink_status(m_clipboardFile, ec));
  long result = 1;
  if (exists && !std::filesystem::remove(m_clipboardFile, ec)) result = 0;
  m_clipboardFile.clear();
  return result;
}

bool CApplication::javaListensFor(long command) {
  long answer = 0;
  return m_javaEvents && m_javaEvents->hasListener(command, &answer) && answer;
}

CP_Window* CApplication::openFindWindow(CCatalogView* owner, long categoryFlag) {
  return ::openFindWindow(owner, owner ? owner->getCollection() : nullptr, categoryFlag);
}

CInfoViewLink* CApplication::makeInfoPane(CCatalogView* window, CP_Pane* parent, const CP_Rect& frame) {
  return ::makeInfoPane(window, parent, frame);
}

CInfoViewLink* CApplication::openInfoWindow(CCatalogView* window, long records, long alwaysOnTop) {
  return ::openInformationWindow(window, records, alwaysOnTop);
}

void CApplication::runSlideShow(CCatalogView* window) { ::runSlideShow(window); }

long CApplication::openCatalogInto(long command, CCatalogView* window) {
  if (command == kCmdOpenLocalCatalog) return openLocalCatalog(window);
  return openServerCatalog(window, command == kCmdConnectToServer);
}
