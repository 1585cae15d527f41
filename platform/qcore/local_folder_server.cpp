#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/orvik/pack.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_schema.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/server_store.h"

namespace fs = std::filesystem;

namespace qcore {

namespace {
constexpr char kUsersFile[] = "Server Users.qsu";
constexpr char kCatalogExtension[] = ".ccf";

// A stable ID from the name (the folder has no other record of its catalogs).
int32_t idOfName(const std::string& name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) h = (h ^ c) * 16777619u;
  return static_cast<int32_t>(h & 0x7FFFFFFF) | 1;
}

Status openUsers(const std::string& path, std::unique_ptr<Catalog>* out) {
  if (!fs::exists(path)) return fail(Error::NotFound, "the folder is not a server (no user list)");
  return Catalog::open(path, {false, 2000}, out);
}
}  // namespace

Status ServerStore::openCatalog(const std::string& name, int32_t* catalogId) {
  std::string path;
  QCORE_TRY(catalogPath(name, &path));
  return CatalogHub::instance().open(path, {}, catalogId);
}

// A catalog file keeps its flags in its own settings.
Status ServerStore::setCatalogFlags(const std::string& name, uint32_t flags) {
  int32_t id = 0;
  QCORE_TRY(openCatalog(name, &id));
  Catalog* c = CatalogHub::instance().catalog(id);
  Status st = c ? c->setSetting(kSettingServerCatalogFlags, std::to_string(flags))
                : fail(Error::NotFound, "the catalog \"" + name + "\" closed");
  CatalogHub::instance().release(id);
  return st;
}

namespace {

class FolderActivity : public IDatabaseActivity {
 public:
  explicit FolderActivity(std::string folder) : folder_(std::move(folder)) {}
  Status connections(std::vector<DatabaseConnection>* out) override {
    out->clear();
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) host[0] = 0;
    std::error_code ec;
    const fs::path folder = fs::weakly_canonical(folder_, ec);
    CatalogHub& hub = CatalogHub::instance();
    for (int32_t id : hub.openIds()) {
      // The hub's own record of the path (the activity monitor reads from a
      // thread of its own, while catalogs may close).
      const fs::path path = hub.locationOf(id);
      if (path.empty() || path.parent_path() != folder || path.filename() == kUsersFile) continue;
      out->push_back({::getpid(), "", host, idOfName(path.stem().string()), false});
    }
    return Status::ok();
  }
  Status disconnect(int64_t) override {
    return fail(Error::InvalidArgument, "a server folder has no connections of others to end");
  }

 private:
  std::string folder_;
};

}  // namespace

std::unique_ptr<IDatabaseActivity> LocalFolderServer::activity() { return std::make_unique<FolderActivity>(folder_); }

std::string LocalFolderServer::version() { return "catalog schema " + std::to_string(kCatalogSchemaVersion); }

Status ServerStore::message(const std::string& serverName, const std::string& message, std::span<const uint8_t>,
                            std::vector<uint8_t>* reply) {
  if (message != "ServerInfo")
    return fail(Error::InvalidArgument, "the server does not take the message \"" + message.substr(0, 64) + "\"");
  CPack info = CPack::record();
  const auto put = [&](const char (&key)[5], const std::string& value) {
    const CXString text = CXString::fromUTF8(value);
    info.putUString(::fourCC(key), text.getUChars());
  };
  put("name", serverName);
  put("kind", kind());
  put("vers", version());
  *reply = info.flatten();
  return Status::ok();
}

std::string LocalFolderServer::usersPath() const { return (fs::path(folder_) / kUsersFile).string(); }

Status LocalFolderServer::create(const std::string& folder, const std::string& adminLogin,
                                 std::string_view adminPassword) {
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec) return fail(Error::Storage, "cannot make the server folder \"" + folder + "\": " + ec.message());
  std::unique_ptr<Catalog> users;
  QCORE_TRY(Catalog::create((fs::path(folder) / kUsersFile).string(), "Server Users", &users));
  return users->users().addUser(adminLogin, adminPassword, 0, true, nullptr);
}

Status LocalFolderServer::addUser(const std::string& login, std::string_view password, bool isAdmin) {
  std::unique_ptr<Catalog> users;
  QCORE_TRY(openUsers(usersPath(), &users));
  return users->users().addUser(login, password, 0, isAdmin, nullptr);
}

Status LocalFolderServer::login(const std::string& login, std::string_view password, ServerLogin* out) {
  std::unique_ptr<Catalog> users;
  QCORE_TRY(openUsers(usersPath(), &users));
  UserContext context;
  Status st = users->users().login(login, password, &context);
  if (!st) return fail(Error::AccessDenied, "wrong user name or password for the server");
  if (out) *out = {context.login, context.isAdmin};
  return Status::ok();
}

Status LocalFolderServer::changePassword(const std::string& login, std::string_view oldPassword,
                                         std::string_view newPassword) {
  std::unique_ptr<Catalog> users;
  QCORE_TRY(openUsers(usersPath(), &users));
  for (const UserInfo& u : users->users().users())
    if (u.login == login) {
      Status st = users->users().changePassword(u.id, oldPassword, newPassword);
      if (!st && st.code() == Error::AccessDenied) return fail(Error::AccessDenied, "the old password is wrong");
      return st;
    }
  return fail(Error::AccessDenied, "the old password is wrong");
}

std::vector<ServerCatalogInfo> LocalFolderServer::catalogs() {
  std::vector<ServerCatalogInfo> list;
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(folder_, ec)) {
    if (!e.is_regular_file() || e.path().extension() != kCatalogExtension) continue;
    ServerCatalogInfo info;
    info.name = e.path().stem().string();
    info.id = idOfName(info.name);
    if (const int32_t open = CatalogHub::instance().idOfPath(e.path().string()); !open) {
      std::unique_ptr<Catalog> probe;
      Status st = Catalog::open(e.path().string(), {true, 0}, &probe);
      info.damaged = !st && st.code() != Error::Locked;
      if (st) info.flags = static_cast<uint32_t>(std::strtoul(probe->setting(kSettingServerCatalogFlags).value_or("0").c_str(), nullptr, 10));
    } else if (Catalog* c = CatalogHub::instance().catalog(open)) {
      CatalogLock lock(open);
      info.flags = static_cast<uint32_t>(std::strtoul(c->setting(kSettingServerCatalogFlags).value_or("0").c_str(), nullptr, 10));
    }
    list.push_back(info);
  }
  std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  return list;
}

Status LocalFolderServer::checkName(const std::string& name) const {
  // A catalog name never leaves the server folder.
  if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
      name.find('\\') != std::string::npos || name.find('\0') != std::string::npos)
    return fail(Error::InvalidArgument, "\"" + name + "\" is not a catalog name");
  return Status::ok();
}

Status LocalFolderServer::catalogPath(const std::string& name, std::string* path) {
  QCORE_TRY(checkName(name));
  std::string p = (fs::path(folder_) / (name + kCatalogExtension)).string();
  if (!fs::exists(p)) return fail(Error::NotFound, "the server has no catalog \"" + name + "\"");
  *path = p;
  return Status::ok();
}

Status LocalFolderServer::createCatalog(const std::string& name, std::string* path) {
  QCORE_TRY(checkName(name));
  std::string p = (fs::path(folder_) / (name + kCatalogExtension)).string();
  std::unique_ptr<Catalog> c;
  QCORE_TRY(Catalog::create(p, name, &c));
  if (path) *path = p;
  return Status::ok();
}

Status LocalFolderServer::addCatalogFile(const std::string& source, const std::string& name, std::string* path) {
  QCORE_TRY(checkName(name));
  const std::string p = (fs::path(folder_) / (name + kCatalogExtension)).string();
  std::error_code ec;
  if (fs::exists(fs::symlink_status(p, ec))) return fail(Error::AlreadyExists, "the server has a catalog "" + name + """);
  {
    // Only a file that opens as a catalog (checked read-only) is taken.
    std::unique_ptr<Catalog> c;
    QCORE_TRY(Catalog::open(source, {true, 2000}, &c));
    QCORE_TRY(c->checkIntegrity());
  }
  // A copy under a private name first, then renamed: no half file is ever a server catalog.
  const std::string part = p + ".part";
  fs::copy_file(source, part, fs::copy_options::overwrite_existing, ec);
  if (!ec) fs::rename(part, p, ec);
  if (ec) {
    std::error_code ignored;
    fs::remove(part, ignored);
    return fail(Error::Storage, "\"" + source + "\" cannot be copied to the server: " + ec.message());
  }
  if (path) *path = p;
  return Status::ok();
}

bool LocalFolderServer::reachable() {
  std::error_code ec;
  return fs::is_directory(folder_, ec) && fs::is_regular_file(usersPath(), ec);
}

Status LocalFolderServer::removeCatalog(const std::string& name) {
  std::string p;
  QCORE_TRY(catalogPath(name, &p));
  if (CatalogHub::instance().idOfPath(p)) return fail(Error::Locked, "the catalog \"" + name + "\" is in use");
  std::error_code ec;
  fs::remove(p, ec);
  if (ec) return fail(Error::Storage, "cannot remove the catalog \"" + name + "\": " + ec.message());
  return Status::ok();
}

LocalFolderServer::LocalFolderServer(std::string folder) : folder_(std::move(folder)) {}

LocalFolderServer::~LocalFolderServer() = default;

Status LocalFolderServer::userLogins(std::vector<std::string>* out) {
  out->clear();
  std::unique_ptr<Catalog> users;
  QCORE_TRY(openUsers(usersPath(), &users));
  for (const UserInfo& u : users->users().users()) out->push_back(u.login);
  std::sort(out->begin(), out->end());
  return Status::ok();
}

namespace {
Status userId(Catalog& users, const std::string& login, int32_t* id) {
  for (const UserInfo& u : users.users().users())
    if (u.login == login) {
      *id = u.id;
      return Status::ok();
    }
  return fail(Error::NotFound, "no user \"" + login + "\"");
}
}  // namespace

Status LocalFolderServer::removeUser(const std::string& login) {
  std::unique_ptr<Catalog> users;
  QCORE_TRY(openUsers(usersPath(), &users));
  int32_t id = 0;
  QCORE_TRY(userId(*users, login, &id));
  return users->users().removeUser(id);
}

Status LocalFolderServer::setUserPassword(const std::string& login, std::string_view password) {
  if (password.empty()) return fail(Error::InvalidArgument, "a password may not be empty");
  std::unique_ptr<Catalog> users;
  QCORE_TRY(openUsers(usersPath(), &users));
  int32_t id = 0;
  QCORE_TRY(userId(*users, login, &id));
  return users->users().setPassword(id, password);
}

namespace {
class FolderAccounts : public AccountsOpen {
 public:
  explicit FolderAccounts(std::unique_ptr<Catalog> file) : file_(std::move(file)), table_(file_->db(), "ServerAccounts") {}
  AccountTable& table() override { return table_; }

 private:
  std::unique_ptr<Catalog> file_;
  AccountTable table_;
};
}  // namespace

Status LocalFolderServer::openAccounts(std::unique_ptr<AccountsOpen>* out) {
  std::unique_ptr<Catalog> file;
  QCORE_TRY(openUsers(usersPath(), &file));
  QCORE_TRY(file->db().exec(AccountTable::createStatement("ServerAccounts", false)));
  *out = std::make_unique<FolderAccounts>(std::move(file));
  return Status::ok();
}

}  // namespace qcore
