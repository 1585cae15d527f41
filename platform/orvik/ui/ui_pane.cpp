/*
 * Keeps a tree of rectangles that draw, take clicks and share platform windows. A pane with a
 * window of its own is a port; the others draw into the port of their nearest superview that has
 * one, and positions are converted by adding up frame corners on the way there. Messages enter at
 * cpPaneWindowProc, which looks the pane up by window handle and offers them to
 * HandleWinProcMessage; what that declines goes to DefaultWinProc. A pane must be named in
 * t_creating before its window is created, because the first messages arrive during the creation
 * call. Superviews delete their sub-panes.
 */
#include "platform/orvik/ui/ui_pane.h"

#include <algorithm>
#include <unordered_map>

#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"

// The pane PrepareDraw last set up; the destructor clears it so that it never points at a deleted
// pane.
CP_Pane* CP_Pane::s_lastPrepared = nullptr;
long (*gCP_ContextMenuRunner)(CUI_Menu*, HWND, const CP_Point&) = nullptr;

namespace {

std::unordered_map<HWND, CP_Pane*>& windowPanes() {
  static std::unordered_map<HWND, CP_Pane*> map;
  return map;
}
// The pane whose window is being created: the window's first message binds it.
thread_local CP_Pane* t_creating = nullptr;

}  // namespace

// ---- construction and tree ----

CP_Pane::CP_Pane(const CP_S_PaneInfo& info)
    : m_frame(info.top, info.left, info.top + info.height, info.left + info.width),
      m_paneID(info.paneID),
      m_userCon(info.userCon),
      m_visible(info.visible),
      m_enabled(info.enabled),
      m_bindings(info.bindings) {
  // The frame's rectangle takes top and left first: top 20, left 10, width 100 and height 50
  // become (20, 10, 70, 110).
  PutInside(info.superView);
}

CP_Pane::CP_Pane(CP_Pane* superView, const CP_Rect& frame, long paneID) : m_frame(frame), m_paneID(paneID) {
  PutInside(superView);
}

CP_Pane::~CP_Pane() {
  if (s_lastPrepared == this) s_lastPrepared = nullptr;
  // Sub-panes go first (they may still look at their superview).
  while (!m_subPanes.empty()) delete m_subPanes.back();
  // Unlinks the pane from its superview's list. The loop above depends on this: it ends because
  // each deleted sub-pane removes itself from m_subPanes.
  PutInside(nullptr);
  if (m_hwnd) {
    HWND hwnd = m_hwnd;
    // Unbound before it is destroyed, so that the messages DestroyWindow sends no longer find this
    // half-destroyed pane and get the platform's default handling.
    DetachWindow();
    DestroyWindow(hwnd);
  }
}

// The pane leaves its old superview before the new one is checked. If the new one is this pane or
// lies below it, the pane ends up with no superview. Added at the end of the list, it lies on top
// of its siblings; asking for the same superview again changes nothing, not even that order.
void CP_Pane::PutInside(CP_Pane* superView) {
  if (superView == m_superView) return;
  if (m_superView) {
    auto& list = m_superView->m_subPanes;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  }
  // A pane never goes below itself.
  for (CP_Pane* p = superView; p; p = p->m_superView)
    if (p == this) superView = nullptr;
  m_superView = superView;
  if (superView) superView->m_subPanes.push_back(this);
}

void CP_Pane::DeleteSubPane(CP_Pane* sub) {
  // Only a direct sub-pane is deleted; its destructor takes it out of the list.
  if (sub && sub->m_superView == this) delete sub;
}

CP_Pane* CP_Pane::FindPaneByID(long paneID) {
  // Depth first, this pane before its sub-panes, so with duplicate IDs the first in that order
  // wins.
  if (m_paneID == paneID) return this;
  for (CP_Pane* sub : m_subPanes)
    if (CP_Pane* found = sub->FindPaneByID(paneID)) return found;
  return nullptr;
}

CP_Window* CP_Pane::GetContainingWindow() {
  for (CP_Pane* p = this; p; p = p->m_superView)
    if (auto* w = dynamic_cast<CP_Window*>(p)) return w;
  return nullptr;
}

// ---- frame and coordinates ----

void CP_Pane::ResizeFrameTo(long width, long height, bool refresh) {
  width = std::max(0L, width), height = std::max(0L, height);
  const long dh = width - m_frame.Width(), dv = height - m_frame.Height();
  if (!dh && !dv) return;
  // Refreshed before and after the change, so that both the area given up and the area gained are
  // redrawn.
  if (refresh) DoRefresh();
  m_frame.right = m_frame.left + width;
  m_frame.bottom = m_frame.top + height;
  UpdatePaneWindowPosition();
  OnSetSize(m_frame.Size());
  // Walks a copy of the list, since an override may add or remove sub-panes while it runs.
  for (CP_Pane* sub : std::vector<CP_Pane*>(m_subPanes)) sub->OnSuperviewSizeChange(dh, dv, refresh);
  if (refresh) DoRefresh();
}

void CP_Pane::ResizeFrameBy(long dh, long dv, bool refresh) {
  ResizeFrameTo(m_frame.Width() + dh, m_frame.Height() + dv, refresh);
}

void CP_Pane::MoveBy(long dh, long dv, bool refresh) {
  if (!dh && !dv) return;
  if (refresh) DoRefresh();
  m_frame.Offset(dh, dv);
  UpdatePaneWindowPosition();
  // Sub-panes keep their frames, which are relative to this pane, but a platform window is placed
  // in port coordinates and has to be moved along.
  for (CP_Pane* sub : m_subPanes) sub->UpdatePaneWindowPosition();
  if (refresh) DoRefresh();
}

// Say the superview grows by 50 and the pane has left 10 and width 100. Bound left and right, it
// becomes 150 wide; bound right only, it moves to left 60; otherwise it stays. Top and bottom work
// the same way. ResizeFrameTo then passes the change on to the sub-panes.
void CP_Pane::OnSuperviewSizeChange(long dh, long dv, bool refresh) {
  long width = m_frame.Width(), height = m_frame.Height();
  long moveH = 0, moveV = 0;
  if (m_bindings.right) {
    if (m_bindings.left) width += dh;
    else moveH = dh;
  }
  if (m_bindings.bottom) {
    if (m_bindings.top) height += dv;
    else moveV = dv;
  }
  MoveBy(moveH, moveV, refresh);
  ResizeFrameTo(width, height, refresh);
}

CP_Pane* CP_Pane::GetPortPane() {
  for (CP_Pane* p = this; p; p = p->m_superView)
    if (p->m_hwnd) return p;
  return nullptr;
}

HWND CP_Pane::GetPortWindow() {
  CP_Pane* port = GetPortPane();
  return port ? port->m_hwnd : nullptr;
}

CP_Point CP_Pane::GetPortOrigin() {
  // A pane with its own window, or without a superview, starts at (0, 0). Others add their corner
  // to the superview's origin, recursively: a pane at (10, 20) in one at (5, 5) in a window lies
  // at (15, 25).
  if (m_hwnd || !m_superView) return {};
  return m_superView->LocalToPort(m_frame.TopLeft());
}

CP_Rect CP_Pane::CalcLocalFrameRect() {
  // Local coordinates of a pane start at its frame's top-left.
  return {0, 0, m_frame.Height(), m_frame.Width()};
}

CP_Rect CP_Pane::GetPortBoundsRect() {
  if (m_hwnd || !m_superView) return {0, 0, m_frame.Height(), m_frame.Width()};
  const CP_Point topLeft = m_superView->LocalToPort(m_frame.TopLeft());
  return {topLeft, m_frame.Size()};
}

CP_Rect CP_Pane::PortToLocal(const CP_Rect& r) {
  const CP_Point o = GetPortOrigin();
  CP_Rect local = r;
  local.Offset(-o.h, -o.v);
  return local;
}

CP_Point CP_Pane::GlobalToPort(const CP_Point& screen) {
  POINT p = screen.ToPOINT();
  // Without a port the point comes back unchanged.
  if (HWND port = GetPortWindow()) ScreenToClient(port, &p);
  return CP_Point(p);
}

CP_Point CP_Pane::PortToGlobal(const CP_Point& port) {
  POINT p = port.ToPOINT();
  if (HWND hwnd = GetPortWindow()) ClientToScreen(hwnd, &p);
  return CP_Point(p);
}

// ---- state ----

bool CP_Pane::IsVisible() const {
  // Looks at the whole chain of superviews, while Show and Hide change just this pane's own flag;
  // a shown pane in a hidden superview is not visible.
  for (const CP_Pane* p = this; p; p = p->m_superView)
    if (!p->m_visible) return false;
  return true;
}

void CP_Pane::Show() {
  if (m_visible) return;
  m_visible = true;
  // Applies to child windows only: a pane with a window and no superview is top-level, and its
  // window is left alone here.
  if (m_hwnd && m_superView) ShowWindow(m_hwnd, SW_SHOW);
  ShowSelf();
  DoRefresh();
}

void CP_Pane::Hide() {
  if (!m_visible) return;
  DoRefresh();
  m_visible = false;
  if (m_hwnd && m_superView) ShowWindow(m_hwnd, SW_HIDE);
  HideSelf();
}

bool CP_Pane::IsEnabled() const {
  for (const CP_Pane* p = this; p; p = p->m_superView)
    if (!p->m_enabled) return false;
  return true;
}

void CP_Pane::Enable() {
  if (m_enabled) return;
  m_enabled = true;
  EnableSelf();
  DoRefresh();
}

void CP_Pane::Disable() {
  if (!m_enabled) return;
  m_enabled = false;
  DisableSelf();
  DoRefresh();
}

// ---- drawing ----

void CP_Pane::SetBackgroundColor(const CP_RGBColor& color) {
  m_background = color;
  m_hasBackground = true;
  DoRefresh();
}

void CP_Pane::DoRefresh() { InvalPortRect(GetPortBoundsRect()); }

void CP_Pane::InvalPortRect(const CP_Rect& portRect) {
  HWND port = GetPortWindow();
  if (!port || portRect.IsEmpty()) return;
  RECT r = portRect.ToRECT();
  // FALSE asks for no erasing, since Draw fills the background of panes that have one.
  InvalidateRect(port, &r, FALSE);
}

void CP_Pane::PrepareDraw(CP_Canvas* canvas, const CP_Rect& portUpdate) {
  m_canvas = canvas;
  s_lastPrepared = this;
  canvas->SetOrigin(GetPortOrigin());
  // The clip is given in local coordinates, to match the origin set just before.
  canvas->SetClipRect(PortToLocal(GetPortBoundsRect().Intersection(portUpdate)));
}

void CP_Pane::Draw(CP_Canvas* canvas, const CP_Rect& portUpdate) {
  if (!m_visible) return;
  const CP_Rect bounds = GetPortBoundsRect().Intersection(portUpdate);
  if (bounds.IsEmpty()) return;
  {
    CP_CanvasPrep prep(canvas);
    PrepareDraw(canvas, portUpdate);
    if (m_hasBackground) canvas->FillRect(CalcLocalFrameRect(), m_background);
    canvas->SetBackgroundColor(m_hasBackground ? m_background : CP_RGB_WHITE);
    OnDrawSelf();
  }
  // Sub-panes with a window of their own paint when their window does.
  for (CP_Pane* sub : m_subPanes)
    if (!sub->m_hwnd) sub->Draw(canvas, bounds);
}

// Rounds up in both directions: a frame of 500 by 1200 on pages of 400 by 500 takes 2 across and 3
// down, 6 in all. An empty frame still counts as 1 page; a page without area gives 0.
long CP_Pane::CountTiles(const CP_Size& pageSize) {
  if (pageSize.width <= 0 || pageSize.height <= 0) return 0;
  const long across = (m_frame.Width() + pageSize.width - 1) / pageSize.width;
  const long down = (m_frame.Height() + pageSize.height - 1) / pageSize.height;
  return std::max(1L, across * down);
}

// ---- mouse and menus ----

CP_Pane* CP_Pane::FindPaneAt(const CP_Point& portPoint) {
  // A hidden or disabled pane takes its whole subtree out of the search, and so does a point
  // outside its frame. Sub-panes with a window are passed over, as their mouse messages go to that
  // window.
  if (!m_visible || !m_enabled || !GetPortBoundsRect().Contains(portPoint)) return nullptr;
  for (auto it = m_subPanes.rbegin(); it != m_subPanes.rend(); ++it)  // the last added lies on top
    if (!(*it)->m_hwnd)
      if (CP_Pane* hit = (*it)->FindPaneAt(portPoint)) return hit;
  return this;
}

void CP_Pane::Click(const CP_Point& portPoint, CP_Event* event) {
  CP_Pane* hit = FindPaneAt(portPoint);
  if (!hit) return;
  // Only a commander that accepts it becomes the target; a click on any other pane leaves the
  // target as it was, but still reaches HandleClickSelf.
  if (auto* commander = dynamic_cast<CP_M_Commander*>(hit); commander && commander->CanBecomeTarget()) {
    CP_M_Commander::SwitchTarget(commander);
    // The keyboard follows the click: a control window elsewhere in the
    // frame (the toolbar's search field, say) would keep the typing otherwise.
    if (HWND port = hit->GetPortWindow(); port && ::GetFocus() != port) ::SetFocus(port);
  }
  hit->HandleClickSelf(hit->PortToLocal(portPoint), event);
}

CP_Point CP_Pane::GetKeyboardContextPoint() { return PortToGlobal(LocalToPort(CalcLocalFrameRect().TopLeft())); }

// The pane of this window that has the keyboard: the command target when it
// lies in this pane's tree, else this pane.
CP_Pane* CP_Pane::keyboardPane() {
  // Null when the target is not a pane, and then the loop is skipped and this pane is returned.
  auto* target = dynamic_cast<CP_Pane*>(CP_M_Commander::gCurrentTarget);
  for (CP_Pane* p = target; p; p = p->m_superView)
    if (p == this) return target;
  return this;
}

long CP_Pane::DoContextMenu(const CP_Point& globalPoint) {
  if (!m_contextMenu || !gCP_ContextMenuRunner) return 0;
  const long command = gCP_ContextMenuRunner(m_contextMenu, GetPortWindow(), globalPoint);
  // 0 means the menu was dismissed. A pane that is itself a commander handles the command first;
  // for others it goes to DispatchCommand.
  if (command > 0) {
    CP_M_Commander* start = dynamic_cast<CP_M_Commander*>(this);
    if (start) start->DoMenuCommand(command);
    else CP_M_Commander::DispatchCommand(command);
  }
  return command;
}

// ---- platform windows ----

CP_Pane* CP_Pane::FromWindow(HWND hwnd) {
  auto& map = windowPanes();
  auto it = map.find(hwnd);
  return it == map.end() ? nullptr : it->second;
}

void CP_Pane::AttachWindow(HWND hwnd) {
  m_hwnd = hwnd;
  windowPanes()[hwnd] = this;
}

void CP_Pane::DetachWindow() {
  if (m_hwnd) windowPanes().erase(m_hwnd);
  m_hwnd = nullptr;
}

HWND CP_Pane::CreatePaneChildWindow(DWORD style, DWORD exStyle) {
  if (m_hwnd) return m_hwnd;
  // Asks the superview, since this pane has no window yet; without a port to sit in, none is
  // created.
  HWND parent = m_superView ? m_superView->GetPortWindow() : nullptr;
  if (!parent) return nullptr;
  cpRegisterWindowClasses();
  // Must be read before the window exists: once m_hwnd is set, GetPortBoundsRect starts at (0, 0)
  // and the position in the parent is lost.
  const CP_Rect r = GetPortBoundsRect();
  t_creating = this;
  HWND hwnd = CreateWindowExW(exStyle, u"CP_Pane", u"", WS_CHILD | WS_CLIPCHILDREN | (IsVisible() ? WS_VISIBLE : 0) | style,
                              r.left, r.top, r.Width(), r.Height(), parent, nullptr, nullptr, nullptr);
  // Cleared in case no message used it up, so that a later window is not bound to this pane by
  // mistake.
  t_creating = nullptr;
  if (hwnd && !m_hwnd) AttachWindow(hwnd);
  return hwnd;
}

void CP_Pane::UpdatePaneWindowPosition() {
  if (!m_hwnd || !m_superView) return;  // a top-level window moves itself
  const CP_Point topLeft = m_superView->LocalToPort(m_frame.TopLeft());
  MoveWindow(m_hwnd, topLeft.h, topLeft.v, m_frame.Width(), m_frame.Height(), TRUE);
}

void CP_Pane::SetFocus() {
  if (HWND port = GetPortWindow()) ::SetFocus(port);
}

bool CP_Pane::HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_PAINT: {
      PAINTSTRUCT ps{};
      HDC dc = BeginPaint(hwnd, &ps);
      if (dc) {
        CP_Canvas canvas(dc);
        Use_SmallSystem_CP_Font(&canvas);
        Draw(&canvas, CP_Rect(ps.rcPaint));
        ClearLastPrepareDrawPane();
      }
      // Called even when there was no device context: every BeginPaint needs its EndPaint.
      EndPaint(hwnd, &ps);
      result = 0;
      return true;
    }
    // Fills the whole client area with the background color, white unless one was set; the result
    // 1 tells the platform that erasing is done.
    case WM_ERASEBKGND: {
      RECT r{};
      GetClientRect(hwnd, &r);
      HBRUSH brush = CreateSolidBrush(m_background.ToCOLORREF());
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      DeleteObject(brush);
      result = 1;
      return true;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
      GetCursorPos(&m.pt);
      CP_Event event(m);
      // The casts to short keep the sign: 0xFFFB is -5, left of or above the client area, and not
      // 65531. The screen positions below need the same, for monitors left of or above the main
      // one.
      const CP_Point where(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      if (msg == WM_LBUTTONDBLCLK) {
        if (CP_Pane* hit = FindPaneAt(where)) hit->OnDoubleClick(hit->PortToLocal(where), &event);
      } else {
        Click(where, &event);
      }
      result = 0;
      return true;
    }
    case WM_CONTEXTMENU: {
      // From the mouse, the pane under the pointer; from the keyboard (-1, -1),
      // the pane that has the keyboard, at the place it names.
      const bool keyboard = static_cast<DWORD>(lParam) == 0xFFFFFFFFu;
      CP_Point global(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      CP_Pane* from = keyboard ? keyboardPane() : FindPaneAt(GlobalToPort(global));
      for (CP_Pane* p = from; p; p = p->m_superView)
        if (p->m_contextMenu) {
          p->DoContextMenu(keyboard ? p->GetKeyboardContextPoint() : global);
          result = 0;
          return true;
        }
      // No pane up the chain has a menu, so the message goes on to DefaultWinProc; the platform's
      // default passes it to the parent window.
      return false;
    }
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL: {
      // The pane under the pointer scrolls, or the first of its superviews that can.
      const CP_Point global(static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam)));
      const long delta = static_cast<short>(HIWORD(wParam));
      for (CP_Pane* p = FindPaneAt(GlobalToPort(global)); p; p = p->m_superView)
        if (p->OnMouseWheel(delta, msg == WM_MOUSEHWHEEL, LOWORD(wParam))) {
          result = 0;
          return true;
        }
      return false;
    }
    default:
      return false;
  }
}

LRESULT CP_Pane::DefaultWinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

LRESULT cpPaneWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  CP_Pane* pane = CP_Pane::FromWindow(hwnd);
  // The first message of a new window claims the waiting pane. t_creating is emptied before
  // anything else runs, so windows created while this message is handled are not bound to the same
  // pane.
  if (!pane && t_creating) {
    pane = t_creating;
    t_creating = nullptr;
    pane->AttachWindow(hwnd);
  }
  if (!pane) return DefWindowProcW(hwnd, msg, wParam, lParam);
  // The last message a window gets. It skips HandleWinProcMessage and takes the default handling
  // first; then the handle is forgotten, unless the pane has been bound to another window
  // meanwhile.
  if (msg == WM_NCDESTROY) {
    const LRESULT r = pane->DefaultWinProc(hwnd, msg, wParam, lParam);
    if (pane->m_hwnd == hwnd) pane->DetachWindow();
    return r;
  }
  LRESULT result = 0;
  if (pane->HandleWinProcMessage(hwnd, msg, wParam, lParam, result)) return result;
  // The pane may be gone now (a handled close deletes it); it was not handled here.
  return pane->DefaultWinProc(hwnd, msg, wParam, lParam);
}

// Sets the pane that the next created window belongs to (for the window classes
// of this library).
void cpSetCreatingPane(CP_Pane* pane) { t_creating = pane; }

void cpRegisterWindowClasses() {
  // The static's initializer runs once, however often this is called, so callers need not check.
  static const bool registered = [] {
    // The procedures pass what they do not handle to the 16-bit default
    // procedures, so the classes are 16-bit ones: messages from 8-bit callers
    // (the MDI client creates children with the 8-bit call) arrive converted.
    for (const char16_t* name : {u"CP_Window", u"CP_MDIWindow", u"CP_MDIChild", u"CP_Pane"}) {
      WNDCLASSEXW wc{};
      wc.cbSize = sizeof(wc);
      // Without CS_DBLCLKS the windows would never get WM_LBUTTONDBLCLK, and OnDoubleClick would
      // not run from here.
      wc.style = CS_DBLCLKS;
      wc.lpfnWndProc = cpPaneWindowProc;
      wc.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(32512)));
      wc.lpszClassName = name;
      RegisterClassExW(&wc);
    }
    return true;
  }();
  (void)registered;
}
