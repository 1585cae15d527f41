// Kept queries through the find window and the catalog window, headless: a
// query file saved from the rows and a named query saved from the complex
// view are listed in the query button's menu and in the catalog window's
// menu of saved queries, each item with its kind, and run from both; stored
// rows run through their query-language form. Many named queries leave the
// files' items files.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/find/query_store.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "tests/application/find/find_fixture.h"
#include "tests/support/test_env.h"

namespace {

std::set<int32_t> shownRecords(CCatalogView* w) {
  std::set<int32_t> ids;
  CSuperCollection* c = w->getCollection();
  for (long row = 0; c && row < c->getCount(); ++row)
    if (RecordKey key; c->getIndAssetTag(row, &key)) ids.insert(key.recordId);
  return ids;
}

CUI_MenuItem* itemNamed(CUI_Menu* menu, const std::string& name) {
  for (long i = 0; i < menu->countMenuItems(); ++i)
    if (CUI_MenuItem* item = menu->getMenuItem(i); !item->isSeparator() && item->getName().getUTF8() == name) return item;
  return nullptr;
}

class KeptQueriesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
  }
};

TEST_F(KeptQueriesTest, QueryFilesAndNamedQueriesAreListedWithTheirKindAndRunFromTheMenus) {
  const std::filesystem::path dir = quorvel::test::freshDir("find_kept_queries");
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  const std::string file = (dir / "kept.ccf").string();
  findtest::FieldIds f;
  ASSERT_EQ(findtest::makeFindCatalog(file, 3000, &f), "");
  const findtest::Values values = findtest::readValues(file);
  auto countIs = [&](int n) {
    std::set<int32_t> ids;
    for (const auto& [id, fields] : values)
      if (std::stoi(fields.at(f.count)) == n) ids.insert(id);
    return ids;
  };

  ursAddStringsFolder(CLIENT_RESOURCES);
  uilAddLayoutFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(file).getUChars(), nullptr, &w), 1);
  w->DoMenuCommand(kFindCmdRecordFind);
  auto* find = static_cast<CFindWindow*>(w->getFindWindow(0));
  ASSERT_NE(find, nullptr);

  // Rows: "Count is 7", kept in a file of the query folder.
  CFindCondition* row = find->rows().front();
  long count = -1;
  for (size_t i = 0; i < find->fieldNames().size(); ++i)
    if (find->fieldNames()[i].getUTF8() == "Count") count = static_cast<long>(i);
  ASSERT_GE(count, 0);
  row->setField(static_cast<unsigned long>(count));
  row->setOperator(5);
  row->valueEdit()->SetText(CXString::fromUTF8("7"));
  const std::string folder = getQueryFolderPath(0);
  ASSERT_TRUE(find->saveQueryFile(folder + "/sevens.cqe"));
  EXPECT_EQ(find->queryFileName(), "sevens.cqe");
  // A file without the extension is listed as well.
  ASSERT_TRUE(writeQueryFile(folder + "/nines", "(Count == 9)"));

  // The complex view's text, kept as a named query.
  find->setComplexView(true);
  find->complexText()->SetText(CXString::fromUTF8("(Count == 8)"));
  CQuorvelSession* session = w->getCollection()->peekQuorvelSession();
  ASSERT_NE(session, nullptr);
  const bool maySave = maySaveNamedQueries(session, 0);
  const qcore::Status saved = find->saveNamedQuery("eights", false);
  ASSERT_EQ(saved.isOk(), maySave) << saved.message();
  if (!maySave) GTEST_SKIP() << "the local user may not save queries";

  // The catalog window's menu of saved queries: named ones first, then files, by kind.
  CUI_Menu menu;
  menu.initialize(351, "");
  w->commands().fillQueryMenu(&menu, false);
  CUI_MenuItem* eights = itemNamed(&menu, "eights");
  CUI_MenuItem* sevens = itemNamed(&menu, "sevens.cqe");
  CUI_MenuItem* nines = itemNamed(&menu, "nines");
  ASSERT_TRUE(eights && sevens && nines);
  EXPECT_EQ(queryItemKind(&menu, eights->getCommand()), static_cast<long>(QueryItemKind::NamedQuery));
  EXPECT_EQ(queryItemKind(&menu, sevens->getCommand()), static_cast<long>(QueryItemKind::QueryFile));
  EXPECT_EQ(queryItemKind(&menu, nines->getCommand()), static_cast<long>(QueryItemKind::QueryFile));

  // Run from there: the stored rows go through their query language.
  ASSERT_EQ(w->commands().runQueryFromFile("sevens.cqe", false), 1);
  EXPECT_EQ(shownRecords(w), countIs(7));
  ASSERT_EQ(w->commands().runQueryFromFile("eights", true), 1);
  EXPECT_EQ(shownRecords(w), countIs(8));
  ASSERT_EQ(w->commands().runQueryFromFile("nines", false), 1);
  EXPECT_EQ(shownRecords(w), countIs(9));

  // The toolbar's query menu: the find window and show all first, then the kept queries.
  ASSERT_EQ(app.buildQueryMenu(), 1);
  CUI_Menu* toolbar = app.queryPopup();
  if (toolbar && app.catalogWindows().activeCatalogWindow() == w) {
    ASSERT_GE(toolbar->countMenuItems(), 5);
    EXPECT_EQ(toolbar->getMenuItem(0)->getCommand(), 127);
    EXPECT_EQ(toolbar->getMenuItem(1)->getCommand(), 129);
    CUI_MenuItem* barSevens = itemNamed(toolbar, "sevens.cqe");
    CUI_MenuItem* barEights = itemNamed(toolbar, "eights");
    ASSERT_TRUE(barSevens && barEights);
    ASSERT_TRUE(app.runQueryMenuItem(barSevens->getCommand()));
    EXPECT_EQ(shownRecords(w), countIs(7));
    ASSERT_TRUE(app.runQueryMenuItem(barEights->getCommand()));
    EXPECT_EQ(shownRecords(w), countIs(8));
  } else {
    ADD_FAILURE() << "the toolbar has no query menu, or the catalog window is not in front";
  }

  // The query button's menu: loading the file gives the rows back in the simple view.
  CUI_Menu* own = find->queryButton()->buildMenu();
  ASSERT_NE(own, nullptr);
  CUI_MenuItem* ownSevens = itemNamed(own, "sevens.cqe");
  CUI_MenuItem* ownEights = itemNamed(own, "eights");
  ASSERT_TRUE(ownSevens && ownEights);
  EXPECT_GE(ownSevens->getCommand(), 101);
  EXPECT_LT(ownEights->getCommand(), 100);
  find->queryButton()->runMenuCommand(own, ownSevens->getCommand());
  EXPECT_FALSE(find->isComplexView());
  ASSERT_EQ(find->rows().size(), 1u);
  EXPECT_EQ(find->rows().front()->getField(), static_cast<unsigned long>(count));
  EXPECT_EQ(find->rows().front()->valueEdit()->GetText().getUTF8(), "7");
  find->queryButton()->runMenuCommand(own, ownEights->getCommand());
  EXPECT_TRUE(find->isComplexView());
  EXPECT_EQ(find->complexText()->GetText().getUTF8(), "(Count == 8)");
  own->Release();

  // More named queries than the button's commands below 100 hold: the files stay files.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(find->saveNamedQuery("many " + std::to_string(i), false));
  own = find->queryButton()->buildMenu();
  ownSevens = itemNamed(own, "sevens.cqe");
  ASSERT_NE(ownSevens, nullptr);
  EXPECT_EQ(queryItemKind(own, ownSevens->getCommand()), static_cast<long>(QueryItemKind::QueryFile));
  for (long i = 0; i < own->countMenuItems(); ++i) {
    CUI_MenuItem* item = own->getMenuItem(i);
    if (queryItemKind(own, item->getCommand()) == static_cast<long>(QueryItemKind::NamedQuery)) {
      EXPECT_LT(item->getCommand(), 101) << item->getName().getUTF8();
    }
  }
  own->Release();

  // Deleting: a name that is not there is refused, an own one goes.
  EXPECT_FALSE(deleteNamedQuery("no such query", session, 0));
  ASSERT_TRUE(deleteNamedQuery("eights", session, 0));
  std::string text;
  EXPECT_FALSE(readNamedQuery("eights", session, 0, &text, nullptr));
  app.catalogWindows().closeAll();
}

}  // namespace
