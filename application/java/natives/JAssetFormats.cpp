// The natives of com/orvik/quorvel/AssetFormats, AssetFormat,
// modules/AssetStorages and modules/AssetStorage over the counted lists of
// asset formats and storages.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_list_model.h"

using namespace corenatives;

namespace {
uint8_t languageOf(jint language) { return static_cast<uint8_t>(language & 0xFF); }

template <class T, class Work>
jobject guidResult(JNIEnv* env, jobject self, Work&& work) {
  return onPeer<T, jobject>(env, self, nullptr, [&](T* peer, jobject& out) {
    GUID uid{};
    return work(peer, &uid) && to_jGUID(env, uid, &out);
  });
}
}  // namespace

// ---- AssetFormats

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
  onPeerVoid<CAssetFormats>(env, self, [&](CAssetFormats* l) { return l->moveAssetFormat(from, to); });
}

// ---- AssetFormat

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
  onPeerVoid<CAssetFormat>(env, self, [&](CAssetFormat* f) { return f->setIsActive(active ? 1 : 0); });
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

// ---- modules/AssetStorages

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

// ---- modules/AssetStorage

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
  onPeerVoid<CAssetStorage>(env, self, [&](CAssetStorage* s) { return s->setActive(active ? 1 : 0); });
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
