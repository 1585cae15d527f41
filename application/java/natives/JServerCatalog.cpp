// The natives of com/orvik/quorvel/ServerCatalog over a CServerCatalog: one
// catalog of a server (flagged, opened).
#include <span>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/server_natives.h"
#include "platform/orvik/orvik_package.h"
#include "platform/qcore/server.h"

using namespace corenatives;
using namespace corenatives::server;

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalog_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CServerCatalog>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalog_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CServerCatalog>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_ServerCatalog_getID__(JNIEnv* env, jobject self) {
  return intResult<CServerCatalog>(env, self, [](CServerCatalog* c, long* v) {
    *v = c->getID();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_ServerCatalog_getIsShared__(JNIEnv* env, jobject self) {
  return flagResult<CServerCatalog>(env, self, [](CServerCatalog* c, long* v) {
    *v = c->getIsShared();
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalog_setIsShared__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<CServerCatalog>(env, self, [&](CServerCatalog* c) { return report(c->setIsShared(on ? 1 : 0)); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_ServerCatalog_getIsPublishedToInternet__(JNIEnv* env, jobject self) {
  return flagResult<CServerCatalog>(env, self, [](CServerCatalog* c, long* v) {
    *v = c->getIsPublishedToInternet();
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalog_setIsPublishedToInternet__Z(JNIEnv* env, jobject self, jboolean on) {
  callOnPeerVoid<CServerCatalog>(env, self, [&](CServerCatalog* c) { return report(c->setIsPublishedToInternet(on ? 1 : 0)); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_ServerCatalog_getName__(JNIEnv* env, jobject self) {
  return textResult<CServerCatalog>(env, self, [](CServerCatalog* c, std::string* t) {
    *t = c->getName();
    return 1L;
  });
}

// A null query opens all records, as an empty one does.
CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalog_open__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring query) {
  return objectResult<CServerCatalog, CCatalogCollection>(env, self, "CatalogCollection", [&](CServerCatalog* c, CCatalogCollection** out) {
    std::string text;
    if (query && !textOf(env, query, &text)) return 0L;
    return report(c->open(query ? text.c_str() : nullptr, out));
  });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_ServerCatalog_isEqual__Lcom_orvik_quorvel_ServerCatalog_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CServerCatalog>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_ServerCatalog_hashCode__(JNIEnv* env, jobject self) {
  return peerHash<CServerCatalog>(env, self);
}

// The list the entry came from, with a reference of its own for the Java
// object (its finalizeNative gives one back).
CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalog_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CServerCatalog, jobject>(env, self, nullptr, [&](CServerCatalog* c, jobject& out) {
    CServerCatalogs* parent = c->getParent();
    return parent ? lendJava(env, "ServerCatalogs", parent, &out) : 1L;
  });
}
