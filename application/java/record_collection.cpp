/*
 * Lets Java plug-ins read and change the records, catalogs, sorting, selection and category tabs
 * of an open catalog window. A collection keeps the window's serial rather than a pointer, so the
 * window is looked up again on the user-interface thread, chiefly by onWindow, whenever its
 * content is needed. initialize has to bind that serial first, and detach or close unbinds it. A
 * live collection reads the window's current rows, while a snapshot holds record keys copied from
 * the selection. Lambdas hand results back through captured variables, so reports of a failed
 * operation can be raised on the calling thread.
 */
#include "application/java/record_collection.h"

#include "application/java/ui_thread.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string>

#include "application/catalog/catalog_view.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "application/categories/category_tab_manager.h"
#include "application/categories/category_wrapper.h"
#include "application/java/java_event_manager.h"
#include "platform/qcore/server.h"
#include "application/java/category_collection.h"
#include "application/catalog/record_list.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/record_export.h"
#include "application/catalog/catalog_windows.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/super_collection.h"

namespace {

constexpr const char* kSource = "RecordCollection";
// No category tab of that name.
constexpr long kErrNoCategoryTab = 51043;

// Runs `work(window)` on the user-interface thread while the window of that
// serial is open: its result, or 0 with error 3003 once it closed.
template <class Work>
long onWindow(long serial, Work&& work) {
  // Three outcomes come back from the lambda: -1 for no usable window, 0 for work that returned
  // false, 1 for success. Both values below 1 raise the same report, so work must return true
  // whenever a caller wants to report a failure in its own words.
  const long found = onUIThread([&]() -> long {
    CApplicationHost* app = getApplicationHost();
    CCatalogView* window = nullptr;
    // The collection is tested here as well, which is why the lambdas passed to onWindow use
    // w->getCollection() without a null check of their own.
    if (serial <= 0 || !app || !app->catalogWindows().findCatalogWindowBySerial(serial, &window) || !window ||
        !window->getCollection())
      return -1;
    return work(window) ? 1 : 0;
  });
  // A window that closed, or an operation it refused (a row outside the list).
  if (found <= 0) uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__);
  return found > 0 ? 1 : 0;
}

// Turns a status into the 1 or 0 of this interface and reports its message on failure. The caller
// passes its own __LINE__, so the report names the place of the call and not this helper.
long statusResult(const qcore::Status& st, long line) {
  if (!st) uerNoModuleErr_func(kErrComponent, "", st.message().c_str(), 0, 0, "", kSource, line);
  return st ? 1 : 0;
}

}  // namespace

// The new count is kept in a local because the members are gone once the object has deleted
// itself. A caller whose release returned 0 must not touch the pointer again.
long CRecordCollection::Release() {
  const long left = --m_count;
  if (left == 0) delete this;
  return left;
}

// Binds the object to a window, once: a second call on a bound object returns 0 and changes
// nothing. The members are written only after the lookup and the copying have succeeded, so a
// failed call leaves the object unbound.
long CRecordCollection::initialize(long windowSerial, long context, long snapshot) {
  if (windowSerial <= 0 || m_serial != 0) return 0;
  std::vector<RecordKey> selected;
  // A live collection only keeps the serial: one made for an event may
  // outlive its window, and then fails with 3003 when used.
  const long open = !snapshot || onUIThread([&] {
    // Reached for a snapshot only, because the test of the snapshot flag before it ends the
    // expression for a live collection.
    CApplicationHost* app = getApplicationHost();
    CCatalogView* window = nullptr;
    if (!app || !app->catalogWindows().findCatalogWindowBySerial(windowSerial, &window) || !window->getCollection())
      return 0L;
    // The selected rows are turned into record keys at once, since row numbers shift when the list
    // is sorted or searched. A row that yields no key is left out, and a window without a record
    // list gives an empty snapshot, which still counts as success.
    if (window->getRecordList())
      for (long row : window->getRecordList()->GetSelectedRows())
        if (RecordKey key; window->getCollection()->getIndAssetTag(row, &key)) selected.push_back(key);
    return 1L;
  });
  if (!open) return 0;
  if (snapshot) {
    // Every snapshot differs from every other, and from the live collection.
    static std::atomic<long> s_snapshots{0};
    // Moved on the calling thread, after the user-interface thread has finished filling the
    // vector. The serial that follows starts at 1, so 0 stays the mark of a live collection in
    // isEqual and hashCode.
    m_snapshot = std::move(selected);
    m_snapshotSerial = ++s_snapshots;
  }
  m_serial = windowSerial;
  m_context = context;
  return 1;
}

// Translates an index of this collection into a record key. For a live collection the index is a
// window row; for a snapshot it is a position in the copied keys. With rows 2 and 5 selected when
// the snapshot was made, index 1 gives the record that stood in row 5, and index 2 fails. It reads
// the window's collection, so it is called from inside an onWindow lambda.
bool CRecordCollection::recordAt(CCatalogView* window, long index, RecordKey* key) const {
  if (!isSnapshot()) return index >= 0 && index < window->getCollection()->getCount() && window->getCollection()->getIndAssetTag(index, key);
  // The negative test has to come before the cast, because -1 cast to size_t becomes a huge value.
  if (index < 0 || static_cast<size_t>(index) >= m_snapshot.size()) return false;
  *key = m_snapshot[static_cast<size_t>(index)];
  return true;
}

// From here on the serial is 0, which every window lookup of this class refuses, so later
// operations fail as they do for a closed window. The window itself is left alone.
long CRecordCollection::detach() {
  m_serial = 0;
  return 1;
}

// Tells whether the window is still open and reports when it is not. The pointer is optional, and
// it only proves that the window existed during the lookup: it may close as soon as the lambda has
// returned, so code that uses the window has to find it again on its own thread, as countCatalogs
// does.
long CRecordCollection::isValid(CCatalogView** window) const {
  CCatalogView* found = nullptr;
  const long serial = m_serial;
  const long open = serial > 0 && onUIThread([&] {
    CApplicationHost* app = getApplicationHost();
    return app && app->catalogWindows().findCatalogWindowBySerial(serial, &found) ? 1L : 0L;
  });
  if (!open) {
    uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__);
    return 0;
  }
  if (window) *window = found;
  return 1;
}

// Two objects are equal when they name the same window and the same snapshot, or are both live on
// it. An unbound or detached collection equals nothing, not even itself, because its serial is 0.
long CRecordCollection::isEqual(const CRecordCollection* other) const {
  return other && m_serial != 0 && other->m_serial == m_serial && other->m_snapshotSerial == m_snapshotSerial ? 1 : 0;
}

long CRecordCollection::hashCode() const {
  // 0 once the window closed.
  const long serial = getID();
  // Unsigned arithmetic lets the product wrap without undefined behaviour, and the cast then
  // brings it into the range of a 32-bit Java int. A live collection of window 5 gives 5 * 17 + 13
  // = 98; snapshot 2 of that window gives 7 * 17 + 13 = 132. A live collection of window 7 also
  // gives 132, which is allowed, as isEqual tells them apart.
  const uint32_t identity = static_cast<uint32_t>(serial) + static_cast<uint32_t>(m_snapshotSerial);
  return serial ? static_cast<long>(static_cast<int32_t>(identity * 17u + 13u)) : 0;
}

long CRecordCollection::countCatalogs(long* count) const {
  *count = 0;
  CCatalogView* window = nullptr;
  if (!isValid(&window)) return 0;
  const long serial = m_serial;
  return onUIThread([&] {
    // Found again on this thread: the window may have gone meanwhile.
    CApplicationHost* app = getApplicationHost();
    if (!app || !app->catalogWindows().findCatalogWindowBySerial(serial, &window)) return 0L;
    *count = window->getCollection() ? window->getCollection()->countCatalogs() : 0;
    return 1L;
  });
}

// Hands out the category collection of the tab the window currently shows, with one count for the
// caller. It fails with a report when the window is closed, has no category pane or shows no
// category model.
long CRecordCollection::getCurrentCategoryCollection(CCategoryCollection** out) {
  *out = nullptr;
  const long serial = m_serial;
  CCategoryWrapper* model = nullptr;
  // Read on the user-interface thread together with the pointer, while the model is known to
  // exist. After the lambda the model may go at any time, so this method passes the pointer on
  // without dereferencing it and sends the serial along to identify the model.
  uint64_t modelSerial = 0;
  const long found = serial > 0 && onUIThread([&] {
    CApplicationHost* app = getApplicationHost();
    CCatalogView* window = nullptr;
    if (!app || !app->catalogWindows().findCatalogWindowBySerial(serial, &window) || !window->getCategoryPane()) return 0L;
    model = window->getCategoryPane()->getCurrentCategoryModel();
    if (model) modelSerial = model->serial();
    return model ? 1L : 0L;
  });
  if (!found) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  auto* collection = new (std::nothrow) CCategoryCollection;
  if (!collection) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  collection->AddRef();
  collection->initialize(this, serial, model, modelSerial, m_context);
  *out = collection;
  return 1;
}

long CRecordCollections::Release() {
  const long left = --m_count;
  if (left == 0) delete this;
  return left;
}

// Stores the host that the two methods below read their window list from. Until it is set they
// return 0 without a report.
long CRecordCollections::setApplication(CApplicationHost* application, long hash) {
  m_application = application;
  m_hash = hash;
  return 1;
}

long CRecordCollections::countRecordCollections(long* count) const {
  *count = 0;
  CApplicationHost* app = m_application;
  if (!app) return 0;
  return onUIThread([&] {
    *count = static_cast<long>(app->catalogWindows().list().size());
    return 1L;
  });
}

// Makes a live collection for the window at that place in the application's list. The place is
// only good for the moment of the call, since windows open and close, so it is exchanged for the
// window's serial on the user-interface thread. An index outside the list returns 0 without a
// report.
long CRecordCollections::getRecordCollection(long index, CRecordCollection** out) const {
  *out = nullptr;
  CApplicationHost* app = m_application;
  long serial = 0;
  if (!app || !onUIThread([&] {
        const auto& windows = app->catalogWindows().list();
        if (index < 0 || static_cast<size_t>(index) >= windows.size()) return 0L;
        serial = windows[static_cast<size_t>(index)]->getSerial();
        return 1L;
      }))
    return 0;
  auto* made = new (std::nothrow) CRecordCollection;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  CInterfacePtr<CRecordCollection> collection(made);
  // With the snapshot flag at 0 this does not look for the window again. If the window closed
  // after the lambda, the collection is still handed out and fails on first use.
  if (!collection->initialize(serial, 0, 0)) return 0;
  *out = collection.detach();  // the caller's count
  return 1;
}

// A snapshot's count comes from its own keys and stays the same while the window's rows change,
// yet the call still fails once the window has closed.
long CRecordCollection::countRecords(long* count) const {
  *count = 0;
  return onWindow(m_serial, [&](CCatalogView* w) {
    *count = isSnapshot() ? static_cast<long>(m_snapshot.size()) : w->getCollection()->getCount();
    return true;
  });
}

long CRecordCollection::getRecordCatalogID(long index, int32_t* catalogID) const {
  *catalogID = 0;
  return onWindow(m_serial, [&](CCatalogView* w) {
    RecordKey key;
    if (!recordAt(w, index, &key)) return false;
    *catalogID = key.catalogId;
    return true;
  });
}

// Lists the catalogs of the whole window, for a snapshot too, in the order that catalog indexes
// use elsewhere in this class.
long CRecordCollection::getCatalogIDs(std::vector<int32_t>* ids) const {
  ids->clear();
  return onWindow(m_serial, [&](CCatalogView* w) {
    for (long i = 0; i < w->getCollection()->countCatalogs(); ++i) ids->push_back(w->getCollection()->getIndCatalog(i)->getCatalogID());
    return true;
  });
}

long CRecordCollection::getCatalogNames(std::vector<CXString>* names) const {
  names->clear();
  return onWindow(m_serial, [&](CCatalogView* w) {
    for (long i = 0; i < w->getCollection()->countCatalogs(); ++i) {
      const qcore::Catalog* catalog = w->getCollection()->getIndCatalog(i)->getCatalog();
      // A catalog collection without a catalog adds an empty name instead of being skipped, so the
      // names stay in step with the IDs of getCatalogIDs.
      names->push_back(CXString::fromUTF8(catalog ? catalog->name() : std::string()));
    }
    return true;
  });
}

long CRecordCollection::getContextMenu(CUI_Menu** menu) const {
  *menu = nullptr;
  return onWindow(m_serial, [&](CCatalogView* w) {
    // The count is added while the window still holds the menu, and the caller has to release it.
    // A window without a menu is a success with a null result.
    if ((*menu = w->getContextMenu())) (*menu)->AddRef();
    return true;
  });
}

// Returns the window's serial while the window is open and 0 afterwards. A closed window is an
// ordinary answer here, so the silent mode covers the report onWindow would raise. hashCode relies
// on this.
long CRecordCollection::getID() const {
  CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
  const long serial = m_serial;
  return onWindow(serial, [](CCatalogView*) { return true; }) ? serial : 0;
}

namespace {

// A change of the list's selection by row; the window and its listeners hear of it.
template <class Change>
long changeSelection(long serial, long row, Change&& change) {
  return onWindow(serial, [&](CCatalogView* w) {
    CRecordList* list = w->getRecordList();
    // Row -1 stands for a change of the whole list and skips the range check. Rows are those of
    // the window, also when the collection is a snapshot. Returning false makes onWindow report
    // the refusal.
    if (!list || (row != -1 && (row < 0 || row >= w->getCollection()->getCount()))) return false;
    // The change comes first, then the redraw and the broadcast, so listeners that ask for the
    // selection find the new one.
    change(list);
    list->DoRefresh();
    list->BroadcastSelectionChanged();
    return true;
  });
}

}  // namespace

long CRecordCollection::selectRecord(long row) {
  return changeSelection(m_serial, row, [&](CRecordList* l) { l->SetSelectItem(row, true); });
}

long CRecordCollection::deselectRecord(long row) {
  return changeSelection(m_serial, row, [&](CRecordList* l) { l->SetSelectItem(row, false); });
}

long CRecordCollection::selectAll() {
  return changeSelection(m_serial, -1, [](CRecordList* l) { l->ExternalFastSelectAll(); });
}

long CRecordCollection::deselectAll() {
  return changeSelection(m_serial, -1, [](CRecordList* l) { l->DeselectAll(); });
}

// A negative row, or a window without a record list, answers 0 and is still a success; only a
// window that cannot be used makes the call fail.
long CRecordCollection::isRecordSelected(long row, long* answer) const {
  *answer = 0;
  return onWindow(m_serial, [&](CCatalogView* w) {
    *answer = w->getRecordList() && row >= 0 && w->getRecordList()->IsSelected(row);
    return true;
  });
}

// Replaces the window's rows with the result of a query and returns how many there are. It works
// on the window's own collection, so a snapshot keeps its keys. Failures of parsing or searching
// are carried out of the lambda in the status.
long CRecordCollection::find(const CXString& query, long flags, long* count) {
  *count = 0;
  // The value is cast to SearchMethod further down, so anything outside 0 to 2 is refused before
  // the window is touched.
  if (flags < 0 || flags > 2) {
    uerNoModuleErr_func(kErrComponent, "", ("no find of the kind " + std::to_string(flags)).c_str(), 0, 0, "", kSource,
                        __LINE__);
    return 0;
  }
  const std::string text = query.getUTF8();
  // Reported on the calling thread, which hands the report to Java.
  qcore::Status st;
  const long ran = onWindow(m_serial, [&](CCatalogView* w) {
    CSuperCollection* collection = w->getCollection();
    // An empty query empties the list only for kind 0. With kind 1 or 2 the empty text goes
    // through the parser like any other.
    if (text.empty() && flags == 0) {
      collection->findNoRecords();
    } else {
      std::vector<const qcore::Catalog*> catalogs;
      // Only catalog collections that have a catalog take part, so the vector handed to the parser
      // holds no null pointers.
      for (long i = 0; i < collection->countCatalogs(); ++i)
        if (const qcore::Catalog* c = collection->getIndCatalog(i)->getCatalog()) catalogs.push_back(c);
      std::vector<qcore::Query> queries;
      // The search runs only if the text could be parsed. After a parse error the rows stay as
      // they were, the list is still refilled, count receives the present number of rows, and the
      // method returns 0 with the parser's message.
      st = qcore::quQueryListFromString(text, 0, catalogs, qcore::TableKind::Records, &queries);
      if (st) st = collection->findRecords(queries, static_cast<qcore::SearchMethod>(flags));
    }
    w->refillRecordList();
    *count = collection->getCount();
    return true;
  });
  // A lookup that failed was already reported by onWindow, so the status is examined only when the
  // lambda ran to its end.
  return ran && statusResult(st, __LINE__);
}

long CRecordCollection::findAll() {
  qcore::Status st;
  const long ran = onWindow(m_serial, [&](CCatalogView* w) {
    st = w->getCollection()->findAllRecords();
    w->refillRecordList();
    return true;
  });
  return ran && statusResult(st, __LINE__);
}

// A null field means no sorting: the collection is marked as freely ordered and the header is
// updated to match. With a field, a sort that returns 0 becomes a failure with a report.
long CRecordCollection::setSorting(const GUID* field) {
  return onWindow(m_serial, [&](CCatalogView* w) {
    if (field) return w->sorting().sortByField(*field) != 0;
    w->getCollection()->setFreesorted();
    w->sorting().updateSortHeader(1);
    return true;
  });
}

// For a freely ordered list sorted is 0 and field is left untouched, because getCurrentSort is
// then not called. The direction it delivers is dropped; getSortDirection gives that.
long CRecordCollection::getSorting(GUID* field, long* sorted) const {
  *sorted = 0;
  return onWindow(m_serial, [&](CCatalogView* w) {
    long direction = 0;
    *sorted = !w->getCollection()->isFreesorted() && w->getCollection()->getCurrentSort(field, &direction);
    return true;
  });
}

// Accepts 0 and 1 only. The comma expression discards what sortRecords returns, so the call
// succeeds whenever the window is there.
long CRecordCollection::setSortDirection(long direction) {
  if (direction != 0 && direction != 1) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  return onWindow(m_serial, [&](CCatalogView* w) { return w->sorting().sortRecords(direction), true; });
}

long CRecordCollection::getSortDirection(long* direction) const {
  *direction = 0;
  return onWindow(m_serial, [&](CCatalogView* w) { return *direction = w->sorting().getSortDirection(), true; });
}

// Works in two steps: the records are gathered on the user-interface thread, then locked and
// written on the calling thread, so the window is not held up by the file work.
long CRecordCollection::exportRecordsToPath(const CXString& path, bool withPictures) {
  std::vector<qcore::ExportedRecord> records;
  std::vector<int32_t> catalogs;
  if (!onWindow(m_serial, [&](CCatalogView* w) {
        // A snapshot exports the records it holds.
        CSuperCollection* collection = w->getCollection();
        const long count = isSnapshot() ? static_cast<long>(m_snapshot.size()) : w->getCollection()->getCount();
        for (long r = 0; r < count; ++r) {
          RecordKey key;
          // A record counts only if its key can be read, the window still shows its catalog and
          // the hub knows that catalog. A snapshot can hold keys of a catalog that has since left
          // the window, and those are passed over. If nothing remains, the export fails with a
          // report and no file is written.
          qcore::Catalog* catalog = recordAt(w, r, &key) && collection->getCatalogByID(key.catalogId)
                                        ? qcore::CatalogHub::instance().catalog(key.catalogId)
                                        : nullptr;
          if (!catalog) continue;
          records.push_back({catalog, key.recordId});
          // Each catalog is noted once, so it is locked once. Records from catalogs 3, 3 and 7
          // give the list 3, 7 and two locks.
          if (std::find(catalogs.begin(), catalogs.end(), key.catalogId) == catalogs.end()) catalogs.push_back(key.catalogId);
        }
        return !records.empty();
      }))
    return 0;
  // The locks live in this vector until the method returns, which is after the export has finished
  // and its status has been reported.
  std::vector<std::unique_ptr<qcore::CatalogLock>> locks;
  for (int32_t id : catalogs) locks.push_back(std::make_unique<qcore::CatalogLock>(id));
  return statusResult(qcore::qcExportRecords(records, withPictures ? 1 : 0, path.getUTF8()), __LINE__);
}

// Imports a file into a catalog the window shows and then adds the new records to its rows. count
// is the number of records imported. If the window closes during the import, the result is 0
// although the records are in the catalog and count is set.
long CRecordCollection::importRecordsFromPath(int32_t catalogID, const CXString& path, long* count) {
  *count = 0;
  bool inWindow = false;
  // The lambda returns true even if the catalog is missing, so a closed window gets the report of
  // onWindow and a missing catalog the message below.
  if (!onWindow(m_serial, [&](CCatalogView* w) { return inWindow = w->getCollection()->getCatalogByID(catalogID) != nullptr, true; }))
    return 0;
  qcore::Catalog* catalog = inWindow ? qcore::CatalogHub::instance().catalog(catalogID) : nullptr;
  if (!catalog) {
    uerNoModuleErr_func(kErrComponent, "", ("the window shows no catalog " + std::to_string(catalogID)).c_str(), 0, 0, "",
                        kSource, __LINE__);
    return 0;
  }
  std::vector<int32_t> made;
  {
    // The block ends the lock before the window is visited again, so this thread does not wait for
    // the user-interface thread while holding the catalog.
    qcore::CatalogLock lock(catalogID);
    if (!statusResult(qcore::qcImportRecords(path.getUTF8(), *catalog, &made), __LINE__)) return 0;
  }
  *count = static_cast<long>(made.size());
  return onWindow(m_serial, [&](CCatalogView* w) {
    // A record that already has a position in the list is not added again, so no row appears twice
    // when the window took it up by itself in the meantime.
    for (int32_t record : made)
      if (w->getCollection()->getAssetTagPosition(catalogID, record) < 0) w->getCollection()->addAssetTagByID(catalogID, record);
    w->refillRecordList();
    return true;
  });
}


namespace {

// A collection of the window's catalog of that ID with the rows the window
// shows of it, one count for the caller; run on the user-interface thread.
// A copy of its own: the window's collection goes with the window, and with
// it whatever listens to it, while plug-ins keep theirs as long as they like.
CCatalogCollection* heldCatalog(CCatalogView* w, int32_t catalogID) {
  // Null comes back both for a catalog the window does not show and for a copy that failed.
  // Callers therefore test the result and report on their own thread, as this function is silent.
  CCatalogCollection* found = w->getCollection()->getCatalogByID(catalogID);
  CCatalogCollection* copy = nullptr;
  CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
  return found && found->cloneCatalogCollection(&copy) ? copy : nullptr;
}

long noCatalog(int32_t catalogID, long line) {
  uerNoModuleErr_func(kErrComponent, "", ("the window shows no catalog " + std::to_string(catalogID)).c_str(), 0, 0, "",
                      kSource, line);
  return 0;
}

}  // namespace

// No count is added here, unlike in getServer and getContextMenu, so the caller must not release
// the session. A window without one makes the call fail with a report.
long CRecordCollection::getQuorvelSession(CQuorvelSession** out) const {
  *out = nullptr;
  return onWindow(m_serial, [&](CCatalogView* w) { return (*out = w->getCollection()->peekQuorvelSession()) != nullptr; });
}

long CRecordCollection::getCatalog(long catalogIndex, CCatalog** out) const {
  *out = nullptr;
  // The copy is made on the user-interface thread and held here, so the catalog can be fetched
  // from it afterwards on the calling thread. The copy is released when the method returns.
  CInterfacePtr<CCatalogCollection> held;
  if (!onWindow(m_serial, [&](CCatalogView* w) {
        if (catalogIndex < 0 || catalogIndex >= w->getCollection()->countCatalogs()) return false;
        held.attach(heldCatalog(w, w->getCollection()->getIndCatalog(catalogIndex)->getCatalogID()));
        return static_cast<bool>(held);
      }))
    return 0;
  return held->getCatalog(out);
}

long CRecordCollection::getCatalogCollectionByCatalogID(int32_t catalogID, CCatalogCollection** out) const {
  *out = nullptr;
  // The lambda succeeds even with a null result, so a closed window and a missing catalog each get
  // one report, with different texts.
  if (!onWindow(m_serial, [&](CCatalogView* w) { return *out = heldCatalog(w, catalogID), true; })) return 0;
  return *out ? 1 : noCatalog(catalogID, __LINE__);
}

// Goes by way of the record's catalog ID, so the index means the same as in recordAt: a window
// row, or a position in the snapshot.
long CRecordCollection::getCatalogCollectionOfRecord(long recordIndex, CCatalogCollection** out) const {
  int32_t catalogID = 0;
  *out = nullptr;
  return getRecordCatalogID(recordIndex, &catalogID) && getCatalogCollectionByCatalogID(catalogID, out);
}

long CRecordCollection::getRecordsByCatalogID(int32_t catalogID, CRecords** out) const {
  CInterfacePtr<CCatalogCollection> held;
  *out = nullptr;
  return getCatalogCollectionByCatalogID(catalogID, held.put()) && held && held->getRecords(out);
}

long CRecordCollection::getRecordsOfRecord(long recordIndex, CRecords** out) const {
  CInterfacePtr<CCatalogCollection> held;
  *out = nullptr;
  return getCatalogCollectionOfRecord(recordIndex, held.put()) && held && held->getRecords(out);
}

// Climbs from catalog collection to records to record by way of temporary copies. The window has
// to show the catalog, but the record need not be among its rows as far as this method checks.
long CRecordCollection::getRecordByID(int32_t catalogID, int32_t recordID, CRecord** out) const {
  *out = nullptr;
  CInterfacePtr<CRecords> records;
  return getRecordsByCatalogID(catalogID, records.put()) && records->getRecordByID(recordID, out);
}

long CRecordCollection::getRecord(long recordIndex, CRecord** out) const {
  *out = nullptr;
  RecordKey key;
  // Only the key is read on the user-interface thread. The record is then fetched by its IDs, so a
  // re-sorting of the window between the two steps cannot swap it for another.
  if (!onWindow(m_serial, [&](CCatalogView* w) { return recordAt(w, recordIndex, &key); }))
    return 0;
  if (!getRecordByID(key.catalogId, key.recordId, out)) return 0;
  // Deleted meanwhile: the index names no record any more.
  return *out ? 1 : (uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0);
}

long CRecordCollection::containsRecordByID(int32_t catalogID, int32_t recordID, long* flag) const {
  *flag = 0;
  // A catalog the window does not show holds none of its records.
  return onWindow(m_serial, [&](CCatalogView* w) {
    CCatalogCollection* c = w->getCollection()->getCatalogByID(catalogID);
    return !c || c->containsRecordByID(recordID, flag);
  });
}

namespace {

// A change of the window's rows of one catalog. The catalog collection's own
// report stays off the user-interface thread (it would show there); the
// calling thread reports what failed.
template <class Change>
long changeRows(long serial, int32_t catalogID, const char* failure, Change&& change) {
  // Set to false inside the lambda when the window lacks the catalog. It lets the code after the
  // call choose between the message about the catalog and the caller's failure text, as onWindow
  // returns 0 for both.
  bool shown = true;
  const long ok = onWindow(serial, [&](CCatalogView* w) {
    CCatalogCollection* c = w->getCollection()->getCatalogByID(catalogID);
    if (!c) return shown = false, false;
    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
    if (!change(c)) return false;
    // The list is refilled only after a change that succeeded; a refused one leaves the display
    // alone.
    w->refillRecordList();
    return true;
  });
  if (ok) return 1;
  if (!shown) return noCatalog(catalogID, __LINE__);
  uerNoModuleErr_func(kErrComponent, "", failure, 0, 0, "", kSource, __LINE__);
  return 0;
}

}  // namespace

long CRecordCollection::addRecord(int32_t catalogID, int32_t recordID) {
  return changeRows(m_serial, catalogID, "the catalog has no such record",
                    [&](CCatalogCollection* c) { return c->addRecordByID(recordID) != 0; });
}

long CRecordCollection::removeRecord(int32_t catalogID, int32_t recordID) {
  return changeRows(m_serial, catalogID, "the window does not show that record",
                    [&](CCatalogCollection* c) { return c->removeRecordByID(recordID) != 0; });
}

// Reads the selection the window has now, also for a snapshot. Each catalog appears once, in the
// order of its first selected row: rows from catalogs 4, 9 and 4 give 4, 9. Without a record list
// the result is empty and the call succeeds.
long CRecordCollection::getSelectedRecordsCatalogIDs(std::vector<int32_t>* ids) const {
  ids->clear();
  return onWindow(m_serial, [&](CCatalogView* w) {
    if (!w->getRecordList()) return true;
    for (long row : w->getRecordList()->GetSelectedRows()) {
      RecordKey key;
      if (w->getCollection()->getIndAssetTag(row, &key) && std::find(ids->begin(), ids->end(), key.catalogId) == ids->end())
        ids->push_back(key.catalogId);
    }
    return true;
  });
}

// Writes the window's collection with its view settings to a file; a snapshot saves the whole
// window too, not its own keys. An empty path is refused before the window is looked up.
long CRecordCollection::save(const CXString& path) const {
  const std::string file = path.getUTF8();
  if (file.empty()) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  qcore::Status st;
  const long ran = onWindow(m_serial, [&](CCatalogView* w) {
    CCollectionSpec spec;
    if (!w->collectionFile().saveColumnWidths(spec, 1)) return false;
    st = CCollectionFile::SaveUnicode(file, *w->getCollection(), spec);
    return true;
  });
  return ran && statusResult(st, __LINE__);
}

namespace {

// A new collection bound to the window of that serial (one count for the
// caller); 0 with error 3003 when the window is not open (any more).
long newBound(long serial, long context, long snapshot, CRecordCollection** out) {
  *out = nullptr;
  auto* made = new (std::nothrow) CRecordCollection;
  if (!made) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  CInterfacePtr<CRecordCollection> collection(made);
  // Fails for a serial that is not positive, and for a snapshot whose window has gone. For a live
  // collection initialize does not check the window.
  if (!collection->initialize(serial, context, snapshot)) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  *out = collection.detach();  // the caller's count
  return 1;
}

}  // namespace

// isValid comes first and reports a closed window. The new snapshot takes the window's present
// selection, even if this object is itself a snapshot.
long CRecordCollection::getSelectedRecords(CRecordCollection** out) const {
  *out = nullptr;
  return isValid() && newBound(m_serial, 0, 1, out);
}

// Opens a second window over a copy of this window's collection and returns a live collection
// bound to the new window. All the window work happens in one lambda; only the new serial leaves
// it.
long CRecordCollection::clone(CRecordCollection** out) const {
  *out = nullptr;
  long copySerial = 0;
  if (!onWindow(m_serial, [&](CCatalogView* w) {
        CCatalogWindows* windows = CCatalogWindows::ofApplication();
        CInterfacePtr<CSuperCollection> copy;
        copy.attach(w->getCollection()->cloneSuperCollection());
        if (!windows || !copy) return false;
        // This window's view settings build the new one, opened as the
        // application opens its catalog windows (which takes the copy over).
        CCollectionSpec spec;
        CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
        if (!w->collectionFile().saveColumnWidths(spec, 1)) return false;
        // Ownership of the copy passes to openWindow here. The plain pointer stays usable for the
        // lines below because the new window holds the collection.
        CSuperCollection* shown = copy.detach();
        CCatalogView* window = windows->openWindow(shown, w->getServerConnection(), 0, &spec);
        if (!window) return false;
        // The copy keeps the order it got, unsorted.
        shown->setFreesorted();
        window->sorting().updateSortHeader(1);
        // Comes after the changes to sorting and header, so the new window starts out unmodified.
        window->clearModified();
        copySerial = window->getSerial();
        return true;
      }))
    return 0;
  return newBound(copySerial, 1, 0, out);
}

long CRecordCollection::getServer(CServer** out) const {
  *out = nullptr;
  return onWindow(m_serial, [&](CCatalogView* w) {
    if ((*out = w->getServerConnection())) (*out)->AddRef();
    return true;
  });
}

namespace {

// Returns null when the window has no category pane. Callers that list or count treat that as a
// window with no tabs.
CCategoryTab* tabsOf(CCatalogView* w) { return w->getCategoryPane() ? w->getCategoryPane()->getCategoryTab() : nullptr; }

}  // namespace

long CRecordCollection::countCategoryCollections(long* count) const {
  *count = 0;
  return onWindow(m_serial, [&](CCatalogView* w) {
    if (CCategoryTab* tabs = tabsOf(w)) *count = tabs->getNumberTabs();
    return true;
  });
}

long CRecordCollection::getCategoryCollectionNames(std::vector<CXString>* names) const {
  names->clear();
  return onWindow(m_serial, [&](CCatalogView* w) {
    if (CCategoryTab* tabs = tabsOf(w))
      for (long i = 1; i <= tabs->getNumberTabs(); ++i) names->push_back(tabs->getTabProperty(i)->name);
    return true;
  });
}

// tabIndex counts from 0, while getTabProperty counts from 1, so index 0 asks for property 1. The
// result carries one count for the caller.
long CRecordCollection::getCategoryCollection(long tabIndex, CCategoryCollection** out) {
  *out = nullptr;
  const long serial = m_serial;
  CCategoryWrapper* model = nullptr;
  uint64_t modelSerial = 0;
  // Separates the two ways to fail: a closed window is reported after the lambda, while a bad
  // index or a tab without a model returns 0 silently.
  bool open = false;
  onUIThread([&] {
    CApplicationHost* app = getApplicationHost();
    CCatalogView* window = nullptr;
    if (serial <= 0 || !app || !app->catalogWindows().findCatalogWindowBySerial(serial, &window)) return 0L;
    open = true;
    CCategoryTab* tabs = tabsOf(window);
    if (!tabs || tabIndex < 0 || tabIndex >= tabs->getNumberTabs()) return 0L;
    CCategoryTabProperty* property = tabs->getTabProperty(tabIndex + 1);
    CCategoryTabManager& manager = window->getCategoryPane()->getCategoryTabManager();
    CCategoryTabManager::Entry* entry = nullptr;
    // A tab never shown gets its tree now; the user's tab keeps showing its own.
    if (!manager.findEntry(property->tabID, &entry)) {
      CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
      // Activating the tab is what creates its entry, so the search is repeated right after. The
      // selected tab is then activated again, unless it is the one asked for, to undo the switch.
      manager.activateTab(property, false);
      manager.findEntry(property->tabID, &entry);
      if (CCategoryTabProperty* shown = tabs->getSelectedTabProperty(); shown && shown != property)
        manager.activateTab(shown, false);
    }
    if (!entry || !entry->model) return 0L;
    model = entry->model;
    modelSerial = model->serial();
    return 1L;
  });
  // An index outside the tabs fails without a report.
  if (!open) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  if (!model) return 0;
  auto* collection = new (std::nothrow) CCategoryCollection;
  if (!collection) return uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__), 0;
  collection->AddRef();
  collection->initialize(this, serial, model, modelSerial, m_context);
  *out = collection;
  return 1;
}

// The first tab with that name wins, since the loop stops once index is set. The match at position
// 3 is stored as index 2, because getCategoryCollection counts from 0. A missing name has an error
// code of its own, so callers can tell it from a closed window.
long CRecordCollection::getCategoryCollectionByName(const CXString& name, CCategoryCollection** out) {
  *out = nullptr;
  long index = -1;
  if (!onWindow(m_serial, [&](CCatalogView* w) {
        if (CCategoryTab* tabs = tabsOf(w))
          for (long i = 1; i <= tabs->getNumberTabs() && index < 0; ++i)
            if (tabs->getTabProperty(i)->name.equals(name, 0)) index = i - 1;
        return true;
      }))
    return 0;
  if (index < 0) {
    uerNoModuleErr_func(kErrNoCategoryTab, "", ("no category tab " + name.getUTF8()).c_str(), 0, 0, "", kSource, __LINE__);
    return 0;
  }
  return getCategoryCollection(index, out);
}

long CRecordCollection::showCategories(bool show) {
  return onWindow(m_serial, [&](CCatalogView* w) {
    CCategoryPane* pane = w->getCategoryPane();
    // The window is rearranged and marked as modified only if the visibility really changes.
    // Asking for the present state, or a window without a pane, is a success that changes nothing.
    if (pane && pane->IsVisible() != show) {
      w->arrangeWindow(show ? 1 : 0, 1);
      w->setModified(1);
    }
    return true;
  });
}

namespace {

// Category finds are an enterprise server's: 1 with the answer, 0 once the window closed.
long enterpriseWindow(long serial, bool* enterprise) {
  *enterprise = false;
  return onWindow(serial, [&](CCatalogView* w) {
    CServer* server = w->getServerConnection();
    *enterprise = server && server->getIsEnterpriseServer();
    return true;
  });
}

}  // namespace

// Searches each catalog of the window in turn and adds up the hits. A window not connected to an
// enterprise server returns 0 without a report from this method.
long CRecordCollection::findCategories(const CXString& query, long flags, long* count) {
  *count = 0;
  bool enterprise = false;
  if (!enterpriseWindow(m_serial, &enterprise) || !enterprise) return 0;
  const std::string text = query.getUTF8();
  bool found = true;
  const long ran = onWindow(m_serial, [&](CCatalogView* w) {
    CSuperCollection* collection = w->getCollection();
    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
    // Stops at the first catalog whose search fails. count then keeps the sum reached so far,
    // although the method returns 0.
    for (long i = 0; i < collection->countCatalogs() && found; ++i) {
      long n = 0;
      // Only the two lowest bits of flags are passed on, so 6 arrives as 2. find, by contrast,
      // refuses values it does not know.
      found = collection->getIndCatalog(i)->findCategories(text, flags & 3, &n) != 0;
      *count += n;
    }
    return true;
  });
  if (ran && !found) uerNoModuleErr_func(kErrComponent, "", "the categories could not be found", 0, 0, "", kSource, __LINE__);
  return ran && found;
}

long CRecordCollection::findAllCategories() {
  bool enterprise = false;
  if (!enterpriseWindow(m_serial, &enterprise) || !enterprise) return 0;
  qcore::Status st;
  const long ran = onWindow(m_serial, [&](CCatalogView* w) { return st = w->getCollection()->findAllCategories(0), true; });
  return ran && statusResult(st, __LINE__);
}

// The outcome travels in added, because the lambda returns true in either case. That keeps the
// refusal apart from a closed window, and the message with the catalog's ID is raised on the
// calling thread.
long CRecordCollection::addCatalogCollection(CCatalogCollection* catalog) {
  if (!catalog) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  bool added = false;
  const long ran = onWindow(m_serial, [&](CCatalogView* w) {
    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
    added = w->commands().addServerCatalogs(catalog) != 0;
    return true;
  });
  if (ran && !added)
    uerNoModuleErr_func(kErrComponent, "", ("the catalog " + std::to_string(catalog->getID()) + " cannot join the window").c_str(),
                        0, 0, "", kSource, __LINE__);
  return ran && added;
}

long CRecordCollection::addCatalogFile(const CXString& path) {
  bool opened = false;
  const long ran = onWindow(m_serial, [&](CCatalogView* w) {
    CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
    CCatalogWindows* windows = CCatalogWindows::ofApplication();
    opened = windows && windows->openCatalogFile(path.str16(), w) != 0;
    return true;
  });
  if (ran && !opened)
    uerNoModuleErr_func(kErrComponent, "", ("the catalog file " + path.getUTF8() + " cannot be opened").c_str(), 0, 0, "",
                        kSource, __LINE__);
  return ran && opened;
}

// Only the ID of the given collection matters, so a copy obtained from this class serves as well
// as the window's own. The window is marked as modified only after a removal that worked.
long CRecordCollection::removeCatalogCollection(CCatalogCollection* catalog) {
  if (!catalog) return uerNoError_func(kErrComponent, 0, 0, 0, kSource, __LINE__), 0;
  const int32_t catalogID = static_cast<int32_t>(catalog->getID());
  return onWindow(m_serial, [&](CCatalogView* w) {
    // A catalog the window does not show changes nothing.
    if (w->getCollection()->getCatalogIndex(catalogID) < 0) return true;
    if (!w->commands().removeCatalog(catalogID)) return false;
    w->setModified(1);
    return true;
  });
}

// Unlike the method above, this one does not remove the catalog itself but posts the closing to
// the event manager. A result of 1 therefore does not prove that the catalog has left the window.
// It is also 1 when there is no event manager or the catalog is not shown.
long CRecordCollection::removeCatalogCollectionByCatalogID(int32_t catalogID) {
  return onWindow(m_serial, [&](CCatalogView* w) {
    CJavaEventManager* manager = javaEventManager();
    if (!manager || w->getCollection()->getCatalogIndex(catalogID) < 0) return true;
    // The plug-ins hear it first; the catalog goes when they answer.
    CCategoryWrapper* model = w->getCategoryPane() ? w->getCategoryPane()->getCurrentCategoryModel() : nullptr;
    manager->postCatalogClosedSync(w->getCollectionInterface(), model, catalogID);
    return true;
  });
}

// ---- what a Java MultiCatalogCollection over the window does besides

long CRecordCollection::close() {
  detach();
  if (m_sinks) onUIThread([&] { return m_sinks.reset(), 1L; });
  return 1;
}

CRecordCollection::~CRecordCollection() {
  // The notifiers live on the window's collection, which the user-interface thread changes.
  if (m_sinks) onUIThread([&] { return m_sinks.reset(), 1L; });
}

// Runs work on the core collection of the window and carries its errors to the calling thread.
// They are collected between the begin and end calls and copied into a captured vector. The
// borrowed core lives only inside the lambda, so work must not keep the pointer. The list is
// refilled after every operation, including one that failed or only read.
template <class Work>
long CRecordCollection::onCore(Work&& work) const {
  std::vector<uerError> errors;
  long done = 0;
  if (!onWindow(m_serial, [&](CCatalogView* w) {
        auto core = CMultiCatalogCollection::borrow(w->getCollection());
        uerBeginCollectingErrors();
        done = work(core.get());
        errors = uerEndCollectingErrors(false);
        w->refillRecordList();
        return true;
      }))
    return 0;
  // Collected errors are dropped when the operation succeeded. An error without a code is passed
  // on under the general component code.
  if (done) return 1;
  // The operation's own report, on the calling thread, which hands it to Java.
  for (const uerError& e : errors)
    uerNoModuleErr_func(e.code ? e.code : kErrComponent, "", e.text.getUTF8().c_str(), 0, 0, "", kSource, __LINE__);
  return 0;
}

// Differs from getCatalog in handing out the copied collection itself, with its count for the
// caller. An index outside the catalogs fails with a report.
long CRecordCollection::getCatalogCollection(long catalogIndex, CCatalogCollection** out) const {
  *out = nullptr;
  if (!onWindow(m_serial, [&](CCatalogView* w) {
        if (catalogIndex < 0 || catalogIndex >= w->getCollection()->countCatalogs()) return false;
        return (*out = heldCatalog(w, w->getCollection()->getIndCatalog(catalogIndex)->getCatalogID())) != nullptr;
      }))
    return 0;
  return 1;
}

// index stays -1 unless the core writes another value. The position is one in the window's
// collection, also for a snapshot.
long CRecordCollection::indexOfRecord(const CRecord* record, long* index) const {
  *index = -1;
  return onCore([&](CMultiCatalogCollection* c) { return c->indexOf(record, index); });
}

long CRecordCollection::moveRecord(unsigned long from, unsigned long to) {
  return onCore([&](CMultiCatalogCollection* c) { return c->moveRecord(from, to); });
}

long CRecordCollection::removeAllRecords() {
  return onCore([&](CMultiCatalogCollection* c) { return c->removeAllRecords(); });
}

long CRecordCollection::removeRecords(const tRecordRec* records, long count) {
  return onCore([&](CMultiCatalogCollection* c) { return c->removeRecords(records, count); });
}

long CRecordCollection::findMatchingRecords(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& catalogMap,
                                            unsigned long flags, const int32_t* key, long* count) {
  *count = 0;
  return onCore([&](CMultiCatalogCollection* c) { return c->findMatchingRecords(catalogMap, flags, key, count); });
}

long CRecordCollection::setPreferredSorting(const GUID& field) {
  return onWindow(m_serial, [&](CCatalogView* w) { return w->sorting().sortByField(field) != 0; });
}

// The range check is left to setSortDirection, which refuses anything but 0 and 1 after the cast.
long CRecordCollection::setPreferredSortDirection(unsigned long direction) {
  return setSortDirection(static_cast<long>(direction));
}

long CRecordCollection::getSortingType(long* type) const {
  *type = 0;
  return onCore([&](CMultiCatalogCollection* c) { return c->getSortingType(type); });
}

long CRecordCollection::getRecordFieldValues(const GUID* fields, long count, CPack* out) const {
  return onCore([&](CMultiCatalogCollection* c) { return c->getRecordFieldValues(fields, count, out); });
}

long CRecordCollection::exportCategoriesToPath(const CXString& path, bool foundOnly) {
  const std::string file = path.getUTF8();
  return onCore([&](CMultiCatalogCollection* c) { return c->exportCategories(file, foundOnly ? 1 : 0); });
}

long CRecordCollection::importCategoriesFromPath(int32_t catalogID, const CXString& path) {
  const std::string file = path.getUTF8();
  return onCore([&](CMultiCatalogCollection* c) { return c->importCategories(catalogID, file); });
}

// Both kinds of listener share one sinks object, created by whichever is set first and tied to the
// window's collection. It is created and changed on the user-interface thread, as the collection
// is, and lives until close or the destructor.
long CRecordCollection::setCollectionListener(INotifySuperCollectionRecords* sink) {
  return onWindow(m_serial, [&](CCatalogView* w) {
    if (!m_sinks) m_sinks = std::make_unique<CCollectionSinks>(w->getCollection());
    m_sinks->setRecords(sink);
    return true;
  });
}

long CRecordCollection::setCatalogListener(INotifyClosingSC* sink) {
  return onWindow(m_serial, [&](CCatalogView* w) {
    if (!m_sinks) m_sinks = std::make_unique<CCollectionSinks>(w->getCollection());
    m_sinks->setClosing(sink);
    return true;
  });
}

// Gives the server if the window has one, otherwise the session, never both. The server comes with
// a count for the caller, the session without an added one. The result is 1 even for a closed or
// detached collection; both pointers are then null, so callers have to test them.
long CRecordCollection::getParent(CServer** server, CQuorvelSession** session) const {
  *server = nullptr;
  *session = nullptr;
  if (m_serial <= 0) return 1;
  CErrorModeScope quiet(kErrModeSilent, kSource, __LINE__);
  onWindow(m_serial, [&](CCatalogView* w) {
    if ((*server = w->getServerConnection())) (*server)->AddRef();
    else *session = w->getCollection()->peekQuorvelSession();
    return true;
  });
  return 1;
}
