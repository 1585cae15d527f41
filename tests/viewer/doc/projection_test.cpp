#include <cmath>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/projections.h"

namespace doc_test {
namespace {

class ProjectionTest : public DocTest {};

ProjectionRecord projection(int32_t id, float x, float y, bool trueSize = false) {
  ProjectionRecord r{};
  r.id = id;
  r.xAxisAngle = x;
  r.yAxisAngle = y;
  tblSetProjection(&r, trueSize);
  return r;
}

double screenAngle(const ProjectionRecord& r, Point3 axis) {
  Point3 p;
  geoProjectPoint(&r.projection, &axis, &p);
  double a = std::atan2(p.y, p.x) * 57.295779513;
  return a < 0 ? a + 360 : a;
}

TEST_F(ProjectionTest, Isometric) {
  const ProjectionRecord iso = projection(1, 30, 330);
  EXPECT_FLOAT_EQ(iso.tilt, 35.2644f);
  EXPECT_FLOAT_EQ(iso.xAxisSlope, iso.yAxisSlope);
  EXPECT_NEAR(iso.xAxisSlope, 35.2644, 1e-3);
  EXPECT_NEAR(iso.xFactor, 0.8165, 1e-4);
  EXPECT_NEAR(iso.zFactor, 0.8165, 1e-4);
  // The drawing plane's axes appear at their screen angles, the vertical axis upright.
  EXPECT_NEAR(screenAngle(iso, {1, 0, 0}), 30.0, 1e-3);
  EXPECT_NEAR(screenAngle(iso, {0, 0, 1}), 330.0, 1e-3);
  EXPECT_NEAR(screenAngle(iso, {0, 1, 0}), 90.0, 1e-3);
  const ProjectionRecord trueSize = projection(1, 30, 330, true);
  EXPECT_EQ(trueSize.xFactor, 1.0f);
  EXPECT_EQ(trueSize.yFactor, 1.0f);
  EXPECT_EQ(trueSize.zFactor, 1.0f);
}

TEST_F(ProjectionTest, PlaneView) {
  const ProjectionRecord plane = projection(2, 0, 90);
  EXPECT_TRUE(projIsPlaneView(&plane));
  EXPECT_EQ(plane.tilt, 90.0f);
  EXPECT_EQ(plane.xAxisSlope, 90.0f);
  EXPECT_EQ(plane.yAxisSlope, 90.0f);
  EXPECT_EQ(plane.xFactor, 1.0f);
  EXPECT_EQ(plane.zFactor, 1.0f);
}

TEST(ProjectionTilt, FoldsAndSolves) {
  EXPECT_DOUBLE_EQ(projSolveTilt(150, 330), projSolveTilt(30, 330));
  EXPECT_DOUBLE_EQ(projSolveTilt(200, 340), projSolveTilt(20, 20));
  EXPECT_DOUBLE_EQ(projSolveTilt(0, 0), 90.0);
  // Two different angles: the bisection finds a tilt at which the two
  // in-plane directions are at right angles.
  const double t = projSolveTilt(7, 42);
  ASSERT_GT(t, 0.0);
  const double a = projAxisAngle(7, t), b = projAxisAngle(360 - 42, t);
  EXPECT_NEAR(std::fabs(std::remainder(a - b, 360.0)), 90.0, 0.05);
}

TEST_F(ProjectionTest, SplitAngles) {
  const ProjectionRecord plane = projection(2, 0, 90);
  SplitAngleTable t{};
  tblProjectionSplitAngles(&plane, &t, 45, 0);
  const double expected[] = {0, 45, 135, 180, 225, 315, 360};
  ASSERT_EQ(t.count, 7);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(t.entries[i].angle, expected[i]);
  // An ellipse whose rotation lines up with the vertical axis of the isometric view.
  const ProjectionRecord iso = projection(1, 30, 330);
  tblProjectionSplitAngles(&iso, &t, 35.2644, 180);
  EXPECT_EQ(t.entries[0].angle, 0.0);
  EXPECT_EQ(t.entries[t.count - 1].angle, 360.0);
  for (int i = 1; i < t.count; ++i) EXPECT_LE(t.entries[i - 1].angle, t.entries[i].angle);
}

TEST_F(ProjectionTest, GridSnapping) {
  const ProjectionRecord plane = projection(2, 0, 90);
  WorldPoint p{7.4f, -3.1f};
  tblSnapToProjectedGrid(&p, &plane, 20);
  EXPECT_FLOAT_EQ(p.x, 5.0f);
  EXPECT_FLOAT_EQ(p.y, -5.0f);
  // In the isometric view a snapped point is the picture of a grid point of the plane.
  const ProjectionRecord iso = projection(1, 30, 330);
  WorldPoint q{13.0f, 2.0f};
  tblSnapToProjectedGrid(&q, &iso, 20);
  WorldPoint onPlane;
  geoTransformPoint2(&iso.toPlane, &q, &onPlane);
  EXPECT_NEAR(std::remainder(onPlane.x, 5.0), 0.0, 1e-3);
  EXPECT_NEAR(std::remainder(onPlane.y, 5.0), 0.0, 1e-3);
}

TEST_F(ProjectionTest, DocumentListAndCurrentProjection) {
  HWND w = openDocument();
  ProjectionPair pair;
  docGetProjectionPair(w, &pair);
  EXPECT_EQ(tblFindProjectionByName(pair.list, u"Plane view"), 1);
  EXPECT_EQ(tblNextProjectionId(pair.list), 3);
  ProjectionRecord current;
  ASSERT_EQ(docGetCurrentProjection(w, &current), 1);
  EXPECT_EQ(current.id, 1);
  EXPECT_FLOAT_EQ(current.tilt, 35.2644f);
}

}  // namespace
}  // namespace doc_test
