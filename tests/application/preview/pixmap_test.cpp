// CPixmap's BMP files (the length and signature bounds, the colour table of
// biClrUsed entries, the bits at bfOffBits, byte-identical rewrites), the
// pixel maps' quarter turns, the tiles' mapping to the stored picture, and
// the cascade of preview windows at its column and origin edges.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "application/preview/pixmap.h"
#include "application/preview/pixmap_view.h"
#include "application/preview/preview_window.h"
#include "platform/orvik/pixel_map.h"
#include "tests/support/corpus.h"

namespace {

namespace fs = std::filesystem;

void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + size_t(i)] = uint8_t(x >> (8 * i));
}

std::vector<uint8_t> readBytes(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

fs::path writeTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
  const fs::path p = fs::temp_directory_path() / (name + "-" + std::to_string(getpid()));
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return p;
}

// A BMP of `width` x 1 pixels at 8 bits with `colours` table entries and
// `gap` bytes between the table and the bits (bfOffBits says where they are).
std::vector<uint8_t> paletteBMP(uint32_t width, uint32_t colours, uint32_t gap, const std::vector<uint8_t>& indices) {
  const uint32_t stride = (width + 3) & ~3u;
  const uint32_t off = 14 + 40 + colours * 4 + gap;
  std::vector<uint8_t> f(off + stride, 0);
  f[0] = 'B', f[1] = 'M';
  put32(f, 2, uint32_t(f.size()));
  put32(f, 10, off);
  put32(f, 14, 40);
  put32(f, 18, width);
  put32(f, 22, 1);
  f[26] = 1;
  f[28] = 8;
  put32(f, 46, colours);
  for (uint32_t i = 0; i < colours; ++i) {
    f[54 + i * 4] = uint8_t(i * 10);       // blue
    f[54 + i * 4 + 2] = uint8_t(200 - i);  // red
  }
  std::memset(f.data() + 54 + colours * 4, 0xEE, gap);
  for (size_t i = 0; i < indices.size(); ++i) f[off + i] = indices[i];
  return f;
}

TEST(Pixmap, TheFileMustBeLongerThan54BytesAndBeginWithBM) {
  std::vector<uint8_t> file(54, 0);
  file[0] = 'B', file[1] = 'M';
  CPixmap pixmap;
  EXPECT_FALSE(pixmap.readFile(writeTemp("bmp54", file)));
  file.push_back(0);
  ASSERT_TRUE(pixmap.readFile(writeTemp("bmp55", file)));
  EXPECT_EQ(pixmap.packed().size(), 41u);
  // "BA" is refused and the bitmap held stays.
  file[1] = 'A';
  EXPECT_FALSE(pixmap.readFile(writeTemp("bmpBA", file)));
  EXPECT_EQ(pixmap.packed().size(), 41u);
}

TEST(Pixmap, TheColourTableHasBiClrUsedEntries) {
  struct Case {
    uint16_t bits;
    uint32_t used, compression, bytes;
  };
  const Case cases[] = {
      {8, 0, 0, 1024}, {8, 100, 0, 400}, {8, 1, 0, 4}, {4, 0, 0, 64}, {1, 0, 0, 8}, {24, 0, 0, 0}, {24, 3, 0, 12},
      {32, 0, 3, 12}, {16, 0, 3, 12},
  };
  for (const Case& c : cases) {
    uint8_t header[40] = {};
    header[14] = uint8_t(c.bits);
    header[16] = uint8_t(c.compression);
    header[32] = uint8_t(c.used);
    EXPECT_EQ(dibPaletteSize(header), c.bytes) << c.bits << " bits, " << c.used << " used";
  }
}

TEST(Pixmap, TheBitsAreReadFromBfOffBits) {
  // 100 colours (a table of 400 bytes) and 6 bytes between it and the bits.
  const std::vector<uint8_t> file = paletteBMP(3, 100, 6, {0, 7, 99});
  CPixmap pixmap;
  ASSERT_TRUE(pixmap.readFile(writeTemp("offbits", file)));
  CP_PixelMap* map = opmConvertFromWindowsDIB(pixmap.packed().data(), pixmap.packed().size());
  ASSERT_TRUE(map);
  const uint8_t* px = map->bits.data();
  for (int i = 0; i < 3; ++i) {
    const int index = (int[]){0, 7, 99}[i];
    EXPECT_EQ(px[i * 4], uint8_t(index * 10)) << i;        // blue
    EXPECT_EQ(px[i * 4 + 2], uint8_t(200 - index)) << i;   // red
  }
  upmDisposePixelMap(map);
  // An index at the table's last entry passes; one past it is refused.
  const std::vector<uint8_t> outside = paletteBMP(1, 100, 0, {100});
  std::string error;
  EXPECT_EQ(opmConvertFromWindowsDIB(outside.data() + 14, outside.size() - 14, &error), nullptr);
  EXPECT_FALSE(error.empty());
}

TEST(Pixmap, WhatWriteFileWritesReadsAndWritesAgainByteForByte) {
  const fs::path source = quorvel::test::corpusDir("bmp/pillow-bmpsuite/bmp__g__pal8.bmp");
  QUORVEL_SKIP_WITHOUT_CORPUS(source);
  CPixmap pixmap;
  ASSERT_TRUE(pixmap.readFile(source.string()));
  const fs::path first = fs::temp_directory_path() / ("first-" + std::to_string(getpid()) + ".bmp");
  const fs::path second = fs::temp_directory_path() / ("second-" + std::to_string(getpid()) + ".bmp");
  ASSERT_TRUE(pixmap.writeFile(first.string()));
  CPixmap again;
  ASSERT_TRUE(again.readFile(first.string()));
  EXPECT_EQ(again.packed(), pixmap.packed());
  ASSERT_TRUE(again.writeFile(second.string()));
  EXPECT_EQ(readBytes(first), readBytes(second));
  // A write that cannot happen leaves no file.
  EXPECT_FALSE(pixmap.writeFile((fs::temp_directory_path() / "no-such-folder" / "x.bmp").string()));
  fs::remove(first);
  fs::remove(second);
}

TEST(PixelMap, AQuarterTurnIsClockwise) {
  // 2 x 1: left pixel 1, right pixel 2; a quarter turn makes it 1 x 2 with 1 on top.
  CP_PixelMap* map = upmNewPixelMap(2, 1, 8);
  ASSERT_TRUE(map);
  map->bits[0] = 1, map->bits[1] = 2;
  ASSERT_TRUE(upmRotatePixelMap(map, 1));
  EXPECT_EQ(map->width, 1);
  EXPECT_EQ(map->height, 2);
  EXPECT_EQ(map->bits[0], 1);
  EXPECT_EQ(map->bits[size_t(map->rowBytes)], 2);
  ASSERT_TRUE(upmRotatePixelMap(map, -1));  // back
  EXPECT_EQ(map->width, 2);
  EXPECT_EQ(map->bits[0], 1);
  EXPECT_EQ(map->bits[1], 2);
  upmDisposePixelMap(map);
}

TEST(Tiles, MappingToTheStoredPictureByRotation) {
  CPreviewPixmapView view(nullptr, nullptr, nullptr, CP_Rect(0, 0, 100, 100), nullptr);
  // A display of 300 x 200 after the turn; source 50 wide, 100 high at (10, 20).
  const CP_Rect source(20, 10, 120, 60);
  struct Case {
    long turns;
    CP_Rect stored, buffer;
  };
  // The display is the stored picture turned: for odd turns its sides swap.
  const Case cases[] = {
      {0, CP_Rect(20, 10, 120, 60), CP_Rect(0, 0, 100, 50)},
      {1, CP_Rect(0, 0, 0, 0), CP_Rect(0, 206, 100, 256)},
      {2, CP_Rect(0, 0, 0, 0), CP_Rect(156, 206, 256, 256)},
      {3, CP_Rect(0, 0, 0, 0), CP_Rect(156, 0, 256, 50)},
  };
  for (const Case& c : cases) {
    view.rotateBy((c.turns - view.getRotation() + 4) % 4);
    ASSERT_EQ(view.getRotation(), c.turns);
    const CPreviewPixmapView::TileRects r = view.mapTileToSource(source);
    EXPECT_EQ(r.buffer.ToRECT().left, c.buffer.left) << c.turns;
    EXPECT_EQ(r.buffer.ToRECT().top, c.buffer.top) << c.turns;
    EXPECT_EQ(r.buffer.ToRECT().right, c.buffer.right) << c.turns;
    EXPECT_EQ(r.buffer.ToRECT().bottom, c.buffer.bottom) << c.turns;
    if (c.turns == 0) {
      EXPECT_EQ(r.stored.ToRECT().left, 10);
    }
    // The stored rectangle has the source's size, its sides swapped for odd turns.
    const long w = r.stored.right - r.stored.left, h = r.stored.bottom - r.stored.top;
    EXPECT_EQ(c.turns & 1 ? h : w, 50) << c.turns;
    EXPECT_EQ(c.turns & 1 ? w : h, 100) << c.turns;
  }
}

TEST(Tiles, SpreadRowsWidensPackedRowsInPlace) {
  // Three rows of 3 bytes into a stride of 4.
  std::vector<uint8_t> b = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 0, 0};
  CPreviewPixmapView::spreadRows(b.data(), 3, 3, 4);
  for (int row = 0; row < 3; ++row)
    for (int i = 0; i < 3; ++i) EXPECT_EQ(b[size_t(row * 4 + i)], row * 3 + i + 1) << row;
}


TEST(PreviewWindowCascade, ColumnsEndAfterTenStepsAndTheOriginComesBackAfterForty) {
  const long s = 22;
  struct Case {
    CP_Point in, out;
  } cases[] = {
      {{0, 0}, {0, 0}},
      {{9 * s, 9 * s}, {9 * s, 9 * s}},           // the last step of the first column
      {{10 * s, 10 * s}, {s, 0}},                 // the first past it: a new column
      {{12 * s, 10 * s}, {3 * s, 0}},             // a later column starts a step right of its start
      {{48 * s, 10 * s}, {39 * s, 0}},            // the last column that stays
      {{49 * s, 10 * s}, {0, 0}},                 // 40 steps across: the origin
      {{20 * s, 10 * s - 1}, {20 * s, 10 * s - 1}},  // not yet 10 steps down
  };
  for (const Case& c : cases) {
    const CP_Point got = wrapPreviewCascade(c.in, s);
    EXPECT_EQ(got.h, c.out.h) << c.in.h << "," << c.in.v;
    EXPECT_EQ(got.v, c.out.v) << c.in.h << "," << c.in.v;
  }
}

}  // namespace
