// The natives of com/orvik/quorvel/ui/ToolbarButton over the buttons of the
// application's main toolbar (toolbar.h, toolbar_natives.h): each operation
// hands itself to the user-interface thread, and its result decides the
// native's, alike on every thread.
#include <new>

#include "application/base/start_state.h"
#include "application/java/java_event_manager.h"
#include "application/java/java_wrapper.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/toolbar_natives.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/toolbar.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/orvik_package.h"
#include "platform/orvik/ui/ui_menu.h"

using namespace toolbarnatives;

namespace {

// Runs a yes-or-no question on the button. The return of ask says whether the question could be
// answered, and the answer comes through its second argument. So ok 1 with answer 0 is false and a
// success, while ok 0 is false and a failure, whatever the answer holds.
template <class Answer>
jboolean flagOf(JNIEnv* env, jobject self, Answer&& ask) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  long answer = 0;
  const long ok = button && ask(button, &answer);
  frame.end(ok);
  return ok && answer ? JNI_TRUE : JNI_FALSE;
}

// Reads a text with three possible outcomes: a string, null with success when read sets none, and
// null with failure when the button, the read or the conversion fails. A reader that leaves none
// alone can therefore give null only on failure.
template <class Read>
jstring textOf(JNIEnv* env, jobject self, Read&& read) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  CXString text;
  bool none = false;
  long ok = button && read(button, &text, &none);
  jstring out = nullptr;
  // The conversion's result replaces ok, so a text that was read but could not become a Java
  // string fails the native.
  if (ok && !none) ok = to_jstring(env, text, &out);
  frame.end(ok);
  return out;
}

// The conditions run from left to right, and change comes last. A null string or a failed
// conversion thus ends the call as a failure with the button untouched; clearing a text takes an
// empty string, not null.
template <class Change>
void changeText(JNIEnv* env, jobject self, jstring text, Change&& change) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  CXString value;
  frame.end(button && text && to_CXString(env, text, &value) && change(button, value));
}

// Finds the package behind a Java Pack; null for a null argument as well as for a Pack without
// one. The result is borrowed: the callers here use it within the call and do not release it.
COrvikPackage* packOf(JNIEnv* env, jobject pack) {
  COrvikPackage* found = nullptr;
  return pack && getNativeObject(env, pack, &found, 0) ? found : nullptr;
}

}  // namespace

// Builds a button around the given pack and makes it the peer of the Java object under
// construction. The pack is looked up first, so without one no button is made and no command
// number is drawn.
extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_initNative__Lcom_orvik_quorvel_Pack_2(
    JNIEnv* env, jobject self, jobject pack) {
  CNativeCall frame(env);
  COrvikPackage* package = packOf(env, pack);
  long ok = package != nullptr;
  if (ok) {
    auto* made = new (std::nothrow) CToolbarButton;
    if (!made) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      ok = 0;
    } else {
      // This count belongs to the function alone, and attachNewPeer leaves it in place. When the
      // block ends it is dropped: after success the wrapper keeps the button alive, after a failed
      // step the button goes with it.
      const CInterfacePtr<CToolbarButton> button(made);
      // A plug-in's button draws its command from the counter of the plug-ins' menu items.
      ok = button->initialize(CUI_MenuItem::getNextMenuItemID()) && button->setPixmapPack(0, package->contents()) &&
           attachNewPeer<JToolbarButton>(env, self, button.get(), kSource);
    }
  }
  frame.end(ok);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JToolbarButton>(env, self);
}

// A failed call returns 0, which callers can tell from a real command only by the frame's result.
extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_getCommand__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  long command = 0;
  const long ok = button && button->getCommand(&command);
  frame.end(ok);
  return static_cast<jint>(command);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_isSeparator__(JNIEnv* env, jobject self) {
  return flagOf(env, self, [](CToolbarButton* b, long* a) { return b->isSeparator(a); });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_isText__(JNIEnv* env, jobject self) {
  return flagOf(env, self, [](CToolbarButton* b, long* a) { return b->isText(a); });
}

// Null has two meanings: with success the button has no pack for this style, with failure the
// read, the package or the Java object could not be made.
extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_getPixmapPack__I(JNIEnv* env, jobject self,
                                                                                            jint style) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  CPack pack;
  long has = 0;
  long ok = button && button->getPixmapPack(style, &pack, &has);
  jobject out = nullptr;
  if (ok && has) {
    // Holds the creation reference until to_jobject has succeeded. If that fails, the destructor
    // frees the package; if it succeeds, detach must follow, or the Java object would be left with
    // a released package.
    CInterfacePtr<COrvikPackage> package;
    package.attach(COrvikPackage::create(pack));
    if (!package) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      ok = 0;
    } else if ((ok = to_jobject(env, "Pack", package.get(), &out))) {
      package.detach();  // the Java object's now
    }
  }
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_setPixmapPack__ILcom_orvik_quorvel_Pack_2(
    JNIEnv* env, jobject self, jint style, jobject pack) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  // The pack is looked up only when the button exists, so the test of package below covers both.
  COrvikPackage* package = button ? packOf(env, pack) : nullptr;
  frame.end(package && button->setPixmapPack(style, package->contents()));
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_setEnabled__Z(JNIEnv* env, jobject self,
                                                                                      jboolean flag) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  // Comparing with JNI_FALSE turns any nonzero jboolean into exactly true before it reaches the
  // button.
  frame.end(button && button->enable(flag != JNI_FALSE));
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_isEnabled__(JNIEnv* env, jobject self) {
  return flagOf(env, self, [](CToolbarButton* b, long* a) { return b->isEnabled(a); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_getActionCommand__(JNIEnv* env, jobject self) {
  // The third argument is ignored, so none stays false and a button with an empty action command
  // gives an empty string, not null.
  return textOf(env, self, [](CToolbarButton* b, CXString* t, bool*) { return b->getActionCommand(t); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_setActionCommand__Ljava_lang_String_2(
    JNIEnv* env, jobject self, jstring text) {
  changeText(env, self, text, [](CToolbarButton* b, const CXString& t) { return b->setActionCommand(t); });
}

// Runs the built-in action of the button by its command number, not through the button object. The
// number must be read first, and a failed read keeps the manager from being called. With a valid
// button but no host or no event manager, ok keeps the result of getCommand, so the call succeeds
// without doing anything.
extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_defaultActionHandler__(JNIEnv* env,
                                                                                               jobject self) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  long command = 0;
  long ok = button && button->getCommand(&command);
  // Without an event manager there is nothing to hand back to.
  if (CJavaEventManager* manager = getApplicationHost() ? javaEventManager() : nullptr; ok && manager)
    ok = manager->runToolbarButtonDefaultAction(command);
  frame.end(ok);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_useCustomActionHandler__Z(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jboolean flag) {
  CNativeCall frame(env);
  CToolbarButton* button = buttonOf(env, self);
  frame.end(button && button->useCustomActionHandler(flag != JNI_FALSE));
}

// Two Java objects can stand for one button, because javaButton wraps it anew on each lookup;
// equality therefore asks the buttons. A missing peer on either side gives false and a failure.
extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_ToolbarButton_isEqual__Lcom_orvik_quorvel_ui_ToolbarButton_2(JNIEnv* env, jobject self,
                                                                                    jobject other) {
  return peersEqual<JToolbarButton, CToolbarButton>(env, self, other,
                                                    [](CToolbarButton* a, CToolbarButton* b) { return a->equals(b) != 0; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JToolbarButton, CToolbarButton>(env, self);
}

// The button is looked up only to prove that the Java object has a peer. The toolbar object is new
// on each call, so compare it with isEqual.
extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_getParent__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  // Always the application's toolbar, also for a button never put on it.
  jobject out = buttonOf(env, self) ? newJavaToolbar(env) : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_getTooltip__(JNIEnv* env, jobject self) {
  return textOf(env, self, [](CToolbarButton* b, CXString* t, bool*) { return b->getTooltip(t); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_setTooltip__Ljava_lang_String_2(JNIEnv* env,
                                                                                                       jobject self,
                                                                                                       jstring text) {
  // A null tooltip is refused by changeText and leaves the old one in place.
  changeText(env, self, text, [](CToolbarButton* b, const CXString& t) { return b->setTooltip(t); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_ToolbarButton_getText__(JNIEnv* env, jobject self) {
  // Null for a button that is no text field.
  return textOf(env, self, [](CToolbarButton* b, CXString* t, bool* none) {
    // The read reports separately whether the button is a text field. For a plain button, ok 1 and
    // isField 0 set none, and textOf returns null with success; a field that holds no text gives
    // an empty string. When the read fails, none no longer matters, since textOf tests ok first.
    long isField = 0;
    const long ok = b->getText(t, &isField);
    *none = !isField;
    return ok;
  });
}
