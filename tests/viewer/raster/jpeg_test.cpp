// The JPEG reader on the libjpeg-turbo test images.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>

#include "viewer/raster/jpeg.h"
#include "viewer/raster/pixcopy.h"
#include "tests/support/corpus.h"

namespace {

std::string jpegFile(const std::string& name) {
  return (quorvel::test::corpusDir("jpeg/libjpeg-turbo") / name).string();
}

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct Decoded {
  Result result = 0;
  JpegImage image;
  ~Decoded() { imgDisposePixMap(&image.pixMap); }
};

void decodeBytes(const std::vector<uint8_t>& bytes, Decoded* out) {
  Handle h = nullptr;
  memNewHandleFromPtr(bytes.data(), &h, static_cast<uint32_t>(bytes.size()));
  JpegInput in;
  in.memory = h;
  in.remaining = static_cast<uint32_t>(bytes.size());
  out->result = imgDecodeJpeg(&in, &out->image);
  memDisposeHandle(h);
}

// testorig.ppm: a P6 of 8-bit samples.
std::vector<uint8_t> ppm(const std::string& path, int* w, int* h) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int max;
  in >> magic >> *w >> *h >> max;
  in.get();
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// testorig.ppm was decoded by another libjpeg release, whose rounding in the
// inverse transform and the upsampling differs from the system library's by
// up to 3 levels; the colours must agree within that.
TEST(JpegReader, TheTestImagesAgreeWithTheirReferenceDecoding) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("jpeg/libjpeg-turbo"));
  for (const char* f : {"testorig.jpg"}) {
    SCOPED_TRACE(f);
    Decoded d;
    decodeBytes(bytesOf(jpegFile(f)), &d);
    ASSERT_EQ(d.result, 0);
    int w = 0, h = 0;
    const std::vector<uint8_t> ref = ppm(jpegFile("testorig.ppm"), &w, &h);
    ASSERT_EQ(d.image.width, w);
    ASSERT_EQ(d.image.height, h);
    EXPECT_EQ(d.image.pixelType, PixDirect32);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ColorQuad q;
        imgGetPixelColor(d.image.pixMap, DevicePoint{x, y}, &q);
        const uint8_t* r = ref.data() + 3 * (static_cast<size_t>(y) * w + x);
        wrong += std::abs(q.red - r[0]) > 3 || std::abs(q.green - r[1]) > 3 || std::abs(q.blue - r[2]) > 3 || q.fourth != 0;
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(JpegReader, ArithmeticCodingDecodes) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("jpeg/libjpeg-turbo"));
  Decoded d;
  decodeBytes(bytesOf(jpegFile("testimgari.jpg")), &d);
  EXPECT_EQ(d.result, 0);
  EXPECT_EQ(d.image.width, 227);
  EXPECT_EQ(d.image.height, 149);
}

TEST(JpegReader, ATruncatedFileKeepsItsFirstRowsAndDamageIsAnError) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("jpeg/libjpeg-turbo"));
  std::vector<uint8_t> bytes = bytesOf(jpegFile("testorig.jpg"));
  Decoded whole;
  decodeBytes(bytes, &whole);
  bytes.resize(bytes.size() / 2);
  Decoded half;
  decodeBytes(bytes, &half);
  ASSERT_EQ(half.result, 0);
  const uint8_t* a = imgGetPixMapBuffer(whole.image.pixMap);
  const uint8_t* b = imgGetPixMapBuffer(half.image.pixMap);
  EXPECT_EQ(std::memcmp(a, b, static_cast<size_t>(imgGetPixMapRowBytes(whole.image.pixMap)) * 10), 0);
  Decoded none;
  decodeBytes({}, &none);
  EXPECT_EQ(none.result, resJpegError);
  EXPECT_EQ(none.image.pixMap, nullptr);
  Decoded garbage;
  decodeBytes({0xFF, 0xD8, 0xFF, 0x00, 1, 2, 3}, &garbage);
  EXPECT_EQ(garbage.result, resJpegError);
  // Twelve-bit samples are beyond this libjpeg: refused, not misread.
  Decoded twelve;
  decodeBytes(bytesOf(jpegFile("monkey12.jpg")), &twelve);
  EXPECT_NE(twelve.result, 0);
  EXPECT_EQ(twelve.image.pixMap, nullptr);
}

// A small JPEG written by libjpeg: components per pixel, colour space,
// density unit and densities, every sample `value`.
std::vector<uint8_t> compress(int components, J_COLOR_SPACE space, uint8_t unit, uint16_t density, uint8_t value) {
  jpeg_compress_struct c;
  jpeg_error_mgr e;
  c.err = jpeg_std_error(&e);
  jpeg_create_compress(&c);
  unsigned char* out = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &out, &size);
  c.image_width = 8, c.image_height = 8, c.input_components = components, c.in_color_space = space;
  jpeg_set_defaults(&c);
  c.density_unit = unit, c.X_density = density, c.Y_density = density;
  jpeg_start_compress(&c, TRUE);
  std::vector<uint8_t> row(static_cast<size_t>(8 * components), value);
  while (c.next_scanline < 8) {
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&c, &r, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  std::vector<uint8_t> bytes(out, out + size);
  std::free(out);
  return bytes;
}

TEST(JpegReader, GreyIsStoredInvertedAndCmykIsRefused) {
  Decoded grey;
  decodeBytes(compress(1, JCS_GRAYSCALE, 2, 100, 0), &grey);
  ASSERT_EQ(grey.result, 0);
  EXPECT_EQ(grey.image.pixelType, PixGray8);
  EXPECT_EQ(imgGetPixMapBuffer(grey.image.pixMap)[0], 255);  // black, index 255 of a grey map
  EXPECT_DOUBLE_EQ(grey.image.xDpi, 254);                    // 100 dots per centimetre
  Decoded cmyk;
  decodeBytes(compress(4, JCS_CMYK, 1, 300, 128), &cmyk);
  EXPECT_EQ(cmyk.result, resJpegColourSpace);
  EXPECT_EQ(cmyk.image.pixMap, nullptr);
}

// A header claiming far more pixels than the file can code: past 2^22
// pixels, 512 for each byte of the file. Rows of 2048: the most rows that
// pass, and one more.
TEST(JpegReader, ImagesFarLargerThanTheirFileAreRefused) {
  std::vector<uint8_t> bytes = compress(1, JCS_GRAYSCALE, 0, 1, 128);
  size_t sof = 0;
  while (sof + 9 < bytes.size() && !(bytes[sof] == 0xFF && bytes[sof + 1] == 0xC0)) ++sof;
  ASSERT_LT(sof + 9, bytes.size());
  const uint32_t last = static_cast<uint32_t>(((uint64_t{1} << 22) + 512 * bytes.size()) / 2048);
  for (const auto& [height, refused] : {std::pair{last, false}, std::pair{last + 1, true}}) {
    SCOPED_TRACE(height);
    bytes[sof + 5] = static_cast<uint8_t>(height >> 8), bytes[sof + 6] = static_cast<uint8_t>(height);
    bytes[sof + 7] = 2048 >> 8, bytes[sof + 8] = 0;
    Decoded d;
    decodeBytes(bytes, &d);
    EXPECT_EQ(d.result, refused ? resJpegError : 0);
    EXPECT_EQ(d.image.pixMap != nullptr, !refused);
  }
}

// An EXIF block holding one directory entry: tag, type, count, value.
std::vector<uint8_t> exif(bool big, uint16_t tag, uint16_t type, uint32_t count, uint16_t value) {
  std::vector<uint8_t> b{'E', 'x', 'i', 'f', 0, 0};
  auto u16 = [&](uint16_t v) {
    if (big) b.push_back(static_cast<uint8_t>(v >> 8)), b.push_back(static_cast<uint8_t>(v));
    else b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8));
  };
  auto u32 = [&](uint32_t v) {
    if (big) u16(static_cast<uint16_t>(v >> 16)), u16(static_cast<uint16_t>(v));
    else u16(static_cast<uint16_t>(v)), u16(static_cast<uint16_t>(v >> 16));
  };
  b.push_back(big ? 'M' : 'I'), b.push_back(big ? 'M' : 'I');
  u16(42), u32(8), u16(1), u16(tag), u16(type), u32(count), u16(value), u16(0), u32(0);
  return b;
}

TEST(JpegReader, TheExifOrientationIsReadFromItsBlock) {
  struct Case {
    std::vector<uint8_t> block;
    uint16_t orientation;
  } cases[] = {
      {exif(false, 274, 3, 1, 6), 6},  {exif(true, 274, 3, 1, 8), 8},  {exif(true, 274, 3, 1, 1), 1},
      {exif(false, 274, 3, 1, 9), 1},  {exif(false, 274, 3, 1, 0), 1},  // out of range
      {exif(false, 274, 4, 1, 6), 1},  {exif(false, 274, 3, 2, 6), 1},  // wrong type or count
      {exif(false, 275, 3, 1, 6), 1},                                    // another tag
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(imgExifOrientation(cases[i].block.data(), cases[i].block.size()), cases[i].orientation) << i;
  // Cut short anywhere, damaged headers: no orientation, nothing read outside.
  const std::vector<uint8_t> good = exif(false, 274, 3, 1, 6);
  for (size_t n = 0; n < good.size(); ++n) {
    const std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_EQ(imgExifOrientation(cut.data(), cut.size()), n >= 28 ? 6 : 1) << n;  // the whole entry: 28 bytes
  }
  std::vector<uint8_t> bad = good;
  bad[6] = 'X';
  EXPECT_EQ(imgExifOrientation(bad.data(), bad.size()), 1);
  bad = good;
  bad[10] = 0xFF;  // the directory offset far past the block
  EXPECT_EQ(imgExifOrientation(bad.data(), bad.size()), 1);
  // In a file: the APP1 segment after the start of image.
  std::vector<uint8_t> file = compress(3, JCS_RGB, 0, 1, 100);
  const std::vector<uint8_t> block = exif(true, 274, 3, 1, 6);
  std::vector<uint8_t> segment{0xFF, 0xE1, static_cast<uint8_t>((block.size() + 2) >> 8), static_cast<uint8_t>(block.size() + 2)};
  segment.insert(segment.end(), block.begin(), block.end());
  file.insert(file.begin() + 2, segment.begin(), segment.end());
  Decoded d;
  decodeBytes(file, &d);
  ASSERT_EQ(d.result, 0);
  EXPECT_EQ(d.image.orientation, 6);
}

TEST(JpegReader, DensityGivesTheResolution) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir("jpeg/libjpeg-turbo"));
  // testorig.jpg: JFIF density 1:1 without a unit gives 72 dots per inch.
  Decoded d;
  decodeBytes(bytesOf(jpegFile("testorig.jpg")), &d);
  EXPECT_DOUBLE_EQ(d.image.xDpi, 72);
  EXPECT_DOUBLE_EQ(d.image.yDpi, 72);
}

}  // namespace
