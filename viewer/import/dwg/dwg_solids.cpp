// Solids, traces and leaders; class-based entities and proxy graphics.

#include <cmath>

#include "viewer/import/dwg/dwg_context.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"

namespace {

// Turns solids, traces, leaders, multileaders and proxy graphics into document objects. Most
// converters scale their points by the context's scale, build a line or curve with pointList or
// curveThrough, and hand the result to dwgAddObject. dwgConvertProxyOrClass sorts the class-based
// entities by type: some go to a converter of their own, some are only reported, and the rest are
// drawn from their proxy graphics, whose circles and arcs pass through planeArc. Points count as
// equal here when they differ by no more than 0.0001 on any axis, measured after scaling.
bool equal(const Point3& a, const Point3& b) {
  return std::fabs(a.x - b.x) <= 0.0001 && std::fabs(a.y - b.y) <= 0.0001 && std::fabs(a.z - b.z) <= 0.0001;
}

// A polyline through the points, closed back to the first when asked.
Handle pointList(const std::vector<Point3>& p, bool closed, const StrokeAttributes& stroke) {
  // Fewer than two points make no line. Callers depend on the null to skip an entity without
  // enough geometry.
  if (p.size() < 2) return nullptr;
  Handle l = objNewLine(&p[0], &p[1], &stroke);
  if (!l) return nullptr;
  for (size_t i = 2; i < p.size(); ++i)
    if (objAppendPoint(l, kAppendAtEnd, &p[i], &stroke) != resOk) {
      dwgDeleteList(&l);
      return nullptr;
    }
  if (closed && objAppendPoint(l, kAppendAtEnd, &p[0], &stroke) != resOk) dwgDeleteList(&l);
  return l;
}

// Works on a copy, so the caller's points keep their height and can still be used for the vertical
// edges.
Handle lifted(const std::vector<Point3>& p, float dz, bool closed, const StrokeAttributes& stroke) {
  std::vector<Point3> q = p;
  for (Point3& x : q) x.z += dz;
  return pointList(q, closed, stroke);
}

}  // namespace

void dwgConvertTrace(DwgImportContext* c, const KitEntityHeader* h, const KitCornersData* d) {
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  std::vector<Point3> p;
  // Corners are stored in zigzag order, so the last two are swapped to walk round the shape.
  // Stored as (0,0), (1,0), (0,1), (1,1), they come out as (0,0), (1,0), (1,1), (0,1) instead of a
  // crossed bow tie.
  for (int i : {0, 1, 3, 2}) p.push_back(dwgScaled(d->corners[i], c->scale));
  Handle l = pointList(p, true, stroke);
  if (!l) return;
  dwgSolidFill(c, h, l);
  dwgApplyOcs(c, h, &l);
  dwgAddObject(c, h, l);
}

void dwgConvertSolid(DwgImportContext* c, const KitEntityHeader* h, const KitCornersData* d) {
  std::vector<Point3> p;
  for (int i : {0, 1, 3, 2}) p.push_back(dwgScaled(d->corners[i], c->scale));
  // The first pair of equal neighbours among the first three loses its second corner.
  for (size_t i = 0; i < 3; ++i)
    if (equal(p[i], p[i + 1])) {
      p.erase(p.begin() + long(i) + 1);
      // Stopping here also keeps the indices valid: with three points left, another round at i = 2
      // would read p[3].
      break;
    }
  // The last point may also coincide with the first, which the neighbour test above does not
  // cover; pointList closes the outline itself, so the repeat is dropped.
  if (p.size() > 3 || (p.size() == 3 && equal(p.back(), p.front()))) {
    if (equal(p.back(), p.front())) p.pop_back();
  }
  // Fewer than three distinct corners enclose no area, and nothing is drawn.
  if (p.size() < 3) return;
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  Handle list = pointList(p, true, stroke);
  if (!list) return;
  dwgSolidFill(c, h, list);
  objUpdateBounds(list);
  // A thick solid becomes a base, a raised copy and one vertical line per corner: six objects for
  // four corners, five for a triangle. If any of them fails, the whole list is deleted, so no
  // partial solid is added.
  if (std::fabs(h->thickness) > 0.0001) {
    const float t = float(h->thickness);
    Handle top = lifted(p, t, true, stroke);
    if (!top) return dwgDeleteList(&list);
    dwgSolidFill(c, h, top);
    dwgPush(top, &list);
    for (const Point3& x : p) {
      const Point3 up{x.x, x.y, x.z + t};
      Handle edge = objNewLine(&x, &up, &stroke);
      if (!edge) return dwgDeleteList(&list);
      dwgPush(edge, &list);
    }
  }
  // The thickness was applied along the entity's own z axis, so this conversion has to follow it
  // and cover the complete list.
  dwgApplyOcs(c, h, &list);
  dwgAddObject(c, h, list);
}

namespace {

// A smooth path through the points: each piece a cubic whose end tangents
// are those of the neighbouring points (a spline leader's curve).
Handle curveThrough(const std::vector<Point3>& p, const StrokeAttributes& stroke) {
  // An inner point takes half the vector between its neighbours, an end point the full vector to
  // its only neighbour. Both pieces that meet at a point use the same tangent, which keeps the
  // join smooth.
  const auto tangent = [&](size_t i) {
    const Point3& a = p[i == 0 ? 0 : i - 1];
    const Point3& b = p[i + 1 < p.size() ? i + 1 : i];
    const float f = (i == 0 || i + 1 == p.size()) ? 1.0f : 0.5f;
    return Point3{(b.x - a.x) * f, (b.y - a.y) * f, (b.z - a.z) * f};
  };
  Handle path = nullptr;
  for (size_t i = 0; i + 1 < p.size(); ++i) {
    const Point3 t0 = tangent(i), t1 = tangent(i + 1);
    // A cubic's control points lie a third of the tangent from its ends. For x values 0, 3, 9 the
    // tangents are 3, 4.5 and 6, so the first piece has its controls at 1 and 1.5.
    const Point3 c1{p[i].x + t0.x / 3, p[i].y + t0.y / 3, p[i].z + t0.z / 3};
    const Point3 c2{p[i + 1].x - t1.x / 3, p[i + 1].y - t1.y / 3, p[i + 1].z - t1.z / 3};
    // The path is created together with its first piece; later pieces start where the previous one
    // ended. With fewer than two points the loop never runs and the result is null.
    if (!path) {
      path = objNewBezierPath(&p[i], &c1, &c2, &p[i + 1], &stroke, 0, 0);
      if (!path) return nullptr;
    } else if (objAppendPathSegment(path, kAppendAtEnd, &c1, &c2, &p[i + 1], &stroke, 0) != resOk) {
      dwgDeleteList(&path);
      return nullptr;
    }
  }
  return path;
}

}  // namespace

void dwgConvertLeader(DwgImportContext* c, const KitEntityHeader* h, const KitLeaderData* d) {
  StrokeAttributes stroke = dwgAttributeTriple(c, h);
  // The arrowhead is drawn as the line style's arrow end.
  if (d->arrowhead) stroke.lineStyleId = 7;
  std::vector<Point3> p;
  for (const KitPoint& v : d->vertices) p.push_back(dwgScaled(v, c->scale));
  // A spline leader is the curve through its vertices, not their polyline.
  Handle l = d->pathType == 1 && p.size() >= 3 ? curveThrough(p, stroke) : pointList(p, false, stroke);
  if (l) dwgAddObject(c, h, l);
}

namespace {

// The closed filled arrowhead of a multileader line: a triangle with its
// tip at the line's first point, pointing away from the second, as long as
// the size and a third of it wide.
Handle arrowhead(const Point3& tip, const Point3& next, double size, const StrokeAttributes& stroke) {
  const double dx = tip.x - next.x, dy = tip.y - next.y, len = std::hypot(dx, dy);
  // Without a distance between the points there is no direction to point in. The negated
  // comparison also turns away a size that is not a number.
  if (len < 1e-9 || !(size > 0)) return nullptr;
  const double ux = dx / len, uy = dy / len;
  const double bx = tip.x - ux * size, by = tip.y - uy * size, w = size / 6;
  const std::vector<Point3> p{tip, Point3{float(bx - uy * w), float(by + ux * w), tip.z},
                              Point3{float(bx + uy * w), float(by - ux * w), tip.z}};
  return pointList(p, true, stroke);
}

}  // namespace

void dwgConvertMLeader(DwgImportContext* c, const KitEntityHeader* h, const KitMLeaderData* d) {
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  Handle list = nullptr;
  // Block arrowheads are collected here and inserted only after the lines have been added.
  std::vector<KitInsertData> arrows;
  for (const KitMLeaderRoot& root : d->roots) {
    const Point3 landing = dwgScaled(root.landing, c->scale);
    for (const KitMLeaderLine& line : root.lines) {
      // Type 0 draws no leader lines; the dogleg below has its own test for it.
      if (d->leaderType == 0) break;
      std::vector<Point3> p;
      for (const KitPoint& v : line.vertices) p.push_back(dwgScaled(v, c->scale));
      // The landing point ends the line unless the last vertex is already there, which would add a
      // segment without length.
      if (root.hasLanding && (p.empty() || !equal(p.back(), landing))) p.push_back(landing);
      Handle l = d->leaderType == 2 && p.size() >= 3 ? curveThrough(p, stroke) : pointList(p, false, stroke);
      if (l) dwgPush(l, &list);
      // An arrowhead needs two points for its direction. A line with a single vertex still gets
      // one when the landing point supplies the second.
      if (p.size() < 2 || line.vertices.empty()) continue;
      // Without an arrowhead block, or when its handle finds none in the drawing, the built-in
      // triangle is drawn instead.
      if (!d->arrowhead || !kitBlockHeaderByHandle(c->drawing, d->arrowhead)) {
        if (Handle a = arrowhead(p[0], p[1], d->arrowheadSize * c->scale, stroke)) {
          dwgSolidFill(c, h, a);
          dwgPush(a, &list);
        }
      } else {
        // An arrowhead block has its tip at its origin and points along x.
        arrows.push_back(KitInsertData{});
        KitInsertData& a = arrows.back();
        a.block = d->arrowhead;
        // The insert record gets the unscaled vertex and size, unlike the points in p. The angle
        // can come from p, because uniform scaling does not change a direction: a line rising
        // straight up to its tip gives a quarter turn.
        a.insertion = line.vertices[0];
        a.scaleX = a.scaleY = a.scaleZ = d->arrowheadSize;
        a.rotation = std::atan2(p[0].y - p[1].y, p[0].x - p[1].x);
      }
    }
    // The dogleg runs from the landing point towards the content.
    const double dl = std::hypot(root.doglegDirection.x, root.doglegDirection.y);
    if (d->leaderType != 0 && d->landing && d->dogleg && root.hasLanding && root.doglegLength > 0 && dl > 1e-9) {
      // Dividing by dl lets the stored direction have any length. Direction (3,4) with a dogleg
      // length of 10 gives f = 2 and an end offset of (6,8), which is scaled afterwards.
      const double f = root.doglegLength / dl;
      const KitPoint end{root.landing.x + root.doglegDirection.x * f, root.landing.y + root.doglegDirection.y * f,
                         root.landing.z};
      const std::vector<Point3> p{landing, dwgScaled(end, c->scale)};
      if (Handle l = pointList(p, false, stroke)) dwgPush(l, &list);
    }
  }
  if (list) dwgAddObject(c, h, list);
  for (const KitInsertData& a : arrows) dwgConvertInsert(c, h, &a);
  if (d->contentType == 2 && d->hasText && !d->text.text.empty()) {
    KitEntityData text;
    text.geometry = d->text;
    // The text borrows a copy of the leader's header, so it keeps the other properties and changes
    // only its type.
    KitEntityHeader mtext = *h;
    mtext.type = kitTypeMtext;
    // Cleared first, so that a text left from an earlier entity is not framed if this conversion
    // yields none.
    c->lastText = nullptr;
    dwgConvertTextEntity(c, &mtext, &text);
    // A framed text: a rectangle around the text's laid-out box, a fifth
    // of its height away from it, turned with the text.
    if (d->textFrame && c->lastText) {
      const auto* t = objAs<TextObject>(c->lastText);
      const float gap = float(d->text.height * c->scale) / 5;
      // The box holds top, left, bottom and right, with y growing downwards. Height 2 at scale 10
      // gives a gap of 4, so a box of 0, 0, 20, 100 grows to -4, -4, 24, 104.
      const float top = t->box[0] - gap, left = t->box[1] - gap, bottom = t->box[2] + gap, right = t->box[3] + gap;
      const double* m = t->transform.m3.m;
      // Carries a point of the text's box into the document by the text's own matrix and position,
      // so that the frame turns with the text.
      const auto at = [&](float x, float y) {
        return Point3{float(t->position.x + x * m[0] + y * m[3]), float(t->position.y + x * m[1] + y * m[4]),
                      t->position.z};
      };
      // A box that is still empty or inverted after adding the gap gets no frame.
      if (left < right && top < bottom) {
        const std::vector<Point3> p{at(left, top), at(right, top), at(right, bottom), at(left, bottom)};
        if (Handle frame = pointList(p, true, stroke)) dwgAddObject(c, h, frame);
      }
    }
  } else if (d->contentType == 1 && d->hasBlock && d->block) {
    KitInsertData insert;
    insert.block = d->block;
    insert.insertion = d->blockPosition;
    insert.scaleX = d->blockScale.x, insert.scaleY = d->blockScale.y, insert.scaleZ = d->blockScale.z;
    insert.rotation = d->blockRotation;
    dwgConvertInsert(c, h, &insert);
  }
}

namespace {

// Degrees per radian: planeArc takes its sweep in degrees, while atan2 and the proxy arcs give
// radians.
constexpr double kDeg = 57.295779513;

Point3 scaled(const KitPoint& p, double f) { return dwgScaled(p, f); }

KitPoint cross(const KitPoint& a, const KitPoint& b) {
  return KitPoint{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(const KitPoint& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// An ellipse object of a circle or arc in the plane of the normal, starting
// in the direction `start`.
Handle planeArc(const KitPoint& centre, double r, const KitPoint& normal, KitPoint start, double sweepDegrees,
                double scale, const StrokeAttributes& stroke) {
  const double nl = length(normal);
  const KitPoint n = nl > 1e-12 ? KitPoint{normal.x / nl, normal.y / nl, normal.z / nl} : KitPoint{0, 0, 1};
  // With no start direction, as for a full circle, the x axis of the normal's coordinate system
  // serves; without it the division below would be by zero.
  if (length(start) < 1e-12) {
    const Matrix4 ocs = dwgOcsMatrix(n);
    start = KitPoint{ocs.m[0], ocs.m[1], ocs.m[2]};
  }
  const double sl = length(start);
  const KitPoint u{start.x / sl, start.y / sl, start.z / sl};
  const KitPoint v = cross(n, u);
  const KitPoint a{centre.x + r * u.x, centre.y + r * u.y, centre.z + r * u.z};
  const KitPoint b{centre.x + r * v.x, centre.y + r * v.y, centre.z + r * v.z};
  const Point3 pc = scaled(centre, scale), pa = scaled(a, scale), pb = scaled(b, scale);
  return objNewEllipseFromPoints(&pc, &pa, &pb, sweepDegrees, &stroke);
}

// The arc through three points: an ellipse object, or the line between the
// ends when the points are collinear.
Handle arcFromPoints(const KitPoint& p1, const KitPoint& p2, const KitPoint& p3, bool full, double scale,
                     const StrokeAttributes& stroke) {
  const KitPoint a{p2.x - p1.x, p2.y - p1.y, p2.z - p1.z}, b{p3.x - p1.x, p3.y - p1.y, p3.z - p1.z};
  const KitPoint n = cross(a, b);
  const double nn = n.x * n.x + n.y * n.y + n.z * n.z;
  // The cross product vanishes when the points are collinear or coincide, and it is the divisor
  // below. An arc then becomes the line from p1 to p3, while a full circle has no such substitute.
  if (nn < 1e-18) {
    if (full) return nullptr;
    const Point3 s = scaled(p1, scale), e = scaled(p3, scale);
    return objNewLine(&s, &e, &stroke);
  }
  const double aa = a.x * a.x + a.y * a.y + a.z * a.z, bb = b.x * b.x + b.y * b.y + b.z * b.z;
  const KitPoint t1 = cross(n, a), t2 = cross(b, n);
  // The centre is equally far from all three points. For (1,0), (0,1), (-1,0) the normal is
  // (0,0,2) and off is (-1,0), giving the centre (0,0) and radius 1.
  const KitPoint off{(bb * t1.x + aa * t2.x) / (2 * nn), (bb * t1.y + aa * t2.y) / (2 * nn),
                     (bb * t1.z + aa * t2.z) / (2 * nn)};
  // off runs from p1 to the centre.
  const KitPoint centre{p1.x + off.x, p1.y + off.y, p1.z + off.z};
  const double r = length(off);
  const KitPoint start{-off.x, -off.y, -off.z};
  double sweep = 360.0;
  if (!full) {
    const KitPoint e{p3.x - centre.x, p3.y - centre.y, p3.z - centre.z};
    const double nl = std::sqrt(nn);
    const KitPoint un{n.x / nl, n.y / nl, n.z / nl};
    const KitPoint s = start;
    // The signed angle from p1 to p3 about the normal. The normal follows the order of the points,
    // so the sweep passes through p2 on its way to p3.
    const double angle = std::atan2(un.x * (s.y * e.z - s.z * e.y) + un.y * (s.z * e.x - s.x * e.z) +
                                        un.z * (s.x * e.y - s.y * e.x),
                                    s.x * e.x + s.y * e.y + s.z * e.z) *
                         kDeg;
    // atan2 ends at 180 degrees, so longer arcs come back negative: (1,0), (-1,0), (0,-1) gives
    // -90, which becomes 270.
    sweep = angle < 0 ? angle + 360.0 : angle;
  }
  return planeArc(centre, r, n, start, sweep, scale, stroke);
}

}  // namespace

// Every primitive is drawn with the entity's own attributes. The loop has no early return, so the
// stream is closed once it has been opened.
void dwgConvertProxyGraphics(DwgImportContext* c, const KitEntityHeader* h, const KitEntityData* d) {
  if (h->invisible) return;
  KitProxyStream* stream = kitOpenProxyGraphics(c->drawing, d);
  if (!stream) return;
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  KitPrimitive prim;
  while (kitNextPrimitive(stream, &prim)) {
    Handle o = nullptr;
    switch (prim.code) {
      // These codes produce no object and are listed so that they do not reach the report for
      // unknown ones.
      case 1: case 14: case 16: case 18: case 19: case 20: case 22: case 23: case 24: case 25: break;
      case kitPgCircle:
        o = planeArc(prim.centre, prim.radius, prim.normal, KitPoint{}, 360.0, c->scale, stroke);
        break;
      case kitPgCircle3Points:
        if (prim.points.size() >= 3) o = arcFromPoints(prim.points[0], prim.points[1], prim.points[2], true, c->scale, stroke);
        break;
      case kitPgArc:
        o = planeArc(prim.centre, prim.radius, prim.normal, prim.startVector, prim.sweep * kDeg, c->scale, stroke);
        break;
      case kitPgArc3Points:
        if (prim.points.size() >= 3) o = arcFromPoints(prim.points[0], prim.points[1], prim.points[2], false, c->scale, stroke);
        break;
      case kitPgPolyline:
      case kitPgPolygon: {
        std::vector<Point3> p;
        for (const KitPoint& x : prim.points) p.push_back(dwgScaled(x, c->scale));
        o = pointList(p, false, stroke);
        break;
      }
      case kitPgText:
      // The text is handed over whole, so o stays null and nothing is added below.
      case kitPgText2: dwgConvertProxyText(c, h, prim); break;
      default: dwgReportUnknownProxy(c, prim.code); break;
    }
    // The kind is tested on the object because arcFromPoints may have returned a line. Ellipses
    // are finished before they are added, and the result takes the place of o.
    if (objKindOf(o) == ObjKindEllipse) {
      Matrix4 identity{};
      geoIdentityMatrix4(&identity);
      o = dwgFinishEllipse(c->document, o, identity);
    }
    if (o) dwgAddObject(c, h, o);
  }
  kitCloseProxyGraphics(stream);
}

void dwgConvertProxyOrClass(DwgImportContext* c, const KitEntityHeader* h, const KitEntityData* d) {
  const int16_t type = h->type;
  if (type == kitTypeOle2Frame) return dwgReportUnconvertedEntity(c, "Ole");
  if (type == kitTypeLwPolyline) {
    if (d && dwgClassEnabled(c, type))
      if (auto* x = d->as<KitLwPolylineData>()) dwgConvertLwPolyline(c, h, x);
    return;
  }
  if (type == kitTypeHatch) {
    if (d && dwgClassEnabled(c, type))
      if (auto* x = d->as<KitHatchData>()) dwgConvertHatch(c, h, x);
    return;
  }
  if (type == kitTypeImage) {
    const KitImageData* image = d ? d->as<KitImageData>() : nullptr;
    // An image is reported only if its definition exists in the drawing; otherwise it is dropped
    // without a message.
    if (image && kitImageDefByHandle(c->drawing, image->imageDef)) dwgReportUnconvertedEntity(c, "Image");
    return;
  }
  // A multileader with its own data returns here, ahead of the class test below. Without that data
  // it falls through to the proxy graphics.
  if (type == kitTypeMLeader && d)
    if (auto* x = d->as<KitMLeaderData>()) return dwgConvertMLeader(c, h, x);
  if (!dwgClassEnabled(c, 18)) return;
  // A multileader whose own data the kit does not give is drawn from its
  // proxy graphics.
  if ((type < kitTypeProxy && type != kitTypeMLeader) || !d || d->proxyGraphics.empty())
    return dwgReportFaultyEntity(c, "Proxy");
  dwgConvertProxyGraphics(c, h, d);
}
