// Scroll bars: SCROLLBAR controls and window scroll bars.
#include <gtest/gtest.h>

#include "tests/platform/win32/controls/ui_script.h"

using namespace ctltest;

TEST(ScrollBar, RangePositionAndPageAreKeptConsistent) {
  HWND frame = makeFrame("scroll");
  HWND sb = CreateWindowExA(0, "SCROLLBAR", "", WS_CHILD | WS_VISIBLE | SBS_VERT, 10, 10, 17, 200, frame,
                            reinterpret_cast<HMENU>(5), nullptr, nullptr);
  ASSERT_TRUE(sb);
  EXPECT_TRUE(SetScrollRange(sb, SB_CTL, 0, 50, FALSE));
  EXPECT_EQ(SetScrollPos(sb, SB_CTL, 80, TRUE), 0);
  EXPECT_EQ(GetScrollPos(sb, SB_CTL), 50);  // kept within the range
  SCROLLINFO si{sizeof si, SIF_PAGE, 0, 0, 10, 0, 0};
  SetScrollInfo(sb, SB_CTL, &si, TRUE);
  si.fMask = SIF_ALL;
  ASSERT_TRUE(GetScrollInfo(sb, SB_CTL, &si));
  EXPECT_EQ(si.nPos, 41);  // max - page + 1
  int lo = -1, hi = -1;
  EXPECT_TRUE(GetScrollRange(sb, SB_CTL, &lo, &hi));
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 50);

  // A click on the down arrow sends SB_LINEDOWN, then SB_ENDSCROLL, to the parent.
  RECT r;
  GetWindowRect(sb, &r);
  frameLog().clear();
  clickAt(POINT{(r.left + r.right) / 2, r.bottom - 3});
  pump();
  std::vector<WORD> codes;
  for (const MSG& m : frameLog())
    if (m.message == WM_VSCROLL && reinterpret_cast<HWND>(m.lParam) == sb) codes.push_back(LOWORD(m.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  DestroyWindow(frame);
}

TEST(ScrollBar, WindowBarsShowWhenThereIsSomethingToScroll) {
  HWND frame = makeFrame("window bars");
  RECT before;
  GetClientRect(frame, &before);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 999, 100, 5000, 0};
  EXPECT_EQ(SetScrollInfo(frame, SB_VERT, &si, TRUE), 900);
  EXPECT_TRUE(GetWindowLongPtrA(frame, GWL_STYLE) & WS_VSCROLL);
  RECT after;
  GetClientRect(frame, &after);
  EXPECT_EQ(before.right - after.right, GetSystemMetrics(SM_CXVSCROLL));
  si = SCROLLINFO{sizeof si, SIF_RANGE | SIF_PAGE, 0, 10, 100, 0, 0};
  SetScrollInfo(frame, SB_VERT, &si, TRUE);
  EXPECT_FALSE(GetWindowLongPtrA(frame, GWL_STYLE) & WS_VSCROLL);  // nothing to scroll: hidden
  EXPECT_TRUE(ShowScrollBar(frame, SB_BOTH, TRUE));
  EXPECT_TRUE(GetWindowLongPtrA(frame, GWL_STYLE) & WS_HSCROLL);
  EXPECT_TRUE(ShowScrollBar(frame, SB_HORZ, FALSE));
  EXPECT_FALSE(GetWindowLongPtrA(frame, GWL_STYLE) & WS_HSCROLL);
  EXPECT_EQ(SetScrollInfo(reinterpret_cast<HWND>(0x7777), SB_VERT, &si, TRUE), 0);
  EXPECT_FALSE(GetScrollInfo(frame, SB_VERT, nullptr));
  DestroyWindow(frame);
}

TEST(ScrollBar, ListBoxScrollBarIsDrawnAndTracked) {
  HWND frame = makeFrame("list scroll");
  HWND lb = CreateWindowExA(0, "LISTBOX", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, 10, 10, 120,
                            100, frame, reinterpret_cast<HMENU>(8), nullptr, nullptr);
  ASSERT_TRUE(lb);
  for (int i = 0; i < 50; ++i) SendMessageA(lb, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("entry"));
  EXPECT_TRUE(GetWindowLongPtrA(lb, GWL_STYLE) & WS_VSCROLL);
  UpdateWindow(frame);
  RECT wr, cr;
  GetWindowRect(lb, &wr);
  GetClientRect(lb, &cr);
  // The bar's down arrow is drawn raised in button face colour beside the client area.
  const DWORD face = GetSysColor(COLOR_BTNFACE);
  const DWORD px = usrWindowPixel(lb, cr.right + 3, cr.bottom - 14);
  EXPECT_EQ(px, ((face & 0xFF) << 16) | (face & 0xFF00) | ((face >> 16) & 0xFF));
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 0);
  clickAt(POINT{wr.right - GetSystemMetrics(SM_CXVSCROLL) / 2, wr.bottom - 5});
  pump();
  EXPECT_EQ(SendMessageA(lb, LB_GETTOPINDEX, 0, 0), 1);
  EXPECT_EQ(GetScrollPos(lb, SB_VERT), 1);
  DestroyWindow(frame);
}

namespace {
HWND g_scrollClient = nullptr;
LRESULT scrollFrameProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefFrameProcA(h, g_scrollClient, msg, w, l); }
}  // namespace

TEST(ScrollBars, AnMdiClientShowsItsBarsOnlyWhileChildrenReachBeyondIt) {
  WNDCLASSA f{};
  f.lpfnWndProc = scrollFrameProc;
  f.lpszClassName = "ScrollingFrame";
  RegisterClassA(&f);
  WNDCLASSA c{};
  c.lpfnWndProc = DefMDIChildProcA;
  c.lpszClassName = "ScrollingChild";
  RegisterClassA(&c);
  HWND frame = CreateWindowExA(0, "ScrollingFrame", "frame", WS_POPUP | WS_VISIBLE, 0, 0, 600, 400, nullptr, nullptr,
                               nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{nullptr, 100};
  g_scrollClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE | WS_HSCROLL | WS_VSCROLL, 0, 0, 400,
                                   300, frame, nullptr, nullptr, &ccs);
  ASSERT_NE(g_scrollClient, nullptr);
  auto bars = [] { return GetWindowLongA(g_scrollClient, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL); };
  EXPECT_EQ(bars(), 0) << "no children, no bars";
  HWND a = CreateMDIWindowA("ScrollingChild", "a", WS_VISIBLE, 0, 0, 200, 150, g_scrollClient, nullptr, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(bars(), 0);
  // The last place that fits, then one pixel beyond: below, then right.
  struct Case {
    int x, y;
    LONG want;
  } cases[] = {{0, 150, 0}, {0, 151, WS_VSCROLL}, {200, 0, 0}, {201, 0, WS_HSCROLL}, {-1, 0, WS_HSCROLL},
               {0, -1, WS_VSCROLL}, {0, 0, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.x) + "," + std::to_string(k.y));
    MoveWindow(a, k.x, k.y, 200, 150, TRUE);
    EXPECT_EQ(bars(), k.want);
  }
  // Beyond the bottom by 100: the bar's range spans the child, and scrolling
  // down moves it up until it fits (then the bar goes).
  MoveWindow(a, 0, 250, 200, 150, TRUE);
  ASSERT_EQ(bars(), WS_VSCROLL);
  SCROLLINFO si{sizeof si, SIF_ALL, 0, 0, 0, 0, 0};
  ASSERT_TRUE(GetScrollInfo(g_scrollClient, SB_VERT, &si));
  RECT shown;
  GetClientRect(g_scrollClient, &shown);
  EXPECT_EQ(si.nMin, 0);
  EXPECT_EQ(si.nMax, 399);
  EXPECT_EQ(si.nPage, static_cast<UINT>(shown.bottom));
  SendMessageA(g_scrollClient, WM_VSCROLL, SB_LINEDOWN, 0);
  RECT r;
  GetWindowRect(a, &r);
  MapWindowPoints(nullptr, g_scrollClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.top, 250 - 16);
  SendMessageA(g_scrollClient, WM_VSCROLL, SB_BOTTOM, 0);
  GetWindowRect(a, &r);
  MapWindowPoints(nullptr, g_scrollClient, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.bottom, 300);
  EXPECT_EQ(bars(), 0);
  DestroyWindow(frame);
}
