#include "platform/win32/kernel/startup_channel.h"

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/win32/kernel/process.h"

namespace krn {
namespace {

StartupState readFromEnvironment() {
  StartupState s;
  if (const char* info = std::getenv(kStartupInfoVariable)) {
    unsigned flags = 0, show = 0;
    if (std::sscanf(info, "%u,%u", &flags, &show) == 2) {
      s.flags = flags;
      s.showWindow = static_cast<WORD>(show);
    }
    unsetenv(kStartupInfoVariable);
  }
  if (const char* fdText = std::getenv(kInputIdleVariable)) {
    char* end = nullptr;
    long fd = std::strtol(fdText, &end, 10);
    struct stat st;
    // Only a pipe we were really given; grandchildren must not inherit it.
    if (end && *end == 0 && fd > 2 && fd < 65536 && fstat(static_cast<int>(fd), &st) == 0 && S_ISFIFO(st.st_mode)) {
      s.inputIdleFd = static_cast<int>(fd);
      fcntl(s.inputIdleFd, F_SETFD, FD_CLOEXEC);
    }
    unsetenv(kInputIdleVariable);
  }
  return s;
}

// Read while the program starts, before any thread could start a child.
[[maybe_unused]] const StartupState& g_readAtStart = startupState();

}  // namespace

StartupState& startupState() {
  static StartupState state = readFromEnvironment();
  return state;
}

}  // namespace krn

void GetStartupInfoA(LPSTARTUPINFOA startupInfo) {
  if (!startupInfo) return;
  *startupInfo = STARTUPINFOA{};
  startupInfo->cb = sizeof(STARTUPINFOA);
  const krn::StartupState& s = krn::startupState();
  startupInfo->dwFlags = s.flags;
  startupInfo->wShowWindow = s.showWindow;
}

void krnSignalInputIdle() {
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  krn::StartupState& s = krn::startupState();
  if (s.inputIdleFd < 0) return;
  const char ready = 1;
  (void)!write(s.inputIdleFd, &ready, 1);
  close(s.inputIdleFd);
  s.inputIdleFd = -1;
}
