// The natives of com/orvik/quorvel/Server over a CServer: connecting and
// passwords, its list of catalogs, messages to the server and new
// multi-catalog collections over it.
//
// A connection made from Java works in its server's own session, which is
// the server's parent and the session of its lists and entries.
#include <span>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/server_natives.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/qcore/multi_catalog_collection.h"
#include "platform/qcore/server.h"

using namespace corenatives;
using namespace corenatives::server;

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
  return callOnPeer<CServer, jint>(env, self, -1, [](CServer* s, jint& out) {
    out = static_cast<jint>(s->hashCode());
    return 1L;
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Server_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CServer, jobject>(env, self, nullptr, [&](CServer* s, jobject& out) {
    CQuorvelSession* parent = s->getParent();
    return parent ? lendJava(env, "QuorvelSession", parent, &out) : 1L;
  });
}

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_Server_sendMessage1__Ljava_lang_String_2_3B(JNIEnv* env, jobject self,
                                                                                           jstring message, jbyteArray data) {
  return callOnPeer<CServer, jbyteArray>(env, self, nullptr, [&](CServer* s, jbyteArray& out) {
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
  CNativeCall frame(env);
  std::string name, user, secret, realm;
  jobject out = nullptr;
  long ok = neededText(env, server, "server name", &name) && neededText(env, login, "login", &user) &&
            textOf(env, password, &secret) && textOf(env, domain, &realm);
  CServer* connected = nullptr;
  if (ok) ok = report(CServer::connectToServer(name, user, secret, &connected));
  if (ok) ok = giveJava(env, "Server", connected, &out);
  frame.end(ok);
  return ok ? out : nullptr;
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Server_changePassword1__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                        jstring oldPassword,
                                                                                                        jstring newPassword) {
  std::string from, to;
  const bool texts = textOf(env, oldPassword, &from) && textOf(env, newPassword, &to);
  callOnPeerVoid<CServer>(env, self, [&](CServer* s) { return texts && report(s->changePassword(from, to)); });
}

// Server, login, old and new password, and the directory domain (not used):
// a connection of its own for the change, gone afterwards.
CORE_NATIVE(void)
Java_com_orvik_quorvel_Server_changePassword2__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jstring server, jstring login, jstring oldPassword, jstring newPassword, jstring domain) {
  CNativeCall frame(env);
  std::string name, user, from, to, realm;
  long ok = neededText(env, server, "server name", &name) && neededText(env, login, "login", &user) &&
            textOf(env, oldPassword, &from) && textOf(env, newPassword, &to) && textOf(env, domain, &realm);
  CInterfacePtr<CServer> connected;
  if (ok) ok = report(CServer::connectToServer(name, user, from, connected.put()));
  if (ok) {
    ok = report(connected->changePassword(from, to));
    connected.release();
  }
  frame.end(ok);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Server_newMultiCatalogCollection__(JNIEnv* env, jobject self) {
  return callOnPeer<CServer, jobject>(env, self, nullptr, [&](CServer* server, jobject& out) {
    CMultiCatalogCollection* made = CMultiCatalogCollection::create(server->getQuorvelSession(), server);
    return made && giveJava(env, "MultiCatalogCollection", made, &out);
  });
}
