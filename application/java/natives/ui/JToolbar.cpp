// The natives of com/orvik/quorvel/ui/Toolbar over the application's main
// toolbar (toolbar.h, toolbar_natives.h): its buttons, inserted and removed
// through a CToolbarAction.
#include <new>

#include "application/base/start_state.h"
#include "application/java/java_event_manager.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/toolbar_natives.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/toolbar.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/ui/ui_menu.h"

using namespace toolbarnatives;

// Gives up the Java object's hold on its toolbar adapter. The handle loses its peer before the
// wrapper is released, so a second call finds none and ends as a failure instead of releasing
// twice.
extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Toolbar_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelToolbar>(env, self);
}

// Returns 0 both for a toolbar without buttons and for a failed call; only the result given to
// frame.end tells the two apart.
extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Toolbar_countButtons__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CQuorvelToolbar* toolbar = toolbarOf(env, self);
  long count = 0;
  const long ok = toolbar && toolbar->countButtons(&count);
  frame.end(ok);
  return static_cast<jint>(count);
}

// The button comes back with a reference that javaButton takes over and drops once the new Java
// object's wrapper holds its own, so nothing is released here. A call that succeeds but leaves the
// button null still ends as a failure.
extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Toolbar_getButton__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CQuorvelToolbar* toolbar = toolbarOf(env, self);
  CToolbarButton* button = nullptr;
  jobject out = toolbar && toolbar->getButton(index, &button) ? javaButton(env, button) : nullptr;
  frame.end(out != nullptr);
  return out;
}

// Works as getButton does, but the key is a command number and not a position.
extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Toolbar_getButtonByID__I(JNIEnv* env, jobject self,
                                                                                      jint command) {
  CNativeCall frame(env);
  CQuorvelToolbar* toolbar = toolbarOf(env, self);
  CToolbarButton* button = nullptr;
  jobject out = toolbar && toolbar->getButtonByID(command, &button) ? javaButton(env, button) : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Toolbar_addButton__ILcom_orvik_quorvel_ui_ToolbarButton_2(
    JNIEnv* env, jobject self, jint index, jobject javaButton) {
  CNativeCall frame(env);
  CQuorvelToolbar* toolbar = toolbarOf(env, self);
  // The parameter hides the helper javaButton of toolbarnatives in this function. The button is
  // looked up only once the toolbar is found, so a non-null button also proves the toolbar.
  CToolbarButton* button = toolbar ? buttonOf(env, javaButton) : nullptr;
  frame.end(button && CToolbarAction(toolbar, index, button, 0).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Toolbar_removeButtonAt__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CQuorvelToolbar* toolbar = toolbarOf(env, self);
  // The action's last argument selects the operation: 0 inserts the button, 1 removes what is at
  // the index, 2 inserts a separator. Only 0 carries a button. The temporary action lives until
  // run has returned its result.
  frame.end(toolbar && CToolbarAction(toolbar, index, nullptr, 1).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Toolbar_addSeparator__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CQuorvelToolbar* toolbar = toolbarOf(env, self);
  frame.end(toolbar && CToolbarAction(toolbar, index, nullptr, 2).run());
}

// Java identity says nothing here, since newJavaToolbar builds a new adapter for each object it
// returns; the adapters are compared instead. If either side has no peer, the answer is false and
// the call fails.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_Toolbar_isEqual__Lcom_orvik_quorvel_ui_Toolbar_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<JQuorvelToolbar, CQuorvelToolbar>(env, self, other,
                                                      [](CQuorvelToolbar* a, CQuorvelToolbar* b) { return a->equals(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Toolbar_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JQuorvelToolbar, CQuorvelToolbar>(env, self);
}

// The toolbar only has to exist; nothing is read from it. Each call makes a new Java application
// object, so callers compare parents with isEqual and not by reference.
extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Toolbar_getParent__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  jobject out = toolbarOf(env, self) ? newJavaApplicationObject(env) : nullptr;
  frame.end(out != nullptr);
  return out;
}
