// The TIFF reader on the third-party files: every image it supports gives the
// colours libtiff gives; the others, the damaged files and the directory
// loops end with an error.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/raster/pixcopy.h"
#include "viewer/raster/tiff.h"
#include "tests/support/corpus.h"

namespace {

// Runs the TIFF reader on bytes in memory and checks the colours that imgGetPixelColor gives
// against an independent source. readTiff takes a file through header, choice of image and pixel
// map, and leaves the outcome in a Read, which owns the map. The expected colours come from
// libtiff's RGBA reader, from PNM files, or, for greys and 16-bit CMYK, from libtiff's scanlines
// converted here. Some tests need the corpus folders and are skipped without them; others build
// their input, either entry by entry or through libtiff with writeTiff.
std::string corpusDir(const std::string& sub) { return quorvel::test::corpusDir(sub).string(); }

// A file that cannot be opened gives an empty vector, which the reader then has to refuse.
std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// Owns the pixel map and disposes of it at the end of the scope, also after a failed read, when it
// may be null. It must not be copied, or the same map would be disposed of twice; hence it is
// passed by pointer or reference.
struct Read {
  Result result = 0;
  PixMap pm = nullptr;
  ~Read() { imgDisposePixMap(&pm); }
};

// The three steps depend on each other in this order, and each runs only if the one before gave 0,
// so `result` is the first error. Reader and source end with the call, while the map lives on in
// `out`.
void readTiff(const std::vector<uint8_t>& file, int32_t image, Read* out) {
  TiffMemorySource source(file.data(), file.size());
  TiffReader r;
  r.source = &source;
  out->result = imgReadTiffHeader(&r);
  if (out->result == 0) out->result = imgChooseTiffImage(&r, image);
  if (out->result == 0) out->result = imgReadTiffPixMap(&r, &out->pm, 0);
}

TEST(TiffReader, SupportedFilesGiveLibtiffsColours) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpusDir("tiff/libtiff"));
  TIFFSetWarningHandler(nullptr);
  // Both handlers apply to the whole process and stay off for the tests that follow.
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
    // Asks for rows from the top, as the pixel map has them; libtiff's plain RGBA call would start
    // at the bottom left.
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
        // Counts a pixel once, however many of its channels are off.
        wrong += std::abs(c.red - static_cast<int>(TIFFGetR(p))) > slack || std::abs(c.green - static_cast<int>(TIFFGetG(p))) > slack ||
                 std::abs(c.blue - static_cast<int>(TIFFGetB(p))) > slack;
      }
    // Keeps a file whose pixels were all skipped as transparent from passing without a single
    // comparison.
    EXPECT_GT(compared, 0u);
    EXPECT_EQ(wrong, 0u);
  }
}

// A PNM reference (P4, P5 or P6, 8 or 16 bits) as 0xRRGGBB pixels.
std::vector<uint32_t> pnmPixels(const std::string& path, int* w, int* h) {
  std::ifstream in(path, std::ios::binary);
  // Header tokens, with "#" comments up to the line's end skipped.
  auto token = [&] {
    // A token that starts with "#" drops the rest of its line, and the loop then reads the next
    // token.
    std::string t;
    while (in >> t && t[0] == '#') std::getline(in, t);
    return t;
  };
  const std::string magic = token();
  *w = std::stoi(token()), *h = std::stoi(token());
  // P4 has no maximum value in its header; asking for one would eat into the pixel bytes.
  const int max = magic == "P4" ? 1 : std::stoi(token());
  // Just one whitespace byte ends the header, and whatever follows it is pixel data.
  in.get();
  const std::vector<uint8_t> b((std::istreambuf_iterator<char>(in)), {});
  std::vector<uint32_t> out;
  const size_t n = static_cast<size_t>(*w) * *h;
  for (size_t i = 0; i < n; ++i) {
    if (magic == "P4") {
      // Rows are padded to whole bytes. At a width of 13 a row takes 2 bytes, so pixel 10 of row 1
      // lies in byte 1 * 2 + 1 = 3, at bit 7 - 2 = 5.
      const size_t row = i / *w, col = i % *w, at = row * ((*w + 7) / 8) + col / 8;
      // A set bit is black in PBM, so it gives 0 and a clear bit gives white.
      out.push_back((b[at] >> (7 - col % 8)) & 1 ? 0 : 0xFFFFFF);
    } else {
      const int channels = magic == "P6" ? 3 : 1, bytes = max > 255 ? 2 : 1;
      uint32_t c[3];
      // 16-bit PNM samples have their high byte first, so the first byte of each sample is the
      // right one: green of pixel 2 in a 16-bit P6 is at (2 * 3 + 1) * 2 = 14. Grey files use
      // their one channel three times.
      for (int k = 0; k < 3; ++k) c[k] = b[(i * channels + (channels == 3 ? k : 0)) * bytes];  // the high byte
      out.push_back(c[0] << 16 | c[1] << 8 | c[2]);
    }
  }
  return out;
}

TEST(TiffReader, FilesEqualTheirPnmReferences) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpusDir("tiff/libtiff"));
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
    // Guards the indexing below.
    ASSERT_EQ(ref.size(), static_cast<size_t>(w) * h);
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        ColorQuad q;
        imgGetPixelColor(ours.pm, DevicePoint{x, y}, &q);
        // No slack here, not even at 16 bits, since pnmPixels takes the high byte just as the
        // reader does.
        wrong += (uint32_t{q.red} << 16 | uint32_t{q.green} << 8 | q.blue) != ref[static_cast<size_t>(y) * w + x];
      }
    EXPECT_EQ(wrong, 0);
  }
}

TEST(TiffReader, UnsupportedCompressionsAndSamplesAreRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpusDir("tiff/libtiff"));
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
    // A refusal must not leave a map behind, not even a partly filled one.
    EXPECT_EQ(ours.pm, nullptr);
  }
}

TEST(TiffReader, DirectoryLoopsEndTheWalk) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpusDir("tiff/libtiff"));
  for (const char* f : {"test_ifd_loop_to_self.tif", "test_ifd_loop_to_first.tif", "test_ifd_loop_subifd.tif"}) {
    const std::vector<uint8_t> file = bytesOf(corpusDir("tiff/libtiff") + "/" + f);
    // Image 5 sends the walk on past the first directory and into the loop, which would never end
    // if the reader did not notice it. Image 0 covers the plain opening of the same file.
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
  QUORVEL_SKIP_WITHOUT_CORPUS(corpusDir("tiff/image-tiff-fuzz"));
  // Among them a 157 x 151 image whose one uncompressed strip (RowsPerStrip
  // 0) holds 2563 of the 6040 bytes its rows need: refused, as by libtiff.
  for (const auto& e : std::filesystem::directory_iterator(corpusDir("tiff/image-tiff-fuzz"))) {
    // Each file in this folder has to fail, so a file that can be decoded does not belong there.
    const std::string name = e.path().filename().string();
    Read ours;
    readTiff(bytesOf(e.path().string()), 0, &ours);
    EXPECT_NE(ours.result, 0) << name;
  }
}

TEST(TiffReader, EntriesAreCheckedByTypeCountAndRange) {
  // A little-endian file with one directory of hand-written entries.
  auto file = [](std::vector<std::array<uint32_t, 4>> entries) {
    // The byte order mark, the number 42 and the offset 8, which puts the directory directly
    // behind this header.
    std::vector<uint8_t> b{'I', 'I', 42, 0, 8, 0, 0, 0};
    auto put16 = [&](uint32_t v) { b.push_back(static_cast<uint8_t>(v)), b.push_back(static_cast<uint8_t>(v >> 8)); };
    auto put32 = [&](uint32_t v) { put16(v & 0xFFFF), put16(v >> 16); };
    put16(static_cast<uint32_t>(entries.size()));
    // An entry takes 12 bytes: tag, type, count, value. A 16-bit value written through put32 has
    // its low half first, which is where a little-endian file keeps a SHORT.
    for (const auto& e : entries) put16(e[0]), put16(e[1]), put32(e[2]), put32(e[3]);
    put32(0);
    // Enough for 4 x 4 pixels of 8 bits, matching the byte count of 16 in the entries.
    b.resize(b.size() + 16, 0xFF);  // the pixels
    return b;
  };
  // 8 bytes of header, 2 for the entry count, 72 for six entries and 4 for the next directory's
  // offset put the pixels at 86. Each case therefore has to list exactly six entries; with another
  // number the offset would miss the pixels.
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
      // A difference predictor with fax coding, signed samples: not decoded, refused.
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 1}, {259, 3, 1, 4}, {273, 4, 1, pixels}, {317, 3, 1, 2}}, resTiffUnsupported},
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {339, 3, 1, 2}}, resTiffUnsupported},
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {339, 3, 1, 1}}, 0},
      // A width of 65536 is beyond what the reader takes.
      {{{256, 4, 1, 65536}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, resTiffUnsupported},
      {{{256, 4, 1, 65535}, {257, 3, 1, 1}, {258, 3, 1, 1}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {259, 3, 1, 32773}}, 0},
      // An uncompressed strip holds all its rows: 16 bytes are 4 rows of 4, not 5.
      {{{256, 3, 1, 4}, {257, 3, 1, 5}, {258, 3, 1, 8}, {273, 4, 1, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, resTiffStructure},
      // Strips the geometry does not make: two offsets for one strip of 4 rows.
      {{{256, 3, 1, 4}, {257, 3, 1, 4}, {258, 3, 1, 8}, {273, 4, 2, pixels}, {279, 4, 1, 16}, {262, 3, 1, 1}}, resTiffStructure},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // A fresh Read for each case, so no map or result is carried over.
    Read ours;
    readTiff(file(cases[i].entries), 0, &ours);
    EXPECT_EQ(ours.result, cases[i].result) << i;
  }
  // A size the stored bytes cannot decode to is refused before anything is
  // made: a megabyte is free, beyond it each stored byte gives 64 under
  // PackBits and 2560 under LZW (uncompressed strips must hold their rows).
  // Here 16 bytes are stored, rows are 1024 bytes wide: the last length that
  // passes, and the first that fails.
  struct Bound {
    // PackBits: 1048576 + 16 * 64 = 1049600 bytes, which is 1025 rows of 1024. LZW: 1048576 + 16 *
    // 2560 = 1089536 bytes, which is 1064 rows. One row more is refused in both.
    uint32_t compression, length;
    Result result;
  } bounds[] = {{32773, 1025, 0}, {32773, 1026, resTiffStructure}, {5, 1064, 0}, {5, 1065, resTiffStructure}};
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
  // The last of the 4 x 4 pixels, so the stored bytes must have been taken up to their end.
  imgGetPixelColor(grey.pm, DevicePoint{3, 3}, &c);
  EXPECT_EQ(c.red, 255);
}

}  // namespace

namespace {

// A TIFF written by libtiff for one table case: a 13 x 7 image whose samples
// run through their whole range, so that every bit of every sample counts.
struct Written {
  // The defaults describe a plain 8-bit grey image in one uncompressed strip, so each kind sets
  // only what makes it different.
  uint16_t bits = 8, photometric = PHOTOMETRIC_MINISBLACK, samples = 1, format = SAMPLEFORMAT_UINT;
  // A predictor of 1 means none, and its tag is then not written. Any `extra` other than 0
  // declares one unassociated alpha sample, which must already be counted in `samples`.
  uint16_t planar = PLANARCONFIG_CONTIG, compression = COMPRESSION_NONE, predictor = 1, extra = 0;
  // Tiles are 16 x 16, so an image of the default size lies in one tile per plane, with padding to
  // its right and below it.
  bool tiled = false;
  uint16_t palette = 0;  // colours of a palette
  bool eightBitMap = false;  // the palette's values written as 0-255, as some writers do
  // An odd width makes rows of small samples end inside a byte: 13 samples of 3 bits are 39 bits
  // in 5 bytes.
  int width = 13, height = 7;
  uint16_t orientation = 1;
};

// Sets the tags, makes up the samples and lets libtiff store them as one strip or tile per plane.
// Returns the path, or an empty string if the file could not be created.
std::string writeTiff(const std::string& name, const Written& w) {
  const std::string path = testing::TempDir() + name;
  TIFF* t = TIFFOpen(path.c_str(), "w");
  if (!t) return {};
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, w.width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, w.height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, w.bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, w.samples);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, w.photometric);
  TIFFSetField(t, TIFFTAG_SAMPLEFORMAT, w.format);
  TIFFSetField(t, TIFFTAG_PLANARCONFIG, w.planar);
  TIFFSetField(t, TIFFTAG_COMPRESSION, w.compression);
  // Has to follow the compression, since the codec chosen there is what makes libtiff know this
  // tag.
  if (w.predictor != 1) TIFFSetField(t, TIFFTAG_PREDICTOR, w.predictor);
  if (w.extra) {
    const uint16_t kinds[1] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(t, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  if (w.photometric == PHOTOMETRIC_SEPARATED) TIFFSetField(t, TIFFTAG_INKSET, INKSET_CMYK);
  if (w.orientation != 1) TIFFSetField(t, TIFFTAG_ORIENTATION, w.orientation);
  std::vector<uint16_t> map[3];
  if (w.palette) {
    // libtiff reads 2^bits values from each of the three arrays, so they have the full length even
    // if fewer colours are filled in.
    for (int k = 0; k < 3; ++k) map[k].assign(size_t{1} << w.bits, 0);
    for (uint32_t i = 0; i < w.palette; ++i) {
      // The three channels follow different formulas, so that swapped channels show up. With 16
      // colours red is i * 0x1111, from 0 up to 0xFFFF; results beyond 16 bits are cut.
      map[0][i] = static_cast<uint16_t>(i * 0x1111 * 16 / w.palette);
      map[1][i] = static_cast<uint16_t>(0xFFFF - i * 0x0F0F);
      map[2][i] = static_cast<uint16_t>((i * 7919) & 0xFFFF);
      // libtiff's RGBA reader takes a map without any value above 255 as an 8-bit one, and the
      // reader tested here has to come to the same colours.
      if (w.eightBitMap)
        for (auto& m : map) m[i] = static_cast<uint16_t>(m[i] >> 8);
    }
    TIFFSetField(t, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
  }
  // In planar files each row holds one sample per pixel, and the planes are written one after the
  // other.
  const int perPixel = w.planar == PLANARCONFIG_SEPARATE ? 1 : w.samples;
  const size_t rowBytes = (static_cast<size_t>(w.width) * perPixel * w.bits + 7) / 8;
  // Sample k of the image: the image's samples in order, spread over the range.
  const uint64_t top = w.bits >= 32 ? 0xFFFFFFFFu : (uint64_t{1} << w.bits) - 1;
  // The number of different sample values. Palette images stop at their colour count, so that no
  // index points past the filled part of the map.
  const uint64_t values = w.palette ? w.palette : top + 1;
  // The multiplier is odd, so with a power of two as `values` consecutive k visit each value once
  // before any repeats. At 8 bits k = 0, 1, 2 gives 0, 177, 98.
  auto sample = [&](uint64_t k) { return (k * 2654435761u) % values; };
  auto row = [&](int y, int plane, std::vector<uint8_t>& out) {
    out.assign(rowBytes, 0);
    for (int x = 0; x < w.width; ++x)
      for (int s = 0; s < perPixel; ++s) {
        // Numbers the samples as if they were interleaved, whatever the layout, so planar and
        // interleaved files of one kind show the same picture. Green at x = 2, y = 1 of a 13-wide
        // RGB image is (13 + 2) * 3 + 1 = 46, be it as s = 1 or as plane 1.
        const uint64_t k = (static_cast<uint64_t>(y) * w.width + x) * w.samples + s + plane;
        uint64_t v = sample(k);
        if (w.format == SAMPLEFORMAT_IEEEFP) {
          if (w.bits == 32) {
            // Floats stay from 0 to below 1, the usual range of float samples.
            const float f = static_cast<float>(v % 1000) / 1000.0f;
            uint32_t u;
            // Copies the float's bit pattern, which the loop below then packs like an integer's.
            std::memcpy(&u, &f, 4);
            v = u;
          } else {
            v = 0x3C00;  // 1.0 in half precision
          }
        }
        // The sample's first bit counted from the row's start; samples follow each other without
        // padding until the row ends.
        const size_t at = static_cast<size_t>(x * perPixel + s) * w.bits;
        for (int b = 0; b < w.bits; ++b)  // big-endian bit order within the row...
          if ((v >> (w.bits - 1 - b)) & 1) out[(at + b) / 8] |= static_cast<uint8_t>(0x80 >> ((at + b) % 8));
      }
    // ...and libtiff's native byte order for samples of 16 bits or more.
    if (w.bits == 16 || w.bits == 32)
      for (size_t i = 0; i + w.bits / 8 <= out.size(); i += w.bits / 8) std::reverse(out.begin() + i, out.begin() + i + w.bits / 8);
  };
  std::vector<uint8_t> r;
  const int planes = w.planar == PLANARCONFIG_SEPARATE ? w.samples : 1;
  if (w.tiled) {
    TIFFSetField(t, TIFFTAG_TILEWIDTH, 16);
    TIFFSetField(t, TIFFTAG_TILELENGTH, 16);
    std::vector<uint8_t> tile(static_cast<size_t>(TIFFTileSize(t)), 0);
    // A tile has 16 rows, so this is the distance in bytes from one tile row to the next.
    const size_t tileRow = tile.size() / 16;
    for (int p = 0; p < planes; ++p) {
      // Cleared for each plane, so that the padding holds zeros.
      std::fill(tile.begin(), tile.end(), 0);
      for (int y = 0; y < w.height; ++y) {
        row(y, p, r);
        // The image row is shorter than the tile row or as long; only its own bytes are copied.
        std::memcpy(tile.data() + y * tileRow, r.data(), std::min(r.size(), tileRow));
      }
      // The tile at column 0, row 0 covers the whole image, so the plane alone decides which tile
      // is written.
      TIFFWriteEncodedTile(t, TIFFComputeTile(t, 0, 0, 0, static_cast<uint16_t>(p)), tile.data(), static_cast<tmsize_t>(tile.size()));
    }
  } else {
    // One strip per plane, which then takes its rows in order from the top.
    TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, w.height);
    for (int p = 0; p < planes; ++p)
      for (int y = 0; y < w.height; ++y) {
        row(y, p, r);
        TIFFWriteScanline(t, r.data(), static_cast<uint32_t>(y), static_cast<uint16_t>(p));
      }
  }
  // The directory gets written on closing, so the file can be read only after this.
  TIFFClose(t);
  return path;
}

// libtiff's colours of a file, or empty when libtiff does not make them.
std::vector<uint32_t> libtiffColours(const std::string& path, uint32_t* w, uint32_t* h) {
  std::vector<uint32_t> rgba;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return rgba;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, h);
  char message[1024];
  // Asks first whether the RGBA reader handles this kind. The reason it puts into `message` is not
  // used; the empty vector is what tells the caller.
  if (TIFFRGBAImageOK(t, message)) {
    rgba.resize(static_cast<size_t>(*w) * *h);
    if (!TIFFReadRGBAImageOriented(t, *w, *h, rgba.data(), ORIENTATION_TOPLEFT, 0)) rgba.clear();
  }
  TIFFClose(t);
  return rgba;
}

// Grey images of any depth from libtiff's scanlines: each sample scaled to
// 0-255 and white where MinIsWhite says so, as 0xFFRRGGBB-style RGBA words.
std::vector<uint32_t> libtiffGreys(const std::string& path, uint32_t* w, uint32_t* h) {
  std::vector<uint32_t> out;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return out;
  uint16_t bits = 1, photometric = 0;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, h);
  TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric);
  std::vector<uint8_t> line(static_cast<size_t>(TIFFScanlineSize(t)));
  // The largest sample value, 4095 for 12 bits, which maps to 255 below.
  const double top = static_cast<double>((uint64_t{1} << bits) - 1);
  for (uint32_t y = 0; y < *h; ++y) {
    if (TIFFReadScanline(t, line.data(), y, 0) < 0) return {};
    for (uint32_t x = 0; x < *w; ++x) {
      uint64_t v = 0;
      // libtiff hands 16-bit samples over in the machine's byte order, so they are copied whole.
      // Other depths stay packed with the high bit first and are gathered bit by bit.
      if (bits == 16) {
        uint16_t u;
        std::memcpy(&u, line.data() + 2 * x, 2);
        v = u;
      } else {
        for (int b = 0; b < bits; ++b) {
          const size_t at = static_cast<size_t>(x) * bits + b;
          v = v << 1 | ((line[at / 8] >> (7 - at % 8)) & 1);
        }
      }
      // Scales with rounding: 5 of 3 bits gives 5 * 255 / 7 = 182.1, so 182, and MinIsWhite turns
      // that into 73.
      int g = static_cast<int>(std::lround(static_cast<double>(v) * 255 / top));
      if (photometric == PHOTOMETRIC_MINISWHITE) g = 255 - g;
      // The factor repeats the grey in all three colour bytes, so their order does not matter
      // here.
      out.push_back(0xFF000000u | static_cast<uint32_t>(g) * 0x010101u);
    }
  }
  TIFFClose(t);
  return out;
}

// CMYK of 16 bits, which libtiff's RGBA reader leaves out: the high byte of
// each sample from libtiff's scanlines, each ink taking its share of what
// black leaves, as libtiff does for 8 bits.
std::vector<uint32_t> libtiffCmyk16(const std::string& path, uint32_t* w, uint32_t* h) {
  std::vector<uint32_t> out;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  if (!t) return out;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, w);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, h);
  // The scanline size is in bytes, hence half as many 16-bit elements.
  std::vector<uint16_t> line(static_cast<size_t>(TIFFScanlineSize(t)) / 2);
  for (uint32_t y = 0; y < *h; ++y) {
    if (TIFFReadScanline(t, line.data(), y, 0) < 0) return {};
    for (uint32_t x = 0; x < *w; ++x) {
      // Four samples a pixel: cyan, magenta, yellow, black.
      const uint16_t* p = line.data() + 4 * x;
      // What black leaves of the full 255; the other inks are scaled by it.
      const int k = 255 - (p[3] >> 8);
      uint32_t rgb = 0;
      // With cyan 0x4000 and black 0x8000, k is 127 and red becomes (255 - 64) * 127 / 255 = 95.
      for (int c = 0; c < 3; ++c) rgb = rgb << 8 | static_cast<uint32_t>((255 - (p[c] >> 8)) * k / 255);
      // libtiff's RGBA words have red in the lowest byte, so red and blue change places and the
      // macros TIFFGetR to TIFFGetB find them.
      out.push_back(0xFF000000u | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF));
    }
  }
  TIFFClose(t);
  return out;
}

// Pixels whose colour differs from libtiff's by more than `slack` in a channel.
size_t differences(const Read& ours, const std::vector<uint32_t>& rgba, uint32_t w, uint32_t h, int slack) {
  // Expects `rgba` to hold w x h words from the top row down, and a map of the same size. Alpha is
  // not compared, and a pixel counts once even if several channels differ.
  size_t wrong = 0;
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) {
      const uint32_t p = rgba[static_cast<size_t>(y) * w + x];
      ColorQuad c;
      imgGetPixelColor(ours.pm, DevicePoint{static_cast<int32_t>(x), static_cast<int32_t>(y)}, &c);
      wrong += std::abs(c.red - static_cast<int>(TIFFGetR(p))) > slack ||
               std::abs(c.green - static_cast<int>(TIFFGetG(p))) > slack ||
               std::abs(c.blue - static_cast<int>(TIFFGetB(p))) > slack;
    }
  return wrong;
}

}  // namespace

// Every kind of TIFF the reader accepts decodes to libtiff's colours; every
// kind it cannot decode is refused as unsupported, never shown wrong.
TEST(TiffReader, EveryKindEitherGivesLibtiffsColoursOrIsRefused) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  struct Kind {
    const char* what;
    Written w;
    // True if the file must open with matching colours, false if it must be refused as
    // unsupported.
    bool decoded;
  };
  auto grey = [](uint16_t bits, uint16_t photometric) {
    Written w;
    w.bits = bits, w.photometric = photometric;
    return w;
  };
  auto rgb = [](uint16_t bits) {
    Written w;
    w.bits = bits, w.photometric = PHOTOMETRIC_RGB, w.samples = 3;
    return w;
  };
  std::vector<Kind> kinds;
  for (uint16_t bits : {1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16})
    for (uint16_t photometric : {PHOTOMETRIC_MINISBLACK, PHOTOMETRIC_MINISWHITE})
      kinds.push_back({"grey", grey(bits, photometric), true});
  for (uint16_t bits : {2, 4, 8}) {
    Written w = grey(bits, PHOTOMETRIC_PALETTE);
    // As many colours as the depth can index, so every entry of the map is in use.
    w.palette = static_cast<uint16_t>(1u << bits);
    kinds.push_back({"palette", w, true});
  }
  Written sixteen = grey(4, PHOTOMETRIC_PALETTE);
  sixteen.palette = 16, sixteen.eightBitMap = true;
  kinds.push_back({"16 colours, 8-bit map values", sixteen, true});
  kinds.push_back({"rgb 8", rgb(8), true});
  kinds.push_back({"rgb 16", rgb(16), true});
  Written planar16 = rgb(16);
  planar16.planar = PLANARCONFIG_SEPARATE;
  kinds.push_back({"planar rgb 16", planar16, true});
  Written planar8 = rgb(8);
  planar8.planar = PLANARCONFIG_SEPARATE;
  kinds.push_back({"planar rgb 8", planar8, true});
  Written cmyk = rgb(8);
  // Four samples without `extra`, so that the fourth is black ink and not alpha.
  cmyk.photometric = PHOTOMETRIC_SEPARATED, cmyk.samples = 4;
  kinds.push_back({"cmyk 8", cmyk, true});
  Written cmyk16 = cmyk;
  cmyk16.bits = 16;
  kinds.push_back({"cmyk 16", cmyk16, true});
  Written tiledCmyk = cmyk;
  tiledCmyk.tiled = true;
  kinds.push_back({"tiled cmyk", tiledCmyk, true});
  Written one = cmyk;
  // The smallest image there can be, with one pixel in its only row.
  one.width = one.height = 1;
  kinds.push_back({"1 x 1 cmyk", one, true});
  Written tiledRgb = rgb(8);
  tiledRgb.tiled = true;
  kinds.push_back({"tiled rgb", tiledRgb, true});
  kinds.push_back({"rgb 24", rgb(24), false});
  Written f32 = grey(32, PHOTOMETRIC_MINISBLACK);
  f32.format = SAMPLEFORMAT_IEEEFP;
  kinds.push_back({"float 32", f32, false});
  Written f16 = grey(16, PHOTOMETRIC_MINISBLACK);
  f16.format = SAMPLEFORMAT_IEEEFP;
  kinds.push_back({"float 16", f16, false});
  Written s8 = grey(8, PHOTOMETRIC_MINISBLACK);
  s8.format = SAMPLEFORMAT_INT;
  kinds.push_back({"signed 8", s8, false});
  Written s16 = rgb(16);
  s16.format = SAMPLEFORMAT_INT;
  kinds.push_back({"signed 16", s16, false});
  Written lzwPredicted = rgb(8);
  // The predictor stores differences between neighbouring samples of the same colour. At 16 bits,
  // in the next kind, they run over whole samples and not over bytes.
  lzwPredicted.compression = COMPRESSION_LZW, lzwPredicted.predictor = PREDICTOR_HORIZONTAL;
  kinds.push_back({"lzw predictor 8", lzwPredicted, true});
  Written lzwPredicted16 = rgb(16);
  lzwPredicted16.compression = COMPRESSION_LZW, lzwPredicted16.predictor = PREDICTOR_HORIZONTAL;
  kinds.push_back({"lzw predictor 16", lzwPredicted16, true});
  Written lab = rgb(8);
  lab.photometric = PHOTOMETRIC_CIELAB;
  kinds.push_back({"lab", lab, false});
  // Orientations that libtiff's RGBA reader turns (it leaves 5-8 as 1-4).
  for (uint16_t o : {2, 3, 4}) {
    Written turned = rgb(8);
    turned.orientation = o;
    kinds.push_back({"oriented rgb", turned, true});
    // A 13-pixel row of single bits ends inside its second byte, so mirroring must start at bit 12
    // and leave the padding out.
    Written mono = grey(1, PHOTOMETRIC_MINISWHITE);
    mono.orientation = o;
    kinds.push_back({"oriented mono", mono, true});
  }
  Written greyAlpha = grey(8, PHOTOMETRIC_MINISBLACK);
  greyAlpha.samples = 2, greyAlpha.extra = 1;
  kinds.push_back({"grey and alpha", greyAlpha, true});
  for (size_t i = 0; i < kinds.size(); ++i) {
    const Kind& k = kinds[i];
    SCOPED_TRACE(std::string(k.what) + " " + std::to_string(k.w.bits) + " bits, photometric " +
                 std::to_string(k.w.photometric));
    // The index in the name keeps the files apart, since several kinds share the same description.
    const std::string path = writeTiff("kind-" + std::to_string(i) + ".tif", k.w);
    ASSERT_FALSE(path.empty());
    Read ours;
    readTiff(bytesOf(path), 0, &ours);
    if (!k.decoded) {
      EXPECT_EQ(ours.result, resTiffUnsupported);
      // Nothing may be left to draw after a refusal.
      EXPECT_EQ(ours.pm, nullptr);
      continue;
    }
    EXPECT_EQ(ours.result, 0);
    // No map to compare; the expectation above has already reported the failure.
    if (ours.result != 0) continue;
    uint32_t w = 0, h = 0;
    // MinIsWhite is 0 and MinIsBlack 1, so `<=` takes both greys. Scanlines come as stored, which
    // is why turned images go to the RGBA reader instead; it turns them itself.
    const bool greys = k.w.samples == 1 && k.w.photometric <= PHOTOMETRIC_MINISBLACK && k.w.orientation == 1;
    const bool cmyk16 = k.w.photometric == PHOTOMETRIC_SEPARATED && k.w.bits == 16;
    const std::vector<uint32_t> rgba = greys    ? libtiffGreys(path, &w, &h)
                                       : cmyk16 ? libtiffCmyk16(path, &w, &h)
                                                : libtiffColours(path, &w, &h);
    // Every kind marked as decoded needs a reference, so an empty one is a failure and not a
    // reason to skip.
    EXPECT_FALSE(rgba.empty()) << "libtiff reads it";
    if (rgba.empty()) continue;
    // Rounding: samples scaled to 8 bits may land one step apart.
    EXPECT_EQ(differences(ours, rgba, w, h, k.w.bits == 8 ? 0 : 1), 0u);
  }
}

// Orientations 5 to 8 swap rows and columns: the image is seen as TIFF
// defines each, here a 13 x 7 image against its pixels as stored.
TEST(TiffReader, OrientationsTurnAndMirrorTheImage) {
  Written plain;
  plain.bits = 8, plain.photometric = PHOTOMETRIC_RGB, plain.samples = 3;
  Read stored;
  // The upright image is read by the same reader and serves as the reference, so this test
  // compares positions and not colour conversion.
  readTiff(bytesOf(writeTiff("stored.tif", plain)), 0, &stored);
  ASSERT_EQ(stored.result, 0);
  const int w = plain.width, h = plain.height;
  for (uint16_t o = 1; o <= 8; ++o) {
    SCOPED_TRACE(o);
    // The same samples as in the stored image; only the orientation tag differs.
    Written turned = plain;
    turned.orientation = o;
    Read seen;
    readTiff(bytesOf(writeTiff("turned-" + std::to_string(o) + ".tif", turned)), 0, &seen);
    ASSERT_EQ(seen.result, 0);
    DeviceRect b;
    imgGetPixMapBounds(seen.pm, &b);
    ASSERT_EQ(b.right, o >= 5 ? h : w);
    ASSERT_EQ(b.bottom, o >= 5 ? w : h);
    // Where the stored pixel (x, y) is seen, as the TIFF format defines it.
    int wrong = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Indexed by the orientation itself, so entry 0 is a filler. Under orientation 6 the
        // stored pixel (0, 0) is seen at (h - 1, 0) = (6, 0), the top right corner of the 7-wide
        // turned map.
        const int at[9][2] = {{0, 0},         {x, y},         {w - 1 - x, y}, {w - 1 - x, h - 1 - y}, {x, h - 1 - y},
                              {y, x},         {h - 1 - y, x}, {h - 1 - y, w - 1 - x}, {y, w - 1 - x}};
        ColorQuad a, c;
        imgGetPixelColor(stored.pm, DevicePoint{x, y}, &a);
        imgGetPixelColor(seen.pm, DevicePoint{at[o][0], at[o][1]}, &c);
        wrong += a.red != c.red || a.green != c.green || a.blue != c.blue;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// Every TIFF of the third-party set either decodes to libtiff's colours or
// is refused: none opens with a wrong picture. The differences that remain:
const struct {
  // Compared with the bare file name, which must match exactly; the folder plays no part.
  const char* file;
  // For the reader of this table; the test does not use it.
  const char* why;
} kKnownTiffDifferences[] = {
    {"testfax3_bug54_1dnoEOL.tif",
     "Group 3 one-dimensional rows without EOL codes: libtiff's RGBA reader gives the whole page white, the"
     " rows decoded here hold the fax's text"},
    {"testfax3_bug_513.tiff",
     "libtiff leaves both rows white; their codes (an EOL, then white 0, black 1, white 1, ...) give the"
     " alternating pixels decoded here"},
};

TEST(TiffReader, EveryCorpusFileEqualsLibtiffOrIsRefused) {
  TIFFSetWarningHandler(nullptr);
  TIFFSetErrorHandler(nullptr);
  int equal = 0, refused = 0;
  for (const char* folder : {"tiff/libtiff", "tiff/image-tiff-fuzz"}) {
    // Skipping leaves the test at once, so both folders have to be there for it to reach its final
    // count.
    if (!std::filesystem::is_directory(corpusDir(folder))) GTEST_SKIP() << "no corpus at " << corpusDir(folder);
    for (const auto& e : std::filesystem::directory_iterator(corpusDir(folder))) {
      const std::string name = e.path().filename().string();
      const std::vector<uint8_t> bytes = bytesOf(e.path().string());
      // Goes by the byte order mark and not by the file's extension, which passes over the
      // reference images and other files in the folders.
      if (bytes.size() < 4 || !((bytes[0] == 'I' && bytes[1] == 'I') || (bytes[0] == 'M' && bytes[1] == 'M'))) continue;
      SCOPED_TRACE(name);
      bool known = false;
      for (const auto& k : kKnownTiffDifferences) known = known || name == k.file;
      if (known) continue;
      Read ours;
      readTiff(bytes, 0, &ours);
      // A refusal is accepted whatever its error code; the minimum at the end limits how far that
      // can go.
      if (ours.result != 0) {
        ++refused;
        continue;
      }
      uint32_t w = 0, h = 0;
      const std::vector<uint32_t> rgba = libtiffColours(e.path().string(), &w, &h);
      // Assertions end the whole test, so the files after a failing one are not looked at.
      ASSERT_FALSE(rgba.empty()) << "decoded here, but libtiff cannot read it";
      DeviceRect b;
      imgGetPixMapBounds(ours.pm, &b);
      ASSERT_EQ(b.right, static_cast<int32_t>(w));
      ASSERT_EQ(b.bottom, static_cast<int32_t>(h));
      // Where libtiff has transparency its colours are premultiplied: opaque pixels only.
      size_t wrong = 0;
      for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
          const uint32_t p = rgba[static_cast<size_t>(y) * w + x];
          if (TIFFGetA(p) != 255) continue;
          ColorQuad c;
          imgGetPixelColor(ours.pm, DevicePoint{static_cast<int32_t>(x), static_cast<int32_t>(y)}, &c);
          // One step of slack for every file, which covers the rounding of 16-bit samples.
          wrong += std::abs(c.red - static_cast<int>(TIFFGetR(p))) > 1 || std::abs(c.green - static_cast<int>(TIFFGetG(p))) > 1 ||
                   std::abs(c.blue - static_cast<int>(TIFFGetB(p))) > 1;
        }
      EXPECT_EQ(wrong, 0u);
      ++equal;
    }
  }
  // Refused files do not fail above, so without this minimum a reader that refused everything
  // would pass.
  EXPECT_GE(equal, 17);
  std::printf("%d equal to libtiff, %d refused\n", equal, refused);
}
