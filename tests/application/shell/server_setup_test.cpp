// The shipped server set-up, scripts/setup-server (Quorvel --setup-server), on
// a fresh private PostgreSQL cluster: it makes the database, the roles and the
// catalog list, after which the client's connect path logs in as the new
// administrator and makes and opens a server catalog. The administrator's
// password reaches neither the command's output nor the server's log.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "tests/support/pg_cluster.h"

namespace {

struct CommandRun {
  int code = -1;
  std::string output;
};

// Runs the shipped script with `arguments` (words without quotes) and the
// environment `env` ("NAME=value ..."), its output and error together.
CommandRun setUpServer(const std::string& env, const std::string& arguments) {
  const char* source = std::getenv("QUORVEL_SOURCE_DIR");
  const char* binary = std::getenv("QUORVEL_BINARY_DIR");
  CommandRun run;
  if (!source || !binary) return run;
  const std::string command = "env QUORVEL_BIN_DIR='" + std::string(binary) + "/bin' " + env + " '" + source +
                              "/scripts/setup-server' " + arguments + " </dev/null 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) run.output.append(buffer, n);
  const int status = pclose(pipe);
  run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

std::string fileText(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(ServerSetUp, TheShippedCommandMakesAServerTheClientOpensACatalogOn) {
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  ASSERT_NE(std::getenv("QUORVEL_SOURCE_DIR"), nullptr);
  const std::string secret = "Set-up secret 7";
  const std::string where = "--host " + cluster->socketDir() + " --port " + std::to_string(cluster->port()) +
                            " --user " + cluster->superuser() + " --database quorvel_setup --sslmode disable";
  const std::string owner = "PGPASSWORD='" + cluster->superPassword() + "'";

  // Without an administrator's password (no terminal, none in the
  // environment) nothing is made.
  CommandRun refused = setUpServer(owner, where + " --login chief");
  EXPECT_EQ(refused.code, 2) << refused.output;
  EXPECT_NE(refused.output.find("QUORVEL_ADMIN_PASSWORD"), std::string::npos) << refused.output;
  // A wrong owner password is the server's refusal, said as such.
  CommandRun wrong = setUpServer("PGPASSWORD=wrong QUORVEL_ADMIN_PASSWORD='" + secret + "'", where + " --login chief");
  EXPECT_EQ(wrong.code, 1) << wrong.output;
  EXPECT_NE(wrong.output.find("refused the login"), std::string::npos) << wrong.output;

  CommandRun made = setUpServer(owner + " QUORVEL_ADMIN_PASSWORD='" + secret + "'", where + " --login chief");
  ASSERT_EQ(made.code, 0) << made.output;
  EXPECT_NE(made.output.find("is ready for catalogs"), std::string::npos) << made.output;
  // Again on the ready server: nothing changes, and it says so as a success.
  CommandRun again = setUpServer(owner + " QUORVEL_ADMIN_PASSWORD='" + secret + "'", where + " --login chief");
  EXPECT_EQ(again.code, 0) << again.output;
  for (const CommandRun* r : {&refused, &wrong, &made, &again}) EXPECT_EQ(r->output.find(secret), std::string::npos);
  EXPECT_EQ(fileText(cluster->logPath()).find(secret), std::string::npos) << "the clear password reached the server's log";

  // As the connect dialog does: log in to the server, then make and open a catalog.
  qcore::PgServerSettings server;
  server.host = cluster->socketDir();
  server.port = cluster->port();
  server.database = "quorvel_setup";
  server.sslmode = "disable";
  qcore::PgServerStore store(server);
  qcore::ServerLogin who;
  ASSERT_TRUE(store.login("chief", secret, &who));
  EXPECT_TRUE(who.isAdmin);
  ASSERT_TRUE(store.createCatalog("Photos", nullptr));
  int32_t id = 0;
  ASSERT_TRUE(store.openCatalog("Photos", &id));
  EXPECT_NE(qcore::CatalogHub::instance().catalog(id), nullptr);
  qcore::CatalogHub::instance().release(id);
  EXPECT_FALSE(store.login("chief", "not the secret", nullptr)) << "the administrator's password is the one given";
}

}  // namespace
