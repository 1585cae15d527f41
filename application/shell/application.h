#pragma once
// CApplication: the client's one application object. It owns the menu bar and
// the main window's set-up, the clipboard formats, the Java host, the list of
// catalog windows, and is the root of the command chain. The start routine
// creates it, initialises it and runs the framework's main loop through it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_geometry.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/xstring.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_windows.h"
#include "application/shell/main_window_state.h"

class CCatalogView;
class CQuorvelSession;
class CJavaVM;
class CJavaEventManager;
class CQuorvelApplication;
class COleApplication;
class CUI_Toolbar;
class CServer;
class CSplashScreen;
class CServerCatalogs;
class CUI_Menu;
class CUI_Dialog;
class CUI_ToolbarButton;

// Commands of the application (menu, toolbar and key commands are numbers).
enum : long {
  kCmdQuit = 9,
  kCmdCascade = 19,
  kCmdTileHorizontally = 20,
  kCmdTileVertically = 21,
  kCmdArrangeIcons = 23,
  kCmdPageSetup = 44,
  kCmdExit = 47,
  kCmdStartsDisabled = 58,
  kCmdFind = 60,
  kCmdOpenCollection = 120,
  kCmdToolbar = 260,
  kCmdStatusBar = 261,
  kCmdPaletteMode = 282,
  kCmdHelpContents = 301,
  kCmdAbout = 319,
  kCmdDialogPreview = 336,
  kCmdLocalDatabaseCheck = 84,
  kCmdConvertVersion4Catalog = 324,
  kCmdSavedQueries = 127,
  kCmdQuickSearchField = 326,
  kCmdQuickSearchHistory = 348,
  // Toolbar button 341 is usable only while menu command 298 is there, enabled and not checked.
  kCmdGuardedButton = 341,
  kCmdButtonGuard = 298,
  kMenuRecentCatalogs = 352,
  kCmdFirstPlugInCommand = 2001,
};

// The program's icon among the client's resources.
constexpr int kProgramIconResource = 201;

class CApplication : public CUI_Application,
                     public CP_M_Idler,
                     public CApplicationHost,
                     public virtual CP_M_EventHandlerAttachable {
 public:
  CApplication(const char* programPath, HINSTANCE resourceInstance);
  ~CApplication() override;

  // Nonzero when the application is ready for the main loop.
  long initialize();

  bool SetupMainWindow() override;
  // Quitting keeps the main window's placement for the next start, however the quit came.
  bool DoQuit() override;
  // Starts the Java host: 1 when it runs, 0 when there is none or it did not come up.
  long startJavaVM();
  // The splash shown while the program starts (splash_screen.h).
  void ShowSplashScreen() override;
  CSplashScreen* splashScreen() const { return m_splash; }
  // Tooltips, texts and states of the toolbar's buttons.
  void RefreshToolbarTooltips() override;
  CUI_MenuBar* MakeMenuBar() override;
  bool HandleMainFrameMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  // The hand-over of a second instance: the block of `key`. True when its text
  // was read; it is parsed at the next idle turn (parsePendingCommandLines).
  bool ReceiveCommandLine(uint32_t key);
  void parsePendingCommandLines();
  void ReceiveCommandLine(const char16_t* commandLine) override;
  void IdleOnce() override;
  using CUI_Application::CallZAB;
  long CallZAB(long a, long b, long c, long d);
  // A call of the Java plug-in manager with two texts: 0 when there is no
  // Java host or the call failed; `error` holds what it reported.
  long CallZAB(const CXString& first, const CXString& second, CXString& result, CXString& error);

  // Splits `text` into words and opens every file it names ("-debug" is
  // ignored).
  void parseCommandLine(std::u16string_view text);
  void openCommandLineFile(const std::u16string& fileSpec);
  // The open catalog windows and the opening of catalog, collection and
  // last-catalog files into them (catalog_windows.h).
  CCatalogWindows& catalogWindows() override { return m_catalogs; }
  CP_M_Commander* commander() override { return this; }
  // The start-up work that runs once before the first command line is parsed.
  void afterStartup();

  // Offers a command to the Java plug-ins first; non-zero when one took it.
  long dispatchJavaCommand(long command) override;
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  void OnIdleSelf(CP_Event* event) override;

  // Nested disabling of the main frame: only the first disable and the last
  // enable act on the window (app_commands.cpp).
  void enableMainframe(long disable) override;
  long mainframeDisables() const { return m_mainframeDisables; }
  // A catalog window refused to close during a quit.
  void noteCloseRefused() { m_closeRefused = 1; }
  // The open-catalog command: a catalog file chosen in the file dialog,
  // opened in `window` when it is usable, else in a new window.
  long openLocalCatalog(CCatalogView* window);
  // A new, empty catalog file at `path` (".ccf" added when it has no
  // extension), opened in a new window; 1 on success, the reason reported
  // otherwise (a file already there is never replaced).
  long createLocalCatalog(const std::string& path, CCatalogView** out);
  // Command 301: the help file beside the program, at its contents.
  long showHelpContents();
  // The folder of the program's layouts, pictures and help.
  std::string resourceFolder() const;
  // The server commands: connect (asking for server, user and password with
  // `connect`, else with the saved login when there is one), choose server
  // catalogs and open them in `window` when it shows that connection, else
  // in a new window that keeps the connection. A refused login is reported.
  long openServerCatalog(CCatalogView* window, long connect);
  long openServerCatalogs(CServer* server, const CServerCatalogs& catalogs, const std::vector<long>& rows,
                          CCatalogView* window);
  // Command 84 without a window: the full check of a catalog file the user
  // chooses, and its outcome shown. The check itself: 1 when sound; the
  // outcome for the user in `outcome`.
  void runLocalDatabaseCheck();
  long checkLocalCatalogFile(const std::string& path, CXString* outcome);
  // Command 336 (with the developer preference on): a dialog layout the user
  // chooses shown modally, or the layout's error. The dialog of a layout
  // file, built and hidden; null (the error is the thread's last layout
  // error) when it cannot be used.
  void previewDialogLayout();
  // The enabled and checked bits a toolbar button shows: plug-in buttons
  // (commands from 2001) keep the bits their plug-in set; the others follow
  // their menu item and are disabled without one.
  long toolbarButtonState(const CUI_ToolbarButton& button);
  std::unique_ptr<CUI_Dialog> makeDialogPreview(const std::string& xmlFile);
  // The start-up's reopening of the collections folder's files (when the
  // preference says so); the number opened.
  long reopenCollections();
  // Top-level windows of this process whose class is one of the Java
  // plug-ins' become children of the main frame (the idle pass); how many.
  long attachJavaWindows();
  // The session of a server connection (one per connection, kept while the program runs).
  CQuorvelSession* serverSession(CServer* server);

  // Bars: request 1 shows, 2 hides, 0 toggles.
  void createToolbar(long request);
  void createStatusbar(long request);
  CUI_Toolbar* toolbar() const { return m_toolbar; }
  // Whether the catalog windows show their status items (command 261).
  long statusItemsShown() override { return m_mainState.statusBarShown(); }
  // The main window's state (main_window_state.h) and palette mode.
  MainWindowState& mainWindowState() { return m_mainState; }
  bool IsPaletteMode() override;
  void ApplyMainWindowPlacement() override;
  void captureMainWindowPlacement();
  void togglePaletteMode();
  // The quick-search history popup (button 348) and its items.
  void rebuildQuickSearchMenu();
  CUI_Menu* quickSearchPopup() const { return m_historyPopup; }
  bool onQuickSearchHistoryCommand(long command);
  // The toolbar's query menu (button 127): the record find window, show all,
  // then the named record queries and the record query files. Rebuilt before
  // it opens; returns 1.
  long buildQueryMenu();
  // Runs the chosen item of that menu (by its command); false for another command.
  bool runQueryMenuItem(long command);
  CUI_Menu* queryPopup() const { return m_queryPopup; }
  void onQuickSearchHistoryItem(long index);
  // The text of the quick-search field (Return there runs the quick search:
  // the history of the window in front gains it and the window searches).
  const CXString& quickSearchFieldText() const;
  void setQuickSearchFieldText(const CXString& text);
  void runQuickSearch(const CXString& text);
  void noteQuickSearchText(const CXString& text) { m_quickSearchText = text; }

  // The clipboard's temporary file "$Clip$": made anew when `make` is nonzero.
  // 1 with its path in `out` when one exists.
  long makeClipboardTempFile(std::string& out, long make);
  // Deletes the file if it exists; 0 when the delete failed.
  long deleteClipboardTempFile();

  const char* getResourceModule() const override { return m_programPath; }
  UINT recordIDClipboardFormat() const override { return m_recordIDFormat; }
  UINT recordExportClipboardFormat() const override { return m_recordExportFormat; }
  CJavaEventManager* javaEventManager() const { return m_javaEvents; }
  bool javaListensFor(long command) override;
  void hideSplashScreen() override;
  CQuorvelApplication* quorvelApplication() const { return m_javaApplication; }
  CJavaVM* javaVM() const { return m_javaVM; }
  long openCatalogInto(long command, CCatalogView* window) override;
  CP_Window* openFindWindow(CCatalogView* owner, long categoryFlag) override;
  CInfoViewLink* makeInfoPane(CCatalogView* window, CP_Pane* parent, const CP_Rect& frame) override;
  CInfoViewLink* openInfoWindow(CCatalogView* window, long records, long alwaysOnTop) override;
  void runSlideShow(CCatalogView* window) override;
  bool javaHostStarted() const { return m_javaHostStarted; }
  const CXString& menuBarFileName() const { return m_menuBarFileName; }
  bool startupDone() const { return m_startupDone != 0; }
  bool isActiveApplication() const { return m_appActive; }
  // Set at construction from the media engine's start (platform/media).
  long quickTimeAvailable() const override { return m_quickTimeAvailable; }
  long mediaAvailable() const override { return m_mediaAvailable; }

  // What the command line asked to open, in order (also when the open failed).
  const std::vector<std::u16string>& requestedFiles() const { return m_requestedFiles; }
  // Called with every command line text parsed (start and hand-over).
  using CommandLineObserver = void (*)(std::u16string_view text);
  static void setCommandLineObserver(CommandLineObserver observer);

  // The event kind of main-loop events for the event-handler attachments.
  static constexpr long kEventKind = kCP_EventKindEvent;

 private:
  const char* m_programPath;
  UINT m_recordIDFormat = 0;
  UINT m_recordExportFormat = 0;
  CXString m_menuBarFileName;
  bool m_javaHostStarted = false;
  // The configuration named no plug-in at the last start of the host: no VM was loaded.
  bool m_javaAwaitsPlugIns = false;
  bool m_appActive = false;
  bool m_activatedSinceIdle = false;  // WM_ACTIVATEAPP came since the last idle pass
  CCatalogWindows m_catalogs;
  CQuorvelApplication* m_javaApplication = nullptr;
  long m_startupDone = 0;
  std::string m_clipboardFile;
  std::string m_clipboardFolder;
  long m_quickTimeAvailable = 0;
  long m_mediaAvailable = 0;
  long m_closeRefused = 0;
  CJavaVM* m_javaVM = nullptr;
  CJavaEventManager* m_javaEvents = nullptr;
  COleApplication* m_automation = nullptr;  // the object other programs reach on the session bus
  std::vector<std::u16string> m_requestedFiles;
  std::vector<std::u16string> m_pendingCommandLines;

  void exit();
  void applyMenuBarForMode();

  MainWindowState m_mainState;
  CUI_Toolbar* m_toolbar = nullptr;
  CUI_Menu* m_historyPopup = nullptr;
  CUI_Menu* m_queryPopup = nullptr;
  CXString m_quickSearchText;
  HWND m_quickSearchField = nullptr;  // an edit control over the toolbar's field
  long m_mainframeDisables = 0;
  long m_mainframeDisabled = 0;
  long m_switchingPalette = 0;
  HWND m_javaSearchFrame = nullptr;  // taken once, with its process
  DWORD m_javaSearchProcess = 0;
  CSplashScreen* m_splash = nullptr;
  std::vector<std::pair<CServer*, CQuorvelSession*>> m_serverSessions;
  long m_splashDetached = 0;
};

// The application object: set by its constructor, cleared by its destructor.
CApplication* getApplication();
void setApplication(CApplication* application);
