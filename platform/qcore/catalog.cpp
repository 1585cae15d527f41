#include "platform/qcore/catalog.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>

#include "platform/qcore/catalog_check.h"
#include "platform/qcore/catalog_schema.h"
#include "platform/qcore/pg/pg_notices.h"

namespace qcore {

namespace fs = std::filesystem;

namespace {

// A catalog file starts with the SQLite header; anything else is not ours,
// and an empty file is not a catalog either (SQLite would take it as new).
bool hasDatabaseHeader(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char head[16] = {};
  ssize_t n = ::read(fd, head, sizeof head);
  ::close(fd);
  return n == 16 && std::memcmp(head, "SQLite format 3", 16) == 0;
}

int64_t pragmaInt(SqlConnection& db, const char* sql, Status* status) {
  Status st;
  auto s = db.prepareOnce(sql, &st);
  if (!s) {
    *status = st;
    return 0;
  }
  int64_t v = s->step() ? s->getInt(0) : 0;
  *status = s->status();
  return v;
}

Status lockedError(const std::string& path) {
  return fail(Error::Locked, "the catalog \"" + path + "\" is in use by another program");
}

Status classify(const Status& st, const std::string& path) {
  switch (st.code()) {
    case Error::Locked: return lockedError(path);
    case Error::NotACatalog: return fail(Error::NotACatalog, "\"" + path + "\" is not a catalog");
    case Error::ReadOnly: return fail(Error::ReadOnly, "the catalog \"" + path + "\" is read-only");
    case Error::Damaged: return catDamaged(path, "the database engine found it malformed");
    default: return st;
  }
}

// A damaged catalog may be looked at, never changed: opening it for writing
// fails and says how to rescue what it holds.
Status refuseDamaged(const Status& st) {
  return fail(Error::Damaged, st.message() + "; it can be opened read-only to rescue what it holds");
}

// The real path of a catalog, or the refusal of a symbolic link that lies in
// a folder others may write to (group or world writable, or not the user's).
Status realCatalogPath(const std::string& path, std::string* real) {
  struct stat link{};
  if (::lstat(path.c_str(), &link) != 0) return fail(Error::FileNotFound, "there is no catalog \"" + path + "\"");
  std::error_code ec;
  const fs::path target = fs::canonical(path, ec);
  if (ec) return fail(Error::FileNotFound, "there is no catalog \"" + path + "\"");
  if (S_ISLNK(link.st_mode)) {
    const fs::path dir = fs::absolute(path, ec).parent_path();
    struct stat folder{};
    if (::stat(dir.c_str(), &folder) != 0 || (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 ||
        (folder.st_uid != ::geteuid() && folder.st_uid != 0) || link.st_uid != ::geteuid())
      return fail(Error::AccessDenied, "the catalog \"" + path + "\" is a symbolic link to \"" + target.string() +
                                           "\" in a folder others can write to; it is not opened. Open \"" +
                                           target.string() + "\" itself if it is the catalog you mean");
  }
  *real = target.string();
  return Status::ok();
}

// A path as a file: URI, for SQLite's URI parameters.
std::string fileUri(const std::string& path) {
  static const char hex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (const unsigned char c : path) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += hex[c >> 4];
      uri += hex[c & 15];
    }
  }
  return uri;
}

// Copies the first `bytes` bytes of a file (all of it for -1); false on any
// failure, a full disk among them.
bool copyPrefix(const std::string& from, const std::string& to, int64_t bytes) {
  const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  const int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  bool ok = out >= 0;
  char buffer[1 << 16];
  while (ok && bytes != 0) {
    const size_t want = bytes < 0 ? sizeof buffer : std::min<size_t>(sizeof buffer, static_cast<size_t>(bytes));
    const ssize_t got = ::read(in, buffer, want);
    if (got == 0) break;
    ok = got > 0 && ::write(out, buffer, static_cast<size_t>(got)) == got;
    if (bytes > 0) bytes -= got;
  }
  ::close(in);
  if (out >= 0 && ::close(out) != 0) ok = false;
  return ok;
}

}  // namespace

void Catalog::makeTables() {
  fields_ = std::make_unique<FieldTable>(*this);
  records_ = std::make_unique<RecordTable>(*this);
  categories_ = std::make_unique<CategoryTree>(*this);
  lists_ = std::make_unique<StringLists>(*this);
  users_ = std::make_unique<UserStore>(*this);
  assetRefs_ = std::make_unique<AssetRefs>(*this);
}

Status Catalog::create(const std::string& path, const std::string& name, std::unique_ptr<Catalog>* out) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(path, ec)))
    return fail(Error::FileExists, "a file \"" + path + "\" exists already");
  // Claim the name atomically, so that a file made meanwhile is never overwritten.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) {
    if (errno == EEXIST) return fail(Error::FileExists, "a file \"" + path + "\" exists already");
    return fail(Error::Storage, "cannot create \"" + path + "\": " + std::strerror(errno));
  }
  ::close(fd);
  std::unique_ptr<Catalog> c(new Catalog);
  Status st = c->initialise(path, true, {});
  c->initialised_ = st.isOk();
  if (st) {
    st = c->batch([&] {
      QCORE_TRY(c->setSetting(kSettingName, name));
      return c->fields().addStandardFields();
    });
  }
  if (!st) {
    c.reset();
    fs::remove(path, ec);
    fs::remove(path + "-wal", ec);
    fs::remove(path + "-shm", ec);
    return st;
  }
  *out = std::move(c);
  return Status::ok();
}

Status Catalog::open(const std::string& given, const CatalogOpenOptions& options, std::unique_ptr<Catalog>* out) {
  std::string real;
  QCORE_TRY(realCatalogPath(given, &real));
  const std::string& path = real;
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) return fail(Error::FileNotFound, "there is no catalog \"" + given + "\"");
  if (!hasDatabaseHeader(path)) return fail(Error::NotACatalog, "\"" + path + "\" is not a catalog");
  if (!options.readOnly) {
    fs::path dir = fs::path(path).parent_path();
    if (::access(path.c_str(), W_OK) != 0 || ::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0)
      return fail(Error::ReadOnly, "the catalog \"" + path + "\" is read-only; open it read-only to look at it");
  }
  std::unique_ptr<Catalog> c(new Catalog);
  QCORE_TRY(c->initialise(path, false, options));
  c->initialised_ = true;
  *out = std::move(c);
  return Status::ok();
}

Status Catalog::openOnServer(std::unique_ptr<SqlConnection> db, const std::string& location, bool create,
                             const std::string& name, std::unique_ptr<Catalog>* out) {
  std::unique_ptr<Catalog> c(new Catalog);
  c->path_ = location;
  c->db_ = std::move(db);
  c->makeTables();
  SqlConnection& conn = *c->db_;
  int64_t version = 0;
  {
    SqlTransaction tx(conn);
    QCORE_TRY(tx.begun());
    // One client at a time makes or upgrades the tables of a catalog.
    QCORE_TRY(conn.exec("SELECT pg_advisory_xact_lock(hashtext('quorvel.schema.' || current_schema()))"));
    Status st;
    if (!create) {
      version = pragmaInt(conn, "SELECT COALESCE(MAX(version), 0) FROM SchemaHistory", &st);
      if (!st) return fail(Error::NotACatalog, "the server catalog \"" + location + "\" is not a catalog: " + st.message());
      if (version > kCatalogSchemaVersion)
        return fail(Error::NewerSchema, "the server catalog \"" + location + "\" was made by a newer version (schema " +
                                            std::to_string(version) + "); this version reads up to schema " +
                                            std::to_string(kCatalogSchemaVersion));
    }
    if (version < kCatalogSchemaVersion) {
      st = catUpgradeSchema(conn, static_cast<int>(version));
      if (!st) return fail(st.code(), "the server catalog \"" + location + "\" could not be set up: " + st.message());
    }
    QCORE_TRY(tx.commit());
  }
  c->initialised_ = true;
  if (create) {
    QCORE_TRY(c->batch([&] {
      QCORE_TRY(c->setSetting(kSettingName, name));
      return c->fields().addStandardFields();
    }));
  } else {
    QCORE_TRY(c->fields().load());
  }
  c->readOnlySetting_ = c->setting(kSettingReadOnly).value_or("0") == "1";
  *out = std::move(c);
  return Status::ok();
}

Status Catalog::initialise(const std::string& path, bool create, const CatalogOpenOptions& options) {
  path_ = path;
  openedReadOnly_ = options.readOnly;
  auto file = std::make_unique<SqliteConnection>();
  file_ = file.get();
  db_ = std::move(file);
  makeTables();
  // The file's shape is checked before the engine sees it.
  if (!create) {
    Status shape = catCheckFileShape(path);
    if (!shape && shape.code() != Error::Damaged) return shape;
    if (!shape && !options.readOnly) return refuseDamaged(shape);
    if (!shape) damage_ = shape.message();
  }
  std::error_code walError;
  const bool journal = !create && fs::file_size(path + "-wal", walError) > 0 && !walError;
  if (options.readOnly && journal) {
    QCORE_TRY(openRescueCopy(path));
  } else {
    const int flags = (options.readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX;
    if (file_->open(path, flags) != SQLITE_OK)
      return fail(Error::Storage, "cannot open \"" + path + "\": " + db_->lastError());
  }
  sqlite3_busy_timeout(db_->raw(), options.busyTimeoutMs);
  // One program owns a local catalog while it is open: the exclusive lock is
  // taken with the first read and kept until the catalog closes.
  QCORE_TRY(classify(db_->exec("PRAGMA locking_mode = EXCLUSIVE"), path));

  Status st;
  int64_t appId = pragmaInt(*db_, "PRAGMA application_id", &st);
  if (!st) return classify(st, path);
  int64_t version = pragmaInt(*db_, "PRAGMA user_version", &st);
  if (!st) return classify(st, path);
  if (!create) {
    if (appId != kCatalogApplicationId) return fail(Error::NotACatalog, "\"" + path + "\" is not a catalog");
    if (version > kCatalogSchemaVersion)
      return fail(Error::NewerSchema, "the catalog \"" + path + "\" was made by a newer version (schema " +
                                          std::to_string(version) + "); this version reads up to schema " +
                                          std::to_string(kCatalogSchemaVersion));
    if (version < 1) return fail(Error::NotACatalog, "\"" + path + "\" is not a catalog");
    // Every page is checked before anything is written: in full before an
    // upgrade, within a time budget otherwise, and not at all for the very
    // file this library found sound and closed, unchanged since.
    const bool upgrade = version < kCatalogSchemaVersion;
    if (damage_.empty() && (upgrade || !catKnownSound(path))) {
      Status check = catQuickCheck(*db_, path, upgrade ? 0 : kQuickCheckBudgetMs);
      if (!check && (check.code() != Error::Damaged || !options.readOnly))
        return check.code() == Error::Damaged ? refuseDamaged(check) : check;
      if (!check) damage_ = check.message();
    }
  }
  if (!options.readOnly) {
    QCORE_TRY(classify(db_->exec("PRAGMA journal_mode = WAL"), path));
    QCORE_TRY(classify(db_->exec("BEGIN EXCLUSIVE; COMMIT"), path));
  } else if (version < kCatalogSchemaVersion) {
    return fail(Error::ReadOnly, "the catalog \"" + path + "\" needs an upgrade, which a read-only catalog cannot take");
  }
  QCORE_TRY(classify(db_->exec("PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL"), path));
  if (version < kCatalogSchemaVersion) {
    SqlTransaction tx(*db_);
    QCORE_TRY(classify(tx.begun(), path));
    Status upgraded = catUpgradeSchema(*db_, static_cast<int>(version));
    if (upgraded) upgraded = tx.commit();
    if (!upgraded)
      return fail(upgraded.code(), "the catalog \"" + path + "\" could not be upgraded: " + upgraded.message());
  }
  if (!create) QCORE_TRY(classify(fields_->load(), path));
  readOnlySetting_ = setting(kSettingReadOnly).value_or("0") == "1";
  return Status::ok();
}

Status Catalog::openRescueCopy(const std::string& path) {
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorvel-rescue-XXXXXX";
  if (::mkdtemp(dir.data())) {
    rescueDir_ = dir;
    const std::string copy = dir + "/" + fs::path(path).filename().string();
    const auto committed = static_cast<int64_t>(catJournalCommittedBytes(path));
    const bool copied = copyPrefix(path, copy, -1) && (committed == 0 || copyPrefix(path + "-wal", copy + "-wal", committed));
    if (copied && file_->open(copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX) == SQLITE_OK) return Status::ok();
    db_->close();
  }
  // No room for a copy: the file as it stands, its journal left unread.
  const std::string note = "the catalog \"" + path +
                           "\" was not closed properly and there is no room for a copy to replay its journal in, so"
                           " what was written to it since it was last closed properly is not shown; open it for"
                           " writing to recover it, or free some space and open it read-only again";
  if (file_->open(fileUri(path) + "?immutable=1", SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX) != SQLITE_OK)
    return fail(Error::Storage, "cannot open \"" + path + "\": " + db_->lastError());
  if (damage_.empty()) damage_ = note;
  return Status::ok();
}

// A server keeps and checks its own pages.
Status Catalog::checkIntegrity() { return file_ ? catIntegrityCheck(*db_, path_) : Status::ok(); }

Catalog::~Catalog() {
  // A closed catalog rests in rollback-journal form, with everything written
  // back into the file, so that it can also be opened read-only. A sound one
  // is recorded as such, so that its next opening need not check it again.
  if (!rescueDir_.empty()) {
    db_->close();
    std::error_code ec;
    fs::remove_all(rescueDir_, ec);
    return;
  }
  if (!db_ || !db_->isOpen() || openedReadOnly_ || !file_) return;
  const bool rested = db_->exec("PRAGMA journal_mode = DELETE").isOk();
  db_->close();
  if (rested && damage_.empty() && initialised_) catNoteSound(path_);
}

bool Catalog::isReadOnly() const { return openedReadOnly_ || readOnlySetting_; }

Status Catalog::checkWritable() const {
  if (openedReadOnly_) return fail(Error::ReadOnly, "the catalog was opened read-only");
  if (readOnlySetting_) return fail(Error::ReadOnly, "the catalog is read-only");
  return Status::ok();
}

std::optional<std::string> Catalog::setting(const std::string& key) const {
  SqlStatement* s = db_->prepare("SELECT value FROM CatalogSettings WHERE key = ?");
  if (!s) return std::nullopt;
  SqlQuery q(*s);
  if (!q->bind(1, key).step()) return std::nullopt;
  return q->getText(0);
}

Status Catalog::setSetting(const std::string& key, const std::string& value) {
  // The read-only setting itself stays changeable, or it could never be undone.
  if (openedReadOnly_) return fail(Error::ReadOnly, "the catalog was opened read-only");
  if (key != kSettingReadOnly) QCORE_TRY(checkWritable());
  SqlStatement* s = db_->prepare("INSERT INTO CatalogSettings(key, value) VALUES(?, ?)"
                                   " ON CONFLICT(key) DO UPDATE SET value = excluded.value");
  if (!s) return db_->storageError("cannot change a setting");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, key).bind(2, value).run());
  if (key == kSettingReadOnly) readOnlySetting_ = value == "1";
  noteChange(ChangeKind::SettingChanged, 0);
  return Status::ok();
}

namespace {

uint64_t changeKey(ChangeKind kind, int32_t id) {
  return uint64_t{static_cast<uint32_t>(kind)} << 32 | static_cast<uint32_t>(id);
}

}  // namespace

void Catalog::noteChange(ChangeKind kind, int32_t id) {
  CatalogChange change{kind, id};
  if (!db_->inTransaction()) {
    // Committed already: the notice follows in a transaction of its own.
    if (!channel_.empty()) static_cast<void>(sendNotice({change}));
    if (sink_) sink_({change});
    return;
  }
  // A record added in this batch is announced as added, whatever else happens to it.
  if (kind == ChangeKind::RecordChanged &&
      ((id == lastAdded_ && id != 0) || pendingKeys_.contains(changeKey(ChangeKind::RecordAdded, id))))
    return;
  if (!pendingKeys_.insert(changeKey(kind, id)).second) return;
  pending_.push_back(change);
  if (kind == ChangeKind::RecordAdded)
    lastAdded_ = pendingKeys_.contains(changeKey(ChangeKind::RecordRemoved, id)) ? 0 : id;
  else if (kind == ChangeKind::RecordRemoved && id == lastAdded_)
    lastAdded_ = 0;
}

Status Catalog::lockDefinitions() {
  if (!db_->dialect().postgres()) return Status::ok();
  return db_->exec("SELECT pg_advisory_xact_lock(hashtext('quorvel.fields.' || current_schema()))");
}

Status Catalog::sendNotice(const std::vector<CatalogChange>& changes) {
  SqlStatement* s = db_->prepare("SELECT pg_notify(?, ?)");
  if (!s) return db_->storageError("cannot tell the other clients of a change");
  SqlQuery q(*s);
  return q->bind(1, channel_).bind(2, pgNoticePayload(sender_, changes)).run();
}

bool Catalog::isNewInBatch(int32_t record) const {
  if (record == lastAdded_ && record != 0) return true;
  return pendingKeys_.contains(changeKey(ChangeKind::RecordAdded, record)) &&
         !pendingKeys_.contains(changeKey(ChangeKind::RecordRemoved, record));
}

Status Catalog::batch(const std::function<Status()>& work) {
  bool outer = !db_->inTransaction();
  Status st;
  {
    SqlTransaction tx(*db_);
    st = tx.begun();
    if (st) st = work();
    if (st && outer && !channel_.empty() && !pending_.empty()) st = sendNotice(pending_);
    if (st) st = tx.commit();
  }
  if (outer) {
    std::vector<CatalogChange> done;
    done.swap(pending_);
    pendingKeys_.clear();
    lastAdded_ = 0;
    if (st && sink_ && !done.empty()) sink_(done);
  }
  // A rolled-back batch may have changed what the caches hold.
  if (!st && outer) {
    if (Status reload = fields_->load(); !reload) st = fail(st.code(), st.message() + "; " + reload.message());
    readOnlySetting_ = setting(kSettingReadOnly).value_or("0") == "1";
  }
  return st;
}

Status Catalog::reading(const std::function<Status()>& work) const {
  if (db_->inTransaction()) return work();
  QCORE_TRY(db_->exec(db_->dialect().beginRead()));
  Status st = work();
  // Nothing was written: ending the transaction only lets its read lock go.
  if (Status end = db_->exec(st ? "COMMIT" : "ROLLBACK"); st && !end) st = end;
  return st;
}

}  // namespace qcore
