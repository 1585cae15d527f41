// Adopts 2000 user pens (half of them already in the target under other ids)
// into a table set and renumbers a tree of 20000 lines that use them; the
// baseline merges the same names through an unordered_map and rewrites a
// vector of ids.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "viewer/base/globals.h"
#include "viewer/base/strings16.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_set.h"
#include "viewer/model/model.h"

namespace {

constexpr int kPens = 2000;
constexpr int kLines = 20000;

PenEntry pen(int32_t id, int n) {
  PenEntry p{};
  p.id = id;
  const std::string digits = std::to_string(n);
  const std::u16string name = u"Pen " + std::u16string(digits.begin(), digits.end());
  wstrCopyMax(name.c_str(), p.name, kTableNameLength - 1);
  p.width = 0.1f * float(n % 7);
  p.colour = {{0, 0, 0, 1}, 2, 1.0f};
  p.lineStyleId = 1;
  p.dashId = -256;
  return p;
}

void BM_AdoptPens(benchmark::State& state) {
  appClearGlobals();
  for (auto _ : state) {
    state.PauseTiming();
    AttributeTableSet source{}, target{};
    for (int i = 0; i < kPens; ++i) {
      PenEntry s = pen(5 + i, i);
      tblAppendPen(&source, &s);
      if (i % 2 == 0) {
        PenEntry t = pen(5 + kPens - 1 - i, i);
        tblAppendPen(&target, &t);
      }
    }
    Handle tree = nullptr;
    for (int i = 0; i < kLines; ++i) {
      const Point3 a{0, 0, 0}, b{1, 1, 0};
      const StrokeAttributes stroke{5 + i % kPens, 1, -256};
      objListPushFront(objNewLine(&a, &b, &stroke), &tree);
    }
    state.ResumeTiming();
    tblAdoptTableSet(&source, &target, tree);
    benchmark::DoNotOptimize(target.pens);
    state.PauseTiming();
    objDelete(&tree, false, false, false);
    tblFreeTableSet(&source);
    tblFreeTableSet(&target);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_AdoptPens)->Unit(benchmark::kMillisecond);

void BM_BaselineMergeByName(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    std::unordered_map<std::u16string, int32_t> target;
    std::vector<PenEntry> source;
    for (int i = 0; i < kPens; ++i) {
      source.push_back(pen(5 + i, i));
      if (i % 2 == 0) target.emplace(pen(0, i).name, 5 + kPens - 1 - i);
    }
    std::vector<int32_t> ids(kLines);
    for (int i = 0; i < kLines; ++i) ids[i] = 5 + i % kPens;
    state.ResumeTiming();
    std::unordered_map<int32_t, int32_t> renumber;
    int32_t next = 5 + kPens;
    for (const PenEntry& p : source) {
      auto [it, added] = target.emplace(p.name, next);
      if (added) ++next;
      renumber[p.id] = it->second;
    }
    for (int32_t& id : ids) id = renumber[id];
    benchmark::DoNotOptimize(ids.data());
  }
}
BENCHMARK(BM_BaselineMergeByName)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
