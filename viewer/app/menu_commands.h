#pragma once
// The commands of the frame's menu "AppMenu" and of the accelerators "AppAccel".

#include "platform/win32/types.h"

constexpr WORD kCmdExit = 40001;
constexpr WORD kCmdCascade = 40010;
constexpr WORD kCmdTile = 40011;
constexpr WORD kCmdArrangeIcons = 40012;

// Runs a command of the frame's own; false for any other id.
bool vwRunFrameCommand(HWND frame, WORD command);
// Hands a menu command to the application's event handler (event 16); true
// when it took it.
bool vwHandleMenuCommand(HWND frame, WORD command);
