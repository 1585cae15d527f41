// The drawing calls: lines, polygons, boxes, arcs, rectangles and pixels. Each
// call records itself on metafile DCs, adds to an open path, or renders.

#include <algorithm>
#include <cmath>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_emf_record.h"
#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/gdi/gdi_path.h"
#include "platform/win32/gdi/gdi_raster.h"
#include "platform/win32/gdi/gdi_render.h"

namespace {

constexpr int kMaxPoints = 1 << 24;

BOOL invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

bool inPath(const GdiDc& dc) { return dc.path && dc.path->open; }

void pathLineTo(GdiDc& dc, POINT p) {
  auto& path = *dc.path;
  if (path.figures.empty() || path.figures.back().closed) path.moveTo(dc.st.current);
  path.lineTo(p);
}

void pathFigure(GdiDc& dc, const POINT* pts, size_t n, bool closed) {
  if (n == 0) return;
  dc.path->moveTo(pts[0]);
  for (size_t i = 1; i < n; ++i) dc.path->lineTo(pts[i]);
  if (closed) dc.path->close();
}

GdiFigure toDevice(const GdiDc& dc, const POINT* pts, size_t n) {
  GdiFigure f(n);
  for (size_t i = 0; i < n; ++i)
    f[i] = GdiFPoint{dc.toDeviceX(pts[i].x), dc.toDeviceY(pts[i].y)};
  return f;
}

void recordPoly(GdiDc& dc, DWORD type, const POINT* pts, size_t n) {
  GdiEmfBody body;
  RECT b{0, 0, 0, 0};
  if (n) {
    b = RECT{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (size_t i = 1; i < n; ++i) {
      b.left = std::min(b.left, pts[i].x);
      b.top = std::min(b.top, pts[i].y);
      b.right = std::max(b.right, pts[i].x);
      b.bottom = std::max(b.bottom, pts[i].y);
    }
  }
  body.put(b);
  body.put(static_cast<DWORD>(n));
  body.putBytes(pts, n * sizeof(POINT));
  gdiEmfRecord(dc, type, body.bytes.data(), body.bytes.size());
  gdiEmfBoundsPoints(dc, pts, n, dc.st.pen ? dc.st.pen->width : 1);
}

// Flattens a cubic Bézier into points after p0.
void flattenBezier(POINT p0, POINT p1, POINT p2, POINT p3, std::vector<POINT>& out) {
  double len = std::hypot(p1.x - p0.x, p1.y - p0.y) + std::hypot(p2.x - p1.x, p2.y - p1.y) +
               std::hypot(p3.x - p2.x, p3.y - p2.y);
  int steps = std::clamp(static_cast<int>(len / 4), 2, 256);
  for (int i = 1; i <= steps; ++i) {
    double t = static_cast<double>(i) / steps, u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    POINT p{static_cast<LONG>(std::lround(a * p0.x + b * p1.x + c * p2.x + d * p3.x)),
            static_cast<LONG>(std::lround(a * p0.y + b * p1.y + c * p2.y + d * p3.y))};
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
  }
}

void strokeOpen(GdiDc& dc, const POINT* pts, size_t n) {
  gdiRenderStroke(dc, {toDevice(dc, pts, n)}, {false}, *dc.st.pen);
}

}  // namespace

BOOL LineTo(HDC h, int x, int y) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  POINT to{x, y};
  if (dc->emf) {
    gdiEmfRecordStruct(*dc, EMR_LINETO, to);
    POINT both[2] = {dc->st.current, to};
    gdiEmfBoundsPoints(*dc, both, 2, dc->st.pen->width);
  }
  if (inPath(*dc)) {
    pathLineTo(*dc, to);
  } else {
    POINT seg[2] = {dc->st.current, to};
    strokeOpen(*dc, seg, 2);
  }
  dc->st.current = to;
  return TRUE;
}

BOOL Polyline(HDC h, const POINT* pts, int n) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (!pts || n < 2 || n > kMaxPoints) return invalid();
  if (dc->emf) recordPoly(*dc, EMR_POLYLINE, pts, static_cast<size_t>(n));
  if (inPath(*dc)) pathFigure(*dc, pts, static_cast<size_t>(n), false);
  else strokeOpen(*dc, pts, static_cast<size_t>(n));
  return TRUE;
}

BOOL PolylineTo(HDC h, const POINT* pts, DWORD n) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (!pts || n < 1 || n > static_cast<DWORD>(kMaxPoints)) return invalid();
  if (dc->emf) recordPoly(*dc, EMR_POLYLINETO, pts, n);
  if (inPath(*dc)) {
    for (DWORD i = 0; i < n; ++i) pathLineTo(*dc, pts[i]);
  } else {
    std::vector<POINT> all{dc->st.current};
    all.insert(all.end(), pts, pts + n);
    strokeOpen(*dc, all.data(), all.size());
  }
  dc->st.current = pts[n - 1];
  return TRUE;
}

BOOL PolyPolygon(HDC h, const POINT* pts, const INT* counts, int polygons) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (!pts || !counts || polygons < 1 || polygons > kMaxPoints) return invalid();
  size_t total = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 2 || counts[i] > kMaxPoints) return invalid();
    total += static_cast<size_t>(counts[i]);
    if (total > static_cast<size_t>(kMaxPoints)) return invalid();
  }
  if (dc->emf) {
    GdiEmfBody body;
    RECT b{pts[0].x, pts[0].y, pts[0].x, pts[0].y};
    for (size_t i = 0; i < total; ++i) {
      b.left = std::min(b.left, pts[i].x);
      b.top = std::min(b.top, pts[i].y);
      b.right = std::max(b.right, pts[i].x);
      b.bottom = std::max(b.bottom, pts[i].y);
    }
    body.put(b);
    body.put(static_cast<DWORD>(polygons));
    body.put(static_cast<DWORD>(total));
    body.putBytes(counts, sizeof(INT) * static_cast<size_t>(polygons));
    body.putBytes(pts, sizeof(POINT) * total);
    gdiEmfRecord(*dc, EMR_POLYPOLYGON, body.bytes.data(), body.bytes.size());
    gdiEmfBoundsPoints(*dc, pts, total, dc->st.pen->width);
  }
  std::vector<GdiFigure> figs;
  std::vector<bool> closed;
  const POINT* p = pts;
  for (int i = 0; i < polygons; ++i) {
    if (inPath(*dc)) pathFigure(*dc, p, static_cast<size_t>(counts[i]), true);
    figs.push_back(toDevice(*dc, p, static_cast<size_t>(counts[i])));
    closed.push_back(true);
    p += counts[i];
  }
  if (inPath(*dc)) return TRUE;
  gdiRenderFill(*dc, figs, dc->st.polyFillMode, *dc->st.brush, dc->st.rop2);
  gdiRenderStroke(*dc, figs, closed, *dc->st.pen);
  return TRUE;
}

BOOL Polygon(HDC h, const POINT* pts, int n) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (!pts || n < 2 || n > kMaxPoints) return invalid();
  if (dc->emf) recordPoly(*dc, EMR_POLYGON, pts, static_cast<size_t>(n));
  if (inPath(*dc)) {
    pathFigure(*dc, pts, static_cast<size_t>(n), true);
    return TRUE;
  }
  std::vector<GdiFigure> figs{toDevice(*dc, pts, static_cast<size_t>(n))};
  gdiRenderFill(*dc, figs, dc->st.polyFillMode, *dc->st.brush, dc->st.rop2);
  gdiRenderStroke(*dc, figs, {true}, *dc->st.pen);
  return TRUE;
}

BOOL PolyBezier(HDC h, const POINT* pts, DWORD n) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (!pts || n < 4 || (n - 1) % 3 != 0 || n > static_cast<DWORD>(kMaxPoints)) return invalid();
  if (dc->emf) recordPoly(*dc, EMR_POLYBEZIER, pts, n);
  std::vector<POINT> flat{pts[0]};
  for (DWORD i = 1; i + 2 < n; i += 3) flattenBezier(flat.back(), pts[i], pts[i + 1], pts[i + 2], flat);
  if (inPath(*dc)) pathFigure(*dc, flat.data(), flat.size(), false);
  else strokeOpen(*dc, flat.data(), flat.size());
  return TRUE;
}

BOOL PolyBezierTo(HDC h, const POINT* pts, DWORD n) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (!pts || n < 3 || n % 3 != 0 || n > static_cast<DWORD>(kMaxPoints)) return invalid();
  if (dc->emf) recordPoly(*dc, EMR_POLYBEZIERTO, pts, n);
  std::vector<POINT> flat{dc->st.current};
  for (DWORD i = 0; i + 2 < n; i += 3) flattenBezier(flat.back(), pts[i], pts[i + 1], pts[i + 2], flat);
  if (inPath(*dc)) {
    for (size_t i = 1; i < flat.size(); ++i) pathLineTo(*dc, flat[i]);
  } else {
    strokeOpen(*dc, flat.data(), flat.size());
  }
  dc->st.current = pts[n - 1];
  return TRUE;
}

namespace {

BOOL box(HDC h, int kind, int l, int t, int r, int b, int cw, int ch) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (dc->emf) {
    RECT rc{l, t, r, b};
    if (kind == 0) gdiEmfRecordStruct(*dc, EMR_RECTANGLE, rc);
    else if (kind == 1) gdiEmfRecordStruct(*dc, EMR_ELLIPSE, rc);
    else {
      struct {
        RECT box;
        SIZE corner;
      } rr{rc, SIZE{cw, ch}};
      gdiEmfRecordStruct(*dc, EMR_ROUNDRECT, rr);
    }
    gdiEmfBounds(*dc, RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
  }
  if (inPath(*dc)) {
    RECT rc{std::min(l, r), std::min(t, b), std::max(l, r) - 1, std::max(t, b) - 1};
    if (kind == 0) {
      POINT p[4] = {{rc.left, rc.top}, {rc.right, rc.top}, {rc.right, rc.bottom}, {rc.left, rc.bottom}};
      pathFigure(*dc, p, 4, true);
    } else {
      auto arc = gdiBoxOutline(kind, rc, cw, ch);
      std::vector<POINT> p;
      for (auto& q : arc) p.push_back(POINT{static_cast<LONG>(std::lround(q.x)), static_cast<LONG>(std::lround(q.y))});
      pathFigure(*dc, p.data(), p.size(), true);
    }
    return TRUE;
  }
  POINT a = dc->toDevice(POINT{l, t}), c = dc->toDevice(POINT{r, b});
  gdiRenderBox(*dc, kind, RECT{a.x, a.y, c.x, c.y}, cw, ch);
  return TRUE;
}

// Arc (0), chord (1) and pie (2).
BOOL arcShape(HDC h, DWORD type, int kind, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  if (dc->emf) {
    struct {
      RECT box;
      POINT start, end;
    } rec{RECT{l, t, r, b}, POINT{xs, ys}, POINT{xe, ye}};
    gdiEmfRecordStruct(*dc, type, rec);
    gdiEmfBounds(*dc, RECT{std::min(l, r), std::min(t, b), std::max(l, r), std::max(t, b)});
  }
  if (r < l) std::swap(l, r);
  if (b < t) std::swap(t, b);
  auto arc = gdiArcPoints(l, t, r - 1, b - 1, xs, ys, xe, ye);
  if (kind == 2) arc.insert(arc.begin(), GdiFPoint{(double(l) + r - 1) / 2, (double(t) + b - 1) / 2});
  if (inPath(*dc)) {
    std::vector<POINT> p;
    for (auto& q : arc) p.push_back(POINT{static_cast<LONG>(std::lround(q.x)), static_cast<LONG>(std::lround(q.y))});
    pathFigure(*dc, p.data(), p.size(), kind != 0);
    return TRUE;
  }
  for (auto& q : arc) {
    q = GdiFPoint{dc->toDeviceX(q.x), dc->toDeviceY(q.y)};
  }
  std::vector<GdiFigure> figs{arc};
  if (kind != 0) gdiRenderFill(*dc, figs, ALTERNATE, *dc->st.brush, dc->st.rop2);
  gdiRenderStroke(*dc, figs, {kind != 0}, *dc->st.pen);
  return TRUE;
}

}  // namespace

BOOL Rectangle(HDC h, int l, int t, int r, int b) { return box(h, 0, l, t, r, b, 0, 0); }
BOOL Ellipse(HDC h, int l, int t, int r, int b) { return box(h, 1, l, t, r, b, 0, 0); }
BOOL RoundRect(HDC h, int l, int t, int r, int b, int w, int hh) { return box(h, 2, l, t, r, b, w, hh); }
BOOL Arc(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arcShape(h, EMR_ARC, 0, l, t, r, b, xs, ys, xe, ye);
}
BOOL Chord(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arcShape(h, EMR_CHORD, 1, l, t, r, b, xs, ys, xe, ye);
}
BOOL Pie(HDC h, int l, int t, int r, int b, int xs, int ys, int xe, int ye) {
  return arcShape(h, EMR_PIE, 2, l, t, r, b, xs, ys, xe, ye);
}

namespace {

// A rectangle in device coordinates as a region, or nothing for an empty one.
GdiRegion deviceRect(const GdiDc& dc, const RECT& r) {
  POINT a = dc.toDevice(POINT{r.left, r.top}), b = dc.toDevice(POINT{r.right, r.bottom});
  return GdiRegion(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
}

// Rectangle fills go into metafiles as region fills.
void recordRegionFill(GdiDc& dc, const RECT& r, HBRUSH hb, const GdiBrush& brush);

}  // namespace

int FillRect(HDC h, const RECT* r, HBRUSH hb) {
  auto dc = gdiLookupDc(h);
  if (!dc) return 0;
  auto brush = gdiLookup<GdiBrush>(hb, OBJ_BRUSH);
  if (!r || !brush) return 0;
  if (dc->emf) recordRegionFill(*dc, *r, hb, *brush);
  gdiRenderRegion(*dc, deviceRect(*dc, *r), *brush, R2_COPYPEN);
  return 1;
}

int FrameRect(HDC h, const RECT* r, HBRUSH hb) {
  auto dc = gdiLookupDc(h);
  if (!dc) return 0;
  auto brush = gdiLookup<GdiBrush>(hb, OBJ_BRUSH);
  if (!r || !brush) return 0;
  if (r->right <= r->left || r->bottom <= r->top) return 1;
  RECT inner{r->left + 1, r->top + 1, r->right - 1, r->bottom - 1};
  if (dc->emf) {
    RECT sides[4] = {{r->left, r->top, r->right, r->top + 1},
                     {r->left, r->bottom - 1, r->right, r->bottom},
                     {r->left, r->top + 1, r->left + 1, r->bottom - 1},
                     {r->right - 1, r->top + 1, r->right, r->bottom - 1}};
    for (auto& s : sides)
      if (s.right > s.left && s.bottom > s.top) recordRegionFill(*dc, s, hb, *brush);
  }
  GdiRegion frame = deviceRect(*dc, *r);
  frame.subtract(deviceRect(*dc, inner));
  gdiRenderRegion(*dc, frame, *brush, R2_COPYPEN);
  return 1;
}

BOOL InvertRect(HDC h, const RECT* r) {
  auto dc = gdiLookupDc(h);
  if (!dc || !r) return FALSE;
  if (dc->emf) {
    // An inverted rectangle is recorded as a region inversion.
    GdiEmfBody body;
    body.put(*r);
    body.put(static_cast<DWORD>(32 + 16));
    body.put(static_cast<DWORD>(32));  // RGNDATAHEADER.dwSize
    body.put(static_cast<DWORD>(1));   // RDH_RECTANGLES
    body.put(static_cast<DWORD>(1));
    body.put(static_cast<DWORD>(16));
    body.put(*r);
    body.put(*r);
    gdiEmfRecord(*dc, EMR_INVERTRGN, body.bytes.data(), body.bytes.size());
    gdiEmfBounds(*dc, *r);
  }
  gdiRenderInvert(*dc, deviceRect(*dc, *r));
  return TRUE;
}

BOOL DrawFocusRect(HDC h, const RECT* r) {
  auto dc = gdiLookupDc(h);
  if (!dc || !r) return FALSE;
  if (r->right <= r->left || r->bottom <= r->top) return TRUE;
  GdiRegion frame = deviceRect(*dc, *r);
  frame.subtract(deviceRect(*dc, RECT{r->left + 1, r->top + 1, r->right - 1, r->bottom - 1}));
  // Every other pixel of the frame is inverted (a 50% pattern under XOR).
  GdiBrush dots;
  dots.style = BS_PATTERN;
  dots.patW = dots.patH = 2;
  dots.pattern = {0xFFFFFF, 0, 0, 0xFFFFFF};
  POINT keep = dc->st.brushOrg;
  dc->st.brushOrg = POINT{0, 0};
  gdiRenderRegion(*dc, frame, dots, R2_XORPEN);
  dc->st.brushOrg = keep;
  return TRUE;
}

COLORREF SetPixel(HDC h, int x, int y, COLORREF c) {
  auto dc = gdiLookupDc(h);
  if (!dc) return CLR_INVALID;
  if (dc->emf) {
    struct {
      POINT p;
      COLORREF c;
    } rec{POINT{x, y}, c & 0xFFFFFF};
    gdiEmfRecordStruct(*dc, EMR_SETPIXELV, rec);
    gdiEmfBounds(*dc, RECT{x, y, x + 1, y + 1});
  }
  GdiBrush b;
  b.color = c & 0xFFFFFF;
  POINT d = dc->toDevice(POINT{x, y});
  if (!dc->raster()) {
    gdiRenderRegion(*dc, GdiRegion(d.x, d.y, d.x + 1, d.y + 1), b, R2_COPYPEN);
    return c & 0xFFFFFF;
  }
  GdiPixelAccess acc(*dc);
  if (!acc.ok()) return CLR_INVALID;
  int tx = d.x + acc.origin().x, ty = d.y + acc.origin().y;
  if (!acc.clip().contains(tx, ty)) return CLR_INVALID;
  acc.pixels().row(ty)[tx] = gdiPixel(c);
  return c & 0xFFFFFF;
}

COLORREF GetPixel(HDC h, int x, int y) {
  auto dc = gdiLookupDc(h);
  if (!dc || !dc->raster()) return CLR_INVALID;
  GdiPixelAccess acc(*dc, false);
  if (!acc.ok()) return CLR_INVALID;
  POINT d = dc->toDevice(POINT{x, y});
  int tx = d.x + acc.origin().x, ty = d.y + acc.origin().y;
  if (!acc.clip().contains(tx, ty)) return CLR_INVALID;
  return gdiColor(acc.pixels().row(ty)[tx] & 0xFFFFFF);
}

namespace {

void recordRegionFill(GdiDc& dc, const RECT& r, HBRUSH hb, const GdiBrush& brush) {
  DWORD index = gdiEmfObjectIndex(dc, hb, brush);
  GdiEmfBody body;
  body.put(r);
  body.put(static_cast<DWORD>(32 + 16));  // cbRgnData
  body.put(index);
  body.put(static_cast<DWORD>(32));
  body.put(static_cast<DWORD>(1));
  body.put(static_cast<DWORD>(1));
  body.put(static_cast<DWORD>(16));
  body.put(r);
  body.put(r);
  gdiEmfRecord(dc, EMR_FILLRGN, body.bytes.data(), body.bytes.size());
  gdiEmfBounds(dc, r);
}

}  // namespace
