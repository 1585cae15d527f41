// Span painting and raster operations: tight loops over rows.

#include "platform/win32/gdi/gdi_raster.h"

#include <algorithm>
#include <cstring>

namespace {

// Applied after the computed operations because inverting sets the unused top byte too: ~0 would
// give 0xFFFFFFFF, and the mask brings it back to 0x00FFFFFF.
constexpr uint32_t kRgb = 0x00FFFFFF;

// The % operator truncates toward zero, so a pixel left of the origin gives a negative remainder:
// wrap(-1, 8) gets -1 and returns 7. m must be positive.
inline int wrap(int v, int m) {
  int r = v % m;
  return r < 0 ? r + m : r;
}

template <class Op>
inline void rowOp(uint32_t* d, int n, uint32_t p, Op op) {
  for (int i = 0; i < n; ++i) d[i] = op(p, d[i]) & kRgb;
}

}  // namespace

// Cells are stored row by row and repeat in both directions from the origin. With orgX 3 and pw 8,
// x = 1 reads column 6. For MonoPattern a cell counts as set when it is nonzero.
uint32_t GdiPaint::at(int x, int y) const {
  switch (kind) {
    case Kind::Solid: return color;
    case Kind::Pattern: return pat[wrap(y - orgY, ph) * pw + wrap(x - orgX, pw)];
    case Kind::MonoPattern: return pat[wrap(y - orgY, ph) * pw + wrap(x - orgX, pw)] ? fg : bg;
  }
  return color;
}

// The returned paint borrows the brush's pattern storage, so the brush must outlive it and keep
// its pattern unchanged. A pattern brush with no cells falls through to the solid branch, which
// keeps pw and ph of 0 out of the modulo in at().
GdiPaint gdiBrushPaint(const GdiDc& dc, const GdiBrush& brush, POINT targetOrigin, int rop2) {
  GdiPaint p;
  p.rop2 = rop2;
  if (brush.style == BS_PATTERN && !brush.pattern.empty()) {
    p.kind = brush.patMono ? GdiPaint::Kind::MonoPattern : GdiPaint::Kind::Pattern;
    p.pat = brush.pattern.data();
    p.pw = brush.patW;
    p.ph = brush.patH;
    // Monochrome patterns: set bits take the text colour, clear bits the background.
    p.fg = gdiPixel(dc.st.textColor);
    p.bg = gdiPixel(dc.st.bkColor);
    p.orgX = dc.st.brushOrg.x + targetOrigin.x;
    p.orgY = dc.st.brushOrg.y + targetOrigin.y;
  } else {
    p.color = gdiPixel(brush.color);
  }
  return p;
}

// Bit P*4 + S*2 + D of a ROP3 holds the result for that input combination; only the four entries
// with S = 0 are read. For 0x5A, bits 1 and 4 are set, giving table 2 | 4 = 6 and a return of 7,
// R2_XORPEN.
int gdiRop3ToRop2(uint8_t rop3) {
  int table = 0;
  for (int p = 0; p < 2; ++p)
    for (int d = 0; d < 2; ++d)
      if (rop3 & (1 << (p * 4 + d))) table |= 1 << (p * 2 + d);
  // ROP2 codes start at 1 (R2_BLACK), while the table of an all-zero operation is 0.
  return table + 1;
}

// Compares the S = 1 half of the truth table with the S = 0 half; the source matters only if they
// differ. 0xCC gives 0x33 against 0, so true; 0xF0 gives 0x30 on both sides, so false.
bool gdiRop3UsesSource(uint8_t rop3) { return ((rop3 >> 2) & 0x33) != (rop3 & 0x33); }
// The same test for P, whose halves are the two nibbles: 0x5A differs (5 and A), 0xCC does not.
bool gdiRop3UsesPattern(uint8_t rop3) { return ((rop3 >> 4) & 0x0F) != (rop3 & 0x0F); }

// A count of zero or less writes nothing, and an unknown code leaves the row as it was.
void gdiRop2Row(uint32_t* d, int n, uint32_t p, int rop2) {
  switch (rop2) {
    case R2_BLACK: std::fill_n(d, n, 0u); break;
    case R2_NOTMERGEPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return ~(P | D); }); break;
    case R2_MASKNOTPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return ~P & D; }); break;
    case R2_NOTCOPYPEN: std::fill_n(d, n, ~p & kRgb); break;
    case R2_MASKPENNOT: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return P & ~D; }); break;
    case R2_NOT: rowOp(d, n, p, [](uint32_t, uint32_t D) { return ~D; }); break;
    case R2_XORPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return P ^ D; }); break;
    case R2_NOTMASKPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return ~(P & D); }); break;
    case R2_MASKPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return P & D; }); break;
    case R2_NOTXORPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return ~(P ^ D); }); break;
    case R2_NOP: break;
    case R2_MERGENOTPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return ~P | D; }); break;
    case R2_COPYPEN: std::fill_n(d, n, p & kRgb); break;
    case R2_MERGEPENNOT: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return P | ~D; }); break;
    case R2_MERGEPEN: rowOp(d, n, p, [](uint32_t P, uint32_t D) { return P | D; }); break;
    case R2_WHITE: std::fill_n(d, n, kRgb); break;
    default: break;
  }
}

// The painter keeps a reference to px and a pointer into the clip's rectangle list, so both must
// outlive it and the clip must not change meanwhile. An empty clip yields a zero box, which makes
// span() reject every row.
GdiSpanPainter::GdiSpanPainter(const GdiPixels& px, const GdiRegion& clip, const GdiPaint& paint)
    : px_(px), paint_(paint) {
  rects_ = clip.rects(&n_);
  RECT b = clip.box();
  top_ = b.top;
  bottom_ = b.bottom;
  left_ = b.left;
  right_ = b.right;
}

// x1 is exclusive. Rows may come in any order, but band_ carries over between calls, so going
// upwards restarts the search from the first rectangle.
void GdiSpanPainter::span(int y, int x0, int x1) {
  if (y < top_ || y >= bottom_ || x0 >= right_ || x1 <= left_ || x0 >= x1) return;
  uint32_t* row = px_.row(y);
  // With a single rectangle the bounds are the clip itself, so clamping to them is exact.
  if (n_ == 1) {
    fill(row, y, std::max(x0, left_), std::min(x1, right_));
    return;
  }
  // Find the band holding y: rectangles come in bands of equal y1/y2, sorted.
  if (band_ >= n_ || rects_[band_].y1 > y) band_ = 0;
  // Skips whole bands that end at or above y. With bands 0–10 and 10–20, y = 12 passes each
  // rectangle of the first. If y falls in a gap, band_ stops at the next band below and the
  // painting loop ends at once.
  while (band_ < n_ && rects_[band_].y2 <= y) {
    int y1 = rects_[band_].y1;
    while (band_ < n_ && rects_[band_].y1 == y1) ++band_;
  }
  for (int i = band_; i < n_ && rects_[i].y1 <= y; ++i) {
    const pixman_box32_t& r = rects_[i];
    // Rectangles within a band run left to right, so none after this one can touch the span.
    if (r.x1 >= x1) break;
    int a = std::max(x0, r.x1), b = std::min(x1, r.x2);
    if (a < b) fill(row, y, a, b);
  }
}

void GdiSpanPainter::fill(uint32_t* row, int y, int x0, int x1) {
  if (x0 >= x1) return;
  if (paint_.kind == GdiPaint::Kind::Solid) {
    gdiRop2Row(row + x0, x1 - x0, paint_.color, paint_.rop2);
    return;
  }
  // The pattern is sampled at target coordinates rather than from the span's start, so clipping a
  // span does not shift the pattern.
  for (int x = x0; x < x1; ++x) gdiRop2Row(row + x, 1, paint_.at(x, y), paint_.rop2);
}

namespace {

// Builds the result bitwise from the truth table: each set bit i of rop adds the bits where P, S
// and D match i's binary digits. For 0xC0, bits 6 and 7 add P&S&~D and P&S&D, which together are
// P&S.
inline uint32_t rop3Generic(uint8_t rop, uint32_t P, uint32_t S, uint32_t D) {
  uint32_t r = 0;
  for (int i = 0; i < 8; ++i) {
    if (!(rop & (1 << i))) continue;
    r |= ((i & 4) ? P : ~P) & ((i & 2) ? S : ~S) & ((i & 1) ? D : ~D);
  }
  return r;
}

// A null s reads as 0, so operations that ignore the source can share this loop.
template <class Op>
inline void psdLoop(uint32_t* d, const uint32_t* s, const uint32_t* pat, uint32_t solidPat, int n, Op op) {
  if (pat)
    for (int i = 0; i < n; ++i) d[i] = op(pat[i], s ? s[i] : 0u, d[i]) & kRgb;
  else
    for (int i = 0; i < n; ++i) d[i] = op(solidPat, s ? s[i] : 0u, d[i]) & kRgb;
}

}  // namespace

// The explicit cases are shortcuts that must agree with the truth table in rop3Generic. Cases 0x88
// to 0x22 read s without a null check, so callers must supply a source row for them.
void gdiRop3Row(uint32_t* d, const uint32_t* s, const uint32_t* pat, uint32_t solidPat, int n, uint8_t rop) {
  // Also keeps a negative n from becoming a huge size_t in the copies below.
  if (n <= 0) return;
  switch (rop) {
    case 0xCC:  // SRCCOPY keeps all 32 bits, as a copy should
      // memmove allows the source and destination to overlap, as when a row is scrolled within
      // itself.
      if (s) std::memmove(d, s, sizeof(uint32_t) * static_cast<size_t>(n));
      return;
    case 0x88: for (int i = 0; i < n; ++i) d[i] = (s[i] & d[i]) & kRgb; return;      // SRCAND
    case 0xEE: for (int i = 0; i < n; ++i) d[i] = (s[i] | d[i]) & kRgb; return;      // SRCPAINT
    case 0x66: for (int i = 0; i < n; ++i) d[i] = (s[i] ^ d[i]) & kRgb; return;      // SRCINVERT
    case 0x99: for (int i = 0; i < n; ++i) d[i] = ~(s[i] ^ d[i]) & kRgb; return;     // NOT(S XOR D)
    case 0x44: for (int i = 0; i < n; ++i) d[i] = (s[i] & ~d[i]) & kRgb; return;     // SRCERASE
    case 0x33: for (int i = 0; i < n; ++i) d[i] = ~s[i] & kRgb; return;              // NOTSRCCOPY
    case 0x11: for (int i = 0; i < n; ++i) d[i] = ~(s[i] | d[i]) & kRgb; return;     // NOTSRCERASE
    case 0xBB: for (int i = 0; i < n; ++i) d[i] = (~s[i] | d[i]) & kRgb; return;     // MERGEPAINT
    case 0x22: for (int i = 0; i < n; ++i) d[i] = (~s[i] & d[i]) & kRgb; return;     // D AND NOT S
    case 0x55: for (int i = 0; i < n; ++i) d[i] = ~d[i] & kRgb; return;              // DSTINVERT
    case 0x00: std::fill_n(d, n, 0u); return;
    case 0xFF: std::fill_n(d, n, kRgb); return;
    case 0xAA: return;
    case 0xF0:  // PATCOPY
      if (pat) std::memcpy(d, pat, sizeof(uint32_t) * static_cast<size_t>(n));
      else std::fill_n(d, n, solidPat & kRgb);
      return;
    case 0x5A: psdLoop(d, s, pat, solidPat, n, [](uint32_t P, uint32_t, uint32_t D) { return P ^ D; }); return;
    case 0xC0: psdLoop(d, s, pat, solidPat, n, [](uint32_t P, uint32_t S, uint32_t) { return P & S; }); return;
    case 0xFB: psdLoop(d, s, pat, solidPat, n, [](uint32_t P, uint32_t S, uint32_t D) { return P | ~S | D; }); return;
    // The source acts as a bit mask: D stays where S is 1 and P is painted where S is 0. 0xE2
    // below is the reverse.
    case 0xB8: psdLoop(d, s, pat, solidPat, n, [](uint32_t P, uint32_t S, uint32_t D) { return (S & D) | (~S & P); }); return;
    case 0xE2: psdLoop(d, s, pat, solidPat, n, [](uint32_t P, uint32_t S, uint32_t D) { return (S & P) | (~S & D); }); return;
    default:
      psdLoop(d, s, pat, solidPat, n, [rop](uint32_t P, uint32_t S, uint32_t D) { return rop3Generic(rop, P, S, D); });
  }
}
