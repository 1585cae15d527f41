#pragma once
// The fixture of every screen test: one private X server for the test
// program (DISPLAY names it, and the program draws on it rather than
// headless), a skip that says so where no server can be started, the
// program's loop turned for a while or until something holds (every wait has
// a deadline), and screenshots kept with the test's artifacts (ARTIFACT_DIR).
// A test's fixture derives from ScreenTest; one that needs another screen
// size starts it in its own SetUpTestSuite before anything else, and one
// whose windows a window manager frames starts twm there too
// (startWindowManager).

#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "tests/support/screen.h"
#include "tests/support/xvfb.h"

namespace quorvel::test {

class ScreenTest : public testing::Test {
 public:
  static void SetUpTestSuite() { startScreen(); }

  // The program's server, started on the first call (with `size`; later
  // calls get the same server); null before.
  static Xvfb* startScreen(const std::string& size = "1024x768x24") {
    Xvfb*& server = screenServer();
    if (!server) {
      server = Xvfb::forProcess(size);
      if (server->running()) {
        setenv("DISPLAY", server->display().c_str(), 1);
        unsetenv("QUORVEL_HEADLESS");
      }
    }
    return server;
  }
  static bool screenRunning() { return screenServer() && screenServer()->running(); }
  // twm on the program's server, started once (after startScreen) and
  // ended with the server; false when it cannot be started.
  static bool startWindowManager() {
    static pid_t manager = 0;
    if (manager > 0) return true;
    if (!screenRunning()) return false;
    char name[] = "twm";
    char* argv[] = {name, nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawnp(&manager, "twm", &actions, nullptr, argv, environ) != 0) manager = 0;
    posix_spawn_file_actions_destroy(&actions);
    return manager > 0;
  }
  static const std::string& display() {
    static const std::string none;
    return screenRunning() ? screenServer()->display() : none;
  }

  // `turns` turns of `app`'s loop, a millisecond apart.
  template <class App>
  static void pump(App& app, int turns = 200) {
    for (int i = 0; i < turns; ++i) {
      app.ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  // Turns `app`'s loop until `done` holds; false when it still does not after `ms`.
  template <class App, class Done>
  static bool pumpUntil(App& app, Done&& done, int ms = kScreenDeadlineMs) {
    return turnUntil([&] { pump(app, 20); }, done, ms);
  }

  // The whole screen as ARTIFACT_DIR/<name>.png; true when written.
  static bool shot(const std::string& name) { return screenshot(display(), artifactDir(), name); }
  static std::string artifactDir() {
#ifdef ARTIFACT_DIR
    return ARTIFACT_DIR;
#else
    return "artifacts";
#endif
  }

 protected:
  void SetUp() override {
    if (!screenRunning()) GTEST_SKIP() << "Xvfb could not be started";
  }

 private:
  static Xvfb*& screenServer() {
    static Xvfb* server = nullptr;
    return server;
  }
};

}  // namespace quorvel::test
