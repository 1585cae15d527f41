#include "platform/qcore/record_export.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <set>

#include "platform/com/guid_text.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/sqlite_connection.h"
#include "platform/qcore/standard_fields.h"

namespace qcore {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE ExportInfo(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;
CREATE TABLE Fields(id INTEGER PRIMARY KEY, uid TEXT NOT NULL UNIQUE, name TEXT NOT NULL, type INTEGER NOT NULL);
CREATE TABLE Records(id INTEGER PRIMARY KEY);
CREATE TABLE RecordValues(record INTEGER NOT NULL REFERENCES Records(id), field INTEGER NOT NULL REFERENCES Fields(id),
                          value, PRIMARY KEY(record, field)) WITHOUT ROWID;
CREATE TABLE RecordCategories(record INTEGER NOT NULL REFERENCES Records(id), path TEXT NOT NULL);
)";

bool binaryType(FieldType t) { return t == FieldType::Binary || t == FieldType::Pixmap || t == FieldType::Sound; }

Status runAndReset(SqlStatement& s) {
  Status st = s.run();
  s.reset();
  return st;
}

Status damaged(const std::string& path, const std::string& what) {
  return fail(Error::Damaged, "\"" + path + "\" is not a readable record export: " + what);
}

// Opens an export file read-only and checks what it says it is: an export of
// `format` ("record" or "category" export, as `kind` names it) of this version.
Status openExport(const std::string& path, const std::string& format, const char* kind, SqliteConnection* db) {
  if (!std::filesystem::is_regular_file(path)) return fail(Error::FileNotFound, "there is no file \"" + path + "\"");
  if (db->open(path, SQLITE_OPEN_READONLY) != SQLITE_OK) return damaged(path, db->lastError());
  std::map<std::string, std::string> info;
  {
    Status st;
    auto q = db->prepareOnce("SELECT key, value FROM ExportInfo", &st);
    if (!q) return damaged(path, "it has no export information");
    while (q->step()) info[q->getText(0)] = q->getText(1);
    if (!q->status()) return damaged(path, q->status().message());
  }
  if (info["format"] != format) return damaged(path, std::string("it is no ") + kind + " export");
  if (info["version"] != std::to_string(kRecordExportVersion))
    return fail(Error::NewerSchema,
                "\"" + path + "\" is a " + kind + " export of another version (" + info["version"] + ")");
  return Status::ok();
}

// An export is written whole into a temporary file beside `path` through
// `fill` (given the connection to it and its name), which then replaces
// `path`; on any failure the temporary goes and `path` stays as it was.
Status writeExportFile(const std::string& path,
                       const std::function<Status(SqlConnection&, const std::string&)>& fill) {
  const std::string temp = path + ".part-" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  Status result = [&]() -> Status {
    SqliteConnection db;
    if (db.open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
      return fail(Error::Storage, "cannot write \"" + path + "\": " + db.lastError());
    return fill(db, temp);
  }();
  if (result) {
    std::filesystem::rename(temp, path, ec);
    if (ec) result = fail(Error::Storage, "cannot write \"" + path + "\": " + ec.message());
  }
  if (!result) std::filesystem::remove(temp, ec);
  return result;
}


// A file attached to a catalog's connection under `name` for as long as this
// lives (outside any transaction: SQLite attaches and detaches only there).
class Attached {
 public:
  Attached(SqlConnection& db, const std::string& path, const char* name) : db_(db), name_(name) {
    Status st;
    auto q = db.prepareOnce(std::string("ATTACH ? AS ") + name, &st);
    if (!q) {
      status_ = st;
      return;
    }
    q->bind(1, std::string_view(path));
    status_ = q->run();
  }
  ~Attached() {
    if (status_) static_cast<void>(db_.exec(std::string("DETACH ") + name_));
  }
  Status status() const { return status_; }

 private:
  SqlConnection& db_;
  const char* name_;
  Status status_;
};

// Whether a catalog's rows can be copied to or from an export in place: a
// catalog file, writable, with no transaction of its caller open.
bool copiesInPlace(Catalog& c) {
  SqlConnection& db = c.db();
  return !db.dialect().postgres() && db.raw() && !db.inTransaction() && sqlite3_db_readonly(db.raw(), "main") == 0;
}

std::string typeNumber(FieldType t) { return std::to_string(static_cast<uint32_t>(t)); }

// Runs a statement that takes no parameters and gives no rows.
Status runSql(SqlConnection& db, const std::string& sql) {
  Status st;
  auto q = db.prepareOnce(sql, &st);
  if (!q) return st;
  return q->run();
}

// The export of the records of one catalog file, copied from the catalog's
// tables into the export's (attached to the catalog's connection) table by
// table; `fields` maps the catalog's exported fields to the export's IDs.
Status copyRecordsOut(Catalog& source, const std::vector<ExportedRecord>& records,
                      const std::map<const FieldDef*, int64_t>& fields, const std::string& file) {
  SqlConnection& db = source.db();
  Attached attached(db, file, "quorvel_export");
  QCORE_TRY(attached.status());
  SqlTransaction tx(db);
  QCORE_TRY(tx.begun());
  QCORE_TRY(db.exec("CREATE TEMP TABLE quorvel_export_order(n INTEGER PRIMARY KEY, record INTEGER NOT NULL);"
                    "CREATE TEMP TABLE quorvel_export_fields(short_id INTEGER PRIMARY KEY, id INTEGER NOT NULL,"
                    " type INTEGER NOT NULL, list INTEGER NOT NULL);"
                    "CREATE TEMP TABLE quorvel_export_paths(category INTEGER PRIMARY KEY, path TEXT NOT NULL);"));
  {
    Status st;
    auto order = db.prepareOnce("INSERT INTO quorvel_export_order(n, record) VALUES(?, ?)", &st);
    if (!order) return st;
    int64_t n = 0;
    for (const ExportedRecord& r : records) {
      order->bind(1, ++n).bind(2, int64_t{r.record});
      QCORE_TRY(runAndReset(*order));
    }
    auto field = db.prepareOnce("INSERT INTO quorvel_export_fields(short_id, id, type, list) VALUES(?, ?, ?, ?)", &st);
    if (!field) return st;
    for (const auto& [def, id] : fields) {
      field->bind(1, int64_t{def->shortId}).bind(2, id).bind(3, int64_t(def->type)).bind(4, int64_t{def->stringList});
      QCORE_TRY(runAndReset(*field));
    }
    auto absent = db.prepareOnce("SELECT record FROM quorvel_export_order WHERE record NOT IN"
                                 " (SELECT id FROM AssetRecords) ORDER BY n LIMIT 1", &st);
    if (!absent) return st;
    if (absent->step()) return fail(Error::NotFound, "no record " + std::to_string(absent->getInt(0)));
    QCORE_TRY(absent->status());
    // The path of every category the records are in.
    auto used = db.prepareOnce("SELECT DISTINCT r.category_id FROM quorvel_export_order o"
                               " CROSS JOIN RecordCategoryRelations r ON r.record_id = o.record", &st);
    auto path = db.prepareOnce("INSERT INTO quorvel_export_paths(category, path) VALUES(?, ?)", &st);
    if (!used || !path) return st;
    std::vector<int32_t> categories;
    while (used->step()) categories.push_back(static_cast<int32_t>(used->getInt(0)));
    QCORE_TRY(used->status());
    for (int32_t c : categories) {
      std::string p;
      QCORE_TRY(source.categories().path(c, &p));
      path->bind(1, int64_t{c}).bind(2, p);
      QCORE_TRY(runAndReset(*path));
    }
  }
  // Values as the catalog reads them back: yes/no as 0 or 1, numbers,
  // dates as seconds, texts, binary data, and list entries by their text.
  QCORE_TRY(runSql(db, "INSERT INTO quorvel_export.Records(id) SELECT n FROM quorvel_export_order ORDER BY n"));
  QCORE_TRY(runSql(
      db, "INSERT INTO quorvel_export.RecordValues(record, field, value) SELECT o.n, f.id, CASE f.type"
          " WHEN " + typeNumber(FieldType::Boolean) + " THEN v.value != 0"
          " WHEN " + typeNumber(FieldType::Real) + " THEN CAST(v.value AS REAL)"
          " WHEN " + typeNumber(FieldType::Text) + " THEN CAST(v.value AS TEXT)"
          " WHEN " + typeNumber(FieldType::Binary) + " THEN CAST(v.value AS BLOB)"
          " WHEN " + typeNumber(FieldType::Pixmap) + " THEN CAST(v.value AS BLOB)"
          " WHEN " + typeNumber(FieldType::Sound) + " THEN CAST(v.value AS BLOB)"
          " ELSE CAST(v.value AS INTEGER) END"
          " FROM quorvel_export_order o CROSS JOIN RecordValues v ON v.record_id = o.record"
          " CROSS JOIN quorvel_export_fields f ON f.short_id = v.field_id"
          " WHERE f.type != " + typeNumber(FieldType::StringList)));
  QCORE_TRY(runSql(db, "INSERT INTO quorvel_export.RecordValues(record, field, value) SELECT o.n, f.id, t.text"
                       " FROM quorvel_export_order o CROSS JOIN RecordValues v ON v.record_id = o.record"
                       " CROSS JOIN quorvel_export_fields f ON f.short_id = v.field_id"
                       " CROSS JOIN StringListTexts t ON t.list_id = f.list AND t.entry_id = v.value AND t.language = 0"
                       " WHERE f.type = " + typeNumber(FieldType::StringList) + " AND f.list != 0"));
  QCORE_TRY(runSql(db, "INSERT INTO quorvel_export.RecordCategories(record, path) SELECT o.n, p.path"
                       " FROM quorvel_export_order o CROSS JOIN RecordCategoryRelations r ON r.record_id = o.record"
                       " CROSS JOIN quorvel_export_paths p ON p.category = r.category_id ORDER BY o.n, r.category_id"));
  QCORE_TRY(db.exec("DROP TABLE temp.quorvel_export_order; DROP TABLE temp.quorvel_export_fields;"
                    " DROP TABLE temp.quorvel_export_paths"));
  return tx.commit();
}


// Whether every row of an export that an import reads is sound: each value
// and category belongs to a record, each value of a field the catalog has is
// of that field's kind and size, each category has a path. A file that is
// not is read the slow way, which names what is wrong.
bool exportIsSound(SqlConnection& file, const std::map<int64_t, const FieldDef*>& fields) {
  const std::string max = std::to_string(kRecordExportMaxValue);
  std::string kinds = "CASE field";
  for (const auto& [id, def] : fields) {
    std::string fits;
    switch (def->type) {
      case FieldType::Text:
      case FieldType::StringList:
        fits = "typeof(value) = 'text' AND length(CAST(value AS BLOB)) <= " + max;
        break;
      case FieldType::Boolean: fits = "typeof(value) = 'integer'"; break;
      case FieldType::Integer: fits = "typeof(value) = 'integer' AND value BETWEEN -2147483648 AND 2147483647"; break;
      case FieldType::Real: fits = "typeof(value) IN ('real', 'integer')"; break;
      case FieldType::Date: fits = "typeof(value) = 'integer' AND value BETWEEN 0 AND 4294967295"; break;
      case FieldType::Binary:
      case FieldType::Pixmap:
      case FieldType::Sound: fits = "typeof(value) = 'blob' AND length(value) <= " + max; break;
    }
    kinds += " WHEN " + std::to_string(id) + " THEN " + fits;
  }
  kinds += " ELSE 1 END";
  // Only plain tables are read in place: a view or trigger of an outside
  // file runs on no catalog's connection.
  for (const std::string& sql :
       {std::string("SELECT 1 FROM sqlite_master WHERE type IN ('view', 'trigger') OR (name IN ('Records',"
                    " 'RecordValues', 'RecordCategories') AND type != 'table') LIMIT 1"),
        std::string("SELECT 1 FROM RecordValues WHERE record NOT IN (SELECT id FROM Records) LIMIT 1"),
        "SELECT 1 FROM RecordValues WHERE NOT (" + kinds + ") LIMIT 1",
        std::string("SELECT 1 FROM RecordCategories WHERE record NOT IN (SELECT id FROM Records)"
                    " OR typeof(path) != 'text' OR path = '' LIMIT 1")}) {
    Status st;
    auto q = file.prepareOnce(sql, &st);
    if (!q || q->step() || !q->status()) return false;
  }
  return true;
}

// An import into a catalog file: the export attached to the catalog's
// connection, its rows copied table by table in one transaction. `fields`
// maps the export's field IDs to the catalog's fields.
Status copyRecordsIn(const std::string& path, Catalog& target, const std::map<int64_t, const FieldDef*>& fields,
                     std::vector<int32_t>* made) {
  SqlConnection& db = target.db();
  Attached attached(db, path, "quorvel_import");
  QCORE_TRY(attached.status());
  return target.batch([&]() -> Status {
    QCORE_TRY(db.exec("CREATE TEMP TABLE quorvel_import_map(old INTEGER PRIMARY KEY, new INTEGER NOT NULL);"
                      "CREATE TEMP TABLE quorvel_import_fields(id INTEGER PRIMARY KEY, short_id INTEGER NOT NULL,"
                      " type INTEGER NOT NULL);"
                      "CREATE TEMP TABLE quorvel_import_entries(field INTEGER NOT NULL, text TEXT NOT NULL,"
                      " entry INTEGER NOT NULL, PRIMARY KEY(field, text));"
                      "CREATE TEMP TABLE quorvel_import_paths(path TEXT PRIMARY KEY, category INTEGER NOT NULL);"));
    Status st;
    // A new record for each exported one, in the export's order: their IDs
    // follow one another.
    {
      auto count = db.prepareOnce("SELECT COUNT(*) FROM quorvel_import.Records", &st);
      if (!count) return st;
      const int64_t records = count->step() ? count->getInt(0) : 0;
      QCORE_TRY(count->status());
      QCORE_TRY(target.records().createMany(records, made));
      if (!made->empty()) {
        auto map = db.prepareOnce("INSERT INTO quorvel_import_map(old, new)"
                                  " SELECT id, ? + ROW_NUMBER() OVER (ORDER BY id) FROM quorvel_import.Records", &st);
        if (!map) return st;
        QCORE_TRY(map->bind(1, int64_t{made->front()} - 1).run());
      }
      auto field = db.prepareOnce("INSERT INTO quorvel_import_fields(id, short_id, type) VALUES(?, ?, ?)", &st);
      if (!field) return st;
      for (const auto& [id, def] : fields) {
        if (def->type == FieldType::StringList && !def->stringList) continue;
        field->bind(1, id).bind(2, int64_t{def->shortId}).bind(3, int64_t(def->type));
        QCORE_TRY(runAndReset(*field));
      }
    }
    // List entries by their text, added where missing in the order they first come.
    {
      auto texts = db.prepareOnce(
          "SELECT v.field, v.value FROM quorvel_import.RecordValues v JOIN quorvel_import_fields f ON f.id = v.field"
          " WHERE f.type = " + typeNumber(FieldType::StringList) + " GROUP BY v.field, v.value"
          " ORDER BY MIN(v.record), v.field", &st);
      auto entry = db.prepareOnce("INSERT INTO quorvel_import_entries(field, text, entry) VALUES(?, ?, ?)", &st);
      if (!texts || !entry) return st;
      std::vector<std::pair<int64_t, std::string>> wanted;
      while (texts->step()) wanted.emplace_back(texts->getInt(0), texts->getText(1));
      QCORE_TRY(texts->status());
      for (const auto& [field, text] : wanted) {
        const FieldDef* def = fields.at(field);
        int32_t id = 0;
        if (!target.stringLists().findEntry(def->stringList, text, &id))
          QCORE_TRY(target.stringLists().addEntry(def->stringList, text, &id));
        entry->bind(1, field).bind(2, text).bind(3, int64_t{id});
        QCORE_TRY(runAndReset(*entry));
      }
    }
    QCORE_TRY(runSql(
        db, "INSERT INTO RecordValues(record_id, field_id, value) SELECT m.new, f.short_id, CASE f.type"
            " WHEN " + typeNumber(FieldType::Boolean) + " THEN v.value != 0"
            " WHEN " + typeNumber(FieldType::Real) + " THEN CAST(v.value AS REAL) ELSE v.value END"
            " FROM quorvel_import.RecordValues v CROSS JOIN quorvel_import_map m ON m.old = v.record"
            " CROSS JOIN quorvel_import_fields f ON f.id = v.field WHERE f.type != " + typeNumber(FieldType::StringList)));
    QCORE_TRY(runSql(db, "INSERT INTO RecordValues(record_id, field_id, value) SELECT m.new, f.short_id, e.entry"
                         " FROM quorvel_import.RecordValues v CROSS JOIN quorvel_import_map m ON m.old = v.record"
                         " CROSS JOIN quorvel_import_fields f ON f.id = v.field"
                         " CROSS JOIN quorvel_import_entries e ON e.field = v.field AND e.text = v.value"));
    // A thumbnail that came without its statistics gets them as storing it gives them.
    const FieldDef* thumbnail = target.fields().byUid(TableKind::Records, kFieldThumbnail);
    std::vector<const FieldDef*> statistics;
    for (const GUID& uid : {kFieldThumbnailMean, kFieldThumbnailDeviation})
      if (const FieldDef* f = target.fields().byUid(TableKind::Records, uid); f && f->type == FieldType::Integer)
        statistics.push_back(f);
    if (thumbnail && thumbnail->type == FieldType::Pixmap && !statistics.empty()) {
      std::string lacking;
      for (const FieldDef* f : statistics)
        lacking += std::string(lacking.empty() ? "" : " OR ") +
                   "NOT EXISTS (SELECT 1 FROM RecordValues s WHERE s.record_id = m.new AND s.field_id = " +
                   std::to_string(f->shortId) + ")";
      auto q = db.prepareOnce("SELECT m.new, t.value FROM quorvel_import_map m JOIN RecordValues t"
                              " ON t.record_id = m.new AND t.field_id = " + std::to_string(thumbnail->shortId) +
                              " WHERE " + lacking, &st);
      if (!q) return st;
      std::vector<std::pair<int32_t, Bytes>> pictures;
      while (q->step()) pictures.emplace_back(static_cast<int32_t>(q->getInt(0)), q->getBlob(1));
      QCORE_TRY(q->status());
      for (auto& [record, png] : pictures) {
        std::vector<FieldAssignment> values{{thumbnail->shortId, std::move(png)}};
        for (const FieldDef* f : statistics) {
          Value given;
          QCORE_TRY(target.records().getValue(TableKind::Records, record, f->shortId, &given));
          if (hasValue(given)) values.emplace_back(f->shortId, given);
        }
        QCORE_TRY(target.records().setValues(TableKind::Records, record, values));
      }
    }
    // Categories by path, made where missing in the order they first come.
    {
      auto paths = db.prepareOnce("SELECT path FROM quorvel_import.RecordCategories ORDER BY record, rowid", &st);
      auto add = db.prepareOnce("INSERT INTO quorvel_import_paths(path, category) VALUES(?, ?)", &st);
      if (!paths || !add) return st;
      std::vector<std::string> wanted;
      std::set<std::string> seen;
      while (paths->step())
        if (std::string p = paths->getText(0); seen.insert(p).second) wanted.push_back(std::move(p));
      QCORE_TRY(paths->status());
      for (const std::string& p : wanted) {
        int32_t category = 0, assigned = 0;
        QCORE_TRY(target.categories().createPath(p, 0, &category));
        QCORE_TRY(target.categories().resolve(category, &assigned));
        add->bind(1, p).bind(2, int64_t{assigned});
        QCORE_TRY(runAndReset(*add));
      }
    }
    QCORE_TRY(runSql(db, "INSERT INTO RecordCategoryRelations(record_id, category_id) SELECT m.new, p.category"
                         " FROM quorvel_import.RecordCategories c CROSS JOIN quorvel_import_map m ON m.old = c.record"
                         " CROSS JOIN quorvel_import_paths p ON p.path = c.path WHERE 1 ON CONFLICT DO NOTHING"));
    return db.exec("DROP TABLE temp.quorvel_import_map; DROP TABLE temp.quorvel_import_fields;"
                   " DROP TABLE temp.quorvel_import_entries; DROP TABLE temp.quorvel_import_paths");
  });
}

}  // namespace

Status qcExportRecords(const std::vector<ExportedRecord>& records, long variant, const std::string& path) {
  return writeExportFile(path, [&](SqlConnection& db, const std::string& file) -> Status {
    QCORE_TRY(db.exec(kSchema));
    SqlTransaction tx(db);
    QCORE_TRY(tx.begun());
    auto info = db.prepareOnce("INSERT INTO ExportInfo(key, value) VALUES(?, ?)", nullptr);
    for (const auto& [key, value] : std::vector<std::pair<std::string, std::string>>{
             {"format", kRecordExportFormat}, {"version", std::to_string(kRecordExportVersion)},
             {"variant", std::to_string(variant ? 1 : 0)}}) {
      info->bind(1, key).bind(2, value);
      QCORE_TRY(runAndReset(*info));
    }
    // The fields of every catalog, one row per UID (of the type it first has).
    auto field = db.prepareOnce("INSERT INTO Fields(id, uid, name, type) VALUES(?, ?, ?, ?)", nullptr);
    std::map<std::string, std::pair<int64_t, FieldType>> byUid;
    std::map<const Catalog*, std::map<const FieldDef*, int64_t>> fieldsOf;
    for (const ExportedRecord& r : records) {
      if (!r.catalog) return fail(Error::InvalidArgument, "a record without its catalog");
      if (fieldsOf.count(r.catalog)) continue;
      auto& mine = fieldsOf[r.catalog];
      for (const FieldDef* f : r.catalog->fields().list(TableKind::Records)) {
        if (binaryType(f->type) && !variant) continue;
        const std::string uid = guidToString(f->uid);
        auto it = byUid.find(uid);
        if (it == byUid.end()) {
          const int64_t id = static_cast<int64_t>(byUid.size()) + 1;
          field->bind(1, id).bind(2, uid).bind(3, f->name()).bind(4, int64_t(f->type));
          QCORE_TRY(runAndReset(*field));
          it = byUid.emplace(uid, std::make_pair(id, f->type)).first;
        }
        if (it->second.second == f->type) mine.emplace(f, it->second.first);
      }
    }
    // The records of one catalog file go across table by table.
    if (fieldsOf.size() == 1 && copiesInPlace(*records.front().catalog)) {
      QCORE_TRY(tx.commit());
      return copyRecordsOut(*records.front().catalog, records, fieldsOf.begin()->second, file);
    }
    auto record = db.prepareOnce("INSERT INTO Records(id) VALUES(?)", nullptr);
    auto value = db.prepareOnce("INSERT INTO RecordValues(record, field, value) VALUES(?, ?, ?)", nullptr);
    auto category = db.prepareOnce("INSERT INTO RecordCategories(record, path) VALUES(?, ?)", nullptr);
    int64_t n = 0;
    std::vector<std::pair<const FieldDef*, Value>> held;
    auto copyRecords = [&]() -> Status {
      for (const ExportedRecord& r : records) {
        Catalog& source = *r.catalog;
        const int32_t id = r.record;
        if (!source.records().exists(id)) return fail(Error::NotFound, "no record " + std::to_string(id));
        record->bind(1, ++n);
        QCORE_TRY(runAndReset(*record));
        const auto& exported = fieldsOf[r.catalog];
        QCORE_TRY(source.records().values(TableKind::Records, id, &held));
        for (auto& [f, v] : held) {
          auto it = exported.find(f);
          if (it == exported.end()) continue;
          const int64_t fieldId = it->second;
          value->bind(1, n).bind(2, fieldId);
          if (const auto* b = std::get_if<bool>(&v)) value->bind(3, int64_t{*b ? 1 : 0});
          else if (const auto* i = std::get_if<int32_t>(&v)) value->bind(3, int64_t{*i});
          else if (const auto* r = std::get_if<double>(&v)) value->bind(3, *r);
          else if (const auto* d = std::get_if<DateValue>(&v)) value->bind(3, int64_t{d->seconds});
          else if (const auto* t = std::get_if<std::string>(&v)) value->bind(3, *t);
          else if (const auto* bytes = std::get_if<Bytes>(&v)) value->bindBlob(3, *bytes);
          else if (const auto* e = std::get_if<ListEntry>(&v)) {
            std::string text;
            if (!f->stringList || !source.stringLists().text(f->stringList, e->id, 0, &text)) {
              value->reset();
              continue;
            }
            value->bind(3, text);
          }
          QCORE_TRY(runAndReset(*value));
        }
        for (int32_t c : source.categories().categoriesOf(id)) {
          std::string p;
          QCORE_TRY(source.categories().path(c, &p));
          category->bind(1, n).bind(2, p);
          QCORE_TRY(runAndReset(*category));
        }
      }
      return Status::ok();
    };
    // Each source catalog is read in one read transaction for all its records.
    std::vector<Catalog*> sources;
    for (const ExportedRecord& r : records)
      if (std::find(sources.begin(), sources.end(), r.catalog) == sources.end()) sources.push_back(r.catalog);
    std::function<Status(size_t)> within = [&](size_t i) -> Status {
      return i == sources.size() ? copyRecords() : sources[i]->reading([&] { return within(i + 1); });
    };
    QCORE_TRY(within(0));
    return tx.commit();
  });
}

Status qcImportRecords(const std::string& path, Catalog& target, std::vector<int32_t>* made) {
  if (made) made->clear();
  SqliteConnection db;
  QCORE_TRY(openExport(path, kRecordExportFormat, "record", &db));
  // The fields the catalog has, by UID and type.
  std::map<int64_t, const FieldDef*> fields;
  {
    Status st;
    auto q = db.prepareOnce("SELECT id, uid, type FROM Fields", &st);
    if (!q) return damaged(path, st.message());
    while (q->step()) {
      GUID uid{};
      if (!guidFromString(q->getText(1), uid)) return damaged(path, "a field has no valid UID");
      const int64_t type = q->getInt(2);
      if (type < 0 || !isFieldType(static_cast<uint32_t>(type))) return damaged(path, "a field has an unknown type");
      const FieldDef* to = target.fields().byUid(TableKind::Records, uid);
      if (to && to->type == static_cast<FieldType>(type)) fields[q->getInt(0)] = to;
    }
    if (!q->status()) return damaged(path, q->status().message());
  }
  // A sound export into a catalog file is copied across in place.
  if (copiesInPlace(target) && exportIsSound(db, fields)) {
    QCORE_TRY(target.checkWritable());
    std::vector<int32_t> ids;
    QCORE_TRY(copyRecordsIn(path, target, fields, &ids));
    if (made) *made = std::move(ids);
    return Status::ok();
  }
  // Everything is read and checked before the catalog is touched.
  struct Incoming {
    std::vector<std::pair<const FieldDef*, Value>> values;
    std::vector<std::string> categories;
  };
  std::map<int64_t, Incoming> records;
  {
    Status st;
    auto q = db.prepareOnce("SELECT id FROM Records ORDER BY id", &st);
    if (!q) return damaged(path, st.message());
    while (q->step()) records[q->getInt(0)];
    if (!q->status()) return damaged(path, q->status().message());
  }
  {
    Status st;
    auto q = db.prepareOnce("SELECT record, field, value FROM RecordValues", &st);
    if (!q) return damaged(path, st.message());
    while (q->step()) {
      auto r = records.find(q->getInt(0));
      if (r == records.end()) return damaged(path, "a value belongs to no record");
      auto f = fields.find(q->getInt(1));
      if (f == fields.end()) continue;  // a field the catalog does not have
      const FieldDef* def = f->second;
      const int kind = q->columnType(2);
      Value v;
      auto need = [&](int expected) { return kind == expected; };
      switch (def->type) {
        case FieldType::Text:
        case FieldType::StringList:
          if (!need(SQLITE_TEXT)) return damaged(path, "a text value is of another kind");
          if (q->columnBytes(2) > kRecordExportMaxValue)
            return damaged(path, "a value is larger than 64 MB");
          v = q->getText(2);
          break;
        case FieldType::Boolean:
          if (!need(SQLITE_INTEGER)) return damaged(path, "a yes/no value is of another kind");
          v = q->getInt(2) != 0;
          break;
        case FieldType::Integer: {
          const int64_t i = q->getInt(2);
          if (!need(SQLITE_INTEGER) || i < INT32_MIN || i > INT32_MAX) return damaged(path, "an integer is out of range");
          v = static_cast<int32_t>(i);
          break;
        }
        case FieldType::Real:
          if (!need(SQLITE_FLOAT) && !need(SQLITE_INTEGER)) return damaged(path, "a number is of another kind");
          v = q->getReal(2);
          break;
        case FieldType::Date: {
          const int64_t s = q->getInt(2);
          if (!need(SQLITE_INTEGER) || s < 0 || s > UINT32_MAX) return damaged(path, "a date is out of range");
          v = DateValue{static_cast<uint32_t>(s)};
          break;
        }
        case FieldType::Binary:
        case FieldType::Pixmap:
        case FieldType::Sound:
          if (!need(SQLITE_BLOB)) return damaged(path, "binary data is of another kind");
          if (q->columnBytes(2) > kRecordExportMaxValue)
            return damaged(path, "a value is larger than 64 MB");
          v = q->getBlob(2);
          break;
      }
      r->second.values.emplace_back(def, std::move(v));
    }
    if (!q->status()) return damaged(path, q->status().message());
  }
  {
    Status st;
    auto q = db.prepareOnce("SELECT record, path FROM RecordCategories ORDER BY rowid", &st);
    if (!q) return damaged(path, st.message());
    while (q->step()) {
      auto r = records.find(q->getInt(0));
      if (r == records.end()) return damaged(path, "a category belongs to no record");
      if (q->columnType(1) != SQLITE_TEXT || q->getText(1).empty()) return damaged(path, "a category has no path");
      r->second.categories.push_back(q->getText(1));
    }
    if (!q->status()) return damaged(path, q->status().message());
  }
  QCORE_TRY(target.checkWritable());
  std::vector<int32_t> ids;
  QCORE_TRY(target.batch([&]() -> Status {
    for (auto& [key, in] : records) {
      int32_t id = 0;
      QCORE_TRY(target.records().create(&id));
      std::vector<FieldAssignment> assignments;
      for (auto& [def, v] : in.values) {
        if (def->type == FieldType::StringList) {
          if (!def->stringList) continue;
          const std::string& text = std::get<std::string>(v);
          int32_t entry = 0;
          if (!target.stringLists().findEntry(def->stringList, text, &entry))
            QCORE_TRY(target.stringLists().addEntry(def->stringList, text, &entry));
          assignments.emplace_back(def->shortId, ListEntry{entry});
        } else {
          assignments.emplace_back(def->shortId, std::move(v));
        }
      }
      QCORE_TRY(target.records().setValues(TableKind::Records, id, assignments));
      for (const std::string& p : in.categories) {
        int32_t category = 0;
        QCORE_TRY(target.categories().createPath(p, 0, &category));
        QCORE_TRY(target.categories().assign(id, category));
      }
      ids.push_back(id);
    }
    return Status::ok();
  }));
  if (made) *made = std::move(ids);
  return Status::ok();
}

Status qcExportCategories(Catalog& source, const std::vector<int32_t>& categories, const std::string& path) {
  return qcExportCategories(std::vector<CategorySource>{{&source, categories}}, path);
}

Status qcExportCategories(const std::vector<CategorySource>& sources, const std::string& path) {
  // Parents first: by the depth of their paths.
  std::vector<std::pair<std::string, uint32_t>> rows;
  for (const CategorySource& source : sources) {
    Catalog& catalog = *source.catalog;
    std::vector<int32_t> ids;
    if (source.categories.empty()) {
      for (const Category& c : catalog.categories().all()) ids.push_back(c.id);
    } else {
      for (int32_t top : source.categories)
        for (int32_t id : catalog.categories().subtree(top))
          if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    for (int32_t id : ids) {
      Category c;
      std::string p;
      QCORE_TRY(catalog.categories().get(id, &c));
      QCORE_TRY(catalog.categories().path(id, &p));
      if (std::none_of(rows.begin(), rows.end(), [&](const auto& r) { return r.first == p; })) rows.emplace_back(p, c.flags);
    }
  }
  std::stable_sort(rows.begin(), rows.end(), [](const auto& x, const auto& y) {
    return catSplitPath(x.first).size() < catSplitPath(y.first).size();
  });
  return writeExportFile(path, [&](SqlConnection& db, const std::string&) -> Status {
    QCORE_TRY(db.exec("CREATE TABLE ExportInfo(key TEXT PRIMARY KEY, value TEXT NOT NULL) WITHOUT ROWID;"
                      "CREATE TABLE Categories(id INTEGER PRIMARY KEY, path TEXT NOT NULL, flags INTEGER NOT NULL);"));
    SqlTransaction tx(db);
    QCORE_TRY(tx.begun());
    auto info = db.prepareOnce("INSERT INTO ExportInfo(key, value) VALUES(?, ?)", nullptr);
    info->bind(1, std::string_view("format")).bind(2, std::string_view(kCategoryExportFormat));
    QCORE_TRY(runAndReset(*info));
    info->bind(1, std::string_view("version")).bind(2, std::to_string(kRecordExportVersion));
    QCORE_TRY(runAndReset(*info));
    auto row = db.prepareOnce("INSERT INTO Categories(path, flags) VALUES(?, ?)", nullptr);
    for (const auto& [p, flags] : rows) {
      row->bind(1, p).bind(2, int64_t{flags});
      QCORE_TRY(runAndReset(*row));
    }
    return tx.commit();
  });
}

Status qcImportCategories(const std::string& path, Catalog& target, long* count) {
  if (count) *count = 0;
  SqliteConnection db;
  QCORE_TRY(openExport(path, kCategoryExportFormat, "category", &db));
  std::vector<std::pair<std::string, uint32_t>> rows;
  {
    Status st;
    auto q = db.prepareOnce("SELECT path, flags FROM Categories ORDER BY id", &st);
    if (!q) return damaged(path, st.message());
    while (q->step()) {
      const int64_t flags = q->getInt(1);
      if (q->columnType(0) != SQLITE_TEXT || q->getText(0).empty() || q->columnType(1) != SQLITE_INTEGER ||
          flags < 0 || flags > UINT32_MAX)
        return damaged(path, "a category has no path or no valid flags");
      rows.emplace_back(q->getText(0), static_cast<uint32_t>(flags));
    }
    if (!q->status()) return damaged(path, q->status().message());
  }
  QCORE_TRY(target.checkWritable());
  QCORE_TRY(target.batch([&]() -> Status {
    for (const auto& [p, flags] : rows) {
      int32_t id = 0;
      if (target.categories().findByPath(p, &id)) continue;
      QCORE_TRY(target.categories().createPath(p, flags, &id));
    }
    return Status::ok();
  }));
  if (count) *count = static_cast<long>(rows.size());
  return Status::ok();
}

}  // namespace qcore
