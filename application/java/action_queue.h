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
// themselves sit in a ring, so neither posting nor taking moves the others.
// The server takes what is queued in batches (at most kBatch under one hold of
// the lock), then runs them in order.

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "platform/orvik/locks.h"
#include "platform/orvik/thread.h"
#include "platform/orvik/thread_action.h"

class CJavaActionQueue {
 public:
  static constexpr size_t kInitialCapacity = 128;
  static constexpr size_t kBatch = 64;

  // 1 when queued (and, for a waiting action, run); 0 when refused. With
  // `wait` false a waiting action is only queued: its poster waits itself.
  long post(CThreadAction* action, bool wait = true);
  // Serves until `stop` is set and the queue is empty: every action queued
  // before the stop still runs, in order. Called on the serving thread. An
  // optional runner gets each batch taken (actions, count) and runs its
  // actions in order (the VM thread's local frame goes around a batch).
  template <class Runner>
  void serve(const std::atomic<bool>& stop, Runner&& run);
  void serve(const std::atomic<bool>& stop) {
    serve(stop, [](CThreadAction* const* actions, size_t count) {
      for (size_t i = 0; i < count; ++i) CThreadAction::runAction(actions[i]);
    });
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
  // Up to `room` actions from the front into `out`; how many.
  size_t take(CThreadAction** out, size_t room);
  void finish();

  mutable CCthBriefMutex m_lock;
  // A ring: taken from the front and stored at the back, each in constant
  // time; it only grows (by doubling), so no memory goes back and forth
  // between the posting threads and the server.
  std::vector<CThreadAction*> m_ring;
  size_t m_front = 0;
  size_t m_count = 0;
  size_t m_capacity = 0;
  CCthEvent m_wake{true};
  std::atomic<DWORD> m_server{0};
  std::atomic<bool> m_ended{false};
};

template <class Runner>
void CJavaActionQueue::serve(const std::atomic<bool>& stop, Runner&& run) {
  m_server = cthGetCurrentThreadID();
  CThreadAction* batch[kBatch];
  for (;;) {
    while (const size_t taken = take(batch, kBatch)) run(static_cast<CThreadAction* const*>(batch), taken);
    if (stop) break;
    m_wake.wait(-1);
  }
  finish();
  // Whatever slipped in between the last take and the end still runs.
  while (const size_t taken = take(batch, kBatch)) run(static_cast<CThreadAction* const*>(batch), taken);
}
