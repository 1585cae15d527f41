// The quick-search history of a collection and its popup menu.

#include "application/catalog/quick_search_history.h"

#include <new>

#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/upk.h"
#include "platform/qcore/super_collection.h"

namespace {

void storeList(const char* key, Handle list, CSuperCollection* collection) {
  // Stored in the exchange order; the handle is disposed of by the caller.
  if (!upkSwap(list, 0)) return;
  collection->setBinaryLRU(kQuickSearchDomain, key, *list, ommGetHdlSize(list));
}

}  // namespace

long loadQuickSearchHistory(const char* key, const CSuperCollection* collection, Handle* out) {
  *out = nullptr;
  std::vector<uint8_t> stored;
  if (collection && collection->getBinaryLRU(kQuickSearchDomain, key, &stored) && !stored.empty()) {
    Handle h = ummNewHdlFromPtr(stored.data(), stored.size());
    DWORD type = 0;
    if (h && upkIsList(h) && upkGetPackType(h, &type) && type == kPackTypeList && upkSwap(h, 1)) {
      *out = h;
      return 1;
    }
    if (h) ommDisposeHdl(h);
  }
  *out = upkNewList();
  return *out ? 1 : 0;
}

std::vector<CXString> quickSearchHistoryEntries(Handle list) {
  std::vector<CXString> entries;
  const long n = list ? upkCountItems(list) : 0;
  for (long i = 0; i < n; ++i) {
    const void* data = nullptr;
    size_t size = 0;
    DWORD type = 0;
    if (!upkListGetIndPtr(list, i, &data, &size, &type) || type != kPackTypeIChr) continue;
    entries.push_back(CXString().setChars(static_cast<const char*>(data), size));
  }
  return entries;
}

void addQuickSearchHistory(const char* key, const CXString& text, CSuperCollection* collection, long bound) {
  if (!collection) return;
  Handle list = nullptr;
  if (!loadQuickSearchHistory(key, collection, &list)) return;
  const long n = upkCountItems(list);
  for (long i = 0; i < n; ++i) {
    const void* data = nullptr;
    size_t size = 0;
    DWORD type = 0;
    if (!upkListGetIndPtr(list, i, &data, &size, &type) || type != kPackTypeIChr) continue;
    if (CXString().setChars(static_cast<const char*>(data), size).equals(text, 1)) {
      upkListDeleteInd(list, i);
      break;
    }
  }
  while (upkCountItems(list) > 0 && upkCountItems(list) >= bound) upkListDeleteInd(list, 0);
  const std::string chars = text.get8Bit();
  if (upkListAppend(list, kPackTypeIChr, chars.data(), chars.size())) storeList(key, list, collection);
  ommDisposeHdl(list);
}

void clearQuickSearchHistory(const char* key, CSuperCollection* collection) {
  if (collection) collection->setBinaryLRU(kQuickSearchDomain, key, nullptr, 0);
}

void fillQuickSearchMenu(CUI_Menu* popup, const CSuperCollection* collection) {
  if (!popup) return;
  while (popup->countMenuItems() > 0) popup->removeMenuItemAt(0);
  Handle list = nullptr;
  std::vector<CXString> entries;
  if (loadQuickSearchHistory(kQuickSearchHistoryKey, collection, &list)) {
    entries = quickSearchHistoryEntries(list);
    ommDisposeHdl(list);
  }
  // Each entry goes in at the first place, so the newest ends on top.
  for (const CXString& entry : entries) {
    auto* item = new (std::nothrow) CUI_MenuItem;
    if (!item) break;
    item->initialize(CUI_MenuItem::getNextMenuItemID(), entry);
    popup->addMenuItem(0, item);
    item->Release();
  }
  if (popup->countMenuItems() > 0) popup->addSeparator(-1);
  auto* clear = new (std::nothrow) CUI_MenuItem;
  if (!clear) return;
  CXString title;
  title.loadRsrc("Strings", kStrClearQuickSearchHistory, 0);
  clear->initialize(CUI_MenuItem::getNextMenuItemID(), title);
  clear->setEnabled(!entries.empty());
  popup->addMenuItem(-1, clear);
  clear->Release();
}

bool isClearQuickSearchItem(const CUI_Menu* popup, long index) {
  return popup && index >= 0 && index == popup->countMenuItems() - 1;
}
