// Timers live in the queue of the thread that owns their window (or that set
// them, for timers without a window) and become WM_TIMER when nothing else is due.
#include <algorithm>
#include <climits>

#include "platform/win32/errors.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/timer_api.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {

bool takeTimer(ThreadQueue& q, HWND filter, UINT fmin, UINT fmax, bool remove, MSG* out, int* waitMs) {
  if (!inRange(WM_TIMER, fmin, fmax)) return false;
  std::lock_guard g(q.m);
  const uint64_t now = nowMs();
  Timer* best = nullptr;
  uint64_t nextDue = UINT64_MAX;
  for (Timer& t : q.timers) {
    if (!matchesWindow(filter, t.hwnd)) continue;
    if (t.due <= now) {
      if (!best || t.due < best->due) best = &t;
    } else {
      nextDue = std::min(nextDue, t.due);
    }
  }
  if (!best) {
    if (nextDue != UINT64_MAX) {
      int wait = static_cast<int>(std::min<uint64_t>(nextDue - now, INT_MAX));
      *waitMs = *waitMs < 0 ? wait : std::min(*waitMs, wait);
    }
    return false;
  }
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), 0, {}};
  if (remove) best->due = now + best->interval;  // a late timer fires once
  return true;
}

void dropTimers(HWND hwnd) {
  WindowPtr w = find(hwnd);
  QueuePtr q = w ? queueOf(w->thread) : nullptr;
  if (!q) return;
  std::lock_guard g(q->m);
  auto& v = q->timers;
  v.erase(std::remove_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd; }), v.end());
}

TIMERPROC timerProcFor(HWND hwnd, UINT_PTR id, TIMERPROC claimed) {
  ThreadQueue& q = currentQueue();
  std::lock_guard g(q.m);
  for (const Timer& t : q.timers)
    if (t.hwnd == hwnd && t.id == id && t.proc == claimed) return t.proc;
  return nullptr;
}

}  // namespace wm

using namespace wm;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapseMs, TIMERPROC proc) {
  QueuePtr q;
  if (hwnd) {
    WindowPtr w = get(hwnd);
    if (!w) return 0;
    if (w->thread != currentThreadId()) {
      SetLastError(ERROR_ACCESS_DENIED);
      return 0;
    }
  }
  q = currentQueuePtr();
  elapseMs = std::clamp<UINT>(elapseMs, 10, 0x7FFFFFFF);
  std::lock_guard g(q->m);
  if (!hwnd) {
    // Timers without a window get an id of their own unless they replace one.
    bool known = false;
    for (const Timer& t : q->timers) known |= (!t.hwnd && t.id == id && id != 0);
    if (!known) {
      do {
        id = ++q->nextTimerId;
      } while (id == 0);
    }
  }
  for (Timer& t : q->timers)
    if (t.hwnd == hwnd && t.id == id) {
      t.interval = elapseMs;
      t.proc = proc;
      t.due = nowMs() + elapseMs;
      return hwnd ? (id ? id : 1) : id;
    }
  q->timers.push_back(Timer{hwnd, id, elapseMs, proc, nowMs() + elapseMs});
  q->wake();
  return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id) {
  QueuePtr q = currentQueuePtr();
  if (hwnd) {
    WindowPtr w = find(hwnd);
    if (w) q = queueOf(w->thread);
  }
  if (!q) return FALSE;
  std::lock_guard g(q->m);
  auto& v = q->timers;
  auto it = std::find_if(v.begin(), v.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
  if (it == v.end()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  v.erase(it);
  return TRUE;
}

UINT GetDoubleClickTime() { return 500; }
UINT GetCaretBlinkTime() { return 530; }
