// The entity converters on fixture drawings: the objects they build.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "tests/viewer/import/dwg/dwg_fixture.h"
#include "platform/opendwg/kit.h"
#include "viewer/model/record.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace dwg_test {
namespace {

std::string n(double v) {
  char b[64];
  std::snprintf(b, sizeof b, "%.12g", v);
  return b;
}
constexpr double kDeg = 0.017453292519943295;

const ArcElement* arc(Handle h, int i = 0) { return static_cast<const ArcElement*>(objGetElement(h, i)); }
const PathSegment* segment(Handle h, int i) { return static_cast<const PathSegment*>(objGetElement(h, i)); }

class Converters : public DwgTest {
 protected:
  // Imports the entities; the objects of all layers.
  std::vector<Handle> convert(const std::string& entities, const std::string& blocks = "") {
    Drawing d;
    d.entities = entities;
    d.blocks = blocks;
    if (count > 0) doc = openDocument(count + 1);
    EXPECT_EQ(import(d.text(), "c" + std::to_string(++count) + ".dxf"), resOk);
    return objects();
  }
  std::string lastLog() const { return log("c" + std::to_string(count) + ".dxf"); }
  int count = 0;
};

TEST_F(Converters, ArcsAcrossZeroAtFullTurnAndBelowOneDegree) {
  auto o = convert(entity("ARC", {{10, "0"}, {20, "0"}, {40, "10"}, {50, "350"}, {51, "10"}}));
  ASSERT_EQ(o.size(), 1u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindEllipse);
  EXPECT_NEAR(sweep(o[0]), 20.0, 0.01);
  // The model keeps the arc as its pieces on either side of 0 degrees.
  ASSERT_EQ(objCheckedCount(o[0]), 2);
  EXPECT_FLOAT_EQ(arc(o[0], 0)->endAngle, 10);
  EXPECT_FLOAT_EQ(arc(o[0], 1)->startAngle, 350);
  EXPECT_NEAR(arc(o[0], 1)->start.y, 10 * std::sin(-10 * kDeg), 1e-3);
  EXPECT_NEAR(arc(o[0], 0)->end.y, 10 * std::sin(10 * kDeg), 1e-3);

  // The kit reads degrees into radians; an end of 360 is a full turn from 90.
  o = convert(entity("ARC", {{10, "0"}, {20, "0"}, {40, "1"}, {50, "90"}, {51, "360"}}));
  ASSERT_EQ(o.size(), 1u);
  EXPECT_NEAR(sweep(o[0]), 270.0, 0.01);

  // 0.5 degrees is a chord; 1 degree is an arc.
  o = convert(entity("ARC", {{10, "0"}, {20, "0"}, {40, "10"}, {50, "0"}, {51, "0.5"}}) +
              entity("ARC", {{10, "0"}, {20, "0"}, {40, "10"}, {50, "0"}, {51, "1"}}));
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(objKindOf(o[0]), ObjKindPolyline);
  ASSERT_EQ(points(o[0]).size(), 2u);
  EXPECT_NEAR(points(o[0])[1].y, 10 * std::sin(0.5 * kDeg), 1e-4);
  EXPECT_EQ(objKindOf(o[1]), ObjKindEllipse);
}

TEST_F(Converters, ExtrudedCircleAndArcsGiveTwoPathsAndTheirJoiningLines) {
  auto o = convert(entity("CIRCLE", {{10, "5"}, {20, "5"}, {40, "2"}, {39, "3"}}) +
                   entity("ARC", {{10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "59"}, {39, "1"}}) +
                   entity("ARC", {{10, "0"}, {20, "0"}, {40, "2"}, {50, "0"}, {51, "60"}, {39, "1"}}));
  ASSERT_EQ(o.size(), 3u);
  const struct {
    int segments;
  } expected[] = {{12}, {1}, {2}};
  for (size_t i = 0; i < 3; ++i) {
    ASSERT_EQ(objKindOf(o[i]), ObjKindGroup);
    int paths = 0, lines = 0;
    float lowZ = 1e9, highZ = -1e9;
    for (Handle child : children(o[i])) {
      if (objKindOf(child) == ObjKindBezierPath) {
        ++paths;
        EXPECT_EQ(objCheckedCount(child), expected[i].segments);
        lowZ = std::min(lowZ, objAs<PathObject>(child)->start.z);
        highZ = std::max(highZ, objAs<PathObject>(child)->start.z);
      } else if (objKindOf(child) == ObjKindPolyline) {
        ++lines;
      }
    }
    EXPECT_EQ(paths, 2) << i;
    EXPECT_EQ(lines, expected[i].segments + 1) << i;
    EXPECT_FLOAT_EQ(highZ - lowZ, i == 0 ? 3.0f : 1.0f);
  }
  // Each segment of the cylinder ends on the circle, 30 degrees on.
  Handle path = nullptr;
  for (Handle child : children(o[0]))
    if (objKindOf(child) == ObjKindBezierPath) path = child;
  EXPECT_NEAR(segment(path, 0)->end.x, 5 + 2 * std::cos(30 * kDeg), 1e-4);
  EXPECT_NEAR(segment(path, 11)->end.x, 7, 1e-4);
}

TEST_F(Converters, ACircleWithAnExtrusionIsPlacedByItsObjectCoordinateSystem) {
  // Extrusion (0, 0, -1): the object x axis is world -x.
  auto o = convert(entity("CIRCLE", {{10, "5"}, {20, "1"}, {40, "1"}, {210, "0"}, {220, "0"}, {230, "-1"}}));
  ASSERT_EQ(o.size(), 1u);
  const auto* e = objAs<EllipseObject>(o[0]);
  EXPECT_NEAR(e->centre.x, -5, 1e-4);
  EXPECT_NEAR(e->centre.y, 1, 1e-4);
  EXPECT_NEAR(e->radius, 1, 1e-4);
}

// Rays and construction lines reach as far as the rest of the drawing and no
// farther: they are cut to its extents and leave them as they are.
TEST_F(Converters, LinesRaysAndXlines) {
  auto o = convert(entity("LINE", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {39, "0.00005"}}) +
                   entity("LINE", {{10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {39, "1"}}) +
                   entity("RAY", {{10, "1"}, {20, "1"}, {11, "2"}, {21, "0"}}) +
                   entity("XLINE", {{10, "1"}, {20, "1"}, {11, "0"}, {21, "4"}}) +
                   entity("RAY", {{10, "20"}, {20, "20"}, {11, "1"}, {21, "0"}}) +  // passes the drawing by
                   entity("POINT", {{10, "3"}, {20, "3"}}) +
                   entity("LINE", {{10, "0"}, {20, "-2"}, {11, "4"}, {21, "8"}}));
  ASSERT_EQ(o.size(), 5u);  // the point without thickness and the ray outside give nothing
  EXPECT_EQ(points(o[0]).size(), 2u);
  const auto outline = points(o[1]);
  ASSERT_EQ(outline.size(), 5u);
  EXPECT_FLOAT_EQ(outline[2].z, 1);
  EXPECT_FLOAT_EQ(outline[2].x, 10);
  EXPECT_FLOAT_EQ(outline[4].z, 0);
  // The extents of the rest: x 0 to 10, y -2 to 8. The ray from (1, 1)
  // along x ends at x 10; the XLINE through (1, 1) along y runs both ways.
  const auto ray = points(o[3]), xline = points(o[4]);
  ASSERT_EQ(ray.size(), 2u);
  ASSERT_EQ(xline.size(), 2u);
  EXPECT_FLOAT_EQ(ray[0].x, 1);
  EXPECT_FLOAT_EQ(ray[1].x, 10);
  EXPECT_FLOAT_EQ(ray[1].y, 1);
  EXPECT_FLOAT_EQ(xline[0].x, 1);
  EXPECT_FLOAT_EQ(xline[0].y, -2);
  EXPECT_FLOAT_EQ(xline[1].y, 8);
}

// Alone in a drawing, a ray or an XLINE is cut at the square of one unit
// around its base point, so that the drawing opens fitted to a view the line
// crosses: the ray from its base point to the square's edge, the XLINE from
// edge to edge.
TEST_F(Converters, ARayOrAnXlineAloneCrossesTheSquareAroundItsBasePoint) {
  struct Case {
    const char* type;
    const char* dx;
    const char* dy;
    Point3 from, to;
  } cases[] = {{"RAY", "2", "0", {5, 7, 0}, {5.5, 7, 0}},
               {"XLINE", "0", "4", {5, 6.5, 0}, {5, 7.5, 0}},
               {"XLINE", "1", "1", {4.5, 6.5, 0}, {5.5, 7.5, 0}},
               {"RAY", "-1", "1", {5, 7, 0}, {4.5, 7.5, 0}}};
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.type) + " " + k.dx + "," + k.dy);
    const auto o = convert(entity(k.type, {{10, "5"}, {20, "7"}, {11, k.dx}, {21, k.dy}}));
    ASSERT_EQ(o.size(), 1u);
    auto p = points(o[0]);
    ASSERT_EQ(p.size(), 2u);
    if (p[0].x > p[1].x || (p[0].x == p[1].x && p[0].y > p[1].y)) std::swap(p[0], p[1]);
    Point3 from = k.from, to = k.to;
    if (from.x > to.x || (from.x == to.x && from.y > to.y)) std::swap(from, to);
    EXPECT_NEAR(p[0].x, from.x, 1e-6);
    EXPECT_NEAR(p[0].y, from.y, 1e-6);
    EXPECT_NEAR(p[1].x, to.x, 1e-6);
    EXPECT_NEAR(p[1].y, to.y, 1e-6);
  }
}

TEST_F(Converters, EllipseArcsStartAtTheirStartParameter) {
  // Major axis 4 along x, ratio 0.5, from the parameter pi/2 to pi.
  auto o = convert(entity("ELLIPSE", {{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "0.5"},
                                      {41, n(M_PI / 2)}, {42, n(M_PI)}}) +
                   entity("ELLIPSE", {{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {40, "0.5"}, {41, "0"},
                                      {42, n(2 * M_PI)}}));
  ASSERT_EQ(o.size(), 2u);
  EXPECT_NEAR(sweep(o[0]), 90.0, 0.01);
  EXPECT_NEAR(arc(o[0])->start.x, 0, 1e-3);
  EXPECT_NEAR(arc(o[0])->start.y, 2, 1e-3);
  EXPECT_NEAR(sweep(o[1]), 360.0, 0.01);
}

TEST_F(Converters, SplinesOfDegreeOneAndThreeAndFitPoints) {
  const std::string degree1 = entity("SPLINE", {{70, "8"}, {71, "1"}, {72, "5"}, {73, "3"}, {74, "0"},
                                                {40, "0"}, {40, "0"}, {40, "1"}, {40, "2"}, {40, "2"},
                                                {10, "0"}, {20, "0"}, {30, "0"}, {10, "5"}, {20, "0"}, {30, "0"},
                                                {10, "5"}, {20, "5"}, {30, "0"}});
  // A clamped cubic of four points: one Bezier segment with those points.
  const std::string cubic = entity("SPLINE", {{70, "8"}, {71, "3"}, {72, "8"}, {73, "4"}, {74, "0"},
                                              {40, "0"}, {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"},
                                              {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"},
                                              {20, "2"}, {30, "0"}, {10, "3"}, {20, "2"}, {30, "0"}, {10, "4"},
                                              {20, "0"}, {30, "0"}});
  // Four knots do not fit degree 3 with four points: drawn through the fit points.
  const std::string misfit = entity("SPLINE", {{70, "8"}, {71, "3"}, {72, "4"}, {73, "4"}, {74, "3"},
                                               {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {10, "0"}, {20, "0"},
                                               {30, "0"}, {10, "1"}, {20, "1"}, {30, "0"}, {10, "2"}, {20, "0"},
                                               {30, "0"}, {10, "3"}, {20, "1"}, {30, "0"}, {11, "0"}, {21, "0"},
                                               {31, "0"}, {11, "1"}, {21, "1"}, {31, "0"}, {11, "2"}, {21, "2"},
                                               {31, "0"}});
  auto o = convert(degree1 + cubic + misfit);
  ASSERT_EQ(o.size(), 3u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindBezierPath);
  ASSERT_EQ(objCheckedCount(o[0]), 2);
  EXPECT_EQ(segment(o[0], 0)->flag, 1);
  EXPECT_FLOAT_EQ(segment(o[0], 0)->end.x, 5);
  EXPECT_FLOAT_EQ(segment(o[0], 1)->end.y, 5);
  EXPECT_NEAR(segment(o[0], 1)->control1.y, 5.0 / 3, 1e-5);

  ASSERT_EQ(objKindOf(o[1]), ObjKindBezierPath);
  ASSERT_EQ(objCheckedCount(o[1]), 1);
  EXPECT_NEAR(segment(o[1], 0)->control1.x, 1, 1e-4);
  EXPECT_NEAR(segment(o[1], 0)->control1.y, 2, 1e-4);
  EXPECT_NEAR(segment(o[1], 0)->control2.x, 3, 1e-4);
  EXPECT_NEAR(segment(o[1], 0)->end.x, 4, 1e-4);

  ASSERT_EQ(objKindOf(o[2]), ObjKindPolyline);
  EXPECT_EQ(points(o[2]).size(), 3u);
}

TEST_F(Converters, EqualWeightsGiveTheSamePathAsNone) {
  auto quadratic = [](const char* w) {
    Pairs p{{70, "12"}, {71, "2"}, {72, "6"}, {73, "3"}, {74, "0"}, {40, "0"}, {40, "0"}, {40, "0"},
            {40, "1"}, {40, "1"}, {40, "1"}};
    const char* xy[3][2] = {{"0", "0"}, {"2", "4"}, {"4", "0"}};
    for (auto& q : xy) {
      p.push_back({10, q[0]});
      p.push_back({20, q[1]});
      p.push_back({30, "0"});
    }
    for (int i = 0; i < 3; ++i) p.push_back({41, w});
    return entity("SPLINE", p);
  };
  auto o = convert(quadratic("2.0") + quadratic("1.0"));
  ASSERT_EQ(o.size(), 2u);
  ASSERT_EQ(objCheckedCount(o[0]), objCheckedCount(o[1]));
  for (int i = 0; i < objCheckedCount(o[0]); ++i) {
    EXPECT_NEAR(segment(o[0], i)->control1.y, segment(o[1], i)->control1.y, 1e-5);
    EXPECT_NEAR(segment(o[0], i)->end.x, segment(o[1], i)->end.x, 1e-5);
  }
  // A quadratic is exactly one cubic: its inner points at 2/3 of the way to the control point.
  EXPECT_EQ(objCheckedCount(o[1]), 1);
  EXPECT_NEAR(segment(o[1], 0)->control1.y, 8.0 / 3, 1e-4);
}

TEST_F(Converters, SolidsTracesAndFaces) {
  auto o = convert(
      // Third and fourth corners equal: a triangle.
      entity("SOLID", {{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {12, "2"}, {22, "3"}, {13, "2"}, {23, "3"}}) +
      entity("SOLID", {{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {12, "0"}, {22, "3"}, {13, "4"}, {23, "3"},
                       {39, "2"}}) +
      entity("TRACE", {{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}, {12, "0"}, {22, "1"}, {13, "4"}, {23, "1"}}) +
      entity("3DFACE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}, {12, "1"}, {22, "1"}, {13, "0"}, {23, "1"},
                        {70, "2"}}));
  ASSERT_EQ(o.size(), 2u + 6u + 1u + 1u - 1u);  // the thick solid gives 2 outlines and 4 edges
  // The triangle: closed, three corners, filled.
  auto tri = points(o[0]);
  ASSERT_EQ(tri.size(), 4u);
  EXPECT_FLOAT_EQ(tri[2].x, 2);
  EXPECT_FLOAT_EQ(tri[3].x, tri[0].x);
  EXPECT_EQ(objRecord(o[0])->fill.kind, kFillSolid);
  // The thick solid: its base, its lifted copy and four vertical lines (in file order).
  int outlines = 0, verticals = 0;
  for (size_t i = 1; i < 7; ++i) {
    const auto p = points(o[i]);
    if (p.size() == 5) ++outlines;
    if (p.size() == 2 && p[1].z - p[0].z == 2) ++verticals;
  }
  EXPECT_EQ(outlines, 2);
  EXPECT_EQ(verticals, 4);
  // The trace runs 1, 2, 4, 3.
  auto trace = points(o[7]);
  ASSERT_EQ(trace.size(), 5u);
  EXPECT_FLOAT_EQ(trace[2].x, 4);
  EXPECT_FLOAT_EQ(trace[2].y, 1);
  // The face with edge 2 invisible: that edge's end point has no pen.
  ASSERT_EQ(elementCount(o[8]), 4);
  for (int e = 0; e < 4; ++e)
    EXPECT_EQ(static_cast<const PointElement*>(objGetElement(o[8], e))->stroke.penId == kNoPen, e == 1) << e;
}

std::string vertex(double x, double y, int flags, double bulge = 0, std::initializer_list<int> faces = {}) {
  Pairs p{{10, n(x)}, {20, n(y)}, {30, "0"}, {70, std::to_string(flags)}};
  if (bulge != 0) p.push_back({42, n(bulge)});
  int code = 71;
  for (int f : faces) p.push_back({code++, std::to_string(f)});
  return entity("VERTEX", p);
}

TEST_F(Converters, PolylinesWithBulgesAndWidths) {
  const std::string bulged = entity("POLYLINE", {{66, "1"}, {70, "0"}, {10, "0"}, {20, "0"}, {30, "0"}}) +
                             vertex(0, 0, 0, 1) + vertex(2, 0, 0) + entity("SEQEND", {});
  const std::string wide = entity("LWPOLYLINE", {{90, "2"}, {70, "0"}, {43, "0.5"}, {10, "0"}, {20, "0"},
                                                 {10, "4"}, {20, "0"}});
  const std::string plain = entity("LWPOLYLINE", {{90, "3"}, {70, "1"}, {10, "0"}, {20, "0"}, {10, "4"},
                                                  {20, "0"}, {10, "4"}, {20, "3"}});
  auto o = convert(bulged + wide + plain + entity("POLYLINE", {{70, "0"}}) + entity("SEQEND", {}));
  ASSERT_EQ(o.size(), 3u);
  // Bulge 1 is a half circle through (1, -1): two quarter segments.
  ASSERT_EQ(objKindOf(o[0]), ObjKindBezierPath);
  ASSERT_EQ(objCheckedCount(o[0]), 2);
  EXPECT_NEAR(segment(o[0], 0)->end.x, 1, 1e-4);
  EXPECT_NEAR(segment(o[0], 0)->end.y, -1, 1e-4);
  EXPECT_NEAR(segment(o[0], 1)->end.x, 2, 1e-4);
  // The wide piece is a filled outline 0.5 across.
  auto w = points(o[1]);
  ASSERT_EQ(w.size(), 5u);
  EXPECT_FLOAT_EQ(std::fabs(w[0].y - w[3].y), 0.5f);
  EXPECT_EQ(objRecord(o[1])->fill.kind, kFillSolid);
  // Closed: back to the first vertex.
  EXPECT_EQ(points(o[2]).size(), 4u);
  EXPECT_NE(lastLog().find("Polyline without vertex"), std::string::npos) << lastLog();
}

// A wide piece with a bulge is its arc widened: a filled band whose edges
// lie half the width either side of the arc, here a half circle of radius 5
// about (5, 0), 2 wide, beside a straight wide piece.
TEST_F(Converters, WideBulgedPiecesAreFilledArcBands) {
  auto o = convert(entity("LWPOLYLINE", {{90, "3"}, {70, "0"}, {43, "2"}, {10, "0"}, {20, "0"}, {42, "1"},
                                         {10, "10"}, {20, "0"}, {10, "20"}, {20, "0"}}));
  ASSERT_EQ(o.size(), 2u);
  for (Handle h : o) EXPECT_EQ(objRecord(h)->fill.kind, kFillSolid);
  // Straight: a quadrilateral 2 across; bulged: the band.
  Handle band = points(o[0]).size() == 5 ? o[1] : o[0];
  const auto pts = points(band);
  ASSERT_GT(pts.size(), 10u);
  double nearest = 1e9, farthest = 0, lowest = 1e9;
  for (const Point3& p : pts) {
    const double r = std::hypot(p.x - 5.0, p.y);
    nearest = std::min(nearest, r), farthest = std::max(farthest, r), lowest = std::min(lowest, double(p.y));
  }
  EXPECT_NEAR(nearest, 4, 1e-4);
  EXPECT_NEAR(farthest, 6, 1e-4);
  EXPECT_NEAR(lowest, -6, 1e-3);  // bulge 1 from (0, 0) to (10, 0) passes below, through (5, -5)
  EXPECT_FLOAT_EQ(pts.front().x, pts.back().x);  // closed
  EXPECT_FLOAT_EQ(pts.front().y, pts.back().y);
}

int hiddenEdges(Handle mesh) {
  const auto* m = objAs<MeshObject>(mesh);
  const auto* f = memHandleAs<MeshFace>(m->faces);
  int hidden = 0;
  for (int i = 0; i < m->faceCount; ++i)
    for (int e = 0; e < 3; ++e) hidden += f[i].edgeFlags[e] == 32;
  return hidden;
}

TEST_F(Converters, PolygonAndPolyfaceMeshesCountTheirTriangles) {
  // A 3 x 4 polygon mesh closed in N: 2 x 4 x 2 triangles.
  std::string mesh = entity("POLYLINE", {{66, "1"}, {70, "48"}, {71, "3"}, {72, "4"}});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 4; ++j) mesh += vertex(j, i, 64);
  mesh += entity("SEQEND", {});
  // A polyface of one quadrilateral and one triangle over five vertices.
  std::string face = entity("POLYLINE", {{66, "1"}, {70, "64"}, {71, "5"}, {72, "2"}});
  for (int i = 0; i < 5; ++i) face += vertex(i % 3, i / 3, 192);
  face += vertex(0, 0, 128, 0, {1, 2, -3, 4}) + vertex(0, 0, 128, 0, {3, 4, 5});
  face += entity("SEQEND", {});
  auto o = convert(mesh + face);
  ASSERT_EQ(o.size(), 2u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindMesh);
  EXPECT_EQ(objAs<MeshObject>(o[0])->vertexCount, 12);
  EXPECT_EQ(objAs<MeshObject>(o[0])->faceCount, 16);
  ASSERT_EQ(objKindOf(o[1]), ObjKindMesh);
  EXPECT_EQ(objAs<MeshObject>(o[1])->vertexCount, 5);
  EXPECT_EQ(objAs<MeshObject>(o[1])->faceCount, 3);
  // The diagonal of the quadrilateral (twice) and the shared edge 3-4 (twice) are hidden.
  EXPECT_EQ(hiddenEdges(o[1]), 4);
  EXPECT_EQ(objRecord(o[1])->fill.kind, kFillSolid);
  EXPECT_EQ(lastLog(), "");
}

TEST_F(Converters, PolyfaceFacesOutsideTheVertexListAreDropped) {
  std::string face = entity("POLYLINE", {{66, "1"}, {70, "64"}});
  for (int i = 0; i < 3; ++i) face += vertex(i, i % 2, 192);
  face += vertex(0, 0, 128, 0, {1, 2, 3}) + vertex(0, 0, 128, 0, {1, 2, 4}) + vertex(0, 0, 128, 0, {-1, 2, -3});
  face += entity("SEQEND", {});
  auto o = convert(face);
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(objAs<MeshObject>(o[0])->faceCount, 2);  // index 3 is the last that passes, 4 the first that fails
  EXPECT_NE(lastLog().find("Faulty polyline point"), std::string::npos) << lastLog();
}

TEST_F(Converters, ASplineSurfaceIsReportedAndAWrongVertexCountLogged) {
  std::string surface = entity("POLYLINE", {{66, "1"}, {70, "16"}, {71, "2"}, {72, "2"}, {75, "6"}});
  for (int i = 0; i < 4; ++i) surface += vertex(i % 2, i / 2, 64);
  surface += entity("SEQEND", {});
  std::string shortMesh = entity("POLYLINE", {{66, "1"}, {70, "16"}, {71, "2"}, {72, "2"}});
  for (int i = 0; i < 3; ++i) shortMesh += vertex(i % 2, i / 2, 64);
  shortMesh += entity("SEQEND", {});
  EXPECT_TRUE(convert(surface + shortMesh).empty());
  EXPECT_NE(lastLog().find("Unknown element, name: B-Spline-Surface of order 2"), std::string::npos) << lastLog();
  EXPECT_NE(lastLog().find("Faulty polyline point"), std::string::npos) << lastLog();
}

std::string insert(const std::string& block, Pairs more = {}) {
  Pairs p{{2, block}, {10, "0"}, {20, "0"}, {30, "0"}};
  p.insert(p.end(), more.begin(), more.end());
  return entity("INSERT", p);
}
std::string blockOf(const std::string& name, const std::string& body, double bx = 0, double by = 0) {
  Drawing d;
  d.block(name, body, bx, by);
  return d.blocks;
}

TEST_F(Converters, InsertsOfOneLineAnEmptyBlockAndAnArray) {
  const std::string blocks = blockOf("ONE", entity("LINE", {{10, "1"}, {20, "1"}, {11, "2"}, {21, "1"}}), 1, 1) +
                             blockOf("EMPTY", "");
  auto o = convert(insert("ONE", {{10, "10"}, {20, "0"}}) + insert("EMPTY") +
                       // Rotated 90 degrees: the offsets of the array stay along x and y.
                       insert("ONE", {{50, "90"}, {70, "3"}, {71, "2"}, {44, "5"}, {45, "7"}}),
                   blocks);
  ASSERT_EQ(o.size(), 2u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindPolyline);  // one line, no group
  EXPECT_FLOAT_EQ(points(o[0])[0].x, 10);
  EXPECT_FLOAT_EQ(points(o[0])[1].x, 11);
  ASSERT_EQ(objKindOf(o[1]), ObjKindGroup);
  auto copies = children(o[1]);
  ASSERT_EQ(copies.size(), 6u);
  std::vector<std::pair<float, float>> starts;
  for (Handle h : copies) {
    const auto p = points(h);
    EXPECT_NEAR(p[1].x - p[0].x, 0, 1e-5);  // the line turned onto the y axis
    EXPECT_NEAR(p[1].y - p[0].y, 1, 1e-5);
    starts.push_back({p[0].x, p[0].y});
  }
  std::sort(starts.begin(), starts.end());
  const std::vector<std::pair<float, float>> expected{{0, 0}, {0, 7}, {5, 0}, {5, 7}, {10, 0}, {10, 7}};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_NEAR(starts[i].first, expected[i].first, 1e-4) << i;
    EXPECT_NEAR(starts[i].second, expected[i].second, 1e-4) << i;
  }
}

// A rotated insert turns every direction of its block counter-clockwise:
// at 90 degrees a line up the y axis ends on the negative x axis, one along
// x turns up the y axis.
TEST_F(Converters, ARotatedInsertTurnsItsBlockCounterClockwise) {
  const std::string blocks = blockOf("UP", entity("LINE", {{10, "0"}, {20, "0"}, {11, "0"}, {21, "2"}})) +
                             blockOf("RIGHT", entity("LINE", {{10, "0"}, {20, "0"}, {11, "2"}, {21, "0"}}));
  auto o = convert(insert("UP", {{50, "90"}}) + insert("RIGHT", {{50, "90"}}), blocks);
  ASSERT_EQ(o.size(), 2u);
  const auto up = points(o[0]), right = points(o[1]);
  EXPECT_NEAR(up[1].x, -2, 1e-4);
  EXPECT_NEAR(up[1].y, 0, 1e-4);
  EXPECT_NEAR(right[1].x, 0, 1e-4);
  EXPECT_NEAR(right[1].y, 2, 1e-4);
}

// The SEQEND that ends an INSERT's attributes is swallowed only after the
// block: the polyline inside the block still closes there, in every copy.
TEST_F(Converters, AnInsertWithAttributesKeepsThePolylinesOfItsBlock) {
  const std::string flag = entity("POLYLINE", {{66, "1"}, {10, "0"}, {20, "0"}}) +
                           entity("VERTEX", {{10, "0"}, {20, "0"}}) + entity("VERTEX", {{10, "0"}, {20, "2"}}) +
                           entity("VERTEX", {{10, "1"}, {20, "1"}}) + entity("SEQEND", {});
  const std::string blocks = blockOf("FLAG", flag + entity("ATTDEF", {{10, "0"}, {20, "0"}, {40, "1"}, {1, "v"}, {2, "TAG"}}));
  auto o = convert(insert("FLAG", {{66, "1"}, {70, "2"}, {71, "2"}, {44, "10"}, {45, "10"}}) +
                       entity("ATTRIB", {{10, "0"}, {20, "0"}, {40, "1"}, {1, "value"}, {2, "TAG"}}) +
                       entity("SEQEND", {}),
                   blocks);
  ASSERT_EQ(o.size(), 2u);  // the array and the attribute's text
  ASSERT_EQ(objKindOf(o[0]), ObjKindGroup);
  const auto copies = children(o[0]);
  ASSERT_EQ(copies.size(), 4u);
  for (Handle h : copies) {
    ASSERT_EQ(objKindOf(h), ObjKindPolyline);
    EXPECT_EQ(points(h).size(), 3u);
  }
  EXPECT_EQ(objKindOf(o[1]), ObjKindText);
  EXPECT_EQ(lastLog(), "");  // no SEQEND left without its POLYLINE
}

TEST_F(Converters, AnInsertOnALayerTheTableLacksIsPlaced) {
  const std::string blocks = blockOf("ONE", entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}));
  auto o = convert(insert("ONE", {{8, "UNLISTED"}, {10, "3"}}), blocks);
  ASSERT_EQ(o.size(), 1u);
  EXPECT_FLOAT_EQ(points(o[0])[0].x, 3);
  EXPECT_NE(layer("UNLISTED"), nullptr);
}

TEST_F(Converters, NestedInsertsRestoreTheOuterBlockState) {
  const std::string blocks =
      blockOf("INNER", entity("LINE", {{62, "0"}, {10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}})) +
      blockOf("OUTER", insert("INNER", {{62, "3"}}) + entity("LINE", {{62, "0"}, {10, "0"}, {20, "1"}, {11, "1"}, {21, "1"}}));
  auto o = convert(insert("OUTER", {{62, "1"}}), blocks);
  ASSERT_EQ(o.size(), 1u);
  auto parts = children(o[0]);
  ASSERT_EQ(parts.size(), 2u);
  const int32_t innerPen = static_cast<const PointElement*>(objGetElement(parts[0], 0))->stroke.penId;
  const int32_t outerPen = static_cast<const PointElement*>(objGetElement(parts[1], 0))->stroke.penId;
  EXPECT_NE(innerPen, outerPen);  // green inside INNER, red after it
}

TEST_F(Converters, ASelfInsertingBlockIsLoggedAndNestingStopsAt64) {
  auto chain = [](int depth) {
    std::string blocks;
    for (int i = 1; i <= depth; ++i)
      blocks += blockOf("B" + std::to_string(i), i == depth ? entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}})
                                                            : insert("B" + std::to_string(i + 1)));
    return blocks;
  };
  EXPECT_EQ(convert(insert("B1"), chain(64)).size(), 1u);
  EXPECT_EQ(lastLog(), "");
  EXPECT_TRUE(convert(insert("B1"), chain(65)).empty());
  EXPECT_NE(lastLog().find("Faulty element, name: Insert"), std::string::npos) << lastLog();

  const std::string self = blockOf("SELF", insert("SELF") + entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}));
  auto o = convert(insert("SELF"), self);
  ASSERT_EQ(o.size(), 1u);  // the line; the inner insert is left out
  EXPECT_NE(lastLog().find("Faulty element, name: Insert"), std::string::npos) << lastLog();
}

int64_t objectsBelow(Handle list) {
  int64_t n = 0;
  for (Handle h = list; h; h = objNext(h)) n += 1 + objectsBelow(objRecord(h)->firstChild);
  return n;
}

// The objects one drawing's INSERTs make are 100000 and 16 for each byte of
// the file: arrays of arrays stop there, however many copies they ask for.
// Two arrays of 100000 one-line copies: the first is whole, the second gets
// what is left, so that the lines are exactly as many as the budget.
TEST_F(Converters, InsertsMakeNoMoreObjectsThanTheDrawingsBudget) {
  const std::string line = entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}});
  const std::string array = insert("P", {{70, "400"}, {71, "250"}, {44, "1"}, {45, "1"}});
  Drawing d;
  d.entities = array + array;
  d.blocks = blockOf("P", line);
  const int64_t budget = 100000 + 16 * static_cast<int64_t>(d.text().size());
  int64_t lines = 0;
  for (Handle h : convert(d.entities, d.blocks)) lines += objKindOf(h) == ObjKindGroup ? objListCount(objRecord(h)->firstChild) : 1;
  ASSERT_LT(budget, 200000);
  EXPECT_EQ(lines, budget);
  EXPECT_NE(lastLog().find("copies left out"), std::string::npos) << lastLog();
  // A block of 90000 lines inserted 90000 times over: the one copy the budget pays.
  const std::string nested = blockOf("P", line) + blockOf("Q", insert("P", {{70, "300"}, {71, "300"}, {44, "1"}, {45, "1"}}));
  const auto o = convert(insert("Q", {{70, "300"}, {71, "300"}, {44, "1"}, {45, "1"}}), nested);
  int64_t made = 0;
  for (Handle h : o) made += 1 + objectsBelow(objRecord(h)->firstChild);
  EXPECT_GE(made, 90000);
  EXPECT_LT(made, 2 * 90000);
  EXPECT_NE(lastLog().find("copies left out"), std::string::npos) << lastLog();
}

TEST_F(Converters, AnArrayMakesAtMost100000Copies) {
  const std::string blocks = blockOf("P", entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}));
  auto o = convert(insert("P", {{70, "400"}, {71, "250"}, {44, "1"}, {45, "1"}}), blocks);
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(objListCount(objRecord(o[0])->firstChild), 100000);
  EXPECT_EQ(lastLog(), "");
  o = convert(insert("P", {{70, "11"}, {71, "9091"}, {44, "1"}, {45, "1"}}), blocks);
  ASSERT_EQ(o.size(), 1u);
  EXPECT_EQ(objListCount(objRecord(o[0])->firstChild), 100000);
  EXPECT_NE(lastLog().find("1 of 100001 copies left out"), std::string::npos) << lastLog();
  // Counts at the end of their range import in bounded time and memory.
  o = convert(insert("P", {{70, "65535"}, {71, "65535"}, {44, "1"}, {45, "1"}}) +
                  insert("P", {{70, "32767"}, {71, "32767"}, {44, "1"}, {45, "1"}}),
              blocks);
  int32_t copies = 0;
  for (Handle h : o) copies += objKindOf(h) == ObjKindGroup ? objListCount(objRecord(h)->firstChild) : 1;
  EXPECT_LE(copies, 2 * 100000);
  EXPECT_GE(copies, 100000);
}

// Proxy graphics as the DXF groups 92 and 310 hold them.
struct ProxyGraphics {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(8);
  uint32_t count = 0;
  template <class T>
  void put(std::vector<uint8_t>& out, T v) {
    const auto* b = reinterpret_cast<const uint8_t*>(&v);
    out.insert(out.end(), b, b + sizeof v);
  }
  ProxyGraphics& primitive(int32_t code, const std::vector<double>& values, int32_t leadingCount = -1) {
    std::vector<uint8_t> data;
    if (leadingCount >= 0) put<uint32_t>(data, uint32_t(leadingCount));
    for (double v : values) put(data, v);
    put<uint32_t>(bytes, uint32_t(8 + data.size()));
    put<int32_t>(bytes, code);
    bytes.insert(bytes.end(), data.begin(), data.end());
    ++count;
    return *this;
  }
  Pairs groups() {
    const uint32_t size = uint32_t(bytes.size());
    std::memcpy(bytes.data(), &size, 4);
    std::memcpy(bytes.data() + 4, &count, 4);
    std::string hex;
    for (uint8_t b : bytes) {
      char t[3];
      std::snprintf(t, sizeof t, "%02X", b);
      hex += t;
    }
    return {{92, std::to_string(bytes.size())}, {310, hex}};
  }
};

TEST_F(Converters, ProxyGraphicsDrawTheirPrimitivesAndReportUnknownOnes) {
  ProxyGraphics g;
  g.primitive(kitPgCircle, {1, 2, 0, 5, 0, 0, 1});
  g.primitive(8, {0});  // a mesh: not drawn, reported, and reading goes on
  g.primitive(kitPgPolyline, {0, 0, 0, 4, 4, 0}, 2);
  Pairs p{{90, "498"}, {91, "500"}};
  for (const auto& x : g.groups()) p.push_back(x);
  auto o = convert(entity("ACAD_PROXY_ENTITY", p));
  ASSERT_EQ(o.size(), 2u);
  EXPECT_EQ(objKindOf(o[0]), ObjKindEllipse);
  EXPECT_NEAR(objAs<EllipseObject>(o[0])->radius, 5, 1e-4);
  EXPECT_EQ(objKindOf(o[1]), ObjKindPolyline);
  EXPECT_NE(lastLog().find("Unknown Proxytyp, ID: 8, Nr. 1"), std::string::npos) << lastLog();
}

TEST_F(Converters, AProxyWithoutGraphicsIsAFaultyElement) {
  EXPECT_TRUE(convert(entity("ACAD_PROXY_ENTITY", {{90, "498"}, {91, "500"}})).empty());
  EXPECT_NE(lastLog().find("Faulty element, name: Proxy, Nr. 1"), std::string::npos) << lastLog();
}

TEST_F(Converters, DimensionsPlaceTheirBlock) {
  const std::string blocks = blockOf("*D1", entity("LINE", {{10, "0"}, {20, "0"}, {11, "1"}, {21, "0"}}) +
                                                entity("LINE", {{10, "0"}, {20, "1"}, {11, "1"}, {21, "1"}}));
  auto o = convert(entity("DIMENSION", {{2, "*D1"}, {10, "0"}, {20, "0"}, {12, "3"}, {22, "4"}, {70, "0"}}), blocks);
  ASSERT_EQ(o.size(), 1u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindGroup);
  EXPECT_FLOAT_EQ(points(children(o[0])[0])[0].x, 3);
  EXPECT_FLOAT_EQ(points(children(o[0])[0])[0].y, 4);
}

TEST_F(Converters, SolidHatchesAreOnePathOfTheirLoopsAndLeadersAPolyline) {
  const std::string hatch = entity(
      "HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "2"},
                // An outer square of four lines and an inner polyline square.
                {92, "1"}, {93, "4"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {72, "1"},
                {10, "10"}, {20, "0"}, {11, "10"}, {21, "10"}, {72, "1"}, {10, "10"}, {20, "10"}, {11, "0"},
                {21, "10"}, {72, "1"}, {10, "0"}, {20, "10"}, {11, "0"}, {21, "0"}, {97, "0"},
                {92, "2"}, {72, "0"}, {73, "1"}, {93, "4"}, {10, "2"}, {20, "2"}, {10, "4"}, {20, "2"}, {10, "4"},
                {20, "4"}, {10, "2"}, {20, "4"}, {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
  const std::string leader = entity("LEADER", {{71, "1"}, {76, "3"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "1"},
                                               {20, "1"}, {30, "0"}, {10, "3"}, {20, "1"}, {30, "0"}});
  auto o = convert(hatch + leader);
  ASSERT_EQ(o.size(), 2u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindBezierPath);
  // 4 outer sides, a connector, 4 inner sides, the connector back.
  EXPECT_EQ(objCheckedCount(o[0]), 10);
  EXPECT_EQ(objRecord(o[0])->fill.kind, kFillSolid);
  EXPECT_EQ(segment(o[0], 0)->stroke.penId, kNoPen);
  EXPECT_EQ(points(o[1]).size(), 3u);
  EXPECT_EQ(static_cast<const PointElement*>(objGetElement(o[1], 0))->stroke.lineStyleId, 7);
}

// A pattern hatch is its boundary clipping the lines of the pattern's line
// families over the boundary's box: one family of solid lines 1 apart, one
// of dashes 1 long with gaps of 1 on lines 2 apart. The boundary is made of
// four separate line edges, one of them written backwards: no spike.
TEST_F(Converters, PatternHatchesClipTheirLineFamiliesToTheBoundary) {
  const std::string hatch = entity(
      "HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "GRID"}, {70, "0"}, {71, "0"}, {91, "1"},
                {92, "1"}, {93, "4"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, "10"}, {21, "0"}, {72, "1"},
                {10, "10"}, {20, "10"}, {11, "10"}, {21, "0"},  // backwards
                {72, "1"}, {10, "10"}, {20, "10"}, {11, "0"}, {21, "10"}, {72, "1"}, {10, "0"}, {20, "10"},
                {11, "0"}, {21, "0"}, {97, "0"}, {75, "0"}, {76, "1"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, "2"},
                {53, "0"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "1"}, {79, "0"},
                {53, "90"}, {43, "0.5"}, {44, "0.5"}, {45, "-2"}, {46, "0"}, {79, "2"}, {49, "1"}, {49, "-1"},
                {98, "0"}});
  auto o = convert(hatch);
  ASSERT_EQ(o.size(), 1u) << lastLog();
  ASSERT_EQ(objKindOf(o[0]), ObjKindBezierPath);
  EXPECT_NE(objRecord(o[0])->attachments, 0);  // the outline clips its children
  EXPECT_EQ(objRecord(o[0])->fill.kind, kFillNone);
  // The boundary runs round the square's corners in order.
  const PathObject* outline = objAs<PathObject>(o[0]);
  EXPECT_FLOAT_EQ(outline->start.x, 0);
  const float corners[4][2] = {{10, 0}, {10, 10}, {0, 10}, {0, 0}};
  ASSERT_EQ(objCheckedCount(o[0]), 4);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(segment(o[0], i)->end.x, corners[i][0]) << i;
    EXPECT_FLOAT_EQ(segment(o[0], i)->end.y, corners[i][1]) << i;
  }
  std::vector<float> horizontal;
  int dashes = 0;
  for (Handle line : children(o[0])) {
    const std::vector<Point3> p = points(line);
    ASSERT_EQ(p.size(), 2u);
    if (p[0].y == p[1].y) {
      horizontal.push_back(p[0].y);
      EXPECT_LE(std::min(p[0].x, p[1].x), 0.0f);
      EXPECT_GE(std::max(p[0].x, p[1].x), 10.0f);
    } else {
      ++dashes;
      EXPECT_NEAR(std::fabs(p[1].y - p[0].y), 1.0, 1e-4);
      EXPECT_NEAR(std::fmod(p[0].x - 0.5 + 100, 2.0), 0.0, 1e-4);  // on x = 0.5 + 2k
    }
  }
  std::sort(horizontal.begin(), horizontal.end());
  ASSERT_EQ(horizontal.size(), 11u);  // y = 0 .. 10
  for (size_t i = 1; i < horizontal.size(); ++i) EXPECT_NEAR(horizontal[i] - horizontal[i - 1], 1.0, 1e-4);
  EXPECT_EQ(dashes, 25);  // five lines of five dashes, from y = 0.5, 2.5 ... 8.5
}

// A hatch makes at most 200 000 pattern lines: every line up to that count
// is drawn without a word, and the first past it logs that the pattern was
// drawn in part, whether the lines are whole or dashes. Families of a
// square of side `side`: whole horizontal lines 1 apart (side + 1 of them),
// one whole line (its spacing wider than the square), or lines 500 apart of
// dashes 199.5 long with gaps as long between them (over a side of 199 500,
// 400 lines of 500 dashes).
TEST_F(Converters, PatternHatchesDrawTwoHundredThousandLinesAndNoMore) {
  enum Family { kWhole, kOneLine, kDashed };
  auto square = [](int side, std::vector<Family> families) {
    const std::string s = std::to_string(side);
    Pairs p = {{10, "0"}, {20, "0"}, {30, "0"}, {2, "LINES"}, {70, "0"}, {71, "0"}, {91, "1"}, {92, "1"},
               {93, "4"}, {72, "1"}, {10, "0"}, {20, "0"}, {11, s}, {21, "0"}, {72, "1"}, {10, s},
               {20, "0"}, {11, s}, {21, s}, {72, "1"}, {10, s}, {20, s}, {11, "0"}, {21, s},
               {72, "1"}, {10, "0"}, {20, s}, {11, "0"}, {21, "0"}, {97, "0"}, {75, "0"}, {76, "1"},
               {52, "0"}, {41, "1"}, {77, "0"}, {78, std::to_string(families.size())}};
    for (Family f : families) {
      const std::string spacing = f == kWhole ? "1" : f == kOneLine ? std::to_string(2 * side) : "500";
      p.insert(p.end(), {{53, "0"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, spacing}});
      if (f == kDashed) {
        p.insert(p.end(), {{79, "2"}, {49, "199.5"}, {49, "-199.5"}});
      } else {
        p.push_back({79, "0"});
      }
    }
    p.push_back({98, "0"});
    return entity("HATCH", p);
  };
  struct Case {
    const char* what;
    int side;
    std::vector<Family> families;
    size_t lines;
    bool logged;
  };
  const Case cases[] = {
      {"one family of 200 000", 199999, {kWhole}, 200000, false},
      {"one family of 200 001", 200000, {kWhole}, 200000, true},
      {"two families of 100 001", 100000, {kWhole, kWhole}, 200000, true},  // the pieces run out in the second
      {"200 000 dashes", 199500, {kDashed}, 200000, false},
      {"a line and 200 000 dashes", 199500, {kOneLine, kDashed}, 200000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto o = convert(square(c.side, c.families));
    const bool logged = lastLog().find("Hatch pattern too fine") != std::string::npos;
    EXPECT_EQ(logged, c.logged) << lastLog();
    size_t lines = 0;
    if (!o.empty()) lines = children(o[0]).size();
    // Every line when none was logged; never more than the most.
    if (c.logged) {
      EXPECT_LE(lines, c.lines);
    } else {
      EXPECT_EQ(lines, c.lines);
    }
  }
}

// A pattern hatch inside a block keeps its pattern's lines where the block
// is inserted.
TEST_F(Converters, PatternHatchesOfBlocksKeepTheirLines) {
  const std::string hatch = entity(
      "HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "LINES"}, {70, "0"}, {71, "0"}, {91, "1"}, {92, "2"}, {72, "0"},
                {73, "1"}, {93, "4"}, {10, "0"}, {20, "0"}, {10, "10"}, {20, "0"}, {10, "10"}, {20, "10"}, {10, "0"},
                {20, "10"}, {97, "0"}, {75, "0"}, {76, "1"}, {52, "0"}, {41, "1"}, {77, "0"}, {78, "1"},
                {53, "0"}, {43, "0"}, {44, "0"}, {45, "0"}, {46, "1"}, {79, "0"}, {98, "0"}});
  auto o = convert(insert("B", {{10, "20"}, {20, "0"}}), blockOf("B", hatch));
  ASSERT_FALSE(o.empty()) << lastLog();
  std::vector<Handle> all;
  for (Handle h : o) {
    all.push_back(h);
    for (Handle c : children(h)) all.push_back(c);
  }
  Handle outline = nullptr;
  for (Handle h : all)
    if (objKindOf(h) == ObjKindBezierPath && objRecord(h)->attachments) outline = h;
  ASSERT_NE(outline, nullptr) << dump(o[0]);
  const std::vector<Handle> lines = children(outline);
  ASSERT_EQ(lines.size(), 11u);  // y = 0 .. 10
  for (Handle l : lines) {
    const std::vector<Point3> p = points(l);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_LE(std::min(p[0].x, p[1].x), 20.0f);
    EXPECT_GE(std::max(p[0].x, p[1].x), 30.0f);
  }
}

// A spline edge of a hatch boundary follows the curve, not its control
// polygon: the quadratic over (0, 0), (5, 10), (10, 0) peaks at y = 5.
TEST_F(Converters, SplineEdgesOfAHatchFollowTheCurve) {
  const std::string hatch = entity(
      "HATCH", {{10, "0"}, {20, "0"}, {30, "0"}, {2, "SOLID"}, {70, "1"}, {71, "0"}, {91, "1"},
                {92, "1"}, {93, "2"}, {72, "4"}, {94, "2"}, {73, "0"}, {74, "0"}, {95, "6"}, {96, "3"},
                {40, "0"}, {40, "0"}, {40, "0"}, {40, "1"}, {40, "1"}, {40, "1"},
                {10, "0"}, {20, "0"}, {10, "5"}, {20, "10"}, {10, "10"}, {20, "0"},
                {72, "1"}, {10, "10"}, {20, "0"}, {11, "0"}, {21, "0"}, {97, "0"}, {75, "0"}, {76, "1"}, {98, "0"}});
  auto o = convert(hatch);
  ASSERT_EQ(o.size(), 1u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindBezierPath);
  EXPECT_EQ(objRecord(o[0])->fill.kind, kFillSolid);
  // The highest point of the segments, each taken at its middle and its end.
  float top = 0;
  Point3 from = objAs<PathObject>(o[0])->start;
  for (int32_t i = 0; i < objCheckedCount(o[0]); ++i) {
    const PathSegment* g = segment(o[0], i);
    top = std::max({top, g->end.y, 0.125f * (from.y + 3 * g->control1.y + 3 * g->control2.y + g->end.y)});
    from = g->end;
  }
  EXPECT_NEAR(top, 5.0f, 0.01f);
}

// A spline leader is a curve through its vertices; a straight one their
// polyline.
TEST_F(Converters, SplineLeadersAreCurvesThroughTheirVertices) {
  const auto leader = [](const char* path) {
    return entity("LEADER", {{71, "0"}, {72, path}, {76, "3"}, {10, "0"}, {20, "0"}, {30, "0"}, {10, "5"}, {20, "5"},
                             {30, "0"}, {10, "10"}, {20, "0"}, {30, "0"}});
  };
  auto o = convert(leader("1") + leader("0"));
  ASSERT_EQ(o.size(), 2u);
  ASSERT_EQ(objKindOf(o[0]), ObjKindBezierPath);
  ASSERT_EQ(objCheckedCount(o[0]), 2);
  EXPECT_FLOAT_EQ(segment(o[0], 0)->end.x, 5);  // through the middle vertex
  EXPECT_FLOAT_EQ(segment(o[0], 0)->end.y, 5);
  EXPECT_FLOAT_EQ(segment(o[0], 1)->end.x, 10);
  // Smooth at the middle vertex: the tangent runs level there.
  EXPECT_FLOAT_EQ(segment(o[0], 0)->control2.y, 5);
  EXPECT_FLOAT_EQ(segment(o[0], 1)->control1.y, 5);
  EXPECT_EQ(objKindOf(o[1]), ObjKindPolyline);
  EXPECT_EQ(points(o[1]).size(), 3u);
}

// A multileader of one leader line from (0, 0) through (5, 5) to its landing
// at (10, 5), a dogleg of 2 along x, an arrowhead of size 1.5 and a text.
std::string mleader(const char* leaderType, const Pairs& content = {{290, "1"}, {304, "Note"}}, int contentType = 2,
                    bool framed = false) {
  Pairs p{{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMLeader"}, {300, "CONTEXT_DATA{"}, {40, "1"}, {10, "12"},
          {20, "6"}, {30, "0"}, {41, "2"}, {140, "1.5"}, {145, "0.5"}};
  p.insert(p.end(), content.begin(), content.end());
  const Pairs rest{{12, "12.5"}, {22, "6"}, {32, "0"}, {13, "1"}, {23, "0"}, {33, "0"}, {42, "0"}, {43, "0"},
                   {171, "1"}, {302, "LEADER{"}, {290, "1"}, {291, "1"}, {10, "10"}, {20, "5"}, {30, "0"},
                   {11, "1"}, {21, "0"}, {31, "0"}, {90, "0"}, {40, "2"}, {304, "LEADER_LINE{"}, {10, "0"},
                   {20, "0"}, {30, "0"}, {10, "5"}, {20, "5"}, {30, "0"}, {91, "0"}, {305, "}"}, {303, "}"},
                   {301, "}"}, {340, "0"}, {170, leaderType}, {290, "1"}, {291, "1"}, {41, "2"}, {42, "1.5"},
                   {172, std::to_string(contentType)}};
  p.insert(p.end(), rest.begin(), rest.end());
  if (framed) p.push_back({292, "1"});  // the text is framed
  return entity("MULTILEADER", p);
}

// A multileader draws its leader line from the arrowhead's tip through its
// vertices to the landing, the closed filled arrowhead, the dogleg and its
// text; a spline leader is the curve through the same points, an invisible
// one leaves only the text.
TEST_F(Converters, MultileadersDrawTheirLinesArrowheadsDoglegsAndText) {
  struct Case {
    const char* leaderType;
    int lines, curves, arrowheads;
  };
  for (const Case& k : {Case{"1", 2, 0, 1}, Case{"2", 1, 1, 1}, Case{"0", 0, 0, 0}}) {
    SCOPED_TRACE(k.leaderType);
    auto o = convert(mleader(k.leaderType));
    int lines = 0, curves = 0, arrowheads = 0, texts = 0;
    for (Handle h : o) {
      if (objKindOf(h) == ObjKindText) {
        ++texts;
        EXPECT_EQ(plainText(h), u"Note");
        EXPECT_FLOAT_EQ(objAs<TextObject>(h)->position.x, 12.5f);
        EXPECT_FLOAT_EQ(objAs<TextObject>(h)->position.y, 6.0f);
        continue;
      }
      const std::vector<Point3> p = points(h);
      if (objRecord(h)->fill.kind == kFillSolid) {
        // Tip at the first vertex, 1.5 long back along the line, 0.5 wide.
        ++arrowheads;
        ASSERT_EQ(p.size(), 4u);
        EXPECT_FLOAT_EQ(p[0].x, 0);
        EXPECT_FLOAT_EQ(p[0].y, 0);
        const float back = float(1.5 / std::sqrt(2.0));
        EXPECT_NEAR((p[1].x + p[2].x) / 2, back, 1e-5);
        EXPECT_NEAR((p[1].y + p[2].y) / 2, back, 1e-5);
        EXPECT_NEAR(std::hypot(p[1].x - p[2].x, p[1].y - p[2].y), 0.5, 1e-5);
      } else if (objKindOf(h) == ObjKindBezierPath) {
        ++curves;
        ASSERT_EQ(objCheckedCount(h), 2);
        EXPECT_FLOAT_EQ(segment(h, 0)->end.x, 5);
        EXPECT_FLOAT_EQ(segment(h, 1)->end.x, 10);
        EXPECT_FLOAT_EQ(segment(h, 1)->end.y, 5);
      } else {
        ++lines;
        if (p.size() == 3) {  // the leader line
          EXPECT_FLOAT_EQ(p[1].x, 5);
          EXPECT_FLOAT_EQ(p[2].x, 10);
          EXPECT_FLOAT_EQ(p[2].y, 5);
        } else {  // the dogleg
          ASSERT_EQ(p.size(), 2u);
          EXPECT_FLOAT_EQ(p[0].x, 10);
          EXPECT_FLOAT_EQ(p[1].x, 12);
          EXPECT_FLOAT_EQ(p[1].y, 5);
        }
      }
    }
    EXPECT_EQ(texts, 1);
    EXPECT_EQ(lines, k.lines);
    EXPECT_EQ(curves, k.curves);
    EXPECT_EQ(arrowheads, k.arrowheads);
  }
}

// A framed multileader text gets a closed rectangle around its laid-out box,
// a fifth of the text's height (2) away from it; an unframed one none.
TEST_F(Converters, FramedMultileaderTextsGetTheirFrame) {
  for (bool framed : {false, true}) {
    SCOPED_TRACE(framed);
    auto o = convert(mleader("1", {{290, "1"}, {304, "Note"}}, 2, framed));
    const TextObject* text = nullptr;
    std::vector<std::vector<Point3>> frames;
    for (Handle h : o) {
      if (objKindOf(h) == ObjKindText) text = objAs<TextObject>(h);
      else if (objRecord(h)->fill.kind != kFillSolid && points(h).size() == 5) frames.push_back(points(h));
    }
    ASSERT_NE(text, nullptr);
    ASSERT_EQ(frames.size(), framed ? 1u : 0u);
    if (!framed) continue;
    const std::vector<Point3>& f = frames[0];
    EXPECT_FLOAT_EQ(f[4].x, f[0].x);  // closed
    EXPECT_FLOAT_EQ(f[4].y, f[0].y);
    const float gap = 2.0f / 5;
    EXPECT_NEAR(f[0].x, text->position.x + text->box[1] - gap, 1e-4);  // top left
    EXPECT_NEAR(f[0].y, text->position.y + text->box[0] - gap, 1e-4);
    EXPECT_NEAR(f[2].x, text->position.x + text->box[3] + gap, 1e-4);  // bottom right
    EXPECT_NEAR(f[2].y, text->position.y + text->box[2] + gap, 1e-4);
    EXPECT_GT(text->box[3] - text->box[1], 2.0f);  // the text was measured
  }
}

// A multileader with a block as its content inserts the block at the
// content's position; one whose lines give no vertices draws no leader.
TEST_F(Converters, AMultileaderWithABlockInsertsIt) {
  Drawing d;
  d.block("TAG", entity("CIRCLE", {{10, "0"}, {20, "0"}, {40, "1"}}));
  d.entities = mleader("1", {{290, "0"}, {296, "1"}, {341, "1F"}, {15, "20"}, {25, "3"}, {35, "0"}, {16, "2"},
                             {26, "2"}, {36, "1"}}, 1);
  std::string text = d.text();
  const std::string records = pairs({{0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "1F"},
                                     {100, "AcDbSymbolTableRecord"}, {2, "TAG"}, {0, "ENDTAB"}});
  text.insert(text.find("TABLES\n") + 7, records);
  ASSERT_EQ(import(text), resOk);
  int circles = 0;
  for (Handle h : objects()) {
    std::vector<Handle> all = objKindOf(h) == ObjKindGroup ? children(h) : std::vector<Handle>{h};
    for (Handle x : all) {
      if (objKindOf(x) != ObjKindEllipse) continue;
      ++circles;
      const Box3& b = objRecord(x)->bounds;
      EXPECT_NEAR((b.xMin + b.xMax) / 2, 20, 1e-3);
      EXPECT_NEAR(b.xMax - b.xMin, 4, 1e-3);  // a radius of 1 scaled by 2
    }
  }
  EXPECT_EQ(circles, 1);
}

// A multileader whose arrowhead is a block inserts it at each line's tip,
// scaled by the arrowhead size and turned along the line; one whose
// arrowhead names no block draws the closed filled one.
TEST_F(Converters, MultileaderArrowheadBlocksStandAtTheTip) {
  for (const char* arrow : {"2A", "77"}) {
    SCOPED_TRACE(arrow);
    Drawing d;
    d.block("ARROW", entity("LINE", {{10, "0"}, {20, "0"}, {11, "-1"}, {21, "0"}}));
    std::string m = mleader("1");
    m.insert(m.rfind("172\n"), pairs({{342, arrow}}));
    d.entities = m;
    std::string text = d.text();
    const std::string records = pairs({{0, "TABLE"}, {2, "BLOCK_RECORD"}, {0, "BLOCK_RECORD"}, {5, "2A"},
                                       {100, "AcDbSymbolTableRecord"}, {2, "ARROW"}, {0, "ENDTAB"}});
    text.insert(text.find("TABLES\n") + 7, records);
    doc = openDocument(++count + 1);
    ASSERT_EQ(import(text, "arrow" + std::to_string(count) + ".dxf"), resOk);
    int filled = 0, arrowLines = 0;
    for (Handle h : objects()) {
      std::vector<Handle> all = objKindOf(h) == ObjKindGroup ? children(h) : std::vector<Handle>{h};
      for (Handle x : all) {
        if (objKindOf(x) == ObjKindText) continue;
        if (objRecord(x)->fill.kind == kFillSolid) ++filled;
        const std::vector<Point3> p = points(x);
        // The block's line, from the tip 1.5 back along the leader.
        if (p.size() == 2 && std::fabs(p[0].x) < 1e-4f && std::fabs(p[0].y) < 1e-4f) {
          ++arrowLines;
          EXPECT_NEAR(p[1].x, 1.5 / std::sqrt(2.0), 1e-4);
          EXPECT_NEAR(p[1].y, 1.5 / std::sqrt(2.0), 1e-4);
        }
      }
    }
    const bool block = std::string(arrow) == "2A";
    EXPECT_EQ(arrowLines, block ? 1 : 0);
    EXPECT_EQ(filled, block ? 0 : 1);
  }
}

// A table draws as its anonymous block, placed once at its insertion point,
// whatever its own groups (row and column counts, heights) say.
TEST_F(Converters, ATableDrawsItsAnonymousBlock) {
  const std::string cells = entity("LINE", {{10, "0"}, {20, "0"}, {11, "4"}, {21, "0"}}) +
                            entity("LINE", {{10, "0"}, {20, "1"}, {11, "4"}, {21, "1"}});
  const std::string table =
      entity("ACAD_TABLE", {{2, "*T1"}, {10, "5"}, {20, "5"}, {30, "0"}, {100, "AcDbTable"}, {280, "0"}, {11, "1"},
                            {21, "0"}, {31, "0"}, {90, "22"}, {91, "2"}, {92, "1"}, {41, "3"}, {42, "3"}, {70, "4"},
                            {71, "4"}, {44, "7"}, {45, "7"}, {141, "1"}, {142, "4"}, {1, "cell text"}});
  auto o = convert(table, blockOf("*T1", cells));
  ASSERT_EQ(o.size(), 1u) << lastLog();
  std::vector<Handle> lines = objKindOf(o[0]) == ObjKindGroup ? children(o[0]) : o;
  ASSERT_EQ(lines.size(), 2u);
  for (Handle l : lines) {
    ASSERT_EQ(objKindOf(l), ObjKindPolyline);
    const std::vector<Point3> p = points(l);
    ASSERT_EQ(p.size(), 2u);
    EXPECT_FLOAT_EQ(p[0].x, 5);  // moved to the insertion point, not scaled or repeated
    EXPECT_FLOAT_EQ(p[1].x, 9);
  }
}

}  // namespace
}  // namespace dwg_test
