/*
 * Builds, combines, inverts and compares the 3 x 3 and 4 x 4 matrices and sends points through
 * them. Each translate, scale or rotate step fills an identity with a few elements and multiplies
 * it onto its target through the concat functions; the current-matrix variants do the same on two
 * file-level globals. Those globals keep their state between calls, so the order of composing
 * calls decides the result, and a reset is needed to start afresh.
 */
#include "viewer/base/geometry/matrix.h"

#include <cmath>
#include <cstring>

#include "viewer/base/geometry/rect.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/base/geometry/vector.h"

namespace {

Matrix3 gCurrent3 = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
Matrix4 gCurrent4 = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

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

// Without the rounding, the cosine of a quarter turn comes out near 6e-17 instead of 0 and leaves
// traces in later products.
double roundedCos(double angle) { return geoRoundToDecimals(std::cos(angle), 10); }
double roundedSin(double angle) { return geoRoundToDecimals(std::sin(angle), 10); }

// Passes target as both left factor and destination, which works because the concat functions
// build the product in a local first.
void times(Matrix3* target, const Matrix3& m) { geoConcatMatrix3(target, &m, target); }
void times(Matrix4* target, const Matrix4& m) { geoConcatMatrix4(target, &m, target); }

// The determinant of the 3 x 3 matrix left when row r and column c are struck out.
double minor4(const double* a, int r, int c) {
  double s[9];
  int k = 0;
  for (int i = 0; i < 4; ++i) {
    if (i == r) continue;
    for (int j = 0; j < 4; ++j) {
      if (j != c) s[k++] = a[i * 4 + j];
    }
  }
  return s[0] * (s[4] * s[8] - s[5] * s[7]) - s[1] * (s[3] * s[8] - s[5] * s[6]) +
         s[2] * (s[3] * s[7] - s[4] * s[6]);
}

// The sign is plus where r + c is even and minus where it is odd.
double cofactor4(const double* a, int r, int c) {
  const double v = minor4(a, r, c);
  return ((r + c) & 1) ? -v : v;
}

bool near(double a, double b, double tolerance) { return std::fabs(a - b) < tolerance; }

}  // namespace

int16_t geoIdentityMatrix3(Matrix3* m) {
  *m = {{1, 0, 0, 0, 1, 0, 0, 0, 1}};
  return 0;
}

int16_t geoIdentityMatrix4(Matrix4* m) {
  *m = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
  return 0;
}

void geoResetCurrentMatrices() {
  geoResetCurrentMatrix3();
  geoResetCurrentMatrix4();
}
void geoResetCurrentMatrix3() { geoIdentityMatrix3(&gCurrent3); }
void geoResetCurrentMatrix4() { geoIdentityMatrix4(&gCurrent4); }

Matrix3* geoGetCurrentMatrix3(Matrix3* dst) {
  if (dst) *dst = gCurrent3;
  // The caller gets the live matrix, not a copy: writing through this pointer changes what later
  // current-matrix calls use.
  return &gCurrent3;
}
void geoSetCurrentMatrix3(const Matrix3* src) {
  if (src) gCurrent3 = *src;
}
Matrix4* geoGetCurrentMatrix4(Matrix4* dst) {
  if (dst) *dst = gCurrent4;
  return &gCurrent4;
}
void geoSetCurrentMatrix4(const Matrix4* src) {
  if (src) gCurrent4 = *src;
}

void geoCopyMatrix3(const Matrix3* src, Matrix3* dst) { *dst = *src; }
void geoCopyMatrix4(const Matrix4* src, Matrix4* dst) { *dst = *src; }

void geoMatrix3ToF32(const Matrix3* src, Matrix3F* dst) {
  for (int i = 0; i < 9; ++i) dst->m[i] = static_cast<float>(src->m[i]);
}
void geoMatrix3FromF32(const Matrix3F* src, Matrix3* dst) {
  for (int i = 0; i < 9; ++i) dst->m[i] = src->m[i];
}
void geoMatrix4ToF32(const Matrix4* src, Matrix4F* dst) {
  for (int i = 0; i < 16; ++i) dst->m[i] = static_cast<float>(src->m[i]);
}
void geoMatrix4FromF32(const Matrix4F* src, Matrix4* dst) {
  for (int i = 0; i < 16; ++i) dst->m[i] = src->m[i];
}

// Inserts an identity row and column for z, so z passes through unchanged. The translation moves
// from elements 6 and 7 to 12 and 13, and the third column becomes the fourth.
void geoMatrix3ToMatrix4(const Matrix3* src, Matrix4* dst) {
  const double* s = src->m;
  *dst = {{s[0], s[1], 0, s[2], s[3], s[4], 0, s[5], 0, 0, 1, 0, s[6], s[7], 0, s[8]}};
}

void geoConcatMatrix3(const Matrix3* a, const Matrix3* b, Matrix3* dst) {
  // The local keeps a and b intact until the whole product is computed, since dst may be one of
  // them.
  Matrix3 r;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      r.m[i * 3 + j] = a->m[i * 3] * b->m[j] + a->m[i * 3 + 1] * b->m[3 + j] + a->m[i * 3 + 2] * b->m[6 + j];
    }
  }
  *dst = r;
}

void geoConcatMatrix4(const Matrix4* a, const Matrix4* b, Matrix4* dst) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      double s = 0.0;
      for (int k = 0; k < 4; ++k) s += a->m[i * 4 + k] * b->m[k * 4 + j];
      r.m[i * 4 + j] = s;
    }
  }
  *dst = r;
}

// The shift acts after what m already does: with m scaling by 2 and dx = 5, x = 3 maps to 11, not
// 16.
void geoTranslateMatrix3(Matrix3* m, double dx, double dy) {
  Matrix3 t = identity3();
  t.m[6] = dx;
  t.m[7] = dy;
  times(m, t);
}
void geoTranslateCurrent3(double dx, double dy) { geoTranslateMatrix3(&gCurrent3, dx, dy); }

void geoScaleMatrix3(Matrix3* m, double sx, double sy) {
  Matrix3 t = identity3();
  t.m[0] = sx;
  t.m[4] = sy;
  times(m, t);
}
void geoScaleCurrent3(double sx, double sy) { geoScaleMatrix3(&gCurrent3, sx, sy); }

void geoShearCurrent3(double a, double b) {
  Matrix3 t = identity3();
  t.m[3] = a;
  t.m[1] = b;
  times(&gCurrent3, t);
}

// A positive angle turns the x axis towards the y axis: a quarter turn takes (1, 0) to (0, 1).
void geoRotateMatrix3(Matrix3* m, double angle) {
  const double c = roundedCos(angle), s = roundedSin(angle);
  Matrix3 t = identity3();
  t.m[0] = c;
  t.m[1] = s;
  t.m[3] = -s;
  t.m[4] = c;
  times(m, t);
}
void geoRotateCurrent3(double angle) { geoRotateMatrix3(&gCurrent3, angle); }

void geoTranslateMatrix4(Matrix4* m, double dx, double dy, double dz) {
  Matrix4 t = identity4();
  t.m[12] = dx;
  t.m[13] = dy;
  t.m[14] = dz;
  times(m, t);
}
void geoTranslateCurrent4(double dx, double dy, double dz) { geoTranslateMatrix4(&gCurrent4, dx, dy, dz); }

void geoScaleMatrix4(Matrix4* m, double sx, double sy, double sz) {
  Matrix4 t = identity4();
  t.m[0] = sx;
  t.m[5] = sy;
  t.m[10] = sz;
  times(m, t);
}
void geoScaleCurrent4(double sx, double sy, double sz) { geoScaleMatrix4(&gCurrent4, sx, sy, sz); }

void geoRotateMatrix4X(Matrix4* m, double angle) {
  const double c = roundedCos(angle), s = roundedSin(angle);
  Matrix4 t = identity4();
  t.m[5] = c;
  t.m[6] = s;
  t.m[9] = -s;
  t.m[10] = c;
  times(m, t);
}
void geoRotateCurrent4X(double angle) { geoRotateMatrix4X(&gCurrent4, angle); }

// Turns z towards x for a positive angle, so the minus sign sits above the diagonal, unlike in the
// X and Z rotations.
void geoRotateMatrix4Y(Matrix4* m, double angle) {
  const double c = roundedCos(angle), s = roundedSin(angle);
  Matrix4 t = identity4();
  t.m[0] = c;
  t.m[2] = -s;
  t.m[8] = s;
  t.m[10] = c;
  times(m, t);
}
void geoRotateCurrent4Y(double angle) { geoRotateMatrix4Y(&gCurrent4, angle); }

void geoRotateMatrix4Z(Matrix4* m, double angle) {
  const double c = roundedCos(angle), s = roundedSin(angle);
  Matrix4 t = identity4();
  t.m[0] = c;
  t.m[1] = s;
  t.m[4] = -s;
  t.m[5] = c;
  times(m, t);
}
void geoRotateCurrent4Z(double angle) { geoRotateMatrix4Z(&gCurrent4, angle); }

// Reduces the task to a z rotation: r moves p1 to the origin, tilts the axis onto z, rotates, then
// undoes the tilts and the shift in reverse order. The steps gather in r, so m is multiplied once,
// by the finished rotation. p1 and p2 need to differ, since their difference gives the axis
// direction.
void geoRotateMatrix4Axis(Matrix4* m, const Point3* p1, const Point3* p2, double angle) {
  Point3 u;
  geoSubtract3(p2, p1, &u);
  geoNormalize3(&u);
  const double ux = u.x, uy = u.y, uz = u.z;
  // Length of the axis's projection on the y-z plane. It is 0 when the axis runs along x; the turn
  // about x, which divides by d, is then skipped together with its undo further down.
  const double d = std::sqrt(uy * uy + uz * uz);

  Matrix4 r = identity4();
  geoTranslateMatrix4(&r, -p1->x, -p1->y, -p1->z);
  if (d != 0.0) {  // turn the axis into the x-z plane
    Matrix4 t = identity4();
    t.m[5] = uz / d;
    t.m[6] = uy / d;
    t.m[9] = -uy / d;
    t.m[10] = uz / d;
    times(&r, t);
  }
  {  // onto the z axis
    Matrix4 t = identity4();
    t.m[0] = d;
    t.m[2] = ux;
    t.m[8] = -ux;
    t.m[10] = d;
    times(&r, t);
  }
  geoRotateMatrix4Z(&r, angle);
  {
    // Transpose of the matrix that took the axis onto z, which for a rotation is its inverse.
    Matrix4 t = identity4();
    t.m[0] = d;
    t.m[2] = -ux;
    t.m[8] = ux;
    t.m[10] = d;
    times(&r, t);
  }
  if (d != 0.0) {
    Matrix4 t = identity4();
    t.m[5] = uz / d;
    t.m[6] = -uy / d;
    t.m[9] = uy / d;
    t.m[10] = uz / d;
    times(&r, t);
  }
  geoTranslateMatrix4(&r, p1->x, p1->y, p1->z);
  times(m, r);
}

// An axis other than 1, 2 or 3 leaves t an identity and m unchanged.
void geoFlattenMatrix4(Matrix4* m, int16_t axis) {
  Matrix4 t = identity4();
  if (axis == 1) t.m[0] = 0.0;
  if (axis == 2) t.m[5] = 0.0;
  if (axis == 3) t.m[10] = 0.0;
  times(m, t);
}

void geoTransformPointCurrent3(const WorldPoint* in, WorldPoint* out) { geoTransformPoint2(&gCurrent3, in, out); }

void geoProjectPoint(const Matrix4* m, const Point3* in, Point3* out) {
  const double x = in->x, y = in->y, z = in->z;
  const double* e = m->m;
  // The constant 1 stands where m15 would enter. With m11 = 1 and m3 and m7 at 0, a point at z = 1
  // gets w = 2 and its projected coordinates are halved.
  const double w = x * e[3] + y * e[7] + z * e[11] + 1.0;
  if (w == 0.0 || std::isnan(w)) {
    *out = {0.0f, 0.0f, 0.0f};
    return;
  }
  double px = x * e[0] + y * e[4] + z * e[8] + e[12];
  double py = x * e[1] + y * e[5] + z * e[9] + e[13];
  double pz = x * e[2] + y * e[6] + z * e[10] + e[14];
  if (w != 1.0) {
    px /= w;
    py /= w;
    pz /= w;
  }
  *out = {static_cast<float>(px), static_cast<float>(py), static_cast<float>(pz)};
}

void geoProjectPointCurrent(const Point3* in, Point3* out) { geoProjectPoint(&gCurrent4, in, out); }

void geoTransformPoint3Current(const Point3* in, WorldPoint* out) {
  Point3 p;
  geoProjectPoint(&gCurrent4, in, &p);
  *out = {p.x, p.y};
}

void geoTransformBox3(const Box3* in, WorldRect* out) {
  const Box3 b = *in;
  geoResetRect(out);
  for (int corner = 0; corner < 8; ++corner) {
    // The bits of corner pick the side per axis: corner 5, binary 101, is xMax, yMin, zMax. All
    // eight are visited because a rotation can bring any of them to the outline.
    const Point3 p = {(corner & 1) ? b.xMax : b.xMin, (corner & 2) ? b.yMax : b.yMin,
                      (corner & 4) ? b.zMax : b.zMin};
    WorldPoint q;
    geoTransformPoint3Current(&p, &q);
    geoExtendRectF(out, &q);
  }
}

bool geoInvertMatrix3(const Matrix3* src, Matrix3* dst) {
  const double* s = src->m;
  const double det = s[0] * s[4] - s[1] * s[3];
  // The negated comparison also refuses NaN. A uniform scale of 0.0003 gives a determinant of 9e-8
  // and is refused too.
  if (!(std::fabs(det) >= 1e-7)) return false;
  *dst = {{s[4] / det, -s[1] / det, 0.0, -s[3] / det, s[0] / det, 0.0, 0.0, 0.0, 1.0}};
  return true;
}

// The cofactor of row i, column j lands in row j, column i. src times this matrix equals the
// determinant times the identity, which is why geoInvertMatrix4 only has to divide.
void geoMatrix4Adjugate(const Matrix4* src, Matrix4* dst) {
  Matrix4 r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[j * 4 + i] = cofactor4(src->m, i, j);
  }
  *dst = r;
}

double geoMatrix4Determinant(const Matrix4* m) {
  double det = 0.0;
  for (int j = 0; j < 4; ++j) det += m->m[j] * cofactor4(m->m, 0, j);
  return det;
}

bool geoInvertMatrix4(const Matrix4* src, Matrix4* dst) {
  // Has to come before the adjugate, which overwrites src when dst is the same matrix.
  const double det = geoMatrix4Determinant(src);
  geoMatrix4Adjugate(src, dst);
  if (!(std::fabs(det) >= 0.0001)) return false;
  const double k = 1.0 / det;
  for (double& e : dst->m) e *= k;
  return true;
}

bool geoIsIdentityMatrix3(const Matrix3* m) {
  static const Matrix3 id = identity3();
  for (int i = 0; i < 9; ++i) {
    if (!near(m->m[i], id.m[i], 0.0001)) return false;
  }
  return true;
}

bool geoIsIdentityMatrix4(const Matrix4* m) {
  static const Matrix4 id = identity4();
  for (int i = 0; i < 16; ++i) {
    if (!near(m->m[i], id.m[i], 0.0001)) return false;
  }
  return true;
}

bool geoIsIdentityLinear3(const Matrix3* m) {
  static const Matrix3 id = identity3();
  // Stops before elements 6 to 8, so the translation may be anything.
  for (int i = 0; i < 6; ++i) {
    if (!near(m->m[i], id.m[i], 0.0001)) return false;
  }
  return true;
}

bool geoMatricesEqual(const Matrix3* a, const Matrix3* b) {
  for (int i = 0; i < 9; ++i) {
    // Written as a negated test so that a NaN element counts as unequal.
    if (!(std::fabs(a->m[i] - b->m[i]) <= 0.0001)) return false;
  }
  return true;
}

// The two diagonal scales may differ by just under 0.01, far looser than the other tests: 2 and
// 2.005 pass and report 2. Elements 2, 5 and 8 are not looked at, and scale is written on failure
// as well.
bool geoGetUniformScale(const Matrix3* m, double* scale) {
  const double* e = m->m;
  const bool uniform = std::fabs(e[1]) < 0.0001 && std::fabs(e[3]) < 0.0001 && std::fabs(e[6]) < 0.0001 &&
                       std::fabs(e[7]) < 0.0001 && std::fabs(e[0] - e[4]) < 0.01 && e[0] > 0.0;
  *scale = uniform ? e[0] : 1.0;
  return uniform;
}
