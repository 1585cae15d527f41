/*
 * Wraps a CSuperCollection, whose rows are records of several catalogs, in a reference-counted
 * object whose operations return 1 or report an error and return 0. Operations typically check
 * closed_, take locks and then work on the inner collection. Short reads take just the rows' lock,
 * while finds, exports and other work that reaches into the catalogs takes AllLocks. Work on a
 * single catalog goes through onCatalog, which holds a reference for the call. Changes reach the
 * listeners through CCollectionSinks. close() drops the listeners first and then the catalogs, but
 * the inner collection lives until the wrapper is destroyed.
 */
#include "platform/qcore/multi_catalog_collection.h"

#include <algorithm>
#include <new>

#include "platform/orvik/error_state.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/server.h"
#include "platform/qcore/session.h"
#include "platform/qcore/utf16.h"

using namespace qcore;

namespace {

constexpr const char* kSource = "MultiCatalogCollection";

// Counts the owning wrappers; borrowed ones neither raise nor lower it.
std::atomic<long> g_live{0};

// Makes a failed status and reports it in one expression, so that a check can end its method with
// a single return. Where a method returns a pointer, the comma operator drops this result and
// yields null instead.
long report(Error code, const std::string& message, long line) { return qcReportStatus(fail(code, message), kSource, line); }

// The locks of every catalog of the collection (in ID order, as every
// holder of several takes them), then the rows': the order of the model's
// objects, which hold a catalog's lock when they reach the rows.
class AllLocks {
 public:
  // Sorting the IDs gives all holders the same order: catalogs 7, 2 and 5 are locked as 2, 5, 7,
  // so two threads with overlapping catalogs cannot wait for each other in a circle. Make this
  // object before taking the rows' lock elsewhere in the same call. The mutex is recursive, so an
  // outer hold would outlast the unlock below and the rows would then come before the catalogs.
  explicit AllLocks(const CSuperCollection* collection) : rows_(collection->rowsLock()) {
    // The unique_lock member locks as it is constructed, so it is let go here and taken again
    // after the catalogs.
    rows_.unlock();
    std::vector<int32_t> ids;
    for (long i = 0; i < collection->countCatalogs(); ++i) ids.push_back(collection->getIndCatalog(i)->getCatalogID());
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) catalogs_.push_back(std::make_unique<CatalogLock>(id));
    rows_.lock();
  }

 private:
  // Members are destroyed in reverse order of declaration, so the rows' lock is released after the
  // catalogs' locks.
  std::unique_lock<std::recursive_mutex> rows_;
  std::vector<std::unique_ptr<CatalogLock>> catalogs_;
};

}  // namespace

// The collection's notifiers, each forwarding to the sink it has now.
class CCollectionSinks::Notifiers {
 public:
  // Registration waits for the constructor's body, when lock_, collection_ and both sink pointers
  // are initialized, so a callback that arrives at once finds them ready. The `this` given to both
  // notifiers comes back as `ref` in the static callbacks.
  explicit Notifiers(CSuperCollection* collection)
      : records_(1, this, inserted, changed, removed, reset), closing_(1, this, closingCatalog), collection_(collection) {
    records_.registerTo(collection);
    closing_.registerTo(collection);
  }
  // Both notifiers are unregistered before the sinks are let go. The setters are then used with
  // null because they release the reference held on each sink.
  ~Notifiers() {
    records_.unregister();
    closing_.unregister();
    setRecords(nullptr);
    setClosing(nullptr);
  }
  void setRecords(INotifySuperCollectionRecords* sink) { replace(&recordSink_, sink); }
  void setClosing(INotifyClosingSC* sink) { replace(&closingSink_, sink); }

 private:
  template <class T>
  void replace(T** held, T* sink) {
    // The lock covers the whole exchange, so sinkOf sees either the old sink with its reference or
    // the new one with its own. Setting the sink already held changes no reference count.
    std::lock_guard<std::mutex> g(lock_);
    if (sink == *held) return;
    if (sink) sink->AddRef();
    T* old = *held;
    *held = sink;
    if (old) old->Release();
  }
  // The sink now, with a reference for the call.
  template <class T>
  T* sinkOf(T* Notifiers::*held) {
    // The reference is taken under the lock. If another thread replaces the sink right afterwards,
    // the object still lives until tell() releases it.
    std::lock_guard<std::mutex> g(lock_);
    T* sink = this->*held;
    if (sink) sink->AddRef();
    return sink;
  }
  // The sink is called after sinkOf has let go of lock_, which is not recursive. A listener can
  // therefore replace or remove itself from inside its own callback, and the extra reference keeps
  // it alive until the call returns. Without a sink the event is dropped.
  template <class T, class Call>
  static void tell(void* ref, T* Notifiers::*held, Call&& call) {
    auto* self = static_cast<Notifiers*>(ref);
    if (T* sink = self->sinkOf(held)) {
      call(sink);
      sink->Release();
    }
  }
  static void inserted(void* ref, int32_t c, int32_t r, long row) {
    tell(ref, &Notifiers::recordSink_, [&](INotifySuperCollectionRecords* s) { s->recordAdded(c, r, row); });
  }
  static void changed(void* ref, int32_t c, int32_t r, long oldRow, long newRow, long flags) {
    tell(ref, &Notifiers::recordSink_,
         [&](INotifySuperCollectionRecords* s) { s->recordModified(c, r, oldRow, newRow, flags); });
  }
  static void removed(void* ref, int32_t c, int32_t r, long row) {
    tell(ref, &Notifiers::recordSink_, [&](INotifySuperCollectionRecords* s) { s->recordDeleted(c, r, row); });
  }
  static void reset(void* ref) {
    auto* self = static_cast<Notifiers*>(ref);
    // The reset event carries no numbers, so the row count passed to the listener is read from the
    // collection at this moment.
    const long rows = self->collection_->getCount();
    tell(ref, &Notifiers::recordSink_, [&](INotifySuperCollectionRecords* s) { s->collectionChanged(rows, 0); });
  }
  static void closingCatalog(void* ref, int32_t c) {
    tell(ref, &Notifiers::closingSink_, [&](INotifyClosingSC* s) { s->catalogClosing(c); });
  }

  CNotifySuperCollectionRecords records_;
  CNotifyClosingSC closing_;
  CSuperCollection* collection_;
  std::mutex lock_;
  // Each pointer is null or owns one reference, taken and released in replace(); lock_ guards
  // both.
  INotifySuperCollectionRecords* recordSink_ = nullptr;
  INotifyClosingSC* closingSink_ = nullptr;
};

CCollectionSinks::CCollectionSinks(CSuperCollection* collection) : notifiers_(std::make_unique<Notifiers>(collection)) {}
// Defaulted here and not in the class, because the unique_ptr needs the complete Notifiers type to
// delete it.
CCollectionSinks::~CCollectionSinks() = default;
void CCollectionSinks::setRecords(INotifySuperCollectionRecords* sink) { notifiers_->setRecords(sink); }
void CCollectionSinks::setClosing(INotifyClosingSC* sink) { notifiers_->setClosing(sink); }

// ---- making and counting

CMultiCatalogCollection::CMultiCatalogCollection(CSuperCollection* collection, CServer* server, bool borrowed)
    : collection_(collection), server_(server), borrowed_(borrowed) {
  // A borrowed wrapper takes no references, gets no sinks and is not counted, so it must not
  // outlive the collection it was given. The destructor makes the same test and leaves all of
  // these alone.
  if (borrowed_) return;
  if (server_) server_->AddRef();
  // No reference to the collection itself is added here. An owning wrapper takes over the caller's
  // reference, and the destructor releases it.
  collection_->holdSession();
  sinks_ = std::make_unique<CCollectionSinks>(collection_);
  ++g_live;
}

CMultiCatalogCollection::~CMultiCatalogCollection() {
  if (borrowed_) return;
  // The notifiers go before the collection is released, since they are registered with it and hold
  // a plain pointer to it.
  sinks_.reset();
  collection_->Release();
  if (server_) server_->Release();
  --g_live;
}

std::unique_ptr<CMultiCatalogCollection, void (*)(CMultiCatalogCollection*)> CMultiCatalogCollection::borrow(
    CSuperCollection* collection) {
  // The deleter destroys the wrapper directly, whatever refs_ says, so a reference added to a
  // borrowed wrapper does not extend its life. With no server given, getParent answers with the
  // session.
  return {new CMultiCatalogCollection(collection, nullptr, true), [](CMultiCatalogCollection* c) { delete c; }};
}

long CMultiCatalogCollection::liveObjects() { return g_live; }

CMultiCatalogCollection* CMultiCatalogCollection::create(CQuorvelSession* session, CServer* server) {
  // A session is required, but the server is optional. When one is given it must be the very
  // server object the session reports, since the pointers are compared.
  if (!session) return report(Error::InvalidArgument, "a collection needs a session", __LINE__), nullptr;
  if (server && session->getServer() != server)
    return report(Error::AccessDenied, "the session is not on the server \"" + server->getName() + "\"", __LINE__), nullptr;
  return adopt(session->newCatalogCollection(), server);
}

// Takes over the caller's reference to the collection in both outcomes: the wrapper keeps it, or
// it is released when the wrapper cannot be allocated. Callers therefore never release the
// collection after this call. A null collection gives null without a report from here.
CMultiCatalogCollection* CMultiCatalogCollection::adopt(CSuperCollection* collection, CServer* server) {
  if (!collection) return nullptr;
  auto* made = new (std::nothrow) CMultiCatalogCollection(collection, server);
  if (!made) {
    collection->Release();
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, kSource, __LINE__);
  }
  return made;
}

long CMultiCatalogCollection::open(CQuorvelSession* session, const std::string& path, CMultiCatalogCollection** out) {
  *out = nullptr;
  if (!session) return report(Error::InvalidArgument, "a collection needs a session", __LINE__);
  if (path.empty()) return report(Error::InvalidArgument, "a saved collection needs a path", __LINE__);
  CSuperCollection* loaded = nullptr;
  CCollectionSpec settings;
  // `loaded` comes back as a reference that adopt() takes over. The wrapper's server is the one
  // the session reports, so the comparison made in create() is not needed.
  if (!qcReportStatus(CCollectionFile::LoadUnicode(path, session, {}, &loaded, &settings), kSource, __LINE__)) return 0;
  *out = adopt(loaded, session->getServer());
  return *out ? 1 : 0;
}

long CMultiCatalogCollection::Release() {
  // The count is copied before the delete, because no member may be read afterwards.
  const long left = --refs_;
  if (left == 0) delete this;
  return left;
}

// Returns 1 while the collection is open, so it serves both as a condition and as a result. The
// line is passed in so that the report points at the calling method and not here.
long CMultiCatalogCollection::checkOpen(long line) const {
  return closed_ ? report(Error::NotFound, "the collection was closed", line) : 1;
}

// The pointer comes back without a reference. The caller must hold the rows' lock and add its own
// reference before letting the lock go.
CCatalogCollection* CMultiCatalogCollection::catalogOf(int32_t catalogId, long line) const {
  CCatalogCollection* c = collection_->getCatalogByID(catalogId);
  if (!c) report(Error::NotFound, "the collection has no catalog " + std::to_string(catalogId), line);
  return c;
}

// ---- session, parent, server

long CMultiCatalogCollection::getQuorvelSession(CQuorvelSession** out) const {
  *out = closed_ ? nullptr : collection_->peekQuorvelSession();
  // Null is a failure only when the collection was closed. An open collection without a session
  // gives null and still returns 1.
  return *out ? 1 : checkOpen(__LINE__);
}

// The parent is the server when there is one and otherwise the session, so the other output is
// null. The server is handed out with a reference, but the session gets none here. This also
// answers after close().
long CMultiCatalogCollection::getParent(CServer** server, CQuorvelSession** session) const {
  *server = server_;
  *session = server_ ? nullptr : collection_->peekQuorvelSession();
  if (server_) server_->AddRef();
  return 1;
}

long CMultiCatalogCollection::getServer(CServer** out) const {
  *out = server_;
  // Having no server is a success with null.
  if (server_) server_->AddRef();
  return 1;
}

// ---- catalogs

long CMultiCatalogCollection::countCatalogs(long* count) const {
  *count = 0;
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  *count = collection_->countCatalogs();
  return 1;
}

long CMultiCatalogCollection::getCatalog(long index, CCatalog** out) const {
  *out = nullptr;
  CCatalogCollection* c = nullptr;
  // The rows' lock is already released when this returns, and the reference it added keeps the
  // catalog collection alive while its catalog is fetched.
  if (!getCatalogCollection(index, &c)) return 0;
  const long ok = c->getCatalog(out);
  c->Release();
  return ok;
}

long CMultiCatalogCollection::getCatalogIDs(std::vector<int32_t>* ids) const {
  ids->clear();
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  // These are in the collection's own order, so entry 0 matches position 0 in
  // getCatalogCollection.
  for (long i = 0; i < collection_->countCatalogs(); ++i) ids->push_back(collection_->getIndCatalog(i)->getCatalogID());
  return 1;
}

long CMultiCatalogCollection::getCatalogNames(std::vector<std::string>* names) const {
  names->clear();
  if (!checkOpen(__LINE__)) return 0;
  // The names are read from the catalogs themselves, so the catalogs' locks are needed and not
  // just the rows' lock.
  AllLocks locks(collection_);
  for (long i = 0; i < collection_->countCatalogs(); ++i) {
    const Catalog* c = collection_->getIndCatalog(i)->getCatalog();
    // A catalog that cannot be reached still gets an entry, an empty one, so that the names stay
    // in step with the positions. When the second of three is out of reach, the third name is
    // still at index 2.
    names->push_back(c ? c->name() : std::string());
  }
  return 1;
}

long CMultiCatalogCollection::getCatalogCollection(long index, CCatalogCollection** out) const {
  *out = nullptr;
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  CCatalogCollection* c = collection_->getIndCatalog(index);
  if (!c)
    return report(Error::InvalidArgument,
                  "no catalog " + std::to_string(index) + " among " + std::to_string(collection_->countCatalogs()), __LINE__);
  // The reference is added while the rows' lock is held, so a removal on another thread cannot
  // free the object between the lookup and the return. The caller must release it.
  c->AddRef();
  *out = c;
  return 1;
}

long CMultiCatalogCollection::getCatalogCollectionByCatalogID(int32_t catalogId, CCatalogCollection** out) const {
  *out = nullptr;
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  // A missing catalog has already been reported by catalogOf, with the line given here.
  CCatalogCollection* c = catalogOf(catalogId, __LINE__);
  if (!c) return 0;
  c->AddRef();
  *out = c;
  return 1;
}

// Runs the work on one catalog of the collection and returns the work's own result. The lookup has
// released the rows' lock by then, so the work can take the catalog's lock first and the rows'
// lock after it, the same order as in AllLocks. The reference is held until the work returns, even
// if the catalog leaves the collection meanwhile.
template <class Work>
long CMultiCatalogCollection::onCatalog(int32_t catalogId, Work&& work) const {
  CCatalogCollection* c = nullptr;
  if (!getCatalogCollectionByCatalogID(catalogId, &c)) return 0;
  const long ok = work(c);
  c->Release();
  return ok;
}

long CMultiCatalogCollection::getRecordsByCatalogID(int32_t catalogId, CRecords** out) const {
  *out = nullptr;
  return onCatalog(catalogId, [&](CCatalogCollection* c) { return c->getRecords(out); });
}

long CMultiCatalogCollection::getRecords(long recordIndex, CRecords** out) const {
  *out = nullptr;
  int32_t catalogId = 0;
  // The row gives its catalog's ID, and the ID gives that catalog's records. A failure in the
  // first step skips the second, and && turns the outcome into 1 or 0.
  return getRecordCatalogID(recordIndex, &catalogId) && getRecordsByCatalogID(catalogId, out);
}

long CMultiCatalogCollection::addCatalogCollection(CCatalogCollection* catalog) {
  if (!checkOpen(__LINE__)) return 0;
  // Null is tested first, so isClosed is called only on a real object.
  if (!catalog || catalog->isClosed()) return report(Error::InvalidArgument, "no open catalog collection given", __LINE__);
  const int32_t id = catalog->getCatalogID();
  // The IDs are copied before this collection's locks are taken, so the loop below works on a
  // fixed list, even when the catalog collection given is the one already in here.
  const std::vector<int32_t> rows = catalog->recordIDs();
  // The catalog's lock comes before the rows' lock, as in AllLocks; the other way round could
  // deadlock with a find on another thread.
  CatalogLock catalogLock(id);
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  // A catalog already present is kept as it is, and just the missing records are added. With
  // records 4 and 7 here and 7 and 9 given, only 9 is new. The server catalog name is carried over
  // only for a newly added catalog, and only when it is not empty.
  if (!collection_->getCatalogByID(id)) {
    if (!qcReportStatus(collection_->addCatalogByID(id), kSource, __LINE__)) return 0;
    if (!catalog->getServerCatalogName().empty())
      collection_->getCatalogByID(id)->setServerCatalogName(catalog->getServerCatalogName());
  }
  for (int32_t r : rows)
    if (collection_->getAssetTagPosition(id, r) < 0) collection_->addAssetTagByID(id, r);
  return 1;
}

long CMultiCatalogCollection::removeCatalogCollection(CCatalogCollection* catalog) {
  if (!catalog) return report(Error::InvalidArgument, "no catalog collection given", __LINE__);
  // Removal goes by catalog ID and not by object, so an object from another collection takes out
  // this collection's catalog with the same ID.
  return removeCatalogCollectionByCatalogID(catalog->getCatalogID());
}

long CMultiCatalogCollection::removeCatalogCollectionByCatalogID(int32_t catalogId) {
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  // Removing a catalog that is not here succeeds and changes nothing.
  if (collection_->getCatalogByID(catalogId)) collection_->removeCatalogByID(catalogId);
  return 1;
}

// ---- records

long CMultiCatalogCollection::countRecords(long* count) const {
  *count = 0;
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  *count = collection_->getCount();
  return 1;
}

long CMultiCatalogCollection::getRecord(long index, CRecord** out) const {
  *out = nullptr;
  if (!checkOpen(__LINE__)) return 0;
  RecordKey key;
  {
    // The row's key is copied inside this block, so the rows' lock is free again before the record
    // is fetched through its catalog. A row outside the collection succeeds with null, whereas
    // getRecordCatalogID reports it as an error.
    std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
    if (!collection_->getIndAssetTag(index, &key)) return 1;
  }
  return getRecord(key.catalogId, key.recordId, out);
}

long CMultiCatalogCollection::getRecord(int32_t catalogId, int32_t recordId, CRecord** out) const {
  *out = nullptr;
  CRecords* records = nullptr;
  if (!getRecordsByCatalogID(catalogId, &records)) return 0;
  const long ok = records->getRecordByID(recordId, out);
  // The CRecords object is just a step on the way to the record, so its reference ends here
  // whether or not the lookup worked.
  records->Release();
  return ok;
}

long CMultiCatalogCollection::containsRecordByID(int32_t catalogId, int32_t recordId, long* flag) const {
  *flag = 0;
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  *flag = collection_->getAssetTagPosition(catalogId, recordId) >= 0 ? 1 : 0;
  return 1;
}

long CMultiCatalogCollection::indexOf(const CRecord* record, long* index) const {
  *index = -1;
  if (!checkOpen(__LINE__)) return 0;
  if (!record) return report(Error::InvalidArgument, "no record given", __LINE__);
  // The record is found by its catalog ID and record ID, not by its address. When it is not among
  // the rows the position is negative, and the call still succeeds.
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  *index = collection_->getAssetTagPosition(record->catalogID(), record->getID());
  return 1;
}

long CMultiCatalogCollection::getRecordCatalogID(long index, int32_t* catalogId) const {
  *catalogId = 0;
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  RecordKey key;
  if (!collection_->getIndAssetTag(index, &key))
    return report(Error::InvalidArgument,
                  "no record " + std::to_string(index) + " among " + std::to_string(collection_->getCount()), __LINE__);
  *catalogId = key.catalogId;
  return 1;
}

long CMultiCatalogCollection::addRecord(int32_t catalogId, int32_t recordId) {
  // The change is made on the catalog's own collection inside this one, found by ID, and an
  // unknown catalog fails before that.
  return onCatalog(catalogId, [&](CCatalogCollection* c) { return c->addRecordByID(recordId); });
}

long CMultiCatalogCollection::removeRecord(int32_t catalogId, int32_t recordId) {
  return onCatalog(catalogId, [&](CCatalogCollection* c) { return c->removeRecordByID(recordId); });
}

long CMultiCatalogCollection::removeRecords(const tRecordRec* records, long count) {
  if (!checkOpen(__LINE__)) return 0;
  // A null array is accepted when the count is 0, and the call then removes nothing.
  if (count < 0 || (count > 0 && !records)) return report(Error::InvalidArgument, "no records given", __LINE__);
  std::vector<RecordKey> keys;
  for (long i = 0; i < count; ++i) keys.push_back({records[i].catalogId, records[i].recordId});
  AllLocks locks(collection_);
  // Records that are not among the rows are left out, so naming one is no error. The positions are
  // not kept from this pass, because each removal moves up the rows behind it: once row 1 is gone,
  // the old row 2 is row 1.
  std::erase_if(keys, [&](const RecordKey& k) { return collection_->getAssetTagPosition(k.catalogId, k.recordId) < 0; });
  // One at a time, so that a listener hears each record that goes.
  for (const RecordKey& k : keys) collection_->removeAssetTag(collection_->getAssetTagPosition(k.catalogId, k.recordId));
  return 1;
}

long CMultiCatalogCollection::removeAllRecords() {
  if (!checkOpen(__LINE__)) return 0;
  AllLocks locks(collection_);
  collection_->findNoRecords();
  return 1;
}

long CMultiCatalogCollection::moveRecord(unsigned long from, unsigned long to) {
  if (!checkOpen(__LINE__)) return 0;
  AllLocks locks(collection_);
  const auto count = static_cast<unsigned long>(collection_->getCount());
  // With 5 records the valid positions are 0 to 4. The message names `from` when that one is out
  // of range and `to` otherwise.
  if (from >= count || to >= count)
    return report(Error::InvalidArgument,
                  "no position " + std::to_string(from >= count ? from : to) + " among " + std::to_string(count) + " records",
                  __LINE__);
  // Moving a row onto itself returns before the next step, so a sorted collection stays sorted.
  if (from == to) return 1;
  // A hand-placed row ends the sort order, so the collection is made freely sorted before the row
  // moves.
  collection_->setFreesorted();
  return collection_->moveAssetTag(static_cast<long>(from), static_cast<long>(to));
}

// ---- finds

long CMultiCatalogCollection::runQuery(const std::string& query, unsigned long flags, TableKind table) {
  if (!checkOpen(__LINE__)) return 0;
  // Refuses modes above 2 before the number is cast to a SearchMethod below.
  if (flags > 2) return report(Error::InvalidArgument, "no find mode " + std::to_string(flags), __LINE__);
  std::vector<const Catalog*> catalogs;
  for (long i = 0; i < collection_->countCatalogs(); ++i) catalogs.push_back(collection_->getIndCatalog(i)->getCatalog());
  std::vector<Query> queries;
  if (!qcReportStatus(quQueryListFromString(query, CQuorvel::g_LanguageID, catalogs, table, &queries), kSource, __LINE__))
    return 0;
  const auto method = static_cast<SearchMethod>(flags);
  return qcReportStatus(table == TableKind::Records ? collection_->findRecords(queries, method)
                                                    : collection_->findCategories(queries, method, 0),
                        kSource, __LINE__);
}

long CMultiCatalogCollection::find(const std::string& query, unsigned long flags, long* count) {
  *count = 0;
  AllLocks locks(collection_);
  if (!runQuery(query, flags, TableKind::Records)) return 0;
  *count = collection_->getCount();
  return 1;
}

long CMultiCatalogCollection::findAll() {
  if (!checkOpen(__LINE__)) return 0;
  AllLocks locks(collection_);
  return qcReportStatus(collection_->findAllRecords(), kSource, __LINE__);
}

long CMultiCatalogCollection::findCategories(const std::string& query, unsigned long flags, long* count) {
  *count = 0;
  AllLocks locks(collection_);
  if (!runQuery(query, flags, TableKind::Categories)) return 0;
  // The count is a sum over the catalogs: 3 found categories in one and 4 in another give 7.
  for (long i = 0; i < collection_->countCatalogs(); ++i)
    *count += static_cast<long>(collection_->getIndCatalog(i)->getFoundCategories().size());
  return 1;
}

long CMultiCatalogCollection::findAllCategories() {
  if (!checkOpen(__LINE__)) return 0;
  AllLocks locks(collection_);
  return qcReportStatus(collection_->findAllCategories(0), kSource, __LINE__);
}

// Mode 0 makes a new set, 1 adds the matches and 2 keeps only rows that match. With rows 1, 2, 3
// and matches 2, 3, 4, mode 0 leaves 2, 3, 4, mode 1 leaves 1, 2, 3, 4 and mode 2 leaves 2, 3. The
// count returned is the number of rows afterwards, not the number of matches.
long CMultiCatalogCollection::findMatchingRecords(const std::vector<std::pair<int32_t, std::vector<int32_t>>>& catalogMap,
                                                  unsigned long flags, const int32_t* key, long* count) {
  *count = 0;
  if (!checkOpen(__LINE__)) return 0;
  if (flags > 2) return report(Error::InvalidArgument, "no find mode " + std::to_string(flags), __LINE__);
  // The key rides along as the conditions' flags, which this library's
  // category conditions do not read: any key finds the same records.
  (void)key;
  AllLocks locks(collection_);
  // The records each catalog matches: those related to any of its map's
  // categories (or to one below them), in ID order. A catalog without a list,
  // or with an empty one, matches none.
  std::vector<RecordKey> matched;
  for (long i = 0; i < collection_->countCatalogs(); ++i) {
    const CCatalogCollection* cc = collection_->getIndCatalog(i);
    Catalog* catalog = cc->getCatalog();
    auto entry = std::find_if(catalogMap.begin(), catalogMap.end(),
                              [&](const auto& e) { return e.first == cc->getCatalogID(); });
    if (!catalog || entry == catalogMap.end() || entry->second.empty()) continue;
    Query query(TableKind::Records);
    for (int32_t category : entry->second) {
      // An unknown category fails the whole call. The matches of all catalogs are gathered before
      // the first row is touched, so an error here or in the query leaves the rows as they were.
      if (!catalog->categories().exists(category))
        return report(Error::NotFound, "catalog " + std::to_string(cc->getCatalogID()) + " has no category " +
                                           std::to_string(category), __LINE__);
      // The categories are joined with Or, so a record in several of them matches once or more but
      // needs only one.
      query.addCategory(Connector::Or, Operator::Equal, category);
    }
    std::vector<int32_t> ids;
    const Status found = qcRunQuery(*catalog, query, &ids);
    if (!found) return qcReportStatus(found, kSource, __LINE__);
    std::sort(ids.begin(), ids.end());
    for (int32_t id : ids) matched.push_back({cc->getCatalogID(), id});
  }
  const auto isMatched = [&](const RecordKey& k) { return std::find(matched.begin(), matched.end(), k) != matched.end(); };
  // A new set keeps the rows it matches where they are, so that each record
  // that goes or comes is told once.
  if (flags != 1) {
    // The rows to drop are collected first and removed afterwards, since removing inside the loop
    // would shift the next row into the place just visited and skip it.
    std::vector<RecordKey> drop;
    for (long row = 0; row < collection_->getCount(); ++row) {
      RecordKey k;
      if (collection_->getIndAssetTag(row, &k) && !isMatched(k)) drop.push_back(k);
    }
    for (const RecordKey& k : drop) collection_->removeAssetTag(collection_->getAssetTagPosition(k.catalogId, k.recordId));
  }
  if (flags != 2)
    for (const RecordKey& k : matched)
      if (collection_->getAssetTagPosition(k.catalogId, k.recordId) < 0) collection_->addAssetTagByID(k.catalogId, k.recordId);
  *count = collection_->getCount();
  return 1;
}

// ---- sorting

long CMultiCatalogCollection::setSorting(const GUID& field) {
  if (!checkOpen(__LINE__)) return 0;
  AllLocks locks(collection_);
  // The field is checked before sorting, so an unsuitable one is reported as a bad argument and
  // the present order stays.
  if (!collection_->canSortByField(field)) return report(Error::InvalidArgument, "the catalogs cannot sort by that field", __LINE__);
  return qcReportStatus(collection_->sortByField(field, true), kSource, __LINE__);
}

long CMultiCatalogCollection::setPreferredSorting(const GUID& field) {
  // The field is remembered only after the sort succeeded, so preferredSort_ never holds one that
  // was refused here. save() writes it in preference to the current sort, and clone() passes it
  // on.
  if (!setSorting(field)) return 0;
  preferredSort_ = field;
  hasPreferredSort_ = true;
  return 1;
}

long CMultiCatalogCollection::setFreesorted() {
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  collection_->setFreesorted();
  // Without this, save() would go on writing the preferred field. The old value can stay in
  // preferredSort_, because it is read only when the flag is set or copied together with it.
  hasPreferredSort_ = false;
  return 1;
}

long CMultiCatalogCollection::setSortDirection(unsigned long direction) {
  if (!checkOpen(__LINE__)) return 0;
  // The argument is unsigned, so this one comparison leaves 0 and 1 as the accepted directions.
  if (direction > 1) return report(Error::InvalidArgument, "no sort direction " + std::to_string(direction), __LINE__);
  AllLocks locks(collection_);
  collection_->setSortDirection(static_cast<long>(direction));
  return 1;
}

// No separate preferred direction is stored; the direction applies to the collection at once, and
// save() reads it from there.
long CMultiCatalogCollection::setPreferredSortDirection(unsigned long direction) { return setSortDirection(direction); }

long CMultiCatalogCollection::getSorting(GUID* field) const {
  *field = GUID{};
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  long direction = 0;
  GUID sorted{};
  // A freely sorted collection leaves the field at its default and still succeeds, so use
  // getSortingType to tell the two states apart.
  if (!collection_->isFreesorted() && collection_->getCurrentSort(&sorted, &direction)) *field = sorted;
  return 1;
}

long CMultiCatalogCollection::getSortDirection(long* direction) const {
  *direction = 0;
  if (!checkOpen(__LINE__)) return 0;
  *direction = collection_->getSortDirection();
  return 1;
}

long CMultiCatalogCollection::getSortingType(long* type) const {
  *type = 0;
  if (!checkOpen(__LINE__)) return 0;
  std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
  *type = collection_->isFreesorted() ? 0 : 1;
  return 1;
}

// ---- identity

int32_t CMultiCatalogCollection::getID() const { return static_cast<int32_t>(collection_->serial()); }

int32_t CMultiCatalogCollection::hashCode() const {
  // The product is cut to 32 bits and may be negative: serials 1 and 2 give -1640531535 and
  // 1013904226. The multiplier is odd, so serials that differ in their low 32 bits get different
  // hashes. Wrappers of one collection share its serial, so the hash agrees with equals().
  return static_cast<int32_t>(collection_->serial() * 2654435761u);
}

bool CMultiCatalogCollection::equals(const CMultiCatalogCollection* other) const {
  // Two wrappers are equal when they wrap the same inner collection. A clone wraps its own copy
  // and is not equal to its source.
  return other && other->collection_ == collection_;
}

// ---- files

long CMultiCatalogCollection::exportRecords(const std::string& path, long withPictures) {
  if (!checkOpen(__LINE__)) return 0;
  if (path.empty()) return report(Error::InvalidArgument, "a record export needs a path", __LINE__);
  AllLocks locks(collection_);
  std::vector<ExportedRecord> records;
  for (long row = 0; row < collection_->getCount(); ++row) {
    RecordKey k;
    // A row whose catalog cannot be reached is left out of the export without an error. If that
    // leaves no records, the test below fails the call before the export starts.
    CCatalogCollection* cc = collection_->getIndAssetTag(row, &k) ? collection_->getCatalogByID(k.catalogId) : nullptr;
    if (Catalog* c = cc ? cc->getCatalog() : nullptr) records.push_back({c, k.recordId});
  }
  if (records.empty()) return report(Error::InvalidArgument, "the collection has no records to export", __LINE__);
  return qcReportStatus(qcExportRecords(records, withPictures ? 1 : 0, path), kSource, __LINE__);
}

long CMultiCatalogCollection::importRecords(int32_t catalogId, const std::string& path) {
  // The catalog's import needs somewhere to put its count; the number is not passed on to the
  // caller.
  long count = 0;
  return onCatalog(catalogId, [&](CCatalogCollection* c) { return c->importRecords(path, &count); });
}

long CMultiCatalogCollection::exportCategories(const std::string& path, long foundOnly) {
  if (!checkOpen(__LINE__)) return 0;
  if (path.empty()) return report(Error::InvalidArgument, "a category export needs a path", __LINE__);
  AllLocks locks(collection_);
  std::vector<CategorySource> sources;
  for (long i = 0; i < collection_->countCatalogs(); ++i) {
    CCatalogCollection* cc = collection_->getIndCatalog(i);
    Catalog* c = cc->getCatalog();
    // A catalog that cannot be reached is skipped, whether or not just the found categories were
    // asked for.
    if (!c) continue;
    // Found none: nothing of this catalog (an empty list would mean all of it).
    if (foundOnly && cc->getFoundCategories().empty()) continue;
    sources.push_back({c, foundOnly ? cc->getFoundCategories() : std::vector<int32_t>{}});
  }
  return qcReportStatus(qcExportCategories(sources, path), kSource, __LINE__);
}

long CMultiCatalogCollection::importCategories(int32_t catalogId, const std::string& path) {
  long count = 0;
  return onCatalog(catalogId, [&](CCatalogCollection* c) { return c->importCategories(path, &count); });
}

long CMultiCatalogCollection::save(const std::string& path) const {
  if (!checkOpen(__LINE__)) return 0;
  if (path.empty()) return report(Error::InvalidArgument, "a collection file needs a path", __LINE__);
  AllLocks locks(collection_);
  CCollectionSpec settings;
  long direction = 0;
  // The preferred field wins over the sort in effect. Without one, the current field is saved if
  // the collection is sorted, and otherwise the settings keep their default field. `direction`
  // only fills the parameter, as the direction is read on its own below.
  if (hasPreferredSort_) settings.sortField = preferredSort_;
  else if (!collection_->isFreesorted()) collection_->getCurrentSort(&settings.sortField, &direction);
  settings.sortDirection = static_cast<int32_t>(collection_->getSortDirection());
  return qcReportStatus(CCollectionFile::SaveUnicode(path, *collection_, settings), kSource, __LINE__);
}

long CMultiCatalogCollection::clone(CMultiCatalogCollection** out) const {
  *out = nullptr;
  if (!checkOpen(__LINE__)) return 0;
  CSuperCollection* copy = nullptr;
  {
    // The block ends the locks before the copy is wrapped, so they cover just the reading of this
    // collection and the sorting of the copy.
    AllLocks locks(collection_);
    copy = collection_->cloneSuperCollection();
    if (!collection_->isFreesorted()) {
      GUID field{};
      long direction = 0;
      if (collection_->getCurrentSort(&field, &direction)) {
        // The direction is set before the sort, so the copy is sorted in the source's direction
        // from the start.
        copy->setSortDirection(collection_->getSortDirection());
        if (!copy->sortByField(field)) copy->setFreesorted();  // the rows keep their order
      }
    }
  }
  *out = adopt(copy, server_);
  // The preferred sort lives in the wrapper and not in the inner collection, so it is copied here.
  // Listeners are not copied: the new wrapper starts with sinks of its own that are empty.
  if (*out) {
    (*out)->preferredSort_ = preferredSort_;
    (*out)->hasPreferredSort_ = hasPreferredSort_;
  }
  return *out ? 1 : 0;
}

// ---- listeners

long CMultiCatalogCollection::setRecordListener(INotifySuperCollectionRecords* sink) {
  // A null sink takes the listener off and is accepted even after close(). sinks_ is null after
  // close() and in a borrowed wrapper, where the call changes nothing.
  if (sink && !checkOpen(__LINE__)) return 0;
  if (sinks_) sinks_->setRecords(sink);
  return 1;
}

long CMultiCatalogCollection::setCatalogListener(INotifyClosingSC* sink) {
  if (sink && !checkOpen(__LINE__)) return 0;
  if (sinks_) sinks_->setClosing(sink);
  return 1;
}

// ---- field values

long CMultiCatalogCollection::getRecordFieldValues(const GUID* fields, long count, CPack* out) const {
  *out = CPack::list();
  if (!checkOpen(__LINE__)) return 0;
  if (count < 0 || (count > 0 && !fields)) return report(Error::InvalidArgument, "no fields given", __LINE__);
  AllLocks locks(collection_);
  constexpr DWORD kNone = ::fourCC("None"), kDate = ::fourCC("Date");
  for (long row = 0; row < collection_->getCount(); ++row) {
    RecordKey k;
    if (!collection_->getIndAssetTag(row, &k)) continue;
    CCatalogCollection* cc = collection_->getCatalogByID(k.catalogId);
    Catalog* c = cc ? cc->getCatalog() : nullptr;
    CPack values = CPack::list();
    for (long f = 0; f < count; ++f) {
      // Fields are asked for by GUID, but values are read by the short ID. It is looked up in the
      // row's own catalog each time, because neighbouring rows can come from different catalogs.
      const FieldDef* def = c ? c->fields().byUid(TableKind::Records, fields[f]) : nullptr;
      Value v;
      // A catalog out of reach, an unknown field and a value that cannot be read all become an
      // empty value. It is written as a "None" item, so the later values keep their places.
      if (!def || !c->records().getValue(TableKind::Records, k.recordId, def->shortId, &v)) v = std::monostate{};
      std::visit(
          [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) values.append(kNone, nullptr, 0);
            else if constexpr (std::is_same_v<T, bool>) {
              // A bool is widened to a 4-byte integer of 0 or 1, so its item does not depend on
              // the size of the C++ type.
              const int32_t b = x ? 1 : 0;
              values.append(kPackTypeBool, &b, 4);
            } else if constexpr (std::is_same_v<T, int32_t>) values.append(kPackTypeLong, &x, 4);
            else if constexpr (std::is_same_v<T, double>) values.append(kPackTypeDouble, &x, 8);
            else if constexpr (std::is_same_v<T, DateValue>) values.append(kDate, &x.seconds, 4);
            else if constexpr (std::is_same_v<T, std::string>) {
              // Text is converted from UTF-8 to UTF-16 and its size given in bytes, two for each
              // unit: "abc" takes 6 bytes, with no terminator counted.
              const std::u16string text = utf8ToUtf16(x);
              values.append(kPackTypeUChr, text.data(), text.size() * 2);
            } else if constexpr (std::is_same_v<T, ListEntry>) values.append(kPackTypeLong, &x.id, 4);
            else values.append(kPackTypeBytes, x.data(), x.size());
          },
          v);
    }
    CPack record = CPack::record();
    record.putInt32(::fourCC("CatI"), k.catalogId);
    record.putInt32(::fourCC("RecI"), k.recordId);
    record.putPack(::fourCC("Vals"), values);
    out->appendPack(record);
  }
  return 1;
}

// ---- closing

long CMultiCatalogCollection::close() {
  // Closing again is a success and does nothing.
  if (closed_) return 1;
  // The listeners go first: a collection closed on purpose announces nothing.
  sinks_.reset();
  std::vector<int32_t> ids;
  {
    std::lock_guard<std::recursive_mutex> g(collection_->rowsLock());
    // The IDs are copied before the removals because each one shortens the list. Removing position
    // 0 of three while walking would move the second catalog to 0, and the next step would pass it
    // by.
    for (long i = 0; i < collection_->countCatalogs(); ++i) ids.push_back(collection_->getIndCatalog(i)->getCatalogID());
  }
  for (int32_t id : ids) collection_->removeCatalogByID(id);
  // The inner collection and the server reference are kept until the destructor, so getID, equals
  // and getServer still answer after closing.
  closed_ = true;
  return 1;
}
