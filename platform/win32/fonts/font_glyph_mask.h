#pragma once
// A glyph rendered once into an 8-bit coverage mask, for drawing text of
// ordinary sizes by compositing instead of filling outlines every time.

#include <cairo.h>

#include <memory>

#include "platform/win32/fonts/font_instance.h"

struct FntGlyphMask {
  FntGlyphMask() = default;
  ~FntGlyphMask() {
    if (surface) cairo_surface_destroy(surface);
  }
  FntGlyphMask(const FntGlyphMask&) = delete;
  FntGlyphMask& operator=(const FntGlyphMask&) = delete;
  cairo_surface_t* surface = nullptr;  // CAIRO_FORMAT_A8; nullptr for a glyph without ink
  int left = 0, top = 0;               // the mask's corner from the glyph origin (y down)
};

// Glyphs up to this many pixels an em are drawn from masks.
constexpr double kFntMaskMaxPixels = 256;

// The mask of an outline, filled as drawn text is (nonzero winding).
std::shared_ptr<const FntGlyphMask> fntRenderMask(const FntOutline& outline, bool antialias);
