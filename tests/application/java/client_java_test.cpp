// The real client with Java, one client (and one VM) per test, each under its
// own Xvfb and with its own folders and test "JVMConfig.xml": the JUnit tests
// run inside the VM with -Xcheck:jni and the client quits from its key, and a
// second client process reads the options the first one's tests saved; a jar
// whose native has another descriptor stops the start with that native named;
// "CallZAB" on the session bus reaches a test plug-in, and a plug-in's own
// thread does not hold up the quit.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "application/java/jvm_config.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/standard_fields.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/corpus.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

quorvel::test::Xvfb* g_server = nullptr;

int run(const std::string& command) { return std::system(command.c_str()); }

std::string output(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  return out;
}

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool waitFor(const std::function<bool()>& done, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// One client with its own home and data folders.
class Client {
 public:
  explicit Client(const std::string& name) : m_home(quorvel::test::freshDir(name)) {
    fs::create_directories(m_home / "run");
    fs::permissions(m_home / "run", fs::perms::owner_all);
    fs::create_directories(configFolder());
    fs::create_directories(pluginFolder());
  }
  ~Client() {
    if (m_pid > 0) {
      kill(m_pid, SIGKILL);
      waitpid(m_pid, nullptr, 0);
    }
  }
  // More VM options for writeConfig.
  std::vector<std::string> args;
  fs::path home() const { return m_home; }
  fs::path configFolder() const { return m_home / "data/Orvik/Quorvel_6/conf/java"; }
  fs::path pluginFolder() const { return m_home / "plugins"; }
  fs::path report() const { return m_home / "report.txt"; }
  std::string log() const { return readFile(m_home / "client.err"); }

  void writeConfig(const std::vector<std::string>& classPath, const std::string& startClass,
                   const std::string& runtime = std::string(JAVA_HOME_17) + "/lib/server/libjvm.so") {
    std::ofstream out(configFolder() / "JVMConfig.xml");
    out << "<?xml version=\"1.0\"?>\n<JVMConfig xmlns=\"http://www.orvik.com/ns/ServerConfig/1.0\">\n"
        << "<JVMPath>" << runtime << "</JVMPath>\n<Classpath>";
    for (const std::string& p : classPath) out << "<Path>" << p << "</Path>";
    out << "</Classpath>\n<Args><Arg>-Xcheck:jni</Arg><Arg>-Xrs</Arg><Arg>-Dcom.orvik.quorvel.test.report=" << report().string()
        << "</Arg><Arg>-Dcom.orvik.quorvel.plugins=" << pluginFolder().string() << "</Arg>";
    for (const std::string& a : args) out << "<Arg>" << a << "</Arg>";
    out << "</Args>\n<Class>" << startClass << "</Class><StartMethod>start</StartMethod><StopMethod>stop</StopMethod>\n"
        << "</JVMConfig>\n";
  }

  void start(const std::string& extraEnv = "", const std::string& argument = "") {
    const std::string env = "HOME='" + m_home.string() + "' XDG_RUNTIME_DIR='" + (m_home / "run").string() +
                            "' XDG_CONFIG_HOME='" + (m_home / "config").string() + "' XDG_DATA_HOME='" +
                            (m_home / "data").string() + "' DISPLAY=" + g_server->display() +
                            " ASAN_OPTIONS=handle_segv=0:allow_user_segv_handler=1:detect_leaks=0 " + extraEnv + " ";
    const std::string line = "exec env " + env + "'" + CLIENT_PROGRAM + "'" +
                             (argument.empty() ? std::string() : " '" + argument + "'") + " >'" +
                             (m_home / "client.out").string() + "' 2>'" + (m_home / "client.err").string() + "'";
    const char* args[] = {"sh", "-c", line.c_str(), nullptr};
    ASSERT_EQ(posix_spawnp(&m_pid, "sh", nullptr, nullptr, const_cast<char**>(args), environ), 0);
  }

  // Starts with one test plug-in, its jar copied in as "<name>.jar", and the
  // client's own start class.
  void startWithPlugIn(const char* jar, const std::string& name, const std::string& extraEnv = "",
                       const std::string& argument = "") {
    fs::copy_file(jar, pluginFolder() / (name + ".jar"));
    writeConfig({QUORVEL_JAR}, "com/orvik/quorvel/Startup");
    start(extraEnv, argument);
  }

  pid_t pid() const { return m_pid; }

  bool logSays(const std::string& text, std::chrono::seconds limit) {
    return waitFor([&] { return log().find(text) != std::string::npos; }, limit);
  }

  // True when the process ended within the limit, by itself.
  bool waitForExit(int* status, std::chrono::seconds limit) {
    const bool ended = waitFor([&] { return waitpid(m_pid, status, WNOHANG) == m_pid; }, limit);
    if (ended) m_pid = 0;
    return ended;
  }

  // Quits with the Quit key in the main window; true when the process ended in time.
  bool quit(int* status) {
    const bool ended = waitFor(
        [&] {
          // The main window is the last one of its title (the splash may still be up).
          std::string window = output("xdotool search --name '^Quorvel$' 2>/dev/null | tail -1");
          window.erase(window.find_last_not_of(" \n") + 1);
          if (!window.empty()) run("xdotool windowfocus --sync " + window + " key --clearmodifiers ctrl+q >/dev/null 2>&1");
          return waitFor([&] { return waitpid(m_pid, status, WNOHANG) == m_pid; }, 5s);
        },
        90s);
    if (ended) m_pid = 0;
    return ended;
  }

 private:
  fs::path m_home;
  pid_t m_pid = 0;
};

class ClientJavaTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g_server = quorvel::test::Xvfb::forProcess("1024x768x24");
    // xdotool talks to the same display; the clients find their runtime as the tests say.
    if (g_server->running()) setenv("DISPLAY", g_server->display().c_str(), 1);
    unsetenv("JAVA_HOME");
  }
  void SetUp() override {
    if (!g_server->running()) GTEST_SKIP() << "Xvfb could not be started";
    if (!fs::exists(fs::path(JAVA_HOME_17) / "lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  }
};

// A GUID as "data1,data2,data3,data4" in hex, as the Java tests read it.
std::string guidText(const GUID& g) {
  char text[64];
  std::snprintf(text, sizeof text, "%08x,%04x,%04x,", unsigned(g.Data1), unsigned(g.Data2), unsigned(g.Data3));
  std::string out = text;
  for (unsigned char b : g.Data4) {
    std::snprintf(text, sizeof text, "%02x", b);
    out += text;
  }
  return out;
}

// -Xcheck:jni's own complaints: the client must cause none.
bool jniWarned(const std::string& log) {
  return log.find("WARNING in native method") != std::string::npos || log.find("WARNING: JNI") != std::string::npos ||
         log.find("FATAL ERROR in native method") != std::string::npos;
}

// Quits the client with its key: it ends in time, with status 0, and
// -Xcheck:jni had nothing to say of it.
void quitCleanly(Client& client, const std::string& why = "") {
  int status = -1;
  ASSERT_TRUE(client.quit(&status)) << why << client.log();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << client.log();
  EXPECT_FALSE(jniWarned(client.log())) << client.log();
}

// The one visible window whose name matches the pattern, once no other one
// (the splash) does; empty when that did not come in time.
std::string soleWindow(const std::string& pattern) {
  const std::string search = "xdotool search --onlyvisible --name '" + pattern + "' 2>/dev/null";
  if (!waitFor([&] { return output(search + " | wc -l") == "1\n"; }, 60s)) return {};
  std::string window = output(search + " | tail -1");
  window.erase(window.find_last_not_of(" \n") + 1);
  return window;
}

// Runs `work` (which answers 1 when it did its part) on the settings of a
// client that is not started yet: those of its configuration folder.
template <class Work>
long inClientSettings(const Client& client, Work&& work) {
  const char* before = std::getenv("XDG_CONFIG_HOME");
  const std::string kept = before ? before : "";
  setenv("XDG_CONFIG_HOME", (client.home() / "config").c_str(), 1);
  const long done = work() ? 1 : 0;
  if (before) setenv("XDG_CONFIG_HOME", kept.c_str(), 1);
  else unsetenv("XDG_CONFIG_HOME");
  return done;
}

// A new folder server in the client's home, "server", with the administrator
// "chief" (password "Chief-Pass-1"), known to the client by the name; its
// folder, or empty when it could not be made.
std::string newFolderServer(const Client& client, const char* name) {
  const std::string folder = (client.home() / "server").string();
  if (!qcore::LocalFolderServer::create(folder, "chief", "Chief-Pass-1")) return {};
  const long known = inClientSettings(client, [&] { return CServer::setServerLocation(name, folder.c_str()); });
  return known ? folder : std::string();
}

// A folder server "RightsStudio" with the catalog "Queries", whose users
// "bob" (a role without the query rights) and "cleo" (a role with them) are
// users of the server too.
::testing::AssertionResult newRightsServer(const Client& client) {
  const std::string folder = newFolderServer(client, "RightsStudio");
  if (folder.empty()) return ::testing::AssertionFailure() << "no server";
  qcore::LocalFolderServer server(folder);
  std::string path;
  if (!server.createCatalog("Queries", &path) || !server.addUser("bob", "Bob-Pass-1", false) ||
      !server.addUser("cleo", "Cleo-Pass-1", false))
    return ::testing::AssertionFailure() << "the server's catalog or users were not made";
  std::unique_ptr<qcore::Catalog> c;
  if (!qcore::Catalog::open(path, {}, &c)) return ::testing::AssertionFailure() << "cannot open " << path;
  int32_t viewers = 0, editors = 0;
  qcore::Role role;
  if (!c->users().addRole("Viewers", &viewers) || !c->users().addRole("Editors", &editors) ||
      !c->users().getRole(editors, &role))
    return ::testing::AssertionFailure() << "no roles";
  role.rights = {"$OpenCatalog", "$ManageUserRecordQueries", "$CreateSharedRecordQuery", "$DeleteSharedRecordQuery"};
  if (!c->users().saveRole(role) || !c->users().addUser("bob", "Bob-Pass-1", viewers, false, nullptr) ||
      !c->users().addUser("cleo", "Cleo-Pass-1", editors, false, nullptr))
    return ::testing::AssertionFailure() << "no users";
  return ::testing::AssertionSuccess();
}

TEST_F(ClientJavaTest, TheJUnitTestsPassInsideTheClientsVMAndTheClientQuits) {
  if (std::string(JUNIT_TESTS_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  Client client("junit");
  const fs::path catalog = client.home() / "opened.ccf";
  ASSERT_EQ(cattest::makeCatalog(catalog.string(), "Opened By Java", 2), "");
  // The help goes to an xdg-open of our own, which writes what it was given.
  const fs::path bin = client.home() / "bin", opened = client.home() / "opened.txt";
  fs::create_directories(bin);
  std::ofstream(bin / "xdg-open") << "#!/bin/sh\nprintf '%s' \"$*\" > '" << opened.string() << ".tmp' && mv '"
                                  << opened.string() << ".tmp' '" << opened.string() << "'\n";
  fs::permissions(bin / "xdg-open", fs::perms::owner_all);
  ASSERT_TRUE(newRightsServer(client));
  client.args = {"-Dcom.orvik.quorvel.test.catalog=" + catalog.string(),
                 "-Dcom.orvik.quorvel.test.rightsServer=RightsStudio",
                 "-Dcom.orvik.quorvel.test.nameField=" + guidText(qcore::kFieldRecordName),
                 "-Dcom.orvik.quorvel.test.opened=" + opened.string()};
  client.writeConfig({QUORVEL_JAR, JUNIT_JAR, JUNIT_TESTS_JAR}, "com/orvik/quorvel/test/JUnitStart");
  client.start("PATH='" + bin.string() + ":" + std::getenv("PATH") + "'");
  ASSERT_TRUE(waitFor([&] { return fs::exists(client.report()); }, 180s)) << client.log();
  const std::string report = readFile(client.report());
  EXPECT_NE(report.find(" failed 0"), std::string::npos) << report;
  // The window the plug-in opened, on the screen.
  fs::create_directories(ARTIFACT_DIR);
  run(std::string("xwd -root -silent | convert xwd:- png:'") + ARTIFACT_DIR + "/opened-by-java.png'");
  EXPECT_EQ(report.find("found 0 "), std::string::npos) << report;
  const std::string log = client.log();
  EXPECT_NE(log.find("59 classes registered from " + std::string(JAVA_HOME_17) + "/lib/server/libjvm.so"), std::string::npos)
      << log;
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
  EXPECT_EQ(readFile(client.report().string() + ".stopped"), "stopped\n") << "the stop method ran";

  // A new client process in the same home reads the options the first one's
  // plug-in saved.
  fs::remove(client.report());
  client.args.push_back("-Dcom.orvik.quorvel.test.prefsRun=read");
  client.args.push_back("-Dcom.orvik.quorvel.test.classes=.*PreferencesAcrossRunsTest");
  client.writeConfig({QUORVEL_JAR, JUNIT_JAR, JUNIT_TESTS_JAR}, "com/orvik/quorvel/test/JUnitStart");
  client.start("PATH='" + bin.string() + ":" + std::getenv("PATH") + "'");
  ASSERT_TRUE(waitFor([&] { return fs::exists(client.report()); }, 180s)) << client.log();
  EXPECT_EQ(readFile(client.report()), "found 1 passed 1 failed 0\n");
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
}

TEST_F(ClientJavaTest, ANativeOfAnotherDescriptorStopsTheStartNamingIt) {
  Client client("bad-native");
  client.writeConfig({BAD_NATIVES_JAR, QUORVEL_JAR}, "com/orvik/quorvel/Startup");
  client.start();
  EXPECT_TRUE(client.logSays(
      "a native method did not register: com/orvik/quorvel/Asset.getFileNameExtension ()Ljava/lang/String;", 120s))
      << client.log();
  int status = -1;
  ASSERT_TRUE(client.quit(&status)) << "the client runs on without Java: " << client.log();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A session bus of the test's own.
class SessionBus {
 public:
  SessionBus() {
    int out[2];
    if (pipe(out) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    const char* argv[] = {"dbus-daemon", "--session", "--nofork", "--print-address=1", nullptr};
    if (posix_spawnp(&m_pid, "dbus-daemon", &actions, nullptr, const_cast<char**>(argv), environ) != 0) m_pid = 0;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    char c;
    while (m_pid && read(out[0], &c, 1) == 1 && c != '\n') m_address += c;
    close(out[0]);
  }
  ~SessionBus() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      waitpid(m_pid, nullptr, 0);
    }
  }
  const std::string& address() const { return m_address; }
  // The bus for a client's environment.
  std::string env() const { return "DBUS_SESSION_BUS_ADDRESS='" + m_address + "'"; }

 private:
  pid_t m_pid = 0;
  std::string m_address;
};

TEST_F(ClientJavaTest, CallZABOnTheSessionBusReachesThePlugInAndItsThreadDoesNotHoldUpTheQuit) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("callzab");
  client.startWithPlugIn(ECHO_PLUGIN_JAR, "echo", bus.env());
  const std::string call = bus.env() +
                           " busctl --user call com.orvik.Quorvel6 /Application com.orvik.Quorvel6.Application CallZAB ss ";
  std::string answer;
  ASSERT_TRUE(waitFor(
      [&] {
        answer = output(call + "echo 'hello there' 2>&1");
        return answer.find("echo:") != std::string::npos;
      },
      120s))
      << answer << client.log();
  EXPECT_EQ(answer, "s \"echo:hello there\"\n");
  const std::string failed = output(call + "echo fail 2>&1");
  EXPECT_NE(failed.find("echo refuses to fail quietly"), std::string::npos) << failed;
  const std::string unknown = output(call + "nobody x 2>&1");
  EXPECT_NE(unknown.find("no plug-in named"), std::string::npos) << unknown;
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client, "the plug-in's thread held the client: "));
  EXPECT_EQ(readFile(client.pluginFolder() / "echo.stopped"), "stopped\n") << "the stop method ran";
}

// A plug-in whose call never returns holds its own thread only: the caller is
// told the plug-in does not answer, the window goes on answering, and the
// Quit key ends the client.
TEST_F(ClientJavaTest, APlugInCallThatNeverReturnsLeavesTheWindowAnsweringAndTheQuitEndsTheClient) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("callzab-hang");
  client.startWithPlugIn(ECHO_PLUGIN_JAR, "echo", bus.env() + " QUORVEL_PLUGIN_ANSWER_SECONDS=5");
  const std::string call = bus.env() +
                           " busctl --user --timeout=120 call com.orvik.Quorvel6 /Application com.orvik.Quorvel6.Application CallZAB ss ";
  ASSERT_TRUE(waitFor([&] { return output(call + "echo ready 2>&1").find("echo:ready") != std::string::npos; }, 120s))
      << client.log();
  const auto before = std::chrono::steady_clock::now();
  const std::string hung = output(call + "echo hang 2>&1");
  EXPECT_NE(hung.find("the plug-in \"echo\" does not answer"), std::string::npos) << hung;
  EXPECT_LT(std::chrono::steady_clock::now() - before, 60s);
  EXPECT_TRUE(client.logSays("the plug-in \"echo\" does not answer", 10s)) << client.log();
  // The window answers: its own window title is there and the Quit key ends it.
  ASSERT_FALSE(soleWindow("^Quorvel$").empty()) << client.log();
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client, "a stuck plug-in call held the quit: "));
}

// A plug-in whose getName throws is skipped and named; the good one beside it answers.
TEST_F(ClientJavaTest, APlugInThatCannotNameItselfIsSkippedAndTheOthersAnswer) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("callzab-nameless");
  // "a-" first: the bad plug-in loads before the good one.
  fs::copy_file(NAMELESS_PLUGIN_JAR, client.pluginFolder() / "a-nameless.jar");
  client.startWithPlugIn(ECHO_PLUGIN_JAR, "echo", bus.env());
  const std::string call = bus.env() +
                           " busctl --user call com.orvik.Quorvel6 /Application com.orvik.Quorvel6.Application CallZAB ss ";
  std::string answer;
  ASSERT_TRUE(waitFor(
      [&] {
        answer = output(call + "echo 'still here' 2>&1");
        return answer.find("echo:") != std::string::npos;
      },
      120s))
      << answer << client.log();
  EXPECT_EQ(answer, "s \"echo:still here\"\n");
  EXPECT_TRUE(client.logSays("plug-in skipped: com.orvik.quorvel.test.plugin.NamelessPlugin could not give its name", 10s))
      << client.log();
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
}

// A VM option the runtime cannot start with: the client says so and runs without Java.
TEST_F(ClientJavaTest, ARuntimeThatCannotStartLeavesTheClientRunningWithoutJava) {
  Client client("xmx1k");
  client.args = {"-Xmx1k"};
  // A plug-in to start the VM for.
  client.startWithPlugIn(ECHO_PLUGIN_JAR, "echo");
  EXPECT_TRUE(client.logSays("gave up at its start", 120s)) << client.log();
  EXPECT_TRUE(client.logSays("the client runs without Java", 1s)) << client.log();
  ASSERT_FALSE(soleWindow("^Quorvel$").empty()) << "the client's window: " << client.log();
  int status = -1;
  ASSERT_TRUE(client.quit(&status)) << client.log();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << client.log();
}

// Whether the process has the Java runtime's library mapped.
bool mapsJavaVM(pid_t pid) {
  return readFile("/proc/" + std::to_string(pid) + "/maps").find("libjvm.so") != std::string::npos;
}

TEST_F(ClientJavaTest, AClientWithoutPlugInsLoadsNoJavaVMUntilAPlugInIsCalledFor) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("no-plugins");
  // The shipped configuration (the program's own) with an empty plug-ins folder.
  fs::remove_all(client.configFolder());
  fs::create_directories(client.home() / "data/Orvik/Quorvel_6/plugins");
  client.start(bus.env());
  ASSERT_TRUE(client.logSays("no plug-in is installed", 90s)) << client.log();
  ASSERT_FALSE(soleWindow("^Quorvel$").empty()) << client.log();
  EXPECT_FALSE(mapsJavaVM(client.pid())) << "a client without plug-ins maps no Java runtime";
  // Nor the PostgreSQL client library, which only a server catalog needs.
  EXPECT_EQ(readFile("/proc/" + std::to_string(client.pid()) + "/maps").find("libpq.so"), std::string::npos);
  const std::string status = readFile("/proc/" + std::to_string(client.pid()) + "/status");
  if (size_t at = status.find("VmRSS:"); at != std::string::npos)
    std::printf("resident after start without plug-ins: %s\n", status.substr(at + 6, status.find('\n', at) - at - 6).c_str());

  // A plug-in installed meanwhile is loaded by the first call for it.
  fs::copy_file(ECHO_PLUGIN_JAR, client.home() / "data/Orvik/Quorvel_6/plugins/echo.jar");
  const std::string call = bus.env() +
                           " busctl --user call com.orvik.Quorvel6 /Application com.orvik.Quorvel6.Application CallZAB ss ";
  std::string answer;
  ASSERT_TRUE(waitFor(
      [&] {
        answer = output(call + "echo 'late hello' 2>&1");
        return answer.find("echo:") != std::string::npos;
      },
      120s))
      << answer << client.log();
  EXPECT_EQ(answer, "s \"echo:late hello\"\n");
  EXPECT_TRUE(mapsJavaVM(client.pid()));
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
}

struct Point {
  int x = -1, y = -1;
};

// The top-left corner of a window's contents on the screen.
Point windowOrigin(const std::string& window) {
  const std::string geometry = output("xdotool getwindowgeometry --shell " + window);
  Point p;
  if (size_t x = geometry.find("X="); x != std::string::npos) p.x = std::stoi(geometry.substr(x + 2));
  if (size_t y = geometry.find("Y="); y != std::string::npos) p.y = std::stoi(geometry.substr(y + 2));
  return p;
}

// The Quit key while the runtime dialog is open ends the client cleanly.
TEST_F(ClientJavaTest, QuittingWhileTheRuntimeDialogIsOpenExitsCleanly) {
  Client client("select-runtime-quit");
  // A plug-in to start the VM for.
  fs::copy_file(ECHO_PLUGIN_JAR, client.pluginFolder() / "echo.jar");
  client.writeConfig({QUORVEL_JAR}, "com/orvik/quorvel/Startup", "/nonexistent/libjvm.so");
  client.start();
  std::string dialog;
  ASSERT_TRUE(waitFor(
      [&] {
        dialog = output("xdotool search --onlyvisible --name '^Select Java Runtime$' 2>/dev/null | head -1");
        return !dialog.empty();
      },
      90s))
      << client.log();
  dialog.erase(dialog.find_last_not_of(" \n") + 1);
  run("xdotool windowfocus --sync " + dialog + " key --clearmodifiers ctrl+q >/dev/null 2>&1");
  int status = -1;
  ASSERT_TRUE(client.waitForExit(&status, 60s) || client.quit(&status)) << client.log();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << client.log();
}

TEST_F(ClientJavaTest, WithNoLoadableRuntimeTheUsersChoiceIsLoadedAndRemembered) {
  // The entry of the JDK 17 in the dialog's list: 1 is "Other…", the runtimes follow.
  const fs::path wanted = fs::canonical(fs::path(JAVA_HOME_17) / "lib/server/libjvm.so");
  const std::vector<CJavaRuntimeChoice> choices = listJavaRuntimes(systemJavaVMFolder());
  long entry = 0;
  std::string chosen;
  for (size_t i = 0; i < choices.size(); ++i)
    if (fs::canonical(choices[i].path) == wanted) {
      entry = static_cast<long>(i) + 2;
      chosen = choices[i].path;
    }
  ASSERT_GE(entry, 2) << "the system's JVM folder lists the JDK 17";

  Client client("select-runtime");
  // A plug-in to run: without one no runtime is looked for.
  fs::copy_file(ECHO_PLUGIN_JAR, client.pluginFolder() / "echo.jar");
  client.writeConfig({QUORVEL_JAR}, "com/orvik/quorvel/Startup", "/nonexistent/libjvm.so");
  client.start();
  std::string dialog;
  ASSERT_TRUE(waitFor(
      [&] {
        dialog = output("xdotool search --name '^Select Java Runtime$' 2>/dev/null | head -1");
        return !dialog.empty();
      },
      90s))
      << client.log();
  dialog.erase(dialog.find_last_not_of(" \n") + 1);
  std::this_thread::sleep_for(500ms);  // drawn
  fs::create_directories(ARTIFACT_DIR);
  run(std::string("xwd -root -silent | convert xwd:- png:'") + ARTIFACT_DIR + "/select-runtime.png'");
  // The content starts below the dialog's own title bar: the list at (10, 34)
  // of the layout, its entries 18 pixels high below it, OK at (260, 114).
  const Point o = windowOrigin(dialog);
  ASSERT_GE(o.x, 0);
  const int title = 22, left = 3;
  auto click = [&](int x, int y) {
    run("xdotool mousemove " + std::to_string(o.x + left + x) + " " + std::to_string(o.y + title + y) + " click 1");
    std::this_thread::sleep_for(300ms);
  };
  click(210, 45);
  click(210, 56 + 12 + 18 * static_cast<int>(entry - 1));
  click(300, 126);
  ASSERT_TRUE(client.logSays("59 classes registered from " + chosen, 90s)) << client.log();
  int status = -1;
  ASSERT_TRUE(client.quit(&status)) << client.log();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  // The next start takes the remembered runtime without asking.
  fs::remove(client.home() / "client.err");
  client.start();
  ASSERT_TRUE(client.logSays("59 classes registered from " + chosen, 90s)) << client.log();
  EXPECT_EQ(output("xdotool search --name '^Select Java Runtime$' 2>/dev/null"), "") << "no dialog the second time";
  ASSERT_TRUE(client.quit(&status)) << client.log();
}

TEST_F(ClientJavaTest, APlugInHearsACatalogOpenAndCloseAndCallsBackIntoTheWindowMeanwhile) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("catalog-events");
  const fs::path catalog = client.home() / "events.ccf";
  ASSERT_EQ(cattest::makeCatalog(catalog.string(), "Events", 3), "");
  client.startWithPlugIn(LISTENER_PLUGIN_JAR, "listener", bus.env(), catalog.string());
  const fs::path log = client.pluginFolder() / "events.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log).find("opened ") != std::string::npos; }, 120s)) << client.log();
  const std::string opened = readFile(log);
  int catalogId = 0;
  ASSERT_EQ(std::sscanf(opened.c_str() + opened.find("opened "), "opened %d catalogs 1", &catalogId), 1) << opened;
  EXPECT_GT(catalogId, 0);
  EXPECT_NE(opened.find("opened " + std::to_string(catalogId) + " catalogs 1\n"), std::string::npos)
      << "the window's collection counted on the user-interface thread: " << opened;

  const std::string call = bus.env() +
                           " busctl --user call com.orvik.Quorvel6 /Application com.orvik.Quorvel6.Application CallZAB ss listener count 2>&1";
  EXPECT_EQ(output(call), "s \"1\"\n") << "the collection of the open window";

  fs::create_directories(ARTIFACT_DIR);
  run(std::string("xwd -root -silent | convert xwd:- png:'") + ARTIFACT_DIR + "/catalog-open.png'");
  // A click on another row is one selection change. The rows of the record
  // list start below its header, 16 pixels each (the window at the frame's top left).
  auto selections = [&] {
    const std::string text = readFile(log);
    size_t n = 0;
    for (size_t at = text.find("record selection of a window"); at != std::string::npos;
         at = text.find("record selection of a window", at + 1))
      ++n;
    return n;
  };
  const size_t before = selections();
  run("xdotool mousemove 300 158 click 1");
  ASSERT_TRUE(waitFor([&] { return selections() == before + 1; }, 60s)) << readFile(log);
  // Quitting closes the window: the plug-in hears it while the window waits
  // with its catalog still there, and its call back into the window returns.
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
  const std::string heard = readFile(log);
  const std::string closed = "closed " + std::to_string(catalogId) + " catalogs 1\n";
  EXPECT_EQ(heard.rfind(closed), heard.size() - closed.size()) << "the close came last: " << heard;
  EXPECT_EQ(selections(), before + 1) << "one selection change a click: " << heard;
}

TEST_F(ClientJavaTest, APlugInQuitsTheClient) {
  if (std::string(JUNIT_TESTS_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  Client client("plugin-quits");
  client.args = {"-Dcom.orvik.quorvel.test.quit=true", "-Dcom.orvik.quorvel.test.catalog=/nonexistent.ccf"};
  client.writeConfig({QUORVEL_JAR, JUNIT_JAR, JUNIT_TESTS_JAR}, "com/orvik/quorvel/test/JUnitStart");
  client.start();
  int status = -1;
  ASSERT_TRUE(client.waitForExit(&status, 120s)) << client.log();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(readFile(client.report().string() + ".stopped"), "stopped\n") << "the stop method ran";
}

// The names of the top-level windows on the screen other than the client's main window and splash.
std::vector<std::string> otherWindows() {
  std::vector<std::string> names;
  std::istringstream ids(output("xdotool search --onlyvisible --name '.' 2>/dev/null"));
  for (std::string id; std::getline(ids, id);) {
    std::string name = output("xdotool getwindowname " + id + " 2>/dev/null");
    name.erase(name.find_last_not_of(" \n") + 1);
    if (!name.empty() && name != "Quorvel") names.push_back(name);
  }
  return names;
}

TEST_F(ClientJavaTest, APlugInTakesAMenuCommandOverAndHandsItBack) {
  Client client("menu-command");
  client.startWithPlugIn(MENU_PLUGIN_JAR, "menu");
  const fs::path log = client.pluginFolder() / "menu.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log) == "took 38\n"; }, 120s)) << readFile(log) << client.log();
  // The splash goes first: the one window of the title left is the main
  // window, which the key then reaches (on a loaded machine the plug-in may
  // start before the main window is there).
  const std::string frame = soleWindow("^Quorvel$");
  ASSERT_FALSE(frame.empty());
  const std::string openKey = "xdotool windowfocus --sync " + frame + " key --clearmodifiers ctrl+o";
  // The first Open Catalog is the plug-in's: no dialog of the application.
  ASSERT_EQ(run(openKey), 0);
  ASSERT_TRUE(waitFor([&] { return readFile(log) == "took 38\nhandled 1\n"; }, 60s)) << readFile(log);
  EXPECT_TRUE(otherWindows().empty()) << otherWindows().front();
  // The second is handed back: the application opens its own dialog.
  ASSERT_EQ(run(openKey), 0);
  ASSERT_TRUE(waitFor([] { return !otherWindows().empty(); }, 60s)) << readFile(log) << client.log();
  EXPECT_EQ(readFile(log), "took 38\nhandled 1\nhandled 2\n") << "handed back, not offered to the plug-in again";
  fs::create_directories(ARTIFACT_DIR);
  run(std::string("xwd -root -silent | convert xwd:- png:'") + ARTIFACT_DIR + "/menu-command-handed-back.png'");
  run("xdotool key Escape");
  ASSERT_TRUE(waitFor([] { return otherWindows().empty(); }, 60s));
  quitCleanly(client);
}

// A command the catalog window runs itself (Select All, Ctrl+A) is the
// plug-in's first too: taken, the window does nothing; handed back, it runs.
TEST_F(ClientJavaTest, APlugInTakesACatalogWindowsCommandBeforeTheWindow) {
  Client client("window-command");
  const fs::path catalog = client.home() / "taken.ccf";
  ASSERT_EQ(cattest::makeCatalog(catalog.string(), "Taken", 3), "");
  client.args = {"-Dcom.orvik.quorvel.test.menuCommand=15"};
  client.startWithPlugIn(MENU_PLUGIN_JAR, "menu", "", catalog.string());
  const fs::path log = client.pluginFolder() / "menu.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log) == "took 15\n"; }, 120s)) << readFile(log) << client.log();
  const std::string frame = soleWindow("^Quorvel");
  ASSERT_FALSE(frame.empty());
  const std::string selectAll = "xdotool windowfocus --sync " + frame + " key --clearmodifiers ctrl+a";
  // Select All is enabled once the catalog's window is in front: until then
  // a press does nothing, so it is pressed until the plug-in has it.
  ASSERT_TRUE(waitFor(
      [&] {
        run(selectAll + " >/dev/null 2>&1");
        return readFile(log).find("handled 1\n") != std::string::npos;
      },
      60s))
      << readFile(log) << client.log();
  EXPECT_EQ(readFile(log), "took 15\nhandled 1\n") << "one press, taken by the plug-in";
  ASSERT_EQ(run(selectAll), 0);
  ASSERT_TRUE(waitFor([&] { return readFile(log) == "took 15\nhandled 1\nhandled 2\n"; }, 60s)) << readFile(log);
  quitCleanly(client);
}

// The whole screen, as xwd takes it from the X server.
struct Shot {
  long width = 0, height = 0;
  std::vector<uint32_t> pixels;
  uint32_t at(long x, long y) const { return pixels[size_t(y) * size_t(width) + size_t(x)] & 0xFFFFFF; }
};

Shot screenshot(const std::string& name) {
  fs::create_directories(ARTIFACT_DIR);
  const std::string png = std::string(ARTIFACT_DIR) + "/" + name + ".png";
  Shot shot;
  if (run("xwd -root -silent | convert xwd:- png:'" + png + "'") != 0) return shot;
  std::ifstream in(png, std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  IPixmap* pixmap = opmPixmapFromPNG(bytes.data(), bytes.size());
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* px = nullptr;
  if (pixmap && SUCCEEDED(pixmap->GetInfo(&depth, &w, &h)) && SUCCEEDED(pixmap->GetNativePixels(&px))) {
    shot.width = w, shot.height = h;
    shot.pixels.assign(px, px + size_t(w) * size_t(h));
  }
  if (pixmap) pixmap->Release();
  return shot;
}

struct Box {
  long left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;  // right and bottom inclusive
  bool empty() const { return right < 0; }
  long cx() const { return (left + right) / 2; }
  long cy() const { return (top + bottom) / 2; }
};

// Where two screenshots differ, within the band of rows [top, bottom).
Box difference(const Shot& a, const Shot& b, long top = 0, long bottom = 1 << 30) {
  Box box;
  if (a.width != b.width || a.height != b.height) return box;
  for (long y = std::max(0L, top); y < std::min(a.height, bottom); ++y)
    for (long x = 0; x < a.width; ++x)
      if (a.at(x, y) != b.at(x, y)) {
        box.left = std::min(box.left, x), box.right = std::max(box.right, x);
        box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      }
  return box;
}

// The top-left corner where the picture (rows from the top) shows exactly; -1, -1 when nowhere.
Point find(const Shot& shot, const std::vector<uint32_t>& picture, long side) {
  for (long y = 0; y + side <= shot.height; ++y)
    for (long x = 0; x + side <= shot.width; ++x) {
      bool same = true;
      for (long py = 0; py < side && same; ++py)
        for (long px = 0; px < side && same; ++px) same = shot.at(x + px, y + py) == picture[size_t(py * side + px)];
      if (same) return Point{int(x), int(y)};
    }
  return Point{};
}

// The near-black pixels of a box: the text of an enabled menu item.
long darkPixels(const Shot& shot, const Box& box) {
  long n = 0;
  for (long y = box.top; y <= box.bottom; ++y)
    for (long x = box.left; x <= box.right; ++x) {
      const uint32_t c = shot.at(x, y);
      if ((c >> 16 & 0xFF) < 0x40 && (c >> 8 & 0xFF) < 0x40 && (c & 0xFF) < 0x40) ++n;
    }
  return n;
}

// A call of the "ui" test plug-in through CallZAB on the bus; its answer's text
// without the bus's quoting.
std::string callUiPlugIn(const SessionBus& bus, const std::string& argument) {
  std::string answer = output(bus.env() +
                              " busctl --user --timeout=300 call com.orvik.Quorvel6 /Application "
                              "com.orvik.Quorvel6.Application CallZAB ss ui '" + argument + "' 2>&1");
  if (answer.size() > 4 && answer.rfind("s \"", 0) == 0) answer = answer.substr(3, answer.size() - 5);
  for (size_t at = answer.find('\\'); at != std::string::npos; at = answer.find('\\', at + 1)) answer.erase(at, 1);
  return answer;
}

// Starts the client with the "ui" test plug-in on the bus (and a catalog to
// open, when given) and waits for the plug-in to answer; false when it never did.
bool startWithUiPlugIn(Client& client, const SessionBus& bus, const std::string& catalog = "") {
  client.startWithPlugIn(UI_PLUGIN_JAR, "ui", bus.env(), catalog);
  return waitFor([&] { return callUiPlugIn(bus, "nothing") == "unknown nothing"; }, 120s);
}

TEST_F(ClientJavaTest, APlugInsOwnMenuAndToolbarButtonRunItsHandlersFromClicksAndTheShortcut) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("plugin-ui");
  ASSERT_TRUE(startWithUiPlugIn(client, bus)) << client.log();
  auto call = [&](const std::string& argument) { return callUiPlugIn(bus, argument); };
  const fs::path log = client.pluginFolder() / "ui.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log) == "started\n"; }, 60s)) << readFile(log);
  const std::string frame = soleWindow("^Quorvel$");
  ASSERT_FALSE(frame.empty());
  run("xdotool windowfocus --sync " + frame + " >/dev/null 2>&1");
  auto logged = [&](const std::string& line) {
    return waitFor([&] { return readFile(log).find(line + "\n") != std::string::npos; }, 60s);
  };
  auto click = [&](long x, long y) { run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1"); };

  // The menu: its title appears at the end of the bar.
  const Shot before = screenshot("ui-before-menu");
  const Point origin = windowOrigin(frame);
  ASSERT_GE(origin.y, 0);
  // The item's shortcut as set: 'k' stored as K (75), Ctrl and Shift; three entries.
  const std::string made = call("menu");
  EXPECT_EQ(made.rfind("menu ", 0), 0u) << made;
  EXPECT_EQ(made.substr(made.find(' ', 5)), " 75 3 3") << made;
  // The bar is drawn again around the new title: it counts once two looks
  // at the bar agree (a bar half drawn differs from the old one everywhere).
  Box title;
  Shot withMenu;
  ASSERT_TRUE(waitFor(
      [&] {
        const Shot seen = withMenu;
        withMenu = screenshot("ui-menu-added");
        title = difference(before, withMenu, origin.y, origin.y + 60);
        // One title of a few letters, on a bar that stopped changing.
        return !title.empty() && title.right - title.left < 120 && seen.width == withMenu.width &&
               difference(seen, withMenu, origin.y, origin.y + 60).empty();
      },
      60s));
  // Its popup: the sub menu, the separator and the item, the item last. A
  // loaded server may show it half drawn: it counts once two looks agree.
  const long border = 3, separator = 8;
  auto itemRowOf = [&](const Box& popup) {
    const long row = (popup.bottom - popup.top + 1 - 2 * border - separator) / 2;
    return Box{popup.left + border, popup.bottom - border - row + 1, popup.right - border, popup.bottom - border};
  };
  Box popup, itemRow;
  Shot open;
  long enabledDark = 0;
  click(title.cx(), title.cy());
  waitFor(
      [&] {
        const Box seen = popup;
        open = screenshot("ui-menu-open");
        popup = difference(withMenu, open, title.bottom + 1);
        if (popup.empty() || popup.bottom - popup.top <= 30) return false;
        itemRow = itemRowOf(popup);
        enabledDark = darkPixels(open, itemRow);
        return enabledDark > 20 && seen.left == popup.left && seen.top == popup.top && seen.right == popup.right &&
               seen.bottom == popup.bottom;
      },
      60s);
  ASSERT_FALSE(popup.empty()) << "the menu's popup never showed";
  EXPECT_GT(enabledDark, 20) << "the item's text in black";
  click(itemRow.cx(), itemRow.cy());
  ASSERT_TRUE(logged("menu 1")) << readFile(log) << client.log();
  // The shortcut runs it too, once.
  run("xdotool windowfocus --sync " + frame + " key --clearmodifiers ctrl+shift+k >/dev/null 2>&1");
  ASSERT_TRUE(logged("menu 2")) << readFile(log);
  // Disabled, it is grey and does nothing.
  EXPECT_EQ(call("disable"), "disabled false");
  click(title.cx(), title.cy());
  Shot greyed;
  ASSERT_TRUE(waitFor(
      [&] {
        greyed = screenshot("ui-menu-disabled");
        return !difference(withMenu, greyed, title.bottom + 1).empty();
      },
      60s));
  EXPECT_EQ(darkPixels(greyed, itemRow), 0) << "no black text left of " << enabledDark;
  click(itemRow.cx(), itemRow.cy());
  // A disabled item leaves the menu open: Escape closes it, and the bar.
  ASSERT_TRUE(waitFor(
      [&] {
        run("xdotool key Escape");
        return difference(withMenu, screenshot("ui-menu-closed"), origin.y, popup.bottom + 1).empty();
      },
      60s));
  EXPECT_EQ(call("enable"), "enabled true");
  // Removed, the bar is the old one again.
  const std::string removed = call("remove");
  EXPECT_EQ(removed.rfind("removed ", 0), 0u) << removed;
  ASSERT_TRUE(waitFor([&] { return difference(before, screenshot("ui-menu-removed"), origin.y, origin.y + 60).empty(); }, 60s));
  run("xdotool windowfocus --sync " + frame + " key --clearmodifiers ctrl+shift+k >/dev/null 2>&1");

  // The button: its pixels are the pack's, its tooltip shows on hover, a click is the plug-in's.
  std::vector<uint32_t> picture(24 * 24);
  for (long y = 0; y < 24; ++y)
    for (long x = 0; x < 24; ++x) picture[size_t(y * 24 + x)] = uint32_t(x * 10 + 5) << 16 | uint32_t(y * 10 + 3) << 8 | 0x80;
  const std::string added = call("button");
  EXPECT_EQ(added.rfind("button ", 0), 0u) << added;
  Point button;
  Shot withButton;
  ASSERT_TRUE(waitFor(
      [&] {
        withButton = screenshot("ui-button");
        button = find(withButton, picture, 24);
        return button.x >= 0;
      },
      60s))
      << "the pack's pixels on the screen";
  run("xdotool mousemove " + std::to_string(button.x + 11) + " " + std::to_string(button.y + 12) + " mousemove " +
      std::to_string(button.x + 12) + " " + std::to_string(button.y + 12));
  EXPECT_TRUE(waitFor([&] { return !difference(withButton, screenshot("ui-button-tooltip"), button.y + 24).empty(); }, 60s))
      << "the tooltip";
  click(button.x + 12, button.y + 12);
  ASSERT_TRUE(logged("button 1")) << readFile(log) << client.log();
  // The application's own Open button (the toolbar's first) is the plug-in's now: no dialog.
  click(origin.x + 30, button.y + 12);
  ASSERT_TRUE(logged("open 1")) << readFile(log);
  EXPECT_TRUE(otherWindows().empty()) << otherWindows().front();
  EXPECT_EQ(readFile(log), "started\nmenu 1\nmenu 2\nbutton 1\nopen 1\n")
      << "one run a click or key, none while disabled or removed";

  // The natives answer alike on the plug-in's thread and another.
  const std::string probe = call("probe");
  EXPECT_EQ(call("probe-thread"), probe);
  for (const char* part : {"find true true", "byID error", "bar parent true", "equal true true", "getButton past end error",
                           "removeButtonAt past end error", "field true [", "tooltip []", "text of a button null",
                           "button Plug-in button true", "pack 24x24 true", "no pressed picture true", "parent true",
                           "same toolbar true true"})
    EXPECT_NE(probe.find(part), std::string::npos) << part << " in " << probe;
  EXPECT_EQ(call("toolbar"),
            "parent true; separator 1 true; removed true; off false; on true; command []; [plug-in list]; released error 0");
  // A JPEG whose luma samples 1x4 (a quarter-turned 4:1:1 picture): stripes
  // across, the middle one the colour looked at.
  const uint32_t middle = 0xC03060;
  std::vector<uint32_t> stripes(24 * 24);
  for (size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 24 / 8 == 1 ? middle : 0xE0E020;
  const quorvel::test::JpegSampling luma{1, 4};
  const std::vector<uint8_t> sampled = quorvel::test::jpegOf(stripes, 24, 24, &luma);
  const fs::path sampledFile = client.home() / "sampled-1x4.jpg";
  std::ofstream(sampledFile, std::ios::binary).write(reinterpret_cast<const char*>(sampled.data()), std::streamsize(sampled.size()));
  const std::string sampledPart = "sampled 24x24 centre " + std::to_string(middle >> 20) + "," +
                                  std::to_string(middle >> 12 & 15) + "," + std::to_string(middle >> 4 & 15);
  const std::string packs = call("packs " + sampledFile.string());
  for (const std::string part : {"zero width: ", "short data: ", "unknown TCom: ", "bad JPEG: ", "depth 16: ", "exact data: set",
                                 "jpeg 24x24 centre 3,6,12", sampledPart.c_str()})
    EXPECT_NE(packs.find(part), std::string::npos) << part << " in " << packs;
  for (const char* reason : {"a size of 0 x 24", "1727 pixel bytes of 1728", "unknown 'TCom' 7", "does not decode",
                             "a depth of 16"})
    EXPECT_NE(packs.find(reason), std::string::npos) << reason << " in " << packs;
  EXPECT_EQ(packs.find("(lost)"), std::string::npos) << "a broken pack leaves the picture: " << packs;
  EXPECT_EQ(packs.find(": set (kept)"), std::string::npos) << "no broken pack is taken: " << packs;

  quitCleanly(client);
}

TEST_F(ClientJavaTest, APlugInSelectsExpandsAndCollapsesTheCategoryTreeAndExportsItsCategories) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("plugin-categories");
  const fs::path catalogPath = client.home() / "tree.ccf";
  ASSERT_EQ(cattest::makeCatalog(catalogPath.string(), "Tree", 3), "");
  int32_t harbour = 0, hill = 0, people = 0;
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(catalogPath.string(), qcore::CatalogOpenOptions{}, &c));
    ASSERT_TRUE(c->categories().createPath("Places/Harbour", 0, &harbour));
    ASSERT_TRUE(c->categories().createPath("Places/Hill", 0, &hill));
    ASSERT_TRUE(c->categories().createPath("People", 0, &people));
  }
  const std::string categoriesBefore =
      output("sqlite3 '" + catalogPath.string() + "' 'select count(*) from Categories' 2>&1");
  ASSERT_TRUE(startWithUiPlugIn(client, bus, catalogPath.string())) << client.log();
  auto call = [&](const std::string& argument) { return callUiPlugIn(bus, argument); };
  ASSERT_TRUE(waitFor([&] { return call("front") == "front true"; }, 60s)) << "the catalog's window";
  std::this_thread::sleep_for(1s);  // drawn, for the picture before
  const Shot before = screenshot("categories-before");
  const fs::path exported = client.home() / "exported.cce";
  const std::string answer =
      call("categories " + exported.string() + " " + std::to_string(harbour) + " " + std::to_string(hill));
  for (const char* part : {"catalogs 1", "rows true true true", "unknown catalog -1", "selected 1 true false",
                           "deselect other 1", "all true", "none 0", "leaf collapsed true no row collapsed true",
                           "parent expanded true", "collapsed true hidden -1", "expanded true back true",
                           "collapse all empties 0", "same tree true true true true", "parent true", "select past end error",
                           "import into another catalog error", "shown 1",
                           "selected category true Harbour past end error 51029 negative error 51029",
                           "top level 2 unknown catalog error", "added 1 shown true unknown parent error",
                           "removed 0 -1 again error"})
    EXPECT_NE(answer.find(part), std::string::npos) << part << " in " << answer;
  // The child the plug-in added and removed was heard once each, in that order.
  const fs::path heardLog = client.pluginFolder() / "ui.log";
  int made = 0, catalogId = 0;
  ASSERT_EQ(std::sscanf(answer.c_str() + answer.find("made "), "made %d in %d", &made, &catalogId), 2) << answer;
  const std::string added = "category added " + std::to_string(made) + " " + std::to_string(catalogId) + "\n";
  const std::string deleted = "category deleted " + std::to_string(made) + " " + std::to_string(catalogId) + "\n";
  ASSERT_TRUE(waitFor([&] { return readFile(heardLog).find(deleted) != std::string::npos; }, 60s)) << readFile(heardLog);
  {
    const std::string text = readFile(heardLog);
    EXPECT_LT(text.find(added), text.find(deleted)) << text;
    EXPECT_EQ(text.find(added, text.find(added) + 1), std::string::npos) << "once: " << text;
    EXPECT_EQ(text.find(deleted, text.find(deleted) + 1), std::string::npos) << "once: " << text;
  }
  // The selected row shows.
  EXPECT_TRUE(waitFor([&] { return !difference(before, screenshot("categories-selected")).empty(); }, 60s));
  // A click on the row of Hill (below Harbour, the tree at the window's top
  // left) is one category selection, of one category.
  const fs::path log = client.pluginFolder() / "ui.log";
  auto selections = [&] {
    const std::string text = readFile(log);
    size_t n = 0;
    for (size_t at = text.find("category selection"); at != std::string::npos; at = text.find("category selection", at + 1)) ++n;
    return n;
  };
  ASSERT_TRUE(waitFor([&] { return readFile(log).find("category selection 1\n") != std::string::npos; }, 60s))
      << "the plug-in's own selection is heard too: " << readFile(log);
  const size_t heard = selections();
  run("xdotool mousemove 82 199 click 1");
  ASSERT_TRUE(waitFor([&] { return selections() == heard + 1; }, 60s)) << readFile(log);
  EXPECT_EQ(readFile(log).substr(readFile(log).size() - std::string("category selection 1\n").size()), "category selection 1\n");
  // The export holds the catalog's categories; importing it back adds none.
  EXPECT_EQ(output("sqlite3 '" + exported.string() + "' 'select count(*) from Categories' 2>&1"), "4\n")
      << "Places, Harbour, Hill and People";
  const std::string paths = output("sqlite3 '" + exported.string() + "' 'select path from Categories' 2>&1");
  for (const char* name : {"Harbour", "Hill", "People"}) EXPECT_NE(paths.find(name), std::string::npos) << paths;
  EXPECT_EQ(selections(), heard + 1) << "one event a click: " << readFile(log);
  // The user renames the selected Hill in place (F2, a new name, Return): the
  // plug-ins hear one change of it.
  const Shot selected = screenshot("categories-hill-selected");
  run("xdotool key F2");
  ASSERT_TRUE(waitFor([&] { return !difference(selected, screenshot("categories-renaming")).empty(); }, 60s));
  run("xdotool key ctrl+a type --delay 20 Hilltop");
  run("xdotool key Return");
  const std::string modified = "category modified " + std::to_string(hill) + " " + std::to_string(catalogId) + "\n";
  ASSERT_TRUE(waitFor([&] { return readFile(heardLog).find(modified) != std::string::npos; }, 60s)) << readFile(heardLog);
  EXPECT_EQ(readFile(heardLog).find(modified, readFile(heardLog).find(modified) + 1), std::string::npos)
      << "once: " << readFile(heardLog);
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
  EXPECT_EQ(output("sqlite3 '" + catalogPath.string() + "' \"select count(*) from Categories where name = 'Hilltop'\" 2>&1"),
            "1\n");
  // Importing the export back into its catalog added none.
  EXPECT_EQ(output("sqlite3 '" + catalogPath.string() + "' 'select count(*) from Categories' 2>&1"), categoriesBefore);
}

TEST_F(ClientJavaTest, APlugInCountsFindsSortsSelectsExportsAndImportsTheRecordsOfAWindow) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("plugin-records");
  const fs::path catalogPath = client.home() / "records.ccf";
  const int records = 10000;
  ASSERT_EQ(cattest::makeCatalog(catalogPath.string(), "Many", records), "");
  const std::string counted = output("sqlite3 '" + catalogPath.string() + "' 'select count(*) from AssetRecords' 2>&1");
  ASSERT_EQ(counted, std::to_string(records) + "\n");
  ASSERT_TRUE(startWithUiPlugIn(client, bus, catalogPath.string())) << client.log();
  auto call = [&](const std::string& argument) { return callUiPlugIn(bus, argument); };
  ASSERT_TRUE(waitFor([&] { return call("front") == "front true"; }, 60s)) << "the catalog's window";
  const fs::path exported = client.home() / "records.cre";
  const std::string answer = call("records");
  // Half the records are TIFF files; of those, the sizes 1001, 1003 ... 1009 are below 1010.
  for (const std::string& part :
       {"count " + std::to_string(records), std::string("names Many"), std::string("last row true past end error"),
        "tiff " + std::to_string(records / 2), std::string("narrowed 5"), std::string("bad flags error"),
        std::string("bad query error"), std::string("empty 0"), "all " + std::to_string(records),
        std::string("sorted true 1"), std::string("bad direction error"), std::string("free true"),
        std::string("selected true true false"), std::string("deselected false"), std::string("select past end error"),
        std::string("select all true"), std::string("deselect all false"), std::string("same true true true"),
        std::string("menu true"), std::string("parent true")})
    EXPECT_NE(answer.find(part), std::string::npos) << part << " in " << answer;
  // Exported and imported back, every record is there twice.
  const std::string copied = call("export " + exported.string());
  for (const std::string& part : {std::string("import elsewhere error"), "imported " + std::to_string(2 * records) + " "})
    EXPECT_NE(copied.find(part), std::string::npos) << part << " in " << copied;
  // The same as core objects, on the plug-in's thread and another alike; a
  // saved collection reopens in a window of its own with the same records.
  const fs::path saved = client.home() / "saved.cfe", savedAgain = client.home() / "saved-again.cfe";
  const int rows = 2 * records;
  const std::string core = call("core " + saved.string());
  for (const std::string& part :
       {std::string("last true true past end error 3003 before first error 3003"), std::string("absent true false false error 3003"),
        std::string("catalog Many past end error 3003"),
        "records " + std::to_string(rows) + " " + std::to_string(rows) + " unknown error 3003",
        std::string("collections true true past end error 3003"),
        "removed " + std::to_string(rows - 1) + " false again error 3003",
        "added " + std::to_string(rows) + " true true unknown error 3003", std::string("no selection []"),
        std::string("selected catalogs true"), std::string("session true"),
        "reopened " + std::to_string(rows) + " same true other window true", std::string("save nowhere error 3003")})
    EXPECT_NE(core.find(part), std::string::npos) << part << " in " << core;
  EXPECT_TRUE(fs::exists(saved));
  EXPECT_EQ(call("core-thread " + savedAgain.string()), core);
  EXPECT_TRUE(fs::exists(savedAgain));
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
  // The import made a new record for every exported one.
  EXPECT_EQ(output("sqlite3 '" + catalogPath.string() + "' 'select count(*) from AssetRecords' 2>&1"),
            std::to_string(2 * records) + "\n");
}

// The right edge and the caption's top of the window that came up in front
// between two screenshots: the right end of what changed, and there the first
// row below the main window's caption in the colour of an active caption.
// Only a change of a window's size counts: a focus line that moved, or a
// window not yet drawn in full, is no window to click on yet.
Box newWindowFrame(const Shot& before, const Shot& after) {
  constexpr long kLeast = 100;  // pixels across and down; a catalog window is far larger
  Box changed = difference(before, after);
  if (changed.empty() || changed.right - changed.left < kLeast) return Box{};
  const long x = changed.right - 40;
  const uint32_t active = after.at(x, 10);
  for (long y = 30; y <= changed.bottom - kLeast; ++y)
    if (after.at(x, y) == active) return changed.top = y, changed;
  return Box{};
}

TEST_F(ClientJavaTest, APlugInTakesSnapshotsTabsAndCatalogsOfAWindowAndClonesIt) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("plugin-collections");
  const fs::path first = client.home() / "alpha.ccf", second = client.home() / "beta.ccf";
  ASSERT_EQ(cattest::makeCatalog(first.string(), "Alpha", 6), "");
  ASSERT_EQ(cattest::makeCatalog(second.string(), "Beta", 3), "");
  int32_t plain = 0, logos = 0;
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(first.string(), qcore::CatalogOpenOptions{}, &c));
    int32_t brand = 0, legal = 0;
    ASSERT_TRUE(c->categories().create(0, "Plain", 0, &plain));
    ASSERT_TRUE(c->categories().create(0, "Brand", qcore::kCategoryEnterprise, &brand));
    ASSERT_TRUE(c->categories().create(brand, "Logos", 0, &logos));
    ASSERT_TRUE(c->categories().create(0, "Legal", qcore::kCategoryEnterprise, &legal));
  }
  ASSERT_TRUE(startWithUiPlugIn(client, bus, first.string())) << client.log();
  auto call = [&](const std::string& argument) { return callUiPlugIn(bus, argument); };
  ASSERT_TRUE(waitFor([&] { return call("front") == "front true"; }, 60s)) << "the catalog's window";
  const fs::path exported = client.home() / "snapshot.cre";

  // A snapshot keeps the three records selected while the window shows none,
  // and exports those three; the second catalog joins and leaves as a file,
  // as a catalog collection and by its ID (the plug-ins hear that first).
  const std::string answer = call("collections " + second.string() + " " + exported.string());
  for (const std::string& part :
       {std::string("emptied 0"), std::string("snapshot 3 true past end error 3003 error 3003"),
        std::string("snapshot equal true false false false true true"), std::string("nothing selected 0 kept 3"),
        std::string("server true"), std::string("multi true"), std::string("find categories error 0 all error 0"),
        std::string("file added 2 6 Alpha,Beta"), std::string("no file error 3003 2"), std::string("all found 9"),
        std::string("removed 1 6"),
        std::string("removed again 1 6"), std::string("collection added 2 9"), std::string("added twice 2 9"),
        std::string("closed by ID 1 6 unknown done 1")})
    EXPECT_NE(answer.find(part), std::string::npos) << part << " in " << answer;
  EXPECT_EQ(output("sqlite3 '" + exported.string() + "' 'select count(*) from Records' 2>&1"), "3\n");
  const std::string heard = readFile(client.pluginFolder() / "ui.log");
  EXPECT_NE(heard.find(" catalogs 2\n"), std::string::npos) << "the catalog was still there: " << heard;

  // The tabs: the main tree, one per top-level enterprise category; alike on another thread.
  std::string frame = output("xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -1");
  frame.erase(frame.find_last_not_of(" \n") + 1);
  run("xdotool windowfocus --sync " + frame + " >/dev/null 2>&1");
  std::this_thread::sleep_for(1s);  // drawn, for the picture before
  const Shot beforeTabs = screenshot("collections-before-tabs");
  const std::string tabs = call("tabs " + std::to_string(plain) + " " + std::to_string(logos));
  for (const char* part : {"tabs 3 ", ",Brand,Legal", "main true true true", "brand true false true",
                           "by name true true unknown error 51043", "last tab true past end error 0 negative error 0"})
    EXPECT_NE(tabs.find(part), std::string::npos) << part << " in " << tabs << client.log();
  EXPECT_EQ(call("tabs-thread " + std::to_string(plain) + " " + std::to_string(logos)), tabs);

  // The category pane hides and comes back as it was (below the tab strip,
  // whose focus line may move); the tabs the plug-in read left the user's tree showing.
  Shot shown;
  ASSERT_TRUE(waitFor([&] { return difference(beforeTabs, shown = screenshot("collections-categories-shown"), 140).empty(); }, 60s))
      << "the tree of the user's tab shows";
  EXPECT_EQ(call("pane false"), "done");
  Shot hidden;
  ASSERT_TRUE(waitFor([&] { return !difference(shown, hidden = screenshot("collections-categories-hidden")).empty(); }, 60s));
  EXPECT_EQ(call("pane false"), "done");
  EXPECT_EQ(call("pane true"), "done");
  ASSERT_TRUE(waitFor([&] { return difference(shown, screenshot("collections-categories-back"), 140).empty(); }, 60s));

  // The clone: a new window in front with the same records in the same order.
  const std::string cloned = call("clone");
  EXPECT_NE(cloned.find("clone 6 same order true free true windows 1 other true front true"), std::string::npos) << cloned;
  Box window;
  ASSERT_TRUE(waitFor(
      [&] {
        window = newWindowFrame(shown, screenshot("collections-clone"));
        return !window.empty();
      },
      60s));
  // The user closes it with its caption's close button (caption 19 pixels, frame 4).
  run("xdotool mousemove " + std::to_string(window.right - 4 - 9) + " " + std::to_string(window.top + 8) + " click 1");
  std::string closed;
  ASSERT_TRUE(waitFor([&] { return (closed = call("after close")).find("count error 3003") != std::string::npos; }, 60s))
      << "the window closed: " << closed;
  screenshot("collections-clone-closed");
  for (const char* part : {"count error 3003", "snapshot error 3003", "clone error 3003", "tabs error 3003", "tab error 3003",
                           "server error 3003", "pane error 3003", "file error 3003", "identity 0 0"})
    EXPECT_NE(closed.find(part), std::string::npos) << part << " in " << closed;
  quitCleanly(client);
}

// Two windows on one catalog: a record made in the catalog, put into both,
// renamed and deleted from the catalog is heard by the plug-in's record
// listener in that order in each window. Then the user closes the first
// window by its close box: the plug-in hears that catalog close, and the
// second window stays.
TEST_F(ClientJavaTest, APlugInHearsBothWindowsOfACatalogInCommitOrderAndAWindowClosedByItsCloseBox) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("two-windows");
  const fs::path catalog = client.home() / "shared.ccf";
  ASSERT_EQ(cattest::makeCatalog(catalog.string(), "Shared", 3), "");
  client.startWithPlugIn(LISTENER_PLUGIN_JAR, "listener", bus.env(), catalog.string());
  const fs::path log = client.pluginFolder() / "events.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log).find("opened ") != std::string::npos; }, 120s)) << client.log();
  const std::string opened = readFile(log);
  int catalogId = 0;
  ASSERT_EQ(std::sscanf(opened.c_str() + opened.find("opened "), "opened %d", &catalogId), 1) << opened;
  ASSERT_FALSE(soleWindow("^Quorvel$").empty());
  std::this_thread::sleep_for(500ms);  // drawn, for the picture before
  const Shot one = screenshot("two-windows-one");

  const std::string call = bus.env() + " busctl --user --timeout=120 call com.orvik.Quorvel6 /Application "
                                       "com.orvik.Quorvel6.Application CallZAB ss listener 'two windows' 2>&1";
  const std::string answer = output(call);
  int record = 0, inCatalog = 0;
  ASSERT_EQ(std::sscanf(answer.c_str(), "s \"record %d catalog %d\"", &record, &inCatalog), 2) << answer << client.log();
  EXPECT_EQ(inCatalog, catalogId);
  const std::string id = std::to_string(record) + " " + std::to_string(catalogId);
  // Each window's record events, in the order heard.
  auto heardIn = [&](const std::string& which) {
    std::vector<std::string> lines;
    std::stringstream in(readFile(log));
    for (std::string line; std::getline(in, line);) {
      const std::string tail = " window " + which;
      if (line.size() > tail.size() && line.compare(line.size() - tail.size(), tail.size(), tail) == 0 &&
          line.find(" " + std::to_string(record) + " ") != std::string::npos)
        lines.push_back(line.substr(0, line.size() - tail.size()));
    }
    return lines;
  };
  const std::vector<std::string> order = {"added " + id, "modified " + id, "deleted " + id};
  for (const char* which : {"1", "2"}) {
    SCOPED_TRACE(std::string("window ") + which);
    EXPECT_TRUE(waitFor([&] { return heardIn(which).size() >= 3; }, 60s)) << readFile(log);
    EXPECT_EQ(heardIn(which), order) << readFile(log);
  }
  EXPECT_EQ(readFile(log).find("window other"), std::string::npos) << readFile(log);
  EXPECT_EQ(readFile(log).find("window error"), std::string::npos) << readFile(log);

  // The first window's caption, in the colour of the main window's: its
  // first row below the main caption and its last pixel across.
  const uint32_t caption = one.at(300, 10);
  long top = -1, right = -1;
  for (long y = 30; y < one.height && top < 0; ++y)
    if (one.at(300, y) == caption) top = y;
  ASSERT_GE(top, 0);
  for (long x = 300; x < one.width; ++x)
    if (one.at(x, top + 2) == caption) right = x;
  ASSERT_GT(right, 300);
  // The second window came up over it, a caption lower; the user closes the
  // first one with its caption's close button.
  ASSERT_TRUE(waitFor([&] { return !difference(one, screenshot("two-windows-two"), top + 19).empty(); }, 60s));
  const std::string closed = "closed " + std::to_string(catalogId) + " catalogs 1\n";
  EXPECT_EQ(readFile(log).find(closed), std::string::npos) << readFile(log);
  run("xdotool mousemove " + std::to_string(right - 9) + " " + std::to_string(top + 8) + " click 1");
  ASSERT_TRUE(waitFor([&] { return readFile(log).find(closed) != std::string::npos; }, 60s)) << readFile(log) << client.log();
  // The second window is still open with its catalog.
  EXPECT_EQ(output(bus.env() + " busctl --user call com.orvik.Quorvel6 /Application com.orvik.Quorvel6.Application "
                               "CallZAB ss listener second 2>&1"),
            "s \"1\"\n");
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
  EXPECT_EQ(output("sqlite3 '" + catalog.string() + "' 'select count(*) from AssetRecords where id = " +
                   std::to_string(record) + "' 2>&1"),
            "0\n")
      << "the record was deleted from the catalog";
}

// A plug-in that supplies thumbnails: once it said so, the window the user
// switches to thumbnails (the toolbar's Thumbnails button) asks it for each
// record's picture, giving it the record's own, and draws the plug-in's.
TEST_F(ClientJavaTest, APlugInSuppliesTheThumbnailsAWindowDraws) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("plugin-thumbnails");
  const fs::path catalog = client.home() / "pictures.ccf";
  ASSERT_EQ(cattest::makeCatalog(catalog.string(), "Pictures", 3), "");
  client.startWithPlugIn(LISTENER_PLUGIN_JAR, "listener", bus.env(), catalog.string());
  const fs::path log = client.pluginFolder() / "events.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log).find("opened ") != std::string::npos; }, 120s)) << client.log();
  ASSERT_FALSE(soleWindow("^Quorvel$").empty());
  EXPECT_EQ(output(bus.env() + " busctl --user call com.orvik.Quorvel6 /Application com.orvik.Quorvel6.Application "
                               "CallZAB ss listener thumbnails 2>&1"),
            "s \"supplied\"\n");
  // The Thumbnails button of the main toolbar.
  run("xdotool mousemove 295 62 click 1");
  auto magenta = [](const Shot& shot) {
    size_t n = 0;
    for (uint32_t p : shot.pixels) n += (p & 0xFFFFFF) == 0xFF00FF;
    return n;
  };
  EXPECT_TRUE(waitFor([&] { return magenta(screenshot("thumbnails-supplied")) >= 3 * 24 * 24; }, 60s))
      << "three squares of the plug-in's";
  const std::string heard = readFile(log);
  for (int record = 1; record <= 3; ++record)
    EXPECT_NE(heard.find("thumbnail " + std::to_string(record) + " given "), std::string::npos) << record << heard;
  EXPECT_EQ(heard.find(" given 0x"), std::string::npos) << "each with the record's own picture: " << heard;
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
}

// A plug-in works on a catalog window as a collection over catalogs: it
// hears each record it takes out and puts back once, and the catalog that
// leaves the window; closing its collection leaves the window open.
TEST_F(ClientJavaTest, APlugInsCollectionOfAWindowHearsItsRecordsAndTheCatalogThatLeaves) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("plugin-multi");
  const fs::path first = client.home() / "alpha.ccf", second = client.home() / "beta.ccf";
  ASSERT_EQ(cattest::makeCatalog(first.string(), "Alpha", 4), "");
  ASSERT_EQ(cattest::makeCatalog(second.string(), "Beta", 2), "");
  int32_t picked = 0;
  {
    // A category of Alpha's first two records, for the plug-in's matching find.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(first.string(), qcore::CatalogOpenOptions{}, &c));
    ASSERT_TRUE(c->categories().create(0, "Picked", 0, &picked));
    ASSERT_TRUE(c->categories().assign(1, picked));
    ASSERT_TRUE(c->categories().assign(2, picked));
  }
  ASSERT_TRUE(startWithUiPlugIn(client, bus, first.string())) << client.log();
  auto call = [&](const std::string& argument) { return callUiPlugIn(bus, argument); };
  ASSERT_TRUE(waitFor([&] { return call("front") == "front true"; }, 60s)) << "the catalog's window";
  const std::string answer = call("multi " + second.string() + " " + std::to_string(picked));
  for (const char* part : {"window 1 4 true true", "moved done true past end error", "matched 2 2 key 2", "sorted false", "mixed false false true",
                           "left 1", "closed error 3003 window error 3003 0"})
    EXPECT_NE(answer.find(part), std::string::npos) << part << " in " << answer << client.log();
  int secondID = 0;
  ASSERT_EQ(std::sscanf(answer.c_str() + answer.find("second "), "second %d", &secondID), 1) << answer;
  const fs::path log = client.pluginFolder() / "ui.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log).find("multi closed " + std::to_string(secondID) + "\n") != std::string::npos; }, 60s))
      << readFile(log);
  const std::string heard = readFile(log);
  auto times = [&](const std::string& line) {
    size_t n = 0;
    for (size_t at = heard.find(line); at != std::string::npos; at = heard.find(line, at + 1)) ++n;
    return n;
  };
  size_t deleted = heard.find("multi deleted ");
  ASSERT_NE(deleted, std::string::npos) << heard;
  const std::string record = heard.substr(deleted + 14, heard.find('\n', deleted) - deleted - 14);
  EXPECT_EQ(times("multi deleted " + record + "\n"), 1u) << heard;
  EXPECT_EQ(times("multi added " + record + "\n"), 1u) << heard;
  EXPECT_LT(deleted, heard.find("multi added " + record + "\n")) << heard;
  EXPECT_EQ(times("multi closed "), 1u) << heard;
  EXPECT_EQ(call("front"), "front true") << "the window stays open";
  quitCleanly(client);
}

TEST_F(ClientJavaTest, ThePlugInItemsOfAStartStayOnlyWhereAPlugInHandlesThem) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("plugin-start-items");
  fs::copy_file(UI_PLUGIN_JAR, client.pluginFolder() / "ui.jar");
  client.writeConfig({QUORVEL_JAR}, "com/orvik/quorvel/Startup");
  auto call = [&](const std::string& argument) { return callUiPlugIn(bus, argument); };
  const fs::path log = client.pluginFolder() / "ui.log";
  // Twice: what one start left is not there at the next.
  for (int start = 1; start <= 2; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    fs::remove(log);
    client.start(bus.env());
    ASSERT_TRUE(waitFor([&] { return call("nothing") == "unknown nothing"; }, 120s)) << client.log();
    // The plug-in added two items to the File menu as it started: the one it
    // handles stays, last; the unhandled one went once its start was over.
    EXPECT_EQ(call("start items"), "file 1 leftover true kept true last Plug-in Kept");
    ASSERT_TRUE(waitFor([] { return output("xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | wc -l") == "1\n"; }, 60s));
    std::string frame = output("xdotool search --onlyvisible --name '^Quorvel$' 2>/dev/null | tail -1");
    frame.erase(frame.find_last_not_of(" \n") + 1);
    run("xdotool windowfocus --sync " + frame + " >/dev/null 2>&1");
    std::this_thread::sleep_for(500ms);  // drawn, for the picture before
    const Shot closed = screenshot("start-items-closed");
    // The user opens the File menu (its title at the bar's left) and chooses the last item.
    const Point origin = windowOrigin(frame);
    ASSERT_GE(origin.y, 0);
    run("xdotool mousemove " + std::to_string(origin.x + 19) + " " + std::to_string(origin.y + 32) + " click 1");
    Box popup;
    ASSERT_TRUE(waitFor(
        [&] {
          popup = difference(closed, screenshot("start-items-open"), origin.y + 20);
          return !popup.empty() && popup.bottom - popup.top > 100;
        },
        60s));
    run("xdotool mousemove " + std::to_string(popup.cx()) + " " + std::to_string(popup.bottom - 3 - 8) + " click 1");
    EXPECT_TRUE(waitFor([&] { return readFile(log) == "started\nkept 1\n"; }, 60s)) << readFile(log);
    // The row above it is Quit again (no row left of the item that went): it quits.
    ASSERT_TRUE(waitFor([&] { return difference(closed, screenshot("start-items-chosen"), origin.y + 20).empty(); }, 60s));
    run("xdotool mousemove " + std::to_string(origin.x + 19) + " " + std::to_string(origin.y + 32) + " click 1");
    ASSERT_TRUE(waitFor([&] { return !difference(closed, screenshot("start-items-again"), origin.y + 20).empty(); }, 60s));
    run("xdotool mousemove " + std::to_string(popup.cx()) + " " + std::to_string(popup.bottom - 3 - 8 - 18) + " click 1");
    int status = -1;
    ASSERT_TRUE(client.waitForExit(&status, 60s)) << "Quit was chosen: " << client.log();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(jniWarned(client.log())) << client.log();
  }
}

// Starts the client with the cataloger plug-in and waits for the plug-in
// manager to answer; the command that calls the plug-in (its argument goes
// after it), or empty when the manager never answered.
std::string startWithCatalogerPlugin(Client& client, const SessionBus& bus) {
  client.startWithPlugIn(CATALOGER_PLUGIN_JAR, "cataloger", bus.env());
  const std::string call = bus.env() +
                           " busctl --user --timeout=300 call com.orvik.Quorvel6 /Application "
                           "com.orvik.Quorvel6.Application CallZAB ss cataloger ";
  // The plug-in manager answers once Java runs.
  if (!waitFor([&] { return output(call + "ping 2>&1") == "s \"pong\"\n"; }, 120s)) return {};
  return call;
}

}  // namespace

// Cataloging from a plug-in in the running client: the plug-in catalogs a
// folder of corpus pictures on the ZAB thread with a sink registered on the
// collection. It hears every file twice, at once on its own thread and later
// through the sink's actions on the VM thread; a listener that throws stops
// neither, and the catalog holds a record for every file heard of.
TEST_F(ClientJavaTest, APlugInCataloguesAFolderAndHearsEveryFileAtOnceAndThroughItsSink) {
  const fs::path pictures = fs::absolute(quorvel::test::corpusDir("png/pngsuite")).lexically_normal();
  if (!fs::is_directory(pictures)) GTEST_SKIP() << "no corpus folder " << pictures << " (QUORVEL_CORPUS_DIR)";
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("cataloger");
  const fs::path catalog = client.home() / "pictures.ccf";
  {
    std::unique_ptr<qcore::Catalog> c;
    const qcore::Status st = qcore::Catalog::create(catalog.string(), "Pictures", &c);
    ASSERT_TRUE(st) << st.message();
  }
  const std::string call = startWithCatalogerPlugin(client, bus);
  ASSERT_FALSE(call.empty()) << client.log();
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(pictures))
    if (e.is_regular_file()) files.insert(e.path().string());
  std::string answer;
  ASSERT_TRUE(waitFor(
      [&] {
        answer = output(call + "'run\t" + catalog.string() + "\t" + pictures.string() + "' 2>&1");
        return answer.find("catalogued") != std::string::npos;
      },
      120s))
      << answer << client.log();
  EXPECT_EQ(answer, "s \"catalogued " + std::to_string(files.size()) + "\"\n");
  const fs::path log = client.pluginFolder() / "cataloged.log";
  auto heard = [&](const std::string& way) {
    std::set<std::string> names;
    std::stringstream in(readFile(log));
    for (std::string line; std::getline(in, line);)
      if (line.rfind(way + "\tadded\t", 0) == 0) names.insert(line.substr(way.size() + 7));
    return names;
  };
  EXPECT_EQ(heard("sync"), files) << "one report a file during the call";
  ASSERT_TRUE(waitFor([&] { return heard("queued").size() == files.size(); }, 120s)) << readFile(log) << client.log();
  EXPECT_EQ(heard("queued"), files) << "and one through the sink";
  EXPECT_EQ(output(call + "finish 2>&1"), "s \"finished\"\n");
  ASSERT_NO_FATAL_FAILURE(quitCleanly(client));
  const std::string clientLog = client.log();
  size_t thrown = 0;
  for (size_t at = clientLog.find("a cataloging listener that throws"); at != std::string::npos;
       at = clientLog.find("a cataloging listener that throws", at + 1))
    ++thrown;
  EXPECT_EQ(thrown, 2u) << "each throw was printed once: " << clientLog;
  EXPECT_EQ(output("sqlite3 '" + catalog.string() + "' 'select count(*) from AssetRecords' 2>&1"),
            std::to_string(files.size()) + "\n");
}

namespace {

// The X window of a title (or only a visible one), waited for; empty when none came.
std::string windowTitled(const std::string& title, bool visible = false) {
  const std::string search =
      std::string("xdotool search ") + (visible ? "--onlyvisible " : "") + "--name '^" + title + "$' 2>/dev/null | head -1";
  std::string window;
  waitFor(
      [&] {
        window = output(search);
        window.erase(window.find_last_not_of(" \n") + 1);
        return !window.empty();
      },
      60s);
  return window;
}

// Keys pressed in a window, with a pause after each.
void pressKeys(const std::string& window, const std::string& sequence, int pauseMs) {
  run("xdotool windowfocus --sync " + window + " key --clearmodifiers --delay " + std::to_string(pauseMs) + " " + sequence +
      " >/dev/null 2>&1");
}

}  // namespace

// A native module's about box, asked for by a plug-in on its own thread,
// opens on the user-interface thread, owned by the main window, and closes
// with a key; the plug-in's call returns then.
TEST_F(ClientJavaTest, AModulesAboutBoxOpensOnTheUserInterfaceThreadForAPlugInAndClosesWithAKey) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("module-about");
  const std::string call = startWithCatalogerPlugin(client, bus);
  ASSERT_FALSE(call.empty()) << client.log();
  // The box blocks the plug-in's call meanwhile.
  std::string answer;
  std::thread caller([&] { answer = output(call + "about 2>&1"); });
  const std::string box = windowTitled("About TAVRO Filter");
  const bool shown = !box.empty();
  std::string owner;
  if (shown) {
    owner = output("xprop -id " + box + " WM_TRANSIENT_FOR 2>&1");
    run("xdotool windowfocus --sync " + box + " key --clearmodifiers Return >/dev/null 2>&1");
  }
  caller.join();
  ASSERT_TRUE(shown) << answer << output("xdotool search --name '.' getwindowname %@ 2>&1") << client.log();
  EXPECT_NE(owner.find("window id #"), std::string::npos) << "owned by the client's main window: " << owner;
  EXPECT_EQ(answer.rfind("s \"closed the about box of ", 0), 0u) << answer;
  quitCleanly(client);
}

// The asset store module's parameters dialog and its folder chooser, asked
// for by a plug-in on its own thread, open on the user-interface thread and
// close with a key: OK gives the parameters the dialog kept, Cancel gives
// none, and the plug-in's call returns then.
TEST_F(ClientJavaTest, AStoresParametersDialogAndFolderChooserOpenForAPlugInAndCloseWithOkOrCancel) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("module-dialogs");
  const std::string call = startWithCatalogerPlugin(client, bus);
  ASSERT_FALSE(call.empty()) << client.log();
  const struct {
    const char* command;
    const char* title;
    const char* key;
    std::string answer;
  } cases[] = {{"params", "Place Files", "Return", "Slst=1 MPrm=Kept"},
               {"params", "Place Files", "Escape", "null"},
               {"browse", "Choose the folder", "Escape", "null"},
               {"browse", "Choose the folder", "Return", "chose " + client.home().string()}};
  for (const auto& c : cases) {
    std::string answer;
    std::atomic<bool> answered{false};
    std::thread caller([&] {
      answer = output(call + c.command + " 2>&1");
      answered = true;
    });
    const std::string window = windowTitled(c.title);
    const bool shown = !window.empty();
    std::string owner;
    if (shown) {
      owner = output("xprop -id " + window + " WM_TRANSIENT_FOR 2>&1");
      // Pressed again should the first press come before the window takes keys.
      waitFor(
          [&] {
            run("xdotool windowfocus --sync " + window + " key --clearmodifiers " + c.key + " >/dev/null 2>&1");
            return answered.load() || output("xdotool search --name '^" + std::string(c.title) + "$' 2>/dev/null").empty();
          },
          60s);
    }
    caller.join();
    ASSERT_TRUE(shown) << c.command << ": " << answer << output("xdotool search --name '.' getwindowname %@ 2>&1") << client.log();
    EXPECT_NE(owner.find("window id #"), std::string::npos) << c.command << " is owned by the client's main window: " << owner;
    EXPECT_EQ(answer, "s \"" + c.answer + "\"\n") << c.command << " " << c.key;
  }
  // A dialog the module does not have (its preferences, a format's
  // preferences) fails on the user-interface thread, and the plug-in hears why.
  const std::string refused = output(call + "prefs 2>&1");
  EXPECT_EQ(refused.rfind("s \"failed: the module ", 0), 0u) << refused;
  EXPECT_NE(refused.find("has no preferences dialog: not supported"), std::string::npos) << refused;
  const std::string format = output(call + "fprefs 2>&1");
  EXPECT_EQ(format.rfind("s \"failed: the module ", 0), 0u) << format;
  EXPECT_NE(format.find("has no format preferences dialog: not supported"), std::string::npos) << format;
  quitCleanly(client);
}

// The sound settings dialog, asked for by a plug-in off the user-interface
// thread, opens there; the user types the settings, a value a recording
// cannot use keeps OK from ending it (a rate of 65536 samples a second, 3
// channels: the first values refused), and the plug-in gets a copy of its
// pack with the four values; Escape gives it nothing.
TEST_F(ClientJavaTest, APlugInsSoundSettingsDialogTakesOnlyUsableValuesAndEscapeCancelsIt) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("audio-settings");
  ASSERT_TRUE(startWithUiPlugIn(client, bus)) << client.log();
  const auto dialog = [](std::string* id) { return !(*id = windowTitled("Sound Settings", true)).empty(); };
  const auto keys = [](const std::string& id, const std::string& sequence) { pressKeys(id, sequence, 30); };
  const auto type = [](const std::string& id, const std::string& text) {
    run("xdotool windowfocus --sync " + id + " type --delay 30 '" + text + "' >/dev/null 2>&1");
  };

  std::string answer;
  std::thread caller([&] { answer = callUiPlugIn(bus, "audio given"); });
  std::string id;
  const bool shown = dialog(&id);
  if (shown) {
    // From the compression field (kept) to the rate, the sample size and the channels.
    keys(id, "Tab");
    type(id, "65536");
    keys(id, "Return BackSpace");
    type(id, "5.99");
    keys(id, "Tab");
    type(id, "16");
    keys(id, "Tab");
    type(id, "3");
    keys(id, "Return BackSpace");
    type(id, "2");
    keys(id, "Return");
  }
  caller.join();
  ASSERT_TRUE(shown) << answer << client.log();
  EXPECT_EQ(answer, "audio Qclp fffffd71 16 2 items 5 given 2");

  std::thread cancel([&] { answer = callUiPlugIn(bus, "audio"); });
  const bool again = dialog(&id);
  if (again) keys(id, "Escape");
  cancel.join();
  ASSERT_TRUE(again) << answer << client.log();
  EXPECT_EQ(answer, "audio cancelled given 0");
  quitCleanly(client);
}


// A plug-in's chooser of a server's files, asked for off the user-interface
// thread, opens there on the asset folders the server's settings name; the
// user walks them with the keys, a link that leads out of its folder does not
// open, and the plug-in gets the chosen path; Escape gives it nothing, and a
// wrong password no chooser at all.
TEST_F(ClientJavaTest, APlugInsServerFileChooserWalksOnlyTheServersAssetFolders) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("remote-files");
  const fs::path assets = client.home() / "assets";
  fs::create_directories(assets / "photos/2024");
  fs::create_directories(assets / "layouts");
  std::ofstream(assets / "photos/2024/a.jpg") << "picture";
  std::ofstream(assets / "photos/top.txt") << "text";
  fs::create_directory_symlink("/", assets / "photos/escape");
  // The client's own settings name the server and its asset folders.
  ASSERT_FALSE(newFolderServer(client, "FilesStudio").empty());
  ASSERT_EQ(inClientSettings(client, [&] {
              return CServer::setAssetFolders("FilesStudio", {{"Photos", (assets / "photos").string()},
                                                               {"Layouts", (assets / "layouts").string()}});
            }),
            1);
  ASSERT_TRUE(startWithUiPlugIn(client, bus)) << client.log();
  const auto chooser = [](std::string* id) { return !(*id = windowTitled("Choose a file", true)).empty(); };
  const auto keys = [](const std::string& id, const std::string& sequence) { pressKeys(id, sequence, 60); };

  std::string answer;
  std::thread caller([&] { answer = callUiPlugIn(bus, "remote FilesStudio chief Chief-Pass-1"); });
  std::string id;
  const bool shown = chooser(&id);
  // Photos/ opens; its rows: 2024/, escape/, top.txt. The link stays shut;
  // 2024/ opens, and its one file is chosen.
  if (shown) keys(id, "Return Down Return Up Return Return");
  caller.join();
  ASSERT_TRUE(shown) << answer << client.log();
  EXPECT_EQ(answer, "remote Photos/2024/a.jpg");

  std::thread cancel([&] { answer = callUiPlugIn(bus, "remote FilesStudio chief Chief-Pass-1"); });
  const bool again = chooser(&id);
  if (again) keys(id, "Escape");
  cancel.join();
  ASSERT_TRUE(again) << answer << client.log();
  EXPECT_EQ(answer, "remote cancelled");
  EXPECT_EQ(callUiPlugIn(bus, "remote FilesStudio chief wrong").rfind("error ", 0), 0u);
  quitCleanly(client);
}

// A plug-in's user-management listener in the client hears the changes made
// on its server connection through the client's Java event manager: on the
// VM thread, not on the thread that made them, in order.
TEST_F(ClientJavaTest, APlugInHearsItsUserManagementChangesOnTheVMThread) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("auth-events");
  ASSERT_FALSE(newFolderServer(client, "AuthStudio").empty());
  ASSERT_TRUE(startWithUiPlugIn(client, bus)) << client.log();
  const std::string answer = callUiPlugIn(bus, "auth-heard AuthStudio chief Chief-Pass-1");
  ASSERT_EQ(answer.rfind("auth true from ", 0), 0u) << answer << client.log();
  const std::string caller = answer.substr(15);
  const fs::path log = client.pluginFolder() / "ui.log";
  ASSERT_TRUE(waitFor([&] { return readFile(log).find("auth roleRenamed") != std::string::npos; }, 60s)) << readFile(log);
  std::istringstream lines(readFile(log));
  std::vector<std::string> heard;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("auth ", 0) == 0) heard.push_back(line);
  ASSERT_EQ(heard.size(), 2u) << readFile(log);
  const std::string thread = heard[0].substr(heard[0].rfind(' ') + 1);
  EXPECT_EQ(heard[0], "auth roleAdded Heard on " + thread);
  EXPECT_EQ(heard[1], "auth roleRenamed Heard Heard Twice on " + thread);
  EXPECT_NE(thread, caller) << "heard on the VM thread, not the caller's";
  quitCleanly(client);
}

// A plug-in opens a window of a server over a catalog collection of one of
// its catalogs; without a server or a collection it is refused.
TEST_F(ClientJavaTest, APlugInOpensAServersCatalogCollectionInAWindowOfItsOwn) {
  SessionBus bus;
  if (bus.address().empty()) GTEST_SKIP() << "no dbus-daemon";
  Client client("server-window");
  ASSERT_FALSE(newFolderServer(client, "WindowStudio").empty());
  ASSERT_TRUE(startWithUiPlugIn(client, bus)) << client.log();
  const fs::path shown = client.home() / "Shown.ccf";
  ASSERT_EQ(cattest::makeCatalog(shown.string(), "Shown", 3), "");
  const std::string answer = callUiPlugIn(bus, "server-window WindowStudio chief Chief-Pass-1 " + shown.string());
  // One catalog, the one of the collection, with its three records in the
  // window in front; the catalog collection of its records and of its ID is
  // the server's catalog with those records; past the last record there is
  // none. No server or no collection is a missing argument (2008).
  EXPECT_EQ(answer, "window 1 rows 3 true Shown 3 3 past end error 3003 front true refused error 2008 error 2008")
      << client.log();
  quitCleanly(client);
}
