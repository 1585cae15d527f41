// The preview windows of a catalog window: opening or bringing forward the
// window of a record, the cascade of a batch, filling a window with its
// container, and the window's commands and size tracking.

#include "application/preview/preview_window.h"

#include <algorithm>
#include <new>

#include "application/base/start_state.h"
#include "application/preview/preview_view.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/session.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/user_styles.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"
#include "platform/win32/user/window_geometry.h"

namespace {

constexpr long kCmdClose = 3, kCmdCloseWindow = 41, kCmdCloseAll = 47, kCmdFullScreen = 297;

CP_Point g_cascade{0, 0};
bool g_cascadeReset = false;

// What the window's frame adds around its content.
CP_Size frameSize(const CP_S_WindowProperty& property) {
  RECT r{0, 0, 0, 0};
  AdjustWindowRectEx(&r, property.style, FALSE, property.exStyle);
  return {r.right - r.left, r.bottom - r.top};
}

CP_Size mdiContentSize() {
  CP_MDIMainWindow* main = CP_MDIMainWindow::gInstance;
  if (main) return {main->GetContentWidth(), main->GetContentHeight()};
  return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

}  // namespace

void resetPreviewWindowCascade() { g_cascadeReset = true; }

CP_Point wrapPreviewCascade(CP_Point position, long step) {
  // A column ends after 10 steps down; the next starts at the top, a step to
  // the right of where this one started; after 40 steps across, the origin.
  if (position.v >= 10 * step) {
    position = {position.h - position.v + step, 0};
    if (position.h >= 40 * step) position = {0, 0};
  }
  return position;
}

CP_Point getNextPreviewWindowLocation(CPreviewOwner* owner) {
  const long step = CP_Desktop::Instance().GetStaggerOffset();
  if (g_cascadeReset) {
    g_cascade = {0, 0};
  } else if (owner && !owner->previewWindows().empty()) {
    // The savable location is the frame's; a window is placed by its content.
    CPreviewWindow* window = owner->previewWindows().back();
    const CP_Rect last = window->GetSavableLocation(), frame = window->GetFrameBounds();
    const CP_Point content = window->contentLocation();
    g_cascade = {last.left + content.h - frame.left + step, last.top + content.v - frame.top + step};
  }
  g_cascade = wrapPreviewCascade(g_cascade, step);
  g_cascadeReset = false;
  return g_cascade;
}

long openPreviewWindow(qcore::IAssetTag* tag, qcore::IAssetAccess* access, const PreviewRecordRef* ref,
                       CPreviewOwner* owner) {
  if (!ref || !owner) return 0;
  for (CPreviewWindow* window : owner->previewWindows())
    if (window->container() && window->container()->loadedRef() == *ref) {
      window->Select();
      return 1;
    }
  tPreviewPreferencesRec prefs;
  initPreviewPreferencesRec(&prefs);
  if (CQuorvelSession* session = owner->previewSession())
    if (CApplicationPreferences* app = session->getPreferences()->getApplicationPreferences()) {
      tPreviewPreferencesRec read = prefs;
      if (app->getPreviewPreferences(&read)) prefs = read;
    }
  CP_Point at{0, 0};
  CP_Size size{400, 400};
  if (owner->previewSelectedCount() > 1) at = getNextPreviewWindowLocation(owner);
  CP_S_PaneInfo pane;
  pane.left = at.h, pane.top = at.v, pane.width = size.width, pane.height = size.height;
  CP_S_WindowProperty property(pane, kCP_WindowDocument);
  property.exStyle |= WS_EX_CLIENTEDGE;
  const CP_Size frame = frameSize(property);
  const long mode = prefs.words[2];
  CP_Size maximum = mdiContentSize();
  if (mode != 1) maximum = {maximum.width - frame.width, maximum.height - frame.height};
  maximum = {std::max(maximum.width, CPreviewWindow::kMinWidth), std::max(maximum.height, CPreviewWindow::kMinHeight)};
  if (mode == 1 || mode == 3 || mode == 4) {
    const CP_Size content = mdiContentSize();
    size = {content.width - frame.width, content.height - frame.height};
    at = {0, 0};
  } else if (mode == 2) {
    size = {prefs.words[9], prefs.words[9]};
  }
  size = {std::clamp(size.width, CPreviewWindow::kMinWidth, maximum.width),
          std::clamp(size.height, CPreviewWindow::kMinHeight, maximum.height)};
  property.paneInfo.left = at.h, property.paneInfo.top = at.v;
  property.paneInfo.width = size.width, property.paneInfo.height = size.height;
  auto* window = new (std::nothrow) CPreviewWindow(applicationCommander(), property, prefs);
  if (!window) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "PreviewWindow", __LINE__);
    return 0;
  }
  window->setSizeLimits(maximum);
  const long built = window->buildContents(owner, ref, tag, access);
  if (!built) {
    delete window;
    return 0;
  }
  window->becomeTarget();
  return built;
}

CPreviewWindow::CPreviewWindow(CP_M_Commander* super, const CP_S_WindowProperty& property,
                               const tPreviewPreferencesRec& prefs)
    : CP_Window(super, property, CXString(), 1, nullptr, 0), m_prefs(prefs) {
  StartIdling();
}

CPreviewWindow::~CPreviewWindow() {
  StopIdling();
  if (m_owner) m_owner->removePreviewWindow(this);
  if (m_fullScreenState) {
    m_closeAfterFullScreen = 0;
    enterFullScreen(0);
  }
  if (m_container) m_container->Hide();
}

void CPreviewWindow::setSizeLimits(const CP_Size& maximum) {
  m_maxSize = maximum;
  SetMinMaxSize({kMinWidth, kMinHeight}, maximum);
}

void CPreviewWindow::sizeTo(const CP_Size& size) {
  SetSize({std::clamp(size.width, kMinWidth, std::max(kMinWidth, m_maxSize.width)),
           std::clamp(size.height, kMinHeight, std::max(kMinHeight, m_maxSize.height))});
}

long CPreviewWindow::buildContents(CPreviewOwner* owner, const PreviewRecordRef* ref, qcore::IAssetTag* tag,
                                   qcore::IAssetAccess* access) {
  m_owner = owner;
  const CP_Size content = GetFrameSize();
  auto* container = new (std::nothrow) COrvikPreviewView(this, this, CP_Rect(0, 0, content.height, content.width));
  if (!container) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "PreviewWindow", __LINE__);
    return 0;
  }
  container->SetBindings(true, true, true, true);
  if (!container->createToolbar(owner, true) || !container->loadAsset(ref, tag, access, 0)) {
    DeleteSubPane(container);
    return 0;
  }
  m_container = container;
  container->Show();
  const long mode = m_prefs.words[2];
  if (IsWindowMaximized()) {
    container->fitToWindow(1);
  } else if (mode == 0) {
    sizeTo(container->getPreferredSize());
  } else if (mode >= 1 && mode <= 4) {
    container->fitToWindow(1);
    sizeTo(container->getPreferredSize());
  }
  Show();
  container->AddListener(this);
  SetTitle(container->getStatusText());
  if (owner) owner->addPreviewWindow(this);
  return 1;
}

long CPreviewWindow::DoMenuCommand(long command) {
  switch (command) {
    case kCmdClose:
    case kCmdCloseWindow:
    case kCmdCloseAll:
      if (m_fullScreenState) m_leaveFullScreenRequested = 1;  // left at the next idle time
      else DoClose();  // the window is gone now
      return 0;
    case kCmdFullScreen:
      enterFullScreen(0);
      return 0;
    case 307: case 308: case 309: case 310:
      if (m_container) m_container->moveTo(command, 0);
      return 0;
    default: return CP_Window::DoMenuCommand(command);
  }
}

void CPreviewWindow::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  if (!enabler) return;
  if (command == kCmdClose || command == kCmdCloseWindow || command == kCmdCloseAll) enabler->EnableItem(command);
}

void CPreviewWindow::becomeTarget() {
  if (m_container) m_container->becomeTarget();
  else SetTargetSelf();
}

void CPreviewWindow::ListenForMessage(const CP_Message& message) {
  if (message.kind != 0 || !message.sender || message.code != kPreviewChanged || !m_container) return;
  SetTitle(m_container->getStatusText());
  if (!IsWindowMaximized() && m_autoSize) sizeTo(m_container->getPreferredSize());
  if (m_fullScreenState && m_fullScreenWindow) RedrawWindow(m_fullScreenWindow, nullptr, nullptr, RDW_INVALIDATE);
}

void CPreviewWindow::OnIdleSelf(CP_Event*) {
  if (m_fullScreenState && m_leaveFullScreenRequested) enterFullScreen(0);
}

// ---- full screen --------------------------------------------------------------------------

void CPreviewWindow::enterFullScreen(long closeAfter) {
  m_fullScreenState = !m_fullScreenState;
  if (m_fullScreenWindow) {
    HWND window = m_fullScreenWindow;
    m_fullScreenWindow = nullptr;  // before the destruction, which comes back to the procedure
    Show();
    if (m_container) {
      m_container->endFullScreen();
      m_container->moveTo(-1, 0);  // the shown view again, at the next idle time
    }
    if (HWND own = GetPortWindow()) ::SetFocus(own);
    SetWindowLongPtrA(window, GWLP_USERDATA, 0);
    usrSetWindowFullScreen(window, FALSE);
    if (IsWindow(window)) DestroyWindow(window);
  } else if (m_fullScreenState) {
    m_closeAfterFullScreen = closeAfter;
    if (m_container) m_container->beginFullScreen();
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    if (m_container) m_container->fitToWindow(0);
    HWND window = CreateWindowExA(0, "CP_Window", "Full-Screen-Preview", WS_POPUP | WS_VISIBLE, desktop.left,
                                  desktop.top, desktop.right - desktop.left, desktop.bottom - desktop.top, nullptr,
                                  nullptr, nullptr, nullptr);
    if (window) {
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&fullScreenPreviewWindowProc));
      m_fullScreenWindow = window;
      usrSetWindowFullScreen(window, TRUE);
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      ::SetFocus(window);
      ShowWindow(window, SW_SHOWNORMAL);
    }
  }
  if (m_fullScreenState && m_fullScreenWindow) {
    if (m_container) m_container->fitToWindow(1);
    UpdateWindow(m_fullScreenWindow);
    if (m_container) m_container->becomeTarget();
    return;
  }
  // A full-screen window that could not be made leaves the mode at once.
  m_fullScreenState = false;
  afterFullScreen();
}

void CPreviewWindow::afterFullScreen() {
  m_leaveFullScreenRequested = 0;
  if (m_closeAfterFullScreen) {
    m_closeAfterFullScreen = 0;
    DoMenuCommand(kCmdCloseWindow);  // the window is gone now
  }
}

LRESULT CPreviewWindow::fullScreenPreviewWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CPreviewWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_DESTROY:
      // Destroyed from outside too: the window lets go of its handle and
      // leaves full screen in order.
      if (self && self->m_fullScreenWindow == hwnd) {
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, 0);
        self->m_fullScreenWindow = nullptr;
        self->m_fullScreenState = false;
        self->Show();
        if (self->m_container) {
          self->m_container->endFullScreen();
          self->m_container->moveTo(-1, 0);
        }
        self->afterFullScreen();
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client{};
      GetClientRect(hwnd, &client);
      HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
      FillRect(dc, &client, black);
      DeleteObject(black);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN: {
      if (!self) break;
      long key = 0;
      switch (wParam) {
        case VK_ESCAPE: self->enterFullScreen(0); return 0;
        case VK_PRIOR: key = kCP_KeyPageUp; break;
        case VK_NEXT: key = kCP_KeyPageDown; break;
        case VK_END: key = kCP_KeyEnd; break;
        case VK_HOME: key = kCP_KeyHome; break;
        case VK_LEFT: key = kCP_KeyLeft; break;
        case VK_UP: key = kCP_KeyUp; break;
        case VK_RIGHT: key = kCP_KeyRight; break;
        case VK_DOWN: key = kCP_KeyDown; break;
        case VK_ADD: case VK_SUBTRACT: key = static_cast<long>(wParam); break;
        default: return 0;
      }
      return self->m_container && self->m_container->OnKeyDown(key, nullptr) ? 1 : 0;
    }
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
