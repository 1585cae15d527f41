// Region tracing over stretches that wrap around an ellipse's seam at angle
// 0: an arc from 270 through 0 to 90 degrees, and the piece of a full
// circle cut off by a chord across the seam. Their parameter ranges start
// above where they end.
#include <cmath>
#include <vector>

#include "tests/viewer/model/model_fixture.h"
#include "viewer/model/object_context.h"
#include "viewer/model/paths.h"
#include "viewer/model/trace.h"
#include "viewer/model/trace_curves.h"

namespace model_test {
namespace {

class TraceWrapTest : public ModelTest {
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
  Handle list = nullptr;
};

bool hasPoint(const BezierPath& g, float x, float y) {
  auto near = [&](const Point3& p) { return std::fabs(p.x - x) < 0.05 && std::fabs(p.y - y) < 0.05; };
  if (near(g.start)) return true;
  for (const PathSegment& s : g.segments)
    if (near(s.end)) return true;
  return false;
}

// The stretch of an arc through the seam starts at 270 degrees and ends at
// 90; distances along it cross the seam forwards and backwards.
TEST_F(TraceWrapTest, AStretchThroughTheSeamStartsAboveItsEnd) {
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

TEST_F(TraceWrapTest, RegionsBoundedByStretchesThroughTheSeam) {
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
