#include <algorithm>
#include <cmath>

#include "tests/viewer/model/model_fixture.h"

namespace model_test {
namespace {

class BoundsArcsTest : public ModelTest {};

Handle circle(double radius, double inclination, std::initializer_list<std::pair<float, float>> ranges,
              double rotation = 0) {
  Handle h = objAllocate(ObjKindEllipse, 0);
  auto* e = objAs<EllipseObject>(h);
  e->radius = static_cast<float>(radius);
  e->inclination = static_cast<float>(inclination);
  e->rotation = static_cast<float>(rotation);
  for (auto [s, t] : ranges) objAppendArcElement(h, kAppendAtEnd, s, t, nullptr);
  objUpdateEllipseGeometry(h);
  objUpdateBounds(h);
  return h;
}

void expectBox(Handle h, float xMin, float xMax, float yMin, float yMax) {
  const Box3& b = objRecord(h)->bounds;
  EXPECT_NEAR(b.xMin, xMin, 1e-4);
  EXPECT_NEAR(b.xMax, xMax, 1e-4);
  EXPECT_NEAR(b.yMin, yMin, 1e-4);
  EXPECT_NEAR(b.yMax, yMax, 1e-4);
}

TEST_F(BoundsArcsTest, BoxesByKind) {
  Handle points = objAllocate(ObjKindPointList, 0);
  const Point3 p{10, 10, 0};
  objSetStartPoint(points, &p, 0);
  objUpdateBounds(points);
  expectBox(points, 7.4f, 12.6f, 7.4f, 12.6f);

  Handle full = circle(5, 90, {{0, 360}});
  expectBox(full, -5, 5, -5, 5);
  EXPECT_EQ(objRecord(full)->bounds.zMax, 0.0f);
  Handle quarter = circle(5, 90, {{0, 90}});
  expectBox(quarter, 0, 5, 0, 5);
  Handle rotated = circle(5, 30, {{0, 360}}, 45);  // extreme points of an inclined, rotated ellipse
  const double b = 2.5, c = std::cos(M_PI / 4);
  const double half = std::sqrt(25 * c * c + b * b * c * c);
  expectBox(rotated, -half, half, -half, half);

  Handle group = objNewGroup();
  objUpdateBounds(group);
  EXPECT_EQ(objRecord(group)->bounds.xMin, kEmptyMinimum);
  EXPECT_EQ(objRecord(group)->bounds.xMax, kEmptyMaximum);
  objListInsertChildren(quarter, group, false);
  objListInsertChildren(points, group, false);
  objUpdateBounds(group);
  expectBox(group, 0, 12.6f, 0, 12.6f);

  Handle raster = objAllocate(ObjKindRaster, 0);
  objAs<RasterObject>(raster)->frame = {2, 3, 6, 8};
  objAs<RasterObject>(raster)->position = {10, 20, 0};
  objUpdateBounds(raster);
  expectBox(raster, 10, 15, 20, 24);
  for (Handle* h : {&full, &rotated, &group, &raster}) objDisposeObject(h, nullptr, false);
}

TEST_F(BoundsArcsTest, TransformedFramesAndPaths) {
  Handle placed = objAllocate(ObjKindPlacedDocument, 0);
  auto* p = objAs<PlacedDocumentObject>(placed);
  p->frame = {0, 0, 4, 10};
  geoIdentityMatrix3(&p->matrix);
  geoRotateMatrix3(&p->matrix, M_PI / 2);
  p->position = {100, 0, 0};
  objUpdateBounds(placed);
  expectBox(placed, 98, 102, -5, 5);

  Handle text = objAllocate(ObjKindText, 0);
  auto* t = objAs<TextObject>(text);
  const float layout[4] = {0, 0, 2, 6};
  std::copy(layout, layout + 4, t->box);
  geoIdentityMatrix4(&t->transform.m4);
  geoIdentityMatrix3(&t->transform.m3);
  t->position = {1, 1, 0};
  objUpdateBounds(text);
  expectBox(text, 1, 7, 1, 3);

  const Point3 s{0, 0, 0}, c1{0, 10, 0}, c2{10, 10, 0}, e{10, 0, 0};
  Handle path = objNewBezierPath(&s, &c1, &c2, &e, nullptr, 0, kFlagCompute);
  expectBox(path, 0, 10, 0, 10);  // the plain box holds the control points
  objUpdateBoundsWithWidths(nullptr, path);
  expectBox(path, 0, 10, 0, 7.5f);  // the curve itself peaks at 3/4 of the control height
  for (Handle* h : {&placed, &text, &path}) objDisposeObject(h, nullptr, false);
}

TEST_F(BoundsArcsTest, WidthsAndProjection) {
  mdlNeighbours().tblPenWidth = [](const AttributeTableSet*, int32_t pen) { return pen == 1 ? 2.0 : 0.0; };
  Handle line = makePolyline({{0, 0}, {10, 5}}, 1);
  objUpdateBoundsWithWidths(nullptr, line);
  expectBox(line, -1, 11, -1, 6);
  Handle open = makePolyline({{0, 0}, {10, 5}}, kNoPen);
  objUpdateBoundsWithWidths(nullptr, open);
  expectBox(open, 0, 10, 0, 5);

  Handle box = objNewTextBox(1);
  Handle text = objAllocate(ObjKindText, 0);
  objUpdateProjectedBounds(text, true);
  EXPECT_EQ(objRecord(text)->bounds.xMin, kEmptyMinimum);
  Matrix4 m;
  geoIdentityMatrix4(&m);
  m.m[12] = 100;  // moves x by 100
  geoSetCurrentMatrix4(&m);
  objUpdateProjectedBounds(line, true);
  expectBox(line, 100, 110, 0, 5);
  geoResetCurrentMatrices();
  for (Handle* h : {&line, &open, &box, &text}) objDisposeObject(h, nullptr, false);
}

TEST_F(BoundsArcsTest, SuspendedUpdatesAndListBoxes) {
  Handle a = makePolyline({{0, 0}, {1, 1}});
  Handle b = makePolyline({{5, 5}, {6, 7}});
  Handle list = nullptr;
  objListInsert(a, &list, nullptr, false);
  objListInsert(b, &list, nullptr, false);
  objRecord(b)->selection = 1;
  Box3 box;
  Point3 centre;
  objGetListBoundingBox(list, &box, &centre, true);
  EXPECT_EQ(box.xMin, 5.0f);
  objGetListBoundingBox(list, &box, &centre, false);
  EXPECT_EQ(box.xMin, 0.0f);
  EXPECT_EQ(centre.y, 3.5f);
  appSetFlagBits(kAppFlagSuspendBounds);
  objSetStartPoint(a, &centre, 0);
  objListBounds(nullptr, list, kBoundsPlain);
  EXPECT_EQ(objRecord(a)->bounds.xMin, 0.0f);
  appClearFlagBits(kAppFlagSuspendBounds);
  objListBounds(nullptr, list, kBoundsPlain);
  EXPECT_EQ(objRecord(a)->bounds.xMax, 3.0f);
  objDelete(&list, false, false, false);
}

TEST_F(BoundsArcsTest, EllipsePointsAndBezierPieces) {
  Handle h = circle(10, 90, {{0, 90}});
  auto* el = static_cast<ArcElement*>(objGetElement(h, 0));
  EXPECT_NEAR(el->start.x, 10, 1e-5);
  EXPECT_NEAR(el->end.x, 0, 1e-5);
  EXPECT_NEAR(el->end.y, 10, 1e-5);
  objAs<EllipseObject>(h)->inclination = 30;
  objUpdateEllipseGeometry(h);
  EXPECT_NEAR(el->end.y, 5, 1e-5);

  WorldPoint p0, c1, c2, p3;
  const Point3 origin{0, 0, 0};
  objEvalQuarterArc(&p0, &c1, &c2, &p3, &origin, 0, 90, 0, 1);
  EXPECT_NEAR(p0.x, 1, 1e-6);
  EXPECT_NEAR(c1.y, 0.552276, 1e-6);
  EXPECT_NEAR(c2.x, 0.552276, 1e-6);
  EXPECT_NEAR(p3.y, 1, 1e-6);
  objEvalEllipseArc(&p0, &c1, &c2, &p3, &origin, 0, 90, 0, 45, 1);
  EXPECT_NEAR(p3.x, std::sqrt(0.5), 1e-6);
  objDisposeObject(&h, nullptr, false);
}

TEST_F(BoundsArcsTest, ElementsSortMergeSplitAndJoin) {
  Handle h = circle(5, 90, {{90, 180}, {0, 100}, {200, 200.2f}, {250, 300}});
  ASSERT_EQ(objSortAndMergeArcElements(h), resOk);
  ASSERT_EQ(objRecord(h)->elementCount, 2);
  auto* el = static_cast<ArcElement*>(objGetElements(h));
  EXPECT_EQ(el[0].startAngle, 0.0f);
  EXPECT_EQ(el[0].endAngle, 180.0f);
  EXPECT_EQ(objArcElementAt(h, 90.005), 1);
  EXPECT_EQ(objArcElementAt(h, 220), 0);
  EXPECT_FALSE(objArcCoversRange(h, 0, 300));

  ASSERT_EQ(objSplitArcElements(nullptr, h), resOk);  // at 45, 135 and 180 of the plane view
  EXPECT_EQ(objRecord(h)->elementCount, 4);
  EXPECT_TRUE(objArcCoversRange(h, 0, 180));
  EXPECT_EQ(objArcElementSpan(h, 0, true), 3);
  ASSERT_EQ(objMergeArcRuns(h), resOk);
  EXPECT_EQ(objRecord(h)->elementCount, 2);
  el = static_cast<ArcElement*>(objGetElements(h));
  EXPECT_EQ(el[0].endAngle, 180.0f);
  objDisposeObject(&h, nullptr, false);
}

TEST_F(BoundsArcsTest, LengthsBandsAndPaths) {
  EXPECT_NEAR(objArcLength(0, 360, 10, 90), 2 * M_PI * 10, 0.05);
  EXPECT_NEAR(objArcLength(0, 90, 10, 90), M_PI * 5, 0.02);

  Handle h = circle(10, 90, {{0, 180}});
  WorldPoint out[8];
  ASSERT_TRUE(objArcBandOutline(h, 90, 2, 4, 0, 180, out));
  EXPECT_NEAR(std::hypot(out[0].x, out[0].y), 9, 1e-4);
  EXPECT_NEAR(std::hypot(out[3].x, out[3].y), 8, 1e-4);
  EXPECT_NEAR(std::hypot(out[4].x, out[4].y), 12, 1e-4);
  EXPECT_NEAR(std::hypot(out[7].x, out[7].y), 11, 1e-4);
  EXPECT_FALSE(objArcBandOutline(h, 2, 2, 4, 0, 4, out));

  Handle path = nullptr;
  ASSERT_EQ(objArcToPath(h, &path), resOk);
  ASSERT_TRUE(path);
  ASSERT_EQ(objRecord(path)->elementCount, 3);
  auto* s = static_cast<PathSegment*>(objGetElements(path));
  EXPECT_EQ(s[0].flag, 0);
  EXPECT_EQ(s[2].flag, 1);
  EXPECT_NEAR(s[2].end.x, 10, 1e-4);  // closed back to the arc's start
  expectBox(path, -10, 10, 0, 10);
  objDisposeObject(&path, nullptr, false);
  objDisposeObject(&h, nullptr, false);
}

TEST_F(BoundsArcsTest, ThreadTrailers) {
  const Point3 c{0, 0, 0};
  Handle inner = objNewInternalThread(nullptr, &c, 10, 30, 0, 0, 360, 1, -256);
  Handle outer = objNewExternalThread(nullptr, &c, 10, 30, 0, 0, 360, 1, -256);
  ASSERT_TRUE(inner && outer);
  EXPECT_EQ(objKindOf(inner), ObjKindInternalThread);
  auto* ti = static_cast<ThreadTrailer*>(objGetTrailer(inner));
  auto* to = static_cast<ThreadTrailer*>(objGetTrailer(outer));
  EXPECT_EQ(ti->height, -1.0f);
  EXPECT_EQ(to->second, -1.0f);
  EXPECT_NEAR(ti->point.y, 5, 1e-4);  // c + (2b - b) along the second axis
  EXPECT_NEAR(to->point.y, 5, 1e-4);  // c + (b - 0)
  to->height = 4;
  objUpdateBounds(outer);
  EXPECT_NEAR(objRecord(outer)->bounds.yMin, -9, 1e-4);  // the box moved down by the height
  objDisposeObject(&inner, nullptr, false);
  objDisposeObject(&outer, nullptr, false);
}

}  // namespace
}  // namespace model_test
