// The natives of com/orvik/quorvel/prefs/PreferencesImpl over the
// preferences of a session: named options packs loaded and saved; the
// session user's asset handling sets and numbered families of named sets,
// and the record and category view sets every user shares (whose flag
// says nothing, as they have no owner), made, renamed and deleted; and a
// notifier that hands the changes of the preference paths it listens to to
// the static Java method preferencesChanged(session, path, text), called on
// the thread that delivers the change (attached to the VM for the call). Each native works on the peer of its Java
// QuorvelSession argument.
#include <cstdint>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "application/java/natives/native_call.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/preference_sets.h"
#include "platform/qcore/preferences.h"

using namespace corenatives;

namespace {

// Gives Java access to a session's preferences and passes preference changes back to Java. The
// natives run their work through onSession, which resolves the session peer, opens and ends the
// native call, and drops the result on failure. Beneath it, small helpers convert names and packs
// and turn each refusal into a reported error and a 0. Change notices take the other way: a
// CNotifyPrefs calls prefsChanged, whose container forwards to Java under a lock. Notifiers made
// for Java are kept in one process-wide list with its own lock, so that they can be counted and
// reset together.
constexpr const char* kSource = "JPreferencesImpl";

// Gives back 0 so that helpers can write return refused(...) and hand the failure straight up to
// onSession.
long refused(const std::string& text) {
  uerNoModuleErr_func(kErrCatalogModel + 8, "", text.c_str(), 0, 0, "", kSource, 0);
  return 0;
}

// One static native over the session's peer: ok = work(session, result).
template <class R, class Work>
R onSession(JNIEnv* env, jobject session, R empty, Work&& work) {
  // The call frame opens before the session is looked up, so a bad session argument is reported
  // inside it like any later failure.
  CNativeCall frame(env);
  CQuorvelSession* peer = argumentPeer<CQuorvelSession>(env, session, "session");
  // The work fills this by reference. Should it fail after setting something, the last line still
  // returns empty.
  R result = empty;
  long ok = peer != nullptr;
  if (ok) ok = work(peer, result);
  frame.end(ok);
  return ok ? result : empty;
}

// Reuses onSession with an unused int as the result, so void natives get the same frame and error
// path.
template <class Work>
void onSessionVoid(JNIEnv* env, jobject session, Work&& work) {
  onSession<int>(env, session, 0, [&](CQuorvelSession* s, int&) { return work(s); });
}

// The bytes of a Java byte array.
long bytesOf(JNIEnv* env, jbyteArray array, std::vector<uint8_t>* out) {
  out->clear();
  // A null array is an error, while an empty one passes as zero bytes and is left for the
  // unpacking to judge.
  if (!array) return refused("no pack data given");
  out->resize(static_cast<size_t>(env->GetArrayLength(array)));
  if (!out->empty()) env->GetByteArrayRegion(array, 0, static_cast<jsize>(out->size()), reinterpret_cast<jbyte*>(out->data()));
  // The pending exception is replaced by a reported error, since further JNI calls must not be
  // made while one is pending.
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return refused("the pack data could not be read");
  }
  return 1;
}

// The pack of serialised bytes; bad bytes fail.
long packOfBytes(const std::vector<uint8_t>& bytes, CPack* out) {
  return out->unflatten(bytes.data(), bytes.size()) ? 1 : refused("the bytes are no pack");
}

// The pack of a Java utils/JPack (its getData bytes).
long packOfJPack(JNIEnv* env, jobject jpack, CPack* out) {
  if (!jpack) return refused("no pack given");
  jclass c = env->GetObjectClass(jpack);
  // Looked up on the object's own class, so it works with whatever class offers getData()
  // returning a byte array.
  jmethodID getData = c ? env->GetMethodID(c, "getData", "()[B") : nullptr;
  // The method ID stays valid without this reference, because the object itself keeps its class
  // loaded.
  if (c) env->DeleteLocalRef(c);
  if (!getData) {
    env->ExceptionClear();
    return refused("the pack has no data");
  }
  // May return null without throwing; bytesOf then refuses it.
  auto array = static_cast<jbyteArray>(env->CallObjectMethod(jpack, getData));
  if (env->ExceptionCheck()) {
    env->ExceptionClear();
    return refused("the pack's data could not be read");
  }
  std::vector<uint8_t> bytes;
  const long ok = bytesOf(env, array, &bytes) && packOfBytes(bytes, out);
  // Freed only after the bytes were copied and unpacked, whether or not that worked.
  if (array) env->DeleteLocalRef(array);
  return ok;
}

// A Java utils/JPack of a pack.
long toJPack(JNIEnv* env, const CPack& pack, jobject* out) {
  // The package is held only for the length of this call and released on return, whether or not a
  // JPack was made.
  CInterfacePtr<COrvikPackage> made;
  made.attach(COrvikPackage::create(pack));
  return made && to_JPack(env, made.get(), out);
}

// A set's name: an empty or missing one fails.
long setName(JNIEnv* env, jstring name, std::string* out) {
  // A name that cannot be read fails without a further message here; only an empty one is reported
  // as a set without a name.
  if (!textOf(env, name, out)) return 0;
  return out->empty() ? refused("a set needs a name") : 1;
}

// Checks the name, then that it is free, then adds. Shared by the asset handling sets and the
// numbered families, which differ only in the CNamedSets passed in.
long createSet(JNIEnv* env, CNamedSets sets, jstring name, jboolean shared, const CPack& settings) {
  std::string text;
  if (!setName(env, name, &text)) return 0;
  // A set of the name stays as it is: making one is no way to overwrite it.
  if (sets.exists(text)) return refused("a set \"" + text + "\" exists already");
  if (sets.add(text, shared != JNI_FALSE, settings)) return 1;
  // The set store's own reason comes first; the general sentence is used only when it gave none.
  return refused(sets.refusal().empty() ? "the set \"" + text + "\" could not be saved" : sets.refusal());
}

// The old name must exist and the new one must be free, each with its own message, before anything
// is renamed.
long renameSet(JNIEnv* env, CNamedSets sets, jstring name, jstring newName) {
  std::string from, to;
  if (!setName(env, name, &from) || !setName(env, newName, &to)) return 0;
  if (!sets.exists(from)) return refused("there is no set \"" + from + "\"");
  // A set renamed to its own name is let through; without the from != to test it would be refused
  // as its own duplicate.
  if (from != to && sets.exists(to)) return refused("a set \"" + to + "\" exists already");
  if (sets.rename(from, to)) return 1;
  return refused(sets.refusal().empty() ? "the set \"" + from + "\" could not be renamed" : sets.refusal());
}

// Makes no check beforehand: a removal that fails without a stated reason is taken to mean that no
// such set exists.
long deleteSet(JNIEnv* env, CNamedSets sets, jstring name) {
  std::string text;
  if (!setName(env, name, &text)) return 0;
  if (sets.remove(text)) return 1;
  return refused(sets.refusal().empty() ? "there is no set \"" + text + "\"" : sets.refusal());
}

// The same over the view sets.
long createViewSet(JNIEnv* env, const char* path, jstring name, jobject pack) {
  // The pack argument is checked before the name, so a call with both wrong reports the pack.
  COrvikPackage* settings = argumentPeer<COrvikPackage>(env, pack, "pack");
  std::string text;
  if (!settings || !setName(env, name, &text)) return 0;
  // View sets are reached by their preference path alone, so no session is passed in.
  qcore::CPreferenceSetList sets(path);
  if (sets.has(text)) return refused("a set \"" + text + "\" exists already");
  return sets.create(text, settings->contents()) ? 1 : refused("the set \"" + text + "\" could not be saved");
}

long renameViewSet(JNIEnv* env, const char* path, jstring name, jstring newName) {
  std::string from, to;
  if (!setName(env, name, &from) || !setName(env, newName, &to)) return 0;
  qcore::CPreferenceSetList sets(path);
  if (!sets.has(from)) return refused("there is no set \"" + from + "\"");
  // The old name was found above, so a failed rename is put down to the new name being taken.
  return sets.rename(from, to) ? 1 : refused("a set \"" + to + "\" exists already");
}

long deleteViewSet(JNIEnv* env, const char* path, jstring name) {
  std::string text;
  if (!setName(env, name, &text)) return 0;
  // Nothing is looked up first; a false from remove is reported as a missing set.
  return qcore::CPreferenceSetList(path).remove(text) ? 1 : refused("there is no set \"" + text + "\"");
}

// The notifier's companion: the session (counted) and the VM, under a lock,
// until reset.
class CNotifyPrefsContainer {
 public:
  // Keeps a counted reference to the session, so the session lives at least until reset gives it
  // back.
  CNotifyPrefsContainer(CQuorvelSession* session, JavaVM* vm) : session_(session), vm_(vm) {}
  ~CNotifyPrefsContainer() { reset(); }
  // The notifier it serves, unregistered by reset.
  void serve(CNotifyPrefs* notifier) {
    std::lock_guard g(lock_);
    notifier_ = notifier;
  }
  // Unregisters the notifier and clears both fields: nothing is delivered
  // after it, and the session is given back. False when it was reset before.
  bool reset() {
    // The same lock deliver holds, so a reset from another thread waits for a running delivery to
    // finish, and later deliveries find the fields cleared.
    std::lock_guard g(lock_);
    if (notifier_) notifier_->unregister();
    notifier_ = nullptr;
    // Read before the release, as afterwards it would be false each time. A second reset therefore
    // returns false.
    const bool was = static_cast<bool>(session_);
    session_.release();
    vm_ = nullptr;
    return was;
  }
  // Calls preferencesChanged for a change; nothing once reset.
  void deliver(const char* path, const char* text) {
    // Held for the whole Java call, so the session and the VM cannot be cleared halfway through.
    std::lock_guard g(lock_);
    if (!vm_ || !session_) return;
    // Changes may arrive on a thread the VM does not know, so the environment is obtained for this
    // call and not stored.
    withAttachedEnv(vm_, [&](JNIEnv* env) { call(env, path, text); });
  }

 private:
  // Runs with lock_ held, as its only caller deliver takes it. It gives nothing back: a change
  // that cannot be passed on is dropped.
  void call(JNIEnv* env, const char* path, const char* text) {
    jclass c = env->FindClass("com/orvik/quorvel/prefs/PreferencesImpl");
    jmethodID changed = c ? env->GetStaticMethodID(c, "preferencesChanged",
                                                   "(Lcom/orvik/quorvel/QuorvelSession;Ljava/lang/String;Ljava/lang/String;)V")
                          : nullptr;
    jobject session = nullptr;
    jstring first = nullptr, second = nullptr;
    // Each step runs only if the one before it worked, so the Java method is not called with half
    // its arguments.
    if (changed && lendJava(env, "QuorvelSession", session_.get(), &session) && toJava(env, path, &first) &&
        toJava(env, text, &second))
      env->CallStaticVoidMethod(c, changed, session, first, second);
    // Covers a failed lookup as well as an exception thrown by the Java method; neither reaches
    // the code that announced the change.
    javaDescribeAndClear(env);
    // A native thread that stays attached has no returning Java frame to free local references, so
    // they would pile up with each change.
    for (jobject local : {static_cast<jobject>(c), session, static_cast<jobject>(first), static_cast<jobject>(second)})
      if (local) env->DeleteLocalRef(local);
  }

  // Guards the three fields below.
  std::mutex lock_;
  CInterfacePtr<CQuorvelSession> session_;
  JavaVM* vm_;
  // Not owned here, and null until serve is called and again after reset.
  CNotifyPrefs* notifier_ = nullptr;
};

// A notifier made for Java and its container; it stays for the rest of the
// process, as a Java NotifyPrefs may use it as long as it lives.
struct JavaPrefsNotifier {
  std::unique_ptr<CNotifyPrefsContainer> container;
  std::unique_ptr<CNotifyPrefs> notifier;
};

std::mutex& notifiersLock() {
  // Guards the list from notifiers(), so take it before touching the list.
  static std::mutex m;
  return m;
}
std::vector<std::unique_ptr<JavaPrefsNotifier>>& notifiers() {
  // Allocated once and not destroyed, so the notifiers are not torn down with the other statics
  // while the process exits.
  static auto* all = new std::vector<std::unique_ptr<JavaPrefsNotifier>>;
  return *all;
}

// The reference is the container handed to the CNotifyPrefs constructor. Null texts become empty
// strings before deliver passes them on.
void prefsChanged(void* reference, const char* path, const char* text) {
  static_cast<CNotifyPrefsContainer*>(reference)->deliver(path ? path : "", text ? text : "");
}

}  // namespace

// Counts by the registration state of each notifier, not by the length of the list, which does not
// shrink.
long corenatives::livePreferenceNotifiers() {
  std::lock_guard g(notifiersLock());
  long live = 0;
  for (const auto& n : notifiers())
    if (n->notifier->isRegistered()) ++live;
  return live;
}

// Counts only the containers this call has reset: with three notifiers, one of them reset earlier,
// it returns 2. The entries stay in the list, since Java objects may still refer to them.
long corenatives::resetPreferenceNotifiers() {
  std::lock_guard g(notifiersLock());
  long reset = 0;
  for (const auto& n : notifiers())
    if (n->container->reset()) ++reset;
  return reset;
}

// A name with no saved pack is a success that returns null, whereas an unreadable name or a failed
// conversion is an error.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_prefs_PreferencesImpl_loadPreferences__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jstring name) {
  return onSession<jobject>(env, session, nullptr, [&](CQuorvelSession* s, jobject& out) {
    std::string key;
    // The L matters: a lambda with several returns must deduce one type, and toJPack returns long.
    if (!textOf(env, name, &key)) return 0L;
    CPack pack;
    if (!s->getOptionsPack(key.c_str(), &pack)) return 1L;  // none of that name: null
    return toJPack(env, pack, &out);
  });
}

// Name, bytes and unpacking must all succeed before anything is saved, so bad data leaves the
// stored pack as it was.
CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_savePreferences__Lcom_orvik_quorvel_QuorvelSession_2_3BLjava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jbyteArray data, jstring name) {
  onSessionVoid(env, session, [&](CQuorvelSession* s) {
    std::string key;
    std::vector<uint8_t> bytes;
    CPack pack;
    if (!textOf(env, name, &key) || !bytesOf(env, data, &bytes) || !packOfBytes(bytes, &pack)) return 0L;
    return s->saveOptionsPack(key.c_str(), pack);
  });
}

// Takes the settings from the native peer of a Java Pack, unlike createNamedSet, which unpacks the
// bytes of a JPack.
CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_createAssetHandlingSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2ZLcom_orvik_quorvel_Pack_2(
    JNIEnv* env, jclass, jobject session, jstring name, jboolean shared, jobject pack) {
  onSessionVoid(env, session, [&](CQuorvelSession* s) {
    COrvikPackage* settings = argumentPeer<COrvikPackage>(env, pack, "pack");
    // A session without preferences fails here with no message of its own.
    if (!settings || !s->getPreferences()) return 0L;
    return createSet(env, s->getPreferences()->getAssetHandlingSets(), name, shared, settings->contents());
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_renameAssetHandlingSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jstring name, jstring newName) {
  onSessionVoid(env, session, [&](CQuorvelSession* s) {
    return s->getPreferences() ? renameSet(env, s->getPreferences()->getAssetHandlingSets(), name, newName) : 0L;
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_deleteAssetHandlingSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jstring name) {
  onSessionVoid(env, session, [&](CQuorvelSession* s) {
    return s->getPreferences() ? deleteSet(env, s->getPreferences()->getAssetHandlingSets(), name) : 0L;
  });
}

// Returns a fresh JPack built from the unpacked settings, not the argument object. It is built
// only after the set was added.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_prefs_PreferencesImpl_createNamedSet__Lcom_orvik_quorvel_QuorvelSession_2ILjava_lang_String_2ZLcom_orvik_quorvel_utils_JPack_2(
    JNIEnv* env, jclass, jobject session, jint kind, jstring name, jboolean shared, jobject jpack) {
  return onSession<jobject>(env, session, nullptr, [&](CQuorvelSession* s, jobject& out) {
    CPack settings;
    if (!s->getPreferences() || !packOfJPack(env, jpack, &settings)) return 0L;
    // The kind selects the family of sets, and it is passed on without a range check here.
    if (!createSet(env, s->getPreferences()->getNamedSets(static_cast<DWORD>(kind)), name, shared, settings)) return 0L;
    return toJPack(env, settings, &out);
  });
}

// The same rules as for asset handling sets, applied within the family that kind selects: the new
// name only has to be free there.
CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_renameNamedSet__Lcom_orvik_quorvel_QuorvelSession_2ILjava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jint kind, jstring name, jstring newName) {
  onSessionVoid(env, session, [&](CQuorvelSession* s) {
    return s->getPreferences() ? renameSet(env, s->getPreferences()->getNamedSets(static_cast<DWORD>(kind)), name, newName)
                               : 0L;
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_deleteNamedSet__Lcom_orvik_quorvel_QuorvelSession_2ILjava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jint kind, jstring name) {
  onSessionVoid(env, session, [&](CQuorvelSession* s) {
    return s->getPreferences() ? deleteSet(env, s->getPreferences()->getNamedSets(static_cast<DWORD>(kind)), name) : 0L;
  });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_createRecordViewSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2ZLcom_orvik_quorvel_Pack_2(
    JNIEnv* env, jclass, jobject session, jstring name, jboolean, jobject pack) {
  // The session is not used by the work, yet onSession still requires a valid one, so a null
  // session fails before the sets are touched.
  onSessionVoid(env, session, [&](CQuorvelSession*) { return createViewSet(env, qcore::kRecordViewSetsPath, name, pack); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_renameRecordViewSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jstring name, jstring newName) {
  onSessionVoid(env, session,
                [&](CQuorvelSession*) { return renameViewSet(env, qcore::kRecordViewSetsPath, name, newName); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_deleteRecordViewSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jstring name) {
  onSessionVoid(env, session, [&](CQuorvelSession*) { return deleteViewSet(env, qcore::kRecordViewSetsPath, name); });
}

// Behaves as createRecordViewSet does, under the category path, so one name may exist in both
// lists.
CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_createCategoryViewSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2ZLcom_orvik_quorvel_Pack_2(
    JNIEnv* env, jclass, jobject session, jstring name, jboolean, jobject pack) {
  onSessionVoid(env, session,
                [&](CQuorvelSession*) { return createViewSet(env, qcore::kCategoryViewSetsPath, name, pack); });
}

CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_renameCategoryViewSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jstring name, jstring newName) {
  onSessionVoid(env, session,
                [&](CQuorvelSession*) { return renameViewSet(env, qcore::kCategoryViewSetsPath, name, newName); });
}

// Goes through the shared deleteViewSet, so a name that is not there is an error and not a silent
// success.
CORE_NATIVE(void)
Java_com_orvik_quorvel_prefs_PreferencesImpl_deleteCategoryViewSet__Lcom_orvik_quorvel_QuorvelSession_2Ljava_lang_String_2(
    JNIEnv* env, jclass, jobject session, jstring name) {
  onSessionVoid(env, session, [&](CQuorvelSession*) { return deleteViewSet(env, qcore::kCategoryViewSetsPath, name); });
}

// Builds the container first, then the notifier that refers to it, registers the notifier, wraps
// it for Java and finally stores both in the list.
CORE_NATIVE(jobject)
Java_com_orvik_quorvel_prefs_PreferencesImpl_createNotifyPrefs__Lcom_orvik_quorvel_QuorvelSession_2(JNIEnv* env, jclass,
                                                                                                  jobject session) {
  return onSession<jobject>(env, session, nullptr, [&](CQuorvelSession* s, jobject& out) {
    JavaVM* vm = nullptr;
    // The VM pointer is kept because an environment belongs to one thread, while changes may be
    // delivered on another.
    if (env->GetJavaVM(&vm) != JNI_OK || !s->getPreferences()) return 0L;
    // The non-throwing new lets a failed allocation show as null, so the three allocations share
    // the one check below and no C++ exception crosses into Java.
    auto made = std::unique_ptr<JavaPrefsNotifier>(new (std::nothrow) JavaPrefsNotifier);
    if (made) made->container.reset(new (std::nothrow) CNotifyPrefsContainer(s, vm));
    if (made && made->container)
      made->notifier.reset(new (std::nothrow) CNotifyPrefs(1, made->container.get(), prefsChanged, 1));
    if (!made || !made->notifier) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      return 0L;
    }
    if (!made->notifier->registerTo(s->getPreferences())) return 0L;
    made->container->serve(made->notifier.get());
    if (!to_jobject(env, "prefs/NotifyPrefs", made->notifier.get(), &out)) {
      made->notifier->unregister();
      return 0L;
    }
    std::lock_guard g(notifiersLock());
    // From here the list owns the pair, which keeps the notifier behind the Java object alive
    // after this call returns.
    notifiers().push_back(std::move(made));
    return 1L;
  });
}
