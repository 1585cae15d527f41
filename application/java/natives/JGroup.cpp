// The natives of com/orvik/quorvel/Group over a CGroup: one user group of a
// catalog.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/permission_model.h"

using namespace corenatives;

// Passes the ID and name of one user group to Java and takes a new name back.
CORE_NATIVE(void) Java_com_orvik_quorvel_Group_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CGroup>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Group_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CGroup>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Group_getID__(JNIEnv* env, jobject self) {
  // The group hands over its ID directly, with no sign of failure, so the lambda stores it and
  // reports success itself.
  return intResult<CGroup>(env, self, [](CGroup* g, long* id) {
    *id = g->getID();
    return 1L;
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Group_getName__(JNIEnv* env, jobject self) {
  return textResult<CGroup>(env, self, [](CGroup* g, std::string* t) { return g->getName(t); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Group_setName__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  callOnPeerVoid<CGroup>(env, self, [&](CGroup* g) {
    std::string n;
    // The new name is converted first; if that fails, setName is not called and the group keeps
    // its old name.
    return textOf(env, name, &n) && g->setName(n);
  });
}
