// The natives of com/orvik/quorvel/CatalogCollection over a CCatalogCollection:
// its records and categories, finds, moves, copies and its catalog.
#include "application/java/natives/core_natives.h"

using namespace corenatives;

namespace {

using CC = CCatalogCollection;

template <class Work>
void onCollection(JNIEnv* env, jobject self, Work&& work) {
  onPeerVoid<CC>(env, self, work);
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CC>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CC>(env, self);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_close__(JNIEnv* env, jobject self) {
  onCollection(env, self, [](CC* c) { return c->close(); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_CatalogCollection_containsRecordByID__I(JNIEnv* env, jobject self, jint id) {
  return flagResult<CC>(env, self, [&](CC* c, long* v) { return c->containsRecordByID(id, v); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_CatalogCollection_addRecord__Lcom_orvik_quorvel_Record_2(JNIEnv* env, jobject self, jobject record) {
  onCollection(env, self, [&](CC* c) -> long {
    CRecord* r = argumentPeer<CRecord>(env, record, "record");
    if (!r) return 0;
    if (r->catalogID() != c->getCatalogID())
      return qcReportStatus(qcore::fail(qcore::Error::InvalidArgument, "the record is of another catalog"), "JCatalogCollection",
                            __LINE__);
    return c->addRecordByID(r->getID());
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_addRecordByID__I(JNIEnv* env, jobject self, jint id) {
  onCollection(env, self, [&](CC* c) { return c->addRecordByID(id); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_addRecordsByID___3I(JNIEnv* env, jobject self, jintArray ids) {
  return intResult<CC>(env, self, [&](CC* c, long* added) -> long {
    if (!ids) return c->addRecordsByID({}, added);
    std::vector<int32_t> list(static_cast<size_t>(env->GetArrayLength(ids)));
    env->GetIntArrayRegion(ids, 0, static_cast<jsize>(list.size()), reinterpret_cast<jint*>(list.data()));
    return c->addRecordsByID(list, added);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getCatalog1__(JNIEnv* env, jobject self) {
  return objectResult<CC, CCatalog>(env, self, "Catalog", [](CC* c, CCatalog** out) { return c->getCatalog(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getCategories__(JNIEnv* env, jobject self) {
  return objectResult<CC, CCategories>(env, self, "Categories", [](CC* c, CCategories** out) { return c->getCategories(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getRecords__(JNIEnv* env, jobject self) {
  return objectResult<CC, CRecords>(env, self, "Records", [](CC* c, CRecords** out) { return c->getRecords(out); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_find__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring query,
                                                                                     jint mode) {
  return intResult<CC>(env, self, [&](CC* c, long* count) {
    std::string text;
    return textOf(env, query, &text) && c->find(text, mode, count);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_findAll__(JNIEnv* env, jobject self) {
  onCollection(env, self, [](CC* c) { return c->findAll(); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_getID__(JNIEnv* env, jobject self) {
  return intResult<CC>(env, self, [](CC* c, long* id) {
    *id = c->getID();
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_moveRecord__II(JNIEnv* env, jobject self, jint from, jint to) {
  onCollection(env, self, [&](CC* c) { return c->moveRecord(from, to); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_moveRecordByID__II(JNIEnv* env, jobject self, jint id, jint to) {
  onCollection(env, self, [&](CC* c) { return c->moveRecordByID(id, to); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_cloneCatalogCollection__(JNIEnv* env, jobject self) {
  return objectResult<CC, CC>(env, self, "CatalogCollection", [](CC* c, CC** out) { return c->cloneCatalogCollection(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_newCatalogCollectionAllRecords__(JNIEnv* env, jobject self) {
  return objectResult<CC, CC>(env, self, "CatalogCollection",
                              [](CC* c, CC** out) { return c->newCatalogCollectionAllRecords(out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeRecordByID__I(JNIEnv* env, jobject self, jint id) {
  onCollection(env, self, [&](CC* c) { return c->removeRecordByID(id); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_getSortDirection__(JNIEnv* env, jobject self) {
  return intResult<CC>(env, self, [](CC* c, long* v) { return c->getSortDirection(v); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_setSortDirection__I(JNIEnv* env, jobject self, jint direction) {
  onCollection(env, self, [&](CC* c) { return c->setSortDirection(direction); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeAllRecords__(JNIEnv* env, jobject self) {
  onCollection(env, self, [](CC* c) { return c->removeAllRecords(); });
}

CORE_NATIVE(jboolean)
Java_com_orvik_quorvel_CatalogCollection_isEqual__Lcom_orvik_quorvel_CatalogCollection_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CC>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_hashCode__(JNIEnv* env, jobject self) { return peerHash<CC>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getParent__(JNIEnv* env, jobject self) {
  // The collection of a local catalog belongs to its session.
  return sessionOf<CC>(env, self);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeRecord__I(JNIEnv* env, jobject self, jint index) {
  onCollection(env, self, [&](CC* c) { return c->removeRecord(index); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getSortingByID__(JNIEnv* env, jobject self) {
  return onPeer<CC, jobject>(env, self, nullptr, [&](CC* c, jobject& out) -> long {
    GUID field{};
    long notSorted = 1;
    if (!c->getSortField(&field, &notSorted)) return 0;
    return notSorted || to_jGUID(env, field, &out);  // not sorted by a field: null
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_CatalogCollection_setSortingByID1__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject field) {
  onCollection(env, self, [&](CC* c) {
    GUID uid{};
    return to_GUID(env, field, &uid) && c->sortByField(uid);
  });
}

// The Java modes 1 to 3 are a new set, an addition and a narrowing; any
// other value makes a new set.
CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_findCategories__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                             jstring query, jint mode) {
  return intResult<CC>(env, self, [&](CC* c, long* count) {
    std::string text;
    const long coreMode = mode >= 1 && mode <= 3 ? mode - 1 : 0;
    return textOf(env, query, &text) && c->findCategories(text, coreMode, count);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_findAllCategories__(JNIEnv* env, jobject self) {
  onCollection(env, self, [](CC* c) { return c->findAllCategories(); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_importRecords__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
  onCollection(env, self, [&](CC* c) {
    std::string text;
    long count = 0;
    return textOf(env, path, &text) && c->importRecords(text, &count);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_importCategories__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                              jstring path) {
  onCollection(env, self, [&](CC* c) {
    std::string text;
    long count = 0;
    return textOf(env, path, &text) && c->importCategories(text, &count);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_CatalogCollection_newCatalogCollection__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring query) {
  return objectResult<CC, CC>(env, self, "CatalogCollection", [&](CC* c, CC** out) {
    std::string text;
    return textOf(env, query, &text) && c->newCatalogCollection(text, out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_save1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring path) {
  onCollection(env, self, [&](CC* c) {
    std::string text;
    return textOf(env, path, &text) && c->save(text);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeRecord1__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  onCollection(env, self, [&](CC* c) -> long {
    std::string text;
    int32_t id = 0;
    if (!textOf(env, name, &text)) return 0;
    if (c->positionOfName(text, &id) < 0)
      return qcReportStatus(qcore::fail(qcore::Error::NotFound, "no record named \"" + text + "\" in the collection"),
                            "JCatalogCollection", __LINE__);
    return c->removeRecordByID(id);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_moveRecord1__Ljava_lang_String_2I(JNIEnv* env, jobject self, jstring name,
                                                                                           jint to) {
  onCollection(env, self, [&](CC* c) -> long {
    std::string text;
    int32_t id = 0;
    if (!textOf(env, name, &text)) return 0;
    const long from = c->positionOfName(text, &id);
    if (from < 0)
      return qcReportStatus(qcore::fail(qcore::Error::NotFound, "no record named \"" + text + "\" in the collection"),
                            "JCatalogCollection", __LINE__);
    return c->moveRecord(from, to);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeCategoryByID__I(JNIEnv* env, jobject self, jint id) {
  onCollection(env, self, [&](CC* c) { return c->removeFoundCategory(id); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeCategory__I(JNIEnv* env, jobject self, jint index) {
  onCollection(env, self, [&](CC* c) -> long {
    const auto& found = c->getFoundCategories();
    if (index < 0 || static_cast<size_t>(index) >= found.size())
      return qcReportStatus(qcore::fail(qcore::Error::NotFound, "no category at position " + std::to_string(index)),
                            "JCatalogCollection", __LINE__);
    return c->removeFoundCategory(found[static_cast<size_t>(index)]);
  });
}

// The IDs of the categories a query text finds, in ID order; the number
// (flags of another core's finds) changes nothing here.
CORE_NATIVE(jintArray) Java_com_orvik_quorvel_CatalogCollection_findCategoryIDs1__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                                   jstring query, jint) {
  return onPeer<CC, jintArray>(env, self, nullptr, [&](CC* c, jintArray& out) -> long {
    std::string text;
    std::vector<int32_t> ids;
    return textOf(env, query, &text) && c->findCategoryIDs(text, &ids) && idsToJava(env, ids, &out);
  });
}
