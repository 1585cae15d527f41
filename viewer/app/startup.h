#pragma once
// The program's entry, its start-up and shut-down, and the message loop.

#include "platform/win32/types.h"
#include "platform/win32/user/user.h"
#include "viewer/base/result.h"

// Runs the viewer; the exit code (0).
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
// Registers the classes and creates the frame and MDI client. False when the
// program must end: a previous instance, another viewer running (which then
// receives a non-empty command line as request 9999), or a failure.
bool vwInitApplication(HINSTANCE instance, HINSTANCE previousInstance, LPCSTR commandLine, int showCommand);
Result vwInitEnvironment();
void vwExitApplication();
// Loads "AppAccel" for the message loop.
void vwLoadProgramAccelerators(HINSTANCE instance);
// One message's way before dispatch: the MDI system keys, the accelerators
// on the frame and the tool window's dialog keys; true when one took it.
bool vwTranslateLoopMessage(MSG* msg);
// The message loop, until WM_QUIT.
void vwRunMessageLoop();
// Long operations poll it; the viewer never aborts.
bool vwPollContinue();
