// Two clients of one server catalog: one adds, renames and dies; the other
// edits meanwhile, hears the first one's commits in order without reopening,
// and goes on; after a restart of the server the notices come again; a
// change of the field definitions waits for another client's. And the
// notice payload's own rules.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#include "platform/orvik/thread_action.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/pg/pg_notices.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/standard_fields.h"
#include "tests/platform/qcore/catalog_fixture.h"
#include "tests/platform/qcore/server_catalog.h"

namespace qcore::test {
namespace {

using Clock = std::chrono::steady_clock;

TEST(NoticePayload, WritesAndReadsChangesAndBecomesAReloadPastItsLimit) {
  const std::vector<CatalogChange> changes = {
      {ChangeKind::RecordAdded, 1}, {ChangeKind::CategoryRenamed, 2147483647}, {ChangeKind::CatalogReloaded, 0}};
  CatalogNotice n;
  ASSERT_TRUE(pgReadNotice(pgNoticePayload("me:1:2", changes), &n));
  EXPECT_EQ(n.sender, "me:1:2");
  EXPECT_FALSE(n.reload);
  EXPECT_EQ(n.changes, changes);
  // The limit: a list whose text is exactly that long passes, one byte more is a reload.
  std::vector<CatalogChange> many;
  while (kPgNoticeMaxPayload - pgNoticePayload("s", many).size() > 13) many.push_back({ChangeKind::RecordChanged, 12345});
  // 6 to 13 bytes are left: " 1:" and an ID of as many digits as fill them.
  const size_t room = kPgNoticeMaxPayload - pgNoticePayload("s", many).size();
  int32_t last = 1;
  for (size_t d = 4; d < room; ++d) last *= 10;
  many.push_back({ChangeKind::RecordChanged, last});
  ASSERT_EQ(pgNoticePayload("s", many).size(), kPgNoticeMaxPayload);
  ASSERT_TRUE(pgReadNotice(pgNoticePayload("s", many), &n));
  EXPECT_FALSE(n.reload);
  EXPECT_EQ(n.changes.size(), many.size());
  many.back().id = last < 1000000000 ? last * 10 : -last;
  EXPECT_EQ(pgNoticePayload("s", many), "quorvel1 s reload");
  ASSERT_TRUE(pgReadNotice(pgNoticePayload("s", many), &n));
  EXPECT_TRUE(n.reload);
  EXPECT_TRUE(n.changes.empty());
  // Anything else is no notice of ours.
  for (const char* bad : {"", "quorvel1", "quorvel1 ", "quorvel2 s 0:1", "quorvel1 s 0:", "quorvel1 s :1",
                          "quorvel1 s 0:1 ", "quorvel1 s 11:1", "quorvel1 s -1:1", "quorvel1 s 0:2147483648",
                          "quorvel1 s 0:1x", "quorvel1 s reload 0:1", "quorvel1 s 0;1"})
    EXPECT_FALSE(pgReadNotice(bad, &n)) << '"' << bad << '"';
  EXPECT_TRUE(pgReadNotice("quorvel1 s 10:1", &n)) << "the last kind";
  EXPECT_TRUE(pgReadNotice("quorvel1 s 0:-2147483648", &n)) << "the lowest ID";
}

// Collects what the hub hands to a catalog's listeners.
class Heard : public CatalogListener {
 public:
  void catalogChanged(int32_t, const std::vector<CatalogChange>& changes) override {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& c : changes) changes_.push_back(c);
    cv_.notify_all();
  }
  void catalogClosing(int32_t) override {}
  // Waits until `done` holds for what was heard, for at most a minute,
  // running the main thread's actions meanwhile (notices arrive through them).
  bool waitFor(const std::function<bool(const std::vector<CatalogChange>&)>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (Clock::now() < deadline) {
      cthRunPendingActions();
      std::unique_lock<std::mutex> g(lock_);
      if (cv_.wait_for(g, std::chrono::milliseconds(20), [&] { return done(changes_); })) return true;
    }
    return false;
  }
  std::vector<CatalogChange> all() {
    std::lock_guard<std::mutex> g(lock_);
    return changes_;
  }

 private:
  std::mutex lock_;
  std::condition_variable cv_;
  std::vector<CatalogChange> changes_;
};

size_t countOf(const std::vector<CatalogChange>& changes, ChangeKind kind) {
  return static_cast<size_t>(std::count_if(changes.begin(), changes.end(), [&](const auto& c) { return c.kind == kind; }));
}

// Waits for a byte from a child, for at most a minute; false when none comes.
bool readSignal(int fd) {
  pollfd p{fd, POLLIN, 0};
  char c = 0;
  return ::poll(&p, 1, 60000) == 1 && ::read(fd, &c, 1) == 1;
}

// A child process that is killed when the test ends early.
struct ChildGuard {
  pid_t pid;
  ~ChildGuard() {
    int status = 0;
    if (pid > 0 && ::waitpid(pid, &status, WNOHANG) == 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
    }
  }
};

class ServerNoticesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    cluster_ = quorvel::test::PgCluster::shared(&why);
    if (!cluster_) GTEST_SKIP() << "no PostgreSQL server for this test: " << why;
    static int next = 0;
    ASSERT_OK(testServer(*cluster_, &server_, "quorvel_notices_" + std::to_string(++next)));
    ASSERT_OK(PgServerStore::setUp(server_, {cluster_->superuser(), cluster_->superPassword(), "test"}, "keeper", "k1"));
    PgServerStore chief(server_);
    ASSERT_OK(chief.login("keeper", "k1", nullptr));
    // Roles belong to the cluster: the suite's earlier tests made them already.
    for (const auto& [login, password] : {std::pair{"anna", "a1"}, std::pair{"bert", "b1"}}) {
      Status st = chief.addUser(login, password, false);
      ASSERT_TRUE(st || st.code() == Error::AlreadyExists) << st.message();
    }
    ASSERT_OK(chief.createCatalog("Shared", nullptr));
    catalogId_ = chief.catalogs().front().id;
  }

  // What psql, as the cluster's owner, prints for a query on the catalog.
  std::string psql(const std::string& sql) {
    setenv("PGPASSWORD", cluster_->superPassword().c_str(), 1);
    const std::string command = cluster_->binDir() + "/psql -X -A -t -q \"" + cluster_->conninfo(cluster_->superuser(), server_.database) +
                                "\" -c \"SET search_path TO " + pgCatalogSchema(catalogId_) + "\" -c \"" + sql + "\"";
    FILE* out = ::popen(command.c_str(), "r");
    std::string text;
    char buffer[4096];
    while (out && std::fgets(buffer, sizeof buffer, out)) text += buffer;
    if (out) ::pclose(out);
    unsetenv("PGPASSWORD");
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

  quorvel::test::PgCluster* cluster_ = nullptr;
  PgServerSettings server_;
  int32_t catalogId_ = 0;
};

TEST_F(ServerNoticesTest, AnotherClientsCommitsArriveInOrderAndADeadClientLeavesNothingHalfDone) {
  // B makes the catalog's first rows; A adds to them in a process of its own.
  PgServerStore b(server_);
  ASSERT_OK(b.login("bert", "b1", nullptr));
  int32_t id = 0;
  ASSERT_OK(b.openCatalog("Shared", &id));
  Catalog& c = *CatalogHub::instance().catalog(id);
  const int32_t name = c.fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
  int32_t box = 0;
  std::vector<int32_t> mine;
  ASSERT_OK(c.categories().create(0, "Box", 0, &box));
  for (int i = 0; i < 20; ++i) {
    int32_t r = 0;
    ASSERT_OK(c.records().create(&r));
    mine.push_back(r);
  }
  Heard heard;
  CatalogHub::instance().addListener(id, &heard);

  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  // The child connects on its own; it shares nothing of this process's
  // connections, and this process has no other thread yet that it copies.
  auto client = [&](bool dieInBatch) -> pid_t {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    PgServerStore a(server_);
    int32_t aid = 0;
    if (!a.login("anna", "a1", nullptr) || !a.openCatalog("Shared", &aid)) _exit(2);
    Catalog& ac = *CatalogHub::instance().catalog(aid);
    const int32_t aname = ac.fields().byUid(TableKind::Records, kFieldRecordName)->shortId;
    if (::write(ready[1], "r", 1) != 1 || !readSignal(go[0])) _exit(3);
    for (int batch = 0; batch < 10; ++batch) {
      Status st = ac.batch([&]() -> Status {
        for (int i = 0; i < 100; ++i) {
          int32_t r = 0;
          QCORE_TRY(ac.records().create(&r));
          QCORE_TRY(ac.records().setValue(TableKind::Records, r, aname, "A " + std::to_string(batch * 100 + i)));
          if (dieInBatch && batch == 3 && i == 50) {
            // Half a batch is written: tell the parent, and wait for the end.
            if (::write(ready[1], "h", 1) != 1) _exit(4);
            readSignal(go[0]);
            _exit(7);
          }
        }
        return Status::ok();
      });
      if (!st) _exit(5);
    }
    if (!ac.categories().rename(box, "Crate")) _exit(6);
    _exit(0);
  };

  const pid_t a = client(false);
  ChildGuard guardA{a};
  ASSERT_TRUE(readSignal(ready[0])) << "the first client did not start";
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  // B edits its own records while A works.
  for (size_t i = 0; i < mine.size(); ++i)
    ASSERT_OK(c.records().setValue(TableKind::Records, mine[i], name, "B " + std::to_string(i)));
  int status = 0;
  ASSERT_EQ(::waitpid(a, &status, 0), a);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client failed with " << WEXITSTATUS(status);
  ASSERT_TRUE(heard.waitFor([](const auto& all) { return countOf(all, ChangeKind::CategoryRenamed) == 1; }))
      << "B heard " << heard.all().size() << " changes";
  // Every record A added, in the order of A's commits, then the rename; none of B's own.
  std::vector<int32_t> added;
  const auto all = heard.all();
  for (const auto& ch : all)
    if (ch.kind == ChangeKind::RecordAdded) added.push_back(ch.id);
  ASSERT_EQ(added.size(), 1000u);
  EXPECT_TRUE(std::is_sorted(added.begin(), added.end()));
  EXPECT_EQ(all.back(), (CatalogChange{ChangeKind::CategoryRenamed, box}));
  EXPECT_EQ(countOf(all, ChangeKind::RecordChanged), mine.size()) << "B's own changes, once each: a client skips its own notices";
  Category crate;
  ASSERT_OK(c.categories().get(box, &crate));
  EXPECT_EQ(crate.name, "Crate") << "B reads A's rename without reopening";
  // Both sets of edits are on the server, as another program reads them.
  EXPECT_EQ(psql("SELECT count(*) FROM assetrecords"), "1020");
  EXPECT_EQ(psql("SELECT count(*) FROM recordvalues WHERE value_text LIKE 'A %'"), "1000");
  EXPECT_EQ(psql("SELECT string_agg(value_text, ',' ORDER BY record_id) FROM recordvalues WHERE value_text LIKE 'B %'"),
            "B 0,B 1,B 2,B 3,B 4,B 5,B 6,B 7,B 8,B 9,B 10,B 11,B 12,B 13,B 14,B 15,B 16,B 17,B 18,B 19");

  // A second A dies in the middle of its fourth batch.
  const pid_t dying = client(true);
  ChildGuard guardDying{dying};
  ASSERT_TRUE(readSignal(ready[0])) << "the second client did not start";
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ASSERT_TRUE(readSignal(ready[0])) << "the second client did not reach its fourth batch";
  ::kill(dying, SIGKILL);
  ASSERT_EQ(::waitpid(dying, &status, 0), dying);
  EXPECT_EQ(psql("SELECT count(*) FROM assetrecords"), "1320") << "three whole batches, nothing of the fourth";
  EXPECT_EQ(psql("SELECT count(*) FROM recordvalues WHERE value_text LIKE 'A 3__'"), "100");
  // B goes on.
  int32_t after = 0;
  EXPECT_OK(c.records().create(&after));
  EXPECT_EQ(c.records().count(), 1321);
  CatalogHub::instance().removeListener(id, &heard);
  CatalogHub::instance().release(id);
  for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
}

TEST_F(ServerNoticesTest, UsersSeeWhoIsConnectedAndAnAdministratorEndsAConnection) {
  int go[2], ready[2];
  ASSERT_EQ(::pipe(go), 0);
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t a = ::fork();
  if (a == 0) {
    PgServerStore store(server_);
    int32_t id = 0;
    if (!store.login("anna", "a1", nullptr) || !store.openCatalog("Shared", &id)) _exit(2);
    Catalog& c = *CatalogHub::instance().catalog(id);
    if (::write(ready[1], "r", 1) != 1 || !readSignal(go[0])) _exit(3);
    int32_t r = 0;
    const Status cut = c.records().create(&r);
    if (cut || cut.message().find(kDisconnectedByAdministrator) == std::string::npos) _exit(4);
    if (!static_cast<PgConnection&>(c.db()).reconnect() || !c.records().create(&r)) _exit(5);
    _exit(0);
  }
  ChildGuard guard{a};
  ASSERT_TRUE(readSignal(ready[0])) << "the client did not start";
  PgServerStore bert(server_);
  ASSERT_OK(bert.login("bert", "b1", nullptr));
  std::vector<DatabaseConnection> list;
  ASSERT_OK(bert.activity()->connections(&list));
  const DatabaseConnection* anna = nullptr;
  for (const auto& c : list)
    if (c.login == "anna" && c.catalogId == catalogId_) anna = &c;
  ASSERT_NE(anna, nullptr) << "B lists A's connection to the catalog";
  EXPECT_FALSE(anna->host.empty());
  const int64_t process = anna->process;
  EXPECT_EQ(bert.activity()->disconnect(process).code(), Error::AccessDenied) << "only an administrator ends it";
  PgServerStore keeper(server_);
  ASSERT_OK(keeper.login("keeper", "k1", nullptr));
  ASSERT_OK(keeper.activity()->disconnect(process));
  EXPECT_EQ(keeper.activity()->disconnect(1).code(), Error::NotFound) << "no connection of the server";
  // The server ends it on its own time: A goes on once it is gone.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  bool gone = false;
  while (!gone && Clock::now() < deadline) {
    ASSERT_OK(keeper.activity()->connections(&list));
    gone = std::none_of(list.begin(), list.end(), [&](const auto& c) { return c.process == process; });
    if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ASSERT_TRUE(gone);
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ASSERT_EQ(::waitpid(a, &status, 0), a);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the client failed at step " << WEXITSTATUS(status);
  EXPECT_EQ(psql("SELECT count(*) FROM assetrecords"), "1") << "A's change after reconnecting landed";
  for (int fd : {go[0], go[1], ready[0], ready[1]}) ::close(fd);
}

// The listening connection is lost when the server restarts: it connects
// again by itself, the catalog is read again for what was missed, and the
// notices of other clients arrive as before.
TEST_F(ServerNoticesTest, NoticesArriveAgainAfterTheServerRestarts) {
  PgServerStore bert(server_);
  ASSERT_OK(bert.login("bert", "b1", nullptr));
  int32_t id = 0;
  ASSERT_OK(bert.openCatalog("Shared", &id));
  Heard heard;
  CatalogHub::instance().addListener(id, &heard);
  // Another client's notice, as psql sends it.
  auto notify = [&](int32_t record) {
    return psql("NOTIFY " + pgNoticeChannel(catalogId_) + ", 'quorvel1 other-client 0:" + std::to_string(record) + "'");
  };
  auto heardRecord = [](int32_t record) {
    return [record](const std::vector<CatalogChange>& all) {
      return std::any_of(all.begin(), all.end(),
                         [&](const CatalogChange& c) { return c.kind == ChangeKind::RecordAdded && c.id == record; });
    };
  };
  notify(101);
  ASSERT_TRUE(heard.waitFor(heardRecord(101))) << "the notice before the restart";
  std::string why;
  ASSERT_TRUE(cluster_->restart(&why)) << why;
  ASSERT_TRUE(heard.waitFor([](const std::vector<CatalogChange>& all) {
    return countOf(all, ChangeKind::CatalogReloaded) == 1;
  })) << "the catalog is read again once the listener is back";
  notify(102);
  ASSERT_TRUE(heard.waitFor(heardRecord(102))) << "the notice after the restart";
  EXPECT_EQ(countOf(heard.all(), ChangeKind::RecordAdded), 2u);
  CatalogHub::instance().removeListener(id, &heard);
  CatalogHub::instance().release(id);
}

// A change of the field definitions waits while another client changes
// them, and lands once that one commits.
TEST_F(ServerNoticesTest, AFieldDefinitionChangeWaitsForAnotherClientsChange) {
  PgServerStore bert(server_);
  ASSERT_OK(bert.login("bert", "b1", nullptr));
  int32_t id = 0;
  ASSERT_OK(bert.openCatalog("Shared", &id));
  // The other client: inside its change of the definitions.
  auto other = std::make_unique<PgConnection>();
  ASSERT_OK(other->connect(server_, {cluster_->superuser(), cluster_->superPassword(), "other client"}));
  ASSERT_OK(other->useSchema(pgCatalogSchema(catalogId_)));
  ASSERT_OK(other->exec("BEGIN"));
  ASSERT_OK(other->exec("SELECT pg_advisory_xact_lock(hashtext('quorvel.fields.' || current_schema()))"));
  std::atomic<bool> done{false};
  Status added;
  std::thread adder([&] {
    NewField f;
    f.uid = {0x5EED0001u, 0x1, 0x2, {3, 4, 5, 6, 7, 8, 9, 10}};
    f.type = FieldType::Integer;
    f.name = "Waited";
    int32_t field = 0;
    CatalogLock lock(id);
    added = CatalogHub::instance().catalog(id)->fields().add(TableKind::Records, f, &field);
    done = true;
  });
  // Polls the server until B waits on the lock.
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  std::string waiting;
  while (waiting != "1" && Clock::now() < deadline && !done) {
    waiting = psql("SELECT count(*) FROM pg_locks WHERE locktype = 'advisory' AND NOT granted");
    if (waiting != "1") std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(waiting, "1") << "B waits for the other client's change";
  EXPECT_FALSE(done) << "B's change went ahead while the other client held the definitions";
  EXPECT_EQ(psql("SELECT count(*) FROM fieldnames WHERE name = 'Waited'"), "0");
  ASSERT_OK(other->exec("COMMIT"));
  adder.join();
  EXPECT_OK(added);
  EXPECT_EQ(psql("SELECT count(*) FROM fieldnames WHERE name = 'Waited'"), "1") << "B's change landed after the commit";
  CatalogHub::instance().release(id);
}

TEST(FolderServerActivity, ListsThisProcesssOwnConnections) {
  auto dir = quorvel::test::freshDir("folder-activity");
  const std::string folder = (dir / "server").string();
  ASSERT_OK(LocalFolderServer::create(folder, "admin", "pw"));
  LocalFolderServer store(folder);
  ASSERT_OK(store.createCatalog("Notes", nullptr));
  ASSERT_OK(store.createCatalog("Other", nullptr));
  std::vector<DatabaseConnection> list;
  ASSERT_OK(store.activity()->connections(&list));
  EXPECT_TRUE(list.empty());
  int32_t id = 0;
  ASSERT_OK(store.openCatalog("Notes", &id));
  ASSERT_OK(store.activity()->connections(&list));
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].process, ::getpid());
  EXPECT_EQ(list[0].catalogId, store.catalogs().front().id);
  EXPECT_EQ(store.activity()->disconnect(list[0].process).code(), Error::InvalidArgument);
  CatalogHub::instance().release(id);
}

}  // namespace
}  // namespace qcore::test
