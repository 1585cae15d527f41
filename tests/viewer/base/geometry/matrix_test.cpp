/*
 * Checks the 3 x 3 and 4 x 4 matrix functions by sending points through the results and by looking
 * at single elements. Points are row vectors, so translation sits in the last row, from m[6] in
 * the small form and m[12] in the large one. Each call on a current matrix takes effect after what
 * that matrix already holds. There is one shared current matrix per size, which the fixture resets
 * around each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "viewer/base/geometry/matrix.h"

namespace {

Matrix3 identity3() {
  Matrix3 m;
  geoIdentityMatrix3(&m);
  return m;
}

Matrix4 identity4() {
  Matrix4 m;
  geoIdentityMatrix4(&m);
  return m;
}

WorldPoint through(const Matrix3& m, WorldPoint p) {
  // p is a copy, so transforming it in place leaves the caller's point alone. The same address
  // serves as source and destination, which the function has to support.
  geoTransformPoint2(&m, &p, &p);
  return p;
}

Point3 through(const Matrix4& m, Point3 p) {
  geoProjectPoint(&m, &p, &p);
  return p;
}

// The current matrices outlive a test, so they are reset before it, against leftovers, and after
// it, so that later tests start from identity.
class Matrices : public ::testing::Test {
 protected:
  void SetUp() override { geoResetCurrentMatrices(); }
  void TearDown() override { geoResetCurrentMatrices(); }
};

TEST_F(Matrices, QuarterTurnIsExact) {
  Matrix3 m = identity3();
  // cos(M_PI / 2) is about 6e-17 in double, not 0. The exact comparisons hold because the rotation
  // rounds its cosine and sine to ten decimals.
  geoRotateMatrix3(&m, M_PI / 2);
  EXPECT_EQ(m.m[0], 0.0);
  EXPECT_EQ(m.m[1], 1.0);
  EXPECT_EQ(m.m[3], -1.0);
  EXPECT_EQ(m.m[4], 0.0);
  const WorldPoint p = through(m, {1, 0});
  EXPECT_EQ(p.x, 0.0f);
  EXPECT_EQ(p.y, 1.0f);

  // The 4 x 4 rotations, each a quarter turn, on unit vectors.
  struct Case {
    void (*rotate)(Matrix4*, double);
    Point3 in, out;
  };
  // The turns follow the right-hand rule: y goes to z about x, z to x about y, and x to y about z.
  const Case cases[] = {{geoRotateMatrix4X, {0, 1, 0}, {0, 0, 1}},
                        {geoRotateMatrix4Y, {0, 0, 1}, {1, 0, 0}},
                        {geoRotateMatrix4Z, {1, 0, 0}, {0, 1, 0}}};
  for (const Case& c : cases) {
    Matrix4 r = identity4();
    c.rotate(&r, M_PI / 2);
    const Point3 q = through(r, c.in);
    EXPECT_EQ(q.x, c.out.x);
    EXPECT_EQ(q.y, c.out.y);
    EXPECT_EQ(q.z, c.out.z);
  }
}

TEST_F(Matrices, RotationsRoundCosineAndSineToTenDecimals) {
  Matrix3 m = identity3();
  geoRotateMatrix3(&m, 0.3);
  EXPECT_EQ(m.m[0], 0.9553364891);  // cos 0.3 = 0.955336489125606...
  EXPECT_EQ(m.m[1], 0.2955202067);  // sin 0.3 = 0.295520206661339...
  EXPECT_EQ(m.m[3], -0.2955202067);
}

TEST_F(Matrices, ProductsApplyTheLeftFactorFirst) {
  // (1 + 5) * 2 = 12 and (1 + 7) * 2 = 16. Scaling first would give 7 and 9.
  geoTranslateCurrent3(5, 7);
  geoScaleCurrent3(2, 2);
  WorldPoint p = {1, 1};
  geoTransformPointCurrent3(&p, &p);
  EXPECT_EQ(p.x, 12.0f);
  EXPECT_EQ(p.y, 16.0f);

  geoResetCurrentMatrix3();
  geoShearCurrent3(2, 3);  // x' = x + 2y, y' = 3x + y
  p = {1, 1};
  geoTransformPointCurrent3(&p, &p);
  EXPECT_EQ(p.x, 3.0f);
  EXPECT_EQ(p.y, 4.0f);
}

TEST_F(Matrices, ConcatIntoAnOperandMatchesAFreshDestination) {
  Matrix3 a = identity3(), b = identity3();
  geoRotateMatrix3(&a, 0.7);
  geoTranslateMatrix3(&a, 3, -2);
  geoScaleMatrix3(&b, 1.5, -0.5);
  geoTranslateMatrix3(&b, 1, 9);
  Matrix3 fresh;
  geoConcatMatrix3(&a, &b, &fresh);
  Matrix3 intoA = a, intoB = b;
  // Writing the product over either operand must not disturb elements that are still to be read.
  geoConcatMatrix3(&intoA, &b, &intoA);
  geoConcatMatrix3(&a, &intoB, &intoB);
  for (int i = 0; i < 9; ++i) {
    EXPECT_EQ(intoA.m[i], fresh.m[i]);
    EXPECT_EQ(intoB.m[i], fresh.m[i]);
  }
  const WorldPoint p = {2, 5};
  const WorldPoint viaProduct = through(fresh, p), stepwise = through(b, through(a, p));
  // The stepwise route rounds to float after each matrix, the product route only once, so the two
  // agree closely but not exactly.
  EXPECT_NEAR(viaProduct.x, stepwise.x, 1e-4);
  EXPECT_NEAR(viaProduct.y, stepwise.y, 1e-4);

  Matrix4 c = identity4(), d = identity4();
  geoRotateMatrix4X(&c, 0.4);
  geoTranslateMatrix4(&d, 1, 2, 3);
  Matrix4 f4, in4 = c;
  geoConcatMatrix4(&c, &d, &f4);
  geoConcatMatrix4(&in4, &d, &in4);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(in4.m[i], f4.m[i]);
}

TEST_F(Matrices, InverseOfMatrix3IsTheLinearPartOnly) {
  Matrix3 t = identity3();
  geoTranslateMatrix3(&t, 5, 7);
  Matrix3 inv;
  // The inverse leaves the translation out, so a pure translation inverts to identity and applying
  // the inverse does not undo a shift.
  ASSERT_TRUE(geoInvertMatrix3(&t, &inv));
  EXPECT_TRUE(geoIsIdentityMatrix3(&inv));

  Matrix3 m = identity3();
  geoScaleMatrix3(&m, 2, 4);
  geoRotateMatrix3(&m, 0.5);
  geoTranslateMatrix3(&m, 10, 10);
  ASSERT_TRUE(geoInvertMatrix3(&m, &inv));
  Matrix3 product;
  geoConcatMatrix3(&m, &inv, &product);
  // Only the linear part can be checked, because the translation of m is still in the product,
  // transformed by the inverse.
  EXPECT_TRUE(geoIsIdentityLinear3(&product));
  EXPECT_EQ(inv.m[6], 0.0);
  EXPECT_EQ(inv.m[7], 0.0);
  EXPECT_EQ(inv.m[8], 1.0);

  // The determinant is 1 * 4 - 2 * 2 = 0. A failed 3 x 3 inversion leaves the destination as it
  // was, and a NaN determinant counts as a failure too.
  Matrix3 singular = {{1, 2, 0, 2, 4, 0, 3, 3, 1}};
  Matrix3 untouched = {{9, 9, 9, 9, 9, 9, 9, 9, 9}};
  EXPECT_FALSE(geoInvertMatrix3(&singular, &untouched));
  EXPECT_EQ(untouched.m[0], 9.0);
  Matrix3 nan = {{NAN, 0, 0, 0, 1, 0, 0, 0, 1}};
  EXPECT_FALSE(geoInvertMatrix3(&nan, &untouched));
}

TEST_F(Matrices, InverseOfMatrix4ByTheAdjugate) {
  Matrix4 m = identity4();
  geoRotateMatrix4Y(&m, 0.3);
  geoScaleMatrix4(&m, 2, 3, 4);
  geoTranslateMatrix4(&m, 1, -2, 5);
  Matrix4 inv, product;
  ASSERT_TRUE(geoInvertMatrix4(&m, &inv));
  geoConcatMatrix4(&m, &inv, &product);
  EXPECT_TRUE(geoIsIdentityMatrix4(&product));
  // The result is 2 * 3 * 4, off by about 6e-10 because the cosine and sine were rounded to ten
  // decimals.
  EXPECT_NEAR(geoMatrix4Determinant(&m), 24.0, 1e-9);

  // det = 0.00005: singular by the threshold; dst holds the unscaled adjugate.
  Matrix4 small = identity4();
  small.m[0] = 0.00005;
  EXPECT_FALSE(geoInvertMatrix4(&small, &inv));
  Matrix4 adj;
  geoMatrix4Adjugate(&small, &adj);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(inv.m[i], adj.m[i]);
  // Without the division by the determinant, element 0 is the product of the other three diagonal
  // entries, which is 1, while element 5 still contains the small one.
  EXPECT_EQ(inv.m[0], 1.0);
  EXPECT_EQ(inv.m[5], 0.00005);
}

TEST_F(Matrices, PerspectiveDivide) {
  Matrix4 m = identity4();
  m.m[3] = -1;  // w = 1 - x
  // At x = 1, w is 0, and the result is the origin instead of infinities.
  const Point3 zero = through(m, {1, 0, 0});
  EXPECT_EQ(zero.x, 0.0f);
  EXPECT_EQ(zero.y, 0.0f);
  EXPECT_EQ(zero.z, 0.0f);
  const Point3 half = through(m, {0.5f, 1, 2});  // w = 0.5
  EXPECT_FLOAT_EQ(half.x, 1.0f);
  EXPECT_FLOAT_EQ(half.y, 2.0f);
  EXPECT_FLOAT_EQ(half.z, 4.0f);

  Matrix4 carried = identity4();
  carried.m[15] = 7;  // never enters w
  const Point3 same = through(carried, {3, 4, 5});
  EXPECT_EQ(same.x, 3.0f);
  EXPECT_EQ(same.z, 5.0f);

  Matrix4 nanW = identity4();
  nanW.m[7] = NAN;
  // A NaN w is handled like w = 0.
  const Point3 nz = through(nanW, {1, 1, 1});
  EXPECT_EQ(nz.x, 0.0f);
  EXPECT_EQ(nz.y, 0.0f);
}

TEST_F(Matrices, AxisRotationAboutAShiftedAxis) {
  struct Case {
    Point3 p1, p2, in, out;
  };
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}},   // the z axis
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},   // the x axis
      {{5, 5, 0}, {5, 5, 3}, {6, 5, 0}, {5, 6, 0}},   // a vertical axis through (5, 5)
      {{1, 1, 1}, {2, 2, 2}, {1, 1, 1}, {1, 1, 1}},   // a point on the axis stays
  };
  for (const Case& c : cases) {
    Matrix4 m = identity4();
    // For the axis through (5, 5), the point's offset from it, (1, 0), turns into (0, 1), which
    // gives (5, 6).
    geoRotateMatrix4Axis(&m, &c.p1, &c.p2, M_PI / 2);
    const Point3 q = through(m, c.in);
    EXPECT_NEAR(q.x, c.out.x, 1e-5);
    EXPECT_NEAR(q.y, c.out.y, 1e-5);
    EXPECT_NEAR(q.z, c.out.z, 1e-5);
  }
  // A diagonal axis: a third of a turn permutes the unit vectors.
  Matrix4 m = identity4();
  const Point3 o = {0, 0, 0}, diag = {1, 1, 1};
  geoRotateMatrix4Axis(&m, &o, &diag, 2 * M_PI / 3);
  const Point3 q = through(m, {1, 0, 0});
  EXPECT_NEAR(q.x, 0, 1e-5);
  EXPECT_NEAR(q.y, 1, 1e-5);
  EXPECT_NEAR(q.z, 0, 1e-5);
  // A zero-length axis leaves u unnormalised and must not produce NaN.
  Matrix4 z = identity4();
  geoRotateMatrix4Axis(&z, &o, &o, 1.0);
  for (double e : z.m) EXPECT_FALSE(std::isnan(e));
}

TEST_F(Matrices, FlattenBoxAndConversions) {
  Matrix4 m = identity4();
  geoFlattenMatrix4(&m, 3);
  EXPECT_EQ(through(m, {1, 2, 3}).z, 0.0f);
  geoFlattenMatrix4(&m, 9);  // another axis: identity
  EXPECT_EQ(through(m, {1, 2, 3}).y, 2.0f);

  geoTranslateCurrent4(10, 0, 0);
  geoRotateCurrent4Z(M_PI / 2);
  const Box3 box = {0, 0, 1, 2, 5, -5};  // yMin, xMin, yMax, xMax, zMax, zMin
  WorldRect r;
  // The box goes through the current 4 x 4 matrix, shift first and then turn: x from 0 to 2
  // becomes y from 10 to 12, and y from 0 to 1 becomes x from -1 to 0.
  geoTransformBox3(&box, &r);
  // (x, y) -> (-y, x + 10)
  EXPECT_FLOAT_EQ(r.xMin, -1);
  EXPECT_FLOAT_EQ(r.xMax, 0);
  EXPECT_FLOAT_EQ(r.yMin, 10);
  EXPECT_FLOAT_EQ(r.yMax, 12);

  Matrix3 a = identity3();
  geoRotateMatrix3(&a, 0.25);
  geoTranslateMatrix3(&a, 1, 2);
  Matrix4 a4;
  geoMatrix3ToMatrix4(&a, &a4);
  const Point3 viaFour = through(a4, {3, 4, 9});
  const WorldPoint viaThree = through(a, {3, 4});
  EXPECT_FLOAT_EQ(viaFour.x, viaThree.x);
  EXPECT_FLOAT_EQ(viaFour.y, viaThree.y);
  EXPECT_EQ(viaFour.z, 9.0f);

  Matrix3F f;
  Matrix3 back;
  geoMatrix3ToF32(&a, &f);
  geoMatrix3FromF32(&f, &back);
  // float cannot hold the rotation's ten decimals, so this passes only because the comparison has
  // a tolerance.
  EXPECT_TRUE(geoMatricesEqual(&a, &back));
  EXPECT_EQ(f.m[6], 1.0f);
  Matrix4F f4;
  Matrix4 back4;
  geoMatrix4ToF32(&a4, &f4);
  geoMatrix4FromF32(&f4, &back4);
  EXPECT_EQ(back4.m[12], 1.0);
}

TEST_F(Matrices, CurrentMatrixAccess) {
  Matrix3 t = identity3();
  geoTranslateMatrix3(&t, 4, 4);
  geoSetCurrentMatrix3(&t);
  geoSetCurrentMatrix3(nullptr);  // does nothing
  Matrix3 copy;
  // The return value points at the live matrix, while copy receives a snapshot. That is why
  // current shows identity after the reset below.
  Matrix3* current = geoGetCurrentMatrix3(&copy);
  EXPECT_EQ(current->m[6], 4.0);
  EXPECT_EQ(copy.m[7], 4.0);
  geoResetCurrentMatrix3();
  EXPECT_TRUE(geoIsIdentityMatrix3(current));
}

TEST_F(Matrices, ComparisonsAtTheirThresholds) {
  Matrix3 m = identity3();
  m.m[1] = 0.0001;
  // A deviation of 0.0001 already fails the identity check but still passes geoMatricesEqual, so
  // the two are not interchangeable.
  EXPECT_FALSE(geoIsIdentityMatrix3(&m));
  const Matrix3 id = identity3();
  EXPECT_TRUE(geoMatricesEqual(&m, &id));
  m.m[1] = 0.00009;
  EXPECT_TRUE(geoIsIdentityMatrix3(&m));
  m.m[6] = 50;
  EXPECT_FALSE(geoIsIdentityMatrix3(&m));
  EXPECT_TRUE(geoIsIdentityLinear3(&m));
  m.m[4] = 1.001;
  EXPECT_FALSE(geoIsIdentityLinear3(&m));

  Matrix4 m4 = identity4();
  m4.m[15] = 1.0002;
  EXPECT_FALSE(geoIsIdentityMatrix4(&m4));

  struct Case {
    double m0, m4, dx, dy;
    bool uniform;
    double scale;
  };
  // The two scales may differ by 0.005 but not by 0.02, and the first one is reported. A
  // translation of 1 or a negative scale gives false, with the output set to 1.
  const Case cases[] = {{2, 2.005, 0, 0, true, 2},  {2, 2.005, 1, 0, false, 1}, {2, 2.02, 0, 0, false, 1},
                        {-2, -2, 0, 0, false, 1}, {0.5, 0.5, 0, 0.00009, true, 0.5}};
  for (const Case& c : cases) {
    Matrix3 s = identity3();
    s.m[0] = c.m0;
    s.m[4] = c.m4;
    s.m[6] = c.dx;
    s.m[7] = c.dy;
    // No case expects -1, so the check below also proves that the output is written when the
    // answer is false.
    double scale = -1;
    EXPECT_EQ(geoGetUniformScale(&s, &scale), c.uniform);
    EXPECT_EQ(scale, c.scale);
  }
}

}  // namespace
