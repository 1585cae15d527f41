#pragma once
// Servers. A server is addressed by a name in the user's settings, which
// says where its storage is (in this version, a folder of catalog files on
// this machine: LocalFolderServer). Connecting checks the login; a server
// connection is shared by the windows that use it and counted.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qcore/pg/pg_connection.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/status.h"

class CQuorvelSession;
class CSuperCollection;
class CServer;

class CServerCatalog {
 public:
  CServerCatalog(CServer* server, qcore::ServerCatalogInfo info) : server_(server), info_(std::move(info)) {}
  const std::string& getName() const { return info_.name; }
  int32_t getID() const { return info_.id; }
  long getIsDamaged() const { return info_.damaged ? 1 : 0; }
  CServer* peekCServer() const { return server_; }

 private:
  CServer* server_;
  qcore::ServerCatalogInfo info_;
};

class CServerCatalogs {
 public:
  explicit CServerCatalogs(CServer* server);
  long countServerCatalog() const { return static_cast<long>(catalogs_.size()); }
  const CServerCatalog* getServerCatalog(long index) const;
  const CServerCatalog* getServerCatalog(const std::string& name) const;
  const CServerCatalog* getServerCatalogByID1(int32_t id) const;
  CServer* peekCServer() const { return server_; }

 private:
  CServer* server_;
  std::vector<CServerCatalog> catalogs_;
};

class CServer {
 public:
  // Where a server name leads: the folder of a local server (kept in the
  // user's settings).
  static long setServerLocation(const char* name, const char* folder);
  // Where a server name leads for a PostgreSQL server: its kind, host or
  // socket folder, port, database and sslmode (the user's settings).
  static long setPgServer(const std::string& name, const qcore::PgServerSettings& server);
  static std::string getServerLocation(const char* name);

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
};
