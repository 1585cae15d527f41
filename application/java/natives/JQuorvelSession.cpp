// The natives of com/orvik/quorvel/QuorvelSession: a new session of the core
// bound to the Java object, the module's language, and the catalog
// collections a session opens.
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/multi_catalog_collection.h"
#include "platform/qcore/qcore_module.h"

using namespace corenatives;

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_QuorvelSession_initNative__(JNIEnv* env, jobject self) {
  if (!CQuorvel::g_bInited) {
    javaThrow(env, "com/orvik/quorvel/QuorvelException", "Quorvel module not initialized");
    return JNI_FALSE;
  }
  CNativeCall frame(env);
  CInterfacePtr<CQuorvelSession> session;
  session.attach(new (std::nothrow) CQuorvelSession);
  long ok = session ? 1 : 0;
  if (!ok) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JQuorvelSession", __LINE__);
  if (ok) ok = session->initialize(0, nullptr, nullptr);
  if (ok) {
    // A session bound before goes back first.
    CQuorvelSession* old = nullptr;
    getNativeObject(env, self, &old, 1);
    ok = setNativeObject(env, self, session.get());
    if (ok) {
      session.detach();  // the Java object's now
      CInterfacePtr<CQuorvelSession> replaced;
      replaced.attach(old);
    }
  }
  frame.end(ok);
  return ok ? JNI_TRUE : JNI_FALSE;
}

CORE_NATIVE(void) Java_com_orvik_quorvel_QuorvelSession_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CQuorvelSession>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_QuorvelSession_getLanguageID__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  const long ok = peerOf<CQuorvelSession>(env, self) != nullptr;
  const jint language = CQuorvel::g_LanguageID;
  frame.end(ok);
  return language;
}

CORE_NATIVE(void) Java_com_orvik_quorvel_QuorvelSession_setLanguageID__I(JNIEnv* env, jobject self, jint language) {
  CNativeCall frame(env);
  const long ok = peerOf<CQuorvelSession>(env, self) != nullptr;
  CQuorvel::g_LanguageID = static_cast<uint8_t>(language & 0xFF);
  frame.end(ok);
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_QuorvelSession_newCatalogCollection__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
  return callOnPeer<CQuorvelSession, jobject>(env, self, nullptr, [&](CQuorvelSession* session, jobject& out) {
    std::string text;
    CCatalogCollection* collection = nullptr;
    return textOf(env, path, &text) && session->newCatalogCollection(text, &collection) &&
           giveJava(env, "CatalogCollection", collection, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_QuorvelSession_getUserContext__(JNIEnv* env, jobject self) {
  return callOnPeer<CQuorvelSession, jobject>(env, self, nullptr, [&](CQuorvelSession* s, jobject& out) {
    return lendJava(env, "UserContext", s->getUserContext(), &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_QuorvelSession_newMultiCatalogCollection__(JNIEnv* env, jobject self) {
  return callOnPeer<CQuorvelSession, jobject>(env, self, nullptr, [&](CQuorvelSession* session, jobject& out) {
    CMultiCatalogCollection* made = CMultiCatalogCollection::create(session, session->getServer());
    return made && giveJava(env, "MultiCatalogCollection", made, &out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_QuorvelSession_openCollectionN__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
  return callOnPeer<CQuorvelSession, jobject>(env, self, nullptr, [&](CQuorvelSession* session, jobject& out) {
    std::string file;
    CMultiCatalogCollection* made = nullptr;
    return textOf(env, path, &file) && CMultiCatalogCollection::open(session, file, &made) &&
           giveJava(env, "MultiCatalogCollection", made, &out);
  });
}
