// The natives of com/orvik/quorvel/ui/MenuBar, ui/Menu and ui/MenuItem: the
// application's menu bar, its menus and items, and the menus, sub menus,
// separators and items plug-ins make of their own.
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
#include "application/java/quorvel_application.h"
#include "application/java/ui_thread.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"

namespace {

constexpr const char* kSource = "JQuorvelMenu";

// The framework's menus changed: the shortcuts follow, and the platform's bar
// is made anew (its menus or items came or went, or a menu changed) or only
// takes the items' names and states (which an open menu may do).
void menusChanged(bool structure = true) {
  if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->rebuildAccelerators();
  if (structure) cpRefreshNativeMenuBar();
  else CP_M_Commander::UpdateMenus();
}

}  // namespace

// A change of a menu's items on the user-interface thread (opcodes 0-5).
class CQuorvelMenuAction : public CThreadAction {
 public:
  CQuorvelMenuAction(long opcode, CUI_Menu* menu, long index, CUI_MenuItem* item = nullptr, CUI_Menu* subMenu = nullptr,
                     long value = 0)
      : CThreadAction(1, 0), m_opcode(opcode), m_menu(menu), m_subMenu(subMenu), m_index(index), m_item(item), m_value(value) {
    if (m_menu) m_menu->AddRef();
    if (m_subMenu) m_subMenu->AddRef();
    if (m_item) m_item->AddRef();
  }
  ~CQuorvelMenuAction() override {
    if (m_item) m_item->Release();
    if (m_subMenu) m_subMenu->Release();
    if (m_menu) m_menu->Release();
  }
  // The framework's result: 0 when the change was refused.
  long doAction() override {
    if (!m_menu) return 0;
    long done = 0;
    switch (m_opcode) {
      case 0: done = m_item && !m_item->getParentMenu() ? (m_menu->addMenuItem(m_index, m_item), 1) : 0; break;
      case 1: done = m_menu->addSeparator(m_index) != nullptr; break;
      case 2: done = m_menu->addSubMenu(m_index, m_value, m_subMenu) != nullptr; break;
      case 3: done = m_menu->removeMenuItem(m_item); break;
      case 4: done = m_menu->removeMenuItemAt(m_index); break;
      case 5: done = m_menu->removeMenuItemByID(m_value); break;
      default: return 0;
    }
    if (done) menusChanged();
    return done;
  }
  long run() { return cthIsMainThread() ? doAction() : executeInMainThreadInternal(nullptr, 0); }

 private:
  long m_opcode;
  CUI_Menu* m_menu;
  CUI_Menu* m_subMenu;
  long m_index;
  CUI_MenuItem* m_item;
  long m_value;
};

// A change of the menu bar's menus on the user-interface thread (opcodes 0-3).
class CQuorvelMenuBarAction : public CThreadAction {
 public:
  CQuorvelMenuBarAction(long opcode, CUI_MenuBar* bar, CUI_Menu* menu, long id, long index)
      : CThreadAction(1, 0), m_opcode(opcode), m_bar(bar), m_menu(menu), m_id(id), m_index(index) {
    if (m_bar) m_bar->AddRef();
    if (m_menu) m_menu->AddRef();
  }
  ~CQuorvelMenuBarAction() override {
    if (m_menu) m_menu->Release();
    if (m_bar) m_bar->Release();
  }
  long doAction() override {
    if (!m_bar) return 0;
    long done = 0;
    switch (m_opcode) {
      case 0: done = m_bar->removeMenuByID(m_id); break;
      case 1: done = m_bar->removeMenuAt(m_index); break;
      case 2: done = m_bar->removeMenu(m_menu); break;
      case 3:
        // A menu is on the bar once, and a sub menu is not one of the bar's.
        done = m_menu && !m_menu->isSubMenu() && !m_bar->getMenuByID(m_menu->getID()) ? (m_bar->addMenu(m_index, m_menu), 1) : 0;
        break;
      default: return 0;
    }
    if (done) menusChanged();
    return done;
  }
  long run() { return cthIsMainThread() ? doAction() : executeInMainThreadInternal(nullptr, 0); }

 private:
  long m_opcode;
  CUI_MenuBar* m_bar;
  CUI_Menu* m_menu;
  long m_id;
  long m_index;
};

namespace {

CUI_Menu* menuOf(JNIEnv* env, jobject o) { return wrappedObject<JQuorvelMenu, CUI_Menu>(env, o); }
CUI_MenuItem* itemOf(JNIEnv* env, jobject o) { return wrappedObject<JQuorvelMenuItem, CUI_MenuItem>(env, o); }
CUI_MenuBar* barOf(JNIEnv* env, jobject o) { return wrappedObject<JQuorvelMenuBar, CUI_MenuBar>(env, o); }

CJavaEventManager* eventManager() { return getApplicationHost() ? javaEventManager() : nullptr; }

// A native over the peer's object: `work(object, result)` runs on the
// user-interface thread and gives the operation's result.
template <class T, class R, class Work>
R onPeer(JNIEnv* env, T* object, R empty, Work&& work) {
  R result = empty;
  const long ok = object && onUIThread([&] { return work(object, result) ? 1L : 0L; });
  endNativeCall(ok, env, 0, 0);
  return ok ? result : empty;
}

// The text a framework object gives, read on the user-interface thread.
template <class T, class Read>
jstring textOf(JNIEnv* env, T* object, Read&& read) {
  CXString text;
  long ok = object && onUIThread([&] {
    text = read(object);
    return 1L;
  });
  jstring out = nullptr;
  if (ok) ok = to_jstring(env, text, &out);
  endNativeCall(ok, env, 0, 0);
  return out;
}

// A framework object found on the user-interface thread (with a count for the
// native), wrapped in a new Java object. Without one: failure for a get, null
// with success for a find.
template <class Wrapper, class Object, class Find>
jobject wrapFound(JNIEnv* env, bool found, const char* className, Find&& find) {
  Object* object = nullptr;
  const long asked = onUIThread([&] {
    object = find();
    if (object) object->AddRef();
    return 1L;
  });
  jobject out = object ? newJavaPeer<Wrapper>(env, className, object) : nullptr;
  if (object) object->Release();
  endNativeCall(asked && (object ? out != nullptr : !found), env, 0, 0);
  return out;
}

// A text argument; 0 (with the conversion's report) when it is not one.
long textArgument(JNIEnv* env, jstring text, CXString* out) { return text && to_CXString(env, text, out); }

}  // namespace

// ---- ui/Application ----

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Application_getMenuBar__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  JQuorvelApplication* app = nullptr;
  CUI_MenuBar* bar = getNativeObject(env, self, &app, 0) && app && app->object() ? CUI_MenuBar::Instance() : nullptr;
  jobject out = bar ? newJavaPeer<JQuorvelMenuBar>(env, "ui/MenuBar", bar) : nullptr;
  endNativeCall(out != nullptr, env, 0, 0);
  return out;
}

// ---- ui/Menu ----

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_initNative__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                              jstring name) {
  beginNativeCall(0, 0);
  CXString text;
  long ok = textArgument(env, name, &text);
  if (ok) {
    auto* menu = new (std::nothrow) CUI_Menu;
    if (!menu) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      ok = 0;
    } else {
      menu->initialize(CUI_Menu::getNextMenuID(), text, 0);
      ok = attachNewPeer<JQuorvelMenu>(env, self, menu, kSource);
      menu->Release();  // the peer's count keeps it, or it goes
    }
  }
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenu>(env, self);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Menu_countMenuItems__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, menuOf(env, self), jint{0}, [](CUI_Menu* m, jint& n) { return n = static_cast<jint>(m->countMenuItems()), true; });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_getMenuItem__I(JNIEnv* env, jobject self, jint index) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(env, true, "ui/MenuItem", [&] { return menu->getMenuItem(index); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_getMenuItem1__Ljava_lang_String_2(JNIEnv* env,
                                                                                                   jobject self,
                                                                                                   jstring name) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  CXString text;
  if (!menu || !textArgument(env, name, &text)) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(env, true, "ui/MenuItem", [&] { return menu->getMenuItem(text); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_getMenuItemByID__I(JNIEnv* env, jobject self, jint id) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(env, true, "ui/MenuItem", [&] { return menu->getMenuItemByID(id); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_Menu_getName__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return textOf(env, menuOf(env, self), [](CUI_Menu* m) { return m->getName(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_setName__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                           jstring name) {
  beginNativeCall(0, 0);
  CXString text;
  CUI_Menu* menu = textArgument(env, name, &text) ? menuOf(env, self) : nullptr;
  onPeer(env, menu, 0, [&](CUI_Menu* m, int&) {
    m->setName(text);
    menusChanged();
    return true;
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Menu_getID__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, menuOf(env, self), jint{0}, [](CUI_Menu* m, jint& id) { return id = static_cast<jint>(m->getID()), true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_addMenuItem__ILcom_orvik_quorvel_ui_MenuItem_2(
    JNIEnv* env, jobject self, jint index, jobject javaItem) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  CUI_MenuItem* item = menu ? itemOf(env, javaItem) : nullptr;
  long ok = menu && item;
  if (ok) ok = CQuorvelMenuAction(0, menu, index, item).run();
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_removeMenuItem__Lcom_orvik_quorvel_ui_MenuItem_2(
    JNIEnv* env, jobject self, jobject javaItem) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  CUI_MenuItem* item = menu ? itemOf(env, javaItem) : nullptr;
  long ok = menu && item;
  if (ok) ok = CQuorvelMenuAction(3, menu, 0, item).run();
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_removeMenuItemAt__I(JNIEnv* env, jobject self, jint index) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  endNativeCall(menu && CQuorvelMenuAction(4, menu, index).run(), env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_removeMenuItemByID__I(JNIEnv* env, jobject self, jint id) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  endNativeCall(menu && CQuorvelMenuAction(5, menu, 0, nullptr, nullptr, id).run(), env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_setEnabled__Z(JNIEnv* env, jobject self, jboolean flag) {
  beginNativeCall(0, 0);
  onPeer(env, menuOf(env, self), 0, [&](CUI_Menu* m, int&) {
    m->setEnabled(flag != JNI_FALSE);
    menusChanged();
    return true;
  });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_Menu_isEnabled__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, menuOf(env, self), jboolean{JNI_FALSE},
                [](CUI_Menu* m, jboolean& on) { return on = m->isEnabled() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_addSeparator__I(JNIEnv* env, jobject self, jint index) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  endNativeCall(menu && CQuorvelMenuAction(1, menu, index).run(), env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_addSubMenu__ILcom_orvik_quorvel_ui_Menu_2(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jint index,
                                                                                                        jobject javaSub) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  CUI_Menu* sub = menu ? menuOf(env, javaSub) : nullptr;
  long ok = menu && sub;
  // The entry that opens the sub menu is a plug-in's item, numbered from their counter.
  if (ok) ok = CQuorvelMenuAction(2, menu, index, nullptr, sub, CUI_MenuItem::getNextMenuItemID()).run();
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_Menu_isEqual__Lcom_orvik_quorvel_ui_Menu_2(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jobject other) {
  return peersEqual<JQuorvelMenu, CUI_Menu>(env, self, other, [](CUI_Menu* a, CUI_Menu* b) { return a->equals(b); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Menu_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JQuorvelMenu, CUI_Menu>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_getParent__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return endNativeCall(0, env, 0, 0), nullptr;
  CUI_MenuItem* parent = nullptr;
  bool sub = false;
  onUIThread([&] {
    sub = menu->isSubMenu();
    if ((parent = menu->m_parentItem)) parent->AddRef();
    return 1L;
  });
  jobject out = nullptr;
  long ok = 1;
  if (!sub) {
    // A menu of the bar, or one on none yet: the bar is its parent.
    CUI_MenuBar* bar = CUI_MenuBar::Instance();
    out = bar ? newJavaPeer<JQuorvelMenuBar>(env, "ui/MenuBar", bar) : nullptr;
    ok = out != nullptr;
  } else if (parent) {
    out = newJavaPeer<JQuorvelMenuItem>(env, "ui/MenuItem", parent);
    ok = out != nullptr;
  }
  if (parent) parent->Release();
  endNativeCall(ok, env, 0, 0);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_findMenuItem__I(JNIEnv* env, jobject self,
                                                                                  jint command) {
  beginNativeCall(0, 0);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(env, false, "ui/MenuItem",
                                                   [&] { return menu->getMenuItemByCommand(command); });
}

// ---- ui/MenuBar ----

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenuBar>(env, self);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuBar_countMenus__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, barOf(env, self), jint{0}, [](CUI_MenuBar* b, jint& n) { return n = static_cast<jint>(b->countMenus()), true; });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getMenu__I(JNIEnv* env, jobject self, jint index) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(env, true, "ui/Menu", [&] { return bar->getMenu(index); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getMenu1__Ljava_lang_String_2(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jstring name) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  CXString text;
  if (!bar || !textArgument(env, name, &text)) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(env, true, "ui/Menu", [&] { return bar->getMenu(text); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getMenuByID__I(JNIEnv* env, jobject self, jint id) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(env, true, "ui/Menu", [&] { return bar->getMenuByID(id); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_addMenu__ILcom_orvik_quorvel_ui_Menu_2(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jint index,
                                                                                                        jobject javaMenu) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  CUI_Menu* menu = bar ? menuOf(env, javaMenu) : nullptr;
  endNativeCall(bar && menu && CQuorvelMenuBarAction(3, bar, menu, 0, index).run(), env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_removeMenu__Lcom_orvik_quorvel_ui_Menu_2(JNIEnv* env,
                                                                                                          jobject self,
                                                                                                          jobject javaMenu) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  CUI_Menu* menu = bar ? menuOf(env, javaMenu) : nullptr;
  endNativeCall(bar && menu && CQuorvelMenuBarAction(2, bar, menu, 0, 0).run(), env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_removeMenuAt__I(JNIEnv* env, jobject self, jint index) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  endNativeCall(bar && CQuorvelMenuBarAction(1, bar, nullptr, 0, index).run(), env, 0, 0);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_removeMenuByID__I(JNIEnv* env, jobject self, jint id) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  endNativeCall(bar && CQuorvelMenuBarAction(0, bar, nullptr, id, 0).run(), env, 0, 0);
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_MenuBar_isEqual__Lcom_orvik_quorvel_ui_MenuBar_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<JQuorvelMenuBar, CUI_MenuBar>(env, self, other, [](CUI_MenuBar* a, CUI_MenuBar* b) { return a->equals(b); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuBar_hashCode__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, barOf(env, self), jint{0}, [](CUI_MenuBar* b, jint& h) { return h = static_cast<jint>(b->hashCode()), true; });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getParent__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  jobject out = barOf(env, self) ? newJavaApplicationObject(env) : nullptr;
  endNativeCall(out != nullptr, env, 0, 0);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_findMenu__I(JNIEnv* env, jobject self, jint id) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(env, false, "ui/Menu", [&] { return bar->getMenuAndSubMenuByID(id); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_findMenuItem__I(JNIEnv* env, jobject self,
                                                                                     jint command) {
  beginNativeCall(0, 0);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(env, false, "ui/MenuItem",
                                                   [&] { return bar->getMenuItemByCommand(command); });
}

// ---- ui/MenuItem ----

namespace {

// A new item of a plug-in as the Java object's peer: marked as a plug-in's,
// keeping its own state, numbered from the plug-ins' counter (a separator has
// no number).
void initItem(JNIEnv* env, jobject self, const CXString* name) {
  auto* item = new (std::nothrow) CUI_MenuItem;
  long ok = item != nullptr;
  if (!ok) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
  } else {
    if (name) item->initialize(CUI_MenuItem::getNextMenuItemID(), *name);
    else item->initialize();
    item->setIsZAB(true);
    item->m_ownState = true;
    ok = attachNewPeer<JQuorvelMenuItem>(env, self, item, kSource);
    item->Release();
  }
  endNativeCall(ok, env, 0, 0);
}

}  // namespace

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_initNative__Ljava_lang_String_2(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jstring name) {
  beginNativeCall(0, 0);
  CXString text;
  if (!textArgument(env, name, &text)) return (void)endNativeCall(0, env, 0, 0);
  initItem(env, self, &text);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_initNativeSep__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  initItem(env, self, nullptr);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenuItem>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuItem_getMenu__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  if (!item) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(env, true, "ui/Menu", [&] { return item->getParentMenu(); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuItem_getSubMenu__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  if (!item) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(env, true, "ui/Menu", [&] { return item->getSubMenu(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_defaultActionHandler__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  long ok = item != nullptr;
  // Without an event manager there is nothing to hand back to.
  if (CJavaEventManager* manager = eventManager(); ok && manager) ok = manager->runMenuItemDefaultAction(item->getCommand());
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_MenuItem_getName__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return textOf(env, itemOf(env, self), [](CUI_MenuItem* i) { return i->getName(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setName__Ljava_lang_String_2(JNIEnv* env,
                                                                                               jobject self,
                                                                                               jstring name) {
  beginNativeCall(0, 0);
  CXString text;
  CUI_MenuItem* item = textArgument(env, name, &text) ? itemOf(env, self) : nullptr;
  onPeer(env, item, 0, [&](CUI_MenuItem* i, int&) {
    i->setName(text);
    menusChanged(false);
    return true;
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuItem_getCommand__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, itemOf(env, self), jint{0},
                [](CUI_MenuItem* i, jint& c) { return c = static_cast<jint>(i->getCommand()), true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setEnabled__Z(JNIEnv* env, jobject self,
                                                                                 jboolean flag) {
  beginNativeCall(0, 0);
  onPeer(env, itemOf(env, self), 0, [&](CUI_MenuItem* i, int&) {
    i->setEnabled(flag != JNI_FALSE);
    menusChanged(false);
    return true;
  });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_MenuItem_getActionCommand__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return textOf(env, itemOf(env, self), [](CUI_MenuItem* i) { return i->getActionCommand(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setActionCommand__Ljava_lang_String_2(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jstring action) {
  beginNativeCall(0, 0);
  CXString text;
  CUI_MenuItem* item = textArgument(env, action, &text) ? itemOf(env, self) : nullptr;
  onPeer(env, item, 0, [&](CUI_MenuItem* i, int&) { return i->setActionCommand(text), true; });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_MenuItem_isEnabled__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, itemOf(env, self), jboolean{JNI_FALSE},
                [](CUI_MenuItem* i, jboolean& on) { return on = i->isEnabled() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_useCustomActionHandler__Z(JNIEnv* env, jobject self,
                                                                                             jboolean flag) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  CJavaEventManager* manager = eventManager();
  long ok = item != nullptr;
  if (ok && manager) {
    long command = 0;
    onUIThread([&] { return command = item->getCommand(), 1L; });
    // A number the sets refuse fails the native.
    ok = manager->setMenuItemListener(command, flag ? 1 : 0);
    // A plug-in's own item carries the plug-in mark while nobody handles it.
    if (ok) onUIThread([&] {
        if (item->m_ownState) item->setIsZAB(!flag);
        return 1L;
      });
  }
  endNativeCall(ok, env, 0, 0);
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_MenuItem_isSeparator__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, itemOf(env, self), jboolean{JNI_FALSE},
                [](CUI_MenuItem* i, jboolean& on) { return on = i->isSeparator() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_MenuItem_hasSubMenu__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, itemOf(env, self), jboolean{JNI_FALSE},
                [](CUI_MenuItem* i, jboolean& on) { return on = i->hasSubMenu() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_MenuItem_isEqual__Lcom_orvik_quorvel_ui_MenuItem_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<JQuorvelMenuItem, CUI_MenuItem>(env, self, other,
                                                    [](CUI_MenuItem* a, CUI_MenuItem* b) { return a == b || a->equals(b); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuItem_hashCode__(JNIEnv* env, jobject self) {
  return peerHashCode<JQuorvelMenuItem, CUI_MenuItem>(env, self);
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuItem_getParent__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  CUI_MenuItem* item = itemOf(env, self);
  if (!item) return endNativeCall(0, env, 0, 0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(env, false, "ui/Menu", [&] { return item->getParentMenu(); });
}

extern "C" JNIEXPORT jchar JNICALL Java_com_orvik_quorvel_ui_MenuItem_getShortcut__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, itemOf(env, self), jchar{0},
                [](CUI_MenuItem* i, jchar& c) { return c = static_cast<jchar>(static_cast<unsigned char>(i->m_shortcut)), true; });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuItem_getShortcutModifier__(JNIEnv* env, jobject self) {
  beginNativeCall(0, 0);
  return onPeer(env, itemOf(env, self), jint{0},
                [](CUI_MenuItem* i, jint& m) { return m = static_cast<jint>(i->m_modifiers), true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuItem_setShortcut__CI(JNIEnv* env, jobject self, jchar key,
                                                                                   jint modifiers) {
  beginNativeCall(0, 0);
  // The low 8 bits of the character; the framework makes a to z upper case.
  const char low = static_cast<char>(key & 0xFF);
  onPeer(env, itemOf(env, self), 0, [&](CUI_MenuItem* i, int&) {
    i->setCmdModifier(low, modifiers);
    menusChanged(false);
    return true;
  });
}
