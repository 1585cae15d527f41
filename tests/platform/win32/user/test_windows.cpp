#include "tests/platform/win32/user/test_windows.h"

#include <cstdlib>
#include <map>
#include <mutex>

namespace usertest {
namespace {

// These tests draw into backing surfaces only, whatever DISPLAY says; the X11
// test gives its own program a display of its own.
const bool g_headless = (setenv("QUORVEL_HEADLESS", "1", 1), true);

std::mutex g_lock;
std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>>& handlers() {
  static std::map<UINT, std::function<LRESULT(HWND, WPARAM, LPARAM)>> h;
  return h;
}

LRESULT recordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  std::function<LRESULT(HWND, WPARAM, LPARAM)> h;
  {
    std::lock_guard g(g_lock);
    log().push_back({hwnd, msg, wParam, lParam});
    auto it = handlers().find(msg);
    if (it != handlers().end()) h = it->second;
  }
  if (h) return h(hwnd, wParam, lParam);
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

}  // namespace

std::vector<Logged>& log() {
  static std::vector<Logged> l;
  return l;
}

void clearLog() {
  std::lock_guard g(g_lock);
  log().clear();
}

std::vector<UINT> loggedMessages(HWND only) {
  std::lock_guard g(g_lock);
  std::vector<UINT> out;
  for (auto& e : log())
    if (!only || e.hwnd == only) out.push_back(e.msg);
  return out;
}

void onMessage(UINT msg, std::function<LRESULT(HWND, WPARAM, LPARAM)> handler) {
  std::lock_guard g(g_lock);
  handlers()[msg] = std::move(handler);
}

void clearHandlers() {
  std::lock_guard g(g_lock);
  handlers().clear();
}

const char* recordingClass() {
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = recordingProc;
    wc.lpszClassName = "RecordingClass";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.cbWndExtra = 16;
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "RecordingClass";
}

int pump(int limit) {
  MSG m;
  int n = 0;
  while (n < limit && PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ++n;
  }
  return n;
}

}  // namespace usertest
