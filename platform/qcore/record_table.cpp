#include "platform/qcore/record_table.h"

#include <algorithm>
#include <ctime>
#include <limits>
#include <unordered_set>

#include "platform/orvik/pixmap.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/picture_ops.h"
#include "platform/qcore/sqlite_connection.h"
#include "platform/qcore/standard_fields.h"

namespace qcore {

void bindValue(SqlStatement& s, int index, const Value& v, bool borrowed) {
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) s.bindNull(index);
        else if constexpr (std::is_same_v<T, bool>) s.bind(index, int64_t{x ? 1 : 0});
        else if constexpr (std::is_same_v<T, int32_t>) s.bind(index, int64_t{x});
        else if constexpr (std::is_same_v<T, double>) s.bind(index, x);
        else if constexpr (std::is_same_v<T, DateValue>) s.bind(index, int64_t{x.seconds});
        else if constexpr (std::is_same_v<T, std::string>) {
          if (borrowed) s.bindBorrowed(index, std::string_view(x));
          else s.bind(index, std::string_view(x));
        } else if constexpr (std::is_same_v<T, ListEntry>) s.bind(index, int64_t{x.id});
        else if (borrowed) s.bindBlobBorrowed(index, x);
        else s.bindBlob(index, x);
      },
      v);
}

Value readValue(const SqlStatement& s, int column, FieldType type) {
  if (s.isNull(column)) return {};
  switch (type) {
    case FieldType::Text: return s.getText(column);
    case FieldType::Boolean: return s.getInt(column) != 0;
    case FieldType::Integer: return static_cast<int32_t>(s.getInt(column));
    case FieldType::Real: return s.getReal(column);
    case FieldType::Date: return DateValue{static_cast<uint32_t>(s.getInt(column))};
    case FieldType::StringList: return ListEntry{static_cast<int32_t>(s.getInt(column))};
    case FieldType::Binary:
    case FieldType::Pixmap:
    case FieldType::Sound: return s.getBlob(column);
  }
  return {};
}

const char* valueColumn(const SqlDialect& dialect, FieldType type) {
  if (!dialect.postgres()) return "value";
  switch (type) {
    case FieldType::Text: return "value_text";
    case FieldType::Real: return "value_real";
    case FieldType::Binary:
    case FieldType::Pixmap:
    case FieldType::Sound: return "value_blob";
    default: return "value_int";
  }
}

std::vector<uint8_t> textSortKey(std::string_view utf8) {
  CXString text = CXString::fromUTF8(utf8);
  text.stripUpper();
  std::vector<uint8_t> key;
  key.reserve(text.length() * 2);
  for (const char16_t* u = text.getUChars(); *u; ++u) {
    key.push_back(static_cast<uint8_t>(*u >> 8));
    key.push_back(static_cast<uint8_t>(*u & 0xFF));
  }
  return key;
}

namespace {
const char* valuesTable(TableKind t) { return t == TableKind::Records ? "RecordValues" : "CategoryValues"; }
const char* ownerColumn(TableKind t) { return t == TableKind::Records ? "record_id" : "category_id"; }
std::string idText(int32_t id) { return std::to_string(id); }

// Runs a file's statement that takes (owner, field, value) and returns no
// rows, `v` bound in place; its extended result code into *code.
Status runValueStatement(SqliteStatement& s, int32_t owner, int32_t field, const Value& v, int* code) {
  sqlite3_stmt* h = s.handle();
  sqlite3_bind_int64(h, 1, owner);
  sqlite3_bind_int64(h, 2, field);
  std::visit(
      [&](const auto& x) {
        using T = std::decay_t<decltype(x)>;
        if constexpr (std::is_same_v<T, std::monostate>) sqlite3_bind_null(h, 3);
        else if constexpr (std::is_same_v<T, bool>) sqlite3_bind_int64(h, 3, x ? 1 : 0);
        else if constexpr (std::is_same_v<T, int32_t>) sqlite3_bind_int64(h, 3, x);
        else if constexpr (std::is_same_v<T, double>) sqlite3_bind_double(h, 3, x);
        else if constexpr (std::is_same_v<T, DateValue>) sqlite3_bind_int64(h, 3, x.seconds);
        else if constexpr (std::is_same_v<T, std::string>) s.bindBorrowed(3, std::string_view(x));
        else if constexpr (std::is_same_v<T, ListEntry>) sqlite3_bind_int64(h, 3, x.id);
        else s.bindBlobBorrowed(3, x);
      },
      v);
  Status st;
  int rc = SQLITE_ROW;
  while (rc == SQLITE_ROW) rc = sqlite3_step(h);
  *code = SQLITE_OK;
  if (rc != SQLITE_DONE) {
    sqlite3* db = sqlite3_db_handle(h);
    *code = sqlite3_extended_errcode(db);
    st = sqlFailure(db, rc, sqlite3_errmsg(db));
  }
  s.rewind();
  return st;
}

// The likeness statistics of a stored thumbnail (a PNG); false when it cannot be read.
bool thumbnailStatistics(const Bytes& png, int32_t* mean, int32_t* deviation) {
  IPixmap* pixmap = opmPixmapFromPNG(png.data(), png.size());
  if (!pixmap) return false;
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* pixels = nullptr;
  bool ok = SUCCEEDED(pixmap->GetInfo(&depth, &w, &h)) && SUCCEEDED(pixmap->GetNativePixels(&pixels)) && pixels;
  if (ok) {
    Picture p{w, h, std::vector<uint32_t>(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h))};
    ok = qcPictureStatistics(p, mean, deviation);
  }
  pixmap->Release();
  return ok;
}
}  // namespace

// Storing a thumbnail stores its statistics too, in the catalog's thumbnail
// mean and deviation fields where it has them; a thumbnail that is cleared or
// cannot be read clears them. Values the caller gives those fields itself win.
size_t RecordTable::addThumbnailStatistics(std::span<const FieldAssignment> values, std::span<const FieldDef*> defs,
                                           Value* extra) const {
  // The thumbnail is binary data: a change of none has no thumbnail.
  const auto given = defs.first(values.size());
  if (std::none_of(given.begin(), given.end(), [](const FieldDef* d) { return isBinaryType(d->type); })) return 0;
  const FieldDef* mean = catalog_.fields().byUid(TableKind::Records, kFieldThumbnailMean);
  const FieldDef* deviation = catalog_.fields().byUid(TableKind::Records, kFieldThumbnailDeviation);
  if (!mean && !deviation) return 0;
  const FieldAssignment* thumbnail = nullptr;
  for (size_t i = 0; i < values.size(); ++i) {
    if (defs[i]->uid == kFieldThumbnail) thumbnail = &values[i];
    if (defs[i] == mean) mean = nullptr;
    if (defs[i] == deviation) deviation = nullptr;
  }
  // Statistics given with the thumbnail (a record read back from an export)
  // are kept as they are: the picture is not decoded again.
  if (!thumbnail || (!mean && !deviation)) return 0;
  Value m, d;
  int32_t mv = 0, dv = 0;
  if (auto* png = std::get_if<Bytes>(&thumbnail->second); png && thumbnailStatistics(*png, &mv, &dv)) {
    m = mv;
    d = dv;
  }
  size_t added = 0;
  for (auto [def, v] : {std::pair{mean, m}, std::pair{deviation, d}}) {
    if (!def || def->type != FieldType::Integer) continue;
    extra[added] = v;
    defs[values.size() + added++] = def;
  }
  return added;
}

Status RecordTable::create(int32_t* id) {
  QCORE_TRY(catalog_.checkWritable());
  SqlConnection& db = catalog_.db();
  // SQLite's RETURNING keeps the returned rows in a table of their own: its
  // own row ID is read instead.
  const bool server = db.dialect().postgres();
  static const std::string kInsert = "INSERT INTO AssetRecords(created, modified) VALUES(?1, ?1)";
  static const std::string kReturning = kInsert + " RETURNING id";
  SqlStatement* s = db.prepare(addRecord_, server ? kReturning : kInsert);
  if (!s) return db.storageError("cannot add a record");
  int64_t rowid = 0;
  if (server) {
    SqlQuery q(*s, SqlQuery::Rebound::Every);
    QCORE_TRY(q->bind(1, static_cast<int64_t>(std::time(nullptr))).runInsert(&rowid));
  } else {
    auto& file = static_cast<SqliteStatement&>(*s);
    sqlite3_bind_int64(file.handle(), 1, static_cast<int64_t>(std::time(nullptr)));
    int rc = SQLITE_ROW;
    while (rc == SQLITE_ROW) rc = sqlite3_step(file.handle());
    if (rc != SQLITE_DONE) {
      Status st = sqlFailure(db.raw(), rc, sqlite3_errmsg(db.raw()));
      file.rewind();
      return st;
    }
    rowid = sqlite3_last_insert_rowid(db.raw());
    file.rewind();
  }
  if (rowid > std::numeric_limits<int32_t>::max()) return fail(Error::Storage, "the catalog has run out of record IDs");
  if (id) *id = static_cast<int32_t>(rowid);
  catalog_.noteChange(ChangeKind::RecordAdded, static_cast<int32_t>(rowid));
  return Status::ok();
}

Status RecordTable::createMany(int64_t count, std::vector<int32_t>* ids) {
  ids->clear();
  QCORE_TRY(catalog_.checkWritable());
  SqlConnection& db = catalog_.db();
  if (count <= 0) return Status::ok();
  if (db.dialect().postgres()) {
    for (int64_t i = 0; i < count; ++i) QCORE_TRY(create(&ids->emplace_back()));
    return Status::ok();
  }
  // A file numbers a new record one above the highest ID there is, as here.
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  int64_t last = 0;
  {
    SqlStatement* s = db.prepare("SELECT COALESCE(MAX(id), 0) FROM AssetRecords");
    if (!s) return db.storageError("cannot add records");
    SqlQuery q(*s);
    if (q->step()) last = q->getInt(0);
    QCORE_TRY(q->status());
  }
  if (last > std::numeric_limits<int32_t>::max() - count)
    return fail(Error::Storage, "the catalog has run out of record IDs");
  SqlStatement* s = db.prepare("WITH RECURSIVE n(id) AS (SELECT ?1 UNION ALL SELECT id + 1 FROM n WHERE id < ?2)"
                               " INSERT INTO AssetRecords(id, created, modified) SELECT id, ?3, ?3 FROM n");
  if (!s) return db.storageError("cannot add records");
  {
    SqlQuery q(*s);
    QCORE_TRY(q->bind(1, last + 1).bind(2, last + count).bind(3, static_cast<int64_t>(std::time(nullptr))).run());
  }
  QCORE_TRY(tx.commit());
  ids->reserve(static_cast<size_t>(count));
  for (int64_t id = last + 1; id <= last + count; ++id) {
    ids->push_back(static_cast<int32_t>(id));
    catalog_.noteChange(ChangeKind::RecordAdded, static_cast<int32_t>(id));
  }
  return Status::ok();
}

Status RecordTable::remove(int32_t id) {
  QCORE_TRY(catalog_.checkWritable());
  SqlConnection& db = catalog_.db();
  SqlStatement* s = db.prepare("DELETE FROM AssetRecords WHERE id = ?");
  if (!s) return db.storageError("cannot delete a record");
  SqlQuery q(*s);
  QCORE_TRY(q->bind(1, int64_t{id}).run());
  if (db.changes() == 0) return fail(Error::NotFound, "no record " + idText(id));
  catalog_.noteChange(ChangeKind::RecordRemoved, id);
  return Status::ok();
}

Status RecordTable::remove(std::span<const int32_t> ids, std::vector<size_t>* missing) {
  missing->clear();
  QCORE_TRY(catalog_.checkWritable());
  SqlConnection& db = catalog_.db();
  // One batch: the removals are announced together once they are committed.
  return catalog_.batch([&]() -> Status {
    if (db.dialect().postgres()) {
      for (size_t i = 0; i < ids.size(); ++i) {
        Status one = remove(ids[i]);
        if (one.code() == Error::NotFound) missing->push_back(i);
        else QCORE_TRY(one);
      }
      return Status::ok();
    }
    // The IDs go to the statements as one JSON array of integers.
    std::string list = "[";
    for (int32_t id : ids) list += (list.size() > 1 ? "," : "") + idText(id);
    list += "]";
    std::unordered_set<int32_t> present;
    {
      SqlStatement* s = db.prepare("SELECT id FROM AssetRecords WHERE id IN (SELECT value FROM json_each(?))");
      if (!s) return db.storageError("cannot delete records");
      SqlQuery q(*s);
      q->bind(1, std::string_view(list));
      while (q->step()) present.insert(static_cast<int32_t>(q->getInt(0)));
      QCORE_TRY(q->status());
    }
    std::vector<int32_t> removed;
    for (size_t i = 0; i < ids.size(); ++i) {
      if (present.erase(ids[i])) removed.push_back(ids[i]);
      else missing->push_back(i);
    }
    if (removed.empty()) return Status::ok();
    SqlStatement* s = db.prepare("DELETE FROM AssetRecords WHERE id IN (SELECT value FROM json_each(?))");
    if (!s) return db.storageError("cannot delete records");
    SqlQuery q(*s);
    QCORE_TRY(q->bind(1, std::string_view(list)).run());
    for (int32_t id : removed) catalog_.noteChange(ChangeKind::RecordRemoved, id);
    return Status::ok();
  });
}

bool RecordTable::exists(int32_t id) const { return ownerExists(TableKind::Records, id); }

bool RecordTable::ownerExists(TableKind table, int32_t owner) const {
  static const std::string kExists[2] = {"SELECT 1 FROM AssetRecords WHERE id = ?", "SELECT 1 FROM Categories WHERE id = ?"};
  const int t = table == TableKind::Records ? 0 : 1;
  SqlStatement* s = catalog_.db().prepare(ownerExists_[t], kExists[t]);
  if (!s) return false;
  SqlQuery q(*s);
  return q->bind(1, int64_t{owner}).step();
}

int64_t RecordTable::count() const {
  SqlStatement* s = catalog_.db().prepare("SELECT COUNT(*) FROM AssetRecords");
  if (!s) return 0;
  SqlQuery q(*s);
  return q->step() ? q->getInt(0) : 0;
}

std::vector<int32_t> RecordTable::all() const {
  std::vector<int32_t> ids;
  SqlStatement* s = catalog_.db().prepare("SELECT id FROM AssetRecords ORDER BY id");
  if (!s) return ids;
  SqlQuery q(*s);
  while (q->step()) ids.push_back(static_cast<int32_t>(q->getInt(0)));
  return ids;
}

const FieldDef* RecordTable::fieldById(int32_t field) const {
  const FieldTable& fields = catalog_.fields();
  if (fieldMemoGeneration_ != fields.generation()) {
    std::fill(std::begin(fieldMemo_), std::end(fieldMemo_), FieldMemo{});
    fieldMemoGeneration_ = fields.generation();
  }
  FieldMemo& memo = fieldMemo_[static_cast<uint32_t>(field) % std::size(fieldMemo_)];
  if (memo.def && memo.id == field) return memo.def;
  const FieldDef* f = fields.byId(field);
  if (f) memo = {field, f};
  return f;
}

Status RecordTable::checkField(TableKind table, int32_t field, const Value* v, const FieldDef** def) const {
  const FieldDef* f = fieldById(field);
  if (!f || f->table != table) return fail(Error::NotFound, "no field " + idText(field) + " in this table");
  if (v && qcore::hasValue(*v) && !valueFits(f->type, *v))
    return fail(Error::TypeMismatch, "the field \"" + f->name() + "\" holds " + fieldTypeName(f->type) + " values");
  *def = f;
  return Status::ok();
}

Status RecordTable::writeValue(TableKind table, int32_t owner, const FieldDef& def, const Value& v, bool fresh) {
  static const std::string kWrite[2] = {
      "INSERT INTO RecordValues(record_id, field_id, value) VALUES(?, ?, ?)"
      " ON CONFLICT(record_id, field_id) DO UPDATE SET value = excluded.value",
      "INSERT INTO CategoryValues(category_id, field_id, value) VALUES(?, ?, ?)"
      " ON CONFLICT(category_id, field_id) DO UPDATE SET value = excluded.value"};
  static const std::string kDelete[2] = {"DELETE FROM RecordValues WHERE record_id = ? AND field_id = ?",
                                         "DELETE FROM CategoryValues WHERE category_id = ? AND field_id = ?"};
  SqlConnection& db = catalog_.db();
  const bool server = db.dialect().postgres();
  // A record made in this batch mostly has no value yet: a plain insert,
  // and the update only when the field was given a value earlier.
  // Each use binds every parameter, and `v` outlives the statement's run.
  if (fresh && !server && qcore::hasValue(v)) {
    static const std::string kInsert = "INSERT INTO RecordValues(record_id, field_id, value) VALUES(?, ?, ?)";
    SqlStatement* s = db.prepare(addValue_, kInsert);
    if (!s) return db.storageError("cannot store a value");
    int code = SQLITE_OK;
    Status st = runValueStatement(static_cast<SqliteStatement&>(*s), owner, def.shortId, v, &code);
    if (st || code != SQLITE_CONSTRAINT_PRIMARYKEY) return st;
  }
  const int t = table == TableKind::Records ? 0 : 1;
  const bool text = server && def.type == FieldType::Text;
  std::string serverWrite;
  if (server && qcore::hasValue(v)) {
    // A value fills its kind's column, and the others are cleared.
    const std::string column = valueColumn(db.dialect(), def.type);
    serverWrite = std::string("INSERT INTO ") + valuesTable(table) + "(" + ownerColumn(table) + ", field_id, " +
                  column + (text ? ", sort_key" : "") + ") VALUES(?, ?, ?" + (text ? ", ?" : "") + ") ON CONFLICT(" +
                  ownerColumn(table) + ", field_id) DO UPDATE SET value_int = excluded.value_int, value_real ="
                  " excluded.value_real, value_text = excluded.value_text, value_blob = excluded.value_blob,"
                  " sort_key = excluded.sort_key";
  }
  SqlStatement* s = !qcore::hasValue(v) ? db.prepare(deleteValue_[t], kDelete[t])
                    : server            ? db.prepare(serverWrite)
                                        : db.prepare(writeValue_[t], kWrite[t]);
  if (!s) return db.storageError("cannot store a value");
  SqlQuery q(*s, SqlQuery::Rebound::Every);
  q->bind(1, int64_t{owner}).bind(2, int64_t{def.shortId});
  if (qcore::hasValue(v)) bindValue(*q, 3, v, true);
  if (text && qcore::hasValue(v)) q->bindBlob(4, textSortKey(std::get<std::string>(v)));
  Status st = q->run();
  if (!st && db.lastErrorCode() == SQLITE_CONSTRAINT_FOREIGNKEY)
    return fail(Error::NotFound, std::string(table == TableKind::Records ? "no record " : "no category ") + idText(owner));
  return st;
}

Status RecordTable::touch(int32_t record) {
  static const std::string kTouch = "UPDATE AssetRecords SET modified = ? WHERE id = ?";
  SqlStatement* s = catalog_.db().prepare(touch_, kTouch);
  if (!s) return catalog_.db().storageError("cannot change a record");
  SqlQuery q(*s, SqlQuery::Rebound::Every);
  QCORE_TRY(q->bind(1, static_cast<int64_t>(std::time(nullptr))).bind(2, int64_t{record}).run());
  if (catalog_.db().changes() == 0) return fail(Error::NotFound, "no record " + idText(record));
  return Status::ok();
}

Status RecordTable::setValue(TableKind table, int32_t owner, int32_t field, const Value& v) {
  FieldAssignment one{field, v};
  return setValues(table, owner, std::span<const FieldAssignment>(&one, 1));
}

Status RecordTable::setValues(TableKind table, int32_t owner, std::span<const FieldAssignment> values) {
  QCORE_TRY(catalog_.checkWritable());
  // The fields of the values and of up to two statistics: on the stack for
  // the usual few values.
  const FieldDef* inlineDefs[16];
  std::vector<const FieldDef*> heapDefs;
  const size_t room = values.size() + 2;
  if (room > std::size(inlineDefs)) heapDefs.resize(room);
  const std::span<const FieldDef*> defs(room > std::size(inlineDefs) ? heapDefs.data() : inlineDefs, room);
  for (size_t i = 0; i < values.size(); ++i) QCORE_TRY(checkField(table, values[i].first, &values[i].second, &defs[i]));
  Value statistics[2];
  const size_t statisticsCount = table == TableKind::Records ? addThumbnailStatistics(values, defs, statistics) : 0;
  SqlTransaction tx(catalog_.db());
  QCORE_TRY(tx.begun());
  // A record made in this batch carries its creation time as its modification time.
  const bool fresh = table == TableKind::Records && catalog_.isNewInBatch(owner);
  if (table == TableKind::Records) {
    if (!fresh) QCORE_TRY(touch(owner));
  } else if (!ownerExists(table, owner)) return fail(Error::NotFound, "no category " + idText(owner));
  // The values go together (a server's in one exchange), all or none.
  SqlConnection& db = catalog_.db();
  db.holdChanges();
  Status st;
  for (size_t i = 0; st && i < values.size(); ++i) st = writeValue(table, owner, *defs[i], values[i].second, fresh);
  for (size_t i = 0; st && i < statisticsCount; ++i)
    st = writeValue(table, owner, *defs[values.size() + i], statistics[i], fresh);
  const Status sent = db.sendChanges();
  QCORE_TRY(st);
  if (!sent && db.lastErrorCode() == SQLITE_CONSTRAINT_FOREIGNKEY)
    return fail(Error::NotFound, std::string(table == TableKind::Records ? "no record " : "no category ") + idText(owner));
  QCORE_TRY(sent);
  QCORE_TRY(tx.commit());
  catalog_.noteChange(table == TableKind::Records ? ChangeKind::RecordChanged : ChangeKind::CategoryChanged, owner);
  return Status::ok();
}

Status RecordTable::clearValue(TableKind table, int32_t owner, int32_t field) {
  return setValue(table, owner, field, Value{});
}

Status RecordTable::getValue(TableKind table, int32_t owner, int32_t field, Value* out) const {
  const FieldDef* def = nullptr;
  QCORE_TRY(checkField(table, field, nullptr, &def));
  // A file keeps every value in one column: its two statements are kept at hand.
  static const std::string kFileRead[2] = {"SELECT value FROM RecordValues WHERE record_id = ? AND field_id = ?",
                                           "SELECT value FROM CategoryValues WHERE category_id = ? AND field_id = ?"};
  SqlConnection& db = catalog_.db();
  const int t = table == TableKind::Records ? 0 : 1;
  SqlStatement* s = !db.dialect().postgres()
                        ? db.prepare(readValue_[t], kFileRead[t])
                        : db.prepare(std::string("SELECT ") + valueColumn(db.dialect(), def->type) + " FROM " +
                                     valuesTable(table) + " WHERE " + ownerColumn(table) + " = ? AND field_id = ?");
  if (!s) return catalog_.db().storageError("cannot read a value");
  SqlQuery q(*s);
  if (q->bind(1, int64_t{owner}).bind(2, int64_t{field}).step()) {
    *out = readValue(*q, 0, def->type);
    return Status::ok();
  }
  QCORE_TRY(q->status());
  if (!ownerExists(table, owner))
    return fail(Error::NotFound, std::string(table == TableKind::Records ? "no record " : "no category ") + idText(owner));
  *out = Value{};
  return Status::ok();
}

Status RecordTable::values(TableKind table, int32_t owner, std::vector<std::pair<const FieldDef*, Value>>* out) const {
  out->clear();
  SqlConnection& db = catalog_.db();
  const bool server = db.dialect().postgres();
  // A file keeps each value in one column; a server in the column of its kind.
  SqlStatement* s = db.prepare(std::string("SELECT field_id, ") +
                               (server ? "value_int, value_real, value_text, value_blob" : "value") + " FROM " +
                               valuesTable(table) + " WHERE " + ownerColumn(table) + " = ?");
  if (!s) return db.storageError("cannot read values");
  SqlQuery q(*s);
  q->bind(1, int64_t{owner});
  while (q->step()) {
    const FieldDef* def = catalog_.fields().byId(static_cast<int32_t>(q->getInt(0)));
    if (!def || def->table != table) continue;
    int column = 1;
    if (server) {
      const std::string_view name = valueColumn(db.dialect(), def->type);
      column = name == "value_int" ? 1 : name == "value_real" ? 2 : name == "value_text" ? 3 : 4;
    }
    Value v = readValue(*q, column, def->type);
    if (qcore::hasValue(v)) out->emplace_back(def, std::move(v));
  }
  QCORE_TRY(q->status());
  if (out->empty() && !ownerExists(table, owner))
    return fail(Error::NotFound, std::string(table == TableKind::Records ? "no record " : "no category ") + idText(owner));
  return Status::ok();
}

bool RecordTable::hasValue(TableKind table, int32_t owner, int32_t field) const {
  Value v;
  return getValue(table, owner, field, &v) && qcore::hasValue(v);
}

}  // namespace qcore
