// Images per second of our PNG, JPEG and TIFF readers and of libpng,
// libjpeg-turbo and libtiff on the same corpus files, every file read from
// memory into a full image, with the ratio of each pair at the end.

#include <benchmark/benchmark.h>
#include <jpeglib.h>
#include <png.h>
#include <tiffio.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/support/pair_ratio.h"
#include "viewer/base/memory.h"
#include "viewer/raster/jpeg.h"
#include "viewer/raster/pixmap.h"
#include "viewer/raster/png.h"
#include "viewer/raster/tiff.h"

namespace {

const std::vector<uint8_t>& file(const std::string& name) {
  static std::map<std::string, std::vector<uint8_t>> cache;
  auto [it, fresh] = cache.try_emplace(name);
  if (!fresh) return it->second;
  std::ifstream in(std::string(QUORVEL_CORPUS_DIR "/") + name, std::ios::binary);
  if (in) it->second.assign(std::istreambuf_iterator<char>(in), {});
  return it->second;
}

// ---- PNG ----

void ourPng(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& data = file(name);
  Handle h = nullptr;
  // The reader's tile entry reads a chunk sequence from memory: the file less its signature.
  if (data.size() < 8 || memNewHandleFromPtr(data.data() + 8, &h, static_cast<uint32_t>(data.size() - 8)) != 0) {
    state.SkipWithError("corpus file missing");
    return;
  }
  for (auto _ : state) {
    PixMap pm = nullptr;
    if (imgInflateTile(&pm, h) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pm);
    imgDisposePixMap(&pm);
  }
  memDisposeHandle(h);
}

struct MemoryRead {
  const uint8_t* data;
  size_t size, at;
};

void libpngRead(png_structp png, png_bytep out, png_size_t n) {
  auto* m = static_cast<MemoryRead*>(png_get_io_ptr(png));
  if (n > m->size - m->at) png_error(png, "end of data");
  std::memcpy(out, m->data + m->at, n);
  m->at += n;
}

void libpng(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& data = file(name);
  if (data.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  std::vector<uint8_t> pixels;
  std::vector<png_bytep> rows;
  for (auto _ : state) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    MemoryRead m{data.data(), data.size(), 0};
    if (setjmp(png_jmpbuf(png)) == 0) {
      png_set_read_fn(png, &m, libpngRead);
      png_read_info(png, info);
      png_set_strip_16(png);
      png_set_palette_to_rgb(png);
      png_set_expand_gray_1_2_4_to_8(png);
      png_set_interlace_handling(png);
      png_read_update_info(png, info);
      const size_t rowBytes = png_get_rowbytes(png, info), height = png_get_image_height(png, info);
      pixels.resize(rowBytes * height);
      rows.resize(height);
      for (size_t y = 0; y < height; ++y) rows[y] = pixels.data() + y * rowBytes;
      png_read_image(png, rows.data());
    } else {
      state.SkipWithError("libpng failed");
    }
    png_destroy_read_struct(&png, &info, nullptr);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// ---- JPEG ----

void ourJpeg(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& data = file(name);
  Handle h = nullptr;
  if (data.empty() || memNewHandleFromPtr(data.data(), &h, static_cast<uint32_t>(data.size())) != 0) {
    state.SkipWithError("corpus file missing");
    return;
  }
  for (auto _ : state) {
    JpegInput input;
    input.memory = h;
    input.remaining = static_cast<uint32_t>(data.size());
    JpegImage image;
    if (imgDecodeJpeg(&input, &image) != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.pixMap);
    imgDisposePixMap(&image.pixMap);
  }
  memDisposeHandle(h);
}

struct JpegFailure {
  jpeg_error_mgr manager;
  jmp_buf back;
};

void libjpeg(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& data = file(name);
  if (data.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  std::vector<uint8_t> pixels;
  for (auto _ : state) {
    jpeg_decompress_struct cinfo{};
    JpegFailure failure;
    cinfo.err = jpeg_std_error(&failure.manager);
    failure.manager.error_exit = [](j_common_ptr c) { longjmp(reinterpret_cast<JpegFailure*>(c->err)->back, 1); };
    if (setjmp(failure.back) == 0) {
      jpeg_create_decompress(&cinfo);
      jpeg_mem_src(&cinfo, data.data(), static_cast<unsigned long>(data.size()));
      jpeg_read_header(&cinfo, TRUE);
      jpeg_start_decompress(&cinfo);
      const size_t rowBytes = size_t{cinfo.output_width} * cinfo.output_components;
      pixels.resize(rowBytes * cinfo.output_height);
      while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = pixels.data() + rowBytes * cinfo.output_scanline;
        jpeg_read_scanlines(&cinfo, &row, 1);
      }
      jpeg_finish_decompress(&cinfo);
    } else {
      state.SkipWithError("libjpeg failed");
    }
    jpeg_destroy_decompress(&cinfo);
    benchmark::DoNotOptimize(pixels.data());
  }
}

// ---- TIFF ----

void ourTiff(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& data = file(name);
  if (data.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  for (auto _ : state) {
    TiffMemorySource source(data.data(), data.size());
    TiffReader r;
    r.source = &source;
    PixMap pm = nullptr;
    Result res = imgReadTiffHeader(&r);
    if (res == 0) res = imgChooseTiffImage(&r, 0);
    if (res == 0) res = imgReadTiffPixMap(&r, &pm, 0);
    if (res != 0) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(pm);
    imgDisposePixMap(&pm);
  }
}

struct TiffMemory {
  const std::vector<uint8_t>* data;
  toff_t at;
};

tmsize_t tiffRead(thandle_t h, void* out, tmsize_t n) {
  auto* m = static_cast<TiffMemory*>(h);
  const tmsize_t left = static_cast<tmsize_t>(m->data->size() - std::min<toff_t>(m->at, m->data->size()));
  n = std::min(n, left);
  std::memcpy(out, m->data->data() + m->at, static_cast<size_t>(n));
  m->at += static_cast<toff_t>(n);
  return n;
}
tmsize_t tiffWrite(thandle_t, void*, tmsize_t) { return -1; }
toff_t tiffSeek(thandle_t h, toff_t offset, int whence) {
  auto* m = static_cast<TiffMemory*>(h);
  m->at = whence == SEEK_SET ? offset : whence == SEEK_CUR ? m->at + offset : m->data->size() + offset;
  return m->at;
}
int tiffClose(thandle_t) { return 0; }
toff_t tiffSize(thandle_t h) { return static_cast<TiffMemory*>(h)->data->size(); }

void libtiff(benchmark::State& state, const char* name) {
  const std::vector<uint8_t>& data = file(name);
  if (data.empty()) {
    state.SkipWithError("corpus file missing");
    return;
  }
  TIFFSetWarningHandler(nullptr);
  std::vector<uint32_t> pixels;
  for (auto _ : state) {
    TiffMemory m{&data, 0};
    TIFF* t = TIFFClientOpen(name, "rm", &m, tiffRead, tiffWrite, tiffSeek, tiffClose, tiffSize, nullptr, nullptr);
    uint32_t w = 0, h = 0;
    if (t) {
      TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w);
      TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h);
      pixels.resize(size_t{w} * h);
      if (!TIFFReadRGBAImageOriented(t, w, h, pixels.data(), ORIENTATION_TOPLEFT, 0)) state.SkipWithError("libtiff failed");
      TIFFClose(t);
    } else {
      state.SkipWithError("libtiff failed");
    }
    benchmark::DoNotOptimize(pixels.data());
  }
}

#define PAIR(ours, peer, label, path)                                              \
  BENCHMARK_CAPTURE(ours, label, path)->Unit(benchmark::kMillisecond);             \
  BENCHMARK_CAPTURE(peer, label, path)->Unit(benchmark::kMillisecond)

PAIR(ourPng, libpng, monkey16, "png/libjpeg-turbo/monkey16.png");
PAIR(ourPng, libpng, testorig, "png/libjpeg-turbo/testorig.png");
PAIR(ourPng, libpng, vgl, "png/libjpeg-turbo/vgl_5674_0098.png");
PAIR(ourPng, libpng, adam7, "png/pngsuite/basi6a16.png");
PAIR(ourJpeg, libjpeg, testorig, "jpeg/libjpeg-turbo/testorig.jpg");
PAIR(ourJpeg, libjpeg, testimgint, "jpeg/libjpeg-turbo/testimgint.jpg");
PAIR(ourTiff, libtiff, lzw, "tiff/libtiff/quad-lzw-compat.tiff");
PAIR(ourTiff, libtiff, grey8, "tiff/libtiff/minisblack-1c-8b.tiff");
PAIR(ourTiff, libtiff, palette8, "tiff/libtiff/palette-1c-8b.tiff");
PAIR(ourTiff, libtiff, g4, "tiff/libtiff/testfax4.tiff");

}  // namespace

int main(int argc, char** argv) {
  quorvel::bench::PairRatioReporter reporter({{"ourPng", "libpng"}, {"ourJpeg", "libjpeg"}, {"ourTiff", "libtiff"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
