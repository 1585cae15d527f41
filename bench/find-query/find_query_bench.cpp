// "Count is at least 500 and Rating is less than 60 and Name starts with
// asset" over 100 000 records: the find window's conditions go into a query
// object, which the core compiles and runs. The baseline runs the same search
// as hand-written SQL on plain SQLite. The ratio is the "find/plain" counter.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "application/find/find_window.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/query_interface.h"
#include "tests/application/find/find_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 100000;

const fs::path kDir = fs::temp_directory_path() / ("find-query-bench-" + std::to_string(getpid()));
// Deletes the catalog's directory at exit. The object stands below kDir so that it is destroyed
// first and the path is still valid; the error code keeps a failed removal from throwing.
struct RemoveDir {
  ~RemoveDir() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} removeDir;

// Filled while catalogPath() builds the catalog, so that function must have been called before an
// id is read.
findtest::FieldIds g_ids;

// Builds the catalog on the first call and returns the same path afterwards. Both benchmarks
// search this one file, and both ask for it outside their timed loops.
const std::string& catalogPath() {
  static const std::string path = [] {
    fs::create_directories(kDir);
    const std::string p = (kDir / "bench.ccf").string();
    findtest::makeFindCatalog(p, kRecords, &g_ids);
    return p;
  }();
  return path;
}

double g_plainSeconds = 0;
// -1 means that the baseline has not run, since 0 would be a valid count.
long g_plainFound = -1;

long plainSearch(sqlite3* db) {
  // Built once, with the field ids as they are at the first call. EXISTS gives a record one row
  // however many values of the field match. SQLite's LIKE ignores ASCII case by default, so
  // 'asset%' also finds "Asset 12".
  static const std::string sql =
      "SELECT r.id FROM AssetRecords r WHERE "
      "EXISTS (SELECT 1 FROM RecordValues v WHERE v.record_id = r.id AND v.field_id = " +
      std::to_string(g_ids.count) +
      " AND v.value >= 500) AND "
      "EXISTS (SELECT 1 FROM RecordValues v WHERE v.record_id = r.id AND v.field_id = " +
      std::to_string(g_ids.rating) +
      " AND v.value < 60.0) AND "
      "EXISTS (SELECT 1 FROM RecordValues v WHERE v.record_id = r.id AND v.field_id = " +
      std::to_string(g_ids.name) + " AND v.value LIKE 'asset%') ORDER BY r.id";
  sqlite3_stmt* s = nullptr;
  // Prepared anew on each call, so the baseline pays for compiling its SQL in each iteration, as
  // the find side pays for building its query.
  sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
  long found = 0;
  while (sqlite3_step(s) == SQLITE_ROW) ++found;
  sqlite3_finalize(s);
  return found;
}

void BM_PlainSqliteSearch(benchmark::State& state) {
  const std::string& path = catalogPath();
  sqlite3* db = nullptr;
  // Opening and closing the database stay outside the timing, as opening the catalog does in the
  // other benchmark.
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    g_plainFound = plainSearch(db);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  sqlite3_close(db);
  g_plainSeconds = total / double(state.iterations());
  state.counters["found"] = double(g_plainFound);
}

void BM_FindWindowQuery(benchmark::State& state) {
  std::unique_ptr<qcore::Catalog> catalog;
  if (!qcore::Catalog::open(catalogPath(), {}, &catalog)) {
    state.SkipWithError("the catalog did not open");
    return;
  }
  // Turns a field id from the fixture into the description that a condition needs, read from the
  // catalog's own definition. It is for ids that the catalog holds.
  auto desc = [&](int32_t shortId) {
    const qcore::FieldDef* d = catalog->fields().byId(shortId);
    return tFieldDesc{d->uid, static_cast<uint32_t>(d->type), d->interpretation, qcore::fieldIndexKind(d->flags)};
  };
  // Each value fills the one member that suits its field: integer for the count, real for the
  // rating, text for the name.
  tConditionValue atLeast, below, starts;
  atLeast.integer = 500;
  below.real = 60.0;
  starts.text = CXString::fromUTF8("asset");
  double total = 0;
  size_t found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    // A new query per iteration, since conditions added to a kept one would pile up.
    CInterfacePtr<qcore::IQuery> query(qcore::qcNewQuery());
    query->SetTable("AssetRecords");
    // The chain stops at the first condition that is refused, and the benchmark then ends with an
    // error instead of timing a looser query.
    bool ok = addConditionToQuery(*catalog, 0, 0, desc(g_ids.count), 7, atLeast, 0, 10, 30, query.get()) &&
              addConditionToQuery(*catalog, 0, 0, desc(g_ids.rating), 3, below, 0, 10, 30, query.get()) &&
              addConditionToQuery(*catalog, 0, 0, desc(g_ids.name), 2, starts, 0, 10, 30, query.get());
    std::vector<int32_t> ids;
    if (!ok || !qcore::qcRunQuery(*catalog, *qcore::qcQueryOf(query.get()), &ids)) {
      state.SkipWithError("the query did not run");
      return;
    }
    found = ids.size();
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  state.counters["found"] = double(found);
  // A ratio means little if the searches differ, so unequal counts fail the benchmark. The counts
  // are compared, not the ids, and the test is passed over when the baseline was not run.
  if (g_plainFound >= 0 && long(found) != g_plainFound) state.SkipWithError("the two searches found different records");
  // For example, 1 s over 5 iterations is 0.2 s; against a plain time of 0.1 s the counter shows
  // 2.
  if (g_plainSeconds > 0) state.counters["find/plain"] = total / double(state.iterations()) / g_plainSeconds;
}

}  // namespace

// Registered first, because the other benchmark reads the time and count it leaves.
BENCHMARK(BM_PlainSqliteSearch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FindWindowQuery)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_MAIN();
