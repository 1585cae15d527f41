// The natives of com/orvik/quorvel/Record and Records that work on the
// records' assets: check-out, check-in, copies and moves of their files.
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_model.h"

using namespace corenatives;

namespace {

// A folder asset argument: none is allowed where `optional`.
bool folderOf(JNIEnv* env, jobject asset, bool optional, CAsset** out) {
  *out = nullptr;
  if (!asset && optional) return true;
  *out = argumentPeer<CAsset>(env, asset, "folder");
  return *out != nullptr;
}

template <class Work>
jobject recordAsset(JNIEnv* env, jobject self, jobject folder, bool optional, Work&& work) {
  return onPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
    CAsset* where = nullptr;
    CAsset* made = nullptr;
    return folderOf(env, folder, optional, &where) && work(r, where, &made) && giveJava(env, "Asset", made, &out);
  });
}

long checkIn(JNIEnv* env, CRecord* r, jstring file, jstring comment, jstring handlingSet) {
  std::string from, text, set;
  return textOf(env, file, &from) && textOf(env, comment, &text) && textOf(env, handlingSet, &set) &&
         r->checkIn(from, text, set);
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_checkIn__Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                               jstring file, jstring comment) {
  onPeerVoid<CRecord>(env, self, [&](CRecord* r) { return checkIn(env, r, file, comment, nullptr); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Record_checkIn1__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                  jstring file, jstring comment,
                                                                                                  jstring handlingSet) {
  onPeerVoid<CRecord>(env, self, [&](CRecord* r) { return checkIn(env, r, file, comment, handlingSet); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_checkOut__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  return recordAsset(env, self, folder, true, [](CRecord* r, CAsset* where, CAsset** out) { return r->checkOut(where, out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_undoCheckOut__(JNIEnv* env, jobject self) {
  onPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->undoCheckOut(); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_copyAssetTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  return recordAsset(env, self, folder, false, [](CRecord* r, CAsset* where, CAsset** out) { return r->copyAssetTo(where, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_moveAssetTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  return recordAsset(env, self, folder, false, [](CRecord* r, CAsset* where, CAsset** out) { return r->moveAssetTo(where, out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_copyAssetsTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  onPeerVoid<CRecords>(env, self, [&](CRecords* r) {
    CAsset* where = argumentPeer<CAsset>(env, folder, "folder");
    return where && r->copyAssetsTo(where);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_moveAssetsTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  onPeerVoid<CRecords>(env, self, [&](CRecords* r) {
    CAsset* where = argumentPeer<CAsset>(env, folder, "folder");
    return where && r->moveAssetsTo(where);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getAssetReference__(JNIEnv* env, jobject self) {
  return onPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
    CAssetReference* ref = nullptr;
    if (!r->getAssetReference(&ref)) return 0;
    return !ref || giveJava(env, "AssetReference", ref, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_setAssetReference__Lcom_orvik_quorvel_AssetReference_2(JNIEnv* env, jobject self,
                                                                                                     jobject ref) {
  onPeerVoid<CRecord>(env, self, [&](CRecord* r) {
    CAssetReference* given = argumentPeer<CAssetReference>(env, ref, "asset reference");
    return given && r->setAssetReference(given);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_updateAssetReference__(JNIEnv* env, jobject self) {
  onPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->updateAssetReference(); });
}
