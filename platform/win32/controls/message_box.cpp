// MessageBoxA/W: a modal dialog built from a template in memory, with the
// text, an icon and the buttons the type asks for.
#include <algorithm>
#include <vector>

#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/controls/dialog_template.h"
#include "platform/win32/controls/draw_text.h"
#include "platform/win32/controls/icon_api.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/user/user.h"

namespace {

struct ButtonSpec {
  int id;
  const char16_t* text;
};

std::vector<ButtonSpec> buttonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, u"OK"}, {IDCANCEL, u"Cancel"}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, u"&Abort"}, {IDRETRY, u"&Retry"}, {IDIGNORE, u"&Ignore"}};
    case MB_YESNOCANCEL: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}, {IDCANCEL, u"Cancel"}};
    case MB_YESNO: return {{IDYES, u"&Yes"}, {IDNO, u"&No"}};
    case MB_RETRYCANCEL: return {{IDRETRY, u"&Retry"}, {IDCANCEL, u"Cancel"}};
    default: return {{IDOK, u"OK"}};
  }
}

struct BoxParams {
  UINT type;
  bool hasCancel;
};

INT_PTR boxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      SetWindowLongPtrA(hwnd, DWLP_USER, lParam);
      const auto* p = reinterpret_cast<const BoxParams*>(lParam);
      const UINT icon = p->type & MB_ICONMASK;
      if (icon) {
        LPCSTR name = icon == MB_ICONHAND ? IDI_HAND : icon == MB_ICONQUESTION ? IDI_QUESTION
                      : icon == MB_ICONEXCLAMATION ? IDI_EXCLAMATION : IDI_ASTERISK;
        SendDlgItemMessageW(hwnd, 20, STM_SETICON, reinterpret_cast<WPARAM>(LoadIconA(nullptr, name)), 0);
      }
      if (p->type & MB_ICONMASK) MessageBeep(p->type & MB_ICONMASK);
      return TRUE;
    }
    case WM_COMMAND: {
      const auto* p = reinterpret_cast<const BoxParams*>(GetWindowLongPtrA(hwnd, DWLP_USER));
      int id = LOWORD(wParam);
      if (id == IDCANCEL && !p->hasCancel) {
        // Escape closes a box with one OK button; boxes without Cancel otherwise stay.
        if ((p->type & MB_TYPEMASK) != MB_OK) return TRUE;
        id = IDOK;
      }
      if (id >= IDOK && id <= IDNO) EndDialog(hwnd, id);
      return TRUE;
    }
    default: return FALSE;
  }
}

int messageBox(HWND owner, const std::u16string& text, const std::u16string& caption, UINT type) {
  // Measure the text in dialog units of the default font.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  // The text wraps within five eighths of the work area's width, as wide as it needs.
  RECT work{0, 0, 800, 600};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  RECT r{0, 0, static_cast<LONG>(std::max(200L, static_cast<long>(work.right - work.left) * 5 / 8)), 0};
  DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  const LONG units = GetDialogBaseUnits();
  const int ux = std::max(1, static_cast<int>(LOWORD(static_cast<uintptr_t>(units))));
  const int uy = std::max(1, static_cast<int>(HIWORD(static_cast<uintptr_t>(units))));
  const int textW = r.right * 4 / ux + 2, textH = r.bottom * 8 / uy + 2;
  const auto buttons = buttonsOf(type);
  const bool icon = type & MB_ICONMASK;
  const int left = icon ? 36 : 8;
  const int buttonsW = static_cast<int>(buttons.size()) * 54 - 4;
  const int width = std::max(left + textW + 8, buttonsW + 16);
  const int textBottom = std::max(8 + textH, icon ? 28 : 0);
  const int height = textBottom + 8 + 14 + 8;

  ctl::DialogTemplateData t;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT;
  t.cx = static_cast<SHORT>(width);
  t.cy = static_cast<SHORT>(height);
  t.title = caption;
  t.pointSize = 8;
  t.face = u"MS Shell Dlg";
  if (icon) {
    ctl::DialogItemTemplate it;
    it.style = WS_CHILD | WS_VISIBLE | SS_ICON;
    it.x = 8;
    it.y = 8;
    it.cx = 21;
    it.cy = 20;
    it.id = 20;
    it.className.isOrdinal = true;
    it.className.ordinal = 0x82;
    t.items.push_back(it);
  }
  ctl::DialogItemTemplate label;
  label.style = WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX;
  label.x = static_cast<SHORT>(left);
  label.y = 8;
  label.cx = static_cast<SHORT>(textW);
  label.cy = static_cast<SHORT>(textH);
  label.id = 0xFFFF;
  label.className.isOrdinal = true;
  label.className.ordinal = 0x82;
  label.text.text = text;
  t.items.push_back(label);
  const size_t def = std::min<size_t>((type & MB_DEFMASK) >> 8, buttons.size() - 1);
  int x = (width - buttonsW) / 2;
  bool hasCancel = false;
  for (size_t i = 0; i < buttons.size(); ++i) {
    ctl::DialogItemTemplate b;
    b.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) | (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    b.x = static_cast<SHORT>(x);
    b.y = static_cast<SHORT>(textBottom + 8);
    b.cx = 50;
    b.cy = 14;
    b.id = static_cast<DWORD>(buttons[i].id);
    b.className.isOrdinal = true;
    b.className.ordinal = 0x80;
    b.text.text = buttons[i].text;
    t.items.push_back(b);
    hasCancel = hasCancel || buttons[i].id == IDCANCEL;
    x += 54;
  }
  // The default button goes first in the tab order's start: the dialog gives
  // the focus to the first tab stop, so move it to the default one after init.
  const std::vector<uint8_t> bytes = ctl::writeDialogTemplate(t);
  BoxParams params{type, hasCancel};
  struct Focus {
    static INT_PTR proc(HWND h, UINT m, WPARAM w, LPARAM l) {
      const INT_PTR r = boxProc(h, m, w, l);
      if (m == WM_INITDIALOG) {
        const auto* p = reinterpret_cast<const BoxParams*>(l);
        const auto bs = buttonsOf(p->type);
        const size_t d = std::min<size_t>((p->type & MB_DEFMASK) >> 8, bs.size() - 1);
        SetFocus(GetDlgItem(h, bs[d].id));
        SendMessageW(h, DM_SETDEFID, static_cast<WPARAM>(bs[d].id), 0);
        return FALSE;
      }
      return r;
    }
  };
  const INT_PTR answer = DialogBoxIndirectParamW(nullptr, reinterpret_cast<const DLGTEMPLATE*>(bytes.data()), owner,
                                            Focus::proc, reinterpret_cast<LPARAM>(&params));
  return answer < 0 ? 0 : static_cast<int>(answer);
}

}  // namespace

int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  return messageBox(owner, text ? text : u"", caption ? caption : u"Error", type);
}

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  return messageBox(owner, ctl::widen(text ? text : ""), ctl::widen(caption ? caption : "Error"), type);
}
