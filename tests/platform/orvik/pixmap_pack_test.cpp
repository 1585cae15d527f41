// Pixmap packs: pixel rows of every depth (the inverted bytes of 1 and 8
// bits), the byte count at its bound, the side bound, the compressions, and
// JPEG data that decodes or is cut short, of every sampling libjpeg writes
// (the 1x4 of a quarter-turned 4:1:1 picture among them).

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/orvik/pack.h"
#include "platform/orvik/pixmap.h"
#include "tests/support/jpeg_writer.h"

namespace {

// The values go in unchecked, so that tests can build packs with wrong sides, depths or too little
// data. The colour field follows from the depth: 2 above 8 bits, otherwise 1.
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
  // The tests run left to right, so a null pixmap is never called and the sides are known before
  // the pixels are fetched. A failure gives an empty vector, which then differs from the expected
  // pixels instead of crashing the test.
  if (!pixmap || FAILED(pixmap->GetInfo(&depth, &w, &h)) || FAILED(pixmap->GetNativePixels(&px))) return {};
  // The pixels are copied, so the result stays valid after the caller releases the pixmap.
  return std::vector<uint32_t>(px, px + size_t(w) * size_t(h));
}

TEST(PixmapPack, PixelRowsOfEveryDepth) {
  struct Case {
    const char* what;
    int32_t width, height, depth;
    std::vector<uint8_t> data;
    std::vector<uint32_t> pixels;
  };
  // In the 1-bit case the first byte begins 1, 0, 1, which gives black, white, black; the five
  // bits left over are padding, and the second row starts in a new byte. Bytes of 24 and 32 bits
  // come as red, green, blue, and the fourth byte of 32 bits is dropped: 1, 2, 3, 0xEE becomes
  // 0x010203.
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
  // Three pixels of 3 bytes need 9, so 8 must be refused before the last pixel is read.
  cases.push_back({"one byte short", pixmapPack(3, 1, 24, 0, std::vector<uint8_t>(8, 0x80)), false});
  // Nine bits round up to 2 bytes. Rounding down would accept this single byte and read past it.
  cases.push_back({"1-bit row of 9 pixels needs 2 bytes", pixmapPack(9, 1, 1, 0, {0xFF}), false});
  cases.push_back({"1-bit row of 9 pixels in 2 bytes", pixmapPack(9, 1, 1, 0, {0xFF, 0x80}), true});
  cases.push_back({"widest side", pixmapPack(kPixmapMaxSide, 1, 8, 0, std::vector<uint8_t>(kPixmapMaxSide)), true});
  // The data is long enough for the wider row, so only the side itself can be the reason for
  // refusing.
  cases.push_back({"side beyond the bound",
                   pixmapPack(kPixmapMaxSide + 1, 1, 8, 0, std::vector<uint8_t>(kPixmapMaxSide + 1)), false});
  cases.push_back({"zero width", pixmapPack(0, 1, 24, 0, row3x1), false});
  cases.push_back({"negative height", pixmapPack(3, -1, 24, 0, row3x1), false});
  cases.push_back({"depth 16", pixmapPack(1, 1, 16, 0, {1, 2}), false});
  cases.push_back({"compression 1", pixmapPack(3, 1, 24, 1, row3x1), false});
  // Compression 2 marks the data as a JPEG file. These nine equal bytes would do as plain rows but
  // hold no JPEG header.
  cases.push_back({"JPEG that is none", pixmapPack(3, 1, 24, 2, row3x1), false});
  CPack noData = pixmapPack(3, 1, 24, 0, row3x1);
  // A missing entry is refused and not replaced by a default; the same goes for the compression
  // below.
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
  // The vector starts as zeros and the loop sets only red and blue, so green stays 0.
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
  // Sampling 4:4:4 keeps a chroma sample for every pixel, so red and blue do not mix where the
  // halves meet. The pitch of 0 means rows without padding. With a null buffer TurboJPEG allocates
  // the output itself, which is why it is copied into a vector and then given back with tjFree.
  ASSERT_EQ(tjCompress2(tj, rgb.data(), w, 0, h, TJPF_RGB, &jpeg, &size, TJSAMP_444, 95, 0), 0);
  const std::vector<uint8_t> bytes(jpeg, jpeg + size);
  tjFree(jpeg);
  tjDestroy(tj);

  IPixmap* p = opmPixmapFromPack(pixmapPack(w, h, 24, 2, bytes));
  ASSERT_NE(p, nullptr);
  const std::vector<uint32_t> px = pixelsOf(p);
  ASSERT_EQ(px.size(), size_t(w) * h);
  // JPEG is lossy, so the channel is compared with a threshold and not with 255.
  EXPECT_GT((px[0] >> 16) & 0xFF, 200u) << "red at the left";
  EXPECT_GT(px[w - 1] & 0xFF, 200u) << "blue at the right";
  p->Release();
  // The pack still declares the full 8 x 4 sides. A decoder that filled the missing rows with
  // something would return a pixmap here.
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
    // A side of 0 still gets one pixel, so the pointer handed over is valid and only the side can
    // cause the refusal.
    std::vector<uint32_t> pixels(size_t(std::max(c.width, 1L)) * size_t(std::max(c.height, 1L)));
    // The multiplier scatters the values so that neighbours differ and a shifted or swapped row
    // shows: index 0 gives 0, index 1 gives 0x3779B1. The mask clears the top byte, which is 0 in
    // the pixels read back.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u) & 0xFFFFFFu;
    CPack pack = CPack::record();
    pack.putInt32(fourCC("Keep"), 1);
    ASSERT_EQ(opmPixmapPackOfPixels(pixels.data(), c.width, c.height, &pack), c.written) << c.width << " x " << c.height;
    if (!c.written) {
      // A refused write must leave the caller's pack alone, so the entry put in beforehand is
      // still there.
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

// Blocks of 16 x 16 pixels in colours of their own: every chroma sample lies
// inside one block, whatever the sampling.
std::vector<uint32_t> colourBlocks(int width, int height) {
  std::vector<uint32_t> pixels(size_t(width) * size_t(height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Blocks are numbered across and then by 7 per row of blocks, so numbers stay distinct up to
      // 7 blocks, or 112 pixels, of width. Pixel (20, 17) lies in block 1 + 7 = 8 and gets 8 *
      // 0x5A3C17 + 0x204060, cut to 24 bits: 0xF22118.
      const uint32_t block = uint32_t(x / 16 + 7 * (y / 16));
      pixels[size_t(y) * size_t(width) + size_t(x)] = (block * 0x5A3C17u + 0x204060u) & 0xFFFFFFu;
    }
  return pixels;
}

// The largest difference of one channel between the pixels at the centres of
// the blocks.
int blockCentreError(const std::vector<uint32_t>& want, const std::vector<uint32_t>& got, int width, int height) {
  int worst = 0;
  // Centres lie far from the block borders, where JPEG blurs colours into each other. For 57 x 41
  // the last centre is (56, 40), the corner pixel of the picture, so the partial blocks at the
  // edges are compared too.
  for (int y = 8; y < height; y += 16)
    for (int x = 8; x < width; x += 16) {
      const uint32_t a = want[size_t(y) * size_t(width) + size_t(x)], b = got[size_t(y) * size_t(width) + size_t(x)];
      // The shift binds tighter than the mask, so each term is one channel. The conversion to int
      // comes before the subtraction, since an unsigned difference would wrap.
      for (int shift : {0, 8, 16}) worst = std::max(worst, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    }
  return worst;
}

std::vector<uint32_t> turboPixels(const std::vector<uint8_t>& jpeg, int width, int height) {
  tjhandle tj = tjInitDecompress();
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  std::vector<uint32_t> out;
  // The caller has to pass the picture's true sides, as they are not read from the file here. A
  // failed decode leaves the result empty, which no picture with pixels equals.
  if (tjDecompress2(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), rgb.data(), width, 0, height, TJPF_RGB, 0) == 0)
    for (size_t i = 0; i < rgb.size(); i += 3) out.push_back(uint32_t(rgb[i]) << 16 | uint32_t(rgb[i + 1]) << 8 | rgb[i + 2]);
  tjDestroy(tj);
  return out;
}

TEST(PixmapPack, JpegOfEverySamplingDecodesWithItsSidesAndColours) {
  // Sides that are no multiple of any MCU, so the edge blocks are partial.
  const int w = 57, h = 41;
  const std::vector<uint32_t> source = colourBlocks(w, h);
  // Each pair gives the horizontal factor first, then the vertical: 4:2:2 is {2, 1}, and the
  // turned 4:1:1 is {1, 4}. A null sampling in the table asks for a grey picture.
  const quorvel::test::JpegSampling s11{1, 1}, s21{2, 1}, s12{1, 2}, s22{2, 2}, s41{4, 1}, s14{1, 4};
  struct Case {
    const char* what;
    const quorvel::test::JpegSampling* sampling;
    bool progressive;
    bool turboReadsIt;  // TurboJPEG's header reader names the sampling
  };
  const Case cases[] = {
      {"4:4:4", &s11, false, true},          {"4:2:2", &s21, false, true},   {"4:4:0", &s12, false, true},
      {"4:2:0", &s22, false, true},          {"4:1:1", &s41, false, true},   {"1x4, a turned 4:1:1", &s14, false, false},
      {"1x4 progressive", &s14, true, false}, {"4:2:0 progressive", &s22, true, true}, {"grey", nullptr, false, true},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> jpeg = quorvel::test::jpegOf(source, w, h, c.sampling, c.progressive);
    JpegHeader header;
    ASSERT_TRUE(opmReadJPEGHeader(jpeg.data(), jpeg.size(), &header)) << c.what;
    EXPECT_EQ(header.width, w) << c.what;
    EXPECT_EQ(header.height, h) << c.what;
    EXPECT_EQ(header.colours, c.sampling ? JpegColours::Colour : JpegColours::Grey) << c.what;
    IPixmap* p = opmPixmapFromPack(pixmapPack(w, h, 24, 2, jpeg));
    ASSERT_NE(p, nullptr) << c.what;
    const std::vector<uint32_t> got = pixelsOf(p);
    p->Release();
    ASSERT_EQ(got.size(), source.size()) << c.what;
    // A grey file has lost the source's colours, so it is not compared with them; equal red and
    // blue channels are checked instead.
    if (c.sampling) {
      EXPECT_LE(blockCentreError(source, got, w, h), 12) << c.what;
    } else {
      for (uint32_t px : got) EXPECT_EQ(px >> 16 & 255, px & 255) << c.what << ": grey is grey";
    }
    for (uint32_t px : got) ASSERT_EQ(px >> 24, 0u) << c.what << ": the pixels are 0x00RRGGBB";
    // Where TurboJPEG reads the file too, both give the same pixels.
    if (c.turboReadsIt) {
      // Equality is exact here, without the tolerance used against the source: both sides decode
      // the same file, so its coding loss is no excuse for a difference.
      EXPECT_EQ(got, turboPixels(jpeg, w, h)) << c.what;
    }
  }
}

TEST(PixmapPack, JpegHeadersAndPixmapsAtTheirBounds) {
  auto flat = [](int width, int height) {
    return quorvel::test::jpegOf(std::vector<uint32_t>(size_t(width) * size_t(height), 0x808080u), width, height,
                                 nullptr, false, 50);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> jpeg;
    bool header;
    bool pixmap;
  };
  const std::vector<uint8_t> whole = quorvel::test::jpegOf(colourBlocks(64, 64), 64, 64, nullptr);
  // Cut halfway into the entropy-coded data: the header reads, the pixels do not.
  const uint8_t sos[] = {0xFF, 0xDA};
  // 0xFF 0xDA is the start-of-scan marker, and the compressed data follows it. Cutting halfway
  // between the marker and the end keeps every segment the header reader needs.
  const auto scan = std::search(whole.begin(), whole.end(), std::begin(sos), std::end(sos));
  ASSERT_NE(scan, whole.end());
  const std::vector<uint8_t> cut(whole.begin(), scan + (whole.end() - scan) / 2);
  // The first two bytes of a JPEG file are its start-of-image marker; no frame header with sides
  // follows them here.
  std::vector<uint8_t> afterSoi(whole.begin(), whole.begin() + 2);
  const Case cases[] = {
      {"widest side", flat(int(kPixmapMaxSide), 1), true, true},
      {"one past the widest side", flat(int(kPixmapMaxSide) + 1, 1), true, false},
      {"highest side", flat(1, int(kPixmapMaxSide)), true, true},
      {"one past the highest side", flat(1, int(kPixmapMaxSide) + 1), true, false},
      {"cut in its data", cut, true, false},
      {"only the start of image", afterSoi, false, false},
      {"no JPEG", {'G', 'I', 'F', '8', '9', 'a'}, false, false},
      {"nothing", {}, false, false},
  };
  // The two expectations are separate because the side bound belongs to the pixmap: a picture one
  // pixel too wide still has a readable header.
  for (const Case& c : cases) {
    JpegHeader header;
    EXPECT_EQ(opmReadJPEGHeader(c.jpeg.data(), c.jpeg.size(), &header), c.header) << c.what;
    IPixmap* p = opmPixmapFromJPEG(c.jpeg.data(), c.jpeg.size());
    EXPECT_EQ(p != nullptr, c.pixmap) << c.what;
    if (p) p->Release();
  }
}

TEST(PixmapPack, InkJpegsReadTheirHeaderAndAreNoPixmap) {
  // Four components of CMYK, as print workflows write them.
  const std::vector<uint8_t> jpeg = quorvel::test::jpegOfSamples(std::vector<uint8_t>(8 * 4 * 4, 0x40), 8, 4, 4, JCS_CMYK);
  JpegHeader header;
  ASSERT_TRUE(opmReadJPEGHeader(jpeg.data(), jpeg.size(), &header));
  EXPECT_EQ(header.colours, JpegColours::Ink);
  EXPECT_EQ(header.width, 8);
  EXPECT_EQ(header.height, 4);
  // The sides in the pack match the file, so the refusal comes from the ink colours and not from a
  // mismatch of sides.
  EXPECT_EQ(opmPixmapFromPack(pixmapPack(8, 4, 32, 2, jpeg)), nullptr) << "no colour conversion of ink";
}

}  // namespace
