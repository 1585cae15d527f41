// The category tree of a read-only catalog in the client's catalog window,
// under Xvfb with xdotool: every command a user has to change categories is
// refused — a new category from the context menu, a rename in place (F2 and
// the slow second click), a category dragged onto another, records dropped on
// a category, a category dropped on a record, a deletion from the context
// menu and with the Delete key (which names the category in a message). The
// catalog file is read with sqlite3 once the window is gone: unchanged.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/qcore/catalog.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/catalog/catalog_window_screen.h"

namespace {

using cattest::DialogAnswerer;

class CategoryReadOnlyScreenTest : public cattest::CatalogWindowScreenTest {
 protected:
  void SetUp() override {
    CatalogWindowScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    file = (dir / "harbour.ccf").string();
    ASSERT_EQ(cattest::makeCatalog(file, "Harbour", 4), "");
    {
      std::unique_ptr<qcore::Catalog> c;
      ASSERT_TRUE(qcore::Catalog::open(file, {}, &c));
      int32_t places = 0, docks = 0, boats = 0;
      ASSERT_TRUE(c->categories().create(0, "Places", 0, &places));
      ASSERT_TRUE(c->categories().create(places, "Docks", 0, &docks));
      ASSERT_TRUE(c->categories().create(0, "Boats", 0, &boats));
      ASSERT_TRUE(c->categories().assign(1, docks));
      // Nobody may change it.
      ASSERT_TRUE(c->setSetting(qcore::kSettingReadOnly, "1"));
    }
    categoriesBefore = cattest::categoriesOf(file);
    assignmentsBefore = cattest::assignmentsOf(file);
    ASSERT_EQ(categoriesBefore, "Boats<\nDocks<Places\nPlaces<\n");
    ASSERT_TRUE(openWindow(file));
    ASSERT_TRUE(pumpUntil([&] { return rowOf("Boats") > 0; }));
    tree->expandRow(rowOf("Places"), true);
    pump(50);
    ASSERT_GT(rowOf("Docks"), 0);
  }
  // No rename field comes within the time a rename would take to start.
  bool neverRenames() {
    const bool renamed = pumpUntil([&] { return tree->isRenaming(); }, static_cast<int>(GetDoubleClickTime()) + 800);
    if (renamed) tree->endRename(false, true);
    return !renamed;
  }
  void closeAndCheckUnchanged() {
    delete window;
    window = nullptr;
    pump();
    EXPECT_EQ(cattest::categoriesOf(file), categoriesBefore);
    EXPECT_EQ(cattest::assignmentsOf(file), assignmentsBefore);
  }

  std::string file, categoriesBefore, assignmentsBefore;
};

TEST_F(CategoryReadOnlyScreenTest, NoCommandOfTheContextMenuOrTheKeysChangesACategory) {
  const long rows = tree->getRowCount();
  // New Category on Places: no new row, no rename field.
  ASSERT_TRUE(contextCommand("Places", "n"));
  EXPECT_TRUE(neverRenames()) << "a new category was started";
  EXPECT_EQ(tree->getRowCount(), rows);
  // New Related Category on Boats.
  ASSERT_TRUE(contextCommand("Boats", "r"));
  EXPECT_TRUE(neverRenames()) << "a related category was started";
  EXPECT_EQ(tree->getRowCount(), rows);
  // Rename in place: F2, and a second click on the selected name.
  ASSERT_TRUE(select("Docks"));
  ASSERT_TRUE(user("key F2"));
  EXPECT_TRUE(neverRenames()) << "F2 started a rename";
  const std::string docks = at(rowOf("Docks"));
  ASSERT_TRUE(user("sleep " + std::to_string(GetDoubleClickTime() / 1000.0 + 0.2) + " mousemove " + docks + " click 1"));
  EXPECT_TRUE(neverRenames()) << "a second click started a rename";
  // Delete from the context menu: the item is disabled, no question comes.
  {
    DialogAnswerer answer;
    answer.StartIdling();
    ASSERT_TRUE(contextCommand("Boats", "d"));
    pump(100);
    EXPECT_EQ(answer.answered(), 0) << "the context menu's Delete asked or said something";
    EXPECT_GT(rowOf("Boats"), 0);
  }
  // The Delete key: a message names the category that stays (and a question,
  // were one asked, would be answered yes).
  {
    DialogAnswerer answer;
    answer.StartIdling();
    ASSERT_TRUE(select("Boats"));
    ASSERT_TRUE(user("key Delete"));
    EXPECT_TRUE(pumpUntil([&] { return answer.answered() >= 1; }, 20000)) << "no message said why";
    pump(200);
    EXPECT_EQ(answer.answered(), 1) << "more than the one message";
    EXPECT_GT(rowOf("Boats"), 0);
  }
  closeAndCheckUnchanged();
}

TEST_F(CategoryReadOnlyScreenTest, DragsOntoAndFromTheTreeAreRefused) {
  CRecordList* list = window->getRecordList();
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == 4; }));
  // Docks onto Boats: no move.
  ASSERT_TRUE(select("Docks"));
  ASSERT_TRUE(drag(at(rowOf("Docks")), at(rowOf("Boats"))));
  int32_t parent = 0;
  ASSERT_TRUE(model->getNodeInfoByRow(1, rowOf("Docks"), nullptr, &parent, nullptr, nullptr, nullptr, nullptr));
  EXPECT_NE(parent, 0) << "Docks left Places";
  // Records 2-3 dropped on Boats: no assignment.
  ASSERT_TRUE(user("mousemove " + record(1) + " click 1 mousemove " + record(2) + " keydown shift click 1 keyup shift"));
  ASSERT_TRUE(pumpUntil([&] { return list->CountSelected() == 2; })) << list->CountSelected();
  ASSERT_TRUE(drag(record(1), at(rowOf("Boats"))));
  // Boats dropped on the record of row 3: no assignment either.
  ASSERT_TRUE(select("Boats"));
  ASSERT_TRUE(drag(at(rowOf("Boats")), record(3)));
  closeAndCheckUnchanged();
}

}  // namespace
