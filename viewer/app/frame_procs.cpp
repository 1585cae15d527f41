#include "viewer/app/request_message.h"
#include "viewer/app/state/app_callbacks.h"
#include "viewer/app/state/window_globals.h"
#include "viewer/app/window_procs.h"
#include "viewer/requests/request_record.h"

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

LRESULT vwChildWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefMDIChildProcA(window, msg, wParam, lParam);
}

LRESULT vwTipWndProc(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, msg, wParam, lParam);
}
