// The menu bar and window scroll bars in the non-client area.
#include "platform/win32/controls/nonclient.h"

#include <string>

#include "platform/win32/controls/menu_api.h"
#include "platform/win32/controls/menu_draw.h"
#include "platform/win32/controls/menu_model.h"
#include "platform/win32/controls/scroll_bar.h"
#include "platform/win32/user/user.h"

void ctlPaintNonClient(HWND hwnd, HDC dc) {
  if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) && GetMenu(hwnd)) ctl::paintMenuBar(hwnd, dc);
  ctl::paintWindowScrollBars(hwnd, dc);
}

bool ctlNonClientMouseDown(HWND hwnd, WPARAM hit, LPARAM lParam) {
  const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
  if (hit == static_cast<WPARAM>(HTMENU)) {
    RECT wr;
    GetWindowRect(hwnd, &wr);
    const int i = ctl::menuBarItemAt(hwnd, POINT{p.x - wr.left, p.y - wr.top});
    if (i < 0) return true;
    mnuTrackMenuBar(hwnd, i);
    return true;
  }
  if (hit == static_cast<WPARAM>(HTVSCROLL)) return ctl::trackWindowScrollBar(hwnd, SB_VERT, p);
  if (hit == static_cast<WPARAM>(HTHSCROLL)) return ctl::trackWindowScrollBar(hwnd, SB_HORZ, p);
  return false;
}

bool ctlKeyMenu(HWND hwnd, LPARAM character) {
  HMENU bar = GetMenu(hwnd);
  auto m = ctl::menuOf(bar);
  if (!m) return false;
  if (!character) {
    mnuTrackMenuBar(hwnd, -1);
    return true;
  }
  const char16_t c = static_cast<char16_t>(character);
  const char16_t want = (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  for (size_t i = 0; i < m->items.size(); ++i)
    if (ctl::itemMnemonic(m->items[i]) == want) {
      mnuTrackMenuBar(hwnd, static_cast<int>(i));
      return true;
    }
  return false;
}

// The MDI client's list of its children at the end of the window menu: a
// separator, then "&1 title" ... for the first nine, the active one checked.
static void ctlMdiWindowList(HMENU menu, UINT firstId, const HWND* children, size_t count, HWND active) {
  if (!IsMenu(menu)) return;
  for (int i = GetMenuItemCount(menu) - 1; i >= 0; --i) {
    const UINT id = GetMenuItemID(menu, i);
    if (id >= firstId && id < firstId + 9) DeleteMenu(menu, static_cast<UINT>(i), MF_BYPOSITION);
  }
  const int n = GetMenuItemCount(menu);
  if (n > 0 && (GetMenuState(menu, static_cast<UINT>(n - 1), MF_BYPOSITION) & MF_SEPARATOR))
    DeleteMenu(menu, static_cast<UINT>(n - 1), MF_BYPOSITION);
  if (!count) return;
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  for (size_t i = 0; i < count && i < 9; ++i) {
    char16_t title[256] = {};
    GetWindowTextW(children[i], title, 256);
    const std::u16string item = u"&" + std::u16string(1, static_cast<char16_t>(u'1' + i)) + u" " + title;
    AppendMenuW(menu, MF_STRING | (children[i] == active ? MF_CHECKED : MF_UNCHECKED), firstId + static_cast<UINT>(i),
                item.c_str());
  }
}

// The range of an MDI client's window scroll bar, as the window layer measured it.
static void ctlMdiScrollRange(HWND client, int bar, int minimum, int maximum, int page, int position) {
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, minimum, maximum, static_cast<UINT>(page), position, 0};
  SetScrollInfo(client, bar, &si, TRUE);
}

namespace ctl {
// The window layer's DefWindowProc calls out to these for the non-client area.
void installNonClientHooks() {
  usrSetNonClientHooks(UsrNonClientHooks{ctlPaintNonClient, ctlNonClientMouseDown, ctlKeyMenu});
  usrSetMdiWindowListHook(ctlMdiWindowList);
  usrSetMdiScrollRangeHook(ctlMdiScrollRange);
}
}  // namespace ctl
