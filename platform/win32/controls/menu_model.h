#pragma once
// Menus in memory: the handle table and the items of each menu. A menu is
// used by one thread at a time (its owner's); the table itself is shared.

#include <memory>
#include <string>
#include <vector>

#include "platform/win32/controls/menu_api.h"

namespace ctl {

struct MenuItem {
  UINT type = MFT_STRING;  // MFT_ bits
  UINT state = 0;          // MFS_ bits
  UINT id = 0;
  HMENU sub = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;
  HBITMAP bitmap = nullptr;
  RECT rect{};  // laid out: popup client or bar (window) coordinates

  bool separator() const { return type & MFT_SEPARATOR; }
  bool ownerDraw() const { return type & MFT_OWNERDRAW; }
  bool disabled() const { return state & (MF_GRAYED | MF_DISABLED); }
  bool selectable() const { return !separator(); }
};

struct Menu {
  bool popup = false;
  std::vector<MenuItem> items;
  HWND window = nullptr;  // the open pop-up showing it, or the frame whose bar it is
  int hot = -1;           // the highlighted item
};

constexpr size_t kMaxMenuItems = 8192;

std::shared_ptr<Menu> menuOf(HMENU menu);  // nullptr (ERROR_INVALID_MENU_HANDLE) when not a menu
HMENU newMenu(bool popup);
// The index of an item by command (searching submenus: `owner` gets the menu that holds it) or position.
int findItem(HMENU menu, UINT item, UINT flags, HMENU* owner);
// The mnemonic character of an item's text ("&x"), upper-cased, or 0.
char16_t itemMnemonic(const MenuItem& item);

}  // namespace ctl
