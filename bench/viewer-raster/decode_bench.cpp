// Output megabytes per second of the decode job and of libtiff's strip
// decoder on the same strips of two corpus files (a G4 fax page and a 1-bit
// LZW scan), with the ratio of the two at the end.

#include <benchmark/benchmark.h>
#include <tiffio.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/support/pair_ratio.h"
#include "viewer/raster/decode.h"
#include "viewer/raster/pixmap.h"

namespace {

std::string corpus(const std::string& name) {
  return std::string(QUORVEL_CORPUS_DIR "/tiff/libtiff/") + name;
}

struct Strips {
  uint32_t width = 0, rowsPerStrip = 0, height = 0;
  uint16_t compression = 0;
  std::vector<std::vector<uint8_t>> raw;
  size_t outputBytes = 0;  // 1-bit rows, as both decoders write them
};

const Strips& load(const std::string& file) {
  static std::map<std::string, Strips> cache;
  auto [it, fresh] = cache.try_emplace(file);
  if (!fresh) return it->second;
  Strips& s = it->second;
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(corpus(file).c_str(), "r");
  if (!t) return s;
  TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &s.width);
  TIFFGetField(t, TIFFTAG_IMAGELENGTH, &s.height);
  TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &s.rowsPerStrip);
  TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &s.compression);
  if (s.rowsPerStrip > s.height) s.rowsPerStrip = s.height;
  const uint64_t* counts = nullptr;
  TIFFGetField(t, TIFFTAG_STRIPBYTECOUNTS, &counts);
  for (uint32_t i = 0; i < TIFFNumberOfStrips(t); ++i) {
    s.raw.emplace_back(counts[i]);
    TIFFReadRawStrip(t, i, s.raw.back().data(), static_cast<tmsize_t>(counts[i]));
  }
  s.outputBytes = static_cast<size_t>((s.width + 7) / 8) * s.height;
  TIFFClose(t);
  return s;
}

void decodeJob(benchmark::State& state, const char* file) {
  const Strips& s = load(file);
  if (s.raw.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  PixMap pm = nullptr;
  const DeviceRect bounds{0, 0, static_cast<int32_t>(s.height), static_cast<int32_t>(s.width)};
  imgNewPixMap(&pm, PixMono1, &bounds, nullptr);
  for (auto _ : state) {
    RasterDescriptor d;
    d.pixMap = pm;
    d.compression = s.compression;
    d.samplesPerPixel = 1;
    d.bitsPerSample[0] = 1;
    for (size_t i = 0; i < s.raw.size(); ++i) {
      const int32_t top = static_cast<int32_t>(i * s.rowsPerStrip);
      d.data = s.raw[i].data();
      d.available = d.length = static_cast<uint32_t>(s.raw[i].size());
      d.rect = DeviceRect{top, 0, std::min<int32_t>(top + static_cast<int32_t>(s.rowsPerStrip), bounds.bottom), bounds.right};
      imgDecodeRaster(&d);
    }
    imgEndRasterDecode(&d);
    benchmark::DoNotOptimize(imgGetPixMapBuffer(pm)[0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.outputBytes));
  imgDisposePixMap(&pm);
}

void decodeLibtiff(benchmark::State& state, const char* file) {
  TIFFSetWarningHandler(nullptr);
  TIFF* t = TIFFOpen(corpus(file).c_str(), "r");
  if (!t) {
    state.SkipWithError("corpus file missing");
    return;
  }
  const Strips& s = load(file);
  std::vector<uint8_t> out(static_cast<size_t>(TIFFStripSize(t)));
  for (auto _ : state) {
    for (uint32_t i = 0; i < TIFFNumberOfStrips(t); ++i)
      TIFFReadEncodedStrip(t, i, out.data(), static_cast<tmsize_t>(out.size()));
    benchmark::DoNotOptimize(out[0]);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * s.outputBytes));
  TIFFClose(t);
}

BENCHMARK_CAPTURE(decodeJob, g4, "testfax4.tiff")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeLibtiff, g4, "testfax4.tiff")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeJob, lzw, "lzw-single-strip.tiff")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(decodeLibtiff, lzw, "lzw-single-strip.tiff")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  quorvel::bench::PairRatioReporter reporter({{"decodeJob", "decodeLibtiff"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
