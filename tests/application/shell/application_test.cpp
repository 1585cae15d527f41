/*
 * Drives one live, headless application object through menu commands, window messages, dialogs and
 * files, and checks the state a user would meet afterwards. The fixture starts the application
 * once for the whole suite, so its frame, menus, toolbar, recorded files and catalog windows carry
 * over from one test to the next. Tests that switch a mode, the command target, the search path or
 * a hook therefore put it back before they end, and those that open catalog windows delete them.
 * Work handed to the main thread by another thread, or left for later by a message, moves on only
 * while a test takes turns of the main loop or calls an idle pass itself.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/collection_files.h"
#include "application/shell/about_dialog.h"
#include "application/shell/admin_catalog_chooser.h"
#include "application/shell/application.h"
#include "application/shell/hand_over.h"
#include "application/base/start_state.h"
#include "platform/orvik/app_folders.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/widgets/wdg_toolbar.h"
#include "platform/orvik/app_help.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/ipc_memory.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_databases.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "tests/support/screen.h"
#include "tests/support/test_env.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/user/user.h"

namespace {

class ApplicationTest : public ::testing::Test {
 protected:
  // Asserts nothing itself: the outcome of the start is kept in initialized and windowUp, and the
  // tests that need the window assert windowUp first. The environment variable and the strings
  // folder are set before the application is constructed, so they are in place for its whole
  // start.
  static void SetUpTestSuite() {
    setenv("QUORVEL_HEADLESS", "1", 1);
    ursAddStringsFolder(CLIENT_RESOURCES);
    app = new CApplication(CLIENT_RESOURCES, nullptr);
    initialized = app->initialize();
    // The second start step runs only when the first returned nonzero, so windowUp being true
    // implies that both succeeded.
    windowUp = initialized && app->Initialize();
    if (windowUp) app->StartIdling();  // as the start routine does before the main loop
  }
  static void TearDownTestSuite() {
    // Idling stops while the application still exists; after the delete there would be no object
    // left to call.
    if (app) app->StopIdling();
    delete app;
    app = nullptr;
  }
  // Runs turns of the main loop until `done` or a few seconds passed.
  template <class Done>
  static bool pumpUntil(Done done) {
    // The result tells whether the condition came true, so callers have to check it: running out
    // of time is not reported in any other way. The sleep of one millisecond gives other threads
    // room to run and keeps the loop from spinning at full speed.
    return quorvel::test::turnUntil(
        [] {
          app->ProcessOneTurn(false);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        },
        done);
  }
  static CApplication* app;
  static long initialized;
  static bool windowUp;
};
CApplication* ApplicationTest::app = nullptr;
long ApplicationTest::initialized = 0;
bool ApplicationTest::windowUp = false;

TEST_F(ApplicationTest, InitialisesWithTheMainMenuBar) {
  ASSERT_EQ(initialized, 1);
  ASSERT_TRUE(windowUp);
  EXPECT_EQ(getApplication(), app);
  EXPECT_EQ(app->menuBarFileName().getUTF8(), "MBar Main.xml");
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  ASSERT_NE(bar, nullptr);
  EXPECT_GE(bar->countMenus(), 4);
  ASSERT_NE(bar->getMenuItemByCommand(kCmdQuit), nullptr);
  ASSERT_NE(bar->getMenuItemByCommand(kCmdStartsDisabled), nullptr);
  // A command can be present in the menus and still start disabled, so the item is looked up first
  // and its state checked separately.
  EXPECT_FALSE(bar->getMenuItemByCommand(kCmdStartsDisabled)->isEnabled());
  EXPECT_EQ(CUI_AcceleratorTable::getAcceleratorTable().findCommand('Q', kUI_ModControl), kCmdQuit);

  EXPECT_NE(app->recordIDClipboardFormat(), 0u);
  EXPECT_NE(app->recordExportClipboardFormat(), app->recordIDClipboardFormat());
  // Registering a format name again returns the number it already has. Equality therefore proves
  // that the application registered its two formats under exactly these names.
  EXPECT_EQ(RegisterClipboardFormatA("CF_Q6_RECORD_ID"), app->recordIDClipboardFormat());
  EXPECT_EQ(RegisterClipboardFormatA("CF_Q6_RECORD_EXPORT"), app->recordExportClipboardFormat());

  HWND frame = app->GetMainFrameWindow();
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(FindWindowA(kMainWindowClass, nullptr), frame);
  // No Java host in this build: the start went on without one, and says so.
  EXPECT_TRUE(app->javaHostStarted());
  EXPECT_EQ(app->javaEventManager(), nullptr);
  // Asking for the Java machine again returns 0 and must not leave a half-made event manager
  // behind, which the next line checks.
  EXPECT_EQ(app->startJavaVM(), 0);
  EXPECT_EQ(app->javaEventManager(), nullptr);
}

// Reports through references to variables outside the object, because an action made with remove
// TRUE may be gone before the test reads the result. They are atomic since one thread writes them
// and another reads them.
struct RecordingAction : CThreadAction {
  RecordingAction(BOOL wait, BOOL remove, std::atomic<DWORD>& ranOn, std::atomic<bool>* deleted = nullptr)
      : CThreadAction(wait, remove), ranOn_(ranOn), deleted_(deleted) {}
  // Makes the deletion visible from outside, so the test can wait for it. An action made without
  // the pointer is destroyed silently.
  ~RecordingAction() override {
    if (deleted_) *deleted_ = true;
  }
  long doAction() override {
    ranOn_ = cthGetCurrentThreadID();
    return 1;
  }
  std::atomic<DWORD>& ranOn_;
  std::atomic<bool>* deleted_;
};

TEST_F(ApplicationTest, ThreadActionsRunOnTheUserInterfaceThread) {
  ASSERT_TRUE(windowUp);
  const DWORD mainThread = CUI_Application::g_mainThreadID;
  ASSERT_EQ(cthGetCurrentThreadID(), mainThread);

  // From the main thread itself: at once, without a message.
  std::atomic<DWORD> direct{0};
  RecordingAction now(TRUE, FALSE, direct);
  // The value is read on the next line without a turn of the main loop, so the action must have
  // run before this call returned.
  EXPECT_NE(now.executeInMainThreadInternal(), 0);
  EXPECT_EQ(direct.load(), mainThread);

  std::atomic<DWORD> waitedOn{0}, heapOn{0};
  std::atomic<DWORD> seenByPoster{0};
  std::atomic<bool> heapDeleted{false}, posterDone{false};
  std::thread worker([&] {
    // This action is not waited for and is deleted once it has run, hence the heap. If the call
    // returns 0, nobody has taken the action over, and the worker has to delete it itself.
    auto* heap = new RecordingAction(FALSE, TRUE, heapOn, &heapDeleted);
    if (!heap->executeInMainThreadInternal()) delete heap;
    // An action on the stack is possible only because the call waits: doAction has finished before
    // control comes back. Without the wait, the object could be destroyed before the main thread
    // got to it.
    RecordingAction waited(TRUE, FALSE, waitedOn);
    waited.executeInMainThreadInternal();
    seenByPoster = waitedOn.load();  // what the poster sees once it has control back
    posterDone = true;
  });
  // The turns must come before the join. The worker stands still in its waiting call until the
  // main thread runs the action, so joining first would block both threads for good. The result is
  // asserted only after the join, because leaving the test with an unjoined std::thread ends the
  // program.
  const bool finished = pumpUntil([&] { return posterDone.load() && heapDeleted.load(); });
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(seenByPoster.load(), mainThread);
  EXPECT_EQ(heapOn.load(), mainThread);
}

// Until catalog windows exist, the files a command line or a hand-over names
// are only recorded: this checks what is recorded, not what opens.
TEST_F(ApplicationTest, CommandLinesAndHandOversRecordTheFilesToOpen) {
  ASSERT_TRUE(windowUp);
  // The files do not exist: the errors that say so stay quiet here.
  CErrorModeScope quiet(kErrModeSilent, "ApplicationTest", __LINE__);
  // Other tests may already have recorded files in the shared application, so every count here is
  // relative to this one.
  const size_t before = app->requestedFiles().size();
  app->parseCommandLine(u"-debug \"/my catalogs/one.ccf\" two.cfe");
  // Of the three words two are recorded: "-debug" is a switch, and the quotes keep the path with a
  // space in one piece and are themselves dropped.
  ASSERT_EQ(app->requestedFiles().size(), before + 2);
  EXPECT_EQ(app->requestedFiles()[before], u"/my catalogs/one.ccf");
  EXPECT_EQ(app->requestedFiles()[before + 1], u"two.cfe");
  EXPECT_TRUE(app->startupDone());

  // A hand-over is parsed exactly like that, once the sender was answered.
  CIPCMemory block;
  void* address = block.initialize(kHandOverBlockSize);
  ASSERT_NE(address, nullptr);
  // The text travels in the shared block and the message carries only the block's key, so the
  // block has to live at least until the message is answered.
  ASSERT_TRUE(writeHandOverText(address, kHandOverBlockSize, u"\"/über/drei.ccf\" -debug"));
  LRESULT answer = SendMessageW(app->GetMainFrameWindow(), kHandOverMessage, 0, block.getKey());
  EXPECT_EQ(answer, 1);
  // The file is recorded in a later turn, not while the message is answered. Its "-debug" adds
  // nothing, so the count rises by one, from before + 2 to before + 3.
  ASSERT_TRUE(pumpUntil([&] { return app->requestedFiles().size() == before + 3; }));
  EXPECT_EQ(app->requestedFiles().back(), u"/über/drei.ccf");

  // A key of no block is refused and opens nothing.
  EXPECT_EQ(SendMessageW(app->GetMainFrameWindow(), kHandOverMessage, 0, 0x7654321), 0);
  // Parses whatever is waiting at once. Had the refused key queued anything, the count would
  // change here, with no need to wait out a time limit for something that should not happen.
  app->parsePendingCommandLines();
  EXPECT_EQ(app->requestedFiles().size(), before + 3);
}

TEST_F(ApplicationTest, TheClipboardFileIsPrivateAndGoesAway) {
  std::string path;
  // The second argument decides: 1 makes the file's path, 0 only asks for one made earlier and
  // returns 0 when there is none.
  EXPECT_EQ(app->makeClipboardTempFile(path, 0), 0);  // none made yet
  ASSERT_EQ(app->makeClipboardTempFile(path, 1), 1);
  EXPECT_EQ(std::filesystem::path(path).filename(), "$Clip$");
  // The folder is compared, not the file: its permission bits must be exactly read, write and
  // search for the owner, with nothing for group or others.
  EXPECT_EQ(std::filesystem::status(std::filesystem::path(path).parent_path()).permissions() &
                std::filesystem::perms::all,
            std::filesystem::perms::owner_all);
  std::ofstream(path) << "records";
  std::string again;
  // Asking with 0 now succeeds and gives the same path, so a later reader finds the file the
  // writer filled.
  ASSERT_EQ(app->makeClipboardTempFile(again, 0), 1);
  EXPECT_EQ(again, path);
  EXPECT_EQ(app->deleteClipboardTempFile(), 1);
  EXPECT_FALSE(std::filesystem::exists(path));
  // Deleting also forgets the path. Otherwise a reader would be handed the name of a file that is
  // gone.
  EXPECT_EQ(app->makeClipboardTempFile(again, 0), 0);
}

}  // namespace

namespace {

// Null while there is no main window, so callers assert on the result before they use it.
HWND mainFrame() { return CP_MDIMainWindow::gInstance ? CP_MDIMainWindow::gInstance->GetFrameWindow() : nullptr; }

// Gives an empty list when there is no menu bar, so a comparison fails plainly instead of going
// through a null pointer.
std::vector<std::string> menuTitles() {
  std::vector<std::string> titles;
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  for (long i = 0; bar && i < bar->countMenus(); ++i) titles.push_back(bar->getMenu(i)->getName().getUTF8());
  return titles;
}

TEST_F(ApplicationTest, PaletteModeKeepsANarrowFrameAboveAtTheRightAndComesBack) {
  ASSERT_TRUE(windowUp);
  HWND frame = mainFrame();
  ASSERT_NE(frame, nullptr);
  // Taken before the switch, so the menus can be compared as a whole once the regular mode is
  // back.
  const std::vector<std::string> regularMenus = menuTitles();
  ASSERT_GE(regularMenus.size(), 4u);
  RECT before{};
  GetWindowRect(frame, &before);
  CP_MenuStatus status;
  app->UpdateMenuStatus(kCmdPaletteMode, &status);
  EXPECT_TRUE(status.enabled);
  EXPECT_FALSE(status.checked);

  ASSERT_EQ(app->DoMenuCommand(kCmdPaletteMode), 0);
  EXPECT_TRUE(app->IsPaletteMode());
  EXPECT_TRUE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST);
  RECT work{}, now{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  GetWindowRect(frame, &now);
  // Docked at the top right corner of the work area, not of the screen, so space the desktop keeps
  // for itself stays free.
  EXPECT_EQ(now.right, work.right);
  EXPECT_EQ(now.top, work.top);
  // The width is built from system metrics. With a scroll bar of 16 and a frame of 4, for example,
  // it would be 150 + 16 + 2 * 4 = 174.
  EXPECT_EQ(now.right - now.left, 150 + GetSystemMetrics(SM_CYHSCROLL) + 2 * GetSystemMetrics(SM_CXFRAME));
  CXString paletteTitle;
  // The expected title comes from the string resources, so a changed wording there does not break
  // the test.
  paletteTitle.loadRsrc("Strings", 33000, 0);
  // The palette's single menu replaces the whole bar; it is not added to the regular menus.
  EXPECT_EQ(menuTitles(), std::vector<std::string>{paletteTitle.getUTF8()});
  app->UpdateMenuStatus(kCmdPaletteMode, &status);
  EXPECT_TRUE(status.checked);
  // The palette shows no toolbar until the user switches it on.
  app->UpdateMenuStatus(kCmdToolbar, &status);
  EXPECT_FALSE(status.checked);

  // The same command leads back. Topmost flag, menus, frame edges and toolbar must all return,
  // because the following tests use this same frame.
  ASSERT_EQ(app->DoMenuCommand(kCmdPaletteMode), 0);
  EXPECT_FALSE(app->IsPaletteMode());
  EXPECT_FALSE(GetWindowLongW(frame, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(menuTitles(), regularMenus);
  GetWindowRect(frame, &now);
  EXPECT_EQ(now.left, before.left);
  EXPECT_EQ(now.right, before.right);
  EXPECT_EQ(now.bottom, before.bottom);
  app->UpdateMenuStatus(kCmdToolbar, &status);
  EXPECT_TRUE(status.checked) << "the regular mode's toolbar is back";
}

TEST_F(ApplicationTest, CatalogWindowsKeepALayoutForEachModeAcrossPaletteSwitches) {
  ASSERT_TRUE(windowUp);
  const std::string path = (quorvel::test::freshDir("palette_layouts") / "palette.ccf").string();
  {
    // The inner scope closes the new catalog before the application opens the same file.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(path, "Palette", &c).isOk());
  }
  CCatalogView* window = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).str16(), nullptr, &window), 1);
  window->SetLocation({12, 8});
  window->SetSize({520, 280});
  // Each switch stores the layout of the mode being left and then applies that of the mode being
  // entered. Here 520 by 280 goes to the regular state; the next switch stores 300 by 210 as the
  // palette state and brings 520 by 280 back.
  ASSERT_EQ(app->DoMenuCommand(kCmdPaletteMode), 0);
  EXPECT_EQ(window->regularState().windowWidth, 520);
  EXPECT_EQ(window->regularState().windowHeight, 280);
  window->SetSize({300, 210});
  ASSERT_EQ(app->DoMenuCommand(kCmdPaletteMode), 0);
  EXPECT_EQ(window->paletteState().windowWidth, 300) << "the palette layout was saved on leaving";
  EXPECT_EQ(window->GetFrameSize().width, 520) << "the regular layout is back";
  EXPECT_EQ(window->GetFrameSize().height, 280);
  // A third switch shows that the stored palette width is really applied again, not just kept.
  ASSERT_EQ(app->DoMenuCommand(kCmdPaletteMode), 0);
  EXPECT_EQ(window->GetFrameSize().width, 300) << "and the palette's comes back in palette mode";
  ASSERT_EQ(app->DoMenuCommand(kCmdPaletteMode), 0);
  // Four switches in all, an even number, end in the regular mode. The loop below relies on a
  // deleted window taking itself out of the list; it would not end otherwise.
  EXPECT_FALSE(app->IsPaletteMode());
  while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
}

// A target that answers command 298 as the test sets it.
class GuardTarget : public CP_M_Commander {
 public:
  explicit GuardTarget(CP_M_Commander* super) : CP_M_Commander(super) {}
  // Answers only the guard command and passes the others up, so menu items apart from this one
  // behave as if the application itself were the target.
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override {
    if (command != kCmdButtonGuard) return CP_M_Commander::UpdateMenuStatus(command, enabler);
    // Not calling EnableItem is how the command stays disabled; there is no call here that
    // disables it.
    if (enabled) enabler->EnableItem(command);
    enabler->MarkItem(command, kCP_MarkCheck, checked);
  }
  bool enabled = false;
  bool checked = false;
};

TEST_F(ApplicationTest, ToolbarButtonsFollowTheirMenuItemsAndPlugInButtonsTheirOwnBits) {
  ASSERT_TRUE(windowUp);
  CUI_Toolbar* toolbar = app->toolbar();
  ASSERT_NE(toolbar, nullptr);
  // Adds a button with a preset state and hands back its pointer, which the test needs for reading
  // the state and for finding the button again at the end.
  auto add = [&](long command, long state) {
    auto* button = new CUI_ToolbarButton;
    button->initialize(kTB_KindButton, command, -1);
    button->state = state;
    toolbar->addButton(-1, button);
    return button;
  };
  CUI_ToolbarButton* guarded = add(kCmdGuardedButton, kTB_StateEnabled);
  // Plug-in buttons keep the state bits they were given: this one is checked but not enabled, the
  // next enabled but not checked. A refresh that rewrote either from the menus would show in one
  // of the two.
  CUI_ToolbarButton* pluginChecked = add(kCmdFirstPlugInCommand + 4, kTB_StateChecked);
  CUI_ToolbarButton* pluginEnabled = add(kCmdFirstPlugInCommand + 5, kTB_StateEnabled);
  // A command that is in no menu and not in the plug-in range loses its enabled bit on refresh.
  CUI_ToolbarButton* nowhere = add(1999, kTB_StateEnabled);
  app->RefreshToolbarTooltips();
  EXPECT_EQ(pluginChecked->state, kTB_StateChecked) << "checked, not enabled, as the plug-in set it";
  EXPECT_EQ(pluginEnabled->state, kTB_StateEnabled);
  EXPECT_EQ(nowhere->state, 0) << "no menu item, no button";
  EXPECT_TRUE(toolbar->getButtonByID(kCmdOpenLocalCatalog)->isEnabled()) << "like its menu item";
  EXPECT_EQ(guarded->state, 0) << "no command 298 in the menus";

  CUI_Menu* menu = app->GetMenuBar()->getMenu(0);
  auto* item = new CUI_MenuItem;
  // The item's ID and its command are separate numbers. The ID is taken fresh to avoid a clash,
  // and the command set below is what ties the item to the guard.
  item->initialize(CUI_MenuItem::getNextMenuItemID(), CXString::fromUTF8("Guard"));
  item->setCommand(kCmdButtonGuard);
  menu->addMenuItem(-1, item);
  item->Release();
  // The application is the target's superior, so commands it does not answer still reach the
  // application.
  GuardTarget target(app);
  CP_M_Commander* before = CP_M_Commander::gCurrentTarget;
  CP_M_Commander::SwitchTarget(&target);
  // The button is on only when its guard command is enabled and carries no check mark: off for
  // (false, false), off for (true, true), on for (true, false).
  const std::pair<bool, bool> cases[] = {{false, false}, {true, true}, {true, false}};
  for (const auto& [enabled, checked] : cases) {
    target.enabled = enabled;
    target.checked = checked;
    app->RefreshToolbarTooltips();
    EXPECT_EQ(guarded->isEnabled(), enabled && !checked) << enabled << checked;
  }
  // The target is a local object, so the previous one must be current again before the test
  // returns; the shared pointer would dangle otherwise.
  CP_M_Commander::SwitchTarget(before);
  // The test released its own reference above, so the item pointer is good only as long as the
  // menu holds the item. It is not used after this line.
  menu->removeMenuItem(item);
  for (CUI_ToolbarButton* b : {guarded, pluginChecked, pluginEnabled, nowhere})
    for (long i = 0; i < toolbar->countButtons(); ++i)
      if (toolbar->getButton(i) == b) toolbar->removeButtonAt(i);
  // Brings the remaining buttons in line with the restored target and menus for the tests that
  // follow.
  app->RefreshToolbarTooltips();
}

TEST_F(ApplicationTest, TheMainFrameIsDisabledByTheFirstRequestAndEnabledByTheLast) {
  ASSERT_TRUE(windowUp);
  HWND frame = mainFrame();
  ASSERT_TRUE(IsWindowEnabled(frame));
  app->enableMainframe(1);
  // Requests are counted: two disables make 2, the first enable leaves 1 and the frame disabled,
  // the second reaches 0 and enables it.
  app->enableMainframe(1);
  EXPECT_FALSE(IsWindowEnabled(frame));
  EXPECT_EQ(app->GetModalState(), 2);
  app->enableMainframe(0);
  EXPECT_FALSE(IsWindowEnabled(frame)) << "one request is still open";
  app->enableMainframe(0);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(app->GetModalState(), 0);
  // The count stops at 0. If it fell to -1, the next disable would only bring it back to 0 and the
  // frame would stay enabled, which the lines below would catch.
  app->enableMainframe(0);  // one enable too many changes nothing
  EXPECT_EQ(app->mainframeDisables(), 0);
  app->enableMainframe(1);
  EXPECT_FALSE(IsWindowEnabled(frame));
  app->enableMainframe(0);
  EXPECT_TRUE(IsWindowEnabled(frame));
}

TEST_F(ApplicationTest, PlugInCommandsAreNotTheApplicationsAndTheToolbarToggles) {
  ASSERT_TRUE(windowUp);
  // The answer -1 means the application did not handle the command, as opposed to the 0 it returns
  // for its own. Both the first plug-in number and one 500 further on are left alone.
  EXPECT_EQ(app->DoMenuCommand(kCmdFirstPlugInCommand), -1);
  EXPECT_EQ(app->DoMenuCommand(kCmdFirstPlugInCommand + 500), -1);
  ASSERT_NE(app->toolbar(), nullptr) << "the toolbar of the layout \"Toolbar\"";
  EXPECT_NE(app->toolbar()->getButtonByID(kCmdQuickSearchField), nullptr);
  ASSERT_NE(app->quickSearchPopup(), nullptr);
  // The history button must hold the very same menu object, not a copy; entries added to the
  // application's popup would otherwise not show under the button.
  EXPECT_EQ(app->toolbar()->getButtonByID(kCmdQuickSearchHistory)->getPopupMenu(), app->quickSearchPopup());
  CP_MenuStatus status;
  app->UpdateMenuStatus(kCmdToolbar, &status);
  // The test starts from whatever state the toolbar is in and toggles twice, so it neither assumes
  // a state nor leaves a changed one behind.
  const bool shown = status.checked;
  app->DoMenuCommand(kCmdToolbar);
  app->UpdateMenuStatus(kCmdToolbar, &status);
  EXPECT_NE(status.checked, shown);
  EXPECT_EQ(app->toolbar()->IsVisible(), !shown);
  app->DoMenuCommand(kCmdToolbar);
  app->UpdateMenuStatus(kCmdToolbar, &status);
  EXPECT_EQ(status.checked, shown);
  // Without a catalog window the quick search has nothing to act on.
  app->UpdateMenuStatus(kCmdQuickSearchHistory, &status);
  EXPECT_FALSE(status.enabled);
}

}  // namespace

namespace {

// With ten rows shown, rows 0 to 9 need no scrolling and give -1. Beyond that the first row to
// show is row - shown + 1: row 25 gives 25 - 10 + 1 = 16, which makes it the last one visible. A
// row of -1 also gives -1.
TEST(AdminChooserRules, ScrollsOnlyWhenTheRowLiesBeyondTheShownRows) {
  EXPECT_EQ(adminChooserScrollRow(0, 10), -1);
  EXPECT_EQ(adminChooserScrollRow(9, 10), -1) << "the last shown row needs no scrolling";
  EXPECT_EQ(adminChooserScrollRow(10, 10), 1) << "the first row beyond: it becomes the last shown";
  EXPECT_EQ(adminChooserScrollRow(25, 10), 16);
  EXPECT_EQ(adminChooserScrollRow(-1, 10), -1);
}

TEST(AdminChooserRules, NamesAreKeptIn256ByteEntriesCutTo255) {
  const std::string longest(255, 'n');
  const std::vector<uint8_t> block = adminChooserNameBlock({"Photos", longest, longest + "x"});
  // Entry n starts at n * 256, so three names take 768 bytes. The last byte of an entry, at n *
  // 256 + 255, is kept for the terminating zero, which is why the name of 256 bytes loses its "x".
  ASSERT_EQ(block.size(), 3 * 256u);
  EXPECT_EQ(block[255], 0);
  EXPECT_EQ(block[2 * 256 + 255], 0) << "always zero-terminated";
  EXPECT_EQ(adminChooserStoredNames(block), (std::vector<std::string>{"Photos", longest, longest}));
  // 300 bytes hold one entry and 44 bytes of the second. The partial entry is dropped, so a
  // damaged block cannot yield half a name.
  std::vector<uint8_t> cutShort(block.begin(), block.begin() + 300);
  EXPECT_EQ(adminChooserStoredNames(cutShort), std::vector<std::string>{"Photos"}) << "whole entries only";
}

std::vector<std::string> rowTexts(CUI_Listview* list) {
  std::vector<std::string> out;
  for (long row = 0; row < list->GetItemCount(); ++row) out.push_back(list->GetItemText(row, 0).getUTF8());
  return out;
}

TEST_F(ApplicationTest, TheAdministratorsChooserMakesAndRemovesCatalogsAndRemembersTheSelection) {
  ASSERT_TRUE(windowUp);
  const std::string folder = (quorvel::test::freshDir("admin_chooser") / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "boss", "Boss-Pass-3").isOk());
  // The last argument leaves this account without administrator rights; the end of the test
  // depends on that difference.
  ASSERT_TRUE(qcore::LocalFolderServer(folder).addUser("user", "User-Pass-4", false).isOk());
  ASSERT_EQ(CServer::setServerLocation("Chooser Server", folder.c_str()), 1);
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Chooser Server", "boss", "Boss-Pass-3", &server).isOk());
  ASSERT_TRUE(server->newServerCatalog("Archive").isOk());

  std::vector<int32_t> ids;
  long add = 1;
  {
    // The dialog reports through the two pointers: the IDs of the chosen catalogs and the choice
    // to add them to a window. Both variables therefore outlive the dialog.
    CChooseCatalogDialogAdmin chooser(server->getServerCatalogs(), &ids, &add);
    ASSERT_TRUE(chooser.CreateDialogUI());
    CUI_Listview* list = chooser.list();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(rowTexts(list), std::vector<std::string>{"Archive"});
    EXPECT_TRUE(list->IsSelected(0)) << "nothing remembered: the first row";
    // Made twice on purpose: the first takes "New Catalog", and the second finds that name taken
    // and gets " 2".
    ASSERT_EQ(chooser.createCatalog(CChooseCatalogDialogAdmin::kItemCreate), 1);
    ASSERT_EQ(chooser.createCatalog(CChooseCatalogDialogAdmin::kItemCreate), 1);
    EXPECT_EQ(rowTexts(list), (std::vector<std::string>{"Archive", "New Catalog", "New Catalog 2"}));
    EXPECT_EQ(chooser.selectedNames(), std::vector<std::string>{"New Catalog 2"}) << "the new one is selected";
    // Closed to users: they may not change it either.
    ASSERT_EQ(chooser.setOption(2, true), 1);
    // Option 2 was switched on just before, so its being off later can only be the effect of this
    // call. Both calls act on the selected "New Catalog 2".
    ASSERT_EQ(chooser.setOption(1, false), 1);
    list->SelectOne(0);
    // Row 0 is "Archive". Its removal shifts the other two up, so row numbers taken before this
    // call no longer fit.
    ASSERT_EQ(chooser.removeSelectedCatalogs(0), 1);
    EXPECT_EQ(rowTexts(list), (std::vector<std::string>{"New Catalog", "New Catalog 2"})) << "refilled from the server";
    list->SelectOne(0);
    // Two rows are selected when the dialog is cancelled. The IDs stay empty, but the two names
    // are still remembered for the next run.
    list->SetSelectItem(1, true);
    chooser.ExitDialog(false);  // as Cancel ends it
  }
  EXPECT_TRUE(ids.empty()) << "cancelled: no catalog to open";
  EXPECT_EQ(server->getServerCatalogs().countServerCatalog(), 2);
  IServerDatabases databases(server);
  // Kept in a variable because closed points into it; a temporary would be gone at the end of the
  // statement.
  const CServerCatalogs listed = server->getServerCatalogs();
  const CServerCatalog* closed = listed.getServerCatalog(std::string("New Catalog 2"));
  ASSERT_NE(closed, nullptr);
  bool on = true;
  ASSERT_TRUE(databases.getOption(1, closed->getID(), &on).isOk());
  EXPECT_FALSE(on);
  ASSERT_TRUE(databases.getOption(2, closed->getID(), &on).isOk());
  EXPECT_FALSE(on) << "switching option 1 off also clears option 2";

  // The next run selects the names of the last one, even after a cancel.
  {
    // The null third argument means there is no window to add to, and the matching item is
    // disabled because of it.
    CChooseCatalogDialogAdmin chooser(server->getServerCatalogs(), &ids, nullptr);
    ASSERT_TRUE(chooser.CreateDialogUI());
    EXPECT_EQ(chooser.selectedNames(), (std::vector<std::string>{"New Catalog", "New Catalog 2"}));
    EXPECT_FALSE(chooser.IsItemEnabled(CChooseCatalogDialogAdmin::kItemAddToWindow)) << "no window to add to";
    // Ended with true, the dialog fills in the IDs in row order, so ids[1] belongs to the second
    // row, "New Catalog 2".
    chooser.ExitDialog(true);
  }
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[1], closed->getID());

  // A user does not open a catalog closed to users; an administrator does.
  CServer* user = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Chooser Server", "user", "User-Pass-4", &user).isOk());
  CQuorvelSession* userSession = app->serverSession(user);
  ASSERT_NE(userSession, nullptr);
  CSuperCollection* collection = user->getEmptySuperCollection(userSession);
  ASSERT_NE(collection, nullptr);
  int32_t id = 0;
  // The refusal is asked for through the ordinary account and by its exact error code, so some
  // other failure to open would not pass as the access rule. The open catalog works with the same
  // session and collection.
  EXPECT_EQ(user->openServerCatalog("New Catalog 2", collection, &id).code(), qcore::Error::AccessDenied);
  EXPECT_TRUE(user->openServerCatalog("New Catalog", collection, &id).isOk());
  // The collection goes before the server connection it was obtained from.
  collection->Release();
  user->Release();
  server->Release();
}

}  // namespace

namespace {

// Item 22 adds a copy of a catalog file to the server under the file's name
// (a taken one gets " 2"), with its records; a file that is no catalog is
// refused and nothing is added.
TEST_F(ApplicationTest, TheAdministratorsChooserAddsCatalogFilesToTheServer) {
  ASSERT_TRUE(windowUp);
  const std::filesystem::path dir = quorvel::test::freshDir("admin_chooser_add");
  const std::string folder = (dir / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "boss", "Boss-Pass-3").isOk());
  ASSERT_EQ(CServer::setServerLocation("Adding Server", folder.c_str()), 1);
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Adding Server", "boss", "Boss-Pass-3", &server).isOk());
  const std::string file = (dir / "Photos.ccf").string();
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(file, "Photos", &c).isOk());
    // One record in the source file makes its copy tell apart from a new, empty catalog; the count
    // at the end looks for it.
    int32_t record = 0;
    ASSERT_TRUE(c->records().create(&record).isOk());
  }
  std::vector<int32_t> ids;
  {
    CChooseCatalogDialogAdmin chooser(server->getServerCatalogs(), &ids, nullptr);
    ASSERT_TRUE(chooser.CreateDialogUI());
    EXPECT_TRUE(chooser.IsItemEnabled(CChooseCatalogDialogAdmin::kItemCreateOther));
    // The same file is added twice, so the second copy meets a taken name and the source is still
    // usable after the first.
    ASSERT_EQ(chooser.createCatalog(CChooseCatalogDialogAdmin::kItemCreateOther, &file), 1);
    ASSERT_EQ(chooser.createCatalog(CChooseCatalogDialogAdmin::kItemCreateOther, &file), 1);
    EXPECT_EQ(rowTexts(chooser.list()), (std::vector<std::string>{"Photos", "Photos 2"}));
    EXPECT_EQ(chooser.selectedNames(), std::vector<std::string>{"Photos 2"});
    // Closing it to users readies its file first.
    EXPECT_EQ(chooser.setOption(1, false), 1);
    // Cancelling does not take back what was added: the server still lists two catalogs
    // afterwards.
    chooser.ExitDialog(false);
  }
  IServerDatabases databases(server);
  const std::string junk = (dir / "junk.ccf").string();
  std::ofstream(junk) << "not a catalog";
  int32_t id = 0;
  // Tried directly on the server's databases, without the dialog, so the refusal is shown to come
  // from there. The count of 2 below proves that nothing was left behind.
  EXPECT_FALSE(databases.addDatabase(junk, &id).isOk());
  EXPECT_EQ(server->getServerCatalogs().countServerCatalog(), 2);
  CSuperCollection* collection = server->getEmptySuperCollection(app->serverSession(server));
  ASSERT_NE(collection, nullptr);
  // This is the catalog just closed to users; the connection is the administrator's, so it opens
  // all the same.
  ASSERT_TRUE(server->openServerCatalog("Photos 2", collection, &id).isOk());
  LONG records = 0;
  ASSERT_TRUE(SUCCEEDED(collection->getCatalogByID(id)->peekICatalog()->CountRecords(&records)));
  EXPECT_EQ(records, 1);
  collection->Release();
  server->Release();
}

TEST_F(ApplicationTest, TheDialogPreviewBuildsTheChosenLayoutFromItsOwnFolder) {
  ASSERT_TRUE(windowUp);
  const std::filesystem::path dir = quorvel::test::freshDir("dialog_preview");
  std::ofstream(dir / "Dlg Sample.xml") << "<dialog title=\"Sample\" width=\"200\" height=\"80\">\n"
                                           "<item id=\"3\" kind=\"text\" title=\"From the file\" x=\"0\" y=\"0\" "
                                           "width=\"120\" height=\"20\"/></dialog>\n";
  // The incomplete item stands on the second line of the file, which is why the reported error
  // line must be 2.
  std::ofstream(dir / "Dlg Broken.xml") << "<dialog width=\"200\" height=\"80\">\n<item id=\"3\"/></dialog>\n";
  std::unique_ptr<CUI_Dialog> dialog = app->makeDialogPreview((dir / "Dlg Sample.xml").string());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->GetItemText(3).getUTF8(), "From the file");
  // A layout that cannot be read gives null instead of a partly built dialog, and so does a file
  // that is not there.
  EXPECT_EQ(app->makeDialogPreview((dir / "Dlg Broken.xml").string()), nullptr);
  EXPECT_EQ(uilLastLayoutError().line, 2) << "the broken layout's own error: " << uilLastLayoutError().Text();
  EXPECT_EQ(app->makeDialogPreview((dir / "Dlg Missing.xml").string()), nullptr);
  // Off by default: the command asks for nothing and is done.
  EXPECT_EQ(app->DoMenuCommand(kCmdDialogPreview), 0);
}

TEST_F(ApplicationTest, TheAboutBoxShowsTheVersionTheProgramsLineAndThePlugInsFolder) {
  ASSERT_TRUE(windowUp);
  CAboutDlg about(app);
  ASSERT_TRUE(about.CreateDialogUI());
  // The expected text comes from the program's own version function, so the check holds when the
  // version's details change; the next line pins only "6.0".
  EXPECT_EQ(about.GetItemText(CAboutDlg::kItemVersion).getUTF8(), secGetVersionString2(1).getUTF8());
  EXPECT_NE(about.GetItemText(CAboutDlg::kItemVersion).getUTF8().find("6.0"), std::string::npos);
  CXString line;
  line.loadRsrc("Strings", 108, 0);
  EXPECT_FALSE(line.isEmpty());
  EXPECT_EQ(about.GetItemText(CAboutDlg::kItemText).getUTF8(), line.getUTF8());
  // The folder the shipped Java settings give the plug-ins, named in full.
  const std::string plugIns = about.GetItemText(CAboutDlg::kItemPlugIns).getUTF8();
  // The whole sentence is compared, so a folder shown with an unresolved placeholder in place of
  // the real application data path would fail.
  EXPECT_EQ(plugIns, "Plug-in jars go in " + ospGetAppDataDir() + "/plugins");
}

TEST_F(ApplicationTest, TheCollectionsFolderIsBesideTheConfigurationWhenItIsThere) {
  CP_FileSpec folder;
  ASSERT_EQ(getCollectionsFolder(folder), 1);
  const std::filesystem::path beside = std::filesystem::path(ospGetConfDir()).parent_path() / "Collections6";
  // If the folder beside the configuration is missing, the first answer must be the one in the
  // application data, made on demand. The test then makes the folder itself and asks again, so the
  // last check covers both starting points.
  if (!std::filesystem::exists(beside)) {
    EXPECT_EQ(folder.Path(), (std::filesystem::path(ospGetAppDataDir()) / "Collections6").string());
    EXPECT_TRUE(std::filesystem::is_directory(folder.Path())) << "made when missing";
    std::filesystem::create_directories(beside);
    ASSERT_EQ(getCollectionsFolder(folder), 1);
    // Takes away only what this branch made, so later lookups fall back to the application data
    // again. remove deletes a folder only when it is empty.
    std::filesystem::remove(beside);
  }
  EXPECT_EQ(folder.Path(), beside.string());
}

TEST_F(ApplicationTest, TheLocalCatalogCheckFindsDamageAndNamesTheFile) {
  const std::filesystem::path dir = quorvel::test::freshDir("local_check");
  const std::string sound = (dir / "sound.ccf").string();
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(sound, "Sound", &c).isOk());
  }
  CXString outcome;
  // The undamaged file is checked first, so the failure below is due to the damage and not to a
  // check that rejects everything.
  EXPECT_EQ(app->checkLocalCatalogFile(sound, &outcome), 1);
  const std::string broken = (dir / "broken.ccf").string();
  std::filesystem::copy_file(sound, broken);
  {
    // A page in the middle overwritten, as a failing disk would.
    std::fstream f(broken, std::ios::in | std::ios::out | std::ios::binary);
    const auto size = std::filesystem::file_size(broken);
    // Only sizes above 12288 bytes leave more than one block of 4096 to overwrite between the two
    // ends that are kept.
    ASSERT_GT(size, 3 * 4096u);
    f.seekp(4096);
    // The first and the last 4096 bytes stay as they were. A file of 20480 bytes gets 20480 - 8192
    // = 12288 bytes of junk, from offset 4096 to 16384, so its beginning still looks like a
    // catalog.
    const std::string junk(size - 2 * 4096, '\x5A');
    f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
  }
  EXPECT_EQ(app->checkLocalCatalogFile(broken, &outcome), 0);
  EXPECT_NE(outcome.getUTF8().find("broken.ccf"), std::string::npos) << outcome.getUTF8();
}

}  // namespace

namespace {

TEST_F(ApplicationTest, TheStatusItemSwitchShowsAndHidesThemInEveryCatalogWindow) {
  ASSERT_TRUE(windowUp);
  const std::string path = (quorvel::test::freshDir("status_switch") / "status.ccf").string();
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(path, "Status", &c).isOk());
  }
  CCatalogView* first = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).str16(), nullptr, &first), 1);
  EXPECT_EQ(first->statusItemsShown(), 1);
  CP_MenuStatus status;
  // The switch is one setting of the application: the menu's check mark and the open window must
  // change together.
  ASSERT_EQ(app->DoMenuCommand(kCmdStatusBar), 0);
  app->UpdateMenuStatus(kCmdStatusBar, &status);
  EXPECT_FALSE(status.checked);
  EXPECT_EQ(first->statusItemsShown(), 0);
  // A window opened meanwhile follows the switch.
  CCatalogView* second = nullptr;
  // Opening the same file again gives a second window. It is made while the items are hidden and
  // must start that way, and the next switch must then reach both windows.
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).str16(), nullptr, &second), 1);
  EXPECT_EQ(second->statusItemsShown(), 0);
  ASSERT_EQ(app->DoMenuCommand(kCmdStatusBar), 0);
  EXPECT_EQ(first->statusItemsShown(), 1);
  EXPECT_EQ(second->statusItemsShown(), 1);
  app->UpdateMenuStatus(kCmdStatusBar, &status);
  EXPECT_TRUE(status.checked);
  while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
}

}  // namespace

namespace {

LRESULT plainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return DefWindowProcW(hwnd, msg, wParam, lParam); }

// Registers the class and creates a window without a parent. The result of the registration is not
// looked at; if it failed for a new name, the creation fails too, and the callers check the handle
// for null.
HWND makeTopLevel(const char16_t* cls, DWORD style) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = &plainProc;
  wc.lpszClassName = cls;
  RegisterClassW(&wc);
  return CreateWindowExW(0, cls, u"", style, 0, 0, 50, 40, nullptr, nullptr, nullptr, nullptr);
}

TEST_F(ApplicationTest, JavaWindowsOfThisProcessBecomeChildrenOfTheMainFrame) {
  ASSERT_TRUE(windowUp);
  HWND frame = app->GetMainFrameWindow();
  // The class name is what marks a window as a Java one, so the three windows differ mainly in
  // that.
  HWND swing = makeTopLevel(u"javax.swing.JDialog", WS_POPUP | WS_CAPTION);
  HWND awt = makeTopLevel(u"SunAwtToolkitFrame", WS_POPUP);
  HWND other = makeTopLevel(u"NotJava.Window", WS_POPUP);
  ASSERT_TRUE(swing && awt && other);
  HWND holder = makeTopLevel(u"javax.swing.Holder", WS_OVERLAPPED);
  // Uses the class registered for the first window above, so it has to be created after it.
  HWND nested = CreateWindowExW(0, u"javax.swing.JDialog", u"", WS_CHILD, 0, 0, 10, 10, holder, nullptr, nullptr, nullptr);
  ASSERT_TRUE(nested);
  // At least two, not exactly two: the holder is a top-level window whose class name also begins
  // with "javax.swing.", so it may be counted as well.
  EXPECT_GE(app->attachJavaWindows(), 2);
  EXPECT_EQ(GetParent(swing), frame);
  EXPECT_EQ(GetParent(awt), frame);
  // A window cannot sensibly be popup and child at once, so attaching has to exchange the two
  // style bits as well as set the parent.
  const LONG_PTR style = GetWindowLongW(swing, GWL_STYLE);
  EXPECT_TRUE(style & WS_CHILD);
  EXPECT_FALSE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_CAPTION) << "the lower bits stay";
  EXPECT_EQ(GetParent(other), nullptr) << "not a Java window";
  EXPECT_EQ(GetParent(nested), holder) << "a window that has a parent is left alone";
  // Attached windows now have a parent and are passed over, so the call can be repeated without
  // harm.
  EXPECT_EQ(app->attachJavaWindows(), 0) << "nothing left to attach";
  // The nested window is not in the list because destroying its parent, the holder, destroys it
  // too.
  for (HWND w : {swing, awt, other, holder}) DestroyWindow(w);
}

TEST_F(ApplicationTest, AfterActivationTheTargetsWindowHasTheFocus) {
  ASSERT_TRUE(windowUp);
  const std::string path = (quorvel::test::freshDir("activation") / "focus.ccf").string();
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::create(path, "Focus", &c).isOk());
  }
  CCatalogView* window = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).str16(), nullptr, &window), 1);
  // Opening the catalog window made something in it the current target. Only a pane has a window
  // that can take the focus, hence the cast and the check.
  auto* target = dynamic_cast<CP_Pane*>(CP_M_Commander::gCurrentTarget);
  ASSERT_NE(target, nullptr);
  HWND targetWindow = target->GetPortWindow();
  // Another window of the program holds the focus.
  HWND elsewhere = makeTopLevel(u"FocusHolder", WS_OVERLAPPED | WS_VISIBLE);
  ::SetFocus(elsewhere);
  ASSERT_EQ(GetFocus(), elsewhere);
  app->IdleOnce();
  EXPECT_EQ(GetFocus(), elsewhere) << "not activated since the last pass: the focus stays";
  // The focus is put elsewhere again after this message, so its return can only be the work of the
  // idle pass that follows. Activation is noted first and acted on later.
  SendMessageW(app->GetMainFrameWindow(), WM_ACTIVATEAPP, 1, 0);
  ::SetFocus(elsewhere);
  app->IdleOnce();
  EXPECT_EQ(GetFocus(), targetWindow);
  DestroyWindow(elsewhere);
  while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
}


TEST_F(ApplicationTest, HelpContentsOpenTheHelpFileBesideTheProgramInTheBrowser) {
  ASSERT_TRUE(windowUp);
  // An xdg-open of our own ahead on the path writes what it was given.
  const std::filesystem::path bin = quorvel::test::freshDir("help_opener");
  const std::filesystem::path out = bin / "opened";
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$*\" > '" << out.string() << "'\n";
  std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
  const std::string path = getenv("PATH");
  // Put in front, so this xdg-open is found before an installed one, while the rest of the path
  // still serves the script.
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  CP_MenuStatus status;
  app->UpdateMenuStatus(kCmdHelpContents, &status);
  EXPECT_TRUE(status.enabled);
  // The output is read as soon as the command returns, so the check also depends on the opener
  // having finished by then.
  EXPECT_EQ(app->DoMenuCommand(kCmdHelpContents), 0);
  std::ifstream in(out);
  const std::string opened{std::istreambuf_iterator<char>(in), {}};
  // The resource path is made absolute, and the space in the file name is passed on as it is, not
  // encoded.
  EXPECT_EQ(opened, "file://" + (std::filesystem::absolute(CLIENT_RESOURCES) / "Quorvel Help.html").string());
  // Without a help file the user is told; nothing is started.
  std::vector<std::string> shown;
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  // Removes the output of the first run; if the file exists again at the end, the opener was
  // started a second time.
  std::filesystem::remove(out);
  EXPECT_EQ(CApplicationMgr::ShowHelp("-1", bin.string()), 0);
  // The presenter holds a reference to the local list, so it is taken out before the test can end,
  // and before the assertions that might leave early.
  uerSetPresenter(nullptr);
  setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("no help file"), std::string::npos) << shown[0];
  EXPECT_FALSE(std::filesystem::exists(out));
  // The help names the commands it explains, with the anchors of its contents.
  std::ifstream help(std::filesystem::path(CLIENT_RESOURCES) / "Quorvel Help.html");
  const std::string text{std::istreambuf_iterator<char>(help), {}};
  // These names are link targets in the help text; renaming one there breaks the links that lead
  // to it.
  for (const char* anchor : {"catalogs", "records", "checkout", "programs", "exchange", "palette"})
    EXPECT_NE(text.find(std::string("id=\"") + anchor + "\""), std::string::npos) << anchor;
}

TEST_F(ApplicationTest, TheOpenCatalogDialogMakesANewCatalogUnderANameNotTaken) {
  ASSERT_TRUE(windowUp);
  const std::filesystem::path folder = quorvel::test::freshDir("new_catalog");
  std::string typed;
  long asked = 0;
  // Runs when a file dialog has opened, fills in the name and accepts, so the menu command returns
  // without a user. It reads typed by reference: changing that variable decides what the next
  // dialog gets.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    ++asked;
    dialog.GetNameField()->SetText(CXString::fromUTF8(typed));
    dialog.Accept();
  });
  // A new name: the catalog is made there (with the catalog extension) and opened.
  typed = (folder / "Harbour Pictures").string();
  EXPECT_EQ(app->DoMenuCommand(kCmdOpenLocalCatalog), 0);
  EXPECT_EQ(asked, 1);
  const std::filesystem::path made = folder / "Harbour Pictures.ccf";
  ASSERT_TRUE(std::filesystem::exists(made));
  // Counts on the earlier tests having deleted their catalog windows; one left open would make
  // this 2.
  ASSERT_EQ(app->catalogWindows().list().size(), 1u);
  CCatalogView* window = app->catalogWindows().list().back();
  EXPECT_EQ(window->countCatalogs(), 1);
  // The title is the name without the extension that was added when the file was made.
  EXPECT_EQ(window->GetTitle().getUTF8(), "Harbour Pictures");
  // The same name again opens that catalog; the file is not made anew.
  int32_t record = 0;
  {
    qcore::Catalog* c = window->getCollection()->getIndCatalog(0)->getCatalog();
    // The record marks this very file: had the second open made the catalog anew, the count below
    // would be 0 instead of 1.
    ASSERT_TRUE(c->records().create(&record).isOk());
  }
  // The window goes first, so the next command starts with an empty list and the file is opened
  // afresh.
  delete window;
  EXPECT_EQ(app->DoMenuCommand(kCmdOpenLocalCatalog), 0);
  ASSERT_EQ(app->catalogWindows().list().size(), 1u);
  EXPECT_EQ(app->catalogWindows().list().back()->getCollection()->getCount(), 1);
  delete app->catalogWindows().list().back();
  // A name the file system refuses is reported and opens nothing.
  std::vector<std::string> shown;
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  // The parent folder does not exist, so no catalog can be made at this path.
  typed = (folder / "no such folder" / "x.ccf").string();
  EXPECT_EQ(app->DoMenuCommand(kCmdOpenLocalCatalog), 0);
  uerSetPresenter(nullptr);
  // The hook refers to variables of this test; left in place, the next file dialog would write
  // through dead references.
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  EXPECT_TRUE(app->catalogWindows().list().empty());
  // Exactly one message: the failure is neither swallowed nor reported twice on its way up.
  EXPECT_EQ(shown.size(), 1u);
}

}  // namespace
