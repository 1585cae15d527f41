// Key state, mouse capture, the cursor, and input injection: injected input
// becomes the messages a real device gives, posted to the thread of the window
// it lands in, after WM_NCHITTEST, WM_MOUSEACTIVATE and WM_SETCURSOR are sent.
#include <atomic>
#include <cstdlib>
#include <mutex>
#include <unordered_set>

#include "platform/win32/errors.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/timer_api.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_input.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

uint64_t packPoint(int x, int y) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32) | static_cast<uint32_t>(y);
}

constexpr uintptr_t kStandardCursorBase = 0x7FFF0000;

struct InputState {
  BYTE async[256] = {};
  BYTE sync[256] = {};
  char16_t keyChar[256] = {};
  // The characters of key downs not yet translated, each in its own slot
  // (1-255) that the key's message names, so keys queued after it cannot
  // change what it types.
  char16_t typed[256] = {};
  uint8_t lastTyped = 0;
  // The pointer's place, packed (x in the high half): every posted message
  // carries it, so it is read without the lock.
  std::atomic<uint64_t> cursor{0};
  HCURSOR current = nullptr;
  int showCount = 0;
  HWND capture = nullptr;
  struct Click {
    DWORD time = 0;
    HWND hwnd = nullptr;
    POINT pos{};
  } lastClick[3];
};

InputState& input() {
  static InputState s;
  return s;
}

std::atomic<unsigned> g_beeps{0};
UsrCursorLoader g_cursorLoader = nullptr;
std::mutex g_loadedCursorsLock;
std::unordered_set<HCURSOR> g_loadedCursors;  // what the loader gave

void setKey(BYTE* table, int vk, bool down) {
  vk &= 0xFF;
  if (down) {
    if (!(table[vk] & 0x80)) table[vk] ^= 0x01;  // toggles on each press
    table[vk] |= 0x80;
  } else {
    table[vk] &= static_cast<BYTE>(~0x80);
  }
  auto general = [&](int a, int b, int g) {
    if (vk == a || vk == b) table[g] = static_cast<BYTE>((table[a] | table[b]) & 0x80) | (table[g] & 1);
  };
  general(VK_LSHIFT, VK_RSHIFT, VK_SHIFT);
  general(VK_LCONTROL, VK_RCONTROL, VK_CONTROL);
  general(VK_LMENU, VK_RMENU, VK_MENU);
}

int buttonVk(UsrMouseButton b) {
  return b == UsrMouseButton::Left ? VK_LBUTTON : b == UsrMouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

WPARAM mouseKeys(const BYTE* t) {
  WPARAM k = 0;
  if (t[VK_LBUTTON] & 0x80) k |= MK_LBUTTON;
  if (t[VK_RBUTTON] & 0x80) k |= MK_RBUTTON;
  if (t[VK_MBUTTON] & 0x80) k |= MK_MBUTTON;
  if (t[VK_SHIFT] & 0x80) k |= MK_SHIFT;
  if (t[VK_CONTROL] & 0x80) k |= MK_CONTROL;
  return k;
}

// Posts a mouse message for a point, to the capture window or the window under it.
void postMouse(UINT clientMsg, UINT ncMsg, int x, int y, WPARAM extra) {
  HWND target;
  WPARAM keys;
  {
    std::lock_guard g(lock());
    input().cursor.store(packPoint(x, y), std::memory_order_relaxed);
    target = input().capture;
    keys = mouseKeys(input().async);
  }
  const POINT screen{x, y};
  const bool wheel = clientMsg == WM_MOUSEWHEEL || clientMsg == WM_MOUSEHWHEEL;
  // Wheel turns go to the focus window, wherever the pointer is.
  if (wheel)
    if (HWND f = GetFocus()) target = f;
  if (!target) target = WindowFromPoint(screen);
  if (!target) return;
  WindowPtr w = find(target);
  if (!w) return;
  LRESULT hit = HTCLIENT;
  if (GetCapture() != target && !wheel) {
    hit = sendInternal(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    // A window the point goes through (a group box, a plain label) leaves
    // the mouse to the one below it: the check box inside the group.
    for (int depth = 0; hit == HTTRANSPARENT && depth < 64; ++depth) {
      HWND below = windowBelowAt(target, screen);
      if (!below || !find(below)) break;
      target = below;
      w = find(target);
      hit = sendInternal(target, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    if (hit == HTTRANSPARENT) hit = HTCLIENT;
  }
  const bool down = clientMsg == WM_LBUTTONDOWN || clientMsg == WM_RBUTTONDOWN || clientMsg == WM_MBUTTONDOWN;
  if (down) {
    // A press is offered as an activation to every window but the active
    // one itself: a child passes it up to its parents, so a press anywhere
    // in an MDI document window brings that document to the front, and an
    // inactive top-level window becomes active.
    WindowPtr top = topLevelOf(w);
    if (top && activeWindow() != target) {
      const bool topActive = activeWindow() == top->handle;
      LRESULT ma = sendInternal(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top->handle),
                                MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
      if (!topActive && ma != MA_NOACTIVATE && ma != MA_NOACTIVATEANDEAT)
        runOnOwner(top, [top] {
          activateWindow(top->handle, WA_CLICKACTIVE);
          return LRESULT{0};
        });
      if (ma == MA_ACTIVATEANDEAT || ma == MA_NOACTIVATEANDEAT) return;
    }
  }
  if (!wheel)
    sendInternal(target, WM_SETCURSOR, reinterpret_cast<WPARAM>(target),
                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(clientMsg)));
  if (!find(target)) return;
  MSG m{target, clientMsg, keys | extra, 0, static_cast<DWORD>(nowMs()), screen};
  if (wheel) {
    m.lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  } else if (hit == HTCLIENT || GetCapture() == target) {
    POINT c = screen;
    ScreenToClient(target, &c);
    m.lParam = MAKELPARAM(static_cast<WORD>(c.x), static_cast<WORD>(c.y));
  } else {
    m.message = ncMsg;
    m.wParam = static_cast<WPARAM>(hit);
    m.lParam = MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
  }
  if (WindowPtr t = find(m.hwnd)) postToThread(t->thread, m);
}

}  // namespace

POINT cursorPos() {
  const uint64_t v = input().cursor.load(std::memory_order_relaxed);
  return POINT{static_cast<LONG>(static_cast<int32_t>(v >> 32)), static_cast<LONG>(static_cast<int32_t>(v))};
}

void noteInputMessage(const MSG& m) {
  std::lock_guard g(lock());
  BYTE* t = input().sync;
  switch (m.message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN: setKey(t, static_cast<int>(m.wParam), true); break;
    case WM_KEYUP:
    case WM_SYSKEYUP: setKey(t, static_cast<int>(m.wParam), false); break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: setKey(t, VK_LBUTTON, true); break;
    case WM_LBUTTONUP:
    case WM_NCLBUTTONUP: setKey(t, VK_LBUTTON, false); break;
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: setKey(t, VK_RBUTTON, true); break;
    case WM_RBUTTONUP: setKey(t, VK_RBUTTON, false); break;
    case WM_MBUTTONDOWN: setKey(t, VK_MBUTTON, true); break;
    case WM_MBUTTONUP: setKey(t, VK_MBUTTON, false); break;
    default: break;
  }
}

char16_t characterForKey(int vk, LPARAM lParam) {
  std::lock_guard g(lock());
  InputState& s = input();
  vk &= 0xFF;
  if (const unsigned slot = (static_cast<unsigned long>(lParam) >> 16) & 0xFF; slot) return s.typed[slot];
  if (s.keyChar[vk]) return s.keyChar[vk];
  const bool shift = s.sync[VK_SHIFT] & 0x80;
  const bool ctrl = s.sync[VK_CONTROL] & 0x80;
  const bool caps = s.sync[VK_CAPITAL] & 0x01;
  if (vk >= 'A' && vk <= 'Z') {
    if (ctrl) return static_cast<char16_t>(vk - 'A' + 1);
    return static_cast<char16_t>((shift != caps) ? vk : vk + 32);
  }
  if (vk >= '0' && vk <= '9') {
    static const char shifted[] = ")!@#$%^&*(";
    return static_cast<char16_t>(shift ? shifted[vk - '0'] : vk);
  }
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return static_cast<char16_t>('0' + vk - VK_NUMPAD0);
  switch (vk) {
    case VK_SPACE: return u' ';
    case VK_RETURN: return u'\r';
    case VK_BACK: return 8;
    case VK_TAB: return 9;
    case VK_ESCAPE: return 27;
    case VK_ADD: return u'+';
    case VK_SUBTRACT: return u'-';
    case VK_MULTIPLY: return u'*';
    case VK_DIVIDE: return u'/';
    case VK_DECIMAL: return u'.';
    case VK_OEM_PLUS: return shift ? u'+' : u'=';
    case VK_OEM_MINUS: return shift ? u'_' : u'-';
    case VK_OEM_COMMA: return shift ? u'<' : u',';
    case VK_OEM_PERIOD: return shift ? u'>' : u'.';
    case VK_OEM_2: return shift ? u'?' : u'/';
    case VK_OEM_1: return shift ? u':' : u';';
    default: return 0;
  }
}

void forgetCapture(HWND hwnd) {
  std::lock_guard g(lock());
  if (input().capture == hwnd) input().capture = nullptr;
}

}  // namespace wm

using namespace wm;

HWND SetCapture(HWND hwnd) {
  HWND old;
  {
    std::lock_guard g(lock());
    old = input().capture;
  }
  if (hwnd && !get(hwnd)) return nullptr;
  {
    std::lock_guard g(lock());
    input().capture = hwnd;
  }
  if (old && old != hwnd && find(old)) sendInternal(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
  return old;
}

BOOL ReleaseCapture() {
  HWND old;
  {
    std::lock_guard g(lock());
    old = input().capture;
    input().capture = nullptr;
  }
  if (old && find(old)) sendInternal(old, WM_CAPTURECHANGED, 0, 0);
  return TRUE;
}

HWND GetCapture() {
  std::lock_guard g(lock());
  return input().capture;
}

SHORT GetKeyState(int vk) {
  std::lock_guard g(lock());
  BYTE s = input().sync[vk & 0xFF];
  return static_cast<SHORT>(((s & 0x80) ? 0xFF80 : 0) | (s & 0x01));
}

SHORT GetAsyncKeyState(int vk) {
  std::lock_guard g(lock());
  return (input().async[vk & 0xFF] & 0x80) ? static_cast<SHORT>(0x8000) : 0;
}

BOOL GetKeyboardState(BYTE* state) {
  if (!state) return FALSE;
  std::lock_guard g(lock());
  std::copy(std::begin(input().sync), std::end(input().sync), state);
  return TRUE;
}

BOOL GetCursorPos(LPPOINT p) {
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *p = cursorPos();
  return TRUE;
}

BOOL SetCursorPos(int x, int y) {
  input().cursor.store(packPoint(x, y), std::memory_order_relaxed);
  return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor) {
  std::lock_guard g(lock());
  HCURSOR old = input().current;
  input().current = cursor;
  return old;
}

HCURSOR GetCursor() {
  std::lock_guard g(lock());
  return input().current;
}

int ShowCursor(BOOL show) {
  std::lock_guard g(lock());
  return show ? ++input().showCount : --input().showCount;
}

HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name) {
  if (!name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  if (!instance && IS_INTRESOURCE(name)) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id >= 32512 && id <= 32651) return reinterpret_cast<HCURSOR>(kStandardCursorBase | id);
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  if (g_cursorLoader) {
    HCURSOR loaded = g_cursorLoader(instance, name);
    if (loaded) {
      std::lock_guard g(g_loadedCursorsLock);
      g_loadedCursors.insert(loaded);
    }
    return loaded;
  }
  SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
  return nullptr;
}

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (!name || IS_INTRESOURCE(name)) return LoadCursorA(instance, reinterpret_cast<LPCSTR>(name));
  std::string n;
  for (const char16_t* p = name; *p; ++p) n += static_cast<char>(*p < 0x80 ? *p : '?');
  return LoadCursorA(instance, n.c_str());
}

// Every cursor that LoadCursor gives is shared: it stays valid while its module
// is loaded, so destroying one frees nothing. Anything else is no cursor.
BOOL DestroyCursor(HCURSOR cursor) {
  if (usrStandardCursorId(cursor) >= 32512 && usrStandardCursorId(cursor) <= 32651) return TRUE;
  {
    std::lock_guard g(g_loadedCursorsLock);
    if (cursor && g_loadedCursors.contains(cursor)) return TRUE;
  }
  SetLastError(ERROR_INVALID_CURSOR_HANDLE);
  return FALSE;
}

UINT usrStandardCursorId(HCURSOR cursor) {
  uintptr_t v = reinterpret_cast<uintptr_t>(cursor);
  return (v & 0xFFFF0000u) == kStandardCursorBase ? static_cast<UINT>(v & 0xFFFF) : 0;
}

void usrSetCursorLoader(UsrCursorLoader loader) { g_cursorLoader = loader; }

BOOL MessageBeep(UINT) {
  ++g_beeps;
  display().beep();
  return TRUE;
}

unsigned usrBeepCount() { return g_beeps.load(); }

void usrInjectMouseMove(int x, int y) { postMouse(WM_MOUSEMOVE, WM_NCMOUSEMOVE, x, y, 0); }

void usrInjectMouseButton(UsrMouseButton button, bool down, int x, int y) {
  const int vk = buttonVk(button);
  const int b = static_cast<int>(button);
  static const UINT downMsg[] = {WM_LBUTTONDOWN, WM_RBUTTONDOWN, WM_MBUTTONDOWN};
  static const UINT upMsg[] = {WM_LBUTTONUP, WM_RBUTTONUP, WM_MBUTTONUP};
  static const UINT dblMsg[] = {WM_LBUTTONDBLCLK, WM_RBUTTONDBLCLK, WM_MBUTTONDBLCLK};
  static const UINT ncDown[] = {WM_NCLBUTTONDOWN, WM_NCRBUTTONDOWN, WM_NCLBUTTONDOWN};
  static const UINT ncUp[] = {WM_NCLBUTTONUP, WM_NCRBUTTONUP, WM_NCLBUTTONUP};
  static const UINT ncDbl[] = {WM_NCLBUTTONDBLCLK, WM_NCRBUTTONDBLCLK, WM_NCLBUTTONDBLCLK};
  UINT msg = down ? downMsg[b] : upMsg[b];
  UINT ncMsg = down ? ncDown[b] : ncUp[b];
  {
    std::lock_guard g(lock());
    setKey(input().async, vk, down);
  }
  if (down) {
    HWND under = GetCapture();
    if (!under) under = WindowFromPoint(POINT{x, y});
    WindowPtr w = under ? find(under) : nullptr;
    DWORD now = static_cast<DWORD>(nowMs());
    std::lock_guard g(lock());
    auto& last = input().lastClick[b];
    // A second click in the frame is a double click for every window; in the
    // client area only for classes that ask for them.
    bool dbl = w && last.hwnd == under && now - last.time <= GetDoubleClickTime() &&
               std::abs(x - last.pos.x) <= GetSystemMetrics(SM_CXDOUBLECLK) / 2 &&
               std::abs(y - last.pos.y) <= GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    if (dbl) {
      if (w->cls->style & CS_DBLCLKS) msg = dblMsg[b];
      ncMsg = ncDbl[b];
      last = {};
    } else {
      last = {now, under, POINT{x, y}};
    }
  }
  postMouse(msg, ncMsg, x, y, 0);
}

void usrInjectMouseWheel(int delta, int x, int y, bool horizontal) {
  const UINT msg = horizontal ? WM_MOUSEHWHEEL : WM_MOUSEWHEEL;
  postMouse(msg, msg, x, y, static_cast<WPARAM>(static_cast<WORD>(static_cast<SHORT>(delta))) << 16);
}

int usrWheelLines(int delta, int& carry, int page) {
  UINT perNotch = 3;
  SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &perNotch, 0);
  const long lines = perNotch == WHEEL_PAGESCROLL ? std::max(1, page) : static_cast<long>(perNotch);
  if (lines == 0) return 0;
  // A turn the other way drops what was left of the last one. `carry` counts
  // in delta x lines, so no line count loses a part notch to rounding.
  if ((carry > 0 && delta < 0) || (carry < 0 && delta > 0)) carry = 0;
  const long total = static_cast<long>(carry) + static_cast<long>(delta) * lines;
  const long whole = total / WHEEL_DELTA;
  carry = static_cast<int>(total - whole * WHEEL_DELTA);
  return static_cast<int>(-whole);
}

void usrInjectKey(int vk, bool down, char16_t character) {
  bool wasDown, alt, ctrl;
  unsigned slot = 0;
  {
    std::lock_guard g(lock());
    InputState& s = input();
    wasDown = s.async[vk & 0xFF] & 0x80;
    setKey(s.async, vk, down);
    if (down) {
      s.keyChar[vk & 0xFF] = character;
      if (character) {
        s.lastTyped = static_cast<uint8_t>(s.lastTyped == 255 ? 1 : s.lastTyped + 1);
        s.typed[s.lastTyped] = character;
        slot = s.lastTyped;
      }
    }
    alt = s.async[VK_MENU] & 0x80;
    ctrl = s.async[VK_CONTROL] & 0x80;
  }
  HWND target = GetFocus();
  if (!target) target = activeWindow();
  WindowPtr w = target ? find(target) : nullptr;
  if (!w) return;
  const bool sys = (alt && !ctrl) || vk == VK_F10 || vk == VK_MENU;
  UINT msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  LPARAM lp = 1 | static_cast<LPARAM>(slot) << 16;
  if (alt) lp |= 1 << 29;
  if (wasDown) lp |= 1 << 30;
  if (!down) lp |= static_cast<LPARAM>(1u << 31) | (1 << 30);
  postToThread(w->thread, MSG{target, msg, static_cast<WPARAM>(vk), lp, static_cast<DWORD>(nowMs()), cursorPos()});
}
