#pragma once
// Building regions from shapes, for region calls, paths and clipping.

#include <vector>

#include "platform/win32/gdi/gdi_emf_record.h"
#include "platform/win32/gdi/gdi_internal.h"

// The pixels a Polygon of these points fills, as a region, for the rows in
// [yMin, yMax). False when the region would be larger than a region may be
// (more than 2^22 rows).
bool gdiRegionFromPolygons(const POINT* pts, const int* counts, int polygons, int fillMode, GdiRegion& out,
                           int yMin = -(1 << 27), int yMax = 1 << 27);
// A region from one-row boxes in increasing y (rows that repeat merge into bands).
void gdiRegionFromRowBoxes(GdiRegion& r, std::vector<pixman_box32_t>& boxes);
// The frame FrameRgn paints: the part within w across or h down of the outside.
GdiRegion gdiFrameOfRegion(const GdiRegion& r, int w, int h);
// Writes RGNDATA (header and rectangles) of a region.
void gdiEmfPutRegionData(GdiEmfBody& body, const GdiRegion& r);
