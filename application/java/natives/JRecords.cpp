// The natives of com/orvik/quorvel/Records over a CRecords: the records of a
// catalog collection, looked up, made, added and taken out.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {

template <class Work>
jobject recordResult(JNIEnv* env, jobject self, Work&& work) {
  return madeResult<CRecords, CRecord>(env, self, &newJavaRecord, work);
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_finalizeNative__(JNIEnv* env, jobject self) { finalizePeer<CRecords>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Records_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CRecords>(env, self);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Records_countRecords__(JNIEnv* env, jobject self) {
  return intResult<CRecords>(env, self, [](CRecords* r, long* n) { return r->countRecord(n); });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Records_addRecord__Lcom_orvik_quorvel_Record_2(JNIEnv* env, jobject self, jobject record) {
  return recordResult(env, self, [&](CRecords* r, CRecord** out) -> long {
    CRecord* given = argumentPeer<CRecord>(env, record, "record");
    return given && r->addRecord(given, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Records_getRecord__I(JNIEnv* env, jobject self, jint index) {
  return recordResult(env, self, [&](CRecords* r, CRecord** out) { return r->getRecord(index, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Records_getRecord1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  return recordResult(env, self, [&](CRecords* r, CRecord** out) {
    std::string text;
    return textOf(env, name, &text) && r->getRecordByName(text, out);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Records_getRecordByID__I(JNIEnv* env, jobject self, jint id) {
  return recordResult(env, self, [&](CRecords* r, CRecord** out) { return r->getRecordByID(id, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Records_newRecord__(JNIEnv* env, jobject self) {
  return recordResult(env, self, [](CRecords* r, CRecord** out) { return r->newRecord(out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_removeRecord__I(JNIEnv* env, jobject self, jint index) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) { return r->removeRecord(index, 0); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_removeRecord1__IZ(JNIEnv* env, jobject self, jint index, jboolean fromCatalog) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) { return r->removeRecord(index, fromCatalog ? 1 : 0); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_removeRecordByName__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) {
    std::string text;
    return textOf(env, name, &text) && r->removeRecordByName(text, 0);
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Records_removeRecordByName1__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring name, jboolean fromCatalog) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) {
    std::string text;
    return textOf(env, name, &text) && r->removeRecordByName(text, fromCatalog ? 1 : 0);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_removeRecordByID__I(JNIEnv* env, jobject self, jint id) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) { return r->removeRecordByID(id, 0); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_removeRecordByID1__IZ(JNIEnv* env, jobject self, jint id, jboolean fromCatalog) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) { return r->removeRecordByID(id, fromCatalog ? 1 : 0); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Records_isEqual__Lcom_orvik_quorvel_Records_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CRecords>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Records_hashCode__(JNIEnv* env, jobject self) { return peerHash<CRecords>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Records_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CRecords, jobject>(env, self, nullptr, [&](CRecords* r, jobject& out) {
    CCatalogCollection* c = r->collection();
    c->AddRef();
    return giveJava(env, "CatalogCollection", c, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_exportRecordsToPath__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring path,
                                                                                          jboolean everything) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) {
    std::string text;
    return textOf(env, path, &text) && r->exportRecords(text, everything ? 1 : 0);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_copyAssetsTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) {
    CAsset* where = argumentPeer<CAsset>(env, folder, "folder");
    return where && r->copyAssetsTo(where);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Records_moveAssetsTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  callOnPeerVoid<CRecords>(env, self, [&](CRecords* r) {
    CAsset* where = argumentPeer<CAsset>(env, folder, "folder");
    return where && r->moveAssetsTo(where);
  });
}
