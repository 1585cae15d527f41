#pragma once
// CMultiCatalogCollection: a collection of records over several catalogs
// that no window shows, as plug-ins make it (a session's, or a server's).
// It stands on a collection of its own (CSuperCollection) and addresses a
// record by the pair (catalog ID, record ID); record indexes are its rows.
//
// References: a new object has one reference, its creator's; objects handed
// out through an out-parameter carry one for the caller, except the session
// (lent). The collection holds its session and its server.
//
// Listeners: one record sink and one catalog sink, each held with a
// reference until it is replaced, set to none or the collection closes. The
// record sink hears every record added to, changed in or taken out of the
// rows once, and every reset of them; the catalog sink hears a catalog of
// the collection close, before it goes.
//
// Operations return a long, nonzero on success; a failure is reported on
// the calling thread's error state first. Once closed every operation but
// the identity, the parent and close fails.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/guid.h"
#include "platform/com/unknown.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/super_collection.h"

class CServer;
class CQuorvelSession;
class CCatalog;
class CRecords;
class CRecord;
class CCollectionNotifier;

// {DD3A482E-2C66-4916-BBAC-3E2FB1B5D4E9}
constexpr IID IID_INotifySuperCollectionRecords = {0xDD3A482E, 0x2C66, 0x4916,
                                                   {0xBB, 0xAC, 0x3E, 0x2F, 0xB1, 0xB5, 0xD4, 0xE9}};
// {0EB1F30E-2D6F-48FF-881F-412F0EC15743}
constexpr IID IID_INotifyClosingSC = {0x0EB1F30E, 0x2D6F, 0x48FF, {0x88, 0x1F, 0x41, 0x2F, 0x0E, 0xC1, 0x57, 0x43}};

// The record changes of a collection.
struct INotifySuperCollectionRecords : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE recordAdded(LONG catalogId, LONG recordId, LONG position) = 0;
  // The old and new rows, and flags.
  virtual HRESULT STDMETHODCALLTYPE recordModified(LONG catalogId, LONG recordId, LONG oldRow, LONG newRow, LONG flags) = 0;
  virtual HRESULT STDMETHODCALLTYPE recordDeleted(LONG catalogId, LONG recordId, LONG position) = 0;
  // The rows were reset: their number and 0.
  virtual HRESULT STDMETHODCALLTYPE collectionChanged(LONG first, LONG second) = 0;

 protected:
  ~INotifySuperCollectionRecords() = default;
};

// A catalog of a collection closes.
struct INotifyClosingSC : IUnknown {
  virtual HRESULT STDMETHODCALLTYPE catalogClosing(LONG catalogId) = 0;

 protected:
  ~INotifyClosingSC() = default;
};

// One record of a list of records to take out.
struct tRecordRec {
  int32_t catalogId = 0;
  int32_t recordId = 0;
};

// The sinks of a collection: a record sink and a catalog sink, each held
// with a reference until replaced or set to none, hearing the collection
// through notifiers of their own (registered while this object lives, or
// until the collection goes).
class CCollectionSinks {
 public:
  explicit CCollectionSinks(CSuperCollection* collection);
  ~CCollectionSinks();
  CCollectionSinks(const CCollectionSinks&) = delete;
  CCollectionSinks& operator=(const CCollectionSinks&) = delete;
  void setRecords(INotifySuperCollectionRecords* sink);
  void setClosing(INotifyClosingSC* sink);

 private:
  class Notifiers;
  std::unique_ptr<Notifiers> notifiers_;
};

class CMultiCatalogCollection {
 public:
  static constexpr char kClass[] = "CMultiCatalogCollection";
  // A new empty collection of the session; its parent is the server when
  // one is given (the session must be on it), else the session. Null
  // (reported) when the session is on another server.
  static CMultiCatalogCollection* create(CQuorvelSession* session, CServer* server = nullptr);
  // A collection over an existing one (a saved collection read), taking
  // over the caller's reference on it.
  static CMultiCatalogCollection* adopt(CSuperCollection* collection, CServer* server = nullptr);
  // A collection over one that another object owns (a window's), for the
  // calls of one operation: it holds nothing and hears nothing.
  static std::unique_ptr<CMultiCatalogCollection, void (*)(CMultiCatalogCollection*)> borrow(CSuperCollection* collection);
  // The saved collection of a collection file opened in the session.
  static long open(CQuorvelSession* session, const std::string& path, CMultiCatalogCollection** out);
  // The objects now alive.
  static long liveObjects();

  long AddRef() { return ++refs_; }
  long Release();

  CSuperCollection* superCollection() const { return collection_; }
  long getQuorvelSession(CQuorvelSession** out) const;  // lent
  // The server (one reference) or, for a collection of local catalogs, the
  // session (lent); the other is null.
  long getParent(CServer** server, CQuorvelSession** session) const;
  // The server, one reference; null with success when there is none.
  long getServer(CServer** out) const;

  // Catalogs.
  long countCatalogs(long* count) const;
  long getCatalog(long index, CCatalog** out) const;
  long getCatalogIDs(std::vector<int32_t>* ids) const;
  long getCatalogNames(std::vector<std::string>* names) const;
  // The collection's own catalog collection (one reference).
  long getCatalogCollection(long index, CCatalogCollection** out) const;
  long getCatalogCollectionByCatalogID(int32_t catalogId, CCatalogCollection** out) const;
  long getRecordsByCatalogID(int32_t catalogId, CRecords** out) const;
  // The records of the catalog of the record at that index.
  long getRecords(long recordIndex, CRecords** out) const;
  // The catalog of a catalog collection joins with that collection's rows
  // (a catalog here already only gains the rows it lacks).
  long addCatalogCollection(CCatalogCollection* catalog);
  // A catalog leaves with its rows; one that is not here changes nothing.
  long removeCatalogCollection(CCatalogCollection* catalog);
  long removeCatalogCollectionByCatalogID(int32_t catalogId);

  // Records.
  long countRecords(long* count) const;
  // Null with success for an index outside the rows.
  long getRecord(long index, CRecord** out) const;
  // Null with success for a record the catalog does not hold.
  long getRecord(int32_t catalogId, int32_t recordId, CRecord** out) const;
  long containsRecordByID(int32_t catalogId, int32_t recordId, long* flag) const;
  // The row of a record, -1 when it is none.
  long indexOf(const CRecord* record, long* index) const;
  long getRecordCatalogID(long index, int32_t* catalogId) const;
  long addRecord(int32_t catalogId, int32_t recordId);
  long removeRecord(int32_t catalogId, int32_t recordId);
  // Takes the records out at once; a record that is no row is passed over.
  long removeRecords(const tRecordRec* records, long count);
  long removeAllRecords();
  long moveRecord(unsigned long from, unsigned long to);

  // Finds: the find window's query text over every catalog, mode 0 (new
  // rows), 1 (added) or 2 (narrowed); the rows' number after it.
  long find(const std::string& query, unsigned long flags, long* count);
  long findAll();
  long findCategories(const std::string& query, unsigned long flags, long* count);
  long findAllCategories();
  // The records of given categories per catalog: a catalog of the map gets
  // its records related to any of its categories (or to one below them),
  // every other catalog, and one with an empty list, none; a category the
  // catalog lacks fails. `key` goes with the conditions as their flags and
  // changes nothing here. Modes as find's; a new set keeps the rows it
  // matches in their order and appends the others (in ID order).
  long findMatchingRecords(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& catalogMap, unsigned long flags,
                           const int32_t* key, long* count);

  // Sorting: by a field (across catalogs), or free; the preferred sorting
  // is the one a clone or a saved collection starts with.
  long setSorting(const GUID& field);
  long setPreferredSorting(const GUID& field);
  long setFreesorted();
  long setSortDirection(unsigned long direction);
  long setPreferredSortDirection(unsigned long direction);
  // The field sorted by (zero GUID when free).
  long getSorting(GUID* field) const;
  long getSortDirection(long* direction) const;
  // 1 when sorted by a field, 0 free.
  long getSortingType(long* type) const;

  // Identity: the collection's serial number.
  int32_t getID() const;
  int32_t hashCode() const;
  bool equals(const CMultiCatalogCollection* other) const;

  // Files: the rows as a record export (with pictures, binary data and
  // sounds when asked); an export read into a catalog of the collection;
  // the categories of the catalogs (with `foundOnly`, those of the last
  // category find) as a category export; one read into a catalog; the
  // collection as a collection file.
  long exportRecords(const std::string& path, long withPictures);
  long importRecords(int32_t catalogId, const std::string& path);
  long exportCategories(const std::string& path, long foundOnly);
  long importCategories(int32_t catalogId, const std::string& path);
  long save(const std::string& path) const;
  // A new collection on the same catalogs with the same rows in order.
  long clone(CMultiCatalogCollection** out) const;

  long setRecordListener(INotifySuperCollectionRecords* sink);
  long setCatalogListener(INotifyClosingSC* sink);

  // The values of the fields for every row: a list pack, one record pack a
  // row with 'CatI' (catalog ID), 'RecI' (record ID) and 'Vals', a list of
  // one item per field in the order given: text as 'UChr', booleans 'Bool',
  // integers and string-list entries 'Long', reals 'Dobl', dates 'Date'
  // (seconds since 1970, 32-bit), binary values 'Byte'; a field without
  // value, or one the catalog lacks, gives an empty 'None' item.
  long getRecordFieldValues(const GUID* fields, long count, CPack* out) const;

  // Lets the catalogs go and the listeners with them.
  long close();
  bool isClosed() const { return closed_; }

 private:
  CMultiCatalogCollection(CSuperCollection* collection, CServer* server, bool borrowed = false);
  ~CMultiCatalogCollection();
  long checkOpen(long line) const;
  CCatalogCollection* catalogOf(int32_t catalogId, long line) const;
  // work(catalog collection) with the collection's catalog of that ID.
  template <class Work>
  long onCatalog(int32_t catalogId, Work&& work) const;
  // A query text over every catalog (records or categories), combined by mode.
  long runQuery(const std::string& query, unsigned long flags, qcore::TableKind table);

  std::atomic<long> refs_{1};
  CSuperCollection* collection_;
  CServer* server_;
  bool closed_ = false;
  GUID preferredSort_{};
  bool hasPreferredSort_ = false;
  bool borrowed_ = false;
  std::unique_ptr<CCollectionSinks> sinks_;
};
