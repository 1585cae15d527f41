/*
 * Builds the expected pictures and the GIF input that image tests compare against. The readers
 * each turn a file or PNG bytes into an Rgb, whose pixels are packed as 0xRRGGBB, row by row from
 * the top. Except in the Netpbm reader, a failed open or decode gives an Rgb of 0 x 0 rather than
 * an error. A reference can then go through shrunk to reach a thumbnail's size and on to
 * difference, which measures how far two pictures lie apart.
 */
#include "tests/plugins/imagefilter/image_references.h"

#include <png.h>
#include <turbojpeg.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "platform/orvik/pixmap.h"

namespace imagefilter_test {

namespace fs = std::filesystem;

namespace {
// Shared by writeGif and gifColour, so the file and the expected colours can't drift apart. giflib
// takes colour maps only in powers of two, which four entries satisfy.
constexpr GifColorType kGifColours[4] = {{200, 0, 0}, {0, 150, 0}, {10, 20, 250}, {1, 2, 3}};
}  // namespace

Bytes fileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeBytes(const fs::path& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}


// ---- the references: each library's own reading of the file

// Netpbm files as libtiff's and libjpeg-turbo's test suites give them (P4, P5, P6 of 8 bits).
Rgb readNetpbm(const fs::path& path) {
  const Bytes b = fileBytes(path);
  Rgb r;
  size_t at = 2;
  // Skips white space and # comment lines, then reads digits and stops on the byte after them
  // without taking it.
  auto number = [&] {
    while (at < b.size() && (std::isspace(b[at]) || b[at] == '#')) {
      if (b[at] == '#')
        while (at < b.size() && b[at] != '\n') ++at;
      else ++at;
    }
    long n = 0;
    while (at < b.size() && std::isdigit(b[at])) n = n * 10 + (b[at++] - '0');
    return n;
  };
  const char kind = b.size() > 2 ? char(b[1]) : 0;
  r.width = number();
  r.height = number();
  if (kind != '4') number();  // the largest value: 255 in these files
  // Exactly one white space byte ends the header. Skipping more could swallow pixel bytes that
  // happen to look like white space.
  ++at;
  r.pixels.resize(size_t(r.width) * size_t(r.height));
  for (long y = 0; y < r.height; ++y)
    for (long x = 0; x < r.width; ++x) {
      uint32_t& d = r.pixels[size_t(y) * size_t(r.width) + size_t(x)];
      if (kind == '6') {
        const uint8_t* p = &b[at + (size_t(y) * size_t(r.width) + size_t(x)) * 3];
        d = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
      } else if (kind == '5') {
        d = uint32_t(b[at + size_t(y) * size_t(r.width) + size_t(x)]) * 0x010101u;
      } else {
        // P4 rows are padded to whole bytes: at width 10 a row takes (10 + 7) / 8 = 2 bytes, and
        // pixel 9 is bit 0x40 of the second. A set bit is black.
        const size_t row = (size_t(r.width) + 7) / 8;
        const bool black = b[at + size_t(y) * row + size_t(x) / 8] & (0x80 >> (x % 8));
        d = black ? 0 : 0xFFFFFF;
      }
    }
  return r;
}

// libpng's simplified reader (of opaque pictures without a gamma of their own).
Rgb readPngWithLibpng(const fs::path& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  Rgb r;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return r;
  // The format must be set before PNG_IMAGE_SIZE, which works out the buffer from it.
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> rows(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr)) return r;
  r.width = image.width;
  r.height = image.height;
  for (size_t i = 0; i < rows.size(); i += 4) {
    const unsigned a = rows[i + 3];
    // Blends over white, with 127 added to round: c = 100 at a = 128 gives (12800 + 32385 + 127) /
    // 255 = 177.
    auto over = [a](unsigned c) { return uint32_t((c * a + 255 * (255 - a) + 127) / 255); };
    r.pixels.push_back(over(rows[i]) << 16 | over(rows[i + 1]) << 8 | over(rows[i + 2]));
  }
  return r;
}

// libjpeg-turbo's own loader of BMP files.
Rgb readBmpWithTurbojpeg(const fs::path& path) {
  int width = 0, height = 0, format = TJPF_RGB;
  // Alignment 1 leaves no padding between rows, so the loop below can walk the buffer as one run
  // of 3-byte pixels.
  unsigned char* rows = tjLoadImage(path.c_str(), &width, 1, &height, &format, 0);
  Rgb r;
  if (!rows) return r;
  r.width = width;
  r.height = height;
  for (size_t i = 0; i < size_t(width) * size_t(height) * 3; i += 3)
    r.pixels.push_back(uint32_t(rows[i]) << 16 | uint32_t(rows[i + 1]) << 8 | rows[i + 2]);
  tjFree(rows);
  return r;
}

Rgb rgbOfPng(const Bytes& png) {
  Rgb r;
  IPixmap* p = opmPixmapFromPNG(png.data(), png.size());
  if (!p) return r;
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* px = nullptr;
  if (p->GetInfo(&depth, &w, &h) >= 0 && p->GetNativePixels(&px) >= 0 && px) {
    r.width = w;
    r.height = h;
    // The pixels are copied out before Release, and the top byte is masked off to match the other
    // readers.
    for (size_t i = 0; i < size_t(w) * size_t(h); ++i) r.pixels.push_back(px[i] & 0xFFFFFF);
  }
  p->Release();
  return r;
}

// Each target pixel the mean of the source pixels whose area it takes.
Rgb shrunk(const Rgb& p, long width, long height) {
  Rgb r;
  r.width = width;
  r.height = height;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      // Shrinking 10 columns to 4, target 1 covers columns 2 to 4. The max keeps at least one
      // source pixel when enlarging: 2 columns to 4 would give target 0 the empty range 0 to 0.
      const long x0 = x * p.width / width, x1 = std::max(x0 + 1, (x + 1) * p.width / width);
      const long y0 = y * p.height / height, y1 = std::max(y0 + 1, (y + 1) * p.height / height);
      double sum[3] = {0, 0, 0};
      for (long sy = y0; sy < y1; ++sy)
        for (long sx = x0; sx < x1; ++sx)
          for (int c = 0; c < 3; ++c) sum[c] += (p.at(sx, sy) >> (16 - 8 * c)) & 0xFF;
      const double n = double((x1 - x0) * (y1 - y0));
      uint32_t v = 0;
      for (int c = 0; c < 3; ++c) v = v << 8 | uint32_t(std::lround(sum[c] / n));
      r.pixels.push_back(v);
    }
  return r;
}

Difference difference(const Rgb& a, const Rgb& b) {
  Difference d;
  // Walks a's pixels, so b must hold at least as many; sizes are not compared here.
  for (size_t i = 0; i < a.pixels.size(); ++i)
    for (int c = 0; c < 3; ++c) {
      const int diff = std::abs(int((a.pixels[i] >> (8 * c)) & 0xFF) - int((b.pixels[i] >> (8 * c)) & 0xFF));
      d.mean += diff;
      d.largest = std::max(d.largest, diff);
    }
  // The mean is per channel, and the max avoids dividing by zero for an empty picture.
  d.mean /= double(std::max<size_t>(1, a.pixels.size() * 3));
  return d;
}

// A GIF89a written with giflib: a 4-colour frame at (left, top) on a 40 x 30
// screen, colour 3 transparent; pixel (x, y) of the frame has colour (x / 3 + y / 2) % 4.
uint32_t gifColour(int index) {
  return uint32_t(kGifColours[index].Red) << 16 | uint32_t(kGifColours[index].Green) << 8 | kGifColours[index].Blue;
}
bool writeGif(const fs::path& path, int left, int top, int width, int height, bool interlaced) {
  int error = 0;
  GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
  if (!gif) return false;
  // Must come before the screen descriptor, since giflib writes the version along with it.
  EGifSetGifVersion(gif, true);
  ColorMapObject* map = GifMakeMapObject(4, kGifColours);
  bool ok = EGifPutScreenDesc(gif, 40, 30, 8, 0, map) == GIF_OK;
  const GifByteType control[4] = {0x01, 0, 0, 3};  // transparent colour 3
  ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, control) == GIF_OK;
  ok = ok && EGifPutImageDesc(gif, left, top, width, height, interlaced, nullptr) == GIF_OK;
  std::vector<int> order;
  if (interlaced) {
    // giflib writes lines in the order given, so interlacing is done here: height 10 gives rows 0,
    // 8, 4, 2, 6, 1, 3, 5, 7, 9.
    for (int pass = 0; pass < 4; ++pass)
      for (int y = (int[]){0, 4, 2, 1}[pass]; y < height; y += (int[]){8, 8, 4, 2}[pass]) order.push_back(y);
  } else {
    for (int y = 0; y < height; ++y) order.push_back(y);
  }
  std::vector<GifPixelType> line(static_cast<size_t>(width));
  for (int y : order) {
    for (int x = 0; x < width; ++x) line[size_t(x)] = GifPixelType((x / 3 + y / 2) % 4);
    ok = ok && EGifPutLine(gif, line.data(), width) == GIF_OK;
  }
  // The close stands first so that it runs even after an earlier failure.
  ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
  GifFreeMapObject(map);
  return ok;
}


}  // namespace imagefilter_test
