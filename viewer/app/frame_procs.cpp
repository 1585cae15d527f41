#include "platform/win32/kernel/kernel.h"
#include "viewer/app/link_follow.h"
#include "viewer/app/menu_commands.h"
#include "viewer/app/request_message.h"
#include "viewer/appstate/app_callbacks.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/app/window_procs.h"
#include "viewer/dialogs/tips.h"
#include "viewer/requests/request_record.h"

namespace {

uint32_t modifierKeys() {
  uint32_t keys = 0;
  if (GetKeyState(VK_SHIFT) < 0) keys |= MK_SHIFT;
  if (GetKeyState(VK_CONTROL) < 0) keys |= MK_CONTROL;
  return keys;
}

}  // namespace

bool vwHandleMenuCommand(HWND, WORD command) {
  AppEvent event{};
  event.what = kEventMenuCommand;
  event.message = command;
  event.when = GetTickCount();
  event.modifiers = modifierKeys();
  return appSendEvent(&event);
}

LRESULT vwFrameWndProc(HWND frame, UINT msg, WPARAM wParam, LPARAM lParam) {
  HWND client = vwGetMdiClient();
  switch (msg) {
    case WM_COPYDATA: {
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
      if (vwHandleCommandLineMessage(frame, wParam, data)) break;
      LRESULT result = 0;
      if (vwHandleRequestMessage(frame, wParam, data, &result)) return result;
      break;
    }
    case WM_COMMAND: {
      if (lParam) break;  // a control's notification, not a menu or key command
      const WORD command = LOWORD(wParam);
      if (vwHandleMenuCommand(frame, command) || vwRunFrameCommand(frame, command)) return 0;
      break;
    }
    case WM_MOUSEMOVE:
      dlgUpdateTip(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
      break;
    case kLinkNotOpenedMessage:
      linkSayUnopenedAddresses();
      return 0;
    case WM_INITMENUPOPUP:
      if (!HIWORD(lParam)) vwUpdateFrameMenu(frame, reinterpret_cast<HMENU>(wParam));
      break;
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_CLOSE) vwPostIdleEvent();
      break;
    case WM_CLOSE:
      if (AppCallbacks* c = appGetCallbacks(); c->release) c->release();
      DestroyWindow(frame);
      return 0;
    case WM_DESTROY: {
      WindowGlobals* g = vwGetWindowGlobals();
      g->frame = nullptr;
      g->mdiClient = nullptr;
      PostQuitMessage(0);
      return 0;
    }
    default:
      break;
  }
  return DefFrameProcA(frame, client, msg, wParam, lParam);
}

LRESULT vwTipWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    // The tip draws through its window's own device context.
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    EndPaint(window, &paint);
    dlgPaintTip(window);
    return 0;
  }
  return DefWindowProcA(window, msg, wParam, lParam);
}
