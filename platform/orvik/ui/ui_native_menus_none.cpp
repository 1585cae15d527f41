// Without the platform's menu layer: commands and shortcuts only.

#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_native_menus.h"

void cpInstallNativeMenus() {
  CP_M_Commander::gMenuUpdater = [] {
    // With no platform popups to copy them into, the states stay in the framework's items; without
    // a bar nothing happens.
    if (CUI_MenuBar* bar = CUI_MenuBar::Instance()) bar->updateAllItemStates();
  };
}
void cpAttachNativeMenuBar(HWND, CUI_MenuBar*) {}
void cpRefreshNativeMenuBar() {}
bool cpHasNativeMenus() { return false; }
// No popup here is the framework's.
bool cpUpdateNativePopup(HMENU) { return false; }
