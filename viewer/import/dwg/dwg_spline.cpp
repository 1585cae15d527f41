// Splines to Bezier paths: degree-1 splines become straight segments, every
// other spline is cut at its knots into cubic segments, subdivided until
// they lie within the tolerance of the curve.

#include <algorithm>
#include <cmath>
#include <vector>

#include "viewer/import/dwg/dwg_context.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"

namespace {

// Turns spline data into one Bezier path, or into a plain line through the fit points when no path
// results. dwgBSplinePath checks the data, lifts the control points to homogeneous coordinates and
// walks the knot spans in rising order; evaluate supplies points and derivatives, cubicSpan fits
// and halves cubics, and an Emitter appends the pieces to a shared path. Each piece has to start
// where the last one ended, so the order of the calls matters. Coordinates stay unscaled doubles
// until toPoint scales them and rounds to float.
struct Vec4 {
  double x = 0, y = 0, z = 0, w = 0;
};

struct BSplineCurve {
  int p = 0;                  // degree
  int n = 0;                  // index of the last control point
  std::vector<Vec4> control;  // homogeneous: (w x, w y, w z, w)
  std::vector<double> knots;
  double t0 = 0, t1 = 0;
};

// The point and first derivative of the curve at u on knot span `span`.
void evaluate(const BSplineCurve& c, int span, double u, double out[3], double d[3]) {
  // The span must lie between p and the last control point's index, since control points span - p
  // to span are read. Column j of ndu holds the basis functions of degree j on and above the
  // diagonal, with knot differences below it, so one pass yields degrees p and p - 1.
  const int p = c.p;
  std::vector<double> left(size_t(p) + 1), right(size_t(p) + 1);
  // Basis functions of degree p and p - 1 (Cox-de Boor, triangular).
  std::vector<std::vector<double>> ndu(size_t(p) + 1, std::vector<double>(size_t(p) + 1));
  ndu[0][0] = 1.0;
  for (int j = 1; j <= p; ++j) {
    left[size_t(j)] = u - c.knots[size_t(span + 1 - j)];
    right[size_t(j)] = c.knots[size_t(span + j)] - u;
    double saved = 0.0;
    for (int r = 0; r < j; ++r) {
      ndu[size_t(j)][size_t(r)] = right[size_t(r + 1)] + left[size_t(j - r)];
      const double den = ndu[size_t(j)][size_t(r)];
      const double temp = den != 0 ? ndu[size_t(r)][size_t(j - 1)] / den : 0.0;
      ndu[size_t(r)][size_t(j)] = saved + right[size_t(r + 1)] * temp;
      saved = left[size_t(j - r)] * temp;
    }
    ndu[size_t(j)][size_t(j)] = saved;
  }
  Vec4 a, da;
  for (int r = 0; r <= p; ++r) {
    const Vec4& q = c.control[size_t(span - p + r)];
    const double N = ndu[size_t(r)][size_t(p)];
    // The derivative of the basis: p (N[r-1,p-1] / (k[s+r] - k[s+r-p]) - N[r,p-1] / (k[s+r+1] - k[s+r+1-p])).
    double dN = 0;
    if (r >= 1) {
      const double den = c.knots[size_t(span + r)] - c.knots[size_t(span + r - p)];
      if (den != 0) dN += ndu[size_t(r - 1)][size_t(p - 1)] / den;
    }
    if (r <= p - 1) {
      const double den = c.knots[size_t(span + r + 1)] - c.knots[size_t(span + r + 1 - p)];
      if (den != 0) dN -= ndu[size_t(r)][size_t(p - 1)] / den;
    }
    dN *= p;
    a.x += N * q.x, a.y += N * q.y, a.z += N * q.z, a.w += N * q.w;
    da.x += dN * q.x, da.y += dN * q.y, da.z += dN * q.z, da.w += dN * q.w;
  }
  const double w = a.w != 0 ? a.w : 1.0;
  out[0] = a.x / w, out[1] = a.y / w, out[2] = a.z / w;
  // Quotient rule for the projected curve: with C = A / w, C' = (A' - w' C) / w.
  d[0] = (da.x - da.w * out[0]) / w, d[1] = (da.y - da.w * out[1]) / w, d[2] = (da.z - da.w * out[2]) / w;
}

Point3 toPoint(const double v[3], double f) { return Point3{float(v[0] * f), float(v[1] * f), float(v[2] * f)}; }

// The first segment creates the path; later ones append only their control points and end, so
// their start is ignored. After a failure ok stays false, and the partial path remains for the
// caller to delete.
struct Emitter {
  Handle path = nullptr;
  StrokeAttributes stroke{};
  bool ok = true;
  void segment(const Point3& s, const Point3& c1, const Point3& c2, const Point3& e, int32_t flag) {
    if (!ok) return;
    if (!path) {
      path = objNewBezierPath(&s, &c1, &c2, &e, &stroke, flag, flag);
      ok = path != nullptr;
    } else {
      ok = objAppendPathSegment(path, kAppendAtEnd, &c1, &c2, &e, &stroke, flag) == resOk;
    }
  }
};

void cubicSpan(const BSplineCurve& c, int span, double a, double b, double scale, int depth, Emitter* out) {
  double pa[3], da[3], pb[3], db[3];
  evaluate(c, span, a, pa, da);
  evaluate(c, span, b, pb, db);
  // A cubic Bezier's end derivatives are three times its first and last control legs, so a third
  // of the parameter length times the curve's derivative matches both end tangents.
  const double h = (b - a) / 3.0;
  const double c1[3] = {pa[0] + h * da[0], pa[1] + h * da[1], pa[2] + h * da[2]};
  const double c2[3] = {pb[0] - h * db[0], pb[1] - h * db[1], pb[2] - h * db[2]};
  // The departure of the cubic from the curve at three inner parameters.
  const double size = std::hypot(pb[0] - pa[0], pb[1] - pa[1], pb[2] - pa[2]) * scale;
  // Both sizes are measured after scaling. A chord of 50 allows 0.005, while a chord of 5 would
  // give 0.0005 and gets the floor of 0.001.
  const double tolerance = std::max(0.0001 * size, 0.001);
  double worst = 0;
  for (double s : {0.25, 0.5, 0.75}) {
    double q[3], dq[3];
    evaluate(c, span, a + (b - a) * s, q, dq);
    const double t = 1 - s;
    double bz[3];
    for (int i = 0; i < 3; ++i)
      bz[i] = t * t * t * pa[i] + 3 * t * t * s * c1[i] + 3 * t * s * s * c2[i] + s * s * s * pb[i];
    worst = std::max(worst, std::hypot(bz[0] - q[0], bz[1] - q[1], bz[2] - q[2]) * scale);
  }
  // Ten halvings bound one knot span to 1024 segments even if the tolerance is not met. The left
  // half goes first because segments are appended in drawing order.
  if (worst > tolerance && depth < 10) {
    const double m = (a + b) / 2;
    cubicSpan(c, span, a, m, scale, depth + 1, out);
    cubicSpan(c, span, m, b, scale, depth + 1, out);
    return;
  }
  out->segment(toPoint(pa, scale), toPoint(c1, scale), toPoint(c2, scale), toPoint(pb, scale), 0);
}

void fitPoints(DwgImportContext* c, const KitEntityHeader* h, const KitSplineData* d) {
  // Fewer than two points draw nothing. If a later point cannot be appended, the whole line is
  // deleted and nothing is added.
  if (d->fitPoints.size() < 2) return;
  const StrokeAttributes stroke = dwgAttributeTriple(c, h);
  const Point3 a = dwgScaled(d->fitPoints[0], c->scale), b = dwgScaled(d->fitPoints[1], c->scale);
  Handle l = objNewLine(&a, &b, &stroke);
  if (!l) return;
  for (size_t i = 2; i < d->fitPoints.size(); ++i) {
    const Point3 p = dwgScaled(d->fitPoints[i], c->scale);
    if (objAppendPoint(l, kAppendAtEnd, &p, &stroke) != resOk) return dwgDeleteList(&l);
  }
  dwgAddObject(c, h, l);
}

}  // namespace

// Returns null for unusable data, for a failed segment and also when no span is long enough to
// draw. A cubic with 4 control points needs 4 + 3 + 1 = 8 knots.
Handle dwgBSplinePath(int p, const std::vector<double>& knots, const std::vector<KitPoint>& controls,
                      const std::vector<double>& weights, bool rationalFlag, double scale,
                      const StrokeAttributes& stroke) {
  const size_t nc = controls.size();
  if (p < 1 || nc < size_t(p) + 1 || knots.size() != nc + size_t(p) + 1) return nullptr;
  for (size_t i = 1; i < knots.size(); ++i)
    if (!(knots[i] >= knots[i - 1])) return nullptr;  // decreasing or not a number
  BSplineCurve curve;
  curve.p = p;
  curve.n = int(nc) - 1;
  curve.knots = knots;
  const bool rational = rationalFlag && weights.size() == nc;
  bool uniform = true;
  for (size_t i = 0; rational && i < nc; ++i) uniform = uniform && std::fabs(weights[i] - weights[0]) < 0.0001;
  for (size_t i = 0; i < nc; ++i) {
    // Equal weights cancel out in the division, so weights 2, 2, 2 are replaced by 1. Weights are
    // also ignored when their number differs from that of the control points.
    const double w = rational && !uniform ? weights[i] : 1.0;
    if (!(w > 0)) return nullptr;
    const KitPoint& q = controls[i];
    curve.control.push_back(Vec4{q.x * w, q.y * w, q.z * w, w});
  }
  // The parameter range: the knots at the ends of the clamped part.
  curve.t0 = curve.knots[size_t(p)];
  curve.t1 = curve.knots[nc];
  Emitter out;
  out.stroke = stroke;
  const bool polyline = p == 1 && (!rational || uniform);
  for (int span = p; span < int(nc) && out.ok; ++span) {
    const double a = curve.knots[size_t(span)], b = curve.knots[size_t(span) + 1];
    // Repeated knots give spans without length, which are skipped: knots 0 0 0 0 1 1 1 1 of a
    // cubic leave one span from 0 to 1.
    if (b - a < 1e-07) continue;
    if (polyline) {
      double pa[3], pb[3], dd[3];
      evaluate(curve, span, a, pa, dd);
      evaluate(curve, span, b, pb, dd);
      const Point3 s = toPoint(pa, scale), e = toPoint(pb, scale);
      const Point3 c1{s.x + (e.x - s.x) / 3, s.y + (e.y - s.y) / 3, s.z + (e.z - s.z) / 3};
      const Point3 c2{s.x + 2 * (e.x - s.x) / 3, s.y + 2 * (e.y - s.y) / 3, s.z + 2 * (e.z - s.z) / 3};
      out.segment(s, c1, c2, e, 1);
    } else {
      cubicSpan(curve, span, a, b, scale, 0, &out);
    }
  }
  if (!out.ok) {
    dwgDeleteList(&out.path);
    return nullptr;
  }
  return out.path;
}

void dwgConvertSpline(DwgImportContext* c, const KitEntityHeader* h, const KitSplineData* d) {
  // A spline whose data make no curve is drawn through its fit points.
  if (Handle path = dwgBSplinePath(d->degree, d->knots, d->controlPoints, d->weights, (d->flags & 4) != 0, c->scale,
                                   dwgAttributeTriple(c, h)))
    dwgAddObject(c, h, path);
  else
    fitPoints(c, h, d);
}
