#include "tests/platform/win32/controls/ui_script.h"

#include <cstdlib>

namespace ctltest {
namespace {

const bool g_headless = (setenv("QUORVEL_HEADLESS", "1", 1), true);
Script* g_script = nullptr;

LRESULT frameProc(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_COMMAND || m == WM_INITMENU || m == WM_INITMENUPOPUP || m == WM_MENUSELECT || m == WM_ENTERIDLE ||
      m == WM_VSCROLL || m == WM_HSCROLL || m == WM_NOTIFY || m == WM_EXITMENULOOP || m == WM_LBUTTONDOWN ||
      m == WM_LBUTTONUP)
    // A notification's record is gone once it returns: keep its code instead.
    frameLog().push_back(MSG{h, m, w, m == WM_NOTIFY ? static_cast<LPARAM>(reinterpret_cast<NMHDR*>(l)->code) : l, 0, {0, 0}});
  return DefWindowProcA(h, m, w, l);
}

}  // namespace

Script::Script(std::vector<std::function<void()>> steps) : steps_(std::move(steps)) {
  (void)g_headless;
  g_script = this;
  timer_ = SetTimer(nullptr, 0, 1, &Script::tick);
}

Script::~Script() {
  if (timer_) KillTimer(nullptr, timer_);
  g_script = nullptr;
}

void Script::tick(HWND, UINT, UINT_PTR, DWORD) {
  Script* s = g_script;
  if (!s || s->finished()) return;
  auto step = s->steps_[s->next_++];
  step();
}

void pressKey(int vk, char16_t ch) {
  usrInjectKey(vk, true, ch);
  usrInjectKey(vk, false, 0);
}

void typeText(const std::string& text) {
  for (char c : text) {
    const bool upper = c >= 'A' && c <= 'Z';
    const int vk = (c >= 'a' && c <= 'z') ? c - 32 : c;
    if (upper) usrInjectKey(VK_SHIFT, true);
    pressKey(vk, static_cast<char16_t>(c));
    if (upper) usrInjectKey(VK_SHIFT, false);
  }
}

void clickAt(POINT p, UsrMouseButton button) {
  usrInjectMouseMove(p.x, p.y);
  usrInjectMouseButton(button, true, p.x, p.y);
  usrInjectMouseButton(button, false, p.x, p.y);
}

POINT centerOf(const RECT& r) { return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

void pump() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
}

std::vector<MSG>& frameLog() {
  static std::vector<MSG> log;
  return log;
}

HWND makeFrame(const char* title, int x, int y, int w, int h) {
  static bool registered = false;
  if (!registered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = frameProc;
    wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
    wc.lpszClassName = "CtlTestFrame";
    RegisterClassA(&wc);
    registered = true;
  }
  frameLog().clear();
  HWND f = CreateWindowExA(0, "CtlTestFrame", title, WS_OVERLAPPEDWINDOW | WS_VISIBLE, x, y, w, h, nullptr, nullptr,
                           nullptr, nullptr);
  SetForegroundWindow(f);
  SetFocus(f);
  return f;
}

}  // namespace ctltest
