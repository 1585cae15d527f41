/*
 * Stores a polygon as one resizable memory block: a header with count and bounds, followed by the
 * points. The writers work out the needed size in 64 bits, grow the block through reserve, copy
 * the points and then refresh the bounds. Readers go through storedPoints, which limits the
 * header's count to what the block can hold, because geoSetPointCount can store any number. The
 * hit test and the outset both rely on the stored bounds, so these must be current before either
 * is called.
 */
#include "viewer/base/geometry/pointlist.h"

#include <algorithm>
#include <cstring>

#include "viewer/base/geometry/rect.h"

namespace {

// The block size for n points, or 0 when it does not fit the 32-bit size.
uint32_t blockSizeFor(uint64_t n) {
  // The sum is formed in 64 bits so that it cannot wrap. Zero is free to mean failure, since even
  // an empty list needs the 20 header bytes.
  const uint64_t size = kPointListHeaderSize + n * sizeof(DevicePoint);
  return size > UINT32_MAX ? 0 : static_cast<uint32_t>(size);
}

// Whole points only: trailing bytes too few for another point are not counted.
uint64_t capacityOf(PointList h) {
  const uint32_t size = memGetHandleSize(h);
  return size < kPointListHeaderSize ? 0 : (size - kPointListHeaderSize) / sizeof(DevicePoint);
}

// Makes room for n points, keeping the points already there; new room is zeroed.
Result reserve(PointList h, uint64_t n) {
  const uint32_t old = memGetHandleSize(h);
  const uint32_t wanted = blockSizeFor(n);
  if (wanted == 0) return resOutOfMemory;
  // The block is never shrunk here, so spare room from an earlier, longer list stays available.
  if (wanted <= old) return resOk;
  const Result r = memSetHandleSize(h, wanted);
  if (r != resOk) return r;
  // The data pointer is fetched after the resize, so nothing depends on the block having stayed at
  // its old address.
  std::memset(memHandleAs<uint8_t>(h) + old, 0, wanted - old);
  return resOk;
}

// The points that lie inside the block: the count, unless it was set beyond the block.
uint32_t storedPoints(PointList h) {
  if (!h || memGetHandleSize(h) < kPointListHeaderSize) return 0;
  return static_cast<uint32_t>(std::min<uint64_t>(geoPointListHeader(h)->count, capacityOf(h)));
}

DeviceRect boundsOf(const DevicePoint* pts, uint32_t count) {
  if (count == 0) return {0, 0, 0, 0};
  // Seeding with the first point keeps left <= right and top <= bottom throughout. That is why
  // else-if is enough below: a value under the minimum cannot also exceed the maximum.
  DeviceRect b = {pts[0].y, pts[0].x, pts[0].y, pts[0].x};
  for (uint32_t i = 1; i < count; ++i) {
    const DevicePoint p = pts[i];
    if (p.x < b.left) b.left = p.x;
    else if (p.x > b.right) b.right = p.x;
    if (p.y < b.top) b.top = p.y;
    else if (p.y > b.bottom) b.bottom = p.y;
  }
  return b;
}

void updateBounds(PointList h) {
  geoPointListHeader(h)->bounds = boundsOf(geoPointListPoints(h), storedPoints(h));
}

// Differences of two i32 values fit 33 bits, so their products need more than 64.
__extension__ typedef __int128 Wide;

// Whether the edge from a to b crosses the ray from p toward +x.
bool crosses(const DevicePoint& a, const DevicePoint& b, const DevicePoint& p) {
  // A point level with the ray counts as above. A horizontal edge therefore never crosses, and a
  // vertex where the outline passes through the ray's height is counted for one of its two edges,
  // not both.
  const bool aboveA = a.y >= p.y, aboveB = b.y >= p.y;
  if (aboveA == aboveB) return false;
  // Compares the edge's x at the ray's height with p.x by cross products, avoiding a division. For
  // a = (10,0), b = (10,10) and p = (5,5) it tests 0 >= -50, which is true and equals aboveB, so
  // the edge crosses; for p = (15,5) it tests 0 >= 50 and there is no crossing.
  const bool right = Wide{int64_t{b.y} - p.y} * (int64_t{a.x} - b.x) >= Wide{int64_t{b.x} - p.x} * (int64_t{a.y} - b.y);
  return right == aboveB;
}

}  // namespace

Result geoNewPointList(PointList* out, const DevicePoint* points, int32_t n) {
  *out = nullptr;
  if (n < 0) return resBadArgument;
  const uint32_t size = blockSizeFor(static_cast<uint64_t>(n));
  if (size == 0) return resOutOfMemory;
  PointList h = nullptr;
  const Result r = memNewHandleClear(&h, size);
  if (r != resOk || !h) return resOutOfMemory;
  geoPointListHeader(h)->count = static_cast<uint32_t>(n);
  // Without points nothing more is needed: the cleared block already holds zero points and
  // matching zero bounds.
  if (n >= 1 && points) {
    std::memcpy(geoPointListPoints(h), points, static_cast<size_t>(n) * sizeof(DevicePoint));
    updateBounds(h);
  }
  *out = h;
  return resOk;
}

Result geoAppendPoints(PointList h, const DevicePoint* points, int32_t n) {
  if (!h) return resOk;
  if (n < 0) return resBadArgument;
  // This is the raw header count, not the clamped one. If it was set beyond the block, reserve
  // grows the block to cover that count plus the new points.
  const uint32_t count = geoGetPointCount(h);
  const Result r = reserve(h, uint64_t{count} + static_cast<uint64_t>(n));
  if (r != resOk) return r;
  if (points && n > 0) std::memcpy(geoPointListPoints(h) + count, points, static_cast<size_t>(n) * sizeof(DevicePoint));
  geoPointListHeader(h)->count = count + static_cast<uint32_t>(n);
  updateBounds(h);
  return resOk;
}

uint32_t geoGetPointCount(PointList h) {
  return h && memGetHandleSize(h) >= kPointListHeaderSize ? geoPointListHeader(h)->count : 0;
}

void geoSetPointCount(PointList h, uint32_t n) {
  if (h && memGetHandleSize(h) >= kPointListHeaderSize) geoPointListHeader(h)->count = n;
}

void geoGetPointRange(PointList h, DevicePoint* points, int32_t n, int32_t i) {
  const uint32_t count = storedPoints(h);
  if (!points || n <= 0 || i < 0 || static_cast<uint32_t>(i) >= count) return;
  // With count 5, i 3 and n 4 only two points are copied; the rest of the caller's buffer is left
  // untouched.
  const uint32_t take = std::min<uint32_t>(static_cast<uint32_t>(n), count - static_cast<uint32_t>(i));
  std::memcpy(points, geoPointListPoints(h) + i, size_t{take} * sizeof(DevicePoint));
}

Result geoSetPointRange(PointList h, const DevicePoint* points, int32_t n, int32_t i) {
  if (!h || n < 0 || i < 0) return resBadArgument;
  const uint64_t end = static_cast<uint64_t>(i) + static_cast<uint64_t>(n);
  if (capacityOf(h) < end) {
    const Result r = reserve(h, end);
    if (r != resOk) return r;
  }
  // The count is replaced even when that shortens the list: writing 2 points at index 1 of a
  // 10-point list leaves 3. The cast loses nothing, because two non-negative 32-bit ints add up to
  // less than 2^32.
  geoPointListHeader(h)->count = static_cast<uint32_t>(end);
  if (points && n > 0) std::memcpy(geoPointListPoints(h) + i, points, static_cast<size_t>(n) * sizeof(DevicePoint));
  updateBounds(h);
  return resOk;
}

// After moving points this way, call geoComputePointListBounds with a null out before a hit test
// or an outset, as both read the stored bounds.
Result geoSetPoint(PointList h, const DevicePoint* p, int32_t i) {
  if (!h || !p || i < 0 || static_cast<uint32_t>(i) >= storedPoints(h)) return resBadArgument;
  geoPointListPoints(h)[i] = *p;
  return resOk;
}

void geoComputePointListBounds(PointList h, DeviceRect* out) {
  if (!h || memGetHandleSize(h) < kPointListHeaderSize) return;
  const DeviceRect b = boundsOf(geoPointListPoints(h), storedPoints(h));
  if (out) *out = b;
  else geoPointListHeader(h)->bounds = b;
}

bool geoPointInPointList(const DevicePoint* p, PointList h) {
  const uint32_t count = storedPoints(h);
  if (!p || count == 0) return false;
  const PointListHeader* head = geoPointListHeader(h);
  if (!geoPointInRect(p, &head->bounds)) return false;
  const DevicePoint* pts = geoPointListPoints(h);
  // Even-odd rule: each crossing flips the state, so an odd number of crossings means inside.
  bool inside = false;
  for (uint32_t i = 1; i < count; ++i) {
    if (crosses(pts[i - 1], pts[i], *p)) inside = !inside;
  }
  // The outline is a closed polygon as drawn: its last point returns to the
  // first (a list that repeats its first point adds a zero-length edge).
  if (crosses(pts[count - 1], pts[0], *p)) inside = !inside;
  return inside;
}

void geoOutsetPointList(PointList h, int32_t dx, int32_t dy) {
  const uint32_t count = storedPoints(h);
  if (count == 0) return;
  PointListHeader* head = geoPointListHeader(h);
  // The centre is kept as a double so that an odd extent has a true middle: 0 and 5 give 2.5. A
  // coordinate exactly on the centre does not move.
  const double cx = (static_cast<double>(head->bounds.left) + head->bounds.right) * 0.5;
  const double cy = (static_cast<double>(head->bounds.top) + head->bounds.bottom) * 0.5;
  DevicePoint* pts = geoPointListPoints(h);
  for (uint32_t i = 0; i < count; ++i) {
    if (pts[i].x < cx) pts[i].x -= dx;
    else if (pts[i].x > cx) pts[i].x += dx;
    if (pts[i].y < cy) pts[i].y -= dy;
    else if (pts[i].y > cy) pts[i].y += dy;
  }
  head->bounds.top -= dy;
  head->bounds.left -= dx;
  head->bounds.bottom += dy;
  head->bounds.right += dx;
}
