// The closed primitives (POLYGON, POLYGON SET, RECTANGLE, CIRCLE, ELLIPSE,
// the closed arcs) with the finishing of every closed shape (edge, fill and
// placement); the open arcs, PARABOLIC ARC and POLYBEZIER; and the arc and
// ellipse geometry they share.

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "viewer/base/geometry/bezier.h"
#include "viewer/base/geometry/path.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/tables.h"
#include "viewer/import/cgm/interpret_internal.h"
#include "viewer/import/cgm/structures.h"
#include "viewer/model/arcs.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/list.h"
#include "viewer/model/paths.h"
#include "viewer/model/record.h"

using namespace cgmi;

namespace {

constexpr double kDegrees = 57.295779513;

struct Vec {
  double x, y;
};

Vec fieldPoint(const CgmParameterRecord& p, size_t i) { return {p.field(i).x, p.field(i).y}; }
double angleOf(Vec v) { return geoNormalizeAngleSnap(geoRoundToDecimals(std::atan2(v.y, v.x) * kDegrees, 4)); }
Point3 at(Vec v) { return {static_cast<float>(v.x), static_cast<float>(v.y), 0}; }

// The drawing model's ellipses take an arc across 0 degrees as a start
// above its end: an end past 360 comes back into the circle.
double modelEnd(double end) { return end > 360.0001 ? end - 360 : end; }

// Gives every element of a point list, ellipse or path the stroke.
void applyStroke(Handle h, int32_t pen, int32_t style) {
  GraphicObject* o = objRecord(h);
  for (int32_t i = 0; i < o->elementCount; ++i) {
    StrokeAttributes* s = nullptr;
    if (objIsPointKind(o->kind))
      s = &static_cast<PointElement*>(objGetElement(h, i))->stroke;
    else if (o->kind == ObjKindEllipse)
      s = &static_cast<ArcElement*>(objGetElement(h, i))->stroke;
    else if (o->kind == ObjKindBezierPath)
      s = &static_cast<PathSegment*>(objGetElement(h, i))->stroke;
    if (s) {
      s->penId = pen;
      s->lineStyleId = style;
    }
  }
}

bool strokedKind(int16_t kind) { return objIsPointKind(kind) || kind == ObjKindEllipse || kind == ObjKindBezierPath; }

}  // namespace

// ---- finishing ----

void cgmApplyEdgeToList(CgmReader* r, Handle list, const CgmFillEdge& record) {
  CgmInterpretation& s = cgmState(r);
  for (Handle h = list; h; h = objNext(h)) {
    GraphicObject* o = objRecord(h);
    Handle target = h;
    if (o->kind == ObjKindGroup || o->kind == ObjKindLayer) target = o->firstChild;
    if (!target || !strokedKind(objRecord(target)->kind)) continue;
    applyStroke(target, record.edgePen, record.edgeLineStyle);
    objRecord(target)->lineEnds[0] = s.edgeCap;
    objRecord(target)->lineEnds[1] = s.edgeJoin;
  }
}

Result cgmFinishClosedPrimitive(CgmReader* r, Handle object, const CgmFillEdge& record, bool edge) {
  if (Result e = closeRegion(r)) {
    objDelete(&object, false, false, false);
    return e;
  }
  if (edge) cgmApplyEdgeToList(r, object, record);
  if (!inCollection(r)) {
    cgmAssignGapDashes(r, object);
    cgmApplyInteriorFill(r, object, record);
  }
  objUpdateBounds(object);
  return cgmPlaceObject(r, object);
}

Result cgmMakeDot(CgmReader* r, const Point3& point, int32_t penId, bool region) {
  AttributeTableSet* t = tablesOf(r);
  if (!t || penId == -256) return resOk;
  PenEntry pen{};
  tblCopyPen(t, &pen, penId);
  if (pen.width <= 0.01f) return resOk;
  Handle dot = objNewEllipse(nullptr, &point, pen.width / 2, 90.0, 0.0, 0.0, 360.0, 1, -256);
  if (!dot) return resOutOfMemory;
  applyStroke(dot, -256, 1);
  objSetSolidFill(&objRecord(dot)->fill, &pen.colour);
  objUpdateBounds(dot);
  if (region) {
    if (Result e = closeRegion(r)) {
      objDelete(&dot, false, false, false);
      return e;
    }
  }
  return cgmPlaceObject(r, dot);
}

// ---- arc and ellipse geometry ----

void cgmArcAngles(Vec p1, Vec p2, Vec p3, Vec c, double* start, double* end) {
  const double a1 = std::atan2(p1.y - c.y, p1.x - c.x) * kDegrees, a2 = std::atan2(p2.y - c.y, p2.x - c.x) * kDegrees,
               a3 = std::atan2(p3.y - c.y, p3.x - c.x) * kDegrees;
  const double m = geoNormalizeAngleSnap(a2 - a1), e = geoNormalizeAngleSnap(a3 - a1);
  double s, n;
  if (e <= m) {
    s = a1 + e;
    n = a1;
  } else {
    s = a1;
    n = a1 + e;
  }
  s = geoNormalizeAngleSnap(geoRoundToDecimals(s, 4));
  n = geoNormalizeAngleSnap(geoRoundToDecimals(n, 4));
  if (std::fabs(s - n) < 0.0001) {
    s = 0;
    n = 360;
  } else if (n < s) {
    n += 360;
  }
  *start = s;
  *end = n;
}

bool cgmCircleThrough3Points(Vec p1, Vec p2, Vec p3, Vec* centre, double* radius) {
  const Vec a{p2.x - p1.x, p2.y - p1.y}, b{p3.x - p1.x, p3.y - p1.y};
  const double t = std::atan2(b.y, b.x), c = std::cos(t), s = std::sin(t);
  const Vec ta{a.x * c + a.y * s, -a.x * s + a.y * c}, tb{b.x * c + b.y * s, -b.x * s + b.y * c};
  if (std::fabs(ta.y) <= 0.0001) return false;
  const Vec tc{tb.x / 2, ta.y / 2 + (ta.x - tb.x) * ta.x / (2 * ta.y)};
  *radius = std::hypot(tc.x - tb.x, tc.y - tb.y);
  *centre = {tc.x * c - tc.y * s + p1.x, tc.x * s + tc.y * c + p1.y};
  return true;
}

void cgmArcCentreAngles(Vec centre, Vec startVector, Vec endVector, double radius, double* start, double* end) {
  const double ls = std::hypot(startVector.x, startVector.y), le = std::hypot(endVector.x, endVector.y);
  if (ls == 0 || le == 0) return;
  *start = angleOf({startVector.x / ls * radius, startVector.y / ls * radius});
  *end = angleOf({endVector.x / le * radius, endVector.y / le * radius});
  (void)centre;
  if (*start > 0 && std::fabs(*end) < 0.0001) *end = 360;
  if (std::fabs(*start - *end) < 0.0001) *start = 0, *end = 360;
}

void cgmConjugateToAxes(Vec* u, Vec* v) {
  const double k = 2 * (u->x * v->x + u->y * v->y);
  if (std::fabs(k) < 0.0001) return;
  const double d = (v->x * v->x + v->y * v->y) - (u->x * u->x + u->y * u->y);
  const double r1 = std::sqrt(d * d + k * k), t = r1 + d, r2 = std::sqrt(t * t + k * k);
  if (r2 <= 0) return;
  double c = -t / r2, s = k / r2;
  if (t < 0) c = -c, s = -s;
  const Vec ou = *u, ov = *v;
  *u = {ou.x * c + ov.x * s, ou.y * c + ov.y * s};
  *v = {ov.x * c - ou.x * s, ov.y * c - ou.y * s};
}

namespace {

struct EllipseShape {
  double radius = -1, aspect = 90, rotation = 0, start = 0, end = 360;
};

// The ellipse of a centre and two conjugate diameter end points; radius -1
// when both half-axes are shorter than 0.0001.
EllipseShape ellipseOf(Vec c, Vec p1, Vec p2) {
  Vec u{p1.x - c.x, p1.y - c.y}, v{p2.x - c.x, p2.y - c.y};
  cgmConjugateToAxes(&u, &v);
  const double lu = geoRoundToDecimals(std::hypot(u.x, u.y), 4), lv = geoRoundToDecimals(std::hypot(v.x, v.y), 4);
  EllipseShape e;
  if (lu < 0.0001 && lv < 0.0001) return e;
  const Vec longer = lu >= lv ? u : v;
  e.radius = std::max(lu, lv);
  e.aspect = geoRoundToDecimals(std::asin(std::min(lu, lv) / e.radius) * kDegrees, 3);
  double rotation = std::atan2(longer.y, longer.x);
  if (rotation < 0) rotation += 2 * M_PI;
  e.rotation = rotation * kDegrees;
  return e;
}

}  // namespace

// ---- closing arcs ----

Result cgmCloseArcPath(CgmReader* r, Handle* object, int16_t closeType) {
  const Point3 centre = objAs<EllipseObject>(*object)->centre;
  Handle path = nullptr;
  const Result e = objConvertToPath(r->window, *object, &path);
  objDelete(object, false, false, false);
  if (e != resOk || !path) {
    deleteList(&path);
    return e == resOk ? resOutOfMemory : e;
  }
  if (Result n = geoNormalisePath(&path, 0)) {
    deleteList(&path);
    return n;
  }
  BezierPath g = objGetPathGeometry(path);
  if (g.segments.empty()) {
    *object = path;
    return resOk;
  }
  const StrokeAttributes stroke = g.segments.front().stroke;
  const Point3 start = g.start, last = g.segments.back().end;
  auto straight = [&](const Point3& a, const Point3& b) { g.segments.push_back({0, stroke, a, b, b, -2}); };
  if (closeType == 1) {
    if (std::fabs(last.x - start.x) >= 0.0001f || std::fabs(last.y - start.y) >= 0.0001f) straight(last, start);
  } else {
    straight(last, centre);
    straight(centre, start);
  }
  if (Result s = objSetPathGeometry(&path, g)) {
    deleteList(&path);
    return s;
  }
  objUpdateBounds(path);
  *object = path;
  return resOk;
}

// ---- the elements ----

namespace {

bool allPointsEqual(const std::vector<Point3>& points) {
  for (const Point3& p : points)
    if (std::fabs(p.x - points[0].x) >= 0.0001f || std::fabs(p.y - points[0].y) >= 0.0001f) return false;
  return true;
}

std::vector<Point3> polygonPoints(const CgmParameterRecord& p) {
  std::vector<Point3> out;
  if (p.size() < 1) return out;
  const int64_t n = p.integer(0);
  for (int64_t k = 0; k < n && static_cast<size_t>(k + 1) < p.size(); ++k)
    out.push_back({p.field(static_cast<size_t>(k + 1)).x, p.field(static_cast<size_t>(k + 1)).y, 0});
  return out;
}

Result finishEllipse(CgmReader* r, Handle h, const CgmFillEdge& record) {
  if (!h) return resOutOfMemory;
  objUpdateBounds(h);
  return cgmFinishClosedPrimitive(r, h, record, true);
}

}  // namespace

namespace {

// A filled outline of 15 points that repeats a two-curve POLYBEZIER just
// drawn, each curve stepped in 7 points.
bool cgmIsFlattenedCurveCopy(CgmReader* r, const std::vector<Point3>& p) {
  const CgmInterpretation& s = cgmState(r);
  if (s.interiorStyle != 1 || s.edgeVisibility != 0 || s.recordedCurves.empty() || p.size() != 15) return false;
  auto near = [](float a, float b) { return std::fabs(a - b) <= 0.01f; };
  if (!near(p[14].x, p[0].x) || !near(p[14].y, p[0].y)) return false;
  for (const CgmWidthTransition& c : s.recordedCurves) {
    bool same = true;
    for (int half = 0; half < 2 && same; ++half) {
      BezierSteps steps{};
      steps.n = 7;
      const WorldPoint* q = c.points + 4 * half;
      geoInitBezierSteps(&steps, &q[0], &q[1], &q[2], &q[3]);
      for (int k = 0; k < 7 && same; ++k)
        same = near(static_cast<float>(steps.x[k]), p[7 * half + k].x) && near(static_cast<float>(steps.y[k]), p[7 * half + k].y);
    }
    if (same) return true;
  }
  return false;
}

}  // namespace

Result cgmi::cgmPolygon(CgmReader* r) {
  const std::vector<Point3> points = polygonPoints(r->record);
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  if (points.empty()) return resOk;
  if (points.size() == 1 || allPointsEqual(points)) return cgmMakeDot(r, points[0], record.edgePen, false);
  if (cgmIsFlattenedCurveCopy(r, points)) return resOk;
  const size_t count = points.size();
  const bool repeats = std::fabs(points.back().x - points[0].x) < 0.0001f && std::fabs(points.back().y - points[0].y) < 0.0001f;
  const size_t n = repeats ? count - 1 : count;
  Handle h = objAllocate(ObjKindPolyline, static_cast<int32_t>(n));
  if (!h) return resOutOfMemory;
  CgmInterpretation& s = cgmState(r);
  GraphicObject* o = objRecord(h);
  o->state = kObjStateLive;
  o->elementCount = static_cast<int32_t>(n);
  o->lineEnds[0] = s.edgeCap;
  o->lineEnds[1] = s.edgeJoin;
  o->lineEnds[2] = 4;
  objClearFill(&o->fill);
  objSetStartPoint(h, &points[0], 0);
  const StrokeAttributes stroke{record.edgePen, record.edgeLineStyle, -256};
  for (size_t k = 1; k <= n; ++k) {
    auto* e = static_cast<PointElement*>(objGetElement(h, static_cast<int32_t>(k - 1)));
    e->mark = 0;
    e->stroke = stroke;
    e->point = k < count ? points[k] : points[0];
  }
  objUpdateBounds(h);
  return cgmFinishClosedPrimitive(r, h, record, false);
}

Result objNewPolygonSet(Handle* list, Handle* out, int16_t flag) {
  (void)flag;
  *out = nullptr;
  if (!*list || objRecord(*list)->kind != ObjKindBezierPath) return resBadArgument;
  *out = *list;
  objListUnlink(*out, list);
  objClearLinks(*out);
  objUpdateBounds(*out);
  return resOk;
}

Result cgmi::cgmPolygonSet(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  const int64_t n = p.size() > 0 ? p.integer(0) : 0;
  if (n < 2 || static_cast<int64_t>(p.size()) < 1 + 2 * n || p.integer(2) > 1) return resOk;
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  CgmInterpretation& s = cgmState(r);
  auto pointAt = [&](int64_t i) { return Point3{p.field(static_cast<size_t>(1 + 2 * i)).x, p.field(static_cast<size_t>(1 + 2 * i)).y, 0}; };
  auto flagAt = [&](int64_t i) { return p.integer(static_cast<size_t>(2 + 2 * i)); };
  Handle lines = nullptr, current = nullptr;
  int64_t first = 0;
  for (int64_t i = 0; i < n; ++i) {
    const int64_t f = flagAt(i);
    const int32_t pen = f == 1 || f == 3 ? record.edgePen : -256;
    // A closing flag on the first edge of a sub-polygon of one point closes
    // nothing: the next point starts a new sub-polygon.
    if ((f == 2 || f == 3) && i == first && i + 1 < n) {
      first = i + 1;
      continue;
    }
    const bool closes = f == 2 || f == 3 || i == n - 1;
    const Point3 from = pointAt(i), to = closes ? pointAt(first) : pointAt(i + 1);
    const StrokeAttributes stroke{pen, record.edgeLineStyle, -256};
    if (!current) {
      current = objNewLine(&from, &to, &stroke);
      if (!current) {
        deleteList(&lines);
        return resOutOfMemory;
      }
      objRecord(current)->lineEnds[0] = s.lineCap;
      objRecord(current)->lineEnds[1] = s.lineJoin;
    } else {
      Point3 last{};
      const GraphicObject* o = objRecord(current);
      objGetElementEndPoint(current, o->elementCount - 1, &last, nullptr);
      if (std::fabs(last.x - to.x) >= 0.0001f || std::fabs(last.y - to.y) >= 0.0001f) {
        const PointElement e{0, {pen, static_cast<const PointElement*>(objGetElement(current, 0))->stroke.lineStyleId, -256}, to};
        if (objInsertElements(current, o->elementCount, 1, &e) != resOk) {
          objDelete(&current, false, false, false);
          deleteList(&lines);
          return resOutOfMemory;
        }
      }
    }
    if (closes) {
      objUpdateBounds(current);
      objListInsert(current, &lines, nullptr, false);
      current = nullptr;
      first = i + 1;
    }
  }
  if (!lines) return resOk;
  if (Result e = objJoinIntoPath(r->window, &lines)) {
    deleteList(&lines);
    return e;
  }
  Handle set = nullptr;
  if (objNewPolygonSet(&lines, &set, 1) != resOk) {
    deleteList(&lines);
    return resOk;
  }
  deleteList(&lines);
  return cgmFinishClosedPrimitive(r, set, record, false);
}

Result cgmi::cgmRectangle(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resOk;
  const float x1 = p.field(0).x, y1 = p.field(0).y, x2 = p.field(1).x, y2 = p.field(1).y;
  // In a view context the rectangle is the view's frame, not a shape.
  if (topKind(r) == 21) {
    cgmAppendViewRectangle(r, x1, y1, x2, y2);
    return resOk;
  }
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  const Point3 a{x1, y1, 0}, b{x2, y1, 0}, c{x2, y2, 0}, d{x1, y2, 0};
  Handle h = objNewRectangle(&a, &b, &c, &d, 1, -256);
  if (!h) return resOutOfMemory;
  objClearFill(&objRecord(h)->fill);
  return cgmFinishClosedPrimitive(r, h, record, true);
}

Result cgmi::cgmCircle(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resOk;
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  const Point3 centre{p.field(0).x, p.field(0).y, 0};
  const double radius = p.real(1);
  if (radius < 0.0001) return cgmMakeDot(r, centre, record.edgePen, false);
  return finishEllipse(r, objNewEllipse(nullptr, &centre, radius, 90.0, 0.0, 0.0, 360.0, 1, -256), record);
}

Result cgmi::cgmEllipse(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 3) return resOk;
  const EllipseShape e = ellipseOf(fieldPoint(p, 0), fieldPoint(p, 1), fieldPoint(p, 2));
  // Both diameters of no length: there is nothing to draw.
  if (e.radius < 0.0001) return resOk;
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  const Point3 centre = at(fieldPoint(p, 0));
  return finishEllipse(r, objNewEllipse(nullptr, &centre, e.radius, e.aspect, e.rotation, 0.0, 360.0, 1, -256), record);
}

namespace {

Result finishArc(CgmReader* r, Handle h, int16_t closeType, const CgmFillEdge& record) {
  if (!h) return resOutOfMemory;
  if (Result e = cgmCloseArcPath(r, &h, closeType)) return e;
  return cgmFinishClosedPrimitive(r, h, record, true);
}

}  // namespace

Result cgmi::cgmArc3PointClose(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 4) return resOk;
  const Vec p1 = fieldPoint(p, 0), p2 = fieldPoint(p, 1), p3 = fieldPoint(p, 2);
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  Handle h = nullptr;
  if (std::fabs(p3.x - p1.x) < 0.0001 && std::fabs(p3.y - p1.y) < 0.0001) {
    const Point3 centre = at({(p1.x + p2.x) / 2, (p1.y + p2.y) / 2});
    const double radius = std::hypot(p1.x - p2.x, p1.y - p2.y) / 2;
    h = objNewEllipse(nullptr, &centre, radius, 90.0, std::atan2(p1.y - p2.y, p1.x - p2.x) * kDegrees, 0.0, 360.0, 1, -256);
  } else {
    Vec c{};
    double radius = 0, start = 0, end = 0;
    if (!cgmCircleThrough3Points(p1, p2, p3, &c, &radius)) return resOk;
    cgmArcAngles(p1, p2, p3, c, &start, &end);
    const Point3 centre = at(c);
    h = objNewEllipse(nullptr, &centre, radius, 90.0, 0.0, start, modelEnd(end), 1, -256);
  }
  return finishArc(r, h, static_cast<int16_t>(p.integer(3)), record);
}

Result cgmi::cgmArcCentreClose(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 5) return resOk;
  const Vec c = fieldPoint(p, 0), sv = fieldPoint(p, 1), ev = fieldPoint(p, 2);
  const double radius = p.real(3);
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  const Point3 centre = at(c);
  double rotation = 0, start = 0, end = 360;
  if (std::fabs(sv.x - ev.x) < 0.0001 && std::fabs(sv.y - ev.y) < 0.0001)
    rotation = std::atan2(sv.y, sv.x) * kDegrees;
  else
    cgmArcCentreAngles(c, sv, ev, radius, &start, &end);
  return finishArc(r, objNewEllipse(nullptr, &centre, radius, 90.0, rotation, start, modelEnd(end), 1, -256),
                   static_cast<int16_t>(p.integer(4)), record);
}

Result cgmi::cgmEllipticalArcClose(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 6) return resOk;
  const Vec c = fieldPoint(p, 0), d1 = fieldPoint(p, 1), d2 = fieldPoint(p, 2);
  Vec sv = fieldPoint(p, 3), ev = fieldPoint(p, 4);
  CgmFillEdge record;
  cgmBuildFillEdge(r, &record);
  const Point3 centre = at(c);
  const int16_t closeType = static_cast<int16_t>(p.integer(5));
  EllipseShape e = ellipseOf(c, d1, d2);
  if (e.radius < 0.0001) return resOk;
  if (!(std::fabs(sv.x - ev.x) < 0.0001 && std::fabs(sv.y - ev.y) < 0.0001)) {
    // The vectors in the frame of the ellipse, unsquashed.
    const double rot = e.rotation / kDegrees, ratio = std::sin(e.aspect / kDegrees);
    auto turn = [&](Vec v) {
      Vec t{v.x * std::cos(rot) + v.y * std::sin(rot), -v.x * std::sin(rot) + v.y * std::cos(rot)};
      return t;
    };
    Vec ts = turn(sv), te = turn(ev);
    ts.y /= ratio, te.y /= ratio;
    ts = {geoRoundToDecimals(ts.x, 3), geoRoundToDecimals(ts.y, 3)};
    te = {geoRoundToDecimals(te.x, 3), geoRoundToDecimals(te.y, 3)};
    const Vec f = turn({d1.x - c.x, d1.y - c.y}), w = turn({d2.x - c.x, d2.y - c.y});
    const double phi = std::atan2(f.y, f.x);
    const bool clockwise = std::cos(phi) * w.y - std::sin(phi) * w.x <= 0;
    e.start = angleOf(clockwise ? te : ts);
    e.end = angleOf(clockwise ? ts : te);
    if (std::fabs(e.start - e.end) < 0.0001) e.start = 0, e.end = 360;
    else if (e.end < e.start) e.end += 360;
  }
  return finishArc(r, objNewEllipse(nullptr, &centre, e.radius, e.aspect, e.rotation, e.start, modelEnd(e.end), 1, -256),
                   closeType, record);
}

// ---- open arcs and curves ----

namespace {

// An ellipse object of the line: cap, join and pen of the current stroke.
Handle strokedArc(CgmReader* r, const Point3& centre, double radius, double aspect, double rotation, double start,
                  double end) {
  Handle h = objNewEllipse(nullptr, &centre, radius, aspect, rotation, start, modelEnd(end), 1, -256);
  if (!h) return nullptr;
  CgmInterpretation& s = cgmState(r);
  StrokeAttributes stroke;
  cgmCurrentStroke(r, &stroke);
  applyStroke(h, stroke.penId, stroke.lineStyleId);
  objRecord(h)->lineEnds[0] = s.lineCap;
  objRecord(h)->lineEnds[1] = s.lineJoin;
  objUpdateBounds(h);
  return h;
}

Point3 onVector(Vec c, Vec v, double radius) {
  const double l = std::hypot(v.x, v.y);
  return l > 0 ? at({c.x + v.x / l * radius, c.y + v.y / l * radius}) : at(c);
}

// A path of cubic segments through the given points (start, then three
// points a segment), with the current stroke.
Handle newCurvePath(CgmReader* r, const std::vector<Point3>& p, size_t segments, bool connectors) {
  StrokeAttributes stroke;
  cgmCurrentStroke(r, &stroke);
  BezierPath g;
  g.start = p[0];
  for (size_t j = 0; j < segments; ++j) {
    const size_t b = connectors ? 4 * j : 3 * j;
    const Point3 from = connectors ? p[b] : (j == 0 ? p[0] : g.segments.back().end);
    if (connectors && j > 0) {
      const Point3 last = g.segments.back().end;
      if (std::fabs(last.x - from.x) >= 0.0001f || std::fabs(last.y - from.y) >= 0.0001f)
        g.segments.push_back({0, {-256, 1, -256}, last, from, from, 0});
    }
    g.segments.push_back({0, stroke, p[b + 1], p[b + 2], p[b + 3], 0});
  }
  Handle h = objNewBezierPath(&p[0], &p[1], &p[2], &p[3], &stroke, 1, 1);
  if (!h) return nullptr;
  if (objSetPathGeometry(&h, g) != resOk) {
    objDelete(&h, false, false, false);
    return nullptr;
  }
  CgmInterpretation& s = cgmState(r);
  objRecord(h)->lineEnds[0] = s.lineCap;
  objRecord(h)->lineEnds[1] = s.lineJoin;
  objUpdateBounds(h);
  return h;
}

}  // namespace

Result cgmi::cgmCircularArc3Point(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 3) return resOk;
  const Vec p1 = fieldPoint(p, 0), p2 = fieldPoint(p, 1), p3 = fieldPoint(p, 2);
  const Point3 start = at(p1);
  Handle h = nullptr;
  if (std::fabs(p3.x - p1.x) < 0.0001 && std::fabs(p3.y - p1.y) < 0.0001) {
    h = strokedArc(r, at({(p1.x + p2.x) / 2, (p1.y + p2.y) / 2}), std::hypot(p1.x - p2.x, p1.y - p2.y) / 2, 90, 0, 0,
                   360);
    if (!h) return resOutOfMemory;
    return cgmAddLinePrimitive(r, h, &start);
  }
  Vec c{};
  double radius = 0, a = 0, e = 0;
  if (!cgmCircleThrough3Points(p1, p2, p3, &c, &radius)) {
    StrokeAttributes stroke;
    cgmCurrentStroke(r, &stroke);
    const Point3 end = at(p3);
    h = objNewLine(&start, &end, &stroke);
    if (h) {
      objRecord(h)->lineEnds[0] = cgmState(r).lineCap;
      objRecord(h)->lineEnds[1] = cgmState(r).lineJoin;
    }
  } else {
    cgmArcAngles(p1, p2, p3, c, &a, &e);
    h = strokedArc(r, at(c), radius, 90, 0, a, e);
  }
  if (!h) return resOutOfMemory;
  return cgmAddLinePrimitive(r, h, &start);
}

// ---- arc chains ----

namespace {

double round3(double v) { return geoRoundToDecimals(v, 3); }

// Whether the new range s1-e1 (across 0 when s1 > e1) overlaps the range
// s2-e2 of an element; ranges that only touch do not.
bool cgmArcRangesOverlap(double s1, double e1, double s2, double e2) {
  if (s1 > e1) s1 -= 360;
  s1 = round3(s1), e1 = round3(e1), s2 = round3(s2), e2 = round3(e2);
  auto between = [](double v, double a, double b) { return a < v && v < b; };
  return between(s2, s1, e1) || between(e2, s1, e1) || between(s1, s2, e2) || (s2 < e1 && e1 < e2);
}

bool overlapsElement(double s1, double e1, const ArcElement& el) {
  // An element across 0 counts as its two pieces.
  if (el.startAngle > el.endAngle)
    return cgmArcRangesOverlap(s1, e1, el.startAngle, 360) || cgmArcRangesOverlap(s1, e1, 0, el.endAngle);
  return cgmArcRangesOverlap(s1, e1, el.startAngle, el.endAngle);
}

bool cgmCanJoinArcChain(CgmReader* r, int16_t id, const Point3& centre, double radius, double aspect,
                        double rotation, double start, double end) {
  const CgmInterpretation& s = cgmState(r);
  if (!s.arcChain || s.arcChainId != id) return false;
  const auto* e = objAs<EllipseObject>(s.arcChain);
  auto near = [](double a, double b) { return std::fabs(a - b) <= 0.01; };
  if (!near(e->centre.x, centre.x) || !near(e->centre.y, centre.y) || !near(e->centre.z, centre.z) ||
      !near(e->radius, radius))
    return false;
  if (id == 18 && (!near(e->inclination, aspect) || !near(e->rotation, rotation))) return false;
  for (int32_t i = 0; i < objRecord(s.arcChain)->elementCount; ++i)
    if (overlapsElement(start, end, *static_cast<const ArcElement*>(objGetElement(s.arcChain, i)))) return false;
  return true;
}

Result cgmAppendArcRange(Handle chain, double start, double end, const StrokeAttributes& stroke, bool* appended) {
  if (end - start <= 0.01) return resOk;
  const Result e = objAppendArcElement(chain, kAppendAtEnd, start, end, &stroke);
  if (e == resOk) *appended = true;
  return e;
}

Result cgmJoinArcChain(CgmReader* r, double start, double end) {
  CgmInterpretation& s = cgmState(r);
  StrokeAttributes stroke;
  cgmCurrentStroke(r, &stroke);
  bool appended = false;
  Result e;
  if (start < end) {
    e = cgmAppendArcRange(s.arcChain, start, end, stroke, &appended);
  } else {
    e = cgmAppendArcRange(s.arcChain, start, 360, stroke, &appended);
    if (e == resOk) e = cgmAppendArcRange(s.arcChain, 0, end, stroke, &appended);
  }
  if (appended) objUpdateEllipseGeometry(s.arcChain);
  return e;
}

double cgmPenWidth(const AttributeTableSet* t, int32_t penId) {
  if (penId == -256) return 0;
  PenEntry pen{};
  tblCopyPen(t, &pen, penId);
  return pen.width;
}

void cgmCollectWidthTransitions(CgmReader* r, Handle chain) {
  CgmInterpretation& s = cgmState(r);
  s.transitions.clear();
  const AttributeTableSet* t = tablesOf(r);
  if (!t) return;
  for (const ArcWidthJoin& j : objArcWidthJoins(chain, [t](int32_t pen) { return cgmPenWidth(t, pen); })) {
    CgmWidthTransition record{};
    std::copy(std::begin(j.points), std::end(j.points), record.points);
    s.transitions.push_back(record);
  }
}

// A new chain, or the arc joined to the open one. The chain keeps its object
// only while it stays in the document.
Result chainArc(CgmReader* r, int16_t id, const Point3& centre, double radius, double aspect, double rotation,
                double start, double end) {
  CgmInterpretation& s = cgmState(r);
  if (end > 360.0001) end -= 360;
  if (cgmCanJoinArcChain(r, id, centre, radius, aspect, rotation, start, end)) return cgmJoinArcChain(r, start, end);
  Handle h = strokedArc(r, centre, radius, aspect, rotation, start, end);
  if (!h) return resOutOfMemory;
  if (s.arcChainId >= 0) cgmEndArcChain(r);
  const Result e = cgmAddLinePrimitive(r, h, nullptr);
  if (e == resOk && r->window) {
    s.arcChain = h;
    s.arcChainId = id;
  }
  return e;
}

}  // namespace

void cgmi::cgmEndArcChain(CgmReader* r) {
  CgmInterpretation& s = cgmState(r);
  s.arcChainId = -1;
  if (!s.arcChain) return;
  objUpdateBounds(s.arcChain);
  cgmCollectWidthTransitions(r, s.arcChain);
  s.arcChain = nullptr;
}

Result cgmi::cgmCircularArcCentre(CgmReader* r, bool reversed) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 4) return resOk;
  const Vec c = fieldPoint(p, 0), sv = fieldPoint(p, 1), ev = fieldPoint(p, 2);
  const double radius = p.real(3);
  double a = 0, e = 360;
  if (reversed)
    cgmArcCentreAngles(c, ev, sv, radius, &a, &e);
  else
    cgmArcCentreAngles(c, sv, ev, radius, &a, &e);
  if (!reversed && !inCollection(r)) return chainArc(r, 15, at(c), radius, 90, 0, a, e);
  Handle h = strokedArc(r, at(c), radius, 90, 0, a, e);
  if (!h) return resOutOfMemory;
  const Point3 start = onVector(c, sv, radius);
  return cgmAddLinePrimitive(r, h, inCollection(r) ? &start : nullptr);
}

Result cgmi::cgmEllipticalArc(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 5) return resOk;
  const Vec c = fieldPoint(p, 0), d1 = fieldPoint(p, 1), d2 = fieldPoint(p, 2);
  const Vec sv = fieldPoint(p, 3), ev = fieldPoint(p, 4);
  EllipseShape e = ellipseOf(c, d1, d2);
  if (e.radius < 0.0001) return resOk;
  bool clockwise = false;
  if (!(std::fabs(sv.x - ev.x) < 0.0001 && std::fabs(sv.y - ev.y) < 0.0001)) {
    const double rot = e.rotation / kDegrees, ratio = std::sin(e.aspect / kDegrees);
    auto turn = [&](Vec v) { return Vec{v.x * std::cos(rot) + v.y * std::sin(rot), -v.x * std::sin(rot) + v.y * std::cos(rot)}; };
    Vec ts = turn(sv), te = turn(ev);
    ts.y /= ratio, te.y /= ratio;
    const Vec f = turn({d1.x - c.x, d1.y - c.y}), w = turn({d2.x - c.x, d2.y - c.y});
    const double phi = std::atan2(f.y, f.x);
    clockwise = std::cos(phi) * w.y - std::sin(phi) * w.x <= 0;
    e.start = angleOf(clockwise ? te : ts);
    e.end = angleOf(clockwise ? ts : te);
    if (std::fabs(e.start - e.end) < 0.0001) e.start = 0, e.end = 360;
    else if (e.end < e.start) e.end += 360;
  }
  if (!inCollection(r)) return chainArc(r, 18, at(c), e.radius, e.aspect, e.rotation, e.start, e.end);
  Handle h = strokedArc(r, at(c), e.radius, e.aspect, e.rotation, e.start, e.end);
  if (!h) return resOutOfMemory;
  // In a region the arc runs from where its start vector meets the ellipse:
  // the start of the counter-clockwise arc, or its end for a clockwise one.
  const double t = (clockwise ? e.end : e.start) / kDegrees, rot = e.rotation / kDegrees;
  const double ex = e.radius * std::cos(t), ey = e.radius * std::sin(e.aspect / kDegrees) * std::sin(t);
  const Point3 start = at({c.x + ex * std::cos(rot) - ey * std::sin(rot), c.y + ex * std::sin(rot) + ey * std::cos(rot)});
  return cgmAddLinePrimitive(r, h, &start);
}

Result cgmi::cgmParabolicArc(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 3) return resOk;
  const Vec t = fieldPoint(p, 0), s = fieldPoint(p, 1), e = fieldPoint(p, 2);
  const std::vector<Point3> points = {at(s), at({(s.x + 2 * t.x) / 3, (s.y + 2 * t.y) / 3}),
                                      at({(e.x + 2 * t.x) / 3, (e.y + 2 * t.y) / 3}), at(e)};
  Handle h = newCurvePath(r, points, 1, false);
  if (!h) return resOutOfMemory;
  return cgmAddLinePrimitive(r, h, &points[0]);
}

namespace {

// A filled figure of four curves that only repeats the tapered joint of the
// arc chain just before it.
bool cgmIsTransitionWedge(CgmReader* r, const std::vector<Point3>& p) {
  const CgmInterpretation& s = cgmState(r);
  if (s.interiorStyle != 1 || s.edgeVisibility != 0 || s.transitions.empty() || p.size() != 13 || !inCollection(r))
    return false;
  static constexpr size_t kPoints[8] = {0, 1, 2, 3, 6, 7, 8, 9};
  for (const CgmWidthTransition& t : s.transitions) {
    bool same = true;
    for (size_t k = 0; k < 8 && same; ++k)
      same = std::fabs(t.points[k].x - p[kPoints[k]].x) <= 0.01 && std::fabs(t.points[k].y - p[kPoints[k]].y) <= 0.01;
    if (same) return true;
  }
  return false;
}

void recordCurve(CgmReader* r, const std::vector<Point3>& p, std::array<size_t, 8> at) {
  CgmWidthTransition curve{};
  for (size_t k = 0; k < 8; ++k) curve.points[k] = {p[at[k]].x, p[at[k]].y};
  try {
    cgmState(r).recordedCurves.push_back(curve);
  } catch (const std::bad_alloc&) {
  }
}

}  // namespace

Result cgmi::cgmPolyBezier(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resOk;
  const int64_t continuity = p.integer(0), n = p.integer(1);
  if (n < 4 || static_cast<int64_t>(p.size()) < 2 + n) return resOk;
  std::vector<Point3> points;
  for (int64_t k = 0; k < n; ++k) points.push_back({p.field(static_cast<size_t>(2 + k)).x, p.field(static_cast<size_t>(2 + k)).y, 0});
  Handle h = nullptr;
  if (continuity == 1) {
    if (n % 4) return resOk;
    h = newCurvePath(r, points, static_cast<size_t>(n / 4), true);
    if (n == 8) recordCurve(r, points, {0, 1, 2, 3, 4, 5, 6, 7});
  } else if (continuity == 2) {
    if ((n - 1) % 3) return resOk;
    if (cgmIsTransitionWedge(r, points)) return resOk;
    h = newCurvePath(r, points, static_cast<size_t>(std::min<int64_t>((n - 1) / 3, 32767)), false);
    if (n == 7) recordCurve(r, points, {0, 1, 2, 3, 3, 4, 5, 6});
  } else {
    return resOk;
  }
  if (!h) return resOutOfMemory;
  return cgmAddLinePrimitive(r, h, &points[0]);
}

// ---- NUB and NURB ----

namespace {

struct Spline {
  int k = 0;  // order
  std::vector<double> x, y, w, knots;
  double start = 0, end = 0;
};

// The point at t by de Boor's algorithm on homogeneous points (x, y, w).
void evalSpline(const Spline& s, int order, const std::vector<double>& px, const std::vector<double>& py,
                const std::vector<double>& pw, double t, double out[3]) {
  out[0] = out[1] = out[2] = 0;
  const int n = static_cast<int>(px.size());
  // The first interval with knot i <= t < knot i + 1, or else knot i < t <=
  // knot i + 1 (the end of the last interval).
  const auto& kn = s.knots;
  int span = static_cast<int>(std::upper_bound(kn.begin(), kn.end(), t) - kn.begin()) - 1;
  if (span < 0 || span + 1 >= static_cast<int>(kn.size())) {
    span = static_cast<int>(std::lower_bound(kn.begin(), kn.end(), t) - kn.begin()) - 1;
    if (span < 0 || span + 1 >= static_cast<int>(kn.size()) || !(kn[span] < t && t <= kn[span + 1])) return;
  }
  if (order < 1) return;
  std::vector<double> dx(order), dy(order), dw(order);
  for (int j = 0; j < order; ++j) {
    const int i = std::clamp(span - order + 1 + j, 0, n - 1);
    dx[j] = px[i], dy[j] = py[i], dw[j] = pw[i];
  }
  for (int r = 1; r < order; ++r) {
    for (int j = order - 1; j >= r; --j) {
      const int i = span - order + 1 + j;
      const double lo = i >= 0 && i < static_cast<int>(s.knots.size()) ? s.knots[i] : 0;
      const int hiIndex = i + order - r;
      const double hi = hiIndex >= 0 && hiIndex < static_cast<int>(s.knots.size()) ? s.knots[hiIndex] : lo;
      const double a = hi - lo < 0.0001 ? 0 : (t - lo) / (hi - lo);
      dx[j] = (1 - a) * dx[j - 1] + a * dx[j];
      dy[j] = (1 - a) * dy[j - 1] + a * dy[j];
      dw[j] = (1 - a) * dw[j - 1] + a * dw[j];
    }
  }
  out[0] = dx[order - 1], out[1] = dy[order - 1], out[2] = dw[order - 1];
}

// The control points of the derivative: the spline of order k - 1 over the
// differences of the points.
struct Derivative {
  std::vector<double> x, y, w;
  explicit Derivative(const Spline& s) {
    const int n = static_cast<int>(s.x.size()), k = s.k;
    x.resize(static_cast<size_t>(n)), y.resize(static_cast<size_t>(n)), w.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      const double d = i == 0 ? s.knots[k - 1] - s.knots[0] : s.knots[i + k - 1] - s.knots[i];
      const double f = d <= 0.0001 ? 0 : (k - 1) / d;
      x[i] = f * (s.x[i] - (i ? s.x[i - 1] : 0));
      y[i] = f * (s.y[i] - (i ? s.y[i - 1] : 0));
      w[i] = f * (s.w[i] - (i ? s.w[i - 1] : 0));
    }
  }
};

}  // namespace

Result cgmi::cgmSpline(CgmReader* r, bool rational) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 2) return resOk;
  Spline s;
  s.k = static_cast<int>(p.integer(0));
  const int64_t n = p.integer(1);
  if (s.k < 2 || s.k > 9 || n < s.k || static_cast<int64_t>(p.size()) < 2 + n + (n + s.k) + 2 + (rational ? n : 0))
    return resOk;
  for (int64_t i = 0; i < n; ++i) {
    s.x.push_back(p.field(static_cast<size_t>(2 + i)).x);
    s.y.push_back(p.field(static_cast<size_t>(2 + i)).y);
  }
  const size_t knotsAt = static_cast<size_t>(2 + n);
  for (int64_t i = 0; i < n + s.k; ++i) s.knots.push_back(p.real(knotsAt + static_cast<size_t>(i)));
  s.start = p.real(knotsAt + static_cast<size_t>(n + s.k));
  s.end = p.real(knotsAt + static_cast<size_t>(n + s.k + 1));
  for (int64_t i = 0; i < n; ++i) s.w.push_back(rational ? p.real(knotsAt + static_cast<size_t>(n + s.k + 2 + i)) : 1.0);
  for (int64_t i = 0; i + 1 < n; ++i)
    if (s.knots[static_cast<size_t>(i + 1)] < s.knots[static_cast<size_t>(i)]) return resOk;
  if (s.knots[static_cast<size_t>(s.k - 1)] > s.start || s.end > s.knots[static_cast<size_t>(n)]) return resOk;
  for (double w : s.w)
    if (w < 0.0001) return resOk;
  // The segment count (k - 1) n: beyond 65536 segments the element is
  // refused, so that no file can ask for an endless path.
  const int64_t segments = (s.k - 1) * n;
  if (segments > 65536) return resCgmEndOfParameters;
  // The uniform quadratic spline of six points is four cubic segments
  // through the midpoints of its control polygon.
  bool uniform = !rational && s.k == 3 && n == 6 && std::fabs(s.start) < 0.0001 && std::fabs(s.end - 4) < 0.0001;
  for (size_t i = 0; uniform && i < s.knots.size(); ++i) {
    const double want = i < 3 ? 0 : i >= s.knots.size() - 3 ? 4 : static_cast<double>(i) - 2;
    uniform = std::fabs(s.knots[i] - want) < 0.0001;
  }
  if (uniform) {
    auto pt = [&](size_t i) { return Vec{s.x[i], s.y[i]}; };
    auto third = [](Vec a, Vec b) { return at({(2 * a.x + b.x) / 3, (2 * a.y + b.y) / 3}); };
    auto mid = [&](size_t j) { return Vec{(s.x[j] + s.x[j + 1]) / 2, (s.y[j] + s.y[j + 1]) / 2}; };
    std::vector<Point3> q{at(pt(0)), third(pt(1), pt(0))};
    for (size_t j = 1; j + 2 < 6; ++j) {
      q.push_back(third(pt(j), mid(j)));
      q.push_back(at(mid(j)));
      q.push_back(third(pt(j + 1), mid(j)));
    }
    q.push_back(third(pt(4), pt(5)));
    q.push_back(at(pt(5)));
    Handle h = newCurvePath(r, q, 4, false);
    if (!h) return resOutOfMemory;
    return cgmAddLinePrimitive(r, h, &q[0]);
  }
  for (size_t i = 0; i < s.x.size(); ++i) s.x[i] *= s.w[i], s.y[i] *= s.w[i];
  std::vector<Point3> points;
  const double dt = (s.end - s.start) / static_cast<double>(segments);
  std::vector<std::array<double, 3>> at(static_cast<size_t>(segments + 1)), slope(static_cast<size_t>(segments + 1));
  const Derivative derivative(s);
  for (int64_t j = 0; j <= segments; ++j) {
    const double t = j == segments ? s.end : s.start + static_cast<double>(j) * dt;
    evalSpline(s, s.k, s.x, s.y, s.w, t, at[static_cast<size_t>(j)].data());
    evalSpline(s, s.k - 1, derivative.x, derivative.y, derivative.w, t, slope[static_cast<size_t>(j)].data());
    for (double& v : slope[static_cast<size_t>(j)]) v *= dt / 3;
  }
  // Homogeneous points back to the plane; the tangents by the quotient rule.
  auto plane = [&](size_t j, double sign) {
    const auto& a = at[j];
    const auto& d = slope[j];
    const double w = std::fabs(a[2]) > 0.0001 ? a[2] : 1;
    const double x = a[0] / w, y = a[1] / w;
    const double tx = (d[0] - x * d[2]) / w, ty = (d[1] - y * d[2]) / w;
    return Point3{static_cast<float>(x + sign * tx), static_cast<float>(y + sign * ty), 0};
  };
  points.push_back(plane(0, 0));
  for (size_t j = 1; j <= static_cast<size_t>(segments); ++j) {
    points.push_back(plane(j - 1, 1));
    points.push_back(plane(j, -1));
    points.push_back(plane(j, 0));
  }
  Handle h = newCurvePath(r, points, static_cast<size_t>(segments), false);
  if (!h) return resOutOfMemory;
  return cgmAddLinePrimitive(r, h, &points[0]);
}

// ---- HYPERBOLIC ARC ----

namespace {

// The abscissas of the unit hyperbola at which the arc is cut into cubics.
struct HyperbolaTable {
  double x[8] = {1.0, 1.02, 1.07, 1.15, 1.5, 2.0, 3.0, 10.0};
};

// One cubic of the unit hyperbola between two of its points.
void hyperbolaSegment(double x0, double y0, double x1, double y1, std::vector<Vec>* out) {
  const double d = (x1 - x0) / 3;
  out->push_back(y0 > 0 ? Vec{x0 + d, y0 + d * x0 / y0} : Vec{x0, y0 + (y1 - y0) / 3});
  out->push_back(y1 != 0 ? Vec{x1 - d, y1 - d * x1 / y1} : Vec{x1, y1 - (y1 - y0) / 3});
  out->push_back({x1, y1});
}

}  // namespace

Result cgmi::cgmHyperbolicArc(CgmReader* r) {
  const CgmParameterRecord& p = r->record;
  if (p.size() < 7) return resOk;
  const Vec c = fieldPoint(p, 0), t = fieldPoint(p, 1), j = fieldPoint(p, 2);
  const Vec a{t.x - c.x, t.y - c.y}, b{j.x - c.x, j.y - c.y};  // M: (u, v) -> u a + v b + c
  const double det = a.x * b.y - a.y * b.x;
  if (std::fabs(det) < 1e-12) return resOk;
  auto local = [&](Vec w) { return Vec{(w.x * b.y - w.y * b.x) / det, (a.x * w.y - a.y * w.x) / det}; };
  Vec s = local({p.real(3), p.real(4)}), e = local({p.real(5), p.real(6)});
  auto onHyperbola = [](Vec v, Vec* out) {
    if (v.x < 1.0) return false;
    const double m = v.y / v.x;
    if (std::fabs(m) >= 1) return false;
    const double x = 1 / std::sqrt(1 - m * m);
    *out = {x, m * x};
    return true;
  };
  Vec h1{}, h2{};
  if (!onHyperbola(s, &h1) || !onHyperbola(e, &h2) || std::fabs(h1.y - h2.y) < 0.0001) return resOk;
  const bool reversed = h1.y > h2.y;
  if (reversed) std::swap(h1, h2);
  // Table points between the two ends, as one run of cubics from the lower
  // point to the upper one.
  HyperbolaTable table;
  std::vector<Vec> pts{h1};
  auto walk = [&](double from, double to, double sign) {
    // Table abscissas strictly between from and to, in order of travel.
    std::vector<double> inner;
    for (double x : table.x)
      if (x > std::fmin(from, to) + 1e-9 && x < std::fmax(from, to) - 1e-9) inner.push_back(x);
    if (from > to) std::reverse(inner.begin(), inner.end());
    for (double x : inner) pts.push_back({x, sign * std::sqrt(x * x - 1)});
  };
  if (h1.y >= 0 || h2.y <= 0) {
    walk(h1.x, h2.x, h1.y >= 0 ? 1 : -1);
  } else {
    walk(h1.x, 1.0, -1);
    pts.push_back({1.0, 0.0});
    walk(1.0, h2.x, 1);
  }
  pts.push_back(h2);
  // The cubic between two points of one side of the axis, built on the
  // upper branch and mirrored for the lower one.
  auto piece = [](Vec from, Vec to) {
    const double sign = to.y < 0 || (to.y == 0 && from.y < 0) ? -1 : 1;
    std::vector<Vec> seg;
    const bool down = std::fabs(to.y) < std::fabs(from.y);
    if (down)
      hyperbolaSegment(to.x, std::fabs(to.y), from.x, std::fabs(from.y), &seg);
    else
      hyperbolaSegment(from.x, std::fabs(from.y), to.x, std::fabs(to.y), &seg);
    if (down) seg = {seg[1], seg[0], {to.x, std::fabs(to.y)}};
    for (Vec& v : seg) v.y *= sign;
    return seg;
  };
  // Between the table points a piece is cut in two until it stays within
  // 0.004 of the curve at the drawing's size.
  const double size = std::fmax(std::hypot(a.x, a.y), std::hypot(b.x, b.y));
  auto offCurve = [&](Vec from, const std::vector<Vec>& seg) {
    double worst = 0;
    for (double t : {0.25, 0.5, 0.75}) {
      const double u = 1 - t;
      const double x = u * u * u * from.x + 3 * u * u * t * seg[0].x + 3 * u * t * t * seg[1].x + t * t * t * seg[2].x;
      const double y = u * u * u * from.y + 3 * u * u * t * seg[0].y + 3 * u * t * t * seg[1].y + t * t * t * seg[2].y;
      worst = std::fmax(worst, std::fabs(x * x - y * y - 1) / (2 * std::hypot(x, y)) * size);
    }
    return worst;
  };
  std::vector<Vec> curve{pts[0]};
  std::function<void(Vec, Vec, int)> add = [&](Vec from, Vec to, int depth) {
    std::vector<Vec> seg = piece(from, to);
    if (depth < 12 && offCurve(from, seg) > 0.004) {
      const double xm = (from.x + to.x) / 2, sign = (from.y + to.y) < 0 ? -1 : 1;
      const Vec mid{xm, sign * std::sqrt(std::fmax(xm * xm - 1, 0.0))};
      add(from, mid, depth + 1);
      add(mid, to, depth + 1);
      return;
    }
    curve.insert(curve.end(), seg.begin(), seg.end());
  };
  for (size_t k = 1; k < pts.size(); ++k) add(pts[k - 1], pts[k], 0);
  std::vector<Point3> world;
  for (const Vec& v : curve) world.push_back(at({v.x * a.x + v.y * b.x + c.x, v.x * a.y + v.y * b.y + c.y}));
  if (reversed) std::reverse(world.begin(), world.end());
  Handle h = newCurvePath(r, world, (world.size() - 1) / 3, false);
  if (!h) return resOutOfMemory;
  return cgmAddLinePrimitive(r, h, &world[0]);
}
