// Lines, points, rays, circles, arcs and ellipses.

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "viewer/import/dwg/dwg_context.h"
#include "viewer/import/dwg/dwg_geometry.h"
#include "viewer/base/globals.h"
#include "viewer/doc/document.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"

namespace {

constexpr double kRadToDegrees = 57.295779513;
constexpr double kTwoPi = 6.283185307179586;

Point3 add(const Point3& a, double x, double y, double z) {
  return Point3{float(a.x + x), float(a.y + y), float(a.z + z)};
}

// A polyline of two points, or null.
Handle line(const Point3& a, const Point3& b, const StrokeAttributes& stroke) { return objNewLine(&a, &b, &stroke); }

// The group of an extruded circle or arc: the path, its copy lifted by the
// thickness and the lines joining their segment ends.
Handle extrudedGroup(Handle path, float thickness, const StrokeAttributes& stroke) {
  Handle group = objNewGroup();
  if (!group) {
    dwgDeleteList(&path);
    return nullptr;
  }
  Handle children = nullptr, lifted = nullptr;
  std::vector<Point3> ends;
  auto* p = objAs<PathObject>(path);
  ends.push_back(p->start);
  for (int32_t i = 0; i < objCheckedCount(path); ++i) ends.push_back(static_cast<PathSegment*>(objGetElement(path, i))->end);
  lifted = dwgCopyPathLifted(path, thickness);
  bool ok = lifted != nullptr;
  dwgPush(path, &children);
  if (lifted) dwgPush(lifted, &children);
  for (const Point3& e : ends) {
    if (!ok) break;
    const Point3 top = add(e, 0, 0, thickness);
    Handle l = line(e, top, stroke);
    ok = l != nullptr;
    if (l) dwgPush(l, &children);
  }
  if (!ok) {
    dwgDeleteList(&children);
    dwgDeleteList(&group);
    return nullptr;
  }
  objListInsertChildren(children, group, true);
  objUpdateBounds(group);
  return group;
}

void addWithOcs(DwgImportContext* c, const KitEntityHeader* h, Handle object) {
  if (!object) return;
  if (objKindOf(object) == ObjKindEllipse) {
    Matrix4 m{};
    geoIdentityMatrix4(&m);
    if (h->flags & kitHasOcs) m = dwgOcsMatrix(h->extrusion);
    if (Handle e = dwgFinishEllipse(c->document, object, m)) dwgAddObject(c, h, e);
    return;
  }
  Handle list = object;
  dwgApplyOcs(c, h, &list);
  dwgAddObject(c, h, list);
}

}  // namespace

void dwgConvertLine3d(DwgImportContext* c, const KitEntityHeader* h, const KitLineData* d) {
  const Point3 a = dwgScaled(d->start, c->scale), b = dwgScaled(d->end, c->scale);
  if (Handle l = line(a, b, dwgAttributeTriple(c, h))) dwgAddObject(c, h, l);
}

void dwgConvertLine(DwgImportContext* c, const KitEntityHeader* h, const KitLineData* d) {
  const Point3 a = dwgScaled(d->start, c->scale), b = dwgScaled(d->end, c->scale);
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  Handle l = line(a, b, stroke);
  if (!l) return;
  if (std::fabs(h->thickness) > 0.0001) {
    const double dx = h->extrusion.x * h->thickness, dy = h->extrusion.y * h->thickness,
                 dz = h->extrusion.z * h->thickness;
    const Point3 more[3] = {add(b, dx, dy, dz), add(a, dx, dy, dz), a};
    for (const Point3& p : more)
      if (objAppendPoint(l, kAppendAtEnd, &p, &stroke) != resOk) {
        dwgDeleteList(&l);
        return;
      }
    objUpdateBounds(l);
  }
  dwgAddObject(c, h, l);
}

void dwgConvertPoint(DwgImportContext* c, const KitEntityHeader* h, const KitPointData* d) {
  if (std::fabs(h->thickness) < 0.0001) return;
  const Point3 p = dwgScaled(d->position, c->scale);
  const Point3 q = add(p, h->thickness * h->extrusion.x, h->thickness * h->extrusion.y, h->thickness * h->extrusion.z);
  if (Handle l = line(p, q, dwgAttributeTriple(c, h))) dwgAddObject(c, h, l);
}

namespace {

void convertUnbounded(DwgImportContext* c, const KitEntityHeader* h, const KitRayData* d, double sign) {
  const KitPoint& u = d->direction;
  const double len = std::sqrt(u.x * u.x + u.y * u.y + u.z * u.z);
  if (len < 1e-12) return;
  const Point3 p = dwgScaled(d->base, c->scale);
  if (c->block.blockDepth == 0) {
    // In the drawing itself: placed at the end, within the rest's extents.
    c->unbounded.push_back({*h, p, u.x / len, u.y / len, u.z / len, sign < 0, dwgAttributeTriple(c, h)});
    return;
  }
  // Inside a block, whose place is not known yet: a piece of 1000 units.
  const double f = sign * 1000.0 / len;
  if (Handle l = line(p, add(p, u.x * f, u.y * f, u.z * f), dwgAttributeTriple(c, h))) dwgAddObject(c, h, l);
}

}  // namespace

bool dwgDrawingExtents(DwgImportContext* c, double* x0, double* y0, double* x1, double* y1) {
  // The import holds bounds back, so they are made here.
  const bool suspended = (appGetFlags() & kAppFlagSuspendBounds) != 0;
  if (suspended) appClearFlagBits(kAppFlagSuspendBounds);
  *x0 = *y0 = 1e300, *x1 = *y1 = -1e300;
  Handle layers = nullptr;
  docGetLayerList(c->document, &layers);
  for (Handle layer = layers; layer; layer = objNext(layer))
    for (Handle o = objRecord(layer)->firstChild; o; o = objNext(o)) {
      objUpdateBounds(o);
      const Box3& b = objRecord(o)->bounds;
      if (!(b.xMin <= b.xMax) || !(b.yMin <= b.yMax)) continue;
      *x0 = std::min<double>(*x0, b.xMin), *x1 = std::max<double>(*x1, b.xMax);
      *y0 = std::min<double>(*y0, b.yMin), *y1 = std::max<double>(*y1, b.yMax);
    }
  if (suspended) appSetFlagBits(kAppFlagSuspendBounds);
  return *x0 <= *x1;
}

void dwgScaleLineweights(DwgImportContext* c) {
  double x0, y0, x1, y1;
  ViewRecord page{};
  if (!dwgDrawingExtents(c, &x0, &y0, &x1, &y1) || !docGetViewRect(c->document, &page) || !(page.pageWidth > 0) ||
      !(page.pageHeight > 0))
    return;
  const double factor = dwgPaperScale(x1 - x0, y1 - y0, page.pageWidth, page.pageHeight);
  AttributeTableSet* set = docTablesOf(c->document);
  for (const auto& [key, id] : c->penIds) {
    const int32_t lineweight = key.second;
    const int32_t index = tblFindPenById(set, id);
    if (lineweight <= 0 || index < 0) continue;
    tblEntries<PenEntry>(set->pens)[index].width = static_cast<float>(lineweight / 100.0 * factor);
  }
}

void dwgPlaceUnboundedLines(DwgImportContext* c) {
  // The extents of everything on the layers, the rays and lines left out.
  double x0, y0, x1, y1;
  dwgDrawingExtents(c, &x0, &y0, &x1, &y1);
  std::vector<DwgImportContext::Unbounded> pending;
  pending.swap(c->unbounded);
  if (x0 > x1 && !pending.empty()) {
    // Nothing else to reach: the square of one drawing unit around each base
    // point, so that the fitted view shows the lines crossing it.
    const double half = 0.5 * (c->scale > 0 ? c->scale : 1.0);
    for (const auto& r : pending) {
      x0 = std::min<double>(x0, r.base.x - half), x1 = std::max<double>(x1, r.base.x + half);
      y0 = std::min<double>(y0, r.base.y - half), y1 = std::max<double>(y1, r.base.y + half);
    }
  }
  for (const auto& r : pending) {
    double lo = r.bothWays ? -1e300 : 0, hi = 1e300;
    {
      // The part of p + t u inside the extents.
      const double p[2] = {r.base.x, r.base.y}, u[2] = {r.ux, r.uy}, box[2][2] = {{x0, x1}, {y0, y1}};
      for (int axis = 0; axis < 2; ++axis) {
        if (std::fabs(u[axis]) < 1e-12) {
          if (p[axis] < box[axis][0] || p[axis] > box[axis][1]) lo = 1, hi = 0;
          continue;
        }
        double a = (box[axis][0] - p[axis]) / u[axis], b = (box[axis][1] - p[axis]) / u[axis];
        if (a > b) std::swap(a, b);
        lo = std::max(lo, a), hi = std::min(hi, b);
      }
      if (!(lo < hi)) continue;  // it passes the drawing by
    }
    const Point3 a = add(r.base, r.ux * lo, r.uy * lo, r.uz * lo), b = add(r.base, r.ux * hi, r.uy * hi, r.uz * hi);
    if (Handle l = line(a, b, r.stroke)) dwgAddObject(c, &r.header, l);
  }
}

void dwgConvertRay(DwgImportContext* c, const KitEntityHeader* h, const KitRayData* d) { convertUnbounded(c, h, d, 1); }
void dwgConvertXline(DwgImportContext* c, const KitEntityHeader* h, const KitRayData* d) {
  convertUnbounded(c, h, d, -1);
}

Handle dwgMakeCircleEllipse(const Point3& centre, double r, const StrokeAttributes& stroke) {
  const Point3 a = add(centre, r, 0, 0), b = add(centre, 0, r, 0);
  return objNewEllipseFromPoints(&centre, &a, &b, 360.0, &stroke);
}

Handle dwgMakeCylinder(const Point3& centre, double r, float thickness, const StrokeAttributes& stroke) {
  Handle path = dwgArcPath(centre, r, 0.0, 360.0, 12, stroke);
  return path ? extrudedGroup(path, thickness, stroke) : nullptr;
}

Handle dwgMakeExtrudedArc(const Point3& centre, double r, double a0, double span, float thickness,
                          const StrokeAttributes& stroke) {
  const int n = std::max(1, static_cast<int>(span / 30.0));
  Handle path = dwgArcPath(centre, r, a0, a0 + span, n, stroke);
  return path ? extrudedGroup(path, thickness, stroke) : nullptr;
}

Handle dwgMakeExtrudedChord(const Point3& s, const Point3& e, float thickness, const StrokeAttributes& stroke) {
  Handle path = objNewBezierPath(&s, &s, &e, &e, &stroke, 1, 1);
  return path ? extrudedGroup(path, thickness, stroke) : nullptr;
}

void dwgConvertCircle(DwgImportContext* c, const KitEntityHeader* h, const KitCircleData* d) {
  if (d->radius < 0.0001) return;
  const Point3 centre = dwgScaled(d->centre, c->scale);
  const double r = d->radius * c->scale;
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  if (std::fabs(h->thickness) < 0.0001)
    addWithOcs(c, h, dwgMakeCircleEllipse(centre, r, stroke));
  else
    addWithOcs(c, h, dwgMakeCylinder(centre, r, float(h->thickness), stroke));
}

void dwgConvertArc(DwgImportContext* c, const KitEntityHeader* h, const KitArcData* d) {
  const Point3 centre = dwgScaled(d->centre, c->scale);
  const double r = d->radius * c->scale;
  if (r < 0.0001) return;
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  double a0 = d->startAngle * kRadToDegrees, a1 = d->endAngle * kRadToDegrees;
  if (std::fabs(a1 - 360.0) < 0.01) a1 = 360.0;
  if (a0 < 0) a0 += 360.0;
  if (a1 < 0) a1 += 360.0;
  if (a1 < a0) a1 += 360.0;
  // Angles compare after rounding to 4 decimals, so that 1 degree read from
  // radians is 1 degree.
  a0 = std::round(a0 * 10000.0) / 10000.0;
  a1 = std::round(a1 * 10000.0) / 10000.0;
  const double span = a1 - a0;
  const double r0 = a0 / kRadToDegrees, r1 = a1 / kRadToDegrees;
  const Point3 s = add(centre, r * std::cos(r0), r * std::sin(r0), 0);
  const Point3 e = add(centre, r * std::cos(r1), r * std::sin(r1), 0);
  Handle object = nullptr;
  if (std::fabs(h->thickness) <= 0.0001) {
    if (span < 1.0) {
      object = line(s, e, stroke);
    } else {
      const Point3 b = add(centre, -r * std::sin(r0), r * std::cos(r0), 0);
      object = objNewEllipseFromPoints(&centre, &s, &b, span, &stroke);
    }
  } else if (span >= 1.0) {
    object = dwgMakeExtrudedArc(centre, r, a0, span, float(h->thickness), stroke);
  } else {
    object = dwgMakeExtrudedChord(s, e, float(h->thickness), stroke);
  }
  addWithOcs(c, h, object);
}

void dwgConvertEllipse(DwgImportContext* c, const KitEntityHeader* h, const KitEllipseData* d) {
  const Point3 centre = dwgScaled(d->centre, c->scale);
  const KitPoint M{d->majorAxis.x * c->scale, d->majorAxis.y * c->scale, d->majorAxis.z * c->scale};
  const double major = std::sqrt(M.x * M.x + M.y * M.y + M.z * M.z);
  if (major < 0.0001 || d->ratio < 0.0001) return;
  double s = d->startParameter, e = d->endParameter;
  if (std::fabs(s) < 0.0001) {
    s = 0;
  } else if (s < 0) {
    s += kTwoPi;
    e += kTwoPi;
  }
  if (e < s) e += kTwoPi;
  const KitPoint& N = h->extrusion;
  KitPoint m{N.y * M.z - N.z * M.y, N.z * M.x - N.x * M.z, N.x * M.y - N.y * M.x};
  const double ml = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
  if (ml < 1e-12) return;
  const double f = major * d->ratio / ml;
  m = KitPoint{m.x * f, m.y * f, m.z * f};
  const double cs = std::cos(s), sn = std::sin(s);
  const Point3 a = add(centre, cs * M.x + sn * m.x, cs * M.y + sn * m.y, cs * M.z + sn * m.z);
  const Point3 b = add(centre, -sn * M.x + cs * m.x, -sn * M.y + cs * m.y, -sn * M.z + cs * m.z);
  if (std::fabs(e - s) < 0.01) return;
  double sweep = (e - s) * kRadToDegrees;
  if (std::fabs(sweep - 360.0) < 0.01)
    sweep = 360.0;
  else
    sweep = std::fmod(std::fmod(sweep, 360.0) + 360.0, 360.0);
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  Matrix4 identity{};
  geoIdentityMatrix4(&identity);
  Handle o = dwgFinishEllipse(c->document, objNewEllipseFromPoints(&centre, &a, &b, sweep, &stroke), identity);
  if (o) dwgAddObject(c, h, o);
}
