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
    std::lock_guard<CCthBriefMutex> g(m_lock);
    if (m_ended) return 0;
    wasEmpty = m_count == 0;
    try {
      if (m_capacity == 0) m_capacity = kInitialCapacity;
      if (m_capacity < m_count + 1) m_capacity = 2 * (m_count + 1);
      if (m_count == m_ring.size()) {
        // Full: the entries move, in order, to a ring twice the size.
        std::vector<CThreadAction*> grown(m_ring.empty() ? kInitialCapacity : 2 * m_ring.size());
        for (size_t i = 0; i < m_count; ++i) grown[i] = m_ring[(m_front + i) % m_ring.size()];
        m_ring.swap(grown);
        m_front = 0;
      }
      m_ring[(m_front + m_count) % m_ring.size()] = action;
      ++m_count;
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
  std::lock_guard<CCthBriefMutex> g(m_lock);
  size_t taken = 0;
  while (taken < room && m_count) {
    out[taken++] = m_ring[m_front];
    m_front = (m_front + 1) % m_ring.size();
    --m_count;
    if (m_capacity) --m_capacity;
  }
  return taken;
}

void CJavaActionQueue::finish() {
  std::lock_guard<CCthBriefMutex> g(m_lock);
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
  std::lock_guard<CCthBriefMutex> g(m_lock);
  return m_capacity;
}

size_t CJavaActionQueue::count() const {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  return m_count;
}
