#include "platform/orvik/thread.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

DWORD cthGetCurrentThreadID() {
  thread_local const DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}

CCthThread::CCthThread(const char* name) : m_name(name ? name : "") {}

CCthThread::~CCthThread() {
  // An auto-delete thread comes here from its own body, after `run`.
  if (m_thread.joinable()) {
    if (m_thread.get_id() == std::this_thread::get_id()) m_thread.detach();
    else m_thread.join();
  }
}

long CCthThread::start() {
  std::lock_guard<std::mutex> g(m_lock);
  if (m_started) return 0;
  try {
    m_running = true;
    m_started = true;
    m_thread = std::thread([this] { body(); });
  } catch (const std::system_error&) {
    m_running = false;
    m_started = false;
    return 0;
  }
  if (m_autoDelete) m_thread.detach();
  return 1;
}

void CCthThread::body() {
  m_threadID = cthGetCurrentThreadID();
  long result = 0;
  try {
    result = run();
  } catch (...) {
    std::fprintf(stderr, "thread \"%s\": run ended by an exception\n", m_name.c_str());
  }
  m_result = result;
  bool autoDelete = m_autoDelete;
  {
    std::lock_guard<std::mutex> g(m_lock);
    m_running = false;
    m_ended.notify_all();
  }
  if (autoDelete) delete this;
}

long CCthThread::join(long milliseconds) {
  std::unique_lock<std::mutex> g(m_lock);
  if (!m_running) {
    g.unlock();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id()) m_thread.join();
    return 1;
  }
  if (m_thread.get_id() == std::this_thread::get_id()) return 0;  // a thread cannot wait for itself
  if (milliseconds < 0) m_ended.wait(g, [this] { return !m_running; });
  else if (!m_ended.wait_for(g, std::chrono::milliseconds(milliseconds), [this] { return !m_running; })) return 0;
  g.unlock();
  if (m_thread.joinable()) m_thread.join();
  return 1;
}

bool CCthThread::isAlive() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_running;
}
