// The quick search of a catalog window and the last-catalogs list with its
// menu.

#include "application/catalog/quick_search.h"

#include <mutex>
#include <optional>

#include "application/catalog/catalog_login.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/collection_files.h"
#include "application/catalog/quick_search_history.h"
#include "application/base/report_status.h"
#include "application/base/start_state.h"
#include "application/catalog/catalog_windows.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_packs.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/secret_store.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/utf16.h"

namespace {

constexpr const char* kStrings = "Strings";
constexpr long kErrQuickSearch = 51115;
constexpr long kStrClearMenu = 152;

constexpr DWORD fourCC(const char (&s)[5]) {
  return DWORD(uint8_t(s[0])) << 24 | DWORD(uint8_t(s[1])) << 16 | DWORD(uint8_t(s[2])) << 8 | DWORD(uint8_t(s[3]));
}
constexpr DWORD kKeyName = fourCC("Name");
constexpr DWORD kKeyRemember = fourCC("RmPw");
constexpr DWORD kKeyOrigin = fourCC("Orig");
constexpr DWORD kKeyLogin = fourCC("Logn");

// The history of the collection (its format is the shell's: quick_search_history.h).
void addQuickSearchHistory(CSuperCollection* collection, const CXString& text) {
  ::addQuickSearchHistory(kQuickSearchHistoryKey, text, collection, kQuickSearchBound);
}

}  // namespace

long runQuickSearch(CCatalogView* window, const CXString& text) {
  CSuperCollection* collection = window ? window->getCollection() : nullptr;
  if (!collection) return 0;
  if (text.isEmpty()) {
    window->rows().clearRecordCache();
    return collection->findAllRecords() ? 1 : 0;
  }
  addQuickSearchHistory(collection, text);
  CQuorvelSession* session = collection->peekQuorvelSession();
  const std::vector<GUID> fields =
      session ? session->getPreferences()->getApplicationPreferences()->getSearchFieldList() : std::vector<GUID>{};
  // One query per catalog: the text over the search fields that catalog has.
  std::vector<qcore::Query> queries;
  const std::string typed = text.getUTF8();
  for (long i = 0; i < collection->countCatalogs(); ++i) {
    qcore::Catalog* catalog = collection->getIndCatalog(i)->getCatalog();
    if (!catalog) return 0;
    std::string queryText;
    qcore::Status st = qcore::quConvertQuickSearchForFieldList(typed, fields, 0, *catalog, &queryText);
    qcore::Query q(qcore::TableKind::Records);
    if (st) st = qcore::quFromString(queryText, 0, *catalog, qcore::TableKind::Records, &q);
    if (!st) {
      // A catalog without any of the search fields finds nothing.
      if (!reportStatus(st, "QuickSearch", __LINE__, kErrQuickSearch)) return 0;
      // That catalog finds nothing: its name both has and has no value.
      const qcore::FieldDef* name = catalog->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName);
      if (!name) return 0;
      q = qcore::Query(qcore::TableKind::Records);
      q.addField(qcore::Connector::And, name->shortId, qcore::Operator::HasValue);
      q.addField(qcore::Connector::And, name->shortId, qcore::Operator::HasNoValue);
      queries.push_back(std::move(q));
      continue;
    }
    queries.push_back(std::move(q));
  }
  window->rows().clearRecordCache();
  return collection->findRecords(queries, qcore::SearchMethod::NewSet) ? 1 : 0;
}

// ---- last catalogs

namespace {

struct LastCatalogs {
  std::mutex lock;
  std::optional<CPack> list;  // made on first use
};
LastCatalogs& lastCatalogs() {
  static LastCatalogs state;
  return state;
}

CXString nameOf(const CPack& element) {
  std::u16string name;
  element.getUString(kKeyName, name);
  return CXString(name);
}

// Two entries name the same catalog when both the name and the place agree.
bool sameCatalog(const CPack& a, const CPack& b) {
  if (nameOf(a).str16() != nameOf(b).str16()) return false;
  const CPack* pa = a.getPack(kKeyOrigin);
  const CPack* pb = b.getPack(kKeyOrigin);
  return pa && pb && *pa == *pb;
}

// The list as stored; a stored value that is not a list leaves it empty.
CPack& loadList(LastCatalogs& state) {
  if (!state.list) {
    state.list = CPack::list();
    CPack stored;
    if (CPrefs::getPrefPack(kLastCatalogsKey, stored) && stored.isList()) state.list = std::move(stored);
  }
  return *state.list;
}

void storeList(const CPack& list) { CPrefs::setPrefPack(kLastCatalogsKey, list); }

void fillMenu(CUI_Menu* menu, CPack& list) {
  while (static_cast<long>(list.count()) > kMaxLastCatalogs) list.removeAt(list.count() - 1);
  if (!menu) return;
  while (menu->countMenuItems() > 0) menu->removeMenuItemAt(0);
  long command = kCmdLastCatalogFirst;
  for (size_t i = 0; i < list.count(); ++i) {
    const PackItem* item = list.at(i);
    if (!item || !item->pack) continue;
    auto* entry = new (std::nothrow) CUI_MenuItem;
    if (!entry) return;
    entry->initialize(CUI_MenuItem::getNextMenuItemID(), nameOf(*item->pack));
    entry->setCommand(command++);
    menu->addMenuItem(-1, entry);
    entry->Release();
  }
  if (list.count() > 0) menu->addSeparator(-1);
  auto* clear = new (std::nothrow) CUI_MenuItem;
  if (!clear) return;
  CXString title;
  if (!title.loadRsrc(kStrings, kStrClearMenu, 0)) title = CXString("Clear Menu");
  clear->initialize(CUI_MenuItem::getNextMenuItemID(), title);
  clear->setCommand(kCmdLastCatalogFirst + static_cast<long>(list.count()));
  clear->setEnabled(list.count() > 0);
  menu->addMenuItem(-1, clear);
  clear->Release();
}

CUI_Menu* barMenu() {
  CUI_MenuBar* bar = CUI_MenuBar::Instance();
  return bar ? bar->getMenuAndSubMenuByID(kMenuLastCatalogs) : nullptr;
}

}  // namespace

void rememberLastCatalogs(CCatalogView* window) {
  CSuperCollection* collection = window ? window->getCollection() : nullptr;
  if (!collection) return;
  LastCatalogs& state = lastCatalogs();
  std::lock_guard<std::mutex> guard(state.lock);
  CPack& list = loadList(state);
  // Whether the user let the secret store keep the login; the pack itself
  // never holds a password.
  const long remember = CPrefs::getPrefBool("RememberPassword", FALSE) ? 1 : 0;
  for (long i = 0; i < collection->countCatalogs(); ++i) {
    CCatalogCollection* cc = collection->getIndCatalog(i);
    qcore::Catalog* catalog = cc ? cc->getCatalog() : nullptr;
    CPack reopen;
    if (!catalog || !qcore::qcMakeReopenPack(cc->getCatalogID(), &reopen)) break;
    CPack element = reopen;
    element.putInt32(kKeyRemember, remember);
    element.putUString(kKeyName, qcore::utf8ToUtf16(catalog->name()));
    CQuorvelSession* session = collection->peekQuorvelSession();
    if (const qcore::UserContext* user = session ? session->getUserContext()->contextIn(cc->getCatalogID()) : nullptr)
      element.putUString(kKeyLogin, qcore::utf8ToUtf16(user->login));
    for (size_t k = 0; k < list.count(); ++k) {
      const PackItem* item = list.at(k);
      if (item && item->pack && sameCatalog(*item->pack, element)) {
        list.removeAt(k);
        break;
      }
    }
    CPack rebuilt = CPack::list();
    rebuilt.appendPack(element);
    for (size_t k = 0; k < list.count(); ++k)
      if (const PackItem* item = list.at(k); item && item->pack) rebuilt.appendPack(*item->pack);
    list = std::move(rebuilt);
  }
  while (static_cast<long>(list.count()) > kMaxLastCatalogs) list.removeAt(list.count() - 1);
  storeList(list);
  fillMenu(barMenu(), list);
}

void buildLastCatalogsMenu(CUI_Menu* menu) {
  LastCatalogs& state = lastCatalogs();
  std::lock_guard<std::mutex> guard(state.lock);
  state.list.reset();  // the stored bytes replace the list
  fillMenu(menu ? menu : barMenu(), loadList(state));
}

std::vector<CXString> lastCatalogNames() {
  LastCatalogs& state = lastCatalogs();
  std::lock_guard<std::mutex> guard(state.lock);
  std::vector<CXString> names;
  const CPack& list = loadList(state);
  for (size_t i = 0; i < list.count(); ++i)
    if (const PackItem* item = list.at(i); item && item->pack) names.push_back(nameOf(*item->pack));
  return names;
}

void releaseLastCatalogs() {
  LastCatalogs& state = lastCatalogs();
  std::lock_guard<std::mutex> guard(state.lock);
  state.list.reset();
}

long CCatalogWindows::openLastCatalog(long command) {
  CPack element;
  {
    LastCatalogs& state = lastCatalogs();
    std::lock_guard<std::mutex> guard(state.lock);
    CPack& list = loadList(state);
    const long index = command - kCmdLastCatalogFirst;
    if (index < 0 || index > static_cast<long>(list.count())) return 0;
    if (index == static_cast<long>(list.count())) {
      list.clear();
      storeList(list);
      fillMenu(barMenu(), list);
      return 1;
    }
    const PackItem* item = list.at(static_cast<size_t>(index));
    if (!item || !item->pack) return 0;
    element = *item->pack;
  }
  std::string path;
  if (!qcore::qcCatalogPathOfPack(element, &path)) return 0;
  int32_t remember = 0;
  element.getInt32(kKeyRemember, remember);
  auto* collection = new (std::nothrow) CSuperCollection(localSession());
  if (!collection) return 0;
  int32_t id = 0;
  qcore::Status opened = collection->addDirectCatalog(path, "", "", &id);
  std::u16string stored;
  element.getUString(kKeyLogin, stored);
  std::string login = qcore::utf16ToUtf8(stored);
  if (opened.code() == qcore::Error::AccessDenied && remember) {
    // The login the user let the secret store keep; the list never holds it.
    if (std::optional<std::string> secret = savedLoginPassword(path, login))
      opened = collection->addDirectCatalog(path, login, *secret, &id);
  }
  // Else the user is asked, again after a refused login, until cancelling.
  std::u16string name;
  element.getUString(kKeyName, name);
  while (opened.code() == qcore::Error::AccessDenied) {
    CXString user = CXString::fromUTF8(login), password;
    if (!CCatalogLoginDialog::ask(CXString::fromUTF8(qcore::utf16ToUtf8(name)), user, password)) {
      collection->Release();
      return 0;
    }
    login = user.getUTF8();
    opened = collection->addDirectCatalog(path, login, password.getUTF8(), &id);
  }
  if (!opened || !collection->findAllRecords()) {
    reportStatus(opened, "LastCatalogs", __LINE__);
    collection->Release();
    return 0;
  }
  return openWindow(collection) ? 1 : 0;
}
