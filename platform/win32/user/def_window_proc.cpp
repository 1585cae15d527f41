// The default window procedure.
#include <algorithm>
#include <cstring>
#include <iterator>

#include "platform/win32/errors.h"
#include "platform/win32/fonts/fonts.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/window_api.h"
#include "platform/win32/user/window_geometry.h"
#include "platform/win32/user/wm_internal.h"
#include "platform/win32/user/display.h"
#include "platform/win32/user/wm_text.h"

namespace wm {
namespace {

UsrNonClientHooks g_nonClient{};

void setText(const WindowPtr& w, std::u16string text) {
  bool top;
  {
    std::lock_guard g(lock());
    w->text = std::move(text);
    top = !w->parent;
  }
  if (top && reallyVisible(*w)) display().retitled(w);
  invalidateFrame(w);
}

std::u16string textW(LPCWSTR s) {
  if (!s) return {};
  size_t n = 0;
  while (s[n]) ++n;
  return std::u16string(s, n);
}

// The window's title in the caption bar: bold GUI font, left aligned, cut at the bar.
void drawCaptionText(HDC dc, const RECT& bar, const WindowPtr& w, bool active) {
  std::u16string title;
  {
    std::lock_guard g(lock());
    title = w->text;
  }
  if (title.empty()) return;
  LOGFONTW lf{};
  lf.lfHeight = -(bar.bottom - bar.top) * 2 / 3;
  lf.lfWeight = 700;
  const char16_t face[] = u"MS Sans Serif";
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  const int y = bar.top + ((bar.bottom - bar.top) - tm.tmHeight) / 2;
  ExtTextOutW(dc, bar.left + 4, y, ETO_CLIPPED, &bar, title.data(), static_cast<UINT>(title.size()), nullptr);
  SelectObject(dc, old);
  DeleteObject(font);
}

LRESULT hitTest(const WindowPtr& w, POINT screen) {
  RECT wr;
  GetWindowRect(w->handle, &wr);
  if (!PtInRect(&wr, screen)) return HTNOWHERE;
  DWORD style;
  RECT client;  // window coordinates
  bool menu;
  {
    std::lock_guard g(lock());
    style = w->style;
    client = w->client;
    menu = !(style & WS_CHILD) && w->id;
  }
  const POINT p{screen.x - wr.left, screen.y - wr.top};
  if (PtInRect(&client, p)) return HTCLIENT;
  const int W = width(wr), H = height(wr);
  if (style & WS_THICKFRAME) {
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const bool l = p.x < fx, r = p.x >= W - fx, t = p.y < fy, b = p.y >= H - fy;
    if (t && l) return HTTOPLEFT;
    if (t && r) return HTTOPRIGHT;
    if (b && l) return HTBOTTOMLEFT;
    if (b && r) return HTBOTTOMRIGHT;
    if (l) return HTLEFT;
    if (r) return HTRIGHT;
    if (t) return HTTOP;
    if (b) return HTBOTTOM;
  }
  const int menuH = menu ? GetSystemMetrics(SM_CYMENU) : 0;
  if ((style & WS_CAPTION) == WS_CAPTION) {
    const int cap = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    const int capTop = client.top - menuH - cap;
    if (p.y >= capTop && p.y < client.top - menuH) {
      if ((style & WS_SYSMENU) && p.x >= client.right - cap) return HTCLOSE;
      if ((style & WS_SYSMENU) && p.x < client.left + cap) return HTSYSMENU;
      return HTCAPTION;
    }
  }
  if (menuH && p.y >= client.top - menuH && p.y < client.top) return HTMENU;
  if ((style & WS_VSCROLL) && p.x >= client.right && p.y >= client.top && p.y < client.bottom) return HTVSCROLL;
  if ((style & WS_HSCROLL) && p.y >= client.bottom && p.x >= client.left && p.x < client.right) return HTHSCROLL;
  return HTBORDER;
}

// A plain frame: border, caption bar in the active or inactive caption colour.
void paintFrame(const WindowPtr& w) {
  DWORD style;
  RECT client, rect;
  bool active;
  {
    std::lock_guard g(lock());
    style = w->style;
    client = w->client;
    rect = RECT{0, 0, width(w->rect), height(w->rect)};
  }
  if (client.left == 0 && client.top == 0 && client.right == rect.right && client.bottom == rect.bottom) return;
  active = topLevelOf(w)->handle == activeWindow();
  HDC dc = GetWindowDC(w->handle);
  if (!dc) return;
  HRGN frame = CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
  HRGN inner = CreateRectRgn(client.left, client.top, client.right, client.bottom);
  CombineRgn(frame, frame, inner, RGN_DIFF);
  FillRgn(dc, frame, GetSysColorBrush((style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                             : COLOR_BTNFACE));
  if ((style & WS_CAPTION) == WS_CAPTION) {
    const int cap = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    int top = client.top - cap - ((!(style & WS_CHILD) && w->id) ? GetSystemMetrics(SM_CYMENU) : 0);
    RECT bar{client.left, top, client.right, top + cap - 1};
    FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    drawCaptionText(dc, bar, w, active);
  }
  if (style & WS_VSCROLL) {
    RECT sb{client.right, client.top, client.right + GetSystemMetrics(SM_CXVSCROLL), client.bottom};
    FillRect(dc, &sb, GetSysColorBrush(COLOR_SCROLLBAR));
  }
  if (style & WS_HSCROLL) {
    RECT sb{client.left, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)};
    FillRect(dc, &sb, GetSysColorBrush(COLOR_SCROLLBAR));
  }
  DeleteObject(frame);
  DeleteObject(inner);
  ReleaseDC(w->handle, dc);
}

LRESULT defProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  WindowPtr w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  switch (msg) {
    case WM_NCCREATE: {
      if (!lParam) return TRUE;
      if (unicode) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(lParam);
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) setText(w, textW(cs->lpszName));
      } else {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) setText(w, widen(cs->lpszName));
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      if (!lParam) return 0;
      RECT* r = wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lParam)->rgrc[0] : reinterpret_cast<RECT*>(lParam);
      std::lock_guard g(lock());
      *r = defaultClientRect(*w, *r);
      return 0;
    }
    case WM_NCHITTEST: return hitTest(w, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
    case WM_NCPAINT:
      paintFrame(w);
      if (g_nonClient.paint) {
        if (HDC dc = GetWindowDC(hwnd)) {
          g_nonClient.paint(hwnd, dc);
          ReleaseDC(hwnd, dc);
        }
      }
      return 0;
    case WM_NCACTIVATE:
      invalidateFrame(w);
      return TRUE;
    case WM_SETTEXT:
      setText(w, lParam ? (unicode ? textW(reinterpret_cast<LPCWSTR>(lParam)) : widen(reinterpret_cast<LPCSTR>(lParam)))
                        : std::u16string());
      return TRUE;
    case WM_GETTEXT: {
      std::u16string t;
      {
        std::lock_guard g(lock());
        t = w->text;
      }
      if (unicode) return copyOut(t, reinterpret_cast<LPWSTR>(lParam), static_cast<int>(wParam));
      return copyOut(narrow(t), reinterpret_cast<LPSTR>(lParam), static_cast<int>(wParam));
    }
    case WM_GETTEXTLENGTH: {
      std::lock_guard g(lock());
      return static_cast<LRESULT>(w->text.size());
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush;
      {
        std::lock_guard g(lock());
        brush = w->cls->background;
      }
      if (!brush || !wParam) return 0;
      // A class brush may be a system colour index plus one.
      uintptr_t v = reinterpret_cast<uintptr_t>(brush);
      if (v > 0 && v <= 31) brush = GetSysColorBrush(static_cast<int>(v - 1));
      RECT r;
      GetClientRect(hwnd, &r);
      FillRect(reinterpret_cast<HDC>(wParam), &r, brush);
      return 1;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    case WM_SYSCOMMAND:
      switch (wParam & 0xFFF0) {
        case SC_CLOSE: sendInternal(hwnd, WM_CLOSE, 0, 0); return 0;
        case SC_MINIMIZE: ShowWindow(hwnd, SW_MINIMIZE); return 0;
        case SC_MAXIMIZE: ShowWindow(hwnd, SW_MAXIMIZE); return 0;
        case SC_RESTORE: ShowWindow(hwnd, SW_RESTORE); return 0;
        case SC_KEYMENU:
          if (g_nonClient.keyMenu) g_nonClient.keyMenu(hwnd, lParam);
          return 0;
        default: return 0;
      }
    case WM_SYSCHAR:
      if (g_nonClient.keyMenu && g_nonClient.keyMenu(hwnd, static_cast<LPARAM>(wParam))) return 0;
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<const WINDOWPOS*>(lParam);
      if (!pos) return 0;
      RECT client;
      RECT rect;
      DWORD style;
      {
        std::lock_guard g(lock());
        client = w->client;
        rect = w->rect;
        style = w->style;
      }
      if (!(pos->flags & SWP_NOMOVE))
        deliver(w, WM_MOVE, 0,
                MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
      if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
        WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
        deliver(w, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(width(client)), static_cast<WORD>(height(client))));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wParam) != WA_INACTIVE && !HIWORD(wParam)) {
        HWND focus = GetFocus();
        if (!focus || (focus != hwnd && !isDescendant(hwnd, focus))) SetFocus(hwnd);
      }
      return 0;
    case WM_MOUSEACTIVATE:
      if ((w->style & WS_CHILD) && w->parent) {
        LRESULT r = sendInternal(w->parent, WM_MOUSEACTIVATE, wParam, lParam);
        if (r) return r;
      }
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if ((w->style & WS_CHILD) && w->parent && sendInternal(w->parent, WM_SETCURSOR, wParam, lParam)) return TRUE;
      if (LOWORD(lParam) == HTCLIENT) {
        HCURSOR c;
        {
          std::lock_guard g(lock());
          c = w->cls->cursor;
        }
        if (c) SetCursor(c);
        return TRUE;
      }
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return FALSE;
    case WM_CONTEXTMENU:
      if ((w->style & WS_CHILD) && w->parent) sendInternal(w->parent, WM_CONTEXTMENU, wParam, lParam);
      return 0;
    case WM_NCLBUTTONDOWN:
      if ((wParam == HTMENU || wParam == HTHSCROLL || wParam == HTVSCROLL) && g_nonClient.mouseDown &&
          g_nonClient.mouseDown(hwnd, wParam, lParam))
        return 0;
      if (wParam == HTCLOSE) PostMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, lParam);
      else if (topLevelOf(w)->handle != activeWindow()) SetActiveWindow(hwnd);
      return 0;
    case WM_SYSKEYDOWN:
      if (wParam == VK_F4 && (lParam & (1 << 29))) sendInternal(topLevelOf(w)->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      return 0;
    case WM_SETICON: {
      std::lock_guard g(lock());
      HICON& slot = wParam == ICON_SMALL ? w->iconSmall : w->iconBig;
      HICON old = slot;
      slot = reinterpret_cast<HICON>(lParam);
      return reinterpret_cast<LRESULT>(old);
    }
    case WM_GETICON: {
      std::lock_guard g(lock());
      return reinterpret_cast<LRESULT>(wParam == ICON_SMALL ? w->iconSmall : w->iconBig);
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(wParam);
      const bool window = msg == WM_CTLCOLOREDIT || msg == WM_CTLCOLORLISTBOX;
      if (dc) {
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
      }
      return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
    }
    case WM_CANCELMODE:
      if (GetCapture() == hwnd) ReleaseCapture();
      return 0;
    case WM_QUERYENDSESSION: return TRUE;
    case WM_GETFONT: return 0;
    case WM_GETDLGCODE: return 0;
    default: return 0;
  }
}

}  // namespace
}  // namespace wm

void usrSetNonClientHooks(const UsrNonClientHooks& hooks) { wm::g_nonClient = hooks; }

LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return wm::defProc(hwnd, msg, wParam, lParam, false);
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return wm::defProc(hwnd, msg, wParam, lParam, true);
}
