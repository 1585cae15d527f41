#pragma once
// Menus: the framework's own menu objects (menu bar, menus, items), loaded from
// XML layouts and turned into the platform's menus by the menu layer. Items
// carry a command; UpdateMenuStatus along the command chain sets their state
// before a menu opens.
//
// Layout files (UTF-8):
//   <menubar>
//     <menu id="1" title="&amp;File">
//       <item id="101" title="&amp;Open..." command="101" key="O" modifiers="ctrl"/>
//       <separator/>
//       <menu id="2" title="Open &amp;Recent"> ... </menu>
//       <include file="Recent Menu"/>   (the <menu> of another layout file)
//     </menu>
//   </menubar>
// A menu file holds one <menu> as its root. Every menu and item has a number
// ("id"), unique in its file; an item's command is its id unless given.

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "platform/orvik/xstring.h"
#include "platform/win32/types.h"

class CUI_Menu;

// Modifier bits of a shortcut.
enum : long { kUI_ModControl = 1, kUI_ModShift = 2, kUI_ModAlt = 4 };

class CUI_MenuItem {
 public:
  CUI_MenuItem() = default;
  CUI_MenuItem(const CUI_MenuItem&) = delete;
  CUI_MenuItem& operator=(const CUI_MenuItem&) = delete;
  virtual ~CUI_MenuItem();

  void initialize(long id, const CXString& name);
  void initialize();  // a separator
  // Numbers for items made at run time (shared with plug-in toolbar buttons).
  static long getNextMenuItemID();

  long AddRef() { return ++m_refCount; }
  long Release();

  CUI_Menu* getParentMenu() const { return m_parentMenu; }
  CUI_Menu* getSubMenu() const { return m_subMenu; }
  bool hasSubMenu() const { return m_subMenu != nullptr; }
  void setSubMenu(CUI_Menu* menu);  // takes a reference
  long getID() const { return m_id; }
  const CXString& getName() const { return m_name; }
  void setName(const CXString& name) { m_name = name; }
  long getCommand() const { return m_command; }
  void setCommand(long command) { m_command = command; }
  bool isEnabled() const { return m_enabled; }
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isChecked() const { return m_checked; }
  void setChecked(bool checked) { m_checked = checked; }
  const CXString& getActionCommand() const { return m_actionCommand; }
  void setActionCommand(const CXString& action) { m_actionCommand = action; }
  bool isSeparator() const { return m_separator; }
  // Shortcut: a character (upper case letter or digit) and kUI_Mod… bits.
  void setCmdModifier(char key, long modifiers);
  bool isZAB() const { return m_isZAB; }
  void setIsZAB(bool zab) { m_isZAB = zab; }
  bool equals(const CUI_MenuItem* other) const { return other && other->m_id == m_id && other->m_command == m_command; }
  long hashCode() const { return m_id * 31 + m_command; }

  // Public fields, as the framework keeps them.
  std::atomic<long> m_refCount{1};
  CUI_Menu* m_parentMenu = nullptr;
  char m_shortcut = 0;
  long m_modifiers = 0;
  bool m_isZAB = false;
  // The item keeps the enabled state its maker gives it (a plug-in's item):
  // the command chain neither sets it nor answers for its command.
  bool m_ownState = false;

 private:
  long m_id = 0;
  long m_command = 0;
  CXString m_name;
  CXString m_actionCommand;
  bool m_enabled = true;
  bool m_checked = false;
  bool m_separator = false;
  CUI_Menu* m_subMenu = nullptr;
};

class CUI_Menu {
 public:
  CUI_Menu() = default;
  CUI_Menu(const CUI_Menu&) = delete;
  CUI_Menu& operator=(const CUI_Menu&) = delete;
  virtual ~CUI_Menu();

  void initialize(long id, const CXString& name, long reserved = 0);
  static long getNextMenuID();

  long AddRef() { return ++m_refCount; }
  long Release();

  long getID() const { return m_id; }
  const CXString& getName() const { return m_name; }
  void setName(const CXString& name) { m_name = name; }
  long countMenuItems() const { return static_cast<long>(m_items.size()); }
  CUI_MenuItem* getMenuItem(long index) const;
  CUI_MenuItem* getMenuItem(const CXString& name) const;  // by its text without '&'
  CUI_MenuItem* getMenuItemByID(long id) const;          // this menu only
  CUI_MenuItem* getMenuItemByCommand(long command) const;  // sub-menus too
  // Inserts at `index` (-1 or past the end = append); takes a reference.
  void addMenuItem(long index, CUI_MenuItem* item);
  CUI_MenuItem* addSeparator(long index);
  // A new item (numbered `itemID`, or a fresh number) opening `sub`.
  CUI_MenuItem* addSubMenu(long index, CUI_Menu* sub) { return addSubMenu(index, getNextMenuItemIDFor(), sub); }
  CUI_MenuItem* addSubMenu(long index, long itemID, CUI_Menu* sub);
  bool removeMenuItem(CUI_MenuItem* item);
  bool removeMenuItemAt(long index);
  bool removeMenuItemByID(long id);
  void setEnabled(bool enabled) { m_enabled = enabled; }
  bool isEnabled() const { return m_enabled; }
  bool isSubMenu() const { return m_parentItem != nullptr; }
  bool equals(const CUI_Menu* other) const { return other && other->m_id == m_id; }
  long hashCode() const { return m_id; }
  // Removes the items plug-ins added (and their sub-menus').
  void cleanZABItems();

  // Called before the menu opens (after the states were updated).
  using MenuOpenedCallback = void (*)(CUI_Menu* menu, void* context);
  void setMenuOpenedCallback(MenuOpenedCallback callback, void* context);
  void doMenuOpenedCallback();
  bool hasMenuOpenedCallback() const { return m_openedCallback != nullptr; }

  // Sets every item's state from the command chain (UpdateMenuStatus).
  void updateItemStates();

  std::atomic<long> m_refCount{1};
  CUI_MenuItem* m_parentItem = nullptr;

 private:
  static long getNextMenuItemIDFor() { return CUI_MenuItem::getNextMenuItemID(); }
  long m_id = 0;
  CXString m_name;
  bool m_enabled = true;
  std::vector<CUI_MenuItem*> m_items;
  MenuOpenedCallback m_openedCallback = nullptr;
  void* m_openedContext = nullptr;
};

// Shortcuts: (key, modifiers) → command.
class CUI_AcceleratorTable {
 public:
  struct Entry {
    UINT virtualKey;
    long modifiers;
    long command;
  };
  static CUI_AcceleratorTable& getAcceleratorTable();
  void add(UINT virtualKey, long modifiers, long command);
  void remove(long command);
  void clear() { m_entries.clear(); }
  // The command of a key with modifiers, 0 when none.
  long findCommand(UINT virtualKey, long modifiers) const;
  const std::vector<Entry>& entries() const { return m_entries; }
  // Adds the shortcuts of every item of `menu` and its sub-menus.
  void addFromMenu(const CUI_Menu* menu);

 private:
  std::vector<Entry> m_entries;
};

class CUI_MenuBar {
 public:
  CUI_MenuBar() = default;
  CUI_MenuBar(const CUI_MenuBar&) = delete;
  CUI_MenuBar& operator=(const CUI_MenuBar&) = delete;
  virtual ~CUI_MenuBar();

  // The application's menu bar (null before one is installed).
  static CUI_MenuBar* Instance() { return s_instance; }
  static void SetInstance(CUI_MenuBar* bar) { s_instance = bar; }

  virtual long AddRef() { return ++m_refCount; }
  virtual long Release();

  long countMenus() const { return static_cast<long>(m_menus.size()); }
  CUI_Menu* getMenu(long index) const;
  CUI_Menu* getMenu(const CXString& name) const;
  CUI_Menu* getMenuByID(long id) const;
  // Searches the menus and, below them, every sub-menu.
  CUI_Menu* getMenuAndSubMenuByID(long id) const;
  CUI_MenuItem* getMenuItemByCommand(long command) const;
  void addMenu(long index, CUI_Menu* menu);  // takes a reference
  bool removeMenu(CUI_Menu* menu);
  bool removeMenuAt(long index);
  bool removeMenuByID(long id);
  bool equals(const CUI_MenuBar* other) const { return other == this; }
  long hashCode() const { return static_cast<long>(m_menus.size()); }
  void cleanZABItems();
  // Context menus the bar keeps alive and updates like its own.
  void addContextMenu(CUI_Menu* menu);
  void removeContextMenu(CUI_Menu* menu);
  const std::vector<CUI_Menu*>& getContextMenus() const { return m_contextMenus; }
  // Sets the state of every item of every menu from the command chain.
  void updateAllItemStates();
  CUI_AcceleratorTable& accelerators() { return m_accelerators; }
  // The shortcuts made anew from the items of the menus, in menu order (after
  // menus or items came, went or changed their shortcut).
  void rebuildAccelerators();
  // The enabled state of the item of `command` that keeps its own state; 0
  // when no such item (sub-menus included) has the command.
  long ownStateOf(long command, bool* enabled) const;

 private:
  std::atomic<long> m_refCount{1};
  std::vector<CUI_Menu*> m_menus;
  std::vector<CUI_Menu*> m_contextMenus;
  CUI_AcceleratorTable m_accelerators;
  static CUI_MenuBar* s_instance;
};

// Loads a menu or menu bar layout by name (see above). Null when the layout is
// missing or malformed (uilLastLayoutError tells where).
CUI_Menu* loadMenuFromXML(const char* name, const char* resourcePath);
CUI_MenuBar* loadMenuBarFromXML(const char* name, const char* resourcePath);
// From text already read (for tools and tests); `fileName` names it in errors.
CUI_Menu* parseMenuFromXML(std::string_view text, const std::string& fileName, const char* resourcePath);
CUI_MenuBar* parseMenuBarFromXML(std::string_view text, const std::string& fileName, const char* resourcePath);

// The item of `command` in `menu` or its sub-menus.
CUI_MenuItem* findMenuItemByCommand(CUI_Menu* menu, long command);
CUI_MenuItem* findMenuItemByCommand(CUI_MenuBar* bar, long command);

// Strips the mnemonic marks ('&'; "&&" stays one '&') of a user interface text.
CXString StripUIString(const CXString& text);
// Strips the mnemonic marks and a shortcut part after a tab or in brackets at
// the end ("Open... [Ctrl+O]").
CXString StripBracketShortcutUIString(const CXString& text);
// Strips the marks the other platform's texts carry: a trailing "/X" shortcut
// and '&' mnemonics.
CXString StripMacUIString(const CXString& text);
// The position of the single '&' marking the mnemonic, -1 when none.
long uFindPositionOfSingleAmpersandPrefix(const CXString& text);
