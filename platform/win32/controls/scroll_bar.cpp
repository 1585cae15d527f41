// Scroll bars: geometry, drawing, the press-and-drag loop, the SCROLLBAR class
// and the scroll-bar calls for controls and for windows' own bars.
#include "platform/win32/controls/scroll_bar.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "platform/win32/controls/control_base.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/control_styles.h"
#include "platform/win32/controls/draw_text.h"

namespace ctl {
namespace {

int maxPos(const SCROLLINFO& si) {
  const int page = si.nPage > 0 ? static_cast<int>(si.nPage) - 1 : 0;
  return std::max(si.nMin, si.nMax - page);
}

void clampInfo(SCROLLINFO& si) {
  if (si.nMax < si.nMin) si.nMax = si.nMin;
  const UINT range = static_cast<UINT>(static_cast<int64_t>(si.nMax) - si.nMin + 1);
  if (si.nPage > range) si.nPage = range;
  si.nPos = std::clamp(si.nPos, si.nMin, maxPos(si));
  si.nTrackPos = std::clamp(si.nTrackPos, si.nMin, maxPos(si));
}

// Applies the masked fields of `in`; answers the new position.
int applyInfo(ScrollState& s, const SCROLLINFO& in) {
  if (in.fMask & SIF_RANGE) {
    s.info.nMin = in.nMin;
    s.info.nMax = in.nMax;
  }
  if (in.fMask & SIF_PAGE) s.info.nPage = in.nPage;
  if (in.fMask & SIF_POS) s.info.nPos = in.nPos;
  clampInfo(s.info);
  return s.info.nPos;
}

void readInfo(const ScrollState& s, SCROLLINFO* out) {
  if (out->fMask & SIF_RANGE) {
    out->nMin = s.info.nMin;
    out->nMax = s.info.nMax;
  }
  if (out->fMask & SIF_PAGE) out->nPage = s.info.nPage;
  if (out->fMask & SIF_POS) out->nPos = s.info.nPos;
  if (out->fMask & SIF_TRACKPOS) out->nTrackPos = s.info.nTrackPos;
}

struct Geometry {
  int start, length, arrow, thumbStart, thumbLength;
};

Geometry geometryOf(const RECT& a, bool vertical, const ScrollState& s) {
  Geometry g{};
  g.start = vertical ? a.top : a.left;
  g.length = vertical ? a.bottom - a.top : a.right - a.left;
  const int thick = vertical ? a.right - a.left : a.bottom - a.top;
  g.arrow = std::min(thick, g.length / 2);
  const int track = g.length - 2 * g.arrow;
  const SCROLLINFO& si = s.info;
  const int64_t range = static_cast<int64_t>(si.nMax) - si.nMin + 1;
  if (si.nPage > 0) g.thumbLength = static_cast<int>(std::max<int64_t>(8, track * static_cast<int64_t>(si.nPage) / range));
  else g.thumbLength = thick;
  if (g.thumbLength > track || !s.enabled || range <= 1 || maxPos(si) <= si.nMin) {
    g.thumbLength = 0;  // no thumb when there is nothing to scroll
    g.thumbStart = g.start + g.arrow;
    return g;
  }
  const int span = maxPos(si) - si.nMin;
  g.thumbStart = g.start + g.arrow +
                 static_cast<int>(static_cast<int64_t>(track - g.thumbLength) * (si.nPos - si.nMin) / std::max(1, span));
  return g;
}

void drawArrow(HDC dc, RECT r, bool vertical, bool back, bool pressed, bool enabled) {
  DrawEdge(dc, &r, pressed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_MIDDLE);
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  POINT t[3];
  if (vertical) {
    const int d = back ? -2 : 2;
    t[0] = {cx - 3, cy - d / 2 * 1 + (back ? 1 : -1)};
    t[1] = {cx + 4, cy - d / 2 * 1 + (back ? 1 : -1)};
    t[2] = {cx, cy + (back ? -3 : 3)};
  } else {
    t[0] = {cx + (back ? 1 : -1), cy - 4};
    t[1] = {cx + (back ? 1 : -1), cy + 4};
    t[2] = {cx + (back ? -3 : 3), cy};
  }
  HGDIOBJ oldBrush = SelectObject(dc, GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
  Polygon(dc, t, 3);
  SelectObject(dc, oldPen);
  SelectObject(dc, oldBrush);
}

struct WindowBars {
  ScrollState bar[2];
  bool known[2] = {false, false};
};

std::mutex& barsLock() {
  static auto* m = new std::mutex;
  return *m;
}
std::map<HWND, WindowBars>& bars() {
  static auto* m = new std::map<HWND, WindowBars>;
  return *m;
}

DWORD styleBit(int bar) { return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL; }

// Shows or hides a window's bar by its style bit; the frame is recomputed.
void setBarShown(HWND hwnd, int bar, bool show) {
  const DWORD s = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  const DWORD n = show ? (s | styleBit(bar)) : (s & ~styleBit(bar));
  if (n == s) return;
  SetWindowLongPtrW(hwnd, GWL_STYLE, static_cast<LONG_PTR>(n));
  SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
}

void redrawFrame(HWND hwnd) { RedrawWindow(hwnd, nullptr, nullptr, RDW_FRAME | RDW_INVALIDATE | RDW_NOCHILDREN); }

bool isControl(HWND hwnd, int bar) { return bar == SB_CTL && IsWindow(hwnd); }

}  // namespace

void drawScrollBar(HDC dc, const RECT& a, bool vertical, const ScrollState& s, ScrollHit pressed) {
  const Geometry g = geometryOf(a, vertical, s);
  auto span = [&](int from, int to) {
    return vertical ? RECT{a.left, from, a.right, to} : RECT{from, a.top, to, a.bottom};
  };
  const int end = g.start + g.length;
  FillRect(dc, &a, GetSysColorBrush(COLOR_SCROLLBAR));
  drawArrow(dc, span(g.start, g.start + g.arrow), vertical, true, pressed == ScrollHit::ArrowBack, s.enabled);
  drawArrow(dc, span(end - g.arrow, end), vertical, false, pressed == ScrollHit::ArrowForward, s.enabled);
  if (pressed == ScrollHit::PageBack && g.thumbLength) {
    RECT r = span(g.start + g.arrow, g.thumbStart);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (pressed == ScrollHit::PageForward && g.thumbLength) {
    RECT r = span(g.thumbStart + g.thumbLength, end - g.arrow);
    FillRect(dc, &r, GetSysColorBrush(COLOR_3DDKSHADOW));
  }
  if (g.thumbLength) {
    RECT t = span(g.thumbStart, g.thumbStart + g.thumbLength);
    DrawEdge(dc, &t, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

ScrollHit scrollHitTest(const RECT& a, bool vertical, const ScrollState& s, POINT p) {
  if (!PtInRect(&a, p)) return ScrollHit::None;
  const Geometry g = geometryOf(a, vertical, s);
  const int v = vertical ? p.y : p.x;
  const int end = g.start + g.length;
  if (v < g.start + g.arrow) return ScrollHit::ArrowBack;
  if (v >= end - g.arrow) return ScrollHit::ArrowForward;
  if (!g.thumbLength) return ScrollHit::None;
  if (v < g.thumbStart) return ScrollHit::PageBack;
  if (v >= g.thumbStart + g.thumbLength) return ScrollHit::PageForward;
  return ScrollHit::Thumb;
}

void trackScrollBar(HWND owner, HWND target, HWND control, const RECT& area, bool vertical, ScrollState& s,
                    POINT start, bool windowCoords) {
  if (!s.enabled) return;
  const UINT msg = vertical ? WM_VSCROLL : WM_HSCROLL;
  const ScrollHit hit = scrollHitTest(area, vertical, s, start);
  auto send = [&](WORD code, int pos) {
    SendMessageW(target, msg, MAKEWPARAM(code, static_cast<WORD>(pos)), reinterpret_cast<LPARAM>(control));
  };
  switch (hit) {
    case ScrollHit::ArrowBack: send(SB_LINEUP, 0); break;
    case ScrollHit::ArrowForward: send(SB_LINEDOWN, 0); break;
    case ScrollHit::PageBack: send(SB_PAGEUP, 0); break;
    case ScrollHit::PageForward: send(SB_PAGEDOWN, 0); break;
    case ScrollHit::Thumb: break;
    case ScrollHit::None: return;
  }
  const Geometry g = geometryOf(area, vertical, s);
  const int grab = (vertical ? start.y : start.x) - g.thumbStart;
  s.info.nTrackPos = s.info.nPos;
  int trackPos = s.info.nPos;
  SetCapture(owner);
  MSG m;
  while (GetCapture() == owner && GetMessageW(&m, nullptr, 0, 0)) {
    if (m.message == WM_LBUTTONUP || m.message == WM_NCLBUTTONUP) break;
    if (m.message == WM_MOUSEMOVE && hit == ScrollHit::Thumb) {
      RECT wr;
      GetWindowRect(owner, &wr);
      POINT p = m.pt;
      if (windowCoords) {
        p.x -= wr.left;
        p.y -= wr.top;
      } else {
        ScreenToClient(owner, &p);
      }
      const int track = g.length - 2 * g.arrow - g.thumbLength;
      const int v = (vertical ? p.y : p.x) - grab - (g.start + g.arrow);
      const int span = maxPos(s.info) - s.info.nMin;
      trackPos = s.info.nMin + static_cast<int>(static_cast<int64_t>(std::clamp(v, 0, std::max(0, track))) * span /
                                                std::max(1, track));
      if (trackPos != s.info.nTrackPos) {
        s.info.nTrackPos = trackPos;
        // A window's own bar: GetScrollInfo's SIF_TRACKPOS gives the whole
        // position while the thumb moves (the message carries 16 bits).
        if (windowCoords) {
          std::lock_guard g(barsLock());
          if (auto it = bars().find(owner); it != bars().end()) it->second.bar[vertical ? SB_VERT : SB_HORZ].info.nTrackPos = trackPos;
        }
        send(SB_THUMBTRACK, trackPos);
      }
      continue;
    }
    if (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) continue;
    if (m.message == WM_KEYDOWN && m.wParam == VK_ESCAPE) break;
    TranslateMessage(&m);
    DispatchMessageW(&m);
  }
  if (GetCapture() == owner) ReleaseCapture();
  if (hit == ScrollHit::Thumb) send(SB_THUMBPOSITION, trackPos);
  send(SB_ENDSCROLL, 0);
}

// ---- window scroll bars ----------------------------------------------------------------------

bool windowScrollBarRect(HWND hwnd, int bar, RECT* out) {
  const DWORD s = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  if (!(s & styleBit(bar))) return false;
  RECT wr, cr;
  GetWindowRect(hwnd, &wr);
  GetClientRect(hwnd, &cr);
  POINT o{0, 0};
  ClientToScreen(hwnd, &o);
  const int cl = o.x - wr.left, ct = o.y - wr.top;
  if (bar == SB_VERT)
    *out = RECT{cl + cr.right, ct, cl + cr.right + GetSystemMetrics(SM_CXVSCROLL), ct + cr.bottom};
  else
    *out = RECT{cl, ct + cr.bottom, cl + cr.right, ct + cr.bottom + GetSystemMetrics(SM_CYHSCROLL)};
  return true;
}

void paintWindowScrollBars(HWND hwnd, HDC dc) {
  WindowBars b;
  {
    std::lock_guard g(barsLock());
    auto it = bars().find(hwnd);
    if (it != bars().end()) b = it->second;
  }
  RECT r;
  if (windowScrollBarRect(hwnd, SB_VERT, &r)) drawScrollBar(dc, r, true, b.bar[SB_VERT], ScrollHit::None);
  if (windowScrollBarRect(hwnd, SB_HORZ, &r)) drawScrollBar(dc, r, false, b.bar[SB_HORZ], ScrollHit::None);
  RECT v, h;
  if (windowScrollBarRect(hwnd, SB_VERT, &v) && windowScrollBarRect(hwnd, SB_HORZ, &h)) {
    RECT corner{v.left, h.top, v.right, h.bottom};
    FillRect(dc, &corner, GetSysColorBrush(COLOR_BTNFACE));
  }
}

bool trackWindowScrollBar(HWND hwnd, int bar, POINT screen) {
  RECT area;
  if (!windowScrollBarRect(hwnd, bar, &area)) return false;
  ScrollState s;
  {
    std::lock_guard g(barsLock());
    s = bars()[hwnd].bar[bar];
  }
  RECT wr;
  GetWindowRect(hwnd, &wr);
  trackScrollBar(hwnd, hwnd, nullptr, area, bar == SB_VERT, s, POINT{screen.x - wr.left, screen.y - wr.top}, true);
  return true;
}

// ---- the SCROLLBAR class ---------------------------------------------------------------------

namespace {

class ScrollBar : public Control {
 public:
  using Control::Control;
  LRESULT handle(UINT msg, WPARAM wParam, LPARAM lParam) override {
    switch (msg) {
      case WM_PAINT: return paint();
      case WM_ERASEBKGND: return 1;
      case WM_GETDLGCODE: return (style() & (SBS_SIZEBOX | SBS_SIZEGRIP)) ? 0 : DLGC_WANTARROWS;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK: {
        if (style() & (SBS_SIZEBOX | SBS_SIZEGRIP)) return 0;
        if (style() & WS_TABSTOP) SetFocus(hwnd_);
        pressed_ = scrollHitTest(client(), vertical(), state_, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
        redraw();
        UpdateWindow(hwnd_);
        trackScrollBar(hwnd_, parent(), hwnd_, client(), vertical(), state_,
                       POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, false);
        pressed_ = ScrollHit::None;
        redraw();
        return 0;
      }
      case WM_KEYDOWN: {
        WORD code;
        switch (wParam) {
          case VK_UP:
          case VK_LEFT: code = SB_LINEUP; break;
          case VK_DOWN:
          case VK_RIGHT: code = SB_LINEDOWN; break;
          case VK_PRIOR: code = SB_PAGEUP; break;
          case VK_NEXT: code = SB_PAGEDOWN; break;
          case VK_HOME: code = SB_TOP; break;
          case VK_END: code = SB_BOTTOM; break;
          default: return 0;
        }
        SendMessageW(parent(), vertical() ? WM_VSCROLL : WM_HSCROLL, code, reinterpret_cast<LPARAM>(hwnd_));
        SendMessageW(parent(), vertical() ? WM_VSCROLL : WM_HSCROLL, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd_));
        return 0;
      }
      case WM_MOUSEWHEEL: {
        // Lines up or down, told to the parent as if the arrows were pressed.
        if (style() & (SBS_SIZEBOX | SBS_SIZEGRIP)) return Control::handle(msg, wParam, lParam);
        const int page = std::max(1, static_cast<int>(state_.info.nPage));
        const int lines = usrWheelLines(static_cast<SHORT>(HIWORD(wParam)), wheelCarry_, page);
        const UINT bar = vertical() ? WM_VSCROLL : WM_HSCROLL;
        for (int i = 0; i < std::abs(lines); ++i)
          SendMessageW(parent(), bar, lines < 0 ? SB_LINEUP : SB_LINEDOWN, reinterpret_cast<LPARAM>(hwnd_));
        if (lines) SendMessageW(parent(), bar, SB_ENDSCROLL, reinterpret_cast<LPARAM>(hwnd_));
        return 0;
      }
      case WM_ENABLE:
        state_.enabled = wParam != 0;
        redraw();
        return 0;
      case SBM_SETPOS: {
        const int old = state_.info.nPos;
        SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, static_cast<int>(wParam), 0};
        applyInfo(state_, si);
        if (lParam) redraw();
        return old;
      }
      case SBM_GETPOS: return state_.info.nPos;
      case SBM_SETRANGE:
      case SBM_SETRANGEREDRAW: {
        const int old = state_.info.nPos;
        SCROLLINFO si{sizeof si, SIF_RANGE, static_cast<int>(wParam), static_cast<int>(lParam), 0, 0, 0};
        applyInfo(state_, si);
        if (msg == SBM_SETRANGEREDRAW) redraw();
        return old;
      }
      case SBM_GETRANGE:
        if (wParam) *reinterpret_cast<int*>(wParam) = state_.info.nMin;
        if (lParam) *reinterpret_cast<int*>(lParam) = state_.info.nMax;
        return 0;
      case SBM_SETSCROLLINFO: {
        auto* si = reinterpret_cast<const SCROLLINFO*>(lParam);
        if (!si) return state_.info.nPos;
        const int pos = applyInfo(state_, *si);
        if (wParam) redraw();
        return pos;
      }
      case SBM_GETSCROLLINFO: {
        auto* si = reinterpret_cast<SCROLLINFO*>(lParam);
        if (!si) return FALSE;
        readInfo(state_, si);
        return TRUE;
      }
      case SBM_ENABLE_ARROWS:
        state_.enabled = wParam != ESB_DISABLE_BOTH;
        redraw();
        return TRUE;
      default: return Control::handle(msg, wParam, lParam);
    }
  }

 private:
  bool vertical() const { return style() & SBS_VERT; }

  LRESULT paint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd_, &ps);
    if (!dc) return 0;
    RECT r = client();
    if (style() & (SBS_SIZEBOX | SBS_SIZEGRIP)) {
      FillRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
      HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
      HPEN dark = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
      for (int d = 3; d < std::min(r.right, r.bottom); d += 4) {
        HGDIOBJ old = SelectObject(dc, light);
        MoveToEx(dc, r.right - d, r.bottom, nullptr);
        LineTo(dc, r.right, r.bottom - d);
        SelectObject(dc, dark);
        MoveToEx(dc, r.right - d + 1, r.bottom, nullptr);
        LineTo(dc, r.right, r.bottom - d + 1);
        SelectObject(dc, old);
      }
      DeleteObject(light);
      DeleteObject(dark);
    } else {
      drawScrollBar(dc, r, vertical(), state_, pressed_);
    }
    EndPaint(hwnd_, &ps);
    return 0;
  }

  ScrollState state_;
  int wheelCarry_ = 0;  // a part wheel notch
  ScrollHit pressed_ = ScrollHit::None;
};

}  // namespace

void registerScrollBarClass() { registerControlClass("ScrollBar", controlProc<ScrollBar>, CS_DBLCLKS, nullptr, -1); }

}  // namespace ctl

// ---- the public calls --------------------------------------------------------------------------

using namespace ctl;

int SetScrollInfo(HWND hwnd, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (!info || !IsWindow(hwnd) || bar < SB_HORZ || bar > SB_CTL) {
    SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (isControl(hwnd, bar)) return static_cast<int>(SendMessageW(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  int pos;
  bool needed;
  {
    std::lock_guard g(barsLock());
    // Windows that are gone leave their records; drop them as the table grows.
    if (!bars().count(hwnd) && bars().size() >= 64 && (bars().size() & (bars().size() - 1)) == 0)
      std::erase_if(bars(), [](const auto& e) { return !IsWindow(e.first); });
    WindowBars& b = bars()[hwnd];
    ScrollState& s = b.bar[bar];
    b.known[bar] = true;
    pos = applyInfo(s, *info);
    needed = maxPos(s.info) > s.info.nMin;
  }
  // A window's bar shows while there is something to scroll (or always, with SIF_DISABLENOSCROLL).
  if (info->fMask & (SIF_RANGE | SIF_PAGE)) setBarShown(hwnd, bar, needed || (info->fMask & SIF_DISABLENOSCROLL));
  if (redraw) redrawFrame(hwnd);
  return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, LPSCROLLINFO info) {
  if (!info || !IsWindow(hwnd) || bar < SB_HORZ || bar > SB_CTL) {
    SetLastError(info ? ERROR_INVALID_WINDOW_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (isControl(hwnd, bar)) return static_cast<BOOL>(SendMessageW(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  std::lock_guard g(barsLock());
  auto it = bars().find(hwnd);
  const DWORD s = static_cast<DWORD>(GetWindowLongPtrW(hwnd, GWL_STYLE));
  if (it == bars().end() && !(s & styleBit(bar))) return FALSE;
  ScrollState st = it == bars().end() ? ScrollState{} : it->second.bar[bar];
  readInfo(st, info);
  return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int pos, BOOL redraw) {
  if (isControl(hwnd, bar)) return static_cast<int>(SendMessageW(hwnd, SBM_SETPOS, static_cast<WPARAM>(pos), redraw));
  const int old = GetScrollPos(hwnd, bar);
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(hwnd, bar, &si, redraw);
  return old;
}

int GetScrollPos(HWND hwnd, int bar) {
  SCROLLINFO si{sizeof si, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(hwnd, bar, &si) ? si.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minPos, int maxPos, BOOL redraw) {
  if (static_cast<int64_t>(maxPos) - minPos > 0x7FFFFFFF) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  SCROLLINFO si{sizeof si, SIF_RANGE, minPos, maxPos, 0, 0, 0};
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  SetScrollInfo(hwnd, bar, &si, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minPos, int* maxPos) {
  SCROLLINFO si{sizeof si, SIF_RANGE, 0, 0, 0, 0, 0};
  const BOOL ok = GetScrollInfo(hwnd, bar, &si);
  if (minPos) *minPos = ok ? si.nMin : 0;
  if (maxPos) *maxPos = ok ? si.nMax : 0;
  return ok;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == SB_CTL) return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
  if (bar == SB_HORZ || bar == SB_BOTH) setBarShown(hwnd, SB_HORZ, show);
  if (bar == SB_VERT || bar == SB_BOTH) setBarShown(hwnd, SB_VERT, show);
  return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows) {
  if (!IsWindow(hwnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (bar == static_cast<UINT>(SB_CTL)) return static_cast<BOOL>(SendMessageW(hwnd, SBM_ENABLE_ARROWS, arrows, 0));
  {
    std::lock_guard g(barsLock());
    WindowBars& b = bars()[hwnd];
    if (bar == SB_HORZ || bar == SB_BOTH) b.bar[SB_HORZ].enabled = arrows != ESB_DISABLE_BOTH;
    if (bar == SB_VERT || bar == SB_BOTH) b.bar[SB_VERT].enabled = arrows != ESB_DISABLE_BOTH;
  }
  redrawFrame(hwnd);
  return TRUE;
}
