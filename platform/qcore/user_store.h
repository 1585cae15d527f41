#pragma once
// Users, their roles (permission sets) and groups, and the named rights a role
// grants ("$DeleteRecords", ...). A catalog without users belongs to whoever
// opens it; once users exist, a session logs in and holds a user context.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

class Catalog;

// The rights the client asks for.
inline constexpr const char* kPermissionNames[] = {
    "$DeleteRecords",   "$CreateRecords",          "$ModifyRecords",         "$CheckoutAssets",
    "$CreateCategories", "$ModifyCategories",      "$DeleteCategories",      "$TransferAssets",
    "$ManageUserAssetActions", "$ViewSharedAssetAction", "$BackupAdmin",
};
// The right to open the catalog at all (a role's "can open catalog").
inline constexpr char kPermissionOpenCatalog[] = "$OpenCatalog";

struct Role {
  int32_t id = 0;
  std::string name;
  int32_t groupId = 0;
  std::string htmlTemplate;
  std::string recordFilter;
  std::string categoryFilter;
  std::set<std::string> rights;
};

struct UserGroup {
  int32_t id = 0;
  std::string name;
};

struct UserInfo {
  int32_t id = 0;
  std::string login;
  int32_t roleId = 0;
  bool isAdmin = false;
  bool isGuest = false;
};

// Who works with a catalog. The owner context stands for a catalog without users.
struct UserContext {
  int32_t userId = 0;
  std::string login;
  bool isAdmin = false;
  bool isGuest = false;
  bool isOwner = false;
};

class UserStore {
 public:
  explicit UserStore(Catalog& catalog) : catalog_(catalog) {}

  Status addGroup(const std::string& name, int32_t* id);
  Status removeGroup(int32_t id);
  Status renameGroup(int32_t id, const std::string& name);
  std::vector<UserGroup> groups() const;

  Status addRole(const std::string& name, int32_t* id);
  Status removeRole(int32_t id);
  Status getRole(int32_t id, Role* out) const;
  Status findRole(const std::string& name, int32_t* id) const;
  std::vector<Role> roles() const;
  // Writes the role's names, group, texts and rights as given.
  Status saveRole(const Role& role);

  Status addUser(const std::string& login, std::string_view password, int32_t roleId, bool isAdmin, int32_t* id);
  Status removeUser(int32_t id);
  Status getUser(int32_t id, UserInfo* out) const;
  std::vector<UserInfo> users() const;
  bool hasUsers() const;
  // Changes a password after checking the old one.
  // The permission bits a user brought from a version-4 catalog: bits 0-2
  // as they were, bit 3 its old bit 4, bit 4 its old bit 5. A user that
  // brought none answers NotFound.
  Status setVersion4Permissions(int32_t id, int32_t bits);
  Status version4Permissions(int32_t id, int32_t* bits) const;

  Status changePassword(int32_t id, std::string_view oldPassword, std::string_view newPassword);
  // Sets a password without the old one (an administrator's job).
  Status setPassword(int32_t id, std::string_view password);

  // Checks a login; a wrong password and an unknown login give the same error.
  Status login(const std::string& login, std::string_view password, UserContext* out) const;
  // The context of a catalog without users.
  UserContext ownerContext() const;
  bool hasPermission(const UserContext& user, std::string_view permission) const;

 private:
  Catalog& catalog_;
};

}  // namespace qcore
