#pragma once
// The bridge between the framework's menus and the platform's: the menu bar of
// the main frame, popup (context) menus, and the state of items before a menu
// opens.

#include "platform/win32/types.h"

class CUI_Menu;
class CUI_MenuBar;

// Installs the hooks of panes and commanders (context menus, UpdateMenus).
void cpInstallNativeMenus();
// Gives the frame window the platform menu bar made from `bar` (null removes it).
void cpAttachNativeMenuBar(HWND frame, CUI_MenuBar* bar);
// Makes the platform menu bar again after the framework's one changed.
void cpRefreshNativeMenuBar();
// Before a platform popup opens (WM_INITMENUPOPUP): its items take the state the
// command chain gives them. False when the popup is not one of the framework's.
bool cpUpdateNativePopup(HMENU popup);
