#pragma once
// Device contexts over a window's part of its top-level backing surface. The
// window layer builds GetDC, GetWindowDC, ReleaseDC and BeginPaint/EndPaint on
// these three calls; everything else about a DC belongs to the GDI layer.

#include <cairo.h>

#include "platform/win32/types.h"

// A device context that draws into a window's part of its top-level backing surface
// (a CAIRO_FORMAT_RGB24 image surface, 32 bits a pixel). `origin` is where the DC's
// (0,0) lies in surface pixels; drawing is clipped to `visible` (surface coordinates;
// nullptr = the whole surface). The DC keeps its own reference to the surface and
// its own copy of the region (the caller keeps and frees `visible`).
// Returns nullptr when `surface` is not a 32-bit image surface.
HDC gdiCreateSurfaceDC(cairo_surface_t* surface, POINT origin, HRGN visible);

// Moves or re-clips a surface DC after its window moved or its visible part changed
// (CS_OWNDC windows keep one DC for life). Returns FALSE for a DC that is not a surface DC.
// The DC's own clip region (SelectClipRgn) stays in DC coordinates and is kept.
BOOL gdiSetSurfaceDCGeometry(HDC dc, POINT origin, HRGN visible);

// Frees a surface DC (ReleaseDC/EndPaint of the window layer calls it; DeleteDC works too).
// Objects selected into it are not deleted.
BOOL gdiDeleteSurfaceDC(HDC dc);
