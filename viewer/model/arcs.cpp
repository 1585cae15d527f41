#include "viewer/model/arcs.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "viewer/base/geometry/rounding.h"
#include "viewer/base/globals.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/record.h"

namespace {

constexpr double kAngleTolerance = 0.0001;

ArcElement* arcElements(Handle h) { return static_cast<ArcElement*>(objGetElements(h)); }

// Inclination, rotation and translation of a point of the unit-free arc.
WorldPoint place(double x, double y, const Point3* centre, double rotation, double inclination) {
  y *= std::sin(inclination * kDegToRad);
  const double c = std::cos(rotation * kDegToRad), s = std::sin(rotation * kDegToRad);
  return {static_cast<float>(centre->x + x * c - y * s), static_cast<float>(centre->y + x * s + y * c)};
}

bool sameStroke(const StrokeAttributes& a, const StrokeAttributes& b, bool withDash) {
  return a.penId == b.penId && a.lineStyleId == b.lineStyleId && (!withDash || a.dashId == b.dashId);
}

Result deleteElement(Handle h, int32_t i) {
  Handle keep = h;
  return objDeleteElements(&keep, i, 1);
}

Result appendSegment(Handle* path, const WorldPoint& c1, const WorldPoint& c2, const WorldPoint& end,
                     const StrokeAttributes& stroke, int32_t flag) {
  const Point3 p1{c1.x, c1.y, 0}, p2{c2.x, c2.y, 0}, pe{end.x, end.y, 0};
  return objAppendPathSegment(*path, objRecord(*path)->elementCount, &p1, &p2, &pe, &stroke, flag);
}

}  // namespace

Point3 objEllipsePoint(const EllipseObject* e, double t) {
  const double r = e->radius, b = r * std::sin(e->inclination * kDegToRad);
  const double R = e->rotation * kDegToRad, tr = t * kDegToRad;
  const double cR = std::cos(R), sR = std::sin(R), ct = std::cos(tr), st = std::sin(tr);
  return {static_cast<float>(e->centre.x + r * ct * cR - b * st * sR),
          static_cast<float>(e->centre.y + r * ct * sR + b * st * cR), 0.0f};
}

void objUpdateEllipseGeometry(Handle h) {
  if (!objIsArcKind(h)) return;
  const int32_t n = objCheckedCount(h);
  if (n < 0) return;
  auto* e = objAs<EllipseObject>(h);
  e->rotation = static_cast<float>(geoNormalizeAngle(e->rotation));
  ArcElement* el = arcElements(h);
  for (int32_t i = 0; i < n; ++i) {
    el[i].startAngle = static_cast<float>(geoNormalizeAngle(el[i].startAngle));
    el[i].endAngle = static_cast<float>(geoNormalizeAngle(el[i].endAngle));
    el[i].start = objEllipsePoint(e, el[i].startAngle);
    el[i].end = objEllipsePoint(e, el[i].endAngle);
  }
  auto* trailer = static_cast<ThreadTrailer*>(objGetTrailer(h));
  if (!trailer) return;
  const double R = e->rotation * kDegToRad;
  const double b = e->radius * std::sin(e->inclination * kDegToRad);
  double offset;
  if (e->base.kind == ObjKindInternalThread) {
    const double height = trailer->height < 0 && trailer->height != -1.0f ? 0.0 : trailer->height;
    const double d = (trailer->height != -1.0f && height < 2 * b) ? height : 2 * b;
    offset = d - b;
  } else {
    offset = b - trailer->height;
  }
  trailer->point = {static_cast<float>(e->centre.x - offset * std::sin(R)),
                    static_cast<float>(e->centre.y + offset * std::cos(R)), 0.0f};
}

void objEvalQuarterArc(WorldPoint* p0, WorldPoint* c1, WorldPoint* c2, WorldPoint* p3, const Point3* centre,
                       double rotation, double inclination, double startAngle, double radius) {
  objEvalEllipseArc(p0, c1, c2, p3, centre, rotation, inclination, startAngle, startAngle + 90.0, radius);
}

void objEvalEllipseArc(WorldPoint* p0, WorldPoint* c1, WorldPoint* c2, WorldPoint* p3, const Point3* centre,
                       double rotation, double inclination, double startAngle, double endAngle, double radius) {
  const double k = kQuarterArcConstant, r = radius;
  const double cs = std::cos(startAngle * kDegToRad), ss = std::sin(startAngle * kDegToRad);
  double a[2] = {r * cs, r * ss};
  double b[2] = {r * (cs - k * ss), r * (k * cs + ss)};
  double c[2] = {r * (k * cs - ss), r * (k * ss + cs)};
  double d[2] = {-r * ss, r * cs};
  const double span = endAngle - startAngle;
  if (span < 89.9999) {
    const double f = span / 90.0;
    double b2[2], c2v[2];
    for (int i = 0; i < 2; ++i) {
      b2[i] = a[i] + (b[i] - a[i]) * f;
      c2v[i] = 2 * b2[i] + (c[i] + a[i] - 2 * b[i]) * f * f - a[i];
    }
    std::memcpy(b, b2, sizeof b);
    std::memcpy(c, c2v, sizeof c);
    d[0] = r * std::cos(endAngle * kDegToRad);
    d[1] = r * std::sin(endAngle * kDegToRad);
  }
  *p0 = place(a[0], a[1], centre, rotation, inclination);
  *c1 = place(b[0], b[1], centre, rotation, inclination);
  *c2 = place(c[0], c[1], centre, rotation, inclination);
  *p3 = place(d[0], d[1], centre, rotation, inclination);
}

Result objSortAndMergeArcElements(Handle h) {
  if (!objIsArcKind(h)) return resBadArgument;
  int32_t n = objCheckedCount(h);
  if (n < 0) return resBadArgument;
  ArcElement* el = arcElements(h);
  for (int32_t gap = n / 2; gap > 0; gap /= 2) {
    for (bool exchanged = true; exchanged;) {
      exchanged = false;
      for (int32_t i = 0; i + gap < n; ++i) {
        if (el[i].startAngle > el[i + gap].startAngle) {
          std::swap(el[i], el[i + gap]);
          exchanged = true;
        }
      }
    }
  }
  for (int32_t i = 0; i + 1 < objRecord(h)->elementCount;) {
    el = arcElements(h);
    if (el[i + 1].startAngle < el[i].endAngle && el[i + 1].endAngle > el[i].endAngle) {
      el[i].endAngle = el[i + 1].endAngle;
      const Result r = deleteElement(h, i + 1);
      if (r != resOk) return r;
    } else {
      ++i;
    }
  }
  for (int32_t i = objRecord(h)->elementCount - 1; i >= 0 && objRecord(h)->elementCount > 1; --i) {
    el = arcElements(h);
    if (el[i].endAngle - el[i].startAngle >= 0.3) continue;
    if (i == 0) {
      if (std::fabs(el[1].startAngle - el[0].endAngle) < kAngleTolerance) el[1].startAngle = el[0].startAngle;
    } else if (std::fabs(el[i - 1].endAngle - el[i].startAngle) < kAngleTolerance) {
      el[i - 1].endAngle = el[i].endAngle;
    }
    const Result r = deleteElement(h, i);
    if (r != resOk) return r;
  }
  return resOk;
}

Result objSplitArcElements(const ProjectionRecord* projection, Handle h) {
  if (!objIsArcKind(h) || objCheckedCount(h) < 0) return resBadArgument;
  const auto* e = objAs<EllipseObject>(h);
  double angles[7];
  mdlNeighbours().tblProjectionSplitAngles(projection, e->inclination, e->rotation, angles);
  for (double split : angles) {
    for (int32_t i = 0; i < objRecord(h)->elementCount; ++i) {
      ArcElement piece = arcElements(h)[i];
      if (!(split > piece.startAngle + kAngleTolerance && split < piece.endAngle - kAngleTolerance)) continue;
      arcElements(h)[i].endAngle = static_cast<float>(split);
      piece.startAngle = static_cast<float>(split);
      const Result r = objInsertElements(h, i + 1, 1, &piece);
      if (r != resOk) return r;
      ++i;
    }
  }
  objUpdateEllipseGeometry(h);
  return resOk;
}

int32_t objArcElementSpan(Handle h, int32_t index, bool withDash) {
  const int32_t n = objCheckedCount(h);
  if (!objIsArcKind(h) || n < 0 || index < 0 || index >= n) return 1;
  const ArcElement* el = arcElements(h);
  int32_t span = 1;
  while (index + span < n && sameStroke(el[index].stroke, el[index + span].stroke, withDash) &&
         std::fabs(el[index + span].startAngle - el[index + span - 1].endAngle) < kAngleTolerance)
    ++span;
  return span;
}

Result objMergeArcRuns(Handle h) {
  if (!objIsArcKind(h)) return resBadArgument;
  const int32_t n = objCheckedCount(h);
  if (n < 0) return resBadArgument;
  int32_t write = 0;
  for (int32_t i = 0; i < n;) {
    const int32_t span = objArcElementSpan(h, i, true);
    ArcElement* el = arcElements(h);
    ArcElement joined = el[i];
    joined.endAngle = el[i + span - 1].endAngle;
    el[write++] = joined;
    i += span;
  }
  if (write < n) {
    Handle keep = h;
    return objDeleteElements(&keep, write, n - write);
  }
  return resOk;
}

int32_t objArcElementAt(Handle h, double angle) {
  const int32_t n = objCheckedCount(h);
  if (!objIsArcKind(h) || n < 0) return 0;
  const double a = geoRoundToDecimals(angle, 4);
  const ArcElement* el = arcElements(h);
  for (int32_t i = 0; i < n; ++i)
    if (el[i].startAngle - 0.01 < a && a < el[i].endAngle + 0.01) return i + 1;
  return 0;
}

bool objArcCoversRange(Handle h, double startAngle, double endAngle) {
  const int32_t first = objArcElementAt(h, startAngle), last = objArcElementAt(h, endAngle);
  if (first == 0 || last == 0 || first > last) return false;
  const ArcElement* el = arcElements(h);
  for (int32_t i = first; i < last; ++i)
    if (std::fabs(el[i].startAngle - el[i - 1].endAngle) >= kAngleTolerance) return false;
  return true;
}

double objArcLength(double startAngle, double endAngle, double radius, double inclination) {
  SinCosTable* table = appGetSinCosTable();
  if (table->entries[0].cosine == 0.0f) appBuildSinCosTable();
  if (endAngle < startAngle) endAngle += 360.0;
  const double b = radius * std::sin(inclination * kDegToRad);
  auto at = [&](double t) {
    return WorldPoint{static_cast<float>(radius * std::cos(t * kDegToRad)), static_cast<float>(b * std::sin(t * kDegToRad))};
  };
  WorldPoint previous = at(startAngle);
  double length = 0;
  auto step = [&](WorldPoint p) {
    length += std::hypot(double{p.x} - previous.x, double{p.y} - previous.y);
    previous = p;
  };
  for (int k = static_cast<int>(std::floor(startAngle / 5.0)) + 1; k * 5.0 < endAngle; ++k) {
    const SinCosPair& pair = table->entries[k % (kSinCosEntries - 1)];
    step({static_cast<float>(radius * pair.cosine), static_cast<float>(b * pair.sine)});
  }
  step(at(endAngle));
  return length;
}

bool objArcBandOutline(Handle h, double angle, double startWidth, double endWidth, double pieceStart,
                       double pieceEnd, WorldPoint out[8]) {
  if (!objIsArcKind(h) || !out) return false;
  const auto* e = objAs<EllipseObject>(h);
  const bool shortPiece = pieceEnd - pieceStart < 45.0;
  double from, to;
  if (startWidth <= endWidth) {
    to = angle;
    from = shortPiece ? pieceStart : angle - 45.0;
  } else {
    from = angle;
    to = shortPiece ? pieceEnd : angle + 45.0;
  }
  if (to - from < 5.0) return false;
  auto edge = [&](double r0, double r1, WorldPoint p[4]) {
    objEvalEllipseArc(&p[0], &p[1], &p[2], &p[3], &e->centre, e->rotation, e->inclination, from, to, r0);
    WorldPoint a, b, c, end;
    objEvalEllipseArc(&a, &b, &c, &end, &e->centre, e->rotation, e->inclination, to, to, r1);
    const float dx = a.x - p[3].x, dy = a.y - p[3].y;
    p[3] = a;
    p[2].x += dx;
    p[2].y += dy;
  };
  WorldPoint inner[4], outer[4];
  const double r = e->radius;
  edge(r - startWidth / 2, r - endWidth / 2, inner);
  edge(r + startWidth / 2, r + endWidth / 2, outer);
  const WorldPoint order[8] = {inner[0], inner[1], inner[2], inner[3], outer[3], outer[2], outer[1], outer[0]};
  std::memcpy(out, order, sizeof order);
  return true;
}

bool objEvalCurvePoint(Handle ellipse, double a, double rangeStart, double rangeEnd, double width1, double width2,
                       WorldPoint out[8]) {
  return objArcBandOutline(ellipse, a, width1, width2, rangeStart, rangeEnd, out);
}

Result objArcToPath(Handle h, Handle* path) {
  if (!path) return resBadArgument;
  *path = nullptr;
  const int32_t n = objCheckedCount(h);
  if (!objIsArcKind(h) || n <= 0) return resBadArgument;
  const auto* e = objAs<EllipseObject>(h);
  const Point3 centre = e->centre;
  const double rotation = e->rotation, inclination = e->inclination, radius = e->radius;
  const ArcElement first = arcElements(h)[0];
  Result result = resOk;
  WorldPoint pathEnd{};
  for (int32_t i = 0; i < n && result == resOk;) {
    int32_t last = i;
    while (last + 1 < n &&
           arcElements(h)[last + 1].startAngle - arcElements(h)[last].endAngle <= kAngleTolerance)
      ++last;
    const ArcElement runStart = arcElements(h)[i];
    const double runEnd = arcElements(h)[last].endAngle;
    for (double a = runStart.startAngle; a < runEnd - kAngleTolerance && result == resOk;) {
      const double next = std::fmin(runEnd, (std::floor(a / 90.0 + kAngleTolerance) + 1) * 90.0);
      WorldPoint p0, c1, c2, p3;
      objEvalEllipseArc(&p0, &c1, &c2, &p3, &centre, rotation, inclination, a, next, radius);
      if (!*path) {
        *path = objNewEmptyPath(0);
        if (!*path) return resOutOfMemory;
        const Point3 start{p0.x, p0.y, 0};
        objSetStartPoint(*path, &start, 0);
        pathEnd = p0;
      } else if (a == runStart.startAngle &&
                 (std::fabs(pathEnd.x - p0.x) >= kAngleTolerance || std::fabs(pathEnd.y - p0.y) >= kAngleTolerance)) {
        result = appendSegment(path, pathEnd, p0, p0, runStart.stroke, 1);
      }
      if (result == resOk) result = appendSegment(path, c1, c2, p3, runStart.stroke, 0);
      pathEnd = p3;
      a = next;
    }
    i = last + 1;
  }
  if (*path && result == resOk) {
    const WorldPoint home{first.start.x, first.start.y};
    if (std::fabs(pathEnd.x - home.x) >= kAngleTolerance || std::fabs(pathEnd.y - home.y) >= kAngleTolerance)
      result = appendSegment(path, pathEnd, home, home, first.stroke, 1);
  }
  if (*path) objUpdateBounds(*path);
  return result;
}

std::vector<ArcWidthJoin> objArcWidthJoins(Handle arcs, const std::function<double(int32_t penId)>& penWidth) {
  std::vector<ArcWidthJoin> joins;
  const int32_t n = arcs ? objRecord(arcs)->elementCount : 0;
  if (n < 1) return joins;
  auto el = [&](int32_t i) { return *static_cast<const ArcElement*>(objGetElement(arcs, i)); };
  auto add = [&](double a, double from, double to, double w1, double w2, int32_t pen) {
    ArcWidthJoin j{};
    j.penId = pen;
    if (objEvalCurvePoint(arcs, a, from, to, w1, w2, j.points)) joins.push_back(j);
  };
  double previous = penWidth(el(0).stroke.penId);
  for (int32_t i = 1; i < n; ++i) {
    const ArcElement a = el(i - 1), b = el(i);
    if (a.stroke.lineStyleId != 1 || b.stroke.lineStyleId != 1) continue;
    const double w = penWidth(b.stroke.penId);
    if (std::fabs(w - previous) > 0.0001 && b.startAngle <= a.endAngle + 0.0001) {
      if (previous <= w)
        add(a.endAngle, a.startAngle, a.endAngle, previous, w, a.stroke.penId);
      else
        add(b.startAngle, b.startAngle, b.endAngle, previous, w, a.stroke.penId);
    }
    previous = w;
  }
  // The join of a full turn, between the last element and the first.
  const ArcElement first = el(0), last = el(n - 1);
  if (n < 2 || first.stroke.lineStyleId != 1 || last.stroke.lineStyleId != 1 ||
      std::fabs(last.endAngle - first.startAngle - 360) > 0.0001)
    return joins;
  const double w1 = penWidth(first.stroke.penId), w2 = penWidth(last.stroke.penId);
  if (std::fabs(w2 - w1) <= 0.0001) return joins;
  if (w2 > w1)
    add(first.startAngle, first.startAngle, first.endAngle, w2, w1, last.stroke.penId);
  else
    add(last.endAngle, last.startAngle, last.endAngle, w2, w1, last.stroke.penId);
  return joins;
}
