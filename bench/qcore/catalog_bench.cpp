// Inserting 100 000 records with five field values, and a field query over
// them: the catalog library against plain SQLite statements on the same
// tables, pragmas and indexes, in the same run. The plain inserts go into a
// catalog file the library made (so into its very tables, indexes and
// foreign keys) and, as a second figure, into a small schema of only the
// tables they write.

#include <benchmark/benchmark.h>

#include "bench/support/pair_ratio.h"
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/qcore/catalog.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/query.h"

namespace {

constexpr int kRecords = 100000;
namespace fs = std::filesystem;

const fs::path kBenchDir = fs::temp_directory_path() / ("qcore-bench-" + std::to_string(getpid()));

// The catalog files go when the program ends.
struct RemoveBenchDir {
  ~RemoveBenchDir() {
    std::error_code ec;
    fs::remove_all(kBenchDir, ec);
  }
} removeBenchDir;

std::string benchPath(const char* name) {
  fs::path dir = kBenchDir;
  fs::create_directories(dir);
  fs::path p = dir / name;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix);
  return p.string();
}

// Setting up a benchmark must not fail quietly.
void must(const qcore::Status& st) {
  if (st) return;
  std::fprintf(stderr, "%s\n", st.message().c_str());
  std::abort();
}

struct LibraryCatalog {
  std::unique_ptr<qcore::Catalog> catalog;
  int32_t fields[5] = {};

  explicit LibraryCatalog(const std::string& path) {
    must(qcore::Catalog::create(path, "bench", &catalog));
    const qcore::FieldType types[5] = {qcore::FieldType::Text, qcore::FieldType::Integer, qcore::FieldType::Real,
                                       qcore::FieldType::Boolean, qcore::FieldType::Date};
    for (int i = 0; i < 5; ++i) {
      qcore::NewField f{qcore::guidCreate(), types[i], "F" + std::to_string(i)};
      must(catalog->fields().add(qcore::TableKind::Records, f, &fields[i]));
    }
  }

  void fill() {
    must(catalog->batch([&]() -> qcore::Status {
      std::vector<qcore::FieldAssignment> values(5);
      for (int i = 0; i < kRecords; ++i) {
        int32_t id = 0;
        QCORE_TRY(catalog->records().create(&id));
        values[0] = {fields[0], "name " + std::to_string(i)};
        values[1] = {fields[1], int32_t{i % 1000}};
        values[2] = {fields[2], i * 0.5};
        values[3] = {fields[3], i % 2 == 0};
        values[4] = {fields[4], qcore::DateValue{1600000000u + static_cast<uint32_t>(i)}};
        QCORE_TRY(catalog->records().setValues(qcore::TableKind::Records, id, values));
      }
      return qcore::Status::ok();
    }));
  }
};

// Plain statements on a catalog file the library made and closed: its
// tables, indexes and fields, with the settings the library opens it with.
struct PlainCatalog {
  sqlite3* db = nullptr;
  sqlite3_stmt* addRecord = nullptr;
  sqlite3_stmt* addValue = nullptr;
  int fields[5] = {1, 2, 3, 4, 5};

  explicit PlainCatalog(const std::string& path, bool smallSchema = false) {
    if (!smallSchema) {
      LibraryCatalog made(path);
      std::copy(std::begin(made.fields), std::end(made.fields), fields);
    }
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
                 " PRAGMA synchronous = FULL;",
                 nullptr, nullptr, nullptr);
    if (smallSchema)
      sqlite3_exec(db,
                 "CREATE TABLE FieldDefinitions(short_id INTEGER PRIMARY KEY, type INTEGER);"
                 "CREATE TABLE AssetRecords(id INTEGER PRIMARY KEY, created INTEGER NOT NULL, modified INTEGER NOT NULL);"
                 "CREATE TABLE RecordValues(record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,"
                 " field_id INTEGER NOT NULL REFERENCES FieldDefinitions(short_id) ON DELETE CASCADE,"
                 " value BLOB NOT NULL, PRIMARY KEY(record_id, field_id)) WITHOUT ROWID;"
                 "CREATE INDEX RecordValuesByField ON RecordValues(field_id, value, record_id);"
                 "INSERT INTO FieldDefinitions VALUES(1, 0), (2, 2), (3, 3), (4, 1), (5, 4);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO AssetRecords(created, modified) VALUES(?1, ?1)", -1, &addRecord, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordValues(record_id, field_id, value) VALUES(?, ?, ?)", -1,
                       &addValue, nullptr);
  }
  ~PlainCatalog() {
    sqlite3_finalize(addRecord);
    sqlite3_finalize(addValue);
    sqlite3_close(db);
  }

  void value(int64_t rec, int field, auto bindValue) {
    sqlite3_bind_int64(addValue, 1, rec);
    sqlite3_bind_int(addValue, 2, field);
    bindValue(addValue);
    sqlite3_step(addValue);
    sqlite3_reset(addValue);
  }

  void fill() {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (int i = 0; i < kRecords; ++i) {
      sqlite3_bind_int64(addRecord, 1, 1700000000);
      sqlite3_step(addRecord);
      sqlite3_reset(addRecord);
      int64_t rec = sqlite3_last_insert_rowid(db);
      std::string name = "name " + std::to_string(i);
      value(rec, fields[0], [&](sqlite3_stmt* s) { sqlite3_bind_text(s, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT); });
      value(rec, fields[1], [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, i % 1000); });
      value(rec, fields[2], [&](sqlite3_stmt* s) { sqlite3_bind_double(s, 3, i * 0.5); });
      value(rec, fields[3], [&](sqlite3_stmt* s) { sqlite3_bind_int(s, 3, i % 2 == 0); });
      value(rec, fields[4], [&](sqlite3_stmt* s) { sqlite3_bind_int64(s, 3, 1600000000 + i); });
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
};

void BM_InsertLibrary(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto lib = std::make_unique<LibraryCatalog>(benchPath("library.ccf"));
    state.ResumeTiming();
    lib->fill();
    state.PauseTiming();
    lib.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_InsertPlainSqlite(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto plain = std::make_unique<PlainCatalog>(benchPath("plain.ccf"));
    state.ResumeTiming();
    plain->fill();
    state.PauseTiming();
    plain.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The earlier baseline: the same rows into only the tables they go to.
void BM_InsertPlainSqliteSmallSchema(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto plain = std::make_unique<PlainCatalog>(benchPath("plain.db"), true);
    state.ResumeTiming();
    plain->fill();
    state.PauseTiming();
    plain.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// Records whose integer field is at least 990: 1% of them.
void BM_QueryLibrary(benchmark::State& state) {
  static LibraryCatalog* lib = [] {
    auto* l = new LibraryCatalog(benchPath("library-query.ccf"));
    l->fill();
    return l;
  }();
  qcore::Query q;
  q.addField(qcore::Connector::And, lib->fields[1], qcore::Operator::GreaterEqual, int32_t{990});
  std::vector<int32_t> ids;
  for (auto _ : state) {
    if (!qcore::qcRunQuery(*lib->catalog, q, &ids)) state.SkipWithError("the query failed");
    benchmark::DoNotOptimize(ids.data());
  }
  state.counters["found"] = static_cast<double>(ids.size());
}

void BM_QueryPlainSqlite(benchmark::State& state) {
  static PlainCatalog* plain = [] {
    auto* p = new PlainCatalog(benchPath("plain-query.db"));
    p->fill();
    return p;
  }();
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(plain->db,
                     "SELECT record_id FROM RecordValues WHERE field_id = ? AND value >= ? ORDER BY record_id", -1, &s,
                     nullptr);
  std::vector<int32_t> ids;
  for (auto _ : state) {
    ids.clear();
    sqlite3_bind_int(s, 1, plain->fields[1]);
    sqlite3_bind_int(s, 2, 990);
    while (sqlite3_step(s) == SQLITE_ROW) ids.push_back(sqlite3_column_int(s, 0));
    sqlite3_reset(s);
    benchmark::DoNotOptimize(ids.data());
  }
  sqlite3_finalize(s);
  state.counters["found"] = static_cast<double>(ids.size());
}

BENCHMARK(BM_InsertLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_InsertPlainSqliteSmallSchema)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryLibrary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryPlainSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  quorvel::bench::PairRatioReporter reporter(
      {{"BM_InsertLibrary", "BM_InsertPlainSqlite"}, {"BM_InsertLibrary", "BM_InsertPlainSqliteSmallSchema"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
