// Tab control, up-down control, tooltips and progress bar.
#include <gtest/gtest.h>

#include "tests/platform/win32/controls/ui_script.h"

using namespace ctltest;

// Creates tab, up-down, tooltip and progress controls, changes them by messages or simulated
// clicks and reads their state back. The tab and up-down controls are children of a test frame,
// whose recorded messages show the notifications a click causes. After each click the tests run
// pump before they look at the result. Destroying the frame also destroys its child controls.
TEST(TabControl, ItemsHitTestAndSelectionNotifications) {
  HWND frame = makeFrame("tabs");
  HWND tab = CreateWindowExA(0, WC_TABCONTROLA, "", WS_CHILD | WS_VISIBLE, 0, 0, 300, 100, frame,
                             reinterpret_cast<HMENU>(3), nullptr, nullptr);
  ASSERT_TRUE(tab);
  SendMessageA(tab, TCM_SETPADDING, 0, MAKELPARAM(3, 4));
  SendMessageA(tab, TCM_SETMINTABWIDTH, 0, -1);
  TCITEMA item{};
  item.mask = TCIF_TEXT | TCIF_PARAM;
  item.pszText = const_cast<LPSTR>("First");
  item.lParam = 11;
  EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)), 0);
  item.pszText = const_cast<LPSTR>("Second");
  item.lParam = 22;
  EXPECT_EQ(SendMessageA(tab, TCM_INSERTITEMA, 1, reinterpret_cast<LPARAM>(&item)), 1);
  EXPECT_EQ(SendMessageA(tab, TCM_GETITEMCOUNT, 0, 0), 2);
  EXPECT_TRUE(TabCtrl_SetItem_Unicode(tab, 1, u"Zweite"));
  char16_t text[16];
  TCITEMW read{};
  read.mask = TCIF_TEXT | TCIF_PARAM;
  read.pszText = text;
  // The limit counts characters, not bytes, and includes the terminator.
  read.cchTextMax = 16;
  ASSERT_TRUE(SendMessageW(tab, TCM_GETITEMW, 1, reinterpret_cast<LPARAM>(&read)));
  EXPECT_EQ(std::u16string(text), u"Zweite");
  // The rename replaced only the text; the value given at insertion is still attached to the item.
  EXPECT_EQ(read.lParam, 22);

  RECT r;
  ASSERT_TRUE(SendMessageA(tab, TCM_GETITEMRECT, 1, reinterpret_cast<LPARAM>(&r)));
  // TCM_GETITEMRECT and TCM_HITTEST both use the tab's client coordinates, so the centre needs no
  // conversion here. The click further down takes a screen point and does.
  TCHITTESTINFO hit{centerOf(r), 0};
  EXPECT_EQ(SendMessageA(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), 1);
  hit.pt = POINT{299, 99};
  EXPECT_EQ(SendMessageA(tab, TCM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)), -1);
  EXPECT_EQ(hit.flags, TCHT_NOWHERE);

  // Messages logged while the control was being set up must not count as results of the click.
  frameLog().clear();
  POINT p = centerOf(r);
  ClientToScreen(tab, &p);
  clickAt(p);
  pump();
  EXPECT_EQ(SendMessageA(tab, TCM_GETCURSEL, 0, 0), 1);
  std::vector<UINT> codes;
  // The log entry carries the notification code in lParam, so it can be compared after the
  // notification has ended.
  for (const MSG& m : frameLog())
    if (m.message == WM_NOTIFY) codes.push_back(static_cast<UINT>(m.lParam));
  EXPECT_EQ(codes, (std::vector<UINT>{TCN_SELCHANGING, TCN_SELCHANGE}));
  DestroyWindow(frame);
}

TEST(UpDown, RangePositionAndBuddy) {
  HWND frame = makeFrame("updown");
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, frame, nullptr, nullptr, nullptr);
  HWND ud = CreateWindowExA(0, "msctls_updown32", "", WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT, 60, 0, 16, 20, frame,
                            nullptr, nullptr, nullptr);
  ASSERT_TRUE(ud);
  SendMessageA(ud, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
  SendMessageA(ud, UDM_SETRANGE32, 0, 5);
  // The position 9 lies above the range 0 to 5 and is held at 5. The buddy was attached
  // beforehand, so its text follows to "5".
  SendMessageA(ud, UDM_SETPOS32, 0, 9);
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 5);
  char buf[8];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "5");
  RECT r;
  GetWindowRect(ud, &r);
  // GetWindowRect gives screen coordinates, as clickAt needs. Three pixels above the bottom of a
  // 20 pixel control is well within the lower half, and one click takes 5 to 4.
  clickAt(POINT{r.left + 4, r.bottom - 3});  // the lower half counts down
  pump();
  EXPECT_EQ(SendMessageA(ud, UDM_GETPOS32, 0, 0), 4);
  DestroyWindow(frame);
}

TEST(ToolTip, ToolsAndTheirTexts) {
  HWND frame = makeFrame("tips");
  HWND tip = CreateWindowExA(WS_EX_TOPMOST, "tooltips_class32", "", WS_POPUP, 0, 0, 0, 0, frame, nullptr, nullptr,
                             nullptr);
  ASSERT_TRUE(tip);
  // With TTF_TRACK the tip is shown and placed by messages instead of by the mouse resting on the
  // tool. The window and the id 1 together identify the tool in later calls.
  TOOLINFOA ti{sizeof ti, TTF_TRACK, frame, 1, {0, 0, 10, 10}, nullptr, const_cast<LPSTR>("short"), 0};
  EXPECT_TRUE(SendMessageA(tip, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti)));
  EXPECT_EQ(SendMessageA(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
  // The same window and id select the existing tool, so its text is replaced. Setting it as wide
  // text and reading it as ANSI also tests the conversion.
  TOOLINFOW tw{sizeof tw, 0, frame, 1, {}, nullptr, const_cast<LPWSTR>(u"the full title"), 0};
  SendMessageW(tip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tw));
  char buf[32];
  TOOLINFOA q{sizeof q, 0, frame, 1, {}, nullptr, buf, 0};
  SendMessageA(tip, TTM_GETTEXTA, sizeof buf, reinterpret_cast<LPARAM>(&q));
  EXPECT_STREQ(buf, "the full title");
  // The place is set before the tip is activated; x is in the low word and y in the high word.
  SendMessageA(tip, TTM_TRACKPOSITION, 0, MAKELPARAM(50, 60));
  SendMessageA(tip, TTM_TRACKACTIVATE, TRUE, reinterpret_cast<LPARAM>(&ti));
  EXPECT_TRUE(IsWindowVisible(tip));
  SendMessageA(tip, TTM_POP, 0, 0);
  EXPECT_FALSE(IsWindowVisible(tip));
  DestroyWindow(tip);
  DestroyWindow(frame);
}

TEST(Progress, PositionStaysInRange) {
  HWND p = CreateWindowExA(0, "msctls_progress32", "", WS_POPUP, 0, 0, 100, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(p);
  SendMessageA(p, PBM_SETRANGE32, 0, 50);
  SendMessageA(p, PBM_SETPOS, 70, 0);
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 50);
  SendMessageA(p, PBM_SETPOS, 10, 0);
  SendMessageA(p, PBM_SETSTEP, 15, 0);
  SendMessageA(p, PBM_STEPIT, 0, 0);
  // The step of 15 is added to the position 10, giving 25, still below the limit of 50.
  EXPECT_EQ(SendMessageA(p, PBM_GETPOS, 0, 0), 25);
  PBRANGE r{};
  SendMessageA(p, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r.iHigh, 50);
  DestroyWindow(p);
}
