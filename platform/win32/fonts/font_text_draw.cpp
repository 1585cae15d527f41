// Text on raster targets (cairo over the DC's pixels), PostScript pages and paths.

#include "platform/win32/fonts/font_text_draw.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/fonts/font_cairo_path.h"
#include "platform/win32/fonts/font_glyph_mask.h"
#include "platform/win32/gdi/gdi_print.h"
#include "platform/win32/gdi/gdi_region.h"

namespace {

// The background box of the run and its underline and strike-out bars, as polygons.
std::vector<FntPoint> band(const FntTextRun& run, double down0, double down1) {
  double w = static_cast<double>(run.width);
  return {run.at(0, down0), run.at(w, down0), run.at(w, down1), run.at(0, down1)};
}

std::vector<std::vector<FntPoint>> decorations(const FntTextRun& run) {
  std::vector<std::vector<FntPoint>> out;
  const LOGFONTW& lf = run.font->request();
  FntFace& f = run.font->face();
  double sy = run.font->scaleY();
  if (lf.lfUnderline) {
    double size = std::max(1.0, std::round(f.underlineSize * sy));
    double pos = std::max(1.0, std::round(-f.underlinePos * sy));
    out.push_back(band(run, pos, pos + size));
  }
  if (lf.lfStrikeOut) {
    double size = std::max(1.0, std::round(f.strikeSize * sy));
    double pos = std::round(f.strikePos * sy);
    out.push_back(band(run, -pos, -pos + size));
  }
  return out;
}

void setColour(cairo_t* cr, COLORREF c) {
  cairo_set_source_rgb(cr, GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

void polygonPath(cairo_t* cr, const std::vector<FntPoint>& poly) {
  for (size_t i = 0; i < poly.size(); ++i) {
    if (i == 0) cairo_move_to(cr, poly[i].x, poly[i].y);
    else cairo_line_to(cr, poly[i].x, poly[i].y);
  }
  cairo_close_path(cr);
}

// Glyphs beyond this many pixels on either side of the target are not drawn.
bool offTarget(const FntTextRun& run, size_t i, const GdiPixelAccess& pa) {
  double em = run.font->ppemY() * 2 + std::abs(static_cast<double>(run.advances[i]));
  FntPoint p = run.place(i, 0, 0);
  double x = p.x + pa.origin().x, y = p.y + pa.origin().y;
  return x < -em || y < -em || x > pa.pixels().width + em || y > pa.pixels().height + em;
}

// Upright text of ordinary sizes at whole pixels with nothing but its glyphs
// to draw: each glyph's cached mask goes onto the pixels through pixman, as
// cairo would composite it (the same solid colour, the same OVER), without a
// cairo context for the call. False when the run needs more than that.
bool compositeMasks(GdiDc& dc, GdiPixelAccess& pa, const FntTextRun& run, const RECT* opaque, const RECT* clip) {
  if ((opaque && opaque->right > opaque->left && opaque->bottom > opaque->top) ||
      (dc.st.bkMode == OPAQUE && run.width != 0) || !decorations(run).empty())
    return false;
  const GdiPixels& px = pa.pixels();
  GdiRegion area = pa.clip();
  if (clip) {
    GdiRegion wanted(clip->left + pa.origin().x, clip->top + pa.origin().y, clip->right + pa.origin().x,
                     clip->bottom + pa.origin().y);
    pixman_region32_intersect(area.raw(), area.raw(), wanted.raw());
  }
  if (area.empty()) return true;
  pixman_image_t* target = pixman_image_create_bits(PIXMAN_x8r8g8b8, px.width, px.height, px.base,
                                                    static_cast<int>(px.stride * 4));
  if (!target) return false;
  pixman_image_set_clip_region32(target, area.raw());
  // cairo's shorts of a colour of bytes: c / 255 * 65535 = c * 257.
  const COLORREF c = dc.st.textColor;
  const pixman_color_t colour{static_cast<uint16_t>(GetRValue(c) * 257), static_cast<uint16_t>(GetGValue(c) * 257),
                              static_cast<uint16_t>(GetBValue(c) * 257), 0xFFFF};
  pixman_image_t* ink = pixman_image_create_solid_fill(&colour);
  for (size_t i = 0; ink && i < run.glyphs.size(); ++i) {
    if (run.glyphs[i] == UINT32_MAX || offTarget(run, i, pa)) continue;
    auto m = run.font->mask(run.glyphs[i]);
    if (!m || !m->surface) continue;
    cairo_surface_t* s = m->surface;
    const int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    pixman_image_t* coverage = pixman_image_create_bits(
        PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s)), cairo_image_surface_get_stride(s));
    if (!coverage) continue;
    const int x = static_cast<int>(run.originX) + static_cast<int>(run.pen[i]) + m->left + pa.origin().x;
    const int y = static_cast<int>(run.originY) + m->top + pa.origin().y;
    pixman_image_composite32(PIXMAN_OP_OVER, ink, coverage, target, 0, 0, 0, 0, x, y, w, h);
    pixman_image_unref(coverage);
  }
  if (ink) pixman_image_unref(ink);
  pixman_image_unref(target);
  return ink != nullptr;
}

}  // namespace

void fntDrawRunRaster(GdiDc& dc, const FntTextRun& run, const RECT* opaque, const RECT* clip) {
  GdiPixelAccess pa(dc);
  if (!pa.ok()) return;
  const bool masks = run.ux == 1 && run.uy == 0 && run.font->ppemY() <= kFntMaskMaxPixels &&
                     run.originX == std::floor(run.originX) && run.originY == std::floor(run.originY);
  if (masks && compositeMasks(dc, pa, run, opaque, clip)) return;
  cairo_t* cr = pa.cairo();
  if (!cr) return;
  cairo_save(cr);
  if (clip) {
    cairo_rectangle(cr, clip->left, clip->top, clip->right - clip->left, clip->bottom - clip->top);
    cairo_clip(cr);
  }
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (opaque && opaque->right > opaque->left && opaque->bottom > opaque->top) {
    setColour(cr, dc.st.bkColor);
    cairo_rectangle(cr, opaque->left, opaque->top, opaque->right - opaque->left, opaque->bottom - opaque->top);
    cairo_fill(cr);
  }
  const TEXTMETRICW& tm = run.font->metrics();
  if (dc.st.bkMode == OPAQUE && run.width != 0) {
    setColour(cr, dc.st.bkColor);
    polygonPath(cr, band(run, -tm.tmAscent, tm.tmDescent));
    cairo_fill(cr);
  }
  BYTE quality = run.font->request().lfQuality;
  cairo_set_antialias(cr, quality == NONANTIALIASED_QUALITY ? CAIRO_ANTIALIAS_NONE : CAIRO_ANTIALIAS_GRAY);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
  setColour(cr, dc.st.textColor);
  // Upright text of ordinary sizes at whole pixels composites cached masks; the
  // rest fills outlines. Both give the same coverage.
  FntCairoPath sink(cr);
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    if (run.glyphs[i] == UINT32_MAX || offTarget(run, i, pa)) continue;
    if (masks) {
      auto m = run.font->mask(run.glyphs[i]);
      if (m && m->surface)
        cairo_mask_surface(cr, m->surface, run.originX + static_cast<double>(run.pen[i]) + m->left,
                           run.originY + m->top);
      continue;
    }
    auto o = run.font->outline(run.glyphs[i]);
    if (!o || o->points.empty()) continue;
    fntWalkContours(run.contours(i, *o), sink);
  }
  for (const auto& d : decorations(run)) polygonPath(cr, d);
  cairo_fill(cr);
  cairo_restore(cr);
}

void fntDrawRunPostScript(GdiDc& dc, const FntTextRun& run, const RECT* opaque) {
  if (!gdiPsDrawing(dc)) return;
  auto figures = [](const std::vector<std::vector<FntPoint>>& polys) {
    std::vector<std::vector<GdiFPoint>> out;
    for (const auto& p : polys) {
      std::vector<GdiFPoint> f;
      f.reserve(p.size());
      for (const FntPoint& q : p) f.push_back(GdiFPoint{q.x, q.y});
      out.push_back(std::move(f));
    }
    return out;
  };
  GdiBrush bk;
  bk.color = dc.st.bkColor;
  if (opaque && opaque->right > opaque->left && opaque->bottom > opaque->top) {
    std::vector<FntPoint> box{{double(opaque->left), double(opaque->top)},
                              {double(opaque->right), double(opaque->top)},
                              {double(opaque->right), double(opaque->bottom)},
                              {double(opaque->left), double(opaque->bottom)}};
    gdiPsFill(dc, figures({box}), ALTERNATE, bk);
  }
  const TEXTMETRICW& tm = run.font->metrics();
  if (dc.st.bkMode == OPAQUE && run.width != 0)
    gdiPsFill(dc, figures({band(run, -tm.tmAscent, tm.tmDescent)}), ALTERNATE, bk);
  std::vector<std::vector<FntPoint>> glyphs;
  double tolerance = std::max(0.05, run.font->ppemY() / 400);
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    if (run.glyphs[i] == UINT32_MAX) continue;
    auto o = run.font->outline(run.glyphs[i]);
    if (!o || o->points.empty()) continue;
    for (auto& p : fntFlatten(run.contours(i, *o), tolerance)) glyphs.push_back(std::move(p));
  }
  for (auto& d : decorations(run)) glyphs.push_back(std::move(d));
  if (glyphs.empty()) return;
  GdiBrush ink;
  ink.color = dc.st.textColor;
  gdiPsFill(dc, figures(glyphs), WINDING, ink);
}

void fntAddRunToPath(GdiDc& dc, const FntTextRun& run) {
  if (!dc.path || !dc.path->open) return;
  auto logical = [&](FntPoint p) {
    return POINT{static_cast<LONG>(std::lround(dc.toLogicalX(p.x))), static_cast<LONG>(std::lround(dc.toLogicalY(p.y)))};
  };
  for (size_t i = 0; i < run.glyphs.size(); ++i) {
    if (run.glyphs[i] == UINT32_MAX) continue;
    auto o = run.font->outline(run.glyphs[i]);
    if (!o || o->points.empty()) continue;
    for (const auto& poly : fntFlatten(run.contours(i, *o), 0.25)) {
      dc.path->moveTo(logical(poly[0]));
      for (size_t k = 1; k < poly.size(); ++k) dc.path->lineTo(logical(poly[k]));
      dc.path->close();
    }
  }
}
