#include "platform/qcore/picture_ops.h"

#include <algorithm>
#include <cmath>

namespace qcore {

Picture qcTurnPicture(const Picture& p, long quarters) {
  Picture r;
  const bool swap = quarters % 2 == 1;
  r.width = swap ? p.height : p.width;
  r.height = swap ? p.width : p.height;
  r.pixels.resize(p.pixels.size());
  for (long y = 0; y < p.height; ++y)
    for (long x = 0; x < p.width; ++x) {
      long nx = x, ny = y;
      if (quarters == 1) nx = p.height - 1 - y, ny = x;
      else if (quarters == 2) nx = p.width - 1 - x, ny = p.height - 1 - y;
      else if (quarters == 3) nx = y, ny = p.width - 1 - x;
      r.pixels[static_cast<size_t>(ny * r.width + nx)] = p.pixels[static_cast<size_t>(y * p.width + x)];
    }
  return r;
}

Picture qcShrinkPicture(const Picture& p, long width, long height) {
  Picture r;
  r.width = width;
  r.height = height;
  r.pixels.resize(static_cast<size_t>(r.width * r.height));
  for (long y = 0; y < r.height; ++y)
    for (long x = 0; x < r.width; ++x) {
      const long x0 = x * p.width / r.width, x1 = std::max(x0 + 1, (x + 1) * p.width / r.width);
      const long y0 = y * p.height / r.height, y1 = std::max(y0 + 1, (y + 1) * p.height / r.height);
      uint64_t sum[3] = {0, 0, 0};
      for (long sy = y0; sy < y1; ++sy)
        for (long sx = x0; sx < x1; ++sx) {
          const uint32_t c = p.pixels[static_cast<size_t>(sy * p.width + sx)];
          sum[0] += (c >> 16) & 0xFF, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF;
        }
      const uint64_t n = static_cast<uint64_t>((x1 - x0) * (y1 - y0));
      r.pixels[static_cast<size_t>(y * r.width + x)] =
          static_cast<uint32_t>(((sum[0] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 | ((sum[2] + n / 2) / n));
    }
  return r;
}

}  // namespace qcore

namespace qcore {

bool qcPictureStatistics(const Picture& p, int32_t* mean, int32_t* deviation) {
  const size_t n = static_cast<size_t>(std::max(0L, p.width)) * static_cast<size_t>(std::max(0L, p.height));
  if (n == 0 || p.pixels.size() < n) return false;
  // Luminance in thousandths keeps the sums exact in 64 bits for any size a
  // thumbnail can have.
  uint64_t sum = 0;
  long double squares = 0;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t px = p.pixels[i];
    const uint64_t y = 299 * ((px >> 16) & 0xFF) + 587 * ((px >> 8) & 0xFF) + 114 * (px & 0xFF);
    sum += y;
    squares += static_cast<long double>(y) * static_cast<long double>(y);
  }
  const long double m = static_cast<long double>(sum) / n;
  const long double variance = std::max<long double>(0, squares / n - m * m);
  *mean = static_cast<int32_t>(std::lround(static_cast<double>(m / 1000)));
  *deviation = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(variance)) / 1000));
  return true;
}

}  // namespace qcore
