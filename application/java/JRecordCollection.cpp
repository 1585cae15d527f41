// The natives of com/orvik/quorvel/ui/RecordCollection built so far: the
// release of the peer, equality, hash and the number of catalogs.
#include <mutex>

#include "application/java/java_wrapper.h"
#include "application/java/record_collection.h"
#include "application/java/wrapper_natives.h"
#include "platform/orvik/java_bridge.h"

namespace {

// Two things can be missing, the wrapper behind the Java object and the collection inside the
// wrapper; both come out as null, so callers need a single test.
CRecordCollection* collectionOf(JNIEnv* env, jobject object) {
  JRecordCollection* wrapper = nullptr;
  if (!getNativeObject(env, object, &wrapper, 0) || !wrapper) return nullptr;
  return wrapper->object();
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JRecordCollection>(env, self);
}

// A failed count returns 0, as an empty collection does; only the end of the native call tells the
// two apart.
extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_countCatalogs__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CRecordCollection* collection = collectionOf(env, self);
  long count = 0;
  const long ok = collection && collection->countCatalogs(&count);
  endNativeCall(ok, env, 0, 0);
  return ok ? static_cast<jint>(count) : 0;
}

// The other object is unwrapped only once self has a collection. If either collection is missing,
// the answer is false and the call ends as failed, while two readable but different collections
// give false with success.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_RecordCollection_isEqual__Lcom_orvik_quorvel_ui_RecordCollection_2(JNIEnv* env, jobject self,
                                                                                          jobject other) {
  beginNativeCall(0, 0);
  CRecordCollection* a = collectionOf(env, self);
  CRecordCollection* b = a ? collectionOf(env, other) : nullptr;
  const long ok = a && b;
  const bool equal = ok && a->isEqual(b);
  endNativeCall(ok, env, 0, 0);
  return equal ? JNI_TRUE : JNI_FALSE;
}

// The collection's own hash, cut to a jint. Without a collection the hash is 0 and the call ends
// as failed.
extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_hashCode__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CRecordCollection* a = collectionOf(env, self);
  const jint hash = a ? static_cast<jint>(a->hashCode()) : 0;
  endNativeCall(a != nullptr, env, 0, 0);
  return hash;
}
