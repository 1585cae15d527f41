#pragma once
// The kernel handle table (inside the layer): objects are shared, so a handle
// closed on one thread while another waits on it keeps the object alive until
// the wait ends.

#include <chrono>
#include <memory>

#include "platform/win32/kernel/handles.h"

namespace krn {

using Clock = std::chrono::steady_clock;

// A point in time from a Win32 timeout; INFINITE gives time_point::max().
Clock::time_point deadlineAfter(DWORD milliseconds);

class KernelObject {
 public:
  virtual ~KernelObject() = default;
  // Waits until the object is signalled or the deadline passes. Returns
  // WAIT_OBJECT_0, WAIT_ABANDONED, WAIT_TIMEOUT or WAIT_FAILED (last error set).
  virtual DWORD waitUntil(Clock::time_point deadline);
  // Undoes a successful wait (a mutex is released); nothing for other objects.
  virtual void undoWait() {}
  virtual bool waitable() const { return false; }
};

HANDLE insertObject(std::shared_ptr<KernelObject> object);
std::shared_ptr<KernelObject> findObject(HANDLE handle);
bool removeObject(HANDLE handle);

// The object behind a handle if it has type T; otherwise null with
// ERROR_INVALID_HANDLE set.
template <class T>
std::shared_ptr<T> findTyped(HANDLE handle) {
  auto object = std::dynamic_pointer_cast<T>(findObject(handle));
  if (!object) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

}  // namespace krn
