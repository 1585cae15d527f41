// The administration of a server's users as a plug-in reaches it: a VM of
// this program's own (-Xcheck:jni) runs the JUnit suite of core/ that calls
// every native of AuthenticationManager, on a folder server and on a
// private PostgreSQL cluster. There, a second client (this program again,
// in a process of its own) listens and must hear the first one's changes,
// and the server itself refuses a plain user's changes past the core.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/pack.h"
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
  settings.host = cluster->socketDir();
  settings.port = cluster->port();
  settings.database = "quorvel_user_admin";
  settings.sslmode = "disable";
  {
    qcore::PgConnection owner;
    qcore::PgServerSettings postgres = settings;
    postgres.database = "postgres";
    ASSERT_TRUE(owner.connect(postgres, {cluster->superuser(), cluster->superPassword(), "quorvel-test"}));
    ASSERT_TRUE(owner.exec("CREATE DATABASE " + settings.database));
  }
  ASSERT_TRUE(qcore::PgServerStore::setUp(settings, {cluster->superuser(), cluster->superPassword(), "quorvel-test"},
                                          "uchief", "Chief-Pass-1"));
  {
    qcore::PgServerStore store(settings);
    ASSERT_TRUE(store.login("uchief", "Chief-Pass-1", nullptr));
    ASSERT_TRUE(store.addUser("uulla", "Ulla-Pass-1", false));
  }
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
  const std::string variable = std::string(kOtherClient) + "=" + other.str();
  std::vector<char*> env;
  for (char** e = environ; *e; ++e) env.push_back(*e);
  env.push_back(const_cast<char*>(variable.c_str()));
  env.push_back(nullptr);
  const std::string self = fs::read_symlink("/proc/self/exe").string();
  const char* argv[] = {self.c_str(), "--gtest_filter=UserAdministrationTest.TheOtherClientListens", nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, self.c_str(), nullptr, nullptr, const_cast<char**>(argv), env.data()), 0);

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
