#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "tests/viewer/model/model_fixture.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/model/intersect.h"
#include "viewer/model/object_points.h"

namespace model_test {
namespace {

class IntersectTest : public ModelTest {
 protected:
  void TearDown() override {
    for (Handle h : made) objDisposeObject(&h, nullptr, false);
    objFreeObjectTable();
    ModelTest::TearDown();
  }
  Handle keep(Handle h) {
    made.push_back(h);
    return h;
  }
  // Crossings of a and b: both arrays.
  int32_t cross(Handle a, Handle b, int32_t capacity = 64) {
    onA.assign(capacity + 4, ObjectPoint{-1, -1, -1});
    onB.assign(capacity + 4, ObjectPoint{-1, -1, -1});
    int32_t n = -1;
    objIntersectObjects(a, onA.data(), b, onB.data(), &n, capacity);
    return n;
  }
  std::vector<Handle> made;
  std::vector<ObjectPoint> onA, onB;
};

TEST_F(IntersectTest, SegmentsCrossWithTheirIndicesInTheParams) {
  const WorldPoint p0{0, 0}, p1{10, 10}, q0{0, 10}, q1{10, 0};
  ObjectPoint a, b;
  int32_t n = 0;
  EXPECT_EQ(objIntersectSegments(&p0, &p1, &a, &q0, &q1, &b, &n, 3, 7, true), 1);
  EXPECT_EQ(n, 1);
  EXPECT_EQ(a.x, 5.0f);
  EXPECT_EQ(a.y, 5.0f);
  EXPECT_EQ(a.param, 3.5);
  EXPECT_EQ(b.param, 7.5);

  // Parallel and collinear: no result at all.
  const WorldPoint r0{0, 1}, r1{10, 11}, s0{20, 20};
  EXPECT_EQ(objIntersectSegments(&p0, &p1, &a, &r0, &r1, &b, &n, 0, 0, true), 0);
  EXPECT_EQ(objIntersectSegments(&p0, &p1, &a, &p1, &s0, &b, &n, 0, 0, true), 0);
  EXPECT_EQ(n, 0);

  // Crossing only on the extensions: count 0, the records still written.
  const WorldPoint u0{20, 0}, u1{20, 1};
  a = b = {};
  EXPECT_EQ(objIntersectSegments(&p0, &p1, &a, &u0, &u1, &b, &n, 0, 0, true), 1);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(a.x, 20.0f);
  EXPECT_EQ(a.param, 2.0);
  EXPECT_EQ(b.param, 20.0);
}

// A crossing exactly at either end of either segment counts; one just past
// an end does not. A: (0,0)-(10,0); B crosses it at t = x / 10 or ends on it.
TEST_F(IntersectTest, CrossingsAtTheEndsOfSegmentsCount) {
  const WorldPoint p0{0, 0}, p1{10, 0};
  const struct {
    WorldPoint q0, q1;
    bool counted;
  } cases[] = {
      {{0, -5}, {0, 5}, true},            // t = 0
      {{10, -5}, {10, 5}, true},          // t = 1
      {{-0.001f, -5}, {-0.001f, 5}, false},  // t just below 0
      {{10.001f, -5}, {10.001f, 5}, false},  // t just above 1
      {{5, 0}, {5, 5}, true},             // u = 0
      {{5, -5}, {5, 0}, true},            // u = 1
      {{5, 0.0005f}, {5, 5.0005f}, false},   // u just below 0
      {{5, -5.0005f}, {5, -0.0005f}, false}, // u just above 1
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.q0.x) + "," + std::to_string(c.q0.y));
    ObjectPoint a, b;
    int32_t n = -1;
    EXPECT_EQ(objIntersectSegments(&p0, &p1, &a, &c.q0, &c.q1, &b, &n, 0, 0, true), 1);
    EXPECT_EQ(n, c.counted ? 1 : 0);
  }
  // Two lines meeting in a T at the end of one of them cross once.
  const Point3 a0{0, 0, 0}, a1{10, 0, 0}, b0{10, -5, 0}, b1{10, 5, 0};
  const StrokeAttributes stroke{1, 1, -256};
  Handle first = keep(objNewLine(&a0, &a1, &stroke)), second = keep(objNewLine(&b0, &b1, &stroke));
  ASSERT_EQ(cross(first, second), 1);
  EXPECT_FLOAT_EQ(onA[0].x, 10.0f);
  EXPECT_FLOAT_EQ(onA[0].y, 0.0f);
}

TEST_F(IntersectTest, LinesAgainstCircles) {
  Handle circle = keep(makeEllipse(0, 0, 10, 90, 0));
  Handle through = keep(makePolyline({{-20, 0}, {20, 0}}));
  ASSERT_EQ(cross(through, circle), 2);
  EXPECT_EQ(std::fabs(onB[0].param - onB[1].param), 0.5);
  EXPECT_FLOAT_EQ(std::fabs(onA[0].x), 10.0f);
  // The dispatcher puts the smaller kind first whichever way it is asked.
  ASSERT_EQ(cross(circle, through), 2);
  EXPECT_EQ(std::fabs(onA[0].param - onA[1].param), 0.5);

  Handle tangent = keep(makePolyline({{-20, 10}, {20, 10}}));
  ASSERT_EQ(cross(tangent, circle), 2);
  EXPECT_EQ(onA[0].x, onA[1].x);
  EXPECT_EQ(onA[0].y, onA[1].y);
  EXPECT_NEAR(onA[0].x, 0.0f, 1e-4);
  EXPECT_EQ(onB[0].param, 0.25);
}

TEST_F(IntersectTest, TheSeamOfAnEllipse) {
  // Through (10, 0) at 45 degrees; its other crossing with the circle lies off the segment.
  Handle vertical = keep(makePolyline({{5, -5}, {15, 5}}));
  struct Case {
    float start, end;
    double param;
  } cases[] = {{0, 90, 0.0}, {270, 360, 1.0}};
  for (const Case& c : cases) {
    Handle arc = keep(makeEllipse(0, 0, 10, 90, 0, {{c.start, c.end}}));
    ASSERT_EQ(cross(vertical, arc), 1) << c.start;
    EXPECT_EQ(onB[0].param, c.param) << c.start;
  }
  Handle left = keep(makePolyline({{-15, -5}, {-5, 5}}));
  Handle circle = keep(makeEllipse(0, 0, 10, 90, 0));
  ASSERT_EQ(cross(left, circle), 1);
  EXPECT_EQ(onB[0].param, 0.5);
}

TEST_F(IntersectTest, TwoEllipses) {
  Handle a = keep(makeEllipse(0, 0, 10, 90, 0));
  Handle b = keep(makeEllipse(10, 0, 10, 90, 0));
  ASSERT_EQ(cross(a, b), 2);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(onA[i].x, 5.0f, 1e-3);
    EXPECT_NEAR(std::fabs(onA[i].y), 8.660254f, 1e-3);
    EXPECT_EQ(onA[i].x, onB[i].x);
  }
  // An ellipse of inclination 30 (half as tall) inside a circle it touches at the sides.
  Handle flatter = keep(makeEllipse(0, 0, 10, 30, 0));
  EXPECT_GE(cross(a, flatter), 2);
  // Thread symbols: none against an external thread, none between two internal ones.
  Handle external = keep(makeEllipse(5, 0, 10, 90, 0));
  objRecord(external)->kind = ObjKindExternalThread;
  EXPECT_EQ(cross(a, external), 0);
  Handle line = keep(makePolyline({{-20, 0}, {20, 0}}));
  EXPECT_EQ(cross(line, external), 0);
}

TEST_F(IntersectTest, AFlatEllipseIsItsDiameter) {
  // Inclination 0: sin is 0, the ellipse has become the segment (-10, 0)-(10, 0).
  Handle flat = keep(makeEllipse(0, 0, 10, 0, 0));
  Handle line = keep(makePolyline({{5, -5}, {5, 5}}));
  ASSERT_EQ(cross(line, flat), 1);
  EXPECT_FLOAT_EQ(onA[0].x, 5.0f);
  EXPECT_FLOAT_EQ(onA[0].y, 0.0f);
  EXPECT_NEAR(onB[0].param, 1.0 / 6.0, 1e-4);  // acos(0.5) / 2 pi
  Handle circle = keep(makeEllipse(0, 0, 5, 90, 0));
  EXPECT_EQ(cross(circle, flat), 2);
}

TEST_F(IntersectTest, ThinBoundsAreTestedWithinOne) {
  // The horizontal line's bounds have no height; they come within 1.0 of the other's.
  Handle horizontal = keep(makePolyline({{0, 0}, {10, 0}}));
  Handle slanted = keep(makePolyline({{5, 0.5f}, {6, 5}}));
  EXPECT_EQ(cross(horizontal, slanted), 0);  // tested, and no crossing
  Handle far = keep(makePolyline({{5, 1.5f}, {6, 5}}));
  EXPECT_EQ(cross(horizontal, far), 0);
}

TEST_F(IntersectTest, CurvesAgainstSegmentsEllipsesAndCurves) {
  // A symmetric arch from (0, 0) to (10, 0) peaking at y = 7.5.
  Handle arch = keep(makePath({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  Handle line = keep(makePolyline({{-5, 5}, {15, 5}}));
  ASSERT_EQ(cross(line, arch), 2);
  EXPECT_NEAR(onA[0].y, 5.0f, 1e-3);
  EXPECT_NEAR(onA[0].x + onA[1].x, 10.0f, 1e-3);

  Handle circle = keep(makeEllipse(5, 0, 6, 90, 0));
  EXPECT_EQ(cross(circle, arch), 2);

  Handle crossing = keep(makePath({{0, 7}, {3, 0}, {7, 0}, {10, 7}}));
  ASSERT_EQ(cross(arch, crossing), 2);
  for (int i = 0; i < 2; ++i) EXPECT_NEAR(onA[i].x, onB[i].x, 0.01);

  // A straight path segment counts as a segment.
  Handle straight = keep(makePath({{5, -5}, {5, -5}, {5, 15}, {5, 15}}));
  ASSERT_EQ(cross(line, straight), 1);
  EXPECT_EQ(onA[0].x, 5.0f);
}

TEST_F(IntersectTest, IdenticalAndReversedCurvesGiveTheirEnds) {
  Handle arch = keep(makePath({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  Handle same = keep(makePath({{0, 0}, {0, 10}, {10, 10}, {10, 0}}));
  Handle reversed = keep(makePath({{10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  ASSERT_EQ(cross(arch, same), 2);
  EXPECT_EQ(onA[0].x, 0.0f);
  EXPECT_EQ(onA[0].param, 0.0);
  EXPECT_EQ(onA[1].x, 10.0f);
  EXPECT_EQ(onA[1].param, 1.0);
  ASSERT_EQ(cross(arch, reversed), 2);
  EXPECT_EQ(onB[0].x, 10.0f);  // the reversed curve lists them the other way round
  EXPECT_EQ(onB[1].x, 0.0f);
}

TEST_F(IntersectTest, DegenerateInputGivesNoCrossings) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Handle line = keep(makePolyline({{0, 0}, {10, 10}}));
  Handle point = keep(makePolyline({{5, 5}, {5, 5}}));
  EXPECT_EQ(cross(line, point), 0);
  Handle same = keep(makePolyline({{0, 0}, {10, 10}}));
  EXPECT_EQ(cross(line, same), 0);
  Handle broken = keep(makePolyline({{nan, 0}, {10, nan}}));
  objRecord(broken)->bounds = objRecord(line)->bounds;
  EXPECT_EQ(cross(line, broken), 0);
  Handle dot = keep(makePath({{5, 5}, {5, 5}, {5, 5}, {5, 5}}));
  Handle dot2 = keep(makePath({{5, 5}, {5, 5}, {5, 5}, {5, 5}}));
  EXPECT_EQ(cross(line, dot), 0);
  EXPECT_LE(cross(dot, dot2), 2);
  Handle circle = keep(makeEllipse(5, 5, 5, 90, 0));
  EXPECT_EQ(cross(circle, dot), 0);
  Handle zeroCircle = keep(makeEllipse(5, 5, 0, 90, 0));
  EXPECT_EQ(cross(line, zeroCircle), 0);
  Handle empty = keep(makeEllipse(5, 5, 5, 90, 0, {}));
  objRecord(empty)->bounds = objRecord(circle)->bounds;
  EXPECT_EQ(cross(line, empty), 0);
  EXPECT_EQ(cross(nullptr, line), 0);
}

TEST_F(IntersectTest, MeshEdgesArePositionedByTheirFace) {
  geoResetCurrentMatrices();
  const StrokeAttributes stroke{1, 1, -256};
  Handle mesh = keep(objNewMesh(3, 2, &stroke));
  Point3* v = memHandleAs<Point3>(objAs<MeshObject>(mesh)->vertices);
  v[1] = {10, 0, 0};
  v[2] = {0, 10, 0};
  MeshFace* f = memHandleAs<MeshFace>(objAs<MeshObject>(mesh)->faces);
  f[1].vertex[1] = 1;
  f[1].vertex[2] = 2;
  objUpdateBounds(mesh);
  Handle line = keep(makePolyline({{-5, 5}, {5, 5}}));
  ASSERT_EQ(cross(line, mesh), 2);  // the edges (0,10)-(0,0) and (10,0)-(0,10) of face 1
  for (int i = 0; i < 2; ++i) {
    EXPECT_GE(onB[i].param, 1.0);
    EXPECT_LE(onB[i].param, 2.0);
    EXPECT_EQ(onA[i].y, 5.0f);
  }
}

TEST_F(IntersectTest, SortKeepsEqualParamsAsThePassesLeaveThem) {
  ObjectPoint p[] = {{1, 0, 2.0}, {2, 0, 1.0}, {3, 0, 1.0}, {4, 0, 0.5}};
  objSortIntersections(p, 4);
  EXPECT_EQ(p[0].param, 0.5);
  EXPECT_EQ(p[3].param, 2.0);
  EXPECT_EQ(p[1].param, 1.0);
  EXPECT_EQ(p[2].param, 1.0);
}

// Two zig-zag polylines of 2000 segments, crossing once per segment.
Handle zigzag(float phase) {
  Handle h = makePolyline({{0, phase}, {1, 1 - phase}});
  const StrokeAttributes stroke{1, 1, -256};
  for (int i = 2; i <= 2000; ++i) {
    const Point3 p{float(i), (i % 2) ? 1 - phase : phase, 0};
    objAppendPoint(h, objRecord(h)->elementCount, &p, &stroke);
  }
  objUpdateBounds(h);
  return h;
}

TEST_F(IntersectTest, ResultsStopAtTheCapacity) {
  Handle a = keep(zigzag(0.0f)), b = keep(zigzag(0.25f));
  ASSERT_EQ(cross(a, b, 10000), 2000);
  // The last slot that fits is written and the one after it is not.
  EXPECT_EQ(cross(a, b, 100), 100);
  EXPECT_NE(onA[99].param, -1.0);
  EXPECT_EQ(onA[100].param, -1.0);
  EXPECT_EQ(onB[100].param, -1.0);

  ASSERT_EQ(objInitObjectTable(), resOk);
  ObjectContext* ctx = appGetObjectContext();
  Handle layer = objAllocate(ObjKindLayer, 0);
  objAs<LayerObject>(layer)->visible = 1;
  Handle other = b;
  made.erase(made.begin() + 1);
  objListInsertChildren(other, layer, true);
  ctx->current = a;
  objCollectIntersections(layer);
  // The crossings stop at 995; the own points fill up to 1000.
  EXPECT_EQ(ctx->count, kOwnPointLimit);
  ctx->current = nullptr;
  objDisposeObject(&layer, nullptr, false);
}

TEST_F(IntersectTest, OwnPointsOfTheCurrentObject) {
  ASSERT_EQ(objInitObjectTable(), resOk);
  ObjectContext* ctx = appGetObjectContext();
  Handle square = keep(makePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  ctx->current = square;
  objCollectIntersections(nullptr);
  ASSERT_EQ(ctx->count, 4);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(objObjectTable()[i].param, i);

  ctx->current = keep(makeEllipse(0, 0, 5, 90, 0, {{0, 180}, {180, 360}}));
  objCollectIntersections(nullptr);
  EXPECT_EQ(ctx->count, 0);
  // An arc: its two ends as the gap to itself, and again as the open seam.
  ctx->current = keep(makeEllipse(0, 0, 5, 90, 0, {{10, 100}}));
  objCollectIntersections(nullptr);
  EXPECT_EQ(ctx->count, 4);

  // A hidden layer is never intersected.
  Handle layer = objAllocate(ObjKindLayer, 0);
  Handle crossing = makePolyline({{5, -5}, {5, 5}});
  objListInsertChildren(crossing, layer, true);
  ctx->current = square;
  objCollectIntersections(layer);
  EXPECT_EQ(ctx->count, 4);
  objAs<LayerObject>(layer)->visible = 1;
  objCollectIntersections(layer);
  EXPECT_EQ(ctx->count, 5);
  ctx->current = nullptr;
  objDisposeObject(&layer, nullptr, false);
}

}  // namespace
}  // namespace model_test
