#pragma once
// Collections: the records of one catalog window, over one or more catalogs.
// A CSuperCollection holds its catalogs (CCatalogCollection, each with its
// catalog ID and index) and its rows; a record is always addressed by the pair
// (catalog ID, record ID). Collections on the same catalog share it, so that a
// change made through one reaches the notifiers of every other (see
// catalog_hub.h), on the main thread.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/query.h"
#include "platform/qcore/record_interfaces.h"
#include "platform/qcore/session.h"

class CQuorvelSession;
class CCollectionNotifier;
class CCatalog;
class CRecords;
class CCategories;
class CCategory;
struct ICatalogingProgress;
namespace qcore {
struct IAssetTagSuperCollection;
}
class CSuperCollection;

struct RecordKey {
  int32_t catalogId = 0;
  int32_t recordId = 0;
  bool operator==(const RecordKey&) const = default;
};

// The domain of the client's collection preferences.
inline constexpr char kQuorvelPreferenceDomain[] = "com.orvik.application.quorvel";

// One catalog of a collection.
class CCatalogCollection {
 public:
  CCatalogCollection(CSuperCollection* owner, int32_t catalogId);
  ~CCatalogCollection();
  CCatalogCollection(const CCatalogCollection&) = delete;
  CCatalogCollection& operator=(const CCatalogCollection&) = delete;

  int32_t getCatalogID() const { return catalogId_; }
  // The catalog; null once it closed.
  qcore::Catalog* getCatalog() const;
  // The catalog's interface, lent (made on first use).
  qcore::ICatalog* peekICatalog();
  CSuperCollection* getOwner() const { return owner_; }
  // The categories the last category search found.
  const std::vector<int32_t>& getFoundCategories() const { return categories_; }
  // The name of the catalog on its server; empty for a catalog opened as a file.
  const std::string& getServerCatalogName() const { return serverCatalog_; }
  void setServerCatalogName(std::string name) { serverCatalog_ = std::move(name); }

  // The collection as the object model hands it out (catalog_collection.cpp).
  // Counted through the collection that holds it: each holder keeps that
  // collection alive, and with it this object, also after its catalog closed
  // (whereupon every operation but close fails).
  long AddRef();
  long Release();
  CQuorvelSession* getQuorvelSession() const;
  bool isClosed() const { return closed_; }
  long getID() const { return catalogId_; }
  long close();
  long getCatalog(CCatalog** out);
  long getRecords(CRecords** out);
  long getCategories(CCategories** out);
  // The catalog's whole category tree from its top level, and the root
  // category above that level (category_directories.cpp).
  long getCategoryTree(CCategories** out);
  long getCatalogRootCategory(CCategory** out);
  // The records of this catalog that are rows, in row order.
  std::vector<int32_t> recordIDs() const;
  // The same one at a time: how many, the record at a position (0 outside
  // them) and the position of a record (-1 when it is not a row).
  long countRecordRows() const;
  int32_t recordAt(long index) const;
  long positionOf(int32_t id) const;
  long containsRecordByID(int32_t id, long* flag) const;
  long addRecordByID(int32_t id);
  long addRecordsByID(const std::vector<int32_t>& ids, long* added);
  long removeRecordByID(int32_t id);
  long removeAllRecords();
  long moveRecord(long from, long to);
  // Moves a record's row to the row of another record.
  long moveRecordByID(int32_t id, int32_t toId);
  long findAll();
  // The records of a query text (the find window's syntax); mode 0 makes
  // them the rows, 1 adds them, 2 keeps the rows among them.
  long find(const std::string& query, long mode, long* count);
  long getSortDirection(long* direction) const;
  long setSortDirection(long direction);
  // Sorts the rows by a field; *sorted is 0 (and the field's UID in *field)
  // while they are sorted by one, else 1.
  long sortByField(const GUID& field);
  long getSortField(GUID* field, long* notSorted) const;
  // Takes the record at a position out of the collection.
  long removeRecord(long index);
  // Category finds: the categories of a query text (mode 0 new, 1 added,
  // 2 narrowed), or all of them; the categories found are those of the
  // collection's category positions.
  long findCategories(const std::string& query, long mode, long* count);
  long findAllCategories();
  // Reads a record export file into the catalog; the new records become rows.
  long importRecords(const std::string& path, long* count);
  // Makes the categories of a category export file in the catalog.
  long importCategories(const std::string& path, long* count);
  // A new collection on the same catalog with the records of a query text.
  long newCatalogCollection(const std::string& query, CCatalogCollection** out) const;
  // Saves the collection (its catalogs and rows) as a collection file.
  long save(const std::string& path) const;
  // The first row whose record has this name.
  long positionOfName(const std::string& name, int32_t* id) const;
  // Takes a category out of the categories found (by position, name or ID).
  long removeFoundCategory(int32_t id);
  // The IDs of the catalog's categories that match a query text, in ID
  // order; the categories found stay as they are.
  long findCategoryIDs(const std::string& query, std::vector<int32_t>* ids) const;
  // New collections on the same catalog: with these rows, or with all records.
  long cloneCatalogCollection(CCatalogCollection** out) const;
  long newCatalogCollectionAllRecords(CCatalogCollection** out) const;
  bool equals(const CCatalogCollection* other) const;
  int32_t hashCode() const;

  // Cataloging into the collection (catalog_collection_assets.cpp). The
  // collection's progress sink (held with a reference until it is replaced,
  // set to none or the collection closes) hears every asset of a run, and so
  // does the run's own notifier, on the cataloging thread: kind 1 added, 2
  // updated (with the record ID), 3 ignored, 4 failed (with the message).
  using CatalogingNotifier = void (*)(long kind, const std::string& name, long number, const std::string& message,
                                      void* context);
  long setCatalogingProgress(ICatalogingProgress* sink);
  // The files and folders (their paths) catalogued with an asset handling
  // set ("": the catalog's own); the records made or updated become rows.
  long catalogAssets(const std::vector<std::string>& paths, const std::string& handlingSet, CatalogingNotifier notify,
                     void* context);
  // The records whose asset is the file become the rows.
  long findAsset(const std::string& path);
  // The records of these IDs (those the catalog has), as find's modes take
  // them: 0 they become the rows, 1 they are added, 2 the rows keep those
  // among them. The rows' number.
  long findMatchingRecords(const std::vector<int32_t>& ids, long mode, long* count);

 private:
  friend class CSuperCollection;
  long checkOpen(const char* source, long line) const;
  long parseQueries(const std::string& text, qcore::TableKind table, std::vector<qcore::Query>* out) const;
  CSuperCollection* owner_;
  int32_t catalogId_;
  std::atomic<long> holds_{0};
  bool closed_ = false;
  qcore::ICatalog* icatalog_ = nullptr;
  std::vector<int32_t> categories_;
  std::string serverCatalog_;
  ICatalogingProgress* progress_ = nullptr;
};

class CSuperCollection : public qcore::CatalogListener {
 public:
  // An empty collection of the session (one reference).
  explicit CSuperCollection(CQuorvelSession* session);
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  CQuorvelSession* peekQuorvelSession() const { return session_; }
  // A number of this collection, unique in the process.
  uint32_t serial() const { return serial_; }
  // Held while the rows change on the main thread (changes of the catalogs)
  // and by the object model's collections, which plug-ins use on their own
  // threads.
  std::recursive_mutex& rowsLock() const { return rowsLock_; }
  // Keeps the session (a counted one) alive as long as the collection lives.
  void holdSession() {
    if (session_ && !holdsSession_) session_->AddRef(), holdsSession_ = true;
  }
  // The collection's interface (lent; made on first use). See super_collection_object.h.
  qcore::IAssetTagSuperCollection* peekIAssetTagSuperCollection();

  // Catalogs.
  long countCatalogs() const { return static_cast<long>(catalogs_.size()); }
  CCatalogCollection* getIndCatalog(long index) const;
  CCatalogCollection* getCatalogByID(int32_t catalogId) const;
  long getCatalogIndex(int32_t catalogId) const;  // -1 when not here
  // Opens a catalog file (or shares it when this process has it open) and
  // adds it; a catalog with users needs the login (a wrong one fails with
  // AccessDenied and adds nothing).
  qcore::Status addDirectCatalog(const std::string& path, const std::string& login, std::string_view password,
                                 int32_t* catalogId);
  // Adds a catalog this process has open (another collection holds it).
  qcore::Status addCatalogByID(int32_t catalogId);
  // Makes a new catalog file and adds it.
  qcore::Status newCatalog(const std::string& path, const std::string& name, int32_t* catalogId);
  // Takes a catalog out of the collection, with its rows.
  long removeCatalogByID(int32_t catalogId);

  // Rows.
  long getCount() const { return static_cast<long>(rows_.size()); }
  // The record of a row; 0 for a bad row.
  long getIndAssetTag(long row, RecordKey* key) const;
  // A record's interface (the caller releases it); null when the record's
  // catalog is not in the collection.
  qcore::IAssetTag* getAssetTag(int32_t catalogId, int32_t recordId) const;
  long getAssetTagPosition(int32_t catalogId, int32_t recordId) const;  // -1 when not a row
  // Appends a record as a row (its notifiers hear of it); 0 when it is a row
  // already or not a record of a catalog here.
  long addAssetTagByID(int32_t catalogId, int32_t recordId);
  long addAssetTagByID_DontSendCollectionChanged(int32_t catalogId, int32_t recordId);
  long removeAssetTag(long row);
  // Takes these records out of the collection at once (the catalogs keep
  // them); one reset is announced. The number taken out.
  long removeAssetTags(const std::vector<RecordKey>& records);
  long moveAssetTag(long from, long to);

  // Sorting (collection_sort.cpp). Rows are ordered by one field's values
  // as the catalogs store them: no value first, then numbers, then texts in
  // the comparison of mode 1, then binary values; ties keep record order.
  // A collection is freely sorted until it is sorted by a field, and again
  // after setFreesorted.
  bool canSortByField(const GUID& field) const;
  // Sorts the rows by the field in the current direction. An unchanged sort
  // runs again only with `resort`. `progress` (may be null) is told the
  // catalogs done of the total.
  using SortProgress = void (*)(void* context, long done, long total);
  qcore::Status sortByField(const GUID& field, bool resort = false, SortProgress progress = nullptr,
                            void* context = nullptr);
  long getSortDirection() const { return sortDirection_; }
  // 0 ascending, anything else descending; a sorted collection turns round.
  void setSortDirection(long direction);
  // The sort fields (0 or 1) and the first one's UID and the direction.
  long getCurrentSort(GUID* field, long* direction) const;
  void setFreesorted() { sorted_ = false; }
  bool isFreesorted() const { return !sorted_; }

  // Searches: one query per catalog, in catalog order; the method combines
  // each catalog's result with its rows.
  qcore::Status findRecords(const std::vector<qcore::Query>& queries, qcore::SearchMethod method);
  qcore::Status findAllRecords();
  long findNoRecords();
  qcore::Status findCategories(const std::vector<qcore::Query>& queries, qcore::SearchMethod method, long tab);
  qcore::Status findAllCategories(long tab);

  // A new collection on the same catalogs with the given rows (all rows when
  // rows is null); the caller releases it.
  CSuperCollection* cloneSuperCollection(const RecordKey* rows = nullptr, long count = 0) const;

  // Whether the session's user holds a right in a catalog of the collection.
  long hasPermission(const char* name, int32_t catalogId) const;

  // Collection preferences, kept for the user.
  long getIntLRU(const char* domain, const char* key, long defaultValue) const;
  long setIntLRU(const char* domain, const char* key, long value);
  std::string getStringLRU(const char* domain, const char* key, const std::string& defaultValue = "") const;
  long setStringLRU(const char* domain, const char* key, const std::string& value);
  long getBinaryLRU(const char* domain, const char* key, std::vector<uint8_t>* out) const;
  long setBinaryLRU(const char* domain, const char* key, const void* data, size_t size);

  // Asset handling sets of the session.
  long AH_GetCount() const;
  long AH_GetIndSet(long index, std::string* name) const;
  long AH_SetExists(const char* name) const;
  long AH_GetDefaultSet(long flags, std::string* name) const;
  long AH_GetState(long* on) const;
  long AH_GetAskState(const char* catalogName, long* ask) const;

  // Notifiers (CCollectionNotifier::registerTo calls these).
  void addNotifier(CCollectionNotifier* notifier);
  void removeNotifier(CCollectionNotifier* notifier);

  // qcore::CatalogListener
  void catalogChanged(int32_t catalogId, const std::vector<qcore::CatalogChange>& changes) override;
  void catalogClosing(int32_t catalogId) override;

 private:
  ~CSuperCollection() override;
  qcore::Status adopt(int32_t catalogId);
  void dropCatalog(int32_t catalogId, bool release);
  long insertRow(int32_t catalogId, int32_t recordId, bool announce);
  void removeRowAt(long row, bool announce);
  bool isRow(int32_t catalogId, int32_t recordId) const { return getAssetTagPosition(catalogId, recordId) >= 0; }
  void rowsChanged() { positionsValid_ = false; }
  template <typename Call>
  void tell(Call call);
  void announceReset();
  qcore::Status runFind(const std::vector<qcore::Query>* queries, qcore::SearchMethod method);
  // Puts the rows in the field's order and direction; tells no one.
  qcore::Status orderRows(const GUID& field, SortProgress progress, void* context);

  std::atomic<long> refs_{1};
  const uint32_t serial_ = nextSerial();
  bool holdsSession_ = false;
  mutable std::recursive_mutex rowsLock_;
  static uint32_t nextSerial() {
    static std::atomic<uint32_t> next{1};
    return next++;
  }
  bool sorted_ = false;
  long sortDirection_ = 0;
  GUID sortField_{};
  CQuorvelSession* session_;
  std::vector<std::unique_ptr<CCatalogCollection>> catalogs_;
  // Catalogs that left while someone held their catalog collection.
  std::vector<std::unique_ptr<CCatalogCollection>> detached_;
  std::vector<RecordKey> rows_;
  // Row of each record; rebuilt after rows were taken out or moved.
  mutable std::unordered_map<uint64_t, long> positions_;
  mutable bool positionsValid_ = true;
  std::vector<CCollectionNotifier*> notifiers_;
  qcore::IAssetTagSuperCollection* object_ = nullptr;
};
