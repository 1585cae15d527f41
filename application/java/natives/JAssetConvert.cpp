// The natives of com/orvik/quorvel/Asset that make another asset of one: its
// conversion by a module's asset action, and its redirection into another
// storage (which the storages here refuse, saying why).
#include "application/java/natives/core_natives.h"
#include "platform/qcore/asset_model.h"

using namespace corenatives;

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Asset_convert__Lcom_orvik_quorvel_Asset_2Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(
    JNIEnv* env, jobject self, jobject target, jstring text, jobject module) {
  return objectResult<CAsset, CAsset>(env, self, "Asset", [&](CAsset* a, CAsset** out) -> long {
    CAsset* folder = nullptr;
    if (target && !(folder = argumentPeer<CAsset>(env, target, "target asset"))) return 0;
    std::string parameters;
    GUID id{};
    if (!textOf(env, text, &parameters) || !to_GUID(env, module, &id)) return 0;
    return a->convert(folder, parameters, id, out);
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_Asset_redirect__Ljava_lang_String_2Lcom_orvik_quorvel_GUID_2(JNIEnv* env, jobject self, jstring text,
                                                                                    jobject storage) {
  return objectResult<CAsset, CAsset>(env, self, "Asset", [&](CAsset* a, CAsset** out) -> long {
    std::string what;
    GUID id{};
    if (!textOf(env, text, &what) || !to_GUID(env, storage, &id)) return 0;
    return a->redirect(what, id, out);
  });
}
