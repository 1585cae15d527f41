// Pixmaps of JPEG bytes (pixmap packs of compression 2) and JPEG headers read
// with libjpeg, against the TurboJPEG path they replaced (header, decoding to
// RGB rows, the rows packed into a pixmap), on thumbnails and on a screen-size
// picture of 4:2:0 sampling, with the time ratio of each pair at the end. On
// a loaded machine run it with --benchmark_enable_random_interleaving=true
// --benchmark_repetitions=5: the ratios then use the medians.

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "bench/support/pair_ratio.h"
#include "platform/orvik/pixmap.h"

namespace {

// A picture with detail everywhere, as photographs have.
const std::vector<uint8_t>& picture(int width, int height) {
  static std::map<std::pair<int, int>, std::vector<uint8_t>> made;
  auto [it, fresh] = made.try_emplace({width, height});
  if (!fresh) return it->second;
  std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t noise = (uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u) >> 27;
      uint8_t* p = &rgb[(size_t(y) * size_t(width) + size_t(x)) * 3];
      p[0] = uint8_t(x * 255 / width + noise), p[1] = uint8_t(y * 255 / height), p[2] = uint8_t(x + y + noise);
    }
  tjhandle tj = tjInitCompress();
  unsigned char* bytes = nullptr;
  unsigned long size = 0;
  if (tj && tjCompress2(tj, rgb.data(), width, 0, height, TJPF_RGB, &bytes, &size, TJSAMP_420, 85, 0) == 0)
    it->second.assign(bytes, bytes + size);
  if (bytes) tjFree(bytes);
  if (tj) tjDestroy(tj);
  return it->second;
}

IPixmap* turboPixmap(const std::vector<uint8_t>& data) {
  tjhandle tj = tjInitDecompress();
  if (!tj) return nullptr;
  IPixmap* made = nullptr;
  int width = 0, height = 0, subsampling = 0, colourspace = 0;
  if (tjDecompressHeader3(tj, data.data(), static_cast<unsigned long>(data.size()), &width, &height, &subsampling,
                          &colourspace) == 0) {
    std::vector<uint8_t> rgb(size_t(width) * size_t(height) * 3);
    if (tjDecompress2(tj, data.data(), static_cast<unsigned long>(data.size()), rgb.data(), width, 0, height, TJPF_RGB,
                      TJFLAG_STOPONWARNING) == 0) {
      std::vector<uint32_t> pixels(size_t(width) * size_t(height));
      for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = uint32_t(rgb[3 * i]) << 16 | uint32_t(rgb[3 * i + 1]) << 8 | rgb[3 * i + 2];
      made = opmNewPixmap(pixels.data(), width, height);
    }
  }
  tjDestroy(tj);
  return made;
}

void ourPixmap(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = picture(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    IPixmap* p = opmPixmapFromJPEG(jpeg.data(), jpeg.size());
    if (!p) state.SkipWithError("no pixmap");
    else p->Release();
  }
}

void turboPixmap(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = picture(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    IPixmap* p = turboPixmap(jpeg);
    if (!p) state.SkipWithError("no pixmap");
    else p->Release();
  }
}

void ourHeader(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = picture(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    JpegHeader header;
    benchmark::DoNotOptimize(opmReadJPEGHeader(jpeg.data(), jpeg.size(), &header));
  }
}

void turboHeader(benchmark::State& state) {
  const std::vector<uint8_t>& jpeg = picture(int(state.range(0)), int(state.range(1)));
  for (auto _ : state) {
    tjhandle tj = tjInitDecompress();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    benchmark::DoNotOptimize(tjDecompressHeader3(tj, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width,
                                                 &height, &subsampling, &colourspace));
    tjDestroy(tj);
  }
}

void sizes(benchmark::internal::Benchmark* b) { b->Args({160, 120})->Args({1024, 768}); }

BENCHMARK(ourPixmap)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(turboPixmap)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(ourHeader)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(turboHeader)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  quorvel::bench::PairRatioReporter reporter({{"ourPixmap", "turboPixmap"}, {"ourHeader", "turboHeader"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
