#include <cmath>
#include <vector>

#include "tests/viewer/model/model_fixture.h"
#include "viewer/model/object_context.h"
#include "viewer/model/paths.h"
#include "viewer/model/regions.h"
#include "viewer/model/trace.h"
#include "viewer/model/trace_curves.h"

namespace model_test {
namespace {

class TraceTest : public ModelTest {
 protected:
  void SetUp() override {
    ModelTest::SetUp();
    ASSERT_EQ(objInitObjectTable(), resOk);
  }
  void TearDown() override {
    objDelete(&list, false, false, false);
    objFreeObjectTable();
    ModelTest::TearDown();
  }
  Handle add(Handle h) {
    objListInsert(h, &list, nullptr, false);
    return h;
  }
  void square(float x0, float y0, float x1, float y1) {
    add(makePolyline({{x0, y0}, {x0, y1}}));
    add(makePolyline({{x0, y1}, {x1, y1}}));
    add(makePolyline({{x1, y0}, {x1, y1}}));  // drawn upwards on purpose
    add(makePolyline({{x1, y0}, {x0, y0}}));
  }
  Handle trace(float x, float y, Handle* closed, uint8_t takeFirst = 1) {
    Handle path = nullptr;
    traceRegionAtPoint(nullptr, list, &path, {x, y}, closed, takeFirst);
    return path;
  }
  Handle list = nullptr;
};

bool hasPoint(const BezierPath& g, float x, float y) {
  auto near = [&](const Point3& p) { return std::fabs(p.x - x) < 0.02 && std::fabs(p.y - y) < 0.02; };
  if (near(g.start)) return true;
  for (const PathSegment& s : g.segments)
    if (near(s.end)) return true;
  return false;
}

TEST_F(TraceTest, FourLinesGiveTheirSquare) {
  square(0, 0, 10, 10);
  Handle closed = nullptr;
  Handle path = trace(-1, 5, &closed);
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(closed, nullptr);
  const BezierPath g = objGetPathGeometry(path);
  for (auto [x, y] : {std::pair{0.f, 0.f}, {0.f, 10.f}, {10.f, 10.f}, {10.f, 0.f}}) EXPECT_TRUE(hasPoint(g, x, y)) << x << "," << y;
  ASSERT_FALSE(g.segments.empty());
  EXPECT_NEAR(g.segments.back().end.x, g.start.x, 0.02);
  EXPECT_NEAR(g.segments.back().end.y, g.start.y, 0.02);
  for (const PathSegment& s : g.segments) EXPECT_EQ(s.stroke.penId, kNoPen);
  const FillDescriptor& fill = objRecord(path)->fill;
  EXPECT_EQ(fill.kind, kFillSolid);
  EXPECT_EQ(fill.colour.model, 2);
  EXPECT_EQ(fill.colour.tint, 1.0f);
  objDelete(&path, false, false, false);
}

TEST_F(TraceTest, ClosedAndOpenObjectsAlone) {
  Handle polygon = add(makePolyline({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}}));
  Handle closed = nullptr;
  EXPECT_EQ(trace(-1, 5, &closed), nullptr);
  EXPECT_EQ(closed, polygon);
  Handle pieces = nullptr;
  EXPECT_EQ(traceRegion(nullptr, list, &pieces, {-1, 5}, 1), kTraceClosedObject);

  objDelete(&list, false, false, false);
  add(makePolyline({{0, 0}, {0, 10}}));
  EXPECT_EQ(traceRegion(nullptr, list, &pieces, {-1, 5}, 1), kTraceUnbounded);
  EXPECT_EQ(pieces, nullptr);
  EXPECT_EQ(traceRegion(nullptr, list, &pieces, {-1, 50}, 1), kTraceNothingMet);
}

TEST_F(TraceTest, TwoOverlappingCirclesGiveTheirUnion) {
  add(makeEllipse(0, 0, 10, 90, 0));
  add(makeEllipse(12, 0, 10, 90, 0));
  Handle closed = nullptr;
  Handle path = trace(-11, 0, &closed);
  ASSERT_NE(path, nullptr);
  const BezierPath g = objGetPathGeometry(path);
  EXPECT_TRUE(hasPoint(g, 6, 8));  // the two crossings
  EXPECT_TRUE(hasPoint(g, 6, -8));
  const Box3 b = objRecord(path)->bounds;
  EXPECT_NEAR(b.xMin, -10, 0.05);
  EXPECT_NEAR(b.xMax, 22, 0.05);
  objDelete(&path, false, false, false);
}

TEST_F(TraceTest, AGapBelowHalfAMillimetreIsBridged) {
  // The left side stops 0.3 short of the top.
  add(makePolyline({{0, 0}, {0, 9.7f}}));
  add(makePolyline({{0, 10}, {10, 10}}));
  add(makePolyline({{10, 10}, {10, 0}}));
  add(makePolyline({{10, 0}, {0, 0}}));
  Handle closed = nullptr;
  Handle path = trace(-1, 5, &closed);
  ASSERT_NE(path, nullptr);
  const BezierPath g = objGetPathGeometry(path);
  EXPECT_TRUE(hasPoint(g, 10, 10));
  EXPECT_TRUE(hasPoint(g, 0, 9.7f));
  objDelete(&path, false, false, false);
}

TEST_F(TraceTest, GroupRegionsAreTraced) {
  square(0, 0, 10, 10);
  Handle group = objNewGroup();
  objListInsertChildren(list, group, true);
  list = group;
  objUpdateBounds(group);
  ASSERT_EQ(objNewIdentityBlock(&objRecord(group)->identity), resOk);
  ASSERT_EQ(objBuildRegion(nullptr, group), resOk);
  uint32_t type = 0, n = 0;
  objForEachDataRecord(objIdentityRecord(objRecord(group)->identity)->region, [&](uint32_t t, uint32_t c, WorldPoint*) {
    type = t;
    n = c;
  });
  EXPECT_EQ(type, kRegionBezierChain);
  EXPECT_EQ(n % 3, 1u);
  EXPECT_GE(n, 13u);

  // A member outside the traced outline: the group's bounds box.
  objListInsertChildren(makePolyline({{20, 20}, {21, 21}}), group, false);
  objUpdateBounds(group);
  ASSERT_EQ(objBuildRegion(nullptr, group), resOk);
  objForEachDataRecord(objIdentityRecord(objRecord(group)->identity)->region, [&](uint32_t t, uint32_t c, WorldPoint*) {
    type = t;
    n = c;
  });
  EXPECT_EQ(type, kRegionBox);
  EXPECT_EQ(n, 2u);
}

TEST_F(TraceTest, DegenerateListsTraceNothing) {
  Handle closed = reinterpret_cast<Handle>(1);
  EXPECT_EQ(trace(0, 0, &closed), nullptr);
  EXPECT_EQ(closed, nullptr);
  Handle empty = add(makeEllipse(5, 0, 5, 90, 0, {}));
  objRecord(empty)->bounds = {-5, 0, 5, 10, 0, 0};
  add(makePolyline({{3, 0}, {3, 0}}));
  add(makeEllipse(8, 0, 2, 0, 0));  // flat: the segment from 6 to 10
  Handle pieces = nullptr;
  const Result r = traceRegion(nullptr, list, &pieces, {-1, 0}, 0);
  EXPECT_NE(r, kTraceFound);
  if (r != kTraceClosedObject) {
    EXPECT_EQ(pieces, nullptr);
  }
  EXPECT_EQ(trace(-1, 0, &closed), nullptr);
}

TEST_F(TraceTest, CurveParameters) {
  Handle line = add(makePolyline({{0, 0}, {2, 0}, {2, 2}, {4, 2}}));
  TracePoint p;
  ASSERT_EQ(tracePointAtParam(line, 1.5, &p), resOk);
  EXPECT_EQ(p.x, 2.0f);
  EXPECT_EQ(p.y, 1.0f);
  double f;
  int32_t segment;
  ASSERT_EQ(traceSplitParam(line, 3, &f, &segment), resOk);
  EXPECT_EQ(segment, 3);
  EXPECT_EQ(f, 1.0);
  EXPECT_EQ(traceSplitParam(line, 3.01, &f, &segment), kTraceOutOfRange);
  TraceCursor c;
  traceMakeCursor(line, {0, 0, 0}, 1, &c);
  EXPECT_EQ(traceParamDistance(c, {2, 1, 2}, {2, 0, 1}), -1.0);
  c.direction = -1;
  EXPECT_EQ(traceParamDistance(c, {2, 2, 2}, {2, 0, 1}), 1.0);

  Handle circle = add(makeEllipse(0, 0, 5, 90, 0, {{0, 180}, {180, 360}}));
  TraceEnd ends[4];
  EXPECT_EQ(traceFreeEnds(circle, ends, 4), 0);
  TraceCursor around;
  traceMakeCursor(circle, {5, 0, 0.5}, 1, &around);
  EXPECT_EQ(around.start.t, 0.0);
  EXPECT_EQ(around.end.t, 1.0);
  EXPECT_TRUE(traceCrossesSeam(around, {0, 0, 0.9}, {0, 0, 0.1}));
  // The thread kinds answer as ellipse arcs.
  const Point3 centre{0, 0, 0};
  Handle thread = add(objNewInternalThread(nullptr, &centre, 5, 90, 0, 0, 180, 1, -256));
  EXPECT_EQ(tracePointAtParam(thread, 0.25, &p), resOk);
  EXPECT_NEAR(p.y, 5.0f, 1e-4);
  EXPECT_NE(traceTangentAngle(thread, p, 1), -1.0);
}

// Stretches that wrap around an ellipse's seam at angle 0 (an arc from 270
// through 0 to 90 degrees, the piece of a circle a chord cuts off across
// the seam): their parameter ranges start above where they end.
// The stretch of an arc through the seam starts at 270 degrees and ends at
// 90; distances along it cross the seam forwards and backwards.
TEST_F(TraceTest, AStretchThroughTheSeamStartsAboveItsEnd) {
  Handle arc = add(makeEllipse(0, 0, 5, 90, 0, {{0, 90}, {270, 360}}));
  TraceCursor c;
  ASSERT_TRUE(traceMakeCursor(arc, {5, 0, 0.0}, 1, &c));
  EXPECT_NEAR(c.start.t, 0.75, 1e-5);
  EXPECT_NEAR(c.end.t, 0.25, 1e-5);
  EXPECT_NEAR(c.start.x, 0.0f, 1e-4);
  EXPECT_NEAR(c.start.y, -5.0f, 1e-4);
  EXPECT_NEAR(c.end.y, 5.0f, 1e-4);
  struct Case {
    int16_t direction;
    double from, to, distance;
    bool crosses;
  };
  const Case cases[] = {
      {1, 0.9, 0.1, 0.2, true},     // forwards across the seam
      {1, 0.8, 0.95, 0.15, false},  // forwards before it
      {-1, 0.1, 0.9, 0.2, true},    // backwards across it
      {-1, 0.2, 0.05, 0.15, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.direction << ": " << k.from << " to " << k.to);
    c.direction = k.direction;
    EXPECT_EQ(traceCrossesSeam(c, {0, 0, k.from}, {1, 1, k.to}), k.crosses);
    EXPECT_NEAR(traceParamDistance(c, {0, 0, k.from}, {1, 1, k.to}), k.distance, 1e-9);
  }
}

TEST_F(TraceTest, RegionsBoundedByStretchesThroughTheSeam) {
  struct Case {
    const char* what;
    std::vector<std::pair<float, float>> arcs;
    float chordX;        // the vertical line closing the region
    float seedX;         // where the trace starts
    float xMin, xMax;    // the region's extent
    float yExtent;       // where the line meets the arc
  };
  const float y2 = std::sqrt(25.0f - 4.0f);
  const Case cases[] = {
      {"arc from 270 to 90 closed by its chord", {{0, 90}, {270, 360}}, 0, 2, 0, 5, 5},
      {"arc from 270 to 90 cut by a chord at x 2", {{0, 90}, {270, 360}}, 2, 3.5f, 2, 5, y2},
      {"full circle cut by a chord at x 2", {{0, 360}}, 2, 3.5f, 2, 5, y2},
      {"full circle in two arcs cut by a chord at x 2", {{0, 180}, {180, 360}}, 2, 3.5f, 2, 5, y2},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    objDelete(&list, false, false, false);
    list = nullptr;
    ASSERT_TRUE(k.arcs.size() <= 2);
    add(k.arcs.size() == 1 ? makeEllipse(0, 0, 5, 90, 0, {{k.arcs[0].first, k.arcs[0].second}})
                           : makeEllipse(0, 0, 5, 90, 0, {{k.arcs[0].first, k.arcs[0].second}, {k.arcs[1].first, k.arcs[1].second}}));
    add(makePolyline({{k.chordX, -6}, {k.chordX, 6}}));
    Handle closed = nullptr, path = nullptr;
    traceRegionAtPoint(nullptr, list, &path, {k.seedX, 0}, &closed, 1);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(closed, nullptr);
    const BezierPath g = objGetPathGeometry(path);
    EXPECT_TRUE(hasPoint(g, k.chordX, k.yExtent));
    EXPECT_TRUE(hasPoint(g, k.chordX, -k.yExtent));
    const Box3 b = objRecord(path)->bounds;
    EXPECT_NEAR(b.xMin, k.xMin, 0.05);
    EXPECT_NEAR(b.xMax, k.xMax, 0.05);
    EXPECT_NEAR(b.yMin, -k.yExtent, 0.05);
    EXPECT_NEAR(b.yMax, k.yExtent, 0.05);
    objDelete(&path, false, false, false);
  }
}

}  // namespace
}  // namespace model_test
