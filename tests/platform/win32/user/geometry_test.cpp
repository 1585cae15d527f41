#include <gtest/gtest.h>

#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

TEST(Geometry, FrameAndClientFollowTheStyle) {
  struct Case {
    DWORD style, ex;
    BOOL menu;
    RECT expected;  // AdjustWindowRectEx of {0,0,100,100}
  };
  const Case cases[] = {
      {WS_POPUP, 0, FALSE, {0, 0, 100, 100}},
      {WS_POPUP | WS_BORDER, 0, FALSE, {-1, -1, 101, 101}},
      {WS_OVERLAPPEDWINDOW, 0, FALSE, {-4, -23, 104, 104}},
      {WS_OVERLAPPEDWINDOW, 0, TRUE, {-4, -42, 104, 104}},
      {WS_CAPTION | WS_POPUP, 0, FALSE, {-3, -22, 103, 103}},
      {WS_CHILD, WS_EX_CLIENTEDGE, FALSE, {-2, -2, 102, 102}},
  };
  for (const Case& c : cases) {
    RECT r{0, 0, 100, 100};
    AdjustWindowRectEx(&r, c.style, c.menu, c.ex);
    EXPECT_TRUE(EqualRect(&r, &c.expected)) << std::hex << c.style << " " << r.left << "," << r.top << ","
                                             << r.right << "," << r.bottom;
  }
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 50, 60, 300, 200, nullptr,
                           nullptr, nullptr, nullptr);
  RECT wr, cr;
  GetWindowRect(w, &wr);
  GetClientRect(w, &cr);
  EXPECT_EQ(wr.left, 50);
  EXPECT_EQ(wr.top, 60);
  EXPECT_EQ(cr.right, 300 - 8 - 17);
  EXPECT_EQ(cr.bottom, 200 - 23 - 4);
  POINT p{0, 0};
  ClientToScreen(w, &p);
  EXPECT_EQ(p.x, 54);
  EXPECT_EQ(p.y, 83);
  ScreenToClient(w, &p);
  EXPECT_EQ(p.x, 0);
  DestroyWindow(w);
}

TEST(Geometry, ChildrenMapPointsAndMoveWithMessages) {
  HWND parent = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 100, 100, 400, 300, nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, recordingClass(), "", WS_CHILD | WS_VISIBLE, 10, 20, 50, 40, parent, nullptr, nullptr,
                               nullptr);
  POINT pts[2] = {{0, 0}, {5, 5}};
  MapWindowPoints(child, parent, pts, 2);
  EXPECT_EQ(pts[0].x, 10);
  EXPECT_EQ(pts[1].y, 25);
  MapWindowPoints(child, nullptr, pts, 1);
  EXPECT_EQ(pts[0].x, 120);
  clearLog();
  MoveWindow(child, 30, 40, 60, 70, TRUE);
  std::vector<UINT> m = loggedMessages(child);
  auto has = [&](UINT x) { return std::find(m.begin(), m.end(), x) != m.end(); };
  EXPECT_TRUE(has(WM_WINDOWPOSCHANGING));
  EXPECT_TRUE(has(WM_WINDOWPOSCHANGED));
  EXPECT_TRUE(has(WM_SIZE));
  EXPECT_TRUE(has(WM_MOVE));
  RECT r;
  GetWindowRect(child, &r);
  EXPECT_EQ(r.left, 130);
  EXPECT_EQ(r.bottom, 140 + 70);
  clearLog();
  SetWindowPos(child, nullptr, 30, 40, 0, 0, SWP_NOSIZE | SWP_NOZORDER);  // nothing changes
  m = loggedMessages(child);
  EXPECT_FALSE(has(WM_SIZE));
  EXPECT_FALSE(has(WM_MOVE));
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{35, 45}), child);
  EXPECT_EQ(WindowFromPoint(POINT{135, 145}), nullptr);  // the parent is hidden
  ShowWindow(parent, SW_SHOWNA);
  EXPECT_EQ(WindowFromPoint(POINT{135, 145}), child);
  DestroyWindow(parent);
}

TEST(Geometry, RectanglesHoldTheirLeftAndTopEdgesOnly) {
  const RECT r{10, 20, 30, 40};
  const struct {
    POINT p;
    BOOL inside;
  } cases[] = {
      {{10, 20}, TRUE},  {{29, 39}, TRUE},  {{30, 25}, FALSE}, {{15, 40}, FALSE},
      {{9, 25}, FALSE},  {{15, 19}, FALSE}, {{30, 40}, FALSE}, {{29, 20}, TRUE},
  };
  for (const auto& c : cases) EXPECT_EQ(PtInRect(&r, c.p), c.inside) << c.p.x << "," << c.p.y;
  EXPECT_FALSE(PtInRect(nullptr, POINT{0, 0}));
}

TEST(Geometry, PointLookupsTreatDisabledChildrenAsWindowsDo) {
  HWND parent = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300, nullptr, nullptr,
                                nullptr, nullptr);
  HWND child = CreateWindowExA(0, recordingClass(), "", WS_CHILD | WS_VISIBLE | WS_DISABLED, 10, 20, 50, 40, parent,
                               nullptr, nullptr, nullptr);
  // WindowFromPoint passes over a disabled window to the one beneath it;
  // ChildWindowFromPoint answers any child there.
  EXPECT_EQ(WindowFromPoint(POINT{115, 125}), parent);
  EXPECT_EQ(ChildWindowFromPoint(parent, POINT{15, 25}), child);
  EnableWindow(child, TRUE);
  EXPECT_EQ(WindowFromPoint(POINT{115, 125}), child);
  DestroyWindow(parent);
}

TEST(Geometry, MinimiseMaximiseRestoreAndPlacement) {
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_OVERLAPPEDWINDOW, 40, 50, 300, 200, nullptr, nullptr, nullptr,
                           nullptr);
  EXPECT_FALSE(ShowWindow(w, SW_SHOWMINNOACTIVE));
  EXPECT_TRUE(IsIconic(w));
  EXPECT_TRUE(IsWindowVisible(w));
  EXPECT_NE(GetActiveWindow(), w);
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  ASSERT_TRUE(GetWindowPlacement(w, &wp));
  EXPECT_EQ(wp.showCmd, static_cast<UINT>(SW_SHOWMINIMIZED));
  EXPECT_EQ(wp.rcNormalPosition.left, 40);
  EXPECT_EQ(wp.rcNormalPosition.right, 340);
  ShowWindow(w, SW_MAXIMIZE);
  EXPECT_TRUE(IsZoomed(w));
  EXPECT_FALSE(IsIconic(w));
  RECT work, client;
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  GetClientRect(w, &client);
  EXPECT_EQ(client.right, work.right - work.left);
  ShowWindow(w, SW_RESTORE);
  RECT r;
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 40);
  EXPECT_EQ(r.bottom, 250);

  wp.rcNormalPosition = RECT{5, 6, 105, 206};
  wp.showCmd = SW_SHOWNORMAL;
  ASSERT_TRUE(SetWindowPlacement(w, &wp));
  GetWindowRect(w, &r);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.bottom, 206);
  wp.length = 12;  // a placement that was not read in full is refused
  EXPECT_FALSE(SetWindowPlacement(w, &wp));
  EXPECT_TRUE(ShowWindow(w, SW_HIDE));
  EXPECT_FALSE(IsWindowVisible(w));
  DestroyWindow(w);
}

TEST(Geometry, ZOrderParentsAndEnumeration) {
  HWND a = CreateWindowExA(0, recordingClass(), "za", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND b = CreateWindowExA(0, recordingClass(), "zb", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetActiveWindow(), b);
  EXPECT_TRUE(SetForegroundWindow(a));
  EXPECT_EQ(GetForegroundWindow(), a);
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  SetWindowPos(b, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_TRUE(GetWindowLongA(b, GWL_EXSTYLE) & WS_EX_TOPMOST);
  EXPECT_EQ(GetWindow(b, GW_HWNDNEXT), a);

  HWND c = CreateWindowExA(0, recordingClass(), "zc", WS_CHILD, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
  EXPECT_TRUE(IsChild(a, c));
  EXPECT_EQ(SetParent(c, b), a);
  EXPECT_EQ(GetParent(c), b);
  EXPECT_FALSE(IsChild(a, c));
  EXPECT_EQ(SetParent(b, c), nullptr);  // a window cannot go inside its own child

  std::vector<HWND> seen;
  EnumChildWindows(b, [](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
                   reinterpret_cast<LPARAM>(&seen));
  EXPECT_EQ(seen, std::vector<HWND>{c});
  seen.clear();
  EnumWindows([](HWND h, LPARAM l) { reinterpret_cast<std::vector<HWND>*>(l)->push_back(h); return TRUE; },
              reinterpret_cast<LPARAM>(&seen));
  EXPECT_NE(std::find(seen.begin(), seen.end(), a), seen.end());
  EXPECT_NE(std::find(seen.begin(), seen.end(), b), seen.end());
  EXPECT_EQ(std::find(seen.begin(), seen.end(), c), seen.end());
  EXPECT_EQ(FindWindowA("RecordingClass", "zb"), b);
  EXPECT_EQ(FindWindowA(nullptr, "ZA"), a);
  EXPECT_EQ(FindWindowExA(b, nullptr, nullptr, "zc"), c);
  EXPECT_EQ(FindWindowA("RecordingClass", "nothing"), nullptr);

  // An owned popup: the owner's last active popup, destroyed with its owner.
  HWND popup = CreateWindowExA(0, recordingClass(), "owned", WS_POPUP | WS_VISIBLE, 0, 0, 5, 5, a, nullptr, nullptr, nullptr);
  EXPECT_EQ(GetWindow(popup, GW_OWNER), a);
  EXPECT_EQ(GetParent(popup), a);
  EXPECT_EQ(GetLastActivePopup(a), popup);
  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(popup));
  DestroyWindow(b);
  EXPECT_FALSE(IsWindow(c));
  EXPECT_TRUE(IsWindow(GetDesktopWindow()));
}

TEST(Geometry, DisabledWindowsLoseFocusAndRefuseIt) {
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  HWND c = CreateWindowExA(0, recordingClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, w, nullptr, nullptr, nullptr);
  SetFocus(c);
  EXPECT_EQ(GetFocus(), c);
  EXPECT_FALSE(EnableWindow(c, FALSE));
  EXPECT_FALSE(IsWindowEnabled(c));
  EXPECT_NE(GetFocus(), c);
  EXPECT_EQ(SetFocus(c), nullptr);
  EXPECT_TRUE(EnableWindow(c, TRUE));
  DestroyWindow(w);
}

}  // namespace

TEST(Geometry, APlacementIsRestoredWithinTheWorkArea) {
  RECT work{};
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
  const LONG W = work.right - work.left, H = work.bottom - work.top;
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                           nullptr);
  struct Case {
    const char* what;
    RECT asked, got;
  } cases[] = {
      {"inside, at the corner", {work.left, work.top, work.left + 300, work.top + 200},
       {work.left, work.top, work.left + 300, work.top + 200}},
      {"its right edge on the work area's", {work.right - 300, 10, work.right, 210}, {work.right - 300, 10, work.right, 210}},
      {"one pixel beyond the right edge", {work.right - 299, 10, work.right + 1, 210}, {work.right - 300, 10, work.right, 210}},
      {"above and left of the screen", {work.left - 500, work.top - 40, work.left - 200, work.top + 160},
       {work.left, work.top, work.left + 300, work.top + 200}},
      {"as large as the work area", {work.left, work.top, work.right, work.bottom}, work},
      {"wider and taller than the work area", {work.left - 10, work.top, work.right + 10, work.bottom + 1}, work},
      {"beyond the bottom", {20, work.bottom + 50, 320, work.bottom + 250}, {20, work.bottom - 200, 320, work.bottom}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    wp.showCmd = SW_SHOWNORMAL;
    wp.rcNormalPosition = c.asked;
    ASSERT_TRUE(SetWindowPlacement(w, &wp));
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, c.got.left);
    EXPECT_EQ(r.top, c.got.top);
    EXPECT_EQ(r.right, c.got.right);
    EXPECT_EQ(r.bottom, c.got.bottom);
    ASSERT_TRUE(GetWindowPlacement(w, &wp));
    EXPECT_EQ(wp.rcNormalPosition.right - wp.rcNormalPosition.left, std::min(W, c.asked.right - c.asked.left));
    EXPECT_EQ(wp.rcNormalPosition.bottom - wp.rcNormalPosition.top, std::min(H, c.asked.bottom - c.asked.top));
  }
  DestroyWindow(w);
}
