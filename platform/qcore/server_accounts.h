#pragma once
// What a server keeps for its administration besides the logins: the packs
// of its users, its roles, its user field definitions and its client groups
// for catalog opening, by kind and name, in one SQL table (kind, name, data)
// of the server's storage. The users' logins themselves stay where the
// server checks them (ServerStore).
//
// A change can be announced to the server's other clients inside its own
// transaction; the announcement's text is this library's own:
//
//   "quorvel-accounts1 <sender> <kind> <event> <name in hex> [<new name in hex>]"
//
// Names travel in hex, so that any name of any length reads back whole.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

class SqlConnection;

enum class AccountKind : int32_t { User = 1, Role = 2, Field = 3, ClientGroup = 4 };

struct AccountEntry {
  std::string name;
  std::vector<uint8_t> data;
};

struct AccountChange {
  enum Event : int32_t { Added = 1, Updated = 2, Deleted = 3, Renamed = 4 };
  AccountKind kind = AccountKind::User;
  Event event = Added;
  std::string name;
  std::string newName;  // a rename's
  bool operator==(const AccountChange&) const = default;
};

std::string accountNoticePayload(const std::string& sender, const AccountChange& change);
// False for anything that is not one of ours, whole.
bool readAccountNotice(std::string_view payload, std::string* sender, AccountChange* out);

class AccountTable {
 public:
  // Runs inside the transaction of a change; a failure undoes the change.
  using Announce = std::function<Status(const AccountChange&)>;

  // `table` is this library's own name of the table, never outside text.
  AccountTable(SqlConnection& db, std::string table, Announce announce = {})
      : db_(db), table_(std::move(table)), announce_(std::move(announce)) {}

  // The statement that makes the table where it is missing.
  static std::string createStatement(const std::string& table, bool postgres);

  // The entries of a kind in the order of their names.
  Status list(AccountKind kind, std::vector<AccountEntry>* out) const;
  // NotFound when there is none of the name.
  Status get(AccountKind kind, const std::string& name, std::vector<uint8_t>* out) const;
  bool has(AccountKind kind, const std::string& name) const;
  // A new entry (AlreadyExists for a taken name), or a new value of an
  // entry there (NotFound without one).
  Status add(AccountKind kind, const std::string& name, std::span<const uint8_t> data);
  Status save(AccountKind kind, const std::string& name, std::span<const uint8_t> data);
  Status remove(AccountKind kind, const std::string& name);
  // A taken new name is refused.
  Status rename(AccountKind kind, const std::string& from, const std::string& to);
  // Runs several changes in one transaction; `work` runs the table's
  // operations, and a failure of any undoes them all.
  Status together(const std::function<Status()>& work);

 private:
  Status change(const AccountChange& change, const std::function<Status()>& work);

  SqlConnection& db_;
  std::string table_;
  Announce announce_;
  int depth_ = 0;  // of together()
};

// An account table open for the one who holds it.
class AccountsOpen {
 public:
  virtual ~AccountsOpen() = default;
  virtual AccountTable& table() = 0;
};

}  // namespace qcore
