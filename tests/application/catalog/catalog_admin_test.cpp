// The administration commands of a catalog window on real catalog files: the
// backup opens in sqlite3 with the same rows, the check repairs a broken
// category level and says so, compacting and rebuilding keep every record
// readable after reopening, and a password changed through the window's
// connection works at the next login while the old one is refused.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <string>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/shell/application.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/qcore/asset_xref.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_databases.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/test_env.h"

namespace {

// Runs a query on a connection of its own, opened read-only so that the check cannot change the
// file. A result of -1 means that the file or the query failed, which keeps it apart from a real
// count of 0.
int64_t count(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  int64_t n = -1;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      n = sqlite3_column_int64(s, 0);
    // Both this call and the close accept null, so the failed paths need no branch of their own.
    sqlite3_finalize(s);
  }
  sqlite3_close(db);
  return n;
}

// The same through the window's own connection (it holds the file locked).
int64_t countHeld(qcore::Catalog* catalog, const char* sql) {
  qcore::Status st;
  auto q = catalog->db().prepareOnce(sql, &st);
  return q && q->step() ? q->getInt(0) : -1;
}

// One application object serves the whole suite, while each test gets a fresh folder with a
// catalog of 30 records and a category Top that holds Leaf. Tests damage the file with raw() if
// they need to, then open() a window on it and work through that window's administration object.
class CatalogAdminTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The environment is set before the application object exists, so its constructor and both
    // initialize steps already run with it.
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    ursAddStringsFolder(CLIENT_RESOURCES);
    app = new CApplication(CLIENT_RESOURCES, nullptr);
    // The second step runs only if the first succeeded. The outcome is kept because SetUp checks
    // it, so a failed start stops each test before its body.
    ready = app->initialize() && app->Initialize();
  }
  static void TearDownTestSuite() {
    delete app;
    app = nullptr;
  }
  void SetUp() override {
    ASSERT_TRUE(ready);
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The folder carries the test's name, so tests of this suite do not share a catalog file.
    dir_ = quorvel::test::freshDir(std::string("admin.") + info->name());
    path_ = (dir_ / "admin.ccf").string();
    ASSERT_EQ(cattest::makeCatalog(path_, "Admin", 30), "");
    // This catalog object is destroyed at the end of SetUp, before a test opens the same file in a
    // window.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(path_, {}, &c).isOk());
    ASSERT_TRUE(c->categories().create(0, "Top", 0, &top_).isOk());
    ASSERT_TRUE(c->categories().create(top_, "Leaf", 0, &leaf_).isOk());
  }
  // Relies on a window leaving the list when it is deleted; otherwise the loop would delete the
  // same one again. The list is asked anew each time, so a test may delete its window itself.
  void TearDown() override {
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
  }
  // Returns null when no window was made. A function with a return value cannot use ASSERT, so the
  // callers check the pointer before they use it.
  CCatalogView* open() {
    CCatalogView* window = nullptr;
    EXPECT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(path_).str16(), nullptr, &window), 1);
    return window;
  }
  static qcore::ICatalog* catalogOf(CCatalogView* w) { return w->getCollection()->getIndCatalog(0)->peekICatalog(); }
  // Writes past the library, as another program or a crash could.
  void raw(const std::string& sql) {
    // To be called before open(), since a window keeps the file locked.
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path_.c_str(), &db), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    // The message is allocated by sqlite3_exec and belongs to the caller; it is null after
    // success, which sqlite3_free accepts.
    sqlite3_free(error);
    sqlite3_close(db);
  }

  // Static because the test framework builds a new fixture object for each test, while the
  // application has to outlast them.
  static CApplication* app;
  static bool ready;
  std::filesystem::path dir_;
  std::string path_;
  int32_t top_ = 0, leaf_ = 0;
};
CApplication* CatalogAdminTest::app = nullptr;
bool CatalogAdminTest::ready = false;

TEST_F(CatalogAdminTest, BackupIsACatalogWithTheSameRows) {
  CCatalogView* w = open();
  ASSERT_NE(w, nullptr);
  const std::string copy = (dir_ / "copy.ccf").string();
  // The window's own catalog, through which the original's rows are counted while the copy is read
  // from its file.
  qcore::Catalog* held = w->getCollection()->getIndCatalog(0)->getCatalog();
  ASSERT_NE(held, nullptr);
  ASSERT_EQ(w->administration().backupCatalog(catalogOf(w), copy.c_str()), 1);
  EXPECT_EQ(app->catalogWindows().catalogIdleEnabled(), 1) << "the windows' idle work is back";
  for (const char* sql : {"SELECT count(*) FROM AssetRecords", "SELECT count(*) FROM RecordValues",
                          "SELECT count(*) FROM Categories"})
    EXPECT_EQ(count(copy, sql), countHeld(held, sql)) << sql;
  // The comparison above would also pass if both counts were -1, so the known number of records is
  // checked as well.
  EXPECT_EQ(count(copy, "SELECT count(*) FROM AssetRecords"), 30);
  // An existing file is never overwritten, and the user hears why.
  std::vector<std::string> shown;
  uerSetPresenter([&](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  EXPECT_EQ(w->administration().backupCatalog(catalogOf(w), copy.c_str()), 0);
  // The presenter refers to the local vector, so it is removed before that vector goes out of
  // scope.
  uerSetPresenter(nullptr);
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].find("not backed up"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("overwrite"), std::string::npos) << shown[0];
  // The refused second backup has left the first copy as it was.
  EXPECT_EQ(count(copy, "SELECT count(*) FROM AssetRecords"), 30);
}

TEST_F(CatalogAdminTest, CheckRepairsABrokenCategoryLevelAndSaysSo) {
  // Leaf already has Top as its parent, so this closes a loop: Top under Leaf under Top. It is
  // written before the window opens and locks the file.
  raw("UPDATE Categories SET parent_id = " + std::to_string(leaf_) + " WHERE id = " + std::to_string(top_));
  CCatalogView* w = open();
  ASSERT_NE(w, nullptr);
  w->administration().setQuietAdministration(1);
  ASSERT_EQ(w->administration().runCatalogMaintenance(5, 1, catalogOf(w)), 1);
  // One repair is expected although two categories form the loop: cutting it at Top frees Leaf
  // too.
  ASSERT_EQ(w->administration().lastRepairs().size(), 1u);
  EXPECT_NE(w->administration().lastRepairs()[0].find("\"Top\" was its own ancestor"), std::string::npos) << w->administration().lastRepairs()[0];
  qcore::Catalog* held = w->getCollection()->getIndCatalog(0)->getCatalog();
  ASSERT_NE(held, nullptr);
  // The repaired Top is a root again, which the table stores as a null parent.
  EXPECT_EQ(countHeld(held, ("SELECT count(*) FROM Categories WHERE parent_id IS NULL AND id = " + std::to_string(top_)).c_str()),
            1);
  EXPECT_EQ(app->catalogWindows().catalogIdleEnabled(), 1);
}

TEST_F(CatalogAdminTest, AWindowOfOneCatalogTakesItWithoutAskingWhenItMayBeAdministered) {
  CCatalogView* w = open();
  ASSERT_NE(w, nullptr);
  long index = -1;
  for (long kind : {4L, 5L, 6L, 7L, 8L, 9L}) {
    // Reset for each kind, so that an index of 0 left by an earlier kind cannot pass for this
    // one's answer.
    index = -1;
    // The expected answer comes from the permission check itself, with flags derived from the
    // kind: 4 passes true and true, 5 passes true and false, 7 passes false and false.
    const long granted = CCatalogPermissions::canAdministerCatalog(w, w->getCollection()->getIndCatalog(0)->getCatalogID(),
                                                            kind <= 6, kind == 4, kind);
    EXPECT_EQ(w->administration().chooseAdministeredCatalog(kind, &index), granted) << kind;
    if (granted) {
      EXPECT_EQ(index, 0) << kind;
    }
  }
  EXPECT_EQ(w->administration().chooseAdministeredCatalog(99, &index), 0) << "not an administration kind";
  // The owner of a local catalog may rebuild, check and clean it.
  for (long kind : {4L, 5L, 6L}) EXPECT_EQ(w->administration().chooseAdministeredCatalog(kind, &index), 1) << kind;
  CP_MenuStatus status;
  w->UpdateMenuStatus(kCmdAdminCheck, &status);
  EXPECT_TRUE(status.enabled) << "command 86 is offered";
}

TEST_F(CatalogAdminTest, CompactAndRebuildKeepEveryRecordReadable) {
  CCatalogView* w = open();
  ASSERT_NE(w, nullptr);
  ASSERT_EQ(w->administration().runCatalogMaintenance(4, 1, catalogOf(w)), 1);
  ASSERT_EQ(w->administration().compactCatalog(catalogOf(w), 0), 1);
  ASSERT_EQ(w->administration().runCatalogMaintenance(6, 1, catalogOf(w)), 1);
  // The window goes first, so the count below comes from a catalog opened again and not from what
  // the old window held.
  delete w;
  CCatalogView* again = open();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getCollection()->getCount(), 30);
  EXPECT_EQ(again->administration().checkCatalogDatabase(catalogOf(again), 0), 1);
}

TEST_F(CatalogAdminTest, AChangedPasswordWorksAtTheNextLoginAndTheOldOneIsRefused) {
  const std::string folder = (dir_ / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "admin", "Old-Pass-1").isOk());
  // Ties the server name to the folder; the connections below use the name alone.
  ASSERT_EQ(CServer::setServerLocation("Admin Server", folder.c_str()), 1);
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Admin Server", "admin", "Old-Pass-1", &server).isOk());
  // Saved with the old password, so the test can see whether the saved login changes along with
  // the server's.
  ASSERT_TRUE(qcore::qcSaveServerLogin("Admin Server", "admin", "Old-Pass-1").isOk());
  CCatalogView* w = open();
  ASSERT_NE(w, nullptr);
  CP_MenuStatus status;
  w->UpdateMenuStatus(kCmdChangePassword, &status);
  EXPECT_FALSE(status.enabled) << "no server connection, no password";
  EXPECT_EQ(w->administration().changePassword(), 0);
  w->setServerConnection(server);
  // Gives up the test's own reference, so the password changes below run on the connection that
  // the window holds.
  server->Release();
  w->UpdateMenuStatus(kCmdChangePassword, &status);
  EXPECT_TRUE(status.enabled);

  uerBeginCollectingErrors();  // gathered, not shown
  EXPECT_EQ(w->administration().applyPasswordChange("wrong", "New-Pass-2"), 0);
  const std::vector<uerError> reported = uerEndCollectingErrors(false);
  ASSERT_EQ(reported.size(), 1u) << "a refused change is reported";
  EXPECT_EQ(reported[0].code, 46066);
  // A refused change must leave the saved login alone, or the next automatic login would use a
  // password the server does not know.
  EXPECT_EQ(qcore::qcSavedServerLogin("Admin Server")->password, "Old-Pass-1");

  ASSERT_EQ(w->administration().applyPasswordChange("Old-Pass-1", "New-Pass-2"), 1);
  EXPECT_EQ(qcore::qcSavedServerLogin("Admin Server")->password, "New-Pass-2") << "the saved login follows";
  CServer* next = nullptr;
  // The refused login yields no connection to release; the one made with the new password is
  // released below.
  EXPECT_EQ(CServer::connectToServer("Admin Server", "admin", "Old-Pass-1", &next).code(), qcore::Error::AccessDenied);
  ASSERT_TRUE(CServer::connectToServer("Admin Server", "admin", "New-Pass-2", &next).isOk());
  next->Release();
}

TEST_F(CatalogAdminTest, AServerCatalogIsRegisteredAgainAndCompactedAndEveryRecordReadsAfterReopening) {
  const std::string folder = (dir_ / "shared").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "admin", "Adm-Pass-9").isOk());
  // The catalog is placed in the server's folder before the connection is made, and the server is
  // expected to list it as its single catalog.
  ASSERT_EQ(cattest::makeCatalog(folder + "/Pictures.ccf", "Pictures", 25), "");
  ASSERT_EQ(CServer::setServerLocation("Registry Server", folder.c_str()), 1);
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Registry Server", "admin", "Adm-Pass-9", &server).isOk());
  // Opens the server's first catalog, index 0, and returns the new window. The list must have
  // grown, because otherwise its last entry would be an older window, or there would be none at
  // all; null then tells the caller.
  auto openOnServer = [&]() -> CCatalogView* {
    const CServerCatalogs catalogs = server->getServerCatalogs();
    EXPECT_EQ(catalogs.countServerCatalog(), 1);
    const size_t before = app->catalogWindows().list().size();
    EXPECT_EQ(app->openServerCatalogs(server, catalogs, {0}, nullptr), 1);
    return app->catalogWindows().list().size() > before ? app->catalogWindows().list().back() : nullptr;
  };
  CCatalogView* w = openOnServer();
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->getServerConnection(), server) << "the window keeps the connection";
  CCatalogCollection* shown = w->getCollection()->getIndCatalog(0);
  ASSERT_EQ(w->administration().reregisterCatalog(shown), 1);
  EXPECT_EQ(shown->getCatalog()->setting(qcore::kSettingServerName).value_or(""), "Registry Server");
  // The list is fetched again after the registration, so the number stored in the catalog is
  // compared with the one the server gives now.
  const CServerCatalogs listed = server->getServerCatalogs();
  EXPECT_EQ(shown->getCatalog()->setting(qcore::kSettingServerCatalogId).value_or(""),
            std::to_string(listed.getServerCatalog(0)->getID()));
  ASSERT_EQ(w->administration().compactCatalog(catalogOf(w), 0), 1);
  delete w;
  CCatalogView* again = openOnServer();
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->getCollection()->getCount(), 25);
  // A catalog opened as a file is on no server.
  CCatalogView* local = open();
  ASSERT_NE(local, nullptr);
  EXPECT_EQ(local->administration().reregisterCatalog(local->getCollection()->getIndCatalog(0)), 0);
  // Held until here because openOnServer uses the connection a second time after the first window
  // is deleted.
  server->Release();
}

}  // namespace
