#include "platform/qcore/record_export.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>

#include "platform/com/guid_text.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/sqlite_connection.h"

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
// `fill`, which then replaces `path`; on any failure the temporary goes and
// `path` stays as it was.
Status writeExportFile(const std::string& path, const std::function<Status(SqlConnection&)>& fill) {
  const std::string temp = path + ".part-" + std::to_string(getpid());
  std::error_code ec;
  std::filesystem::remove(temp, ec);
  Status result = [&]() -> Status {
    SqliteConnection db;
    if (db.open(temp, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) != SQLITE_OK)
      return fail(Error::Storage, "cannot write \"" + path + "\": " + db.lastError());
    return fill(db);
  }();
  if (result) {
    std::filesystem::rename(temp, path, ec);
    if (ec) result = fail(Error::Storage, "cannot write \"" + path + "\": " + ec.message());
  }
  if (!result) std::filesystem::remove(temp, ec);
  return result;
}

}  // namespace

Status qcExportRecords(const std::vector<ExportedRecord>& records, long variant, const std::string& path) {
  return writeExportFile(path, [&](SqlConnection& db) -> Status {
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
  return writeExportFile(path, [&](SqlConnection& db) -> Status {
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
