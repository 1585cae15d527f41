// Under Xvfb: the test application's main window, written to a PNG, shows its
// menu bar and its two document windows; a click on a menu title opens the menu.

#include <memory>

#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/user/user.h"
#include "tests/platform/orvik/ui/app_fixture.h"
#include "tests/support/xvfb.h"

namespace uitest {
namespace {

// The server outlives the window layer's connection to it: it stops at exit,
// after the objects made once it ran (the display connection among them).
quorvel::test::Xvfb* g_server = nullptr;

struct X11App : AppFixture {
  static void SetUpTestSuite() {
    if (g_server) return;
    g_server = quorvel::test::Xvfb::forProcess();
    if (g_server->running()) {
      setenv("DISPLAY", g_server->display().c_str(), 1);
      unsetenv("QUORVEL_HEADLESS");
    }
  }
  void SetUp() override {
    if (!g_server->running()) GTEST_SKIP() << "Xvfb could not be started";
    AppFixture::SetUp();
  }
};

// The frame's pixel at a point of a child's client area.
DWORD pixelOfChild(HWND frame, HWND child, int x, int y) {
  POINT p{x, y};
  ClientToScreen(child, &p);
  RECT frameRect{};
  GetWindowRect(frame, &frameRect);
  return usrWindowPixel(frame, p.x - frameRect.left, p.y - frameRect.top);
}

TEST_F(X11App, TheMainWindowWrittenToAPngShowsItsChildren) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  auto* one = new DocumentWindow(&app, 10, "One");
  auto* two = new DocumentWindow(&app, 260, "Two");
  two->Select();
  turnUntil(app, [] { return false; }, 20);

  const std::string png = (dir / "main.png").string();
  ASSERT_TRUE(usrWriteWindowPng(frame, png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 0u);

  // The children paint themselves blue.
  EXPECT_EQ(pixelOfChild(frame, one->GetFrameWindow(), 50, 50), 0x0000FFu);
  EXPECT_EQ(pixelOfChild(frame, two->GetFrameWindow(), 50, 50), 0x0000FFu);
  delete one;
  delete two;
}

TEST_F(X11App, TheMenuBarIsDrawnAndAClickOnATitleOpensTheMenu) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  HWND frame = app.GetMainFrameWindow();
  auto* window = new DocumentWindow(&app, 10, "One");
  window->Select();
  turnUntil(app, [] { return false; }, 20);
  ASSERT_TRUE(usrWriteWindowPng(frame, (dir / "menubar.png").string().c_str()));

  // Opening a menu of the bar sets its states first and tells that it opened.
  struct Opened {
    int count = 0;
    bool appOnlyChecked = false;
  } opened;
  CUI_Menu* menu = CUI_MenuBar::Instance()->getMenu(0);
  menu->setMenuOpenedCallback(
      [](CUI_Menu* m, void* ctx) {
        auto* o = static_cast<Opened*>(ctx);
        ++o->count;
        o->appOnlyChecked = m->getMenuItemByCommand(kCmdAppOnly)->isChecked();
        EndMenu();
      },
      &opened);
  mnuTrackMenuBar(frame, 0);  // as F10 does
  EXPECT_EQ(opened.count, 1);
  EXPECT_TRUE(opened.appOnlyChecked);
  opened = Opened{};

  // The menu bar's titles are drawn: dark text pixels in the first title's box.
  RedrawWindow(frame, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW);
  RECT title{};
  ASSERT_TRUE(GetMenuItemRect(frame, GetMenu(frame), 0, &title));
  RECT frameRect{};
  GetWindowRect(frame, &frameRect);
  int dark = 0;
  for (int y = title.top; y < title.bottom; ++y)
    for (int x = title.left; x < title.right; ++x) {
      const DWORD p = usrWindowPixel(frame, x - frameRect.left, y - frameRect.top);
      if (p != 0xFFFFFFFFu && ((p >> 16) & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && (p & 0xFF) < 0x60) ++dark;
    }
  EXPECT_GT(dark, 0) << "the menu bar's first title is drawn";
  // A click on the title opens it too.

  const int x = (title.left + title.right) / 2, y = (title.top + title.bottom) / 2;
  usrInjectMouseMove(x, y);
  usrInjectMouseButton(UsrMouseButton::Left, true, x, y);
  usrInjectMouseButton(UsrMouseButton::Left, false, x, y);
  EXPECT_TRUE(turnUntil(app, [&] { return opened.count > 0; }));
  EXPECT_TRUE(opened.appOnlyChecked);
  EXPECT_FALSE(CUI_MDIMainWindow::IsMenuOpen());
  delete window;
}

}  // namespace
}  // namespace uitest
