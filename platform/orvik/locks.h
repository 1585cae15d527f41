#pragma once
// Locks and events of the framework.
//
// lock(timeout): -1 waits without limit, 0 only tries, n waits up to n ms;
// nonzero when the lock was taken. A simple lock is not recursive: the holder
// that locks it again waits (or times out). A recursive lock counts its holder's
// locks; unlock of a lock the caller does not hold is refused (0).

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "platform/win32/types.h"

// A mutex for sections of a few instructions that two busy threads share (a
// queue, a table of handles): a taker spins briefly before it sleeps, as the
// holder is about to let go, and a sleep costs more than the section. Meets
// the standard's Lockable (std::lock_guard, std::unique_lock).
class CCthBriefMutex {
 public:
  void lock() {
    for (int spin = 0; spin < kSpins; ++spin) {
      if (m_mutex.try_lock()) return;
      pause();
    }
    m_mutex.lock();
  }
  bool try_lock() { return m_mutex.try_lock(); }
  void unlock() { m_mutex.unlock(); }

 private:
  static constexpr int kSpins = 200;
  static void pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
  }
  std::mutex m_mutex;
};

class CCthSimpleLock {
 public:
  long lock(long milliseconds = -1);
  long unlock();

 private:
  std::timed_mutex m_mutex;
  std::atomic<DWORD> m_holder{0};
};

class CCthRecursiveLock {
 public:
  long lock(long milliseconds = -1);
  long unlock();
  // How often the calling thread holds the lock.
  long heldCount() const;

 private:
  std::timed_mutex m_mutex;
  std::atomic<DWORD> m_holder{0};
  long m_count = 0;
};

// An event: auto-reset (a wait takes the signal) or manual (stays set).
class CCthEvent {
 public:
  explicit CCthEvent(bool autoReset = true) : m_autoReset(autoReset) {}
  void set();
  void reset();
  // -1 waits without limit; nonzero when the event was set.
  long wait(long milliseconds = -1);

 private:
  std::mutex m_lock;
  std::condition_variable m_changed;
  bool m_set = false;
  bool m_autoReset;
};

// Holds a lock for a scope.
template <class Lock>
class CCthLocker {
 public:
  explicit CCthLocker(Lock& lock) : m_lock(lock) { m_lock.lock(-1); }
  ~CCthLocker() { m_lock.unlock(); }
  CCthLocker(const CCthLocker&) = delete;
  CCthLocker& operator=(const CCthLocker&) = delete;

 private:
  Lock& m_lock;
};
