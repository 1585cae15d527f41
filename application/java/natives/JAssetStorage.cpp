// The natives of com/orvik/quorvel/modules/AssetStorage over a CAssetStorage:
// one storage of the counted list of asset storages.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_list_model.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_AssetStorage_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CAssetStorage>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_AssetStorage_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAssetStorage>(env, self);
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_modules_AssetStorage_getActive__(JNIEnv* env, jobject self) {
  return flagResult<CAssetStorage>(env, self, [](CAssetStorage* s, long* v) { return s->getActive(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_AssetStorage_setActive__Z(JNIEnv* env, jobject self, jboolean active) {
  callOnPeerVoid<CAssetStorage>(env, self, [&](CAssetStorage* s) { return s->setActive(active ? 1 : 0); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_AssetStorage_getAssetStorageUID__(JNIEnv* env, jobject self) {
  return guidResult<CAssetStorage>(env, self, [](CAssetStorage* s, GUID* uid) {
    *uid = s->getAssetStorageUID();
    return 1L;
  });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_modules_AssetStorage_getName__I(JNIEnv* env, jobject self, jint language) {
  return textResult<CAssetStorage>(env, self, [&](CAssetStorage* s, std::string* t) { return s->getName(languageOf(language), t); });
}
