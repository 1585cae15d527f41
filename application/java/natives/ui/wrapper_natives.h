#pragma once
// What the natives of the ui classes share: the object behind a Java object,
// a new Java object around a new wrapper, equality of two objects, the
// release of the Java object's peer (finalizeNative), and the user-interface
// thread's frame of a native (callOnUIThread).

#include "application/java/natives/native_call.h"
#include "application/java/ui_thread.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"

//
// The peer is taken from the handle table in one step, so of two releases at
// once (a plug-in's and the collector's) one gets it; the wrapper goes after
// that, because the last count on a record collection or a toolbar button
// hands work to the user-interface thread and waits for it. Released from the
// collector's thread, that wait holds no lock the user-interface thread or a
// plug-in's thread could be waiting for. `Collected` for the classes whose
// objects the collector releases through their handle (NativePeer's
// references): the handle stays taken until then.
template <class Wrapper, bool Collected = false>
void finalizeWrapperPeer(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  Wrapper* wrapper = nullptr;
  const long ok = takeNativeObject(env, self, &wrapper, Collected) && wrapper;
  if (ok) wrapper->Release();
  frame.end(ok);
}

// The collector's release of Java objects of such a class, by the handles
// they were made with (the first `count` of the array): each peer goes unless
// a plug-in gave it back already, and each handle ends. A handle not taken
// with this class's kind changes nothing; a count outside the array fails.
template <class Wrapper>
void releaseCollectedWrapperPeers(JNIEnv* env, jintArray handles, jint count) {
  CNativeCall frame(env);
  const long ok = handles && count >= 0 && count <= env->GetArrayLength(handles);
  constexpr jint kStep = 8;  // handles per hold of the table's lock
  for (jint at = 0; ok && at < count; at += kStep) {
    const jint n = count - at < kStep ? count - at : kStep;
    jint numbers[kStep];
    void* peers[kStep];
    env->GetIntArrayRegion(handles, at, n, numbers);
    javaHandles().retire(reinterpret_cast<const uint32_t*>(numbers), static_cast<size_t>(n), handleKindOf<Wrapper>(), peers);
    for (jint i = 0; i < n; ++i)
      if (peers[i]) static_cast<Wrapper*>(peers[i])->Release();
  }
  frame.end(ok);
}

// The object a Java object's wrapper holds; null without a peer.
template <class Wrapper, class T>
T* wrappedObject(JNIEnv* env, jobject object) {
  Wrapper* wrapper = nullptr;
  if (!getNativeObject(env, object, &wrapper, 0) || !wrapper) return nullptr;
  return wrapper->object();
}

// A new Java object of com/orvik/quorvel/<className> around a new wrapper of
// the object (the caller's own count on it stays the caller's); null, and the
// wrapper gone, when it cannot be made.
template <class Wrapper, class T>
jobject newJavaPeer(JNIEnv* env, const char* className, T* object) {
  CInterfacePtr<Wrapper> wrapper;
  wrapper.attach(Wrapper::create(object));
  if (!wrapper) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, className, __LINE__), nullptr;
  jobject out = nullptr;
  if (to_jobject(env, className, wrapper.get(), &out)) wrapper.detach();  // the Java object's now
  return out;
}

// isEqual of two Java objects of a class: both need their object; `same`
// compares the two.
template <class Wrapper, class T, class Same>
jboolean peersEqual(JNIEnv* env, jobject self, jobject other, Same&& same) {
  CNativeCall frame(env);
  T* a = wrappedObject<Wrapper, T>(env, self);
  T* b = a ? wrappedObject<Wrapper, T>(env, other) : nullptr;
  const long ok = a && b;
  const bool equal = ok && same(a, b);
  frame.end(ok);
  return equal ? JNI_TRUE : JNI_FALSE;
}

// hashCode of a Java object of a class: its object's; 0, failed, without one.
template <class Wrapper, class T>
jint peerHashCode(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  T* object = wrappedObject<Wrapper, T>(env, self);
  const jint hash = object ? static_cast<jint>(object->hashCode()) : 0;
  frame.end(object != nullptr);
  return hash;
}

// Attaches a new wrapper of the object as the Java object's peer (the caller's
// own count on the object stays the caller's); a peer it had before is let go.
// 0, and the wrapper gone, when it cannot be made or attached.
template <class Wrapper, class T>
long attachNewPeer(JNIEnv* env, jobject self, T* object, const char* source) {
  CInterfacePtr<Wrapper> wrapper;
  wrapper.attach(Wrapper::create(object));
  if (!wrapper) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, source, __LINE__), 0;
  Wrapper* old = nullptr;
  getNativeObject(env, self, &old, 1);
  if (!setNativeObject(env, self, wrapper.get())) return 0;
  CInterfacePtr<Wrapper> replaced;
  if (old != wrapper.get()) replaced.attach(old);  // the peer it had goes
  wrapper.detach();  // the Java object's now
  return 1;
}

// The user-interface thread's frame: the rest of a native over the peer's
// object, `work(object, result)`, runs on the user-interface thread, and the
// operation's result ends the native's frame.
template <class T, class R, class Work>
R callOnUIThread(CNativeCall& frame, T* object, R empty, Work&& work) {
  R result = empty;
  const long ok = object && onUIThread([&] { return work(object, result) ? 1L : 0L; });
  frame.end(ok);
  return ok ? result : empty;
}
