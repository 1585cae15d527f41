// The client as a user starts it: a first instance with its window and a
// second one that hands its command line over and ends; then Quit.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <vector>

#include "platform/win32/user/user.h"
#include "application/shell/file_types.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

struct Child {
  pid_t pid = -1;
  ~Child() {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
  // The exit code, or -1 when the child did not end in time.
  int waitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
  }
};

bool startProbe(Child& child, const std::vector<std::string>& args, const fs::path& log) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) env.emplace_back(*e);
  env.push_back("CLIENT_PROBE_LOG=" + log.string());
  env.push_back("QUORVEL_HEADLESS=1");
  std::vector<char*> envp, argv;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string program = CLIENT_PROBE;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& a : copies) argv.push_back(a.data());
  argv.push_back(nullptr);
  return posix_spawn(&child.pid, program.c_str(), nullptr, nullptr, argv.data(), envp.data()) == 0;
}

std::vector<std::string> lines(const fs::path& path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

template <class Ready>
bool waitFor(Ready ready, std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!ready()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

TEST(ClientProcess, ADamagedPreferencesFileDoesNotStopTheStart) {
  const fs::path dir = quorvel::test::freshDir("client-damaged-prefs");
  const fs::path config = std::getenv("XDG_CONFIG_HOME");
  fs::create_directories(config / "Orvik");
  std::ofstream(config / "Orvik" / "Preferences", std::ios::binary) << "not a preferences file";

  Child first;
  ASSERT_TRUE(startProbe(first, {}, dir / "log"));
  // The damage is told to the user in a message; closing it lets the start go
  // on. A close that comes before the message's own loop runs is lost, so it
  // is repeated while the message is there (a late repeat may close the frame
  // too, which ends the program as Quit does).
  HWND message = nullptr;
  ASSERT_TRUE(waitFor([&] { return (message = FindWindowA("CP_Window", nullptr)) != nullptr; }));
  EXPECT_EQ(FindWindowA("CP_MDIWindow", nullptr), nullptr);
  bool frameSeen = false;
  ASSERT_TRUE(waitFor([&] {
    if (FindWindowA("CP_MDIWindow", nullptr)) return frameSeen = true;
    if (FindWindowA("CP_Window", nullptr) == message) PostMessageW(message, WM_CLOSE, 0, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return false;
  }));
  EXPECT_TRUE(frameSeen);
  EXPECT_TRUE(fs::exists(config / "Orvik" / "Preferences.bad"));
  if (HWND frame = FindWindowA("CP_MDIWindow", nullptr)) PostMessageW(frame, WM_COMMAND, 9, 0);
  EXPECT_EQ(first.waitForExit(std::chrono::seconds(30)), 0);
}

TEST(ClientProcess, SecondInstanceHandsOverAndQuitEndsTheFirst) {
  const fs::path dir = quorvel::test::freshDir("client-process");
  const fs::path firstLog = dir / "first.log", secondLog = dir / "second.log";
  const fs::path data = std::getenv("XDG_DATA_HOME");

  Child first;
  ASSERT_TRUE(startProbe(first, {}, firstLog));
  HWND frame = nullptr;
  ASSERT_TRUE(waitFor([&] { return (frame = FindWindowA("CP_MDIWindow", nullptr)) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return !lines(firstLog).empty(); }));
  EXPECT_EQ(lines(firstLog), std::vector<std::string>{"text "});

  // Too long for the block: refused by the sender, nothing reaches the first.
  Child tooLong;
  ASSERT_TRUE(startProbe(tooLong, {std::string(600, 'x') + ".ccf"}, secondLog));
  EXPECT_EQ(tooLong.waitForExit(std::chrono::seconds(20)), 0);

  Child second;
  ASSERT_TRUE(startProbe(second, {"/tmp/a b.ccf", "quo\"te.cfe", "Ünïcødé 文件.ccf", "-debug", "plain.ccf"}, secondLog));
  EXPECT_EQ(second.waitForExit(std::chrono::seconds(20)), 0);
  ASSERT_TRUE(waitFor([&] { return lines(firstLog).size() >= 6; }));
  // Relative names arrive taken against the second instance's folder.
  const std::string here = fs::current_path().string();
  const std::vector<std::string> expected = {
      "text ",
      "text \"/tmp/a b.ccf\" \"" + here + "/quo\\\"te.cfe\" \"" + here + "/Ünïcødé 文件.ccf\" -debug " + here + "/plain.ccf",
      "file /tmp/a b.ccf",
      "file " + here + "/quo\"te.cfe",
      "file " + here + "/Ünïcødé 文件.ccf",
      "file " + here + "/plain.ccf",
  };
  EXPECT_EQ(lines(firstLog), expected);
  // The second instances parsed nothing themselves; they end inside their
  // start hook, before the probe could log its end.
  EXPECT_TRUE(lines(secondLog).empty());

  const fs::path appData = data / "Orvik" / "Quorvel_6";
  for (const char* made : {"conf/log4j.xml", "conf/java/JVMConfig.xml", "Collections6", "Temp"})
    EXPECT_TRUE(fs::exists(appData / made)) << made;
  EXPECT_TRUE(fs::exists(data / "mime" / "packages" / "quorvel-6.xml"));
  EXPECT_TRUE(fs::exists(data / "applications" / "quorvel-6.desktop"));

  ASSERT_TRUE(PostMessageW(frame, WM_COMMAND, 9, 0)) << "error " << GetLastError() << " frame " << frame << " now "
                                                    << FindWindowA("CP_MDIWindow", nullptr);
  EXPECT_EQ(first.waitForExit(std::chrono::seconds(30)), 0);
  EXPECT_EQ(lines(firstLog).back(), "end ");
  EXPECT_EQ(FindWindowA("CP_MDIWindow", nullptr), nullptr);
}

// The desktop opens a catalog with the client: xdg-open starts it, and a second
// xdg-open hands the file over to it, absolute.
TEST(ClientProcess, XdgOpenOfACatalogStartsTheClientThenHandsOver) {
  quorvel::test::Xvfb x;
  if (!x.running()) GTEST_SKIP() << "Xvfb could not be started";
  if (std::system("command -v xdg-open >/dev/null") != 0) GTEST_SKIP() << "xdg-open is not installed";
  const fs::path dir = quorvel::test::freshDir("xdg-open");
  const fs::path log = dir / "probe.log";
  fs::create_directories(dir / "sub");
  std::ofstream(dir / "sub" / "cat.ccf") << "catalog";
  ASSERT_TRUE(installDesktopFiles(std::getenv("XDG_DATA_HOME"), CLIENT_PROBE));

  // xdg-open runs what it starts in the foreground: each one in a process of its own.
  auto xdgOpen = [&](Child& child) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
      if (std::string(*e).rfind("DISPLAY=", 0) != 0) env.emplace_back(*e);
    env.push_back("DISPLAY=" + x.display());
    env.push_back("CLIENT_PROBE_LOG=" + log.string());
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string script = "cd '" + dir.string() + "' && exec xdg-open sub/cat.ccf >/dev/null 2>&1";
    char sh[] = "sh", c[] = "-c";
    char* argv[] = {sh, c, script.data(), nullptr};
    return posix_spawnp(&child.pid, "sh", nullptr, nullptr, argv, envp.data()) == 0;
  };
  Child first, second;
  ASSERT_TRUE(xdgOpen(first));
  HWND frame = nullptr;
  ASSERT_TRUE(waitFor([&] { return (frame = FindWindowA("CP_MDIWindow", nullptr)) != nullptr; }));
  ASSERT_TRUE(waitFor([&] { return lines(log).size() >= 2; }));
  EXPECT_EQ(lines(log)[1], "file sub/cat.ccf");  // the first start opens it itself

  ASSERT_TRUE(xdgOpen(second));
  EXPECT_EQ(second.waitForExit(std::chrono::seconds(20)), 0);
  const std::string absolute = "file " + (dir / "sub" / "cat.ccf").string();
  EXPECT_TRUE(waitFor([&] {
    const auto l = lines(log);
    return std::find(l.begin(), l.end(), absolute) != l.end();
  })) << "the second start did not hand over " << absolute;

  ASSERT_TRUE(PostMessageW(frame, WM_COMMAND, 9, 0));
  EXPECT_EQ(first.waitForExit(std::chrono::seconds(30)), 0);
}

}  // namespace
