// Servers (a folder of catalogs addressed by a name in the settings; logins
// checked) and saved collections (catalogs, rows and settings come back; no
// password is ever written).

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include "platform/orvik/prefs.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/cataloger_manager.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/connection_manager.h"
#include "platform/qcore/secret_store.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

namespace fs = std::filesystem;

// Both passwords are distinctive text that is most unlikely to turn up in a file by chance, so a
// hit in expectNoPasswordIn points to a password that was written out.
constexpr char kAdminPassword[] = "Adm1n-Secret-Pw";
constexpr char kUserPassword[] = "Us3r-Secret-Pw";

// Binary mode keeps every byte as stored, which the search for two-byte text needs. A file that
// cannot be opened gives an empty string.
std::string readAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// No file below the folders (nor the preference store) holds a password.
void expectNoPasswordIn(const std::vector<fs::path>& roots) {
  for (const fs::path& root : roots) {
    std::error_code ec;
    // The error_code form makes a root that cannot be opened end the walk at once instead of
    // throwing.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
      if (!it->is_regular_file()) continue;
      std::string bytes = readAll(it->path());
      for (const char* pw : {kAdminPassword, kUserPassword}) {
        EXPECT_EQ(bytes.find(pw), std::string::npos) << it->path();
        // Passwords may also be stored as 16-bit text, which a plain byte search misses. Each
        // character becomes one 16-bit unit in the machine's byte order, so the 15 characters of
        // kAdminPassword are searched for as 30 bytes.
        std::u16string wide(pw, pw + std::strlen(pw));
        std::string wideBytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2);
        EXPECT_EQ(bytes.find(wideBytes), std::string::npos) << it->path();
      }
    }
  }
}

// Gives each test a new server folder with the administrator "admin" and the plain user "user",
// reachable under the name "Studio". Tests put their own files in dir_, beside the server's
// folder, so that these are not taken for server catalogs.
class ServerTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Suite and test name together keep the folders of different tests apart.
    dir_ = quorvel::test::freshDir(std::string(info->test_suite_name()) + "." + info->name());
    folder_ = (dir_ / "server").string();
    // A failed ASSERT in SetUp keeps the test body from running, so the tests can count on the
    // server and both logins.
    ASSERT_OK(LocalFolderServer::create(folder_, "admin", kAdminPassword));
    ASSERT_OK(LocalFolderServer(folder_).addUser("user", kUserPassword, false));
    ASSERT_EQ(CServer::setServerLocation("Studio", folder_.c_str()), 1);
  }
  fs::path dir_;
  std::string folder_;
};

TEST_F(ServerTest, LoginsAreCheckedAndAWrongPasswordIsRefused) {
  CServer* server = nullptr;
  // A refused login must leave the pointer null; the caller gets no half-open server to release.
  Status wrong = CServer::connectToServer("Studio", "admin", "guess", &server);
  EXPECT_EQ(wrong.code(), Error::AccessDenied);
  EXPECT_NE(wrong.message().find("wrong user name or password"), std::string::npos);
  EXPECT_EQ(server, nullptr);
  // An unknown user gets the same code as a wrong password, even with a password that is valid for
  // someone else. A server name without a location is told apart as NotFound.
  EXPECT_EQ(CServer::connectToServer("Studio", "nobody", kAdminPassword, &server).code(), Error::AccessDenied);
  EXPECT_EQ(CServer::connectToServer("Elsewhere", "admin", kAdminPassword, &server).code(), Error::NotFound);

  ASSERT_OK(CServer::connectToServer("Studio", "admin", kAdminPassword, &server));
  EXPECT_EQ(server->getIsAdministrator(), 1);
  EXPECT_EQ(server->getName(), "Studio");
  ASSERT_OK(server->newServerCatalog("Archive"));
  ASSERT_OK(server->newServerCatalog("Press"));
  // Catalog names become file names in the server's folder, so this one would land in dir_ as
  // escape.ccf. The name has to be refused and nothing may be created there.
  EXPECT_EQ(server->newServerCatalog("../escape").code(), Error::InvalidArgument);
  EXPECT_FALSE(fs::exists(dir_ / "escape.ccf"));
  // The temporary stream closes at the end of the statement, so the bytes are on disk before the
  // folder is listed.
  std::ofstream(fs::path(folder_) / "Broken.ccf") << "not a catalog";
  CServerCatalogs catalogs = server->getServerCatalogs();
  // Archive, Press and the broken file: a file that is no catalog is listed and marked as damaged,
  // not left out.
  ASSERT_EQ(catalogs.countServerCatalog(), 3);
  // The long literal picks the overload that takes an index; a plain 0 is also a null pointer
  // constant and could fit the one that takes a name.
  EXPECT_EQ(catalogs.getServerCatalog(0L)->getName(), "Archive");
  EXPECT_EQ(catalogs.getServerCatalog("Broken")->getIsDamaged(), 1);
  EXPECT_EQ(catalogs.getServerCatalog("Press")->getIsDamaged(), 0);
  int32_t pressId = catalogs.getServerCatalog("Press")->getID();
  EXPECT_EQ(catalogs.getServerCatalogByID1(pressId)->getName(), "Press");
  server->Release();

  // A user who is not an administrator.
  CServer* userServer = nullptr;
  ASSERT_OK(CServer::connectToServer("Studio", "user", kUserPassword, &userServer));
  EXPECT_EQ(userServer->getIsAdministrator(), 0);
  EXPECT_EQ(userServer->newServerCatalog("Mine").code(), Error::AccessDenied);
  // A wrong old password changes nothing, which is why the next call can still use kUserPassword.
  EXPECT_EQ(userServer->changePassword("wrong", "new one").code(), Error::AccessDenied);
  ASSERT_OK(userServer->changePassword(kUserPassword, "An0ther-Pw"));
  userServer->Release();
  // The change outlives the connection that made it: a new login with the old password fails and
  // one with the new password works.
  EXPECT_EQ(CServer::connectToServer("Studio", "user", kUserPassword, &userServer).code(), Error::AccessDenied);
  ASSERT_OK(CServer::connectToServer("Studio", "user", "An0ther-Pw", &userServer));

  // Server catalogs open into collections of a session on the server.
  CQuorvelSession session;
  session.initialize(0, userServer, "user");
  // The collection is given only to a session that was initialized with this server; the session
  // without a server further down gets null.
  CSuperCollection* c = userServer->getEmptySuperCollection(&session);
  ASSERT_NE(c, nullptr);
  int32_t id = 0;
  // A user who may not create server catalogs may still open the ones that are there.
  ASSERT_OK(userServer->openServerCatalog("Archive", c, &id));
  EXPECT_EQ(c->countCatalogs(), 1);
  EXPECT_EQ(c->getIndCatalog(0)->getServerCatalogName(), "Archive");
  EXPECT_EQ(userServer->openServerCatalog("Nothing", c, nullptr).code(), Error::NotFound);
  CQuorvelSession local;
  local.initialize(0, nullptr, "local");
  EXPECT_EQ(userServer->getEmptySuperCollection(&local), nullptr) << "a session not on the server";
  c->Release();
  userServer->Release();
  expectNoPasswordIn({dir_, fs::path(CPrefs::storePath()).parent_path()});
}

// Saves a collection of one local and one server catalog, then loads it in a session that knows
// neither, with the passwords supplied by a callback. Everything is released in between, so what
// comes back is taken from the file.
TEST_F(ServerTest, SavedCollectionsReopenWithTheirCatalogsRowsAndSettings) {
  // One local catalog with a user, and one server catalog.
  std::string localPath = (dir_ / "local.ccf").string();
  int32_t rec = 0, other = 0;
  {
    // The catalog closes with this block, before the collection opens the same path.
    std::unique_ptr<Catalog> cat;
    ASSERT_OK(Catalog::create(localPath, "Local", &cat));
    ASSERT_OK(cat->records().create(&rec));
    ASSERT_OK(cat->records().create(&other));
    ASSERT_OK(cat->users().addUser("user", kUserPassword, 0, true, nullptr));
  }
  CServer* server = nullptr;
  ASSERT_OK(CServer::connectToServer("Studio", "admin", kAdminPassword, &server));
  ASSERT_OK(server->newServerCatalog("Archive"));
  std::string fileName = (dir_ / "work.qcol").string();
  CCollectionSpec settings;
  settings.viewSetName = "Thumbnails";
  settings.tabName = "Records";
  settings.columnWidths = {120, 80, 40};
  settings.sortField = kFieldRecordName;
  settings.sortDirection = 1;
  settings.categoryLists = {{0, {3, 4}}, {1, {}}};
  settings.openNodes = {1, 2};
  settings.windowState[0] = {9, 8, 7};
  settings.oneSelected = true;
  // These settings are made up to differ from one another, with an empty list among the category
  // lists, so that a field that is lost or swapped shows in the comparison after loading.
  settings.selection = {1};
  {
    CQuorvelSession session;
    session.initialize(0, server, "admin");
    CSuperCollection* c = session.newCatalogCollection();
    int32_t localId = 0;
    // The local catalog is added first and the server catalog second; after loading, index 1 must
    // again be the server catalog.
    ASSERT_OK(c->addDirectCatalog(localPath, "user", kUserPassword, &localId));
    ASSERT_OK(server->openServerCatalog("Archive", c, nullptr));
    // Only one of the two records becomes a row. A load that filled the collection with the whole
    // catalog would give two rows and fail the count below.
    ASSERT_EQ(c->addAssetTagByID(localId, rec), 1);
    ASSERT_OK(CCollectionFile::SaveUnicode(fileName, *c, settings));
    c->Release();
  }
  server->Release();
  // By now both passwords have been used for logins, one of them on the saved collection itself,
  // so the search covers work.qcol as well as the catalogs and preferences.
  expectNoPasswordIn({dir_, fs::path(CPrefs::storePath()).parent_path()});

  // A new session: the server and the catalog with users ask for their passwords.
  std::vector<std::string> asked;
  // The first argument is the path for a local catalog and the server's name for a server catalog;
  // the second is the login that was saved. Each request is noted so that number and order can be
  // checked.
  PasswordSource passwords = [&](const std::string& where, const std::string& login) -> std::optional<std::string> {
    asked.push_back(where + " " + login);
    if (where == "Studio") return std::string(kAdminPassword);
    return std::string(kUserPassword);
  };
  CQuorvelSession session;
  session.initialize(0, nullptr, "admin");
  CSuperCollection* back = nullptr;
  CCollectionSpec backSettings;
  ASSERT_OK(CCollectionFile::LoadUnicode(fileName, &session, passwords, &back, &backSettings));
  EXPECT_EQ(backSettings, settings);
  ASSERT_EQ(back->countCatalogs(), 2);
  EXPECT_EQ(back->getIndCatalog(1)->getServerCatalogName(), "Archive");
  ASSERT_EQ(back->getCount(), 1);
  RecordKey key;
  back->getIndAssetTag(0, &key);
  EXPECT_EQ(key.recordId, rec);
  // One request for each login, in the order of the catalogs in the collection.
  EXPECT_EQ(asked, (std::vector<std::string>{localPath + " user", "Studio admin"}));
  // The local catalog must be closed here, or the check at the end of the test would find it open
  // from this load and not from the failed one.
  back->Release();

  // A wrong password, or none, fails the load and keeps nothing open.
  CQuorvelSession again;
  again.initialize(0, nullptr, "admin");
  PasswordSource none = [](const std::string&, const std::string&) { return std::optional<std::string>(); };
  EXPECT_EQ(CCollectionFile::LoadUnicode(fileName, &again, none, &back, nullptr).code(), Error::AccessDenied);
  // Id 0 means that no catalog is open under this path.
  EXPECT_EQ(CatalogHub::instance().idOfPath(localPath), 0);
}

TEST_F(ServerTest, TheManagerCatalogsIntoServerCatalogs) {
  CServer* server = nullptr;
  ASSERT_OK(CServer::connectToServer("Studio", "admin", kAdminPassword, &server));
  ASSERT_OK(server->newServerCatalog("Inbox"));
  fs::create_directories(dir_ / "drop");
  std::vector<std::string> files;
  for (const char* n : {"one.txt", "two.txt", "three.txt"}) {
    std::ofstream(dir_ / "drop" / n) << n;
    files.push_back((dir_ / "drop" / n).string());
  }
  std::string text;
  // The list travels as text with a line break after each path, and must come back as the same
  // list.
  ASSERT_TRUE(CCatalogerManager::assetAccessCollectionToString(files, &text));
  EXPECT_EQ(CCatalogerManager::stringToAssetList(text), files);
  std::string ignored;
  // A line break inside a name would split it in two when the text is read back, so the conversion
  // refuses the whole list.
  EXPECT_FALSE(CCatalogerManager::assetAccessCollectionToString({"bad\nname"}, &ignored));

  CQuorvelSession session;
  session.initialize(0, server, "admin");
  CCatalogerManager::setMaxCatalogers(1);
  std::vector<uerError> errors;
  Status st;
  // The result is the number of files cataloged, here all three; the status and the error list
  // report separately.
  EXPECT_EQ(CCatalogerManager::catalogAsset(server, &session, "Inbox", text, "", nullptr, nullptr, -1, nullptr, &errors,
                                            &st),
            3);
  EXPECT_TRUE(st.isOk()) << st.message();
  EXPECT_TRUE(errors.empty());
  EXPECT_EQ(CCatalogerManager::runningCatalogers(), 0);
  {
    // Opens the file in the server's folder directly, to count what was really stored without
    // going through the server.
    std::unique_ptr<Catalog> inbox;
    ASSERT_OK(Catalog::open(folder_ + "/Inbox.ccf", {}, &inbox));
    EXPECT_EQ(inbox->records().count(), 3);
  }
  CQuorvelSession local;
  local.initialize(0, nullptr, "admin");
  // The session has to belong to the server that is passed; this one has none, so nothing is
  // cataloged.
  EXPECT_EQ(CCatalogerManager::catalogAsset(server, &local, "Inbox", text, "", nullptr, nullptr, -1, nullptr, nullptr,
                                            &st),
            0);
  EXPECT_EQ(st.code(), Error::AccessDenied);
  CCatalogerManager::closeCatalogers();
  server->Release();
}

// While the one cataloger allowed is busy, a request waits at most the
// channel's limit and then fails, cataloging nothing; with a cataloger free
// the limit changes nothing.
TEST_F(ServerTest, AWaitForAFreeCatalogerEndsAtItsLimit) {
  CServer* server = nullptr;
  ASSERT_OK(CServer::connectToServer("Studio", "admin", kAdminPassword, &server));
  ASSERT_OK(server->newServerCatalog("Inbox"));
  ASSERT_OK(server->newServerCatalog("Later"));  // the busy run holds the lock of its own catalog
  fs::create_directories(dir_ / "drop");
  std::ofstream(dir_ / "drop" / "held.txt") << "held";
  std::ofstream(dir_ / "drop" / "late.txt") << "late";
  CQuorvelSession session;
  session.initialize(0, server, "admin");
  CCatalogerManager::setMaxCatalogers(1);

  // Handshake between the test and the cataloging thread, guarded by the lock: the callback sets
  // holding, the test sets released.
  struct Hold {
    std::mutex lock;
    std::condition_variable changed;
    bool holding = false, released = false;
  } hold;
  // The callback captures nothing and finds the handshake through its context pointer. While it
  // waits, its run stays unfinished and keeps the only cataloger occupied.
  AssetProcessedCallback wait = [](CCatalogCollection*, assetProcessingMethod, const char*, int32_t, long, long, void* context) {
    auto* h = static_cast<Hold*>(context);
    std::unique_lock<std::mutex> g(h->lock);
    h->holding = true;
    h->changed.notify_all();
    // The condition is checked again at each wake-up, so a spurious wake does not end the wait,
    // and a release that came earlier is not missed.
    h->changed.wait(g, [h] { return h->released; });
  };
  std::atomic<bool> busyDone{false};
  std::thread busy([&] {
    Status st;
    CCatalogerManager::catalogAsset(server, &session, "Inbox", (dir_ / "drop" / "held.txt").string() + "\n", "", wait, &hold,
                                    -1, nullptr, nullptr, &st);
    busyDone = true;
  });
  {
    // Going on before the callback has started could let the second request take the free
    // cataloger, and nothing would be tested.
    std::unique_lock<std::mutex> g(hold.lock);
    ASSERT_TRUE(hold.changed.wait_for(g, std::chrono::seconds(60), [&] { return hold.holding; }));
  }
  ASSERT_EQ(CCatalogerChannel::setReadTimeout(1), 1);
  EXPECT_EQ(CCatalogerChannel::getReadTimeout(), 1u);
  const std::string late = (dir_ / "drop" / "late.txt").string() + "\n";
  Status st;
  EXPECT_EQ(CCatalogerManager::catalogAsset(server, &session, "Later", late, "", nullptr, nullptr, -1, nullptr, nullptr, &st), 0);
  EXPECT_EQ(st.code(), Error::Locked);
  EXPECT_NE(st.message().find("no cataloger became free within 1 ms"), std::string::npos) << st.message();
  {
    // The first run can only go on once released is set; until then the failed request above had
    // no chance of a free cataloger.
    std::lock_guard<std::mutex> g(hold.lock);
    hold.released = true;
    hold.changed.notify_all();
  }
  // The run ends by closing its catalog on this, the main thread.
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       !busyDone && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
    cthRunPendingActions();
  // Joining without the loop before it would deadlock: this thread would wait for the run while
  // the run waits for an action on this thread.
  busy.join();
  // The limit of 1 ms still applies, yet the same request now succeeds because the cataloger is
  // free.
  EXPECT_EQ(CCatalogerManager::catalogAsset(server, &session, "Later", late, "", nullptr, nullptr, -1, nullptr, nullptr, &st), 1)
      << st.message();
  {
    std::unique_ptr<Catalog> later;
    ASSERT_OK(Catalog::open(folder_ + "/Later.ccf", {}, &later));
    EXPECT_EQ(later->records().count(), 1) << "the late file, once";
  }
  // Both settings are static and would otherwise carry over to later tests in the same process.
  CCatalogerChannel::setReadTimeout(0);
  CCatalogerManager::setMaxCatalogers(4);
  CCatalogerManager::closeCatalogers();
  server->Release();
}

TEST_F(ServerTest, DamagedCollectionFilesAreRefused) {
  CQuorvelSession session;
  session.initialize(0, nullptr, "x");
  CSuperCollection* out = nullptr;
  std::string p = (dir_ / "bad.qcol").string();
  // The explicit length of 15 keeps the bytes behind the first zero; without it the string would
  // end after five bytes.
  for (const std::string& bytes : {std::string("QCOL"), std::string("QCOL\1\0\0\0\xff\0\0\0abc", 15),
                                   std::string("nothing of ours at all")}) {
    std::ofstream(p, std::ios::binary) << bytes;
    Status st = CCollectionFile::LoadUnicode(p, &session, nullptr, &out, nullptr);
    EXPECT_EQ(st.code(), Error::NotACatalog) << st.message();
    EXPECT_EQ(out, nullptr);
  }
  // A missing file has its own code, so a caller can tell it from a damaged one.
  EXPECT_EQ(CCollectionFile::LoadUnicode((dir_ / "missing.qcol").string(), &session, nullptr, &out, nullptr).code(),
            Error::FileNotFound);
  CCollectionSpec settings;
  EXPECT_FALSE(settings.convertFromPack(CPack::list()));
}

}  // namespace
}  // namespace qcore::test

namespace qcore::test {
namespace {

TEST_F(ServerTest, TheConnectionManagerMarksAConnectionWhoseServerWentAway) {
  const std::string other = (dir_ / "other").string();
  ASSERT_OK(LocalFolderServer::create(other, "admin", kAdminPassword));
  ASSERT_EQ(CServer::setServerLocation("Other", other.c_str()), 1);
  CServer* studio = nullptr;
  CServer* gone = nullptr;
  ASSERT_OK(CServer::connectToServer("Studio", "user", kUserPassword, &studio));
  ASSERT_OK(CServer::connectToServer("Other", "admin", kAdminPassword, &gone));
  CConnectionManager& manager = CConnectionManager::instance();
  // The manager is shared by the whole process, so this count also relies on earlier tests having
  // released their servers.
  EXPECT_EQ(manager.count(), 2);
  // With an interval of zero the next round is due at once, so the test needs no waiting.
  manager.setInterval(std::chrono::milliseconds(0));
  fs::remove_all(other);
  EXPECT_EQ(manager.isIdle(), 0) << "a round is due";
  // One connection a step: the round ends with the second.
  EXPECT_EQ(manager.idleStep(0), 0);
  EXPECT_EQ(manager.idleStep(0), 1);
  // Only the connection whose folder was removed is marked; it stays in the manager until it is
  // released.
  EXPECT_EQ(studio->getIsConnected(), 1);
  EXPECT_EQ(gone->getIsConnected(), 0);
  manager.setInterval(std::chrono::hours(1));
  EXPECT_EQ(manager.isIdle(), 1) << "not again before the interval passed";
  gone->Release();
  EXPECT_EQ(manager.count(), 1) << "a connection leaves the manager as it goes";
  studio->Release();
  EXPECT_EQ(manager.count(), 0);
  EXPECT_EQ(manager.isIdle(), 1);
  // The interval belongs to the shared manager, so the hour set above must not stay behind.
  manager.setInterval(std::chrono::milliseconds(5000));
}

}  // namespace
}  // namespace qcore::test
