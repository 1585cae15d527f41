// COMBOBOX: simple, drop-down and drop-down-list combo boxes, owner-drawn or
// not, over an EDIT child and a list (a child, or a pop-up while dropped).
#include "platform/win32/controls/combobox.h"

#include <algorithm>

#include "platform/win32/controls/control_base.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/draw_text.h"
#include "platform/win32/controls/listbox.h"
#include "platform/win32/controls/owner_draw.h"

namespace ctl {
namespace {

constexpr int kEditId = 1001;
constexpr int kListId = 1000;

class ComboBox : public Control {
 public:
  using Control::Control;

  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_CREATE: return create(reinterpret_cast<CREATESTRUCTW*>(lParam));
      case WM_DESTROY:
        if (list_ && kind() != CBS_SIMPLE) DestroyWindow(listWnd_);
        return 0;
      case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS | (dropped_ ? DLGC_WANTMESSAGE : 0);
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case WM_SETFOCUS:
        if (edit_) SetFocus(edit_);
        redraw();
        notify(CBN_SETFOCUS);
        return 0;
      case WM_KILLFOCUS:
        if (dropped_ && reinterpret_cast<HWND>(wParam) != listWnd_) closeUp(false);
        redraw();
        if (reinterpret_cast<HWND>(wParam) != edit_) notify(CBN_KILLFOCUS);
        return 0;
      case WM_LBUTTONDOWN:
        SetFocus(hwnd_);
        if (kind() != CBS_SIMPLE) dropped_ ? closeUp(false) : dropDown();
        return 0;
      case WM_KEYDOWN: return onKey(static_cast<int>(wParam));
      case WM_SYSKEYDOWN:
        if ((wParam == VK_DOWN || wParam == VK_UP) && kind() != CBS_SIMPLE) {
          dropped_ ? closeUp(true) : dropDown();
          return 0;
        }
        return DefWindowProcW(hwnd_, msg, wParam, lParam);
      case WM_CHAR:
        if (edit_) return SendMessageW(edit_, msg, wParam, lParam);
        return list_->handle(msg, wParam, lParam), pickFromList(true), 0;
      case WM_COMMAND: return fromChild(HIWORD(wParam), reinterpret_cast<HWND>(lParam));
      case WM_SETTEXT: {
        std::u16string t = textArg(lParam, true);
        if (edit_) return SetWindowTextW(edit_, t.c_str());
        const int hit = list_->find(-1, t, true);
        setSel(hit, false);
        return hit >= 0 ? TRUE : CB_ERR;
      }
      case WM_GETTEXT: return textOut(text(), lParam, static_cast<long>(wParam), true);
      case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text().size());
      case WM_SETFONT:
        Control::handle(msg, wParam, lParam);
        if (edit_) SendMessageW(edit_, msg, wParam, lParam);
        SendMessageW(listWnd_, msg, wParam, lParam);
        return 0;
      case WM_ENABLE:
        if (edit_) EnableWindow(edit_, wParam != 0);
        redraw();
        return 0;
      case WM_SIZE: layout(); return 0;

      // ---- list messages, passed on in the caller's form -----------------------------------
      case CB_ADDSTRING: return list_->handle(LB_ADDSTRING, wParam, lParam);
      case CB_INSERTSTRING: return list_->handle(LB_INSERTSTRING, wParam, lParam);
      case CB_DELETESTRING: {
        LRESULT r = list_->handle(LB_DELETESTRING, wParam, lParam);
        redraw();
        return r;
      }
      case CB_RESETCONTENT:
        list_->handle(LB_RESETCONTENT, 0, 0);
        if (edit_) SetWindowTextW(edit_, u"");
        redraw();
        return CB_OKAY;
      case CB_GETCOUNT: return list_->count();
      case CB_GETLBTEXT: return list_->handle(LB_GETTEXT, wParam, lParam);
      case CB_GETLBTEXTLEN: return list_->handle(LB_GETTEXTLEN, wParam, lParam);
      case CB_GETITEMDATA: return list_->handle(LB_GETITEMDATA, wParam, lParam);
      case CB_SETITEMDATA: return list_->handle(LB_SETITEMDATA, wParam, lParam);
      case CB_FINDSTRING: return list_->handle(LB_FINDSTRING, wParam, lParam);
      case CB_FINDSTRINGEXACT: return list_->handle(LB_FINDSTRINGEXACT, wParam, lParam);
      case CB_SELECTSTRING: {
        const int hit = static_cast<int>(list_->handle(LB_FINDSTRING, wParam, lParam));
        if (hit >= 0) setSel(hit, false);
        return hit;
      }
      case CB_SETCURSEL: {
        const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
        setSel(i, false);
        return (i >= 0 && i < list_->count()) ? i : CB_ERR;
      }
      case CB_GETCURSEL: return list_->current();
      case CB_SHOWDROPDOWN:
        if (kind() == CBS_SIMPLE) return TRUE;
        if (wParam && !dropped_) dropDown();
        else if (!wParam && dropped_) closeUp(false);
        return TRUE;
      case CB_GETDROPPEDSTATE: return dropped_ ? TRUE : FALSE;
      case CB_GETDROPPEDWIDTH: return std::max(droppedWidth_, width());
      case CB_SETDROPPEDWIDTH: {
        const int w = static_cast<int>(static_cast<INT_PTR>(wParam));
        if (w < 0) return CB_ERR;
        droppedWidth_ = w;
        return std::max(droppedWidth_, width());
      }
      case CB_GETDROPPEDCONTROLRECT: {
        if (!lParam) return CB_ERR;
        RECT r;
        GetWindowRect(hwnd_, &r);
        r.right = r.left + std::max(droppedWidth_, width());
        r.bottom = r.top + droppedHeight_;
        *reinterpret_cast<RECT*>(lParam) = r;
        return TRUE;
      }
      case CB_SETITEMHEIGHT: {
        const int h = LOWORD(static_cast<uintptr_t>(lParam));
        if (h <= 0 || h > 255) return CB_ERR;
        if (static_cast<INT_PTR>(wParam) == -1) {
          fieldHeight_ = h;
          fitHeight();
          return 0;
        }
        return list_->handle(LB_SETITEMHEIGHT, wParam, lParam);
      }
      case CB_GETITEMHEIGHT:
        if (static_cast<INT_PTR>(wParam) == -1) return fieldHeight_;
        return list_->itemHeightAt(static_cast<int>(wParam));
      case CB_LIMITTEXT: return edit_ ? SendMessageW(edit_, EM_LIMITTEXT, wParam, 0) , TRUE : TRUE;
      case CB_GETEDITSEL:
        if (!edit_) return CB_ERR;
        return SendMessageW(edit_, EM_GETSEL, wParam, lParam);
      case CB_SETEDITSEL:
        if (!edit_) return CB_ERR;
        SendMessageW(edit_, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)))),
                     static_cast<LPARAM>(static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)))));
        return TRUE;
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  DWORD kind() const { return style() & 3; }
  bool ownerDraw() const { return style() & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE); }
  int width() const {
    RECT r;
    GetWindowRect(hwnd_, &r);
    return r.right - r.left;
  }
  int buttonWidth() const { return kind() == CBS_SIMPLE ? 0 : GetSystemMetrics(SM_CXVSCROLL); }

  LRESULT create(CREATESTRUCTW* cs) {
    if (!cs) return -1;
    const DWORD s = style();
    // Scroll bars asked of a combo box belong to its list.
    if (s & (WS_VSCROLL | WS_HSCROLL)) {
      SetWindowLongPtrW(hwnd_, GWL_STYLE, static_cast<LONG_PTR>(s & ~(WS_VSCROLL | WS_HSCROLL)));
      SetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    }
    droppedHeight_ = cs->cy;
    ListBox::Owner o;
    o.notify = hwnd_;
    o.item = hwnd_;
    o.ctlType = ODT_COMBOBOX;
    o.ctlId = id();
    o.styleBits = (s & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) | ((s & CBS_HASSTRINGS) ? LBS_HASSTRINGS : 0) |
                  ((s & CBS_SORT) ? LBS_SORT : 0);
    o.comboList = kind() != CBS_SIMPLE;
    if (kind() == CBS_SIMPLE) {
      listWnd_ = CreateWindowExW(0, u"ComboLBox", u"", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0, 0,
                                 cs->cx, cs->cy, hwnd_, reinterpret_cast<HMENU>(kListId), cs->hInstance, nullptr);
    } else {
      listWnd_ = CreateWindowExW(WS_EX_TOOLWINDOW, u"ComboLBox", u"", WS_POPUP | WS_BORDER | WS_VSCROLL | LBS_NOTIFY, 0,
                                 0, cs->cx, cs->cy, hwnd_, nullptr, cs->hInstance, nullptr);
    }
    list_ = static_cast<ListBox*>(controlOf(listWnd_));
    if (!list_) return -1;
    list_->setOwner(o);
    if (ownerDraw()) {
      MEASUREITEMSTRUCT mi{ODT_COMBOBOX, static_cast<UINT>(id()), static_cast<UINT>(-1), 0,
                           static_cast<UINT>(list_->itemHeightAt(0)), 0};
      if (HWND p = parent()) SendMessageW(p, WM_MEASUREITEM, mi.CtlID, reinterpret_cast<LPARAM>(&mi));
      fieldHeight_ = std::max<int>(1, static_cast<int>(mi.itemHeight));
    } else {
      fieldHeight_ = list_->itemHeightAt(0);
    }
    if (kind() != CBS_DROPDOWNLIST) {
      edit_ = CreateWindowExW(0, u"Edit", cs->lpszName && !IS_INTRESOURCE(cs->lpszName) ? cs->lpszName : u"",
                              WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 0, 0, 10, 10, hwnd_,
                              reinterpret_cast<HMENU>(kEditId), cs->hInstance, nullptr);
    }
    fitHeight();
    return 0;
  }

  // Drop-down kinds are as tall as their selection field; the template's height is the dropped list's.
  void fitHeight() {
    RECT r;
    GetWindowRect(hwnd_, &r);
    POINT p{r.left, r.top};
    if (HWND par = GetParent(hwnd_); par && (style() & WS_CHILD)) ScreenToClient(par, &p);
    if (kind() != CBS_SIMPLE)
      SetWindowPos(hwnd_, nullptr, 0, 0, r.right - r.left, fieldHeight_ + 6,
                   SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    layout();
  }

  void layout() {
    const RECT c = client();
    const int fh = fieldHeight_ + 6;
    if (edit_) MoveWindow(edit_, 3, 3, std::max(0, c.right - buttonWidth() - 5), fieldHeight_, TRUE);
    if (kind() == CBS_SIMPLE && listWnd_) MoveWindow(listWnd_, 0, fh, c.right, std::max(0, c.bottom - fh), TRUE);
    redraw();
  }

  std::u16string text() const {
    if (edit_) {
      const int n = GetWindowTextLengthW(edit_);
      std::u16string t(static_cast<size_t>(n) + 1, u'\0');
      GetWindowTextW(edit_, t.data(), n + 1);
      t.resize(static_cast<size_t>(n));
      return t;
    }
    const int cur = list_->current();
    return cur >= 0 ? list_->textAt(cur) : std::u16string();
  }

  void setSel(int i, bool user) {
    const int old = list_->current();
    list_->select(i, false);
    if (edit_) {
      const std::u16string t = list_->current() >= 0 ? list_->textAt(list_->current()) : u"";
      SetWindowTextW(edit_, t.c_str());
      SendMessageW(edit_, EM_SETSEL, 0, -1);
    }
    redraw();
    if (user && old != list_->current()) notify(CBN_SELCHANGE);
  }

  void pickFromList(bool user) {
    (void)user;
    setSel(list_->current(), false);
  }

  void dropDown() {
    if (dropped_) return;
    notify(CBN_DROPDOWN);
    RECT r;
    GetWindowRect(hwnd_, &r);
    const int listH = std::clamp(list_->totalHeight() + 2, list_->itemHeightAt(0) + 2,
                                 std::max(droppedHeight_ - (r.bottom - r.top), list_->itemHeightAt(0) + 2));
    SetWindowPos(listWnd_, HWND_TOP, r.left, r.bottom, std::max(droppedWidth_, r.right - r.left), listH,
                 SWP_SHOWWINDOW | SWP_NOACTIVATE);
    selAtDrop_ = list_->current();
    dropped_ = true;
    SetCapture(listWnd_);
    redraw();
  }

  void closeUp(bool accept) {
    if (!dropped_) return;
    dropped_ = false;
    if (GetCapture() == listWnd_) ReleaseCapture();
    ShowWindow(listWnd_, SW_HIDE);
    notify(CBN_CLOSEUP);
    if (accept) {
      setSel(list_->current(), false);
      if (selAtDrop_ != list_->current()) notify(CBN_SELCHANGE);
      notify(CBN_SELENDOK);
    } else {
      list_->select(selAtDrop_, false);
      notify(CBN_SELENDCANCEL);
    }
    redraw();
  }

  LRESULT fromChild(WORD code, HWND child) {
    if (child == edit_) {
      if (code == EN_CHANGE) notify(CBN_EDITCHANGE);
      else if (code == EN_UPDATE) notify(CBN_EDITUPDATE);
      else if (code == EN_SETFOCUS) notify(CBN_SETFOCUS);
      else if (code == EN_KILLFOCUS && GetFocus() != hwnd_) notify(CBN_KILLFOCUS);
      return 0;
    }
    if (child == listWnd_) {
      if (code == LBN_SELCHANGE) {
        if (kind() == CBS_SIMPLE) {
          setSel(list_->current(), false);
          notify(CBN_SELCHANGE);
        } else {
          redraw();
        }
      } else if (code == LBN_DBLCLK) {
        notify(CBN_DBLCLK);
      } else if (code == kListCloseUp) {
        closeUp(true);
      } else if (code == kListCloseCancel) {
        closeUp(false);
      }
    }
    return 0;
  }

  LRESULT onKey(int vk) {
    if (vk == VK_F4 && kind() != CBS_SIMPLE) {
      dropped_ ? closeUp(true) : dropDown();
      return 0;
    }
    if (dropped_) {
      if (vk == VK_RETURN) return closeUp(true), 0;
      if (vk == VK_ESCAPE) return closeUp(false), 0;
      list_->handle(WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
      return 0;
    }
    if (vk == VK_UP || vk == VK_DOWN || vk == VK_HOME || vk == VK_END || vk == VK_PRIOR || vk == VK_NEXT) {
      const int old = list_->current();
      list_->handle(WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
      const int now = list_->current();
      list_->select(old, false);
      setSel(now, true);
    }
    return 0;
  }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    HGDIOBJ oldFont = SelectObject(dc, font());
    RECT c = client();
    HBRUSH bg = colorBrush(dc, kind() == CBS_DROPDOWNLIST ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
    if (kind() == CBS_SIMPLE) {
      FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
      RECT f{0, 0, c.right, fieldHeight_ + 6};
      DrawEdge(dc, &f, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillRect(dc, &f, bg);
    } else {
      RECT f = c;
      DrawEdge(dc, &f, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
      FillRect(dc, &f, bg);
      RECT b{f.right - buttonWidth(), f.top, f.right, f.bottom};
      DrawEdge(dc, &b, dropped_ ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
      const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
      POINT tri[3] = {{cx - 4, cy - 2}, {cx + 4, cy - 2}, {cx, cy + 2}};
      HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled() ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
      HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
      Polygon(dc, tri, 3);
      SelectObject(dc, oldPen);
      SelectObject(dc, oldBrush);
      if (kind() == CBS_DROPDOWNLIST) {
        RECT item{f.left + 1, f.top + 1, b.left - 1, f.bottom - 1};
        const int cur = list_->current();
        const bool sel = focused() && !dropped_;
        if (ownerDraw()) {
          list_->drawItem(dc, cur, item, ODA_DRAWENTIRE,
                          ODS_COMBOBOXEDIT | (sel ? ODS_SELECTED | ODS_FOCUS : 0) | (enabled() ? 0 : ODS_DISABLED));
        } else {
          if (sel) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
          SetBkMode(dc, TRANSPARENT);
          SetTextColor(dc, GetSysColor(sel ? COLOR_HIGHLIGHTTEXT : (enabled() ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT)));
          if (cur >= 0) {
            RECT t = item;
            t.left += 2;
            const std::u16string& s = list_->textAt(cur);
            DrawTextW(dc, s.c_str(), static_cast<int>(s.size()), &t, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
          }
          if (sel) DrawFocusRect(dc, &item);
        }
      }
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  HWND edit_ = nullptr;
  HWND listWnd_ = nullptr;
  ListBox* list_ = nullptr;
  bool dropped_ = false;
  int droppedHeight_ = 100;
  int droppedWidth_ = 0;
  int fieldHeight_ = 16;
  int selAtDrop_ = -1;
};

}  // namespace

void registerComboBoxClass() { registerControlClass("ComboBox", controlProc<ComboBox>, CS_DBLCLKS, nullptr, -1); }

}  // namespace ctl
