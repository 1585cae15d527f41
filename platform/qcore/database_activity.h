#pragma once
// IDatabaseActivity: who is connected to a server's catalogs. On a
// PostgreSQL server it reads the server's activity list and an administrator
// ends a connection there; a folder of catalog files has no connections of
// others to show, so it lists this process's own.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

struct DatabaseConnection {
  int64_t process = 0;    // the server's process of the connection, or this process
  std::string login;
  std::string host;       // the client's machine
  int32_t catalogId = 0;  // the server catalog it works on; 0 for none
  bool active = false;    // running a statement now
  bool isAdmin = false;   // the login is an administrator of the server
};

class IDatabaseActivity {
 public:
  virtual ~IDatabaseActivity() = default;
  virtual Status connections(std::vector<DatabaseConnection>* out) = 0;
  // Ends a connection; an administrator's job.
  virtual Status disconnect(int64_t process) = 0;
};

// The message a client gets when an administrator ended its connection.
inline constexpr char kDisconnectedByAdministrator[] = "disconnected by the server's administrator";
// The message a client gets when its connection to the server went otherwise
// (the server stopped or crashed, the network failed).
inline constexpr char kConnectionLost[] = "the connection to the server was lost";

}  // namespace qcore
