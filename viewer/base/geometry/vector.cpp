#include "viewer/base/geometry/vector.h"

#include <cmath>

namespace {

double angleFrom(double dot, double la, double lb) {
  if (std::fabs(la) < 0.0001 || std::fabs(lb) < 0.0001) return 0.0;
  const double c = dot / (lb * la);
  if (c > 1.0) return 0.0;
  if (c < -1.0) return M_PI;
  return std::acos(c);
}

float f32(double v) { return static_cast<float>(v); }

}  // namespace

double geoVectorLength3(const Point3* v) { return std::sqrt(geoDot3(v, v)); }
double geoVectorLength2(const WorldPoint* v) { return std::sqrt(geoLengthSquared2(v)); }
double geoLengthSquared2(const WorldPoint* v) { return double{v->x} * v->x + double{v->y} * v->y; }

double geoDot3(const Point3* a, const Point3* b) {
  return double{a->x} * b->x + double{a->y} * b->y + double{a->z} * b->z;
}
double geoDotF(const WorldPoint* a, const WorldPoint* b) { return double{a->x} * b->x + double{a->y} * b->y; }

void geoCross3(const Point3* a, const Point3* b, Point3* out) {
  const Point3 p = *a, q = *b;
  *out = {f32(double{p.y} * q.z - double{p.z} * q.y), f32(double{p.z} * q.x - double{p.x} * q.z),
          f32(double{p.x} * q.y - double{p.y} * q.x)};
}

void geoSubtract3(const Point3* a, const Point3* b, Point3* out) {
  *out = {f32(double{a->x} - b->x), f32(double{a->y} - b->y), f32(double{a->z} - b->z)};
}

void geoAddPointsF(const WorldPoint* a, const WorldPoint* b, WorldPoint* out) {
  *out = {f32(double{a->x} + b->x), f32(double{a->y} + b->y)};
}

void geoScaleVector3(const Point3* v, double k, Point3* out) { *out = {f32(k * v->x), f32(k * v->y), f32(k * v->z)}; }
void geoScaleVectorF(const WorldPoint* v, double k, WorldPoint* out) { *out = {f32(k * v->x), f32(k * v->y)}; }

void geoNegate2(WorldPoint* v) { *v = {-v->x, -v->y}; }

void geoNormalize3(Point3* v) {
  const double len = geoVectorLength3(v);
  if (len >= 1e-7) *v = {f32(v->x / len), f32(v->y / len), f32(v->z / len)};
}

WorldPoint* geoNormalize2(WorldPoint* v) {
  const double len = geoVectorLength2(v);
  if (len != 0.0) *v = {f32(v->x / len), f32(v->y / len)};
  return v;
}

WorldPoint* geoSetLength2(WorldPoint* v, double length) {
  const double len = geoVectorLength2(v);
  if (len != 0.0) *v = {f32(v->x * length / len), f32(v->y * length / len)};
  return v;
}

double geoDistanceSquared3(const Point3* a, const Point3* b) {
  const double dx = double{a->x} - b->x, dy = double{a->y} - b->y, dz = double{a->z} - b->z;
  return dx * dx + dy * dy + dz * dz;
}

double geoDistanceSquaredF(const WorldPoint* a, const WorldPoint* b) {
  const double dx = double{a->x} - b->x, dy = double{a->y} - b->y;
  return dx * dx + dy * dy;
}

double geoDistanceF(const WorldPoint* a, const WorldPoint* b) { return std::sqrt(geoDistanceSquaredF(a, b)); }

double geoAngleBetween3(const Point3* a, const Point3* b) {
  return angleFrom(geoDot3(a, b), geoVectorLength3(a), geoVectorLength3(b));
}

double geoAngleBetweenF(const WorldPoint* a, const WorldPoint* b) {
  return angleFrom(geoDotF(a, b), geoVectorLength2(a), geoVectorLength2(b));
}
