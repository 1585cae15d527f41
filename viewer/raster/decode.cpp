#include "viewer/raster/decode.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "viewer/base/bits.h"
#include "viewer/raster/bitreader.h"
#include "viewer/raster/decode_internal.h"
#include "viewer/raster/transfer.h"

struct LabTables {
  uint8_t lightness[256];
  int16_t a[256];
  int16_t b[256];
  uint8_t cube[256];
  float products[9][256];
};

struct RasterJob {
  uint8_t* pixels = nullptr;
  int32_t width = 0, height = 0, rowBytes = 0;
  uint16_t depth = 0;
  int outSamples = 0;
  std::vector<uint8_t> work;
  BmpRunState rle{};
  LabTables* lab = nullptr;
  ~RasterJob() { delete lab; }
};

namespace {

// The block being decoded, as the descriptor describes it.
struct Block {
  int32_t w = 0, h = 0;
  int samples = 1, extra = 0;
  uint8_t bits[8] = {};
  int bpp = 0;
  bool planar = false;
  size_t inBytes = 0;
  size_t outRowBytes = 0;  // decompressed row
  size_t sourceRowBytes = 0;
};

constexpr float kXyzToRgb[9] = {1.91037f, -0.533769f, -0.289132f, -0.984444f, 1.99852f,
                                -0.027851f, 0.058482f, -0.118724f, 0.901745f};

LabTables* makeLab(uint16_t model) {
  auto* t = new (std::nothrow) LabTables;
  if (!t) return nullptr;
  const double scale = model == kModelLabAlt ? 25500.0 / 27840.0 : 100.0 / 116.0;
  for (int i = 0; i < 256; ++i) {
    t->lightness[i] = static_cast<uint8_t>(std::min(255.0, i * scale + 35.0));
    const int s = static_cast<int8_t>(i);
    t->a[i] = static_cast<int16_t>(s * 255 / 500);
    t->b[i] = static_cast<int16_t>(s * 255 / 200);
    t->cube[i] = static_cast<uint8_t>((i * i * i) >> 16);
    for (int k = 0; k < 9; ++k) t->products[k][i] = static_cast<float>(i) * kXyzToRgb[k];
  }
  return t;
}

uint8_t clampByte(int v) { return static_cast<uint8_t>(v < 0 ? 0 : (v > 255 ? 255 : v)); }

void labToRgb(const LabTables& t, uint8_t L, uint8_t a, uint8_t b, uint8_t rgb[3]) {
  const int fy = t.lightness[L];
  const uint8_t x = t.cube[clampByte(fy + t.a[a])], y = t.cube[fy], z = t.cube[clampByte(fy - t.b[b])];
  for (int k = 0; k < 3; ++k) {
    const float v = t.products[3 * k][x] + t.products[3 * k + 1][y] + t.products[3 * k + 2][z];
    rgb[k] = clampByte(static_cast<int>(v));
  }
}

size_t readable(const RasterDescriptor& d) {
  if (d.available && d.length) return std::min(d.available, d.length);
  return d.available ? d.available : d.length;
}

Result describe(const RasterDescriptor& d, Block& b) {
  b.w = d.rect.right - d.rect.left;
  b.h = d.rect.bottom - d.rect.top;
  if (b.w <= 0 || b.h <= 0) return resBadArgument;
  const int planes = d.planes ? d.planes : 1;
  b.planar = planes > 1;
  if (b.planar && d.planeIndex >= planes) return resBadArgument;
  const int samples = d.samplesPerPixel ? d.samplesPerPixel : 1;
  if (samples > 8) return resUnsupported;
  if (b.planar) {
    if (d.planeIndex >= 8) return resBadArgument;
    b.samples = 1;
    b.extra = 0;
    b.bits[0] = d.bitsPerSample[d.planeIndex];
  } else {
    b.samples = samples;
    b.extra = d.extraSamples < samples ? d.extraSamples : 0;
    std::memcpy(b.bits, d.bitsPerSample, sizeof b.bits);
  }
  b.bpp = 0;
  for (int s = 0; s < b.samples; ++s) {
    if (b.bits[s] == 0 || b.bits[s] > 32) return resUnsupported;
    b.bpp += b.bits[s];
  }
  b.inBytes = readable(d);
  b.outRowBytes = (static_cast<size_t>(b.bpp) * b.w + 7) >> 3;
  b.sourceRowBytes = d.sourceRowBytes ? d.sourceRowBytes : d.length / static_cast<uint32_t>(b.h);
  return resOk;
}

// Unpacking writes one byte per kept sample behind the decompressed rows.
bool needsUnpack(const Block& b, uint16_t depth) {
  if (b.samples == 1 && b.bits[0] == 1 && b.extra == 0) return depth > 1;
  for (int s = 0; s < b.samples; ++s)
    if (b.bits[s] != 8) return true;
  return b.extra != 0;
}

Result sizeWork(RasterJob& job, const Block& b) {
  const uint64_t decompressed = static_cast<uint64_t>(b.outRowBytes) * static_cast<uint64_t>(b.h);
  const uint64_t unpacked = static_cast<uint64_t>(b.samples - b.extra) * static_cast<uint64_t>(b.w) * b.h;
  const uint64_t need = decompressed + unpacked;
  if (need > imgRasterByteLimit()) return resBadArgument;
  try {
    if (job.work.size() < need) job.work.resize(need);
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
  std::memset(job.work.data(), 0, decompressed);
  return resOk;
}

void uncompressed(const RasterDescriptor& d, const Block& b, uint8_t* out, uint32_t* consumed) {
  const size_t copy = std::min(b.sourceRowBytes, b.outRowBytes);
  size_t used = 0;
  for (int32_t y = 0; y < b.h; ++y) {
    const size_t at = static_cast<size_t>(y) * b.sourceRowBytes;
    if (at + copy > b.inBytes) break;
    std::memcpy(out + static_cast<size_t>(y) * b.outRowBytes, d.data + at, copy);
    used = std::min(b.inBytes, at + b.sourceRowBytes);
  }
  *consumed = static_cast<uint32_t>(used);
}

void packBits(const RasterDescriptor& d, const Block& b, uint8_t* out) {
  size_t i = 0;
  for (int32_t y = 0; y < b.h && i < b.inBytes; ++y) {
    uint8_t* row = out + static_cast<size_t>(y) * b.outRowBytes;
    size_t x = 0;
    while (x < b.outRowBytes && i < b.inBytes) {
      const int n = static_cast<int8_t>(d.data[i++]);
      if (n >= 0) {
        const size_t count = static_cast<size_t>(n) + 1;
        const size_t avail = std::min(count, b.inBytes - i);
        const size_t k = std::min(avail, b.outRowBytes - x);
        std::memcpy(row + x, d.data + i, k);
        x += k;
        i += avail;
      } else if (n != -128) {
        if (i >= b.inBytes) break;
        const uint8_t v = d.data[i++];
        const size_t k = std::min(static_cast<size_t>(1 - n), b.outRowBytes - x);
        std::memset(row + x, v, k);
        x += k;
      }
    }
  }
}

Result runList(const RasterDescriptor& d, const Block& b, uint8_t* out, bool aligned) {
  const int countBits = static_cast<int>(d.runCountBits);
  if (countBits < 1 || countBits > 32 || b.bpp > 32) return resUnsupported;
  int64_t rowPixels = b.w;
  if (aligned && d.rowAlignment > 1) rowPixels = (rowPixels + d.rowAlignment - 1) / d.rowAlignment * d.rowAlignment;
  BitReader r(d.data, b.inBytes);
  for (int32_t y = 0; y < b.h; ++y) {
    uint8_t* row = out + static_cast<size_t>(y) * b.outRowBytes;
    int64_t x = 0;
    while (x < rowPixels) {
      if (!r.fits(static_cast<size_t>(countBits + b.bpp))) return resBadRuns;
      const int64_t count = r.read(countBits);
      const uint32_t value = r.read(b.bpp);
      if (x + count > rowPixels) return resBadRuns;
      for (int64_t k = 0; k < count; ++k, ++x)
        if (x < b.w) memPutBits(value, row, static_cast<size_t>(x) * b.bpp, b.bpp);
    }
    if (!aligned) r.alignTo(16);
  }
  return resOk;
}

Result bmpRuns(RasterJob& job, const RasterDescriptor& d, const Block& b, uint8_t* row, bool fourBit,
               uint32_t* consumed) {
  BmpRunState& s = job.rle;
  s = BmpRunState{s.xStart, 0, 0, 0};
  const size_t n = b.inBytes;
  int32_t x = s.xStart;
  s.xStart = 0;
  auto put = [&](int32_t at, uint8_t v) {
    if (at < 0 || at >= b.w) return;
    if (fourBit) memPutBits(v, row, static_cast<size_t>(at) * 4, 4);
    else row[at] = v;
  };
  size_t i = 0;
  Result result = resOk;
  for (;;) {
    if (i + 2 > n) {
      result = resBadRuns;
      break;
    }
    const uint8_t count = d.data[i], value = d.data[i + 1];
    i += 2;
    if (count > 0) {
      for (int k = 0; k < count && x < b.w; ++k, ++x)
        put(x, fourBit ? static_cast<uint8_t>(k & 1 ? value & 15 : value >> 4) : value);
      continue;
    }
    if (value == 0) break;
    if (value == 1) {
      s.endOfBitmap = 1;
      break;
    }
    if (value == 2) {
      if (i + 2 > n) {
        result = resBadRuns;
        break;
      }
      const uint8_t dx = d.data[i], dy = d.data[i + 1];
      i += 2;
      x = std::min<int32_t>(b.w, x + dx);
      if (dy == 0) continue;
      s.rowsToSkip = dy;
      s.xStart = static_cast<uint16_t>(x);
      // A delta past the last row of the pixel map ends the bitmap.
      if (static_cast<int64_t>(d.rect.top) + dy >= job.height) s.endOfBitmap = 1;
      break;
    }
    const size_t bytes = fourBit ? (value + 1u) / 2 : value;
    if (i + bytes > n) {
      result = resBadRuns;
      break;
    }
    for (int k = 0; k < value; ++k, ++x) {
      const uint8_t byte = d.data[i + (fourBit ? k / 2 : k)];
      if (x < b.w) put(x, fourBit ? static_cast<uint8_t>(k & 1 ? byte & 15 : byte >> 4) : byte);
    }
    i += bytes + (bytes & 1);
  }
  s.consumed = static_cast<uint16_t>(std::min<size_t>(i, 0xFFFF));
  *consumed = static_cast<uint32_t>(std::min(i, n));
  return result;
}

// Unpacks the decompressed rows into one byte per kept sample.
void unpack(const Block& b, const uint8_t* in, uint8_t* out, bool rescale) {
  const int kept = b.samples - b.extra;
  for (int32_t y = 0; y < b.h; ++y) {
    const uint8_t* row = in + static_cast<size_t>(y) * b.outRowBytes;
    uint8_t* o = out + static_cast<size_t>(y) * kept * b.w;
    size_t at = 0;
    for (int32_t x = 0; x < b.w; ++x)
      for (int s = 0; s < b.samples; ++s) {
        const int bits = b.bits[s];
        const uint32_t v = memGetBits(row, at, bits);
        at += static_cast<size_t>(bits);
        if (s >= kept) continue;
        if (bits > 8) *o++ = static_cast<uint8_t>(v >> (bits - 8));
        else if (rescale && bits < 8) *o++ = static_cast<uint8_t>(v * 255 / ((1u << bits) - 1));
        else *o++ = static_cast<uint8_t>(v);
      }
  }
}

// Unpacking with the sample rules a descriptor may ask for: a lone sample
// scaled over its range to 0-255, and colours premultiplied by the first
// extra sample divided by it again (where it is 0 the colour stays 0).
void unpackScaled(const Block& b, const uint8_t* in, uint8_t* out, bool rescale, bool scale, bool associated) {
  const int kept = b.samples - b.extra;
  const bool divide = associated && b.extra > 0;
  uint32_t top[8];
  for (int s = 0; s < b.samples; ++s) top[s] = b.bits[s] >= 32 ? 0xFFFFFFFFu : (1u << b.bits[s]) - 1;
  for (int32_t y = 0; y < b.h; ++y) {
    const uint8_t* row = in + static_cast<size_t>(y) * b.outRowBytes;
    uint8_t* o = out + static_cast<size_t>(y) * kept * b.w;
    size_t at = 0;
    for (int32_t x = 0; x < b.w; ++x) {
      uint32_t v[8];
      for (int s = 0; s < b.samples; ++s) {
        v[s] = memGetBits(row, at, b.bits[s]);
        at += static_cast<size_t>(b.bits[s]);
      }
      const uint64_t alpha = divide ? v[kept] : 0;
      for (int s = 0; s < kept; ++s) {
        uint64_t c = v[s];
        if (divide) c = alpha ? std::min<uint64_t>(top[s], (c * top[kept] + alpha / 2) / alpha) : 0;
        const int bits = b.bits[s];
        if (scale || (divide && bits != 8)) *o++ = static_cast<uint8_t>((c * 255 + top[s] / 2) / top[s]);
        else if (bits > 8) *o++ = static_cast<uint8_t>(c >> (bits - 8));
        else if (rescale && bits < 8) *o++ = static_cast<uint8_t>(c * 255 / top[s]);
        else *o++ = static_cast<uint8_t>(c);
      }
    }
  }
}

// The part of the block inside the pixel map: rows [y0, y1), columns [x0, x1).
struct Visible {
  int32_t y0, y1, x0, x1;
  bool empty() const { return y0 >= y1 || x0 >= x1; }
};

Visible visibleOf(const RasterJob& job, const DeviceRect& r) {
  return Visible{std::max(0, r.top), std::min(job.height, r.bottom), std::max(0, r.left), std::min(job.width, r.right)};
}

void storeRgb(RasterJob& job, int32_t y, int32_t x, const uint8_t rgb[3], uint8_t fourth) {
  uint8_t* row = job.pixels + static_cast<size_t>(y) * job.rowBytes;
  if (job.depth == 24) std::memcpy(row + 3 * static_cast<size_t>(x), rgb, 3);
  else {
    uint8_t* p = row + 4 * static_cast<size_t>(x);
    p[0] = fourth;
    std::memcpy(p + 1, rgb, 3);
  }
}

// The colour channels of a deep pixel, in place (red, green, blue).
uint8_t* channelsAt(RasterJob& job, int32_t y, int32_t x) {
  uint8_t* row = job.pixels + static_cast<size_t>(y) * job.rowBytes;
  return job.depth == 24 ? row + 3 * static_cast<size_t>(x) : row + 4 * static_cast<size_t>(x) + 1;
}

// `in` holds 3 samples, 4 when `black` (the K of CMYK).
Result convertColour(RasterJob& job, uint16_t model, const uint8_t* in, uint8_t rgb[3], bool black = false) {
  switch (model) {
    case kModelRgb: std::memcpy(rgb, in, 3); return resOk;
    case kModelBgr: rgb[0] = in[2], rgb[1] = in[1], rgb[2] = in[0]; return resOk;
    case kModelCmyk: {
      // Each ink takes its share of what black leaves.
      const int k = black ? 255 - in[3] : 255;
      for (int c = 0; c < 3; ++c) rgb[c] = static_cast<uint8_t>((255 - in[c]) * k / 255);
      return resOk;
    }
    case kModelLab:
    case kModelLabAlt:
      if (!job.lab) return resUnsupported;
      labToRgb(*job.lab, in[0], in[1], in[2], rgb);
      return resOk;
    default: return resUnsupported;
  }
}

Result write(RasterJob& job, const RasterDescriptor& d, const Block& b, const uint8_t* decompressed,
             const uint8_t* bytes, size_t byteStride, int bytesPerPixel) {
  const Visible v = visibleOf(job, d.rect);
  if (v.empty()) return resOk;
  const bool invert = (d.colorModel & kModelInvert) != 0;
  const uint16_t model = d.colorModel & 127;
  const int colourSamples = std::max(1, (d.samplesPerPixel ? d.samplesPerPixel : 1) - d.extraSamples);
  auto sourceRow = [&](int32_t y) { return bytes + static_cast<size_t>(y - d.rect.top) * byteStride; };
  if (b.planar && d.planeIndex >= colourSamples) {
    // Extra samples are dropped; premultiplied colours are first divided by
    // the alpha plane.
    if (!d.associatedAlpha || d.planeIndex != colourSamples || (model != kModelRgb && model != kModelAsIs)) return resOk;
    auto undo = [](uint8_t c, uint8_t a) { return a ? static_cast<uint8_t>(std::min(255, (c * 255 + a / 2) / a)) : uint8_t{0}; };
    for (int32_t y = v.y0; y < v.y1; ++y) {
      const uint8_t* s = sourceRow(y);
      for (int32_t x = v.x0; x < v.x1; ++x) {
        const uint8_t a = s[x - d.rect.left];
        if (job.depth == 8) {
          uint8_t& p = job.pixels[static_cast<size_t>(y) * job.rowBytes + x];
          p = invert ? static_cast<uint8_t>(255 - undo(static_cast<uint8_t>(255 - p), a)) : undo(p, a);
        } else if (job.depth == 24 || job.depth == 32) {
          uint8_t* c = channelsAt(job, y, x);
          for (int k = 0; k < 3; ++k)
            c[k] = model == kModelAsIs && invert ? static_cast<uint8_t>(255 - undo(static_cast<uint8_t>(255 - c[k]), a))
                                                 : undo(c[k], a);
        }
      }
    }
    return resOk;
  }
  if (job.depth == 1) {
    if (b.bpp != 1) return resUnsupported;
    for (int32_t y = v.y0; y < v.y1; ++y) {
      const uint8_t* s = decompressed + static_cast<size_t>(y - d.rect.top) * b.outRowBytes;
      uint8_t* row = job.pixels + static_cast<size_t>(y) * job.rowBytes;
      const size_t from = static_cast<size_t>(v.x0 - d.rect.left), n = static_cast<size_t>(v.x1 - v.x0);
      if (from % 8 == 0 && v.x0 % 8 == 0) {
        // Whole bytes where both rows start on a byte; the rest bit by bit.
        std::memcpy(row + v.x0 / 8, s + from / 8, n / 8);
        if (n % 8) memCopyBits(s, from + n / 8 * 8, row, static_cast<size_t>(v.x0) + n / 8 * 8, n % 8);
      } else {
        memCopyBits(s, from, row, static_cast<size_t>(v.x0), n);
      }
      if (invert) {
        for (size_t k = 0; k < n;) {
          const int m = static_cast<int>(std::min<size_t>(32, n - k));
          memPutBits(~memGetBits(row, v.x0 + k, m), row, v.x0 + k, m);
          k += static_cast<size_t>(m);
        }
      }
    }
    return resOk;
  }
  if (job.depth == 8) {
    if (bytesPerPixel != 1) return resUnsupported;
    for (int32_t y = v.y0; y < v.y1; ++y) {
      const uint8_t* s = sourceRow(y) + (v.x0 - d.rect.left);
      uint8_t* row = job.pixels + static_cast<size_t>(y) * job.rowBytes + v.x0;
      for (int32_t x = 0; x < v.x1 - v.x0; ++x) row[x] = invert ? static_cast<uint8_t>(255 - s[x]) : s[x];
    }
    return resOk;
  }
  // 24- and 32-bit pixel maps.
  if (b.planar) {
    const int plane = d.planeIndex;
    for (int32_t y = v.y0; y < v.y1; ++y) {
      const uint8_t* s = sourceRow(y);
      for (int32_t x = v.x0; x < v.x1; ++x) {
        uint8_t* c = channelsAt(job, y, x);
        if (plane < 3) c[plane] = s[x - d.rect.left];
        if (plane == colourSamples - 1 && colourSamples >= 3) {
          uint8_t raw[4] = {c[0], c[1], c[2], s[x - d.rect.left]};  // the fourth: black of CMYK
          if (model != kModelRgb) {
            const Result r = convertColour(job, model, raw, c, true);
            if (r != resOk) return r;
          }
        }
      }
    }
    return resOk;
  }
  if (b.bpp == 32 && model == kModelAsIs && job.depth == 32) {
    for (int32_t y = v.y0; y < v.y1; ++y)
      std::memcpy(job.pixels + static_cast<size_t>(y) * job.rowBytes + 4 * static_cast<size_t>(v.x0),
                  decompressed + static_cast<size_t>(y - d.rect.top) * b.outRowBytes + 4 * static_cast<size_t>(v.x0 - d.rect.left),
                  4 * static_cast<size_t>(v.x1 - v.x0));
    return resOk;
  }
  if (bytesPerPixel >= 3) {
    for (int32_t y = v.y0; y < v.y1; ++y) {
      const uint8_t* s = sourceRow(y);
      for (int32_t x = v.x0; x < v.x1; ++x) {
        uint8_t rgb[3];
        const Result r =
            convertColour(job, model, s + static_cast<size_t>(x - d.rect.left) * bytesPerPixel, rgb, bytesPerPixel >= 4);
        if (r != resOk) return r;
        storeRgb(job, y, x, rgb, 0);
      }
    }
    return resOk;
  }
  if (bytesPerPixel != 1) return resUnsupported;
  const bool alpha = (imgGetPixMapFlags(d.pixMap) & kPixMapAlpha) != 0;
  if (d.palette && (job.depth == 24 || job.depth == 32)) {
    // The palette is resolved once into the pixels of every byte value (black
    // beyond the table), and each row is a run of table copies.
    const size_t size = job.depth == 24 ? 3 : 4;
    uint8_t pixelOf[256][4];
    for (uint32_t i = 0; i < 256; ++i) {
      const ColorQuad c = imgColorAt(d.palette, i);
      const uint8_t fourth = alpha ? c.fourth : 0;
      if (size == 3) pixelOf[i][0] = c.red, pixelOf[i][1] = c.green, pixelOf[i][2] = c.blue, pixelOf[i][3] = 0;
      else pixelOf[i][0] = fourth, pixelOf[i][1] = c.red, pixelOf[i][2] = c.green, pixelOf[i][3] = c.blue;
    }
    const size_t n = static_cast<size_t>(v.x1 - v.x0);
    for (int32_t y = v.y0; y < v.y1; ++y) {
      const uint8_t* in = sourceRow(y) + (v.x0 - d.rect.left);
      uint8_t* out = job.pixels + static_cast<size_t>(y) * job.rowBytes + size * static_cast<size_t>(v.x0);
      if (size == 4)
        for (size_t x = 0; x < n; ++x, out += 4) std::memcpy(out, pixelOf[in[x]], 4);
      else
        for (size_t x = 0; x < n; ++x, out += 3) std::memcpy(out, pixelOf[in[x]], 3);
    }
    return resOk;
  }
  for (int32_t y = v.y0; y < v.y1; ++y) {
    const uint8_t* s = sourceRow(y);
    for (int32_t x = v.x0; x < v.x1; ++x) {
      const uint8_t value = s[x - d.rect.left];
      if (d.palette) {
        const ColorQuad c = imgColorAt(d.palette, value);  // black beyond the table
        const uint8_t rgb[3] = {c.red, c.green, c.blue};
        storeRgb(job, y, x, rgb, alpha ? c.fourth : 0);
      } else {
        const uint8_t g = invert ? static_cast<uint8_t>(255 - value) : value;
        const uint8_t rgb[3] = {g, g, g};
        storeRgb(job, y, x, rgb, 0);
      }
    }
  }
  return resOk;
}

// Indices of more than 8 bits looked up whole in their palette.
void widePalette(RasterJob& job, const RasterDescriptor& d, const Block& b, const uint8_t* decompressed) {
  const Visible v = visibleOf(job, d.rect);
  const int bits = b.bits[0];
  for (int32_t y = v.y0; y < v.y1; ++y) {
    const uint8_t* row = decompressed + static_cast<size_t>(y - d.rect.top) * b.outRowBytes;
    for (int32_t x = v.x0; x < v.x1; ++x) {
      const uint32_t i = memGetBits(row, static_cast<size_t>(x - d.rect.left) * bits, bits);
      const uint32_t c = i < d.wideColourCount ? d.wideColours[i] : 0xFFFFFFu;
      const uint8_t rgb[3] = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
      storeRgb(job, y, x, rgb, 0);
    }
  }
}

Result fill(RasterJob& job, const RasterDescriptor& d, const Block& b, bool foreground) {
  const Visible v = visibleOf(job, d.rect);
  const DeviceRect r{v.y0, v.x0, v.y1, v.x1};
  if (b.samples == 1 && (b.bpp == 1 || b.bpp == 8) && job.depth == b.bpp) {
    if (!v.empty()) imgFillRect(job.pixels, &r, job.rowBytes, static_cast<int16_t>(job.depth), foreground ? (b.bpp == 1 ? 1 : 0x01) : 0);
    return resOk;
  }
  if (b.samples > 1 && b.bpp == 32 && job.depth == 32) {
    if (!v.empty()) imgFillRect(job.pixels, &r, job.rowBytes, 32, foreground ? 0 : d.fillColor);
    return resOk;
  }
  return resUnsupported;
}

}  // namespace

Result imgBeginRasterDecode(RasterDescriptor* d) {
  if (!d || !d->pixMap) return resDecodeRefused;
  if (d->job) return resOk;
  PixMapRecord* p = imgRecord(d->pixMap);
  uint8_t* pixels = imgLockPixMap(d->pixMap);
  if (!p || !pixels) return resDecodeRefused;
  if (p->depth != 1 && p->depth != 8 && p->depth != 24 && p->depth != 32) return resDecodeRefused;
  auto* job = new (std::nothrow) RasterJob;
  if (!job) return resOutOfMemory;
  job->pixels = pixels;
  job->width = p->bounds.right - p->bounds.left;
  job->height = p->bounds.bottom - p->bounds.top;
  job->rowBytes = p->rowBytes;
  job->depth = p->depth;
  job->outSamples = p->depth == 24 ? 3 : (p->depth == 32 ? 4 : 1);
  const uint16_t model = d->colorModel & 127;
  if (model == kModelLab || model == kModelLabAlt) {
    job->lab = makeLab(model);
    if (!job->lab) {
      delete job;
      return resOutOfMemory;
    }
  }
  d->job = job;
  return resOk;
}

void imgEndRasterDecode(RasterDescriptor* d) {
  if (!d || !d->job) return;
  delete d->job;
  d->job = nullptr;
  imgUnlockPixMap(d->pixMap);
}

BmpRunState imgGetBmpRunState(const RasterDescriptor* d) {
  return d && d->job ? d->job->rle : BmpRunState{0, 0, 0, 0};
}

namespace {

// Samples of 16 bits stored low byte first become high byte first, as the
// unpacking and the differencing read them.
void swapBytePairs(uint8_t* p, size_t n) {
  for (size_t i = 0; i + 1 < n; i += 2) std::swap(p[i], p[i + 1]);
}

Result decompressInto(RasterDescriptor* d, const Block& b, uint8_t* out) {
  RasterJob& job = *d->job;
  const CcittParams ccitt{b.w, b.h, b.outRowBytes, d->ccittContinuous != 0};
  const size_t total = b.outRowBytes * static_cast<size_t>(b.h);
  switch (d->compression) {
    case kRasterUncompressed: {
      uint32_t used = 0;
      uncompressed(*d, b, out, &used);
      d->length = used;
      return resOk;
    }
    case kRasterHuffman:
    case kRasterGroup3:
    case kRasterGroup4:
      if (b.bpp != 1) return resUnsupported;
      if (d->compression == kRasterHuffman) imgDecodeHuffman(d->data, b.inBytes, out, ccitt);
      else if (d->compression == kRasterGroup3) imgDecodeGroup3(d->data, b.inBytes, out, ccitt);
      else imgDecodeGroup4(d->data, b.inBytes, out, ccitt);
      return resOk;
    case kRasterLzw:
    case kRasterLzwDifferenced:
      imgDecodeLzw(d->data, b.inBytes, out, total);
      if (d->swapPairs) swapBytePairs(out, total);
      if (d->compression == kRasterLzwDifferenced) imgUndoDifferencing(out, b.h, b.outRowBytes, b.w, b.bits, b.samples);
      return resOk;
    case kRasterRunList: return runList(*d, b, out, false);
    case kRasterRunListAligned: return runList(*d, b, out, true);
    case kRasterBackground:
    case kRasterForeground: return resOk;
    case kRasterPackBits: packBits(*d, b, out); return resOk;
    case kRasterBmpRle4:
    case kRasterBmpRle8: {
      if (b.bpp != (d->compression == kRasterBmpRle4 ? 4 : 8)) return resUnsupported;
      uint32_t used = 0;
      // One row per call: the block's first row.
      const Result r = bmpRuns(job, *d, b, out, d->compression == kRasterBmpRle4, &used);
      d->length = used;
      return r;
    }
    default: return resUnsupported;
  }
}

}  // namespace

Result imgDecompress(RasterDescriptor* d) {
  if (!d || !d->job) return resBadArgument;
  if (d->compression == 0 || d->compression > kRasterBmpRle8) return resUnsupported;
  Block b;
  Result r = describe(*d, b);
  if (r != resOk) return r;
  if ((r = sizeWork(*d->job, b)) != resOk) return r;
  return decompressInto(d, b, d->job->work.data());
}

Result imgDecodeRaster(RasterDescriptor* d) {
  if (!d || !d->pixMap) return resDecodeRefused;
  if (!d->data) {
    imgEndRasterDecode(d);
    return resOk;
  }
  if (d->compression == 0 || d->compression > kRasterBmpRle8) return resUnsupported;
  Result r = imgBeginRasterDecode(d);
  if (r != resOk) return r;
  RasterJob& job = *d->job;
  Block b;
  if ((r = describe(*d, b)) != resOk) return r;
  if ((r = sizeWork(job, b)) != resOk) return r;
  uint8_t* out = job.work.data();
  if (d->compression == kRasterBackground || d->compression == kRasterForeground)
    return fill(job, *d, b, d->compression == kRasterForeground);
  if ((r = decompressInto(d, b, out)) != resOk && r != resBadRuns) return r;
  if (d->swapPairs && d->compression != kRasterLzw && d->compression != kRasterLzwDifferenced)
    swapBytePairs(out, b.outRowBytes * static_cast<size_t>(b.h));
  if (d->differenced && (d->compression == kRasterUncompressed || d->compression == kRasterPackBits))
    imgUndoDifferencing(out, b.h, b.outRowBytes, b.w, b.bits, b.samples);
  const Result decoded = r;
  if (d->wideColours && b.samples == 1 && (job.depth == 24 || job.depth == 32)) {
    widePalette(job, *d, b, out);
    return decoded;
  }
  const uint8_t* bytes = out;
  size_t stride = b.outRowBytes;
  int perPixel = b.samples;
  if (needsUnpack(b, job.depth)) {
    uint8_t* unpacked = out + b.outRowBytes * static_cast<size_t>(b.h);
    const bool severalSamples = (d->samplesPerPixel ? d->samplesPerPixel : 1) > 1;
    if (d->scaleSamples || d->associatedAlpha)
      unpackScaled(b, out, unpacked, severalSamples, d->scaleSamples != 0, d->associatedAlpha != 0);
    else
      unpack(b, out, unpacked, severalSamples);
    bytes = unpacked;
    perPixel = b.samples - b.extra;
    stride = static_cast<size_t>(perPixel) * b.w;
  } else if (b.bpp == 1) {
    perPixel = 0;  // bit rows
  }
  r = write(job, *d, b, out, bytes, stride, perPixel);
  return r != resOk ? r : decoded;
}
