/*
 * Connects a user to a named catalog server and lets them list, add, open, restore and remove its
 * catalogs. Preferences under /SRVR/ choose between a PostgreSQL store and a folder store; the
 * login to that store must succeed before a CServer is made, and its administrator mark then gates
 * catalog changes. A catalog list is a snapshot of what the store reported, taken anew when a
 * catalog is added or removed through it. Opening runs from the entry through the server to its
 * one session, whose collection takes the catalog. A handed-out entry holds a count on its list,
 * and a counted list holds one on its server.
 */
#include "platform/qcore/server.h"

#include <filesystem>

#include "platform/orvik/pack.h"
#include "platform/orvik/xstring.h"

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

CServerCatalogs::CServerCatalogs(CServer* server) : server_(server) { reread(); }

CServerCatalogs& CServerCatalogs::operator=(const CServerCatalogs& other) {
  if (this == &other) return *this;
  // counted_ belongs to this list and is not copied from the other. A counted list moves its count
  // to the new server, taking the new one before giving up the old; an uncounted list just changes
  // the pointer.
  if (counted_ && other.server_ != server_) {
    if (other.server_) other.server_->AddRef();
    if (server_) server_->Release();
  }
  server_ = other.server_;
  catalogs_ = other.catalogs_;
  return *this;
}

CServerCatalogs::~CServerCatalogs() {
  if (counted_) server_->Release();
}

// Replaces the snapshot, so pointers got earlier from the const getServerCatalog overloads are
// invalid afterwards. Copies made by handOut stay usable but keep their old values.
void CServerCatalogs::reread() {
  catalogs_.clear();
  for (ServerCatalogInfo& info : server_->store().catalogs()) catalogs_.emplace_back(server_, std::move(info));
}

CQuorvelSession* CServerCatalogs::getQuorvelSession() const { return server_->getQuorvelSession(); }

Status CServerCatalogs::handOut(const CServerCatalog* entry, const std::string& what, CServerCatalog** out) {
  *out = nullptr;
  if (!entry) return fail(Error::NotFound, "the server \"" + server_->getName() + "\" has no catalog " + what);
  // The caller gets its own copy, which a later reread does not touch. The count taken on the list
  // here is given back by the copy's destructor.
  auto* made = new CServerCatalog(*entry);
  made->parent_ = this;
  AddRef();
  *out = made;
  return Status::ok();
}

Status CServerCatalogs::getServerCatalog(long index, CServerCatalog** out) {
  return handOut(getServerCatalog(index), "at position " + std::to_string(index), out);
}

Status CServerCatalogs::getServerCatalog(const std::string& name, CServerCatalog** out) {
  return handOut(getServerCatalog(name), "\"" + name + "\"", out);
}

Status CServerCatalogs::getServerCatalogByID1(int32_t id, CServerCatalog** out) {
  return handOut(getServerCatalogByID1(id), "of ID " + std::to_string(id), out);
}

// A server name in the reference must match this server, while a reference without one is taken as
// meant for it. The ID wins over the name: with both "scid" and "name" present, the name is not
// read, even when no catalog has that ID.
Status CServerCatalogs::getServerCatalog(const CPack& reference, CServerCatalog** out) {
  *out = nullptr;
  std::u16string text;
  if (reference.getUString(fourCC("srvr"), text) && CXString(text).getUTF8() != server_->getName())
    return fail(Error::NotFound, "the catalog reference names another server");
  int32_t id = 0;
  if (reference.getInt32(fourCC("scid"), id)) return getServerCatalogByID1(id, out);
  if (reference.getUString(fourCC("name"), text)) return getServerCatalog(CXString(text).getUTF8(), out);
  return fail(Error::InvalidArgument, "the catalog reference names no server catalog");
}

Status CServerCatalogs::addServerCatalog(const std::string& file, const GUID& /*kind*/, CServerCatalog** out) {
  *out = nullptr;
  if (!server_->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may add server catalogs");
  // The catalog is named after the file without its folder and last extension:
  // "/data/Photos.old.cat" gives "Photos.old".
  const std::string name = std::filesystem::path(file).stem().string();
  QCORE_TRY(server_->store().addCatalogFile(file, name, nullptr));
  reread();
  return getServerCatalog(name, out);
}

Status CServerCatalogs::newServerCatalog(const std::string& name, const std::string& file, const GUID& /*kind*/,
                                         CServerCatalog** out) {
  *out = nullptr;
  // With a file this is a restore, and the name stays the caller's. Without one, the administrator
  // check is made in CServer::newServerCatalog.
  if (!file.empty()) return restoreServerCatalog(name, file, GUID{}, out);
  QCORE_TRY(server_->newServerCatalog(name));
  reread();
  return getServerCatalog(name, out);
}

Status CServerCatalogs::restoreServerCatalog(const std::string& name, const std::string& file, const GUID& /*kind*/,
                                             CServerCatalog** out) {
  *out = nullptr;
  if (!server_->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may restore server catalogs");
  if (file.empty()) return fail(Error::InvalidArgument, "no catalog file to restore \"" + name + "\" from");
  QCORE_TRY(server_->store().addCatalogFile(file, name, nullptr));
  reread();
  return getServerCatalog(name, out);
}

Status CServerCatalogs::removeServerCatalog(long index) {
  const CServerCatalog* entry = getServerCatalog(index);
  if (!entry) return fail(Error::NotFound, "no server catalog at position " + std::to_string(index));
  return removeServerCatalog1(entry->getName());
}

// The list is read again even when the removal failed, so it shows what the store really holds;
// the status returned is still that of the removal.
Status CServerCatalogs::removeServerCatalog1(const std::string& name) {
  Status st = server_->removeServerCatalog(name);
  reread();
  return st;
}

Status CServerCatalogs::removeServerCatalogByID(int32_t id) {
  const CServerCatalog* entry = getServerCatalogByID1(id);
  if (!entry) return fail(Error::NotFound, "no server catalog of ID " + std::to_string(id));
  return removeServerCatalog1(entry->getName());
}

// ---- CServerCatalog

CServerCatalog::~CServerCatalog() {
  if (parent_) parent_->Release();
}

CQuorvelSession* CServerCatalog::getQuorvelSession() const { return server_->getQuorvelSession(); }

// Compares the server object and the catalog ID, not the name. Entries got through two separate
// connections to the same server are therefore not equal.
bool CServerCatalog::equals(const CServerCatalog* other) const {
  return other && other->server_ == server_ && other->info_.id == info_.id;
}

Status CServerCatalog::setFlag(uint32_t flag, long on) {
  if (!server_->getIsAdministrator()) return fail(Error::AccessDenied, "only an administrator may change a server catalog's flags");
  // Changes one flag and keeps the others: flags 5 with flag 4 switched off become 1, and
  // switching 4 on again gives 5.
  const uint32_t flags = on ? (info_.flags | flag) : (info_.flags & ~flag);
  // The store is written first, so a failed write leaves info_ as it was. On a handed-out copy
  // only that copy learns the new flags; the list's own entry shows them after the next reread.
  QCORE_TRY(server_->store().setCatalogFlags(info_.name, flags));
  info_.flags = flags;
  return Status::ok();
}

Status CServerCatalog::setIsShared(long on) { return setFlag(kServerCatalogShared, on); }
Status CServerCatalog::setIsPublishedToInternet(long on) { return setFlag(kServerCatalogPublished, on); }

// Opens the catalog in a new collection of the server's session, with all records found, then
// narrowed by the query if one is given. On success the caller owns one count on *out; on failure
// *out stays null.
Status CServerCatalog::open(const char* query, CCatalogCollection** out) {
  *out = nullptr;
  CQuorvelSession* session = server_->getQuorvelSession();
  if (!session) return fail(Error::Storage, "the server has no session");
  CSuperCollection* collection = server_->getEmptySuperCollection(session);
  if (!collection) return fail(Error::Storage, "no collection on the server");
  collection->holdSession();
  int32_t id = 0;
  Status st = server_->openServerCatalog(info_.name, collection, &id);
  // From here each step tests st instead of returning early, so that the collection's Release
  // below is reached after a failure too.
  if (st) st = collection->findAllRecords();
  if (st && query && *query) {
    long count = 0;
    if (!collection->getCatalogByID(id)->find(query, 0, &count)) st = fail(Error::InvalidArgument, "the find of the opened catalog failed");
  }
  if (st) {
    *out = collection->getCatalogByID(id);
    (*out)->AddRef();
  }
  collection->Release();  // the catalog collection holds it from now on
  return st;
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

CServer::~CServer() {
  // The session is reference counted and may outlive this object, so it is told that the server is
  // gone before this count is dropped.
  if (session_) {
    session_->serverGone();
    session_->Release();
  }
  CConnectionManager::instance().remove(this);
}

CQuorvelSession* CServer::getQuorvelSession() {
  // The session is made on first use; the lock keeps two threads from each making one. The server
  // keeps the count, and none is added for the caller.
  std::lock_guard<std::mutex> g(sessionLock_);
  if (!session_) {
    session_ = new CQuorvelSession;
    session_->initializeOwnedBy(this, login_.login.c_str());
  }
  return session_;
}

// Unlike the list getServerCatalogs returns by value, this one holds a count on the server, which
// ~CServerCatalogs gives back.
CServerCatalogs* CServer::newServerCatalogs() {
  auto* list = new CServerCatalogs(this);
  list->counted_ = true;
  AddRef();
  return list;
}

Status CServer::sendMessage(const std::string& message, std::span<const uint8_t> data, std::vector<uint8_t>* reply) {
  return store_->message(name_, message, data, reply);
}

namespace {
std::string locationPath(const char* name) { return std::string("/SRVR/") + name + "/folder"; }
std::string settingPath(const std::string& name, const char* key) { return "/SRVR/" + name + "/" + key; }
constexpr char kPostgresKind[] = "postgresql";
}  // namespace

long CServer::setPgServer(const std::string& name, const PgServerSettings& server) {
  if (name.empty() || server.host.empty() || server.database.empty()) return 0;
  // The keys are written in this order up to the first failure, which gives 0; keys already
  // written stay. The port's range is not checked here but in connectToServer.
  return prefSetText(settingPath(name, "kind"), kPostgresKind) && prefSetText(settingPath(name, "host"), server.host) &&
                 prefSetText(settingPath(name, "port"), std::to_string(server.port)) &&
                 prefSetText(settingPath(name, "database"), server.database) &&
                 prefSetText(settingPath(name, "sslmode"), server.sslmode)
             ? 1
             : 0;
}

// Stores the pairs as one text, a line each: label, tab, folder. One bad pair gives 0 before
// anything is written, so the stored list stays whole. A tab inside a folder is allowed, because
// reading splits at the first tab.
long CServer::setAssetFolders(const std::string& name, const std::vector<std::pair<std::string, std::string>>& folders) {
  if (name.empty()) return 0;
  std::string text;
  for (const auto& [label, folder] : folders) {
    // A label is one name of the list, a folder one line.
    if (label.empty() || folder.empty() || label.find_first_of("\t\n/") != std::string::npos ||
        folder.find('\n') != std::string::npos)
      return 0;
    text += label + "\t" + folder + "\n";
  }
  return prefSetText(settingPath(name, "asset-folders"), text);
}

std::vector<std::pair<std::string, std::string>> CServer::getAssetFolders(const std::string& name) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string text = prefGetText(settingPath(name, "asset-folders"), "");
  size_t at = 0;
  while (at < text.size()) {
    // A last line without a line end runs to the end of the text; at then passes the size and the
    // loop stops.
    const size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    // Lines lacking a label or a folder are skipped. For "A\t/x\nB\t\n" the first line has its tab
    // at 1 and length 4, so it is kept; the second has length 2, nothing after the tab, and is
    // dropped.
    if (const size_t tab = line.find('\t'); tab != std::string::npos && tab > 0 && tab + 1 < line.size())
      out.emplace_back(line.substr(0, tab), line.substr(tab + 1));
    at = end + 1;
  }
  return out;
}

// False means that the name has no PostgreSQL settings, and connectToServer then looks for a
// folder. Missing keys get the defaults given here.
bool CServer::getPgServer(const std::string& name, PgServerSettings* server) {
  if (name.empty() || !server || prefGetText(settingPath(name, "kind"), "") != kPostgresKind) return false;
  server->host = prefGetText(settingPath(name, "host"), "");
  // Text that is no number becomes 0, which connectToServer refuses as a wrong port.
  server->port = std::atoi(prefGetText(settingPath(name, "port"), "5432").c_str());
  server->database = prefGetText(settingPath(name, "database"), "quorvel");
  server->sslmode = prefGetText(settingPath(name, "sslmode"), "prefer");
  return true;
}

// Sets only the folder. PostgreSQL settings under the same name still come first in
// connectToServer.
long CServer::setServerLocation(const char* name, const char* folder) {
  if (!name || !*name || !folder || !*folder) return 0;
  return prefSetText(locationPath(name), folder);
}

std::string CServer::getServerLocation(const char* name) {
  return name && *name ? prefGetText(locationPath(name), "") : std::string();
}

Status CServer::connectToServer(const std::string& name, const std::string& login, std::string_view password,
                                CServer** out) {
  if (PgServerSettings server; getPgServer(name, &server)) {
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
  // The login comes before the CServer is made, because its constructor registers it with the
  // connection manager. After a failed login the store is destroyed on return and *out is left
  // untouched.
  Status st = store->login(login, password, &who);
  if (!st) return st.code() == Error::AccessDenied
                      ? fail(Error::AccessDenied, "the server \"" + name + "\" refused the login: wrong user name or password")
                      : st;
  *out = new CServer(name, std::move(store), who);
  return Status::ok();
}

CServerCatalogs CServer::getServerCatalogs() { return CServerCatalogs(this); }

CSuperCollection* CServer::getEmptySuperCollection(CQuorvelSession* session) {
  // A collection is made only for a session that belongs to this very server object; otherwise the
  // result is null.
  if (!session || session->getServer() != this) return nullptr;
  return session->newCatalogCollection();
}

Status CServer::openServerCatalog(const std::string& name, CSuperCollection* collection, int32_t* catalogId) {
  if (!collection) return fail(Error::InvalidArgument, "no collection");
  CQuorvelSession* session = collection->peekQuorvelSession();
  if (!session || session->getServer() != this)
    return fail(Error::AccessDenied, "the collection's session is not on the server \"" + name_ + "\"");
  int32_t id = 0;
  // This id is the hub's number for the opened catalog, not the server's catalog ID. The opening
  // is paired with one release(id) on the refusal path and one on the common path below.
  QCORE_TRY(store_->openCatalog(name, &id));
  // Administrators skip this check, so they can still open a catalog that is closed to users.
  if (!login_.isAdmin) {
    Catalog* c = CatalogHub::instance().catalog(id);
    bool open = true;
    if (c) {
      CatalogLock lock(id);
      // A catalog without the setting counts as open; only the value "0" closes it. The lock ends
      // with this block, before the catalog is released.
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
  // The catalog joins the collection only once the session has its rights in it.
  if (st) st = collection->addCatalogByID(id);
  // Released before the status is tested, so a failed grant or add gives the opening back as well.
  // From here on the collection has to keep the catalog open.
  CatalogHub::instance().release(id);
  QCORE_TRY(st);
  collection->getCatalogByID(id)->setServerCatalogName(name);
  // The catalog's database now answers as the server's catalog of that number.
  for (const ServerCatalogInfo& info : store_->catalogs())
    if (info.name == name) qcSetServerCatalogNumber(id, info.id);
  // The caller gets the hub's number, the one getCatalogByID takes; null is allowed when it is not
  // wanted.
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
  // The login is the connected user's own, so even an administrator changes only their own
  // password here.
  return store_->changePassword(login_.login, oldPassword, newPassword);
}
