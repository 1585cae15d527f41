#pragma once
// The bridge between native objects and the Java objects of the package
// com/orvik/quorvel/: the frame of one native call, native peers, object makers,
// the publication of native method tables and the conversions. Functions answer
// a long tested for zero (0 = failed) and work on the calling thread's JNI
// environment.
//
// Peers: a Java object of the package derives from com/orvik/quorvel/NativePeer,
// whose int field "handle" is an entry of javaHandles() (handle_table.h) of the
// peer's C++ type. A handle that went, or one of another type, is refused.
//
// Failures: between beginNativeCall and endNativeCall the thread collects its
// errors; endNativeCall with ok 0 throws com/orvik/quorvel/QuorvelException with
// the first error's number and text (an exception already pending stays).
//
// Strings cross as UTF-16; dates as java.util.Date (milliseconds since 1970)
// from the framework's unsigned seconds since 1970; GUIDs as
// com/orvik/quorvel/GUID; packs by value as com/orvik/quorvel/utils/JPack
// around the pack's flat form.

#include <jni.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/entry_list.h"
#include "platform/orvik/handle_table.h"
#include "platform/orvik/xstring.h"

struct IPack;
struct IComponentsFactory;

// Classes and methods looked up once per process: the class of `path`
// ("com/orvik/quorvel/ui/RecordCollection") as a global reference that lives
// as long as the VM (never deleted by the caller), and a method of it. Null,
// with the lookup's exception printed and cleared, when it is missing; a
// missing class or method is looked up again at the next call.
jclass javaClass(JNIEnv* env, const char* path);
jmethodID javaMethod(JNIEnv* env, const char* path, const char* name, const char* signature, jclass* c = nullptr);
// The same for a static method of the class.
jmethodID javaStaticMethod(JNIEnv* env, const char* path, const char* name, const char* signature, jclass* c = nullptr);

// The class and method of one call site (a static of the caller): found through
// javaMethod (javaStaticMethod for a static one) at the first call that finds
// both, then read without a lock or a lookup. The same class and method as
// javaMethod's; a missing one is looked up again at the next call.
class JavaMethodCache {
 public:
  enum Kind { kInstance, kStatic };
  constexpr JavaMethodCache(const char* path, const char* name, const char* signature, Kind kind = kInstance)
      : m_path(path), m_name(name), m_signature(signature), m_kind(kind) {}
  JavaMethodCache(const JavaMethodCache&) = delete;
  JavaMethodCache& operator=(const JavaMethodCache&) = delete;
  // The method, with its class in *c (the class also when only the method is missing).
  jmethodID get(JNIEnv* env, jclass* c = nullptr) {
    const jmethodID m = m_method.load(std::memory_order_acquire);
    if (!m) return lookUp(env, c);
    if (c) *c = m_class.load(std::memory_order_relaxed);
    return m;
  }

 private:
  jmethodID lookUp(JNIEnv* env, jclass* c);
  const char* m_path;
  const char* m_name;
  const char* m_signature;
  Kind m_kind;
  std::atomic<jclass> m_class{nullptr};
  std::atomic<jmethodID> m_method{nullptr};
};

// The frame.
long beginNativeCall(long reserved1, long reserved2);
long endNativeCall(long ok, JNIEnv* env, long reserved1, long reserved2);

// Peers of a kind (handleKindOf<T>()).
long getNativeObjectOfKind(JNIEnv* env, jobject object, const void* kind, void** peer, long allowMissing);
long setNativeObjectOfKind(JNIEnv* env, jobject object, const void* kind, void* peer);
long to_jobjectOfKind(JNIEnv* env, const char* className, const void* kind, void* peer, jobject* out);
// The same with the class's (I)V constructor kept by the caller.
long to_jobjectOfKind(JNIEnv* env, JavaMethodCache& constructor, const void* kind, void* peer, jobject* out);
// Takes the peer of a kind from a Java object: the object's handle is cleared
// and the peer is the caller's; 0 when it has no live peer of that kind. The
// handle ends, or with `vacate` stays taken until the collector's release of
// the Java object ends it (CHandleTable::vacate).
long takeNativeObjectOfKind(JNIEnv* env, jobject object, const void* kind, void** peer, bool vacate);
// The handle field of a Java object (0 when it has none or is null).
jint getNativeHandle(JNIEnv* env, jobject object);

template <class T>
long getNativeObject(JNIEnv* env, jobject object, T** peer, long allowMissing) {
  void* found = nullptr;
  const long ok = getNativeObjectOfKind(env, object, handleKindOf<T>(), &found, allowMissing);
  *peer = static_cast<T*>(found);
  return ok;
}
template <class T>
long takeNativeObject(JNIEnv* env, jobject object, T** peer, bool vacate = false) {
  void* found = nullptr;
  const long ok = takeNativeObjectOfKind(env, object, handleKindOf<T>(), &found, vacate);
  *peer = static_cast<T*>(found);
  return ok;
}
// Attaches (the Java object keeps the caller's reference) or, with null,
// detaches whatever peer of that type the object has.
template <class T>
long setNativeObject(JNIEnv* env, jobject object, T* peer) {
  return setNativeObjectOfKind(env, object, handleKindOf<T>(), peer);
}
// A new Java object of com/orvik/quorvel/<className> through its (I)V
// constructor, carrying the peer; the peer's reference passes to it only on success.
template <class T>
long to_jobject(JNIEnv* env, const char* className, T* peer, jobject* out) {
  return to_jobjectOfKind(env, className, handleKindOf<T>(), peer, out);
}
// The same through a constructor cache of the caller ("<init>" "(I)V" of the class).
template <class T>
long to_jobject(JNIEnv* env, JavaMethodCache& constructor, T* peer, jobject* out) {
  return to_jobjectOfKind(env, constructor, handleKindOf<T>(), peer, out);
}
// A new Java object through any constructor: full class path and signature.
long createJavaObject(jobject* out, JNIEnv* env, const char* classPath, const char* signature, ...);

// Publication of native methods.
struct JavaNativeClass {
  const char* classPath;          // "com/orvik/quorvel/Pack"
  const JNINativeMethod* methods;  // ended by an all-zero entry
};
long addNativeClass(const JavaNativeClass* descriptor);
// Registers every kept table; 0 when one failed, with the failing class,
// method and descriptor in *failure (the VM's exception is described and cleared).
long registerNativeMethods(JNIEnv* env, std::string* failure = nullptr);
const std::vector<const JavaNativeClass*>& nativeClasses();

// Conversions (environment, input, out result).
long to_jstring(JNIEnv* env, const CXString& text, jstring* out);
long to_CXString(JNIEnv* env, jstring text, CXString* out);
long to_xml_jstring(JNIEnv* env, const CXString& text, jstring* out);
long to_xml_CXString(JNIEnv* env, jstring text, CXString* out);
long to_jGUID(JNIEnv* env, const GUID& guid, jobject* out);
long to_GUID(JNIEnv* env, jobject guid, GUID* out);
long to_jintArray(JNIEnv* env, uplList list, jintArray* out);
long to_int32List(JNIEnv* env, jintArray array, uplList list);
long to_jStringArray(JNIEnv* env, uplList list, jobjectArray* out);  // a list of CXString*
long to_jdate(JNIEnv* env, uint32_t time, jobject* out);
long to_date(JNIEnv* env, jobject date, uint32_t* out);
long to_JPack(JNIEnv* env, IPack* pack, jobject* out);
long to_IPack(JNIEnv* env, IComponentsFactory* factory, jobject jpack, IPack** out);

// Every call into Java ends with this: a pending exception is printed by the
// VM and cleared; true when there was one.
bool javaDescribeAndClear(JNIEnv* env);
// Throws a new exception of a class (full path) with a message.
void javaThrow(JNIEnv* env, const char* classPath, const std::string& message);
