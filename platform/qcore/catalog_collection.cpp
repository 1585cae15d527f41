// CCatalogCollection as the object model hands it out: one catalog of a
// collection, counted through that collection, with its records, finds and
// moves; and the session's collection over one catalog file.
#include <algorithm>

#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/query.h"
#include "platform/qcore/query_text.h"
#include "platform/qcore/record_export.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

namespace {
// Reported with __LINE__ as the place of a failure. The CQuorvel and CQuorvelSession methods at
// the end of the file report under this name too.
constexpr const char* kSource = "CatalogCollection";
}

// The rows change on the main thread when a catalog changes: every use of
// them here holds their lock, after the catalog's (the order of the model's
// objects, which hold the catalog's lock when they reach the rows).
#define ROWS_LOCK()                        \
  CatalogLock catalogLock_(catalogId_);    \
  std::lock_guard<std::recursive_mutex> rowsLock_(owner_->rowsLock())

// Each reference counts twice, once in holds_ and once on owner_, so whoever holds this object
// keeps the whole collection alive. The result is a constant 1, not a count, so nothing can be
// concluded from it.
long CCatalogCollection::AddRef() {
  ++holds_;
  owner_->AddRef();
  return 1;
}

long CCatalogCollection::Release() {
  // The collection may go with this release, and this object with it.
  --holds_;
  // Nothing may touch a member after this call, which is why holds_ is lowered before it and the
  // result is a constant.
  owner_->Release();
  return 1;
}

CQuorvelSession* CCatalogCollection::getQuorvelSession() const { return owner_->peekQuorvelSession(); }

// Fails when close() has run and also when the catalog can no longer be reached. The failure is
// already reported here, so callers just return 0 without a report of their own.
long CCatalogCollection::checkOpen(const char* source, long line) const {
  if (!closed_ && getCatalog()) return 1;
  return qcReportStatus(fail(Error::NotFound, "the catalog collection was closed"), source, line);
}

long CCatalogCollection::close() {
  // Not under the catalog's lock: the catalog may close (and its lock go) here.
  std::lock_guard<std::recursive_mutex> rows(owner_->rowsLock());
  // Closing a second time succeeds and does nothing.
  if (closed_) return 1;
  // Taking the catalog out of its collection keeps this object (it is held by
  // its caller) and ends its rows; the catalog closes when nothing else holds it.
  owner_->removeCatalogByID(catalogId_);
  // From here on checkOpen fails, while the methods that test closed_ themselves answer with an
  // empty list, 0 or -1 and report nothing.
  closed_ = true;
  setCatalogingProgress(nullptr);  // the sink's references go with the collection
  return 1;
}

// The result is nulled before the check, so a caller never sees an old pointer after a failure;
// getRecords and getCategories do the same.
long CCatalogCollection::getCatalog(CCatalog** out) {
  *out = nullptr;
  if (!checkOpen(kSource, __LINE__)) return 0;
  *out = CCatalog::create(getQuorvelSession(), catalogId_);
  return *out ? 1 : 0;
}

long CCatalogCollection::getRecords(CRecords** out) {
  *out = nullptr;
  if (!checkOpen(kSource, __LINE__)) return 0;
  *out = CRecords::create(this);
  return *out ? 1 : 0;
}

long CCatalogCollection::getCategories(CCategories** out) {
  *out = nullptr;
  if (!checkOpen(kSource, __LINE__)) return 0;
  *out = CCategories::create(this);
  return *out ? 1 : 0;
}

// Walks the rows of the whole collection and keeps this catalog's, in row order. An index into the
// result is the "position" the other methods use. With rows (catalog 1, record 10), (2, 7), (1,
// 12), catalog 1 gets 10 and 12, so record 12 has position 1 although it stands in row 2.
std::vector<int32_t> CCatalogCollection::recordIDs() const {
  // Methods that hold these locks call each other, as countRecordRows calls this one, so the rows
  // lock is taken again by the same thread and has to be recursive.
  ROWS_LOCK();
  std::vector<int32_t> ids;
  if (closed_) return ids;
  RecordKey key;
  for (long row = 0; row < owner_->getCount(); ++row)
    if (owner_->getIndAssetTag(row, &key) && key.catalogId == catalogId_) ids.push_back(key.recordId);
  return ids;
}

// A collection of this catalog alone has only its rows: positions are rows.
long CCatalogCollection::countRecordRows() const {
  ROWS_LOCK();
  if (closed_) return 0;
  // Saves building the whole id list when there are no other catalogs' rows to leave out.
  if (owner_->countCatalogs() == 1) return owner_->getCount();
  return static_cast<long>(recordIDs().size());
}

// Gives 0 for "no record": when closed, for a negative index and for one past the end.
// removeRecord relies on that.
int32_t CCatalogCollection::recordAt(long index) const {
  ROWS_LOCK();
  if (closed_ || index < 0) return 0;
  if (owner_->countCatalogs() == 1) {
    RecordKey key;
    return owner_->getIndAssetTag(index, &key) ? key.recordId : 0;
  }
  const std::vector<int32_t> ids = recordIDs();
  return index < static_cast<long>(ids.size()) ? ids[static_cast<size_t>(index)] : 0;
}

long CCatalogCollection::positionOf(int32_t id) const {
  ROWS_LOCK();
  if (closed_) return -1;
  // Only with a single catalog is the row number also the position; otherwise it would count the
  // rows of other catalogs too, hence the search through recordIDs below.
  if (owner_->countCatalogs() == 1) return owner_->getAssetTagPosition(catalogId_, id);
  const std::vector<int32_t> ids = recordIDs();
  auto it = std::find(ids.begin(), ids.end(), id);
  return it == ids.end() ? -1 : static_cast<long>(it - ids.begin());
}

// The return value tells whether the question could be answered, and *flag holds the answer: a
// record that is not in the collection gives 1 with *flag 0.
long CCatalogCollection::containsRecordByID(int32_t id, long* flag) const {
  ROWS_LOCK();
  *flag = 0;
  if (!checkOpen(kSource, __LINE__)) return 0;
  *flag = owner_->getAssetTagPosition(catalogId_, id) >= 0 ? 1 : 0;
  return 1;
}

long CCatalogCollection::addRecordByID(int32_t id) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  if (owner_->getAssetTagPosition(catalogId_, id) >= 0) return 1;  // a row already
  // Whatever made the collection refuse the record, the caller is told NotFound.
  if (owner_->addAssetTagByID(catalogId_, id)) return 1;
  return qcReportStatus(fail(Error::NotFound, "no record " + std::to_string(id) + " in the catalog"), kSource, __LINE__);
}

long CCatalogCollection::addRecordsByID(const std::vector<int32_t>& ids, long* added) {
  ROWS_LOCK();
  *added = 0;
  if (!checkOpen(kSource, __LINE__)) return 0;
  // Records that are rows already or are refused are skipped without an error, and the call still
  // returns 1. The look-up runs anew for each id, so a repeated one counts once: for 5, 5, 9 with
  // 9 already a row and 5 accepted, *added is 1.
  for (int32_t id : ids)
    if (owner_->getAssetTagPosition(catalogId_, id) < 0 && owner_->addAssetTagByID(catalogId_, id)) ++*added;
  return 1;
}

long CCatalogCollection::removeRecordByID(int32_t id) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  const long row = owner_->getAssetTagPosition(catalogId_, id);
  // Unlike adding a record twice, removing one that has no row is an error.
  if (row < 0)
    return qcReportStatus(fail(Error::NotFound, "no record " + std::to_string(id) + " in the collection"), kSource,
                          __LINE__);
  return owner_->removeAssetTag(row);
}

long CCatalogCollection::removeAllRecords() {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  std::vector<RecordKey> rows;
  // The keys are gathered before anything is removed, so the walk over the rows never runs while
  // they shift. Rows of other catalogs are not in the list and stay.
  for (int32_t id : recordIDs()) rows.push_back({catalogId_, id});
  owner_->removeAssetTags(rows);
  return 1;
}

long CCatalogCollection::moveRecord(long from, long to) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  const std::vector<int32_t> ids = recordIDs();
  const long count = static_cast<long>(ids.size());
  // Both positions must lie in 0 to count - 1, and the message names `from` first when both are
  // wrong. Moving 1 to 3 among 3 records fails with "no position 3 among 3 records".
  if (from < 0 || from >= count || to < 0 || to >= count)
    return qcReportStatus(fail(Error::InvalidArgument, "no position " + std::to_string(from < 0 || from >= count ? from : to) +
                                                          " among " + std::to_string(count) + " records"),
                          kSource, __LINE__);
  // Positions count this catalog's records only, while the collection moves by row, so the move
  // goes through the ids.
  return moveRecordByID(ids[static_cast<size_t>(from)], ids[static_cast<size_t>(to)]);
}

long CCatalogCollection::moveRecordByID(int32_t id, int32_t toId) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  // These are rows of the whole collection, not positions within this catalog.
  const long from = owner_->getAssetTagPosition(catalogId_, id);
  const long to = owner_->getAssetTagPosition(catalogId_, toId);
  if (from < 0 || to < 0)
    return qcReportStatus(fail(Error::NotFound, "no record " + std::to_string(from < 0 ? id : toId) + " in the collection"),
                          kSource, __LINE__);
  if (from == to) return 1;
  // Comes after the checks, so a refused move, or a move of a record onto itself, leaves the sort
  // state alone.
  owner_->setFreesorted();
  return owner_->moveAssetTag(from, to);
}

long CCatalogCollection::findAll() {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  // No catalog is passed, so the request goes to the collection as a whole and not to this catalog
  // alone.
  return qcReportStatus(owner_->findAllRecords(), kSource, __LINE__);
}

long CCatalogCollection::find(const std::string& query, long mode, long* count) {
  ROWS_LOCK();
  *count = 0;
  if (!checkOpen(kSource, __LINE__)) return 0;
  // The number is cast to SearchMethod below without another test, so values outside 0 to 2 must
  // stop here.
  if (mode < 0 || mode > 2)
    return qcReportStatus(fail(Error::InvalidArgument, "no find mode " + std::to_string(mode)), kSource, __LINE__);
  std::vector<Query> queries;
  if (!parseQueries(query, TableKind::Records, &queries)) return 0;
  // The search runs on the whole collection, but *count afterwards takes in this catalog's rows
  // only.
  if (!qcReportStatus(owner_->findRecords(queries, static_cast<SearchMethod>(mode)), kSource, __LINE__)) return 0;
  *count = static_cast<long>(recordIDs().size());
  return 1;
}

// One query of the text for each catalog of the collection.
long CCatalogCollection::parseQueries(const std::string& text, TableKind table, std::vector<Query>* out) const {
  // Takes no lock itself: find and findCategories call it with the rows lock held. The pointers
  // are listed in the collection's own order of catalogs.
  std::vector<const Catalog*> catalogs;
  for (long i = 0; i < owner_->countCatalogs(); ++i) catalogs.push_back(owner_->getIndCatalog(i)->getCatalog());
  return qcReportStatus(quQueryListFromString(text, CQuorvel::g_LanguageID, catalogs, table, out), kSource, __LINE__);
}

long CCatalogCollection::getSortDirection(long* direction) const {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  *direction = owner_->getSortDirection();
  return 1;
}

long CCatalogCollection::setSortDirection(long direction) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  // The direction belongs to the collection, so it is shared with its other catalogs.
  owner_->setSortDirection(direction);
  return 1;
}

long CCatalogCollection::newCatalogCollectionAllRecords(CCatalogCollection** out) const {
  ROWS_LOCK();
  *out = nullptr;
  if (!checkOpen(kSource, __LINE__)) return 0;
  CSuperCollection* fresh = getQuorvelSession()->newCatalogCollection();
  fresh->holdSession();
  // The records are looked up only once the catalog was added; the first failure ends the chain.
  long ok = qcReportStatus(fresh->addCatalogByID(catalogId_), kSource, __LINE__) &&
            qcReportStatus(fresh->findAllRecords(), kSource, __LINE__);
  // The caller's reference must be taken before the Release below: AddRef passes it on to the new
  // collection, which then outlives this method's own reference. On failure *out stays null. The
  // caller has to release what it gets.
  if (ok) {
    *out = fresh->getCatalogByID(catalogId_);
    (*out)->AddRef();
  }
  fresh->Release();
  return ok;
}

long CCatalogCollection::cloneCatalogCollection(CCatalogCollection** out) const {
  ROWS_LOCK();
  if (!newCatalogCollectionAllRecords(out)) return 0;
  CCatalogCollection* copy = *out;
  // The new collection starts with every record of the catalog; its rows are dropped so that it
  // can be given just the ones shown here.
  copy->removeAllRecords();
  // Records are handed over in row order. One that the copy refuses is left out, and the clone
  // still succeeds.
  for (int32_t id : recordIDs()) copy->owner_->addAssetTagByID(catalogId_, id);
  return 1;
}

long CCatalogCollection::sortByField(const GUID& field) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  return qcReportStatus(owner_->sortByField(field), kSource, __LINE__);
}

// *notSorted is the reverse of what getCurrentSort answers: 1 means no sort field is in force. The
// direction it also delivers is dropped here; getSortDirection gives it.
long CCatalogCollection::getSortField(GUID* field, long* notSorted) const {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  long direction = 0;
  *notSorted = owner_->getCurrentSort(field, &direction) ? 0 : 1;
  return 1;
}

long CCatalogCollection::removeRecord(long index) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  // Turns the position into an id, since removal works by id. A negative index or one past the
  // end, such as 3 among 3 records, comes back as 0 and is reported below.
  const int32_t id = recordAt(index);
  if (id == 0)
    return qcReportStatus(fail(Error::NotFound, "no record at position " + std::to_string(index)), kSource, __LINE__);
  return removeRecordByID(id);
}

long CCatalogCollection::findCategories(const std::string& query, long mode, long* count) {
  ROWS_LOCK();
  *count = 0;
  if (!checkOpen(kSource, __LINE__)) return 0;
  if (mode < 0 || mode > 2)
    return qcReportStatus(fail(Error::InvalidArgument, "no find mode " + std::to_string(mode)), kSource, __LINE__);
  std::vector<Query> queries;
  // The search does not return its matches; *count is read from categories_ once it is done. A
  // parse failure skips the search and leaves *count at 0.
  if (!parseQueries(query, TableKind::Categories, &queries) ||
      !qcReportStatus(owner_->findCategories(queries, static_cast<SearchMethod>(mode), 0), kSource, __LINE__))
    return 0;
  *count = static_cast<long>(categories_.size());
  return 1;
}

long CCatalogCollection::findAllCategories() {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  return qcReportStatus(owner_->findAllCategories(0), kSource, __LINE__);
}

long CCatalogCollection::importRecords(const std::string& path, long* count) {
  ROWS_LOCK();
  *count = 0;
  if (!checkOpen(kSource, __LINE__)) return 0;
  // Asked before the file is read, so a user without the right changes nothing.
  if (!owner_->hasPermission("$CreateRecords", catalogId_))
    return qcReportStatus(fail(Error::AccessDenied, "the user may not add records"), kSource, __LINE__);
  std::vector<int32_t> made;
  if (!qcReportStatus(qcImportRecords(path, *getCatalog(), &made), kSource, __LINE__)) return 0;
  // A new record may have a row by now, so each is looked up first to avoid adding it twice.
  // *count is the number of records made, not of rows added.
  for (int32_t id : made)
    if (owner_->getAssetTagPosition(catalogId_, id) < 0) owner_->addAssetTagByID(catalogId_, id);
  *count = static_cast<long>(made.size());
  return 1;
}

long CCatalogCollection::importCategories(const std::string& path, long* count) {
  ROWS_LOCK();
  *count = 0;
  if (!checkOpen(kSource, __LINE__)) return 0;
  if (!owner_->hasPermission("$CreateCategories", catalogId_))
    return qcReportStatus(fail(Error::AccessDenied, "the user may not add categories"), kSource, __LINE__);
  return qcReportStatus(qcImportCategories(path, *getCatalog(), count), kSource, __LINE__);
}

// Takes no lock of its own, as the methods it calls do. The new collection starts with all records
// and is then searched with find mode 0. If the query fails, find has reported it, and the
// reference is given back so the caller has nothing to release.
long CCatalogCollection::newCatalogCollection(const std::string& query, CCatalogCollection** out) const {
  if (!newCatalogCollectionAllRecords(out)) return 0;
  long count = 0;
  if ((*out)->find(query, 0, &count)) return 1;
  (*out)->Release();
  *out = nullptr;
  return 0;
}

long CCatalogCollection::save(const std::string& path) const {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  if (path.empty()) return qcReportStatus(fail(Error::InvalidArgument, "a collection file needs a path"), kSource, __LINE__);
  // Writes the whole collection with all its catalogs, not just this one, under a default
  // CCollectionSpec.
  return qcReportStatus(CCollectionFile::SaveUnicode(path, *owner_, CCollectionSpec{}), kSource, __LINE__);
}

// Returns the position of the first record with this name, or -1 when there is none. A closed
// collection returns 0, which is also the first position; *id tells them apart, as it stays 0
// unless a record was found.
long CCatalogCollection::positionOfName(const std::string& name, int32_t* id) const {
  ROWS_LOCK();
  *id = 0;
  if (!checkOpen(kSource, __LINE__)) return 0;
  Catalog* c = getCatalog();
  const FieldDef* field = c->fields().byUid(TableKind::Records, qcore::kFieldRecordName);
  const std::vector<int32_t> ids = recordIDs();
  // A catalog without the name field ends the loop at once and gives -1.
  for (size_t i = 0; field && i < ids.size(); ++i) {
    Value v;
    if (!c->records().getValue(TableKind::Records, ids[i], field->shortId, &v)) continue;
    // The text must match exactly, including case. When several records share the name, the first
    // in row order wins.
    if (const auto* text = std::get_if<std::string>(&v); text && *text == name) {
      *id = ids[i];
      return static_cast<long>(i);
    }
  }
  return -1;
}

long CCatalogCollection::removeFoundCategory(int32_t id) {
  ROWS_LOCK();
  if (!checkOpen(kSource, __LINE__)) return 0;
  auto it = std::find(categories_.begin(), categories_.end(), id);
  if (it == categories_.end())
    return qcReportStatus(fail(Error::NotFound, "category " + std::to_string(id) + " was not found"), kSource, __LINE__);
  // Only the list of found categories gets shorter; the category stays in the catalog.
  categories_.erase(it);
  return 1;
}

// Unlike findCategories, this asks one catalog only and fills the caller's list, leaving
// categories_ as it was. The list is emptied first, so it is also empty when the text does not
// parse.
long CCatalogCollection::findCategoryIDs(const std::string& query, std::vector<int32_t>* ids) const {
  ROWS_LOCK();
  ids->clear();
  if (!checkOpen(kSource, __LINE__)) return 0;
  Query parsed(TableKind::Categories);
  Catalog* c = getCatalog();
  return qcReportStatus(quFromString(query, CQuorvel::g_LanguageID, *c, TableKind::Categories, &parsed), kSource, __LINE__) &&
         qcReportStatus(qcRunQuery(*c, parsed, ids), kSource, __LINE__);
}

// Two objects are equal when they stand for the same catalog in the same collection; the same
// catalog in another collection, or null, is not equal.
bool CCatalogCollection::equals(const CCatalogCollection* other) const {
  return other && other->owner_ == owner_ && other->catalogId_ == catalogId_;
}

// Uses the same two things equals compares, so equal objects have equal hashes. The product is
// unsigned and wraps at 32 bits instead of overflowing. Catalog 1 with serial 3 gives 2654435761 ^
// 3 = 2654435762, which becomes negative in the cast to int32_t.
int32_t CCatalogCollection::hashCode() const {
  // The catalog and the collection's own serial number, not its address.
  return static_cast<int32_t>(static_cast<uint32_t>(catalogId_) * 2654435761u ^ owner_->serial());
}

// ---- the module's tokens

long CQuorvel::findToken(long number, std::string* text) {
  // The range is tested before the cast: where long has 64 bits, 4294967296 would otherwise be cut
  // down to 0 and looked up as token 0.
  if (number < 0 || number > UINT32_MAX || !isOperator(static_cast<uint32_t>(number)))
    return qcReportStatus(fail(Error::NotFound, "no token " + std::to_string(number)), kSource, __LINE__);
  *text = quOperatorToken(static_cast<Operator>(number));
  return 1;
}

// ---- the session

long CQuorvelSession::AddRef() { return ++refs_; }

long CQuorvelSession::Release() {
  // The count is copied because refs_ is gone after the delete.
  const long left = --refs_;
  if (left == 0) delete this;
  return left;
}

long CQuorvelSession::newCatalogCollection(const std::string& path, CCatalogCollection** out) {
  *out = nullptr;
  if (path.empty()) return qcReportStatus(fail(Error::InvalidArgument, "a catalog collection needs a catalog file"), kSource, __LINE__);
  CSuperCollection* collection = newCatalogCollection();
  collection->holdSession();
  int32_t id = 0;
  long ok = qcReportStatus(collection->addDirectCatalog(path, "", "", &id), kSource, __LINE__);
  // Runs only when the catalog was added, so the first failure decides the result.
  if (ok) ok = qcReportStatus(collection->findAllRecords(), kSource, __LINE__);
  // The id filled in by addDirectCatalog finds this catalog's object. Its AddRef also counts on
  // the collection and so has to come before the Release below; on failure that Release gives back
  // the reference held here and *out stays null.
  if (ok) {
    *out = collection->getCatalogByID(id);
    (*out)->AddRef();
  }
  collection->Release();  // the catalog collection holds it from now on
  return ok;
}
