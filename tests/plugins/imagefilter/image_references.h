#pragma once
// What the image filter's thumbnails are compared with: each library's own
// reading of a file (libjpeg-turbo's and libtiff's Netpbm references,
// libpng's simplified reader, libjpeg-turbo's BMP loader) shrunk by the mean
// of the pixels each target pixel covers, and GIF files written with giflib.

#include <gif_lib.h>

#include <cstdint>
#include <filesystem>
#include <vector>

namespace imagefilter_test {

using Bytes = std::vector<uint8_t>;

Bytes fileBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);

struct Rgb {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(long x, long y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};

// Netpbm files as libtiff's and libjpeg-turbo's test suites give them (P4, P5, P6 of 8 bits).
Rgb readNetpbm(const std::filesystem::path& path);
// libpng's simplified reader (of opaque pictures without a gamma of their own).
Rgb readPngWithLibpng(const std::filesystem::path& path);
// libjpeg-turbo's own loader of BMP files.
Rgb readBmpWithTurbojpeg(const std::filesystem::path& path);
// The picture of PNG bytes (a stored thumbnail), as the framework reads it.
Rgb rgbOfPng(const Bytes& png);
// Each target pixel the mean of the source pixels whose area it takes.
Rgb shrunk(const Rgb& p, long width, long height);

struct Difference {
  double mean = 0;
  int largest = 0;
};
Difference difference(const Rgb& a, const Rgb& b);

// A GIF89a written with giflib: a 4-colour frame at (left, top) on a 40 x 30
// screen, colour 3 transparent; pixel (x, y) of the frame has colour (x / 3 + y / 2) % 4.
uint32_t gifColour(int index);
bool writeGif(const std::filesystem::path& path, int left, int top, int width, int height, bool interlaced);

}  // namespace imagefilter_test
