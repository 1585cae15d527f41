#pragma once
// The administration of a server's users: its users, roles, user field
// definitions and client groups for catalog opening, each as a pack, read by
// any user of the server and changed only by its administrators (the core
// refuses it to others, and a server that knows its logins refuses it again).
// Changes are told to the listeners of the managers of the same server
// connection at once, and, where the server has other clients, to theirs
// through the server.
//
// The packs, by their keys:
//   user          'name' login, 'role' role name (may be missing), 'fval' the
//                 user's field values (a list of packs: 'guid' the field,
//                 'valu' the value); 'pass' in a saved pack sets the user's
//                 password and is never kept
//   role          'name', anything else as given
//   field         'guid', 'name', 'type' (a field type number)
//   client group  'name', anything else as given
// Name lists are lists of 16-bit texts; field definition IDs a list of
// GUIDs; users and roles a record of packs keyed 1, 2, ...; field
// definitions a list of packs.

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/com/guid.h"
#include "platform/orvik/pack.h"
#include "platform/qcore/server_accounts.h"
#include "platform/qcore/status.h"

class CServer;
class CQuorvelSession;

// Hears the changes of a server's users, roles and field definitions.
class INotifyAuthenticator {
 public:
  virtual ~INotifyAuthenticator() = default;
  virtual void fieldAdded(const GUID& field) = 0;
  virtual void fieldUpdated(const GUID& field) = 0;
  virtual void fieldDeleted(const GUID& field) = 0;
  virtual void userAdded(const std::string& name) = 0;
  virtual void userUpdated(const std::string& name) = 0;
  virtual void userDeleted(const std::string& name) = 0;
  virtual void roleAdded(const std::string& name) = 0;
  virtual void roleUpdated(const std::string& name) = 0;
  virtual void roleDeleted(const std::string& name) = 0;
  virtual void roleRenamed(const std::string& oldName, const std::string& newName) = 0;
};

class CAuthenticationManager {
 public:
  // A manager over a new connection to the server of a name with a login,
  // or over a connection there is (a reference of its own); one reference
  // for the caller.
  static qcore::Status getAuthenticationManager(const std::string& server, const std::string& login,
                                                std::string_view password, CAuthenticationManager** out);
  static qcore::Status getAuthenticationManager(CServer* server, CAuthenticationManager** out);

  CAuthenticationManager(const CAuthenticationManager&) = delete;
  CAuthenticationManager& operator=(const CAuthenticationManager&) = delete;
  void AddRef() { ++refs_; }
  void Release() {
    if (--refs_ == 0) delete this;
  }

  CServer* getServer() const { return server_; }
  // The session of the server (lent).
  CQuorvelSession* getQuorvelSession() const;

  // User field definitions, by their GUIDs.
  qcore::Status getFieldDefinitionGUIDsPack(CPack* out);
  qcore::Status getFieldDefinitionsPack(CPack* out);
  qcore::Status getFieldDefinitionPack(const GUID& field, CPack* out);
  qcore::Status createFieldDefinition(const GUID& field, const std::string& name, int32_t type, CPack* out);
  // A null pack is refused and changes nothing.
  qcore::Status saveFieldDefinition(const GUID& field, const CPack* pack);
  qcore::Status deleteFieldDefinition(const GUID& field);

  // The server's name, kind and version, and who is logged in ('user',
  // 'IAdm').
  qcore::Status getServerSettingsPack(CPack* out);

  // Users: the logins of the server. A login without a pack of its own has
  // an empty one.
  qcore::Status getUserNamesPack(CPack* out);
  qcore::Status getUsersPack(CPack* out);
  qcore::Status getUserPack(const std::string& name, CPack* out);
  // A new login, which cannot log in until a password is saved for it.
  qcore::Status createUser(const std::string& name, CPack* out);
  qcore::Status saveUser(const std::string& name, const CPack* pack);
  qcore::Status deleteUser(const std::string& name);
  // A new user with the pack (and role) of another, without its password.
  qcore::Status duplicateUser(const std::string& name, const std::string& newName, CPack* out);
  // For each user in the order of the logins, a pack of its login ('name')
  // and the values ('valu' in a pack keyed 1, 2, ... in the order asked) of
  // the fields of a GUID list that it has; a field it lacks is an empty pack.
  qcore::Status getUsersFieldValuesPack(const CPack& fields, CPack* out);

  qcore::Status getRoleNamesPack(CPack* out);
  qcore::Status getRolesPack(CPack* out);
  qcore::Status getRolePack(const std::string& name, CPack* out);
  qcore::Status createRole(const std::string& name, CPack* out);
  qcore::Status saveRole(const std::string& name, const CPack* pack);
  // A role that users have is not deleted.
  qcore::Status deleteRole(const std::string& name);
  // The users of the role have it under its new name.
  qcore::Status renameRole(const std::string& name, const std::string& newName);
  qcore::Status duplicateRole(const std::string& name, const std::string& newName, CPack* out);

  qcore::Status createOpenCatalogClientGroup(const std::string& name, CPack* out);
  qcore::Status getOpenCatalogClientGroupData(const std::string& name, CPack* out);
  qcore::Status saveOpenCatalogClientGroup(const std::string& name, const CPack* pack);
  qcore::Status renameOpenCatalogClientGroup(const std::string& name, const std::string& newName);
  qcore::Status deleteOpenCatalogClientGroup(const std::string& name);
  qcore::Status getOpenCatalogClientGroupNames(CPack* out);

  // The listener of the manager (none ends it): a new one takes the place of
  // the last, which hears nothing more once this returns. It hears on the
  // thread that made a change of this connection, and on a thread of the
  // server's for changes of other clients.
  long registerListener(std::shared_ptr<INotifyAuthenticator> listener);

  long isAdmin() const;
  // The manager starts in simple mode until advanced mode is asked for.
  long isSimpleMode() const { return simple_ ? 1 : 0; }
  void setAdvancedMode() { simple_ = false; }
  long isEnterpriseServer() const;

  struct Subscription;

 private:
  explicit CAuthenticationManager(CServer* server);
  ~CAuthenticationManager();

  qcore::Status accounts(std::unique_ptr<qcore::AccountsOpen>* out);
  // The session's user must be an administrator of the server.
  qcore::Status permitted(const char* what) const;
  qcore::Status checkLogin(const std::string& name) const;
  qcore::Status userLogins(std::vector<std::string>* out);
  qcore::Status hasUser(const std::string& name);
  void tell(const qcore::AccountChange& change);
  qcore::Status savePack(qcore::AccountKind kind, const std::string& name, const CPack& pack);

  std::atomic<long> refs_{1};
  CServer* server_;
  std::atomic<bool> simple_{true};
  std::shared_ptr<Subscription> subscription_;
};
