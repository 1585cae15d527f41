// The natives of com/orvik/quorvel/AssetFormats over the counted list of
// asset formats.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_list_model.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetFormats_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CAssetFormats>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetFormats_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAssetFormats>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_AssetFormats_countAssetFormats__(JNIEnv* env, jobject self) {
  return intResult<CAssetFormats>(env, self, [](CAssetFormats* l, long* n) { return l->countAssetFormat(n); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetFormats_getAssetFormat__I(JNIEnv* env, jobject self, jint index) {
  return objectResult<CAssetFormats, CAssetFormat>(env, self, "AssetFormat",
                                                   [&](CAssetFormats* l, CAssetFormat** out) { return l->getAssetFormat(index, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetFormats_getAssetFormat1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return objectResult<CAssetFormats, CAssetFormat>(env, self, "AssetFormat", [&](CAssetFormats* l, CAssetFormat** out) {
    std::string n;
    return textOf(env, name, &n) && l->getAssetFormat(n, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetFormats_moveAssetFormat__II(JNIEnv* env, jobject self, jint from, jint to) {
  callOnPeerVoid<CAssetFormats>(env, self, [&](CAssetFormats* l) { return l->moveAssetFormat(from, to); });
}
