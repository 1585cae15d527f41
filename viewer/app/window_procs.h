#pragma once
// The viewer's window classes and their window procedures.

#include "platform/win32/types.h"
#include "platform/win32/user/user.h"

constexpr const char* kFrameClassName = "DVQuorvelClass";
constexpr const char* kChildClassName = "DVQuorvelChildClass";
constexpr const char* kTipClassName = "DVQuorvelTipClass";

// Registers the frame, document and tip classes; false when one fails.
bool vwRegisterWindowClasses(HINSTANCE instance);
bool vwRegisterTipClass(HINSTANCE instance);

LRESULT vwFrameWndProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT vwChildWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT vwTipWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam);
