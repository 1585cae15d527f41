// The quick search "asset 12" (both words in the name or the keywords) in a
// catalog window over 100 000 records: the text becomes query text, the query
// runs and the window's rows are rebuilt. The baseline runs the same search as
// hand-written SQL on plain SQLite (one LIKE per word over the two fields).
// The ratio is the "window/plain" counter of the window's run.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "application/catalog/catalog_view.h"
#include "application/catalog/quick_search.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "tests/application/catalog/catalog_maker.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 100000;
const char* const kText = "asset 12";

const fs::path kDir = fs::temp_directory_path() / ("quick-search-bench-" + std::to_string(getpid()));
struct RemoveDir {
  ~RemoveDir() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} removeDir;

const std::string& catalogPath() {
  static const std::string path = [] {
    fs::create_directories(kDir);
    const std::string p = (kDir / "bench.ccf").string();
    cattest::makeCatalog(p, "Bench", kRecords);
    return p;
  }();
  return path;
}

std::string uidHex(const GUID& g) {
  std::string out;
  char two[3];
  for (uint8_t b : qcore::guidToBytes(g)) {
    snprintf(two, sizeof two, "%02X", b);
    out += two;
  }
  return out;
}

double g_plainSeconds = 0;

// The plain search: every record whose name or keywords hold both words.
const std::string& plainSql() {
  static const std::string sql = [] {
    const std::string fields = "(SELECT short_id FROM FieldDefinitions WHERE hex(uid) IN ('" +
                               uidHex(qcore::kFieldRecordName) + "','" + uidHex(qcore::kFieldKeywords) + "'))";
    std::string text = "SELECT r.id FROM AssetRecords r WHERE 1";
    for (const char* word : {"asset", "12"})
      text += std::string(" AND EXISTS (SELECT 1 FROM RecordValues v WHERE v.record_id = r.id AND v.field_id IN ") +
              fields + " AND v.value LIKE '%" + word + "%')";
    return text;
  }();
  return sql;
}

long plainSearch(sqlite3* db) {
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, plainSql().c_str(), -1, &s, nullptr);
  long found = 0;
  while (sqlite3_step(s) == SQLITE_ROW) ++found;
  sqlite3_finalize(s);
  return found;
}

// What both searches must find, whichever of them runs first.
long expectedFound() {
  static const long found = [] {
    sqlite3* db = nullptr;
    sqlite3_open_v2(catalogPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
    const long n = plainSearch(db);
    sqlite3_close(db);
    return n;
  }();
  return found;
}

void BM_PlainSqliteSearch(benchmark::State& state) {
  const std::string& path = catalogPath();
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  double total = 0;
  long found = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    found = plainSearch(db);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  sqlite3_close(db);
  g_plainSeconds = total / double(state.iterations());
  state.counters["found"] = double(found);
}

void BM_WindowQuickSearch(benchmark::State& state) {
  setenv("QUORVEL_HEADLESS", "1", 1);
  unsetenv("DISPLAY");
  ursAddStringsFolder(CLIENT_RESOURCES);
  static CApplication* app = [] {
    auto* a = new CApplication(CLIENT_RESOURCES, nullptr);
    a->initialize();
    a->Initialize();
    return a;
  }();
  const long expected = expectedFound();  // read before the window holds the catalog
  CCatalogView* w = nullptr;
  app->catalogWindows().openCatalogFile(CXString::fromUTF8(catalogPath()).getUChars(), nullptr, &w);
  if (!w) {
    state.SkipWithError("the catalog did not open");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    runQuickSearch(w, CXString(kText));
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
  const double seconds = total / double(state.iterations());
  state.counters["found"] = double(w->getCollection()->getCount());
  if (expected != w->getCollection()->getCount()) state.SkipWithError("the two searches found different records");
  if (g_plainSeconds > 0) state.counters["window/plain"] = seconds / g_plainSeconds;
  delete w;
}

BENCHMARK(BM_PlainSqliteSearch)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_WindowQuickSearch)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
BENCHMARK_MAIN();
