#pragma once
// The catalog's database connection, whatever engine is behind it: prepared
// statements that are compiled once and kept, typed binding and reading, and
// transactions that roll back unless committed. Text bound here is always a
// parameter, never SQL.
//
// Two drivers stand behind this interface: SQLite for catalog files
// (sqlite_connection.h) and PostgreSQL for server catalogs (pg/pg_connection.h).
// Statements are written in the SQL both engines take; placeholders are
// written "?" or "?N" and the PostgreSQL driver turns them into "$N". What
// differs beyond that the callers ask the connection's dialect. Failures carry
// SQLite's extended result codes on both drivers (lastErrorCode), so callers
// tell a broken foreign key or a taken unique name apart in one way.

#include <sqlite3.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/qcore/status.h"

namespace qcore {

// What the SQL of the two engines does differently.
class SqlDialect {
 public:
  enum class Engine { Sqlite, Postgres };
  explicit constexpr SqlDialect(Engine engine) : engine_(engine) {}

  Engine engine() const { return engine_; }
  bool postgres() const { return engine_ == Engine::Postgres; }

  // Starts a transaction that writes, and one that only reads one state.
  const char* beginWrite() const { return postgres() ? "BEGIN" : "BEGIN IMMEDIATE"; }
  const char* beginRead() const {
    return postgres() ? "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY" : "BEGIN DEFERRED";
  }
  // The case-blind LIKE of ASCII letters.
  const char* like() const { return postgres() ? " ILIKE " : " LIKE "; }
  // `column op param`, with ASCII letters compared without their case.
  std::string noCaseComparison(const std::string& column, const char* op, const std::string& param) const {
    return postgres() ? "lower(" + column + ")" + op + "lower(" + param + ")"
                      : column + op + param + " COLLATE NOCASE";
  }
  // A step of the catalog schema, written for SQLite, in this engine's words:
  // identity columns, bytea, no WITHOUT ROWID; a value column becomes one
  // column per kind of value and the sort key of texts.
  std::string schemaText(const char* sqlite) const;

 private:
  Engine engine_;
};

inline constexpr SqlDialect kSqliteDialect{SqlDialect::Engine::Sqlite};
inline constexpr SqlDialect kPostgresDialect{SqlDialect::Engine::Postgres};

class SqlStatement {
 public:
  virtual ~SqlStatement() = default;
  SqlStatement(const SqlStatement&) = delete;
  SqlStatement& operator=(const SqlStatement&) = delete;

  // Binding; index counts from 1.
  virtual SqlStatement& bind(int index, int64_t v) = 0;
  virtual SqlStatement& bind(int index, double v) = 0;
  virtual SqlStatement& bind(int index, std::string_view text) = 0;
  virtual SqlStatement& bindBlob(int index, std::span<const uint8_t> bytes) = 0;
  virtual SqlStatement& bindNull(int index) = 0;
  // Binds text or bytes that stay where they are, unchanged, until the
  // statement is reset: the engine may read them in place instead of keeping
  // a copy.
  virtual SqlStatement& bindBorrowed(int index, std::string_view text) { return bind(index, text); }
  virtual SqlStatement& bindBlobBorrowed(int index, std::span<const uint8_t> bytes) { return bindBlob(index, bytes); }

  // Steps once: true while a row is there. Errors are kept for status().
  virtual bool step() = 0;
  // Runs to completion and gives the outcome.
  Status run() {
    while (step()) {
    }
    return status_;
  }
  // Runs an INSERT … RETURNING of one new row and gives its first column.
  Status runInsert(int64_t* id) {
    *id = step() ? getInt(0) : 0;
    return run();
  }
  Status status() const { return status_; }
  // Ready to run again, every parameter unbound.
  virtual void reset() = 0;
  // Ready to run again, for a caller that binds every parameter before each
  // run: bound values may stay. Borrowed ones are dropped before prepare()
  // hands the statement out by its text again; a statement kept in a slot
  // must have every parameter bound at each use.
  virtual void rewind() { reset(); }

  virtual int64_t getInt(int column) const = 0;
  virtual double getReal(int column) const = 0;
  virtual std::string getText(int column) const = 0;
  virtual std::vector<uint8_t> getBlob(int column) const = 0;
  // The size in bytes of a text or blob column.
  virtual size_t columnBytes(int column) const = 0;
  bool isNull(int column) const { return columnType(column) == SQLITE_NULL; }
  // SQLITE_INTEGER, SQLITE_FLOAT, SQLITE_TEXT, SQLITE_BLOB or SQLITE_NULL.
  virtual int columnType(int column) const = 0;

 protected:
  SqlStatement() = default;
  Status status_;
};

// Keeps its statement reset and unbound when the scope ends.
class SqlQuery {
 public:
  explicit SqlQuery(SqlStatement& s) : s_(&s) {}
  // For a statement whose every parameter each use binds: rewound, not
  // unbound (see SqlStatement::rewind).
  enum class Rebound { Every };
  SqlQuery(SqlStatement& s, Rebound) : s_(&s), rewind_(true) {}
  ~SqlQuery() {
    if (rewind_) s_->rewind();
    else s_->reset();
  }
  SqlStatement* operator->() const { return s_; }
  SqlStatement& operator*() const { return *s_; }

 private:
  SqlStatement* s_;
  bool rewind_ = false;
};

// Where a caller keeps a cached statement it runs often, so that it need not
// look the text up in the connection's cache at every use.
struct StatementSlot {
  uint64_t cache = 0;  // the connection's cache the statement belongs to
  SqlStatement* statement = nullptr;
};

class SqlConnection {
 public:
  virtual ~SqlConnection() = default;
  SqlConnection(const SqlConnection&) = delete;
  SqlConnection& operator=(const SqlConnection&) = delete;

  virtual const SqlDialect& dialect() const = 0;
  virtual void close() = 0;
  virtual bool isOpen() const = 0;

  // Runs SQL text written by this library (no outside input reaches it).
  virtual Status exec(const char* sql) = 0;
  Status exec(const std::string& sql) { return exec(sql.c_str()); }
  // A statement compiled once and cached by its text. Null on error; see lastError().
  virtual SqlStatement* prepare(const std::string& sql) = 0;
  // The same, kept in `slot` while this connection's cache holds it.
  SqlStatement* prepare(StatementSlot& slot, const std::string& sql) {
    if (slot.statement && slot.cache == cacheId_) return slot.statement;
    SqlStatement* s = prepare(sql);
    slot = {s ? cacheId_ : 0, s};
    return s;
  }
  // A statement for one use (queries built per call).
  virtual std::unique_ptr<SqlStatement> prepareOnce(const std::string& sql, Status* status) = 0;

  // Rows the last statement changed.
  virtual int changes() const = 0;
  // A number that grows with every change made through this connection.
  virtual int64_t totalChanges() const = 0;
  // Inside a transaction (begun by BEGIN, not yet ended).
  virtual bool inTransaction() const = 0;
  virtual std::string lastError() const = 0;
  // SQLite's extended result code of the last failure (see above).
  virtual int lastErrorCode() const = 0;
  // The SQLite handle of a catalog file, for the jobs only a file has (its
  // checks, backup, collations); null on other drivers.
  virtual sqlite3* raw() const { return nullptr; }

  // A failure of `what`, naming the database and the engine's message.
  virtual Status storageError(const std::string& what) const = 0;

  // The changes that follow (writes of cached statements that return no
  // rows), up to sendChanges(), may go to the engine together: a server's in
  // one exchange. sendChanges() gives their outcome and applies all of them
  // or none; a statement that reads sends them first. A change that cannot
  // be sent at all (a text the engine cannot keep) fails at once. A file
  // runs each change at once: its outcome is its statement's.
  virtual void holdChanges() {}
  virtual Status sendChanges() { return Status::ok(); }

 protected:
  SqlConnection() = default;
  // A driver calls this whenever it empties its statement cache: statements
  // kept in slots are then prepared again.
  void renewCache() { cacheId_ = nextCacheId(); }

 private:
  static uint64_t nextCacheId() {
    static std::atomic<uint64_t> last{0};
    return ++last;
  }
  uint64_t cacheId_ = nextCacheId();
};

// A write transaction: begun at construction, rolled back at destruction unless
// commit() succeeded. Nested use joins the outer transaction.
class SqlTransaction {
 public:
  explicit SqlTransaction(SqlConnection& db);
  ~SqlTransaction();
  Status begun() const { return begun_; }
  Status commit();

 private:
  SqlConnection& db_;
  Status begun_;
  bool outer_ = false;
  bool done_ = false;
};

}  // namespace qcore
