// HATCH: the boundary loops become one path. A solid hatch fills it in the
// entity's colour; a pattern hatch makes it an unstroked outline that clips
// the lines of the pattern's line families, which cover the boundary's box.
// The loops are joined by unstroked connectors that are run through once in
// each direction, so the even-odd fill of the path is that of the loops.

#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/import/common/conversion_log.h"
#include "viewer/import/dwg/dwg_context.h"
#include "viewer/import/dwg/dwg_geometry.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"

namespace {

constexpr double kRad = 57.295779513;

struct Piece {
  Point3 c1, c2, end;
  int32_t flag;
};
struct Loop {
  Point3 start{};
  std::vector<Piece> pieces;
};

void straight(Loop* loop, const Point3& from, const Point3& to) {
  const Point3 c1{from.x + (to.x - from.x) / 3, from.y + (to.y - from.y) / 3, from.z};
  const Point3 c2{from.x + 2 * (to.x - from.x) / 3, from.y + 2 * (to.y - from.y) / 3, to.z};
  loop->pieces.push_back(Piece{c1, c2, to, 1});
}

Point3 lastPoint(const Loop& loop) { return loop.pieces.empty() ? loop.start : loop.pieces.back().end; }

void moveOrJoin(Loop* loop, const Point3& p, bool first) {
  if (first) loop->start = p;
  else if (std::hypot(lastPoint(*loop).x - p.x, lastPoint(*loop).y - p.y) > 1e-6) straight(loop, lastPoint(*loop), p);
}

// An elliptic arc (major axis M, ratio, parameters in radians, counter-clockwise).
void ellipseArc(Loop* loop, const Point3& c, const KitPoint& M, double ratio, double s, double e, double scale,
                bool first) {
  const double mx = M.x * scale, my = M.y * scale;
  const double vx = -my * ratio, vy = mx * ratio;
  const double sweep = e - s;
  const int n = std::max(1, int(std::ceil(std::fabs(sweep) * kRad / 90.0 - 1e-9)));
  auto at = [&](double t) { return Point3{float(c.x + mx * std::cos(t) + vx * std::sin(t)), float(c.y + my * std::cos(t) + vy * std::sin(t)), c.z}; };
  auto tangent = [&](double t, double& tx, double& ty) {
    tx = -mx * std::sin(t) + vx * std::cos(t);
    ty = -my * std::sin(t) + vy * std::cos(t);
  };
  moveOrJoin(loop, at(s), first);
  for (int i = 0; i < n; ++i) {
    const double a = s + sweep * i / n, b = s + sweep * (i + 1) / n;
    const double k = 4.0 / 3.0 * std::tan((b - a) / 4.0);
    double ax, ay, bx, by;
    tangent(a, ax, ay);
    tangent(b, bx, by);
    const Point3 pa = at(a), pb = at(b);
    loop->pieces.push_back(Piece{Point3{float(pa.x + k * ax), float(pa.y + k * ay), c.z},
                                 Point3{float(pb.x - k * bx), float(pb.y - k * by), c.z}, pb, 0});
  }
}

// The pieces of a path's segments, the path deleted.
void takePath(Handle path, Loop* loop, bool first) {
  const int32_t n = objCheckedCount(path);
  if (n > 0) moveOrJoin(loop, objAs<PathObject>(path)->start, first);
  for (int32_t i = 0; i < n; ++i) {
    auto* s = static_cast<PathSegment*>(objGetElement(path, i));
    loop->pieces.push_back(Piece{s->control1, s->control2, s->end, s->flag});
  }
  dwgDeleteList(&path);
}

double distance(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

void edgeLoop(const KitHatchLoop& l, double scale, Loop* loop) {
  bool first = true;
  for (const KitHatchEdge& edge : l.edges) {
    if (auto* e = std::get_if<KitEdgeLine>(&edge)) {
      // Boundaries made of separate entities keep their edges in order but
      // not always in direction: an edge that ends where the last stopped
      // runs backwards.
      Point3 a = dwgScaled(e->start, scale), b = dwgScaled(e->end, scale);
      if (!first && distance(lastPoint(*loop), b) < distance(lastPoint(*loop), a)) std::swap(a, b);
      moveOrJoin(loop, a, first);
      straight(loop, lastPoint(*loop), b);
    } else if (auto* a = std::get_if<KitEdgeArc>(&edge)) {
      double s = a->startAngle, t = a->endAngle;
      if (!a->counterClockwise) s = -s, t = -t;
      if (a->counterClockwise) { while (t < s) t += 2 * M_PI; } else { while (t > s) t -= 2 * M_PI; }
      ellipseArc(loop, dwgScaled(a->centre, scale), KitPoint{a->radius, 0, 0}, 1.0, s, t, scale, first);
    } else if (auto* el = std::get_if<KitEdgeEllipse>(&edge)) {
      double s = el->startAngle, t = el->endAngle;
      if (!el->counterClockwise) s = -s, t = -t;
      if (el->counterClockwise) { while (t < s) t += 2 * M_PI; } else { while (t > s) t -= 2 * M_PI; }
      ellipseArc(loop, dwgScaled(el->centre, scale), el->majorAxis, el->ratio, s, t, scale, first);
    } else if (auto* sp = std::get_if<KitEdgeSpline>(&edge)) {
      // The curve of its control points; without a usable one, straight
      // through the fit points.
      const StrokeAttributes none{kNoPen, 1, -256};
      if (Handle path = dwgBSplinePath(sp->degree, sp->knots, sp->controlPoints, sp->weights, sp->rational, scale,
                                       none)) {
        takePath(path, loop, first);
      } else {
        const std::vector<KitPoint>& p = sp->fitPoints.size() >= 2 ? sp->fitPoints : sp->controlPoints;
        for (size_t i = 0; i < p.size(); ++i) {
          if (i == 0) moveOrJoin(loop, dwgScaled(p[0], scale), first);
          else straight(loop, lastPoint(*loop), dwgScaled(p[i], scale));
        }
        if (p.empty()) continue;
      }
    }
    first = false;
  }
}

void polylineLoop(const KitHatchLoop& l, double scale, Loop* loop) {
  const size_t n = l.vertices.size();
  if (n < 2) return;
  Handle path = objNewEmptyPath(0);
  if (!path) return;
  const StrokeAttributes none{kNoPen, 1, -256};
  auto point = [&](size_t i) { return Point3{float(l.vertices[i].x * scale), float(l.vertices[i].y * scale), 0}; };
  loop->start = point(0);
  const size_t segments = l.closed ? n : n - 1;
  for (size_t i = 0; i < segments; ++i) dwgAppendBulge(path, point(i), point((i + 1) % n), l.vertices[i].bulge, none);
  for (int32_t i = 0; i < objCheckedCount(path); ++i) {
    auto* s = static_cast<PathSegment*>(objGetElement(path, i));
    loop->pieces.push_back(Piece{s->control1, s->control2, s->end, s->flag});
  }
  dwgDeleteList(&path);
}

// The most pattern lines one hatch may make; a pattern finer than that over
// its boundary is drawn as far as they reach and logged.
constexpr size_t kMaxPatternPieces = 200000;

// The dashes of the pattern's line families over the box, as lines in the
// entity's pen; false when the pieces ran out.
bool patternLines(DwgImportContext* c, const KitEntityHeader* h, const KitHatchData* d, const WorldRect& box,
                  Handle* lines) {
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  const double corners[4][2] = {{box.xMin, box.yMin}, {box.xMax, box.yMin}, {box.xMin, box.yMax}, {box.xMax, box.yMax}};
  size_t made = 0;
  for (const KitPatternLine& family : d->patternLines) {
    const double angle = family.angle / kRad;
    const double ux = std::cos(angle), uy = std::sin(angle), nx = -uy, ny = ux;
    const double bx = family.base.x * c->scale, by = family.base.y * c->scale;
    const double ox = family.offset.x * c->scale, oy = family.offset.y * c->scale;
    const double spacing = ox * nx + oy * ny;  // between neighbouring lines
    const double shift = ox * ux + oy * uy;    // of the dashes from one line to the next
    if (!(std::fabs(spacing) > 1e-9) || !std::isfinite(spacing)) continue;
    double dMin = 1e300, dMax = -1e300;
    for (const auto& p : corners) {
      const double dist = (p[0] - bx) * nx + (p[1] - by) * ny;
      dMin = std::min(dMin, dist), dMax = std::max(dMax, dist);
    }
    double period = 0;
    for (double dash : family.dashes) period += std::fabs(dash) * c->scale;
    const double kFrom = std::ceil(std::min(dMin, dMax) / spacing - 1e-9), kTo = std::floor(std::max(dMin, dMax) / spacing + 1e-9);
    const double k0 = std::min(kFrom, kTo), k1 = std::max(kFrom, kTo);
    if (!(k1 - k0 < double(kMaxPatternPieces))) return false;
    for (double k = k0; k <= k1; ++k) {
      const double px = bx + k * ox, py = by + k * oy;
      double tMin = 1e300, tMax = -1e300;
      for (const auto& p : corners) {
        const double t = (p[0] - px) * ux + (p[1] - py) * uy;
        tMin = std::min(tMin, t), tMax = std::max(tMax, t);
      }
      const auto piece = [&](double t0, double t1) {
        const Point3 a{float(px + ux * t0), float(py + uy * t0), 0}, b{float(px + ux * t1), float(py + uy * t1), 0};
        if (Handle l = objNewLine(&a, &b, &stroke)) {
          objListPushFront(l, lines);
          ++made;
        }
      };
      // The pieces run out only when one more is due, not at the last one.
      if (family.dashes.empty() || !(period > 1e-9)) {
        if (made >= kMaxPatternPieces) return false;
        piece(tMin, tMax);
      } else {
        // The dashes start at the line's point, moved along by k shifts.
        const double origin = k * shift;
        double t = origin + std::floor((tMin - origin) / period) * period;
        for (size_t i = 0; t < tMax; i = (i + 1) % family.dashes.size()) {
          const double length = std::fabs(family.dashes[i]) * c->scale;
          if (family.dashes[i] >= 0 && t + length >= tMin) {
            if (made >= kMaxPatternPieces) return false;
            piece(t, t + std::max(length, 1e-3 * period));  // a dot is a short dash
          }
          t += length;
        }
      }
    }
  }
  return true;
}

}  // namespace

void dwgConvertHatch(DwgImportContext* c, const KitEntityHeader* h, const KitHatchData* d) {
  std::vector<Loop> loops;
  for (const KitHatchLoop& l : d->loops) {
    Loop loop;
    if (l.isPolyline()) polylineLoop(l, c->scale, &loop);
    else edgeLoop(l, c->scale, &loop);
    if (loop.pieces.empty()) continue;
    if (std::hypot(lastPoint(loop).x - loop.start.x, lastPoint(loop).y - loop.start.y) > 1e-6)
      straight(&loop, lastPoint(loop), loop.start);
    loops.push_back(std::move(loop));
  }
  if (loops.empty()) return;
  const StrokeAttributes none{kNoPen, 1, -256};
  Handle path = objNewEmptyPath(0);
  if (!path) return;
  objAs<PathObject>(path)->start = loops[0].start;
  objAs<PathObject>(path)->startFlag = 1;
  bool ok = true;
  auto add = [&](const Piece& p) {
    ok = ok && objAppendPathSegment(path, kAppendAtEnd, &p.c1, &p.c2, &p.end, &none, p.flag) == resOk;
  };
  auto connector = [&](const Point3& from, const Point3& to) {
    Loop tmp;
    straight(&tmp, from, to);
    add(tmp.pieces[0]);
  };
  for (size_t i = 0; i < loops.size() && ok; ++i) {
    if (i > 0) connector(loops[i - 1].start, loops[i].start);
    for (const Piece& p : loops[i].pieces) add(p);
  }
  for (size_t i = loops.size() - 1; i > 0 && ok; --i) connector(loops[i].start, loops[i - 1].start);
  if (!ok) return dwgDeleteList(&path);
  if (d->solid) {
    dwgSolidFill(c, h, path);
  } else {
    // The outline clips the pattern's lines, its children; they cover the
    // box of the loops' points (the import holds bounds back).
    WorldRect box{1e30f, 1e30f, -1e30f, -1e30f};
    const auto widen = [&box](const Point3& p) {
      box.xMin = std::min(box.xMin, p.x), box.xMax = std::max(box.xMax, p.x);
      box.yMin = std::min(box.yMin, p.y), box.yMax = std::max(box.yMax, p.y);
    };
    for (const Loop& loop : loops) {
      widen(loop.start);
      for (const Piece& p : loop.pieces) widen(p.c1), widen(p.c2), widen(p.end);
    }
    Handle lines = nullptr;
    if (!patternLines(c, h, d, box, &lines)) cfgLogMessage(0, "Hatch pattern too fine: drawn in part", 0, 1, 0);
    if (!lines) {
      dwgDeleteList(&path);
      // A pattern without line families (or none over the boundary) leaves nothing to draw.
      if (d->patternLines.empty()) dwgReportUnconvertedEntity(c, "Hatch");
      return;
    }
    objListInsertChildren(lines, path, true);
    objRecord(path)->attachments = 1;
  }
  Handle list = path;
  if (h->flags & kitHasOcs) dwgApplyOcs(c, h, &list);
  dwgAddObject(c, h, list);
}
