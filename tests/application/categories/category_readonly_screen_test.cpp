// The category tree of a read-only catalog in the client's catalog window,
// under Xvfb with xdotool: every command a user has to change categories is
// refused — a new category from the context menu, a rename in place (F2 and
// the slow second click), a category dragged onto another, records dropped on
// a category, a category dropped on a record, a deletion from the context
// menu and with the Delete key (which names the category in a message). The
// catalog file is read with sqlite3 once the window is gone: unchanged.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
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
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/catalog.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/screen.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorvel::test::run;

std::string sqlite(const std::string& file, const std::string& sql) {
  const std::string command = "sqlite3 -readonly '" + file + "' \"" + sql + "\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

std::string xy(CP_Pane* pane, const CP_Point& local) {
  POINT p = pane->LocalToPort(local).ToPOINT();
  ClientToScreen(pane->GetPortWindow(), &p);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

// Answers each message dialog with Return once it is shown, and counts them.
class DialogAnswerer : public CP_M_Idler {
 public:
  ~DialogAnswerer() override {
    StopIdling();
    if (m_keys.joinable()) m_keys.join();
  }
  void OnIdleSelf(CP_Event*) override {
    if (!dlgIsVisible() || m_typing) return;
    if (m_keys.joinable()) m_keys.join();
    m_typing = true;
    ++m_answered;
    m_keys = std::thread([this] {
      run("xdotool key Return");
      m_typing = false;
    });
  }
  long answered() const { return m_answered; }

 private:
  std::atomic<bool> m_typing{false};
  long m_answered = 0;
  std::thread m_keys;
};

class CategoryReadOnlyScreenTest : public quorvel::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool > /dev/null && command -v sqlite3 > /dev/null") != 0)
      GTEST_SKIP() << "xdotool or sqlite3 is not installed";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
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
    categoriesBefore = categories();
    assignmentsBefore = assignments();
    ASSERT_EQ(categoriesBefore, "Boats<\nDocks<Places\nPlaces<\n");
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app->initialize() && app->Initialize());
    ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(file).getUChars(), nullptr, &window), 1);
    pump(200);
    tree = window->getCategoryPane()->getMainTree();
    model = static_cast<CCategoryWrapper*>(tree->getModel());
    ASSERT_NE(model, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return rowOf("Boats") > 0; }));
    tree->expandRow(rowOf("Places"), true);
    pump(50);
    ASSERT_GT(rowOf("Docks"), 0);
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
  // xdotool from another thread while this one turns the loop (a menu or a
  // drag runs a loop of its own).
  bool user(const std::string& xdotool) {
    std::atomic<bool> done{false};
    std::atomic<int> status{-1};
    std::thread typist([&] {
      status = run("xdotool " + xdotool);
      done = true;
    });
    const bool ended = pumpUntil([&] { return done.load(); });
    typist.join();
    pump(100);
    return ended && status == 0;
  }
  long rowOf(const std::string& name) {
    for (long r = 0; r < tree->getRowCount(); ++r) {
      CXString n;
      if (model->getRowName(r, n) && n.getUTF8() == name) return r;
    }
    return -1;
  }
  std::string at(long row) {
    CXString name;
    model->getRowName(row, name);
    const CP_Rect r = tree->nameRect(row, model->getRowLevel(row), name);
    return xy(tree, CP_Point(r.left + 4, (r.top + r.bottom) / 2));
  }
  std::string record(long row) {
    CRecordList* list = window->getRecordList();
    const CP_Rect r = list->GetItemRect(row);
    return xy(list, CP_Point(40, (r.top + r.bottom) / 2));
  }
  bool select(const std::string& name) {
    const long row = rowOf(name);
    return row >= 0 && user("mousemove " + at(row) + " click 1") &&
           pumpUntil([&] { return model->countSelected() == 1 && model->isRowSelected(row); });
  }
  // Runs the context menu's item by its mnemonic on the selected row; a
  // disabled item leaves the menu open, and Escape closes it then.
  bool contextCommand(const std::string& name, const char* mnemonic) {
    if (!select(name)) return false;
    std::atomic<bool> done{false}, opened{false};
    std::thread hand([&] {
      run("xdotool click 3");
      opened = quorvel::test::waitUntil([] { return CUI_MDIMainWindow::IsMenuOpen(); }, 10000);
      if (opened) run(std::string("xdotool key ") + mnemonic);
      if (!quorvel::test::waitUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); }, 2000)) run("xdotool key Escape");
      done = true;
    });
    const bool ended = pumpUntil([&] { return done.load(); });
    hand.join();
    pump(100);
    return ended && opened && pumpUntil([] { return !CUI_MDIMainWindow::IsMenuOpen(); });
  }
  bool drag(const std::string& from, const std::string& to) {
    return user(quorvel::test::dragCommand(from, to, GetDoubleClickTime()));
  }
  // No rename field comes within the time a rename would take to start.
  bool neverRenames() {
    const bool renamed = pumpUntil([&] { return tree->isRenaming(); }, static_cast<int>(GetDoubleClickTime()) + 800);
    if (renamed) tree->endRename(false, true);
    return !renamed;
  }
  std::string categories() {
    return sqlite(file, "SELECT c.name || '<' || IFNULL(p.name, '') FROM Categories c LEFT JOIN Categories p "
                        "ON p.id = c.parent_id WHERE c.name NOT LIKE '$%' AND c.name NOT LIKE '!%' ORDER BY c.name");
  }
  std::string assignments() {
    return sqlite(file, "SELECT r.record_id || ':' || c.name FROM RecordCategoryRelations r JOIN Categories c "
                        "ON c.id = r.category_id ORDER BY r.record_id, c.name");
  }
  void closeAndCheckUnchanged() {
    delete window;
    window = nullptr;
    pump();
    EXPECT_EQ(categories(), categoriesBefore);
    EXPECT_EQ(assignments(), assignmentsBefore);
  }

  fs::path dir;
  std::string file, categoriesBefore, assignmentsBefore;
  std::unique_ptr<CApplication> app;
  CCatalogView* window = nullptr;
  CTreeView* tree = nullptr;
  CCategoryWrapper* model = nullptr;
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
