#pragma once
// Laying out and drawing menus: pop-up menus in their window, and menu bars
// in the band above a frame window's client area.

#include "platform/win32/controls/menu_model.h"

namespace ctl {

constexpr int kPopupBorder = 3;

// Measures the items of a pop-up (owner-drawn ones through `owner`), sets
// their rectangles (pop-up client coordinates) and answers the window size.
SIZE layoutPopup(HMENU menu, HWND owner);
void paintPopup(HMENU menu, HDC dc, HWND owner);
int popupItemAt(HMENU menu, POINT client);

// The band of a frame's menu bar in window coordinates (empty without a menu).
RECT menuBarBand(HWND frame);
void layoutMenuBar(HWND frame);
void paintMenuBar(HWND frame, HDC windowDC);
int menuBarItemAt(HWND frame, POINT windowPoint);

void registerMenuClass();
constexpr const char16_t* kMenuClassName = u"#32768";

}  // namespace ctl
