// Regions (exact rectangle lists) and the clip region of a DC.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_emf_record.h"
#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/gdi/gdi_region_build.h"
#include "platform/win32/gdi/gdi_render.h"

namespace {

// Bounds both the number of polygons and the number of points in a CreatePolyPolygonRgn call,
// 16,777,216 of either.
constexpr int kMaxPoints = 1 << 24;

// Sets the error and yields the null handle in one expression, so a bad argument can be answered
// with `return fail()`.
HRGN fail() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

// Callers test the result for null and hold the shared_ptr while they work, which keeps the region
// object alive until they return.
std::shared_ptr<GdiRegionObject> region(HRGN h) { return gdiLookup<GdiRegionObject>(h, OBJ_REGION); }

HRGN make(GdiRegion r) {
  auto o = std::make_shared<GdiRegionObject>();
  o->region = std::move(r);
  return static_cast<HRGN>(gdiRegister(o));
}

// Coordinates beyond ±2^27 are clamped, as GDI limits its device space.
LONG clampCoord(LONG v) { return std::clamp<LONG>(v, -(1 << 27), 1 << 27); }

}  // namespace

// Clamps the points, scans them into one-row boxes and merges those into bands. Counts must not be
// negative: they are added up as size_t, where a negative one would wrap. CreatePolyPolygonRgn
// checks this before it calls.
bool gdiRegionFromPolygons(const POINT* pts, const int* counts, int polygons, int fillMode, GdiRegion& out, int yMin,
                           int yMax) {
  constexpr long kMaxRows = 1L << 22;
  std::vector<GdiFPoint> fp;
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) total += static_cast<size_t>(counts[i]);
  fp.reserve(total);
  // Seeded the wrong way round on purpose: with no points the height below comes out negative,
  // passes the limit, and the result is an empty region instead of an error.
  long top = yMax, bottom = yMin;
  for (size_t i = 0; i < total; ++i) {
    fp.push_back(GdiFPoint{static_cast<double>(clampCoord(pts[i].x)), static_cast<double>(clampCoord(pts[i].y))});
    top = std::min<long>(top, clampCoord(pts[i].y));
    bottom = std::max<long>(bottom, clampCoord(pts[i].y));
  }
  // Only rows inside [yMin, yMax) count. A shape from y = 0 to 5,000,000 exceeds 4,194,304 and
  // fails with the default range, but passes when the caller asks for rows 0 to 1000. The test
  // comes before the scan, so no boxes are built for a shape that is refused.
  if (std::min<long>(bottom, yMax) - std::max<long>(top, yMin) > kMaxRows) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  std::vector<pixman_box32_t> boxes;
  gdiScanPolygons(fp.data(), counts, polygons, fillMode, yMin, yMax,
                  [&](int y, int x0, int x1) { boxes.push_back(pixman_box32_t{x0, y, x1, y + 1}); });
  gdiRegionFromRowBoxes(out, boxes);
  return true;
}

// The boxes of one row must be adjacent and in the same left-to-right order in each row, because
// rows are compared box by box. Rows 0 and 1 covering [2,5) and row 2 covering [2,6) become two
// boxes: x 2..5, y 0..2 and x 2..6, y 2..3.
void gdiRegionFromRowBoxes(GdiRegion& r, std::vector<pixman_box32_t>& boxes) {
  // Merge rows that repeat the row above into taller boxes.
  std::vector<pixman_box32_t> merged;
  merged.reserve(boxes.size());
  size_t i = 0;
  // The range [prevStart, prevEnd) in `merged` is the band that may still grow; it is empty before
  // the first row.
  size_t prevStart = 0, prevEnd = 0;
  while (i < boxes.size()) {
    size_t j = i;
    while (j < boxes.size() && boxes[j].y1 == boxes[i].y1) ++j;
    // A row joins the band only if it has as many boxes and starts exactly where the band ends.
    // The y2 test keeps equal rows with a gap between them apart: row 3 and row 5 must not become
    // one box that also covers row 4.
    bool same = prevEnd > prevStart && (prevEnd - prevStart) == (j - i) && merged[prevStart].y2 == boxes[i].y1;
    for (size_t k = 0; same && k < j - i; ++k)
      same = merged[prevStart + k].x1 == boxes[i + k].x1 && merged[prevStart + k].x2 == boxes[i + k].x2;
    if (same) {
      for (size_t k = prevStart; k < prevEnd; ++k) merged[k].y2 = boxes[i].y2;
    } else {
      prevStart = merged.size();
      merged.insert(merged.end(), boxes.begin() + static_cast<ptrdiff_t>(i), boxes.begin() + static_cast<ptrdiff_t>(j));
      prevEnd = merged.size();
    }
    i = j;
  }
  r.setRects(merged.data(), static_cast<int>(merged.size()));
}

// Corners may come in either order: (10, 20, 0, 5) gives the region 0..10 by 5..20. Equal edges
// are accepted and give a region without pixels.
HRGN CreateRectRgn(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  return make(GdiRegion(clampCoord(l), clampCoord(t), clampCoord(r), clampCoord(b)));
}
HRGN CreateRectRgnIndirect(const RECT* r) { return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : fail(); }

HRGN CreatePolyPolygonRgn(const POINT* pts, const INT* counts, int polygons, int fillMode) {
  if (!pts || !counts || polygons < 1 || polygons > kMaxPoints) return fail();
  if (fillMode != ALTERNATE && fillMode != WINDING) return fail();
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    // Each count is bounded before it is added, so one huge or negative count can't distort the
    // total that is tested after the loop.
    if (counts[i] < 0 || counts[i] > kMaxPoints) return fail();
    total += static_cast<size_t>(counts[i]);
  }
  if (total > static_cast<size_t>(kMaxPoints)) return fail();
  GdiRegion r;
  // The failing call has already set ERROR_NOT_ENOUGH_MEMORY; going through fail() here would
  // overwrite it with ERROR_INVALID_PARAMETER.
  if (!gdiRegionFromPolygons(pts, counts, polygons, fillMode, r)) return nullptr;
  return make(std::move(r));
}

HRGN CreatePolygonRgn(const POINT* pts, int n, int fillMode) {
  if (n < 0) return fail();
  INT c = n;
  return CreatePolyPolygonRgn(pts, &c, 1, fillMode);
}

namespace {

// `rows(y, x0, x1)` tells whether row y has pixels and sets the half-open range x0..x1 if so. The
// two are left uninitialised, so they may be read only after it returned true.
template <class Rows>
HRGN fromRows(int t, int b, const Rows& rows) {
  std::vector<pixman_box32_t> boxes;
  for (int y = t; y < b; ++y) {
    int x0, x1;
    if (rows(y, x0, x1)) boxes.push_back(pixman_box32_t{x0, y, x1, y + 1});
  }
  GdiRegion r;
  gdiRegionFromRowBoxes(r, boxes);
  return make(std::move(r));
}

}  // namespace

HRGN CreateEllipticRgn(int l, int t, int r, int b) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  // The height is held to 1,048,576 rows since fromRows makes a box for each row before any
  // merging; the width costs nothing per pixel and may reach 2^27.
  if (static_cast<long>(b) - t > (1 << 20) || static_cast<long>(r) - l > (1 << 27)) return fail();
  return fromRows(t, b, GdiEllipseRows(l, t, r, b));
}
HRGN CreateEllipticRgnIndirect(const RECT* r) {
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : fail();
}
HRGN CreateRoundRectRgn(int l, int t, int r, int b, int w, int h) {
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  if (static_cast<long>(b) - t > (1 << 20) || static_cast<long>(r) - l > (1 << 27)) return fail();
  return fromRows(t, b, GdiRoundRectRows{l, t, r, b, w, h});
}

// The destination must be an existing region; its content is replaced and its handle stays the
// same. On ERROR it is left as it was.
int CombineRgn(HRGN dst, HRGN a, HRGN b, int mode) {
  auto d = region(dst), ra = region(a);
  if (!d || !ra || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  // The work is done on a copy of the first source, so the destination may be the same handle as
  // either source: CombineRgn(a, a, b, RGN_DIFF) still reads both operands unchanged.
  GdiRegion result(ra->region);
  if (mode != RGN_COPY) {
    // The second source is looked up only here, so RGN_COPY works with a null or stale second
    // handle.
    auto rb = region(b);
    if (!rb) return ERROR;
    switch (mode) {
      case RGN_AND: result.intersect(rb->region); break;
      case RGN_OR: result.unite(rb->region); break;
      case RGN_XOR: result.exclusiveOr(rb->region); break;
      case RGN_DIFF: result.subtract(rb->region); break;
      default: break;
    }
  }
  d->region = std::move(result);
  return d->region.kind();
}

BOOL SetRectRgn(HRGN h, int l, int t, int r, int b) {
  auto o = region(h);
  if (!o) return FALSE;
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  o->region = GdiRegion(clampCoord(l), clampCoord(t), clampCoord(r), clampCoord(b));
  return TRUE;
}

int OffsetRgn(HRGN h, int dx, int dy) {
  auto o = region(h);
  if (!o) return ERROR;
  RECT b = o->region.box();
  // All four edges of the bounding box are tested before anything moves, so a refused offset
  // leaves the region untouched. A right edge at 134,217,000 moved by 1000 would pass 2^27 =
  // 134,217,728 and gives ERROR. An empty region has no edges to test.
  if (!o->region.empty() && (std::abs(static_cast<long>(b.left) + dx) > (1 << 27) ||
                             std::abs(static_cast<long>(b.right) + dx) > (1 << 27) ||
                             std::abs(static_cast<long>(b.top) + dy) > (1 << 27) ||
                             std::abs(static_cast<long>(b.bottom) + dy) > (1 << 27)))
    return ERROR;
  o->region.offset(dx, dy);
  return o->region.kind();
}

int GetRgnBox(HRGN h, LPRECT out) {
  auto o = region(h);
  if (!o || !out) return ERROR;
  *out = o->region.box();
  return o->region.kind();
}

BOOL PtInRegion(HRGN h, int x, int y) {
  auto o = region(h);
  return o && o->region.contains(x, y) ? TRUE : FALSE;
}

BOOL RectInRegion(HRGN h, const RECT* r) {
  auto o = region(h);
  if (!o || !r) return FALSE;
  // The rectangle may be given with its sides reversed; they are put in order before the overlap
  // test.
  int l = std::min(r->left, r->right), rt = std::max(r->left, r->right);
  int t = std::min(r->top, r->bottom), b = std::max(r->top, r->bottom);
  return o->region.overlaps(l, t, rt, b) ? TRUE : FALSE;
}

BOOL EqualRgn(HRGN a, HRGN b) {
  auto ra = region(a), rb = region(b);
  if (!ra || !rb) return ERROR;
  return ra->region == rb->region ? TRUE : FALSE;
}

// ---- painting regions ----------------------------------------------------------------------------
namespace {

GdiRegion toDeviceRegion(const GdiDc& dc, const GdiRegion& logical) {
  GdiRegion r(logical);
  // Without scaling a plain shift is exact and keeps the rectangles as they are. With a viewport
  // origin of 10 and a window origin of 4, x 0..5 becomes 6..11.
  if (dc.unscaled()) {
    r.offset(dc.st.viewportOrg.x - dc.st.windowOrg.x, dc.st.viewportOrg.y - dc.st.windowOrg.y);
    return r;
  }
  int n = 0;
  const pixman_box32_t* b = r.rects(&n);
  std::vector<pixman_box32_t> out;
  for (int i = 0; i < n; ++i) {
    // Both corners are mapped and then sorted, as a mapping may flip an axis: y 0..10 with y
    // pointing up can become 0..-10, stored as -10..0. Boxes that shrink to no width or height are
    // dropped.
    POINT a = dc.toDevice(POINT{b[i].x1, b[i].y1}), c = dc.toDevice(POINT{b[i].x2, b[i].y2});
    pixman_box32_t m{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    if (m.x1 < m.x2 && m.y1 < m.y2) out.push_back(m);
  }
  GdiRegion d;
  d.setRects(out.data(), static_cast<int>(out.size()));
  return d;
}

// The header is four DWORDs and a RECT, 32 bytes, followed by 16 bytes for each rectangle. A
// region of three rectangles takes 32 + 48 = 80 bytes.
void putRgnData(GdiEmfBody& body, const GdiRegion& r) {
  int n = 0;
  const pixman_box32_t* b = r.rects(&n);
  RECT box = r.box();
  body.put(static_cast<DWORD>(32));
  body.put(static_cast<DWORD>(1));
  body.put(static_cast<DWORD>(n));
  body.put(static_cast<DWORD>(n * 16));
  body.put(box);
  for (int i = 0; i < n; ++i) body.put(RECT{b[i].x1, b[i].y1, b[i].x2, b[i].y2});
}

// Expects the region in logical units, before toDeviceRegion. The field order is fixed: bounds,
// byte count of the region data, brush index if there is one, frame size if there is one, then the
// data itself. Callers pass a null brush for records that carry no index.
void recordRegion(GdiDc& dc, DWORD type, const GdiRegion& r, const DWORD* brush, SIZE frame, bool hasFrame) {
  GdiEmfBody data;
  putRgnData(data, r);
  GdiEmfBody body;
  body.put(r.box());
  body.put(static_cast<DWORD>(data.bytes.size()));
  if (brush) body.put(*brush);
  if (hasFrame) body.put(frame);
  body.putBytes(data.bytes.data(), data.bytes.size());
  gdiEmfRecord(dc, type, body.bytes.data(), body.bytes.size());
  RECT b = r.box();
  if (hasFrame) b = RECT{b.left - frame.cx, b.top - frame.cy, b.right + frame.cx, b.bottom + frame.cy};
  gdiEmfBounds(dc, b);
}

}  // namespace

void gdiEmfPutRegionData(GdiEmfBody& body, const GdiRegion& r) { putRgnData(body, r); }

BOOL FillRgn(HDC h, HRGN rgn, HBRUSH hb) {
  auto dc = gdiLookupDc(h);
  auto r = region(rgn);
  auto brush = gdiLookup<GdiBrush>(hb, OBJ_BRUSH);
  if (!dc || !r || !brush) return FALSE;
  if (dc->emf) {
    // The index is needed first because it is written inside the record that follows.
    DWORD index = gdiEmfObjectIndex(*dc, hb, *brush);
    recordRegion(*dc, EMR_FILLRGN, r->region, &index, SIZE{0, 0}, false);
  }
  gdiRenderRegion(*dc, toDeviceRegion(*dc, r->region), *brush, dc->st.rop2);
  return TRUE;
}

BOOL PaintRgn(HDC h, HRGN rgn) {
  auto dc = gdiLookupDc(h);
  auto r = region(rgn);
  if (!dc || !r) return FALSE;
  if (dc->emf) recordRegion(*dc, EMR_PAINTRGN, r->region, nullptr, SIZE{0, 0}, false);
  gdiRenderRegion(*dc, toDeviceRegion(*dc, r->region), *dc->st.brush, dc->st.rop2);
  return TRUE;
}

BOOL InvertRgn(HDC h, HRGN rgn) {
  auto dc = gdiLookupDc(h);
  auto r = region(rgn);
  if (!dc || !r) return FALSE;
  if (dc->emf) recordRegion(*dc, EMR_INVERTRGN, r->region, nullptr, SIZE{0, 0}, false);
  gdiRenderInvert(*dc, toDeviceRegion(*dc, r->region));
  return TRUE;
}

namespace {

// The points whose n-long run to the right (or down) lies inside r: built by
// doubling, so the cost grows with log n.
GdiRegion runsInside(const GdiRegion& r, int n, bool across) {
  // Shifts by -by, so a point p is in the result exactly when p + by is in g. Intersecting with it
  // therefore asks about a place further along the run.
  auto shifted = [across](const GdiRegion& g, int by) {
    GdiRegion m(g);
    m.offset(across ? -by : 0, across ? 0 : -by);
    return m;
  };
  // `power` holds the starts of runs of powerLen, `acc` those of runs of accLen. For n = 5, binary
  // 101, acc takes the runs of 1, power doubles to 2 and then 4, and acc keeps the points where a
  // run of 4 begins one further on: 1 + 4 = 5.
  GdiRegion power(r), acc;
  int powerLen = 1, accLen = 0;
  while (n > 0) {
    if (n & 1) {
      // `acc` starts out empty, and intersecting with an empty region would stay empty, so the
      // first set bit assigns.
      if (accLen == 0) {
        acc = power;
      } else {
        acc.intersect(shifted(power, accLen));
      }
      accLen += powerLen;
    }
    n >>= 1;
    if (n) {
      power.intersect(shifted(power, powerLen));
      powerLen *= 2;
    }
  }
  return acc;
}

}  // namespace

GdiRegion gdiFrameOfRegion(const GdiRegion& r, int w, int hgt) {
  // The inside: points whose neighbours up to w across and h down, both ways, are in the region.
  GdiRegion across = runsInside(r, 2 * w + 1, true);
  // A run is known by its first point, so the result is moved by w to name the middle. For x 0..10
  // and w = 2, runs of 5 start in 0..6, their middles lie in 2..8, and the frame keeps columns 0,
  // 1, 8 and 9.
  across.offset(w, 0);
  GdiRegion down = runsInside(r, 2 * hgt + 1, false);
  down.offset(0, hgt);
  GdiRegion frame(r);
  across.intersect(down);
  frame.subtract(across);
  return frame;
}

BOOL FrameRgn(HDC h, HRGN rgn, HBRUSH hb, int w, int hgt) {
  auto dc = gdiLookupDc(h);
  auto r = region(rgn);
  auto brush = gdiLookup<GdiBrush>(hb, OBJ_BRUSH);
  if (!dc || !r || !brush) return FALSE;
  if (w <= 0 || hgt <= 0 || w > 4096 || hgt > 4096) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (dc->emf) {
    DWORD index = gdiEmfObjectIndex(*dc, hb, *brush);
    recordRegion(*dc, EMR_FRAMERGN, r->region, &index, SIZE{w, hgt}, true);
  }
  // The frame is worked out in logical units and mapped afterwards, so its thickness scales with
  // the region. The metafile record above keeps the whole region plus w and h instead of this
  // result.
  gdiRenderRegion(*dc, toDeviceRegion(*dc, gdiFrameOfRegion(r->region, w, hgt)), *brush, dc->st.rop2);
  return TRUE;
}

// ---- clipping ---------------------------------------------------------------------------------------
namespace {

// The DC's device area in device coordinates (the base of exclusions).
GdiRegion deviceArea(const GdiDc& dc) {
  // gdiDeviceArea includes the DC's origin, while the clip in `st.clip` is kept without it. Taking
  // the origin off here makes the two fit to be combined.
  GdiRegion whole = gdiDeviceArea(dc);
  whole.offset(-dc.origin.x, -dc.origin.y);
  return whole;
}

int clipKind(const GdiDc& dc) {
  GdiRegion c = gdiDeviceClip(dc);
  return c.kind();
}

// Must be given the caller's region and mode, not the combined clip, so that playback repeats the
// same step. No region is written as a data size of 0 with RGN_COPY, which removes the clip.
void recordClip(GdiDc& dc, int mode, const GdiRegion* r) {
  if (!dc.emf) return;
  GdiEmfBody body;
  if (r) {
    GdiEmfBody data;
    putRgnData(data, *r);
    body.put(static_cast<DWORD>(data.bytes.size()));
    body.put(static_cast<DWORD>(mode));
    body.putBytes(data.bytes.data(), data.bytes.size());
  } else {
    body.put(static_cast<DWORD>(0));
    body.put(static_cast<DWORD>(RGN_COPY));
  }
  gdiEmfRecord(dc, EMR_EXTSELECTCLIPRGN, body.bytes.data(), body.bytes.size());
}

}  // namespace

int ExtSelectClipRgn(HDC h, HRGN rgn, int mode) {
  auto dc = gdiLookupDc(h);
  if (!dc) return ERROR;
  if (!rgn) {
    // A null region means "no clip", which makes sense only as a replacement; with the combining
    // modes it is an error.
    if (mode != RGN_COPY) return ERROR;
    recordClip(*dc, RGN_COPY, nullptr);
    dc->st.clip.reset();
    return clipKind(*dc);
  }
  auto r = region(rgn);
  if (!r || mode < RGN_AND || mode > RGN_COPY) return ERROR;
  recordClip(*dc, mode, &r->region);
  // Combining needs something to start from, so a DC without a clip counts as clipped to its whole
  // area: RGN_DIFF with the left half of a 100-wide area leaves 50..100. The region is used in
  // device units, without toDevice.
  GdiRegion base = dc->st.clip ? *dc->st.clip : deviceArea(*dc);
  switch (mode) {
    case RGN_COPY: base = r->region; break;
    case RGN_AND: base.intersect(r->region); break;
    case RGN_OR: base.unite(r->region); break;
    case RGN_XOR: base.exclusiveOr(r->region); break;
    case RGN_DIFF: base.subtract(r->region); break;
    default: break;
  }
  dc->st.clip = std::move(base);
  return clipKind(*dc);
}

int SelectClipRgn(HDC h, HRGN rgn) { return ExtSelectClipRgn(h, rgn, RGN_COPY); }

int GetClipRgn(HDC h, HRGN out) {
  auto dc = gdiLookupDc(h);
  auto r = region(out);
  if (!dc || !r) return -1;
  // Returns 0 and leaves the caller's region untouched when no clip is set; 1 means it was filled
  // in, -1 a bad handle.
  if (!dc->st.clip) return 0;
  r->region = *dc->st.clip;
  return 1;
}

int GetClipBox(HDC h, LPRECT out) {
  auto dc = gdiLookupDc(h);
  if (!dc || !out) return ERROR;
  GdiRegion c = gdiDeviceClip(*dc);
  RECT b = c.box();
  // Answered before the conversion, which could turn an empty box into other coordinates than
  // zeros when the origins are shifted.
  if (c.empty()) {
    *out = RECT{0, 0, 0, 0};
    return NULLREGION;
  }
  // Back to logical units.
  double l = dc->toLogicalX(b.left - dc->origin.x), t = dc->toLogicalY(b.top - dc->origin.y);
  double r = dc->toLogicalX(b.right - dc->origin.x), bt = dc->toLogicalY(b.bottom - dc->origin.y);
  *out = RECT{static_cast<LONG>(std::lround(std::min(l, r))), static_cast<LONG>(std::lround(std::min(t, bt))),
              static_cast<LONG>(std::lround(std::max(l, r))), static_cast<LONG>(std::lround(std::max(t, bt)))};
  return c.kind();
}

int IntersectClipRect(HDC h, int l, int t, int r, int b) {
  auto dc = gdiLookupDc(h);
  if (!dc) return ERROR;
  if (dc->emf) gdiEmfRecordStruct(*dc, EMR_INTERSECTCLIPRECT, RECT{l, t, r, b});
  POINT a = dc->toDevice(POINT{l, t}), c = dc->toDevice(POINT{r, b});
  GdiRegion rect(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y));
  // With no clip set the rectangle itself becomes the clip. ExcludeClipRect can't do the same and
  // has to start from the device area, as there would be nothing to subtract from.
  if (dc->st.clip) dc->st.clip->intersect(rect);
  else dc->st.clip = rect;
  return clipKind(*dc);
}

int ExcludeClipRect(HDC h, int l, int t, int r, int b) {
  auto dc = gdiLookupDc(h);
  if (!dc) return ERROR;
  if (dc->emf) gdiEmfRecordStruct(*dc, EMR_EXCLUDECLIPRECT, RECT{l, t, r, b});
  POINT a = dc->toDevice(POINT{l, t}), c = dc->toDevice(POINT{r, b});
  GdiRegion rect(std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y));
  if (!dc->st.clip) dc->st.clip = deviceArea(*dc);
  dc->st.clip->subtract(rect);
  return clipKind(*dc);
}

int OffsetClipRgn(HDC h, int dx, int dy) {
  auto dc = gdiLookupDc(h);
  if (!dc) return ERROR;
  if (dc->emf) gdiEmfRecordStruct(*dc, EMR_OFFSETCLIPRGN, POINT{dx, dy});
  if (dc->st.clip) dc->st.clip->offset(dx, dy);
  return clipKind(*dc);
}

BOOL PtVisible(HDC h, int x, int y) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  POINT d = dc->toDevice(POINT{x, y});
  // Logical point to device units, then the DC's origin is added, because gdiDeviceClip works in
  // the target's coordinates. GetClipBox takes the same path backwards.
  return gdiDeviceClip(*dc).contains(d.x + dc->origin.x, d.y + dc->origin.y) ? TRUE : FALSE;
}

BOOL RectVisible(HDC h, const RECT* r) {
  auto dc = gdiLookupDc(h);
  if (!dc || !r) return FALSE;
  POINT a = dc->toDevice(POINT{r->left, r->top}), c = dc->toDevice(POINT{r->right, r->bottom});
  return gdiDeviceClip(*dc).overlaps(std::min(a.x, c.x) + dc->origin.x, std::min(a.y, c.y) + dc->origin.y,
                                     std::max(a.x, c.x) + dc->origin.x, std::max(a.y, c.y) + dc->origin.y)
             ? TRUE
             : FALSE;
}
