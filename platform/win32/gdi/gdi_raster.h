#pragma once
// GDI's raster operations on 32-bit pixel rows: spans painted with a pen or
// brush under a binary raster operation (ROP2), and blits under a ternary one.

#include <cstdint>

#include "platform/win32/gdi/gdi_internal.h"

// What a span is painted with.
struct GdiPaint {
  enum class Kind { Solid, Pattern, MonoPattern };
  Kind kind = Kind::Solid;
  uint32_t color = 0;            // Solid: the pixel
  const uint32_t* pat = nullptr; // Pattern/MonoPattern: pw×ph cells
  int pw = 0, ph = 0;
  uint32_t fg = 0, bg = 0;       // MonoPattern: set bits, clear bits
  int orgX = 0, orgY = 0;        // brush origin in target pixels
  int rop2 = R2_COPYPEN;         // how P meets D (1..16)

  uint32_t at(int x, int y) const;
};

// The paint of a brush in a DC (pattern colours and origin from the DC state).
GdiPaint gdiBrushPaint(const GdiDc& dc, const GdiBrush& brush, POINT targetOrigin, int rop2);
// The ROP2 that a ternary raster operation without a source reduces to.
int gdiRop3ToRop2(uint8_t rop3);
bool gdiRop3UsesSource(uint8_t rop3);
bool gdiRop3UsesPattern(uint8_t rop3);

// Paints spans clipped to a region; coordinates are target pixels. Spans of
// increasing y are cheapest (the clip band is followed, not searched).
class GdiSpanPainter {
 public:
  GdiSpanPainter(const GdiPixels& px, const GdiRegion& clip, const GdiPaint& paint);
  void span(int y, int x0, int x1);
  void pixel(int x, int y) { span(y, x, x + 1); }
  void setPaint(const GdiPaint& p) { paint_ = p; }
  const GdiPaint& paint() const { return paint_; }
  // Bounds of the clip (spans outside it are dropped at once).
  int top() const { return top_; }
  int bottom() const { return bottom_; }

 private:
  void fill(uint32_t* row, int y, int x0, int x1);
  const GdiPixels& px_;
  const pixman_box32_t* rects_;
  int n_;
  int band_ = 0;  // index of the first rectangle of the current band
  int top_, bottom_, left_, right_;
  GdiPaint paint_;
};

// Applies a binary raster operation of P over n pixels of D.
void gdiRop2Row(uint32_t* d, int n, uint32_t p, int rop2);

// One row of a blit: d = rop3(P, S, D). `pat` is one pattern value per pixel
// or nullptr with `solidPat` for a solid pattern; `s` may be nullptr for ROPs
// without a source.
void gdiRop3Row(uint32_t* d, const uint32_t* s, const uint32_t* pat, uint32_t solidPat, int n, uint8_t rop3);
