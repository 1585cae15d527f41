// The messages of creation, showing, activation, closing and destruction come in
// Windows order.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

std::vector<UINT> without(std::vector<UINT> v, std::initializer_list<UINT> drop) {
  v.erase(std::remove_if(v.begin(), v.end(), [&](UINT m) { return std::find(drop.begin(), drop.end(), m) != drop.end(); }),
          v.end());
  return v;
}

// Messages about painting and the cursor come when they will; the order of the rest is fixed.
std::vector<UINT> lifecycle(HWND h) {
  return without(loggedMessages(h), {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT, WM_GETICON, WM_SETCURSOR, WM_NCHITTEST,
                                     WM_GETTEXT, WM_GETTEXTLENGTH, WM_STYLECHANGING, WM_STYLECHANGED});
}

TEST(CreationOrder, HiddenTopLevelWindow) {
  clearLog();
  HWND h = CreateWindowExA(0, recordingClass(), "order", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  std::vector<UINT> expected = {WM_GETMINMAXINFO, WM_NCCREATE, WM_NCCALCSIZE, WM_CREATE, WM_SIZE, WM_MOVE};
  EXPECT_EQ(lifecycle(h), expected);
  char title[16];
  GetWindowTextA(h, title, sizeof title);
  EXPECT_STREQ(title, "order");
  DestroyWindow(h);
}

TEST(CreationOrder, ShowActivateCloseDestroy) {
  clearLog();
  HWND h = CreateWindowExA(0, recordingClass(), "life", WS_OVERLAPPEDWINDOW, 10, 20, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
  ASSERT_NE(h, nullptr);
  clearLog();
  ShowWindow(h, SW_SHOWNORMAL);
  std::vector<UINT> shown = {WM_SHOWWINDOW,  WM_WINDOWPOSCHANGING, WM_ACTIVATEAPP, WM_NCACTIVATE,
                             WM_ACTIVATE,    WM_SETFOCUS,          WM_WINDOWPOSCHANGED};
  EXPECT_EQ(lifecycle(h), shown);
  EXPECT_EQ(GetActiveWindow(), h);
  EXPECT_EQ(GetFocus(), h);
  EXPECT_TRUE(IsWindowVisible(h));

  clearLog();
  SendMessageA(h, WM_SYSCOMMAND, SC_CLOSE, 0);
  EXPECT_FALSE(IsWindow(h));
  std::vector<UINT> closed = lifecycle(h);
  ASSERT_GE(closed.size(), 4u);
  EXPECT_EQ(closed[0], WM_SYSCOMMAND);
  EXPECT_EQ(closed[1], WM_CLOSE);
  EXPECT_EQ(closed.back(), WM_NCDESTROY);
  EXPECT_EQ(closed[closed.size() - 2], WM_DESTROY);
  // Hiding before WM_DESTROY gives the activation and the focus away.
  EXPECT_NE(std::find(closed.begin(), closed.end(), WM_KILLFOCUS), closed.end());
  EXPECT_NE(std::find(closed.begin(), closed.end(), WM_ACTIVATE), closed.end());
  EXPECT_EQ(GetFocus(), nullptr);
}

TEST(CreationOrder, ChildrenAreDestroyedInsideTheirParent) {
  HWND parent = CreateWindowExA(0, recordingClass(), "p", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                                nullptr);
  HWND child = CreateWindowExA(0, recordingClass(), "c", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, parent,
                               reinterpret_cast<HMENU>(7), nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetDlgCtrlID(child), 7);
  EXPECT_EQ(GetParent(child), parent);
  clearLog();
  DestroyWindow(parent);
  std::vector<Logged> l = log();
  std::vector<std::pair<HWND, UINT>> seq;
  for (auto& e : l)
    if (e.msg == WM_DESTROY || e.msg == WM_NCDESTROY) seq.push_back({e.hwnd, e.msg});
  // WM_DESTROY goes down the tree, WM_NCDESTROY comes back up.
  std::vector<std::pair<HWND, UINT>> expected = {
      {parent, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {parent, WM_NCDESTROY}};
  EXPECT_EQ(seq, expected);
  EXPECT_FALSE(IsWindow(child));
}

TEST(CreationOrder, SiblingsListFromTheTopInCreationOrder) {
  HWND parent = CreateWindowExA(0, recordingClass(), "p", WS_OVERLAPPED, 0, 0, 200, 200, nullptr, nullptr, nullptr,
                                nullptr);
  std::vector<HWND> made;
  for (int id = 1; id <= 3; ++id)
    made.push_back(CreateWindowExA(0, recordingClass(), "c", WS_CHILD, 0, 0, 10, 10, parent,
                                   reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr));
  std::vector<HWND> walked;
  for (HWND h = GetWindow(parent, GW_CHILD); h; h = GetWindow(h, GW_HWNDNEXT)) walked.push_back(h);
  EXPECT_EQ(walked, made);
  DestroyWindow(parent);
}

TEST(CreationOrder, RefusedCreation) {
  onMessage(WM_CREATE, [](HWND, WPARAM, LPARAM) { return LRESULT{-1}; });
  clearLog();
  HWND h = CreateWindowExA(0, recordingClass(), "no", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  clearHandlers();
  EXPECT_EQ(h, nullptr);
  std::vector<UINT> m = loggedMessages();
  ASSERT_FALSE(m.empty());
  EXPECT_EQ(m.back(), WM_NCDESTROY);

  onMessage(WM_NCCREATE, [](HWND, WPARAM, LPARAM) { return LRESULT{FALSE}; });
  clearLog();
  h = CreateWindowExA(0, recordingClass(), "no", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  clearHandlers();
  EXPECT_EQ(h, nullptr);
  std::vector<UINT> expected = {WM_NCCREATE, WM_NCDESTROY};
  EXPECT_EQ(loggedMessages(), expected);
}

TEST(CreationOrder, ChildWithoutParentIsRefused) {
  EXPECT_EQ(CreateWindowExA(0, recordingClass(), "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

}  // namespace
