// 10 000 records cut from one catalog and pasted into another the way the
// record clipboard does it (export file with every value and category,
// removal from the source, import into the target) against plain SQLite
// moving the same records between the same two catalog files, attached to
// one connection: every table a record has rows in, with the catalog's own
// indexes, foreign keys and settings, INSERT ... SELECT and one DELETE in one
// transaction. The ratio is the "cut-paste/sqlite" counter of the
// cut-and-paste run; "cut-paste/one-table" sets it against the earlier
// baseline, one table of 10 000 rows with the same columns moved alone.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "tests/application/catalog/catalog_maker.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/record_export.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 10000;

const fs::path kDir = fs::temp_directory_path() / ("record-export-bench-" + std::to_string(getpid()));
struct RemoveDir {
  RemoveDir() { fs::create_directories(kDir); }
  ~RemoveDir() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} removeDir;

double g_sqliteSeconds = 0;
double g_oneTableSeconds = 0;
// Every round of every repetition works on files of its own.
int g_run = 0;

void exec(sqlite3* db, const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    std::fprintf(stderr, "%s: %s\n", sql, error ? error : "?");
    std::abort();
  }
}

// Two catalog files of the run: `from` with the records, `to` without any.
bool makeCatalogs(const std::string& from, const std::string& to) {
  return cattest::makeCatalog(from, "A", kRecords).empty() && cattest::makeCatalog(to, "B", 0).empty();
}

void BM_PlainSqliteMove(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int run = g_run++;
    const std::string a = (kDir / ("plain-a" + std::to_string(run) + ".ccf")).string();
    const std::string b = (kDir / ("plain-b" + std::to_string(run) + ".ccf")).string();
    if (!makeCatalogs(a, b)) {
      state.SkipWithError("the catalogs could not be made");
      break;
    }
    sqlite3* db = nullptr;
    sqlite3_open(a.c_str(), &db);
    exec(db, "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
             " PRAGMA synchronous = FULL");
    const std::string attach = "ATTACH '" + b + "' AS b";
    exec(db, attach.c_str());
    exec(db, "PRAGMA b.locking_mode = EXCLUSIVE; PRAGMA b.journal_mode = WAL; PRAGMA b.synchronous = FULL");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    // Both catalogs have the same fields under the same IDs, and the target
    // no records: the rows go across as they are.
    exec(db, "BEGIN");
    exec(db, "INSERT INTO b.AssetRecords SELECT * FROM AssetRecords");
    exec(db, "INSERT INTO b.RecordValues SELECT * FROM RecordValues");
    exec(db, "INSERT INTO b.RecordCategoryRelations SELECT * FROM RecordCategoryRelations");
    exec(db, "INSERT INTO b.AssetReferenceParts SELECT * FROM AssetReferenceParts");
    exec(db, "DELETE FROM AssetRecords");
    exec(db, "COMMIT");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT (SELECT COUNT(*) FROM b.RecordValues), (SELECT COUNT(*) FROM RecordValues)", -1,
                       &count, nullptr);
    const bool moved = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int(count, 0) == 7 * kRecords &&
                       sqlite3_column_int(count, 1) == 0;
    sqlite3_finalize(count);
    sqlite3_close(db);
    if (!moved) state.SkipWithError("the rows did not move");
    state.ResumeTiming();
  }
  g_sqliteSeconds = total / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The earlier baseline: one table of the records' main columns and their
// thumbnails, moved alone.
void BM_PlainSqliteMoveOneTable(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int run = g_run++;
    const std::string a = (kDir / ("plain-a" + std::to_string(run) + ".db")).string();
    const std::string b = (kDir / ("plain-b" + std::to_string(run) + ".db")).string();
    sqlite3* db = nullptr;
    sqlite3_open(a.c_str(), &db);
    exec(db, "CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, format TEXT, size INTEGER, modified INTEGER, "
             "thumbnail BLOB)");
    exec(db, "BEGIN");
    sqlite3_stmt* ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t(name, format, size, modified, thumbnail) VALUES(?, ?, ?, ?, ?)", -1, &ins,
                       nullptr);
    for (int i = 0; i < kRecords; ++i) {
      const std::string name = "Asset " + std::to_string(i);
      const auto& png = cattest::thumbnailPNG(i);
      sqlite3_bind_text(ins, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(ins, 2, i % 2 ? "TIFF" : "JPEG", -1, SQLITE_STATIC);
      sqlite3_bind_int(ins, 3, 1000 + i);
      sqlite3_bind_int(ins, 4, 1700000000 + i);
      sqlite3_bind_blob(ins, 5, png.data(), int(png.size()), SQLITE_STATIC);
      sqlite3_step(ins);
      sqlite3_reset(ins);
    }
    sqlite3_finalize(ins);
    exec(db, "COMMIT");
    const std::string attach = "ATTACH '" + b + "' AS b";
    exec(db, attach.c_str());
    exec(db, "CREATE TABLE b.t(id INTEGER PRIMARY KEY, name TEXT, format TEXT, size INTEGER, modified INTEGER, "
             "thumbnail BLOB)");
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    exec(db, "BEGIN");
    exec(db, "INSERT INTO b.t(name, format, size, modified, thumbnail) SELECT name, format, size, modified, thumbnail "
             "FROM t");
    exec(db, "DELETE FROM t");
    exec(db, "COMMIT");
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    sqlite3_close(db);
    state.ResumeTiming();
  }
  g_oneTableSeconds = total / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_CutAndPaste(benchmark::State& state) {
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    const int run = g_run++;
    const std::string a = (kDir / ("a" + std::to_string(run) + ".ccf")).string();
    const std::string b = (kDir / ("b" + std::to_string(run) + ".ccf")).string();
    const std::string file = (kDir / ("cut" + std::to_string(run) + ".cre")).string();
    if (!makeCatalogs(a, b)) {
      state.SkipWithError("the catalogs could not be made");
      break;
    }
    std::unique_ptr<qcore::Catalog> from, to;
    if (!qcore::Catalog::open(a, {}, &from).isOk() || !qcore::Catalog::open(b, {}, &to).isOk()) {
      state.SkipWithError("the catalogs did not open");
      break;
    }
    std::vector<int32_t> ids;
    for (int i = 1; i <= kRecords; ++i) ids.push_back(i);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    bool ok = qcore::qcExportRecords(*from, ids, 1, file).isOk();
    std::vector<size_t> missing;
    ok = ok && from->records().remove(ids, &missing).isOk() && missing.empty();
    std::vector<int32_t> made;
    ok = ok && qcore::qcImportRecords(file, *to, &made).isOk();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok || made.size() != size_t(kRecords)) state.SkipWithError("the records did not move");
  }
  const double seconds = total / double(state.iterations());
  if (g_sqliteSeconds > 0) state.counters["cut-paste/sqlite"] = seconds / g_sqliteSeconds;
  if (g_oneTableSeconds > 0) state.counters["cut-paste/one-table"] = seconds / g_oneTableSeconds;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_PlainSqliteMove)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PlainSqliteMoveOneTable)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CutAndPaste)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
BENCHMARK_MAIN();
