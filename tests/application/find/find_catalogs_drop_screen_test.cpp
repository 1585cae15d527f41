// A category dropped on the find window of a catalog window over two
// catalogs, under Xvfb with xdotool: its id stands for it in its own catalog
// only. The other catalog's category of the same id (another category there)
// finds nothing; a category of the same path there finds its own records.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/qcore/catalog.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/find/find_window_screen.h"

namespace {

using cattest::middleOf;
using Key = std::pair<int32_t, int32_t>;  // catalog id, record id

class FindCatalogsDropScreenTest : public findtest::FindWindowScreenTest {
 protected:
  std::vector<std::string> tools() const override { return {"xdotool"}; }
  // The screen point of the tree row showing `name` in the catalog `catalogId`.
  std::string treeRow(const std::string& name, int32_t catalogId) {
    for (long r = 0; r < tree->getRowCount(); ++r) {
      CXString n;
      CCategoryRec* rec = nullptr;
      if (model->getRowName(r, n) && n.getUTF8() == name &&
          model->getNodeInfoByRow(1, r, nullptr, nullptr, nullptr, nullptr, nullptr, &rec) && rec &&
          rec->catalogID == catalogId)
        return at(r);
    }
    return "";
  }
};

TEST_F(FindCatalogsDropScreenTest, ADroppedCategorysIdFindsRecordsOfItsOwnCatalogOnly) {
  const std::string harbour = (dir / "harbour.ccf").string(), river = (dir / "river.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(harbour, "Harbour", 6), "");
  ASSERT_EQ(cattest::makeCatalog(river, "River", 6), "");
  int32_t animals = 0, boats = 0, riverAnimals = 0;
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(harbour, {}, &c));
    ASSERT_TRUE(c->categories().create(0, "Animals", 0, &animals));
    ASSERT_TRUE(c->categories().assign(1, animals));
    ASSERT_TRUE(c->categories().assign(2, animals));
  }
  {
    // In the other catalog the same id names another category; a category of
    // the same path comes after it.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(river, {}, &c));
    ASSERT_TRUE(c->categories().create(0, "Boats", 0, &boats));
    ASSERT_TRUE(c->categories().create(0, "Animals", 0, &riverAnimals));
    ASSERT_TRUE(c->categories().assign(1, boats));
    ASSERT_TRUE(c->categories().assign(3, boats));
    ASSERT_TRUE(c->categories().assign(5, riverAnimals));
  }
  ASSERT_EQ(boats, animals) << "the fixture needs one id in both catalogs";

  ASSERT_TRUE(openWindow(harbour));
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(river).getUChars(), window, nullptr), 1);
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->countCatalogs() == 2; }));
  int32_t harbourId = 0, riverId = 0;
  for (long i = 0; i < window->getCollection()->countCatalogs(); ++i) {
    CCatalogCollection* entry = window->getCollection()->getIndCatalog(i);
    (entry->getCatalog()->name() == "Harbour" ? harbourId : riverId) = entry->getCatalogID();
  }
  ASSERT_TRUE(harbourId && riverId);
  // Each catalog's row opened, as a click on its expander does.
  auto rowNames = [&] {
    std::string all;
    for (long r = 0; r < tree->getRowCount(); ++r)
      if (CXString n; tree->getModel()->getRowName(r, n)) all += n.getUTF8() + "|";
    return all;
  };
  ASSERT_TRUE(pumpUntil([&] { return rowOf("Harbour") >= 0 && rowOf("River") >= 0; }, 20000)) << rowNames();
  for (const char* name : {"Harbour", "River"})
    if (treeRow("Animals", name == std::string("Harbour") ? harbourId : riverId).empty())
      tree->expandRow(rowOf(name), true);
  ASSERT_TRUE(pumpUntil([&] { return !treeRow("Animals", harbourId).empty(); }));
  pump(100);

  CFindWindow* find = openFindWindow();
  ASSERT_NE(find, nullptr);
  moveAside(find);
  CFindCondition* row = find->rows().front();
  ASSERT_TRUE(choose(row->fieldBox(), "Categories"));
  ASSERT_TRUE(choose(row->operatorBox(), "is"));

  // Animals of the Harbour dragged from the tree onto the value and searched.
  const std::string from = treeRow("Animals", harbourId);
  ASSERT_TRUE(user("mousemove " + from + " click 1"));
  ASSERT_TRUE(user(quorvel::test::dragCommand(from, middleOf(row->valueEdit()), GetDoubleClickTime())));
  ASSERT_TRUE(pumpUntil([&] { return row->valueEdit()->GetText().getUTF8() == "Animals"; }))
      << row->valueEdit()->GetText().getUTF8();
  ASSERT_EQ(row->getValue()->categoryCatalogId, harbourId);
  ASSERT_TRUE(search(row));
  // The Harbour's two, and the River's Animals record; not the River's Boats.
  const std::set<Key> expected = {{harbourId, 1}, {harbourId, 2}, {riverId, 5}};
  EXPECT_TRUE(pumpUntil([&] { return shownKeys() == expected; }, 30000)) << find->lastError() << " " << shownKeys().size();
}

}  // namespace
