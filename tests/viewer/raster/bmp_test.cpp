// The BMP reader on the bmpsuite: the good files within its coverage equal
// their reference renderings; the bad ones and those beyond it are refused.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win32/picture_budget.h"
#include "png_reference.h"
#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"
#include "viewer/raster/bmp.h"
#include "viewer/raster/pixcopy.h"
#include "tests/support/corpus.h"

namespace {

std::string suite(const std::string& name) {
  return (quorvel::test::corpusDir("bmp/pillow-bmpsuite") / name).string();
}

Result readBmp(const std::string& path, PixMap* pm) {
  const std::u16string wide = pathFromUtf8(std::filesystem::absolute(path).string());
  FileStream* s = nullptr;
  if (fsNewStream(&s, wide.c_str()) != 0) return -1;
  Result r = fsOpen(s, 0, false);
  if (r == 0) r = imgReadBmpPixMap(s, pm, nullptr, nullptr);
  fsClose(s);
  fsDisposeStream(s);
  return r;
}

TEST(BmpReader, GoodFilesEqualTheirReferences) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("bmp/pillow-bmpsuite"));
  // The 8-bit references were saved through a palette of their own that moves
  // some colours by one level (the files' own entry for red is ff2b00, the
  // reference's ff2a00); the others are exact.
  struct Case {
    const char* file;
    const char* reference;
    int slack;
  } cases[] = {{"g__pal1", "pal1", 0},         {"g__pal1bg", "pal1bg", 0},     {"g__pal1wb", "pal1", 0},
               {"g__pal4", "pal4", 0},         {"g__pal4rle", "pal4", 0},      {"g__pal8", "pal8", 1},
               {"g__pal8-0", "pal8", 1},       {"g__pal8rle", "pal8", 1},      {"g__pal8topdown", "pal8", 1},
               {"g__pal8os2", "pal8", 1},      {"g__pal8w124", "pal8w124", 1}, {"g__pal8w125", "pal8w125", 1},
               {"g__pal8w126", "pal8w126", 1}, {"g__rgb24", "rgb24", 0},       {"g__rgb24pal", "rgb24", 0},
               {"g__rgb32", "rgb24", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    PixMap pm = nullptr;
    ASSERT_EQ(readBmp(suite(std::string("bmp__") + c.file + ".bmp"), &pm), 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> ref = pngPixels(suite(std::string("bmp__html__") + c.reference + ".png"), &w, &h);
    ASSERT_FALSE(ref.empty());
    DeviceRect b;
    imgGetPixMapBounds(pm, &b);
    ASSERT_EQ(b.right, w);
    ASSERT_EQ(b.bottom, h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ColorQuad q;
        imgGetPixelColor(pm, DevicePoint{x, y}, &q);
        const uint32_t want = ref[static_cast<size_t>(y) * w + x];
        const int dr = std::abs(q.red - static_cast<int>(want >> 16)), dg = std::abs(q.green - static_cast<int>((want >> 8) & 255)),
                  db = std::abs(q.blue - static_cast<int>(want & 255));
        wrong += std::max({dr, dg, db}) > c.slack;
      }
    EXPECT_EQ(wrong, 0);
    imgDisposePixMap(&pm);
  }
}

TEST(BmpReader, BadFilesAndFilesBeyondTheCoverageAreRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("bmp/pillow-bmpsuite"));
  // 16-bit pixels, bit fields and the larger V4 and V5 headers are beyond
  // what the reader covers.
  for (const char* f : {"g__rgb16", "g__rgb16-565", "g__rgb32bf", "g__pal8v4", "g__pal8v5"}) {
    PixMap pm = nullptr;
    EXPECT_EQ(readBmp(suite(std::string("bmp__") + f + ".bmp"), &pm), resBmpBad) << f;
    EXPECT_EQ(pm, nullptr);
  }
  // The bad files: wrong structure is refused, a size the file cannot hold is
  // refused before anything is made, and damage to fields the reader does not use (planes,
  // densities, the file and palette sizes it does not consult, indices past
  // the palette, which give black) leaves an image.
  struct Bad {
    const char* file;
    Result result;
  } bad[] = {{"badbitcount", resBmpBad},   {"badheadersize", resBmpBad}, {"badwidth", resBmpBad},
             {"shortfile", resBmpBad},     {"reallybig", resBmpBad},     {"badplanes", 0},
             {"baddens1", 0},              {"baddens2", 0},              {"badfilesize", 0},
             {"badpalettesize", 0},        {"pal8badindex", 0},          {"badrle", 0}};
  for (const Bad& c : bad) {
    PixMap pm = nullptr;
    EXPECT_EQ(readBmp(suite(std::string("bmp__b__") + c.file + ".bmp"), &pm), c.result) << c.file;
    EXPECT_EQ(pm != nullptr, c.result == 0) << c.file;
    imgDisposePixMap(&pm);
  }
}

// A 40-byte-header file written by the test.
std::string writeBmp(const std::string& name, int32_t width, int32_t height, uint16_t bits, std::vector<uint8_t> palette,
                     std::vector<uint8_t> rows, int32_t pixelsPerMetre, bool offsetInReserved,
                     uint32_t compression = 0) {
  std::vector<uint8_t> b;
  auto put16 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  const uint32_t offset = 14 + 40 + static_cast<uint32_t>(palette.size());
  put16(0x4D42), put32(offset + static_cast<uint32_t>(rows.size())), put16(0), put16(offsetInReserved ? offset : 0);
  put32(offsetInReserved ? 0 : offset);
  put32(40), put32(static_cast<uint32_t>(width)), put32(static_cast<uint32_t>(height)), put16(1), put16(bits);
  put32(compression), put32(static_cast<uint32_t>(rows.size())), put32(static_cast<uint32_t>(pixelsPerMetre)),
      put32(static_cast<uint32_t>(pixelsPerMetre)), put32(0), put32(0);
  b.insert(b.end(), palette.begin(), palette.end());
  b.insert(b.end(), rows.begin(), rows.end());
  const std::string path = testing::TempDir() + name;
  FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(b.data(), 1, b.size(), f);
  std::fclose(f);
  return path;
}

TEST(BmpReader, HeaderFieldsPalettesAndResolution) {
  // An all-grey palette gives a grey map with it; the offset may sit in the
  // second reserved field; 2835 pixels per metre are 72 dpi.
  const std::vector<uint8_t> greys{0, 0, 0, 0, 255, 255, 255, 0};
  PixMap pm = nullptr;
  const std::u16string g = pathFromUtf8(writeBmp("grey.bmp", 2, 1, 8, greys, {1, 0, 0, 0}, 2835, true));
  FileStream* s = nullptr;
  ASSERT_EQ(fsNewStream(&s, g.c_str()), 0);
  ASSERT_EQ(fsOpen(s, 0, false), 0);
  uint32_t x = 0, y = 0;
  EXPECT_EQ(imgReadBmpPixMap(s, &pm, &x, &y), 0);
  fsClose(s);
  fsDisposeStream(s);
  EXPECT_EQ(imgGetPixMapType(pm), PixGray8);
  EXPECT_EQ(imgGetColorCount(imgGetPixMapColorTable(pm)), 2);
  EXPECT_EQ(x, 72u);
  ColorQuad q;
  imgGetPixelColor(pm, DevicePoint{0, 0}, &q);
  EXPECT_EQ(q.red, 255);
  imgDisposePixMap(&pm);
  // Black before white in a 1-bit palette: the bits turn so that set is dark.
  ASSERT_EQ(readBmp(writeBmp("mono.bmp", 8, 1, 1, greys, {0x0F, 0, 0, 0}, 0, false), &pm), 0);
  EXPECT_EQ(imgGetPixMapBuffer(pm)[0], 0xF0);
  imgGetPixelColor(pm, DevicePoint{0, 0}, &q);
  EXPECT_EQ(q.red, 0);
  imgDisposePixMap(&pm);
  // A colour entry gives a 32-bit map; a negative width no map at all.
  ASSERT_EQ(readBmp(writeBmp("colour.bmp", 1, 1, 8, {0, 0, 255, 0}, {0, 0, 0, 0}, 0, false), &pm), 0);
  EXPECT_EQ(imgGetPixMapType(pm), PixDirect32);
  imgDisposePixMap(&pm);
  EXPECT_EQ(readBmp(writeBmp("negative.bmp", -4, 1, 8, greys, {0, 0, 0, 0}, 0, false), &pm), resBmpBad);
  EXPECT_EQ(pm, nullptr);
}

// Runs that end the bitmap at once leave it blank, whatever its size: a
// valid file of a few bytes may stand for any bitmap, so it is bound by the
// decoding budget, not by its size. Rows of 1024 grey bytes and a budget of
// 4097 of them.
TEST(BmpReader, RunLengthFilesAreBoundByTheDecodingBudget) {
  const std::vector<uint8_t> greys{0, 0, 0, 0, 255, 255, 255, 0};
  const std::vector<uint8_t> runs{0, 1, 0, 0, 0, 0, 0, 0};  // end of bitmap
  setPictureBudget(size_t{1024} * 4097);
  for (const auto& [height, fits] : {std::pair{4097, true}, std::pair{4098, false}}) {
    PixMap pm = nullptr;
    const Result r = readBmp(writeBmp("runs.bmp", 1024, height, 8, greys, runs, 0, false, 1), &pm);
    EXPECT_EQ(r == 0, fits) << height;
    ASSERT_EQ(pm != nullptr, fits) << height;
    if (pm) {
      EXPECT_EQ(imgGetPixMapType(pm), PixGray8);
      ColorQuad q;
      imgGetPixelColor(pm, DevicePoint{1023, height - 1}, &q);
      EXPECT_EQ(q.red, 0);  // blank: the first colour
    }
    imgDisposePixMap(&pm);
  }
  setPictureBudget(0);
}

}  // namespace
