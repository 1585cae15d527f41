// The tagged object stream: a tree of every kind the stream stores, written
// and read back field by field and written again byte for byte; the stored
// form of its tables pinned as bytes; and damaged streams.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/docfile_fixture.h"
#include "tests/viewer/docfile/sample_tree.h"
#include "viewer/base/winpath.h"
#include "viewer/docfile/objstream.h"
#include "viewer/docfile/read_poll.h"
#include "viewer/model/bounds.h"
#include "viewer/model/constructors.h"
#include "viewer/model/identity.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/record.h"
#include "viewer/raster/pixmap.h"

using namespace docfile_test;
using namespace sample_tree;

namespace {

class ObjectStream : public doc_test::DocTest {
 protected:
  std::string tempPath(const char* name) { return testing::TempDir() + name; }

  // Writes the list as a stream of `version` and answers its bytes.
  Bytes write(Handle list, uint32_t version, bool threeD = false, bool wide = false) {
    const std::string p = tempPath("stream.bin");
    FileStream* s = nullptr;
    const std::u16string w = pathFromUtf8(p);
    EXPECT_EQ(fsNewStream(&s, w.c_str()), resOk);
    StreamCloser closer{s};
    EXPECT_EQ(fsOpen(s, kOpenWrite, true), resOk);
    ObjectStreamState st{};
    dfileInitStreamState(&st, true);
    st.stream = s;
    st.version = version;
    st.threeD = threeD;
    st.options = wide ? kStreamWideStrings : 0;
    EXPECT_EQ(dfileWriteObjectList(&st, list), resOk);
    EXPECT_EQ(fsWriteU16BE(s, TAG_END_OF_LIST), resOk);
    dfileFreeStreamState(&st);
    fsClose(s);
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // `length` is the length the stream is said to have (its bytes' by default).
  Result read(const Bytes& bytes, Handle* list, bool threeD = false, bool wide = false, uint32_t revision = 0,
              int64_t length = -1) {
    FileStream* s = openedStreamOf("read.bin", bytes);
    EXPECT_NE(s, nullptr);
    StreamCloser closer{s};
    ObjectStreamState st{};
    dfileInitStreamState(&st, true);
    st.stream = s;
    st.version = 1536;
    st.revision = revision;
    st.threeD = threeD;
    st.options = wide ? kStreamWideStrings : 0;
    st.length = length < 0 ? static_cast<int64_t>(bytes.size()) : length;
    *list = nullptr;
    const Result r = dfileReadObjectStream(&st, list);
    dfileFreeStreamState(&st);
    return r;
  }

  Handle buildDocument(bool threeD) { return sample_tree::buildDocument(threeD); }
};
TEST_F(ObjectStream, EveryKindReadsBackFieldByFieldAndWritesAgainByteForByte) {
  for (bool threeD : {false, true}) {
    for (bool wide : {false, true}) {
      SCOPED_TRACE(testing::Message() << "3-D " << threeD << " wide " << wide);
      Handle doc = buildDocument(threeD);
      const Bytes first = write(doc, 1536, threeD, wide);
      Handle back = nullptr;
      ASSERT_EQ(read(first, &back, threeD, wide), resEndOfFile);
      expectSameTree(doc, back);
      EXPECT_EQ(write(back, 1536, threeD, wide), first);
      doc_test::deleteList(&doc);
      doc_test::deleteList(&back);
    }
  }
}

TEST_F(ObjectStream, Version1280StoresRgbAsCmykAndNoLayerIdentities) {
  Handle doc = buildDocument(false);
  Handle back = nullptr;
  ASSERT_EQ(read(write(doc, 1280), &back), resEndOfFile);
  Handle drawing = objNext(back);
  EXPECT_EQ(objRecord(drawing)->identity, nullptr);
  Handle rect = objNext(objNext(objRecord(drawing)->firstChild));
  ASSERT_EQ(objKindOf(rect), ObjKindRectangle);
  const ColourDescriptor& c = objRecord(rect)->fill.colour;
  EXPECT_EQ(c.model, kColourModelCmyk);
  EXPECT_EQ(c.components[0], 0.0f);
  EXPECT_EQ(c.components[1], 1.0f);
  EXPECT_EQ(c.components[2], 1.0f);
  EXPECT_EQ(c.components[3], 0.0f);
  doc_test::deleteList(&doc);
  doc_test::deleteList(&back);
}

TEST_F(ObjectStream, DisplayWord4IsNotStored) {
  Handle a = polyline({{0, 0, 0}, {1, 1, 0}}, kPen1);
  Handle b = polyline({{0, 0, 0}, {2, 2, 0}}, kPen1);
  objRecord(a)->lockFlags = 1;
  objRecord(b)->lockFlags = 4;
  Handle list = doc_test::makeList({a, b});  // b is written first
  Handle back = nullptr;
  ASSERT_EQ(read(write(list, 1536), &back), resEndOfFile);
  EXPECT_EQ(objRecord(back)->lockFlags, 1);
  EXPECT_EQ(objRecord(objNext(back))->lockFlags, 0);  // the state's value
  doc_test::deleteList(&list);
  doc_test::deleteList(&back);
}

// ---- the stored form ----

Bytes u16s(std::initializer_list<uint16_t> v) {
  Bytes b;
  for (uint16_t x : v) b.push_back(static_cast<uint8_t>(x >> 8)), b.push_back(static_cast<uint8_t>(x));
  return b;
}
Bytes cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
Bytes f32s(std::initializer_list<float> v) {
  Bytes b;
  for (float f : v) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    b.push_back(static_cast<uint8_t>(bits >> 24)), b.push_back(static_cast<uint8_t>(bits >> 16));
    b.push_back(static_cast<uint8_t>(bits >> 8)), b.push_back(static_cast<uint8_t>(bits));
  }
  return b;
}
Bytes u32(uint32_t v) { return u16s({static_cast<uint16_t>(v >> 16), static_cast<uint16_t>(v)}); }

// Every object of a tree with its box as it stands, children first.
void collectBoxes(Handle list, std::vector<Box3>* boxes) {
  for (Handle h = list; h; h = objNext(h)) {
    collectBoxes(objRecord(h)->firstChild, boxes);
    boxes->push_back(objRecord(h)->bounds);
  }
}

// A read stream measures each object as it is read, and its layers and
// groups over the children measured already: every box is the one a
// measurement of the whole tree from scratch gives.
TEST_F(ObjectStream, TheBoxesOfAReadTreeAreThoseOfAFreshMeasurement) {
  Handle doc = buildDocument(false);
  Handle back = nullptr;
  ASSERT_EQ(read(write(doc, 1536), &back), resEndOfFile);
  std::vector<Box3> asRead, fresh;
  collectBoxes(back, &asRead);
  for (Handle h = back; h; h = objNext(h)) objRecord(h)->bounds = {};
  objRecomputeGeometryTree(back);
  collectBoxes(back, &fresh);
  ASSERT_EQ(asRead.size(), fresh.size());
  ASSERT_GT(asRead.size(), 3u);
  for (size_t i = 0; i < asRead.size(); ++i)
    EXPECT_EQ(std::memcmp(&asRead[i], &fresh[i], sizeof(Box3)), 0) << "object " << i;
  doc_test::deleteList(&doc);
  doc_test::deleteList(&back);

  // Groups nested as deep as a measurement walks, and past it, with a line
  // at the bottom: the boxes are again those of a measurement from the top.
  for (const int depth : {kMaxTreeDepth - 1, kMaxTreeDepth, kMaxTreeDepth + 4}) {
    SCOPED_TRACE(depth);
    Bytes stream;
    for (int i = 0; i < depth; ++i) stream = cat({stream, u16s({TAG_GROUP}), u32(static_cast<uint32_t>(10 + i))});
    stream = cat({stream, u16s({TAG_POLYLINE_2D}), u32(5), u32(1), f32s({2, 1, 3, 4})});
    for (int i = 0; i < depth; ++i) stream = cat({stream, u16s({TAG_END_OF_LIST})});
    Handle nested = nullptr;
    ASSERT_EQ(read(stream, &nested), resEndOfFile);
    std::vector<Box3> deepRead, measured;
    collectBoxes(nested, &deepRead);
    objRecomputeGeometryTree(nested);
    collectBoxes(nested, &measured);
    ASSERT_EQ(deepRead.size(), static_cast<size_t>(depth) + 1);
    for (size_t i = 0; i < deepRead.size(); ++i)
      ASSERT_EQ(std::memcmp(&deepRead[i], &measured[i], sizeof(Box3)), 0) << "object " << i;
    EXPECT_EQ(deepRead.back().xMin, depth <= kMaxTreeDepth ? 2.0f : kEmptyMinimum);
    doc_test::deleteList(&nested);
  }
}

TEST_F(ObjectStream, BezierCodesUseTheHundredthTolerance) {
  struct Case {
    Point3 c1, c2;
    uint8_t code;
    Bytes points;
  } cases[] = {
      {{0.005f, 0, 0}, {9.995f, 0, 0}, 0x80, f32s({10, 0})},
      {{0.01f, 0, 0}, {10, 0, 0}, 0x20, f32s({0.01f, 0, 10, 0})},  // 0.01 is no longer equal
      {{0, 0, 0}, {5, 5, 0}, 0x40, f32s({5, 5, 10, 0})},
      {{1, 1, 0}, {5, 5, 0}, 0x10, f32s({1, 1, 5, 5, 10, 0})},
  };
  for (const Case& c : cases) {
    FileStream* s = streamOf("segment.bin", {});
    StreamCloser closer{s};
    ASSERT_EQ(fsOpen(s, kOpenReadWrite, true), resOk);
    PathSegment seg{0, kPen1, c.c1, c.c2, {10, 0, 0}, 0};
    Point3 previous{0, 0, 0};
    ASSERT_EQ(dfileWritePathSegment(s, &previous, &seg, false), resOk);
    Bytes got(1 + c.points.size());
    ASSERT_EQ(fsReadAt(s, got.data(), static_cast<int32_t>(got.size()), 0), resOk);
    EXPECT_EQ(got, cat({{c.code}, c.points})) << int(c.code);
    EXPECT_EQ(previous.x, 10.0f);
  }
}

TEST_F(ObjectStream, AStraightSegmentReadsBackWithExactControlPoints) {
  Handle p = pathObject({{{{0.005f, 0, 0}, {9.995f, 0.004f, 0}, {10, 0, 0}}}}, {0, 0, 0});
  Handle back = nullptr;
  ASSERT_EQ(read(write(p, 1536), &back), resEndOfFile);
  const auto* seg = static_cast<const PathSegment*>(objGetElement(back, 0));
  EXPECT_EQ(seg->control1.x, 0.0f);
  EXPECT_EQ(seg->control2.x, 10.0f);
  EXPECT_EQ(seg->control2.y, 0.0f);
  doc_test::deleteList(&p);
  doc_test::deleteList(&back);
}

TEST_F(ObjectStream, EveryLayerStartsFromTheDefaultStateWithItsIdentityBeforeIt) {
  Handle a = layNew(nullptr, u"A");
  Handle b = layNew(nullptr, u"B");
  objRecord(a)->id = 1, objRecord(b)->id = 2;
  objListInsertChildren(polyline({{0, 0, 0}, {1, 0, 0}}, kPen3), a, true);
  objListInsertChildren(polyline({{0, 0, 0}, {1, 0, 0}}, kPen3), b, true);
  Handle id = nullptr;
  objNewIdentityBlock(&id);
  objRecord(b)->identity = id;
  Handle list = doc_test::makeList({b, a});  // a is written first
  for (Handle l : {a, b}) {
    GraphicObject* line = objRecord(objRecord(l)->firstChild);
    line->id = 9;
  }
  const Bytes layerA = cat({u16s({TAG_LAYER}), u32(1), {0, 0, 0, 4 | 8 | 16, 0, 0, 1, 'A'}});
  const Bytes line = cat({u16s({TAG_PEN, 3, TAG_LINE_STYLE, 2, TAG_DASH, 4, TAG_POLYLINE_2D}), u32(9), u32(1),
                          f32s({0, 0, 1, 0}), u16s({TAG_END_OF_LIST})});
  const Bytes identity = cat({u16s({TAG_IDENTITY, 0}), u32(0), u32(0)});
  const Bytes layerB = cat({u16s({TAG_LAYER}), u32(2), {0, 0, 0, 4 | 8 | 16, 0, 0, 1, 'B'}});
  EXPECT_EQ(write(list, 1536), cat({layerA, line, identity, layerB, line, u16s({TAG_END_OF_LIST})}));
  Handle back = nullptr;
  ASSERT_EQ(read(write(list, 1536), &back), resEndOfFile);
  EXPECT_NE(objRecord(back)->identity, nullptr);  // B: the reset kept it pending
  EXPECT_EQ(objRecord(objNext(back))->identity, nullptr);
  doc_test::deleteList(&list);
  doc_test::deleteList(&back);
}

TEST_F(ObjectStream, ClipChildrenFollowTheirObject) {
  Handle outer = attachChild(polyline({{0, 0, 0}, {1, 0, 0}}, kPen1), polyline({{2, 0, 0}, {3, 0, 0}}, kPen1));
  objRecord(outer)->id = 5;
  objRecord(objRecord(outer)->firstChild)->id = 6;
  const Bytes child = cat({u16s({TAG_POLYLINE_2D}), u32(6), u32(1), f32s({2, 0, 3, 0})});
  EXPECT_EQ(write(outer, 1536), cat({u16s({TAG_CLIP, TAG_POLYLINE_2D}), u32(5), u32(1), f32s({0, 0, 1, 0}), child,
                                     u16s({TAG_END_OF_LIST, TAG_END_OF_LIST})}));
  doc_test::deleteList(&outer);
}

TEST_F(ObjectStream, RunsWithMask0TakeTheCurrentIds) {
  const Bytes stream = cat({u16s({TAG_PEN, 7, TAG_VARYING_IDS, TAG_POLYLINE_2D}), u32(1), u32(3), f32s({0, 0}),
                            u16s({2}), {0}, f32s({1, 1, 2, 2}), u16s({1}), {kRunDash}, u16s({5}), f32s({3, 3}),
                            u16s({TAG_END_OF_LIST})});
  Handle back = nullptr;
  ASSERT_EQ(read(stream, &back), resEndOfFile);
  ASSERT_EQ(objRecord(back)->elementCount, 3);
  for (int i = 0; i < 3; ++i) {
    const auto* e = static_cast<const PointElement*>(objGetElement(back, i));
    EXPECT_EQ(e->stroke.penId, 7);
    EXPECT_EQ(e->stroke.lineStyleId, 1);
    EXPECT_EQ(e->stroke.dashId, i < 2 ? -256 : 5);
  }
  doc_test::deleteList(&back);
}

// A 2-D document that meets a 3-D ellipse record keeps the ellipse in the
// normal form of its own records: huge and not-a-number angles included, the
// bytes written after one read are the bytes written after a second.
TEST_F(ObjectStream, A3DEllipseInA2DDocumentWritesTheSameTwice) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Bytes stream = cat({u16s({TAG_ELLIPSE_3D}), u32(7), u32(3), f32s({1, 2, 3}),  //
                            f32s({0, 0, 0, 1, 1, 1, 400}), f32s({0, 0, 0, 1, 1, 1, -2.39e29f}),
                            f32s({0, 0, 0, 1, 1, 1, nan}), u16s({TAG_END_OF_LIST})});
  Handle first = nullptr;
  ASSERT_EQ(read(stream, &first), resEndOfFile);
  ASSERT_EQ(objRecord(first)->elementCount, 3);
  EXPECT_FLOAT_EQ(static_cast<const ArcElement*>(objGetElement(first, 0))->startAngle, 40.0f);
  const Bytes once = write(first, 1536);
  Handle second = nullptr;
  ASSERT_EQ(read(once, &second), resEndOfFile);
  EXPECT_EQ(write(second, 1536), once);
  doc_test::deleteList(&first);
  doc_test::deleteList(&second);
}

// A 3-D ellipse record keeps each element's points and start angle but no
// end angle, so the ids of its elements are written in runs of equal ids
// whatever their angles: an ellipse whose angles join (a 2-D record read into
// a 3-D document) or do not writes the same bytes again after a second read,
// and the second read gives the model of the first.
TEST_F(ObjectStream, A3DEllipseWritesItsRunsFromWhatItsRecordKeeps) {
  const Bytes geometry2D = cat({f32s({1, 2}), f32s({0, 90, 10})});
  const Bytes sameIds = cat({u16s({1}), {0}});
  const Bytes element3D = f32s({1, 2, 3, 4, 5, 6, 30});
  struct Case {
    const char* name;
    Bytes stream;
  } cases[] = {
      {"2-D record, angles joined", cat({u16s({TAG_ELLIPSE_2D}), u32(5), u32(4), geometry2D,
                                         f32s({0, 90, 180, 270, 360}), u16s({TAG_END_OF_LIST})})},
      {"2-D record, equal ids, angles apart",
       cat({u16s({TAG_VARYING_IDS, TAG_ELLIPSE_2D}), u32(5), u32(2), geometry2D, sameIds, f32s({0, 90}), sameIds,
            f32s({0, 45}), u16s({TAG_END_OF_LIST})})},
      {"3-D record, equal ids, angles apart",
       cat({u16s({TAG_VARYING_IDS, TAG_ELLIPSE_3D}), u32(5), u32(2), f32s({1, 2, 3}), sameIds, element3D, sameIds,
            f32s({1, 2, 3, 4, 5, 6, 0}), u16s({TAG_END_OF_LIST})})},
      {"3-D record, ids differ",
       cat({u16s({TAG_VARYING_IDS, TAG_ELLIPSE_3D}), u32(5), u32(2), f32s({1, 2, 3}), u16s({1}), {kRunPen}, u16s({3}),
            element3D, sameIds, element3D, u16s({TAG_END_OF_LIST})})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Handle read0 = nullptr, read1 = nullptr, read2 = nullptr;
    ASSERT_EQ(read(c.stream, &read0, true), resEndOfFile);
    const Bytes once = write(read0, 1536, true);
    ASSERT_EQ(read(once, &read1, true), resEndOfFile);
    const Bytes twice = write(read1, 1536, true);
    EXPECT_EQ(twice, once);
    ASSERT_EQ(read(twice, &read2, true), resEndOfFile);
    expectSameTree(read1, read2);
    // What the record keeps survives the first writing.
    ASSERT_EQ(objRecord(read1)->elementCount, objRecord(read0)->elementCount);
    for (int32_t i = 0; i < objRecord(read0)->elementCount; ++i) {
      const auto* a = static_cast<const ArcElement*>(objGetElement(read0, i));
      const auto* b = static_cast<const ArcElement*>(objGetElement(read1, i));
      EXPECT_EQ(0, std::memcmp(&a->stroke, &b->stroke, sizeof a->stroke)) << i;
      EXPECT_EQ(0, std::memcmp(&a->start, &b->start, sizeof a->start)) << i;
      EXPECT_EQ(0, std::memcmp(&a->end, &b->end, sizeof a->end)) << i;
      EXPECT_EQ(a->startAngle, b->startAngle) << i;
    }
    for (Handle* h : {&read0, &read1, &read2}) doc_test::deleteList(h);
  }
}

// Documents written by revision 1280 keep links in an older form, which
// reading makes canonical; later revisions' links are read as they stand.
TEST_F(ObjectStream, LinksOfRevision1280AreNormalisedOnReading) {
  Handle line = sample_tree::polyline({{0, 0, 0}, {10, 0, 0}}, kPen1);
  Handle id = nullptr;
  ASSERT_EQ(objNewIdentityBlock(&id), resOk);
  NamedAttribute link{};
  std::memcpy(link.name, u"link", 10);
  link.type = kAttrLink;
  const char16_t text[] = u"drawing.cgm#pictseqno(1)";
  ASSERT_EQ(memNewHandleFromPtr(text, &link.value.handle, sizeof text), resOk);
  ASSERT_EQ(objAddNamedAttribute(id, &link), resOk);
  objRecord(line)->identity = id;
  const Bytes stream = write(line, 1536);
  struct Case {
    uint32_t revision;
    std::u16string expected;
  } cases[] = {{1280, u"drawing.cgm;T;_replace"}, {1536, text}, {0, text}};
  for (const Case& c : cases) {
    Handle back = nullptr;
    ASSERT_EQ(read(stream, &back, false, false, c.revision), resEndOfFile);
    NamedAttribute got{};
    ASSERT_TRUE(objGetNamedAttribute(objRecord(back)->identity, u"link", &got)) << c.revision;
    EXPECT_EQ(std::u16string(memHandleAs<char16_t>(got.value.handle)), c.expected) << c.revision;
    doc_test::deleteList(&back);
  }
  doc_test::deleteList(&line);
}

// ---- damaged streams ----

TEST_F(ObjectStream, RunsPastTheirCountAndUnknownTagsAreRefused) {
  const Bytes head = cat({u16s({TAG_VARYING_IDS, TAG_POLYLINE_2D}), u32(1), u32(2), f32s({0, 0})});
  struct Case {
    Bytes tail;
    Result expected;
  } cases[] = {
      {cat({u16s({2}), {0}, f32s({1, 1, 2, 2}), u16s({TAG_END_OF_LIST})}), resEndOfFile},  // exactly the count
      {cat({u16s({3}), {0}, f32s({1, 1, 2, 2, 3, 3}), u16s({TAG_END_OF_LIST})}), resUnknownTag},
      {cat({u16s({0}), {0}, u16s({TAG_END_OF_LIST})}), resUnknownTag},  // a run of nothing never ends
      {cat({u16s({0}), {0}, u16s({2}), {0}, f32s({1, 1, 2, 2}), u16s({TAG_END_OF_LIST})}), resUnknownTag},
      {cat({u16s({0xFFFF}), {0}, f32s({1, 1}), u16s({TAG_END_OF_LIST})}), resUnknownTag},
  };
  for (const Case& c : cases) {
    Handle back = nullptr;
    EXPECT_EQ(read(cat({head, c.tail}), &back), c.expected);
    doc_test::deleteList(&back);
  }
  Handle back = nullptr;
  EXPECT_EQ(read(u16s({0xF9FF, TAG_END_OF_LIST}), &back), resUnknownTag);
  EXPECT_EQ(read(cat({u16s({TAG_POLYLINE_2D}), u32(1), u32(0x7FFFFFFF)}), &back), resUnknownTag);
  EXPECT_EQ(back, nullptr);
}

// An element count is taken while the rest of the stream could hold that
// many elements of its record's size and refused (143) one past it: each
// kind's record, its count followed by room for exactly `room` elements.
TEST_F(ObjectStream, ElementCountsAtTheRoomOfTheStream) {
  struct Case {
    const char* what;
    uint16_t tag;
    uint32_t each;
  };
  const Case cases[] = {
      {"2-D polyline", TAG_POLYLINE_2D, 8}, {"3-D polyline", TAG_POLYLINE_3D, 12},
      {"2-D ellipse", TAG_ELLIPSE_2D, 4},   {"3-D ellipse", TAG_ELLIPSE_3D, 28},
      {"2-D path", TAG_BEZIER_PATH_2D, 9},  {"3-D path", TAG_BEZIER_PATH_3D, 13},
  };
  // More elements than any record has bytes, so that a record size one off
  // changes how many the room holds.
  const uint32_t room = 30;
  for (const Case& c : cases) {
    for (const uint32_t n : {room, room + 1}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << n << " elements");
      // Bytes of 0x80: every path code is a straight segment.
      const Bytes stream = cat({u16s({c.tag}), u32(1), u32(n), Bytes(room * c.each, 0x80)});
      Handle back = nullptr;
      const Result r = read(stream, &back);
      // Past the check the record runs out of bytes or reads to the end;
      // either way it is not the count that is refused.
      if (n == room) {
        EXPECT_NE(r, resUnknownTag);
      } else {
        EXPECT_EQ(r, resUnknownTag);
      }
      doc_test::deleteList(&back);
    }
  }
}

// An element count is taken up to the model's 2^24 elements and refused
// (143) one past it. The stream is said to be long enough for 2^24 + 1
// elements but holds none of them: a count past the check allocates its
// object (470 MB of untouched pages) and fails to read its first point
// (-13).
TEST_F(ObjectStream, ElementCountsAtTheModelsCap) {
  struct Case {
    const char* what;
    uint16_t tag;
    uint32_t each;
  };
  // Point records: their objects take the fewest bytes an element (28).
  const Case cases[] = {
      {"2-D polyline", TAG_POLYLINE_2D, 8},
      {"3-D polyline", TAG_POLYLINE_3D, 12},
  };
  const uint32_t cap = static_cast<uint32_t>(kMaxElementCount);
  ASSERT_EQ(cap, 1u << 24);
  for (const Case& c : cases) {
    const Bytes stream = cat({u16s({c.tag}), u32(1), u32(cap), u16s({TAG_END_OF_LIST})});
    const int64_t said = static_cast<int64_t>(stream.size() + uint64_t{cap + 1} * c.each);
    for (const uint32_t n : {cap, cap + 1}) {
      SCOPED_TRACE(::testing::Message() << c.what << ", " << n << " elements");
      Bytes b = stream;
      putU32(b, 6, n);
      Handle back = nullptr;
      const Result r = read(b, &back, false, false, 0, said);
      if (n == cap) {
        EXPECT_EQ(r, resReadError);
      } else {
        EXPECT_EQ(r, resUnknownTag);
      }
      doc_test::deleteList(&back);
    }
  }
}

TEST_F(ObjectStream, AStreamCutAnywhereIsAnError) {
  Handle doc = buildDocument(false);
  Handle one = objNext(doc);  // the layer with every kind
  objListUnlink(one, &doc);
  const Bytes full = write(one, 1536);
  for (size_t cut = 0; cut + 2 < full.size(); ++cut) {
    Handle back = nullptr;
    const Result r = read(Bytes(full.begin(), full.begin() + static_cast<long>(cut)), &back);
    if (cut == 0) {
      EXPECT_EQ(r, resEndOfFile);  // an empty stream is an empty list
    } else {
      EXPECT_TRUE(r != resOk && r != resEndOfFile) << "cut at " << cut << " gave " << r;
    }
    doc_test::deleteList(&back);
  }
  Handle back = nullptr;
  EXPECT_EQ(read(Bytes(full.begin(), full.end() - 2), &back), resEndOfFile);  // only the last end tag is missing
  expectSameTree(one, back);
  doc_test::deleteList(&back);
  doc_test::deleteList(&one);
  doc_test::deleteList(&doc);
}

}  // namespace

namespace {

// The fuzz target's seeds are streams that read (their first byte is the mode).
TEST_F(ObjectStream, TheFuzzSeedsRead) {
  for (const char* name : {"layer_2d.bin", "layer_3d.bin"}) {
    std::ifstream in(std::string(QUORVEL_SOURCE_DIR) + "/tests/fuzz/viewer-docfile-stream/corpus/" + name,
                     std::ios::binary);
    Bytes bytes(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(bytes.empty()) << name;
    Handle back = nullptr;
    EXPECT_EQ(read(Bytes(bytes.begin() + 1, bytes.end()), &back, bytes[0] & 1), resEndOfFile) << name;
    EXPECT_EQ(objListCount(back), 1);
    doc_test::deleteList(&back);
  }
}

}  // namespace

namespace {

// ---- rasters and the progress poll ----

TEST_F(ObjectStream, TheWhiteBitOfARasterMakesWhiteItsClearColour) {
  // Real pixel maps for this test's raster; the fixture keeps its own.
  const ModelNeighbours fixture = mdlNeighbours();
  mdlNeighbours().imgNewPixMap = [](int32_t w, int32_t hgt, int16_t type) -> Handle {
    PixMap pm = nullptr;
    const DeviceRect bounds{0, 0, hgt, w};
    return imgNewPixMap(&pm, static_cast<PixelType>(type), &bounds, nullptr) == resOk ? pm : nullptr;
  };
  mdlNeighbours().imgDisposePixMap = [](Handle h) { imgDisposePixMap(&h); };
  struct Restore {
    const ModelNeighbours& n;
    ~Restore() {
      mdlNeighbours().imgNewPixMap = n.imgNewPixMap;
      mdlNeighbours().imgDisposePixMap = n.imgDisposePixMap;
    }
  } restore{fixture};
  const Point3 corner{0, 0, 0};
  const WorldRect frame{0, 0, 2, 2};
  Handle raster = objNewRaster(&corner, &frame, 72, 72, 1, 2, PixDirect32);
  ASSERT_NE(raster, nullptr);
  uint8_t* px = imgLockPixMap(objAs<RasterObject>(raster)->pixMap);
  const uint8_t pixels[8] = {0, 0xFF, 0xFF, 0xFF, 0, 0x10, 0x20, 0x30};  // white, then another colour
  std::memcpy(px, pixels, sizeof pixels);
  imgUnlockPixMap(objAs<RasterObject>(raster)->pixMap);
  Bytes stream = write(raster, 1536);
  doc_test::deleteList(&raster);
  // The data word stands 52 bytes after the tag, in front of the PNG image.
  size_t at = 0;
  for (size_t i = 0; i + 58 < stream.size() && !at; ++i)
    if (stream[i] == 0xF9 && stream[i + 1] == 0x12 && stream[i + 54] == 0x89 && stream[i + 55] == 'P') at = i + 52;
  ASSERT_NE(at, 0u);
  ASSERT_EQ(stream[at + 1], kRasterDataPng);
  for (const bool white : {false, true}) {
    stream[at] = white ? 0x01 : 0x00;  // data word 0x0102 or 0x0002
    Handle back = nullptr;
    ASSERT_EQ(read(stream, &back), resEndOfFile);
    ASSERT_NE(back, nullptr);
    PixMap pm = objAs<RasterObject>(back)->pixMap;
    ASSERT_NE(pm, nullptr);
    EXPECT_EQ((imgGetPixMapFlags(pm) & kPixMapAlpha) != 0, white);
    if (white) {
      ASSERT_EQ(imgGetPixMapDepth(pm), 32);
      const uint8_t* p = imgLockPixMap(pm);
      EXPECT_EQ(p[0], 255);
      EXPECT_EQ(p[4], 0) << "another colour keeps its byte";
      EXPECT_EQ(p[5], 0x10);
      imgUnlockPixMap(pm);
    }
    doc_test::deleteList(&back);
  }
}

int gPolls = 0;
int64_t gLastPolled = 0;
bool stopAtSecondPoll(int64_t position) {
  gLastPolled = position;
  return ++gPolls < 2;
}

TEST_F(ObjectStream, TheReaderPollsEveryFiftyRecordsAndStopsWhenTheUserDoes) {
  Handle list = nullptr;
  for (int i = 0; i < 120; ++i) {
    const Point3 a{float(i), 0, 0}, b{float(i), 1, 0};
    const StrokeAttributes stroke{1, 1, -256};
    objListInsert(objNewLine(&a, &b, &stroke), &list, nullptr, false);
  }
  const Bytes stream = write(list, 1536);
  doc_test::deleteList(&list);
  gPolls = 0;
  dfileSetReadPoll(stopAtSecondPoll);
  Handle back = nullptr;
  EXPECT_EQ(read(stream, &back), resCancelled);
  EXPECT_EQ(gPolls, 2);  // at records 50 and 100
  EXPECT_GT(gLastPolled, 0);
  EXPECT_LT(gLastPolled, static_cast<int64_t>(stream.size()));
  doc_test::deleteList(&back);
  // Without a poll of its own the reader asks the base services, which go on.
  dfileSetReadPoll(nullptr);
  EXPECT_EQ(read(stream, &back), resEndOfFile);
  int n = 0;
  for (Handle h = back; h; h = objRecord(h)->next) ++n;
  EXPECT_EQ(n, 120);
  doc_test::deleteList(&back);
}

}  // namespace
