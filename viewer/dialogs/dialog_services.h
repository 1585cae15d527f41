#pragma once
// What the toolkit needs from the viewer program and keeps a default for
// until the program installs its own: window records of dialogs, the
// program's handlers of stray notifications and owner-drawn children, key
// filtering, tool windows, tip areas of program windows and the clock.

#include <cstdint>

#include "platform/win32/controls/owner_draw.h"
#include "platform/win32/types.h"
#include "platform/win32/user/user.h"
#include "viewer/base/memory.h"
#include "viewer/base/result.h"
#include "viewer/dialog_rules/tip_timing.h"

struct TipAreaEntry {
  DeviceRect area;
  int32_t id;  // >= 0 fixed tip; negative: the tip procedure decides at hit time
};
static_assert(sizeof(TipAreaEntry) == 20);

using TipProc = int16_t (*)(HWND window, int16_t code, TipInfo* tip);

// The tip areas of a program window: a handle of TipAreaEntry and its tip procedure.
struct WindowTipAreas {
  Handle entries;
  TipProc tipProc;
};

struct DialogServices {
  // The DialogRecord kept with a dialog window (default: the dialog's user word).
  Result (*attachDialogRecord)(HWND dialog, Handle record) = nullptr;
  Handle (*dialogRecordOf)(HWND dialog) = nullptr;
  void (*detachDialogRecord)(HWND dialog) = nullptr;
  // WM_COMMAND that no dialog item takes; true when handled.
  bool (*handleListNotify)(HWND window, WPARAM wParam, LPARAM lParam) = nullptr;
  bool (*handleEditNotify)(HWND window, WPARAM wParam, LPARAM lParam) = nullptr;
  // The key when it is a navigation, function or numeric-pad key, else 0.
  UINT (*filterSpecialKey)(UINT key, LPARAM keyData) = nullptr;
  void (*drawOwnerItem)(HWND window, UINT id, DRAWITEMSTRUCT* item) = nullptr;
  void (*removeCaption)(HWND window) = nullptr;
  // Enables or disables every visible tool and palette window.
  void (*enableToolWindows)(bool enable) = nullptr;
  bool (*timersSuspended)() = nullptr;
  // The program window under a point of the frame's client area.
  HWND (*windowFromPoint)(POINT framePoint) = nullptr;
  WindowTipAreas* (*windowTipAreas)(HWND window) = nullptr;
  // The program's window record of the tip window, made with the window and
  // freed before it goes.
  Result (*attachTipWindow)(HWND tip) = nullptr;
  void (*detachTipWindow)(HWND tip) = nullptr;
  uint32_t (*ticks)() = nullptr;  // default sysGetTicks
};
void dlgInstallServices(const DialogServices& services);
const DialogServices& dlgServices();

// The module the toolkit takes its dialogs from and creates its controls
// with (the resource module, else the program instance), and the program
// instance itself.
HINSTANCE dlgResourceModule();
HINSTANCE dlgProgramInstance();
HWND dlgFrameWindow();
uint32_t dlgTicks();
