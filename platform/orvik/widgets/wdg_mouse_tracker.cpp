/*
 * Runs a nested message loop that follows the mouse until the left button is up, Escape or a quit
 * arrives, or a subclass stops it. Subclasses get each move and then one end call with a cancelled
 * flag; the drag-start check uses this to tell a click from a drag.
 */
#include "platform/orvik/widgets/wdg_mouse_tracker.h"

#include <cstdlib>

#include "platform/win32/user/system_metrics.h"
#include "platform/win32/user/user.h"

bool CP_MouseTracker::Track(const CP_Point& startGlobal) {
  m_start = startGlobal;
  m_stop = false;
  CP_Point last = startGlobal;
  while (!m_stop) {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (GetKeyState(VK_LBUTTON) >= 0) break;  // released where we could not see it
      WaitMessage();
      continue;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
        last = CP_Point(msg.pt);
        OnTrackMove(last);
        break;
      case WM_LBUTTONUP:
        last = CP_Point(msg.pt);
        OnTrackEnd(last, false);
        return true;
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          OnTrackEnd(last, true);
          return false;
        }
        break;
      case WM_QUIT:
        // Posted again so that the outer message loop also sees the quit.
        PostQuitMessage(static_cast<int>(msg.wParam));
        OnTrackEnd(last, true);
        return false;
      default:
        // Other mouse messages are dropped, so no window reacts to them during tracking.
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) {
          TranslateMessage(&msg);
          DispatchMessageW(&msg);
        }
    }
  }
  OnTrackEnd(last, m_stop);
  return !m_stop;
}

namespace {
class CDragStartWatch : public CP_MouseTracker {
 public:
  explicit CDragStartWatch(const CP_Point& from) : m_from(from) {}
  bool moved = false;

 protected:
  void OnTrackMove(const CP_Point& g) override {
    // With a limit of 4, a move of 4 is still a click and 5 starts a drag.
    if (std::labs(g.h - m_from.h) > GetSystemMetrics(SM_CXDRAG) || std::labs(g.v - m_from.v) > GetSystemMetrics(SM_CYDRAG)) {
      moved = true;
      StopTracking();
    }
  }

 private:
  CP_Point m_from;
};
}  // namespace

bool CP_DragStartsFrom(const CP_Point& startGlobal) {
  if (GetAsyncKeyState(VK_LBUTTON) >= 0) return false;
  CDragStartWatch watch(startGlobal);
  watch.Track(startGlobal);
  // Track's own result would not do: it is true for a plain release.
  return watch.moved;
}
