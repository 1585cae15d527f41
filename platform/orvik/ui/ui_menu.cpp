/*
 * Keeps reference-counted trees of menus and items, has the command chain set their states, and
 * finds commands by shortcut. A bar holds menus, a menu holds items and an item may hold a
 * sub-menu; these downward links own a reference, while the links back up to parents are plain
 * pointers. Lookups and state updates walk down the tree recursively. States come from
 * CP_M_Commander::gCurrentTarget, which answers through an ItemEnabler made for the item.
 * Shortcuts are copied from the items into the bar's table, so items changed after addMenu call
 * for rebuildAccelerators. The text helpers at the end remove mnemonic and shortcut marks.
 */
#include "platform/orvik/ui/ui_menu.h"

#include <algorithm>

#include "platform/orvik/ui/ui_commander.h"

namespace {
// Both counters are atomic, so two threads asking at once get different numbers; the first item
// number handed out is 40000, the next 40001. Nothing here compares them with the ids a layout
// uses.
std::atomic<long> g_nextItemID{40000};
std::atomic<long> g_nextMenuID{30000};

// Sets one item from the command chain: disabled and unmarked unless the chain
// says otherwise; a text set by the chain replaces the layout's.
class ItemEnabler : public CP_M_MenuEnabler {
 public:
  // Borrows the item without a reference, so an enabler must not outlive it; updateItemStates
  // makes one on the stack for a single status call.
  explicit ItemEnabler(CUI_MenuItem* item) : m_item(item) {}
  void EnableItem(long) override { m_item->setEnabled(true); }
  void DisableItem(long) override { m_item->setEnabled(false); }
  void MarkItem(long, long kind, bool on) override {
    // Marks of other kinds are dropped, because an item only has a checked flag.
    if (kind == kCP_MarkCheck) m_item->setChecked(on);
  }
  void SetItemText(long, const CXString& text) override { m_item->setName(text); }

 private:
  CUI_MenuItem* m_item;
};
}  // namespace

// ---- CUI_MenuItem ----

CUI_MenuItem::~CUI_MenuItem() { setSubMenu(nullptr); }

void CUI_MenuItem::initialize(long id, const CXString& name) {
  m_id = id;
  m_command = id;
  m_name = name;
  m_separator = false;
}

// A separator has neither number nor text; searches test isSeparator first, so its zero id and
// command never match a request for 0.
void CUI_MenuItem::initialize() {
  m_id = 0;
  m_command = 0;
  m_name.setEmpty();
  m_separator = true;
}

long CUI_MenuItem::getNextMenuItemID() { return g_nextItemID++; }

// The count is copied to a local because the member is gone after the delete. Objects start with a
// count of 1 that belongs to whoever made them.
long CUI_MenuItem::Release() {
  const long left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

// The new menu gets its reference before the old one is released, so it survives even if the old
// menu's tree was all that kept it alive. Passing null just detaches the current sub-menu.
void CUI_MenuItem::setSubMenu(CUI_Menu* menu) {
  if (menu == m_subMenu) return;
  if (menu) menu->AddRef(), menu->m_parentItem = this;
  if (m_subMenu) {
    // The old menu may have been attached to another item since; its back link is cleared only
    // while it still points here.
    if (m_subMenu->m_parentItem == this) m_subMenu->m_parentItem = nullptr;
    m_subMenu->Release();
  }
  m_subMenu = menu;
}

// Letters are stored in upper case because Windows virtual key codes of letters and digits equal
// their upper case ASCII codes: 'o' becomes 'O' (0x4F), '7' stays as it is. addFromMenu relies on
// this.
void CUI_MenuItem::setCmdModifier(char key, long modifiers) {
  m_shortcut = (key >= 'a' && key <= 'z') ? static_cast<char>(key - 'a' + 'A') : key;
  m_modifiers = modifiers;
}

// ---- CUI_Menu ----

CUI_Menu::~CUI_Menu() {
  for (CUI_MenuItem* item : m_items) {
    // An item someone else still references outlives the menu, so its back pointer must go before
    // the release.
    item->m_parentMenu = nullptr;
    item->Release();
  }
}

void CUI_Menu::initialize(long id, const CXString& name, long) {
  m_id = id;
  m_name = name;
}

long CUI_Menu::getNextMenuID() { return g_nextMenuID++; }

long CUI_Menu::Release() {
  const long left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

CUI_MenuItem* CUI_Menu::getMenuItem(long index) const {
  return index >= 0 && index < countMenuItems() ? m_items[static_cast<size_t>(index)] : nullptr;
}

// Both sides are stripped, so "Save" and "&Save" find the same item. The comparison is
// case-sensitive and the first match wins.
CUI_MenuItem* CUI_Menu::getMenuItem(const CXString& name) const {
  const CXString wanted = StripUIString(name);
  for (CUI_MenuItem* item : m_items)
    if (!item->isSeparator() && StripUIString(item->getName()).str16() == wanted.str16()) return item;
  return nullptr;
}

CUI_MenuItem* CUI_Menu::getMenuItemByID(long id) const {
  for (CUI_MenuItem* item : m_items)
    if (!item->isSeparator() && item->getID() == id) return item;
  return nullptr;
}

// Depth-first in item order. An item that opens a sub-menu never matches itself, since its command
// is merely the id it was initialized with; only the items below it are asked.
CUI_MenuItem* CUI_Menu::getMenuItemByCommand(long command) const {
  for (CUI_MenuItem* item : m_items) {
    if (item->isSeparator()) continue;
    if (!item->hasSubMenu() && item->getCommand() == command) return item;
    if (item->hasSubMenu())
      if (CUI_MenuItem* found = item->getSubMenu()->getMenuItemByCommand(command)) return found;
  }
  return nullptr;
}

// The caller must hold its own reference: moving an item drops the old menu's reference before
// this menu takes one. The index counts after that removal, so moving the first of three items to
// index 2 of the same menu finds two left and appends.
void CUI_Menu::addMenuItem(long index, CUI_MenuItem* item) {
  if (!item) return;
  if (item->m_parentMenu) item->m_parentMenu->removeMenuItem(item);
  item->AddRef();
  item->m_parentMenu = this;
  if (index < 0 || index >= countMenuItems()) m_items.push_back(item);
  else m_items.insert(m_items.begin() + index, item);
}

CUI_MenuItem* CUI_Menu::addSeparator(long index) {
  auto* item = new CUI_MenuItem;
  item->initialize();
  addMenuItem(index, item);
  // The menu now holds the only reference, so the returned pointer is borrowed and valid only
  // while the item stays in the menu.
  item->Release();
  return item;
}

// The check climbs from this menu to the item that opens it, then to the menu holding that item,
// up to the top. Meeting `sub` on the way would close a loop that the recursive walks could never
// leave, so nothing is added and null comes back.
CUI_MenuItem* CUI_Menu::addSubMenu(long index, long itemID, CUI_Menu* sub) {
  if (!sub) return nullptr;
  // A menu never opens itself, directly or further down.
  for (CUI_Menu* m = this; m; m = m->m_parentItem ? m->m_parentItem->getParentMenu() : nullptr)
    if (m == sub) return nullptr;
  auto* item = new CUI_MenuItem;
  item->initialize(itemID, sub->getName());
  item->setSubMenu(sub);
  addMenuItem(index, item);
  item->Release();
  return item;
}

// A null or foreign item is simply not found and gives false, which lets the two variants below
// pass on a failed lookup unchecked. The release comes last because it may delete the item.
bool CUI_Menu::removeMenuItem(CUI_MenuItem* item) {
  auto it = std::find(m_items.begin(), m_items.end(), item);
  if (it == m_items.end()) return false;
  m_items.erase(it);
  item->m_parentMenu = nullptr;
  item->Release();
  return true;
}

bool CUI_Menu::removeMenuItemAt(long index) { return removeMenuItem(getMenuItem(index)); }
bool CUI_Menu::removeMenuItemByID(long id) { return removeMenuItem(getMenuItemByID(id)); }

void CUI_Menu::cleanZABItems() {
  // Walks a copy of the list, since removeMenuItem erases from m_items and would invalidate the
  // iterators of a direct loop.
  for (CUI_MenuItem* item : std::vector<CUI_MenuItem*>(m_items)) {
    if (item->isZAB()) removeMenuItem(item);
    else if (item->hasSubMenu()) item->getSubMenu()->cleanZABItems();
  }
}

void CUI_Menu::setMenuOpenedCallback(MenuOpenedCallback callback, void* context) {
  m_openedCallback = callback;
  m_openedContext = context;
}

void CUI_Menu::doMenuOpenedCallback() {
  if (m_openedCallback) m_openedCallback(this, m_openedContext);
}

void CUI_Menu::updateItemStates() {
  for (CUI_MenuItem* item : m_items) {
    if (item->isSeparator()) continue;
    if (item->hasSubMenu()) {
      // A menu filled as it opens learns who fills it from the target's
      // status of its own ID (the submenu item keeps its state).
      if (CP_M_Commander::gCurrentTarget) {
        // Receives the answer only to satisfy the call; it is never read.
        CP_MenuStatus ignored;
        CP_M_Commander::gCurrentTarget->UpdateMenuStatus(item->getSubMenu()->getID(), &ignored);
      }
      item->getSubMenu()->updateItemStates();
      continue;
    }
    // Skipped before the reset below, which would otherwise wipe the state the item's maker chose.
    if (item->m_ownState) continue;
    // Without a target nothing is enabled; the chain enables what it handles.
    item->setEnabled(false);
    // Cleared each time, so a check mark from the previous update does not linger when the chain
    // stays silent.
    item->setChecked(false);
    ItemEnabler enabler(item);
    if (CP_M_Commander::gCurrentTarget) CP_M_Commander::gCurrentTarget->UpdateMenuStatus(item->getCommand(), &enabler);
  }
}

// ---- accelerators ----

CUI_AcceleratorTable& CUI_AcceleratorTable::getAcceleratorTable() {
  static CUI_AcceleratorTable table;
  return table;
}

// Keeps at most one entry per key and modifier pair, which is why findCommand can stop at the
// first match.
void CUI_AcceleratorTable::add(UINT virtualKey, long modifiers, long command) {
  for (Entry& e : m_entries)
    if (e.virtualKey == virtualKey && e.modifiers == modifiers) {
      e.command = command;  // a later shortcut replaces an earlier one of the same keys
      return;
    }
  m_entries.push_back({virtualKey, modifiers, command});
}

// Drops all shortcuts of the command, as one command may have several.
void CUI_AcceleratorTable::remove(long command) {
  m_entries.erase(std::remove_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.command == command; }),
                  m_entries.end());
}

long CUI_AcceleratorTable::findCommand(UINT virtualKey, long modifiers) const {
  for (const Entry& e : m_entries)
    if (e.virtualKey == virtualKey && e.modifiers == modifiers) return e.command;
  return 0;
}

// Walks in item order, so with two items on the same keys the later one gets the shortcut. Items
// with a sub-menu contribute only what lies below them.
void CUI_AcceleratorTable::addFromMenu(const CUI_Menu* menu) {
  if (!menu) return;
  for (long i = 0; i < menu->countMenuItems(); ++i) {
    CUI_MenuItem* item = menu->getMenuItem(i);
    if (item->hasSubMenu()) addFromMenu(item->getSubMenu());
    else if (item->m_shortcut) add(static_cast<unsigned char>(item->m_shortcut), item->m_modifiers, item->getCommand());
  }
}

// ---- CUI_MenuBar ----

CUI_MenuBar* CUI_MenuBar::s_instance = nullptr;

CUI_MenuBar::~CUI_MenuBar() {
  // SetInstance takes no reference, so the bar itself has to clear the pointer or Instance() would
  // return a deleted object.
  if (s_instance == this) s_instance = nullptr;
  for (CUI_Menu* m : m_menus) m->Release();
  for (CUI_Menu* m : m_contextMenus) m->Release();
}

long CUI_MenuBar::Release() {
  const long left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

CUI_Menu* CUI_MenuBar::getMenu(long index) const {
  return index >= 0 && index < countMenus() ? m_menus[static_cast<size_t>(index)] : nullptr;
}

CUI_Menu* CUI_MenuBar::getMenu(const CXString& name) const {
  const CXString wanted = StripUIString(name);
  for (CUI_Menu* m : m_menus)
    if (StripUIString(m->getName()).str16() == wanted.str16()) return m;
  return nullptr;
}

CUI_Menu* CUI_MenuBar::getMenuByID(long id) const {
  for (CUI_Menu* m : m_menus)
    if (m->getID() == id) return m;
  return nullptr;
}

namespace {
// Tests the starting menu too, then goes depth-first through its sub-menus.
CUI_Menu* findSubMenu(CUI_Menu* menu, long id) {
  if (menu->getID() == id) return menu;
  for (long i = 0; i < menu->countMenuItems(); ++i)
    if (CUI_MenuItem* item = menu->getMenuItem(i); item->hasSubMenu())
      if (CUI_Menu* found = findSubMenu(item->getSubMenu(), id)) return found;
  return nullptr;
}
}  // namespace

CUI_Menu* CUI_MenuBar::getMenuAndSubMenuByID(long id) const {
  for (CUI_Menu* m : m_menus)
    if (CUI_Menu* found = findSubMenu(m, id)) return found;
  return nullptr;
}

CUI_MenuItem* CUI_MenuBar::getMenuItemByCommand(long command) const {
  for (CUI_Menu* m : m_menus)
    if (CUI_MenuItem* item = m->getMenuItemByCommand(command)) return item;
  return nullptr;
}

// The bar's reference is added to the caller's, who still releases its own. Shortcuts go into the
// table at once and displace existing ones on the same keys, even when the menu is inserted at the
// front; rebuildAccelerators restores menu order.
void CUI_MenuBar::addMenu(long index, CUI_Menu* menu) {
  if (!menu) return;
  menu->AddRef();
  if (index < 0 || index >= countMenus()) m_menus.push_back(menu);
  else m_menus.insert(m_menus.begin() + index, menu);
  m_accelerators.addFromMenu(menu);
}

// The table keeps the menu's shortcuts until rebuildAccelerators runs.
bool CUI_MenuBar::removeMenu(CUI_Menu* menu) {
  auto it = std::find(m_menus.begin(), m_menus.end(), menu);
  if (it == m_menus.end()) return false;
  m_menus.erase(it);
  menu->Release();
  return true;
}

bool CUI_MenuBar::removeMenuAt(long index) { return removeMenu(getMenu(index)); }
bool CUI_MenuBar::removeMenuByID(long id) { return removeMenu(getMenuByID(id)); }

void CUI_MenuBar::rebuildAccelerators() {
  m_accelerators.clear();
  for (CUI_Menu* m : m_menus) m_accelerators.addFromMenu(m);
}

// `enabled` is written only when the result is 1; on 0 the caller's value is left alone.
long CUI_MenuBar::ownStateOf(long command, bool* enabled) const {
  CUI_MenuItem* item = getMenuItemByCommand(command);
  if (!item || !item->m_ownState) return 0;
  *enabled = item->isEnabled();
  return 1;
}

void CUI_MenuBar::cleanZABItems() {
  for (CUI_Menu* m : m_menus) m->cleanZABItems();
}

void CUI_MenuBar::addContextMenu(CUI_Menu* menu) {
  // A menu already listed is ignored, so the list holds one reference per menu and a single
  // removeContextMenu undoes any number of adds.
  if (!menu || std::find(m_contextMenus.begin(), m_contextMenus.end(), menu) != m_contextMenus.end()) return;
  menu->AddRef();
  m_contextMenus.push_back(menu);
}

void CUI_MenuBar::removeContextMenu(CUI_Menu* menu) {
  auto it = std::find(m_contextMenus.begin(), m_contextMenus.end(), menu);
  if (it == m_contextMenus.end()) return;
  m_contextMenus.erase(it);
  menu->Release();
}

void CUI_MenuBar::updateAllItemStates() {
  // The flag is up for the whole walk, so code reached through UpdateMenuStatus can tell a
  // bar-wide update from a single query.
  CP_M_Commander::gUpdateMenusLoopActive = true;
  for (CUI_Menu* m : m_menus) m->updateItemStates();
  for (CUI_Menu* m : m_contextMenus) m->updateItemStates();
  CP_M_Commander::gUpdateMenusLoopActive = false;
}

// ---- finding and text helpers ----

CUI_MenuItem* findMenuItemByCommand(CUI_Menu* menu, long command) {
  return menu ? menu->getMenuItemByCommand(command) : nullptr;
}

CUI_MenuItem* findMenuItemByCommand(CUI_MenuBar* bar, long command) {
  return bar ? bar->getMenuItemByCommand(command) : nullptr;
}

// Example: "&Save && Close" becomes "Save & Close". Of a doubled mark the second is skipped along
// with the first; a lone '&' at the end disappears.
CXString StripUIString(const CXString& text) {
  const std::u16string& s = text.str16();
  std::u16string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == u'&') {
      if (i + 1 < s.size() && s[i + 1] == u'&') out += u'&', ++i;
      continue;
    }
    out += s[i];
  }
  return CXString(std::move(out));
}

// Order matters: the tab part goes first, then trailing spaces, so that a closing bracket is
// really the last character. "&Find [Ctrl+F] " is trimmed, cut at the '[' to "&Find ", trimmed
// again and stripped to "Find".
CXString StripBracketShortcutUIString(const CXString& text) {
  std::u16string s = text.str16();
  if (size_t tab = s.find(u'\t'); tab != std::u16string::npos) s.erase(tab);
  while (!s.empty() && s.back() == u' ') s.pop_back();
  if (!s.empty() && s.back() == u']')
    if (size_t open = s.rfind(u'['); open != std::u16string::npos) s.erase(open);
  while (!s.empty() && s.back() == u' ') s.pop_back();
  return StripUIString(CXString(std::move(s)));
}

CXString StripMacUIString(const CXString& text) {
  std::u16string s = text.str16();
  // "Open.../O": a slash and one character at the end give the shortcut.
  if (s.size() >= 2 && s[s.size() - 2] == u'/') s.erase(s.size() - 2);
  return StripUIString(CXString(std::move(s)));
}

// Doubled marks are stepped over as pairs: in "A && &B" the pair at 2 and 3 is skipped and the
// result is 5. A '&' with nothing after it marks no character and gives -1.
long uFindPositionOfSingleAmpersandPrefix(const CXString& text) {
  const std::u16string& s = text.str16();
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != u'&') continue;
    if (i + 1 < s.size() && s[i + 1] == u'&') {
      ++i;
      continue;
    }
    return i + 1 < s.size() ? static_cast<long>(i) : -1;
  }
  return -1;
}
