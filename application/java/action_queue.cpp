#include "application/java/action_queue.h"

#include <new>

#include "platform/orvik/thread.h"

long CJavaActionQueue::post(CThreadAction* action, bool wait) {
  if (!action) return 0;
  const bool waits = action->getWaitFinished() && !action->getDeleteWhenDone();
  if (waits && m_server != 0 && cthGetCurrentThreadID() == m_server && !m_ended) {
    // The serving thread would wait for itself: the action runs here.
    CThreadAction::runAction(action);
    return 1;
  }
  bool wasEmpty = false;
  {
    std::lock_guard<std::mutex> g(m_lock);
    if (m_ended) return 0;
    wasEmpty = m_block.empty();
    try {
      if (m_capacity == 0) m_capacity = kInitialCapacity;
      if (m_capacity < m_block.size() + 1) m_capacity = 2 * (m_block.size() + 1);
      m_block.push_back(action);
    } catch (const std::bad_alloc&) {
      m_wake.set();
      return 0;
    }
  }
  // The server takes until the queue is empty before it waits, so only the
  // first action of a batch needs to wake it.
  if (wasEmpty) m_wake.set();
  if (waits && wait) action->waitFinished();
  return 1;
}

size_t CJavaActionQueue::take(CThreadAction** out, size_t room) {
  std::lock_guard<std::mutex> g(m_lock);
  size_t taken = 0;
  while (taken < room && !m_block.empty()) {
    out[taken++] = m_block.front();
    m_block.pop_front();
    if (m_capacity) --m_capacity;
  }
  return taken;
}

void CJavaActionQueue::finish() {
  std::lock_guard<std::mutex> g(m_lock);
  m_ended = true;
}

void CJavaActionQueue::end(bool runQueued) {
  finish();
  CThreadAction* batch[kBatch];
  while (const size_t taken = take(batch, kBatch)) {
    for (size_t i = 0; i < taken; ++i) {
      if (runQueued)
        CThreadAction::runAction(batch[i]);
      else if (batch[i]->getDeleteWhenDone())
        delete batch[i];
    }
  }
}

size_t CJavaActionQueue::capacity() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_capacity;
}

size_t CJavaActionQueue::count() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_block.size();
}
