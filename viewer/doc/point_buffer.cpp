// The line-style point buffer.

#include "viewer/doc/point_buffer.h"

#include <cmath>
#include <cstring>

#include "viewer/base/geometry/pointlist.h"
#include "viewer/base/globals.h"

namespace {

// Keeps a growable list of points in one memory handle, a header followed directly by the points,
// and sets up and frees the global buffer and scratch points. A run begins with
// tblPointBufferStart, which empties the list but keeps its capacity; points are then appended and
// dropped from either end. Appending skips a point that repeats the last one and enlarges the
// block when it is full. Resizing can move the block, so header and point addresses must be
// fetched again afterwards.
uint32_t bufferBytes(int32_t n) { return static_cast<uint32_t>(sizeof(PointBufferHeader) + sizeof(Point3) * n); }

bool near(float a, float b) { return std::fabs(a - b) <= 0.0001f; }

bool append(Handle buffer, const Point3& p, bool compareZ) {
  PointBufferHeader* h = tblPointBufferHeader(buffer);
  if (!h) return false;
  if (h->count > 0) {
    const Point3& last = tblPointBufferPoints(buffer)[h->count - 1];
    // A repeated point is skipped but reported as success, so true does not mean that the count
    // has grown.
    if (near(last.x, p.x) && near(last.y, p.y) && (!compareZ || near(last.z, p.z))) return true;
  }
  // A full buffer of 200 grows to 220 when the next distinct point arrives.
  if (h->count >= h->capacity && !tblPointBufferResize(buffer, h->capacity + kPointBufferGrowth)) return false;
  h = tblPointBufferHeader(buffer);
  tblPointBufferPoints(buffer)[h->count++] = p;
  return true;
}

}  // namespace

Handle tblNewPointBuffer(int32_t n) {
  if (n < 0) return nullptr;
  Handle h = nullptr;
  if (memNewHandleClear(&h, bufferBytes(n)) != resOk) return nullptr;
  tblPointBufferHeader(h)->capacity = n;
  return h;
}

// The start point is only noted in the header and not added to the list; null stands for the
// origin.
bool tblPointBufferStart(Handle buffer, const Point3* start, uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  PointBufferHeader* h = tblPointBufferHeader(buffer);
  if (!h) return false;
  h->count = 0;
  h->cleared[0] = h->cleared[1] = 0;
  h->length = 0.0f;
  h->start = start ? *start : Point3{};
  h->options[0] = a;
  h->options[1] = b;
  h->options[2] = c;
  h->options[3] = d;
  return true;
}

bool tblPointBufferResize(Handle buffer, int32_t n) {
  if (!tblPointBufferHeader(buffer) || n < 0) return false;
  if (memSetHandleSize(buffer, bufferBytes(n)) != resOk) return false;
  PointBufferHeader* h = tblPointBufferHeader(buffer);
  // Written only after the block has its new size, so a failed resize leaves the old capacity
  // valid.
  h->capacity = n;
  if (h->count >= n) h->count = n > 0 ? n - 1 : 0;
  return true;
}

// The point gets z 0, but z is not compared: it is skipped if the last point has the same x and y
// at another height.
bool tblPointBufferAdd(Handle buffer, const WorldPoint* point) {
  return point && append(buffer, Point3{point->x, point->y, 0.0f}, false);
}

bool tblPointBufferAddClosing(Handle buffer, const Point3* point) { return point && append(buffer, *point, true); }

bool tblPointBufferHasSegment(Handle buffer) {
  const PointBufferHeader* h = tblPointBufferHeader(buffer);
  return h && h->capacity >= 2 && h->count >= 2;
}

bool tblPointBufferDrop(Handle buffer, int32_t n, bool fromFront) {
  PointBufferHeader* h = tblPointBufferHeader(buffer);
  if (!h || n < 0 || h->count < n) return false;
  if (fromFront) {
    Point3* p = tblPointBufferPoints(buffer);
    // The ranges may overlap, hence memmove. Dropping 2 of 5 points from the front moves points 2
    // to 4 to places 0 to 2. Dropping from the end only lowers the count.
    std::memmove(p, p + n, sizeof(Point3) * (h->count - n));
  }
  h->count -= n;
  return true;
}

Result tblInitPatternGlobals() {
  Handle buffer = tblNewPointBuffer(kPointBufferSlots);
  Handle points = nullptr;
  const DevicePoint corners[4] = {};
  // The globals are set only when both allocations succeed; if the point list fails, the buffer is
  // released again.
  if (!buffer || geoNewPointList(&points, corners, 4) != resOk) {
    if (buffer) memDisposeHandle(buffer);
    return resOutOfMemory;
  }
  appSetPointBuffer(buffer);
  appSetScratchPoints(points);
  return resOk;
}

void tblFreePatternGlobals() {
  if (Handle b = appGetPointBuffer()) memDisposeHandle(b);
  if (Handle p = appGetScratchPoints()) memDisposeHandle(p);
  // Clearing the globals lets a second call find nothing to free.
  appSetPointBuffer(nullptr);
  appSetScratchPoints(nullptr);
}

// Only returns the global buffer; no lock is held, so tblUnlockPatternGlobals has nothing to undo.
Handle tblLockPatternGlobals() { return appGetPointBuffer(); }
void tblUnlockPatternGlobals() {}
