// The program of the X11 test: shows a window with a painted rectangle on the X
// display named by DISPLAY, writes the window's PNG, and ends with 0 once a left
// click (down and up) arrives at client point (30, 20); 2 when none came in time.
#include <cstdio>
#include <cstdlib>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

namespace {

bool g_down = false, g_up = false;

LRESULT proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(h, &ps);
      RECT all{0, 0, 200, 150}, box{40, 30, 120, 90};
      HBRUSH blue = CreateSolidBrush(RGB(0, 0, 200)), yellow = CreateSolidBrush(RGB(250, 220, 0));
      FillRect(dc, &all, blue);
      FillRect(dc, &box, yellow);
      DeleteObject(blue);
      DeleteObject(yellow);
      EndPaint(h, &ps);
      return 0;
    }
    case WM_LBUTTONDOWN:
      g_down = GET_X_LPARAM(lParam) == 30 && GET_Y_LPARAM(lParam) == 20;
      return 0;
    case WM_LBUTTONUP:
      g_up = g_down && GET_X_LPARAM(lParam) == 30 && GET_Y_LPARAM(lParam) == 20;
      if (g_up) PostQuitMessage(0);
      return 0;
    case WM_TIMER: PostQuitMessage(2); return 0;
    default: return DefWindowProcA(h, msg, wParam, lParam);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 10;
  WNDCLASSA wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = "QuorvelX11Peer";
  RegisterClassA(&wc);
  HWND h = CreateWindowExA(0, "QuorvelX11Peer", "x11 peer", WS_POPUP, 50, 40, 200, 150, nullptr, nullptr, nullptr, nullptr);
  if (!h) return 11;
  ShowWindow(h, SW_SHOWNORMAL);
  UpdateWindow(h);
  if (!usrWriteWindowPng(h, argv[1])) return 12;
  SetTimer(h, 1, 15000, nullptr);
  MSG m;
  while (GetMessageA(&m, nullptr, 0, 0) > 0) DispatchMessageA(&m);
  return static_cast<int>(m.wParam);
}
