// The natives of com/orvik/quorvel/ui/MenuItem: the items of the menus, and
// the items and separators plug-ins make of their own (menu_natives.h).
#include <new>

#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/menu_natives.h"
#include "platform/orvik/interface_ptr.h"

using namespace menunatives;

namespace {

// A new item of a plug-in as the Java object's peer: marked as a plug-in's,
// keeping its own state, numbered from the plug-ins' counter (a separator has
// no number).
void initItem(CNativeCall& frame, JNIEnv* env, jobject self, const CXString* name) {
  CInterfacePtr<CUI_MenuItem> item;
  // The nothrow form gives null instead of throwing when memory runs out, so no C++ exception can
  // run out into the Java VM. The test of ok below depends on this.
  item.attach(new (std::nothrow) CUI_MenuItem);  // the peer's count keeps it, or it goes
  long ok = item ? 1 : 0;
  if (!ok) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
  } else {
    // A number is drawn only here, once the item exists and has a name, so a failed allocation or
    // a separator uses none up. The test is on the pointer: an empty name still makes a numbered
    // item.
    if (name) item->initialize(CUI_MenuItem::getNextMenuItemID(), *name);
    else item->initialize();
    // Both marks are set before the item becomes the peer, so the Java object is never tied to an
    // unmarked item. useCustomActionHandler later reads m_ownState to decide whether it may change
    // the other mark.
    item->setIsZAB(true);
    item->m_ownState = true;
    ok = attachNewPeer<JQuorvelMenuItem>(env, self, item.get(), kSource);
  }
  // Success and failure both come through here, so the frame is ended once, with the result of the
  // allocation or of the attaching.
  frame.end(ok);
}

}  // namespace

// The part after the double underscore is JNI's coding of the parameter types: Ljava_lang_String_2
// stands for Ljava/lang/String;. It has to change together with the Java declaration, or the VM no
// longer finds the native.
extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_initNative__Ljava_lang_String_2(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jstring name) {
  CNativeCall frame(env);
  CXString text;
  // initItem ends the frame on its own paths, but it is not reached when the text can't be read,
  // so the frame is ended here.
  if (!textArgument(env, name, &text)) return (void)frame.end(0);
  initItem(frame, env, self, &text);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_initNativeSep__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  // The null name is what selects the separator branch of initItem.
  initItem(frame, env, self, nullptr);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenuItem>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuItem_getMenu__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CUI_MenuItem* item = itemOf(env, self);
  if (!item) return frame.end(0), nullptr;
  // This is the same lookup as in getParent. The two differ only in the flag given to wrapFound,
  // true here and false there, so that difference has to survive any merging of them.
  return wrapFound<JQuorvelMenu, CUI_Menu>(frame, true, "ui/Menu", [&] { return item->getParentMenu(); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuItem_getSubMenu__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CUI_MenuItem* item = itemOf(env, self);
  // The comma ends the frame as failed and then yields the null result. The lambda below
  // dereferences item without a check and relies on this return.
  if (!item) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(frame, true, "ui/Menu", [&] { return item->getSubMenu(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_defaultActionHandler__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CUI_MenuItem* item = itemOf(env, self);
  // With no item ok is 0, and the && below keeps getCommand from being called on null. With an
  // item but no manager ok stays 1, so the call succeeds without doing anything. With both, the
  // manager's answer becomes the result.
  long ok = item != nullptr;
  // Without an event manager there is nothing to hand back to.
  if (CJavaEventManager* manager = eventManager(); ok && manager) ok = manager->runMenuItemDefaultAction(item->getCommand());
  frame.end(ok);
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_MenuItem_getName__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return textOf(frame, itemOf(env, self), [](CUI_MenuItem* i) { return i->getName(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setName__Ljava_lang_String_2(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jstring name) {
  CNativeCall frame(env);
  CXString text;
  // A name that can't be read ends up as a null item, so it takes the same path through
  // callOnUIThread as a missing peer.
  CUI_MenuItem* item = textArgument(env, name, &text) ? itemOf(env, self) : nullptr;
  // The 0 and the unnamed int& only fill the result slot, as this native returns nothing. The
  // lambda holds text by reference, so it has to finish before this function returns.
  callOnUIThread(frame, item, 0, [&](CUI_MenuItem* i, int&) {
    i->setName(text);
    // Reported after the change and inside the same lambda, so both happen in one visit to the
    // user-interface thread.
    menusChanged(false);
    return true;
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuItem_getCommand__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  // The typed zero sets the result type that the lambda's reference must match. The comma stores
  // the number and then returns true for success.
  return callOnUIThread(frame, itemOf(env, self), jint{0},
                [](CUI_MenuItem* i, jint& c) { return c = static_cast<jint>(i->getCommand()), true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setEnabled__Z(JNIEnv* env, jobject self,
                                                                                 jboolean flag) {
  CNativeCall frame(env);
  callOnUIThread(frame, itemOf(env, self), 0, [&](CUI_MenuItem* i, int&) {
    // A jboolean is an 8-bit number, so the comparison takes every nonzero value as true.
    i->setEnabled(flag != JNI_FALSE);
    menusChanged(false);
    return true;
  });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_MenuItem_getActionCommand__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return textOf(frame, itemOf(env, self), [](CUI_MenuItem* i) { return i->getActionCommand(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setActionCommand__Ljava_lang_String_2(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jstring action) {
  CNativeCall frame(env);
  CXString text;
  CUI_MenuItem* item = textArgument(env, action, &text) ? itemOf(env, self) : nullptr;
  // Unlike setName, setEnabled and setShortcut, this setter does not call menusChanged.
  callOnUIThread(frame, item, 0, [&](CUI_MenuItem* i, int&) { return i->setActionCommand(text), true; });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_MenuItem_isEnabled__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  // JNI_FALSE is a plain int macro. Without the jboolean around it the template would deduce int,
  // which the lambda's jboolean& can't bind to.
  return callOnUIThread(frame, itemOf(env, self), jboolean{JNI_FALSE},
                [](CUI_MenuItem* i, jboolean& on) { return on = i->isEnabled() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_useCustomActionHandler__Z(JNIEnv* env, jobject self,
                                                                                             jboolean flag) {
  CNativeCall frame(env);
  CUI_MenuItem* item = itemOf(env, self);
  CJavaEventManager* manager = eventManager();
  long ok = item != nullptr;
  if (ok && manager) {
    long command = 0;
    // The number is fetched on the user-interface thread, while the listener is set on the calling
    // thread, between the two visits.
    onUIThread([&] { return command = item->getCommand(), 1L; });
    // A number the sets refuse fails the native.
    ok = manager->setMenuItemListener(command, flag ? 1 : 0);
    // A plug-in's own item carries the plug-in mark while nobody handles it.
    if (ok) onUIThread([&] {
        // For a plug-in's own item, flag true clears the mark and flag false sets it again, as
        // initItem left it. Other items keep the mark they have.
        if (item->m_ownState) item->setIsZAB(!flag);
        return 1L;
      });
  }
  frame.end(ok);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_MenuItem_isSeparator__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, itemOf(env, self), jboolean{JNI_FALSE},
                [](CUI_MenuItem* i, jboolean& on) { return on = i->isSeparator() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_MenuItem_hasSubMenu__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, itemOf(env, self), jboolean{JNI_FALSE},
                [](CUI_MenuItem* i, jboolean& on) { return on = i->hasSubMenu() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_MenuItem_isEqual__Lcom_orvik_quorvel_ui_MenuItem_2(JNIEnv* env, jobject self, jobject other) {
  // Two Java objects may share one peer, so the pointers are compared first and equals is asked
  // only for different items.
  return peersEqual<JQuorvelMenuItem, CUI_MenuItem>(env, self, other,
                                                    [](CUI_MenuItem* a, CUI_MenuItem* b) { return a == b || a->equals(b); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuItem_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JQuorvelMenuItem, CUI_MenuItem>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuItem_getParent__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  CUI_MenuItem* item = itemOf(env, self);
  if (!item) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(frame, false, "ui/Menu", [&] { return item->getParentMenu(); });
}

extern "C" JNIEXPORT jchar JNICALL Java_com_orvik_quorvel_ui_MenuItem_getShortcut__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  // Going through unsigned char keeps the upper half of the byte range positive: where char is
  // signed, 0xE9 would otherwise widen to 0xFFE9 instead of 0x00E9.
  return callOnUIThread(frame, itemOf(env, self), jchar{0},
                [](CUI_MenuItem* i, jchar& c) { return c = static_cast<jchar>(static_cast<unsigned char>(i->m_shortcut)), true; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuItem_getShortcutModifier__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, itemOf(env, self), jint{0},
                [](CUI_MenuItem* i, jint& m) { return m = static_cast<jint>(i->m_modifiers), true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setShortcut__CI(JNIEnv* env, jobject self, jchar key,
                                                                                   jint modifiers) {
  CNativeCall frame(env);
  // The low 8 bits of the character; the framework makes a to z upper case.
  const char low = static_cast<char>(key & 0xFF);
  callOnUIThread(frame, itemOf(env, self), 0, [&](CUI_MenuItem* i, int&) {
    // An ordinary key such as k (0x6B) passes whole, while a character above 0xFF keeps just its
    // bottom byte: U+0142 arrives as 0x42, the letter B. The modifiers go on as Java gave them.
    i->setCmdModifier(low, modifiers);
    menusChanged(false);
    return true;
  });
}
