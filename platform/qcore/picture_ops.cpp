/*
 * Turns, mirrors, shrinks and measures pictures held as packed RGB pixels, and finds the EXIF
 * orientation in JPEG and PNG bytes. qcPictureOrientation walks the container to its EXIF block
 * and hands that to qcExifOrientation, whose result is what qcOrientPicture takes. The pixel
 * functions build new pictures and leave their input unchanged. Turning, mirroring and shrinking
 * index by width and height, so the pixel vector must hold at least width times height entries.
 */
#include "platform/qcore/picture_ops.h"

#include <algorithm>
#include <cmath>
#include <cstring>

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
      // Where the source pixel lands. In a picture 3 wide and 2 high turned once, the top left
      // pixel goes to nx = 1, ny = 0, the top right of a result 2 wide.
      if (quarters == 1) nx = p.height - 1 - y, ny = x;
      else if (quarters == 2) nx = p.width - 1 - x, ny = p.height - 1 - y;
      else if (quarters == 3) nx = y, ny = p.width - 1 - x;
      r.pixels[static_cast<size_t>(ny * r.width + nx)] = p.pixels[static_cast<size_t>(y * p.width + x)];
    }
  return r;
}

Picture qcOrientPicture(const Picture& p, int orientation) {
  auto flip = [](const Picture& in, bool leftToRight) {
    Picture r = in;
    for (long y = 0; y < in.height; ++y)
      for (long x = 0; x < in.width; ++x) {
        const long sx = leftToRight ? in.width - 1 - x : x, sy = leftToRight ? y : in.height - 1 - y;
        r.pixels[static_cast<size_t>(y * in.width + x)] = in.pixels[static_cast<size_t>(sy * in.width + sx)];
      }
    return r;
  };
  switch (orientation) {
    case 2: return flip(p, true);
    case 3: return qcTurnPicture(p, 2);
    case 4: return flip(p, false);
    // The turn takes (x, y) to (height - 1 - y, x), and the mirror then makes that (y, x).
    // Mirroring top to bottom instead, as in case 7, gives (height - 1 - y, width - 1 - x).
    case 5: return flip(qcTurnPicture(p, 1), true);   // transposed
    case 6: return qcTurnPicture(p, 1);
    case 7: return flip(qcTurnPicture(p, 1), false);  // transversed
    case 8: return qcTurnPicture(p, 3);
    default: return p;
  }
}

namespace {

uint16_t be16(const uint8_t* b) { return static_cast<uint16_t>(b[0] << 8 | b[1]); }
uint32_t be32(const uint8_t* b) {
  return static_cast<uint32_t>(b[0]) << 24 | static_cast<uint32_t>(b[1]) << 16 | static_cast<uint32_t>(b[2]) << 8 | b[3];
}

}  // namespace

int qcExifOrientation(const uint8_t* tiff, size_t size) {
  if (!tiff || size < 8) return 1;
  const bool little = std::memcmp(tiff, "II*\0", 4) == 0;
  if (!little && std::memcmp(tiff, "MM\0*", 4) != 0) return 1;
  auto u16 = [&](size_t at) { return little ? static_cast<uint16_t>(tiff[at + 1] << 8 | tiff[at]) : be16(tiff + at); };
  auto u32 = [&](size_t at) {
    return little ? static_cast<uint32_t>(u16(at + 2)) << 16 | u16(at) : be32(tiff + at);
  };
  const uint32_t first = u32(4);
  // The offset is compared before it is subtracted, because the unsigned difference would wrap;
  // two bytes must remain for the entry count.
  if (first > size || size - first < 2) return 1;
  // With 40 bytes and the directory at 8, at most (40 - 8 - 2) / 12 = 2 entries are read, whatever
  // the count says.
  const size_t count = std::min<size_t>(u16(first), (size - first - 2) / 12);  // entries beyond the data are not there
  for (size_t i = 0; i < count; ++i) {
    const size_t e = first + 2 + i * 12;
    // An entry is 12 bytes: tag at 0, type at 2, count at 4, value at 8. The first orientation
    // entry with a count decides, even if its value turns out unusable.
    if (u16(e) != 274 || u32(e + 4) == 0) continue;
    // A SHORT (type 3) fills only the first two bytes of the value field: a big-endian 6 read as
    // 32 bits would be 393216. Other types than SHORT and LONG give 0, which ends as orientation
    // 1.
    const uint32_t value = u16(e + 2) == 3 ? u16(e + 8) : u16(e + 2) == 4 ? u32(e + 8) : 0;
    return value >= 1 && value <= 8 ? static_cast<int>(value) : 1;
  }
  return 1;
}

int qcPictureOrientation(const uint8_t* bytes, size_t size) {
  if (!bytes) return 1;
  if (size >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) {
    for (size_t at = 2; at + 4 <= size;) {
      if (bytes[at] != 0xFF) return 1;
      const uint8_t marker = bytes[at + 1];
      if (marker == 0xFF) {  // a fill byte
        ++at;
        continue;
      }
      if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // markers without a length
        at += 2;
        continue;
      }
      if (marker == 0xD9 || marker == 0xDA) return 1;  // the end, or the scan
      // The length counts its own two bytes but not the marker, so the next marker is at 2 +
      // length. The loop condition keeps size - at - 2 from wrapping.
      const size_t length = be16(bytes + at + 2);
      if (length < 2 || length > size - at - 2) return 1;
      const uint8_t* data = bytes + at + 4;
      // An APP1 segment with another identifier is stepped over like any other. The 8 taken off
      // are the length field and the six identifier bytes.
      if (marker == 0xE1 && length - 2 >= 6 && std::memcmp(data, "Exif\0\0", 6) == 0)
        return qcExifOrientation(data + 6, length - 8);
      at += 2 + length;
    }
    return 1;
  }
  if (size >= 8 && std::memcmp(bytes, "\x89PNG\r\n\x1a\n", 8) == 0) {
    for (size_t at = 8; at + 12 <= size;) {
      const uint32_t length = be32(bytes + at);
      // A chunk has 12 bytes besides its data: length, type and checksum.
      if (length > size - at - 12) return 1;
      const uint8_t* type = bytes + at + 4;
      if (std::memcmp(type, "eXIf", 4) == 0) return qcExifOrientation(bytes + at + 8, length);
      if (std::memcmp(type, "IDAT", 4) == 0 || std::memcmp(type, "IEND", 4) == 0) return 1;
      at += 12 + static_cast<size_t>(length);
    }
  }
  return 1;
}

Picture qcShrinkPicture(const Picture& p, long width, long height) {
  Picture r;
  r.width = width;
  r.height = height;
  r.pixels.resize(static_cast<size_t>(r.width * r.height));
  for (long y = 0; y < r.height; ++y)
    for (long x = 0; x < r.width; ++x) {
      // Shrinking 10 columns to 4, x = 1 covers columns 2 to 4 (10 / 4 = 2, 20 / 4 = 5, end
      // excluded). The max keeps at least one column and row in each area, so n below is not zero.
      const long x0 = x * p.width / r.width, x1 = std::max(x0 + 1, (x + 1) * p.width / r.width);
      const long y0 = y * p.height / r.height, y1 = std::max(y0 + 1, (y + 1) * p.height / r.height);
      uint64_t sum[3] = {0, 0, 0};
      for (long sy = y0; sy < y1; ++sy)
        for (long sx = x0; sx < x1; ++sx) {
          const uint32_t c = p.pixels[static_cast<size_t>(sy * p.width + sx)];
          sum[0] += (c >> 16) & 0xFF, sum[1] += (c >> 8) & 0xFF, sum[2] += c & 0xFF;
        }
      const uint64_t n = static_cast<uint64_t>((x1 - x0) * (y1 - y0));
      // Adding n / 2 before the division rounds to the nearest: a sum of 7 over 2 pixels gives 4.
      r.pixels[static_cast<size_t>(y * r.width + x)] =
          static_cast<uint32_t>(((sum[0] + n / 2) / n) << 16 | ((sum[1] + n / 2) / n) << 8 | ((sum[2] + n / 2) / n));
    }
  return r;
}

}  // namespace qcore

namespace qcore {

bool qcPictureStatistics(const Picture& p, int32_t* mean, int32_t* deviation) {
  // Negative sides count as 0 here, before the conversion to an unsigned type could make them
  // huge.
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
  // The mean of the squares less the square of the mean. For a nearly uniform picture rounding can
  // push this just below zero, which the square root must not get.
  const long double variance = std::max<long double>(0, squares / n - m * m);
  *mean = static_cast<int32_t>(std::lround(static_cast<double>(m / 1000)));
  *deviation = static_cast<int32_t>(std::lround(std::sqrt(static_cast<double>(variance)) / 1000));
  return true;
}

}  // namespace qcore
