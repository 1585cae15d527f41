#pragma once
// The Java host as the application object needs it. This build has no Java
// virtual machine to embed: preparing the host fails, so the application runs
// without Java plug-ins, and every caller that tests for the event manager
// finds none. The classes keep the interfaces the application relies on.

#include <atomic>

#include "platform/orvik/thread.h"

class CApplication;

class CJavaVM : public CCthThread {
 public:
  CJavaVM() = default;
  ~CJavaVM() override;
  // Fills the host's settings; 0 when there is no Java host to start.
  long prepare(CApplication* application);
  // stop() and join(milliseconds) are the thread's own.

 protected:
  long run() override;
};

class CJavaEventManager {
 public:
  CJavaEventManager() = default;
  long initialize(CJavaVM* host);
  long AddRef() { return ++m_refCount; }
  // Destroys the manager when the count drops to 0; the new count.
  long Release();

  // Whether a Java plug-in listens for events of `kind` (in *answer).
  long hasListener(long kind, long* answer);
  long postMenuItemAction(long command, long* handled);
  long postToolbarButtonAction(long command, long* handled);
  // 0: there is no Java host to call.
  long callZAB(long a, long b, long c, long d);

 private:
  ~CJavaEventManager() = default;
  CJavaVM* m_host = nullptr;
  std::atomic<long> m_refCount{0};
};

// The record behind the Java application object.
class CQuorvelApplication {
 public:
  CQuorvelApplication() = default;
  long initialize(CApplication* application);
  long AddRef() { return ++m_refCount; }
  long Release();
  CApplication* application() const { return m_application; }

 private:
  ~CQuorvelApplication() = default;
  CApplication* m_application = nullptr;
  std::atomic<long> m_refCount{0};
};

// Set once when the Java host came up or gave up; never cleared.
bool javaStarted();
void setJavaStarted();
