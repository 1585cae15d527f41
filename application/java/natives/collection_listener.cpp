// JCollectionListener: the record listener of a Java MultiCatalogCollection.
// Each record added, changed or taken out, and each reset of the rows,
// becomes one CRecordListenerEvent on the Java VM thread, which calls
// "fireRecordAdded", "fireRecordModified" or "fireRecordDeleted" (catalog ID,
// record ID) or "fireCollectionChanged" (the first value). Also the frame the
// listeners of Java objects share (java_listener.h).
#include <new>
#include <string>

#include "application/java/java_event_manager.h"
#include "application/java/java_vm.h"
#include "application/java/natives/java_listener.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"

namespace corenatives {

namespace {

std::atomic<long> g_live{0};

// One notification on its way to the VM thread.
class CRecordListenerEvent final : public CJavaListenerAction {
 public:
  CRecordListenerEvent(CJavaEventManager* manager, CJavaListener* listener, const char* method, const char* signature,
                       long first, long second)
      : CJavaListenerAction(manager, listener), m_method(method), m_signature(signature), m_second(second),
        m_first(first) {}
  long doAction() override {
    JNIEnv* env = vmEnv();
    return env ? fireMultiCatalogCollectionEvent(env, object(), m_first, m_second, m_method.c_str(), m_signature.c_str())
               : 0;
  }

 private:
  std::string m_method;
  std::string m_signature;
  long m_second;
  long m_first;
};

class JCollectionListener final : public CJavaListenerOf<INotifySuperCollectionRecords, IID_INotifySuperCollectionRecords> {
 public:
  HRESULT STDMETHODCALLTYPE recordAdded(LONG catalogId, LONG recordId, LONG) override {
    return post("fireRecordAdded", "(II)V", catalogId, recordId, "JCollectionListener");
  }
  HRESULT STDMETHODCALLTYPE recordModified(LONG catalogId, LONG recordId, LONG, LONG, LONG) override {
    return post("fireRecordModified", "(II)V", catalogId, recordId, "JCollectionListener");
  }
  HRESULT STDMETHODCALLTYPE recordDeleted(LONG catalogId, LONG recordId, LONG) override {
    return post("fireRecordDeleted", "(II)V", catalogId, recordId, "JCollectionListener");
  }
  HRESULT STDMETHODCALLTYPE collectionChanged(LONG first, LONG) override {
    return post("fireCollectionChanged", "(I)V", first, -1, "JCollectionListener");
  }

 private:
  ~JCollectionListener() override = default;
};

}  // namespace

CJavaListener::CJavaListener() { ++g_live; }

CJavaListener::~CJavaListener() {
  if (m_object && m_vm) {
    JNIEnv* env = nullptr;
    if (m_vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_4) == JNI_OK && env) {
      env->DeleteGlobalRef(m_object);
    } else if (m_vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) == JNI_OK && env) {
      env->DeleteGlobalRef(m_object);
      m_vm->DetachCurrentThread();
    }
  }
  --g_live;
}

long CJavaListener::live() { return g_live; }

long CJavaListener::initialize(JNIEnv* env, jobject collection) {
  if (!collection || env->GetJavaVM(&m_vm) != JNI_OK) return 0;
  m_object = env->NewGlobalRef(collection);
  return m_object != nullptr;
}

HRESULT CJavaListener::post(const char* method, const char* signature, long first, long second, const char* source) {
  // Read anew each time: the application may have started or ended Java meanwhile.
  CJavaEventManager* manager = javaEventManager();
  if (!manager || !manager->vm()) return E_FAIL;
  return queue(manager, new (std::nothrow) CRecordListenerEvent(manager, this, method, signature, first, second), source);
}

HRESULT CJavaListener::queue(CJavaEventManager* manager, CThreadAction* action, const char* source) {
  if (!action) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, source, __LINE__);
    return E_OUTOFMEMORY;
  }
  CJavaVM* vm = manager->vm();
  if (vm && vm->postAction(action)) return S_OK;
  delete action;
  return E_FAIL;
}

CJavaListenerAction::CJavaListenerAction(CJavaEventManager* manager, CJavaListener* listener)
    : CThreadAction(0, 1), m_manager(manager), m_listener(listener) {
  m_listener->retain();
}

CJavaListenerAction::~CJavaListenerAction() { m_listener->release(); }

JNIEnv* CJavaListenerAction::vmEnv() const {
  CJavaVM* vm = m_manager->vm();
  JNIEnv* env = nullptr;
  if (!vm || !vm->javaVM() || vm->javaVM()->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK)
    return nullptr;
  return env;
}

long fireMultiCatalogCollectionEvent(JNIEnv* env, jobject object, long first, long second, const char* method,
                                     const char* signature) {
  long called = 0;
  jclass c = env->FindClass("com/orvik/quorvel/MultiCatalogCollection");
  jmethodID m = c ? env->GetMethodID(c, method, signature) : nullptr;
  if (m && object) {
    if (std::string(signature) == "(I)V") env->CallVoidMethod(object, m, static_cast<jint>(first));
    else env->CallVoidMethod(object, m, static_cast<jint>(first), static_cast<jint>(second));
    called = 1;
  }
  javaDescribeAndClear(env);
  if (c) env->DeleteLocalRef(c);
  return called;
}

INotifySuperCollectionRecords* newCollectionListener(JNIEnv* env, jobject collection) {
  return newJavaListener<JCollectionListener>(env, collection);
}

}  // namespace corenatives
