#pragma once
// A line of text laid out for output: glyphs, pen offsets along the baseline,
// and where the baseline and the text box lie in DC device coordinates.

#include <cmath>
#include <memory>
#include <vector>

#include "platform/win32/fonts/font_contours.h"
#include "platform/win32/fonts/font_instance.h"
#include "platform/win32/gdi/gdi_internal.h"

struct FntTextRun {
  std::shared_ptr<FntInstance> font;
  std::vector<FT_UInt> glyphs;
  std::vector<long> pen;     // offset of each glyph from the run's start, along the baseline
  std::vector<INT> advances; // per UTF-16 unit (what metafiles record)
  long width = 0;            // sum of the advances
  // Placement (device pixels): the run's start on the baseline and its direction.
  double originX = 0, originY = 0;
  double ux = 1, uy = 0;  // baseline direction (y down)

  // A point of glyph `i`'s outline (pixels, y up) in device coordinates.
  FntPoint place(size_t i, double gx, double gy) const {
    double along = static_cast<double>(pen[i]) + gx;
    return FntPoint{originX + along * ux + gy * uy, originY + along * uy - gy * ux};
  }
  // A point `along` the baseline and `down` below it, in device coordinates.
  FntPoint at(double along, double down) const {
    return FntPoint{originX + along * ux - down * uy, originY + along * uy + down * ux};
  }
  // The glyph outlines in device coordinates.
  FntContours contours(size_t i, const FntOutline& o) const;
};

// Lays out `n` UTF-16 units (glyph indices with ETO_GLYPH_INDEX) at logical
// (x, y) by the DC's text alignment, with the caller's advances when `dx` is
// given (pairs of x and y advances with ETO_PDY; only x is used).
FntTextRun fntLayoutRun(GdiDc& dc, std::shared_ptr<FntInstance> font, int x, int y, const char16_t* text, size_t n,
                        const INT* dx, UINT options);
