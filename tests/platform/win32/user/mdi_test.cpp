/*
 * Drives multiple-document windows through messages and injected input, then checks activation,
 * layout, caption painting and closing. The fixture builds a frame, an MDI client inside it and,
 * on request, document children whose procedure records activations. The frame's procedure reads
 * the client from a global, so the frame is created first, then the client, then the children.
 * Mouse tests compute screen points from a child's client area, click there, pump the queue and
 * only then read window state.
 */
#include <gtest/gtest.h>

#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

// Global because frameProc is a plain function with no access to the fixture. It is assigned only
// after the frame exists, so messages sent while the first frame is being created pass null to
// DefFrameProcA.
HWND g_client = nullptr;
std::vector<std::pair<HWND, HWND>> g_activations;  // (deactivated, activated) seen by children

LRESULT frameProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefFrameProcA(h, g_client, msg, w, l); }

LRESULT childProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  // WM_MDIACTIVATE reaches both the child losing activation and the one gaining it. Keeping only
  // the copy whose lParam is this window records each switch once.
  if (msg == WM_MDIACTIVATE && reinterpret_cast<HWND>(l) == h)
    g_activations.push_back({reinterpret_cast<HWND>(w), reinterpret_cast<HWND>(l)});
  return DefMDIChildProcA(h, msg, w, l);
}

class Mdi : public ::testing::Test {
 protected:
  void SetUp() override {
    // SetUp runs for each test but window classes outlive a test, so a static initialiser
    // registers them once per process.
    static bool registered = [] {
      WNDCLASSA f{};
      f.lpfnWndProc = frameProc;
      f.lpszClassName = "MdiTestFrame";
      RegisterClassA(&f);
      WNDCLASSA c{};
      c.lpfnWndProc = childProc;
      c.lpszClassName = "MdiTestChild";
      // A class background given as a system colour is the colour index plus one, since index 0
      // would otherwise look like no brush.
      c.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
      RegisterClassA(&c);
      return true;
    }();
    (void)registered;
    frame = CreateWindowExA(0, "MdiTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                            nullptr, nullptr, nullptr);
    // No window menu, and child ids start at 1; the numbering and WM_COMMAND checks depend on that
    // first id.
    CLIENTCREATESTRUCT ccs{nullptr, 1};
    g_client = CreateWindowExA(0, "mdiclient", nullptr, 0x46300000 | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr, nullptr, &ccs);
    ASSERT_NE(g_client, nullptr);
    RECT r;
    GetClientRect(frame, &r);
    // The client was created with zero size. DefFrameProcA answers WM_SIZE by fitting it to the
    // frame's client area, which the layout tests measure against.
    SendMessageA(frame, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(r.right), static_cast<WORD>(r.bottom)));
    g_activations.clear();
  }
  // Destroying the frame takes the client and its remaining children with it.
  void TearDown() override { DestroyWindow(frame); }

  // Sent rather than posted, so the child exists on return and mc need only live for the call.
  HWND child(const char* title) {
    MDICREATESTRUCTA mc{"MdiTestChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
    return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  }
  HWND active() { return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0)); }
  // Treats the RECT as two points and maps both from screen to MDI client coordinates, so a child
  // at the client's corner has left 0.
  RECT rectIn(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HWND frame = nullptr;
};

TEST_F(Mdi, ChildrenAreNumberedAndTheNewestIsActive) {
  // Declarators are initialised left to right, so a, b and c get ids 1, 2 and 3.
  HWND a = child("a"), b = child("b"), c = child("c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(GetDlgCtrlID(a), 1);
  EXPECT_EQ(GetDlgCtrlID(c), 3);
  EXPECT_EQ(GetParent(a), g_client);
  EXPECT_TRUE(IsWindowVisible(b));
  EXPECT_EQ(active(), c);
  ASSERT_EQ(g_activations.size(), 3u);
  EXPECT_EQ(g_activations[2], std::make_pair(b, c));
  EXPECT_EQ(GetFocus(), c);

  SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(active(), a);
  EXPECT_EQ(GetTopWindow(g_client), a);
  // A zero wParam starts from the active child, here a, so activation must move off it.
  SendMessageA(g_client, WM_MDINEXT, 0, 0);
  EXPECT_NE(active(), a);
  // Closing the active child activates another and renumbers.
  HWND now = active();
  SendMessageA(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(now), 0);
  EXPECT_FALSE(IsWindow(now));
  EXPECT_NE(active(), nullptr);
  EXPECT_NE(active(), now);
  HWND first = IsWindow(a) ? a : b;
  EXPECT_EQ(GetDlgCtrlID(first), 1);
  // A menu command with a child's id activates that child.
  SendMessageA(frame, WM_COMMAND, MAKEWPARAM(1, 0), 0);
  // The command goes through frameProc to DefFrameProcA, which hands ids in the child range to
  // g_client.
  EXPECT_EQ(active(), first);
}

TEST_F(Mdi, CascadeTileAndMaximise) {
  HWND a = child("a"), b = child("b"), c = child("c");
  EXPECT_EQ(SendMessageA(g_client, WM_MDICASCADE, 0, 0), 3);
  RECT ra = rectIn(a), rb = rectIn(b), rc = rectIn(c);
  // Each cascaded child is offset by one caption plus one frame height, both down and right,
  // leaving the caption behind it visible.
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // The active child is in front, at the end of the cascade.
  EXPECT_EQ(rc.top - rb.top, step);
  EXPECT_EQ(rb.left - ra.left, step);
  EXPECT_EQ(ra.left, 0);
  EXPECT_EQ(GetTopWindow(g_client), c);

  EXPECT_EQ(SendMessageA(g_client, WM_MDITILE, MDITILE_HORIZONTAL, 0), 3);
  RECT client;
  GetClientRect(g_client, &client);
  ra = rectIn(a);
  rb = rectIn(b);
  rc = rectIn(c);
  EXPECT_EQ(ra.right - ra.left, client.right);
  EXPECT_EQ(rb.right - rb.left, client.right);
  EXPECT_NE(ra.top, rb.top);
  // Rows have whole-pixel heights, so the remainder stays uncovered: a client 500 high gives three
  // rows of 166, ending at 498.
  EXPECT_EQ(std::max({ra.bottom, rb.bottom, rc.bottom}), client.bottom / 3 * 3);
  SendMessageA(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  ra = rectIn(a);
  rb = rectIn(b);
  EXPECT_EQ(ra.bottom - ra.top, client.bottom);
  EXPECT_NE(ra.left, rb.left);

  SendMessageA(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(c), 0);
  BOOL maximised = FALSE;
  // The reply is the active child, while its maximised state is written through lParam.
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised))), c);
  EXPECT_TRUE(maximised);
  RECT cc;
  GetClientRect(c, &cc);
  // The child's client area alone fills the MDI client, so its borders and caption fall outside.
  EXPECT_EQ(cc.right, client.right);
  EXPECT_EQ(cc.bottom, client.bottom);
  SendMessageA(g_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(c), 0);
  EXPECT_FALSE(IsZoomed(c));

  ShowWindow(a, SW_MINIMIZE);
  EXPECT_EQ(SendMessageA(g_client, WM_MDIICONARRANGE, 0, 0), 1);
  ra = rectIn(a);
  EXPECT_EQ(ra.bottom, client.bottom);
  EXPECT_EQ(ra.left, 0);
}

TEST_F(Mdi, ControlF4ClosesTheActiveChild) {
  HWND a = child("a");
  usrInjectKey(VK_CONTROL, true);
  usrInjectKey(VK_F4, true);
  MSG m;
  bool translated = false;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    // Must see each message before dispatch. Control is still down here because both releases are
    // injected after the loop, and a translated message is not dispatched as well.
    if (TranslateMDISysAccel(g_client, &m)) {
      translated = true;
      continue;
    }
    DispatchMessageA(&m);
  }
  usrInjectKey(VK_F4, false);
  usrInjectKey(VK_CONTROL, false);
  pump();
  EXPECT_TRUE(translated);
  EXPECT_FALSE(IsWindow(a));
}

// A point of a child's caption bar in screen coordinates, `fromRight` pixels
// left of the caption's right end (its buttons are there), or near its left
// end for -1; one pixel below the bar's top, above the title's letters.
POINT captionPoint(HWND h, int fromRight) {
  POINT origin{0, 0};
  ClientToScreen(h, &origin);
  RECT client;
  GetClientRect(h, &client);
  const int cap = GetSystemMetrics(SM_CYCAPTION);
  // The caption sits directly above the client area. With a caption of 20, client origin (100,
  // 150) and width 292, fromRight 30 gives (362, 131).
  return POINT{origin.x + (fromRight < 0 ? 12 : client.right - fromRight), origin.y - cap + 1};
}

// usrWindowPixel is given coordinates relative to the window's outer corner, hence the
// subtraction.
DWORD screenPixelOf(HWND h, POINT screen) {
  RECT wr;
  GetWindowRect(h, &wr);
  return usrWindowPixel(h, screen.x - wr.left, screen.y - wr.top);
}

// COLORREF keeps red in the low byte, while the pixels compared here have it high: RGB(212, 208,
// 200) becomes 0xD4D0C8.
DWORD rgbOf(int sysColour) {
  const COLORREF c = GetSysColor(sysColour);
  return (GetRValue(c) << 16) | (GetGValue(c) << 8) | GetBValue(c);
}

void click(POINT p) {
  usrInjectMouseButton(UsrMouseButton::Left, true, p.x, p.y);
  usrInjectMouseButton(UsrMouseButton::Left, false, p.x, p.y);
  pump();
}

TEST_F(Mdi, AClickOnTheBackChildsCaptionBringsItToTheFrontWithTheOnlyActiveCaption) {
  HWND back = child("back"), front = child("front");
  // Overlapping: the back one's left end and the front one's right end stay in view.
  MoveWindow(back, 0, 0, 300, 200, TRUE);
  MoveWindow(front, 200, 100, 300, 200, TRUE);
  pump();
  ASSERT_EQ(active(), front);
  ASSERT_EQ(GetTopWindow(g_client), front);
  const POINT onBack = captionPoint(back, -1);
  // Four caption heights from the right clears the three buttons, each one caption height wide,
  // and lands on plain caption colour.
  const POINT onFront = captionPoint(front, 4 * GetSystemMetrics(SM_CYCAPTION));
  EXPECT_EQ(screenPixelOf(front, onFront), rgbOf(COLOR_ACTIVECAPTION));
  EXPECT_EQ(screenPixelOf(back, onBack), rgbOf(COLOR_INACTIVECAPTION));
  click(onBack);
  EXPECT_EQ(active(), back);
  EXPECT_EQ(GetTopWindow(g_client), back);
  EXPECT_EQ(screenPixelOf(back, onBack), rgbOf(COLOR_ACTIVECAPTION));
  EXPECT_EQ(screenPixelOf(front, onFront), rgbOf(COLOR_INACTIVECAPTION));
}

// A press inside a back document (on its own client area, or on a window
// within it) brings it to the front as the active one, as a press on its
// caption does; a press inside the active one changes nothing.
TEST_F(Mdi, APressInsideTheBackChildBringsItToTheFront) {
  HWND back = child("back"), front = child("front");
  MoveWindow(back, 0, 0, 300, 200, TRUE);
  MoveWindow(front, 200, 100, 300, 200, TRUE);
  static const bool innerClass = [] {
    WNDCLASSA c{};
    c.lpfnWndProc = DefWindowProcA;
    c.lpszClassName = "MdiTestInner";
    return RegisterClassA(&c) != 0;
  }();
  ASSERT_TRUE(innerClass);
  // Lies left of x 200, where the front child begins, and below the (20, 20) point clicked in the
  // back child itself.
  HWND inner = CreateWindowExA(0, "MdiTestInner", "inner", WS_CHILD | WS_VISIBLE, 10, 100, 80, 30, back, nullptr, nullptr, nullptr);
  ASSERT_NE(inner, nullptr);
  pump();
  ASSERT_EQ(active(), front);
  auto inside = [](HWND h, int x, int y) {
    POINT p{x, y};
    ClientToScreen(h, &p);
    return p;
  };
  click(inside(back, 20, 20));  // the back one's client area, clear of the front one
  EXPECT_EQ(active(), back);
  EXPECT_EQ(GetTopWindow(g_client), back);
  click(inside(front, 250, 150));  // the front one's part clear of the back one
  EXPECT_EQ(active(), front);
  click(inside(inner, 5, 5));  // a window within the back one
  EXPECT_EQ(active(), back);
  EXPECT_EQ(GetTopWindow(g_client), back);
  // Taken before the click, so a repeated activation of the same child would show as an extra
  // entry.
  const size_t seen = g_activations.size();
  click(inside(back, 20, 20));
  EXPECT_EQ(active(), back);
  EXPECT_EQ(g_activations.size(), seen) << "the active child is not activated again";
}

TEST_F(Mdi, TheCaptionButtonsMinimiseMaximiseRestoreAndClose) {
  HWND a = child("a");
  pump();
  const int cap = GetSystemMetrics(SM_CYCAPTION);
  // From the right: close, maximise (restore when maximised), minimise.
  struct Step {
    const char* button;
    int slot;
    // State expected after the click. Steps build on each other: restore needs the maximised
    // window left by the step before.
    bool zoomed, iconic, alive;
  } steps[] = {{"maximise", 1, true, false, true},
               {"restore", 1, false, false, true},
               {"minimise", 2, false, true, true},
               {"close", 0, false, false, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.button);
    // Only the close step follows a minimise; restoring first puts the caption buttons back where
    // captionPoint looks.
    if (IsIconic(a)) ShowWindow(a, SW_RESTORE);
    pump();
    // Aims at the middle of a button: with a caption of 20, slot 1 is 30 pixels from the right
    // end. Slot 1 reports HTMAXBUTTON whether it maximises or restores.
    EXPECT_EQ(SendMessageA(a, WM_NCHITTEST, 0,
                           MAKELPARAM(static_cast<WORD>(captionPoint(a, s.slot * cap + cap / 2).x),
                                      static_cast<WORD>(captionPoint(a, 0).y))),
              s.slot == 0 ? HTCLOSE : s.slot == 1 ? HTMAXBUTTON : HTMINBUTTON);
    click(captionPoint(a, s.slot * cap + cap / 2));
    EXPECT_EQ(IsWindow(a) != FALSE, s.alive);
    // The handle is dead after the close, so the remaining state checks are skipped.
    if (!s.alive) break;
    EXPECT_EQ(IsZoomed(a) != FALSE, s.zoomed);
    EXPECT_EQ(IsIconic(a) != FALSE, s.iconic);
  }
  EXPECT_EQ(active(), nullptr);
}

}  // namespace
