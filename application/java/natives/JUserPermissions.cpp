// The natives of com/orvik/quorvel/UserPermissions: the permission sets of a
// catalog, read by every user and changed only by one who administers the
// catalog (the core refuses the others).
#include "application/java/natives/core_natives.h"
#include "platform/qcore/permission_model.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermissions_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CUserPermissions>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserPermissions_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CUserPermissions>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_UserPermissions_countUserPermissions__(JNIEnv* env, jobject self) {
  return intResult<CUserPermissions>(env, self, [](CUserPermissions* p, long* v) { return p->countUserPermissions(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserPermissions_getUserPermission__I(JNIEnv* env, jobject self, jint index) {
  return objectResult<CUserPermissions, CUserPermission>(
      env, self, "UserPermission", [&](CUserPermissions* p, CUserPermission** out) { return p->getUserPermission(long{index}, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserPermissions_getUserPermission1__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                  jstring name) {
  return objectResult<CUserPermissions, CUserPermission>(env, self, "UserPermission", [&](CUserPermissions* p, CUserPermission** out) {
    std::string text;
    return textOf(env, name, &text) && p->getUserPermission(text, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermissions_removeUserPermission__I(JNIEnv* env, jobject self, jint index) {
  callOnPeerVoid<CUserPermissions>(env, self, [&](CUserPermissions* p) { return p->removeUserPermission(long{index}); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_UserPermissions_removeUserPermission1__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                  jstring name) {
  callOnPeerVoid<CUserPermissions>(env, self, [&](CUserPermissions* p) -> long {
    std::string text;
    return textOf(env, name, &text) && p->removeUserPermission(text);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserPermissions_addUserPermission__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                 jstring name) {
  return objectResult<CUserPermissions, CUserPermission>(env, self, "UserPermission", [&](CUserPermissions* p, CUserPermission** out) {
    std::string text;
    return textOf(env, name, &text) && p->addUserPermission(text, out);
  });
}
