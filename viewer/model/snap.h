#pragma once
// Snapping a cursor point onto something nearby in the current document: a
// characteristic point of an object, a crossing, an outline, or the grid.

#include <cstdint>

#include "viewer/base/geometry/coords.h"
#include "viewer/base/memory.h"

// What the point was snapped to.
using SnapCode = int32_t;
constexpr SnapCode kSnapNone = 0;
constexpr SnapCode kSnapGrid = 1;
constexpr SnapCode kSnapVertex = 2;
constexpr SnapCode kSnapMidpoint = 4;  // a segment midpoint or a centre
constexpr SnapCode kSnapTrailer = 8;   // a trailer point of a thread symbol
constexpr SnapCode kSnapTablePoint = 16;
constexpr SnapCode kSnapOutline = 32;

// Snap mode bits of the model defaults (default 7).
constexpr uint32_t kSnapModePoints = 1;
constexpr uint32_t kSnapModeCrossings = 2;
constexpr uint32_t kSnapModeOutlines = 4;
uint32_t appGetSnapMode();
void appSetSnapMode(uint32_t mode);
// The box that snapped points stay in; the model's start-up sets it to
// -1e6 .. 1e6 in x and y.
void objResetSnapBounds();
const WorldRect* objGetSnapBounds();

// The event flag bit of the Control key inverts grid snapping.
SnapCode objSnapPoint(WorldPoint* point, uint32_t eventFlags);
SnapCode objSnapToPoints(Handle first, WorldPoint* point);
SnapCode objSnapToLines(Handle first, WorldPoint* point);
