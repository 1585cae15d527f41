#include "tests/support/xvfb.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace quorvel::test {

Xvfb::Xvfb(const std::string& screen) {
  int fds[2];
  if (pipe(fds) != 0) return;
  const char* args[] = {"Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten", "tcp", nullptr};
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid == 0) {
    // The server ends with the test program, even one that crashed and ran
    // no exit handler; and it holds none of the program's output, which the
    // test runner reads until every holder has closed it: a server left
    // behind would keep a crashed test "running" until its time-out.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int quiet = open("/dev/null", O_RDWR);
    if (quiet < 0 || dup2(fds[1], 3) < 0 || dup2(quiet, 0) < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) _exit(127);
    execvp("Xvfb", const_cast<char**>(args));
    _exit(127);
  }
  close(fds[1]);
  if (pid < 0) {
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
