// Tab control, up-down control, tooltips and progress bar.
#include "platform/win32/controls/common_controls.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/win32/controls/control_base.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_text.h"
#include "platform/win32/controls/controls_init.h"
#include "platform/win32/controls/draw_text.h"
#include "platform/win32/controls/scroll_api.h"
#include "platform/win32/fonts/fonts.h"

namespace ctl {
namespace {

LRESULT sendNotify(HWND from, UINT code, NMHDR* hdr) {
  hdr->hwndFrom = from;
  hdr->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(from));
  hdr->code = code;
  HWND p = GetParent(from);
  return p ? SendMessageW(p, WM_NOTIFY, hdr->idFrom, reinterpret_cast<LPARAM>(hdr)) : 0;
}

// ---- tab control ----------------------------------------------------------------------------
class TabControl : public Control {
 public:
  using Control::Control;
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    const int i = static_cast<int>(static_cast<INT_PTR>(wParam));
    switch (msg) {
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case WM_LBUTTONDOWN: {
        const int hit = hitTest(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        if (hit >= 0 && hit != cur_) {
          NMHDR h{};
          if (!sendNotify(hwnd_, TCN_SELCHANGING, &h)) {
            cur_ = hit;
            redraw();
            sendNotify(hwnd_, TCN_SELCHANGE, &h);
          }
        }
        return 0;
      }
      case TCM_GETITEMCOUNT: return static_cast<LRESULT>(items_.size());
      case TCM_INSERTITEMA:
      case TCM_INSERTITEMW: {
        if (!lParam || i < 0) return -1;
        Item it;
        apply(it, lParam, msg == TCM_INSERTITEMW);
        const int at = std::min(i, static_cast<int>(items_.size()));
        items_.insert(items_.begin() + at, it);
        if (cur_ < 0) cur_ = 0;
        else if (cur_ >= at && items_.size() > 1) ++cur_;
        redraw();
        return at;
      }
      case TCM_SETITEMA:
      case TCM_SETITEMW:
        if (!valid(i) || !lParam) return FALSE;
        apply(items_[static_cast<size_t>(i)], lParam, msg == TCM_SETITEMW);
        redraw();
        return TRUE;
      case TCM_GETITEMA:
      case TCM_GETITEMW: {
        if (!valid(i) || !lParam) return FALSE;
        const Item& it = items_[static_cast<size_t>(i)];
        if (msg == TCM_GETITEMW) read<TCITEMW>(it, lParam, true);
        else read<TCITEMA>(it, lParam, false);
        return TRUE;
      }
      case TCM_DELETEITEM:
        if (!valid(i)) return FALSE;
        items_.erase(items_.begin() + i);
        if (cur_ >= static_cast<int>(items_.size())) cur_ = static_cast<int>(items_.size()) - 1;
        redraw();
        return TRUE;
      case TCM_DELETEALLITEMS:
        items_.clear();
        cur_ = -1;
        redraw();
        return TRUE;
      case TCM_GETCURSEL: return cur_;
      case TCM_SETCURSEL: {
        if (!valid(i)) return -1;
        const int old = cur_;
        cur_ = i;
        redraw();
        return old;
      }
      case TCM_GETCURFOCUS: return cur_;
      case TCM_SETCURFOCUS:
        if (valid(i)) cur_ = i, redraw();
        return 0;
      case TCM_GETITEMRECT:
        if (!valid(i) || !lParam) return FALSE;
        *reinterpret_cast<RECT*>(lParam) = itemRect(i);
        return TRUE;
      case TCM_HITTEST: {
        auto* info = reinterpret_cast<TCHITTESTINFO*>(lParam);
        if (!info) return -1;
        const int hit = hitTest(info->pt);
        info->flags = hit < 0 ? TCHT_NOWHERE : TCHT_ONITEMLABEL;
        return hit;
      }
      case TCM_ADJUSTRECT: {
        auto* r = reinterpret_cast<RECT*>(lParam);
        if (!r) return 0;
        const int h = tabHeight();
        if (wParam) {
          r->top -= h;
          InflateRect(r, 2, 2);
        } else {
          r->top += h;
          InflateRect(r, -2, -2);
        }
        return 0;
      }
      case TCM_SETPADDING:
        padX_ = LOWORD(static_cast<uintptr_t>(lParam));
        padY_ = HIWORD(static_cast<uintptr_t>(lParam));
        redraw();
        return 0;
      case TCM_SETMINTABWIDTH: {
        const int old = minWidth_;
        minWidth_ = static_cast<int>(lParam) < 0 ? 42 : static_cast<int>(lParam);
        redraw();
        return old;
      }
      case TCM_SETITEMSIZE: {
        const LRESULT old = MAKELONG(static_cast<WORD>(fixedW_), static_cast<WORD>(tabHeight()));
        fixedW_ = LOWORD(static_cast<uintptr_t>(lParam));
        fixedH_ = HIWORD(static_cast<uintptr_t>(lParam));
        redraw();
        return old;
      }
      case TCM_GETROWCOUNT: return 1;
      default: return Control::handle(msg, wParam, lParam);
    }
  }

  bool setText(int i, const std::u16string& t) {
    if (!valid(i)) return false;
    items_[static_cast<size_t>(i)].text = t;
    redraw();
    return true;
  }

 private:
  struct Item {
    std::u16string text;
    int image = -1;
    LPARAM param = 0;
  };
  bool valid(int i) const { return i >= 0 && i < static_cast<int>(items_.size()); }

  void apply(Item& it, LPARAM lp, bool wide) {
    const auto* a = reinterpret_cast<const TCITEMA*>(lp);
    if ((a->mask & TCIF_TEXT) && a->pszText)
      it.text = wide ? std::u16string(reinterpret_cast<const TCITEMW*>(lp)->pszText) : widen(a->pszText);
    if (a->mask & TCIF_IMAGE) it.image = a->iImage;
    if (a->mask & TCIF_PARAM) it.param = a->lParam;
  }

  template <class T>
  void read(const Item& it, LPARAM lp, bool wide) const {
    auto* t = reinterpret_cast<T*>(lp);
    if ((t->mask & TCIF_TEXT) && t->pszText && t->cchTextMax > 0)
      textOut(it.text, reinterpret_cast<LPARAM>(t->pszText), t->cchTextMax, wide);
    if (t->mask & TCIF_IMAGE) t->iImage = it.image;
    if (t->mask & TCIF_PARAM) t->lParam = it.param;
  }

  int tabHeight() const {
    if (fixedH_) return fixedH_;
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font());
    TEXTMETRICW tm{};
    GetTextMetricsW(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return tm.tmHeight + 2 * padY_ + 2;
  }

  RECT itemRect(int i) const {
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font());
    int x = 2;
    RECT r{};
    for (int k = 0; k <= i; ++k) {
      SIZE sz{};
      const auto& t = items_[static_cast<size_t>(k)].text;
      if (!t.empty()) GetTextExtentPoint32W(dc, t.c_str(), static_cast<int>(t.size()), &sz);
      const int w = fixedW_ ? fixedW_ : std::max(minWidth_, static_cast<int>(sz.cx) + 2 * padX_);
      r = RECT{x, 2, x + w, 2 + tabHeight()};
      x += w;
    }
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    return r;
  }

  int hitTest(POINT p) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
      RECT r = itemRect(i);
      if (PtInRect(&r, p)) return i;
    }
    return -1;
  }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, font());
    RECT c = client();
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    RECT body{c.left, 2 + tabHeight(), c.right, c.bottom};
    DrawEdge(dc, &body, EDGE_RAISED, BF_RECT);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
      RECT r = itemRect(i);
      if (i == cur_) InflateRect(&r, 2, 2), r.bottom -= 1;
      RECT e = r;
      DrawEdge(dc, &e, EDGE_RAISED, BF_LEFT | BF_TOP | BF_RIGHT);
      const auto& t = items_[static_cast<size_t>(i)].text;
      DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    }
    SelectObject(dc, old);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  std::vector<Item> items_;
  int cur_ = -1;
  int padX_ = 6, padY_ = 3, minWidth_ = 42, fixedW_ = 0, fixedH_ = 0;
};

// ---- up-down control --------------------------------------------------------------------------
class UpDown : public Control {
 public:
  using Control::Control;
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case WM_LBUTTONDOWN: {
        const RECT c = client();
        const bool horz = style() & UDS_HORZ;
        const bool up = horz ? GET_X_LPARAM(lParam) >= c.right / 2 : GET_Y_LPARAM(lParam) < c.bottom / 2;
        step(up ? 1 : -1);
        return 0;
      }
      case WM_KEYDOWN:
        if ((style() & UDS_ARROWKEYS) && (wParam == VK_UP || wParam == VK_DOWN)) step(wParam == VK_UP ? 1 : -1);
        return 0;
      case UDM_SETRANGE:
        low_ = static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lParam)));
        high_ = static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam)));
        pos_ = clampPos(pos_);
        return 0;
      case UDM_SETRANGE32:
        low_ = static_cast<int>(wParam);
        high_ = static_cast<int>(lParam);
        pos_ = clampPos(pos_);
        return 0;
      case UDM_GETRANGE: return MAKELONG(static_cast<WORD>(high_), static_cast<WORD>(low_));
      case UDM_GETRANGE32:
        if (wParam) *reinterpret_cast<int*>(wParam) = low_;
        if (lParam) *reinterpret_cast<int*>(lParam) = high_;
        return 0;
      case UDM_SETPOS:
      case UDM_SETPOS32: {
        const int old = pos_;
        pos_ = clampPos(msg == UDM_SETPOS ? static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lParam))) : static_cast<int>(lParam));
        updateBuddy();
        return old;
      }
      case UDM_GETPOS: return MAKELONG(static_cast<WORD>(pos_), 0);
      case UDM_GETPOS32:
        if (lParam) *reinterpret_cast<BOOL*>(lParam) = FALSE;
        return pos_;
      case UDM_SETBUDDY: {
        HWND old = buddy_;
        buddy_ = reinterpret_cast<HWND>(wParam);
        updateBuddy();
        return reinterpret_cast<LRESULT>(old);
      }
      case UDM_GETBUDDY: return reinterpret_cast<LRESULT>(buddy_);
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  int clampPos(int p) const { return low_ <= high_ ? std::clamp(p, low_, high_) : std::clamp(p, high_, low_); }

  void step(int dir) {
    if (low_ > high_) dir = -dir;
    NMUPDOWN nm{{}, pos_, dir};
    if (sendNotify(hwnd_, UDN_DELTAPOS, &nm.hdr)) return;
    int p = pos_ + nm.iDelta;
    const int lo = std::min(low_, high_), hi = std::max(low_, high_);
    if (style() & UDS_WRAP) p = p > hi ? lo : p < lo ? hi : p;
    pos_ = std::clamp(p, lo, hi);
    updateBuddy();
    if (HWND par = parent())
      SendMessageW(par, (style() & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(pos_)),
                   reinterpret_cast<LPARAM>(hwnd_));
  }

  void updateBuddy() {
    if (buddy_ && (style() & UDS_SETBUDDYINT)) SetWindowTextW(buddy_, widen(std::to_string(pos_)).c_str());
  }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    RECT c = client();
    const bool horz = style() & UDS_HORZ;
    RECT a = c, b = c;
    if (horz) a.right = b.left = c.right / 2;
    else a.bottom = b.top = c.bottom / 2;
    DrawEdge(dc, &a, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    DrawEdge(dc, &b, EDGE_RAISED, BF_RECT | BF_MIDDLE);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  int low_ = 100, high_ = 0, pos_ = 0;
  HWND buddy_ = nullptr;
};

// ---- tooltips -------------------------------------------------------------------------------------
class ToolTip : public Control {
 public:
  using Control::Control;
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case WM_NCHITTEST: return HTTRANSPARENT;
      case TTM_ADDTOOLA:
      case TTM_ADDTOOLW: {
        if (!lParam) return FALSE;
        Tool t;
        read(t, lParam, msg == TTM_ADDTOOLW);
        for (auto& old : tools_)
          if (old.hwnd == t.hwnd && old.id == t.id) return old = t, TRUE;
        tools_.push_back(t);
        return TRUE;
      }
      case TTM_DELTOOLA:
      case TTM_DELTOOLW: {
        if (!lParam) return 0;
        const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        std::erase_if(tools_, [&](const Tool& t) { return t.hwnd == ti->hwnd && t.id == ti->uId; });
        return 0;
      }
      case TTM_SETTOOLINFOA:
      case TTM_SETTOOLINFOW:
      case TTM_UPDATETIPTEXTA:
      case TTM_UPDATETIPTEXTW: {
        if (!lParam) return 0;
        const bool wide = msg == TTM_SETTOOLINFOW || msg == TTM_UPDATETIPTEXTW;
        const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        for (auto& t : tools_)
          if (t.hwnd == ti->hwnd && t.id == ti->uId) {
            if (msg == TTM_SETTOOLINFOA || msg == TTM_SETTOOLINFOW) read(t, lParam, wide);
            else t.text = textOf(lParam, wide);
            if (shown_ == &t - tools_.data()) redraw();
          }
        return 0;
      }
      case TTM_GETTEXTA:
      case TTM_GETTEXTW: {
        auto* ti = reinterpret_cast<TOOLINFOA*>(lParam);
        if (!ti || !ti->lpszText) return 0;
        for (const auto& t : tools_)
          if (t.hwnd == ti->hwnd && t.id == ti->uId)
            textOut(t.text, reinterpret_cast<LPARAM>(ti->lpszText), wParam ? static_cast<long>(wParam) : 80,
                    msg == TTM_GETTEXTW);
        return 0;
      }
      case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
      case TTM_ACTIVATE:
        active_ = wParam != 0;
        if (!active_) pop();
        return 0;
      case TTM_TRACKPOSITION:
        trackPos_ = POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        if (shown_ >= 0) show(shown_);
        return 0;
      case TTM_TRACKACTIVATE: {
        const auto* ti = reinterpret_cast<const TOOLINFOA*>(lParam);
        if (!wParam || !ti) return pop(), 0;
        for (size_t i = 0; i < tools_.size(); ++i)
          if (tools_[i].hwnd == ti->hwnd && tools_[i].id == ti->uId) show(static_cast<int>(i));
        return 0;
      }
      case TTM_POP: pop(); return 0;
      case TTM_SETMAXTIPWIDTH: {
        const int old = maxWidth_;
        maxWidth_ = static_cast<int>(lParam);
        return old;
      }
      case TTM_SETDELAYTIME:
      case TTM_RELAYEVENT:
      case TTM_NEWTOOLRECTA: return 0;
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  struct Tool {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT flags = 0;
    RECT rect{};
    std::u16string text;
  };

  static std::u16string textOf(LPARAM lp, bool wide) {
    const auto* a = reinterpret_cast<const TOOLINFOA*>(lp);
    if (!a->lpszText || IS_INTRESOURCE(a->lpszText) || a->lpszText == reinterpret_cast<LPSTR>(-1)) return {};
    return wide ? std::u16string(reinterpret_cast<const TOOLINFOW*>(lp)->lpszText) : widen(a->lpszText);
  }

  static void read(Tool& t, LPARAM lp, bool wide) {
    const auto* a = reinterpret_cast<const TOOLINFOA*>(lp);
    t.hwnd = a->hwnd;
    t.id = a->uId;
    t.flags = a->uFlags;
    t.rect = a->rect;
    t.text = textOf(lp, wide);
  }

  void show(int i) {
    if (!active_ || i < 0 || static_cast<size_t>(i) >= tools_.size()) return;
    shown_ = i;
    HDC dc = GetDC(hwnd_);
    HGDIOBJ old = SelectObject(dc, font());
    RECT r{0, 0, maxWidth_ > 0 ? maxWidth_ : 600, 0};
    const auto& t = tools_[static_cast<size_t>(i)].text;
    DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, DT_CALCRECT | (maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE));
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    POINT p = trackPos_;
    if (!(tools_[static_cast<size_t>(i)].flags & TTF_TRACK)) {
      GetCursorPos(&p);
      p.y += 20;
    }
    SetWindowPos(hwnd_, HWND_TOPMOST, p.x, p.y, r.right + 8, r.bottom + 4, SWP_NOACTIVATE | SWP_SHOWWINDOW);
    redraw();
  }

  void pop() {
    shown_ = -1;
    ShowWindow(hwnd_, SW_HIDE);
  }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    HGDIOBJ old = SelectObject(dc, font());
    RECT c = client();
    FillRect(dc, &c, GetSysColorBrush(COLOR_INFOBK));
    FrameRect(dc, &c, GetSysColorBrush(COLOR_INFOTEXT));
    if (shown_ >= 0 && static_cast<size_t>(shown_) < tools_.size()) {
      SetBkMode(dc, TRANSPARENT);
      SetTextColor(dc, GetSysColor(COLOR_INFOTEXT));
      InflateRect(&c, -4, -2);
      const auto& t = tools_[static_cast<size_t>(shown_)].text;
      DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &c, maxWidth_ > 0 ? DT_WORDBREAK : DT_SINGLELINE);
    }
    SelectObject(dc, old);
    EndPaint(hwnd_, &ps);
    return 0;
  }

  std::vector<Tool> tools_;
  bool active_ = true;
  int shown_ = -1;
  int maxWidth_ = -1;
  POINT trackPos_{0, 0};
};

// ---- progress bar ------------------------------------------------------------------------------
class Progress : public Control {
 public:
  using Control::Control;
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case PBM_SETRANGE: return setRange(LOWORD(static_cast<uintptr_t>(lParam)), HIWORD(static_cast<uintptr_t>(lParam)));
      case PBM_SETRANGE32: return setRange(static_cast<int>(wParam), static_cast<int>(lParam));
      case PBM_GETRANGE: {
        if (auto* r = reinterpret_cast<PBRANGE*>(lParam)) *r = PBRANGE{low_, high_};
        return wParam ? low_ : high_;
      }
      case PBM_SETPOS: return setPos(static_cast<int>(wParam));
      case PBM_DELTAPOS: return setPos(pos_ + static_cast<int>(wParam));
      case PBM_SETSTEP: {
        const int old = step_;
        step_ = static_cast<int>(wParam);
        return old;
      }
      case PBM_STEPIT: {
        int p = pos_ + step_;
        if (p > high_) p = low_ + (p - high_);
        return setPos(p);
      }
      case PBM_GETPOS: return pos_;
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  LRESULT setRange(int lo, int hi) {
    const LRESULT old = MAKELONG(static_cast<WORD>(low_), static_cast<WORD>(high_));
    low_ = lo;
    high_ = hi > lo ? hi : lo + 1;
    pos_ = std::clamp(pos_, low_, high_);
    redraw();
    return old;
  }
  LRESULT setPos(int p) {
    const int old = pos_;
    pos_ = std::clamp(p, low_, high_);
    if (pos_ != old) redraw();
    return old;
  }
  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    RECT c = client();
    FillRect(dc, &c, GetSysColorBrush(COLOR_BTNFACE));
    DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    RECT bar = c;
    bar.right = c.left + static_cast<int>(static_cast<int64_t>(c.right - c.left) * (pos_ - low_) / (high_ - low_));
    FillRect(dc, &bar, GetSysColorBrush(COLOR_HIGHLIGHT));
    EndPaint(hwnd_, &ps);
    return 0;
  }

  int low_ = 0, high_ = 100, pos_ = 0, step_ = 10;
};

}  // namespace

void registerCommonControlClasses() {
  registerControlClass("SysTabControl32", controlProc<TabControl>, CS_DBLCLKS, nullptr, -1);
  registerControlClass("msctls_updown32", controlProc<UpDown>, 0, nullptr, -1);
  registerControlClass("tooltips_class32", controlProc<ToolTip>, CS_SAVEBITS, nullptr, -1);
  registerControlClass("msctls_progress32", controlProc<Progress>, 0, nullptr, -1);
}

}  // namespace ctl

void InitCommonControls() { ctl::ensureControlClasses(); }

BOOL InitCommonControlsEx(const INITCOMMONCONTROLSEX* init) {
  if (!init || init->dwSize != sizeof(INITCOMMONCONTROLSEX)) return FALSE;
  ctl::ensureControlClasses();
  return TRUE;
}

BOOL TabCtrl_SetItem_Unicode(HWND tab, int index, LPCWSTR text) {
  TCITEMW item{};
  item.mask = TCIF_TEXT;
  item.pszText = const_cast<LPWSTR>(text ? text : u"");
  return static_cast<BOOL>(SendMessageW(tab, TCM_SETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)));
}
