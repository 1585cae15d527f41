// The natives of com/orvik/quorvel/ui/Application built so far: the release
// of the peer, and equality and hash of the application object behind it.
#include <mutex>

#include "application/java/quorvel_application.h"
#include "platform/orvik/java_bridge.h"

namespace {

// The application object of a Java object, or null.
CQuorvelApplication* applicationOf(JNIEnv* env, jobject object) {
  JQuorvelApplication* wrapper = nullptr;
  if (!getNativeObject(env, object, &wrapper, 0) || !wrapper) return nullptr;
  return wrapper->object();
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Application_finalizeNative__(JNIEnv* env, jobject self) {
  static std::mutex lock;  // the native's own
  std::lock_guard<std::mutex> g(lock);
  beginNativeCall(0, 0);
  JQuorvelApplication* wrapper = nullptr;
  const long ok = getNativeObject(env, self, &wrapper, 0) && wrapper;
  if (ok) {
    setNativeObject<JQuorvelApplication>(env, self, nullptr);
    wrapper->Release();
  }
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_Application_isEqual__Lcom_orvik_quorvel_ui_Application_2(
    JNIEnv* env, jobject self, jobject other) {
  beginNativeCall(0, 0);
  CQuorvelApplication* a = applicationOf(env, self);
  CQuorvelApplication* b = a ? applicationOf(env, other) : nullptr;
  const long ok = a && b;
  const bool equal = ok && a->equals(b);
  endNativeCall(ok, env, 0, 0);
  return equal ? JNI_TRUE : JNI_FALSE;
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Application_hashCode__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CQuorvelApplication* a = applicationOf(env, self);
  const jint hash = a ? static_cast<jint>(a->hashCode()) : 0;
  endNativeCall(a != nullptr, env, 0, 0);
  return hash;
}
