#include <gtest/gtest.h>

#include "viewer/base/geometry/rect.h"

namespace {

bool same(const DeviceRect& a, const DeviceRect& b) {
  return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

bool same(const WorldRect& a, const WorldRect& b) {
  return a.yMin == b.yMin && a.xMin == b.xMin && a.yMax == b.yMax && a.xMax == b.xMax;
}

TEST(DeviceRects, IntersectUnionAndTouching) {
  const DeviceRect a = {0, 0, 10, 10}, touching = {0, 10, 10, 20}, overlapping = {5, 5, 15, 15};
  DeviceRect out;
  geoIntersectRect(&a, &touching, &out);
  EXPECT_TRUE(same(out, {0, 0, 0, 0}));
  EXPECT_TRUE(geoRectsIntersect(&a, &touching));
  geoIntersectRect(&a, &overlapping, &out);
  EXPECT_TRUE(same(out, {5, 5, 10, 10}));
  DeviceRect inPlace = a;
  geoIntersectRect(&inPlace, &overlapping, &inPlace);
  EXPECT_TRUE(same(inPlace, {5, 5, 10, 10}));
  geoUnionRect(&a, &touching, &out);
  EXPECT_TRUE(same(out, {0, 0, 10, 20}));
  const DeviceRect far = {100, 100, 110, 110};
  EXPECT_FALSE(geoRectsIntersect(&a, &far));
  const DeviceRect zero = {0, 0, 0, 0};
  geoUnionRect(&zero, &far, &out);  // no special case for empty inputs
  EXPECT_TRUE(same(out, {0, 0, 110, 110}));
}

TEST(DeviceRects, PointsCornersAndTests) {
  DeviceRect r;
  geoSetRectFromPoints(&r, 10, 2, -4, 8);
  EXPECT_TRUE(same(r, {2, -4, 8, 10}));
  geoOffsetRect(&r, 1, -2);
  EXPECT_TRUE(same(r, {0, -3, 6, 11}));
  const DevicePoint corner = {11, 6}, outside = {12, 6};
  EXPECT_TRUE(geoPointInRect(&corner, &r));
  EXPECT_FALSE(geoPointInRect(&outside, &r));
  EXPECT_TRUE(geoPointInRectTolerance(&outside, &r, 1));
  const DeviceRect flat = {5, 0, 5, 10};
  EXPECT_TRUE(geoIsEmptyRect(&flat));
  EXPECT_FALSE(geoIsEmptyRect(&r));
  const DeviceRect noClip = {-32768, -32768, 32767, 32767}, almost = {-32768, -32768, 32767, 32766};
  EXPECT_TRUE(geoIsNoClipRect(&noClip));
  EXPECT_FALSE(geoIsNoClipRect(&almost));
  DevicePoint p = {-50, 50};
  geoPinPointToRect(&r, &p);
  EXPECT_EQ(p.x, -3);
  EXPECT_EQ(p.y, 6);
  DevicePoint copy;
  geoCopyPoint(&p, &copy);
  EXPECT_EQ(copy.x, -3);
}

TEST(DeviceRects, CenterMapAndMoveInside) {
  DeviceRect r = {0, 0, 3, 3};
  const DeviceRect ref = {10, 10, 20, 20};
  geoCenterRect(&r, &ref);  // dx = (30 - 3) / 2 = 13
  EXPECT_TRUE(same(r, {13, 13, 16, 16}));
  DeviceRect neg = {0, 0, 0, 0};
  const DeviceRect negRef = {-3, -3, 0, 0};
  geoCenterRect(&neg, &negRef);  // -3 / 2 truncates toward zero
  EXPECT_TRUE(same(neg, {-1, -1, -1, -1}));

  DeviceRect m = {10, 10, 20, 20};
  const DeviceRect src = {0, 0, 100, 100}, dst = {50, 50, 250, 150};
  geoMapRect(&m, &src, &dst);
  EXPECT_TRUE(same(m, {70, 60, 90, 70}));
  DeviceRect flat = {0, 0, 0, 10};
  const DeviceRect flatSrc = {0, 0, 0, 10}, tall = {0, 0, 5, 10};
  geoMapRect(&flat, &flatSrc, &tall);  // height 0 counts as 1
  EXPECT_TRUE(same(flat, {0, 0, 0, 10}));
  DeviceRect unit = {1, 0, 1, 10};
  geoMapRect(&unit, &flatSrc, &tall);
  EXPECT_EQ(unit.top, 5);

  const DeviceRect bounds = {0, 0, 100, 100};
  struct Case {
    DeviceRect in, out;
  };
  const Case cases[] = {{{-5, -10, 5, 10}, {0, 0, 10, 20}},
                        {{95, 95, 110, 120}, {85, 75, 100, 100}},
                        {{-10, -10, 200, 200}, {0, 0, 210, 210}},  // wider: left/top side wins
                        {{10, 50, 20, 300}, {10, -150, 20, 100}},   // wider, starting inside: right side
                        {{10, 10, 20, 20}, {10, 10, 20, 20}}};
  for (const Case& c : cases) {
    DeviceRect x = c.in;
    geoMoveRectInside(&bounds, &x);
    EXPECT_TRUE(same(x, c.out)) << x.top << " " << x.left << " " << x.bottom << " " << x.right;
  }
}

TEST(WorldRects, EmptyRectangleIsNeutralAndExtends) {
  WorldRect r;
  geoResetRect(&r);
  EXPECT_EQ(r.yMin, 1e31f);
  EXPECT_EQ(r.xMax, -1e31f);
  EXPECT_FALSE(geoIsOrderedRectF(&r));
  const WorldRect q = {1, 2, 3, 4};
  WorldRect u;
  geoUnionRectF(&r, &q, &u);
  EXPECT_TRUE(same(u, q));
  const WorldPoint p = {5, 6};
  geoExtendRectF(&r, &p);
  EXPECT_TRUE(same(r, {6, 5, 6, 5}));
  EXPECT_TRUE(geoIsOrderedRectF(&r));
  EXPECT_FALSE(geoIsValidRectF(&r));
  const WorldPoint p2 = {-1, 10};
  geoExtendRectF(&r, &p2);
  EXPECT_TRUE(same(r, {6, -1, 10, 5}));
  EXPECT_TRUE(geoIsValidRectF(&r));

  const WorldPoint a = {3, 1}, b = {-2, 7}, c = {0, -4};
  WorldRect fromPoints;
  geoSetRectFromPointsF(&fromPoints, {&a, &b, &c, nullptr, &p});  // stops at the null
  EXPECT_TRUE(same(fromPoints, {-4, -2, 7, 3}));
  geoSetRectFromPointsF(&fromPoints, {nullptr});
  EXPECT_FALSE(geoIsOrderedRectF(&fromPoints));

  Box3 box;
  geoResetBox3(&box);
  EXPECT_EQ(box.zMin, 1e31f);
  EXPECT_EQ(box.zMax, -1e31f);
  const Point3 p3 = {1, 2, 3};
  geoExtendBox3(&box, &p3);
  EXPECT_EQ(box.xMin, 1);
  EXPECT_EQ(box.xMax, 1);
  EXPECT_EQ(box.zMin, 3);
  EXPECT_EQ(box.zMax, 3);
  Box3 empty, joined;
  geoResetBox3(&empty);
  geoUnionBox3(&empty, &box, &joined);
  EXPECT_EQ(joined.yMin, 2);
  EXPECT_EQ(joined.zMax, 3);
  const Point3 p4 = {3, 6, -1};
  geoExtendBox3(&box, &p4);
  Point3 centre;
  geoBoxCenter3(&box, &centre);
  EXPECT_EQ(centre.x, 2);
  EXPECT_EQ(centre.y, 4);
  EXPECT_EQ(centre.z, 1);
}

TEST(WorldRects, IntersectContainAndOverlap) {
  const WorldRect a = {0, 0, 10, 10}, b = {20, 20, 30, 30}, inner = {2, 2, 8, 8};
  WorldRect out;
  geoIntersectRectF(&a, &b, &out);
  EXPECT_GT(out.yMin, out.yMax);
  EXPECT_FALSE(geoIsValidRectF(&out));
  EXPECT_FALSE(geoRectsOverlapF(&a, &b));
  const WorldRect touching = {10, 10, 20, 20};
  EXPECT_TRUE(geoRectsOverlapF(&a, &touching));
  EXPECT_TRUE(geoRectInRectF(&inner, &a));
  EXPECT_TRUE(geoRectInRectF(&a, &a));
  EXPECT_FALSE(geoRectInRectF(&a, &inner));
  EXPECT_FALSE(geoRectInRectTolF(&a, &a, 0.0));  // strictly inside
  EXPECT_TRUE(geoRectInRectTolF(&a, &a, 0.5));
  const WorldPoint edge = {10, 5}, near = {10.5f, 5};
  EXPECT_TRUE(geoPointInRectF(&edge, &a));
  EXPECT_FALSE(geoPointInRectF(&near, &a));
  EXPECT_TRUE(geoPointNearRectF(&near, &a, 0.5));
}

TEST(WorldRects, SetOffsetCenterCornersAndMap) {
  WorldRect r;
  geoSetRect(&r, 5, 4, -1, -2);
  EXPECT_TRUE(same(r, {-1, -2, 5, 4}));
  geoOffsetRectF(&r, 1, 1);
  EXPECT_TRUE(same(r, {0, -1, 6, 5}));
  const WorldRect ref = {10, 10, 20, 30};
  geoCenterRectF(&r, &ref);
  EXPECT_TRUE(same(r, {12, 17, 18, 23}));
  WorldPoint c1, c2, c3, c4;
  geoGetRectCornersF(&r, &c1, &c2, &c3, &c4);
  EXPECT_TRUE(c1.x == 17 && c1.y == 12 && c2.x == 23 && c2.y == 12);
  EXPECT_TRUE(c3.x == 23 && c3.y == 18 && c4.x == 17 && c4.y == 18);

  // A frame of 10 x 10 onto one of 20 x 40 whose top left is (100, 200).
  const WorldRect src = {0, 0, 10, 10}, dst = {160, 100, 200, 120};
  WorldRect m = {5, 0, 10, 5};  // the top-left quarter
  geoMapRectF(&m, &src, &dst);
  EXPECT_TRUE(same(m, {180, 100, 200, 110}));
  WorldRect same1 = {1, 2, 3, 4};
  const WorldRect moved = {10, 10, 20, 20};
  geoMapRectF(&same1, &src, &moved);  // equal extents: a translation only
  EXPECT_TRUE(same(same1, {11, 12, 13, 14}));
}

}  // namespace
