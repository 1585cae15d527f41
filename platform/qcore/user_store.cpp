#include "platform/qcore/user_store.h"

#include "platform/qcore/catalog.h"
#include "platform/qcore/password_hash.h"

namespace qcore {

namespace {

Status runSimple(Catalog& c, const char* sql, int64_t id, const std::string& what) {
  QCORE_TRY(c.checkWritable());
  SqlStatement* s = c.db().prepare(sql);
  if (!s) return c.db().storageError("cannot change " + what);
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, id).run());
  if (c.db().changes() == 0) return fail(Error::NotFound, "no " + what + " " + std::to_string(id));
  return Status::ok();
}

Status insertNamed(Catalog& c, const char* sql, const std::string& name, const std::string& what, int32_t* id) {
  QCORE_TRY(c.checkWritable());
  if (name.empty()) return fail(Error::InvalidArgument, "a " + what + " needs a name");
  SqlStatement* s = c.db().prepare(std::string(sql) + " RETURNING id");
  if (!s) return c.db().storageError("cannot add a " + what);
  SqlQuery q(*s);
  int64_t made = 0;
  Status st = q->bind(1, name).runInsert(&made);
  if (!st && (c.db().lastErrorCode() & 0xFF) == SQLITE_CONSTRAINT)
    return fail(Error::AlreadyExists, "a " + what + " \"" + name + "\" exists");
  QCORE_TRY(st);
  if (id) *id = static_cast<int32_t>(made);
  return Status::ok();
}

// Rights that change the catalog; a read-only catalog grants none of them.
bool changesCatalog(std::string_view p) {
  for (std::string_view prefix : {"$Create", "$Modify", "$Delete", "$Checkout"})
    if (p.substr(0, prefix.size()) == prefix) return true;
  return false;
}

}  // namespace

Status UserStore::addGroup(const std::string& name, int32_t* id) {
  return insertNamed(catalog_, "INSERT INTO UserGroups(name) VALUES(?)", name, "group", id);
}

Status UserStore::removeGroup(int32_t id) {
  return runSimple(catalog_, "DELETE FROM UserGroups WHERE id = ?", id, "group");
}

Status UserStore::renameGroup(int32_t id, const std::string& name) {
  QCORE_TRY(catalog_.checkWritable());
  if (name.empty()) return fail(Error::InvalidArgument, "a group needs a name");
  SqlStatement* s = catalog_.db().prepare("UPDATE UserGroups SET name = ? WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot change a group");
  SqlQuery q(*s);
  Status st = q->bind(1, name).bind(2, int64_t{id}).run();
  if (!st && (catalog_.db().lastErrorCode() & 0xFF) == SQLITE_CONSTRAINT)
    return fail(Error::AlreadyExists, "a group \"" + name + "\" exists");
  QCORE_TRY(st);
  if (catalog_.db().changes() == 0) return fail(Error::NotFound, "no group " + std::to_string(id));
  return Status::ok();
}

std::vector<UserGroup> UserStore::groups() const {
  std::vector<UserGroup> out;
  SqlStatement* s = catalog_.db().prepare("SELECT id, name FROM UserGroups ORDER BY id");
  if (!s) return out;
  SqlQuery q(*s);
  while (q->step()) out.push_back({static_cast<int32_t>(q->getInt(0)), q->getText(1)});
  return out;
}

Status UserStore::addRole(const std::string& name, int32_t* id) {
  return insertNamed(catalog_, "INSERT INTO Roles(name) VALUES(?)", name, "role", id);
}

Status UserStore::removeRole(int32_t id) { return runSimple(catalog_, "DELETE FROM Roles WHERE id = ?", id, "role"); }

Status UserStore::getRole(int32_t id, Role* out) const {
  SqlStatement* s = catalog_.db().prepare(
      "SELECT id, name, COALESCE(group_id, 0), html_template, record_filter, category_filter FROM Roles WHERE id = ?");
  SqlStatement* r = catalog_.db().prepare("SELECT permission FROM RoleRights WHERE role_id = ?");
  if (!s || !r) return catalog_.db().storageError("cannot read roles");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{id}).step()) return fail(Error::NotFound, "no role " + std::to_string(id));
  Role role;
  role.id = id;
  role.name = q->getText(1);
  role.groupId = static_cast<int32_t>(q->getInt(2));
  role.htmlTemplate = q->getText(3);
  role.recordFilter = q->getText(4);
  role.categoryFilter = q->getText(5);
  SqlQuery rq(*r);
  rq->bind(1, int64_t{id});
  while (rq->step()) role.rights.insert(rq->getText(0));
  *out = std::move(role);
  return Status::ok();
}

Status UserStore::findRole(const std::string& name, int32_t* id) const {
  SqlStatement* s = catalog_.db().prepare("SELECT id FROM Roles WHERE name = ?");
  if (!s) return catalog_.db().storageError("cannot read roles");
  SqlQuery q(*s);
  if (!q->bind(1, name).step()) return fail(Error::NotFound, "no role \"" + name + "\"");
  *id = static_cast<int32_t>(q->getInt(0));
  return Status::ok();
}

std::vector<Role> UserStore::roles() const {
  std::vector<int32_t> ids;
  if (SqlStatement* s = catalog_.db().prepare("SELECT id FROM Roles ORDER BY id")) {
    SqlQuery q(*s);
    while (q->step()) ids.push_back(static_cast<int32_t>(q->getInt(0)));
  }
  std::vector<Role> out;
  for (int32_t id : ids) {
    Role r;
    if (getRole(id, &r)) out.push_back(std::move(r));
  }
  return out;
}

Status UserStore::saveRole(const Role& role) {
  QCORE_TRY(catalog_.checkWritable());
  if (role.name.empty()) return fail(Error::InvalidArgument, "a role needs a name");
  SqlConnection& db = catalog_.db();
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  SqlStatement* u = db.prepare(
      "UPDATE Roles SET name = ?, group_id = ?, html_template = ?, record_filter = ?, category_filter = ? WHERE id = ?");
  SqlStatement* clear = db.prepare("DELETE FROM RoleRights WHERE role_id = ?");
  SqlStatement* add = db.prepare("INSERT INTO RoleRights(role_id, permission) VALUES(?, ?)");
  if (!u || !clear || !add) return db.storageError("cannot change a role");
  {
    SqlQuery q(*u);
    q->bind(1, role.name);
    if (role.groupId) q->bind(2, int64_t{role.groupId}); else q->bindNull(2);
    q->bind(3, role.htmlTemplate).bind(4, role.recordFilter).bind(5, role.categoryFilter).bind(6, int64_t{role.id});
    Status st = q->run();
    if (!st && (db.lastErrorCode() & 0xFF) == SQLITE_CONSTRAINT)
      return fail(Error::AlreadyExists, "a role \"" + role.name + "\" exists, or its group does not");
    QCORE_TRY(st);
    if (db.changes() == 0) return fail(Error::NotFound, "no role " + std::to_string(role.id));
  }
  {
    SqlQuery q(*clear);
    QCORE_TRY(q->bind(1, int64_t{role.id}).run());
  }
  for (const std::string& right : role.rights) {
    SqlQuery q(*add);
    QCORE_TRY(q->bind(1, int64_t{role.id}).bind(2, right).run());
  }
  return tx.commit();
}

Status UserStore::addUser(const std::string& login, std::string_view password, int32_t roleId, bool isAdmin,
                          int32_t* id) {
  QCORE_TRY(catalog_.checkWritable());
  if (login.empty()) return fail(Error::InvalidArgument, "a user needs a login name");
  PasswordHash h;
  QCORE_TRY(pwdHash(password, &h));
  SqlStatement* s = catalog_.db().prepare(
      "INSERT INTO Users(login, role_id, is_admin, salt, password_hash, iterations) VALUES(?, ?, ?, ?, ?, ?)"
      " RETURNING id");
  if (!s) return catalog_.db().storageError("cannot add a user");
  SqlQuery q(*s);
  q->bind(1, login);
  if (roleId) q->bind(2, int64_t{roleId}); else q->bindNull(2);
  q->bind(3, int64_t{isAdmin ? 1 : 0}).bindBlob(4, h.salt).bindBlob(5, h.hash).bind(6, int64_t{h.iterations});
  int64_t made = 0;
  Status st = q->runInsert(&made);
  if (!st && (catalog_.db().lastErrorCode() & 0xFF) == SQLITE_CONSTRAINT)
    return fail(Error::AlreadyExists, "a user \"" + login + "\" exists, or the role does not");
  QCORE_TRY(st);
  if (id) *id = static_cast<int32_t>(made);
  return Status::ok();
}

Status UserStore::removeUser(int32_t id) { return runSimple(catalog_, "DELETE FROM Users WHERE id = ?", id, "user"); }

Status UserStore::getUser(int32_t id, UserInfo* out) const {
  SqlStatement* s =
      catalog_.db().prepare("SELECT id, login, COALESCE(role_id, 0), is_admin, is_guest FROM Users WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot read users");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{id}).step()) return fail(Error::NotFound, "no user " + std::to_string(id));
  *out = {id, q->getText(1), static_cast<int32_t>(q->getInt(2)), q->getInt(3) != 0, q->getInt(4) != 0};
  return Status::ok();
}

std::vector<UserInfo> UserStore::users() const {
  std::vector<UserInfo> out;
  SqlStatement* s =
      catalog_.db().prepare("SELECT id, login, COALESCE(role_id, 0), is_admin, is_guest FROM Users ORDER BY id");
  if (!s) return out;
  SqlQuery q(*s);
  while (q->step())
    out.push_back({static_cast<int32_t>(q->getInt(0)), q->getText(1), static_cast<int32_t>(q->getInt(2)),
                   q->getInt(3) != 0, q->getInt(4) != 0});
  return out;
}

bool UserStore::hasUsers() const {
  SqlStatement* s = catalog_.db().prepare("SELECT 1 FROM Users LIMIT 1");
  if (!s) return false;
  SqlQuery q(*s);
  return q->step();
}

namespace {
bool readHash(SqlConnection& db, const char* sql, auto key, PasswordHash* h, int32_t* id, UserContext* ctx) {
  SqlStatement* s = db.prepare(sql);
  if (!s) return false;
  SqlQuery q(*s);
  q->bind(1, key);
  if (!q->step()) return false;
  *id = static_cast<int32_t>(q->getInt(0));
  h->salt = q->getBlob(1);
  h->hash = q->getBlob(2);
  h->iterations = static_cast<uint32_t>(q->getInt(3));
  if (ctx) {
    ctx->userId = *id;
    ctx->login = q->getText(4);
    ctx->isAdmin = q->getInt(5) != 0;
    ctx->isGuest = q->getInt(6) != 0;
  }
  return true;
}
constexpr char kHashColumns[] =
    "SELECT id, salt, password_hash, iterations, login, is_admin, is_guest FROM Users";
}  // namespace

Status UserStore::changePassword(int32_t id, std::string_view oldPassword, std::string_view newPassword) {
  QCORE_TRY(catalog_.checkWritable());
  PasswordHash h;
  int32_t found = 0;
  if (!readHash(catalog_.db(), (std::string(kHashColumns) + " WHERE id = ?").c_str(), int64_t{id}, &h, &found, nullptr))
    return fail(Error::NotFound, "no user " + std::to_string(id));
  if (!pwdVerify(oldPassword, h)) return fail(Error::AccessDenied, "the old password is wrong");
  return setPassword(id, newPassword);
}

Status UserStore::setPassword(int32_t id, std::string_view password) {
  QCORE_TRY(catalog_.checkWritable());
  PasswordHash n;
  QCORE_TRY(pwdHash(password, &n));
  SqlStatement* s = catalog_.db().prepare("UPDATE Users SET salt = ?, password_hash = ?, iterations = ? WHERE id = ?");
  if (!s) return catalog_.db().storageError("cannot change the password");
  SqlQuery q(*s);
  QCORE_TRY(q->bindBlob(1, n.salt).bindBlob(2, n.hash).bind(3, int64_t{n.iterations}).bind(4, int64_t{id}).run());
  if (catalog_.db().changes() == 0) return fail(Error::NotFound, "no user " + std::to_string(id));
  return Status::ok();
}

namespace {
// The user value that holds the version-4 permission bits.
// {6E3B1D40-5A2C-4F81-9D37-0B8E4C21A5F6}
constexpr uint8_t kVersion4PermissionsUid[16] = {0x6E, 0x3B, 0x1D, 0x40, 0x5A, 0x2C, 0x4F, 0x81,
                                                 0x9D, 0x37, 0x0B, 0x8E, 0x4C, 0x21, 0xA5, 0xF6};
}  // namespace

Status UserStore::setVersion4Permissions(int32_t id, int32_t bits) {
  QCORE_TRY(catalog_.checkWritable());
  SqlStatement* s = catalog_.db().prepare(
      "INSERT INTO UserFieldValues(user_id, field_uid, type, name, value) VALUES(?, ?, 2, 'Permissions', ?)"
      " ON CONFLICT(user_id, field_uid) DO UPDATE SET type = excluded.type, name = excluded.name, value = excluded.value");
  if (!s) return catalog_.db().storageError("cannot store a user's permissions");
  SqlQuery q(*s);
  q->bind(1, int64_t{id}).bindBlob(2, kVersion4PermissionsUid).bind(3, int64_t{bits});
  return q->run();
}

Status UserStore::version4Permissions(int32_t id, int32_t* bits) const {
  SqlStatement* s = catalog_.db().prepare("SELECT value FROM UserFieldValues WHERE user_id = ? AND field_uid = ?");
  if (!s) return catalog_.db().storageError("cannot read a user's permissions");
  SqlQuery q(*s);
  if (!q->bind(1, int64_t{id}).bindBlob(2, kVersion4PermissionsUid).step())
    return fail(Error::NotFound, "the user has no version-4 permissions");
  *bits = static_cast<int32_t>(q->getInt(0));
  return Status::ok();
}

Status UserStore::login(const std::string& login, std::string_view password, UserContext* out) const {
  PasswordHash h;
  int32_t id = 0;
  UserContext ctx;
  bool known = readHash(catalog_.db(), (std::string(kHashColumns) + " WHERE login = ?").c_str(), std::string_view(login),
                        &h, &id, &ctx);
  if (!known || !pwdVerify(password, h)) return fail(Error::AccessDenied, "unknown user name or wrong password");
  *out = ctx;
  return Status::ok();
}

UserContext UserStore::ownerContext() const {
  UserContext ctx;
  ctx.isOwner = true;
  return ctx;
}

bool UserStore::hasPermission(const UserContext& user, std::string_view permission) const {
  if (catalog_.isReadOnly() && changesCatalog(permission)) return false;
  if (user.isOwner) return !hasUsers();
  if (user.isAdmin) return true;
  SqlStatement* s = catalog_.db().prepare(
      "SELECT 1 FROM Users u JOIN RoleRights r ON r.role_id = u.role_id WHERE u.id = ? AND r.permission = ?");
  if (!s) return false;
  SqlQuery q(*s);
  return q->bind(1, int64_t{user.userId}).bind(2, permission).step();
}

}  // namespace qcore
