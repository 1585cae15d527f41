/*
 * Shows short texts in borderless topmost windows that never take the focus. Help texts live in
 * one map from pane to attachment, and the tooltip manager searches that map on its idle turns,
 * starts a clock when the pane under the mouse changes, and shows the text once the delay has
 * passed. The splash screen uses the same popup with a fixed size and an optional deadline, which
 * takes effect only when CloseIfDue is called.
 */
#include "platform/orvik/widgets/wdg_popups.h"

#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

namespace {

constexpr const char16_t* kPopupClass = u"CP_TextPopup";

void registerPopupClass() {
  // The static's initializer registers the class once, however often Show is called. The result is
  // not checked here: without the class CreateWindowExW returns null and Show gives up.
  static const bool registered = [] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = &CP_TextPopup::windowProc;
    wc.lpszClassName = kPopupClass;
    return RegisterClassW(&wc) != 0;
  }();
  (void)registered;
}

// The map owns its attachments but not the panes. Poll calls methods on every key, so a pane has
// to be detached before it is destroyed.
std::map<const CP_Pane*, CP_ToolTipAttachment*>& attachments() {
  static std::map<const CP_Pane*, CP_ToolTipAttachment*> map;
  return map;
}

}  // namespace

// ---- the popup window ----

CP_TextPopup::~CP_TextPopup() {
  if (m_hwnd && IsWindow(m_hwnd)) DestroyWindow(m_hwnd);
}

LRESULT CP_TextPopup::windowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CP_TextPopup*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // The user data is set only after CreateWindowExW returns, so messages sent during creation find
  // no object and take the default handling.
  if (msg == WM_PAINT && self) {
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    RECT r{};
    GetClientRect(hwnd, &r);
    CP_Canvas canvas(dc);
    canvas.FillRect(CP_Rect(r), CP_RGBColor::From8(255, 255, 225));
    canvas.FrameRect(CP_Rect(r), CP_RGB_GRAY_6_COLOR);
    Use_SmallSystem_CP_Font(&canvas);
    canvas.SetForegroundColor(CP_RGB_BLACK);
    CP_Rect inner(r);
    inner.Inset(4, 2);
    CP_ImgShape_Text::Draw(&canvas, self->m_text, inner, kCP_AlignLeft);
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcW(hwnd, msg, wParam, lParam);
}

void CP_TextPopup::Show(const CXString& text, const CP_Point& global, const CP_Size& size) {
  registerPopupClass();
  m_text = text;
  CP_Size s = size;
  if (s.width <= 0 || s.height <= 0) {
    const CP_StringMetrics m = GetStringMetrics(nullptr, text);
    // Leaves room for the inset used in painting: a text 100 wide with ascent 10, descent 3 and
    // leading 1 gets a 110 x 20 window.
    s = {m.width + 10, m.ascent + m.descent + m.leading + 6};
  }
  // IsWindow catches a handle whose window was destroyed from elsewhere; a new one is then made.
  if (!m_hwnd || !IsWindow(m_hwnd)) {
    m_hwnd = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kPopupClass, u"", WS_POPUP, global.h, global.v, s.width,
                             s.height, nullptr, nullptr, nullptr, nullptr);
    if (!m_hwnd) return;
    SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  }
  SetWindowPos(m_hwnd, nullptr, global.h, global.v, s.width, s.height, SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(m_hwnd, SW_SHOWNOACTIVATE);
  // A reused window of unchanged size would not repaint by itself and would go on showing the old
  // text. No erase is needed, as painting fills the whole client area.
  InvalidateRect(m_hwnd, nullptr, FALSE);
}

void CP_TextPopup::Hide() {
  if (m_hwnd && IsWindow(m_hwnd)) ShowWindow(m_hwnd, SW_HIDE);
}

bool CP_TextPopup::IsVisible() const { return m_hwnd && IsWindow(m_hwnd) && IsWindowVisible(m_hwnd); }

// ---- attachments ----

CP_ToolTipAttachment* CP_ToolTipAttachment::Attach(CP_Pane* pane, const CXString& help) {
  if (!pane) return nullptr;
  auto*& slot = attachments()[pane];
  // An existing attachment is reused, so pointers handed out earlier stay valid and see the new
  // text.
  if (!slot) slot = new CP_ToolTipAttachment;
  slot->m_help = help;
  return slot;
}

CP_ToolTipAttachment* CP_ToolTipAttachment::Find(const CP_Pane* pane) {
  auto it = attachments().find(pane);
  return it == attachments().end() ? nullptr : it->second;
}

void CP_ToolTipAttachment::Detach(const CP_Pane* pane) {
  auto it = attachments().find(pane);
  if (it == attachments().end()) return;
  delete it->second;
  attachments().erase(it);
}

void CP_ToolTipAttachment::FreeAllAttachments() {
  for (auto& [pane, a] : attachments()) delete a;
  attachments().clear();
  CP_ToolTipsManager::Instance().HideToolTip();
}

// ---- the manager ----

CP_ToolTipsManager& CP_ToolTipsManager::Instance() {
  static CP_ToolTipsManager manager;
  return manager;
}

void CP_ToolTipsManager::Poll(const CP_Point& global, DWORD nowMs) {
  // The deepest pane under the mouse that has a help text (or has a superview with one).
  const CP_Pane* found = nullptr;
  const CP_ToolTipAttachment* attachment = nullptr;
  HWND under = WindowFromPoint(global.ToPOINT());
  if (under) {
    for (auto& [pane, a] : attachments()) {
      auto* p = const_cast<CP_Pane*>(pane);
      if (!p->IsVisible() || p->GetPortWindow() != under) continue;
      if (!p->GetPortBoundsRect().Contains(p->GlobalToPort(global))) continue;
      // The smallest area stands for the deepest pane: an 80 x 24 button (1920) wins over the 400
      // x 300 pane (120000) around it. On a tie the first one in map order stays.
      if (!found || p->GetPortBoundsRect().Width() * p->GetPortBoundsRect().Height() <
                        const_cast<CP_Pane*>(found)->GetPortBoundsRect().Width() *
                            const_cast<CP_Pane*>(found)->GetPortBoundsRect().Height()) {
        found = pane;
        attachment = a;
      }
    }
  }
  // Only a change of pane restarts the clock; moves within the same pane do not.
  if (found != m_under) {
    HideToolTip();
    m_under = found;
    m_since = nowMs;
    m_where = global;
    return;
  }
  // The unsigned difference survives the wrap of the tick count: from 0xFFFFFF00 to 0x200 is 768
  // ms. The tip is placed off the cursor, because a popup under the mouse would be what
  // WindowFromPoint finds, and the next Poll would hide it.
  if (found && !IsShowing() && nowMs - m_since >= m_delay && !attachment->GetHelpString().isEmpty())
    m_popup.Show(attachment->GetHelpString(), CP_Point(global.h + 12, global.v + 18));
}

void CP_ToolTipsManager::OnIdleSelf(CP_Event* event) {
  (void)event;
  POINT pt{};
  if (GetCursorPos(&pt)) Poll(CP_Point(pt), GetTickCount());
}

void CP_ToolTipsManager::HideToolTip() { m_popup.Hide(); }

// ---- the splash screen ----

void CP_SplashScreen::Show(const CXString& text, DWORD milliseconds) {
  const CP_Size size(360, 120);
  const CP_Point corner((GetSystemMetrics(SM_CXSCREEN) - size.width) / 2, (GetSystemMetrics(SM_CYSCREEN) - size.height) / 2);
  m_popup.Show(text, corner, size);
  m_until = milliseconds ? GetTickCount() + milliseconds : 0;
}

void CP_SplashScreen::CloseIfDue(DWORD nowMs) {
  // The signed difference keeps the order across a tick wrap: with a deadline of 100, a time of
  // 0xFFFFFFF0 gives -116, so it is not yet due.
  if (m_until && static_cast<int32_t>(nowMs - m_until) >= 0) Close();
}
