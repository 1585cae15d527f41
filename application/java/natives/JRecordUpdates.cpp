// The natives of com/orvik/quorvel/Record over its file and thumbnail: the
// thumbnail turned and made smaller, the file's folder shown, the record read
// again, deleted with its file, converted, and asset actions run on the
// user-interface thread.
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/asset_model.h"
#include "platform/qcore/asset_refs.h"

using namespace corenatives;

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
  return onPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
    CAsset* place = argumentPeer<CAsset>(env, folder, "folder");
    std::string text;
    GUID uid{};
    if (!place || !textOf(env, kind, &text) || (module && !to_GUID(env, module, &uid))) return 0;
    CAsset* made = nullptr;
    return r->convertAsset(place, text, uid, &made) && giveJava(env, "Asset", made, &out);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_optimizeThumbnail__(JNIEnv* env, jobject self) {
  onPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->optimizeThumbnail(); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_rotateThumbnail__I(JNIEnv* env, jobject self, jint degrees) {
  onPeerVoid<CRecord>(env, self, [&](CRecord* r) { return r->rotateThumbnail(degrees); });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_showLocation__(JNIEnv* env, jobject self) {
  onPeerVoid<CRecord>(env, self, [](CRecord* r) { return r->showLocation(); });
}

// A null handling set is the catalog's own.
CORE_NATIVE(void) Java_com_orvik_quorvel_Record_update__ZLjava_lang_String_2(JNIEnv* env, jobject self, jboolean thumbnail,
                                                                           jstring handlingSet) {
  onPeerVoid<CRecord>(env, self, [&](CRecord* r) {
    std::string text;
    return textOf(env, handlingSet, &text) && r->update(thumbnail ? 1 : 0, text);
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_Record_deleteRecord1__Z(JNIEnv* env, jobject self, jboolean withAsset) {
  onPeerVoid<CRecord>(env, self, [&](CRecord* r) { return r->deleteRecord(withAsset ? 1L : 0L); });
}

// A null asset runs the action on the record's own file.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Record_doActionNative__Ljava_lang_String_2Lcom_orvik_quorvel_Asset_2(JNIEnv* env, jobject self,
                                                                                           jstring name, jobject asset) {
  return onPeer<CRecord, jobject>(env, self, nullptr, [&](CRecord* r, jobject& out) -> long {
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
