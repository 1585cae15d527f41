#include "platform/orvik/java_bridge.h"

#include <atomic>
#include <cstdarg>
#include <cstring>
#include <mutex>
#include <string_view>
#include <unordered_map>

#include "platform/orvik/error_state.h"
#include "platform/orvik/ipack.h"
#include "platform/orvik/orvik_package.h"

namespace {

constexpr const char* kPackage = "com/orvik/quorvel/";
constexpr const char* kExceptionClass = "com/orvik/quorvel/QuorvelException";

struct NativeClasses {
  std::mutex lock;
  std::vector<const JavaNativeClass*> classes;
};
NativeClasses& registry() {
  static NativeClasses r;
  return r;
}

// The handle field of NativePeer, for an object of that class; the class is
// javaClass's, kept once found.
jfieldID handleField(JNIEnv* env, jobject object) {
  static std::atomic<jclass> kept{nullptr};
  jclass peerClass = kept.load(std::memory_order_acquire);
  if (!peerClass) {
    peerClass = javaClass(env, "com/orvik/quorvel/NativePeer");
    if (!peerClass) return nullptr;
    kept.store(peerClass, std::memory_order_release);
  }
  static std::atomic<jfieldID> handle{nullptr};
  jfieldID field = handle.load(std::memory_order_acquire);
  if (!field) {
    field = env->GetFieldID(peerClass, "handle", "I");
    if (!field) {
      javaDescribeAndClear(env);
      return nullptr;
    }
    handle.store(field, std::memory_order_release);
  }
  return env->IsInstanceOf(object, peerClass) ? field : nullptr;
}

// The lookups of javaClass and javaMethod, by class path and by
// "path.name(signature)".
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
template <class T>
using TextMap = std::unordered_map<std::string, T, TextHash, std::equal_to<>>;

struct JavaLookups {
  std::mutex lock;
  TextMap<jclass> classes;
  TextMap<jmethodID> methods;
};

// "a" "b" "c" into `buffer` without allocating; empty when it does not fit.
std::string_view joined(char (&buffer)[512], std::string_view a, std::string_view b, std::string_view c = {},
                        std::string_view d = {}) {
  size_t at = 0;
  for (std::string_view part : {a, b, c, d}) {
    if (part.size() > sizeof buffer - at) return {};
    if (part.empty()) continue;  // an empty view may have no address
    std::memcpy(buffer + at, part.data(), part.size());
    at += part.size();
  }
  return {buffer, at};
}

JavaLookups& javaLookups() {
  static auto* lookups = new JavaLookups;  // used by threads that may outlive static destruction
  return *lookups;
}

long conversionFailed(const char* what) {
  uerNoError_func(kErrConversion, 0, 0, 0, what, 0);
  return 0;
}

// A new Java object of the class through its (I)V constructor, carrying a new
// handle of the peer.
long newPeerObject(JNIEnv* env, jclass c, jmethodID ctor, const void* kind, void* peer, jobject* out) {
  if (!ctor) return 0;
  const uint32_t handle = javaHandles().add(peer, kind);
  if (handle) *out = env->NewObject(c, ctor, static_cast<jint>(handle));
  if (!*out) {
    if (handle) javaHandles().remove(handle, kind);
    javaDescribeAndClear(env);
    return 0;
  }
  return 1;
}

}  // namespace

jclass javaClass(JNIEnv* env, const char* path) {
  JavaLookups& l = javaLookups();
  {
    std::lock_guard<std::mutex> g(l.lock);
    if (auto it = l.classes.find(std::string_view(path)); it != l.classes.end()) return it->second;
  }
  jclass local = env->FindClass(path);
  if (!local) {
    javaDescribeAndClear(env);
    return nullptr;
  }
  auto global = static_cast<jclass>(env->NewGlobalRef(local));
  env->DeleteLocalRef(local);
  if (!global) {
    javaDescribeAndClear(env);
    return nullptr;
  }
  std::lock_guard<std::mutex> g(l.lock);
  auto [it, added] = l.classes.emplace(path, global);
  if (!added) env->DeleteGlobalRef(global);  // another thread was first
  return it->second;
}

namespace {
// javaMethod and javaStaticMethod: a static method is kept under "path:name(signature)".
jmethodID lookUpMethod(JNIEnv* env, const char* path, const char* name, const char* signature, jclass* c,
                       bool isStatic) {
  jclass found = javaClass(env, path);
  if (c) *c = found;
  if (!found) return nullptr;
  char buffer[512];
  const std::string_view key = joined(buffer, path, isStatic ? ":" : ".", name, signature);
  JavaLookups& l = javaLookups();
  if (!key.empty()) {
    std::lock_guard<std::mutex> g(l.lock);
    if (auto it = l.methods.find(key); it != l.methods.end()) return it->second;
  }
  jmethodID m = isStatic ? env->GetStaticMethodID(found, name, signature) : env->GetMethodID(found, name, signature);
  if (!m) {
    javaDescribeAndClear(env);
    return nullptr;
  }
  if (!key.empty()) {
    std::lock_guard<std::mutex> g(l.lock);
    l.methods.emplace(std::string(key), m);
  }
  return m;
}
}  // namespace

jmethodID javaMethod(JNIEnv* env, const char* path, const char* name, const char* signature, jclass* c) {
  return lookUpMethod(env, path, name, signature, c, false);
}

jmethodID javaStaticMethod(JNIEnv* env, const char* path, const char* name, const char* signature, jclass* c) {
  return lookUpMethod(env, path, name, signature, c, true);
}

jmethodID JavaMethodCache::lookUp(JNIEnv* env, jclass* c) {
  jclass found = nullptr;
  const jmethodID m = m_kind == kStatic ? javaStaticMethod(env, m_path, m_name, m_signature, &found)
                                        : javaMethod(env, m_path, m_name, m_signature, &found);
  if (c) *c = found;
  if (m) {
    m_class.store(found, std::memory_order_relaxed);
    m_method.store(m, std::memory_order_release);
  }
  return m;
}

long beginNativeCall(long, long) {
  uerBeginCollectingErrors();
  return 1;
}

long endNativeCall(long ok, JNIEnv* env, long, long) {
  const std::vector<uerError> errors = uerEndCollectingErrors(false);
  if (ok || !env || env->ExceptionCheck()) return 1;
  jint number = 0;
  std::string text = "the operation failed";
  if (!errors.empty()) {
    number = static_cast<jint>(errors.front().code);
    if (!errors.front().text.isEmpty()) text = errors.front().text.getUTF8();
  }
  jclass c = env->FindClass(kExceptionClass);
  if (!c) return 1;  // NoClassDefFoundError is pending: Java hears that instead
  jmethodID ctor = env->GetMethodID(c, "<init>", "(ILjava/lang/String;)V");
  jstring message = env->NewStringUTF(text.c_str());
  if (ctor && message) {
    if (auto* e = static_cast<jthrowable>(env->NewObject(c, ctor, number, message))) {
      env->Throw(e);
      env->DeleteLocalRef(e);
    }
  }
  if (message) env->DeleteLocalRef(message);
  env->DeleteLocalRef(c);
  return 1;
}

jint getNativeHandle(JNIEnv* env, jobject object) {
  if (!object) return 0;
  jfieldID field = handleField(env, object);
  return field ? env->GetIntField(object, field) : 0;
}

long getNativeObjectOfKind(JNIEnv* env, jobject object, const void* kind, void** peer, long allowMissing) {
  *peer = nullptr;
  if (!object) return 0;
  jfieldID field = handleField(env, object);
  if (!field) return 0;
  const auto handle = static_cast<uint32_t>(env->GetIntField(object, field));
  if (handle == 0) return allowMissing ? 1 : 0;
  return javaHandles().find(handle, kind, peer) ? 1 : 0;
}

long setNativeObjectOfKind(JNIEnv* env, jobject object, const void* kind, void* peer) {
  if (!object) return 0;
  jfieldID field = handleField(env, object);
  if (!field) return 0;
  const auto old = static_cast<uint32_t>(env->GetIntField(object, field));
  if (!peer) {
    if (old) javaHandles().remove(old, kind);
    env->SetIntField(object, field, 0);
    return 1;
  }
  const uint32_t handle = javaHandles().add(peer, kind);
  if (!handle) return 0;
  if (old) javaHandles().remove(old, kind);
  env->SetIntField(object, field, static_cast<jint>(handle));
  return 1;
}

long takeNativeObjectOfKind(JNIEnv* env, jobject object, const void* kind, void** peer, bool vacate) {
  *peer = nullptr;
  if (!object) return 0;
  jfieldID field = handleField(env, object);
  if (!field) return 0;
  const auto handle = static_cast<uint32_t>(env->GetIntField(object, field));
  if (handle == 0) return 0;
  CHandleTable& handles = javaHandles();
  if (!(vacate ? handles.vacate(handle, kind, peer) : handles.take(handle, kind, peer))) return 0;
  env->SetIntField(object, field, 0);
  return 1;
}

long to_jobjectOfKind(JNIEnv* env, const char* className, const void* kind, void* peer, jobject* out) {
  *out = nullptr;
  if (!peer) return 0;
  char buffer[512];
  const std::string_view joinedPath = joined(buffer, kPackage, className, std::string_view("", 1));
  if (joinedPath.empty()) return 0;
  jclass c = nullptr;
  jmethodID ctor = javaMethod(env, joinedPath.data(), "<init>", "(I)V", &c);
  return newPeerObject(env, c, ctor, kind, peer, out);
}

long to_jobjectOfKind(JNIEnv* env, JavaMethodCache& constructor, const void* kind, void* peer, jobject* out) {
  *out = nullptr;
  if (!peer) return 0;
  jclass c = nullptr;
  jmethodID ctor = constructor.get(env, &c);
  return newPeerObject(env, c, ctor, kind, peer, out);
}


long createJavaObject(jobject* out, JNIEnv* env, const char* classPath, const char* signature, ...) {
  *out = nullptr;
  jclass c = env->FindClass(classPath);
  if (!c) {
    javaDescribeAndClear(env);
    return 0;
  }
  jmethodID ctor = env->GetMethodID(c, "<init>", signature);
  if (ctor) {
    va_list args;
    va_start(args, signature);
    *out = env->NewObjectV(c, ctor, args);
    va_end(args);
  }
  env->DeleteLocalRef(c);
  if (!*out) {
    javaDescribeAndClear(env);
    return 0;
  }
  return 1;
}

long addNativeClass(const JavaNativeClass* descriptor) {
  if (!descriptor || !descriptor->classPath || !descriptor->methods) return 0;
  NativeClasses& r = registry();
  std::lock_guard<std::mutex> g(r.lock);
  r.classes.push_back(descriptor);
  return 1;
}

const std::vector<const JavaNativeClass*>& nativeClasses() { return registry().classes; }

long registerNativeMethods(JNIEnv* env, std::string* failure) {
  std::vector<const JavaNativeClass*> classes;
  {
    NativeClasses& r = registry();
    std::lock_guard<std::mutex> g(r.lock);
    classes = r.classes;
  }
  for (const JavaNativeClass* d : classes) {
    jint count = 0;
    while (d->methods[count].name) ++count;
    jclass c = env->FindClass(d->classPath);
    if (!c) {
      javaDescribeAndClear(env);
      if (failure) *failure = std::string("class ") + d->classPath + " not found";
      return 0;
    }
    if (env->RegisterNatives(c, d->methods, count) != JNI_OK) {
      javaDescribeAndClear(env);
      // Method by method, to name the one the class does not declare so.
      std::string which = std::string(d->classPath) + ": registration failed";
      for (jint i = 0; i < count; ++i) {
        if (env->RegisterNatives(c, &d->methods[i], 1) != JNI_OK) {
          javaDescribeAndClear(env);
          which = std::string(d->classPath) + "." + d->methods[i].name + " " + d->methods[i].signature;
          break;
        }
      }
      env->DeleteLocalRef(c);
      if (failure) *failure = which;
      return 0;
    }
    env->DeleteLocalRef(c);
  }
  return 1;
}

long to_jstring(JNIEnv* env, const CXString& text, jstring* out) {
  *out = env->NewString(reinterpret_cast<const jchar*>(text.getUChars()), static_cast<jsize>(text.length()));
  if (!*out) {
    javaDescribeAndClear(env);
    return conversionFailed("to_jstring");
  }
  return 1;
}

long to_CXString(JNIEnv* env, jstring text, CXString* out) {
  if (!text) return conversionFailed("to_CXString");
  const jsize n = env->GetStringLength(text);
  std::u16string s(static_cast<size_t>(n), u'\0');
  env->GetStringRegion(text, 0, n, reinterpret_cast<jchar*>(s.data()));
  if (javaDescribeAndClear(env)) return conversionFailed("to_CXString");
  *out = CXString(std::move(s));
  return 1;
}

long to_xml_jstring(JNIEnv* env, const CXString& text, jstring* out) { return to_jstring(env, text, out); }
long to_xml_CXString(JNIEnv* env, jstring text, CXString* out) { return to_CXString(env, text, out); }

long to_jGUID(JNIEnv* env, const GUID& guid, jobject* out) {
  if (!createJavaObject(out, env, "com/orvik/quorvel/GUID", "()V")) return 0;
  jclass c = env->GetObjectClass(*out);
  jfieldID f1 = env->GetFieldID(c, "m_data1", "J");
  jfieldID f2 = f1 ? env->GetFieldID(c, "m_data2", "I") : nullptr;
  jfieldID f3 = f2 ? env->GetFieldID(c, "m_data3", "I") : nullptr;
  jfieldID f4 = f3 ? env->GetFieldID(c, "m_data4", "[B") : nullptr;
  jbyteArray data4 = f4 ? env->NewByteArray(8) : nullptr;
  env->DeleteLocalRef(c);
  if (!data4) {
    javaDescribeAndClear(env);
    env->DeleteLocalRef(*out);
    *out = nullptr;
    return conversionFailed("to_jGUID");
  }
  env->SetByteArrayRegion(data4, 0, 8, reinterpret_cast<const jbyte*>(guid.Data4));
  env->SetLongField(*out, f1, static_cast<jlong>(guid.Data1));  // zero-extended
  env->SetIntField(*out, f2, guid.Data2);
  env->SetIntField(*out, f3, guid.Data3);
  env->SetObjectField(*out, f4, data4);
  env->DeleteLocalRef(data4);
  return 1;
}

long to_GUID(JNIEnv* env, jobject guid, GUID* out) {
  if (!guid) return conversionFailed("to_GUID");
  jclass c = env->GetObjectClass(guid);
  jfieldID f1 = env->GetFieldID(c, "m_data1", "J");
  jfieldID f2 = f1 ? env->GetFieldID(c, "m_data2", "I") : nullptr;
  jfieldID f3 = f2 ? env->GetFieldID(c, "m_data3", "I") : nullptr;
  jfieldID f4 = f3 ? env->GetFieldID(c, "m_data4", "[B") : nullptr;
  env->DeleteLocalRef(c);
  if (!f4) {
    javaDescribeAndClear(env);
    return conversionFailed("to_GUID");
  }
  auto data4 = static_cast<jbyteArray>(env->GetObjectField(guid, f4));
  if (!data4 || env->GetArrayLength(data4) < 8) {
    if (data4) env->DeleteLocalRef(data4);
    return conversionFailed("to_GUID");
  }
  GUID g{};
  g.Data1 = static_cast<DWORD>(env->GetLongField(guid, f1));
  g.Data2 = static_cast<WORD>(env->GetIntField(guid, f2));
  g.Data3 = static_cast<WORD>(env->GetIntField(guid, f3));
  env->GetByteArrayRegion(data4, 0, 8, reinterpret_cast<jbyte*>(g.Data4));
  env->DeleteLocalRef(data4);
  *out = g;
  return 1;
}

long to_jintArray(JNIEnv* env, uplList list, jintArray* out) {
  *out = nullptr;
  if (!list || uplEntrySize(list) != sizeof(int32_t)) return conversionFailed("to_jintArray");
  const long n = uplListSize(list);
  std::vector<jint> values(static_cast<size_t>(n));
  for (long i = 0; i < n; ++i) uplGetFromList(list, i, &values[static_cast<size_t>(i)]);
  *out = env->NewIntArray(static_cast<jsize>(n));
  if (!*out) {
    javaDescribeAndClear(env);
    return conversionFailed("to_jintArray");
  }
  env->SetIntArrayRegion(*out, 0, static_cast<jsize>(n), values.data());
  return 1;
}

long to_int32List(JNIEnv* env, jintArray array, uplList list) {
  if (!array || !list || uplEntrySize(list) != sizeof(int32_t)) return conversionFailed("to_int32List");
  const jsize n = env->GetArrayLength(array);
  std::vector<jint> values(static_cast<size_t>(n));
  env->GetIntArrayRegion(array, 0, n, values.data());
  for (jint v : values)
    if (!uplAppendToList(list, &v)) return conversionFailed("to_int32List");
  return 1;
}

long to_jStringArray(JNIEnv* env, uplList list, jobjectArray* out) {
  *out = nullptr;
  if (!list || uplEntrySize(list) != sizeof(CXString*)) return conversionFailed("to_jStringArray");
  jclass stringClass = env->FindClass("java/lang/String");
  const long n = uplListSize(list);
  *out = stringClass ? env->NewObjectArray(static_cast<jsize>(n), stringClass, nullptr) : nullptr;
  if (stringClass) env->DeleteLocalRef(stringClass);
  if (!*out) {
    javaDescribeAndClear(env);
    return conversionFailed("to_jStringArray");
  }
  for (long i = 0; i < n; ++i) {
    CXString* text = nullptr;
    jstring s = nullptr;
    if (!uplGetFromList(list, i, &text) || !text || !to_jstring(env, *text, &s)) {
      env->DeleteLocalRef(*out);
      *out = nullptr;
      return 0;
    }
    env->SetObjectArrayElement(*out, static_cast<jsize>(i), s);
    env->DeleteLocalRef(s);
  }
  return 1;
}

long to_jdate(JNIEnv* env, uint32_t time, jobject* out) {
  return createJavaObject(out, env, "java/util/Date", "(J)V", static_cast<jlong>(time) * 1000);
}

long to_date(JNIEnv* env, jobject date, uint32_t* out) {
  if (!date) return conversionFailed("to_date");
  jclass c = env->GetObjectClass(date);
  jmethodID getTime = env->GetMethodID(c, "getTime", "()J");
  env->DeleteLocalRef(c);
  if (!getTime) {
    javaDescribeAndClear(env);
    return conversionFailed("to_date");
  }
  const jlong ms = env->CallLongMethod(date, getTime);
  if (javaDescribeAndClear(env)) return conversionFailed("to_date");
  // The framework's times are unsigned seconds since 1970; others do not fit.
  const jlong seconds = ms >= 0 ? ms / 1000 : -((-ms + 999) / 1000);
  if (seconds < 0 || seconds > jlong{UINT32_MAX}) return conversionFailed("to_date");
  *out = static_cast<uint32_t>(seconds);
  return 1;
}

long to_JPack(JNIEnv* env, IPack* pack, jobject* out) {
  *out = nullptr;
  if (!pack) return conversionFailed("to_JPack");
  ULONG size = 0;
  if (FAILED(pack->getDataSize(&size))) return conversionFailed("to_JPack");
  std::vector<uint8_t> bytes(size);
  ULONG copied = size;
  if (size && FAILED(pack->copyData(bytes.data(), &copied))) return conversionFailed("to_JPack");
  jbyteArray array = env->NewByteArray(static_cast<jsize>(copied));
  if (!array) {
    javaDescribeAndClear(env);
    return conversionFailed("to_JPack");
  }
  env->SetByteArrayRegion(array, 0, static_cast<jsize>(copied), reinterpret_cast<const jbyte*>(bytes.data()));
  const long ok = createJavaObject(out, env, "com/orvik/quorvel/utils/JPack", "([B)V", array);
  env->DeleteLocalRef(array);
  return ok;
}

long to_IPack(JNIEnv* env, IComponentsFactory*, jobject jpack, IPack** out) {
  *out = nullptr;
  if (!jpack) return conversionFailed("to_IPack");
  jclass c = env->GetObjectClass(jpack);
  jmethodID getData = env->GetMethodID(c, "getData", "()[B");
  env->DeleteLocalRef(c);
  if (!getData) {
    javaDescribeAndClear(env);
    return conversionFailed("to_IPack");
  }
  auto array = static_cast<jbyteArray>(env->CallObjectMethod(jpack, getData));
  if (javaDescribeAndClear(env) || !array) return conversionFailed("to_IPack");
  const jsize n = env->GetArrayLength(array);
  std::vector<uint8_t> bytes(static_cast<size_t>(n));
  env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(bytes.data()));
  env->DeleteLocalRef(array);
  COrvikPackage* pack = COrvikPackage::create();
  if (!pack) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, "to_IPack", __LINE__), 0;
  // A broken block is refused by the pack: a failure, never a half-read pack.
  if (FAILED(pack->load(bytes.data(), static_cast<ULONG>(bytes.size())))) {
    pack->Release();
    return conversionFailed("to_IPack");
  }
  *out = pack;
  return 1;
}

bool javaDescribeAndClear(JNIEnv* env) {
  if (!env || !env->ExceptionCheck()) return false;
  env->ExceptionDescribe();
  env->ExceptionClear();
  return true;
}

void javaThrow(JNIEnv* env, const char* classPath, const std::string& message) {
  jclass c = env->FindClass(classPath);
  if (!c) return;  // the lookup's own error is pending
  env->ThrowNew(c, message.c_str());
  env->DeleteLocalRef(c);
}
