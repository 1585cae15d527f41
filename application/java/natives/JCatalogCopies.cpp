// The natives of com/orvik/quorvel/Catalog that copy and convert the catalog,
// name it by a reference pack, keep its central asset location, count and
// recover deleted records, and send messages to its server.
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/orvik_package.h"
#include "platform/qcore/asset_model.h"

using namespace corenatives;

namespace {

long guidOf(JNIEnv* env, jobject guid, GUID* out) {
  *out = GUID{};
  if (!guid) {
    uerNoModuleErr_func(kErrCatalogModel + 8, "", "no database engine given", 0, 0, "", "JCatalog", __LINE__);
    return 0;
  }
  return to_GUID(env, guid, out);
}

}  // namespace

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getCatalogReference__(JNIEnv* env, jobject self) {
  return onPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) -> long {
    CPack reference;
    if (!c->getCatalogReference(&reference)) return 0;
    COrvikPackage* pack = COrvikPackage::create(reference);
    if (!pack) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JCatalog", __LINE__);
      return 0;
    }
    return giveJava(env, "Pack", pack, &out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Catalog_getCentralAssetLocation__(JNIEnv* env, jobject self) {
  return onPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) -> long {
    CAssetReference* ref = nullptr;
    if (!c->getCentralAssetLocation(&ref)) return 0;
    return !ref || giveJava(env, "AssetReference", ref, &out);  // none: null with success
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Catalog_setCentralAssetLocation__Lcom_orvik_quorvel_AssetReference_2(JNIEnv* env, jobject self,
                                                                                           jobject reference) {
  onPeerVoid<CCatalog>(env, self, [&](CCatalog* c) -> long {
    CAssetReference* ref = nullptr;
    if (reference && !(ref = argumentPeer<CAssetReference>(env, reference, "asset reference"))) return 0;
    return c->setCentralAssetLocation(ref);
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Catalog_convertTo__Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jstring target,
                                                                                      jobject engine) {
  onPeerVoid<CCatalog>(env, self, [&](CCatalog* c) -> long {
    std::string text;
    GUID uid{};
    return textOf(env, target, &text) && guidOf(env, engine, &uid) && c->convertTo(text, uid);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Catalog_newEmptyCopy__Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self,
                                                                                         jstring target, jobject engine) {
  return onPeer<CCatalog, jobject>(env, self, nullptr, [&](CCatalog* c, jobject& out) -> long {
    std::string text;
    GUID uid{};
    CCatalogCollection* copy = nullptr;
    return textOf(env, target, &text) && guidOf(env, engine, &uid) && c->newEmptyCopy(text, uid, &copy) &&
           giveJava(env, "CatalogCollection", copy, &out);
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Catalog_getRecordsDeleted__(JNIEnv* env, jobject self) {
  return intResult<CCatalog>(env, self, [](CCatalog* c, long* n) { return c->getRecordsDeleted(n); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Catalog_recoverDeletedRecords__(JNIEnv* env, jobject self) {
  onPeerVoid<CCatalog>(env, self, [](CCatalog* c) { return c->recoverDeletedRecords(); });
}

CORE_NATIVE(jstring)
Java_com_orvik_quorvel_Catalog_sendMessage__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                    jstring message,
                                                                                                    jstring parameter,
                                                                                                    jstring item) {
  return onPeer<CCatalog, jstring>(env, self, nullptr, [&](CCatalog* c, jstring& out) -> long {
    std::string m, p, i, reply;
    return textOf(env, message, &m) && textOf(env, parameter, &p) && textOf(env, item, &i) &&
           c->sendMessage(m, p, i, &reply) && toJava(env, reply, &out);
  });
}

// A null data block sends nothing and gives null.
CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_Catalog_sendMessage1__Ljava_lang_String_2_3B(JNIEnv* env, jobject self,
                                                                                            jstring message, jbyteArray data) {
  return onPeer<CCatalog, jbyteArray>(env, self, nullptr, [&](CCatalog* c, jbyteArray& out) -> long {
    std::string text;
    if (!textOf(env, message, &text)) return 0;
    if (!data) return 1;
    jbyte* bytes = env->GetByteArrayElements(data, nullptr);
    if (!bytes) {
      env->ExceptionClear();
      return 1;
    }
    std::vector<uint8_t> reply;
    const long sent = c->sendMessage(text, reinterpret_cast<const uint8_t*>(bytes), static_cast<size_t>(env->GetArrayLength(data)),
                                     &reply);
    env->ReleaseByteArrayElements(data, bytes, JNI_ABORT);
    if (!sent) return 0;
    out = env->NewByteArray(static_cast<jsize>(reply.size()));
    if (!out) {
      env->ExceptionClear();
      return 1;  // the reply is lost, the message went
    }
    env->SetByteArrayRegion(out, 0, static_cast<jsize>(reply.size()), reinterpret_cast<const jbyte*>(reply.data()));
    return 1;
  });
}
