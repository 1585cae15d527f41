#pragma once
// What the natives of the core object model share: the frame of one native
// over its peer, the hand-over of core objects to new Java objects (owned or
// lent), the Java object makers of records, categories and field
// definitions, and text conversions.
//
// References: an object a core operation handed out carries one reference,
// which the new Java object takes over (giveJava); a lent object gets one
// added once its Java object exists (lendJava). When no Java object can be
// made, the reference the native held is released.

#include <jni.h>

#include <string>
#include <vector>

#include "application/java/natives/native_call.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/field_list.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

namespace corenatives {

template <class T>
T* peerOf(JNIEnv* env, jobject object) {
  T* peer = nullptr;
  if (!getNativeObject(env, object, &peer, 0)) return nullptr;
  return peer;
}

// The frame of one native over its peer, on the calling thread: the peer,
// the work (ok = work(peer, result)), the end.
template <class T, class R, class Work>
R callOnPeer(JNIEnv* env, jobject self, R empty, Work&& work) {
  CNativeCall frame(env);
  T* peer = peerOf<T>(env, self);
  R result = empty;
  long ok = peer != nullptr;
  if (ok) ok = work(peer, result);
  frame.end(ok);
  return ok ? result : empty;
}

template <class T, class Work>
void callOnPeerVoid(JNIEnv* env, jobject self, Work&& work) {
  callOnPeer<T, int>(env, self, 0, [&](T* peer, int&) { return work(peer); });
}

// finalizeNative: the Java object's reference back, the peer detached.
template <class T>
void finalizePeer(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  T* peer = nullptr;
  // Taken in one step: of two releases at once, one gets it.
  if (!takeNativeObject(env, self, &peer)) peer = nullptr;
  if (peer) peer->Release();
  frame.end(peer != nullptr);
}

// A new Java object of com/orvik/quorvel/<className> taking over the caller's
// reference; without an object, null (the caller decides whether that fails).
template <class T>
long giveJava(JNIEnv* env, const char* className, T* object, jobject* out) {
  *out = nullptr;
  CInterfacePtr<T> given;
  given.attach(object);
  if (!object || !to_jobject(env, className, object, out)) return 0;
  given.detach();  // the Java object's now
  return 1;
}

// The same for a lent object: a reference of its own once the Java object is made.
template <class T>
long lendJava(JNIEnv* env, const char* className, T* object, jobject* out) {
  *out = nullptr;
  if (!object || !to_jobject(env, className, object, out)) return 0;
  object->AddRef();
  return 1;
}

// getQuorvelSession of any object of the model.
template <class T>
jobject sessionOf(JNIEnv* env, jobject self) {
  return callOnPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) {
    return lendJava(env, "QuorvelSession", peer->getQuorvelSession(), &out);
  });
}

// isEqual and hashCode of any object of the model.
template <class T>
jboolean peersEqual(JNIEnv* env, jobject self, jobject other) {
  return callOnPeer<T, jboolean>(env, self, JNI_FALSE, [&](T* peer, jboolean& out) {
    T* that = peerOf<T>(env, other);
    if (!that) return 0L;
    out = peer->equals(that) ? JNI_TRUE : JNI_FALSE;
    return 1L;
  });
}

template <class T>
jint peerHash(JNIEnv* env, jobject self) {
  return callOnPeer<T, jint>(env, self, 0, [&](T* peer, jint& out) {
    out = static_cast<jint>(peer->hashCode());
    return 1L;
  });
}

// The makers of Java objects whose constructor takes the peer and an ID (or
// more): each takes over the caller's reference. No object gives null with
// success.
long newJavaRecord(JNIEnv* env, CRecord* record, jobject* out);
long newJavaCategory(JNIEnv* env, CCategory* category, jobject* out);
long newJavaFieldDefinition(JNIEnv* env, CFieldDefinition* definition, jobject* out);
long newJavaStringEnum(JNIEnv* env, CStringEnum* entry, jobject* out);
// The entry's UIDs, type and names go to the Java object; only an entry of
// the records' categories field carries a master category name (else null).
long newJavaFieldListEntry(JNIEnv* env, CFieldListEntry* entry, jobject* out);

// The Java object of a parent of the model (a reference on it for the Java
// object): records, record sets, categories, category sets, fields; other
// kinds give null with success.
long parentToJava(JNIEnv* env, CModelObject* parent, jobject* out);

// Texts: a null Java string gives an empty text.
long textOf(JNIEnv* env, jstring text, std::string* out);
long toJava(JNIEnv* env, const std::string& text, jstring* out);
// A Java boolean of a core flag (its low byte).
inline jboolean boolOf(long flag) { return (flag & 0xFF) ? JNI_TRUE : JNI_FALSE; }

// The language of a Java language number (its low byte).
inline uint8_t languageOf(jint language) { return static_cast<uint8_t>(language & 0xFF); }

// A result of an out-parameter of the core, for natives that return a number,
// a flag or a text: work(peer, &value).
template <class T, class Work>
jint intResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<T, jint>(env, self, 0, [&](T* peer, jint& out) {
    long v = 0;
    if (!work(peer, &v)) return 0L;
    out = static_cast<jint>(v);
    return 1L;
  });
}

// The same for an unsigned 64-bit count, as a Java long.
template <class T, class Work>
jlong countResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<T, jlong>(env, self, 0, [&](T* peer, jlong& out) {
    uint64_t v = 0;
    if (!work(peer, &v)) return 0L;
    out = static_cast<jlong>(v);
    return 1L;
  });
}

template <class T, class Work>
jboolean flagResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<T, jboolean>(env, self, JNI_FALSE, [&](T* peer, jboolean& out) {
    long v = 0;
    if (!work(peer, &v)) return 0L;
    out = boolOf(v);
    return 1L;
  });
}

template <class T, class Work>
jstring textResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<T, jstring>(env, self, nullptr, [&](T* peer, jstring& out) {
    std::string text;
    return work(peer, &text) && toJava(env, text, &out);
  });
}

// The same for a GUID, as a Java GUID.
template <class T, class Work>
jobject guidResult(JNIEnv* env, jobject self, Work&& work) {
  return callOnPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) {
    GUID uid{};
    return work(peer, &uid) && to_jGUID(env, uid, &out);
  });
}

// A result object of the core (one reference) made into a Java object of a class.
template <class T, class R, class Work>
jobject objectResult(JNIEnv* env, jobject self, const char* className, Work&& work) {
  return callOnPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) {
    R* object = nullptr;
    if (!work(peer, &object)) return 0L;
    return giveJava(env, className, object, &out);
  });
}

// The same where the core may hand out no object: null, with success.
template <class T, class R, class Work>
jobject optionalResult(JNIEnv* env, jobject self, const char* className, Work&& work) {
  return callOnPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) -> long {
    R* object = nullptr;
    if (!work(peer, &object)) return 0;
    return !object || giveJava(env, className, object, &out);
  });
}

// The same through a maker; a lookup that found nothing gives null with success.
template <class T, class R, class Work>
jobject madeResult(JNIEnv* env, jobject self, long (*maker)(JNIEnv*, R*, jobject*), Work&& work) {
  return callOnPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) {
    R* object = nullptr;
    if (!work(peer, &object)) return 0L;
    return maker(env, object, &out);
  });
}

// Bytes as a new Java byte array; out of memory is reported, naming the source.
long bytesToJava(JNIEnv* env, const std::vector<uint8_t>& bytes, jbyteArray* out, const char* source);

// A list of IDs as a new Java int array; out of memory is reported.
long idsToJava(JNIEnv* env, const std::vector<int32_t>& ids, jintArray* out);

// A category of a set of categories (one reference) as a Java Category.
template <class Work>
jobject categoryResult(JNIEnv* env, jobject self, Work&& work) {
  return madeResult<CCategories, CCategory>(env, self, &newJavaCategory, work);
}

// Whether a range [offset, offset + length) of a stream's array lies in it;
// throws ArrayIndexOutOfBoundsException (NullPointerException for no array)
// when not (JInputDataStream.cpp).
bool streamRangeInArray(JNIEnv* env, jbyteArray array, jint offset, jint length);

// A data stream over a java.io.InputStream for the call of one native on
// this thread (java_input_stream.cpp): one reference; null, reported, when it
// cannot be made.
IDataStream* newJavaInputStream(JNIEnv* env, jobject stream);

// Catalogs the files into the collection with the handling set named, each
// report going to the fire methods of the calling Java CatalogCollection at
// once (cataloging_progress.cpp).
long catalogAssetPaths(JNIEnv* env, jobject self, CCatalogCollection* collection, const std::vector<std::string>& paths,
                       jstring handlingSet);
// A new sink of a collection's cataloging reports for the Java object, each
// report queued for the Java VM thread (one reference); null when none can be made.
ICatalogingProgress* newCatalogingSink(JNIEnv* env, jobject self);
// The cataloging sinks of Java objects now alive.
long liveCatalogingSinks();

// 1 when the module's last start from Java found the media engine with its
// movie services, else 0; 0 before any such start (JQuorvel.cpp).
long movieServicesStarted();

// Resets the preference notifiers made for Java once Java has stopped: each
// unregisters and gives its session back (JPreferencesImpl.cpp). The number reset.
long resetPreferenceNotifiers();
// The preference notifiers made for Java that are registered now.
long livePreferenceNotifiers();

// The peer of a Java argument; a failure is reported when there is none.
template <class T>
T* argumentPeer(JNIEnv* env, jobject object, const char* what) {
  T* peer = peerOf<T>(env, object);
  if (!peer) uerNoModuleErr_func(kErrCatalogModel + 8, "", (std::string("no ") + what + " given").c_str(), 0, 0, "", "CoreNatives", 0);
  return peer;
}

// Runs work(env) with the calling thread's JNI environment, attaching the
// thread to the VM (as a daemon) for the work when it was not; nothing runs
// when no environment can be had.
template <class Work>
void withAttachedEnv(JavaVM* vm, Work&& work) {
  JNIEnv* env = nullptr;
  const jint got = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8);
  bool attached = false;
  if (got == JNI_EDETACHED) {
    if (vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) return;
    attached = true;
  } else if (got != JNI_OK) {
    return;
  }
  work(env);
  if (attached) vm->DetachCurrentThread();
}

}  // namespace corenatives

#define CORE_NATIVE(ret) extern "C" JNIEXPORT ret JNICALL
