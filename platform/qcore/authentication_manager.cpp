/*
 * Manages the users, roles, field definitions and client groups of one server connection, each
 * kept as a flattened CPack under its name in the server's account table. A change first asks
 * permitted, then opens the accounts, writes, closes the opening and, except for client groups,
 * tells the listeners. Logins and passwords live apart from the packs in the server's store, so
 * user methods keep the two in step. Changes reach listeners through ManagerHub, which is shared
 * by the whole process and passes each one to the managers registered on the same CServer.
 */
#include "platform/qcore/authentication_manager.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <vector>

#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/server.h"

using qcore::AccountChange;
using qcore::AccountEntry;
using qcore::AccountKind;
using qcore::AccountTable;
using qcore::Error;
using qcore::fail;
using qcore::Status;

namespace {

constexpr DWORD kName = fourCC("name");
constexpr DWORD kRole = fourCC("role");
constexpr DWORD kPassword = fourCC("pass");
constexpr DWORD kFieldValues = fourCC("fval");
constexpr DWORD kGuid = fourCC("guid");
constexpr DWORD kValue = fourCC("valu");
constexpr DWORD kType = fourCC("type");

std::u16string text16(const std::string& utf8) { return CXString::fromUTF8(utf8).str16(); }

// A missing text and an empty one look the same to the caller. saveUser and usersOfRole rely on
// this to treat a pack without a role as having none.
std::string textOf(const CPack& pack, DWORD key) {
  std::u16string text;
  if (!pack.getUString(key, text)) return {};
  return CXString(std::move(text)).getUTF8();
}

// No bytes mean an empty record rather than an error, which is how a login without a stored pack
// is read. Bytes that do not unflatten give Error::Damaged, so callers do not take a broken pack
// for an empty one.
Status packOf(const std::vector<uint8_t>& bytes, CPack* out) {
  *out = CPack::record();
  if (bytes.empty()) return Status::ok();
  if (!out->unflatten(bytes.data(), bytes.size())) return fail(Error::Damaged, "a stored pack does not read");
  return Status::ok();
}

// A field definition is kept under its GUID's text.
std::string keyOf(const GUID& field) { return guidToString(field); }

CPack namePack(const std::string& name) {
  CPack p = CPack::record();
  p.putUString(kName, text16(name));
  return p;
}

}  // namespace

// The listener of one manager; delivery holds its lock, so that a listener
// replaced hears nothing afterwards.
struct CAuthenticationManager::Subscription {
  // Recursive because a listener may change accounts through the same manager while it is being
  // called, which delivers again on the same thread. Another thread that replaces the listener
  // waits until the running delivery is over.
  std::recursive_mutex lock;
  std::shared_ptr<INotifyAuthenticator> listener;

  void deliver(const AccountChange& c) {
    std::lock_guard<std::recursive_mutex> g(lock);
    INotifyAuthenticator* l = listener.get();
    if (!l) return;
    const bool user = c.kind == AccountKind::User, role = c.kind == AccountKind::Role;
    if (c.kind == AccountKind::Field) {
      // For a field, the name of the change is the GUID's text as keyOf writes it. A name that
      // does not parse is dropped, since the listener could not be told which field it was.
      const std::optional<GUID> field = qcore::guidParse(c.name);
      if (!field) return;
      if (c.event == AccountChange::Added) l->fieldAdded(*field);
      if (c.event == AccountChange::Updated) l->fieldUpdated(*field);
      if (c.event == AccountChange::Deleted) l->fieldDeleted(*field);
    } else if (user || role) {
      switch (c.event) {
        case AccountChange::Added: user ? l->userAdded(c.name) : l->roleAdded(c.name); break;
        case AccountChange::Updated: user ? l->userUpdated(c.name) : l->roleUpdated(c.name); break;
        case AccountChange::Deleted: user ? l->userDeleted(c.name) : l->roleDeleted(c.name); break;
        // Only roles have a rename call on the listener; a rename of any other kind passes without
        // notice, and so does every change to a client group.
        case AccountChange::Renamed: if (role) l->roleRenamed(c.name, c.newName); break;
      }
    }
  }
};

namespace {

// The managers of each server connection of the process.
class ManagerHub {
 public:
  static ManagerHub& instance() {
    // Allocated once and never deleted, so a change reported while the process shuts down still
    // finds a hub.
    static ManagerHub* hub = new ManagerHub;
    return *hub;
  }
  using Sub = CAuthenticationManager::Subscription;

  // Whether the server's watch for other clients' changes is still to start.
  bool join(CServer* server, const std::shared_ptr<Sub>& sub) {
    // The test and the setting of watching happen under one lock, so of several managers joining
    // the same entry at once just one is answered true and starts the watch. Joining again with
    // the same subscription does not add it twice.
    std::lock_guard<std::mutex> g(lock_);
    auto& entry = servers_[server];
    if (std::find(entry.subs.begin(), entry.subs.end(), sub) == entry.subs.end()) entry.subs.push_back(sub);
    const bool start = !entry.watching;
    entry.watching = true;
    return start;
  }
  // Does nothing for a server or subscription it does not know, because the manager's destructor
  // comes here even if no listener was ever registered.
  void leave(CServer* server, const std::shared_ptr<Sub>& sub) {
    std::lock_guard<std::mutex> g(lock_);
    auto it = servers_.find(server);
    if (it == servers_.end()) return;
    std::erase(it->second.subs, sub);
    if (it->second.subs.empty()) servers_.erase(it);
  }
  void tell(CServer* server, const AccountChange& change) {
    std::vector<std::shared_ptr<Sub>> subs;
    {
      // The list is copied under the lock and used outside it: a listener may register or
      // unregister a manager while being told, and lock_ is not recursive. The copied pointers
      // keep a subscription alive if its manager goes meanwhile; its listener is null by then, so
      // deliver returns at once.
      std::lock_guard<std::mutex> g(lock_);
      auto it = servers_.find(server);
      if (it != servers_.end()) subs = it->second.subs;
    }
    for (const auto& s : subs) s->deliver(change);
  }

 private:
  struct Entry {
    std::vector<std::shared_ptr<Sub>> subs;
    bool watching = false;
  };
  std::mutex lock_;
  std::map<CServer*, Entry> servers_;
};

}  // namespace

CAuthenticationManager::CAuthenticationManager(CServer* server)
    : server_(server), subscription_(std::make_shared<Subscription>()) {
  server_->AddRef();
}

CAuthenticationManager::~CAuthenticationManager() {
  // Unregisters while the reference is still held, since the hub uses the server's address as its
  // key and must not keep one whose object may be gone.
  static_cast<void>(registerListener(nullptr));
  server_->Release();
}

Status CAuthenticationManager::getAuthenticationManager(const std::string& server, const std::string& login,
                                                        std::string_view password, CAuthenticationManager** out) {
  *out = nullptr;
  CServer* connection = nullptr;
  QCORE_TRY(CServer::connectToServer(server, login, password, &connection));
  *out = new CAuthenticationManager(connection);
  // The manager took its own reference in the constructor, so the one from connecting is given
  // back and the manager alone keeps the connection for this call. On a failed connect, out stays
  // null.
  connection->Release();
  return Status::ok();
}

Status CAuthenticationManager::getAuthenticationManager(CServer* server, CAuthenticationManager** out) {
  *out = nullptr;
  if (!server) return fail(Error::InvalidArgument, "no server given");
  *out = new CAuthenticationManager(server);
  return Status::ok();
}

CQuorvelSession* CAuthenticationManager::getQuorvelSession() const { return server_->getQuorvelSession(); }

long CAuthenticationManager::isAdmin() const { return server_->getIsAdministrator(); }

long CAuthenticationManager::isEnterpriseServer() const { return server_->getIsEnterpriseServer(); }

Status CAuthenticationManager::accounts(std::unique_ptr<qcore::AccountsOpen>* out) {
  return server_->store().openAccounts(out);
}

// The argument completes the message, so it is worded as a verb phrase: "add users" gives "only an
// administrator of the server may add users".
Status CAuthenticationManager::permitted(const char* what) const {
  if (server_->getIsAdministrator()) return Status::ok();
  return fail(Error::AccessDenied, std::string("only an administrator of the server may ") + what);
}

Status CAuthenticationManager::checkLogin(const std::string& name) const {
  if (name.empty()) return fail(Error::InvalidArgument, "a user needs a name");
  // Zero means the server sets no limit. The length is counted in UTF-8 bytes and not in letters,
  // so with a limit of 32 a name of 20 two-byte letters is refused at 40.
  const size_t longest = server_->store().longestLogin();
  if (longest && name.size() > longest)
    return fail(Error::InvalidArgument, "a user name on this server has at most " + std::to_string(longest) + " bytes");
  return Status::ok();
}

Status CAuthenticationManager::userLogins(std::vector<std::string>* out) { return server_->store().userLogins(out); }

// Asks the list of logins and not the account table, because a login may have no pack and a pack
// may outlast its login. The comparison is exact.
Status CAuthenticationManager::hasUser(const std::string& name) {
  std::vector<std::string> logins;
  QCORE_TRY(userLogins(&logins));
  if (std::find(logins.begin(), logins.end(), name) == logins.end())
    return fail(Error::NotFound, "no user \"" + name + "\"");
  return Status::ok();
}

void CAuthenticationManager::tell(const AccountChange& change) { ManagerHub::instance().tell(server_, change); }

long CAuthenticationManager::registerListener(std::shared_ptr<INotifyAuthenticator> listener) {
  const bool on = listener != nullptr;
  {
    std::lock_guard<std::recursive_mutex> g(subscription_->lock);
    // Set before joining the hub, so a change that arrives right after the join already finds the
    // listener; when unregistering, it is cleared before leaving, which silences deliveries
    // already under way from a copied list.
    subscription_->listener = std::move(listener);
  }
  ManagerHub& hub = ManagerHub::instance();
  if (!on) {
    hub.leave(server_, subscription_);
    return 1;
  }
  if (hub.join(server_, subscription_)) {
    CServer* server = server_;
    const Status st = server_->store().watchAccounts(
        [server](const AccountChange& change) { ManagerHub::instance().tell(server, change); });
    if (!st) return qcReportStatus(st, "CAuthenticationManager", __LINE__);
  }
  return 1;
}

// --- field definitions ---

Status CAuthenticationManager::getFieldDefinitionGUIDsPack(CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<AccountEntry> list;
  QCORE_TRY(t->list(AccountKind::Field, &list));
  *out = CPack::list();
  for (const AccountEntry& e : list)
    if (const std::optional<GUID> g = qcore::guidParse(e.name)) out->append(kPackTypeGuid, &*g, sizeof(GUID));
  return Status::ok();
}

Status CAuthenticationManager::getFieldDefinitionsPack(CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<AccountEntry> list;
  QCORE_TRY(t->list(AccountKind::Field, &list));
  *out = CPack::list();
  for (const AccountEntry& e : list) {
    CPack one;
    // One damaged definition fails the whole call, and out then holds just the ones read before
    // it.
    QCORE_TRY(packOf(e.data, &one));
    out->appendPack(one);
  }
  return Status::ok();
}

Status CAuthenticationManager::getFieldDefinitionPack(const GUID& field, CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<uint8_t> bytes;
  QCORE_TRY(t->get(AccountKind::Field, keyOf(field), &bytes));
  return packOf(bytes, out);
}

Status CAuthenticationManager::createFieldDefinition(const GUID& field, const std::string& name, int32_t type,
                                                     CPack* out) {
  QCORE_TRY(permitted("define user fields"));
  if (name.empty()) return fail(Error::InvalidArgument, "a field needs a name");
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  CPack p = namePack(name);
  p.putGuid(kGuid, field);
  p.putInt32(kType, type);
  QCORE_TRY(t->add(AccountKind::Field, keyOf(field), p.flatten()));
  // Ends the opening before the listeners run, since they may call back into the manager and open
  // the accounts themselves. The table pointer belongs to the opening and must not be used after
  // this.
  open.reset();
  tell({AccountKind::Field, AccountChange::Added, keyOf(field), {}});
  *out = std::move(p);
  return Status::ok();
}

Status CAuthenticationManager::saveFieldDefinition(const GUID& field, const CPack* pack) {
  QCORE_TRY(permitted("define user fields"));
  if (!pack) return fail(Error::InvalidArgument, "no field definition given to save");
  CPack p = *pack;
  p.putGuid(kGuid, field);  // the pack is that of its key
  return savePack(AccountKind::Field, keyOf(field), p);
}

Status CAuthenticationManager::deleteFieldDefinition(const GUID& field) {
  QCORE_TRY(permitted("define user fields"));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  // Removes the definition alone. Values that users hold for this field stay in their packs.
  QCORE_TRY(t->remove(AccountKind::Field, keyOf(field)));
  open.reset();
  tell({AccountKind::Field, AccountChange::Deleted, keyOf(field), {}});
  return Status::ok();
}

// Shared by fields and roles. It neither asks permission nor sets the name or GUID inside the
// pack, so callers do both first.
Status CAuthenticationManager::savePack(AccountKind kind, const std::string& name, const CPack& pack) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  QCORE_TRY(t->save(kind, name, pack.flatten()));
  open.reset();
  tell({kind, AccountChange::Updated, name, {}});
  return Status::ok();
}

Status CAuthenticationManager::getServerSettingsPack(CPack* out) {
  std::vector<uint8_t> info;
  QCORE_TRY(server_->sendMessage("ServerInfo", {}, &info));
  QCORE_TRY(packOf(info, out));
  // These two come from the connection and are put in after the server's answer is read, so they
  // are present even when that answer is empty.
  out->putUString(fourCC("user"), text16(server_->getLoginName()));
  out->putBool(fourCC("IAdm"), server_->getIsAdministrator() != 0);
  return Status::ok();
}

// --- users ---

Status CAuthenticationManager::getUserNamesPack(CPack* out) {
  std::vector<std::string> logins;
  QCORE_TRY(userLogins(&logins));
  *out = CPack::list();
  for (const std::string& l : logins) {
    const std::u16string t = text16(l);
    // The length is in bytes, two for each UTF-16 unit and no terminator: "admin" takes 10.
    out->append(kPackTypeUChr, t.data(), t.size() * 2);
  }
  return Status::ok();
}

Status CAuthenticationManager::getUserPack(const std::string& name, CPack* out) {
  // Checked first, so that a pack left behind by a removed login is not given out as a user.
  QCORE_TRY(hasUser(name));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<uint8_t> bytes;
  Status st = t->get(AccountKind::User, name, &bytes);
  if (!st && st.code() != Error::NotFound) return st;
  return packOf(bytes, out);  // a login without a pack has an empty one
}

Status CAuthenticationManager::getUsersPack(CPack* out) {
  std::vector<std::string> logins;
  QCORE_TRY(userLogins(&logins));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  *out = CPack::record();
  // Keys count from 1 in the order of the logins. A login without a pack still takes its place
  // with an empty record, which keeps the positions matching the login list for
  // getUsersFieldValuesPack.
  DWORD key = 1;
  for (const std::string& l : logins) {
    std::vector<uint8_t> bytes;
    Status st = t->get(AccountKind::User, l, &bytes);
    if (!st && st.code() != Error::NotFound) return st;
    CPack one;
    QCORE_TRY(packOf(bytes, &one));
    out->putPack(key++, one);
  }
  return Status::ok();
}

Status CAuthenticationManager::createUser(const std::string& name, CPack* out) {
  QCORE_TRY(permitted("add users"));
  QCORE_TRY(checkLogin(name));
  // A login no one can use until an administrator saves a password for it.
  const std::string unusable = guidToString(qcore::guidCreate()) + guidToString(qcore::guidCreate());
  QCORE_TRY(server_->store().addUser(name, unusable, false));
  CPack p = namePack(name);
  Status st;
  {
    // The opening lives only in this block, so it is closed before the login is taken back or the
    // listeners are told. The status is kept rather than returned at once, because a failure here
    // has to undo addUser first; otherwise a login would remain from a call that failed.
    std::unique_ptr<qcore::AccountsOpen> open;
    st = accounts(&open);
    // A pack that a login of the name left behind is the new user's now.
    if (st) {
      AccountTable& t = open->table();
      st = t.has(AccountKind::User, name) ? t.save(AccountKind::User, name, p.flatten())
                                          : t.add(AccountKind::User, name, p.flatten());
    }
  }
  if (!st) {
    static_cast<void>(server_->store().removeUser(name));
    return st;
  }
  tell({AccountKind::User, AccountChange::Added, name, {}});
  *out = std::move(p);
  return Status::ok();
}

Status CAuthenticationManager::saveUser(const std::string& name, const CPack* pack) {
  QCORE_TRY(permitted("change users"));
  if (!pack) return fail(Error::InvalidArgument, "no user given to save");
  QCORE_TRY(hasUser(name));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  CPack p = *pack;
  // The role is checked before anything is written, so a user is not saved with a role name that
  // does not exist. No role at all is accepted.
  const std::string role = textOf(p, kRole);
  if (!role.empty() && !t->has(AccountKind::Role, role))
    return fail(Error::InvalidArgument, "no role \"" + role + "\" to give the user");
  std::u16string password;
  const bool newPassword = p.getUString(kPassword, password);
  // The password is taken out before the pack is flattened: it goes to the server's login through
  // setUserPassword and is not stored with the user's data. The name is then set from the
  // argument, so a pack cannot rename the user.
  p.remove(kPassword);
  p.putUString(kName, text16(name));
  QCORE_TRY(t->together([&]() -> Status {
    // A login can exist without a pack, as getUserPack allows for, so the first save has to add
    // one.
    if (t->has(AccountKind::User, name)) return t->save(AccountKind::User, name, p.flatten());
    return t->add(AccountKind::User, name, p.flatten());
  }));
  open.reset();
  if (newPassword) QCORE_TRY(server_->store().setUserPassword(name, CXString(password).getUTF8()));
  tell({AccountKind::User, AccountChange::Updated, name, {}});
  return Status::ok();
}

Status CAuthenticationManager::deleteUser(const std::string& name) {
  QCORE_TRY(permitted("remove users"));
  if (name == server_->getLoginName()) return fail(Error::InvalidArgument, "a user does not remove its own login");
  QCORE_TRY(hasUser(name));
  QCORE_TRY(server_->store().removeUser(name));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  Status st = t->remove(AccountKind::User, name);
  // A user who had no pack is no failure, as the login is already gone at this point. Should the
  // pack remain after another error, createUser overwrites it when the name is used again.
  if (!st && st.code() != Error::NotFound) return st;
  open.reset();
  tell({AccountKind::User, AccountChange::Deleted, name, {}});
  return Status::ok();
}

// Built from the other methods, each with its own opening, so listeners hear Added and then
// Updated for the new name. Role and field values come along in the copied pack; a password does
// not, since saveUser keeps none there, and the new login stays unusable until one is saved.
Status CAuthenticationManager::duplicateUser(const std::string& name, const std::string& newName, CPack* out) {
  QCORE_TRY(permitted("add users"));
  CPack source;
  QCORE_TRY(getUserPack(name, &source));
  CPack made;
  QCORE_TRY(createUser(newName, &made));
  source.putUString(kName, text16(newName));
  QCORE_TRY(saveUser(newName, &source));
  return getUserPack(newName, out);
}

Status CAuthenticationManager::getUsersFieldValuesPack(const CPack& fields, CPack* out) {
  std::vector<GUID> asked;
  for (size_t i = 0; i < fields.count(); ++i) {
    const PackItem* item = fields.at(i);
    // The size is checked before the copy below, which reads exactly one GUID. The copy is used
    // because the item's bytes need not be aligned for a GUID.
    if (!item || item->type != kPackTypeGuid || item->data.size() != sizeof(GUID))
      return fail(Error::InvalidArgument, "the field list holds something that is not a field GUID");
    GUID g;
    std::memcpy(&g, item->data.data(), sizeof g);
    asked.push_back(g);
  }
  std::vector<std::string> logins;
  QCORE_TRY(userLogins(&logins));
  CPack users;
  QCORE_TRY(getUsersPack(&users));  // in the order of the logins
  *out = CPack::list();
  for (size_t u = 0; u < users.count() && u < logins.size(); ++u) {
    const CPack* user = users.at(u) ? users.getPack(users.at(u)->key) : nullptr;
    if (!user) continue;
    CPack row = CPack::record();
    row.putUString(kName, text16(logins[u]));
    CPack values = CPack::record();
    const CPack* kept = user->getPack(kFieldValues);
    DWORD key = 1;
    for (const GUID& g : asked) {
      // Each asked field gets a record even if the user has no value for it, so key n always
      // belongs to the nth field asked. With A and B asked and only B held, key 1 is empty and key
      // 2 holds B's record. If a field is stored twice, the later one is taken.
      CPack value = CPack::record();
      for (size_t i = 0; kept && i < kept->count(); ++i) {
        const CPack* v = kept->at(i) ? kept->getPack(kept->at(i)->key) : nullptr;
        GUID id;
        if (v && v->getGuid(kGuid, id) && id == g) value = *v;
      }
      values.putPack(key++, value);
    }
    row.putPack(kValue, values);
    out->appendPack(row);
  }
  return Status::ok();
}

// --- roles ---

namespace {

Status names(AccountTable* t, AccountKind kind, CPack* out) {
  std::vector<AccountEntry> list;
  QCORE_TRY(t->list(kind, &list));
  *out = CPack::list();
  for (const AccountEntry& e : list) {
    const std::u16string text = text16(e.name);
    out->append(kPackTypeUChr, text.data(), text.size() * 2);
  }
  return Status::ok();
}

}  // namespace

Status CAuthenticationManager::getRoleNamesPack(CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  return names(t, AccountKind::Role, out);
}

Status CAuthenticationManager::getRolesPack(CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<AccountEntry> list;
  QCORE_TRY(t->list(AccountKind::Role, &list));
  *out = CPack::record();
  DWORD key = 1;
  for (const AccountEntry& e : list) {
    CPack one;
    QCORE_TRY(packOf(e.data, &one));
    out->putPack(key++, one);
  }
  return Status::ok();
}

Status CAuthenticationManager::getRolePack(const std::string& name, CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<uint8_t> bytes;
  QCORE_TRY(t->get(AccountKind::Role, name, &bytes));
  return packOf(bytes, out);
}

Status CAuthenticationManager::createRole(const std::string& name, CPack* out) {
  QCORE_TRY(permitted("add roles"));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  CPack p = namePack(name);
  QCORE_TRY(t->add(AccountKind::Role, name, p.flatten()));
  open.reset();
  tell({AccountKind::Role, AccountChange::Added, name, {}});
  *out = std::move(p);
  return Status::ok();
}

Status CAuthenticationManager::saveRole(const std::string& name, const CPack* pack) {
  QCORE_TRY(permitted("change roles"));
  if (!pack) return fail(Error::InvalidArgument, "no role given to save");
  CPack p = *pack;
  // The name inside the pack follows the argument, so saving cannot rename a role; renameRole does
  // that, as the users' packs have to change with it.
  p.putUString(kName, text16(name));
  return savePack(AccountKind::Role, name, p);
}

namespace {
// The users whose pack gives them a role.
Status usersOfRole(AccountTable* t, const std::string& role, std::vector<std::pair<std::string, CPack>>* out) {
  std::vector<AccountEntry> users;
  QCORE_TRY(t->list(AccountKind::User, &users));
  for (const AccountEntry& e : users) {
    CPack p;
    QCORE_TRY(packOf(e.data, &p));
    if (textOf(p, kRole) == role) out->emplace_back(e.name, std::move(p));
  }
  return Status::ok();
}
}  // namespace

Status CAuthenticationManager::deleteRole(const std::string& name) {
  QCORE_TRY(permitted("remove roles"));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<std::pair<std::string, CPack>> users;
  QCORE_TRY(usersOfRole(t, name, &users));
  // A role in use is refused, because its users would be left with the name of a role that no
  // longer exists. The message names the first user found.
  if (!users.empty())
    return fail(Error::InvalidArgument, "the role \"" + name + "\" is given to the user \"" + users[0].first + "\"");
  QCORE_TRY(t->remove(AccountKind::Role, name));
  open.reset();
  tell({AccountKind::Role, AccountChange::Deleted, name, {}});
  return Status::ok();
}

Status CAuthenticationManager::renameRole(const std::string& name, const std::string& newName) {
  QCORE_TRY(permitted("rename roles"));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  // Declared outside the lambda because the same list is needed after the commit to tell about
  // each changed user.
  std::vector<std::pair<std::string, CPack>> users;
  QCORE_TRY(t->together([&]() -> Status {
    // The role's name stands in three places: the table key, the role's own pack and the pack of
    // each user who has it. All are rewritten inside one together call, and any failing step
    // returns its status through it. The users are gathered under the old name, before their packs
    // change.
    QCORE_TRY(usersOfRole(t, name, &users));
    QCORE_TRY(t->rename(AccountKind::Role, name, newName));
    std::vector<uint8_t> bytes;
    CPack role;
    QCORE_TRY(t->get(AccountKind::Role, newName, &bytes));
    QCORE_TRY(packOf(bytes, &role));
    role.putUString(kName, text16(newName));
    QCORE_TRY(t->save(AccountKind::Role, newName, role.flatten()));
    for (auto& [user, pack] : users) {
      pack.putUString(kRole, text16(newName));
      QCORE_TRY(t->save(AccountKind::User, user, pack.flatten()));
    }
    return Status::ok();
  }));
  open.reset();
  // Renaming a role that two users have sends three changes: one Renamed for the role and one
  // Updated for each user.
  tell({AccountKind::Role, AccountChange::Renamed, name, newName});
  for (const auto& u : users) tell({AccountKind::User, AccountChange::Updated, u.first, {}});
  return Status::ok();
}

Status CAuthenticationManager::duplicateRole(const std::string& name, const std::string& newName, CPack* out) {
  QCORE_TRY(permitted("add roles"));
  CPack p;
  // getRolePack opens and closes the accounts by itself, so it is called before this method's own
  // opening. Only the name inside the copy changes; no user is given the new role.
  QCORE_TRY(getRolePack(name, &p));
  p.putUString(kName, text16(newName));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  QCORE_TRY(t->add(AccountKind::Role, newName, p.flatten()));
  open.reset();
  tell({AccountKind::Role, AccountChange::Added, newName, {}});
  *out = std::move(p);
  return Status::ok();
}

// --- client groups ---

Status CAuthenticationManager::createOpenCatalogClientGroup(const std::string& name, CPack* out) {
  QCORE_TRY(permitted("add client groups"));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  CPack p = namePack(name);
  // Client group changes are not told to listeners, here or in the methods below, as deliver has
  // no call for that kind.
  QCORE_TRY(t->add(AccountKind::ClientGroup, name, p.flatten()));
  *out = std::move(p);
  return Status::ok();
}

Status CAuthenticationManager::getOpenCatalogClientGroupData(const std::string& name, CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  std::vector<uint8_t> bytes;
  QCORE_TRY(t->get(AccountKind::ClientGroup, name, &bytes));
  return packOf(bytes, out);
}

Status CAuthenticationManager::saveOpenCatalogClientGroup(const std::string& name, const CPack* pack) {
  QCORE_TRY(permitted("change client groups"));
  if (!pack) return fail(Error::InvalidArgument, "no client group given to save");
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  CPack p = *pack;
  p.putUString(kName, text16(name));
  // Saves through the table directly, since savePack would also send a change.
  return t->save(AccountKind::ClientGroup, name, p.flatten());
}

Status CAuthenticationManager::renameOpenCatalogClientGroup(const std::string& name, const std::string& newName) {
  QCORE_TRY(permitted("rename client groups"));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  return t->together([&]() -> Status {
    // The name stands both in the table key and inside the pack, so the entry is renamed, read
    // back under its new key and saved with the new name. Unlike a role, no user pack is searched
    // for it.
    QCORE_TRY(t->rename(AccountKind::ClientGroup, name, newName));
    std::vector<uint8_t> bytes;
    CPack p;
    QCORE_TRY(t->get(AccountKind::ClientGroup, newName, &bytes));
    QCORE_TRY(packOf(bytes, &p));
    p.putUString(kName, text16(newName));
    return t->save(AccountKind::ClientGroup, newName, p.flatten());
  });
}

Status CAuthenticationManager::deleteOpenCatalogClientGroup(const std::string& name) {
  QCORE_TRY(permitted("remove client groups"));
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  return t->remove(AccountKind::ClientGroup, name);
}

Status CAuthenticationManager::getOpenCatalogClientGroupNames(CPack* out) {
  std::unique_ptr<qcore::AccountsOpen> open;
  QCORE_TRY(accounts(&open));
  AccountTable* t = &open->table();
  return names(t, AccountKind::ClientGroup, out);
}
