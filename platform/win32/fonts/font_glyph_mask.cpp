// Rendering glyph coverage masks with cairo.

#include "platform/win32/fonts/font_glyph_mask.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/fonts/font_cairo_path.h"

std::shared_ptr<const FntGlyphMask> fntRenderMask(const FntOutline& outline, bool antialias) {
  auto mask = std::make_shared<FntGlyphMask>();
  if (outline.points.empty()) return mask;
  // Glyph space (y up) to mask space (y down); the box holds every control point.
  FntContours cs = fntMapContours(outline, 1, 0, 0, -1, 0, 0);
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (const FntPoint& p : cs.points) {
    x0 = std::min(x0, p.x);
    y0 = std::min(y0, p.y);
    x1 = std::max(x1, p.x);
    y1 = std::max(y1, p.y);
  }
  mask->left = static_cast<int>(std::floor(x0)) - 1;
  mask->top = static_cast<int>(std::floor(y0)) - 1;
  int w = static_cast<int>(std::ceil(x1)) + 1 - mask->left;
  int h = static_cast<int>(std::ceil(y1)) + 1 - mask->top;
  if (w <= 0 || h <= 0 || w > 4 * kFntMaskMaxPixels || h > 4 * kFntMaskMaxPixels) return mask;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  cairo_translate(cr, -mask->left, -mask->top);
  FntCairoPath path(cr);
  fntWalkContours(cs, path);
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  mask->surface = s;
  return mask;
}
