/*
 * Keeps the open catalogs of the process, each under a number with its location, holds, lock and
 * listeners. Opening a known location adds a hold; otherwise the catalog is opened and adopted.
 * The last release, or a close, tells the listeners on the main thread, takes the entry out and
 * then destroys the catalog. Changes go from the catalog through deliver to the listeners, also on
 * the main thread. lock_ guards the list, holds and listeners and is not held while a listener
 * runs; an entry's own mutex guards work on its catalog.
 */
#include "platform/qcore/catalog_hub.h"

#include <algorithm>
#include <filesystem>

#include "platform/qcore/main_thread.h"

namespace qcore {

// Shared, so that a closing or a delivery under way keeps the entry and its mutex alive after it
// has left the list.
struct CatalogHub::Entry {
  int32_t id = 0;
  std::string location;  // a file's normal path, or a server catalog's location
  std::unique_ptr<Catalog> catalog;
  std::recursive_mutex mutex;
  int holds = 0;
  std::vector<CatalogListener*> listeners;
};

namespace {

std::string normalPath(const std::string& path) {
  std::error_code ec;
  // Makes different spellings of one file compare equal: "/x/a/../b.ccf" becomes "/x/b.ccf" when a
  // is a plain folder. If that fails the path is used as given.
  std::filesystem::path p = std::filesystem::weakly_canonical(path, ec);
  return ec ? path : p.string();
}

}  // namespace

CatalogHub& CatalogHub::instance() {
  static CatalogHub hub;
  return hub;
}

std::shared_ptr<CatalogHub::Entry> CatalogHub::entry(int32_t catalogId) const {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& e : entries_)
    if (e->id == catalogId) return e;
  return nullptr;
}

Status CatalogHub::adopt(std::unique_ptr<Catalog> catalog, std::string location, int32_t* catalogId) {
  auto e = std::make_shared<Entry>();
  e->location = std::move(location);
  e->catalog = std::move(catalog);
  // The first hold is the opener's own, to be given back with release.
  e->holds = 1;
  {
    std::lock_guard<std::mutex> g(lock_);
    e->id = nextId_++;
    entries_.push_back(e);
  }
  int32_t id = e->id;
  // Set once the entry is listed, so deliver can find it. The sink captures the number and not the
  // entry: the entry owns the catalog, and a shared pointer back would keep both alive for good.
  e->catalog->setChangeSink([this, id](const std::vector<CatalogChange>& changes) { deliver(id, changes); });
  *catalogId = id;
  return Status::ok();
}

Status CatalogHub::open(const std::string& path, const CatalogOpenOptions& options, int32_t* catalogId) {
  // The catalog may close between the two calls; retain then answers false and it is opened
  // afresh. For a catalog already open the options have no effect.
  if (int32_t id = idOfPath(path); id && retain(id)) {
    *catalogId = id;
    return Status::ok();
  }
  std::unique_ptr<Catalog> c;
  QCORE_TRY(Catalog::open(path, options, &c));
  std::string location = normalPath(c->path());
  return adopt(std::move(c), std::move(location), catalogId);
}

Status CatalogHub::create(const std::string& path, const std::string& name, int32_t* catalogId) {
  std::unique_ptr<Catalog> c;
  QCORE_TRY(Catalog::create(path, name, &c));
  std::string location = normalPath(c->path());
  return adopt(std::move(c), std::move(location), catalogId);
}

Status CatalogHub::openAt(const std::string& location, const Opener& opener, int32_t* catalogId) {
  // The location is compared as given, without the path rules used for files.
  if (int32_t id = idOfLocation(location); id && retain(id)) {
    *catalogId = id;
    return Status::ok();
  }
  std::unique_ptr<Catalog> c;
  QCORE_TRY(opener(&c));
  return adopt(std::move(c), location, catalogId);
}

bool CatalogHub::retain(int32_t catalogId) {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& e : entries_)
    if (e->id == catalogId) {
      ++e->holds;
      return true;
    }
  return false;
}

void CatalogHub::release(int32_t catalogId) {
  bool last = false;
  {
    std::lock_guard<std::mutex> g(lock_);
    for (const auto& e : entries_)
      if (e->id == catalogId) last = --e->holds <= 0;
  }
  // Done after lock_ is let go, since closing takes lock_ again and it is not recursive. An
  // unknown number leaves last false.
  if (last) closeOnMainThreadAndWait(catalogId);
}

// Closes whatever the number of holds; release is the call that counts them.
Status CatalogHub::close(int32_t catalogId) {
  if (!entry(catalogId)) return fail(Error::NotFound, "no open catalog " + std::to_string(catalogId));
  closeOnMainThreadAndWait(catalogId);
  return Status::ok();
}

void CatalogHub::closeOnMainThreadAndWait(int32_t catalogId) {
  // Waits for the main thread, which takes the catalog's mutex at the end. A caller on another
  // thread must therefore not hold a CatalogLock on this catalog, or both wait forever.
  qcOnMainThread([this, catalogId] { closeOnMainThread(catalogId); }, true);
}

void CatalogHub::closeOnMainThread(int32_t catalogId) {
  std::shared_ptr<Entry> e = entry(catalogId);
  if (!e) return;
  std::vector<CatalogListener*> told;
  // The list is read anew after each call, because a listener may remove itself or others. With A,
  // B, C, if A removes B, the next round finds C; told keeps anyone from hearing twice.
  for (;;) {
    CatalogListener* next = nullptr;
    {
      std::lock_guard<std::mutex> g(lock_);
      for (CatalogListener* l : e->listeners)
        if (std::find(told.begin(), told.end(), l) == told.end()) {
          next = l;
          break;
        }
    }
    if (!next) break;
    told.push_back(next);
    next->catalogClosing(catalogId);
  }
  {
    std::lock_guard<std::mutex> g(lock_);
    // From here lookups by number fail, so no new work on the catalog begins while the mutex is
    // awaited.
    std::erase(entries_, e);
    e->listeners.clear();
  }
  // Waits for work still under way. Declared after e, it is unlocked before e can destroy the
  // mutex.
  std::lock_guard<std::recursive_mutex> g(e->mutex);
  // Taken off first, so that nothing is delivered while the catalog is being destroyed.
  e->catalog->setChangeSink(nullptr);
  e->catalog.reset();
}

void CatalogHub::closeAll() {
  for (int32_t id : openIds()) closeOnMainThreadAndWait(id);
}

// The pointer carries no hold and ends with the catalog's closing.
Catalog* CatalogHub::catalog(int32_t catalogId) const {
  auto e = entry(catalogId);
  return e ? e->catalog.get() : nullptr;
}

std::recursive_mutex* CatalogHub::lockOf(int32_t catalogId) const {
  auto e = entry(catalogId);
  return e ? &e->mutex : nullptr;
}

int32_t CatalogHub::idOfPath(const std::string& path) const { return idOfLocation(normalPath(path)); }

int32_t CatalogHub::idOf(const Catalog* catalog) const {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& e : entries_)
    if (e->catalog.get() == catalog) return e->id;
  return 0;
}

int32_t CatalogHub::idOfLocation(const std::string& location) const {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& e : entries_)
    if (e->location == location) return e->id;
  return 0;
}

std::string CatalogHub::locationOf(int32_t catalogId) const {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& e : entries_)
    if (e->id == catalogId) return e->location;
  return {};
}

std::vector<int32_t> CatalogHub::openIds() const {
  std::lock_guard<std::mutex> g(lock_);
  std::vector<int32_t> ids;
  for (const auto& e : entries_) ids.push_back(e->id);
  return ids;
}

void CatalogHub::addListener(int32_t catalogId, CatalogListener* listener) {
  std::lock_guard<std::mutex> g(lock_);
  // An unknown catalog or a listener already there changes nothing, so one removeListener undoes
  // repeated adds.
  for (const auto& e : entries_)
    if (e->id == catalogId && std::find(e->listeners.begin(), e->listeners.end(), listener) == e->listeners.end())
      e->listeners.push_back(listener);
}

void CatalogHub::removeListener(int32_t catalogId, CatalogListener* listener) {
  std::lock_guard<std::mutex> g(lock_);
  for (const auto& e : entries_)
    if (e->id == catalogId) std::erase(e->listeners, listener);
}

void CatalogHub::deliver(int32_t catalogId, const std::vector<CatalogChange>& changes) {
  // Queued without waiting, so the changes are captured by value: the caller's list may be gone
  // when the main thread gets to them. The catalog may have closed by then too.
  qcOnMainThread(
      [this, catalogId, changes] {
        std::shared_ptr<Entry> e = entry(catalogId);
        if (!e) return;
        std::vector<CatalogListener*> listeners;
        {
          std::lock_guard<std::mutex> g(lock_);
          listeners = e->listeners;
        }
        for (CatalogListener* l : listeners) {
          bool still = false;
          {
            std::lock_guard<std::mutex> g(lock_);
            // Asked again before each call, since an earlier listener may have removed this one,
            // which may no longer exist.
            still = std::find(e->listeners.begin(), e->listeners.end(), l) != e->listeners.end();
          }
          if (still) l->catalogChanged(catalogId, changes);
        }
      },
      false);
}

// An unknown number gives no mutex, and the object then locks nothing. The mutex is recursive, so
// a method holding the lock may call another that takes it.
CatalogLock::CatalogLock(int32_t catalogId) : mutex_(CatalogHub::instance().lockOf(catalogId)) {
  if (mutex_) mutex_->lock();
}

CatalogLock::~CatalogLock() {
  if (mutex_) mutex_->unlock();
}

}  // namespace qcore
