#include "platform/qcore/server.h"

#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_object.h"
#include "platform/qcore/connection_manager.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/server_databases.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

using namespace qcore;

// ---- CServerCatalogs

CServerCatalogs::CServerCatalogs(CServer* server) : server_(server) {
  for (ServerCatalogInfo& info : server->store().catalogs()) catalogs_.emplace_back(server, std::move(info));
}

const CServerCatalog* CServerCatalogs::getServerCatalog(long index) const {
  return index >= 0 && index < countServerCatalog() ? &catalogs_[index] : nullptr;
}

const CServerCatalog* CServerCatalogs::getServerCatalog(const std::string& name) const {
  for (const CServerCatalog& c : catalogs_)
    if (c.getName() == name) return &c;
  return nullptr;
}

const CServerCatalog* CServerCatalogs::getServerCatalogByID1(int32_t id) const {
  for (const CServerCatalog& c : catalogs_)
    if (c.getID() == id) return &c;
  return nullptr;
}

// ---- CServer

CServer::CServer(std::string name, std::unique_ptr<qcore::ServerStore> store, qcore::ServerLogin login)
    : name_(std::move(name)), store_(std::move(store)), login_(std::move(login)) {
  CConnectionManager::instance().add(this);
}

CServer::~CServer() { CConnectionManager::instance().remove(this); }

namespace {
std::string locationPath(const char* name) { return std::string("/SRVR/") + name + "/folder"; }
std::string settingPath(const std::string& name, const char* key) { return "/SRVR/" + name + "/" + key; }
constexpr char kPostgresKind[] = "postgresql";
}  // namespace

long CServer::setPgServer(const std::string& name, const PgServerSettings& server) {
  if (name.empty() || server.host.empty() || server.database.empty()) return 0;
  return prefSetText(settingPath(name, "kind"), kPostgresKind) && prefSetText(settingPath(name, "host"), server.host) &&
                 prefSetText(settingPath(name, "port"), std::to_string(server.port)) &&
                 prefSetText(settingPath(name, "database"), server.database) &&
                 prefSetText(settingPath(name, "sslmode"), server.sslmode)
             ? 1
             : 0;
}

long CServer::setServerLocation(const char* name, const char* folder) {
  if (!name || !*name || !folder || !*folder) return 0;
  return prefSetText(locationPath(name), folder);
}

std::string CServer::getServerLocation(const char* name) {
  return name && *name ? prefGetText(locationPath(name), "") : std::string();
}

Status CServer::connectToServer(const std::string& name, const std::string& login, std::string_view password,
                                CServer** out) {
  if (!name.empty() && prefGetText(settingPath(name, "kind"), "") == kPostgresKind) {
    PgServerSettings server;
    server.host = prefGetText(settingPath(name, "host"), "");
    server.port = std::atoi(prefGetText(settingPath(name, "port"), "5432").c_str());
    server.database = prefGetText(settingPath(name, "database"), "quorvel");
    server.sslmode = prefGetText(settingPath(name, "sslmode"), "prefer");
    if (server.host.empty() || server.port <= 0 || server.port > 65535)
      return fail(Error::InvalidArgument, "the server \"" + name + "\" has no host or a wrong port in its settings");
    return connectToStore(name, std::make_unique<PgServerStore>(server), login, password, out);
  }
  std::string folder = getServerLocation(name.c_str());
  if (folder.empty()) return fail(Error::NotFound, "no server \"" + name + "\" is set up");
  return connectToStore(name, std::make_unique<LocalFolderServer>(folder), login, password, out);
}

Status CServer::connectToStore(const std::string& name, std::unique_ptr<ServerStore> store, const std::string& login,
                               std::string_view password, CServer** out) {
  if (!store || !out) return fail(Error::InvalidArgument, "no server storage");
  ServerLogin who;
  Status st = store->login(login, password, &who);
  if (!st) return st.code() == Error::AccessDenied
                      ? fail(Error::AccessDenied, "the server \"" + name + "\" refused the login: wrong user name or password")
                      : st;
  *out = new CServer(name, std::move(store), who);
  return Status::ok();
}

CServerCatalogs CServer::getServerCatalogs() { return CServerCatalogs(this); }

CSuperCollection* CServer::getEmptySuperCollection(CQuorvelSession* session) {
  if (!session || session->getServer() != this) return nullptr;
  return session->newCatalogCollection();
}

Status CServer::openServerCatalog(const std::string& name, CSuperCollection* collection, int32_t* catalogId) {
  if (!collection) return fail(Error::InvalidArgument, "no collection");
  CQuorvelSession* session = collection->peekQuorvelSession();
  if (!session || session->getServer() != this)
    return fail(Error::AccessDenied, "the collection's session is not on the server \"" + name_ + "\"");
  int32_t id = 0;
  QCORE_TRY(store_->openCatalog(name, &id));
  if (!login_.isAdmin) {
    Catalog* c = CatalogHub::instance().catalog(id);
    bool open = true;
    if (c) {
      CatalogLock lock(id);
      open = c->setting(kSettingServerOpenForUsers).value_or("1") != "0";
    }
    if (!open) {
      CatalogHub::instance().release(id);
      return fail(Error::AccessDenied, "the server catalog \"" + name + "\" is closed to users");
    }
  }
  // The server checked the login: the user works as the server's user of
  // that name, an administrator as the catalog's owner.
  Status st = session->grantServerContext(id, login_.login, login_.isAdmin);
  if (st) st = collection->addCatalogByID(id);
  CatalogHub::instance().release(id);
  QCORE_TRY(st);
  collection->getCatalogByID(id)->setServerCatalogName(name);
  // The catalog's database now answers as the server's catalog of that number.
  for (const ServerCatalogInfo& info : store_->catalogs())
    if (info.name == name) qcSetServerCatalogNumber(id, info.id);
  if (catalogId) *catalogId = id;
  return Status::ok();
}

Status CServer::newServerCatalog(const std::string& name) {
  if (!login_.isAdmin) return fail(Error::AccessDenied, "only an administrator may make server catalogs");
  return store_->createCatalog(name, nullptr);
}

Status CServer::removeServerCatalog(const std::string& name) {
  if (!login_.isAdmin) return fail(Error::AccessDenied, "only an administrator may remove server catalogs");
  return store_->removeCatalog(name);
}

Status CServer::changePassword(std::string_view oldPassword, std::string_view newPassword) {
  return store_->changePassword(login_.login, oldPassword, newPassword);
}
