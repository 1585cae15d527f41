#pragma once
// Glyph contours as a cairo path (quadratic curves raised to cubic ones).

#include <cairo.h>

#include "platform/win32/fonts/font_contours.h"

class FntCairoPath : public FntSegmentSink {
 public:
  explicit FntCairoPath(cairo_t* cr) : cr_(cr) {}
  void begin(FntPoint p) override {
    cairo_move_to(cr_, p.x, p.y);
    cur_ = p;
  }
  void line(FntPoint p) override {
    cairo_line_to(cr_, p.x, p.y);
    cur_ = p;
  }
  void conic(FntPoint c, FntPoint to) override {
    cubic(FntPoint{cur_.x + 2.0 / 3 * (c.x - cur_.x), cur_.y + 2.0 / 3 * (c.y - cur_.y)},
          FntPoint{to.x + 2.0 / 3 * (c.x - to.x), to.y + 2.0 / 3 * (c.y - to.y)}, to);
  }
  void cubic(FntPoint c1, FntPoint c2, FntPoint to) override {
    cairo_curve_to(cr_, c1.x, c1.y, c2.x, c2.y, to.x, to.y);
    cur_ = to;
  }
  void end() override { cairo_close_path(cr_); }

 private:
  cairo_t* cr_;
  FntPoint cur_{0, 0};
};
