#pragma once
// The SQLite driver of SqlConnection: one connection to a catalog file.

#include <sqlite3.h>

#include <memory>
#include <string>
#include <unordered_map>

#include "platform/qcore/sql_connection.h"

namespace qcore {

// The status of an engine failure on a connection: its kind from the result
// code, and a message that names the connection's file.
Status sqlFailure(sqlite3* db, int rc, const std::string& text);

class SqliteStatement final : public SqlStatement {
 public:
  explicit SqliteStatement(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~SqliteStatement() override;

  // For the hot paths that bind and step numbers themselves (text and bytes
  // still go through bindBorrowed and the rest, which track what they bind).
  sqlite3_stmt* handle() const { return stmt_; }

  SqlStatement& bind(int index, int64_t v) override;
  SqlStatement& bind(int index, double v) override;
  SqlStatement& bind(int index, std::string_view text) override;
  SqlStatement& bindBlob(int index, std::span<const uint8_t> bytes) override;
  SqlStatement& bindNull(int index) override;
  SqlStatement& bindBorrowed(int index, std::string_view text) override;
  SqlStatement& bindBlobBorrowed(int index, std::span<const uint8_t> bytes) override;
  bool step() override;
  void reset() override;
  void rewind() override;
  // Unbinds parameters that point into a caller's memory, if any do.
  void dropBorrowed();

  int64_t getInt(int column) const override { return sqlite3_column_int64(stmt_, column); }
  double getReal(int column) const override { return sqlite3_column_double(stmt_, column); }
  std::string getText(int column) const override;
  std::vector<uint8_t> getBlob(int column) const override;
  size_t columnBytes(int column) const override { return static_cast<size_t>(sqlite3_column_bytes(stmt_, column)); }
  int columnType(int column) const override { return sqlite3_column_type(stmt_, column); }

 private:
  sqlite3_stmt* stmt_;
  bool borrowed_ = false;  // a parameter points into the caller's memory
};

// The statement cache's hash: statement texts share long beginnings ("INSERT
// INTO RecordValues(..."), so the length and a few words from the beginning,
// the middle and the end pick the bucket, and texts are told apart whole.
struct StatementTextHash {
  size_t operator()(const std::string& text) const noexcept;
};

class SqliteConnection : public SqlConnection {
 public:
  SqliteConnection() = default;
  ~SqliteConnection() override;

  // flags as for sqlite3_open_v2. The raw result code stays available for the
  // caller that turns it into a user's error.
  int open(const std::string& path, int flags);

  const SqlDialect& dialect() const override { return kSqliteDialect; }
  void close() override;
  bool isOpen() const override { return db_ != nullptr; }
  using SqlConnection::exec;
  Status exec(const char* sql) override;
  using SqlConnection::prepare;
  SqlStatement* prepare(const std::string& sql) override;
  std::unique_ptr<SqlStatement> prepareOnce(const std::string& sql, Status* status) override;

  int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
  int changes() const override { return sqlite3_changes(db_); }
  int64_t totalChanges() const override { return sqlite3_total_changes64(db_); }
  bool inTransaction() const override { return db_ && !sqlite3_get_autocommit(db_); }
  std::string lastError() const override;
  int lastErrorCode() const override { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }
  sqlite3* raw() const override { return db_; }
  Status storageError(const std::string& what) const override;

 private:
  sqlite3* db_ = nullptr;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>, StatementTextHash> cache_;
};

}  // namespace qcore
