#include <gtest/gtest.h>

#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

int g_callbacks = 0;
void onTimer(HWND, UINT msg, UINT_PTR, DWORD) {
  if (msg == WM_TIMER) ++g_callbacks;
}

TEST(Timers, FireAsMessagesAndCallbacksUntilKilled) {
  HWND a = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  ASSERT_EQ(SetTimer(a, 7, 20, nullptr), 7u);
  g_callbacks = 0;
  UINT_PTR free = SetTimer(nullptr, 0, 15, onTimer);
  ASSERT_NE(free, 0u);
  clearLog();
  int fired = 0;
  const DWORD start = GetTickCount();
  MSG m;
  while ((fired < 3 || g_callbacks < 2) && GetTickCount() - start < 5000) {
    GetMessageA(&m, nullptr, 0, 0);
    if (m.message == WM_TIMER && m.hwnd == a) {
      EXPECT_EQ(m.wParam, 7u);
      ++fired;
    }
    DispatchMessageA(&m);
  }
  EXPECT_GE(fired, 3);
  EXPECT_GE(g_callbacks, 2);
  EXPECT_TRUE(KillTimer(a, 7));
  EXPECT_TRUE(KillTimer(nullptr, free));
  EXPECT_FALSE(KillTimer(a, 7));
  // Nothing is due any more.
  Sleep(40);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  DestroyWindow(a);
}

TEST(Timers, ALateTimerFiresOnceAndDestroyedWindowsLoseTheirs) {
  HWND a = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  SetTimer(a, 1, 10, nullptr);
  Sleep(60);  // several periods pass without a look at the queue
  MSG m;
  int n = 0;
  while (PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) ++n;
  EXPECT_EQ(n, 1);
  DestroyWindow(a);
  Sleep(20);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE));
  EXPECT_EQ(SetTimer(a, 1, 10, nullptr), 0u);
}

TEST(Timers, WaitMessageAndMsgWaitWakeForTimers) {
  HWND a = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  pump();
  SetTimer(a, 3, 20, nullptr);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 5000, QS_TIMER), WAIT_OBJECT_0);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_KEY), WAIT_TIMEOUT);
  KillTimer(a, 3);
  PostMessageA(a, WM_USER, 0, 0);
  EXPECT_TRUE(WaitMessage());
  pump();
  DestroyWindow(a);
}

}  // namespace
