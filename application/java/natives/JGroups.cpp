// The natives of com/orvik/quorvel/Groups over a CGroups: the user groups of a
// catalog.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/permission_model.h"

using namespace corenatives;

// Lets Java count, find, add and remove the user groups of a catalog. Finding and removing each
// come in three forms, by position, by name and by ID, and each form goes straight to the matching
// peer call. Those that return a group go through objectResult, and removals through
// callOnPeerVoid.
CORE_NATIVE(void) Java_com_orvik_quorvel_Groups_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CGroups>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Groups_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CGroups>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Groups_countGroups__(JNIEnv* env, jobject self) {
  return intResult<CGroups>(env, self, [](CGroups* g, long* n) { return g->countGroup(n); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Groups_getGroup__I(JNIEnv* env, jobject self, jint index) {
  // The position is passed on unchecked, so its range is for the peer to judge.
  return objectResult<CGroups, CGroup>(env, self, "Group", [&](CGroups* g, CGroup** out) { return g->getGroup(index, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Groups_getGroup1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return objectResult<CGroups, CGroup>(env, self, "Group", [&](CGroups* g, CGroup** out) {
    std::string n;
    // A name that fails to convert ends the call before any group is looked up.
    return textOf(env, name, &n) && g->getGroup(n, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Groups_getGroupByID__I(JNIEnv* env, jobject self, jint id) {
  return objectResult<CGroups, CGroup>(env, self, "Group", [&](CGroups* g, CGroup** out) { return g->getGroupByID(id, out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Groups_removeGroupByID__I(JNIEnv* env, jobject self, jint id) {
  // Takes a group ID, while removeGroup below takes a position. Both are a jint, so passing one
  // for the other would compile and could remove the wrong group.
  callOnPeerVoid<CGroups>(env, self, [&](CGroups* g) { return g->removeGroupByID(id); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Groups_removeGroup__I(JNIEnv* env, jobject self, jint index) {
  // The cast makes the argument plainly a number, for the overload by position; removeGroup also
  // has one that takes a name.
  callOnPeerVoid<CGroups>(env, self, [&](CGroups* g) { return g->removeGroup(static_cast<long>(index)); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Groups_removeGroup1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  callOnPeerVoid<CGroups>(env, self, [&](CGroups* g) {
    std::string n;
    // The conversion guards the removal: without a converted name, n would still be empty.
    return textOf(env, name, &n) && g->removeGroup(n);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Groups_addGroup__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return objectResult<CGroups, CGroup>(env, self, "Group", [&](CGroups* g, CGroup** out) {
    std::string n;
    // The new group comes back through out, so Java gets it without a second lookup.
    return textOf(env, name, &n) && g->addGroup(n, out);
  });
}
