#pragma once
// A reparenting window manager (twm) on the test's display, for the screen
// tests that look at what a manager does to the program's windows: started
// once for the process, stopped by stopWindowManager.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace quorvel::test {

// twm on $DISPLAY, its output dropped; its process, or -1 when it cannot start.
inline pid_t startWindowManager() {
  pid_t pid = -1;
  char name[] = "twm";
  char* argv[] = {name, nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  if (posix_spawnp(&pid, "twm", &actions, nullptr, argv, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

inline void stopWindowManager(pid_t pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace quorvel::test
