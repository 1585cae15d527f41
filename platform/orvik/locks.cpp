#include "platform/orvik/locks.h"

#include <chrono>

#include "platform/orvik/thread.h"

namespace {

bool take(std::timed_mutex& m, long milliseconds) {
  if (milliseconds < 0) {
    m.lock();
    return true;
  }
  if (milliseconds == 0) return m.try_lock();
  return m.try_lock_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace

long CCthSimpleLock::lock(long milliseconds) {
  if (!take(m_mutex, milliseconds)) return 0;
  m_holder = cthGetCurrentThreadID();
  return 1;
}

long CCthSimpleLock::unlock() {
  if (m_holder != cthGetCurrentThreadID()) return 0;
  m_holder = 0;
  m_mutex.unlock();
  return 1;
}

long CCthRecursiveLock::lock(long milliseconds) {
  DWORD me = cthGetCurrentThreadID();
  if (m_holder == me) {
    ++m_count;
    return 1;
  }
  if (!take(m_mutex, milliseconds)) return 0;
  m_holder = me;
  m_count = 1;
  return 1;
}

long CCthRecursiveLock::unlock() {
  if (m_holder != cthGetCurrentThreadID()) return 0;
  if (--m_count == 0) {
    m_holder = 0;
    m_mutex.unlock();
  }
  return 1;
}

long CCthRecursiveLock::heldCount() const { return m_holder == cthGetCurrentThreadID() ? m_count : 0; }

void CCthEvent::set() {
  std::lock_guard<std::mutex> g(m_lock);
  m_set = true;
  if (m_autoReset) m_changed.notify_one();
  else m_changed.notify_all();
}

void CCthEvent::reset() {
  std::lock_guard<std::mutex> g(m_lock);
  m_set = false;
}

long CCthEvent::wait(long milliseconds) {
  std::unique_lock<std::mutex> g(m_lock);
  auto isSet = [this] { return m_set; };
  if (milliseconds < 0) m_changed.wait(g, isSet);
  else if (!m_changed.wait_for(g, std::chrono::milliseconds(milliseconds), isSet)) return 0;
  if (m_autoReset) m_set = false;
  return 1;
}
