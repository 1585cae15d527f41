// Inserting layers of a native document file into the front document.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/docfile_fixture.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/table_ops.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/insert.h"
#include "viewer/docfile/opener.h"
#include "viewer/model/constructors.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/text/text.h"
#include "viewer/text/text_boxes.h"
#include "viewer/text/text_objects.h"

using namespace docfile_test;

namespace {

class Insert : public doc_test::DocTest {
 protected:
  static Insert* self;
  void SetUp() override {
    DocTest::SetUp();
    self = this;
    installOpenerWindows([](bool) { return self->openDocument(9); });
  }
  void TearDown() override {
    dfileSetOpenerWindows(OpenerWindows{});
    DocTest::TearDown();
  }

  static Handle layerOf(const char16_t* name, std::initializer_list<Handle> objects) {
    Handle l = doc_test::makeLayer(objects);
    wstrCopyMax(name, objAs<LayerObject>(l)->name, kLayerNameLength - 1);
    return l;
  }

  // The source document in window 1, saved; its path.
  std::string saveSource(bool threeD, const char* name = "source.dyo") {
    HWND w = openDocument(1);
    tblAppendEntry(&tables(w)->pens, doc_test::userPen(5, u"Marker", 0.7f));
    Handle layers = layerOf(u"Drawing", {doc_test::makeLine(1)});
    Handle first = layerOf(u"__Redlining__", {doc_test::makeLine(5)});
    Handle second = layerOf(u"__Redlining__", {doc_test::makeLine(1), doc_test::makeLine(1)});
    objListPushFront(first, &layers);
    objListPushFront(second, &layers);
    docSetLayerList(w, layers);
    DocumentSettings s{};
    docGetSettings(w, &s);
    s.view.formatVariant = threeD;
    docSetSettings(w, &s);
    const std::string path = testing::TempDir() + name;
    FileStream* f = nullptr;
    EXPECT_EQ(fsNewStream(&f, pathFromUtf8(path).c_str()), resOk);
    EXPECT_EQ(fsOpen(f, kOpenWrite, true), resOk);
    EXPECT_EQ(dfileWriteObjectTree(f, w, nullptr), resOk);
    fsClose(f);
    fsDisposeStream(f);
    return path;
  }

  Result insert(const std::string& path, std::initializer_list<const char16_t*> names, const float* offset) {
    std::vector<LayerNameEntry> entries;
    for (const char16_t* n : names) {
      LayerNameEntry e{};
      wstrCopyMax(n, e.name, kLayerNameLength - 1);
      entries.push_back(e);
    }
    Handle request = nullptr;
    memNewHandleFromPtr(entries.data(), &request, entries.size() * sizeof(LayerNameEntry));
    FileStream* f = nullptr;
    EXPECT_EQ(fsNewStream(&f, pathFromUtf8(path).c_str()), resOk);
    const Result r = dfileInsertDocument(f, request, 0, offset);
    fsDisposeStream(f);
    memDisposeHandle(request);
    return r;
  }

  // The front document (window 2) with a redlining layer of its own.
  HWND front() {
    HWND w = openDocument(2);
    docSetLayerList(w, layerOf(u"__Redlining__", {}));
    return w;
  }
};
Insert* Insert::self = nullptr;

TEST_F(Insert, TheRedliningLayerLandsMovedByTheOffsetWithItsPen) {
  const std::string path = saveSource(false);
  HWND w = front();
  const float offset[2] = {-10, -20};
  ASSERT_EQ(insert(path, {u"__Redlining__"}, offset), resOk);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  ASSERT_EQ(objListCount(layers), 1);  // poured into the existing redlining layer
  Handle line = objRecord(layers)->firstChild;
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(objListCount(line), 1);  // the first of the file's two redlining layers only
  const PointObject* o = objAs<PointObject>(line);
  const auto* e = static_cast<const PointElement*>(objGetElement(line, 0));
  EXPECT_FLOAT_EQ(o->start.x, -10.0f);  // (0, 0) in the file
  EXPECT_FLOAT_EQ(o->start.y, -20.0f);
  EXPECT_FLOAT_EQ(e->point.x, 0.0f);  // (10, 5)
  EXPECT_FLOAT_EQ(e->point.y, -15.0f);
  // The file's user pen came along under an id of the front document.
  const int32_t pen = e->stroke.penId;
  const PenEntry* p = tblEntryAt<PenEntry>(tables(w)->pens, tblIndexOfId<PenEntry>(tables(w)->pens, pen));
  ASSERT_NE(p, nullptr);
  EXPECT_FLOAT_EQ(p->width, 0.7f);
  EXPECT_EQ(docFromHandle(window(9)), nullptr);  // the hidden source document is gone
}

TEST_F(Insert, MissingLayersInsertNothingAndDimensionsMustAgree) {
  const std::string flat = saveSource(false);
  HWND w = front();
  ASSERT_EQ(insert(flat, {u"Absent"}, nullptr), resOk);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  EXPECT_EQ(objRecord(layers)->firstChild, nullptr);
  const std::string solid = saveSource(true, "solid.dyo");
  EXPECT_EQ(insert(solid, {u"__Redlining__"}, nullptr), resInsert3DInto2D);
  DocumentSettings s{};
  docGetSettings(w, &s);
  s.view.formatVariant = 1;
  docSetSettings(w, &s);
  EXPECT_EQ(insert(flat, {u"__Redlining__"}, nullptr), resInsert2DInto3D);
  EXPECT_EQ(objRecord(layers)->firstChild, nullptr);
}

TEST_F(Insert, MatchingTakesEachFileLayerOnce) {
  auto list = [](std::initializer_list<std::pair<const char16_t*, int32_t>> entries) {
    std::vector<LayerNameEntry> v;
    for (auto [n, m] : entries) {
      LayerNameEntry e{};
      wstrCopyMax(n, e.name, kLayerNameLength - 1);
      e.mark = m;
      v.push_back(e);
    }
    Handle h = nullptr;
    memNewHandleFromPtr(v.data(), &h, v.size() * sizeof(LayerNameEntry));
    return h;
  };
  Handle request = list({{u"R", 0}, {u"R", 0}, {u"Z", 0}});
  Handle file = list({{u"R", 1}, {u"X", 1}, {u"R", 1}, {u"R", 1}, {u"Z", 0}});
  dfileMatchLayerNames(request, file);
  const auto* q = static_cast<const LayerNameEntry*>(request->data);
  const auto* f = static_cast<const LayerNameEntry*>(file->data);
  EXPECT_EQ(q[0].mark, 1);
  EXPECT_EQ(q[1].mark, 1);
  EXPECT_EQ(q[2].mark, 0);  // a file layer of flag 0 never matches
  EXPECT_EQ(f[0].mark, 1);
  EXPECT_EQ(f[1].mark, 0);
  EXPECT_EQ(f[2].mark, 1);
  EXPECT_EQ(f[3].mark, 0);
  EXPECT_EQ(f[4].mark, 0);
  memDisposeHandle(request);
  memDisposeHandle(file);
}

}  // namespace

namespace {

template <class E>
const E* byName(Handle table, const char16_t* name) {
  const int32_t i = tblIndexOfName<E>(table, name);
  return i < 0 ? nullptr : tblEntryAt<E>(table, i);
}

// The colours, hatches, patterns and named entries the inserted layer uses
// come along once under ids of the front document; the unused ones stay behind.
TEST_F(Insert, UsedTableEntriesComeAlongOnceAndTheObjectsPointAtThem) {
  HWND w = openDocument(1);
  AttributeTableSet* t = tables(w);
  for (auto [id, name] : {std::pair{40, u"Used colour"}, std::pair{41, u"Spare colour"}})
    tblAppendEntry(&t->colours, doc_test::userColour(id, name, 0.1f, 0.2f, 0.3f, 0));
  for (auto [id, name] : {std::pair{7, u"Used hatch"}, std::pair{8, u"Spare hatch"}}) {
    HatchEntry h{};
    h.id = id;
    wstrCopyMax(name, h.name, kTableNameLength - 1);
    h.tile = {0, 0, 4, 4};
    h.tileObjects = doc_test::makeLine(1);
    memDuplicateHandle(t->pens, &h.pens);
    tblAppendEntry(&t->hatches, h);
  }
  const Point3 centre{5, 5, 0};
  Handle solid = objNewRegularPolygon(&centre, 6, 4, 0, 0, nullptr, 1, -256);
  FillDescriptor f{};
  objInitFill(&f);
  ColourDescriptor c{{0, 0, 0, 0}, 40, 1};
  objSetSolidFill(&f, &c);
  objSetFill(solid, &f);
  Handle hatched = objNewRegularPolygon(&centre, 4, 3, 0, 0, nullptr, 1, -256);
  FillDescriptor hf{};
  objInitFill(&hf);
  FillPattern p{};
  p.patternId = 7;
  objSetFillKind(&hf, kFillHatch, &p);
  objSetFill(hatched, &hf);
  docSetLayerList(w, layerOf(u"__Redlining__", {solid, hatched}));
  const std::string path = testing::TempDir() + "tables.dyo";
  FileStream* out = nullptr;
  ASSERT_EQ(fsNewStream(&out, pathFromUtf8(path).c_str()), resOk);
  ASSERT_EQ(fsOpen(out, kOpenWrite, true), resOk);
  ASSERT_EQ(dfileWriteObjectTree(out, w, nullptr), resOk);
  fsClose(out);
  fsDisposeStream(out);

  HWND target = front();
  // The front document already has a colour of id 40 of its own.
  tblAppendEntry(&tables(target)->colours, doc_test::userColour(40, u"Front colour", 1, 1, 1, 0));
  const uint32_t colours = tblEntryCount<ColourEntry>(tables(target)->colours);
  const uint32_t hatches = tblEntryCount<HatchEntry>(tables(target)->hatches);
  ASSERT_EQ(insert(path, {u"__Redlining__"}, nullptr), resOk);
  const AttributeTableSet* ft = tables(target);
  EXPECT_EQ(tblEntryCount<ColourEntry>(ft->colours), colours + 1);
  EXPECT_EQ(tblEntryCount<HatchEntry>(ft->hatches), hatches + 1);
  const ColourEntry* used = byName<ColourEntry>(ft->colours, u"Used colour");
  const HatchEntry* hatch = byName<HatchEntry>(ft->hatches, u"Used hatch");
  ASSERT_NE(used, nullptr);
  ASSERT_NE(hatch, nullptr);
  EXPECT_NE(used->id, 40);  // renumbered: 40 is the front's own colour
  EXPECT_EQ(byName<ColourEntry>(ft->colours, u"Spare colour"), nullptr);
  EXPECT_EQ(byName<HatchEntry>(ft->hatches, u"Spare hatch"), nullptr);
  Handle layers = nullptr;
  docGetLayerList(target, &layers);
  bool sawSolid = false, sawHatch = false;
  for (Handle h = objRecord(layers)->firstChild; h; h = objNext(h)) {
    const FillDescriptor& fill = objRecord(h)->fill;
    if (fill.kind == kFillSolid) {
      sawSolid = true;
      EXPECT_EQ(fill.colour.model, used->id);
    }
    if (fill.kind == kFillHatch) {
      sawHatch = true;
      EXPECT_EQ(fill.pattern.patternId, hatch->id);
    }
  }
  EXPECT_TRUE(sawSolid);
  EXPECT_TRUE(sawHatch);
}

// The format of an inserted text box comes along with tab stops of its own;
// the front document's format of the same name keeps its own.
TEST_F(Insert, AnInsertedFormatBringsItsTabStops) {
  txtInstallModelNeighbours();
  const TabStops theirs = {{12.0f, TabLeft}, {30.0f, TabRight}, {55.5f, TabDecimal}};
  const TabStops ours = {{8.0f, TabRight}};
  auto addFormat = [](HWND w, const TabStops& tabs) {
    NamedEntry e{};
    tblInitNamedEntry(&e, u"Tabbed");
    e.id = 2;
    txtSetAttributeBlockTabs(&e.textAttributes, std::make_unique<TabStops>(tabs));
    EXPECT_TRUE(tblAppendNamedEntry(docTablesOf(w), &e));
    txtSetAttributeBlockTabs(&e.textAttributes, nullptr);
    objResetFill(&e.fill);
  };
  HWND w = openDocument(1);
  addFormat(w, theirs);
  docSetLayerList(w, layerOf(u"__Redlining__", {objNewTextBox(2)}));
  const std::string path = testing::TempDir() + "formats.dyo";
  FileStream* out = nullptr;
  ASSERT_EQ(fsNewStream(&out, pathFromUtf8(path).c_str()), resOk);
  ASSERT_EQ(fsOpen(out, kOpenWrite, true), resOk);
  ASSERT_EQ(dfileWriteObjectTree(out, w, nullptr), resOk);
  fsClose(out);
  fsDisposeStream(out);

  HWND target = front();
  addFormat(target, ours);
  ASSERT_EQ(insert(path, {u"__Redlining__"}, nullptr), resOk);
  const AttributeTableSet* ft = tables(target);
  const NamedEntry* own = byName<NamedEntry>(ft->namedEntries, u"Tabbed");
  const NamedEntry* inserted = byName<NamedEntry>(ft->namedEntries, u"Tabbed-1");
  ASSERT_NE(own, nullptr);
  ASSERT_NE(inserted, nullptr);
  EXPECT_TRUE(txtSameTabStops(txtAttributeBlockTabs(&own->textAttributes), &ours));
  EXPECT_TRUE(txtSameTabStops(txtAttributeBlockTabs(&inserted->textAttributes), &theirs));
  Handle layers = nullptr;
  docGetLayerList(target, &layers);
  Handle box = objRecord(layers)->firstChild;
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(objKindOf(box), ObjKindTextBox);
  EXPECT_EQ(objAs<TextBoxObject>(box)->namedEntryId, inserted->id);
}

}  // namespace
