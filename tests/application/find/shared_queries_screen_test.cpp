// Shared saved queries under Xvfb, the way a user of a guarded catalog works
// them: the find window's save button and its dialog save a query shared
// while the user holds the right; once an administrator takes the right
// from the user's role the check box is off and disabled, saving
// over the shared query is refused with a message that names the right, and
// the manage dialog of the query button deletes the shared query.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/find/find_controls.h"
#include "application/find/find_window.h"
#include "application/find/query_dialogs.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"
#include "tests/application/find/find_fixture.h"
#include "tests/support/screen.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_env.h"

namespace {

using quorvel::test::run;

class SharedQueriesScreenTest : public quorvel::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool > /dev/null && command -v sqlite3 > /dev/null") != 0)
      GTEST_SKIP() << "xdotool or sqlite3 is not installed";
  }
  static std::string at(CP_Pane* pane) {
    const CP_Rect r = pane->GetPortBoundsRect();
    POINT p{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
    ClientToScreen(pane->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  static bool shown(const char* title) { return quorvel::test::waitForWindow(title, 200); }
  // The query button's menu is open: its keys go to it.
  static bool menuOpen() { return CUI_MDIMainWindow::IsMenuOpen(); }
};

TEST_F(SharedQueriesScreenTest, ASharedQueryIsSavedWithTheRightRefusedWithoutItAndDeletedThroughTheManageDialog) {
  const std::filesystem::path dir = quorvel::test::freshDir("find_shared_queries");
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  const std::string file = (dir / "guarded.ccf").string();
  findtest::FieldIds f;
  ASSERT_EQ(findtest::makeFindCatalog(file, 50, &f), "");
  const std::string password = "Cleo-Pass-1";
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(file, {}, &c));
    int32_t role = 0;
    ASSERT_TRUE(c->users().addRole("Editors", &role).isOk());
    qcore::Role r;
    ASSERT_TRUE(c->users().getRole(role, &r).isOk());
    r.rights = {qcore::kPermissionOpenCatalog, "$ManageUserRecordQueries", "$CreateSharedRecordQuery",
                "$DeleteSharedRecordQuery"};
    ASSERT_TRUE(c->users().saveRole(r).isOk());
    ASSERT_TRUE(c->users().addUser("cleo", password, role, false, nullptr).isOk());
  }

  ursAddStringsFolder(CLIENT_RESOURCES);
  uilAddLayoutFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  auto* collection = new CSuperCollection(app.catalogWindows().localSession());
  ASSERT_TRUE(collection->addDirectCatalog(file, "cleo", password, nullptr).isOk());
  ASSERT_TRUE(collection->findAllRecords().isOk());
  CCatalogView* w = CCatalogView::openCatalogWindow(0);
  w->setCollection(collection);
  ASSERT_EQ(w->buildWindow(nullptr, 1, 0), 1);
  pump(app);
  w->DoMenuCommand(kFindCmdRecordFind);
  auto* find = static_cast<CFindWindow*>(w->getFindWindow(0));
  ASSERT_NE(find, nullptr);
  pump(app);
  // The query button's menu: "Save..." first, "Manage..." second.
  CFindQueryButton* button = find->queryButton();
  ASSERT_NE(button, nullptr);
  CQuorvelSession* session = collection->peekQuorvelSession();
  ASSERT_NE(session, nullptr);
  auto sets = [&] { return session->getPreferences()->getNamedSets(kNamedSetRecordQueries); };
  auto steps = [&](const std::vector<quorvel::test::ScreenStep>& s) {
    EXPECT_TRUE(quorvel::test::xdotoolSteps([&] { pump(app, 20); }, s, 300));
    pump(app, 50);
  };
  auto saveAs = [&](const std::string& name, std::vector<quorvel::test::ScreenStep> more) {
    std::vector<quorvel::test::ScreenStep> s = {{"mousemove " + at(button) + " click 1", nullptr},
                                                {"key Down Return", menuOpen},
                                                {"key ctrl+a", [] { return shown("Save Query"); }},
                                                {"type '" + name + "'", nullptr}};
    s.insert(s.end(), more.begin(), more.end());
    steps(s);
  };

  // With the right the check box is on: Return saves the query shared.
  find->rows().front()->valueEdit()->SetText(CXString::fromUTF8("7"));
  saveAs("Harbour", {{"key Return", nullptr}});
  ASSERT_TRUE(sets().exists("Harbour"));
  EXPECT_TRUE(sets().isShared("Harbour"));

  // The administrator takes the right from the role (the client holds the
  // catalog file, so through the open catalog's user store).
  {
    ASSERT_EQ(qcore::CatalogHub::instance().openIds().size(), 1u);
    const int32_t id = qcore::CatalogHub::instance().openIds().front();
    qcore::CatalogLock lock(id);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(id);
    ASSERT_NE(c, nullptr);
    int32_t role = 0;
    ASSERT_TRUE(c->users().findRole("Editors", &role).isOk());
    qcore::Role r;
    ASSERT_TRUE(c->users().getRole(role, &r).isOk());
    r.rights.erase("$CreateSharedRecordQuery");
    ASSERT_TRUE(c->users().saveRole(r).isOk());
  }
  ASSERT_FALSE(session->getUserContext()->hasPermission("$CreateSharedRecordQuery", 0));
  // A new name is saved as the user's own: the check box is off.
  saveAs("Mine", {{"key Return", nullptr}});
  ASSERT_TRUE(sets().exists("Mine"));
  EXPECT_FALSE(sets().isShared("Mine"));
  // Saving over the shared query is refused (after the question whether to
  // replace it), and the message names the right that is missing.
  saveAs("Harbour", {{"key Return", nullptr}, {"key Return", nullptr}, {"key Return", nullptr}});
  EXPECT_NE(find->lastError().find("\"$CreateSharedRecordQuery\""), std::string::npos) << find->lastError();
  EXPECT_TRUE(sets().isShared("Harbour")) << "the shared query is kept";

  // The query button's manage dialog lists the shared query (the user may
  // still delete shared ones) with the own one, from Z to A: End selects the
  // shared one and Delete removes it; the own one stays.
  steps({{"mousemove " + at(button) + " click 1", nullptr},
         {"key Down Down Return", menuOpen},
         {"key End", [] { return shown("Manage Saved Queries"); }},
         {"key Return", nullptr}});
  EXPECT_FALSE(sets().exists("Harbour"));
  EXPECT_TRUE(sets().exists("Mine"));
  EXPECT_TRUE(shot("shared-queries"));
  app.catalogWindows().closeAll();
}

}  // namespace
