#include "viewer/model/snap.h"

#include <cstring>

#include "viewer/base/geometry/rect.h"
#include "viewer/base/globals.h"
#include "viewer/base/sysutil.h"
#include "viewer/model/hittest.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object_points.h"
#include "viewer/model/record.h"
#include "viewer/model/shape_access.h"

namespace {
WorldRect gSnapBounds{};  // empty until the model starts
}  // namespace

void objResetSnapBounds() { gSnapBounds = {-1e6f, -1e6f, 1e6f, 1e6f}; }
const WorldRect* objGetSnapBounds() { return &gSnapBounds; }

namespace {

uint32_t gSnapMode = kSnapModePoints | kSnapModeCrossings | kSnapModeOutlines;

double tolerance() { return appGetViewScale(); }

bool skipped(Handle h) {
  const GraphicObject* o = objRecord(h);
  return h == appGetToolMode() || o->state == kObjStateDeleted || (o->lockFlags & kLockHidden);
}

bool nearBounds(Handle h, const WorldPoint* point) {
  const WorldRect b = shape::boundsOf(objRecord(h));
  return geoPointNearRectF(point, &b, tolerance());
}

// Tries candidate points in order; the first that equals the cursor wins.
struct Candidates {
  WorldPoint* cursor;
  SnapCode code = kSnapNone;
  bool offer(const WorldPoint& p, SnapCode c) {
    if (code == kSnapNone && geoPointsEqualTol(cursor, &p, tolerance())) {
      *cursor = p;
      code = c;
    }
    return code != kSnapNone;
  }
  bool offer(const Point3& p, SnapCode c) { return offer(shape::flat(p), c); }
};

SnapCode objectPoints(Handle h, WorldPoint* point) {
  Candidates try_{point};
  const int16_t kind = objKindOf(h);
  switch (kind) {
    case ObjKindPolyline:
    case ObjKindPointList:
    case ObjKindRectangle:
    case ObjKindPolygon: {
      const shape::Points p(h);
      if (!p.object) break;
      if (try_.offer(p.vertex(0), kSnapVertex)) break;
      for (int32_t i = 1; i <= p.n; ++i) {
        const WorldPoint a = p.vertex(i - 1), b = p.vertex(i);
        if (try_.offer(b, kSnapVertex)) break;
        const WorldPoint mid = {(a.x + b.x) / 2, (a.y + b.y) / 2};
        if (try_.offer(mid, kSnapMidpoint)) break;
      }
      if (kind == ObjKindRectangle || kind == ObjKindPolygon)
        if (const auto* centre = static_cast<const Point3*>(objGetTrailer(h))) try_.offer(*centre, kSnapMidpoint);
      break;
    }
    case ObjKindEllipse:
    case ObjKindInternalThread:
    case ObjKindExternalThread: {
      const shape::Arcs a(h);
      if (!a.object) break;
      if (try_.offer(a.object->centre, kSnapMidpoint)) break;
      for (int32_t i = 0; i < a.n; ++i)
        if (try_.offer(a.elements[i].start, kSnapVertex) || try_.offer(a.elements[i].end, kSnapVertex)) break;
      if (try_.code || kind == ObjKindEllipse) break;
      if (const auto* t = static_cast<const ThreadTrailer*>(objGetTrailer(h))) {
        if (try_.offer(t->point, kSnapTrailer) || kind == ObjKindInternalThread) break;
        const auto* x = static_cast<const ExternalThreadTrailer*>(objGetTrailer(h));
        for (int k = 0; k < 2; ++k)
          if (try_.offer(WorldPoint{x->further[3 * k], x->further[3 * k + 1]}, kSnapTrailer)) break;
      }
      break;
    }
    case ObjKindBezierPath: {
      const shape::Path p(h);
      if (!p.object || try_.offer(p.object->start, kSnapVertex)) break;
      for (int32_t j = 0; j < p.n; ++j)
        if (try_.offer(p.segments[j].end, kSnapVertex)) break;
      break;
    }
    case ObjKindText: try_.offer(objAs<TextObject>(h)->position, kSnapVertex); break;
    case ObjKindRaster: try_.offer(objAs<RasterObject>(h)->position, kSnapVertex); break;
    case ObjKindPlacedDocument: try_.offer(objAs<PlacedDocumentObject>(h)->position, kSnapVertex); break;
    default: break;
  }
  return try_.code;
}

SnapCode snapToPoints(Handle first, WorldPoint* point, int depth) {
  if (depth > kMaxTreeDepth) return kSnapNone;
  ChainGuard guard;
  for (Handle h = first; h && guard.admit(h); h = objNext(h)) {
    if (skipped(h)) continue;
    const int16_t kind = objKindOf(h);
    SnapCode code = kSnapNone;
    if (nearBounds(h, point)) {
      code = (kind == ObjKindGroup || kind == ObjKindTextBox) ? snapToPoints(objRecord(h)->firstChild, point, depth + 1)
                                                              : objectPoints(h, point);
    } else if (kind == ObjKindPolygon) {
      if (const auto* centre = static_cast<const Point3*>(objGetTrailer(h))) code = Candidates{point}.offer(*centre, kSnapMidpoint) ? kSnapMidpoint : kSnapNone;
    } else if (kind == ObjKindEllipse) {
      code = Candidates{point}.offer(objAs<EllipseObject>(h)->centre, kSnapMidpoint) ? kSnapMidpoint : kSnapNone;
    }
    if (code != kSnapNone) return code;
  }
  return kSnapNone;
}

SnapCode snapToLines(Handle first, WorldPoint* point, int depth) {
  if (depth > kMaxTreeDepth) return kSnapNone;
  ChainGuard guard;
  for (Handle h = first; h && guard.admit(h); h = objNext(h)) {
    if (skipped(h) || !nearBounds(h, point)) continue;
    const int16_t kind = objKindOf(h);
    if (kind == ObjKindGroup || kind == ObjKindTextBox) {
      if (const SnapCode code = snapToLines(objRecord(h)->firstChild, point, depth + 1)) return code;
      continue;
    }
    const uint8_t fillHit = appGetHitTestOption();
    appSetHitTestOption(0);
    WorldPoint onOutline = *point;
    int32_t index = 0;
    double position = 0;
    const int16_t hit = objHitTest(h, &onOutline, &index, &position, kind, 0);
    appSetHitTestOption(fillHit);
    if (!hit) continue;
    if (gSnapMode & kSnapModeCrossings) {
      ObjectContext* ctx = appGetObjectContext();
      ctx->current = h;
      ctx->count = 0;
      const int16_t busy = appGetBusyLevel();
      appSetBusyLevel(0);
      if (objRecord(h)->elementCount < 30)
        objCollectIntersections(mdlNeighbours().docGetLayerList(appGetCurrentDocument()));
      appSetBusyLevel(busy);
      if (const ObjectPoint* table = objObjectTable()) {
        for (int32_t i = 0; i < ctx->count; ++i) {
          const WorldPoint p = {table[i].x, table[i].y};
          if (geoPointsEqualTol(point, &p, tolerance())) {
            *point = p;
            return kSnapTablePoint;
          }
        }
      }
    }
    if (gSnapMode & kSnapModeOutlines) {
      *point = onOutline;
      return kSnapOutline;
    }
  }
  return kSnapNone;
}

}  // namespace

uint32_t appGetSnapMode() { return gSnapMode; }
void appSetSnapMode(uint32_t mode) { gSnapMode = mode; }

SnapCode objSnapToPoints(Handle first, WorldPoint* point) { return snapToPoints(first, point, 0); }

SnapCode objSnapToLines(Handle first, WorldPoint* point) {
  // The context is scratch space here: everything but the table records
  // beyond the first two is put back.
  ObjectContext* ctx = appGetObjectContext();
  const ObjectContext saved = *ctx;
  ObjectPoint records[2] = {};
  if (const ObjectPoint* table = objObjectTable()) std::memcpy(records, table, sizeof records);
  const SnapCode code = snapToLines(first, point, 0);
  *ctx = saved;
  if (ObjectPoint* table = objObjectTable()) std::memcpy(table, records, sizeof records);
  return code;
}

SnapCode objSnapPoint(WorldPoint* point, uint32_t eventFlags) {
  if (!appGetSnapEnabled()) return kSnapNone;
  const ModelNeighbours& n = mdlNeighbours();
  uint8_t snapToObjects = 0, gridSnap = 0;
  float spacing = 0;
  n.appGetSnapSettings(&snapToObjects, &gridSnap, &spacing);
  if (snapToObjects) {
    ChainGuard guard;
    for (Handle layer = n.docGetLayerList(appGetCurrentDocument()); layer && guard.admit(layer); layer = objNext(layer)) {
      if (objRecord(layer)->state == kObjStateDeleted || !objIsOpenLayer(layer)) continue;
      const Handle first = objRecord(layer)->firstChild;
      if (gSnapMode & kSnapModePoints)
        if (const SnapCode code = objSnapToPoints(first, point)) return code;
      if (gSnapMode & (kSnapModeCrossings | kSnapModeOutlines))
        if (const SnapCode code = objSnapToLines(first, point)) return code;
    }
  }
  const bool control = (eventFlags & kModifierCtrl) != 0;
  if ((gridSnap != 0) != control) {
    n.tblSnapToGrid(point, spacing);
    return kSnapGrid;
  }
  return kSnapNone;
}
