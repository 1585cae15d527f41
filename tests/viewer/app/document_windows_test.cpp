// Document windows inside a frame and MDI client of the test process.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/win32/user/user.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/window_procs.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/dialogs/scroll_bars.h"
#include "viewer/dialogs/dialog_services.h"
#include "viewer/dialogs/tips.h"
#include "viewer/base/strings16.h"
#include "platform/win32/controls/control_messages.h"
#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/default_tables.h"
#include "viewer/doc/document.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/record.h"
#include "viewer/port/port.h"
#include "viewer/port/port_window.h"
#include "viewer/render/render.h"
#include "viewer/render/views.h"

namespace {

// The buffer starts zeroed and its full size is passed, so the text stays terminated: a title past
// 63 characters is cut, and a failed call gives an empty string.
std::string titleOf(HWND w) {
  char text[64] = {};
  GetWindowTextA(w, text, sizeof text);
  return text;
}

// All tests share one frame and MDI client, so each closes the documents it opens. A leftover one
// would change the numbering in titles and the front window that the next test expects.
class DocumentWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    appClearGlobals();
    tblInitDefaultTables();
    gpInitSharedFonts();
    geoSetResolution(96);
    vwClearWindowGlobals();
    // The frame below is created by class name, which fails unless its class is registered first.
    ASSERT_TRUE(vwRegisterWindowClasses(nullptr));
    WindowGlobals* g = vwGetWindowGlobals();
    g->frame = CreateWindowExA(0, kFrameClassName, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
    ASSERT_NE(g->frame, nullptr);
    // The MDI client class reads this through the creation parameter: no window menu to list the
    // children in, and child identifiers counted from 1.
    CLIENTCREATESTRUCT create{nullptr, 1};
    g->mdiClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 400, 300, g->frame,
                                   nullptr, nullptr, &create);
    ASSERT_NE(g->mdiClient, nullptr);
    docInstallModelNeighbours();
    vwInstallDocumentWindows();
  }
  // Each turn asks for the first document again instead of walking on from a closed one. This also
  // clears up after a test that stopped at a failed assertion. Destroying the frame takes its
  // child, the MDI client, with it.
  static void TearDownTestSuite() {
    while (HWND w = vwFirstWindowOfKind(kWindowDocument)) appCloseDocumentView(w, 0);
    DestroyWindow(vwGetWindowGlobals()->frame);
  }
};

TEST_F(DocumentWindowTest, WindowsAreTitledCountedWalkedAndClosed) {
  HWND first = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(titleOf(first), "Untitled - 1");
  EXPECT_TRUE(vwIsDocumentWindow(first));
  EXPECT_EQ(vwGetFrontDocumentWindow(), first);
  EXPECT_EQ(appGetCurrentDocument(), first);
  EXPECT_NE(layFindStandardLayer(first), nullptr);

  HWND second = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(titleOf(second), "Untitled - 2");
  // The walk runs from front to back, so the window opened last comes first and the oldest one
  // ends it with null.
  EXPECT_EQ(vwFirstWindowOfKind(kWindowDocument), second);
  EXPECT_EQ(vwNextWindowOfKind(second, kWindowDocument), first);
  EXPECT_EQ(vwNextWindowOfKind(first, kWindowDocument), nullptr);
  EXPECT_EQ(vwCountWindowsOfKind(kWindowDocument), 2);
  EXPECT_EQ(vwFirstWindowOfKind(kWindowTool), nullptr);

  // A third placed behind the first keeps the front window in front.
  HWND third = rndOpenDocumentWindow(first);
  ASSERT_NE(third, nullptr);
  EXPECT_EQ(vwGetFrontDocumentWindow(), second);
  EXPECT_EQ(vwNextWindowOfKind(first, kWindowDocument), third);

  // SendMessageA returns only after the window has handled the close, so the record must be gone
  // by the very next line.
  for (HWND w : {second, first, third}) {
    SendMessageA(w, WM_CLOSE, 0, 0);
    EXPECT_EQ(vwGetWindowRecord(w), nullptr);
  }
  EXPECT_EQ(vwGetFrontDocumentWindow(), nullptr);
  EXPECT_EQ(appGetCurrentDocument(), nullptr);
  // Three documents were opened before this one, yet the number is 1 again: with no document left
  // open the numbering starts over.
  HWND again = rndOpenDocumentWindow(nullptr);
  EXPECT_EQ(titleOf(again), "Untitled - 1");
  SendMessageA(again, WM_CLOSE, 0, 0);
}

// Closing the front of two documents brings the other forward as the current
// one; closing the last leaves none.
TEST_F(DocumentWindowTest, ClosingTheFrontDocumentActivatesTheNext) {
  HWND back = rndOpenDocumentWindow(nullptr);
  HWND front = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(back, nullptr);
  ASSERT_NE(front, nullptr);
  ASSERT_EQ(vwGetFrontDocumentWindow(), front);
  EXPECT_NE(vwGetWindowPort(front), nullptr);  // the port lives in the record
  EXPECT_EQ(vwGetWindowPort(front), vwGetWindowRecord(front)->port);
  EXPECT_TRUE(appCloseDocumentView(front, 0));
  EXPECT_FALSE(IsWindow(front));
  // The destroyed window's handle is still held here; looking it up must give null and not a stale
  // record.
  EXPECT_EQ(vwGetWindowRecord(front), nullptr);
  EXPECT_EQ(vwGetFrontDocumentWindow(), back);
  EXPECT_EQ(appGetCurrentDocument(), back);
  EXPECT_FALSE(appCloseDocumentView(vwGetFrameWindow(), 0));  // not a document window
  EXPECT_TRUE(appCloseDocumentView(back, 0));
  EXPECT_EQ(appGetCurrentDocument(), nullptr);
}

uint32_t gFakeTicks = 1000;
// The area entry in the test holds 4 while text is filled in only for 3, so the expected tip
// appears only if this procedure is called with 3.
int16_t areaTip(HWND, int16_t code, TipInfo* tip) {
  if (code == 3) wstrCopy(u"Rotate the view", tip->text);
  return 0;
}

// A resting pointer over a tip area of a document window shows that area's
// tip; off the areas no tip shows.
TEST_F(DocumentWindowTest, TipAreasOfADocumentWindowShowTheirTips) {
  DialogServices clock;
  // The clock is a counter that moves only when restAt adds to it, so the test need not wait in
  // real time.
  clock.ticks = [] { return gFakeTicks; };
  dlgInstallServices(clock);
  dlgInitTipState();
  ShowWindow(vwGetFrameWindow(), SW_SHOW);  // only a window on the screen has a tip
  HWND w = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(w, nullptr);
  WindowTipAreas* areas = vwGetWindowTimers(w);
  ASSERT_NE(areas, nullptr);
  ASSERT_EQ(memNewHandle(&areas->entries, sizeof(TipAreaEntry)), resOk);
  *memHandleAs<TipAreaEntry>(areas->entries) = TipAreaEntry{{20, 20, 60, 120}, 4};
  areas->tipProc = areaTip;
  // Both checks are needed: there may be no tip window at all, or one that exists but is hidden.
  const auto shown = [] {
    HWND tip = appGetTipState()->tipWindow;
    return tip && IsWindowVisible(tip);
  };
  // The move must come first to place the pointer; then the clock advances by 20 and one timer
  // tick is run by hand to let the tip code decide.
  const auto restAt = [&](int x, int y) {
    SendMessageA(w, WM_MOUSEMOVE, 0, MAKELPARAM(x, y));
    gFakeTicks += 20;
    dlgTipTimerTick();
  };
  restAt(50, 40);
  EXPECT_TRUE(shown());
  EXPECT_EQ(std::u16string(appGetTipState()->tip.text), u"Rotate the view");
  // The tip window has its window record, of the tip kind, until tips end.
  HWND tip = appGetTipState()->tipWindow;
  ASSERT_NE(vwGetWindowRecord(tip), nullptr);
  EXPECT_EQ(vwGetWindowRecord(tip)->kind, kWindowTip);
  // The entry's rectangle is top 20, left 20, bottom 60, right 120, with bottom and right outside
  // it. So x runs from 20 to 119 and y from 20 to 59.
  restAt(119, 59);  // the last pixel of the area
  EXPECT_TRUE(shown());
  restAt(120, 59);  // the first pixel beside it
  EXPECT_FALSE(shown());
  // This shows the tip again, so that the next check sees it vanish and does not pass because it
  // was hidden already.
  restAt(50, 40);
  restAt(50, 60);  // the first pixel below it
  EXPECT_FALSE(shown());
  SendMessageA(w, WM_CLOSE, 0, 0);
  dlgEndTips();
  EXPECT_EQ(vwGetWindowRecord(tip), nullptr);
  ShowWindow(vwGetFrameWindow(), SW_HIDE);
}

TEST_F(DocumentWindowTest, AWindowPaintsItsDocumentAndZoomsByKeys) {
  HWND w = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(w, nullptr);
  DocRenderFlags flags{kDisplayFills, 0, 0, 0};
  docSetRenderFlags(w, &flags);
  // With origin (0, 30) and scale 4, a world point lands at x * 4, (30 - y) * 4. The square from 5
  // to 20 thus covers pixels 20 to 80 across and 40 to 100 down, and pixel (50, 50) lies within
  // it.
  const Point3 p[4] = {{5, 5, 0}, {20, 5, 0}, {20, 20, 0}, {5, 20, 0}};
  Handle r = objNewRectangle(&p[0], &p[1], &p[2], &p[3], 1, -256);
  // No cyan or black with full magenta and yellow is pure red, the RGB(255, 0, 0) looked for on
  // the screen below.
  ColourDescriptor red{{0, 1, 1, 0}, kColourModelCmyk, 1};
  objSetSolidFill(&objRecord(r)->fill, &red);
  objUpdateBounds(r);
  Handle layer = layFindStandardLayer(w);
  ASSERT_NE(layer, nullptr);
  objRecord(layer)->firstChild = r;
  objRecord(r)->parent = layer;
  ViewRecord view{};
  // The record is read before it is changed, so the fields not set here, such as the page size, go
  // back as they were.
  docGetViewRect(w, &view);
  view.originX = 0;
  view.originY = 30;
  view.scale = 4;
  docSetViewRect(w, &view);

  SendMessageA(w, WM_PAINT, 0, 0);
  OffscreenBuffer* b = rndViewBuffer();
  ASSERT_TRUE(rndViewHasOffscreen(b, w));
  // GDI may batch its calls; they must be finished before the image's bits are read straight from
  // memory.
  GdiFlush();
  HDC dc = gpRecord(vwGetWindowPort(w))->dc;
  DeviceRect image{};
  gpGetPortBounds(b->viewImage, &image);
  // The child's right and lowest pixels lie outside the MDI client, which
  // clips them (GetPixel answers CLR_INVALID there).
  int differ = 0, compared = 0, samples = 0;
  for (int y = 0; y < image.bottom; y += 2)
    for (int x = 0; x < image.right; x += 2) {
      const uint32_t v = static_cast<const uint32_t*>(gpRecord(b->viewImage)->bits)[y * image.right + x];
      const COLORREF shown = GetPixel(dc, x, y);
      ++samples;
      if (shown == CLR_INVALID) continue;
      ++compared;
      // The image holds red in the high colour byte and blue in the low one, the reverse of a
      // COLORREF, so the channels are repacked before comparing.
      differ += shown != RGB((v >> 16) & 255, (v >> 8) & 255, v & 255);
    }
  EXPECT_EQ(differ, 0);
  // Without this, a window clipped almost everywhere would pass with no differing pixels because
  // hardly any were compared.
  EXPECT_GT(compared, samples * 8 / 10);
  EXPECT_EQ(GetPixel(dc, 50, 50), RGB(255, 0, 0));

  const double base = geoGetDeviceScale();
  struct Case {
    double from;
    WPARAM key;
    double to;  // times base
  };
  // Plus doubles 40 to 80 but leaves 64 as it is; minus halves 1 to 0.5. Each case sets its own
  // starting scale, so none depends on the one before.
  for (Case c : {Case{40, VK_ADD, 80}, {64, VK_ADD, 64}, {1, VK_SUBTRACT, 0.5}}) {
    SCOPED_TRACE(c.from);
    docGetViewRect(w, &view);
    view.scale = static_cast<float>(c.from * base);
    docSetViewRect(w, &view);
    SendMessageA(w, WM_KEYDOWN, c.key, 0);
    docGetViewRect(w, &view);
    EXPECT_NEAR(view.scale, c.to * base, 1e-3);
  }
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  // The last key case left the view at half the base scale, so a command that did nothing would
  // fail the check.
  rndZoomToRect(w, kZoomCommand, 581, nullptr, 0, &client);
  docGetViewRect(w, &view);
  EXPECT_NEAR(view.scale, base, 1e-5);

  // The rectangle is unlinked before it is disposed, so that closing the document finds no dead
  // handle under the layer.
  objRecord(layer)->firstChild = nullptr;
  memDisposeHandle(r);
  SendMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_EQ(appGetCurrentDocument(), nullptr);
}

TEST_F(DocumentWindowTest, SelectionMarksShowAndAreErasedByTheNextPaint) {
  HWND w = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(w, nullptr);
  // In the view set below the line runs from pixel (20, 40) to (80, 40): 5 * 4 = 20, 20 * 4 = 80
  // and (30 - 20) * 4 = 40. The pixels tested at y 38 lie two rows above its ends.
  const Point3 a{5, 20, 0}, b{20, 20, 0};
  const StrokeAttributes s{-256, 1, -256};
  Handle line = objNewLine(&a, &b, &s);
  objUpdateBounds(line);
  Handle layer = layFindStandardLayer(w);
  objRecord(layer)->firstChild = line;
  objRecord(line)->parent = layer;
  ViewRecord view{};
  docGetViewRect(w, &view);
  view.originX = 0;
  view.originY = 30;
  view.scale = 4;
  docSetViewRect(w, &view);
  SendMessageA(w, WM_PAINT, 0, 0);
  HDC dc = gpRecord(vwGetWindowPort(w))->dc;
  GdiFlush();
  EXPECT_EQ(GetPixel(dc, 20, 38), RGB(255, 255, 255));  // above the line at world (5, 20): no mark yet

  // Selecting draws the marks at once, outside any paint message, so the window's port and view
  // must be in force around the call. The pixels are then read without a repaint.
  gpSetPortOfWindow(w);
  docApplyViewToState(w);
  rndSelectObject(w, line, 1, true);
  gpEndPortOfWindow(w);
  GdiFlush();
  EXPECT_EQ(GetPixel(dc, 20, 38), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 80, 38), RGB(0, 0, 0));
  EXPECT_EQ(docGetSelectedCount(w), 1);

  gpSetPortOfWindow(w);
  rndSelectObject(w, line, 0, true);  // the marks' areas are invalidated
  gpEndPortOfWindow(w);
  SendMessageA(w, WM_PAINT, 0, 0);
  GdiFlush();
  EXPECT_EQ(GetPixel(dc, 20, 38), RGB(255, 255, 255));
  EXPECT_EQ(GetPixel(dc, 80, 38), RGB(255, 255, 255));
  EXPECT_EQ(docGetSelectedCount(w), 0);

  objRecord(layer)->firstChild = nullptr;
  memDisposeHandle(line);
  SendMessageA(w, WM_CLOSE, 0, 0);
}

}  // namespace

namespace {

TEST_F(DocumentWindowTest, ScrollBarsMoveTheViewOrigin) {
  HWND w = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(w, nullptr);
  WindowRecord* r = vwGetWindowRecord(w);
  ASSERT_NE(r->bars[0], nullptr);
  ASSERT_NE(r->bars[1], nullptr);
  ViewRecord view{};
  docGetViewRect(w, &view);
  ASSERT_GT(view.pageWidth, 0);
  // The bars show the origin the window opened with.
  int32_t h = 0, v = 0;
  rndScrollPositions(w, &h, &v);
  EXPECT_EQ(dlgGetScrollPos(r->bars[0]), h);
  EXPECT_EQ(dlgGetScrollPos(r->bars[1]), v);

  // The message carries the bar's own handle, as a scroll bar control sends it, and not null as
  // for a window's standard bars.
  SendMessageA(w, WM_HSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(r->bars[0]));
  SendMessageA(w, WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(r->bars[1]));
  const int32_t hPos = dlgGetScrollPos(r->bars[0]), vPos = dlgGetScrollPos(r->bars[1]);
  EXPECT_GT(hPos, h);
  EXPECT_GT(vPos, v);
  DeviceRect client;
  vwGetClientRect(w, &client);
  docGetViewRect(w, &view);
  // The horizontal position is originX plus a. For a client 400 wide at scale 1 and a page 600
  // wide, a is 500, so position 510 means originX 10.
  const double a = std::round(0.5 * (client.right / view.scale + view.pageWidth));
  const double b = std::round(0.5 * (client.bottom / view.scale - view.pageHeight));
  EXPECT_FLOAT_EQ(view.originX, static_cast<float>(hPos - a));
  // Vertically the sign turns: a larger position gives a smaller originY. With a client 300 high
  // at scale 1 and a page 800 high, b is -250, and position 1000 gives 1600 - 1000 - 250 = 350.
  EXPECT_FLOAT_EQ(view.originY, static_cast<float>(2 * view.pageHeight - vPos + b));
  SendMessageA(w, WM_CLOSE, 0, 0);
}

}  // namespace
