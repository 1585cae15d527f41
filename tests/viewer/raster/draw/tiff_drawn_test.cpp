// TIFF images written by libtiff, read by the TIFF reader and drawn into an
// off-screen port as the viewer draws them: the drawn pixels equal libtiff's
// own colours of the file within one level. Greys of every depth under both
// photometrics and three compressions, premultiplied alpha, palettes of
// 16-bit indices and the horizontal predictor under every compression.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/port_record.h"
#include "viewer/raster/draw/draw.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/tiff.h"

namespace {

constexpr int kWidth = 37, kHeight = 9;

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// The colours a reader's pixel map is drawn with, 0xRRGGBB, or a result code.
struct Drawn {
  Result result = 0;
  std::vector<uint32_t> pixels;
};

class TiffDrawn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gpInitSharedFonts();
    gpCreatePatternBrushes();
    TIFFSetWarningHandler(nullptr);
    TIFFSetErrorHandler(nullptr);
  }
  void SetUp() override {
    ASSERT_EQ(gpNewOffscreenPort(&port_, &box_, 50), 0);
    gpSetPort(port_);
  }
  void TearDown() override {
    while (gpGetPort()) gpReleasePort(gpGetPort());
    gpDisposeOffscreenPort(port_);
  }

  // Reads the file with the reader (type 0: the reader's choice) and draws
  // the map at the port's corner over a red ground, which no drawn pixel
  // may leave showing.
  Drawn draw(const std::string& path, PixelType type = 0) {
    Drawn out;
    const std::vector<uint8_t> file = bytesOf(path);
    TiffMemorySource source(file.data(), file.size());
    TiffReader r;
    r.source = &source;
    PixMap pm = nullptr;
    out.result = imgReadTiffHeader(&r);
    if (out.result == 0) out.result = imgChooseTiffImage(&r, 0);
    if (out.result == 0) out.result = imgReadTiffPixMap(&r, &pm, type);
    if (out.result != 0) return out;
    gpSetBackColorRGB(255, 0, 0);
    gpEraseRect(&box_);
    gpSetBackColorRGB(255, 255, 255);
    gpSetForeColorRGB(0, 0, 0);
    SetBkColor(gpGetDC(), RGB(255, 255, 255));
    DeviceRect b;
    imgGetPixMapBounds(pm, &b);
    EXPECT_EQ(imgDrawPixMap(pm, nullptr, nullptr, &b, 0), 0);
    GdiFlush();
    const auto& p = *gpRecord(port_);
    const int32_t portWidth = p.bounds.right - p.bounds.left;
    for (int32_t y = 0; y < b.bottom; ++y)
      for (int32_t x = 0; x < b.right; ++x) {
        const uint32_t drawn = static_cast<const uint32_t*>(p.bits)[y * portWidth + x] & 0xFFFFFF;
        out.pixels.push_back(drawn);
        // The map's own colour of the pixel is the one drawn.
        ColorQuad c;
        imgGetPixelColor(pm, DevicePoint{x, y}, &c);
        const uint32_t own = uint32_t{c.red} << 16 | uint32_t{c.green} << 8 | c.blue;
        if (own != drawn) ++mapDiffers_;
      }
    imgDisposePixMap(&pm);
    return out;
  }

  DeviceRect box_{0, 0, 16, 48};
  GraphicsPort port_ = nullptr;
  int mapDiffers_ = 0;
};

// libtiff's colours of a file through TIFFReadRGBAImage, as 0xAARRGGBB; empty
// where libtiff's RGBA reader does not take the image.
std::vector<uint32_t> libtiffRgba(const std::string& path) {
  std::vector<uint32_t> rgba;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return rgba;
  char message[1024];
  uint32_t w = 0, h = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
  if (TIFFRGBAImageOK(t, message)) {
    rgba.resize(static_cast<size_t>(w) * h);
    if (!TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0)) rgba.clear();
  }
  TIFFClose(t);
  for (uint32_t& p : rgba) p = TIFFGetA(p) << 24 | TIFFGetR(p) << 16 | TIFFGetG(p) << 8 | TIFFGetB(p);
  return rgba;
}

// A grey sample of libtiff's scanlines at (x, y) as its raw value.
std::vector<uint32_t> libtiffSamples(const std::string& path, uint16_t* bits) {
  std::vector<uint32_t> out;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return out;
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(t)));
  for (uint32_t y = 0; y < kHeight; ++y) {
    if (TIFFReadScanline(t, line.data(), y, 0) < 0) return {};
    for (uint32_t x = 0; x < kWidth; ++x) {
      uint32_t v = 0;
      if (*bits == 16) {
        uint16_t u;
        std::memcpy(&u, line.data() + 2 * x, 2);
        v = u;
      } else {
        for (int b = 0; b < *bits; ++b) {
          const size_t at = static_cast<size_t>(x) * *bits + b;
          v = v << 1 | ((line[at / 8] >> (7 - at % 8)) & 1u);
        }
      }
      out.push_back(v);
    }
  }
  TIFFClose(t);
  return out;
}

// libtiff's greys of a file: its RGBA reader where it takes the depth (1, 2,
// 4, 8 and 16 bits), else its scanlines scaled over the depth's range.
std::vector<uint32_t> libtiffGreys(const std::string& path, uint16_t photometric) {
  std::vector<uint32_t> rgba = libtiffRgba(path);
  if (!rgba.empty()) return rgba;
  uint16_t bits = 0;
  const std::vector<uint32_t> samples = libtiffSamples(path, &bits);
  const double top = static_cast<double>((1u << bits) - 1);
  for (uint32_t v : samples) {
    uint32_t g = static_cast<uint32_t>(std::lround(v * 255 / top));
    if (photometric == PHOTOMETRIC_MINISWHITE) g = 255 - g;
    rgba.push_back(0xFF000000u | g * 0x010101u);
  }
  return rgba;
}

// Pixels more than one level from the reference in a channel; where the
// reference has transparency, its premultiplied colour is compared with the
// drawn colour multiplied by its alpha.
size_t differences(const Drawn& d, const std::vector<uint32_t>& reference) {
  if (d.pixels.size() != reference.size()) return d.pixels.size() + reference.size() + 1;
  size_t wrong = 0;
  for (size_t i = 0; i < reference.size(); ++i) {
    const uint32_t a = reference[i] >> 24;
    for (int shift : {16, 8, 0}) {
      const int want = static_cast<int>(reference[i] >> shift & 255);
      int got = static_cast<int>(d.pixels[i] >> shift & 255);
      if (a != 255) got = static_cast<int>(std::lround(got * a / 255.0));
      if (std::abs(got - want) > 1) {
        ++wrong;
        break;
      }
    }
  }
  return wrong;
}

struct Image {
  uint16_t bits = 8, photometric = PHOTOMETRIC_MINISBLACK, samples = 1, extra = 0;
  uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, predictor = 1;
  uint16_t extraKind = EXTRASAMPLE_ASSOCALPHA;
  uint32_t rowsPerStrip = 4;
};

// Sample s of pixel k, spread over its range; with premultiplied alpha each
// colour at most the pixel's alpha.
uint32_t sampleOf(const Image& im, uint32_t k, int s) {
  const uint64_t top = (uint64_t{1} << im.bits) - 1;
  const uint64_t spread = (uint64_t{k} * 2654435761u + static_cast<uint64_t>(s) * 40503u) % (top + 1);
  if (!im.extra) return static_cast<uint32_t>(spread);
  const uint64_t alpha = (uint64_t{k} * 97 + 13) % (top + 1);
  return static_cast<uint32_t>(s == im.samples - 1 ? alpha : spread * alpha / top);
}

// The image's rows (of plane p) packed as TIFF stores them, in the host's
// byte order for 16-bit samples as libtiff takes them.
std::vector<uint8_t> rowOf(const Image& im, uint32_t y, int plane) {
  const int perPixel = im.planar == PLANARCONFIG_SEPARATE ? 1 : im.samples;
  std::vector<uint8_t> out((static_cast<size_t>(kWidth) * perPixel * im.bits + 7) / 8, 0);
  for (uint32_t x = 0; x < kWidth; ++x)
    for (int s = 0; s < perPixel; ++s) {
      const uint32_t v = sampleOf(im, y * kWidth + x, s + plane);
      const size_t at = (static_cast<size_t>(x) * perPixel + s) * im.bits;
      if (im.bits == 16) {
        const uint16_t u = static_cast<uint16_t>(v);
        std::memcpy(out.data() + at / 8, &u, 2);
        continue;
      }
      for (int b = 0; b < im.bits; ++b)
        if ((v >> (im.bits - 1 - b)) & 1) out[(at + b) / 8] |= static_cast<uint8_t>(0x80 >> ((at + b) % 8));
    }
  return out;
}

std::string writeImage(const std::string& name, const Image& im, const std::vector<uint16_t>* map = nullptr) {
  const std::string path = testing::TempDir() + name;
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return {};
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, kWidth);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, kHeight);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, im.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, im.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, im.photometric);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, im.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, im.compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, im.rowsPerStrip);
  if (im.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, im.predictor);
  if (im.extra) TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, &im.extraKind);
  if (map) {
    const size_t n = map->size() / 3;
    TIFFSetField(t, TIFFTAG_COLORMAP, map->data(), map->data() + n, map->data() + 2 * n);
  }
  const int planes = im.planar == PLANARCONFIG_SEPARATE ? im.samples : 1;
  for (int p = 0; p < planes; ++p)
    for (uint32_t y = 0; y < kHeight; ++y) {
      std::vector<uint8_t> row = rowOf(im, y, p);
      TIFFWriteScanline(t, row.data(), y, static_cast<uint16_t>(p));
    }
  TIFFClose(t);
  return path;
}

TEST_F(TiffDrawn, GreysOfEveryDepthAndPhotometricAreDrawnAsLibtiffReadsThem) {
  int cases = 0;
  for (uint16_t bits = 1; bits <= 16; ++bits)
    for (uint16_t photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE})
      for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW}) {
        SCOPED_TRACE(std::to_string(bits) + " bits, photometric " + std::to_string(photometric) + ", compression " +
                     std::to_string(compression));
        Image im;
        im.bits = bits, im.photometric = photometric, im.compression = compression;
        const std::string path = writeImage("grey.tif", im);
        const std::vector<uint32_t> reference = libtiffGreys(path, photometric);
        ASSERT_EQ(reference.size(), size_t{kWidth} * kHeight);
        const Drawn drawn = draw(path);
        ASSERT_EQ(drawn.result, 0);
        EXPECT_EQ(differences(drawn, reference), 0u);
        // Asked for direct colour (as documents holding the image may ask),
        // the greys are the same.
        EXPECT_EQ(differences(draw(path, PixDirect32), reference), 0u);
        ++cases;
      }
  EXPECT_EQ(cases, 96);
  EXPECT_EQ(mapDiffers_, 0) << "pixels whose map colour is not the colour drawn";
}

TEST_F(TiffDrawn, PremultipliedAlphaIsDividedOutOfTheColours) {
  struct Case {
    const char* what;
    uint16_t bits, photometric, samples, planar;
  } cases[] = {{"rgba 8", 8, PHOTOMETRIC_RGB, 4, PLANARCONFIG_CONTIG},
               {"rgba 16", 16, PHOTOMETRIC_RGB, 4, PLANARCONFIG_CONTIG},
               {"planar rgba 8", 8, PHOTOMETRIC_RGB, 4, PLANARCONFIG_SEPARATE},
               {"planar rgba 16", 16, PHOTOMETRIC_RGB, 4, PLANARCONFIG_SEPARATE},
               {"grey and alpha 8", 8, PHOTOMETRIC_MINISBLACK, 2, PLANARCONFIG_CONTIG}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image im;
    im.bits = c.bits, im.photometric = c.photometric, im.samples = c.samples, im.planar = c.planar, im.extra = 1;
    const std::string path = writeImage("alpha.tif", im);
    const std::vector<uint32_t> reference = libtiffRgba(path);
    ASSERT_EQ(reference.size(), size_t{kWidth} * kHeight) << "libtiff reads it";
    const Drawn drawn = draw(path);
    ASSERT_EQ(drawn.result, 0);
    EXPECT_EQ(differences(drawn, reference), 0u);
    // An opaque pixel keeps its colour; one at half alpha shows double it.
    size_t brighter = 0;
    for (size_t i = 0; i < reference.size(); ++i)
      brighter += (reference[i] >> 24) < 128 && (reference[i] & 0xFF0000) > 0x100000 &&
                  (drawn.pixels[i] & 0xFF0000) > (reference[i] & 0xFF0000);
    EXPECT_GT(brighter, 0u);
  }
  // Unassociated alpha leaves the colours as they are stored.
  Image plain;
  plain.bits = 8, plain.photometric = PHOTOMETRIC_RGB, plain.samples = 4, plain.extra = 1;
  plain.extraKind = EXTRASAMPLE_UNASSALPHA;
  const Drawn drawn = draw(writeImage("unassociated.tif", plain));
  ASSERT_EQ(drawn.result, 0);
  size_t wrong = 0;
  for (uint32_t k = 0; k < kWidth * kHeight; ++k)
    wrong += drawn.pixels[k] != (sampleOf(plain, k, 0) << 16 | sampleOf(plain, k, 1) << 8 | sampleOf(plain, k, 2));
  EXPECT_EQ(wrong, 0u);
}

TEST_F(TiffDrawn, PalettesOfSixteenBitIndicesTakeEachIndexsColour) {
  // libtiff's RGBA reader takes palettes of 8 bits at most: the reference is
  // its scanlines looked up in the map, whose 16-bit values give their high
  // byte as libtiff takes them.
  for (uint16_t bits : {8, 12, 16}) {
    SCOPED_TRACE(bits);
    const size_t n = size_t{1} << bits;
    std::vector<uint16_t> map(3 * n);
    for (size_t i = 0; i < n; ++i) {
      map[i] = static_cast<uint16_t>(i * 65535 / (n - 1));
      map[n + i] = static_cast<uint16_t>(65535 - map[i]);
      map[2 * n + i] = static_cast<uint16_t>((i * 7919) & 0xFFFF);
    }
    Image im;
    im.bits = bits, im.photometric = PHOTOMETRIC_PALETTE;
    const std::string path = writeImage("palette.tif", im, &map);
    uint16_t read = 0;
    const std::vector<uint32_t> indices = libtiffSamples(path, &read);
    ASSERT_EQ(indices.size(), size_t{kWidth} * kHeight);
    std::vector<uint32_t> reference;
    for (uint32_t i : indices)
      reference.push_back(0xFF000000u | uint32_t(map[i] >> 8) << 16 | uint32_t(map[n + i] >> 8) << 8 | map[2 * n + i] >> 8);
    if (bits == 8) {
      EXPECT_EQ(differences(draw(path), libtiffRgba(path)), 0u);
    }
    const Drawn drawn = draw(path);
    ASSERT_EQ(drawn.result, 0);
    EXPECT_EQ(differences(drawn, reference), 0u);
  }
}

// A little-endian TIFF of one grey or RGB image in one strip, written here
// with the samples horizontally differenced (predictor 2) or not, and the
// strip uncompressed or in PackBits literal runs: libtiff applies the
// predictor only with LZW and Deflate, so these are written by hand.
std::string writeByHand(const std::string& name, const Image& im) {
  const int samples = im.samples;
  const size_t rowBytes = (static_cast<size_t>(kWidth) * samples * im.bits + 7) / 8;
  std::vector<uint8_t> strip;
  for (uint32_t y = 0; y < kHeight; ++y) {
    std::vector<uint32_t> v(static_cast<size_t>(kWidth) * samples);
    for (uint32_t x = 0; x < kWidth; ++x)
      for (int s = 0; s < samples; ++s) v[x * samples + s] = sampleOf(im, y * kWidth + x, s);
    const uint32_t mask = (1u << im.bits) - 1;
    if (im.predictor == 2)
      for (size_t i = v.size() - 1; i >= static_cast<size_t>(samples); --i) v[i] = (v[i] - v[i - samples]) & mask;
    std::vector<uint8_t> row(rowBytes, 0);
    for (size_t i = 0; i < v.size(); ++i)  // samples high byte first, as the file is read bit by bit
      for (int b = 0; b < im.bits; ++b)
        if ((v[i] >> (im.bits - 1 - b)) & 1) {
          const size_t at = i * im.bits + b;
          row[at / 8] |= static_cast<uint8_t>(0x80 >> (at % 8));
        }
    if (im.bits == 16)  // ...but a little-endian file stores 16-bit samples low byte first
      for (size_t i = 0; i + 1 < row.size(); i += 2) std::swap(row[i], row[i + 1]);
    if (im.compression == COMPRESSION_PACKBITS) {
      for (size_t at = 0; at < row.size(); at += 128) {
        const size_t k = std::min<size_t>(128, row.size() - at);
        strip.push_back(static_cast<uint8_t>(k - 1));
        strip.insert(strip.end(), row.begin() + static_cast<ptrdiff_t>(at), row.begin() + static_cast<ptrdiff_t>(at + k));
      }
    } else {
      strip.insert(strip.end(), row.begin(), row.end());
    }
  }
  std::vector<uint8_t> b{'I', 'I', 42, 0, 8, 0, 0, 0};
  auto put16 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); };
  auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
  const uint32_t entries = 10;
  const uint32_t extra = 8 + 2 + 12 * entries + 4;  // where the bits per sample go when more than two
  const uint32_t data = extra + 2 * samples;
  const uint32_t tags[entries][3] = {{256, 3, kWidth},
                                     {257, 3, kHeight},
                                     {258, 3, static_cast<uint32_t>(samples)},
                                     {259, 3, im.compression},
                                     {262, 3, im.photometric},
                                     {273, 4, 1},
                                     {277, 3, static_cast<uint32_t>(samples)},
                                     {278, 3, kHeight},
                                     {279, 4, 1},
                                     {317, 3, im.predictor}};
  put16(entries);
  for (const auto& t : tags) {
    put16(t[0]), put16(t[1]);
    if (t[0] == 258) {
      put32(static_cast<uint32_t>(samples));
      if (samples <= 2) put16(im.bits), put16(samples == 2 ? im.bits : 0);
      else put32(extra);
    } else {
      put32(1);
      put32(t[0] == 273 ? data : t[0] == 279 ? static_cast<uint32_t>(strip.size()) : t[2]);
    }
  }
  put32(0);
  for (int s = 0; s < samples; ++s) put16(im.bits);
  b.insert(b.end(), strip.begin(), strip.end());
  const std::string path = testing::TempDir() + name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
  return path;
}

TEST_F(TiffDrawn, TheHorizontalPredictorIsUndoneUnderEveryCompression) {
  for (uint16_t bits : {4, 8, 12, 16})
    for (uint16_t samples : {1, 3}) {
      Image im;
      im.bits = bits, im.samples = samples;
      im.photometric = samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;
      // The undifferenced image, as libtiff reads it.
      const std::string plain = writeImage("plain.tif", im);
      std::vector<uint32_t> reference = samples == 1 ? libtiffGreys(plain, im.photometric) : libtiffRgba(plain);
      if (reference.empty()) {
        // RGB of 4 and 12 bits, which libtiff's RGBA reader leaves out: the
        // samples themselves, scaled.
        const double top = (1u << bits) - 1;
        for (uint32_t k = 0; k < kWidth * kHeight; ++k) {
          uint32_t c = 0xFF;
          for (int s = 0; s < 3; ++s) c = c << 8 | static_cast<uint32_t>(std::lround(sampleOf(im, k, s) * 255.0 / top));
          reference.push_back(c);
        }
      }
      ASSERT_EQ(reference.size(), size_t{kWidth} * kHeight);
      im.predictor = PREDICTOR_HORIZONTAL;
      for (uint16_t compression : {COMPRESSION_NONE, COMPRESSION_PACKBITS, COMPRESSION_LZW}) {
        SCOPED_TRACE(std::to_string(bits) + " bits, " + std::to_string(samples) + " samples, compression " +
                     std::to_string(compression));
        im.compression = compression;
        std::string path;
        if (compression == COMPRESSION_LZW) {
          if (bits != 8 && bits != 16) continue;  // libtiff differences 8 and 16 bits only
          path = writeImage("predicted.tif", im);
          EXPECT_EQ(differences(draw(path), libtiffRgba(path)), 0u) << "as libtiff reads it";
        } else {
          path = writeByHand("predicted.tif", im);
        }
        const Drawn drawn = draw(path);
        ASSERT_EQ(drawn.result, 0);
        EXPECT_EQ(differences(drawn, reference), 0u);
      }
    }
}

}  // namespace
