// The framework's menus as platform menus (the controls layer's menu bar and
// popups).

#include <string>
#include <unordered_map>

#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/user/user.h"

namespace {

// State of the bar now in the frame. The map leads from a platform handle back to its framework
// menu, which is how cpUpdateNativePopup and the menu updater find the items.
struct NativeMenus {
  HWND frame = nullptr;
  HMENU bar = nullptr;
  CUI_MenuBar* model = nullptr;
  std::unordered_map<HMENU, CUI_Menu*> popups;  // every popup made for the bar
};

NativeMenus& native() {
  static NativeMenus n;
  return n;
}

// The platform sets what follows the tab in a column of its own: 'S' with Control and Shift gives
// the name, a tab and "Ctrl+Shift+S". Without a shortcut the modifiers are ignored.
std::u16string itemText(const CUI_MenuItem* item) {
  std::u16string text = item->getName().str16();
  if (item->m_shortcut) {
    text += u'\t';
    if (item->m_modifiers & kUI_ModControl) text += u"Ctrl+";
    if (item->m_modifiers & kUI_ModAlt) text += u"Alt+";
    if (item->m_modifiers & kUI_ModShift) text += u"Shift+";
    text += static_cast<char16_t>(static_cast<unsigned char>(item->m_shortcut));
  }
  return text;
}

HMENU buildPopup(CUI_Menu* menu, std::unordered_map<HMENU, CUI_Menu*>& popups);

// Appends the framework menu's items to the platform popup.
void fillPopup(HMENU popup, CUI_Menu* menu, std::unordered_map<HMENU, CUI_Menu*>& popups) {
  // Each framework item appends exactly one platform item, separators included, so index i means
  // the same item on both sides; applyStates relies on that.
  for (long i = 0; i < menu->countMenuItems(); ++i) {
    CUI_MenuItem* item = menu->getMenuItem(i);
    if (item->isSeparator()) {
      AppendMenuW(popup, MF_SEPARATOR, 0, nullptr);
    } else if (item->hasSubMenu()) {
      HMENU sub = buildPopup(item->getSubMenu(), popups);
      AppendMenuW(popup, MF_POPUP | (item->isEnabled() ? 0 : MF_GRAYED), reinterpret_cast<UINT_PTR>(sub),
                  item->getName().getUChars());
    } else {
      const std::u16string text = itemText(item);
      AppendMenuW(popup, MF_STRING | (item->isEnabled() ? 0 : MF_GRAYED) | (item->isChecked() ? MF_CHECKED : 0),
                  static_cast<UINT_PTR>(item->getCommand()), text.c_str());
    }
  }
}

HMENU buildPopup(CUI_Menu* menu, std::unordered_map<HMENU, CUI_Menu*>& popups) {
  HMENU popup = CreatePopupMenu();
  popups[popup] = menu;
  fillPopup(popup, menu, popups);
  return popup;
}

// The popup made anew from its framework menu, whose items its callback may
// just have replaced (the programs, asset actions and queries of the moment).
void refillPopup(HMENU popup, CUI_Menu* menu, std::unordered_map<HMENU, CUI_Menu*>& popups) {
  // Counts down because a deletion shifts the positions after it. A submenu's handle leaves the
  // map first, since DeleteMenu destroys the submenu along with its item. The popup itself keeps
  // its handle, so the menu about to open stays the same one.
  for (int i = GetMenuItemCount(popup) - 1; i >= 0; --i) {
    if (HMENU sub = GetSubMenu(popup, i)) popups.erase(sub);
    DeleteMenu(popup, static_cast<UINT>(i), MF_BYPOSITION);
  }
  fillPopup(popup, menu, popups);
}

// Copies the framework items' state into the popup.
void applyStates(HMENU popup, CUI_Menu* menu) {
  for (long i = 0; i < menu->countMenuItems(); ++i) {
    CUI_MenuItem* item = menu->getMenuItem(i);
    if (item->isSeparator()) continue;
    std::u16string text = item->hasSubMenu() ? item->getName().str16() : itemText(item);
    MENUITEMINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = MIIM_STATE | MIIM_STRING;
    info.fState = (item->isEnabled() ? MFS_ENABLED : MFS_GRAYED) | (item->isChecked() ? MFS_CHECKED : MFS_UNCHECKED);
    info.dwTypeData = text.data();
    info.cch = static_cast<UINT>(text.size());
    // TRUE makes i a position rather than a command ID, so items that open submenus are reached
    // too.
    SetMenuItemInfoW(popup, static_cast<UINT>(i), TRUE, &info);
  }
}

long runContextMenu(CUI_Menu* menu, HWND owner, const CP_Point& where) {
  if (!menu) return 0;
  // A map of its own, gone on return: these popups never enter the bar's map, so
  // cpUpdateNativePopup answers false for them.
  std::unordered_map<HMENU, CUI_Menu*> popups;
  menu->updateItemStates();
  HMENU popup = buildPopup(menu, popups);
  menu->doMenuOpenedCallback();
  CUI_MDIMainWindow::SetMenuOpen(true);
  // TPM_RETURNCMD makes the call wait and return the chosen item's ID, which fillPopup set to its
  // command, instead of sending WM_COMMAND; 0 means nothing was chosen.
  const long command = static_cast<long>(
      TrackPopupMenu(popup, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN, where.h, where.v, 0, owner, nullptr));
  CUI_MDIMainWindow::SetMenuOpen(false);
  DestroyMenu(popup);
  return command;
}

void destroyBar() {
  NativeMenus& n = native();
  // The bar comes off the frame before it is destroyed, and only if the frame still exists and
  // still shows this bar.
  if (n.frame && IsWindow(n.frame) && GetMenu(n.frame) == n.bar) SetMenu(n.frame, nullptr);
  if (n.bar) DestroyMenu(n.bar);  // with its popups
  n.bar = nullptr;
  n.popups.clear();
}

}  // namespace

void cpInstallNativeMenus() {
  gCP_ContextMenuRunner = runContextMenu;
  CP_M_Commander::gMenuUpdater = [] {
    NativeMenus& n = native();
    if (!n.model) return;
    n.model->updateAllItemStates();
    for (auto& [popup, menu] : n.popups) applyStates(popup, menu);
  };
}

void cpAttachNativeMenuBar(HWND frame, CUI_MenuBar* bar) {
  NativeMenus& n = native();
  destroyBar();
  n.frame = frame;
  n.model = bar;
  // With no bar the frame is just redrawn without one; the null model also turns
  // cpRefreshNativeMenuBar and the menu updater into no-ops.
  if (!frame || !bar) {
    if (frame) DrawMenuBar(frame);
    return;
  }
  n.bar = CreateMenu();
  const bool enabled = !CP_Application::gApplication || CP_Application::gApplication->GetMenuBarEnablingState();
  for (long i = 0; i < bar->countMenus(); ++i) {
    CUI_Menu* menu = bar->getMenu(i);
    HMENU popup = buildPopup(menu, n.popups);
    AppendMenuW(n.bar, MF_POPUP | (enabled && menu->isEnabled() ? 0 : MF_GRAYED), reinterpret_cast<UINT_PTR>(popup),
                menu->getName().getUChars());
  }
  SetMenu(frame, n.bar);
  DrawMenuBar(frame);
}

void cpRefreshNativeMenuBar() {
  NativeMenus& n = native();
  if (n.frame && n.model) cpAttachNativeMenuBar(n.frame, n.model);
}

bool cpUpdateNativePopup(HMENU popup) {
  NativeMenus& n = native();
  auto it = n.popups.find(popup);
  if (it == n.popups.end()) return false;
  // Copied out of the entry now: refillPopup erases and adds map entries, which can invalidate
  // `it`.
  CUI_Menu* menu = it->second;
  menu->updateItemStates();
  applyStates(popup, menu);
  // The callback may replace the items, so they get their states afresh and the popup is refilled
  // from them; without a callback the update in place is enough.
  if (menu->hasMenuOpenedCallback()) {
    menu->doMenuOpenedCallback();
    menu->updateItemStates();
    refillPopup(popup, menu, n.popups);
  }
  return true;
}
