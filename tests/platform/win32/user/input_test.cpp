#include <gtest/gtest.h>

#include "platform/win32/gdi/gdi.h"
#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

std::vector<MSG> drain(UINT fmin, UINT fmax) {
  std::vector<MSG> out;
  MSG m;
  while (PeekMessageA(&m, nullptr, fmin, fmax, PM_REMOVE)) {
    out.push_back(m);
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return out;
}

TEST(Input, InjectedClicksBecomeButtonMessages) {
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 200, 100, 100, 80, nullptr, nullptr, nullptr,
                           nullptr);
  drain(0, 0);
  usrInjectMouseButton(UsrMouseButton::Left, true, 210, 130);
  EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
  usrInjectMouseButton(UsrMouseButton::Left, false, 210, 130);
  std::vector<MSG> got = drain(WM_MOUSEFIRST, WM_MOUSELAST);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].message, WM_LBUTTONDOWN);
  EXPECT_EQ(got[0].hwnd, w);
  EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 10);
  EXPECT_EQ(GET_Y_LPARAM(got[0].lParam), 30);
  EXPECT_EQ(got[0].wParam & MK_LBUTTON, MK_LBUTTON);
  EXPECT_EQ(got[1].message, WM_LBUTTONUP);
  EXPECT_GE(GetKeyState(VK_LBUTTON), 0);
  POINT p;
  GetCursorPos(&p);
  EXPECT_EQ(p.x, 210);
  // WM_SETCURSOR went first, with the hit code and the mouse message.
  bool sawCursor = false;
  for (auto& e : log())
    if (e.hwnd == w && e.msg == WM_SETCURSOR && LOWORD(e.lParam) == HTCLIENT && HIWORD(e.lParam) == WM_LBUTTONDOWN)
      sawCursor = true;
  EXPECT_TRUE(sawCursor);
  // Outside every window nothing arrives; with the capture, the captor gets it.
  usrInjectMouseButton(UsrMouseButton::Right, true, 5, 5);
  EXPECT_TRUE(drain(WM_MOUSEFIRST, WM_MOUSELAST).empty());
  SetCapture(w);
  usrInjectMouseMove(5, 5);
  got = drain(WM_MOUSEFIRST, WM_MOUSELAST);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].hwnd, w);
  EXPECT_EQ(GET_X_LPARAM(got[0].lParam), -195);
  ReleaseCapture();
  usrInjectMouseButton(UsrMouseButton::Right, false, 5, 5);
  drain(0, 0);
  DestroyWindow(w);
}

TEST(Input, DoubleClicksNeedTheClassStyle) {
  WNDCLASSA wc{};
  wc.style = CS_DBLCLKS;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "DoubleClickClass";
  RegisterClassA(&wc);
  HWND dbl = CreateWindowExA(0, "DoubleClickClass", "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  drain(0, 0);
  for (int i = 0; i < 2; ++i) {
    usrInjectMouseButton(UsrMouseButton::Left, true, 10, 10);
    usrInjectMouseButton(UsrMouseButton::Left, false, 10, 10);
  }
  std::vector<MSG> got = drain(WM_MOUSEFIRST, WM_MOUSELAST);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[2].message, WM_LBUTTONDBLCLK);
  DestroyWindow(dbl);
  HWND plain = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  drain(0, 0);
  for (int i = 0; i < 2; ++i) {
    usrInjectMouseButton(UsrMouseButton::Left, true, 10, 10);
    usrInjectMouseButton(UsrMouseButton::Left, false, 10, 10);
  }
  got = drain(WM_MOUSEFIRST, WM_MOUSELAST);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[2].message, WM_LBUTTONDOWN);
  DestroyWindow(plain);
}

TEST(Input, KeysGoToTheFocusAndTranslateToCharacters) {
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetFocus(w);
  drain(0, 0);
  clearLog();
  usrInjectKey(VK_SHIFT, true);
  usrInjectKey('A', true);
  usrInjectKey('A', false);
  usrInjectKey(VK_SHIFT, false);
  usrInjectKey('B', true);
  usrInjectKey('B', false);
  usrInjectKey(VK_ESCAPE, true, 27);
  EXPECT_LT(GetAsyncKeyState(VK_ESCAPE), 0);
  EXPECT_GE(GetKeyState(VK_ESCAPE), 0);  // the thread has not read the key yet
  std::vector<MSG> got = drain(0, 0);
  EXPECT_LT(GetKeyState(VK_ESCAPE), 0);
  std::vector<WPARAM> chars;
  for (auto& e : log())
    if (e.msg == WM_CHAR) chars.push_back(e.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 'b', 27}));
  usrInjectKey(VK_ESCAPE, false);
  drain(0, 0);
  // Each press keeps the character it was typed with, though the thread
  // reads it after later presses of the same key ("Aa" typed ahead).
  clearLog();
  for (char16_t c : {u'A', u'a', u'\u00e4'}) {
    usrInjectKey('A', true, c);
    usrInjectKey('A', false);
  }
  drain(0, 0);
  chars.clear();
  for (auto& e : log())
    if (e.msg == WM_CHAR) chars.push_back(e.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'A', 'a', 0xE4}));
  // Keys already queued can be dropped by range, as the tree box does.
  usrInjectKey('C', true);
  usrInjectKey('C', false);
  MSG m;
  int dropped = 0;
  while (PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) ++dropped;
  EXPECT_EQ(dropped, 2);
  DestroyWindow(w);
}

TEST(Input, QueuedKeysTypeTheCharactersTheirKeysGaveWhenTheyCame) {
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  SetFocus(w);
  drain(0, 0);
  clearLog();
  // One key giving different characters, all queued before the thread reads any.
  const std::pair<int, char16_t> keys[] = {
      {VK_OEM_MINUS, u'-'}, {VK_OEM_MINUS, u'_'}, {'P', u'p'}, {'P', u'P'}, {VK_OEM_MINUS, u'-'}, {'P', u'\u00FE'}};
  for (const auto& [vk, c] : keys) {
    usrInjectKey(vk, true, c);
    usrInjectKey(vk, false);
  }
  drain(0, 0);
  std::vector<WPARAM> chars;
  for (auto& e : log())
    if (e.msg == WM_CHAR) chars.push_back(e.wParam);
  EXPECT_EQ(chars, (std::vector<WPARAM>{'-', '_', 'p', 'P', '-', 0xFE}));
  // More keys queued than there are slots: the latest 255 still type theirs.
  clearLog();
  for (int i = 0; i < 300; ++i) {
    usrInjectKey('A' + i % 26, true, static_cast<char16_t>(u'a' + i % 26));
    usrInjectKey('A' + i % 26, false);
  }
  drain(0, 0);
  chars.clear();
  for (auto& e : log())
    if (e.msg == WM_CHAR) chars.push_back(e.wParam);
  ASSERT_EQ(chars.size(), 300u);
  for (size_t i = 300 - 255; i < 300; ++i) EXPECT_EQ(chars[i], static_cast<WPARAM>(u'a' + i % 26)) << i;
  DestroyWindow(w);
}

TEST(Input, StandardCursorsAndBeeps) {
  HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  ASSERT_NE(arrow, nullptr);
  EXPECT_NE(arrow, wait);
  EXPECT_EQ(usrStandardCursorId(wait), 32514u);
  EXPECT_EQ(LoadCursorA(nullptr, MAKEINTRESOURCEA(405)), nullptr);  // a program cursor needs its module
  HCURSOR old = SetCursor(wait);
  EXPECT_EQ(SetCursor(old), wait);
  // A loaded cursor is shared: destroying it succeeds and it stays usable.
  EXPECT_TRUE(DestroyCursor(wait));
  EXPECT_EQ(usrStandardCursorId(LoadCursorA(nullptr, IDC_WAIT)), 32514u);
  SetLastError(0);
  EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(0x1234)));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_CURSOR_HANDLE);
  EXPECT_FALSE(DestroyCursor(nullptr));
  EXPECT_TRUE(DestroyCursor(LoadCursorA(nullptr, MAKEINTRESOURCEA(32651))));  // the last standard one
  EXPECT_FALSE(DestroyCursor(reinterpret_cast<HCURSOR>(0x7FFF0000u | 32652)));  // one past it
  unsigned before = usrBeepCount();
  MessageBeep(0);
  EXPECT_EQ(usrBeepCount(), before + 1);
  EXPECT_EQ(GetSystemMetrics(SM_CXVSCROLL), 17);
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_NE(GetSysColorBrush(COLOR_BTNFACE), nullptr);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), GetSysColorBrush(COLOR_BTNFACE));
  DeleteObject(GetSysColorBrush(COLOR_WINDOW));  // a stock brush stays
  EXPECT_NE(GetObjectType(GetSysColorBrush(COLOR_WINDOW)), 0u);
}

}  // namespace

namespace contextmenu {

// A popup with a child; the log tells which window heard WM_CONTEXTMENU with what.
struct Family {
  HWND top = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 300, 200, 120, 100, nullptr, nullptr, nullptr,
                             nullptr);
  HWND child = CreateWindowExA(0, recordingClass(), "", WS_CHILD | WS_VISIBLE, 20, 10, 60, 50, top, nullptr, nullptr, nullptr);
  ~Family() { DestroyWindow(top); }
};

std::vector<Logged> contextMenus() {
  std::vector<Logged> out;
  for (auto& e : log())
    if (e.msg == WM_CONTEXTMENU) out.push_back(e);
  return out;
}

}  // namespace contextmenu

TEST(Input, ARightClickAsksTheWindowUnderThePointerAndItsParentsForTheContextMenu) {
  contextmenu::Family f;
  drain(0, 0);
  clearLog();
  usrInjectMouseButton(UsrMouseButton::Right, true, 345, 235);
  EXPECT_TRUE(contextmenu::contextMenus().empty());
  drain(0, 0);
  EXPECT_TRUE(contextmenu::contextMenus().empty());  // not on the press
  usrInjectMouseButton(UsrMouseButton::Right, false, 345, 235);
  drain(0, 0);
  const auto got = contextmenu::contextMenus();
  // The child first, then its parent by the default procedure: both name the
  // child and the pointer's screen point.
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].hwnd, f.child);
  EXPECT_EQ(got[1].hwnd, f.top);
  for (const auto& e : got) {
    EXPECT_EQ(reinterpret_cast<HWND>(e.wParam), f.child);
    EXPECT_EQ(GET_X_LPARAM(e.lParam), 345);
    EXPECT_EQ(GET_Y_LPARAM(e.lParam), 235);
  }
  // A parent that answers it keeps it from its own parent.
  clearLog();
  onMessage(WM_CONTEXTMENU, [&](HWND, WPARAM, LPARAM) { return LRESULT{0}; });
  usrInjectMouseButton(UsrMouseButton::Right, true, 345, 235);
  usrInjectMouseButton(UsrMouseButton::Right, false, 345, 235);
  drain(0, 0);
  clearHandlers();
  EXPECT_EQ(contextmenu::contextMenus().size(), 1u);
}

TEST(Input, TheMenuKeyAndShiftF10AskTheFocusWindowWithMinusOne) {
  contextmenu::Family f;
  SetFocus(f.child);
  drain(0, 0);
  struct Case {
    const char* keys;
    std::vector<int> down;  // pressed in order, released in reverse
  } cases[] = {{"Menu key", {VK_APPS}}, {"Shift+F10", {VK_SHIFT, VK_F10}}, {"F10 alone", {VK_F10}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    clearLog();
    for (int vk : c.down) usrInjectKey(vk, true);
    for (auto it = c.down.rbegin(); it != c.down.rend(); ++it) usrInjectKey(*it, false);
    drain(0, 0);
    const auto got = contextmenu::contextMenus();
    bool keyMenu = false;
    for (auto& e : log())
      if (e.msg == WM_SYSCOMMAND && (e.wParam & 0xFFF0) == SC_KEYMENU) keyMenu = true;
    if (c.down.back() == VK_F10 && c.down.size() == 1) {
      // F10 alone enters the menu bar and asks for no context menu.
      EXPECT_TRUE(got.empty());
      EXPECT_TRUE(keyMenu);
      continue;
    }
    EXPECT_FALSE(keyMenu);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, f.child);
    EXPECT_EQ(got[1].hwnd, f.top);
    for (const auto& e : got) {
      EXPECT_EQ(reinterpret_cast<HWND>(e.wParam), f.child);
      EXPECT_EQ(static_cast<DWORD>(e.lParam), 0xFFFFFFFFu);
    }
  }
}

TEST(Input, WheelTurnsGoToTheFocusWindowAndUpItsParents) {
  contextmenu::Family f;
  SetFocus(f.child);
  drain(0, 0);
  struct Case {
    bool horizontal;
    int delta;
    bool shift;
  } cases[] = {{false, WHEEL_DELTA, false}, {false, -WHEEL_DELTA, true}, {true, WHEEL_DELTA, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.horizontal ? "sideways" : "vertical");
    clearLog();
    if (c.shift) usrInjectKey(VK_SHIFT, true);
    // The pointer is over neither window: the focus window hears the wheel.
    usrInjectMouseWheel(c.delta, 10, 10, c.horizontal);
    if (c.shift) usrInjectKey(VK_SHIFT, false);
    drain(0, 0);
    const UINT want = c.horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
    std::vector<Logged> got;
    for (auto& e : log())
      if (e.msg == want) got.push_back(e);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].hwnd, f.child);
    EXPECT_EQ(got[1].hwnd, f.top);
    EXPECT_EQ(static_cast<SHORT>(HIWORD(got[0].wParam)), c.delta);
    EXPECT_EQ((got[0].wParam & MK_SHIFT) != 0, c.shift);
    EXPECT_EQ(GET_X_LPARAM(got[0].lParam), 10);  // screen coordinates
  }
}

TEST(Input, WheelLinesFollowTheSettingAndKeepPartNotches) {
  UINT saved = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &saved, 0));
  EXPECT_EQ(saved, 3u);
  struct Case {
    UINT setting;
    std::vector<int> deltas;
    std::vector<int> lines;  // after each delta
  } cases[] = {
      {3, {WHEEL_DELTA}, {-3}},                          // up: towards the start
      {3, {-WHEEL_DELTA, -2 * WHEEL_DELTA}, {3, 6}},     // down, and a double notch
      {1, {-119, -1}, {0, 1}},                           // the notch completes at its edge
      {3, {-39, -1, -40}, {0, 1, 1}},                    // a line is a third of a notch
      {3, {-30, 30, 10}, {0, 0, -1}},                    // a turn back forgets the part
      {7, {-WHEEL_DELTA}, {7}},                          // no rounding loss
      {0, {-WHEEL_DELTA}, {0}},                          // wheel scrolling off
      {WHEEL_PAGESCROLL, {-WHEEL_DELTA}, {25}},          // a page a notch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, c.setting, nullptr, 0));
    int carry = 0;
    for (size_t i = 0; i < c.deltas.size(); ++i) EXPECT_EQ(usrWheelLines(c.deltas[i], carry, 25), c.lines[i]) << i;
  }
  SystemParametersInfoA(SPI_SETWHEELSCROLLLINES, saved, nullptr, 0);
}

TEST(Input, AWindowActivatedAgainGivesTheFocusBackToTheChildThatHadIt) {
  contextmenu::Family first;
  HWND other = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr,
                               nullptr);
  SetFocus(first.child);
  drain(0, 0);
  SetActiveWindow(other);
  EXPECT_EQ(GetFocus(), other);
  clearLog();
  SetActiveWindow(first.top);
  EXPECT_EQ(GetFocus(), first.child);
  // Windows' order: the old window hears it is inactive, the new one that it is
  // active, then the focus leaves and arrives.
  std::vector<std::pair<HWND, UINT>> order;
  for (auto& e : log())
    if (e.msg == WM_NCACTIVATE || e.msg == WM_ACTIVATE || e.msg == WM_SETFOCUS || e.msg == WM_KILLFOCUS)
      order.emplace_back(e.hwnd, e.msg);
  const std::vector<std::pair<HWND, UINT>> expected{{other, WM_NCACTIVATE},     {other, WM_ACTIVATE},
                                                     {first.top, WM_NCACTIVATE}, {first.top, WM_ACTIVATE},
                                                     {other, WM_KILLFOCUS},      {first.child, WM_SETFOCUS}};
  EXPECT_EQ(order, expected);
  // A child that went away (or was hidden) is not given the focus: the window takes it.
  SetActiveWindow(other);
  ShowWindow(first.child, SW_HIDE);
  SetActiveWindow(first.top);
  EXPECT_EQ(GetFocus(), first.top);
  DestroyWindow(other);
}
