// The TIFF reader on the third-party files: every image it supports gives the
// colours libtiff gives; the others, the damaged files and the directory
// loops end with an error.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/raster/pixcopy.h"
#include "viewer/raster/tiff.h"

namespace {

std::string corpusDir(const std::string& sub) {
  const char* root = std::getenv("QUORVEL_SOURCE_DIR");
  const std::string base = root ? root : ".";
  for (const char* up : {"/../shared/corpus/", "/../../shared/corpus/"})
    if (std::filesystem::is_directory(base + up + sub)) return base + up + sub;
  return base + "/../shared/corpus/" + sub;
}

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

struct Read {
  Result result = 0;
  PixMap pm = nullptr;
  ~Read() { imgDisposePixMap(&pm); }
};

void readTiff(const std::vector<uint8_t>& file, int32_t image, Read* out) {
  TiffMemorySource source(file.data(), file.size());
  TiffReader r;
  r.source = &source;
  out->result = imgReadTiffHeader(&r);
  if (out->result == 0) out->result = imgChooseTiffImage(&r, image);
  if (out->result == 0) out->result = imgReadTiffPixMap(&r, &out->pm, 0);
}

TEST(TiffReader, SupportedFilesGiveLibtiffsColours) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  const char* files[] = {"32bpp-None.tiff",       "32bpp-None-jpeg.tiff", "custom_dir_EXIF_GPS.tiff", "lzw-single-strip.tiff",
                         "minisblack-1c-16b.tiff", "minisblack-1c-8b.tiff", "minisblack-2c-8b-alpha.tiff",
                         "miniswhite-1c-1b.tiff",  "palette-1c-1b.tiff",   "palette-1c-4b.tiff", "palette-1c-8b.tiff",
                         "quad-lzw-compat.tiff",   "rgb-3c-16b.tiff",      "rgb-3c-8b.tiff",     "testfax4.tiff",
                         "tiff_with_subifd_chain.tif", "test_two_ifds.tif"};
  for (const char* f : files) {
    SCOPED_TRACE(f);
    const std::string path = corpusDir("tiff/libtiff") + "/" + f;
    Read ours;
    readTiff(bytesOf(path), 0, &ours);
    ASSERT_EQ(ours.result, 0);
    TIFF* t = TIFFOpen(path.c_str(), "r");
    ASSERT_TRUE(t);
    uint32_t w = 0, h = 0;
    TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
    std::vector<uint32_t> rgba(static_cast<size_t>(w) * h);
    ASSERT_TRUE(TIFFReadRGBAImageOriented(t, w, h, rgba.data(), ORIENTATION_TOPLEFT, 0));
    TIFFClose(t);
    DeviceRect b;
    imgGetPixMapBounds(ours.pm, &b);
    ASSERT_EQ(b.right, static_cast<int32_t>(w));
    ASSERT_EQ(b.bottom, static_cast<int32_t>(h));
    size_t wrong = 0, compared = 0;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const uint32_t p = rgba[static_cast<size_t>(y) * w + x];
        if (TIFFGetA(p) != 255) continue;  // libtiff multiplies colours by their transparency
        ColorQuad c;
        imgGetPixelColor(ours.pm, DevicePoint{static_cast<int32_t>(x), static_cast<int32_t>(y)}, &c);
        ++compared;
        // libtiff rounds 16-bit samples to 8 bits where the reader takes the high byte.
        const int slack = std::string(f).find("16b") != std::string::npos ? 1 : 0;
        wrong += std::abs(c.red - static_cast<int>(TIFFGetR(p))) > slack || std::abs(c.green - static_cast<int>(TIFFGetG(p))) > slack ||
                 std::abs(c.blue - static_cast<int>(TIFFGetB(p))) > slack;
      }
    EXPECT_GT(compared, 0u);
    EXPECT_EQ(wrong, 0u);
  }
}

// A PNM reference (P4, P5 or P6, 8 or 16 bits) as 0xRRGGBB pixels.
std::vector<uint32_t> pnmPixels(const std::string& path, int* w, int* h) {
  std::ifstream in(path, std::ios::binary);
  // Header tokens, with "#" comments up to the line's end skipped.
  auto token = [&] {
    std::string t;
    while (in >> t && t[0] == '#') std::getline(in, t);
    return t;
  };
  const std::string magic = token();
  *w = std::stoi(token()), *h = std::stoi(token());
  const int max = magic == "P4" ? 1 : std::stoi(token());
  in.get();
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint32_t> out;
  const size_t n = static_cast<size_t>(*w) * *h;
  for (size_t i = 0; i < n; ++i) {
    if (magic == "P4") {
      const size_t row = i / *w, col = i % *w, at = row * ((*w + 7) / 8) + col / 8;
      out.push_back((b[at] >> (7 - col % 8)) & 1 ? 0 : 0xFFFFFF);
    } else {
      const int channels = magic == "P6" ? 3 : 1, bytes = max > 255 ? 2 : 1;
      uint32_t c[3];
      for (int k = 0; k < 3; ++k) c[k] = b[(i * channels + (channels == 3 ? k : 0)) * bytes];  // the high byte
      out.push_back(c[0] << 16 | c[1] << 8 | c[2]);
    }
  }
  return out;
}

TEST(TiffReader, FilesEqualTheirPnmReferences) {
  struct Case {
    const char* tiff;
    const char* reference;
  } cases[] = {{"rgb-3c-8b.tiff", "rgb-3c-8b.ppm"},
               {"rgb-3c-16b.tiff", "rgb-3c-16b.ppm"},
               {"minisblack-1c-8b.tiff", "minisblack-1c-8b.pgm"},
               {"miniswhite-1c-1b.tiff", "miniswhite-1c-1b.pbm"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tiff);
    Read ours;
    readTiff(bytesOf(corpusDir("tiff/libtiff") + "/" + c.tiff), 0, &ours);
    ASSERT_EQ(ours.result, 0);
    int w = 0, h = 0;
    const std::vector<uint32_t> ref = pnmPixels(corpusDir("tiff/libtiff") + "/" + c.reference, &w, &h);
    DeviceRect b;
    imgGetPixMapBounds(ours.pm, &b);
    ASSERT_EQ(b.right, w);
    ASSERT_EQ(b.bottom, h);
    ASSERT_EQ(ref.size(), static_cast<size_t>(w) * h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ColorQuad q;
        imgGetPixelColor(ours.pm, DevicePoint{x, y}, &q);
        wrong += (uint32_t{q.red} << 16 | uint32_t{q.green} << 8 | q.blue) != ref[static_cast<size_t>(y) * w + x];
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TiffReader, UnsupportedCompressionsAndSamplesAreRefused) {
  struct Case {
    const char* file;
    Result result;
  } cases[] = {{"deflate-last-strip-extra-data.tiff", resTiffUnsupported},
               {"logluv-3c-16b.tiff", resTiffUnsupported},
               {"ojpeg_chewey_subsamp21_multi_strip.tiff", resTiffUnsupported},
               {"quad-tile.jpg.tiff", resTiffUnsupported},
               {"webp_lossless_rgba_alpha_fully_opaque.tif", resTiffUnsupported},
               {"test_float64_predictor2_le_lzw.tif", resTiffUnsupported}};
  for (const Case& c : cases) {
    Read ours;
    readTiff(bytesOf(corpusDir("tiff/libtiff") + "/" + c.file), 0, &ours);
    EXPECT_EQ(ours.result, c.result) << c.file;
    EXPECT_EQ(ours.pm, nullptr);
  }
}

TEST(TiffReader, DirectoryLoopsEndTheWalk) {
  for (const char* f : {"test_ifd_loop_to_self.tif", "test_ifd_loop_to_first.tif", "test_ifd_loop_subifd.tif"}) {
    const std::vector<uint8_t> file = bytesOf(corpusDir("tiff/libtiff") + "/" + f);
    for (int32_t image : {0, 5}) {
      Read ours;
      readTiff(file, image, &ours);
      EXPECT_EQ(ours.result, 0) << f << " " << image;  // the first image is there
    }
  }
  // Image 2 of a two-image file, and a number beyond the count gives the last.
  const std::vector<uint8_t> two = bytesOf(corpusDir("tiff/libtiff") + "/test_two_ifds.tif");
  Read second, beyond;
  readTiff(two, 2, &second);
  readTiff(two, 9, &beyond);
  EXPECT_EQ(second.result, 0);
  EXPECT_EQ(beyond.result, 0);
}

TEST(TiffReader, DamagedFilesEndWithAnError) {
  // One of the crashers is a whole 157 x 151 image whose only oddity is
  // RowsPerStrip 0, which means one strip; the reader shows it.
  for (const auto& e : std::filesystem::directory_iterator(corpusDir("tiff/image-tiff-fuzz"))) {
    const std::string name = e.path().filename().string();
    Read ours;
    readTiff(bytesOf(e.path().string()), 0, &ours);
    if (name.rfind("divide_by_zero__id=000025", 0) == 0) {
      EXPECT_EQ(ours.result, 0);
      DeviceRect b;
      imgGetPixMapBounds(ours.pm, &b);
      EXPECT_EQ(b.right, 157);
    } else {
      EXPECT_NE(ours.result, 0) << name;
    }
  }
}

TEST(TiffReader, EntriesAreCheckedByTypeCountAndRange) {
  // A little-endian file with one directory of hand-written entries.
  auto file = [](std::vector<std::array<uint32_t, 4>> entries) {
    std::vector<uint8_t> b{'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(static_cast<uint32_t>(entries.size()));
    for (const auto& e : entries) put16(e[0]), put16(e[1]), put32(e[2]), put32(e[3]);
    put32(0);
    b.resize(b.size() + 16, 0xFF);  // the pixels
    return b;
  };
  const uint32_t pixels = 8 + 2 + 12 * 6 + 4;
  struct Case {
    std::vector<std::array<uint32_t, 4>> entries;
    Result result;
  } cases[] = {
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, 0},
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 7, 1, 1}}, resTiffBadType},
      {{{256, 3, 2, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, resTiffStructure},
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 4}}, resTiffUnsupported},
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {259, 3, 1, 6}}, resTiffUnsupported},
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 33}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, resTiffUnsupported},
      // A wrong type leaves a tag ignored: photometric as LONG stays 0.
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 4, 1, 77}}, 0},
      // A width of 65536 is beyond what the reader takes.
      {{{256, 4, 1, 65536}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, resTiffUnsupported},
      {{{256, 4, 1, 65535}, {257, 3, 1, 1}, {258, 3, 1, 1}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, 0},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    Read ours;
    readTiff(file(cases[i].entries), 0, &ours);
    EXPECT_EQ(ours.result, cases[i].result) << i;
  }
  // A size the stored bytes cannot decode to is refused before anything is
  // made: a megabyte is free, beyond it each stored byte gives one raw byte,
  // 64 under PackBits and 2560 under LZW. Here 16 bytes are stored, rows are
  // 1024 bytes wide: the last length that passes, and the first that fails.
  struct Bound {
    uint32_t compression, length;
    Result result;
  } bounds[] = {{1, 1024, 0},    {1, 1025, resTiffStructure},    {32773, 1025, 0},
                {32773, 1026, resTiffStructure}, {5, 1064, 0}, {5, 1065, resTiffStructure}};
  for (const Bound& b : bounds) {
    Read ours;
    readTiff(file({{256, 3, 1, 1024}, {257, 3, 1, b.length}, {258, 3, 1, 8}, {259, 3, 1, b.compression},
                   {273, 4, 1, pixels}, {279, 4, 1, 16}}),
             0, &ours);
    EXPECT_EQ(ours.result, b.result) << b.compression << " " << b.length;
  }
  // BlackIsZero 0xFF, white, is stored as 0: index 0 of a grey map is white.
  Read grey;
  readTiff(file(cases[0].entries), 0, &grey);
  ColorQuad c;
  imgGetPixelColor(grey.pm, DevicePoint{3, 3}, &c);
  EXPECT_EQ(c.red, 255);
}

}  // namespace
