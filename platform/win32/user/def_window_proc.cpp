// The default window procedure: a table from each message to the handler of its
// family (text, frame, painting, system commands and keys, placement, activation
// and mouse, icons, control colours).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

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
#include "platform/win32/user/mdi_state.h"
#include "platform/win32/user/wm_text.h"

namespace wm {
namespace {

// Answers messages that a window procedure passes on. Both entry points feed defProc, which finds
// the window, packs the call into a DefCall and runs the handler of the matching table row.
// Handlers often answer by sending further messages: a press on the drawn close button becomes a
// system command, then WM_CLOSE, then destruction, so a window can step in at each stage. State
// needed for drawing or sending is typically copied under lock() and the lock released first. Menu
// bar and scroll bar behaviour comes from these hooks, which start out null and are tested before
// use.
UsrNonClientHooks g_nonClient{};

void setText(const WindowPtr& w, std::u16string text) {
  bool top;
  {
    std::lock_guard g(lock());
    w->text = std::move(text);
    top = !w->parent;
  }
  // Done after the lock is released. Only a visible window without a parent is reported to the
  // display, but the frame is redrawn in every case.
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
    // A private copy, so another thread may set a new title while this one is being drawn.
    std::lock_guard g(lock());
    title = w->text;
  }
  if (title.empty()) return;
  LOGFONTW lf{};
  // A negative height asks for character height, not cell height. A bar 18 pixels high gives -12.
  lf.lfHeight = -(bar.bottom - bar.top) * 2 / 3;
  lf.lfWeight = 700;
  const char16_t face[] = u"MS Sans Serif";
  // The array's end includes its terminating zero, so the face name is copied complete.
  std::copy(std::begin(face), std::end(face), lf.lfFaceName);
  HFONT font = CreateFontIndirectW(&lf);
  HGDIOBJ old = SelectObject(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  SetTextAlign(dc, TA_LEFT | TA_TOP);
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  // Centres the line: a bar from 4 to 22 with text 14 high starts it at 4 + (18 - 14) / 2 = 6.
  const int y = bar.top + ((bar.bottom - bar.top) - tm.tmHeight) / 2;
  ExtTextOutW(dc, bar.left + 4, y, ETO_CLIPPED, &bar, title.data(), static_cast<UINT>(title.size()), nullptr);
  // The font has to be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(font);
}

// A caption shows as active when its window is: a top-level window that is
// the active one, or the active child of an MDI client in the active window.
bool captionActive(const WindowPtr& w) {
  if (topLevelOf(w)->handle != activeWindow()) return false;
  // For anything but an MDI child, belonging to the active top-level window is enough.
  if (!(w->exStyle & WS_EX_MDICHILD)) return true;
  std::lock_guard g(lock());
  WindowPtr client = find(w->parent);
  // The parent may be gone or may not be an MDI client, so both pointers are tested before the
  // active child is compared.
  return client && client->mdi && client->mdi->active == w->handle;
}

// The close, maximise (or restore) and minimise buttons at the caption's right
// end, one caption height square each; the width they take.
int drawCaptionButtons(HDC dc, const RECT& bar, DWORD style) {
  const int size = bar.bottom - bar.top;
  enum class Glyph { Close, Maximize, Restore, Minimize };
  // Listed from right to left. hitTest counts its slots in the same order, so the two must be
  // changed together.
  std::vector<Glyph> glyphs{Glyph::Close};
  // A minimised window shows Restore here too, while the minimise button does so only when the
  // window is minimised. WM_NCLBUTTONDOWN picks its commands by the same rule.
  if (style & WS_MAXIMIZEBOX) glyphs.push_back((style & (WS_MAXIMIZE | WS_MINIMIZE)) ? Glyph::Restore : Glyph::Maximize);
  if (style & WS_MINIMIZEBOX) glyphs.push_back((style & WS_MINIMIZE) ? Glyph::Restore : Glyph::Minimize);
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
  HGDIOBJ oldPen = SelectObject(dc, pen);
  // With no fill, both overlapping outlines of the Restore glyph stay visible.
  HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
  int right = bar.right;
  for (Glyph glyph : glyphs) {
    RECT b{right - size + 1, bar.top + 1, right - 1, bar.bottom - 1};
    FillRect(dc, &b, GetSysColorBrush(COLOR_BTNFACE));
    FrameRect(dc, &b, GetSysColorBrush(COLOR_BTNSHADOW));
    // At a size of 18 the button is 16 wide and the inset 4, which leaves a glyph 8 pixels square.
    const int inset = std::max(3, size / 4);
    const RECT g{b.left + inset, b.top + inset, b.right - inset, b.bottom - inset};
    switch (glyph) {
      case Glyph::Close:
        MoveToEx(dc, g.left, g.top, nullptr);
        LineTo(dc, g.right, g.bottom);
        // LineTo leaves out its end point, so this stroke starts and ends one pixel further left
        // to mirror the first.
        MoveToEx(dc, g.right - 1, g.top, nullptr);
        LineTo(dc, g.left - 1, g.bottom);
        break;
      case Glyph::Maximize:
        Rectangle(dc, g.left, g.top, g.right, g.bottom);
        // A second line under the top edge makes it two pixels thick, like a title bar.
        MoveToEx(dc, g.left, g.top + 1, nullptr);
        LineTo(dc, g.right, g.top + 1);
        break;
      case Glyph::Restore:
        Rectangle(dc, g.left, g.top + 2, g.right - 2, g.bottom);
        Rectangle(dc, g.left + 2, g.top, g.right, g.bottom - 2);
        break;
      case Glyph::Minimize:
        MoveToEx(dc, g.left, g.bottom - 1, nullptr);
        LineTo(dc, g.right, g.bottom - 1);
        break;
    }
    right -= size;
  }
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(pen);
  // Three buttons of 18 pixels give 54. paintFrame takes this off the bar before drawing the
  // title.
  return bar.right - right;
}

// Takes a screen point and works in window coordinates. The order of tests matters: the client
// area first, then resize borders, caption, menu bar and scroll bars, with HTBORDER for whatever
// is left.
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
    // For a window that is not a child, a nonzero id means a menu bar; for a child the same field
    // is no menu.
    menu = !(style & WS_CHILD) && w->id;
  }
  const POINT p{screen.x - wr.left, screen.y - wr.top};
  if (PtInRect(&client, p)) return HTCLIENT;
  const int W = width(wr), H = height(wr);
  const bool ours = !framedByManager(style, display().decorates());  // else the manager's frame
  if (ours && (style & WS_THICKFRAME)) {
    const int fx = GetSystemMetrics(SM_CXFRAME), fy = GetSystemMetrics(SM_CYFRAME);
    const bool l = p.x < fx, r = p.x >= W - fx, t = p.y < fy, b = p.y >= H - fy;
    // Corners go before sides, since a corner point meets both side tests: with borders of 4, the
    // point (2, 1) is left and top at once.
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
  if (ours && (style & WS_CAPTION) == WS_CAPTION) {
    const int cap = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    // Measured upwards from the client area. With client.top 42, a menu of 20 and a caption of 18,
    // the caption covers rows 4 to 21.
    const int capTop = client.top - menuH - cap;
    if (p.y >= capTop && p.y < client.top - menuH) {
      if (style & WS_SYSMENU) {
        // With client.right 200 and cap 18, x from 182 to 199 is slot 0 and x = 181 is slot 1.
        const int slot = (client.right - 1 - p.x) / cap;  // buttons from the right edge
        if (slot == 0) return HTCLOSE;
        if (slot == 1 && (style & WS_MAXIMIZEBOX)) return HTMAXBUTTON;
        // The minimise button is in slot 2 beside a maximise button and moves to slot 1 without
        // one.
        if (slot == 1 + ((style & WS_MAXIMIZEBOX) ? 1 : 0) && (style & WS_MINIMIZEBOX)) return HTMINBUTTON;
        if (p.x < client.left + cap) return HTSYSMENU;
      }
      return HTCAPTION;
    }
  }
  if (menuH && p.y >= client.top - menuH && p.y < client.top) return HTMENU;
  // Scroll bars lie just outside the client rectangle, where paintFrame draws them. The corner
  // between the two bars matches neither test and ends as HTBORDER.
  if ((style & WS_VSCROLL) && p.x >= client.right && p.y >= client.top && p.y < client.bottom) return HTVSCROLL;
  if ((style & WS_HSCROLL) && p.y >= client.bottom && p.x >= client.left && p.x < client.right) return HTHSCROLL;
  return HTBORDER;
}

// A plain frame: border, caption bar in the active or inactive caption colour.
// A window framed by the window manager has only its menu bar and scroll bars here.
void paintFrame(const WindowPtr& w) {
  DWORD style;
  RECT client, rect;
  bool active;
  {
    std::lock_guard g(lock());
    style = w->style;
    client = w->client;
    // Moved to a zero origin, the coordinates that GetWindowDC draws in.
    rect = RECT{0, 0, width(w->rect), height(w->rect)};
  }
  // The client area fills the whole window, so there is no frame to paint.
  if (client.left == 0 && client.top == 0 && client.right == rect.right && client.bottom == rect.bottom) return;
  active = captionActive(w);
  HDC dc = GetWindowDC(w->handle);
  if (!dc) return;
  HRGN frame = CreateRectRgn(rect.left, rect.top, rect.right, rect.bottom);
  HRGN inner = CreateRectRgn(client.left, client.top, client.right, client.bottom);
  // Taking the client area out of the region keeps the fill from painting over the window's
  // contents.
  CombineRgn(frame, frame, inner, RGN_DIFF);
  FillRgn(dc, frame, GetSysColorBrush((style & WS_THICKFRAME) ? (active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER)
                                                             : COLOR_BTNFACE));
  if ((style & WS_CAPTION) == WS_CAPTION && !framedByManager(style, display().decorates())) {
    const int cap = GetSystemMetrics((w->exStyle & WS_EX_TOOLWINDOW) ? SM_CYSMCAPTION : SM_CYCAPTION);
    int top = client.top - cap - ((!(style & WS_CHILD) && w->id) ? GetSystemMetrics(SM_CYMENU) : 0);
    // One row less than the caption height, so a line of frame colour stays below the bar: with
    // top 4 and cap 18 the bar fills rows 4 to 20 and row 21 remains.
    RECT bar{client.left, top, client.right, top + cap - 1};
    FillRect(dc, &bar, GetSysColorBrush(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION));
    // The buttons come first and narrow the bar, so a long title is cut off before it reaches
    // them.
    if (style & WS_SYSMENU) bar.right -= drawCaptionButtons(dc, bar, style);
    drawCaptionText(dc, bar, w, active);
  }
  // Only the bare track is filled here; the paint hook runs after this and can draw on top.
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

// SC_MOVE: the window follows the mouse while the left button is down (our drawn
// caption dragged from `start`, a screen point); Escape puts it back.
void trackMove(const WindowPtr& w, POINT start) {
  const HWND hwnd = w->handle;
  RECT origin{};
  GetWindowRect(hwnd, &origin);
  HWND parent;
  {
    std::lock_guard g(lock());
    parent = w->parent;
  }
  // SetWindowPos places a child relative to its parent's client area, so the starting corner is
  // converted. Mouse offsets are differences and need no conversion.
  if (parent) MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&origin), 2);
  auto moveTo = [&](int x, int y) { SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE); };
  deliver(w, WM_ENTERSIZEMOVE, 0, 0);
  // Capture keeps mouse messages coming here when the pointer leaves the window.
  SetCapture(hwnd);
  MSG m{};
  for (;;) {
    // WM_QUIT ends this inner loop as well. It is posted again with its exit code so that the
    // outer message loop also sees it.
    if (GetMessageW(&m, nullptr, 0, 0) <= 0) {
      PostQuitMessage(static_cast<int>(m.wParam));
      break;
    }
    // A dispatched message may have destroyed the window or taken the capture away, and then the
    // move ends where it is.
    if (GetCapture() != hwnd || !find(hwnd)) break;
    // Input that came before the capture arrives as the frame's (WM_NC...); every
    // mouse message carries its screen point.
    const bool motion = m.message == WM_MOUSEMOVE || m.message == WM_NCMOUSEMOVE;
    const bool release = m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP;
    if (motion || release) {
      // Reckoned from the origin each time, so no error builds up: origin (100, 50), start (110,
      // 55) and pointer (140, 60) give (130, 55). The release moves the window too, so its last
      // point counts.
      moveTo(origin.left + m.pt.x - start.x, origin.top + m.pt.y - start.y);
      if (release) break;
      continue;
    }
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) {
      moveTo(origin.left, origin.top);
      break;
    }
    // Must follow the Escape test, which would otherwise never be reached.
    if (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) continue;  // the keyboard is the move's
    // Everything else is dispatched, so painting and timers go on during the drag.
    DispatchMessageW(&m);
  }
  // The capture may belong to another window by now, and that one must keep it.
  if (GetCapture() == hwnd) ReleaseCapture();
  if (find(hwnd)) deliver(w, WM_EXITSIZEMOVE, 0, 0);
}

// Alt pressed and released with no other key between opens the menu bar.
thread_local bool t_altAlone = false;
// Shift+F10 asked for a context menu: its F10 release does not enter the menu bar.
thread_local bool t_f10ContextMenu = false;

// The lParam of WM_CONTEXTMENU that comes from the keyboard (x and y both -1).
constexpr LPARAM kKeyboardContextMenu = static_cast<LPARAM>(static_cast<DWORD>(-1));

// One message to the default procedure.
struct DefCall {
  // Refers to the local variable in defProc, so a handler must not keep a DefCall after it
  // returns.
  const WindowPtr& w;
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  // Tells whether text in lParam is wide or narrow; only textMessage reads it.
  bool unicode;
};

LRESULT textMessage(const DefCall& c) {
  const WindowPtr& w = c.w;
  switch (c.msg) {
    case WM_NCCREATE: {
      if (!c.lParam) return TRUE;
      if (c.unicode) {
        auto* cs = reinterpret_cast<CREATESTRUCTW*>(c.lParam);
        // The name may be a small resource number in place of a pointer, which must not be read as
        // a string.
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) setText(w, textW(cs->lpszName));
      } else {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(c.lParam);
        if (cs->lpszName && !IS_INTRESOURCE(cs->lpszName)) setText(w, widen(cs->lpszName));
      }
      return TRUE;
    }
    case WM_SETTEXT:
      // A null lParam clears the title.
      setText(w, c.lParam ? (c.unicode ? textW(reinterpret_cast<LPCWSTR>(c.lParam))
                                       : widen(reinterpret_cast<LPCSTR>(c.lParam)))
                          : std::u16string());
      return TRUE;
    case WM_GETTEXT: {
      std::u16string t;
      {
        std::lock_guard g(lock());
        // Copied first, so that conversion and writing to the caller's buffer happen outside the
        // lock.
        t = w->text;
      }
      if (c.unicode) return copyOut(t, reinterpret_cast<LPWSTR>(c.lParam), static_cast<int>(c.wParam));
      return copyOut(narrow(t), reinterpret_cast<LPSTR>(c.lParam), static_cast<int>(c.wParam));
    }
    default: {  // WM_GETTEXTLENGTH
      std::lock_guard g(lock());
      return static_cast<LRESULT>(w->text.size());
    }
  }
}

LRESULT frameMessage(const DefCall& c) {
  const WindowPtr& w = c.w;
  switch (c.msg) {
    case WM_NCCALCSIZE: {
      if (!c.lParam) return 0;
      // Both forms hold the window rectangle first, and it is replaced in place by the client
      // rectangle.
      RECT* r = c.wParam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(c.lParam)->rgrc[0] : reinterpret_cast<RECT*>(c.lParam);
      std::lock_guard g(lock());
      *r = defaultClientRect(*w, *r);
      return 0;
    }
    // These macros keep the sign, which matters for screen points left of or above the primary
    // monitor.
    case WM_NCHITTEST: return hitTest(w, POINT{GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)});
    case WM_NCPAINT:
      paintFrame(w);
      // The hook draws after the plain frame, so its output ends up on top.
      if (g_nonClient.paint) {
        if (HDC dc = GetWindowDC(c.hwnd)) {
          g_nonClient.paint(c.hwnd, dc);
          ReleaseDC(c.hwnd, dc);
        }
      }
      return 0;
    case WM_NCACTIVATE:
      invalidateFrame(w);
      // TRUE lets the change of activation go ahead.
      return TRUE;
    case WM_NCLBUTTONDOWN:
      // The hook gets the first say over the menu and scroll bars. If it returns zero, the click
      // goes on to activate the window below.
      if ((c.wParam == HTMENU || c.wParam == HTHSCROLL || c.wParam == HTVSCROLL) && g_nonClient.mouseDown &&
          g_nonClient.mouseDown(c.hwnd, c.wParam, c.lParam))
        return 0;
      if (c.wParam == HTCLOSE) {
        // Posted, not sent, so this message is finished before the window can be destroyed.
        PostMessageA(c.hwnd, WM_SYSCOMMAND, SC_CLOSE, c.lParam);
        return 0;
      }
      if (c.wParam == HTMAXBUTTON || c.wParam == HTMINBUTTON) {
        const bool restore = c.wParam == HTMAXBUTTON ? (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) != 0
                                                     : (w->style & WS_MINIMIZE) != 0;
        const WPARAM command = restore ? SC_RESTORE : c.wParam == HTMAXBUTTON ? SC_MAXIMIZE : SC_MINIMIZE;
        PostMessageA(c.hwnd, WM_SYSCOMMAND, command, c.lParam);
        return 0;
      }
      if (topLevelOf(w)->handle != activeWindow()) SetActiveWindow(c.hwnd);
      // HTCAPTION sits in the low four bits, which systemCommand masks off: 0xF012 is read as
      // SC_MOVE, 0xF010. lParam carries the screen point where the drag starts.
      if (c.wParam == HTCAPTION) sendInternal(c.hwnd, WM_SYSCOMMAND, SC_MOVE | HTCAPTION, c.lParam);
      return 0;
    default: {  // WM_NCLBUTTONDBLCLK
      if (c.wParam == HTSYSMENU) {
        PostMessageA(c.hwnd, WM_SYSCOMMAND, SC_CLOSE, c.lParam);
      } else if (c.wParam == HTCAPTION && (w->style & WS_MAXIMIZEBOX)) {
        const WPARAM command = (w->style & (WS_MAXIMIZE | WS_MINIMIZE)) ? SC_RESTORE : SC_MAXIMIZE;
        sendInternal(c.hwnd, WM_SYSCOMMAND, command, c.lParam);
      }
      return 0;
    }
  }
}

LRESULT paintMessage(const DefCall& c) {
  if (c.msg == WM_PAINT) {
    PAINTSTRUCT ps;
    // Even with nothing to draw, this pair is needed: it marks the window as painted, and without
    // it WM_PAINT would keep coming back.
    BeginPaint(c.hwnd, &ps);
    EndPaint(c.hwnd, &ps);
    return 0;
  }
  // WM_ERASEBKGND
  HBRUSH brush;
  {
    std::lock_guard g(lock());
    brush = c.w->cls->background;
  }
  // Zero reports that the background was not erased.
  if (!brush || !c.wParam) return 0;
  // A class brush may be a system colour index plus one.
  uintptr_t v = reinterpret_cast<uintptr_t>(brush);
  // COLOR_WINDOW, index 5, is stored as 6 and turned back here. Larger values are taken as real
  // brush handles.
  if (v > 0 && v <= 31) brush = GetSysColorBrush(static_cast<int>(v - 1));
  RECT r;
  GetClientRect(c.hwnd, &r);
  FillRect(reinterpret_cast<HDC>(c.wParam), &r, brush);
  return 1;
}

LRESULT systemCommand(const DefCall& c) {
  // The system uses the low four bits for itself, so they are dropped before comparing.
  switch (c.wParam & 0xFFF0) {
    // Goes through WM_CLOSE so that the window's own procedure can refuse or ask first.
    case SC_CLOSE: sendInternal(c.hwnd, WM_CLOSE, 0, 0); return 0;
    case SC_MOVE: {
      // From the caption the drag starts where the button went down; from the keyboard, at the cursor.
      POINT start{GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)};
      // A zero lParam means that no click point was given.
      if (!c.lParam) GetCursorPos(&start);
      trackMove(c.w, start);
      return 0;
    }
    case SC_MINIMIZE: ShowWindow(c.hwnd, SW_MINIMIZE); return 0;
    case SC_MAXIMIZE: ShowWindow(c.hwnd, SW_MAXIMIZE); return 0;
    case SC_RESTORE: ShowWindow(c.hwnd, SW_RESTORE); return 0;
    case SC_KEYMENU:
      if (g_nonClient.keyMenu) g_nonClient.keyMenu(c.hwnd, c.lParam);
      return 0;
    default: return 0;
  }
}

LRESULT closeMessage(const DefCall& c) {
  // Reached only if the window's procedure passes WM_CLOSE on; one that keeps it stays open.
  if (c.msg == WM_CLOSE) DestroyWindow(c.hwnd);
  return c.msg == WM_QUERYENDSESSION ? TRUE : 0;
}

// Alt+F4 closes the top-level window; F10, or Alt alone, enters its menu bar;
// Alt+letter opens the menu of that mnemonic.
LRESULT systemKey(const DefCall& c) {
  const HWND top = topLevelOf(c.w)->handle;
  switch (c.msg) {
    case WM_SYSKEYDOWN:
      // Bit 30 marks a repeat, so only a first press counts. Alt sets the flag and a further key
      // such as F clears it, after which releasing Alt no longer opens the menu.
      if (!(c.lParam & (1 << 30))) t_altAlone = c.wParam == VK_MENU;
      t_f10ContextMenu = false;  // a menu loop may have taken the last F10's release
      // Bit 29 says that Alt is held down.
      if (c.wParam == VK_F4 && (c.lParam & (1 << 29))) sendInternal(top, WM_SYSCOMMAND, SC_CLOSE, 0);
      if (c.wParam == VK_F10 && (GetKeyState(VK_SHIFT) & 0x8000)) {
        t_f10ContextMenu = true;
        sendInternal(c.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.hwnd), kKeyboardContextMenu);
      }
      return 0;
    case WM_SYSKEYUP:
      // The release belongs to the Shift+F10 that was already answered, so it is used up here.
      if (c.wParam == VK_F10 && t_f10ContextMenu) {
        t_f10ContextMenu = false;
        return 0;
      }
      if (c.wParam == VK_F10 || (c.wParam == VK_MENU && t_altAlone)) {
        t_altAlone = false;
        sendInternal(top, WM_SYSCOMMAND, SC_KEYMENU, 0);
      }
      return 0;
    default:  // WM_SYSCHAR: the top-level window's menu bar, whichever window has the focus
      // Alt was used with a character, so its coming release must not count as Alt alone.
      t_altAlone = false;
      sendInternal(top, WM_SYSCOMMAND, SC_KEYMENU, static_cast<LPARAM>(c.wParam));
      return 0;
  }
}

// WM_MOVE and WM_SIZE are produced here, so a window that keeps WM_WINDOWPOSCHANGED to itself gets
// neither from this handler.
LRESULT placementMessage(const DefCall& c) {
  auto* pos = reinterpret_cast<const WINDOWPOS*>(c.lParam);
  if (!pos) return 0;
  RECT client;
  RECT rect;
  DWORD style;
  {
    std::lock_guard g(lock());
    client = c.w->client;
    rect = c.w->rect;
    style = c.w->style;
  }
  // Reports the client area's corner: a window at 100 with a border of 4 gives 104. The WORD casts
  // keep negative values readable as signed 16-bit numbers, -8 becoming 0xFFF8.
  if (!(pos->flags & SWP_NOMOVE))
    deliver(c.w, WM_MOVE, 0,
            MAKELPARAM(static_cast<WORD>(rect.left + client.left), static_cast<WORD>(rect.top + client.top)));
  // A frame change can alter the client area while the window keeps its size, so it reports a size
  // as well.
  if (!(pos->flags & SWP_NOSIZE) || (pos->flags & SWP_FRAMECHANGED)) {
    // Minimised wins when both styles are set.
    WPARAM kind = (style & WS_MINIMIZE) ? SIZE_MINIMIZED : (style & WS_MAXIMIZE) ? SIZE_MAXIMIZED : SIZE_RESTORED;
    deliver(c.w, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(width(client)), static_cast<WORD>(height(client))));
  }
  return 0;
}

LRESULT activationMessage(const DefCall& c) {
  const WindowPtr& w = c.w;
  const bool child = (w->style & WS_CHILD) && w->parent;
  switch (c.msg) {
    case WM_ACTIVATE:
      // The window's focus child when it was last active, or the window itself.
      if (LOWORD(c.wParam) != WA_INACTIVE && !HIWORD(c.wParam)) {
        // A nonzero high word means the window is minimised and takes no focus. Focus already on
        // the window or inside it is left alone, so a choice made by the application stands.
        HWND focus = GetFocus();
        if (!focus || (focus != c.hwnd && !isDescendant(c.hwnd, focus))) {
          HWND back = child ? nullptr : rememberedFocus(c.hwnd);
          SetFocus(back ? back : c.hwnd);
        }
      }
      return 0;
    case WM_MOUSEACTIVATE:
      // The parent answers first, and any nonzero reply is final.
      if (child)
        if (LRESULT r = sendInternal(w->parent, WM_MOUSEACTIVATE, c.wParam, c.lParam)) return r;
      return MA_ACTIVATE;
    case WM_SETCURSOR:
      if (child && sendInternal(w->parent, WM_SETCURSOR, c.wParam, c.lParam)) return TRUE;
      if (LOWORD(c.lParam) == HTCLIENT) {
        HCURSOR cursor;
        {
          std::lock_guard g(lock());
          cursor = w->cls->cursor;
        }
        // Without a class cursor the present one stays, and the message still counts as handled.
        if (cursor) SetCursor(cursor);
        return TRUE;
      }
      SetCursor(LoadCursorA(nullptr, IDC_ARROW));
      return FALSE;
    case WM_CONTEXTMENU:
      // Each child that leaves the message to this procedure hands it to its parent, so it climbs
      // until a window handles it or has no parent.
      if (child) sendInternal(w->parent, WM_CONTEXTMENU, c.wParam, c.lParam);
      return 0;
    default:  // WM_CANCELMODE
      if (GetCapture() == c.hwnd) ReleaseCapture();
      return 0;
  }
}

// What the mouse and keyboard ask beyond their own messages: a right-button
// release or the Menu key asks for the window's context menu (screen
// coordinates, or -1, -1 from the keyboard); a wheel turn that a child does
// not use goes on to its parent.
LRESULT inputMessage(const DefCall& c) {
  switch (c.msg) {
    case WM_RBUTTONUP: {
      POINT p{GET_X_LPARAM(c.lParam), GET_Y_LPARAM(c.lParam)};
      // The button message carries client coordinates, while WM_CONTEXTMENU needs screen ones.
      ClientToScreen(c.hwnd, &p);
      sendInternal(c.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.hwnd),
                   MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
      return 0;
    }
    case WM_KEYUP:
      if (c.wParam == VK_APPS)
        sendInternal(c.hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(c.hwnd), kKeyboardContextMenu);
      return 0;
    default: {  // WM_MOUSEWHEEL, WM_MOUSEHWHEEL
      HWND parent = nullptr;
      {
        std::lock_guard g(lock());
        if ((c.w->style & WS_CHILD) && c.w->parent) parent = c.w->parent;
      }
      // Wheel messages already carry screen coordinates, so they are passed up unchanged.
      return parent ? sendInternal(parent, c.msg, c.wParam, c.lParam) : 0;
    }
  }
}

LRESULT iconMessage(const DefCall& c) {
  const WindowPtr& w = c.w;
  if (c.msg == WM_GETICON) {
    std::lock_guard g(lock());
    // Any value other than ICON_SMALL selects the big icon.
    return reinterpret_cast<LRESULT>(c.wParam == ICON_SMALL ? w->iconSmall : w->iconBig);
  }
  HICON old;
  bool top;
  {
    std::lock_guard g(lock());
    // The reference is used only under the lock. The former icon is handed back and not destroyed,
    // so it remains the caller's concern.
    HICON& slot = c.wParam == ICON_SMALL ? w->iconSmall : w->iconBig;
    old = slot;
    slot = reinterpret_cast<HICON>(c.lParam);
    top = !w->parent;
  }
  if (top && reallyVisible(*w)) display().iconChanged(w);
  return reinterpret_cast<LRESULT>(old);
}

LRESULT controlColour(const DefCall& c) {
  HDC dc = reinterpret_cast<HDC>(c.wParam);
  // Edit fields and list boxes get the window colours; the other control messages get the button
  // face.
  const bool window = c.msg == WM_CTLCOLOREDIT || c.msg == WM_CTLCOLORLISTBOX;
  if (dc) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(window ? COLOR_WINDOW : COLOR_BTNFACE));
  }
  // The brush is returned even without a device context. It belongs to the system and must not be
  // deleted.
  return reinterpret_cast<LRESULT>(GetSysColorBrush(window ? COLOR_WINDOW : COLOR_BTNFACE));
}

using DefHandler = LRESULT (*)(const DefCall&);
// Ties a message to its handler. Many handlers treat their default branch as one particular
// message, so a new row also needs its own case there: without one, textMessage would answer it
// with the text length.
struct DefEntry {
  UINT msg;
  DefHandler handler;
};

// Messages without an entry answer 0 (WM_GETFONT, WM_GETDLGCODE among them).
constexpr DefEntry kDefTable[] = {
    {WM_NCCREATE, textMessage},           {WM_SETTEXT, textMessage},
    {WM_GETTEXT, textMessage},            {WM_GETTEXTLENGTH, textMessage},
    {WM_NCCALCSIZE, frameMessage},        {WM_NCHITTEST, frameMessage},
    {WM_NCPAINT, frameMessage},           {WM_NCACTIVATE, frameMessage},
    {WM_NCLBUTTONDOWN, frameMessage},     {WM_NCLBUTTONDBLCLK, frameMessage},
    {WM_PAINT, paintMessage},             {WM_ERASEBKGND, paintMessage},
    {WM_CLOSE, closeMessage},             {WM_QUERYENDSESSION, closeMessage},
    {WM_SYSCOMMAND, systemCommand},       {WM_SYSKEYDOWN, systemKey},
    {WM_SYSKEYUP, systemKey},             {WM_SYSCHAR, systemKey},
    {WM_WINDOWPOSCHANGED, placementMessage},
    {WM_ACTIVATE, activationMessage},     {WM_MOUSEACTIVATE, activationMessage},
    {WM_SETCURSOR, activationMessage},    {WM_CONTEXTMENU, activationMessage},
    {WM_CANCELMODE, activationMessage},
    {WM_RBUTTONUP, inputMessage},         {WM_KEYUP, inputMessage},
    {WM_MOUSEWHEEL, inputMessage},        {WM_MOUSEHWHEEL, inputMessage},
    {WM_SETICON, iconMessage},            {WM_GETICON, iconMessage},
    {WM_CTLCOLORMSGBOX, controlColour},   {WM_CTLCOLOREDIT, controlColour},
    {WM_CTLCOLORLISTBOX, controlColour},  {WM_CTLCOLORBTN, controlColour},
    {WM_CTLCOLORDLG, controlColour},      {WM_CTLCOLORSCROLLBAR, controlColour},
    {WM_CTLCOLORSTATIC, controlColour},
};

LRESULT defProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  // Held until the handler returns, because DefCall only refers to it.
  WindowPtr w = find(hwnd);
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  for (const DefEntry& e : kDefTable)
    if (e.msg == msg) return e.handler(DefCall{w, hwnd, msg, wParam, lParam, unicode});
  return 0;
}

}  // namespace
}  // namespace wm

// Replaces the whole set, so a member left null in the argument switches that hook off.
void usrSetNonClientHooks(const UsrNonClientHooks& hooks) { wm::g_nonClient = hooks; }

// The flag decides how text in WM_NCCREATE, WM_SETTEXT and WM_GETTEXT is read or written; other
// messages behave alike through both entry points.
LRESULT DefWindowProcA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return wm::defProc(hwnd, msg, wParam, lParam, false);
}

LRESULT DefWindowProcW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return wm::defProc(hwnd, msg, wParam, lParam, true);
}
