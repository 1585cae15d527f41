// The natives of com/orvik/quorvel/ui/MenuBar: the application's menu bar
// and its menus (menu_natives.h).
#include <new>

#include "application/java/natives/native_call.h"
#include "application/java/natives/ui/menu_natives.h"
#include "platform/orvik/interface_ptr.h"

using namespace menunatives;

// A change of the menu bar's menus on the user-interface thread (opcodes 0-3).
class CQuorvelMenuBarAction : public CThreadAction {
 public:
  CQuorvelMenuBarAction(long opcode, CUI_MenuBar* bar, CUI_Menu* menu, long id, long index)
      : CThreadAction(1, 0), m_opcode(opcode), m_bar(bar), m_menu(menu), m_id(id), m_index(index) {}
  long doAction() override {
    if (!m_bar) return 0;
    long done = 0;
    switch (m_opcode) {
      case 0: done = m_bar->removeMenuByID(m_id); break;
      case 1: done = m_bar->removeMenuAt(m_index); break;
      case 2: done = m_bar->removeMenu(m_menu.get()); break;
      case 3:
        // A menu is on the bar once, and a sub menu is not one of the bar's.
        done = m_menu && !m_menu->isSubMenu() && !m_bar->getMenuByID(m_menu->getID()) ? (m_bar->addMenu(m_index, m_menu.get()), 1) : 0;
        break;
      default: return 0;
    }
    if (done) menusChanged();
    return done;
  }
  long run() { return cthIsMainThread() ? doAction() : executeInMainThreadInternal(nullptr, 0); }

 private:
  long m_opcode;
  // References of the action's own, held while it waits for its turn.
  CInterfacePtr<CUI_MenuBar> m_bar;
  CInterfacePtr<CUI_Menu> m_menu;
  long m_id;
  long m_index;
};

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_finalizeNative__(JNIEnv* env, jobject self) {
  finalizeWrapperPeer<JQuorvelMenuBar>(env, self);
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuBar_countMenus__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, barOf(env, self), jint{0}, [](CUI_MenuBar* b, jint& n) { return n = static_cast<jint>(b->countMenus()), true; });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getMenu__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(frame, true, "ui/Menu", [&] { return bar->getMenu(index); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getMenu1__Ljava_lang_String_2(JNIEnv* env,
                                                                                                  jobject self,
                                                                                                  jstring name) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  CXString text;
  if (!bar || !textArgument(env, name, &text)) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(frame, true, "ui/Menu", [&] { return bar->getMenu(text); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getMenuByID__I(JNIEnv* env, jobject self, jint id) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(frame, true, "ui/Menu", [&] { return bar->getMenuByID(id); });
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_addMenu__ILcom_orvik_quorvel_ui_Menu_2(JNIEnv* env,
                                                                                                        jobject self,
                                                                                                        jint index,
                                                                                                        jobject javaMenu) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  CUI_Menu* menu = bar ? menuOf(env, javaMenu) : nullptr;
  frame.end(bar && menu && CQuorvelMenuBarAction(3, bar, menu, 0, index).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_removeMenu__Lcom_orvik_quorvel_ui_Menu_2(JNIEnv* env,
                                                                                                          jobject self,
                                                                                                          jobject javaMenu) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  CUI_Menu* menu = bar ? menuOf(env, javaMenu) : nullptr;
  frame.end(bar && menu && CQuorvelMenuBarAction(2, bar, menu, 0, 0).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_removeMenuAt__I(JNIEnv* env, jobject self, jint index) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  frame.end(bar && CQuorvelMenuBarAction(1, bar, nullptr, 0, index).run());
}

extern "C" JNIEXPORT void JNICALL Java_com_orvik_quorvel_ui_MenuBar_removeMenuByID__I(JNIEnv* env, jobject self, jint id) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  frame.end(bar && CQuorvelMenuBarAction(0, bar, nullptr, id, 0).run());
}

extern "C" JNIEXPORT jboolean JNICALL
Java_com_orvik_quorvel_ui_MenuBar_isEqual__Lcom_orvik_quorvel_ui_MenuBar_2(JNIEnv* env, jobject self, jobject other) {
  return peersEqual<JQuorvelMenuBar, CUI_MenuBar>(env, self, other, [](CUI_MenuBar* a, CUI_MenuBar* b) { return a->equals(b); });
}

extern "C" JNIEXPORT jint JNICALL Java_com_orvik_quorvel_ui_MenuBar_hashCode__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  return callOnUIThread(frame, barOf(env, self), jint{0}, [](CUI_MenuBar* b, jint& h) { return h = static_cast<jint>(b->hashCode()), true; });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_getParent__(JNIEnv* env, jobject self) {
  CNativeCall frame(env);
  jobject out = barOf(env, self) ? newJavaApplicationObject(env) : nullptr;
  frame.end(out != nullptr);
  return out;
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_findMenu__I(JNIEnv* env, jobject self, jint id) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenu, CUI_Menu>(frame, false, "ui/Menu", [&] { return bar->getMenuAndSubMenuByID(id); });
}

extern "C" JNIEXPORT jobject JNICALL Java_com_orvik_quorvel_ui_MenuBar_findMenuItem__I(JNIEnv* env, jobject self,
                                                                                     jint command) {
  CNativeCall frame(env);
  CUI_MenuBar* bar = barOf(env, self);
  if (!bar) return frame.end(0), nullptr;
  return wrapFound<JQuorvelMenuItem, CUI_MenuItem>(frame, false, "ui/MenuItem",
                                                   [&] { return bar->getMenuItemByCommand(command); });
}
