// Decoding the largest binary metafile of the corpus in decode-only mode,
// against a plain walk over its element headers and parameter data in the
// same run: both report elements per second, and the decode reports how
// many times longer than the walk it takes per element.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "viewer/import/cgm/binary.h"
#include "viewer/import/cgm/reader.h"

namespace {

const char* const kFile = QUORVEL_CORPUS_DIR "/cgm/twenzel-CGM/ata-grexchange/techdraw.cgm";

const std::vector<uint8_t>& fileBytes() {
  static const std::vector<uint8_t> bytes = [] {
    std::ifstream in(kFile, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }();
  return bytes;
}

size_t gCount = 0;
Result countElement(CgmReader*, int16_t, int16_t) {
  ++gCount;
  return resOk;
}

// Seconds per element of the header walk, for the ratio.
double gWalkSecondsPerElement = 0;

size_t walk(CgmReader* r) {
  r->filePos = 0;
  size_t n = 0;
  int16_t c, i;
  uint16_t length;
  while (cgmReadElementHeader(r, &c, &i, &length) == resOk && cgmReadParameters(r, length) == resOk) {
    ++n;
    if (c == 0 && i == 2) break;
  }
  return n;
}

void BM_HeaderWalk(benchmark::State& state) {
  CgmReader* r = nullptr;
  cgmNewReader(&r, CgmBinary);
  cgmSetReaderData(r, fileBytes().data(), fileBytes().size());
  size_t elements = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    elements = walk(r);
    benchmark::DoNotOptimize(elements);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  gWalkSecondsPerElement = seconds / static_cast<double>(state.iterations() * elements);
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
  state.counters["elements"] = static_cast<double>(elements);
  cgmFreeReader(r);
}
BENCHMARK(BM_HeaderWalk);

void BM_DecodeOnly(benchmark::State& state) {
  CgmReader* r = nullptr;
  cgmNewReader(&r, CgmBinary);
  cgmSetReaderData(r, fileBytes().data(), fileBytes().size());
  r->interpreter = countElement;
  size_t elements = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    // A fresh decoding state each time, the same bytes.
    CgmReader* fresh = nullptr;
    cgmNewReader(&fresh, CgmBinary);
    fresh->file.swap(r->file);
    fresh->interpreter = countElement;
    gCount = 0;
    cgmReadElements(fresh);
    elements = gCount;
    r->file.swap(fresh->file);
    cgmFreeReader(fresh);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * elements));
  state.counters["elements"] = static_cast<double>(elements);
  if (gWalkSecondsPerElement > 0)
    state.counters["x_walk"] = seconds / static_cast<double>(state.iterations() * elements) / gWalkSecondsPerElement;
  cgmFreeReader(r);
}
BENCHMARK(BM_DecodeOnly);

}  // namespace

BENCHMARK_MAIN();
