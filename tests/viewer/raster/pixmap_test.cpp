// Pixel maps: row bytes, default looks, reuse, and the size checks.

#include <gtest/gtest.h>

#include "platform/win32/picture_budget.h"
#include "raster_fixture.h"
#include "viewer/raster/pixmap.h"

namespace {

// Creates pixel maps and checks their row sizes, starting contents, remaking in place, inversion
// and refusal of bad or oversized requests. Most tests look at raw row bytes through OwnedPixMap;
// those about reuse and failure call imgNewPixMap directly, because there the handle variable
// itself is under test. The size-limit test changes the decoding budget, which is shared with the
// rest of the program, and sets it again at its end.
TEST(PixMaps, RowBytesAreWholeWords) {
  // A row is its bits rounded up to a multiple of 32. Three 24-bit pixels make 72 bits, 9 bytes,
  // and so 12; 33 one-bit pixels need a second word, and so 8.
  struct Case {
    PixelType type;
    int32_t width;
    int32_t rowBytes;
  } cases[] = {{PixMono1, 17, 4}, {PixMono1, 32, 4}, {PixMono1, 33, 8}, {PixDirect24, 3, 12},
               {PixDirect32, 1, 4}, {PixGray8, 5, 8}, {PixDirect16, 3, 8}};
  for (const Case& c : cases) {
    OwnedPixMap pm(c.type, 2, c.width);
    ASSERT_TRUE(pm.pm);
    EXPECT_EQ(imgGetPixMapRowBytes(pm.pm), c.rowBytes) << c.type << " " << c.width;
    EXPECT_EQ(memGetHandleSize(pm.rec().pixels), static_cast<uint32_t>(2 * c.rowBytes));
  }
}

TEST(PixMaps, NewMapsLookWhite) {
  OwnedPixMap grey(PixGray8, 2, 3), mono(PixMono1, 2, 3), indexed(PixIndexed8, 2, 3), deep(PixDirect32, 2, 3),
      rgb(PixDirect24, 1, 2);
  // The default grey table runs from white at 0 to black at 255, so a zeroed buffer looks white.
  EXPECT_EQ(grey.byte(2, 1), 0);
  ColorQuad c;
  imgGetColorTableEntry(grey.rec().colorTable, 0, &c);
  EXPECT_EQ(c.red, 255);
  imgGetColorTableEntry(grey.rec().colorTable, 255, &c);
  EXPECT_EQ(c.red, 0);
  EXPECT_EQ(imgGetColorCount(mono.rec().colorTable), 2);
  EXPECT_EQ(indexed.byte(1, 1), 0);  // white is entry 0 of the standard palette
  EXPECT_EQ(imgGetColorCount(indexed.rec().colorTable), 256);
  EXPECT_EQ(deep.pixel(2, 1), 0x00FFFFFFu);
  EXPECT_EQ(rgb.row(0)[5], 255);
  OwnedPixMap sixteen(PixDirect16, 1, 3);
  // White in 16 bits is 0x7FFF, high byte first and the top bit clear; pixel 2 takes bytes 4 and
  // 5.
  EXPECT_EQ(sixteen.row(0)[4], 0x7F);
  EXPECT_EQ(sixteen.row(0)[5], 0xFF);
  EXPECT_EQ(deep.rec().constant, 32);
  EXPECT_EQ(imgGetPixMapColorTable(deep.pm), nullptr);
}

TEST(PixMaps, BoundsNeedNotStartAtZeroAndAGivenTableLeavesTheBufferClear) {
  ColorTable table = nullptr;
  ASSERT_EQ(imgNewColorTable(&table, kEntryBgrx, 2), 0);
  PixMap pm = nullptr;
  // Top 10, left 20, bottom 30, right 60: the map is 40 pixels wide, and 40 * 4 = 160 bytes a row.
  const DeviceRect b{10, 20, 30, 60};
  ASSERT_EQ(imgNewPixMap(&pm, PixDirect32, &b, table), 0);
  DeviceRect got;
  EXPECT_EQ(imgGetPixMapBounds(pm, &got), 0);
  EXPECT_EQ(got.bottom, 30);
  EXPECT_EQ(imgGetPixMapRowBytes(pm), 160);
  // Without a table this byte would be 0xFF, from the white fill 0x00FFFFFF.
  EXPECT_EQ(imgGetPixMapBuffer(pm)[1], 0);
  EXPECT_EQ(imgGetPixMapColorTable(pm), table);
  // Remade over itself: the same handle, a fresh buffer and table, flags 0.
  imgSetPixMapFlags(pm, kPixMapAlpha);
  const PixMap same = pm;
  ASSERT_EQ(imgNewPixMap(&pm, PixGray8, &b, nullptr), 0);
  EXPECT_EQ(pm, same);
  EXPECT_EQ(imgGetPixMapFlags(pm), 0);
  EXPECT_EQ(imgGetPixMapType(pm), PixGray8);
  EXPECT_EQ(imgGetColorCount(imgGetPixMapColorTable(pm)), 256);
  imgDisposePixMap(&pm);
  EXPECT_EQ(pm, nullptr);
}

TEST(PixMaps, OnlyOneBitMapsAreInverted) {
  // Two rows of a one-bit map: 0x00 becomes 0xFF and 0xFF becomes 0x00, in
  // every byte of the rows (padding included).
  OwnedPixMap mono(PixMono1, 2, 16);
  // 16 pixels fill two bytes of a four-byte row, so bytes 2 and 3 are padding.
  mono.row(0)[0] = 0x00, mono.row(0)[1] = 0xFF;
  mono.row(1)[0] = 0x0F, mono.row(1)[3] = 0x80;
  imgInvertMonoPixMap(mono.pm);
  EXPECT_EQ(mono.row(0)[0], 0xFF);
  EXPECT_EQ(mono.row(0)[1], 0x00);
  EXPECT_EQ(mono.row(0)[2], 0xFF);  // padding, 0 (white) in a new map
  EXPECT_EQ(mono.row(1)[0], 0xF0);
  EXPECT_EQ(mono.row(1)[3], 0x7F);
  OwnedPixMap grey(PixGray8, 1, 2);
  // The same bytes as in the one-bit map, which here have to come through unchanged.
  grey.row(0)[0] = 0x00, grey.row(0)[1] = 0xFF;
  imgInvertMonoPixMap(grey.pm);
  EXPECT_EQ(grey.row(0)[0], 0x00);
  EXPECT_EQ(grey.row(0)[1], 0xFF);
  imgInvertMonoPixMap(nullptr);
}

TEST(PixMaps, BadTypesAndSizesLeaveTheVariableNull) {
  const DeviceRect good{0, 0, 2, 2};
  // The cases cover an unknown type, zero height, negative width, a bottom above the top, and a
  // size whose byte count would wrap to 0 in 32 bits.
  struct Case {
    PixelType type;
    DeviceRect bounds;
    Result result;
  } cases[] = {
      {2, good, resUnsupportedPixelType},
      {PixGray8, {0, 0, 0, 2}, resBadArgument},
      {PixGray8, {0, 0, 2, -1}, resBadArgument},
      {PixGray8, {5, 5, 4, 6}, resBadArgument},
      {PixDirect32, {0, 0, 1 << 16, 1 << 14}, resBadArgument},  // 2^32 bytes
  };
  for (const Case& c : cases) {
    PixMap pm = nullptr;
    // Each case starts from a live map, so the failing call has to clear the variable and not
    // merely leave a null alone.
    ASSERT_EQ(imgNewPixMap(&pm, PixGray8, &good, nullptr), 0);
    EXPECT_EQ(imgNewPixMap(&pm, c.type, &c.bounds, nullptr), c.result);
    EXPECT_EQ(pm, nullptr);
  }
  EXPECT_EQ(imgNewPixMap(nullptr, PixGray8, &good, nullptr), -1);
}

// The raster layer's limit is the program's decoding budget (a setting): a
// budget of 1 MiB holds 256 rows of 4096 bytes and not one more.
TEST(PixMaps, TheSizeLimitIsTheDecodingBudgetAtItsEdge) {
  EXPECT_EQ(imgRasterByteLimit(), pictureBudget());
  setPictureBudget(size_t{1} << 20);
  EXPECT_EQ(imgRasterByteLimit(), uint64_t{1} << 20);
  EXPECT_TRUE(imgRasterSizeOk(4096, 256));
  EXPECT_FALSE(imgRasterSizeOk(4096, 257));
  EXPECT_TRUE(imgRasterSizeOk(int64_t{1} << 20, 1));
  EXPECT_FALSE(imgRasterSizeOk((int64_t{1} << 20) + 4, 1));
  // The product is 2^80, which does not fit in 64 bits; it has to be refused rather than wrap
  // round to a small number.
  EXPECT_FALSE(imgRasterSizeOk(int64_t{1} << 40, int64_t{1} << 40));
  EXPECT_FALSE(imgRasterSizeOk(0, 1));
  EXPECT_FALSE(imgRasterSizeOk(4, 0));
  // One row more than the budget allows is refused before anything is made.
  PixMap pm = nullptr;
  // One-bit rows of 32768 pixels take 4096 bytes, so 256 rows use up the 1 MiB exactly and 257
  // exceed it.
  const DeviceRect fits{0, 0, 256, 32768}, over{0, 0, 257, 32768};
  EXPECT_EQ(imgRowBytesFor(1, 32768), 4096);
  EXPECT_EQ(imgNewPixMap(&pm, PixMono1, &fits, nullptr), 0);
  imgDisposePixMap(&pm);
  EXPECT_EQ(imgNewPixMap(&pm, PixMono1, &over, nullptr), resBadArgument);
  EXPECT_EQ(pm, nullptr);
  // The budget outlives this test, so the 1 MiB figure must not stay in place for the tests that
  // follow.
  setPictureBudget(0);
}

TEST(PixMaps, AccessorsOfANullMap) {
  DeviceRect r;
  EXPECT_EQ(imgLockPixMap(nullptr), nullptr);
  EXPECT_EQ(imgGetPixMapRowBytes(nullptr), -1);
  EXPECT_EQ(imgGetPixMapDepth(nullptr), 0xFFFF);
  EXPECT_EQ(imgGetPixMapBounds(nullptr, &r), -1);
  EXPECT_EQ(imgSetPixMapColorTable(nullptr, nullptr), -1);
  // Disposing accepts both a variable that holds null and a null pointer to the variable.
  PixMap none = nullptr;
  imgDisposePixMap(&none);
  imgDisposePixMap(nullptr);
}

}  // namespace
