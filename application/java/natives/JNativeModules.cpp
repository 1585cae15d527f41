// The natives of com/orvik/quorvel/modules/NativeModules over a
// CNativeModules: the list of the registered filters and asset stores.
#include "application/java/natives/core_natives.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/native_modules.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_NativeModules_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CNativeModules>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_NativeModules_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CNativeModules>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_modules_NativeModules_countNativeModules__(JNIEnv* env, jobject self) {
  return intResult<CNativeModules>(env, self, [](CNativeModules* m, long* v) { return m->countNativeModules(v); });
}

namespace {
template <class Find>
jobject moduleResult(JNIEnv* env, jobject self, Find&& find) {
  return callOnPeer<CNativeModules, jobject>(env, self, nullptr, [&](CNativeModules* m, jobject& out) -> long {
    CNativeModule* module = nullptr;
    if (!find(m, &module)) return 0;
    return !module || giveJava(env, "modules/NativeModule", module, &out);
  });
}
}  // namespace

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_NativeModules_getNativeModule__I(JNIEnv* env, jobject self, jint index) {
  return moduleResult(env, self, [&](CNativeModules* m, CNativeModule** out) { return m->getNativeModule(long(index), out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_NativeModules_getNativeModuleByID__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject uid) {
  return moduleResult(env, self, [&](CNativeModules* m, CNativeModule** out) {
    GUID id{};
    return to_GUID(env, uid, &id) && m->getNativeModule(id, out);
  });
}
