#include <fstream>

#include "tests/support/test_env.h"
#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/doc/hatch_library.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/point_buffer.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_set.h"

namespace doc_test {
namespace {

class HatchTest : public DocTest {
 public:
  // A library document in window 3: a named group of lines ("Cross", number
  // 1), a named raster ("Dots"), a named group that holds a raster and an
  // unnamed group.
  HWND buildLibrary(float crossOffset = 10.0f) {
    HWND w = openDocument(3);
    Handle cross = makeGroup({makeLine(1), makeLine(2)});
    nameObject(cross, u"Cross", u"1");
    objMoveBy(cross, crossOffset, crossOffset);
    Handle dots = raster(u"Dots");
    Handle mixed = makeGroup({raster(u"Inner")});
    nameObject(mixed, u"Mixed");
    Handle unnamed = makeGroup({makeLine(3)});
    docSetLayerList(w, makeLayer({cross, dots, mixed, unnamed}));
    return w;
  }

  static Handle raster(const char16_t* name) {
    const Point3 at{20, 30, 0};
    const WorldRect frame{30, 20, 40, 35};
    Handle h = objNewRaster(&at, &frame, 2.54, 2.54, 2, 2, 1);
    objUpdateBounds(h);
    nameObject(h, name);
    return h;
  }

  static void objMoveBy(Handle h, float dx, float dy) {
    for (Handle c = objRecord(h)->firstChild; c; c = objRecord(c)->next) {
      for (int32_t i = 0; i < objRecord(c)->elementCount; ++i) {
        auto* e = static_cast<PointElement*>(objGetElement(c, i));
        e->point.x += dx;
        e->point.y += dy;
      }
      objAs<PointObject>(c)->start.x += dx;
      objAs<PointObject>(c)->start.y += dy;
      objUpdateBounds(c);
    }
    objUpdateBounds(h);
  }

  static HatchEntry numbered(int32_t id, const char16_t* idString) {
    HatchEntry e{};
    e.id = id;
    e.tileObjects = makeLine(1);
    if (idString) nameObject(e.tileObjects, nullptr, idString);
    return e;
  }
};

TEST_F(HatchTest, LibraryDocumentFillsTheDefaultTables) {
  HWND library = buildLibrary();
  ASSERT_EQ(tblTakeLibraryDocument(library), resOk);
  const DefaultTables* d = appGetDefaultTables();
  ASSERT_EQ(tblCountHatches(d->hatches), 1);
  const HatchEntry* cross = tblEntryAt<HatchEntry>(d->hatches, 0);
  EXPECT_EQ(cross->id, 1);
  EXPECT_EQ(std::u16string(cross->name), u"Cross");
  // The tile is moved so that it starts at the origin.
  EXPECT_NEAR(objRecord(cross->tileObjects)->bounds.xMin, 0.0f, 1e-4);
  EXPECT_NEAR(objRecord(cross->tileObjects)->bounds.yMin, 0.0f, 1e-4);
  EXPECT_NEAR(cross->tile.xMax, 10.0f, 1e-4);
  EXPECT_EQ(tblEntryCount<PenEntry>(cross->pens), 4u);  // the tables its objects use
  EXPECT_EQ(tblEntryCount<ColourEntry>(cross->colours), 2u);
  // Patterns: the built-in default and "Dots"; "Inner" sits in a mixed group,
  // which is no hatch, but the raster itself is named and becomes a pattern.
  AttributeTableSet set = tblDefaultTableSet();
  EXPECT_GE(tblFindPatternByName(&set, u"Dots"), 1);
  const PatternEntry* dots = tblEntryAt<PatternEntry>(d->patterns, tblFindPatternByName(&set, u"Dots"));
  EXPECT_EQ(dots->tile.xMax, 15.0f);
  EXPECT_EQ(dots->tile.yMax, 10.0f);
  EXPECT_EQ(tblFindHatchByName(&set, u"Mixed"), -1);

  // Taking it again replaces the hatch of the same name under its id.
  HWND again = buildLibrary(20.0f);
  ASSERT_EQ(tblTakeLibraryDocument(again), resOk);
  EXPECT_EQ(tblCountHatches(d->hatches), 1);
  EXPECT_EQ(tblEntryAt<HatchEntry>(d->hatches, 0)->id, 1);

  // New documents get deep copies of the tiles.
  HWND w = openDocument(1);
  EXPECT_NE(tblEntryAt<HatchEntry>(tables(w)->hatches, 0)->tileObjects, cross->tileObjects);
}

TEST_F(HatchTest, MissingLibraryIsReportedWithTheOpenFailure) {
  const auto folder = quorvel::test::freshDir("no-library").u16string() + u"/";
  Result code = resOk;
  EXPECT_FALSE(tblImportLibraryDocument(folder.c_str(), kHatchLibraryName, &code));
  EXPECT_LT(code, 0);
  EXPECT_EQ(tblCountHatches(appGetDefaultTables()->hatches), 0);
  EXPECT_EQ(tblCheckHatchLibrary(), kResHatchLibraryIncomplete);
}

TEST_F(HatchTest, PresentLibraryIsReadThroughTheDocumentReader) {
  const auto dir = quorvel::test::freshDir("library");
  std::ofstream(dir / "DefaultHatchings.dyo") << "DYOF";
  static HatchTest* self;
  self = this;
  docHooks().dfileOpenLibraryDocument = [](const char16_t*, HWND* window) {
    *window = self->buildLibrary();
    return resOk;
  };
  const auto folder = dir.u16string() + u"/";
  Result code = -1;
  EXPECT_TRUE(tblImportLibraryDocument(folder.c_str(), kHatchLibraryName, &code));
  EXPECT_EQ(code, resOk);
  EXPECT_EQ(tblCountHatches(appGetDefaultTables()->hatches), 1);
  EXPECT_EQ(docFromHandle(window(3)), nullptr);  // the library window is closed again
}

TEST_F(HatchTest, NumberedHatches) {
  AttributeTableSet set{};
  for (HatchEntry e : {numbered(1, u"7a"), numbered(2, u"07"), numbered(3, u""), numbered(4, u"x3"),
                       numbered(5, u"3"), numbered(6, u" 3"), numbered(7, nullptr)})
    ASSERT_TRUE(tblAppendHatch(&set, &e));
  EXPECT_EQ(tblFindHatchByObjectId(&set, 7), 1);
  EXPECT_EQ(tblFindHatchByObjectId(&set, 3), 5);  // the first in table order
  EXPECT_EQ(tblFindHatchByObjectId(&set, 0), -1);
  EXPECT_EQ(tblFindHatchByObjectId(nullptr, 7), -1);
  tblFreeHatchTable(set.hatches);
}

TEST_F(HatchTest, LibraryCheckWantsNumbersOneToNineteen) {
  DefaultTables* d = appGetDefaultTables();
  AttributeTableSet set{};
  for (int32_t n = 1; n <= 19; ++n) {
    if (n == 12) continue;
    char16_t text[8];
    wstrFormat(text, 8, u"%d", n);
    HatchEntry e = numbered(n, text);
    tblAppendHatch(&set, &e);
  }
  d->hatches = set.hatches;
  EXPECT_EQ(tblCheckHatchLibrary(), kResHatchLibraryIncomplete);
  HatchEntry twelve = numbered(40, u"12");
  tblAppendHatch(&set, &twelve);
  d->hatches = set.hatches;
  EXPECT_EQ(tblCheckHatchLibrary(), resOk);
}

TEST_F(HatchTest, MergingPatternsAndHatchesByName) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  PatternEntry stripes{};
  stripes.id = 2;
  wstrCopyMax(u"Stripes", stripes.name, 31);
  stripes.tileObjects = raster(u"s");
  tblAppendPattern(src, &stripes);
  PatternEntry dstStripes{};
  dstStripes.id = 7;
  wstrCopyMax(u"Stripes", dstStripes.name, 31);
  dstStripes.tileObjects = raster(u"t");
  tblAppendPattern(dst, &dstStripes);

  // A pattern whose name the target has maps to the target's pattern.
  EXPECT_EQ(tblMergePatternInto(dst, &stripes), 7);
  Handle filled = makeLine(1);
  FillPattern ref{2, nullptr, {}};
  objSetFillKind(&objRecord(filled)->fill, 3, &ref);
  tblRenumberPatterns(src, dst, filled);
  EXPECT_EQ(objRecord(filled)->fill.pattern.patternId, 7);
  EXPECT_EQ(tblCountPatterns(dst->patterns), 2);  // the default pattern and "Stripes"
  EXPECT_EQ(tblMergePatternInto(dst, &stripes), 7);

  HatchEntry h = numbered(3, u"1");
  wstrCopyMax(u"Grid", h.name, 31);
  const int32_t id = tblMergeHatchInto(dst, &h);
  EXPECT_EQ(id, 1);
  EXPECT_EQ(tblMergeHatchInto(dst, &h), 1);  // now by name
  EXPECT_EQ(tblCountHatches(dst->hatches), 1);
  tblFreeHatch(&h);
  deleteList(&filled);
}

TEST(PointBuffer, StoresDistinctPointsAndGrows) {
  Handle b = tblNewPointBuffer(kPointBufferSlots);
  const Point3 start{1, 2, 0};
  ASSERT_TRUE(tblPointBufferStart(b, &start, 1, 2, 3, 4));
  const WorldPoint p{5, 5};
  tblPointBufferAdd(b, &p);
  tblPointBufferAdd(b, &p);
  const WorldPoint near{5.00005f, 5.0f};
  tblPointBufferAdd(b, &near);
  EXPECT_EQ(tblPointBufferHeader(b)->count, 1);
  EXPECT_FALSE(tblPointBufferHasSegment(b));
  for (int i = 1; i < 201; ++i) {
    const WorldPoint q{float(i), 0};
    ASSERT_TRUE(tblPointBufferAdd(b, &q));
  }
  EXPECT_EQ(tblPointBufferHeader(b)->count, 201);
  EXPECT_EQ(tblPointBufferHeader(b)->capacity, 220);
  EXPECT_TRUE(tblPointBufferDrop(b, 1, true));
  EXPECT_EQ(tblPointBufferPoints(b)[0].x, 1.0f);
  EXPECT_FALSE(tblPointBufferDrop(b, 500, false));
  EXPECT_TRUE(tblPointBufferResize(b, 50));
  EXPECT_EQ(tblPointBufferHeader(b)->count, 49);
  memDisposeHandle(b);
}

}  // namespace
}  // namespace doc_test
