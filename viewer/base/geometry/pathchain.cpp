/*
 * Joins open paths into longer ones by a greedy nearest-end search. Closed paths are set aside
 * first, then one current path grows: the remaining path nearest to either of its ends is turned
 * round if needed, appended and erased from the list. When the current path closes while others
 * remain, it joins the closed ones and the next path takes over. Finally the pieces go back into
 * the caller's list.
 */
#include "viewer/base/geometry/pathchain.h"

#include <cmath>
#include <new>

#include "viewer/base/geometry/path.h"
#include "viewer/base/geometry/vector.h"

namespace {

// A path without segments is a single point, so its start also serves as its end.
const Point3& endPoint(const BezierPath& path) {
  return path.segments.empty() ? path.start : path.segments.back().end;
}

BezierPath takeFirst(PathList* list) {
  BezierPath p = std::move(list->front());
  list->erase(list->begin());
  return p;
}

}  // namespace

PathList geoExtractClosedPaths(PathList* list) {
  PathList closed;
  PathList open;
  for (BezierPath& p : *list) {
    if (geoIsPathClosed(&p)) closed.insert(closed.begin(), std::move(p));
    else open.push_back(std::move(p));
  }
  *list = std::move(open);
  return closed;
}

double geoPathEndDistance(const BezierPath* path, const Point3* point, int16_t* which) {
  const double toStart = geoDistanceSquared3(&path->start, point);
  const double toEnd = geoDistanceSquared3(&endPoint(*path), point);
  if (toStart < toEnd) {
    *which = 1;
    return std::sqrt(toStart);
  }
  *which = 2;
  return std::sqrt(toEnd);
}

int32_t geoFindNearestPathEnd(std::span<const BezierPath> list, const Point3* point, double* distance,
                              int16_t* which) {
  int32_t best = -1;
  // The strict comparison below means a NaN distance is never chosen, so the index can stay -1 for
  // a list that is not empty.
  double bestDistance = 1e101;
  for (size_t i = 0; i < list.size(); ++i) {
    int16_t end = 0;
    const double d = geoPathEndDistance(&list[i], point, &end);
    if (d < bestDistance) {
      bestDistance = d;
      best = static_cast<int32_t>(i);
      *which = end;
    }
  }
  *distance = bestDistance;
  return best;
}

Result geoChainPaths(PathList* list, int16_t closeLast, double tolerance) {
  try {
    PathList closed = geoExtractClosedPaths(list);
    if (list->empty()) {
      *list = std::move(closed);
      return resOk;
    }
    Result result = resOk;
    BezierPath current = takeFirst(list);
    while (!list->empty()) {
      double atStart = 0.0, atEnd = 0.0;
      int16_t startWhich = 0, endWhich = 0;
      const int32_t startIndex = geoFindNearestPathEnd(*list, &current.start, &atStart, &startWhich);
      const int32_t endIndex = geoFindNearestPathEnd(*list, &endPoint(current), &atEnd, &endWhich);
      int32_t index = endIndex;
      int16_t which = endWhich;
      // Appending works at the end of current, so when its start is nearer (say 2 against 5)
      // current is reversed first. A tie leaves it as it is.
      if (atStart < atEnd) {
        geoReversePath(&current);
        index = startIndex;
        which = startWhich;
      }
      if (index < 0) break;  // only NaN ends are left: nothing is near
      BezierPath& candidate = (*list)[static_cast<size_t>(index)];
      // The near end of the candidate must become its start before the append.
      if (which == 2) geoReversePath(&candidate);
      result = geoAppendPath(&current, &candidate);
      if (result != resOk) break;
      list->erase(list->begin() + index);
      if (geoIsPathClosed(&current) && !list->empty()) {
        closed.insert(closed.begin(), std::move(current));
        current = takeFirst(list);
      }
    }
    if (closeLast) result = geoClosePathSmooth(&current, tolerance);
    // Inserted before the closed paths, so the final order is closed paths, current, then any
    // paths left by an early break.
    list->insert(list->begin(), std::move(current));
    list->insert(list->begin(), std::make_move_iterator(closed.begin()), std::make_move_iterator(closed.end()));
    return result;
  } catch (const std::bad_alloc&) {
    return resOutOfMemory;
  }
}
