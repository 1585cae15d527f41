// Object transforms of every kind under the current matrices.

#include "viewer/model/object_transforms.h"

#include <cmath>
#include <vector>

#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/rounding.h"
#include "viewer/base/globals.h"
#include "viewer/model/arcs.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/model/transform.h"
#include "viewer/model/transform_operation.h"

namespace {


double round4(double x) { return geoRoundToDecimals(x, 4); }

Point3 map(const Point3& p, bool spatial) {
  if (spatial) {
    Point3 out{};
    geoProjectPointCurrent(&p, &out);
    return out;
  }
  WorldPoint in{p.x, p.y}, out{};
  geoTransformPointCurrent3(&in, &out);
  return Point3{out.x, out.y, p.z};
}

void mapInPlace(Point3& p, bool spatial) { p = map(p, spatial); }

ArcElement* arcAt(Handle h, int32_t i) { return static_cast<ArcElement*>(objGetElement(h, i)); }

bool nonUniformScale() {
  const TransformOperation* t = appGetDrawTransform();
  return t->operation == TransformScale && std::fabs(t->scale[0] - t->scale[1]) > 0.0001;
}

// Under a non-uniform planar scale the ellipse is rebuilt from its mapped
// conjugate diameters, its element angles following, threads included.
void rebuildFromConjugateDiameters(Handle h) {
  Matrix3 m3{};
  Matrix4 saved{}, widened{};
  geoGetCurrentMatrix3(&m3);
  geoGetCurrentMatrix4(&saved);
  geoMatrix3ToMatrix4(&m3, &widened);
  geoSetCurrentMatrix4(&widened);
  objPrepareTransform(h);
  Handle replacement = nullptr;
  objApplyCurrentTransform(nullptr, h, &replacement);
  // only a scale by 0 flattens an ellipse into a line, which has no place here
  while (replacement) {
    Handle line = replacement;
    objDisposeObject(&line, &replacement, false);
  }
  geoSetCurrentMatrix4(&saved);
}

void mapElementPoints(Handle h, bool spatial) {
  for (int32_t i = 0; i < objCheckedCount(h); ++i) {
    ArcElement* el = arcAt(h, i);
    mapInPlace(el->start, spatial);
    mapInPlace(el->end, spatial);
  }
}

double length2(const Point3& a, const Point3& b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

bool geoPointsEqualTol(const WorldPoint* a, const WorldPoint* b) {
  const double tol = appGetViewScale();
  return std::fabs(a->y - b->y) < tol && std::fabs(a->x - b->x) < tol;
}

bool geoPointsEqualTol3(const Point3* a, const Point3* b) {
  const double tol = appGetViewScale();
  return std::fabs(a->y - b->y) < tol && std::fabs(a->x - b->x) < tol && std::fabs(a->z - b->z) < tol;
}

void geoRoundPoint2(WorldPoint* p, int16_t decimals) {
  p->x = static_cast<float>(geoRoundToDecimals(p->x, decimals));
  p->y = static_cast<float>(geoRoundToDecimals(p->y, decimals));
}

double objTransformedArcRotation(Handle h, bool* mirrored) {
  const auto* e = objAs<EllipseObject>(h);
  const double theta = e->rotation * kDegToRad, s = std::sin(e->inclination * kDegToRad);
  const WorldPoint c{e->centre.x, e->centre.y};
  const WorldPoint a{static_cast<float>(c.x + std::cos(theta)), static_cast<float>(c.y + std::sin(theta))};
  const WorldPoint b{static_cast<float>(c.x - s * std::sin(theta)), static_cast<float>(c.y + s * std::cos(theta))};
  WorldPoint ma{}, mb{}, mc{};
  geoTransformPointCurrent3(&a, &ma);
  geoTransformPointCurrent3(&b, &mb);
  geoTransformPointCurrent3(&c, &mc);
  WorldPoint va{ma.x - mc.x, ma.y - mc.y}, vb{mb.x - mc.x, mb.y - mc.y};
  geoRoundPoint2(&va, 4);
  geoRoundPoint2(&vb, 4);
  *mirrored = static_cast<double>(vb.y) * va.x - static_cast<double>(vb.x) * va.y < 0;
  return round4(std::atan2(va.y, va.x) * kRadToDeg);
}

void objMirrorArcAngles(Handle h) {
  for (int32_t i = 0; i < objCheckedCount(h); ++i) {
    ArcElement* el = arcAt(h, i);
    const float start = 360.0f - el->endAngle, end = 360.0f - el->startAngle;
    el->startAngle = start;
    el->endAngle = end < start && std::fabs(end) < 0.0001f ? 360.0f : end;
  }
}

void objRotateArcAngles(Handle h, double rotation) {
  objAs<EllipseObject>(h)->rotation = 0.0f;
  const int32_t n = objCheckedCount(h);
  if (n <= 0) return;
  bool haveLower = false, haveUpper = false;
  StrokeAttributes lower{}, upper{};
  if (arcAt(h, 0)->startAngle < 180.0f) {
    lower = arcAt(h, 0)->stroke;
    haveLower = true;
  }
  for (int32_t i = 0; i < n; ++i)
    if (arcAt(h, i)->startAngle >= 180.0f) {
      upper = arcAt(h, i)->stroke;
      haveUpper = true;
      break;
    }
  auto take = [](ArcElement* el, bool have, const StrokeAttributes& ids) {
    if (have) el->stroke = ids;
  };
  // walk the elements that were there; copies go in right after their element
  int32_t i = 0;
  for (int32_t visited = 0; visited < n; ++visited, ++i) {
    ArcElement* el = arcAt(h, i);
    const double start = geoNormalizeAngle(el->startAngle + rotation);
    const double end = geoNormalizeAngle(el->endAngle + rotation);
    el->startAngle = static_cast<float>(start);
    el->endAngle = static_cast<float>(end);
    if (start >= 180.0) {
      take(el, haveUpper, upper);
    } else if (end <= 180.0) {
      take(el, haveLower, lower);
    } else {
      el->endAngle = 180.0f;
      take(el, haveLower, lower);
      const StrokeAttributes ids = el->stroke;  // the block moves when it grows
      if (objAppendArcElement(h, i + 1, 180.0, end, &ids) == resOk) {
        ++i;
        take(arcAt(h, i), haveUpper, upper);
      }
      el = arcAt(h, i);
    }
    if (el->endAngle < el->startAngle) {
      if (360.0f - el->startAngle < 0.01f) {
        el->startAngle = 0.0f;
        take(el, haveLower, lower);
      } else {
        const double wrapEnd = el->endAngle;
        el->endAngle = 360.0f;
        const StrokeAttributes ids = el->stroke;
        if (objAppendArcElement(h, i + 1, 0.0, wrapEnd, &ids) == resOk) {
          ++i;
          take(arcAt(h, i), haveLower, lower);
        }
      }
    }
  }
  objSortAndMergeArcElements(h);
}

void objAssignArcHalfPens(Handle h) {
  const auto* e = objAs<EllipseObject>(h);
  int32_t first = 1, second = 3;
  mdlNeighbours().txtSelectBandPens(2.0 * e->radius, &first, &second);
  const bool external = e->base.kind == ObjKindExternalThread;
  for (int32_t i = 0; i < objCheckedCount(h); ++i) {
    ArcElement* el = arcAt(h, i);
    const bool upperHalf = el->startAngle >= 180.0f;
    el->stroke.penId = (upperHalf == external) ? first : second;
  }
}

void objTransformEllipse(void*, Handle h, uint16_t spatial) {
  if (!objIsArcKind(h) || objCheckedCount(h) <= 0) return;
  auto* e = objAs<EllipseObject>(h);
  const Point3 c = e->centre;
  const Point3 p{static_cast<float>(c.x + e->radius), c.y, c.z};
  if (spatial) {
    const Point3 mc = map(c, true), mp = map(p, true);
    e->centre = mc;
    e->radius = static_cast<float>(std::sqrt((mp.x - mc.x) * (mp.x - mc.x) + (mp.y - mc.y) * (mp.y - mc.y) +
                                             (mp.z - mc.z) * (mp.z - mc.z)));
    mapElementPoints(h, true);
    return;
  }
  if (nonUniformScale()) {
    rebuildFromConjugateDiameters(h);
    return;
  }
  bool mirrored = false;
  double rotation = objTransformedArcRotation(h, &mirrored);
  const Point3 mc = map(c, false), mp = map(p, false);
  const int16_t kind = e->base.kind;
  if (mirrored && kind != ObjKindEllipse) rotation += 180.0;
  rotation = round4(geoNormalizeAngleSnap(rotation));
  e->rotation = static_cast<float>(rotation);
  e->centre = mc;
  if (mirrored) {
    objMirrorArcAngles(h);
    objSortAndMergeArcElements(h);
  }
  e = objAs<EllipseObject>(h);
  if (e->inclination == 90.0f && e->rotation != 0.0f) {
    objRotateArcAngles(h, e->rotation);
    e = objAs<EllipseObject>(h);
  }
  e->radius = static_cast<float>(length2(mp, mc));
  if (kind == ObjKindInternalThread || kind == ObjKindExternalThread) {
    if (mirrored) objAssignArcHalfPens(h);
    auto* trailer = static_cast<ThreadTrailer*>(objGetTrailer(h));
    e = objAs<EllipseObject>(h);
    if (trailer && (kind == ObjKindExternalThread || trailer->height != -1.0f)) {
      const Point3 t = map(trailer->point, false);
      trailer->point = t;
      const double theta = e->rotation * kDegToRad;
      const double dx = t.x - e->centre.x, dy = t.y - e->centre.y;
      const double turnedY = -dx * std::sin(theta) + dy * std::cos(theta);
      const double rs = e->radius * std::sin(e->inclination * kDegToRad);
      trailer->height = static_cast<float>(kind == ObjKindInternalThread ? rs + turnedY : rs - turnedY);
    }
  }
  objUpdateEllipseGeometry(h);
}

void objTransform(void* context, Handle h, uint16_t spatial, uint32_t flags) {
  GraphicObject* o = objRecord(h);
  if (!o) return;
  const bool planar = spatial == 0;
  if ((flags & kTransformMeshesFirst) && o->kind == ObjKindMesh) {
    auto* m = objAs<MeshObject>(h);
    auto* v = memHandleAs<Point3>(m->vertices);
    for (int32_t i = 0; v && i < m->vertexCount; ++i) mapInPlace(v[i], !planar);
  }
  if (flags & kTransformGeometry) {
    switch (o->kind) {
      case ObjKindPolyline:
      case ObjKindRectangle:
      case ObjKindPolygon:
      case ObjKindPointList: {
        auto* p = objAs<PointObject>(h);
        mapInPlace(p->start, !planar);
        const int32_t n = objCheckedCount(h);
        for (int32_t i = 0; i < n; ++i) mapInPlace(static_cast<PointElement*>(objGetElement(h, i))->point, !planar);
        if (o->kind == ObjKindRectangle || o->kind == ObjKindPolygon)
          if (auto* centre = static_cast<Point3*>(objGetTrailer(h))) mapInPlace(*centre, !planar);
        break;
      }
      case ObjKindEllipse:
      case ObjKindInternalThread:
      case ObjKindExternalThread:
        objTransformEllipse(context, h, spatial);
        break;
      case ObjKindBezierPath: {
        auto* p = objAs<PathObject>(h);
        mapInPlace(p->start, !planar);
        for (int32_t i = 0; i < objCheckedCount(h); ++i) {
          auto* s = static_cast<PathSegment*>(objGetElement(h, i));
          for (Point3* q : {&s->control1, &s->control2, &s->end}) mapInPlace(*q, !planar);
        }
        break;
      }
      case ObjKindMesh:
        if (!(flags & kTransformSkipMeshes) && !(flags & kTransformMeshesFirst)) {
          auto* m = objAs<MeshObject>(h);
          auto* v = memHandleAs<Point3>(m->vertices);
          for (int32_t i = 0; v && i < m->vertexCount; ++i) mapInPlace(v[i], !planar);
        }
        break;
      case ObjKindText: {
        auto* t = objAs<TextObject>(h);
        if (planar) {
          if (objKindOf(o->parent) != ObjKindTextBox) {
            Matrix3 m{};
            geoGetCurrentMatrix3(&m);
            m.m[6] = m.m[7] = 0.0;  // the translation set aside
            geoConcatMatrix3(&t->transform.m3, &m, &t->transform.m3);
            WorldRect frame{};
            if (!mdlNeighbours().txtTextFrame(h, &frame) || frame.xMax == frame.xMin || frame.yMax == frame.yMin) {
              const double s = mdlNeighbours().txtMatrixScale(&m);
              if (std::fabs(s - 1.0) > 0.0001 && s != 0.0) {
                geoScaleMatrix3(&t->transform.m3, 1.0 / s, 1.0 / s);
                mdlNeighbours().txtScaleTextObject(h, s);
                t = objAs<TextObject>(h);
              }
            }
          }
          mapInPlace(t->position, false);
        } else {
          mapInPlace(t->position, true);
          Matrix4 m{}, own{};
          geoGetCurrentMatrix4(&m);
          m.m[12] = m.m[13] = m.m[14] = 0.0;
          own = t->transform.m4;
          geoConcatMatrix4(&own, &m, &t->transform.m4);
        }
        break;
      }
      default:
        break;
    }
  }
  // the block may have moved when elements were inserted
  for (Handle child = objRecord(h)->firstChild; child; child = objRecord(child)->next)
    objTransform(context, child, spatial, flags);
  if (objKindOf(h) == ObjKindTextBox) mdlNeighbours().txtLayoutTextBox(h);
  objUpdateBounds(h);
}

void objTransformList(void* context, Handle first, uint16_t selectionMode, uint16_t spatial, uint32_t flags) {
  for (Handle h = first; h; h = objRecord(h)->next) {
    GraphicObject* o = objRecord(h);
    if (o->kind == ObjKindLayer) {
      const auto* layer = objAs<LayerObject>(h);
      if ((layer->locked || !layer->visible) && !(flags & kTransformHiddenLayers)) continue;
      objTransformList(context, o->firstChild, selectionMode, spatial, flags);
      for (Handle c = o->firstChild; c; c = objRecord(c)->next) objRecord(c)->parent = h;
      objUpdateBounds(h);
      continue;
    }
    if (!selectionMode || (o->selection & kSelSelected)) {
      objTransform(context, h, spatial, flags);
    } else if (o->selection & kSelDescendant) {
      objTransformList(context, o->firstChild, selectionMode, spatial, flags);
      objUpdateBounds(h);
    }
  }
}
