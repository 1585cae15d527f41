// Getting, peeking, posting and dispatching messages. A thread's messages come in
// this order: messages sent by others (handled inside the call), posted messages
// and input, the quit message, WM_PAINT, then WM_TIMER.
#include <poll.h>
#include <time.h>

#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/kernel/handles.h"
#include "platform/win32/kernel/process.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/wm_input.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {
namespace {

constexpr size_t kPostedLimit = 10000;  // as Windows: a queue holds at most this many posted messages
#define HWND_THREAD_ONLY (reinterpret_cast<HWND>(static_cast<intptr_t>(-1)))

// The tick count a posted message carries: read again only once the kernel's
// coarse clock moved on, so the posts of one of its ticks (1 to 10 ms) share a
// reading, as Windows stamps them with its timer tick.
// The reading is kept in the posting thread's queue; a thread without one reads
// the count each time.
DWORD messageTime(ThreadQueue* q) {
  if (!q) return static_cast<DWORD>(nowMs());
  timespec coarse;
  clock_gettime(CLOCK_MONOTONIC_COARSE, &coarse);
  const int64_t at = static_cast<int64_t>(coarse.tv_sec) * 1000000000 + coarse.tv_nsec;
  if (at != q->postClockAt) {
    q->postClockAt = at;
    q->postTime = static_cast<DWORD>(nowMs());
  }
  return q->postTime;
}

void stamp(ThreadQueue& q, MSG* m) {
  m->time = messageTime(&q);
  m->pt = cursorPos();
  q.lastTime = m->time;
  q.lastPos = m->pt;
}

// Whether the window of a posted message is still there. The window last
// found alive needs no new look while no window has been removed since.
bool postedWindowAlive(ThreadQueue& q, HWND h) {
  const uint64_t removals = windowRemovals();
  if (h == q.lastLive && removals == q.lastLiveAt) return true;
  if (!find(h)) return false;
  q.lastLive = h;
  q.lastLiveAt = removals;
  return true;
}

// The first posted message that matches, from the messages the thread took
// over (no lock) and, when none of those matches, from what was posted since,
// which it takes over first (one lock for the lot).
// Removes the taken message at index i (from takenHead on).
void dropTaken(ThreadQueue& q, size_t i) {
  if (i == q.takenHead)
    ++q.takenHead;
  else
    q.taken.erase(q.taken.begin() + static_cast<std::ptrdiff_t>(i));
  if (q.takenHead == q.taken.size()) {
    q.taken.clear();
    q.takenHead = 0;
  }
}

bool takePosted(ThreadQueue& q, HWND filter, UINT fmin, UINT fmax, bool remove, MSG* out) {
  size_t from = q.takenHead;
  bool found = false;
  for (int look = 0; look < 2 && !found; ++look) {
    if (look == 1) {
      std::lock_guard g(q.m);
      if (q.posted.empty()) break;
      q.postedSize.store(0, std::memory_order_relaxed);
      if (q.takenHead == q.taken.size()) {
        q.taken.clear();
        q.takenHead = 0;
        q.taken.swap(q.posted);
      } else {
        q.taken.insert(q.taken.end(), q.posted.begin(), q.posted.end());
        q.posted.clear();
      }
      q.takenCount.store(q.taken.size() - q.takenHead, std::memory_order_relaxed);
    }
    for (size_t i = from; i < q.taken.size();) {
      const MSG& it = q.taken[i];
      if (it.hwnd && !postedWindowAlive(q, it.hwnd)) {  // its window was destroyed
        dropTaken(q, i);
        i = std::max(i, q.takenHead);
        continue;
      }
      if (matchesWindow(filter, it.hwnd) && inRange(it.message, fmin, fmax)) {
        *out = it;
        if (remove) dropTaken(q, i);
        found = true;
        break;
      }
      ++i;
    }
    from = q.taken.size();
  }
  q.takenCount.store(q.taken.size() - q.takenHead, std::memory_order_relaxed);
  return found;
}

// Posted messages waiting for the queue's thread.
size_t postedCount(const ThreadQueue& q) { return q.posted.size() + q.takenCount.load(std::memory_order_relaxed); }

// One look at the queue; false when nothing matches. `waitMs` gets how long the
// caller may sleep before a timer is due (-1: no timer).
bool peekOnce(MSG* msg, HWND filter, UINT fmin, UINT fmax, UINT flags, int* waitMs) {
  ThreadQueue& q = currentQueue();
  *waitMs = -1;
  handleIncomingSends(q);
  const bool remove = flags & PM_REMOVE;
  MSG m{};
  if (takePosted(q, filter, fmin, fmax, remove, &m)) {
    // Posted input keeps its own time and position.
    q.lastTime = m.time;
    q.lastPos = m.pt;
    if (remove && ((m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                   (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST) || m.message == WM_NCLBUTTONDOWN ||
                   m.message == WM_NCLBUTTONUP))
      noteInputMessage(m);
    *msg = m;
    return true;
  }
  {
    std::lock_guard g(q.m);
    if (q.quit) {
      if (remove) q.quit = false;
      m = MSG{nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0, 0, {}};
      stamp(q, &m);
      *msg = m;
      return true;
    }
  }
  if (inRange(WM_PAINT, fmin, fmax)) {
    // A window whose frame alone is due gets WM_NCPAINT now, and no WM_PAINT;
    // each window once in one look: a frame that its painting makes due again
    // waits for the next look, after what was posted and the input since.
    std::vector<HWND> framed;
    while (HWND h = nextPaintWindow(q, filter, &framed)) {
      if (WindowPtr w = find(h); w && paintFrameOnly(w)) {
        framed.push_back(h);
        continue;
      }
      m = MSG{h, WM_PAINT, 0, 0, 0, {}};
      stamp(q, &m);
      *msg = m;
      return true;
    }
  }
  if (takeTimer(q, filter, fmin, fmax, remove, &m, waitMs)) {
    stamp(q, &m);
    *msg = m;
    return true;
  }
  return false;
}

bool validFilter(HWND filter) {
  if (!filter || filter == HWND_THREAD_ONLY) return true;
  return get(filter) != nullptr;
}

// Sleeps until something arrives for the thread, or `waitMs` passes.
void sleepOnQueue(int waitMs) {
  ThreadQueue& q = currentQueue();
  if (!q.idleSignalled) {
    q.idleSignalled = true;
    krnSignalInputIdle();
  }
  pollfd p{q.wakeFd, POLLIN, 0};
  poll(&p, 1, waitMs);
  q.drain();
}

bool queueHasWork(ThreadQueue& q, DWORD mask) {
  {
    std::lock_guard g(q.m);
    if ((mask & QS_SENDMESSAGE) && !q.sent.empty()) return true;
    if (q.quit && (mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE))) return true;
    for (const auto* list : {&q.taken, &q.posted})
      for (size_t i = list == &q.taken ? q.takenHead : 0; i < list->size(); ++i) {
        const MSG& m = (*list)[i];
        bool input = (m.message >= WM_KEYFIRST && m.message <= WM_KEYLAST) ||
                     (m.message >= WM_MOUSEFIRST && m.message <= WM_MOUSELAST);
        if (input ? (mask & QS_INPUT) : (mask & (QS_POSTMESSAGE | QS_ALLPOSTMESSAGE))) return true;
      }
  }
  if ((mask & QS_PAINT) && nextPaintWindow(q, nullptr)) return true;
  MSG m;
  int wait;
  if ((mask & QS_TIMER) && takeTimer(q, nullptr, 0, 0, false, &m, &wait)) return true;
  return false;
}

BOOL getMessage(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return -1;
  }
  if (!validFilter(hwnd)) return -1;
  for (;;) {
    int wait;
    if (peekOnce(msg, hwnd, fmin, fmax, PM_REMOVE, &wait)) return msg->message == WM_QUIT ? FALSE : TRUE;
    sleepOnQueue(wait);
  }
}

BOOL peekMessage(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, UINT flags) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if (!validFilter(hwnd)) return FALSE;
  int wait;
  return peekOnce(msg, hwnd, fmin, fmax, flags, &wait) ? TRUE : FALSE;
}

BOOL post(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {  // it carries a pointer: it can only be sent
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  if (!hwnd) return PostThreadMessageA(currentThreadId(), msg, wParam, lParam);
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      std::lock_guard g(lock());
      tops = topLevels();
    }
    for (HWND h : tops) post(h, msg, wParam, lParam);
    return TRUE;
  }
  // A thread with a queue posts through the window it posted to last; one
  // without looks the window up each time (and gets no queue of its own).
  WindowPtr found;
  ThreadQueue* mine = existingQueue();
  Window* w = mine ? findHot(*mine, hwnd) : (found = find(hwnd)).get();
  if (!w) {
    if (isRemoteHandle(hwnd)) return remotePost(hwnd, msg, wParam, lParam) ? TRUE : FALSE;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  return postToQueue(w->queue, MSG{hwnd, msg, wParam, lParam, messageTime(mine), cursorPos()}) ? TRUE : FALSE;
}

}  // namespace

bool postToThread(DWORD thread, const MSG& m) { return postToQueue(queueOf(thread), m); }

bool postToThreadAnswering(DWORD thread, const MSG& m, const std::function<void(DWORD error)>& answer) {
  const QueuePtr q = queueOf(thread);
  if (!q) {
    answer(ERROR_INVALID_THREAD_ID);
    return false;
  }
  {
    std::lock_guard g(q->m);
    const DWORD error = !q->alive ? ERROR_INVALID_THREAD_ID : postedCount(*q) >= kPostedLimit ? ERROR_NOT_ENOUGH_QUOTA : 0;
    answer(error);
    if (error) return false;
    q->pushPosted(m);
  }
  q->wake();
  return true;
}

bool postToQueue(const QueuePtr& q, const MSG& m) {
  if (!q) {
    SetLastError(ERROR_INVALID_THREAD_ID);
    return false;
  }
  if (q.get() == existingQueue() && q->alive && q->postedSize.load(std::memory_order_acquire) == 0) {
    // The thread posts to itself and nothing another thread posted before is
    // waiting: the message joins the ones it took over, after all of them, with
    // no lock, and nobody sleeps who would need waking.
    if (q->takenCount.load(std::memory_order_relaxed) >= kPostedLimit) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return false;
    }
    q->taken.push_back(m);
    q->takenCount.store(q->taken.size() - q->takenHead, std::memory_order_relaxed);
    return true;
  }
  {
    std::lock_guard g(q->m);
    if (!q->alive) {
      SetLastError(ERROR_INVALID_THREAD_ID);
      return false;
    }
    if (postedCount(*q) >= kPostedLimit) {
      SetLastError(ERROR_NOT_ENOUGH_QUOTA);
      return false;
    }
    q->pushPosted(m);
  }
  q->wakeAfterLockedChange();
  return true;
}

}  // namespace wm

using namespace wm;

BOOL GetMessageA(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax) { return getMessage(msg, hwnd, fmin, fmax); }
BOOL GetMessageW(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax) { return getMessage(msg, hwnd, fmin, fmax); }
BOOL PeekMessageA(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, UINT flags) {
  return peekMessage(msg, hwnd, fmin, fmax, flags);
}
BOOL PeekMessageW(LPMSG msg, HWND hwnd, UINT fmin, UINT fmax, UINT flags) {
  return peekMessage(msg, hwnd, fmin, fmax, flags);
}

BOOL PostMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return post(hwnd, msg, wParam, lParam); }
BOOL PostMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) { return post(hwnd, msg, wParam, lParam); }

BOOL PostThreadMessageA(DWORD thread, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COPYDATA) {
    SetLastError(ERROR_MESSAGE_SYNC_ONLY);
    return FALSE;
  }
  if (thread == currentThreadId()) currentQueue();  // the caller's own queue exists from now on
  return postToThread(thread, MSG{nullptr, msg, wParam, lParam, messageTime(existingQueue()), cursorPos()}) ? TRUE
                                                                                                               : FALSE;
}

void PostQuitMessage(int exitCode) {
  ThreadQueue& q = currentQueue();
  {
    std::lock_guard g(q.m);
    q.quit = true;
    q.quitCode = exitCode;
  }
  q.wake();
}

static LRESULT dispatch(const MSG* msg, bool unicode) {
  if (!msg) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  if (msg->message == WM_TIMER && msg->lParam) {
    // Only a callback this thread registered for that timer is called.
    TIMERPROC proc = timerProcFor(msg->hwnd, msg->wParam, reinterpret_cast<TIMERPROC>(msg->lParam));
    if (!proc) return 0;
    proc(msg->hwnd, WM_TIMER, msg->wParam, msg->time);
    return 0;
  }
  if (!msg->hwnd) return 0;
  // The thread's own last window needs no new look; nothing of it is read once
  // its procedure runs.
  WindowPtr found;
  ThreadQueue* mine = existingQueue();
  Window* w = mine ? findHot(*mine, msg->hwnd) : (found = find(msg->hwnd)).get();
  if (!w) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return deliverTo(*w, msg->message, msg->wParam, msg->lParam, unicode);
}

LRESULT DispatchMessageA(const MSG* msg) { return dispatch(msg, false); }
LRESULT DispatchMessageW(const MSG* msg) { return dispatch(msg, true); }

BOOL TranslateMessage(const MSG* msg) {
  if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN)) return FALSE;
  char16_t c = characterForKey(static_cast<int>(msg->wParam), msg->lParam);
  if (!c) return FALSE;
  UINT charMsg = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
  ThreadQueue& q = currentQueue();
  // The character comes next, before anything posted after the key.
  const MSG ch{msg->hwnd, charMsg, c, msg->lParam, msg->time, msg->pt};
  if (q.takenHead > 0)
    q.taken[--q.takenHead] = ch;
  else
    q.taken.insert(q.taken.begin(), ch);
  q.takenCount.store(q.taken.size() - q.takenHead, std::memory_order_relaxed);
  return TRUE;
}

BOOL WaitMessage() {
  ThreadQueue& q = currentQueue();
  for (;;) {
    handleIncomingSends();
    if (queueHasWork(q, QS_ALLINPUT & ~QS_SENDMESSAGE)) return TRUE;
    MSG m;
    int wait = -1;
    takeTimer(q, nullptr, 0, 0, false, &m, &wait);
    sleepOnQueue(wait);
  }
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD mask, DWORD flags) {
  ThreadQueue& q = currentQueue();
  const uint64_t start = nowMs();
  const bool waitAll = flags & MWMO_WAITALL;
  if (count > MAXIMUM_WAIT_OBJECTS || (count && !handles)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  for (;;) {
    if (count) {
      DWORD r = WaitForMultipleObjects(count, handles, waitAll ? TRUE : FALSE, 0);
      if (r != WAIT_TIMEOUT) return r;
    }
    if (queueHasWork(q, mask)) return WAIT_OBJECT_0 + count;
    int wait = -1;
    if (milliseconds != INFINITE) {
      uint64_t elapsed = nowMs() - start;
      if (elapsed >= milliseconds) return WAIT_TIMEOUT;
      wait = static_cast<int>(milliseconds - elapsed);
    }
    MSG m;
    int timerWait = -1;
    if (mask & QS_TIMER) takeTimer(q, nullptr, 0, 0, false, &m, &timerWait);
    if (timerWait >= 0 && (wait < 0 || timerWait < wait)) wait = timerWait;
    if (count && (wait < 0 || wait > 5)) wait = 5;  // kernel objects are looked at again every 5 ms
    sleepOnQueue(wait);
  }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD mask) {
  return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, mask, waitAll ? MWMO_WAITALL : 0);
}

DWORD GetQueueStatus(UINT flags) {
  ThreadQueue& q = currentQueue();
  DWORD status = 0;
  const DWORD kinds[] = {QS_KEY, QS_MOUSEMOVE, QS_MOUSEBUTTON, QS_POSTMESSAGE, QS_TIMER, QS_PAINT, QS_SENDMESSAGE};
  for (DWORD k : kinds)
    if ((flags & k) && queueHasWork(q, k)) status |= k;
  return (status << 16) | status;
}

BOOL GetInputState() { return queueHasWork(currentQueue(), QS_INPUT) ? TRUE : FALSE; }
LONG GetMessageTime() { return static_cast<LONG>(currentQueue().lastTime); }
DWORD GetMessagePos() {
  POINT p = currentQueue().lastPos;
  return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}
LPARAM GetMessageExtraInfo() { return 0; }
