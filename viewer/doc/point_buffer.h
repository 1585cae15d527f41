#pragma once
// The line-style point buffer that the renderer fills when it lays dash
// patterns along lines, and the small scratch point list; both live in the
// application globals from the model start-up to exit.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"

struct PointBufferHeader {
  int32_t capacity;
  int32_t count;
  uint32_t cleared[2];
  float length;
  uint32_t reserved[3];
  Point3 start;
  uint32_t options[4];
  uint32_t reserved2[6];
};
static_assert(sizeof(PointBufferHeader) == 21 * 4);

inline PointBufferHeader* tblPointBufferHeader(Handle buffer) { return memHandleAs<PointBufferHeader>(buffer); }
inline Point3* tblPointBufferPoints(Handle buffer) {
  return buffer && buffer->data ? reinterpret_cast<Point3*>(tblPointBufferHeader(buffer) + 1) : nullptr;
}

Handle tblNewPointBuffer(int32_t n);
bool tblPointBufferStart(Handle buffer, const Point3* start, uint32_t a, uint32_t b, uint32_t c, uint32_t d);
bool tblPointBufferResize(Handle buffer, int32_t n);
bool tblPointBufferAdd(Handle buffer, const WorldPoint* point);
bool tblPointBufferAddClosing(Handle buffer, const Point3* point);
bool tblPointBufferHasSegment(Handle buffer);
bool tblPointBufferDrop(Handle buffer, int32_t n, bool fromFront);

constexpr int32_t kPointBufferSlots = 200;
constexpr int32_t kPointBufferGrowth = 20;
Result tblInitPatternGlobals();
void tblFreePatternGlobals();
Handle tblLockPatternGlobals();
void tblUnlockPatternGlobals();
