// Contour walking and flattening of glyph outlines.

#include "platform/win32/fonts/font_contours.h"

#include <algorithm>
#include <cmath>

namespace {

FntPoint mid(FntPoint a, FntPoint b) { return FntPoint{(a.x + b.x) / 2, (a.y + b.y) / 2}; }

int kind(char tag) { return FT_CURVE_TAG(tag); }

class Flattener : public FntSegmentSink {
 public:
  explicit Flattener(double tolerance) : tol_(tolerance) {}
  std::vector<std::vector<FntPoint>> polygons;
  void begin(FntPoint s) override {
    polygons.push_back({s});
    cur_ = s;
  }
  void line(FntPoint to) override { add(to); }
  void conic(FntPoint c, FntPoint to) override {
    int n = steps(std::hypot(cur_.x - 2 * c.x + to.x, cur_.y - 2 * c.y + to.y));
    FntPoint p0 = cur_;
    for (int i = 1; i <= n; ++i) {
      double t = static_cast<double>(i) / n, u = 1 - t;
      add(FntPoint{u * u * p0.x + 2 * u * t * c.x + t * t * to.x, u * u * p0.y + 2 * u * t * c.y + t * t * to.y});
    }
  }
  void cubic(FntPoint c1, FntPoint c2, FntPoint to) override {
    double dd = std::max(std::hypot(cur_.x - 2 * c1.x + c2.x, cur_.y - 2 * c1.y + c2.y),
                         std::hypot(c1.x - 2 * c2.x + to.x, c1.y - 2 * c2.y + to.y));
    int n = steps(dd * 1.5);
    FntPoint p0 = cur_;
    for (int i = 1; i <= n; ++i) {
      double t = static_cast<double>(i) / n, u = 1 - t;
      double a = u * u * u, b = 3 * u * u * t, cc = 3 * u * t * t, d = t * t * t;
      add(FntPoint{a * p0.x + b * c1.x + cc * c2.x + d * to.x, a * p0.y + b * c1.y + cc * c2.y + d * to.y});
    }
  }
  void end() override {}

 private:
  // Segments for a curve whose second difference is `dd` pixels.
  int steps(double dd) const { return std::clamp(static_cast<int>(std::ceil(std::sqrt(dd / (4 * tol_)))), 1, 64); }
  void add(FntPoint p) {
    polygons.back().push_back(p);
    cur_ = p;
  }
  double tol_;
  FntPoint cur_{0, 0};
};

}  // namespace

FntContours fntMapContours(const FntOutline& o, double a, double b, double c, double d, double e, double f) {
  FntContours out;
  out.points.reserve(o.points.size());
  for (const FT_Vector& v : o.points) {
    double x = v.x / 64.0, y = v.y / 64.0;
    out.points.push_back(FntPoint{a * x + c * y + e, b * x + d * y + f});
  }
  out.tags = o.tags;
  out.ends = o.contourEnds;
  return out;
}

void fntWalkContours(const FntContours& cs, FntSegmentSink& sink) {
  size_t first = 0;
  for (short endIndex : cs.ends) {
    size_t last = static_cast<size_t>(endIndex);
    if (last >= cs.points.size() || last < first) break;
    size_t n = last - first + 1;
    if (n < 2) {
      first = last + 1;
      continue;
    }
    auto P = [&](size_t i) { return cs.points[first + i % n]; };
    auto T = [&](size_t i) { return kind(cs.tags[first + i % n]); };
    // Start on an on-curve point; a contour of only conic controls starts between two of them.
    size_t s = n;
    for (size_t i = 0; i < n; ++i)
      if (T(i) == FT_CURVE_TAG_ON) {
        s = i;
        break;
      }
    FntPoint start;
    size_t i0;
    if (s == n) {
      start = mid(P(n - 1), P(0));
      i0 = 0;  // walk every point, then return to the start
    } else {
      start = P(s);
      i0 = s + 1;
    }
    sink.begin(start);
    size_t count = s == n ? n : n - 1;
    size_t k = 0;
    while (k < count) {
      size_t i = i0 + k;
      if (T(i) == FT_CURVE_TAG_ON) {
        sink.line(P(i));
        ++k;
      } else if (T(i) == FT_CURVE_TAG_CONIC) {
        FntPoint c = P(i);
        FntPoint to = (k + 1 < count) ? P(i + 1) : start;
        bool nextOn = k + 1 >= count || T(i + 1) == FT_CURVE_TAG_ON;
        if (nextOn) {
          sink.conic(c, to);
          k += 2;
        } else {
          sink.impliedConic(c, mid(c, to));
          ++k;
        }
      } else {  // cubic: two controls and an end point
        FntPoint c1 = P(i);
        FntPoint c2 = k + 1 < count ? P(i + 1) : start;
        FntPoint to = k + 2 < count ? P(i + 2) : start;
        sink.cubic(c1, c2, to);
        k += 3;
      }
    }
    // An explicit closing line when the walk ended elsewhere than at the start.
    sink.end();
    first = last + 1;
  }
}

std::vector<std::vector<FntPoint>> fntFlatten(const FntContours& contours, double tolerance) {
  Flattener f(tolerance);
  fntWalkContours(contours, f);
  return std::move(f.polygons);
}
