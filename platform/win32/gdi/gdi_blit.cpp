// BitBlt, StretchBlt, PatBlt, StretchDIBits, SetDIBitsToDevice and DrawIconEx.

#include "platform/win32/gdi/gdi_blit.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_dib.h"
#include "platform/win32/gdi/gdi_emf_record.h"
#include "platform/win32/gdi/gdi_icon.h"
#include "platform/win32/gdi/gdi_print.h"
#include "platform/win32/gdi/gdi_raster.h"

namespace {

// Stays null until gdiSetIconResolver is called; DrawIconEx fails with ERROR_INVALID_PARAMETER for
// as long as it is null.
GdiIconResolver iconResolver = nullptr;

// Sets the last error and yields FALSE, so a BOOL entry point can reject its arguments in a single
// return statement.
BOOL invalid() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

// The 2^27 limit bounds the scaling arithmetic: a product such as (2 * i + 1) * aw in blitRows
// stays below 2^28 * 2^27 = 2^55, which fits a 64-bit long.
bool sizeOk(long w, long h) { return std::labs(w) <= (1 << 27) && std::labs(h) <= (1 << 27); }

}  // namespace

void gdiSetIconResolver(GdiIconResolver r) { iconResolver = r; }

namespace {

// A blit in target pixels: the destination rectangle (start pixel and size,
// mirroring resolved), the source rectangle, and how one maps onto the other.
struct BlitGeometry {
  // The DC origin is already added and dw and dh are positive, so both can be used as divisors.
  long dx0, dy0, dw, dh;  // destination, target pixels
  // The start may be negative and the rectangle may reach past the source; the blit loops test
  // each coordinate against the source size.
  long sx0, sy0, aw, ah;  // source, source pixels
  // A flip is set when exactly one of the two sizes on that axis is negative; two negative sizes
  // cancel out.
  bool flipX, flipY, stretch;
};

// Printer pages: patterns become filled regions, sources become images.
void blitToPrinter(GdiDc& dst, int x, int y, int w, int h, const GdiBlitSource& src, int sx, int sy, int sw, int sh,
                   bool usesSrc) {
  // Nothing is emitted in this case, yet gdiBlit still reports success.
  if (!gdiPsDrawing(dst)) return;
  if (!usesSrc) {
    GdiRegion r(std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h));
    gdiPsRegion(dst, r, *dst.st.brush);
    return;
  }
  // Mirroring and sub-rectangles: copy the source part first.
  int aw = std::abs(sw), ah = std::abs(sh);
  // A negative size includes its start pixel and runs back from it: sx = 9 with sw = -4 gives 9 -
  // 4 + 1 = 6, so columns 6 to 9 are read.
  int sx0 = sw < 0 ? sx + sw + 1 : sx, sy0 = sh < 0 ? sy + sh + 1 : sy;
  // Filled with white first, so positions that fall outside the source print as white.
  std::vector<uint32_t> part(static_cast<size_t>(aw) * ah, 0xFFFFFF);
  for (int j = 0; j < ah; ++j) {
    int yy = sy0 + j;
    if (yy < 0 || yy >= src.px.height) continue;
    for (int i = 0; i < aw; ++i) {
      int xx = sx0 + i;
      if (xx >= 0 && xx < src.px.width) {
        // The mirroring is done while copying, because the rectangle handed to gdiPsImage has
        // positive extents and can't express it.
        int di = (sw < 0) != (w < 0) ? aw - 1 - i : i;
        int dj = (sh < 0) != (h < 0) ? ah - 1 - j : j;
        part[static_cast<size_t>(dj) * aw + di] = src.px.row(yy)[xx];
      }
    }
  }
  int l = w < 0 ? x + w + 1 : x, t = h < 0 ? y + h + 1 : y;
  RECT r{l, t, l + std::abs(w), t + std::abs(h)};
  gdiPsImage(dst, r, part.data(), aw, ah, aw);
}

// When source and destination are the same pixels, the part of the source the
// blit reads is copied first; false when the source rectangle holds none.
bool copyOverlappingSource(GdiPixels& sp, const GdiPixels& target, BlitGeometry& g, std::vector<uint32_t>& copy) {
  // Equal base pointers mean one pixel buffer, where writing a row could change source pixels that
  // are still to be read. Different buffers need no copy.
  if (sp.base != target.base) return true;
  // Only the part of the rectangle that exists in the source is copied, so the row copies below
  // can't run past its edges.
  long cx0 = std::max(0L, g.sx0), cy0 = std::max(0L, g.sy0);
  long cx1 = std::min<long>(sp.width, g.sx0 + g.aw), cy1 = std::min<long>(sp.height, g.sy0 + g.ah);
  // gdiBlit takes this false as a finished blit with nothing to draw, not as an error.
  if (cx1 <= cx0 || cy1 <= cy0) return false;
  copy.resize(static_cast<size_t>((cx1 - cx0) * (cy1 - cy0)));
  for (long j = cy0; j < cy1; ++j)
    std::memcpy(copy.data() + (j - cy0) * (cx1 - cx0), sp.row(static_cast<int>(j)) + cx0,
                static_cast<size_t>(cx1 - cx0) * 4);
  // From here on sp views the caller's vector, which therefore has to outlive the blit.
  sp.base = copy.data();
  sp.stride = cx1 - cx0;
  sp.width = static_cast<int>(cx1 - cx0);
  sp.height = static_cast<int>(cy1 - cy0);
  // Coordinates now count from the corner of the copy. With sx0 = 10, cx0 is 10 and sx0 becomes 0;
  // with sx0 = -3, cx0 is 0 and sx0 stays -3, so the missing columns are still recognised as
  // missing.
  g.sx0 -= cx0;
  g.sy0 -= cy0;
  return true;
}

// The one clipping of a blit: each row of the destination rectangle inside
// each clip rectangle, as visit(target row, first column, end column).
template <class Visit>
void forEachClippedRow(const GdiRegion& clip, const BlitGeometry& g, Visit&& visit) {
  int n = 0;
  const pixman_box32_t* rects = clip.rects(&n);
  for (int ri = 0; ri < n; ++ri) {
    // Clip rectangles and the destination are both half-open, so cr and cb are one past the last
    // pixel drawn.
    long cl = std::max<long>(rects[ri].x1, g.dx0), cr = std::min<long>(rects[ri].x2, g.dx0 + g.dw);
    long ct = std::max<long>(rects[ri].y1, g.dy0), cb = std::min<long>(rects[ri].y2, g.dy0 + g.dh);
    // visit therefore never sees an empty span. Rows need no such test, since the loop doesn't run
    // when ct >= cb.
    if (cl >= cr) continue;
    for (long ty = ct; ty < cb; ++ty) visit(ty, cl, cr);
  }
}

// HALFTONE shrinking: each destination pixel is the average of the source pixels it covers.
void blitAveraged(GdiPixelAccess& acc, const GdiPixels& sp, const BlitGeometry& g) {
  forEachClippedRow(acc.clip(), g, [&](long ty, long cl, long cr) {
    long j = ty - g.dy0;
    // Neighbouring spans meet without overlap when shrinking: 10 source rows on 4 destination rows
    // give 0-2, 2-5, 5-7 and 7-10, ends excluded. The max keeps at least one row when this axis
    // isn't shrunk and only the other one is.
    long k0 = j * g.ah / g.dh, k1 = std::max(k0 + 1, (j + 1) * g.ah / g.dh);
    uint32_t* drow = acc.pixels().row(static_cast<int>(ty));
    for (long tx = cl; tx < cr; ++tx) {
      long i = tx - g.dx0;
      long c0 = i * g.aw / g.dw, c1 = std::max(c0 + 1, (i + 1) * g.aw / g.dw);
      uint64_t r = 0, gr = 0, b = 0, cnt = 0;
      for (long k = k0; k < k1; ++k) {
        // Mirroring is applied to the position inside the source rectangle, so the spans
        // themselves are computed the same way for both directions.
        long syy = g.sy0 + (g.flipY ? g.ah - 1 - k : k);
        // Missing source pixels are left out of both the sum and the count, so they don't tint the
        // average at the edges.
        if (syy < 0 || syy >= sp.height) continue;
        const uint32_t* srcRow = sp.row(static_cast<int>(syy));
        for (long c = c0; c < c1; ++c) {
          long sxx = g.sx0 + (g.flipX ? g.aw - 1 - c : c);
          if (sxx < 0 || sxx >= sp.width) continue;
          uint32_t v = srcRow[sxx];
          r += (v >> 16) & 0xFF;
          gr += (v >> 8) & 0xFF;
          b += v & 0xFF;
          ++cnt;
        }
      }
      // A destination pixel that covers no existing source pixel keeps its old value; the test
      // also prevents a division by zero.
      if (cnt) drow[tx] = static_cast<uint32_t>(((r / cnt) << 16) | ((gr / cnt) << 8) | (b / cnt));
    }
  });
}

// Rows of source, pattern and destination combined by the ternary raster operation.
void blitRows(GdiDc& dst, GdiPixelAccess& acc, const GdiBlitSource& src, const GdiPixels& sp, const BlitGeometry& g,
              uint8_t rop3, bool usesSrc) {
  POINT o = acc.origin();
  // R2_COPYPEN asks for the plain brush colours, as the combining with the destination is left to
  // gdiRop3Row.
  GdiPaint pat = gdiBrushPaint(dst, *dst.st.brush, o, R2_COPYPEN);
  // With a null brush the pattern operand is passed on as colour 0 instead of being sampled.
  bool usesPat = gdiRop3UsesPattern(rop3) && !dst.st.brush->isNull();
  uint32_t monoFg = gdiPixel(dst.st.textColor), monoBg = gdiPixel(dst.st.bkColor);
  // Source column of each destination column the clip lets through, from
  // column xlo on (nearest pixel centre): a huge destination costs no more
  // than the part of it that is drawn.
  std::vector<long> xmap;
  // Index 0 of xmap stands for target column xlo, so each lookup below has to subtract it.
  long xlo = g.dx0;
  if (usesSrc) {
    int n = 0;
    const pixman_box32_t* rects = acc.clip().rects(&n);
    // Starting from an inverted range makes an empty clip come out as xhi < xlo, which gives an
    // empty map.
    long lo = g.dx0 + g.dw, hi = g.dx0;
    for (int ri = 0; ri < n; ++ri) lo = std::min<long>(lo, rects[ri].x1), hi = std::max<long>(hi, rects[ri].x2);
    xlo = std::max(lo, g.dx0);
    const long xhi = std::min(hi, g.dx0 + g.dw);
    xmap.resize(static_cast<size_t>(std::max(0L, xhi - xlo)));
    for (long c = xlo; c < xhi; ++c) {
      const long i = c - g.dx0;
      // Takes the source pixel under the centre of the destination pixel. Shrinking 4 columns to 2
      // picks columns 1 and 3; enlarging 2 to 4 picks 0, 0, 1, 1. As 2 * i + 1 is less than 2 *
      // dw, the result stays below aw.
      long k = g.stretch ? static_cast<long>(((2 * i + 1) * g.aw) / (2 * g.dw)) : i;
      if (g.flipX) k = g.aw - 1 - k;
      xmap[static_cast<size_t>(c - xlo)] = g.sx0 + k;
    }
  }
  // Kept outside the row callback so that their storage is reused from one row to the next.
  std::vector<uint32_t> srow, prow;
  forEachClippedRow(acc.clip(), g, [&](long ty, long cl, long cr) {
    uint32_t* drow = acc.pixels().row(static_cast<int>(ty));
    long j = ty - g.dy0;
    const uint32_t* s = nullptr;
    long from = cl, to = cr;
    if (usesSrc) {
      long k = g.stretch ? ((2 * j + 1) * g.ah) / (2 * g.dh) : j;
      if (g.flipY) k = g.ah - 1 - k;
      long syy = g.sy0 + k;
      // Returning from the callback skips just this row: destination rows without a source row
      // stay untouched.
      if (syy < 0 || syy >= sp.height) return;
      const uint32_t* base = sp.row(static_cast<int>(syy));
      // Keep only the columns whose source pixel exists.
      while (from < to && (xmap[from - xlo] < 0 || xmap[from - xlo] >= sp.width)) ++from;
      while (to > from && (xmap[to - 1 - xlo] < 0 || xmap[to - 1 - xlo] >= sp.width)) --to;
      // The mapped columns run steadily up or down, so trimming the two ends is enough to drop the
      // missing ones, and the destination under them is left alone.
      if (from >= to) return;
      // Here the source columns are consecutive and need no colour mapping, so the row is read in
      // place; otherwise it is gathered into srow first.
      if (!g.stretch && !g.flipX && !src.mono) {
        s = base + xmap[from - xlo];
      } else {
        srow.resize(static_cast<size_t>(to - from));
        for (long c = from; c < to; ++c) {
          long sc = xmap[c - xlo];
          uint32_t v = (sc >= 0 && sc < sp.width) ? base[sc] : 0xFFFFFF;
          // Monochrome pixels take the colours of the destination DC: zero becomes the text colour
          // and anything else the background colour. The top byte is masked off before the test.
          if (src.mono) v = (v & 0xFFFFFF) ? monoBg : monoFg;
          srow[c - from] = v;
        }
        s = srow.data();
      }
    }
    const uint32_t* p = nullptr;
    // A solid brush needs no row; p stays null and the single colour is passed along instead.
    if (usesPat && pat.kind != GdiPaint::Kind::Solid) {
      prow.resize(static_cast<size_t>(to - from));
      // Sampled at target coordinates, so the pattern stays aligned across separate clip
      // rectangles.
      for (long c = from; c < to; ++c) prow[c - from] = pat.at(static_cast<int>(c), static_cast<int>(ty));
      p = prow.data();
    }
    // The source row, the pattern row and the destination pointer all start at column `from`,
    // after the trimming above.
    gdiRop3Row(drow + from, s, p, usesPat ? pat.color : 0, static_cast<int>(to - from), rop3);
  });
}

}  // namespace

// Takes device coordinates for the destination and pixel coordinates for the source. A blit that
// ends up with nothing to draw counts as success; false means that a needed source has no pixels,
// a size is over the limit, or the target can't be drawn on.
bool gdiBlit(GdiDc& dst, int x, int y, int w, int h, const GdiBlitSource& src, int sx, int sy, int sw, int sh,
             DWORD rop) {
  // The operation's index is in bits 16 to 23: SRCCOPY, 0x00CC0020, gives 0xCC.
  uint8_t rop3 = static_cast<uint8_t>((rop >> 16) & 0xFF);
  bool usesSrc = gdiRop3UsesSource(rop3);
  if (usesSrc && !src.px.base) return false;
  if (!sizeOk(w, h) || !sizeOk(sw, sh)) return false;
  // Has to come before the geometry is used, since dw and dh become divisors.
  if (w == 0 || h == 0) return true;
  if (dst.kind == GdiDcKind::Printer) {
    blitToPrinter(dst, x, y, w, h, src, sx, sy, sw, sh, usesSrc);
    return true;
  }
  GdiPixelAccess acc(dst);
  // Metafile and information DCs may have no pixels to draw on, so for them this is success;
  // PatBlt and StretchBlt have already written their record by then.
  if (!acc.ok()) return dst.kind == GdiDcKind::EnhMeta || dst.kind == GdiDcKind::Info;
  POINT o = acc.origin();
  // A negative size runs back from the start pixel, which is drawn.
  BlitGeometry g;
  g.flipX = (w < 0) != (sw < 0);
  g.flipY = (h < 0) != (sh < 0);
  // For x = 10 and w = -4 this is 7 before the origin is added, so columns 7 to 10 are drawn.
  g.dx0 = (w < 0 ? static_cast<long>(x) + w + 1 : x) + o.x;
  g.dy0 = (h < 0 ? static_cast<long>(y) + h + 1 : y) + o.y;
  g.dw = std::labs(w);
  g.dh = std::labs(h);
  g.sx0 = sw < 0 ? static_cast<long>(sx) + sw + 1 : sx;
  g.sy0 = sh < 0 ? static_cast<long>(sy) + sh + 1 : sy;
  g.aw = std::labs(sw);
  g.ah = std::labs(sh);
  // With an empty source rectangle there is no pixel to map from, so the destination is left
  // unchanged.
  if (usesSrc && (g.aw == 0 || g.ah == 0)) return true;
  g.stretch = usesSrc && (g.aw != g.dw || g.ah != g.dh);

  // A local view, so that copyOverlappingSource can redirect it without touching the caller's
  // source.
  GdiPixels sp = src.px;
  std::vector<uint32_t> copy;
  if (usesSrc && !copyOverlappingSource(sp, acc.pixels(), g, copy)) return true;
  // Averaging writes its result straight to the target, so it suits only the plain copy (0xCC).
  // Monochrome sources go through blitRows, which maps their colours. Shrinking on one axis is
  // enough.
  bool average = g.stretch && rop3 == 0xCC && !src.mono && dst.st.stretchMode == HALFTONE && (g.aw > g.dw || g.ah > g.dh);
  if (average) blitAveraged(acc, sp, g);
  else blitRows(dst, acc, src, sp, g, rop3, usesSrc);
  return true;
}

namespace {

// The device rectangle of a logical destination. A mapping that flips an axis
// (y up in MM_TWIPS) turns into a mirrored source, so the rectangle stays whole.
void mapDestination(const GdiDc& dc, int x, int y, int w, int h, int& dx, int& dy, int& dw, int& dh, int* sx,
                    int* sy, int* sw, int* sh) {
  // Only the position needs mapping here. The sizes keep their sign, and gdiBlit resolves any
  // mirroring from it.
  if (dc.unscaled()) {
    POINT d = dc.toDevice(POINT{x, y});
    dx = d.x;
    dy = d.y;
    dw = w;
    dh = h;
    return;
  }
  POINT a = dc.toDevice(POINT{x, y}), c = dc.toDevice(POINT{x + w, y + h});
  // Describes the same pixels from the other end: start 0, length 10 becomes start 9, length -10,
  // which gdiBlit reads as columns 0 to 9 in reverse. The pointers are null for pattern blits,
  // which have no source to mirror.
  auto mirror = [](int* s, int* len) {
    if (!s || !len) return;
    if (*len > 0) *s += *len - 1;
    else *s += *len + 1;
    *len = -*len;
  };
  // The size is made positive and any reversal moves into the source. A negative w under a mapping
  // that also flips x leaves the corners in order, so the two cancel and nothing is mirrored.
  dx = std::min(a.x, c.x);
  dw = std::abs(c.x - a.x);
  if (c.x < a.x) mirror(sx, sw);
  dy = std::min(a.y, c.y);
  dh = std::abs(c.y - a.y);
  if (c.y < a.y) mirror(sy, sh);
}

// The pixels of a DC as a blit source (its bitmap or its window surface part).
struct DcSource {
  // Held here because src.px is taken from this access object and is read until the blit is done.
  std::unique_ptr<GdiPixelAccess> acc;
  GdiBlitSource src;
  POINT origin{0, 0};
};

bool openSource(GdiDc& dc, DcSource& out) {
  if (!dc.raster()) return false;
  out.acc = std::make_unique<GdiPixelAccess>(dc, false);
  if (!out.acc->ok()) return false;
  out.src.px = out.acc->pixels();
  // Only a 1-bit bitmap that isn't a DIB takes the destination's text and background colours.
  out.src.mono = dc.bitmap && dc.bitmap->bpp == 1 && !dc.bitmap->dib;
  out.origin = out.acc->origin();
  return true;
}

// A monochrome source is written in the colours it takes on this DC (mono.first
// for black, mono.second for white) when `mapMono`.
void putDibOfPixels(GdiEmfBody& body, const GdiPixels& px, int sx, int sy, int w, int h, size_t& bmiOff,
                    size_t& bitsOff, size_t base, bool mapMono, std::pair<uint32_t, uint32_t> mono) {
  // The positive height marks the rows as bottom-up, which has to match the order of the loop
  // below.
  BITMAPINFOHEADER bih{sizeof(BITMAPINFOHEADER), w, h, 1, 32, BI_RGB, static_cast<DWORD>(w * h * 4), 0, 0, 0, 0};
  // `base` is where the body will start inside the finished record, so both offsets count from the
  // start of the record.
  bmiOff = base + body.bytes.size();
  body.put(bih);
  bitsOff = base + body.bytes.size();
  // Bottom-up rows, the usual order in metafiles.
  for (int j = h - 1; j >= 0; --j) {
    int yy = sy + j;
    for (int i = 0; i < w; ++i) {
      int xx = sx + i;
      // Positions outside the source are recorded as white, so the stored image has its full w by
      // h pixels.
      uint32_t v = (yy >= 0 && yy < px.height && xx >= 0 && xx < px.width) ? px.row(yy)[xx] & 0xFFFFFF : 0xFFFFFF;
      if (mapMono) v = v ? mono.second : mono.first;
      body.put(v);
    }
  }
}

void recordStretchBlt(GdiDc& dc, int x, int y, int w, int h, const GdiBlitSource* src, int sx, int sy, int sw,
                      int sh, DWORD rop) {
  // Laid out as the fixed part of an EMR_STRETCHBLT record after its 8-byte type and size; it is
  // written as raw bytes, so the order and widths of the fields matter.
  struct Fixed {
    RECT bounds;
    LONG xDest, yDest, cxDest, cyDest;
    DWORD rop;
    LONG xSrc, ySrc;
    XFORM xform;
    COLORREF bkSrc;
    DWORD usage, offBmi, cbBmi, offBits, cbBits;
    LONG cxSrc, cySrc;
  };
  Fixed f{};
  // Record bounds include their last pixel, hence the -1: x = 10 and w = 5 give 10 to 14. The
  // rectangle given to gdiEmfBounds below has exclusive ends.
  f.bounds = RECT{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w) - 1, std::max(y, y + h) - 1};
  f.xDest = x;
  f.yDest = y;
  f.cxDest = w;
  f.cyDest = h;
  f.rop = rop;
  f.xform = XFORM{1, 0, 0, 1, 0, 0};
  f.cxSrc = sw;
  f.cySrc = sh;
  // Built separately because the fixed part comes first in the record but needs the offsets found
  // while writing the image.
  GdiEmfBody tail;
  if (src && src->px.base) {
    int aw = std::abs(sw), ah = std::abs(sh);
    int sx0 = sw < 0 ? sx + sw + 1 : sx, sy0 = sh < 0 ? sy + sh + 1 : sy;
    size_t bmiOff, bitsOff;
    putDibOfPixels(tail, src->px, sx0, sy0, aw, ah, bmiOff, bitsOff, 8 + sizeof(Fixed), src->mono,
                   {gdiPixel(dc.st.textColor), gdiPixel(dc.st.bkColor)});
    // Only the part that is read gets stored, so the start is relative to that part. With sw = -4
    // the start is 3 and the size stays -4, which keeps the mirroring.
    f.xSrc = sw < 0 ? aw - 1 : 0;
    f.ySrc = sh < 0 ? ah - 1 : 0;
    f.cxSrc = sw;
    f.cySrc = sh;
    f.offBmi = static_cast<DWORD>(bmiOff);
    f.cbBmi = sizeof(BITMAPINFOHEADER);
    f.offBits = static_cast<DWORD>(bitsOff);
    f.cbBits = static_cast<DWORD>(static_cast<size_t>(aw) * ah * 4);
  }
  GdiEmfBody body;
  body.put(f);
  body.putBytes(tail.bytes.data(), tail.bytes.size());
  gdiEmfRecord(dc, EMR_STRETCHBLT, body.bytes.data(), body.bytes.size());
  gdiEmfBounds(dc, RECT{std::min(x, x + w), std::min(y, y + h), std::max(x, x + w), std::max(y, y + h)});
}

}  // namespace

BOOL PatBlt(HDC h, int x, int y, int w, int hgt, DWORD rop) {
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  uint8_t rop3 = static_cast<uint8_t>((rop >> 16) & 0xFF);
  // There is no source DC here, so an operation that reads one can't be carried out.
  if (gdiRop3UsesSource(rop3)) return invalid();
  if (!sizeOk(w, hgt)) return invalid();
  // The record keeps logical coordinates, so it is written before they are mapped to the device.
  if (dc->emf) recordStretchBlt(*dc, x, y, w, hgt, nullptr, 0, 0, 0, 0, rop);
  int dx, dy, dw, dh;
  mapDestination(*dc, x, y, w, hgt, dx, dy, dw, dh, nullptr, nullptr, nullptr, nullptr);
  GdiBlitSource none;
  return gdiBlit(*dc, dx, dy, dw, dh, none, 0, 0, 0, 0, rop) ? TRUE : FALSE;
}

BOOL StretchBlt(HDC hdst, int x, int y, int w, int h, HDC hsrc, int sx, int sy, int sw, int sh, DWORD rop) {
  auto dst = gdiLookupDc(hdst);
  if (!dst) return FALSE;
  uint8_t rop3 = static_cast<uint8_t>((rop >> 16) & 0xFF);
  if (!sizeOk(w, h) || !sizeOk(sw, sh)) return invalid();
  // Handled before the source handle is looked up, so hsrc may be null for operations that don't
  // read a source.
  if (!gdiRop3UsesSource(rop3)) return PatBlt(hdst, x, y, w, h, rop);
  auto src = gdiLookupDc(hsrc);
  if (!src) return FALSE;
  DcSource s;
  if (!openSource(*src, s)) return invalid();
  POINT sd = src->toDevice(POINT{sx, sy});
  // The start is mapped by the source DC and moved by its origin into pixel coordinates; sw and sh
  // are used as pixel counts without scaling.
  int psx = sd.x + s.origin.x, psy = sd.y + s.origin.y;
  // Must come before mapDestination, which may mirror psx, psy, sw and sh in place.
  if (dst->emf) recordStretchBlt(*dst, x, y, w, h, &s.src, psx, psy, sw, sh, rop);
  int dx, dy, dw, dh;
  mapDestination(*dst, x, y, w, h, dx, dy, dw, dh, &psx, &psy, &sw, &sh);
  return gdiBlit(*dst, dx, dy, dw, dh, s.src, psx, psy, sw, sh, rop) ? TRUE : FALSE;
}

BOOL BitBlt(HDC dst, int x, int y, int w, int h, HDC src, int sx, int sy, DWORD rop) {
  // The source size equals the logical destination size, so a destination DC with a scaling
  // mapping still stretches the image.
  return StretchBlt(dst, x, y, w, h, src, sx, sy, w, h, rop);
}

namespace {

// Caller bits described by a BITMAPINFO as 32-bit pixels (viewed in place when they are).
struct DibPixels {
  GdiDibFormat f;
  // Empty when px views the caller's bits directly. Otherwise px.base points into this vector, so
  // a copy of the struct would still refer to the original's pixels.
  std::vector<uint32_t> converted;
  GdiPixels px;
};

bool openDib(const void* bits, const BITMAPINFO* info, UINT usage, int rows, DibPixels& out) {
  if (!bits || !gdiParseDibInfo(info, usage, out.f)) return false;
  // A non-negative `rows` says how many lines the bits really hold. Cutting the height here makes
  // the bottom-up row order count from the last line present, not from the full image's.
  if (rows >= 0 && rows < out.f.height) out.f.height = rows;
  out.px.width = out.f.width;
  out.px.height = out.f.height;
  bool plain32 = out.f.bpp == 32 && (!out.f.masks[0] || out.f.masks[0] == 0xFF0000);
  // Bits inside a metafile's record need not lie on a 4-byte boundary: those
  // are copied (memcpy) into aligned pixels rather than read in place.
  if (plain32 && reinterpret_cast<uintptr_t>(bits) % alignof(uint32_t) != 0) {
    out.converted.resize(static_cast<size_t>(out.f.width) * out.f.height);
    for (int y = 0; y < out.f.height; ++y) {
      // Stores the rows top-down: in a bottom-up DIB of 3 rows, row 0 comes from file row 2.
      const int fileRow = out.f.topDown ? y : out.f.height - 1 - y;
      std::memcpy(out.converted.data() + static_cast<size_t>(y) * out.f.width,
                  static_cast<const uint8_t*>(bits) + static_cast<size_t>(fileRow) * out.f.stride,
                  static_cast<size_t>(out.f.width) * 4);
    }
    out.px.base = out.converted.data();
    out.px.stride = out.f.width;
    return true;
  }
  if (plain32) {
    auto* b = static_cast<uint32_t*>(const_cast<void*>(bits));
    ptrdiff_t stride = static_cast<ptrdiff_t>(out.f.stride / 4);
    // A bottom-up image is viewed from its last stored line with a negative stride, so row 0 is
    // the top row without any copying. The stride counts pixels, hence the division by 4 above.
    out.px.base = out.f.topDown ? b : b + (out.f.height - 1) * stride;
    out.px.stride = out.f.topDown ? stride : -stride;
    return true;
  }
  // Other depths and mask layouts are converted to top-down 32-bit rows.
  auto view = gdiBitmapView(out.f, bits);
  out.converted.resize(static_cast<size_t>(out.f.width) * out.f.height);
  gdiBitmapToPixels(*view, out.converted.data(), out.f.width);
  out.px.base = out.converted.data();
  out.px.stride = out.f.width;
  return true;
}

void recordDib(GdiDc& dc, DWORD type, const void* fixed, size_t fixedBytes, const BITMAPINFO* info,
               const DibPixels& dib, const void* bits, size_t offBmiAt, size_t rowsBytes) {
  // Has to equal what is written below: the header, 12 bytes of masks for BI_BITFIELDS, then the
  // colour table.
  size_t bmiBytes = info->bmiHeader.biSize + dib.f.colors.size() * sizeof(RGBQUAD) +
                    (info->bmiHeader.biCompression == BI_BITFIELDS ? 12 : 0);
  GdiEmfBody body;
  body.putBytes(fixed, fixedBytes);
  size_t bmiOff = 8 + body.bytes.size();
  body.putBytes(info, info->bmiHeader.biSize);
  if (info->bmiHeader.biCompression == BI_BITFIELDS) body.putBytes(dib.f.masks, 12);
  body.putBytes(dib.f.colors.data(), dib.f.colors.size() * sizeof(RGBQUAD));
  // Aligns the start of the bits; bitsOff is taken after this, so it includes the padding.
  body.pad();
  size_t bitsOff = 8 + body.bytes.size();
  body.putBytes(bits, rowsBytes);
  DWORD v[4] = {static_cast<DWORD>(bmiOff), static_cast<DWORD>(bmiBytes), static_cast<DWORD>(bitsOff),
                static_cast<DWORD>(rowsBytes)};
  // Fills in the four adjacent offset and size fields, which the callers leave at zero. The fixed
  // part starts the body, so offBmiAt, an offset within that part, is valid here as it is.
  std::memcpy(body.bytes.data() + offBmiAt, v, sizeof v);
  // A BI_BITFIELDS header keeps its masks right after the header.
  gdiEmfRecord(dc, type, body.bytes.data(), body.bytes.size());
}

}  // namespace

int StretchDIBits(HDC h, int x, int y, int w, int hgt, int sx, int sy, int sw, int sh, const void* bits,
                  const BITMAPINFO* info, UINT usage, DWORD rop) {
  auto dc = gdiLookupDc(h);
  if (!dc) return 0;
  DibPixels dib;
  if (!openDib(bits, info, usage, -1, dib) || !sizeOk(w, hgt) || !sizeOk(sw, sh)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (dc->emf) {
    struct {
      // This order is the record layout; offBmi, cbBmi, offBits and cbBits must stay adjacent for
      // recordDib to fill them.
      RECT bounds;
      LONG xDest, yDest, xSrc, ySrc, cxSrc, cySrc;
      DWORD offBmi, cbBmi, offBits, cbBits, usage, rop;
      LONG cxDest, cyDest;
    } f{RECT{std::min(x, x + w), std::min(y, y + hgt), std::max(x, x + w) - 1, std::max(y, y + hgt) - 1},
        x, y, sx, sy, sw, sh, 0, 0, 0, 0, usage, rop, w, hgt};
    recordDib(*dc, EMR_STRETCHDIBITS, &f, sizeof f, info, dib, bits, offsetof(decltype(f), offBmi), dib.f.bytes());
    gdiEmfBounds(*dc, RECT{std::min(x, x + w), std::min(y, y + hgt), std::max(x, x + w), std::max(y, y + hgt)});
  }
  // For bottom-up DIBs the source rectangle is measured from the bottom row.
  int srcTop = dib.f.topDown ? sy : dib.f.height - sy - sh;
  GdiBlitSource src;
  src.px = dib.px;
  int srcH = sh, srcX = sx, srcW = sw;
  int dx, dy, dw, dh;
  mapDestination(*dc, x, y, w, hgt, dx, dy, dw, dh, &srcX, &srcTop, &srcW, &srcH);
  if (!gdiBlit(*dc, dx, dy, dw, dh, src, srcX, srcTop, srcW, srcH, rop)) return 0;
  // The result is the requested destination height without its sign, regardless of clipping.
  return hgt < 0 ? -hgt : hgt;
}

int SetDIBitsToDevice(HDC h, int x, int y, DWORD w, DWORD hgt, int sx, int sy, UINT startScan, UINT lines,
                      const void* bits, const BITMAPINFO* info, UINT usage) {
  auto dc = gdiLookupDc(h);
  if (!dc) return 0;
  // Checked while still unsigned, so the later casts to int and LONG can't turn a huge size
  // negative.
  if (w > (1u << 27) || hgt > (1u << 27)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  DibPixels dib;
  // Keeps the height of the whole image, while dib.f.height is cut to the band; placing the band
  // needs the full height.
  GdiDibFormat header;
  if (!gdiParseDibInfo(info, usage, header)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The bits hold `lines` scan lines starting at scan line startScan; a count
  // past the image's end is cut to the lines it has, as SetDIBits does.
  UINT avail = static_cast<UINT>(header.height);
  if (startScan >= avail) return 0;
  // The check above makes avail - startScan at least 1, so the unsigned subtraction can't wrap.
  UINT n = std::min(lines, avail - startScan);
  if (!openDib(bits, info, usage, static_cast<int>(n), dib)) return 0;
  if (dc->emf) {
    struct {
      RECT bounds;
      LONG xDest, yDest, xSrc, ySrc, cxSrc, cySrc;
      DWORD offBmi, cbBmi, offBits, cbBits, usage, startScan, scans;
    } f{RECT{x, y, x + static_cast<LONG>(w) - 1, y + static_cast<LONG>(hgt) - 1}, x, y, sx, sy,
        static_cast<LONG>(w), static_cast<LONG>(hgt), 0, 0, 0, 0, usage, startScan, n};
    recordDib(*dc, EMR_SETDIBITSTODEVICE, &f, sizeof f, info, dib, bits, offsetof(decltype(f), offBmi),
              dib.f.stride * n);
    gdiEmfBounds(*dc, RECT{x, y, x + static_cast<LONG>(w), y + static_cast<LONG>(hgt)});
  }
  // Rows of the band in top-down order of the whole DIB: band row 0 is scan startScan.
  GdiBlitSource src;
  src.px = dib.px;
  int top;  // top-down row of the whole image held by band row 0 (in band pixels)
  int srcY;
  if (header.topDown) {
    top = static_cast<int>(startScan);
    // With sy = 0 and startScan = 20 this is -20: the first 20 destination rows have no source row
    // and are skipped, and the band lands below them.
    srcY = sy - top;
  } else {
    // Bottom-up: source y counts from the bottom of the whole image.
    int fullH = header.height;
    int wholeTop = fullH - sy - static_cast<int>(hgt);  // top-down row of the rectangle's top
    int bandTop = fullH - static_cast<int>(startScan) - static_cast<int>(n);
    // For a full height of 100, sy = 0, hgt = 100, startScan = 20 and n = 10, wholeTop is 0 and
    // bandTop is 70. srcY is then -70, so the band fills destination rows 70 to 79.
    srcY = wholeTop - bandTop;
  }
  // Only the position is mapped; the width and height are used as device pixels, so the image
  // isn't scaled.
  POINT d = dc->toDevice(POINT{x, y});
  gdiBlit(*dc, d.x, d.y, static_cast<int>(w), static_cast<int>(hgt), src, sx, srcY, static_cast<int>(w),
          static_cast<int>(hgt), SRCCOPY);
  // Counts the scan lines taken from the bits, not the rows that became visible.
  return static_cast<int>(n);
}

BOOL DrawIconEx(HDC h, int x, int y, HICON icon, int w, int hgt, UINT step, HBRUSH flicker, UINT flags) {
  (void)step;
  (void)flicker;
  auto dc = gdiLookupDc(h);
  if (!dc) return FALSE;
  HBITMAP color = nullptr, mask = nullptr;
  if (!iconResolver || !iconResolver(icon, &color, &mask)) return invalid();
  auto cbm = gdiLookup<GdiBitmap>(color, OBJ_BITMAP);
  if (!cbm) return invalid();
  // A zero size means the colour bitmap's own size, separately for each axis.
  if (w == 0) w = cbm->width;
  if (hgt == 0) hgt = cbm->height;
  HDC mem = CreateCompatibleDC(nullptr);
  BOOL ok = TRUE;
  // The mask goes first: ANDing clears the pixels where its colour is black, and the later XOR
  // puts the image into them. In the other order the mask would erase the image.
  if (mask && (flags & DI_MASK)) {
    auto mbm = gdiLookup<GdiBitmap>(mask, OBJ_BITMAP);
    if (mbm) {
      HGDIOBJ old = SelectObject(mem, mask);
      // The mask may hold the AND and XOR halves of a monochrome icon.
      int mh = mbm->height >= 2 * cbm->height ? cbm->height : mbm->height;
      ok = StretchBlt(h, x, y, w, hgt, mem, 0, 0, mbm->width, mh, SRCAND);
      SelectObject(mem, old);
    }
  }
  if (flags & DI_IMAGE) {
    HGDIOBJ old = SelectObject(mem, color);
    // The call stands before `&& ok` so that the image is drawn even when the mask step failed.
    // Without a mask there is nothing to XOR against, so the image is copied.
    ok = StretchBlt(h, x, y, w, hgt, mem, 0, 0, cbm->width, cbm->height, (mask && (flags & DI_MASK)) ? SRCINVERT : SRCCOPY) && ok;
    // The earlier bitmap is selected back so that the icon's bitmap is no longer in the DC when it
    // is deleted.
    SelectObject(mem, old);
  }
  DeleteDC(mem);
  return ok;
}
