#pragma once
// Timers: WM_TIMER messages (or the callback) on the thread that set them, on the
// GetTickCount clock. A timer message is generated when the queue holds nothing
// else, and a late timer fires once, not once per missed period.

#include "platform/win32/user/user_structs.h"

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT_PTR id);
UINT GetDoubleClickTime();
UINT GetCaretBlinkTime();
