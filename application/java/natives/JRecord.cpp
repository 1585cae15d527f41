// The natives of com/orvik/quorvel/Record over a CRecord: its fields and
// categories, its collection, saving and deleting.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CRecord>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CRecord>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getCategories__(JNIEnv* env, jobject self) {
  return objectResult<CRecord, CCategories>(env, self, "Categories", [](CRecord* r, CCategories** out) { return r->getCategories(out); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Record_getCollectionIndex__(JNIEnv* env, jobject self) {
  return intResult<CRecord>(env, self, [](CRecord* r, long* v) { return r->getCollectionIndex(v); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getFields1__(JNIEnv* env, jobject self) {
  return objectResult<CRecord, CFields>(env, self, "Fields", [](CRecord* r, CFields** out) { return r->getFields(out); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Record_getIsReadOnly__(JNIEnv* env, jobject self) {
  return flagResult<CRecord>(env, self, [](CRecord* r, long* v) { return r->getIsReadOnly(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_save__(JNIEnv* env, jobject self) {
  onPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->save(); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_deleteRecord__(JNIEnv* env, jobject self) {
  onPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->deleteRecord(); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Record_isEqual__Lcom_orvik_quorvel_Record_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CRecord>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Record_hashCode__(JNIEnv* env, jobject self) { return peerHash<CRecord>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getParent__(JNIEnv* env, jobject self) {
  return onPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) { return parentToJava(env, r->getParent(), &out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getCatalogCollection__(JNIEnv* env, jobject self) {
  return objectResult<CRecord, CCatalogCollection>(env, self, "CatalogCollection",
                                                   [](CRecord* r, CCatalogCollection** out) { return r->getCatalogCollection(out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_exportRecordToPath__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring path,
                                                                                        jboolean everything) {
  onPeerVoid<CRecord>(env, self, [&](CRecord* r) {
    std::string text;
    return textOf(env, path, &text) && r->exportRecord(text, everything ? 1 : 0);
  });
}
