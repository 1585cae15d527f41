// Copying, converting, transforming and scaling pixel maps, on a corpus photo
// and on small maps whose every pixel is known.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <numbers>
#include <random>
#include <set>
#include <string>

#include "raster_fixture.h"
#include "viewer/raster/decode.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/scaledcopy.h"
#include "tests/support/corpus.h"

namespace {

// Runs copies, conversions, turns and scalings and checks the pixels either against exact values
// or against a bound worked out from the input. The photo tests reduce a 24-bit picture to fewer
// colours, copy it back to 24 bits and compare the two through colourAt; they are skipped without
// the corpus. The other tests use small maps or buffers with known contents. The scaler tests work
// on plain byte buffers with explicit strides instead of pixel maps. Maps from loadPhoto,
// imgNewPixMap and imgConvertPixMap are disposed of by the test that made them, while OwnedPixMap
// objects are not disposed of by hand.
std::string corpusFile(const std::string& name) { return quorvel::test::corpusDir(name).string(); }

// The corpus photo rgb-3c-8b (a PPM of 157 x 151) as a 24-bit map.
PixMap loadPhoto() {
  std::ifstream in(corpusFile("tiff/libtiff/rgb-3c-8b.ppm"), std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> w >> h >> max;
  // Skips the single whitespace byte after the maximum value, which the formatted reads leave in
  // the stream. Without this the pixel data would start one byte early and the size check below
  // would fail.
  in.get();
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(magic, "P6");
  EXPECT_EQ(bytes.size(), static_cast<size_t>(w) * h * 3);
  PixMap pm = nullptr;
  // Rectangles are given as top, left, bottom, right, so the height comes before the width.
  const DeviceRect b{0, 0, h, w};
  EXPECT_EQ(imgNewPixMap(&pm, PixDirect24, &b, nullptr), 0);
  // Copied line by line because the map pads its rows to four bytes and the PPM does not: 157
  // pixels take 471 bytes in the file and 472 in the map.
  for (int y = 0; y < h; ++y)
    std::memcpy(imgGetPixMapBuffer(pm) + static_cast<size_t>(y) * imgGetPixMapRowBytes(pm), bytes.data() + static_cast<size_t>(y) * w * 3,
                static_cast<size_t>(w) * 3);
  return pm;
}

// A failed read is reported as a test failure but does not stop the test; the colour starts
// zeroed, so the caller has a defined value to go on with.
ColorQuad colourAt(PixMap pm, int x, int y) {
  ColorQuad c{};
  EXPECT_EQ(imgGetPixelColor(pm, DevicePoint{x, y}, &c), 0);
  return c;
}

TEST(CopyAndConvert, ThePhotoThroughTheColourCubeAndBackStaysWithinHalfALevel) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpusFile("tiff/libtiff/rgb-3c-8b.ppm"));
  PixMap photo = loadPhoto();
  DeviceRect b;
  imgGetPixMapBounds(photo, &b);
  OwnedPixMap indexed(PixIndexed8, b.bottom, b.right);
  imgSetPixMapColorTable(indexed.pm, nullptr);  // no table: the copy builds a colour cube
  ASSERT_EQ(imgCopyPixels(photo, indexed.pm, &b, &b, 0, 0), 0);
  const ColorTable cube = imgGetPixMapColorTable(indexed.pm);
  const uint16_t n = imgGetColorCount(cube);
  // The cube has to fit 8-bit indices and still use most of them; 6 x 6 x 6 = 216 entries, for
  // instance, would lie within these limits.
  EXPECT_LE(n, 256);
  EXPECT_GE(n, 200);
  OwnedPixMap back(PixDirect24, b.bottom, b.right);
  ASSERT_EQ(imgCopyPixels(indexed.pm, back.pm, &b, &b, 0, 0), 0);
  // The widest level spacing of the cube bounds the error: half of it.
  int spacing = 0;
  // Collects the distinct levels of one channel in ascending order and keeps the widest gap
  // between neighbours over all three channels.
  for (int channel = 0; channel < 3; ++channel) {
    std::set<int> levels;
    for (uint16_t i = 0; i < n; ++i) {
      const ColorQuad c = imgColorAt(cube, i);
      levels.insert(channel == 0 ? c.red : channel == 1 ? c.green : c.blue);
    }
    for (auto it = std::next(levels.begin()); it != levels.end(); ++it) spacing = std::max(spacing, *it - *std::prev(it));
  }
  EXPECT_LE(spacing, 64);
  int worst = 0;
  for (int y = 0; y < b.bottom; ++y)
    for (int x = 0; x < b.right; ++x) {
      const ColorQuad o = colourAt(photo, x, y), r = colourAt(back.pm, x, y);
      worst = std::max({worst, std::abs(o.red - r.red), std::abs(o.green - r.green), std::abs(o.blue - r.blue)});
    }
  // A colour halfway between two levels is off by half the gap, and the 1 leaves room for
  // rounding. A gap of 51 would allow 51 / 2 + 1 = 26.
  EXPECT_LE(worst, spacing / 2 + 1);
  // No error at all would mean that the photo never lost colours on its way through the table.
  EXPECT_GT(worst, 0);
  imgDisposePixMap(&photo);
}

TEST(CopyAndConvert, ThePhotoDitheredToOneBitKeepsTheGreyOfEveryBlock) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpusFile("tiff/libtiff/rgb-3c-8b.ppm"));
  PixMap photo = loadPhoto();
  DeviceRect b;
  imgGetPixMapBounds(photo, &b);
  OwnedPixMap mono(PixMono1, b.bottom, b.right);
  ASSERT_EQ(imgCopyPixels(photo, mono.pm, &b, &b, kCopyDither, 0), 0);
  OwnedPixMap back(PixDirect24, b.bottom, b.right);
  ASSERT_EQ(imgCopyPixels(mono.pm, back.pm, &b, &b, 0, 0), 0);
  // Over each whole 16 x 16 block the dither spends every threshold once, so
  // the share of white follows the block's mean grey within the spread the
  // grey takes inside the block.
  for (int by = 0; by + 16 <= b.bottom; by += 16)
    for (int bx = 0; bx + 16 <= b.right; bx += 16) {
      // Only whole blocks are visited: 157 x 151 pixels give 9 x 9 of them, and the strips at the
      // right and bottom edges are left out.
      double grey = 0, white = 0;
      int lo = 255, hi = 0;
      for (int y = by; y < by + 16; ++y)
        for (int x = bx; x < bx + 16; ++x) {
          const ColorQuad o = colourAt(photo, x, y), r = colourAt(back.pm, x, y);
          // Green counts no more than red here, and blue counts half. Each division truncates, so
          // full white comes to 63 + 63 + 127 = 253, not 255.
          const int g = o.red / 4 + o.green / 4 + o.blue / 2;
          grey += g, lo = std::min(lo, g), hi = std::max(hi, g);
          EXPECT_TRUE(r.red == 0 || r.red == 255);
          white += r.red;
        }
      // Both sums cover 256 pixels, so the division gives means; 128 white pixels make 127.5. A
      // flat block may be off by 8, one whose grey runs from 100 to 140 by 8 + 20 = 28.
      EXPECT_NEAR(white / 256, grey / 256, 8 + (hi - lo) / 2.0) << bx << " " << by;
    }
  imgDisposePixMap(&photo);
}

TEST(Transform, AQuarterTurnOfThirtyByTenPutsEveryPixelInPlace) {
  for (PixelType type : {PixDirect32, PixIndexed8}) {
    SCOPED_TRACE(type);
    PixMap pm = nullptr;
    const DeviceRect b{0, 0, 10, 30};
    ASSERT_EQ(imgNewPixMap(&pm, type, &b, nullptr), 0);
    // The remainder applies to 30 * y alone, so values run from 1 to 210: they fit a byte and are
    // never 0, which sets them apart from cleared pixels. They do repeat, as (10, 0) and (0, 7)
    // are both 11.
    auto value = [](int x, int y) { return static_cast<uint8_t>(1 + x + 30 * y % 200); };
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 30; ++x) {
        uint8_t* row = imgGetPixMapBuffer(pm) + static_cast<size_t>(y) * imgGetPixMapRowBytes(pm);
        // Byte 0 of the pixel is left as the new map has it, and the check after the turn expects
        // 0 there.
        if (type == PixDirect32) row[4 * x + 1] = static_cast<uint8_t>(x), row[4 * x + 2] = static_cast<uint8_t>(y), row[4 * x + 3] = 7;
        else row[x] = value(x, y);
      }
    Matrix3 m;
    geoIdentityMatrix3(&m);
    geoRotateMatrix3(&m, std::numbers::pi / 2);
    // With 0 as the last argument the map takes the turned size, 30 x 10 becoming 10 x 30, so
    // bounds, buffer and row bytes are all fetched again afterwards.
    ASSERT_EQ(imgTransformPixMap(&pm, &m, 0), 0);
    DeviceRect nb;
    imgGetPixMapBounds(pm, &nb);
    EXPECT_EQ(nb.right, 10);
    EXPECT_EQ(nb.bottom, 30);
    // A quarter turn counter-clockwise: (x, y) goes to (y, 29 - x).
    int misplaced = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 30; ++x) {
        // The old column picks the new row and the old row the new column: (0, 0) is looked up at
        // column 0 of row 29, and (29, 9) at column 9 of row 0.
        const uint8_t* row = imgGetPixMapBuffer(pm) + static_cast<size_t>(29 - x) * imgGetPixMapRowBytes(pm);
        if (type == PixDirect32) misplaced += row[4 * y + 1] != x || row[4 * y + 2] != y || row[4 * y + 3] != 7 || row[4 * y] != 0;
        else misplaced += row[y] != value(x, y);
      }
    EXPECT_EQ(misplaced, 0);
    if (type == PixIndexed8) {
      EXPECT_EQ(imgGetColorCount(imgGetPixMapColorTable(pm)), 256);
    }
    imgDisposePixMap(&pm);
  }
}

TEST(Transform, KeepingTheSizeKeepsTheColourTable) {
  OwnedPixMap pm(PixGray8, 8, 8);
  const ColorTable table = imgGetPixMapColorTable(pm.pm);
  Matrix3 m;
  geoIdentityMatrix3(&m);
  geoRotateMatrix3(&m, std::numbers::pi);
  pm.row(0)[0] = 200;
  ASSERT_EQ(imgTransformPixMap(&pm.pm, &m, 1), 0);
  // Compares the handles, not the entries: the map has to keep the very same table.
  EXPECT_EQ(imgGetPixMapColorTable(pm.pm), table);
  EXPECT_EQ(imgGetColorCount(table), 256);
  EXPECT_EQ(pm.row(7)[7], 200);  // a half turn in place
}

// The triangle filter written out as the definition reads: per axis, tap
// weights from the tent, normalised to 16384, remainder to the centre tap.
std::vector<std::vector<double>> referenceWeights(int source, int destination, std::vector<int>* first) {
  // s is the scale and f half the tent's width in source pixels. f grows with the reduction and
  // never drops below 1: 37 to 13 gives s = 0.351 and f = 2.846.
  const double s = static_cast<double>(destination) / source, f = std::max(1.0, 1.0 / s);
  std::vector<std::vector<double>> all;
  for (int p = 0; p < destination; ++p) {
    // The centre of the output pixel in source coordinates. For 37 to 13, pixel 0 has c = 1.423,
    // so lo is clamped to 0 and hi is 4: taps 0 to 3.
    const double c = (p + 0.5) / s;
    const int lo = std::max(static_cast<int>(c - f + 0.5), 0), hi = std::min(static_cast<int>(c + f + 0.5), source);
    std::vector<double> w;
    double sum = 0;
    // A first pass finds the sum and a second divides by it, so the weights add up to 1 even where
    // the border cuts taps off.
    for (int i = lo; i < hi; ++i) sum += std::max(0.0, 1.0 - std::fabs((i + 0.5 - c) / f));
    for (int i = lo; i < hi; ++i) w.push_back(std::max(0.0, 1.0 - std::fabs((i + 0.5 - c) / f)) / sum);
    // Appends one entry per output pixel, so the caller has to pass an empty vector for the
    // indices to match.
    first->push_back(lo);
    all.push_back(w);
  }
  return all;
}

TEST(Scaler, SmoothReductionMatchesTheTriangleFilterWithinOneLevel) {
  const int sw = 37, sh = 23, dw = 13, dh = 9;
  // A fixed seed gives the same source bytes on every run.
  std::mt19937 rng(7);
  std::vector<uint8_t> src(static_cast<size_t>(40) * sh);
  for (uint8_t& v : src) v = static_cast<uint8_t>(rng() & 255);
  std::vector<uint8_t> dst(static_cast<size_t>(16) * dh, 0);
  const DeviceRect sr{0, 0, sh, sw}, dr{0, 0, dh, dw};
  // The strides of 40 and 16 are wider than the 37 and 13 pixels used, so mixing up width and
  // stride would show.
  imgScalePixels(src.data(), 40, 8, dst.data(), 16, 8, &sr, &dr, &dr, true);
  std::vector<int> fx, fy;
  const auto wx = referenceWeights(sw, dw, &fx), wy = referenceWeights(sh, dh, &fy);
  for (int y = 0; y < dh; ++y)
    for (int x = 0; x < dw; ++x) {
      double v = 0;
      for (size_t j = 0; j < wy[y].size(); ++j)
        for (size_t i = 0; i < wx[x].size(); ++i) v += wy[y][j] * wx[x][i] * src[static_cast<size_t>(fy[y] + j) * 40 + fx[x] + i];
      // The filter is separable: each tap's weight is its row weight times its column weight. The
      // tolerance of one level absorbs rounding to whole bytes.
      EXPECT_NEAR(dst[static_cast<size_t>(y) * 16 + x], v, 1.0) << x << " " << y;
    }
}

TEST(Scaler, NearestLeavesZeroPixelsOutAndTinyScalesDrawNothing) {
  const std::vector<uint8_t> src{0, 9, 0, 0};
  // Filled with 5 to show which bytes are written. At twice the width the source 0 leaves two
  // bytes alone and the 9 fills two; the last four lie outside the rectangle.
  std::vector<uint8_t> dst(8, 5);
  const DeviceRect sr{0, 0, 1, 2}, dr{0, 0, 1, 4};
  imgScalePixels(src.data(), 4, 8, dst.data(), 8, 8, &sr, &dr, &dr, false);
  EXPECT_EQ(dst, (std::vector<uint8_t>{5, 5, 9, 9, 5, 5, 5, 5}));
  // A source without zeros, so anything drawn would replace a 5.
  std::vector<uint8_t> big(100000, 1), out(8, 5);
  const DeviceRect wide{0, 0, 1, 100000}, two{0, 0, 1, 2};
  imgScalePixels(big.data(), 100000, 8, out.data(), 8, 8, &wide, &two, &two, false);
  EXPECT_EQ(out, std::vector<uint8_t>(8, 5));  // 2 / 100000 is below 0.0001
}

TEST(CopyPixels, MonoIntoDeepScalesAndExpandsInOneCall) {
  OwnedPixMap mono(PixMono1, 10, 10), deep(PixDirect32, 20, 20);
  mono.row(0)[0] = 0x80;  // (0, 0) black
  const DeviceRect s{0, 0, 10, 10}, d{0, 0, 20, 20};
  ASSERT_EQ(imgCopyPixels(mono.pm, deep.pm, &s, &d, 0, 0), 0);
  EXPECT_EQ(deep.pixel(0, 0), 0u);
  EXPECT_EQ(deep.pixel(1, 1), 0u);
  EXPECT_EQ(deep.pixel(2, 1), 0x00FFFFFFu);
  EXPECT_EQ(deep.pixel(19, 19), 0x00FFFFFFu);
  // A source cut by its bounds shrinks the destination with it.
  OwnedPixMap small(PixDirect32, 4, 4);
  // Ten source pixels map onto four, a scale of 0.4. The five columns and rows before the source's
  // edge take up 5 * 0.4 = 2 destination pixels, which stay white as in a new map.
  const DeviceRect beyond{-5, -5, 5, 5}, into{0, 0, 4, 4};
  ASSERT_EQ(imgCopyPixels(mono.pm, small.pm, &beyond, &into, 0, 0), 0);
  EXPECT_EQ(small.pixel(2, 2), 0u);  // source (0, 0) lands at (2, 2)
  EXPECT_EQ(small.pixel(1, 1), 0x00FFFFFFu);
  const DeviceRect none{0, 0, 0, 4};
  EXPECT_EQ(imgCopyPixels(mono.pm, small.pm, &none, &into, 0, 0), -1);
}

TEST(CopyPixels, TransferModesApplyThroughTheIntermediateBuffer) {
  OwnedPixMap grey(PixGray8, 1, 4), deep(PixDirect32, 1, 4);
  for (int x = 0; x < 4; ++x) grey.row(0)[x] = static_cast<uint8_t>(x * 80);
  const DeviceRect r{0, 0, 1, 4};
  ASSERT_EQ(imgCopyPixels(grey.pm, deep.pm, &r, &r, 3, 0), 0);  // XOR onto white
  EXPECT_EQ(deep.pixel(0, 0), 0x00000000u);                     // white ^ white
  // In a new grey map 0 is white, so 240 shows as 15, and 255 ^ 15 = 240.
  EXPECT_EQ(deep.pixel(3, 0) & 0xFF, 255u ^ (255u - 240u));
}

TEST(Convert, TheSameTypeGivesAnIdenticalCopyWithItsOwnTable) {
  OwnedPixMap pm(PixIndexed8, 3, 5);
  ColorTable t = nullptr;
  ASSERT_EQ(imgNewGrayRamp(&t, kEntryBgrx, 16, 1), 0);
  imgSetPixMapColorTable(pm.pm, t);
  for (int x = 0; x < 5; ++x) pm.row(1)[x] = static_cast<uint8_t>(x * 3);
  PixMap copy = nullptr;
  ASSERT_EQ(imgConvertPixMap(pm.pm, &copy, 0), 0);
  EXPECT_NE(imgGetPixMapColorTable(copy), t);
  EXPECT_TRUE(imgSameColorTables(imgGetPixMapColorTable(copy), t));
  // Five 8-bit pixels take a row of 8 bytes, so the comparison covers three whole rows with their
  // padding.
  EXPECT_EQ(std::memcmp(imgGetPixMapBuffer(copy), imgGetPixMapBuffer(pm.pm), 3 * 8), 0);
  imgDisposePixMap(&copy);
  EXPECT_EQ(imgConvertPixMap(nullptr, &copy, 0), -1);
  // Changes the type of the map in place; the indices are turned into colours through the table
  // set above.
  ASSERT_EQ(imgResizePixMap(pm.pm, PixDirect32), 0);
  EXPECT_EQ(imgGetPixMapType(pm.pm), PixDirect32);
  EXPECT_EQ(pm.pixel(4, 1), 0x00CCCCCCu);  // index 12 of the 16-step ramp: 12 * 17
}

TEST(PixelColor, EachTypeAndTheEdges) {
  OwnedPixMap mono(PixMono1, 2, 3);
  // Without a table a set bit still reads as black and a clear one as white.
  imgSetPixMapColorTable(mono.pm, nullptr);
  mono.row(0)[0] = 0x80;
  EXPECT_EQ(colourAt(mono.pm, 0, 0).red, 0);
  EXPECT_EQ(colourAt(mono.pm, 1, 0).red, 255);
  ColorQuad c;
  // The map is 3 wide and 2 high: x = 3, y = 2 and x = -1 each lie just outside, while (2, 1) is
  // the last pixel inside.
  EXPECT_EQ(imgGetPixelColor(mono.pm, DevicePoint{3, 0}, &c), -1);
  EXPECT_EQ(imgGetPixelColor(mono.pm, DevicePoint{2, 2}, &c), -1);
  EXPECT_EQ(imgGetPixelColor(mono.pm, DevicePoint{-1, 0}, &c), -1);
  EXPECT_EQ(imgGetPixelColor(mono.pm, DevicePoint{2, 1}, &c), 0);
  OwnedPixMap sixteen(PixDirect16, 1, 1);
  // The high byte comes first: 0x7C1F holds 5 bits per channel, and a full 31 widens to 255.
  sixteen.row(0)[0] = 0x7C, sixteen.row(0)[1] = 0x1F;  // red 31, green 0, blue 31
  c = colourAt(sixteen.pm, 0, 0);
  EXPECT_EQ(c.red, 255);
  EXPECT_EQ(c.green, 0);
  EXPECT_EQ(c.blue, 255);
  OwnedPixMap rgb(PixDirect24, 1, 1);
  rgb.row(0)[0] = 1, rgb.row(0)[1] = 2, rgb.row(0)[2] = 3;
  c = colourAt(rgb.pm, 0, 0);
  EXPECT_EQ(c.red, 1);
  EXPECT_EQ(c.blue, 3);
}

}  // namespace
