// The natives of com/orvik/quorvel/UserContext: who the session's user is and
// what the user may do in its catalogs. The peer is the session's own context;
// a Java object of it holds a reference on the session.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_UserContext_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CUserContext>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_UserContext_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CUserContext>(env, self);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_UserContext_getLoginName__(JNIEnv* env, jobject self) {
  return textResult<CUserContext>(env, self, [](CUserContext* u, std::string* t) {
    *t = u->getLoginName();
    return 1L;
  });
}

// The answer is the result: the call succeeds whether the user holds the
// permission or not. Without a catalog, every catalog the user works with counts.
CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserContext_hasPermission__Ljava_lang_String_2Lcom_orvik_quorvel_Catalog_2(
    JNIEnv* env, jobject self, jstring name, jobject catalog) {
  return onPeer<CUserContext, jboolean>(env, self, JNI_FALSE, [&](CUserContext* u, jboolean& out) -> long {
    std::string permission;
    if (!textOf(env, name, &permission)) return 0;
    int32_t catalogId = 0;
    if (catalog) {
      CCatalog* c = argumentPeer<CCatalog>(env, catalog, "catalog");
      if (!c) return 0;
      catalogId = c->catalogID();
    }
    out = boolOf(u->hasPermission(permission.c_str(), catalogId));
    return 1;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_UserContext_isGuestN__(JNIEnv* env, jobject self) {
  return flagResult<CUserContext>(env, self, [](CUserContext* u, long* v) {
    *v = u->isGuest();
    return 1L;
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_QuorvelSession_getUserContext__(JNIEnv* env, jobject self) {
  return onPeer<CQuorvelSession, jobject>(env, self, nullptr, [&](CQuorvelSession* s, jobject& out) {
    return lendJava(env, "UserContext", s->getUserContext(), &out);
  });
}
