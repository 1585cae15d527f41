#include "platform/orvik/thread_action.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>

#include "platform/orvik/thread.h"

namespace {

struct ActionQueue {
  std::mutex lock;
  std::deque<CThreadAction*> pending;
  std::function<void()> wake;
  bool closed = false;
  std::atomic<DWORD> mainThread{static_cast<DWORD>(getpid())};
};

}  // namespace

namespace {
// The queue of the process.
ActionQueue& queue() {
  static ActionQueue q;
  return q;
}
}  // namespace

void cthSetMainThreadID(DWORD id) { queue().mainThread = id; }
DWORD cthGetMainThreadID() { return queue().mainThread; }
bool cthIsMainThread() { return cthGetCurrentThreadID() == queue().mainThread; }

CThreadAction::CThreadAction(BOOL waitForEnd, BOOL deleteWhenDone) : m_wait(waitForEnd != 0), m_delete(deleteWhenDone != 0) {
  if (!m_delete) new (m_syncStorage) Sync;
}

CThreadAction::~CThreadAction() {
  if (!m_delete) sync()->~Sync();
}

long CThreadAction::runAction(CThreadAction* action) {
  long result = 0;
  try {
    result = action->doAction();
  } catch (...) {
    std::fprintf(stderr, "thread action ended by an exception\n");
  }
  if (action->m_delete) {
    // Nobody waits on a delete-after-run action: it is gone after its work.
    delete action;
    return result;
  }
  Sync* sync = action->sync();
  std::lock_guard<std::mutex> g(sync->lock);
  action->m_result = result;
  action->m_finished = true;
  sync->finishedSignal.notify_all();
  return result;
}

long CThreadAction::executeInMainThreadInternal(void*, long) {
  if (m_delete) {
    // Only its poster sees it until it is handed over.
    m_finished = false;
    m_result = 0;
  } else {
    std::lock_guard<std::mutex> g(sync()->lock);
    m_finished = false;
    m_result = 0;
  }
  m_handedOver = false;
  if (cthIsMainThread()) {
    // Run at once; no queue, so no wait for ourselves.
    m_handedOver = true;
    return runAction(this);
  }
  // A delete-after-run action is gone after its work, so its poster never waits
  // on it; the copies below are all this call reads after the hand-over.
  const bool waits = m_wait;
  const bool deletes = m_delete;
  std::function<void()> wake;
  {
    ActionQueue& q = queue();
    std::lock_guard<std::mutex> g(q.lock);
    if (q.closed) return 0;
    m_handedOver = true;
    q.pending.push_back(this);
    wake = q.wake;
  }
  if (wake) wake();
  if (!waits || deletes) return 1;
  waitFinished();
  return m_result;
}

void CThreadAction::waitFinished() {
  if (m_delete) return;  // nobody waits on an action that is gone after its work
  std::unique_lock<std::mutex> g(sync()->lock);
  sync()->finishedSignal.wait(g, [this] { return m_finished; });
}

bool CThreadAction::waitFinishedFor(long milliseconds) {
  if (m_delete) return m_finished;
  std::unique_lock<std::mutex> g(sync()->lock);
  return sync()->finishedSignal.wait_for(g, std::chrono::milliseconds(milliseconds), [this] { return m_finished; });
}

bool CThreadAction::isFinished() const {
  if (m_delete) return m_finished;  // read by its poster only, before the hand-over
  std::lock_guard<std::mutex> g(sync()->lock);
  return m_finished;
}

void cthSetActionWakeHook(std::function<void()> hook) {
  ActionQueue& q = queue();
  std::lock_guard<std::mutex> g(q.lock);
  q.wake = std::move(hook);
}

long cthRunPendingActions() {
  if (!cthIsMainThread()) return 0;
  ActionQueue& q = queue();
  long ran = 0;
  for (;;) {
    CThreadAction* next;
    {
      std::lock_guard<std::mutex> g(q.lock);
      if (q.pending.empty()) return ran;
      next = q.pending.front();
      q.pending.pop_front();
    }
    CThreadAction::runAction(next);
    ++ran;
  }
}

long cthPendingActionCount() {
  ActionQueue& q = queue();
  std::lock_guard<std::mutex> g(q.lock);
  return static_cast<long>(q.pending.size());
}

void cthCloseActionQueue() {
  ActionQueue& q = queue();
  {
    std::lock_guard<std::mutex> g(q.lock);
    q.closed = true;
  }
  // Whatever came before the close still runs, so no waiting poster hangs.
  std::deque<CThreadAction*> rest;
  {
    std::lock_guard<std::mutex> g(q.lock);
    rest.swap(q.pending);
  }
  for (CThreadAction* a : rest) CThreadAction::runAction(a);
}

void cthOpenActionQueue() {
  ActionQueue& q = queue();
  std::lock_guard<std::mutex> g(q.lock);
  q.closed = false;
}
