// The application over the window layer: the MDI main window with its menu bar
// from a layout, document windows, commands along the chain, menu states, the
// main loop's idle turns and thread actions.

#include <thread>

#include "platform/orvik/error_state.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "tests/platform/orvik/ui/app_fixture.h"

namespace uitest {
namespace {

TEST_F(AppFixture, MainWindowWithMenuBarAndTwoDocumentWindows) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  HWND frame = FindWindowA("CP_MDIWindow", nullptr);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame, app.GetMainFrameWindow());
  ASSERT_NE(CUI_MenuBar::Instance(), nullptr);
  EXPECT_EQ(CUI_MenuBar::Instance()->countMenus(), 2);
  ASSERT_NE(GetMenu(frame), nullptr);
  EXPECT_EQ(GetMenuItemCount(GetMenu(frame)), 2);

  auto* one = new DocumentWindow(&app, 10, "One");
  auto* two = new DocumentWindow(&app, 60, "Two");
  EXPECT_TRUE(one->IsMDIChild());
  EXPECT_EQ(GetParent(two->GetFrameWindow()), CP_MDIMainWindow::gInstance->GetMDIClient());
  EXPECT_EQ(CP_Window::AllWindows().size(), 3u);
  // Titles reach the windows whole, whichever character width set them.
  char16_t title[32] = {};
  GetWindowTextW(one->GetFrameWindow(), title, 32);
  EXPECT_EQ(std::u16string(title), u"One");

  two->Select();
  EXPECT_EQ(CP_M_Commander::gCurrentTarget, two);
  one->Select();
  EXPECT_EQ(CP_M_Commander::gCurrentTarget, one);
  EXPECT_TRUE(one->IsActive());

  // A menu command: the frame's WM_COMMAND goes to the target, then up to the application.
  SendMessageW(frame, WM_COMMAND, kCmdAppOnly, 0);
  EXPECT_EQ(one->seen, std::vector<long>{kCmdAppOnly});
  EXPECT_TRUE(two->seen.empty());
  EXPECT_EQ(app.handled, std::vector<long>{kCmdAppOnly});

  // Closing a window hands the target back up the chain.
  EXPECT_TRUE(one->DoClose());
  EXPECT_EQ(CP_Window::AllWindows().size(), 2u);
  EXPECT_NE(CP_M_Commander::gCurrentTarget, static_cast<CP_M_Commander*>(nullptr));
  two->Select();
  SendMessageW(frame, WM_COMMAND, kCmdNobody, 0);
  EXPECT_EQ(two->seen, std::vector<long>{kCmdNobody});
  delete two;
}

TEST_F(AppFixture, MenuStatesAreSetBeforeAMenuOpens) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  auto* window = new DocumentWindow(&app, 10, "Fresh Title");
  window->Select();

  std::vector<CUI_Menu*> opened;
  CUI_Menu* menu = CUI_MenuBar::Instance()->getMenu(0);
  menu->setMenuOpenedCallback([](CUI_Menu* m, void* ctx) { static_cast<std::vector<CUI_Menu*>*>(ctx)->push_back(m); },
                              &opened);
  HWND frame = app.GetMainFrameWindow();
  HMENU popup = GetSubMenu(GetMenu(frame), 0);
  ASSERT_NE(popup, nullptr);
  SendMessageW(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
  EXPECT_EQ(GetMenuState(popup, kCmdAppOnly, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), MF_CHECKED);
  EXPECT_EQ(GetMenuState(popup, kCmdRenamed, MF_BYCOMMAND) & MF_GRAYED, 0u);
  EXPECT_EQ(GetMenuState(popup, kCmdNobody, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  char16_t text[64] = {};
  GetMenuStringW(popup, kCmdRenamed, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), u"Fresh Title");
  ASSERT_EQ(opened.size(), 1u);
  // The framework's items carry the same states.
  EXPECT_TRUE(menu->getMenuItemByCommand(kCmdAppOnly)->isChecked());
  EXPECT_FALSE(menu->getMenuItemByCommand(kCmdNobody)->isEnabled());
  EXPECT_EQ(menu->getMenuItemByCommand(kCmdRenamed)->getName().getUTF8(), "Fresh Title");

  // A disabled menu bar greys its titles.
  const bool before = app.SetMenuBarEnablingState(false);
  EXPECT_TRUE(before);
  EXPECT_EQ(GetMenuState(GetMenu(frame), 0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
  app.SetMenuBarEnablingState(true);
  delete window;
}

TEST_F(AppFixture, ShortcutsRunEnabledCommandsOnly) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  auto* window = new DocumentWindow(&app, 10, "W");
  window->Select();
  SetFocus(window->GetFrameWindow());
  auto press = [&](int vk, char16_t ch) {
    usrInjectKey(VK_CONTROL, true);
    usrInjectKey(vk, true, ch);
    usrInjectKey(vk, false);
    usrInjectKey(VK_CONTROL, false);
  };
  press('E', 0);
  ASSERT_TRUE(turnUntil(app, [&] { return !app.handled.empty(); }, 50));
  EXPECT_EQ(app.handled, std::vector<long>{kCmdShortcut});
  EXPECT_EQ(window->seen, std::vector<long>{kCmdShortcut}) << "shortcuts start at the target too";
  delete window;
}

TEST_F(AppFixture, IdlersRunWhileTheLoopIsIdleAndStopWhenTold) {
  TestApp app(program);
  FunctionIdler quitter([&](FunctionIdler& self) {
    if (self.turns == 5) PostQuitMessage(3);
  });
  FunctionIdler worker([&](FunctionIdler& self) {
    if (self.turns == 3) {
      self.StopIdling();
      quitter.StartIdling();
    }
  });
  worker.StartIdling();
  // A worker thread's action runs on the main thread while the loop waits.
  long ranOn = 0;
  struct Action : CThreadAction {
    explicit Action(long* out) : CThreadAction(TRUE, FALSE), out(out) {}
    long doAction() override {
      *out = static_cast<long>(GetCurrentThreadId());
      return 1;
    }
    long* out;
  };
  long handedOver = 0;
  std::thread poster([&] {
    Action action(&ranOn);
    handedOver = action.executeInMainThreadInternal(nullptr, 0);
  });
  EXPECT_EQ(app.Run(), 3);
  poster.join();
  EXPECT_EQ(worker.turns, 3) << "no turns after StopIdling";
  EXPECT_EQ(quitter.turns, 5);
  EXPECT_NE(handedOver, 0);
  EXPECT_EQ(static_cast<DWORD>(ranOn), CUI_Application::g_mainThreadID);
  quitter.StopIdling();
}

TEST_F(AppFixture, QuitAsksEveryWindowAndStopsWhenOneRefuses) {
  struct Stubborn : DocumentWindow {
    using DocumentWindow::DocumentWindow;
    bool OKToCloseWindow() override { return mayClose; }
    bool mayClose = false;
  };
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  auto* stubborn = new Stubborn(&app, 10, "Stubborn");
  new DocumentWindow(&app, 40, "Willing");
  EXPECT_FALSE(app.DoQuit());
  EXPECT_EQ(CP_Window::AllWindows().size(), 3u) << "nothing closes when one window refuses";
  EXPECT_FALSE(app.IsQuitting());
  stubborn->mayClose = true;
  EXPECT_TRUE(app.DoQuit());
  EXPECT_EQ(CP_Window::AllWindows().size(), 1u);
  EXPECT_FALSE(app.ProcessOneTurn(false));
}

TEST_F(AppFixture, MainframeDisablingNests) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  app.DisableMainframe();
  app.DisableMainframe();
  app.EnableMainframe();
  EXPECT_FALSE(IsWindowEnabled(frame));
  app.EnableMainframe();
  EXPECT_TRUE(IsWindowEnabled(frame));
  app.EnableMainframe();  // one too many changes nothing
  app.DisableMainframe();
  EXPECT_FALSE(IsWindowEnabled(frame));
  app.EnableMainframe();
}

TEST_F(AppFixture, AMissingOrBrokenMenuBarLeavesTheApplicationWithout) {
  write("MBar Test.xml", "<menubar><menu id=\"1\" title=\"x\">\n<item id=\"2\"/></menu></menubar>");
  TestApp app(program);
  uerSetMode_func(2, __FILE__, __LINE__);  // no message dialog in a test
  ASSERT_TRUE(app.Initialize());
  uerSetMode_func(1, __FILE__, __LINE__);
  EXPECT_EQ(app.GetMenuBar(), nullptr);
  EXPECT_NE(uilLastLayoutError().file.find("MBar Test.xml"), std::string::npos);
  EXPECT_EQ(uilLastLayoutError().line, 2);
}

}  // namespace
}  // namespace uitest
