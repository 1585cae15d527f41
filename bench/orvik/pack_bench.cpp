// Packs through their flat form, against copying the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>

#include "platform/orvik/pack.h"

namespace {

CPack recordOf(int items) {
  CPack p = CPack::record();
  for (int i = 0; i < items; ++i) {
    if (i % 3 == 0) p.putInt32(static_cast<DWORD>(0x41000000 + i), i);
    else if (i % 3 == 1) p.putUString(static_cast<DWORD>(0x41000000 + i), u"a text of some length");
    else p.putFloat64(static_cast<DWORD>(0x41000000 + i), i * 0.5);
  }
  return p;
}

void BM_CopyBytes(benchmark::State& state) {  // the baseline
  std::vector<uint8_t> flat = recordOf(static_cast<int>(state.range(0))).flatten();
  std::vector<uint8_t> copy(flat.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), flat.data(), flat.size());
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * flat.size()));
}

void BM_Unflatten(benchmark::State& state) {
  std::vector<uint8_t> flat = recordOf(static_cast<int>(state.range(0))).flatten();
  for (auto _ : state) {
    CPack p;
    benchmark::DoNotOptimize(p.unflatten(flat.data(), flat.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * flat.size()));
}

void BM_UnflattenOtherOrder(benchmark::State& state) {
  std::vector<uint8_t> flat = recordOf(static_cast<int>(state.range(0))).flatten(kPackOrderExchange);
  for (auto _ : state) {
    CPack p;
    benchmark::DoNotOptimize(p.unflatten(flat.data(), flat.size()));
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * flat.size()));
}

void BM_Flatten(benchmark::State& state) {
  CPack p = recordOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(p.flatten());
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * p.flatSize()));
}

BENCHMARK(BM_CopyBytes)->Arg(16)->Arg(256);
BENCHMARK(BM_Unflatten)->Arg(16)->Arg(256);
BENCHMARK(BM_UnflattenOtherOrder)->Arg(16)->Arg(256);
BENCHMARK(BM_Flatten)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
