// The natives of com/orvik/quorvel/modules/AssetStorages over the counted
// list of asset storages.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_list_model.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_modules_AssetStorages_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CAssetStorages>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_AssetStorages_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAssetStorages>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_modules_AssetStorages_countAssetStorages__(JNIEnv* env, jobject self) {
  return intResult<CAssetStorages>(env, self, [](CAssetStorages* l, long* n) { return l->countAssetStorage(n); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_modules_AssetStorages_getAssetStorage__I(JNIEnv* env, jobject self, jint index) {
  return objectResult<CAssetStorages, CAssetStorage>(
      env, self, "modules/AssetStorage", [&](CAssetStorages* l, CAssetStorage** out) { return l->getAssetStorage(index, out); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_AssetStorages_getAssetStorageByID__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject uid) {
  return objectResult<CAssetStorages, CAssetStorage>(env, self, "modules/AssetStorage", [&](CAssetStorages* l, CAssetStorage** out) {
    GUID id{};
    return to_GUID(env, uid, &id) && l->getAssetStorage(id, out);
  });
}
