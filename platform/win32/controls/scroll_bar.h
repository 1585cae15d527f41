#pragma once
// Scroll bars: the SCROLLBAR class, and the scroll bars of windows with
// WS_HSCROLL/WS_VSCROLL, which share its geometry, drawing and tracking.

#include "platform/win32/controls/scroll_api.h"

namespace ctl {

// The parts of a scroll bar under a point.
enum class ScrollHit { None, ArrowBack, PageBack, Thumb, PageForward, ArrowForward };

struct ScrollState {
  SCROLLINFO info{sizeof(SCROLLINFO), 0, 0, 100, 0, 0, 0};
  bool shown = true;
  bool enabled = true;
};

// Draws a bar into `area` of `dc`.
void drawScrollBar(HDC dc, const RECT& area, bool vertical, const ScrollState& s, ScrollHit pressed);
ScrollHit scrollHitTest(const RECT& area, bool vertical, const ScrollState& s, POINT p);
// Runs the mouse loop of a press on a bar: sends WM_HSCROLL/WM_VSCROLL to
// `target` (with `control` in lParam) until the button is released.
void trackScrollBar(HWND owner, HWND target, HWND control, const RECT& areaInOwner, bool vertical, ScrollState& s,
                    POINT start, bool windowCoords);

// The scroll bars of a window (SB_HORZ/SB_VERT): their area in window
// coordinates, drawing them, and a press on one.
bool windowScrollBarRect(HWND hwnd, int bar, RECT* out);
void paintWindowScrollBars(HWND hwnd, HDC windowDC);
bool trackWindowScrollBar(HWND hwnd, int bar, POINT screenPoint);

void registerScrollBarClass();

}  // namespace ctl
