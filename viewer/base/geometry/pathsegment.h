#pragma once
// The records of a Bezier path: a start point followed by cubic segments. Each
// segment runs from the end of the one before (the path's start point for the
// first) through two control points to its own end point. A point's flag says
// how the curve passes it: -1 no curve (walkers stop there), 0 smooth,
// 1 a corner (the neighbouring control point lies on the point). The start
// flag belongs to the start point, a segment's flag to its end point.

#include <cstdint>
#include <vector>

#include "viewer/base/geometry/coords.h"

constexpr int32_t kSegmentFlagEndMarker = -1;
constexpr int32_t kSegmentFlagSmooth = 0;
constexpr int32_t kSegmentFlagCorner = 1;

// Pen id, line-style id and dash id of one element; pen -256 means not stroked.
struct StrokeAttributes {
  int32_t penId;
  int32_t lineStyleId;
  int32_t dashId;
};

struct PathSegment {
  uint32_t mark;  // selection mark
  StrokeAttributes stroke;
  Point3 control1;
  Point3 control2;
  Point3 end;
  int32_t flag;
};
static_assert(sizeof(StrokeAttributes) == 12 && sizeof(PathSegment) == 56);

// The geometry of one path object: its start point and start flag, then its segments.
struct BezierPath {
  Point3 start{};
  int32_t startFlag = 0;
  std::vector<PathSegment> segments;
};
