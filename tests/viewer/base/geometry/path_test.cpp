/*
 * Checks the editing of Bezier paths: reading and writing segments, reversing, joining, closing
 * and trimming. A path stores its start once, and each segment holds two control points and its
 * end, so a segment begins where the one before it ends. Flags belong to anchors: startFlag to the
 * start and a segment's flag to its end, with 1 for a corner, 0 for a smooth joint and -1 for an
 * end marker.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/base/geometry/path.h"

namespace {

PathSegment seg(Point3 c1, Point3 c2, Point3 end, int32_t flag = 0, int32_t pen = 1) {
  return {0, {pen, 2, 3}, c1, c2, end, flag};
}

// The control points lie on the two ends, which makes the segment straight and leaves no tangent
// for a neighbour to continue.
BezierPath line(Point3 from, Point3 to, int32_t startFlag = 0, int32_t endFlag = 0) {
  BezierPath p;
  p.start = from;
  p.startFlag = startFlag;
  p.segments.push_back(seg(from, to, to, endFlag));
  return p;
}

bool same(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

TEST(BezierPaths, SegmentPointsReadAndWrite) {
  BezierPath p;
  p.start = {1, 2, 3};
  p.segments = {seg({4, 4, 9}, {5, 5, 9}, {6, 6, 9}), seg({7, 7, 0}, {8, 8, 0}, {9, 9, 0})};
  WorldPoint a, b, c, d;
  // Segment 1 has no start of its own: a comes from the end of segment 0, hence 6.
  ASSERT_EQ(geoGetPathSegmentPoints(&p, 1, &a, &b, &c, &d), 1);
  EXPECT_TRUE(a.x == 6 && b.x == 7 && c.y == 8 && d.y == 9);
  EXPECT_EQ(geoGetPathSegmentPoints(&p, 2, &a, &b, &c, &d), 0);
  EXPECT_EQ(geoGetPathSegmentPoints(&p, -1, &a, &b, &c, &d), 0);
  const WorldPoint q0 = {10, 10}, q1 = {11, 11}, q2 = {12, 12}, q3 = {13, 13};
  // World points have no z, so the write sets z to 0 even where it was 3 or 9 before.
  geoSetPathSegmentPoints(&p, 0, &q0, &q1, &q2, &q3);
  EXPECT_TRUE(same(p.start, {10, 10, 0}));
  EXPECT_TRUE(same(p.segments[0].control1, {11, 11, 0}));
  EXPECT_TRUE(same(p.segments[0].end, {13, 13, 0}));
  geoSetPathSegmentPoints(&p, 1, &q3, &q2, &q1, &q0);
  EXPECT_TRUE(same(p.segments[0].end, {13, 13, 0}));  // p0 goes to the previous end
  EXPECT_TRUE(same(p.segments[1].end, {10, 10, 0}));
  geoSetPathSegmentPoints(&p, 5, &q0, &q0, &q0, &q0);  // out of range: nothing
  EXPECT_TRUE(same(p.start, {10, 10, 0}));
}

TEST(BezierPaths, SameAttributeRuns) {
  BezierPath p;
  p.segments = {seg({}, {}, {}), seg({}, {}, {}), seg({}, {}, {}), seg({}, {}, {}, 0, 9)};
  p.segments[2].stroke.dashId = 7;
  // The last argument decides whether the dash counts. Segment 2 differs only in its dash, so the
  // run is 3 without it and 2 with it; segment 3 has another pen and ends the longer run. Starting
  // at the segment count gives 0.
  EXPECT_EQ(geoCountSameAttributeRun(&p, 0, 0), 3);
  EXPECT_EQ(geoCountSameAttributeRun(&p, 0, 1), 2);
  EXPECT_EQ(geoCountSameAttributeRun(&p, 3, 1), 1);
  EXPECT_EQ(geoCountSameAttributeRun(&p, 4, 1), 0);
}

TEST(BezierPaths, ClosedTestAtItsTolerance) {
  struct Case {
    Point3 end;
    int16_t closed;
  };
  // Each axis is compared by itself: y and z both off by 0.009 make a distance of 0.0127, yet the
  // path counts as closed. A gap of 0.01 is already open.
  const Case cases[] = {{{0.009f, 0, 0}, 1}, {{0.01f, 0, 0}, 0}, {{0, -0.009f, 0.009f}, 1}, {{0, 0, 0.01f}, 0}};
  for (const Case& c : cases) {
    BezierPath p = line({0, 0, 0}, {5, 5, 0});
    p.segments.push_back(seg({}, {}, c.end));
    EXPECT_EQ(geoIsPathClosed(&p), c.closed);
  }
  EXPECT_EQ(geoIsPathClosed(nullptr), 0);
  BezierPath empty;
  EXPECT_EQ(geoIsPathClosed(&empty), 0);
}

TEST(BezierPaths, ReverseRunsBackThroughTheSameAnchors) {
  BezierPath p;
  p.start = {0, 0, 0};
  p.startFlag = 1;
  p.segments = {seg({1, 0, 0}, {2, 0, 0}, {3, 0, 0}, 0), seg({4, 1, 0}, {5, 1, 0}, {6, 1, 0}, -1),
                seg({7, 2, 0}, {8, 2, 0}, {9, 2, 0}, 1)};
  p.segments[0].mark = 100;
  BezierPath r = p;
  // Each segment swaps its control points and ends where it used to begin. Flags stay with their
  // anchors, so 1, 0, -1, 1 along the path reads 1, -1, 0, 1 afterwards, while mark moves with its
  // segment.
  geoReversePath(&r);
  EXPECT_TRUE(same(r.start, {9, 2, 0}));
  EXPECT_EQ(r.startFlag, 1);
  EXPECT_TRUE(same(r.segments[0].control1, {8, 2, 0}));
  EXPECT_TRUE(same(r.segments[0].control2, {7, 2, 0}));
  EXPECT_TRUE(same(r.segments[0].end, {6, 1, 0}));
  EXPECT_EQ(r.segments[0].flag, -1);
  EXPECT_TRUE(same(r.segments[1].end, {3, 0, 0}));
  EXPECT_EQ(r.segments[1].flag, 0);
  EXPECT_TRUE(same(r.segments[2].end, {0, 0, 0}));
  EXPECT_EQ(r.segments[2].flag, 1);
  EXPECT_EQ(r.segments[2].mark, 100u);  // whole segments move

  geoReversePath(&r);
  EXPECT_TRUE(same(r.start, p.start));
  EXPECT_EQ(r.startFlag, p.startFlag);
  for (size_t i = 0; i < p.segments.size(); ++i) {
    EXPECT_TRUE(same(r.segments[i].control1, p.segments[i].control1));
    EXPECT_TRUE(same(r.segments[i].control2, p.segments[i].control2));
    EXPECT_TRUE(same(r.segments[i].end, p.segments[i].end));
    EXPECT_EQ(r.segments[i].flag, p.segments[i].flag);
  }

  BezierPath one = line({0, 0, 0}, {4, 0, 0}, 1, 0);
  one.segments[0].control1 = {1, 0, 0};
  // With a single segment, the start and the end trade places together with their flags.
  geoReversePath(&one);
  EXPECT_TRUE(same(one.start, {4, 0, 0}));
  EXPECT_EQ(one.startFlag, 0);
  EXPECT_EQ(one.segments[0].flag, 1);
  EXPECT_TRUE(same(one.segments[0].control2, {1, 0, 0}));
  BezierPath none;
  geoReversePath(&none);
  EXPECT_TRUE(none.segments.empty());
}

TEST(BezierPaths, AppendTouchingAddsNoSegment) {
  BezierPath a = line({0, 0, 0}, {10, 0, 0});
  BezierPath b = line({10.005f, 0, 0}, {20, 0, 0});
  b.segments.push_back(seg({}, {}, {30, 0, 0}));
  // The gap of 0.005 counts as touching, so b's start is merged into a's end and the joint becomes
  // a corner. The end of b's first segment turns into a corner as well, although its flag was 0.
  ASSERT_EQ(geoAppendPath(&a, &b), resOk);
  ASSERT_EQ(a.segments.size(), 3u);
  EXPECT_EQ(a.segments[0].flag, 1);  // the joint
  EXPECT_EQ(a.segments[1].flag, 1);  // the end of b's first segment
  EXPECT_EQ(a.segments[2].flag, 0);
  EXPECT_EQ(a.segments[2].end.x, 30);
}

TEST(BezierPaths, AppendAcrossAGapAddsOneBridge) {
  BezierPath a;
  a.start = {0, 0, 0};
  a.segments = {seg({2, 2, 0}, {8, 2, 0}, {10, 0, 0})};
  BezierPath b;
  b.start = {14, 0, 0};
  b.segments = {seg({16, -2, 0}, {22, -2, 0}, {24, 0, 0})};
  // The ends are 4 apart, so a bridge is added. Its control points mirror the neighbouring ones
  // through the anchors, which carries the tangents on, and are then shortened to 2, half the gap.
  ASSERT_EQ(geoAppendPath(&a, &b), resOk);
  ASSERT_EQ(a.segments.size(), 3u);
  const PathSegment& bridge = a.segments[1];
  // c1 = 2e - (8, 2) = (12, -2), |c1 - e| = 2.83 > L = 2: shortened to length 2.
  EXPECT_NEAR(bridge.control1.x, 10 + 2 / std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(bridge.control1.y, -2 / std::sqrt(2.0), 1e-5);
  // c2 = 2s - (16, -2) = (12, 2), likewise shortened about s.
  EXPECT_NEAR(bridge.control2.x, 14 - 2 / std::sqrt(2.0), 1e-5);
  EXPECT_NEAR(bridge.control2.y, 2 / std::sqrt(2.0), 1e-5);
  EXPECT_TRUE(same(bridge.end, b.start));
  EXPECT_EQ(bridge.flag, 0);
  EXPECT_EQ(bridge.stroke.penId, 1);
  EXPECT_TRUE(same(a.segments[2].end, {24, 0, 0}));

  // A second path whose first control point lies on its start gives a corner bridge.
  BezierPath c = line({0, 0, 0}, {1, 0, 0});
  BezierPath d = line({5, 0, 0}, {6, 0, 0});
  d.segments[0].control1 = d.start;
  ASSERT_EQ(geoAppendPath(&c, &d), resOk);
  // This flag describes the bridge's end anchor, which is d's start.
  EXPECT_EQ(c.segments[1].flag, 1);

  BezierPath empty;
  BezierPath e = line({1, 1, 0}, {2, 2, 0}, 1);
  // An empty destination has no end to bridge from, so it takes over the start and its flag.
  ASSERT_EQ(geoAppendPath(&empty, &e), resOk);
  EXPECT_TRUE(same(empty.start, {1, 1, 0}));
  EXPECT_EQ(empty.startFlag, 1);
  EXPECT_EQ(empty.segments.size(), 1u);
  BezierPath nothing;
  ASSERT_EQ(geoAppendPath(&e, &nothing), resOk);
  EXPECT_EQ(e.segments.size(), 1u);
}

TEST(BezierPaths, CloseSmoothAndStraight) {
  // Ends apart.
  BezierPath smooth;
  smooth.start = {0, 0, 0};
  smooth.segments = {seg({0, 5, 0}, {10, 5, 0}, {10, 0, 0})};
  // The ends are 10 apart, far over the tolerance of 0.1, so a closing segment is added instead of
  // moving an end.
  ASSERT_EQ(geoClosePathSmooth(&smooth, 0.1), resOk);
  ASSERT_EQ(smooth.segments.size(), 2u);
  const PathSegment& closing = smooth.segments[1];
  EXPECT_TRUE(same(closing.control1, {10, -5, 0}));  // 2e - (10, 5)
  EXPECT_TRUE(same(closing.control2, {0, -5, 0}));   // 2s - (0, 5)
  EXPECT_TRUE(same(closing.end, {0, 0, 0}));
  EXPECT_EQ(closing.flag, 0);
  EXPECT_EQ(geoIsPathClosed(&smooth), 1);

  BezierPath corners = smooth;
  // Taking the closing segment off again gives back the open path.
  corners.segments.pop_back();
  corners.startFlag = 1;
  corners.segments[0].flag = 1;
  // With corners at both ends nothing is mirrored: the control points lie on the anchors and the
  // closing segment is straight.
  ASSERT_EQ(geoClosePathSmooth(&corners, 0.1), resOk);
  EXPECT_TRUE(same(corners.segments[1].control1, {10, 0, 0}));
  EXPECT_TRUE(same(corners.segments[1].control2, {0, 0, 0}));
  EXPECT_EQ(corners.segments[1].flag, 1);

  BezierPath straight = smooth;
  straight.segments.pop_back();
  // The straight form turns both joined anchors into corners, even though they were smooth.
  ASSERT_EQ(geoClosePathStraight(&straight, 0.1), resOk);
  ASSERT_EQ(straight.segments.size(), 2u);
  EXPECT_EQ(straight.startFlag, 1);
  EXPECT_EQ(straight.segments[0].flag, 1);
  EXPECT_TRUE(same(straight.segments[1].control1, {10, 0, 0}));
  EXPECT_TRUE(same(straight.segments[1].control2, {0, 0, 0}));
  EXPECT_EQ(straight.segments[1].flag, 1);

  // Ends together: the last end moves onto the start; its control point moves along.
  BezierPath near;
  near.start = {0, 0, 0};
  near.segments = {seg({5, 5, 0}, {1, 1, 0}, {0.05f, 0.05f, 0})};
  // The end moves by -0.05 and control2 by the same amount, from 1 to 0.95, so the tangent at the
  // joint keeps its direction.
  ASSERT_EQ(geoClosePathSmooth(&near, 0.1), resOk);
  ASSERT_EQ(near.segments.size(), 1u);
  EXPECT_TRUE(same(near.segments[0].end, {0, 0, 0}));
  EXPECT_FLOAT_EQ(near.segments[0].control2.x, 0.95f);
  BezierPath nearCorner = near;
  nearCorner.segments[0].end = {0.05f, 0, 0};
  nearCorner.startFlag = 1;
  // Here only the end is moved onto the start, and its anchor becomes a corner.
  ASSERT_EQ(geoClosePathStraight(&nearCorner, 0.1), resOk);
  EXPECT_EQ(nearCorner.segments.size(), 1u);
  EXPECT_EQ(nearCorner.segments[0].flag, 1);
  EXPECT_TRUE(same(nearCorner.segments[0].end, {0, 0, 0}));
  EXPECT_FLOAT_EQ(nearCorner.segments[0].control2.x, 0.95f);  // unchanged

  EXPECT_EQ(geoClosePathSmooth(nullptr, 0.1), resOk);
  EXPECT_EQ(geoClosePathStraight(nullptr, 0.1), resOk);
}

// Only a last segment flagged -1 is dropped, and the return value tells whether that happened.
// Dropping can leave a path with no segments, on which a further call returns 0.
TEST(BezierPaths, DropEndMarkerSegment) {
  for (int32_t flag : {0, 1}) {
    BezierPath p = line({0, 0, 0}, {1, 1, 0}, 0, flag);
    EXPECT_EQ(geoDropEndMarkerSegment(&p), 0);
    EXPECT_EQ(p.segments.size(), 1u);
  }
  BezierPath p = line({0, 0, 0}, {1, 1, 0});
  p.segments.push_back(seg({}, {}, {2, 2, 0}, -1));
  EXPECT_EQ(geoDropEndMarkerSegment(&p), 1);
  EXPECT_EQ(p.segments.size(), 1u);
  BezierPath only = line({0, 0, 0}, {1, 1, 0}, 0, -1);
  EXPECT_EQ(geoDropEndMarkerSegment(&only), 1);
  EXPECT_TRUE(only.segments.empty());
  EXPECT_EQ(geoDropEndMarkerSegment(&only), 0);
}

}  // namespace
