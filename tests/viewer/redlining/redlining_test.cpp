// The redlining store: index lines and files, markup saved for documents and
// loaded into others, deletions that reach the file, purging, graded values
// and the freehand stroke.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/appstate/viewer_state.h"
#include "viewer/base/winpath.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/docfile/opener.h"
#include "viewer/model/layers.h"
#include "viewer/model/list.h"
#include "viewer/model/neighbours.h"
#include "viewer/model/object.h"
#include "viewer/model/identity.h"
#include "viewer/model/paths.h"
#include "viewer/redlining/redlining.h"

namespace fs = std::filesystem;

namespace {

HWND gFront = nullptr;

class Redlining : public doc_test::DocTest {
 protected:
  static Redlining* self;
  void SetUp() override {
    DocTest::SetUp();
    self = this;
    prefs_ = fs::path(testing::TempDir()) / "redlining-prefs";
    fs::remove_all(prefs_);
    fs::create_directories(prefs_);
    redSetStoreFolder(pathFromUtf8(prefs_.string() + "/").c_str());
    gFront = nullptr;
    RedliningWindows windows;
    windows.frontDocument = [] { return gFront; };
    windows.activate = [](HWND w) { gFront = w; };
    redSetWindows(windows);
    mdlNeighbours().vwFirstWindowOfKind = [](uint32_t) { return gFront; };
    mdlNeighbours().vwNextWindowOfKind = [](HWND, uint32_t) -> HWND { return nullptr; };
    OpenerWindows opener;
    opener.openWindow = [](bool) { return self->openDocument(9); };
    opener.closeWindow = [](HWND w) {
      Handle d = docFromHandle(w);
      docAttachToWindow(w, nullptr);
      docRelease(d);
    };
    dfileSetOpenerWindows(opener);
    ViewerState* v = appGetViewerState();
    v->redliningLineColour[0] = 255;
    v->redliningLineWidth = 3.0;
    redResetIndex();
  }
  void TearDown() override {
    redFreeIndex();
    redSetWindows(RedliningWindows{});
    dfileSetOpenerWindows(OpenerWindows{});
    DocTest::TearDown();
  }

  fs::path store() const { return prefs_ / "Redlining"; }
  fs::path indexFile() const { return store() / "dyoredlining.db"; }

  // A document in window n named by a path, optionally with markup lines.
  HWND document(int n, const std::u16string& path, int markupLines) {
    HWND w = openDocument(n);
    Handle layers = doc_test::makeLayer({doc_test::makeLine(1)});
    docSetLayerList(w, layers);
    if (markupLines >= 0) {
      Handle red = layNew(w, u"__Redlining__");
      for (int i = 0; i < markupLines; ++i) objListInsertChildren(doc_test::makeLine(1), red, true);
    }
    FileStream* s = nullptr;
    EXPECT_EQ(fsNewStream(&s, path.c_str()), resOk);
    docSetFileStream(w, s);
    fsDisposeStream(s);
    return w;
  }

  static int32_t markupCount(HWND w) {
    Handle layer = redMarkupLayerOf(w);
    return layer ? objListCount(objRecord(layer)->firstChild) : -1;
  }

  void writeIndex(const std::u16string& text, bool bigEndian = false) {
    fs::create_directories(store());
    std::ofstream out(indexFile(), std::ios::binary);
    out.put(static_cast<char>(bigEndian ? 0xFE : 0xFF));
    out.put(static_cast<char>(bigEndian ? 0xFF : 0xFE));
    for (char16_t c : text) {
      const char lo = static_cast<char>(c & 0xFF), hi = static_cast<char>(c >> 8);
      out.put(bigEndian ? hi : lo);
      out.put(bigEndian ? lo : hi);
    }
  }

  fs::path prefs_;
};
Redlining* Redlining::self = nullptr;

const DateRecord kDate{2026, 12, 31, 20, 5, 7, 5, 42};

TEST(RedliningIndexLine, EdgeCases) {
  struct Case {
    std::u16string line;
    bool parses;
  };
  const Case cases[] = {
      {u"/tmp/a.dyo\tred1\tnote\t2026\t12\t31\t20\t5\t7\t5\t42", true},
      {u"/tmp/a.dyo\tred1\t\t2026\t12\t31\t20\t5\t7\t5\t42", true},  // empty description
      {u"c:\\docs\\a.dyo\tred1\t\t2026\t1\t1\t0\t0\t0\t1\t0", true},
      {u"/tmp/a.dyo\tred1\t\t2026\t12\t31\t20\t5\t7\t5", false},      // seven numbers
      {u"/tmp/a.dyo\tred1\t\t2026\t12\t31\t20\t5\t7\t5\t42\t9", false},  // nine
      {u"/tmp/a.dyo\tred1\t\t2026\t13\t31\t20\t5\t7\t5\t42", false},  // month 13
      {u"/tmp/a.dyo\tred1\t\t2026\t12\t31\t20\t5\t7\t8\t42", false},  // day of week 8
      {u"/tmp/a.dyo\tred1\t\t2026\t12\t31\t20\t5\t7\t5\t1000", false},
      {u"/tmp/a.dyo\tred1\t\t2026\t12\t31\t20\t5\tx\t5\t42", false},
      {u"/tmp/a.dyo\tred1\t\t-2026\t12\t31\t20\t5\t7\t5\t42", false},
      {u"/tmp/a.dyo\t..\t\t2026\t12\t31\t20\t5\t7\t5\t42", false},  // names outside the folder
      {u"/tmp/a.dyo\t../../etc/passwd\t\t2026\t12\t31\t20\t5\t7\t5\t42", false},
      {u"/tmp/a.dyo\tsub\\red1\t\t2026\t12\t31\t20\t5\t7\t5\t42", false},
      {u"/tmp/a.dyo\t\t\t2026\t12\t31\t20\t5\t7\t5\t42", false},  // no markup name
      {u"\tred1\t\t2026\t12\t31\t20\t5\t7\t5\t42", false},        // no path
      {u"/tmp/a.dyo\tred1", false},
      {std::u16string(2000, u'x'), false},
      {std::u16string(u"\0/tmp/a.dyo\tred1\t\t2026\t12\t31\t20\t5\t7\t5\t42", 40), false},  // a zero unit
  };
  for (const Case& c : cases) {
    RedliningIndexEntry e;
    EXPECT_EQ(redParseIndexLine(c.line, &e), c.parses) << std::string(c.line.begin(), c.line.end());
  }
  RedliningIndexEntry e;
  ASSERT_TRUE(redParseIndexLine(u"c:\\docs\\A.dyo\tred7\t\t2026\t12\t31\t20\t5\t7\t5\t42", &e));
  EXPECT_EQ(e.path, u"c:/docs/A.dyo");  // separators turned, case kept
  EXPECT_EQ(e.markupName, u"red7");
  EXPECT_EQ(e.description, u"");
  EXPECT_EQ(redCompareDates(e.date, kDate), 0);
}

TEST(RedliningPaths, NormalisedAndComparedAsTheFileSystemDoes) {
  EXPECT_EQ(redNormalizePath(u"C:\\Docs\\A.dyo"), u"C:/Docs/A.dyo");
  EXPECT_EQ(redNormalizePath(u"file:///tmp/a.dyo"), u"file://tmp/a.dyo");
  EXPECT_EQ(redComparePaths(u"/tmp/x/A.dyo", u"\\tmp\\x\\A.dyo"), 0);
  EXPECT_NE(redComparePaths(u"/tmp/x/A.dyo", u"/tmp/x/a.dyo"), 0);
  EXPECT_NE(redComparePaths(u"/tmp/x/a", u"/tmp/x/ab"), 0);
}

TEST_F(Redlining, IndexFilesReadInEitherByteOrderSkippingBadLines) {
  writeIndex(u"/d/one.dyo\tred1\t\t2026\t12\t31\t20\t5\t7\t5\t42\r\n"
             u"garbage line\r\n"
             u"/d/bad.dyo\t../x\t\t2026\t12\t31\t20\t5\t7\t5\t42\r\n"
             u"/d/two.dyo\tred2\tsecond\t2025\t1\t2\t3\t4\t5\t6\t7\n");
  redResetIndex();
  ASSERT_EQ(redGetIndex()->entries.size(), 2u);  // the entry after the bad lines stays
  EXPECT_TRUE(redGetIndex()->readOk);
  RedliningIndexEntry e;
  EXPECT_EQ(redFindEntry(u"\\d\\two.dyo", &e), 1);
  EXPECT_EQ(e.description, u"second");

  writeIndex(u"/d/big.dyo\tred3\t\t2026\t12\t31\t20\t5\t7\t5\t42\r\n", true);
  redResetIndex();
  EXPECT_EQ(redFindEntry(u"/d/big.dyo", nullptr), 0);

  // Not an index of ours: an empty one.
  std::ofstream(indexFile(), std::ios::binary) << "plain text\r\n";
  redResetIndex();
  EXPECT_TRUE(redGetIndex()->entries.empty());
}

TEST_F(Redlining, EntriesRoundTripAndDeletionsReachTheFile) {
  ASSERT_EQ(redAddEntry(u"/d/one.dyo", u"red1", u"", kDate, true), resOk);
  ASSERT_EQ(redAddEntry(u"/d/two.dyo", u"red2", u"", kDate, true), resOk);
  EXPECT_EQ(redAddEntry(u"", u"red3", u"", kDate, true), -70);
  EXPECT_EQ(redAddEntry(u"/d/three.dyo", u"../red3", u"", kDate, true), -70);
  std::ofstream(store() / "red1") << "markup";
  redResetIndex();
  ASSERT_EQ(redGetIndex()->entries.size(), 2u);
  ASSERT_EQ(redDeleteEntry(u"/d/one.dyo"), resOk);
  EXPECT_FALSE(fs::exists(store() / "red1"));
  EXPECT_EQ(redDeleteEntry(u"/d/unknown.dyo"), resOk);
  redResetIndex();  // as at the next start
  EXPECT_EQ(redFindEntry(u"/d/one.dyo", nullptr), -1);
  EXPECT_EQ(redFindEntry(u"/d/two.dyo", nullptr), 0);
}

TEST_F(Redlining, NewMarkupNamesDifferFromEveryEntrysAndFile) {
  // 1:23:4.5 and 12:3:4.5 both give "red12345".
  const DateRecord early{2026, 1, 1, 1, 23, 4, 5, 5};
  const DateRecord late{2026, 1, 1, 12, 3, 4, 5, 5};
  const std::u16string first = redNewMarkupName(early);
  EXPECT_EQ(first, u"red12345");
  ASSERT_EQ(redAddEntry(u"/d/one.dyo", first.c_str(), u"", early, false), resOk);
  const std::u16string second = redNewMarkupName(late);
  EXPECT_NE(second, first);
  std::ofstream(store() / second.data()) << "orphan";
  ASSERT_EQ(redAddEntry(u"/d/two.dyo", u"other", u"", late, false), resOk);
  const std::u16string third = redNewMarkupName(late);
  EXPECT_NE(third, first);
  EXPECT_NE(third, second);
}

TEST_F(Redlining, MarkupIsStoredAtCloseAndLoadedByTheSamePathWithBackslashes) {
  const std::u16string path = pathFromUtf8(testing::TempDir() + "drawings/Plan.dyo");
  HWND a = document(1, path, 2);
  gFront = a;
  redSyncMarkup(a);
  RedliningIndexEntry e;
  ASSERT_EQ(redFindEntry(path.c_str(), &e), 0);
  EXPECT_TRUE(fs::exists(store() / std::string(e.markupName.begin(), e.markupName.end())));
  // Saved again: one entry, one name.
  ASSERT_EQ(redSaveMarkup(a, path.c_str()), resOk);
  ASSERT_EQ(redGetIndex()->entries.size(), 1u);
  EXPECT_EQ(redGetIndex()->entries[0].markupName, e.markupName);

  redResetIndex();  // the index line came through the file
  std::u16string backslashed = path;
  for (char16_t& c : backslashed)
    if (c == u'/') c = u'\\';
  HWND b = document(2, path, -1);
  gFront = b;
  ASSERT_EQ(redLoadMarkup(b, backslashed.c_str()), resOk);
  EXPECT_EQ(markupCount(b), 2);

  // The same name in other case is another document, without markup.
  std::u16string lower = path;
  lower[lower.size() - 8] = u'p';
  EXPECT_EQ(redFindEntry(lower.c_str(), nullptr), -1);
}

// Documents opened behind the front one each get their own markup, and the
// front document stays in front.
TEST_F(Redlining, MarkupLoadsIntoItsOwnDocumentBehindTheFrontOne) {
  const std::u16string first = pathFromUtf8(testing::TempDir() + "own/First.dyo");
  const std::u16string second = pathFromUtf8(testing::TempDir() + "own/Second.dyo");
  HWND a = document(1, first, 1);
  HWND b = document(2, second, 3);
  gFront = a;
  redSyncMarkup(a);
  redSyncMarkup(b);
  HWND front = document(3, pathFromUtf8(testing::TempDir() + "own/Front.dyo"), -1);
  HWND c = document(4, first, -1);
  HWND d = document(5, second, -1);
  gFront = front;
  ASSERT_EQ(redLoadMarkup(d, second.c_str()), resOk);
  ASSERT_EQ(redLoadMarkup(c, first.c_str()), resOk);
  EXPECT_EQ(gFront, front);
  EXPECT_EQ(markupCount(c), 1);
  EXPECT_EQ(markupCount(d), 3);
  EXPECT_EQ(markupCount(front), -1);  // no markup layer
}

TEST_F(Redlining, NamesDifferingInCaseKeepSeparateMarkup) {
  const std::u16string upper = pathFromUtf8(testing::TempDir() + "case/A.dyo");
  const std::u16string lower = pathFromUtf8(testing::TempDir() + "case/a.dyo");
  HWND a = document(1, upper, 1);
  HWND b = document(2, lower, 3);
  gFront = b;
  redSyncMarkup(a);
  redSyncMarkup(b);
  EXPECT_EQ(gFront, b);  // the previous front window is front again
  RedliningIndexEntry ea, eb;
  ASSERT_EQ(redFindEntry(upper.c_str(), &ea), 0);
  ASSERT_EQ(redFindEntry(lower.c_str(), &eb), 1);
  EXPECT_NE(ea.markupName, eb.markupName);
  HWND c = document(3, upper, -1);
  gFront = c;
  ASSERT_EQ(redLoadMarkup(c, upper.c_str()), resOk);
  EXPECT_EQ(markupCount(c), 1);
}

TEST_F(Redlining, AnEmptyLayerAtCloseDeletesTheEntryAndItsFile) {
  const std::u16string path = pathFromUtf8(testing::TempDir() + "empty/Plan.dyo");
  HWND a = document(1, path, 1);
  gFront = a;
  redSyncMarkup(a);
  RedliningIndexEntry e;
  ASSERT_EQ(redFindEntry(path.c_str(), &e), 0);
  const fs::path file = store() / std::string(e.markupName.begin(), e.markupName.end());
  ASSERT_TRUE(fs::exists(file));
  HWND b = document(2, path, 0);
  redSyncMarkup(b);
  EXPECT_FALSE(fs::exists(file));
  redResetIndex();
  EXPECT_EQ(redFindEntry(path.c_str(), nullptr), -1);
}

TEST_F(Redlining, AMarkupFileThatFailsToInsertIsKeptUnlessGone) {
  const std::u16string path = u"/d/broken.dyo";
  fs::create_directories(store());
  std::ofstream(store() / "redbroken") << "not a document";
  ASSERT_EQ(redAddEntry(path.c_str(), u"redbroken", u"", kDate, true), resOk);
  HWND w = document(1, path, -1);
  gFront = w;
  EXPECT_NE(redLoadMarkup(nullptr, path.c_str()), resOk);
  EXPECT_EQ(redFindEntry(path.c_str(), nullptr), 0);
  EXPECT_TRUE(fs::exists(store() / "redbroken"));
  fs::remove(store() / "redbroken");
  EXPECT_NE(redLoadMarkup(nullptr, path.c_str()), resOk);
  EXPECT_EQ(redFindEntry(path.c_str(), nullptr), -1);
  EXPECT_EQ(redLoadMarkup(nullptr, u"/d/never.dyo"), resOk);  // no entry: nothing to do
}

TEST_F(Redlining, PurgeKeepsEntriesOfThatExactDate) {
  const DateRecord older{2026, 12, 31, 20, 5, 7, 5, 41};
  ASSERT_EQ(redAddEntry(u"/d/old.dyo", u"redold", u"", older, false), resOk);
  ASSERT_EQ(redAddEntry(u"/d/same.dyo", u"redsame", u"", kDate, false), resOk);
  ASSERT_EQ(redAddEntry(u"/d/new.dyo", u"rednew", u"", DateRecord{2027, 1, 1, 0, 0, 0, 6, 0}, true), resOk);
  redPurge(&kDate);
  EXPECT_EQ(redFindEntry(u"/d/old.dyo", nullptr), -1);
  EXPECT_GE(redFindEntry(u"/d/same.dyo", nullptr), 0);
  EXPECT_GE(redFindEntry(u"/d/new.dyo", nullptr), 0);
  // By age: markup from before today goes with age 0; a negative age keeps everything.
  const DateRecord today = redLocalDate();
  ASSERT_EQ(redAddEntry(u"/d/today.dyo", u"redtoday", u"", today, false), resOk);
  ASSERT_EQ(redAddEntry(u"/d/early.dyo", u"redearly", u"", DateRecord{2001, 1, 1, 0, 0, 0, 2, 0}, false), resOk);
  redPurgeOlderThan(-1);
  EXPECT_GE(redFindEntry(u"/d/early.dyo", nullptr), 0);
  redPurgeOlderThan(0);
  EXPECT_EQ(redFindEntry(u"/d/early.dyo", nullptr), -1);
  EXPECT_GE(redFindEntry(u"/d/today.dyo", nullptr), 0);
  redPurge(nullptr);
  EXPECT_TRUE(redGetIndex()->entries.empty());
  EXPECT_FALSE(fs::exists(indexFile()));
}

TEST_F(Redlining, TheMarkupPenFollowsThePreferences) {
  HWND w = document(1, u"/d/pen.dyo", -1);
  gFront = w;
  EXPECT_EQ(redGetMarkupLayer(false), nullptr);
  Handle layer = redGetMarkupLayer(true);
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(redMarkupLayerOf(w), layer);
  AttributeTableSet* t = tables(w);
  const PenEntry* pen = tblEntryAt<PenEntry>(t->pens, tblFindPenByName(t, kRedliningPenName));
  ASSERT_NE(pen, nullptr);
  EXPECT_FLOAT_EQ(pen->width, 3.0f);
  EXPECT_EQ(pen->colour.model, -1);
  EXPECT_EQ(pen->displayColour.red, 65535);
  appGetViewerState()->redliningLineWidth = 1.5;
  redGetMarkupLayer(false);
  pen = tblEntryAt<PenEntry>(t->pens, tblFindPenByName(t, kRedliningPenName));
  EXPECT_FLOAT_EQ(pen->width, 1.5f);
}

TEST_F(Redlining, GradedValues) {
  HWND w = document(1, u"/d/graded.dyo", -1);
  EXPECT_DOUBLE_EQ(redPickGradedValue(w, 1.0, 6, 2.5), 2.5);
  DocumentSettings settings{};
  ASSERT_TRUE(docGetSettings(w, &settings));
  const float t[10] = {2, 4, 0.5f, 0.75f, 1, 3, 6, 0.2f, 0.3f, 0.4f};
  std::memcpy(settings.gradedValues, t, sizeof t);
  ASSERT_TRUE(docSetSettings(w, &settings));
  struct Case {
    double size;
    int16_t kind;
    double value, expected;
  };
  const Case cases[] = {
      {1.0, 6, 0.0, 0.5},  {1.5, 6, 0.0, 0.75}, {2.0, 6, -1.0, 0.75}, {2.5, 6, 0.0, 1.0},  // s = 2, 3, 4, 5
      {1.5, 7, 0.0, 0.2f}, {2.0, 7, 0.0, 0.3f}, {3.0, 7, 0.0, 0.3f},  {3.5, 7, 0.0, 0.4f},
  };
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(redPickGradedValue(w, c.size, c.kind, c.value), c.expected) << c.size << " " << c.kind;
  EXPECT_DOUBLE_EQ(redPickGradedValue(w, 1.0, 3, 0.0), 0.0);
  EXPECT_DOUBLE_EQ(redPickGradedValue(nullptr, 1.0, 6, 0.0), 0.0);
}

TEST_F(Redlining, AStrokeStoresPointsFivePixelsApartAndLandsOnTheMarkupLayer) {
  HWND w = document(1, u"/d/stroke.dyo", -1);
  gFront = w;
  ASSERT_EQ(redStrokeBegin(w, DevicePoint{100, 100}, WorldPoint{10, 10}), resOk);
  EXPECT_FALSE(redStrokeAdd(DevicePoint{104, 96}, WorldPoint{10.4f, 9.6f}));  // inside the 5-pixel box
  EXPECT_EQ(appGetRedliningState()->count, 1);
  EXPECT_EQ(redStrokeEnd(), nullptr);  // one point makes no path
  EXPECT_EQ(redMarkupLayerOf(w), nullptr);

  ASSERT_EQ(redStrokeBegin(w, DevicePoint{100, 100}, WorldPoint{10, 10}), resOk);
  for (int i = 1; i <= 30; ++i)  // past the first 20 points of the store
    EXPECT_TRUE(redStrokeAdd(DevicePoint{100 + 5 * i, 100}, WorldPoint{10.0f + i, 10.0f + (i % 3)}));
  EXPECT_EQ(appGetRedliningState()->count, 31);
  Handle path = redStrokeEnd();
  ASSERT_NE(path, nullptr);
  EXPECT_EQ(appGetRedliningState()->points, nullptr);
  ASSERT_EQ(markupCount(w), 1);
  EXPECT_EQ(objKindOf(path), ObjKindBezierPath);
  const BezierPath geometry = objGetPathGeometry(path);
  ASSERT_FALSE(geometry.segments.empty());
  AttributeTableSet* t = tables(w);
  const PenEntry* pen = tblEntryAt<PenEntry>(t->pens, tblFindPenByName(t, kRedliningPenName));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(geometry.segments[0].stroke.penId, pen->id);
  EXPECT_FLOAT_EQ(geometry.start.x, 10.0f);
  EXPECT_NEAR(geometry.segments.back().end.x, 40.0f, 1e-4);
}

TEST_F(Redlining, NoteMarkersAreDrawnNotStored) {
  HWND w = document(1, u"/d/notes.dyo", 0);
  gFront = w;
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  Handle drawing = nullptr;
  for (Handle l = layers; l; l = objNext(l))
    if (l != redMarkupLayerOf(w)) drawing = l;
  ASSERT_NE(drawing, nullptr);
  Handle noted = objRecord(drawing)->firstChild;
  doc_test::nameObject(noted, u"Valve");
  objIdentityRecord(objRecord(noted)->identity)->flags |= 0x40;
  const int32_t before = objTreeCount(layers);
  ASSERT_LT(tblFindPenByName(tables(w), kRedliningPenName), 0);
  redDrawNoteMarkers(w);
  // The marker was drawn in the markup pen, which the document has now.
  const PenEntry* pen = tblEntryAt<PenEntry>(tables(w)->pens, tblFindPenByName(tables(w), kRedliningPenName));
  ASSERT_NE(pen, nullptr);
  EXPECT_EQ(pen->displayColour.red, 65535);
  EXPECT_EQ(markupCount(w), 0);  // the marker went again
  EXPECT_EQ(objTreeCount(layers), before);
  EXPECT_EQ(objRecord(noted)->parent, drawing);
  redDrawNoteMarkers(nullptr);
}

}  // namespace
