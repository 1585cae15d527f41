// The natives of com/orvik/quorvel/CatalogCollection over a CCatalogCollection:
// its records and categories, finds, moves, copies and its catalog.
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/cataloging_progress.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"

using namespace corenatives;

namespace {

using CC = CCatalogCollection;

template <class Work>
void onCollection(JNIEnv* env, jobject self, Work&& work) {
  // The work returns its status as a number, nonzero for success, and nothing goes back to Java.
  // Calls that have a result use intResult, objectResult or callOnPeer instead.
  callOnPeerVoid<CC>(env, self, work);
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_finalizeNative__(JNIEnv* env, jobject self) {
  finalizePeer<CC>(env, self);
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getQuorvelSession__(JNIEnv* env, jobject self) {
  return sessionOf<CC>(env, self);
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_close__(JNIEnv* env, jobject self) {
  // After this, later calls may find that there is no catalog behind the collection; sortBy,
  // getSorting and removeCategory1 test for that.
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
    // Only the bare ID is handed on below, and it says nothing of its catalog. Without this test,
    // record 12 of catalog 3 given to a collection of catalog 5 would be passed on as 12 and taken
    // for catalog 5's own record 12.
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
    // A null array counts as an empty list. The core is still called, so it sets the count and
    // reports its own errors as for any other list.
    if (!ids) return c->addRecordsByID({}, added);
    std::vector<int32_t> list(static_cast<size_t>(env->GetArrayLength(ids)));
    // jint and int32_t are both signed 32-bit integers, so the array can be copied straight into
    // the vector. The vector has its full length beforehand because the copy does not grow it.
    env->GetIntArrayRegion(ids, 0, static_cast<jsize>(list.size()), reinterpret_cast<jint*>(list.data()));
    return c->addRecordsByID(list, added);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getCatalog1__(JNIEnv* env, jobject self) {
  // This getCatalog fills in a CCatalog that Java can hold. The form without arguments, used by
  // sortBy and removeCategory1, gives the qcore::Catalog itself and must not leave native code.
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
    // The mode goes to the core just as Java gave it, unlike in findCategories, where it is
    // renumbered first.
    return textOf(env, query, &text) && c->find(text, mode, count);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_findAll__(JNIEnv* env, jobject self) {
  onCollection(env, self, [](CC* c) { return c->findAll(); });
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_getID__(JNIEnv* env, jobject self) {
  return intResult<CC>(env, self, [](CC* c, long* id) {
    *id = c->getID();
    // getID returns the ID directly and has no status, so success is stated here.
    return 1L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_moveRecord__II(JNIEnv* env, jobject self, jint from, jint to) {
  // Both numbers are positions among the rows. moveRecordByID differs only in the first, which is
  // a record ID there; mixing them up would compile, since both are ints.
  onCollection(env, self, [&](CC* c) { return c->moveRecord(from, to); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_moveRecordByID__II(JNIEnv* env, jobject self, jint id, jint to) {
  onCollection(env, self, [&](CC* c) { return c->moveRecordByID(id, to); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_cloneCatalogCollection__(JNIEnv* env, jobject self) {
  // The result is a second collection with a Java object of its own; `self` is not changed to
  // point to it.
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
  // Takes a position, while removeRecordByID takes an ID. In a collection that holds the records
  // 40, 41 and 42, these are two different ways to name the same row.
  onCollection(env, self, [&](CC* c) { return c->removeRecord(index); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getSortingByID__(JNIEnv* env, jobject self) {
  return callOnPeer<CC, jobject>(env, self, nullptr, [&](CC* c, jobject& out) -> long {
    GUID field{};
    // Starts as not sorted, so the field counts only when getSortField says that there is one.
    long notSorted = 1;
    if (!c->getSortField(&field, &notSorted)) return 0;
    // When not sorted, the left side is true and to_jGUID is skipped: the call succeeds and `out`
    // stays null.
    return notSorted || to_jGUID(env, field, &out);  // not sorted by a field: null
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_CatalogCollection_setSortingByID1__Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jobject field) {
  onCollection(env, self, [&](CC* c) {
    GUID uid{};
    // The UID goes straight to the core with no lookup in the catalog's fields here. The natives
    // that start from a name, position or short ID go through sortBy, which finds the field first.
    return to_GUID(env, field, &uid) && c->sortByField(uid);
  });
}

// The Java modes 1 to 3 are a new set, an addition and a narrowing; any
// other value makes a new set.
CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_findCategories__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                             jstring query, jint mode) {
  return intResult<CC>(env, self, [&](CC* c, long* count) {
    std::string text;
    // The core counts its modes from 0: Java's 1, 2 and 3 become 0, 1 and 2, while 0, 7 or -1 all
    // become 0.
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
    // The core wants a place for the number of imported records, but the Java method returns
    // nothing, so the count is dropped. importCategories does the same.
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
    // The core writes the new collection straight into `out`, and objectResult wraps it. If the
    // query text does not convert, `out` is not touched and the status is 0.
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
    // positionOfName gives two answers, the position as its result and the record's ID through the
    // pointer. Here the position only shows whether the name was found, because the removal goes
    // by ID.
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
    // Uses the position and not the ID, so `from` has to be read from the collection as it is now;
    // `to` is passed on for the core to judge.
    return c->moveRecord(from, to);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeCategoryByID__I(JNIEnv* env, jobject self, jint id) {
  onCollection(env, self, [&](CC* c) { return c->removeFoundCategory(id); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeCategory__I(JNIEnv* env, jobject self, jint index) {
  onCollection(env, self, [&](CC* c) -> long {
    const auto& found = c->getFoundCategories();
    // The negative test must come before the cast, which would turn -1 into a huge number. With
    // three found categories, 0 to 2 pass and 3 is reported as not found.
    if (index < 0 || static_cast<size_t>(index) >= found.size())
      return qcReportStatus(qcore::fail(qcore::Error::NotFound, "no category at position " + std::to_string(index)),
                            "JCatalogCollection", __LINE__);
    // removeFoundCategory wants an ID, so the position is first looked up in the found list.
    return c->removeFoundCategory(found[static_cast<size_t>(index)]);
  });
}

// The IDs of the categories a query text finds, in ID order; the number
// (flags of another core's finds) changes nothing here.
CORE_NATIVE(jintArray) Java_com_orvik_quorvel_CatalogCollection_findCategoryIDs1__Ljava_lang_String_2I(JNIEnv* env, jobject self,
                                                                                                   jstring query, jint) {
  return callOnPeer<CC, jintArray>(env, self, nullptr, [&](CC* c, jintArray& out) -> long {
    std::string text;
    std::vector<int32_t> ids;
    // The IDs go back to the caller as an array, and the call takes no mode for combining them
    // with an earlier find, unlike findCategories.
    return textOf(env, query, &text) && c->findCategoryIDs(text, &ids) && idsToJava(env, ids, &out);
  });
}

// The natives of com/orvik/quorvel/CatalogCollection that find records by a
// list of IDs. A null array finds nothing and gives 0.
namespace {

// The common body of findMatchingRecords and findMatchingRecords1. The mode is passed to the core
// unchanged.
jint findMatching(JNIEnv* env, jobject self, jintArray ids, jint mode) {
  return callOnPeer<CCatalogCollection, jint>(env, self, 0, [&](CCatalogCollection* c, jint& out) -> long {
    // Success with `out` still 0. The core is not called, so a null array does not touch the
    // collection, while an empty array does reach findMatchingRecords.
    if (!ids) return 1;
    std::vector<int32_t> list(static_cast<size_t>(env->GetArrayLength(ids)));
    env->GetIntArrayRegion(ids, 0, static_cast<jsize>(list.size()), reinterpret_cast<jint*>(list.data()));
    long count = 0;
    // The count is handed on only after success; on failure Java gets the 0 given to callOnPeer.
    if (!c->findMatchingRecords(list, mode, &count)) return 0;
    out = static_cast<jint>(count);
    return 1;
  });
}

}  // namespace

CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_findMatchingRecords___3II(JNIEnv* env, jobject self, jintArray ids,
                                                                                  jint mode) {
  return findMatching(env, self, ids, mode);
}

// The third number (flags of another core's finds) changes nothing here.
CORE_NATIVE(jint) Java_com_orvik_quorvel_CatalogCollection_findMatchingRecords1___3III(JNIEnv* env, jobject self,
                                                                                    jintArray ids, jint mode, jint) {
  return findMatching(env, self, ids, mode);
}

// The natives of com/orvik/quorvel/CatalogCollection that sort its rows by a
// field named, numbered or given by its short ID, and that take a category
// found by name out of the found categories.
using CC = CCatalogCollection;

namespace {

constexpr const char* kSource = "JCatalogCollection";

// Reports the text and gives back the status of the report, so a caller can write it as its return
// statement. The line is a parameter so that the report names the place that failed and not this
// helper.
long notFound(const std::string& text, long line) {
  return qcReportStatus(qcore::fail(qcore::Error::NotFound, text), kSource, line);
}

// The UID of a record field that `pick` chooses from the catalog's fields.
template <class Pick>
long sortBy(CC* c, Pick&& pick) {
  // Kept outside the block below, since the UID is all that is still needed after the lock is
  // gone.
  GUID uid{};
  {
    // Null once the catalog has closed; `pick` takes a reference, so this must be ruled out before
    // the call.
    qcore::Catalog* catalog = c->getCatalog();
    if (!catalog) return notFound("the catalog closed", __LINE__);
    // Held while `pick` searches and while the UID is read, because the field pointer leads into
    // the catalog's own data. The closing brace of the block releases it.
    qcore::CatalogLock lock(c->getCatalogID());
    const qcore::FieldDef* field = pick(*catalog);
    // `pick` has to report its own failure before it returns null, since only it knows what was
    // looked for. Nothing is reported here, or the caller would see two errors for one fault.
    if (!field) return 0;
    // Copied by value, so `field` is not used after the lock ends.
    uid = field->uid;
  }
  // Called with the lock already released and with nothing but the copied UID, so it does not
  // depend on the definition still being where `pick` found it.
  return c->sortByField(uid);
}

}  // namespace

// The name of the field the rows are sorted by; empty while they are not.
CORE_NATIVE(jstring) Java_com_orvik_quorvel_CatalogCollection_getSorting__(JNIEnv* env, jobject self) {
  return textResult<CC>(env, self, [](CC* c, std::string* name) -> long {
    GUID uid{};
    long notSorted = 1;
    if (!c->getSortField(&uid, &notSorted)) return 0;
    // Cleared before the early return, so a collection that is not sorted gives an empty text with
    // success.
    name->clear();
    if (notSorted) return 1;
    qcore::Catalog* catalog = c->getCatalog();
    if (!catalog) return notFound("the catalog closed", __LINE__);
    qcore::CatalogLock lock(c->getCatalogID());
    // If the catalog no longer has a record field of this UID, the name stays empty and the call
    // still succeeds, so Java cannot tell this case from an unsorted collection.
    if (const qcore::FieldDef* f = catalog->fields().byUid(qcore::TableKind::Records, uid))
      *name = f->name(CQuorvel::g_LanguageID);
    return 1;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_setSorting__Ljava_lang_String_2(JNIEnv* env, jobject self, jstring name) {
  callOnPeerVoid<CC>(env, self, [&](CC* c) {
    std::string text;
    return textOf(env, name, &text) && sortBy(c, [&](qcore::Catalog& catalog) -> const qcore::FieldDef* {
             // Searches the same table and language as getSorting uses for its answer, so a name
             // read there can be given back here while the language stays the same.
             const qcore::FieldDef* f = catalog.fields().byName(qcore::TableKind::Records, text, CQuorvel::g_LanguageID);
             // The result of notFound is not needed: the null returned next is what makes sortBy
             // fail.
             if (!f) notFound("the catalog has no record field \"" + text + "\"", __LINE__);
             return f;
           });
  });
}

// By the field's position among the catalog's record fields.
CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_setSorting1__I(JNIEnv* env, jobject self, jint index) {
  callOnPeerVoid<CC>(env, self, [&](CC* c) {
    return sortBy(c, [&](qcore::Catalog& catalog) -> const qcore::FieldDef* {
      const auto fields = catalog.fields().list(qcore::TableKind::Records);
      // With 12 record fields the positions 0 to 11 pass. 12 is refused with a text ending in
      // "position 12 of 12", where the last number is the count and not the highest position.
      if (index < 0 || static_cast<size_t>(index) >= fields.size()) {
        notFound("no record field at position " + std::to_string(index) + " of " + std::to_string(fields.size()), __LINE__);
        return nullptr;
      }
      // The list ends with this lambda, but the pointer taken from it leads to the field
      // definition and not into the list. sortBy still holds the lock when it reads it.
      return fields[static_cast<size_t>(index)];
    });
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_setSortingByID__I(JNIEnv* env, jobject self, jint shortId) {
  callOnPeerVoid<CC>(env, self, [&](CC* c) {
    return sortBy(c, [&](qcore::Catalog& catalog) -> const qcore::FieldDef* {
      const qcore::FieldDef* f = catalog.fields().byId(shortId);
      // byId takes no table, so the field it finds may belong to another one. Without the second
      // test the UID of such a field would be used to sort records; instead it is reported as if
      // there were no field.
      if (!f || f->table != qcore::TableKind::Records) {
        notFound("the catalog has no record field " + std::to_string(shortId), __LINE__);
        return nullptr;
      }
      return f;
    });
  });
}

// The first of the found categories of that name.
CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_removeCategory1__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                              jstring name) {
  callOnPeerVoid<CC>(env, self, [&](CC* c) -> long {
    std::string text;
    if (!textOf(env, name, &text)) return 0;
    // 0 stands for no match until the loop finds one, and the test after the block relies on that.
    int32_t id = 0;
    {
      qcore::Catalog* catalog = c->getCatalog();
      if (!catalog) return notFound("the catalog closed", __LINE__);
      qcore::CatalogLock lock(c->getCatalogID());
      // Walks the list in the order the find left it. The lock covers the whole walk because each
      // ID is looked up in the catalog.
      for (int32_t found : c->getFoundCategories()) {
        qcore::Category category;
        // The found list holds only IDs, so each name is fetched from the catalog. An ID the
        // catalog cannot give is skipped and the search goes on. Names must match exactly, upper
        // and lower case included.
        if (catalog->categories().get(found, &category) && category.name == text) {
          id = found;
          // With two found categories of the same name only the first is removed; a second call
          // takes the next one.
          break;
        }
      }
    }
    if (!id) return notFound("no category \"" + text + "\" was found", __LINE__);
    // Runs after the lock and the loop have ended, so the found list is not changed while it is
    // being walked.
    return c->removeFoundCategory(id);
  });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getCategoryTree__(JNIEnv* env, jobject self) {
  // Gives Java the same class as getCategories does, but filled by getCategoryTree, so the two
  // must be kept apart by the native that was called and not by the type.
  return objectResult<CCatalogCollection, CCategories>(env, self, "Categories",
                                                       [](CCatalogCollection* c, CCategories** out) { return c->getCategoryTree(out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_CatalogCollection_getCatalogRootCategory__(JNIEnv* env, jobject self) {
  // Unlike the calls to objectResult, this passes a function, newJavaCategory, that makes the Java
  // object, and no class name.
  return madeResult<CCatalogCollection, CCategory>(
      env, self, &newJavaCategory, [](CCatalogCollection* c, CCategory** out) { return c->getCatalogRootCategory(out); });
}

namespace {

// The file of an asset, reported when it has none.
long pathOfAsset(JNIEnv* env, jobject asset, std::string* path) {
  // The result is nonzero only when the Java object has a CAsset behind it and that asset gives
  // its path. The catalog calls below work on paths, so each asset passes through here first.
  CAsset* a = argumentPeer<CAsset>(env, asset, "asset");
  return a && a->getFilePath(path);
}

}  // namespace

// Cataloging: during catalogAsset and catalogAssets1 the reports reach the
// calling Java object at once, on the calling thread (cataloging_progress.cpp).
CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_catalogAsset__Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jobject asset, jstring handlingSet) {
  callOnPeerVoid<CCatalogCollection>(env, self, [&](CCatalogCollection* c) -> long {
    std::string path;
    // One asset is handled as a list of one path, by the same routine as catalogAssets1. `self`
    // goes along because the progress reports are delivered to it.
    return pathOfAsset(env, asset, &path) && catalogAssetPaths(env, self, c, {path}, handlingSet);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_catalogAssets1___3Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2(
    JNIEnv* env, jobject self, jobjectArray assets, jstring handlingSet) {
  callOnPeerVoid<CCatalogCollection>(env, self, [&](CCatalogCollection* c) -> long {
    // Null is an error here, unlike an empty array, which passes through the loop without a step
    // and goes on as an empty list.
    if (!assets) {
      uerNoModuleErr_func(kErrCatalogModel + 8, "", "no assets given", 0, 0, "", "JCatalogCollection", __LINE__);
      return 0;
    }
    // All paths are gathered before cataloging starts, so a bad element is found while nothing has
    // been changed yet. If the third of five assets has no file, the first two are not catalogued
    // either.
    std::vector<std::string> paths;
    const jsize n = env->GetArrayLength(assets);
    for (jsize i = 0; i < n; ++i) {
      jobject element = env->GetObjectArrayElement(assets, i);
      std::string path;
      const long ok = pathOfAsset(env, element, &path);
      // Each element read makes a new local reference that would otherwise last until the native
      // returns, so a long array could use up the VM's room for them. The path is already copied
      // by now.
      if (element) env->DeleteLocalRef(element);
      if (!ok) return 0;  // nothing is catalogued
      paths.push_back(std::move(path));
    }
    return catalogAssetPaths(env, self, c, paths, handlingSet);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_findAsset__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self,
                                                                                                jobject asset) {
  callOnPeerVoid<CCatalogCollection>(env, self, [&](CCatalogCollection* c) -> long {
    std::string path;
    // The search goes by the asset's file path, so an asset without one fails before the
    // collection is asked.
    return pathOfAsset(env, asset, &path) && c->findAsset(path);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_registerForCatalogingProgress__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CCatalogCollection>(env, self, [&](CCatalogCollection* c) -> long {
    // The collection holds the only reference once this native is done.
    CInterfacePtr<ICatalogingProgress> sink;
    // attach takes over the reference that newCatalogingSink returns without adding another, so
    // the pointer's end gives up just that one and the collection keeps its own.
    sink.attach(newCatalogingSink(env, self));
    // If no sink could be made, the collection is not called and keeps the sink it had; passing
    // null on would have unregistered it.
    return sink && c->setCatalogingProgress(sink.get());
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_CatalogCollection_unregisterForCatalogingProgress__(JNIEnv* env, jobject self) {
  // Null takes the place of the registered sink, which is the counterpart of the call in
  // registerForCatalogingProgress.
  callOnPeerVoid<CCatalogCollection>(env, self, [](CCatalogCollection* c) { return c->setCatalogingProgress(nullptr); });
}
