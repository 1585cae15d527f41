// The natives of com/orvik/quorvel/ui/RecordCollection built so far (the
// release of the peer, equality, hash and the number of catalogs), and those
// of com/orvik/quorvel/ui/RecordCollections.
#include "application/java/java_wrapper.h"
#include "application/java/quorvel_application.h"
#include "application/java/record_collection.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"

namespace {

CRecordCollection* collectionOf(JNIEnv* env, jobject object) {
  return wrappedObject<JRecordCollection, CRecordCollection>(env, object);
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollection_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JRecordCollection>(env, self);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_countCatalogs__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CRecordCollection* collection = collectionOf(env, self);
  long count = 0;
  const long ok = collection && collection->countCatalogs(&count);
  endNativeCall(ok, env, 0, 0);
  return ok ? static_cast<jint>(count) : 0;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_RecordCollection_isEqual__Lcom_orvik_quorvel_ui_RecordCollection_2(JNIEnv* env, jobject self,
                                                                                          jobject other) {
  return peersEqual<JRecordCollection, CRecordCollection>(
      env, self, other, [](CRecordCollection* a, CRecordCollection* b) { return a->isEqual(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollection_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JRecordCollection, CRecordCollection>(env, self);
}

namespace {

CRecordCollections* listOf(JNIEnv* env, jobject object) {
  return wrappedObject<JRecordCollections, CRecordCollections>(env, object);
}

}  // namespace

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getRecordCollections__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  JQuorvelApplication* app = nullptr;
  CQuorvelApplication* object = getNativeObject(env, self, &app, 0) && app ? app->object() : nullptr;
  CRecordCollections* list = nullptr;
  jobject out = object && object->getRecordCollections(&list) ? newJavaPeer<JRecordCollections>(env, "ui/RecordCollections", list)
                                                              : nullptr;
  if (list) list->Release();
  endNativeCall(out != nullptr, env, 0, 0);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollections_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JRecordCollections>(env, self);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollections_countRecordCollections__(JNIEnv* env,
                                                                                                     jobject self) {
  beginNativeCall(0, 0);
  CRecordCollections* list = listOf(env, self);
  long count = 0;
  const long ok = list && list->countRecordCollections(&count);
  endNativeCall(ok, env, 0, 0);
  return static_cast<jint>(count);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollections_getRecordCollection__I(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jint index) {
  beginNativeCall(0, 0);
  CRecordCollections* list = listOf(env, self);
  CRecordCollection* collection = nullptr;
  jobject out = list && list->getRecordCollection(index, &collection)
                    ? newJavaPeer<JRecordCollection>(env, "ui/RecordCollection", collection)
                    : nullptr;
  if (collection) collection->Release();
  endNativeCall(out != nullptr, env, 0, 0);
  return out;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_RecordCollections_isEqual__Lcom_orvik_quorvel_ui_RecordCollections_2(JNIEnv* env, jobject self,
                                                                                            jobject other) {
  return peersEqual<JRecordCollections, CRecordCollections>(
      env, self, other, [](CRecordCollections* a, CRecordCollections* b) { return a->isEqual(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollections_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JRecordCollections, CRecordCollections>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollections_getParent__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CRecordCollections* list = listOf(env, self);
  jobject out = nullptr;
  if (list) {
    auto* application = new (std::nothrow) CQuorvelApplication;
    if (!application) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JRecordCollections", __LINE__);
    } else {
      application->AddRef();
      application->initialize(list->application());
      out = newJavaPeer<JQuorvelApplication>(env, "ui/Application", application);
      application->Release();
    }
  }
  endNativeCall(out != nullptr, env, 0, 0);
  return out;
}
