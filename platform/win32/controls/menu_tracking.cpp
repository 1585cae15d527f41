// The menu loop: pop-up menus (TrackPopupMenu) and menu bars, driven by the
// mouse and the keyboard on the calling thread until an item is chosen or the
// menu is dismissed.
#include <algorithm>
#include <vector>

#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/controls/menu_draw.h"
#include "platform/win32/controls/menu_model.h"
#include "platform/win32/user/user.h"

namespace ctl {
namespace {

struct Level {
  HMENU menu;
  HWND window;
};

class MenuLoop {
 public:
  MenuLoop(HWND owner, UINT flags, HWND frame) : owner_(owner), flags_(flags), frame_(frame) {}

  bool notifies() const { return !(flags_ & TPM_NONOTIFY); }

  void openPopup(HMENU menu, int x, int y, const RECT* exclude, WORD index) {
    auto m = menuOf(menu);
    if (!m || m->window) return;
    if (notifies()) SendMessageW(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(index, FALSE));
    if (!IsMenu(menu)) return;
    const SIZE size = layoutPopup(menu, owner_);
    const int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    if (levels_.empty() && !frame_) {
      if (flags_ & TPM_RIGHTALIGN) x -= size.cx;
      else if (flags_ & TPM_CENTERALIGN) x -= size.cx / 2;
      if (flags_ & TPM_BOTTOMALIGN) y -= size.cy;
      else if (flags_ & TPM_VCENTERALIGN) y -= size.cy / 2;
    }
    if (x + size.cx > sw) x = exclude ? exclude->left - size.cx : sw - size.cx;
    if (y + size.cy > sh) y = std::max(0, sh - size.cy);
    x = std::max(0, x);
    y = std::max(0, y);
    HWND w = CreateWindowExW(WS_EX_TOPMOST | WS_EX_TOOLWINDOW, kMenuClassName, u"", WS_POPUP, x, y, size.cx, size.cy,
                             nullptr, nullptr, nullptr, nullptr);
    if (!w) return;
    SetWindowLongPtrW(w, 0, reinterpret_cast<LONG_PTR>(menu));
    SetWindowLongPtrW(w, sizeof(void*), reinterpret_cast<LONG_PTR>(owner_));
    m->window = w;
    m->hot = -1;
    levels_.push_back(Level{menu, w});
    ShowWindow(w, SW_SHOWNA);
    UpdateWindow(w);
    if (levels_.size() == 1) SetCapture(w);
  }

  void closeTop() {
    if (levels_.empty()) return;
    Level l = levels_.back();
    levels_.pop_back();
    if (auto m = menuOf(l.menu)) {
      m->window = nullptr;
      m->hot = -1;
    }
    const bool hadCapture = GetCapture() == l.window;
    DestroyWindow(l.window);
    if (hadCapture && !levels_.empty()) SetCapture(levels_.front().window);
    if (hadCapture && levels_.empty() && frame_) SetCapture(frame_);
  }

  void closeAbove(size_t keep) {
    while (levels_.size() > keep) closeTop();
  }

  void select(size_t level, int index) {
    auto m = menuOf(levels_[level].menu);
    if (!m || m->hot == index) return;
    m->hot = index;
    InvalidateRect(levels_[level].window, nullptr, FALSE);
    UpdateWindow(levels_[level].window);
    if (notifies() && index >= 0) {
      const MenuItem& it = m->items[static_cast<size_t>(index)];
      UINT f = stateBits(it) | (it.sub ? MF_POPUP : 0);
      SendMessageW(owner_, WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(it.sub ? index : it.id), static_cast<WORD>(f)),
                   reinterpret_cast<LPARAM>(levels_[level].menu));
    }
  }

  // Opens the submenu of the highlighted item of `level`.
  void openSub(size_t level, bool selectFirst) {
    auto m = menuOf(levels_[level].menu);
    if (!m || m->hot < 0) return;
    const MenuItem& it = m->items[static_cast<size_t>(m->hot)];
    if (!it.sub || it.disabled()) return;
    closeAbove(level + 1);
    RECT wr;
    GetWindowRect(levels_[level].window, &wr);
    RECT r = it.rect;
    OffsetRect(&r, wr.left, wr.top);
    openPopup(it.sub, r.right - 3, r.top - kPopupBorder, &wr, static_cast<WORD>(m->hot));
    if (selectFirst && levels_.size() > level + 1) moveHot(levels_.size() - 1, +1);
  }

  void moveHot(size_t level, int dir) {
    auto m = menuOf(levels_[level].menu);
    if (!m || m->items.empty()) return;
    const int n = static_cast<int>(m->items.size());
    int i = m->hot;
    for (int k = 0; k < n; ++k) {
      i = i < 0 ? (dir > 0 ? 0 : n - 1) : ((i + dir) % n + n) % n;
      if (!m->items[static_cast<size_t>(i)].separator()) break;
    }
    if (!m->items[static_cast<size_t>(i)].separator()) select(level, i);
  }

  // The user picks an item: a submenu opens, a command ends the loop; disabled
  // items and separators do nothing.
  void activate(size_t level, int index) {
    auto m = menuOf(levels_[level].menu);
    if (!m || index < 0 || static_cast<size_t>(index) >= m->items.size()) return;
    const MenuItem& it = m->items[static_cast<size_t>(index)];
    if (it.separator() || it.disabled()) return;
    if (it.sub) {
      select(level, index);
      openSub(level, true);
      return;
    }
    chosen_ = it.id;
    picked_ = true;
    done_ = true;
  }

  // ---- the menu bar -----------------------------------------------------------------------
  void openBarItem(int index, bool byKeyboard) {
    auto bar = menuOf(GetMenu(frame_));
    if (!bar || index < 0 || static_cast<size_t>(index) >= bar->items.size()) return;
    closeAbove(0);
    bar->hot = index;
    barIndex_ = index;
    RedrawWindow(frame_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_UPDATENOW | RDW_NOCHILDREN);
    const MenuItem& it = bar->items[static_cast<size_t>(index)];
    if (!it.sub || it.disabled()) return;
    RECT wr;
    GetWindowRect(frame_, &wr);
    RECT r = it.rect;
    OffsetRect(&r, wr.left, wr.top);
    openPopup(it.sub, r.left, r.bottom + 1, nullptr, static_cast<WORD>(index));
    if (byKeyboard && !levels_.empty()) moveHot(0, +1);
  }

  void moveBar(int dir) {
    auto bar = menuOf(GetMenu(frame_));
    if (!bar || bar->items.empty()) return;
    const int n = static_cast<int>(bar->items.size());
    int i = barIndex_;
    for (int k = 0; k < n; ++k) {
      i = ((i + dir) % n + n) % n;
      if (!bar->items[static_cast<size_t>(i)].separator()) break;
    }
    openBarItem(i, true);
  }

  // ---- hit testing -------------------------------------------------------------------------
  struct Hit {
    int level = -1;  // -1: none; -2: the bar
    int item = -1;
  };

  Hit hitTest(POINT screen) const {
    for (size_t l = levels_.size(); l-- > 0;) {
      RECT wr;
      GetWindowRect(levels_[l].window, &wr);
      if (PtInRect(&wr, screen))
        return Hit{static_cast<int>(l), popupItemAt(levels_[l].menu, POINT{screen.x - wr.left, screen.y - wr.top})};
    }
    if (frame_) {
      RECT wr;
      GetWindowRect(frame_, &wr);
      const int i = menuBarItemAt(frame_, POINT{screen.x - wr.left, screen.y - wr.top});
      if (i >= 0) return Hit{-2, i};
    }
    return Hit{};
  }

  static POINT screenPoint(const MSG& m) {
    POINT p{GET_X_LPARAM(m.lParam), GET_Y_LPARAM(m.lParam)};
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) ClientToScreen(m.hwnd, &p);
    return p;
  }

  // ---- the loop ----------------------------------------------------------------------------
  bool mouse(const MSG& m) {
    const bool right = (flags_ & TPM_RIGHTBUTTON) != 0;
    switch (m.message) {
      case WM_MOUSEMOVE:
      case WM_NCMOUSEMOVE: {
        const Hit h = hitTest(screenPoint(m));
        if (h.level == -2) {
          if (h.item != barIndex_ && !levels_.empty()) openBarItem(h.item, false);
        } else if (h.level >= 0) {
          closeAbove(static_cast<size_t>(h.level) + 1);
          select(static_cast<size_t>(h.level), h.item);
          if (h.item >= 0) openSub(static_cast<size_t>(h.level), false);
        }
        return true;
      }
      case WM_LBUTTONDOWN:
      case WM_RBUTTONDOWN:
      case WM_NCLBUTTONDOWN:
      case WM_NCRBUTTONDOWN: {
        const Hit h = hitTest(screenPoint(m));
        if (h.level == -1) {
          done_ = true;  // a press outside the menus dismisses them
          // With no menu open (the bar alone highlighted) the press is the
          // window's: menu mode ends and the click goes on.
          if (levels_.empty()) DispatchMessageW(&m);
        } else if (h.level == -2) {
          if (h.item == barIndex_ && !levels_.empty()) done_ = true;
          else openBarItem(h.item, false);
        } else if (h.item >= 0) {
          select(static_cast<size_t>(h.level), h.item);
        }
        return true;
      }
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_NCLBUTTONUP:
      case WM_NCRBUTTONUP: {
        if ((m.message == WM_RBUTTONUP || m.message == WM_NCRBUTTONUP) && !right && !frame_) return true;
        const Hit h = hitTest(screenPoint(m));
        if (h.level >= 0 && h.item >= 0) activate(static_cast<size_t>(h.level), h.item);
        else if (h.level == -2 && frame_) {
          auto bar = menuOf(GetMenu(frame_));
          if (bar && h.item >= 0 && !bar->items[static_cast<size_t>(h.item)].sub &&
              !bar->items[static_cast<size_t>(h.item)].disabled()) {
            chosen_ = bar->items[static_cast<size_t>(h.item)].id;
            picked_ = done_ = true;
          }
        }
        return true;
      }
      default: return m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST;
    }
  }

  void key(int vk) {
    const size_t top = levels_.empty() ? 0 : levels_.size() - 1;
    switch (vk) {
      case VK_ESCAPE:
        // A submenu closes to its menu; the last menu's close ends menu mode.
        if (levels_.size() > 1) closeTop();
        else done_ = true;
        return;
      case VK_MENU:
      case VK_F10: done_ = true; return;
      case VK_UP:
      case VK_DOWN:
        if (levels_.empty()) {
          if (frame_) openBarItem(barIndex_ < 0 ? 0 : barIndex_, true);
          return;
        }
        moveHot(top, vk == VK_DOWN ? +1 : -1);
        return;
      case VK_RIGHT: {
        if (!levels_.empty()) {
          auto m = menuOf(levels_[top].menu);
          if (m && m->hot >= 0 && m->items[static_cast<size_t>(m->hot)].sub) return openSub(top, true);
        }
        if (frame_) moveBar(+1);
        return;
      }
      case VK_LEFT:
        if (levels_.size() > 1) return closeTop();
        if (frame_) moveBar(-1);
        return;
      case VK_RETURN: {
        if (levels_.empty()) {
          if (frame_ && barIndex_ >= 0) openBarItem(barIndex_, true);
          return;
        }
        auto m = menuOf(levels_[top].menu);
        if (m) activate(top, m->hot);
        return;
      }
      default: return;
    }
  }

  void character(char16_t c) {
    const char16_t want = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    if (levels_.empty()) {
      auto bar = frame_ ? menuOf(GetMenu(frame_)) : nullptr;
      if (!bar) return;
      for (size_t i = 0; i < bar->items.size(); ++i)
        if (itemMnemonic(bar->items[i]) == want) return openBarItem(static_cast<int>(i), true);
      return;
    }
    const size_t top = levels_.size() - 1;
    auto m = menuOf(levels_[top].menu);
    if (!m) return;
    for (size_t i = 0; i < m->items.size(); ++i)
      if (itemMnemonic(m->items[i]) == want) return activate(top, static_cast<int>(i));
    MessageBeep(0);
  }

  UINT run() {
    if (notifies()) SendMessageW(owner_, WM_ENTERMENULOOP, frame_ ? FALSE : TRUE, 0);
    bool idleSent = false;
    MSG m;
    while (!done_ && !cancelled_) {
      if (!IsWindow(owner_)) break;
      if (!frame_ && levels_.empty()) break;
      if (!PeekMessageW(&m, nullptr, 0, 0, PM_NOREMOVE)) {
        if (notifies() && !idleSent) {
          idleSent = true;
          SendMessageW(owner_, WM_ENTERIDLE, MSGF_MENU,
                       reinterpret_cast<LPARAM>(levels_.empty() ? frame_ : levels_.back().window));
          continue;
        }
      }
      const BOOL got = GetMessageW(&m, nullptr, 0, 0);
      if (got <= 0) {
        if (got == 0) PostQuitMessage(static_cast<int>(m.wParam));
        break;
      }
      idleSent = false;
      if (mouse(m)) continue;
      switch (m.message) {
        case WM_KEYDOWN:
        case WM_SYSKEYDOWN:
          key(static_cast<int>(m.wParam));
          // A key that ended the menu (Return, Escape) is the menu's alone:
          // its character would otherwise reach the window below.
          if (!done_ && !cancelled_) TranslateMessage(&m);
          continue;
        case WM_KEYUP:
        case WM_SYSKEYUP: continue;
        case WM_CHAR:
        case WM_SYSCHAR:
          if (m.wParam > 0x20) character(static_cast<char16_t>(m.wParam));
          continue;
        case WM_CANCELMODE: done_ = true; continue;
        default: DispatchMessageW(&m);
      }
    }
    closeAbove(0);
    if (GetCapture() && (GetCapture() == frame_)) ReleaseCapture();
    if (frame_) {
      if (auto bar = menuOf(GetMenu(frame_))) bar->hot = -1;
      RedrawWindow(frame_, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
    }
    if (notifies()) {
      SendMessageW(owner_, WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
      SendMessageW(owner_, WM_EXITMENULOOP, frame_ ? FALSE : TRUE, 0);
    }
    return picked_ ? chosen_ : 0;
  }

  bool picked() const { return picked_; }
  void cancel() { cancelled_ = true; }

  HWND frame() const { return frame_; }

 private:
  static UINT stateBits(const MenuItem& it) { return it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE); }

  HWND owner_;
  UINT flags_;
  HWND frame_;
  std::vector<Level> levels_;
  int barIndex_ = -1;
  UINT chosen_ = 0;
  bool picked_ = false;
  bool done_ = false;
  bool cancelled_ = false;
};

thread_local MenuLoop* g_current = nullptr;

struct CurrentLoop {
  explicit CurrentLoop(MenuLoop* l) : previous(g_current) { g_current = l; }
  ~CurrentLoop() { g_current = previous; }
  MenuLoop* previous;
};

}  // namespace
}  // namespace ctl

using namespace ctl;

BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!menuOf(menu)) return FALSE;
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (menuOf(menu)->window || g_current) {
    SetLastError(ERROR_INVALID_PARAMETER);  // already open, or a menu loop runs on this thread
    return FALSE;
  }
  MenuLoop loop(owner, flags, nullptr);
  CurrentLoop current(&loop);
  loop.openPopup(menu, x, y, params ? &params->rcExclude : nullptr, 0);
  const UINT cmd = loop.run();
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(cmd);
  if (loop.picked()) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(cmd), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

void mnuTrackMenuBar(HWND hwnd, int index) {
  HMENU bar = GetMenu(hwnd);
  if (!menuOf(bar) || g_current) return;
  SendMessageW(hwnd, WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
  if (!IsMenu(bar)) return;
  MenuLoop loop(hwnd, 0, hwnd);
  CurrentLoop current(&loop);
  SetCapture(hwnd);
  loop.openBarItem(index < 0 ? 0 : index, index < 0);
  const UINT cmd = loop.run();
  if (GetCapture() == hwnd) ReleaseCapture();
  if (loop.picked()) PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(cmd), 0), 0);
}

BOOL EndMenu() {
  if (!g_current) return FALSE;
  g_current->cancel();
  PostMessageW(nullptr, WM_NULL, 0, 0);
  return TRUE;
}

BOOL GetMenuItemRect(HWND hwnd, HMENU menu, UINT position, LPRECT rect) {
  auto m = menuOf(menu);
  if (!m || !rect || position >= m->items.size()) {
    if (m) SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (hwnd && GetMenu(hwnd) == menu) layoutMenuBar(hwnd);
  HWND w = m->window;
  if (!w) return FALSE;
  RECT wr;
  GetWindowRect(w, &wr);
  *rect = m->items[position].rect;
  OffsetRect(rect, wr.left, wr.top);
  return TRUE;
}

BOOL DrawMenuBar(HWND hwnd) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN);
  return TRUE;
}

BOOL HiliteMenuItem(HWND hwnd, HMENU menu, UINT item, UINT hilite) {
  HMENU holder = menu;
  const int i = findItem(menu, item, hilite, &holder);
  if (i < 0) return FALSE;
  auto m = menuOf(holder);
  m->hot = (hilite & MF_HILITE) ? i : (m->hot == i ? -1 : m->hot);
  DrawMenuBar(hwnd);
  return TRUE;
}

int mnuMenuBarHeight(HWND hwnd) { return GetMenu(hwnd) ? GetSystemMetrics(SM_CYMENU) : 0; }
