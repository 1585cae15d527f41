#pragma once
// Operations on device rectangles (i32, y down), world rectangles (f32, y up)
// and boxes. Every test includes the sides unless it says otherwise. An empty
// world rectangle (minima +1e31, maxima -1e31) is neutral in unions.

#include <cstdint>
#include <initializer_list>

#include "viewer/base/geometry/coords.h"

// Device rectangles and points.
void geoSetRectFromPoints(DeviceRect* r, int32_t x1, int32_t y1, int32_t x2, int32_t y2);
void geoOffsetRect(DeviceRect* r, int32_t dx, int32_t dy);
bool geoPointInRect(const DevicePoint* p, const DeviceRect* r);
bool geoPointInRectTolerance(const DevicePoint* p, const DeviceRect* r, int32_t tolerance);
// An empty intersection becomes all zeros; out may be a or b.
void geoIntersectRect(const DeviceRect* a, const DeviceRect* b, DeviceRect* out);
void geoUnionRect(const DeviceRect* a, const DeviceRect* b, DeviceRect* out);
// Moves r so that its centre is the centre of ref (halves truncated toward zero).
void geoCenterRect(DeviceRect* r, const DeviceRect* ref);
bool geoIsEmptyRect(const DeviceRect* r);
bool geoIsNoClipRect(const DeviceRect* r);  // exactly -32768, -32768, 32767, 32767
bool geoRectsIntersect(const DeviceRect* a, const DeviceRect* b);  // overlap or touch
// Maps r from the frame src to the frame dst; a zero extent of src counts as 1.
void geoMapRect(DeviceRect* r, const DeviceRect* src, const DeviceRect* dst);
void geoPinPointToRect(const DeviceRect* r, DevicePoint* p);
// Moves r by the least offset that brings it inside bounds, one side per axis.
void geoMoveRectInside(const DeviceRect* bounds, DeviceRect* r);
void geoCopyPoint(const DevicePoint* src, DevicePoint* dst);

// World rectangles.
void geoResetRect(WorldRect* r);
void geoSetRect(WorldRect* r, double y1, double x1, double y2, double x2);
void geoOffsetRectF(WorldRect* r, double dx, double dy);
bool geoPointInRectF(const WorldPoint* p, const WorldRect* r);
bool geoPointNearRectF(const WorldPoint* p, const WorldRect* r, double tolerance);
bool geoRectInRectF(const WorldRect* a, const WorldRect* b);  // a lies in b
// a lies strictly inside b grown by tolerance.
bool geoRectInRectTolF(const WorldRect* a, const WorldRect* b, double tolerance);
void geoIntersectRectF(const WorldRect* a, const WorldRect* b, WorldRect* out);
void geoUnionRectF(const WorldRect* a, const WorldRect* b, WorldRect* out);
bool geoIsOrderedRectF(const WorldRect* r);  // holds at least one point
bool geoIsValidRectF(const WorldRect* r);    // has a positive extent in x and y
void geoCenterRectF(WorldRect* r, const WorldRect* ref);
bool geoRectsOverlapF(const WorldRect* a, const WorldRect* b);  // overlap or touch
inline void geoExtendRectF(WorldRect* r, const WorldPoint* p) {
  const float x = p->x, y = p->y;
  if (x < r->xMin) r->xMin = x;
  if (x > r->xMax) r->xMax = x;
  if (y < r->yMin) r->yMin = y;
  if (y > r->yMax) r->yMax = y;
}
// c1 (xMin, yMin), c2 (xMax, yMin), c3 (xMax, yMax), c4 (xMin, yMax).
void geoGetRectCornersF(const WorldRect* r, WorldPoint* c1, WorldPoint* c2, WorldPoint* c3, WorldPoint* c4);
// The degenerate rectangle of the first point, extended by each further point
// up to the first null; no point at all leaves r empty.
void geoSetRectFromPointsF(WorldRect* r, std::initializer_list<const WorldPoint*> points);
// Maps r from the frame src to the frame dst, with (xMin, yMax) as the
// reference corner of each; the extents of src must be non-zero.
void geoMapRectF(WorldRect* r, const WorldRect* src, const WorldRect* dst);

// Boxes.
void geoResetBox3(Box3* b);
void geoUnionBox3(const Box3* a, const Box3* b, Box3* out);
void geoBoxCenter3(const Box3* b, Point3* out);
void geoExtendBox3(Box3* b, const Point3* p);
