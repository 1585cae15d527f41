#pragma once
// Helpers of the window-layer tests: a class whose procedure records every
// message, and a message pump.

#include <functional>
#include <string>
#include <vector>

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"

namespace usertest {

struct Logged {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// Messages seen by windows of the recording class, in order.
std::vector<Logged>& log();
void clearLog();
// Only the message numbers of the log, optionally only those of one window.
std::vector<UINT> loggedMessages(HWND only = nullptr);
// Handlers the test installs for one message of the recording class; a handler
// answers the message instead of DefWindowProc.
void onMessage(UINT msg, std::function<LRESULT(HWND, WPARAM, LPARAM)> handler);
void clearHandlers();

// "RecordingClass": logs, then calls the handler or DefWindowProcA.
const char* recordingClass();
// Dispatches until the queue has nothing left (or `limit` messages).
int pump(int limit = 10000);

}  // namespace usertest
