// Drags with the mouse onto and from the category tree of a catalog window,
// under Xvfb with xdotool: a category moved within its catalog keeps its ID,
// one dropped onto its own sub-category is refused, one dropped into the
// window's second catalog is copied with its sub-categories, records dropped on
// a category get it and a category dropped on a record is assigned to it. The
// catalog files are read with sqlite3 once the window is gone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/catalog/catalog_window_screen.h"
#include "tests/platform/qcore/test_filter.h"
#include "tests/support/screen.h"
#include "tests/support/corpus.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;

constexpr GUID kBerth = {0x3D7A51C2, 0x0B1E, 0x4C6F, {0x9A, 0x21, 0x55, 0x0E, 0x7B, 0x13, 0xC4, 0x08}};
constexpr GUID kFiller = {0x3D7A51C3, 0x0B1E, 0x4C6F, {0x9A, 0x21, 0x55, 0x0E, 0x7B, 0x13, 0xC4, 0x08}};

using cattest::categoriesOf;
using cattest::sqlite;
using quorvel::test::run;

class CategoryDropScreenTest : public cattest::CatalogWindowScreenTest {
 protected:
  void SetUp() override {
    CatalogWindowScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    first = (dir / "harbour.ccf").string();
    second = (dir / "river.ccf").string();
    ASSERT_EQ(cattest::makeCatalog(first, "Harbour", 6), "");
    ASSERT_EQ(cattest::makeCatalog(second, "River", 2), "");
    {
      std::unique_ptr<qcore::Catalog> c;
      ASSERT_TRUE(qcore::Catalog::open(first, {}, &c));
      auto make = [&](int32_t parent, const std::string& name) {
        int32_t id = 0;
        EXPECT_TRUE(c->categories().create(parent, name, 0, &id));
        return id;
      };
      places = make(0, "Places");
      docks = make(places, "Docks");
      piers = make(docks, "Piers");
      boats = make(0, "Boats");
      addToFirst(*c);
    }
    ASSERT_TRUE(openWindow(first));
    ASSERT_TRUE(pumpUntil([&] { return rowOf("Boats") > 0; }));
  }
  // For the test of places and values: a folder, a URL and a category with
  // field values under one top category; the field "Berth" has another short
  // ID in the second catalog than in the first.
  void addToFirst(qcore::Catalog& c) {
    if (std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()).find("KeepKindPlace") ==
        std::string::npos)
      return;
    int32_t sources = 0, folder = 0, url = 0, valued = 0, berth = 0;
    ASSERT_TRUE(c.categories().create(0, "Sources", 0, &sources));
    ASSERT_TRUE(c.categories().createFolder(sources, "Archive", "photos/2026", "2026", &folder));
    ASSERT_TRUE(c.categories().createFolder(sources, qcore::kCategoryUrlVolume, "https://example.org/pics/", "pics", &url));
    ASSERT_TRUE(c.categories().setFlags(url, qcore::kCategoryDirectory | qcore::kCategoryUrl));
    ASSERT_TRUE(c.categories().create(sources, "Quay", 0, &valued));
    ASSERT_TRUE(c.fields().add(qcore::TableKind::Categories, {kBerth, qcore::FieldType::Text, "Berth"}, &berth));
    const int32_t user = c.fields().byUid(qcore::TableKind::Categories, qcore::kFieldAutoSyncUser)->shortId;
    const int32_t period = c.fields().byUid(qcore::TableKind::Categories, qcore::kFieldAutoSyncPeriod)->shortId;
    const std::vector<qcore::FieldAssignment> values{{berth, std::string("North 4")}, {user, std::string("harbourmaster")},
                                                    {period, int32_t{3600000}}};
    ASSERT_TRUE(c.records().setValues(qcore::TableKind::Categories, valued, values));
    // The second catalog defines "Berth" after a field of its own.
    std::unique_ptr<qcore::Catalog> river;
    ASSERT_TRUE(qcore::Catalog::open(second, {}, &river));
    int32_t filler = 0, riverBerth = 0;
    ASSERT_TRUE(river->fields().add(qcore::TableKind::Records, {kFiller, qcore::FieldType::Text, "Tide"}, &filler));
    ASSERT_TRUE(river->fields().add(qcore::TableKind::Categories, {kBerth, qcore::FieldType::Text, "Berth"}, &riverBerth));
    ASSERT_NE(riverBerth, berth);
  }
  bool select(long row) {
    return user("mousemove " + at(row) + " click 1") && pumpUntil([&] { return model->isRowSelected(row); });
  }
  void screenshot(const std::string& name) { EXPECT_TRUE(shot(name)); }

  std::string first, second;
  int32_t places = 0, docks = 0, piers = 0, boats = 0;
};

TEST_F(CategoryDropScreenTest, ACategoryDraggedInItsCatalogMovesAndNeverBelowItself) {
  tree->expandRow(rowOf("Places"), true);
  pump(50);
  ASSERT_GT(rowOf("Docks"), 0);
  // Places onto its own sub-category Docks: refused, nothing moves.
  ASSERT_TRUE(select(rowOf("Places")));
  ASSERT_TRUE(drag(at(rowOf("Places")), at(rowOf("Docks"))));
  // Docks onto Boats: it moves there with Piers below it.
  ASSERT_TRUE(select(rowOf("Docks")));
  ASSERT_TRUE(drag(at(rowOf("Docks")), at(rowOf("Boats"))));
  delete window;
  window = nullptr;
  pump();
  EXPECT_EQ(categoriesOf(first), "Boats<\nDocks<Boats\nPiers<Docks\nPlaces<\n");
  EXPECT_EQ(sqlite(first, "SELECT c.id || ':' || c.name || '<' || IFNULL(p.name, '') FROM Categories c "
                          "LEFT JOIN Categories p ON p.id = c.parent_id WHERE c.name IN ('Places', 'Docks', 'Piers', "
                          "'Boats') ORDER BY c.id"),
            std::to_string(places) + ":Places<\n" + std::to_string(docks) + ":Docks<Boats\n" + std::to_string(piers) +
                ":Piers<Docks\n" + std::to_string(boats) + ":Boats<\n");
}

TEST_F(CategoryDropScreenTest, ACategoryDroppedIntoTheSecondCatalogIsCopiedWithItsSubCategories) {
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(second).getUChars(), window, nullptr), 1);
  ASSERT_TRUE(pumpUntil([&] { return rowOf("River") > 0; }));
  ASSERT_TRUE(select(rowOf("Places")));
  // The drop row is highlighted while the pointer is over it.
  bool shot = false;
  const long river = rowOf("River");
  ASSERT_TRUE(drag(at(rowOf("Places")), at(river), [&] {
    if (!shot && tree->getDropRow() == river) {
      UpdateWindow(tree->GetPortWindow());
      screenshot("category-drop-highlight");
      shot = true;
    }
  }));
  EXPECT_TRUE(shot) << "the catalog row under the pointer was never highlighted";
  delete window;
  window = nullptr;
  pump();
  // The source keeps its categories; the second catalog has a copy of the sub-tree.
  EXPECT_EQ(categoriesOf(first), "Boats<\nDocks<Places\nPiers<Docks\nPlaces<\n");
  EXPECT_EQ(categoriesOf(second), "Docks<Places\nPiers<Docks\nPlaces<\n");
}

TEST_F(CategoryDropScreenTest, FolderUrlAndValuedCategoriesKeepKindPlaceAndValuesInTheSecondCatalog) {
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(second).getUChars(), window, nullptr), 1);
  ASSERT_TRUE(pumpUntil([&] { return rowOf("River") > 0; }));
  ASSERT_TRUE(select(rowOf("Sources")));
  ASSERT_TRUE(drag(at(rowOf("Sources")), at(rowOf("River"))));
  delete window;
  window = nullptr;
  pump();
  const std::string places = "SELECT c.name || '|' || c.kind || '|' || c.flags || '|' || IFNULL(c.volume, '') || '|' || "
                             "IFNULL(c.directory, '') || '<' || p.name FROM Categories c JOIN Categories p ON "
                             "p.id = c.parent_id WHERE p.name = 'Sources' ORDER BY c.name";
  const std::string expected = "2026|2|16|Archive|photos/2026<Sources\nQuay|0|0||<Sources\n"
                               "pics|2|48|url:|https://example.org/pics/<Sources\n";
  EXPECT_EQ(sqlite(first, places), expected);
  EXPECT_EQ(sqlite(second, places), expected);
  // The values are found by field name in each catalog's own field table.
  const std::string values = "SELECT c.name || '|' || n.name || '=' || v.value FROM CategoryValues v JOIN Categories c "
                             "ON c.id = v.category_id JOIN FieldNames n ON n.short_id = v.field_id AND n.language = 0 "
                             "ORDER BY n.name";
  const std::string held = "Quay|AutoSync Period=3600000\nQuay|AutoSync User=harbourmaster\nQuay|Berth=North 4\n";
  EXPECT_EQ(sqlite(first, values), held);
  EXPECT_EQ(sqlite(second, values), held);
}

TEST_F(CategoryDropScreenTest, RecordsDroppedOnACategoryGetItAndACategoryDroppedOnARecordIsAssigned) {
  CRecordList* list = window->getRecordList();
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == 6; }));
  // Rows 1-3 selected with a click and a shift click, dragged onto Boats.
  ASSERT_TRUE(user("mousemove " + record(1) + " click 1 mousemove " + record(3) + " keydown shift click 1 keyup shift"));
  ASSERT_TRUE(pumpUntil([&] { return list->CountSelected() == 3; })) << list->CountSelected();
  std::vector<int32_t> dragged;
  for (long row : list->GetSelectedRows()) {
    RecordKey key;
    ASSERT_TRUE(window->getCollection()->getIndAssetTag(row, &key));
    dragged.push_back(key.recordId);
  }
  ASSERT_TRUE(drag(record(2), at(rowOf("Boats"))));
  // Places dragged from the tree onto the record of row 5.
  RecordKey fifth;
  ASSERT_TRUE(window->getCollection()->getIndAssetTag(5, &fifth));
  ASSERT_TRUE(select(rowOf("Places")));
  ASSERT_TRUE(drag(at(rowOf("Places")), record(5)));
  delete window;
  window = nullptr;
  pump();
  // Each of the three records has Boats, the fifth Places, and no other has any.
  std::vector<std::string> lines;
  for (int32_t id : dragged) lines.push_back(std::to_string(id) + ":Boats");
  lines.push_back(std::to_string(fifth.recordId) + ":Places");
  std::sort(lines.begin(), lines.end(), [](const std::string& a, const std::string& b) {
    return std::stoi(a) < std::stoi(b);
  });
  std::string expected;
  for (const std::string& l : lines) expected += l + "\n";
  EXPECT_EQ(cattest::assignmentsOf(first), expected);
}

TEST_F(CategoryDropScreenTest, FilesAnotherProgramDropsOnACategoryAreCatalogedIntoIt) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  qcore::test::registerTestFilter();
  const fs::path folder = dir / "dropped";
  fs::create_directories(folder);
  std::string paths;
  for (const char* f : {"png/pngsuite/basn2c08.png", "jpeg/libjpeg-turbo/testorig.jpg"}) {
    const fs::path to = folder / fs::path(f).filename();
    fs::copy_file(quorvel::test::corpusDir() / f, to, fs::copy_options::overwrite_existing);
    paths += " '" + to.string() + "'";
  }
  // The other program drops them on Boats (1: no window there takes drops yet).
  const std::string drop = std::string(XDND_SOURCE) + " " + at(rowOf("Boats")) + paths;
  int status = -1;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  do {
    pump();
    status = run(drop);
  } while (WEXITSTATUS(status) == 1 && std::chrono::steady_clock::now() < end);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == 8; })) << window->getCollection()->getCount();
  delete window;
  window = nullptr;
  pump();
  // The two new records (after the six of the catalog) have Boats, and only they.
  EXPECT_EQ(sqlite(first, "SELECT COUNT(*) FROM AssetRecords"), "8\n");
  EXPECT_EQ(sqlite(first, "SELECT r.record_id > 6 FROM RecordCategoryRelations r JOIN Categories c "
                          "ON c.id = r.category_id WHERE c.name = 'Boats'"),
            "1\n1\n");
}

}  // namespace
