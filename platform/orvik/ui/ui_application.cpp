#include "platform/orvik/ui/ui_application.h"

#include <algorithm>
#include <string_view>

#include "platform/orvik/error_state.h"
#include "platform/orvik/startup.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"
#include "platform/orvik/ui/ui_presenters.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

CP_Application* CP_Application::gApplication = nullptr;
CUI_Application* CUI_Application::gUIApplication = nullptr;
DWORD CUI_Application::g_mainThreadID = 0;
unsigned CUI_Application::gIdleIntervalMs = 10;

// ---- CP_Application ----

CP_Application::CP_Application() : CP_M_Commander(nullptr) { gApplication = this; }

CP_Application::~CP_Application() {
  if (gApplication == this) gApplication = nullptr;
}

long CP_Application::DoMenuCommand(long command) {
  if (command == kCP_CmdQuit) {
    DoQuit();
    return 0;
  }
  return 1;  // the end of the chain: not handled
}

void CP_Application::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  if (!enabler) return;
  if (command == kCP_CmdQuit) enabler->EnableItem(command);
  // An item that keeps its own state answers for its command itself.
  bool enabled = false;
  if (CUI_MenuBar* bar = CUI_MenuBar::Instance(); bar && bar->ownStateOf(command, &enabled)) {
    if (enabled) enabler->EnableItem(command);
    else enabler->DisableItem(command);
  }
}

bool CP_Application::SetMenuBarEnablingState(bool enabled) {
  const bool previous = m_menuBarEnabled;
  m_menuBarEnabled = enabled;
  if (CUI_MenuBar* bar = CUI_MenuBar::Instance(); bar && previous != enabled) cpRefreshNativeMenuBar();
  return previous;
}

bool CP_Application::DoQuit() {
  // Every window is asked first; none closes unless all agree.
  std::vector<CP_Window*> windows = CP_Desktop::Instance().GetWindowsFrontToBack();
  for (CP_Window* w : windows)
    if (w != CP_MDIMainWindow::gInstance && !w->OKToCloseWindow()) return false;
  for (CP_Window* w : windows)
    if (w != CP_MDIMainWindow::gInstance) {
      const auto& all = CP_Window::AllWindows();
      if (std::find(all.begin(), all.end(), w) == all.end()) continue;
      // A dialog whose modal loop runs belongs to that loop's caller (often
      // on its stack): its loop ends as cancelled, and the caller deletes it.
      if (auto* dialog = dynamic_cast<CUI_Dialog*>(w); dialog && dialog->IsRunning()) {
        dialog->CancelForQuit();
        continue;
      }
      delete w;
    }
  m_quitting = true;
  PostQuitMessage(0);
  return true;
}

// ---- CUI_Application ----

CUI_Application::CUI_Application(const char* programPath, HINSTANCE instance, long handleGrowth)
    : m_programPath(programPath ? programPath : ""), m_instance(instance), m_handleGrowth(handleGrowth) {
  gUIApplication = this;
  g_mainThreadID = cthGetMainThreadID();
  if (m_programPath.empty()) {
    char path[MAX_PATH] = {};
    if (GetModuleFileNameA(nullptr, path, sizeof(path))) m_programPath = path;
  }
  cpInstallNativeMenus();
  cpInstallPresenters();
  // A worker's action wakes the loop: message 1149 to the main frame (to the
  // main thread while there is none).
  cthSetActionWakeHook([] {
    HWND frame = CP_MDIMainWindow::fsMDIFrameWin;
    if (!frame || !PostMessageW(frame, kCP_MsgThreadAction, 0, 0))
      PostThreadMessageA(CUI_Application::g_mainThreadID, kCP_MsgThreadAction, 0, 0);
  });
}

CUI_Application::~CUI_Application() {
  cthSetActionWakeHook(nullptr);
  cthRunPendingActions();
  cpRemovePresenters();
  delete CP_MDIMainWindow::gInstance;
  if (m_menuBar) {
    if (CUI_MenuBar::Instance() == m_menuBar) CUI_MenuBar::SetInstance(nullptr);
    m_menuBar->Release();
  }
  if (gUIApplication == this) gUIApplication = nullptr;
}

std::string CUI_Application::GetProgramFolder() const {
  const size_t slash = m_programPath.find_last_of('/');
  return slash == std::string::npos ? std::string("./") : m_programPath.substr(0, slash + 1);
}

HWND CUI_Application::GetMainFrameWindow() const {
  return CP_MDIMainWindow::gInstance ? CP_MDIMainWindow::gInstance->GetFrameWindow() : nullptr;
}

void CUI_Application::SetMenuBar(CUI_MenuBar* menuBar) {
  if (menuBar == m_menuBar) return;
  if (menuBar) menuBar->AddRef();
  if (m_menuBar) m_menuBar->Release();
  m_menuBar = menuBar;
  CUI_MenuBar::SetInstance(menuBar);
  if (HWND frame = GetMainFrameWindow()) cpAttachNativeMenuBar(frame, menuBar);
}

void CUI_Application::DoIdleTimeEvents(CP_Event* event) {
  CP_M_Idler::DoIdleTurn(event);
  DoDeferredTasks();
}

void CUI_Application::OnMouseMoved(CP_Event*) {}

void CUI_Application::DispatchEvent_Win(CP_Event* event) {
  if (!event || !event->HasMessage()) return;
  const MSG& msg = event->GetMessage();
  if (msg.message == WM_MOUSEMOVE) OnMouseMoved(event);
  CP_M_EventDispatcher::DispatchEvent_Win(event);
}

void CUI_Application::RegisterClasses() { cpRegisterWindowClasses(); }

CUI_MenuBar* CUI_Application::MakeMenuBar() {
  if (m_menuBarFile.isEmpty()) return nullptr;
  CUI_MenuBar* bar = loadMenuBarFromXML(m_menuBarFile.getUTF8().c_str(), m_programPath.c_str());
  if (!bar) {
    ShowLastError();
    return nullptr;
  }
  return bar;
}

void CUI_Application::BuildMenus() {
  if (CUI_MenuBar* bar = MakeMenuBar()) {
    SetMenuBar(bar);
    bar->Release();
  }
}

CP_Rect CUI_Application::GetInitialAppFrameRect() {
  RECT work{0, 0, 800, 600};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  const long width = std::min<long>(work.right - work.left, 800), height = std::min<long>(work.bottom - work.top, 600);
  // The frame, caption included, fills that part of the work area; the pane
  // rectangle is the client area inside it.
  RECT frame{0, 0, 0, 0};
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN, FALSE, 0);
  return {work.top - frame.top, work.left - frame.left, work.top + height - frame.bottom,
          work.left + width - frame.right};
}

bool CUI_Application::SetupMainWindow() {
  if (CP_MDIMainWindow::gInstance) return true;
  const CP_Rect r = GetInitialAppFrameRect();
  CP_S_PaneInfo pane;
  pane.left = r.left, pane.top = r.top, pane.width = r.Width(), pane.height = r.Height();
  pane.visible = true;
  CP_S_WindowProperty property(pane, kCP_WindowDocument);
  CXString title = CP_Environment::fsAppName;
  if (title.isEmpty()) {
    const size_t slash = m_programPath.find_last_of('/');
    title = CXString::fromUTF8(slash == std::string::npos ? m_programPath : m_programPath.substr(slash + 1));
  }
  auto* main = new CUI_MDIMainWindow(this, property, title);
  if (!main->GetFrameWindow()) {
    delete main;
    return false;
  }
  if (m_menuBar) cpAttachNativeMenuBar(main->GetFrameWindow(), m_menuBar);
  return true;
}

bool CUI_Application::Initialize() {
  if (m_initialized) return true;
  RegisterClasses();
  BuildMenus();
  if (!SetupMainWindow()) return false;
  m_initialized = true;
  HandleStartupAction();
  return true;
}

void CUI_Application::HandleQuitCommand() { DoQuit(); }

long CUI_Application::DoMenuCommand(long command) {
  switch (command) {
    case kCP_CmdQuit: HandleQuitCommand(); return 0;
    case kCP_CmdAbout: HandleAboutCommand(); return 0;
    case kCP_CmdPreferences: HandlePreferenceCommand(); return 0;
    default: return CP_Application::DoMenuCommand(command);
  }
}

void CUI_Application::OnUncaughtException(const char* what) {
  uerNoModuleErr_func(kErrComponent, nullptr, what ? what : "An unexpected error occurred.", 0, 0, nullptr,
                      "ui_application.cpp", __LINE__);
}

bool CUI_Application::HandleMainFrameMessage(HWND, UINT msg, WPARAM, LPARAM, LRESULT& result) {
  if (msg == kCP_MsgThreadAction) {
    cthRunPendingActions();
    result = 0;
    return true;
  }
  return false;
}

namespace {
long keyModifiers() {
  long mods = 0;
  if (GetKeyState(VK_CONTROL) & 0x8000) mods |= kUI_ModControl;
  if (GetKeyState(VK_SHIFT) & 0x8000) mods |= kUI_ModShift;
  if (GetKeyState(VK_MENU) & 0x8000) mods |= kUI_ModAlt;
  return mods;
}

// Ctrl+A, C, V and X typed where text is edited (an edit box, or a text
// field that is the target) are the text's own.
bool focusEditsText(UINT virtualKey, long mods) {
  if (mods != kUI_ModControl) return false;
  if (virtualKey != 'A' && virtualKey != 'C' && virtualKey != 'V' && virtualKey != 'X') return false;
  if (CP_M_Commander::gCurrentTarget && CP_M_Commander::gCurrentTarget->TakesEditingKeys()) return true;
  char name[16] = {};
  HWND focus = GetFocus();
  return focus && GetClassNameA(focus, name, sizeof name) > 0 && std::string_view(name) == "Edit";
}
}  // namespace

bool CUI_Application::ProcessOneTurn(bool wait) {
  if (m_loopEnded) return false;
  MSG msg{};
  // A window painted in this turn that is due again (its painting asked
  // another) waits for the next turn: the idle time comes in between.
  std::vector<HWND> painted;
  while (!m_quitting && PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
    if (msg.message == WM_PAINT && std::find(painted.begin(), painted.end(), msg.hwnd) != painted.end()) break;
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) break;
    if (msg.message == WM_PAINT) painted.push_back(msg.hwnd);
    if (msg.message == WM_QUIT) {
      m_exitCode = static_cast<long>(msg.wParam);
      m_loopEnded = true;
      return false;
    }
    if (msg.message == kCP_MsgThreadAction && !msg.hwnd) {
      cthRunPendingActions();
      continue;
    }
    // Shortcuts of the menu bar: the command goes along the chain when its
    // state says it is enabled. The key of a disabled command goes on to the
    // window with the keyboard, as do the editing keys typed into text.
    if ((msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) && m_menuBar && m_menuBarEnabled) {
      const long mods = keyModifiers();
      const UINT key = static_cast<UINT>(msg.wParam);
      if ((mods & (kUI_ModControl | kUI_ModAlt)) && !focusEditsText(key, mods)) {
        if (const long command = m_menuBar->accelerators().findCommand(key, mods);
            command && CP_M_Commander::QueryStatus(command).enabled) {
          CP_M_Commander::DispatchCommand(command);
          continue;
        }
      }
    }
    CP_Event event(msg);
    auto* attachable = dynamic_cast<CP_M_EventHandlerAttachable*>(this);
    if (!attachable || attachable->DoEventAttachments(kCP_EventKindEvent, 0, &event)) DispatchEvent_Win(&event);
  }
  if (m_quitting) {
    m_loopEnded = true;
    return false;
  }
  CP_Event idle;
  DoIdleTimeEvents(&idle);
  if (wait && !m_quitting) {
    const DWORD timeout = CP_M_Idler::CountIdlers() ? gIdleIntervalMs : INFINITE;
    MsgWaitForMultipleObjects(0, nullptr, FALSE, timeout, QS_ALLINPUT);
  }
  return true;
}

long CUI_Application::Run() {
  if (!Initialize()) return -1;
  cthOpenActionQueue();
  m_loopEnded = false;
  while (ProcessOneTurn(true)) {
  }
  return m_exitCode;
}

void CUI_Application::ShowLastError() {
  uerError e;
  if (!uerGetLastError(e)) return;
  uerResetError_func();
  uerShowErrors({e});
}

void CUI_Application::DisableMainframe() {
  if (m_disableCount++ == 0) {
    if (HWND frame = GetMainFrameWindow()) EnableWindow(frame, FALSE);
    CP_Desktop::Instance().SyncEnableState(false);
  }
}

void CUI_Application::EnableMainframe() {
  if (m_disableCount == 0) return;  // more enables than disables change nothing
  if (--m_disableCount == 0) {
    if (HWND frame = GetMainFrameWindow()) EnableWindow(frame, TRUE);
    CP_Desktop::Instance().SyncEnableState(true);
  }
}
