// Pixmaps: PNG in and out, the rectangle copy and its buffer bound, the side
// bound, and every file of the PngSuite read or refused as a whole.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/orvik/pixmap.h"
#include "tests/support/test_env.h"
#include "tests/support/corpus.h"

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(Pixmap, PNGRoundTripAndRectangleCopy) {
  const uint32_t pixels[6] = {0xFF0000, 0x00FF00, 0x0000FF, 0x123456, 0xFFFFFF, 0x000000};
  IPixmap* p = opmNewPixmap(pixels, 3, 2);
  ASSERT_NE(p, nullptr);
  const std::vector<uint8_t> png = opmPixmapToPNG(p);
  ASSERT_GT(png.size(), 8u);
  IPixmap* back = opmPixmapFromPNG(png.data(), png.size());
  ASSERT_NE(back, nullptr);
  LONG depth = 0, w = 0, h = 0;
  ASSERT_EQ(back->GetInfo(&depth, &w, &h), S_OK);
  EXPECT_EQ(depth, 24);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 2);
  const uint32_t* native = nullptr;
  ASSERT_EQ(back->GetNativePixels(&native), S_OK);
  EXPECT_TRUE(std::equal(pixels, pixels + 6, native));
  // The lower right 2 x 1: 6 bytes exactly; one fewer is refused.
  uint8_t rect[6] = {};
  EXPECT_EQ(back->CopyRect(1, 1, 3, 2, 5, rect), E_INVALIDARG);
  ASSERT_EQ(back->CopyRect(1, 1, 3, 2, 6, rect), S_OK);
  EXPECT_EQ(std::vector<uint8_t>(rect, rect + 6), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0, 0, 0}));
  EXPECT_EQ(back->CopyRect(0, 0, 4, 1, 64, rect), E_INVALIDARG);  // past the right edge
  EXPECT_EQ(back->CopyRect(2, 0, 2, 1, 64, rect), E_INVALIDARG);  // empty
  back->Release();
  p->Release();
  EXPECT_TRUE(opmPixmapToPNG(nullptr).empty());
  EXPECT_EQ(opmPixmapFromPNG(png.data(), 7), nullptr);
}

TEST(Pixmap, SidesAreBoundedAtTheEdge) {
  std::vector<uint32_t> row(size_t(kPixmapMaxSide) + 1, 0x808080);
  IPixmap* widest = opmNewPixmap(row.data(), kPixmapMaxSide, 1);
  ASSERT_NE(widest, nullptr);
  widest->Release();
  EXPECT_EQ(opmNewPixmap(row.data(), kPixmapMaxSide + 1, 1), nullptr);
  EXPECT_EQ(opmNewPixmap(row.data(), 0, 1), nullptr);
  IPixmap* empty = opmNewEmptyPixmap();
  LONG depth = 0, w = 1, h = 1;
  ASSERT_EQ(empty->GetInfo(&depth, &w, &h), S_OK);
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(opmPixmapToPNG(empty).empty());
  empty->Release();
}

TEST(Pixmap, ThePngSuiteIsReadOrRefusedWhole) {
  const auto dir = quorvel::test::corpusDir("png/pngsuite");
  QUORVEL_SKIP_WITHOUT_CORPUS(dir);
  int read = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    const std::vector<uint8_t> bytes = readFile(entry.path());
    IPixmap* p = opmPixmapFromPNG(bytes.data(), bytes.size());
    const std::string name = entry.path().filename().string();
    if (name[0] == 'x') {  // the corrupt files
      EXPECT_EQ(p, nullptr) << name;
    } else {
      EXPECT_NE(p, nullptr) << name;
    }
    if (!p) {
      ++refused;
      continue;
    }
    ++read;
    LONG depth = 0, w = 0, h = 0;
    EXPECT_EQ(p->GetInfo(&depth, &w, &h), S_OK);
    EXPECT_GT(w, 0);
    p->Release();
  }
  EXPECT_GT(read, 100);
  EXPECT_GT(refused, 5);
}

}  // namespace
