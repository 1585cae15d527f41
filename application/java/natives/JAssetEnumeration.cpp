// The natives of com/orvik/quorvel/AssetEnumeration over a CAssetEnumeration.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_model.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetEnumeration_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CAssetEnumeration>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetEnumeration_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAssetEnumeration>(env, self);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_AssetEnumeration_hasMoreAssets__(JNIEnv* env, jobject self) {
  return flagResult<CAssetEnumeration>(env, self, [](CAssetEnumeration* e, long* v) { return e->hasMoreAssets(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetEnumeration_nextAsset1__(JNIEnv* env, jobject self) {
  return callOnPeer<CAssetEnumeration, jobject>(env, self, nullptr, [&](CAssetEnumeration* e, jobject& out) -> long {
    CAsset* next = nullptr;
    if (!e->getNextAsset(&next)) return 0;
    return !next || giveJava(env, "Asset", next, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetEnumeration_close__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CAssetEnumeration>(env, self, [](CAssetEnumeration* e) {
    e->reset();
    return 1L;
  });
}
