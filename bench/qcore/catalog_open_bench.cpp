// Opening a sound catalog of 100 000 records: the catalog library, which
// checks the file before it trusts it, against plain SQLite statements that do
// the rest of the same opening work without a check, in the same run. The
// library's runs report their time as a ratio of the plain one: the common
// opening of a catalog it closed itself, and the first one after something
// else touched the file, which runs the whole quick check.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/qcore/catalog.h"
#include "platform/qcore/guid_text.h"

namespace {

constexpr int kRecords = 100000;
namespace fs = std::filesystem;

const fs::path kBenchDir = fs::temp_directory_path() / ("qcore-open-bench-" + std::to_string(getpid()));

struct RemoveBenchDir {
  ~RemoveBenchDir() {
    std::error_code ec;
    fs::remove_all(kBenchDir, ec);
  }
} removeBenchDir;

// Making the catalog must not fail quietly.
void must(const qcore::Status& st) {
  if (st) return;
  std::fprintf(stderr, "%s\n", st.message().c_str());
  std::abort();
}

// One catalog, made once, with five values per record.
const std::string& soundCatalog() {
  static const std::string path = [] {
    fs::create_directories(kBenchDir);
    const std::string p = (kBenchDir / "sound.ccf").string();
    std::unique_ptr<qcore::Catalog> c;
    must(qcore::Catalog::create(p, "bench", &c));
    const qcore::FieldType types[5] = {qcore::FieldType::Text, qcore::FieldType::Integer, qcore::FieldType::Real,
                                       qcore::FieldType::Boolean, qcore::FieldType::Date};
    int32_t fields[5] = {};
    for (int i = 0; i < 5; ++i) {
      qcore::NewField f{qcore::guidCreate(), types[i], "F" + std::to_string(i)};
      must(c->fields().add(qcore::TableKind::Records, f, &fields[i]));
    }
    must(c->batch([&]() -> qcore::Status {
      std::vector<qcore::FieldAssignment> values(5);
      for (int i = 0; i < kRecords; ++i) {
        int32_t id = 0;
        QCORE_TRY(c->records().create(&id));
        values[0] = {fields[0], "name " + std::to_string(i)};
        values[1] = {fields[1], int32_t{i % 1000}};
        values[2] = {fields[2], i * 0.5};
        values[3] = {fields[3], i % 2 == 0};
        values[4] = {fields[4], qcore::DateValue{1600000000u + static_cast<uint32_t>(i)}};
        QCORE_TRY(c->records().setValues(qcore::TableKind::Records, id, values));
      }
      return qcore::Status::ok();
    }));
    return p;
  }();
  return path;
}

// A copy of the catalog for the plain runs: what they write must not reach the
// library's file, whose next open would then run its whole check.
const std::string& plainCopy() {
  static const std::string path = [] {
    const std::string p = (kBenchDir / "plain.ccf").string();
    fs::copy_file(soundCatalog(), p, fs::copy_options::overwrite_existing);
    return p;
  }();
  return path;
}

double g_plainSeconds = 0;  // per open, from the plain run

// What opening does besides the check: the exclusive lock, the catalog's
// identity, the WAL journal, the field definitions, and back at close.
void BM_OpenPlainSqlite(benchmark::State& state) {
  const std::string& path = plainCopy();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr);
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA application_id; PRAGMA user_version;"
                 " PRAGMA journal_mode = WAL; BEGIN EXCLUSIVE; COMMIT;"
                 " PRAGMA foreign_keys = ON; PRAGMA synchronous = FULL;"
                 " SELECT short_id, table_kind, uid, type FROM FieldDefinitions;"
                 " SELECT value FROM CatalogSettings WHERE key = 'read-only';"
                 " PRAGMA journal_mode = DELETE;",
                 nullptr, nullptr, nullptr);
    sqlite3_close(db);
  }
  g_plainSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                   static_cast<double>(state.iterations());
}

void BM_OpenLibrary(benchmark::State& state) {
  const std::string& path = soundCatalog();
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    std::unique_ptr<qcore::Catalog> c;
    if (!qcore::Catalog::open(path, {}, &c)) state.SkipWithError("the sound catalog did not open");
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  if (g_plainSeconds > 0) state.counters["ratio_to_plain"] = seconds / g_plainSeconds;
}

void BM_OpenLibraryAfterOutsideChange(benchmark::State& state) {
  const std::string& path = soundCatalog();
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    utimensat(AT_FDCWD, path.c_str(), nullptr, 0);  // its change time moves: it must be checked again
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    std::unique_ptr<qcore::Catalog> c;
    if (!qcore::Catalog::open(path, {}, &c)) state.SkipWithError("the sound catalog did not open");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  if (g_plainSeconds > 0) state.counters["ratio_to_plain"] = seconds / static_cast<double>(state.iterations()) / g_plainSeconds;
}

BENCHMARK(BM_OpenPlainSqlite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLibrary)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenLibraryAfterOutsideChange)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
