#pragma once
// 100 000 records of five field values inserted with plain SQLite statements
// in one transaction, with the settings the catalog library opens a catalog
// with: into a catalog file the library made (its fields given), or into a
// small schema of only the tables the rows go to. Used by the catalog
// benchmark in its own process and by the plain program beside it, which
// runs with SQLite's defaults.
#include <sqlite3.h>

#include <cstdint>
#include <string>

namespace quorvel::bench {

constexpr int kInsertedRecords = 100000;

struct PlainInserts {
  sqlite3* db = nullptr;
  sqlite3_stmt* addRecord = nullptr;
  sqlite3_stmt* addValue = nullptr;
  int fields[5] = {1, 2, 3, 4, 5};

  // `catalogFields` are the short IDs of the five fields of a catalog the
  // library made at `path`; without them, the small schema is made there.
  PlainInserts(const std::string& path, const int* catalogFields) {
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
                 " PRAGMA synchronous = FULL;",
                 nullptr, nullptr, nullptr);
    if (catalogFields) {
      for (int i = 0; i < 5; ++i) fields[i] = catalogFields[i];
    } else {
      sqlite3_exec(db,
                   "CREATE TABLE FieldDefinitions(short_id INTEGER PRIMARY KEY, type INTEGER);"
                   "CREATE TABLE AssetRecords(id INTEGER PRIMARY KEY, created INTEGER NOT NULL, modified INTEGER NOT NULL);"
                   "CREATE TABLE RecordValues(record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,"
                   " field_id INTEGER NOT NULL REFERENCES FieldDefinitions(short_id) ON DELETE CASCADE,"
                   " value BLOB NOT NULL, PRIMARY KEY(record_id, field_id)) WITHOUT ROWID;"
                   "CREATE INDEX RecordValuesByField ON RecordValues(field_id, value, record_id);"
                   "INSERT INTO FieldDefinitions VALUES(1, 0), (2, 2), (3, 3), (4, 1), (5, 4);",
                   nullptr, nullptr, nullptr);
    }
    sqlite3_prepare_v2(db, "INSERT INTO AssetRecords(created, modified) VALUES(?1, ?1)", -1, &addRecord, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordValues(record_id, field_id, value) VALUES(?, ?, ?)", -1,
                       &addValue, nullptr);
  }
  ~PlainInserts() {
    sqlite3_finalize(addRecord);
    sqlite3_finalize(addValue);
    sqlite3_close(db);
  }
  PlainInserts(const PlainInserts&) = delete;
  PlainInserts& operator=(const PlainInserts&) = delete;

  void value(int64_t rec, int field, auto bindValue) {
    sqlite3_bind_int64(addValue, 1, rec);
    sqlite3_bind_int(addValue, 2, field);
    bindValue(addValue);
    sqlite3_step(addValue);
    sqlite3_reset(addValue);
  }

  void fill() {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kInsertedRecords; ++i) {
      sqlite3_bind_int64(addRecord, 1, 1700000000);
      sqlite3_step(addRecord);
      sqlite3_reset(addRecord);
      int64_t rec = sqlite3_last_insert_rowid(db);
      std::string name = "name " + std::to_string(i);
      value(rec, fields[0], [&](sqlite3_stmt* s) {
        sqlite3_bind_text(s, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
      });
      value(rec, fields[1], [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, i % 1000); });
      value(rec, fields[2], [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, i * 0.5); });
      value(rec, fields[3], [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, i % 2 == 0); });
      value(rec, fields[4], [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, 1600000000 + i); });
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

}  // namespace quorvel::bench
