// Drawing on raster targets with GDI's pixel rules, and the hand-over of the
// same shapes to the PostScript driver on printer DCs.

#include "platform/win32/gdi/gdi_render.h"

#include <algorithm>
#include <cmath>

#include "platform/win32/gdi/gdi_print.h"
#include "platform/win32/gdi/gdi_raster.h"

namespace {

// Dash patterns of one-pixel pens, in pixels: on, off, on, off, ...
struct Dashes {
  // Even entries are drawn and odd ones are gaps. Empty means a solid line, and users must test
  // for that before calling dashOn.
  std::vector<long> runs;
  long period = 0;
};
Dashes dashesOf(const GdiPen& pen) {
  static const std::vector<long> dash{18, 6}, dot{3, 3}, dashDot{9, 6, 3, 6}, dashDotDot{9, 3, 3, 3, 3, 3},
      alt{1, 1};
  Dashes d;
  switch (pen.dash()) {
    case PS_DASH: d.runs = dash; break;
    case PS_DOT: d.runs = dot; break;
    case PS_DASHDOT: d.runs = dashDot; break;
    case PS_DASHDOTDOT: d.runs = dashDotDot; break;
    case PS_ALTERNATE: d.runs = alt; break;
    case PS_USERSTYLE: d.runs.assign(pen.userStyle.begin(), pen.userStyle.end()); break;
    default: return d;
  }
  // An odd count repeats once more with on and off swapped, as a pattern must alternate.
  if (d.runs.size() % 2) d.runs.insert(d.runs.end(), d.runs.begin(), d.runs.end());
  for (long r : d.runs) d.period += r;
  // A pattern of nothing but zeros becomes solid; otherwise dashOn would take a remainder by zero.
  if (d.period == 0) d.runs.clear();
  return d;
}
// With {3, 3}, pixel 4 lies 1 into the second run, which is odd, so it is a gap; pixel 7 wraps to
// 1 and is drawn.
bool dashOn(const Dashes& d, long i) {
  long at = i % d.period;
  for (size_t k = 0; k < d.runs.size(); ++k) {
    if (at < d.runs[k]) return (k & 1) == 0;
    at -= d.runs[k];
  }
  return true;
}

GdiPaint penPaint(const GdiDc& dc, const GdiPen& pen, POINT origin) {
  if (pen.brush) return gdiBrushPaint(dc, *pen.brush, origin, dc.st.rop2);
  GdiPaint p;
  p.color = gdiPixel(pen.color);
  p.rop2 = dc.st.rop2;
  return p;
}

// Pixel lines: cosmetic pens, with their gaps in the background colour when
// the background mode is opaque, and geometric pens a pixel wide (whose caps
// and joins leave no trace at that width) with their dashes in pen widths.
void strokeCosmetic(GdiDc& dc, GdiPixelAccess& acc, const std::vector<GdiFigure>& figures,
                    const std::vector<bool>& closed, const GdiPen& pen) {
  POINT o = acc.origin();
  GdiPaint fg = penPaint(dc, pen, o);
  GdiPaint bg;
  bg.color = gdiPixel(dc.st.bkColor);
  bg.rop2 = dc.st.rop2;
  // Only cosmetic pens fill their gaps with the background colour; geometric pens leave them
  // untouched in either background mode.
  bool opaqueGaps = dc.st.bkMode == OPAQUE && !pen.geometric;
  Dashes d = dashesOf(pen);
  if (pen.geometric) {
    // The fixed pixel patterns don't apply to geometric pens. Lengths from gdiPenDashes are
    // rounded to whole pixels: a PS_DASH pen 1.4 wide has 4.2 and 1.4, so it draws 4 and skips 1.
    d = Dashes{};
    for (double v : gdiPenDashes(dc, pen)) d.runs.push_back(std::lround(v));
    if (d.runs.size() % 2) d.runs.insert(d.runs.end(), d.runs.begin(), d.runs.end());
    for (long r : d.runs) d.period += r;
    if (d.period == 0) d.runs.clear();
  }
  GdiSpanPainter painter(acc.pixels(), acc.clip(), fg);
  RECT box = acc.clip().box();
  // Never reset, so the pattern runs on from one segment to the next and from one figure to the
  // next.
  long phase = 0;
  for (size_t f = 0; f < figures.size(); ++f) {
    const GdiFigure& pts = figures[f];
    size_t n = pts.size();
    if (n == 0) continue;
    // A closed figure has one more segment, from the last point back to the first; the `% n` below
    // makes that step. An open figure of a single point has none and draws nothing.
    size_t segs = closed[f] ? n : n - 1;
    for (size_t i = 0; i < segs; ++i) {
      GdiFPoint a = pts[i], b = pts[(i + 1) % n];
      long x0 = std::lround(a.x) + o.x, y0 = std::lround(a.y) + o.y;
      long x1 = std::lround(b.x) + o.x, y1 = std::lround(b.y) + o.y;
      long len = gdiScanLine(x0, y0, x1, y1, false, box.left, box.top, box.right, box.bottom,
                             [&](int x, int y, long k) {
                               if (d.runs.empty() || dashOn(d, phase + k)) {
                                 painter.setPaint(fg);
                                 painter.pixel(x, y);
                               } else if (opaqueGaps) {
                                 painter.setPaint(bg);
                                 painter.pixel(x, y);
                               }
                             });
      phase += len;
    }
  }
}

// The part [t0, t1] of the segment a-b inside the box; false when none.
bool clipSegment(GdiFPoint a, GdiFPoint b, const double box[4], double* t0, double* t1) {
  *t0 = 0;
  *t1 = 1;
  // Each axis narrows the range of t in which the segment lies between the box's two sides. From
  // (0,0) to (10,0) with a box spanning x 2..6 and y -1..1, x gives 0.2 to 0.6 and y sets no
  // limit.
  const double d[2] = {b.x - a.x, b.y - a.y}, p[2] = {a.x, a.y};
  for (int axis = 0; axis < 2; ++axis) {
    const double lo = box[axis], hi = box[axis + 2];
    // A segment parallel to this axis's sides is either wholly between them or wholly outside, and
    // dividing by its zero length is avoided.
    if (d[axis] == 0) {
      if (p[axis] < lo || p[axis] > hi) return false;
      continue;
    }
    double e0 = (lo - p[axis]) / d[axis], e1 = (hi - p[axis]) / d[axis];
    if (e0 > e1) std::swap(e0, e1);
    *t0 = std::max(*t0, e0);
    *t1 = std::min(*t1, e1);
  }
  // Strict, so a segment that only touches the box in one point counts as outside.
  return *t0 < *t1;
}

// Adds the dashes of a figure to cairo's path, each an open piece of the
// figure with its own caps and the joins inside it. The pattern runs on along
// the whole figure. Dash ends would fall on pixel centres of lines along an
// axis; a quarter pixel into the pattern they fall between centres, so a dash
// of n pixels covers n. Only the pieces inside `box` (the mask, in the path's
// pixels) are made; outside it the pattern is only counted on, so the work is
// bounded by the length of the path that can be seen, however long the path.
// A pattern finer than two pieces a pixel covers its line whole and is not
// cut at all.
void addDashes(cairo_t* cr, const GdiFigure& pts, bool closed, const std::vector<double>& dashes,
               const double box[4]) {
  size_t n = pts.size();
  if (n < 2) return;
  double period = 0;
  for (double d : dashes) period += d;
  // Written as a negation so that a NaN sum is refused too. The loops that look for the next piece
  // with some length end only because the period is positive.
  if (!(period > 0)) return;
  const size_t segs = closed ? n : n - 1;
  // For example six entries that add up to 2 pixels: 6 > 4, so the line is drawn solid instead of
  // being cut into tiny pieces.
  if (static_cast<double>(dashes.size()) > 2 * period) {
    for (size_t i = 0; i < segs; ++i) {
      cairo_move_to(cr, pts[i].x, pts[i].y);
      cairo_line_to(cr, pts[(i + 1) % n].x, pts[(i + 1) % n].y);
    }
    return;
  }
  // The state of the pattern: k is the current piece, drawn when even, and `left` is what remains
  // of it. Every stretch of the figure, seen or not, must be taken off `left`, or later dashes
  // would shift.
  size_t k = 0;
  double left = dashes[0] - 0.25;  // of the current dash or gap
  auto nextPiece = [&] {
    do {
      k = (k + 1) % dashes.size();
      // Adds instead of assigning, so an overshoot is carried into the next piece: a first dash of
      // 0.1 leaves -0.15, and a gap of 1 after it then has 0.85 left.
      left += dashes[k];
    } while (left <= 0);
  };
  if (left <= 0) nextPiece();
  // Moves the pattern on by `d` without drawing.
  auto skip = [&](double d) {
    if (d < left) {
      left -= d;
      return;
    }
    // Finishes the current piece, drops whole periods and walks the rest, so a long hidden stretch
    // costs at most about one round of the pattern. With {3, 1}, 2.75 left and d = 10: 7.25 remain
    // after the dash, 3.25 after dropping a period, the gap takes 1, and the next dash has 3 -
    // 2.25 = 0.75 left.
    d -= left;
    left = 0;
    nextPiece();
    d = std::fmod(d, period);
    while (d >= left) {
      d -= left;
      left = 0;
      nextPiece();
    }
    left -= d;
  };
  // True while the dash being drawn ends at cairo's current point. The next segment then goes on
  // with a line and gets a join at the corner; after any skip a new piece must begin with a move.
  bool drawing = false;
  for (size_t i = 0; i < segs; ++i) {
    GdiFPoint a = pts[i], b = pts[(i + 1) % n];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    // Points that coincide give no direction and would make `at / len` divide by zero; lengths
    // that aren't finite can't be measured along the pattern.
    if (!(len > 0) || !std::isfinite(len)) continue;
    double in = 0, out = 0;
    if (!clipSegment(a, b, box, &in, &out)) {
      skip(len);
      drawing = false;
      continue;
    }
    double at = in * len;
    const double end = out * len;
    if (at > 0) {
      skip(at);
      drawing = false;
    }
    while (at < end) {
      bool on = (k % 2) == 0;
      double step = std::min(left, end - at);
      double t0 = at / len, t1 = (at + step) / len;
      if (on) {
        if (!drawing) cairo_move_to(cr, a.x + (b.x - a.x) * t0, a.y + (b.y - a.y) * t0);
        cairo_line_to(cr, a.x + (b.x - a.x) * t1, a.y + (b.y - a.y) * t1);
        drawing = true;
      }
      at += step;
      left -= step;
      // Repeated subtraction leaves tiny remainders; treating them as zero prevents an extra
      // sliver of a dash.
      if (left <= 1e-9) {
        k = (k + 1) % dashes.size();
        left = dashes[k];
        drawing = false;
        // Dashes of no length are dots: a cap on its own.
        if (k % 2 == 0 && left == 0) {
          double t = at / len;
          cairo_move_to(cr, a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
          cairo_close_path(cr);
        }
        // Passes over pieces of no length so that `left` is positive again; with zero left the
        // outer loop would make no progress.
        while (left <= 0) {
          k = (k + 1) % dashes.size();
          left = dashes[k];
        }
      }
    }
    // The part beyond the box still counts: in a segment of 100 that leaves the box at 0.6, the
    // pattern moves on by 40.
    if (end < len) {
      skip(len - end);
      drawing = false;
    }
  }
}

// Goes through a region so that each pixel is painted once, even where the stroke crosses itself.
// Raster operations that read the destination, such as R2_NOT, would otherwise undo themselves
// there.
void strokeWide(GdiDc& dc, GdiPixelAccess& acc, const std::vector<GdiFigure>& figures,
                const std::vector<bool>& closed, const GdiPen& pen) {
  POINT o = acc.origin();
  RECT clip = acc.clip().box();
  // The figures don't include the target's origin, so the clip box is moved to their coordinates
  // for the call and the result is moved back afterwards.
  RECT limit{clip.left - o.x, clip.top - o.y, clip.right - o.x, clip.bottom - o.y};
  GdiRegion covered = gdiStrokeRegion(dc, figures, closed, pen, limit);
  covered.offset(o.x, o.y);
  covered.intersect(acc.clip());
  int n = 0;
  const pixman_box32_t* b = covered.rects(&n);
  GdiSpanPainter painter(acc.pixels(), acc.clip(), penPaint(dc, pen, o));
  for (int i = 0; i < n; ++i)
    for (int y = b[i].y1; y < b[i].y2; ++y) painter.span(y, b[i].x1, b[i].x2);
}

}  // namespace

// Empty means no dashes from here: cosmetic pens take theirs from dashesOf, and styles not listed
// are solid. Widths below a pixel count as one. A pen 4 pixels wide with PS_DASH gives 12 on and 4
// off.
std::vector<double> gdiPenDashes(const GdiDc& dc, const GdiPen& pen) {
  if (!pen.geometric) return {};
  double w = std::max(1.0, dc.toDeviceLength(pen.width));
  std::vector<double> out;
  switch (pen.dash()) {
    case PS_DASH: out = {3 * w, w}; break;
    case PS_DOT: out = {w, w}; break;
    case PS_DASHDOT: out = {3 * w, w, w, w}; break;
    case PS_DASHDOTDOT: out = {3 * w, w, w, w, w, w}; break;
    case PS_USERSTYLE: {
      // The lengths are logical units, scaled as the pen's width is.
      double unit = dc.toDeviceLength(1);
      for (DWORD v : pen.userStyle) out.push_back(v * unit);
      break;
    }
    default: break;
  }
  return out;
}

GdiRegion gdiStrokeRegion(const GdiDc& dc, const std::vector<GdiFigure>& figures, const std::vector<bool>& closed,
                          const GdiPen& pen, RECT limit) {
  GdiRegion out;
  double w = std::max(1.0, dc.toDeviceLength(pen.width));
  // Starts inverted, so figures without any points leave minX above maxX and yield an empty region
  // below.
  double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
  for (auto& f : figures)
    for (auto& p : f) {
      minX = std::min(minX, p.x);
      minY = std::min(minY, p.y);
      maxX = std::max(maxX, p.x);
      maxY = std::max(maxY, p.y);
    }
  if (minX > maxX) return out;
  // Mitre joins reach out half the limit's widths; caps and round joins less.
  double limitRatio = pen.geometric && (pen.style & PS_JOIN_MASK) == PS_JOIN_MITER ? std::max(1.0, double(dc.st.miterLimit)) : 1.5;
  // A round-joined pen 10 wide gets 7.5 + 10 + 2 = 19.5 pixels around its points; a mitred one
  // with limit 10 gets 50 + 10 + 2 = 62. Too small a margin would cut off caps or corners.
  double margin = w * limitRatio / 2 + w + 2;
  // The mask covers only where the stroke's box meets the limit. Values are held to ±1e9 before
  // the cast, since converting a double that long can't hold is undefined.
  long bl = std::max<long>(limit.left, static_cast<long>(std::max(-1e9, std::floor(minX - margin))));
  long bt = std::max<long>(limit.top, static_cast<long>(std::max(-1e9, std::floor(minY - margin))));
  long br = std::min<long>(limit.right, static_cast<long>(std::min(1e9, std::ceil(maxX + margin))));
  long bb = std::min<long>(limit.bottom, static_cast<long>(std::min(1e9, std::ceil(maxY + margin))));
  if (bl >= br || bt >= bb) return out;
  int mw = static_cast<int>(br - bl), mh = static_cast<int>(bb - bt);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, mw, mh);
  cairo_t* cr = cairo_create(mask);
  // Coverage is all or nothing, so the threshold of 128 further down cleanly separates drawn
  // pixels from the rest.
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  // Whole coordinates name pixel centres here, while cairo's lie on pixel edges; hence the half.
  // With bl = 100, x = 103 lands on 3.5, the middle of mask column 3.
  cairo_translate(cr, static_cast<double>(-bl) + 0.5, static_cast<double>(-bt) + 0.5);
  cairo_set_line_width(cr, w);
  cairo_line_cap_t cap = CAIRO_LINE_CAP_ROUND;
  cairo_line_join_t join = CAIRO_LINE_JOIN_ROUND;
  if (pen.geometric) {
    switch (pen.style & PS_ENDCAP_MASK) {
      case PS_ENDCAP_SQUARE: cap = CAIRO_LINE_CAP_SQUARE; break;
      case PS_ENDCAP_FLAT: cap = CAIRO_LINE_CAP_BUTT; break;
      default: break;
    }
    switch (pen.style & PS_JOIN_MASK) {
      case PS_JOIN_BEVEL: join = CAIRO_LINE_JOIN_BEVEL; break;
      case PS_JOIN_MITER: join = CAIRO_LINE_JOIN_MITER; break;
      default: break;
    }
  }
  cairo_set_line_cap(cr, cap);
  cairo_set_line_join(cr, join);
  cairo_set_miter_limit(cr, std::max(1.0, static_cast<double>(dc.st.miterLimit)));
  std::vector<double> dashes = gdiPenDashes(dc, pen);
  if (dashes.empty()) {
    for (size_t f = 0; f < figures.size(); ++f) {
      const GdiFigure& pts = figures[f];
      if (pts.empty()) continue;
      cairo_move_to(cr, pts[0].x, pts[0].y);
      for (size_t i = 1; i < pts.size(); ++i) cairo_line_to(cr, pts[i].x, pts[i].y);
      // Closing gives the first point a join; merely drawing back to it would leave two caps
      // there.
      if (closed[f]) cairo_close_path(cr);
    }
  } else {
    // The mask's own pixels, and the reach of a cap beyond them.
    const double box[4] = {bl - margin, bt - margin, br + margin, bb + margin};
    for (size_t f = 0; f < figures.size(); ++f) addDashes(cr, figures[f], closed[f], dashes, box);
  }
  // All figures are stroked as one path, so overlapping parts merge in the mask.
  cairo_stroke(cr);
  cairo_destroy(cr);
  // Cairo requires a flush before the pixels are read directly. Rows are then stepped by the
  // stride, which may be larger than the width.
  cairo_surface_flush(mask);
  const uint8_t* m = cairo_image_surface_get_data(mask);
  int ms = cairo_image_surface_get_stride(mask);
  std::vector<pixman_box32_t> spans;
  for (int y = 0; y < mh; ++y) {
    const uint8_t* row = m + static_cast<ptrdiff_t>(y) * ms;
    int x = 0;
    while (x < mw) {
      while (x < mw && row[x] < 128) ++x;
      // Each run of set bytes becomes a one-row box, moved back by bl and bt: columns 3..7 with bl
      // = 100 give x 103..107.
      int s0 = x;
      while (x < mw && row[x] >= 128) ++x;
      if (s0 < x)
        spans.push_back(pixman_box32_t{static_cast<int32_t>(bl + s0), static_cast<int32_t>(bt + y),
                                       static_cast<int32_t>(bl + x), static_cast<int32_t>(bt + y + 1)});
    }
  }
  cairo_surface_destroy(mask);
  out.setRects(spans.data(), static_cast<int>(spans.size()));
  return out;
}

std::vector<GdiFPoint> gdiBoxOutline(int kind, RECT b, int cw, int ch) {
  if (kind == 0) {
    double l = b.left, t = b.top, r = b.right, bt = b.bottom;
    return {{l, t}, {r, t}, {r, bt}, {l, bt}};
  }
  // Start and end are both the middle of the right edge; as with GDI's Arc, equal ends stand for
  // the whole ellipse.
  if (kind == 1) return gdiArcPoints(b.left, b.top, b.right, b.bottom, b.right, (b.top + b.bottom) / 2, b.right,
                                     (b.top + b.bottom) / 2);
  // Rounded rectangle: four quarter arcs.
  std::vector<GdiFPoint> out;
  // The corner ellipse can't exceed the box: a corner width of 30 on a box 20 wide gives a radius
  // of 10, so the two corners meet in the middle.
  double rx = std::min(cw, static_cast<int>(b.right - b.left)) / 2.0;
  double ry = std::min(ch, static_cast<int>(b.bottom - b.top)) / 2.0;
  // The corners run from top right to top left, bottom left and bottom right, each starting at the
  // angle where the one before ended. Linking the arcs in this order gives the straight sides;
  // another order would cross the outline.
  struct C {
    double cx, cy, a0;
  } corners[4] = {{b.right - rx, b.top + ry, 0},
                  {b.left + rx, b.top + ry, M_PI / 2},
                  {b.left + rx, b.bottom - ry, M_PI},
                  {b.right - rx, b.bottom - ry, 3 * M_PI / 2}};
  for (auto& c : corners)
    for (int i = 0; i <= 8; ++i) {
      // Nine points 11.25 degrees apart for each corner. The sine is subtracted because y grows
      // downwards.
      double a = c.a0 + (M_PI / 2) * i / 8;
      out.push_back(GdiFPoint{c.cx + rx * std::cos(a), c.cy - ry * std::sin(a)});
    }
  return out;
}

GdiRegion gdiDeviceToTarget(const GdiDc& dc, const GdiRegion& device) {
  GdiRegion r(device);
  r.offset(dc.origin.x, dc.origin.y);
  return r;
}

void gdiRenderFill(GdiDc& dc, const std::vector<GdiFigure>& figures, int fillMode, const GdiBrush& brush, int rop2) {
  if (brush.isNull() || figures.empty()) return;
  if (dc.kind == GdiDcKind::Printer) {
    if (gdiPsDrawing(dc)) gdiPsFill(dc, figures, fillMode, brush);
    return;
  }
  GdiPixelAccess acc(dc);
  if (!acc.ok() || acc.clip().empty()) return;
  POINT o = acc.origin();
  // Kept per thread so that repeated fills reuse the memory. Nothing that runs during the scan
  // below may call gdiRenderFill again on the same thread, as that would clear the points being
  // scanned.
  thread_local std::vector<GdiFPoint> pts;
  thread_local std::vector<int> counts;
  pts.clear();
  counts.clear();
  for (auto& f : figures) {
    // Skipped before both pushes, so the counts keep matching the points.
    if (f.size() < 2) continue;
    for (auto& p : f) pts.push_back(GdiFPoint{p.x + o.x, p.y + o.y});
    counts.push_back(static_cast<int>(f.size()));
  }
  GdiSpanPainter painter(acc.pixels(), acc.clip(), gdiBrushPaint(dc, brush, o, rop2));
  gdiScanPolygons(pts.data(), counts.data(), static_cast<int>(counts.size()), fillMode, painter.top(),
                  painter.bottom(), [&](int y, int x0, int x1) { painter.span(y, x0, x1); });
}

void gdiRenderStroke(GdiDc& dc, const std::vector<GdiFigure>& figures, const std::vector<bool>& closed,
                     const GdiPen& pen) {
  if (pen.isNull() || figures.empty()) return;
  if (dc.kind == GdiDcKind::Printer) {
    if (gdiPsDrawing(dc)) gdiPsStroke(dc, figures, closed, pen);
    return;
  }
  GdiPixelAccess acc(dc);
  if (!acc.ok() || acc.clip().empty()) return;
  // Plain pens under 1.5 device pixels take the pixel path: width 1 at a scale of 1.4 does, at 1.5
  // it no longer does. A geometric pen with a brush goes through strokeWide at any width.
  bool pixelWide = pen.isCosmetic() || (pen.geometric && !pen.brush && dc.toDeviceLength(pen.width) < 1.5);
  if (pixelWide) strokeCosmetic(dc, acc, figures, closed, pen);
  else strokeWide(dc, acc, figures, closed, pen);
}

void gdiRenderBox(GdiDc& dc, int kind, RECT b, int cw, int ch) {
  const GdiPen& pen = *dc.st.pen;
  const GdiBrush& brush = *dc.st.brush;
  if (b.right < b.left) std::swap(b.left, b.right);
  if (b.bottom < b.top) std::swap(b.top, b.bottom);
  if (dc.kind == GdiDcKind::Printer) {
    if (!gdiPsDrawing(dc)) return;
    RECT inner = b;
    // The box's right and bottom edges are exclusive, so the outline runs along the last pixel
    // inside: a box of 0..10 is traced from 0 to 9.
    if (pen.isNull() || pen.isCosmetic()) {
      --inner.right;
      --inner.bottom;
    }
    std::vector<GdiFigure> fig{gdiBoxOutline(kind, inner, cw, ch)};
    if (!brush.isNull()) gdiPsFill(dc, fig, ALTERNATE, brush);
    if (!pen.isNull()) gdiPsStroke(dc, fig, {true}, pen);
    return;
  }
  if (pen.isNull() || pen.isCosmetic()) {
    GdiPixelAccess acc(dc);
    if (!acc.ok() || acc.clip().empty()) return;
    POINT o = acc.origin();
    // A null pen leaves the right and bottom edges out: the shape is one pixel smaller.
    RECT r{b.left + o.x, b.top + o.y, b.right + o.x, b.bottom + o.y};
    if (pen.isNull()) {
      --r.right;
      --r.bottom;
    }
    GdiSpanPainter fill(acc.pixels(), acc.clip(), gdiBrushPaint(dc, brush, o, dc.st.rop2));
    GdiPaint penP = penPaint(dc, pen, o);
    GdiSpanPainter frame(acc.pixels(), acc.clip(), penP);
    bool dashed = !pen.isNull() && pen.dash() != PS_SOLID && pen.dash() != PS_INSIDEFRAME;
    auto interior = [&](int y, int x0, int x1) {
      if (!brush.isNull()) fill.span(y, x0, x1);
    };
    // Edge pixels go to the brush when there is no pen and to the pen when it is solid. For a
    // dashed pen they are left alone here and drawn afterwards by strokeCosmetic.
    auto outline = [&](int y, int x0, int x1) {
      if (pen.isNull()) interior(y, x0, x1);
      else if (!dashed) frame.span(y, x0, x1);
    };
    int from = fill.top(), to = fill.bottom();
    if (kind == 0)
      gdiScanOutlined(r.top, r.bottom, from, to,
                      [&](int, int& x0, int& x1) { x0 = r.left; x1 = r.right; return r.left < r.right; }, outline,
                      interior);
    else if (kind == 1)
      gdiScanOutlined(r.top, r.bottom, from, to, GdiEllipseRows(r.left, r.top, r.right, r.bottom), outline, interior);
    else
      gdiScanOutlined(r.top, r.bottom, from, to, GdiRoundRectRows{r.left, r.top, r.right, r.bottom, cw, ch}, outline,
                      interior);
    if (dashed) {
      // Dashed frames follow the outline as a closed line.
      std::vector<GdiFigure> fig{gdiBoxOutline(kind, RECT{b.left, b.top, b.right - 1, b.bottom - 1}, cw, ch)};
      // Takes the outline from b and not from r, because strokeCosmetic adds the target's origin
      // itself.
      strokeCosmetic(dc, acc, fig, {true}, pen);
    }
    return;
  }
  // Wide pens: fill inside, then stroke the outline centred on it.
  RECT inner = b;
  if (pen.dash() == PS_INSIDEFRAME) {
    // Moves the centre line inwards so the whole pen stays in the box. For a pen of 5 on 0..20, h
    // is 2 and the line runs from 2 to 17, covering pixels 0..4 and 15..19.
    int pw = static_cast<int>(std::lround(dc.toDeviceLength(pen.width)));
    int h = pw / 2;
    inner = RECT{b.left + h, b.top + h, b.right - (pw - h), b.bottom - (pw - h)};
  } else {
    --inner.right;
    --inner.bottom;
  }
  std::vector<GdiFigure> fig{gdiBoxOutline(kind, inner, cw, ch)};
  // The fill comes first, as it reaches the centre line and the inner half of the pen has to cover
  // it.
  gdiRenderFill(dc, fig, ALTERNATE, brush, dc.st.rop2);
  gdiRenderStroke(dc, fig, {true}, pen);
}

// Takes the region in device units without the DC's origin. A printer DC gets it as it is, and
// rop2 isn't passed on there; on raster targets it is moved by the origin and cut to the clip.
void gdiRenderRegion(GdiDc& dc, const GdiRegion& region, const GdiBrush& brush, int rop2) {
  if (brush.isNull()) return;
  if (dc.kind == GdiDcKind::Printer) {
    if (gdiPsDrawing(dc)) gdiPsRegion(dc, region, brush);
    return;
  }
  GdiPixelAccess acc(dc);
  if (!acc.ok()) return;
  GdiRegion r = gdiDeviceToTarget(dc, region);
  r.intersect(acc.clip());
  if (r.empty()) return;
  GdiPaint paint = gdiBrushPaint(dc, brush, acc.origin(), rop2);
  int n = 0;
  const pixman_box32_t* b = r.rects(&n);
  const GdiPixels& px = acc.pixels();
  // Valid only where the result doesn't depend on what was there and rows go forward in memory.
  // Patterned brushes, other raster operations and negative strides take the span painter below.
  if (paint.kind == GdiPaint::Kind::Solid && rop2 == R2_COPYPEN && px.stride > 0) {
    // Solid copies of whole rectangles: pixman's fill is as fast as memory goes.
    for (int i = 0; i < n; ++i)
      pixman_fill(px.base, static_cast<int>(px.stride), 32, b[i].x1, b[i].y1, b[i].x2 - b[i].x1, b[i].y2 - b[i].y1,
                  paint.color & 0xFFFFFF);
    return;
  }
  GdiSpanPainter painter(px, r, paint);
  for (int i = 0; i < n; ++i)
    for (int y = b[i].y1; y < b[i].y2; ++y) painter.span(y, b[i].x1, b[i].x2);
}

void gdiRenderInvert(GdiDc& dc, const GdiRegion& region) {
  // R2_NOT flips the destination and ignores the brush's colour; the brush is there because
  // gdiRenderRegion needs one and returns at once for a null brush.
  GdiBrush black;
  gdiRenderRegion(dc, region, black, R2_NOT);
}
