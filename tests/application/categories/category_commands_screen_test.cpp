// The category commands in the client's catalog window under Xvfb, driven
// with xdotool through the tree's context menus: a new category under the
// selected one, renamed in place; a related category; its target and back;
// a subtree deleted after the question; the records of "! Unassigned". The
// catalog file is read with sqlite3 once the window is gone.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/catalog.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

int run(const std::string& command) { return std::system(command.c_str()); }

std::string sqlite(const std::string& file, const std::string& sql) {
  const std::string command = "sqlite3 -readonly '" + file + "' \"" + sql + "\"";
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::string out;
  char buffer[256];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

// Answers each message dialog with Return, from the keyboard, once it is shown.
class DialogAnswerer : public CP_M_Idler {
 public:
  ~DialogAnswerer() override {
    StopIdling();
    if (m_keys.joinable()) m_keys.join();
  }
  // A dialog still shown once the last key went out gets another one (one
  // dialog may follow another at once, in the same turn).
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

class CategoryCommandsScreenTest : public quorvel::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool > /dev/null && command -v sqlite3 > /dev/null") != 0)
      GTEST_SKIP() << "xdotool or sqlite3 is not installed";
  }
};

TEST_F(CategoryCommandsScreenTest, AUserMakesRelatesJumpsDeletesAndFindsCategoriesFromTheContextMenus) {
  const std::filesystem::path dir = quorvel::test::freshDir("category_commands_screen");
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

  ursAddStringsFolder(CLIENT_RESOURCES);
  uilAddLayoutFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(file).getUChars(), nullptr, &w), 1);
  pump(app, 200);
  CTreeView* tree = w->getCategoryPane()->getMainTree();
  auto* model = static_cast<CCategoryWrapper*>(tree->getModel());
  ASSERT_NE(model, nullptr);

  auto rowOf = [&](const std::string& name) {
    for (long r = 0; r < tree->getRowCount(); ++r) {
      CXString n;
      if (model->getRowName(r, n) && n.getUTF8() == name) return r;
    }
    return -1L;
  };
  auto idOf = [&](long row) {
    int32_t id = 0;
    return model->getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, nullptr) ? id : 0;
  };
  auto at = [&](long row) {
    CXString name;
    model->getRowName(row, name);
    const CP_Rect r = tree->nameRect(row, model->getRowLevel(row), name);
    POINT p = tree->LocalToPort(CP_Point(r.left + 4, (r.top + r.bottom) / 2)).ToPOINT();
    ClientToScreen(tree->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  };
  // Selects a row with a click and runs the context menu's item by its mnemonic.
  auto command = [&](const std::string& name, const char* mnemonic) {
    const long row = rowOf(name);
    if (row < 0) return false;
    if (run("xdotool mousemove " + at(row) + " click 1") != 0) return false;
    if (!pumpUntil(app, [&] { return model->countSelected() == 1 && model->isRowSelected(row); })) return false;
    return run(std::string("xdotool click 3 key ") + mnemonic) == 0;
  };
  auto selectedIDs = [&] {
    std::vector<int32_t> ids;
    for (const tCategoryPair& p : model->selection()) ids.push_back(p.categoryID);
    return ids;
  };

  // The tree opens with the catalog's first level; Places opens with a click on its expander.
  ASSERT_TRUE(pumpUntil(app, [&] { return rowOf("Places") > 0; }));
  tree->expandRow(rowOf("Places"), true);
  tree->expandRow(rowOf("Archive"), true);
  pump(app, 20);

  // 107 under Places: the new category is renamed in place.
  ASSERT_TRUE(command("Places", "n"));
  ASSERT_TRUE(pumpUntil(app, [&] { return tree->isRenaming(); }));
  EXPECT_EQ(tree->getRenameField()->GetText().getUTF8(), "New Category");
  ASSERT_EQ(run("xdotool type --delay 20 Boats"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return tree->getRenameField()->GetText().getUTF8() == "Boats"; }, 15000))
      << tree->getRenameField()->GetText().getUTF8();
  ASSERT_EQ(run("xdotool key Return"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return !tree->isRenaming() && rowOf("Boats") > 0; }));
  int32_t parent = 0;
  ASSERT_TRUE(model->getNodeInfoByRow(1, rowOf("Boats"), nullptr, &parent, nullptr, nullptr, nullptr, nullptr));
  EXPECT_EQ(parent, idOf(rowOf("Places")));
  const int32_t boats = idOf(rowOf("Boats"));

  // 108 on Boats: "Boats Related", a related category (second icon), kept by Return.
  ASSERT_TRUE(command("Boats", "r"));
  ASSERT_TRUE(pumpUntil(app, [&] { return tree->isRenaming(); }));
  EXPECT_EQ(tree->getRenameField()->GetText().getUTF8(), "Boats Related");
  ASSERT_EQ(run("xdotool key Return"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return !tree->isRenaming() && rowOf("Boats Related") > 0; }));
  const int32_t related = idOf(rowOf("Boats Related"));
  uint32_t flags = 0;
  ASSERT_TRUE(model->getNodeInfoByRow(1, rowOf("Boats Related"), nullptr, nullptr, &flags, nullptr, nullptr, nullptr));
  EXPECT_TRUE(flags & kNodeSecondIcon);

  // 109 goes to its target, 110 from the target to its related category.
  ASSERT_TRUE(command("Boats Related", "t"));
  ASSERT_TRUE(pumpUntil(app, [&] { return selectedIDs() == std::vector<int32_t>{boats}; })) << selectedIDs().size();
  ASSERT_TRUE(command("Boats", "s"));
  ASSERT_TRUE(pumpUntil(app, [&] { return selectedIDs() == std::vector<int32_t>{related}; }));

  // 14 on Archive and the catalog row together: the catalog row cannot go,
  // stays selected and is named in a message; the question for Archive is
  // answered yes, and Archive, Old and Older go.
  {
    DialogAnswerer answer;
    answer.StartIdling();
    ASSERT_EQ(run("xdotool mousemove " + at(rowOf("Archive")) + " click 1"), 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return model->countSelected() == 1; }));
    ASSERT_EQ(run("xdotool keydown ctrl mousemove " + at(0) + " click 1 keyup ctrl"), 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return model->countSelected() == 2; }));
    ASSERT_EQ(run("xdotool click 3 key d"), 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return rowOf("Archive") < 0 && answer.answered() >= 2; }))
        << answer.answered();
    EXPECT_EQ(selectedIDs(), std::vector<int32_t>{-1}) << "the catalog row stays selected";
    EXPECT_EQ(rowOf("Harbour"), 0);
  }
  EXPECT_EQ(rowOf("Old"), -1);
  EXPECT_EQ(rowOf("Older"), -1);

  // 112 on "! Unassigned": the four records without a category (record 3
  // lost its category with Older).
  ASSERT_TRUE(command("! Unassigned", "f"));
  ASSERT_TRUE(pumpUntil(app, [&] { return w->getCollection()->getCount() == 4; })) << w->getCollection()->getCount();

  delete w;
  pump(app, 20);
  EXPECT_EQ(sqlite(file, "SELECT c.name || '<' || IFNULL(p.name, '') || '>' || IFNULL(o.name, '') FROM Categories c "
                         "LEFT JOIN Categories p ON p.id = c.parent_id LEFT JOIN Categories o ON o.id = c.origin_id "
                         "WHERE c.name NOT LIKE '$%' ORDER BY c.name"),
            "! Unassigned<>\nBoats<Places>\nBoats Related<Places>Boats\nDocks<Places>\nPlaces<>\n");
  EXPECT_EQ(sqlite(file, "SELECT r.record_id || ':' || c.name FROM RecordCategoryRelations r JOIN Categories c "
                         "ON c.id = r.category_id ORDER BY r.record_id"),
            "1:Docks\n2:Docks\n");
}

}  // namespace
