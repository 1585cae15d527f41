#pragma once
// Stepping a cubic Bezier segment by forward differencing, and splitting a
// segment at a parameter. Everything that draws, measures or hit-tests a path
// steps its segments through BezierSteps.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/geometry/pathsegment.h"

constexpr int32_t kMaxBezierSteps = 21;

// The caller sets n (2 to 21); the power-basis coefficients a t^3 + b t^2 + c t + d
// are stored as (x, y) pairs, then the n points at t = k / (n - 1).
struct BezierSteps {
  int32_t n;
  double a[2], b[2], c[2], d[2];
  double x[kMaxBezierSteps];
  double y[kMaxBezierSteps];
};

struct BezierSteps3 {
  int32_t n;
  double a[3], b[3], c[3], d[3];
  double x[kMaxBezierSteps];
  double y[kMaxBezierSteps];
  double z[kMaxBezierSteps];
};

// Fills the coefficients and the n points of the curve p0 .. p3. An n above 21
// is lowered to 21 and an n below 1 raised to 1, so the record never overflows.
void geoInitBezierSteps(BezierSteps* steps, const WorldPoint* p0, const WorldPoint* p1, const WorldPoint* p2,
                        const WorldPoint* p3);
void geoInitBezierSteps3(BezierSteps3* steps, const Point3* p0, const Point3* p1, const Point3* p2,
                         const Point3* p3);

// Splits the segment that starts at start at parameter t, split being the
// curve's point at t: segment becomes the first part, second the rest.
// 0 (nothing written) when t lies within 0.0001 of 0 or 1, or is NaN.
int16_t geoSplitBezierAt(double t, const Point3* start, const Point3* split, PathSegment* segment,
                         PathSegment* second);
