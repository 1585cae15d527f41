// The transform operation and the current matrices it builds.

#include <gtest/gtest.h>

#include "viewer/base/geometry/matrix.h"
#include "viewer/model/transform_operation.h"

namespace {

WorldPoint mapped(WorldPoint p) {
  WorldPoint out{};
  geoTransformPointCurrent3(&p, &out);
  return out;
}

Point3 projected(Point3 p) {
  Point3 out{};
  geoProjectPointCurrent(&p, &out);
  return out;
}

TEST(TransformOperation, PlanarOperationsMapPointsAsTheyShould) {
  rndSetDrawTransform(TransformRotate, 10, 0, 0, 1, 1, 1, 0, 0, 180, 0, 0, 0);
  WorldPoint p = mapped({20, 0});
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_EQ(appGetDrawTransform()->mirrored, 0);

  rndSetDrawTransform(TransformMirror, 0, 5, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0);
  p = mapped({3, 7});
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 3, 1e-5);
  EXPECT_EQ(appGetDrawTransform()->mirrored, 1);

  rndSetDrawTransform(TransformScale, 1, 1, 0, 2, 3, 1, 0, 0, 0, 0, 0, 0);
  p = mapped({2, 2});
  EXPECT_NEAR(p.x, 3, 1e-5);
  EXPECT_NEAR(p.y, 4, 1e-5);

  rndSetDrawTransform(TransformMove, 4, -1, 0, 1, 1, 1, 0, 0, 0, 7, 0, 3);
  p = mapped({1, 1});
  EXPECT_NEAR(p.x, 5, 1e-5);
  EXPECT_NEAR(p.y, 0, 1e-5);
  EXPECT_EQ(appGetDrawTransform()->callerFlag, 7);
  EXPECT_EQ(appGetDrawTransform()->kind, 3);
}

TEST(TransformOperation, SpatialOperationsUseTheFourByFourMatrix) {
  rndSetDrawTransform(TransformMirror, 0, 5, 0, 1, 1, 1, 0, 0, 90, 0, 1, 0);
  // a mirror line at 90 degrees through (0, 5) is the line x = 0
  Point3 p = projected({3, 7, 2});
  EXPECT_NEAR(p.x, -3, 1e-5);
  EXPECT_NEAR(p.y, 7, 1e-5);
  EXPECT_NEAR(p.z, 2, 1e-5);
  Matrix3 planar{};
  geoGetCurrentMatrix3(&planar);
  EXPECT_TRUE(geoIsIdentityMatrix3(&planar));
}

TEST(TransformOperation, AnUnknownOperationKeepsIdentityAndItsParameters) {
  rndSetDrawTransform(9, 1, 2, 3, 4, 5, 6, 7, 8, 30, 0, 0, 0);
  Matrix3 m3{};
  Matrix4 m4{};
  geoGetCurrentMatrix3(&m3);
  geoGetCurrentMatrix4(&m4);
  EXPECT_TRUE(geoIsIdentityMatrix3(&m3));
  EXPECT_TRUE(geoIsIdentityMatrix4(&m4));
  const TransformOperation& t = *appGetDrawTransform();
  EXPECT_EQ(t.operation, 9);
  EXPECT_EQ(t.scale[1], 5.0);
  EXPECT_EQ(t.angle, 30.0);
  rndInitDrawState(appGetDrawTransform());
  EXPECT_EQ(t.operation, 0);
  EXPECT_EQ(t.furtherReal, 5.0);
  EXPECT_EQ(t.furtherShorts[0], 1);
}

}  // namespace
