// Whole native documents: a document of every kind and every table section
// written as 1536, 1616 and 1280, read back field by field and written again
// byte for byte; the format's limits; cut and lying files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "tests/viewer/doc/doc_fixture.h"
#include "tests/viewer/docfile/docfile_fixture.h"
#include "tests/viewer/docfile/sample_tree.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/document.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/projections.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_set.h"
#include "viewer/docfile/docpart.h"
#include "viewer/docfile/document_file.h"
#include "viewer/docfile/header.h"
#include "viewer/model/bounds.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/constructors.h"
#include "viewer/model/dispose.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/record.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/pixmap.h"
#include "viewer/text/text.h"
#include "viewer/text/text_boxes.h"
#include "viewer/text/text_objects.h"
#include "viewer/text/text_styles.h"

using namespace docfile_test;
using namespace sample_tree;

namespace {

constexpr uint16_t kFakeArialIdForTest = doc_test::kFakeArialId;

// Shared by the tests of whole files. save writes a window's document to a file and answers its
// bytes, load puts bytes in a file and opens them into another window, so a round trip is load(b,
// save(a, version)). The two use different file names, so a load leaves the saved file as it was.
class DocumentFile : public doc_test::DocTest {
 protected:
  std::string path(const char* name) { return testing::TempDir() + name; }

  FileStream* streamAt(const std::string& p) {
    FileStream* s = nullptr;
    const std::u16string w = pathFromUtf8(p);
    EXPECT_EQ(fsNewStream(&s, w.c_str()), resOk);
    return s;
  }

  Bytes bytesOf(const std::string& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
  }

  // Version 0 leaves the choice to the writer: 1616 for a document whose formatVariant is set,
  // 1536 otherwise. With the default name a save replaces doc.dyo, and a test may read that file
  // again afterwards.
  Bytes save(HWND w, uint32_t version, const char* name = "doc.dyo") {
    const std::string p = path(name);
    FileStream* s = streamAt(p);
    StreamCloser closer{s};
    EXPECT_EQ(fsOpen(s, kOpenWrite, true), resOk);
    EXPECT_EQ(dfileWriteObjectTree(s, w, nullptr, version), resOk);
    // Closed here because the closer runs only at the end of the scope, after bytesOf has read the
    // file.
    fsClose(s);
    return bytesOf(p);
  }

  // The layer list as the file holds it; the opener's normalising of the
  // standard layers has its own test.
  Result load(HWND w, const Bytes& bytes, bool normalise = false) {
    FileStream* s = streamOf("in.dyo", bytes);
    StreamCloser closer{s};
    return dfileOpenNativeDocument(w, s, normalise);
  }

  // Every table section filled: user entries of each table, a used and an
  // unused hatch, a used pattern, a named entry, a named view, a user
  // projection and settings away from their defaults.
  HWND richDocument(int n, bool threeD) {
    // The order matters: the tables are filled first, because the hatches copy them and the
    // measurement of the layers at the end takes the table set. The ids must agree with those that
    // buildDocument's objects use, such as hatch 3 and pattern 2, or the entries would count as
    // unused.
    HWND w = openDocument(n);
    AttributeTableSet* t = tables(w);
    tblAppendEntry(&t->pens, doc_test::userPen(5, u"Wide", 1.5f));
    tblAppendEntry(&t->lineStyles, doc_test::userLineStyle(17, u"Long dash"));
    tblAppendEntry(&t->dashes, doc_test::userDash(5, u"Fine"));
    tblAppendEntry(&t->colours, doc_test::userColour(3, u"Teal", 0.8f, 0.1f, 0.3f, 0.05f));
    ColourEntry spot = doc_test::userColour(4, u"Spot", 0.1f, 0.2f, 0.3f, 0.4f);
    spot.model = kColourSpot;
    tblAppendEntry(&t->colours, spot);
    ColourEntry tint = doc_test::userColour(5, u"Tint", 3, 0, 0, 0);
    tint.model = kColourTint;
    tint.tint = 0.5f;
    tblAppendEntry(&t->colours, tint);
    for (int32_t id : {3, 9}) {  // 3 is used by the polygon's fill, 9 by nothing
      HatchEntry h{};
      h.id = id;
      wstrCopyMax(id == 3 ? u"Cross" : u"Unused", h.name, kTableNameLength - 1);
      h.tile = {0, 0, 5, 5};
      h.tileObjects = polyline({{0, 0, 0}, {5, 5, 0}}, kPen1);
      // The hatch gets tables of its own, copied after the user entries were appended. That is why
      // the round-trip test can compare the pens of the hatch it read with the whole pen table of
      // the document that was saved.
      memDuplicateHandle(t->pens, &h.pens);
      memDuplicateHandle(t->lineStyles, &h.lineStyles);
      memDuplicateHandle(t->dashes, &h.dashes);
      memDuplicateHandle(t->colours, &h.colours);
      tblAppendEntry(&t->hatches, h);
    }
    PatternEntry p{};
    p.id = 2;  // the ellipse's fill
    wstrCopyMax(u"Bricks", p.name, kTableNameLength - 1);
    p.tile = {0, 0, 8, 4};
    p.tileObjects = polyline({{0, 0, 0}, {8, 0, 0}}, kPen1);
    tblAppendEntry(&t->patterns, p);
    NamedEntry e{};
    e.id = 2;
    wstrCopyMax(u"Callout", e.name, kTableNameLength - 1);
    e.frame = {5, 17, 5};
    e.secondFrame = 1;
    e.secondFrameStroke = {2, 3, -256};
    objInitFill(&e.fill);
    ColourDescriptor blue{{0, 0, 1, 0}, -1, 1};
    objSetSolidFill(&e.fill, &blue);
    e.reals[0] = 2.5f, e.reals[1] = 4;
    TextAttributes text;
    // Clears the whole struct, padding included, so that the fields not set below are zero when
    // the attribute block is written from it. The round-trip test compares such blocks byte by
    // byte.
    std::memset(static_cast<void*>(&text), 0, sizeof text);
    text.styleId = 3;
    text.format = {kFakeArialIdForTest, 2, 11.5f, 13.0f, 0.5f, 0.1f, 7};
    text.alignment = 2;
    text.hAnchor = -1, text.vAnchor = 4;
    text.outlineWidth = 0.2f, text.frameWidth = 0.4f;
    text.colourB = {{0, 1, 1, 0}, -1, 1};
    text.boxWidth = 30, text.boxHeight = 8, text.ellipticBox = 1;
    txtWriteAttributeBlock(&text, &e.textAttributes);
    e.wordsA[0] = 7, e.wordsA[1] = 8, e.wordsB[0] = 9, e.wordsB[1] = 10, e.realB = 0.75f;
    wstrCopyMax(u"(", e.leadText, kLeadTextLength - 1);
    wstrCopyMax(u")", e.trailText, kLeadTextLength - 1);
    tblAppendEntry(&t->namedEntries, e);

    ProjectionPair pair{};
    docGetProjectionPair(w, &pair);
    // The user projection starts as a copy of the isometric one, so the fields not changed here
    // hold usable values. It is the third in the list and is made the current one, and the
    // round-trip test looks for both.
    ProjectionRecord user{};
    tblCopyProjection(pair.list, &user, kProjectionIsometric);
    user.id = 3;
    wstrCopyMax(u"Dimetric", user.name, kTableNameLength - 1);
    user.xAxisAngle = 7;
    tblAppendProjection(&pair.list, &user);
    pair.currentId = 3;
    docSetProjectionPair(w, &pair);

    // A named view is a record of variable length: a head, then its entries directly behind it.
    // The size word covers both, here one head and one entry, and count tells how many entries
    // follow.
    std::vector<uint8_t> view(sizeof(NamedViewHead) + sizeof(NamedViewEntry));
    auto* head = reinterpret_cast<NamedViewHead*>(view.data());
    head->size = static_cast<uint32_t>(view.size());
    wstrCopyMax(u"dyovp_1", head->id, kViewNameLength - 1);  // ids are given again on reading
    wstrCopyMax(u"Detail A", head->name, kViewNameLength - 1);
    head->rect[0] = 1, head->rect[1] = 2, head->rect[2] = 30, head->rect[3] = 40;
    head->count = 1;
    auto* entry = reinterpret_cast<NamedViewEntry*>(head + 1);
    wstrCopyMax(u"Drawing", entry->name, kViewNameLength - 1);
    entry->word = 1;
    Handle views = nullptr;
    memNewHandleFromPtr(view.data(), &views, view.size());
    docSetNamedViews(w, views);

    DocumentSettings s{};
    docGetSettings(w, &s);
    s.grid.gridSpacing = 12.5f;
    s.grid.pickTolerance = 7;
    s.grid.gridSnap = 0;
    s.view.originX = -40, s.view.pageWidth = 420, s.view.displayOptions = 1, s.view.measureUnit = 3;
    s.view.formatVariant = threeD ? 1 : 0;
    s.gradedValues[9] = 9.5f;
    s.lineEnds[2] = 6;
    docSetSettings(w, &s);

    Handle layers = buildDocument(threeD);
    // Gives the objects their boxes before the list goes to the document. This comes after the
    // tables are complete, as the measurement works with them.
    objListBounds(t, layers, kBoundsPlain);
    docSetLayerList(w, layers);
    return w;
  }

  // The written bytes of two saves agree but for the tag area.
  void expectSameButTag(const Bytes& a, const Bytes& b, bool v1536) {
    ASSERT_EQ(a.size(), b.size());
    const size_t tag = static_cast<size_t>(kTagAreaOffset(v1536));
    // The sizes were asserted equal first, so b can be indexed with a's positions. The area left
    // out is two tag fields long, and its start depends on the format, which is why the caller
    // must pass the right v1536.
    for (size_t i = 0; i < a.size(); ++i)
      if (i < tag || i >= tag + 2 * kTagFieldSize) {
        ASSERT_EQ(a[i], b[i]) << "byte " << i;
      }
  }
};

// Compares entries as raw bytes, which suits entry types without handles: pens, line styles,
// dashes and colours. Hatches, patterns and named entries own further data, whose addresses differ
// between two documents, so the tests compare those field by field. A failed count leaves this
// helper but not the calling test.
template <class E>
void expectSameTable(Handle a, Handle b) {
  ASSERT_EQ(tblEntryCount<E>(a), tblEntryCount<E>(b));
  for (uint32_t i = 0; i < tblEntryCount<E>(a); ++i)
    EXPECT_EQ(0, std::memcmp(tblEntryAt<E>(a, i), tblEntryAt<E>(b, i), sizeof(E))) << "entry " << i;
}

// Document a is saved, its bytes are opened as b, and b is saved again. The comparison of a with b
// finds what reading loses or changes, and the comparison of the two files finds what the writer
// would do differently with a document that came from a file.
TEST_F(DocumentFile, EveryKindAndSectionReadsBackAndWritesAgainButForTheTagArea) {
  struct Case {
    uint32_t version;
    bool threeD;
  };
  for (Case c : {Case{0, false}, Case{0, true}, Case{1280, false}}) {
    SCOPED_TRACE(testing::Message() << "version " << c.version << " 3-D " << c.threeD);
    HWND a = richDocument(1, c.threeD);
    // True for 1616 as well as 1536, and false only for 1280. It selects the place of the tag area
    // and the comparisons made only for the newer formats.
    const bool v1536 = c.version != 1280;
    const Bytes first = save(a, c.version);
    ASSERT_GT(first.size(), 400u);
    // The version is stored high byte first in bytes 4 to 7. For 1616 they are 00 00 06 50, and 6
    // * 256 + 0x50 = 1616.
    const uint32_t stored = uint32_t{first[4]} << 24 | uint32_t{first[5]} << 16 | first[6] << 8 | first[7];
    EXPECT_EQ(stored, c.version ? c.version : c.threeD ? 1616u : 1536u);
    EXPECT_EQ(first[14], c.threeD ? 1 : 0);

    HWND b = openDocument(2);
    ASSERT_EQ(load(b, first), resOk);
    Handle la = nullptr, lb = nullptr;
    docGetLayerList(a, &la);
    docGetLayerList(b, &lb);
    // With 1280 the trees are not compared object by object; there the second save, compared byte
    // for byte further down, stands in for it.
    if (v1536) expectSameTree(la, lb);
    const AttributeTableSet* ta = tables(a);
    const AttributeTableSet* tb = tables(b);
    expectSameTable<PenEntry>(ta->pens, tb->pens);
    expectSameTable<LineStyleEntry>(ta->lineStyles, tb->lineStyles);
    expectSameTable<DashEntry>(ta->dashes, tb->dashes);
    expectSameTable<ColourEntry>(ta->colours, tb->colours);
    ASSERT_EQ(tblEntryCount<HatchEntry>(tb->hatches), 1u);  // the used one only
    // The hatch with id 9 was not written, so the one with id 3 is at index 0.
    const HatchEntry* h = tblEntryAt<HatchEntry>(tb->hatches, 0);
    EXPECT_EQ(h->id, 3);
    EXPECT_EQ(std::u16string(h->name), u"Cross");
    expectSameTable<PenEntry>(h->pens, ta->pens);
    expectSameTree(h->tileObjects, tblEntryAt<HatchEntry>(ta->hatches, 0)->tileObjects);
    // In b the pattern is looked up by its id. In a it is simply the last entry, because
    // richDocument appended it after the patterns that were there already.
    const PatternEntry* bricks = tblEntryAt<PatternEntry>(tb->patterns, tblIndexOfId<PatternEntry>(tb->patterns, 2));
    ASSERT_NE(bricks, nullptr);
    EXPECT_EQ(std::u16string(bricks->name), u"Bricks");
    expectSameTree(bricks->tileObjects, tblEntryAt<PatternEntry>(ta->patterns, tblEntryCount<PatternEntry>(ta->patterns) - 1)->tileObjects);
    if (v1536) {
      ASSERT_EQ(tblEntryCount<NamedEntry>(tb->namedEntries), tblEntryCount<NamedEntry>(ta->namedEntries));
      // Index 1 is the Callout entry that richDocument appended behind the one that a new document
      // has.
      const NamedEntry* x = tblEntryAt<NamedEntry>(ta->namedEntries, 1);
      const NamedEntry* y = tblEntryAt<NamedEntry>(tb->namedEntries, 1);
      EXPECT_EQ(0, std::memcmp(&x->textAttributes, &y->textAttributes, sizeof x->textAttributes));
      expectSameFill(x->fill, y->fill);
      EXPECT_EQ(std::u16string(y->trailText), u")");
      EXPECT_EQ(y->realB, 0.75f);
    }
    DocumentSettings sa{}, sb{};
    docGetSettings(a, &sa);
    docGetSettings(b, &sb);
    EXPECT_EQ(0, std::memcmp(&sa, &sb, sizeof sa));
    ProjectionPair pa{}, pb{};
    docGetProjectionPair(a, &pa);
    docGetProjectionPair(b, &pb);
    EXPECT_EQ(pb.currentId, 3);
    ASSERT_EQ(tblCountProjections(pb.list), 3);
    EXPECT_EQ(std::u16string(tblEntryAt<ProjectionRecord>(pb.list, 2)->name), u"Dimetric");
    Handle va = nullptr, vb = nullptr;
    docGetNamedViews(a, &va);
    docGetNamedViews(b, &vb);
    // The compared bytes include the view's id, which the reader gives out anew. They can only
    // agree if the first view read is named dyovp_1, the id that richDocument wrote.
    ASSERT_EQ(memGetHandleSize(va), memGetHandleSize(vb));
    EXPECT_EQ(0, std::memcmp(va->data, vb->data, memGetHandleSize(va)));

    expectSameButTag(first, save(b, c.version, "again.dyo"), v1536);
    // The second save's tag area holds the first save's tag in its first field.
    const Bytes again = bytesOf(path("again.dyo"));
    const size_t tag = static_cast<size_t>(kTagAreaOffset(v1536));
    // So the writer puts the tag that came with the document in the first field and its own tag in
    // the second. The first save's second field must therefore turn up as the second save's first.
    EXPECT_TRUE(std::equal(again.begin() + tag, again.begin() + tag + kTagFieldSize, first.begin() + tag + kTagFieldSize));
    // The stored byte is the complement of the character: 0xC9 in the file gives 0x36, which is
    // '6'. The cast is needed because ~ works on an int and would give 0xFFFFFF36.
    EXPECT_EQ(static_cast<uint8_t>(~again[tag]), '6');
    // Ends this case's documents and starts afresh, so that the next case can open windows 1 and 2
    // again. The last SetUp is matched by the TearDown that the test framework calls itself.
    TearDown();
    SetUp();
  }
}

// Opened with the opener's flag, the standard layer takes the program's
// name, a missing background is made, and the view that named the layer
// follows it.
// Every object of a tree with its box as it stands, children first.
void collectBoxes(Handle list, std::vector<Box3>* boxes) {
  // The order is the same on every walk of an unchanged tree, so the boxes of two walks can be
  // paired by index.
  for (Handle h = list; h; h = objNext(h)) {
    collectBoxes(objRecord(h)->firstChild, boxes);
    boxes->push_back(objRecord(h)->bounds);
  }
}

// An opened document's objects are measured as they are read: every box is
// the one a measurement of the whole tree gives, for a document of every
// kind, with its layers normalised or not, and for groups nested as deep as
// a measurement walks and past it.
TEST_F(DocumentFile, TheBoxesOfAnOpenedDocumentAreThoseOfAWholeMeasurement) {
  auto expectWholeMeasurement = [&](HWND b) {
    Handle layers = nullptr;
    docGetLayerList(b, &layers);
    // The boxes are copied out before objListBounds, which measures in place and overwrites them.
    // What is compared is therefore the state left by the opener against the state after a full
    // measurement of the same tree.
    std::vector<Box3> opened, measured;
    collectBoxes(layers, &opened);
    objListBounds(tables(b), layers, kBoundsPlain);
    collectBoxes(layers, &measured);
    ASSERT_EQ(opened.size(), measured.size());
    // Guards against a tree that came back nearly empty, for which the loop below would have
    // little or nothing to compare.
    ASSERT_GT(opened.size(), 2u);
    for (size_t i = 0; i < opened.size(); ++i)
      ASSERT_EQ(std::memcmp(&opened[i], &measured[i], sizeof(Box3)), 0) << "object " << i;
  };
  HWND a = richDocument(1, false);
  const Bytes file = save(a, 0);
  for (const bool normalise : {false, true}) {
    SCOPED_TRACE(normalise);
    HWND b = openDocument(2);
    ASSERT_EQ(load(b, file, normalise), resOk);
    expectWholeMeasurement(b);
  }
  // The groups have a layer above them and a polyline below, so the tree has depth + 2 levels. The
  // three cases are thus one level short of kMaxTreeDepth, exactly kMaxTreeDepth, and six levels
  // past it.
  for (const int depth : {kMaxTreeDepth - 3, kMaxTreeDepth - 2, kMaxTreeDepth + 4}) {
    SCOPED_TRACE(depth);
    HWND deep = openDocument(3);
    Handle inner = polyline({{1, 2, 0}, {3, 5, 0}}, kPen1);
    for (int i = 0; i < depth; ++i) {
      Handle group = objNewGroup();
      objListInsertChildren(inner, group, true);
      // The nest is built from the inside out, and each group is measured once its child is in
      // place. A group's box can then come from a child whose own box is already known.
      objUpdateBounds(group);
      inner = group;
    }
    Handle layer = layNew(deep, u"Deep");
    objListInsertChildren(inner, layer, true);
    docSetLayerList(deep, layer);
    const Bytes nested = save(deep, 0, "deep.dyo");
    HWND b = openDocument(4);
    ASSERT_EQ(load(b, nested), resOk);
    expectWholeMeasurement(b);
  }
}

// The same file as in the round trip, but opened with normalise set. The standard layer must lose
// the file's name \"Drawing\", one background layer must exist, and the user's layer \"Second\"
// must still be there exactly once.
TEST_F(DocumentFile, NormalisedLayersTakeTheProgramsStandardLayers) {
  HWND a = richDocument(1, false);
  const Bytes file = save(a, 0);
  HWND b = openDocument(2);
  ASSERT_EQ(load(b, file, true), resOk);
  Handle layers = nullptr;
  docGetLayerList(b, &layers);
  std::u16string standard;
  int backgrounds = 0, seconds = 0;
  for (Handle h = layers; h; h = objNext(h)) {
    const auto* l = objAs<LayerObject>(h);
    if (l->type == kLayerStandard) standard = l->name;
    backgrounds += l->type == kLayerBackground;
    seconds += std::u16string(l->name) == u"Second";
  }
  EXPECT_FALSE(standard.empty());
  EXPECT_NE(standard, u"Drawing");
  EXPECT_EQ(backgrounds, 1);
  EXPECT_EQ(seconds, 1);
  Handle views = nullptr;
  docGetNamedViews(b, &views);
  ASSERT_NE(views, nullptr);
  // The view's entries begin directly behind its head. This one said \"Drawing\" in the file, so
  // it would name no layer if the opener renamed the layer without renaming the entry.
  const auto* entry = reinterpret_cast<const NamedViewEntry*>(memHandleAs<NamedViewHead>(views) + 1);
  EXPECT_EQ(std::u16string(entry->name), standard);
}

TEST_F(DocumentFile, FormatLimitsArePinned) {
  HWND a = richDocument(1, false);
  // An RGB table colour is stored as the process colour that prints it.
  ColourEntry rgb = doc_test::userColour(77, u"Orange", 1.0f, 0.5f, 0.0f, 0.0f);
  rgb.model = kColourRgb;
  tblAppendEntry(&tables(a)->colours, rgb);
  HWND b = openDocument(2);
  ASSERT_EQ(load(b, save(a, 0)), resOk);
  const ColourEntry* back = tblEntryAt<ColourEntry>(tables(b)->colours, tblIndexOfId<ColourEntry>(tables(b)->colours, 77));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->model, kColourProcess);
  EXPECT_FLOAT_EQ(back->components[0], 0.0f);
  // The green part 0.5 becomes 128 in a byte, as 127.5 is rounded up, and its complement is 127.
  // The magenta read back is therefore 127 / 255, about 0.498, and not 0.5. Red 1 gives cyan 0,
  // and blue 0 gives yellow 1.
  EXPECT_FLOAT_EQ(back->components[1], (255 - 128) / 255.0f);
  EXPECT_FLOAT_EQ(back->components[2], 1.0f);
  EXPECT_FLOAT_EQ(back->components[3], 0.0f);
  // The unused hatch is not stored: the file's hatch count is 1.
  const Bytes bytes = bytesOf(path("doc.dyo"));
  // The directory starts at byte 72 and holds one 4-byte offset for each section, high byte first.
  // The word for the hatches leads to their section, which begins with the count.
  const uint32_t at = uint32_t{bytes[72 + 4 * kDirHatches]} << 24 | uint32_t{bytes[73 + 4 * kDirHatches]} << 16 |
                      uint32_t{bytes[74 + 4 * kDirHatches]} << 8 | bytes[75 + 4 * kDirHatches];
  // The count takes four bytes, high byte first, so a small count shows in the last of them.
  EXPECT_EQ(bytes[at + 3], 1);
}

// Opens every proper prefix of the file, from no bytes at all to one byte short of the whole. The
// document is kept small because each byte of the file costs one complete open.
TEST_F(DocumentFile, CutAtEveryOffsetFailsButForTheLastEndTag) {
  HWND a = openDocument(1);
  tblAppendEntry(&tables(a)->pens, doc_test::userPen(5, u"Wide"));
  docSetLayerList(a, doc_test::makeLayer({doc_test::makeLine(5), doc_test::makeLine(1)}));
  const Bytes whole = save(a, 0);
  for (size_t n = 0; n < whole.size(); ++n) {
    HWND b = openDocument(2);
    const Result r = load(b, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
    // The end tag takes the last two bytes. Without both of them the open succeeds, but a cut at
    // size - 1 leaves half a tag and must fail like the cuts before it.
    if (n == whole.size() - 2) {
      EXPECT_EQ(r, resOk) << "a stream without its end tag reads like one with it";
    } else {
      EXPECT_NE(r, resOk) << "cut at " << n;
    }
    docAttachToWindow(window(2), nullptr);
    docRelease(docFromHandle(window(2)));
  }
}

// The document's named views are records of their own size: a record of
// at least its head and lying inside the views is written, one smaller
// than its head or running a byte past them ends the views; a view keeps
// as many entries as its record has room for, its count at most.
TEST_F(DocumentFile, NamedViewRecordsAtTheirSizes) {
  constexpr size_t kHead = sizeof(NamedViewHead), kEntry = sizeof(NamedViewEntry);
  struct View {
    // The two differ in the cases that lie: word is what the record claims as its size, bytes is
    // the room it is really given. The next record starts after bytes, whatever word says.
    size_t word, bytes;  // the record's size word and the bytes it takes
    uint32_t count;
  };
  struct Case {
    const char* what;
    std::vector<View> views;
    std::vector<uint32_t> read;  // the entry counts read back
  };
  // In the fourth case the first size word is one less than a head, so the walk ends at once and
  // the good second view is lost too. In the fifth only the last view claims a byte too many, so
  // the first one survives. In the last case a count of 3 meets room for 2 entries, and 2 are read
  // back.
  const Case cases[] = {
      {"two whole views", {{kHead + kEntry, kHead + kEntry, 1}, {kHead + kEntry, kHead + kEntry, 1}}, {1, 1}},
      {"one view of its head only", {{kHead, kHead, 0}}, {0}},
      {"a view of its head only", {{kHead, kHead, 0}, {kHead + kEntry, kHead + kEntry, 1}}, {0, 1}},
      {"a view a byte short of its head", {{kHead - 1, kHead, 0}, {kHead + kEntry, kHead + kEntry, 1}}, {}},
      {"a last view a byte past the end", {{kHead + kEntry, kHead + kEntry, 1}, {kHead + kEntry + 1, kHead + kEntry, 1}},
       {1}},
      {"a count of its room", {{kHead + 2 * kEntry, kHead + 2 * kEntry, 2}}, {2}},
      {"a count past its room", {{kHead + 2 * kEntry, kHead + 2 * kEntry, 3}}, {2}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HWND a = openDocument(++n);
    docSetLayerList(a, doc_test::makeLayer({doc_test::makeLine(1)}));
    std::vector<uint8_t> bytes;
    for (const View& v : c.views) {
      const size_t at = bytes.size();
      bytes.resize(at + v.bytes, 0);
      // The head pointer is taken after the resize, which may move the vector's storage. A pointer
      // kept from an earlier round could point at freed memory.
      auto* head = reinterpret_cast<NamedViewHead*>(bytes.data() + at);
      head->size = static_cast<uint32_t>(v.word);
      head->count = v.count;
      wstrCopyMax(u"View", head->name, kViewNameLength - 1);
      auto* entry = reinterpret_cast<NamedViewEntry*>(head + 1);
      // The number of entries named comes from the real room and not from count. A record of kHead
      // + 2 * kEntry bytes gets two names even where its count says 3, and a bare head gets none.
      for (size_t k = 0; k < (v.bytes - kHead) / kEntry; ++k) wstrCopyMax(u"Drawing", entry[k].name, kViewNameLength - 1);
    }
    Handle views = nullptr;
    ASSERT_EQ(memNewHandleFromPtr(bytes.data(), &views, bytes.size()), resOk);
    docSetNamedViews(a, views);
    HWND b = openDocument(++n);
    ASSERT_EQ(load(b, save(a, 0)), resOk);
    Handle back = nullptr;
    docGetNamedViews(b, &back);
    std::vector<uint32_t> read;
    // No handle at all counts as no views, which is what the case with the short head expects.
    const size_t size = back ? memGetHandleSize(back) : 0;
    // Steps from record to record by the size word of each. The condition makes sure that a whole
    // head lies inside the data before its fields are read.
    for (size_t at = 0; at + kHead <= size;) {
      const auto* v = reinterpret_cast<const NamedViewHead*>(memHandleAs<uint8_t>(back) + at);
      read.push_back(v->count);
      at += v->size;
    }
    EXPECT_EQ(read, c.read);
  }
}

// Each lie is put into a fresh copy of a good file, so a failure can only come from that one
// change. The three are a pen count far beyond the file, a reserved directory word that is not
// zero, and an object section that starts one byte past the end. The reserved word is answered
// with a different error from the other two.
TEST_F(DocumentFile, LyingCountsAndReservedWordFail) {
  HWND a = openDocument(1);
  docSetLayerList(a, doc_test::makeLayer({doc_test::makeLine(1)}));
  const Bytes whole = save(a, 0);
  // The second word of the directory, at 72 + 4, gives the start of the pen section. Its first
  // four bytes are the count overwritten below.
  const uint32_t pens = uint32_t{whole[76]} << 24 | uint32_t{whole[77]} << 16 | whole[78] << 8 | whole[79];
  Bytes lying = whole;
  putU32(lying, pens, 0x7FFFFFFF);
  EXPECT_EQ(load(openDocument(2), lying), resReadError);
  Bytes reserved = whole;
  putU32(reserved, 72 + 4 * kDirReserved, 1);
  EXPECT_EQ(load(openDocument(3), reserved), resHeaderMismatch);
  Bytes beyond = whole;
  putU32(beyond, 72 + 4 * kDirObjects, static_cast<uint32_t>(whole.size() + 1));
  EXPECT_EQ(load(openDocument(4), beyond), resReadError);
}

}  // namespace

namespace {

TEST_F(DocumentFile, ArcsRastersTextBoxesAndMeshesReadBack) {
  // Real pixel maps for the documents of this test; the default tables keep the fixture's.
  const ModelNeighbours fixture = mdlNeighbours();
  auto realPixMaps = [] {
    mdlNeighbours().imgNewPixMap = [](int32_t w, int32_t hgt, int16_t type) -> Handle {
      PixMap pm = nullptr;
      // The height stands before the width in the last two members, the reverse of the order of
      // this function's parameters.
      const DeviceRect bounds{0, 0, hgt, w};
      return imgNewPixMap(&pm, static_cast<PixelType>(type), &bounds, nullptr) == resOk ? pm : nullptr;
    };
    // The handle arrives by value, so the disposal gets the address of the local copy and the
    // caller's own variable is not changed.
    mdlNeighbours().imgDisposePixMap = [](Handle h) { imgDisposePixMap(&h); };
  };
  for (bool threeD : {false, true}) {
    // Installed anew in each round, because the end of the round puts the fixture's functions back
    // before TearDown and SetUp run.
    realPixMaps();
    SCOPED_TRACE(testing::Message() << "3-D " << threeD);
    HWND a = openDocument(1);
    DocumentSettings s{};
    docGetSettings(a, &s);
    s.view.formatVariant = threeD;
    docSetSettings(a, &s);
    const Point3 c{20, 30, 0};
    Handle open = objNewInternalThread(nullptr, &c, 5, 60, 10, 0, 360, 1, -256);
    Handle closed = objNewExternalThread(nullptr, &c, 7, 45, 0, 0, 360, 2, 3);
    // One element gets a stroke different from the thread's, so the file must keep strokes for
    // single elements and not just one for the object.
    static_cast<ArcElement*>(objGetElement(closed, 4))->stroke = {5, 1, -256};
    std::memset(static_cast<ExternalThreadTrailer*>(objGetTrailer(closed))->further, 0, 24);  // not stored
    const WorldRect frame{0, 0, 20, 40};
    const Point3 corner{0, 0, 0};
    Handle raster = objNewRaster(&corner, &frame, 96, 72, 4, 2, PixDirect32);
    uint8_t* px = imgLockPixMap(objAs<RasterObject>(raster)->pixMap);
    // Fills both rows, with the first byte of each 4-byte pixel at 0 and the others at seven times
    // their index: byte 4 is 0, byte 5 is 35. Neighbouring bytes differ, so swapped channels or
    // shifted pixels would show up. The map stays locked while px is used.
    for (int i = 0; i < imgGetPixMapRowBytes(objAs<RasterObject>(raster)->pixMap) * 2; ++i) px[i] = (i % 4) ? i * 7 : 0;
    imgUnlockPixMap(objAs<RasterObject>(raster)->pixMap);
    Handle box = objNewTextBox(2);
    auto* boxFields = objAs<TextBoxObject>(box);
    boxFields->frameWidth = 30;
    boxFields->alignToLeader = 1;
    boxFields->inset = 1.5f;
    wstrCopyMax(u"No. ", boxFields->prefix, kTextBoxAffixLength - 1);
    objListInsertChildren(doc_test::makeLine(1), box, true);
    std::vector<Handle> kinds{open, closed, raster, box};
    // The mesh is put only into the 3-D document, so the 2-D round has four objects and the 3-D
    // round five.
    if (threeD) {
      const StrokeAttributes stroke{3, 1, -256};
      Handle mesh = objNewMesh(3, 1, &stroke);
      auto* m = objAs<MeshObject>(mesh);
      auto* v = memHandleAs<Point3>(m->vertices);
      v[0] = {0, 0, 0}, v[1] = {10, 0, 1}, v[2] = {0, 10, 2};
      auto* f = memHandleAs<MeshFace>(m->faces);
      f->vertex[0] = 0, f->vertex[1] = 1, f->vertex[2] = 2;
      f->edgeFlags[1] = 1;
      // One surface patch of two points and one entry of the fourth list.
      ASSERT_EQ(memNewHandleClear(&m->blocks284, sizeof(MeshEntry284)), resOk);
      MeshEntry284& patch = *memHandleAs<MeshEntry284>(m->blocks284);
      ASSERT_EQ(memNewPtr(&patch.block, 4 * sizeof(float)), resOk);
      const float patchPoints[4] = {1, 2, 3, 4};
      std::memcpy(patch.block, patchPoints, sizeof patchPoints);
      // A running pattern, 1, 8, 15 and so on, cut to a byte. Neighbouring values differ, so a
      // byte that is dropped or moved in the file makes the comparison fail.
      for (size_t i = 0; i < sizeof patch.rest; ++i) patch.rest[i] = static_cast<uint8_t>(i * 7 + 1);
      m->blocks284Count = 1;
      ASSERT_EQ(memNewHandleClear(&m->handles12, sizeof(MeshEntry12)), resOk);
      MeshEntry12& list = *memHandleAs<MeshEntry12>(m->handles12);
      const Point3 listPoints[2] = {{5, 6, 7}, {8, 9, 10}};
      ASSERT_EQ(memNewHandleFromPtr(listPoints, &list.handle, sizeof listPoints), resOk);
      // Says how many points the handle holds. It must agree with listPoints above, and both the
      // word and the size of the handle are checked after reading.
      list.words[0] = 2;
      m->handles12Count = 1;
      kinds.push_back(mesh);
    }
    Handle layer = doc_test::makeLayer({});
    // Each object is inserted in front of those already there, so going through the list backwards
    // leaves the layer's children in the order of kinds. The checks below count on this when they
    // take got[0] as the first thread and got[4] as the mesh.
    for (auto it = kinds.rbegin(); it != kinds.rend(); ++it) objListInsertChildren(*it, layer, true);
    for (Handle h : kinds) objUpdateBounds(h);
    docSetLayerList(a, layer);
    const Bytes first = save(a, 0);

    HWND b = openDocument(2);
    ASSERT_EQ(load(b, first), resOk);
    Handle lb = nullptr;
    docGetLayerList(b, &lb);
    Handle back = objRecord(lb)->firstChild;
    ASSERT_EQ(objListCount(back), static_cast<int32_t>(kinds.size()));
    Handle got[5]{};
    int n = 0;
    // The limit of 5 keeps the loop inside the array. The assertion on the child count has already
    // shown that the slots used below are filled.
    for (Handle h = back; h && n < 5; h = objNext(h)) got[n++] = h;
    expectSameObject(open, got[0]);
    expectSameObject(closed, got[1]);
    const auto* r0 = objAs<RasterObject>(raster);
    const auto* r1 = objAs<RasterObject>(got[2]);
    ASSERT_EQ(objRecord(got[2])->kind, ObjKindRaster);
    EXPECT_EQ(0, std::memcmp(&r0->frame, &r1->frame, sizeof r0->frame));
    EXPECT_EQ(r1->xResolution, 96.0f);
    ASSERT_NE(r1->pixMap, nullptr);
    // The pictures are compared pixel by pixel through their colours, so spare bytes at the end of
    // a row play no part.
    for (int32_t y = 0; y < 2; ++y)
      for (int32_t x = 0; x < 4; ++x) {
        ColorQuad p{}, q{};
        imgGetPixelColor(r0->pixMap, {x, y}, &p);
        imgGetPixelColor(r1->pixMap, {x, y}, &q);
        EXPECT_EQ(0, std::memcmp(&p, &q, sizeof p)) << x << "," << y;
      }
    expectSameObject(box, got[3]);
    EXPECT_EQ(objListCount(objRecord(got[3])->firstChild), 1);
    if (threeD) {
      const auto* m = objAs<MeshObject>(got[4]);
      ASSERT_EQ(objRecord(got[4])->kind, ObjKindMesh);
      ASSERT_EQ(m->vertexCount, 3);
      EXPECT_EQ(memHandleAs<Point3>(m->vertices)[2].z, 2.0f);
      EXPECT_EQ(memHandleAs<MeshFace>(m->faces)->vertex[2], 2);
      EXPECT_EQ(memHandleAs<MeshFace>(m->faces)->edgeFlags[1], 1);
      EXPECT_EQ(m->stroke.penId, 3);
      // The mesh that was saved still belongs to document a, so its blocks can be compared
      // directly with those that were read.
      const auto* sent = objAs<MeshObject>(kinds[4]);
      ASSERT_EQ(m->blocks284Count, 1);
      const auto& patch = *memHandleAs<MeshEntry284>(m->blocks284);
      ASSERT_EQ(memGetPtrSize(patch.block), 4 * sizeof(float));
      EXPECT_EQ(0, std::memcmp(patch.block, memHandleAs<MeshEntry284>(sent->blocks284)->block, 4 * sizeof(float)));
      EXPECT_EQ(0, std::memcmp(patch.rest, memHandleAs<MeshEntry284>(sent->blocks284)->rest, sizeof patch.rest));
      ASSERT_EQ(m->handles12Count, 1);
      const auto& list = *memHandleAs<MeshEntry12>(m->handles12);
      EXPECT_EQ(list.words[0], 2u);
      ASSERT_EQ(memGetHandleSize(list.handle), 2 * sizeof(Point3));
      EXPECT_EQ(memHandleAs<Point3>(list.handle)[1].z, 10.0f);
    }
    // Written again, the same bytes but for the tag area.
    expectSameButTag(first, save(b, 0, "again.dyo"), true);
    // The documents' layers go with the real pixel maps; their tables with the fixture's.
    for (HWND w : {a, b}) {
      Handle layers = nullptr;
      docGetLayerList(w, &layers);
      // The list is taken out of the document before it is deleted, so that TearDown does not find
      // layers that are already gone. It must happen while the real disposal function is
      // installed, since the raster's pixel map was made by the real one.
      docSetLayerList(w, nullptr);
      objDelete(&layers, false, false, false);
    }
    mdlNeighbours().imgNewPixMap = fixture.imgNewPixMap;
    mdlNeighbours().imgDisposePixMap = fixture.imgDisposePixMap;
    TearDown();
    SetUp();
  }
}

}  // namespace

namespace {

// A hatch may be stored with smaller tables than the reader wants. It must come back with at least
// 4 pens, 16 line styles, 4 dashes and 2 colours, its own entries first and the document's entries
// filling the rest.
TEST_F(DocumentFile, ShortNestedHatchTablesAreFilledUpToTheirMinimums) {
  HWND a = openDocument(1);
  AttributeTableSet* t = tables(a);
  HatchEntry h{};
  h.id = 3;  // the polygon's fill
  wstrCopyMax(u"Sparse", h.name, kTableNameLength - 1);
  h.tile = {0, 0, 5, 5};
  h.tileObjects = polyline({{0, 0, 0}, {5, 5, 0}}, kPen1);
  tblAppendEntry(&h.pens, doc_test::userPen(5, u"Own"));  // one pen, no line styles, dashes or colours
  tblAppendEntry(&t->hatches, h);
  Handle layers = buildDocument(false);
  objListBounds(t, layers, kBoundsPlain);
  docSetLayerList(a, layers);
  HWND b = openDocument(2);
  ASSERT_EQ(load(b, save(a, 0)), resOk);
  const HatchEntry* back = tblEntryAt<HatchEntry>(tables(b)->hatches, 0);
  ASSERT_NE(back, nullptr);
  // One stored pen plus three added makes four. The hatch's own pen with id 5 keeps index 0, so
  // filling up must append and not insert.
  EXPECT_EQ(tblEntryCount<PenEntry>(back->pens), 4u);  // its own pen and three of the document's
  EXPECT_EQ(tblEntryAt<PenEntry>(back->pens, 0)->id, 5);
  EXPECT_EQ(tblEntryCount<LineStyleEntry>(back->lineStyles), 16u);
  EXPECT_EQ(tblEntryCount<DashEntry>(back->dashes), 4u);
  EXPECT_EQ(tblEntryCount<ColourEntry>(back->colours), 2u);
}

}  // namespace

namespace {

// The first three bytes are widened to 32 bits before the shift. A plain byte would become a
// signed int, and a top byte of 0x80 or more would be shifted into its sign bit.
uint32_t be32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}
// Gives the bit pattern of a float, for comparison with what be32 reads: 12.5f is 0x41480000. The
// copy avoids reading a float through a pointer to another type, which the language does not
// allow.
uint32_t bitsOf(float f) {
  uint32_t u;
  std::memcpy(&u, &f, 4);
  return u;
}

// A round trip cannot notice a field that is written and read at the same wrong place. This test
// therefore sets fields to values that are easy to tell apart and looks for them at fixed
// positions in the bytes.
TEST_F(DocumentFile, TheSettingsRecordAndAPenEntryLieWhereTheFormatPutsThem) {
  HWND a = openDocument(1);
  DocumentSettings s{};
  docGetSettings(a, &s);
  s.grid.colours[0].colour = {1, 2, 3};
  s.grid.colours[2].option = 7;
  s.grid.gridSpacing = 12.5f;
  s.grid.pickTolerance = 9;
  s.grid.snapToObjects = 1, s.grid.gridSnap = 0, s.grid.options[0] = 0, s.grid.options[1] = 1, s.grid.option = 0;
  s.grid.colours[0].option = 1, s.grid.colours[1].option = 0;
  s.view.originX = -40;
  s.view.unitFactor = 2;
  s.view.displayOptions = 5;
  s.view.measureUnit = -2;
  s.gradedValues[9] = 9.5f;
  s.sizeBands.words[0] = 0x01020304;
  s.realOption = 100;
  s.option = 0xFFFF8001;  // its low half is stored
  s.colour.colour = {255, 255, 170};
  s.lineEnds[0] = 1, s.lineEnds[1] = 0, s.lineEnds[2] = 0x0104, s.lineEnds[3] = 3;
  s.byteOption = 0x5A;
  docSetSettings(a, &s);
  PenEntry pen = doc_test::userPen(5, u"Wide", 1.5f);
  pen.displayColour = {136, 137, 138};
  pen.replacementPenId = 3;
  tblAppendEntry(&tables(a)->pens, pen);
  docSetLayerList(a, doc_test::makeLayer({doc_test::makeLine(5)}));
  const Bytes b = save(a, 0);
  const size_t at = 168;
  EXPECT_EQ(b[at + 0], 1);
  EXPECT_EQ(b[at + 1], 2);
  EXPECT_EQ(b[at + 2], 3);
  EXPECT_EQ(be32(b, at + 9), bitsOf(12.5f));
  EXPECT_EQ(b[at + 13] << 8 | b[at + 14], 9);
  EXPECT_EQ(b[at + 15] << 8 | b[at + 16], 7);
  // Seven flags share this byte. Taken in the order in which they are set above, from the lowest
  // bit up, they are 1, 0, 0, 1, 0, 1, 0, which makes 1 + 8 + 32 = 0x29.
  EXPECT_EQ(b[at + 17], 0b0101001);  // snap, second option, grid colour 1's option
  EXPECT_EQ(be32(b, at + 18), bitsOf(-40.0f));
  // Seven 4-byte values lie between originX and unitFactor's position, counting originX itself: 7
  // * 4 = 28.
  EXPECT_EQ(be32(b, at + 18 + 28), bitsOf(2.0f));
  EXPECT_EQ(b[at + 50], 5);
  // The unit takes 16 bits, in which -2 is 0xFFFE.
  EXPECT_EQ(b[at + 52] << 8 | b[at + 53], 0xFFFE);
  // The graded values start at 64 and take 4 bytes each, so index 9 lies 36 bytes further on.
  EXPECT_EQ(be32(b, at + 64 + 36), bitsOf(9.5f));
  EXPECT_EQ(be32(b, at + 104), 0x01020304u);
  EXPECT_EQ(be32(b, at + 148), bitsOf(100.0f));
  EXPECT_EQ(b[at + 152] << 8 | b[at + 153], 0x8001);
  EXPECT_EQ(b[at + 154], 255);
  EXPECT_EQ(b[at + 156], 170);
  // The line ends are not stored in the order of their array. lineEnds[2] comes first and takes
  // two bytes, then lineEnds[0], lineEnds[1] and lineEnds[3] follow with one byte each.
  EXPECT_EQ(b[at + 157] << 8 | b[at + 158], 0x0104);
  EXPECT_EQ(b[at + 159], 1);
  EXPECT_EQ(b[at + 160], 0);
  EXPECT_EQ(b[at + 161], 3);
  EXPECT_EQ(b[at + 162], 0x5A);
  EXPECT_EQ(be32(b, 72 + 4 * kDirLayers), 391u);  // the sections start after the tag area
  // The pen section: its count, then the entries; the fifth is ours.
  const size_t pens = be32(b, 72 + 4 * kDirPens);
  ASSERT_EQ(be32(b, pens), 5u);
  size_t e = pens + 4;
  // An entry is 48 fixed bytes followed by its name, and the last fixed byte, at 47, is the length
  // of the name. The entries must therefore be stepped over one after the other. One named
  // \"Wide\" takes 48 + 4 = 52 bytes.
  for (int i = 0; i < 4; ++i) e += 4 + 4 + 24 + 12 + 3 + 1 + b[e + 47];  // built-in entries with their names
  EXPECT_EQ(be32(b, e), 5u);
  EXPECT_EQ(be32(b, e + 4), bitsOf(1.5f));
  EXPECT_EQ(be32(b, e + 32), 1u);          // line style
  // This is -256 as a 32-bit number, the value that strokes elsewhere in these tests carry in
  // their last field.
  EXPECT_EQ(be32(b, e + 36), 0xFFFFFF00u);  // no dash
  EXPECT_EQ(be32(b, e + 40), 3u);          // the replacement pen
  EXPECT_EQ(b[e + 44], 136);
  EXPECT_EQ(b[e + 45], 137);
  EXPECT_EQ(b[e + 46], 138);
  EXPECT_EQ(b[e + 47], 4);
  EXPECT_EQ(std::string(b.begin() + static_cast<std::ptrdiff_t>(e + 48), b.begin() + static_cast<std::ptrdiff_t>(e + 52)), "Wide");
}

}  // namespace

// ---- tab stops of text styles and formats ----

namespace {

// One stop of each kind, at positions that a float holds exactly, so that they can be compared
// with == after reading and found in the file as bytes.
const TabStops kThreeKinds = {{36.5f, TabLeft}, {144.0f, TabRight}, {216.25f, TabDecimal}};

// Builds the bytes that a list of tab stops should have in the file: a 4-byte count, then 4 bytes
// of position and 2 of kind for each stop, high byte first. Three stops take 4 + 3 * 6 = 22 bytes.
// The tests search for this sequence to find a table without knowing the layout around it.
Bytes tabTable(const TabStops& tabs) {
  Bytes b;
  auto put = [&](uint32_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(static_cast<uint32_t>(tabs.size()), 4);
  for (const TabStop& t : tabs) {
    uint32_t bits = 0;
    std::memcpy(&bits, &t.position, 4);
    put(bits, 4);
    put(t.kind, 2);
  }
  return b;
}

// Answers the position of the first match, or npos when there is none. The start position must not
// lie beyond the end of the bytes.
size_t find(const Bytes& in, const Bytes& what, size_t from = 0) {
  auto it = std::search(in.begin() + static_cast<std::ptrdiff_t>(from), in.end(), what.begin(), what.end());
  return it == in.end() ? std::string::npos : static_cast<size_t>(it - in.begin());
}

uint32_t getU32(const Bytes& b, size_t at) {
  return uint32_t{b[at]} << 24 | uint32_t{b[at + 1]} << 16 | uint32_t{b[at + 2]} << 8 | b[at + 3];
}

class TabStopFile : public DocumentFile {
 protected:
  // The text engine owns the tab stops that the tables hold.
  void SetUp() override {
    // The base fixture is set up first and the text engine's functions are installed on top of it,
    // before a test opens any document.
    DocumentFile::SetUp();
    txtInstallModelNeighbours();
  }

  // A format and a text style with tab stops of every kind, the style
  // table's current attributes with one, and a style without any.
  HWND tabbedDocument(int n, const TabStops& formatTabs = kThreeKinds) {
    HWND w = openDocument(n);
    AttributeTableSet* t = tables(w);
    NamedEntry e{};
    tblInitNamedEntry(&e, u"Tabbed");
    e.id = 2;
    txtSetAttributeBlockTabs(&e.textAttributes, std::make_unique<TabStops>(formatTabs));
    EXPECT_TRUE(tblAppendNamedEntry(t, &e));
    // The table has taken a copy of the entry, so the local one still owns its tab stops and its
    // fill. Both are given up here, as nothing else would free them when e goes out of scope.
    txtSetAttributeBlockTabs(&e.textAttributes, nullptr);
    objResetFill(&e.fill);

    TextStyleTable styles{};
    docGetTextStyleTable(w, &styles);
    TextStyle s{};
    txtInitTextStyle(&s);
    s.id = 2;
    wstrCopyMax(u"Columns", s.name, kStyleNameInUse);
    // Deliberately not sorted by position, so a reader or writer that put the stops in order would
    // be noticed.
    TabStops own = {{72.0f, TabDecimal}, {10.5f, TabRight}, {5.0f, TabLeft}};
    // The style only borrows the address of a local list, so the table must copy the stops when
    // the style is appended. Nothing is freed when the pointer is cleared further down.
    s.tabStops = &own;
    EXPECT_TRUE(txtAppendTextStyle(&styles, &s));
    s.id = 3;
    wstrCopyMax(u"Plain", s.name, kStyleNameInUse);
    s.tabStops = nullptr;
    EXPECT_TRUE(txtAppendTextStyle(&styles, &s));
    const TabStops current = {{99.75f, TabRight}};
    EXPECT_TRUE(txtSetTableTabStops(&styles, &current));
    docSetTextStyleTable(w, &styles);
    // objects enough to read a block's fixed fields from after its section
    docSetLayerList(w, doc_test::makeLayer({doc_test::makeLine(1), doc_test::makeLine(1), doc_test::makeLine(1),
                                            doc_test::makeLine(1), doc_test::makeLine(1), doc_test::makeLine(1)}));
    return w;
  }

  const NamedEntry* entry(HWND w, int32_t id) {
    const AttributeTableSet* t = tables(w);
    return tblEntryAt<NamedEntry>(t->namedEntries, tblIndexOfId<NamedEntry>(t->namedEntries, id));
  }
  const TextStyle* style(HWND w, int32_t id) {
    TextStyleTable styles{};
    docGetTextStyleTable(w, &styles);
    return txtStyleAt(&styles, txtFindTextStyleIndex(&styles, id));
  }
  TabStops currentTabs(HWND w) {
    TextStyleTable styles{};
    docGetTextStyleTable(w, &styles);
    return txtTableTabStops(&styles);
  }
};

// An empty list of wanted stops means that the pointer itself must be null; a list that exists but
// has no stops would fail.
void expectTabs(const TabStops* got, const TabStops& want) {
  if (want.empty()) {
    EXPECT_EQ(got, nullptr);
    return;
  }
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(got->size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ((*got)[i].position, want[i].position) << i;
    EXPECT_EQ((*got)[i].kind, want[i].kind) << i;
  }
}

}  // namespace

// Version 0 keeps all three kinds of tab stops, those of formats, of styles and of the style
// table's current attributes. Version 1280 keeps the current ones, while its styles come back
// without any.
TEST_F(TabStopFile, FormatsStylesAndTheCurrentAttributesKeepTheirTabStops) {
  for (uint32_t version : {0u, 1280u}) {
    SCOPED_TRACE(version);
    HWND a = tabbedDocument(1);
    const Bytes first = save(a, version);
    HWND b = openDocument(2);
    ASSERT_EQ(load(b, first), resOk);
    const TabStops current = {{99.75f, TabRight}};
    const TabStops read = currentTabs(b);
    expectTabs(&read, current);
    ASSERT_NE(style(b, 2), nullptr);
    ASSERT_NE(style(b, 3), nullptr);
    expectTabs(style(b, 3)->tabStops, {});  // a count of 0 reads as none
    if (version == 0) {
      expectTabs(style(b, 2)->tabStops, {{72.0f, TabDecimal}, {10.5f, TabRight}, {5.0f, TabLeft}});
      ASSERT_NE(entry(b, 2), nullptr);
      expectTabs(txtAttributeBlockTabs(&entry(b, 2)->textAttributes), kThreeKinds);
      expectTabs(txtAttributeBlockTabs(&entry(b, 1)->textAttributes), {});
      // Finds the stops in the file in the expected layout, which reading back alone would not
      // prove.
      EXPECT_NE(find(first, tabTable(kThreeKinds)), std::string::npos);
    } else {
      expectTabs(style(b, 2)->tabStops, {});  // a 1280 style stores none
    }
    expectSameButTag(first, save(b, version, "again.dyo"), version != 1280);
    TearDown();
    SetUp();
  }
}

// A tab-stop count must fit in what is left of its section: the largest
// that fits is read (whatever the entries then hold), one more fails the
// open, and so does a table cut short by the end of the file.
TEST_F(TabStopFile, ATabStopCountIsCheckedAgainstItsSection) {
  const Bytes whole = save(tabbedDocument(1), 0);
  const uint32_t objects = getU32(whole, 72 + 4 * kDirObjects);
  const uint32_t named = getU32(whole, 72 + 4 * kDirNamedEntries);
  // The directory words are not taken to be in the order of the sections. The end of the named
  // entries is the smallest offset above their start: with a start of 900 and other offsets of
  // 700, 1200 and 1500, it is 1200.
  uint32_t namedEnd = objects;
  for (int w = 0; w < kDirectoryWords; ++w) {
    const uint32_t v = getU32(whole, 72 + 4 * static_cast<size_t>(w));
    if (v > named && v < namedEnd) namedEnd = v;
  }
  struct Case {
    const char* what;
    size_t at;     // the count
    size_t end;    // the end of its section
  };
  const size_t current = find(whole, tabTable({{99.75f, TabRight}}));
  const size_t format = find(whole, tabTable(kThreeKinds));
  ASSERT_NE(current, std::string::npos);
  ASSERT_NE(format, std::string::npos);
  // Makes sure that the bytes found belong to the section of the named entries, since the limit
  // worked out below holds for that section only.
  ASSERT_GT(format, named);
  ASSERT_LT(format, namedEnd);
  for (Case c : {Case{"the style table's", current, objects}, Case{"a format's", format, namedEnd}}) {
    SCOPED_TRACE(c.what);
    // The count takes 4 bytes and each stop 6. With 100 bytes from the count to the end of the
    // section, 96 / 6 = 16 stops fit, and 17 would need 106 bytes.
    const uint32_t fits = static_cast<uint32_t>((c.end - c.at - 4) / 6);
    Bytes edge = whole;
    putU32(edge, c.at, fits);
    EXPECT_EQ(load(openDocument(2), edge), resOk);
    Bytes over = whole;
    putU32(over, c.at, fits + 1);
    EXPECT_EQ(load(openDocument(3), over), resReadError);
    Bytes lying = whole;
    // The largest unsigned count, which is -1 as a signed number. A limit checked with signed
    // values would let it through.
    putU32(lying, c.at, 0xFFFFFFFFu);
    EXPECT_EQ(load(openDocument(4), lying), resReadError);
    // Keeps the four bytes of the count and three of the first position, so the file ends in the
    // middle of a stop.
    EXPECT_NE(load(openDocument(5), Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(c.at + 7))),
              resOk);
    // The documents of this case go, but whole is a plain copy of the file's bytes and serves the
    // next case too.
    TearDown();
    SetUp();
  }
}

// The tables own the tab stops of their formats: copies are deep, a
// format that differs only in its tab stops is another format, and
// freeing frees them (the sanitizer build checks for leaks and double frees).
TEST_F(TabStopFile, TablesOwnTheTabStopsOfTheirFormats) {
  // Ownership is tested through addresses. Where a table has taken a copy, the pointer must differ
  // from the source's while the stops behind it are equal.
  HWND a = tabbedDocument(1);
  const AttributeTableSet* source = tables(a);
  AttributeTableSet copy{};
  ASSERT_TRUE(tblCopyTableSet(source, &copy));
  const TabStops* mine = txtAttributeBlockTabs(&entry(a, 2)->textAttributes);
  const NamedEntry* copied = tblEntryAt<NamedEntry>(copy.namedEntries, 1);
  ASSERT_NE(copied, nullptr);
  EXPECT_NE(txtAttributeBlockTabs(&copied->textAttributes), mine);
  expectTabs(txtAttributeBlockTabs(&copied->textAttributes), kThreeKinds);

  NamedEntry other = *entry(a, 2);
  // The assignment above copied the struct alone, so other shares its fill and tab stops with the
  // table's entry. The fill is set up afresh without releasing the old one, which still belongs to
  // the table.
  objInitFill(&other.fill);
  // This must come before the first txtSetAttributeBlockTabs on other, which replaces the stops
  // the block holds and would otherwise free those of the table.
  ASSERT_TRUE(txtOwnAttributeBlockTabs(&other.textAttributes));  // the table's stay its own
  EXPECT_NE(txtAttributeBlockTabs(&other.textAttributes), mine);
  TabStops moved = kThreeKinds;
  moved[1].position = 150.0f;
  txtSetAttributeBlockTabs(&other.textAttributes, std::make_unique<TabStops>(moved));
  EXPECT_EQ(tblCompareNamedEntries(&other, entry(a, 2)), -1);
  other.id = 7;
  txtSetAttributeBlockTabs(&other.textAttributes, std::make_unique<TabStops>(kThreeKinds));
  // Here the two entries differ only in their id and the answer is 1, while different tab stops
  // gave -1 above.
  EXPECT_EQ(tblCompareNamedEntries(&other, entry(a, 2)), 1);
  txtSetAttributeBlockTabs(&other.textAttributes, std::make_unique<TabStops>(moved));
  // The moved stops match no format in copy, so the merge has to add one. Ids 1 and 2 are taken
  // there, which is why the new id must be greater than 2.
  const int32_t merged = tblMergeNamedEntryInto(&copy, &other);
  ASSERT_GT(merged, 2);
  const NamedEntry* added =
      tblEntryAt<NamedEntry>(copy.namedEntries, tblIndexOfId<NamedEntry>(copy.namedEntries, merged));
  ASSERT_NE(added, nullptr);
  EXPECT_NE(txtAttributeBlockTabs(&added->textAttributes), txtAttributeBlockTabs(&other.textAttributes));
  expectTabs(txtAttributeBlockTabs(&added->textAttributes), moved);
  // The merged entry has stops of its own, so those of the local entry can be freed, and must be,
  // since no table owns them.
  txtSetAttributeBlockTabs(&other.textAttributes, nullptr);

  // Inserting the layers of one document into another takes the used
  // formats with tab stops of their own.
  Handle box = objNewTextBox(2);
  ASSERT_NE(box, nullptr);
  AttributeTableSet pruned{};
  Handle tree = doc_test::makeLayer({box});
  // The text box uses format 2, so that format has to survive the pruning. The source set must
  // stay whole, since document a still owns it.
  tblPruneTableSet(tree, source, &pruned);
  const NamedEntry* kept = tblEntryAt<NamedEntry>(pruned.namedEntries, 1);
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(txtAttributeBlockTabs(&kept->textAttributes), mine);
  expectTabs(txtAttributeBlockTabs(&kept->textAttributes), kThreeKinds);
  tblFreeTableSet(&pruned);
  Handle list = tree;
  objDelete(&list, false, false, false);
  tblFreeTableSet(&copy);
}
