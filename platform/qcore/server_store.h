#pragma once
// The storage behind a server: who may log in, and the server's catalogs.
// A server is a folder of catalog files on this machine (LocalFolderServer)
// or a PostgreSQL database (PgServerStore, pg/pg_server_store.h).

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qcore/database_activity.h"
#include "platform/qcore/server_accounts.h"
#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

struct ServerLogin {
  std::string login;
  bool isAdmin = false;
};

// The flags of a server catalog.
inline constexpr uint32_t kServerCatalogShared = 1;     // other users see it
inline constexpr uint32_t kServerCatalogPublished = 2;  // published to the internet

// Where a catalog file keeps its flags (its settings).
inline constexpr char kSettingServerCatalogFlags[] = "server-catalog-flags";

struct ServerCatalogInfo {
  int32_t id = 0;        // stable while the catalog is on the server
  std::string name;
  bool damaged = false;  // the file is there but is not a catalog that opens
  uint32_t flags = 0;
};

class ServerStore {
 public:
  virtual ~ServerStore() = default;
  // Checks a login; a wrong password or an unknown login fails with AccessDenied.
  virtual Status login(const std::string& login, std::string_view password, ServerLogin* out) = 0;
  virtual Status changePassword(const std::string& login, std::string_view oldPassword,
                                std::string_view newPassword) = 0;
  virtual std::vector<ServerCatalogInfo> catalogs() = 0;
  // Where the catalog of a name can be opened on this machine.
  virtual Status catalogPath(const std::string& name, std::string* path) = 0;
  virtual Status createCatalog(const std::string& name, std::string* path) = 0;
  // Takes a copy of a catalog file as the server's catalog of a new name;
  // the file must open as a catalog, and a taken name is refused.
  virtual Status addCatalogFile(const std::string& source, const std::string& name, std::string* path) = 0;
  virtual Status removeCatalog(const std::string& name) = 0;
  // Whether the storage still answers.
  virtual bool reachable() { return true; }
  // Opens the server's catalog of a name through CatalogHub, shared with
  // this process's other holders of it; each success needs one release.
  virtual Status openCatalog(const std::string& name, int32_t* catalogId);
  // The shared and published flags of a catalog.
  virtual Status setCatalogFlags(const std::string& name, uint32_t flags);
  // Who is connected to the server's catalogs.
  virtual std::unique_ptr<IDatabaseActivity> activity() = 0;
  // The same for another thread: on a connection of its own where the
  // storage has connections (null when it cannot be made).
  virtual std::unique_ptr<IDatabaseActivity> activityOfItsOwn() { return activity(); }
  // What kind of storage this is ("folder", "postgresql") and its version.
  virtual std::string kind() const = 0;
  virtual std::string version() = 0;

  // A message to the server, with its data block, and the reply block. A
  // server answers a fixed set and refuses every other message, running
  // nothing of it:
  //   "ServerInfo"  a pack of the server's name ('name'), kind ('kind') and
  //                 version ('vers'), 16-bit texts.
  Status message(const std::string& serverName, const std::string& message, std::span<const uint8_t> data,
                 std::vector<uint8_t>* reply);
  // Adds a user to the server (an administrator's job).
  virtual Status addUser(const std::string& login, std::string_view password, bool isAdmin) = 0;

  // The administration of the server's users, an administrator's; the
  // storage refuses what the login may not do where it knows its logins.
  // The logins of the server's users, in the order of their names.
  virtual Status userLogins(std::vector<std::string>* out) = 0;
  virtual Status removeUser(const std::string& login) = 0;
  // A new password of a user, set by an administrator.
  virtual Status setUserPassword(const std::string& login, std::string_view password) = 0;
  // The longest login the server takes, in bytes (0: no limit).
  virtual size_t longestLogin() const { return 0; }
  // The packs of the server's users, roles, user fields and client groups,
  // open while the holder lives. The folder server's stay open for no
  // longer: its user list is a catalog file that one holder opens at a time.
  virtual Status openAccounts(std::unique_ptr<AccountsOpen>* out) = 0;
  // Hears the changes other clients of the server make to them, on a thread
  // of the store's own (none ends it; while it hears, another hearer is not
  // taken); a store without other clients hears none.
  virtual Status watchAccounts(std::function<void(const AccountChange&)> heard) {
    static_cast<void>(heard);
    return Status::ok();
  }
};

// A folder of catalog files: every "*.ccf" of the folder is a server catalog
// (named after the file), and the users of the server live in the folder's
// "Server Users.qsu", a catalog of its own that holds only users (passwords
// as salted hashes).
class LocalFolderServer : public ServerStore {
 public:
  explicit LocalFolderServer(std::string folder);
  // Makes the folder of a new server with its first administrator.
  static Status create(const std::string& folder, const std::string& adminLogin, std::string_view adminPassword);
  // Adds a user to a server (an administrator's job).
  Status addUser(const std::string& login, std::string_view password, bool isAdmin) override;

  Status login(const std::string& login, std::string_view password, ServerLogin* out) override;
  Status changePassword(const std::string& login, std::string_view oldPassword, std::string_view newPassword) override;
  std::vector<ServerCatalogInfo> catalogs() override;
  Status catalogPath(const std::string& name, std::string* path) override;
  Status createCatalog(const std::string& name, std::string* path) override;
  Status addCatalogFile(const std::string& source, const std::string& name, std::string* path) override;
  Status removeCatalog(const std::string& name) override;
  // The folder and its user list are still there.
  bool reachable() override;
  // This process's own hold on the folder's catalogs.
  std::unique_ptr<IDatabaseActivity> activity() override;
  std::string kind() const override { return "folder"; }
  // The catalog schema its catalogs are written in.
  std::string version() override;

  Status userLogins(std::vector<std::string>* out) override;
  Status removeUser(const std::string& login) override;
  Status setUserPassword(const std::string& login, std::string_view password) override;
  // Kept in the folder's user list.
  Status openAccounts(std::unique_ptr<AccountsOpen>* out) override;

  const std::string& folder() const { return folder_; }
  ~LocalFolderServer() override;

 private:
  std::string usersPath() const;
  Status checkName(const std::string& name) const;

  std::string folder_;
};

}  // namespace qcore
