#pragma once
// Chaining open paths end to end by their nearest ends. A list of paths is a
// vector whose front is the list's head.

#include <cstdint>
#include <span>
#include <vector>

#include "viewer/base/geometry/pathsegment.h"
#include "viewer/base/result.h"

using PathList = std::vector<BezierPath>;

// Moves every closed path out of the list, each to the head of the new list
// it returns (so they end up in reverse order).
PathList geoExtractClosedPaths(PathList* list);
// The distance from point to the nearer end of the path; which is 1 for the
// start (on a strictly smaller distance) and 2 for the end.
double geoPathEndDistance(const BezierPath* path, const Point3* point, int16_t* which);
// The index of the path whose nearer end lies closest to point (the first of
// equals), with its distance and end; -1 for an empty list.
int32_t geoFindNearestPathEnd(std::span<const BezierPath> list, const Point3* point, double* distance,
                              int16_t* which);
// Joins the list's open paths into as few paths as their ends allow. Closed
// paths, and paths that close on the way, go in front of the rest. With
// closeLast the last chained path is closed smoothly (ends within tolerance
// count as together). Returns the last failing append or close code, else 0.
Result geoChainPaths(PathList* list, int16_t closeLast, double tolerance);
