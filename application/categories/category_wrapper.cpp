/*
 * Presents the category trees of several catalogs as one flat list of rows for a tree view. Each
 * record covers a run of rows as long as its visible or total count, and a row number is resolved
 * by adding up those counts in record order. Code that opens, closes or replaces nodes must
 * therefore count the record again before the next row lookup. The selection is kept as pairs of
 * category and catalog ID, which stay valid when rows move. Notifier reports go through
 * categoryReport to the main thread and can arrive after a record has left the list, which is why
 * records are reference counted and carry a dead flag and their model's serial.
 */
#include "application/categories/category_wrapper.h"

#include <algorithm>
#include <mutex>
#include <unordered_set>

#include "application/base/drag_blocks.h"
#include "application/categories/category_actions.h"
#include "application/categories/category_host.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_drag.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

namespace {

using qcore::ICategories;

constexpr const char* kStrings = "Strings";
// A serial is not handed out twice, whereas a new model can get the address of a destroyed one.
// That is why records remember the serial of their owner.
std::atomic<uint64_t> g_nextSerial{1};

// Packs a pair into one key, with the catalog ID in the upper 32 bits. The casts to uint32_t keep
// a negative ID from spreading its sign into the upper half: catalog 3 with category -1 gives
// 0x00000003FFFFFFFF.
uint64_t keyOf(const tCategoryPair& p) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(p.catalogID)) << 32) | static_cast<uint32_t>(p.categoryID);
}

CXString nodeName(const qcore::tCategoryNode& n) { return CXString(n.name); }

CXString text(long number) {
  CXString s;
  s.loadRsrc(kStrings, number);
  return s;
}

// The notifier callbacks: each report becomes main-thread work for its record.
template <CategoryReport R>
void report(void* ref, int32_t catalogID, int32_t categoryID) {
  auto* record = static_cast<CCategoryRec*>(ref);
  // The notifiers are registered with the whole collection, so a report can be about a catalog
  // other than this record's.
  if (record->catalogID != catalogID) return;
  categoryReport(R, record, categoryID);
}
void recordsChanged(void* ref, int32_t catalogID, int32_t) { report<CategoryReport::RecordsChanged>(ref, catalogID, -1); }
void closing(void* ref, int32_t catalogID) { report<CategoryReport::Closing>(ref, catalogID, 0); }

// Live models by serial: a record's owner is alive while its serial is here.
std::mutex g_liveLock;
// The set is built on first use. Callers must hold g_liveLock.
std::unordered_set<uint64_t>& liveSerials() {
  static std::unordered_set<uint64_t> serials;
  return serials;
}

}  // namespace

// renameRow marks a category that gets one of these names. Other names that begin with a dollar
// sign are not reserved.
bool isReservedCategoryName(const CXString& name) {
  return name.equals("$Categories") || name.equals("$Keywords") || name.equals("$Sources");
}

// ---- records ----

CCategoryRec::CCategoryRec() = default;
CCategoryRec::~CCategoryRec() = default;

// The count is copied first, because after the delete no member may be touched.
long CCategoryRec::Release() {
  const long left = --m_refs;
  if (left == 0) delete this;
  return left;
}

// ---- construction ----

CCategoryWrapper::CCategoryWrapper(CSuperCollection* collection, CCategoryHost* host, const CXString& filterName)
    : m_collection(collection), m_host(host), m_filterName(filterName), m_serial(g_nextSerial++) {
  // The model holds its own reference to the collection until the end of its destructor.
  if (m_collection) m_collection->AddRef();
  {
    std::lock_guard<std::mutex> g(g_liveLock);
    // Entered before any record is built, so that isModelAlive already holds when the first
    // notifier is registered.
    liveSerials().insert(m_serial);
  }
  refreshCatalogRecords(false);
}

CCategoryWrapper::~CCategoryWrapper() {
  {
    std::lock_guard<std::mutex> g(g_liveLock);
    // The serial goes first, so that isModelAlive answers false for these records from the start
    // of the teardown.
    liveSerials().erase(m_serial);
  }
  // Makes releaseCatalogRecord drop its references at once instead of queueing an action for each
  // record.
  m_destroying = true;
  releaseRecords();
  for (CUI_Menu*& menu : m_menus)
    if (menu) menu->Release(), menu = nullptr;
  if (m_collection) m_collection->Release();
}

// Asks by serial and never follows the owner pointer, which may point to a destroyed model. The
// lock guards the set only and does not keep the model alive after the return.
bool CCategoryWrapper::isModelAlive(const CCategoryRec* record) {
  if (!record || !record->owner) return false;
  std::lock_guard<std::mutex> g(g_liveLock);
  return liveSerials().count(record->ownerSerial) != 0;
}

// Returns 1 when the catalog has a record. Either output may be null, and both are left untouched
// when nothing is found.
long findCategoryRecByID(const CCategoryWrapper* model, int32_t catalogID, CCategoryRec** record, long* index) {
  if (!model) return 0;
  const auto& recs = model->records();
  for (size_t i = 0; i < recs.size(); ++i)
    if (recs[i]->catalogID == catalogID) {
      if (record) *record = recs[i];
      if (index) *index = static_cast<long>(i);
      return 1;
    }
  return 0;
}

// ---- counts ----

void CCategoryWrapper::initCatalogNode(CCategoryRec* r) {
  // The catalog row is no node of the category tree. It exists only here, with ID -1 and level 1,
  // and code that handles rows tests for that ID. hasCategories must be up to date before the
  // call.
  r->catalogNode = tNodeInfo{};
  r->catalogNode.id = -1;
  r->catalogNode.level = 1;
  r->catalogNode.flags = r->hasCategories ? 0x2000003 : 0x2000002;
}

// Takes both counts from the tree and adds the catalog row if the model shows one. With 10
// categories, 4 of them visible, the total is 11 and the visible count 5, or 1 while the catalog
// row is closed. On failure the old counts stay.
bool CCategoryWrapper::countRecord(CCategoryRec* r) {
  LONG all = 0, visible = 0;
  if (!r->categories || r->categories->CountNodes(0, &all) < 0 || r->categories->CountNodes(1, &visible) < 0) return false;
  r->hasCategories = all > 0;
  if (catalogRows()) {
    r->totalCount = all + 1;
    r->visibleCount = nodeIsOpen(r->catalogNode.flags) ? visible + 1 : 1;
  } else {
    r->totalCount = all;
    r->visibleCount = visible;
  }
  return true;
}

// Tells the view only if a count really changed.
void CCategoryWrapper::recountCatalog(CCategoryRec* r) {
  if (!r) return;
  const long v = r->visibleCount, t = r->totalCount;
  countRecord(r);
  if ((v != r->visibleCount || t != r->totalCount) && getView()) getView()->recountRows();
}

long CCategoryWrapper::countRows() {
  long n = 0;
  for (CCategoryRec* r : m_records) n += r->visibleCount;
  return n;
}

long CCategoryWrapper::countAllRows() {
  long n = 0;
  for (CCategoryRec* r : m_records) n += r->totalCount;
  return n;
}

long CCategoryWrapper::countFoundCategories() {
  long n = 0;
  if (!m_collection) return 0;
  // The found categories are kept by the collection, not by the records. A record whose catalog
  // the collection no longer has adds nothing.
  for (CCategoryRec* r : m_records)
    if (CCatalogCollection* cc = m_collection->getCatalogByID(r->catalogID))
      n += static_cast<long>(cc->getFoundCategories().size());
  return n;
}

// ---- the refresh pass ----

CCategoryRec* CCategoryWrapper::buildRecord(qcore::ICatalog* catalog, int32_t catalogID) {
  auto* r = new (std::nothrow) CCategoryRec;
  if (!r) return nullptr;
  r->owner = this;
  r->ownerSerial = m_serial;
  r->catalogID = catalogID;
  r->catalog = CInterfacePtr<qcore::ICatalog>(catalog);
  ICategories* categories = nullptr;
  // The category tree is the one part a record cannot do without. Layout, database and name simply
  // stay empty when the catalog does not supply them.
  if (catalog->GetCategories(&categories) < 0 || !categories) {
    r->Release();
    return nullptr;
  }
  r->categories.attach(categories);
  qcore::ITableLayout* layout = nullptr;
  if (catalog->GetCategoryLayout(&layout) >= 0) r->layout.attach(layout);
  qcore::IDatabase* database = nullptr;
  if (catalog->GetDatabase(&database) >= 0) r->database.attach(database);
  WCHAR* name = nullptr;
  if (catalog->GetName(&name) >= 0 && name) {
    r->name = CXString(name);
    // The string handed out by GetName has to be disposed of here, once the record has its name.
    uStringDispose(name);
  }
  // Must run before the counting below, because the query decides which categories the record's
  // tree shows. The record is passed itself, as it is not in m_records yet.
  if (!m_filterName.isEmpty() && m_host) m_host->getCategoryTabManager().queryEnterpriseCategories(&m_filterName, r);
  LONG all = 0;
  // The order matters from here: initCatalogNode chooses its flags by hasCategories, and
  // countRecord reads those flags to see whether the catalog row is open.
  r->hasCategories = r->categories->CountNodes(0, &all) >= 0 && all > 0;
  if (catalogRows()) initCatalogNode(r);
  if (!countRecord(r)) {
    r->Release();
    return nullptr;
  }
  // The notifiers come last, after the last step that can fail, so a record given up on the way
  // was never registered. Each gets the record as its reference, which report casts back.
  CNotifyDBCategories::Callbacks calls;
  calls.added = report<CategoryReport::Added>;
  calls.relatedAdded = report<CategoryReport::RelatedAdded>;
  calls.deleted = report<CategoryReport::Deleted>;
  calls.parentChanged = report<CategoryReport::ParentChanged>;
  calls.typeChanged = report<CategoryReport::TypeChanged>;
  calls.changedToRelated = report<CategoryReport::ChangedToRelated>;
  calls.renamed = report<CategoryReport::Renamed>;
  calls.treeReset = report<CategoryReport::TreeReset>;
  r->notifyCategories = std::make_unique<CNotifyDBCategories>(1, r, calls);
  r->notifyRecords = std::make_unique<CNotifyTableRecordsSC>(1, r, nullptr, recordsChanged, nullptr);
  r->notifyClosing = std::make_unique<CNotifyClosingSC>(1, r, closing);
  if (m_collection) {
    r->notifyCategories->registerTo(m_collection);
    r->notifyRecords->registerTo(m_collection);
    r->notifyClosing->registerTo(m_collection);
  }
  r->present = true;
  return r;
}

// Brings the records in line with the collection by mark and sweep: all marks are cleared,
// catalogs still there are marked again, new ones are gathered in fresh, and whatever stays
// unmarked is released.
void CCategoryWrapper::refreshCatalogRecords(bool updateView) {
  for (CCategoryRec* r : m_records) r->present = false;
  if (!m_collection) return;
  const long count = m_collection->countCatalogs();
  std::vector<CCategoryRec*> fresh;
  for (long i = 0; i < count; ++i) {
    // m_catalogIndex counts from 1 and i from 0, so an index of 3 selects the catalog at i = 2.
    if (m_mode == kModeOneCatalog && i != m_catalogIndex - 1) continue;
    CCatalogCollection* cc = m_collection->getIndCatalog(i);
    if (!cc) continue;
    const int32_t id = cc->getCatalogID();
    CCategoryRec* existing = nullptr;
    if (findCategoryRecByID(this, id, &existing, nullptr)) {
      // A record whose tree can no longer be counted stays unmarked and is swept out below.
      existing->present = countRecord(existing);
      continue;
    }
    qcore::ICatalog* catalog = cc->peekICatalog();
    if (!catalog) continue;
    if (CCategoryRec* r = buildRecord(catalog, id)) fresh.push_back(r);
  }
  // One sweep after the whole pass: records of catalogs that left go, the
  // others keep their expansion.
  for (size_t i = m_records.size(); i-- > 0;) {
    // Going from the back, an erase moves only records that were already looked at.
    CCategoryRec* r = m_records[i];
    if (r->present) continue;
    m_records.erase(m_records.begin() + static_cast<long>(i));
    releaseCatalogRecord(r);
  }
  for (CCategoryRec* r : fresh) {
    // Inserts before the first record with a greater name, so B goes between A and C. A catalog
    // with the same name as an existing one comes after it.
    auto at = std::find_if(m_records.begin(), m_records.end(),
                           [&](const CCategoryRec* o) { return o->name.compareTo(r->name, 1) > 0; });
    m_records.insert(at, r);
  }
  if (updateView) rebuild(1, 1);
}

void CCategoryWrapper::releaseCatalogRecord(CCategoryRec* r) {
  // The caller must have taken the record out of m_records already. The dead flag makes a second
  // call do nothing.
  if (!r || r->dead) return;
  // The notifiers go first, so that they make no further reports about a record that is being
  // emptied.
  r->notifyCategories.reset();
  r->notifyRecords.reset();
  r->notifyClosing.reset();
  // Pairs of this catalog must leave the selection, as they could no longer be resolved. The list
  // is filtered in its order and the key set built anew from it, so the two stay in step.
  std::vector<tCategoryPair> kept;
  for (const tCategoryPair& p : m_selection)
    if (p.catalogID != r->catalogID) kept.push_back(p);
  m_selection.swap(kept);
  m_selected.clear();
  for (const tCategoryPair& p : m_selection) m_selected.insert(keyOf(p));
  if (r->categories) r->categories->LetGo();
  r->categories = {};
  r->catalog = {};
  r->database = {};
  r->layout = {};
  // Work that still holds the record can tell by this flag that its interfaces are gone.
  r->dead = true;
  if (m_destroying) {
    r->Release();
    return;
  }
  // The model's reference goes after the actions queued before this point.
  auto* action = new (std::nothrow) CDeleteCategoryRecDelayed(r);
  if (!action) return;  // the record is left
  // The action is deleted here only if it neither ran nor was handed over. After a hand-over it is
  // no longer this code's to delete.
  if (!action->executeInMainThreadInternal() && !action->wasHandedOver()) delete action;
}

void CCategoryWrapper::releaseRecords() {
  std::vector<CCategoryRec*> records;
  // The list is emptied before the first release, so row lookups made meanwhile find no
  // half-released record.
  records.swap(m_records);
  for (CCategoryRec* r : records) releaseCatalogRecord(r);
  clearSelection();
}

void CCategoryWrapper::removeCatalogRecord(int32_t catalogID) {
  long index = -1;
  CCategoryRec* r = nullptr;
  if (!findCategoryRecByID(this, catalogID, &r, &index)) return;
  // Erased before the release, as releaseCatalogRecord expects. The view then counts its rows
  // again, because the rows of the later catalogs have moved up.
  m_records.erase(m_records.begin() + index);
  releaseCatalogRecord(r);
  if (getView()) {
    getView()->recountRows();
    getView()->updateScrollBars();
    getView()->DoRefresh();
  }
}

void CCategoryWrapper::resetCatalog(int32_t catalogID) { removeCatalogRecord(catalogID); }

void CCategoryWrapper::rebuild(long collapse, long refresh) {
  for (CCategoryRec* r : m_records) {
    // Opens a catalog row only once per record. initialExpansion remembers it, so a catalog closed
    // by the user stays closed at the next rebuild.
    if (collapse && !r->initialExpansion && catalogRows()) {
      // A catalog seen for the first time shows its first level.
      r->catalogNode.flags |= kNodeOpen;
      r->initialExpansion = true;
    }
    // Follows the change of the open flag, since the visible count depends on it.
    countRecord(r);
  }
  if (getView() && refresh) {
    getView()->recountRows();
    getView()->updateScrollBars();
    getView()->DoRefresh();
  }
}

void CCategoryWrapper::initializeFilter(long reset, const CXString* name) {
  (void)reset;
  // A null name removes the filter.
  m_filterName = name ? *name : CXString();
  // The filter is applied only when a record is built, and refreshCatalogRecords keeps existing
  // records, so all of them must go first. The view is not told; that is left to the caller.
  releaseRecords();
  refreshCatalogRecords(false);
}

void CCategoryWrapper::refreshRowCounts(long flag) {
  (void)flag;
  for (CCategoryRec* r : m_records) countRecord(r);
  if (getView()) {
    getView()->recountRows();
    getView()->updateScrollBars();
    getView()->DoRefresh();
  }
}

// ---- rows ----

CCategoryRec* CCategoryWrapper::recordOfRow(long row, long visible, long* base) {
  // Finds the record by adding up counts. With counts 5, 1 and 3, row 5 is the second record with
  // base 5, and row 6 the third with base 6. A record without rows is passed over, and a row
  // outside the list gives null.
  if (row < 0) return nullptr;
  long sum = 0;
  for (CCategoryRec* r : m_records) {
    const long n = visible ? r->visibleCount : r->totalCount;
    if (row < sum + n) {
      if (base) *base = sum;
      return r;
    }
    sum += n;
  }
  return nullptr;
}

long CCategoryWrapper::getNodeInfoByRow(long visible, long row, int32_t* id, int32_t* parent, uint32_t* flags,
                                        CXString* name, long* level, CCategoryRec** record) {
  // A nonzero visible means row counts the showing rows only, otherwise all rows. Outputs may be
  // null. The record is already set when reading the node fails, so callers must go by the result.
  long base = 0;
  CCategoryRec* r = recordOfRow(row, visible, &base);
  if (!r) return 0;
  if (record) *record = r;
  long index = row - base;
  if (catalogRows()) {
    if (index == 0) {
      if (id) *id = -1;
      if (parent) *parent = 0;
      if (flags) *flags = r->catalogNode.flags;
      if (name) *name = r->name;
      if (level) *level = 1;
      return 1;
    }
    // The catalog row takes index 0, so index 1 is the first category, number 0 in the tree.
    --index;
  }
  qcore::tCategoryNode node{};
  if (visible) {
    if (!r->categories || r->categories->NodeAtRow(index, &node) < 0) return 0;
  } else {
    // A row among all nodes is read by enumerating a single node. The callback returns 0 to stop
    // there, and got tells whether a node came at all.
    struct One {
      qcore::tCategoryNode* out;
      bool got = false;
    } one{&node};
    if (!r->categories ||
        r->categories->Enumerate(index, 0, 1,
                                 [](const qcore::tCategoryNode* n, void* c) -> LONG {
                                   auto* o = static_cast<One*>(c);
                                   *o->out = *n;
                                   o->got = true;
                                   return 0;
                                 },
                                 &one) < 0 ||
        !one.got)
      return 0;
  }
  if (id) *id = node.id;
  if (parent) *parent = node.parent;
  if (flags) *flags = node.flags;
  if (name) *name = nodeName(node);
  // Categories move down one level when the catalog row takes level 1.
  if (level) *level = node.level + (catalogRows() ? 1 : 0);
  return 1;
}

long CCategoryWrapper::getCategoryInfo(CCategoryRec* r, int32_t categoryID, int32_t* parent, uint32_t* flags,
                                       CXString* name, long* level) {
  // Returns the category's row among the visible rows of the whole model, or -1 when it does not
  // show. The outputs are filled before the row is worked out, so a category hidden below a closed
  // node returns -1 but still delivers its name and flags.
  if (!r) return -1;
  long row = -1;
  if (catalogRows() && categoryID == -1) {
    row = 0;
    if (parent) *parent = 0;
    if (flags) *flags = r->catalogNode.flags;
    if (name) *name = r->name;
    if (level) *level = 1;
  } else {
    qcore::tCategoryNode node{};
    if (!r->categories || r->categories->ReadNode(categoryID, &node) < 0) return -1;
    if (parent) *parent = node.parent;
    if (flags) *flags = node.flags;
    if (name) *name = nodeName(node);
    if (level) *level = node.level + (catalogRows() ? 1 : 0);
    row = node.row;
    if (row >= 0 && catalogRows()) {
      // The tree knows nothing of the catalog row, so it gives a row even when that is closed and
      // hides the category.
      if (!nodeIsOpen(r->catalogNode.flags)) return -1;
      ++row;
    }
  }
  if (row < 0) return -1;
  // Adds the rows of the records in front. A category at row 2 of its tree becomes 3 behind its
  // catalog row, and 9 if records with 5 and 1 visible rows come first. A record that is not in
  // the list gives -1.
  for (CCategoryRec* o : m_records) {
    if (o == r) return row;
    row += o->visibleCount;
  }
  return -1;
}

namespace {

// Carries one record's share of enumerateRows through the tree's own enumeration. remaining limits
// the share, and levelShift is 1 when a catalog row stands above the categories.
struct EnumState {
  CCategoryWrapper* model;
  tEnumContext context;
  CTreeRowCallback callback;
  void* userContext;
  long visibleOnly;
  long index;        // relative row of the next node
  long remaining;
  bool stopped = false;
  long levelShift;
};

LONG enumAdapter(const qcore::tCategoryNode* node, void* c) {
  auto* s = static_cast<EnumState*>(c);
  if (s->remaining <= 0) return 0;
  tNodeInfo info;
  info.id = node->id;
  info.parent = node->parent;
  // The row is relative to the record and includes the catalog row. getRowOfNode adds the record's
  // first row.
  info.row = static_cast<int32_t>(s->index++);
  info.level = node->level + static_cast<int32_t>(s->levelShift);
  info.flags = node->flags;
  // The node handed to the callback lives on this stack frame, so the callback may copy from it
  // but must not keep the pointer.
  tNodeRef ref{&info, &s->context};
  unsigned char pname[256];
  CXString(node->name).getPStr(pname, sizeof pname);
  --s->remaining;
  if (!s->callback(&ref, s->visibleOnly, pname, s->userContext)) {
    // Sets a refusal by the callback apart from a share that is simply used up; only the refusal
    // ends the whole walk.
    s->stopped = true;
    return 0;
  }
  return s->remaining > 0 ? 1 : 0;
}

}  // namespace

long CCategoryWrapper::enumerateRows(long visibleOnly, long firstRow, long count, CTreeRowCallback callback,
                                     void* context) {
  // Returns 1 when the walk ran through and 0 when the callback stopped it. An empty range counts
  // as run through.
  if (!callback || firstRow < 0 || count <= 0) return m_lastEnumResult = 1;
  long base = 0;
  long row = firstRow;
  long remaining = count;
  for (CCategoryRec* r : m_records) {
    const long n = visibleOnly ? r->visibleCount : r->totalCount;
    if (row >= base + n) {
      base += n;
      continue;
    }
    if (remaining <= 0) break;
    // The number of the first wanted row within this record, row - base, is where the node rows
    // start counting.
    EnumState s{this, tEnumContext{this, r, r->catalogID, base}, callback, context, visibleOnly, row - base,
                remaining, false, catalogRows() ? 1 : 0};
    long index = row - base;
    if (catalogRows() && index == 0) {
      unsigned char pname[256];
      r->name.getPStr(pname, sizeof pname);
      tNodeRef ref{&r->catalogNode, &s.context};
      --s.remaining;
      ++s.index;
      if (!callback(&ref, visibleOnly, pname, context)) return m_lastEnumResult = 0;
      index = 1;
    }
    // From here index is the record's next row after the catalog row, if that was delivered. The
    // tree counts without the catalog row, hence the shift by one.
    const long categoryIndex = index - (catalogRows() ? 1 : 0);
    const long left = n - index;
    if (s.remaining > 0 && left > 0 && r->categories) {
      const long take = std::min(s.remaining, left);
      s.remaining = take;
      r->categories->Enumerate(categoryIndex, visibleOnly ? 1 : 0, take, enumAdapter, &s);
      if (s.stopped) return m_lastEnumResult = 0;
      // Subtracts the catalog row, if delivered, and the categories taken. With counts 5 and 4,
      // firstRow 3 and count 4, the first record gives 2 rows and leaves 2; the second gives its
      // catalog row and one category and leaves 0.
      remaining -= (index - (row - base)) + take;
    } else {
      remaining -= index - (row - base);
    }
    // Each further record is entered at its first row.
    row = base + n;
    base += n;
  }
  return m_lastEnumResult = 1;
}

long CCategoryWrapper::getRowOfNode(CTreeNode node) {
  auto* ref = static_cast<const tNodeRef*>(node);
  // The row is counted the way the enumeration counted. A node from a walk over all rows thus
  // gives a position among all rows, not one of the view.
  return ref->context->firstRow + ref->info->row;
}

long CCategoryWrapper::getRowLevel(long row) {
  long level = 1;
  // A row that does not exist counts as level 1.
  if (!getNodeInfoByRow(1, row, nullptr, nullptr, nullptr, nullptr, &level, nullptr)) return 1;
  return level;
}

long CCategoryWrapper::getNodeLevel(CTreeNode node) { return static_cast<const tNodeRef*>(node)->info->level; }

bool CCategoryWrapper::isExpanded(long row, CTreeNode node) {
  // A given node wins and the row is ignored.
  if (node) return nodeIsOpen(static_cast<const tNodeRef*>(node)->info->flags);
  uint32_t flags = 0;
  return getNodeInfoByRow(1, row, nullptr, nullptr, &flags, nullptr, nullptr, nullptr) && nodeIsOpen(flags);
}

bool CCategoryWrapper::hasChildren(long row, CTreeNode node, unsigned long* flagsOut) {
  int32_t id = 0;
  uint32_t flags = 0;
  CCategoryRec* r = nullptr;
  if (node) {
    auto* ref = static_cast<const tNodeRef*>(node);
    id = ref->info->id;
    flags = ref->info->flags;
    r = ref->context->record;
  } else if (!getNodeInfoByRow(1, row, &id, nullptr, &flags, nullptr, nullptr, &r)) {
    return false;
  }
  if (flagsOut) *flagsOut = flags;
  // A catalog row is judged by its count, which includes the row itself: a total of 1 means an
  // empty catalog.
  if (id == -1 && r) return r->totalCount > 1;
  return (flags & kNodeChildren) != 0;
}

long CCategoryWrapper::getRowName(long row, CXString& name) {
  return getNodeInfoByRow(1, row, nullptr, nullptr, nullptr, &name, nullptr, nullptr);
}

long CCategoryWrapper::renameRow(long row, const CXString& newName) {
  int32_t id = 0;
  CXString old;
  CCategoryRec* r = nullptr;
  // The catalog row carries the catalog's name, which cannot be changed here. The old name is
  // fetched before the rename because the mark below depends on it.
  if (!getNodeInfoByRow(1, row, &id, nullptr, nullptr, &old, nullptr, &r) || id == -1 || !r->categories) return 0;
  if (r->categories->Rename(id, newName.getUChars()) < 0) return 0;
  const CXString dollar("$");
  long result = 1;
  const bool reserved = isReservedCategoryName(newName);
  CInterfacePtr<qcore::ICategories2> second;
  qcore::ICategories2* raw = nullptr;
  // This interface is needed only to change the mark, so lacking it matters only when the mark has
  // to change.
  if (r->categories->QueryInterface(qcore::IID_ICategories2, reinterpret_cast<void**>(&raw)) >= 0) second.attach(raw);
  // Keeps the mark in step with the name. Renaming "Plants" to "$Keywords" sets it, "$Keywords" to
  // "Plants" clears it, and "Plants" to "Trees" leaves it alone. A result of 0 from here on means
  // that the mark failed; the new name is in place already.
  if (newName.startsWith(dollar) && reserved) {
    if (!second || second->SetMark(id, 1) < 0) result = 0;
  } else if (old.startsWith(dollar)) {
    if (!second || second->SetMark(id, 0) < 0) result = 0;
  }
  return result;
}

long CCategoryWrapper::getTextFace(long row, CTreeNode node) {
  long level = 0;
  uint32_t flags = 0;
  if (node) {
    level = static_cast<const tNodeRef*>(node)->info->level;
    flags = static_cast<const tNodeRef*>(node)->info->flags;
  } else if (!getNodeInfoByRow(1, row, nullptr, nullptr, &flags, nullptr, &level, nullptr)) {
    return 0;
  }
  // Level 1 is the catalog row, or the top categories in a model without catalog rows.
  if (level == 1) return kCP_FontBold;
  return (flags & kNodeSecondIcon) ? long{kCP_FontItalic} : 0L;
}

// ---- selection ----

bool CCategoryWrapper::hasPair(const tCategoryPair& p) const { return m_selected.count(keyOf(p)) != 0; }

// The selection is kept twice: the list holds the order of selecting, the key set gives quick
// lookups and keeps duplicates out. Changes must reach both.
bool CCategoryWrapper::addPair(const tCategoryPair& p) {
  if (!m_selected.insert(keyOf(p)).second) return false;
  m_selection.push_back(p);
  return true;
}

bool CCategoryWrapper::removePair(const tCategoryPair& p) {
  if (!m_selected.erase(keyOf(p))) return false;
  // The key was in the set, so the list holds the pair too and find cannot return the end.
  m_selection.erase(std::find(m_selection.begin(), m_selection.end(), p));
  return true;
}

void CCategoryWrapper::clearSelection() {
  m_selection.clear();
  m_selected.clear();
}

long CCategoryWrapper::pairOfRow(long row, tCategoryPair* pair) {
  int32_t id = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, &r)) return 0;
  *pair = {id, r->catalogID};
  return 1;
}

long CCategoryWrapper::selectNode(CTreeNode node, long check) {
  auto* ref = static_cast<const tNodeRef*>(node);
  const tCategoryPair p{ref->info->id, ref->context->catalogID};
  // With check set, a locked category is left out if skipsDimmedRows says so, while the catalog
  // row is exempt from that test. The result is the size of the selection either way.
  if (check && (hasPair(p) || (skipsDimmedRows() && ref->info->id != -1 && (ref->info->flags & kNodeLocked))))
    return countSelected();
  addPair(p);
  return countSelected();
}

long CCategoryWrapper::selectRow(long row) {
  tCategoryPair p;
  if (pairOfRow(row, &p)) addPair(p);
  return countSelected();
}

long CCategoryWrapper::deselectNode(CTreeNode node) {
  auto* ref = static_cast<const tNodeRef*>(node);
  removePair({ref->info->id, ref->context->catalogID});
  return countSelected();
}

long CCategoryWrapper::deselectRow(long row) {
  tCategoryPair p;
  if (pairOfRow(row, &p)) removePair(p);
  return countSelected();
}

bool CCategoryWrapper::isRowSelected(long row) {
  tCategoryPair p;
  return pairOfRow(row, &p) && hasPair(p);
}

bool CCategoryWrapper::isNodeSelected(CTreeNode node) {
  auto* ref = static_cast<const tNodeRef*>(node);
  return hasPair({ref->info->id, ref->context->catalogID});
}

long CCategoryWrapper::getSelectedRow(long index, long* isCatalogRow, void* record, void* otherList) {
  // otherList must point to a vector of tCategoryPair and record to a CCategoryRec pointer, as the
  // casts cannot check it.
  const auto& list = otherList ? *static_cast<const std::vector<tCategoryPair>*>(otherList) : m_selection;
  if (index < 0 || index >= static_cast<long>(list.size())) return -1;
  const tCategoryPair p = list[static_cast<size_t>(index)];
  if (isCatalogRow) *isCatalogRow = p.categoryID == -1;
  CCategoryRec* r = nullptr;
  if (!findCategoryRecByID(this, p.catalogID, &r, nullptr)) return -1;
  if (record) *static_cast<CCategoryRec**>(record) = r;
  // Gives -1 for a selected category that is hidden at the moment, although isCatalogRow and
  // record are already set by then.
  return getCategoryInfo(r, p.categoryID, nullptr, nullptr, nullptr, nullptr);
}

void CCategoryWrapper::deselectAll() {
  clearSelection();
  if (getView()) getView()->DoRefresh();
}

void CCategoryWrapper::selectRange(long firstRow, long lastRow) {
  // The range replaces the old selection. Both ends belong to it, so rows 3 to 5 make a count of
  // 3, and a last row before the first leaves nothing selected.
  clearSelection();
  if (lastRow >= firstRow)
    enumerateRows(
        1, firstRow, lastRow - firstRow + 1,
        [](CTreeNode node, long, const unsigned char*, void* c) {
          static_cast<CCategoryWrapper*>(c)->selectNode(node, 0);
          return true;
        },
        this);
  if (getView()) {
    getView()->broadcastSelectionChanged();
    getView()->DoRefresh();
  }
}

// ---- expansion ----

bool CCategoryWrapper::canExpandRow(long row) {
  int32_t id = 0;
  uint32_t flags = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, &id, nullptr, &flags, nullptr, nullptr, &r)) return false;
  if (id == -1) return r->totalCount > 1;
  return (flags & kNodeChildren) != 0;
}

bool CCategoryWrapper::isRowExpanded(long row) { return isExpanded(row, nullptr); }

long CCategoryWrapper::expandRow(long row) {
  int32_t id = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, &r)) return 0;
  if (id == -1) {
    // The catalog row is opened by its flag alone, as the tree does not know it; categories are
    // opened by the tree.
    r->catalogNode.flags |= kNodeOpen;
  } else if (!r->categories || r->categories->Expand(id) < 0) {
    return 0;
  }
  // Without this count, lookups of all rows further down would be off by the rows that have just
  // appeared. The view's own row count is not renewed here.
  countRecord(r);
  if (m_host && !m_destroying) m_host->setModified();
  return 1;
}

long CCategoryWrapper::collapseRow(long row) {
  int32_t id = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, &r)) return 0;
  if (id == -1) {
    // Closing the catalog row leaves the tree untouched, so its open nodes show again after
    // reopening: a visible count of 5 becomes 1 and then 5 again.
    r->catalogNode.flags &= ~kNodeOpen;
  } else if (!r->categories || r->categories->Collapse(id) < 0) {
    return 0;
  }
  countRecord(r);
  if (m_host && !m_destroying) m_host->setModified();
  return 1;
}

void CCategoryWrapper::expandAncestors(CCategoryRec* r, int32_t categoryID) {
  if (!r || !r->categories) return;
  bool any = false;
  if (catalogRows() && !nodeIsOpen(r->catalogNode.flags) && r->totalCount > 1) {
    r->catalogNode.flags |= kNodeOpen;
    any = true;
  }
  LONG parent = 0;
  // Opens the parents but not the category itself. For category 12 below 7 below 3 it opens 7,
  // then 3, and ends at parent 0.
  for (LONG id = categoryID; r->categories->GetParent(id, &parent) >= 0 && parent != 0; id = parent) {
    LONG expanded = 0;
    if (r->categories->IsExpanded(parent, &expanded) >= 0 && !expanded) {
      r->categories->Expand(parent);
      any = true;
    }
  }
  // Counted once after the last change, and not at all when everything was open already.
  if (any) countRecord(r);
}

void CCategoryWrapper::selectCategory(const std::vector<tCategoryPair>& pairs) {
  if (getView()) {
    getView()->SetTargetSelf();
    getView()->setAnchorRow(-1);
  }
  clearSelection();
  for (const tCategoryPair& p : pairs) {
    CCategoryRec* r = nullptr;
    if (!findCategoryRecByID(this, p.catalogID, &r, nullptr)) continue;
    expandAncestors(r, p.categoryID);
    // The test comes after the ancestors are opened, so only a category that still has no visible
    // row is left out.
    if (getCategoryInfo(r, p.categoryID, nullptr, nullptr, nullptr, nullptr) >= 0) addPair(p);
  }
  if (getView()) {
    // The view must know the new rows before it can scroll to one of them.
    getView()->recountRows();
    if (!m_selection.empty()) {
      // The last selected pair becomes the anchor and is scrolled into view.
      const long row = getSelectedRow(static_cast<long>(m_selection.size()) - 1, nullptr, nullptr, nullptr);
      getView()->setAnchorRow(row);
      getView()->scrollToRow(row);
    }
    getView()->updateScrollBars();
    getView()->DoRefresh();
  }
}

// ---- rights ----

bool CCategoryWrapper::canEditCategory(CCategoryRec* r, uint32_t flags, long create, long force) {
  if (!r || r->dead) return false;
  // force lifts only the lock of the category itself. The permission and the read-only state are
  // tested regardless.
  if (!force && (flags & kNodeLocked)) return false;
  if (!m_collection || !m_collection->hasPermission(create ? "$CreateCategories" : "$ModifyCategories", r->catalogID))
    return false;
  if (r->catalog) {
    CInterfacePtr<qcore::ICatalogProperties> props;
    if (r->catalog->GetProperties(props.put()) >= 0 && props) {
      LONG readOnly = 0;
      const HRESULT hr = props->IsReadOnly(&readOnly);
      // A read-only query that fails counts as read-only, here as well as for the database below.
      if (hr < 0 || readOnly) return false;
    }
  }
  if (r->database) {
    LONG readOnly = 0;
    if (r->database->IsReadOnly(&readOnly) < 0 || readOnly) return false;
  }
  return true;
}

bool CCategoryWrapper::canRenameRow(long row, long create, long force) {
  uint32_t flags = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, nullptr, nullptr, &flags, nullptr, nullptr, &r)) return false;
  return canEditCategory(r, flags, create, force);
}

bool CCategoryWrapper::canModifyRow(long row) {
  int32_t parent = 0;
  uint32_t flags = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, nullptr, &parent, &flags, nullptr, nullptr, &r)) return false;
  if (parent == 0) return canRenameRow(row, 0, 0);
  return canEditCategory(r, flags, 0, 0);
}

bool CCategoryWrapper::isNodeDimmed(CTreeNode node, long exceptTopLevel) {
  auto* ref = static_cast<const tNodeRef*>(node);
  // Dimmed means locked. exceptTopLevel spares the catalog row, which is locked as well.
  if (exceptTopLevel && ref->info->id == -1) return false;
  return (ref->info->flags & kNodeLocked) != 0;
}

bool CCategoryWrapper::isRowDimmed(long row, long exceptTopLevel) {
  int32_t id = 0;
  uint32_t flags = 0;
  // A row that cannot be read counts as dimmed.
  if (!getNodeInfoByRow(1, row, &id, nullptr, &flags, nullptr, nullptr, nullptr)) return true;
  if (exceptTopLevel && id == -1) return false;
  return (flags & kNodeLocked) != 0;
}

unsigned long CCategoryWrapper::getNodeFlags(CTreeNode node) { return static_cast<const tNodeRef*>(node)->info->flags; }

long CCategoryWrapper::getChildCount(long row) {
  // Row -1 stands for the root above all rows. Its children are the catalog rows, or the top
  // categories of all catalogs together when there are no catalog rows.
  if (row == -1) {
    if (catalogRows()) return static_cast<long>(m_records.size());
    long n = 0;
    for (CCategoryRec* r : m_records) {
      LONG top = 0;
      for (LONG i = 0; r->categories && r->categories->ChildAt(0, i, &top) >= 0; ++i) ++n;
    }
    return n;
  }
  int32_t id = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, &r)) return 0;
  LONG count = 0;
  if (id == -1) {
    long n = 0;
    LONG child = 0;
    // Children of parent 0 are counted by asking for one after the other until the tree has no
    // more.
    for (LONG i = 0; r->categories && r->categories->ChildAt(0, i, &child) >= 0; ++i) ++n;
    return n;
  }
  return r->categories && r->categories->CountChildren(id, &count) >= 0 ? count : 0;
}

long CCategoryWrapper::getParentRow(long row) {
  int32_t id = 0, parent = 0;
  CCategoryRec* r = nullptr;
  if (!getNodeInfoByRow(1, row, &id, &parent, nullptr, nullptr, nullptr, &r) || id == -1) return -1;
  // A category without a parent in the tree hangs below its catalog row. In a model without
  // catalog rows it has no parent row, which is -1.
  if (parent == 0) return catalogRows() ? getCategoryInfo(r, -1, nullptr, nullptr, nullptr, nullptr) : -1;
  return getCategoryInfo(r, parent, nullptr, nullptr, nullptr, nullptr);
}

void CCategoryWrapper::getStatusText(CXString& out) {
  // The view's own count is preferred to the model's. The total is added only when it differs, and
  // the selection follows in brackets: 12 of 40 rows with 3 selected gives the numbers 12, 40 and
  // (3).
  const long v = getView() ? getView()->getRowCount() : countRows();
  const long t = countAllRows();
  const long s = countSelected();
  if (s > 0 && v != t) out.Format("%d %s %d %s (%d %s)", v, text(40402), t, text(40400), s, text(40399));
  else if (s > 0) out.Format("%d %s (%d %s)", t, text(40400), s, text(40399));
  else if (v != t) out.Format("%d %s %d %s", v, text(40402), t, text(40400));
  else out.Format("%d %s", t, text(40400));
}

// ---- menus and the commands of other parts of the window ----

CUI_Menu* CCategoryWrapper::getContextMenu(long forSelection) {
  const long i = forSelection ? 1 : 0;
  // Each menu is loaded when first asked for and then kept; the destructor releases it. A menu
  // that failed to load is tried again at the next call.
  if (!m_menus[i]) m_menus[i] = loadMenuFromXML(i ? "Menu Context Sel Category" : "Menu Context Category", nullptr);
  return m_menus[i];
}

// Deleting, finding the records of the selection, printing and dropping are
// the window's category commands; the model answers that they are not here.
namespace {
// With 50 or more pairs selected the queries below answer 0 without looking, since each pair costs
// a search through the records.
constexpr size_t kSelectionQueryLimit = 50;
}

long CCategoryWrapper::isOpenNodeSelected() {
  if (m_selection.empty() || m_selection.size() >= kSelectionQueryLimit) return 0;
  for (long i = 0; i < static_cast<long>(m_selection.size()); ++i) {
    const long row = getSelectedRow(i, nullptr, nullptr, nullptr);
    uint32_t flags = 0;
    // A selected category that is hidden has no row and is passed over, even if it is open in its
    // tree.
    if (row >= 0 && getNodeInfoByRow(1, row, nullptr, nullptr, &flags, nullptr, nullptr, nullptr) && nodeIsOpen(flags))
      return 1;
  }
  return 0;
}

long CCategoryWrapper::isExpandableNodeSelected() {
  if (m_selection.empty() || m_selection.size() >= kSelectionQueryLimit) return 0;
  for (long i = 0; i < static_cast<long>(m_selection.size()); ++i) {
    const long row = getSelectedRow(i, nullptr, nullptr, nullptr);
    uint32_t flags = 0;
    if (row < 0 || !getNodeInfoByRow(1, row, nullptr, nullptr, &flags, nullptr, nullptr, nullptr)) continue;
    unsigned long childFlags = 0;
    // One closed node with something below it is enough for the answer 1.
    if (!nodeIsOpen(flags) && canExpandRow(row) && hasChildren(row, nullptr, &childFlags)) return 1;
  }
  return 0;
}

long CCategoryWrapper::isLockedNodeSelected() {
  if (m_selection.empty() || m_selection.size() >= kSelectionQueryLimit) return 0;
  for (const tCategoryPair& p : m_selection) {
    // A catalog row counts as locked without a lookup.
    if (p.categoryID == -1 && catalogRows()) return 1;
    CCategoryRec* r = nullptr;
    uint32_t flags = 0;
    if (findCategoryRecByID(this, p.catalogID, &r, nullptr) &&
        getCategoryInfo(r, p.categoryID, nullptr, &flags, nullptr, nullptr) >= 0 && (flags & kNodeLocked))
      return 1;
  }
  return 0;
}

bool CCategoryWrapper::canDeleteRow(long row) {
  if (row <= 0 || !m_collection) return false;
  CQuorvelSession* session = m_collection->peekQuorvelSession();
  CUserContext* user = session ? session->getUserContext() : nullptr;
  int32_t id = 0;
  CCategoryRec* r = nullptr;
  // Without a session or its user context nothing can be deleted, and a catalog row never can.
  if (!user || !getNodeInfoByRow(1, row, &id, nullptr, nullptr, nullptr, nullptr, &r) || id == -1 || !r) return false;
  return user->hasPermission("$DeleteCategories", r->catalogID) != 0;
}

long CCategoryWrapper::isSelectionCommandEnabled(long command) {
  if (m_selection.empty()) return 0;
  long isCatalogRow = 0;
  // The first selected pair answers for the whole selection.
  const long row = getSelectedRow(0, &isCatalogRow, nullptr, nullptr);
  if (command == 14) return row >= 0 && canDeleteRow(row) ? 1 : 0;
  if (command != 126 || !m_host || !m_host->isCategoryHostReady()) return 0;
  if (row < 0) return 1;  // not to be looked up: left to the command
  uint32_t flags = 0;
  // A catalog row refuses this command, while a row that cannot be read is left to the command,
  // like a hidden one.
  if (row == 0 || isCatalogRow || !getNodeInfoByRow(1, row, nullptr, nullptr, &flags, nullptr, nullptr, nullptr))
    return row == 0 || isCatalogRow ? 0 : 1;
  return (flags & kNodeRootCategory) ? 0 : 1;
}

long CCategoryWrapper::isCommandEnabled(const CCategoryRec* record) const {
  // A record swept out or released keeps its memory for a while, so both marks and the tree are
  // tested.
  return record && record->present && record->categories && !record->dead ? 1 : 0;
}

// The row command of the tree is delete (14).
bool CCategoryWrapper::isRowCommandEnabled(long) { return isSelectionCommandEnabled(14) != 0; }
long CCategoryWrapper::runRowCommand() { return deleteSelected(); }
long CCategoryWrapper::openSelection() { return 0; }
long CCategoryWrapper::print(long mode, long selectedOnly) { return printTree(mode, selectedOnly); }
bool CCategoryWrapper::skipsDimmedRows() { return false; }
// Cleared at the start, so that a drop left over from an earlier drag is not taken for one of this
// drag.
void CCategoryWrapper::beginDrag() { gTreeDragDropped = false; }
long CCategoryWrapper::blocksDrag() {
  for (const tCategoryPair& p : m_selection)
    if (p.categoryID == -1) return 1;
  return 0;
}

// The drag of categories: "Cat6" (the head of this process's token, the
// window's serial and the model's, then {category ID, catalog ID, 0} per
// category) and the names as text, one a line.
bool CCategoryWrapper::getDragData(UINT format, std::vector<uint8_t>& out) {
  if (m_selection.empty()) return false;
  if (format == CTreeView::getTreeDragFormat()) {
    std::vector<CategoryDragEntry> entries;
    entries.reserve(m_selection.size());
    for (const tCategoryPair& p : m_selection) entries.push_back({p.categoryID, p.catalogID});
    const auto window = static_cast<uint32_t>(m_host ? m_host->getCategoryHostSerial() : 0);
    // The block carries both serials cut to 32 bits, so whoever compares them must cut the model's
    // serial likewise.
    out = makeCategoryDragBlock(window, static_cast<uint32_t>(m_serial), entries);
    return true;
  }
  if (format == 1) {  // CF_TEXT
    std::string lines;
    for (const tCategoryPair& p : m_selection) {
      CCategoryRec* r = nullptr;
      if (!findCategoryRecByID(this, p.catalogID, &r, nullptr)) continue;
      CXString name;
      // The result is ignored on purpose: a hidden category returns -1 but its name has been
      // filled in.
      getCategoryInfo(r, p.categoryID, nullptr, nullptr, &name, nullptr);
      if (name.isEmpty() && r->categories && p.categoryID != -1) {
        qcore::tCategoryNode node{};
        if (r->categories->ReadNode(p.categoryID, &node) >= 0) name = nodeName(node);
      }
      // The break goes between the names, so the last line has none.
      if (!lines.empty()) lines += "\r\n";
      lines += name.get8Bit();
    }
    out.assign(lines.begin(), lines.end());
    // CF_TEXT data has to end with a zero byte.
    out.push_back(0);
    return true;
  }
  if (format == 15) return renderCategoryFolders(out);  // CF_HDROP
  return false;
}

bool CCategoryWrapper::queryDragData(UINT format) {
  // Must offer just what getDragData can deliver. The two formats for the tree and for text need
  // only a selection, the folder format also needs the temporary folder.
  return !m_selection.empty() && (format == CTreeView::getTreeDragFormat() || format == 1 ||
                                  (format == 15 && s_temporaryFolder));
}
