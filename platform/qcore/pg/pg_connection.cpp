#include "platform/qcore/pg/pg_connection.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "platform/qcore/database_activity.h"

namespace qcore {

namespace {

// Type OIDs of the server's built-in types that this driver binds and reads.
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700;

// SQLite's result code for a SQLSTATE, so that callers read failures of both
// drivers alike.
int resultCodeOf(const std::string& state) {
  if (state.empty()) return SQLITE_ERROR;
  if (state == "23503") return SQLITE_CONSTRAINT_FOREIGNKEY;
  if (state == "23505") return SQLITE_CONSTRAINT_UNIQUE;
  if (state == "23502") return SQLITE_CONSTRAINT_NOTNULL;
  if (state == "23514") return SQLITE_CONSTRAINT_CHECK;
  if (state.starts_with("23")) return SQLITE_CONSTRAINT;
  if (state == "40001" || state == "40P01" || state == "55P03") return SQLITE_BUSY;
  if (state == "25006") return SQLITE_READONLY;
  if (state == "42501" || state.starts_with("28")) return SQLITE_PERM;
  if (state.starts_with("08") || state.starts_with("57")) return SQLITE_IOERR;
  return SQLITE_ERROR;
}

Error errorOf(int code) {
  switch (code & 0xFF) {
    case SQLITE_BUSY: return Error::Locked;
    case SQLITE_READONLY: return Error::ReadOnly;
    case SQLITE_PERM: return Error::AccessDenied;
    default: return Error::Storage;
  }
}

std::string trimmed(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
  return text;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// True when `out` ends with the word `word` and spaces after it.
bool endsWithWord(const std::string& out, std::string_view word, size_t* start) {
  size_t end = out.size();
  while (end > 0 && std::isspace(static_cast<unsigned char>(out[end - 1]))) --end;
  if (end == out.size() || end < word.size()) return false;
  const size_t at = end - word.size();
  for (size_t i = 0; i < word.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(out[at + i])) != word[i]) return false;
  if (at > 0 && isWordChar(out[at - 1])) return false;
  *start = at;
  return true;
}

std::vector<uint8_t> unescaped(const char* text) {
  size_t n = 0;
  unsigned char* bytes = pq().PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &n);
  if (!bytes) return {};
  std::vector<uint8_t> out(bytes, bytes + n);
  pq().PQfreemem(bytes);
  return out;
}

}  // namespace

Status pgRefuseNul(std::string_view text, const std::string& what) {
  if (text.find('\0') == std::string_view::npos) return Status::ok();
  return fail(Error::InvalidArgument, what + " holds a NUL character, which a PostgreSQL server cannot keep");
}

std::string pgStatementText(const std::string& sql, int* parameters) {
  std::string out;
  out.reserve(sql.size() + 16);
  int highest = 0;
  char quote = 0;
  for (size_t i = 0; i < sql.size(); ++i) {
    const char c = sql[i];
    if (quote) {
      out += c;
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      out += c;
      continue;
    }
    if (c != '?') {
      out += c;
      continue;
    }
    int number = 0;
    size_t j = i + 1;
    while (j < sql.size() && std::isdigit(static_cast<unsigned char>(sql[j]))) number = number * 10 + (sql[j++] - '0');
    if (j == i + 1) number = highest + 1;
    highest = std::max(highest, number);
    i = j - 1;
    // "x IS ?" compares NULL as a value in SQLite; PostgreSQL says so in words.
    size_t at = 0;
    if (endsWithWord(out, "NOT", &at)) {
      size_t is = 0;
      if (endsWithWord(out.substr(0, at), "IS", &is)) out.replace(is, std::string::npos, "IS DISTINCT FROM ");
    } else if (endsWithWord(out, "IS", &at)) {
      out.replace(at, std::string::npos, "IS NOT DISTINCT FROM ");
    }
    out += '$' + std::to_string(number);
  }
  if (parameters) *parameters = highest;
  return out;
}

PgStatement::PgStatement(PgConnection& db, const std::string& sql, std::string name)
    : db_(db), name_(std::move(name)) {
  sql_ = pgStatementText(sql, &parameters_);
  size_t start = sql.find_first_not_of(" \t\n(");
  for (const char* verb : {"INSERT", "UPDATE", "DELETE"})
    if (start != std::string::npos && sql.compare(start, std::strlen(verb), verb) == 0) writes_ = true;
  returns_ = sql.find("RETURNING") != std::string::npos;
}

PgStatement::~PgStatement() {
  if (result_) pq().PQclear(result_);
}

PgStatement::Param& PgStatement::param(int index) {
  if (index > static_cast<int>(params_.size())) params_.resize(static_cast<size_t>(index));
  Param& p = params_[static_cast<size_t>(index - 1)];
  p.null = false;
  return p;
}

SqlStatement& PgStatement::bind(int index, int64_t v) {
  Param& p = param(index);
  p.type = kInt8;
  p.data = std::to_string(v);
  return *this;
}

SqlStatement& PgStatement::bind(int index, double v) {
  Param& p = param(index);
  p.type = kFloat8;
  char text[32];
  const auto end = std::to_chars(text, text + sizeof text, v);
  p.data.assign(text, end.ptr);
  return *this;
}

SqlStatement& PgStatement::bind(int index, std::string_view text) {
  Param& p = param(index);
  p.type = 0;
  p.data.assign(text);
  if (!nulText_ && text.find('\0') != std::string_view::npos) nulText_ = index;
  return *this;
}

SqlStatement& PgStatement::bindBlob(int index, std::span<const uint8_t> bytes) {
  Param& p = param(index);
  p.type = kBytea;
  p.data.assign(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  return *this;
}

SqlStatement& PgStatement::bindNull(int index) {
  Param& p = param(index);
  p.null = true;
  p.type = 0;
  p.data.clear();
  return *this;
}

PgStatement::Args PgStatement::args(const std::vector<Param>& params) const {
  Args a;
  a.types.resize(params.size());
  a.values.resize(params.size());
  a.lengths.resize(params.size());
  a.formats.resize(params.size());
  for (size_t i = 0; i < params.size(); ++i) {
    const Param& p = params[i];
    a.types[i] = p.type;
    a.values[i] = p.null ? nullptr : p.data.data();
    a.lengths[i] = static_cast<int>(p.data.size());
    a.formats[i] = p.type == kBytea ? 1 : 0;  // bytes as they are; everything else as text
  }
  return a;
}

Status PgStatement::prepareFor(const std::vector<Oid>& types, bool* same) {
  // A kept statement is prepared once, with the types of its first values; a
  // later use with values of other kinds runs unprepared.
  *same = prepared_ && preparedTypes_.size() == types.size();
  for (size_t i = 0; *same && i < types.size(); ++i)
    *same = types[i] == 0 || preparedTypes_[i] == 0 || types[i] == preparedTypes_[i];
  if (!name_.empty() && !prepared_) {
    QCORE_TRY(db_.note(pq().PQprepare(db_.handle(), name_.c_str(), sql_.c_str(), static_cast<int>(types.size()), types.data())));
    prepared_ = true;
    preparedTypes_ = types;
    *same = true;
  }
  return Status::ok();
}

int PgStatement::send(const Args& a, bool same) {
  const int n = static_cast<int>(a.types.size());
  PGconn* conn = db_.handle();
  return same ? pq().PQsendQueryPrepared(conn, name_.c_str(), n, a.values.data(), a.lengths.data(), a.formats.data(), 0)
              : pq().PQsendQueryParams(conn, sql_.c_str(), n, a.types.data(), a.values.data(), a.lengths.data(),
                                  a.formats.data(), 0);
}

Status PgStatement::nulRefusal() const {
  // Sent, the text would be kept up to the NUL only: refused whole instead.
  const Status st = pgRefuseNul(params_[static_cast<size_t>(nulText_ - 1)].data, "a text (parameter " + std::to_string(nulText_) + ")");
  return fail(st.code(), st.message() + " (\"" + db_.server() + "\")");
}

bool PgStatement::execute() {
  executed_ = true;
  // A placeholder left unbound is NULL.
  if (params_.size() < static_cast<size_t>(parameters_)) params_.resize(static_cast<size_t>(parameters_));
  // A change waits for the others of its exchange; anything else sends them
  // first.
  if (db_.holding() && holdable()) {
    status_ = db_.hold(*this);
    return false;
  }
  if (nulText_) {
    status_ = nulRefusal();
    return false;
  }
  PGconn* conn = db_.handle();
  if (!conn) {
    status_ = fail(Error::Storage, "the connection to the server is closed");
    return false;
  }
  if (db_.holding()) {
    if (Status st = db_.sendChanges(); !st) {
      status_ = st;
      return false;
    }
  }
  if (Status st = db_.checkAlive(); !st) {
    status_ = st;
    return false;
  }
  const Args a = args(params_);
  bool same = false;
  if (Status st = prepareFor(a.types, &same); !st) {
    status_ = st;
    return false;
  }
  auto sendIt = [&] { return send(a, same); };
  if (writes_ && pq().PQtransactionStatus(conn) == PQTRANS_INTRANS) {
    // A change that fails inside a transaction leaves the transaction
    // usable, as in a catalog file: it runs in a savepoint of its own, sent
    // with the change in one exchange.
    result_ = db_.runInSavepoint(sendIt);
  } else {
    result_ = sendIt() ? db_.lastResult() : nullptr;
  }
  if (pq().PQresultStatus(result_) != PGRES_TUPLES_OK && pq().PQresultStatus(result_) != PGRES_COMMAND_OK) {
    status_ = db_.note(result_);
    result_ = nullptr;
    return false;
  }
  static_cast<void>(db_.note(result_, true));
  row_ = -1;
  return true;
}

bool PgStatement::step() {
  if (!executed_ && !execute()) return false;
  if (!result_) return false;
  if (row_ + 1 >= pq().PQntuples(result_)) return false;
  ++row_;
  return true;
}

void PgStatement::reset() {
  if (result_) pq().PQclear(result_);
  result_ = nullptr;
  executed_ = false;
  row_ = -1;
  nulText_ = 0;
  for (Param& p : params_) p = Param{};
  status_ = Status::ok();
}

int64_t PgStatement::getInt(int column) const {
  if (!result_ || row_ < 0 || pq().PQgetisnull(result_, row_, column)) return 0;
  const char* text = pq().PQgetvalue(result_, row_, column);
  if (pq().PQftype(result_, column) == kBool) return text[0] == 't' ? 1 : 0;
  const Oid type = pq().PQftype(result_, column);
  if (type == kFloat8 || type == kFloat4 || type == kNumeric) return static_cast<int64_t>(std::strtod(text, nullptr));
  return std::strtoll(text, nullptr, 10);
}

double PgStatement::getReal(int column) const {
  if (!result_ || row_ < 0 || pq().PQgetisnull(result_, row_, column)) return 0;
  return std::strtod(pq().PQgetvalue(result_, row_, column), nullptr);
}

std::string PgStatement::getText(int column) const {
  if (!result_ || row_ < 0 || pq().PQgetisnull(result_, row_, column)) return {};
  if (pq().PQftype(result_, column) == kBytea) {
    const auto bytes = unescaped(pq().PQgetvalue(result_, row_, column));
    return std::string(bytes.begin(), bytes.end());
  }
  return std::string(pq().PQgetvalue(result_, row_, column), static_cast<size_t>(pq().PQgetlength(result_, row_, column)));
}

std::vector<uint8_t> PgStatement::getBlob(int column) const {
  if (!result_ || row_ < 0 || pq().PQgetisnull(result_, row_, column)) return {};
  const char* text = pq().PQgetvalue(result_, row_, column);
  if (pq().PQftype(result_, column) == kBytea) return unescaped(text);
  const auto* p = reinterpret_cast<const uint8_t*>(text);
  return std::vector<uint8_t>(p, p + pq().PQgetlength(result_, row_, column));
}

size_t PgStatement::columnBytes(int column) const {
  if (!result_ || row_ < 0 || pq().PQgetisnull(result_, row_, column)) return 0;
  // A bytea column comes as "\x" and two hex digits a byte.
  const auto length = static_cast<size_t>(pq().PQgetlength(result_, row_, column));
  return pq().PQftype(result_, column) == kBytea && length >= 2 ? (length - 2) / 2 : length;
}

int PgStatement::columnType(int column) const {
  if (!result_ || row_ < 0 || column >= pq().PQnfields(result_) || pq().PQgetisnull(result_, row_, column)) return SQLITE_NULL;
  switch (pq().PQftype(result_, column)) {
    case kBool:
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid: return SQLITE_INTEGER;
    case kFloat4:
    case kFloat8:
    case kNumeric: return SQLITE_FLOAT;
    case kBytea: return SQLITE_BLOB;
    default: return SQLITE_TEXT;
  }
}

PgConnection::~PgConnection() { close(); }

Status PgConnection::connect(const PgServerSettings& server, const PgLogin& login) {
  close();
  // libpq reads each setting up to a NUL: a login or password past one would
  // be checked cut. It is refused whole, as the server would refuse it.
  for (const std::string* text : {&login.user, &login.password})
    if (Status st = pgRefuseNul(*text, text == &login.user ? "the login" : "the password"); !st)
      return fail(Error::AccessDenied, "the login \"" + login.user.substr(0, login.user.find('\0')) + "\" is refused: " + st.message());
  for (const std::string* text : {&server.host, &server.database, &server.sslmode, &login.applicationName})
    QCORE_TRY(pgRefuseNul(*text, "a connection setting"));
  const std::string port = std::to_string(server.port);
  // Every setting travels as its own keyword: nothing here is parsed as a
  // connection string.
  const char* keys[] = {"host", "port", "dbname", "user", "password", "sslmode", "application_name",
                        "client_encoding", "connect_timeout", nullptr};
  const char* values[] = {server.host.c_str(), port.c_str(), server.database.c_str(), login.user.c_str(),
                          login.password.c_str(), server.sslmode.c_str(), login.applicationName.c_str(),
                          "UTF8", "10", nullptr};
  server_ = server.host + (server.host.starts_with('/') ? "" : ":" + port) + "/" + server.database;
  if (!pq().error.empty()) return fail(Error::Storage, "cannot connect to the server \"" + server_ + "\": " + pq().error);
  PGconn* conn = pq().PQconnectdbParams(keys, values, 0);
  if (!conn) return fail(Error::Storage, "no memory to connect to the server \"" + server_ + "\"");
  if (pq().PQstatus(conn) != CONNECTION_OK) {
    const std::string why = trimmed(pq().PQerrorMessage(conn));
    // libpq says "password authentication failed" for a wrong password and
    // an unknown role alike, as the server tells it nothing more.
    const bool refused = why.find("authentication failed") != std::string::npos ||
                         why.find("no password supplied") != std::string::npos ||
                         why.find("does not exist") != std::string::npos;
    pq().PQfinish(conn);
    return fail(refused ? Error::AccessDenied : Error::Storage,
                (refused ? "the server \"" + server_ + "\" refused the login \"" + login.user + "\": "
                         : "cannot connect to the server \"" + server_ + "\": ") + why);
  }
  // The server's notices are not shown; the SQLSTATE of the last one is kept,
  // as a connection that an administrator ends hears why as a notice when idle.
  pq().PQsetNoticeReceiver(
      conn,
      [](void* self, const PGresult* notice) {
        const char* state = pq().PQresultErrorField(notice, PG_DIAG_SQLSTATE);
        static_cast<PgConnection*>(self)->noticeState_ = state ? state : "";
        static_cast<PgConnection*>(self)->noticeMessage_ = trimmed(pq().PQresultErrorMessage(notice));
      },
      this);
  conn_ = conn;
  return exec("SET client_min_messages = warning");
}

Status PgConnection::reconnect() {
  if (!conn_) return fail(Error::Storage, "the connection to the server is closed");
  pq().PQreset(conn_);
  noticeState_.clear();
  noticeMessage_.clear();
  lostInTransaction_ = wasInTransaction_ = false;
  if (pq().PQstatus(conn_) != CONNECTION_OK)
    return fail(Error::Storage, "cannot connect to the server \"" + server_ + "\" again: " + trimmed(pq().PQerrorMessage(conn_)));
  // The new session has none of the old one's prepared statements.
  for (auto& [sql, statement] : cache_) statement->forgetPrepared();
  QCORE_TRY(exec("SET client_min_messages = warning"));
  return schema_.empty() ? Status::ok() : useSchema(schema_);
}

Status PgConnection::useSchema(const std::string& schema) {
  schema_ = schema;
  char* quoted = pq().PQescapeIdentifier(conn_, schema.c_str(), schema.size());
  if (!quoted) return storageError("cannot name a schema");
  const std::string sql = std::string("SET search_path TO ") + quoted;
  pq().PQfreemem(quoted);
  return exec(sql);
}

void PgConnection::close() {
  held_.clear();
  holding_ = false;
  heldFailure_ = Status::ok();
  cache_.clear();
  renewCache();
  if (conn_) pq().PQfinish(conn_);
  conn_ = nullptr;
}

bool PgConnection::inTransaction() const {
  if (!conn_) return false;
  if (lostInTransaction_) return true;
  const PGTransactionStatusType t = pq().PQtransactionStatus(conn_);
  return t == PQTRANS_INTRANS || t == PQTRANS_INERROR || t == PQTRANS_ACTIVE;
}

Status PgConnection::note(PGresult* result, bool keep) {
  const ExecStatusType status = result ? pq().PQresultStatus(result) : PGRES_FATAL_ERROR;
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
    const char* tuples = pq().PQcmdTuples(result);
    changes_ = tuples && *tuples ? std::atoi(tuples) : 0;
    totalChanges_ += changes_;
    lastSqlState_.clear();
    lastErrorCode_ = SQLITE_OK;
    const PGTransactionStatusType t = pq().PQtransactionStatus(conn_);
    wasInTransaction_ = t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
    if (!keep) pq().PQclear(result);
    return Status::ok();
  }
  const char* state = result ? pq().PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  lastSqlState_ = state ? state : "";
  lastError_ = trimmed(result ? pq().PQresultErrorMessage(result) : pq().PQerrorMessage(conn_));
  if (lastError_.empty()) lastError_ = trimmed(pq().PQerrorMessage(conn_));
  if (result) pq().PQclear(result);
  const bool gone = pq().PQstatus(conn_) == CONNECTION_BAD;
  if (!gone) {
    const PGTransactionStatusType t = pq().PQtransactionStatus(conn_);
    wasInTransaction_ = t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
  } else if (wasInTransaction_) {
    // What the transaction did went with the session: it fails as a whole.
    lostInTransaction_ = true;
    wasInTransaction_ = false;
  }
  // An administrator ended this connection when the server says so, as the
  // error or as its notice to an idle connection. A server that ends with
  // its connections ("unexpected postmaster exit", a crash) or a connection
  // that is simply gone is a lost connection.
  const bool administrator = lastError_.find("administrator command") != std::string::npos ||
                             (gone && noticeState_ == "57P01" &&
                              noticeMessage_.find("administrator command") != std::string::npos);
  if (administrator) {
    lastSqlState_ = "57P01";
    lastError_ = kDisconnectedByAdministrator;
    lastErrorCode_ = resultCodeOf(lastSqlState_);
    return fail(Error::Storage, std::string(kDisconnectedByAdministrator) + " (\"" + server_ + "\")");
  }
  if (gone || lastSqlState_.starts_with("57P") || lastSqlState_.starts_with("08")) {
    const std::string why = lastError_.empty() ? noticeMessage_ : lastError_;
    if (lastSqlState_.empty()) lastSqlState_ = "08006";
    lastError_ = std::string(kConnectionLost) + (why.empty() ? "" : ": " + why);
    lastErrorCode_ = resultCodeOf(lastSqlState_);
    return fail(Error::Storage, std::string(kConnectionLost) + " (\"" + server_ + "\")" + (why.empty() ? "" : ": " + why));
  }
  lastErrorCode_ = resultCodeOf(lastSqlState_);
  return fail(errorOf(lastErrorCode_), "database error on the server \"" + server_ + "\": " + lastError_);
}

PGresult* PgConnection::lastResult() {
  // The last result of what was sent; the others are dropped.
  PGresult* last = nullptr;
  while (PGresult* r = pq().PQgetResult(conn_)) {
    if (last) pq().PQclear(last);
    last = r;
  }
  return last;
}

bool PgConnection::readExchange(const std::function<void(PGresult*)>& take) {
  // Each result is ended by a null, the exchange by its sync. A null on a
  // dead connection, or two nulls in a row (nothing more is coming), end it
  // too: a connection that is gone gives nulls for ever.
  int nulls = 0;
  for (;;) {
    PGresult* r = pq().PQgetResult(conn_);
    if (!r) {
      if (pq().PQstatus(conn_) == CONNECTION_BAD || ++nulls > 1) return false;
      continue;
    }
    nulls = 0;
    if (pq().PQresultStatus(r) == PGRES_PIPELINE_SYNC) {
      pq().PQclear(r);
      return true;
    }
    take(r);
    if (pq().PQstatus(conn_) == CONNECTION_BAD) return false;
  }
}

PGresult* PgConnection::runInSavepoint(const std::function<int()>& send) {
  static const char kSet[] = "SAVEPOINT quorvel_change", kRelease[] = "RELEASE SAVEPOINT quorvel_change";
  if (!pq().PQenterPipelineMode(conn_)) return nullptr;
  const bool sent = pq().PQsendQueryParams(conn_, kSet, 0, nullptr, nullptr, nullptr, nullptr, 0) && send() &&
                    pq().PQsendQueryParams(conn_, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0) &&
                    pq().PQpipelineSync(conn_);
  // The results: the savepoint's, the change's and the release's.
  PGresult* change = nullptr;
  PGresult* error = nullptr;  // the first failure of the exchange
  bool failed = !sent;
  int index = 0;
  if (sent && !readExchange([&](PGresult* r) {
        const ExecStatusType st = pq().PQresultStatus(r);
        if (st == PGRES_FATAL_ERROR || st == PGRES_PIPELINE_ABORTED) failed = true;
        if (index++ <= 1 && !change && (st == PGRES_TUPLES_OK || st == PGRES_COMMAND_OK || st == PGRES_FATAL_ERROR) &&
            std::strncmp(pq().PQcmdStatus(r), "SAVEPOINT", 9) != 0) {
          change = r;
          return;
        }
        if (st == PGRES_FATAL_ERROR && !error) {
          error = r;
          return;
        }
        pq().PQclear(r);
      }))
    failed = true;
  pq().PQexitPipelineMode(conn_);
  if (failed && pq().PQstatus(conn_) == CONNECTION_OK)
    pq().PQclear(pq().PQexec(conn_, "ROLLBACK TO SAVEPOINT quorvel_change; RELEASE SAVEPOINT quorvel_change"));
  // A change whose exchange failed after it (its release, or the connection)
  // did not happen: the failure is its result, never the change's success.
  if (failed && change && pq().PQresultStatus(change) != PGRES_FATAL_ERROR) {
    pq().PQclear(change);
    change = nullptr;
  }
  if (change) {
    if (error) pq().PQclear(error);
    return change;
  }
  return error;
}

Status PgConnection::hold(PgStatement& statement) {
  // After a change that could not be held, nothing more of the exchange is.
  if (!heldFailure_) return heldFailure_;
  if (statement.nulText_) {
    heldFailure_ = statement.nulRefusal();
    return heldFailure_;
  }
  held_.push_back({&statement, statement.params_});
  return Status::ok();
}

Status PgConnection::sendChanges() {
  holding_ = false;
  std::vector<Held> held;
  held.swap(held_);
  const Status failure = heldFailure_;
  heldFailure_ = Status::ok();
  // Nothing was sent yet: the store is as it was.
  if (!failure) return failure;
  if (held.empty()) return Status::ok();
  if (!conn_) return fail(Error::Storage, "the connection to the server is closed");
  QCORE_TRY(checkAlive());
  // Statements are prepared before the exchange, which takes their runs only.
  std::vector<PgStatement::Args> args;
  std::vector<char> same(held.size());
  args.reserve(held.size());
  for (size_t i = 0; i < held.size(); ++i) {
    args.push_back(held[i].statement->args(held[i].params));
    bool prepared = false;
    QCORE_TRY(held[i].statement->prepareFor(args[i].types, &prepared));
    same[i] = prepared;
  }
  static const char kSet[] = "SAVEPOINT quorvel_change", kRelease[] = "RELEASE SAVEPOINT quorvel_change";
  const bool savepoint = pq().PQtransactionStatus(conn_) == PQTRANS_INTRANS;
  if (!pq().PQenterPipelineMode(conn_)) return note(nullptr);
  bool sent = !savepoint || pq().PQsendQueryParams(conn_, kSet, 0, nullptr, nullptr, nullptr, nullptr, 0);
  for (size_t i = 0; sent && i < held.size(); ++i) sent = held[i].statement->send(args[i], same[i]);
  sent = sent && (!savepoint || pq().PQsendQueryParams(conn_, kRelease, 0, nullptr, nullptr, nullptr, nullptr, 0)) &&
         pq().PQpipelineSync(conn_);
  PGresult* error = nullptr;  // the first failure of the exchange
  bool failed = !sent;
  if (sent && !readExchange([&](PGresult* r) {
        const ExecStatusType st = pq().PQresultStatus(r);
        if (st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK) {
          static_cast<void>(note(r));
          return;
        }
        failed = true;
        if (st == PGRES_FATAL_ERROR && !error) error = r;
        else pq().PQclear(r);
      }))
    failed = true;
  pq().PQexitPipelineMode(conn_);
  if (!failed) return Status::ok();
  if (savepoint && pq().PQstatus(conn_) == CONNECTION_OK)
    pq().PQclear(pq().PQexec(conn_, "ROLLBACK TO SAVEPOINT quorvel_change; RELEASE SAVEPOINT quorvel_change"));
  // The failure is the exchange's, never a success.
  return note(error);
}

Status PgConnection::checkAlive() {
  // What the server said while the connection was idle (an administrator
  // ending it, say) is read before anything is sent.
  if (pq().PQstatus(conn_) == CONNECTION_OK && pq().PQconsumeInput(conn_) && pq().PQstatus(conn_) == CONNECTION_OK)
    return Status::ok();
  Status lost = note(nullptr);
  // A connection lost outside a transaction is made again at once; one lost
  // inside waits for the end of that transaction, which fails.
  if (!reconnects_ || lostInTransaction_ || lastSqlState_ == "57P01") return lost;
  if (Status again = reconnect(); !again) return lost;
  return Status::ok();
}

Status PgConnection::exec(const char* sql) {
  if (!conn_) return fail(Error::Storage, "the connection to the server is closed");
  if (lostInTransaction_) {
    // The transaction lost with the connection ends here: its COMMIT fails,
    // as does anything else sent in it; a new one may begin.
    const auto starts = [&](const char* word) { return strncasecmp(sql, word, std::strlen(word)) == 0; };
    if (starts("COMMIT") || starts("ROLLBACK") || starts("END") || starts("ABORT")) {
      lostInTransaction_ = false;
      lastError_ = std::string(kConnectionLost) + ": the transaction was not committed";
      lastErrorCode_ = SQLITE_IOERR;
      return fail(Error::Storage, lastError_ + " (\"" + server_ + "\")");
    }
    if (!starts("BEGIN") && !starts("START")) return fail(Error::Storage, std::string(kConnectionLost) + " (\"" + server_ + "\")");
    lostInTransaction_ = false;
  }
  QCORE_TRY(checkAlive());
  // The server ends a transaction in which a statement failed with a
  // rollback, even when asked to commit it: that is no success.
  const bool failedTransaction = pq().PQtransactionStatus(conn_) == PQTRANS_INERROR;
  PGresult* r = pq().PQexec(conn_, sql);
  if (failedTransaction && r && pq().PQresultStatus(r) == PGRES_COMMAND_OK && std::strcmp(pq().PQcmdStatus(r), "ROLLBACK") == 0 &&
      std::strncmp(sql, "COMMIT", 6) == 0) {
    pq().PQclear(r);
    lastError_ = "the transaction was rolled back, as a statement in it failed";
    lastErrorCode_ = SQLITE_ABORT;
    return fail(Error::Storage, "database error on the server \"" + server_ + "\": " + lastError_);
  }
  return note(r);
}

SqlStatement* PgConnection::prepare(const std::string& sql) {
  if (!conn_) return nullptr;
  auto it = cache_.find(sql);
  if (it != cache_.end()) return it->second.get();
  auto s = std::make_unique<PgStatement>(*this, sql, "q" + std::to_string(++nextName_));
  auto* kept = s.get();
  cache_.emplace(sql, std::move(s));
  return kept;
}

std::unique_ptr<SqlStatement> PgConnection::prepareOnce(const std::string& sql, Status* status) {
  if (!conn_) {
    if (status) *status = fail(Error::Storage, "the connection to the server is closed");
    return nullptr;
  }
  return std::make_unique<PgStatement>(*this, sql, std::string());
}

Status PgConnection::storageError(const std::string& what) const {
  return fail(errorOf(lastErrorCode_), what + " on the server \"" + server_ + "\": " + lastError_);
}

}  // namespace qcore
