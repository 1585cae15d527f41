#pragma once
// The message queue of one thread: posted messages, messages sent to it by other
// threads and processes, its timers, the windows waiting for WM_PAINT, the quit
// flag and its input state. An eventfd wakes the thread whenever one of them
// changes, so a blocked GetMessage also wakes for sends from elsewhere.

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/win32/user/user_structs.h"

namespace wm {

struct ThreadQueue;
struct Window;

// A message sent to a window of another thread (or from another process). The
// sender waits until `done`; a remote sender is answered through `onDone`.
struct SentMessage {
  HWND hwnd = nullptr;
  UINT msg = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  bool unicode = false;                 // the sender used the W call
  std::function<LRESULT()> task;        // an internal operation run on the window's thread
  std::function<void(LRESULT, DWORD)> onDone;  // remote senders: result and error
  std::shared_ptr<ThreadQueue> sender;  // woken when done (same-process senders)
  std::vector<uint8_t> payload;         // a remote WM_COPYDATA's own copy of the data
  COPYDATASTRUCT copyData{};
  LRESULT result = 0;
  DWORD error = 0;                      // non-zero: the message could not be delivered
  std::atomic<bool> answered{false};    // taken by the first answer (ReplyMessage or the return)
  std::atomic<bool> done{false};        // result and error are final
};
using SentPtr = std::shared_ptr<SentMessage>;

struct Timer {
  HWND hwnd = nullptr;
  UINT_PTR id = 0;
  UINT interval = 0;
  TIMERPROC proc = nullptr;
  uint64_t due = 0;  // monotonic ms
};

struct ThreadQueue {
  ThreadQueue();
  ~ThreadQueue();
  ThreadQueue(const ThreadQueue&) = delete;
  ThreadQueue& operator=(const ThreadQueue&) = delete;

  DWORD thread = 0;
  int wakeFd = -1;  // eventfd
  std::atomic<bool> signalled{false};  // a wake is pending: further ones need no write
  std::mutex m;
  std::vector<MSG> posted;  // what was posted since the thread last took over the lot
  // posted.size(), stored under `m` (pushPosted) and read by the thread
  // without it: 0 means nothing posted before the look is waiting there.
  std::atomic<size_t> postedSize{0};
  // Appends a posted message; call with `m` held.
  void pushPosted(const MSG& msg) {
    posted.push_back(msg);
    postedSize.store(posted.size(), std::memory_order_release);
  }
  std::deque<SentPtr> sent;
  std::atomic<size_t> sentCount{0};   // sent.size(), readable without the lock
  std::vector<Timer> timers;
  std::vector<HWND> paintList;  // windows of this thread with something to paint
  bool quit = false;
  int quitCode = 0;
  bool alive = true;            // false once the thread ended

  // Per-thread state, touched only by the thread itself.
  // The posted messages the thread took over from `posted`, oldest first, from
  // index takenHead on: all of them came before anything in `posted`. The two
  // trade places whenever this one is used up, so neither allocates once grown.
  // Their number is in takenCount, which the thread writes and posters read
  // under `m` for the queue's limit.
  std::vector<MSG> taken;
  size_t takenHead = 0;
  std::atomic<size_t> takenCount{0};
  // The tick count of the thread's posts, read at this reading of the coarse clock.
  int64_t postClockAt = -1;
  DWORD postTime = 0;
  std::vector<SentPtr> receiving;  // sent messages being handled, innermost last
  bool idleSignalled = false;
  DWORD lastTime = 0;
  POINT lastPos{};
  HWND lastLive = nullptr;     // the last window a posted message was found alive for,
  uint64_t lastLiveAt = 0;     // at this count of window removals
  UINT_PTR nextTimerId = 0x7FFF0000;
  // The window this thread last posted or dispatched to (findHot), held until
  // its next look finds that a window left the table, or until the thread ends.
  std::shared_ptr<Window> hotWindow;
  HWND hotHandle = nullptr;
  uint64_t hotRemovals = 0;

  // Wakes the thread (called with or without the lock). Call after the change.
  void wake();
  // The same for a change made under `m`, which the thread takes to look at the
  // queue after its drain(): no write, and no locked instruction, while a wake
  // is pending.
  void wakeAfterLockedChange();
  // Clears the wake counter and the pending flag; call before looking at the
  // queue again.
  void drain();
};
using QueuePtr = std::shared_ptr<ThreadQueue>;

// The calling thread's queue once it has one, read with one instruction: the
// library's thread-local slot sits in the initial thread-local block.
extern thread_local ThreadQueue* t_current __attribute__((tls_model("initial-exec")));

// The calling thread's queue, made on first use.
ThreadQueue& madeQueue();
inline ThreadQueue& currentQueue() {
  if (ThreadQueue* q = t_current) return *q;
  return madeQueue();
}
// The calling thread's queue when it has one (none is made).
inline ThreadQueue* existingQueue() { return t_current; }
QueuePtr currentQueuePtr();
// The queue of a thread of this process, or nullptr when it has none.
QueuePtr queueOf(DWORD thread);
DWORD currentThreadId();

// Posts a message to a queue; false when the thread has ended.
bool postTo(const QueuePtr& q, const MSG& msg);

// Answers a sent message once (later answers are ignored) and wakes its sender.
bool completeSent(const SentPtr& sm, LRESULT result, DWORD error);

// Handles every message sent to the calling thread by others (in arrival order).
// Returns true when at least one was handled.
bool handleIncomingSends();
// The same for the calling thread's own queue `q`.
bool handleIncomingSends(ThreadQueue& q);

// Milliseconds since boot, as GetTickCount counts them.
uint64_t nowMs();

}  // namespace wm
