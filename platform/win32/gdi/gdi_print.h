#pragma once
// The PostScript printer driver inside the layer: printer DCs and the
// PostScript the drawing calls become on them (device coordinates in printer
// pixels; the page's prologue maps them to points).

#include <vector>

#include "platform/win32/gdi/gdi_internal.h"
#include "platform/win32/gdi/gdi_scan.h"

HDC gdiCreatePrinterDC(LPCSTR device, const DEVMODEA* mode);
bool gdiResetPrinterDC(GdiDc& dc, const DEVMODEA* mode);

// True when the printer DC is inside a page (drawing is written there).
bool gdiPsDrawing(const GdiDc& dc);
void gdiPsFill(GdiDc& dc, const std::vector<std::vector<GdiFPoint>>& figures, int fillMode, const GdiBrush& brush);
void gdiPsStroke(GdiDc& dc, const std::vector<std::vector<GdiFPoint>>& figures, const std::vector<bool>& closed,
                 const GdiPen& pen);
void gdiPsRegion(GdiDc& dc, const GdiRegion& device, const GdiBrush& brush);
void gdiPsImage(GdiDc& dc, RECT device, const uint32_t* px, int w, int h, ptrdiff_t stride);
// Raw PostScript for the job, as given.
void gdiPsRaw(GdiDc& dc, const char* data, size_t n);
