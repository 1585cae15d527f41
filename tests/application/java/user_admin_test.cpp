// The administration of a server's users as a plug-in reaches it: a VM of
// this program's own (-Xcheck:jni) runs the JUnit suite of core/ that calls
// every native of AuthenticationManager, on a folder server and on a
// private PostgreSQL cluster. There, a second client (this program again,
// in a process of its own) listens and must hear the first one's changes,
// and the server itself refuses a plain user's changes past the core. A
// second client's activity monitor watches this one's connection to a
// catalog of that server come and go.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"
#include "tests/application/java/java_suite.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/test_env.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

constexpr char kOtherClient[] = "QUORVEL_TEST_OTHER_CLIENT";
constexpr char kWatchingClient[] = "QUORVEL_TEST_WATCHING_CLIENT";

bool haveJava() { return !std::string(JUNIT_JAR).empty() && fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so"); }

bool startVM() { return javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR); }

void logins(const std::string& server, const std::string& admin, const std::string& user) {
  javasuite::setProperty("com.orvik.quorvel.test.server", server);
  javasuite::setProperty("com.orvik.quorvel.test.admin", admin);
  javasuite::setProperty("com.orvik.quorvel.test.adminPassword", "Chief-Pass-1");
  javasuite::setProperty("com.orvik.quorvel.test.user", user);
  javasuite::setProperty("com.orvik.quorvel.test.userPassword", "Ulla-Pass-1");
}

// The suite on a server; `ready` is the file the other client makes once it listens (none: no other client).
void runSuite(const std::string& server, const std::string& admin, const std::string& user, size_t longestLogin,
              const fs::path& ready, const fs::path& dir) {
  ASSERT_TRUE(startVM());
  logins(server, admin, user);
  javasuite::setProperty("com.orvik.quorvel.test.longestLogin", std::to_string(longestLogin));
  javasuite::setProperty("com.orvik.quorvel.test.listenerReady", ready.string());
  std::string vmText;
  const std::string report = javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner",
                                                 "com.orvik.quorvel.usermanagement.UserAdministrationTest",
                                                 dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 10 passed 10 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;
}

// Waits for a process with a deadline; its exit status, or -1 (killed) when it did not end.
int waitForProcess(pid_t pid, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A new database of the cluster made a server with an administrator and a
// user (passwords "Chief-Pass-1" and "Ulla-Pass-1").
void newPgServer(quorvel::test::PgCluster& cluster, const std::string& database, const std::string& admin,
                 const std::string& user, qcore::PgServerSettings* out) {
  qcore::PgServerSettings settings;
  settings.host = cluster.socketDir();
  settings.port = cluster.port();
  settings.database = database;
  settings.sslmode = "disable";
  {
    qcore::PgConnection owner;
    qcore::PgServerSettings postgres = settings;
    postgres.database = "postgres";
    ASSERT_TRUE(owner.connect(postgres, {cluster.superuser(), cluster.superPassword(), "quorvel-test"}));
    ASSERT_TRUE(owner.exec("CREATE DATABASE " + settings.database));
  }
  ASSERT_TRUE(qcore::PgServerStore::setUp(settings, {cluster.superuser(), cluster.superPassword(), "quorvel-test"},
                                          admin, "Chief-Pass-1"));
  qcore::PgServerStore store(settings);
  ASSERT_TRUE(store.login(admin, "Chief-Pass-1", nullptr));
  ASSERT_TRUE(store.addUser(user, "Ulla-Pass-1", false));
  *out = settings;
}

// What a command writes to its standard output.
std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// This program again, in a process of its own, running one test with a
// variable that tells it what to do; its process ID.
pid_t spawnSelf(const char* test, const char* variable, const std::string& value) {
  const std::string assignment = std::string(variable) + "=" + value;
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(assignment.c_str()));
  env.push_back(nullptr);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const std::string filter = std::string("--gtest_filter=") + test;
  const char* argv[] = {self.c_str(), filter.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), env.data()) != 0) return 0;
  return pid;
}

}  // namespace

TEST(UserAdministrationTest, APlugInAdministersTheUsersOfAFolderServer) {
  if (!haveJava()) GTEST_SKIP() << "junit5 or a Java 17 runtime is missing";
  const fs::path dir = quorvel::test::freshDir("user-admin-folder");
  const std::string folder = (dir / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "chief", "Chief-Pass-1"));
  ASSERT_TRUE(qcore::LocalFolderServer(folder).addUser("ulla", "Ulla-Pass-1", false));
  ASSERT_EQ(CServer::setServerLocation("Users Studio", folder.c_str()), 1);
  runSuite("Users Studio", "chief", "ulla", 0, "", dir);
  // The user Java made logs in to the server, with the role Java gave it.
  qcore::LocalFolderServer store(folder);
  qcore::ServerLogin who;
  EXPECT_TRUE(store.login("newbie", "Newbie-Pass-1", &who));
  EXPECT_FALSE(who.isAdmin);
  std::unique_ptr<qcore::AccountsOpen> accounts;
  ASSERT_TRUE(store.openAccounts(&accounts));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(accounts->table().get(qcore::AccountKind::User, "newbie", &bytes));
  CPack user;
  ASSERT_TRUE(user.unflatten(bytes.data(), bytes.size()));
  std::u16string role;
  EXPECT_TRUE(user.getUString(fourCC("role"), role));
  EXPECT_EQ(role, u"Writers");
  EXPECT_FALSE(user.has(fourCC("pass"))) << "no password is kept in a pack";
}

// Once Java stopped, the preference notifiers made for it are reset: each
// unregisters, so that a change is heard only by a notifier made afterwards.
TEST(UserAdministrationTest, APreferenceNotifierHearsNothingOnceReset) {
  if (!haveJava()) GTEST_SKIP() << "junit5 or a Java 17 runtime is missing";
  const fs::path dir = quorvel::test::freshDir("user-admin-prefs");
  const std::string folder = (dir / "server").string();
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "chief", "Chief-Pass-1"));
  ASSERT_EQ(CServer::setServerLocation("Prefs Studio", folder.c_str()), 1);
  ASSERT_TRUE(startVM());
  logins("Prefs Studio", "chief", "");
  const long before = corenatives::resetPreferenceNotifiers();
  for (const char* phase : {"before", "after"}) {
    javasuite::setProperty("com.orvik.quorvel.test.phase", phase);
    std::string vmText;
    const std::string report = javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner",
                                                   "com.orvik.quorvel.usermanagement.PreferencesResetProbe",
                                                   dir / (std::string(phase) + ".log"), &vmText);
    EXPECT_NE(report.find("found 1 passed 1 failed 0"), std::string::npos) << phase << ": " << report << vmText;
    if (std::string(phase) == "before") {
      EXPECT_EQ(corenatives::livePreferenceNotifiers(), 1);
      EXPECT_EQ(corenatives::resetPreferenceNotifiers(), 1) << "the one notifier made";
      EXPECT_EQ(corenatives::livePreferenceNotifiers(), 0) << "a notifier reset is registered no more";
      EXPECT_EQ(corenatives::resetPreferenceNotifiers(), 0) << "a notifier is reset once";
    }
  }
  EXPECT_EQ(before, 0) << "no notifier is left from before";
  EXPECT_EQ(corenatives::livePreferenceNotifiers(), 1) << "the one made afterwards";
}

TEST(UserAdministrationTest, APlugInAdministersThePostgreSQLServerAndAnotherClientHearsIt) {
  if (!haveJava()) GTEST_SKIP() << "junit5 or a Java 17 runtime is missing";
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  const fs::path dir = quorvel::test::freshDir("user-admin-pg");
  qcore::PgServerSettings settings;
  ASSERT_NO_FATAL_FAILURE(newPgServer(*cluster, "quorvel_user_admin", "uchief", "uulla", &settings));
  // The server refuses a plain user what the core would refuse too.
  {
    qcore::PgServerStore store(settings);
    ASSERT_TRUE(store.login("uulla", "Ulla-Pass-1", nullptr));
    std::unique_ptr<qcore::AccountsOpen> accounts;
    ASSERT_TRUE(store.openAccounts(&accounts));
    const std::vector<uint8_t> some = CPack::record().flatten();
    EXPECT_EQ(accounts->table().add(qcore::AccountKind::Role, "Sneaks", some).code(), qcore::Error::AccessDenied);
    EXPECT_FALSE(accounts->table().has(qcore::AccountKind::Role, "Sneaks"));
    EXPECT_EQ(store.setUserPassword("uchief", "Taken-Over-1").code(), qcore::Error::AccessDenied);
    EXPECT_EQ(store.addUser("usneak", "Sneak-Pass-1", false).code(), qcore::Error::AccessDenied);
    std::vector<std::string> names;
    ASSERT_TRUE(store.userLogins(&names));
    EXPECT_EQ(names, (std::vector<std::string>{"uchief", "uulla"}));
  }
  ASSERT_EQ(CServer::setPgServer("Users PG", settings), 1);

  // The other client: this program again, in a process of its own.
  const fs::path ready = dir / "listening", heard = dir / "heard";
  std::ostringstream other;
  other << settings.host << '\n' << settings.port << '\n' << settings.database << '\n' << ready.string() << '\n'
        << heard.string();
  const pid_t pid = spawnSelf("UserAdministrationTest.TheOtherClientListens", kOtherClient, other.str());
  ASSERT_NE(pid, 0);

  runSuite("Users PG", "uchief", "uulla", 63, ready, dir);
  EXPECT_EQ(waitForProcess(pid, std::chrono::seconds(120)), 0);
  const std::string events = javasuite::readFile(heard);
  EXPECT_NE(events.find("userAdded visitor"), std::string::npos) << events;
  EXPECT_NE(events.find("roleRenamed Guests Visitors"), std::string::npos) << events;
  EXPECT_EQ(events.find("roleAdded Heard"), std::string::npos) << "it listened only after those: " << events;

  // The user Java made logs in to the server.
  qcore::PgServerStore store(settings);
  EXPECT_TRUE(store.login("newbie", "Newbie-Pass-1", nullptr));
}

// Run only by the test above, as its other client.
TEST(UserAdministrationTest, TheOtherClientListens) {
  const char* given = std::getenv(kOtherClient);
  if (!given) GTEST_SKIP() << "the other client of the PostgreSQL test runs only in a process of its own";
  std::istringstream in(given);
  qcore::PgServerSettings settings;
  std::string port, ready, heard;
  std::getline(in, settings.host);
  std::getline(in, port);
  std::getline(in, settings.database);
  std::getline(in, ready);
  std::getline(in, heard);
  settings.port = std::atoi(port.c_str());
  settings.sslmode = "disable";
  ASSERT_EQ(CServer::setPgServer("Users PG", settings), 1);
  ASSERT_TRUE(startVM());
  logins("Users PG", "uchief", "uulla");
  javasuite::setProperty("com.orvik.quorvel.test.listenerReady", ready);
  javasuite::setProperty("com.orvik.quorvel.test.listenerHeard", heard);
  std::string vmText;
  const std::string report = javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner",
                                                 "com.orvik.quorvel.usermanagement.UserAdministrationListener",
                                                 fs::path(heard).parent_path() / "other-vm.log", &vmText);
  EXPECT_NE(report.find("found 1 passed 1 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
}

// Two client processes on one catalog of a PostgreSQL server: the other one's
// activity monitor (a plug-in's, in its VM) lists this one's connection to
// the catalog as it opens it, with the connection ID the server gives it, and
// sees it go when this one closes the catalog.
TEST(ActivityAcrossClients, AnotherClientsActivityMonitorWatchesThisClientsConnection) {
  if (!haveJava()) GTEST_SKIP() << "junit5 or a Java 17 runtime is missing";
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  const fs::path dir = quorvel::test::freshDir("activity-two-clients");
  qcore::PgServerSettings settings;
  ASSERT_NO_FATAL_FAILURE(newPgServer(*cluster, "quorvel_activity", "achief", "aulla", &settings));
  {
    qcore::PgServerStore store(settings);
    ASSERT_TRUE(store.login("achief", "Chief-Pass-1", nullptr));
    std::string path;
    ASSERT_TRUE(store.createCatalog("Watched", &path));
    ASSERT_TRUE(store.setCatalogFlags("Watched", qcore::kServerCatalogShared));
  }
  std::ostringstream given;
  given << settings.host << '\n' << settings.port << '\n' << settings.database << '\n' << dir.string();
  const pid_t pid = spawnSelf("ActivityAcrossClients.TheOtherClientWatches", kWatchingClient, given.str());
  ASSERT_NE(pid, 0);
  auto arrived = [&](const char* name) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!fs::exists(dir / name)) {
      if (std::chrono::steady_clock::now() > deadline || ::waitpid(pid, nullptr, WNOHANG) == pid) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
  };
  ASSERT_TRUE(arrived("watching")) << javasuite::readFile(dir / "other-vm.log");

  // This client opens the catalog as the user.
  ASSERT_EQ(CServer::setPgServer("Activity PG", settings), 1);
  CServer* server = nullptr;
  ASSERT_TRUE(CServer::connectToServer("Activity PG", "aulla", "Ulla-Pass-1", &server));
  int32_t catalog = 0;
  const qcore::Status opened = server->store().openCatalog("Watched", &catalog);
  ASSERT_TRUE(opened) << opened.message();
  ASSERT_TRUE(arrived("seen")) << javasuite::readFile(dir / "other-vm.log");
  // Each connection it lists is one of this process's to the catalog, as the server itself names them.
  std::istringstream seen(javasuite::readFile(dir / "seen"));
  size_t lines = 0;
  for (std::string line; std::getline(seen, line); ++lines) {
    const std::string id = line.substr(0, line.find('\t')), host = line.substr(line.find('\t') + 1);
    const std::string named = output("PGPASSWORD='" + cluster->superPassword() + "' " + cluster->binDir() + "/psql -X '" + cluster->conninfo(cluster->superuser(), "postgres") +
                                     "' -Atc \"SELECT usename || ' ' || application_name FROM pg_stat_activity WHERE pid = " +
                                     id + "\" 2>&1");
    EXPECT_EQ(named, "aulla aulla@" + host + " catalog " + std::to_string(catalog) + "\n") << line;
  }
  EXPECT_GE(lines, 1u);
  qcore::CatalogHub::instance().release(catalog);
  server->Release();
  { std::ofstream(dir / "closed") << "closed\n"; }
  EXPECT_TRUE(arrived("gone")) << javasuite::readFile(dir / "other-vm.log");
  EXPECT_EQ(waitForProcess(pid, std::chrono::seconds(120)), 0) << javasuite::readFile(dir / "other-vm.log");
}

// Run only by the test above, as its other client.
TEST(ActivityAcrossClients, TheOtherClientWatches) {
  const char* given = std::getenv(kWatchingClient);
  if (!given) GTEST_SKIP() << "the watching client of the activity test runs only in a process of its own";
  std::istringstream in(given);
  qcore::PgServerSettings settings;
  std::string port, meeting;
  std::getline(in, settings.host);
  std::getline(in, port);
  std::getline(in, settings.database);
  std::getline(in, meeting);
  settings.port = std::atoi(port.c_str());
  settings.sslmode = "disable";
  ASSERT_EQ(CServer::setPgServer("Activity PG", settings), 1);
  ASSERT_TRUE(startVM());
  logins("Activity PG", "achief", "aulla");
  javasuite::setProperty("com.orvik.quorvel.test.catalogName", "Watched");
  javasuite::setProperty("com.orvik.quorvel.test.meeting", meeting);
  std::string vmText;
  const std::string report = javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner",
                                                 "com.orvik.quorvel.OtherClientsActivityWatch",
                                                 fs::path(meeting) / "other-vm.log", &vmText);
  EXPECT_NE(report.find("found 1 passed 1 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
}
