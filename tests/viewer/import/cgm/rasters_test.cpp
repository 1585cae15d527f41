// Tile arrays and cell arrays imported into rasters: every tile lands in
// its rectangle of one raster, the raster is turned by the array's
// directions, and each compression gives back its source's pixels; cell
// arrays of at most two colours become one-bit maps.
#include <gtest/gtest.h>
#include <png.h>
#include <tiffio.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/viewer/import/cgm/builder.h"
#include "tests/viewer/import/cgm/import_fixture.h"
#include "viewer/base/globals.h"
#include "viewer/doc/document.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/table_ops.h"
#include "viewer/model/model.h"
#include "viewer/raster/colortable.h"
#include "viewer/raster/jpeg.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/pixmap.h"
#include "tests/support/corpus.h"

namespace cgm_test {
namespace {

const std::string kCorpus = quorvel::test::corpusDir().string() + "/";

std::vector<uint8_t> bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), {});
}

// A metafile of one picture, 100 VDC units wide (2.1 mm a unit on the page),
// with the given elements.
std::vector<uint8_t> metafile(const std::function<void(CgmBuilder&)>& body, const std::string& description = "") {
  CgmBuilder b;
  b.el(0, 1).s("rasters").end();
  b.el(1, 1).i(1).end();
  if (!description.empty()) b.el(1, 2).s(description).end();
  b.el(0, 3).s("p").end();
  b.el(2, 6).pt(0, 0).pt(100, 100).end();
  b.el(0, 4).end();
  body(b);
  b.el(0, 5).end();
  b.el(0, 2).end();
  return b.out;
}

// BEGIN TILE ARRAY at (x, y) with square cells of `cells` per VDC unit.
void beginTileArray(CgmBuilder& b, int x, int y, int path, int line, int nTP, int nTL, int cTP, int cTL, double cells,
                    int offPath, int offLine, int width, int height) {
  b.el(0, 19).pt(x, y).e(path).e(line).i(nTP).i(nTL).i(cTP).i(cTL).r(cells).r(cells).i(offPath).i(offLine).i(width)
      .i(height).end();
}

// A TILE of a CGM compression type with an empty method record and its data.
void tile(CgmBuilder& b, int type, int precision, const std::vector<uint8_t>& data, std::vector<uint8_t> sdr = {}) {
  b.partition = 0x7FFE;
  b.el(4, 29).ix(type).i(0).i(precision);
  b.p.push_back(static_cast<uint8_t>(sdr.size()));
  b.p.insert(b.p.end(), sdr.begin(), sdr.end());
  b.p.insert(b.p.end(), data.begin(), data.end());
  b.end();
  b.partition = 0x7FFF;
}

void bitonalTile(CgmBuilder& b, int type, const std::vector<uint8_t>& data) {
  b.partition = 0x7FFE;
  b.el(4, 28).ix(type).i(0).ci(0).ci(1);
  b.p.push_back(0);
  b.p.insert(b.p.end(), data.begin(), data.end());
  b.end();
  b.partition = 0x7FFF;
}

class CgmRasterTest : public CgmImportTest {
 protected:
  // The rasters of the document's first layer, newest first.
  std::vector<const RasterObject*> rasters(const std::vector<uint8_t>& file, const CgmImportOptions* options = nullptr) {
    const HWND w = newDocument();
    EXPECT_EQ(options ? importWithOptions(w, file, *options) : importBytes(w, file), resOk);
    Handle layers = nullptr;
    docGetLayerList(w, &layers);
    std::vector<const RasterObject*> out;
    for (Handle h = layers ? objRecord(layers)->firstChild : nullptr; h; h = objNext(h))
      if (objRecord(h)->kind == ObjKindRaster) out.push_back(objAs<RasterObject>(h));
    return out;
  }
};

uint8_t byteAt(PixMap pm, int x, int y) {
  return imgGetPixMapBuffer(pm)[static_cast<size_t>(y) * imgGetPixMapRowBytes(pm) + x];
}
bool bitAt(PixMap pm, int x, int y) {
  return (imgGetPixMapBuffer(pm)[static_cast<size_t>(y) * imgGetPixMapRowBytes(pm) + (x >> 3)] >> (7 - (x & 7))) & 1;
}
uint32_t rgbAt(PixMap pm, int x, int y) {
  const uint8_t* p = imgGetPixMapBuffer(pm) + static_cast<size_t>(y) * imgGetPixMapRowBytes(pm) + 4 * x;
  return static_cast<uint32_t>(p[1] << 16 | p[2] << 8 | p[3]);
}
int widthOf(PixMap pm) {
  DeviceRect b{};
  imgGetPixMapBounds(pm, &b);
  return b.right - b.left;
}
int heightOf(PixMap pm) {
  DeviceRect b{};
  imgGetPixMapBounds(pm, &b);
  return b.bottom - b.top;
}

// Four tiles of 2 x 2 cells, every cell its own index (row r, column c of
// the image: 4 r + c + 1), in all eight combinations of cell path and line
// progression: each cell is seen where the directions put it in the world.
TEST_F(CgmRasterTest, TileArraysAreTurnedByTheirDirections) {
  for (int path = 0; path < 4; ++path) {
    for (int line = 0; line < 2; ++line) {
      SCOPED_TRACE("path " + std::to_string(path) + " line " + std::to_string(line));
      const auto file = metafile([&](CgmBuilder& b) {
        beginTileArray(b, 50, 50, path, line, 2, 2, 2, 2, 0.5, 0, 0, 4, 4);  // 2 VDC units a cell
        for (int t = 0; t < 4; ++t) {
          const int r0 = t / 2 * 2, c0 = t % 2 * 2;
          std::vector<uint8_t> data;
          for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c) data.push_back(static_cast<uint8_t>(4 * (r0 + r) + c0 + c + 1));
          tile(b, 5, 8, data);
        }
        b.el(0, 20).end();
      });
      const auto found = rasters(file);
      ASSERT_EQ(found.size(), 1u);
      const RasterObject* o = found[0];
      PixMap pm = o->pixMap;
      ASSERT_EQ(imgGetPixMapType(pm), PixIndexed8);
      ASSERT_EQ(widthOf(pm), 4);
      ASSERT_EQ(heightOf(pm), 4);
      const double cell = 2 * 2.1;  // mm
      EXPECT_NEAR(o->frame.xMax - o->frame.xMin, 4 * cell, 1e-3);
      EXPECT_NEAR(o->frame.yMax - o->frame.yMin, 4 * cell, 1e-3);
      static const int kDx[4] = {1, 0, -1, 0}, kDy[4] = {0, 1, 0, -1};
      const double px = kDx[path], py = kDy[path];
      // Lines progress 90 degrees counter-clockwise of the path (0) or clockwise (1).
      const double lx = line == 0 ? -py : py, ly = line == 0 ? px : -px;
      for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
          const double wx = 50 * 2.1 + (c + 0.5) * cell * px + (r + 0.5) * cell * lx;
          const double wy = 50 * 2.1 + (c + 0.5) * cell * py + (r + 0.5) * cell * ly;
          const int x = static_cast<int>((wx - o->frame.xMin) / cell), y = static_cast<int>((o->frame.yMax - wy) / cell);
          ASSERT_TRUE(x >= 0 && x < 4 && y >= 0 && y < 4) << wx << ", " << wy;
          EXPECT_EQ(byteAt(pm, x, y), 4 * r + c + 1) << r << ", " << c;
        }
    }
  }
}

// The tiles of an array that BEGIN TILE ARRAY could not open, beyond the
// array's count, of the other kind, or of an unsupported compression are
// refused; the file reads on, and a deflate tile of 4 bits is skipped.
TEST_F(CgmRasterTest, TileElementsOutsideTheirArrayAreRefused) {
  const std::vector<uint8_t> cells(4, 3);
  const auto file = metafile([&](CgmBuilder& b) {
    tile(b, 5, 8, cells);  // no array open
    beginTileArray(b, 0, 0, 0, 1, 0, 1, 2, 2, 1, 0, 0, 2, 2);  // no tiles
    tile(b, 5, 8, cells);
    beginTileArray(b, 0, 0, 0, 1, 1, 1, 2, 2, 0, 0, 0, 2, 2);  // no cell size
    beginTileArray(b, 0, 0, 0, 1, 1, 1, 2, 2, 1, 0, 0, 2, 2);
    beginTileArray(b, 0, 0, 0, 1, 5, 5, 2, 2, 1, 0, 0, 10, 10);  // inside the open one: refused
    tile(b, 5, 8, cells);
    tile(b, 5, 8, {9, 9, 9, 9});  // beyond the one tile
    b.el(0, 20).end();
    beginTileArray(b, 0, 0, 0, 1, 2, 1, 2, 2, 1, 0, 0, 4, 2);
    tile(b, 5, 8, cells);
    bitonalTile(b, 5, {0xC0, 0, 0xC0, 0});  // of the other kind
    b.el(0, 20).end();
    beginTileArray(b, 0, 0, 0, 1, 1, 1, 2, 2, 1, 0, 0, 2, 2);
    tile(b, 9, 4, {1, 2, 3, 4});  // deflate of 4 bits: skipped
    tile(b, 4, 8, cells);  // compression type 4 has no decoder: refused when decoded
    b.el(0, 20).end();
    b.el(0, 20).end();  // no array open
    b.el(4, 1).pt(0, 0).pt(10, 10).end();
  });
  const HWND w = newDocument();
  ASSERT_EQ(importBytes(w, file), resOk);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  std::vector<Handle> objects;
  for (Handle h = objRecord(layers)->firstChild; h; h = objNext(h)) objects.push_back(h);
  // The line, the empty deflate array, the array of two tiles with its
  // bitonal tile refused, the one-tile array; newest first.
  ASSERT_EQ(objects.size(), 4u);
  EXPECT_EQ(objRecord(objects[0])->kind, ObjKindPolyline);
  const RasterObject* deflate = objAs<RasterObject>(objects[1]);
  EXPECT_EQ(byteAt(deflate->pixMap, 0, 0), 0);
  const RasterObject* two = objAs<RasterObject>(objects[2]);
  EXPECT_EQ(widthOf(two->pixMap), 4);
  EXPECT_EQ(byteAt(two->pixMap, 1, 1), 3);
  EXPECT_EQ(byteAt(two->pixMap, 3, 1), 0);  // the refused bitonal tile
  const RasterObject* one = objAs<RasterObject>(objects[3]);
  EXPECT_EQ(byteAt(one->pixMap, 0, 0), 3);  // not the tile beyond the count
}

// A refused tile is a faulty element of the import's conversion log; a
// log that received no line is removed when the import ends.
TEST_F(CgmRasterTest, RefusedTilesAreWrittenToTheConversionLog) {
  appSetLogEnabled(1);
  const char* t = std::getenv("TMPDIR");
  const std::string base = std::string(t ? t : "/tmp") + "/cgm-log-" + std::to_string(::getpid());
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused);
    const std::string path = base + (refused ? "-refused.cgm" : "-clean.cgm");
    const auto file = metafile([&](CgmBuilder& b) {
      if (refused) tile(b, 5, 8, {1, 2, 3, 4});
      b.el(4, 1).pt(0, 0).pt(10, 10).end();
    });
    {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    }
    ASSERT_EQ(importFile(newDocument(), path), resOk);
    const std::vector<uint8_t> log = bytesOf(path + ".LOG");
    const std::string text(log.begin(), log.end());
    EXPECT_EQ(text.find("Faulty element") != std::string::npos, refused) << text;
    EXPECT_EQ(!log.empty(), refused);
    std::remove(path.c_str());
    std::remove((path + ".LOG").c_str());
  }
  appSetLogEnabled(0);
}

// T6 tiles: the strips of the corpus's G4 fax as the tiles of one column,
// the last reaching past the raster; every pixel equals libtiff's decoding.
TEST_F(CgmRasterTest, T6TilesDecodeTheCorpusFax) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus + "tiff/libtiff/testfax4.tiff");
  TIFF* tif = TIFFOpen((kCorpus + "tiff/libtiff/testfax4.tiff").c_str(), "r");
  if (!tif) GTEST_SKIP() << "no corpus";
  uint32_t width = 0, height = 0, rowsPerStrip = 0;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  rowsPerStrip = std::min(rowsPerStrip, height);
  std::vector<std::vector<uint8_t>> strips;
  uint64_t* counts = nullptr;
  TIFFGetField(tif, TIFFTAG_STRIPBYTECOUNTS, &counts);
  for (tstrip_t s = 0; s < TIFFNumberOfStrips(tif); ++s) {
    std::vector<uint8_t> raw(counts[s]);
    TIFFReadRawStrip(tif, s, raw.data(), static_cast<tmsize_t>(raw.size()));
    strips.push_back(std::move(raw));
  }
  std::vector<std::vector<uint8_t>> rows(height, std::vector<uint8_t>(TIFFScanlineSize(tif)));
  for (uint32_t y = 0; y < height; ++y) TIFFReadScanline(tif, rows[y].data(), y);
  uint16_t photometric = 0;
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFClose(tif);
  const auto file = metafile([&](CgmBuilder& b) {
    beginTileArray(b, 0, 100, 0, 1, 1, static_cast<int>(strips.size()), static_cast<int>(width),
                   static_cast<int>(rowsPerStrip), 20, 0, 0, static_cast<int>(width), static_cast<int>(height));
    for (const auto& s : strips) bitonalTile(b, 2, s);
    b.el(0, 20).end();
  });
  const auto found = rasters(file);
  ASSERT_EQ(found.size(), 1u);
  PixMap pm = found[0]->pixMap;
  ASSERT_EQ(imgGetPixMapType(pm), PixMono1);
  ASSERT_EQ(widthOf(pm), static_cast<int>(width));
  ASSERT_EQ(heightOf(pm), static_cast<int>(height));
  // Black is the foreground (colour index 1), set bits.
  const bool blackIsOne = photometric == PHOTOMETRIC_MINISWHITE;
  size_t differ = 0, black = 0;
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const bool bit = (rows[y][x >> 3] >> (7 - (x & 7))) & 1;
      const bool ink = blackIsOne ? bit : !bit;
      black += ink;
      differ += ink != bitAt(pm, static_cast<int>(x), static_cast<int>(y));
    }
  EXPECT_GT(black, 1000u);
  EXPECT_EQ(differ, 0u);
  ColorQuad q{};
  ASSERT_EQ(imgGetColorTableEntry(imgGetPixMapColorTable(pm), 1, &q), resOk);
  EXPECT_EQ(q.red + q.green + q.blue, 0);
}

// A deflate tile holds the chunks of a PNG stream; a JPEG tile the JPEG
// file. Both arrive with their pixels, the JPEG's as libjpeg decodes it.
TEST_F(CgmRasterTest, DeflateAndJpegTilesKeepTheirSourcePixels) {
  QUORVEL_SKIP_WITHOUT_CORPUS(kCorpus + "jpeg/libjpeg-turbo/testorig.jpg");
  // A 6 x 4 RGB PNG, every pixel its own colour.
  std::vector<uint8_t> rgb;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) rgb.insert(rgb.end(), {static_cast<uint8_t>(40 * x), static_cast<uint8_t>(60 * y), 7});
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 6, image.height = 4, image.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  ASSERT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgb.data(), 0, nullptr));
  std::vector<uint8_t> png(size);
  ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, rgb.data(), 0, nullptr));
  png.resize(size);
  const std::vector<uint8_t> chunks(png.begin() + 8, png.end());
  const std::vector<uint8_t> jpeg = bytesOf(kCorpus + "jpeg/libjpeg-turbo/testorig.jpg");
  if (jpeg.empty()) GTEST_SKIP() << "no corpus";
  JpegInput input;
  Handle copy = nullptr;
  ASSERT_EQ(memNewHandle(&copy, static_cast<uint32_t>(jpeg.size())), resOk);
  std::memcpy(memHandleAs<uint8_t>(copy), jpeg.data(), jpeg.size());
  input.memory = copy;
  input.remaining = static_cast<uint32_t>(jpeg.size());
  JpegImage reference;
  ASSERT_EQ(imgDecodeJpeg(&input, &reference), resOk);
  memDisposeHandle(copy);
  const auto file = metafile([&](CgmBuilder& b) {
    b.el(2, 2).e(1).end();  // direct colour
    beginTileArray(b, 0, 100, 0, 1, 1, 1, 6, 4, 1, 0, 0, 6, 4);
    tile(b, 9, 8, chunks);
    b.el(0, 20).end();
    beginTileArray(b, 0, 100, 0, 1, 1, 1, reference.width, reference.height, 10, 0, 0, reference.width,
                   reference.height);
    // The method record: an index member 1 (RGB), 256 once shifted.
    tile(b, 7, 8, jpeg, {0, 11, 0, 1, 0, 1});
    b.el(0, 20).end();
  });
  const auto found = rasters(file);
  ASSERT_EQ(found.size(), 2u);
  PixMap fromJpeg = found[0]->pixMap, fromPng = found[1]->pixMap;
  ASSERT_EQ(imgGetPixMapType(fromPng), PixDirect32);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 6; ++x) EXPECT_EQ(rgbAt(fromPng, x, y), static_cast<uint32_t>(40 * x << 16 | 60 * y << 8 | 7));
  ASSERT_EQ(widthOf(fromJpeg), reference.width);
  ASSERT_EQ(heightOf(fromJpeg), reference.height);
  size_t differ = 0;
  for (int y = 0; y < reference.height; ++y)
    for (int x = 0; x < reference.width; ++x) differ += rgbAt(fromJpeg, x, y) != rgbAt(reference.pixMap, x, y);
  EXPECT_EQ(differ, 0u);
  imgDisposePixMap(&reference.pixMap);
}

// ---- cell arrays ----

// A packed cell array of nx x ny cells (first row at the top).
void cellArray(CgmBuilder& b, int nx, int ny, int precision, const std::vector<uint8_t>& data) {
  b.el(4, 9).pt(0, 10).pt(nx, 0).pt(nx, 10).i(nx).i(ny).i(precision).e(1);
  b.p.insert(b.p.end(), data.begin(), data.end());
  b.end();
}

ColorQuad entry(PixMap pm, uint16_t i) {
  ColorQuad q{};
  imgGetColorTableEntry(imgGetPixMapColorTable(pm), i, &q);
  return q;
}

// The one-bit map's own colours: 0 white, 1 black.
void expectWhiteAndBlack(PixMap pm) {
  const ColorQuad a = entry(pm, 0), b = entry(pm, 1);
  EXPECT_EQ(a.red << 16 | a.green << 8 | a.blue, 0xFFFFFF);
  EXPECT_EQ(b.red << 16 | b.green << 8 | b.blue, 0);
}

TEST_F(CgmRasterTest, CellArraysOfTwoColoursBecomeOneBitMaps) {
  // Indices 3 and 7 (green and cyan... of the default colours): a one-bit
  // map with their colours, the cells of the second colour set.
  {
    const auto found = rasters(metafile([](CgmBuilder& b) { cellArray(b, 4, 1, 8, {3, 7, 7, 3}); }));
    ASSERT_EQ(found.size(), 1u);
    PixMap pm = found[0]->pixMap;
    ASSERT_EQ(imgGetPixMapType(pm), PixMono1);
    ASSERT_NE(imgGetPixMapColorTable(pm), nullptr);
    const ColorQuad a = entry(pm, 0), b = entry(pm, 1);
    EXPECT_EQ(a.red << 16 | a.green << 8 | a.blue, 0x00FF00);  // index 3
    EXPECT_EQ(b.red << 16 | b.green << 8 | b.blue, 0x00FFFF);  // index 7
    EXPECT_EQ(imgGetPixMapBuffer(pm)[0] & 0xF0, 0x60);
  }
  // Black and white, in either order of appearance, and a one-bit indexed
  // array whose colour table starts with black and white: the map's own
  // white and black, the black cells set.
  for (const auto& [precision, data] : {std::pair<int, std::vector<uint8_t>>{8, {1, 0, 0, 1}},
                                        std::pair<int, std::vector<uint8_t>>{8, {0, 1, 1, 0}},
                                        std::pair<int, std::vector<uint8_t>>{1, {0x90, 0}}}) {
    SCOPED_TRACE(precision);
    const auto found = rasters(metafile([&](CgmBuilder& b) { cellArray(b, 4, 1, precision, data); }));
    ASSERT_EQ(found.size(), 1u);
    PixMap pm = found[0]->pixMap;
    ASSERT_EQ(imgGetPixMapType(pm), PixMono1);
    expectWhiteAndBlack(pm);
    // Index 1 is black in the default colour table.
    const uint8_t want = precision == 1 || data[0] == 1 ? 0x90 : 0x60;
    EXPECT_EQ(imgGetPixMapBuffer(pm)[0] & 0xF0, want);
  }
  // Three indexed colours: an 8-bit indexed map of the indices, with the
  // colours of the metafile's table; cut short, a direct map whose missing
  // cells are white.
  const auto three = rasters(metafile([](CgmBuilder& b) { cellArray(b, 4, 1, 8, {1, 2, 3, 1}); }));
  ASSERT_EQ(three.size(), 1u);
  PixMap pm = three[0]->pixMap;
  ASSERT_EQ(imgGetPixMapType(pm), PixIndexed8);
  const uint32_t colours[4] = {0x000000, 0xFF0000, 0x00FF00, 0x000000};  // indices 1, 2, 3, 1
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(imgGetPixMapBuffer(pm)[x], x == 3 ? 1 : x + 1);
    ColorQuad q{};
    imgGetPixelColor(pm, DevicePoint{x, 0}, &q);
    EXPECT_EQ(static_cast<uint32_t>(q.red << 16 | q.green << 8 | q.blue), colours[x]) << x;
  }
  const auto cut = rasters(metafile([](CgmBuilder& b) { cellArray(b, 4, 2, 8, {1, 2, 3, 1}); }));
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(imgGetPixMapType(cut[0]->pixMap), PixDirect32);
}

// A small file cannot ask for a huge raster: a cell array may have a
// million cells beyond those its data describes, a tile array's raster four
// million pixels and 1024 a byte of the metafile. The last size that passes
// makes its raster; the first beyond it is refused and makes none.
TEST_F(CgmRasterTest, RastersLargerThanTheirDataCanFillAreRefused) {
  // 64 bytes of 8-bit cells: 64 cells described, 64 x 16385 = 2^20 + 64.
  for (const auto& [ny, made] : {std::pair{16385, 1u}, std::pair{16386, 0u}}) {
    SCOPED_TRACE(ny);
    const std::vector<uint8_t> data(64, 1);
    EXPECT_EQ(rasters(metafile([&](CgmBuilder& b) { cellArray(b, 64, ny, 8, data); })).size(), made);
  }
  // Cells drawn as polygons of their own: 2^12 beyond those described.
  CgmImportOptions options = cgmApplicationOptions();
  options.cellArrays = 1;
  for (const auto& [ny, made] : {std::pair{65, true}, std::pair{66, false}}) {
    SCOPED_TRACE(ny);
    const std::vector<uint8_t> data(64, 1);
    const HWND w = newDocument();
    EXPECT_EQ(importWithOptions(w, metafile([&](CgmBuilder& b) { cellArray(b, 64, ny, 8, data); }), options), resOk);
    Handle layers = nullptr;
    docGetLayerList(w, &layers);
    EXPECT_EQ(layers && objRecord(layers)->firstChild != nullptr, made);
  }
  const auto tileFile = [](int height) {
    return metafile([&](CgmBuilder& b) {
      beginTileArray(b, 0, 0, 0, 1, 1, 1, 2, 2, 1, 0, 0, 1024, height);
      tile(b, 5, 8, {3, 3, 3, 3});
      b.el(0, 20).end();
    });
  };
  const int last = 4096 + static_cast<int>(tileFile(1).size());  // (2^22 + 1024 bytes) / 1024
  for (const auto& [height, made] : {std::pair{last, 1u}, std::pair{last + 1, 0u}}) {
    SCOPED_TRACE(height);
    EXPECT_EQ(rasters(tileFile(height)).size(), made);
  }
}

// A CELL ARRAY's own bounds from both sides: at most 2^24 cells (4096 rows
// of 4096 taken, of 4097 passed over), representations 0 (runs) and 1
// (packed) and no other, local precisions up to 32 bits, and runs of at
// least one cell and at most the rest of their row. Cells the data cannot
// give stay white: the first cell is black (index 1) where it was read.
TEST_F(CgmRasterTest, CellArrayBoundsFromBothSides) {
  // Rows of one run of `count` cells of index 1, at one bit a cell: the
  // count's 16 bits, the value's bit, padding to the row's 32 bits.
  const auto runRows = [](int rows, int count) {
    std::vector<uint8_t> data;
    for (int y = 0; y < rows; ++y) data.insert(data.end(), {uint8_t(count >> 8), uint8_t(count), 0x80, 0});
    return data;
  };
  const auto array = [](int nx, int ny, int precision, int representation, const std::vector<uint8_t>& data) {
    return [=](CgmBuilder& b) {
      b.el(4, 9).pt(0, 10).pt(nx, 0).pt(nx, 10).i(nx).i(ny).i(precision).e(representation);
      b.p.insert(b.p.end(), data.begin(), data.end());
      b.end();
    };
  };
  struct Case {
    const char* what;
    std::function<void(CgmBuilder&)> body;
    bool made;
    bool firstBlack;
  };
  const Case cases[] = {
      {"4096 x 4096 cells", array(4096, 4096, 1, 0, runRows(4096, 4096)), true, true},
      {"4097 x 4096 cells", array(4097, 4096, 1, 0, runRows(4096, 4097)), false, false},
      {"representation 1", array(2, 1, 8, 1, {1, 0}), true, true},
      {"representation 2", array(2, 1, 8, 2, {1, 0}), false, false},
      {"32-bit cells", array(2, 1, 32, 1, {0, 0, 0, 1, 0, 0, 0, 0}), true, true},
      {"33-bit cells", array(2, 1, 33, 1, {0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0}), true, false},
      {"a run of the whole row", array(2, 1, 1, 0, runRows(1, 2)), true, true},
      {"a run a cell longer", array(2, 1, 1, 0, runRows(1, 3)), true, false},
      {"runs of one cell", array(1, 1, 1, 0, runRows(1, 1)), true, true},
      // A run of none, then a run of one cell that is not read.
      {"a run of none", array(1, 1, 1, 0, {0, 0, 0x80, 0, 0xC0, 0}), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto found = rasters(metafile(c.body));
    ASSERT_EQ(found.size(), c.made ? 1u : 0u);
    if (!c.made) continue;
    ColorQuad q{};
    imgGetPixelColor(found[0]->pixMap, DevicePoint{0, 0}, &q);
    EXPECT_EQ(q.red << 16 | q.green << 8 | q.blue, c.firstBlack ? 0x000000 : 0xFFFFFF);
  }
}

// Producer repairs: AUTO-TROL's near-white and Canvas's near-black become
// white and black; ImageMark's direct cells of one byte each are indices;
// the bit-order switch reverses every 32-bit word.
TEST_F(CgmRasterTest, ProducerQuirksOfCellArrays) {
  auto direct = [](uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2, uint8_t b2) {
    return [=](CgmBuilder& b) {
      b.el(2, 2).e(1).end();
      cellArray(b, 2, 1, 8, {r1, g1, b1, r2, g2, b2});
    };
  };
  for (const auto& producer : {std::string("AUTO-TROL"), std::string("Deneba Software Canvas for Windows")}) {
    SCOPED_TRACE(producer);
    const bool autotrol = producer == "AUTO-TROL";
    const auto found = autotrol ? rasters(metafile(direct(0, 0, 0, 254, 254, 254), producer))
                                : rasters(metafile(direct(17, 0, 0, 255, 255, 255), producer));
    ASSERT_EQ(found.size(), 1u);
    PixMap pm = found[0]->pixMap;
    ASSERT_EQ(imgGetPixMapType(pm), PixMono1);
    expectWhiteAndBlack(pm);
    EXPECT_EQ(imgGetPixMapBuffer(pm)[0] & 0xC0, 0x80);  // the first cell black
  }
  // Without the producer the near-white stays.
  const auto plain = rasters(metafile(direct(0, 0, 0, 254, 254, 254)));
  ASSERT_EQ(plain.size(), 1u);
  ASSERT_NE(imgGetPixMapColorTable(plain[0]->pixMap), nullptr);
  EXPECT_EQ(entry(plain[0]->pixMap, 1).red, 254);

  // ImageMark: direct colour of precision 8 with exactly W x H bytes.
  const auto imageMark = rasters(metafile(
      [](CgmBuilder& b) {
        b.el(2, 2).e(1).end();
        cellArray(b, 4, 1, 8, {1, 2, 3, 1});
      },
      "ImageMark Software Labs"));
  ASSERT_EQ(imageMark.size(), 1u);
  ColorQuad second{};
  imgGetPixelColor(imageMark[0]->pixMap, DevicePoint{1, 0}, &second);
  EXPECT_EQ(static_cast<uint32_t>(second.red << 16 | second.green << 8 | second.blue), 0xFF0000u);  // index 2: red

  // Bit order: 00 00 00 01 is read as 80 00 00 00.
  CgmImportOptions options = cgmApplicationOptions();
  options.revertBitOrder = 1;
  const auto reversed = rasters(metafile([](CgmBuilder& b) { cellArray(b, 32, 1, 1, {0, 0, 0, 1}); }), &options);
  ASSERT_EQ(reversed.size(), 1u);
  EXPECT_EQ(imgGetPixMapBuffer(reversed[0]->pixMap)[0], 0x80);
  EXPECT_EQ(imgGetPixMapBuffer(reversed[0]->pixMap)[3], 0x00);
}

// TRANSPARENT CELL COLOUR white: the white cells of a raster are seen through.
TEST_F(CgmRasterTest, TransparentWhiteCells) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    const auto found = rasters(metafile([&](CgmBuilder& b) {
      if (on) b.el(3, 20).e(1).ci(1).end();
      cellArray(b, 3, 1, 8, {0, 2, 3});
    }));
    ASSERT_EQ(found.size(), 1u);
    PixMap pm = found[0]->pixMap;
    ASSERT_EQ(imgGetPixMapType(pm), PixIndexed8);
    EXPECT_EQ((imgGetPixMapFlags(pm) & kPixMapAlpha) != 0, on);
    ColorTable table = imgGetPixMapColorTable(pm);
    EXPECT_EQ(imgColorAt(table, 0).fourth, on ? 255 : 0);  // white
    EXPECT_EQ(imgColorAt(table, 2).fourth, 0);             // red
  }
}

// An import set up with the defaults (a document the program did not open
// in a window of its own) takes the default options, whatever the
// application's copy holds.
TEST_F(CgmRasterTest, UntitledDocumentsImportWithTheDefaultOptions) {
  const auto file = metafile([](CgmBuilder& b) { cellArray(b, 4, 1, 8, {1, 2, 3, 4}); });
  CgmImportOptions& application = cgmApplicationOptions();
  const CgmImportOptions saved = application;
  application.scaleFactor = 2.0f;
  const auto untitled = rasters(file);
  const auto scaled = rasters(file, &application);
  application = saved;
  ASSERT_EQ(untitled.size(), 1u);
  ASSERT_EQ(scaled.size(), 1u);
  const double w1 = untitled[0]->frame.xMax - untitled[0]->frame.xMin, w2 = scaled[0]->frame.xMax - scaled[0]->frame.xMin;
  EXPECT_NEAR(w2, 2 * w1, 1e-3);
  CgmImportOptions reset = saved;
  reset.scaleFactor = 3, reset.textScale = 2, reset.pictureNumber = 4, reset.importPatterns = 0, reset.lineCap = 2;
  cgmInitAttributeState(&reset);
  EXPECT_EQ(reset.scaleFactor, 1.0f);
  EXPECT_EQ(reset.textScale, 1.0f);
  EXPECT_EQ(reset.pictureNumber, 0);
  EXPECT_EQ(reset.importPatterns, 1);
  EXPECT_EQ(reset.lineCap, 0);
  EXPECT_EQ(reset.backgroundMode, 16);
  EXPECT_EQ(reset.elementMask, kCgmAllElements);
  EXPECT_EQ(reset.version1Interpretation, 2u);
}

// A black and white pattern under TRANSPARENT CELL COLOUR white becomes a
// tile whose white cells are seen through, and one tile of its own.
TEST_F(CgmRasterTest, TransparentWhitePatternTiles) {
  for (const bool on : {false, true}) {
    SCOPED_TRACE(on);
    const HWND w = newDocument();
    const auto file = metafile([&](CgmBuilder& b) {
      if (on) b.el(3, 20).e(1).ci(1).end();
      b.el(5, 32).ix(1).i(2).i(2).i(0).ci(0).ci(1).ci(1).ci(0).end();
      b.el(5, 22).e(2).end();
      b.el(5, 25).ix(1).end();
      b.el(5, 33).vdc(0).vdc(2).vdc(2).vdc(0).end();
      b.el(4, 7).pt(0, 0).pt(10, 0).pt(10, 10).end();
    });
    ASSERT_EQ(importBytes(w, file), resOk);
    const AttributeTableSet* t = docTablesOf(w);
    const PatternEntry* found = nullptr;
    for (int32_t k = 0; k < tblCountPatterns(t->patterns); ++k) {
      const PatternEntry* e = tblEntryAt<PatternEntry>(t->patterns, k);
      if (std::u16string(e->name).rfind(u"CGM_Pattern", 0) == 0) found = e;
    }
    ASSERT_NE(found, nullptr);
    PixMap pm = objAs<RasterObject>(found->tileObjects)->pixMap;
    ASSERT_EQ(imgGetPixMapType(pm), PixMono1);
    EXPECT_EQ((imgGetPixMapFlags(pm) & kPixMapAlpha) != 0, on);
    const ColorQuad white = entry(pm, 0), black = entry(pm, 1);
    EXPECT_EQ(white.red + white.green + white.blue, 3 * 255);
    EXPECT_EQ(white.fourth, on ? 255 : 0);
    EXPECT_EQ(black.fourth, 0);
  }
}

// Tiles cut by the image offset or reaching past the raster keep the part
// that lies inside; a run-length tile gives its run count precision in its
// method record.
TEST_F(CgmRasterTest, TilesCutAtTheRasterAndRunLengthTiles) {
  const auto file = metafile([](CgmBuilder& b) {
    beginTileArray(b, 0, 100, 0, 1, 2, 1, 3, 2, 1, 1, 0, 4, 2);  // the first cell column cut off
    tile(b, 5, 8, {1, 2, 3, 4, 5, 6});
    // Runs of a 16-bit count and an 8-bit value: 7 7 7 / 8 8 9.
    tile(b, 6, 8, {0, 3, 7, 0, 2, 8, 0, 1, 9}, {0, 6, 0, 1, 0, 16});
    b.el(0, 20).end();
  });
  const auto found = rasters(file);
  ASSERT_EQ(found.size(), 1u);
  PixMap pm = found[0]->pixMap;
  ASSERT_EQ(widthOf(pm), 4);
  const uint8_t want[2][4] = {{2, 3, 7, 7}, {5, 6, 8, 8}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(byteAt(pm, x, y), want[y][x]) << x << ", " << y;
}

}  // namespace
}  // namespace cgm_test
