// Strokes of one run: the stroke and under-stroke pens, plain, capped and
// thick runs, dashes and dots walked along the run, and the line ends.

#include <algorithm>
#include <cmath>

#include "viewer/base/geometry/mapping.h"
#include "viewer/base/globals.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/pens.h"
#include "viewer/port/port_draw.h"
#include "viewer/port/port_pen.h"
#include "viewer/render/render.h"
#include "viewer/render/render_internal.h"

namespace {

constexpr double kDegToRad = 0.01745329252;
constexpr double kTol = 0.0001;
constexpr int kMaxSteps = 1 << 20;

DevicePoint device(const WorldPoint& w) { return {geoWorldToDeviceX(w.x), geoWorldToDeviceY(w.y)}; }

void setColour(const RGBColor16& c) { gpSetForeColor(&c); }

RGBColor16 penColour(const AttributeTableSet* tables, const ColourDescriptor& c, double tint) {
  float cmyk[4], scaled[4];
  tblColourToCmyk(tables, &c, cmyk);
  if (tint != 0.0) {
    tblScaleColour4(cmyk, scaled, tint);
  } else {
    std::copy(cmyk, cmyk + 4, scaled);
  }
  uint16_t rgb[3];
  tblCmykToRgb8Components(scaled, rgb);
  return {rgb[0], rgb[1], rgb[2]};
}

// ---- plain polylines ----

bool collinear(const DevicePoint& a, const DevicePoint& b, const DevicePoint& c) {
  if (b.x == a.x) return c.x == a.x && !((b.y - a.y) * (c.y - b.y) < 0);
  if (b.y == a.y) return c.y == a.y && !((b.x - a.x) * (c.x - b.x) < 0);
  if (c.x == a.x) return false;
  return std::fabs(double(b.y - a.y) / (b.x - a.x) - double(c.y - a.y) / (c.x - a.x)) < 0.01;
}

void drawPolyline(const std::vector<WorldPoint>& pts) {
  if (pts.size() < 2) return;
  if (pts.size() < 3) {
    const DevicePoint a = device(pts[0]), b = device(pts[1]);
    gpMoveTo(a.x, a.y);
    gpLineTo(b.x, b.y);
    return;
  }
  std::vector<DevicePoint> d;
  d.reserve(pts.size());
  const bool filter = (appGetFlags() & kAppFlagMetafile) && !(appGetFlags() & kAppFlagLayerColourOff);
  for (size_t i = 0; i < pts.size(); ++i) {
    const DevicePoint p = device(pts[i]);
    if (filter && d.size() >= 2 && collinear(d[d.size() - 2], d.back(), p)) d.back() = p;
    else d.push_back(p);
  }
  PointList list = nullptr;
  if (geoNewPointList(&list, d.data(), static_cast<int32_t>(d.size())) != 0) return;
  geoComputePointListBounds(list, nullptr);
  gpDrawPointList(list);
  memDisposeHandle(list);
}

void drawCapped(const std::vector<WorldPoint>& pts, int32_t cap, int32_t join) {
  const bool wide = gpGetPenSize() > 4;
  const bool setCap = wide && (cap == 1 || cap == 2), setJoin = wide && (join == 1 || join == 2);
  if (setCap) gpSetLineCap(static_cast<int16_t>(cap));
  if (setJoin) gpSetLineJoin(static_cast<int16_t>(join));
  drawPolyline(pts);
  if (setCap) gpSetLineCap(0);
  if (setJoin) gpSetLineJoin(0);
}

// ---- walking along a run ----

// A position on a polyline that moves forward by lengths.
struct Walker {
  const std::vector<WorldPoint>& pts;
  size_t seg = 0;      // current segment pts[seg] .. pts[seg + 1]
  double used = 0.0;   // distance already walked on it
  explicit Walker(const std::vector<WorldPoint>& p) : pts(p) {}
  bool done() const { return seg + 1 >= pts.size(); }
  WorldPoint at() const {
    if (done()) return pts.back();
    const double len = segLength(seg);
    const double t = len > 0 ? used / len : 0.0;
    return {static_cast<float>(pts[seg].x + (pts[seg + 1].x - pts[seg].x) * t),
            static_cast<float>(pts[seg].y + (pts[seg + 1].y - pts[seg].y) * t)};
  }
  double segLength(size_t i) const {
    return std::hypot(double(pts[i + 1].x) - pts[i].x, double(pts[i + 1].y) - pts[i].y);
  }
  // Moves by d, handing every vertex crossed and the end point to visit.
  template <class Fn>
  void advance(double d, Fn&& visit) {
    while (!done()) {
      const double rest = segLength(seg) - used;
      if (d < rest) {
        used += d;
        visit(at());
        return;
      }
      d -= rest;
      ++seg;
      used = 0.0;
      visit(pts[seg]);
    }
  }
};

double length(double v) { return std::isfinite(v) && v > 0 ? v : 0.0; }

// Walks dash and gap pairs along the run; each dash's points go to emit.
template <class Fn>
void walkDashes(const std::vector<WorldPoint>& pts, const LineStyleEntry& style, Fn&& emit) {
  double pairs[3][2];
  bool any = false;
  for (int i = 0; i < 3; ++i) {
    pairs[i][0] = length(style.lengths[2 * i]);
    pairs[i][1] = length(style.lengths[2 * i + 1]);
    any = any || pairs[i][0] + pairs[i][1] > 0;
  }
  // A pattern that never advances, or one finer than half a pixel, draws
  // the whole run.
  const double period = pairs[0][0] + pairs[0][1] + pairs[1][0] + pairs[1][1] + pairs[2][0] + pairs[2][1];
  if (!any || !(period * geoGetScale() >= 0.5)) {
    emit(pts);
    return;
  }
  Walker w(pts);
  std::vector<WorldPoint> dash;
  // Lengths lost against huge coordinates make no progress: the count ends the walk.
  for (int guard = 0; !w.done() && guard < kMaxSteps; ++guard) {
    for (auto& pair : pairs) {
      if (pair[0] + pair[1] <= 0 || w.done()) continue;
      dash.assign(1, w.at());
      w.advance(pair[0], [&](const WorldPoint& p) { dash.push_back(p); });
      if (pair[0] > 0 && dash.size() >= 2) emit(dash);
      w.advance(pair[1], [](const WorldPoint&) {});
    }
  }
  const double closing = length(style.factor);
  if (closing > 0 && pts.size() >= 2 && style.lengths[0] > 0) {
    // A closing dash drawn back from the last point.
    std::vector<WorldPoint> back(pts.rbegin(), pts.rend());
    Walker b(back);
    dash.assign(1, back[0]);
    b.advance(closing, [&](const WorldPoint& p) { dash.push_back(p); });
    if (dash.size() >= 2) emit(dash);
  }
}

void paintRoundDot(const WorldPoint& at, int32_t size) {
  const DevicePoint c = device(at);
  const int32_t h = size / 2;
  const DeviceRect r{c.y - h, c.x - h, c.y - h + size, c.x - h + size};
  gpPaintOval(&r);
}

void drawDots(const std::vector<WorldPoint>& pts, const LineStyleEntry& style, double w, bool thick) {
  if (!thick) {
    const int32_t previous = gpSetPenPattern(gpGetPenSize() <= 2 ? 2 : 3);
    drawPolyline(pts);
    gpSetPenPattern(previous);
    return;
  }
  const double spacing = style.lengths[0] == -256.0f ? 2 * w : style.lengths[0];
  if (!(std::isfinite(spacing) && spacing * geoGetScale() >= 0.5)) {
    drawPolyline(pts);
    return;
  }
  const int32_t size = gpGetPenSize();
  Walker walk(pts);
  paintRoundDot(walk.at(), size);
  for (int guard = 0; !walk.done() && guard < kMaxSteps; ++guard) {
    walk.advance(spacing, [](const WorldPoint&) {});
    paintRoundDot(walk.at(), size);
  }
}

// ---- line ends ----

// The direction pointing out of the run at its start (or its end).
bool outward(const std::vector<WorldPoint>& pts, bool atEnd, double* theta) {
  const size_t n = pts.size();
  const WorldPoint p = atEnd ? pts[n - 1] : pts[0];
  for (size_t k = 1; k < n; ++k) {
    const WorldPoint q = atEnd ? pts[n - 1 - k] : pts[k];
    if (std::fabs(q.x - p.x) >= kTol || std::fabs(q.y - p.y) >= kTol) {
      *theta = std::atan2(double(q.y) - p.y, double(q.x) - p.x) + M_PI;
      return true;
    }
  }
  return false;
}

struct EndShape {
  double angle, length, shortening;
  int family;  // 0 none, 1 head, 2 and 3 slanted heads, 4 dot
};

EndShape endShape(uint32_t code) {
  if (code >= 38 && code <= 46) return {0, double(code) - 36, 0, 4};
  if (code < 2 || code > 37) return {0, 0, 0, 0};
  const int family = code <= 13 ? 1 : code <= 25 ? 2 : 3;
  const uint32_t base = code - (family - 1) * 12;  // 2 .. 13
  static constexpr double kAngles[] = {20, 30, 45, 60};
  const int row = (base - 2) / 3, col = (base - 2) % 3;
  return {kAngles[row], 20.0 + 10 * col, 18.0 + 10 * col, family};
}

double drawLineEnd(const std::vector<WorldPoint>& pts, bool atEnd, uint32_t code, double w, double w2, bool stroke) {
  const EndShape s = endShape(code);
  double theta;
  if (s.family == 0 || pts.size() < 2 || !outward(pts, atEnd, &theta)) return -1.0;
  const WorldPoint p = atEnd ? pts.back() : pts.front();
  if (s.family == 4) {
    double d = s.length * w + (stroke ? 0.0 : w2 - w);
    const WorldRect box{static_cast<float>(p.y - d / 2), static_cast<float>(p.x - d / 2),
                        static_cast<float>(p.y + d / 2), static_cast<float>(p.x + d / 2)};
    DeviceRect r;
    geoWorldToDeviceRect(&box, &r);
    if (r.top > r.bottom) std::swap(r.top, r.bottom);
    gpPaintOval(&r);
    return 0.0;
  }
  const double h = s.angle / 2 * kDegToRad;
  double len = s.length * w, r = 0.0;
  if (!stroke) {
    const double d = (w2 - w) / 2;
    r = d / std::sin(h);
    len += r + d;
  }
  const double t = std::tan(h) * len;
  double c1x = r - len, c1y = t, c2x = r - len, c2y = -t;
  if (s.family != 1) {
    const double n = 0.5 * t, m = 0.8660254037844386 * t;
    c1x = r - (len + (s.family == 2 ? n : -n)), c1y = m;
    c2x = r - (len - (s.family == 2 ? n : -n)), c2y = -m;
  }
  const double ct = std::cos(theta), st = std::sin(theta);
  auto at = [&](double x, double y) {
    return device({static_cast<float>(p.x + x * ct - y * st), static_cast<float>(p.y + x * st + y * ct)});
  };
  const DevicePoint poly[4] = {at(r, 0), at(c1x, c1y), at(c2x, c2y), at(r, 0)};
  gpPaintPolygonPoints(poly, 4);
  return s.shortening * w;
}

// Drops length a from the front and b from the back of the run.
void trimRun(std::vector<WorldPoint>& pts, double a, double b) {
  auto trimFront = [](std::vector<WorldPoint>& v, double d) {
    if (!(d > 0) || v.size() < 2) return;
    Walker w(v);
    w.advance(d, [](const WorldPoint&) {});
    if (w.done()) {
      v.erase(v.begin(), v.end() - 1);
      return;
    }
    const WorldPoint start = w.at();
    v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(w.seg));
    v[0] = start;
  };
  trimFront(pts, a);
  std::reverse(pts.begin(), pts.end());
  trimFront(pts, b);
  std::reverse(pts.begin(), pts.end());
}

double underStrokeWidth(HWND document, const PenEntry& pen, const DashEntry& dash) {
  if (!docFromHandle(document)) return 0.0;
  float minimum = 0, factor = 0;
  docGetViewPair(document, &minimum, &factor);
  const double w = pen.width, u = dash.width;
  if (u > 0) return u;
  const double v = u < 0 ? w * std::fabs(u) : w * factor;
  return std::max<double>(v, minimum);
}

int32_t roundHalfAway(double v) { return static_cast<int32_t>(std::lround(v)); }

void setStrokePen(HWND document, const AttributeTableSet* tables, const PenEntry* pen) {
  const DrawParams& rc = *appGetRenderContext();
  const bool layerColour = rc.flags & kDrawLayerColour;
  if (layerColour) setColour(rc.layerColour);
  if (rndLineWeightsShown(document)) {
    if (!pen) return;
    if (!layerColour) setColour(rc.strokeTint == -1.0f ? rc.strokeColour : penColour(tables, pen->colour, rc.strokeTint));
    const double scale = geoGetScale();
    double n = roundHalfAway(pen->width * scale);
    if (rc.widthB == -1.0f) n = roundHalfAway(rc.widthA * scale);
    else if (rc.widthB != 0.0f) n = n * rc.widthB;
    gpSetPenSize(static_cast<int16_t>(std::isfinite(n) && n > 1 ? std::min(n, 32000.0) : 1));
    return;
  }
  gpSetPenSize(1);
  if (layerColour) return;
  if (rc.strokeTint == -1.0f) setColour(rc.strokeColour);
  else if (!pen) setColour({0, 0, 0});
  else if (gpGetDrawMode() == 2) setColour({0, 0, 0});
  else setColour(pen->displayColour);
}

}  // namespace

void rndStrokeRun(HWND document, LinePointBuffer& run) {
  if (!run.hasSegment()) return;
  const AttributeTableSet* tables = docTablesOf(document);
  PenEntry pen{};
  const bool havePen = run.penId != kNotStroked;
  if (havePen) tblCopyPen(tables, &pen, run.penId);
  const bool weights = rndLineWeightsShown(document);
  std::vector<WorldPoint> pts = run.points;

  if (run.penMode == 0) {  // under-stroke: only with line weights shown
    if (!weights || (run.penId == kNotStroked && run.dashId == kNoDash)) return;
    DashEntry dash{};
    tblCopyDash(tables, &dash, run.dashId);
    const double u = underStrokeWidth(document, pen, dash);
    setColour(tblDisplayColour(tables, &dash.colour));
    gpSetPenSize(static_cast<int16_t>(std::max(1, std::min(32000, roundHalfAway(u * geoGetScale())))));
    LineStyleEntry style{};
    tblCopyLineStyle(tables, &style, run.lineStyleId);
    auto cut = [&](uint32_t mode) { return mode == 2 ? (u - pen.width) / 2 : mode == 3 ? (pen.width + u) / 2 : 0.0; };
    double a = cut(dash.modeA), b = cut(dash.modeB);
    if (style.patternKind & kPatternHasEnds) {
      a = drawLineEnd(pts, false, style.startKind, pen.width, u, false);
      b = drawLineEnd(pts, true, style.endKind, pen.width, u, false);
    }
    trimRun(pts, a, b);
    drawCapped(pts, run.cap, run.join);
    return;
  }

  setStrokePen(document, tables, havePen ? &pen : nullptr);
  if (run.lineStyleId == -1 || run.lineStyleId == 1 || (!weights && !havePen)) {
    if (weights && !havePen) return;
    if (weights) drawCapped(pts, run.cap, run.join);
    else drawPolyline(pts);
    return;
  }
  if (weights && !havePen) return;
  LineStyleEntry style{};
  tblCopyLineStyle(tables, &style, run.lineStyleId);
  if (style.patternKind & kPatternHasEnds) {
    const double a = drawLineEnd(pts, false, style.startKind, pen.width, 0, true);
    const double b = drawLineEnd(pts, true, style.endKind, pen.width, 0, true);
    trimRun(pts, a, b);
  }
  const bool thick = weights && gpGetPenSize() >= 5;
  switch (style.patternKind & ~kPatternHasEnds) {
    case kPatternSolid:
      if (weights) drawCapped(pts, run.cap, run.join);
      else drawPolyline(pts);
      break;
    case kPatternDashed:
      walkDashes(pts, style, [&](const std::vector<WorldPoint>& dash) {
        if (thick) drawCapped(dash, run.cap, run.join);
        else drawPolyline(dash);
      });
      break;
    case kPatternDotted:
      drawDots(pts, style, pen.width, thick);
      break;
    default:
      break;
  }
}
