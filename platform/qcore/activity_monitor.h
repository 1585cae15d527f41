#pragma once
// Who works on the catalogs of a server: the connections of each server
// catalog, how busy it is, and the end of connections by an administrator.
// A monitor is bound to one server connection, whose user it watches as.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/qcore/database_activity.h"
#include "platform/qcore/status.h"

class CServer;

// Hears the activity of a server: the number of connections working on its
// catalogs, each time it changed (and once at the start).
class INotifyActivity {
 public:
  virtual ~INotifyActivity() = default;
  virtual void activityChanged(double value) = 0;
};

class CActivityMonitor {
 public:
  CActivityMonitor() = default;
  CActivityMonitor(const CActivityMonitor&) = delete;
  CActivityMonitor& operator=(const CActivityMonitor&) = delete;

  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }
  // Binds the monitor to a server (a reference of its own); 0 without one
  // or when it is bound already.
  long initialize(CServer* server);
  // The monitor's server (lent), null before initialize.
  CServer* getServer() const { return server_; }

  // Whether the user may watch the server catalog of an ID: a catalog of the
  // server that is shared, or any of them for an administrator.
  long hasPermission(int32_t catalogId) const;
  // The same as a status: AccessDenied, naming the catalog, the server and
  // the user, when the user may not.
  qcore::Status permitted(int32_t catalogId) const;
  // The connections working on the catalog, in the server's order.
  qcore::Status connectedUsers(int32_t catalogId, std::vector<qcore::DatabaseConnection>* out) const;
  // How busy the catalog is: the number of connections working on it.
  qcore::Status catalogActivity(int32_t catalogId, double* out) const;
  // Ends one connection of the catalog; one that works on another catalog
  // is not ended. The server refuses it unless the user is an administrator.
  qcore::Status disconnect(int32_t catalogId, int64_t connection);
  // Ends every connection of a login to the catalog; a login without one
  // fails with NotFound.
  qcore::Status disconnectUser(int32_t catalogId, const std::string& login);

  // Watches the server's activity for a listener (none ends the watch): a
  // thread of the monitor's own, on a connection of its own, reads it every
  // quarter second and tells the listener of each change, one at a time. A
  // new listener takes the place of the last one, which hears nothing more
  // once this returns. 0 before initialize or when the server lists no
  // connections.
  long registerActivityListener(std::shared_ptr<INotifyActivity> listener);

 private:
  ~CActivityMonitor();
  void stopWatching();

  std::mutex watchLock_;
  std::condition_variable watchWake_;
  bool watchStop_ = false;
  std::thread watcher_;

  std::atomic<long> refs_{1};
  CServer* server_ = nullptr;
};
