// Parents, owners, z-order relations, enumeration and FindWindow.
#include <unistd.h>

#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/user_errors.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"
#include "platform/win32/user/wm_text.h"

using namespace wm;

namespace {

std::vector<HWND> childrenOf(HWND parent) {
  std::lock_guard g(lock());
  if (!parent) return topLevels();
  WindowPtr p = find(parent);
  return p ? p->children : std::vector<HWND>{};
}

bool matches(const WindowPtr& w, LPCSTR className, LPCSTR title) {
  std::lock_guard g(lock());
  if (className) {
    if (IS_INTRESOURCE(className)) {
      if (w->cls->atom != static_cast<ATOM>(reinterpret_cast<uintptr_t>(className))) return false;
    } else if (!equalNoCase(w->cls->name, className)) {
      return false;
    }
  }
  if (title && !equalNoCase(narrow(w->text), title)) return false;
  return true;
}

void collectDescendants(HWND parent, std::vector<HWND>& out) {
  for (HWND c : childrenOf(parent)) {
    out.push_back(c);
    collectDescendants(c, out);
  }
}

}  // namespace

HWND GetDesktopWindow() { return desktop(); }

HWND GetParent(HWND hwnd) {
  if (isRemoteHandle(hwnd)) {
    RemoteInfo info;
    if (!remoteInfo(hwnd, &info)) return nullptr;
    if (info.style & WS_CHILD) return hwndFromWire(info.parent);
    return (info.style & WS_POPUP) ? hwndFromWire(info.owner) : nullptr;
  }
  WindowPtr w = get(hwnd);
  if (!w) return nullptr;
  std::lock_guard g(lock());
  if (w->style & WS_CHILD) return w->parent;
  if (w->style & WS_POPUP) return w->owner;
  return nullptr;
}

HWND GetAncestor(HWND hwnd, UINT flags) {
  WindowPtr w = get(hwnd);
  if (!w) return nullptr;
  switch (flags) {
    case GA_PARENT: return w->parent ? w->parent : desktop();
    case GA_ROOT: return topLevelOf(w)->handle;
    case GA_ROOTOWNER: {
      WindowPtr top = topLevelOf(w);
      while (top->owner)
        if (WindowPtr o = find(top->owner)) top = o;
        else break;
      return top->handle;
    }
    default: SetLastError(ERROR_INVALID_PARAMETER); return nullptr;
  }
}

HWND SetParent(HWND child, HWND newParent) {
  WindowPtr w = get(child);
  if (!w) return nullptr;
  if (newParent == desktop()) newParent = nullptr;
  WindowPtr np;
  if (newParent) {
    np = get(newParent);
    if (!np) return nullptr;
    if (newParent == child || isDescendant(child, newParent)) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
  }
  HWND old;
  bool wasVisible = w->style & WS_VISIBLE;
  if (wasVisible) ShowWindow(child, SW_HIDE);
  {
    std::lock_guard g(lock());
    old = w->parent ? w->parent : desktop();
    if (std::vector<HWND>* sib = siblingsOf(*w)) sib->erase(std::remove(sib->begin(), sib->end(), child), sib->end());
    if (!w->parent) {
      display().destroyed(*w);
      releaseSurface(*w);
    }
    w->parent = newParent;
    if (newParent) w->owner = nullptr;
    if (std::vector<HWND>* sib = siblingsOf(*w)) sib->insert(sib->begin(), child);
  }
  dropDCs(*w);
  if (wasVisible) ShowWindow(child, SW_SHOWNA);
  return old;
}

BOOL IsChild(HWND parent, HWND hwnd) {
  if (!parent || !hwnd) return FALSE;
  std::lock_guard g(lock());
  WindowPtr w = find(hwnd);
  while (w && (w->style & WS_CHILD) && w->parent) {
    if (w->parent == parent) return TRUE;
    w = find(w->parent);
  }
  return FALSE;
}

HWND GetWindow(HWND hwnd, UINT relation) {
  WindowPtr w = get(hwnd);
  if (!w) return nullptr;
  std::lock_guard g(lock());
  switch (relation) {
    case GW_OWNER: return w->owner;
    case GW_CHILD: return w->children.empty() ? nullptr : w->children.front();
    case GW_ENABLEDPOPUP: return nullptr;
    default: break;
  }
  std::vector<HWND>* sib = siblingsOf(*w);
  if (!sib || sib->empty()) return nullptr;
  auto it = std::find(sib->begin(), sib->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return sib->front();
    case GW_HWNDLAST: return sib->back();
    case GW_HWNDNEXT: return (it == sib->end() || it + 1 == sib->end()) ? nullptr : *(it + 1);
    case GW_HWNDPREV: return (it == sib->end() || it == sib->begin()) ? nullptr : *(it - 1);
    default: SetLastError(ERROR_INVALID_GW_COMMAND); return nullptr;
  }
}

HWND GetTopWindow(HWND hwnd) {
  auto kids = childrenOf(hwnd == desktop() ? nullptr : hwnd);
  return kids.empty() ? nullptr : kids.front();
}

HWND GetLastActivePopup(HWND hwnd) {
  if (isRemoteHandle(hwnd)) {
    LRESULT r = 0;
    if (!remoteCall(hwnd, RemoteOp::LastActivePopup, 0, &r)) return nullptr;
    return hwndFromWire(static_cast<DWORD>(r));
  }
  WindowPtr w = get(hwnd);
  if (!w) return nullptr;
  std::lock_guard g(lock());
  WindowPtr p = w->lastActivePopup ? find(w->lastActivePopup) : nullptr;
  if (p && p->owner == hwnd && (p->style & WS_VISIBLE) && !(p->style & WS_DISABLED)) return p->handle;
  return hwnd;
}

HMENU GetMenu(HWND hwnd) {
  WindowPtr w = get(hwnd);
  if (!w) return nullptr;
  std::lock_guard g(lock());
  return (w->style & WS_CHILD) ? nullptr : reinterpret_cast<HMENU>(w->id);
}

BOOL SetMenu(HWND hwnd, HMENU menu) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  {
    std::lock_guard g(lock());
    if (w->style & WS_CHILD) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return FALSE;
    }
    w->id = reinterpret_cast<UINT_PTR>(menu);
  }
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  return TRUE;
}

int GetDlgCtrlID(HWND hwnd) {
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  std::lock_guard g(lock());
  return (w->style & WS_CHILD) ? static_cast<int>(w->id) : 0;
}

HWND GetDlgItem(HWND dialog, int id) {
  WindowPtr d = get(dialog);
  if (!d) return nullptr;
  for (HWND c : childrenOf(dialog))
    if (WindowPtr w = find(c); w && static_cast<int>(w->id) == id) return c;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL EnumWindows(WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  for (HWND h : childrenOf(nullptr))
    if (find(h) && !proc(h, lParam)) return FALSE;
  for (uint32_t h : remoteTopLevels(nullptr, nullptr, false))
    if (!proc(hwndFromWire(h), lParam)) return FALSE;
  return TRUE;
}

BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM lParam) {
  if (!parent) return EnumWindows(proc, lParam);
  if (!proc || !get(parent)) return FALSE;
  std::vector<HWND> all;
  collectDescendants(parent, all);
  for (HWND h : all)
    if (find(h) && !proc(h, lParam)) return FALSE;
  return TRUE;
}

BOOL EnumThreadWindows(DWORD thread, WNDENUMPROC proc, LPARAM lParam) {
  if (!proc) return FALSE;
  bool any = false;
  for (HWND h : childrenOf(nullptr)) {
    WindowPtr w = find(h);
    if (!w || w->thread != thread) continue;
    any = true;
    if (!proc(h, lParam)) return FALSE;
  }
  return any ? TRUE : FALSE;
}

DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId) {
  if (isRemoteHandle(hwnd)) {
    RemoteInfo info;
    if (!remoteInfo(hwnd, &info)) return 0;
    if (processId) *processId = info.process;
    return info.thread;
  }
  WindowPtr w = get(hwnd);
  if (!w) return 0;
  if (processId) *processId = static_cast<DWORD>(getpid());
  return w->thread;
}

HWND FindWindowExA(HWND parent, HWND childAfter, LPCSTR className, LPCSTR windowName) {
  const bool topLevel = !parent || parent == desktop();
  std::vector<HWND> list = topLevel ? childrenOf(nullptr) : childrenOf(parent);
  auto it = list.begin();
  if (childAfter) {
    it = std::find(list.begin(), list.end(), childAfter);
    if (it == list.end()) {
      if (!topLevel || !isRemoteHandle(childAfter)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
      }
    } else {
      ++it;
    }
  }
  for (; it != list.end(); ++it)
    if (WindowPtr w = find(*it); w && matches(w, className, windowName)) return *it;
  if (!topLevel || (className && IS_INTRESOURCE(className))) return nullptr;
  // Then the other processes of the user.
  std::string cls = className ? className : "";
  std::u16string title = windowName ? widen(windowName) : u"";
  auto remote = remoteTopLevels(className ? &cls : nullptr, windowName ? &title : nullptr, !childAfter);
  bool passed = !childAfter || !isRemoteHandle(childAfter);
  for (uint32_t h : remote) {
    if (passed) return hwndFromWire(h);
    if (hwndFromWire(h) == childAfter) passed = true;
  }
  return nullptr;
}

HWND FindWindowA(LPCSTR className, LPCSTR windowName) { return FindWindowExA(nullptr, nullptr, className, windowName); }
