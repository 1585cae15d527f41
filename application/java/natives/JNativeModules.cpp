// The natives of com/orvik/quorvel/modules/ModuleRegistry (the list of native
// modules), NativeModules and NativeModule over CNativeModules and
// CNativeModule: the registered filters and asset stores, their names and
// kinds, and their about boxes, shown on the user-interface thread.
#include "application/java/natives/core_natives.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/native_modules.h"

using namespace corenatives;

namespace {

// The about box on the user-interface thread; the poster waits.
class CShowAboutAction : public CThreadAction {
 public:
  explicit CShowAboutAction(CNativeModule* module) : CThreadAction(1, 0), m_module(module) {}
  long doAction() override { return m_module->showAboutDialog(); }

 private:
  CNativeModule* m_module;
};

}  // namespace

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_ModuleRegistry_getNativeModules__Lcom_orvik_quorvel_QuorvelSession_2(JNIEnv* env, jclass,
                                                                                                     jobject jsession) {
  beginNativeCall(0, 0);
  jobject out = nullptr;
  long ok = 0;
  if (CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, jsession, "session")) {
    CNativeModules* modules = CNativeModules::create(session, "");
    if (!modules) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JModuleRegistry", __LINE__);
    else ok = giveJava(env, "modules/NativeModules", modules, &out);
  }
  endNativeCall(ok, env, 0, 0);
  return ok ? out : nullptr;
}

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
  return onPeer<CNativeModules, jobject>(env, self, nullptr, [&](CNativeModules* m, jobject& out) -> long {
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

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_NativeModule_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CNativeModule>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_NativeModule_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CNativeModule>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_NativeModule_getGUID__(JNIEnv* env, jobject self) {
  return onPeer<CNativeModule, jobject>(env, self, nullptr, [&](CNativeModule* m, jobject& out) {
    return to_jGUID(env, m->getNativeModuleUID(), &out);
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_modules_NativeModule_getName__I(JNIEnv* env, jobject self, jint language) {
  return textResult<CNativeModule>(env, self, [&](CNativeModule* m, std::string* t) {
    return m->getName(static_cast<uint8_t>(language & 0xFF), t);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_NativeModule_supportsType__I(JNIEnv* env, jobject self, jint type) {
  return flagResult<CNativeModule>(env, self, [&](CNativeModule* m, long* v) {
    *v = m->supportsType(type);
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_NativeModule_showAboutDialog__(JNIEnv* env, jobject self) {
  onPeerVoid<CNativeModule>(env, self, [](CNativeModule* m) {
    CShowAboutAction action(m);
    return action.executeInMainThreadInternal(nullptr, 0);
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_NativeModule_hasPreferencesDialog__(JNIEnv* env, jobject self) {
  return flagResult<CNativeModule>(env, self, [](CNativeModule* m, long* v) {
    *v = m->hasSetup();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_NativeModule_hasParametersDialog__(JNIEnv* env, jobject self) {
  return flagResult<CNativeModule>(env, self, [](CNativeModule* m, long* v) {
    *v = m->hasParametersDialog();
    return 1L;
  });
}
