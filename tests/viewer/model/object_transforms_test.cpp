// Object transforms under the transform operation's current matrices.

#include <cmath>
#include <utility>
#include <vector>

#include "tests/viewer/model/model_fixture.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/model/object_transforms.h"
#include "viewer/model/transform_operation.h"

namespace model_test {
namespace {

class ObjectTransforms : public ModelTest {
 protected:
  void TearDown() override {
    objDelete(&list, false, false, false);
    geoResetCurrentMatrices();
    rndInitDrawState(appGetDrawTransform());
    ModelTest::TearDown();
  }
  Handle add(Handle h) {
    objListInsert(h, &list, nullptr, false);
    return h;
  }
  // The angle ranges the elements cover (the model keeps elements split at
  // fixed angles), joined where they meet with the same pen, and their pens.
  static std::vector<std::pair<float, float>> angles(Handle h, std::vector<int32_t>* pens = nullptr) {
    std::vector<std::pair<float, float>> out;
    std::vector<int32_t> ids;
    for (int32_t i = 0; i < objCheckedCount(h); ++i) {
      const auto* el = static_cast<const ArcElement*>(objGetElement(h, i));
      if (!out.empty() && out.back().second == el->startAngle && ids.back() == el->stroke.penId) {
        out.back().second = el->endAngle;
        continue;
      }
      out.emplace_back(el->startAngle, el->endAngle);
      ids.push_back(el->stroke.penId);
    }
    if (pens) *pens = ids;
    return out;
  }
  Handle list = nullptr;
};

using Spans = std::vector<std::pair<float, float>>;

TEST_F(ObjectTransforms, AMirrorTurnsArcAnglesAndAddsHalfATurnToThreadsOnly) {
  const Point3 c{0, 0, 0};
  Handle ellipse = add(objNewEllipse(nullptr, &c, 5, 45, 0, 30, 90, 1, -256));
  Handle thread = add(objNewInternalThread(nullptr, &c, 5, 45, 0, 30, 90, 1, -256));
  ASSERT_NE(ellipse, nullptr);
  ASSERT_NE(thread, nullptr);
  // the mirror line is the y axis
  rndSetDrawTransform(TransformMirror, 0, 0, 0, 1, 1, 1, 0, 0, 90, 0, 0, 0);
  for (Handle h : {ellipse, thread}) objTransform(nullptr, h, 0, kTransformGeometry);
  EXPECT_EQ(angles(ellipse), (Spans{{270, 330}}));
  EXPECT_EQ(angles(thread), (Spans{{270, 330}}));
  EXPECT_FLOAT_EQ(objAs<EllipseObject>(ellipse)->rotation, 180);
  EXPECT_FLOAT_EQ(objAs<EllipseObject>(thread)->rotation, 0);
}

TEST_F(ObjectTransforms, ATurnedCircleShiftsItsAnglesAndSplitsItsHalvesAt180) {
  const Point3 c{10, 0, 0};
  Handle arc = add(objNewEllipse(nullptr, &c, 5, 90, 0, 100, 170, 1, -256));
  rndSetDrawTransform(TransformRotate, 0, 0, 0, 1, 1, 1, 0, 0, 45, 0, 0, 0);
  objTransform(nullptr, arc, 0, kTransformGeometry);
  const auto* e = objAs<EllipseObject>(arc);
  EXPECT_FLOAT_EQ(e->rotation, 0);
  EXPECT_EQ(angles(arc), (Spans{{145, 215}}));
  // the element that came to straddle 180 degrees was split there
  bool splitAt180 = false;
  for (int32_t i = 0; i < objCheckedCount(arc); ++i)
    splitAt180 |= static_cast<const ArcElement*>(objGetElement(arc, i))->endAngle == 180.0f;
  EXPECT_TRUE(splitAt180);
  EXPECT_NEAR(e->centre.x, 10 * std::sqrt(0.5), 1e-4);
  EXPECT_NEAR(e->radius, 5, 1e-4);

  // two halves with their own pens: the pen follows the half an angle lies in
  Handle circle = add(objNewEllipse(nullptr, &c, 5, 90, 0, 0, 180, 1, -256));
  const StrokeAttributes upper{2, 1, -256};
  ASSERT_EQ(objAppendArcElement(circle, 1, 180, 360, &upper), resOk);
  objTransform(nullptr, circle, 0, kTransformGeometry);
  std::vector<int32_t> pens;
  EXPECT_EQ(angles(circle, &pens), (Spans{{0, 180}, {180, 360}}));
  EXPECT_EQ(pens, (std::vector<int32_t>{1, 2}));
}

TEST_F(ObjectTransforms, ANonUniformScaleRebuildsACircleFromItsConjugateDiameters) {
  const Point3 c{0, 0, 0};
  Handle circle = add(objNewEllipse(nullptr, &c, 5, 90, 0, 0, 360, 1, -256));
  rndSetDrawTransform(TransformScale, 0, 0, 0, 2, 1, 1, 0, 0, 0, 0, 0, 0);
  objTransform(nullptr, circle, 0, kTransformGeometry);
  const auto* e = objAs<EllipseObject>(circle);
  EXPECT_NEAR(e->radius, 10, 1e-3);
  EXPECT_NEAR(e->inclination, 30, 1e-3);
  EXPECT_NEAR(std::fmod(e->rotation, 180.0f), 0, 1e-3);
}

TEST_F(ObjectTransforms, PointsAreEqualStrictlyWithinTheViewTolerance) {
  appSetViewScale(1.0);
  const WorldPoint a{0, 0}, near{0.5f, 0.5f}, far{1.0f, 0.5f};
  EXPECT_TRUE(geoPointsEqualTol(&a, &near));
  EXPECT_FALSE(geoPointsEqualTol(&a, &far));
  const Point3 p{0, 0, 0}, q{0.5f, 0.5f, 1.0f};
  EXPECT_FALSE(geoPointsEqualTol3(&p, &q));
}

TEST_F(ObjectTransforms, LockedAndHiddenLayersMoveOnlyWhenAsked) {
  Handle layer = layNew(nullptr, u"Locked");
  const Point3 a{0, 0, 0}, b{1, 0, 0};
  Handle line = objNewLine(&a, &b, nullptr);
  Handle children = nullptr;
  objListPushFront(line, &children);
  objListInsertChildren(children, layer, true);
  objAs<LayerObject>(layer)->locked = 1;
  add(layer);
  rndSetDrawTransform(TransformMove, 5, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0);
  objTransformList(nullptr, list, 0, 0, kTransformGeometry);
  EXPECT_FLOAT_EQ(objAs<PointObject>(line)->start.x, 0);
  objTransformList(nullptr, list, 0, 0, kTransformGeometry | kTransformHiddenLayers);
  EXPECT_FLOAT_EQ(objAs<PointObject>(line)->start.x, 5);
}

}  // namespace
}  // namespace model_test

namespace model_test {
namespace {

int gScaled = 0;
double gFactor = 0;

class TextTransforms : public ObjectTransforms {
 protected:
  void SetUp() override {
    ObjectTransforms::SetUp();
    gScaled = 0;
    ModelNeighbours& n = mdlNeighbours();
    // a text without a layout width: its size follows a scale
    n.txtTextFrame = [](Handle, WorldRect* frame) {
      *frame = WorldRect{0, 0, 0, 0};
      return true;
    };
    n.txtMatrixScale = [](const Matrix3* m) { return std::hypot(m->m[0], m->m[1]); };
    n.txtScaleTextObject = [](Handle, double factor) {
      ++gScaled;
      gFactor = factor;
    };
  }
  static Handle newText() {
    Handle h = nullptr;
    memNewHandleClear(&h, sizeof(TextObject));
    auto* t = objAs<TextObject>(h);
    t->base.kind = ObjKindText;
    t->position = Point3{1, 1, 0};
    geoIdentityMatrix3(&t->transform.m3);
    return h;
  }
};

TEST_F(TextTransforms, AScaledTextKeepsItsMatrixAndScalesItsSizesUnlessItIsInABox) {
  Handle loose = add(newText());
  Handle box = add(objNewTextBox(1));
  Handle boxed = newText();
  Handle members = nullptr;
  objListPushFront(boxed, &members);
  objListInsertChildren(members, box, true);
  rndSetDrawTransform(TransformScale, 0, 0, 0, 2, 2, 1, 0, 0, 0, 0, 0, 0);
  objTransform(nullptr, loose, 0, kTransformGeometry);
  EXPECT_EQ(gScaled, 1);
  EXPECT_DOUBLE_EQ(gFactor, 2.0);
  Matrix3 identity{};
  geoIdentityMatrix3(&identity);
  EXPECT_TRUE(geoMatricesEqual(&objAs<TextObject>(loose)->transform.m3, &identity));
  EXPECT_FLOAT_EQ(objAs<TextObject>(loose)->position.x, 2);
  objTransform(nullptr, box, 0, kTransformGeometry);
  EXPECT_EQ(gScaled, 1);  // not rescaled inside its box
  EXPECT_FLOAT_EQ(objAs<TextObject>(boxed)->position.x, 2);
}

}  // namespace
}  // namespace model_test
