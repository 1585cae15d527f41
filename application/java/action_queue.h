#pragma once
// The first-in, first-out queue of thread actions that a Java thread serves
// (the VM thread, the ZAB thread). Posting never blocks on the queue's lock
// holder's work: the lock is held only to store or take an entry.
//
// A waiting action (CThreadAction with wait-for-end 1) returns from post once
// it ran; one posted from the serving thread itself runs at once, and one
// posted to a queue that nobody serves any more (the server ended, or never
// came up) is refused at once with 0. A queue that cannot grow refuses. An
// action with delete-when-done is the queue's once accepted; a refused one
// stays its poster's.
//
// The block of entries grows by doubling (capacity 2 × (count + 1) when full,
// 128 at first) and gives up one entry of capacity per action taken; the
// capacity is the queue's own count of the entries it may hold, the entries
// themselves sit in a deque, so neither posting nor taking moves the others.

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>

#include "platform/orvik/locks.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"

class CJavaActionQueue {
 public:
  static constexpr size_t kInitialCapacity = 128;

  // 1 when queued (and, for a waiting action, run); 0 when refused. With
  // `wait` false a waiting action is only queued: its poster waits itself.
  long post(CThreadAction* action, bool wait = true);
  // Serves until `stop` is set and the queue is empty: every action queued
  // before the stop still runs, in order. Called on the serving thread. An
  // optional wrapper runs around each action (the VM thread's local frame).
  template <class Around>
  void serve(const std::atomic<bool>& stop, Around&& around);
  void serve(const std::atomic<bool>& stop) {
    serve(stop, [](CThreadAction* a) { CThreadAction::runAction(a); });
  }
  // Nobody will serve the queue: later posts are refused. With `runQueued`
  // the queued actions run on the calling thread; without, the queue's own
  // (delete-when-done) actions are deleted unrun.
  void end(bool runQueued);
  void wake() { m_wake.set(); }
  // The thread that serves the queue (0 before it began).
  void setServer(DWORD thread) { m_server = thread; }
  size_t capacity() const;
  size_t count() const;
  bool ended() const { return m_ended; }

 private:
  CThreadAction* take(bool* more);
  void finish();

  mutable std::mutex m_lock;
  // Taken from the front and stored at the back, each in constant time.
  std::deque<CThreadAction*> m_block;  // m_block.size() is the count
  size_t m_capacity = 0;
  CCthEvent m_wake{true};
  std::atomic<DWORD> m_server{0};
  std::atomic<bool> m_ended{false};
};

template <class Around>
void CJavaActionQueue::serve(const std::atomic<bool>& stop, Around&& around) {
  m_server = cthGetCurrentThreadID();
  for (;;) {
    bool more = false;
    while (CThreadAction* action = take(&more)) around(action);
    if (stop) break;
    m_wake.wait(-1);
  }
  finish();
  // Whatever slipped in between the last take and the end still runs.
  bool more = false;
  while (CThreadAction* action = take(&more)) around(action);
}
