// The shared behaviour of the standard controls.
#include "platform/win32/controls/control_base.h"

#include "platform/win32/controls/nonclient.h"

namespace ctl {

// Reads the pointer that controlProc stores at offset 0 of the extra bytes reserved by
// registerControlClass. It is null before WM_NCCREATE and after WM_NCDESTROY, so check it. Use it
// only on windows of classes registered that way.
Control* controlOf(HWND hwnd) { return reinterpret_cast<Control*>(GetWindowLongPtrW(hwnd, 0)); }

HFONT Control::font() const { return font_ ? font_ : defaultFont(); }

LRESULT Control::handle(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETFONT:
      // Only the handle is kept and nothing here deletes it, so the font's owner must keep it
      // alive while the control uses it.
      font_ = reinterpret_cast<HFONT>(wParam);
      if (LOWORD(static_cast<uintptr_t>(lParam))) redraw();
      return 0;
    // Answers the raw field: null means no font was set, although drawing through font() then uses
    // the default one.
    case WM_GETFONT: return reinterpret_cast<LRESULT>(font_);
    case WM_ENABLE: redraw(); return 0;
    // A control's own scroll bars (a list box with WS_VSCROLL) are drawn and
    // tracked here, over the frame the window layer draws.
    case WM_NCPAINT: {
      // The frame has to be painted first, or it would cover the scroll bars drawn below.
      const LRESULT r = DefWindowProcW(hwnd_, msg, wParam, lParam);
      if (style() & (WS_HSCROLL | WS_VSCROLL)) {
        HDC dc = GetWindowDC(hwnd_);
        ctlPaintNonClient(hwnd_, dc);
        ReleaseDC(hwnd_, dc);
      }
      return r;
    }
    case WM_NCLBUTTONDOWN:
      if ((wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL)) &&
          ctlNonClientMouseDown(hwnd_, wParam, lParam))
        return 0;
      return DefWindowProcW(hwnd_, msg, wParam, lParam);
    default: return DefWindowProcW(hwnd_, msg, wParam, lParam);
  }
}

void Control::notify(WORD code) const {
  HWND p = parent();
  // The id sits in the low word and the code in the high word: id 100 with LBN_DBLCLK (2) gives
  // 0x00020064. The send is synchronous, and a parent that destroys the control in its handler
  // also deletes this record, so don't touch members afterwards without checking.
  if (p) SendMessageW(p, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id()), code), reinterpret_cast<LPARAM>(hwnd_));
}

HBRUSH Control::colorBrush(HDC dc, UINT ctlColorMsg) const {
  HWND p = parent();
  HBRUSH b = p ? reinterpret_cast<HBRUSH>(SendMessageW(p, ctlColorMsg, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(hwnd_)))
               : nullptr;
  // Reached when there is no parent or it answers null; the default handling then supplies the
  // brush.
  if (!b) b = reinterpret_cast<HBRUSH>(DefWindowProcW(hwnd_, ctlColorMsg, reinterpret_cast<WPARAM>(dc),
                                                       reinterpret_cast<LPARAM>(hwnd_)));
  return b;
}

void registerControlClass(const char* name, WNDPROC proc, UINT classStyle, HCURSOR cursor, int background) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = classStyle | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = sizeof(void*);
  wc.hCursor = cursor ? cursor : LoadCursorA(nullptr, IDC_ARROW);
  // Zero is a valid system colour index, so only a negative value means no background brush.
  wc.hbrBackground = background >= 0 ? GetSysColorBrush(background) : nullptr;
  wc.lpszClassName = name;
  usrRegisterSystemClass(wc, true);
}

HFONT defaultFont() { return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

}  // namespace ctl
