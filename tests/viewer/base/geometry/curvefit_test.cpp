/*
 * Fits runs of sampled points with cubic Bezier segments and checks segment counts, closeness to
 * the samples and the handling of degenerate runs. Fit takes the end tangents first, then passes
 * them with a path and a first-segment flag to geoFitBezierCurve, which fills the path.
 * worstSquaredDistance then measures the result independently by sampling the fitted curve
 * densely. Tolerances are squared distances throughout. The later tests call the helpers directly
 * on small inputs whose answers can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "viewer/base/geometry/curvefit.h"

namespace {

// Three different values, so that a mix-up between penId, lineStyleId and dashId would show in the
// fitted segments.
constexpr StrokeAttributes kStroke = {5, 6, 7};

std::vector<WorldPoint> arc(int n, double radius, double sweep) {
  std::vector<WorldPoint> s;
  for (int i = 0; i < n; ++i) {
    // Both ends of the sweep are sampled, so n must be at least 2. The arc starts at (radius, 0)
    // and runs anticlockwise for a positive sweep.
    const double a = sweep * i / (n - 1);
    s.push_back({static_cast<float>(radius * std::cos(a)), static_cast<float>(radius * std::sin(a))});
  }
  return s;
}

// Fits a whole stroke as the redlining pen does: a path of one zeroed segment
// with the first-segment flag set, tangents from the ends.
struct Fit {
  BezierPath path;
  int16_t result = 0;
  Fit(const std::vector<WorldPoint>& s, double tolerance) {
    // With the flag at 1 the first fitted segment replaces this placeholder, so a one-piece fit
    // leaves a size of 1 and not 2.
    path.segments.push_back(PathSegment{});
    int16_t firstSegment = 1;
    WorldPoint t1, t2;
    // The index is inclusive and 16 bits wide, which limits a run to 32768 samples.
    const int16_t last = static_cast<int16_t>(s.size() - 1);
    geoStartTangent(s.data(), 0, &t1);
    geoEndTangent(s.data(), last, &t2);
    result = geoFitBezierCurve(&path, s.data(), 0, last, &t1, &t2, tolerance, &kStroke, &firstSegment);
    // A fit that emits a segment clears the flag. A failed fit leaves it at 1, so runs expected to
    // fail must call geoFitBezierCurve directly, as BadRunsFail does.
    EXPECT_EQ(firstSegment, 0);
  }
};

// The largest squared distance of the samples from the fitted path, each
// sample against a dense sampling of the curve.
double worstSquaredDistance(const BezierPath& path, const std::vector<WorldPoint>& s) {
  std::vector<WorldPoint> curve;
  Point3 from = path.start;
  for (const PathSegment& seg : path.segments) {
    // A segment stores its two control points and its end but no start, so the start is carried
    // over from the segment before, or from path.start for the first one.
    const WorldPoint v[4] = {{from.x, from.y}, {seg.control1.x, seg.control1.y}, {seg.control2.x, seg.control2.y},
                             {seg.end.x, seg.end.y}};
    for (int k = 0; k <= 400; ++k) {
      WorldPoint p;
      geoEvalBezier(3, v, k / 400.0, &p);
      curve.push_back(p);
    }
    from = seg.end;
  }
  double worst = 0;
  for (const WorldPoint& p : s) {
    // The nearest of 401 points per segment can overstate the true distance to the curve but not
    // understate it, so the check errs on the strict side.
    double best = 1e300;
    for (const WorldPoint& q : curve) best = std::min(best, std::pow(p.x - q.x, 2) + std::pow(p.y - q.y, 2));
    worst = std::max(worst, best);
  }
  return worst;
}

TEST(CurveFit, TwoSamplesGiveAStraightSegment) {
  const std::vector<WorldPoint> s = {{1, 2}, {5, 8}};
  Fit fit(s, 2.0);
  ASSERT_EQ(fit.result, 1);
  ASSERT_EQ(fit.path.segments.size(), 1u);
  const PathSegment& seg = fit.path.segments[0];
  EXPECT_TRUE(fit.path.start.x == 1 && fit.path.start.y == 2);
  // Each control point sits on its own end point, which makes the curve a straight line; its
  // middle is (3, 5).
  EXPECT_TRUE(seg.control1.x == 1 && seg.control1.y == 2);
  EXPECT_TRUE(seg.control2.x == 5 && seg.control2.y == 8);
  EXPECT_TRUE(seg.end.x == 5 && seg.end.y == 8);
  EXPECT_EQ(seg.stroke.penId, 5);
  EXPECT_EQ(seg.stroke.dashId, 7);
}

TEST(CurveFit, StraightLineGivesOneSegment) {
  std::vector<WorldPoint> s;
  for (int i = 0; i < 30; ++i) s.push_back({static_cast<float>(i * 2), static_cast<float>(i)});
  Fit fit(s, 2.0);
  ASSERT_EQ(fit.result, 1);
  EXPECT_EQ(fit.path.segments.size(), 1u);
  EXPECT_LE(worstSquaredDistance(fit.path, s), 2.0);
}

TEST(CurveFit, QuarterCircleFitsOneSegmentWithinTolerance) {
  const std::vector<WorldPoint> s = arc(41, 50, M_PI / 2);
  Fit fit(s, 2.0);
  ASSERT_EQ(fit.result, 1);
  ASSERT_EQ(fit.path.segments.size(), 1u);
  EXPECT_LE(worstSquaredDistance(fit.path, s), 2.0);
  // Its control points lie along the end tangents (the first and last chords),
  // about 0.55 radius out as for a circular arc.
  const PathSegment& seg = fit.path.segments[0];
  // A zero cross product means that control1 lies on the line through the first two samples,
  // whatever its distance from the start.
  const WorldPoint chord = {s[1].x - s[0].x, s[1].y - s[0].y};
  const double cross = (seg.control1.x - s[0].x) * chord.y - (seg.control1.y - s[0].y) * chord.x;
  EXPECT_NEAR(cross, 0, 1e-3);
  // The arc leaves (50, 0) straight up and reaches (0, 50) horizontally, so the distance along the
  // tangent shows in y for control1 and in x for control2. Both should be near 27.5.
  EXPECT_NEAR(seg.control1.y, 0.55 * 50, 2.0);
  EXPECT_NEAR(seg.control2.x, 0.55 * 50, 2.0);
}

TEST(CurveFit, FullCircleGivesFourSegments) {
  // The last sample falls back on the first up to rounding, so the chord between the two ends has
  // almost no length and gives no direction.
  const std::vector<WorldPoint> s = arc(161, 50, 2 * M_PI);
  Fit fit(s, 2.0);
  ASSERT_EQ(fit.result, 1);
  EXPECT_EQ(fit.path.segments.size(), 4u);
  EXPECT_LE(worstSquaredDistance(fit.path, s), 2.0);
  // Consecutive segments join end to start.
  EXPECT_NEAR(fit.path.segments.back().end.x, 50, 1e-3);
}

TEST(CurveFit, TightToleranceSplitsFurther) {
  const std::vector<WorldPoint> s = arc(81, 50, M_PI);
  // As squared distances these allow about 1.41 units for the loose fit and 0.1 for the tight one.
  Fit loose(s, 2.0), tight(s, 0.01);
  ASSERT_EQ(tight.result, 1);
  EXPECT_GT(tight.path.segments.size(), loose.path.segments.size());
  EXPECT_LE(worstSquaredDistance(tight.path, s), 0.01);
}

TEST(CurveFit, LongRunsStillFit) {
  // Neighbouring samples are only about 0.05 units apart here, so the end tangents come from very
  // short chords.
  const std::vector<WorldPoint> s = arc(1500, 50, M_PI / 2);
  Fit fit(s, 2.0);
  ASSERT_EQ(fit.result, 1);
  EXPECT_LE(worstSquaredDistance(fit.path, s), 2.0);
}

TEST(CurveFit, CoincidentSamplesGiveADefinedSegment) {
  // Every chord has zero length, so neither a tangent nor a chord-length parameter can be had by
  // dividing by a length.
  const std::vector<WorldPoint> s(10, WorldPoint{3, 4});
  Fit fit(s, 2.0);
  ASSERT_EQ(fit.result, 1);
  ASSERT_EQ(fit.path.segments.size(), 1u);
  for (const float v : {fit.path.segments[0].control1.x, fit.path.segments[0].control2.y, fit.path.segments[0].end.x}) {
    EXPECT_FALSE(std::isnan(v));
  }
  EXPECT_EQ(fit.path.segments[0].end.x, 3);

  // A stroke that rests in one place for a while on its way.
  std::vector<WorldPoint> pause = arc(20, 50, M_PI / 4);
  // The repeats follow the final sample, so the run ends in zero-length chords and its last two
  // points are equal.
  pause.insert(pause.end(), 15, pause.back());
  Fit paused(pause, 2.0);
  ASSERT_EQ(paused.result, 1);
  for (const PathSegment& seg : paused.path.segments) {
    EXPECT_TRUE(std::isfinite(seg.control1.x) && std::isfinite(seg.control2.y) && std::isfinite(seg.end.x));
  }
  FitParameters u = geoChordLengthParams(s.data(), 0, 9);
  ASSERT_TRUE(u);
  EXPECT_EQ(u[0], 0);
  EXPECT_DOUBLE_EQ(u[9], 1);
  // With a total length of zero the parameters fall back to even spacing, i / 9 for ten samples,
  // and still run from 0 to 1.
  EXPECT_DOUBLE_EQ(u[3], 3.0 / 9);
}

TEST(CurveFit, BadRunsFail) {
  BezierPath path;
  int16_t firstSegment = 1;
  const WorldPoint t = {1, 0};
  std::vector<WorldPoint> s = arc(10, 5, 1);
  // The first index lies past the last, so the run is empty.
  EXPECT_EQ(geoFitBezierCurve(&path, s.data(), 5, 4, &t, &t, 2.0, &kStroke, &firstSegment), 0);
  s[4].x = NAN;
  EXPECT_EQ(geoFitBezierCurve(&path, s.data(), 0, 9, &t, &t, 2.0, &kStroke, &firstSegment), 0);
  // The path started without segments, so neither call has emitted anything, and the flag still
  // allows a later fit to write its first segment. One NaN sample rejects the whole run, including
  // the good samples before it.
  EXPECT_TRUE(path.segments.empty());
  EXPECT_EQ(firstSegment, 1);
}

TEST(CurveFit, HelpersTable) {
  const WorldPoint s[] = {{0, 0}, {3, 4}, {6, 0}};
  WorldPoint t;
  geoStartTangent(s, 0, &t);
  // The chord (3, 4) has length 5. The end tangent below points back into the curve, from the last
  // sample to the one before: (-3, 4) / 5.
  EXPECT_FLOAT_EQ(t.x, 0.6f);
  EXPECT_FLOAT_EQ(t.y, 0.8f);
  geoEndTangent(s, 2, &t);
  EXPECT_FLOAT_EQ(t.x, -0.6f);
  EXPECT_FLOAT_EQ(t.y, 0.8f);
  geoCenterTangent(s, 1, &t);  // ((-3, -4) + (-3, 4)) / 2, normalised: back along -x
  EXPECT_FLOAT_EQ(t.x, -1);
  EXPECT_FLOAT_EQ(t.y, 0);
  const WorldPoint same[] = {{1, 1}, {1, 1}};
  geoStartTangent(same, 0, &t);
  // Equal samples give the zero vector instead of a division by zero.
  EXPECT_TRUE(t.x == 0 && t.y == 0);

  const WorldPoint v[4] = {{0, 0}, {0, 10}, {10, 10}, {10, 0}};
  WorldPoint p;
  // At 0.5 the weights are 1/8, 3/8, 3/8 and 1/8, so x = 3.75 + 1.25 = 5 and y = 3.75 + 3.75 =
  // 7.5.
  geoEvalBezier(3, v, 0.5, &p);
  EXPECT_FLOAT_EQ(p.x, 5);
  EXPECT_FLOAT_EQ(p.y, 7.5f);
  // The first argument is the degree, so only v[0] and v[1] count here. Degree 0 below returns its
  // single point whatever the parameter.
  geoEvalBezier(1, v, 0.25, &p);
  EXPECT_FLOAT_EQ(p.y, 2.5f);
  geoEvalBezier(0, v + 2, 0.9, &p);
  EXPECT_FLOAT_EQ(p.x, 10);

  // Newton-Raphson moves a parameter towards the sample's foot on the curve.
  const WorldPoint onCurve = {5, 7.5f};
  const double better = geoNewtonRaphsonRoot(v, &onCurve, 0.4);
  // The sample is the curve point at 0.5, so one step from 0.4 has to end nearer than it began.
  EXPECT_LT(std::fabs(better - 0.5), 0.1);
  const WorldPoint point[4] = {{1, 1}, {1, 1}, {1, 1}, {1, 1}};
  EXPECT_EQ(geoNewtonRaphsonRoot(point, &onCurve, 0.3), 0.3);  // zero denominator

  const double u[3] = {0, 0.5, 1};
  int16_t split = 0;
  const WorldPoint straight[4] = {{0, 0}, {0, 0}, {6, 0}, {6, 0}};
  // The straight curve is at (3, 0) for u = 0.5 and the sample is (3, 4), which gives 4 squared.
  // split receives the index of that worst sample.
  EXPECT_NEAR(geoMaxFitError(s, 0, 2, straight, u, &split), 16.0, 1e-6);
  EXPECT_EQ(split, 1);
}

TEST(CurveFit, EmitOverwritesThenAppends) {
  BezierPath path;
  int16_t firstSegment = 1;
  // b begins where a ends, because b[0] is not stored in the second segment.
  const WorldPoint a[4] = {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, b[4] = {{3, 0}, {4, -1}, {5, -1}, {6, 0}};
  EXPECT_EQ(geoEmitFittedSegment(&path, a, &kStroke, &firstSegment), 1);
  EXPECT_EQ(firstSegment, 0);
  EXPECT_EQ(geoEmitFittedSegment(&path, b, &kStroke, &firstSegment), 1);
  ASSERT_EQ(path.segments.size(), 2u);
  // The start still comes from a; the appended segment does not move it to b's 3.
  EXPECT_EQ(path.start.x, 0);
  EXPECT_EQ(path.segments[0].end.x, 3);
  EXPECT_EQ(path.segments[1].control1.x, 4);
  EXPECT_EQ(path.segments[1].flag, 0);
  EXPECT_EQ(path.segments[1].stroke.lineStyleId, 6);
  // The fitted points have only x and y, so z is filled with 0.
  EXPECT_EQ(path.segments[1].end.z, 0);
}

}  // namespace

namespace {

// With zero tangents the least squares give the straight curve, whose error is
// the middle sample's squared height over it: exactly 4.
TEST(CurveFit, ErrorEqualToTheToleranceIsAccepted) {
  // Both chords are equally long, so the middle sample gets parameter 0.5 and is compared with (1,
  // 0), 2 units below it.
  const WorldPoint s[] = {{0, 0}, {1, 2}, {2, 0}};
  const WorldPoint zero = {0, 0};
  // The limit is inclusive. At 3.99 the run splits at the middle sample into two runs of two
  // samples, each giving one straight segment.
  for (const auto& [tolerance, segments] : {std::pair{4.0, 1u}, std::pair{3.99, 2u}}) {
    BezierPath path;
    // With the flag at 0 the segments are appended to the empty path from the start, so its size
    // is the number of pieces.
    int16_t firstSegment = 0;
    ASSERT_EQ(geoFitBezierCurve(&path, s, 0, 2, &zero, &zero, tolerance, &kStroke, &firstSegment), 1);
    EXPECT_EQ(path.segments.size(), segments) << tolerance;
  }
}

}  // namespace
