// Native documents of versions 768 to 1279, laid out by the builder from the
// format's tables and opened through the native opener: settings, tables,
// the object list with its markers and its recovery, and broken files.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/docfile_fixture.h"
#include "tests/viewer/docfile/old_document_builder.h"
#include "viewer/base/globals.h"
#include "viewer/doc/document.h"
#include "viewer/doc/table_ops.h"
#include "viewer/docfile/body_v768.h"
#include "viewer/docfile/byte_order.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/old_tables.h"
#include "viewer/model/identity.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/raster/colortable.h"
#include "viewer/raster/pixmap.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/header.h"
#include "viewer/docfile/insert.h"
#include "viewer/docfile/opener.h"
#include "viewer/base/strings16.h"
#include "viewer/base/winpath.h"
#include "viewer/model/layers.h"
#include "viewer/model/neighbours.h"

using docfile_test::StreamCloser;
using namespace old_doc;

namespace {

uint32_t sizeFor(int16_t kind, int32_t n) { return objRecordSize(kind, n) - 8; }

Bytes polyline(const Common& c, int n, bool threeD = false, Ids ids = {}) {
  std::vector<std::vector<float>> points;
  for (int i = 0; i <= n; ++i) points.push_back({float(i), float(i * 2), float(i * 3)});
  return record(ObjKindPolyline, c.colour, pointData(c, threeD, points, std::vector<Ids>(n, ids), nullptr),
                sizeFor(ObjKindPolyline, n));
}

Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes b;
  for (const Bytes& p : parts) b.insert(b.end(), p.begin(), p.end());
  return b;
}

class OldDocument : public doc_test::DocTest {
 public:
  HWND openForOpener(int n) { return openDocument(n); }

 protected:
  // The layer list as the file has it (normalising has its own test).
  Result load(HWND w, const Bytes& bytes) {
    FileStream* s = docfile_test::streamOf("old.dyo", bytes);
    StreamCloser closer{s};
    return dfileOpenNativeDocument(w, s, false);
  }
  Handle objects(HWND w) {
    Handle list = nullptr;
    docGetLayerList(w, &list);
    return list;
  }
  std::vector<Handle> listOf(Handle h) {
    std::vector<Handle> v;
    for (; h; h = objRecord(h)->next) v.push_back(h);
    return v;
  }
};

// ---- byte order and settings ----

TEST(OldByteOrder, PenRecordsConvertWholeRecordsOnly) {
  Bytes b = penBlock({{1, "a"}, {2, "b"}, {3, "c"}});
  b.insert(b.end(), {0x00, 0x00, 0x00, 0x09});  // a partial record
  dfileSwapOldPenBytes(b.data(), b.size());
  for (int i = 0; i < 3; ++i) {
    int32_t id;
    std::memcpy(&id, b.data() + i * 84, 4);
    EXPECT_EQ(id, i + 1);
    EXPECT_EQ(b[i * 84 + 4], 'a' + i);  // names stay
  }
  EXPECT_EQ(b[252 + 3], 0x09);
}

TEST(OldByteOrder, VaryingRecordsStopAtLengthsAndCountsThatDoNotFit) {
  // Two view records: the first with two sub-records, the second claiming
  // more sub-records than its length holds.
  Bytes b(348 + 72 + 348, 0);
  put32(b, 0, 348 + 72);
  put32(b, 312, 2);
  put32(b, 348, 7);
  put32(b, 384, 8);
  put32(b, 420, 348);
  put32(b, 420 + 312, 1);  // one entry would need 36 more bytes
  put32(b, 420 + 292, 5);
  dfileSwapOldViewBytes(b.data(), b.size(), false);
  uint32_t v[4];
  std::memcpy(&v[0], b.data() + 348, 4);
  std::memcpy(&v[1], b.data() + 384, 4);
  std::memcpy(&v[2], b.data() + 420 + 292, 4);
  std::memcpy(&v[3], b.data() + 420 + 312, 4);
  EXPECT_EQ(v[0], 7u);
  EXPECT_EQ(v[1], 8u);
  EXPECT_EQ(v[2], 5u);
  EXPECT_EQ(v[3], 0x01000000u);  // the count that does not fit is left in file order
  // And back to file order.
  dfileSwapOldViewBytes(b.data(), b.size(), true);
  EXPECT_EQ(b[3 + 348], 7);
  EXPECT_EQ(b[3], (348 + 72) & 0xFF);
  // A length of 0 ends the walk at once.
  Bytes z(400, 0);
  z[7] = 1;
  dfileSwapOldObjectDataBytes(z.data(), z.size(), false);
  EXPECT_EQ(z[7], 1);
}

class OldSettings : public OldDocument {
 protected:
  DocumentSettings read(const Bytes& file, bool is768, Result* r) {
    FileStream* s = docfile_test::openedStreamOf("settings.dyo", file);
    StreamCloser closer{s};
    DocumentSettings out{};
    std::memset(&out, 0xAA, sizeof out);
    *r = is768 ? dfileReadOldSettingsV768(s, &out) : dfileReadOldSettingsV1024(s, &out);
    return out;
  }
  static uint16_t at16(const DocumentSettings& s, size_t at) {
    uint16_t v;
    std::memcpy(&v, reinterpret_cast<const uint8_t*>(&s) + at, 2);
    return v;
  }
};

TEST_F(OldSettings, FieldsConvertAndMap) {
  struct Case {
    uint16_t at76;
    uint16_t expected;
  };
  for (Case c : {Case{1, 0}, Case{2, 512}, Case{3, 1024}, Case{7, 7}}) {
    Bytes f(668, 0);
    put16(f, 512 + 76, c.at76);
    put16(f, 512 + 16, 0xFF00), put16(f, 512 + 18, 0x8000), put16(f, 512 + 20, 0x0000);
    put16(f, 640 + 8, 0x1234);  // record 180: the settings colour
    put32(f, 552, 0x40A00000);  // record 40: 5.0
    Result r;
    const DocumentSettings s = read(f, false, &r);
    ASSERT_EQ(r, resOk);
    EXPECT_EQ(at16(s, 76), c.expected);
    EXPECT_EQ(s.grid.colours[0].colour.red, 255);
    EXPECT_EQ(s.grid.colours[0].colour.green, 128);
    EXPECT_EQ(s.grid.colours[0].colour.blue, 0);
    EXPECT_EQ(s.colour.colour.red, 0x12);
    EXPECT_FLOAT_EQ(s.view.originX, 5.0f);
    EXPECT_EQ(at16(s, 192), 4);  // 0 becomes 4
    EXPECT_EQ(s.byteOption, 0);
  }
}

TEST_F(OldSettings, Word664GivesTheFlagAnd768Count) {
  Bytes f(668, 0);
  put32(f, 664, 9);
  put16(f, 512 + 72, 0x0200);
  Result r;
  DocumentSettings s = read(f, true, &r);
  ASSERT_EQ(r, resOk);
  EXPECT_EQ(at16(s, 192), 9);
  EXPECT_EQ(s.byteOption, 1);
  EXPECT_EQ(s.view.displayOptions, 1);
  EXPECT_EQ(s.view.reserved, 0);
  // 1024 keeps bytes 72-75 as stored and reads 192 from the record.
  s = read(f, false, &r);
  EXPECT_EQ(s.byteOption, 1);
  EXPECT_EQ(s.view.displayOptions, 0x02);
  // Cut before the flag word: the read fails and the flag is 0.
  f.resize(667);
  s = read(f, true, &r);
  EXPECT_NE(r, resOk);
  EXPECT_EQ(s.byteOption, 0);
}

// ---- tables ----

TEST_F(OldDocument, PensLineStylesAndCgmNamesConvert) {
  HWND w = openDocument();
  Document d(768, false);
  Pen pen{6, "Thin"};
  pen.channels[0] = 0xFF00, pen.channels[1] = 0x8000, pen.lineStyle = 5;
  d.block(kOldDirPens, penBlock({pen}));
  d.block(kOldDirLineStyles, lineStyleBlock({{6, "Dotted"}, {5, "five"}, {20, "CGM_Chain_Line"},
                                             {21, "CGM_Dot"}, {22, "CGM_Other"}, {23, "cgm_dot"}, {30, "plain"}}));
  Common c;
  d.objects(cat({polyline(c, 1, false, {6, 5, -256}), marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  AttributeTableSet* t = tables(w);
  const PenEntry* p = tblEntryAt<PenEntry>(t->pens, tblIndexOfId<PenEntry>(t->pens, 6));
  ASSERT_TRUE(p);
  EXPECT_EQ(p->displayColour.red, 255);
  EXPECT_EQ(p->displayColour.green, 128);
  EXPECT_EQ(p->lineStyleId, 7);  // through the map
  struct Case {
    int32_t id;
    const char16_t* name;
  };
  for (Case k : {Case{8, u"Dotted"}, Case{7, u"five"}, Case{12, u"CGM_Chain_Line"}, Case{4, u"CGM_Dot"}, Case{32, u"cgm_dot"},
                 Case{31, u"CGM_Other"}, Case{39, u"plain"}}) {
    const int32_t i = tblIndexOfId<LineStyleEntry>(t->lineStyles, k.id);
    ASSERT_GE(i, 0) << k.id;
    EXPECT_TRUE(tblNamesEqual(tblEntryAt<LineStyleEntry>(t->lineStyles, i)->name, k.name)) << k.id;
  }
  Handle line = objRecord(objects(w))->firstChild ? objRecord(objects(w))->firstChild : objects(w);
  EXPECT_EQ(static_cast<PointElement*>(objGetElement(line, 0))->stroke.lineStyleId, 7);
}

TEST_F(OldDocument, LineStyleMapSwapsIdsInObjectsAndPens) {
  HWND w = openDocument();
  Handle map = nullptr;
  const LineStyleMapPair pairs[] = {{5, 7}, {7, 5}};
  ASSERT_EQ(memNewHandleFromPtr(pairs, &map, sizeof pairs), resOk);
  Handle a = doc_test::makeLine(1, 5), b = doc_test::makeLine(1, 7);
  Handle list = doc_test::makeList({a, b});
  AttributeTableSet* t = tables(w);
  tblAppendEntry(&t->pens, doc_test::userPen(9, u"p"));
  tblEntries<PenEntry>(t->pens)[tblIndexOfId<PenEntry>(t->pens, 9)].lineStyleId = 5;
  tblApplyLineStyleMap(map, list, t);
  EXPECT_EQ(static_cast<PointElement*>(objGetElement(a, 0))->stroke.lineStyleId, 7);
  EXPECT_EQ(static_cast<PointElement*>(objGetElement(b, 0))->stroke.lineStyleId, 5);
  EXPECT_EQ(tblEntries<PenEntry>(t->pens)[tblIndexOfId<PenEntry>(t->pens, 9)].lineStyleId, 7);
  memDisposeHandle(map);
  doc_test::deleteList(&list);
}

TEST_F(OldDocument, ShiftJisBackgroundLayerNameIsRecognised) {
  const Bytes sjis = {0x83, 0x6F, 0x83, 0x62, 0x83, 0x4E, 0x83, 0x4F, 0x83, 0x89, 0x83, 0x45, 0x83, 0x93, 0x83, 0x68};
  for (bool yes : {true, false}) {
    Document d(1024, false);
    Bytes layer = yes ? sjis : Bytes{'L', 'a', 'y', 'e', 'r'};
    layer.resize(36, 0);
    d.block(kOldDirLayers, layer);
    FileStream* s = docfile_test::openedStreamOf("bg.dyo", d.build());
    StreamCloser closer{s};
    EXPECT_EQ(dfileIsBackgroundNamedV1024(s), yes);
  }
  // An empty layer block names nothing.
  Document d(768, false);
  d.block(kOldDirLayers, {});
  FileStream* s = docfile_test::openedStreamOf("bg0.dyo", d.build());
  StreamCloser closer{s};
  EXPECT_FALSE(dfileIsBackgroundNamedV768(s));
}

TEST_F(OldDocument, ReservedWordOrBlocksOutsideTheFileLeaveTheDocumentsTables) {
  HWND w = openDocument();
  const uint32_t pensBefore = tblEntryCount<PenEntry>(tables(w)->pens);
  Document d(768, false);
  d.setWord(kOldDirPens, 5000);  // past the end
  d.setWord(kOldDirPens + 1, 84);
  d.objects(cat({polyline(Common{}, 1), marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  EXPECT_EQ(tblEntryCount<PenEntry>(tables(w)->pens), pensBefore);
  EXPECT_TRUE(objects(w));
  // A set reserved word: the layout does not match, nothing is read and the
  // document is refused.
  HWND w2 = openDocument(2);
  Document e(768, false);
  e.setWord(kOldDirReserved, 1);
  e.objects(cat({polyline(Common{}, 1), marker(kOldListEnd)}));
  ASSERT_EQ(load(w2, e.build()), resHeaderMismatch);
  EXPECT_FALSE(objects(w2));
}

// ---- the object list ----

OldDocument* gInserting = nullptr;

// The "__Redlining__" layer of a 768 and of a 1024 file goes into the front
// document; the file's other layer stays out.
TEST_F(OldDocument, LayersOfVersions768And1024InsertIntoTheFrontDocument) {
  gInserting = this;
  docfile_test::installOpenerWindows([](bool) { return gInserting->openForOpener(9); });
  for (const uint32_t version : {768u, 1024u}) {
    SCOPED_TRACE(version);
    Document d(version, false);
    Bytes layers;
    for (const char* name : {"Walls", "__Redlining__"}) {
      name32(layers, name);
      be32(layers, 1);
    }
    d.block(kOldDirLayers, layers);
    const auto layer = [](uint32_t id, const char* name) {
      return record(ObjKindLayer, 0, layerData(id, name, 0, 0, 0), sizeFor(ObjKindLayer, 0));
    };
    d.objects(cat({layer(3, "Walls"), marker(kOldChildList), polyline(Common{}, 1), marker(kOldListEnd),
                   layer(4, "__Redlining__"), marker(kOldChildList), polyline(Common{}, 2), polyline(Common{}, 3),
                   marker(kOldListEnd), marker(kOldListEnd)}));
    FileStream* file = docfile_test::streamOf("markup.dyo", d.build());
    StreamCloser closer{file};

    HWND front = openDocument(2);
    Handle own = doc_test::makeLayer({});
    wstrCopyMax(u"__Redlining__", objAs<LayerObject>(own)->name, kLayerNameLength - 1);
    docSetLayerList(front, own);
    LayerNameEntry wanted{};
    wstrCopyMax(u"__Redlining__", wanted.name, kLayerNameLength - 1);
    Handle request = nullptr;
    ASSERT_EQ(memNewHandleFromPtr(&wanted, &request, sizeof wanted), resOk);
    EXPECT_EQ(dfileInsertDocument(file, request, 0, nullptr), resOk);
    memDisposeHandle(request);
    const auto v = listOf(objects(front));
    ASSERT_EQ(v.size(), 1u);  // poured into the document's own markup layer
    const auto children = listOf(objRecord(v[0])->firstChild);
    ASSERT_EQ(children.size(), 2u);
    EXPECT_EQ(objRecord(children[0])->elementCount + objRecord(children[1])->elementCount, 5);
  }
  dfileSetOpenerWindows(OpenerWindows{});
}

TEST_F(OldDocument, PolylineRecordFieldsReadBack) {
  HWND w = openDocument();
  Document d(768, false);
  Common c;
  c.id = 77, c.display = 1, c.miter = 0, c.cap = 2, c.join = 1, c.overprint = 1;
  const Bytes plain = polyline(c, 3);
  EXPECT_EQ(plain.size(), 12u + 18 + 8 + 3 * 14);
  c.colour = true;
  const Bytes filled = polyline(c, 3);
  EXPECT_EQ(filled.size(), plain.size() + 24);
  d.objects(cat({plain, filled, marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = listOf(objects(w));
  ASSERT_EQ(v.size(), 2u);
  for (Handle h : v) {
    const auto* o = objAs<PointObject>(h);
    EXPECT_EQ(o->base.id, 77u);
    EXPECT_EQ(o->base.lockFlags, 1);
    EXPECT_EQ(o->base.lineEnds[0], 2);
    EXPECT_EQ(o->base.lineEnds[1], 1);
    EXPECT_EQ(o->base.lineEnds[2], 4);  // miter 0 reads as 4
    EXPECT_EQ(o->base.elementCount, 3);
    EXPECT_FLOAT_EQ(static_cast<PointElement*>(objGetElement(h, 2))->point.y, 6.0f);
    EXPECT_FLOAT_EQ(static_cast<PointElement*>(objGetElement(h, 2))->point.z, 0.0f);
  }
  EXPECT_EQ(objAs<PointObject>(v[0])->base.fill.kind, kFillNone);
  EXPECT_EQ(objAs<PointObject>(v[1])->base.fill.kind, kFillSolid);
}

TEST_F(OldDocument, ChildListsAttachToTheObjectBeforeThem) {
  HWND w = openDocument();
  Document d(768, false);
  const Bytes group = record(ObjKindGroup, 0, groupData(5, {}), sizeFor(ObjKindGroup, 0));
  d.objects(cat({marker(kOldChildList), polyline(Common{}, 1), marker(kOldListEnd),  // nothing to take it
                 polyline(Common{}, 2), marker(kOldChildList), polyline(Common{}, 1), marker(kOldListEnd),
                 group, marker(kOldChildList), polyline(Common{}, 1), polyline(Common{}, 1), marker(kOldListEnd),
                 marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = listOf(objects(w));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(objRecord(v[0])->attachments, 1);
  EXPECT_EQ(listOf(objRecord(v[0])->firstChild).size(), 1u);
  EXPECT_EQ(objRecord(objRecord(v[0])->firstChild)->parent, v[0]);
  EXPECT_EQ(objRecord(v[1])->kind, ObjKindGroup);
  EXPECT_EQ(objRecord(v[1])->attachments, 0);
  EXPECT_EQ(listOf(objRecord(v[1])->firstChild).size(), 2u);
}

TEST_F(OldDocument, DamagedHeadersAndMismatchedRecordsAreSkipped) {
  HWND w = openDocument();
  Document d(768, false);
  Bytes bad = polyline(Common{}, 2);
  put16(bad, 0, 20);  // kind 20
  Bytes mismatch = polyline(Common{}, 2);
  put32(mismatch, 8, sizeFor(ObjKindPolyline, 2) + 14);  // stored size of another count
  Bytes shortRect = record(ObjKindRectangle, 0,
                           pointData(Common{}, false, {{0, 0}, {1, 0}, {1, 1}}, {{}, {}}, nullptr),
                           sizeFor(ObjKindRectangle, 2));
  Common one;
  one.id = 1;
  Common two;
  two.id = 2;
  Bytes huge = polyline(Common{}, 1);
  put32(huge, 4, 100000);  // data beyond the file
  Bytes wrap = polyline(Common{}, 1);
  put32(wrap, 4, 0xFFFFFFFF);
  Bytes empty = polyline(Common{}, 1);
  put32(empty, 4, 0);
  d.objects(cat({polyline(one, 1), bad, mismatch, shortRect, huge, wrap, empty, polyline(two, 1)}));  // no end marker
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = listOf(objects(w));
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(objRecord(v[0])->id, 1u);
  EXPECT_EQ(objRecord(v[1])->id, 2u);
}

TEST_F(OldDocument, DataBlocksBecomeIdentities) {
  HWND w = openDocument();
  Document d(1024, false);
  Common a;
  a.dataBlock = dataBlock(42, 1, 0, "Valve", {});
  Common b;
  b.dataBlock = dataBlock(0, 0, 1, "", {1, 2, 3});
  Common cut;
  cut.dataBlock = dataBlock(1, 0, 0, "x", {});
  Bytes cutRecord = polyline(cut, 1);
  put32(cutRecord, 12 + 4, 49);  // one byte more than the record holds
  d.objects(cat({polyline(a, 1), polyline(b, 1), cutRecord, marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = listOf(objects(w));
  ASSERT_EQ(v.size(), 2u);
  Handle ia = objRecord(v[0])->identity, ib = objRecord(v[1])->identity;
  ASSERT_TRUE(ia && ib);
  char16_t text[64];
  ASSERT_TRUE(objGetIdString(ia, text, 64));
  EXPECT_EQ(std::u16string(text), u"42");
  ASSERT_TRUE(objGetNameString(ia, text, 64));
  EXPECT_EQ(std::u16string(text), u"Valve");
  EXPECT_EQ(objIdentityRecord(ia)->flags & 1, 1u);
  EXPECT_LT(objFindNamedAttribute(ia, u"$datastring"), 0);
  EXPECT_LT(objFindNamedAttribute(ia, u"$databin"), 0);
  NamedAttribute attr{};
  ASSERT_TRUE(objGetNamedAttribute(ib, u"$databin", &attr));
  EXPECT_EQ(memGetHandleSize(attr.value.handle), 3u);
}

TEST_F(OldDocument, EllipsesIn2dAnd3dAndKindsA3dDocumentCannotHold) {
  HWND w = openDocument();
  Document d(768, false);
  d.objects(cat({record(ObjKindEllipse, 0, ellipse2dData(Common{}, 1, 2, 360.0f, 90.0f, 5.0f, {{0, 90}, {90, 360}}, {}),
                        sizeFor(ObjKindEllipse, 2)),
                 marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = listOf(objects(w));
  ASSERT_EQ(v.size(), 1u);
  EXPECT_FLOAT_EQ(objAs<EllipseObject>(v[0])->rotation, 0.0f);
  EXPECT_FLOAT_EQ(objAs<EllipseObject>(v[0])->centre.y, 2.0f);
  EXPECT_FLOAT_EQ(static_cast<ArcElement*>(objGetElement(v[0], 1))->endAngle, 360.0f);

  HWND w3 = openDocument(2);
  Document e(768, true);
  Bytes thread = record(ObjKindInternalThread, 0,
                        ellipse2dData(Common{}, 1, 2, 0, 90, 5, {{0, 360}}, {}), sizeFor(ObjKindInternalThread, 1));
  e.objects(cat({thread, polyline(Common{}, 1, true), marker(kOldListEnd)}));
  ASSERT_EQ(load(w3, e.build()), resOk);
  const auto v3 = listOf(objects(w3));
  ASSERT_EQ(v3.size(), 1u);
  EXPECT_EQ(objRecord(v3[0])->kind, ObjKindPolyline);
  EXPECT_FLOAT_EQ(objAs<PointObject>(v3[0])->start.z, 0.0f);
  EXPECT_FLOAT_EQ(static_cast<PointElement*>(objGetElement(v3[0], 0))->point.z, 3.0f);
}

TEST_F(OldDocument, PlacedDocumentRecordsDecodeInsteadOfEndingTheRead) {
  HWND w = openDocument();
  Document d(768, false);
  Bytes data = commonPart(Common{}, 0);
  for (int i = 0; i < 3; ++i) be32(data, 7);
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) bef(data, f);  // y1, x1, y2, x2
  for (int i = 0; i < 16; ++i) bef(data, i % 5 == 0 ? 1.0f : 0.0f);
  data.resize(data.size() + 2 + 2 + 4 + 4 + 4, 0);
  Common one;
  one.id = 3;
  d.objects(cat({record(ObjKindPlacedDocument, 0, data, sizeFor(ObjKindPlacedDocument, 0)), polyline(one, 1),
                 record(ObjKindPlacedDocument, 0, data, sizeFor(ObjKindPlacedDocument, 0)), marker(kOldListEnd)}));
  testing::internal::CaptureStderr();
  ASSERT_EQ(load(w, d.build()), resOk);
  // Said once for the file, not per object, and never silently.
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("old.dyo: 2 placed documents are left out"), std::string::npos) << said;
  EXPECT_EQ(said.find("placed document", said.find("placed document") + 1), std::string::npos) << said;
  const auto v = listOf(objects(w));
  ASSERT_EQ(v.size(), 3u);
  const auto* p = objAs<PlacedDocumentObject>(v[0]);
  EXPECT_EQ(p->base.kind, ObjKindPlacedDocument);
  EXPECT_FLOAT_EQ(p->frame.yMin, 1.0f);
  EXPECT_FLOAT_EQ(p->frame.xMax, 4.0f);
  EXPECT_EQ(p->source, nullptr);
  EXPECT_EQ(objRecord(v[1])->id, 3u);
}

// A record's element count is taken up to the model's 2^24 elements and
// one past it drops the record, as any count its record cannot hold; the
// read goes on. A placed document reads no elements, so its count word
// alone decides: 2^24 keeps the object, 2^24 + 1 drops it (before, it ended
// the read as out of memory).
TEST_F(OldDocument, ElementCountsAtTheModelsCap) {
  Bytes data = commonPart(Common{}, 0);
  for (int i = 0; i < 3; ++i) be32(data, 7);
  for (float f : {1.0f, 2.0f, 3.0f, 4.0f}) bef(data, f);
  for (int i = 0; i < 16; ++i) bef(data, i % 5 == 0 ? 1.0f : 0.0f);
  data.resize(data.size() + 2 + 2 + 4 + 4 + 4, 0);
  const uint32_t cap = static_cast<uint32_t>(kMaxElementCount);
  int window = 1;
  for (const uint32_t n : {cap, cap + 1}) {
    SCOPED_TRACE(n);
    put32(data, 14, n);  // the element count
    Common after;
    after.id = 5;
    Document d(768, false);
    d.objects(cat({record(ObjKindPlacedDocument, 0, data, sizeFor(ObjKindPlacedDocument, 0)), polyline(after, 1),
                   marker(kOldListEnd)}));
    HWND w = openDocument(window++);
    testing::internal::CaptureStderr();
    const Result r = load(w, d.build());
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(r, resOk);
    const auto v = listOf(objects(w));
    ASSERT_EQ(v.size(), n == cap ? 2u : 1u);
    EXPECT_EQ(objRecord(v.front())->kind, n == cap ? ObjKindPlacedDocument : ObjKindPolyline);
    EXPECT_EQ(objRecord(v.back())->id, 5u);
  }
}

TEST_F(OldDocument, LayersReadTheirNamesAndChildren) {
  HWND w = openDocument();
  Document d(1024, false);
  d.objects(cat({record(ObjKindLayer, 0, layerData(3, "Walls", 0xFF00, 0x8000, 0), sizeFor(ObjKindLayer, 0)),
                 marker(kOldChildList), polyline(Common{}, 1), marker(kOldListEnd), marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = listOf(objects(w));
  ASSERT_EQ(v.size(), 1u);
  const auto* layer = objAs<LayerObject>(v[0]);
  EXPECT_EQ(std::u16string(layer->name), u"Walls");
  EXPECT_EQ(layer->visible, 1);
  EXPECT_EQ(layer->printable, 1);
  uint16_t rgb[3];
  std::memcpy(rgb, reinterpret_cast<const uint8_t*>(layer) + offsetof(LayerObject, reserved), sizeof rgb);
  EXPECT_EQ(rgb[0], 255);
  EXPECT_EQ(rgb[1], 128);
  EXPECT_EQ(rgb[2], 0);
  EXPECT_EQ(layer->base.attachments, 0);
  EXPECT_EQ(listOf(layer->base.firstChild).size(), 1u);
}

TEST_F(OldDocument, RasterPixelsFollowTheirRecordAsTiff) {
  for (const uint16_t format : {uint16_t{0}, uint16_t{0x80}}) {
    SCOPED_TRACE(format);
    HWND w = openDocument(format ? 2 : 1);
    Document d(1024, false);
    Common one;
    one.id = 9;
    d.objects(cat({rasterWithTiff(1024, sizeFor(ObjKindRaster, 0), format), polyline(one, 1), marker(kOldListEnd)}));
    ASSERT_EQ(load(w, d.build()), resOk);
    const auto v = listOf(objects(w));
    ASSERT_EQ(v.size(), 2u);
    auto* r = objAs<RasterObject>(v[0]);
    ASSERT_EQ(r->base.kind, ObjKindRaster);
    ASSERT_TRUE(r->pixMap);
    DeviceRect bounds{};
    ASSERT_EQ(imgGetPixMapBounds(r->pixMap, &bounds), resOk);
    EXPECT_EQ(bounds.right - bounds.left, 2);
    EXPECT_FLOAT_EQ(r->position.y, 2.0f);
    EXPECT_EQ(objRecord(v[1])->id, 9u);
    // Bit 7 of the format: white is the image's clear colour.
    ColorTable table = imgGetPixMapColorTable(r->pixMap);
    ASSERT_TRUE(table);
    bool whiteMarked = false;
    for (int32_t i = 0; i < imgGetColorCount(table); ++i) {
      ColorQuad c{};
      imgGetColorTableEntry(table, i, &c);
      if (c.red == 255 && c.green == 255 && c.blue == 255) whiteMarked = c.fourth == 255;
    }
    EXPECT_EQ(whiteMarked, format != 0);
    // The fixture's hooks dispose of its own pixel maps only.
    imgDisposePixMap(&r->pixMap);
    r->pixMap = nullptr;
  }
}

TEST_F(OldDocument, SavedAs1536ReopensEqual) {
  HWND w = openDocument();
  Document d(1024, false);
  Common c;
  c.id = 4;
  c.colour = true;
  d.objects(cat({record(ObjKindLayer, 0, layerData(3, "Walls", 0, 0, 0), sizeFor(ObjKindLayer, 0)),
                 marker(kOldChildList), polyline(c, 3),
                 record(ObjKindEllipse, 0, ellipse2dData(Common{}, 1, 2, 30.0f, 90.0f, 5.0f, {{0, 360}}, {}),
                        sizeFor(ObjKindEllipse, 1)),
                 marker(kOldListEnd), marker(kOldListEnd)}));
  ASSERT_EQ(load(w, d.build()), resOk);
  const std::string path = testing::TempDir() + "old-saved.dyo";
  FileStream* s = docfile_test::streamOf("old-saved.dyo", {});
  {
    StreamCloser closer{s};
    ASSERT_EQ(fsOpen(s, kOpenWrite, true), resOk);
    ASSERT_EQ(dfileWriteObjectTree(s, w, nullptr, 1536), resOk);
  }
  HWND again = openDocument(2);
  {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_TRUE(f);
    Bytes bytes;
    for (int ch; (ch = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<uint8_t>(ch));
    std::fclose(f);
    ASSERT_EQ(load(again, bytes), resOk);
  }
  const auto a = listOf(objects(w)), b = listOf(objects(again));
  ASSERT_EQ(a.size(), 1u);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(std::u16string(objAs<LayerObject>(a[0])->name), std::u16string(objAs<LayerObject>(b[0])->name));
  const auto ca = listOf(objRecord(a[0])->firstChild), cb = listOf(objRecord(b[0])->firstChild);
  ASSERT_EQ(ca.size(), 2u);
  ASSERT_EQ(cb.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(objRecord(ca[i])->kind, objRecord(cb[i])->kind);
    EXPECT_EQ(objRecord(ca[i])->id, objRecord(cb[i])->id);
    EXPECT_EQ(objRecord(ca[i])->elementCount, objRecord(cb[i])->elementCount);
    EXPECT_EQ(objRecord(ca[i])->fill.kind, objRecord(cb[i])->fill.kind);
  }
  for (int32_t i = 0; i < 3; ++i) {
    const auto* ea = static_cast<PointElement*>(objGetElement(ca[0], i));
    const auto* eb = static_cast<PointElement*>(objGetElement(cb[0], i));
    EXPECT_FLOAT_EQ(ea->point.x, eb->point.x);
    EXPECT_EQ(ea->stroke.penId, eb->stroke.penId);
  }
  EXPECT_FLOAT_EQ(objAs<EllipseObject>(ca[1])->rotation, objAs<EllipseObject>(cb[1])->rotation);
  EXPECT_FLOAT_EQ(objAs<EllipseObject>(ca[1])->radius, objAs<EllipseObject>(cb[1])->radius);
}

// Cut at every offset, a file of either version never crashes and never
// gives more objects than the whole file holds.
#if defined(__SANITIZE_ADDRESS__)
#define QUORVEL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUORVEL_ASAN 1
#endif
#endif

// A record whose object cannot be allocated ends the read with the memory
// code. The record claims as many elements as it has bytes (4 MiB): the
// object wants about 25 times that, which a child process whose address
// space may grow by only 48 MiB cannot have, while the record itself fits.
TEST_F(OldDocument, ARecordWhoseObjectCannotBeAllocatedEndsTheRead) {
#ifdef QUORVEL_ASAN
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit leaves";
#else
  constexpr uint32_t kBytes = 4u << 20;
  Bytes data = pointData(Common{}, false, {{0, 0}, {1, 1}}, {{}}, nullptr);
  data.resize(kBytes);
  put32(data, 14, kBytes);  // the element count
  Document d(768, false);
  d.objects(cat({polyline(Common{}, 1), record(ObjKindPolyline, 0, data, sizeFor(ObjKindPolyline, 1)),
                 marker(kOldListEnd)}));
  const Bytes bytes = d.build();
  // Unlimited, the record is read and found short: the polyline before it stays.
  HWND whole = openDocument(1);
  ASSERT_EQ(load(whole, bytes), resOk);
  EXPECT_EQ(listOf(objects(whole)).size(), 1u);

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    long pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (48u << 20);
    const rlimit limit{room, room};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    HWND w = openDocument(2);
    const Result r = load(w, bytes);
    _exit(r == resOutOfMemory ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the read did not end with the memory code";
#endif
}

TEST_F(OldDocument, BrokenFilesNeverCrash) {
  const auto count = [](Handle list) {
    int32_t n = 0;
    for (Handle h = list; h; h = objRecord(h)->next) n += 1 + objListCount(objRecord(h)->firstChild);
    return n;
  };
  for (const uint32_t version : {768u, 1024u}) {
    SCOPED_TRACE(version);
    Document d(version, false);
    Pen pen{6, "Thin"};
    d.block(kOldDirPens, penBlock({pen}));
    d.block(kOldDirLineStyles, lineStyleBlock({{6, "Dotted"}}));
    Common c;
    c.dataBlock = dataBlock(1, 0, 0, "n", {5});
    d.objects(cat({record(ObjKindLayer, 0, layerData(3, "L", 0, 0, 0), sizeFor(ObjKindLayer, 0)),
                   marker(kOldChildList), polyline(c, 2), marker(kOldListEnd), polyline(Common{}, 1),
                   marker(kOldListEnd)}));
    const Bytes full = d.build();
    HWND whole = openDocument(1);
    ASSERT_EQ(load(whole, full), resOk);
    const int32_t all = count(objects(whole));
    ASSERT_EQ(all, 3);  // the layer, its polyline and the polyline after it
    for (size_t n = 0; n < full.size(); ++n) {
      HWND w = openDocument(int(n % 50) + 2);
      load(w, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
      EXPECT_LE(count(objects(w)), all) << n;
    }
  }
}

// Documents of version 768: child lists nest 65 deep below the top list
// and no deeper; a 66th is a read error.
TEST_F(OldDocument, ChildListsNestSixtyFiveDeep) {
  const Bytes group = record(ObjKindGroup, 0, groupData(5, {}), sizeFor(ObjKindGroup, 0));
  const Bytes line = polyline(Common{}, 1);
  for (const auto& [levels, reads] : {std::pair{65, true}, std::pair{66, false}}) {
    SCOPED_TRACE(levels);
    Bytes list;
    for (int i = 0; i < levels; ++i) {
      list.insert(list.end(), group.begin(), group.end());
      const Bytes m = marker(kOldChildList);
      list.insert(list.end(), m.begin(), m.end());
    }
    list.insert(list.end(), line.begin(), line.end());
    for (int i = 0; i <= levels; ++i) {
      const Bytes m = marker(kOldListEnd);
      list.insert(list.end(), m.begin(), m.end());
    }
    Document d(768, false);
    d.objects(list);
    HWND w = openDocument();
    const Result r = load(w, d.build());
    EXPECT_EQ(r == resOk, reads) << r;
    if (!reads) continue;
    Handle top = nullptr;
    docGetLayerList(w, &top);
    int depth = 0;
    Handle h = top;
    while (h && objRecord(h)->kind == ObjKindGroup) h = objRecord(h)->firstChild, ++depth;
    EXPECT_EQ(depth, levels);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(objRecord(h)->kind, ObjKindPolyline);
  }
}

}  // namespace
