// SendMessage within a thread, to another thread, and back again while the
// first send waits.
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

// A window on a thread of its own, answering messages until WM_QUIT.
class WindowThread {
 public:
  explicit WindowThread(WNDPROC proc) {
    std::promise<HWND> made;
    auto f = made.get_future();
    thread_ = std::thread([proc, &made] {
      static std::once_flag once;
      std::call_once(once, [] {});
      WNDCLASSA wc{};
      wc.lpfnWndProc = proc;
      std::string name = "ThreadWindow" + std::to_string(reinterpret_cast<uintptr_t>(proc));
      wc.lpszClassName = name.c_str();
      RegisterClassA(&wc);
      HWND h = CreateWindowExA(0, name.c_str(), "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
      made.set_value(h);
      MSG m;
      while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
      DestroyWindow(h);
    });
    hwnd_ = f.get();
  }
  ~WindowThread() {
    PostMessageA(hwnd_, WM_QUIT, 0, 0);
    if (thread_.joinable()) thread_.join();
  }
  HWND hwnd() const { return hwnd_; }
  void join() { thread_.join(); }

 private:
  std::thread thread_;
  HWND hwnd_;
};

HWND g_mainWindow = nullptr;
std::atomic<bool> g_inSend{false};

LRESULT callsBackProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_USER + 1) {
    g_inSend = InSendMessage();
    // Back to the sender's window while the sender waits for this answer.
    return 100 + SendMessageA(g_mainWindow, WM_USER + 2, w, 0);
  }
  if (msg == WM_USER + 3) {
    ReplyMessage(77);  // the sender goes on; this thread keeps working
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 1;
  }
  if (msg == WM_USER + 4) {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    return 5;
  }
  if (msg == WM_USER + 5) return GetCurrentThreadId();
  return DefWindowProcA(h, msg, w, l);
}

TEST(SendMessage, SameThreadCallsTheProcedureDirectly) {
  onMessage(WM_USER + 7, [](HWND, WPARAM w, LPARAM l) { return static_cast<LRESULT>(w * 10 + l); });
  HWND a = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageA(a, WM_USER + 7, 4, 2), 42);
  EXPECT_FALSE(InSendMessage());
  clearHandlers();
  DestroyWindow(a);
}

TEST(SendMessage, ReentersTheWaitingSender) {
  onMessage(WM_USER + 2, [](HWND, WPARAM w, LPARAM) { return static_cast<LRESULT>(w + 1); });
  g_mainWindow = CreateWindowExA(0, recordingClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
  WindowThread other(callsBackProc);
  EXPECT_EQ(SendMessageA(other.hwnd(), WM_USER + 1, 5, 0), 106);
  EXPECT_TRUE(g_inSend);
  EXPECT_EQ(SendMessageA(other.hwnd(), WM_USER + 3, 0, 0), 77);
  EXPECT_NE(static_cast<DWORD>(SendMessageA(other.hwnd(), WM_USER + 5, 0, 0)), GetCurrentThreadId());
  // The window belongs to its thread.
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(other.hwnd(), &pid), GetCurrentThreadId());
  EXPECT_EQ(pid, GetCurrentProcessId());
  clearHandlers();
  DestroyWindow(g_mainWindow);
}

TEST(SendMessage, TimeoutAndEndedThreads) {
  WindowThread other(callsBackProc);
  DWORD_PTR result = 1;
  EXPECT_EQ(SendMessageTimeoutA(other.hwnd(), WM_USER + 4, 0, 0, SMTO_NORMAL, 50, &result), 0);
  EXPECT_EQ(GetLastError(), ERROR_TIMEOUT);
  EXPECT_EQ(result, 0u);
  EXPECT_EQ(SendMessageTimeoutA(other.hwnd(), WM_USER + 5, 0, 0, SMTO_NORMAL, 2000, &result), 1);
  EXPECT_NE(result, 0u);

  HWND gone;
  {
    WindowThread shortLived(callsBackProc);
    gone = shortLived.hwnd();
  }
  EXPECT_FALSE(IsWindow(gone));
  EXPECT_EQ(SendMessageA(gone, WM_USER + 5, 0, 0), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST(SendMessage, PostToAnotherThreadsWindow) {
  std::atomic<int> seen{0};
  static std::atomic<int>* counter = nullptr;
  counter = &seen;
  struct P {
    static LRESULT proc(HWND h, UINT msg, WPARAM w, LPARAM l) {
      if (msg == WM_USER + 9) {
        counter->fetch_add(static_cast<int>(w));
        return 0;
      }
      if (msg == WM_USER + 10) return counter->load();
      return DefWindowProcA(h, msg, w, l);
    }
  };
  WindowThread other(P::proc);
  for (int i = 1; i <= 10; ++i) PostMessageA(other.hwnd(), WM_USER + 9, static_cast<WPARAM>(i), 0);
  // A send is handled before later posts but after nothing: posted ones wait in the queue, so ask until all arrived.
  LRESULT total = 0;
  for (int tries = 0; tries < 200 && total != 55; ++tries) {
    total = SendMessageA(other.hwnd(), WM_USER + 10, 0, 0);
    if (total != 55) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(total, 55);
}

}  // namespace
