#pragma once
// Which messages may cross between processes: those whose parameters are plain
// values, WM_COPYDATA (its bytes travel with it), and private and registered
// messages (WM_USER and above, whose meaning the two programs agree on).

#include "platform/win32/user/user_messages.h"

namespace wm {

inline bool crossesProcesses(UINT msg) {
  if (msg >= WM_USER) return true;
  switch (msg) {
    case WM_NULL:
    case WM_CLOSE:
    case WM_QUIT:
    case WM_SYSCOMMAND:
    case WM_COMMAND:
    case WM_COPYDATA:
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
    case WM_SHOWWINDOW:
    case WM_ENABLE:
    case WM_QUERYENDSESSION:
    case WM_ENDSESSION:
    case WM_SIZE:
    case WM_MOVE:
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_CHAR:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_HSCROLL:
    case WM_VSCROLL:
      return true;
    default:
      return false;
  }
}

}  // namespace wm
