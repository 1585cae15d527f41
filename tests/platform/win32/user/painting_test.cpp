/*
 * Drives window painting by hand: tests make a window, mark parts of it due, drain the thread's
 * queue, and check both how many paints came and which colours they left. Where a test draws its
 * own picture in a recordingClass() window, it installs the drawing with onMessage and calls
 * clearHandlers before it ends, since several handlers capture the test's locals by reference.
 * Pixels are read back through a PNG file and pngPixel, or straight from the window with
 * usrWindowPixel. Paints left over from creating a window would spoil the counts, so they are
 * usually drained before the step under test.
 */
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user_errors.h"
#include "tests/platform/win32/user/test_windows.h"
#include "tests/support/test_env.h"

using namespace usertest;

namespace {

// Empties the queue of the calling thread, not just of `w`: other windows' messages are dispatched
// too, but not counted. Dispatching is what ends the loop, because a WM_PAINT comes back until its
// window is validated. For the same reason a handler that invalidates its window again must be
// cleared before this is called.
int countPaints(HWND w) {
  int n = 0;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (m.message == WM_PAINT && m.hwnd == w) ++n;
    DispatchMessageA(&m);
  }
  return n;
}

// Cairo rows lie a stride apart in bytes, which may exceed width times 4, so the row is found in
// bytes and only then read as 32-bit pixels. The mask drops the top byte (alpha or unused) and
// leaves 0xRRGGBB.
DWORD pngPixel(const std::string& path, int x, int y) {
  cairo_surface_t* s = cairo_image_surface_create_from_png(path.c_str());
  EXPECT_EQ(cairo_surface_status(s), CAIRO_STATUS_SUCCESS);
  cairo_surface_flush(s);
  const auto* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  DWORD px = reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  cairo_surface_destroy(s);
  return px;
}

// In the 0xRRGGBB order of the pixel readers, not that of a COLORREF: RGB(255, 0, 0) is 0x0000FF
// as a number, yet reads back as kRed.
constexpr DWORD kRed = 0xFF0000, kGreen = 0x00FF00, kWhite = 0xFFFFFF;

TEST(Painting, DirtyRectanglesGiveOnePaintOfTheirUnion) {
  RECT painted{};
  onMessage(WM_PAINT, [&](HWND h, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    painted = ps.rcPaint;
    EndPaint(h, &ps);
    return LRESULT{0};
  });
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                           nullptr);
  countPaints(w);
  RECT a{10, 10, 30, 20}, b{50, 40, 70, 90};
  InvalidateRect(w, &a, FALSE);
  InvalidateRect(w, &b, TRUE);
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(w, &pending, FALSE));
  // The union takes the smaller left and top and the larger right and bottom: (10, 10) from `a`,
  // (70, 90) from `b`.
  RECT both{10, 10, 70, 90};
  EXPECT_TRUE(EqualRect(&pending, &both));
  EXPECT_EQ(countPaints(w), 1);
  EXPECT_TRUE(EqualRect(&painted, &both));
  // BeginPaint validated the whole area, so nothing is pending and no second paint comes.
  EXPECT_FALSE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_EQ(countPaints(w), 0);
  // Validated parts are not painted; UpdateWindow paints at once, without the queue.
  InvalidateRect(w, nullptr, FALSE);
  ValidateRect(w, nullptr);
  EXPECT_EQ(countPaints(w), 0);
  InvalidateRect(w, &a, FALSE);
  // Emptied first, so that the rectangle compared below can only come from the paint UpdateWindow
  // makes.
  painted = RECT{};
  UpdateWindow(w);
  EXPECT_TRUE(EqualRect(&painted, &a));
  EXPECT_EQ(countPaints(w), 0);
  clearHandlers();
  DestroyWindow(w);
}

TEST(Painting, APictureDrawnInPaintAppearsInThePng) {
  onMessage(WM_PAINT, [](HWND h, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{20, 10, 60, 30};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(h, &ps);
    return LRESULT{0};
  });
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_BORDER, 0, 0, 100, 50, nullptr, nullptr, nullptr, nullptr);
  ShowWindow(w, SW_SHOWNA);
  std::string path = (quorvel::test::freshDir("paint") / "window.png").string();
  ASSERT_TRUE(usrWriteWindowPng(w, path.c_str()));
  // The client starts one pixel in, inside the border.
  EXPECT_EQ(pngPixel(path, 21, 11), kRed);
  // The fill covers client x 20 to 59 and y 10 to 29, as right and bottom are exclusive. Shifted
  // by the border, (60, 30) is its last red pixel and (61, 31) the first one outside.
  EXPECT_EQ(pngPixel(path, 60, 30), kRed);
  EXPECT_EQ(pngPixel(path, 61, 31), kWhite);  // the class brush erased the rest
  EXPECT_EQ(pngPixel(path, 5, 5), kWhite);
  EXPECT_EQ(usrWindowPixel(w, 21, 11), kRed);
  // Outside the window the answer has its top byte set too, so it cannot be taken for white,
  // 0x00FFFFFF.
  EXPECT_EQ(usrWindowPixel(w, 500, 500), 0xFFFFFFFFu);
  clearHandlers();
  DestroyWindow(w);
}

// The class using this has no background brush, so green in the child can only come from this
// WM_PAINT.
LRESULT greenChild(HWND h, UINT msg, WPARAM wp, LPARAM lp) {
  if (msg == WM_PAINT) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{0, 0, 1000, 1000};
    HBRUSH g = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &r, g);  // clipped to the child
    DeleteObject(g);
    EndPaint(h, &ps);
    return 0;
  }
  return DefWindowProcA(h, msg, wp, lp);
}

TEST(Painting, ChildrenDrawOnlyInsideThemselvesAndParentsAroundThem) {
  WNDCLASSA wc{};
  wc.lpfnWndProc = greenChild;
  wc.lpszClassName = "GreenChild";
  RegisterClassA(&wc);
  onMessage(WM_PAINT, [](HWND h, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    RECT r{0, 0, 1000, 1000};
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    FillRect(dc, &r, red);
    DeleteObject(red);
    EndPaint(h, &ps);
    return LRESULT{0};
  });
  // WS_CLIPCHILDREN keeps the parent's oversized fill out of the child's area; without it the red
  // could cover the green.
  HWND parent = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 120, 80,
                                nullptr, nullptr, nullptr, nullptr);
  HWND child = CreateWindowExA(0, "GreenChild", "", WS_CHILD | WS_VISIBLE, 30, 20, 40, 30, parent, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  std::string path = (quorvel::test::freshDir("children") / "w.png").string();
  ASSERT_TRUE(usrWriteWindowPng(parent, path.c_str()));
  EXPECT_EQ(pngPixel(path, 5, 5), kRed);
  EXPECT_EQ(pngPixel(path, 30, 20), kGreen);
  // The child starts at (30, 20) and is 40 by 30, so (69, 49) is its last pixel and (70, 50)
  // already belongs to the parent.
  EXPECT_EQ(pngPixel(path, 69, 49), kGreen);
  EXPECT_EQ(pngPixel(path, 70, 50), kRed);
  // The child alone.
  std::string childPath = (quorvel::test::freshDir("child") / "c.png").string();
  ASSERT_TRUE(usrWriteWindowPng(child, childPath.c_str()));
  EXPECT_EQ(pngPixel(childPath, 0, 0), kGreen);
  clearHandlers();
  DestroyWindow(parent);
}

TEST(Painting, ANewTitleRepaintsTheFrameOnly) {
  HWND w = CreateWindowExA(0, recordingClass(), "old", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  countPaints(w);
  // Drops what creation and the first paints logged, so a WM_NCPAINT found below was caused by the
  // new title.
  clearLog();
  SetWindowTextA(w, "new");
  EXPECT_EQ(countPaints(w), 0);
  std::vector<UINT> m = loggedMessages(w);
  EXPECT_NE(std::find(m.begin(), m.end(), WM_NCPAINT), m.end());
  // The caption bar shows the active caption colour.
  EXPECT_EQ(usrWindowPixel(w, 50, 10), static_cast<DWORD>(0x0A246A));
  DestroyWindow(w);
}

// A frame that its own painting makes due again (and a client area that its
// WM_PAINT invalidates) is painted again only after what was posted: the
// queue keeps being served, one frame paint per window in each look at it.
TEST(Painting, APaintThatInvalidatesItsOwnWindowDoesNotHoldUpTheQueue) {
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 200, 100, nullptr,
                           nullptr, nullptr, nullptr);
  countPaints(w);
  int framePaints = 0, clientPaints = 0;
  auto invalidatingFrame = [&](HWND h, WPARAM, LPARAM) {
    ++framePaints;
    DefWindowProcA(h, WM_NCACTIVATE, TRUE, 0);  // the caption drawn again
    return LRESULT{0};
  };
  auto invalidatingClient = [&](HWND h, WPARAM, LPARAM) {
    ++clientPaints;
    PAINTSTRUCT ps;
    BeginPaint(h, &ps);
    EndPaint(h, &ps);
    // After EndPaint on purpose: BeginPaint validates the window, so an earlier invalidation would
    // be lost.
    InvalidateRect(h, nullptr, FALSE);
    return LRESULT{0};
  };
  // Its frame alone due, the frame's painting making it due again; then the
  // client area too, its WM_PAINT invalidating it again.
  for (const bool client : {false, true}) {
    onMessage(WM_NCPAINT, invalidatingFrame);
    if (client) onMessage(WM_PAINT, invalidatingClient);
    if (client) InvalidateRect(w, nullptr, FALSE);
    DefWindowProcA(w, WM_NCACTIVATE, TRUE, 0);
    for (int round = 0; round < 3; ++round) {
      // Reset in each round, so the check after the loop sees the client paints of the last round
      // only.
      framePaints = clientPaints = 0;
      MSG m{};
      // One look at the queue paints the frame once, whatever it asks again.
      const BOOL any = PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
      // (With the client area due the look hands out WM_PAINT, its frame
      // painted in BeginPaint.)
      EXPECT_EQ(framePaints, client ? 0 : 1) << "client " << client << " round " << round;
      if (any) DispatchMessageA(&m);
      // The number differs per round, so a message left from an earlier round would not match.
      PostMessageA(w, WM_APP + round, 0, 0);
      ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
      EXPECT_EQ(m.message, static_cast<UINT>(WM_APP + round)) << "the posted message waited behind the paints";
      DispatchMessageA(&m);
    }
    EXPECT_EQ(clientPaints > 0, client);
    // Must come before the draining at the end, which would never finish while WM_PAINT
    // invalidates its own window.
    clearHandlers();
  }
  DestroyWindow(w);
  // No paint message has a null window, so this only drains the queue.
  countPaints(nullptr);
}

TEST(Painting, HiddenWindowsGetNoPaintMessagesButStillDraw) {
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 0, 0, 40, 40, nullptr, nullptr, nullptr, nullptr);
  InvalidateRect(w, nullptr, TRUE);
  EXPECT_EQ(countPaints(w), 0);
  ShowWindow(w, SW_SHOWNA);
  EXPECT_EQ(countPaints(w), 1);
  DestroyWindow(w);
}

TEST(Painting, ScrollingMovesPixelsAndExposesTheRest) {
  bool blue = true;
  onMessage(WM_PAINT, [&](HWND h, WPARAM, LPARAM) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    if (blue) {
      RECT r{0, 0, 10, 10};
      HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
      FillRect(dc, &r, b);
      DeleteObject(b);
    }
    EndPaint(h, &ps);
    return LRESULT{0};
  });
  HWND w = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
  countPaints(w);
  EXPECT_EQ(usrWindowPixel(w, 5, 5), 0x0000FFu);
  // From here on the handler draws nothing, so blue found at (5, 25) must be the old pixel from
  // (5, 5), moved and not redrawn.
  blue = false;
  RECT exposed;
  EXPECT_EQ(ScrollWindowEx(w, 0, 20, nullptr, nullptr, nullptr, &exposed, SW_INVALIDATE | SW_ERASE), SIMPLEREGION);
  RECT top{0, 0, 50, 20};
  EXPECT_TRUE(EqualRect(&exposed, &top));
  EXPECT_EQ(usrWindowPixel(w, 5, 25), 0x0000FFu);  // moved down by 20
  RECT pending;
  EXPECT_TRUE(GetUpdateRect(w, &pending, FALSE));
  EXPECT_TRUE(EqualRect(&pending, &top));
  EXPECT_EQ(countPaints(w), 1);
  EXPECT_EQ(usrWindowPixel(w, 5, 5), kWhite);  // erased with the class brush
  clearHandlers();
  DestroyWindow(w);
}

TEST(Painting, OwnDCsStayForTheWindowsLife) {
  WNDCLASSA wc{};
  wc.style = CS_OWNDC;
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = "OwnDCClass";
  RegisterClassA(&wc);
  HWND w = CreateWindowExA(0, "OwnDCClass", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
  HDC a = GetDC(w);
  ASSERT_NE(a, nullptr);
  // For a CS_OWNDC class the release succeeds but the window keeps its DC, which is why the next
  // GetDC returns the same handle.
  EXPECT_EQ(ReleaseDC(w, a), 1);
  HDC b = GetDC(w);
  EXPECT_EQ(a, b);
  SetPixel(b, 3, 3, RGB(0, 255, 0));
  MoveWindow(w, 10, 10, 60, 60, TRUE);
  pump();
  // (40, 40) lay outside the original 30 by 30 window, so this fails if the DC kept its old size
  // or clipping.
  SetPixel(GetDC(w), 40, 40, RGB(255, 0, 0));  // the same DC reaches the grown window
  EXPECT_EQ(usrWindowPixel(w, 40, 40), kRed);
  EXPECT_EQ(WindowFromDC(b), w);
  HWND plain = CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 30, nullptr, nullptr, nullptr, nullptr);
  HDC p = GetDC(plain);
  EXPECT_EQ(ReleaseDC(plain, p), 1);
  EXPECT_EQ(ReleaseDC(plain, p), 0);  // released already
  DestroyWindow(plain);
  DestroyWindow(w);
}

TEST(Painting, OneWindowAtATimeIsLockedAndUnlockingRepaintsIt) {
  auto popup = [] {
    return CreateWindowExA(0, recordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 40, nullptr, nullptr, nullptr,
                           nullptr);
  };
  HWND a = popup(), b = popup();
  countPaints(a);
  ASSERT_TRUE(LockWindowUpdate(a));
  EXPECT_TRUE(LockWindowUpdate(a)) << "locking the locked window again";
  // Cleared so that the error checked below must come from the refused lock.
  SetLastError(0);
  EXPECT_FALSE(LockWindowUpdate(b));
  EXPECT_EQ(GetLastError(), ERROR_SCREEN_ALREADY_LOCKED);
  EXPECT_FALSE(LockWindowUpdate(reinterpret_cast<HWND>(0x7654)));
  // The failed attempts on other handles left the lock on `a`, so its paint is still held back.
  EXPECT_EQ(countPaints(a), 0);
  ASSERT_TRUE(LockWindowUpdate(nullptr));
  EXPECT_EQ(countPaints(a), 1) << "unlocking repaints what was held back";
  EXPECT_TRUE(LockWindowUpdate(nullptr)) << "nothing locked: nothing to do";

  ASSERT_TRUE(LockWindowUpdate(b));
  // Destroyed while locked: if the lock outlived the window, locking `a` next would be refused as
  // it was for `b` above.
  DestroyWindow(b);
  EXPECT_TRUE(LockWindowUpdate(a)) << "a destroyed window holds no lock";
  EXPECT_TRUE(LockWindowUpdate(nullptr));
  pump();
  DestroyWindow(a);
}

}  // namespace
