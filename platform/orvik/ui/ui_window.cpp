#include "platform/orvik/ui/ui_window.h"

#include <algorithm>

#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_native_menus.h"
#include "platform/win32/kernel/memory.h"
#include "platform/win32/user/user.h"

void cpSetCreatingPane(CP_Pane* pane);

namespace {
// Edges of WM_SIZING.
constexpr UINT WMSZ_LEFT = 1, WMSZ_TOP = 3, WMSZ_TOPLEFT = 4, WMSZ_TOPRIGHT = 5, WMSZ_BOTTOMLEFT = 7;
}  // namespace

namespace {
std::vector<CP_Window*>& allWindows() {
  static std::vector<CP_Window*> list;
  return list;
}
}  // namespace

const std::vector<CP_Window*>& CP_Window::AllWindows() { return allWindows(); }

void CP_S_WindowProperty::SetType(long newType) {
  type = newType;
  if (type & kCP_WindowTopmost) exStyle |= WS_EX_TOPMOST;
  else exStyle &= ~WS_EX_TOPMOST;
}

CP_Window::CP_Window(CP_M_Commander* superCommander, const CP_S_WindowProperty& property, const CXString& title,
                     long createNow, CP_Pane* owner, long)
    : CP_View(nullptr, CP_Rect(0, 0, property.paneInfo.height, property.paneInfo.width), property.paneInfo.paneID),
      CP_M_Commander(superCommander),
      m_property(property),
      m_title(title),
      m_owner(owner) {
  allWindows().push_back(this);
  if (createNow) CreateWindowSelf();
}

CP_Window::~CP_Window() {
  m_inDestructor = true;
  auto& list = allWindows();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
  // The commander chain forgets this window before its panes go.
  if (GetSuperCommander()) {
    CP_M_Commander* root = GetSuperCommander();
    while (root->GetSuperCommander()) root = root->GetSuperCommander();
    root->ClearTargetList(this);
  }
  if (IsOnDuty()) SwitchTarget(GetSuperCommander());
  while (!GetSubPanes().empty()) delete GetSubPanes().back();
  if (m_hwnd) {
    HWND hwnd = m_hwnd;
    DetachWindow();
    if (m_mdiChild && GetParent(hwnd)) SendMessageA(GetParent(hwnd), WM_MDIDESTROY, reinterpret_cast<WPARAM>(hwnd), 0);
    else DestroyWindow(hwnd);
  }
}

bool CP_Window::CreateWindowSelf() {
  if (m_hwnd) return true;
  cpRegisterWindowClasses();
  const CP_S_PaneInfo& pi = m_property.paneInfo;
  RECT r{static_cast<LONG>(pi.left), static_cast<LONG>(pi.top), static_cast<LONG>(pi.left + pi.width),
         static_cast<LONG>(pi.top + pi.height)};
  CP_MDIMainWindow* main = CP_MDIMainWindow::gInstance;
  HWND client = main ? main->GetMDIClient() : nullptr;
  if ((m_property.type & kCP_WindowDocument) && !(m_property.type & kCP_WindowTopmost) && client) {
    const DWORD style = WS_CHILD | WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN | m_property.style;
    AdjustWindowRectEx(&r, style, FALSE, WS_EX_MDICHILD | m_property.exStyle);
    MDICREATESTRUCTA mc{"CP_MDIChild", "", nullptr, static_cast<int>(r.left), static_cast<int>(r.top),
                        static_cast<int>(r.right - r.left), static_cast<int>(r.bottom - r.top), style, 0};
    cpSetCreatingPane(this);
    m_creatingMDIChild = true;  // the MDI client creates it through the 8-bit call
    HWND hwnd = reinterpret_cast<HWND>(SendMessageA(client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
    m_creatingMDIChild = false;
    cpSetCreatingPane(nullptr);
    if (!hwnd) return false;
    if (!m_hwnd) AttachWindow(hwnd);
    m_mdiChild = true;
  } else {
    DWORD style = WS_CLIPCHILDREN | m_property.style;
    style |= (m_property.type & (kCP_WindowTopmost | kCP_WindowFloating | kCP_WindowModal))
                 ? (WS_POPUP | WS_CAPTION | WS_SYSMENU | (m_property.resizable ? WS_THICKFRAME : 0))
                 : WS_OVERLAPPEDWINDOW;
    AdjustWindowRectEx(&r, style, FALSE, m_property.exStyle);
    HWND ownerWindow = m_owner ? m_owner->GetPortWindow() : nullptr;
    // A modal dialog belongs to the window it was opened from, the one with
    // the keyboard target (a dialog of the find window stays above it), else
    // to the main window.
    if (!ownerWindow && (m_property.type & kCP_WindowModal)) {
      HWND from = nullptr;
      if (auto* pane = dynamic_cast<CP_Pane*>(CP_M_Commander::gCurrentTarget); pane && pane->GetPortWindow())
        from = GetAncestor(pane->GetPortWindow(), GA_ROOT);
      if (!from) from = GetActiveWindow();
      if (from && from != m_hwnd && IsWindowVisible(from) && IsWindowEnabled(from)) ownerWindow = from;
    }
    if (!ownerWindow && main && main != this) ownerWindow = main->GetFrameWindow();
    cpSetCreatingPane(this);
    HWND hwnd = CreateWindowExW(m_property.exStyle, static_cast<const char16_t*>(className()), u"", style, r.left, r.top,
                                r.right - r.left, r.bottom - r.top, ownerWindow, nullptr, nullptr, nullptr);
    cpSetCreatingPane(nullptr);
    if (!hwnd) return false;
    if (!m_hwnd) AttachWindow(hwnd);
  }
  SetWindowTextW(m_hwnd, m_title.getUChars());
  RECT client2{};
  GetClientRect(m_hwnd, &client2);
  m_frame = CP_Rect(0, 0, client2.bottom, client2.right);
  if (m_property.state == kCP_StateMaximized) ShowWindow(m_hwnd, SW_MAXIMIZE);
  else if (m_property.state == kCP_StateMinimized) ShowWindow(m_hwnd, SW_MINIMIZE);
  else if (pi.visible) ShowWindow(m_hwnd, SW_SHOW);
  else ShowWindow(m_hwnd, SW_HIDE);
  return true;
}

const char16_t* CP_Window::className() const { return u"CP_Window"; }

// ---- showing and activation ----

void CP_Window::Show() {
  CP_Pane::Show();
  if (m_hwnd) ShowWindow(m_hwnd, SW_SHOW);
}

void CP_Window::Hide() {
  if (m_hwnd) ShowWindow(m_hwnd, SW_HIDE);
  CP_Pane::Hide();
}

void CP_Window::Activate() {
  if (!m_hwnd) return;
  if (m_mdiChild) SendMessageA(GetParent(m_hwnd), WM_MDIACTIVATE, reinterpret_cast<WPARAM>(m_hwnd), 0);
  else SetActiveWindow(m_hwnd);
  // The window's latent target (or the window) takes the keys and commands.
  CP_M_Commander* target = GetLatentTarget();
  SwitchTarget(target ? target : this);
}

void CP_Window::Deactivate() {
  if (IsOnDuty()) SwitchTarget(GetSuperCommander());
}

bool CP_Window::IsActive() const {
  if (!m_hwnd) return false;
  if (m_mdiChild) return reinterpret_cast<HWND>(SendMessageA(GetParent(m_hwnd), WM_MDIGETACTIVE, 0, 0)) == m_hwnd;
  return GetActiveWindow() == m_hwnd;
}

void CP_Window::BringToTop() {
  if (m_hwnd) BringWindowToTop(m_hwnd);
}

void CP_Window::Select() {
  Show();
  BringToTop();
  Activate();
}

bool CP_Window::DoClose() {
  if (!OKToCloseWindow()) return false;
  delete this;
  return true;
}

// ---- titles and places ----

void CP_Window::SetTitle_Unicode(const char16_t* title) {
  m_title.setUChars(title);
  if (m_hwnd) SetWindowTextW(m_hwnd, m_title.getUChars());
}

CXString CP_Window::GetTitle() const { return m_title; }

CP_Rect CP_Window::GetFrameBounds() const {
  RECT r{};
  if (!m_hwnd) return {};
  GetWindowRect(m_hwnd, &r);
  if (m_mdiChild) MapWindowPoints(nullptr, GetParent(m_hwnd), reinterpret_cast<POINT*>(&r), 2);
  return CP_Rect(r);
}

CP_Rect CP_Window::GetSavableLocation() const {
  if (!m_hwnd) return {};
  WINDOWPLACEMENT wp{};
  wp.length = sizeof(wp);
  if (GetWindowPlacement(m_hwnd, &wp)) return CP_Rect(wp.rcNormalPosition);
  return GetFrameBounds();
}

namespace {
// A document the program places that is as wide (or tall) as its MDI
// client or more (the client made it no larger when it opened) goes no
// further right (or down) than the client's edge; a window placed by its
// content keeps its caption above the top. A smaller one goes where it is
// asked (the client scrolls to what sticks out, as when the user drags one
// partly out). Sizes are the program's: a document may be made larger than
// the client later on purpose (a palette's narrow frame).
void fitInsideClient(HWND document, long* left, long* top, long* width, long* height) {
  RECT area{};
  HWND client = GetParent(document);
  if (!client || !GetClientRect(client, &area) || area.right <= 0 || area.bottom <= 0) return;
  if (*width >= area.right) *width = area.right, *left = std::min(*left, 0L);
  if (*height >= area.bottom) *height = area.bottom, *top = std::min(*top, 0L);
}
}  // namespace

void CP_Window::DoMoveTo(long h, long v) {
  if (!m_hwnd) return;
  if (m_mdiChild && !IsZoomed(m_hwnd) && !IsIconic(m_hwnd)) {
    RECT r{};
    GetWindowRect(m_hwnd, &r);
    long width = r.right - r.left, height = r.bottom - r.top;
    fitInsideClient(m_hwnd, &h, &v, &width, &height);
  }
  SetWindowPos(m_hwnd, nullptr, h, v, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CP_Window::SetSize(const CP_Size& size) {
  if (!m_hwnd) {
    ResizeFrameTo(size.width, size.height);
    return;
  }
  RECT r{0, 0, static_cast<LONG>(size.width), static_cast<LONG>(size.height)};
  AdjustWindowRectEx(&r, static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)), GetMenu(m_hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_EXSTYLE)));
  SetWindowPos(m_hwnd, nullptr, 0, 0, r.right - r.left, r.bottom - r.top, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CP_Window::SetMinMaxSize(const CP_Size& minSize, const CP_Size& maxSize) {
  m_property.minSize = minSize;
  m_property.maxSize = maxSize;
}

bool CP_Window::IsWindowMaximized() const { return m_hwnd && IsZoomed(m_hwnd); }

long CP_Window::TitleBarHeight() const { return GetSystemMetrics(SM_CYCAPTION); }

void CP_Window::Flush() {
  if (m_hwnd) UpdateWindow(m_hwnd);
}

// ---- messages ----

void CP_Window::On_WM_SIZE(HWND, UINT kind, int width, int height) {
  if (kind == SIZE_MINIMIZED) return;
  ResizeFrameTo(width, height, true);
}

void CP_Window::On_WM_SIZING(UINT edge, RECT* frame) {
  if (!frame) return;
  // The limits are for the content; the frame adds what its style adds.
  RECT empty{0, 0, 0, 0};
  AdjustWindowRectEx(&empty, static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_STYLE)), GetMenu(m_hwnd) != nullptr,
                     static_cast<DWORD>(GetWindowLongA(m_hwnd, GWL_EXSTYLE)));
  const long extraW = empty.right - empty.left, extraH = empty.bottom - empty.top;
  auto limit = [](long value, long lo, long hi) { return std::max(lo, hi > 0 ? std::min(value, hi) : value); };
  const long width = limit(frame->right - frame->left, m_property.minSize.width + extraW,
                           m_property.maxSize.width ? m_property.maxSize.width + extraW : 0);
  const long height = limit(frame->bottom - frame->top, m_property.minSize.height + extraH,
                            m_property.maxSize.height ? m_property.maxSize.height + extraH : 0);
  // The edge being dragged moves; the opposite one stays.
  if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT) frame->left = frame->right - width;
  else frame->right = frame->left + width;
  if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT) frame->top = frame->bottom - height;
  else frame->bottom = frame->top + height;
}

bool CP_Window::OnKeyDown(long key, CP_Event* event) { return CP_M_Commander::OnKeyDown(key, event); }

bool CP_Window::DispatchKey(long key, const MSG& msg) {
  CP_Event event(msg);
  // The modifiers as they were when the key came, not as they are now: a
  // quick Shift+Tab has let go of Shift before its Tab is handled.
  if (GetKeyState(VK_SHIFT) < 0) key |= kCP_ShiftKey;
  if (GetKeyState(VK_CONTROL) < 0) key |= kCP_ControlKey;
  if (GetKeyState(VK_MENU) < 0) key |= kCP_AltKey;
  CP_M_Commander* target = (gCurrentTarget && IsOnDuty()) ? gCurrentTarget : this;
  return target->OnKeyDown(key, &event);
}

namespace {
CP_FileDropHandler g_fileDropHandler = nullptr;
}

void cpSetFileDropHandler(CP_FileDropHandler handler) { g_fileDropHandler = handler; }

bool CP_Window::HandleCommonWinProcMessages(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  switch (msg) {
    case WM_DROPFILES:
      if (g_fileDropHandler) g_fileDropHandler(hwnd, reinterpret_cast<HGLOBAL>(wParam));
      else GlobalFree(reinterpret_cast<HGLOBAL>(wParam));
      result = 0;
      return true;
    case WM_SIZE:
      On_WM_SIZE(hwnd, static_cast<UINT>(wParam), LOWORD(lParam), HIWORD(lParam));
      return false;  // the default procedure has its share too (MDI)
    case WM_SIZING:
      On_WM_SIZING(static_cast<UINT>(wParam), reinterpret_cast<RECT*>(lParam));
      result = TRUE;
      return true;
    case WM_CLOSE:
      DoClose();  // the window may be gone now
      result = 0;
      return true;
    case WM_KEYDOWN: {
      const long key = cpKeyCodeFromVirtualKey(static_cast<unsigned>(wParam));
      if (!key) return false;
      MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
      if (DispatchKey(key, m)) {
        result = 0;
        return true;
      }
      return false;
    }
    case WM_CHAR: {
      MSG m{hwnd, msg, wParam, lParam, static_cast<DWORD>(GetMessageTime()), {}};
      if (DispatchKey(static_cast<long>(wParam & 0xFFFF) | kCP_CharacterKey, m)) {
        result = 0;
        return true;
      }
      return false;
    }
    case WM_COMMAND:
      // Menu items and accelerators (no control window): along the chain from the target.
      if (lParam == 0 && HIWORD(wParam) <= 1) {
        const long command = LOWORD(wParam);
        // Menus belong to the whole program: their commands start at the target.
        CP_M_Commander* from = gCurrentTarget ? gCurrentTarget : static_cast<CP_M_Commander*>(this);
        from->DoMenuCommand(command);
        result = 0;
        return true;
      }
      return false;
    case WM_INITMENUPOPUP:
      if (cpUpdateNativePopup(reinterpret_cast<HMENU>(wParam))) {
        result = 0;
        return true;
      }
      return false;
    case WM_ENTERMENULOOP:
      CUI_MDIMainWindow::SetMenuOpen(true);
      return false;
    case WM_EXITMENULOOP:
      CUI_MDIMainWindow::SetMenuOpen(false);
      return false;
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !IsOnDuty()) {
        CP_M_Commander* target = GetLatentTarget();
        SwitchTarget(target ? target : this);
      }
      return false;
    default:
      return false;
  }
}

bool CP_Window::HandleMDIChildWinProcMessage(HWND hwnd, UINT msg, WPARAM, LPARAM lParam, LRESULT&) {
  // WM_MDIACTIVATE comes to the child losing (lParam another window) and the
  // one gaining the activation (lParam = this window).
  const bool gaining = (msg == WM_MDIACTIVATE && reinterpret_cast<HWND>(lParam) == hwnd) || msg == WM_CHILDACTIVATE;
  if (gaining) {
    if (!IsOnDuty()) {
      CP_M_Commander* target = GetLatentTarget();
      SwitchTarget(target ? target : this);
    }
  }
  return false;
}

bool CP_Window::HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  if (m_mdiChild && HandleMDIChildWinProcMessage(hwnd, msg, wParam, lParam, result)) return true;
  if (HandleCommonWinProcMessages(hwnd, msg, wParam, lParam, result)) return true;
  return CP_Pane::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
}

LRESULT CP_Window::DefaultWinProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (m_creatingMDIChild) return DefMDIChildProcW(hwnd, msg, wParam, lParam);
  return m_mdiChild ? DefMDIChildProcW(hwnd, msg, wParam, lParam) : DefWindowProcW(hwnd, msg, wParam, lParam);
}
