// Tile arrays: BEGIN TILE ARRAY, TILE, BITONAL TILE and END TILE ARRAY make
// one raster object whose pixel map receives every tile in its rectangle,
// each tile decoded by its own method (bitmap, run length, CCITT, deflate,
// JPEG); the finished raster is turned by the array's directions and placed.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/base/memory.h"
#include "viewer/doc/colours.h"
#include "viewer/import/cgm/interpret_internal.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/record.h"
#include "viewer/raster/decode.h"
#include "viewer/raster/jpeg.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/png.h"
#include "viewer/raster/transparency.h"

using namespace cgmi;

namespace {

// Compression codes of the tile records.
constexpr int64_t kTileT4 = 2;
constexpr int64_t kTileT6 = 4;
constexpr int64_t kTileBackground = 9;
constexpr int64_t kTileDeflate = 14;
constexpr int64_t kTileJpeg = 15;

// The largest raster a tile array may make, in pixels; and, below that, no
// more than a few million pixels and 1024 a byte of the metafile (a fax
// coded or blank tile is as small as a raster gets), so a small file cannot
// ask for a huge one.
constexpr int64_t kMaxTilePixels = int64_t{1} << 28;
constexpr int64_t kFreeTilePixels = int64_t{1} << 22;
constexpr int64_t kTilePixelsPerByte = 1024;

int64_t tilePixelBound(const CgmReader* r) {
  const int64_t bytes = std::max<int64_t>(static_cast<int64_t>(r->file.size()), r->fileLength);
  return std::min(kMaxTilePixels, kFreeTilePixels + kTilePixelsPerByte * bytes);
}

// What a refused tile element answers: reported, and the read goes on.
constexpr Result kTileRefused = resCgmEndOfParameters;

// The parameters of the tile just decoded.
struct TileParameters {
  int64_t code = 0, padding = 0, method = 65535;
  CgmColour background, foreground;
  uint32_t precision = 1, components = 1;
  bool bitonal = false;
};

CgmTileArray& arrayOf(CgmReader* r) { return cgmState(r).tileArray; }

RasterObject* arrayRaster(CgmReader* r) {
  auto& stack = cgmState(r).stack;
  if (stack.empty() || stack.back().kind != CgmApsTileArray || !stack.back().content) return nullptr;
  return objAs<RasterObject>(stack.back().content);
}

ColorQuad quadOf(CgmReader* r, const ColourDescriptor& c) {
  float rgb[3] = {0, 0, 0};
  if (AttributeTableSet* t = tablesOf(r)) tblColourDescriptorToRgb(t, &c, rgb);
  uint16_t c8[3];
  tblRgbFloatToRgb8Clamped(rgb, c8);
  return {static_cast<uint8_t>(c8[2]), static_cast<uint8_t>(c8[1]), static_cast<uint8_t>(c8[0]), 0};
}

// The tile's pixel rectangle in the array raster.
DeviceRect cgmTileRect(const CgmTileArray& a) {
  const int64_t t = int64_t{a.nTP} * a.nTL - a.remaining - 1;
  const int64_t row = t / a.nTP, column = t % a.nTP;
  const int64_t top = row * a.cTL - a.offsetLine, left = column * a.cTP - a.offsetPath;
  return {static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(top + a.cTL),
          static_cast<int32_t>(left + a.cTP)};
}

uint32_t cgmTileFillColour(CgmReader* r, int64_t code) {
  const CgmInterpretation& s = cgmState(r);
  if (code != kTileBackground || s.background.model == -256) return static_cast<uint32_t>(-256);
  const ColorQuad q = quadOf(r, s.background);
  return static_cast<uint32_t>(q.red) << 24 | static_cast<uint32_t>(q.green) << 16 | static_cast<uint32_t>(q.blue) << 8;
}

// The white cells of the raster become transparent when TRANSPARENT CELL
// COLOUR asks for white.
void cgmMarkTransparentCells(CgmReader* r, PixMap pm) {
  const CgmInterpretation& s = cgmState(r);
  if (s.transparentCellIndicator != 1 || s.transparentCellIndex != 1) return;
  const RGBColor16 white{0xFFFF, 0xFFFF, 0xFFFF};
  objBuildRasterPixmap(pm, &white, 100);
}

// Colour tables of bitonal and indexed arrays.
void cgmSetTileColours(CgmReader* r, const TileParameters& p, PixMap pm) {
  if (p.bitonal) {
    if (imgGetPixMapDepth(pm) != 1) return;
    ColorQuad background{255, 255, 255, 0}, foreground{0, 0, 0, 0};
    if (tablesOf(r)) {
      CgmColour b = p.background, f = p.foreground;
      if (r->ownProducer && r->ownProducerVersion < 504) std::swap(b, f);
      ColourDescriptor db{}, df{};
      cgmColourToDescriptor(r, b, &db);
      cgmColourToDescriptor(r, f, &df);
      background = quadOf(r, db), foreground = quadOf(r, df);
    }
    ColorTable table = nullptr;
    if (imgNewColorTable(&table, kEntryRgb, 2) != resOk) return;
    imgSetColorTableEntry(table, 0, background);
    imgSetColorTableEntry(table, 1, foreground);
    if (imgSetPixMapColorTable(pm, table) != resOk) imgDisposeColorTable(&table);
  } else if (p.components == 1) {
    const uint32_t count = p.precision >= 8 ? 256 : 1u << p.precision;
    ColorTable table = nullptr;
    if (imgNewColorTable(&table, kEntryRgb, static_cast<uint16_t>(count)) != resOk) return;
    for (uint32_t k = 0; k < count; ++k) {
      ColourDescriptor c{};
      cgmColourOfIndex(r, &c, k);
      imgSetColorTableEntry(table, static_cast<uint16_t>(k), quadOf(r, c));
    }
    if (imgSetPixMapColorTable(pm, table) != resOk) imgDisposeColorTable(&table);
  }
  cgmMarkTransparentCells(r, pm);
}

// The array raster, made with the first tile.
Result cgmStartTileRaster(CgmReader* r, const TileParameters& p) {
  CgmTileArray& a = arrayOf(r);
  if (a.remaining != int64_t{a.nTP} * a.nTL - 1) return resOk;
  a.kind = p.bitonal ? 0 : 1;
  const PixelType type = p.components == 1 ? (p.precision == 1 ? PixMono1 : PixIndexed8) : PixDirect32;
  PixMap pm = nullptr;
  const DeviceRect bounds{0, 0, a.cellsLine, a.cellsPath};
  if (imgNewPixMap(&pm, type, &bounds, nullptr) != resOk || !pm) return resOutOfMemory;
  const float w = static_cast<float>(a.cellsPath / a.cellPath), h = static_cast<float>(a.cellsLine / a.cellLine);
  const Point3 position{a.x, a.y, 0};
  const WorldRect frame{a.y - h, a.x, a.y, a.x + w};
  Handle raster = objNewRaster(&position, &frame, geoRoundToDecimals(a.cellPath * 25.4, 3),
                               geoRoundToDecimals(a.cellLine * 25.4, 3), 0, 0, static_cast<int16_t>(type));
  if (!raster) {
    imgDisposePixMap(&pm);
    return resOutOfMemory;
  }
  objAs<RasterObject>(raster)->pixMap = pm;
  objUpdateBounds(raster);
  cgmState(r).stack.back().content = raster;
  if (type == PixMono1 || type == PixIndexed8) cgmSetTileColours(r, p, pm);
  return resOk;
}

// Copies the part of a decoded tile that lies inside the array raster.
Result copyIntoArray(PixMap tile, PixMap array, const DeviceRect& at) {
  DeviceRect bounds{}, tileBounds{};
  imgGetPixMapBounds(array, &bounds);
  imgGetPixMapBounds(tile, &tileBounds);
  DeviceRect to{std::max(at.top, bounds.top), std::max(at.left, bounds.left),
                std::min({at.bottom, bounds.bottom, at.top + tileBounds.bottom}),
                std::min({at.right, bounds.right, at.left + tileBounds.right})};
  if (to.bottom <= to.top || to.right <= to.left) return resOk;
  const DeviceRect from{to.top - at.top, to.left - at.left, to.bottom - at.top, to.right - at.left};
  return imgCopyPixels(tile, array, &from, &to, 0, 0);
}

// Deflate tiles (a PNG chunk sequence) and JPEG tiles: decoded on their own
// and copied in.
Result decodeStandaloneTile(CgmReader* r, const TileParameters& p, PixMap array, const DeviceRect& rect) {
  const std::vector<uint8_t>& data = r->record.data();
  if (data.empty() || data.size() > UINT32_MAX) return resOk;
  Handle copy = nullptr;
  if (memNewHandle(&copy, static_cast<uint32_t>(data.size())) != resOk || !copy) return resOutOfMemory;
  std::memcpy(memHandleAs<uint8_t>(copy), data.data(), data.size());
  PixMap tile = nullptr;
  Result e = resOk;
  if (p.code == kTileDeflate) {
    e = imgInflateTile(&tile, copy);
  } else {
    JpegInput input;
    input.memory = copy;
    input.remaining = static_cast<uint32_t>(data.size());
    JpegImage image;
    e = imgDecodeJpeg(&input, &image);
    tile = image.pixMap;
  }
  memDisposeHandle(copy);
  // A tile that cannot be decoded leaves its rectangle as it was.
  if (e == resOk && tile) e = copyIntoArray(tile, array, rect);
  if (tile) imgDisposePixMap(&tile);
  return e == resOutOfMemory ? e : resOk;
}

Result cgmDecodeTileData(CgmReader* r, const TileParameters& p) {
  RasterObject* raster = arrayRaster(r);
  if (!raster || !raster->pixMap) return resOk;
  const CgmTileArray& a = arrayOf(r);
  PixMap array = raster->pixMap;
  const DeviceRect tileRect = cgmTileRect(a);
  if (p.code == kTileJpeg) {
    const int64_t model = p.method >> 8;
    return model == 1 || model == 5 ? decodeStandaloneTile(r, p, array, tileRect) : resOk;
  }
  if (p.code == kTileDeflate) {
    const bool fits = (p.components == 1 && (p.precision == 1 || p.precision == 8)) ||
                      (p.components == 3 && p.precision == 8);
    return fits ? decodeStandaloneTile(r, p, array, tileRect) : resOk;
  }
  int64_t padding = p.padding;
  if (r->ownProducer && r->ownProducerVersion < 165 && p.code == kTileT4) padding = 16;
  int32_t width = a.cTP;
  const bool unpadded = r->ownProducer && r->ownProducerVersion < 200 && p.code == kTileT6;
  if (padding > 0 && !unpadded) width = static_cast<int32_t>((width + padding - 1) / padding * padding);
  const std::vector<uint8_t>& data = r->record.data();
  if (data.empty() && p.code != kTileBackground && p.code != kTileBackground + 1) return resOk;
  DeviceRect bounds{};
  imgGetPixMapBounds(array, &bounds);
  const DeviceRect rect{tileRect.top, tileRect.left, tileRect.top + a.cTL, tileRect.left + width};
  const bool inside = rect.top >= bounds.top && rect.left >= bounds.left && rect.bottom <= bounds.bottom &&
                      rect.right <= bounds.right;
  // A tile reaching past the raster is decoded on its own first.
  PixMap target = array, scratch = nullptr;
  if (!inside) {
    const DeviceRect scratchBounds{0, 0, a.cTL, width};
    ColorTable table = nullptr;
    if (ColorTable own = imgGetPixMapColorTable(array)) imgCopyColorTable(own, &table);
    if (imgNewPixMap(&scratch, imgGetPixMapType(array), &scratchBounds, table) != resOk || !scratch) {
      if (table) imgDisposeColorTable(&table);
      return resOutOfMemory;
    }
    target = scratch;
  }
  RasterDescriptor d;
  d.pixMap = target;
  d.compression = static_cast<RasterCompression>(p.code);
  d.colorModel = r->colourModel == 1 ? kModelRgb : kModelCmyk;
  d.samplesPerPixel = static_cast<uint8_t>(p.components);
  for (uint32_t k = 0; k < p.components && k < 8; ++k) d.bitsPerSample[k] = static_cast<uint8_t>(p.precision);
  d.planes = 1;
  d.rect = inside ? rect : DeviceRect{0, 0, a.cTL, width};
  d.data = data.data();
  d.available = d.length = static_cast<uint32_t>(std::min<size_t>(data.size(), UINT32_MAX));
  d.sourceRowBytes = d.length / static_cast<uint32_t>(a.cTL);
  // Run-length tiles give their run count precision in the method word.
  d.runCountBits = p.method > 0 && p.method <= 32 ? static_cast<uint32_t>(p.method) : r->integerBits;
  d.rowAlignment = static_cast<uint32_t>(std::max<int64_t>(padding, 0));
  d.ccittContinuous = 1;
  d.fillColor = cgmTileFillColour(r, p.code);
  Result e = imgBeginRasterDecode(&d);
  if (e == resOk) e = imgDecodeRaster(&d);
  imgEndRasterDecode(&d);
  if (scratch) {
    if (e == resOk || e == resBadRuns) e = copyIntoArray(scratch, array, rect);
    imgDisposePixMap(&scratch);
  }
  return e == resOutOfMemory ? e : resOk;
}

Result cgmDecodeTile(CgmReader* r, const TileParameters& p) {
  CgmTileArray& a = arrayOf(r);
  --a.remaining;
  const int32_t kind = p.bitonal ? 0 : 1;
  if (a.kind >= 0 && a.kind != kind) return kTileRefused;
  if (Result e = cgmStartTileRaster(r, p)) return e;
  return cgmDecodeTileData(r, p);
}

bool cgmInTileArray(CgmReader* r) { return topKind(r) == CgmApsTileArray; }

bool readTile(CgmReader* r, bool bitonal, TileParameters* p) {
  const CgmParameterRecord& rec = r->record;
  const size_t methodAt = bitonal ? 4 : 3;
  if (rec.size() < methodAt) return false;
  p->bitonal = bitonal;
  p->code = rec.integer(0);
  p->padding = rec.integer(1);
  if (bitonal) {
    p->background = rec.colour(2);
    p->foreground = rec.colour(3);
  } else {
    p->precision = static_cast<uint32_t>(std::clamp<int64_t>(rec.integer(2), 0, 64));
  }
  if (p->code != kTileDeflate && rec.size() > methodAt) p->method = rec.integer(methodAt);
  return true;
}

// Turns the finished raster by the cell path and line progression
// directions and moves it to its place.
Result cgmOrientTileRaster(CgmReader* r, Handle raster) {
  if (r->denebaProducer) return resOk;
  const CgmTileArray& a = arrayOf(r);
  RasterObject* o = objAs<RasterObject>(raster);
  const double w = o->frame.xMax - o->frame.xMin, h = o->frame.yMax - o->frame.yMin;
  const int path = a.pathDirection & 3, line = a.lineDirection ? 1 : 0;
  // x' = x m0 + y m3, y' = x m1 + y m4: the mirror first, then the turn.
  static const double kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, 1, 0, -1};
  const double my = line == 0 ? -1 : 1;
  Matrix3 m;
  geoIdentityMatrix3(&m);
  m.m[0] = kCos[path], m.m[1] = kSin[path];
  m.m[3] = -kSin[path] * my, m.m[4] = kCos[path] * my;
  if ((path != 0 || line == 0) && o->pixMap) {
    if (Result e = imgTransformPixMap(&o->pixMap, &m, 0)) return e;
  }
  static const double kMove[4][2][2] = {
      {{0, 1}, {0, 0}}, {{-1, 1}, {0, 2}}, {{-2, 0}, {-2, 1}}, {{0, 3}, {-1, 0}}};
  // Offsets in units of w (2) and h (1): 0 none, 1 h, 2 w, 3 h - w; -1 -h, -2 -w.
  auto value = [&](double code) {
    if (code == 1) return h;
    if (code == 2) return w;
    if (code == 3) return h - w;
    if (code == -1) return -h;
    if (code == -2) return -w;
    return 0.0;
  };
  const double dx = value(kMove[path][line][0]), dy = value(kMove[path][line][1]);
  o->position.x += static_cast<float>(dx), o->position.y += static_cast<float>(dy);
  o->frame.xMin += static_cast<float>(dx), o->frame.xMax += static_cast<float>(dx);
  o->frame.yMin += static_cast<float>(dy), o->frame.yMax += static_cast<float>(dy);
  objUpdateBounds(raster);
  return resOk;
}

}  // namespace

void cgmi::cgmResetTileArray(CgmTileArray* a) {
  *a = CgmTileArray{};
  a->kind = -1;
}

Result cgmi::cgmBeginTileArray(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 13) return kTileRefused;
  double f;
  const double scale = r->vdcMultiplier != 0 ? r->vdcMultiplier : 1.0;
  if (r->ownProducer)
    f = r->ownProducerVersion < 160 ? 1.0 : r->ownProducerVersion < 200 ? scale : 1.0 / scale;
  else
    f = r->denebaProducer ? scale : 1.0 / scale;
  double cellPath = p.real(7) * f, cellLine = p.real(8) * f;
  if ((r->ownProducer && r->ownProducerVersion < 200) || r->denebaProducer) {
    cellPath = cellPath != 0 ? 1 / cellPath : 0;
    cellLine = cellLine != 0 ? 1 / cellLine : 0;
  }
  CgmTileArray a;
  a.x = p.field(0).x, a.y = p.field(0).y;
  a.pathDirection = static_cast<uint16_t>(p.integer(1));
  a.lineDirection = static_cast<uint16_t>(p.integer(2));
  a.nTP = static_cast<int32_t>(p.integer(3)), a.nTL = static_cast<int32_t>(p.integer(4));
  a.cTP = static_cast<int32_t>(p.integer(5)), a.cTL = static_cast<int32_t>(p.integer(6));
  a.cellPath = cellPath, a.cellLine = cellLine;
  a.offsetPath = static_cast<int32_t>(p.integer(9)), a.offsetLine = static_cast<int32_t>(p.integer(10));
  a.cellsPath = static_cast<int32_t>(p.integer(11)), a.cellsLine = static_cast<int32_t>(p.integer(12));
  if (a.pathDirection == 1 || a.pathDirection == 3) a.cellsPath = a.cellsLine = std::max(a.cellsPath, a.cellsLine);
  if (cgmInTileArray(r)) return kTileRefused;
  // Arrays without tiles, cells or cell sizes, or with offsets outside a
  // tile, have no raster to make.
  if (a.nTP <= 0 || a.nTL <= 0 || a.cTP <= 0 || a.cTL <= 0 || a.cellsPath <= 0 || a.cellsLine <= 0 ||
      !(std::fabs(a.cellPath) > 1e-9) || !(std::fabs(a.cellLine) > 1e-9) || a.offsetPath < 0 || a.offsetLine < 0 ||
      a.offsetPath >= a.cTP || a.offsetLine >= a.cTL || int64_t{a.nTP} * a.nTL > INT32_MAX ||
      int64_t{a.cellsPath} * a.cellsLine > tilePixelBound(r) || int64_t{a.cTP} * a.cTL > tilePixelBound(r))
    return kTileRefused;
  ApsRecord entry;
  entry.kind = CgmApsTileArray;
  const size_t depth = cgmState(r).stack.size();
  cgmPushAps(r, entry);
  if (cgmState(r).stack.size() == depth) return resOutOfMemory;
  a.kind = -1;
  a.remaining = a.nTP * a.nTL;
  arrayOf(r) = a;
  return resOk;
}

Result cgmi::cgmTile(CgmReader* r, bool bitonal) {
  if (!cgmInTileArray(r) || arrayOf(r).remaining <= 0) return kTileRefused;
  TileParameters p;
  if (!readTile(r, bitonal, &p)) return kTileRefused;
  if (bitonal) return cgmDecodeTile(r, p);
  if (p.precision == 0) p.precision = r->colourSelection == 0 ? r->colourIndexBits : r->colourBits;
  if (r->encoding == CgmClearText && r->ownProducer && r->ownProducerVersion < 215 && p.precision != 1) {
    if (p.precision != 255) return kTileRefused;
    p.precision = 8;
  }
  static constexpr uint32_t kPrecisions[] = {1, 2, 4, 8, 16, 24, 32};
  if (std::find(std::begin(kPrecisions), std::end(kPrecisions), p.precision) == std::end(kPrecisions))
    return kTileRefused;
  if (p.code == kTileJpeg) {
    p.precision = 8;
    const int64_t model = p.method >> 8;
    if (model == 1 || model == 5) p.components = 3;
    else if (model == 4) p.components = 4;
    else return kTileRefused;
  } else if (r->colourSelection == 0) {
    p.components = 1;
  } else if (r->colourModel == 1 || r->colourModel == 4) {
    p.components = r->colourModel == 1 ? 3 : 4;
  } else {
    return kTileRefused;
  }
  return cgmDecodeTile(r, p);
}

Result cgmi::cgmEndTileArray(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  if (!cgmInTileArray(r)) {
    cgmResetTileArray(&s.tileArray);
    return kTileRefused;
  }
  Handle raster = s.stack.back().content;
  s.stack.back().content = nullptr;
  cgmPopAps(r, false);
  Result e = resOk;
  if (raster) {
    e = cgmOrientTileRaster(r, raster);
    if (e == resOk) e = cgmPlaceObject(r, raster);
    else objDelete(&raster, false, false, false);
  }
  cgmResetTileArray(&s.tileArray);
  return e;
}
