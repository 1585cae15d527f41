// Inserting 100 000 records with five field values, and a field query over
// them: the catalog library against plain SQLite statements on the same
// tables, pragmas and indexes, in the same run. The plain inserts go into a
// catalog file the library made (so into its very tables, indexes and
// foreign keys) and, as further figures, into a small schema of only the
// tables they write, and by a plain program of their own: in this process
// SQLite runs with what the library sets for it (no memory statistics), there
// with SQLite's defaults.

#include <benchmark/benchmark.h>

#include "bench/qcore/plain_inserts.h"
#include "bench/support/pair_ratio.h"
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/qcore/catalog.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/query.h"

namespace {

constexpr int kRecords = quorvel::bench::kInsertedRecords;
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
// A catalog the library made at `path` and closed: its five fields.
std::array<int, 5> madeCatalog(const std::string& path) {
  const LibraryCatalog made(path);
  std::array<int, 5> fields{};
  std::copy(std::begin(made.fields), std::end(made.fields), fields.begin());
  return fields;
}

struct PlainCatalog : quorvel::bench::PlainInserts {
  explicit PlainCatalog(const std::string& path, bool smallSchema = false)
      : PlainInserts(path, smallSchema ? nullptr : madeCatalog(path).data()) {}
};

// The plain inserts in a program of their own (beside this one), with
// SQLite's defaults: without what the library sets for its process.
double plainProgramMs(const std::string& path) {
  const std::string self = fs::read_symlink("/proc/self/exe").parent_path() / "qcore_plain_sqlite_inserts";
  std::vector<std::string> args{self, path};
  for (int f : madeCatalog(path)) args.push_back(std::to_string(f));
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  int out[2];
  if (pipe(out) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  pid_t child = -1;
  const int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  std::string text;
  char buf[64];
  for (ssize_t n; spawned == 0 && (n = read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<size_t>(n));
  close(out[0]);
  int status = 0;
  if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return -1;
  return std::strtod(text.c_str(), nullptr);
}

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

// The same inserts by a plain program with SQLite's defaults, timed there.
void BM_InsertPlainSqliteProgram(benchmark::State& state) {
  for (auto _ : state) {
    const double ms = plainProgramMs(benchPath("program.ccf"));
    if (ms < 0) {
      state.SkipWithError("the plain program did not run");
      return;
    }
    state.SetIterationTime(ms / 1000);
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
BENCHMARK(BM_InsertPlainSqliteProgram)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_InsertPlainSqliteSmallSchema)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_QueryLibrary)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_QueryPlainSqlite)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  quorvel::bench::PairRatioReporter reporter(
      {{"BM_InsertLibrary", "BM_InsertPlainSqliteProgram"},
       {"BM_InsertLibrary", "BM_InsertPlainSqlite"},
       {"BM_InsertLibrary", "BM_InsertPlainSqliteSmallSchema"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
