// Panes in a window: bindings follow size changes, coordinates through views
// that scroll, clicks reach the deepest pane, context menus open with their
// states set.

#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/user/user.h"
#include "tests/platform/orvik/ui/app_fixture.h"

namespace uitest {
namespace {

// Records each click in the pane's own coordinates, so a test sees both that the click arrived and
// how its point was converted.
class ClickPane : public CP_Pane {
 public:
  using CP_Pane::CP_Pane;
  void HandleClickSelf(const CP_Point& local, CP_Event*) override { clicks.push_back(local); }
  std::vector<CP_Point> clicks;
};

TEST_F(AppFixture, BoundSidesFollowTheWindowAndLooseOnesStay) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  auto* window = new DocumentWindow(&app, 10, "Panes");
  // The frames below are worked out from the actual size of the window, so the test does not
  // depend on a fixed starting size.
  const CP_Size start = window->GetFrameSize();
  auto* stretch = new CP_Pane(window, CP_Rect(10, 10, start.height - 10, start.width - 10));
  stretch->SetBindings(true, true, true, true);
  auto* corner = new CP_Pane(window, CP_Rect(start.height - 30, start.width - 30, start.height - 10, start.width - 10));
  corner->SetBindings(false, false, true, true);
  auto* fixed = new CP_Pane(window, CP_Rect(5, 5, 15, 15));

  window->SetSize(CP_Size(start.width + 40, start.height + 20));
  EXPECT_EQ(window->GetFrameSize(), CP_Size(start.width + 40, start.height + 20));
  // Bound on all four sides, it keeps its distance to each edge: 40 wider and 20 higher, like the
  // window.
  EXPECT_EQ(stretch->GetFrame(), CP_Rect(10, 10, start.height + 10, start.width + 30));
  // Bound only at the right and bottom, it moves by 40 and 20 and stays 20 by 20.
  EXPECT_EQ(corner->GetFrame(), CP_Rect(start.height - 10, start.width + 10, start.height + 10, start.width + 30));
  EXPECT_EQ(fixed->GetFrame(), CP_Rect(5, 5, 15, 15));
  EXPECT_EQ(window->FindPaneAt(CP_Point(6, 6)), fixed);
  delete window;
}

TEST_F(AppFixture, CoordinatesGoThroughScrolledViews) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  auto* window = new DocumentWindow(&app, 10, "Coordinates");
  auto* view = new CP_View(window, CP_Rect(20, 30, 120, 130));
  view->SetImageSize(1000, 500);
  auto* inner = new ClickPane(view, CP_Rect(200, 300, 220, 340));
  // The view starts at top 20 and left 30, so the pane at top 200 and left 300 lands at 220 and
  // 330.
  EXPECT_EQ(inner->GetPortBoundsRect(), CP_Rect(220, 330, 240, 370));
  view->ScrollViewTo(250, 150);
  EXPECT_EQ(view->GetScrolledAmt(), CP_Point(250, 150));
  // Scrolling by 250 across and 150 down moves the pane from left 330 to 80 and from top 220 to
  // 70. The port point (85, 75) is then (5, 5) inside it.
  EXPECT_EQ(inner->GetPortBoundsRect(), CP_Rect(70, 80, 90, 120));
  EXPECT_EQ(inner->PortToLocal(CP_Point(85, 75)), CP_Point(5, 5));
  view->ScrollViewTo(5000, -7);
  // The image is 1000 wide and the view 100, so 900 is the furthest scroll; the negative amount
  // becomes 0.
  EXPECT_EQ(view->GetScrolledAmt(), CP_Point(900, 0)) << "kept within the image";

  view->ScrollViewTo(250, 150);
  const CP_Point global = inner->PortToGlobal(CP_Point(85, 75));
  EXPECT_EQ(inner->GlobalToPort(global), CP_Point(85, 75));
  window->Click(CP_Point(85, 75), nullptr);
  ASSERT_EQ(inner->clicks.size(), 1u);
  EXPECT_EQ(inner->clicks[0], CP_Point(5, 5));
  inner->Disable();
  window->Click(CP_Point(85, 75), nullptr);
  EXPECT_EQ(inner->clicks.size(), 1u) << "a disabled pane takes no clicks";
  // The pane is 40 wide and 20 high. Tiles of 30 by 30 need two across and one down, with partly
  // used tiles counted.
  EXPECT_EQ(inner->CountTiles(CP_Size(30, 30)), 2);
  delete window;
}

TEST_F(AppFixture, AContextMenuOpensWithItsStatesAndItsCommandGoesToThePane) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  auto* window = new DocumentWindow(&app, 10, "Context");
  window->Select();
  CUI_Menu* menu = parseMenuFromXML(R"(<menu id="9" title="Context"><item id="777" title="Do"/><item id="779" title="Not"/></menu>)",
                                    "ctx.xml", nullptr);
  ASSERT_NE(menu, nullptr);
  bool opened = false;
  // The flag becomes true only if the callback ran and found 777 enabled and 779 disabled, so it
  // also proves that the states are set before the menu opens. The flag is passed by address and
  // must outlive the menu's use of it.
  menu->setMenuOpenedCallback(
      [](CUI_Menu* m, void* ctx) {
        *static_cast<bool*>(ctx) = m->getMenuItemByCommand(777)->isEnabled() && !m->getMenuItemByCommand(779)->isEnabled();
      },
      &opened);
  window->AttachContextMenu(menu);
  // The keys wait in the queue for the menu's loop: Escape closes it without a choice.
  auto key = [](int vk, char16_t ch) {
    usrInjectKey(vk, true, ch);
    usrInjectKey(vk, false);
  };
  // DoContextMenu does not return until the menu closes, so the keys have to be queued before the
  // call.
  key(VK_ESCAPE, 27);
  EXPECT_EQ(window->DoContextMenu(window->PortToGlobal(CP_Point(20, 20))), 0);
  EXPECT_TRUE(opened);
  EXPECT_TRUE(app.handled.empty());
  // Down and Return choose the first item; its command starts at the pane.
  key(VK_DOWN, 0);
  key(VK_RETURN, 13);
  EXPECT_EQ(window->DoContextMenu(window->PortToGlobal(CP_Point(20, 20))), 777);
  // The window sees the command first and passes it up to the application, which handles it.
  EXPECT_EQ(window->seen, std::vector<long>{777});
  EXPECT_EQ(app.handled, std::vector<long>{777});
  // The window lets go of the menu before the test releases its reference, so the window is not
  // left pointing to a menu that is gone.
  window->AttachContextMenu(nullptr);
  menu->Release();
  delete window;
}

}  // namespace
}  // namespace uitest
