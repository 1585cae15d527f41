#pragma once
// CRecordCollection: the object behind a Java ui/RecordCollection, bound to
// one catalog window. It keeps the window's serial number, never its address:
// every use finds the window again, on the user-interface thread, in the
// application's list of open windows, and fails with error 3003 once the
// window closed. Counted (a new object has no count; each holder adds one).

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/block_pool.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/multi_catalog_collection.h"
#include "platform/qcore/super_collection.h"

class CCatalogView;
class CCatalog;
class CCatalogCollection;
class CCategoryCollection;
class CQuorvelSession;
class CRecord;
class CRecords;
class CServer;
class CUI_Menu;

class CRecordCollection {
 public:
  // Made for each event on the VM thread, freed when Java let go of it.
  QUORVEL_POOLED_OBJECTS(CRecordCollection)
  CRecordCollection() = default;
  long AddRef() { return ++m_count; }
  long Release();

  // Binds the window of that serial number; the context goes to the category
  // collections made from this one. A snapshot keeps the records selected in
  // the window now: its record indexes are positions among them, whatever the
  // window shows later; a snapshot of a window that is not open is 0 (unbound).
  long initialize(long windowSerial, long context, long snapshot);
  bool isSnapshot() const { return m_snapshotSerial != 0; }
  // 1 while the window is open (on the user-interface thread, with the window
  // in *window when asked); else error 3003 and 0.
  long isValid(CCatalogView** window = nullptr) const;
  long detach();
  // Unbinds the window (which stays open) and lets the listeners go.
  long close();
  long windowSerial() const { return m_serial; }
  long context() const { return m_context; }
  // The same window (and the same records shown).
  long isEqual(const CRecordCollection* other) const;
  // From the window's serial number, not from an address.
  long hashCode() const;
  // The number of catalogs of the window; error 3003 once it closed.
  long countCatalogs(long* count) const;
  // A new category collection (one count for the caller) of the window's
  // current category tree; 0 (with error 3003) once the window closed or when
  // it shows no tree.
  long getCurrentCategoryCollection(CCategoryCollection** out);

  // The window's records and catalogs; each fails with error 3003 once the
  // window closed. Record indexes are positions in the window's order (in a
  // snapshot: in the snapshot).
  long countRecords(long* count) const;
  // 0 for an index outside [0, countRecords).
  long getRecordCatalogID(long index, int32_t* catalogID) const;
  long getCatalogIDs(std::vector<int32_t>* ids) const;
  long getCatalogNames(std::vector<CXString>* names) const;
  // The window's record menu (a count for the caller; null for none).
  long getContextMenu(CUI_Menu** menu) const;
  // The window's own identity while it is open; 0 after.
  long getID() const;
  // Selection by row, as the user's clicks make it (the window and its
  // listeners hear of it); a row outside the list fails.
  long selectRecord(long row);
  long deselectRecord(long row);
  long selectAll();
  long deselectAll();
  long isRecordSelected(long row, long* answer) const;
  // A find of query text over the window's catalogs: flags 0 a new set, 1
  // adds to it, 2 narrows it; other flags fail. The empty text with flags 0
  // empties the window. The number of records shown after it.
  long find(const CXString& query, long flags, long* count);
  long findAll();
  // Sorted by a field (none: the user's own order); direction 0 ascending, 1 descending.
  long setSorting(const GUID* field);
  long getSorting(GUID* field, long* sorted) const;
  long setSortDirection(long direction);
  long getSortDirection(long* direction) const;
  // Every record the window shows into a record export (with their pictures,
  // binary data and sounds when asked).
  long exportRecordsToPath(const CXString& path, bool withPictures);
  // The records of an export into the window's catalog of that ID; they show in the window.
  long importRecordsFromPath(int32_t catalogID, const CXString& path, long* count);

  // Core objects of the window, each with one count for the caller; every one
  // fails with error 3003 once the window closed. A catalog ID the window does
  // not show, or an index outside the list, fails.
  long getQuorvelSession(CQuorvelSession** out) const;  // lent: no count added
  long getCatalog(long catalogIndex, CCatalog** out) const;
  long getCatalogCollectionByCatalogID(int32_t catalogID, CCatalogCollection** out) const;
  // The catalog collection of the record at that index of the window's order.
  long getCatalogCollectionOfRecord(long recordIndex, CCatalogCollection** out) const;
  long getRecordsByCatalogID(int32_t catalogID, CRecords** out) const;
  long getRecordsOfRecord(long recordIndex, CRecords** out) const;
  long getRecord(long recordIndex, CRecord** out) const;
  // Null (with success) for a record the catalog does not hold.
  long getRecordByID(int32_t catalogID, int32_t recordID, CRecord** out) const;
  // The flag is 1 when the catalog holds that record; absent records succeed with 0.
  long containsRecordByID(int32_t catalogID, int32_t recordID, long* flag) const;
  // The window shows (or no longer shows) a record of one of its catalogs.
  long addRecord(int32_t catalogID, int32_t recordID);
  long removeRecord(int32_t catalogID, int32_t recordID);
  // The catalogs of the selected records, each once, in the order of its first selected record.
  long getSelectedRecordsCatalogIDs(std::vector<int32_t>* ids) const;
  // Writes the window's catalogs, records and view settings as a collection file.
  long save(const CXString& path) const;

  // A new snapshot of the records selected in the window now (one count for the caller).
  long getSelectedRecords(CRecordCollection** out) const;
  // A new window, free-sorted, with this window's catalogs, records (in the
  // same order) and view settings, and a collection of it (context 1, one
  // count for the caller).
  long clone(CRecordCollection** out) const;
  // The window's server (one count for the caller), or null for a window of
  // catalog files.
  long getServer(CServer** out) const;

  // The category tabs of the window: their number (0 without a category
  // pane), their names in tab order, and a category collection of a tab's
  // tree (made when the tab was never shown), by index from 0 or by name.
  // An index outside the tabs fails without a report; an unknown name with
  // error 51043.
  long countCategoryCollections(long* count) const;
  long getCategoryCollectionNames(std::vector<CXString>* names) const;
  long getCategoryCollection(long tabIndex, CCategoryCollection** out);
  long getCategoryCollectionByName(const CXString& name, CCategoryCollection** out);
  // Shows or hides the window's category pane.
  long showCategories(bool show);
  // Category finds need a window of an enterprise server: elsewhere they
  // fail without a report. Flags: the low two bits combine as for records,
  // the others are search flags. The number of categories found after it.
  long findCategories(const CXString& query, long flags, long* count);
  long findAllCategories();

  // Catalogs of the window: a catalog collection's catalog with its records
  // joins the window; a catalog file opens into it; a catalog leaves it (a
  // catalog the window does not show changes nothing). Closing by ID tells
  // the plug-ins first, and the catalog goes when they answered.
  long addCatalogCollection(CCatalogCollection* catalog);
  long addCatalogFile(const CXString& path);
  long removeCatalogCollection(CCatalogCollection* catalog);
  long removeCatalogCollectionByCatalogID(int32_t catalogID);

  // What a Java MultiCatalogCollection over the window does besides: each
  // runs as the window-less collection's operation of the same name, on the
  // window's collection on the user-interface thread, and the window shows
  // the result; a failure is reported on the calling thread.
  long getCatalogCollection(long catalogIndex, CCatalogCollection** out) const;
  long indexOfRecord(const CRecord* record, long* index) const;
  long moveRecord(unsigned long from, unsigned long to);
  long removeAllRecords();
  long removeRecords(const tRecordRec* records, long count);
  long findMatchingRecords(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& catalogMap, unsigned long flags,
                           const int32_t* key, long* count);
  long setPreferredSorting(const GUID& field);
  long setPreferredSortDirection(unsigned long direction);
  long getSortingType(long* type) const;
  long getRecordFieldValues(const GUID* fields, long count, CPack* out) const;
  long exportCategoriesToPath(const CXString& path, bool foundOnly);
  long importCategoriesFromPath(int32_t catalogID, const CXString& path);
  // The sinks of the window's record and catalog changes (none: no more);
  // a second one replaces the first.
  long setCollectionListener(INotifySuperCollectionRecords* sink);
  long setCatalogListener(INotifyClosingSC* sink);
  // The window's server (one count for the caller), or its session (lent).
  long getParent(CServer** server, CQuorvelSession** session) const;

 private:
  ~CRecordCollection();
  // Runs work(collection) on the window's collection (the user-interface thread).
  template <class Work>
  long onCore(Work&& work) const;
  // The record at a record index: the window's row, or the snapshot's entry
  // (run on the user-interface thread).
  bool recordAt(CCatalogView* window, long index, RecordKey* key) const;
  std::atomic<long> m_serial{0};
  // Set once by initialize, then only read.
  std::vector<RecordKey> m_snapshot;
  long m_snapshotSerial = 0;
  long m_context = 0;
  std::atomic<long> m_count{0};
  // Made and ended on the user-interface thread.
  mutable std::unique_ptr<CCollectionSinks> m_sinks;
};

class CApplicationHost;
class CQuorvelApplication;

// CRecordCollections: the object behind a Java ui/RecordCollections, the list
// of the application's open catalog windows, each handed out as a new record
// collection. Counted like CRecordCollection.
class CRecordCollections {
 public:
  CRecordCollections() = default;
  long AddRef() { return ++m_count; }
  long Release();
  long setApplication(CApplicationHost* application, long hash);
  CApplicationHost* application() const { return m_application; }
  long countRecordCollections(long* count) const;
  // A new record collection (one count for the caller) of the window at that
  // position of the window list; 0 for a position outside it.
  long getRecordCollection(long index, CRecordCollection** out) const;
  long hashCode() const { return m_hash; }
  long isEqual(const CRecordCollections* other) const {
    return other && other->m_application == m_application ? 1 : 0;
  }

 private:
  ~CRecordCollections() = default;
  CApplicationHost* m_application = nullptr;
  long m_hash = 0;
  std::atomic<long> m_count{0};
};
