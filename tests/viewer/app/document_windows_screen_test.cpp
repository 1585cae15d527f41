// A document window of the viewer on a real X server (its own Xvfb; skips
// without one): what the screen shows is the window's view image, its bars
// scroll it when clicked, a key zooms it, selection marks show and go, and
// closing leaves no current document. Screenshots are read back as PNG.

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "platform/win32/user/user.h"
#include "tests/support/screen_test.h"
#include "viewer/app/document_windows.h"
#include "viewer/app/window_procs.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/dialogs/scroll_bars.h"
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

void pumpMessages(int ms = 300) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&m);
      DispatchMessageA(&m);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// Turns the message loop until `done` holds; false when it still does not
// after a long while (the X server and xdotool are other processes, and a
// loaded machine may take its time to hand their events over).
template <class Done>
bool pumpMessagesUntil(Done done, int ms = 30000) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pumpMessages(20);
  }
  return true;
}

// The root window as 0x00RRGGBB pixels.
struct Screenshot {
  cairo_surface_t* image = nullptr;
  explicit Screenshot(const std::string& display) {
    const std::string png = ::testing::TempDir() + "viewer_screen.png";
    const std::string command = "xwd -root -silent -display " + display + " | convert xwd:- png:'" + png + "'";
    if (std::system(command.c_str()) == 0) image = cairo_image_surface_create_from_png(png.c_str());
  }
  ~Screenshot() {
    if (image) cairo_surface_destroy(image);
  }
  bool ok() const { return image && cairo_surface_status(image) == CAIRO_STATUS_SUCCESS; }
  uint32_t at(int x, int y) const {
    const unsigned char* row = cairo_image_surface_get_data(image) + y * cairo_image_surface_get_stride(image);
    return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
  }
};

POINT onScreen(HWND w, int x, int y) {
  POINT p{x, y};
  ClientToScreen(w, &p);
  return p;
}

int xdotool(const std::string& display, const std::string& args) {
  return std::system(("DISPLAY=" + display + " xdotool " + args).c_str());
}

class DocumentWindowScreen : public quorvel::test::ScreenTest {
 public:
  static void SetUpTestSuite() { startScreen("800x600x24"); }
};

TEST_F(DocumentWindowScreen, ShowsItsImageScrollsZoomsMarksAndCloses) {
  const std::string& display = ScreenTest::display();

  appClearGlobals();
  tblInitDefaultTables();
  gpInitSharedFonts();
  geoSetResolution(96);
  vwClearWindowGlobals();
  ASSERT_TRUE(vwRegisterWindowClasses(nullptr));
  WindowGlobals* g = vwGetWindowGlobals();
  g->frame = CreateWindowExA(0, kFrameClassName, "frame", WS_OVERLAPPEDWINDOW, 0, 0, 640, 480, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(g->frame, nullptr);
  CLIENTCREATESTRUCT create{nullptr, 1};
  RECT frameClient;
  GetClientRect(g->frame, &frameClient);
  g->mdiClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, frameClient.right,
                                 frameClient.bottom, g->frame, nullptr, nullptr, &create);
  ASSERT_NE(g->mdiClient, nullptr);
  docInstallModelNeighbours();
  vwInstallDocumentWindows();
  ShowWindow(g->frame, SW_SHOW);
  pumpMessages();

  // A document of a red square and a black line, at 4 px/mm.
  HWND w = rndOpenDocumentWindow(nullptr);
  ASSERT_NE(w, nullptr);
  MoveWindow(w, 10, 10, 420, 320, TRUE);  // inside the MDI client, bars and all
  DocRenderFlags flags{kDisplayFills, 0, 0, 0};
  docSetRenderFlags(w, &flags);
  const Point3 p[4] = {{5, 5, 0}, {20, 5, 0}, {20, 20, 0}, {5, 20, 0}};
  Handle square = objNewRectangle(&p[0], &p[1], &p[2], &p[3], 1, -256);
  ColourDescriptor red{{0, 1, 1, 0}, kColourModelCmyk, 1};
  objSetSolidFill(&objRecord(square)->fill, &red);
  objUpdateBounds(square);
  const Point3 a{5, 25, 0}, b{30, 25, 0};
  const StrokeAttributes s{-256, 1, -256};
  Handle line = objNewLine(&a, &b, &s);
  objUpdateBounds(line);
  Handle layer = layFindStandardLayer(w);
  ASSERT_NE(layer, nullptr);
  objRecord(layer)->firstChild = square;
  objRecord(square)->parent = objRecord(line)->parent = layer;
  objRecord(square)->next = line;
  objRecord(line)->previous = square;
  ViewRecord view{};
  docGetViewRect(w, &view);
  view.originX = 0;
  view.originY = 30;
  view.scale = 4;
  docSetViewRect(w, &view);
  InvalidateRect(w, nullptr, TRUE);
  pumpMessages();

  // What the screen shows of the window's client is its view image.
  OffscreenBuffer* buffer = rndViewBuffer();
  ASSERT_TRUE(pumpMessagesUntil([&] { return rndViewHasOffscreen(buffer, w); }));
  DeviceRect image{};
  gpGetPortBounds(buffer->viewImage, &image);
  RECT mdi;
  GetClientRect(g->mdiClient, &mdi);
  const POINT mdiOrigin = onScreen(g->mdiClient, 0, 0), origin = onScreen(w, 0, 0);
  {
    // The server shows what was drawn once it has taken our requests: the
    // screen is looked at again until it does (or for a long while).
    int compared = 0, differ = -1;
    uint32_t red = 0;
    pumpMessagesUntil([&] {
      Screenshot shot(display);
      if (!shot.ok()) return false;
      GdiFlush();
      const auto* bits = static_cast<const uint32_t*>(gpRecord(buffer->viewImage)->bits);
      compared = differ = 0;
      DeviceRect shown{};
      rndGetViewClientRect(w, false, &shown);  // the bars are not part of the image
      for (int y = 0; y < std::min(image.bottom, shown.bottom); ++y)
        for (int x = 0; x < std::min(image.right, shown.right); ++x) {
          const int sx = origin.x + x, sy = origin.y + y;
          if (sx >= mdiOrigin.x + mdi.right || sy >= mdiOrigin.y + mdi.bottom || sx >= 800 || sy >= 600) continue;
          ++compared;
          differ += shot.at(sx, sy) != (bits[y * image.right + x] & 0xFFFFFF);
        }
      red = shot.at(origin.x + 50, origin.y + 50);
      return differ == 0;
    });
    EXPECT_GT(compared, 10000);
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(red, 0xFF0000u);  // world (12.5, 17.5)
  }

  // Its horizontal bar's right arrow, clicked, scrolls the view.
  WindowRecord* record = vwGetWindowRecord(w);
  ASSERT_NE(record->bars[0], nullptr);
  const int32_t before = dlgGetScrollPos(record->bars[0]);
  const float originX = view.originX;
  RECT bar;
  GetWindowRect(record->bars[0], &bar);
  const int arrowX = bar.right - 6, arrowY = (bar.top + bar.bottom) / 2;
  EXPECT_TRUE(IsWindowVisible(record->bars[0]));
  ASSERT_EQ(xdotool(display, "mousemove " + std::to_string(arrowX) + " " + std::to_string(arrowY) + " click 1"), 0);
  EXPECT_TRUE(pumpMessagesUntil([&] { return dlgGetScrollPos(record->bars[0]) > before; }));
  docGetViewRect(w, &view);
  EXPECT_GT(view.originX, originX);

  // The plus key of the keypad doubles the scale, up to 64 times the base.
  const double base = geoGetDeviceScale();
  const POINT inside = onScreen(w, 200, 150);
  ASSERT_EQ(xdotool(display, "mousemove " + std::to_string(inside.x) + " " + std::to_string(inside.y) + " click 1"), 0);
  pumpMessages(100);
  // The view is looked at once its scale changed. At the limit the plus
  // changes nothing, so a minus follows it: the first change is then the
  // minus's half of the unchanged scale.
  const struct {
    double from;
    const char* keys;
    double to;
  } zooms[] = {{40, "KP_Add", 80}, {64, "KP_Add KP_Subtract", 32}};
  for (const auto& z : zooms) {
    SCOPED_TRACE(z.from);
    docGetViewRect(w, &view);
    view.scale = static_cast<float>(z.from * base);
    docSetViewRect(w, &view);
    ASSERT_EQ(xdotool(display, std::string("key ") + z.keys), 0);
    auto scale = [&] {
      docGetViewRect(w, &view);
      return view.scale;
    };
    EXPECT_TRUE(pumpMessagesUntil([&] { return scale() != static_cast<float>(z.from * base); }));
    EXPECT_NEAR(scale(), z.to * base, 1e-3);
  }
  DeviceRect client;
  rndGetViewClientRect(w, false, &client);
  rndZoomToRect(w, kZoomCommand, 581, nullptr, 0, &client);
  docGetViewRect(w, &view);
  EXPECT_NEAR(view.scale, base, 1e-5);

  // Selection marks at the line's ends show on the screen, and go.
  view.originX = 0;
  view.originY = 30;
  view.scale = 4;
  docSetViewRect(w, &view);
  InvalidateRect(w, nullptr, TRUE);
  pumpMessages();
  const POINT end = onScreen(w, 20, 20 - 2);  // world (5, 25) is device (20, 20): just above the line
  gpSetPortOfWindow(w);
  docApplyViewToState(w);
  rndSelectObject(w, line, 1, true);
  gpEndPortOfWindow(w);
  auto screenAtEnd = [&] {
    Screenshot shot(display);
    return shot.ok() ? shot.at(end.x, end.y) : 0xFF000000u;
  };
  uint32_t seen = 0xFF000000u;
  pumpMessagesUntil([&] { return (seen = screenAtEnd()) == 0u; });
  EXPECT_EQ(seen, 0u);
  gpSetPortOfWindow(w);
  rndSelectObject(w, line, 0, true);
  gpEndPortOfWindow(w);
  pumpMessagesUntil([&] { return (seen = screenAtEnd()) == 0xFFFFFFu; });
  EXPECT_EQ(seen, 0xFFFFFFu);

  objRecord(layer)->firstChild = nullptr;
  memDisposeHandle(square);
  memDisposeHandle(line);
  PostMessageA(w, WM_CLOSE, 0, 0);
  EXPECT_TRUE(pumpMessagesUntil([&] { return !IsWindow(w); }));
  EXPECT_EQ(appGetCurrentDocument(), nullptr);
  DestroyWindow(g->frame);
}

}  // namespace
