// Invalidation and WM_PAINT: every window keeps an update region in client
// coordinates; the queue of its thread lists the windows that have one, and
// WM_PAINT is generated for the shallowest of them when nothing else is queued.
#include <algorithm>
#include <cstring>

#include <cairo.h>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/user_errors.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

int depthOf(const Window& w) {
  int d = 0;
  HWND p = w.parent;
  while (p) {
    WindowPtr pw = find(p);
    if (!pw) break;
    ++d;
    p = pw->parent;
  }
  return d;
}

RECT clientBox(const Window& w) { return RECT{0, 0, width(w.client), height(w.client)}; }

// Adds or removes part of the update state of one window and, as RedrawWindow's
// flags say, of its children.
void redraw(const WindowPtr& w, const Region* area, UINT flags) {
  bool children;
  std::vector<HWND> kids;
  {
    std::lock_guard g(lock());
    Region r;
    if (area) {
      r = *area;
    } else {
      r.add(clientBox(*w));
    }
    r.clip(clientBox(*w));
    if (flags & RDW_INVALIDATE) {
      w->update.add(r);
      if (flags & RDW_ERASE) w->erase = true;
      if (flags & RDW_FRAME) w->ncPaint = true;
    }
    if (flags & RDW_INTERNALPAINT) w->internalPaint = true;
    if (flags & RDW_VALIDATE) {
      w->update.subtract(r);
      if (w->update.empty()) w->erase = false;
      if (flags & RDW_NOFRAME) w->ncPaint = false;
    }
    if (flags & RDW_NOERASE) w->erase = false;
    if (flags & RDW_NOINTERNALPAINT) w->internalPaint = false;
    children = (flags & RDW_ALLCHILDREN) || (!(flags & RDW_NOCHILDREN) && !(w->style & WS_CLIPCHILDREN));
    if (children) kids = w->children;
  }
  if (needsPaint(*w)) addToPaintList(w);
  for (HWND k : kids) {
    WindowPtr c = find(k);
    if (!c) continue;
    Region sub;
    {
      std::lock_guard g(lock());
      if (!(c->style & WS_VISIBLE)) continue;
      // The child's part of the area, in the child's client coordinates.
      if (area) {
        sub = *area;
      } else {
        sub.add(clientBox(*w));
      }
      sub.offset(-(c->rect.left + c->client.left), -(c->rect.top + c->client.top));
    }
    redraw(c, &sub, (flags & ~RDW_NOCHILDREN) | ((flags & RDW_INVALIDATE) ? RDW_FRAME : 0));
  }
}

}  // namespace

bool paintFrameOnly(const WindowPtr& w);

namespace {

// The messages of one paint: WM_NCPAINT, WM_ERASEBKGND inside BeginPaint, WM_PAINT.
void paintOne(const WindowPtr& w) {
  if (!needsPaint(*w)) return;
  if (paintFrameOnly(w)) return;
  if (w->thread == currentThreadId()) {
    deliver(w, WM_PAINT, 0, 0);
  } else {
    sendInternal(w->handle, WM_PAINT, 0, 0);
  }
  // A procedure that ignored WM_PAINT must not be asked again and again.
  std::lock_guard g(lock());
  w->internalPaint = false;
}

}  // namespace

bool paintFrameOnly(const WindowPtr& w) {
  {
    std::lock_guard g(lock());
    if (!w->ncPaint || !w->update.empty() || w->internalPaint) return false;
    w->ncPaint = false;
  }
  if (w->thread == currentThreadId()) deliver(w, WM_NCPAINT, 1, 0);
  else sendInternal(w->handle, WM_NCPAINT, 1, 0);
  return true;
}

bool needsPaint(const Window& w) {
  std::lock_guard g(lock());
  return !w.update.empty() || w.internalPaint || w.ncPaint;
}

void addToPaintList(const WindowPtr& w) {
  QueuePtr q = w->queue;
  if (!q) return;
  {
    std::lock_guard g(q->m);
    if (std::find(q->paintList.begin(), q->paintList.end(), w->handle) == q->paintList.end())
      q->paintList.push_back(w->handle);
  }
  q->wake();
}

HWND nextPaintWindow(ThreadQueue& q, HWND filter, const std::vector<HWND>* skip) {
  std::vector<HWND> list;
  {
    std::lock_guard g(q.m);
    list = q.paintList;
  }
  HWND best = nullptr;
  int bestDepth = 0;
  std::vector<HWND> done;
  for (HWND h : list) {
    WindowPtr w = find(h);
    if (!w || !needsPaint(*w)) {
      done.push_back(h);
      continue;
    }
    if (!reallyVisible(*w) || !matchesWindow(filter, h)) continue;
    if (skip && std::find(skip->begin(), skip->end(), h) != skip->end()) continue;
    int d = depthOf(*w);
    if (!best || d < bestDepth) {
      best = h;
      bestDepth = d;
    }
  }
  if (!done.empty()) {
    std::lock_guard g(q.m);
    auto& v = q.paintList;
    v.erase(std::remove_if(v.begin(), v.end(),
                           [&](HWND h) { return std::find(done.begin(), done.end(), h) != done.end(); }),
            v.end());
  }
  return best;
}

void invalidateClient(const WindowPtr& w, const RECT* rect, bool erase, bool children) {
  Region r;
  if (rect) r.add(*rect);
  redraw(w, rect ? &r : nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0) | (children ? RDW_ALLCHILDREN : 0));
}

void invalidateFrame(const WindowPtr& w) {
  {
    std::lock_guard g(lock());
    RECT full{0, 0, width(w->rect), height(w->rect)};
    if (w->client.left == full.left && w->client.top == full.top && w->client.right == full.right &&
        w->client.bottom == full.bottom)
      return;  // no frame
    w->ncPaint = true;
  }
  addToPaintList(w);
}

void paintNow(const WindowPtr& w, bool children, bool force) {
  if (force || reallyVisible(*w)) paintOne(w);
  if (!children) return;
  std::vector<HWND> kids;
  {
    std::lock_guard g(lock());
    kids = w->children;
  }
  // Bottom of the z-order first, so that upper siblings draw over lower ones.
  for (auto it = kids.rbegin(); it != kids.rend(); ++it)
    if (WindowPtr c = find(*it)) paintNow(c, true, force);
}

}  // namespace wm

using namespace wm;

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN rgn, UINT flags) {
  if (!hwnd || hwnd == desktop()) {
    std::vector<HWND> tops;
    {
      std::lock_guard g(lock());
      tops = topLevels();
    }
    for (HWND t : tops) RedrawWindow(t, nullptr, nullptr, flags);
    return TRUE;
  }
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  Region area;
  bool whole = true;
  if (rgn) {
    RECT box;
    if (GetRgnBox(rgn, &box) != 0) area.add(box);  // the region's bounding box: never too little
    whole = false;
  } else if (rect) {
    area.add(*rect);
    whole = false;
  }
  redraw(w, whole ? nullptr : &area, flags);
  if (flags & (RDW_UPDATENOW | RDW_ERASENOW)) {
    paintNow(w, !(flags & RDW_NOCHILDREN), false);
    if (WindowPtr top = topLevelOf(w)) presentWindow(top);
  }
  return TRUE;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL InvalidateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  return RedrawWindow(hwnd, nullptr, rgn, RDW_INVALIDATE | (erase ? RDW_ERASE : 0));
}

BOOL ValidateRect(HWND hwnd, const RECT* rect) {
  return RedrawWindow(hwnd, rect, nullptr, RDW_VALIDATE | RDW_NOCHILDREN | (rect ? 0 : RDW_NOFRAME | RDW_NOERASE));
}

BOOL UpdateWindow(HWND hwnd) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  paintNow(w, true, false);
  if (WindowPtr top = topLevelOf(w); top && reallyVisible(*top)) presentWindow(top);
  return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase) {
  WindowPtr w = get(hwnd);
  if (!w) return FALSE;
  RECT box;
  bool eraseDue;
  {
    std::lock_guard g(lock());
    box = w->update.box();
    eraseDue = w->erase;
  }
  if (erase && eraseDue && !IsRectEmpty(&box)) {
    HDC dc = GetDC(hwnd);
    if (dc) {
      {
        std::lock_guard g(lock());
        w->erase = false;
      }
      deliver(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0);
      ReleaseDC(hwnd, dc);
    }
  }
  if (rect) *rect = box;
  return IsRectEmpty(&box) ? FALSE : TRUE;
}

int GetUpdateRgn(HWND hwnd, HRGN rgn, BOOL erase) {
  WindowPtr w = get(hwnd);
  if (!w || !rgn) return 0;
  std::vector<RECT> rects;
  {
    std::lock_guard g(lock());
    rects = w->update.rects();
  }
  SetRectRgn(rgn, 0, 0, 0, 0);
  for (const RECT& r : rects) {
    HRGN part = CreateRectRgnIndirect(&r);
    CombineRgn(rgn, rgn, part, RGN_OR);
    DeleteObject(part);
  }
  if (erase) GetUpdateRect(hwnd, nullptr, TRUE);
  return rects.empty() ? NULLREGION : rects.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps) {
  if (!ps) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  std::memset(ps, 0, sizeof *ps);
  WindowPtr w = get(hwnd);
  if (!w) return nullptr;
  bool nc;
  {
    std::lock_guard g(lock());
    nc = w->ncPaint;
    w->ncPaint = false;
  }
  if (nc) deliver(w, WM_NCPAINT, 1, 0);
  Region update;
  bool erase;
  {
    std::lock_guard g(lock());
    update = w->update;
    w->update.clear();
    erase = w->erase;
    w->erase = false;
    w->internalPaint = false;
  }
  HDC dc;
  {
    std::lock_guard g(lock());
    dc = w->ownDC;
  }
  if (dc) {
    setWindowDCGeometry(w, dc, false, &update);
  } else {
    dc = makeWindowDC(w, false, &update);
  }
  ps->hdc = dc;
  RECT box = update.box();
  RECT client;
  GetClientRect(hwnd, &client);
  IntersectRect(&ps->rcPaint, &box, &client);
  ps->fErase = TRUE;
  if (erase && dc) ps->fErase = deliver(w, WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0) ? FALSE : TRUE;
  return dc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps) {
  WindowPtr w = find(hwnd);
  if (!ps) return FALSE;
  if (!w) {
    if (ps->hdc) gdiDeleteSurfaceDC(ps->hdc);
    return TRUE;
  }
  HDC own;
  {
    std::lock_guard g(lock());
    own = w->ownDC;
  }
  if (ps->hdc && ps->hdc == own) {
    setWindowDCGeometry(w, own, false, nullptr);
  } else if (ps->hdc) {
    gdiDeleteSurfaceDC(ps->hdc);
  }
  if (WindowPtr top = topLevelOf(w); top && reallyVisible(*top)) presentWindow(top);
  return TRUE;
}

namespace wm {

namespace {
HWND g_locked = nullptr;  // guarded by lock()
}  // namespace

HWND lockedWindow() {
  std::lock_guard g(lock());
  if (g_locked && !find(g_locked)) g_locked = nullptr;  // a destroyed window holds nothing back
  return g_locked;
}

}  // namespace wm

BOOL LockWindowUpdate(HWND hwnd) {
  HWND previous = lockedWindow();
  if (!hwnd) {
    if (!previous) return TRUE;
    {
      std::lock_guard g(lock());
      g_locked = nullptr;
    }
    RedrawWindow(previous, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return TRUE;
  }
  if (!get(hwnd)) return FALSE;
  if (previous && previous != hwnd) {
    SetLastError(ERROR_SCREEN_ALREADY_LOCKED);  // one window at a time
    return FALSE;
  }
  std::lock_guard g(lock());
  g_locked = hwnd;
  return TRUE;
}
