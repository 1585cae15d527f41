#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "viewer/base/geometry/polyroots.h"

namespace {

Polynomial poly(std::initializer_list<double> coefficients) {
  Polynomial p{};
  p.count = static_cast<int32_t>(coefficients.size());
  std::copy(coefficients.begin(), coefficients.end(), p.a);
  return p;
}

std::vector<double> slots(const PolynomialRoots& r) { return {r.r, r.r + r.count}; }

std::vector<double> sorted(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v;
}

TEST(PolynomialRoots, ClosedFormsTable) {
  struct Case {
    Polynomial p;
    std::vector<double> roots;  // in slot order
    bool anyOrder;
  };
  const Case cases[] = {
      {poly({-1, 0, 1}), {1, -1}, false},                       // t^2 - 1
      {poly({0.001, 0, 1}), {kNoRoot, kNoRoot}, false},         // D = -0.004: none
      {poly({0.00025, 0, 1}), {0, 0}, false},                   // D = -0.001: a double root 0
      {poly({-6, 11, -6, 1}), {1, 2, 3}, true},                 // (t-1)(t-2)(t-3)
      {poly({-1, 0, 0, 1}), {1, kNoRoot, kNoRoot}, false},      // t^3 - 1
      {poly({0, 0, 0, 1}), {0, kNoRoot, kNoRoot}, false},       // t^3
      {poly({-8, 0, 0, 2}), {1.587401, kNoRoot, kNoRoot}, false},  // t^3 = 4: p = 0, q < 0
      {poly({2, 3, 0, 1}), {-0.596072, kNoRoot, kNoRoot}, false},  // p > 0: one real root
      {poly({-4, 3, -1, 1}), {1.222495, kNoRoot, kNoRoot}, false},  // p > 0 again
      {poly({4, 0, -5, 0, 1}), {2, -2, 1, -1}, false},          // t^4 - 5t^2 + 4
      {poly({0, 0, -1, 0, 1}), {1, -1, 0, kNoRoot}, false},     // t^4 - t^2: root 0 once
      {poly({1, 0, 1, 0, 1}), {kNoRoot, kNoRoot, kNoRoot, kNoRoot}, false},
  };
  for (const Case& c : cases) {
    Polynomial p = c.p;
    double guess = 0;
    PolynomialRoots r{};
    EXPECT_EQ(geoSolvePolynomial(&p, &guess, nullptr, &r), 0);
    const std::vector<double> got = c.anyOrder ? sorted(slots(r)) : slots(r);
    ASSERT_EQ(got.size(), c.roots.size());
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.roots[i], 1e-6) << "slot " << i;
  }
}

TEST(PolynomialRoots, CubicRootsAreExactToSixDecimals) {
  Polynomial p = poly({-6, 11, -6, 1});
  PolynomialRoots r{};
  geoSolveCubic(&p, &r);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(r.r[i], std::round(r.r[i])) << r.r[i];
  // A three-root cubic whose w lands on the edge of -1..1 by rounding: a double root.
  Polynomial d = poly({4, -8, 5, -1});  // -(t-1)(t-2)^2
  geoSolveCubic(&d, &r);
  const std::vector<double> got = sorted(slots(r));
  EXPECT_NEAR(got[0], 1, 1e-5);
  EXPECT_NEAR(got[1], 2, 1e-3);
  EXPECT_NEAR(got[2], 2, 1e-3);
}

TEST(PolynomialRoots, TrimmingAndNothingToSolve) {
  Polynomial p = poly({-1, 0, 1, 1e-8});  // solved as the quadratic
  double guess = 0;
  PolynomialRoots r{};
  EXPECT_EQ(geoSolvePolynomial(&p, &guess, nullptr, &r), 0);
  EXPECT_EQ(p.count, 3);
  EXPECT_EQ(r.count, 2);
  EXPECT_EQ(r.r[0], 1);

  Polynomial zeros = poly({0, 0, 0, 0});
  EXPECT_EQ(geoSolvePolynomial(&zeros, &guess, nullptr, &r), 1);
  EXPECT_EQ(r.count, 0);
  EXPECT_EQ(zeros.count, 0);
  Polynomial constant = poly({5});
  EXPECT_EQ(geoSolvePolynomial(&constant, &guess, nullptr, &r), 1);
  EXPECT_EQ(r.count, 0);
  Polynomial tooLong{};
  tooLong.count = 12;
  EXPECT_EQ(geoSolvePolynomial(&tooLong, &guess, nullptr, &r), -127);
  EXPECT_EQ(r.count, 0);
}

TEST(PolynomialRoots, LinearNewton) {
  struct Case {
    double guess;
    bool bounded;
    double bound, root;
  };
  const Case cases[] = {{0, false, 0, 0.5}, {0, true, 0.5, kNoRoot}, {0, true, 0.4, 0.5}, {kNoRoot, false, 0, kNoRoot}};
  for (const Case& c : cases) {
    Polynomial p = poly({-1, 2}), w1{}, w2{};
    EXPECT_EQ(geoNewtonRoot(&p, &w1, &w2, c.guess, c.bounded ? &c.bound : nullptr), c.root);
    EXPECT_EQ(p.count, 2);  // not deflated
  }
  Polynomial flat = poly({3, 0}), w1{}, w2{};
  EXPECT_EQ(geoNewtonRoot(&flat, &w1, &w2, 0, nullptr), kNoRoot);
}

TEST(PolynomialRoots, NewtonWithDeflationForHigherDegrees) {
  // (t-1)(t-2)(t-3)(t-4)(t-5) = t^5 - 15t^4 + 85t^3 - 225t^2 + 274t - 120
  Polynomial p = poly({-120, 274, -225, 85, -15, 1});
  double guess = 0;
  PolynomialRoots r{};
  EXPECT_EQ(geoSolvePolynomial(&p, &guess, nullptr, &r), 0);
  ASSERT_EQ(r.count, 5);
  const std::vector<double> got = sorted(slots(r));
  for (int i = 0; i < 5; ++i) EXPECT_NEAR(got[i], i + 1, 1e-5);
  EXPECT_EQ(p.count, 2);  // deflated down to the last linear factor
  EXPECT_EQ(guess, r.r[4]);

  // A biquadratic form with odd terms goes through Newton: t^4 - 1 + t^3 - t = (t^2 - 1)(t^2 + t + 1).
  Polynomial q = poly({-1, -1, 0, 1, 1});
  guess = 0.5;
  EXPECT_EQ(geoSolvePolynomial(&q, &guess, nullptr, &r), 0);
  ASSERT_EQ(r.count, 4);
  const std::vector<double> found = sorted(slots(r));
  EXPECT_EQ(std::count(found.begin(), found.end(), kNoRoot), 2);
  EXPECT_NEAR(found[2], -1, 1e-5);
  EXPECT_NEAR(found[3], 1, 1e-5);
}

TEST(PolynomialRoots, NoSearchFromTheNoRootGuessAndNaNTerminates) {
  Polynomial p = poly({-120, 274, -225, 85, -15, 1});
  double guess = kNoRoot;
  PolynomialRoots r{};
  EXPECT_EQ(geoSolvePolynomial(&p, &guess, nullptr, &r), 0);
  for (int i = 0; i < r.count; ++i) EXPECT_EQ(r.r[i], kNoRoot);
  EXPECT_EQ(p.count, 6);

  Polynomial n = poly({NAN, 1, 0, 0, 0, 1});
  guess = 0;
  geoSolvePolynomial(&n, &guess, nullptr, &r);
  EXPECT_EQ(r.r[0], kNoRoot);
}

TEST(PolynomialRoots, DeflationAndHyperbolicHelpers) {
  const Polynomial p = poly({-6, 11, -6, 1});
  Polynomial q{};
  EXPECT_EQ(geoDeflatePolynomial(&q, &p, 1), 0);
  EXPECT_EQ(q.a[0], 6);  // t^2 - 5t + 6
  EXPECT_EQ(q.a[1], -5);
  EXPECT_EQ(q.a[2], 1);
  EXPECT_EQ(geoDeflatePolynomial(&q, &p, 4), 6);
  const Polynomial constant = poly({5});
  EXPECT_EQ(geoDeflatePolynomial(&q, &constant, 3), 0.0);

  EXPECT_NEAR(geoAsinh(1.5), std::asinh(1.5), 1e-12);
  EXPECT_NEAR(geoAsinh(-1.5), -std::asinh(1.5), 1e-12);
  EXPECT_EQ(geoAsinh(0.00005), 0.00005);
  EXPECT_EQ(geoAsinh(-0.00005), -0.00005);
  EXPECT_NEAR(geoAcosh(2), std::acosh(2), 1e-12);
  EXPECT_NEAR(geoAcosh(-2), std::acosh(2), 1e-12);
}

}  // namespace
