#include "viewer/base/geometry/bezier.h"

#include <cmath>

namespace {

// One coordinate of a segment: power-basis coefficients and the stepped values.
void stepCoordinate(int32_t n, float p0, float p1, float p2, float p3, double* a, double* b, double* c, double* d,
                    double* values) {
  *a = (p1 - p2) * 3.0f + p3 - p0;
  *b = (p0 + p2) * 3.0f - p1 * 6.0f;
  *c = (p1 - p0) * 3.0f;
  *d = p0;
  values[0] = *d;
  if (n < 2) return;
  const double h = 1.0 / (n - 1), h2 = h * h, h3 = h2 * h;
  double d1 = *a * h3 + *b * h2 + *c * h;
  double d2 = 2.0 * *b * h2;
  const double d3 = 6.0 * *a * h3;
  for (int32_t k = 1; k < n; ++k) {
    d2 += d3;
    values[k] = values[k - 1] + d1;
    d1 += d2;
  }
}

int32_t boundedSteps(int32_t n) { return n < 1 ? 1 : (n > kMaxBezierSteps ? kMaxBezierSteps : n); }

}  // namespace

void geoInitBezierSteps(BezierSteps* s, const WorldPoint* p0, const WorldPoint* p1, const WorldPoint* p2,
                        const WorldPoint* p3) {
  s->n = boundedSteps(s->n);
  stepCoordinate(s->n, p0->x, p1->x, p2->x, p3->x, &s->a[0], &s->b[0], &s->c[0], &s->d[0], s->x);
  stepCoordinate(s->n, p0->y, p1->y, p2->y, p3->y, &s->a[1], &s->b[1], &s->c[1], &s->d[1], s->y);
}

void geoInitBezierSteps3(BezierSteps3* s, const Point3* p0, const Point3* p1, const Point3* p2, const Point3* p3) {
  s->n = boundedSteps(s->n);
  stepCoordinate(s->n, p0->x, p1->x, p2->x, p3->x, &s->a[0], &s->b[0], &s->c[0], &s->d[0], s->x);
  stepCoordinate(s->n, p0->y, p1->y, p2->y, p3->y, &s->a[1], &s->b[1], &s->c[1], &s->d[1], s->y);
  stepCoordinate(s->n, p0->z, p1->z, p2->z, p3->z, &s->a[2], &s->b[2], &s->c[2], &s->d[2], s->z);
}

int16_t geoSplitBezierAt(double t, const Point3* start, const Point3* split, PathSegment* segment,
                         PathSegment* second) {
  if (std::isnan(t) || std::fabs(t) < 0.0001 || std::fabs(t - 1.0) < 0.0001) return 0;
  const double u = 1.0 - t;
  const PathSegment whole = *segment;
  const double p0[2] = {start->x, start->y};
  const double c1[2] = {whole.control1.x, whole.control1.y};
  const double c2[2] = {whole.control2.x, whole.control2.y};
  const double p3[2] = {whole.end.x, whole.end.y};

  double a1[2], a2[2], b1[2], b2[2];
  for (int k = 0; k < 2; ++k) {
    a1[k] = p0[k] + t * (c1[k] - p0[k]);
    a2[k] = 2.0 * a1[k] + (c2[k] + p0[k] - 2.0 * c1[k]) * t * t - p0[k];
    b2[k] = p3[k] + u * (c2[k] - p3[k]);
    b1[k] = 2.0 * b2[k] + (p3[k] - 2.0 * c2[k] + c1[k]) * u * u - p3[k];
  }
  auto f = [](double v) { return static_cast<float>(v); };

  *second = whole;
  second->control1.x = f(b1[0]);
  second->control1.y = f(b1[1]);
  second->control2.x = f(b2[0]);
  second->control2.y = f(b2[1]);

  segment->control1.x = f(a1[0]);
  segment->control1.y = f(a1[1]);
  segment->control2.x = f(a2[0]);
  segment->control2.y = f(a2[1]);
  segment->end = *split;
  return 1;
}
