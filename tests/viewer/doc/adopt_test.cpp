#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/pens.h"
#include "viewer/model/fill.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_set.h"

namespace doc_test {
namespace {

// Inserting one document into another, twice: the first time brings its
// user entries in under free ids, the second time finds them all again.
class AdoptTest : public DocTest {
 protected:
  void SetUp() override {
    DocTest::SetUp();
    target_ = tables(openDocument(1));
    source_ = tables(openDocument(2));
    // The target already holds ids the source uses, with other content.
    PenEntry p = userPen(5, u"Target pen", 0.9f);
    tblAppendPen(target_, &p);
    LineStyleEntry s = userLineStyle(17, u"Target style", 8.0f);
    tblAppendLineStyle(target_, &s);
    DashEntry d = userDash(5, u"Target dash", 3.0f);
    tblAppendDash(target_, &d);
    ColourEntry c = userColour(16, u"Target colour", 0.5f, 0.5f, 0, 0);
    tblAppendColour(target_, &c);

    ColourEntry rust = userColour(16, u"Rust", 0, 0.6f, 0.9f, 0.2f);
    ColourEntry rustTint{{16, 0, 0, 0}, 17, 0.3f, kColourTint, {}};
    wstrCopyMax(u"Rust 30%", rustTint.name, kTableNameLength - 1);
    tblAppendColour(source_, &rust);
    tblAppendColour(source_, &rustTint);
    DashEntry shadow = userDash(5, u"Shadow", 1.5f);
    shadow.colour.model = 17;
    tblAppendDash(source_, &shadow);
    LineStyleEntry chain = userLineStyle(17, u"Chain");
    tblAppendLineStyle(source_, &chain);
    PenEntry rustPen = userPen(5, u"Rust pen", 0.35f);
    rustPen.colour.model = 16;
    rustPen.lineStyleId = 17;
    rustPen.dashId = 5;
    tblAppendPen(source_, &rustPen);
    NamedEntry label;
    tblInitNamedEntry(&label, u"Label");
    label.id = 2;
    label.frame = {5, 17, 5};
    tblAppendNamedEntry(source_, &label);

    // A hatch and a pattern that only the source has, beside entries of the
    // same ids and other names in the target.
    HatchEntry targetHatch = hatch(2, u"Target hatch");
    tblAppendHatch(target_, &targetHatch);
    HatchEntry grid = hatch(2, u"Grid");
    tblAppendHatch(source_, &grid);
    PatternEntry targetTile = pattern(2, u"Target tile");
    tblAppendPattern(target_, &targetTile);
    PatternEntry stripes = pattern(2, u"Stripes");
    tblAppendPattern(source_, &stripes);
  }

  // A hatch or pattern entry with a tile of one line.
  template <class E>
  static E tiled(int32_t id, const char16_t* name) {
    E e{};
    e.id = id;
    wstrCopyMax(name, e.name, kTableNameLength - 1);
    e.tileObjects = makeLine(1);
    return e;
  }
  static HatchEntry hatch(int32_t id, const char16_t* name) { return tiled<HatchEntry>(id, name); }
  static PatternEntry pattern(int32_t id, const char16_t* name) { return tiled<PatternEntry>(id, name); }

  static Handle filled(int32_t kind, int32_t id) {
    Handle h = makeLine(1);
    FillPattern ref{id, nullptr, {}};
    objSetFillKind(&objRecord(h)->fill, kind, &ref);
    return h;
  }

  Handle sourceTree() {
    Handle box = objNewTextBox(2);
    return makeList({makeLine(5, 17, 5), box, filled(kFillHatch, 2), filled(kFillPattern, 2)});
  }

  // Prunes the source to a tree and adopts it into the target.
  Handle insertOnce() {
    Handle tree = sourceTree();
    AttributeTableSet reduced{};
    tblPruneTableSet(tree, source_, &reduced);
    tblAdoptTableSet(&reduced, target_, tree);
    tblFreeTableSet(&reduced);
    objResetFill(&reduced.currentFill);
    return tree;
  }

  static StrokeAttributes strokeOf(Handle tree) { return static_cast<PointElement*>(objGetElement(tree, 0))->stroke; }

  uint32_t entries() const {
    return tblEntryCount<PenEntry>(target_->pens) + tblEntryCount<LineStyleEntry>(target_->lineStyles) +
           tblEntryCount<DashEntry>(target_->dashes) + tblEntryCount<ColourEntry>(target_->colours) +
           tblEntryCount<NamedEntry>(target_->namedEntries) + tblEntryCount<HatchEntry>(target_->hatches) +
           tblEntryCount<PatternEntry>(target_->patterns);
  }

  AttributeTableSet* target_ = nullptr;
  AttributeTableSet* source_ = nullptr;
};

TEST_F(AdoptTest, SecondInsertionFindsEveryEntryAgain) {
  Handle first = insertOnce();
  const StrokeAttributes s1 = strokeOf(first);
  EXPECT_EQ(s1.penId, 6);
  EXPECT_EQ(s1.lineStyleId, 18);
  EXPECT_EQ(s1.dashId, 6);
  PenEntry pen;
  tblCopyPen(target_, &pen, s1.penId);
  EXPECT_EQ(std::u16string(pen.name), u"Rust pen");
  EXPECT_EQ(pen.lineStyleId, 18);
  EXPECT_EQ(pen.dashId, 6);
  EXPECT_EQ(pen.colour.model, 17);  // "Rust" came in as 17
  DashEntry dash;
  tblCopyDash(target_, &dash, s1.dashId);
  EXPECT_EQ(dash.colour.model, 18);  // and its tint as 18, based on 17
  const ColourEntry* tint = tblEntryAt<ColourEntry>(target_->colours, tblFindColourById(target_, 18));
  EXPECT_EQ(tint->components[0], 17.0f);
  const int32_t labelId = objAs<TextBoxObject>(objRecord(first)->next)->namedEntryId;
  NamedEntry label;
  tblCopyNamedEntry(target_, &label, labelId);
  EXPECT_EQ(std::u16string(label.name), u"Label");
  EXPECT_EQ(label.frame.penId, 6);
  EXPECT_EQ(label.frame.lineStyleId, 18);
  EXPECT_EQ(label.frame.dashId, 6);
  // The hatch and the pattern come in under new ids and keep their names.
  const Handle hatched = objRecord(objRecord(first)->next)->next;
  const Handle tiled = objRecord(hatched)->next;
  const int32_t hatchId = objRecord(hatched)->fill.pattern.patternId;
  const int32_t patternId = objRecord(tiled)->fill.pattern.patternId;
  EXPECT_NE(hatchId, 2);
  EXPECT_NE(patternId, 2);
  HatchEntry h{};
  tblCopyHatch(target_, &h, hatchId);
  EXPECT_EQ(std::u16string(h.name), u"Grid");
  PatternEntry t{};
  tblCopyPattern(target_, &t, patternId);
  EXPECT_EQ(std::u16string(t.name), u"Stripes");

  const uint32_t before = entries();
  Handle second = insertOnce();
  EXPECT_EQ(entries(), before);
  const StrokeAttributes s2 = strokeOf(second);
  EXPECT_EQ(s2.penId, s1.penId);
  EXPECT_EQ(s2.lineStyleId, s1.lineStyleId);
  EXPECT_EQ(s2.dashId, s1.dashId);
  EXPECT_EQ(objAs<TextBoxObject>(objRecord(second)->next)->namedEntryId, labelId);
  const Handle hatched2 = objRecord(objRecord(second)->next)->next;
  EXPECT_EQ(objRecord(hatched2)->fill.pattern.patternId, hatchId);
  EXPECT_EQ(objRecord(objRecord(hatched2)->next)->fill.pattern.patternId, patternId);
  deleteList(&first);
  deleteList(&second);
}

}  // namespace
}  // namespace doc_test
