// Posted messages, PeekMessage filters, the quit message, window words and
// subclassing.
#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <future>
#include <thread>
#include <unistd.h>

#include "platform/win32/user/thread_queue.h"
#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

HWND popup(const char* title = "w") {
  return CreateWindowExA(0, recordingClass(), title, WS_POPUP, 0, 0, 50, 50, nullptr, nullptr, nullptr, nullptr);
}

TEST(PostedMessages, ArriveInOrderAndDeadWindowsLoseTheirs) {
  pump();
  HWND a = popup(), b = popup();
  for (UINT i = 0; i < 5; ++i) {
    ASSERT_TRUE(PostMessageA(i % 2 ? b : a, WM_USER + i, i, 0));
  }
  ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 100, 0, 0));
  DestroyWindow(b);
  MSG m;
  std::vector<UINT> got;
  while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 200, PM_REMOVE)) got.push_back(m.message);
  std::vector<UINT> expected = {WM_USER + 0, WM_USER + 2, WM_USER + 4, WM_USER + 100};
  EXPECT_EQ(got, expected);
  EXPECT_FALSE(PostMessageA(b, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(a);
}

// The queue remembers the window it last found alive; destroying that very
// window must still drop what is left for it.
TEST(PostedMessages, AWindowJustFoundAliveLosesTheRestWhenDestroyed) {
  pump();
  HWND a = popup(), b = popup();
  ASSERT_TRUE(PostMessageA(b, WM_USER + 1, 0, 0));
  ASSERT_TRUE(PostMessageA(b, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PostMessageA(a, WM_USER + 3, 0, 0));
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER, WM_USER + 200, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 1u);
  DestroyWindow(b);
  std::vector<UINT> got;
  while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 200, PM_REMOVE)) got.push_back(m.message);
  EXPECT_EQ(got, std::vector<UINT>{WM_USER + 3});
  DestroyWindow(a);
}

// A thread finds the window it found last again without the table: a window
// destroyed right after being found is not found, nor one of another thread's
// that went, and a thread that ends with windows found takes them with it.
TEST(PostedMessages, AWindowFoundLastIsNotFoundOnceItWent) {
  pump();
  HWND a = popup();
  ASSERT_TRUE(PostMessageA(a, WM_USER, 0, 0));
  ASSERT_TRUE(IsWindow(a));
  DestroyWindow(a);
  EXPECT_FALSE(IsWindow(a));
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));

  std::promise<HWND> made;
  std::promise<void> looked;
  std::thread owner([&] {
    HWND w = popup("theirs");
    made.set_value(w);
    looked.get_future().wait();
    // The thread ends with its window: it goes with the thread.
  });
  HWND theirs = made.get_future().get();
  ASSERT_TRUE(IsWindow(theirs)) << "found, and remembered by this thread";
  looked.set_value();
  owner.join();
  EXPECT_FALSE(IsWindow(theirs));
  EXPECT_FALSE(PostMessageA(theirs, WM_USER, 0, 0));
  pump();
}

TEST(PostedMessages, PeekFiltersByRangeAndWindow) {
  pump();
  HWND a = popup(), b = popup();
  PostMessageA(a, WM_USER + 1, 0, 0);
  PostMessageA(b, WM_USER + 2, 0, 0);
  PostMessageA(a, WM_USER + 3, 0, 0);
  PostMessageA(a, WM_KEYDOWN, VK_SPACE, 0);
  PostThreadMessageA(GetCurrentThreadId(), WM_USER + 4, 0, 0);
  MSG m;
  // A range, without removing: the same message twice.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_USER + 2, WM_USER + 3, PM_NOREMOVE));
  EXPECT_EQ(m.message, WM_USER + 2u);
  // The key range takes only the key.
  ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  EXPECT_EQ(m.message, WM_KEYDOWN);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE));
  // One window's messages only; then thread messages only (hwnd -1).
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.hwnd, b);
  EXPECT_FALSE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  ASSERT_TRUE(PeekMessageA(&m, reinterpret_cast<HWND>(-1), 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, WM_USER + 4u);
  EXPECT_EQ(m.hwnd, nullptr);
  int left = 0;
  while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)) ++left;
  EXPECT_EQ(left, 2);
  // A filter naming a window that is not there fails.
  EXPECT_EQ(GetMessageA(&m, reinterpret_cast<HWND>(static_cast<uintptr_t>(0x7777)), 0, 0), -1);
  DestroyWindow(a);
  DestroyWindow(b);
}

TEST(PostedMessages, QuitComesAfterPostedMessagesAndEndsTheLoop) {
  pump();
  HWND a = popup();
  PostQuitMessage(3);
  PostMessageA(a, WM_USER + 9, 0, 0);
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_USER + 9u);
  EXPECT_FALSE(GetMessageA(&m, nullptr, 0, 0));
  EXPECT_EQ(m.message, WM_QUIT);
  EXPECT_EQ(m.wParam, 3u);
  EXPECT_FALSE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  DestroyWindow(a);
}

TEST(PostedMessages, GetMessageWakesForAPostFromAnotherThread) {
  pump();
  HWND a = popup();
  std::thread t([a] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    PostMessageA(a, WM_USER + 5, 55, 0);
  });
  MSG m;
  ASSERT_TRUE(GetMessageA(&m, nullptr, WM_USER + 5, WM_USER + 5));
  EXPECT_EQ(m.wParam, 55u);
  t.join();
  DestroyWindow(a);
}

// Many threads post to one thread that sleeps in GetMessageA between messages:
// no wake-up may be lost, or the loop sleeps for good with messages queued.
TEST(PostedMessages, NoWakeUpIsLostUnderManyPosters) {
  constexpr int kPosters = 8, kPerPoster = 10000, kTrials = 100;
  for (int trial = 0; trial < kTrials; ++trial) {
    std::promise<DWORD> ready;
    std::array<int, kPosters> got{};
    std::atomic<int> received{0};
    bool inOrder = true;
    std::thread receiver([&] {
      MSG m;
      PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE);  // the queue exists before anyone posts
      ready.set_value(GetCurrentThreadId());
      std::array<WPARAM, kPosters> next{};
      while (GetMessageA(&m, nullptr, 0, 0) > 0) {
        const auto poster = static_cast<size_t>(m.lParam);
        if (m.wParam != next[poster]++) inOrder = false;
        ++got[poster];
        ++received;
      }
    });
    const DWORD thread = ready.get_future().get();
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p)
      posters.emplace_back([thread, p] {
        for (WPARAM i = 0; i < kPerPoster;) {
          if (PostThreadMessageA(thread, WM_USER + 1, i, p)) ++i;
          // Yielding lets the receiver empty its queue and go back to sleep
          // often: each of those sleeps is a chance to lose a wake-up.
          std::this_thread::yield();
        }
      });
    for (auto& t : posters) t.join();
    ASSERT_TRUE(PostThreadMessageA(thread, WM_QUIT, 0, 0));
    // A receiver that takes nothing for a long while slept through a wake-up;
    // it is woken by hand so that the test can report it and go on.
    auto finished = std::async(std::launch::async, [&] { receiver.join(); });
    bool lost = false;
    for (int seen = -1; finished.wait_for(std::chrono::seconds(5)) != std::future_status::ready;) {
      if (received.load() != seen) {
        seen = received.load();
        continue;
      }
      lost = true;
      if (auto q = wm::queueOf(thread)) {
        uint64_t one = 1;
        EXPECT_EQ(write(q->wakeFd, &one, sizeof one), 8);
      }
    }
    ASSERT_FALSE(lost) << "trial " << trial << ": the loop slept with messages queued";
    for (int p = 0; p < kPosters; ++p) ASSERT_EQ(got[p], kPerPoster) << "trial " << trial << ", poster " << p;
    ASSERT_TRUE(inOrder) << "trial " << trial;
  }
}

TEST(PostedMessages, QueueHasALimitAndCopyDataCannotBePosted) {
  pump();
  HWND a = popup();
  int posted = 0;
  while (posted < 20000 && PostMessageA(a, WM_USER, 0, 0)) ++posted;
  EXPECT_EQ(posted, 10000);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
  }
  COPYDATASTRUCT cds{1, 0, nullptr};
  EXPECT_FALSE(PostMessageA(a, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
  EXPECT_EQ(GetLastError(), ERROR_MESSAGE_SYNC_ONLY);
  DestroyWindow(a);
}

// The thread takes its posted messages over in one go: those it holds still
// count towards the limit, come before what is posted later, and those of the
// window it posted and dispatched to last go when that window goes.
TEST(PostedMessages, MessagesTakenOverKeepTheLimitTheOrderAndTheDeadWindowRule) {
  pump();
  HWND a = popup(), b = popup();
  int posted = 0;
  while (posted < 20000 && PostMessageA(a, WM_USER, static_cast<WPARAM>(posted), 0)) ++posted;
  ASSERT_EQ(posted, 10000);
  MSG m;
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));  // one taken, 9,999 held by the thread
  EXPECT_EQ(m.wParam, 0u);
  EXPECT_TRUE(PostMessageA(b, WM_USER + 1, 1, 0));  // the last one the limit lets in
  EXPECT_FALSE(PostMessageA(b, WM_USER + 1, 2, 0));
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  // A filter passes over the held messages to one posted after them, and the
  // rest keep their order.
  ASSERT_TRUE(PeekMessageA(&m, b, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_USER + 1));
  ASSERT_TRUE(PostMessageA(b, WM_USER + 2, 0, 0));
  ASSERT_TRUE(PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.wParam, 1u);
  DispatchMessageA(&m);
  // `a` is the window last posted and dispatched to: once it is destroyed its
  // messages go, posting to it fails, and the one for `b` still comes.
  DestroyWindow(a);
  EXPECT_FALSE(PostMessageA(a, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  m = MSG{a, WM_USER, 0, 0, 0, {}};
  EXPECT_EQ(DispatchMessageA(&m), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  std::vector<UINT> got;
  while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)) got.push_back(m.message);
  EXPECT_EQ(got, std::vector<UINT>{WM_USER + 2});
  // A message another thread posted before this thread posts its own comes
  // first, whether the thread holds messages or not.
  for (bool holding : {false, true}) {
    if (holding) {
      ASSERT_TRUE(PostMessageA(b, WM_USER + 3, 0, 0));
    }
    std::thread([b] { PostMessageA(b, WM_USER + 4, 0, 0); }).join();
    ASSERT_TRUE(PostMessageA(b, WM_USER + 5, 0, 0));
    got.clear();
    while (PeekMessageA(&m, nullptr, WM_USER, WM_USER + 10, PM_REMOVE)) got.push_back(m.message);
    const std::vector<UINT> expected =
        holding ? std::vector<UINT>{WM_USER + 3, WM_USER + 4, WM_USER + 5} : std::vector<UINT>{WM_USER + 4, WM_USER + 5};
    EXPECT_EQ(got, expected);
  }
  DestroyWindow(b);
}

TEST(PostedMessages, DispatchingToStaleWindowsFails) {
  HWND a = popup();
  DestroyWindow(a);
  MSG m{a, WM_USER, 0, 0, 0, {}};
  EXPECT_EQ(DispatchMessageA(&m), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_EQ(SendMessageA(a, WM_USER, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  const HWND junk[] = {reinterpret_cast<HWND>(static_cast<uintptr_t>(0x12345)),
                       reinterpret_cast<HWND>(static_cast<uintptr_t>(0xFFFFFFFF)),
                       reinterpret_cast<HWND>(static_cast<uintptr_t>(0x123456789ull))};
  for (HWND j : junk) {
    EXPECT_FALSE(IsWindow(j));
    EXPECT_EQ(SendMessageA(j, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostMessageA(j, WM_USER, 0, 0));
    EXPECT_FALSE(ShowWindow(j, SW_SHOW));
    EXPECT_EQ(GetWindowLongA(j, GWL_STYLE), 0);
    RECT r;
    EXPECT_FALSE(GetWindowRect(j, &r));
  }
}

int g_timerCalls = 0;
void timerCallback(HWND, UINT, UINT_PTR, DWORD) { ++g_timerCalls; }

TEST(PostedMessages, AForgedTimerMessageCallsNothing) {
  HWND a = popup();
  MSG m{a, WM_TIMER, 99, reinterpret_cast<LPARAM>(&timerCallback), 0, {}};
  g_timerCalls = 0;
  DispatchMessageA(&m);  // no such timer: the "callback" is not called
  EXPECT_EQ(g_timerCalls, 0);
  SetTimer(a, 99, 10, timerCallback);
  DispatchMessageA(&m);
  EXPECT_EQ(g_timerCalls, 1);
  KillTimer(a, 99);
  DestroyWindow(a);
}

// Subclassing: a new procedure sees the messages first and hands them on.
WNDPROC g_previous = nullptr;
std::vector<UINT> g_subclassed;
LRESULT subclassProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  g_subclassed.push_back(msg);
  if (msg == WM_USER + 1) return 41;
  return CallWindowProcA(g_previous, h, msg, w, l);
}

TEST(WindowWords, SubclassingThroughTheWindowProcedureWord) {
  HWND a = popup();
  g_previous = reinterpret_cast<WNDPROC>(SetWindowLongA(a, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(&subclassProc)));
  ASSERT_NE(g_previous, nullptr);
  EXPECT_EQ(GetWindowLongA(a, GWL_WNDPROC), reinterpret_cast<LONG_PTR>(&subclassProc));
  clearLog();
  g_subclassed.clear();
  EXPECT_EQ(SendMessageA(a, WM_USER + 1, 0, 0), 41);
  EXPECT_EQ(SendMessageA(a, WM_USER + 2, 0, 0), 0);
  std::vector<UINT> mine = {WM_USER + 1, WM_USER + 2};
  EXPECT_EQ(g_subclassed, mine);
  std::vector<UINT> passedOn = {WM_USER + 2};
  EXPECT_EQ(loggedMessages(a), passedOn);
  SetWindowLongA(a, GWL_WNDPROC, reinterpret_cast<LONG_PTR>(g_previous));
  DestroyWindow(a);
}

TEST(WindowWords, PointerSizedWordsExtraBytesAndBounds) {
  HWND a = popup();
  int object = 0;
  SetWindowLongA(a, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongA(a, GWL_USERDATA)), &object);
  SetWindowLongPtrA(a, 8, reinterpret_cast<LONG_PTR>(&object));  // the class has 16 extra bytes
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongPtrA(a, 8)), &object);
  SetWindowLongA(a, 0, -5);
  EXPECT_EQ(GetWindowLongA(a, 0), -5);
  EXPECT_EQ(SetWindowLongPtrA(a, 9, 1), 0);  // 9 + 8 > 16
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  EXPECT_EQ(GetWindowLongA(a, 13), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
  SetWindowLongA(a, GWL_ID, 1234);
  EXPECT_EQ(GetWindowLongA(a, GWL_ID), 1234);
  LONG_PTR style = GetWindowLongA(a, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  clearLog();
  SetWindowLongA(a, GWL_STYLE, style | WS_BORDER);
  std::vector<UINT> expected = {WM_STYLECHANGING, WM_STYLECHANGED};
  EXPECT_EQ(loggedMessages(a), expected);
  EXPECT_TRUE(GetWindowLongA(a, GWL_STYLE) & WS_BORDER);
  EXPECT_TRUE(SetPropA(a, "Key", reinterpret_cast<HANDLE>(7)));
  EXPECT_EQ(GetPropA(a, "key"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(RemovePropA(a, "KEY"), reinterpret_cast<HANDLE>(7));
  EXPECT_EQ(GetPropA(a, "Key"), nullptr);
  DestroyWindow(a);
}

TEST(WindowWords, RegisteredMessagesAreStable) {
  UINT a = RegisterWindowMessageA("QuorvelTestMessage");
  UINT b = RegisterWindowMessageA("quorveltestmessage");
  UINT c = RegisterWindowMessageA("QuorvelOtherMessage");
  EXPECT_GE(a, 0xC000u);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(RegisterWindowMessageA(""), 0u);
}

}  // namespace
