#include "viewer/model/bounds.h"

#include <cmath>

#include "viewer/base/geometry/bezier.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/base/geometry/vector.h"
#include "viewer/base/globals.h"
#include "viewer/model/arcs.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"

namespace {

struct Variant {
  bool widen = false;
  bool projectedRules = false;  // the projected variant's rules per kind
  bool project = false;         // points through the current Matrix4
  const AttributeTableSet* tables = nullptr;
  // The children's bounds are current already (a pass over the whole tree
  // from the leaves up): a group or a layer unites them as they stand.
  bool childrenReady = false;
};

Box3 emptyBox() { return {kEmptyMinimum, kEmptyMinimum, kEmptyMaximum, kEmptyMaximum, kEmptyMaximum, kEmptyMinimum}; }

class BoxBuilder {
 public:
  explicit BoxBuilder(const Variant& v) : v_(v) {}

  double penWidth(const StrokeAttributes& s) const {
    if (!v_.widen || s.penId == kNoPen) return 0.0;
    return mdlNeighbours().tblPenWidth(v_.tables, s.penId);
  }

  void take(const Point3& p, double width = 0.0) {
    Point3 q = p;
    if (v_.project) {
      WorldPoint w;
      geoTransformPoint3Current(&p, &w);
      q = {w.x, w.y, 0.0f};
    }
    const float h = static_cast<float>(width / 2);
    extend(q.x - h, q.y - h, q.z);
    extend(q.x + h, q.y + h, q.z);
  }

  void takeRect(const WorldRect& r) {
    extend(r.xMin, r.yMin, 0.0f);
    extend(r.xMax, r.yMax, 0.0f);
  }

  void unite(const Box3& other) { geoUnionBox3(&box, &other, &box); }

  Box3 box = emptyBox();

 private:
  void extend(float x, float y, float z) {
    if (x < box.xMin) box.xMin = x;
    if (x > box.xMax) box.xMax = x;
    if (y < box.yMin) box.yMin = y;
    if (y > box.yMax) box.yMax = y;
    if (z > box.zMax) box.zMax = z;
    if (z < box.zMin) box.zMin = z;
  }
  const Variant& v_;
};

void computeBounds(Handle h, const Variant& v, int depth);

void pointKindBox(Handle h, BoxBuilder& b) {
  const int32_t n = objCheckedCount(h);
  if (n < 0) return;
  const auto* o = objAs<PointObject>(h);
  const auto* e = static_cast<const PointElement*>(objGetElements(h));
  b.take(o->start, n > 0 ? b.penWidth(e[0].stroke) : 0.0);
  for (int32_t i = 0; i < n; ++i) b.take(e[i].point, b.penWidth(e[i].stroke));
  if (o->base.kind == ObjKindPointList && b.box.xMin <= b.box.xMax) {
    b.box.xMin -= 2.6f;
    b.box.yMin -= 2.6f;
    b.box.xMax += 2.6f;
    b.box.yMax += 2.6f;
  }
}

bool isMultiple(double angle, double of) {
  const double r = geoRoundToDecimals(std::fmod(std::fabs(angle), of), 4);
  return r == 0.0 || r == of;
}

void ellipseBox(Handle h, BoxBuilder& b) {
  const int32_t n = objCheckedCount(h);
  if (n < 0) return;
  const auto* e = objAs<EllipseObject>(h);
  const auto* el = static_cast<const ArcElement*>(objGetElements(h));
  const double R = e->rotation;
  const double bFactor = std::sin(e->inclination * kDegToRad);
  double t1, t2;
  if (isMultiple(R, 180)) {
    t1 = 0;
    t2 = 90;
  } else if (isMultiple(R, 90)) {
    t1 = 90;
    t2 = 0;
  } else {
    const double tanR = std::tan(R * kDegToRad);
    t1 = geoNormalizeAngle(std::atan(-tanR * bFactor) * kRadToDeg);
    t2 = geoNormalizeAngle(std::atan(bFactor / tanR) * kRadToDeg);
  }
  const double extremes[4] = {t1, geoNormalizeAngle(t1 + 180), t2, geoNormalizeAngle(t2 + 180)};
  const bool full = (appGetFlags() & kAppFlagFullEllipseBounds) && std::fabs(e->inclination - 90.0) >= 0.0001;
  int taken = 0;
  for (double t : extremes) {
    const int32_t at = objArcElementAt(h, t);
    if (!full && at == 0) continue;
    b.take(objEllipsePoint(e, t), at ? b.penWidth(el[at - 1].stroke) : 0.0);
    ++taken;
  }
  if (taken < 4) {
    for (int32_t i = 0; i < n; ++i) {
      const double w = b.penWidth(el[i].stroke);
      b.take(el[i].start, w);
      b.take(el[i].end, w);
    }
  }
}

bool near2(const Point3& a, const Point3& c) {
  return std::fabs(a.x - c.x) < 0.0001 && std::fabs(a.y - c.y) < 0.0001;
}

void pathBox(Handle h, BoxBuilder& b, bool plain) {
  const int32_t n = objCheckedCount(h);
  if (n < 0) return;
  const auto* p = objAs<PathObject>(h);
  const auto* s = static_cast<const PathSegment*>(objGetElements(h));
  Point3 previous = p->start;
  int32_t previousFlag = p->startFlag;
  for (int32_t i = 0; i < n; ++i) {
    const PathSegment& seg = s[i];
    const double w = b.penWidth(seg.stroke);
    if (plain) b.take(seg.control1, w);
    if (previousFlag != kSegmentFlagEndMarker && seg.flag != kSegmentFlagEndMarker) {
      if (near2(previous, seg.control1) && near2(seg.control2, seg.end)) {
        b.take(previous, w);
        b.take(seg.end, w);
      } else {
        BezierSteps3 steps;
        steps.n = kMaxBezierSteps;
        geoInitBezierSteps3(&steps, &previous, &seg.control1, &seg.control2, &seg.end);
        for (int k = 0; k < steps.n; ++k)
          b.take({static_cast<float>(steps.x[k]), static_cast<float>(steps.y[k]), static_cast<float>(steps.z[k])}, w);
        if (plain) b.take(seg.control2, w);
      }
    }
    if (seg.flag == kSegmentFlagEndMarker) break;
    previous = seg.end;
    previousFlag = seg.flag;
  }
}

void meshBox(Handle h, BoxBuilder& b) {
  const auto* m = objAs<MeshObject>(h);
  const auto* v = memHandleAs<Point3>(m->vertices);
  if (!v || m->vertexCount <= 0) return;
  const size_t held = memGetHandleSize(m->vertices) / sizeof(Point3);
  for (size_t i = 0; i < static_cast<size_t>(m->vertexCount) && i < held; ++i) b.take(v[i]);
}

void transformedRectBox(const WorldRect& r, const Matrix3& m, const Point3& at, BoxBuilder& b) {
  WorldPoint c[4];
  geoGetRectCornersF(&r, &c[0], &c[1], &c[2], &c[3]);
  WorldRect out;
  geoResetRect(&out);
  for (WorldPoint& p : c) {
    geoTransformPoint2(&m, &p, &p);
    geoExtendRectF(&out, &p);
  }
  geoOffsetRectF(&out, at.x, at.y);
  b.takeRect(out);
}

void textBox(Handle h, BoxBuilder& b) {
  const auto* t = objAs<TextObject>(h);
  WorldRect frame{t->box[0], t->box[1], t->box[2], t->box[3]};
  mdlNeighbours().txtTextFrame(h, &frame);
  transformedRectBox(frame, t->transform.m3, t->position, b);
}

void placedBox(Handle h, BoxBuilder& b) {
  const auto* p = objAs<PlacedDocumentObject>(h);
  WorldRect r = p->frame;
  const float w = r.xMax - r.xMin, ht = r.yMax - r.yMin;
  geoSetRect(&r, -ht / 2, -w / 2, ht / 2, w / 2);
  transformedRectBox(r, p->matrix, p->position, b);
}

void rasterBox(Handle h, BoxBuilder& b) {
  const auto* r = objAs<RasterObject>(h);
  WorldRect f = r->frame;
  geoOffsetRectF(&f, r->position.x - f.xMin, r->position.y - f.yMin);
  b.takeRect(f);
}

void childrenBox(Handle h, BoxBuilder& b, const Variant& v, int depth) {
  if (depth > kMaxTreeDepth) return;
  ChainGuard guard;
  for (Handle c = objRecord(h)->firstChild; c && guard.admit(c); c = objNext(c)) {
    if (objRecord(c)->state == kObjStateDeleted) continue;
    if (!v.childrenReady) computeBounds(c, v, depth + 1);
    b.unite(objRecord(c)->bounds);
  }
}

void computeBounds(Handle h, const Variant& v, int depth) {
  GraphicObject* o = objRecord(h);
  if (!o || o->kind < kObjKindFirst || o->kind > kObjKindLast) return;
  if (appGetFlags() & kAppFlagSuspendBounds) return;
  BoxBuilder b(v);
  switch (o->kind) {
    case ObjKindPolyline: case ObjKindRectangle: case ObjKindPolygon: case ObjKindPointList:
      pointKindBox(h, b);
      break;
    case ObjKindEllipse:
      if (v.projectedRules) {
        const auto* e = objAs<EllipseObject>(h);
        const auto* el = static_cast<const ArcElement*>(objGetElement(h, 0));
        if (el && objCheckedCount(h) > 0) {
          const float d = static_cast<float>(std::sqrt(geoDistanceSquared3(&e->centre, &el->start)));
          b.take({e->centre.x - d, e->centre.y - d, e->centre.z - d});
          b.take({e->centre.x + d, e->centre.y + d, e->centre.z + d});
        }
      } else {
        ellipseBox(h, b);
      }
      break;
    case ObjKindInternalThread:
      if (!v.projectedRules) ellipseBox(h, b);
      break;
    case ObjKindExternalThread:
      if (!v.projectedRules) {
        ellipseBox(h, b);
        const auto* e = objAs<EllipseObject>(h);
        const auto* trailer = static_cast<const ThreadTrailer*>(objGetTrailer(h));
        if (trailer && b.box.xMin <= b.box.xMax) {
          const double R = e->rotation * kDegToRad;
          Box3 moved = b.box;
          const float dx = static_cast<float>(trailer->height * std::sin(R));
          const float dy = static_cast<float>(-trailer->height * std::cos(R));
          moved.xMin += dx;
          moved.xMax += dx;
          moved.yMin += dy;
          moved.yMax += dy;
          b.unite(moved);
        }
      }
      break;
    case ObjKindBezierPath:
      pathBox(h, b, !v.widen && !v.projectedRules);
      break;
    case ObjKindMesh:
      meshBox(h, b);
      break;
    case ObjKindText:
      if (!v.projectedRules) textBox(h, b);
      break;
    case ObjKindPlacedDocument:
      placedBox(h, b);
      break;
    case ObjKindRaster:
      rasterBox(h, b);
      break;
    default:
      childrenBox(h, b, v, depth);
      break;
  }
  o = objRecord(h);
  if (o->attachments && (appGetFlags() & kAppFlagAttachedInBounds) && o->kind != ObjKindGroup &&
      o->kind != ObjKindLayer && o->kind != ObjKindTextBox) {
    ChainGuard guard;
    for (Handle c = o->firstChild; c && guard.admit(c); c = objNext(c)) b.unite(objRecord(c)->bounds);
  }
  o->bounds = b.box;
}

void listBounds(const AttributeTableSet* tables, Handle list, uint32_t mode, int depth) {
  if (depth > kMaxTreeDepth) return;
  // Every object of the tree is met here, its children before it, so with
  // no object left out each is measured once instead of again by each of
  // its groups and layers.
  Variant ready;
  ready.childrenReady = true;
  const bool whole = (mode & (kBoundsVisibleOnly | kBoundsSelectedOnly)) == 0 && depth < kMaxTreeDepth;
  ChainGuard guard;
  for (Handle h = list; h && guard.admit(h); h = objNext(h)) {
    GraphicObject* o = objRecord(h);
    if (mode & kBoundsVisibleOnly) {
      if (o->kind == ObjKindLayer && !objAs<LayerObject>(h)->visible) continue;
      if (o->lockFlags & kLockHidden) continue;
    }
    listBounds(tables, o->firstChild, mode, depth + 1);
    if ((mode & kBoundsSelectedOnly) && objRecord(h)->selection == 0) continue;
    switch (mode & 15) {
      case kBoundsPlain: computeBounds(h, whole ? ready : Variant{}, 0); break;
      case kBoundsUnprojected: objUpdateProjectedBounds(h, false); break;
      case kBoundsProjected: objUpdateProjectedBounds(h, true); break;
      case kBoundsWidened: objUpdateBoundsWithWidths(tables, h); break;
      default: break;
    }
  }
}

void listBox(Handle list, Box3* box, bool selectedOnly, int depth) {
  if (depth > kMaxTreeDepth) return;
  ChainGuard guard;
  for (Handle h = list; h && guard.admit(h); h = objNext(h)) {
    const GraphicObject* o = objRecord(h);
    if (o->state == kObjStateDeleted) continue;
    if (o->kind == ObjKindLayer) {
      listBox(o->firstChild, box, selectedOnly, depth + 1);
    } else if (!selectedOnly || (o->selection & kSelSelected)) {
      geoUnionBox3(box, &o->bounds, box);
    } else if (o->selection & kSelDescendant) {
      listBox(o->firstChild, box, selectedOnly, depth + 1);
    }
  }
}

void documentBox(Handle list, Box3* box, uint32_t layerFlags, int depth) {
  if (depth > kMaxTreeDepth) return;
  ChainGuard guard;
  for (Handle h = list; h && guard.admit(h); h = objNext(h)) {
    const GraphicObject* o = objRecord(h);
    if (o->state == kObjStateDeleted) continue;
    if (o->kind != ObjKindLayer) {
      geoUnionBox3(box, &o->bounds, box);
      continue;
    }
    const auto* layer = objAs<LayerObject>(h);
    if ((layerFlags & 1) && !layer->printable) continue;
    if ((layerFlags & 2) && !layer->exportable) continue;
    if ((layerFlags & 4) && !layer->visible) continue;
    documentBox(o->firstChild, box, layerFlags, depth + 1);
  }
}

}  // namespace

void objUpdateBounds(Handle h) { computeBounds(h, Variant{}, 0); }

void objUpdateBoundsOverCurrentChildren(Handle h) {
  Variant ready;
  ready.childrenReady = true;
  computeBounds(h, ready, 0);
}

void objRecomputeGeometryTree(Handle list) {
  ChainGuard guard;
  for (Handle h = list; h && guard.admit(h); h = objNext(h)) objUpdateBounds(h);
}

void objUpdateBoundsWithWidths(const AttributeTableSet* tables, Handle h) {
  Variant v;
  v.widen = true;
  v.tables = tables;
  computeBounds(h, v, 0);
}

void objUpdateProjectedBounds(Handle h, bool projected) {
  Variant v;
  v.projectedRules = true;
  v.project = projected;
  computeBounds(h, v, 0);
}

void objListBounds(const AttributeTableSet* tables, Handle list, uint32_t mode) { listBounds(tables, list, mode, 0); }

void objGetListBoundingBox(Handle list, Box3* box, Point3* centre, bool selectedOnly) {
  Box3 result = emptyBox();
  listBox(list, &result, selectedOnly, 0);
  if (box) *box = result;
  if (centre) geoBoxCenter3(&result, centre);
}

void objGetDocumentBoundingBox(Handle layerList, Box3* box, uint32_t layerFlags) {
  Box3 result = emptyBox();
  documentBox(layerList, &result, layerFlags, 0);
  if (box) *box = result;
}
