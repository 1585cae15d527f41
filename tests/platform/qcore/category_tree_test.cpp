// The category tree stays a tree: levels and paths follow moves, cycles are
// refused, removal takes the subtree and its related categories but never a
// record.

#include <algorithm>
#include <functional>

#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

using CategoryTreeTest = CatalogTest;

// Uses EXPECT because gtest's ASSERT macros return from the function without a value and so don't
// compile in one that returns a string. After a failed lookup the test goes on with whatever p
// holds.
std::string pathOf(Catalog& c, int32_t id) {
  std::string p;
  EXPECT_TRUE(c.categories().path(id, &p).isOk());
  return p;
}

// Starts at -1, which no test here expects as a level, so a failed call that leaves l alone can't
// pass for a real answer. Levels count from 1 at the top, and parent 0 stands for the place above
// it.
int32_t levelOf(Catalog& c, int32_t id) {
  int32_t l = -1;
  EXPECT_TRUE(c.categories().level(id, &l).isOk());
  return l;
}

TEST_F(CategoryTreeTest, PathsCreateOnceAndGiveLevels) {
  CategoryTree& t = catalog_->categories();
  int32_t leaf = 0, again = 0, mid = 0;
  ASSERT_OK(t.createPath("Archive/2024/June", 0, &leaf));
  ASSERT_OK(t.createPath("Archive/2024/June", 0, &again));
  // Three categories exist after both calls, Archive, 2024 and June. The second call finds all
  // three and returns the same leaf, so making a path again adds nothing.
  EXPECT_EQ(leaf, again);
  EXPECT_EQ(t.count(), 3);
  ASSERT_OK(t.findByPath("Archive/2024", &mid));
  EXPECT_EQ(levelOf(*catalog_, leaf), 3);
  EXPECT_EQ(levelOf(*catalog_, mid), 2);
  EXPECT_EQ(pathOf(*catalog_, leaf), "Archive/2024/June");
  // Names with the separator keep it, escaped.
  int32_t odd = 0, found = 0;
  ASSERT_OK(t.create(mid, "A/B \\ C", 0, &odd));
  EXPECT_EQ(pathOf(*catalog_, odd), "Archive/2024/A\\/B \\\\ C");
  // Feeds the escaped path back in: findByPath has to undo exactly what path() wrote, or a name
  // with a separator could not be found again.
  ASSERT_OK(t.findByPath(pathOf(*catalog_, odd), &found));
  EXPECT_EQ(found, odd);
  // An empty segment in the middle of a path is refused, just as an empty name is two lines below.
  // A parent that doesn't exist is a different error, NotFound.
  EXPECT_EQ(t.createPath("Archive//x", 0, &found).code(), Error::InvalidArgument);
  EXPECT_EQ(t.create(9999, "orphan", 0, &found).code(), Error::NotFound);
  EXPECT_EQ(t.create(0, "", 0, &found).code(), Error::InvalidArgument);
}

TEST_F(CategoryTreeTest, MovesKeepTheTreeAndRefuseCycles) {
  CategoryTree& t = catalog_->categories();
  int32_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_OK(t.create(0, "A", 0, &a));
  ASSERT_OK(t.create(a, "B", 0, &b));
  ASSERT_OK(t.create(b, "C", 0, &c));
  ASSERT_OK(t.create(0, "D", 0, &d));
  struct Case {
    int32_t id, parent;
    Error expected;
  };
  // With A/B/C in place these try a category under itself, under its child and under its
  // grandchild, then B under its own child. The last row has a parent that doesn't exist, which
  // must be told apart from a cycle.
  const Case cycles[] = {{a, a, Error::Cycle}, {a, b, Error::Cycle}, {a, c, Error::Cycle}, {b, c, Error::Cycle},
                         {a, 4242, Error::NotFound}};
  for (const Case& k : cycles) EXPECT_EQ(t.move(k.id, k.parent).code(), k.expected) << k.id << "->" << k.parent;
  // Works on the tree as it was built, since every move in the table was refused. C is never named
  // in the call but follows its parent, from A/B/C to D/B/C. Its level is 3 before and after, so
  // the path is what shows the move.
  ASSERT_OK(t.move(b, d));
  EXPECT_EQ(pathOf(*catalog_, c), "D/B/C");
  EXPECT_EQ(levelOf(*catalog_, c), 3);
  // Parent 0 takes a category out to the top level, so C drops from level 3 to 1.
  ASSERT_OK(t.move(c, 0));
  EXPECT_EQ(levelOf(*catalog_, c), 1);
  // Every category is reached once from the top, and every parent exists.
  std::vector<Category> all = t.all();
  EXPECT_EQ(all.size(), 4u);
  for (const Category& k : all)
    if (k.parent) {
      // 0 is not the ID of a category but the mark of a top-level one, which is why such rows are
      // passed over before this check.
      EXPECT_TRUE(t.exists(k.parent));
    }
}

// The whole tree in one read comes in the order of walking it parent by
// parent, siblings by position and then ID: positions out of ID order and
// tied ones included.
TEST_F(CategoryTreeTest, TheWholeTreeComesDepthFirstWithSiblingsByPositionThenId) {
  // Three top categories with four children each make 15 rows, and made keeps their IDs in the
  // order of creation.
  CategoryTree& t = catalog_->categories();
  std::vector<int32_t> made;
  for (int top = 0; top < 3; ++top) {
    int32_t id = 0;
    ASSERT_OK(t.create(0, "T" + std::to_string(top), 0, &id));
    made.push_back(id);
    for (int kid = 0; kid < 4; ++kid) {
      int32_t k = 0;
      ASSERT_OK(t.create(id, "K" + std::to_string(kid), 0, &k));
      made.push_back(k);
    }
  }
  // Reversed positions with pairs of ties.
  for (size_t i = 0; i < made.size(); ++i)
    ASSERT_OK(catalog_->db().exec(("UPDATE Categories SET position = " + std::to_string((made.size() - i) / 2) +
                                   " WHERE id = " + std::to_string(made[i])).c_str()));
  // Row i now has position (15 - i) / 2 in whole numbers. T0, T1 and T2 are rows 0, 5 and 10 with
  // positions 7, 5 and 2, so T2 comes first. The children of T0 have 7, 6, 6 and 5: K3 leads, the
  // ID decides between K1 and K2, and K0 is last.
  std::vector<int32_t> walked;
  // A std::function, since a plain lambda can't call itself by name. It pushes a category before
  // going down into its children, which is the depth-first order that all() is held against.
  std::function<void(int32_t)> walk = [&](int32_t parent) {
    for (const Category& c : t.children(parent)) {
      walked.push_back(c.id);
      walk(c.id);
    }
  };
  walk(0);
  std::vector<int32_t> all;
  for (const Category& c : t.all()) all.push_back(c.id);
  EXPECT_EQ(all, walked);
  EXPECT_EQ(all.size(), made.size());
  // Guards the test itself: if the updates had changed nothing, the walk could simply follow
  // creation order and the comparison above would prove little.
  EXPECT_NE(all, made);  // the positions, not the IDs, decided
}

TEST_F(CategoryTreeTest, ParentsStoredInALoopGiveTheCycleErrorNotAHang) {
  CategoryTree& t = catalog_->categories();
  int32_t a = 0, b = 0, c = 0, d = 0;
  ASSERT_OK(t.create(0, "A", 0, &a));
  ASSERT_OK(t.create(a, "B", 0, &b));
  ASSERT_OK(t.create(b, "C", 0, &c));
  ASSERT_OK(t.create(0, "D", 0, &d));
  // A damaged catalog: A's parent is C, so A, B and C climb for ever.
  ASSERT_OK(catalog_->db().exec(("UPDATE Categories SET parent_id = " + std::to_string(c) +
                                 " WHERE id = " + std::to_string(a)).c_str()));
  int32_t level = -1;
  std::string path;
  // The climb from C goes to B, to A and back to C without meeting parent 0, so level() has to
  // notice the loop itself. path() on B goes round the same three.
  EXPECT_EQ(t.level(c, &level).code(), Error::Cycle);
  EXPECT_EQ(t.path(b, &path).code(), Error::Cycle);
  // D is not in the loop, but checking its new place means climbing from B, and that climb meets
  // neither D nor the top. The move has to fail instead of climbing on.
  EXPECT_EQ(t.move(d, b).code(), Error::Cycle);
  // D stays outside the loop and keeps its answers.
  EXPECT_EQ(levelOf(*catalog_, d), 1);
  EXPECT_EQ(pathOf(*catalog_, d), "D");
}

TEST_F(CategoryTreeTest, UniqueNamesWhenTheCatalogAsksForThem) {
  CategoryTree& t = catalog_->categories();
  int32_t a = 0, b = 0, other = 0;
  ASSERT_OK(t.create(0, "Same", 0, &a));
  ASSERT_OK(t.create(0, "same", 0, &b));  // allowed without the setting
  // Takes the second "same" away before the setting goes on, so that the checks below start from a
  // top level with no name used twice.
  ASSERT_OK(t.remove(b));
  ASSERT_OK(catalog_->setSetting(kSettingUniqueCategoryNames, "1"));
  // "SAME" clashes with "Same", so names are compared without regard to case, and only among
  // categories with the same parent.
  EXPECT_EQ(t.create(0, "SAME", 0, &b).code(), Error::AlreadyExists);
  ASSERT_OK(t.create(0, "Other", 0, &other));
  // Renaming is held to the same rule as creating. The category's own row must be left out of the
  // comparison, or the next line, which gives A the name it already has, would be refused.
  EXPECT_EQ(t.rename(other, "same").code(), Error::AlreadyExists);
  ASSERT_OK(t.rename(a, "Same"));  // its own name again is fine
  ASSERT_OK(t.create(a, "Other", 0, &b));  // another level is another place
  // B is the "Other" below A, and the top level already has one. A move has to check the name at
  // the place it goes to, not just the new parent.
  EXPECT_EQ(t.move(b, 0).code(), Error::AlreadyExists);
}

// A tree made in one call: after the siblings already at its place, its own
// rows in their order; a name taken at a place (where names are unique), a
// row before its parent or a missing place makes nothing at all.
TEST_F(CategoryTreeTest, ATreeIsMadeInOneCallAfterTheSiblingsAtItsPlaceOrNotAtAll) {
  CategoryTree& t = catalog_->categories();
  int32_t top = 0, old = 0;
  ASSERT_OK(t.create(0, "Top", 0, &top));
  ASSERT_OK(t.create(top, "Old", 0, &old));
  // The under value is the index of an earlier row in the same list, or -1 for the place the whole
  // tree goes to. In the call below, row(1, "A1") hangs under row 1, which is "A".
  auto row = [](int under, const char* name) {
    NewCategory n;
    n.under = under;
    n.row.name = name;
    return n;
  };
  std::vector<int32_t> ids;
  ASSERT_OK(t.insertTree(top, {row(-1, "New"), row(0, "A"), row(0, "B"), row(1, "A1"), row(-1, "Next")}, &ids));
  // The IDs stand in the order of the rows, so ids[0] is "New" and ids[1] is "A". The checks below
  // rely on that.
  ASSERT_EQ(ids.size(), 5u);
  // Writes each child as its name followed by its position, in the order children() gives them.
  // "A11;" therefore reads as the category A1 at position 1.
  auto names = [&](int32_t parent) {
    std::string out;
    for (const Category& c : t.children(parent)) out += c.name + std::to_string(c.position) + ";";
    return out;
  };
  // Positions count from 1 under each parent. "Old" keeps 1, and the two new rows at the place
  // continue with 2 and 3.
  EXPECT_EQ(names(top), "Old1;New2;Next3;");
  EXPECT_EQ(names(ids[0]), "A1;B2;");
  EXPECT_EQ(names(ids[1]), "A11;");

  ASSERT_OK(catalog_->setSetting(kSettingUniqueCategoryNames, "1"));
  // In the first four cases a good row, "Fresh", comes before the one that fails, so an insert
  // that stopped halfway would leave it behind and change the count. In the third case row 1 names
  // itself as its parent.
  struct Case {
    int32_t place;
    std::vector<NewCategory> rows;
    Error error;
  } cases[] = {
      {top, {row(-1, "Fresh"), row(-1, "old")}, Error::AlreadyExists},  // taken at the place
      {top, {row(-1, "Fresh"), row(0, "Twin"), row(0, "TWIN")}, Error::AlreadyExists},  // among its own rows
      {top, {row(-1, "Fresh"), row(1, "Self")}, Error::InvalidArgument},  // before its parent
      {top, {row(-1, "Fresh"), row(0, "")}, Error::InvalidArgument},
      {4242, {row(-1, "Fresh")}, Error::NotFound},
  };
  const int64_t before = t.count();
  for (const Case& k : cases) {
    EXPECT_EQ(t.insertTree(k.place, k.rows, &ids).code(), k.error) << k.rows.back().row.name;
    EXPECT_EQ(t.count(), before) << k.rows.back().row.name;
  }
  // Without unique names the same names are taken twice.
  ASSERT_OK(catalog_->setSetting(kSettingUniqueCategoryNames, "0"));
  // The names refused above now go in: "old" beside "Old", and "Twin" beside "TWIN". All three
  // rows count as new.
  ASSERT_OK(t.insertTree(top, {row(-1, "old"), row(0, "Twin"), row(0, "TWIN")}, &ids));
  EXPECT_EQ(t.count(), before + 3);
}

// The related ones among many categories, in one read: the first and last
// ID of the span count, a plain category between them does not.
TEST_F(CategoryTreeTest, RelatedOnesAmongManyAreFoundInOneRead) {
  CategoryTree& t = catalog_->categories();
  int32_t origin = 0, first = 0, plain = 0, last = 0, outside = 0;
  ASSERT_OK(t.create(0, "Origin", 0, &origin));
  ASSERT_OK(t.createRelated(0, origin, "First", &first));
  ASSERT_OK(t.create(0, "Plain", 0, &plain));
  ASSERT_OK(t.createRelated(0, origin, "Last", &last));
  ASSERT_OK(t.createRelated(0, origin, "Outside", &outside));
  // "Outside" is related to the same origin but not asked for, so it must not come back. The
  // result is sorted before comparing, which leaves the order of the answer open.
  std::vector<int32_t> found = t.relatedAmong({first, plain, last});
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, (std::vector<int32_t>{first, last}));
  EXPECT_TRUE(t.relatedAmong({plain}).empty());
  EXPECT_TRUE(t.relatedAmong({}).empty());
}

TEST_F(CategoryTreeTest, RemovalUnassignsRecordsAndTakesSubtreeAndRelated) {
  CategoryTree& t = catalog_->categories();
  int32_t top = 0, sub = 0, keep = 0, rel = 0, relToKeep = 0;
  ASSERT_OK(t.create(0, "Top", 0, &top));
  ASSERT_OK(t.create(top, "Sub", 0, &sub));
  ASSERT_OK(t.create(0, "Keep", 0, &keep));
  // The two links cross the border of the subtree in opposite directions. This one stands under
  // Keep but has its origin inside Top; the next stands under Top but has its origin outside.
  // Removing Top has to take both.
  ASSERT_OK(t.createRelated(keep, sub, "Link to Sub", &rel));
  ASSERT_OK(t.createRelated(top, keep, "Link to Keep", &relToKeep));
  int32_t r1 = 0, r2 = 0;
  ASSERT_OK(catalog_->records().create(&r1));
  ASSERT_OK(catalog_->records().create(&r2));
  ASSERT_OK(t.assign(r1, sub));
  ASSERT_OK(t.assign(r1, keep));
  ASSERT_OK(t.assign(r2, rel));  // a related category assigns its origin
  // The record went in through the link, but what is stored is the link's origin, so the answer is
  // Sub.
  EXPECT_EQ(t.categoriesOf(r2), std::vector<int32_t>{sub});
  // With true the records of the sub-categories are included, and both come from Sub. With false
  // only Top's own would count, and it has none.
  EXPECT_EQ(t.recordsIn(top, true), (std::vector<int32_t>{r1, r2}));
  EXPECT_TRUE(t.recordsIn(top, false).empty());

  ASSERT_OK(t.remove(top));
  for (int32_t gone : {top, sub, rel, relToKeep}) EXPECT_FALSE(t.exists(gone)) << gone;
  EXPECT_TRUE(t.exists(keep));
  EXPECT_TRUE(catalog_->records().exists(r1));
  EXPECT_TRUE(catalog_->records().exists(r2));
  // Only the assignment to Sub is gone. r1 is still in Keep, while r2 had no other category and
  // ends up in none.
  EXPECT_EQ(t.categoriesOf(r1), std::vector<int32_t>{keep});
  EXPECT_TRUE(t.categoriesOf(r2).empty());
  EXPECT_EQ(t.remove(top).code(), Error::NotFound);
}

TEST_F(CategoryTreeTest, FoldersAndFlagsPersist) {
  CategoryTree& t = catalog_->categories();
  int32_t vol = 0, dir = 0, found = 0;
  // An empty directory makes this the volume itself; the folder below it repeats the volume and
  // adds its directory. An empty volume is refused further down.
  ASSERT_OK(t.createFolder(0, "/data", "", "data", &vol));
  ASSERT_OK(t.createFolder(vol, "/data", "photos/2024", "2024", &dir));
  ASSERT_OK(t.setFlags(vol, kCategoryVolume | kCategoryEnterprise));
  EXPECT_EQ(t.createFolder(0, "", "x", "x", &found).code(), Error::InvalidArgument);
  reopen();
  // The tree is fetched again because t belongs to the catalog as it was before the reopening.
  CategoryTree& t2 = catalog_->categories();
  ASSERT_OK(t2.findFolder("/data", "photos/2024", &found));
  EXPECT_EQ(found, dir);
  Category c;
  ASSERT_OK(t2.get(dir, &c));
  EXPECT_EQ(c.kind, CategoryKind::Folder);
  // No setFlags call was made for this folder, so the directory flag comes from createFolder.
  EXPECT_EQ(c.flags, kCategoryDirectory);
  ASSERT_OK(t2.get(vol, &c));
  EXPECT_EQ(c.flags, kCategoryVolume | kCategoryEnterprise);
}

}  // namespace
}  // namespace qcore::test

#include "platform/orvik/components_factory.h"
#include "platform/orvik/orvik_com.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/categories_object.h"
#include "platform/qcore/category_metadata.h"
#include "platform/qcore/utf16.h"

namespace qcore::test {
namespace {

// Calls a method by its number in the object's function table, as a binary client would, so a
// method that changes its place makes the tests fail. Slots 0 to 2 are those of IUnknown. Argument
// types are taken from the call and not converted to the method's own, which is why callers write
// LONG{0} and cast pointers. The object must not be null.
template <typename R, typename... Args>
R callSlot(void* object, int slot, Args... args) {
  using Fn = R (*)(void*, Args...);
  void** table = *static_cast<void***>(object);
  return reinterpret_cast<Fn>(table[slot])(object, args...);
}

// A visitor for the tree walk. The context must point to a vector of LONG, and returning 1 lets
// the walk go on.
LONG collect(const tCategoryNode* node, void* context) {
  static_cast<std::vector<LONG>*>(context)->push_back(node->id);
  return 1;
}

TEST_F(CategoryTreeTest, InterfaceShowsTheTreeWithItsFoldingState) {
  ICategories* cats = qcNewCategories(*catalog_);
  LONG top = 0, child = 0, grandchild = 0, related = 0, other = 0;
  ASSERT_EQ(callSlot<HRESULT>(cats, 4, LONG{0}, u"Top", &top), S_OK);
  ASSERT_EQ(callSlot<HRESULT>(cats, 4, top, u"Child", &child), S_OK);
  ASSERT_EQ(cats->Create(child, u"Grandchild", &grandchild), S_OK);
  ASSERT_EQ(callSlot<HRESULT>(cats, 5, LONG{0}, child, u"Shortcut", &related), S_OK);
  ASSERT_EQ(callSlot<HRESULT>(cats, 6, top, u"/media/disk", u"photos", u"photos", &other), S_OK);
  // What the tree reports as NotFound for a missing parent reaches callers of the interface as
  // E_INVALIDARG.
  EXPECT_EQ(cats->Create(4242, u"x", &other), E_INVALIDARG);

  LONG all = 0, visible = 0;
  ASSERT_EQ(callSlot<HRESULT>(cats, 11, LONG{0}, &all), S_OK);
  EXPECT_EQ(all, 5);
  // With 1 only rows in view are counted: Top and Shortcut at first. Expanding Top adds Child and
  // the photos folder, which makes 4. Grandchild stays hidden because Child is still collapsed.
  ASSERT_EQ(cats->CountNodes(1, &visible), S_OK);
  EXPECT_EQ(visible, 2) << "only the top level shows while nothing is expanded";
  ASSERT_EQ(callSlot<HRESULT>(cats, 51, top), S_OK);  // expand
  ASSERT_EQ(cats->CountNodes(1, &visible), S_OK);
  EXPECT_EQ(visible, 4);
  tCategoryNode node{};
  ASSERT_EQ(callSlot<HRESULT>(cats, 12, grandchild, &node), S_OK);
  EXPECT_EQ(node.level, 3);
  EXPECT_EQ(node.row, -1) << "folded away below the collapsed child";
  EXPECT_EQ(node.parent, child);
  EXPECT_EQ(utf16ToUtf8(node.name), "Grandchild");
  // Top is folded again before the walk, which still meets all five nodes: enumeration doesn't
  // depend on the folding state.
  ASSERT_EQ(callSlot<HRESULT>(cats, 49, top), S_OK);  // collapse
  std::vector<LONG> order;
  ASSERT_EQ(callSlot<HRESULT>(cats, 3, LONG{0}, LONG{0}, all, &collect, static_cast<void*>(&order)), S_OK);
  EXPECT_EQ(order.size(), 5u);
  EXPECT_EQ(order.front(), top);

  // A visitor that changes the tree (and reads it again) meets the nodes
  // the walk began with to the end.
  struct Changing {
    // Carries the interface and the list through the context pointer, since a visitor passed as a
    // plain function pointer can't capture anything.
    ICategories* cats;
    std::vector<LONG> seen;
  } changing{cats, {}};
  ASSERT_EQ(cats->Enumerate(0, 0, 0,
                            [](const tCategoryNode* n, void* c) -> LONG {
                              auto* ch = static_cast<Changing*>(c);
                              ch->seen.push_back(n->id);
                              LONG made = 0, count = 0;
                              if (ch->seen.size() == 1 && (ch->cats->Create(0, u"Made meanwhile", &made) != S_OK ||
                                                           ch->cats->CountNodes(0, &count) != S_OK || count != 6))
                                return 0;
                              return 1;
                            },
                            &changing),
            S_OK);
  // On the first node the visitor adds a sixth category and checks that the count is 6. The walk
  // still gives the five it began with, in the same order, so the new one is counted but not
  // visited.
  EXPECT_EQ(changing.seen, order);

  WCHAR* name = nullptr;
  ASSERT_EQ(callSlot<HRESULT>(cats, 32, child, &name), S_OK);
  EXPECT_EQ(utf16ToUtf8(name), "Child");
  // The interface hands out a string the caller has to dispose of, so it is given back before the
  // pointer is used for the next one.
  uStringDispose(name);
  ASSERT_EQ(cats->GetPath(grandchild, &name), S_OK);
  EXPECT_EQ(utf16ToUtf8(name), "Top/Child/Grandchild");
  uStringDispose(name);
  EXPECT_EQ(cats->Reparent(top, grandchild), E_INVALIDARG) << "no cycles through the interface either";
  // S_FALSE is a success code in COM, so the answer "no" has to be compared exactly; a test for
  // success alone would take it for a yes.
  EXPECT_EQ(cats->CanPlace(top, grandchild), S_FALSE);
  EXPECT_EQ(callSlot<HRESULT>(cats, 56), S_OK);  // save

  // Enterprise categories by a query over the category table.
  ASSERT_EQ(cats->SetFlags(child, kCategoryEnterprise), S_OK);
  IEnterpriseCategories* enterprise = nullptr;
  ASSERT_EQ(cats->QueryInterface(IID_IEnterpriseCategories, reinterpret_cast<void**>(&enterprise)), S_OK);
  IQuery* q = qcNewQuery();
  ASSERT_EQ(q->SetTable("Categories"), S_OK);
  const FieldDef* typeField = catalog_->fields().byUid(TableKind::Categories, kFieldCategoryType);
  // The condition takes a pointer and a size in bytes, and the 4 passed below is the size of this
  // int32_t.
  int32_t flag = static_cast<int32_t>(kCategoryEnterprise);
  ASSERT_EQ(q->AddFieldCondition(1, typeField->shortId, 0, 5, kValueLong, &flag, 4, 0), S_OK);
  // n goes in as the room in the array, 8, and comes back as the number of IDs written, here 1.
  LONG ids[8] = {}, n = 8;
  ASSERT_EQ(callSlot<HRESULT>(enterprise, 3, q, static_cast<LONG*>(ids), &n), S_OK);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(ids[0], child);
  q->Release();
  // QueryInterface added a reference of its own, so this one is released separately from cats.
  enterprise->Release();
  cats->Release();
}


// The IDs of an IIdList an interface handed out (and released here).
std::vector<LONG> idsOf(IUnknown* unknown) {
  std::vector<LONG> out;
  IIdList* list = nullptr;
  EXPECT_EQ(unknown->QueryInterface(IID_IIdList, reinterpret_cast<void**>(&list)), S_OK);
  // The list holds its own reference by now, so the one that was handed in can go. This happens
  // before the null check so that it is released even if the interface was refused.
  unknown->Release();
  if (!list) return out;
  LONG count = 0, id = 0;
  EXPECT_EQ(list->Count(&count), S_OK);
  for (LONG i = 0; i < count; ++i) {
    EXPECT_EQ(list->At(i, &id), S_OK);
    out.push_back(id);
  }
  // For an empty list this asks for index 0, so even the first index is out of range there.
  EXPECT_EQ(list->At(count, &id), E_INVALIDARG) << "one past the end";
  EXPECT_EQ(list->At(-1, &id), E_INVALIDARG);
  list->Release();
  return out;
}

TEST_F(CategoryTreeTest, InterfaceGivesRelatedCategoriesAndRecordsAsIdLists) {
  ICategories* cats = qcNewCategories(*catalog_);
  LONG a = 0, b = 0, later = 0, earlier = 0, plain = 0;
  ASSERT_EQ(cats->Create(0, u"A", &a), S_OK);
  ASSERT_EQ(cats->Create(0, u"B", &b), S_OK);
  ASSERT_EQ(cats->Create(b, u"Plain", &plain), S_OK);
  // Made in one order, standing in the tree in the other: B's shortcut comes
  // after A's in the tree.
  ASSERT_EQ(cats->CreateRelated(b, a, u"Later", &later), S_OK);
  ASSERT_EQ(cats->CreateRelated(0, a, u"Earlier", &earlier), S_OK);
  // The tree now reads A, Earlier, B, Plain, Later, although Later was made first. The list below
  // must follow the tree and not the order of creation.
  ASSERT_EQ(cats->Reparent(earlier, a), S_OK);
  IUnknown* unknown = nullptr;
  ASSERT_EQ(callSlot<HRESULT>(cats, 19, a, &unknown), S_OK);
  EXPECT_EQ(idsOf(unknown), (std::vector<LONG>{earlier, later}));
  // A category without related ones still gives S_OK and an empty list. Only a missing category is
  // an error, and then the pointer, which still held the released list, must be set to null.
  ASSERT_EQ(cats->GetRelated(plain, &unknown), S_OK);
  EXPECT_EQ(idsOf(unknown), std::vector<LONG>{});
  EXPECT_EQ(cats->GetRelated(4242, &unknown), E_INVALIDARG);
  EXPECT_EQ(unknown, nullptr);
  EXPECT_EQ(cats->GetRelated(a, nullptr), E_POINTER);

  // The records of a category, not those of its sub-categories.
  int32_t r1 = 0, r2 = 0, r3 = 0;
  ASSERT_TRUE(catalog_->records().create(&r1));
  ASSERT_TRUE(catalog_->records().create(&r2));
  ASSERT_TRUE(catalog_->records().create(&r3));
  // r3 is assigned before r1, yet the list gives r1 first, so records don't come in the order of
  // assignment. r2 sits in the sub-category and is left out.
  ASSERT_EQ(cats->Assign(r3, b), S_OK);
  ASSERT_EQ(cats->Assign(r1, b), S_OK);
  ASSERT_EQ(cats->Assign(r2, plain), S_OK);
  ASSERT_EQ(callSlot<HRESULT>(cats, 24, b, &unknown), S_OK);
  EXPECT_EQ(idsOf(unknown), (std::vector<LONG>{r1, r3}));
  ASSERT_EQ(cats->GetRecords(a, &unknown), S_OK);
  EXPECT_EQ(idsOf(unknown), std::vector<LONG>{});
  EXPECT_EQ(cats->GetRecords(4242, &unknown), E_INVALIDARG);
  cats->Release();
}

TEST_F(CategoryTreeTest, TextAndValuePairCategoriesTakeTheirPlaceFromWhatTheyAreGiven) {
  ICategories* cats = qcNewCategories(*catalog_);
  LONG dir = 0, url = 0, volume = 0, none = 0;
  ASSERT_EQ(cats->CreateText(0, kCategoryDirectory, u"Archive/photos/2026", &dir), S_OK);
  ASSERT_EQ(cats->CreateText(0, kCategoryUrl, u"https://example.org/pics/", &url), S_OK);
  ASSERT_EQ(cats->CreateValuePair(0, u"Disk 7", 7, &volume), S_OK);
  // Directory text is split at its first slash: "Archive/photos/2026" gives volume "Archive" and
  // directory "photos/2026". Without a slash there is nothing left for the directory.
  EXPECT_EQ(cats->CreateText(0, kCategoryDirectory, u"Archive", &none), E_INVALIDARG) << "a volume without a directory";
  EXPECT_EQ(cats->CreateText(0, kCategoryUrl, u"", &none), E_INVALIDARG);
  EXPECT_EQ(cats->CreateText(0, kCategoryVolume, u"x/y", &none), E_INVALIDARG);
  // The name comes from the last part of the text, and the slash that ends the URL doesn't make it
  // empty: "pics". A URL is kept whole as the directory under the volume "url:", while the number
  // of a value pair goes into the volume, as in "volume:7".
  struct Case {
    LONG id;
    const char* name;
    uint32_t flags;
    const char* volume;
    const char* directory;
  } cases[] = {{dir, "2026", kCategoryDirectory, "Archive", "photos/2026"},
               {url, "pics", kCategoryDirectory | kCategoryUrl, "url:", "https://example.org/pics/"},
               {volume, "Disk 7", kCategoryVolume, "volume:7", ""}};
  for (const Case& c : cases) {
    Category got;
    ASSERT_TRUE(catalog_->categories().get(c.id, &got)) << c.name;
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.kind, CategoryKind::Folder) << c.name;
    EXPECT_EQ(got.flags, c.flags) << c.name;
    EXPECT_EQ(got.volume, c.volume) << c.name;
    EXPECT_EQ(got.directory, c.directory) << c.name;
  }
  cats->Release();
}


TEST_F(CategoryTreeTest, MetadataGoesBetweenCatalogsByFieldUidAndType) {
  constexpr GUID kDock = {0x51A0C7E1, 0x2B3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
  constexpr GUID kTide = {0x51A0C7E2, 0x2B3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
  constexpr GUID kFiller = {0x51A0C7E3, 0x2B3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
  int32_t from = 0, dock = 0, tide = 0;
  ASSERT_TRUE(catalog_->categories().create(0, "Quay", 0, &from));
  ASSERT_TRUE(catalog_->fields().add(TableKind::Categories, {kDock, FieldType::Text, "Dock"}, &dock));
  ASSERT_TRUE(catalog_->fields().add(TableKind::Categories, {kTide, FieldType::Integer, "Tide"}, &tide));
  const std::vector<FieldAssignment> values{{dock, std::string("North")}, {tide, int32_t{12}}};
  ASSERT_TRUE(catalog_->records().setValues(TableKind::Categories, from, values));
  CategoryMetadata held;
  ASSERT_TRUE(duReadCategoryMetadata(*catalog_, from, &held));
  ASSERT_EQ(held.size(), 2u);

  // The other catalog: "Dock" under another short ID, "Tide" as text.
  std::unique_ptr<Catalog> other;
  ASSERT_TRUE(Catalog::create((dir_ / "other.ccf").string(), "Other", &other));
  int32_t filler = 0, otherDock = 0, otherTide = 0, to = 0;
  // Added first so that Dock gets a different short ID here than in the first catalog. The check
  // below makes sure of it, because with equal IDs a write that went by short ID would pass too.
  ASSERT_TRUE(other->fields().add(TableKind::Categories, {kFiller, FieldType::Text, "Filler"}, &filler));
  ASSERT_TRUE(other->fields().add(TableKind::Categories, {kDock, FieldType::Text, "Dock"}, &otherDock));
  ASSERT_TRUE(other->fields().add(TableKind::Categories, {kTide, FieldType::Text, "Tide"}, &otherTide));
  ASSERT_NE(otherDock, dock);
  ASSERT_TRUE(other->categories().create(0, "Quay", 0, &to));
  size_t skipped = 0;
  // A value that finds no field of its UID and type is counted and left out, and the write as a
  // whole still succeeds.
  ASSERT_TRUE(duWriteCategoryMetadata(*other, to, held, &skipped));
  EXPECT_EQ(skipped, 1u) << "the integer has no integer field of its UID there";
  Value v;
  ASSERT_TRUE(other->records().getValue(TableKind::Categories, to, otherDock, &v));
  EXPECT_EQ(v, Value(std::string("North")));
  ASSERT_TRUE(other->records().getValue(TableKind::Categories, to, otherTide, &v));
  EXPECT_FALSE(hasValue(v));
  EXPECT_FALSE(duWriteCategoryMetadata(*other, 4242, held)) << "no such category";

  ASSERT_TRUE(duRemoveCategoryMetadata(*catalog_, from));
  // held still has two values from before, so this also shows that a read replaces what the list
  // contains.
  ASSERT_TRUE(duReadCategoryMetadata(*catalog_, from, &held));
  EXPECT_TRUE(held.empty());
  EXPECT_FALSE(duReadCategoryMetadata(*catalog_, 4242, &held));
}

// The values of many categories in one read match what each one's own read
// gives; a category between them that is not asked for is left out.
TEST_F(CategoryTreeTest, MetadataOfManyCategoriesIsReadAsEachOnesOwn) {
  constexpr GUID kDock = {0x51A0C7E4, 0x2B3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
  constexpr GUID kTide = {0x51A0C7E5, 0x2B3D, 0x4E5F, {0x80, 0x91, 0xA2, 0xB3, 0xC4, 0xD5, 0xE6, 0xF7}};
  int32_t dock = 0, tide = 0;
  ASSERT_TRUE(catalog_->fields().add(TableKind::Categories, {kTide, FieldType::Integer, "Tide"}, &tide));
  ASSERT_TRUE(catalog_->fields().add(TableKind::Categories, {kDock, FieldType::Text, "Dock"}, &dock));
  std::vector<int32_t> ids(4);
  for (size_t i = 0; i < ids.size(); ++i) ASSERT_OK(catalog_->categories().create(0, "C" + std::to_string(i), 0, &ids[i]));
  const std::vector<FieldAssignment> both{{dock, std::string("North")}, {tide, int32_t{3}}};
  ASSERT_TRUE(catalog_->records().setValues(TableKind::Categories, ids[0], both));
  ASSERT_TRUE(catalog_->records().setValue(TableKind::Categories, ids[1], dock, std::string("Skipped")));
  ASSERT_TRUE(catalog_->records().setValue(TableKind::Categories, ids[3], tide, int32_t{9}));
  // The order differs from that of creation. ids[1] has a value but isn't asked for, ids[2] is
  // asked for but has none, and 4242 doesn't exist.
  const std::vector<int32_t> asked{ids[3], ids[0], ids[2], 4242};
  std::vector<CategoryMetadata> many;
  ASSERT_TRUE(duReadCategoriesMetadata(*catalog_, asked, &many));
  ASSERT_EQ(many.size(), asked.size());
  // Stops before the last entry, because reading 4242 on its own fails and gives nothing to
  // compare with.
  for (size_t i = 0; i + 1 < asked.size(); ++i) {
    CategoryMetadata one;
    ASSERT_TRUE(duReadCategoryMetadata(*catalog_, asked[i], &one));
    ASSERT_EQ(many[i].size(), one.size()) << i;
    for (size_t j = 0; j < one.size(); ++j) {
      EXPECT_EQ(many[i][j].field, one[j].field) << i;
      EXPECT_EQ(many[i][j].value, one[j].value) << i;
    }
  }
  EXPECT_EQ(many[1].size(), 2u);
  // Unlike the single read, the joint one doesn't fail for a missing category. It leaves an empty
  // entry, so the results stay in step with the IDs asked for.
  EXPECT_TRUE(many[3].empty()) << "no such category";
}

TEST_F(CategoryTreeTest, TheComponentsFactoryMakesQueriesOfThisLibrary) {
  // COM has to be started before the framework is asked for an object, and every interface is
  // released before comExit. Negative results are failures, so S_FALSE passes as well.
  ASSERT_GE(comInit(), 0);
  IComponentsFactory* factory = nullptr;
  ASSERT_EQ(comGetFramework()->CoCreateInstance(CLSID_ComponentsFactory, IID_IComponentsFactory,
                                                reinterpret_cast<void**>(&factory)),
            S_OK);
  IUnknown* made = nullptr;
  ASSERT_EQ(callSlot<HRESULT>(factory, 3, &made), S_OK);  // newQuery
  IQuery* query = nullptr;
  ASSERT_EQ(made->QueryInterface(IID_IQuery, reinterpret_cast<void**>(&query)), S_OK);
  made->Release();
  ASSERT_EQ(query->SetTable("Categories"), S_OK);
  // An ASSERT, because the next line goes through this pointer.
  ASSERT_NE(qcQueryOf(query), nullptr) << "a query this library runs";
  EXPECT_EQ(qcQueryOf(query)->table(), TableKind::Categories);
  EXPECT_EQ(factory->newQuery(nullptr), E_INVALIDARG);
  query->Release();
  factory->Release();
  comExit();
}

}  // namespace
}  // namespace qcore::test
