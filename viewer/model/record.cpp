#include "viewer/model/record.h"

#include <cstring>

#include "viewer/model/record_sizes.h"

namespace {

bool validKind(int16_t kind) { return kind >= kObjKindFirst && kind <= kObjKindLast; }

}  // namespace

uint32_t objRecordSize(int16_t kind, int32_t n) {
  using namespace record_sizes;
  if (!validKind(kind)) return 0;
  if (kFixed[kind]) return kFixed[kind];
  if (n < 0 || n > kMaxElementCount) return 0;
  return kHeader[kind] + kElement[kind] * static_cast<uint32_t>(n) + kTrailer[kind];
}

void objGetRecordSizes(int16_t kind, uint32_t* header, uint32_t* element, uint32_t* trailer) {
  using namespace record_sizes;
  if (!validKind(kind)) return;
  if (kind == ObjKindMesh) {
    if (trailer) *trailer = 0;
    return;
  }
  if (header) *header = kHeader[kind];
  if (element) *element = kElement[kind];
  if (trailer) *trailer = kTrailer[kind];
}

size_t objNativeHeaderSize(int16_t kind) {
  switch (kind) {
    case ObjKindPolyline: case ObjKindRectangle: case ObjKindPolygon: case ObjKindPointList:
      return sizeof(PointObject);
    case ObjKindEllipse: case ObjKindInternalThread: case ObjKindExternalThread:
      return sizeof(EllipseObject);
    case ObjKindBezierPath: return sizeof(PathObject);
    case ObjKindMesh: return sizeof(MeshObject);
    case ObjKindText: return sizeof(TextObject);
    case ObjKindPlacedDocument: return sizeof(PlacedDocumentObject);
    case ObjKindRaster: return sizeof(RasterObject);
    case ObjKindGroup: return sizeof(GroupObject);
    case ObjKindLayer: return sizeof(LayerObject);
    case ObjKindTextBox: return sizeof(TextBoxObject);
    default: return 0;
  }
}

size_t objNativeElementSize(int16_t kind) {
  if (objIsPointKind(kind)) return sizeof(PointElement);
  if (objIsArcKindCode(kind)) return sizeof(ArcElement);
  if (kind == ObjKindBezierPath) return sizeof(PathSegment);
  return 0;
}

size_t objNativeTrailerSize(int16_t kind) {
  switch (kind) {
    case ObjKindRectangle: case ObjKindPolygon: return sizeof(Point3);
    case ObjKindInternalThread: return sizeof(ThreadTrailer);
    case ObjKindExternalThread: return sizeof(ExternalThreadTrailer);
    default: return 0;
  }
}

uint32_t objNativeSize(int16_t kind, int32_t n) {
  if (!validKind(kind) || n < 0 || n > kMaxElementCount) return 0;
  const size_t element = objNativeElementSize(kind);
  if (!element) n = 0;
  return static_cast<uint32_t>(objNativeHeaderSize(kind) + element * static_cast<size_t>(n) +
                               objNativeTrailerSize(kind));
}

int32_t objCheckedCount(Handle h) {
  const GraphicObject* o = objRecord(h);
  if (!o || !objNativeElementSize(o->kind)) return -1;
  const int32_t n = o->elementCount;
  if (n < 0 || n > kMaxElementCount) return -1;
  if (memGetHandleSize(h) < objNativeSize(o->kind, n)) return -1;
  return n;
}

bool objIsArcKind(Handle h) { return objIsArcKindCode(objKindOf(h)); }

void* objGetElements(Handle h) {
  const GraphicObject* o = objRecord(h);
  if (!o || !objNativeElementSize(o->kind)) return nullptr;
  return static_cast<uint8_t*>(h->data) + objNativeHeaderSize(o->kind);
}

void* objGetElement(Handle h, int32_t i) {
  const int32_t n = objCheckedCount(h);
  if (n < 0 || i < 0 || i > n) return nullptr;
  return static_cast<uint8_t*>(objGetElements(h)) + objNativeElementSize(objKindOf(h)) * static_cast<size_t>(i);
}

void* objGetTrailer(Handle h) {
  if (!objNativeTrailerSize(objKindOf(h))) return nullptr;
  const int32_t n = objCheckedCount(h);
  return n < 0 ? nullptr : objGetElement(h, n);
}

Result objGetElementCopy(Handle h, int32_t i, void* dst) {
  const int32_t n = objCheckedCount(h);
  if (n < 0 || i < 0 || i >= n || !dst) return resBadArgument;
  std::memcpy(dst, objGetElement(h, i), objNativeElementSize(objKindOf(h)));
  return resOk;
}

bool objCopyElementsOut(Handle h, int32_t first, int32_t n, void* dst) {
  const int32_t count = objCheckedCount(h);
  if (count < 0 || first < 0 || n < 0 || first > count - n || !dst) return false;
  std::memcpy(dst, objGetElement(h, first), objNativeElementSize(objKindOf(h)) * static_cast<size_t>(n));
  return true;
}

bool objGetElementEndPoint(Handle h, int32_t i, Point3* point, int32_t* flag) {
  const int16_t kind = objKindOf(h);
  const int32_t n = objCheckedCount(h);
  if (n < 0 || i < 0 || i >= n) return false;
  if (objIsPointKind(kind)) {
    const auto* e = static_cast<const PointElement*>(objGetElement(h, i));
    if (point) *point = e->point;
    if (flag) *flag = 0;
    return true;
  }
  if (kind == ObjKindBezierPath) {
    const auto* s = static_cast<const PathSegment*>(objGetElement(h, i));
    if (point) *point = s->end;
    if (flag) *flag = s->flag;
    return true;
  }
  return false;
}

bool objGetStartPoint(Handle h, Point3* point, int32_t* flag) {
  const int16_t kind = objKindOf(h);
  if (objIsPointKind(kind)) {
    if (point) *point = objAs<PointObject>(h)->start;
    if (flag) *flag = 0;
    return true;
  }
  if (kind == ObjKindBezierPath) {
    if (point) *point = objAs<PathObject>(h)->start;
    if (flag) *flag = objAs<PathObject>(h)->startFlag;
    return true;
  }
  return false;
}

bool objSetStartPoint(Handle h, const Point3* point, int32_t flag) {
  const int16_t kind = objKindOf(h);
  if (!point) return false;
  if (objIsPointKind(kind)) {
    objAs<PointObject>(h)->start = *point;
    return true;
  }
  if (kind == ObjKindBezierPath) {
    objAs<PathObject>(h)->start = *point;
    objAs<PathObject>(h)->startFlag = flag;
    return true;
  }
  return false;
}

void objGetLineEndGeometry(int32_t code, double* angle, double* length, double* setback) {
  double a = 20, l = 20, s = 0;
  if (code >= 2 && code <= 37) {
    const int32_t k = (code - 2) % 12;  // the same twelve shapes in three drawing styles
    static constexpr double kAngles[4] = {20, 30, 45, 60};
    a = kAngles[k / 3];
    l = 20 + 10 * (k % 3);
    s = l - 2;
  } else if (code >= 38 && code <= 46) {
    a = 0;
    l = code - 36;
    s = 0;
  }
  if (angle) *angle = a;
  if (length) *length = l;
  if (setback) *setback = s;
}
