// Pixmaps: PNG in and out, the rectangle copy and its buffer bound, the side
// bound, every file of the PngSuite read or refused as a whole, and the
// pixmaps' operations: resampling, drawing, quarter turns.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/orvik/pixel_map.h"
#include "platform/orvik/pixmap.h"
#include "tests/support/test_env.h"
#include "tests/support/corpus.h"

namespace {

std::vector<uint8_t> readFile(const std::filesystem::path& p) {
  // Binary mode keeps the bytes as stored. A file that cannot be opened gives an empty vector and
  // no error.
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
  // PNG is lossless, so the pixels are compared exactly.
  EXPECT_TRUE(std::equal(pixels, pixels + 6, native));
  // The lower right 2 x 1: 6 bytes exactly; one fewer is refused.
  uint8_t rect[6] = {};
  // The rectangle is left, top, right, bottom, with right and bottom exclusive, followed by the
  // buffer's size. (1, 1, 3, 2) is two pixels of 3 bytes, so 5 bytes are one too few. The pixels
  // copied are white and black, the last two of the picture.
  EXPECT_EQ(back->CopyRect(1, 1, 3, 2, 5, rect), E_INVALIDARG);
  ASSERT_EQ(back->CopyRect(1, 1, 3, 2, 6, rect), S_OK);
  EXPECT_EQ(std::vector<uint8_t>(rect, rect + 6), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0, 0, 0}));
  // The size given is ample in these two calls, so only the rectangle can be the reason for
  // refusing.
  EXPECT_EQ(back->CopyRect(0, 0, 4, 1, 64, rect), E_INVALIDARG);  // past the right edge
  EXPECT_EQ(back->CopyRect(2, 0, 2, 1, 64, rect), E_INVALIDARG);  // empty
  back->Release();
  p->Release();
  EXPECT_TRUE(opmPixmapToPNG(nullptr).empty());
  // A PNG file starts with an 8-byte signature, and 7 bytes cannot hold it.
  EXPECT_EQ(opmPixmapFromPNG(png.data(), 7), nullptr);
}

TEST(Pixmap, SidesAreBoundedAtTheEdge) {
  // The row is one pixel longer than the bound, so the call with the side too wide still describes
  // memory that exists.
  std::vector<uint32_t> row(size_t(kPixmapMaxSide) + 1, 0x808080);
  IPixmap* widest = opmNewPixmap(row.data(), kPixmapMaxSide, 1);
  ASSERT_NE(widest, nullptr);
  widest->Release();
  EXPECT_EQ(opmNewPixmap(row.data(), kPixmapMaxSide + 1, 1), nullptr);
  EXPECT_EQ(opmNewPixmap(row.data(), 0, 1), nullptr);
  IPixmap* empty = opmNewEmptyPixmap();
  // The sides start at 1, so the 0 checked below must have been written by the call.
  LONG depth = 0, w = 1, h = 1;
  ASSERT_EQ(empty->GetInfo(&depth, &w, &h), S_OK);
  EXPECT_EQ(w, 0);
  EXPECT_TRUE(opmPixmapToPNG(empty).empty());
  empty->Release();
}

TEST(Pixmap, ThePngSuiteIsReadOrRefusedWhole) {
  const auto dir = quorvel::test::corpusDir("png/pngsuite");
  // The suite's files are not built into the test, so it is skipped where the folder is absent.
  QUORVEL_SKIP_WITHOUT_CORPUS(dir);
  int read = 0, refused = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.path().extension() != ".png") continue;
    const std::vector<uint8_t> bytes = readFile(entry.path());
    IPixmap* p = opmPixmapFromPNG(bytes.data(), bytes.size());
    const std::string name = entry.path().filename().string();
    // Corrupt files of the PngSuite have names that begin with x. Every other file must be read,
    // whatever its depth, colour type or interlacing.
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
  // The loop passes trivially over a folder with few files, so these counts prove that enough
  // files of both kinds were tried.
  EXPECT_GT(read, 100);
  EXPECT_GT(refused, 5);
}

struct Picture {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

Picture pictureOf(IPixmap* p) {
  Picture out;
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* pixels = nullptr;
  EXPECT_EQ(p->GetInfo(&depth, &w, &h), S_OK);
  EXPECT_EQ(p->GetNativePixels(&pixels), S_OK);
  out.width = w, out.height = h;
  // Copying the pixels matters because the tests go on to change or release the pixmap; the copy
  // still shows the picture as it was at this moment. The pixmap passed in must not be null.
  out.pixels.assign(pixels, pixels + size_t(w) * size_t(h));
  return out;
}

IPixmapOperations* operationsOf(IPixmap* p) {
  IPixmapOperations* ops = nullptr;
  // The query adds a reference of its own, so a caller releases the operations as well as the
  // pixmap. If the query fails the result stays null, which several callers assert on.
  EXPECT_EQ(p->QueryInterface(IID_IPixmapOperations, reinterpret_cast<void**>(&ops)), S_OK);
  return ops;
}

// Quarter turns clockwise of a 3 x 2 picture; codes keep their low two bits.
TEST(PixmapOperations, RotationCodesTurnClockwise) {
  const uint32_t a = 1, b = 2, c = 3, d = 4, e = 5, f = 6;  // a b c / d e f
  struct Case {
    LONG code;
    long width, height;
    std::vector<uint32_t> pixels;
  };
  // After one turn the left column, read from the bottom, becomes the top row: d, a, then e, b,
  // then f, c, and the sides swap. Codes outside 0 to 3 wrap: 5 is 0b101 and acts as 1, and -1 has
  // both low bits set and acts as 3.
  const Case cases[] = {
      {0, 3, 2, {a, b, c, d, e, f}}, {1, 2, 3, {d, a, e, b, f, c}}, {2, 3, 2, {f, e, d, c, b, a}},
      {3, 2, 3, {c, f, b, e, a, d}}, {4, 3, 2, {a, b, c, d, e, f}}, {5, 2, 3, {d, a, e, b, f, c}},
      {-1, 2, 3, {c, f, b, e, a, d}},
  };
  for (const Case& k : cases) {
    const uint32_t pixels[6] = {a, b, c, d, e, f};
    IPixmap* p = opmNewPixmap(pixels, 3, 2);
    IPixmapOperations* ops = operationsOf(p);
    ASSERT_NE(ops, nullptr);
    EXPECT_EQ(ops->Rotate(k.code), S_OK);
    const Picture turned = pictureOf(p);
    EXPECT_EQ(turned.width, k.width) << k.code;
    EXPECT_EQ(turned.height, k.height) << k.code;
    EXPECT_EQ(turned.pixels, k.pixels) << k.code;
    ops->Release();
    p->Release();
  }
}

// A new picture of a size, resampled down (averages) and up (repeats), and
// the bounds of sizes and depths at their edges.
TEST(PixmapOperations, SetInfoResamplesWithinItsBounds) {
  IPixmap* p = opmNewEmptyPixmap();
  IPixmapOperations* ops = operationsOf(p);
  ASSERT_NE(ops, nullptr);
  EXPECT_EQ(ops->SetInfo(24, 4, 2), S_OK);
  EXPECT_EQ(pictureOf(p).pixels, std::vector<uint32_t>(8, 0xFFFFFF)) << "an empty picture becomes white";
  struct Bound {
    LONG depth, width, height;
    HRESULT expected;
  };
  // Depths from 1 to 32 and sides from 1 to kPixmapMaxSide are accepted. Each refused row breaks
  // one bound by a single step.
  const Bound bounds[] = {{1, 4, 2, S_OK},           {32, 4, 2, S_OK},   {0, 4, 2, E_INVALIDARG},
                          {33, 4, 2, E_INVALIDARG},  {24, 0, 2, E_INVALIDARG}, {24, 4, 0, E_INVALIDARG},
                          {24, kPixmapMaxSide + 1, 1, E_INVALIDARG}, {24, 1, kPixmapMaxSide + 1, E_INVALIDARG}};
  for (const Bound& k : bounds) EXPECT_EQ(ops->SetInfo(k.depth, k.width, k.height), k.expected) << k.depth << " " << k.width;
  ops->Release();
  p->Release();

  // 4 x 2 to 2 x 1: each pixel the rounded mean of a 2 x 2 block.
  const uint32_t pixels[8] = {0x000000, 0x020406, 0xFF0000, 0xFF0000, 0x040404, 0x060606, 0x00FF00, 0x0000FF};
  p = opmNewPixmap(pixels, 4, 2);
  ops = operationsOf(p);
  EXPECT_EQ(ops->SetInfo(24, 2, 1), S_OK);
  // The left block has reds 0, 2, 4, 6 with mean 3, greens 0, 4, 4, 6 with mean 3.5 rounded to 4,
  // and blues 0, 6, 4, 6 with mean 4, together 0x030404. In the right block red is 510 / 4 =
  // 127.5, rounded to 0x80.
  EXPECT_EQ(pictureOf(p).pixels, (std::vector<uint32_t>{0x030404, 0x804040}));
  // Going up again repeats each averaged pixel twice in both directions. The first picture does
  // not come back, because SetInfo replaced its pixels.
  EXPECT_EQ(ops->SetInfo(24, 4, 2), S_OK);
  EXPECT_EQ(pictureOf(p).pixels, (std::vector<uint32_t>{0x030404, 0x030404, 0x804040, 0x804040, 0x030404, 0x030404,
                                                          0x804040, 0x804040}));
  // The widest side that fits.
  EXPECT_EQ(ops->SetInfo(24, kPixmapMaxSide, 1), S_OK);
  EXPECT_EQ(pictureOf(p).width, kPixmapMaxSide);
  ops->Release();
  p->Release();
}

// Another pixmap drawn into a rectangle that must lie inside; pixel maps of
// each depth taken in their blue, green, red order.
TEST(PixmapOperations, PixmapsAndPixelMapsAreDrawnIn) {
  const uint32_t white[16] = {0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                              0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF};
  const uint32_t red[1] = {0xFF0000};
  IPixmap* target = opmNewPixmap(white, 4, 4);
  IPixmap* source = opmNewPixmap(red, 1, 1);
  IPixmapOperations* ops = operationsOf(target);
  ASSERT_NE(ops, nullptr);
  // Position comes first, then size. The single red pixel is stretched over columns 2 and 3 and
  // rows 1 to 3, which ends exactly at the edges of the 4 x 4 target.
  EXPECT_EQ(ops->DrawPixmap(source, 2, 1, 2, 3), S_OK) << "to the right and bottom edges";
  const Picture drawn = pictureOf(target);
  for (long y = 0; y < 4; ++y)
    for (long x = 0; x < 4; ++x)
      EXPECT_EQ(drawn.pixels[size_t(y * 4 + x)], x >= 2 && y >= 1 ? 0xFF0000u : 0xFFFFFFu) << x << "," << y;
  // Column 3 plus a width of 2 ends at 5, beyond the 4 columns. The drawing is refused and not
  // clipped.
  EXPECT_EQ(ops->DrawPixmap(source, 3, 0, 2, 1), E_INVALIDARG) << "one past the right edge";
  EXPECT_EQ(ops->DrawPixmap(source, 0, 4, 1, 1), E_INVALIDARG) << "one past the bottom edge";
  EXPECT_EQ(ops->DrawPixmap(source, -1, 0, 1, 1), E_INVALIDARG);
  EXPECT_EQ(ops->DrawPixmap(nullptr, 0, 0, 1, 1), E_POINTER);

  for (long depth : {8L, 24L, 32L}) {
    CP_PixelMap* map = upmNewPixelMap(2, 1, depth);
    ASSERT_NE(map, nullptr);
    uint8_t* bits = upmLockPixels(map);
    const long bytes = depth / 8;
    for (long x = 0; x < 2; ++x)
      for (long c = 0; c < bytes; ++c) bits[x * bytes + c] = uint8_t(x == 0 ? 0x10 * (c + 1) : 0x80);
    upmUnlockPixels(map);
    EXPECT_EQ(ops->DrawPixelMap(map, 4, 2), S_OK) << depth;
    const Picture taken = pictureOf(target);
    const uint32_t first = depth == 8 ? 0x101010u : 0x302010u;
    // Eight pixels come back although the target had 4 x 4, so the call gives the picture the
    // sides it names. Each map pixel is repeated over 2 x 2 pixels.
    EXPECT_EQ(taken.pixels, (std::vector<uint32_t>{first, first, 0x808080, 0x808080, first, first, 0x808080, 0x808080}))
        << depth;
    upmDisposePixelMap(map);
  }
  CP_PixelMap odd;
  // The map is filled in by hand with sides, row length and bits that fit together, so its depth
  // alone can be the reason for refusing. It lives on the stack and is not handed to
  // upmDisposePixelMap.
  odd.width = 1, odd.height = 1, odd.depth = 16, odd.rowBytes = 4, odd.bits.assign(4, 0);
  EXPECT_EQ(ops->DrawPixelMap(&odd, 1, 1), E_INVALIDARG) << "16 bits are no pixel map depth";
  ops->Release();
  source->Release();
  target->Release();
}

}  // namespace
