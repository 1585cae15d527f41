#pragma once
// IServerDatabases: an administrator's hold on the catalogs of a server
// connection. It makes and removes server catalogs, finds them by their ID,
// and keeps two options of each in the catalog's own settings:
//   option 1  users may open the catalog ("server-open-for-users", default on);
//   option 2  users may change it ("server-writable-for-users", default on;
//             only while option 1 is on).
// A user who is not an administrator does not open a catalog whose option 1
// is off (CServer::openServerCatalog).

#include <cstdint>
#include <functional>
#include <string>

#include "platform/qcore/status.h"

class CServer;

namespace qcore {
class Catalog;

inline constexpr char kSettingServerOpenForUsers[] = "server-open-for-users";
inline constexpr char kSettingServerWritableForUsers[] = "server-writable-for-users";
inline constexpr char kSettingServerName[] = "server-name";
inline constexpr char kSettingServerCatalogId[] = "server-catalog-id";
// The name of a new catalog: this, then with " 2", " 3" … while taken.
inline constexpr char kNewServerCatalogName[] = "New Catalog";

// Whether a server catalog file lets users open it (option 1); true when
// the file cannot tell.
bool qcServerCatalogOpenForUsers(const std::string& path);

class Catalog;
// Runs `work` on the catalog file of `path`, shared with this process's
// other holders of it.
Status withServerCatalog(const std::string& path, const std::function<Status(Catalog&)>& work);

}  // namespace qcore

class IServerDatabases {
 public:
  // Holds a reference to the connection.
  explicit IServerDatabases(CServer* server);
  ~IServerDatabases();
  IServerDatabases(const IServerDatabases&) = delete;
  IServerDatabases& operator=(const IServerDatabases&) = delete;

  // The first creating operation: a new, empty catalog under the first free
  // name; its ID. Administrators only.
  qcore::Status createDatabase(int32_t* id);
  // The second creating operation: a copy of an existing catalog file joins
  // the server under the file's name (" 2", " 3" … while taken); its ID.
  // Administrators only.
  qcore::Status addDatabase(const std::string& file, int32_t* id);
  // Readies the catalog's file before it is closed to users: every change
  // written into the file itself (what IRemoteDatabase::Prepare does for an
  // open one). Administrators only.
  qcore::Status prepareDatabase(int32_t id);
  qcore::Status removeDatabase(int32_t id);
  qcore::Status nameOf(int32_t id, std::string* name) const;
  // Option 1 or 2 of the catalog of `id`.
  qcore::Status getOption(long which, int32_t id, bool* on) const;
  qcore::Status setOption(long which, int32_t id, bool on);
  // Registers the catalog of `id` on the server again: its file is checked
  // in full and it records the server and its ID there ("server-name",
  // "server-catalog-id"). Administrators only.
  qcore::Status reregisterDatabase(int32_t id);

 private:
  // Runs `work` on the server's catalog of `id`, shared with this process's
  // other holders of it.
  qcore::Status withCatalog(int32_t id, const std::function<qcore::Status(qcore::Catalog&)>& work) const;
  CServer* m_server;
};
