// The natives of com/orvik/quorvel/AssetReferencePart over a
// CAssetReferencePart: one part of an asset reference.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_model.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetReferencePart_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CAssetReferencePart>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetReferencePart_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAssetReferencePart>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetReferencePart_getAssetStorageUID__(JNIEnv* env, jobject self) {
  return callOnPeer<CAssetReferencePart, jobject>(env, self, nullptr, [&](CAssetReferencePart* p, jobject& out) -> long {
    GUID uid{};
    return p->getAssetStorageUID(&uid) && to_jGUID(env, uid, &out);
  });
}

CORE_NATIVE(jbyteArray) Java_com_orvik_quorvel_AssetReferencePart_getBinaryData__(JNIEnv* env, jobject self) {
  return callOnPeer<CAssetReferencePart, jbyteArray>(env, self, nullptr, [&](CAssetReferencePart* p, jbyteArray& out) -> long {
    qcore::Bytes bytes;
    return p->getBinaryData(&bytes) && bytesToJava(env, bytes, &out, "JAssetReference");
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetReferencePart_setBinaryData___3B(JNIEnv* env, jobject self, jbyteArray data) {
  callOnPeerVoid<CAssetReferencePart>(env, self, [&](CAssetReferencePart* p) -> long {
    if (!data) return 1;  // nothing changes
    qcore::Bytes bytes(static_cast<size_t>(env->GetArrayLength(data)));
    env->GetByteArrayRegion(data, 0, static_cast<jsize>(bytes.size()), reinterpret_cast<jbyte*>(bytes.data()));
    return p->setBinaryData(bytes.data(), bytes.size());
  });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_AssetReferencePart_getLevel__(JNIEnv* env, jobject self) {
  return intResult<CAssetReferencePart>(env, self, [](CAssetReferencePart* p, long* v) { return p->getLevel(v); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_AssetReferencePart_getName__(JNIEnv* env, jobject self) {
  return textResult<CAssetReferencePart>(env, self, [](CAssetReferencePart* p, std::string* t) { return p->getName(t); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_AssetReferencePart_getDisplayString__(JNIEnv* env, jobject self) {
  return textResult<CAssetReferencePart>(env, self, [](CAssetReferencePart* p, std::string* t) { return p->getDisplayString(t); });
}
