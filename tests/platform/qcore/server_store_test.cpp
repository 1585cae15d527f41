// A server on PostgreSQL: its catalog list (make, restore from a catalog
// file, remove, flags), its users as the server's own roles, and what the
// server itself refuses a user who is no administrator.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "platform/orvik/pack.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/pg/pq_library.h"
#include "platform/qcore/query.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_databases.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/standard_fields.h"
#include "tests/platform/qcore/catalog_fixture.h"
#include "tests/platform/qcore/server_catalog.h"

namespace qcore::test {
namespace {

// Each test works on server settings built from a name of its own, while the PostgreSQL cluster
// behind them is shared. SetUp makes the administrator role "chief"; the tests then log in through
// loginAs and check results through the store, through the catalog hub, or from outside with psql,
// sqlite3 and the server's log.
class ServerStoreTest : public ::testing::Test {
 protected:
  // Without a cluster the skip returns from here and gtest does not run the test's body, so no
  // test has to check cluster_ for null. A failed ASSERT_OK ends the setup the same way.
  void SetUp() override {
    std::string why;
    cluster_ = quorvel::test::PgCluster::shared(&why);
    if (!cluster_) GTEST_SKIP() << "no PostgreSQL server for this test: " << why;
    // The counter lives as long as the process, so the tests get quorvel_server_1,
    // quorvel_server_2 and so on, and none meets the catalogs of an earlier one.
    static int next = 0;
    ASSERT_OK(testServer(*cluster_, &server_, "quorvel_server_" + std::to_string(++next)));
    // Roles belong to the whole cluster: this program's other tests use other names.
    ASSERT_OK(PgServerStore::setUp(server_, owner(), "chief", "chief's secret 1"));
  }
  PgLogin owner() const { return {cluster_->superuser(), cluster_->superPassword(), "quorvel-test"}; }

  // A function that returns a value cannot use gtest's ASSERT macros. A failed login therefore
  // marks the test as failed but still returns the store, not logged in, and the test runs on;
  // `who` is then filled from whatever login left in `w`.
  std::unique_ptr<PgServerStore> loginAs(const std::string& login, const std::string& password, ServerLogin* who = nullptr) {
    auto store = std::make_unique<PgServerStore>(server_);
    ServerLogin w;
    Status st = store->login(login, password, &w);
    EXPECT_TRUE(st.isOk()) << st.message();
    if (who) *who = w;
    return store;
  }

  // Reads the log of the whole cluster, not of one database. A file that cannot be opened gives an
  // empty string, so a caller that looks for the absence of a text must first find something it
  // expects there.
  std::string serverLog() const {
    std::ifstream in(cluster_->logPath());
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  quorvel::test::PgCluster* cluster_ = nullptr;
  PgServerSettings server_;
};

// Keeps the order of the list, so a comparison with the result checks the store's sorting as well
// as its names.
std::vector<std::string> namesOf(const std::vector<ServerCatalogInfo>& list) {
  std::vector<std::string> out;
  for (const auto& i : list) out.push_back(i.name);
  return out;
}

// libpq is loaded by the first connection, with every function the store
// calls; a missing library is named in the connection's error.
TEST(ClientLibraryTest, TheLibraryIsLoadedWholeAndAMissingOneIsNamed) {
  const PqLibrary& lib = pq();
  EXPECT_EQ(lib.error, "");
// The list macro applies this to each function name it holds, so a function added to
// QCORE_PQ_FUNCTIONS is checked here without a change to the test.
#define EXPECT_FOUND(name) EXPECT_NE(lib.name, nullptr) << #name;
  QCORE_PQ_FUNCTIONS(EXPECT_FOUND)
#undef EXPECT_FOUND
  const PqLibrary missing = pqLoad("libpq-quorvel-missing.so.5");
  // Only this wording is searched for; whatever else the error says is free to differ between
  // systems.
  EXPECT_NE(missing.error.find("the PostgreSQL client library libpq-quorvel-missing.so.5 cannot be loaded"), std::string::npos)
      << missing.error;
  EXPECT_EQ(missing.PQconnectdbParams, nullptr);
}

TEST_F(ServerStoreTest, CatalogsAreMadeListedFlaggedAndRemoved) {
  ServerLogin who;
  auto store = loginAs("chief", "chief's secret 1", &who);
  EXPECT_TRUE(who.isAdmin);
  // Names are values, never SQL: quotes and a statement inside one are just a name.
  const std::vector<std::string> names = {"Photos", "Bob's \"best\"; DROP SCHEMA quorvel CASCADE; --", "Archive"};
  for (const auto& n : names) ASSERT_OK(store->createCatalog(n, nullptr));
  // Neither refusal may leave a trace: the list compared next holds just the three names, in name
  // order and not in the order they were made.
  EXPECT_EQ(store->createCatalog("Photos", nullptr).code(), Error::AlreadyExists);
  EXPECT_EQ(store->createCatalog("", nullptr).code(), Error::InvalidArgument);
  EXPECT_EQ(namesOf(store->catalogs()),
            (std::vector<std::string>{"Archive", "Bob's \"best\"; DROP SCHEMA quorvel CASCADE; --", "Photos"}));

  ASSERT_OK(store->setCatalogFlags("Photos", kServerCatalogShared | kServerCatalogPublished));
  ASSERT_OK(store->setCatalogFlags("Archive", kServerCatalogShared));
  // The expected flags are plain numbers on purpose of comparison: Photos with both flags must
  // read 3, Archive with the shared flag alone 1, and the third catalog, never flagged, 0.
  for (const auto& info : store->catalogs())
    EXPECT_EQ(info.flags, info.name == "Photos" ? 3u : info.name == "Archive" ? 1u : 0u) << info.name;

  // The catalog opens by its location, once for every holder.
  int32_t a = 0, b = 0;
  // Both opens yield the same ID, but each counts as a holder. The release of `b` below gives back
  // one hold, and the catalog is still open through `a` when it is removed.
  ASSERT_OK(store->openCatalog("Photos", &a));
  ASSERT_OK(store->openCatalog("Photos", &b));
  EXPECT_EQ(a, b);
  Catalog* c = CatalogHub::instance().catalog(a);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->name(), "Photos");
  int32_t record = 0;
  ASSERT_OK(c->records().create(&record));
  CatalogHub::instance().release(b);
  // Removal does not wait for the remaining holder: the hub's entry is gone afterwards, which is
  // why `a` is never released. Pointers such as `c` must not be used from here on.
  ASSERT_OK(store->removeCatalog("Photos"));
  EXPECT_EQ(CatalogHub::instance().catalog(a), nullptr) << "removing the catalog closed it here";
  EXPECT_EQ(namesOf(store->catalogs()), (std::vector<std::string>{"Archive", names[1]}));
  EXPECT_EQ(store->removeCatalog("Photos").code(), Error::NotFound);
  EXPECT_EQ(store->openCatalog("Photos", &a).code(), Error::NotFound);
}

TEST_F(ServerStoreTest, ACatalogFileIsRestoredWithEveryRow) {
  auto dir = quorvel::test::freshDir("restore");
  const std::string path = (dir / "source.ccf").string();
  int32_t title = 0, pages = 0, picture = 0, cat = 0, sub = 0;
  std::vector<int32_t> records;
  {
    // The file's catalog lives only in this block, so it is destroyed, and the file let go, before
    // the server reads the same path.
    std::unique_ptr<Catalog> file;
    ASSERT_OK(Catalog::create(path, "Source", &file));
    NewField t{guidCreate(), FieldType::Text, "Title"}, p{guidCreate(), FieldType::Integer, "Pages"},
        pic{guidCreate(), FieldType::Binary, "Picture"};
    ASSERT_OK(file->fields().add(TableKind::Records, t, &title));
    ASSERT_OK(file->fields().add(TableKind::Records, p, &pages));
    ASSERT_OK(file->fields().add(TableKind::Records, pic, &picture));
    ASSERT_OK(file->categories().createPath("Photos/Summer", 0, &sub));
    ASSERT_OK(file->categories().create(0, "Drawings", 0, &cat));
    ASSERT_OK(file->users().addUser("ann", "ann's pass", 0, false, nullptr));
    // QCORE_TRY leaves the lambda with the first error, which makes the batch fail and the test
    // stop. Each row's values follow from its number: record 7 is "Record 7", has 21 pages, a
    // picture of bytes 7, 0, 255, and goes to `sub` because 7 is odd.
    ASSERT_OK(file->batch([&]() -> Status {
      for (int i = 0; i < 50; ++i) {
        int32_t r = 0;
        QCORE_TRY(file->records().create(&r));
        QCORE_TRY(file->records().setValue(TableKind::Records, r, title, "Record " + std::to_string(i)));
        QCORE_TRY(file->records().setValue(TableKind::Records, r, pages, int32_t{i * 3}));
        // The zero in the middle and the 255 at the end show up a copy that treats binary values
        // as text or stops at a zero byte.
        QCORE_TRY(file->records().setValue(TableKind::Records, r, picture, Bytes{uint8_t(i), 0, 255}));
        QCORE_TRY(file->categories().assign(r, i % 2 ? sub : cat));
        records.push_back(r);
      }
      return Status::ok();
    }));
    // A gap in the IDs stays a gap.
    ASSERT_OK(file->records().remove(records[10]));
    // The list must lose the same entry as the catalog, since it is compared with the restored IDs
    // as a whole. From here on index 10 stands for "Record 11".
    records.erase(records.begin() + 10);
  }
  auto store = loginAs("chief", "chief's secret 1");
  ASSERT_OK(store->addCatalogFile(path, "Restored", nullptr));
  EXPECT_EQ(store->addCatalogFile(path, "Restored", nullptr).code(), Error::AlreadyExists);
  const std::string notACatalog = (dir / "text.ccf").string();
  // The temporary stream is closed at the end of this statement, so the text is on disk before the
  // next line tries to restore it.
  std::ofstream(notACatalog) << "not a catalog";
  EXPECT_EQ(store->addCatalogFile(notACatalog, "Broken", nullptr).code(), Error::NotACatalog);
  EXPECT_EQ(namesOf(store->catalogs()), std::vector<std::string>{"Restored"}) << "a failed restore leaves nothing";

  int32_t id = 0;
  ASSERT_OK(store->openCatalog("Restored", &id));
  Catalog& c = *CatalogHub::instance().catalog(id);
  // "Restored" is the name in the server's list; the catalog keeps the name stored inside the
  // file, so the two differ here.
  EXPECT_EQ(c.name(), "Source");
  EXPECT_EQ(c.records().all(), records);
  for (size_t i = 0; i < records.size(); ++i) {
    // Turns an index back into the number the record was made with. Index 9 is record 9, but index
    // 10 is record 11, so 33 pages and category `sub` are expected there.
    const int n = static_cast<int>(i < 10 ? i : i + 1);
    Value v;
    ASSERT_OK(c.records().getValue(TableKind::Records, records[i], title, &v));
    EXPECT_EQ(v, Value(std::string("Record ") + std::to_string(n)));
    ASSERT_OK(c.records().getValue(TableKind::Records, records[i], pages, &v));
    EXPECT_EQ(v, Value(int32_t{n * 3}));
    ASSERT_OK(c.records().getValue(TableKind::Records, records[i], picture, &v));
    EXPECT_EQ(v, Value(Bytes{uint8_t(n), 0, 255}));
    EXPECT_EQ(c.categories().categoriesOf(records[i]), std::vector<int32_t>{n % 2 ? sub : cat});
  }
  Category summer;
  ASSERT_OK(c.categories().get(sub, &summer));
  EXPECT_EQ(summer.name, "Summer");
  EXPECT_NE(summer.parent, 0) << "the tree's links came over";
  UserContext ann;
  // This user belongs to the catalog and not to the server's roles: the login shows that the
  // stored password still verifies after the copy.
  ASSERT_OK(c.users().login("ann", "ann's pass", &ann));
  // New rows take IDs after the copied ones.
  int32_t next = 0;
  ASSERT_OK(c.records().create(&next));
  // records.back() is the highest copied ID. If the server's numbering did not start beyond the
  // copied rows, a new record could collide with one of them.
  EXPECT_GT(next, records.back());
  Query q;
  // Pages are 0, 3, 6, 9 and so on, so "less than 9" matches the first three records and leaves
  // out the fourth. The record just made has no page count and must not be found either.
  q.addField(Connector::And, pages, Operator::Less, int32_t{9});
  std::vector<int32_t> found;
  ASSERT_OK(qcRunQuery(c, q, &found));
  EXPECT_EQ(found, (std::vector<int32_t>{records[0], records[1], records[2]}));
  CatalogHub::instance().release(id);

  // Backed up, the server's catalog is a file that opens anywhere, with the same rows.
  const std::string backup = (dir / "backup.ccf").string();
  ASSERT_OK(store->backupCatalog("Restored", backup));
  EXPECT_EQ(store->backupCatalog("Restored", backup).code(), Error::FileExists) << "a file there is kept";
  // The sqlite3 program reads the backup independently of the catalog code. popen starts a shell,
  // so it succeeds even where sqlite3 is not installed; that case shows as empty output in the
  // comparison of the counts.
  FILE* out = ::popen(("sqlite3 -readonly '" + backup +
                       "' 'SELECT count(*) FROM AssetRecords; SELECT count(*) FROM RecordCategoryRelations;'")
                          .c_str(),
                      "r");
  ASSERT_NE(out, nullptr);
  char line[64] = {};
  std::string counts;
  while (std::fgets(line, sizeof line, out)) counts += line;
  ::pclose(out);
  // 49 copied records and the one made on the server give 50. The new one was never assigned to a
  // category, so there are 49 relations.
  EXPECT_EQ(counts, std::to_string(records.size() + 1) + "\n" + std::to_string(records.size()) + "\n");
  std::unique_ptr<Catalog> copy;
  ASSERT_OK(Catalog::open(backup, {}, &copy));
  EXPECT_EQ(copy->name(), "Source");
  std::vector<int32_t> all = records;
  // The new record has the highest ID, so it belongs at the end of the expected list.
  all.push_back(next);
  EXPECT_EQ(copy->records().all(), all);
  for (size_t i = 0; i < records.size(); ++i) {
    const int n = static_cast<int>(i < 10 ? i : i + 1);
    Value v;
    ASSERT_OK(copy->records().getValue(TableKind::Records, records[i], title, &v));
    EXPECT_EQ(v, Value(std::string("Record ") + std::to_string(n)));
    ASSERT_OK(copy->records().getValue(TableKind::Records, records[i], picture, &v));
    EXPECT_EQ(v, Value(Bytes{uint8_t(n), 0, 255}));
  }
  // Uses the ID from the source file: categories keep their IDs through both the restore and the
  // backup.
  ASSERT_OK(copy->categories().get(sub, &summer));
  EXPECT_NE(summer.parent, 0);
  ASSERT_OK(copy->users().login("ann", "ann's pass", &ann));
  ASSERT_OK(copy->checkIntegrity());
}

// PostgreSQL's texts cannot hold a NUL character, and libpq would pass one
// cut: every path refuses such a text whole, and nothing of it (no prefix)
// reaches the server, as psql reads it there.
TEST_F(ServerStoreTest, ATextWithANulIsRefusedWholeOnEveryPath) {
  using namespace std::string_literals;
  // The s suffix takes the literal's length and keeps all seven characters. A string built from
  // the bare pointer would end at "abc", and the test would check nothing.
  const std::string nul = "abc\0xyz"s;
  // Runs one query as the superuser and returns the bare value without its final newlines. The
  // query stands between double quotes in a shell command, so it must not hold characters that the
  // shell interprets there. psql's errors go to stderr, so a failed query reads as an empty
  // string.
  auto psql = [&](const std::string& sql) {
    setenv("PGPASSWORD", cluster_->superPassword().c_str(), 1);
    FILE* out = ::popen((cluster_->binDir() + "/psql -X -A -t -q \"" + cluster_->conninfo(cluster_->superuser(), server_.database) +
                         "\" -c \"" + sql + "\"").c_str(), "r");
    std::string text;
    char buffer[4096];
    while (out && std::fgets(buffer, sizeof buffer, out)) text += buffer;
    if (out) ::pclose(out);
    // libpq reads this variable too, so it must not stay set for the connections this process
    // opens itself.
    unsetenv("PGPASSWORD");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  auto chief = loginAs("chief", "chief's secret 1");
  ASSERT_OK(chief->createCatalog("Plain", nullptr));
  int32_t id = 0;
  ASSERT_OK(chief->openCatalog("Plain", &id));
  Catalog& c = *CatalogHub::instance().catalog(id);
  const FieldDef* name = c.fields().byUid(TableKind::Records, kFieldRecordName);
  ASSERT_NE(name, nullptr);
  NewField t{guidCreate(), FieldType::Text, "Note"};
  int32_t note = 0;
  ASSERT_OK(c.fields().add(TableKind::Records, t, &note));
  int32_t record = 0;
  ASSERT_OK(c.records().create(&record));
  // A local catalog holds such a text; restoring it on the server is refused.
  auto dir = quorvel::test::freshDir("nul");
  const std::string file = (dir / "nul.ccf").string();
  {
    std::unique_ptr<Catalog> local;
    ASSERT_OK(Catalog::create(file, "Local", &local));
    int32_t r = 0, f = 0;
    NewField lt{guidCreate(), FieldType::Text, "Note"};
    ASSERT_OK(local->fields().add(TableKind::Records, lt, &f));
    ASSERT_OK(local->records().create(&r));
    ASSERT_OK(local->records().setValue(TableKind::Records, r, f, nul));
    Value back;
    ASSERT_OK(local->records().getValue(TableKind::Records, r, f, &back));
    // Proves the source file really holds the NUL, so that the refused restore below is due to the
    // text and not to a file that had already lost it.
    ASSERT_EQ(back, Value(nul)) << "the file keeps it whole";
  }
  struct Case {
    const char* path;
    std::function<Status()> run;
    Error code;
  };
  // Takes the failing logins, so that `chief` stays logged in for the other cases.
  PgServerStore other(server_);
  // The lambdas capture by reference and run only in the loop below, in this order. A NUL in a
  // login or password at login counts as denied access; elsewhere it is an invalid argument.
  const std::vector<Case> cases = {
      {"catalog name", [&] { return chief->createCatalog(nul, nullptr); }, Error::InvalidArgument},
      {"login of a new user", [&] { return chief->addUser(nul, "pass word", false); }, Error::InvalidArgument},
      {"password of a new user", [&] { return chief->addUser("nina", nul, false); }, Error::InvalidArgument},
      {"password set", [&] { return chief->setUserPassword("chief", nul); }, Error::InvalidArgument},
      {"login", [&] { return other.login(nul, "chief's secret 1", nullptr); }, Error::AccessDenied},
      {"password at login", [&] { return other.login("chief", "chief's secret 1\0more"s, nullptr); }, Error::AccessDenied},
      {"record name", [&] { return c.records().setValue(TableKind::Records, record, name->shortId, nul); }, Error::InvalidArgument},
      {"value", [&] { return c.records().setValue(TableKind::Records, record, note, nul); }, Error::InvalidArgument},
      {"restore", [&] { return chief->addCatalogFile(file, "Restored", nullptr); }, Error::InvalidArgument},
  };
  for (const Case& k : cases) {
    Status st = k.run();
    EXPECT_EQ(st.code(), k.code) << k.path << ": " << st.message();
    // The code alone could come from another cause, such as a wrong password. The word in the
    // message ties the refusal to the character.
    EXPECT_NE(st.message().find("NUL"), std::string::npos) << k.path << ": " << st.message();
  }
  // A password that matches up to the NUL logs in as nothing: the password
  // differs after it. The real one still works.
  EXPECT_FALSE(other.login("chief", "chief's secret 1\0"s, nullptr));
  EXPECT_OK(other.login("chief", "chief's secret 1", nullptr));
  // Nothing of any of them is on the server, cut or whole.
  EXPECT_EQ(psql("SELECT string_agg(name, ',' ORDER BY name) FROM quorvel.catalogs"), "Plain");
  const std::string values = "catalog_" + psql("SELECT id FROM quorvel.catalogs WHERE name = 'Plain'") + ".recordvalues";
  // "abc" is what a cut login would have become. "nina" is a valid login whose password was
  // refused, so a role without a password must not be left behind either.
  EXPECT_EQ(psql("SELECT count(*) FROM pg_roles WHERE rolname IN ('abc', 'nina')"), "0");
  EXPECT_EQ(psql("SELECT count(*) FROM " + values + " WHERE value_text LIKE 'abc%'"), "0");
  // The catalog goes on with texts it can keep.
  EXPECT_OK(c.records().setValue(TableKind::Records, record, note, std::string("abc xyz")));
  // The same table and pattern now find a row, which shows that the count of 0 above was not due
  // to looking in the wrong place.
  EXPECT_EQ(psql("SELECT value_text FROM " + values + " WHERE value_text LIKE 'abc%'"), "abc xyz");
  CatalogHub::instance().release(id);
}

TEST_F(ServerStoreTest, UsersAreRolesAndTheServerRefusesWhatTheyMayNotDo) {
  auto chief = loginAs("chief", "chief's secret 1");
  ASSERT_OK(chief->addUser("dora", "dora's first", false));
  EXPECT_EQ(chief->addUser("dora", "again", false).code(), Error::AlreadyExists);
  ASSERT_OK(chief->createCatalog("Shared", nullptr));

  PgServerStore wrong(server_);
  // A wrong password and an unknown login give the same code, so the code does not tell a caller
  // which logins exist.
  EXPECT_EQ(wrong.login("dora", "not hers", nullptr).code(), Error::AccessDenied);
  EXPECT_EQ(wrong.login("nobody", "dora's first", nullptr).code(), Error::AccessDenied);

  ServerLogin who;
  auto dora = loginAs("dora", "dora's first", &who);
  EXPECT_FALSE(who.isAdmin);
  EXPECT_EQ(namesOf(dora->catalogs()), std::vector<std::string>{"Shared"});
  int32_t id = 0;
  ASSERT_OK(dora->openCatalog("Shared", &id));
  int32_t record = 0;
  EXPECT_OK(CatalogHub::instance().catalog(id)->records().create(&record));  // a user changes a catalog's rows
  CatalogHub::instance().release(id);
  // Through the client …
  EXPECT_EQ(dora->createCatalog("Mine", nullptr).code(), Error::AccessDenied);
  EXPECT_EQ(dora->removeCatalog("Shared").code(), Error::AccessDenied);
  EXPECT_EQ(dora->addUser("eve", "eve's", false).code(), Error::AccessDenied);
  EXPECT_EQ(dora->removeUser("chief").code(), Error::AccessDenied);
  EXPECT_EQ(dora->setCatalogFlags("Shared", 3).code(), Error::AccessDenied);
  // … and by SQL of her own, as that role.
  PgConnection direct;
  // This connection bypasses the store and its checks, so each refusal below comes from the rights
  // of the role in PostgreSQL. Every statement runs on its own, outside a transaction, and one
  // failure does not affect the next.
  ASSERT_OK(direct.connect(server_, {"dora", "dora's first", "direct"}));
  for (const char* sql : {"INSERT INTO quorvel.catalogs(name) VALUES('Mine')", "DELETE FROM quorvel.catalogs",
                          "CREATE SCHEMA catalog_999", "DROP SCHEMA catalog_1 CASCADE", "CREATE ROLE eve LOGIN",
                          "DROP ROLE chief", "GRANT quorvel_admin TO dora", "ALTER ROLE chief PASSWORD NULL"}) {
    Status st = direct.exec(sql);
    EXPECT_EQ(st.code(), Error::AccessDenied) << sql << ": " << st.message();
  }
  EXPECT_EQ(namesOf(chief->catalogs()), std::vector<std::string>{"Shared"});
  // The role can be removed although `direct` is still connected as it.
  EXPECT_OK(chief->removeUser("dora"));
}

TEST_F(ServerStoreTest, APasswordChangeKeepsTheClearPasswordOffTheServer) {
  auto chief = loginAs("chief", "chief's secret 1");
  ASSERT_OK(chief->addUser("fred", "Fr3d-Old-Clear", false));
  auto fred = loginAs("fred", "Fr3d-Old-Clear");
  EXPECT_EQ(fred->changePassword("fred", "wrong old", "Fr3d-New-Clear").code(), Error::AccessDenied);
  // The old password given is the right one for chief; it is refused because fred may change only
  // his own.
  EXPECT_EQ(fred->changePassword("chief", "chief's secret 1", "taken over").code(), Error::AccessDenied);
  EXPECT_EQ(fred->changePassword("fred", "Fr3d-Old-Clear", "").code(), Error::InvalidArgument);
  ASSERT_OK(fred->changePassword("fred", "Fr3d-Old-Clear", "Fr3d-New-Clear"));
  PgServerStore again(server_);
  EXPECT_EQ(again.login("fred", "Fr3d-Old-Clear", nullptr).code(), Error::AccessDenied);
  EXPECT_OK(again.login("fred", "Fr3d-New-Clear", nullptr));
  // The server logs every statement; no password of these is among them.
  const std::string log = serverLog();
  // Finding the statement proves that the log is readable and does record password changes.
  // Without this, the searches below would also pass on an empty log.
  ASSERT_NE(log.find("ALTER ROLE CURRENT_USER PASSWORD"), std::string::npos) << "the change was logged";
  for (const char* clear : {"Fr3d-Old-Clear", "Fr3d-New-Clear", "chief's secret 1"})
    EXPECT_EQ(log.find(clear), std::string::npos) << clear;
}

TEST_F(ServerStoreTest, AServerNameLeadsTheClientToTheServersCatalogs) {
  PgServerSettings settings = server_;
  ASSERT_EQ(CServer::setPgServer("Pg Studio", settings), 1);
  CServer* admin = nullptr;
  // A failed connection must leave the pointer null, as there is no server object to release.
  EXPECT_EQ(CServer::connectToServer("Pg Studio", "chief", "guess", &admin).code(), Error::AccessDenied);
  EXPECT_EQ(admin, nullptr);
  ASSERT_OK(CServer::connectToServer("Pg Studio", "chief", "chief's secret 1", &admin));
  EXPECT_EQ(admin->getIsAdministrator(), 1);
  ASSERT_OK(admin->newServerCatalog("Press"));
  ASSERT_OK(admin->store().addUser("gus", "gus's pass", false));
  const int32_t press = admin->getServerCatalogs().getServerCatalog("Press")->getID();
  IServerDatabases databases(admin);
  int32_t made = 0;
  ASSERT_OK(databases.createDatabase(&made));
  std::string name;
  ASSERT_OK(databases.nameOf(made, &name));
  EXPECT_EQ(name, kNewServerCatalogName);
  ASSERT_OK(databases.setOption(1, press, false));
  // Starts as the opposite of the expected answer, so a getOption that succeeds without writing
  // its result is noticed.
  bool on = true;
  ASSERT_OK(databases.getOption(1, press, &on));
  EXPECT_FALSE(on);
  ASSERT_OK(databases.reregisterDatabase(press));

  CServer* user = nullptr;
  ASSERT_OK(CServer::connectToServer("Pg Studio", "gus", "gus's pass", &user));
  EXPECT_EQ(user->getIsAdministrator(), 0);
  EXPECT_EQ(user->newServerCatalog("Mine").code(), Error::AccessDenied);
  CQuorvelSession session;
  session.initialize(0, user, "gus");
  CSuperCollection* c = user->getEmptySuperCollection(&session);
  ASSERT_NE(c, nullptr);
  // The same call succeeds once option 1 is set again below, so that option alone decides here.
  // The count of 1 afterwards also shows that the refused open added nothing to the collection.
  EXPECT_EQ(user->openServerCatalog("Press", c, nullptr).code(), Error::AccessDenied) << "closed to users";
  ASSERT_OK(databases.setOption(1, press, true));
  int32_t id = 0;
  ASSERT_OK(user->openServerCatalog("Press", c, &id));
  EXPECT_EQ(c->countCatalogs(), 1);
  EXPECT_EQ(c->getIndCatalog(0)->getServerCatalogName(), "Press");
  Catalog* catalog = CatalogHub::instance().catalog(id);
  ASSERT_NE(catalog, nullptr);
  // The opened catalog carries its ID in the server's list as a text setting, which leads from the
  // catalog back to its entry.
  EXPECT_EQ(catalog->setting(kSettingServerCatalogId), std::to_string(press));
  c->Release();
  user->Release();
  // `databases` was built on `admin`, so its last call comes before admin is released.
  ASSERT_OK(databases.removeDatabase(made));
  admin->Release();
}

TEST_F(ServerStoreTest, BothServersAnswerServerInfoAndRefuseEveryOtherMessage) {
  auto dir = quorvel::test::freshDir("messages");
  const std::string folder = (dir / "server").string();
  ASSERT_OK(LocalFolderServer::create(folder, "admin", "pw"));
  LocalFolderServer local(folder);
  auto server = loginAs("chief", "chief's secret 1");
  struct Case {
    ServerStore* store;
    const char* kind;
    const char* version;
  };
  // The version is compared by its beginning only: "PostgreSQL 1" accepts any major version from
  // 10 to 19.
  for (const Case& k : {Case{&local, "folder", "catalog schema"}, Case{server.get(), "postgresql", "PostgreSQL 1"}}) {
    std::vector<uint8_t> reply;
    ASSERT_OK(k.store->message("Studio", "ServerInfo", {}, &reply));
    CPack info;
    ASSERT_TRUE(info.unflatten(reply.data(), reply.size()));
    std::u16string name, kind, version;
    ASSERT_TRUE(info.getUString(::fourCC("name"), name) && info.getUString(::fourCC("kind"), kind) &&
                info.getUString(::fourCC("vers"), version));
    EXPECT_EQ(name, u"Studio");
    EXPECT_EQ(CXString(kind.c_str()).getUTF8(), k.kind);
    EXPECT_EQ(CXString(version.c_str()).getUTF8().rfind(k.version, 0), 0u) << CXString(version.c_str()).getUTF8();
    const uint8_t data[] = {1, 2, 3};
    // Message names must match exactly: other letter case, a trailing blank and an empty name are
    // refused like an unknown one.
    for (const char* other : {"serverinfo", "ServerInfo ", "", "DROP SCHEMA quorvel CASCADE", "ListUsers"}) {
      // The marker byte makes an untouched reply visible. An empty vector could not be told from
      // one that the refusal had cleared.
      reply.assign(1, 0xEE);
      EXPECT_EQ(k.store->message("Studio", other, data, &reply).code(), Error::InvalidArgument) << other;
      EXPECT_EQ(reply, std::vector<uint8_t>{0xEE}) << "no reply to a refused message";
    }
  }
  // Had the message text been run as SQL, the schema would be gone and this query would have no
  // table to read.
  EXPECT_NE(server->control()->exec("SELECT 1 FROM quorvel.catalogs").code(), Error::Storage) << "nothing was run";
}

}  // namespace
}  // namespace qcore::test
