#include "application/catalog/auto_sync.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "application/base/report_status.h"
#include "application/catalog/catalog_view.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/locks.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/time_utils.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

namespace {

// The pending lists of all windows share one lock.
CCthSimpleLock& pendingLock() {
  static CCthSimpleLock lock;
  return lock;
}

struct FieldSpec {
  const char* name;
  const GUID* uid;
  FieldType type;
};
const FieldSpec kFields[] = {
    {"AutoSync On", &kFieldAutoSyncOn, FieldType::Boolean},
    {"AutoSync User", &kFieldAutoSyncUser, FieldType::Text},
    {"AutoSync Next Start", &kFieldAutoSyncNextStart, FieldType::Date},
    {"AutoSync Period", &kFieldAutoSyncPeriod, FieldType::Integer},
    {"AutoSync Asset Handling Set", &kFieldAutoSyncAssetHandlingSet, FieldType::Text},
    {"Category Type", &kFieldCategoryType, FieldType::StringList},
    {"Folder Reference", &kFieldFolderReference, FieldType::Binary},
};
enum { kOn, kUser, kNextStart, kPeriod, kSet, kType, kReference, kFieldCount };

// The category field by UID, else by name; null when missing or of another type.
const FieldDef* categoryField(const Catalog& catalog, int which) {
  const FieldSpec& spec = kFields[which];
  const FieldDef* f = catalog.fields().byUid(TableKind::Categories, *spec.uid);
  if (!f) f = catalog.fields().byName(TableKind::Categories, spec.name);
  return f && f->type == spec.type ? f : nullptr;
}

Value categoryValue(Catalog& catalog, const FieldDef* field, int32_t category) {
  Value v;
  if (field && !catalog.records().getValue(TableKind::Categories, category, field->shortId, &v)) return Value();
  return v;
}

void report(long number, const CXString* categoryName) {
  const std::string name = categoryName ? categoryName->getUTF8() : std::string();
  reportText(name, "AutoSync", __LINE__, number);
}

// File systems whose changes made elsewhere inotify does not see.
bool blindFileSystem(const std::string& folder) {
  struct statfs fs {};
  if (statfs(folder.c_str(), &fs) != 0) return true;
  constexpr long kCifs = 0xFF534D42, kSmb2 = 0xFE534D42, kFuse = 0x65735546;
  const long type = static_cast<long>(fs.f_type);
  return type == NFS_SUPER_MAGIC || type == SMB_SUPER_MAGIC || type == kCifs || type == kSmb2 || type == kFuse;
}

}  // namespace

uint32_t advanceAutoSyncNextStart(uint32_t nextStart, uint32_t now, int64_t periodMs) {
  if (nextStart >= now) return nextStart;
  const int64_t step = std::max<int64_t>(1, periodMs / 1000);
  const int64_t periods = (static_cast<int64_t>(now) - nextStart + step - 1) / step;
  const int64_t next = static_cast<int64_t>(nextStart) + periods * step;
  return next > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(next);
}

// ---- folder watch

constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO |
                                IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

CFolderWatch::CFolderWatch(const std::string& folder) {
  m_blind = blindFileSystem(folder);
  if (m_blind) return;
  m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (m_fd < 0) return;
  addTree(folder);
  if (m_watches.empty()) {
    close(m_fd);
    m_fd = -1;
  }
}

CFolderWatch::~CFolderWatch() {
  if (m_fd >= 0) close(m_fd);
}

void CFolderWatch::addTree(const std::string& folder) {
  const int wd = inotify_add_watch(m_fd, folder.c_str(), kWatchMask);
  if (wd < 0) {
    m_overflowed = true;  // a part of the tree unwatched: no longer trusted
    return;
  }
  m_watches[wd] = folder;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return;
  while (dirent* e = readdir(dir)) {
    const std::string name = e->d_name;
    if (name == "." || name == "..") continue;
    const std::string path = folder + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) addTree(path);
  }
  closedir(dir);
}

bool CFolderWatch::takeChanged() {
  if (!isReliable()) return true;
  bool changed = m_overflowed;
  m_overflowed = false;
  alignas(inotify_event) char buffer[16384];
  for (;;) {
    const ssize_t n = read(m_fd, buffer, sizeof buffer);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      break;
    }
    for (ssize_t at = 0; at < n;) {
      const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
      if (e->mask & IN_Q_OVERFLOW) {
        changed = true;
        continue;
      }
      if (e->mask & IN_IGNORED) {
        m_watches.erase(e->wd);
        continue;
      }
      changed = true;
      if ((e->mask & (IN_CREATE | IN_MOVED_TO)) && (e->mask & IN_ISDIR) && e->len) {
        auto it = m_watches.find(e->wd);
        if (it != m_watches.end()) addTree(it->second + "/" + e->name);
      }
    }
  }
  if (m_watches.empty()) {
    close(m_fd);
    m_fd = -1;
  }
  return changed || m_overflowed;
}

// ---- auto-sync

CFolderAutoSync::CFolderAutoSync(CCatalogView* window)
    : m_window(window), m_collection(window ? window->getCollection() : nullptr), m_lastCheck(oiuCurrentTime()) {
  if (m_collection) m_collection->AddRef();
  m_pending.reserve(128);
}

CFolderAutoSync::~CFolderAutoSync() {
  if (m_collection) m_collection->Release();
}

void CFolderAutoSync::onIdle() {
  const long interval = CPrefs::getPrefInteger(kPrefAutoSyncInterval, 60);
  if (interval <= 0) return;
  const uint32_t now = oiuCurrentTime();
  if (static_cast<uint64_t>(now) < static_cast<uint64_t>(m_lastCheck) + static_cast<uint64_t>(interval)) return;
  m_lastCheck = now;
  checkAllCatalogs();
}

long CFolderAutoSync::checkAllCatalogs() {
  if (!m_collection) return 0;
  for (long i = 0; i < m_collection->countCatalogs(); ++i) {
    const CCatalogCollection* c = m_collection->getIndCatalog(i);
    if (!c || !checkCatalog(c->getCatalogID())) return 0;
  }
  return 1;
}

long CFolderAutoSync::checkCatalog(int32_t catalogId) {
  Catalog* catalog = CatalogHub::instance().catalog(catalogId);
  if (!catalog || !m_collection) return 0;
  CQuorvelSession* session = m_collection->peekQuorvelSession();
  if (!session) return 0;
  const std::string user = session->getUserContext()->getLoginName();
  if (user.empty()) return 1;
  const FieldDef* fields[kFieldCount];
  for (int i = 0; i < kFieldCount; ++i)
    if (!(fields[i] = categoryField(*catalog, i))) return 1;

  std::vector<std::pair<int32_t, long>> due;  // category, type
  {
    CatalogLock lock(catalogId);
    for (const Category& category : catalog->categories().all()) {
      const Value on = categoryValue(*catalog, fields[kOn], category.id);
      const Value who = categoryValue(*catalog, fields[kUser], category.id);
      if (!std::holds_alternative<bool>(on) || !std::get<bool>(on)) continue;
      if (!std::holds_alternative<std::string>(who) || std::get<std::string>(who) != user) continue;
      due.emplace_back(category.id, static_cast<long>(category.flags));
    }
  }
  for (const auto& [id, type] : due) {
    Value next;
    {
      CatalogLock lock(catalogId);
      next = categoryValue(*catalog, fields[kNextStart], id);
    }
    const auto* start = std::get_if<DateValue>(&next);
    if (!start) continue;
    if (oiuCurrentTime() <= start->seconds) continue;  // strictly later only
    if (!syncCategory(catalogId, id, nullptr, type, 0)) break;
  }
  return 1;
}

long CFolderAutoSync::syncCategory(int32_t catalogId, int32_t categoryId, const CXString* categoryName,
                                   long categoryType, long reportErrors) {
  if (!CCatalogPermissions::canAdministerCatalog(m_window, catalogId, 1, 1, 0)) return 1;
  if (!addPending(catalogId, categoryId)) return 1;
  auto fail = [&](long error) {
    if (reportErrors && error) report(error, categoryName);
    removePending(catalogId, categoryId);
    return 0L;
  };
  Catalog* catalog = CatalogHub::instance().catalog(catalogId);
  if (!catalog) return fail(0);
  if ((categoryType & autosync::kFolderTypeBits) != autosync::kFolderTypeBits) return fail(autosync::kErrNotAFolder);
  Value reference, set;
  {
    CatalogLock lock(catalogId);
    reference = categoryValue(*catalog, categoryField(*catalog, kReference), categoryId);
    set = categoryValue(*catalog, categoryField(*catalog, kSet), categoryId);
  }
  const auto* bytes = std::get_if<Bytes>(&reference);
  if (!bytes || bytes->empty()) return fail(autosync::kErrNoFolderReference);
  AssetRef ref;
  if (!assetRefDecode(*bytes, &ref)) return fail(autosync::kErrNoFolder);
  const std::string folder = assetRefFilePath(ref);
  if (folder.empty()) return fail(autosync::kErrNoFolder);

  CXString setName;
  if (const auto* s = std::get_if<std::string>(&set); s && !s->empty()) {
    if (!m_collection->AH_SetExists(s->c_str())) return fail(0);
    setName = CXString::fromUTF8(*s);
  } else if (!m_window->getCatalogHandlingSet(catalogId, &setName)) {
    return fail(0);
  }

  // A folder whose watch saw nothing since its last run is not cataloged
  // again; only its next start moves.
  auto& watch = m_watches[{catalogId, categoryId}];
  if (watch && watch->isReliable() && !watch->takeChanged()) {
    ++m_skippedUnchanged;
    categoryDone(catalogId, categoryId);
    return 1;
  }
  watch = std::make_unique<CFolderWatch>(folder);
  const std::vector<std::string> assets{folder};
  if (!m_window->startCataloging(&assets, &setName, catalogId, -1, categoryId)) {
    watch.reset();
    return fail(0);
  }
  return 1;
}

long CFolderAutoSync::syncSelectedCategory(int32_t catalogId, int32_t categoryId) {
  Catalog* catalog = CatalogHub::instance().catalog(catalogId);
  if (!catalog || categoryId <= 0) return 0;
  Category c;
  {
    CatalogLock lock(catalogId);
    if (!catalog->categories().get(categoryId, &c)) return 0;
  }
  const CXString name = CXString::fromUTF8(c.name);
  return syncCategory(catalogId, categoryId, &name, static_cast<long>(c.flags), 1);
}

void CFolderAutoSync::categoryDone(int32_t catalogId, int32_t categoryId) {
  if (Catalog* catalog = CatalogHub::instance().catalog(catalogId)) {
    CatalogLock lock(catalogId);
    const FieldDef* nextField = categoryField(*catalog, kNextStart);
    const FieldDef* periodField = categoryField(*catalog, kPeriod);
    const Value next = categoryValue(*catalog, nextField, categoryId);
    const Value period = categoryValue(*catalog, periodField, categoryId);
    const auto* start = std::get_if<DateValue>(&next);
    const auto* ms = std::get_if<int32_t>(&period);
    if (start && ms) {
      const DateValue moved{advanceAutoSyncNextStart(start->seconds, oiuCurrentTime(), *ms)};
      if (Status st = catalog->records().setValue(TableKind::Categories, categoryId, nextField->shortId, moved); !st)
        uerNoError_func(kErrComponent, 0, 0, 0, "AutoSync", __LINE__);
    }
  }
  removePending(catalogId, categoryId);
}

long CFolderAutoSync::addPending(int32_t catalogId, int32_t categoryId) {
  if (!pendingLock().lock(-1)) return 1;
  const std::pair<int32_t, int32_t> entry{categoryId, catalogId};
  long added = 0;
  if (std::find(m_pending.begin(), m_pending.end(), entry) == m_pending.end()) {
    m_pending.push_back(entry);
    added = 1;
  }
  pendingLock().unlock();
  return added;
}

void CFolderAutoSync::removePending(int32_t catalogId, int32_t categoryId) {
  if (!pendingLock().lock(-1)) return;
  auto it = std::find(m_pending.begin(), m_pending.end(), std::pair<int32_t, int32_t>{categoryId, catalogId});
  if (it != m_pending.end()) m_pending.erase(it);
  pendingLock().unlock();
}

long CFolderAutoSync::countPending() const {
  if (!pendingLock().lock(-1)) return 0;
  const long n = static_cast<long>(m_pending.size());
  pendingLock().unlock();
  return n;
}
