#include "platform/qcore/catalog_schema.h"

#include <ctime>
#include <string>

namespace qcore {

namespace {

// Version 1: the tables of records, categories, their relation, field
// definitions, string lists, assets, users and settings.
const char kSchemaV1[] = R"sql(
CREATE TABLE SchemaHistory(version INTEGER PRIMARY KEY, applied INTEGER NOT NULL);
CREATE TABLE CatalogSettings(key TEXT PRIMARY KEY, value BLOB) WITHOUT ROWID;

CREATE TABLE StringLists(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE StringListEntries(
  list_id INTEGER NOT NULL REFERENCES StringLists(id) ON DELETE CASCADE,
  entry_id INTEGER NOT NULL,
  PRIMARY KEY(list_id, entry_id)) WITHOUT ROWID;
CREATE TABLE StringListTexts(
  list_id INTEGER NOT NULL,
  entry_id INTEGER NOT NULL,
  language INTEGER NOT NULL,
  text TEXT NOT NULL,
  PRIMARY KEY(list_id, entry_id, language),
  FOREIGN KEY(list_id, entry_id) REFERENCES StringListEntries(list_id, entry_id) ON DELETE CASCADE) WITHOUT ROWID;

CREATE TABLE FieldDefinitions(
  short_id INTEGER PRIMARY KEY,
  table_kind INTEGER NOT NULL,
  uid BLOB NOT NULL,
  type INTEGER NOT NULL CHECK(type BETWEEN 0 AND 8),
  interpretation INTEGER NOT NULL DEFAULT 4,
  flags INTEGER NOT NULL DEFAULT 0,
  string_list INTEGER REFERENCES StringLists(id) ON DELETE SET NULL,
  initial_value TEXT,
  use_initial_value INTEGER NOT NULL DEFAULT 0,
  position INTEGER NOT NULL DEFAULT 0,
  UNIQUE(table_kind, uid));
CREATE TABLE FieldNames(
  short_id INTEGER NOT NULL REFERENCES FieldDefinitions(short_id) ON DELETE CASCADE,
  language INTEGER NOT NULL,
  name TEXT NOT NULL,
  PRIMARY KEY(short_id, language)) WITHOUT ROWID;

CREATE TABLE AssetRecords(id INTEGER PRIMARY KEY, created INTEGER NOT NULL, modified INTEGER NOT NULL);
CREATE TABLE RecordValues(
  record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,
  field_id INTEGER NOT NULL REFERENCES FieldDefinitions(short_id) ON DELETE CASCADE,
  value BLOB NOT NULL,
  PRIMARY KEY(record_id, field_id)) WITHOUT ROWID;

CREATE TABLE Categories(
  id INTEGER PRIMARY KEY,
  parent_id INTEGER REFERENCES Categories(id) ON DELETE CASCADE,
  name TEXT NOT NULL,
  flags INTEGER NOT NULL DEFAULT 0,
  kind INTEGER NOT NULL DEFAULT 0,
  origin_id INTEGER REFERENCES Categories(id) ON DELETE CASCADE,
  volume TEXT,
  directory TEXT,
  position INTEGER NOT NULL DEFAULT 0);
CREATE INDEX CategoriesByParent ON Categories(parent_id, position);
CREATE INDEX CategoriesByOrigin ON Categories(origin_id);
CREATE TABLE CategoryValues(
  category_id INTEGER NOT NULL REFERENCES Categories(id) ON DELETE CASCADE,
  field_id INTEGER NOT NULL REFERENCES FieldDefinitions(short_id) ON DELETE CASCADE,
  value BLOB NOT NULL,
  PRIMARY KEY(category_id, field_id)) WITHOUT ROWID;
CREATE TABLE RecordCategoryRelations(
  record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,
  category_id INTEGER NOT NULL REFERENCES Categories(id) ON DELETE CASCADE,
  PRIMARY KEY(record_id, category_id)) WITHOUT ROWID;
CREATE INDEX RelationsByCategory ON RecordCategoryRelations(category_id, record_id);

CREATE TABLE AssetReferenceParts(
  record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,
  part INTEGER NOT NULL,
  storage_uid BLOB NOT NULL,
  level INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL DEFAULT '',
  data BLOB NOT NULL,
  PRIMARY KEY(record_id, part)) WITHOUT ROWID;

CREATE TABLE UserGroups(id INTEGER PRIMARY KEY, name TEXT NOT NULL UNIQUE);
CREATE TABLE Roles(
  id INTEGER PRIMARY KEY,
  name TEXT NOT NULL UNIQUE,
  group_id INTEGER REFERENCES UserGroups(id) ON DELETE SET NULL,
  html_template TEXT NOT NULL DEFAULT '',
  record_filter TEXT NOT NULL DEFAULT '',
  category_filter TEXT NOT NULL DEFAULT '');
CREATE TABLE RoleRights(
  role_id INTEGER NOT NULL REFERENCES Roles(id) ON DELETE CASCADE,
  permission TEXT NOT NULL,
  PRIMARY KEY(role_id, permission)) WITHOUT ROWID;
CREATE TABLE Users(
  id INTEGER PRIMARY KEY,
  login TEXT NOT NULL UNIQUE,
  role_id INTEGER REFERENCES Roles(id) ON DELETE SET NULL,
  is_admin INTEGER NOT NULL DEFAULT 0,
  is_guest INTEGER NOT NULL DEFAULT 0,
  salt BLOB,
  password_hash BLOB,
  iterations INTEGER NOT NULL DEFAULT 0);
CREATE TABLE UserFieldValues(
  user_id INTEGER NOT NULL REFERENCES Users(id) ON DELETE CASCADE,
  field_uid BLOB NOT NULL,
  type INTEGER NOT NULL,
  name TEXT NOT NULL,
  value BLOB,
  PRIMARY KEY(user_id, field_uid)) WITHOUT ROWID;
)sql";

// Version 2: field queries read values through an index by field and value.
const char kSchemaV2[] = R"sql(
CREATE INDEX RecordValuesByField ON RecordValues(field_id, value, record_id);
CREATE INDEX CategoryValuesByField ON CategoryValues(field_id, value, category_id);
)sql";

// Version 3: records are found by the file their asset reference names.
const char kSchemaV3[] = R"sql(
CREATE INDEX ReferencePartsByData ON AssetReferenceParts(storage_uid, data);
)sql";

// Version 4: who holds a record checked out, and each record's history of
// check-outs and check-ins.
const char kSchemaV4[] = R"sql(
CREATE TABLE CheckOuts(
  record_id INTEGER PRIMARY KEY REFERENCES AssetRecords(id) ON DELETE CASCADE,
  login TEXT NOT NULL,
  checked_out INTEGER NOT NULL);
CREATE TABLE RecordHistory(
  id INTEGER PRIMARY KEY,
  record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,
  event INTEGER NOT NULL,
  login TEXT NOT NULL,
  time INTEGER NOT NULL);
CREATE INDEX HistoryByRecord ON RecordHistory(record_id, id);
)sql";

// Version 5: a field's links to the fields of modules that cataloging takes
// its value from, and whether it links to every module field of its UID.
const char kSchemaV5[] = R"sql(
ALTER TABLE FieldDefinitions ADD COLUMN link_all INTEGER NOT NULL DEFAULT 0;
CREATE TABLE FieldLinks(
  short_id INTEGER NOT NULL REFERENCES FieldDefinitions(short_id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  module_uid BLOB NOT NULL,
  field_uid BLOB NOT NULL,
  flags INTEGER NOT NULL,
  PRIMARY KEY(short_id, position)) WITHOUT ROWID;
)sql";

// On a server, a value has a column for each kind of value (see
// SqlDialect::schemaText); numbers are found through an index of their own.
// Texts have none: the index of a long text would pass the engine's limit of
// an index row.
const char kServerSchemaV2[] = R"sql(
CREATE INDEX RecordValuesByInteger ON RecordValues(field_id, value_int, record_id);
CREATE INDEX RecordValuesByReal ON RecordValues(field_id, value_real, record_id);
CREATE INDEX CategoryValuesByInteger ON CategoryValues(field_id, value_int, category_id);
CREATE INDEX CategoryValuesByReal ON CategoryValues(field_id, value_real, category_id);
)sql";

// Each step, and where the server's differs, the server's.
struct SchemaStep {
  const char* file;
  const char* server;
};
const SchemaStep kSteps[] = {{kSchemaV1, nullptr}, {kSchemaV2, kServerSchemaV2}, {kSchemaV3, nullptr}, {kSchemaV4, nullptr},
                              {kSchemaV5, nullptr}};
static_assert(sizeof(kSteps) / sizeof(kSteps[0]) == kCatalogSchemaVersion);

}  // namespace

Status catUpgradeSchema(SqlConnection& db, int fromVersion) {
  const SqlDialect& dialect = db.dialect();
  if (fromVersion == 0 && !dialect.postgres()) {
    QCORE_TRY(db.exec(("PRAGMA application_id = " + std::to_string(kCatalogApplicationId)).c_str()));
  }
  for (int v = fromVersion; v < kCatalogSchemaVersion; ++v) {
    const SchemaStep& step = kSteps[v];
    QCORE_TRY(db.exec(dialect.postgres() && step.server ? std::string(step.server) : dialect.schemaText(step.file)));
    SqlStatement* s = db.prepare("INSERT INTO SchemaHistory(version, applied) VALUES(?, ?)");
    if (!s) return db.storageError("cannot record the schema version");
    SqlQuery q(*s);
    QCORE_TRY(q->bind(1, int64_t{v + 1}).bind(2, static_cast<int64_t>(std::time(nullptr))).run());
  }
  if (dialect.postgres()) return Status::ok();
  return db.exec(("PRAGMA user_version = " + std::to_string(kCatalogSchemaVersion)).c_str());
}

}  // namespace qcore
