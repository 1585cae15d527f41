// Activation, z-order and keyboard focus. This process has one active window
// (which is also its foreground window) and one focus window.
#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

struct FocusState {
  HWND active = nullptr;
  HWND focus = nullptr;
  bool appActive = false;
};

FocusState& state() {
  static FocusState s;
  return s;
}

void raise(const WindowPtr& w) {
  std::lock_guard g(lock());
  std::vector<HWND>* sib = siblingsOf(*w);
  if (!sib) return;
  sib->erase(std::remove(sib->begin(), sib->end(), w->handle), sib->end());
  auto it = sib->begin();
  if (!w->parent && !(w->exStyle & WS_EX_TOPMOST))
    while (it != sib->end()) {
      WindowPtr o = find(*it);
      if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
      ++it;
    }
  sib->insert(it, w->handle);
}

// The window that takes the activation when the active one goes: its owner, or
// the topmost visible, enabled top-level window of the process.
HWND successor(HWND leaving) {
  std::lock_guard g(lock());
  WindowPtr l = find(leaving);
  if (l && l->owner)
    if (WindowPtr o = find(l->owner); o && (o->style & WS_VISIBLE) && !(o->style & WS_DISABLED)) return o->handle;
  for (HWND t : topLevels()) {
    if (t == leaving) continue;
    WindowPtr w = find(t);
    if (w && (w->style & WS_VISIBLE) && !(w->style & (WS_DISABLED | WS_MINIMIZE)) && !w->destroying) return t;
  }
  return nullptr;
}

}  // namespace

HWND rememberedFocus(HWND top) {
  HWND f;
  {
    std::lock_guard g(lock());
    WindowPtr w = find(top);
    if (!w) return nullptr;
    f = w->lastFocus;
  }
  if (!f || !isDescendant(top, f) || !IsWindowVisible(f) || !IsWindowEnabled(f)) return nullptr;
  return f;
}

HWND activeWindow() {
  std::lock_guard g(lock());
  return state().active;
}

void activateWindow(HWND hwnd, WORD how) {
  WindowPtr w = hwnd ? find(hwnd) : nullptr;
  if (hwnd && !w) return;
  if (w) w = topLevelOf(w);
  if (!hwnd) {
    HWND leaving = activeWindow();
    HWND next = leaving ? successor(leaving) : nullptr;
    if (next && next != leaving) return activateWindow(next, WA_ACTIVE);
  }
  HWND target = w ? w->handle : nullptr;
  HWND old;
  {
    std::lock_guard g(lock());
    old = state().active;
    if (old == target) return;
    state().active = target;
  }
  if (WindowPtr o = find(old)) {
    {
      // Its focus window comes back when it is activated again.
      std::lock_guard g(lock());
      if (state().focus && state().focus != old) o->lastFocus = state().focus;
    }
    sendInternal(old, WM_NCACTIVATE, FALSE, 0);
    sendInternal(old, WM_ACTIVATE, MAKEWPARAM(WA_INACTIVE, (o->style & WS_MINIMIZE) ? 1 : 0),
                 reinterpret_cast<LPARAM>(target));
  }
  if (!w) {
    HWND focus;
    {
      std::lock_guard g(lock());
      focus = state().focus;
      state().focus = nullptr;
      state().appActive = false;
    }
    if (focus && find(focus)) sendInternal(focus, WM_KILLFOCUS, 0, 0);
    if (old && find(old)) sendInternal(old, WM_ACTIVATEAPP, FALSE, 0);
    return;
  }
  raise(w);
  display().activated(w);
  bool appWasActive;
  {
    std::lock_guard g(lock());
    appWasActive = state().appActive;
    state().appActive = true;
    if (w->owner)
      if (WindowPtr o = find(w->owner)) o->lastActivePopup = w->handle;
  }
  if (!appWasActive) sendInternal(target, WM_ACTIVATEAPP, TRUE, 0);
  sendInternal(target, WM_NCACTIVATE, TRUE, 0);
  sendInternal(target, WM_ACTIVATE, MAKEWPARAM(how, (w->style & WS_MINIMIZE) ? 1 : 0), reinterpret_cast<LPARAM>(old));
}

void windowGone(HWND hwnd) {
  HWND next = nullptr;
  {
    std::lock_guard g(lock());
    FocusState& s = state();
    if (s.focus == hwnd) s.focus = nullptr;
    if (s.active == hwnd) {
      s.active = nullptr;
      next = successor(hwnd);
    }
  }
  forgetCapture(hwnd);
  if (next) activateWindow(next, WA_ACTIVE);
}

}  // namespace wm

using namespace wm;

HWND SetFocus(HWND hwnd) {
  HWND old;
  {
    std::lock_guard g(lock());
    old = state().focus;
  }
  if (hwnd == old) return old;
  WindowPtr w;
  if (hwnd) {
    w = get(hwnd);
    if (!w) return nullptr;
    if (w->style & WS_DISABLED) return nullptr;
    WindowPtr top = topLevelOf(w);
    if (activeWindow() != top->handle) activateWindow(top->handle, WA_ACTIVE);
    {
      std::lock_guard g(lock());
      old = state().focus;  // activation may have moved it
    }
    if (old == hwnd) return old;
  }
  {
    std::lock_guard g(lock());
    state().focus = hwnd;
  }
  if (old && find(old)) sendInternal(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
  if (hwnd && find(hwnd) && GetFocus() == hwnd) sendInternal(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
  return old;
}

HWND GetFocus() {
  std::lock_guard g(lock());
  return state().focus;
}

HWND GetActiveWindow() { return activeWindow(); }
HWND GetForegroundWindow() { return activeWindow(); }

HWND SetActiveWindow(HWND hwnd) {
  HWND old = activeWindow();
  if (!hwnd) {
    activateWindow(nullptr, 0);
    return old;
  }
  if (!get(hwnd)) return nullptr;
  activateWindow(hwnd, WA_ACTIVE);
  return old;
}

BOOL SetForegroundWindow(HWND hwnd) {
  if (isRemoteHandle(hwnd)) {
    LRESULT r = 0;
    return remoteCall(hwnd, RemoteOp::Foreground, 0, &r) && r ? TRUE : FALSE;
  }
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  runOnOwner(w, [w] {
    activateWindow(w->handle, WA_ACTIVE);
    if (WindowPtr top = topLevelOf(w); top && reallyVisible(*top)) display().moved(top);
    return LRESULT{1};
  });
  return TRUE;
}

BOOL BringWindowToTop(HWND hwnd) {
  if (isRemoteHandle(hwnd)) {
    LRESULT r = 0;
    return remoteCall(hwnd, RemoteOp::BringToTop, 0, &r) ? TRUE : FALSE;
  }
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  if (!w->parent) {
    activateWindow(hwnd, WA_ACTIVE);
    return TRUE;
  }
  return SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
}
