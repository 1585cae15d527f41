// Every strip and tile of the third-party TIFF files whose compression the
// decode job serves, decoded by the job and by libtiff's strip decoder: the
// pixel maps agree exactly. The raw G3 fax file also matches its PBM.

#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/base/winpath.h"
#include "viewer/raster/cals.h"
#include "viewer/raster/decode.h"
#include "viewer/raster/pixmap.h"
#include "tests/support/corpus.h"

namespace {

// Decodes every strip or tile of a TIFF twice, through imgDecodeRaster and through libtiff, and
// compares the results pixel by pixel. decodeBoth drives this: describe reads the tags, one
// RasterDescriptor serves all blocks of the file and fills one pixel map, while libtiff's bytes
// fill a reference array. contents then turns the map into the same one-value-per-pixel form, so
// that mismatches can compare by index. reencode has libtiff write further inputs with other fax
// codings and bit orders. The CALS tests write a header and data of their own, read them back
// through readCals and check orientation and header rules.
std::string corpus(const std::string& name) { return (quorvel::test::corpusDir("tiff/libtiff") / name).string(); }

// Turns the bit order round by swapping nibbles, then pairs, then neighbours: 0x01 becomes 0x10,
// then 0x40, then 0x80.
uint8_t reversed(uint8_t b) {
  b = static_cast<uint8_t>((b & 0xF0) >> 4 | (b & 0x0F) << 4);
  b = static_cast<uint8_t>((b & 0xCC) >> 2 | (b & 0x33) << 2);
  return static_cast<uint8_t>((b & 0xAA) >> 1 | (b & 0x55) << 1);
}

// Reads n bits starting at bit offset `bit`, counted from the high bit of p[0]; the first bit read
// ends up highest. Offset 6 with n = 4 takes the two low bits of p[0] and the two high bits of
// p[1]. Above 32 bits the earliest ones would be shifted out, and the caller must make sure that
// the buffer reaches far enough.
uint32_t bitsAt(const uint8_t* p, size_t bit, int n) {
  uint32_t v = 0;
  for (int i = 0; i < n; ++i, ++bit) v = v << 1 | ((p[bit >> 3] >> (7 - (bit & 7))) & 1u);
  return v;
}

// A block is a tile, or a strip as wide as the image. The initial values stand for tags that
// describe does not ask for or does not find.
struct Image {
  uint32_t width = 0, height = 0, blockWidth = 0, blockHeight = 0;
  uint16_t bits = 1, samples = 1, extra = 0, planar = 1, compression = 1, predictor = 1, fill = 1;
  bool tiled = false;
};

// libtiff stores each value through the pointer it is given, so the field widths must match the
// tags: 32 bits for the extents, 16 bits for the others.
Image describe(TIFF* t) {
  Image im;
  uint16_t* extras = nullptr;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &im.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &im.height);
  TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &im.bits);
  TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &im.samples);
  TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &im.planar);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &im.compression);
  // The predictor is a field that libtiff's codec brings along, so it is asked for under LZW only;
  // elsewhere it stays 1, which means none.
  if (im.compression == COMPRESSION_LZW) TIFFGetFieldDefaulted(t, TIFFTAG_PREDICTOR, &im.predictor);
  TIFFGetFieldDefaulted(t, TIFFTAG_FILLORDER, &im.fill);
  // The call gives a count and an array that belongs to libtiff and is not freed here. Only the
  // count is used, to tell colour samples from the rest.
  if (TIFFGetField(t, TIFFTAG_EXTRASAMPLES, &im.extra, &extras) != 1) im.extra = 0;
  im.tiled = TIFFIsTiled(t);
  if (im.tiled) {
    TIFFGetField(t, TIFFTAG_TILEWIDTH, &im.blockWidth);
    TIFFGetField(t, TIFFTAG_TILELENGTH, &im.blockHeight);
  } else {
    im.blockWidth = im.width;
    TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &im.blockHeight);
    // Without the tag, RowsPerStrip is 2^32 - 1, meaning one strip. Cutting it to the image height
    // keeps the rounding and the `top + blockHeight` sums in decodeBoth from overflowing.
    if (im.blockHeight > im.height) im.blockHeight = im.height;
  }
  return im;
}

// What a pixel map holds, one value per pixel: the bit, the byte, or 0xRRGGBB
// (with the transparency byte above it).
std::vector<uint32_t> contents(PixMap pm) {
  const PixMapRecord& p = *imgRecord(pm);
  const int32_t w = p.bounds.right - p.bounds.left, h = p.bounds.bottom - p.bounds.top;
  const uint8_t* base = imgGetPixMapBuffer(pm);
  std::vector<uint32_t> v;
  for (int32_t y = 0; y < h; ++y) {
    // Rows are stepped by the map's own rowBytes, which may be more than the pixels need.
    const uint8_t* row = base + static_cast<size_t>(y) * p.rowBytes;
    for (int32_t x = 0; x < w; ++x) {
      // The branches match the three pixel types decodeBoth creates. A 32-bit pixel is put
      // together from its bytes in memory order, so the machine's byte order does not matter:
      // bytes 00 12 34 56 give 0x00123456. The reference has 0 in the top byte, so the job must
      // leave 0 there too.
      if (p.depth == 1) v.push_back(bitsAt(row, static_cast<size_t>(x), 1));
      else if (p.depth == 8) v.push_back(row[x]);
      else v.push_back(uint32_t{row[4 * x]} << 24 | uint32_t{row[4 * x + 1]} << 16 | uint32_t{row[4 * x + 2]} << 8 | row[4 * x + 3]);
    }
  }
  return v;
}

// Both vectors hold width x height values, row by row from the top. If the file cannot be opened
// both stay empty and would compare as equal, which is why the tests look at `blocks` as well.
struct Outcome {
  std::vector<uint32_t> job, reference;
  int blocks = 0;
};

// Decodes the file both ways. The pixel map is 1-bit for one 1-bit sample,
// 32-bit for three colour samples or more and 8-bit otherwise.
Outcome decodeBoth(const std::string& path) {
  Outcome out;
  TIFF* t = TIFFOpen(path.c_str(), "r");
  EXPECT_TRUE(t) << path;
  if (!t) return out;
  const Image im = describe(t);
  // Extra samples such as alpha are no colours: grey with alpha counts 2 - 1 = 1 and gets an 8-bit
  // map, while four samples with one extra count 3 and get a 32-bit map.
  const int colour = im.samples - im.extra;
  const PixelType type = colour >= 3 ? PixDirect32 : (im.bits == 1 && im.samples == 1 ? PixMono1 : PixGray8);
  PixMap pm = nullptr;
  // DeviceRect is ordered top, left, bottom, right, so the height comes before the width.
  const DeviceRect bounds{0, 0, static_cast<int32_t>(im.height), static_cast<int32_t>(im.width)};
  EXPECT_EQ(imgNewPixMap(&pm, type, &bounds, nullptr), 0);
  RasterDescriptor d;
  d.pixMap = pm;
  // Compression numbers go to the job as the file has them, apart from PackBits and from LZW with
  // predictor 2, which are passed as the job's own constants.
  d.compression = im.compression == COMPRESSION_PACKBITS ? kRasterPackBits : im.compression;
  if (d.compression == kRasterLzw && im.predictor == 2) d.compression = kRasterLzwDifferenced;
  d.colorModel = colour >= 3 ? kModelRgb : kModelAsIs;
  d.samplesPerPixel = static_cast<uint8_t>(im.samples);
  d.extraSamples = static_cast<uint8_t>(im.extra);
  for (int s = 0; s < 8; ++s) d.bitsPerSample[s] = static_cast<uint8_t>(im.bits);
  // Planar files keep each sample in blocks of its own, so there are as many planes as samples;
  // interleaved files have one.
  d.planes = static_cast<uint8_t>(im.planar == PLANARCONFIG_SEPARATE ? im.samples : 1);
  d.ccittContinuous = im.compression == COMPRESSION_CCITTFAX3;

  // Rounded up, so that a partly filled block at the edge counts: a width of 100 with tiles of 64
  // gives (100 + 63) / 64 = 2. For strips this is 1.
  const uint32_t across = (im.width + im.blockWidth - 1) / im.blockWidth;
  const uint32_t down = (im.height + im.blockHeight - 1) / im.blockHeight;
  // A planar file lists all blocks of plane 0, then all of plane 1, and so on; dividing the block
  // number by this gives the plane, and the remainder is the place within it.
  const uint32_t perPlane = across * down;
  const uint32_t blocks = im.tiled ? TIFFNumberOfTiles(t) : TIFFNumberOfStrips(t);
  const tmsize_t decodedSize = im.tiled ? TIFFTileSize(t) : TIFFStripSize(t);
  std::vector<uint8_t> decoded(static_cast<size_t>(decodedSize));
  // Must start at 0, because planar colour files OR their channels in, one plane at a time.
  std::vector<uint32_t> reference(static_cast<size_t>(im.width) * im.height, 0);
  const int blockSamples = im.planar == PLANARCONFIG_SEPARATE ? 1 : im.samples;
  for (uint32_t b = 0; b < blocks; ++b) {
    const uint32_t plane = b / perPlane, index = b % perPlane;
    const uint32_t col = index % across, row = index / across;
    const int32_t top = static_cast<int32_t>(row * im.blockHeight), left = static_cast<int32_t>(col * im.blockWidth);
    // These two limits cut the block to the image and bound the comparison; the job gets the uncut
    // ones below.
    const int32_t bottom = std::min<int32_t>(top + static_cast<int32_t>(im.blockHeight), static_cast<int32_t>(im.height));
    const int32_t right = std::min<int32_t>(left + static_cast<int32_t>(im.blockWidth), static_cast<int32_t>(im.width));
    // The job's block is the whole tile (the part outside the image is cut);
    // a strip is cut at the image's last row.
    const int32_t blockBottom = im.tiled ? top + static_cast<int32_t>(im.blockHeight) : bottom;
    const int32_t blockRight = left + static_cast<int32_t>(im.blockWidth);
    const uint64_t* counts = nullptr;
    // The array belongs to libtiff and holds 64-bit counts, one for each block; entry b is the
    // stored size of this block.
    TIFFGetField(t, im.tiled ? TIFFTAG_TILEBYTECOUNTS : TIFFTAG_STRIPBYTECOUNTS, &counts);
    std::vector<uint8_t> raw(static_cast<size_t>(counts[b]));
    const tmsize_t got = im.tiled ? TIFFReadRawTile(t, b, raw.data(), static_cast<tmsize_t>(raw.size()))
                                  : TIFFReadRawStrip(t, b, raw.data(), static_cast<tmsize_t>(raw.size()));
    EXPECT_EQ(got, static_cast<tmsize_t>(raw.size()));
    // A raw read hands the bytes over in the file's own bit order, so files that store the low bit
    // first are turned here. The encoded read further down needs no such step.
    if (im.fill == FILLORDER_LSB2MSB)
      for (uint8_t& c : raw) c = reversed(c);
    // `raw` is a new buffer for each block, so pointer and lengths have to be set again before
    // each decode call.
    d.data = raw.data();
    d.available = d.length = static_cast<uint32_t>(raw.size());
    d.rect = DeviceRect{top, left, blockBottom, blockRight};
    // Rows end on whole bytes: 13 one-bit pixels take (13 + 7) / 8 = 2 bytes. In planar files a
    // row holds one sample per pixel.
    d.sourceRowBytes = (im.blockWidth * im.bits * blockSamples + 7) / 8;
    d.planeIndex = static_cast<uint8_t>(plane);
    const Result r = imgDecodeRaster(&d);
    EXPECT_EQ(r, 0) << path << " block " << b;
    ++out.blocks;

    const tmsize_t n = im.tiled ? TIFFReadEncodedTile(t, b, decoded.data(), decodedSize)
                                : TIFFReadEncodedStrip(t, b, decoded.data(), decodedSize);
    EXPECT_GT(n, 0) << path << " block " << b;
    // The reference follows the layer's sample rules: one sample keeps its
    // value (16 bits give their high byte), colour samples of 16 bits their
    // high byte, 8 bits as they are.
    const size_t rowBytes = (static_cast<size_t>(im.blockWidth) * im.bits * blockSamples + 7) / 8;
    for (int32_t y = top; y < bottom; ++y)
      for (int32_t x = left; x < right; ++x) {
        const uint8_t* src = decoded.data() + static_cast<size_t>(y - top) * rowBytes;
        // Fetches sample s of pixel x from the decoded row, with x counted from the block's left
        // edge. libtiff has already put 16-bit samples into the machine's byte order, hence the
        // plain 16-bit read. Depths below 8 give the unscaled value, so a 4-bit palette index
        // stays within 0 to 15.
        auto sampleAt = [&](int s) -> uint32_t {
          const size_t i = static_cast<size_t>(x - left) * blockSamples + static_cast<size_t>(s);
          if (im.bits == 16) return reinterpret_cast<const uint16_t*>(src)[i] >> 8;
          if (im.bits == 8) return src[i];
          return bitsAt(src, i * im.bits, im.bits);
        };
        uint32_t& v = reference[static_cast<size_t>(y) * im.width + x];
        if (type == PixDirect32) {
          if (im.planar == PLANARCONFIG_SEPARATE) {
            // Plane 0 lands at bit 16, plane 1 at bit 8 and plane 2 at bit 0; later planes, such
            // as alpha, are left out.
            if (plane < 3) v |= sampleAt(0) << (16 - 8 * plane);
          } else {
            v = sampleAt(0) << 16 | sampleAt(1) << 8 | sampleAt(2);
          }
        } else if (plane == 0) {
          // Taken from plane 0 alone, so a second plane cannot overwrite the grey or index value.
          v = sampleAt(0);
        }
      }
  }
  // Ends the decoding that the descriptor carried through all blocks, before the map's contents
  // are read and the map is disposed of.
  imgEndRasterDecode(&d);
  TIFFClose(t);
  out.job = contents(pm);
  out.reference = std::move(reference);
  imgDisposePixMap(&pm);
  return out;
}

// Gives 0 for equal vectors, otherwise the index of the first difference plus 1, so that a
// difference at pixel 0 is not taken for equality. Vectors of different length give the job's size
// plus 1 without any comparison.
size_t mismatches(const Outcome& o) {
  size_t n = o.job.size() == o.reference.size() ? 0 : o.job.size() + 1;
  for (size_t i = 0; n == 0 && i < o.job.size(); ++i)
    if (o.job[i] != o.reference[i]) return i + 1;
  return n;
}

TEST(TiffCorpus, EveryStripAndTileAgreesWithLibtiff) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus(""));
  TIFFSetWarningHandler(nullptr);
  // Compression 1-5 and 32773, 1 to 16 bits per sample, interleaved and planar.
  const char* files[] = {"32bpp-None.tiff",
                         "32bpp-None-jpeg.tiff",
                         "custom_dir_EXIF_GPS.tiff",
                         "lzw-single-strip.tiff",
                         "minisblack-1c-16b.tiff",
                         "minisblack-1c-8b.tiff",
                         "minisblack-2c-8b-alpha.tiff",
                         "miniswhite-1c-1b.tiff",
                         "palette-1c-1b.tiff",
                         "palette-1c-4b.tiff",
                         "palette-1c-8b.tiff",
                         "quad-lzw-compat.tiff",
                         "rgb-3c-16b.tiff",
                         "rgb-3c-8b.tiff",
                         "testfax4.tiff",
                         "tiff_with_subifd_chain.tif"};
  for (const char* f : files) {
    SCOPED_TRACE(f);
    const Outcome o = decodeBoth(corpus(f));
    // Without this, a file that did not open would pass, since two empty vectors are equal.
    EXPECT_GT(o.blocks, 0);
    const size_t at = mismatches(o);
    EXPECT_EQ(at, 0u) << "first difference at pixel " << (at ? at - 1 : 0);
  }
}

// The pixels of a file, as libtiff decodes them, written again by libtiff with
// another compression and fill order into a file of strips of 64 rows.
std::string reencode(const std::string& from, const char* name, uint16_t compression, uint32_t group3Options,
                     uint16_t fillOrder, uint32_t rowsPerStrip = 64) {
  TIFF* in = TIFFOpen(from.c_str(), "r");
  EXPECT_TRUE(in) << from;
  // The empty path makes the caller's own open fail as well, so the test does not go on with an
  // older file.
  if (!in) return {};
  const Image im = describe(in);
  const std::string to = testing::TempDir() + name;
  TIFF* out = TIFFOpen(to.c_str(), "w");
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, im.width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, im.height);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, im.bits);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, im.samples);
  // Written as MinIsWhite whatever the source says. The sample bits are copied unchanged, and the
  // comparisons look at bits, not at colours.
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(out, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(out, TIFFTAG_FILLORDER, fillOrder);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  // This field comes with libtiff's Group 3 codec, so it can be set only once the compression has
  // been chosen.
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(out, TIFFTAG_GROUP3OPTIONS, group3Options);
  std::vector<uint8_t> row(static_cast<size_t>(TIFFScanlineSize(in)));
  // Rows go in order from the top, because a compressed strip cannot be written at random.
  for (uint32_t y = 0; y < im.height; ++y) {
    TIFFReadScanline(in, row.data(), y, 0);
    TIFFWriteScanline(out, row.data(), y, 0);
  }
  // Closing writes the last strip and the directory; before that the file at `to` is not complete.
  TIFFClose(out);
  TIFFClose(in);
  return to;
}

TEST(TiffCorpus, TheFaxImageAgreesInEveryCcittForm) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus(""));
  TIFFSetWarningHandler(nullptr);
  struct Form {
    const char* name;
    uint16_t compression;
    uint32_t options;
    uint16_t fill;
  } forms[] = {{"mh.tif", COMPRESSION_CCITTRLE, 0, FILLORDER_MSB2LSB},
               {"g3.tif", COMPRESSION_CCITTFAX3, 0, FILLORDER_MSB2LSB},
               {"g3-fill-bits.tif", COMPRESSION_CCITTFAX3, GROUP3OPT_FILLBITS, FILLORDER_MSB2LSB},
               {"g3-reversed.tif", COMPRESSION_CCITTFAX3, 0, FILLORDER_LSB2MSB},
               {"g4-reversed.tif", COMPRESSION_CCITTFAX4, 0, FILLORDER_LSB2MSB}};
  for (const Form& f : forms) {
    SCOPED_TRACE(f.name);
    const Outcome o = decodeBoth(reencode(corpus("testfax4.tiff"), f.name, f.compression, f.options, f.fill));
    // At 64 rows a strip, 53 strips fit a page of 3329 to 3392 rows. The count shows that the page
    // really was split, so the job starts afresh many times.
    EXPECT_EQ(o.blocks, 53);
    const size_t at = mismatches(o);
    EXPECT_EQ(at, 0u) << "first difference at pixel " << (at ? at - 1 : 0);
  }
}

// The job's pixel map of a file against a PBM of the same image.
int differencesFromPbm(const std::string& tiff, const std::string& pbmPath) {
  std::ifstream pbm(pbmPath, std::ios::binary);
  std::string magic;
  int width = 0, height = 0;
  pbm >> magic >> width >> height;
  // Exactly one whitespace byte separates the header from the bits. Skipping more would swallow
  // pixel bytes that happen to look like blanks.
  pbm.get();
  const std::vector<uint8_t> bits((std::istreambuf_iterator<char>(pbm)), {});
  EXPECT_EQ(magic, "P4");
  const Outcome o = decodeBoth(tiff);
  EXPECT_EQ(o.job.size(), static_cast<size_t>(width) * height);
  // -1 makes the caller's comparison with 0 fail and keeps the loop from indexing past the pixel
  // vector.
  if (o.job.size() != static_cast<size_t>(width) * height) return -1;
  // Each PBM row is padded to whole bytes. In PBM a set bit is black, as in a MinIsWhite file, so
  // the bits compare without inversion.
  const size_t pbmRow = (static_cast<size_t>(width) + 7) / 8;
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      wrong += o.job[static_cast<size_t>(y) * width + x] != bitsAt(bits.data() + y * pbmRow, static_cast<size_t>(x), 1);
  return wrong;
}

TEST(TiffCorpus, GroupThreeAndFourFormsMatchThePbmReference) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus(""));
  TIFFSetWarningHandler(nullptr);
  const std::string source = corpus("miniswhite-1c-1b.tiff"), pbm = corpus("miniswhite-1c-1b.pbm");
  EXPECT_EQ(differencesFromPbm(source, pbm), 0);
  EXPECT_EQ(differencesFromPbm(reencode(source, "small-g3.tif", COMPRESSION_CCITTFAX3, 0, FILLORDER_MSB2LSB), pbm), 0);
  EXPECT_EQ(differencesFromPbm(reencode(source, "small-g4.tif", COMPRESSION_CCITTFAX4, 0, FILLORDER_MSB2LSB), pbm), 0);
}

// A CALS file: header records (blank-filled to 128 bytes each, empty
// records blank) and the data.
std::string writeCals(const std::string& name, const std::vector<std::string>& records, const std::vector<uint8_t>& data) {
  std::string header(kCalsHeaderSize, ' ');
  // Each record overwrites the start of its own slot with as many characters as it has, so the
  // header keeps its size as long as no record is longer than a slot.
  for (size_t i = 0; i < records.size(); ++i) header.replace(i * kCalsRecordSize, records[i].size(), records[i]);
  const std::string path = testing::TempDir() + name;
  std::ofstream out(path, std::ios::binary);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  return path;
}

// Sniffs and then reads through the same stream, so the read also has to work after the sniffing
// has used it. Returns -1 if no stream could be made; from then on the stream is disposed of on
// every path, and closed if it was opened.
Result readCals(const std::string& path, PixMap* pm, bool* sniffed) {
  FileStream* s = nullptr;
  if (fsNewStream(&s, pathFromUtf8(std::filesystem::absolute(path).string()).c_str()) != 0) return -1;
  Result r = fsOpen(s, 0, false);
  if (r == 0) {
    if (sniffed) *sniffed = imgSniffCals(s);
    r = imgReadCalsPixMap(s, pm, nullptr);
    fsClose(s);
  }
  fsDisposeStream(s);
  return r;
}

TEST(Cals, EveryOrientationTurnsTheGroup4ImageAsItsHeaderSays) {
  QUORVEL_SKIP_WITHOUT_CORPUS(corpus(""));
  TIFFSetWarningHandler(nullptr);
  // The small fax image as one Group 4 strip, and libtiff's pixels of it.
  const std::string g4 = reencode(corpus("miniswhite-1c-1b.tiff"), "cals-source.tif", COMPRESSION_CCITTFAX4, 0,
                                  FILLORDER_MSB2LSB, 1000);
  TIFF* t = TIFFOpen(g4.c_str(), "r");
  ASSERT_TRUE(t);
  const Image im = describe(t);
  const uint64_t* counts = nullptr;
  TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts);
  // Only strip 0 is taken, so it must hold the whole image; the 1000 rows per strip asked for
  // above see to that.
  std::vector<uint8_t> raw(static_cast<size_t>(counts[0])), pixels(static_cast<size_t>(TIFFStripSize(t)));
  TIFFReadRawStrip(t, 0, raw.data(), static_cast<tmsize_t>(raw.size()));
  TIFFReadEncodedStrip(t, 0, pixels.data(), static_cast<tmsize_t>(pixels.size()));
  TIFFClose(t);
  const int W = static_cast<int>(im.width), H = static_cast<int>(im.height);
  const size_t rowBytes = (static_cast<size_t>(W) + 7) / 8;
  auto source = [&](int x, int y) { return bitsAt(pixels.data() + y * rowBytes, static_cast<size_t>(x), 1); };
  // Where source pixel (x, y) goes: the turned map's width and the position.
  struct Case {
    int pel, line;
    // True where rows become columns, so that the map is H wide and W high.
    bool swapped;
    // With 90,270 the source pixel (0, 0) goes to (0, W - 1), the bottom left corner of the turned
    // map.
    int (*x)(int x, int y, int W, int H);
    int (*y)(int x, int y, int W, int H);
  } cases[] = {
      {0, 270, false, [](int x, int, int, int) { return x; }, [](int, int y, int, int) { return y; }},
      {0, 90, false, [](int x, int, int, int) { return x; }, [](int, int y, int, int H) { return H - 1 - y; }},
      {180, 90, false, [](int x, int, int W, int) { return W - 1 - x; }, [](int, int y, int, int) { return y; }},
      {180, 270, false, [](int x, int, int W, int) { return W - 1 - x; }, [](int, int y, int, int H) { return H - 1 - y; }},
      {90, 270, true, [](int, int y, int, int) { return y; }, [](int x, int, int W, int) { return W - 1 - x; }},
      {270, 90, true, [](int, int y, int, int H) { return H - 1 - y; }, [](int x, int, int, int) { return x; }},
      {90, 90, true, [](int, int y, int, int H) { return H - 1 - y; }, [](int x, int, int W, int) { return W - 1 - x; }},
      {270, 270, true, [](int, int y, int, int H) { return H - 1 - y; }, [](int x, int, int W, int) { return W - 1 - x; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pel) + "," + std::to_string(c.line));
    const std::string path = writeCals("turn.cal", {"rtype: 1", "rorient: " + std::to_string(c.pel) + "," + std::to_string(c.line),
                                                    "rpelcnt: " + std::to_string(W) + "," + std::to_string(H), "rdensty: 200"},
                                       raw);
    PixMap pm = nullptr;
    bool sniffed = false;
    ASSERT_EQ(readCals(path, &pm, &sniffed), 0);
    EXPECT_TRUE(sniffed);
    DeviceRect b;
    imgGetPixMapBounds(pm, &b);
    EXPECT_EQ(b.right, c.swapped ? H : W);
    EXPECT_EQ(b.bottom, c.swapped ? W : H);
    int wrong = 0;
    const uint8_t* base = imgGetPixMapBuffer(pm);
    const int32_t rb = imgGetPixMapRowBytes(pm);
    for (int y = 0; y < H; ++y)
      for (int x = 0; x < W; ++x) {
        const int tx = c.x(x, y, W, H), ty = c.y(x, y, W, H);
        // Walks the source and looks up each pixel's target. The mapping is one to one, so every
        // pixel of the turned map is checked once.
        wrong += bitsAt(base + static_cast<size_t>(ty) * rb, static_cast<size_t>(tx), 1) != source(x, y);
      }
    EXPECT_EQ(wrong, 0);
    imgDisposePixMap(&pm);
  }
}

TEST(Cals, HeaderRecordsInAnyOrderAndTheirChecks) {
  const std::vector<uint8_t> data{0x00, 0x10, 0x01};  // EOFB: a white page
  struct Case {
    std::vector<std::string> records;
    bool sniffed;
    Result result;
  } cases[] = {
      {{"rdensty: 300", "", "", "srcdocid: none", "rpelcnt: 8,2", "rorient: 0,270", "rtype: 1"}, true, 0},
      {{"rdensty: 300", "rpelcnt: 8,2", "rorient: 90", "rtype: 1"}, true, 0},  // no comma: 0, 270
      {{"rdensty: 300", "rpelcnt: 8,2", "rorient: 0,270", "rtype: 2"}, true, resBadArgument},
      {{"rdensty: 0", "rpelcnt: 8,2", "rorient: 0,270", "rtype: 1"}, true, resBadArgument},
      {{"rdensty: 300", "rpelcnt: 8,2", "rorient: 45,270", "rtype: 1"}, true, resBadArgument},
      {{"rdensty: 300", "rpelcnt: 8,2", "rorient: 0,270"}, false, resBadArgument},  // rtype missing
      {{"rdensty:300", "rpelcnt: 8,2", "rorient: 0,270", "rtype: 1"}, false, resBadArgument},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    PixMap pm = nullptr;
    bool sniffed = false;
    EXPECT_EQ(readCals(writeCals("case.cal", cases[i].records, data), &pm, &sniffed), cases[i].result) << i;
    EXPECT_EQ(sniffed, cases[i].sniffed) << i;
    if (cases[i].result == 0) {
      DeviceRect b;
      imgGetPixMapBounds(pm, &b);
      // The 8 comes from "rpelcnt: 8,2". It also shows that "rorient: 90" without a comma made no
      // quarter turn, which would have given a width of 2.
      EXPECT_EQ(b.right, 8) << i;
    }
    // Runs after refused files too, where the map may still be null.
    imgDisposePixMap(&pm);
  }
  // A header alone is no CALS file.
  bool sniffed = true;
  PixMap pm = nullptr;
  // `sniffed` starts as true, so the false expected below can only come from the sniffing itself.
  readCals(writeCals("empty.cal", {"rdensty: 300", "rpelcnt: 8,2", "rorient: 0,270", "rtype: 1"}, {}), &pm, &sniffed);
  EXPECT_FALSE(sniffed);
}

}  // namespace
