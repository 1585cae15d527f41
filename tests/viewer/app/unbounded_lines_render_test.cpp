// A drawing that holds only a RAY or only an XLINE, opened the way the viewer
// opens it and drawn fitted by DvQuorvelRender: the line crosses the picture
// from edge to edge rather than showing as a stub or a sliver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/test_env.h"
#include "tests/viewer/ink/ink.h"

namespace fs = std::filesystem;

namespace {

std::string quoted(const fs::path& p) { return "'" + p.string() + "'"; }

TEST(UnboundedLines, ARayOrAnXlineAloneOpensFittedWithTheLineCrossingTheView) {
  const fs::path dir = quorvel::test::freshDir("unbounded-lines");
  struct Case {
    const char* name;
    const char* type;
    const char* dx;
    const char* dy;
  } cases[] = {{"ray.dxf", "RAY", "0.8", "0.6"},
               {"xline.dxf", "XLINE", "0.8", "0.6"},
               {"steep-ray.dxf", "RAY", "-0.6", "0.8"},
               {"steep-xline.dxf", "XLINE", "-0.6", "0.8"}};
  std::string command = std::string("'") + QUORVEL_RENDER + "' -o " + quoted(dir);
  for (const Case& c : cases) {
    std::ofstream(dir / c.name) << "0\nSECTION\n2\nENTITIES\n0\n" << c.type
                                << "\n8\n0\n10\n5\n20\n7\n30\n0\n11\n" << c.dx << "\n21\n" << c.dy
                                << "\n31\n0\n0\nENDSEC\n0\nEOF\n";
    command += " " + quoted(dir / c.name);
  }
  ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0) << command;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ink_test::readPixels(dir / (std::string(c.name) + ".png"), &w, &h, &rgba));
    int x0 = w, x1 = -1, y0 = h, y1 = -1;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        if (p[0] + p[1] + p[2] >= 3 * 128) continue;
        x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
    ASSERT_GE(x1, 0) << "nothing drawn";
    // The line reaches across the picture both ways, within its margins.
    EXPECT_LE(x0, w / 20);
    EXPECT_GE(x1, w - 1 - w / 20);
    EXPECT_LE(y0, h / 20);
    EXPECT_GE(y1, h - 1 - h / 20);
  }
}

}  // namespace
