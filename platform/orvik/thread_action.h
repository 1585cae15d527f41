#pragma once
// Thread actions: work that must run on the main thread, handed over from any
// thread.
//
// executeInMainThreadInternal:
//   - on the main thread the work runs at once;
//   - from another thread the action joins the main thread's queue and the
//     wake hook is called (the user-interface layer posts its message 1149 from
//     it; the message's handler calls cthRunPendingActions). A waiting action
//     (constructed with wait = TRUE) returns only after its work ran; a
//     non-waiting one returns at once.
//   - Result: nonzero when the work ran (or, not waiting, was queued) and, for
//     work that ran before the return, the work's own nonzero result; 0 when the
//     action was not handed over or the work returned 0.
// An action with delete-after-run is deleted after its work ran (on the main
// thread); the poster must not touch it after a nonzero return, and never waits
// for it (with wait = TRUE too, the call returns after the hand-over). An action that
// was not handed over (result 0 with wasHandedOver() false) stays the poster's.
//
// Quitting: cthCloseActionQueue runs every queued action, then refuses new ones:
// a later poster gets 0 at once and keeps its action, so nothing is lost without
// the poster knowing.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <new>

#include "platform/win32/types.h"

class CThreadAction {
 public:
  CThreadAction(BOOL waitForEnd, BOOL deleteWhenDone);
  virtual ~CThreadAction();
  CThreadAction(const CThreadAction&) = delete;
  CThreadAction& operator=(const CThreadAction&) = delete;
  // The work; runs on the main thread.
  virtual long doAction() = 0;

  long executeInMainThreadInternal(void* reserved = nullptr, long flags = 0);
  BOOL getWaitFinished() const { return m_wait; }
  BOOL getDeleteWhenDone() const { return m_delete; }
  // Blocks until the work ran (returns at once when it did already).
  void waitFinished();
  // The same for at most `milliseconds`; true when the work ran.
  bool waitFinishedFor(long milliseconds);
  bool isFinished() const;
  bool wasHandedOver() const { return m_handedOver; }
  long getResult() const { return m_result; }

  // Runs the work on the calling thread, marks it finished and wakes a waiting
  // poster; deletes the action after that when it is delete-after-run. The
  // work's result.
  static long runAction(CThreadAction* action);

 private:
  // What a poster waits on: made only for an action that is not deleted
  // after its work (nobody may wait on one that is), so the actions queued
  // by the thousand make no lock.
  struct Sync {
    std::mutex lock;
    std::condition_variable finishedSignal;
  };
  Sync* sync() const { return std::launder(reinterpret_cast<Sync*>(m_syncStorage)); }

  bool m_wait;
  bool m_delete;
  bool m_handedOver = false;
  long m_result = 0;
  alignas(Sync) mutable unsigned char m_syncStorage[sizeof(Sync)];
  bool m_finished = false;
};

// The main thread: the first thread of the process unless set otherwise.
void cthSetMainThreadID(DWORD id);
DWORD cthGetMainThreadID();
bool cthIsMainThread();

// Called from the posting thread whenever an action joins the queue.
void cthSetActionWakeHook(std::function<void()> hook);
// Runs the queued actions in the order they came; the number run. Actions that
// their work queues meanwhile run too. Call it on the main thread only (0 else).
long cthRunPendingActions();
long cthPendingActionCount();
// Runs what is queued and refuses further actions; cthOpenActionQueue takes them
// again (a new run of the main loop).
void cthCloseActionQueue();
void cthOpenActionQueue();
