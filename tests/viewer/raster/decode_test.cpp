// The decode job: its methods, sample unpacking, colour models and the size
// checks, on blocks written by hand.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "raster_fixture.h"
#include "viewer/raster/decode.h"

namespace {

struct Job {
  RasterDescriptor d;
  explicit Job(PixMap pm, RasterCompression method, int bits = 1, int samples = 1) {
    d.pixMap = pm;
    d.compression = method;
    d.samplesPerPixel = static_cast<uint8_t>(samples);
    for (uint8_t& b : d.bitsPerSample) b = static_cast<uint8_t>(bits);
  }
  ~Job() { imgEndRasterDecode(&d); }
  Result run(const std::vector<uint8_t>& data, DeviceRect rect) {
    d.data = data.data();
    d.available = d.length = static_cast<uint32_t>(data.size());
    d.rect = rect;
    return imgDecodeRaster(&d);
  }
};

// LZW codes written most significant bit first, the width growing as the
// decoder's table does: `early` codes before the limit.
std::vector<uint8_t> lzwCodes(const std::vector<uint32_t>& codes, int early) {
  std::vector<uint8_t> out;
  size_t bit = 0;
  int width = 9;
  uint32_t next = 258, limit = 512;
  bool first = true;
  for (uint32_t code : codes) {
    for (int i = width - 1; i >= 0; --i, ++bit) {
      if (bit % 8 == 0) out.push_back(0);
      if ((code >> i) & 1) out.back() |= static_cast<uint8_t>(0x80 >> (bit % 8));
    }
    if (code == 256) {
      width = 9, next = 258, limit = 512, first = true;
      continue;
    }
    if (code == 257) continue;
    if (!first && ++next + early >= limit) {
      limit *= 2;
      if (limit <= 4096) ++width;
    }
    first = false;
  }
  return out;
}

TEST(DecodeLzw, ClearIsRequiredAndEndOfInformationIsNot) {
  struct Case {
    std::vector<uint32_t> codes;
    int width;
    std::vector<uint8_t> expected;
  } cases[] = {
      {{256, 'A', 'B', 257}, 2, {'A', 'B'}},
      {{256, 'A', 'B'}, 2, {'A', 'B'}},            // no End of Information, output filled
      {{'A', 'B', 257}, 2, {0, 0}},                // no Clear: nothing decoded
      {{256, 'A', 258, 257}, 3, {'A', 'A', 'A'}},  // a code equal to the next one
      {{256, 'A', 'B', 258, 257}, 4, {'A', 'B', 'A', 'B'}},
  };
  for (const auto& c : cases) {
    OwnedPixMap pm(PixGray8, 1, c.width);
    Job job(pm.pm, kRasterLzw, 8);
    EXPECT_EQ(job.run(lzwCodes(c.codes, 1), {0, 0, 1, c.width}), 0);
    std::vector<uint8_t> got(pm.row(0), pm.row(0) + c.width);
    if (c.expected[0] == 0) EXPECT_EQ(got, std::vector<uint8_t>(static_cast<size_t>(c.width), 0));
    else EXPECT_EQ(got, c.expected);
  }
}

TEST(DecodeLzw, BothWidthSwitchesDecodePastTheFirstSwitch) {
  // 600 literal codes grow the table past 511 codes, so the width switches.
  std::vector<uint32_t> codes{256};
  std::vector<uint8_t> expected;
  for (int i = 0; i < 600; ++i) codes.push_back(static_cast<uint32_t>(i * 7 % 256)), expected.push_back(static_cast<uint8_t>(i * 7 % 256));
  codes.push_back(257);
  for (int early : {1, 2}) {
    SCOPED_TRACE(early);
    OwnedPixMap pm(PixGray8, 1, 600);
    Job job(pm.pm, kRasterLzw, 8);
    EXPECT_EQ(job.run(lzwCodes(codes, early), {0, 0, 1, 600}), 0);
    EXPECT_EQ(std::vector<uint8_t>(pm.row(0), pm.row(0) + 600), expected);
  }
}

TEST(DecodeLzw, HorizontalDifferencingAddsModuloTheSampleWidth) {
  // 4-bit samples 1, 15, 1 (bytes 0x1F 0x10) store 1, 0, 1.
  OwnedPixMap pm(PixGray8, 1, 3);
  Job job(pm.pm, kRasterLzwDifferenced, 4);
  EXPECT_EQ(job.run(lzwCodes({256, 0x1F, 0x10, 257}, 1), {0, 0, 1, 3}), 0);
  EXPECT_EQ(pm.byte(0, 0), 1);
  EXPECT_EQ(pm.byte(1, 0), 0);
  EXPECT_EQ(pm.byte(2, 0), 1);
}

TEST(DecodePackBits, RunsLiteralsAndTheNoOpAreCutAtTheRowEnd) {
  struct Case {
    std::vector<uint8_t> data;
    std::vector<uint8_t> row0, row1;
  } cases[] = {
      {{0x80, 0x02, 1, 2, 3, 0xFE, 9, 0x00, 4}, {1, 2, 3, 9}, {4, 0, 0, 0}},  // -128 writes nothing
      {{0xF9, 7, 0x01, 5, 6}, {7, 7, 7, 7}, {5, 6, 0, 0}},           // a run of 8 stops at 4
      {{0x05, 1, 2, 3, 4, 5, 6, 0x00, 8}, {1, 2, 3, 4}, {8, 0, 0, 0}}, // a literal of 6 stops at 4
  };
  for (const auto& c : cases) {
    OwnedPixMap pm(PixGray8, 2, 4);
    for (int y = 0; y < 2; ++y) std::fill(pm.row(y), pm.row(y) + 4, 0xAA);
    Job job(pm.pm, kRasterPackBits, 8);
    EXPECT_EQ(job.run(c.data, {0, 0, 2, 4}), 0);
    EXPECT_EQ(std::vector<uint8_t>(pm.row(0), pm.row(0) + 4), c.row0);
    EXPECT_EQ(std::vector<uint8_t>(pm.row(1), pm.row(1) + 4), c.row1);
  }
}

TEST(DecodeBmpRuns, PairsLiteralsAndDeltasStayInTheRow) {
  struct Case {
    RasterCompression method;
    std::vector<uint8_t> data;
    Result result;
    std::vector<uint8_t> row;
    BmpRunState state;
  } cases[] = {
      {kRasterBmpRle8, {0x03, 0x41, 0x00, 0x00}, 0, {0x41, 0x41, 0x41, 0, 0, 0}, {0, 0, 4, 0}},
      {kRasterBmpRle8, {0x09, 0x07, 0x00, 0x00}, 0, {7, 7, 7, 7, 7, 7}, {0, 0, 4, 0}},        // run cut at 6
      {kRasterBmpRle8, {0x00, 0x08, 1, 2, 3, 4, 5, 6, 7, 8, 0x00, 0x01}, 0, {1, 2, 3, 4, 5, 6}, {0, 0, 12, 1}},
      {kRasterBmpRle8, {0x00, 0x03, 1, 2, 3, 0, 0x00, 0x00}, 0, {1, 2, 3, 0, 0, 0}, {0, 0, 8, 0}},  // odd literal: pad
      {kRasterBmpRle8, {0x01, 5, 0x00, 0x02, 3, 0, 0x01, 6, 0x00, 0x00}, 0, {5, 0, 0, 0, 6, 0}, {0, 0, 10, 0}},
      {kRasterBmpRle8, {0x01, 5, 0x00, 0x02, 9, 0, 0x01, 6, 0x00, 0x00}, 0, {5, 0, 0, 0, 0, 0}, {0, 0, 10, 0}},  // past the row end
      {kRasterBmpRle8, {0x01, 5, 0x00, 0x02, 2, 1}, 0, {5, 0, 0, 0, 0, 0}, {3, 1, 6, 0}},  // delta down: next x 3
      {kRasterBmpRle8, {0x01, 5, 0x00, 0x02, 0, 3}, 0, {5, 0, 0, 0, 0, 0}, {1, 3, 6, 1}},  // past the last row
      {kRasterBmpRle4, {0x05, 0x12, 0x00, 0x00}, 0, {1, 2, 1, 2, 1, 0}, {0, 0, 4, 0}},
      {kRasterBmpRle8, {0x03, 0x41, 0x00}, resBadRuns, {0x41, 0x41, 0x41, 0, 0, 0}, {0, 0, 2, 0}},
  };
  for (const auto& c : cases) {
    OwnedPixMap pm(PixGray8, 3, 6);
    std::fill(pm.row(0), pm.row(0) + 6, 0xAA);
    Job job(pm.pm, c.method, c.method == kRasterBmpRle4 ? 4 : 8);
    EXPECT_EQ(job.run(c.data, {0, 0, 1, 6}), c.result);
    EXPECT_EQ(std::vector<uint8_t>(pm.row(0), pm.row(0) + 6), c.row);
    const BmpRunState s = imgGetBmpRunState(&job.d);
    EXPECT_EQ(s.xStart, c.state.xStart);
    EXPECT_EQ(s.rowsToSkip, c.state.rowsToSkip);
    EXPECT_EQ(s.consumed, c.state.consumed);
    EXPECT_EQ(s.endOfBitmap, c.state.endOfBitmap);
    EXPECT_EQ(job.d.length, std::min<uint32_t>(c.state.consumed, static_cast<uint32_t>(c.data.size())));
  }
}

TEST(DecodeBmpRuns, ThePendingXStartBeginsTheNextRow) {
  OwnedPixMap pm(PixGray8, 3, 6);
  Job job(pm.pm, kRasterBmpRle8, 8);
  EXPECT_EQ(job.run({0x00, 0x02, 2, 1}, {0, 0, 1, 6}), 0);
  EXPECT_EQ(job.run({0x02, 9, 0x00, 0x00}, {1, 0, 2, 6}), 0);
  EXPECT_EQ(std::vector<uint8_t>(pm.row(1), pm.row(1) + 6), (std::vector<uint8_t>{0, 0, 9, 9, 0, 0}));
}

std::string rowBits(const OwnedPixMap& pm, int y, int w) {
  std::string s;
  for (int x = 0; x < w; ++x) s += static_cast<char>('0' + pm.bit(x, y));
  return s;
}

TEST(DecodeCcitt, HuffmanRowsEitherRunOnOrStartOnAByte) {
  // Width 8: white 2 (0111), black 3 (10), white 3 (1000); then 8 white (10011).
  struct Case {
    uint32_t continuous;
    std::string bits;
  } cases[] = {{1, "0111 10 1000 10011"}, {0, "0111 10 1000 000000 10011"}};
  for (const auto& c : cases) {
    OwnedPixMap pm(PixMono1, 2, 8);
    Job job(pm.pm, kRasterHuffman);
    job.d.ccittContinuous = c.continuous;
    EXPECT_EQ(job.run(bitString(c.bits), {0, 0, 2, 8}), 0);
    EXPECT_EQ(rowBits(pm, 0, 8), "00111000");
    EXPECT_EQ(rowBits(pm, 1, 8), "00000000");
  }
}

TEST(DecodeCcitt, MakeUpCodesAddUpAndRunsStopAtTheRowEnd) {
  // White 64 + 2 (11011 0111), black 1728 + 0 (0000001100101 0000110111): a
  // black run far past the row's 70 pixels.
  OwnedPixMap pm(PixMono1, 1, 70);
  Job job(pm.pm, kRasterHuffman);
  EXPECT_EQ(job.run(bitString("11011 0111 0000001100101 0000110111"), {0, 0, 1, 70}), 0);
  EXPECT_EQ(rowBits(pm, 0, 70), std::string(66, '0') + "1111");
}

TEST(DecodeCcitt, Group3SkipsEolsAndAnEolInsideTheRowLeavesItWhite) {
  // Row 0: EOL, white 2, black 3, then an EOL before the row is full.
  // Row 1 (after it): a spare EOL, white 8.
  OwnedPixMap pm(PixMono1, 2, 8);
  Job job(pm.pm, kRasterGroup3);
  job.d.ccittContinuous = 1;
  EXPECT_EQ(job.run(bitString("000000000001 0111 10 000000000001 000000000001 10011"), {0, 0, 2, 8}), 0);
  EXPECT_EQ(rowBits(pm, 0, 8), "00111000");
  EXPECT_EQ(rowBits(pm, 1, 8), "00000000");
}

TEST(DecodeCcitt, Group4EndsAtTheEndOfFacsimileBlock) {
  // Row 0 horizontal (white 2, black 3) and V0; row 1 three V0 copying it;
  // then EOFB, and codes that would blacken row 2 if decoding went on.
  OwnedPixMap pm(PixMono1, 3, 8);
  Job job(pm.pm, kRasterGroup4);
  EXPECT_EQ(job.run(bitString("001 0111 10 1  111  000000000001 000000000001  001 00110101 000101"), {0, 0, 3, 8}), 0);
  EXPECT_EQ(rowBits(pm, 0, 8), "00111000");
  EXPECT_EQ(rowBits(pm, 1, 8), "00111000");
  EXPECT_EQ(rowBits(pm, 2, 8), "00000000");
}

TEST(DecodeRunLists, RowsMustBeFilledExactly) {
  struct Case {
    RasterCompression method;
    uint32_t alignment;
    std::string bits;
    Result result;
  } cases[] = {
      // 4-bit counts, 1-bit values; rows of 6 on 16-bit boundaries.
      {kRasterRunList, 0, "0010 1 0100 0 000000 0110 1 000000", 0},
      {kRasterRunList, 0, "0111 1", resBadRuns},        // 7 pixels in a row of 6
      {kRasterRunList, 0, "0010 1", resBadRuns},        // the data runs out
      // Aligned to 4: rows count 8 pixels, the last two are not written.
      {kRasterRunListAligned, 4, "0010 1 0110 0 1000 1", 0},
  };
  for (const auto& c : cases) {
    OwnedPixMap pm(PixMono1, 2, 6);
    Job job(pm.pm, c.method);
    job.d.runCountBits = 4;
    job.d.rowAlignment = c.alignment;
    EXPECT_EQ(job.run(bitString(c.bits), {0, 0, 2, 6}), c.result);
    if (c.result == 0) {
      EXPECT_EQ(rowBits(pm, 0, 6), "110000");
      EXPECT_EQ(rowBits(pm, 1, 6), "111111");
    }
  }
}

TEST(DecodeSamples, SeveralSamplesAreRescaledAndOneSampleKeepsItsValue) {
  // 2-bit samples 3 and 1 (0b11 01 ..): 255 and 85 as colour samples, 3 alone.
  OwnedPixMap colour(PixDirect32, 1, 1);
  Job several(colour.pm, kRasterUncompressed, 2, 3);
  several.d.colorModel = kModelRgb;
  EXPECT_EQ(several.run({0b11011100}, {0, 0, 1, 1}), 0);
  EXPECT_EQ(colour.pixel(0, 0), 0x00FF55FFu);
  OwnedPixMap grey(PixGray8, 1, 2);
  Job one(grey.pm, kRasterUncompressed, 2, 1);
  EXPECT_EQ(one.run({0b11010000}, {0, 0, 1, 2}), 0);
  EXPECT_EQ(grey.byte(0, 0), 3);
  EXPECT_EQ(grey.byte(1, 0), 1);
}

// The L*a*b* pixel by the formulas: f(Y) from the lightness, f(X) and f(Z)
// from a* / 500 and b* / 200 in the same 0-255 scale, cubed and shifted, then
// through the XYZ-to-RGB matrix.
uint32_t labByFormula(int model, uint8_t L, int8_t a, int8_t b) {
  const double scale = model == kModelLabAlt ? 25500.0 / 27840.0 : 100.0 / 116.0;
  const int fy = std::min(255, static_cast<int>(L * scale + 35.0));
  auto clampByte = [](int v) { return v < 0 ? 0 : (v > 255 ? 255 : v); };
  const int fx = clampByte(fy + a * 255 / 500), fz = clampByte(fy - b * 255 / 200);
  auto cube = [](int v) { return (v * v * v) >> 16; };
  const double X = cube(fx), Y = cube(fy), Z = cube(fz);
  const double m[9] = {1.91037, -0.533769, -0.289132, -0.984444, 1.99852, -0.027851, 0.058482, -0.118724, 0.901745};
  uint32_t rgb = 0;
  for (int k = 0; k < 3; ++k) rgb = rgb << 8 | static_cast<uint32_t>(clampByte(static_cast<int>(X * m[3 * k] + Y * m[3 * k + 1] + Z * m[3 * k + 2])));
  return rgb;
}

TEST(DecodeColourModels, LabVariantsAndCmykFollowTheirFormulas) {
  const uint8_t lab[][3] = {{255, 0, 0}, {0, 0, 0}, {128, 40, 0xD8}, {200, 0x90, 100}, {60, 127, 0x80}};
  for (uint16_t model : {kModelLab, kModelLabAlt}) {
    OwnedPixMap pm(PixDirect32, 1, 5);
    Job job(pm.pm, kRasterUncompressed, 8, 3);
    job.d.colorModel = model;
    std::vector<uint8_t> data;
    for (const auto& p : lab) data.insert(data.end(), p, p + 3);
    EXPECT_EQ(job.run(data, {0, 0, 1, 5}), 0);
    for (int i = 0; i < 5; ++i) {
      const uint32_t want = labByFormula(model, lab[i][0], static_cast<int8_t>(lab[i][1]), static_cast<int8_t>(lab[i][2]));
      const uint32_t got = pm.pixel(i, 0);
      for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(static_cast<int>((got >> (8 * k)) & 255), static_cast<int>((want >> (8 * k)) & 255), 1)
            << "model " << model << " pixel " << i;
      EXPECT_EQ(got >> 24, 0u);
    }
  }
  OwnedPixMap pm(PixDirect32, 1, 3);
  Job cmyk(pm.pm, kRasterUncompressed, 8, 4);
  cmyk.d.colorModel = kModelCmyk;
  EXPECT_EQ(cmyk.run({10, 20, 30, 255, 0, 255, 128, 0, 10, 20, 30, 51}, {0, 0, 1, 3}), 0);
  EXPECT_EQ(pm.pixel(0, 0), 0x00000000u);  // full black leaves no colour
  EXPECT_EQ(pm.pixel(1, 0), 0x00FF007Fu);  // no black: the inks alone
  EXPECT_EQ(pm.pixel(2, 0), 0x00C4BCB4u);  // (255 - ink) x (255 - 51) / 255
}

TEST(DecodeColourModels, PaletteIndicesBeyondTheTableGiveBlack) {
  ColorTable palette = nullptr;
  ASSERT_EQ(imgNewColorTable(&palette, kEntryBgrx, 2), 0);
  imgSetColorTableEntry(palette, 1, ColorQuad{30, 20, 10, 0});
  OwnedPixMap pm(PixDirect32, 1, 3);
  Job job(pm.pm, kRasterUncompressed, 8);
  job.d.palette = palette;
  EXPECT_EQ(job.run({1, 2, 255}, {0, 0, 1, 3}), 0);
  EXPECT_EQ(pm.pixel(0, 0), 0x000A141Eu);
  EXPECT_EQ(pm.pixel(1, 0), 0u);
  EXPECT_EQ(pm.pixel(2, 0), 0u);
  imgDisposeColorTable(&palette);
}

// A block placed to the right of the map's left edge, on 24- and 32-bit maps:
// the last entry of the table keeps its colour, the first index past it is black,
// and the columns left of the block stay as they were.
TEST(DecodeColourModels, PaletteBlocksKeepChannelOrderAndTheirPlace) {
  ColorTable palette = nullptr;
  ASSERT_EQ(imgNewColorTable(&palette, kEntryBgrx, 3), 0);
  imgSetColorTableEntry(palette, 0, ColorQuad{1, 2, 3, 0});  // blue, green, red
  imgSetColorTableEntry(palette, 2, ColorQuad{200, 100, 50, 0});
  for (PixelType type : {PixDirect24, PixDirect32}) {
    SCOPED_TRACE(int(type));
    OwnedPixMap pm(type, 2, 4);
    const size_t size = type == PixDirect24 ? 3 : 4;
    std::memset(pm.row(0), 0x55, pm.rec().rowBytes);
    std::memset(pm.row(1), 0x55, pm.rec().rowBytes);
    Job job(pm.pm, kRasterUncompressed, 8);
    job.d.palette = palette;
    ASSERT_EQ(job.run({2, 3, 0, 0, 2, 3}, {0, 1, 2, 4}), 0);
    auto rgb = [&](int32_t x, int32_t y) {
      const uint8_t* p = pm.row(y) + size * static_cast<size_t>(x) + (size - 3);
      return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    };
    EXPECT_EQ(rgb(0, 0), 0x555555u);
    EXPECT_EQ(rgb(1, 0), 0x3264C8u);  // entry 2, the last
    EXPECT_EQ(rgb(2, 0), 0u);         // 3: past the table
    EXPECT_EQ(rgb(3, 0), 0x030201u);
    EXPECT_EQ(rgb(0, 1), 0x555555u);
    EXPECT_EQ(rgb(1, 1), 0x030201u);
    EXPECT_EQ(rgb(2, 1), 0x3264C8u);
    EXPECT_EQ(rgb(3, 1), 0u);
    if (size == 4) {
      EXPECT_EQ(pm.row(0)[4], 0u);  // no alpha: the fourth byte is cleared
    }
  }
  imgDisposeColorTable(&palette);
}

TEST(DecodeColourModels, InversionAndPlanesInterleave) {
  OwnedPixMap grey(PixGray8, 1, 2);
  Job inverted(grey.pm, kRasterUncompressed, 8);
  inverted.d.colorModel = kModelInvert;
  EXPECT_EQ(inverted.run({0, 200}, {0, 0, 1, 2}), 0);
  EXPECT_EQ(grey.byte(0, 0), 255);
  EXPECT_EQ(grey.byte(1, 0), 55);
  // Blue-green-red planes arrive one by one and meet in the pixels.
  OwnedPixMap pm(PixDirect32, 1, 2);
  Job planes(pm.pm, kRasterUncompressed, 8, 3);
  planes.d.colorModel = kModelBgr;
  planes.d.planes = 3;
  const std::vector<uint8_t> blocks[3] = {{1, 2}, {3, 4}, {5, 6}};
  for (uint8_t p = 0; p < 3; ++p) {
    planes.d.planeIndex = p;
    EXPECT_EQ(planes.run(blocks[p], {0, 0, 1, 2}), 0);
  }
  EXPECT_EQ(pm.pixel(0, 0), 0x00050301u);
  EXPECT_EQ(pm.pixel(1, 0), 0x00060402u);
  planes.d.planeIndex = 3;
  EXPECT_EQ(planes.run(blocks[0], {0, 0, 1, 2}), resBadArgument);
}

TEST(DecodeFills, BackgroundAndForeground) {
  OwnedPixMap mono(PixMono1, 1, 10);
  Job fg(mono.pm, kRasterForeground);
  EXPECT_EQ(fg.run({0}, {0, 0, 1, 10}), 0);
  EXPECT_EQ(rowBits(mono, 0, 10), "1111111111");
  OwnedPixMap deep(PixDirect32, 1, 2);
  Job bg(deep.pm, kRasterBackground, 8, 4);
  bg.d.fillColor = 0x11223344;
  EXPECT_EQ(bg.run({0}, {0, 0, 1, 2}), 0);
  uint32_t v;
  std::memcpy(&v, deep.row(0) + 4, 4);
  EXPECT_EQ(v, 0x11223344u);
  OwnedPixMap grey(PixGray8, 1, 2);
  Job bad(grey.pm, kRasterBackground, 8, 3);
  EXPECT_EQ(bad.run({0}, {0, 0, 1, 2}), resUnsupported);
}

TEST(DecodeSizes, BadRectanglesAndOversizedBlocksAreRefused) {
  OwnedPixMap pm(PixMono1, 4, 8);
  Job job(pm.pm, kRasterUncompressed);
  const std::vector<uint8_t> data(4, 0xFF);
  EXPECT_EQ(job.run(data, {0, 0, 0, 8}), resBadArgument);
  EXPECT_EQ(job.run(data, {0, 8, 4, 0}), resBadArgument);
  // 2^21 rows of 2^13 pixels need 2^31 bytes of work space.
  EXPECT_EQ(job.run(data, {0, 0, 1 << 21, 1 << 13}), resBadArgument);
  // A block that reaches past the pixel map writes only inside it.
  EXPECT_EQ(job.run(data, {3, 4, 5, 12}), 0);
  EXPECT_EQ(rowBits(pm, 3, 8), "00001111");
  Job none(nullptr, kRasterUncompressed);
  EXPECT_EQ(none.run(data, {0, 0, 1, 8}), resDecodeRefused);
  Job unknown(pm.pm, 14);
  EXPECT_EQ(unknown.run(data, {0, 0, 1, 8}), resUnsupported);
  OwnedPixMap sixteen(PixDirect16, 1, 1);
  Job refused(sixteen.pm, kRasterUncompressed);
  EXPECT_EQ(refused.run(data, {0, 0, 1, 1}), resDecodeRefused);
}

TEST(DecodeUncompressed, StopsBeforeARowPastTheAvailableBytes) {
  OwnedPixMap pm(PixGray8, 3, 2);
  for (int y = 0; y < 3; ++y) std::fill(pm.row(y), pm.row(y) + 2, 0xAA);
  Job job(pm.pm, kRasterUncompressed, 8);
  job.d.sourceRowBytes = 3;
  const std::vector<uint8_t> data{1, 2, 0, 3, 4, 0, 5};
  job.d.data = data.data();
  job.d.available = 7;
  job.d.length = 9;
  job.d.rect = {0, 0, 3, 2};
  EXPECT_EQ(imgDecodeRaster(&job.d), 0);
  EXPECT_EQ(pm.byte(1, 1), 4);
  EXPECT_EQ(pm.byte(0, 2), 0);  // the third row needs bytes 6 and 7
  EXPECT_EQ(job.d.length, 6u);
}

}  // namespace
