// Under Xvfb: a shown window's pixels on the X display match its PNG, and a
// click made with xdotool arrives as WM_LBUTTONDOWN/UP. The test starts its own
// Xvfb on a free display and skips when there is none to start.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/win32/user/test_windows.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

namespace {

int runWithDisplay(const std::string& display, const std::string& command) {
  std::string line = "DISPLAY=" + display + " " + command;
  return std::system(line.c_str());
}

struct Image {
  cairo_surface_t* s = nullptr;
  explicit Image(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
  ~Image() { cairo_surface_destroy(s); }
  bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
  int width() const { return cairo_image_surface_get_width(s); }
  int height() const { return cairo_image_surface_get_height(s); }
  uint32_t at(int x, int y) const {
    cairo_surface_flush(s);
    return reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(s) +
                                             y * cairo_image_surface_get_stride(s))[x] & 0xFFFFFF;
  }
};

TEST(X11Display, ShownWindowMatchesItsPngAndClicksArrive) {
  quorvel::test::Xvfb x("640x480x24");
  if (!x.running()) GTEST_SKIP() << "Xvfb could not be started";
  auto dir = quorvel::test::freshDir("x11");
  std::string png = (dir / "window.png").string(), shot = (dir / "screen.png").string();

  std::vector<std::string> env;
  for (char** e = environ; *e; ++e)
    if (std::string(*e).rfind("DISPLAY=", 0) != 0 && std::string(*e).rfind("QUORVEL_HEADLESS=", 0) != 0) env.push_back(*e);
  env.push_back("DISPLAY=" + x.display());
  std::string block;
  for (auto& e : env) block += e + '\0';
  block += '\0';
  std::string cmd = std::string("\"") + X11_HELPER + "\" \"" + png + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessA(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, block.data(), nullptr, &si, &pi));
  ASSERT_EQ(WaitForInputIdle(pi.hProcess, 15000), 0u);

  Image window(png);
  ASSERT_TRUE(window.ok());
  ASSERT_EQ(window.width(), 200);
  EXPECT_EQ(window.at(60, 50), 0xFADC00u);  // the yellow box, as 0xRRGGBB
  // The X server shows the same pixels where the window is (50, 40).
  int mismatches = -1;
  for (int attempt = 0; attempt < 20 && mismatches != 0; ++attempt) {
    usleep(100000);
    ASSERT_EQ(runWithDisplay(x.display(), "xwd -root -silent | convert xwd:- png:'" + shot + "'"), 0);
    Image screen(shot);
    ASSERT_TRUE(screen.ok());
    mismatches = 0;
    for (int yy = 0; yy < window.height(); ++yy)
      for (int xx = 0; xx < window.width(); ++xx)
        if (screen.at(50 + xx, 40 + yy) != window.at(xx, yy)) ++mismatches;
  }
  EXPECT_EQ(mismatches, 0);

  ASSERT_EQ(runWithDisplay(x.display(), "xdotool mousemove 80 60 click 1"), 0);
  DWORD code = 99;
  EXPECT_EQ(WaitForSingleObject(pi.hProcess, 20000), WAIT_OBJECT_0);
  GetExitCodeProcess(pi.hProcess, &code);
  EXPECT_EQ(code, 0u) << "the click did not arrive as WM_LBUTTONDOWN/UP at (30, 20)";
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
}

}  // namespace
