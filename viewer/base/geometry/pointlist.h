#pragma once
// PointList: the polygon handle that the graphics port draws and turns into
// regions. Its block holds the point count (u32), the DeviceRect bounds of the
// points and then the DevicePoints from byte 20. Every operation that writes
// points keeps the bounds up to date; they mean something only when the list
// holds at least one point. Results are the viewer's result codes.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

using PointList = Handle;

struct PointListHeader {
  uint32_t count;
  DeviceRect bounds;
};
constexpr uint32_t kPointListHeaderSize = 20;
static_assert(sizeof(PointListHeader) == kPointListHeaderSize);

// A zero-filled list of n points (copied from points when given). -50 when
// memory is short (out is then null); -127 for a negative n.
Result geoNewPointList(PointList* out, const DevicePoint* points, int32_t n);
// Grows the list by n points (copied when given, zero otherwise); a null list does nothing.
Result geoAppendPoints(PointList h, const DevicePoint* points, int32_t n);
uint32_t geoGetPointCount(PointList h);
// Stores n as the count and changes nothing else; the caller keeps it within the block.
void geoSetPointCount(PointList h, uint32_t n);
// Copies min(n, count - i) points from index i; nothing when i is out of range.
void geoGetPointRange(PointList h, DevicePoint* points, int32_t n, int32_t i);
// count := i + n, growing the block when needed; copies the points to index i when given.
Result geoSetPointRange(PointList h, const DevicePoint* points, int32_t n, int32_t i);
// Replaces point i (0 .. count - 1); the bounds are left as they are.
Result geoSetPoint(PointList h, const DevicePoint* p, int32_t i);
// Recomputes the bounds into out, or into the list's own bounds when out is null.
void geoComputePointListBounds(PointList h, DeviceRect* out);
// Crossing test along a ray toward +x over the polygon's edges, the closing edge
// from the last point back to the first included.
bool geoPointInPointList(const DevicePoint* p, PointList h);
// Moves every point away from the centre of the bounds by dx and dy.
void geoOutsetPointList(PointList h, int32_t dx, int32_t dy);

// Direct access for the port: the header and the points of a list's block.
inline PointListHeader* geoPointListHeader(PointList h) { return memHandleAs<PointListHeader>(h); }
inline DevicePoint* geoPointListPoints(PointList h) {
  return reinterpret_cast<DevicePoint*>(memHandleAs<uint8_t>(h) + kPointListHeaderSize);
}
