#include "viewer/base/geometry/curvefit.h"

#include <cmath>
#include <new>

#include "viewer/base/geometry/path.h"
#include "viewer/base/geometry/vector.h"

namespace {

constexpr int kMaxReparameterisations = 5;
constexpr int32_t kMaxLeastSquaresSamples = 1000;

float f32(double v) { return static_cast<float>(v); }

WorldPoint difference(const WorldPoint& a, const WorldPoint& b) { return {f32(double{a.x} - b.x), f32(double{a.y} - b.y)}; }

FitParameters newParams(int32_t n) { return FitParameters(new (std::nothrow) double[static_cast<size_t>(n)]); }

void straightCurve(const WorldPoint& from, const WorldPoint& to, WorldPoint curve[4]) {
  curve[0] = curve[1] = from;
  curve[2] = curve[3] = to;
}

bool finiteSamples(const WorldPoint* s, int16_t first, int16_t last) {
  for (int32_t i = first; i <= last; ++i) {
    if (!std::isfinite(s[i].x) || !std::isfinite(s[i].y)) return false;
  }
  return true;
}

bool coincident(const WorldPoint* s, int16_t first, int16_t last) {
  for (int32_t i = first + 1; i <= last; ++i) {
    if (s[i].x != s[first].x || s[i].y != s[first].y) return false;
  }
  return true;
}

int16_t emitStraight(BezierPath* path, const WorldPoint* s, int16_t first, int16_t last,
                     const StrokeAttributes* stroke, int16_t* firstSegment) {
  WorldPoint curve[4];
  straightCurve(s[first], s[last], curve);
  return geoEmitFittedSegment(path, curve, stroke, firstSegment);
}

int16_t fit(BezierPath* path, const WorldPoint* s, int16_t first, int16_t last, const WorldPoint* startTangent,
            const WorldPoint* endTangent, double tolerance, const StrokeAttributes* stroke, int16_t* firstSegment) {
  const double limit = tolerance >= 1.0 ? tolerance * tolerance : tolerance;
  // Two samples, or a run that never leaves its first point (no chord to
  // parameterise along): the straight segment between the ends.
  if (last - first + 1 <= 2 || coincident(s, first, last)) {
    return emitStraight(path, s, first, last, stroke, firstSegment);
  }

  FitParameters u = geoChordLengthParams(s, first, last);
  if (!u) return 0;
  WorldPoint curve[4];
  if (!geoLeastSquaresBezier(s, first, last, u.get(), startTangent, endTangent, curve)) return 0;
  int16_t split = 0;
  double err = geoMaxFitError(s, first, last, curve, u.get(), &split);
  if (err <= tolerance) return geoEmitFittedSegment(path, curve, stroke, firstSegment);

  if (err < limit) {
    for (int pass = 0; pass < kMaxReparameterisations; ++pass) {
      FitParameters better = geoReparameterise(s, first, last, u.get(), curve);
      if (!better) return 0;
      if (!geoLeastSquaresBezier(s, first, last, better.get(), startTangent, endTangent, curve)) return 0;
      err = geoMaxFitError(s, first, last, curve, better.get(), &split);
      u = std::move(better);
      if (err < tolerance) return geoEmitFittedSegment(path, curve, stroke, firstSegment);
    }
  }

  u.reset();
  WorldPoint center;
  geoCenterTangent(s, split, &center);
  if (!fit(path, s, first, split, startTangent, &center, tolerance, stroke, firstSegment)) return 0;
  geoNegate2(&center);
  return fit(path, s, split, last, &center, endTangent, tolerance, stroke, firstSegment);
}

}  // namespace

void geoStartTangent(const WorldPoint* s, int16_t i, WorldPoint* tangent) {
  *tangent = difference(s[i + 1], s[i]);
  geoNormalize2(tangent);
}

void geoEndTangent(const WorldPoint* s, int16_t i, WorldPoint* tangent) {
  *tangent = difference(s[i - 1], s[i]);
  geoNormalize2(tangent);
}

void geoCenterTangent(const WorldPoint* s, int16_t c, WorldPoint* tangent) {
  const WorldPoint back = difference(s[c - 1], s[c]), ahead = difference(s[c], s[c + 1]);
  *tangent = {f32((double{back.x} + ahead.x) * 0.5), f32((double{back.y} + ahead.y) * 0.5)};
  geoNormalize2(tangent);
}

int16_t geoFitBezierCurve(BezierPath* path, const WorldPoint* samples, int16_t first, int16_t last,
                          const WorldPoint* startTangent, const WorldPoint* endTangent, double tolerance,
                          const StrokeAttributes* stroke, int16_t* firstSegment) {
  if (!path || !samples || !stroke || first < 0 || last < first) return 0;
  if (!finiteSamples(samples, first, last)) return 0;
  return fit(path, samples, first, last, startTangent, endTangent, tolerance, stroke, firstSegment);
}

FitParameters geoChordLengthParams(const WorldPoint* s, int16_t first, int16_t last) {
  const int32_t n = last - first + 1;
  if (n < 1) return nullptr;
  FitParameters u = newParams(n);
  if (!u) return nullptr;
  u[0] = 0.0;
  for (int32_t k = 1; k < n; ++k) u[k] = u[k - 1] + geoDistanceF(&s[first + k], &s[first + k - 1]);
  const double total = u[n - 1];
  for (int32_t k = 1; k < n; ++k) u[k] = total > 0.0 ? u[k] / total : static_cast<double>(k) / (n - 1);
  return u;
}

int16_t geoLeastSquaresBezier(const WorldPoint* s, int16_t first, int16_t last, const double* u,
                              const WorldPoint* startTangent, const WorldPoint* endTangent, WorldPoint curve[4]) {
  int32_t n = last - first + 1;
  if (n > kMaxLeastSquaresSamples) n = kMaxLeastSquaresSamples;
  const WorldPoint p0 = s[first], p3 = s[last];
  const double t1x = startTangent->x, t1y = startTangent->y, t2x = endTangent->x, t2y = endTangent->y;
  double c11 = 0.0, c12 = 0.0, c22 = 0.0, x1 = 0.0, x2 = 0.0;
  for (int32_t k = 0; k < n; ++k) {
    const double t = u[k], v = 1.0 - t;
    const double b1 = 3.0 * t * v * v, b2 = 3.0 * t * t * v;
    const double a1x = t1x * b1, a1y = t1y * b1, a2x = t2x * b2, a2y = t2y * b2;
    const double w0 = v * v * v + b1, w3 = b2 + t * t * t;
    const double tx = s[first + k].x - (p0.x * w0 + p3.x * w3);
    const double ty = s[first + k].y - (p0.y * w0 + p3.y * w3);
    c11 += a1x * a1x + a1y * a1y;
    c12 += a1x * a2x + a1y * a2y;
    c22 += a2x * a2x + a2y * a2y;
    x1 += a1x * tx + a1y * ty;
    x2 += a2x * tx + a2y * ty;
  }
  const double det = c11 * c22 - c12 * c12;
  const double detX = x1 * c22 - x2 * c12;
  const double detY = x2 * c11 - x1 * c12;
  double alpha1 = -1.0, alpha2 = -1.0;
  if (std::fabs(det) > 0.0001 && std::fabs(detX) > 0.0001 && std::fabs(detY) > 0.0001) {
    alpha1 = detX / det;
    alpha2 = detY / det;
  }
  if (!(alpha1 >= 0.0 && alpha2 >= 0.0)) {
    straightCurve(p0, p3, curve);
    return 1;
  }
  WorldPoint arm1 = *startTangent, arm2 = *endTangent;
  geoSetLength2(&arm1, alpha1);
  geoSetLength2(&arm2, alpha2);
  curve[0] = p0;
  curve[3] = p3;
  geoAddPointsF(&p0, &arm1, &curve[1]);
  geoAddPointsF(&p3, &arm2, &curve[2]);
  return 1;
}

double geoMaxFitError(const WorldPoint* s, int16_t first, int16_t last, const WorldPoint curve[4], const double* u,
                      int16_t* splitIndex) {
  // The middle of the run, for a run without inner samples.
  *splitIndex = static_cast<int16_t>(first + (last - first + 1) / 2);
  long double worst = 0.0L;
  for (int32_t i = first + 1; i < last; ++i) {
    WorldPoint p;
    geoEvalBezier(3, curve, u[i - first], &p);
    const long double dx = static_cast<long double>(p.x) - s[i].x, dy = static_cast<long double>(p.y) - s[i].y;
    const long double d = dx * dx + dy * dy;
    if (d >= worst) {
      worst = d;
      *splitIndex = static_cast<int16_t>(i);
    }
  }
  return static_cast<double>(worst);
}

FitParameters geoReparameterise(const WorldPoint* s, int16_t first, int16_t last, const double* u,
                                const WorldPoint curve[4]) {
  const int32_t n = last - first + 1;
  FitParameters better = newParams(n);
  if (!better) return nullptr;
  for (int32_t k = 0; k < n; ++k) better[k] = geoNewtonRaphsonRoot(curve, &s[first + k], u[k]);
  return better;
}

double geoNewtonRaphsonRoot(const WorldPoint curve[4], const WorldPoint* sample, double u) {
  WorldPoint d1[3], d2[2], q, q1, q2;
  for (int j = 0; j < 3; ++j) d1[j] = {f32((double{curve[j + 1].x} - curve[j].x) * 3.0), f32((double{curve[j + 1].y} - curve[j].y) * 3.0)};
  for (int j = 0; j < 2; ++j) d2[j] = {f32((double{d1[j + 1].x} - d1[j].x) * 2.0), f32((double{d1[j + 1].y} - d1[j].y) * 2.0)};
  geoEvalBezier(3, curve, u, &q);
  geoEvalBezier(2, d1, u, &q1);
  geoEvalBezier(1, d2, u, &q2);
  const double ex = double{q.x} - sample->x, ey = double{q.y} - sample->y;
  const double numerator = ex * q1.x + ey * q1.y;
  const double denominator = double{q1.x} * q1.x + double{q1.y} * q1.y + ex * q2.x + ey * q2.y;
  if (denominator == 0.0) return u;
  return u - numerator / denominator;
}

void geoEvalBezier(int16_t degree, const WorldPoint* points, double t, WorldPoint* out) {
  if (degree < 0) degree = 0;
  if (degree > 3) degree = 3;
  WorldPoint v[4];
  for (int j = 0; j <= degree; ++j) v[j] = points[j];
  for (int r = 1; r <= degree; ++r) {
    for (int j = 0; j <= degree - r; ++j) {
      v[j] = {f32((1.0 - t) * v[j].x + t * v[j + 1].x), f32((1.0 - t) * v[j].y + t * v[j + 1].y)};
    }
  }
  *out = v[0];
}

int16_t geoEmitFittedSegment(BezierPath* path, const WorldPoint curve[4], const StrokeAttributes* stroke,
                             int16_t* firstSegment) {
  auto flat = [](const WorldPoint& p) { return Point3{p.x, p.y, 0.0f}; };
  try {
    if (firstSegment && *firstSegment) {
      if (path->segments.empty()) path->segments.push_back(PathSegment{});
      geoSetPathSegmentPoints(path, 0, &curve[0], &curve[1], &curve[2], &curve[3]);
      path->segments[0].stroke = *stroke;
      *firstSegment = 0;
      return 1;
    }
    path->segments.push_back({0, *stroke, flat(curve[1]), flat(curve[2]), flat(curve[3]), kSegmentFlagSmooth});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}
