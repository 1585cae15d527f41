// Builds one layer holding a million polylines, walks it and computes every
// bound; the baseline does the same arithmetic over a std::vector of points.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "viewer/base/globals.h"
#include "viewer/model/model.h"

namespace {

constexpr int kObjects = 1000000;

Handle buildLayer() {
  Handle layer = layNew(nullptr, u"Bench");
  Handle list = nullptr;
  for (int i = 0; i < kObjects; ++i) {
    const Point3 a{float(i % 1000), float(i / 1000), 0}, b{a.x + 1, a.y + 2, 0};
    objListPushFront(objNewLine(&a, &b, nullptr), &list);
  }
  objListInsertChildren(list, layer, true);
  return layer;
}

struct Tree {
  Handle layer = nullptr;
  Tree() {
    appClearGlobals();
    layer = buildLayer();
  }
  ~Tree() { objDelete(&layer, false, false, false); }
};

Tree& tree() {
  static Tree t;
  return t;
}

uint8_t countVisit(Handle, uint32_t, void* user) {
  ++*static_cast<int64_t*>(user);
  return 1;
}

void BM_ModelBuild(benchmark::State& state) {
  for (auto _ : state) {
    Handle layer = buildLayer();
    benchmark::DoNotOptimize(layer);
    state.PauseTiming();
    objDelete(&layer, false, false, false);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ModelWalk(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    int64_t n = 0;
    objWalkFrom(t.layer, countVisit, kWalkLive, objKindMask(ObjKindPolyline), &n);
    benchmark::DoNotOptimize(n);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

void BM_ModelBounds(benchmark::State& state) {
  Tree& t = tree();
  for (auto _ : state) {
    objListBounds(nullptr, objRecord(t.layer)->firstChild, kBoundsPlain);
    benchmark::DoNotOptimize(objRecord(t.layer)->firstChild);
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

struct PlainLine {
  Point3 start, end;
  Box3 bounds;
};

void BM_VectorBaseline(benchmark::State& state) {
  std::vector<PlainLine> lines(kObjects);
  for (int i = 0; i < kObjects; ++i) {
    const Point3 a{float(i % 1000), float(i / 1000), 0};
    lines[i] = {a, {a.x + 1, a.y + 2, 0}, {}};
  }
  for (auto _ : state) {
    for (PlainLine& l : lines) {
      l.bounds = {std::min(l.start.y, l.end.y), std::min(l.start.x, l.end.x), std::max(l.start.y, l.end.y),
                  std::max(l.start.x, l.end.x), std::max(l.start.z, l.end.z), std::min(l.start.z, l.end.z)};
    }
    benchmark::DoNotOptimize(lines.data());
  }
  state.SetItemsProcessed(state.iterations() * kObjects);
}

}  // namespace

BENCHMARK(BM_ModelBuild)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ModelWalk)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModelBounds)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_VectorBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
