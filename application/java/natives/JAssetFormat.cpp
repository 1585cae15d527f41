// The natives of com/orvik/quorvel/AssetFormat over a CAssetFormat: one
// format of the counted list of asset formats.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_list_model.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetFormat_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CAssetFormat>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetFormat_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CAssetFormat>(env, self);
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_AssetFormat_getExtension__(JNIEnv* env, jobject self) {
  return textResult<CAssetFormat>(env, self, [](CAssetFormat* f, std::string* t) { return f->getExtension(t); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_AssetFormat_getFileFormat__(JNIEnv* env, jobject self) {
  return textResult<CAssetFormat>(env, self, [](CAssetFormat* f, std::string* t) { return f->getFileFormat(t); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_AssetFormat_getIsActive__(JNIEnv* env, jobject self) {
  return flagResult<CAssetFormat>(env, self, [](CAssetFormat* f, long* v) { return f->getIsActive(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_AssetFormat_setIsActive__Z(JNIEnv* env, jobject self, jboolean active) {
  callOnPeerVoid<CAssetFormat>(env, self, [&](CAssetFormat* f) { return f->setIsActive(active ? 1 : 0); });
}

CORE_NATIVE(jstring) Java_com_orvik_quorvel_AssetFormat_getName__I(JNIEnv* env, jobject self, jint language) {
  return textResult<CAssetFormat>(env, self, [&](CAssetFormat* f, std::string* t) { return f->getName(languageOf(language), t); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_AssetFormat_getFilterClassUID__(JNIEnv* env, jobject self) {
  return guidResult<CAssetFormat>(env, self, [](CAssetFormat* f, GUID* uid) { return f->getFilterClassUID(uid); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_AssetFormat_getFormatIndexInFilter__(JNIEnv* env, jobject self) {
  return intResult<CAssetFormat>(env, self, [](CAssetFormat* f, long* v) { return f->getFormatIndexInFilter(v); });
}
