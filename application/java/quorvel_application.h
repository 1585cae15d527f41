#pragma once
// CQuorvelApplication: the running application as the Java side sees it, a
// counted object the application makes at its start; and JQuorvelApplication,
// the peer of the Java application object (com/orvik/quorvel/ui/Application),
// holding one count on it.

#include <atomic>
#include <cstdint>
#include <mutex>

class CApplication;

class CQuorvelApplication {
 public:
  CQuorvelApplication() = default;
  // Binds the application; 1.
  long initialize(CApplication* application);
  long AddRef() { return ++m_count; }
  // Destroys the object when the count drops to 0; the new count.
  long Release();
  CApplication* application() const { return m_application; }
  // Nonzero when both stand for the same application.
  long equals(const CQuorvelApplication* other) const;
  // A number of the application object that is the same for every object
  // bound to it (its handle, not its address).
  long hashCode() const { return static_cast<long>(static_cast<int32_t>(m_applicationHandle)); }

 private:
  ~CQuorvelApplication();
  CApplication* m_application = nullptr;
  uint32_t m_applicationHandle = 0;
  std::atomic<long> m_count{0};
};

class JQuorvelApplication {
 public:
  // Takes a count on the application object; nullptr when the class's objects
  // are no longer made (the application ends).
  static JQuorvelApplication* create(CQuorvelApplication* application);
  long AddRef() { return ++m_refs; }
  long Release();
  // Lets go of the application object (under the class's lock).
  void reset();
  CQuorvelApplication* object() const;

 private:
  explicit JQuorvelApplication(CQuorvelApplication* application);
  ~JQuorvelApplication();
  static std::mutex& classLock();
  std::atomic<long> m_refs{1};
  CQuorvelApplication* m_object;
};
