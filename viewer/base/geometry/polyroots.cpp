/*
 * Finds real roots of polynomials whose coefficients are stored lowest power first.
 * geoSolvePolynomial trims tiny leading coefficients and then picks a route by degree: a closed
 * form for degree 2, 3 or an even quartic, otherwise repeated Newton searches. Each successful
 * search divides its root out of the caller's polynomial, so the next one works on a lower degree
 * and starts from the root just found. Only the Newton route uses the guess and the lower bound.
 */
#include "viewer/base/geometry/polyroots.h"

#include <algorithm>
#include <cmath>

#include "viewer/base/geometry/rounding.h"
#include "viewer/base/result.h"

namespace {

double r5(double x) { return geoRoundToDecimals(x, 5); }
double r6(double x) { return geoRoundToDecimals(x, 6); }
double r7(double x) { return geoRoundToDecimals(x, 7); }
double r8(double x) { return geoRoundToDecimals(x, 8); }
double r10(double x) { return geoRoundToDecimals(x, 10); }

// Filling the slots first lets the closed forms return early or write fewer roots, with the rest
// already marked as having none.
void clearSlots(PolynomialRoots* roots, int32_t count) {
  roots->count = count;
  std::fill_n(roots->r, count, kNoRoot);
}

// std::pow gives NaN for a negative base with a fractional exponent, so the sign is handled
// outside it.
double cubeRoot(double v) { return v >= 0.0 ? std::pow(v, 1.0 / 3.0) : -std::pow(-v, 1.0 / 3.0); }

}  // namespace

double geoDeflatePolynomial(Polynomial* quotient, const Polynomial* poly, double x) {
  const int32_t count = poly->count;
  if (count < 2) return 0.0;
  // For t^2 - 3t + 2 at x = 1, v runs 1, -2, 0: the quotient is t - 2 and the returned remainder 0
  // equals p(1).
  double v = poly->a[count - 1];
  for (int32_t m = count - 2; m >= 0; --m) {
    quotient->a[m] = v;
    v = v * x + poly->a[m];
  }
  return v;
}

double geoNewtonRoot(Polynomial* poly, Polynomial* work1, Polynomial* work2, double guess, const double* lowerBound) {
  // The solver passes the previous result as the guess, so after one failed search the remaining
  // slots end here at once.
  if (guess == kNoRoot) return kNoRoot;
  if (poly->count <= 2) {
    if (poly->count < 2 || poly->a[1] == 0.0) return kNoRoot;
    const double r = r7(-poly->a[0] / poly->a[1]);
    if (lowerBound && r <= *lowerBound) return kNoRoot;
    return r;
  }
  double x = guess;
  bool first = true;
  for (int step = 0; step < 400; ++step) {
    const double f = geoDeflatePolynomial(work1, poly, x);
    // Since p(t) = (t - x) q(t) + p(x), the quotient's value at x is the derivative p'(x), which
    // saves forming the derivative separately.
    const double slope = geoDeflatePolynomial(work2, work1, x);
    // A nearly flat slope would throw the Newton step far away, so x is nudged slightly and the
    // step retried.
    if (std::fabs(slope) < 1e-7) {
      x -= 1e-7;
      continue;
    }
    const double x1 = r7(x - f / slope);
    if (std::fabs(x1 - x) < 1e-7) {
      // Found: divide the root out, p(t) / (t - x1).
      geoDeflatePolynomial(work1, poly, x1);
      // The root is removed before the bound check below, so poly loses it even when it is then
      // rejected.
      const int32_t n = poly->count - 1;
      std::copy_n(work1->a, n, poly->a);
      poly->count = n;
      work1->count -= 1;
      work2->count -= 1;
      if (lowerBound && x1 <= *lowerBound) return kNoRoot;
      return x1;
    }
    if (lowerBound && x1 <= *lowerBound) {
      // This gives a negative bound some slack: with -1, an iterate below -10 ends the search,
      // while one between -10 and -1 is tolerated once and after that must be rising.
      if (10.0 * *lowerBound > x1) return kNoRoot;
      if (first) first = false;
      else if (!(x1 > x)) return kNoRoot;
    }
    x = x1;
  }
  return kNoRoot;
}

int16_t geoSolvePolynomial(Polynomial* poly, double* guess, const double* lowerBound, PolynomialRoots* roots) {
  if (poly->count > kMaxPolynomialDegree + 1) {
    roots->count = 0;
    return resBadArgument;
  }
  while (poly->count > 0 && std::fabs(poly->a[poly->count - 1]) < 1e-7) --poly->count;
  // After trimming, the leading coefficient is not below 1e-7 in magnitude, which the closed forms
  // need because they divide by it.
  const int32_t d = poly->count - 1;
  if (d <= 0) {
    roots->count = 0;
    return 1;
  }
  if (d == 2) return geoSolveQuadratic(poly, roots);
  if (d == 3) return geoSolveCubic(poly, roots);
  if (d == 4 && poly->a[1] == 0.0 && poly->a[3] == 0.0) return geoSolveBiquadratic(poly, roots);

  Polynomial work1{}, work2{};
  work1.count = d;
  work2.count = d - 1;
  roots->count = d;
  for (int32_t i = 0; i < d; ++i) {
    const double r = r6(geoNewtonRoot(poly, &work1, &work2, *guess, lowerBound));
    *guess = r;
    roots->r[i] = r;
  }
  return 0;
}

int16_t geoSolveQuadratic(const Polynomial* poly, PolynomialRoots* roots) {
  clearSlots(roots, 2);
  const double a0 = poly->a[0], a1 = poly->a[1], a2 = poly->a[2];
  double disc = r8(r8(a1 * a1) - r8(4.0 * a2 * a0));
  if (disc < 0.0) {
    // A slightly negative discriminant is taken as rounding noise around a double root: t^2 - 2t +
    // 1.0004 gives -0.0016 and yields 1 twice.
    if (-disc >= 0.002) return 0;
    disc = 0.0;
  }
  const double s = std::sqrt(disc);
  roots->r[0] = (s - a1) / (2.0 * a2);
  roots->r[1] = (-s - a1) / (2.0 * a2);
  return 0;
}

int16_t geoSolveCubic(const Polynomial* poly, PolynomialRoots* roots) {
  clearSlots(roots, 3);
  const double a3 = poly->a[3];
  const double b = r10(poly->a[2] / a3), c = r10(poly->a[1] / a3), d = r10(poly->a[0] / a3);
  // Substituting t = y - b/3 removes the square term and leaves y^3 + p y + q = 0. For t^3 - 6t^2
  // + 11t - 6 this gives p = -1 and q = 0, so y is -1, 1 and 0, and adding 2 back gives the roots
  // 1, 3 and 2.
  const double p = r10((3.0 * c - b * b) * (1.0 / 3.0));
  const double q = r10(2.0 * b * b * b * (1.0 / 27.0) - b * c * (1.0 / 3.0) + d);

  double y[3];
  int found = 0;
  if (std::fabs(p) <= 0.0001) {
    y[found++] = -cubeRoot(q);
  } else {
    double m = r10(std::sqrt(std::fabs(p) * (1.0 / 3.0)));
    // Giving m the sign of q keeps w from being negative, so one formula per branch covers both
    // signs of q.
    if (q < 0.0) m = -m;
    const double w = r10(q / (2.0 * m * m * m));
    if (p < 0.0 && r10(p * p * p * (1.0 / 27.0) + q * q * 0.25) <= 0.0) {
      // Three real roots; rounding may push w just outside -1 .. 1.
      const double theta = std::acos(std::clamp(w, -1.0, 1.0));
      y[found++] = -2.0 * m * std::cos(theta / 3.0);
      y[found++] = -2.0 * m * std::cos((theta + 2.0 * M_PI) / 3.0);
      y[found++] = -2.0 * m * std::cos((theta + 4.0 * M_PI) / 3.0);
    } else if (p < 0.0) {
      y[found++] = -2.0 * m * std::cosh(geoAcosh(w) / 3.0);
    } else {
      y[found++] = -2.0 * m * std::sinh(geoAsinh(w) / 3.0);
    }
  }
  for (int i = 0; i < found; ++i) roots->r[i] = r6(y[i] - b / 3.0);
  return 0;
}

int16_t geoSolveBiquadratic(const Polynomial* poly, PolynomialRoots* roots) {
  clearSlots(roots, 4);
  const double a0 = poly->a[0], a2 = poly->a[2], a4 = poly->a[4];
  double disc = r5(a2 * a2 - 4.0 * a4 * a0);
  if (disc < 0.0) {
    if (-disc >= 0.0001) return 0;
    disc = 0.0;
  }
  const double s = std::sqrt(disc);
  const double u[2] = {(s - a2) / (2.0 * a4), (-s - a2) / (2.0 * a4)};
  int slot = 0;
  for (double v : u) {
    // A negative square has no real root; the negated test drops NaN too. For t^4 - 5t^2 + 4 the
    // squares 4 and 1 give 2, -2, 1, -1, while a zero square fills one slot, not two.
    if (!(v >= 0.0)) continue;
    const double r = std::sqrt(v);
    roots->r[slot++] = r;
    if (r != 0.0) roots->r[slot++] = -r;
  }
  return 0;
}

double geoAsinh(double x) {
  const double a = std::fabs(x);
  // Near zero asinh(x) is practically x, so the logarithm is skipped. Working on the magnitude
  // avoids cancellation for negative x.
  const double v = a > 0.0001 ? std::log(a + std::sqrt(a * a + 1.0)) : a;
  return x < 0.0 ? -v : v;
}

// Needs |x| >= 1; closer to zero the square root is NaN.
double geoAcosh(double x) { return std::log(std::fabs(x) + std::sqrt(x * x - 1.0)); }
