#include "application/java/java_event_manager.h"

#include <mutex>

#include "application/java/java_vm.h"
#include "platform/orvik/java_bridge.h"

long CJavaEventManager::initialize(CJavaVM* vm) {
  m_vm = vm;
  return vm ? 1 : 0;
}

long CJavaEventManager::Release() {
  const long count = --m_refCount;
  if (count == 0) delete this;
  return count;
}

long CJavaEventManager::hasListener(long, long* answer) {
  if (answer) *answer = 0;
  return 1;
}

long CJavaEventManager::postMenuItemAction(long, long* handled) {
  if (handled) *handled = 0;
  return 1;
}

long CJavaEventManager::postToolbarButtonAction(long, long* handled) {
  if (handled) *handled = 0;
  return 1;
}

long CJavaEventManager::callZAB(long first, long second, long result, long error) {
  CXString *a = nullptr, *b = nullptr, *r = nullptr, *e = nullptr;
  CHandleTable& handles = javaHandles();
  if (!handles.find(static_cast<uint32_t>(first), &a) || !handles.find(static_cast<uint32_t>(second), &b) ||
      !handles.find(static_cast<uint32_t>(result), &r) || !handles.find(static_cast<uint32_t>(error), &e))
    return 0;
  return callZAB(*a, *b, r, e);
}

long CJavaEventManager::callZAB(const CXString& first, const CXString& second, CXString* result, CXString* error) {
  if (!m_vm) return 0;
  CCallZABAction action(this, first, second, result, error);
  return m_vm->postZABAction(&action);
}

namespace {
// The plug-in manager's class and method, kept once found.
std::mutex g_zabLock;
jclass g_zabClass = nullptr;
jmethodID g_callZAB = nullptr;
}  // namespace

long CCallZABAction::doAction() {
  if (!m_manager || !m_manager->vm() || !m_manager->vm()->javaVM()) return 1;
  JavaVM* vm = m_manager->vm()->javaVM();
  JNIEnv* env = nullptr;
  if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK || !env) return 1;
  if (env->PushLocalFrame(16) != JNI_OK) {
    javaDescribeAndClear(env);
    return 1;
  }
  {
    std::lock_guard<std::mutex> g(g_zabLock);
    if (!g_callZAB) {
      if (jclass c = env->FindClass("com/orvik/quorvel/zab/ZABManager")) {
        jmethodID m = env->GetStaticMethodID(c, "callZAB", "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/String;");
        if (m) {
          g_zabClass = static_cast<jclass>(env->NewGlobalRef(c));
          g_callZAB = m;
        }
      }
    }
  }
  jstring first = nullptr, second = nullptr;
  jobject answer = nullptr;
  if (g_callZAB && to_jstring(env, m_first, &first) && to_jstring(env, m_second, &second))
    answer = env->CallStaticObjectMethod(g_zabClass, g_callZAB, first, second);
  if (jthrowable thrown = env->ExceptionOccurred()) {
    env->ExceptionDescribe();
    env->ExceptionClear();
    jclass c = env->GetObjectClass(thrown);
    jmethodID getMessage = env->GetMethodID(c, "getMessage", "()Ljava/lang/String;");
    auto message = getMessage ? static_cast<jstring>(env->CallObjectMethod(thrown, getMessage)) : nullptr;
    javaDescribeAndClear(env);
    if (m_error) {
      CXString text;
      if (!message || !to_CXString(env, message, &text)) text = CXString("the plug-in call failed");
      *m_error = text;
    }
  } else if (m_result) {
    CXString text;
    if (answer) to_CXString(env, static_cast<jstring>(answer), &text);
    *m_result = text;
  }
  env->PopLocalFrame(nullptr);
  return 1;
}
