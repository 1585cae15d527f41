// The natives of com/orvik/quorvel/ServerCatalogs over CServerCatalogs: the
// catalogs of a server (found, added, made, restored, removed).
#include <span>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/server_natives.h"
#include "platform/orvik/orvik_package.h"
#include "platform/qcore/server.h"

using namespace corenatives;
using namespace corenatives::server;

namespace {
// newServerCatalog and restoreServerCatalog: name, file, format.
template <class Work>
jobject madeEntry(JNIEnv* env, jobject self, jstring name, jstring file, jobject kind, Work&& work) {
  return entryResult<CServerCatalogs>(env, self, [&](CServerCatalogs* list, CServerCatalog** out) {
    std::string first, second;
    GUID guid;
    if (!neededText(env, name, "catalog name", &first) || !textOf(env, file, &second) || !guidOf(env, kind, &guid))
      return qcore::fail(qcore::Error::InvalidArgument, "no catalog name or format given");
    return work(list, first, second, guid, out);
  });
}
}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalogs_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CServerCatalogs>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalogs_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CServerCatalogs>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_ServerCatalogs_countServerCatalogs__(JNIEnv* env, jobject self) {
  return intResult<CServerCatalogs>(env, self, [](CServerCatalogs* list, long* v) {
    *v = list->countServerCatalog();
    return 1L;
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_ServerCatalogs_addServerCatalog__Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self,
                                                                                                     jstring file, jobject kind) {
  return entryResult<CServerCatalogs>(env, self, [&](CServerCatalogs* list, CServerCatalog** out) {
    std::string text;
    GUID guid;
    if (!neededText(env, file, "catalog file", &text) || !guidOf(env, kind, &guid))
      return qcore::fail(qcore::Error::InvalidArgument, "no catalog file or format given");
    return list->addServerCatalog(text, guid, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalogs_getServerCatalog__I(JNIEnv* env, jobject self, jint index) {
  return entryResult<CServerCatalogs>(env, self,
                                      [&](CServerCatalogs* list, CServerCatalog** out) { return list->getServerCatalog(long{index}, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalogs_getServerCatalog1__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                   jstring name) {
  return entryResult<CServerCatalogs>(env, self, [&](CServerCatalogs* list, CServerCatalog** out) {
    std::string text;
    textOf(env, name, &text);
    return list->getServerCatalog(text, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalogs_getServerCatalog2__Lcom_orvik_quorvel_Pack_2(JNIEnv* env, jobject self,
                                                                                                         jobject pack) {
  return callOnPeer<CServerCatalogs, jobject>(env, self, nullptr, [&](CServerCatalogs* list, jobject& out) {
    COrvikPackage* reference = argumentPeer<COrvikPackage>(env, pack, "catalog reference");
    CServerCatalog* entry = nullptr;
    return reference && report(list->getServerCatalog(reference->contents(), &entry)) &&
           giveJava(env, "ServerCatalog", entry, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalogs_getServerCatalogByID__I(JNIEnv* env, jobject self, jint id) {
  return entryResult<CServerCatalogs>(env, self,
                                      [&](CServerCatalogs* list, CServerCatalog** out) { return list->getServerCatalogByID1(id, out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_ServerCatalogs_newServerCatalog__Ljava_lang_String_2Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(
    JNIEnv* env, jobject self, jstring name, jstring file, jobject kind) {
  return madeEntry(env, self, name, file, kind, [](CServerCatalogs* list, auto&... args) { return list->newServerCatalog(args...); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_ServerCatalogs_restoreServerCatalog__Ljava_lang_String_2Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(
    JNIEnv* env, jobject self, jstring name, jstring file, jobject kind) {
  return madeEntry(env, self, name, file, kind,
                   [](CServerCatalogs* list, auto&... args) { return list->restoreServerCatalog(args...); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalogs_removeServerCatalog__I(JNIEnv* env, jobject self, jint index) {
  callOnPeerVoid<CServerCatalogs>(env, self, [&](CServerCatalogs* list) { return report(list->removeServerCatalog(long{index})); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalogs_removeServerCatalog1__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                  jstring name) {
  callOnPeerVoid<CServerCatalogs>(env, self, [&](CServerCatalogs* list) {
    std::string text;
    return neededText(env, name, "catalog name", &text) && report(list->removeServerCatalog1(text));
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalogs_removeServerCatalogByID__I(JNIEnv* env, jobject self, jint id) {
  callOnPeerVoid<CServerCatalogs>(env, self, [&](CServerCatalogs* list) { return report(list->removeServerCatalogByID(id)); });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_ServerCatalogs_isEqual__Lcom_orvik_quorvel_ServerCatalogs_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CServerCatalogs>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_ServerCatalogs_hashCode__(JNIEnv* env, jobject self) {
  return peerHash<CServerCatalogs>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalogs_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CServerCatalogs, jobject>(env, self, nullptr, [&](CServerCatalogs* list, jobject& out) {
    CServer* parent = list->getParent();
    return parent ? lendJava(env, "Server", parent, &out) : 1L;
  });
}
