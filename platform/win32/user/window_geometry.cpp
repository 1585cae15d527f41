// Window positions and sizes: SetWindowPos and what follows from it, the
// non-client frame, coordinate mapping and placement.
#include <algorithm>
#include <atomic>

#include "platform/win32/errors.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

// The three frame tests below are tried in the order thick, dialog, thin, and the first match
// decides the border, so a window gets one kind at most.
bool hasThickFrame(DWORD style) { return style & WS_THICKFRAME; }
// WS_CAPTION contains WS_DLGFRAME, so a captioned window that cannot be resized counts as dialog
// framed here.
bool hasDlgFrame(DWORD style, DWORD ex) {
  return (ex & WS_EX_DLGMODALFRAME) || ((style & WS_DLGFRAME) && !(style & WS_THICKFRAME));
}
// A window that is neither child nor popup is an overlapped one and has a border even without
// WS_BORDER.
bool hasThinFrame(DWORD style) { return (style & WS_BORDER) || !(style & (WS_CHILD | WS_POPUP)); }

// The frame outside the client area, as offsets from each edge.
RECT frameInsets(DWORD style, DWORD ex, bool menu, bool scrollBars) {
  // All four values are distances measured inwards from the window's edge, so they are positive
  // even for right and bottom. With a frame of 4, a caption of 19 and a menu of 19, top becomes 42
  // and the other three stay 4.
  RECT r{0, 0, 0, 0};
  auto inflate = [&](int dx, int dy) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  };
  Display& screen = display();
  // Menu, edges and scroll bars are still added after either branch, because they lie inside
  // whatever border and title bar the window has.
  if (framedByManager(style, screen.decorates())) {
    r = screen.frameExtents();  // the manager's border and title bar take the place of ours
  } else {
    if (hasThickFrame(style)) inflate(GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME));
    else if (hasDlgFrame(style, ex)) inflate(GetSystemMetrics(SM_CXDLGFRAME), GetSystemMetrics(SM_CYDLGFRAME));
    else if (hasThinFrame(style)) inflate(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Testing for a nonzero result would give a
    // title bar to a window that has just a border.
    if ((style & WS_CAPTION) == WS_CAPTION)
      r.top += GetSystemMetrics((ex & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  if (menu) r.top += GetSystemMetrics(SM_CYMENU);
  if (ex & WS_EX_CLIENTEDGE) inflate(GetSystemMetrics(SM_CXEDGE), GetSystemMetrics(SM_CYEDGE));
  if (ex & WS_EX_STATICEDGE) inflate(GetSystemMetrics(SM_CXBORDER), GetSystemMetrics(SM_CYBORDER));
  // defaultClientRect asks for the scroll bars, while AdjustWindowRectEx leaves them out, so its
  // callers must add their own room for them.
  if (scrollBars) {
    if (style & WS_VSCROLL) r.right += GetSystemMetrics(SM_CXVSCROLL);
    if (style & WS_HSCROLL) r.bottom += GetSystemMetrics(SM_CYHSCROLL);
  }
  return r;
}

// The sibling list runs from the topmost window to the lowest. The handle is taken out first and
// put back once, so it cannot appear twice, and the positions below are found in a list without
// it.
void placeInZOrder(const WindowPtr& w, HWND after) {
  std::lock_guard g(lock());
  std::vector<HWND>* sib = siblingsOf(*w);
  if (!sib) return;
  sib->erase(std::remove(sib->begin(), sib->end(), w->handle), sib->end());
  // Top-level windows keep those with WS_EX_TOPMOST as a block at the front, and this finds the
  // end of that block. Children have no such block, so for them it is the front of the list. With
  // A and B topmost in A, B, C, D, raising D by HWND_TOP gives A, B, D, C.
  auto firstNonTopmost = [&] {
    auto it = sib->begin();
    if (!w->parent)
      while (it != sib->end()) {
        WindowPtr o = find(*it);
        if (!o || !(o->exStyle & WS_EX_TOPMOST)) break;
        ++it;
      }
    return it;
  };
  if (after == HWND_TOPMOST) {
    if (!w->parent) w->exStyle |= WS_EX_TOPMOST;
    sib->insert(sib->begin(), w->handle);
  } else if (after == HWND_NOTOPMOST) {
    // Losing the topmost state puts the window above all ordinary ones, not at the bottom.
    w->exStyle &= ~WS_EX_TOPMOST;
    sib->insert(firstNonTopmost(), w->handle);
  } else if (after == HWND_TOP) {
    sib->insert((w->exStyle & WS_EX_TOPMOST) ? sib->begin() : firstNonTopmost(), w->handle);
  } else if (after == HWND_BOTTOM) {
    sib->push_back(w->handle);
  } else {
    auto it = std::find(sib->begin(), sib->end(), after);
    // The window goes directly below the given sibling. A handle that is not in the list puts it
    // at the front.
    sib->insert(it == sib->end() ? sib->begin() : it + 1, w->handle);
  }
}

// The area a window covered, as part of its parent's client area.
void exposeInParent(const Window& w, const RECT& rect) {
  // A top-level window has no parent to repaint; the display is told about it instead.
  if (!w.parent) return;
  if (WindowPtr p = find(w.parent)) invalidateClient(p, &rect, true, true);
}

// Runs on the thread that owns the window; SetWindowPos sees to that. The order matters: the
// window may edit the request, then the rectangle, z-order and client area are stored, then
// visibility changes, and repainting, the display and activation work from the finished state.
// Messages are delivered without the lock held, as their handlers may call back into this code.
BOOL setWindowPos(const WindowPtr& w, HWND after, int x, int y, int cx, int cy, UINT flags) {
  WINDOWPOS pos{w->handle, after, x, y, std::max(0, cx), std::max(0, cy), flags};
  RECT oldRect, oldClient;
  DWORD oldStyle;
  {
    std::lock_guard g(lock());
    oldRect = w->rect;
    oldClient = w->client;
    oldStyle = w->style;
    // The ignored position or size is replaced by the current one, so the WM_WINDOWPOSCHANGING
    // handler sees real numbers and newRect can be built without further cases.
    if (flags & SWP_NOMOVE) {
      pos.x = oldRect.left;
      pos.y = oldRect.top;
    }
    if (flags & SWP_NOSIZE) {
      pos.cx = width(oldRect);
      pos.cy = height(oldRect);
    }
  }
  // Showing a visible window or hiding a hidden one is dropped here, so that focus, activation and
  // the display are not disturbed for nothing.
  if ((flags & SWP_SHOWWINDOW) && (oldStyle & WS_VISIBLE)) pos.flags &= ~SWP_SHOWWINDOW;
  if ((flags & SWP_HIDEWINDOW) && !(oldStyle & WS_VISIBLE)) pos.flags &= ~SWP_HIDEWINDOW;
  // The handler may rewrite pos, so the code below reads pos.flags and the coordinates in pos, not
  // the arguments.
  if (!(flags & SWP_NOSENDCHANGING)) deliver(w, WM_WINDOWPOSCHANGING, 0, reinterpret_cast<LPARAM>(&pos));
  // The handler may also have destroyed the window.
  if (!find(w->handle)) return FALSE;

  // The size is clamped again because the handler may have written a negative one.
  RECT newRect{pos.x, pos.y, pos.x + std::max(0, pos.cx), pos.y + std::max(0, pos.cy)};
  // Values equal to the old ones turn into SWP_NOMOVE and SWP_NOSIZE, which spares the work below.
  // A window at 10,10 of 200 by 100 that is set to 10,10 and 300 by 100 gains SWP_NOMOVE and is
  // treated as a pure resize.
  if (newRect.left == oldRect.left && newRect.top == oldRect.top) pos.flags |= SWP_NOMOVE;
  if (width(newRect) == width(oldRect) && height(newRect) == height(oldRect)) pos.flags |= SWP_NOSIZE;
  {
    std::lock_guard g(lock());
    w->rect = newRect;
    // normalRect is what a minimized or maximized window returns to, so the rectangle it has in
    // those states must not overwrite it.
    if (!(w->style & (WS_MINIMIZE | WS_MAXIMIZE))) w->normalRect = newRect;
  }
  if (!(pos.flags & SWP_NOZORDER)) placeInZOrder(w, pos.hwndInsertAfter);
  // A pure move skips this, since the client rectangle is stored relative to the window's corner
  // and stays right. SWP_FRAMECHANGED forces it after a style change, and a window still being
  // created has no client area worked out yet.
  if (!(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED) || !w->created) {
    NCCALCSIZE_PARAMS p{};
    // The handler gets the new window rectangle, the old one and the old client area, all in the
    // parent's coordinates. It answers by shrinking the first to the new client area.
    p.rgrc[0] = newRect;
    p.rgrc[1] = oldRect;
    p.rgrc[2] = RECT{oldRect.left + oldClient.left, oldRect.top + oldClient.top, oldRect.left + oldClient.right,
                     oldRect.top + oldClient.bottom};
    p.lppos = &pos;
    deliver(w, WM_NCCALCSIZE, TRUE, reinterpret_cast<LPARAM>(&p));
    std::lock_guard g(lock());
    RECT c = p.rgrc[0];
    // A window smaller than its frame would give an inverted rectangle; it becomes an empty one.
    c.right = std::max(c.left, c.right);
    c.bottom = std::max(c.top, c.bottom);
    // Back to offsets from the window's corner. With the window at 100,50 and an answer of 104,73
    // to 496,346, the client area is stored as 4,23 to 396,296.
    w->client = RECT{c.left - newRect.left, c.top - newRect.top, c.right - newRect.left, c.bottom - newRect.top};
  }
  // The surface and the window's own DCs depend on the geometry, so they follow once both
  // rectangles are stored and before anything is repainted.
  if (!(pos.flags & SWP_NOSIZE) || !(pos.flags & SWP_NOMOVE) || (pos.flags & SWP_FRAMECHANGED)) {
    if (!w->parent) ensureSurface(w);
    refreshOwnDCs(w);
  }
  bool showing = pos.flags & SWP_SHOWWINDOW;
  bool hiding = pos.flags & SWP_HIDEWINDOW;
  {
    std::lock_guard g(lock());
    if (showing) w->style |= WS_VISIBLE;
    if (hiding) w->style &= ~WS_VISIBLE;
  }
  const bool topLevel = !w->parent;
  if (hiding) {
    // Keyboard focus must not stay in a hidden window or its descendants. It goes to the parent,
    // which for a top-level window means to none.
    HWND focus = GetFocus();
    if (focus && (focus == w->handle || isDescendant(w->handle, focus))) SetFocus(w->parent);
    if (topLevel && activeWindow() == w->handle) activateWindow(nullptr, 0);
    if (topLevel) display().hidden(w);
    exposeInParent(*w, oldRect);
  }
  bool changed = !(pos.flags & SWP_NOSIZE) || !(pos.flags & SWP_NOMOVE) || (pos.flags & SWP_FRAMECHANGED);
  if (!(pos.flags & SWP_NOREDRAW) && reallyVisible(*w)) {
    if (showing || !(pos.flags & SWP_NOSIZE) || (pos.flags & SWP_FRAMECHANGED)) {
      RedrawWindow(w->handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    } else if (!topLevel && !(pos.flags & SWP_NOMOVE)) {
      RedrawWindow(w->handle, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    }
    if (!topLevel && changed) exposeInParent(*w, oldRect);
  }
  // A window being shown is reported once as shown, not also as moved.
  if (topLevel && showing) display().shown(w);
  else if (topLevel && (changed || !(pos.flags & SWP_NOZORDER)) && reallyVisible(*w)) display().moved(w);
  if (topLevel && showing && !(pos.flags & SWP_NOACTIVATE)) activateWindow(w->handle, WA_ACTIVE);
  // Sent even if nothing changed or SWP_NOSENDCHANGING was given. The flags carry the SWP_NOMOVE
  // and SWP_NOSIZE added above, so a handler can tell what really happened.
  deliver(w, WM_WINDOWPOSCHANGED, 0, reinterpret_cast<LPARAM>(&pos));
  return TRUE;
}

}  // namespace

// The result is in the same coordinates as windowRect, not relative to the window.
RECT defaultClientRect(const Window& w, const RECT& windowRect) {
  // For a window that is not a child, a nonzero id means it has a menu; for a child it is the
  // control's id and takes no room.
  bool menu = !(w.style & WS_CHILD) && w.id != 0;
  RECT in = frameInsets(w.style, w.exStyle, menu, true);
  RECT c{windowRect.left + in.left, windowRect.top + in.top, windowRect.right - in.right,
         windowRect.bottom - in.bottom};
  c.right = std::max(c.left, c.right);
  c.bottom = std::max(c.top, c.bottom);
  return c;
}

// Asks the window for its client area again without moving, repainting or notifying it.
void recalcClient(const WindowPtr& w) {
  RECT r;
  {
    std::lock_guard g(lock());
    r = w->rect;
  }
  RECT c = r;
  // With wParam FALSE the message carries a single RECT, which is both the question and the
  // answer. The lock is taken again after the handler returns.
  deliver(w, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&c));
  std::lock_guard g(lock());
  c.right = std::max(c.left, c.right);
  c.bottom = std::max(c.top, c.bottom);
  w->client = RECT{c.left - r.left, c.top - r.top, c.right - r.left, c.bottom - r.top};
}

}  // namespace wm

using namespace wm;

BOOL SetWindowPos(HWND hwnd, HWND after, int x, int y, int cx, int cy, UINT flags) {
  if (isRemoteHandle(hwnd)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  // Another thread's window is handled on its own thread, so its messages and its state changes
  // happen where its procedure expects them.
  if (w->thread != currentThreadId())
    return static_cast<BOOL>(runOnOwner(w, [=] { return static_cast<LRESULT>(setWindowPos(w, after, x, y, cx, cy, flags)); }));
  return setWindowPos(w, after, x, y, cx, cy, flags);
}

BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint) {
  // The null handle equals HWND_TOP, so without SWP_NOZORDER each move would also raise the
  // window.
  return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

BOOL GetWindowRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hwnd == desktop()) {
    *rect = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    return TRUE;
  }
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  // The stored rectangle is relative to the parent, so just its size is used here. A child stored
  // as 10,20 to 110,70 whose corner is at 310,220 on the screen gives 310,220 to 410,270.
  POINT o = screenOrigin(*w);
  std::lock_guard g(lock());
  *rect = RECT{o.x, o.y, o.x + width(w->rect), o.y + height(w->rect)};
  return TRUE;
}

BOOL GetClientRect(HWND hwnd, LPRECT rect) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hwnd == desktop()) return GetWindowRect(hwnd, rect);
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  *rect = RECT{0, 0, width(w->client), height(w->client)};
  return TRUE;
}

BOOL AdjustWindowRectEx(LPRECT rect, DWORD style, BOOL menu, DWORD exStyle) {
  if (!rect) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // The opposite of defaultClientRect: the caller passes the client area wanted and gets the
  // window rectangle around it. Insets of 4, 23, 4, 4 turn 0,0,400,300 into -4,-23,404,304.
  RECT in = frameInsets(style, exStyle, menu, false);
  rect->left -= in.left;
  rect->top -= in.top;
  rect->right += in.right;
  rect->bottom += in.bottom;
  return TRUE;
}

BOOL AdjustWindowRect(LPRECT rect, DWORD style, BOOL menu) { return AdjustWindowRectEx(rect, style, menu, 0); }

// A null handle and the desktop both stand for the screen itself, so the mapping functions below
// accept them as screen coordinates.
static bool clientOrigin(HWND hwnd, POINT* out) {
  if (!hwnd || hwnd == desktop()) {
    *out = POINT{0, 0};
    return true;
  }
  WindowPtr w = get(hwnd);
  if (!w) return false;
  *out = clientScreenOrigin(*w);
  return true;
}

int MapWindowPoints(HWND from, HWND to, LPPOINT points, UINT count) {
  POINT a, b;
  if (!clientOrigin(from, &a) || !clientOrigin(to, &b)) return 0;
  // With client origins 100,80 and 30,50 the shift is 70,30, and the point 5,5 becomes 75,35.
  int dx = a.x - b.x, dy = a.y - b.y;
  for (UINT i = 0; points && i < count; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
  // Two windows with the same origin give 0, which is also the failure result. The cleared error
  // lets a caller tell them apart.
  SetLastError(0);
  return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}

BOOL ClientToScreen(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !clientOrigin(hwnd, &o)) return FALSE;
  point->x += o.x;
  point->y += o.y;
  return TRUE;
}

BOOL ScreenToClient(HWND hwnd, LPPOINT point) {
  POINT o;
  if (!point || !clientOrigin(hwnd, &o)) return FALSE;
  point->x -= o.x;
  point->y -= o.y;
  return TRUE;
}

// A top-level window's restored rectangle as a placement brings it back: no
// larger than the work area, and moved into it (a placement saved on a larger
// screen, or beyond its edge, still shows the whole window).
static RECT withinWorkArea(RECT r) {
  RECT work{};
  // Without a usable work area the rectangle is left alone; clamping to an empty one would make no
  // sense.
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0) || work.right <= work.left || work.bottom <= work.top) return r;
  // The size is cut first, so the upper limit of each clamp cannot fall below its lower one, as
  // std::clamp requires. In a work area of 1280 by 1000, the rectangle 1200,900 to 1700,1300 keeps
  // its 500 by 400 and moves to 780,600.
  const LONG w = std::min(r.right - r.left, work.right - work.left), h = std::min(r.bottom - r.top, work.bottom - work.top);
  const LONG left = std::clamp(r.left, work.left, work.right - w), top = std::clamp(r.top, work.top, work.bottom - h);
  return RECT{left, top, left + w, top + h};
}

BOOL GetWindowPlacement(HWND hwnd, WINDOWPLACEMENT* p) {
  if (!p) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  p->length = sizeof(WINDOWPLACEMENT);
  p->flags = w->restoreToMaximized ? WPF_RESTORETOMAXIMIZED : 0;
  // Minimized is tested first, because a window carrying both bits is reported as minimized.
  p->showCmd = (w->style & WS_MINIMIZE) ? SW_SHOWMINIMIZED : (w->style & WS_MAXIMIZE) ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
  p->ptMinPosition = w->minPos;
  p->ptMaxPosition = w->maxPos;
  p->rcNormalPosition = (w->style & (WS_MINIMIZE | WS_MAXIMIZE)) ? w->normalRect : w->rect;
  return TRUE;
}

BOOL SetWindowPlacement(HWND hwnd, const WINDOWPLACEMENT* p) {
  if (!p || p->length != sizeof(WINDOWPLACEMENT)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  RECT n = p->rcNormalPosition;
  // A rectangle with its edges the wrong way round is accepted and turned over, since the width
  // and height below must not be negative.
  if (n.right < n.left) std::swap(n.left, n.right);
  if (n.bottom < n.top) std::swap(n.top, n.bottom);
  bool topLevel;
  {
    std::lock_guard g(lock());
    topLevel = !w->parent;
  }
  // A child's rectangle is relative to its parent, so the work area does not apply to it.
  if (topLevel) n = withinWorkArea(n);
  bool minOrMax;
  {
    std::lock_guard g(lock());
    w->normalRect = n;
    // The minimized position is taken on request; the maximized one is stored each time.
    if (p->flags & WPF_SETMINPOSITION) w->minPos = p->ptMinPosition;
    w->maxPos = p->ptMaxPosition;
    w->restoreToMaximized = p->flags & WPF_RESTORETOMAXIMIZED;
    minOrMax = w->style & (WS_MINIMIZE | WS_MAXIMIZE);
  }
  // A minimized or maximized window stays where it is and keeps n in normalRect for a later
  // restore. Both this call and ShowWindow send messages, so the lock has been released.
  if (!minOrMax) SetWindowPos(hwnd, nullptr, n.left, n.top, width(n), height(n), SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(hwnd, static_cast<int>(p->showCmd));
  return TRUE;
}

// Whether a window takes the pointer: shown and enabled. The display's thread
// asks while the windows' own thread changes them, so under the table's lock.
static bool takesPointer(const WindowPtr& w) {
  std::lock_guard g(lock());
  return (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED);
}

static bool shownTopLevel(const WindowPtr& w) {
  // With no parent to hide it, the window's own WS_VISIBLE bit is enough.
  std::lock_guard g(lock());
  return !w->parent && (w->style & WS_VISIBLE);
}

// Goes down one level per round until no child contains the point and returns the deepest window
// reached. Children are listed topmost first, so the first hit is the one on top.
static HWND childAt(HWND parent, POINT screen, bool skipHiddenDisabled) {
  for (;;) {
    WindowPtr p = find(parent);
    if (!p) return parent;
    std::vector<HWND> kids;
    {
      std::lock_guard g(lock());
      // The list is copied so that the lock is not held over the loop; a child that goes away
      // meanwhile is skipped by the find below.
      kids = p->children;
    }
    HWND hit = nullptr;
    for (HWND k : kids) {
      WindowPtr c = find(k);
      if (!c) continue;
      // A disabled child is passed over, so the point falls to a sibling beneath it or to the
      // parent.
      if (skipHiddenDisabled && !takesPointer(c)) continue;
      RECT r;
      GetWindowRect(k, &r);
      if (PtInRect(&r, screen)) {
        hit = k;
        break;
      }
    }
    if (!hit) return parent;
    parent = hit;
  }
}

namespace wm {
// Finds who gets the pointer if this child lets it through: the next lower sibling under the
// point, or else the parent. A top-level window has no parent and gives null.
HWND windowBelowAt(HWND above, POINT screen) {
  WindowPtr a = find(above);
  if (!a) return nullptr;
  HWND parent = nullptr;
  std::vector<HWND> kids;
  {
    std::lock_guard g(lock());
    parent = a->parent;
    WindowPtr p = parent ? find(parent) : nullptr;
    if (!p) return nullptr;
    kids = p->children;
  }
  auto it = std::find(kids.begin(), kids.end(), above);
  if (it == kids.end()) return parent;
  for (++it; it != kids.end(); ++it) {
    WindowPtr c = find(*it);
    if (!c || !takesPointer(c)) continue;
    RECT r;
    GetWindowRect(*it, &r);
    if (PtInRect(&r, screen)) return childAt(*it, screen, true);
  }
  return parent;
}

namespace {
// Written by setPointerWindow without the lock, hence atomic. It is a hint that WindowFromPoint
// checks before use.
std::atomic<uint32_t> g_pointerWindow{0};
}  // namespace
void setPointerWindow(HWND top) { g_pointerWindow = hwndToWire(top); }
}  // namespace wm

HWND WindowFromPoint(POINT point) {
  // The display knows which of its windows is under the pointer, whatever our z-order says.
  if (HWND shown = hwndFromWire(g_pointerWindow.load()))
    if (WindowPtr w = find(shown); w && shownTopLevel(w)) {
      // The hint may be out of date, so the window must still exist, be visible and contain the
      // point. Otherwise the z-order is searched.
      RECT r;
      GetWindowRect(shown, &r);
      if (PtInRect(&r, point)) return childAt(shown, point, true);
    }
  std::vector<HWND> tops;
  {
    std::lock_guard g(lock());
    tops = topLevels();
  }
  for (HWND t : tops) {
    WindowPtr w = find(t);
    // Being disabled does not rule out a top-level window here; childAt skips disabled children
    // alone.
    if (!w || !shownTopLevel(w)) continue;
    RECT r;
    GetWindowRect(t, &r);
    if (PtInRect(&r, point)) return childAt(t, point, true);
  }
  return nullptr;
}

HWND ChildWindowFromPoint(HWND parent, POINT point) {
  WindowPtr p = get(parent);
  if (!p) return nullptr;
  // The point comes in the parent's client coordinates, while GetWindowRect answers in screen
  // ones.
  POINT screen = point;
  ClientToScreen(parent, &screen);
  RECT r;
  GetWindowRect(parent, &r);
  if (!PtInRect(&r, screen)) return nullptr;
  std::vector<HWND> kids;
  {
    std::lock_guard g(lock());
    kids = p->children;
  }
  // Looks at direct children alone and, unlike childAt, counts hidden and disabled ones too.
  for (HWND k : kids) {
    RECT kr;
    if (GetWindowRect(k, &kr) && PtInRect(&kr, screen)) return k;
  }
  return parent;
}

BOOL IsWindowVisible(HWND hwnd) {
  if (isRemoteHandle(hwnd)) {
    RemoteInfo info;
    // For another process's window the answer rests on its own style bit.
    return remoteInfo(hwnd, &info) && (info.style & WS_VISIBLE) ? TRUE : FALSE;
  }
  WindowPtr w = find(hwnd);
  return w && reallyVisible(*w) ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  std::lock_guard g(lock());
  return (w->style & WS_DISABLED) ? FALSE : TRUE;
}

// Returns whether the window was disabled before, not whether the call worked.
BOOL EnableWindow(HWND hwnd, BOOL enable) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  bool wasDisabled;
  {
    std::lock_guard g(lock());
    wasDisabled = w->style & WS_DISABLED;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
  }
  // Nothing changed, so no WM_ENABLE is sent. Enabling an enabled window compares false with false
  // and returns FALSE.
  if (wasDisabled == !enable) return wasDisabled ? TRUE : FALSE;
  if (!enable) {
    // A disabled window must not go on receiving keys, directly or through a descendant, nor keep
    // the mouse captured.
    HWND focus = GetFocus();
    if (focus && (focus == hwnd || isDescendant(hwnd, focus))) SetFocus(nullptr);
    if (GetCapture() == hwnd) ReleaseCapture();
  }
  sendInternal(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  WindowPtr w = find(hwnd);
  return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  WindowPtr w = find(hwnd);
  return w && (w->style & WS_MAXIMIZE) ? TRUE : FALSE;
}

// Minimizes the window; it does not destroy it.
BOOL CloseWindow(HWND hwnd) { return get(hwnd) ? (ShowWindow(hwnd, SW_MINIMIZE), TRUE) : FALSE; }
BOOL OpenIcon(HWND hwnd) { return get(hwnd) ? (ShowWindow(hwnd, SW_SHOWNORMAL), TRUE) : FALSE; }
