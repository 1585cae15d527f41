// A tree of every kind the object stream stores, and the field-by-field
// comparison of two trees.

#include "tests/viewer/docfile/sample_tree.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/base/geometry/matrix.h"
#include "viewer/model/constructors.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/record.h"

namespace sample_tree {


const StrokeAttributes kPen1{1, 1, -256};
const StrokeAttributes kPen3{3, 2, 4};

Handle polyline(std::initializer_list<Point3> points, const StrokeAttributes& stroke) {
  auto it = points.begin();
  const Point3 a = *it++;
  const Point3 b = *it++;
  Handle h = objNewLine(&a, &b, &stroke);
  for (int32_t i = 1; it != points.end(); ++it, ++i) objAppendPoint(h, i, &*it, &stroke);
  return h;
}

Handle pathObject(std::initializer_list<std::array<Point3, 3>> segments, Point3 start) {
  Handle h = objNewEmptyPath(0);
  objSetStartPoint(h, &start, 0);
  int32_t i = 0;
  for (const auto& s : segments) objAppendPathSegment(h, i++, &s[0], &s[1], &s[2], &kPen1, 0);
  return h;
}

Handle attachChild(Handle parent, Handle child) {
  objRecord(parent)->attachments = 1;
  objListInsertChildren(child, parent, true);
  return parent;
}

Handle fullIdentity() {
  Handle id = nullptr;
  objNewIdentityBlock(&id);
  objSetClassName(id, u"hotspot");
  objSetIdString(id, u"id-7");
  objSetNameString(id, u"Valve \u00e9");
  objSetInfoString(id, u"info");
  const WorldPoint square[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  objAddDataRecord(&objIdentityRecord(id)->region, kRegionPolygon, 4, square);
  const HotspotArea area{kHotspotRect, {1, 2, 3, 4}};
  objSetHotspotArea(id, &area);
  objIdentityRecord(id)->flags = 1;
  NamedAttribute n{};
  std::memcpy(n.name, u"count", 12);
  n.type = 1;
  n.value.number = 42;
  objAddNamedAttribute(id, &n);
  NamedAttribute text{};
  // 63 characters, the most a name keeps.
  for (int i = 0; i < 63; ++i) text.name[i] = static_cast<char16_t>(u'a' + i % 26);
  text.type = kAttrString;
  memNewHandleFromPtr(u"value", &text.value.handle, 12);
  objAddNamedAttribute(id, &text);
  NamedAttribute bin{};
  std::memcpy(bin.name, u"data", 10);
  bin.type = kAttrBinary;
  memNewHandleFromPtr("\x01\x02\x03", &bin.value.handle, 3);
  objAddNamedAttribute(id, &bin);
  NamedAttribute other{};
  std::memcpy(other.name, u"none", 10);
  other.type = 9;
  objAddNamedAttribute(id, &other);
  return id;
}

void setBlockFill(Handle h, int32_t kind, int32_t id, float originX) {
  FillParameters p{};
  p.first = {originX, 2, 0};
  p.second = {3, 4, 0};
  p.colourA = {{0.1f, 0.2f, 0.3f, 0.4f}, -1, 1};
  p.colourB = {{1, 0, 0, 0}, -4, 0.5f};
  geoIdentityMatrix3(&p.transform.m3);
  p.transform.m3.m[2] = 0.5;
  FillPattern pattern{};
  pattern.patternId = id;
  memNewHandleFromPtr(&p, &pattern.parameters, sizeof p);
  FillDescriptor f{};
  objInitFill(&f);
  objSetFillKind(&f, kind, &pattern);
  objSetFill(h, &f);
}

Handle pathOf() {
  const Point3 start{0, 0, 0};
  return pathObject({{{{0, 0, 0}, {10, 0, 0}, {10, 0, 0}}},      // straight
               {{{10, 0, 0}, {12, 5, 0}, {15, 5, 0}}},     // first control at the start
               {{{16, 7, 0}, {20, 9, 0}, {20, 9, 0}}},     // second control at the end
               {{{21, 10, 0}, {22, 12, 0}, {25, 10, 0}}}},  // general
              start);
}

// Every kind the stream stores, with every state tag.
Handle buildDocument(bool threeD) {
  Handle layer = layNew(nullptr, u"Drawing");
  objRecord(layer)->identity = fullIdentity();
  auto* l = objAs<LayerObject>(layer);
  const uint16_t colour[3] = {255, 128, 7};
  std::memcpy(l->reserved, colour, 6);
  l->option = 1, l->current = 1, l->locked = 1, l->type = kLayerStandard;

  Handle uniform = polyline({{0, 0, threeD ? 5.f : 0.f}, {10, 0, 0}, {10, 10, 0}}, kPen1);
  Handle varying = polyline({{0, 0, 0}, {5, 5, 0}, {9, 1, 0}}, kPen1);
  static_cast<PointElement*>(objGetElement(varying, 1))->stroke = kPen3;
  objRecord(varying)->lockFlags = 1;
  objRecord(varying)->lineEnds[0] = 2, objRecord(varying)->lineEnds[1] = 1;
  objRecord(varying)->lineEnds[2] = 9, objRecord(varying)->lineEnds[3] = 3;
  objRecord(varying)->identity = fullIdentity();
  const Point3 p1{0, 0, 0}, p2{20, 0, 0}, p3{20, 10, 0}, p4{0, 10, 0};
  Handle rect = objNewRectangle(&p1, &p2, &p3, &p4, 2, 4);
  ColourDescriptor red{{1, 0, 0, 0}, -4, 1};
  FillDescriptor solid{};
  objInitFill(&solid);
  objSetSolidFill(&solid, &red);
  objSetFill(rect, &solid);
  objRecord(rect)->lockFlags = 2;
  const Point3 c{5, 5, 0};
  Handle polygon = objNewRegularPolygon(&c, 6, 4, 0, 0, nullptr, 1, -256);
  setBlockFill(polygon, kFillHatch, 3, 1.0f);
  Handle markers = polyline({{1, 1, 0}, {2, 2, 0}}, kPen1);
  objRecord(markers)->kind = ObjKindPointList;
  // A 3-D record keeps the element points and angle only.
  const Point3 axis1{10, 5, 1}, axis2{5, 8, 2};
  Handle ellipse = threeD ? objNewEllipseFromPoints(&c, &axis1, &axis2, 30, &kPen1)
                          : objNewEllipse(nullptr, &c, 5, 90, 10, 0, 360, 1, -256);
  FillDescriptor hatch{};
  objInitFill(&hatch);
  FillPattern noBlock{};
  noBlock.patternId = 2;
  objSetFillKind(&hatch, kFillPattern, &noBlock);
  objSetFill(ellipse, &hatch);
  Handle curve = pathOf();
  setBlockFill(curve, kFillGradient, 4, 2.0f);
  Handle group = doc_test::makeGroup({polyline({{3, 3, 0}, {4, 4, 0}}, kPen3)});
  objRecord(group)->lockFlags = 0;
  Handle clipped = attachChild(polyline({{0, 0, 0}, {30, 0, 0}, {30, 30, 0}}, kPen1),
                               polyline({{1, 2, 0}, {3, 4, 0}}, kPen1));
  Handle children = doc_test::makeList({uniform, varying, rect, polygon, markers, ellipse, curve, group, clipped});
  objListInsertChildren(children, layer, true);
  Handle second = layNew(nullptr, u"Second");
  objListInsertChildren(polyline({{7, 7, 0}, {8, 8, 0}}, kPen3), second, true);
  objListPushFront(second, &layer);
  return second;
}



void expectSameIdentity(Handle a, Handle b) {
  ASSERT_EQ(a == nullptr, b == nullptr);
  if (!a) return;
  const ObjectIdentity* x = objIdentityRecord(a);
  const ObjectIdentity* y = objIdentityRecord(b);
  char16_t s1[256], s2[256];
  EXPECT_EQ(objGetClassName(a, s1, 256), objGetClassName(b, s2, 256));
  EXPECT_EQ(std::u16string(s1), std::u16string(s2));
  objGetNameString(a, s1, 256), objGetNameString(b, s2, 256);
  EXPECT_EQ(std::u16string(s1), std::u16string(s2));
  objGetIdString(a, s1, 256), objGetIdString(b, s2, 256);
  EXPECT_EQ(std::u16string(s1), std::u16string(s2));
  objGetInfoString(a, s1, 256), objGetInfoString(b, s2, 256);
  EXPECT_EQ(std::u16string(s1), std::u16string(s2));
  EXPECT_EQ(x->flags, y->flags);
  ASSERT_EQ(memGetHandleSize(x->region), memGetHandleSize(y->region));
  EXPECT_EQ(0, std::memcmp(memHandleData(x->region), memHandleData(y->region), memGetHandleSize(x->region)));
  HotspotArea h1{}, h2{};
  EXPECT_EQ(objGetHotspotArea(a, &h1), objGetHotspotArea(b, &h2));
  EXPECT_EQ(0, std::memcmp(&h1, &h2, sizeof h1));
  ASSERT_EQ(x->attributeCount, y->attributeCount);
  const NamedAttribute* p = objIdentityAttributes(a);
  const NamedAttribute* q = objIdentityAttributes(b);
  for (uint32_t i = 0; i < x->attributeCount; ++i) {
    EXPECT_EQ(std::u16string(p[i].name), std::u16string(q[i].name));
    EXPECT_EQ(p[i].type, q[i].type);
    if (objAttrHoldsHandle(p[i].type) && p[i].type != kAttrHandle) {
      const uint32_t n = memGetHandleSize(p[i].value.handle);
      EXPECT_GE(memGetHandleSize(q[i].value.handle), n - (p[i].type == kAttrBinary ? 0 : 2));
      EXPECT_EQ(0, std::memcmp(memHandleData(p[i].value.handle), memHandleData(q[i].value.handle),
                               p[i].type == kAttrBinary ? n : n - 2));
    } else if (p[i].type <= 2) {
      EXPECT_EQ(p[i].value.number, q[i].value.number);
    }
  }
}

void expectSameFill(const FillDescriptor& a, const FillDescriptor& b) {
  ASSERT_EQ(a.kind, b.kind);
  if (a.kind == kFillSolid) {
    EXPECT_EQ(0, std::memcmp(&a.colour, &b.colour, sizeof a.colour));
  }
  if (a.kind < kFillHatch) return;
  EXPECT_EQ(a.pattern.patternId, b.pattern.patternId);
  const auto* x = memHandleAs<FillParameters>(a.pattern.parameters);
  const auto* y = memHandleAs<FillParameters>(b.pattern.parameters);
  ASSERT_EQ(x == nullptr, y == nullptr);
  if (!x) return;
  EXPECT_EQ(0, std::memcmp(&x->first, &y->first, sizeof x->first));
  EXPECT_EQ(0, std::memcmp(&x->second, &y->second, sizeof x->second));
  EXPECT_EQ(0, std::memcmp(&x->colourA, &y->colourA, sizeof x->colourA));
  EXPECT_EQ(0, std::memcmp(&x->colourB, &y->colourB, sizeof x->colourB));
  for (int i = 0; i < 9; ++i) EXPECT_FLOAT_EQ(x->transform.m3.m[i], y->transform.m3.m[i]);
}

void expectSameObject(Handle a, Handle b) {
  const GraphicObject* x = objRecord(a);
  const GraphicObject* y = objRecord(b);
  ASSERT_EQ(x->kind, y->kind);
  EXPECT_EQ(x->id, y->id);
  EXPECT_EQ(x->lockFlags, y->lockFlags);
  EXPECT_EQ(x->attachments, y->attachments);
  expectSameIdentity(x->identity, y->identity);
  if (x->kind == ObjKindLayer) {
    const auto* p = objAs<LayerObject>(a);
    const auto* q = objAs<LayerObject>(b);
    EXPECT_EQ(std::u16string(p->name), std::u16string(q->name));
    EXPECT_EQ(0, std::memcmp(p->reserved, q->reserved, 6));
    EXPECT_EQ(p->option, q->option);
    EXPECT_EQ(p->current, q->current);
    EXPECT_EQ(p->visible, q->visible);
    EXPECT_EQ(p->locked, q->locked);
    EXPECT_EQ(p->printable, q->printable);
    EXPECT_EQ(p->exportable, q->exportable);
    EXPECT_EQ(p->type, q->type);
    return;
  }
  if (x->kind == ObjKindGroup) return;
  EXPECT_EQ(0, std::memcmp(x->lineEnds, y->lineEnds, 4));
  ASSERT_EQ(x->elementCount, y->elementCount);
  if (objIsFillableKind(x->kind)) expectSameFill(x->fill, y->fill);
  const size_t head = objNativeHeaderSize(x->kind) - sizeof(GraphicObject);
  EXPECT_EQ(0, std::memcmp(reinterpret_cast<const uint8_t*>(x + 1), reinterpret_cast<const uint8_t*>(y + 1), head))
      << "kind " << x->kind;
  const size_t elements = objNativeElementSize(x->kind) * static_cast<size_t>(x->elementCount);
  if (elements) {
    EXPECT_EQ(0, std::memcmp(objGetElements(a), objGetElements(b), elements)) << "kind " << x->kind;
  }
  if (void* t = objGetTrailer(a)) {
    EXPECT_EQ(0, std::memcmp(t, objGetTrailer(b), objNativeTrailerSize(x->kind)));
  }
}

void expectSameTree(Handle a, Handle b, int depth) {
  ASSERT_LT(depth, 8);
  ASSERT_EQ(objListCount(a), objListCount(b));
  for (; a && b; a = objNext(a), b = objNext(b)) {
    expectSameObject(a, b);
    expectSameTree(objRecord(a)->firstChild, objRecord(b)->firstChild, depth + 1);
  }
}

}  // namespace sample_tree
