// WaitForSingleObject and WaitForMultipleObjects over the kernel table.
#include <thread>
#include <vector>

#include "platform/win32/kernel/handle_table.h"

namespace {

using krn::Clock;

std::vector<std::shared_ptr<krn::KernelObject>> lookUpAll(DWORD count, const HANDLE* handles) {
  std::vector<std::shared_ptr<krn::KernelObject>> objects;
  for (DWORD i = 0; i < count; ++i) {
    auto object = krn::findObject(handles[i]);
    if (!object || !object->waitable()) return {};
    objects.push_back(std::move(object));
  }
  return objects;
}

bool isSignal(DWORD r) { return r == WAIT_OBJECT_0 || r == WAIT_ABANDONED; }

}  // namespace

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  auto object = krn::findObject(handle);
  if (!object || !object->waitable()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  return object->waitUntil(krn::deadlineAfter(milliseconds));
}

DWORD WaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds) {
  if (count == 0 || count > MAXIMUM_WAIT_OBJECTS || !handles) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return WAIT_FAILED;
  }
  auto objects = lookUpAll(count, handles);
  if (objects.empty()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return WAIT_FAILED;
  }
  const Clock::time_point deadline = krn::deadlineAfter(milliseconds);

  if (waitAll) {
    bool abandoned = false;
    for (size_t i = 0; i < objects.size(); ++i) {
      DWORD r = objects[i]->waitUntil(deadline);
      if (!isSignal(r)) {
        for (size_t j = 0; j < i; ++j) objects[j]->undoWait();
        return r;
      }
      abandoned |= r == WAIT_ABANDONED;
    }
    return abandoned ? WAIT_ABANDONED_0 : WAIT_OBJECT_0;
  }

  // Any of them: poll each without blocking, with a short pause between rounds.
  auto pause = std::chrono::microseconds(200);
  for (;;) {
    for (size_t i = 0; i < objects.size(); ++i) {
      DWORD r = objects[i]->waitUntil(Clock::time_point::min());
      if (r == WAIT_FAILED) return r;
      if (isSignal(r)) return r + static_cast<DWORD>(i);
    }
    const auto now = Clock::now();
    if (now >= deadline) return WAIT_TIMEOUT;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds(10000));
  }
}
