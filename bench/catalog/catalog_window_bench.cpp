// A catalog window over catalogs of 10 000 to 1 000 000 records: open it,
// sort by the name field, repaint one page of rows. The baseline opens the
// same file with plain SQLite, runs the same ORDER BY (the window's text
// order is ASCII case folding here, as NOCASE) and reads one page of names.
// Each size reports the ratio of the two as "window/plain" and the window's
// time per record as "us/record", which stays flat as the catalog grows.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/standard_fields.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"

namespace {

namespace fs = std::filesystem;
constexpr int kPage = 18;

const fs::path kDir = fs::temp_directory_path() / ("catalog-window-bench-" + std::to_string(getpid()));
struct RemoveDir {
  ~RemoveDir() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} removeDir;

// The catalog of that many records, made once per run.
std::string catalogPath(int64_t records) {
  const std::string p = (kDir / ("bench-" + std::to_string(records) + ".ccf")).string();
  if (!fs::exists(p)) {
    fs::create_directories(kDir);
    cattest::makeCatalog(p, "Bench", records);
  }
  return p;
}

CApplication& application() {
  static CApplication* app = [] {
    setenv("QUORVEL_HEADLESS", "1", 1);
    unsetenv("DISPLAY");
    ursAddStringsFolder(CLIENT_RESOURCES);
    auto* a = new CApplication(CLIENT_RESOURCES, nullptr);
    a->initialize();
    a->Initialize();
    return a;
  }();
  return *app;
}

std::map<int64_t, double> g_plainSeconds;

std::string nameUidHex() {
  std::string out;
  char two[3];
  for (uint8_t b : qcore::guidToBytes(qcore::kFieldRecordName)) {
    snprintf(two, sizeof two, "%02X", b);
    out += two;
  }
  return out;
}

void BM_PlainSqliteOrderBy(benchmark::State& state) {
  const int64_t records = state.range(0);
  const std::string path = catalogPath(records);
  const std::string sql = "SELECT r.id, v.value FROM AssetRecords r LEFT JOIN RecordValues v ON v.record_id = r.id "
                          "AND v.field_id = (SELECT short_id FROM FieldDefinitions WHERE hex(uid) = '" +
                          nameUidHex() + "') ORDER BY v.value COLLATE NOCASE, r.id";
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    sqlite3* db = nullptr;
    sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* s = nullptr;
    sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr);
    std::vector<int> ids;
    ids.reserve(size_t(records));
    std::string page;
    while (sqlite3_step(s) == SQLITE_ROW) {
      ids.push_back(sqlite3_column_int(s, 0));
      if (ids.size() <= size_t(kPage)) page += reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    }
    sqlite3_finalize(s);
    sqlite3_close(db);
    benchmark::DoNotOptimize(page);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  g_plainSeconds[records] = total / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * records);
}

void BM_WindowOpenSortPaint(benchmark::State& state) {
  const int64_t records = state.range(0);
  const std::string path = catalogPath(records);
  CApplication& app = application();
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    CCatalogView* w = nullptr;
    app.catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w);
    if (!w) {
      state.SkipWithError("the catalog did not open");
      break;
    }
    w->sorting().sortByField(qcore::kFieldRecordName);
    InvalidateRect(w->GetFrameWindow(), nullptr, FALSE);
    UpdateWindow(w->GetFrameWindow());
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.PauseTiming();
    delete w;
    state.ResumeTiming();
  }
  const double seconds = total / double(state.iterations());
  if (g_plainSeconds[records] > 0) state.counters["window/plain"] = seconds / g_plainSeconds[records];
  state.counters["us/record"] = seconds * 1e6 / double(records);
  state.SetItemsProcessed(state.iterations() * records);
}

// Each size's baseline runs just before its window.
void sizes(benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->Iterations(3); }
BENCHMARK(BM_PlainSqliteOrderBy)->Apply(sizes)->Arg(10000);
BENCHMARK(BM_WindowOpenSortPaint)->Apply(sizes)->Arg(10000);
BENCHMARK(BM_PlainSqliteOrderBy)->Apply(sizes)->Arg(100000);
BENCHMARK(BM_WindowOpenSortPaint)->Apply(sizes)->Arg(100000);
BENCHMARK(BM_PlainSqliteOrderBy)->Apply(sizes)->Arg(1000000);
BENCHMARK(BM_WindowOpenSortPaint)->Apply(sizes)->Arg(1000000);

}  // namespace
BENCHMARK_MAIN();
