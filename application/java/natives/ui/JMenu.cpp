// The natives of com/orvik/quorvel/ui/Menu: the menus of the application's
// menu bar and the menus and sub menus plug-ins make of their own, and their
// items and separators (menu_natives.h).
#include <new>

#include "application/base/start_state.h"
#include "application/java/java_event_manager.h"
#include "application/java/java_wrapper.h"
#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/menu_natives.h"
#include "application/java/natives/ui/wrapper_natives.h"
#include "application/java/quorvel_application.h"
#include "application/java/ui_thread.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/java_bridge.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"

using namespace menunatives;

// A change of a menu's items on the user-interface thread (opcodes 0-5).
class CQuorvelMenuAction : public CThreadAction {
 public:
  CQuorvelMenuAction(long opcode, CUI_Menu* menu, long index, CUI_MenuItem* item = nullptr, CUI_Menu* subMenu = nullptr,
                     long value = 0)
      : CThreadAction(1, 0), m_opcode(opcode), m_menu(menu), m_subMenu(subMenu), m_index(index), m_item(item), m_value(value) {}
  // The framework's result: 0 when the change was refused.
  long doAction() override {
    if (!m_menu) return 0;
    long done = 0;
    switch (m_opcode) {
      case 0: done = m_item && !m_item->getParentMenu() ? (m_menu->addMenuItem(m_index, m_item.get()), 1) : 0; break;
      case 1: done = m_menu->addSeparator(m_index) != nullptr; break;
      case 2: done = m_menu->addSubMenu(m_index, m_value, m_subMenu.get()) != nullptr; break;
      case 3: done = m_menu->removeMenuItem(m_item.get()); break;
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
  // References of the action's own, held while it waits for its turn.
  CInterfacePtr<CUI_Menu> m_menu;
  CInterfacePtr<CUI_Menu> m_subMenu;
  long m_index;
  CInterfacePtr<CUI_MenuItem> m_item;
  long m_value;
};

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_initNative__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                              jstring name) {
  CNativeCall frame(env);
  CXString text;
  long ok = textArgument(env, name, &text);
  if (ok) {
    CInterfacePtr<CUI_Menu> menu;
    menu.attach(new (std::nothrow) CUI_Menu);  // the peer's count keeps it, or it goes
    if (!menu) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
      ok = 0;
    } else {
      menu->initialize(CUI_Menu::getNextMenuID(), text, 0);
      ok = attachNewPeer<JQuorvelMenu>(env, self, menu.get(), kSource);
    }
  }
  frame.end(ok);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenu>(env, self);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Menu_countMenuItems__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, menuOf(env, self), jint{0}, [](CUI_Menu* m, jint& n) { return n = static_cast<jint>(m->countMenuItems()), true; });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_getMenuItem__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(frame, true, "ui/MenuItem", [&] { return menu->getMenuItem(index); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_getMenuItem1__Ljava_lang_String_2(JNIEnv* env,
                                                                                                   jobject self,
                                                                                                   jstring name) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  CXString text;
  if (!menu || !textArgument(env, name, &text)) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(frame, true, "ui/MenuItem", [&] { return menu->getMenuItem(text); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_getMenuItemByID__I(JNIEnv* env, jobject self, jint id) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(frame, true, "ui/MenuItem", [&] { return menu->getMenuItemByID(id); });
}

extern "C" JNIEXPORT jstring JNICALL Java_com_orvik_quorvel_ui_Menu_getName__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return textOf(frame, menuOf(env, self), [](CUI_Menu* m) { return m->getName(); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_setName__Ljava_lang_String_2(JNIEnv* env, jobject self,
                                                                                           jstring name) {
  CNativeCall frame(env);
  CXString text;
  CUI_Menu* menu = textArgument(env, name, &text) ? menuOf(env, self) : nullptr;
  callOnUIThread(frame, menu, 0, [&](CUI_Menu* m, int&) {
    m->setName(text);
    menusChanged();
    return true;
  });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_Menu_getID__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, menuOf(env, self), jint{0}, [](CUI_Menu* m, jint& id) { return id = static_cast<jint>(m->getID()), true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_addMenuItem__ILcom_orvik_quorvel_ui_MenuItem_2(
    JNIEnv* env, jobject self, jint index, jobject javaItem) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  CUI_MenuItem* item = menu ? itemOf(env, javaItem) : nullptr;
  long ok = menu && item;
  if (ok) ok = CQuorvelMenuAction(0, menu, index, item).run();
  frame.end(ok);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_removeMenuItem__Lcom_orvik_quorvel_ui_MenuItem_2(
    JNIEnv* env, jobject self, jobject javaItem) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  CUI_MenuItem* item = menu ? itemOf(env, javaItem) : nullptr;
  long ok = menu && item;
  if (ok) ok = CQuorvelMenuAction(3, menu, 0, item).run();
  frame.end(ok);
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_removeMenuItemAt__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  frame.end(menu && CQuorvelMenuAction(4, menu, index).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_removeMenuItemByID__I(JNIEnv* env, jobject self, jint id) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  frame.end(menu && CQuorvelMenuAction(5, menu, 0, nullptr, nullptr, id).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_setEnabled__Z(JNIEnv* env, jobject self, jboolean flag) {
  CNativeCall frame(env);
  callOnUIThread(frame, menuOf(env, self), 0, [&](CUI_Menu* m, int&) {
    m->setEnabled(flag != JNI_FALSE);
    menusChanged();
    return true;
  });
}

extern "C" JNIEXPORT jboolean JNICALL Java_com_orvik_quorvel_ui_Menu_isEnabled__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, menuOf(env, self), jboolean{JNI_FALSE},
                [](CUI_Menu* m, jboolean& on) { return on = m->isEnabled() ? JNI_TRUE : JNI_FALSE, true; });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_addSeparator__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  frame.end(menu && CQuorvelMenuAction(1, menu, index).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_Menu_addSubMenu__ILcom_orvik_quorvel_ui_Menu_2(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jint index,
                                                                                                        jobject javaSub) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  CUI_Menu* sub = menu ? menuOf(env, javaSub) : nullptr;
  long ok = menu && sub;
  // The entry that opens the sub menu is a plug-in's item, numbered from their counter.
  if (ok) ok = CQuorvelMenuAction(2, menu, index, nullptr, sub, CUI_MenuItem::getNextMenuItemID()).run();
  frame.end(ok);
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
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return frame.end(0), nullptr;
  CInterfacePtr<CUI_MenuItem> parent;
  bool sub = false;
  onUIThread([&] {
    sub = menu->isSubMenu();
    parent = CInterfacePtr<CUI_MenuItem>(menu->m_parentItem);  // a reference for the native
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
    out = newJavaPeer<JQuorvelMenuItem>(env, "ui/MenuItem", parent.get());
    ok = out != nullptr;
  }
  frame.end(ok);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_Menu_findMenuItem__I(JNIEnv* env, jobject self,
                                                                                  jint command) {
  CNativeCall frame(env);
  CUI_Menu* menu = menuOf(env, self);
  if (!menu) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(frame, false, "ui/MenuItem",
                                                   [&] { return menu->getMenuItemByCommand(command); });
}
