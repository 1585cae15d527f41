// A category dropped on the find window of a catalog window over two
// catalogs, under Xvfb with xdotool: its id stands for it in its own catalog
// only. The other catalog's category of the same id (another category there)
// finds nothing; a category of the same path there finds its own records.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <utility>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/find/find_condition.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/screen.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_env.h"

namespace {

using quorvel::test::run;
using Key = std::pair<int32_t, int32_t>;  // catalog id, record id

class FindCatalogsDropScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() { startScreen("1280x1024x24"); }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
  }
  void TearDown() override {
    if (!app) return;
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    app.reset();
  }
  void pump(int turns = 20) { ScreenTest::pump(*app, turns); }
  template <class Done>
  bool pumpUntil(Done done, int ms = quorvel::test::kScreenDeadlineMs) {
    return quorvel::test::turnUntil([this] { pump(); }, done, ms);
  }
  bool user(const std::string& xdotool) {
    const bool done = quorvel::test::xdotoolSteps([this] { pump(); }, std::vector<std::string>{xdotool});
    pump(100);
    return done;
  }
  static std::string xy(CP_Pane* pane, CP_Point local) {
    POINT p = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  static std::string middle(CP_Pane* pane) {
    const CP_Rect r = pane->GetPortBoundsRect();
    POINT p{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    ClientToScreen(pane->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  // The screen point of the tree row showing `name` in the catalog `catalogId`.
  std::string treeRow(const std::string& name, int32_t catalogId) {
    CTreeView* tree = window->getCategoryPane()->getMainTree();
    auto* model = static_cast<CCategoryWrapper*>(tree->getModel());
    for (long r = 0; r < tree->getRowCount(); ++r) {
      CXString n;
      CCategoryRec* rec = nullptr;
      if (model->getRowName(r, n) && n.getUTF8() == name &&
          model->getNodeInfoByRow(1, r, nullptr, nullptr, nullptr, nullptr, nullptr, &rec) && rec &&
          rec->catalogID == catalogId) {
        const CP_Rect rect = tree->nameRect(r, model->getRowLevel(r), n);
        return xy(tree, CP_Point(rect.left + 4, (rect.top + rect.bottom) / 2));
      }
    }
    return "";
  }
  bool choose(CFindComboBox* box, const std::string& label) {
    long item = 0;
    for (long k = 1; k <= box->CountMenuItems(); ++k)
      if (box->GetItemText(k).getUTF8() == label) item = k;
    if (item < 1) return false;
    if (box->GetControlVal() == item) return true;
    std::string keys;
    for (long i = 0; i < item; ++i) keys += " Down";
    std::atomic<bool> done{false};
    std::thread hand([&] {
      const int shown = quorvel::test::shownWindows();
      run("xdotool mousemove " + middle(box) + " click 1");
      quorvel::test::waitUntil([] { return CUI_MDIMainWindow::IsMenuOpen(); }, 20000);
      quorvel::test::waitUntil([&] { return quorvel::test::shownWindows() > shown; }, 5000);
      run("xdotool key --delay 60" + keys + " sleep 0.2 key Return");
      if (!quorvel::test::waitUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); }, 10000)) run("xdotool key Escape");
      done = true;
    });
    const bool chosen = pumpUntil([&] { return done && box->GetControlVal() == item; }, 30000);
    hand.join();
    return chosen;
  }
  std::set<Key> shown() {
    std::set<Key> keys;
    CSuperCollection* c = window->getCollection();
    for (long row = 0; c && row < c->getCount(); ++row)
      if (RecordKey key; c->getIndAssetTag(row, &key)) keys.insert({key.catalogId, key.recordId});
    return keys;
  }

  std::unique_ptr<CApplication> app;
  CCatalogView* window = nullptr;
};

TEST_F(FindCatalogsDropScreenTest, ADroppedCategorysIdFindsRecordsOfItsOwnCatalogOnly) {
  const std::filesystem::path dir = quorvel::test::freshDir("find_catalogs_drop");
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

  ursAddStringsFolder(CLIENT_RESOURCES);
  uilAddLayoutFolder(CLIENT_RESOURCES);
  app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app->initialize() && app->Initialize());
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(harbour).getUChars(), nullptr, &window), 1);
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(river).getUChars(), window, nullptr), 1);
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->countCatalogs() == 2; }));
  int32_t harbourId = 0, riverId = 0;
  for (long i = 0; i < window->getCollection()->countCatalogs(); ++i) {
    CCatalogCollection* entry = window->getCollection()->getIndCatalog(i);
    (entry->getCatalog()->name() == "Harbour" ? harbourId : riverId) = entry->getCatalogID();
  }
  ASSERT_TRUE(harbourId && riverId);
  // Each catalog's row opened, as a click on its expander does.
  CTreeView* tree = window->getCategoryPane()->getMainTree();
  auto rowNamed = [&](const std::string& name) {
    for (long r = 0; r < tree->getRowCount(); ++r)
      if (CXString n; tree->getModel()->getRowName(r, n) && n.getUTF8() == name) return r;
    return -1L;
  };
  auto rowNames = [&] {
    std::string all;
    for (long r = 0; r < tree->getRowCount(); ++r)
      if (CXString n; tree->getModel()->getRowName(r, n)) all += n.getUTF8() + "|";
    return all;
  };
  ASSERT_TRUE(pumpUntil([&] { return rowNamed("Harbour") >= 0 && rowNamed("River") >= 0; }, 20000)) << rowNames();
  for (const char* name : {"Harbour", "River"})
    if (treeRow("Animals", name == std::string("Harbour") ? harbourId : riverId).empty())
      tree->expandRow(rowNamed(name), true);
  ASSERT_TRUE(pumpUntil([&] { return !treeRow("Animals", harbourId).empty(); }));
  pump(100);

  ASSERT_TRUE(user("mousemove " + middle(window->getRecordList()) + " click 1 sleep 0.3 key ctrl+f"));
  ASSERT_TRUE(pumpUntil([&] { return window->getFindWindow(0) != nullptr; }, 20000));
  auto* find = static_cast<CFindWindow*>(window->getFindWindow(0));
  ASSERT_TRUE(pumpUntil([&] { return find->IsVisible(); }));
  RECT frame{};
  GetWindowRect(find->GetFrameWindow(), &frame);
  SetWindowPos(find->GetFrameWindow(), nullptr, 1280 - (frame.right - frame.left), 600, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
  pump(100);
  CFindCondition* row = find->rows().front();
  ASSERT_TRUE(choose(row->fieldBox(), "Categories"));
  ASSERT_TRUE(choose(row->operatorBox(), "is"));

  // Animals of the Harbour dragged from the tree onto the value and searched.
  const std::string from = treeRow("Animals", harbourId);
  ASSERT_TRUE(user("mousemove " + from + " click 1"));
  ASSERT_TRUE(user(quorvel::test::dragCommand(from, middle(row->valueEdit()), GetDoubleClickTime())));
  ASSERT_TRUE(pumpUntil([&] { return row->valueEdit()->GetText().getUTF8() == "Animals"; }))
      << row->valueEdit()->GetText().getUTF8();
  ASSERT_EQ(row->getValue()->categoryCatalogId, harbourId);
  ASSERT_TRUE(user("mousemove " + middle(row->valueEdit()) + " click 1"));
  ASSERT_TRUE(pumpUntil([&] { return row->valueEdit()->IsTarget(); }));
  ASSERT_TRUE(user("key Return"));
  // The Harbour's two, and the River's Animals record; not the River's Boats.
  const std::set<Key> expected = {{harbourId, 1}, {harbourId, 2}, {riverId, 5}};
  EXPECT_TRUE(pumpUntil([&] { return shown() == expected; }, 30000)) << find->lastError() << " " << shown().size();
}

}  // namespace
