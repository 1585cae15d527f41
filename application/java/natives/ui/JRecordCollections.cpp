// The natives of com/orvik/quorvel/ui/RecordCollections: the list of the
// catalog windows' record collections.
#include "application/java/java_wrapper.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/record_collection.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"

namespace {

// Gives null when no list stands behind the Java object, so the natives below test it before each
// use.
CRecordCollections* listOf(JNIEnv* env, jobject object) {
  return wrappedObject<JRecordCollections, CRecordCollections>(env, object);
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_RecordCollections_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JRecordCollections>(env, self);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollections_countRecordCollections__(JNIEnv* env,
                                                                                                     jobject self) {
  CNativeCall frame(env);
  CRecordCollections* list = listOf(env, self);
  // Starts at 0, so that a missing list, for which the call is skipped, returns 0 with a failure.
  long count = 0;
  const long ok = list && list->countRecordCollections(&count);
  frame.end(ok);
  return static_cast<jint>(count);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollections_getRecordCollection__I(JNIEnv* env,
                                                                                                      jobject self,
                                                                                                      jint index) {
  CNativeCall frame(env);
  CRecordCollections* list = listOf(env, self);
  CInterfacePtr<CRecordCollection> collection;
  // Each call wraps the collection in a new Java object, so two calls with the same index give
  // different references. Java code has to compare them with isEqual, not by identity.
  jobject out = list && list->getRecordCollection(index, collection.put())
                    ? newJavaPeer<JRecordCollection>(env, "ui/RecordCollection", collection.get())
                    : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_RecordCollections_isEqual__Lcom_orvik_quorvel_ui_RecordCollections_2(JNIEnv* env, jobject self,
                                                                                            jobject other) {
  // Compares the lists behind the two Java objects, not the Java references, which may differ for
  // one list.
  return peersEqual<JRecordCollections, CRecordCollections>(
      env, self, other, [](CRecordCollections* a, CRecordCollections* b) { return a->isEqual(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_RecordCollections_hashCode__(JNIEnv* env, jobject self) {
  // Has to stay in step with isEqual, as Java expects equal objects to share a hash code.
  return peerHashCode<JRecordCollections, CRecordCollections>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_RecordCollections_getParent__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CRecordCollections* list = listOf(env, self);
  jobject out = nullptr;
  if (list) {
    // Builds a fresh application object for each call. The nothrow form keeps a failed allocation
    // from throwing through the JNI function.
    auto* made = new (std::nothrow) CQuorvelApplication;
    if (!made) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JRecordCollections", __LINE__);
    } else {
      const CInterfacePtr<CQuorvelApplication> application(made);
      // The host comes from the list itself, not from getApplicationHost as in the
      // RecordCollection native. It has to be set before the object is handed to Java in the next
      // step.
      application->initialize(list->application());
      out = newJavaPeer<JQuorvelApplication>(env, "ui/Application", application.get());
    }
  }
  // Covers a missing list, a failed allocation and a peer that couldn't be made, as out stays null
  // in each case.
  frame.end(out != nullptr);
  return out;
}
