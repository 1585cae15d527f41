#pragma once
// Blits: pixels of a source (any stride sign) onto a DC under a ternary raster operation.

#include "platform/win32/gdi/gdi_internal.h"

struct GdiBlitSource {
  GdiPixels px;           // nullptr base: no source
  bool mono = false;      // a monochrome bitmap: black takes the text colour, white the background
};

// Draws src rectangle (sx, sy, sw, sh) in source pixels onto the device
// rectangle (x, y, w, h) of the DC; negative sizes mirror.
bool gdiBlit(GdiDc& dst, int x, int y, int w, int h, const GdiBlitSource& src, int sx, int sy, int sw, int sh,
             DWORD rop);
