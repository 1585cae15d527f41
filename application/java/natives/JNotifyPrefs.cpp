// The natives of com/orvik/quorvel/prefs/NotifyPrefs: the notifier that hands
// the changes of the preference paths it listens to to Java (JPreferencesImpl.cpp).
#include "application/java/natives/core_natives.h"
#include "platform/qcore/notifications.h"

using namespace corenatives;

namespace {

// A preference path of a notifier's listening: an empty one fails.
long pathOf(JNIEnv* env, jstring path, std::string* out) {
  if (!textOf(env, path, out)) return 0;
  if (!out->empty()) return 1;
  uerNoModuleErr_func(kErrCatalogModel + 8, "", "no preference path given", 0, 0, "", "JPreferencesImpl", 0);
  return 0;
}

}  // namespace

CORE_NATIVE(void) Java_com_orvik_quorvel_prefs_NotifyPrefs_addPreferencesChangeListener1__Ljava_lang_String_2(JNIEnv* env,
                                                                                                           jobject self,
                                                                                                           jstring path) {
  callOnPeerVoid<CNotifyPrefs>(env, self, [&](CNotifyPrefs* n) {
    std::string text;
    return pathOf(env, path, &text) ? n->addPreferencesChangeListenerPath(text.c_str()) : 0L;
  });
}

CORE_NATIVE(void) Java_com_orvik_quorvel_prefs_NotifyPrefs_removePreferencesChangeListener1__Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring path) {
  callOnPeerVoid<CNotifyPrefs>(env, self, [&](CNotifyPrefs* n) {
    std::string text;
    return pathOf(env, path, &text) ? n->removePreferencesChangeListenerPath(text.c_str()) : 0L;
  });
}
