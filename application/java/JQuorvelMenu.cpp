// The natives of the menu classes built so far: the application's menu bar,
// finding its item of a command, and what a plug-in needs to take an item's
// command over (its command, the take-over, the application's own handling).
#include <mutex>

#include "application/java/java_event_manager.h"
#include "application/java/java_wrapper.h"
#include "application/java/quorvel_application.h"
#include "application/java/wrapper_natives.h"
#include "application/catalog/catalog_windows.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_menu.h"

namespace {

// Unwraps the peer of a menu item; callers take null as a failed call.
CUI_MenuItem* itemOf(JNIEnv* env, jobject self) { return wrappedObject<JQuorvelMenuItem, CUI_MenuItem>(env, self); }

// Asks for the application host first, so without one the result is null and javaEventManager is
// not called.
CJavaEventManager* eventManager() {
  CApplicationHost* app = getApplicationHost();
  return app ? javaEventManager() : nullptr;
}

}  // namespace

// The wrapper behind self must hold an application before the one menu bar is asked for. If the
// wrapper, the bar or the new peer is missing, Java gets null and the call ends as failed.
extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getMenuBar__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  JQuorvelApplication* app = nullptr;
  CUI_MenuBar* bar = getNativeObject(env, self, &app, 0) && app && app->object() ? CUI_MenuBar::Instance() : nullptr;
  jobject out = bar ? newJavaPeer<JQuorvelMenuBar>(env, "ui/MenuBar", bar) : nullptr;
  endNativeCall(out != nullptr, env, 0, 0);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_findMenuItem__I(JNIEnv* env, jobject self,
                                                                                     jint command) {
  // Each native here pairs beginNativeCall with one endNativeCall on its single way out, so a new
  // early return between them would break the pair.
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = wrappedObject<JQuorvelMenuBar, CUI_MenuBar>(env, self);
  CUI_MenuItem* item = bar ? bar->getMenuItemByCommand(command) : nullptr;
  jobject out = item ? newJavaPeer<JQuorvelMenuItem>(env, "ui/MenuItem", item) : nullptr;
  // No item of the command: null, and no failure.
  endNativeCall(bar != nullptr && (!item || out), env, 0, 0);
  return out;
}

// A peer without its item gives 0; only the failed end of the call tells this from an item whose
// command is 0.
extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuItem_getCommand__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  endNativeCall(item != nullptr, env, 0, 0);
  return item ? static_cast<jint>(item->getCommand()) : 0;
}

// The take-over is registered under the item's command number, not for the item object. A nonzero
// flag turns it on and JNI_FALSE turns it off. Without an event manager the call fails, unlike
// defaultActionHandler, which then still succeeds.
extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_useCustomActionHandler__Z(JNIEnv* env, jobject self,
                                                                                             jboolean flag) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  CJavaEventManager* manager = eventManager();
  const long ok = item && manager && manager->setMenuItemListener(item->getCommand(), flag ? 1 : 0);
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_defaultActionHandler__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  // Success so far means only that the item exists. The manager's answer replaces it when there is
  // a manager to ask.
  long ok = item != nullptr;
  // Without an event manager there is nothing to hand back to.
  if (CJavaEventManager* manager = eventManager(); ok && manager) ok = manager->runMenuItemDefaultAction(item->getCommand());
  endNativeCall(ok, env, 0, 0);
}


extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenuBar>(env, self);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenuItem>(env, self);
}
