/*
 * Checks a list of device points kept in one memory block behind a handle: a 20-byte header with
 * the count and the bounds, then 8 bytes per point. Creating a list, appending points and setting
 * a range update the count and the bounds together. Writing a single point leaves the bounds stale
 * until they are computed again. Reading points is limited by the size of the block as well as by
 * the count.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "viewer/base/geometry/pointlist.h"

namespace {

// A point list that frees itself.
struct List {
  PointList h = nullptr;
  explicit List(const std::vector<DevicePoint>& pts) {
    // data() of an empty vector may or may not be null, so null is passed explicitly.
    EXPECT_EQ(geoNewPointList(&h, pts.empty() ? nullptr : pts.data(), static_cast<int32_t>(pts.size())), resOk);
  }
  ~List() { memDisposeHandle(h); }
  const DeviceRect& bounds() const { return geoPointListHeader(h)->bounds; }
};

bool same(const DeviceRect& a, const DeviceRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

TEST(PointLists, LayoutCountAndBounds) {
  List list({{3, 4}, {-2, 9}, {7, -1}});
  EXPECT_EQ(memGetHandleSize(list.h), 20u + 3 * 8);
  EXPECT_EQ(geoGetPointCount(list.h), 3u);
  // Rectangles go top, left, bottom, right while points go x, y: top is the smallest y, -1, and
  // left the smallest x, -2.
  EXPECT_TRUE(same(list.bounds(), {-1, -2, 9, 7}));
  const uint8_t* raw = memHandleAs<uint8_t>(list.h);
  int32_t firstX;
  std::memcpy(&firstX, raw + 20, 4);
  EXPECT_EQ(firstX, 3);

  List empty({});
  EXPECT_EQ(memGetHandleSize(empty.h), 20u);
  EXPECT_EQ(geoGetPointCount(empty.h), 0u);
  EXPECT_TRUE(same(empty.bounds(), {0, 0, 0, 0}));
  EXPECT_EQ(geoGetPointCount(nullptr), 0u);
  PointList bad = nullptr;
  EXPECT_EQ(geoNewPointList(&bad, nullptr, -1), resBadArgument);
  EXPECT_EQ(bad, nullptr);
}

TEST(PointLists, AppendGetAndSetRanges) {
  List list({{0, 0}});
  const DevicePoint more[] = {{5, 5}, {-5, 10}};
  ASSERT_EQ(geoAppendPoints(list.h, more, 2), resOk);
  EXPECT_EQ(geoGetPointCount(list.h), 3u);
  EXPECT_TRUE(same(list.bounds(), {0, -5, 10, 5}));
  ASSERT_EQ(geoAppendPoints(list.h, nullptr, 1), resOk);  // room only, zero-filled
  DevicePoint got[4] = {};
  // Ten points are asked for but only points 1 to 3 exist, so got[3] is not written. Without the
  // limit the copy would run past the end of got.
  geoGetPointRange(list.h, got, 10, 1);  // at most count - i
  EXPECT_EQ(got[1].x, -5);
  EXPECT_EQ(got[2].x, 0);
  EXPECT_EQ(got[3].x, 0);
  // Appending to a null list is accepted, whereas setting a range in one is an error.
  EXPECT_EQ(geoAppendPoints(nullptr, more, 2), resOk);

  DevicePoint untouched = {99, 99};
  geoGetPointRange(list.h, &untouched, 1, 4);
  EXPECT_EQ(untouched.x, 99);

  List grow({});
  const DevicePoint three[] = {{1, 1}, {2, 2}, {3, 3}};
  ASSERT_EQ(geoSetPointRange(grow.h, three, 3, 0), resOk);
  // The block grew from 20 to 20 + 3 * 8 bytes. It keeps that size when the count shrinks below.
  EXPECT_EQ(memGetHandleSize(grow.h), 44u);
  EXPECT_EQ(geoGetPointCount(grow.h), 3u);
  EXPECT_TRUE(same(grow.bounds(), {1, 1, 3, 3}));
  ASSERT_EQ(geoSetPointRange(grow.h, three, 1, 1), resOk);  // shrinks the count to i + n
  EXPECT_EQ(geoGetPointCount(grow.h), 2u);
  EXPECT_EQ(memGetHandleSize(grow.h), 44u);
  EXPECT_TRUE(same(grow.bounds(), {1, 1, 1, 1}));
  EXPECT_EQ(geoSetPointRange(nullptr, three, 1, 0), resBadArgument);

  const DevicePoint p = {-7, 8};
  EXPECT_EQ(geoSetPoint(grow.h, &p, 1), resOk);
  EXPECT_TRUE(same(grow.bounds(), {1, 1, 1, 1}));  // not recomputed
  DeviceRect fresh;
  // With a destination the result goes only there; with null it is stored in the header.
  geoComputePointListBounds(grow.h, &fresh);
  EXPECT_TRUE(same(fresh, {1, -7, 8, 1}));
  EXPECT_TRUE(same(grow.bounds(), {1, 1, 1, 1}));
  geoComputePointListBounds(grow.h, nullptr);
  EXPECT_TRUE(same(grow.bounds(), {1, -7, 8, 1}));
  EXPECT_EQ(geoSetPoint(grow.h, &p, 2), resBadArgument);   // i = count
  EXPECT_EQ(geoSetPoint(grow.h, &p, -1), resBadArgument);
  EXPECT_EQ(geoSetPoint(nullptr, &p, 0), resBadArgument);
}

TEST(PointLists, CountSetBeyondTheBlockIsNeverRead) {
  List list({{0, 0}, {10, 0}, {10, 10}});
  geoSetPointCount(list.h, 1000);
  EXPECT_EQ(geoGetPointCount(list.h), 1000u);
  const DevicePoint p = {8, 2};
  // The block holds 3 points, so the test must use those 3 although the count says 1000.
  EXPECT_TRUE(geoPointInPointList(&p, list.h));
  geoComputePointListBounds(list.h, nullptr);
  EXPECT_TRUE(same(list.bounds(), {0, 0, 10, 10}));
}

TEST(PointLists, CrossingTest) {
  List closed({{0, 0}, {10, 0}, {10, 10}, {0, 0}});
  List open({{0, 0}, {10, 0}, {10, 10}});
  struct Case {
    DevicePoint p;
    bool inside;
  };
  // The triangle covers points with x above y and x up to 10, so (8, 2) is inside while (2, 8) and
  // (11, 5) are not.
  const Case cases[] = {{{8, 2}, true}, {{2, 8}, false}, {{9, 5}, true}, {{11, 5}, false}, {{5, -1}, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(geoPointInPointList(&c.p, closed.h), c.inside) << c.p.x << "," << c.p.y;
    // The outline closes back to its first point whether or not the list repeats it.
    EXPECT_EQ(geoPointInPointList(&c.p, open.h), c.inside) << c.p.x << "," << c.p.y;
  }
  const DevicePoint p = {5, 5};
  EXPECT_FALSE(geoPointInPointList(nullptr, closed.h));
  EXPECT_FALSE(geoPointInPointList(&p, nullptr));
  List empty({});
  const DevicePoint origin = {0, 0};
  EXPECT_FALSE(geoPointInPointList(&origin, empty.h));
  List single({{5, 5}});
  // One point encloses no area, so even the point itself is not inside.
  EXPECT_FALSE(geoPointInPointList(&p, single.h));

  // Large coordinates: the products do not overflow.
  List big({{-2000000000, -2000000000}, {2000000000, -2000000000}, {2000000000, 2000000000},
            {-2000000000, 2000000000}});
  // Coordinate differences reach 4e9, beyond int32_t, and a product of two can reach 1.6e19,
  // beyond the 9.2e18 of int64_t.
  const DevicePoint centre = {0, 0}, corner = {1999999999, 1999999999};
  EXPECT_TRUE(geoPointInPointList(&centre, big.h));
  EXPECT_TRUE(geoPointInPointList(&corner, big.h));
}

TEST(PointLists, OutsetMovesAwayFromTheCentre) {
  List square({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}});
  // The centre is (5, 5). Each coordinate moves by 1 away from it on its own axis, so the point at
  // the centre has no direction to go and stays. The stored bounds follow the moved points.
  geoOutsetPointList(square.h, 1, 1);
  const DevicePoint* pts = geoPointListPoints(square.h);
  const DevicePoint expected[] = {{-1, -1}, {11, -1}, {11, 11}, {-1, 11}, {5, 5}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(pts[i].x, expected[i].x);
    EXPECT_EQ(pts[i].y, expected[i].y);
  }
  EXPECT_TRUE(same(square.bounds(), {-1, -1, 11, 11}));
  List empty({});
  geoOutsetPointList(empty.h, 3, 3);
  EXPECT_TRUE(same(empty.bounds(), {0, 0, 0, 0}));
  geoOutsetPointList(nullptr, 3, 3);
}

}  // namespace
