#pragma once
// Servers. A server is addressed by a name in the user's settings, which
// says where its storage is (in this version, a folder of catalog files on
// this machine: LocalFolderServer). Connecting checks the login; a server
// connection is shared by the windows that use it and counted.

#include <atomic>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/guid.h"
#include "platform/qcore/pg/pg_connection.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/status.h"

class CQuorvelSession;
class CSuperCollection;
class CServer;

class CCatalogCollection;
class CPack;
class CServerCatalogs;

namespace qcore {
// A count of references that a copy does not take along: a copy starts as a
// new object of its own.
struct CopyFreshCount {
  CopyFreshCount() = default;
  CopyFreshCount(const CopyFreshCount&) {}
  CopyFreshCount& operator=(const CopyFreshCount&) { return *this; }
  std::atomic<long> n{1};
};
}  // namespace qcore

// One catalog of a server's list. The entries a list holds are plain values;
// an entry handed out on its own (CServerCatalogs::handOut) is counted and
// holds a reference on its list.
class CServerCatalog {
 public:
  CServerCatalog(CServer* server, qcore::ServerCatalogInfo info) : server_(server), info_(std::move(info)) {}
  CServerCatalog(const CServerCatalog& other) : server_(other.server_), info_(other.info_) {}
  ~CServerCatalog();
  const std::string& getName() const { return info_.name; }
  int32_t getID() const { return info_.id; }
  long getIsDamaged() const { return info_.damaged ? 1 : 0; }
  CServer* peekCServer() const { return server_; }

  void AddRef() { ++refs_.n; }
  void Release() {
    if (--refs_.n == 0) delete this;
  }
  // The list the entry was handed out of (lent; null for a plain value).
  CServerCatalogs* getParent() const { return parent_; }
  // The session of the entry's server (lent).
  CQuorvelSession* getQuorvelSession() const;
  long getIsShared() const { return (info_.flags & qcore::kServerCatalogShared) ? 1 : 0; }
  long getIsPublishedToInternet() const { return (info_.flags & qcore::kServerCatalogPublished) ? 1 : 0; }
  // The flags, kept by the server's storage.
  qcore::Status setIsShared(long on);
  qcore::Status setIsPublishedToInternet(long on);
  // Opens the catalog into a new collection of the server's session (one
  // reference for the caller): the records a find query selects, or all of
  // them when the query is null or empty.
  qcore::Status open(const char* query, CCatalogCollection** out);
  bool equals(const CServerCatalog* other) const;
  long hashCode() const { return info_.id; }

 private:
  friend class CServerCatalogs;
  qcore::Status setFlag(uint32_t flag, long on);

  CServer* server_;
  qcore::ServerCatalogInfo info_;
  CServerCatalogs* parent_ = nullptr;
  qcore::CopyFreshCount refs_;
};

// A server's catalogs as they were when the list was read. A list made by
// CServer::newServerCatalogs is counted, holds a reference on its server and
// changes the server's catalogs; it reads them anew after every change.
class CServerCatalogs {
 public:
  explicit CServerCatalogs(CServer* server);
  CServerCatalogs(const CServerCatalogs& other) : server_(other.server_), catalogs_(other.catalogs_) {}
  // Takes the other list's server and entries; a counted list keeps its own
  // count and moves its reference to the new server.
  CServerCatalogs& operator=(const CServerCatalogs& other);
  ~CServerCatalogs();
  long countServerCatalog() const { return static_cast<long>(catalogs_.size()); }
  const CServerCatalog* getServerCatalog(long index) const;
  const CServerCatalog* getServerCatalog(const std::string& name) const;
  const CServerCatalog* getServerCatalogByID1(int32_t id) const;
  CServer* peekCServer() const { return server_; }

  void AddRef() { ++refs_.n; }
  void Release() {
    if (--refs_.n == 0) delete this;
  }
  CServer* getParent() const { return server_; }
  CQuorvelSession* getQuorvelSession() const;
  bool equals(const CServerCatalogs* other) const { return other && other->server_ == server_; }
  long hashCode() const { return static_cast<long>(reinterpret_cast<uintptr_t>(server_) >> 4); }

  // The entries, each handed out with one reference; a lookup that finds
  // nothing fails with NotFound. A catalog reference pack names the
  // catalog by its server ID ('scid') or its name ('name', 16-bit text),
  // and may name its server ('srvr'), which must be this one.
  qcore::Status getServerCatalog(long index, CServerCatalog** out);
  qcore::Status getServerCatalog(const std::string& name, CServerCatalog** out);
  qcore::Status getServerCatalog(const CPack& reference, CServerCatalog** out);
  qcore::Status getServerCatalogByID1(int32_t id, CServerCatalog** out);
  // Changes of the server's catalogs, an administrator's: a catalog file
  // joins the server under its file's name; a new empty catalog; a catalog
  // restored from a copy of its file under a name (a new catalog given a
  // file is made that way too). `kind`, the catalog format, is passed on for
  // servers that keep more than one; the stores of this version keep one.
  qcore::Status addServerCatalog(const std::string& file, const GUID& kind, CServerCatalog** out);
  qcore::Status newServerCatalog(const std::string& name, const std::string& file, const GUID& kind,
                                 CServerCatalog** out);
  qcore::Status restoreServerCatalog(const std::string& name, const std::string& file, const GUID& kind,
                                     CServerCatalog** out);
  qcore::Status removeServerCatalog(long index);
  qcore::Status removeServerCatalog1(const std::string& name);
  qcore::Status removeServerCatalogByID(int32_t id);

 private:
  friend class CServer;
  void reread();
  qcore::Status handOut(const CServerCatalog* entry, const std::string& what, CServerCatalog** out);

  CServer* server_;
  std::vector<CServerCatalog> catalogs_;
  bool counted_ = false;
  qcore::CopyFreshCount refs_;
};

class CServer {
 public:
  // Where a server name leads: the folder of a local server (kept in the
  // user's settings).
  static long setServerLocation(const char* name, const char* folder);
  // Where a server name leads for a PostgreSQL server: its kind, host or
  // socket folder, port, database and sslmode (the user's settings).
  static long setPgServer(const std::string& name, const qcore::PgServerSettings& server);
  // The PostgreSQL settings of a server name; false when the name leads to
  // no PostgreSQL server.
  static bool getPgServer(const std::string& name, qcore::PgServerSettings* server);
  static std::string getServerLocation(const char* name);
  // The asset folders the settings of a server name offer for choosing its
  // files: labels and folders this machine reaches, one "label\tfolder" a line.
  static long setAssetFolders(const std::string& name, const std::vector<std::pair<std::string, std::string>>& folders);
  static std::vector<std::pair<std::string, std::string>> getAssetFolders(const std::string& name);

  // Connects to the server of a name with a login; a wrong password fails
  // with AccessDenied and says so. The connection comes with one reference.
  static qcore::Status connectToServer(const std::string& name, const std::string& login, std::string_view password,
                                       CServer** out);
  // The same with a storage the caller made (another backend, tests).
  static qcore::Status connectToStore(const std::string& name, std::unique_ptr<qcore::ServerStore> store,
                                      const std::string& login, std::string_view password, CServer** out);

  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }

  const std::string& getName() const { return name_; }
  const std::string& getLoginName() const { return login_.login; }
  long getIsAdministrator() const { return login_.isAdmin ? 1 : 0; }
  long getIsEnterpriseServer() const { return 0; }
  // The server's catalogs as they are now.
  CServerCatalogs getServerCatalogs();
  // The same as a counted list (one reference for the caller).
  CServerCatalogs* newServerCatalogs();
  // The session of the server's own (lent): the one a connection made from
  // a plug-in works in, and the parent of the server.
  CQuorvelSession* getQuorvelSession();
  CQuorvelSession* getParent() { return getQuorvelSession(); }
  bool equals(const CServer* other) const { return other == this; }
  long hashCode() const { return static_cast<long>(reinterpret_cast<uintptr_t>(this) >> 4); }
  // A message to the server with its data block, and the reply block (the
  // messages ServerStore::message answers).
  qcore::Status sendMessage(const std::string& message, std::span<const uint8_t> data, std::vector<uint8_t>* reply);
  // A new empty collection of the session on this server (the caller releases it).
  CSuperCollection* getEmptySuperCollection(CQuorvelSession* session);
  // Opens a server catalog into a collection of a session on this server.
  qcore::Status openServerCatalog(const std::string& name, CSuperCollection* collection, int32_t* catalogId);
  qcore::Status newServerCatalog(const std::string& name);
  qcore::Status removeServerCatalog(const std::string& name);
  qcore::Status changePassword(std::string_view oldPassword, std::string_view newPassword);
  // 0 once the connection manager found the server's storage gone.
  long getIsConnected() const { return lost_ ? 0 : 1; }
  // Asks the storage whether it still answers (the connection manager's look).
  void checkConnection() { lost_ = !store_->reachable(); }

  qcore::ServerStore& store() { return *store_; }

 private:
  CServer(std::string name, std::unique_ptr<qcore::ServerStore> store, qcore::ServerLogin login);
  ~CServer();

  std::atomic<long> refs_{1};
  std::string name_;
  std::unique_ptr<qcore::ServerStore> store_;
  qcore::ServerLogin login_;
  std::atomic<bool> lost_{false};
  std::mutex sessionLock_;
  CQuorvelSession* session_ = nullptr;  // counted; its server is this one, uncounted
};
