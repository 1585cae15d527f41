#include <cstring>
#include <string>
#include <vector>

#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_refs.h"
#include "viewer/doc/table_set.h"
#include "viewer/model/constructors.h"
#include "viewer/model/record.h"

namespace doc_test {
namespace {

class PenTableTest : public DocTest {};

int32_t penOf(Handle line) { return static_cast<PointElement*>(objGetElement(line, 0))->stroke.penId; }
int32_t lineStyleOf(Handle line) { return static_cast<PointElement*>(objGetElement(line, 0))->stroke.lineStyleId; }

TEST_F(PenTableTest, CopyByIdUsesPositionForBuiltinsAndFallsBackToFirst) {
  AttributeTableSet* t = tables(openDocument());
  tblEntryAt<PenEntry>(t->pens, 2)->id = 77;  // position 3 with a stored id that differs
  PenEntry pen{};
  tblCopyPen(t, &pen, 3);
  EXPECT_EQ(pen.id, 77);
  tblCopyPen(t, &pen, 999);
  EXPECT_EQ(std::u16string(pen.name), u"Thick");
  // Dashes search every id: id 2 held by the fourth entry only.
  tblEntryAt<DashEntry>(t->dashes, 1)->id = 7;
  tblEntryAt<DashEntry>(t->dashes, 3)->id = 2;
  DashEntry dash{};
  tblCopyDash(t, &dash, 2);
  EXPECT_EQ(std::u16string(dash.name), u"Center line");
  tblCopyDash(t, &dash, 99);
  EXPECT_EQ(std::u16string(dash.name), u"Autom. Long");
  LineStyleEntry style{};
  tblCopyLineStyle(t, &style, -1);
  EXPECT_EQ(std::u16string(style.name), u"Solid");
}

TEST_F(PenTableTest, MissingTablesCountZeroAndFindNothing) {
  AttributeTableSet empty{};
  EXPECT_EQ(tblCountPens(nullptr), 0);
  EXPECT_EQ(tblFindPenByName(&empty, u"Thick"), -1);
  EXPECT_EQ(tblFindDashById(&empty, 1), -1);
  PenEntry pen{};
  pen.id = 42;
  tblCopyPen(&empty, &pen, 1);
  EXPECT_EQ(pen.id, 42);
  EXPECT_FALSE(tblAppendPen(nullptr, &pen));
}

TEST_F(PenTableTest, FreeAndNextIds) {
  AttributeTableSet* t = tables(openDocument());
  EXPECT_EQ(tblFreePenId(t), 5);
  PenEntry six = userPen(6, u"Six");
  ASSERT_TRUE(tblAppendPen(t, &six));
  EXPECT_EQ(tblFreePenId(t), 5);
  EXPECT_EQ(tblNextExistingPenId(t, 4), 6);
  EXPECT_EQ(tblNextExistingPenId(t, 6), 0);
  // Five entries, so count + 1 = 6 is taken: the next id is a free one.
  EXPECT_EQ(tblNextPenId(t), 5);
  EXPECT_EQ(tblFreeLineStyleId(t), 17);
  EXPECT_EQ(tblFreeDashId(t), 5);

  AttributeTableSet full{};
  for (int32_t id = 1; id <= kMaxTableId; ++id) {
    PenEntry p = userPen(id, u"p");
    ASSERT_TRUE(tblAppendPen(&full, &p));
  }
  EXPECT_EQ(tblFreePenId(&full), 0);
  memDisposeHandle(full.pens);
}

TEST_F(PenTableTest, RemoveTakesUserPensOnly) {
  AttributeTableSet* t = tables(openDocument());
  PenEntry p = userPen(5, u"User");
  tblAppendPen(t, &p);
  tblRemovePen(t, 2);
  tblRemovePen(t, 5);
  EXPECT_EQ(tblEntryCount<PenEntry>(t->pens), 4u);
  EXPECT_EQ(tblFindPenById(t, 2), 1);
}

TEST_F(PenTableTest, ReplacementPens) {
  AttributeTableSet* t = tables(openDocument());
  EXPECT_EQ(tblGetReplacementPen(t, 1), 3);
  EXPECT_EQ(tblGetReplacementPen(t, 3), 1);
  EXPECT_TRUE(tblPenIdInUse(t->pens, 3));   // Thick and Medium name it
  EXPECT_FALSE(tblPenIdInUse(t->pens, 2));
  AttributeTableSet none{};
  EXPECT_EQ(tblGetReplacementPen(&none, 3), 1);
}

// The strokes an importer sets: every element of a selected object, or the
// marked ones of an object whose points are selected.
TEST_F(PenTableTest, ImporterStrokesReachTheChosenElements) {
  HWND w = openDocument();
  AttributeTableSet* t = tables(w);
  PenEntry red = userPen(10, u"Red");
  red.lineStyleId = 5;
  red.dashId = 3;
  red.replacementPenId = 2;
  ASSERT_TRUE(tblAppendEntry(&t->pens, red));
  Handle line = makeLine(1, 1, -256);
  const Point3 p{20, 0, 0};
  const StrokeAttributes one{1, 1, -256};
  ASSERT_EQ(objAppendPoint(line, 32767, &p, &one), resOk);
  ASSERT_EQ(objAppendPoint(line, 32767, &p, &one), resOk);
  auto el = [&](int i) { return static_cast<PointElement*>(objGetElement(line, i)); };
  auto strokes = [&](int i) { return std::vector<int32_t>{el(i)->stroke.penId, el(i)->stroke.lineStyleId, el(i)->stroke.dashId}; };

  objReplaceRefInSubtree(t, line, 10);  // not selected: nothing
  EXPECT_EQ(strokes(0), (std::vector<int32_t>{1, 1, -256}));
  objRecord(line)->selection = 1;
  objReplaceRefInSubtree(t, line, 10);  // the pen brings its line style and dash
  for (int i = 0; i < 3; ++i) EXPECT_EQ(strokes(i), (std::vector<int32_t>{10, 5, 3})) << i;
  objReplaceRefInSubtree(t, line, -1);  // the alternate pen, the rest kept
  EXPECT_EQ(strokes(2), (std::vector<int32_t>{2, 5, 3}));
  // Points selected: only the marked element.
  objRecord(line)->selection = 4;
  el(1)->mark = 1;
  objReplaceRefInSubtree(t, line, -256);
  EXPECT_EQ(strokes(0), (std::vector<int32_t>{2, 5, 3}));
  EXPECT_EQ(strokes(1), (std::vector<int32_t>{-256, 1, -256}));
  // Line styles and dashes go only where an element has a pen.
  objRecord(line)->selection = 3;
  objReplaceRefInObject(line, 7);
  objSetElementDash(line, 4);
  EXPECT_EQ(strokes(0), (std::vector<int32_t>{2, 7, 4}));
  EXPECT_EQ(strokes(1), (std::vector<int32_t>{-256, 1, -256}));
  // Without tables, and for kinds without these elements, nothing changes.
  objReplaceRefInSubtree(nullptr, line, 10);
  EXPECT_EQ(strokes(0), (std::vector<int32_t>{2, 7, 4}));
  objRecord(line)->kind = ObjKindPointList;
  objReplaceRefInSubtree(t, line, 10);
  objReplaceRefInObject(line, 9);
  EXPECT_EQ(strokes(0), (std::vector<int32_t>{2, 7, 4}));
  objRecord(line)->kind = ObjKindPolyline;
  deleteList(&line);
}

TEST(TableNames, BumpRules) {
  struct Case {
    std::u16string in, out;
    bool ok;
  } cases[] = {
      {u"ab9", u"abA", true}, {u"abZ", u"aba", true}, {u"ab3", u"ab4", true},
      {u"abz", u"ac" u"z", true}, {u"z-", u"z-", false}, {u"", u"", false},
  };
  for (const Case& c : cases) {
    char16_t name[kTableNameLength] = {};
    std::memcpy(name, c.in.c_str(), c.in.size() * 2);
    EXPECT_EQ(tblBumpName(name, static_cast<int32_t>(c.in.size())), c.ok) << std::string(c.in.begin(), c.in.end());
    EXPECT_EQ(std::u16string(name), c.out);
  }
}

TEST_F(PenTableTest, FindOrAddRenamesOnClashes) {
  AttributeTableSet* target = tables(openDocument());
  PenEntry red = userPen(5, u"Red", 0.5f);
  ASSERT_TRUE(tblAppendPen(target, &red));
  PenEntry redder = userPen(5, u"Red-1", 0.7f);
  ASSERT_TRUE(tblAppendPen(target, &redder));

  PenEntry incoming = userPen(9, u"Red", 0.9f);
  const int32_t id = tblFindOrAddPen(target, &incoming);
  EXPECT_EQ(id, 6);
  const PenEntry* added = tblEntryAt<PenEntry>(target->pens, tblFindPenById(target, id));
  EXPECT_EQ(std::u16string(added->name), u"Red-1-1");
  EXPECT_EQ(incoming.id, 9);  // the incoming record keeps its id

  // Identical but for the id: the target's id; identical: nothing to do.
  PenEntry same = userPen(12, u"Red", 0.5f);
  EXPECT_EQ(tblFindOrAddPen(target, &same), 5);
  PenEntry builtin = userPen(2, u"Medium", 0.2f);
  EXPECT_EQ(tblFindOrAddPen(target, &builtin), -1);

  // From 30 units on, the last raisable unit is raised instead.
  const std::u16string longName = u"abcdefghijklmnopqrstuvwxyz0129";
  PenEntry a = userPen(5, longName.c_str(), 1.0f), b = userPen(8, longName.c_str(), 2.0f);
  AttributeTableSet* other = tables(openDocument(2));
  tblAppendPen(other, &a);
  const int32_t bId = tblFindOrAddPen(other, &b);
  ASSERT_GT(bId, 0);
  const PenEntry* bumped = tblEntryAt<PenEntry>(other->pens, tblFindPenById(other, bId));
  EXPECT_EQ(std::u16string(bumped->name), u"abcdefghijklmnopqrstuvwxyz012A");
}

TEST_F(PenTableTest, APenWhoseNameCannotBeMadeUniqueKeepsItsAttributes) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  const std::u16string zs(30, u'z');
  PenEntry theirs = userPen(5, zs.c_str(), 0.25f), ours = userPen(5, zs.c_str(), 0.75f);
  tblAppendPen(dst, &theirs);
  tblAppendPen(src, &ours);
  Handle line = makeLine(5);
  tblAdoptTableSet(src, dst, line);
  PenEntry used;
  tblCopyPen(dst, &used, penOf(line));
  EXPECT_EQ(penOf(line), 6);
  EXPECT_FLOAT_EQ(used.width, 0.75f);  // not the target's pen 5 of the same name
  deleteList(&line);
}

TEST_F(PenTableTest, AdoptingMapsEqualPensAndSwapsIdsCorrectly) {
  HWND destination = openDocument(1);
  HWND source = openDocument(2);
  AttributeTableSet* dst = tables(destination);
  AttributeTableSet* src = tables(source);
  // Destination: pens 5 "B" and 6 "A"; source: 5 "A" and 6 "B" with the same content.
  PenEntry dB = userPen(5, u"B", 0.4f), dA = userPen(6, u"A", 0.6f);
  tblAppendPen(dst, &dB);
  tblAppendPen(dst, &dA);
  PenEntry sA = userPen(5, u"A", 0.6f), sB = userPen(6, u"B", 0.4f), sC = userPen(7, u"C", 0.8f);
  tblAppendPen(src, &sA);
  tblAppendPen(src, &sB);
  tblAppendPen(src, &sC);
  Handle lineA = makeLine(5), lineB = makeLine(6), lineC = makeLine(7), lineThick = makeLine(1);
  Handle tree = makeList({lineA, lineB, lineC, lineThick});
  tblAdoptTableSet(src, dst, tree);
  EXPECT_EQ(penOf(lineA), 6);
  EXPECT_EQ(penOf(lineB), 5);
  EXPECT_EQ(penOf(lineC), 7);  // "C" is new and takes the first free id
  EXPECT_EQ(penOf(lineThick), 1);
  EXPECT_EQ(tblEntryCount<PenEntry>(dst->pens), 7u);
  EXPECT_EQ(std::u16string(tblEntryAt<PenEntry>(dst->pens, 6)->name), u"C");
  deleteList(&tree);
}

// Old and new numbers that overlap: every reference moves by the old number
// it had, never by a number another pen has just been given.
TEST_F(PenTableTest, AdoptingRenumbersChainsAndCyclesOfIds) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  // Destination 6 "A", 7 "B", 8 "C"; source 5 "A", 6 "B", 7 "C", 8 "D":
  // 5 → 6, 6 → 7, 7 → 8, and "D" takes the free 5.
  const char16_t* names[] = {u"A", u"B", u"C", u"D"};
  for (int i = 0; i < 3; ++i) {
    PenEntry p = userPen(6 + i, names[i], 0.1f * float(i + 1));
    tblAppendPen(dst, &p);
  }
  for (int i = 0; i < 4; ++i) {
    PenEntry p = userPen(5 + i, names[i], 0.1f * float(i + 1));
    tblAppendPen(src, &p);
  }
  NamedEntry format{};
  tblInitNamedEntry(&format, u"Framed");
  format.frame.penId = 6;
  format.secondFrameStroke.penId = kNoPen;
  tblAppendNamedEntry(src, &format);
  const struct {
    int32_t before, after;
  } cases[] = {{5, 6}, {6, 7}, {7, 8}, {8, 5}, {1, 1}, {kNoPen, kNoPen}};
  std::vector<Handle> lines;
  Handle tree = nullptr;
  for (const auto& c : cases) {
    lines.push_back(makeLine(c.before));
    objListPushFront(lines.back(), &tree);
  }
  tblAdoptTableSet(src, dst, tree);
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(penOf(lines[i]), cases[i].after) << "pen " << cases[i].before;
  const NamedEntry* adopted = tblEntryAt<NamedEntry>(src->namedEntries, 1);
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(adopted->frame.penId, 7);
  EXPECT_EQ(adopted->secondFrameStroke.penId, kNoPen);
  deleteList(&tree);
}

// A new id of 256 must not be confused with the no-pen and no-dash marks
// (-256) that unstroked and undashed elements carry.
TEST_F(PenTableTest, AdoptingToId256KeepsTheNoPenAndNoDashMarks) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  for (int32_t id = 5; id <= 255; ++id) {
    const std::u16string name = u"D" + std::u16string(1, char16_t(u'0' + id % 10)) +
                                std::u16string(1, char16_t(u'0' + id / 10 % 10)) +
                                std::u16string(1, char16_t(u'0' + id / 100));
    PenEntry p = userPen(id, name.c_str());
    tblAppendPen(dst, &p);
    DashEntry d = userDash(id, name.c_str());
    tblAppendDash(dst, &d);
  }
  PenEntry newPen = userPen(5, u"New pen");
  tblAppendPen(src, &newPen);
  DashEntry newDash = userDash(5, u"New dash", 2.0f);
  tblAppendDash(src, &newDash);
  Handle dashed = makeLine(5, 1, 5), unstroked = makeLine(kNoPen, 1, kNoDash);
  Handle tree = makeList({dashed, unstroked});
  tblAdoptTableSet(src, dst, tree);
  const StrokeAttributes& d = static_cast<PointElement*>(objGetElement(dashed, 0))->stroke;
  const StrokeAttributes& u = static_cast<PointElement*>(objGetElement(unstroked, 0))->stroke;
  EXPECT_EQ(d.penId, 256);
  EXPECT_EQ(d.dashId, 256);
  EXPECT_EQ(u.penId, kNoPen);
  EXPECT_EQ(u.dashId, kNoDash);
  deleteList(&tree);
}

TEST_F(PenTableTest, AdoptingLineStylesRewritesSourcePensFirst) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  LineStyleEntry other = userLineStyle(17, u"Other", 9.0f), wavy = userLineStyle(18, u"Wavy");
  tblAppendLineStyle(dst, &other);
  tblAppendLineStyle(dst, &wavy);
  PenEntry dPen = userPen(5, u"Wavy pen");
  dPen.lineStyleId = 18;
  tblAppendPen(dst, &dPen);

  LineStyleEntry sWavy = userLineStyle(17, u"Wavy");
  tblAppendLineStyle(src, &sWavy);
  PenEntry sPen = userPen(5, u"Wavy pen");
  sPen.lineStyleId = 17;
  tblAppendPen(src, &sPen);
  Handle line = makeLine(5, 17);
  tblAdoptTableSet(src, dst, line);
  EXPECT_EQ(lineStyleOf(line), 18);
  EXPECT_EQ(penOf(line), 5);
  EXPECT_EQ(tblEntryCount<PenEntry>(dst->pens), 5u);  // the pen compared equal
  deleteList(&line);
}

TEST_F(PenTableTest, PublishedCountsAnswerEveryCountQuery) {
  HWND w = openDocument();
  PenEntry extra = userPen(5, u"Extra");
  tblAppendPen(tables(w), &extra);
  tblPublishTableCounts(w);
  EXPECT_EQ(tblCountPens(appGetDefaultTables()->pens), 5);
  EXPECT_EQ(tblCountLineStyles(tables(w)->lineStyles), 16);
  EXPECT_EQ(tblCountPens(nullptr), 0);
  tblResetTableCounts();
  EXPECT_EQ(tblCountPens(appGetDefaultTables()->pens), 4);
}

TEST_F(PenTableTest, PruningKeepsWhatObjectsAndKeptNamedEntriesUse) {
  AttributeTableSet* src = tables(openDocument());
  for (int32_t id = 5; id <= 8; ++id) {
    PenEntry p = userPen(id, (u"Pen" + std::u16string(1, char16_t(u'0' + id))).c_str());
    tblAppendPen(src, &p);
  }
  LineStyleEntry style = userLineStyle(17, u"Used by pen 6");
  tblAppendLineStyle(src, &style);
  tblEntryAt<PenEntry>(src->pens, 5)->lineStyleId = 17;
  NamedEntry box;
  tblInitNamedEntry(&box, u"Box");
  box.id = 2;
  box.frame.penId = 8;
  tblAppendNamedEntry(src, &box);

  Handle textBox = objNewTextBox(2);
  Handle tree = makeList({makeLine(6), textBox});
  AttributeTableSet pruned{};
  tblPruneTableSet(tree, src, &pruned);
  EXPECT_EQ(tblEntryCount<PenEntry>(pruned.pens), 6u);  // built-ins, 6 (object), 8 (named entry)
  EXPECT_EQ(tblIndexOfId<PenEntry>(pruned.pens, 5), -1);
  EXPECT_GE(tblIndexOfId<PenEntry>(pruned.pens, 8), 0);
  EXPECT_EQ(tblEntryCount<LineStyleEntry>(pruned.lineStyles), 17u);  // kept through pen 6
  EXPECT_EQ(tblEntryCount<NamedEntry>(pruned.namedEntries), 2u);
  EXPECT_EQ(tblEntryCount<ColourEntry>(pruned.colours), 2u);
  tblFreeTableSet(&pruned);
  deleteList(&tree);
}

TEST_F(PenTableTest, ScalingAffectsOnlyPositiveDashWidths) {
  AttributeTableSet* t = tables(openDocument());
  tblScaleTableSet(t, nullptr, 2.0, 1 | 4);
  PenEntry pen;
  tblCopyPen(t, &pen, 1);
  EXPECT_FLOAT_EQ(pen.width, 0.6f);
  DashEntry dash;
  tblCopyDash(t, &dash, 1);
  EXPECT_EQ(dash.width, 0.0f);
  tblCopyDash(t, &dash, 4);
  EXPECT_EQ(dash.width, 4.0f);
  LineStyleEntry style;
  tblCopyLineStyle(t, &style, 2);
  EXPECT_EQ(style.lengths[0], 5.0f);  // mask 2 not given
}

TEST(DashLengths, EndLengthAndShortening) {
  struct Case {
    float width;
    double pen, length, modeTwo, modeThree;
  } cases[] = {
      {0.0f, 0.13, 1.0, 0.435, 0.565},
      {0.0f, 0.5, 1.5, 0.5, 1.0},
      {-2.0f, 0.3, 1.0, 0.35, 0.65},
      {2.5f, 0.3, 2.5, 1.1, 1.4},
  };
  for (const Case& c : cases) {
    DashEntry d{};
    d.width = c.width;
    const double l = tblDashEndLength(&d, c.pen, 1.0, 3.0, true);
    EXPECT_NEAR(l, c.length, 1e-6);
    EXPECT_NEAR(tblDashShortening(2, l, c.pen), c.modeTwo, 1e-6);
    EXPECT_NEAR(tblDashShortening(3, l, c.pen), c.modeThree, 1e-6);
    EXPECT_EQ(tblDashShortening(1, l, c.pen), 0.0);
  }
  DashEntry automatic{};
  EXPECT_EQ(tblDashEndLength(&automatic, 0.3, 1.0, 3.0, false), 0.0);
}

TEST(LineStyleMapping, OldNumbersAndCgmNames) {
  struct Case {
    int32_t number;
    const char16_t* name;
    int32_t id;
  } cases[] = {
      {3, u"x", 3},  {5, u"any", 7}, {6, nullptr, 8}, {7, u"", 10},
      {12, u"CGM_Hidden_Line", 13}, {12, u"cgm_hidden_line", 21}, {12, u"Hidden line", 21},
      {20, u"CGM_Unknown", 29},
  };
  for (const Case& c : cases) EXPECT_EQ(tblMapOldLineStyle(c.number, c.name), c.id) << c.number;
  EXPECT_EQ(tblLineStyleIdFromCgmName(u"CGM_Center_Line"), 3);
}

TEST_F(PenTableTest, DashableElements) {
  Handle dashed = makeLine(1, 1, 2), plain = makeLine(1);
  Handle text = objNewTextBox(1);
  EXPECT_TRUE(objHasDashableElements(dashed));
  EXPECT_FALSE(objHasDashableElements(plain));
  EXPECT_FALSE(objHasDashableElements(text));
  EXPECT_FALSE(objHasDashableElements(nullptr));
  Handle list = makeList({dashed, plain, text});
  deleteList(&list);
}

TEST_F(PenTableTest, ReferenceWalkersSkipSpecialLayersAndReplaceAll) {
  Handle inner = makeLine(5, 3, 2);
  Handle group = makeGroup({inner});
  Handle hidden = makeLine(5);
  Handle special = makeLayer({hidden});
  objRecord(special)->lockFlags = 1;
  Handle tree = makeList({group, special});
  EXPECT_TRUE(objTreeUsesAttributeRef(tree, 5));
  tblReplacePenInTree(tree, 5, 9);
  EXPECT_EQ(penOf(inner), 9);
  EXPECT_EQ(penOf(hidden), 5);
  tblReplaceDashInTree(tree, 0, kNoDash);  // old 0: every reference
  EXPECT_FALSE(tblDashInTree(tree, 2));
  EXPECT_TRUE(tblLineStyleInTree(tree, 3));
  deleteList(&tree);
}

}  // namespace
}  // namespace doc_test
