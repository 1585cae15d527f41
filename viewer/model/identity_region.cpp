// Data-record lists, the region and hotspot area under transformation, and
// the rectangle a link of an object responds to.
#include <cstring>

#include "viewer/base/geometry/matrix.h"
#include "viewer/base/geometry/rect.h"
#include "viewer/model/identity.h"
#include "viewer/model/object.h"

namespace {

HotspotArea* areaOf(Handle identity) {
  const ObjectIdentity* id = objIdentityRecord(identity);
  if (!id || !id->hotspotArea || memGetHandleSize(id->hotspotArea) < sizeof(HotspotArea)) return nullptr;
  return memHandleAs<HotspotArea>(id->hotspotArea);
}

template <class F>
void forEachRegionPoint(Handle identity, F&& f) {
  const ObjectIdentity* id = objIdentityRecord(identity);
  if (!id || !id->region) return;
  objForEachDataRecord(id->region, [&](uint32_t, uint32_t n, WorldPoint* p) {
    for (uint32_t i = 0; i < n; ++i) f(p[i]);
  });
}

void areaCorners(HotspotArea* a, auto&& f) {
  if (!a || a->kind != kHotspotRect) return;
  WorldPoint lo{a->rect.xMin, a->rect.yMin}, hi{a->rect.xMax, a->rect.yMax};
  f(lo);
  f(hi);
  geoSetRect(&a->rect, lo.y, lo.x, hi.y, hi.x);
}

}  // namespace

Result objNewDataRecordList(Handle* list) {
  if (!list) return resBadArgument;
  return memNewHandleClear(list, sizeof(uint32_t));
}

Result objNewDataRecord(Handle* list, uint32_t type, uint32_t n, const WorldPoint* values) {
  const Result r = objNewDataRecordList(list);
  if (r != resOk || n == 0) return r;
  const Result a = objAddDataRecord(list, type, n, values);
  if (a != resOk) {
    memDisposeHandle(*list);
    *list = nullptr;
  }
  return a;
}

Result objAddDataRecord(Handle* list, uint32_t type, uint32_t n, const WorldPoint* values) {
  if (!list) return resBadArgument;
  if (n == 0) return resOk;
  if (!values || n > (UINT32_MAX - 64) / sizeof(WorldPoint)) return resBadArgument;
  if (!*list) {
    const Result r = objNewDataRecordList(list);
    if (r != resOk) return r;
  }
  const uint32_t old = memGetHandleSize(*list);
  const uint64_t grown = uint64_t{old} + 8 + uint64_t{n} * sizeof(WorldPoint);
  if (grown > UINT32_MAX || old < 4) return resBadArgument;
  const Result r = memSetHandleSize(*list, static_cast<uint32_t>(grown));
  if (r != resOk) return r;
  auto* bytes = memHandleAs<uint8_t>(*list);
  std::memcpy(bytes + old, &type, 4);
  std::memcpy(bytes + old + 4, &n, 4);
  std::memcpy(bytes + old + 8, values, size_t{n} * sizeof(WorldPoint));
  uint32_t count;
  std::memcpy(&count, bytes, 4);
  ++count;
  std::memcpy(bytes, &count, 4);
  return resOk;
}

void objFreeRegionData(Handle identity) {
  ObjectIdentity* id = objIdentityRecord(identity);
  if (!id) return;
  if (id->region) memDisposeHandle(id->region);
  id->region = nullptr;
}

void objTransformRegionData(Handle identity, const Matrix3* m) {
  if (!m) return;
  forEachRegionPoint(identity, [&](WorldPoint& p) { geoTransformPoint2(m, &p, &p); });
}

void objTranslateRegionData(Handle identity, double dx, double dy) {
  forEachRegionPoint(identity, [&](WorldPoint& p) {
    p.x = static_cast<float>(p.x + dx);
    p.y = static_cast<float>(p.y + dy);
  });
}

void objTransformHotspotArea(Handle identity, const Matrix3* m) {
  if (!m) return;
  areaCorners(areaOf(identity), [&](WorldPoint& p) { geoTransformPoint2(m, &p, &p); });
}

void objTranslateHotspotArea(Handle identity, double dx, double dy) {
  areaCorners(areaOf(identity), [&](WorldPoint& p) {
    p.x = static_cast<float>(p.x + dx);
    p.y = static_cast<float>(p.y + dy);
  });
}

void objMapHotspotArea(Handle h, const float newBounds[4]) {
  const GraphicObject* o = objRecord(h);
  if (!o || !newBounds) return;
  if (!newBounds[0] && !newBounds[1] && !newBounds[2] && !newBounds[3]) return;
  HotspotArea* a = areaOf(o->identity);
  if (!a || a->kind != kHotspotRect) return;
  const WorldRect from{o->bounds.yMin, o->bounds.xMin, o->bounds.yMax, o->bounds.xMax};
  const WorldRect to{newBounds[0], newBounds[1], newBounds[2], newBounds[3]};
  if (from.xMax - from.xMin == 0 || from.yMax - from.yMin == 0) return;  // no frame to map from
  geoMapRectF(&a->rect, &from, &to);
}

void objGetHotspotRect(Handle h, WorldRect* rect, bool projected) {
  if (!rect) return;
  const GraphicObject* o = objRecord(h);
  if (!o) {
    *rect = {0, 0, 0, 0};
    return;
  }
  const WorldRect bounds{o->bounds.yMin, o->bounds.xMin, o->bounds.yMax, o->bounds.xMax};
  if (const HotspotArea* a = areaOf(o->identity)) {
    if (a->kind == kHotspotObjectBounds) *rect = bounds;
    else if (a->kind == kHotspotRect) *rect = a->rect;
    return;
  }
  WorldRect r = bounds;
  if (projected) geoTransformBox3(&o->bounds, &r);
  const double cx = (double{r.xMin} + r.xMax) / 2, cy = (double{r.yMin} + r.yMax) / 2;
  const double hw = (double{r.xMax} - r.xMin) * 0.75, hh = (double{r.yMax} - r.yMin) * 0.75;
  geoSetRect(rect, cy - hh, cx - hw, cy + hh, cx + hw);
}
