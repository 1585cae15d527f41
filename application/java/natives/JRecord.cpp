// The natives of com/orvik/quorvel/Record over a CRecord: its fields and
// categories, its collection, saving and deleting.
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/asset_refs.h"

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
  callOnPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->save(); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_deleteRecord__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->deleteRecord(); });
}

CORE_NATIVE(jboolean) Java_com_orvik_quorvel_Record_isEqual__Lcom_orvik_quorvel_Record_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<CRecord>(env, self, other);
}

CORE_NATIVE(jint) Java_com_orvik_quorvel_Record_hashCode__(JNIEnv* env, jobject self) { return peerHash<CRecord>(env, self); }

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getParent__(JNIEnv* env, jobject self) {
  return callOnPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) { return parentToJava(env, r->getParent(), &out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getCatalogCollection__(JNIEnv* env, jobject self) {
  return objectResult<CRecord, CCatalogCollection>(env, self, "CatalogCollection",
                                                   [](CRecord* r, CCatalogCollection** out) { return r->getCatalogCollection(out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_exportRecordToPath__Ljava_lang_String_2Z(JNIEnv* env, jobject self, jstring path,
                                                                                        jboolean everything) {
  callOnPeerVoid<CRecord>(env, self, [&](CRecord* r) {
    std::string text;
    return textOf(env, path, &text) && r->exportRecord(text, everything ? 1 : 0);
  });
}

// The natives of com/orvik/quorvel/Record and Records that work on the
// records' assets: check-out, check-in, copies and moves of their files.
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
  return callOnPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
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
  callOnPeerVoid<CRecord>(env, self, [&](CRecord* r) { return checkIn(env, r, file, comment, nullptr); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_Record_checkIn1__Ljava_lang_String_2Ljava_lang_String_2Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                                  jstring file, jstring comment,
                                                                                                  jstring handlingSet) {
  callOnPeerVoid<CRecord>(env, self, [&](CRecord* r) { return checkIn(env, r, file, comment, handlingSet); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_checkOut__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  return recordAsset(env, self, folder, true, [](CRecord* r, CAsset* where, CAsset** out) { return r->checkOut(where, out); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_undoCheckOut__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->undoCheckOut(); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_copyAssetTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  return recordAsset(env, self, folder, false, [](CRecord* r, CAsset* where, CAsset** out) { return r->copyAssetTo(where, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_moveAssetTo__Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self, jobject folder) {
  return recordAsset(env, self, folder, false, [](CRecord* r, CAsset* where, CAsset** out) { return r->moveAssetTo(where, out); });
}

CORE_NATIVE(jobject) Java_com_orvik_quorvel_Record_getAssetReference__(JNIEnv* env, jobject self) {
  return callOnPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
    CAssetReference* ref = nullptr;
    if (!r->getAssetReference(&ref)) return 0;
    return !ref || giveJava(env, "AssetReference", ref, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_setAssetReference__Lcom_orvik_quorvel_AssetReference_2(JNIEnv* env, jobject self,
                                                                                                     jobject ref) {
  callOnPeerVoid<CRecord>(env, self, [&](CRecord* r) {
    CAssetReference* given = argumentPeer<CAssetReference>(env, ref, "asset reference");
    return given && r->setAssetReference(given);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_updateAssetReference__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->updateAssetReference(); });
}

// The natives of com/orvik/quorvel/Record over its file and thumbnail: the
// thumbnail turned and made smaller, the file's folder shown, the record read
// again, deleted with its file, converted, and asset actions run on the
// user-interface thread.
namespace {

// A named asset action of a record, run on the user-interface thread; the
// poster waits and keeps the four values alive until it ran.
class CAssetAction : public CThreadAction {
 public:
  CAssetAction(std::string name, const CAsset* asset, CRecord* record, std::vector<qcore::AssetRef>* touched)
      : CThreadAction(1, 0), m_name(std::move(name)), m_asset(asset), m_record(record), m_touched(touched) {}
  long doAction() override { return m_record->doAction(m_name, m_asset, m_touched); }

 private:
  std::string m_name;
  const CAsset* m_asset;
  CRecord* m_record;
  std::vector<qcore::AssetRef>* m_touched;
};

}  // namespace

// The module UID may be null: the picture writers of this library take none.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Record_convertAsset__Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(
    JNIEnv* env, jobject self, jobject folder, jstring kind, jobject module) {
  return callOnPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
    CAsset* place = argumentPeer<CAsset>(env, folder, "folder");
    std::string text;
    GUID uid{};
    if (!place || !textOf(env, kind, &text) || (module && !to_GUID(env, module, &uid))) return 0;
    CAsset* made = nullptr;
    return r->convertAsset(place, text, uid, &made) && giveJava(env, "Asset", made, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_optimizeThumbnail__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->optimizeThumbnail(); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_rotateThumbnail__I(JNIEnv* env, jobject self, jint degrees) {
  callOnPeerVoid<CRecord>(env, self, [&](CRecord* r) { return r->rotateThumbnail(degrees); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_showLocation__(JNIEnv* env, jobject self) {
  callOnPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->showLocation(); });
}

// A null handling set is the catalog's own.
CORE_NATIVE(void) Java_com_orvik_quorvel_Record_update__ZLjava_lang_String_2(JNIEnv* env, jobject self, jboolean thumbnail,
                                                                           jstring handlingSet) {
  callOnPeerVoid<CRecord>(env, self, [&](CRecord* r) {
    std::string text;
    return textOf(env, handlingSet, &text) && r->update(thumbnail ? 1 : 0, text);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_deleteRecord1__Z(JNIEnv* env, jobject self, jboolean withAsset) {
  callOnPeerVoid<CRecord>(env, self, [&](CRecord* r) { return r->deleteRecord(withAsset ? 1L : 0L); });
}

// A null asset runs the action on the record's own file.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Record_doActionNative__Ljava_lang_String_2Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self,
                                                                                           jstring name, jobject asset) {
  return callOnPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
    const CAsset* given = nullptr;
    if (asset && !(given = argumentPeer<CAsset>(env, asset, "asset"))) return 0;
    std::string text;
    if (!textOf(env, name, &text)) return 0;
    std::vector<qcore::AssetRef> touched;
    CAssetAction action(text, given, r, &touched);
    if (!action.executeInMainThreadInternal(nullptr, 0)) return 0;
    CAssetEnumeration* assets = CAssetEnumeration::create(r->getQuorvelSession(), nullptr, std::move(touched));
    if (!assets) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JRecord", __LINE__);
      return 0;
    }
    return giveJava(env, "AssetEnumeration", assets, &out);
  });
}
