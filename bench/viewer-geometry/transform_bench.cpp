#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/rect.h"

namespace {

constexpr size_t kPoints = 1'000'000;

const std::vector<WorldPoint>& points() {
  static const std::vector<WorldPoint> pts = [] {
    std::mt19937 rng(42);
    std::uniform_real_distribution<float> d(-500.0f, 500.0f);
    std::vector<WorldPoint> v(kPoints);
    for (WorldPoint& p : v) p = {d(rng), d(rng)};
    return v;
  }();
  return pts;
}

Matrix3 sampleMatrix() {
  Matrix3 m;
  geoIdentityMatrix3(&m);
  geoRotateMatrix3(&m, 0.3);
  geoScaleMatrix3(&m, 2.0, 1.5);
  geoTranslateMatrix3(&m, 10.0, -20.0);
  return m;
}

void BM_Matrix3TransformAndBound(benchmark::State& state) {
  const std::vector<WorldPoint>& in = points();
  std::vector<WorldPoint> out(in.size());
  const Matrix3 m = sampleMatrix();
  for (auto _ : state) {
    WorldRect bounds;
    geoResetRect(&bounds);
    for (size_t i = 0; i < in.size(); ++i) {
      geoTransformPoint2(&m, &in[i], &out[i]);
      geoExtendRectF(&bounds, &out[i]);
    }
    benchmark::DoNotOptimize(bounds);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_Matrix3TransformAndBound)->Unit(benchmark::kMillisecond);

void BM_CurrentMatrix3TransformAndBound(benchmark::State& state) {
  const std::vector<WorldPoint>& in = points();
  std::vector<WorldPoint> out(in.size());
  const Matrix3 m = sampleMatrix();
  geoSetCurrentMatrix3(&m);
  for (auto _ : state) {
    WorldRect bounds;
    geoResetRect(&bounds);
    for (size_t i = 0; i < in.size(); ++i) {
      geoTransformPointCurrent3(&in[i], &out[i]);
      geoExtendRectF(&bounds, &out[i]);
    }
    benchmark::DoNotOptimize(bounds);
    benchmark::DoNotOptimize(out.data());
  }
  geoResetCurrentMatrix3();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_CurrentMatrix3TransformAndBound)->Unit(benchmark::kMillisecond);

// The baseline: the same f64 arithmetic and f32 stores, written out by hand.
void BM_HandWrittenBaseline(benchmark::State& state) {
  const std::vector<WorldPoint>& in = points();
  std::vector<WorldPoint> out(in.size());
  const Matrix3 m = sampleMatrix();
  const double a = m.m[0], b = m.m[1], c = m.m[3], d = m.m[4], tx = m.m[6], ty = m.m[7];
  for (auto _ : state) {
    float xMin = 1e31f, yMin = 1e31f, xMax = -1e31f, yMax = -1e31f;
    for (size_t i = 0; i < in.size(); ++i) {
      const double x = in[i].x, y = in[i].y;
      const float px = static_cast<float>(x * a + y * c + tx);
      const float py = static_cast<float>(x * b + y * d + ty);
      out[i] = {px, py};
      if (px < xMin) xMin = px;
      if (px > xMax) xMax = px;
      if (py < yMin) yMin = py;
      if (py > yMax) yMax = py;
    }
    WorldRect bounds = {yMin, xMin, yMax, xMax};
    benchmark::DoNotOptimize(bounds);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * in.size()));
}
BENCHMARK(BM_HandWrittenBaseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
