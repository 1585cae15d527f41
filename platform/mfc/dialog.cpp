#include "platform/mfc/dialog.h"

#include "platform/mfc/win_app.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/kernel/process.h"
#include "platform/win32/user/user.h"

IMPLEMENT_DYNAMIC(CDialog, CCmdTarget)

namespace {

BOOL firstMainWindow(HWND window, LPARAM found) {
  if (!IsWindowVisible(window) || GetWindow(window, GW_OWNER)) return TRUE;
  *reinterpret_cast<HWND*>(found) = window;
  return FALSE;
}

HWND threadMainWindow() {
  const DWORD thread = GetCurrentThreadId();
  HWND active = GetActiveWindow();
  if (active && GetWindowThreadProcessId(active, nullptr) == thread) return active;
  HWND found = nullptr;
  EnumThreadWindows(thread, firstMainWindow, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

CDialog::CDialog(UINT templateId, HWND parent) : m_templateId(templateId), m_parent(parent) {}

HWND CDialog::ownerWindow() const {
  HWND owner = m_parent && IsWindow(m_parent) ? m_parent : nullptr;
  if (!owner) owner = threadMainWindow();
  return owner ? GetAncestor(owner, GA_ROOT) : nullptr;
}

INT_PTR CDialog::DoModal() {
  return DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_templateId), ownerWindow(), &dialogProc,
                         reinterpret_cast<LPARAM>(this));
}

void CDialog::EndDialog(int result) {
  if (m_hWnd) ::EndDialog(m_hWnd, result);
}

INT_PTR CDialog::dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto* self = reinterpret_cast<CDialog*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      self = reinterpret_cast<CDialog*>(lParam);
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      self->m_hWnd = dialog;
      return self->OnInitDialog();
    case WM_COMMAND:
      if (!self) return FALSE;
      switch (LOWORD(wParam)) {
        case IDOK:
          self->OnOK();
          return TRUE;
        case IDCANCEL:
          self->OnCancel();
          return TRUE;
        default:
          return self->OnCommand(wParam, lParam);
      }
    case WM_DESTROY:
      if (self) self->m_hWnd = nullptr;
      return FALSE;
    default:
      return FALSE;
  }
}
