#include "platform/qcore/sqlite_connection.h"

#include <algorithm>
#include <cstring>

namespace qcore {

namespace {

// SQLite keeps statistics of its memory under one process-wide lock taken on
// every allocation, and a step allocates several times (Debian's SQLite has
// no per-connection lookaside): the catalogs go without them, as SQLite's
// own advice for speed has it. Set as the library loads, before SQLite is
// first used; where something else initialised SQLite first, it is refused
// and nothing changes.
[[maybe_unused]] const int memoryStatisticsOff = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

// The file of a connection, as the user named it, for messages.
std::string fileOf(sqlite3* db) {
  const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
  return file && *file ? file : "(no file)";
}

}  // namespace

Status sqlFailure(sqlite3* db, int rc, const std::string& text) {
  const int primary = rc & 0xFF;
  const Error code = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? Error::Locked
                     : primary == SQLITE_READONLY                       ? Error::ReadOnly
                     : primary == SQLITE_NOTADB                         ? Error::NotACatalog
                     : primary == SQLITE_CORRUPT                        ? Error::Damaged
                                                                        : Error::Storage;
  return fail(code, "database error in \"" + fileOf(db) + "\": " + text);
}

size_t StatementTextHash::operator()(const std::string& text) const noexcept {
  const size_t n = text.size();
  uint64_t h = 0xcbf29ce484222325ull ^ n;
  for (const size_t at : {size_t{0}, n / 2, n > 8 ? n - 8 : 0}) {
    uint64_t word = 0;
    std::memcpy(&word, text.data() + at, std::min<size_t>(8, n - at));
    h = (h ^ word) * 0x100000001b3ull;
    h ^= h >> 29;
  }
  return static_cast<size_t>(h);
}

SqlStatement& SqliteStatement::bind(int index, int64_t v) {
  sqlite3_bind_int64(stmt_, index, v);
  return *this;
}

SqlStatement& SqliteStatement::bind(int index, double v) {
  sqlite3_bind_double(stmt_, index, v);
  return *this;
}

SqlStatement& SqliteStatement::bind(int index, std::string_view text) {
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  return *this;
}

SqlStatement& SqliteStatement::bindBlob(int index, std::span<const uint8_t> bytes) {
  // A zero-length blob is still a blob, not NULL.
  static const uint8_t empty = 0;
  sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &empty : bytes.data(), bytes.size(), SQLITE_TRANSIENT);
  return *this;
}

SqlStatement& SqliteStatement::bindBorrowed(int index, std::string_view text) {
  sqlite3_bind_text64(stmt_, index, text.data(), text.size(), SQLITE_STATIC, SQLITE_UTF8);
  borrowed_ = true;
  return *this;
}

SqlStatement& SqliteStatement::bindBlobBorrowed(int index, std::span<const uint8_t> bytes) {
  static const uint8_t empty = 0;
  sqlite3_bind_blob64(stmt_, index, bytes.empty() ? &empty : bytes.data(), bytes.size(), SQLITE_STATIC);
  borrowed_ = true;
  return *this;
}

SqlStatement& SqliteStatement::bindNull(int index) {
  sqlite3_bind_null(stmt_, index);
  return *this;
}

bool SqliteStatement::step() {
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc != SQLITE_DONE) {
    sqlite3* db = sqlite3_db_handle(stmt_);
    status_ = sqlFailure(db, rc, sqlite3_errmsg(db));
  }
  return false;
}

void SqliteStatement::reset() {
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
  borrowed_ = false;
  if (!status_) status_ = Status::ok();
}

void SqliteStatement::rewind() {
  // Borrowed memory may be gone once the caller's scope ends: the binding
  // stays only until the statement is bound again, or handed out by its text.
  sqlite3_reset(stmt_);
  if (!status_) status_ = Status::ok();
}

void SqliteStatement::dropBorrowed() {
  if (!borrowed_) return;
  sqlite3_clear_bindings(stmt_);
  borrowed_ = false;
}

std::string SqliteStatement::getText(int column) const {
  const unsigned char* p = sqlite3_column_text(stmt_, column);
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

std::vector<uint8_t> SqliteStatement::getBlob(int column) const {
  const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::vector<uint8_t>(p, p + n) : std::vector<uint8_t>();
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteConnection::~SqliteConnection() { close(); }

int SqliteConnection::open(const std::string& path, int flags) {
  close();
  int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc == SQLITE_OK) sqlite3_extended_result_codes(db_, 1);
  return rc;
}

void SqliteConnection::close() {
  cache_.clear();
  renewCache();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

Status SqliteConnection::exec(const char* sql) {
  char* msg = nullptr;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &msg);
  if (rc == SQLITE_OK) return Status::ok();
  std::string text = msg ? msg : sqlite3_errstr(rc);
  sqlite3_free(msg);
  return sqlFailure(db_, rc, text);
}

SqlStatement* SqliteConnection::prepare(const std::string& sql) {
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    it->second->dropBorrowed();
    return it->second.get();
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                         nullptr) != SQLITE_OK)
    return nullptr;
  auto* s = new SqliteStatement(stmt);
  cache_.emplace(sql, std::unique_ptr<SqliteStatement>(s));
  return s;
}

std::unique_ptr<SqlStatement> SqliteConnection::prepareOnce(const std::string& sql, Status* status) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &stmt, nullptr) != SQLITE_OK) {
    if (status) *status = storageError("cannot prepare a statement");
    return nullptr;
  }
  return std::make_unique<SqliteStatement>(stmt);
}

std::string SqliteConnection::lastError() const { return db_ ? sqlite3_errmsg(db_) : "no database"; }

Status SqliteConnection::storageError(const std::string& what) const {
  return fail((lastErrorCode() & 0xFF) == SQLITE_CORRUPT ? Error::Damaged : Error::Storage,
              what + " in \"" + fileOf(db_) + "\": " + lastError());
}

}  // namespace qcore
