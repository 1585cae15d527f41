#pragma once
// What the natives of com/orvik/quorvel/ui/MenuBar, ui/Menu and ui/MenuItem
// share (JMenuBar.cpp, JMenu.cpp, JMenuItem.cpp): the framework objects
// behind their Java objects, the user-interface thread's work on them, and
// the platform's menu bar made anew after a change.
//
// Every native that reads or changes a menu does so on the user-interface
// thread (the menus are that thread's): on it at once, from any other thread
// through a hand-over the native waits for. The operation's result decides the
// native's, alike on every thread. After a change the platform's menu bar and
// the shortcuts are made anew from the framework's menus.

#include <new>

#include "application/base/start_state.h"
#include "application/java/java_event_manager.h"
#include "application/java/java_wrapper.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/ui_thread.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"

namespace menunatives {

constexpr const char* kSource = "JQuorvelMenu";

// The framework's menus changed: the shortcuts follow, and the platform's bar
// is made anew (its menus or items came or went, or a menu changed) or only
// takes the items' names and states (which an open menu may do).
inline void menusChanged(bool structure = true) {
  if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->rebuildAccelerators();
  if (structure) cpRefreshNativeMenuBar();
  else CP_M_Commander::UpdateMenus();
}

inline CUI_Menu* menuOf(JNIEnv* env, jobject o) { return wrappedObject<JQuorvelMenu, CUI_Menu>(env, o); }
inline CUI_MenuItem* itemOf(JNIEnv* env, jobject o) { return wrappedObject<JQuorvelMenuItem, CUI_MenuItem>(env, o); }
inline CUI_MenuBar* barOf(JNIEnv* env, jobject o) { return wrappedObject<JQuorvelMenuBar, CUI_MenuBar>(env, o); }

inline CJavaEventManager* eventManager() { return getApplicationHost() ? javaEventManager() : nullptr; }

// The text a framework object gives, read on the user-interface thread.
template <class T, class Read>
jstring textOf(CNativeCall& frame, T* object, Read&& read) {
  CXString text;
  long ok = object && onUIThread([&] {
    text = read(object);
    return 1L;
  });
  jstring out = nullptr;
  if (ok) ok = to_jstring(frame.env(), text, &out);
  frame.end(ok);
  return out;
}

// A framework object found on the user-interface thread (with a count for the
// native), wrapped in a new Java object. Without one: failure for a get, null
// with success for a find.
template <class Wrapper, class Object, class Find>
jobject wrapFound(CNativeCall& frame, bool found, const char* className, Find&& find) {
  CInterfacePtr<Object> object;
  const long asked = onUIThread([&] {
    object = CInterfacePtr<Object>(find());  // a reference for the native
    return 1L;
  });
  jobject out = object ? newJavaPeer<Wrapper>(frame.env(), className, object.get()) : nullptr;
  frame.end(asked && (object ? out != nullptr : !found));
  return out;
}

// A text argument; 0 (with the conversion's report) when it is not one.
inline long textArgument(JNIEnv* env, jstring text, CXString* out) { return text && to_CXString(env, text, out); }

}  // namespace menunatives
