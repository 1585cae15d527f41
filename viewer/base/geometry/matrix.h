#pragma once
// The viewer's two matrix types in row-vector form, the current matrix of each
// kind that drawing code composes into, and the operations on them. A product
// A x B applies A first and B second (p' = p A B); every "times" operation
// multiplies its target on the right. Angles are radians; every rotation rounds
// its cosine and sine to 10 decimals, so quarter turns are exact.

#include <cstdint>

#include "viewer/base/geometry/coords.h"

// (x, y) maps to x' = x m0 + y m3 + m6, y' = x m1 + y m4 + m7.
struct Matrix3 {
  double m[9];
};
// (x, y, z) maps to x' = x m0 + y m4 + z m8 + m12 (likewise y', z') and
// w = x m3 + y m7 + z m11 + 1; m15 is carried but never enters a transformation.
struct Matrix4 {
  double m[16];
};
// The f32 forms kept in documents: the same values in the same order.
struct Matrix3F {
  float m[9];
};
struct Matrix4F {
  float m[16];
};

int16_t geoIdentityMatrix3(Matrix3* m);
int16_t geoIdentityMatrix4(Matrix4* m);

// The current matrices (process-wide, unguarded).
void geoResetCurrentMatrices();
void geoResetCurrentMatrix3();
void geoResetCurrentMatrix4();
Matrix3* geoGetCurrentMatrix3(Matrix3* dst);  // copies into dst when given
void geoSetCurrentMatrix3(const Matrix3* src);  // null does nothing
Matrix4* geoGetCurrentMatrix4(Matrix4* dst);
void geoSetCurrentMatrix4(const Matrix4* src);

// Copies and conversions, source first.
void geoCopyMatrix3(const Matrix3* src, Matrix3* dst);
void geoCopyMatrix4(const Matrix4* src, Matrix4* dst);
void geoMatrix3ToF32(const Matrix3* src, Matrix3F* dst);
void geoMatrix3FromF32(const Matrix3F* src, Matrix3* dst);
void geoMatrix4ToF32(const Matrix4* src, Matrix4F* dst);
void geoMatrix4FromF32(const Matrix4F* src, Matrix4* dst);
void geoMatrix3ToMatrix4(const Matrix3* src, Matrix4* dst);

// dst := a x b; dst may be a or b.
void geoConcatMatrix3(const Matrix3* a, const Matrix3* b, Matrix3* dst);
void geoConcatMatrix4(const Matrix4* a, const Matrix4* b, Matrix4* dst);

void geoTranslateCurrent3(double dx, double dy);
void geoTranslateMatrix3(Matrix3* m, double dx, double dy);
void geoScaleCurrent3(double sx, double sy);
void geoScaleMatrix3(Matrix3* m, double sx, double sy);
void geoShearCurrent3(double a, double b);  // x' = x + a y, y' = b x + y
void geoRotateCurrent3(double angle);
void geoRotateMatrix3(Matrix3* m, double angle);

void geoTranslateCurrent4(double dx, double dy, double dz);
void geoTranslateMatrix4(Matrix4* m, double dx, double dy, double dz);
void geoScaleCurrent4(double sx, double sy, double sz);
void geoScaleMatrix4(Matrix4* m, double sx, double sy, double sz);
void geoRotateCurrent4X(double angle);
void geoRotateMatrix4X(Matrix4* m, double angle);
void geoRotateCurrent4Y(double angle);
void geoRotateMatrix4Y(Matrix4* m, double angle);
void geoRotateCurrent4Z(double angle);
void geoRotateMatrix4Z(Matrix4* m, double angle);
// m := m x the rotation by angle about the axis through p1 and p2.
void geoRotateMatrix4Axis(Matrix4* m, const Point3* p1, const Point3* p2, double angle);
// m := m x identity with the scale of axis 1 (x), 2 (y) or 3 (z) set to 0.
void geoFlattenMatrix4(Matrix4* m, int16_t axis);

// Points. in and out may be the same record.
inline void geoTransformPoint2(const Matrix3* m, const WorldPoint* in, WorldPoint* out) {
  const double x = in->x, y = in->y;
  const double* e = m->m;
  out->x = static_cast<float>(x * e[0] + y * e[3] + e[6]);
  out->y = static_cast<float>(x * e[1] + y * e[4] + e[7]);
}
void geoTransformPointCurrent3(const WorldPoint* in, WorldPoint* out);
// Through a Matrix4 with the perspective divide: w of 0 or NaN gives the zero
// point, w of exactly 1 leaves the coordinates as they are.
void geoProjectPoint(const Matrix4* m, const Point3* in, Point3* out);
void geoProjectPointCurrent(const Point3* in, Point3* out);
void geoTransformPoint3Current(const Point3* in, WorldPoint* out);
// The rectangle that encloses the eight projected corners of a box.
void geoTransformBox3(const Box3* in, WorldRect* out);

// The inverse of the linear part only (no translation); false and dst untouched
// when |det| < 1e-7.
bool geoInvertMatrix3(const Matrix3* src, Matrix3* dst);
// The full inverse by the adjugate; false when |det| < 0.0001, dst then holding
// the unscaled adjugate.
bool geoInvertMatrix4(const Matrix4* src, Matrix4* dst);
void geoMatrix4Adjugate(const Matrix4* src, Matrix4* dst);
double geoMatrix4Determinant(const Matrix4* m);

// Comparisons.
bool geoIsIdentityMatrix3(const Matrix3* m);  // every element closer than 0.0001
bool geoIsIdentityMatrix4(const Matrix4* m);
bool geoIsIdentityLinear3(const Matrix3* m);  // a pure translation
bool geoMatricesEqual(const Matrix3* a, const Matrix3* b);  // within 0.0001 each
// True with scale = m0 for an untranslated, unsheared, uniform positive scale;
// otherwise false with scale = 1.
bool geoGetUniformScale(const Matrix3* m, double* scale);
