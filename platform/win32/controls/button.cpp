// BUTTON: push buttons, check boxes, 3-state boxes, radio buttons, group boxes
// and owner-drawn buttons.
#include "platform/win32/controls/button.h"

#include "platform/win32/controls/control_base.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/draw_text.h"
#include "platform/win32/controls/owner_draw.h"
#include "platform/win32/fonts/fonts.h"

namespace ctl {
namespace {

class Button : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_GETDLGCODE: return dialogCode();
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case WM_SETTEXT: {
        LRESULT r = DefWindowProcW(hwnd_, msg, wParam, lParam);
        redraw();
        return r;
      }
      case WM_NCHITTEST:
        // A group's frame lets the mouse through to the controls inside it.
        if (type() == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProcW(hwnd_, msg, wParam, lParam);
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
        if (type() == BS_GROUPBOX) return 0;
        SetFocus(hwnd_);
        SetCapture(hwnd_);
        setPushed(true);
        return 0;
      case WM_MOUSEMOVE:
        if (GetCapture() == hwnd_) setPushed(inside(lParam));
        return 0;
      case WM_LBUTTONUP: {
        if (GetCapture() != hwnd_) return 0;
        // Letting the capture go tells this button it lost it (which lifts
        // the push): whether the press ends inside is known before.
        const bool clicked = pushed_ && inside(lParam);
        ReleaseCapture();
        setPushed(false);
        if (clicked) click();
        return 0;
      }
      case WM_CAPTURECHANGED:
        if (pushed_) setPushed(false);
        return 0;
      case WM_KEYDOWN:
        if (wParam == VK_SPACE && type() != BS_GROUPBOX) setPushed(true);
        return 0;
      case WM_KEYUP:
        if (wParam == VK_SPACE && pushed_) {
          setPushed(false);
          click();
        }
        return 0;
      case WM_SETFOCUS:
      case WM_KILLFOCUS:
        if (msg == WM_KILLFOCUS && pushed_) setPushed(false);
        redraw();
        return 0;
      case BM_GETCHECK: return isCheckable() ? static_cast<LRESULT>(check_) : 0;
      case BM_SETCHECK: {
        if (!isCheckable()) return 0;
        WPARAM v = wParam;
        if (v == BST_INDETERMINATE && type() != BS_3STATE && type() != BS_AUTO3STATE) v = BST_CHECKED;
        if (v > BST_INDETERMINATE) v = BST_CHECKED;
        if (check_ != v) {
          check_ = v;
          redraw();
        }
        // A radio button that gets checked is a tab stop; its siblings are not.
        if (isRadio()) {
          DWORD s = style();
          SetWindowLongPtrW(hwnd_, GWL_STYLE, v ? (s | WS_TABSTOP) : (s & ~WS_TABSTOP));
        }
        return 0;
      }
      case BM_GETSTATE:
        return static_cast<LRESULT>(check_ | (pushed_ ? BST_PUSHED : 0) | (focused() ? BST_FOCUS : 0));
      case BM_SETSTATE: setPushed(wParam != 0); return 0;
      case BM_SETSTYLE: {
        const DWORD s = (style() & ~BS_TYPEMASK) | (static_cast<DWORD>(wParam) & 0xFFFF);
        SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(s));
        if (LOWORD(static_cast<uintptr_t>(lParam))) redraw();
        return 0;
      }
      case BM_CLICK:
        if (!enabled()) return 0;
        click();
        return 0;
      case BM_SETIMAGE: {
        HANDLE old = image_;
        image_ = reinterpret_cast<HANDLE>(lParam);
        redraw();
        return reinterpret_cast<LRESULT>(old);
      }
      case BM_GETIMAGE: return reinterpret_cast<LRESULT>(image_);
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  DWORD type() const { return style() & BS_TYPEMASK; }
  bool isRadio() const { return type() == BS_RADIOBUTTON || type() == BS_AUTORADIOBUTTON; }
  bool isCheckable() const {
    const DWORD t = type();
    return t == BS_CHECKBOX || t == BS_AUTOCHECKBOX || t == BS_3STATE || t == BS_AUTO3STATE || isRadio();
  }
  bool isPush() const { return type() == BS_PUSHBUTTON || type() == BS_DEFPUSHBUTTON || type() == BS_USERBUTTON; }

  bool inside(LPARAM lp) const {
    RECT r = client();
    POINT p{GET_X_LPARAM(lp), GET_Y_LPARAM(lp)};
    return PtInRect(&r, p);
  }

  void setPushed(bool on) {
    if (pushed_ == on) return;
    pushed_ = on;
    redraw();
  }

  LRESULT dialogCode() const {
    switch (type()) {
      case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
      case BS_PUSHBUTTON:
      case BS_USERBUTTON:
      case BS_OWNERDRAW: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
      case BS_RADIOBUTTON:
      case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
      case BS_GROUPBOX: return DLGC_STATIC;
      default: return DLGC_BUTTON;
    }
  }

  // The click of the user: auto boxes change state first, then BN_CLICKED.
  void click() {
    switch (type()) {
      case BS_AUTOCHECKBOX: handle(BM_SETCHECK, check_ ? BST_UNCHECKED : BST_CHECKED, 0); break;
      case BS_AUTO3STATE: handle(BM_SETCHECK, (check_ + 1) % 3, 0); break;
      case BS_AUTORADIOBUTTON: checkInGroup(); break;
      default: break;
    }
    notify(BN_CLICKED);
  }

  // Checks this radio button and unchecks the other auto radio buttons of its group.
  void checkInGroup() {
    HWND p = parent();
    handle(BM_SETCHECK, BST_CHECKED, 0);
    if (!p) return;
    HWND first = hwnd_;
    // Back to the first control of the group (the one with WS_GROUP), then forward to the next group.
    while (!(GetWindowLongPtrW(first, GWL_STYLE) & WS_GROUP)) {
      HWND prev = GetWindow(first, GW_HWNDPREV);
      if (!prev) break;
      first = prev;
    }
    for (HWND h = first; h; h = GetWindow(h, GW_HWNDNEXT)) {
      if (h != first && (GetWindowLongPtrW(h, GWL_STYLE) & WS_GROUP)) break;
      if (h == hwnd_) continue;
      if ((SendMessageW(h, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON) &&
          (GetWindowLongPtrW(h, GWL_STYLE) & BS_TYPEMASK) == BS_AUTORADIOBUTTON)
        SendMessageW(h, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }

  std::u16string text() const {
    const int n = GetWindowTextLengthW(hwnd_);
    std::u16string t(static_cast<size_t>(n) + 1, u'\0');
    GetWindowTextW(hwnd_, t.data(), n + 1);
    t.resize(static_cast<size_t>(n));
    return t;
  }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    HGDIOBJ oldFont = SelectObject(dc, font());
    RECT r = client();
    if (type() == BS_OWNERDRAW) {
      drawOwner(dc, r);
    } else {
      HBRUSH bg = colorBrush(dc, WM_CTLCOLORBTN);
      if (type() != BS_GROUPBOX) FillRect(dc, &r, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      if (isPush() || (style() & BS_PUSHLIKE)) drawPush(dc, r);
      else if (type() == BS_GROUPBOX) drawGroup(dc, r, bg);
      else drawCheck(dc, r);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  void drawOwner(HDC dc, const RECT& r) {
    DRAWITEMSTRUCT di{};
    di.CtlType = ODT_BUTTON;
    di.CtlID = static_cast<UINT>(id());
    di.itemAction = ODA_DRAWENTIRE;
    di.itemState = (pushed_ ? ODS_SELECTED : 0) | (focused() ? ODS_FOCUS : 0) | (enabled() ? 0 : ODS_DISABLED);
    di.hwndItem = hwnd_;
    di.hDC = dc;
    di.rcItem = r;
    if (HWND p = parent()) SendMessageW(p, WM_DRAWITEM, di.CtlID, reinterpret_cast<LPARAM>(&di));
  }

  void drawPush(HDC dc, RECT r) {
    const bool def = type() == BS_DEFPUSHBUTTON;
    const bool down = pushed_ || ((style() & BS_PUSHLIKE) && check_);
    if (def) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
      InflateRect(&r, -1, -1);
    }
    if (down) {
      FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    } else {
      DrawEdge(dc, &r, EDGE_RAISED, BF_RECT);
    }
    RECT t = r;
    if (down) OffsetRect(&t, 1, 1);
    std::u16string s = text();
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    if (focused()) {
      RECT f = r;
      InflateRect(&f, -3, -3);
      DrawFocusRect(dc, &f);
    }
  }

  void drawGroup(HDC dc, RECT r, HBRUSH bg) {
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    RECT frame = r;
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    std::u16string s = text();
    if (s.empty()) return;
    RECT t{r.left + 8, r.top, r.right - 8, r.top + tm.tmHeight};
    RECT m = t;
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &m, DT_SINGLELINE | DT_CALCRECT);
    m.left -= 2;
    m.right += 2;
    FillRect(dc, &m, bg ? bg : GetSysColorBrush(COLOR_BTNFACE));
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE);
  }

  void drawCheck(HDC dc, RECT r) {
    constexpr int kBox = 13;
    const bool leftText = style() & BS_LEFTTEXT;
    const int top = r.top + (r.bottom - r.top - kBox) / 2;
    RECT box{leftText ? r.right - kBox : r.left, top, 0, top + kBox};
    box.right = box.left + kBox;
    if (isRadio()) {
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(BLACK_PEN));
      HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(pushed_ ? COLOR_BTNFACE : COLOR_WINDOW));
      Ellipse(dc, box.left, box.top, box.right, box.bottom);
      if (check_) {
        SelectObject(dc, GetSysColorBrush(COLOR_WINDOWTEXT));
        Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
      }
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
    } else {
      RECT in = box;
      DrawEdge(dc, &in, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillRect(dc, &in, GetSysColorBrush((pushed_ || check_ == BST_INDETERMINATE) ? COLOR_BTNFACE : COLOR_WINDOW));
      if (check_) {
        HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(check_ == BST_INDETERMINATE ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        HGDIOBJ old = SelectObject(dc, pen);
        for (int d = 0; d < 3; ++d) {
          MoveToEx(dc, in.left + 1, in.top + 3 + d, nullptr);
          LineTo(dc, in.left + 3, in.top + 5 + d);
          LineTo(dc, in.left + 8, in.top + d);
        }
        SelectObject(dc, old);
        DeleteObject(pen);
      }
    }
    RECT t = r;
    if (leftText) t.right = box.left - 4;
    else t.left = box.right + 4;
    std::u16string s = text();
    DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_VCENTER | DT_SINGLELINE);
    if (focused() && !s.empty()) {
      RECT f = t;
      DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &f, DT_SINGLELINE | DT_CALCRECT);
      const int h = f.bottom - f.top;
      f.top = t.top + (t.bottom - t.top - h) / 2;
      f.bottom = f.top + h;
      InflateRect(&f, 1, 1);
      DrawFocusRect(dc, &f);
    }
  }

  WPARAM check_ = BST_UNCHECKED;
  bool pushed_ = false;
  HANDLE image_ = nullptr;
};

}  // namespace

void registerButtonClass() { registerControlClass("Button", controlProc<Button>, CS_DBLCLKS, nullptr, -1); }

}  // namespace ctl
