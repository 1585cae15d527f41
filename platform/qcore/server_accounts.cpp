/*
 * Keeps a server's named administration entries as rows of one SQL table and turns changes to them
 * into text notices and back. The four writing operations build an AccountChange and hand their
 * SQL to change(), which runs it and then the announcer inside one transaction, so a refused
 * announcement also undoes the row. together() puts several such changes under a single
 * transaction, and the depth counter it shares with change() keeps inner ones from beginning their
 * own. Reads go straight to the connection and begin no transaction.
 */
#include "platform/qcore/server_accounts.h"

#include <charconv>

#include "platform/qcore/sql_connection.h"

namespace qcore {

namespace {

// The first word of a notice. readAccountNotice compares it whole, so a client that knows another
// tag ignores the notice instead of misreading it.
constexpr char kNoticeTag[] = "quorvel-accounts1";

// The loop variable must be unsigned: a byte such as 0xC3 in a signed char would be negative and
// index before the digits. Here it gives "c3".
std::string hex(std::string_view text) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() * 2);
  for (unsigned char c : text) {
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out;
}

// Reads two digits at a time; empty text gives an empty name. On failure the output may already
// hold the bytes decoded so far.
bool unhex(std::string_view text, std::string* out) {
  if (text.size() % 2) return false;
  out->clear();
  for (size_t i = 0; i < text.size(); i += 2) {
    unsigned v = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + i + 2, v, 16);
    // from_chars stops quietly at the first character it can't use: "4g" reads as 4 with no error,
    // and only the end pointer shows that the pair wasn't whole.
    if (r.ec != std::errc() || r.ptr != text.data() + i + 2) return false;
    *out += static_cast<char>(v);
  }
  return true;
}

// Splits at every single space and keeps empty pieces: "a  b" gives "a", "" and "b", and empty
// text gives one empty word. The reader's word count therefore notices stray spaces. The views
// point into the text, which must outlive them.
std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> out;
  size_t at = 0;
  while (at <= text.size()) {
    const size_t end = std::min(text.find(' ', at), text.size());
    out.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return out;
}

// Takes the text only if all of it is a number, so "2x" fails. A leading minus is accepted, which
// is why the caller checks the lower bound too.
bool number(std::string_view text, int32_t* out) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

const char* kindName(AccountKind kind) {
  switch (kind) {
    case AccountKind::User: return "user";
    case AccountKind::Role: return "role";
    case AccountKind::Field: return "field definition";
    case AccountKind::ClientGroup: return "client group";
  }
  return "entry";
}

}  // namespace

// A role "ab" renamed to "b" by sender "s1" gives "quorvel-accounts1 s1 2 4 6162 62". The sender
// goes in as it is, so it must be non-empty and hold no space to be read back.
std::string accountNoticePayload(const std::string& sender, const AccountChange& change) {
  std::string out = std::string(kNoticeTag) + " " + sender + " " + std::to_string(static_cast<int32_t>(change.kind)) +
                    " " + std::to_string(static_cast<int32_t>(change.event)) + " " + hex(change.name);
  if (change.event == AccountChange::Renamed) out += " " + hex(change.newName);
  return out;
}

bool readAccountNotice(std::string_view payload, std::string* sender, AccountChange* out) {
  const std::vector<std::string_view> w = words(payload);
  // The count is checked first, since the words up to w[4] are indexed below without another look.
  if (w.size() < 5 || w[0] != kNoticeTag || w[1].empty()) return false;
  int32_t kind = 0, event = 0;
  if (!number(w[2], &kind) || kind < 1 || kind > 4 || !number(w[3], &event) || event < 1 || event > 4) return false;
  // Filled on the side and handed over only when every word has decoded, so a refused payload
  // leaves the caller's sender and change untouched.
  AccountChange c;
  c.kind = static_cast<AccountKind>(kind);
  c.event = static_cast<AccountChange::Event>(event);
  // A rename has exactly six words and the other events five. This also makes w[5] certain to
  // exist for the rename below.
  if (w.size() != (c.event == AccountChange::Renamed ? 6u : 5u) || !unhex(w[4], &c.name)) return false;
  if (c.event == AccountChange::Renamed && !unhex(w[5], &c.newName)) return false;
  *sender = std::string(w[1]);
  *out = std::move(c);
  return true;
}

std::string AccountTable::createStatement(const std::string& table, bool postgres) {
  return "CREATE TABLE IF NOT EXISTS " + table + "(kind INTEGER NOT NULL, name TEXT NOT NULL, data " +
         (postgres ? "BYTEA" : "BLOB") + " NOT NULL, PRIMARY KEY(kind, name))";
}

// Rows read before a failure stay in the list, so the returned status decides whether it is
// complete.
Status AccountTable::list(AccountKind kind, std::vector<AccountEntry>* out) const {
  out->clear();
  SqlStatement* s = db_.prepare("SELECT name, data FROM " + table_ + " WHERE kind = ? ORDER BY name");
  if (!s) return db_.storageError(std::string("cannot read the server's ") + kindName(kind) + "s");
  SqlQuery q(*s);
  q->bind(1, int64_t{static_cast<int32_t>(kind)});
  while (q->step()) out->push_back({q->getText(0), q->getBlob(1)});
  return q->status();
}

Status AccountTable::get(AccountKind kind, const std::string& name, std::vector<uint8_t>* out) const {
  SqlStatement* s = db_.prepare("SELECT data FROM " + table_ + " WHERE kind = ? AND name = ?");
  if (!s) return db_.storageError(std::string("cannot read the server's ") + kindName(kind) + "s");
  SqlQuery q(*s);
  q->bind(1, int64_t{static_cast<int32_t>(kind)}).bind(2, std::string_view(name));
  // A step without a row means either no such entry or a failed read; the query's status is asked
  // first so that a storage error isn't reported as NotFound.
  if (!q->step()) {
    QCORE_TRY(q->status());
    return fail(Error::NotFound, std::string("no ") + kindName(kind) + " \"" + name + "\"");
  }
  // has() passes null here, wanting only the status.
  if (out) *out = q->getBlob(0);
  return Status::ok();
}

// Any failure of the read counts as absent, not only NotFound.
bool AccountTable::has(AccountKind kind, const std::string& name) const { return get(kind, name, nullptr).isOk(); }

Status AccountTable::change(const AccountChange& what, const std::function<Status()>& work) {
  // Begins a transaction only when none is open. Otherwise a failure is just returned, and whoever
  // began the outer transaction must roll it back.
  const bool own = depth_ == 0 && !db_.inTransaction();
  if (own) QCORE_TRY(db_.exec("BEGIN"));
  ++depth_;
  Status st = work();
  // Announced after the work has succeeded but before COMMIT, while a failure can still undo the
  // row.
  if (st && announce_) st = announce_(what);
  --depth_;
  if (own) {
    if (st) st = db_.exec("COMMIT");
    // Also reached when COMMIT itself failed. The rollback's own result is dropped so that the
    // caller gets the first error.
    if (!st) static_cast<void>(db_.exec("ROLLBACK"));
  }
  return st;
}

// The same transaction frame as change() without an announcement of its own; each change made
// inside announces itself. The work must return the failures of its operations, because only its
// status leads to the rollback.
Status AccountTable::together(const std::function<Status()>& work) {
  const bool own = depth_ == 0 && !db_.inTransaction();
  if (own) QCORE_TRY(db_.exec("BEGIN"));
  ++depth_;
  Status st = work();
  --depth_;
  if (own) {
    if (st) st = db_.exec("COMMIT");
    if (!st) static_cast<void>(db_.exec("ROLLBACK"));
  }
  return st;
}

Status AccountTable::add(AccountKind kind, const std::string& name, std::span<const uint8_t> data) {
  if (name.empty()) return fail(Error::InvalidArgument, std::string("a ") + kindName(kind) + " needs a name");
  return change({kind, AccountChange::Added, name, {}}, [&]() -> Status {
    // Looked up within the transaction, ahead of the insert, so that a taken name gives
    // AlreadyExists and not the storage's complaint about the primary key.
    if (has(kind, name)) return fail(Error::AlreadyExists, std::string("a ") + kindName(kind) + " \"" + name + "\" exists");
    SqlStatement* s = db_.prepare("INSERT INTO " + table_ + "(kind, name, data) VALUES(?, ?, ?)");
    if (!s) return db_.storageError(std::string("cannot add a ") + kindName(kind));
    SqlQuery q(*s);
    return q->bind(1, int64_t{static_cast<int32_t>(kind)}).bind(2, std::string_view(name)).bindBlob(3, data).run();
  });
}

Status AccountTable::save(AccountKind kind, const std::string& name, std::span<const uint8_t> data) {
  return change({kind, AccountChange::Updated, name, {}}, [&]() -> Status {
    SqlStatement* s = db_.prepare("UPDATE " + table_ + " SET data = ? WHERE kind = ? AND name = ?");
    if (!s) return db_.storageError(std::string("cannot save a ") + kindName(kind));
    SqlQuery q(*s);
    QCORE_TRY(q->bindBlob(1, data).bind(2, int64_t{static_cast<int32_t>(kind)}).bind(3, std::string_view(name)).run());
    // An UPDATE that matches no row succeeds in SQL; the count of changed rows is what tells a
    // missing entry. The failure keeps change() from announcing it.
    if (db_.changes() == 0) return fail(Error::NotFound, std::string("no ") + kindName(kind) + " \"" + name + "\"");
    return Status::ok();
  });
}

Status AccountTable::remove(AccountKind kind, const std::string& name) {
  return change({kind, AccountChange::Deleted, name, {}}, [&]() -> Status {
    SqlStatement* s = db_.prepare("DELETE FROM " + table_ + " WHERE kind = ? AND name = ?");
    if (!s) return db_.storageError(std::string("cannot delete a ") + kindName(kind));
    SqlQuery q(*s);
    QCORE_TRY(q->bind(1, int64_t{static_cast<int32_t>(kind)}).bind(2, std::string_view(name)).run());
    // Deleting a missing entry is an error here, so no Deleted notice goes out for it.
    if (db_.changes() == 0) return fail(Error::NotFound, std::string("no ") + kindName(kind) + " \"" + name + "\"");
    return Status::ok();
  });
}

Status AccountTable::rename(AccountKind kind, const std::string& from, const std::string& to) {
  if (to.empty()) return fail(Error::InvalidArgument, std::string("a ") + kindName(kind) + " needs a name");
  return change({kind, AccountChange::Renamed, from, to}, [&]() -> Status {
    // Renaming an entry to its own name skips the lookup, which would find the entry itself and
    // refuse. The update then runs and is announced like any other rename.
    if (from != to && has(kind, to))
      return fail(Error::AlreadyExists, std::string("a ") + kindName(kind) + " \"" + to + "\" exists");
    SqlStatement* s = db_.prepare("UPDATE " + table_ + " SET name = ? WHERE kind = ? AND name = ?");
    if (!s) return db_.storageError(std::string("cannot rename a ") + kindName(kind));
    SqlQuery q(*s);
    QCORE_TRY(q->bind(1, std::string_view(to)).bind(2, int64_t{static_cast<int32_t>(kind)}).bind(3, std::string_view(from)).run());
    if (db_.changes() == 0) return fail(Error::NotFound, std::string("no ") + kindName(kind) + " \"" + from + "\"");
    return Status::ok();
  });
}

}  // namespace qcore
