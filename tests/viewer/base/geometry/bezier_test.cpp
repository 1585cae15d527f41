/*
 * Checks the sampled step tables and the splitting of a cubic Bezier curve against cubicAt, which
 * evaluates the same curve directly in doubles. The step tests set n before the call, then read
 * the samples, the coefficients and the possibly corrected n from the same struct. The split tests
 * pass one segment in and compare both resulting parts with the whole curve at matching
 * parameters, or check that a refused parameter changes nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/base/geometry/bezier.h"

namespace {

// The cubic at t by the Bernstein form, for comparison.
double cubicAt(double p0, double p1, double p2, double p3, double t) {
  const double u = 1 - t;
  return u * u * u * p0 + 3 * u * u * t * p1 + 3 * u * t * t * p2 + t * t * t * p3;
}

TEST(BezierSteps, ForwardDifferencingTable) {
  const WorldPoint p0 = {0, 0}, p1 = {10, 30}, p2 = {40, -20}, p3 = {50, 10};
  for (int32_t n : {2, 3, 5, 11, 21}) {
    BezierSteps s{};
    s.n = n;
    geoInitBezierSteps(&s, &p0, &p1, &p2, &p3);
    EXPECT_EQ(s.n, n);
    for (int k = 0; k < n; ++k) {
      // n samples span n - 1 intervals, so both end points are included; n = 5 steps by 0.25. The
      // counts start at 2 because 1 would divide by zero here.
      const double t = static_cast<double>(k) / (n - 1);
      EXPECT_NEAR(s.x[k], cubicAt(0, 10, 40, 50, t), 1e-9) << n << " " << k;
      EXPECT_NEAR(s.y[k], cubicAt(0, 30, -20, 10, t), 1e-9) << n << " " << k;
    }
  }
  BezierSteps two{};
  two.n = 2;
  geoInitBezierSteps(&two, &p0, &p1, &p2, &p3);
  EXPECT_EQ(two.x[0], 0);
  EXPECT_NEAR(two.x[1], 50, 1e-12);
  EXPECT_NEAR(two.y[1], 10, 1e-12);
  // The power-basis coefficients: a t^3 + b t^2 + c t + d.
  EXPECT_EQ(two.a[0], (10 - 40) * 3 + 50 - 0);
  // In x the coefficients are a = -40, b = 60, c = 30, d = 0; their sum is the curve at t = 1,
  // which is p3.x = 50.
  EXPECT_EQ(two.b[0], (0 + 40) * 3 - 10 * 6);
  EXPECT_EQ(two.c[0], (10 - 0) * 3);
  EXPECT_EQ(two.d[1], 0);
}

TEST(BezierSteps, ThreeCoordinatesAndBoundedCounts) {
  const Point3 p0 = {0, 0, 0}, p1 = {1, 2, 3}, p2 = {4, 5, 6}, p3 = {7, 8, 9};
  BezierSteps3 s{};
  s.n = 21;
  geoInitBezierSteps3(&s, &p0, &p1, &p2, &p3);
  EXPECT_NEAR(s.z[20], 9, 1e-9);
  // Slot 10 of 21 is t = 0.5, where z is (0 + 3*3 + 3*6 + 9) / 8 = 4.5.
  EXPECT_NEAR(s.z[10], cubicAt(0, 3, 6, 9, 0.5), 1e-9);

  const WorldPoint a = {1, 1}, b = {2, 2}, c = {3, 3}, d = {4, 4};
  BezierSteps big{};
  big.n = 500;  // would run past the 21 slots
  geoInitBezierSteps(&big, &a, &b, &c, &d);
  // The count is corrected in the struct itself, so a caller must loop to s.n after the call and
  // not to the count it asked for.
  EXPECT_EQ(big.n, 21);
  EXPECT_NEAR(big.x[20], 4, 1e-9);
  BezierSteps one{};
  one.n = 0;
  geoInitBezierSteps(&one, &a, &b, &c, &d);
  // Zero is raised to one sample, the start point.
  EXPECT_EQ(one.n, 1);
  EXPECT_EQ(one.x[0], 1);
}

PathSegment segment(Point3 c1, Point3 c2, Point3 end) { return {7, {3, 4, 5}, c1, c2, end, 1}; }

TEST(BezierSplit, PartsRetraceTheCurve) {
  const Point3 start = {0, 0, 0};
  const PathSegment whole = segment({10, 30, 1}, {40, -20, 2}, {50, 10, 3});
  for (double t : {0.25, 0.5, 0.8}) {
    // The caller supplies the split point. Its z of 0.5 lies off the curve (z is 1.5 at t = 0.5),
    // so finding it in first.end shows that the point is taken as given.
    const Point3 split = {static_cast<float>(cubicAt(0, 10, 40, 50, t)), static_cast<float>(cubicAt(0, 30, -20, 10, t)),
                          0.5f};
    // first holds the whole segment on entry and the first part on return. second starts zeroed,
    // so the dashId of 5 found there must have been copied over.
    PathSegment first = whole, second{};
    ASSERT_EQ(geoSplitBezierAt(t, &start, &split, &first, &second), 1);
    EXPECT_EQ(first.end.x, split.x);
    EXPECT_EQ(first.end.z, 0.5f);
    EXPECT_EQ(second.end.x, 50);
    EXPECT_EQ(first.mark, 7u);
    EXPECT_EQ(second.stroke.dashId, 5);
    EXPECT_EQ(first.control1.z, 1);  // z of the old control points
    EXPECT_EQ(second.control2.z, 2);
    // For t = 0.25 and s = 0.3, the first part is compared with the whole at 0.075 and the second
    // with the whole at 0.475.
    for (double s : {0.0, 0.3, 0.7, 1.0}) {
      // The first part at s is the whole at t s; the second at s is the whole at t + (1 - t) s.
      EXPECT_NEAR(cubicAt(0, first.control1.x, first.control2.x, first.end.x, s), cubicAt(0, 10, 40, 50, t * s), 1e-3);
      EXPECT_NEAR(cubicAt(split.y, second.control1.y, second.control2.y, second.end.y, s),
                  cubicAt(0, 30, -20, 10, t + (1 - t) * s), 1e-3);
    }
  }
}

TEST(BezierSplit, ParametersAtTheEndsLeaveTheSegment) {
  const Point3 start = {0, 0, 0}, split = {1, 1, 1};
  // Values within 0.0001 of either end are refused on both sides of it. NaN needs its own case
  // because every ordered comparison with it is false.
  for (double t : {0.00005, 0.99995, -0.00009, 1.00009, std::nan("")}) {
    PathSegment s = segment({1, 2, 0}, {3, 4, 0}, {5, 6, 0});
    // The nines make any write to second visible after a refused split.
    PathSegment second = segment({9, 9, 9}, {9, 9, 9}, {9, 9, 9});
    EXPECT_EQ(geoSplitBezierAt(t, &start, &split, &s, &second), 0) << t;
    EXPECT_EQ(s.control1.x, 1);
    EXPECT_EQ(s.end.y, 6);
    EXPECT_EQ(second.end.x, 9);
  }
}

}  // namespace
