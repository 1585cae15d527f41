#pragma once
// What every standard control shares: its record behind the window's first
// extra word, its font, notifications to the parent and the procedure template.

#include <memory>

#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"

namespace ctl {

class Control {
 public:
  explicit Control(HWND hwnd) : hwnd_(hwnd) {}
  virtual ~Control() = default;
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  // Handles one message; the default covers fonts and everything DefWindowProc does.
  virtual LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam);

  HWND hwnd() const { return hwnd_; }
  DWORD style() const { return static_cast<DWORD>(GetWindowLongPtrW(hwnd_, GWL_STYLE)); }
  int id() const { return GetDlgCtrlID(hwnd_); }
  HWND parent() const { return GetParent(hwnd_); }
  HFONT font() const;
  bool enabled() const { return IsWindowEnabled(hwnd_); }
  bool focused() const { return GetFocus() == hwnd_; }

 protected:
  // WM_COMMAND (id, code) to the parent.
  void notify(WORD code) const;
  // The brush of WM_CTLCOLORxxx from the parent (sets the DC's colours too).
  HBRUSH colorBrush(HDC dc, UINT ctlColorMsg) const;
  void redraw() const { InvalidateRect(hwnd_, nullptr, TRUE); }
  RECT client() const {
    RECT r{};
    GetClientRect(hwnd_, &r);
    return r;
  }

  HWND hwnd_;
  HFONT font_ = nullptr;
};

// The record of a control window, or nullptr.
Control* controlOf(HWND hwnd);

// The window procedure of a control class: makes the record on WM_NCCREATE and
// drops it after WM_NCDESTROY.
template <class T>
LRESULT controlProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* c = static_cast<T*>(controlOf(hwnd));
  if (!c) {
    if (msg != WM_NCCREATE) return DefWindowProcW(hwnd, msg, wParam, lParam);
    c = new T(hwnd);
    SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(static_cast<Control*>(c)));
  }
  const LRESULT r = c->handle(msg, wParam, lParam);
  if (msg == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, 0, 0);
    delete c;
  }
  return r;
}

// Registers a control class once (a built-in class of the window layer).
void registerControlClass(const char* name, WNDPROC proc, UINT classStyle, HCURSOR cursor, int background);

// The default font of controls and dialogs.
HFONT defaultFont();

}  // namespace ctl
