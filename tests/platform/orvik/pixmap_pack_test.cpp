// Pixmap packs: pixel rows of every depth (the inverted bytes of 1 and 8
// bits), the byte count at its bound, the side bound, the compressions, and
// JPEG data that decodes or is cut short.

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <vector>

#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"

namespace {

CPack pixmapPack(int32_t width, int32_t height, int32_t depth, int32_t compression, const std::vector<uint8_t>& data) {
  CPack p = CPack::record();
  p.putInt32(fourCC("TWid"), width);
  p.putInt32(fourCC("THei"), height);
  p.putInt32(fourCC("TBpp"), depth);
  p.putInt32(fourCC("TCol"), depth > 8 ? 2 : 1);
  p.putInt32(fourCC("TCom"), compression);
  p.put(fourCC("TDat"), kPackTypeBytes, data.data(), data.size());
  return p;
}

std::vector<uint32_t> pixelsOf(IPixmap* pixmap) {
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* px = nullptr;
  if (!pixmap || FAILED(pixmap->GetInfo(&depth, &w, &h)) || FAILED(pixmap->GetNativePixels(&px))) return {};
  return std::vector<uint32_t>(px, px + size_t(w) * size_t(h));
}

TEST(PixmapPack, PixelRowsOfEveryDepth) {
  struct Case {
    const char* what;
    int32_t width, height, depth;
    std::vector<uint8_t> data;
    std::vector<uint32_t> pixels;
  };
  const Case cases[] = {
      // Stored bits are inverted: a stored 1 is black. Rows are padded to bytes.
      {"1 bit", 3, 2, 1, {0b10100000, 0b01000000}, {0, 0xFFFFFF, 0, 0xFFFFFF, 0, 0xFFFFFF}},
      {"8 bits grey", 2, 1, 8, {0x00, 0xFF}, {0xFFFFFF, 0x000000}},
      {"24 bits", 2, 1, 24, {1, 2, 3, 4, 5, 6}, {0x010203, 0x040506}},
      {"32 bits", 1, 2, 32, {9, 8, 7, 0, 1, 2, 3, 0xEE}, {0x090807, 0x010203}},
  };
  for (const Case& c : cases) {
    IPixmap* p = opmPixmapFromPack(pixmapPack(c.width, c.height, c.depth, 0, c.data));
    ASSERT_NE(p, nullptr) << c.what;
    EXPECT_EQ(pixelsOf(p), c.pixels) << c.what;
    p->Release();
  }
}

TEST(PixmapPack, RefusesWhatIsNoPixmapPack) {
  const std::vector<uint8_t> row3x1(9, 0x80);  // 3 pixels of 24 bits
  struct Case {
    const char* what;
    CPack pack;
    bool made;
  };
  std::vector<Case> cases;
  cases.push_back({"exactly the rows", pixmapPack(3, 1, 24, 0, row3x1), true});
  cases.push_back({"one byte short", pixmapPack(3, 1, 24, 0, std::vector<uint8_t>(8, 0x80)), false});
  cases.push_back({"1-bit row of 9 pixels needs 2 bytes", pixmapPack(9, 1, 1, 0, {0xFF}), false});
  cases.push_back({"1-bit row of 9 pixels in 2 bytes", pixmapPack(9, 1, 1, 0, {0xFF, 0x80}), true});
  cases.push_back({"widest side", pixmapPack(kPixmapMaxSide, 1, 8, 0, std::vector<uint8_t>(kPixmapMaxSide)), true});
  cases.push_back({"side beyond the bound",
                   pixmapPack(kPixmapMaxSide + 1, 1, 8, 0, std::vector<uint8_t>(kPixmapMaxSide + 1)), false});
  cases.push_back({"zero width", pixmapPack(0, 1, 24, 0, row3x1), false});
  cases.push_back({"negative height", pixmapPack(3, -1, 24, 0, row3x1), false});
  cases.push_back({"depth 16", pixmapPack(1, 1, 16, 0, {1, 2}), false});
  cases.push_back({"compression 1", pixmapPack(3, 1, 24, 1, row3x1), false});
  cases.push_back({"JPEG that is none", pixmapPack(3, 1, 24, 2, row3x1), false});
  CPack noData = pixmapPack(3, 1, 24, 0, row3x1);
  noData.remove(fourCC("TDat"));
  cases.push_back({"no data", noData, false});
  CPack noCompression = pixmapPack(3, 1, 24, 0, row3x1);
  noCompression.remove(fourCC("TCom"));
  cases.push_back({"no compression", noCompression, false});
  cases.push_back({"a list", CPack::list(), false});
  for (const Case& c : cases) {
    IPixmap* p = opmPixmapFromPack(c.pack);
    EXPECT_EQ(p != nullptr, c.made) << c.what;
    if (p) p->Release();
  }
}

TEST(PixmapPack, JpegDataDecodesAndACutFileIsRefused) {
  // An 8 x 4 picture, left half red, right half blue.
  const int w = 8, h = 4;
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
      p[0] = x < w / 2 ? 255 : 0;
      p[2] = x < w / 2 ? 0 : 255;
    }
  tjhandle tj = tjInitCompress();
  ASSERT_NE(tj, nullptr);
  unsigned char* jpeg = nullptr;
  unsigned long size = 0;
  ASSERT_EQ(tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
  const std::vector<uint8_t> bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);

  IPixmap* p = opmPixmapFromPack(pixmapPack(w, h, 24, 2, bytes));
  ASSERT_NE(p, nullptr);
  const std::vector<uint32_t> px = pixelsOf(p);
  ASSERT_EQ(px.size(), size_t(w) * h);
  EXPECT_GT((px[0] >> 16) & 0xFF, 200u) << "red at the left";
  EXPECT_GT(px[w - 1] & 0xFF, 200u) << "blue at the right";
  p->Release();
  const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<long>(bytes.size() / 2));
  EXPECT_EQ(opmPixmapFromPack(pixmapPack(w, h, 24, 2, cut)), nullptr);
}

TEST(PixmapPack, PixelsWrittenAsAPackReadBackTheSameAtTheSideBounds) {
  struct Case {
    long width, height;
    bool written;
  };
  const Case cases[] = {{1, 1, true},  {3, 2, true},  {kPixmapMaxSide, 1, true}, {1, kPixmapMaxSide, true},
                        {0, 1, false}, {1, 0, false}, {kPixmapMaxSide + 1, 1, false}, {1, kPixmapMaxSide + 1, false}};
  for (const Case& c : cases) {
    std::vector<uint32_t> pixels(size_t(std::max(c.width, 1L)) * size_t(std::max(c.height, 1L)));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
    CPack pack = CPack::record();
    pack.putInt32(fourCC("Keep"), 1);
    ASSERT_EQ(opmPixmapPackOfPixels(pixels.data(), c.width, c.height, &pack), c.written) << c.width << " x " << c.height;
    if (!c.written) {
      EXPECT_TRUE(pack.find(fourCC("Keep"))) << "untouched";
      continue;
    }
    int32_t compression = -1, depth = 0;
    EXPECT_TRUE(pack.getInt32(fourCC("TCom"), compression) && compression == 0);
    EXPECT_TRUE(pack.getInt32(fourCC("TBpp"), depth) && depth == 24);
    IPixmap* back = opmPixmapFromPack(pack);
    EXPECT_EQ(pixelsOf(back), pixels) << c.width << " x " << c.height;
    if (back) back->Release();
  }
}

}  // namespace
