#pragma once
// Requests arriving at the frame as WM_COPYDATA.

#include "platform/win32/types.h"
#include "platform/win32/user/user.h"

// Passes a request to the event handler; true when it was handled, with the
// handler's result in *resultOut. Only cbData bytes of the record are read.
bool vwHandleRequestMessage(HWND frame, WPARAM wParam, const COPYDATASTRUCT* copyData, LRESULT* resultOut);
// True for the command-line request 9999, after passing its text (at most
// cbData bytes, up to the first zero) to the command-line parser.
bool vwHandleCommandLineMessage(HWND frame, WPARAM wParam, const COPYDATASTRUCT* copyData);
// Sends the close-all event.
bool vwPostIdleEvent();
