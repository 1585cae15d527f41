/*
 * Builds the MDI frame and the client window inside it, keeps client and bars fitted to the frame,
 * and lists and places windows for the desktop. A CUI_MDIMainWindow offers each message to the
 * application first, then updates its own flags and passes the message to CP_MDIMainWindow. The
 * static instance and handles are set while the frame is constructed and reset in its destructor,
 * so code that uses them has to allow for null.
 */
#include "platform/orvik/ui/ui_mdi.h"

#include <algorithm>

#include "platform/orvik/ui/ui_application.h"
#include "platform/win32/user/user.h"

CP_MDIMainWindow* CP_MDIMainWindow::gInstance = nullptr;
HWND CP_MDIMainWindow::fsMDIClientWin = nullptr;
HWND CP_MDIMainWindow::fsMDIFrameWin = nullptr;
std::atomic<bool> CUI_MDIMainWindow::s_menuOpen{false};

namespace {
// Windows numbers the document windows upwards from this ID (0xFF00, 0xFF01 and so on), so menu
// commands must stay clear of that range.
constexpr UINT kFirstChildID = 0xFF00;
}

CP_MDIMainWindow::CP_MDIMainWindow(CP_M_Commander* superCommander, const CP_S_WindowProperty& property,
                                   const CXString& title)
    : CP_Window(superCommander, property, title, 0) {
  gInstance = this;
  // The frame first; className() already answers "CP_MDIWindow" here.
  if (!CreateWindowSelf()) return;
  fsMDIFrameWin = m_hwnd;
  CLIENTCREATESTRUCT ccs{nullptr, kFirstChildID};
  RECT r{};
  GetClientRect(m_hwnd, &r);
  // Scroll bars while document windows reach beyond the client area.
  m_client = CreateWindowExA(0, "MDICLIENT", "",
                             WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_CLIPSIBLINGS | WS_HSCROLL | WS_VSCROLL, 0, 0,
                             r.right, r.bottom, m_hwnd, nullptr, nullptr, &ccs);
  fsMDIClientWin = m_client;
  // Inside this constructor the call reaches the base LayoutClient even when a CUI_MDIMainWindow
  // is being built; bars get their room in a later layout.
  LayoutClient();
}

// The loop runs over a copy of AllWindows(), so a deletion that changes the list cannot disturb
// it.
CP_MDIMainWindow::~CP_MDIMainWindow() {
  // Document windows go before the frame that holds them.
  for (CP_Window* w : std::vector<CP_Window*>(AllWindows()))
    if (w != this && w->IsMDIChild()) delete w;
  if (gInstance == this) gInstance = nullptr;
  fsMDIClientWin = fsMDIFrameWin = nullptr;
}

// Gives 0 while there is no client. A client rectangle starts at 0,0, so its right edge is the
// width.
long CP_MDIMainWindow::GetContentWidth() const {
  RECT r{};
  if (m_client) GetClientRect(m_client, &r);
  return r.right;
}

long CP_MDIMainWindow::GetContentHeight() const {
  RECT r{};
  if (m_client) GetClientRect(m_client, &r);
  return r.bottom;
}

void CP_MDIMainWindow::LayoutClient() {
  // WM_SIZE can arrive while the frame is still being created, before the client exists.
  if (!m_client) return;
  RECT r{};
  GetClientRect(m_hwnd, &r);
  MoveWindow(m_client, 0, 0, r.right, r.bottom, TRUE);
}

bool CP_MDIMainWindow::HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (msg == WM_SIZE) {
    On_WM_SIZE(hwnd, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
    LayoutClient();
    result = 0;
    return true;  // DefFrameProc would cover the bars with the client
  }
  if (msg == WM_PAINT || msg == WM_ERASEBKGND) return CP_Pane::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
  if (msg == WM_LBUTTONDOWN) return CP_Pane::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
  // The frame coming back to the front (a dialog or another program went)
  // gives the keys and commands back to its active document window, to the
  // pane there that had them.
  if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && m_client) {
    HWND active = reinterpret_cast<HWND>(SendMessageW(m_client, WM_MDIGETACTIVE, 0, 0));
    if (auto* child = active ? dynamic_cast<CP_Window*>(CP_Pane::FromWindow(active)) : nullptr) {
      // A child already on duty keeps its current target; otherwise its latent target takes over,
      // or the child itself if it has none.
      if (!child->IsOnDuty()) {
        CP_M_Commander* target = child->GetLatentTarget();
        SwitchTarget(target ? target : child);
      }
      return false;
    }
  }
  return HandleCommonWinProcMessages(hwnd, msg, wParam, lParam, result);
}

// An MDI frame needs DefFrameProcW with its client's handle instead of DefWindowProcW, or the
// standard handling of document windows and their menu commands is lost.
LRESULT CP_MDIMainWindow::DefaultWinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefFrameProcW(hwnd, m_client, msg, wParam, lParam);
}

// ---- CUI_MDIMainWindow ----

void CUI_MDIMainWindow::SetBars(CP_Pane* topBar, CP_Pane* bottomBar) {
  // No layout is started here directly. The bars are fitted at the frame's next WM_SIZE or by a
  // call to AdaptMDIClientWinToMainframe.
  m_topBar = topBar;
  m_bottomBar = bottomBar;
  for (CP_Pane* bar : {topBar, bottomBar})
    if (bar && bar->GetSuperView() != this) bar->PutInside(this);
}

// Shown bars keep their height and take the full width, and the client gets what is left. In an
// 800 by 600 area with bars 30 and 20 high, the lower bar sits at 580 and the client at 30 with
// height 550.
void CUI_MDIMainWindow::AdaptMDIClientWinToMainframe() {
  if (!m_hwnd || !m_client) return;
  RECT r{};
  GetClientRect(m_hwnd, &r);
  // Compared before the stored size is overwritten. Shrinking in one direction is enough, even if
  // the other grows.
  m_bMainframeGettingSmaller = r.right < m_lastWidth || r.bottom < m_lastHeight;
  m_lastWidth = r.right, m_lastHeight = r.bottom;
  long top = 0, bottom = r.bottom;
  if (m_topBar && m_topBar->IsShown()) {
    const long h = m_topBar->GetFrame().Height();
    m_topBar->DoMove(0, 0, false);
    m_topBar->ResizeFrameTo(r.right, h, true);
    top = h;
  }
  if (m_bottomBar && m_bottomBar->IsShown()) {
    const long h = m_bottomBar->GetFrame().Height();
    m_bottomBar->DoMove(0, r.bottom - h, false);
    m_bottomBar->ResizeFrameTo(r.right, h, true);
    bottom -= h;
  }
  // A frame lower than its bars would give a negative height: 40 with bars of 30 and 20 leaves
  // -10, which becomes 0.
  MoveWindow(m_client, 0, top, r.right, std::max(0L, bottom - top), TRUE);
}

bool CUI_MDIMainWindow::HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  // The application sees the main frame's messages first (thread actions).
  if (CUI_Application* app = CUI_Application::gUIApplication; app && gInstance == this)
    if (app->HandleMainFrameMessage(hwnd, msg, wParam, lParam, result)) return true;
  // These cases only track the menu and sizing loops; the messages still go on to the base class.
  switch (msg) {
    case WM_ENTERMENULOOP: s_menuOpen = true; break;
    case WM_EXITMENULOOP: s_menuOpen = false; break;
    case WM_ENTERSIZEMOVE: m_bMainframeResizing = true; break;
    case WM_EXITSIZEMOVE: m_bMainframeResizing = false; break;
    default: break;
  }
  return CP_MDIMainWindow::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
}

// With a work area from 0 to 1920 and 100 pixels to keep visible, h 3000 becomes 1820 and -50
// becomes 0. The inner max keeps the clamp range valid when `visible` is larger than the work
// area.
void CUI_MDIMainWindow::AdjustWindowPosToScreen(CP_Point& topLeft, const CP_Size& visible) {
  RECT work{};
  if (!SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0))
    work = RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  topLeft.h = std::clamp<long>(topLeft.h, work.left, std::max<long>(work.left, work.right - visible.width));
  topLeft.v = std::clamp<long>(topLeft.v, work.top, std::max<long>(work.top, work.bottom - visible.height));
}

// Moves the rectangle without resizing it. Only the default 100 by 40 pixels are kept inside, so
// the rest may reach past the right or bottom edge.
void CUI_MDIMainWindow::AdjustWindowPosToScreen(CP_Rect& bounds) {
  CP_Point p = bounds.TopLeft();
  AdjustWindowPosToScreen(p);
  bounds.Offset(p.h - bounds.left, p.v - bounds.top);
}

// ---- desktop ----

CP_Desktop& CP_Desktop::Instance() {
  static CUI_Desktop desktop;
  return desktop;
}

// Document windows come first in their real stacking order, as GW_CHILD gives the topmost and
// GW_HWNDNEXT goes down. The others follow in AllWindows() order, which says nothing about their
// stacking.
std::vector<CP_Window*> CP_Desktop::GetWindowsFrontToBack() const {
  std::vector<CP_Window*> out;
  const auto& all = CP_Window::AllWindows();
  auto collect = [&](HWND first) {
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT))
      if (auto* w = dynamic_cast<CP_Window*>(CP_Pane::FromWindow(h)); w && std::find(all.begin(), all.end(), w) != all.end())
        out.push_back(w);
  };
  if (CP_MDIMainWindow::gInstance && CP_MDIMainWindow::gInstance->GetMDIClient())
    collect(GetWindow(CP_MDIMainWindow::gInstance->GetMDIClient(), GW_CHILD));
  for (CP_Window* w : all)  // top-level windows in the order they came
    if (!w->IsMDIChild() && std::find(out.begin(), out.end(), w) == out.end()) out.push_back(w);
  return out;
}

// IsWindowVisible also requires visible parents, so document windows inside a hidden frame are
// passed over.
CP_Window* CP_Desktop::GetTopRegularWindow() const {
  for (CP_Window* w : GetWindowsFrontToBack()) {
    const long type = w->GetProperty().type;
    if (w != CP_MDIMainWindow::gInstance && (type & kCP_WindowDocument) && !(type & (kCP_WindowTopmost | kCP_WindowFloating)) &&
        w->GetFrameWindow() && IsWindowVisible(w->GetFrameWindow()))
      return w;
  }
  return nullptr;
}

CP_Point CP_Desktop::NextStaggeredPosition(const CP_Point& start) {
  // The step starts over after eight calls: with the default offset of 22 it runs 0, 22, up to
  // 154, then 0 again.
  const long step = (m_staggerCount++ % 8) * m_staggerOffset;
  return {start.h + step, start.v + step};
}

// Floating and topmost windows are separate from the frame, so disabling the frame does not reach
// them; MDI children need no call because they lie inside it.
void CP_Desktop::SyncEnableState(bool enabled) {
  for (CP_Window* w : CP_Window::AllWindows())
    if (w->GetFrameWindow() && !w->IsMDIChild() && w != CP_MDIMainWindow::gInstance &&
        (w->GetProperty().type & (kCP_WindowFloating | kCP_WindowTopmost)))
      EnableWindow(w->GetFrameWindow(), enabled);
}

void CUI_Desktop::Activate(CP_Window* window) {
  if (window) window->Activate();
}

void CUI_Desktop::Deactivate(CP_Window* window) {
  if (window) window->Deactivate();
}
