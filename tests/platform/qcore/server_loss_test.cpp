// A server that dies under its writers: the server's processes are killed
// with SIGKILL while four clients write, ten times over. Each writer gets an
// error that says the connection was lost, or finishes, within a deadline
// (none spins on the dead connection); a catalog left open meanwhile works
// again once the server is back, without being opened again.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/qcore/database_activity.h"
#include "tests/platform/qcore/catalog_fixture.h"
#include "tests/platform/qcore/server_catalog.h"

namespace qcore::test {
namespace {

using Clock = std::chrono::steady_clock;

// What a writer child tells by its status.
enum WriterEnd { kLostWithItsMessage = 0, kFinished = 1, kWrongMessage = 2, kNoStart = 3 };

// Writes batches of records into the catalog of `schema` until a write fails
// or 5000 batches are done; tells the parent (one byte) once the first batch
// is in.
[[noreturn]] void writer(quorvel::test::PgCluster& cluster, const std::string& schema, int32_t field, int ready) {
  std::unique_ptr<Catalog> c;
  if (!testServerCatalog(cluster, schema, false, &c)) _exit(kNoStart);
  for (int n = 0; n < 5000; ++n) {
    Status st = c->batch([&]() -> Status {
      for (int i = 0; i < 10; ++i) {
        int32_t r = 0;
        QCORE_TRY(c->records().create(&r));
        QCORE_TRY(c->records().setValue(TableKind::Records, r, field, "w" + std::to_string(n)));
      }
      return Status::ok();
    });
    if (!st) {
      const std::string& m = st.message();
      _exit(m.find(kConnectionLost) != std::string::npos && m.find(kDisconnectedByAdministrator) == std::string::npos
                ? kLostWithItsMessage
                : kWrongMessage);
    }
    if (n == 0 && ::write(ready, "r", 1) != 1) _exit(kNoStart);
  }
  _exit(kFinished);
}

TEST(ServerLoss, WritersGetAnErrorAtOnceAndAnOpenCatalogWorksAgainAfterTheRestart) {
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  const std::string schema = "loss_catalog";
  std::unique_ptr<Catalog> open;
  ASSERT_OK(testServerCatalog(*cluster, schema, true, &open));
  NewField title{guidCreate(), FieldType::Text, "Title"};
  int32_t field = 0;
  ASSERT_OK(open->fields().add(TableKind::Records, title, &field));
  int32_t first = 0;
  ASSERT_OK(open->records().create(&first));

  for (int run = 0; run < 10; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    std::vector<pid_t> writers;
    for (int w = 0; w < 4; ++w) {
      const pid_t pid = ::fork();
      if (pid == 0) {
        ::close(ready[0]);
        writer(*cluster, schema, field, ready[1]);
      }
      ASSERT_GT(pid, 0);
      writers.push_back(pid);
    }
    ::close(ready[1]);
    // Every writer is in the middle of its writing when the server dies.
    int started = 0;
    for (pollfd p{ready[0], POLLIN, 0}; started < 4 && ::poll(&p, 1, 60000) == 1;) {
      char c = 0;
      if (::read(ready[0], &c, 1) != 1) break;
      ++started;
    }
    ::close(ready[0]);
    EXPECT_EQ(started, 4) << "every writer wrote its first batch";
    cluster->killNow();
    // Each one ends within the deadline, with the lost connection's message.
    const auto deadline = Clock::now() + std::chrono::seconds(30);
    for (pid_t pid : writers) {
      int status = 0;
      pid_t got = 0;
      while ((got = ::waitpid(pid, &status, WNOHANG)) == 0 && Clock::now() < deadline)
        ::poll(nullptr, 0, 10);
      if (got == 0) {
        ADD_FAILURE() << "a writer did not end within 30 s of the server's death";
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        continue;
      }
      ASSERT_TRUE(WIFEXITED(status));
      EXPECT_TRUE(WEXITSTATUS(status) == kLostWithItsMessage || WEXITSTATUS(status) == kFinished)
          << "writer status " << WEXITSTATUS(status);
    }
    // While the server is down the open catalog fails at once, and says why.
    int32_t r = 0;
    const auto before = Clock::now();
    Status down = open->records().create(&r);
    EXPECT_FALSE(down);
    EXPECT_NE(down.message().find(kConnectionLost), std::string::npos) << down.message();
    EXPECT_LT(Clock::now() - before, std::chrono::seconds(15));
    std::string why;
    ASSERT_TRUE(cluster->restart(&why)) << why;
    // The catalog left open writes and reads again, without being reopened.
    ASSERT_OK(open->records().create(&r));
    ASSERT_OK(open->records().setValue(TableKind::Records, r, field, "after " + std::to_string(run)));
    EXPECT_TRUE(open->records().exists(r));
  }
}

}  // namespace
}  // namespace qcore::test
