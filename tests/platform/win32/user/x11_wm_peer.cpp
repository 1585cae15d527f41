// The program of the window-manager tests: on the X display named by DISPLAY it
// shows a main window with an edit control and an icon, an owned window made
// topmost, a popup, and a window asked larger than the screen and then
// maximised. With "--shown-then-sized" after the log it also shows, on a
// thread of its own, a window that it sizes once the manager's framing of it
// waits for that thread ("Sized": shown at 160x120, sized to 420x260). It
// writes what it sees to the log named by its first argument, one line each:
//   main|owned|popup|big|maximized <left> <top> <right> <bottom>   window rectangles
//   client <x> <y>                         the main window's client origin on the screen
//   ready                                  everything is shown
//   syscommand <hex>                       WM_SYSCOMMAND of the main window (wParam & 0xFFF0)
//   moved <left> <top>                     the main window after a move by its caption
//   close / client-at-close <x> <y> / edit <UTF-8 text> / destroy
//                                          WM_CLOSE of the main window, its client origin
//                                          and its edit's text then, WM_DESTROY
//   sized-waited <0|1>                     whether the framing of "Sized" came to its thread
//   sized-at-close <left> <top> <right> <bottom>   "Sized" at the close of the main window
// It ends with 0 when its main window is destroyed, 2 when nothing came in time.
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/controls/controls.h"
#include "platform/win32/controls/icon_api.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "platform/win32/utf.h"

namespace {

FILE* g_log = nullptr;
HWND g_main = nullptr, g_edit = nullptr, g_sized = nullptr;

void logLine(const std::string& line) {
  std::fprintf(g_log, "%s\n", line.c_str());
  std::fflush(g_log);
}

void logRect(const char* what, HWND h) {
  RECT r{};
  GetWindowRect(h, &r);
  logLine(std::string(what) + " " + std::to_string(r.left) + " " + std::to_string(r.top) + " " +
          std::to_string(r.right) + " " + std::to_string(r.bottom));
}

LRESULT proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT r{};
      GetClientRect(h, &r);
      HBRUSH green = CreateSolidBrush(RGB(0, 160, 0));
      FillRect(dc, &r, green);
      DeleteObject(green);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_SYSCOMMAND:
      if (h == g_main) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(wParam & 0xFFF0));
        logLine(std::string("syscommand ") + hex);
      }
      break;
    case WM_EXITSIZEMOVE:
      if (h == g_main) {
        RECT r{};
        GetWindowRect(h, &r);
        logLine("moved " + std::to_string(r.left) + " " + std::to_string(r.top));
      }
      break;
    case WM_CLOSE:
      if (h == g_main) {
        logLine("close");
        POINT origin{0, 0};
        ClientToScreen(h, &origin);
        logLine("client-at-close " + std::to_string(origin.x) + " " + std::to_string(origin.y));
        std::u16string text(256, u'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(g_edit, reinterpret_cast<LPWSTR>(text.data()), 256)));
        logLine("edit " + utfUtf16ToUtf8(text));
        if (g_sized) logRect("sized-at-close", g_sized);
      }
      break;
    case WM_DESTROY:
      if (h == g_main) {
        logLine("destroy");
        PostQuitMessage(0);
      }
      return 0;
    case WM_TIMER: PostQuitMessage(2); return 0;
    default: break;
  }
  return DefWindowProcW(h, msg, wParam, lParam);
}

// The thread of "Sized": it shows the window and, before it turns its loop,
// waits (20 s at most) for what the display sends it once the manager has
// framed the window, then sizes the window as a program does that builds a
// window after showing it. Its loop ends with the program.
void showThenSize(std::atomic<bool>* shown) {
  g_sized = CreateWindowExW(0, u"QuorvelWmPeer", u"Sized", WS_POPUP | WS_CAPTION | WS_SYSMENU, 40, 330, 160, 120,
                            nullptr, nullptr, nullptr, nullptr);
  ShowWindow(g_sized, SW_SHOWNOACTIVATE);
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  bool waited = false;
  while (!(waited = (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0) &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  SetWindowPos(g_sized, nullptr, 0, 0, 420, 260, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  logLine(std::string("sized-waited ") + (waited ? "1" : "0"));
  *shown = true;
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) DispatchMessageW(&m);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || !(g_log = std::fopen(argv[1], "w"))) return 10;
  std::vector<DWORD> red(32 * 32, 0xFFFF0000u);
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = u"QuorvelWmPeer";
  wc.hIcon = ctlCreateIconFromPixels(32, 32, red.data());
  wc.style = CS_DBLCLKS;
  RegisterClassW(&wc);

  g_main = CreateWindowExW(0, u"QuorvelWmPeer", u"Peer \u2013 \u00DCn\u00EFc\u00F8d\u00E9", WS_OVERLAPPEDWINDOW,
                           100, 80, 300, 200, nullptr, nullptr, nullptr, nullptr);
  g_edit = CreateWindowExW(0, u"EDIT", u"", WS_CHILD | WS_VISIBLE | WS_BORDER, 10, 10, 200, 24, g_main, nullptr,
                           nullptr, nullptr);
  HWND owned = CreateWindowExW(0, u"QuorvelWmPeer", u"Owned", WS_POPUP | WS_CAPTION | WS_SYSMENU, 450, 80, 200, 150,
                               g_main, nullptr, nullptr, nullptr);
  HWND popup = CreateWindowExW(WS_EX_TOOLWINDOW, u"QuorvelWmPeer", u"", WS_POPUP | WS_BORDER, 120, 400, 100, 50,
                               g_main, nullptr, nullptr, nullptr);
  HWND big = CreateWindowExW(0, u"QuorvelWmPeer", u"Big", WS_OVERLAPPEDWINDOW, 0, 0, 3000, 3000, nullptr, nullptr,
                             nullptr, nullptr);
  if (!g_main || !g_edit || !owned || !popup || !big) return 11;
  logRect("big", big);
  ShowWindow(big, SW_SHOWMAXIMIZED);
  logRect("maximized", big);
  ShowWindow(g_main, SW_SHOWNORMAL);
  ShowWindow(owned, SW_SHOWNOACTIVATE);
  SetWindowPos(owned, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  ShowWindow(popup, SW_SHOWNOACTIVATE);
  std::thread sizer;
  std::atomic<bool> sizedShown{false};
  if (argc > 2 && std::strcmp(argv[2], "--shown-then-sized") == 0) {
    sizer = std::thread(showThenSize, &sizedShown);
    // This thread's loop turns meanwhile: what the display sends about the
    // other windows must not hold up what it sends about "Sized".
    for (MSG m; !sizedShown;) {
      while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  SetActiveWindow(g_main);
  SetFocus(g_edit);
  UpdateWindow(g_main);
  logRect("main", g_main);
  logRect("owned", owned);
  logRect("popup", popup);
  POINT origin{0, 0};
  ClientToScreen(g_main, &origin);
  logLine("client " + std::to_string(origin.x) + " " + std::to_string(origin.y));
  logLine("ready");
  SetTimer(g_main, 1, 60000, nullptr);
  MSG m;
  while (GetMessageW(&m, nullptr, 0, 0) > 0) {
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (sizer.joinable()) {
    // The thread's windows go as it ends, and what they send this thread
    // then is answered while it is waited for.
    PostThreadMessageA(GetWindowThreadProcessId(g_sized, nullptr), WM_QUIT, 0, 0);
    std::thread waiter([&] {
      sizer.join();
      sizedShown = false;
    });
    for (MSG left; sizedShown;) {
      while (PeekMessageW(&left, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&left);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    waiter.join();
  }
  std::fclose(g_log);
  return static_cast<int>(m.wParam);
}
