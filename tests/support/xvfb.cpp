#include "tests/support/xvfb.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

extern char** environ;

namespace quorvel::test {

Xvfb::Xvfb(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
  const char* args[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  pid_t pid;
  const int rc = posix_spawnp(&pid, "Xvfb", &actions, nullptr, const_cast<char**>(args), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return;
  }
  // Xvfb writes the number of the display it took, then a line end.
  std::string number;
  pollfd p{fds[0], POLLIN, 0};
  while (poll(&p, 1, 10000) > 0) {
    char c;
    if (read(fds[0], &c, 1) != 1 || c == '\n') break;
    number += c;
  }
  close(fds[0]);
  if (number.empty()) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return;
  }
  pid_ = pid;
  display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

Xvfb* Xvfb::forProcess(const std::string& screen) {
  // Handlers run in the reverse order of their registration: this one is
  // registered before the first connection opens, so it runs after the
  // connection's own exit handler.
  static std::vector<std::unique_ptr<Xvfb>>* servers = [] {
    std::atexit([] { servers->clear(); });
    return new std::vector<std::unique_ptr<Xvfb>>;
  }();
  servers->push_back(std::make_unique<Xvfb>(screen));
  return servers->back().get();
}

}  // namespace quorvel::test
