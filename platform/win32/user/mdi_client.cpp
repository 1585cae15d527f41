// MDI: the built-in "MDICLIENT" class, and the default procedures of frames and
// children. The client keeps its children in creation order (their ids follow
// it) and knows the active one; children are arranged inside its client area.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/win32/errors.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/mdi_api.h"
#include "platform/win32/user/mdi_state.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_classes.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

MdiClientState* stateOf(HWND client) {
  WindowPtr w = find(client);
  return w ? w->mdi.get() : nullptr;
}

// Live children in creation order; dead handles are dropped and ids renumbered.
std::vector<HWND> liveChildren(HWND client) {
  MdiClientState* s = stateOf(client);
  if (!s) return {};
  std::vector<HWND> live;
  {
    std::lock_guard g(lock());
    auto& v = s->children;
    v.erase(std::remove_if(v.begin(), v.end(), [](HWND h) { WindowPtr w = find(h); return !w || w->destroying; }),
            v.end());
    live = v;
    for (size_t i = 0; i < live.size(); ++i)
      if (WindowPtr w = find(live[i])) w->id = s->firstChildId + i;
    if (s->active && std::find(live.begin(), live.end(), s->active) == live.end()) s->active = nullptr;
  }
  return live;
}

// Visible children in z-order, topmost first.
std::vector<HWND> byZOrder(HWND client, bool includeMinimized) {
  std::vector<HWND> kids, live = liveChildren(client);
  WindowPtr c = find(client);
  if (!c) return kids;
  std::lock_guard g(lock());
  for (HWND h : c->children) {
    if (std::find(live.begin(), live.end(), h) == live.end()) continue;
    WindowPtr w = find(h);
    if (!w || !(w->style & WS_VISIBLE)) continue;
    if (!includeMinimized && (w->style & WS_MINIMIZE)) continue;
    kids.push_back(h);
  }
  return kids;
}

UsrMdiWindowList g_windowList = nullptr;
UsrMdiScrollRange g_scrollRange = nullptr;
constexpr int kScrollLine = 16;  // pixels an arrow of the client's scroll bars scrolls

// The client's scroll bars, when it asked for them, show while its children
// reach beyond its area (both ways: above and left of it too), their range the
// children's extent together with the area.
void updateScrollBars(HWND client) {
  MdiClientState* s = stateOf(client);
  WindowPtr cw = find(client);
  if (!s || !cw || !s->scrollStyles || s->updatingScroll) return;
  s->updatingScroll = true;
  RECT area;
  GetClientRect(client, &area);
  DWORD style;
  {
    std::lock_guard g(lock());
    style = cw->style;
  }
  // The area without the bars shown now.
  if (style & WS_VSCROLL) area.right += GetSystemMetrics(SM_CXVSCROLL);
  if (style & WS_HSCROLL) area.bottom += GetSystemMetrics(SM_CYHSCROLL);
  RECT children{};
  bool any = false;
  for (HWND h : byZOrder(client, false)) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    if (any) UnionRect(&children, &children, &r);
    else children = r;
    any = true;
  }
  bool needH = false, needV = false;
  // A maximised child fills the area, its frame beyond it by design.
  if (s->active && IsZoomed(s->active)) any = false;
  if (any)
    for (int pass = 0; pass < 2; ++pass) {  // one bar takes room the other may then need
      const int w = width(area) - (needV ? GetSystemMetrics(SM_CXVSCROLL) : 0);
      const int h = height(area) - (needH ? GetSystemMetrics(SM_CYHSCROLL) : 0);
      needH = (s->scrollStyles & WS_HSCROLL) && (children.left < area.left || children.right > area.left + w);
      needV = (s->scrollStyles & WS_VSCROLL) && (children.top < area.top || children.bottom > area.top + h);
    }
  const DWORD wanted = (style & ~(WS_HSCROLL | WS_VSCROLL)) | (needH ? WS_HSCROLL : 0) | (needV ? WS_VSCROLL : 0);
  if (wanted != style) {
    RECT before;
    GetClientRect(client, &before);
    SetWindowLongPtrA(client, GWL_STYLE, static_cast<LONG_PTR>(wanted));
    SetWindowPos(client, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Minimised children along the bottom stay along it, above a horizontal
    // bar that came (their buttons would be under it) or down where one went.
    RECT after;
    GetClientRect(client, &after);
    if (const int by = after.bottom - before.bottom)
      for (HWND h : liveChildren(client)) {
        if (!IsIconic(h)) continue;
        RECT r;
        GetWindowRect(h, &r);
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
        if (r.bottom == before.bottom) SetWindowPos(h, nullptr, r.left, r.top + by, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
  }
  if (g_scrollRange) {
    RECT shown, extent;
    GetClientRect(client, &shown);
    UnionRect(&extent, &shown, &children);
    if (needH) g_scrollRange(client, SB_HORZ, extent.left, extent.right - 1, width(shown), 0);
    if (needV) g_scrollRange(client, SB_VERT, extent.top, extent.bottom - 1, height(shown), 0);
  }
  s->updatingScroll = false;
}

// A scroll-bar action on the client: every child moves the other way.
void scrollClient(HWND client, bool vertical, WORD code, int thumb) {
  RECT shown;
  GetClientRect(client, &shown);
  RECT extent = shown;
  std::vector<HWND> kids = byZOrder(client, false);
  for (HWND h : kids) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    UnionRect(&extent, &extent, &r);
  }
  // The view's position in the range is 0 (the area's own top-left corner).
  const int low = vertical ? extent.top : extent.left;
  const int high = (vertical ? extent.bottom - height(shown) : extent.right - width(shown));
  const int page = vertical ? height(shown) : width(shown);
  int by = 0;
  switch (code) {
    case SB_LINEUP: by = -kScrollLine; break;
    case SB_LINEDOWN: by = kScrollLine; break;
    case SB_PAGEUP: by = -page; break;
    case SB_PAGEDOWN: by = page; break;
    case SB_TOP: by = low; break;
    case SB_BOTTOM: by = high; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: by = thumb; break;
    default: return;
  }
  by = std::clamp(by, std::min(0, low), std::max(0, high));
  if (!by) return;
  for (HWND h : liveChildren(client)) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&r), 2);
    SetWindowPos(h, nullptr, r.left - (vertical ? 0 : by), r.top - (vertical ? by : 0), 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  updateScrollBars(client);
}

// The window menu ends in the list of the children, which the menu layer
// writes; told again when children come, go or the active one changes.
void refreshWindowMenu(HWND client) {
  MdiClientState* s = stateOf(client);
  if (!s || !s->windowMenu || !g_windowList) return;
  const std::vector<HWND> kids = liveChildren(client);
  HWND active;
  {
    std::lock_guard g(lock());
    active = s->active;
  }
  g_windowList(static_cast<HMENU>(s->windowMenu), s->firstChildId, kids.data(), kids.size(), active);
}

void activateChild(HWND client, HWND child) {
  MdiClientState* s = stateOf(client);
  if (!s) return;
  HWND old;
  {
    std::lock_guard g(lock());
    old = s->active;
    if (old == child) return;
    s->active = child;
  }
  if (old && find(old)) {
    sendInternal(old, WM_NCACTIVATE, FALSE, 0);
    sendInternal(old, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  }
  if (!child) return;
  // A maximised child hands its state to the one that takes over.
  if (old && IsZoomed(old)) {
    ShowWindow(old, SW_SHOWNORMAL);
    ShowWindow(child, SW_SHOWMAXIMIZED);
  }
  SetWindowPos(child, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  sendInternal(child, WM_NCACTIVATE, TRUE, 0);
  sendInternal(child, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(old), reinterpret_cast<LPARAM>(child));
  HWND focus = GetFocus();
  if (!focus || (focus != child && !IsChild(child, focus))) SetFocus(child);
  refreshWindowMenu(client);
}

RECT clientArea(HWND client, bool leaveIconRow) {
  RECT r;
  GetClientRect(client, &r);
  if (leaveIconRow)
    for (HWND h : liveChildren(client))
      if (IsIconic(h) && IsWindowVisible(h)) {
        r.bottom -= GetSystemMetrics(SM_CYMINIMIZED);
        break;
      }
  return r;
}

LRESULT cascade(HWND client) {
  std::vector<HWND> kids = byZOrder(client, false);
  if (kids.empty()) return 0;
  if (MdiClientState* s = stateOf(client); s && s->active && IsZoomed(s->active)) ShowWindow(s->active, SW_SHOWNORMAL);
  RECT area = clientArea(client, true);
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  const int cx = std::max(width(area) * 3 / 4, GetSystemMetrics(SM_CXMINTRACK));
  const int cy = std::max(height(area) * 3 / 4, GetSystemMetrics(SM_CYMINTRACK));
  const int fit = std::max(1, (height(area) - cy) / step + 1);
  // The bottom of the z-order goes first, so the topmost child ends up in front, last in the cascade.
  int k = 0;
  for (auto it = kids.rbegin(); it != kids.rend(); ++it, ++k) {
    const int pos = (k % fit) * step;
    SetWindowPos(*it, HWND_TOP, area.left + pos, area.top + pos, cx, cy, SWP_NOACTIVATE);
  }
  return static_cast<LRESULT>(kids.size());
}

LRESULT tile(HWND client, WPARAM how) {
  std::vector<HWND> kids = byZOrder(client, false);
  if (kids.empty()) return 0;
  if (MdiClientState* s = stateOf(client); s && s->active && IsZoomed(s->active)) ShowWindow(s->active, SW_SHOWNORMAL);
  RECT area = clientArea(client, true);
  const int n = static_cast<int>(kids.size());
  // Horizontal tiling stacks rows of full-width windows; vertical puts columns side by side.
  // With more windows, a grid whose rows (or columns) differ by at most one window.
  int lines = n <= 3 ? n : static_cast<int>(std::ceil(std::sqrt(static_cast<double>(n))));
  const bool rows = how & MDITILE_HORIZONTAL;
  int placed = 0;
  for (int line = 0; line < lines; ++line) {
    const int inLine = (n - placed) / (lines - line);
    for (int j = 0; j < inLine; ++j, ++placed) {
      RECT r;
      if (rows) {
        const int h = height(area) / lines, w = width(area) / inLine;
        r = RECT{area.left + j * w, area.top + line * h, area.left + (j + 1) * w, area.top + (line + 1) * h};
      } else {
        const int w = width(area) / lines, h = height(area) / inLine;
        r = RECT{area.left + line * w, area.top + j * h, area.left + (line + 1) * w, area.top + (j + 1) * h};
      }
      SetWindowPos(kids[static_cast<size_t>(placed)], nullptr, r.left, r.top, width(r), height(r),
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }
  return static_cast<LRESULT>(kids.size());
}

LRESULT arrangeIcons(HWND client) {
  RECT area;
  GetClientRect(client, &area);
  const int cx = GetSystemMetrics(SM_CXMINIMIZED), cy = GetSystemMetrics(SM_CYMINIMIZED);
  const int perRow = std::max(1, width(area) / cx);
  int k = 0;
  for (HWND h : liveChildren(client)) {
    if (!IsIconic(h)) continue;
    const int x = (k % perRow) * cx, y = area.bottom - (k / perRow + 1) * cy;
    SetWindowPos(h, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    ++k;
  }
  return k;
}

HWND createChild(HWND client, const MDICREATESTRUCTA* mc, bool unicode) {
  MdiClientState* s = stateOf(client);
  if (!s || !mc) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  WindowPtr cw = find(client);
  DWORD style = mc->style;
  if (!(cw->style & MDIS_ALLCHILDSTYLES))
    style = (style & (WS_MINIMIZE | WS_MAXIMIZE | WS_HSCROLL | WS_VSCROLL)) | WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  style |= WS_CHILD | WS_CLIPSIBLINGS;
  style &= ~WS_POPUP;
  int x = mc->x, y = mc->y, cx = mc->cx, cy = mc->cy;
  RECT area = clientArea(client, true);
  if (x == CW_USEDEFAULT) {
    const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
    const int k = static_cast<int>(liveChildren(client).size()) % 8;
    x = y = k * step;
  }
  if (cx == CW_USEDEFAULT || cx == 0) {
    cx = width(area) * 3 / 4;
    cy = height(area) * 3 / 4;
  }
  // A child asked as wide (or tall) as the client or more opens across it,
  // no further out than asked (on a client too small to show anything, as
  // asked); a smaller one goes where it is asked, and the client scrolls to
  // what sticks out.
  if (width(area) > 0 && height(area) > 0) {
    if (cx >= width(area)) cx = width(area), x = std::min(x, static_cast<int>(area.left));
    if (cy >= height(area)) cy = height(area), y = std::min(y, static_cast<int>(area.top));
  }
  HWND oldActive = s->active;
  const bool keepMax = oldActive && IsZoomed(oldActive);
  const UINT id = s->firstChildId + static_cast<UINT>(liveChildren(client).size());
  HWND child = unicode
      ? CreateWindowExW(WS_EX_MDICHILD | WS_EX_NOPARENTNOTIFY, reinterpret_cast<const MDICREATESTRUCTW*>(mc)->szClass,
                        reinterpret_cast<const MDICREATESTRUCTW*>(mc)->szTitle, style & ~(WS_VISIBLE | WS_MAXIMIZE),
                        x, y, cx, cy, client, reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)),
                        static_cast<HINSTANCE>(mc->hOwner), const_cast<MDICREATESTRUCTA*>(mc))
      : CreateWindowExA(WS_EX_MDICHILD | WS_EX_NOPARENTNOTIFY, mc->szClass, mc->szTitle,
                        style & ~(WS_VISIBLE | WS_MAXIMIZE), x, y, cx, cy, client,
                        reinterpret_cast<HMENU>(static_cast<uintptr_t>(id)), static_cast<HINSTANCE>(mc->hOwner),
                        const_cast<MDICREATESTRUCTA*>(mc));
  if (!child) return nullptr;
  {
    std::lock_guard g(lock());
    s->children.push_back(child);
  }
  if (style & WS_VISIBLE) {
    ShowWindow(child, (style & WS_MAXIMIZE) || keepMax ? SW_SHOWMAXIMIZED : SW_SHOWNOACTIVATE);
    activateChild(client, child);
  }
  return child;
}

void destroyChild(HWND client, HWND child) {
  MdiClientState* s = stateOf(client);
  if (!s || !find(child)) return;
  if (s->active == child) {
    std::vector<HWND> kids = byZOrder(client, true);
    HWND next = nullptr;
    for (HWND h : kids)
      if (h != child) {
        next = h;
        break;
      }
    bool wasMax = IsZoomed(child);
    activateChild(client, next);
    if (next && wasMax) ShowWindow(next, SW_SHOWMAXIMIZED);
    if (!next) {
      std::lock_guard g(lock());
      s->active = nullptr;
    }
  }
  DestroyWindow(child);
  liveChildren(client);
  refreshWindowMenu(client);
  updateScrollBars(client);
}

LRESULT mdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace

void registerBuiltinClasses() {
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = mdiClientProc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_APPWORKSPACE + 1));
    wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    wc.lpszClassName = "MDICLIENT";
    usrRegisterSystemClass(wc, false);
  });
}

namespace {

LRESULT mdiClientProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_CREATE: {
      WindowPtr w = find(hwnd);
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
      auto state = std::make_unique<MdiClientState>();
      state->frame = cs ? cs->hwndParent : nullptr;
      if (cs && cs->lpCreateParams) {
        auto* ccs = static_cast<CLIENTCREATESTRUCT*>(cs->lpCreateParams);
        state->firstChildId = ccs->idFirstChild;
        state->windowMenu = ccs->hWindowMenu;
      }
      if (w) {
        std::lock_guard g(lock());
        state->scrollStyles = w->style & (WS_HSCROLL | WS_VSCROLL);
        w->mdi = std::move(state);
      }
      if (w && w->mdi->scrollStyles) {
        SetWindowLongPtrA(hwnd, GWL_STYLE, static_cast<LONG_PTR>(w->style & ~(WS_HSCROLL | WS_VSCROLL)));
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      }
      return 0;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
      scrollClient(hwnd, msg == WM_VSCROLL, LOWORD(wParam), static_cast<SHORT>(HIWORD(wParam)));
      return 0;
    case WM_MDICREATE: return reinterpret_cast<LRESULT>(createChild(hwnd, reinterpret_cast<MDICREATESTRUCTA*>(lParam), false));
    case WM_MDIDESTROY: destroyChild(hwnd, reinterpret_cast<HWND>(wParam)); return 0;
    case WM_MDIACTIVATE: {
      HWND child = reinterpret_cast<HWND>(wParam);
      auto kids = liveChildren(hwnd);
      if (std::find(kids.begin(), kids.end(), child) != kids.end()) activateChild(hwnd, child);
      return 0;
    }
    case WM_MDIGETACTIVE: {
      MdiClientState* s = stateOf(hwnd);
      liveChildren(hwnd);
      HWND a = s ? s->active : nullptr;
      if (lParam) *reinterpret_cast<BOOL*>(lParam) = a && IsZoomed(a);
      return reinterpret_cast<LRESULT>(a);
    }
    case WM_MDINEXT: {
      std::vector<HWND> kids = byZOrder(hwnd, true);
      if (kids.size() < 2) return 0;
      HWND from = wParam ? reinterpret_cast<HWND>(wParam) : kids.front();
      auto it = std::find(kids.begin(), kids.end(), from);
      if (it == kids.end()) return 0;
      HWND next = lParam ? kids.back() : (it + 1 == kids.end() ? kids.front() : *(it + 1));
      if (lParam && it != kids.begin() && from != kids.front()) next = *(it - 1);
      activateChild(hwnd, next);
      // The window left behind goes to the bottom, so that "next" walks every child.
      if (!lParam) SetWindowPos(from, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      return 0;
    }
    case WM_MDICASCADE: return cascade(hwnd);
    case WM_MDITILE: return tile(hwnd, wParam);
    case WM_MDIICONARRANGE: return arrangeIcons(hwnd);
    case WM_MDIMAXIMIZE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_SHOWMAXIMIZED); return 0;
    case WM_MDIRESTORE: ShowWindow(reinterpret_cast<HWND>(wParam), SW_RESTORE); return 0;
    case WM_MDISETMENU: {
      MdiClientState* s = stateOf(hwnd);
      if (!s) return 0;
      HMENU old = GetMenu(s->frame);
      if (wParam) SetMenu(s->frame, reinterpret_cast<HMENU>(wParam));
      if (lParam) s->windowMenu = reinterpret_cast<HANDLE>(lParam);
      refreshWindowMenu(hwnd);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_MDIREFRESHMENU:
      refreshWindowMenu(hwnd);
      return reinterpret_cast<LRESULT>(GetMenu(stateOf(hwnd) ? stateOf(hwnd)->frame : nullptr));
    case WM_SETFOCUS:
      if (MdiClientState* s = stateOf(hwnd); s && s->active && find(s->active)) SetFocus(s->active);
      return 0;
    case WM_SIZE:
      if (MdiClientState* s = stateOf(hwnd); s && s->active && IsZoomed(s->active)) {
        RECT r{0, 0, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam))};
        WindowPtr a = find(s->active);
        AdjustWindowRectEx(&r, a ? a->style : 0, FALSE, a ? a->exStyle : 0);
        SetWindowPos(s->active, nullptr, r.left, r.top, width(r), height(r), SWP_NOZORDER | SWP_NOACTIVATE);
      }
      updateScrollBars(hwnd);
      return 0;
    default: return DefWindowProcA(hwnd, msg, wParam, lParam);
  }
}

HWND clientOf(HWND child) {
  WindowPtr w = find(child);
  return w ? w->parent : nullptr;
}

LRESULT childProc(HWND child, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  HWND client = clientOf(child);
  switch (msg) {
    case WM_CHILDACTIVATE:
    case WM_SETFOCUS:
      if (client && stateOf(client) && stateOf(client)->active != child) activateChild(client, child);
      break;
    case WM_CLOSE:
      if (client) SendMessageA(client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(child), 0);
      return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_NEXTWINDOW: SendMessageA(client, WM_MDINEXT, 0, 0); return 0;
        case SC_PREVWINDOW: SendMessageA(client, WM_MDINEXT, 0, 1); return 0;
        case SC_MAXIMIZE:
          activateChild(client, child);
          ShowWindow(child, SW_SHOWMAXIMIZED);
          return 0;
        default: break;
      }
      break;
    case WM_NCLBUTTONDOWN:
    case WM_MOUSEACTIVATE:
      if (client) activateChild(client, child);
      break;
    case WM_WINDOWPOSCHANGED:
    case WM_SHOWWINDOW: {
      const LRESULT r = unicode ? DefWindowProcW(child, msg, wParam, lParam) : DefWindowProcA(child, msg, wParam, lParam);
      if (client) updateScrollBars(client);
      return r;
    }
    case WM_SETTEXT: {
      // A new title shows in the window menu's list.
      const LRESULT r = unicode ? DefWindowProcW(child, msg, wParam, lParam) : DefWindowProcA(child, msg, wParam, lParam);
      if (client) refreshWindowMenu(client);
      return r;
    }
    default: break;
  }
  return unicode ? DefWindowProcW(child, msg, wParam, lParam) : DefWindowProcA(child, msg, wParam, lParam);
}

LRESULT frameProc(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  switch (msg) {
    case WM_COMMAND:
      if (MdiClientState* s = stateOf(client); s && HIWORD(wParam) == 0) {
        std::vector<HWND> kids = liveChildren(client);
        UINT id = LOWORD(wParam);
        if (id >= s->firstChildId && id < s->firstChildId + kids.size()) {
          activateChild(client, kids[id - s->firstChildId]);
          if (IsIconic(kids[id - s->firstChildId])) ShowWindow(kids[id - s->firstChildId], SW_RESTORE);
          return 0;
        }
      }
      break;
    case WM_SETFOCUS:
      if (client && find(client)) SetFocus(client);
      return 0;
    case WM_NCACTIVATE:
      // The active document's caption follows the frame's: it draws as
      // active only while the frame is the active window.
      if (MdiClientState* s = client ? stateOf(client) : nullptr) {
        HWND active;
        {
          std::lock_guard g(lock());
          active = s->active;
        }
        if (active && find(active)) sendInternal(active, WM_NCACTIVATE, wParam, 0);
      }
      break;
    case WM_SIZE:
      if (client && find(client)) MoveWindow(client, 0, 0, LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)), TRUE);
      return 0;
    default: break;
  }
  return unicode ? DefWindowProcW(frame, msg, wParam, lParam) : DefWindowProcA(frame, msg, wParam, lParam);
}

}  // namespace
}  // namespace wm

using namespace wm;

void usrSetMdiWindowListHook(UsrMdiWindowList hook) { g_windowList = hook; }
void usrSetMdiScrollRangeHook(UsrMdiScrollRange hook) { g_scrollRange = hook; }

LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  return frameProc(frame, client, msg, wParam, lParam, false);
}
LRESULT DefFrameProcW(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam) {
  return frameProc(frame, client, msg, wParam, lParam, true);
}
LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  return childProc(child, msg, wParam, lParam, false);
}
LRESULT DefMDIChildProcW(HWND child, UINT msg, WPARAM wParam, LPARAM lParam) {
  return childProc(child, msg, wParam, lParam, true);
}

BOOL TranslateMDISysAccel(HWND client, LPMSG msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  MdiClientState* s = stateOf(client);
  if (!s || !s->active || !find(s->active)) return FALSE;
  if (GetKeyState(VK_CONTROL) >= 0 || (GetKeyState(VK_MENU) < 0)) return FALSE;
  WPARAM cmd;
  switch (msg->wParam) {
    case VK_F4: cmd = SC_CLOSE; break;
    case VK_F6:
    case VK_TAB: cmd = GetKeyState(VK_SHIFT) < 0 ? SC_PREVWINDOW : SC_NEXTWINDOW; break;
    default: return FALSE;
  }
  PostMessageA(s->active, WM_SYSCOMMAND, cmd, 0);
  return TRUE;
}

HWND CreateMDIWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                      HWND parent, HINSTANCE instance, LPARAM lParam) {
  MDICREATESTRUCTA mc{className, windowName, instance, x, y, width, height, style, lParam};
  return reinterpret_cast<HWND>(SendMessageA(parent, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
}

WORD CascadeWindows(HWND parent, UINT, const RECT*, UINT, const HWND*) {
  return static_cast<WORD>(SendMessageA(parent, WM_MDICASCADE, 0, 0));
}
WORD TileWindows(HWND parent, UINT how, const RECT*, UINT, const HWND*) {
  return static_cast<WORD>(SendMessageA(parent, WM_MDITILE, how, 0));
}
UINT ArrangeIconicWindows(HWND parent) { return static_cast<UINT>(SendMessageA(parent, WM_MDIICONARRANGE, 0, 0)); }
