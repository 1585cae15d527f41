#include "platform/win32/user/thread_queue.h"

#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <unordered_map>

#include "platform/win32/errors.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {

// The calling thread's queue (t_queue's), read without the guard of a
// thread_local's first use.
thread_local ThreadQueue* t_current __attribute__((tls_model("initial-exec"))) = nullptr;

namespace {

std::mutex& registryLock() {
  static std::mutex* m = new std::mutex;
  return *m;
}
std::unordered_map<DWORD, QueuePtr>& registry() {
  static auto* r = new std::unordered_map<DWORD, QueuePtr>;
  return *r;
}

// Owns the thread's queue; when the thread ends its windows go and every sender
// still waiting on it is told the message was not delivered.
struct QueueHolder {
  QueuePtr q;
  ~QueueHolder() {
    if (!q) return;
    dropThreadWindows(q->thread);
    std::deque<SentPtr> pending;
    {
      std::lock_guard g(q->m);
      q->alive = false;
      pending.swap(q->sent);
      q->sentCount = 0;
    }
    for (auto& sm : pending) completeSent(sm, 0, ERROR_INVALID_WINDOW_HANDLE);
    q->hotWindow.reset();  // its own window would hold the queue for good
    t_current = nullptr;
    std::lock_guard g(registryLock());
    registry().erase(q->thread);
  }
};

thread_local QueueHolder t_queue;

}  // namespace

ThreadQueue::ThreadQueue() : wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}
ThreadQueue::~ThreadQueue() {
  if (wakeFd >= 0) close(wakeFd);
}

void ThreadQueue::wake() {
  if (signalled.exchange(true)) return;
  uint64_t one = 1;
  ssize_t r = write(wakeFd, &one, sizeof one);
  (void)r;
}

void ThreadQueue::wakeAfterLockedChange() {
  // A set flag read here was set before the sleeper's drain() cleared it: that
  // drain comes before its next look under `m`, which then finds the change.
  if (signalled.load()) return;
  wake();
}

// The counter is read before the flag clears: a wake() that comes in between
// finds the flag still set and skips its write, but its change is already in
// the queue, which the caller looks at next. Cleared the other way round, that
// write would be read here and lost while the flag stayed set, and every later
// wake() would skip its write.
void ThreadQueue::drain() {
  uint64_t v;
  ssize_t r = read(wakeFd, &v, sizeof v);
  (void)r;
  signalled.store(false);
}

DWORD currentThreadId() {
  static thread_local DWORD tid = static_cast<DWORD>(syscall(SYS_gettid));
  return tid;
}

QueuePtr currentQueuePtr() {
  if (!t_queue.q) {
    auto q = std::make_shared<ThreadQueue>();
    q->thread = currentThreadId();
    {
      std::lock_guard g(registryLock());
      registry()[q->thread] = q;
    }
    t_queue.q = q;
    t_current = q.get();
  }
  return t_queue.q;
}

ThreadQueue& madeQueue() {
  currentQueuePtr();
  return *t_queue.q;  // no copy of the shared pointer: the thread holds it
}

QueuePtr queueOf(DWORD thread) {
  std::lock_guard g(registryLock());
  auto it = registry().find(thread);
  return it == registry().end() ? nullptr : it->second;
}

bool postTo(const QueuePtr& q, const MSG& msg) {
  if (!q) return false;
  {
    std::lock_guard g(q->m);
    if (!q->alive) return false;
    q->pushPosted(msg);
  }
  q->wake();
  return true;
}

bool completeSent(const SentPtr& sm, LRESULT result, DWORD error) {
  if (sm->answered.exchange(true)) return false;
  sm->result = result;
  if (error) sm->error = error;
  if (sm->onDone) sm->onDone(result, sm->error);
  sm->done.store(true, std::memory_order_release);
  if (sm->sender) sm->sender->wake();
  return true;
}

bool handleIncomingSends() { return handleIncomingSends(currentQueue()); }

bool handleIncomingSends(ThreadQueue& q) {
  bool any = false;
  while (q.sentCount.load() != 0) {
    SentPtr sm;
    {
      std::lock_guard g(q.m);
      if (q.sent.empty()) break;
      sm = q.sent.front();
      q.sent.pop_front();
      q.sentCount = q.sent.size();
    }
    any = true;
    q.receiving.push_back(sm);
    LRESULT result = 0;
    if (sm->task) {
      result = sm->task();
    } else if (WindowPtr w = find(sm->hwnd)) {
      result = deliver(w, sm->msg, sm->wParam, sm->lParam, sm->unicode);
    } else {
      sm->error = ERROR_INVALID_WINDOW_HANDLE;
    }
    q.receiving.pop_back();
    completeSent(sm, result, sm->error);
  }
  return any;
}

uint64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);  // the GetTickCount clock
  return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

}  // namespace wm
