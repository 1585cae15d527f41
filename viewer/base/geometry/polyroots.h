#pragma once
// The root finder of the viewer: closed forms for quadratics, cubics and even
// quartics, Newton iteration with deflation for every other degree up to 10.
// Intermediate values are rounded to fixed numbers of decimals at each stage.
// -9999 stands for "no root", in a result slot and as a start guess.

#include <cstdint>

constexpr double kNoRoot = -9999.0;
constexpr int kMaxPolynomialDegree = 10;

// count coefficients a0, a1, ... (a_k belongs to t^k, lowest power first).
// The solver lowers count in place when it trims or deflates.
struct Polynomial {
  int32_t count;
  double a[kMaxPolynomialDegree + 1];
};

// count root slots: 2 for a quadratic, 3 for a cubic, 4 for an even quartic,
// the degree otherwise. A slot holding -9999 has no root.
struct PolynomialRoots {
  int32_t count;
  double r[kMaxPolynomialDegree];
};

// 1 when nothing is left to solve (degree 0 or less after trimming; roots.count
// is then 0), otherwise 0. -127 for a record of more than 11 coefficients.
// The guess is updated with each root found; lowerBound (when given) rejects
// roots at or below it.
int16_t geoSolvePolynomial(Polynomial* poly, double* guess, const double* lowerBound, PolynomialRoots* roots);
int16_t geoSolveQuadratic(const Polynomial* poly, PolynomialRoots* roots);
int16_t geoSolveCubic(const Polynomial* poly, PolynomialRoots* roots);
int16_t geoSolveBiquadratic(const Polynomial* poly, PolynomialRoots* roots);  // a0 + a2 t^2 + a4 t^4
// One root by Newton iteration from guess, or -9999; on success poly is deflated
// by it and the counts of poly, work1 and work2 drop by one. work1 and work2
// hold degree and degree - 1 coefficients on entry.
double geoNewtonRoot(Polynomial* poly, Polynomial* work1, Polynomial* work2, double guess, const double* lowerBound);
// Horner's scheme: returns p(x) and stores p(t) / (t - x) into quotient's
// coefficients (its count is the caller's); 0 when count < 2.
double geoDeflatePolynomial(Polynomial* quotient, const Polynomial* poly, double x);
double geoAsinh(double x);
double geoAcosh(double x);
