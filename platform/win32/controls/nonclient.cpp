// The menu bar and window scroll bars in the non-client area.
#include "platform/win32/controls/nonclient.h"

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

namespace ctl {
// The window layer's DefWindowProc calls out to these for the non-client area.
void installNonClientHooks() {
  usrSetNonClientHooks(UsrNonClientHooks{ctlPaintNonClient, ctlNonClientMouseDown, ctlKeyMenu});
}
}  // namespace ctl
