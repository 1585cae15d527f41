// The natives of com/orvik/quorvel/modules/ModuleRegistry: the list of native
// modules, its fields, and asset format lists in packs: the formats the registered filters offer beyond a list,
// and a list's update by another (preferences.h has the pack's layout).
#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/qcore/native_modules.h"
#include "platform/qcore/preferences.h"

using namespace corenatives;

namespace {

// The frame of a static native over the session's preferences.
template <class Work>
void onPreferences(JNIEnv* env, jobject jsession, Work&& work) {
  // The frame opens before any argument is looked at and closes after the work, so one place
  // passes the outcome on. Work runs only with a session peer and its preferences at hand; without
  // either, ok stays 0 and the frame ends as failed. Work's own long is the result: nonzero for
  // success, 0 for failure.
  CNativeCall frame(env);
  long ok = 0;
  if (CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, jsession, "session")) {
    CPreferences* preferences = session->getPreferences();
    // A session without preferences counts as failed; work gets a pointer that is not null and
    // need not test it.
    ok = preferences ? work(preferences) : 0;
  }
  frame.end(ok);
}

}  // namespace

// Changes the pack behind formats in place. The last argument may be null on the Java side, which
// calls updateAssetFormatList without changes.
CORE_NATIVE(void)
Java_com_orvik_quorvel_modules_ModuleRegistry_updateAssetFormatsList__Lcom_orvik_quorvel_QuorvelSession_2Lcom_orvik_quorvel_Pack_2ZLcom_orvik_quorvel_Pack_2(
    JNIEnv* env, jclass, jobject session, jobject formats, jboolean add, jobject other) {
  onPreferences(env, session, [&](CPreferences* p) -> long {
    COrvikPackage* list = argumentPeer<COrvikPackage>(env, formats, "asset formats");
    COrvikPackage* changes = other ? argumentPeer<COrvikPackage>(env, other, "asset formats to change") : nullptr;
    // Tells a null argument from one without a native object: null other goes on with changes as
    // nullptr, while an other that has no peer stops here, so a broken argument is not taken for
    // "no changes".
    if (!list || (other && !changes)) return 0;
    return p->updateAssetFormatList(list, add ? 1 : 0, changes);
  });
}

// The answer goes into the caller's pack result instead of a new object. A null input is allowed
// and reaches getAvailableAssetFormats as a null list.
CORE_NATIVE(void)
Java_com_orvik_quorvel_modules_ModuleRegistry_getAvailableAssetFormats__Lcom_orvik_quorvel_QuorvelSession_2Lcom_orvik_quorvel_Pack_2Lcom_orvik_quorvel_Pack_2(
    JNIEnv* env, jclass, jobject session, jobject result, jobject input) {
  onPreferences(env, session, [&](CPreferences* p) -> long {
    COrvikPackage* out = argumentPeer<COrvikPackage>(env, result, "pack for the asset formats");
    COrvikPackage* in = input ? argumentPeer<COrvikPackage>(env, input, "asset formats") : nullptr;
    // Both packs are checked before the preferences are asked, so a call with a bad argument does
    // no work and leaves result as it was.
    if (!out || (input && !in)) return 0;
    CInterfacePtr<IPack> available;
    if (!p->getAvailableAssetFormats(in, available.put())) return 0;
    // The formats are read into a local pack first. Only a complete read reaches setContents
    // below, so a failed read leaves the caller's pack unchanged.
    CPack contents;
    const bool read = COrvikPackage::readPack(available.get(), contents);
    // The reference is given back before read is tested, as the contents are already in the local
    // pack and both ways out no longer need the interface.
    available.release();
    if (!read) return 0;
    out->setContents(contents);
    return 1;
  });
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_ModuleRegistry_getNativeModules__Lcom_orvik_quorvel_QuorvelSession_2(JNIEnv* env, jclass,
                                                                                                     jobject jsession) {
  // Unlike the two natives above this one needs the session but not its preferences, so it opens
  // its own frame instead of using onPreferences.
  CNativeCall frame(env);
  jobject out = nullptr;
  long ok = 0;
  if (CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, jsession, "session")) {
    CNativeModules* modules = CNativeModules::create(session, "");
    // A failed create is reported here, and ok keeps its 0. Otherwise giveJava decides the outcome
    // and fills out.
    if (!modules) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JModuleRegistry", __LINE__);
    else ok = giveJava(env, "modules/NativeModules", modules, &out);
  }
  frame.end(ok);
  // out counts only when ok is set, so Java gets null for each failed step.
  return ok ? out : nullptr;
}

// The natives of com/orvik/quorvel/modules/ModuleRegistry that list the
// fields modules offer, for records and for categories, as FieldList objects.
namespace {

// Does the work of both field natives below, which differ in the categories flag alone: false for
// record fields, true for category fields. A missing session, a failed list and a failed Java
// object all end as ok 0 and a null result.
jobject offeredFields(JNIEnv* env, jobject jsession, bool categories) {
  CNativeCall frame(env);
  jobject out = nullptr;
  long ok = 0;
  if (CQuorvelSession* session = argumentPeer<CQuorvelSession>(env, jsession, "session")) {
    CFieldList* list = CFieldList::createOffered(session, nullptr, categories);
    if (!list) uerNoError_func(kErrOutOfMemory, 0, 0, 0, "JModuleRegistry", __LINE__);
    else ok = giveJava(env, "FieldList", list, &out);
  }
  frame.end(ok);
  return ok ? out : nullptr;
}

}  // namespace

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_ModuleRegistry_getAvailableRecordFields__Lcom_orvik_quorvel_QuorvelSession_2(JNIEnv* env, jclass,
                                                                                                             jobject session) {
  return offeredFields(env, session, false);
}

CORE_NATIVE(jobject)
Java_com_orvik_quorvel_modules_ModuleRegistry_getAvailableCategoryFields__Lcom_orvik_quorvel_QuorvelSession_2(JNIEnv* env, jclass,
                                                                                                               jobject session) {
  return offeredFields(env, session, true);
}
