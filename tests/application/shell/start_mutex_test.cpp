/*
 * Holds the start mutex in the test process and checks that a wait succeeds with nobody starting,
 * fails at its time limit, and succeeds once another thread releases.
 */
#include <gtest/gtest.h>

#include <thread>

#include "application/shell/start_mutex.h"
#include "platform/orvik/time_utils.h"
#include "platform/win32/kernel/kernel.h"

namespace {

TEST(StartMutex, AStartingInstanceIsAwaitedUntilItIsReady) {
  EXPECT_TRUE(waitForStartingInstance(oiuCurrentPreciseTime(), 0.0));  // nobody starting

  ASSERT_TRUE(acquireStartMutex());
  EXPECT_TRUE(holdsStartMutex());
  // Held and never released: the wait gives up after its limit.
  EXPECT_FALSE(waitForStartingInstance(oiuCurrentPreciseTime(), 0.2));

  std::thread ready([] {
    Sleep(100);
    releaseStartMutex();
  });
  EXPECT_TRUE(waitForStartingInstance(oiuCurrentPreciseTime(), 30.0));
  ready.join();
  EXPECT_FALSE(holdsStartMutex());
  // A named mutex lives while a handle to it is open, so null means none remains.
  HANDLE gone = OpenMutexA(MUTEX_ALL_ACCESS, FALSE, kStartMutexName);
  EXPECT_EQ(gone, nullptr);
  if (gone) CloseHandle(gone);
}

}  // namespace
