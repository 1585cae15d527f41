#pragma once
// The non-client parts this layer owns: the menu bar of frame windows and the
// window scroll bars. The window layer's DefWindowProc calls these (through
// the hooks installNonClientHooks sets where the window layer offers them).

#include "platform/win32/types.h"

// Draws the menu bar and the scroll bars of `hwnd` into its window DC.
void ctlPaintNonClient(HWND hwnd, HDC windowDC);
// A press in the non-client area (WM_NCLBUTTONDOWN: hit code, screen point):
// opens the menu bar or tracks a scroll bar; false when it is not ours.
bool ctlNonClientMouseDown(HWND hwnd, WPARAM hit, LPARAM screenPoint);
// WM_SYSCOMMAND SC_KEYMENU: Alt or F10 (character 0) or Alt+letter opens the menu bar.
bool ctlKeyMenu(HWND hwnd, LPARAM character);

namespace ctl {
void installNonClientHooks();
}
