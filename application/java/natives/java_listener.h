#pragma once
// What the listeners of Java objects share (the record listener of a
// MultiCatalogCollection, collection_listener.cpp; its catalog listener,
// catalog_listener.cpp; the cataloging sink of a CatalogCollection,
// cataloging_progress.cpp): a global reference to the Java object that
// registered, and each notification queued as an action on the Java VM
// thread, which calls a fire method of that object there.
//
// References: the listener gives its global reference back when it goes;
// every queued action holds a reference on the listener, so the global
// reference outlives the actions that use it.

#include <jni.h>

#include <atomic>
#include <new>

#include "platform/com/unknown.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/multi_catalog_collection.h"

class CJavaEventManager;

namespace corenatives {

class CJavaListener {
 public:
  // Keeps a global reference to the Java object; 0 when none can be had.
  long initialize(JNIEnv* env, jobject collection);
  jobject object() const { return m_object; }
  virtual ULONG retain() = 0;
  virtual ULONG release() = 0;
  // The listeners (of every kind) now alive.
  static long live();

 protected:
  CJavaListener();
  virtual ~CJavaListener();
  // Queues a call of the fire method of a MultiCatalogCollection with
  // (first) or (first, second) for the VM thread: S_OK when it was queued;
  // E_FAIL without a Java event manager or a VM thread, or when the queue
  // refused it.
  HRESULT post(const char* method, const char* signature, long first, long second, const char* source);
  // Queues an action on the manager's VM thread: S_OK when it was queued;
  // E_FAIL when there is no VM thread or it refused the action, which then
  // goes; E_OUTOFMEMORY, with error 1000 reported for the source, when the
  // action is null (it could not be made).
  static HRESULT queue(CJavaEventManager* manager, CThreadAction* action, const char* source);

 private:
  JavaVM* m_vm = nullptr;
  jobject m_object = nullptr;
};

// A listener serving one interface of the core: counted, as COM objects are.
template <class Interface, const IID& kIID>
class CJavaListenerOf : public Interface, public CJavaListener {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (iid != IID_IUnknown && iid != kIID) return E_NOINTERFACE;
    *out = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++m_refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    const ULONG left = --m_refs;
    if (left == 0) delete this;
    return left;
  }
  ULONG retain() override { return AddRef(); }
  ULONG release() override { return Release(); }

 protected:
  ~CJavaListenerOf() override = default;

 private:
  std::atomic<ULONG> m_refs{1};
};

// An action for the VM thread on behalf of a listener: it holds the event
// manager and the listener as long as it stands in the queue.
class CJavaListenerAction : public CThreadAction {
 protected:
  CJavaListenerAction(CJavaEventManager* manager, CJavaListener* listener);
  ~CJavaListenerAction() override;
  // The VM thread's environment, for doAction; null when the VM has gone.
  JNIEnv* vmEnv() const;
  // The Java object that registered the listener.
  jobject object() const { return m_listener->object(); }

 private:
  CInterfacePtr<CJavaEventManager> m_manager;  // a reference of the action's own
  CJavaListener* m_listener;
};

// Calls the method of com/orvik/quorvel/MultiCatalogCollection on the
// object: with the first value only for "(I)V". A Java exception, or the
// error of a failed lookup, is printed and cleared. 1 when it was called.
long fireMultiCatalogCollectionEvent(JNIEnv* env, jobject object, long first, long second, const char* method,
                                     const char* signature);

// A new listener of a class over the Java object (one reference for the
// caller); null, with error 1000 reported for the source, when none can be made.
template <class Listener>
Listener* newJavaListener(JNIEnv* env, jobject collection, const char* source = "JMultiCatalogCollection") {
  CInterfacePtr<Listener> listener;
  listener.attach(new (std::nothrow) Listener);
  if (!listener) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, source, __LINE__), nullptr;
  if (!listener->initialize(env, collection)) return nullptr;
  return listener.detach();
}

// New listeners of the Java object, as newJavaListener makes them.
INotifySuperCollectionRecords* newCollectionListener(JNIEnv* env, jobject collection);
INotifyClosingSC* newCatalogListener(JNIEnv* env, jobject collection);

}  // namespace corenatives
