// The natives of com/orvik/quorvel/activitymonitor/ActivityMonitor over
// CActivityMonitor: the connections of a server catalog as packs, how busy
// it is, ending connections, and the activity listener. A disconnect asked
// for off the main thread is handed to it and not waited for.
//
// The listener calls "fireActivityChanged" (F)V of the registering Java
// object on the monitor's watch thread, attached to the VM for the call, so
// changes reach Java one at a time and in order. Its global reference goes
// with it; the monitor ends its watch before a listener goes.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/activity_monitor.h"
#include "platform/qcore/main_thread.h"
#include "platform/qcore/server.h"

using namespace corenatives;

namespace {

constexpr const char* kSource = "JActivityMonitor";

// Turns a status into the long the natives work with, where 0 means failure.
long report(const qcore::Status& st) { return qcReportStatus(st, kSource, __LINE__); }

// A disconnect: at once on the main thread, else handed to it.
template <class Work>
long disconnectOnMainThread(CActivityMonitor* monitor, Work work) {
  // Only this branch returns the real outcome of the work. The other one returns 1 as soon as the
  // work is handed over, and a later failure is reported on the main thread.
  if (cthIsMainThread()) return report(work(monitor));
  // The work may run after the native call has returned, so it holds its own reference to the
  // monitor; the Release after the work balances it.
  monitor->AddRef();
  qcore::qcOnMainThread(
      [monitor, work] {
        static_cast<void>(report(work(monitor)));
        monitor->Release();
      },
      false);
  return 1;
}

// Takes over the global reference given to the constructor and deletes it in the destructor.
// Whoever creates a listener must not delete that reference afterwards.
class JActivityListener : public INotifyActivity {
 public:
  JActivityListener(JavaVM* vm, jobject monitor) : vm_(vm), monitor_(monitor) {}
  ~JActivityListener() override {
    // A JNIEnv belongs to one thread, and the last owner may drop the listener on another one than
    // registered it. So the listener keeps the JavaVM and gets an environment for the current
    // thread.
    withAttachedEnv(vm_, [&](JNIEnv* env) { env->DeleteGlobalRef(monitor_); });
  }
  void activityChanged(double value) override {
    withAttachedEnv(vm_, [&](JNIEnv* env) {
      // On a thread with no Java method on its stack, FindClass searches through the system class
      // loader, so the class must be visible there.
      jclass c = env->FindClass("com/orvik/quorvel/activitymonitor/ActivityMonitor");
      jmethodID fire = c ? env->GetMethodID(c, "fireActivityChanged", "(F)V") : nullptr;
      if (fire) env->CallVoidMethod(monitor_, fire, static_cast<jfloat>(value));
      // A missing class or method, or an exception thrown by the Java handler, would otherwise
      // stay pending in the environment.
      javaDescribeAndClear(env);
      // On a thread attached from native code no returning Java call frees local references, so
      // this one is deleted by hand.
      if (c) env->DeleteLocalRef(c);
    });
  }

 private:
  JavaVM* vm_;
  jobject monitor_;
};

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CActivityMonitor>(env, self);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_initNative__Lcom_orvik_quorvel_Server_2(
    JNIEnv* env, jobject self, jobject server) {
  // The Java object has no peer yet, so this native cannot go through callOnPeer and runs its own
  // call frame. Each step is taken only if the one before succeeded.
  CNativeCall frame(env);
  CServer* peer = argumentPeer<CServer>(env, server, "server");
  CInterfacePtr<CActivityMonitor> monitor;
  long ok = peer != nullptr;
  if (ok) {
    monitor.attach(new (std::nothrow) CActivityMonitor);
    if (!monitor) uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
    ok = monitor ? 1 : 0;
  }
  // The monitor is tied to the Java object only after it has been initialized, so a failed start
  // leaves no half-made peer behind. Until the detach below, the smart pointer still owns it.
  if (ok) ok = monitor->initialize(peer) && setNativeObject(env, self, monitor.get());
  if (ok) monitor.detach();  // the Java object's now
  frame.end(ok);
  return ok ? JNI_TRUE : JNI_FALSE;
}

CORE_NATIVE(jobjectArray) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_getConnectedUsersN__I(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jint catalogId) {
  return callOnPeer<CActivityMonitor, jobjectArray>(env, self, nullptr, [&](CActivityMonitor* m, jobjectArray& out) {
    std::vector<qcore::DatabaseConnection> list;
    // A failed query ends the call here, while an empty list goes on and gives Java an array of
    // length 0 instead of null.
    if (!report(m->connectedUsers(catalogId, &list))) return 0L;
    jclass packClass = env->FindClass("com/orvik/quorvel/utils/JPack");
    if (!packClass) {
      // The pending exception has to go before the return, or Java would see it thrown from this
      // native.
      env->ExceptionClear();
      return 1L;  // no array, no failure of its own
    }
    out = env->NewObjectArray(static_cast<jsize>(list.size()), packClass, nullptr);
    env->DeleteLocalRef(packClass);
    if (!out) {
      env->ExceptionClear();
      return 1L;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const qcore::DatabaseConnection& c = list[i];
      // Each connection becomes one pack with four entries. The login and host are held as UTF-8
      // and converted to UTF-16 for the pack, and the process number is cast to 32 bits.
      CPack contents;
      contents.putUString(::fourCC("UNam"), CXString::fromUTF8(c.login).str16());
      contents.putUString(::fourCC("Hnam"), CXString::fromUTF8(c.host).str16());
      contents.putBool(::fourCC("IAdm"), c.isAdmin);
      contents.putInt32(::fourCC("CoID"), static_cast<int32_t>(c.process));
      CInterfacePtr<COrvikPackage> pack;
      pack.attach(COrvikPackage::create(contents));
      jobject item = nullptr;
      const long made = pack && to_JPack(env, pack.get(), &item);
      // The package is let go before the result is looked at, so success and failure both pass
      // through the same release.
      pack.release();
      if (!made) return 0L;
      env->SetObjectArrayElement(out, static_cast<jsize>(i), item);
      // Without this, a long list would pile up one local reference per connection, and JNI
      // guarantees room for only 16 by default.
      env->DeleteLocalRef(item);
    }
    return 1L;
  });
}

CORE_NATIVE(jfloat) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_getCatalogActivityN__I(JNIEnv* env,
                                                                                                 jobject self,
                                                                                                 jint catalogId) {
  return callOnPeer<CActivityMonitor, jfloat>(env, self, 0.0f, [&](CActivityMonitor* m, jfloat& out) {
    // The monitor works in double and Java takes a float, so the value is narrowed. On failure the
    // result stays at the 0.0 given above.
    double value = 0;
    if (!report(m->catalogActivity(catalogId, &value))) return 0L;
    out = static_cast<jfloat>(value);
    return 1L;
  });
}

// The number and the text of a disconnect say nothing to our servers: the
// client cut off reads the server's own message.
CORE_NATIVE(void)
Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_disconnectUserN__ILjava_lang_String_2ILjava_lang_String_2(
    JNIEnv* env, jobject self, jint catalogId, jstring login, jint, jstring text) {
  callOnPeerVoid<CActivityMonitor>(env, self, [&](CActivityMonitor* m) {
    std::string name, said;
    // The text is converted although it is not passed on, so a text that cannot be converted ends
    // the call before anyone is disconnected.
    if (!textOf(env, login, &name) || !textOf(env, text, &said)) return 0L;
    // Permission is checked on the calling thread, before any handing over. From a background
    // thread this is the last failure the caller can learn of, because the disconnect itself is
    // not waited for.
    if (!report(m->permitted(catalogId))) return 0L;
    // The login is captured by value as a std::string. The jstring and the locals of this function
    // are gone once the native returns, which may be before the work runs.
    return disconnectOnMainThread(m, [catalogId, name](CActivityMonitor* monitor) {
      return monitor->disconnectUser(catalogId, name);
    });
  });
}

// Works like the disconnect by login, but names a single connection by its number.
CORE_NATIVE(void) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_disconnectUser1N__IIILjava_lang_String_2(
    JNIEnv* env, jobject self, jint catalogId, jint connection, jint, jstring text) {
  callOnPeerVoid<CActivityMonitor>(env, self, [&](CActivityMonitor* m) {
    std::string said;
    if (!textOf(env, text, &said)) return 0L;
    if (!report(m->permitted(catalogId))) return 0L;
    return disconnectOnMainThread(m, [catalogId, connection](CActivityMonitor* monitor) {
      return monitor->disconnect(catalogId, connection);
    });
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_getServerN__(JNIEnv* env, jobject self) {
  return callOnPeer<CActivityMonitor, jobject>(env, self, nullptr, [&](CActivityMonitor* m, jobject& out) {
    return lendJava(env, "Server", m->getServer(), &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_registerActivityListenerN__(JNIEnv* env,
                                                                                                    jobject self) {
  callOnPeerVoid<CActivityMonitor>(env, self, [&](CActivityMonitor* m) {
    JavaVM* vm = nullptr;
    // The JavaVM pointer may be kept and used from any thread, while this env is valid only on the
    // current one.
    if (env->GetJavaVM(&vm) != JNI_OK) return 0L;
    // The reference in self ends with this call, so the listener needs a global one. It also keeps
    // the Java monitor from being garbage-collected for as long as the listener exists.
    jobject monitor = env->NewGlobalRef(self);
    if (!monitor) {
      env->ExceptionClear();
      return 0L;
    }
    auto* made = new (std::nothrow) JActivityListener(vm, monitor);
    if (!made) {
      // No listener was made to take over the global reference, so it is deleted here.
      env->DeleteGlobalRef(monitor);
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      return 0L;
    }
    // A listener registered before goes now, with its global reference.
    return m->registerActivityListener(std::shared_ptr<INotifyActivity>(made));
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_activitymonitor_ActivityMonitor_unregisterActivityListenerN__(JNIEnv* env,
                                                                                                      jobject self) {
  // Registering null takes the present listener away; its destructor deletes the global reference
  // once its last owner lets go.
  callOnPeerVoid<CActivityMonitor>(env, self, [](CActivityMonitor* m) { return m->registerActivityListener(nullptr); });
}
