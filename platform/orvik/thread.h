#pragma once
// Threads of the framework. A CCthThread runs its `run` on a thread of its own
// once started. Stopping is cooperative: `stop` raises a flag that `run` polls
// with `isStopRequested`. An auto-delete thread deletes itself when `run` has
// returned; nobody else may delete or join it then. Deleting a thread object
// that still runs waits for it first.

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "platform/win32/types.h"

// The kernel id of the calling thread (the process id on the first thread).
DWORD cthGetCurrentThreadID();

class CCthThread {
 public:
  explicit CCthThread(const char* name = nullptr);
  virtual ~CCthThread();
  CCthThread(const CCthThread&) = delete;
  CCthThread& operator=(const CCthThread&) = delete;

  // Starts the thread; nonzero when it runs (0 when already started or when the
  // system has no thread to give).
  long start();
  void stop() { m_stopRequested = true; }
  bool isStopRequested() const { return m_stopRequested; }
  // Waits up to `milliseconds` (-1 without limit) for `run` to return; nonzero
  // when it has. A thread never started counts as ended.
  long join(long milliseconds = -1);
  bool isAlive() const;
  void setAutoDelete(bool autoDelete) { m_autoDelete = autoDelete; }
  bool getAutoDelete() const { return m_autoDelete; }
  // The kernel id of the thread, 0 before it started.
  DWORD getThreadID() const { return m_threadID; }
  const std::string& getName() const { return m_name; }
  // What `run` returned (0 before it ended).
  long getResult() const { return m_result; }

 protected:
  virtual long run() = 0;

 private:
  void body();

  std::string m_name;
  std::thread m_thread;
  std::atomic<bool> m_stopRequested{false};
  std::atomic<bool> m_autoDelete{false};
  std::atomic<DWORD> m_threadID{0};
  std::atomic<long> m_result{0};
  mutable std::mutex m_lock;
  std::condition_variable m_ended;
  bool m_started = false;
  bool m_running = false;
};
