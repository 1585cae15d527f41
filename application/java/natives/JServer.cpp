// The natives of com/orvik/quorvel/Server, ServerCatalogs and ServerCatalog
// over CServer, CServerCatalogs and CServerCatalog: connecting and passwords,
// the server's catalogs (found, added, made, restored, removed, flagged,
// opened) and messages to the server.
//
// A connection made from Java works in its server's own session, which is
// the server's parent and the session of its lists and entries.
#include <span>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/orvik_package.h"
#include "platform/qcore/server.h"

using namespace corenatives;

namespace {

constexpr const char* kSource = "JServer";

long report(const qcore::Status& st) { return qcReportStatus(st, kSource, __LINE__); }

// A core call that gives an entry, made into a Java ServerCatalog.
template <class T, class Work>
jobject entryResult(JNIEnv* env, jobject self, Work&& work) {
  return onPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) {
    CServerCatalog* entry = nullptr;
    return report(work(peer, &entry)) && giveJava(env, "ServerCatalog", entry, &out);
  });
}

// A Java text that must be there (null fails).
long neededText(JNIEnv* env, jstring text, const char* what, std::string* out) {
  if (!text) return report(qcore::fail(qcore::Error::InvalidArgument, std::string("no ") + what + " given"));
  return textOf(env, text, out);
}

long guidOf(JNIEnv* env, jobject guid, GUID* out) {
  *out = GUID{};
  return guid ? to_GUID(env, guid, out) : 1;
}

}  // namespace

// ---- Server

CORE_NATIVE(void) Java_com_orvik_quorvel_Server_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CServer>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Server_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CServer>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Server_getServerCatalogs__(JNIEnv* env, jobject self) {
  return objectResult<CServer, CServerCatalogs>(env, self, "ServerCatalogs", [](CServer* s, CServerCatalogs** out) {
    *out = s->newServerCatalogs();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Server_getIsAdministrator__(JNIEnv* env, jobject self) {
  return flagResult<CServer>(env, self, [](CServer* s, long* v) {
    *v = s->getIsAdministrator();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Server_getIsEnterpriseServer__(JNIEnv* env, jobject self) {
  return flagResult<CServer>(env, self, [](CServer* s, long* v) {
    *v = s->getIsEnterpriseServer();
    return 1L;
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_Server_getName__(JNIEnv* env, jobject self) {
  return textResult<CServer>(env, self, [](CServer* s, std::string* t) {
    *t = s->getName();
    return 1L;
  });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Server_isEqual__Lcom_orvik_quorvel_Server_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CServer>(env, self, other);
}

// Without a peer the hash is -1 (all bits set), not 0.
CORE_NATIVE(jint) Java_com_orvik_quorvel_Server_hashCode__(JNIEnv* env, jobject self) {
  return onPeer<CServer, jint>(env, self, -1, [](CServer* s, jint& out) {
    out = static_cast<jint>(s->hashCode());
    return 1L;
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Server_getParent__(JNIEnv* env, jobject self) {
  return onPeer<CServer, jobject>(env, self, nullptr, [&](CServer* s, jobject& out) {
    CQuorvelSession* parent = s->getParent();
    return parent ? lendJava(env, "QuorvelSession", parent, &out) : 1L;
  });
}

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_Server_sendMessage1__Ljava_lang_String_2_3B(JNIEnv* env, jobject self,
                                                                                           jstring message, jbyteArray data) {
  return onPeer<CServer, jbyteArray>(env, self, nullptr, [&](CServer* s, jbyteArray& out) {
    std::string text;
    if (!neededText(env, message, "message", &text)) return 0L;
    if (!data) return 1L;  // nothing to send
    jbyte* bytes = env->GetByteArrayElements(data, nullptr);
    if (!bytes) return 1L;
    const jsize length = env->GetArrayLength(data);
    std::vector<uint8_t> reply;
    const long ok = report(s->sendMessage(text, {reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(length)}, &reply));
    env->ReleaseByteArrayElements(data, bytes, JNI_ABORT);
    if (!ok) return 0L;
    out = env->NewByteArray(static_cast<jsize>(reply.size()));
    if (!out) {
      env->ExceptionClear();
      return 1L;  // the reply is lost, the message went
    }
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(reply.size()), reinterpret_cast<const jbyte*>(reply.data()));
    return 1L;
  });
}

// The server's name and the login are needed; a null password stays empty.
// The flag and the last text are for servers with directory logins, which
// the stores of this version are not; they are taken and not used.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Server_connectToServer1__Ljava_lang_String_2ZLjava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring server, jboolean, jstring login, jstring password, jstring domain) {
  beginNativeCall(0, 0);
  std::string name, user, secret, realm;
  jobject out = nullptr;
  long ok = neededText(env, server, "server name", &name) && neededText(env, login, "login", &user) &&
            textOf(env, password, &secret) && textOf(env, domain, &realm);
  CServer* connected = nullptr;
  if (ok) ok = report(CServer::connectToServer(name, user, secret, &connected));
  if (ok) ok = giveJava(env, "Server", connected, &out);
  endNativeCall(ok, env, 0, 0);
  return ok ? out : nullptr;
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Server_changePassword1__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                        jstring oldPassword,
                                                                                                        jstring newPassword) {
  std::string from, to;
  const bool texts = textOf(env, oldPassword, &from) && textOf(env, newPassword, &to);
  onPeerVoid<CServer>(env, self, [&](CServer* s) { return texts && report(s->changePassword(from, to)); });
}

// Server, login, old and new password, and the directory domain (not used):
// a connection of its own for the change, gone afterwards.
CORE_NATIVE(void)
Java_com_orvik_quorvel_Server_changePassword2__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring server, jstring login, jstring oldPassword, jstring newPassword, jstring domain) {
  beginNativeCall(0, 0);
  std::string name, user, from, to, realm;
  long ok = neededText(env, server, "server name", &name) && neededText(env, login, "login", &user) &&
            textOf(env, oldPassword, &from) && textOf(env, newPassword, &to) && textOf(env, domain, &realm);
  CServer* connected = nullptr;
  if (ok) ok = report(CServer::connectToServer(name, user, from, &connected));
  if (ok) {
    ok = report(connected->changePassword(from, to));
    connected->Release();
  }
  endNativeCall(ok, env, 0, 0);
}

// ---- ServerCatalogs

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
  return onPeer<CServerCatalogs, jobject>(env, self, nullptr, [&](CServerCatalogs* list, jobject& out) {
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
  onPeerVoid<CServerCatalogs>(env, self, [&](CServerCatalogs* list) { return report(list->removeServerCatalog(long{index})); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalogs_removeServerCatalog1__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                  jstring name) {
  onPeerVoid<CServerCatalogs>(env, self, [&](CServerCatalogs* list) {
    std::string text;
    return neededText(env, name, "catalog name", &text) && report(list->removeServerCatalog1(text));
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalogs_removeServerCatalogByID__I(JNIEnv* env, jobject self, jint id) {
  onPeerVoid<CServerCatalogs>(env, self, [&](CServerCatalogs* list) { return report(list->removeServerCatalogByID(id)); });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_ServerCatalogs_isEqual__Lcom_orvik_quorvel_ServerCatalogs_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CServerCatalogs>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_ServerCatalogs_hashCode__(JNIEnv* env, jobject self) {
  return peerHash<CServerCatalogs>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_ServerCatalogs_getParent__(JNIEnv* env, jobject self) {
  return onPeer<CServerCatalogs, jobject>(env, self, nullptr, [&](CServerCatalogs* list, jobject& out) {
    CServer* parent = list->getParent();
    return parent ? lendJava(env, "Server", parent, &out) : 1L;
  });
}

// ---- ServerCatalog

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
  onPeerVoid<CServerCatalog>(env, self, [&](CServerCatalog* c) { return report(c->setIsShared(on ? 1 : 0)); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_ServerCatalog_getIsPublishedToInternet__(JNIEnv* env, jobject self) {
  return flagResult<CServerCatalog>(env, self, [](CServerCatalog* c, long* v) {
    *v = c->getIsPublishedToInternet();
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_ServerCatalog_setIsPublishedToInternet__Z(JNIEnv* env, jobject self, jboolean on) {
  onPeerVoid<CServerCatalog>(env, self, [&](CServerCatalog* c) { return report(c->setIsPublishedToInternet(on ? 1 : 0)); });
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
  return onPeer<CServerCatalog, jobject>(env, self, nullptr, [&](CServerCatalog* c, jobject& out) {
    CServerCatalogs* parent = c->getParent();
    return parent ? lendJava(env, "ServerCatalogs", parent, &out) : 1L;
  });
}
