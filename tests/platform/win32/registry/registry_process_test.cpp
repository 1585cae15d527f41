// Across processes: what one process stores the next one reads, and two
// processes writing at once lose nothing.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/platform/win32/registry/reg_test_key.h"

// Starts a separate helper program on the same key path as the running test and compares what both
// sides see. startHelper returns without waiting, readAll drains a child's output, and waitHelper
// collects its exit code, which is 0 on success. Waiting before the next step makes the processes
// take turns; leaving the wait until later lets them overlap. Children get this process's
// environment, so they run under the same settings.
extern char** environ;

namespace {

// The returned pid must go to waitHelper. With outFd the caller also receives the read end of a
// pipe on the child's stdout, and readAll closes it.
pid_t startHelper(std::vector<std::string> args, int* outFd = nullptr) {
  args.insert(args.begin(), HELPER);
  std::vector<char*> argv;
  // These pointers lead into args, which is a by-value copy and must not change until the spawn is
  // done.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  int pipeFds[2] = {-1, -1};
  if (outFd) {
    EXPECT_EQ(pipe(pipeFds), 0);
    posix_spawn_file_actions_adddup2(&fa, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&fa, pipeFds[0]);
  }
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, HELPER, &fa, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&fa);
  if (outFd) {
    // The parent's copy of the write end has to go, or the pipe would never report its end and
    // readAll would block forever.
    close(pipeFds[1]);
    *outFd = pipeFds[0];
  }
  return pid;
}

int waitHelper(pid_t pid) {
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, 0), pid);
  // A child killed by a signal gives -1, which no exit code can equal.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string readAll(int fd) {
  std::string out;
  char buf[256];
  for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  close(fd);
  return out;
}

TEST(RegistryProcesses, ValuesSetByOneProcessAreReadByTheNext) {
  const std::string key = regtest::testKeyPath();
  ASSERT_EQ(waitHelper(startHelper({"set", key, "Greeting", "hello from a child"})), 0);

  // This process sees it...
  HKEY k = nullptr;
  ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &k), ERROR_SUCCESS);
  char buf[64];
  DWORD size = sizeof buf;
  ASSERT_EQ(RegQueryValueExA(k, "Greeting", nullptr, nullptr, reinterpret_cast<BYTE*>(buf), &size), ERROR_SUCCESS);
  EXPECT_STREQ(buf, "hello from a child");

  // ...and the next process sees this one's change.
  ASSERT_EQ(RegSetValueExA(k, "Greeting", 0, REG_SZ, reinterpret_cast<const BYTE*>("and back"), 9), ERROR_SUCCESS);
  RegCloseKey(k);
  int fd = -1;
  pid_t pid = startHelper({"print", key, "GREETING"}, &fd);
  // Output is drained before the wait, since a child blocked on a full pipe would never exit.
  EXPECT_EQ(readAll(fd), "and back");
  EXPECT_EQ(waitHelper(pid), 0);
}

TEST(RegistryProcesses, TwoWritersAtOnceLoseNothing) {
  const std::string key = regtest::testKeyPath();
  constexpr int kCount = 200;
  // Neither child is waited for yet, so both can write while the loop below does.
  pid_t a = startHelper({"write", key, "a", std::to_string(kCount)});
  pid_t b = startHelper({"write", key, "b", std::to_string(kCount)});
  // This process writes as well, through its own cached view.
  HKEY k = regtest::openTestKey();
  for (int i = 0; i < 50; ++i) {
    DWORD v = static_cast<DWORD>(i);
    ASSERT_EQ(RegSetValueExA(k, ("c" + std::to_string(i)).c_str(), 0, REG_DWORD, reinterpret_cast<BYTE*>(&v), 4),
              ERROR_SUCCESS);
  }
  // Counting makes sense only after both writers have finished.
  ASSERT_EQ(waitHelper(a), 0);
  ASSERT_EQ(waitHelper(b), 0);

  int found = 0;
  for (const char* prefix : {"a", "b"})
    for (int i = 0; i < kCount; ++i) {
      // Lies outside the stored range 0 to 199, so a query that wrote nothing can't look right.
      DWORD v = 0xFFFF, size = 4;
      const std::string name = prefix + std::to_string(i);
      ASSERT_EQ(RegQueryValueExA(k, name.c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(&v), &size),
                ERROR_SUCCESS)
          << name;
      EXPECT_EQ(v, static_cast<DWORD>(i));
      ++found;
    }
  EXPECT_EQ(found, 2 * kCount);
  DWORD count = 0;
  for (;; ++count) {
    char name[16];
    DWORD n = sizeof name;
    if (RegEnumValueA(k, count, name, &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
  }
  // The total of 450 also covers this process's own 50 values and rules out extra ones.
  EXPECT_EQ(count, 2u * kCount + 50u);
  RegCloseKey(k);
}

TEST(RegistryProcesses, HandleToAKeyAnotherProcessDeletedFailsCleanly) {
  const std::string key = regtest::testKeyPath();
  HKEY k = regtest::openTestKey();
  ASSERT_EQ(RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_SUCCESS);
  // The "-" only fills the helper's minimum argument count; delete mode ignores it.
  ASSERT_EQ(waitHelper(startHelper({"delete", key, "-"})), 0);
  DWORD size = 0;
  // k was opened, and its value written, before the deletion, so a cached view alone would still
  // answer with the old data.
  EXPECT_EQ(RegQueryValueExA(k, "v", nullptr, nullptr, nullptr, &size), ERROR_KEY_DELETED);
  EXPECT_EQ(RegSetValueExA(k, "v", 0, REG_SZ, reinterpret_cast<const BYTE*>("x"), 2), ERROR_KEY_DELETED);
  EXPECT_EQ(RegCloseKey(k), ERROR_SUCCESS);
}

}  // namespace
