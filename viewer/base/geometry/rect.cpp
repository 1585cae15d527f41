/*
 * Rectangle arithmetic in three flavours: integer device rectangles, float world rectangles and
 * float 3D boxes. Most functions are independent of each other and work on plain records through
 * pointers, with offsetting as the shared last step of centring and mapping. Integer code widens
 * to 64 bits where sums or products could overflow, and float code computes offsets and scaling in
 * double before narrowing. Edges count as inside in the plain containment and overlap tests, but a
 * device rectangle with no width or height counts as empty.
 */
#include "viewer/base/geometry/rect.h"

#include <algorithm>

namespace {

// (v - from) * num / den with the product formed first, truncated toward zero.
int32_t scaled(int32_t v, int64_t num, int64_t den) { return static_cast<int32_t>(v * num / den); }

}  // namespace

void geoSetRectFromPoints(DeviceRect* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  r->top = std::min(y1, y2);
  r->bottom = std::max(y1, y2);
  r->left = std::min(x1, x2);
  r->right = std::max(x1, x2);
}

void geoOffsetRect(DeviceRect* r, int32_t dx, int32_t dy) {
  r->left += dx;
  r->right += dx;
  r->top += dy;
  r->bottom += dy;
}

bool geoPointInRect(const DevicePoint* p, const DeviceRect* r) {
  // Both edges are inclusive, so a rectangle of zero size still contains its own corner although
  // geoIsEmptyRect calls it empty.
  return r->left <= p->x && p->x <= r->right && r->top <= p->y && p->y <= r->bottom;
}

bool geoPointInRectTolerance(const DevicePoint* p, const DeviceRect* r, int32_t tolerance) {
  // Widening the tolerance makes the edge sums 64-bit, so edges near the int32 limits cannot
  // overflow.
  const int64_t t = tolerance;
  return r->left - t <= p->x && p->x <= r->right + t && r->top - t <= p->y && p->y <= r->bottom + t;
}

void geoIntersectRect(const DeviceRect* a, const DeviceRect* b, DeviceRect* out) {
  DeviceRect r = {std::max(a->top, b->top), std::max(a->left, b->left), std::min(a->bottom, b->bottom),
                  std::min(a->right, b->right)};
  // Rectangles that merely touch also give the zero rectangle: 0..10 and 10..20 meet in 10..10,
  // which has no width. geoRectsIntersect, by contrast, reports such a pair as intersecting.
  if (geoIsEmptyRect(&r)) r = {0, 0, 0, 0};
  *out = r;
}

// An empty operand is not skipped: uniting {0, 0, 0, 0} with a rectangle spanning 5..9 on both
// axes gives 0..9.
void geoUnionRect(const DeviceRect* a, const DeviceRect* b, DeviceRect* out) {
  *out = {std::min(a->top, b->top), std::min(a->left, b->left), std::max(a->bottom, b->bottom),
          std::max(a->right, b->right)};
}

void geoCenterRect(DeviceRect* r, const DeviceRect* ref) {
  // Twice the distance between the centres, halved with truncation toward zero. Centring 0..3 in
  // 0..10 gives 7 / 2 = 3, hence 3..6; the size does not change.
  const int64_t dx = (int64_t{ref->left} + ref->right - r->left - r->right) / 2;
  const int64_t dy = (int64_t{ref->top} + ref->bottom - r->top - r->bottom) / 2;
  geoOffsetRect(r, static_cast<int32_t>(dx), static_cast<int32_t>(dy));
}

bool geoIsEmptyRect(const DeviceRect* r) { return r->bottom <= r->top || r->right <= r->left; }

bool geoIsNoClipRect(const DeviceRect* r) {
  return r->top == -32768 && r->left == -32768 && r->bottom == 32767 && r->right == 32767;
}

bool geoRectsIntersect(const DeviceRect* a, const DeviceRect* b) {
  return a->top <= b->bottom && b->top <= a->bottom && b->left <= a->right && a->left <= b->right;
}

// Carries r from src's coordinates to dst's. With src 0..10 and dst 100..120, an r of 2..5 becomes
// 4..10 after scaling and 104..110 after the offset.
void geoMapRect(DeviceRect* r, const DeviceRect* src, const DeviceRect* dst) {
  int64_t srcH = int64_t{src->bottom} - src->top, srcW = int64_t{src->right} - src->left;
  const int64_t dstH = int64_t{dst->bottom} - dst->top, dstW = int64_t{dst->right} - dst->left;
  // A source without extent is treated as one unit wide or high, which keeps the division below
  // defined.
  if (srcH == 0) srcH = 1;
  if (srcW == 0) srcW = 1;
  DeviceRect m = {r->top - src->top, r->left - src->left, r->bottom - src->top, r->right - src->left};
  if (srcH != dstH) {
    m.top = scaled(m.top, dstH, srcH);
    m.bottom = scaled(m.bottom, dstH, srcH);
  }
  if (srcW != dstW) {
    m.left = scaled(m.left, dstW, srcW);
    m.right = scaled(m.right, dstW, srcW);
  }
  // The work is done in m and r is written last, so r may be the same object as src or dst.
  geoOffsetRect(&m, dst->left, dst->top);
  *r = m;
}

void geoPinPointToRect(const DeviceRect* r, DevicePoint* p) {
  if (p->x < r->left) p->x = r->left;
  else if (p->x > r->right) p->x = r->right;
  if (p->y < r->top) p->y = r->top;
  else if (p->y > r->bottom) p->y = r->bottom;
}

// At most one shift is made per axis, so a rectangle larger than bounds still sticks out on one
// side: 5..20 against 0..10 moves to -5..10.
void geoMoveRectInside(const DeviceRect* bounds, DeviceRect* r) {
  if (r->left < bounds->left) geoOffsetRect(r, bounds->left - r->left, 0);
  else if (r->right > bounds->right) geoOffsetRect(r, bounds->right - r->right, 0);
  if (r->top < bounds->top) geoOffsetRect(r, 0, bounds->top - r->top);
  else if (r->bottom > bounds->bottom) geoOffsetRect(r, 0, bounds->bottom - r->bottom);
}

void geoCopyPoint(const DevicePoint* src, DevicePoint* dst) { *dst = *src; }

void geoResetRect(WorldRect* r) { *r = {kEmptyMinimum, kEmptyMinimum, kEmptyMaximum, kEmptyMaximum}; }

// The y values come before the x values here, unlike in geoSetRectFromPoints. Either order of the
// two corners works.
void geoSetRect(WorldRect* r, double y1, double x1, double y2, double x2) {
  r->yMin = static_cast<float>(std::min(y1, y2));
  r->yMax = static_cast<float>(std::max(y1, y2));
  r->xMin = static_cast<float>(std::min(x1, x2));
  r->xMax = static_cast<float>(std::max(x1, x2));
}

void geoOffsetRectF(WorldRect* r, double dx, double dy) {
  r->xMin = static_cast<float>(r->xMin + dx);
  r->xMax = static_cast<float>(r->xMax + dx);
  r->yMin = static_cast<float>(r->yMin + dy);
  r->yMax = static_cast<float>(r->yMax + dy);
}

bool geoPointInRectF(const WorldPoint* p, const WorldRect* r) {
  return r->xMin <= p->x && p->x <= r->xMax && r->yMin <= p->y && p->y <= r->yMax;
}

bool geoPointNearRectF(const WorldPoint* p, const WorldRect* r, double t) {
  return r->xMin - t <= p->x && p->x <= r->xMax + t && r->yMin - t <= p->y && p->y <= r->yMax + t;
}

bool geoRectInRectF(const WorldRect* a, const WorldRect* b) {
  return b->yMin <= a->yMin && a->yMax <= b->yMax && b->xMin <= a->xMin && a->xMax <= b->xMax;
}

// The comparisons are strict, so with t = 0 a rectangle does not lie within itself, whereas
// geoRectInRectF accepts equal edges.
bool geoRectInRectTolF(const WorldRect* a, const WorldRect* b, double t) {
  return b->yMin - t < a->yMin && a->yMax < b->yMax + t && b->xMin - t < a->xMin && a->xMax < b->xMax + t;
}

// Unlike the integer version this does not reset a disjoint result: the minimum then exceeds the
// maximum, which geoIsOrderedRectF detects.
void geoIntersectRectF(const WorldRect* a, const WorldRect* b, WorldRect* out) {
  *out = {std::max(a->yMin, b->yMin), std::max(a->xMin, b->xMin), std::min(a->yMax, b->yMax),
          std::min(a->xMax, b->xMax)};
}

void geoUnionRectF(const WorldRect* a, const WorldRect* b, WorldRect* out) {
  *out = {std::min(a->yMin, b->yMin), std::min(a->xMin, b->xMin), std::max(a->yMax, b->yMax),
          std::max(a->xMax, b->xMax)};
}

bool geoIsOrderedRectF(const WorldRect* r) { return r->yMin <= r->yMax && r->xMin <= r->xMax; }
// Stricter than geoIsOrderedRectF: a rectangle reduced to a line or point is ordered but not
// valid.
bool geoIsValidRectF(const WorldRect* r) { return r->xMin < r->xMax && r->yMin < r->yMax; }

void geoCenterRectF(WorldRect* r, const WorldRect* ref) {
  // Half units survive here, so there is no truncation as in geoCenterRect.
  const double dx = (double{ref->xMax} + ref->xMin - r->xMin - r->xMax) * 0.5;
  const double dy = (double{ref->yMax} + ref->yMin - r->yMin - r->yMax) * 0.5;
  geoOffsetRectF(r, dx, dy);
}

bool geoRectsOverlapF(const WorldRect* a, const WorldRect* b) {
  return b->yMin <= a->yMax && a->yMin <= b->yMax && b->xMin <= a->xMax && a->xMin <= b->xMax;
}

// The corners run round the outline, starting at the minimum of both axes and changing one
// coordinate at a time.
void geoGetRectCornersF(const WorldRect* r, WorldPoint* c1, WorldPoint* c2, WorldPoint* c3, WorldPoint* c4) {
  const WorldRect q = *r;
  *c1 = {q.xMin, q.yMin};
  *c2 = {q.xMax, q.yMin};
  *c3 = {q.xMax, q.yMax};
  *c4 = {q.xMin, q.yMax};
}

void geoSetRectFromPointsF(WorldRect* r, std::initializer_list<const WorldPoint*> points) {
  geoResetRect(r);
  for (const WorldPoint* p : points) {
    // The first null ends the list, and pointers after it are ignored. If the first is null, r
    // stays in its reset state.
    if (!p) break;
    geoExtendRectF(r, p);
  }
}

void geoMapRectF(WorldRect* r, const WorldRect* src, const WorldRect* dst) {
  double x1 = r->xMin - double{src->xMin}, x2 = r->xMax - double{src->xMin};
  // Heights are measured from yMax, so src's yMax lands on dst's yMax. Both extents are negative
  // and the signs cancel: for src 0..10, dst 0..20 and r 2..5, y1 goes from -8 to -16 and ends as
  // 4, y2 from -5 to -10 and ends as 10.
  double y1 = r->yMin - double{src->yMax}, y2 = r->yMax - double{src->yMax};
  const double srcH = double{src->yMin} - src->yMax, dstH = double{dst->yMin} - dst->yMax;
  const double srcW = double{src->xMax} - src->xMin, dstW = double{dst->xMax} - dst->xMin;
  if (srcH != dstH) {
    y1 = y1 * dstH / srcH;
    y2 = y2 * dstH / srcH;
  }
  if (srcW != dstW) {
    x1 = x1 * dstW / srcW;
    x2 = x2 * dstW / srcW;
  }
  r->yMin = static_cast<float>(y1 + dst->yMax);
  r->yMax = static_cast<float>(y2 + dst->yMax);
  r->xMin = static_cast<float>(x1 + dst->xMin);
  r->xMax = static_cast<float>(x2 + dst->xMin);
}

// In Box3 zMax comes before zMin, so the last two constants are in the opposite order to the x and
// y pairs.
void geoResetBox3(Box3* b) {
  *b = {kEmptyMinimum, kEmptyMinimum, kEmptyMaximum, kEmptyMaximum, kEmptyMaximum, kEmptyMinimum};
}

void geoUnionBox3(const Box3* a, const Box3* b, Box3* out) {
  *out = {std::min(a->yMin, b->yMin), std::min(a->xMin, b->xMin), std::max(a->yMax, b->yMax),
          std::max(a->xMax, b->xMax), std::max(a->zMax, b->zMax), std::min(a->zMin, b->zMin)};
}

void geoBoxCenter3(const Box3* b, Point3* out) {
  // Summing in double keeps the midpoint from being rounded before the final narrowing to float.
  const Box3 q = *b;
  *out = {static_cast<float>((double{q.xMin} + q.xMax) * 0.5), static_cast<float>((double{q.yMin} + q.yMax) * 0.5),
          static_cast<float>((double{q.zMin} + q.zMax) * 0.5)};
}

// Separate ifs, not else-if, because in an inverted box the first point has to set both limits:
// with minimum 100 and maximum -100, a 5 must replace both.
void geoExtendBox3(Box3* b, const Point3* p) {
  if (p->x < b->xMin) b->xMin = p->x;
  if (p->x > b->xMax) b->xMax = p->x;
  if (p->y < b->yMin) b->yMin = p->y;
  if (p->y > b->yMax) b->yMax = p->y;
  if (p->z < b->zMin) b->zMin = p->z;
  if (p->z > b->zMax) b->zMax = p->z;
}
