#pragma once
// CDialog: a modal dialog over a dialog resource of the module whose code runs
// (the module state's resource handle). DoModal shows it and returns the value
// given to EndDialog, or -1 when the dialog could not be made.
//
// The owner is the window given at construction, else the calling thread's
// main window: its active window, else its first visible top-level window
// that has no owner. A dialog is owned by a top-level window, never by a
// child, so a child given as parent stands for its top-level window.

#include "platform/mfc/cmd_target.h"
#include "platform/win32/controls/control_messages.h"

class CDialog : public CCmdTarget {
  DECLARE_DYNAMIC(CDialog)

 public:
  explicit CDialog(UINT templateId, HWND parent = nullptr);
  ~CDialog() override = default;

  virtual INT_PTR DoModal();
  // Called once the dialog and its items exist; TRUE lets the dialog set the focus.
  virtual BOOL OnInitDialog() { return TRUE; }
  // Return and Escape (or the OK and Cancel buttons) end the dialog with IDOK and IDCANCEL.
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }
  // Any other command of an item; FALSE leaves it unhandled.
  virtual BOOL OnCommand(WPARAM, LPARAM) { return FALSE; }

  void EndDialog(int result);
  HWND GetSafeHwnd() const { return m_hWnd; }
  // The window DoModal gives the dialog as owner (may be null).
  HWND ownerWindow() const;

  HWND m_hWnd = nullptr;

 private:
  static INT_PTR dialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

  UINT m_templateId;
  HWND m_parent;
};
