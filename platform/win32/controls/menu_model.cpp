// The menu handle table and the menu calls that build and read menus.
#include "platform/win32/controls/menu_model.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/controls/control_text.h"
#include "platform/win32/user/user.h"

namespace ctl {
namespace {

// Keeps menus in one table from handle values to shared Menu objects, and builds the menu calls on
// it. A call resolves its handle with menuOf; those that address an item by id or position mostly
// go through findItem, which also reports the menu holding the item, because an id may match
// inside a submenu. Calls with legacy flags describe an item through itemFromFlags, those with an
// info record through setInfo. The A and W forms share one body, and text is kept as UTF-16.
// Nothing here redraws: a change shows at the next layout and paint.
constexpr DWORD ERROR_MENU_ITEM_NOT_FOUND = 1456;

struct Table {
  std::mutex lock;
  std::unordered_map<uintptr_t, std::shared_ptr<Menu>> menus;
  uintptr_t next = 0x00A00001;
};

// Allocated once and not deleted, so menu calls made while static objects are being destroyed
// still find the table.
Table& table() {
  static auto* t = new Table;
  return *t;
}

uintptr_t key(HMENU m) { return reinterpret_cast<uintptr_t>(m); }

// The item described by legacy flags (AppendMenu, InsertMenu, ModifyMenu).
bool itemFromFlags(UINT flags, UINT_PTR id, const void* text, bool unicode, MenuItem* out) {
  MenuItem it;
  // The kinds are tested in this order, so a separator wins over the other type flags and its text
  // is ignored. What `text` means depends on the kind: item data for owner-draw, a bitmap handle
  // for bitmaps, otherwise a string, where null leaves the text empty.
  if (flags & MF_SEPARATOR) {
    it.type = MFT_SEPARATOR;
  } else if (flags & MF_OWNERDRAW) {
    it.type = MFT_OWNERDRAW;
    it.data = reinterpret_cast<ULONG_PTR>(text);
  } else if (flags & MF_BITMAP) {
    it.type = MFT_BITMAP;
    it.bitmap = static_cast<HBITMAP>(const_cast<void*>(text));
  } else if (text) {
    it.text = unicode ? std::u16string(static_cast<LPCWSTR>(text)) : widen(static_cast<LPCSTR>(text));
  }
  it.type |= flags & (MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  it.state = flags & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_DEFAULT | MF_HILITE);
  if (flags & MF_POPUP) {
    it.sub = reinterpret_cast<HMENU>(id);
    // A handle that is not in the table fails the whole call before *out is written, with the last
    // error set by menuOf.
    if (!menuOf(it.sub)) return false;
    // A popup item takes its submenu's handle value as its id, which is what findIn compares when
    // it looks for a popup by id.
    it.id = static_cast<UINT>(id);
  } else {
    it.id = static_cast<UINT>(id & 0xFFFFFFFF);
  }
  *out = std::move(it);
  return true;
}

// Inserts before the item that `position` and `flags` name. When appending, when position is -1,
// or when no such item is found, the new item goes to the end of `menu` and the call still
// succeeds.
BOOL insertItem(HMENU menu, UINT position, UINT flags, UINT_PTR id, const void* text, bool unicode, bool append) {
  auto m = menuOf(menu);
  if (!m) return FALSE;
  MenuItem it;
  if (!itemFromFlags(flags, id, text, unicode, &it)) return FALSE;
  if (m->items.size() >= kMaxMenuItems) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return FALSE;
  }
  size_t at = m->items.size();
  if (!append && position != static_cast<UINT>(-1)) {
    HMENU holder = menu;
    const int i = findItem(menu, position, flags, &holder);
    if (i >= 0 && holder == menu) at = static_cast<size_t>(i);
    else if (i >= 0) {
      // The id matched inside a submenu, so the new item goes in front of it there and not into
      // `menu`.
      auto h = menuOf(holder);
      h->items.insert(h->items.begin() + i, std::move(it));
      return TRUE;
    }
  }
  m->items.insert(m->items.begin() + static_cast<std::ptrdiff_t>(at), std::move(it));
  return TRUE;
}

// Removes a menu and the submenus below it from the table. Each entry is erased before its
// children are visited, so a menu that contains itself is not found a second time and the
// recursion ends.
void destroyTree(HMENU menu, int depth) {
  std::shared_ptr<Menu> m;
  {
    Table& t = table();
    // The lock is held only in this block: std::mutex is not recursive, and the calls for the
    // submenus take it again. The shared pointer `m` keeps the items alive after the erase.
    std::lock_guard g(t.lock);
    auto it = t.menus.find(key(menu));
    if (it == t.menus.end()) return;
    m = it->second;
    t.menus.erase(it);
  }
  if (depth > 32) return;
  for (auto& item : m->items)
    if (item.sub) destroyTree(item.sub, depth + 1);
}

// Joins state and type into one value, which works because the bits chosen do not overlap.
// MFT_RADIOCHECK and MFT_RIGHTORDER are left out.
UINT stateBits(const MenuItem& it) {
  UINT s = it.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT);
  s |= it.type & (MF_SEPARATOR | MF_OWNERDRAW | MF_BITMAP | MF_MENUBARBREAK | MF_MENUBREAK | MF_RIGHTJUSTIFY);
  return s;
}

// Copies out just the fields that fMask asks for. The text is converted to the caller's character
// type first, so cch counts bytes in the A form and UTF-16 units in the W form.
template <class INFO, class CH>
BOOL getInfo(HMENU menu, UINT item, BOOL byPosition, INFO* info) {
  if (!info || info->cbSize < sizeof(UINT) * 2) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  HMENU holder = menu;
  const int i = findItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
  if (i < 0) return FALSE;
  const MenuItem& it = menuOf(holder)->items[static_cast<size_t>(i)];
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) info->fType = it.type;
  if (info->fMask & MIIM_STATE) info->fState = it.state;
  if (info->fMask & MIIM_ID) info->wID = it.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = it.sub;
  if (info->fMask & MIIM_DATA) info->dwItemData = it.data;
  if (info->fMask & MIIM_BITMAP) info->hbmpItem = it.bitmap;
  // Separators, owner-drawn items and bitmaps have no text to give; for them dwTypeData and cch
  // stay as the caller set them.
  if ((info->fMask & (MIIM_STRING | MIIM_TYPE)) && !(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP))) {
    std::basic_string<CH> s;
    if constexpr (sizeof(CH) == 1) s = narrow(it.text);
    else s = it.text;
    if (info->dwTypeData && info->cch > 0) {
      // One place is kept for the terminator: with cch 5, "Close" is cut to "Clos" and cch comes
      // back as 4.
      const size_t n = std::min<size_t>(s.size(), info->cch - 1);
      std::memcpy(info->dwTypeData, s.data(), n * sizeof(CH));
      info->dwTypeData[n] = 0;
      info->cch = static_cast<UINT>(n);
    } else {
      // Without a buffer the caller learns the full length. It does not count the terminator, so
      // the buffer for the second call needs one more.
      info->cch = static_cast<UINT>(s.size());
    }
  }
  return TRUE;
}

// Applies the fields named by fMask and leaves the others alone. The submenu is checked before
// anything is written, so a bad handle leaves the item unchanged.
template <class INFO>
bool setInfo(MenuItem& it, const INFO* info, bool unicode) {
  if (info->fMask & MIIM_SUBMENU) {
    if (info->hSubMenu && !menuOf(info->hSubMenu)) return false;
    it.sub = info->hSubMenu;
  }
  if (info->fMask & (MIIM_TYPE | MIIM_FTYPE)) it.type = info->fType;
  if (info->fMask & MIIM_STATE) it.state = info->fState;
  if (info->fMask & MIIM_ID) it.id = info->wID;
  if (info->fMask & MIIM_DATA) it.data = info->dwItemData;
  if (info->fMask & MIIM_BITMAP) it.bitmap = info->hbmpItem;
  // Judged by the type just stored, so a call that changes both type and text is read by its new
  // type.
  const bool textual = !(it.type & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP));
  if ((info->fMask & MIIM_STRING) || ((info->fMask & MIIM_TYPE) && textual)) {
    if (!info->dwTypeData) it.text.clear();
    else if (unicode) it.text = reinterpret_cast<LPCWSTR>(info->dwTypeData);
    else it.text = widen(reinterpret_cast<LPCSTR>(info->dwTypeData));
  }
  // With MIIM_TYPE, dwTypeData holds the item data of an owner-drawn item. Coming last, it
  // replaces a dwItemData given in the same call.
  if ((info->fMask & MIIM_TYPE) && (it.type & MFT_OWNERDRAW)) it.data = reinterpret_cast<ULONG_PTR>(info->dwTypeData);
  return true;
}

template <class INFO>
BOOL insertInfo(HMENU menu, UINT item, BOOL byPosition, const INFO* info, bool unicode) {
  auto m = menuOf(menu);
  if (!m) return FALSE;
  if (!info || info->cbSize < sizeof(UINT) * 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  if (m->items.size() >= kMaxMenuItems) return SetLastError(ERROR_NOT_ENOUGH_MEMORY), FALSE;
  MenuItem it;
  // The item is filled in before the place is looked up, so a bad submenu handle fails without
  // touching any menu.
  if (!setInfo(it, info, unicode)) return FALSE;
  HMENU holder = menu;
  int at = findItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
  // An unknown id or a position past the end means append, as in insertItem.
  if (at < 0) {
    holder = menu;
    at = static_cast<int>(m->items.size());
  }
  auto h = menuOf(holder);
  h->items.insert(h->items.begin() + at, std::move(it));
  return TRUE;
}

template <class INFO>
BOOL setItemInfo(HMENU menu, UINT item, BOOL byPosition, const INFO* info, bool unicode) {
  if (!info || info->cbSize < sizeof(UINT) * 2) return SetLastError(ERROR_INVALID_PARAMETER), FALSE;
  HMENU holder = menu;
  const int i = findItem(menu, item, byPosition ? MF_BYPOSITION : MF_BYCOMMAND, &holder);
  if (i < 0) return FALSE;
  return setInfo(menuOf(holder)->items[static_cast<size_t>(i)], info, unicode) ? TRUE : FALSE;
}

// Searches by id, first all plain items of this level, then the submenus in order, so a direct hit
// wins over a deeper one with the same id. Separators are passed over. *owner is written only on a
// hit. The depth limit ends the search if menus contain each other.
int findIn(HMENU menu, UINT id, HMENU* owner, int depth) {
  auto m = menuOf(menu);
  if (!m || depth > 32) return -1;
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (!it.sub && !it.separator() && it.id == id) {
      *owner = menu;
      return static_cast<int>(i);
    }
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const MenuItem& it = m->items[i];
    if (it.sub) {
      const int r = findIn(it.sub, id, owner, depth + 1);
      if (r >= 0) return r;
      // Tested after the submenu's own contents, so an item inside the popup with this id is
      // preferred to the popup itself.
      if (it.id == id) {  // a popup item found by its id, as Windows allows
        *owner = menu;
        return static_cast<int>(i);
      }
    }
  }
  return -1;
}

}  // namespace

// Looks up a handle, and sets the last error and answers null for an unknown one. The shared
// pointer it returns keeps the Menu alive for the caller even if the entry is erased meanwhile.
std::shared_ptr<Menu> menuOf(HMENU menu) {
  Table& t = table();
  std::lock_guard g(t.lock);
  auto it = t.menus.find(key(menu));
  if (it == t.menus.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return it->second;
}

HMENU newMenu(bool popup) {
  Table& t = table();
  std::lock_guard g(t.lock);
  auto m = std::make_shared<Menu>();
  m->popup = popup;
  // The counter only goes up and destroyed handles are not handed out again, so an old handle does
  // not come to mean a newer menu.
  const uintptr_t k = t.next++;
  t.menus[k] = m;
  return reinterpret_cast<HMENU>(k);
}

// Positions refer to `menu` alone, while ids are searched through the submenus too. On success
// *owner is the menu that the index belongs to, and callers must index that one and not the menu
// they passed in. On failure it is left as it was.
int findItem(HMENU menu, UINT item, UINT flags, HMENU* owner) {
  auto m = menuOf(menu);
  if (!m) return -1;
  if (flags & MF_BYPOSITION) {
    if (item >= m->items.size()) {
      SetLastError(ERROR_INVALID_PARAMETER);
      return -1;
    }
    *owner = menu;
    return static_cast<int>(item);
  }
  const int r = findIn(menu, item, owner, 0);
  if (r < 0) SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
  return r;
}

// Answers the character after the first single "&", with a to z raised to capitals, or 0 if there
// is none. A pair "&&" stands for a literal ampersand and is skipped whole: "R&&D E&xit" gives X.
// An "&" at the very end counts for nothing.
char16_t itemMnemonic(const MenuItem& item) {
  const auto& t = item.text;
  for (size_t i = 0; i + 1 < t.size(); ++i) {
    if (t[i] != u'&') continue;
    if (t[i + 1] == u'&') {
      ++i;
      continue;
    }
    char16_t c = t[i + 1];
    return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  }
  return 0;
}

}  // namespace ctl

using namespace ctl;

HMENU CreateMenu() { return newMenu(false); }
HMENU CreatePopupMenu() { return newMenu(true); }

BOOL DestroyMenu(HMENU menu) {
  // Checked here because destroyTree returns silently for an unknown handle, and the caller needs
  // FALSE and the last error.
  if (!menuOf(menu)) return FALSE;
  destroyTree(menu, 0);
  return TRUE;
}

// Asks the table directly instead of through menuOf, so testing a stale handle does not change the
// last error.
BOOL IsMenu(HMENU menu) {
  Table& t = table();
  std::lock_guard g(t.lock);
  return t.menus.count(key(menu)) ? TRUE : FALSE;
}

BOOL AppendMenuA(HMENU menu, UINT flags, UINT_PTR item, LPCSTR text) {
  return insertItem(menu, static_cast<UINT>(-1), flags, item, text, false, true);
}
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  return insertItem(menu, static_cast<UINT>(-1), flags, item, text, true, true);
}
BOOL InsertMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  return insertItem(menu, position, flags, item, text, false, false);
}
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  return insertItem(menu, position, flags, item, text, true, false);
}
BOOL InsertMenuItemA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  return insertInfo(menu, item, byPosition, info, false);
}
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  return insertInfo(menu, item, byPosition, info, true);
}

static BOOL modify(HMENU menu, UINT position, UINT flags, UINT_PTR id, const void* text, bool unicode) {
  HMENU holder = menu;
  const int i = findItem(menu, position, flags, &holder);
  if (i < 0) return FALSE;
  MenuItem it;
  // The new item is built completely before the old one is replaced, so a failure leaves the menu
  // as it was.
  if (!itemFromFlags(flags, id, text, unicode, &it)) return FALSE;
  auto m = menuOf(holder);
  MenuItem& old = m->items[static_cast<size_t>(i)];
  // The rectangle from the last layout is carried over, so hit-testing goes on working until the
  // next one.
  it.rect = old.rect;
  old = std::move(it);
  return TRUE;
}

BOOL ModifyMenuA(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCSTR text) {
  return modify(menu, position, flags, item, text, false);
}
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  return modify(menu, position, flags, item, text, true);
}

// Takes the item out but leaves its submenu in the table, so the handle can be used again
// elsewhere; DeleteMenu destroys it as well.
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) {
  HMENU holder = menu;
  const int i = findItem(menu, position, flags, &holder);
  if (i < 0) return FALSE;
  auto m = menuOf(holder);
  m->items.erase(m->items.begin() + i);
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) {
  HMENU holder = menu;
  const int i = findItem(menu, position, flags, &holder);
  if (i < 0) return FALSE;
  auto m = menuOf(holder);
  // The handle is read before the erase, which destroys the item that holds it.
  HMENU sub = m->items[static_cast<size_t>(i)].sub;
  m->items.erase(m->items.begin() + i);
  if (sub) DestroyMenu(sub);
  return TRUE;
}

HMENU GetSubMenu(HMENU menu, int position) {
  auto m = menuOf(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return m->items[static_cast<size_t>(position)].sub;
}

int GetMenuItemCount(HMENU menu) {
  auto m = menuOf(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

// A popup item answers -1, the same as a bad position, even though it has an id internally.
UINT GetMenuItemID(HMENU menu, int position) {
  auto m = menuOf(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return static_cast<UINT>(-1);
  const MenuItem& it = m->items[static_cast<size_t>(position)];
  return it.sub ? static_cast<UINT>(-1) : it.id;
}

UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  HMENU holder = menu;
  const int i = findItem(menu, item, flags, &holder);
  if (i < 0) return static_cast<UINT>(-1);
  const MenuItem& it = menuOf(holder)->items[static_cast<size_t>(i)];
  UINT s = stateBits(it);
  // For a popup the item count goes above the low byte: an enabled submenu with 3 items gives
  // 0x300 | MF_POPUP = 0x310.
  if (it.sub) s |= MF_POPUP | (static_cast<UINT>(GetMenuItemCount(it.sub)) << 8);
  return s;
}

int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int size, UINT flags) {
  HMENU holder = menu;
  const int i = findItem(menu, item, flags, &holder);
  if (i < 0) return 0;
  const std::u16string& t = menuOf(holder)->items[static_cast<size_t>(i)].text;
  // Without a buffer the answer is the full length without the terminator; otherwise it is the
  // number of characters copied, cut to leave room for the terminator.
  if (!buffer || size <= 0) return static_cast<int>(t.size());
  const size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, t.data(), n * sizeof(char16_t));
  buffer[n] = 0;
  return static_cast<int>(n);
}

int GetMenuStringA(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
  HMENU holder = menu;
  const int i = findItem(menu, item, flags, &holder);
  if (i < 0) return 0;
  // Converted before it is cut, so the size limit and the answer count bytes of the narrow text.
  const std::string t = narrow(menuOf(holder)->items[static_cast<size_t>(i)].text);
  if (!buffer || size <= 0) return static_cast<int>(t.size());
  const size_t n = std::min(t.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, t.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

BOOL GetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOA info) {
  return getInfo<MENUITEMINFOA, char>(menu, item, byPosition, info);
}
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPMENUITEMINFOW info) {
  return getInfo<MENUITEMINFOW, char16_t>(menu, item, byPosition, info);
}
BOOL SetMenuItemInfoA(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
  return setItemInfo(menu, item, byPosition, info, false);
}
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOW info) {
  return setItemInfo(menu, item, byPosition, info, true);
}

DWORD CheckMenuItem(HMENU menu, UINT item, UINT check) {
  HMENU holder = menu;
  // `check` has two uses: its MF_BYPOSITION bit tells how to find the item, and its MF_CHECKED bit
  // is the new state. The answer is the old check bit, 8 or 0, or -1 if there is no such item.
  const int i = findItem(menu, item, check, &holder);
  if (i < 0) return static_cast<DWORD>(-1);
  MenuItem& it = menuOf(holder)->items[static_cast<size_t>(i)];
  const DWORD old = it.state & MF_CHECKED;
  it.state = (it.state & ~MF_CHECKED) | (check & MF_CHECKED);
  return old;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT enable) {
  HMENU holder = menu;
  const int i = findItem(menu, item, enable, &holder);
  if (i < 0) return -1;
  MenuItem& it = menuOf(holder)->items[static_cast<size_t>(i)];
  const BOOL old = static_cast<BOOL>(it.state & (MF_GRAYED | MF_DISABLED));
  // MF_ENABLED is 0, so passing it alone clears both bits. The old bits are answered: 0 if the
  // item was enabled, -1 if it was not found.
  it.state = (it.state & ~(MF_GRAYED | MF_DISABLED)) | (enable & (MF_GRAYED | MF_DISABLED));
  return old;
}

BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  bool found = false;
  for (UINT k = first; k <= last; ++k) {
    HMENU holder = menu;
    const int i = findItem(menu, k, flags, &holder);
    // Gaps in the range are skipped, so the ids from first to last need not all exist.
    if (i < 0) continue;
    MenuItem& it = menuOf(holder)->items[static_cast<size_t>(i)];
    if (k == check) {
      it.state |= MF_CHECKED;
      it.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      it.state &= ~MF_CHECKED;
    }
    // Leaves before ++k, because if `last` is the largest UINT, k would wrap to 0 and the loop
    // would not end.
    if (k == last) break;
  }
  return found ? TRUE : FALSE;
}

UINT GetMenuDefaultItem(HMENU menu, UINT byPosition, UINT) {
  auto m = menuOf(menu);
  if (!m) return static_cast<UINT>(-1);
  // Looks at this level only and not into submenus; the first item marked as default counts.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (m->items[i].state & MFS_DEFAULT) return byPosition ? static_cast<UINT>(i) : m->items[i].id;
  return static_cast<UINT>(-1);
}

BOOL SetMenuDefaultItem(HMENU menu, UINT item, UINT byPosition) {
  auto m = menuOf(menu);
  if (!m) return FALSE;
  bool found = false;
  for (size_t i = 0; i < m->items.size(); ++i) {
    auto& it = m->items[i];
    // An item of -1 matches nothing, so the loop clears the mark everywhere, and the call still
    // answers TRUE. Any other value marks its match and clears the rest of this level, and if
    // nothing matches, the old default is lost and the answer is FALSE.
    const bool hit = item != static_cast<UINT>(-1) && (byPosition ? i == item : it.id == item);
    it.state = hit ? (it.state | MFS_DEFAULT) : (it.state & ~MFS_DEFAULT);
    found = found || hit;
  }
  return found || item == static_cast<UINT>(-1);
}

HMENU GetSystemMenu(HWND, BOOL) { return nullptr; }
