// Reading a 50 MB file of big-endian 32-bit values: through FileStream's
// typed reads against plain C stdio reads of the same bytes, value by value
// and in chunks. Every benchmark sums the values so that none is skipped.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "viewer/base/byteorder.h"
#include "viewer/base/filestream.h"
#include "viewer/base/winpath.h"

namespace {

constexpr size_t kFileBytes = 50u * 1000 * 1000;
constexpr size_t kValues = kFileBytes / 4;
// 16384 values are 65536 bytes, the size of the stream's read window in the chunk benchmark.
constexpr size_t kChunkValues = 16384;

const std::string& testFile() {
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::string p = std::string(tmp && *tmp ? tmp : "/tmp") + "/viewer_base_bench_" + std::to_string(getpid()) + ".bin";
    FILE* f = std::fopen(p.c_str(), "wb");
    std::vector<uint8_t> chunk(1 << 20);
    uint32_t x = 12345;
    // The size is no multiple of 1 MiB: after 47 full chunks the last write is cut to 716 928
    // bytes.
    for (size_t done = 0; done < kFileBytes; done += chunk.size()) {
      // The fixed seed gives the same bytes in every run. The top byte is taken because the low
      // bits of such a generator repeat after short periods.
      for (auto& b : chunk) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
      std::fwrite(chunk.data(), 1, std::min(chunk.size(), kFileBytes - done), f);
    }
    std::fclose(f);
    std::atexit([] { std::remove(testFile().c_str()); });
    return p;
  }();
  return path;
}

// A `bufferSize` of 0 leaves the stream unbuffered, and `kind` is then ignored. The caller hands
// the stream to closeStream when done.
FileStream* openStream(int64_t bufferSize, uint16_t kind) {
  FileStream* s = nullptr;
  const std::u16string path = pathFromUtf8(testFile());
  fsNewStream(&s, path.c_str());
  fsOpen(s, kOpenRead, false);
  if (bufferSize) fsBeginBuffering(s, bufferSize, kind);
  return s;
}

// Undoes openStream in reverse: buffering ends while the stream is still open, and the stream is
// closed before it is disposed of.
void closeStream(FileStream* s) {
  fsEndBuffering(s);
  fsClose(s);
  fsDisposeStream(s);
}

// Call it after the timed loop, when the iteration count is final. Each iteration counts as one
// pass over the whole file.
void finish(benchmark::State& state, uint64_t sum) {
  benchmark::DoNotOptimize(sum);
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kFileBytes));
}

// ---- value by value ----

void BM_StreamReadU32BE_WholeFile(benchmark::State& state) {
  // Runs on over all iterations. A pass adds 12.5 million values below 2^32, so less than 2^56,
  // and an overflow would merely wrap.
  uint64_t sum = 0;
  for (auto _ : state) {
    // A new stream per iteration starts again at the first value, so opening, buffering and
    // closing are part of the time. The pass ends at the first read that does not return resOk.
    FileStream* s = openStream(static_cast<int64_t>(kFileBytes), kBufferWholeFileRead);
    uint32_t v;
    while (fsReadU32BE(s, &v) == resOk) sum += v;
    closeStream(s);
  }
  finish(state, sum);
}

void BM_StreamReadU32BE_Window64K(benchmark::State& state) {
  uint64_t sum = 0;
  for (auto _ : state) {
    FileStream* s = openStream(65536, kBufferReadWindow);
    uint32_t v;
    while (fsReadU32BE(s, &v) == resOk) sum += v;
    closeStream(s);
  }
  finish(state, sum);
}

void BM_PlainFreadU32(benchmark::State& state) {
  uint64_t sum = 0;
  for (auto _ : state) {
    // fread delivers the file's bytes as they lie; on a little-endian machine the swap turns them
    // into the values fsReadU32BE gives.
    FILE* f = std::fopen(testFile().c_str(), "rb");
    uint32_t v;
    while (std::fread(&v, 4, 1, f) == 1) sum += memByteSwap(v);
    std::fclose(f);
  }
  finish(state, sum);
}

// ---- in chunks ----

void BM_StreamReadU32ArrayBE_Window64K(benchmark::State& state) {
  uint64_t sum = 0;
  std::vector<uint32_t> values(kChunkValues);
  for (auto _ : state) {
    FileStream* s = openStream(65536, kBufferReadWindow);
    for (size_t done = 0; done < kValues; done += kChunkValues) {
      // 762 full chunks leave 15 392 values for the last one; the count is cut so that the read
      // stays within the file.
      const int32_t n = static_cast<int32_t>(std::min(kChunkValues, kValues - done));
      fsReadU32ArrayBE(s, values.data(), n);
      for (int32_t i = 0; i < n; ++i) sum += values[i];
    }
    closeStream(s);
  }
  finish(state, sum);
}

void BM_PlainFreadChunks(benchmark::State& state) {
  uint64_t sum = 0;
  std::vector<uint32_t> values(kChunkValues);
  for (auto _ : state) {
    FILE* f = std::fopen(testFile().c_str(), "rb");
    size_t got;
    // fread returns whole values, so the short last chunk is summed to its real length and the
    // next call returns 0 and ends the pass.
    while ((got = std::fread(values.data(), 4, kChunkValues, f)) > 0)
      for (size_t i = 0; i < got; ++i) sum += memByteSwap(values[i]);
    std::fclose(f);
  }
  finish(state, sum);
}

}  // namespace

// No iteration count is fixed here, so the library picks one for each benchmark; a pass must
// therefore not depend on the one before.
BENCHMARK(BM_StreamReadU32BE_WholeFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamReadU32BE_Window64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFreadU32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamReadU32ArrayBE_Window64K)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainFreadChunks)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
