#pragma once
// A server on PostgreSQL: one database holds the server. Its schema "quorvel"
// keeps the catalog list (ID, name, flags) and the server's settings; each
// catalog is a schema "catalog_<ID>" with its own tables and schema version.
// SQL names are made only from IDs; names travel as parameters.
//
// The server's users are PostgreSQL login roles (SCRAM-SHA-256 passwords),
// members of "quorvel_user"; administrators are members of "quorvel_admin"
// too and may make roles. The server itself refuses what a role may not do:
// users read the catalog list and change the catalogs' rows; only
// administrators make, restore and remove catalogs and users.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qcore/pg/pg_connection.h"
#include "platform/qcore/pg/pg_notices.h"
#include "platform/qcore/server_store.h"

namespace qcore {

class Catalog;

inline constexpr char kPgUserRole[] = "quorvel_user";
inline constexpr char kPgAdminRole[] = "quorvel_admin";

// Writes a new catalog file at `path`, named `name`, with every row of the
// server catalog `source` (whose lock the caller holds); a file already there
// is kept, and a failed copy leaves no file.
Status pgCopyCatalogToFile(Catalog& source, const std::string& name, const std::string& path);

class PgServerStore : public ServerStore {
 public:
  explicit PgServerStore(PgServerSettings server);
  ~PgServerStore() override;

  // Makes a database ready as a server, as its owner (who may make roles):
  // the two group roles, the schema of the catalog list and the first
  // administrator. Running it again on a ready server changes nothing but
  // adds that administrator if missing.
  static Status setUp(const PgServerSettings& server, const PgLogin& owner, const std::string& adminLogin,
                      std::string_view adminPassword);
  // As setUp, on the database of `server` made first (by `owner`, through
  // the database "postgres") when the server has none of that name.
  static Status makeServer(const PgServerSettings& server, const PgLogin& owner, const std::string& adminLogin,
                           std::string_view adminPassword);

  Status login(const std::string& login, std::string_view password, ServerLogin* out) override;
  Status changePassword(const std::string& login, std::string_view oldPassword, std::string_view newPassword) override;
  std::vector<ServerCatalogInfo> catalogs() override;
  // A server catalog has no file: this fails.
  Status catalogPath(const std::string& name, std::string* path) override;
  Status createCatalog(const std::string& name, std::string* path) override;
  // Restores a catalog file as the server catalog of a new name: every row
  // of the file comes over in one transaction, or nothing does.
  Status addCatalogFile(const std::string& source, const std::string& name, std::string* path) override;
  Status removeCatalog(const std::string& name) override;
  // Writes a new catalog file at `path` with every row of the server's
  // catalog of a name: a catalog that opens anywhere. A file there is kept.
  Status backupCatalog(const std::string& name, const std::string& path);
  bool reachable() override;
  Status openCatalog(const std::string& name, int32_t* catalogId) override;
  Status setCatalogFlags(const std::string& name, uint32_t flags) override;
  Status addUser(const std::string& login, std::string_view password, bool isAdmin) override;
  std::unique_ptr<IDatabaseActivity> activity() override;
  std::unique_ptr<IDatabaseActivity> activityOfItsOwn() override;
  std::string kind() const override { return "postgresql"; }
  // The PostgreSQL server's version.
  std::string version() override;
  Status removeUser(const std::string& login) override;
  // Members of "quorvel_user" that log in.
  Status userLogins(std::vector<std::string>* out) override;
  Status setUserPassword(const std::string& login, std::string_view password) override;
  // PostgreSQL's limit on role names.
  size_t longestLogin() const override { return 63; }
  // The table quorvel.accounts: users read it, administrators change it;
  // every change is announced on the channel "quorvel_accounts".
  Status openAccounts(std::unique_ptr<AccountsOpen>* out) override;
  Status watchAccounts(std::function<void(const AccountChange&)> heard) override;

  // The location of the catalog of an ID, as CatalogHub keys it: the
  // server, the login and the ID.
  std::string location(int32_t id) const;
  // A new connection of the logged-in user, named for the activity list,
  // its search path on the catalog of `id` (0: none).
  Status connectCatalog(int32_t id, std::unique_ptr<PgConnection>* out) const;
  PgConnection* control() const { return control_.get(); }

 private:
  Status idOfName(const std::string& name, int32_t* id);
  // Fails when the name is empty or a catalog of the server has it already.
  Status newCatalogEntry(const std::string& name);

  PgServerSettings server_;
  PgLogin login_;  // kept in memory only, for the catalogs' connections
  std::unique_ptr<PgConnection> control_;
  std::unique_ptr<PgNoticeListener> notices_;
  std::unique_ptr<AccountTable> accounts_;
  class AccountWatch;
  std::unique_ptr<AccountWatch> accountWatch_;
};

// The SQL name of the schema of a catalog ID.
std::string pgCatalogSchema(int32_t id);

}  // namespace qcore
