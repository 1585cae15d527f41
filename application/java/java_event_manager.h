#pragma once
// The application's events for the Java side, and the calls of other programs
// to the Java plug-in manager.

#include <atomic>

#include "platform/orvik/thread_action.h"
#include "platform/orvik/xstring.h"

class CJavaVM;

class CJavaEventManager {
 public:
  CJavaEventManager() = default;
  long initialize(CJavaVM* vm);
  long AddRef() { return ++m_refCount; }
  // Destroys the manager when the count drops to 0; the new count.
  long Release();
  CJavaVM* vm() const { return m_vm; }

  // Whether a Java plug-in listens for events of `kind` (in *answer).
  long hasListener(long kind, long* answer);
  long postMenuItemAction(long command, long* handled);
  long postToolbarButtonAction(long command, long* handled);

  // A call of the plug-in manager on the ZAB thread: the four values are
  // handles (javaHandles) of the two texts in and the result and error texts
  // out. 1 when the call was made (the Java side's failure is in the error
  // text), 0 when there is no VM or ZAB thread, or a handle is not a text's.
  long callZAB(long first, long second, long result, long error);
  long callZAB(const CXString& first, const CXString& second, CXString* result, CXString* error);

 private:
  ~CJavaEventManager() = default;
  CJavaVM* m_vm = nullptr;
  std::atomic<long> m_refCount{0};
};

// A call of the plug-in manager, run on the ZAB thread.
class CCallZABAction : public CThreadAction {
 public:
  CCallZABAction(CJavaEventManager* manager, const CXString& first, const CXString& second, CXString* result,
                 CXString* error)
      : CThreadAction(1, 0), m_manager(manager), m_first(first), m_second(second), m_result(result), m_error(error) {}
  long doAction() override;

 private:
  CJavaEventManager* m_manager;
  CXString m_first;
  CXString m_second;
  CXString* m_result;
  CXString* m_error;
};
