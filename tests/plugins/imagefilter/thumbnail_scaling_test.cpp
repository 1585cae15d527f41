// Thumbnails of PNG and TIFF pictures made smaller row by row while they are
// decoded: the smaller picture is the whole picture's decoding (libpng's and
// libtiff's) reduced by the mean of each cell, for every layout the reduction
// reads itself; large pictures within the side limits get a thumbnail within
// the decoding budget; the budget raises the divisor at its edge.

#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/content_provider.h"
#include "platform/win32/picture_budget.h"
#include "plugins/imagefilter/image_facts.h"
#include "plugins/imagefilter/image_picture.h"
#include "tests/plugins/imagefilter/image_references.h"
#include "tests/support/picture_bombs.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using imagefilter_test::Bytes;

// The sample of channel c at (x, y) of a test picture: a pattern that differs
// between neighbours, so that a pixel read at a wrong place shows.
uint8_t pattern(long x, long y, int c) { return uint8_t((x * 7 + y * 13 + c * 50 + (x * y) % 11) & 0xFF); }

// A PNG written with libpng's own writer: `bits` per sample of `colour` type,
// Adam7 when `interlaced`; `sample` gives each sample (a palette index for
// palette pictures).
bool writePng(const fs::path& path, long w, long h, int bits, int colour, bool interlaced,
              const std::function<unsigned(long, long, int)>& sample) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), bits, colour,
               interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (colour == PNG_COLOR_TYPE_PALETTE) {
    std::vector<png_color> palette(size_t(1) << bits);
    for (size_t i = 0; i < palette.size(); ++i)
      palette[i] = {png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 91)};
    png_set_PLTE(png, info, palette.data(), int(palette.size()));
  }
  png_set_compression_level(png, 1);
  png_write_info(png, info);
  if (bits == 16) png_set_swap(png);  // the rows below are in the machine's order
  const int channels = png_get_channels(png, info);
  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<uint8_t> row(rowBytes);
  const int passes = interlaced ? png_set_interlace_handling(png) : 1;
  for (int pass = 0; pass < passes; ++pass)
    for (long y = 0; y < h; ++y) {
      std::fill(row.begin(), row.end(), 0);
      for (long x = 0; x < w; ++x)
        for (int c = 0; c < channels; ++c) {
          const unsigned v = sample(x, y, c);
          const size_t i = size_t(x) * size_t(channels) + size_t(c);
          if (bits == 16) {
            const uint16_t v16 = uint16_t(v);
            std::memcpy(row.data() + i * 2, &v16, 2);
          } else if (bits == 8) {
            row[i] = uint8_t(v);
          } else {
            row[i * size_t(bits) / 8] |= uint8_t(v << (8 - bits - (i * size_t(bits)) % 8));
          }
        }
      png_write_row(png, row.data());
    }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

struct TiffLayout {
  uint16_t bits, samples, photometric, compression;
  uint32_t rowsPerStrip;  // 0: one strip
  uint16_t extra;         // EXTRASAMPLE_* of a last sample, or 0xFFFF for none
};

bool writeTiff(const fs::path& path, long w, long h, const TiffLayout& l,
               const std::function<unsigned(long, long, int)>& sample) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  if (!tif) return false;
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, l.bits);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, l.samples);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, l.photometric);
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tif, TIFFTAG_COMPRESSION, l.compression);
  if (l.compression == COMPRESSION_ADOBE_DEFLATE) TIFFSetField(tif, TIFFTAG_ZIPQUALITY, 1);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, l.rowsPerStrip ? l.rowsPerStrip : uint32_t(h));
  if (l.extra != 0xFFFF) TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &l.extra);
  if (l.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(tif, TIFFTAG_INKSET, INKSET_CMYK);
  std::vector<uint16_t> map(size_t(3) << l.bits);
  if (l.photometric == PHOTOMETRIC_PALETTE) {
    const size_t n = size_t(1) << l.bits;
    for (size_t i = 0; i < n; ++i)
      map[i] = uint16_t(i * 4000), map[n + i] = uint16_t(65535 - i * 3000), map[2 * n + i] = uint16_t(i * 9000);
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
  }
  std::vector<uint8_t> row(size_t(TIFFScanlineSize(tif)));
  bool ok = true;
  for (long y = 0; ok && y < h; ++y) {
    std::fill(row.begin(), row.end(), 0);
    for (long x = 0; x < w; ++x)
      for (int c = 0; c < l.samples; ++c) {
        const unsigned v = sample(x, y, c);
        const size_t i = size_t(x) * l.samples + size_t(c);
        if (l.bits == 16) {
          const uint16_t v16 = uint16_t(v);
          std::memcpy(row.data() + i * 2, &v16, 2);
        } else if (l.bits == 8) {
          row[i] = uint8_t(v);
        } else {
          row[i * l.bits / 8] |= uint8_t(v << (8 - l.bits - (i * l.bits) % 8));
        }
      }
    ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) >= 0;
  }
  TIFFClose(tif);
  return ok;
}

// The whole picture reduced by `d`: each cell the rounded mean of its samples.
std::vector<uint8_t> reduced(const qcore::DecodedPicture& p, long d) {
  const long ow = (p.width + d - 1) / d, oh = (p.height + d - 1) / d;
  const size_t c = size_t(p.channels);
  std::vector<uint8_t> out(size_t(ow) * size_t(oh) * c);
  for (long cy = 0; cy < oh; ++cy)
    for (long cx = 0; cx < ow; ++cx)
      for (size_t k = 0; k < c; ++k) {
        uint64_t sum = 0, n = 0;
        for (long y = cy * d; y < std::min(p.height, (cy + 1) * d); ++y)
          for (long x = cx * d; x < std::min(p.width, (cx + 1) * d); ++x, ++n)
            sum += p.samples[(size_t(y) * size_t(p.width) + size_t(x)) * c + k];
        out[(size_t(cy) * size_t(ow) + size_t(cx)) * c + k] = uint8_t((sum + n / 2) / n);
      }
  return out;
}

qcore::DecodedPicture decodeFile(const fs::path& path, long want) {
  const Bytes bytes = imagefilter_test::fileBytes(path);
  qcore::DecodedPicture p;
  std::string error;
  EXPECT_TRUE(qcore::decodePicture(bytes.data(), bytes.size(), want, want, 0, p, error)) << error;
  return p;
}

// 301 x 203 pictures asked for at 33 x 33: made smaller by 3 (twice the asked
// size at least), to 101 x 68.
TEST(ThumbnailScaling, TheSmallerPictureIsTheWholeOneReducedCellByCell) {
  const fs::path dir = quorvel::test::freshDir("thumbnail_scaling");
  constexpr long w = 301, h = 203, want = 33, d = 3;
  auto any = [](long x, long y, int c) { return unsigned(pattern(x, y, c)); };
  auto wide = [](long x, long y, int c) { return unsigned(pattern(x, y, c)) * 257u + unsigned(x & 0xFF); };
  auto index = [](unsigned levels) {
    return [levels](long x, long y, int) { return unsigned(pattern(x, y, 0)) % levels; };
  };
  struct PngCase {
    const char* name;
    int bits, colour;
    bool interlaced;
    std::function<unsigned(long, long, int)> sample;
  } pngs[] = {
      {"rgb8.png", 8, PNG_COLOR_TYPE_RGB, false, any},
      {"rgb8-adam7.png", 8, PNG_COLOR_TYPE_RGB, true, any},
      {"grey-alpha8.png", 8, PNG_COLOR_TYPE_GRAY_ALPHA, false, any},
      {"rgba16-adam7.png", 16, PNG_COLOR_TYPE_RGBA, true, wide},
      {"grey1.png", 1, PNG_COLOR_TYPE_GRAY, false, index(2)},
      {"palette4-adam7.png", 4, PNG_COLOR_TYPE_PALETTE, true, index(16)},
  };
  for (const PngCase& c : pngs) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writePng(dir / c.name, w, h, c.bits, c.colour, c.interlaced, c.sample));
    const qcore::DecodedPicture whole = decodeFile(dir / c.name, 0), small = decodeFile(dir / c.name, want);
    ASSERT_EQ(whole.width, w);
    ASSERT_EQ(small.width, (w + d - 1) / d);
    ASSERT_EQ(small.height, (h + d - 1) / d);
    EXPECT_EQ(small.channels, whole.channels);
    EXPECT_TRUE(small.samples == reduced(whole, d));
  }
  constexpr uint16_t none = 0xFFFF;
  struct TiffCase {
    const char* name;
    TiffLayout layout;
    std::function<unsigned(long, long, int)> sample;
  } tiffs[] = {
      {"rgb8-one-strip.tif", {8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0, none}, any},
      {"rgba8-unassociated.tif", {8, 4, PHOTOMETRIC_RGB, COMPRESSION_LZW, 16, EXTRASAMPLE_UNASSALPHA}, any},
      {"rgba16-associated.tif",
       {16, 4, PHOTOMETRIC_RGB, COMPRESSION_NONE, 7, EXTRASAMPLE_ASSOCALPHA},
       [](long x, long y, int c) { return c == 3 ? 65535u : unsigned(pattern(x, y, c)) * 257u; }},
      {"grey16.tif", {16, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_PACKBITS, 0, none}, wide},
      {"white-is-zero1.tif", {1, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTRLE, 0, none}, index(2)},
      {"grey4.tif", {4, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 0, none}, index(16)},
      {"palette8.tif", {8, 1, PHOTOMETRIC_PALETTE, COMPRESSION_LZW, 0, none}, index(256)},
      {"palette2.tif", {2, 1, PHOTOMETRIC_PALETTE, COMPRESSION_NONE, 0, none}, index(4)},
      {"cmyk8.tif", {8, 4, PHOTOMETRIC_SEPARATED, COMPRESSION_ADOBE_DEFLATE, 0, none}, any},
      {"grey8.tif", {8, 1, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, 5, none}, any},
  };
  for (const TiffCase& c : tiffs) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(writeTiff(dir / c.name, w, h, c.layout, c.sample));
    const qcore::DecodedPicture whole = decodeFile(dir / c.name, 0), small = decodeFile(dir / c.name, want);
    ASSERT_EQ(whole.width, w);
    ASSERT_EQ(small.width, (w + d - 1) / d);
    ASSERT_EQ(small.height, (h + d - 1) / d);
    EXPECT_EQ(small.space, whole.space);
    ASSERT_EQ(small.channels, whole.channels);
    // libtiff's RGBA reader rounds a 16-bit sample to 8 bits where the
    // reduction keeps the high byte: one level apart at the most.
    const std::vector<uint8_t> expected = reduced(whole, d);
    ASSERT_EQ(small.samples.size(), expected.size());
    int largest = 0;
    for (size_t i = 0; i < expected.size(); ++i) largest = std::max(largest, std::abs(small.samples[i] - expected[i]));
    EXPECT_LE(largest, c.layout.bits == 16 ? 1 : 0);
  }
  // A layout the reduction does not read itself (two extra samples) is
  // decoded whole by libtiff's reader, within the budget, not refused.
  {
    const fs::path file = dir / "rgb-two-extra.tif";
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const uint16_t extra[2] = {EXTRASAMPLE_UNASSALPHA, EXTRASAMPLE_UNSPECIFIED};
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 5);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 2, extra);
    std::vector<uint8_t> row(size_t(w) * 5, 0xFF);
    for (long y = 0; y < h; ++y) ASSERT_GE(TIFFWriteScanline(tif, row.data(), uint32_t(y), 0), 0);
    TIFFClose(tif);
    const qcore::DecodedPicture whole = decodeFile(file, want);
    EXPECT_EQ(whole.width, w);
    EXPECT_EQ(whole.height, h);
  }
}

// Pictures within the side limits whose whole decoding exceeds the budget:
// the reader refuses them, the thumbnail reads them row by row within it.
TEST(ThumbnailScaling, LargePicturesGetAThumbnailWithinTheBudget) {
  const fs::path dir = quorvel::test::freshDir("thumbnail_scaling_large");
  auto zero = [](long, long, int) { return 0u; };
  ASSERT_TRUE(writePng(dir / "adam7.png", 8192, 8192, 8, PNG_COLOR_TYPE_GRAY, true, zero));
  ASSERT_TRUE(writeTiff(dir / "one-strip.tif", 16384, 16384,
                        {8, 3, PHOTOMETRIC_RGB, COMPRESSION_ADOBE_DEFLATE, 0, 0xFFFF}, zero));
  const long budgetKB = long(pictureBudget() >> 10);
  for (const char* file : {"adam7.png", "one-strip.tif"}) {
    SCOPED_TRACE(file);
    const Bytes bytes = imagefilter_test::fileBytes(dir / file);
    const auto whole = quorvel::test::inChild([&] {
      qcore::DecodedPicture p;
      std::string error;
      return qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, p, error) ? std::string("decoded")
                                                                                  : "refused: " + error;
    });
    ASSERT_TRUE(whole.ran) << whole.said;
    EXPECT_NE(whole.said.find("needs more memory than the decoding budget"), std::string::npos) << whole.said;
    const auto thumbnail = quorvel::test::inChild([&] {
      qcore::Picture p;
      std::string error;
      const imagefilter::ImageKind kind =
          std::string(file).ends_with(".png") ? imagefilter::ImageKind::png : imagefilter::ImageKind::tiff;
      if (!imagefilter::decodeImage(bytes.data(), bytes.size(), kind, 128, &p, &error)) return "refused: " + error;
      const qcore::Picture fitted = imagefilter::fitPicture(p, 128, 128);
      bool black = true;
      for (uint32_t px : fitted.pixels) black = black && px == 0;
      return std::to_string(fitted.width) + "x" + std::to_string(fitted.height) + (black ? " black" : " mixed");
    });
    ASSERT_TRUE(thumbnail.ran) << thumbnail.said;
    EXPECT_EQ(thumbnail.said, "128x128 black");
    EXPECT_LE(thumbnail.peakKB, budgetKB) << "peak memory of the thumbnail";
  }
}

// A grey page of many extra samples a pixel: libtiff's row of them must fit
// the budget as well as the picture kept. 1024 pixels of 1024 samples are a
// row of 1 MiB, the budget; one sample more is refused, whole or reduced.
TEST(ThumbnailScaling, ARowOfManyExtraSamplesIsBoundByTheBudgetAtItsEdge) {
  const fs::path dir = quorvel::test::freshDir("thumbnail_scaling_row");
  setPictureBudget(size_t{1} << 20);
  for (const auto& [samples, fits] : {std::pair{uint16_t{1024}, true}, std::pair{uint16_t{1025}, false}}) {
    const fs::path file = dir / ("grey-" + std::to_string(samples) + ".tif");
    TIFF* tif = TIFFOpen(file.c_str(), "w");
    ASSERT_NE(tif, nullptr);
    const std::vector<uint16_t> extra(samples - 1u, EXTRASAMPLE_UNSPECIFIED);
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 1024u);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 64u);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_ADOBE_DEFLATE);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 1u);
    TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(extra.size()), extra.data());
    std::vector<uint8_t> row(size_t(1024) * samples, 255);
    for (uint32_t y = 0; y < 64; ++y) ASSERT_GE(TIFFWriteScanline(tif, row.data(), y, 0), 0);
    TIFFClose(tif);
    const Bytes bytes = imagefilter_test::fileBytes(file);
    for (long want : {0L, 8L}) {
      SCOPED_TRACE(std::to_string(samples) + " samples, asked for " + std::to_string(want));
      qcore::DecodedPicture p;
      std::string error;
      EXPECT_EQ(qcore::decodePicture(bytes.data(), bytes.size(), want, want, 0, p, error), fits) << error;
      if (fits) {
        EXPECT_EQ(p.width, want ? 1024 / 4 : 1024);
        EXPECT_EQ(p.samples.front(), 255);
      } else {
        EXPECT_NE(error.find("a row of the TIFF page needs more memory than the decoding budget of 1 MB"),
                  std::string::npos)
            << error;
      }
    }
  }
  setPictureBudget(0);
}

// The budget raises the divisor at its edge: a 4096 x 4096 grey picture
// asked for at 256 is made smaller by 8 (512 x 512 cells of 4 bytes of sums
// and 1 of samples) while that fits, by 9 when the budget is one byte short.
TEST(ThumbnailScaling, TheBudgetRaisesTheDivisorAtItsEdge) {
  const fs::path dir = quorvel::test::freshDir("thumbnail_scaling_edge");
  ASSERT_TRUE(writePng(dir / "grey.png", 4096, 4096, 8, PNG_COLOR_TYPE_GRAY, false,
                       [](long x, long y, int) { return unsigned(pattern(x, y, 0)); }));
  const Bytes bytes = imagefilter_test::fileBytes(dir / "grey.png");
  for (const auto& [budget, side] : {std::pair{size_t{512} * 512 * 5, 512L}, std::pair{size_t{512} * 512 * 5 - 1, 456L}}) {
    setPictureBudget(budget);
    PngSamples png;
    std::string error;
    ASSERT_TRUE(opmReadPNG(bytes.data(), bytes.size(), &png, &error, 256, 256)) << error;
    EXPECT_EQ(png.width, side) << budget;
    EXPECT_EQ(png.height, side) << budget;
    EXPECT_TRUE(png.grey);
  }
  // Without a size asked the whole picture is read, or refused over the budget.
  PngSamples png;
  std::string error;
  EXPECT_FALSE(opmReadPNG(bytes.data(), bytes.size(), &png, &error));
  EXPECT_NE(error.find("decoding budget"), std::string::npos) << error;
  setPictureBudget(0);
  EXPECT_TRUE(opmReadPNG(bytes.data(), bytes.size(), &png, &error)) << error;
  EXPECT_EQ(png.width, 4096);
}

}  // namespace
