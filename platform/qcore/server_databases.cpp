// A server's catalogs as an administrator handles them.

#include "platform/qcore/server_databases.h"

#include <filesystem>

#include <functional>
#include <memory>

#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/server.h"

namespace qcore {

namespace {

// Null for any number but 1 and 2, which getOption and setOption turn into InvalidArgument before
// they open a catalog.
const char* optionKey(long which) {
  return which == 1 ? kSettingServerOpenForUsers : which == 2 ? kSettingServerWritableForUsers : nullptr;
}

}  // namespace

// Through the hub: the file may be open in this process already.
Status withServerCatalog(const std::string& path, const std::function<Status(Catalog&)>& work) {
  // The hub's open gives a hold that must be released once. A failed open returns here with
  // nothing to release; past this line each path runs down to the release.
  int32_t id = 0;
  QCORE_TRY(CatalogHub::instance().open(path, {}, &id));
  Catalog* c = CatalogHub::instance().catalog(id);
  Status st = c ? work(*c) : fail(Error::NotFound, "the catalog \"" + path + "\" closed");
  CatalogHub::instance().release(id);
  return st;
}

bool qcServerCatalogOpenForUsers(const std::string& path) {
  bool open = true;
  (void)withServerCatalog(path, [&](Catalog& c) {
    // A catalog that never stored the setting counts as open, and only the exact text "0" closes
    // it.
    open = c.setting(kSettingServerOpenForUsers).value_or("1") != "0";
    return Status::ok();
  });
  return open;
}

}  // namespace qcore

using qcore::Error;
using qcore::Status;
using qcore::fail;

IServerDatabases::IServerDatabases(CServer* server) : m_server(server) {
  if (m_server) m_server->AddRef();
}

IServerDatabases::~IServerDatabases() {
  if (m_server) m_server->Release();
}

// Asks the storage for its list at each call, so an ID is matched against the catalogs of the
// moment. The name is left alone when nothing matches.
Status IServerDatabases::nameOf(int32_t id, std::string* name) const {
  if (!m_server) return fail(Error::NotFound, "no server connection");
  for (const qcore::ServerCatalogInfo& info : m_server->store().catalogs())
    if (info.id == id) {
      *name = info.name;
      return Status::ok();
    }
  return fail(Error::NotFound, "the server has no catalog of ID " + std::to_string(id));
}

// Two IDs are in play: `id` is the server's number for the catalog, while `open` is the hub's
// number for the opened one and is what the hub's calls and the lock take.
Status IServerDatabases::withCatalog(int32_t id, const std::function<Status(qcore::Catalog&)>& work) const {
  std::string name;
  QCORE_TRY(nameOf(id, &name));
  int32_t open = 0;
  QCORE_TRY(m_server->store().openCatalog(name, &open));
  qcore::Catalog* c = qcore::CatalogHub::instance().catalog(open);
  // Stands as the result if the hub no longer has the catalog; otherwise the work's status
  // replaces it.
  Status st = fail(Error::NotFound, "the catalog \"" + name + "\" closed");
  if (c) {
    // Scoped to this block so that the lock is gone before the release below gives up the hold on
    // the catalog.
    qcore::CatalogLock lock(open);
    st = work(*c);
  }
  qcore::CatalogHub::instance().release(open);
  return st;
}

Status IServerDatabases::createDatabase(int32_t* id) {
  if (!m_server) return fail(Error::NotFound, "no server connection");
  if (!m_server->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may make server catalogs");
  std::string name = qcore::kNewServerCatalogName;
  // Tries names against a freshly read list each round. With "New Catalog" and "New Catalog 2"
  // taken, the first two rounds move on to " 2" and " 3", and the third finds "New Catalog 3" free
  // and stops. The upper bound keeps the search finite.
  for (int n = 2; n < 10000; ++n) {
    const CServerCatalogs catalogs = m_server->getServerCatalogs();
    if (!catalogs.getServerCatalog(name)) break;
    name = std::string(qcore::kNewServerCatalogName) + " " + std::to_string(n);
  }
  QCORE_TRY(m_server->newServerCatalog(name));
  // Making the catalog returns no ID, so the list is read again and the new entry found by its
  // name.
  const CServerCatalogs catalogs = m_server->getServerCatalogs();
  const CServerCatalog* made = catalogs.getServerCatalog(name);
  if (!made) return fail(Error::NotFound, "the new catalog \"" + name + "\" is not on the server");
  // The caller may pass null when the ID doesn't matter.
  if (id) *id = made->getID();
  return Status::ok();
}

Status IServerDatabases::addDatabase(const std::string& file, int32_t* id) {
  if (!m_server) return fail(Error::NotFound, "no server connection");
  if (!m_server->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may add server catalogs");
  // Drops the folder and the last extension only: "/a/Trip.old.cat" gives "Trip.old". A path that
  // ends in a slash has no stem and is refused below.
  const std::string base = std::filesystem::path(file).stem().string();
  if (base.empty()) return fail(Error::InvalidArgument, "\"" + file + "\" names no catalog file");
  std::string name = base;
  // The same search as in createDatabase, with the file's own name as the base: "Trip", then "Trip
  // 2", "Trip 3".
  for (int n = 2; n < 10000; ++n) {
    const CServerCatalogs catalogs = m_server->getServerCatalogs();
    if (!catalogs.getServerCatalog(name)) break;
    name = base + " " + std::to_string(n);
  }
  QCORE_TRY(m_server->store().addCatalogFile(file, name, nullptr));
  const CServerCatalogs catalogs = m_server->getServerCatalogs();
  const CServerCatalog* added = catalogs.getServerCatalog(name);
  if (!added) return fail(Error::NotFound, "the added catalog \"" + name + "\" is not on the server");
  if (id) *id = added->getID();
  return Status::ok();
}

Status IServerDatabases::prepareDatabase(int32_t id) {
  if (!m_server) return fail(Error::NotFound, "no server connection");
  if (!m_server->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may change server catalogs");
  // A server writes its own pages; a catalog file takes its journal in.
  return withCatalog(id, [](qcore::Catalog& c) {
    // In SQLite this checkpoint copies the write-ahead log into the database file and cuts the log
    // to zero length. A catalog whose connection has no raw handle has nothing to do here and
    // succeeds.
    return c.db().raw() ? c.db().exec("PRAGMA wal_checkpoint(TRUNCATE)") : Status::ok();
  });
}

// The server removes by name, so the ID is translated first; an unknown ID fails with NotFound
// before anything is removed.
Status IServerDatabases::removeDatabase(int32_t id) {
  std::string name;
  QCORE_TRY(nameOf(id, &name));
  return m_server->removeServerCatalog(name);
}

// Writes the answer only when the catalog could be opened; on failure the caller's value stays as
// it was. An option never stored reads as on.
Status IServerDatabases::getOption(long which, int32_t id, bool* on) const {
  const char* key = qcore::optionKey(which);
  if (!key) return fail(Error::InvalidArgument, "a server catalog has options 1 and 2");
  return withCatalog(id, [&](qcore::Catalog& c) {
    *on = c.setting(key).value_or("1") != "0";
    return Status::ok();
  });
}

Status IServerDatabases::setOption(long which, int32_t id, bool on) {
  const char* key = qcore::optionKey(which);
  if (!key) return fail(Error::InvalidArgument, "a server catalog has options 1 and 2");
  if (!m_server->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may change server catalogs");
  // Stores both states outright, in the "1" and "0" form that getOption and
  // qcServerCatalogOpenForUsers read.
  return withCatalog(id, [&](qcore::Catalog& c) { return c.setSetting(key, on ? "1" : "0"); });
}

Status IServerDatabases::reregisterDatabase(int32_t id) {
  if (!m_server) return fail(Error::NotFound, "no server connection");
  if (!m_server->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may register server catalogs");
  const std::string server = m_server->getName();
  return withCatalog(id, [&](qcore::Catalog& c) -> Status {
    // Checked before the batch, so a catalog that fails the check gets neither setting written.
    QCORE_TRY(c.checkIntegrity());
    // The name and the ID belong together as one registration, so both are written in one batch;
    // if the name can't be stored, the ID isn't attempted.
    return c.batch([&]() -> Status {
      QCORE_TRY(c.setSetting(qcore::kSettingServerName, server));
      return c.setSetting(qcore::kSettingServerCatalogId, std::to_string(id));
    });
  });
}
