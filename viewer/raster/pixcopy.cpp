#include "viewer/raster/pixcopy.h"

#include <cmath>
#include <cstring>
#include <new>
#include <vector>

#include "viewer/base/bits.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/raster/scaledcopy.h"
#include "viewer/raster/transfer.h"

namespace {

// A raw pixel buffer of one depth, for intermediate steps.
struct Scratch {
  std::vector<uint8_t> bytes;
  int32_t rowBytes = 0;
  Result make(int16_t depth, int32_t width, int32_t height) {
    const int64_t rb = imgRowBytesFor(depth, width);
    if (!imgRasterSizeOk(rb, height)) return resBadArgument;
    try {
      bytes.assign(static_cast<size_t>(rb * height), 0);
    } catch (const std::bad_alloc&) {
      return resOutOfMemory;
    }
    rowBytes = static_cast<int32_t>(rb);
    return resOk;
  }
};

DeviceRect offsetBy(const DeviceRect& r, const DeviceRect& bounds) {
  return DeviceRect{r.top - bounds.top, r.left - bounds.left, r.bottom - bounds.top, r.right - bounds.left};
}

bool empty(const DeviceRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

Result imgCopyPixels(PixMap source, PixMap destination, const DeviceRect* sourceRect,
                     const DeviceRect* destinationRect, uint8_t mode, int32_t) {
  if (!sourceRect || !destinationRect || empty(*sourceRect) || empty(*destinationRect)) return resRefused;
  uint8_t* sbase = imgLockPixMap(source);
  uint8_t* dbase = imgLockPixMap(destination);
  if (!sbase || !dbase) return resRefused;
  PixMapRecord& s = *imgRecord(source);
  PixMapRecord& d = *imgRecord(destination);
  const int16_t sd = static_cast<int16_t>(s.depth), dd = static_cast<int16_t>(d.depth);

  // The source is cut to its bounds, the destination in the same proportion.
  DeviceRect sr = *sourceRect, dr = *destinationRect;
  const int32_t sw0 = sr.right - sr.left, sh0 = sr.bottom - sr.top;
  const int32_t dw0 = dr.right - dr.left, dh0 = dr.bottom - dr.top;
  ClipDeltas cut;
  imgClipRectToBounds(&sr, &s.bounds, &cut);
  if (empty(sr)) return resRefused;
  const double kx = static_cast<double>(dw0) / sw0, ky = static_cast<double>(dh0) / sh0;
  dr.left += geoRoundToLong(cut.left * kx);
  dr.top += geoRoundToLong(cut.top * ky);
  dr.right += geoRoundToLong(cut.right * kx);
  dr.bottom += geoRoundToLong(cut.bottom * ky);
  if (empty(dr)) return resRefused;

  // Buffer coordinates.
  sr = offsetBy(sr, s.bounds);
  dr = offsetBy(dr, d.bounds);
  const DeviceRect dBounds{0, 0, d.bounds.bottom - d.bounds.top, d.bounds.right - d.bounds.left};
  const int32_t w = dr.right - dr.left, h = dr.bottom - dr.top;
  const bool scaled = w != sr.right - sr.left || h != sr.bottom - sr.top;
  const bool needsConversion = sd != dd || (sd >= 2 && sd <= 15 && d.colorTable && s.colorTable &&
                                            !imgSameColorTables(s.colorTable, d.colorTable));
  const uint8_t transfer = mode & (kCopyModeMask | kTransferInvert);

  Result r = resOk;
  if (!needsConversion && scaled && !(mode & kCopyModeMask)) {
    imgScaledCopyRect(sbase, &sr, s.rowBytes, dbase, &dr, d.rowBytes, sd, &dBounds);
  } else {
    // Scale first, at the source depth, into a buffer of the destination's size.
    const uint8_t* from = sbase;
    int32_t fromRowBytes = s.rowBytes;
    DeviceRect fromRect = sr;
    Scratch scaledBuffer;
    if (scaled) {
      if ((r = scaledBuffer.make(sd, w, h)) != resOk) return r;
      const DeviceRect whole{0, 0, h, w};
      imgScaledCopyRect(sbase, &sr, s.rowBytes, scaledBuffer.bytes.data(), &whole, scaledBuffer.rowBytes, sd, &whole);
      from = scaledBuffer.bytes.data();
      fromRowBytes = scaledBuffer.rowBytes;
      fromRect = whole;
    }
    // Only the part inside the destination's bounds is written.
    DeviceRect to = dr;
    ClipDeltas c;
    imgClipRectToBounds(&to, &dBounds, &c);
    if (empty(to)) return resOk;
    fromRect.top += c.top, fromRect.left += c.left, fromRect.bottom += c.bottom, fromRect.right += c.right;
    if (!needsConversion) {
      imgTransferRect(from, &fromRect, fromRowBytes, dbase, &to, d.rowBytes, sd, transfer);
    } else {
      ColorTable table = d.colorTable;
      auto convert = [&](uint8_t* base, const DeviceRect* rect, int32_t rowBytes) {
        return sd <= dd ? imgRaiseDepthRect(from, &fromRect, fromRowBytes, sd, s.colorTable, base, rect, rowBytes, dd, &table)
                        : imgLowerDepthRect(from, &fromRect, fromRowBytes, sd, s.colorTable, base, rect, rowBytes, dd,
                                            &table, mode & kCopyDither);
      };
      if (mode & kCopyModeMask) {
        Scratch converted;
        const int32_t cw = fromRect.right - fromRect.left, ch = fromRect.bottom - fromRect.top;
        if ((r = converted.make(dd, cw, ch)) != resOk) return r;
        const DeviceRect whole{0, 0, ch, cw};
        r = convert(converted.bytes.data(), &whole, converted.rowBytes);
        if (r == resOk) imgTransferRect(converted.bytes.data(), &whole, converted.rowBytes, dbase, &to, d.rowBytes, dd, transfer);
      } else {
        r = convert(dbase, &to, d.rowBytes);
      }
      if (table != d.colorTable) imgSetPixMapColorTable(destination, table);
    }
  }
  if (s.colorTable && !d.colorTable && sd == dd) {
    ColorTable copy = nullptr;
    if (imgCopyColorTable(s.colorTable, &copy) == resOk) imgSetPixMapColorTable(destination, copy);
  }
  imgUnlockPixMap(source);
  imgUnlockPixMap(destination);
  return r;
}

Result imgConvertPixMap(PixMap source, PixMap* out, int16_t type) {
  if (!source || !out || !imgRecord(source)) return resRefused;
  const PixMapRecord& s = *imgRecord(source);
  const PixelType t = type <= 0 ? s.pixelType : static_cast<PixelType>(type);
  // The same type keeps the source's own colours.
  ColorTable table = nullptr;
  if (t == s.pixelType && s.colorTable) {
    const Result r = imgCopyColorTable(s.colorTable, &table);
    if (r != resOk) return r;
  }
  PixMap fresh = nullptr;
  Result r = imgNewPixMap(&fresh, t, &s.bounds, table);
  if (r != resOk && !fresh) {
    imgDisposeColorTable(&table);
    return r;
  }
  r = imgCopyPixels(source, fresh, &s.bounds, &s.bounds, 0, 0);
  if (r != resOk) {
    imgDisposePixMap(&fresh);
    return r;
  }
  imgDisposePixMap(out);
  *out = fresh;
  return resOk;
}

Result imgResizePixMap(PixMap pm, PixelType type) {
  PixMapRecord* p = imgRecord(pm);
  if (!p) return resRefused;
  if (p->pixelType == type) return resOk;
  PixMap fresh = nullptr;
  Result r = imgNewPixMap(&fresh, type, &p->bounds, nullptr);
  if (!fresh) return r;
  r = imgCopyPixels(pm, fresh, &p->bounds, &p->bounds, kCopyDither, 0);
  if (r != resOk) {
    imgDisposePixMap(&fresh);
    return r;
  }
  std::swap(*imgRecord(pm), *imgRecord(fresh));
  imgDisposePixMap(&fresh);
  return resOk;
}

namespace {

// Bilinear sample of channel byte `c` (offset within the pixel) at (fx, fy)
// of a w x h buffer; neighbours past the right or bottom edge count as 255.
uint8_t interpolate(const uint8_t* base, int32_t rowBytes, int bytes, int c, int32_t w, int32_t h, double fx, double fy) {
  const int32_t x0 = static_cast<int32_t>(std::floor(fx)), y0 = static_cast<int32_t>(std::floor(fy));
  const double wx = fx - x0, wy = fy - y0;
  auto at = [&](int32_t x, int32_t y) -> double {
    if (x >= w || y >= h) return 255;
    x = x < 0 ? 0 : x;
    y = y < 0 ? 0 : y;
    return base[static_cast<ptrdiff_t>(y) * rowBytes + static_cast<ptrdiff_t>(x) * bytes + c];
  };
  const double v = (at(x0, y0) * (1 - wx) + at(x0 + 1, y0) * wx) * (1 - wy) +
                   (at(x0, y0 + 1) * (1 - wx) + at(x0 + 1, y0 + 1) * wx) * wy;
  return static_cast<uint8_t>(v);
}

}  // namespace

Result imgTransformPixMap(PixMap* pm, const Matrix3* matrix, uint16_t keepSize) {
  if (!pm || !*pm || !matrix) return resRefused;
  const uint8_t* sbase = imgLockPixMap(*pm);
  if (!sbase) return resOutOfMemory;
  const PixMapRecord& s = *imgRecord(*pm);
  const int32_t sw = s.bounds.right - s.bounds.left, sh = s.bounds.bottom - s.bounds.top;
  // The linear part alone, in pixel units with y up as in the world.
  const double* m = matrix->m;
  Matrix3 inverse;
  const bool invertible = geoInvertMatrix3(matrix, &inverse);
  double minX = 1e300, maxX = -1e300, minY = 1e300, maxY = -1e300;
  for (int k = 0; k < 4; ++k) {
    const double x = (k & 1 ? 0.5 : -0.5) * sw, y = (k & 2 ? 0.5 : -0.5) * sh;
    const double tx = x * m[0] + y * m[3], ty = x * m[1] + y * m[4];
    minX = std::min(minX, tx), maxX = std::max(maxX, tx), minY = std::min(minY, ty), maxY = std::max(maxY, ty);
  }
  const int32_t nw = std::max(1, geoRoundToLong(maxX - minX)), nh = std::max(1, geoRoundToLong(maxY - minY));
  ColorTable table = nullptr;
  Result r = imgCopyColorTable(s.colorTable, &table);
  if (r != resOk) return r;
  PixMap fresh = nullptr;
  const DeviceRect bounds{0, 0, nh, nw};
  r = imgNewPixMap(&fresh, s.pixelType, &bounds, table);
  if (!fresh) {
    imgDisposeColorTable(&table);
    return r;
  }
  const PixMapRecord& n = *imgRecord(fresh);
  uint8_t* dbase = imgLockPixMap(fresh);
  const double* v = inverse.m;
  const bool degenerate = !invertible || ((std::fabs(m[0]) + std::fabs(m[1]) < 0.0001) && sw > 1) ||
                          ((std::fabs(m[3]) + std::fabs(m[4]) < 0.0001) && sh > 1);
  const bool nearestType = s.pixelType == PixMono1 || s.pixelType == PixDirect16 || s.pixelType == PixIndexed8;
  const int bytes = s.depth / 8;
  for (int32_t y = 0; !degenerate && y < nh; ++y)
    for (int32_t x = 0; x < nw; ++x) {
      // About the centres of both bounds.
      const double wx = x + 0.5 - nw / 2.0, wy = nh / 2.0 - (y + 0.5);
      const double sx = wx * v[0] + wy * v[3] + sw / 2.0, sy = sh / 2.0 - (wx * v[1] + wy * v[4]);
      if (sx < 0 || sy < 0 || sx >= sw || sy >= sh) continue;
      uint8_t* drow = dbase + static_cast<ptrdiff_t>(y) * n.rowBytes;
      if (nearestType) {
        const int32_t ix = static_cast<int32_t>(sx), iy = static_cast<int32_t>(sy);
        const uint8_t* srow = sbase + static_cast<ptrdiff_t>(iy) * s.rowBytes;
        if (s.depth == 1) {
          if (memTestBit(srow, static_cast<size_t>(ix))) memSetBits(drow, static_cast<size_t>(x), 1);
        } else {
          const uint8_t* p = srow + static_cast<ptrdiff_t>(ix) * bytes;
          bool zero = true;
          for (int k = 0; k < bytes; ++k) zero = zero && p[k] == 0;
          if (!zero) std::memcpy(drow + static_cast<ptrdiff_t>(x) * bytes, p, static_cast<size_t>(bytes));
        }
        continue;
      }
      uint8_t* out = drow + static_cast<ptrdiff_t>(x) * bytes;
      if (s.depth == 8) {
        out[0] = interpolate(sbase, s.rowBytes, 1, 0, sw, sh, sx - 0.5, sy - 0.5);
      } else {
        const int first = s.depth == 32 ? 1 : 0;
        for (int c = 0; c < 3; ++c) out[first + c] = interpolate(sbase, s.rowBytes, bytes, first + c, sw, sh, sx - 0.5, sy - 0.5);
        if (s.depth == 32) out[0] = 0;
      }
    }
  if (!keepSize) {
    imgDisposePixMap(pm);
    *pm = fresh;
    return resOk;
  }
  // Back into the source, centred on its centre; its colour table stays.
  const int32_t top = s.bounds.top + (sh - nh) / 2, left = s.bounds.left + (sw - nw) / 2;
  const DeviceRect to{top, left, top + nh, left + nw};
  r = imgCopyPixels(fresh, *pm, &bounds, &to, 0, 0);
  imgDisposePixMap(&fresh);
  return r;
}

Result imgGetPixelColor(PixMap pm, DevicePoint at, ColorQuad* out) {
  const PixMapRecord* p = imgRecord(pm);
  const uint8_t* base = imgGetPixMapBuffer(pm);
  if (!p || !base || !out) return resRefused;
  const int32_t w = p->bounds.right - p->bounds.left, h = p->bounds.bottom - p->bounds.top;
  if (at.x < 0 || at.y < 0 || at.x >= w || at.y >= h) return resRefused;
  const uint8_t* row = base + static_cast<ptrdiff_t>(at.y) * p->rowBytes;
  switch (p->pixelType) {
    case PixMono1:
    case PixGray8:
    case PixIndexed8: {
      const uint32_t v = p->depth == 1 ? memTestBit(row, static_cast<size_t>(at.x)) : row[at.x];
      if (p->colorTable) *out = imgColorAt(p->colorTable, v);
      else if (p->depth == 1) *out = v ? ColorQuad{0, 0, 0, 0} : ColorQuad{255, 255, 255, 0};
      else if (p->pixelType == PixGray8) *out = ColorQuad{static_cast<uint8_t>(v), static_cast<uint8_t>(v), static_cast<uint8_t>(v), 0};
      return resOk;
    }
    case PixDirect16: {
      const uint32_t v = memGetBits(row, static_cast<size_t>(at.x) * 16, 16);
      auto field = [&](int shift) {
        const uint32_t f = (v >> shift) & 31;
        return static_cast<uint8_t>(f << 3 | f >> 2);
      };
      *out = ColorQuad{field(0), field(5), field(10), 0};
      return resOk;
    }
    case PixDirect24: {
      const uint8_t* q = row + 3 * static_cast<ptrdiff_t>(at.x);
      *out = ColorQuad{q[2], q[1], q[0], 0};
      return resOk;
    }
    case PixDirect32: {
      const uint8_t* q = row + 4 * static_cast<ptrdiff_t>(at.x);
      *out = ColorQuad{q[3], q[2], q[1], q[0]};
      return resOk;
    }
    default: return resRefused;
  }
}

Result imgOrientPixMap(PixMap* pm, uint16_t orientation) {
  if (!pm || !*pm || orientation < 2 || orientation > 8) return resOk;
  const PixMapRecord& s = *imgRecord(*pm);
  if (s.depth != 1 && s.depth != 8 && s.depth != 32) return resOk;
  const int32_t w = s.bounds.right - s.bounds.left, h = s.bounds.bottom - s.bounds.top;
  const bool turned = orientation >= 5;
  ColorTable table = nullptr;
  Result r = imgCopyColorTable(s.colorTable, &table);
  if (r != resOk) return r;
  PixMap fresh = nullptr;
  const DeviceRect bounds{0, 0, turned ? w : h, turned ? h : w};
  if ((r = imgNewPixMap(&fresh, s.pixelType, &bounds, table)) != resOk || !fresh) {
    imgDisposeColorTable(&table);
    return r != resOk ? r : resOutOfMemory;
  }
  const uint8_t* from = imgLockPixMap(*pm);
  uint8_t* to = imgLockPixMap(fresh);
  const PixMapRecord& n = *imgRecord(fresh);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      int32_t X = x, Y = y;  // where stored pixel (x, y) is seen
      switch (orientation) {
        case 2: X = w - 1 - x; break;
        case 3: X = w - 1 - x, Y = h - 1 - y; break;
        case 4: Y = h - 1 - y; break;
        case 5: X = y, Y = x; break;
        case 6: X = h - 1 - y, Y = x; break;
        case 7: X = h - 1 - y, Y = w - 1 - x; break;
        default: X = y, Y = w - 1 - x; break;
      }
      const uint8_t* srow = from + static_cast<ptrdiff_t>(y) * s.rowBytes;
      uint8_t* drow = to + static_cast<ptrdiff_t>(Y) * n.rowBytes;
      if (s.depth == 1) {
        if (memTestBit(srow, static_cast<size_t>(x))) memSetBits(drow, static_cast<size_t>(X), 1);
      } else {
        const size_t bytes = s.depth / 8;
        std::memcpy(drow + X * bytes, srow + x * bytes, bytes);
      }
    }
  imgSetPixMapFlags(fresh, s.flags);
  imgUnlockPixMap(fresh);
  imgUnlockPixMap(*pm);
  imgDisposePixMap(pm);
  *pm = fresh;
  return resOk;
}
