// The natives of com/orvik/quorvel/modules/ModuleRegistry that list the
// fields modules offer, for records and for categories, as FieldList objects.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {

// Shared by the two natives below; categories picks which fields createOffered lists.
jobject offeredFields(JNIEnv* env, jobject jsession, bool categories) {
  // Begin and end are explicit calls here, not a frame object, so each path has to reach
  // endNativeCall. That is why failures set ok and fall through: a return added between the two
  // would leave the call open.
  beginNativeCall(0, 0);
  jobject out = nullptr;
  long ok = 0;
  if (CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, jsession, "session")) {
    CFieldList* list = CFieldList::createOffered(session, nullptr, categories);
    // The report is made before endNativeCall, while the native call is still open, and ok stays
    // 0.
    if (!list) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JModuleRegistry", __LINE__);
    else ok = giveJava(env, "FieldList", list, &out);
  }
  // Passes the outcome on together with env; the result below must agree with the same ok.
  endNativeCall(ok, env, 0, 0);
  return ok ? out : nullptr;
}

}  // namespace

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_ModuleRegistry_getAvailableRecordFields__Lcom_orvik_quorvel_QuorvelSession_2(JNIEnv* env, jclass,
                                                                                                             jobject session) {
  return offeredFields(env, session, false);
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_ModuleRegistry_getAvailableCategoryFields__Lcom_orvik_quorvel_QuorvelSession_2(JNIEnv* env, jclass,
                                                                                                               jobject session) {
  return offeredFields(env, session, true);
}
