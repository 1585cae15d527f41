#pragma once
// The catalogs this process has open, each by its location: a file's path,
// or a server and the catalog's ID there. A catalog is opened once and shared
// by every collection that holds it; each open catalog has a catalog ID of this
// process. Committed changes of a catalog reach every listener of it on the
// main thread (changes made on another thread are handed over through the main
// thread's action queue), so a change made through one collection is seen by
// every other collection on the same catalog. Closing a catalog tells every
// listener before the catalog goes.
//
// A catalog is used by one thread at a time: hold its lock (CatalogLock) while
// working with it from a thread other than the main thread, and on the main
// thread wherever a worker may be using it meanwhile (a cataloging run). The
// record objects of a collection take the lock themselves.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/qcore/catalog.h"

namespace qcore {

class CatalogListener {
 public:
  virtual ~CatalogListener() = default;
  virtual void catalogChanged(int32_t catalogId, const std::vector<CatalogChange>& changes) = 0;
  // The catalog is about to close; it is still usable during the call.
  virtual void catalogClosing(int32_t catalogId) = 0;
};

class CatalogHub {
 public:
  static CatalogHub& instance();

  // Opens the catalog at the path, or shares it when it is open already (the
  // same ID again). Each successful open or create needs one release.
  Status open(const std::string& path, const CatalogOpenOptions& options, int32_t* catalogId);
  Status create(const std::string& path, const std::string& name, int32_t* catalogId);
  // Opens the catalog of a location (a file's path, or a server's catalog:
  // see ServerStore) with `opener`, or shares it when that location is open
  // already. Each successful open needs one release.
  using Opener = std::function<Status(std::unique_ptr<Catalog>*)>;
  Status openAt(const std::string& location, const Opener& opener, int32_t* catalogId);
  // Another hold on an open catalog; false for an unknown ID.
  bool retain(int32_t catalogId);
  // Gives a hold back; the last one closes the catalog (listeners are told).
  void release(int32_t catalogId);
  // Closes the catalog whatever holds it: every listener is told first, then
  // the catalog goes and later uses of the ID fail.
  Status close(int32_t catalogId);
  // Closes every catalog (module end).
  void closeAll();

  // The open catalog of an ID; null when there is none.
  Catalog* catalog(int32_t catalogId) const;
  std::recursive_mutex* lockOf(int32_t catalogId) const;
  int32_t idOfPath(const std::string& path) const;
  // The ID of an open catalog by the object itself (0 for one the hub does
  // not hold): no path to make normal, so fit for every read of a tree.
  int32_t idOf(const Catalog* catalog) const;
  int32_t idOfLocation(const std::string& location) const;
  // The location of an open catalog (a file's normal path, or a server
  // catalog's location); empty for an unknown ID. Safe on any thread.
  std::string locationOf(int32_t catalogId) const;
  // Hands changes that another program committed to the catalog's listeners
  // on the main thread, as if made here.
  void deliverChanges(int32_t catalogId, const std::vector<CatalogChange>& changes) { deliver(catalogId, changes); }
  std::vector<int32_t> openIds() const;

  void addListener(int32_t catalogId, CatalogListener* listener);
  void removeListener(int32_t catalogId, CatalogListener* listener);

 private:
  struct Entry;
  CatalogHub() = default;
  Status adopt(std::unique_ptr<Catalog> catalog, std::string location, int32_t* catalogId);
  void deliver(int32_t catalogId, const std::vector<CatalogChange>& changes);
  void closeOnMainThread(int32_t catalogId);
  void closeOnMainThreadAndWait(int32_t catalogId);
  std::shared_ptr<Entry> entry(int32_t catalogId) const;

  mutable std::mutex lock_;
  std::vector<std::shared_ptr<Entry>> entries_;
  int32_t nextId_ = 1;
};

// Holds a catalog's lock for a scope.
class CatalogLock {
 public:
  explicit CatalogLock(int32_t catalogId);
  ~CatalogLock();
  CatalogLock(const CatalogLock&) = delete;
  CatalogLock& operator=(const CatalogLock&) = delete;

 private:
  std::recursive_mutex* mutex_;
};

}  // namespace qcore
