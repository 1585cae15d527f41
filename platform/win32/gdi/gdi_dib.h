#pragma once
// Device-independent bitmap descriptions: checking a BITMAPINFO, and viewing
// caller memory as a bitmap for conversions.

#include <memory>

#include "platform/win32/gdi/gdi_internal.h"

// The largest bitmap the layer makes: 32768 pixels a side and 1 GiB of bits.
constexpr int kGdiMaxSide = 32768;
constexpr size_t kGdiMaxBytes = size_t{1} << 30;

struct GdiDibFormat {
  int width = 0, height = 0;
  bool topDown = false;
  int bpp = 0;
  size_t stride = 0;  // bytes a row, padded to 32 bits
  std::vector<RGBQUAD> colors;
  DWORD masks[3] = {0, 0, 0};
  size_t bytes() const { return stride * static_cast<size_t>(height); }
};

// Checks a BITMAPINFO (sizes, depth, compression, colour table) and describes it.
// The image size is computed from width, height and depth, never taken from
// biSizeImage. DIB_PAL_COLORS tables are read as grey levels.
bool gdiParseDibInfo(const BITMAPINFO* info, UINT usage, GdiDibFormat& out);

// Row stride of a DIB of this width and depth (0 when too large).
size_t gdiDibStride(int width, int bpp);

// A bitmap that describes `bits` without owning them (for conversions).
std::unique_ptr<GdiBitmap> gdiBitmapView(const GdiDibFormat& f, const void* bits);

// Allocates zeroed bit storage (nullptr when too large).
uint8_t* gdiAllocBits(size_t bytes);
