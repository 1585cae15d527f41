// Allocation and the editing of element arrays.
#include <cstring>

#include "viewer/model/bounds.h"
#include "viewer/model/dispose.h"
#include "viewer/model/record.h"

namespace {

uint8_t* elementAddress(Handle h, int32_t i) {
  return static_cast<uint8_t*>(objGetElements(h)) + objNativeElementSize(objKindOf(h)) * static_cast<size_t>(i);
}

// Removes n elements from first on; the trailer moves down with the rest.
// The count is updated even when the block cannot shrink.
Result removeElements(Handle h, int32_t first, int32_t n) {
  GraphicObject* o = objRecord(h);
  const int32_t count = o->elementCount;
  const size_t es = objNativeElementSize(o->kind);
  const size_t tail = (count - first - n) * es + objNativeTrailerSize(o->kind);
  std::memmove(elementAddress(h, first), elementAddress(h, first + n), tail);
  o->elementCount = count - n;
  return memSetHandleSize(h, objNativeSize(o->kind, count - n));
}

// A rectangle or polygon that lost elements is a polyline without a centre.
Result dropCentre(Handle h) {
  GraphicObject* o = objRecord(h);
  if (o->kind != ObjKindRectangle && o->kind != ObjKindPolygon) return resOk;
  o->kind = ObjKindPolyline;
  return memSetHandleSize(h, objNativeSize(ObjKindPolyline, o->elementCount));
}

}  // namespace

Handle objAllocate(int16_t kind, int32_t n) {
  if (kind == ObjKindRectangle) n = 4;
  const uint32_t size = objNativeSize(kind, n);
  Handle h = nullptr;
  if (!size || memNewHandleClear(&h, size) != resOk) return nullptr;
  GraphicObject* o = objRecord(h);
  o->kind = kind;
  o->state = kObjStateLive;
  o->bounds = {kEmptyMinimum, kEmptyMinimum, kEmptyMaximum, kEmptyMaximum, kEmptyMaximum, kEmptyMinimum};
  if (kind <= ObjKindGroup) objInitFill(&o->fill);
  o->id = objNextObjectId(nullptr);
  return h;
}

Result objInsertElements(Handle h, int32_t i, int32_t n, const void* src) {
  const int32_t count = objCheckedCount(h);
  if (count < 0 || n < 0 || n > kMaxElementCount - count) return resBadArgument;
  if (n == 0) return resOk;
  if (i < 0 || i > count) i = count;
  const int16_t kind = objKindOf(h);
  const size_t es = objNativeElementSize(kind);
  const uint32_t need = objNativeSize(kind, count + n);
  if (need > memGetHandleSize(h)) {
    const Result r = memSetHandleSize(h, need);
    if (r != resOk) return r;
  }
  uint8_t* at = elementAddress(h, i);
  std::memmove(at + n * es, at, (count - i) * es + objNativeTrailerSize(kind));
  if (src)
    std::memcpy(at, src, n * es);
  else
    std::memset(at, 0, n * es);
  objRecord(h)->elementCount = count + n;
  return resOk;
}

Result objDeleteElements(Handle* h, int32_t first, int32_t n) {
  if (!h) return resBadArgument;
  const int32_t count = objCheckedCount(*h);
  if (count < 0) return resBadArgument;
  if (n <= 0) return resOk;
  if (n > count) n = count;
  if (first < 0 || first > count - n) return resBadArgument;
  if (n == count) {
    objDisposeObject(h, nullptr, true);
    return resOk;
  }
  return removeElements(*h, first, n);
}

Result objCutElements(Handle* h, Handle* listHead, int32_t first, int32_t n, Handle* newObject) {
  if (newObject) *newObject = nullptr;
  if (!h) return resBadArgument;
  const int32_t count = objCheckedCount(*h);
  if (count < 0) return resBadArgument;
  if (n < 0) n = 0;
  if (n > count) n = count;
  if (first < 0 || first > count - n) return resBadArgument;
  if (n == count) {
    objDisposeObject(h, listHead, true);
    return resOk;
  }
  if (n == 0) return resOk;
  if (objIsArcKind(*h)) return removeElements(*h, first, n);
  if (first == 0) {
    Point3 start;
    int32_t flag = 0;
    objGetElementEndPoint(*h, n - 1, &start, &flag);
    objSetStartPoint(*h, &start, flag);
    const Result r = removeElements(*h, 0, n);
    const Result d = dropCentre(*h);
    return r != resOk ? r : d;
  }
  if (first + n == count) {
    const Result r = removeElements(*h, first, n);
    const Result d = dropCentre(*h);
    return r != resOk ? r : d;
  }
  const Result r = objSplitAt(h, newObject, first + n);
  if (r != resOk) return r;
  return removeElements(*h, first, objRecord(*h)->elementCount - first);
}

Result objSplitAt(Handle* h, Handle* newObject, int32_t i) {
  if (!h) return resBadArgument;
  const int32_t count = objCheckedCount(*h);
  if (count < 0) return resBadArgument;
  if (i <= 0 || i >= count) return resOk;
  const int16_t kind = objKindOf(*h);
  const int16_t newKind = (kind == ObjKindRectangle || kind == ObjKindPolygon) ? int16_t{ObjKindPolyline} : kind;
  Point3 split{};
  int32_t flag = 0;
  const bool hasStart = objGetElementEndPoint(*h, i - 1, &split, &flag);

  Handle fresh = nullptr;
  if (newObject) {
    fresh = objAllocate(newKind, count - i);
    if (!fresh) {
      objNoteError(resOutOfMemory, "objSplitAt");
      return resOutOfMemory;
    }
  }
  dropCentre(*h);
  if (!newObject) return resOk;

  GraphicObject* src = objRecord(*h);
  GraphicObject* dst = objRecord(fresh);
  dst->selection = src->selection;
  std::memcpy(dst->lineEnds, src->lineEnds, sizeof dst->lineEnds);
  objCopyFill(&src->fill, &dst->fill);
  const size_t header = objNativeHeaderSize(newKind);
  std::memcpy(static_cast<uint8_t*>(fresh->data) + sizeof(GraphicObject),
              static_cast<const uint8_t*>((*h)->data) + sizeof(GraphicObject), header - sizeof(GraphicObject));
  const size_t es = objNativeElementSize(newKind);
  std::memcpy(objGetElements(fresh), elementAddress(*h, i), (count - i) * es + objNativeTrailerSize(newKind));
  dst->elementCount = count - i;
  if (hasStart) objSetStartPoint(fresh, &split, flag);

  const Result r = removeElements(*h, i, count - i);
  objUpdateBounds(*h);
  objUpdateBounds(fresh);
  if (r != resOk) {
    objDisposeObject(&fresh, nullptr, false);
    return r;
  }
  *newObject = fresh;
  return resOk;
}
