#pragma once
// A private PostgreSQL server of one test program: a cluster made with initdb
// (SCRAM passwords) in a folder below the test root, served on a Unix socket
// in that folder and on no network port. It runs as the user of the test, or,
// when the test runs as root (which initdb refuses), as the "postgres" user of
// the package. The server stops with the program on every path: at exit, and
// by the kernel's parent-death signal when the program is killed.

#include <string>

namespace quorvel::test {

class PgCluster {
 public:
  // The program's cluster, started on first use; null, with the reason, when
  // PostgreSQL's programs are missing or the server does not start.
  static PgCluster* shared(std::string* why);
  // Stops the program's cluster now (a program without GoogleTest's end).
  static void stopShared();

  const std::string& socketDir() const { return socketDir_; }
  int port() const { return port_; }
  const std::string& superuser() const { return superuser_; }
  const std::string& superPassword() const { return superPassword_; }
  // The server's log (every statement is logged).
  const std::string& logPath() const { return logPath_; }
  // The folder of the PostgreSQL programs (psql among them).
  const std::string& binDir() const { return binDir_; }
  // Stops the server and starts it again on the same data, as a restart of
  // the server does to its clients: every connection ends. False, with the
  // reason, when it does not come back.
  bool restart(std::string* why);
  // Kills the server and every process of it at once with SIGKILL, as a
  // crash of its machine would, and waits until they are gone; restart()
  // starts it again (it recovers from its log).
  void killNow();
  // A connection string for a login of this cluster (for psql in tests).
  std::string conninfo(const std::string& user, const std::string& database) const;

  ~PgCluster();

 private:
  PgCluster() = default;
  bool start(std::string* why);
  bool launch(std::string* why);  // runs the server on the made cluster
  void stop();

  std::string binDir_, dir_, socketDir_, logPath_;
  std::string superuser_ = "quorvel_test_owner";
  std::string superPassword_;
  int port_ = 5432;
  int pid_ = -1;
};

// Skips the running test when there is no cluster.
#define QUORVEL_PG_CLUSTER_OR_SKIP(var)                              \
  std::string quorvelPgWhy_;                                         \
  ::quorvel::test::PgCluster* var = ::quorvel::test::PgCluster::shared(&quorvelPgWhy_); \
  if (!var) GTEST_SKIP() << "no PostgreSQL server for this test: " << quorvelPgWhy_

}  // namespace quorvel::test
