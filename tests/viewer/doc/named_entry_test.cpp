#include "tests/viewer/doc/doc_fixture.h"
#include "viewer/doc/named_entries.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/table_refs.h"
#include "viewer/doc/table_set.h"

namespace doc_test {
namespace {

class NamedEntryTest : public DocTest {};

NamedEntry entry(int32_t id, const char16_t* name, int32_t framePen = 3) {
  NamedEntry e;
  tblInitNamedEntry(&e, name);
  e.id = id;
  e.frame.penId = framePen;
  return e;
}

int32_t entryOf(Handle box) { return objAs<TextBoxObject>(box)->namedEntryId; }

TEST_F(NamedEntryTest, BuiltInEntryAndFreeIds) {
  AttributeTableSet* t = tables(openDocument());
  NamedEntry normal;
  tblCopyNamedEntry(t, &normal, 42);  // unknown: the first entry
  EXPECT_EQ(normal.id, 1);
  EXPECT_EQ(std::u16string(normal.name), u"Normal");
  EXPECT_EQ(normal.frame.penId, 3);
  EXPECT_EQ(normal.secondFrameStroke.penId, -256);
  EXPECT_EQ(normal.realB, 2.0f);
  EXPECT_EQ(tblFreeNamedEntryId(t), 2);
}

TEST_F(NamedEntryTest, MergeRules) {
  AttributeTableSet* target = tables(openDocument());
  NamedEntry box = entry(2, u"Box");
  ASSERT_TRUE(tblAppendNamedEntry(target, &box));
  EXPECT_EQ(tblMergeNamedEntryInto(target, &box), -1);  // identical, same id
  NamedEntry sameOtherId = entry(5, u"Box");
  EXPECT_EQ(tblMergeNamedEntryInto(target, &sameOtherId), 2);
  NamedEntry normal = entry(1, u"Normal", 1);
  EXPECT_EQ(tblMergeNamedEntryInto(target, &normal), -1);
  EXPECT_EQ(tblCountNamedEntries(target->namedEntries), 2);
}

TEST_F(NamedEntryTest, RenumberingGivesUniqueNamesAndFollowsSwaps) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  NamedEntry dBox = entry(2, u"Box"), dA = entry(3, u"A", 1), dB = entry(4, u"B", 2);
  tblAppendNamedEntry(dst, &dBox);
  tblAppendNamedEntry(dst, &dA);
  tblAppendNamedEntry(dst, &dB);
  // Source: "B" as 3 and "A" as 4 (a swap), and a "Box" with other content.
  NamedEntry sB = entry(3, u"B", 2), sA = entry(4, u"A", 1), sBox = entry(2, u"Box", 4);
  tblAppendNamedEntry(src, &sBox);
  tblAppendNamedEntry(src, &sB);
  tblAppendNamedEntry(src, &sA);
  Handle boxA = objNewTextBox(4), boxB = objNewTextBox(3), boxBox = objNewTextBox(2);
  Handle tree = makeList({boxA, boxB, makeGroup({boxBox})});
  tblRenumberNamedEntries(src, dst, tree);
  EXPECT_EQ(entryOf(boxA), 3);
  EXPECT_EQ(entryOf(boxB), 4);
  ASSERT_EQ(entryOf(boxBox), 5);
  const NamedEntry* added = tblEntryAt<NamedEntry>(dst->namedEntries, tblFindNamedEntryById(dst, 5));
  EXPECT_EQ(std::u16string(added->name), u"Box-1");
  EXPECT_EQ(added->frame.penId, 4);
  deleteList(&tree);
}

TEST_F(NamedEntryTest, FillBlocksAreOwnedPerTable) {
  AttributeTableSet* t = tables(openDocument());
  NamedEntry hatched = entry(2, u"Hatched");
  objSetFillKind(&hatched.fill, 2, nullptr);
  const Point3 p{3, 4, 0};
  ASSERT_TRUE(objFillSetPoints(&hatched.fill, &p, nullptr));
  ASSERT_TRUE(tblAppendNamedEntry(t, &hatched));
  objResetFill(&hatched.fill);  // the table holds its own copy
  AttributeTableSet copy{};
  ASSERT_TRUE(tblCopyTableSet(t, &copy));
  const NamedEntry* a = tblEntryAt<NamedEntry>(t->namedEntries, 1);
  const NamedEntry* b = tblEntryAt<NamedEntry>(copy.namedEntries, 1);
  ASSERT_NE(a->fill.pattern.parameters, nullptr);
  EXPECT_NE(a->fill.pattern.parameters, b->fill.pattern.parameters);
  tblFreeTableSet(&copy);  // a shared block would be freed twice here
}

TEST_F(NamedEntryTest, AdoptionRewritesTheFramePensOfIncomingEntries) {
  AttributeTableSet* dst = tables(openDocument(1));
  AttributeTableSet* src = tables(openDocument(2));
  PenEntry blocker = userPen(5, u"Blocker", 0.9f);
  tblAppendPen(dst, &blocker);
  PenEntry framePen = userPen(5, u"Frame");
  tblAppendPen(src, &framePen);
  NamedEntry framed = entry(2, u"Framed", 5);
  tblAppendNamedEntry(src, &framed);
  Handle box = objNewTextBox(2);
  tblAdoptTableSet(src, dst, box);
  const NamedEntry* e = tblEntryAt<NamedEntry>(dst->namedEntries, tblFindNamedEntryById(dst, entryOf(box)));
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->frame.penId, 6);  // "Frame" became pen 6 in the destination
  deleteList(&box);
}

}  // namespace
}  // namespace doc_test
