/*
 * Checks how loose paths are joined into chains. Open paths are linked at their ends, whatever
 * their order or direction in the list, with a bridge where the ends do not touch. Closed paths,
 * whether given or formed on the way, stay separate and go to the front of the list. The smaller
 * searches that measure distances to path ends are tested first.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "viewer/base/geometry/path.h"
#include "viewer/base/geometry/pathchain.h"

namespace {

BezierPath line(Point3 from, Point3 to, int32_t pen = 1) {
  BezierPath p;
  p.start = from;
  p.segments.push_back({0, {pen, 0, 0}, from, to, to, 0});
  return p;
}

// Works on a copy, so a, b and c stay usable for the next order.
BezierPath reversed(BezierPath p) {
  geoReversePath(&p);
  return p;
}

// The anchors a path passes, start first.
std::vector<float> anchorsX(const BezierPath& p) {
  std::vector<float> xs = {p.start.x};
  for (const PathSegment& s : p.segments) xs.push_back(s.end.x);
  return xs;
}

TEST(PathChaining, EndDistancesAndNearestEnds) {
  const BezierPath p = line({0, 0, 0}, {10, 0, 0});
  int16_t which = 0;
  const Point3 nearStart = {-3, 4, 0}, middle = {5, 0, 0};
  // The start is 5 away, from the offsets 3 and 4. The last output is 1 for the start and 2 for
  // the end.
  EXPECT_DOUBLE_EQ(geoPathEndDistance(&p, &nearStart, &which), 5);
  EXPECT_EQ(which, 1);
  EXPECT_DOUBLE_EQ(geoPathEndDistance(&p, &middle, &which), 5);
  EXPECT_EQ(which, 2);  // ties go to the end

  const PathList list = {line({100, 0, 0}, {200, 0, 0}), line({50, 0, 0}, {20, 0, 0}), line({20, 0, 0}, {60, 0, 0})};
  double d = 0;
  const Point3 at = {25, 0, 0};
  // Path 1 ends at 20 and path 2 starts there, both 5 away from x = 25.
  EXPECT_EQ(geoFindNearestPathEnd(list, &at, &d, &which), 1);  // the first of equal candidates
  EXPECT_DOUBLE_EQ(d, 5);
  EXPECT_EQ(which, 2);
  EXPECT_EQ(geoFindNearestPathEnd({}, &at, &d, &which), -1);
}

TEST(PathChaining, ExtractClosedPaths) {
  BezierPath closedA = line({0, 0, 0}, {5, 5, 0});
  closedA.segments.push_back({0, {7, 0, 0}, {}, {}, {0, 0, 0}, 0});
  BezierPath closedB = closedA;
  closedB.segments[0].stroke.penId = 8;
  PathList list = {closedA, line({0, 0, 0}, {1, 0, 0}), closedB};
  const PathList closed = geoExtractClosedPaths(&list);
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed[0].segments[0].stroke.penId, 8);  // each went to the head
  EXPECT_EQ(list.size(), 1u);
}

TEST(PathChaining, ThreePathsInAnyOrderAndDirectionMakeOne) {
  const BezierPath a = line({0, 0, 0}, {10, 0, 0}), b = line({10, 0, 0}, {20, 0, 0}), c = line({20, 0, 0}, {30, 0, 0});
  const PathList orders[] = {{a, b, c}, {c, a, b}, {b, reversed(c), a}, {reversed(a), reversed(b), reversed(c)},
                             {reversed(b), c, reversed(a)}};
  for (const PathList& order : orders) {
    PathList list = order;
    ASSERT_EQ(geoChainPaths(&list, 0, 0.01), resOk);
    ASSERT_EQ(list.size(), 1u);
    std::vector<float> xs = anchorsX(list[0]);
    ASSERT_EQ(xs.size(), 4u);  // touching ends add no bridge
    // The chain may run either way, depending on the input, so it is turned to ascending x before
    // comparing.
    if (xs.front() > xs.back()) std::reverse(xs.begin(), xs.end());
    EXPECT_EQ(xs, (std::vector<float>{0, 10, 20, 30}));
  }
}

TEST(PathChaining, ClosedPathsGoInFrontAndGapsAreBridged) {
  BezierPath ring = line({100, 100, 0}, {110, 100, 0});
  ring.segments.push_back({0, {9, 0, 0}, {}, {}, {100, 100, 0}, 0});
  PathList list = {line({0, 0, 0}, {10, 0, 0}), ring, line({12, 0, 0}, {20, 0, 0})};
  // The gap of 2 is far over the tolerance of 0.01, yet the two lines are still joined: the
  // tolerance does not limit which paths may be linked.
  ASSERT_EQ(geoChainPaths(&list, 0, 0.01), resOk);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].segments.back().stroke.penId, 9);  // the closed one stays separate, in front
  EXPECT_EQ(list[1].segments.size(), 3u);               // one bridge across the gap
  EXPECT_EQ(geoIsPathClosed(&list[1]), 0);

  // A chain that closes on the way goes to the closed paths; chaining goes on with the rest.
  PathList square = {line({0, 0, 0}, {1, 0, 0}), line({1, 0, 0}, {1, 1, 0}), line({0, 1, 0}, {1, 1, 0}),
                     line({0, 0, 0}, {0, 1, 0}), line({50, 50, 0}, {60, 50, 0})};
  // The four sides share their corners, so they form a ring of 4 segments without a bridge. The
  // line at (50, 50) is not attached to it, because a closed chain takes no more paths.
  ASSERT_EQ(geoChainPaths(&square, 0, 0.01), resOk);
  ASSERT_EQ(square.size(), 2u);
  EXPECT_EQ(geoIsPathClosed(&square[0]), 1);
  EXPECT_EQ(square[0].segments.size(), 4u);
  EXPECT_EQ(square[1].start.x, 50);

  // Closing the last chain.
  PathList open = {line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 10, 0})};
  // With 1 as the second argument the finished chain, which runs from (0, 0) to (10, 10), is
  // closed too.
  ASSERT_EQ(geoChainPaths(&open, 1, 0.01), resOk);
  ASSERT_EQ(open.size(), 1u);
  EXPECT_EQ(geoIsPathClosed(&open[0]), 1);

  PathList empty;
  EXPECT_EQ(geoChainPaths(&empty, 1, 0.01), resOk);
  EXPECT_TRUE(empty.empty());
}

TEST(PathChaining, NaNEndsDoNotLoop) {
  PathList list = {line({0, 0, 0}, {1, 0, 0}), line({NAN, 0, 0}, {NAN, 1, 0})};
  // A distance to a NaN point is NaN and compares false, so no nearest end is found. Chaining must
  // then stop and keep the remaining path in the list.
  EXPECT_EQ(geoChainPaths(&list, 0, 0.01), resOk);
  EXPECT_EQ(list.size(), 2u);  // nothing is near a NaN end: both stay
}

}  // namespace
