// The preview windows of a catalog window: opening or bringing forward the
// window of a record, the cascade of a batch, filling a window with its
// container, and the window's commands and size tracking.

#include "application/preview/preview_window.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <string>

#include "application/base/start_state.h"
#include "application/preview/preview_view.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/qcore/session.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/user_styles.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"
#include "platform/win32/user/window_geometry.h"

namespace {

constexpr long kCmdClose = 3, kCmdCloseWindow = 41, kCmdCloseAll = 47, kCmdToolbar = 260, kCmdFullScreen = 297,
               kCmdLoop = 298, kCmdLoopInterval = 341;
constexpr long kFullScreenToolbarHeight = 28;
constexpr char kLoopIntervalKey[] = "LoopInterval";

// A null pointer selects oiuCurrentTime. The pointer is looked up on each reading, so a clock set
// while windows are open takes effect at their next idle pass.
PreviewLoopClock g_loopClock = nullptr;
DWORD loopClock() { return g_loopClock ? g_loopClock() : oiuCurrentTime(); }

// The position last handed out, shared by the owners, with a one-shot flag that
// getNextPreviewWindowLocation clears once it has restarted at the origin.
CP_Point g_cascade{0, 0};
bool g_cascadeReset = false;

// What the window's frame adds around its content.
CP_Size frameSize(const CP_S_WindowProperty& property) {
  // Growing an empty rectangle by the style's borders and caption leaves just the frame's share: a
  // result of {-8, -31, 8, 8} means 16 wide and 39 high.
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

void setPreviewLoopClock(PreviewLoopClock clock) { g_loopClock = clock; }

CP_Point wrapPreviewCascade(CP_Point position, long step) {
  // A column ends after 10 steps down; the next starts at the top, a step to
  // the right of where this one started; after 40 steps across, the origin.
  if (position.v >= 10 * step) {
    // h - v is where the column began, as both grow by one step per window. With a step of 20, a
    // column from {20, 0} reaches {220, 200} and the next position is {40, 0}. The origin test is
    // made when a column ends, so there an h of 800 or more gives {0, 0}.
    position = {position.h - position.v + step, 0};
    if (position.h >= 40 * step) position = {0, 0};
  }
  return position;
}

CP_Point getNextPreviewWindowLocation(CPreviewOwner* owner) {
  const long step = CP_Desktop::Instance().GetStaggerOffset();
  // A pending reset wins over the owner's last window. With neither a reset nor a window to
  // follow, the stored position is used again without a step.
  if (g_cascadeReset) {
    g_cascade = {0, 0};
  } else if (owner && !owner->previewWindows().empty()) {
    // The savable location is the frame's; a window is placed by its content.
    CPreviewWindow* window = owner->previewWindows().back();
    const CP_Rect last = window->GetSavableLocation(), frame = window->GetFrameBounds();
    const CP_Point content = window->contentLocation();
    // Content minus frame is the distance from the frame's corner to its content. With a saved
    // left of 100, content at 108, the frame at 100 and a step of 20, the next content goes to
    // 128.
    g_cascade = {last.left + content.h - frame.left + step, last.top + content.v - frame.top + step};
  }
  g_cascade = wrapPreviewCascade(g_cascade, step);
  g_cascadeReset = false;
  return g_cascade;
}

long openPreviewWindow(qcore::IAssetTag* tag, qcore::IAssetAccess* access, const PreviewRecordRef* ref,
                       CPreviewOwner* owner) {
  if (!ref || !owner) return 0;
  // The search comes before anything is created: when a window already shows the record, tag and
  // access go unused and the cascade does not move. A window without a container is passed over.
  for (CPreviewWindow* window : owner->previewWindows())
    if (window->container() && window->container()->loadedRef() == *ref) {
      window->Select();
      return 1;
    }
  tPreviewPreferencesRec prefs;
  initPreviewPreferencesRec(&prefs);
  if (CQuorvelSession* session = owner->previewSession())
    if (CApplicationPreferences* app = session->getPreferences()->getApplicationPreferences()) {
      // Read into a copy, so that a failed call which has filled part of the record leaves the
      // initial values in prefs.
      tPreviewPreferencesRec read = prefs;
      if (app->getPreviewPreferences(&read)) prefs = read;
    }
  CP_Point at{0, 0};
  CP_Size size{400, 400};
  if (owner->previewSelectedCount() > 1) at = getNextPreviewWindowLocation(owner);
  CP_S_PaneInfo pane;
  pane.left = at.h, pane.top = at.v, pane.width = size.width, pane.height = size.height;
  CP_S_WindowProperty property(pane, kCP_WindowDocument);
  // Set before frameSize, which measures the frame from this same extended style; added later, the
  // edge would be missing from the size sums below.
  property.exStyle |= WS_EX_CLIENTEDGE;
  const CP_Size frame = frameSize(property);
  // The mode picks the starting size: 1, 3 and 4 fill the MDI content at the origin, 2 makes a
  // square with words[9] as its side, and other values keep 400 by 400. buildContents reads the
  // same word again to fit the window to its content.
  const long mode = prefs.words[2];
  CP_Size maximum = mdiContentSize();
  if (mode != 1) maximum = {maximum.width - frame.width, maximum.height - frame.height};
  // std::clamp needs its lower bound not to exceed its upper one. An MDI content 250 wide would
  // give a maximum below kMinWidth, so the maximum is raised to 290 first.
  maximum = {std::max(maximum.width, CPreviewWindow::kMinWidth), std::max(maximum.height, CPreviewWindow::kMinHeight)};
  if (mode == 1 || mode == 3 || mode == 4) {
    const CP_Size content = mdiContentSize();
    size = {content.width - frame.width, content.height - frame.height};
    // Replaces a cascade position computed above, although the cascade itself has already moved
    // on.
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
  // Must precede buildContents, whose sizeTo calls clamp to m_maxSize; until this call that is
  // still 32000 by 32000.
  window->setSizeLimits(maximum);
  const long built = window->buildContents(owner, ref, tag, access);
  if (!built) {
    // buildContents has set m_owner by now, so the destructor calls removePreviewWindow for a
    // window that was not yet added.
    delete window;
    return 0;
  }
  window->becomeTarget();
  return built;
}

CPreviewWindow::CPreviewWindow(CP_M_Commander* super, const CP_S_WindowProperty& property,
                               const tPreviewPreferencesRec& prefs)
    : CP_Window(super, property, CXString(), 1, nullptr, 0), m_prefs(prefs) {
  // The interval is shared through the preferences: read here with 5 as the default and written
  // back by the destructor, so the window closed last decides the stored value.
  m_loopInterval = CPrefs::getPrefInteger(kLoopIntervalKey, 5);
  m_lastLoopTime = loopClock();
  StartIdling();
}

CPreviewWindow::~CPreviewWindow() {
  CPrefs::setPrefInteger(kLoopIntervalKey, m_loopInterval);
  // Idling stops before the teardown begins, so OnIdleSelf cannot step the loop on a window that
  // is being taken apart.
  StopIdling();
  if (m_owner) m_owner->removePreviewWindow(this);
  if (m_fullScreenState) {
    // Cleared before the switch, because afterFullScreen would otherwise issue the close command
    // and close a window that is already being destroyed.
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
  // The upper bound is raised to the minimum here as well, to keep the clamp valid for a small
  // m_maxSize. With a maximum of 800 by 600, a request for 1000 by 50 becomes 800 by 100.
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
  // The toolbar is made before the asset is loaded, and a failure of either removes the pane.
  // m_container is assigned after both succeed, so a non-null container has its toolbar and its
  // asset.
  if (!container->createToolbar(owner, true) || !container->loadAsset(ref, tag, access, 0)) {
    DeleteSubPane(container);
    return 0;
  }
  m_container = container;
  container->Show();
  const long mode = m_prefs.words[2];
  // A maximized window keeps its size and just fits the content into it. Mode 0 sizes the window
  // to the content's own preference; modes 1 to 4 first fit the content to the window, then draw
  // the window in around the result.
  if (IsWindowMaximized()) {
    container->fitToWindow(1);
  } else if (mode == 0) {
    sizeTo(container->getPreferredSize());
  } else if (mode >= 1 && mode <= 4) {
    container->fitToWindow(1);
    sizeTo(container->getPreferredSize());
  }
  Show();
  // Listening starts after the loading and fitting, so changes announced during those steps do not
  // resize the window through ListenForMessage. That is why the title is set by hand on the next
  // line.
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
      // In full screen a close command ends full screen rather than closing the window; the window
      // closes too if enterFullScreen was given closeAfter. The wait matters because the command
      // may come from a button of the toolbar that leaving destroys.
      if (m_fullScreenState) m_leaveFullScreenRequested = 1;  // left at the next idle time
      else DoClose();  // the window is gone now
      return 0;
    case kCmdFullScreen:
      enterFullScreen(0);
      return 0;
    case kCmdLoop:
      toggleLoop();
      return 0;
    case kCmdToolbar:
      // While the full-screen toolbar exists this command removes it, and full screen goes on
      // without it. The target returns to the window because the toolbar's own window, with its
      // interval field, is gone.
      if (!m_fullScreenToolbar) return CP_Window::DoMenuCommand(command);
      destroyFullScreenToolbar();
      SetTargetSelf();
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
  // The loop command is enabled in full screen alone, with a check mark while the loop runs.
  if (command == kCmdLoop && m_fullScreenState) {
    enabler->MarkItem(command, kCP_MarkCheck, m_looping);
    enabler->EnableItem(command);
  }
}

void CPreviewWindow::becomeTarget() {
  if (m_container) m_container->becomeTarget();
  else SetTargetSelf();
}

void CPreviewWindow::ListenForMessage(const CP_Message& message) {
  // Without a container there is no status text or preferred size to follow, so such messages are
  // dropped along with those of another kind or code.
  if (message.kind != 0 || !message.sender || message.code != kPreviewChanged || !m_container) return;
  SetTitle(m_container->getStatusText());
  // In full screen the content is the full-screen window's; the window keeps its size.
  if (!IsWindowMaximized() && m_autoSize && !m_fullScreenState) sizeTo(m_container->getPreferredSize());
  // A null rectangle and region mark the whole window for repainting; the drawing itself happens
  // in WM_PAINT through drawFullScreen.
  if (m_fullScreenState && m_fullScreenWindow) RedrawWindow(m_fullScreenWindow, nullptr, nullptr, RDW_INVALIDATE);
}

void CPreviewWindow::OnIdleSelf(CP_Event*) {
  if (m_fullScreenState) {
    // A dialog over full screen ends it, as Escape or a close command does.
    if (!m_leaveFullScreenRequested && dlgIsVisible()) m_leaveFullScreenRequested = 1;
    if (m_leaveFullScreenRequested) {
      enterFullScreen(0);
      // Leaves at once: with closeAfter set, enterFullScreen ends in DoClose and this object no
      // longer exists.
      return;
    }
  }
  if (m_looping) {
    const DWORD now = loopClock();
    // The comparison is strict, so with an interval of 5 and a last step at 100 the next record
    // comes when the clock reads 106. The time is then taken from now rather than from the due
    // time, so a delay does not cause several quick steps.
    if (DWORD(m_lastLoopTime + DWORD(m_loopInterval)) < now) {
      m_lastLoopTime = now;
      if (m_container) m_container->moveTo(309, 1);  // after the last record, the first
    }
  }
  if (m_fullScreenToolbar) m_fullScreenToolbar->UpdateButtonStates();
}

// ---- the loop --------------------------------------------------------------------------------

void CPreviewWindow::toggleLoop() {
  m_looping = !m_looping;
  // Restarting the clock gives the current record its full interval before the first step, however
  // long the loop had been stopped.
  if (m_looping) m_lastLoopTime = loopClock();
  if (m_fullScreenToolbar) {
    if (m_intervalField && m_looping) {
      int seconds = 0;
      const std::string text = m_intervalField->GetText().getUTF8();
      // Text that does not start with a number leaves the previous interval in force.
      if (std::sscanf(text.c_str(), "%d", &seconds) == 1) m_loopInterval = seconds;
    }
    // The interval is read while the loop runs; it is typed again once it stops.
    if (m_intervalField) m_intervalField->SetReadOnly(m_looping);
    CP_M_Commander::UpdateMenus();
  }
  updateLoopButton();
}

void CPreviewWindow::updateLoopButton() {
  if (!m_loopButton) return;
  m_loopButton->title = CXString(m_looping ? "Pause" : "Loop");
  // The title doubles as the tooltip, so both change with m_looping. The toolbar is asked to
  // refresh its tooltips after the new text is in place.
  m_loopButton->setTooltipText(m_loopButton->title);
  if (m_loopButton->pane) m_loopButton->pane->DoRefresh();
  if (m_fullScreenToolbar) m_fullScreenToolbar->RefreshTooltips();
}

// ---- full screen --------------------------------------------------------------------------

CFullScreenToolbar::CFullScreenToolbar(CP_Pane* superView, CP_M_Commander* commander, const CP_Rect& frame)
    : CUI_Toolbar(superView, frame, commander), m_target(commander) {}

void CFullScreenToolbar::OnHandleToolbarCommand(long command) { handleCommand(command); }

long CFullScreenToolbar::handleCommand(long command) {
  if (!m_target) return 0;
  // After DoMenuCommand returns, no member is read, just this local copy. IsWindow covers the case
  // where the command destroyed the keyboard window as well.
  const HWND keys = m_keyWindow;  // the toolbar may be gone after the command
  const long result = long(m_target->DoMenuCommand(command));
  if (keys && IsWindow(keys)) ::SetFocus(keys);
  return result;
}

namespace {

// The loop interval: typed into after a click, which gives its window the keyboard.
class CIntervalField : public CP_TextField_SingleLine {
 public:
  using CP_TextField_SingleLine::CP_TextField_SingleLine;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override {
    CP_TextField_SingleLine::HandleClickSelf(local, event);
    if (HWND port = GetPortWindow()) ::SetFocus(port);
  }
};

}  // namespace

// Both callers clear m_fullScreenWindow first. The image view is detached here, before the switch
// path destroys the window it was drawing into, and the callback that captured this is replaced by
// an empty one.
void CPreviewWindow::leaveFullScreenLayout() {
  Show();
  if (m_container) {
    if (CPreviewPixmapView* view = m_container->getPixmapView()) view->setFullScreen(false, nullptr, {});
    m_container->endFullScreen();
    m_container->moveTo(-1, 0);  // the view shown before, at the next idle time
  }
  if (HWND own = GetPortWindow()) ::SetFocus(own);
}

void CPreviewWindow::enterFullScreen(long closeAfter) {
  const long cursor = CP_Cursor::GetCurrentID();
  CP_Cursor::SetWatch();
  // The flag flips first and the window handle then tells the direction: an existing window is
  // torn down, and without one a true flag creates it. closeAfter is stored on entering and
  // ignored on leaving.
  m_fullScreenState = !m_fullScreenState;
  if (m_fullScreenWindow) {
    HWND window = m_fullScreenWindow;
    m_fullScreenWindow = nullptr;  // before the destruction, which comes back to the procedure
    leaveFullScreenLayout();
    // With the user data cleared, messages sent during the destruction find no preview window, so
    // WM_DESTROY does not restore the layout a second time.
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
      // The object is stored before the procedure is replaced, so that fullScreenPreviewWindowProc
      // finds it from the first message it receives.
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&fullScreenPreviewWindowProc));
      m_fullScreenWindow = window;
      usrSetWindowFullScreen(window, TRUE);
      SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
      ::SetFocus(window);
      ShowWindow(window, SW_SHOWNORMAL);
      // The still image draws into it from now on; Escape during a slow draw
      // ends full screen at the next idle time.
      if (CPreviewPixmapView* view = m_container ? m_container->getPixmapView() : nullptr)
        view->setFullScreen(true, window, [this] { m_leaveFullScreenRequested = 1; });
    }
  }
  if (m_fullScreenState && m_fullScreenWindow) {
    // Fitted again now that the view draws into the full-screen window. UpdateWindow then paints
    // before the toolbar is made, and the focus is set after becomeTarget so that keys reach the
    // full-screen procedure.
    if (m_container) m_container->fitToWindow(1);
    UpdateWindow(m_fullScreenWindow);
    createFullScreenToolbar();
    if (m_container) m_container->becomeTarget();
    ::SetFocus(m_fullScreenWindow);
    CP_Cursor::Set(cursor);
    return;
  }
  // Not (or no longer) in full screen; a window that could not be made
  // leaves the mode at once.
  m_fullScreenState = false;
  // The cursor is restored first because afterFullScreen may destroy this object; nothing may
  // follow that call.
  CP_Cursor::Set(cursor);
  afterFullScreen();
}

void CPreviewWindow::createFullScreenToolbar() {
  const long screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  CP_S_PaneInfo pane;
  // The window starts hidden with a provisional width of 400. It is resized to its buttons and
  // placed before it is shown.
  pane.left = 0, pane.top = 0, pane.width = 400, pane.height = kFullScreenToolbarHeight;
  pane.visible = false;
  CP_S_WindowProperty property(pane, kCP_WindowTopmost);
  property.resizable = false;
  property.closable = false;
  auto* host = new (std::nothrow) CP_Window(this, property, CXString("PreviewToolbarFullScreen"));
  if (!host) return;  // full screen works without it
  auto* toolbar = new (std::nothrow)
      CFullScreenToolbar(host, this, CP_Rect(0, 0, kFullScreenToolbarHeight, 32000));
  if (!toolbar || !toolbar->LoadLayout("PreviewToolbarFullScreen", applicationResourceModule())) {
    delete host;  // and the toolbar with it
    return;
  }
  // The members are set once the layout has loaded, so a non-null m_fullScreenToolbar stands for a
  // toolbar with its buttons.
  m_toolbarWindow = host;
  m_fullScreenToolbar = toolbar;
  toolbar->setKeyWindow(m_fullScreenWindow);
  m_loopButton = toolbar->getButtonByID(kCmdLoop);
  m_intervalItem = toolbar->getButtonByID(kCmdLoopInterval);
  if (m_intervalItem && m_intervalItem->pane) {
    // The interval field takes the item's place; it admits digits only.
    const CP_Rect frame = m_intervalItem->pane->GetFrame();
    auto* field = new (std::nothrow) CIntervalField(toolbar, CP_Rect(frame.top + 4, frame.left + 2,
                                                                               frame.bottom - 4, frame.right - 2),
                                                             host, 0, 5);
    if (field) {
      host->SetLatentTarget(field);  // the keys of the toolbar's window are the field's
      char text[32];
      std::snprintf(text, sizeof text, "%ld", m_loopInterval);
      field->SetText(CXString(text));
      field->AttachFilter(new CNumberChecker(0, 99999));
      m_intervalItem->pane->Hide();
      m_intervalField = field;
    }
  }
  updateLoopButton();
  if (m_prefs.words[10]) return;  // kept, but not shown
  const long width = toolbar->GetTotalButtonBounds().Width();
  host->SetSize({width, kFullScreenToolbarHeight});
  // Bottom right corner: on a 1920 by 1080 screen, a toolbar 300 wide with a title bar of 20 goes
  // to x = 1610, y = 1016, and its 28 pixels of content end 16 above the screen's edge.
  const long x = screenWidth - width - 10, y = screenHeight - host->TitleBarHeight() - 44;
  host->CP_Pane::Show();
  // SWP_NOACTIVATE leaves the keyboard with the full-screen window, whose procedure handles Escape
  // and the paging keys.
  SetWindowPos(host->GetFrameWindow(), HWND_TOPMOST, x, y, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  toolbar->UpdateButtonStates();
  toolbar->DoRefresh();
}

void CPreviewWindow::raiseFullScreenToolbar() {
  // The visibility test keeps a toolbar that was deliberately left hidden from being shown by
  // SWP_SHOWWINDOW.
  if (m_toolbarWindow && IsWindowVisible(m_toolbarWindow->GetFrameWindow()))
    SetWindowPos(m_toolbarWindow->GetFrameWindow(), HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void CPreviewWindow::destroyFullScreenToolbar() {
  // The pointers into the toolbar go first, since deleting the host takes the toolbar and its
  // items with it and other methods test these for null. Without a toolbar the call does nothing,
  // as deleting null is allowed.
  m_intervalItem = nullptr;
  m_loopButton = nullptr;
  m_intervalField = nullptr;
  m_fullScreenToolbar = nullptr;
  CP_Window* host = m_toolbarWindow;
  m_toolbarWindow = nullptr;
  delete host;
}

void CPreviewWindow::afterFullScreen() {
  destroyFullScreenToolbar();
  m_leaveFullScreenRequested = 0;
  m_looping = false;
  Flush();
  if (m_closeAfterFullScreen) {
    // Cleared before the command so that it acts once. Both callers have already set
    // m_fullScreenState to false; otherwise DoMenuCommand would record another request to leave
    // instead of closing the window.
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
        self->leaveFullScreenLayout();
        self->afterFullScreen();
      }
      return 0;
    case WM_PAINT: {
      // BeginPaint and EndPaint run even without a preview window, because they validate the
      // update region; without them Windows would keep sending WM_PAINT. The whole client area is
      // drawn, not just the invalid part.
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      RECT client{};
      GetClientRect(hwnd, &client);
      const CP_Region region(CP_Rect(client.top, client.left, client.bottom, client.right));
      if (self && self->m_container && !region.IsEmpty()) self->m_container->drawFullScreen(region);
      EndPaint(hwnd, &ps);
      if (self) self->raiseFullScreenToolbar();
      return 0;
    }
    case WM_CONTEXTMENU: {
      if (!self || !self->m_container) return 0;
      CP_Point at{1, 1};
      // An lParam of -1 means the menu was asked for from the keyboard, and {1, 1} is used. The
      // casts through short keep the sign on screens left of or above the primary one: 0xFFF6
      // becomes -10.
      if (lParam != -1) at = {long(short(LOWORD(lParam))), long(short(HIWORD(lParam)))};
      self->m_container->DoContextMenu(at);
      return 0;
    }
    case WM_KEYDOWN: {
      if (!self) break;
      COrvikPreviewView* container = self->m_container;
      long key = 0;
      switch (wParam) {
        // Returns without touching self again, because leaving full screen may have closed and
        // destroyed the window.
        case VK_ESCAPE: self->enterFullScreen(0); return 0;
        case VK_SPACE: self->toggleLoop(); return 0;
        case VK_PRIOR: key = kCP_KeyPageUp; break;
        case VK_NEXT: key = kCP_KeyPageDown; break;
        case VK_END: key = kCP_KeyEnd; break;
        case VK_HOME: key = kCP_KeyHome; break;
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case '0': {
          // Panning and the fit are the still image's.
          const long code = wParam == VK_LEFT ? kCP_KeyLeft : wParam == VK_UP ? kCP_KeyUp
                          : wParam == VK_RIGHT ? kCP_KeyRight : wParam == VK_DOWN ? kCP_KeyDown : '0';
          CPreviewPixmapScrollView* scroller = container ? container->getStillImageScroller() : nullptr;
          const long modifiers = (CP_IsKeyDown(VK_CONTROL) ? kCP_ControlKey : 0) | (CP_IsKeyDown(VK_MENU) ? kCP_AltKey : 0);
          return scroller && scroller->OnKeyDown(code | modifiers, nullptr) ? 1 : 0;
        }
        case VK_ADD: case VK_SUBTRACT: key = static_cast<long>(wParam); break;
        // Other keys end here and do not reach DefWindowProcA.
        default: return 0;
      }
      return container && container->OnKeyDown(key, nullptr) ? 1 : 0;
    }
    default: break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}
