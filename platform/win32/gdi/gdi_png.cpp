// Writing what a DC shows to a PNG file (for tests and checks by eye).

#include <cstring>
#include <vector>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/gdi_internal.h"

BOOL gdiWriteDCToPng(HDC h, const char* path) {
  auto dc = gdiLookupDc(h);
  if (!dc || !path || !dc->raster()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  GdiPixelAccess acc(*dc, false);
  if (!acc.ok()) return FALSE;
  const GdiPixels& px = acc.pixels();
  // A window DC shows its part of the surface: the visible area's bounds.
  RECT box{0, 0, px.width, px.height};
  if (dc->kind == GdiDcKind::Surface) box = gdiDeviceArea(*dc).box();
  int w = box.right - box.left, hgt = box.bottom - box.top;
  if (w <= 0 || hgt <= 0) return FALSE;
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, hgt);
  unsigned char* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < hgt; ++y)
    std::memcpy(data + static_cast<ptrdiff_t>(y) * stride, px.row(box.top + y) + box.left, static_cast<size_t>(w) * 4);
  cairo_surface_mark_dirty(s);
  cairo_status_t st = cairo_surface_write_to_png(s, path);
  cairo_surface_destroy(s);
  return st == CAIRO_STATUS_SUCCESS ? TRUE : FALSE;
}
