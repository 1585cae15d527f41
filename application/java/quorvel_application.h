#pragma once
// CQuorvelApplication: the running application as the Java side sees it, a
// counted object the application makes at its start. Its Java peer is a
// JQuorvelApplication (java_wrapper.h).

#include <atomic>
#include <cstdint>
#include <mutex>

#include "application/java/java_wrapper.h"

class CApplicationHost;

class CQuorvelApplication {
 public:
  CQuorvelApplication() = default;
  // Binds the application; 1.
  long initialize(CApplicationHost* application);
  long AddRef() { return ++m_count; }
  // Destroys the object when the count drops to 0; the new count.
  long Release();
  CApplicationHost* application() const { return m_application; }
  // Nonzero when both stand for the same application.
  long equals(const CQuorvelApplication* other) const;
  // A number of the application object that is the same for every object
  // bound to it (its handle, not its address).
  long hashCode() const { return static_cast<long>(static_cast<int32_t>(m_applicationHandle)); }

 private:
  ~CQuorvelApplication();
  CApplicationHost* m_application = nullptr;
  uint32_t m_applicationHandle = 0;
  std::atomic<long> m_count{0};
};
