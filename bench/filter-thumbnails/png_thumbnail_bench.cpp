// The image filter's 256-pixel thumbnail of a 24-megapixel PNG (6000 x 4000,
// 8-bit RGB, written once with libpng at the start):
//   BM_WholeThenShrunk     the whole picture decoded, turned into pixels and
//                          shrunk to the box, as a thumbnail of a picture was
//                          made before it was reduced while decoded (the
//                          baseline);
//   BM_ReducedWhileDecoded the image filter's own path: the rows reduced while
//                          they are read, then shrunk to the box.
// The "reduced/whole" counter of the second is its time over the first's.

#include <benchmark/benchmark.h>
#include <png.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/qcore/content_provider.h"
#include "platform/qcore/picture_ops.h"
#include "platform/win32/picture_budget.h"
#include "plugins/imagefilter/image_facts.h"
#include "plugins/imagefilter/image_picture.h"

namespace {

constexpr long kWidth = 6000, kHeight = 4000, kSide = 256;
double g_wholeSeconds = 0;

const std::vector<uint8_t>& picture() {
  static const std::vector<uint8_t> bytes = [] {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("png-thumbnail-bench-" + std::to_string(getpid()) + ".png")).string();
    std::vector<uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> row(size_t(kWidth) * 3);
    for (long y = 0; y < kHeight; ++y) {
      for (long x = 0; x < kWidth; ++x) {
        row[size_t(x) * 3] = uint8_t(x * 255 / kWidth);
        row[size_t(x) * 3 + 1] = uint8_t(y * 255 / kHeight);
        row[size_t(x) * 3 + 2] = uint8_t((x ^ y) & 0xFF);
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    FILE* in = std::fopen(path.c_str(), "rb");
    for (int c; in && (c = std::fgetc(in)) != EOF;) out.push_back(uint8_t(c));
    if (in) std::fclose(in);
    std::remove(path.c_str());
    return out;
  }();
  return bytes;
}

void BM_WholeThenShrunk(benchmark::State& state) {
  // The whole picture costs 7 bytes a pixel while it is decoded.
  setPictureBudget(size_t{512} << 20);
  const std::vector<uint8_t>& bytes = picture();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    qcore::DecodedPicture decoded;
    std::string error;
    if (!qcore::decodePicture(bytes.data(), bytes.size(), 0, 0, 0, decoded, error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    qcore::Picture p;
    p.width = decoded.width;
    p.height = decoded.height;
    p.pixels = qcore::pictureRGB(decoded);
    benchmark::DoNotOptimize(imagefilter::fitPicture(p, kSide, kSide));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  g_wholeSeconds = total / double(state.iterations());
  setPictureBudget(0);
}

void BM_ReducedWhileDecoded(benchmark::State& state) {
  const std::vector<uint8_t>& bytes = picture();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    qcore::Picture p;
    std::string error;
    if (!imagefilter::decodeImage(bytes.data(), bytes.size(), imagefilter::ImageKind::png, kSide, &p, &error)) {
      state.SkipWithError(error.c_str());
      return;
    }
    benchmark::DoNotOptimize(imagefilter::fitPicture(p, kSide, kSide));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (g_wholeSeconds > 0) state.counters["reduced/whole"] = total / double(state.iterations()) / g_wholeSeconds;
}

BENCHMARK(BM_WholeThenShrunk)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_ReducedWhileDecoded)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
