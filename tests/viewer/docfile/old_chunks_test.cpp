// Native documents before version 768: the chunk stream laid out by the
// builder and opened through the native opener.

#include <gtest/gtest.h>

#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/docfile_fixture.h"
#include "tests/viewer/docfile/old_document_builder.h"
#include "viewer/doc/document.h"
#include "viewer/doc/table_ops.h"
#include "viewer/docfile/body_old.h"
#include "viewer/docfile/document_file.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"

using docfile_test::StreamCloser;
using namespace old_doc;

namespace {

class OldChunks : public doc_test::DocTest {
 protected:
  Result load(HWND w, const Bytes& bytes) {
    FileStream* s = docfile_test::streamOf("chunks.dyo", bytes);
    StreamCloser closer{s};
    return dfileOpenNativeDocument(w, s, true);
  }
  std::vector<Handle> listOf(Handle h) {
    std::vector<Handle> v;
    for (; h; h = objRecord(h)->next) v.push_back(h);
    return v;
  }
  Handle layers(HWND w) {
    Handle list = nullptr;
    docGetLayerList(w, &list);
    return list;
  }
  // The top of the tree as the file holds it: without the empty standard
  // layer and background that normalising adds to a list lacking them.
  std::vector<Handle> stored(HWND w) {
    std::vector<Handle> v;
    for (Handle h : listOf(layers(w))) {
      const auto* l = objAs<LayerObject>(h);
      const bool added = l->base.kind == ObjKindLayer && (l->type == kLayerStandard || l->type == kLayerBackground) &&
                         !l->base.firstChild;
      if (!added) v.push_back(h);
    }
    return v;
  }
};

TEST_F(OldChunks, Version610GetsTheStandardLayersItLacks) {
  HWND w = openDocument();
  ChunkDocument d(610);
  d.tag("LYST");
  d.common(0);
  d.raw(Bytes{'W', 'a', 'l', 'l', 's'});
  d.raw(Bytes(27 + 6 + 6 + 4 + 4, 0));
  d.line(11, 1, 0);
  d.tag("LYND");
  d.tag("FEND");
  ASSERT_EQ(load(w, d.build()), resOk);
  int standard = 0, background = 0;
  for (Handle h : listOf(layers(w))) {
    standard += objAs<LayerObject>(h)->type == kLayerStandard;
    background += objAs<LayerObject>(h)->type == kLayerBackground;
  }
  EXPECT_EQ(standard, 1);
  EXPECT_EQ(background, 1);
  EXPECT_EQ(stored(w).size(), 1u);
  EXPECT_NE(layGetCurrent(w), nullptr);
}

TEST_F(OldChunks, Version610KeepsItsLayersAndGroupsInDrawingOrder) {
  HWND w = openDocument();
  ChunkDocument d(610);
  d.tag("LYST");
  d.common(0);
  d.raw(Bytes{'W', 'a', 'l', 'l', 's'});
  d.raw(Bytes(27 + 6 + 6 + 4 + 4, 0));
  d.line(11, 1, 0);
  d.tag("GRST");
  d.line(12, 2, 5);
  d.line(13, 1, 9);
  d.tag("GEND");
  d.tag("GRST");  // an empty group goes
  d.tag("GEND");
  d.tag("LYND");
  d.tag("FEND");
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto top = stored(w);
  ASSERT_EQ(top.size(), 1u);
  const auto* layer = objAs<LayerObject>(top[0]);
  EXPECT_EQ(std::u16string(layer->name), u"Walls");
  const auto members = listOf(layer->base.firstChild);
  ASSERT_EQ(members.size(), 2u);
  // Stored last-drawn first: the group comes first in the file, last in the list.
  EXPECT_EQ(objRecord(members[0])->kind, ObjKindGroup);
  EXPECT_EQ(objRecord(members[1])->id, 11u);
  const auto grouped = listOf(objRecord(members[0])->firstChild);
  ASSERT_EQ(grouped.size(), 2u);
  EXPECT_EQ(objRecord(grouped[0])->id, 13u);
  EXPECT_EQ(objAs<PointObject>(grouped[1])->base.elementCount, 2);
  EXPECT_FLOAT_EQ(objAs<PointObject>(grouped[1])->start.x, 5.0f);
}

TEST_F(OldChunks, Version595LandsOnTheCurrentLayerWithNewIds) {
  HWND w = openDocument();
  ChunkDocument d(595);
  d.line(0, 1, 0);
  d.line(0, 1, 3);
  d.tag("FEND");
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = listOf(objRecord(layGetCurrent(w))->firstChild);
  ASSERT_EQ(v.size(), 2u);
  EXPECT_NE(objRecord(v[0])->id, 0u);
  EXPECT_NE(objRecord(v[0])->id, objRecord(v[1])->id);
}

TEST_F(OldChunks, NumbersBecomeTableEntriesCreatedOnce) {
  HWND w = openDocument();
  const uint32_t pens = tblEntryCount<PenEntry>(tables(w)->pens);
  ChunkDocument d(610);
  d.line(1, 2, 0, 7, 9, 33);
  d.line(2, 1, 0, 7, 4, -32768);
  d.tag("FEND");
  ASSERT_EQ(load(w, d.build()), resOk);
  AttributeTableSet* t = tables(w);
  EXPECT_EQ(tblEntryCount<PenEntry>(t->pens), pens + 1);
  const int32_t p = tblIndexOfId<PenEntry>(t->pens, 7);
  ASSERT_GE(p, 0);
  EXPECT_TRUE(tblNamesEqual(tblEntryAt<PenEntry>(t->pens, p)->name, u"Pen_7"));
  EXPECT_FLOAT_EQ(tblEntryAt<PenEntry>(t->pens, p)->width, 0.13f);
  const int32_t s = tblIndexOfId<LineStyleEntry>(t->lineStyles, 19);
  ASSERT_GE(s, 0);
  EXPECT_TRUE(tblNamesEqual(tblEntryAt<LineStyleEntry>(t->lineStyles, s)->name, u"Style_19"));
  const int32_t k = tblIndexOfId<DashEntry>(t->dashes, 33);
  ASSERT_GE(k, 0);
  EXPECT_TRUE(tblNamesEqual(tblEntryAt<DashEntry>(t->dashes, k)->name, u"Shadow_33"));
  const auto v = stored(w);
  ASSERT_EQ(v.size(), 2u);
  const auto* e = static_cast<PointElement*>(objGetElement(v[0], 0));  // the second stored
  EXPECT_EQ(e->stroke.lineStyleId, 7);
  EXPECT_EQ(e->stroke.dashId, -256);
  EXPECT_EQ(static_cast<PointElement*>(objGetElement(v[1], 1))->stroke.lineStyleId, 19);
}

TEST_F(OldChunks, UnknownChunksAreSkippedAndEllipsesNormalised) {
  HWND w = openDocument();
  ChunkDocument d(610);
  d.line(1, 1, 0);
  d.tag("ABCD", 3);
  d.raw({1, 2, 3, 4, 5});
  d.tag("ELLI", 1);
  d.common(2);
  d.f32(1), d.f32(2), d.f32(370.0f), d.f32(35.0f), d.f32(4.0f);
  d.f32(0), d.f32(90);
  d.ids(1, 1, -32768);
  d.line(3, 1, 0);
  d.tag("FEND");
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = stored(w);
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(objRecord(v[0])->id, 3u);
  const auto* e = objAs<EllipseObject>(v[1]);
  EXPECT_FLOAT_EQ(e->inclination, 35.26667f);
  EXPECT_FLOAT_EQ(e->rotation, 10.0f);
  EXPECT_EQ(objRecord(v[2])->id, 1u);
}

TEST_F(OldChunks, BezierPenMinusOneFillsAndAnOpenEndSegmentGoes) {
  HWND w = openDocument();
  ChunkDocument d(610);
  d.tag("BEZI", 2);
  d.common(1);
  for (float f : {0.f, 0.f, 4.f, 0.f, 1.f, 1.f, 3.f, 1.f}) d.f32(f);
  d.u16(1), d.u16(0);
  d.ids(-1, -40, -32768);  // fill of tint 0.4
  for (float f : {4.f, 0.f, 8.f, 0.f, 5.f, 1.f, 7.f, 1.f}) d.f32(f);
  d.u16(0), d.u16(0xFFFF);  // type -1
  d.ids(1, 1, -32768);
  d.tag("FEND");
  ASSERT_EQ(load(w, d.build()), resOk);
  const auto v = stored(w);
  ASSERT_EQ(v.size(), 1u);
  const auto* p = objAs<PathObject>(v[0]);
  EXPECT_EQ(p->base.elementCount, 1);
  EXPECT_EQ(p->startFlag, 1);
  EXPECT_EQ(p->base.fill.kind, kFillSolid);
  const auto* seg = static_cast<PathSegment*>(objGetElement(v[0], 0));
  EXPECT_EQ(seg->stroke.penId, kNoPen);
  EXPECT_FLOAT_EQ(seg->control1.x, 1.0f);
  EXPECT_FLOAT_EQ(seg->end.x, 4.0f);
}

TEST_F(OldChunks, VersionsBefore259HaveNoCommonHeaderAndCutFilesKeepWhatWasRead) {
  HWND w = openDocument();
  ChunkDocument d(258);
  d.tag("RECT");
  for (float x : {0.f, 0.f, 4.f, 0.f, 4.f, 2.f, 0.f, 2.f}) d.f32(x);
  for (int i = 0; i < 4; ++i) d.ids(1, 1, -32768);
  d.line(0, 3, 0);
  Bytes cut = d.build();
  cut.resize(cut.size() - 5);
  ASSERT_EQ(load(w, cut), resOk);
  const auto v = listOf(objRecord(layGetCurrent(w))->firstChild);
  ASSERT_EQ(v.size(), 1u);  // the cut line is passed over
  const auto* r = objAs<PointObject>(v[0]);
  EXPECT_EQ(r->base.kind, ObjKindRectangle);
  EXPECT_EQ(r->base.lineEnds[2], 4);
  EXPECT_FLOAT_EQ(static_cast<PointElement*>(objGetElement(v[0], 0))->point.x, 4.0f);  // the third point
  EXPECT_FLOAT_EQ(static_cast<Point3*>(objGetTrailer(v[0]))->x, 2.0f);
  // Every cut of the chunk stream opens without harm (the header's cuts are
  // the header reader's).
  const Bytes full = d.build();
  for (size_t n = 1020; n < full.size(); ++n) {
    HWND x = openDocument(int(n % 40) + 2);
    load(x, Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
  }
}

// The layouts before version 768 switch at four versions: 259 brings the
// common object header, 337 a float second ellipse value, 608 the layer list
// and 609 the object id. Each switch is read with the last version before it
// and the first after it.
// An ellipse chunk of one arc: id 977, centre (1, 2), rotation 10, second value
// 20, radius 4, arc from 0 to 90; then a line of id 8.
Bytes switchDocument(uint32_t version) {
  ChunkDocument d(version);
  d.tag("ELLI", 1);
  d.common(977, 1);
  d.f32(1), d.f32(2), d.f32(10);
  if (version < 337) d.u16(20);
  else d.f32(20);
  d.f32(4);
  d.f32(0), d.f32(90);
  d.ids(1, 1, -32768);
  d.line(8, 1, 5);
  d.tag("FEND");
  return d.build();
}

Handle findKind(Handle h, int16_t kind) {
  for (; h; h = objRecord(h)->next)
    if (objRecord(h)->kind == kind) return h;
  return nullptr;
}

TEST_F(OldChunks, LastVersionOfEachLayoutAndFirstOfTheNextReadTheirObjects) {
  struct Case {
    uint32_t version;
    bool onCurrentLayer;  // before 608 the objects join the current layer
    bool keepsId;         // from 609 the file's id stands
    bool commonHeader;    // from 259 the display byte is read
  };
  const Case cases[] = {
      {258, true, false, false}, {259, true, false, true},  {336, true, false, true},
      {337, true, false, true},  {595, true, false, true},  {608, false, false, true},
      {609, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    HWND w = openDocument();
    ASSERT_EQ(load(w, switchDocument(c.version)), resOk);
    Handle top = nullptr;
    docGetLayerList(w, &top);
    Handle current = layGetCurrent(w);
    ASSERT_NE(current, nullptr);
    Handle where = c.onCurrentLayer ? objRecord(current)->firstChild : top;
    Handle e = findKind(where, ObjKindEllipse);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(findKind(c.onCurrentLayer ? top : objRecord(current)->firstChild, ObjKindEllipse), nullptr);
    const auto* o = objAs<EllipseObject>(e);
    EXPECT_FLOAT_EQ(o->centre.x, 1.0f);
    EXPECT_FLOAT_EQ(o->centre.y, 2.0f);
    EXPECT_FLOAT_EQ(o->rotation, 10.0f);
    EXPECT_FLOAT_EQ(o->inclination, 20.0f);
    EXPECT_FLOAT_EQ(o->radius, 4.0f);
    const auto* arc = static_cast<ArcElement*>(objGetElement(e, 0));
    EXPECT_FLOAT_EQ(arc->startAngle, 0.0f);
    EXPECT_FLOAT_EQ(arc->endAngle, 90.0f);
    EXPECT_EQ(objRecord(e)->lockFlags, c.commonHeader ? 1 : 0);  // the display byte
    if (c.keepsId) {
      EXPECT_EQ(objRecord(e)->id, 977u);
    } else {
      EXPECT_NE(objRecord(e)->id, 977u);
    }
    // The line behind it is read from its own start.
    Handle line = findKind(where, ObjKindPolyline);
    ASSERT_NE(line, nullptr);
    EXPECT_FLOAT_EQ(objAs<PointObject>(line)->start.x, 5.0f);
  }
}

}  // namespace
