#pragma once
// Reading, testing and editing the geometry of a Bezier path: segment points,
// runs of equal stroke, the closed test, reversal, appending one path to
// another and closing a path. Operations that add segments report -50 when
// memory is short; the path keeps what was done before.

#include <cstdint>

#include "viewer/base/geometry/pathsegment.h"
#include "viewer/base/result.h"

// Copies x and y of segment i's start, control points and end; 1, or 0 when i
// is out of range.
int16_t geoGetPathSegmentPoints(const BezierPath* path, int32_t i, WorldPoint* p0, WorldPoint* p1, WorldPoint* p2,
                                WorldPoint* p3);
// Writes the four points with z = 0 (p0 to the start point for segment 0, else
// to the end of the segment before); nothing happens for i out of range.
void geoSetPathSegmentPoints(BezierPath* path, int32_t i, const WorldPoint* p0, const WorldPoint* p1,
                             const WorldPoint* p2, const WorldPoint* p3);
// The number of consecutive segments from i on with segment i's pen and line
// style (and dash when compareDash is set); 0 for i out of range.
int32_t geoCountSameAttributeRun(const BezierPath* path, int32_t i, int16_t compareDash);
// 1 when the last end point lies within 0.01 of the start point in y, x and z;
// 0 otherwise, for a path without segments and for null.
int16_t geoIsPathClosed(const BezierPath* path);
// Reverses the direction of travel in place; every anchor keeps its flag.
void geoReversePath(BezierPath* path);
// Appends second's segments to first, bridging a gap with a curve. Touching
// ends become corners on both sides. second is left to the caller.
Result geoAppendPath(BezierPath* first, BezierPath* second);
// Closes the path so that the tangents run on through the closing point; ends
// closer than tolerance in x, y and z count as together. A null path gives 0.
Result geoClosePathSmooth(BezierPath* path, double tolerance);
// Closes the path with a straight segment; the closing point becomes a corner.
Result geoClosePathStraight(BezierPath* path, double tolerance);
// Removes the last segment when its flag is -1; 1 when one was removed. A path
// left without segments is for its owner to delete.
int16_t geoDropEndMarkerSegment(BezierPath* path);
