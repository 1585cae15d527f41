// SendMessage: direct calls on the window's own thread; a queued, answered request
// to another thread of this process; a request over the channel to another process.
// A thread waiting for an answer keeps handling messages sent to it.
#include <poll.h>

#include <algorithm>

#include "platform/win32/errors.h"
#include "platform/win32/user/message_api.h"
#include "platform/win32/user/user_styles.h"
#include "platform/win32/user/wm_internal.h"

namespace wm {

bool waitForReply(const SentPtr& sm, const QueuePtr& target, DWORD timeoutMs, bool block) {
  ThreadQueue& self = currentQueue();
  const uint64_t deadline = timeoutMs ? nowMs() + timeoutMs : 0;
  for (;;) {
    self.drain();
    if (sm->done.load(std::memory_order_acquire)) return true;
    if (!block) handleIncomingSends();
    if (sm->done.load(std::memory_order_acquire)) return true;
    int wait = -1;
    if (deadline) {
      uint64_t now = nowMs();
      if (now >= deadline) break;
      wait = static_cast<int>(deadline - now);
    }
    pollfd p{self.wakeFd, POLLIN, 0};
    poll(&p, 1, wait);
  }
  // Timed out: take the message back if its receiver has not started on it.
  if (target) {
    std::lock_guard g(target->m);
    auto& s = target->sent;
    s.erase(std::remove(s.begin(), s.end(), sm), s.end());
    target->sentCount = s.size();
  }
  sm->answered.store(true);
  SetLastError(ERROR_TIMEOUT);
  return false;
}

bool sendLocal(const WindowPtr& w, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode, DWORD timeoutMs,
               bool block, LRESULT* result) {
  *result = 0;
  if (w->thread == currentThreadId()) {
    *result = deliver(w, msg, wParam, lParam, unicode);
    return true;
  }
  QueuePtr target = w->queue;
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = w->handle;
  sm->msg = msg;
  sm->wParam = wParam;
  sm->lParam = lParam;
  sm->unicode = unicode;
  sm->sender = currentQueuePtr();
  {
    if (!target) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    std::lock_guard g(target->m);
    if (!target->alive) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return false;
    }
    target->sent.push_back(sm);
    target->sentCount = target->sent.size();
  }
  target->wake();
  if (!waitForReply(sm, target, timeoutMs, block)) return false;
  if (sm->error) {
    SetLastError(sm->error);
    return false;
  }
  *result = sm->result;
  return true;
}

LRESULT runOnOwner(const WindowPtr& w, std::function<LRESULT()> task) {
  if (w->thread == currentThreadId()) return task();
  QueuePtr target = queueOf(w->thread);
  if (!target) return 0;
  auto sm = std::make_shared<SentMessage>();
  sm->hwnd = w->handle;
  sm->task = std::move(task);
  sm->sender = currentQueuePtr();
  {
    std::lock_guard g(target->m);
    if (!target->alive) return 0;
    target->sent.push_back(sm);
    target->sentCount = target->sent.size();
  }
  target->wake();
  if (!waitForReply(sm, target, 0, false)) return 0;
  return sm->result;
}

}  // namespace wm

using namespace wm;

namespace {

LRESULT sendAny(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, bool unicode) {
  if (hwnd == HWND_BROADCAST) {
    std::vector<HWND> tops;
    {
      std::lock_guard g(lock());
      tops = topLevels();
    }
    for (HWND h : tops)
      if (WindowPtr w = find(h)) {
        LRESULT r;
        sendLocal(w, msg, wParam, lParam, unicode, 0, false, &r);
      }
    return 0;
  }
  WindowPtr w = find(hwnd);
  if (!w) {
    LRESULT r = 0;
    if (isRemoteHandle(hwnd)) remoteSend(hwnd, msg, wParam, lParam, 0, false, &r);
    else SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return r;
  }
  LRESULT r = 0;
  sendLocal(w, msg, wParam, lParam, unicode, 0, false, &r);
  return r;
}

}  // namespace

LRESULT SendMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return sendAny(hwnd, msg, wParam, lParam, false);
}

LRESULT SendMessageW(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  return sendAny(hwnd, msg, wParam, lParam, true);
}

LRESULT SendMessageTimeoutA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeoutMs,
                            DWORD_PTR* result) {
  LRESULT r = 0;
  bool ok;
  DWORD limit = timeoutMs ? timeoutMs : 1;  // 0 means "answer at once or fail"
  const bool block = flags & SMTO_BLOCK;
  if (isRemoteHandle(hwnd)) {
    ok = remoteSend(hwnd, msg, wParam, lParam, limit, block, &r);
  } else {
    WindowPtr w = get(hwnd);
    ok = w && sendLocal(w, msg, wParam, lParam, false, limit, block, &r);
  }
  if (result) *result = ok ? static_cast<DWORD_PTR>(r) : 0;
  return ok ? 1 : 0;
}

BOOL SendNotifyMessageA(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  WindowPtr w = isRemoteHandle(hwnd) ? nullptr : get(hwnd);
  if (!w) return isRemoteHandle(hwnd) ? PostMessageA(hwnd, msg, wParam, lParam) : FALSE;
  if (w->thread == currentThreadId()) {
    deliver(w, msg, wParam, lParam, false);
    return TRUE;
  }
  return PostMessageA(hwnd, msg, wParam, lParam);
}

BOOL ReplyMessage(LRESULT result) {
  ThreadQueue& q = currentQueue();
  if (q.receiving.empty()) return FALSE;
  return completeSent(q.receiving.back(), result, 0) ? TRUE : FALSE;
}

BOOL InSendMessage() { return currentQueue().receiving.empty() ? FALSE : TRUE; }

DWORD InSendMessageEx(LPVOID) { return currentQueue().receiving.empty() ? ISMEX_NOSEND : ISMEX_SEND; }
