#include <gtest/gtest.h>

#include <cmath>

#include "viewer/base/geometry/vector.h"

namespace {

TEST(Vectors, ArithmeticTable) {
  const Point3 a = {1, 2, 3}, b = {4, -5, 6};
  Point3 out;
  geoCross3(&a, &b, &out);
  EXPECT_EQ(out.x, 2 * 6 - 3 * -5);
  EXPECT_EQ(out.y, 3 * 4 - 1 * 6);
  EXPECT_EQ(out.z, 1 * -5 - 2 * 4);
  EXPECT_EQ(geoDot3(&a, &b), 4 - 10 + 18);
  geoSubtract3(&a, &b, &out);
  EXPECT_EQ(out.x, -3);
  EXPECT_EQ(out.y, 7);
  geoScaleVector3(&a, -2, &out);
  EXPECT_EQ(out.z, -6);
  EXPECT_DOUBLE_EQ(geoVectorLength3(&b), std::sqrt(77.0));
  EXPECT_EQ(geoDistanceSquared3(&a, &b), 9 + 49 + 9);

  const WorldPoint p = {3, 4}, q = {-1, 1};
  EXPECT_EQ(geoVectorLength2(&p), 5);
  EXPECT_EQ(geoLengthSquared2(&p), 25);
  EXPECT_EQ(geoDotF(&p, &q), 1);
  EXPECT_EQ(geoDistanceSquaredF(&p, &q), 25);
  EXPECT_EQ(geoDistanceF(&p, &q), 5);
  WorldPoint s;
  geoAddPointsF(&p, &q, &s);
  EXPECT_TRUE(s.x == 2 && s.y == 5);
  geoScaleVectorF(&p, 0.5, &s);
  EXPECT_TRUE(s.x == 1.5f && s.y == 2);
  geoNegate2(&s);
  EXPECT_TRUE(s.x == -1.5f && s.y == -2);
}

TEST(Vectors, NormalisingAndDegenerateVectors) {
  WorldPoint p = {3, 4};
  EXPECT_EQ(geoNormalize2(&p), &p);
  EXPECT_FLOAT_EQ(p.x, 0.6f);
  EXPECT_FLOAT_EQ(p.y, 0.8f);
  geoSetLength2(&p, 10);
  EXPECT_FLOAT_EQ(p.x, 6);
  WorldPoint zero = {0, 0};
  geoNormalize2(&zero);
  geoSetLength2(&zero, 5);
  EXPECT_TRUE(zero.x == 0 && zero.y == 0);
  WorldPoint tiny = {1e-9f, 0};  // not exactly zero: normalised
  geoNormalize2(&tiny);
  EXPECT_FLOAT_EQ(tiny.x, 1);

  Point3 v = {0, 0, 2};
  geoNormalize3(&v);
  EXPECT_EQ(v.z, 1);
  Point3 small = {5e-8f, 0, 0};  // shorter than 1e-7: left as it is
  geoNormalize3(&small);
  EXPECT_EQ(small.x, 5e-8f);
  Point3 nan = {NAN, 0, 0};
  geoNormalize3(&nan);
  EXPECT_TRUE(std::isnan(nan.x));
}

TEST(Vectors, AngleBetween) {
  struct Case {
    Point3 a, b;
    double angle;
  };
  const Case cases[] = {{{1, 0, 0}, {-1, 0, 0}, M_PI},    {{1, 0, 0}, {0, 3, 0}, M_PI / 2},
                        {{2, 2, 0}, {1, 1, 0}, 0},        {{0, 0, 0}, {1, 2, 3}, 0},
                        {{1, 2, 3}, {0.00005f, 0, 0}, 0}, {{1, 1, 1}, {1, 1, 1}, 0}};
  for (const Case& c : cases) EXPECT_NEAR(geoAngleBetween3(&c.a, &c.b), c.angle, 1e-6);
  const WorldPoint x = {1, 0}, y = {0, -2}, z = {0, 0};
  EXPECT_NEAR(geoAngleBetweenF(&x, &y), M_PI / 2, 1e-9);
  EXPECT_EQ(geoAngleBetweenF(&x, &z), 0.0);
  const WorldPoint n = {NAN, 1};
  EXPECT_TRUE(std::isnan(geoAngleBetweenF(&x, &n)));
}

}  // namespace
