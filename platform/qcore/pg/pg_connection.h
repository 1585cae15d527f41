#pragma once
// The PostgreSQL driver of SqlConnection, over libpq: one connection to a
// server's database. Statements are prepared on the server the first time
// they run, with the types of the values bound to them, and kept; results
// come back as text and are read as SQLite's kinds of value.

#include <libpq-fe.h>

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/qcore/pg/pq_library.h"
#include "platform/qcore/sql_connection.h"

namespace qcore {

// Where a server's database is and how to reach it.
struct PgServerSettings {
  std::string host;          // a host name, or the folder of the server's socket
  int port = 5432;
  std::string database = "quorvel";
  std::string sslmode = "prefer";
};

// Who connects, and what the server's activity list shows of the connection.
struct PgLogin {
  std::string user;
  std::string password;
  std::string applicationName;
};

// SQL text written for both engines ("?" and "?N" placeholders, "IS ?") in
// PostgreSQL's words ("$N", "IS NOT DISTINCT FROM $N").
// `parameters` gets the number of parameters the text takes.
std::string pgStatementText(const std::string& sql, int* parameters = nullptr);

// PostgreSQL's texts end at a NUL character, and libpq passes settings and
// text values as C strings: a text holding one would reach the server cut.
// Fails, naming `what`, for such a text.
Status pgRefuseNul(std::string_view text, const std::string& what);

class PgConnection;

class PgStatement : public SqlStatement {
 public:
  PgStatement(PgConnection& db, const std::string& sql, std::string name);
  ~PgStatement() override;

  SqlStatement& bind(int index, int64_t v) override;
  SqlStatement& bind(int index, double v) override;
  SqlStatement& bind(int index, std::string_view text) override;
  SqlStatement& bindBlob(int index, std::span<const uint8_t> bytes) override;
  SqlStatement& bindNull(int index) override;
  bool step() override;
  void reset() override;
  // The server forgot the statement (a new session): it is prepared again.
  void forgetPrepared() { prepared_ = false; }

  struct Param {
    Oid type = 0;  // 0: the server infers it (texts and NULL)
    bool null = true;
    std::string data;
  };
  // What libpq is given for values bound as `params`.
  struct Args {
    std::vector<Oid> types;
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
  };
  Args args(const std::vector<Param>& params) const;
  // Prepares the statement on the server when it is kept and not prepared
  // yet; `same` says whether values of these types run it prepared.
  Status prepareFor(const std::vector<Oid>& types, bool* same);
  // Sends a run with `args` (a kept statement prepared for them, or not).
  int send(const Args& args, bool same);

  int64_t getInt(int column) const override;
  double getReal(int column) const override;
  std::string getText(int column) const override;
  std::vector<uint8_t> getBlob(int column) const override;
  size_t columnBytes(int column) const override;
  int columnType(int column) const override;

 private:
  friend class PgConnection;
  Param& param(int index);
  // Whether the statement can wait for PgConnection::sendChanges(): a kept
  // change that returns no rows.
  bool holdable() const { return writes_ && !returns_ && !name_.empty(); }
  // The failure of a run with a text that holds a NUL.
  Status nulRefusal() const;
  bool execute();

  PgConnection& db_;
  std::string sql_;
  std::string name_;  // empty: run once, unprepared
  int parameters_ = 0;
  bool writes_ = false;  // INSERT, UPDATE or DELETE
  bool returns_ = false;  // with RETURNING
  std::vector<Param> params_;
  std::vector<Oid> preparedTypes_;
  bool prepared_ = false;
  int nulText_ = 0;  // the first parameter bound to a text with a NUL, or 0
  PGresult* result_ = nullptr;
  int row_ = -1;
  bool executed_ = false;
};

class PgConnection : public SqlConnection {
 public:
  PgConnection() = default;
  ~PgConnection() override;

  // Connects; a refused login fails with AccessDenied, an unreachable server
  // with Storage. The password goes to libpq only, never into SQL text.
  Status connect(const PgServerSettings& server, const PgLogin& login);
  // Names the schema that unqualified names mean (a name this library makes).
  Status useSchema(const std::string& schema);
  // Connects again with the same settings and login (after the server ended
  // the connection), with the same schema and its statements prepared anew.
  Status reconnect();
  // Whether a lost connection is made again by the next statement that finds
  // it gone outside a transaction (on unless turned off; a listener that must
  // listen again after a new connection makes it itself). A connection that
  // an administrator ended stays ended until reconnect().
  void setReconnects(bool on) { reconnects_ = on; }

  const SqlDialect& dialect() const override { return kPostgresDialect; }
  void close() override;
  bool isOpen() const override { return conn_ != nullptr; }
  using SqlConnection::exec;
  Status exec(const char* sql) override;
  using SqlConnection::prepare;
  SqlStatement* prepare(const std::string& sql) override;
  std::unique_ptr<SqlStatement> prepareOnce(const std::string& sql, Status* status) override;
  int changes() const override { return changes_; }
  int64_t totalChanges() const override { return totalChanges_; }
  // Also while a transaction lost with the connection has not been ended by
  // its COMMIT or ROLLBACK.
  bool inTransaction() const override;
  std::string lastError() const override { return lastError_; }
  int lastErrorCode() const override { return lastErrorCode_; }
  Status storageError(const std::string& what) const override;

  PGconn* handle() const { return conn_; }
  const std::string& server() const { return server_; }
  // The SQLSTATE of the last failure ("" when the last command succeeded).
  const std::string& lastSqlState() const { return lastSqlState_; }

  // Takes a finished result: records its outcome and gives the failure, if
  // any. A failed result is always freed; a good one unless `keep`.
  Status note(PGresult* result, bool keep = false);
  // Fails when the server ended the connection meanwhile and it cannot be
  // made again here (see setReconnects).
  Status checkAlive();
  // The result of what was just sent (the last one when there are several).
  PGresult* lastResult();
  // Sends a change with `send` inside a savepoint of its own, in one
  // exchange; its result. A failed change is rolled back to the savepoint.
  PGresult* runInSavepoint(const std::function<int()>& send);
  // Reads the results of a pipelined exchange up to its end, giving each to
  // `take` (which keeps or frees it); false when the exchange broke off
  // (the connection went) before its end.
  bool readExchange(const std::function<void(PGresult*)>& take);

  // Changes held for one exchange (see SqlConnection::holdChanges): inside
  // a transaction in one savepoint, which a failure rolls back whole.
  void holdChanges() override { holding_ = conn_ != nullptr; }
  Status sendChanges() override;
  bool holding() const { return holding_; }
  // Keeps a run of the statement with its values bound now, for sendChanges().
  Status hold(PgStatement& statement);

 private:
  PGconn* conn_ = nullptr;
  std::string server_;  // for messages: the host or socket folder and database
  std::string schema_;
  std::string noticeState_;    // the SQLSTATE of the server's last notice
  std::string noticeMessage_;  // and its text
  bool reconnects_ = true;
  bool wasInTransaction_ = false;   // as the last good result left the session
  bool lostInTransaction_ = false;  // the connection went with a transaction open
  std::unordered_map<std::string, std::unique_ptr<PgStatement>> cache_;
  struct Held {
    PgStatement* statement;
    std::vector<PgStatement::Param> params;
  };
  bool holding_ = false;
  std::vector<Held> held_;
  Status heldFailure_;  // the first change that could not be held
  int nextName_ = 0;
  int changes_ = 0;
  int64_t totalChanges_ = 0;
  std::string lastError_;
  std::string lastSqlState_;
  int lastErrorCode_ = SQLITE_OK;
};

}  // namespace qcore
