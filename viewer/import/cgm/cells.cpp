// CELL ARRAY: the cells decoded in the metafile's colour selection mode,
// colour model, precision and cell representation, placed as one raster
// object, or as a group of cell polygons when the array is skewed or the
// settings ask for it.

#include <cmath>
#include <cstring>
#include <vector>

#include "viewer/doc/colours.h"
#include "viewer/import/cgm/interpret_internal.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"
#include "viewer/raster/pixmap.h"
#include "viewer/raster/transparency.h"

using namespace cgmi;

namespace {

// The most cells an array may have.
constexpr int64_t kMaxCells = int64_t{1} << 24;
// Cells any array may have beyond those its data can describe (they stay
// white): enough for data cut short, too few to cost much; fewer where
// every cell becomes a polygon of its own.
constexpr int64_t kFreeCells = int64_t{1} << 20;
constexpr int64_t kFreePolygonCells = int64_t{1} << 12;

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

// Big-endian bit strings of the cell data, rows starting on 16-bit bounds.
struct Bits {
  const std::vector<uint8_t>& data;
  size_t bit = 0;
  bool read(uint32_t n, uint64_t* out) {
    if (n == 0 || n > 32 || bit + n > data.size() * 8) return false;
    uint64_t v = 0;
    for (uint32_t k = 0; k < n; ++k, ++bit) v = v << 1 | ((data[bit >> 3] >> (7 - (bit & 7))) & 1u);
    *out = v;
    return true;
  }
  void alignRow() { bit = (bit + 15) & ~size_t{15}; }
};

Rgb toRgb(CgmReader* r, const ColourDescriptor& c) {
  float rgb[3] = {0, 0, 0};
  if (AttributeTableSet* t = tablesOf(r)) tblColourDescriptorToRgb(t, &c, rgb);
  auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255)); };
  return {byte(rgb[0]), byte(rgb[1]), byte(rgb[2])};
}

// The colour of one cell value (an index, or the direct components).
Rgb cellColour(CgmReader* r, int components, const uint64_t* values) {
  ColourDescriptor c{};
  if (components == 1) {
    cgmColourOfIndex(r, &c, static_cast<int64_t>(values[0]));
    return toRgb(r, c);
  }
  c = {{0, 0, 0, 0}, components == 4 ? kColourModelCmyk : kColourModelRgb, 1.0f};
  for (int k = 0; k < components; ++k) {
    const double lo = r->valueExtentMin[k], hi = r->valueExtentMax[k];
    c.components[k] = hi > lo ? static_cast<float>(std::fmin(std::fmax((values[k] - lo) / (hi - lo), 0.0), 1.0)) : 0.0f;
  }
  return toRgb(r, c);
}

// Binary cells: packed values or runs of (count, value), row by row.
bool decodeBinary(CgmReader* r, const std::vector<uint8_t>& data, int64_t nx, int64_t ny, int components,
                  uint32_t precision, bool runs, std::vector<Rgb>* out, std::vector<uint8_t>* indices) {
  Bits bits{data};
  uint64_t v[4];
  for (int64_t y = 0; y < ny; ++y) {
    int64_t x = 0;
    while (x < nx) {
      uint64_t count = 1;
      if (runs && !bits.read(r->integerBits, &count)) return false;
      for (int k = 0; k < components; ++k)
        if (!bits.read(precision, &v[k])) return false;
      if (count == 0 || static_cast<int64_t>(count) > nx - x) return false;
      const Rgb c = cellColour(r, components, v);
      for (uint64_t k = 0; k < count; ++k, ++x) {
        (*out)[static_cast<size_t>(y * nx + x)] = c;
        if (indices) (*indices)[static_cast<size_t>(y * nx + x)] = static_cast<uint8_t>(std::min<uint64_t>(v[0], 255));
      }
    }
    bits.alignRow();
  }
  return true;
}

// Clear-text cells: the numbers after the header, one or one per component a cell.
bool decodeText(CgmReader* r, const std::vector<uint8_t>& data, int64_t nx, int64_t ny, int components,
                std::vector<Rgb>* out, std::vector<uint8_t>* indices) {
  size_t at = 0;
  auto next = [&](uint64_t* value) {
    while (at < data.size() && !(data[at] >= '0' && data[at] <= '9')) {
      if (data[at] == ';') return false;
      ++at;
    }
    if (at >= data.size()) return false;
    uint64_t v = 0;
    while (at < data.size() && data[at] >= '0' && data[at] <= '9') v = std::min<uint64_t>(v * 10 + (data[at++] - '0'), 0xFFFFFFFFu);
    *value = v;
    return true;
  };
  uint64_t v[4];
  for (int64_t k = 0; k < nx * ny; ++k) {
    for (int c = 0; c < components; ++c)
      if (!next(&v[c])) return false;
    (*out)[static_cast<size_t>(k)] = cellColour(r, components, v);
    if (indices) (*indices)[static_cast<size_t>(k)] = static_cast<uint8_t>(std::min<uint64_t>(v[0], 255));
  }
  return true;
}

constexpr Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255};

bool containsAscii(const std::u16string& text, const char* word) {
  const std::u16string w(word, word + std::strlen(word));
  return text.find(w) != std::u16string::npos;
}

// Files of "ImageMark Software Labs" declare direct colour for data that
// hold indices or one byte a component.
void imageMarkQuirk(CgmReader* r, int64_t w, int64_t h, bool packed, size_t d, uint32_t* precision) {
  const int64_t D = static_cast<int64_t>(d);
  if ((D == w * h || D == (w + 1) * h) && *precision == 8 && r->colourSelection == 1) r->colourSelection = 0;
  if (D == 3 * w * h && packed && r->colourSelection == 1 && *precision == 24 && r->colourModel == 1) *precision = 8;
  if (D == (((w + 15) >> 3) & ~int64_t{1}) * h && *precision == 1 && packed && r->colourSelection == 1)
    r->colourSelection = 0;
}

// True when the cells hold at most two colours: the first met and the
// other (equal to the first when there is only one).
bool cgmTwoColourCells(const std::vector<Rgb>& cells, Rgb* a, Rgb* b) {
  if (cells.empty()) return false;
  *a = *b = cells[0];
  bool second = false;
  for (const Rgb& c : cells) {
    if (c == *a || (second && c == *b)) continue;
    if (second) return false;
    *b = c, second = true;
  }
  return true;
}

// Near-white and near-black that two producers write for white and black.
void repairTwoColours(CgmReader* r, Rgb* a, Rgb* b) {
  constexpr Rgb kNearWhite{254, 254, 254}, kCanvasBlack{17, 0, 0};
  if (containsAscii(r->description, "AUTO-TROL")) {
    if (*a == kBlack && *b == kNearWhite) *b = kWhite;
    else if (*b == kBlack && *a == kNearWhite) *a = kWhite;
  } else if (r->denebaProducer) {
    if (*a == kCanvasBlack && *b == kWhite) *a = kBlack;
    else if (*b == kCanvasBlack && a->g == 255 && a->b == 255) *b = kBlack;
  }
}

// Row and column of the map for cell (x, y): row 0 is the top, where the
// first row lies when P is above Q; the first cell is on the left when P is
// left of Q.
struct Placement {
  bool flipX, flipY;
  int64_t nx, ny;
  int64_t row(int64_t y) const { return flipY ? ny - 1 - y : y; }
  int64_t column(int64_t x) const { return flipX ? nx - 1 - x : x; }
};

Placement placementOf(int64_t nx, int64_t ny, const CgmField& P, const CgmField& Q) { return {P.x > Q.x, P.y < Q.y, nx, ny}; }

// A one-bit map whose set bits are the cells of value b; its colour table
// shows A for a and B for b, or is the map's own white and black.
Result newTwoColourMap(const std::vector<Rgb>& cells, int64_t nx, int64_t ny, const CgmField& P, const CgmField& Q,
                       Rgb a, Rgb b, Rgb A, Rgb B, PixMap* out) {
  ColorTable table = nullptr;
  if (!(A == kWhite && B == kBlack)) {
    if (imgNewColorTable(&table, kEntryRgb, 2) != resOk) return resOutOfMemory;
    imgSetColorTableEntry(table, 0, ColorQuad{A.b, A.g, A.r, 0});
    imgSetColorTableEntry(table, 1, ColorQuad{B.b, B.g, B.r, 0});
  }
  const DeviceRect bounds{0, 0, static_cast<int32_t>(ny), static_cast<int32_t>(nx)};
  if (imgNewPixMap(out, PixMono1, &bounds, table) != resOk) {
    if (table) imgDisposeColorTable(&table);
    return resOutOfMemory;
  }
  const Placement at = placementOf(nx, ny, P, Q);
  uint8_t* base = imgLockPixMap(*out);
  const size_t rowBytes = static_cast<size_t>(imgGetPixMapRowBytes(*out));
  std::memset(base, 0, rowBytes * static_cast<size_t>(ny));
  for (int64_t y = 0; y < ny; ++y) {
    uint8_t* row = base + static_cast<size_t>(at.row(y)) * rowBytes;
    for (int64_t x = 0; x < nx; ++x) {
      if (!(cells[static_cast<size_t>(y * nx + x)] == b) || a == b) continue;
      const int64_t c = at.column(x);
      row[c >> 3] |= static_cast<uint8_t>(0x80 >> (c & 7));
    }
  }
  imgUnlockPixMap(*out);
  return resOk;
}

// An 8-bit indexed map of the cells' indices, with the colours of the
// metafile's colour table for as many indices as the precision gives.
Result newIndexedMap(CgmReader* r, const std::vector<uint8_t>& indices, uint32_t precision, int64_t nx, int64_t ny,
                     const CgmField& P, const CgmField& Q, PixMap* out) {
  const uint32_t count = precision >= 8 ? 256 : 1u << precision;
  ColorTable table = nullptr;
  if (imgNewColorTable(&table, kEntryBgrx, static_cast<uint16_t>(count)) != resOk) return resOutOfMemory;
  for (uint32_t k = 0; k < count; ++k) {
    const uint64_t value[1] = {k};
    const Rgb c = cellColour(r, 1, value);
    imgSetColorTableEntry(table, static_cast<uint16_t>(k), ColorQuad{c.b, c.g, c.r, 0});
  }
  const DeviceRect bounds{0, 0, static_cast<int32_t>(ny), static_cast<int32_t>(nx)};
  if (imgNewPixMap(out, PixIndexed8, &bounds, table) != resOk) {
    imgDisposeColorTable(&table);
    return resOutOfMemory;
  }
  const Placement at = placementOf(nx, ny, P, Q);
  uint8_t* base = imgLockPixMap(*out);
  const size_t rowBytes = static_cast<size_t>(imgGetPixMapRowBytes(*out));
  for (int64_t y = 0; y < ny; ++y) {
    uint8_t* row = base + static_cast<size_t>(at.row(y)) * rowBytes;
    for (int64_t x = 0; x < nx; ++x) row[at.column(x)] = indices[static_cast<size_t>(y * nx + x)];
  }
  imgUnlockPixMap(*out);
  return resOk;
}

Result newDirectMap(const std::vector<Rgb>& cells, int64_t nx, int64_t ny, const CgmField& P, const CgmField& Q,
                    PixMap* out) {
  const DeviceRect bounds{0, 0, static_cast<int32_t>(ny), static_cast<int32_t>(nx)};
  if (imgNewPixMap(out, PixDirect32, &bounds, nullptr) != resOk) return resOutOfMemory;
  const Placement at = placementOf(nx, ny, P, Q);
  uint8_t* base = imgLockPixMap(*out);
  const size_t rowBytes = static_cast<size_t>(imgGetPixMapRowBytes(*out));
  for (int64_t y = 0; y < ny; ++y) {
    uint8_t* row = base + static_cast<size_t>(at.row(y)) * rowBytes;
    for (int64_t x = 0; x < nx; ++x) {
      const Rgb& c = cells[static_cast<size_t>(y * nx + x)];
      uint8_t* px = row + static_cast<size_t>(at.column(x)) * 4;
      px[0] = 0, px[1] = c.r, px[2] = c.g, px[3] = c.b;
    }
  }
  imgUnlockPixMap(*out);
  return resOk;
}

// White becomes transparent when TRANSPARENT CELL COLOUR asks for white.
void markTransparentWhite(CgmReader* r, PixMap pm) {
  const CgmInterpretation& s = cgmState(r);
  if (s.transparentCellIndicator != 1 || s.transparentCellIndex != 1) return;
  const RGBColor16 white{0xFFFF, 0xFFFF, 0xFFFF};
  objBuildRasterPixmap(pm, &white, 100);
}

bool skewed(float px, float py, float qx, float qy, float rx, float ry) {
  const double ux = rx - px, uy = ry - py, vx = rx - qx, vy = ry - qy;
  if (std::hypot(ux, uy) < 0.01 || std::hypot(vx, vy) < 0.01) return true;
  return std::fabs(ux * vx + uy * vy) > 0.01;
}

Result asPolygons(CgmReader* r, const std::vector<Rgb>& cells, int64_t nx, int64_t ny, const CgmField& P,
                  const CgmField& Q, const CgmField& R) {
  CgmInterpretation& s = cgmState(r);
  Handle group = objNewGroup();
  if (!group) return resOutOfMemory;
  const double cx = (R.x - P.x) / static_cast<double>(nx), cy = (R.y - P.y) / static_cast<double>(nx);
  const double rx = (Q.x - R.x) / static_cast<double>(ny), ry = (Q.y - R.y) / static_cast<double>(ny);
  ColourDescriptor transparent{};
  const bool dropTransparent = s.transparentCellIndicator == 1;
  Rgb clear{};
  if (dropTransparent) {
    cgmColourOfIndex(r, &transparent, s.transparentCellIndex);
    clear = toRgb(r, transparent);
  }
  for (int64_t y = 0; y < ny; ++y) {
    for (int64_t x = 0; x < nx; ++x) {
      const Rgb c = cells[static_cast<size_t>(y * nx + x)];
      if (dropTransparent && c == clear) continue;
      const double ox = P.x + x * cx + y * rx, oy = P.y + x * cy + y * ry;
      auto pt = [](double a, double b) { return Point3{static_cast<float>(a), static_cast<float>(b), 0}; };
      const Point3 a = pt(ox + rx, oy + ry), b = pt(ox + rx + cx, oy + ry + cy), d = pt(ox + cx, oy + cy), e = pt(ox, oy);
      Handle cell = objNewRectangle(&a, &b, &d, &e, 1, -256);
      if (!cell) {
        objDelete(&group, false, false, false);
        return resOutOfMemory;
      }
      for (int32_t i = 0; i < objRecord(cell)->elementCount; ++i)
        static_cast<PointElement*>(objGetElement(cell, i))->stroke = {-256, 1, -256};
      ColourDescriptor fill{{c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 0}, kColourModelRgb, 1.0f};
      cgmRegisterColour(r, &fill);
      objSetSolidFill(&objRecord(cell)->fill, &fill);
      objUpdateBounds(cell);
      objListInsert(cell, &objRecord(group)->firstChild, group, true);
    }
  }
  objUpdateBounds(group);
  return cgmPlaceObject(r, group);
}

}  // namespace

Result cgmi::cgmCellArray(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 7) return resOk;
  const CgmField &P = p.field(0), &Q = p.field(1), &R = p.field(2);
  const int64_t nx = p.integer(3), ny = p.integer(4);
  if (nx <= 0 || ny <= 0 || nx > kMaxCells / ny) return resOk;
  const int64_t representation = p.integer(6);
  if (representation != 0 && representation != 1) return resCgmRefused;
  const uint32_t local = static_cast<uint32_t>(p.integer(5));
  uint32_t precision = local ? local : r->colourSelection == 0 ? r->colourIndexBits : r->colourBits;
  // The selection mode a quirk changes for this element only.
  const uint16_t savedSelection = r->colourSelection;
  std::vector<uint8_t> data = p.data();
  if (r->encoding != CgmClearText) {
    if (r->imageMarkProducer) imageMarkQuirk(r, nx, ny, representation == 1, data.size(), &precision);
  }
  const int components = r->colourSelection == 0 ? 1 : r->colourModel == 4 ? 4 : r->colourModel == 1 ? 3 : 0;
  // No more cells than the data can describe: packed, one a cell's bits;
  // in runs, a row's width a run. An array claiming far more is refused.
  // In clear text a value takes a digit and a separator at least.
  if (components != 0 && precision > 0) {
    const int64_t bits = static_cast<int64_t>(data.size()) * 8;
    const int64_t cellBits = int64_t{precision} * components;
    const int64_t described = r->encoding == CgmClearText ? static_cast<int64_t>(data.size()) / (2 * components)
                              : representation == 0       ? bits / (cellBits + r->integerBits) * nx
                                                          : bits / cellBits;
    const bool polygons = r->options.cellArrays || skewed(P.x, P.y, Q.x, Q.y, R.x, R.y);
    if (nx * ny > (polygons ? kFreePolygonCells : kFreeCells) + described) {
      r->colourSelection = savedSelection;
      return resCgmRefused;
    }
  }
  std::vector<Rgb> cells;
  // Indexed cells of up to 8 bits keep their indices for an indexed map.
  const bool indexed = r->colourSelection == 0 && components == 1 && precision >= 1 && precision <= 8;
  std::vector<uint8_t> indices;
  bool decoded = false;
  if (components != 0) {
    cells.assign(static_cast<size_t>(nx * ny), Rgb{255, 255, 255});
    if (indexed) indices.assign(cells.size(), 0);
    std::vector<uint8_t>* keep = indexed ? &indices : nullptr;
    if (r->encoding == CgmClearText)
      decoded = decodeText(r, data, nx, ny, components, &cells, keep);
    else
      decoded = decodeBinary(r, data, nx, ny, components, precision, representation == 0, &cells, keep);
  }
  r->colourSelection = savedSelection;
  if (components == 0) return resCgmRefused;
  // Cells the data does not hold stay white; an element without any is skipped.
  if (!decoded && data.empty()) return resOk;
  if (r->options.cellArrays || skewed(P.x, P.y, Q.x, Q.y, R.x, R.y)) return asPolygons(r, cells, nx, ny, P, Q, R);
  const float xMin = std::fmin(P.x, std::fmin(Q.x, R.x)), xMax = std::fmax(P.x, std::fmax(Q.x, R.x));
  const float yMin = std::fmin(P.y, std::fmin(Q.y, R.y)), yMax = std::fmax(P.y, std::fmax(Q.y, R.y));
  const float w = xMax - xMin, h = yMax - yMin;
  PixMap pm = nullptr;
  // Two colours: the cells' values a and b, and the colours A and B shown
  // for them after the producers' repairs, white first.
  Rgb a{}, b{};
  const bool twoColours = cgmTwoColourCells(cells, &a, &b);
  Rgb A = a, B = b;
  if (twoColours) {
    repairTwoColours(r, &A, &B);
    if (A == kBlack && B == kWhite) std::swap(A, B), std::swap(a, b);
  }
  // More colours: an indexed map where every cell has its index, else a
  // direct one (whose missing cells stay white).
  const Result made = twoColours                          ? newTwoColourMap(cells, nx, ny, P, Q, a, b, A, B, &pm)
                      : indexed && decoded && precision > 1 ? newIndexedMap(r, indices, precision, nx, ny, P, Q, &pm)
                                                            : newDirectMap(cells, nx, ny, P, Q, &pm);
  if (made != resOk) return made;
  const Point3 origin{xMin, yMin, 0};
  const WorldRect frame{yMin, xMin, yMin + h, xMin + w};
  Handle raster = objNewRaster(&origin, &frame, w > 0 ? nx * 25.4 / w : 72, h > 0 ? ny * 25.4 / h : 72, 0, 0,
                               static_cast<int16_t>(imgGetPixMapType(pm)));
  if (!raster) {
    imgDisposePixMap(&pm);
    return resOutOfMemory;
  }
  objAs<RasterObject>(raster)->pixMap = pm;
  markTransparentWhite(r, pm);
  objUpdateBounds(raster);
  return cgmPlaceObject(r, raster);
}
