#pragma once
// The program's resources: strings, menus, accelerators and icons, all loaded
// here. The strings the shell needs are built in; menus, accelerators and icons
// come with the resource layer and are absent until then (the frame has no menu
// bar and the loop no accelerators).

#include "platform/win32/types.h"
#include "platform/win32/user/user.h"
#include "viewer/base/result.h"

constexpr int kStringFrameTitle = 10010;
constexpr int kStringWindowMenu = 10011;

// Loads 16-bit string resource `id` into buffer (at least 256 units); 0 when
// found, resUiFirst (-65) when the program has no such string.
Result vwLoadString(char16_t* buffer, int id);
HICON vwLoadProgramIcon(HINSTANCE instance, LPCSTR name);
HACCEL vwLoadAcceleratorTable(HINSTANCE instance, LPCSTR name);
// Translates a key message through an accelerator table; false without one.
bool vwTranslateAccelerator(HWND frame, HACCEL table, MSG* msg);
// Dialog keys for the tool window; false while no tool window exists.
bool vwIsToolDialogMessage(HWND toolWindow, MSG* msg);
