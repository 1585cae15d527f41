// The layouts of native documents before version 768 switch at four
// versions: 259 brings the common object header, 337 a float second ellipse
// value, 608 the layer list and 609 the object id. Each switch is read with
// the last version before it and the first version after it.

#include <gtest/gtest.h>

#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/docfile_fixture.h"
#include "tests/viewer/docfile/old_document_builder.h"
#include "viewer/doc/document.h"
#include "viewer/docfile/body_v768.h"
#include "viewer/docfile/document_file.h"
#include "viewer/model/layers.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"

using docfile_test::StreamCloser;
using namespace old_doc;

namespace {

class OldVersionSwitches : public doc_test::DocTest {
 protected:
  Result load(HWND w, const Bytes& bytes) {
    FileStream* s = docfile_test::streamOf("switch.dyo", bytes);
    StreamCloser closer{s};
    return dfileOpenNativeDocument(w, s, true);
  }
};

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

TEST_F(OldVersionSwitches, LastVersionOfEachLayoutAndFirstOfTheNextReadTheirObjects) {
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

// Documents of version 768: child lists nest 65 deep below the top list
// and no deeper; a 66th is a read error.
TEST_F(OldVersionSwitches, ChildListsNestSixtyFiveDeep) {
  const Bytes group = record(ObjKindGroup, 0, groupData(5, {}), objRecordSize(ObjKindGroup, 0) - 8);
  std::vector<std::vector<float>> points = {{0, 0, 0}, {1, 1, 0}};
  const Bytes line = record(ObjKindPolyline, 0, pointData(Common{}, false, points, std::vector<Ids>(1), nullptr),
                            objRecordSize(ObjKindPolyline, 1) - 8);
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
