#include "platform/qcore/activity_monitor.h"

#include <algorithm>
#include <memory>

#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"

using qcore::DatabaseConnection;
using qcore::Error;
using qcore::Status;

CActivityMonitor::~CActivityMonitor() {
  if (server_) server_->Release();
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
