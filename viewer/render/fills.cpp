// Patterned fills and raster objects. A hatch is a small drawing, with its
// own attribute tables, repeated as vector tiles over the filled object's
// bounds; a pattern is a raster tile repeated in device pixels from the
// fill's origin. Raster objects put their pixel map on their device
// rectangle.

#include <algorithm>
#include <cmath>

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/base/globals.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/table_set.h"
#include "viewer/model/dispose.h"
#include "viewer/model/duplicate.h"
#include "viewer/model/layers.h"
#include "viewer/model/move.h"
#include "viewer/model/object.h"
#include "viewer/model/shape_access.h"
#include "viewer/model/transform.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/port/regions.h"
#include "viewer/raster/draw/draw.h"
#include "viewer/raster/pixmap.h"
#include "viewer/render/render.h"
#include "viewer/render/render_internal.h"

namespace {

constexpr double kMinTile = 0.001;           // millimetres
constexpr double kMaxTilesPerSide = 100000;  // beyond this a tiling is not drawn

bool isIdentity(const Matrix3& m) {
  static constexpr double kId[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  for (int i = 0; i < 9; ++i)
    if (m.m[i] != kId[i]) return false;
  return true;
}

// The 2-D affine matrix as the Matrix4 the object transforms apply.
Matrix4 asMatrix4(const Matrix3& a) {
  Matrix4 m{};
  m.m[0] = a.m[0], m.m[1] = a.m[1], m.m[4] = a.m[3], m.m[5] = a.m[4];
  m.m[10] = 1, m.m[12] = a.m[6], m.m[13] = a.m[7], m.m[15] = 1;
  return m;
}

bool transformCopy(HWND document, Handle copy, const Matrix3& m) {
  if (isIdentity(m)) return true;
  Matrix4 saved;
  geoGetCurrentMatrix4(&saved);
  const Matrix4 m4 = asMatrix4(m);
  geoSetCurrentMatrix4(&m4);
  objPrepareTransform(copy);
  Handle replacement = nullptr;
  const int32_t done = objApplyCurrentTransform(document, copy, &replacement);
  objDelete(&replacement, false, false, false);
  geoSetCurrentMatrix4(&saved);
  return done != 0;
}

// The full inverse of a 2-D affine matrix; false when it has none.
bool invert(const Matrix3& m, Matrix3* out) {
  if (!geoInvertMatrix3(&m, out)) return false;
  const double tx = m.m[6], ty = m.m[7];
  out->m[6] = -(tx * out->m[0] + ty * out->m[3]);
  out->m[7] = -(tx * out->m[1] + ty * out->m[4]);
  out->m[8] = 1;
  return true;
}

void moveCopy(HWND document, Handle copy, double dx, double dy) {
  objMoveList(copy, dx, dy, 0, false, document, kMoveGeometry | kMoveFillPoints);
}

// Colour model of a pattern's colour B that lets the background show
// between the tile's set pixels.
constexpr int32_t kColourModelTransparent = -3;

bool colourGiven(const ColourDescriptor& c) { return c.model != kColourModelFillColour; }

void fillHatch(HWND document, const FillDescriptor* fill, const WorldRect& bounds) {
  AttributeTableSet* tables = docTablesOf(document);
  int32_t id = 0;
  if (!tables || !tables->hatches || !objFillGetPatternId(fill, &id) || tblFindHatchById(tables, id) < 0) return;
  HatchEntry hatch{};
  tblCopyHatch(tables, &hatch, id);
  if (!hatch.tileObjects) return;

  const AttributeTableSet kept = *tables;
  tables->pens = hatch.pens;
  tables->lineStyles = hatch.lineStyles;
  tables->dashes = hatch.dashes;
  tables->colours = hatch.colours;
  tables->hatches = nullptr;
  tables->patterns = nullptr;
  tblResetTableCounts();
  auto restore = [&] {
    *tables = kept;
    tblPublishTableCounts(document);
  };

  Handle copy = nullptr;
  GraphicObject* top = objRecord(hatch.tileObjects);
  const Handle identity = top->identity;
  top->identity = nullptr;
  const Result r = objDuplicate(hatch.tileObjects, &copy);
  top->identity = identity;
  if (r != 0 || !copy) {
    restore();  // a failed copy leaves the document with its own tables
    return;
  }
  const WorldRect tile = shape::boundsOf(objRecord(copy));
  const double W = double(tile.xMax) - tile.xMin, H = double(tile.yMax) - tile.yMin;

  const uint32_t flags = appGetFlags();
  appSetFlagBits(kAppFlagTile);
  Matrix3 m, inverse;
  if (!objFillGetMatrix3(fill, &m)) geoIdentityMatrix3(&m);
  Point3 origin{};
  objFillGetPoints(fill, &origin, nullptr);
  if (std::isfinite(W) && std::isfinite(H) && W >= kMinTile && H >= kMinTile && transformCopy(document, copy, m) &&
      invert(m, &inverse)) {
    const WorldPoint corners[4] = {{bounds.xMin, bounds.yMin}, {bounds.xMax, bounds.yMin},
                                   {bounds.xMin, bounds.yMax}, {bounds.xMax, bounds.yMax}};
    double x1 = INFINITY, y1 = INFINITY, x2 = -INFINITY, y2 = -INFINITY;
    for (const WorldPoint& c : corners) {
      WorldPoint t;
      geoTransformPoint2(&inverse, &c, &t);
      x1 = std::fmin(x1, t.x), y1 = std::fmin(y1, t.y), x2 = std::fmax(x2, t.x), y2 = std::fmax(y2, t.y);
    }
    WorldPoint o{origin.x, origin.y};
    geoTransformPoint2(&inverse, &o, &o);
    double x0 = std::trunc((x1 - o.x) / W) * W + o.x, y0 = std::trunc((y1 - o.y) / H) * H + o.y;
    if (x1 < o.x) x0 -= W;
    if (y1 < o.y) y0 -= H;
    const double columns = std::trunc((x2 - x0) / W) + 1, rows = std::trunc((y2 - y0) / H) + 1;
    if (columns >= 1 && rows >= 1 && columns <= kMaxTilesPerSide && rows <= kMaxTilesPerSide) {
      auto mapped = [&](double x, double y, bool vector) {
        const double px = x * m.m[0] + y * m.m[3] + (vector ? 0 : m.m[6]);
        const double py = x * m.m[1] + y * m.m[4] + (vector ? 0 : m.m[7]);
        return WorldPoint{static_cast<float>(px), static_cast<float>(py)};
      };
      const WorldPoint start = mapped(x0, y0, false), column = mapped(W, 0, true),
                       row = mapped(-columns * W, H, true);
      moveCopy(document, copy, double(start.x) - tile.xMin, double(start.y) - tile.yMin);
      ColourDescriptor a{}, b{};
      const bool haveA = objFillGetColourA(fill, &a) && colourGiven(a);
      const bool haveB = objFillGetColourB(fill, &b) && colourGiven(b);
      if (haveB) {
        RGBColor16 fore;
        gpGetForeColor(&fore);
        const RGBColor16 c = tblDisplayColour(&kept, &b);
        gpSetForeColor(&c);
        DeviceRect d;
        geoWorldToDeviceRectOutward(&bounds, &d);
        gpPaintRect(&d);
        gpSetForeColor(&fore);
      }
      // With colour A the whole tile is drawn in it.
      // Inside a layer drawn in its colour, so is the tile.
      DrawParams tileParams;
      rndInitDrawParams(&tileParams);
      const DrawParams& current = *appGetRenderContext();
      tileParams.flags = current.flags & kDrawLayerColour;
      tileParams.layerColour = current.layerColour;
      if (haveA) {
        tileParams.layerColour = tblDisplayColour(&kept, &a);
        tileParams.flags |= kDrawLayerColour;
      }
      for (int64_t j = 0; j < static_cast<int64_t>(rows); ++j) {
        for (int64_t i = 0; i < static_cast<int64_t>(columns); ++i) {
          rndDrawObject(document, copy, &tileParams);
          moveCopy(document, copy, column.x, column.y);
        }
        moveCopy(document, copy, row.x, row.y);
      }
    }
  }
  objDelete(&copy, false, false, false);
  appSetFlags(flags);
  restore();
}

// A duplicate of a table's tile with the identity of its top object left
// out; null when none can be made.
Handle duplicateTile(Handle tile) {
  GraphicObject* top = objRecord(tile);
  if (!top) return nullptr;
  const Handle identity = top->identity;
  top->identity = nullptr;
  Handle copy = nullptr;
  const Result r = objDuplicate(tile, &copy);
  top->identity = identity;
  if (r != 0) objDelete(&copy, false, false, false);
  return copy;
}

// A span of indexes first..last (within 0..count - 1) that holds every tile
// [origin + i * step, origin + (i + 1) * step) reaching [low, high): the
// tiles of a row or column that can meet the clip box.
void visibleSpan(int64_t origin, int64_t step, int64_t count, int64_t low, int64_t high, int64_t* first,
                 int64_t* last) {
  const auto floorDiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
  *first = std::max<int64_t>(0, floorDiv(low - origin, step) - 1);
  *last = std::min<int64_t>(count - 1, floorDiv(high - origin, step) + 1);
}

}  // namespace

void rndSetPatternForeground(Handle tile) {
  const auto* raster = objKindOf(tile) == ObjKindRaster ? objAs<RasterObject>(tile) : nullptr;
  const PixMapRecord* p = raster ? imgRecord(raster->pixMap) : nullptr;
  if (p && p->depth == 1 && imgGetColorCount(p->colorTable) > 1) {
    const ColorQuad c = imgColorAt(p->colorTable, 1);
    gpSetForeColorRGB(c.red, c.green, c.blue);
  } else {
    gpSetForeColorRGB(0, 0, 0);
  }
}

void rndFillRasterPattern(HWND document, const FillDescriptor* fill, const WorldRect* bounds) {
  const AttributeTableSet* tables = docTablesOf(document);
  int32_t id = 0;
  if (!fill || !bounds || !tables || !tables->patterns || !objFillGetPatternId(fill, &id) ||
      tblFindPatternById(tables, id) < 0)
    return;
  PatternEntry pattern{};
  tblCopyPattern(tables, &pattern, id);
  if (!pattern.tileObjects) return;
  Handle copy = duplicateTile(pattern.tileObjects);
  if (!copy) return;

  RGBColor16 fore, back;
  gpGetForeColor(&fore);
  gpGetBackColor(&back);
  ColourDescriptor a{}, b{};
  if (objFillGetColourA(fill, &a) && colourGiven(a)) {
    const RGBColor16 c = tblDisplayColour(tables, &a);
    gpSetForeColor(&c);
  } else {
    rndSetPatternForeground(copy);
  }
  const bool haveB = objFillGetColourB(fill, &b);
  const bool transparent = haveB && b.model == kColourModelTransparent;
  if (haveB && !transparent && colourGiven(b)) {
    uint16_t rgb[3];
    tblRgbFloatToRgb8(tables, &b, rgb);
    gpSetBackColorRGB(rgb[0], rgb[1], rgb[2]);
  }

  const auto* raster = objKindOf(copy) == ObjKindRaster ? objAs<RasterObject>(copy) : nullptr;
  const PixMapRecord* map = raster ? imgRecord(raster->pixMap) : nullptr;
  if (map) {
    // A tile finer than the device is drawn at the device's resolution; a
    // coarser one keeps one device pixel per tile pixel.
    DeviceRect t = map->bounds;
    const double resolution = geoGetResolution(), tileResolution = raster->xResolution;
    if (resolution < tileResolution) {
      const double f = resolution / tileResolution;
      t = {static_cast<int32_t>(t.top * f), static_cast<int32_t>(t.left * f), static_cast<int32_t>(t.bottom * f),
           static_cast<int32_t>(t.right * f)};
    }
    const int64_t tw = int64_t{t.right} - t.left, th = int64_t{t.bottom} - t.top;
    Point3 origin{};
    objFillGetPoints(fill, &origin, nullptr);
    const WorldPoint o{origin.x, origin.y};
    DevicePoint O;
    geoWorldToDevicePoint(&o, &O);
    DeviceRect F;
    geoWorldToDeviceRect(bounds, &F);
    if (tw > 0 && th > 0 && F.right > F.left && F.bottom > F.top) {
      // The tile grid runs through the origin; its first tile starts at or
      // before the left edge and at or below the bottom edge (C++ division
      // truncates toward zero, as the grid is defined).
      int64_t x0 = ((F.left - O.x) / tw) * tw + O.x;
      if (F.left <= O.x) x0 -= tw;
      const int64_t y0 = O.y - ((O.y - F.bottom) / th) * th;
      const int64_t columns = (F.right - x0) / tw + 1, rows = ((y0 - F.top) + th) / th + 1;
      // Tiles beyond the clip box would draw nothing: only those that can
      // reach it are visited.
      DeviceRect clip;
      if (gpCheckOffscreenPort(nullptr)) gpGetClipBounds(&clip);
      else gpGetClipBox(&clip);
      int64_t i0, i1, j0, j1;
      visibleSpan(x0, tw, columns, clip.left, clip.right, &i0, &i1);
      // Rows go up from y0: counted downwards they run from -y0.
      visibleSpan(-y0, th, rows, -int64_t{clip.bottom}, -int64_t{clip.top}, &j0, &j1);
      for (int64_t j = j0; j <= j1; ++j)
        for (int64_t i = i0; i <= i1; ++i) {
          const int64_t left = x0 + i * tw, top = y0 - j * th;
          const DeviceRect at{static_cast<int32_t>(top), static_cast<int32_t>(left), static_cast<int32_t>(top + th),
                              static_cast<int32_t>(left + tw)};
          imgDrawPixMap(raster->pixMap, nullptr, &at, nullptr, 0, transparent);
        }
    }
  }
  gpSetForeColor(&fore);
  gpSetBackColor(&back);

  const uint32_t flags = appGetFlags();
  appSetFlagBits(kAppFlagTile);
  objDelete(&copy, false, false, false);
  appSetFlags(flags);
}

void rndFillPattern(HWND document, const FillDescriptor* fill, const WorldRect* bounds) {
  if (!fill || !bounds) return;
  // Kind 4 (gradients) paints nothing.
  if (fill->kind == kFillHatch) fillHatch(document, fill, *bounds);
  else if (fill->kind == kFillPattern) rndFillRasterPattern(document, fill, bounds);
}

void rndDrawRasterObject(HWND document, Handle object) {
  if (objKindOf(object) != ObjKindRaster) return;
  // The background layer's picture is not drawn with the objects: the view
  // lays it under them (rndDrawBackgroundRasters).
  if (Handle background = layFindBackgroundLayer(document); background && layFindLayerOf(document, object) == background)
    return;
  rndPaintRaster(document, object);
}

void rndPaintRaster(HWND document, Handle object) {
  if (objKindOf(object) != ObjKindRaster) return;
  const auto* raster = objAs<RasterObject>(object);
  WorldRect frame = raster->frame;
  geoOffsetRectF(&frame, raster->position.x - frame.xMin, raster->position.y - frame.yMin);
  DeviceRect d;
  geoWorldToDeviceRectOutward(&frame, &d);
  DocRenderFlags flags{};
  docGetRenderFlags(document, &flags);
  const bool full = (flags.display & kDisplayFills) != 0;
  const uint32_t mode = static_cast<uint16_t>(gpGetDrawMode());
  RGBColor16 fore;
  gpGetForeColor(&fore);
  gpSetForeColorRGB(0, 0, 0);  // one-bit images are black on the background
  if (appGetFlags() & kAppFlagPrinting)
    imgDrawPixMap(raster->pixMap, nullptr, &d, nullptr, mode | kDrawReduce | kDrawMirror);
  else if (!full && raster->secondPixMap)
    imgDrawPixMap(raster->secondPixMap, nullptr, &d, nullptr, mode);
  else
    imgDrawPixMap(raster->pixMap, nullptr, &d, nullptr, mode | kDrawReduce);
  gpSetForeColor(&fore);
}
