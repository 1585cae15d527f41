#include "tests/viewer/doc/doc_fixture.h"

#include <cstring>

#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/view_state.h"

namespace doc_test {

namespace {

FontEntry fontEntry(uint16_t id, const char16_t* name) {
  FontEntry e{};
  e.id = id;
  e.kind = kFontTrueType;
  wstrCopyMax(name, e.name, kFontNameLength - 1);
  return e;
}

Handle fakePixMap(int32_t width, int32_t height, int16_t) {
  Handle h = nullptr;
  memNewHandleClear(&h, static_cast<uint32_t>(16 + width * height));
  return h;
}

}  // namespace

void DocTest::SetUp() {
  appClearGlobals();
  appClearViewState();
  mdlResetNeighbours();
  docResetHooks();
  FontList fonts = nullptr;
  ASSERT_EQ(fntNewFontListHandle(&fonts), resOk);
  FontEntry arial = fontEntry(kFakeArialId, u"Arial"), courier = fontEntry(kFakeCourierId, u"Courier New");
  fntAddFontEntry(fonts, &arial);
  fntAddFontEntry(fonts, &courier);
  fntSetSystemFontList(fonts);
  docHooks().fntGetDefaultFontId = [] { return kFakeArialId; };
  mdlNeighbours().imgNewPixMap = fakePixMap;
  mdlNeighbours().imgDisposePixMap = [](Handle h) { memDisposeHandle(h); };
  docInstallModelNeighbours();
  ASSERT_EQ(tblInitDefaultTables(), resOk);
}

void DocTest::TearDown() {
  for (int n = 1; n <= opened_; ++n) {
    Handle d = docFromHandle(window(n));
    docAttachToWindow(window(n), nullptr);
    docRelease(d);
  }
  tblFreeDefaultTables();
  fntDisposeFontList();
  docResetHooks();
  mdlResetNeighbours();
}

HWND DocTest::openDocument(int n) {
  Handle d = docNew();
  EXPECT_NE(d, nullptr);
  docAttachToWindow(window(n), d);
  if (n > opened_) opened_ = n;
  return window(n);
}

Handle makeLine(int32_t pen, int32_t lineStyle, int32_t dash) {
  const Point3 a{0, 0, 0}, b{10, 5, 0};
  const StrokeAttributes stroke{pen, lineStyle, dash};
  Handle h = objNewLine(&a, &b, &stroke);
  objUpdateBounds(h);
  return h;
}

Handle makeList(std::initializer_list<Handle> objects) {
  Handle head = nullptr;
  for (auto it = objects.end(); it != objects.begin();) objListPushFront(*--it, &head);
  return head;
}

Handle makeGroup(std::initializer_list<Handle> children) {
  Handle g = objNewGroup();
  objListInsertChildren(makeList(children), g, true);
  objUpdateBounds(g);
  return g;
}

Handle makeLayer(std::initializer_list<Handle> objects) {
  Handle layer = layNew(nullptr, u"Layer");
  objListInsertChildren(makeList(objects), layer, true);
  return layer;
}

void nameObject(Handle h, const char16_t* name, const char16_t* idString) {
  Handle& identity = objRecord(h)->identity;
  if (!identity) {
    ASSERT_EQ(objNewIdentityBlock(&identity), resOk);
  }
  if (name) {
    ASSERT_EQ(objSetNameString(identity, name), resOk);
  }
  if (idString) {
    ASSERT_EQ(objSetIdString(identity, idString), resOk);
  }
}

void deleteList(Handle* list) { objDelete(list, false, false, false); }

PenEntry userPen(int32_t id, const char16_t* name, float width) {
  PenEntry p{};
  p.id = id;
  wstrCopyMax(name, p.name, kTableNameLength - 1);
  p.width = width;
  p.colour = {{0, 0, 0, 1}, 2, 1.0f};
  p.lineStyleId = 1;
  p.dashId = -256;
  p.replacementPenId = 3;
  return p;
}

LineStyleEntry userLineStyle(int32_t id, const char16_t* name, float first) {
  LineStyleEntry s{};
  s.id = id;
  wstrCopyMax(name, s.name, kTableNameLength - 1);
  s.startKind = s.endKind = 1;
  s.factor = 1.0f;
  s.patternKind = 1;
  s.lengths[0] = first;
  s.lengths[1] = 2.0f;
  return s;
}

DashEntry userDash(int32_t id, const char16_t* name, float width) {
  DashEntry d{};
  d.id = id;
  wstrCopyMax(name, d.name, kTableNameLength - 1);
  d.width = width;
  d.colour = {{0, 0, 0, 0}, 1, 1.0f};
  d.modeA = d.modeB = 2;
  return d;
}

ColourEntry userColour(int32_t id, const char16_t* name, float c, float m, float y, float k) {
  ColourEntry e{{c, m, y, k}, id, 1.0f, kColourProcess, {}};
  wstrCopyMax(name, e.name, kTableNameLength - 1);
  return e;
}

}  // namespace doc_test
