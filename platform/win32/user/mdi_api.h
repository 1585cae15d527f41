#pragma once
// Multiple-document windows: the built-in "MDICLIENT" class, and the default
// procedures of MDI frames and children.

#include "platform/win32/user/user_structs.h"

LRESULT DefFrameProcA(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefFrameProcW(HWND frame, HWND client, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcA(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT DefMDIChildProcW(HWND child, UINT msg, WPARAM wParam, LPARAM lParam);
// Ctrl+F4 (close) and Ctrl+F6 / Ctrl+Shift+F6 (next / previous child) of the
// MDI client's active child; TRUE when the key was used.
BOOL TranslateMDISysAccel(HWND client, LPMSG msg);
HWND CreateMDIWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height,
                      HWND parent, HINSTANCE instance, LPARAM lParam);
WORD CascadeWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids);
WORD TileWindows(HWND parent, UINT how, const RECT* rect, UINT count, const HWND* kids);
UINT ArrangeIconicWindows(HWND parent);

// Writes the list of an MDI client's children at the end of its window menu
// (ids firstId + i, the active one checked); the menu layer installs it.
using UsrMdiWindowList = void (*)(HMENU windowMenu, UINT firstId, const HWND* children, size_t count, HWND active);
void usrSetMdiWindowListHook(UsrMdiWindowList hook);
// Sets the range, page and position of an MDI client's window scroll bar
// (SB_HORZ or SB_VERT); the scroll-bar layer installs it.
using UsrMdiScrollRange = void (*)(HWND client, int bar, int minimum, int maximum, int page, int position);
void usrSetMdiScrollRangeHook(UsrMdiScrollRange hook);
