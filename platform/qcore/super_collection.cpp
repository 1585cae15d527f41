#include "platform/qcore/super_collection.h"

#include "platform/qcore/cataloging_progress.h"

#include <algorithm>
#include <unordered_set>

#include "platform/qcore/catalog_object.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/record_object.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection_object.h"

using namespace qcore;

namespace {
uint64_t keyOf(int32_t catalogId, int32_t recordId) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(catalogId)) << 32) | static_cast<uint32_t>(recordId);
}
}  // namespace

// ---- CCatalogCollection

CCatalogCollection::CCatalogCollection(CSuperCollection* owner, int32_t catalogId)
    : owner_(owner), catalogId_(catalogId) {}

CCatalogCollection::~CCatalogCollection() {
  if (progress_) progress_->Release();
  if (icatalog_) icatalog_->Release();
}

Catalog* CCatalogCollection::getCatalog() const { return CatalogHub::instance().catalog(catalogId_); }

ICatalog* CCatalogCollection::peekICatalog() {
  if (!icatalog_)
    if (Catalog* c = getCatalog()) icatalog_ = qcNewCatalogObject(*c, catalogId_);
  return icatalog_;
}

// ---- CSuperCollection: catalogs

CSuperCollection::CSuperCollection(CQuorvelSession* session) : session_(session) {}

qcore::IAssetTagSuperCollection* CSuperCollection::peekIAssetTagSuperCollection() {
  if (!object_) object_ = qcNewSuperCollectionObject(this);
  return object_;
}

CSuperCollection::~CSuperCollection() {
  if (object_) {
    qcDetachSuperCollectionObject(object_);
    object_->Release();
  }
  std::vector<CCollectionNotifier*> left = notifiers_;
  for (CCollectionNotifier* n : left) n->unregister();
  while (!catalogs_.empty()) dropCatalog(catalogs_.back()->getCatalogID(), true);
  detached_.clear();
  if (holdsSession_) session_->Release();
}

CCatalogCollection* CSuperCollection::getIndCatalog(long index) const {
  return index >= 0 && index < countCatalogs() ? catalogs_[index].get() : nullptr;
}

CCatalogCollection* CSuperCollection::getCatalogByID(int32_t catalogId) const {
  long i = getCatalogIndex(catalogId);
  return i < 0 ? nullptr : catalogs_[i].get();
}

long CSuperCollection::getCatalogIndex(int32_t catalogId) const {
  for (size_t i = 0; i < catalogs_.size(); ++i)
    if (catalogs_[i]->getCatalogID() == catalogId) return static_cast<long>(i);
  return -1;
}

Status CSuperCollection::adopt(int32_t catalogId) {
  if (getCatalogByID(catalogId)) {
    CatalogHub::instance().release(catalogId);
    return fail(Error::AlreadyExists, "the catalog is in the collection already");
  }
  catalogs_.push_back(std::make_unique<CCatalogCollection>(this, catalogId));
  CatalogHub::instance().addListener(catalogId, this);
  return Status::ok();
}

Status CSuperCollection::addDirectCatalog(const std::string& path, const std::string& login, std::string_view password,
                                          int32_t* catalogId) {
  int32_t id = 0;
  QCORE_TRY(CatalogHub::instance().open(path, {}, &id));
  if (session_ && !(login.empty() && session_->getUserContext()->contextIn(id))) {
    Status st = session_->loginToCatalog(id, login, password);
    if (!st) {
      CatalogHub::instance().release(id);
      return st;
    }
  }
  QCORE_TRY(adopt(id));
  if (catalogId) *catalogId = id;
  return Status::ok();
}

Status CSuperCollection::addCatalogByID(int32_t catalogId) {
  if (!CatalogHub::instance().retain(catalogId)) return fail(Error::NotFound, "no open catalog " + std::to_string(catalogId));
  if (session_ && !session_->mayUse(catalogId)) {
    CatalogHub::instance().release(catalogId);
    return fail(Error::AccessDenied, "the session has not logged into the catalog");
  }
  if (session_ && !session_->getUserContext()->contextIn(catalogId))
    if (Status st = session_->loginToCatalog(catalogId, "", ""); !st) {
      CatalogHub::instance().release(catalogId);
      return st;
    }
  return adopt(catalogId);
}

Status CSuperCollection::newCatalog(const std::string& path, const std::string& name, int32_t* catalogId) {
  int32_t id = 0;
  QCORE_TRY(CatalogHub::instance().create(path, name, &id));
  if (session_)
    if (Status st = session_->loginToCatalog(id, "", ""); !st) {
      CatalogHub::instance().release(id);
      return st;
    }
  QCORE_TRY(adopt(id));
  if (catalogId) *catalogId = id;
  return Status::ok();
}

void CSuperCollection::dropCatalog(int32_t catalogId, bool release) {
  long index = getCatalogIndex(catalogId);
  if (index < 0) return;
  bool hadRows = false;
  for (long row = getCount() - 1; row >= 0; --row)
    if (rows_[row].catalogId == catalogId) {
      rows_.erase(rows_.begin() + row);
      hadRows = true;
    }
  if (hadRows) rowsChanged();
  CatalogHub::instance().removeListener(catalogId, this);
  std::unique_ptr<CCatalogCollection> gone = std::move(catalogs_[index]);
  catalogs_.erase(catalogs_.begin() + index);
  gone->closed_ = true;
  if (gone->holds_ > 0) detached_.push_back(std::move(gone));
  if (release) CatalogHub::instance().release(catalogId);
  if (hadRows) tell([](CCollectionNotifier* n) { n->recordsReset(); });
}

long CSuperCollection::removeCatalogByID(int32_t catalogId) {
  if (getCatalogIndex(catalogId) < 0) return 0;
  // Whoever shows the catalog lets it go first: category trees hold its
  // categories, which go with it when this collection held it last.
  {
    std::lock_guard<std::recursive_mutex> rows(rowsLock_);
    tell([&](CCollectionNotifier* n) { n->catalogClosing(catalogId); });
  }
  dropCatalog(catalogId, true);
  return 1;
}

// ---- rows

long CSuperCollection::getIndAssetTag(long row, RecordKey* key) const {
  if (row < 0 || row >= getCount() || !key) return 0;
  *key = rows_[row];
  return 1;
}

IAssetTag* CSuperCollection::getAssetTag(int32_t catalogId, int32_t recordId) const {
  CCatalogCollection* cc = getCatalogByID(catalogId);
  Catalog* c = cc ? cc->getCatalog() : nullptr;
  if (!c) return nullptr;
  CatalogLock lock(catalogId);
  if (!c->records().exists(recordId)) return nullptr;
  return qcNewAssetTag(*c, recordId, CatalogHub::instance().lockOf(catalogId));
}

long CSuperCollection::getAssetTagPosition(int32_t catalogId, int32_t recordId) const {
  if (!positionsValid_) {
    positions_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) positions_[keyOf(rows_[i].catalogId, rows_[i].recordId)] = static_cast<long>(i);
    positionsValid_ = true;
  }
  auto it = positions_.find(keyOf(catalogId, recordId));
  return it == positions_.end() ? -1 : it->second;
}

long CSuperCollection::insertRow(int32_t catalogId, int32_t recordId, bool announce) {
  CCatalogCollection* cc = getCatalogByID(catalogId);
  Catalog* c = cc ? cc->getCatalog() : nullptr;
  if (!c || isRow(catalogId, recordId)) return 0;
  {
    CatalogLock lock(catalogId);
    if (!c->records().exists(recordId)) return 0;
  }
  rows_.push_back({catalogId, recordId});
  long row = getCount() - 1;
  if (positionsValid_) positions_[keyOf(catalogId, recordId)] = row;
  if (announce) tell([&](CCollectionNotifier* n) { n->recordInserted(catalogId, recordId, row); });
  return 1;
}

long CSuperCollection::addAssetTagByID(int32_t catalogId, int32_t recordId) {
  return insertRow(catalogId, recordId, true);
}

long CSuperCollection::addAssetTagByID_DontSendCollectionChanged(int32_t catalogId, int32_t recordId) {
  return insertRow(catalogId, recordId, false);
}

void CSuperCollection::removeRowAt(long row, bool announce) {
  RecordKey key = rows_[row];
  rows_.erase(rows_.begin() + row);
  rowsChanged();
  if (announce) tell([&](CCollectionNotifier* n) { n->recordRemoved(key.catalogId, key.recordId, row); });
}

long CSuperCollection::removeAssetTag(long row) {
  if (row < 0 || row >= getCount()) return 0;
  removeRowAt(row, true);
  return 1;
}

long CSuperCollection::removeAssetTags(const std::vector<RecordKey>& records) {
  if (records.empty()) return 0;
  std::vector<RecordKey> gone(records);
  auto less = [](const RecordKey& a, const RecordKey& b) {
    return a.catalogId != b.catalogId ? a.catalogId < b.catalogId : a.recordId < b.recordId;
  };
  std::sort(gone.begin(), gone.end(), less);
  const size_t before = rows_.size();
  std::erase_if(rows_, [&](const RecordKey& k) { return std::binary_search(gone.begin(), gone.end(), k, less); });
  const long removed = static_cast<long>(before - rows_.size());
  if (removed) {
    rowsChanged();
    tell([](CCollectionNotifier* n) { n->recordsReset(); });
  }
  return removed;
}

long CSuperCollection::moveAssetTag(long from, long to) {
  if (from < 0 || to < 0 || from >= getCount() || to >= getCount()) return 0;
  RecordKey key = rows_[from];
  rows_.erase(rows_.begin() + from);
  rows_.insert(rows_.begin() + to, key);
  rowsChanged();
  tell([&](CCollectionNotifier* n) { n->recordChanged(key.catalogId, key.recordId, from, to); });
  return 1;
}

// ---- searches

Status CSuperCollection::runFind(const std::vector<Query>* queries, SearchMethod method) {
  if (queries && queries->size() != catalogs_.size())
    return fail(Error::InvalidArgument, "a search needs one query for each catalog of the collection");
  std::vector<RecordKey> next;
  for (size_t i = 0; i < catalogs_.size(); ++i) {
    int32_t id = catalogs_[i]->getCatalogID();
    Catalog* c = catalogs_[i]->getCatalog();
    if (!c) continue;
    if (session_ && !session_->mayUse(id)) return fail(Error::AccessDenied, "the session has not logged into the catalog");
    std::vector<int32_t> found;
    {
      CatalogLock lock(id);
      if (queries) {
        QCORE_TRY(qcRunQuery(*c, (*queries)[i], &found));
      } else {
        found = c->records().all();
      }
    }
    std::vector<int32_t> current;
    for (const RecordKey& k : rows_)
      if (k.catalogId == id) current.push_back(k.recordId);
    std::sort(current.begin(), current.end());
    for (int32_t r : qcCombine(method, current, found)) next.push_back({id, r});
  }
  rows_ = std::move(next);
  rowsChanged();
  // A sorted collection stays sorted by its field whatever rows a search
  // gives it; where they can no longer be sorted by it, it is freely sorted.
  if (sorted_ && (!canSortByField(sortField_) || !orderRows(sortField_, nullptr, nullptr))) sorted_ = false;
  tell([](CCollectionNotifier* n) { n->recordsReset(); });
  return Status::ok();
}

Status CSuperCollection::findRecords(const std::vector<Query>& queries, SearchMethod method) {
  for (const Query& q : queries)
    if (q.table() != TableKind::Records) return fail(Error::InvalidArgument, "a record search needs record queries");
  return runFind(&queries, method);
}

Status CSuperCollection::findAllRecords() { return runFind(nullptr, SearchMethod::NewSet); }

long CSuperCollection::findNoRecords() {
  rows_.clear();
  rowsChanged();
  tell([](CCollectionNotifier* n) { n->recordsReset(); });
  return 1;
}

Status CSuperCollection::findCategories(const std::vector<Query>& queries, SearchMethod method, long /*tab*/) {
  if (queries.size() != catalogs_.size())
    return fail(Error::InvalidArgument, "a search needs one query for each catalog of the collection");
  for (size_t i = 0; i < catalogs_.size(); ++i) {
    if (queries[i].table() != TableKind::Categories)
      return fail(Error::InvalidArgument, "a category search needs category queries");
    Catalog* c = catalogs_[i]->getCatalog();
    if (!c) continue;
    std::vector<int32_t> found;
    {
      CatalogLock lock(catalogs_[i]->getCatalogID());
      QCORE_TRY(qcRunQuery(*c, queries[i], &found));
    }
    std::vector<int32_t> current = catalogs_[i]->categories_;
    std::sort(current.begin(), current.end());
    catalogs_[i]->categories_ = qcCombine(method, current, found);
  }
  return Status::ok();
}

Status CSuperCollection::findAllCategories(long /*tab*/) {
  for (auto& cc : catalogs_) {
    Catalog* c = cc->getCatalog();
    if (!c) continue;
    CatalogLock lock(cc->getCatalogID());
    cc->categories_.clear();
    for (const Category& cat : c->categories().all()) cc->categories_.push_back(cat.id);
    std::sort(cc->categories_.begin(), cc->categories_.end());
  }
  return Status::ok();
}

CSuperCollection* CSuperCollection::cloneSuperCollection(const RecordKey* rows, long count) const {
  auto* copy = new CSuperCollection(session_);
  for (const auto& cc : catalogs_) {
    int32_t id = cc->getCatalogID();
    if (!CatalogHub::instance().retain(id)) continue;
    if (!copy->adopt(id)) continue;  // adopting releases the hold when it fails
    copy->getCatalogByID(id)->categories_ = cc->categories_;
    copy->getCatalogByID(id)->serverCatalog_ = cc->serverCatalog_;  // a server's catalog stays one
  }
  if (rows) {
    for (long i = 0; i < count; ++i) copy->insertRow(rows[i].catalogId, rows[i].recordId, false);
  } else {
    copy->rows_ = rows_;
    copy->rowsChanged();
  }
  return copy;
}

long CSuperCollection::hasPermission(const char* name, int32_t catalogId) const {
  if (!session_ || !name) return 0;
  if (catalogId && getCatalogIndex(catalogId) < 0) return 0;
  if (catalogId) return session_->getUserContext()->hasPermission(name, catalogId);
  for (const auto& cc : catalogs_)
    if (!session_->getUserContext()->hasPermission(name, cc->getCatalogID())) return 0;
  return 1;
}

// ---- preferences

long CSuperCollection::getIntLRU(const char* domain, const char* key, long defaultValue) const {
  return session_ ? session_->getPreferences()->getIntLRU(domain, key, defaultValue) : defaultValue;
}
long CSuperCollection::setIntLRU(const char* domain, const char* key, long value) {
  return session_ ? session_->getPreferences()->setIntLRU(domain, key, value) : 0;
}
std::string CSuperCollection::getStringLRU(const char* domain, const char* key, const std::string& defaultValue) const {
  return session_ ? session_->getPreferences()->getStringLRU(domain, key, defaultValue) : defaultValue;
}
long CSuperCollection::setStringLRU(const char* domain, const char* key, const std::string& value) {
  return session_ ? session_->getPreferences()->setStringLRU(domain, key, value) : 0;
}
long CSuperCollection::getBinaryLRU(const char* domain, const char* key, std::vector<uint8_t>* out) const {
  return session_ ? session_->getPreferences()->getBinaryLRU(domain, key, out) : 0;
}
long CSuperCollection::setBinaryLRU(const char* domain, const char* key, const void* data, size_t size) {
  return session_ ? session_->getPreferences()->setBinaryLRU(domain, key, data, size) : 0;
}

long CSuperCollection::AH_GetCount() const { return session_ ? session_->AH_GetCount() : 0; }
long CSuperCollection::AH_GetIndSet(long index, std::string* name) const {
  return session_ ? session_->AH_GetIndSet(index, name) : 0;
}
long CSuperCollection::AH_SetExists(const char* name) const { return session_ ? session_->AH_SetExists(name) : 0; }
long CSuperCollection::AH_GetDefaultSet(long flags, std::string* name) const {
  return session_ ? session_->AH_GetDefaultSet(flags, name) : 0;
}

long CSuperCollection::AH_GetState(long* on) const { return session_ ? session_->AH_GetState(on) : 0; }
long CSuperCollection::AH_GetAskState(const char* catalogName, long* ask) const {
  return session_ ? session_->AH_GetAskState(catalogName, ask) : 0;
}

// ---- notifications

void CSuperCollection::addNotifier(CCollectionNotifier* notifier) {
  if (std::find(notifiers_.begin(), notifiers_.end(), notifier) == notifiers_.end()) notifiers_.push_back(notifier);
}

void CSuperCollection::removeNotifier(CCollectionNotifier* notifier) { std::erase(notifiers_, notifier); }

template <typename Call>
void CSuperCollection::tell(Call call) {
  std::vector<CCollectionNotifier*> now = notifiers_;
  for (CCollectionNotifier* n : now)
    if (std::find(notifiers_.begin(), notifiers_.end(), n) != notifiers_.end()) call(n);
}

void CSuperCollection::announceReset() {
  tell([](CCollectionNotifier* n) { n->recordsReset(); });
}

void CSuperCollection::catalogChanged(int32_t catalogId, const std::vector<CatalogChange>& changes) {
  using Event = CCollectionNotifier::CategoryEvent;
  // Which of the added categories are related ones, read once for them all.
  std::unordered_set<int32_t> related;
  {
    std::vector<int32_t> added;
    for (const CatalogChange& change : changes)
      if (change.kind == ChangeKind::CategoryAdded) added.push_back(change.id);
    if (!added.empty())
      if (Catalog* c = CatalogHub::instance().catalog(catalogId)) {
        CatalogLock lock(catalogId);
        for (int32_t id : c->categories().relatedAmong(added)) related.insert(id);
      }
  }
  for (const CatalogChange& change : changes) {
    int32_t id = change.id;
    switch (change.kind) {
      case ChangeKind::RecordAdded:
        tell([&](CCollectionNotifier* n) { n->tableRecordAdded(catalogId, id); });
        break;
      case ChangeKind::RecordChanged: {
        tell([&](CCollectionNotifier* n) { n->tableRecordUpdated(catalogId, id); });
        long row = getAssetTagPosition(catalogId, id);
        if (row >= 0) tell([&](CCollectionNotifier* n) { n->recordChanged(catalogId, id, row, row); });
        break;
      }
      case ChangeKind::RecordRemoved: {
        tell([&](CCollectionNotifier* n) { n->tableRecordDeleted(catalogId, id); });
        std::lock_guard<std::recursive_mutex> rows(rowsLock_);
        long row = getAssetTagPosition(catalogId, id);
        if (row >= 0) removeRowAt(row, true);
        break;
      }
      case ChangeKind::CategoryAdded: {
        const Event e = related.count(id) ? Event::RelatedAdded : Event::Added;
        tell([&](CCollectionNotifier* n) { n->categoryChanged(e, catalogId, id); });
        break;
      }
      case ChangeKind::CategoryChanged:
        tell([&](CCollectionNotifier* n) { n->categoryChanged(Event::TypeChanged, catalogId, id); });
        break;
      case ChangeKind::CategoryRenamed:
        tell([&](CCollectionNotifier* n) { n->categoryChanged(Event::Renamed, catalogId, id); });
        break;
      case ChangeKind::CategoryMoved:
        tell([&](CCollectionNotifier* n) { n->categoryChanged(Event::ParentChanged, catalogId, id); });
        break;
      case ChangeKind::CategoryRemoved:
        if (CCatalogCollection* cc = getCatalogByID(catalogId)) std::erase(cc->categories_, id);
        tell([&](CCollectionNotifier* n) { n->categoryChanged(Event::Deleted, catalogId, id); });
        break;
      case ChangeKind::FieldsChanged: {
        bool removed = true;
        if (Catalog* c = CatalogHub::instance().catalog(catalogId)) {
          CatalogLock lock(catalogId);
          removed = c->fields().byId(id) == nullptr;
        }
        tell([&](CCollectionNotifier* n) { n->layoutChanged(catalogId, id, removed); });
        break;
      }
      case ChangeKind::SettingChanged: {
        std::string name;
        if (Catalog* c = CatalogHub::instance().catalog(catalogId)) {
          CatalogLock lock(catalogId);
          name = c->name();
        }
        tell([&](CCollectionNotifier* n) { n->propertiesChanged(catalogId, name); });
        break;
      }
      case ChangeKind::CatalogReloaded: {
        // Another client changed more than it could name: the layout and the
        // properties are read again.
        std::string name;
        if (Catalog* c = CatalogHub::instance().catalog(catalogId)) {
          CatalogLock lock(catalogId);
          name = c->name();
        }
        tell([&](CCollectionNotifier* n) { n->layoutChanged(catalogId, 0, false); });
        tell([&](CCollectionNotifier* n) { n->propertiesChanged(catalogId, name); });
        break;
      }
    }
  }
}

void CSuperCollection::catalogClosing(int32_t catalogId) {
  std::lock_guard<std::recursive_mutex> rows(rowsLock_);
  tell([&](CCollectionNotifier* n) { n->catalogClosing(catalogId); });
  if (session_) session_->leaveCatalog(catalogId);
  dropCatalog(catalogId, false);
}

// ---- notifiers

CCollectionNotifier::~CCollectionNotifier() { unregister(); }

long CCollectionNotifier::registerTo(CSuperCollection* collection) {
  if (!collection) return 0;
  unregister();
  collection_ = collection;
  collection->addNotifier(this);
  return 1;
}

long CCollectionNotifier::unregister() {
  if (!collection_) return 0;
  collection_->removeNotifier(this);
  collection_ = nullptr;
  return 1;
}

void CNotifyTableLayoutSC::layoutChanged(int32_t c, int32_t f, bool removed) {
  if (removed) {
    if (removed_) removed_(reference_, c, f);
  } else if (changed_) {
    changed_(reference_, c, f);
  }
}

void CNotifyDBCategories::categoryChanged(CategoryEvent event, int32_t catalogId, int32_t categoryId) {
  Event call = nullptr;
  switch (event) {
    case CategoryEvent::Added: call = callbacks_.added; break;
    case CategoryEvent::RelatedAdded: call = callbacks_.relatedAdded; break;
    case CategoryEvent::Deleted: call = callbacks_.deleted; break;
    case CategoryEvent::ParentChanged: call = callbacks_.parentChanged; break;
    case CategoryEvent::TypeChanged: call = callbacks_.typeChanged; break;
    case CategoryEvent::ChangedToRelated: call = callbacks_.changedToRelated; break;
    case CategoryEvent::Renamed: call = callbacks_.renamed; break;
    case CategoryEvent::TreeReset: call = callbacks_.treeReset; break;
  }
  if (call) call(reference_, catalogId, categoryId);
}
