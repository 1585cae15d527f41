#include "application/shell/start_mutex.h"

#include "platform/orvik/time_utils.h"
#include "platform/win32/kernel/kernel.h"

namespace {
HANDLE g_startMutex = nullptr;
}  // namespace

bool waitForStartingInstance(double startTime, double limitSeconds) {
  for (;;) {
    HANDLE other = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kStartMutexName);
    if (!other) return true;
    CloseHandle(other);
    if (oiuCurrentPreciseTime() > startTime + limitSeconds) return false;
    // The other instance needs the processor to get on: poll without spinning.
    Sleep(1);
  }
}

bool acquireStartMutex() {
  if (g_startMutex) return true;
  g_startMutex = CreateMutexA(nullptr, TRUE, kStartMutexName);
  return g_startMutex != nullptr;
}

void releaseStartMutex() {
  if (!g_startMutex) return;
  ReleaseMutex(g_startMutex);
  CloseHandle(g_startMutex);
  g_startMutex = nullptr;
}

bool holdsStartMutex() { return g_startMutex != nullptr; }
