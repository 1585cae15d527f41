#include "platform/qcore/activity_monitor.h"

#include <algorithm>
#include <memory>

#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"

using qcore::DatabaseConnection;
using qcore::Error;
using qcore::Status;

CActivityMonitor::~CActivityMonitor() {
  stopWatching();
  if (server_) server_->Release();
}

void CActivityMonitor::stopWatching() {
  if (!watcher_.joinable()) return;
  {
    std::lock_guard g(watchLock_);
    watchStop_ = true;
  }
  watchWake_.notify_all();
  watcher_.join();
  watchStop_ = false;
}

long CActivityMonitor::registerActivityListener(std::shared_ptr<INotifyActivity> listener) {
  stopWatching();
  if (!listener) return 1;
  if (!server_) return 0;
  std::shared_ptr<qcore::IDatabaseActivity> activity = server_->store().activityOfItsOwn();
  if (!activity) return 0;
  watcher_ = std::thread([this, activity, listener] {
    double last = -1;
    std::unique_lock g(watchLock_);
    while (!watchStop_) {
      g.unlock();
      std::vector<DatabaseConnection> list;
      if (activity->connections(&list)) {
        const auto working = std::count_if(list.begin(), list.end(), [](const DatabaseConnection& c) { return c.catalogId != 0; });
        const double now = static_cast<double>(working);
        if (now != last) listener->activityChanged(now);
        last = now;
      }
      g.lock();
      watchWake_.wait_for(g, std::chrono::milliseconds(250), [&] { return watchStop_; });
    }
  });
  return 1;
}

long CActivityMonitor::initialize(CServer* server) {
  if (!server || server_) return 0;
  server->AddRef();
  server_ = server;
  return 1;
}

long CActivityMonitor::hasPermission(int32_t catalogId) const {
  if (!server_) return 0;
  for (const qcore::ServerCatalogInfo& info : server_->store().catalogs())
    if (info.id == catalogId) return server_->getIsAdministrator() || (info.flags & qcore::kServerCatalogShared) ? 1 : 0;
  return 0;
}

Status CActivityMonitor::permitted(int32_t catalogId) const {
  if (!server_) return qcore::fail(Error::InvalidArgument, "the activity monitor has no server");
  if (!hasPermission(catalogId))
    return qcore::fail(Error::AccessDenied, "no catalog " + std::to_string(catalogId) + " of \"" + server_->getName() +
                                                "\" may be watched by \"" + server_->getLoginName() + "\"");
  return Status::ok();
}

Status CActivityMonitor::connectedUsers(int32_t catalogId, std::vector<DatabaseConnection>* out) const {
  out->clear();
  QCORE_TRY(permitted(catalogId));
  std::unique_ptr<qcore::IDatabaseActivity> activity = server_->store().activity();
  if (!activity) return qcore::fail(Error::Storage, "the server lists no connections");
  std::vector<DatabaseConnection> all;
  QCORE_TRY(activity->connections(&all));
  for (DatabaseConnection& c : all)
    if (c.catalogId == catalogId) out->push_back(std::move(c));
  return Status::ok();
}

Status CActivityMonitor::catalogActivity(int32_t catalogId, double* out) const {
  *out = 0;
  std::vector<DatabaseConnection> list;
  QCORE_TRY(connectedUsers(catalogId, &list));
  *out = static_cast<double>(list.size());
  return Status::ok();
}

Status CActivityMonitor::disconnect(int32_t catalogId, int64_t connection) {
  std::vector<DatabaseConnection> list;
  QCORE_TRY(connectedUsers(catalogId, &list));
  if (std::none_of(list.begin(), list.end(), [&](const DatabaseConnection& c) { return c.process == connection; }))
    return qcore::fail(Error::NotFound, "no connection " + std::to_string(connection) + " works on the catalog");
  return server_->store().activity()->disconnect(connection);
}

Status CActivityMonitor::disconnectUser(int32_t catalogId, const std::string& login) {
  std::vector<DatabaseConnection> list;
  QCORE_TRY(connectedUsers(catalogId, &list));
  std::unique_ptr<qcore::IDatabaseActivity> activity = server_->store().activity();
  bool any = false;
  for (const DatabaseConnection& c : list) {
    if (c.login != login) continue;
    any = true;
    QCORE_TRY(activity->disconnect(c.process));
  }
  if (!any) return qcore::fail(Error::NotFound, "\"" + login + "\" has no connection to the catalog");
  return Status::ok();
}
