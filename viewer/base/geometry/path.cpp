/*
 * Edits Bezier paths held as one start point plus a list of segments, each storing its two control
 * points, its end, a flag for that end and a stroke. A segment begins where the one before it
 * ends, so moving, reversing or joining has to keep these shared anchors and their flags in step.
 * Appending and closing first test whether the ends already meet; if not, they build a connecting
 * segment from a copy of the last one, which hands on its stroke.
 */
#include "viewer/base/geometry/path.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace {

// Compares each axis on its own, so the accepted region is a cube: points 0.009 apart on all three
// axes pass at 0.01 though they lie about 0.0156 apart.
bool within(const Point3& a, const Point3& b, float tolerance) {
  return std::fabs(a.y - b.y) < tolerance && std::fabs(a.x - b.x) < tolerance && std::fabs(a.z - b.z) < tolerance;
}

// The comparison is strict, so a tolerance of 0 matches nothing, not even equal points.
bool together(const Point3& a, const Point3& b, double tolerance) {
  return std::fabs(double{a.x} - b.x) < tolerance && std::fabs(double{a.y} - b.y) < tolerance &&
         std::fabs(double{a.z} - b.z) < tolerance;
}

// 2 p - q: the reflection of q about p.
Point3 mirrored(const Point3& p, const Point3& q) {
  return {static_cast<float>(2.0 * p.x - q.x), static_cast<float>(2.0 * p.y - q.y),
          static_cast<float>(2.0 * p.z - q.z)};
}

double distance(const Point3& a, const Point3& b) {
  const double dx = double{a.x} - b.x, dy = double{a.y} - b.y, dz = double{a.z} - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// Shortens the control arm from anchor to control to at most length.
void limitArm(const Point3& anchor, Point3* control, double length) {
  const double arm = distance(anchor, *control);
  // An arm of length 0 also returns here, before it could become the divisor.
  if (!(length < arm)) return;
  const double k = length / arm;
  *control = {static_cast<float>(anchor.x + (double{control->x} - anchor.x) * k),
              static_cast<float>(anchor.y + (double{control->y} - anchor.y) * k),
              static_cast<float>(anchor.z + (double{control->z} - anchor.z) * k)};
}

// push_back may move the storage, so a caller must not use a reference to a segment after this
// call. Callers fill a copy first and pass that in.
Result appendSegment(BezierPath* path, const PathSegment& s) {
  try {
    path->segments.push_back(s);
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  return resOk;
}

// Ends that already meet: the last end point moves onto the start. A corner on
// either side makes both corners; otherwise the last control point moves along,
// so that its tangent is kept.
void joinEnds(BezierPath* path) {
  PathSegment& last = path->segments.back();
  const Point3 s = path->start, e = last.end;
  last.end = s;
  if (path->startFlag == kSegmentFlagCorner || last.flag == kSegmentFlagCorner) {
    path->startFlag = last.flag = kSegmentFlagCorner;
  } else {
    last.control2 = {last.control2.x + (s.x - e.x), last.control2.y + (s.y - e.y), last.control2.z + (s.z - e.z)};
  }
}

Point3 flat(const WorldPoint* p) { return {p->x, p->y, 0.0f}; }

bool inRange(const BezierPath* path, int32_t i) {
  return path && i >= 0 && static_cast<size_t>(i) < path->segments.size();
}

}  // namespace

int16_t geoGetPathSegmentPoints(const BezierPath* path, int32_t i, WorldPoint* p0, WorldPoint* p1, WorldPoint* p2,
                                WorldPoint* p3) {
  if (!inRange(path, i)) return 0;
  const Point3& from = i == 0 ? path->start : path->segments[i - 1].end;
  const PathSegment& s = path->segments[i];
  *p0 = {from.x, from.y};
  *p1 = {s.control1.x, s.control1.y};
  *p2 = {s.control2.x, s.control2.y};
  *p3 = {s.end.x, s.end.y};
  return 1;
}

// Joints are shared: p0 also moves the end of the segment before, and p3 moves the start of the
// one after.
void geoSetPathSegmentPoints(BezierPath* path, int32_t i, const WorldPoint* p0, const WorldPoint* p1,
                             const WorldPoint* p2, const WorldPoint* p3) {
  if (!inRange(path, i)) return;
  (i == 0 ? path->start : path->segments[i - 1].end) = flat(p0);
  PathSegment& s = path->segments[i];
  s.control1 = flat(p1);
  s.control2 = flat(p2);
  s.end = flat(p3);
}

int32_t geoCountSameAttributeRun(const BezierPath* path, int32_t i, int16_t compareDash) {
  if (!inRange(path, i)) return 0;
  const StrokeAttributes& first = path->segments[i].stroke;
  int32_t run = 1;
  // run grows only after a segment has matched, so the one that differs is not counted: pens 3, 3,
  // 5 from i = 0 give 2.
  for (size_t k = static_cast<size_t>(i) + 1; k < path->segments.size(); ++k, ++run) {
    const StrokeAttributes& s = path->segments[k].stroke;
    if (s.penId != first.penId || s.lineStyleId != first.lineStyleId) break;
    if (compareDash && s.dashId != first.dashId) break;
  }
  return run;
}

int16_t geoIsPathClosed(const BezierPath* path) {
  if (!path || path->segments.empty()) return 0;
  return within(path->segments.back().end, path->start, 0.01f) ? 1 : 0;
}

// After the list is turned round, each segment takes over the anchor it formerly started from. For
// start S with segments ending at A and B, the loop runs from the back: A's segment gets S, B's
// gets A, and B is left over as the new start. Flags travel with their anchors; the stroke stays
// with its segment.
void geoReversePath(BezierPath* path) {
  auto& segs = path->segments;
  const size_t n = segs.size();
  if (n == 0) return;
  std::reverse(segs.begin(), segs.end());
  Point3 carriedPoint = path->start;
  int32_t carriedFlag = path->startFlag;
  for (size_t k = n; k-- > 0;) {
    PathSegment& s = segs[k];
    std::swap(s.control1, s.control2);
    std::swap(s.end, carriedPoint);
    std::swap(s.flag, carriedFlag);
  }
  path->start = carriedPoint;
  path->startFlag = carriedFlag;
}

Result geoAppendPath(BezierPath* first, BezierPath* second) {
  if (!first || !second || second->segments.empty()) return resOk;
  if (first->segments.empty()) {
    // Nothing to bridge from: the first path takes over the second's geometry.
    try {
      first->segments = second->segments;
    } catch (const std::bad_alloc&) {
      return resOutOfMemory;
    }
    first->start = second->start;
    first->startFlag = second->startFlag;
    return resOk;
  }
  PathSegment& last = first->segments.back();
  const Point3 e = last.end, s = second->start;
  if (within(e, s, 0.01f)) {
    last.flag = kSegmentFlagCorner;
    second->segments.front().flag = kSegmentFlagCorner;
  } else {
    PathSegment bridge = last;
    bridge.control1 = mirrored(e, last.control2);
    bridge.control2 = mirrored(s, second->segments.front().control1);
    bridge.end = s;
    // Each arm gets at most half the gap, which keeps a long tangent from throwing the bridge far
    // past a small one. With e at x = 10, last.control2 at 4 and s at 14, the mirrored control at
    // 16 is pulled back to 12.
    const double half = distance(s, e) / 2.0;
    limitArm(e, &bridge.control1, half);
    limitArm(s, &bridge.control2, half);
    // A control point lying on s gives no tangent to carry on, so the joint is a corner.
    bridge.flag = within(bridge.control2, s, 0.01f) ? kSegmentFlagCorner : kSegmentFlagSmooth;
    if (const Result r = appendSegment(first, bridge); r != resOk) return r;
  }
  try {
    first->segments.insert(first->segments.end(), second->segments.begin(), second->segments.end());
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  return resOk;
}

Result geoClosePathSmooth(BezierPath* path, double tolerance) {
  if (!path || path->segments.empty()) return resOk;
  PathSegment& last = path->segments.back();
  const Point3 s = path->start, e = last.end;
  if (!together(s, e, tolerance)) {
    PathSegment closing = last;
    // A corner has no tangent to continue, so its control point sits on the anchor itself;
    // otherwise the neighbouring arm is mirrored.
    closing.control1 = last.flag == kSegmentFlagCorner ? e : mirrored(e, last.control2);
    closing.control2 = path->startFlag == kSegmentFlagCorner ? s : mirrored(s, path->segments.front().control1);
    closing.end = s;
    // The closing segment ends on the start anchor and so takes that anchor's flag.
    closing.flag = path->startFlag;
    return appendSegment(path, closing);
  }
  joinEnds(path);
  return resOk;
}

Result geoClosePathStraight(BezierPath* path, double tolerance) {
  if (!path || path->segments.empty()) return resOk;
  PathSegment& last = path->segments.back();
  const Point3 s = path->start, e = last.end;
  if (!together(s, e, tolerance)) {
    last.flag = kSegmentFlagCorner;
    path->startFlag = kSegmentFlagCorner;
    PathSegment closing = last;
    // Control points on the two anchors make the curve a straight line.
    closing.control1 = e;
    closing.control2 = s;
    closing.end = s;
    closing.flag = kSegmentFlagCorner;
    return appendSegment(path, closing);
  }
  joinEnds(path);
  return resOk;
}

int16_t geoDropEndMarkerSegment(BezierPath* path) {
  // The empty test must come before back(), which is undefined on an empty vector. One call
  // removes at most one segment.
  if (!path || path->segments.empty() || path->segments.back().flag != kSegmentFlagEndMarker) return 0;
  path->segments.pop_back();
  return 1;
}
