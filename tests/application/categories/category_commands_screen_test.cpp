// The category commands in the client's catalog window under Xvfb, driven
// with xdotool through the tree's context menus: a new category under the
// selected one, renamed in place; a related category; its target and back;
// a subtree deleted after the question; the records of "! Unassigned". The
// catalog file is read with sqlite3 once the window is gone.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/catalog.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/catalog/catalog_window_screen.h"

namespace {

using cattest::DialogAnswerer;
using cattest::sqlite;
using quorvel::test::run;

using CategoryCommandsScreenTest = cattest::CatalogWindowScreenTest;

TEST_F(CategoryCommandsScreenTest, AUserMakesRelatesJumpsDeletesAndFindsCategoriesFromTheContextMenus) {
  const std::string file = (dir / "harbour.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(file, "Harbour", 6), "");
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(file, {}, &c));
    int32_t unassigned = 0, places = 0, docks = 0, archive = 0, old = 0, older = 0;
    ASSERT_TRUE(c->categories().create(0, "! Unassigned", 0, &unassigned));
    ASSERT_TRUE(c->categories().create(0, "Places", 0, &places));
    ASSERT_TRUE(c->categories().create(places, "Docks", 0, &docks));
    ASSERT_TRUE(c->categories().create(0, "Archive", 0, &archive));
    ASSERT_TRUE(c->categories().create(archive, "Old", 0, &old));
    ASSERT_TRUE(c->categories().create(old, "Older", 0, &older));
    ASSERT_TRUE(c->categories().assign(1, docks));
    ASSERT_TRUE(c->categories().assign(2, docks));
    ASSERT_TRUE(c->categories().assign(3, older));
  }

  ASSERT_TRUE(openWindow(file));
  auto idOf = [&](long row) {
    int32_t id = 0;
    return model->getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, nullptr) ? id : 0;
  };
  // Selects a row with a click and at once runs the context menu's item by
  // its mnemonic (no pause in which a click on a selected row renames it).
  auto command = [&](const std::string& name, const char* mnemonic) {
    const long row = rowOf(name);
    if (row < 0) return false;
    if (run("xdotool mousemove " + at(row) + " click 1") != 0) return false;
    if (!pumpUntil([&] { return model->countSelected() == 1 && model->isRowSelected(row); })) return false;
    return run(std::string("xdotool click 3 key ") + mnemonic) == 0;
  };
  auto selectedIDs = [&] {
    std::vector<int32_t> ids;
    for (const tCategoryPair& p : model->selection()) ids.push_back(p.categoryID);
    return ids;
  };

  // The tree opens with the catalog's first level; Places opens with a click on its expander.
  ASSERT_TRUE(pumpUntil([&] { return rowOf("Places") > 0; }));
  tree->expandRow(rowOf("Places"), true);
  tree->expandRow(rowOf("Archive"), true);
  pump(20);

  // 107 under Places: the new category is renamed in place.
  ASSERT_TRUE(command("Places", "n"));
  ASSERT_TRUE(pumpUntil([&] { return tree->isRenaming(); }));
  EXPECT_EQ(tree->getRenameField()->GetText().getUTF8(), "New Category");
  ASSERT_EQ(run("xdotool type --delay 20 Boats"), 0);
  ASSERT_TRUE(pumpUntil([&] { return tree->getRenameField()->GetText().getUTF8() == "Boats"; }, 15000))
      << tree->getRenameField()->GetText().getUTF8();
  ASSERT_EQ(run("xdotool key Return"), 0);
  ASSERT_TRUE(pumpUntil([&] { return !tree->isRenaming() && rowOf("Boats") > 0; }));
  int32_t parent = 0;
  ASSERT_TRUE(model->getNodeInfoByRow(1, rowOf("Boats"), nullptr, &parent, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(parent, idOf(rowOf("Places")));
  const int32_t boats = idOf(rowOf("Boats"));

  // 108 on Boats: "Boats Related", a related category (second icon), kept by Return.
  ASSERT_TRUE(command("Boats", "r"));
  ASSERT_TRUE(pumpUntil([&] { return tree->isRenaming(); }));
  EXPECT_EQ(tree->getRenameField()->GetText().getUTF8(), "Boats Related");
  ASSERT_EQ(run("xdotool key Return"), 0);
  ASSERT_TRUE(pumpUntil([&] { return !tree->isRenaming() && rowOf("Boats Related") > 0; }));
  const int32_t related = idOf(rowOf("Boats Related"));
  uint32_t flags = 0;
  ASSERT_TRUE(model->getNodeInfoByRow(1, rowOf("Boats Related"), nullptr, nullptr, &flags, nullptr, nullptr, nullptr));
  EXPECT_TRUE(flags & kNodeSecondIcon);

  // 109 goes to its target, 110 from the target to its related category.
  ASSERT_TRUE(command("Boats Related", "t"));
  ASSERT_TRUE(pumpUntil([&] { return selectedIDs() == std::vector<int32_t>{boats}; })) << selectedIDs().size();
  ASSERT_TRUE(command("Boats", "s"));
  ASSERT_TRUE(pumpUntil([&] { return selectedIDs() == std::vector<int32_t>{related}; }));

  // 14 on Archive and the catalog row together: the catalog row cannot go,
  // stays selected and is named in a message; the question for Archive is
  // answered yes, and Archive, Old and Older go.
  {
    DialogAnswerer answer;
    answer.StartIdling();
    ASSERT_EQ(run("xdotool mousemove " + at(rowOf("Archive")) + " click 1"), 0);
    ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 1; }));
    ASSERT_EQ(run("xdotool keydown ctrl mousemove " + at(0) + " click 1 keyup ctrl"), 0);
    ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 2; }));
    ASSERT_EQ(run("xdotool click 3 key d"), 0);
    ASSERT_TRUE(pumpUntil([&] { return rowOf("Archive") < 0 && answer.answered() >= 2; }))
        << answer.answered();
    EXPECT_EQ(selectedIDs(), std::vector<int32_t>{-1}) << "the catalog row stays selected";
    EXPECT_EQ(rowOf("Harbour"), 0);
  }
  EXPECT_EQ(rowOf("Old"), -1);
  EXPECT_EQ(rowOf("Older"), -1);

  // 112 on "! Unassigned": the four records without a category (record 3
  // lost its category with Older).
  ASSERT_TRUE(command("! Unassigned", "f"));
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == 4; })) << window->getCollection()->getCount();

  delete window;
  window = nullptr;
  pump(20);
  EXPECT_EQ(sqlite(file, "SELECT c.name || '<' || IFNULL(p.name, '') || '>' || IFNULL(o.name, '') FROM Categories c "
                         "LEFT JOIN Categories p ON p.id = c.parent_id LEFT JOIN Categories o ON o.id = c.origin_id "
                         "WHERE c.name NOT LIKE '$%' ORDER BY c.name"),
            "! Unassigned<>\nBoats<Places>\nBoats Related<Places>Boats\nDocks<Places>\nPlaces<>\n");
  EXPECT_EQ(sqlite(file, "SELECT r.record_id || ':' || c.name FROM RecordCategoryRelations r JOIN Categories c "
                         "ON c.id = r.category_id ORDER BY r.record_id"),
            "1:Docks\n2:Docks\n");
}

}  // namespace
