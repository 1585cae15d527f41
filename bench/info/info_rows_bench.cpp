// The record information showing 50 selected records with a view set of 30
// fields (10 texts, 10 whole numbers, 10 reals): every row resolves the
// records and loads their values, comparing them for the placeholder. The
// baseline reads the same 30 values of the same 50 records from the catalog
// with one prepared statement on plain SQLite. The ratio of the two times is
// printed at the end; on a loaded machine run it with
// --benchmark_enable_random_interleaving=true --benchmark_repetitions=5 and
// the ratio uses the medians.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/info_panes.h"
#include "application/shell/application.h"
#include "bench/support/pair_ratio.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/view_sets.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 50, kFieldsPerType = 10;

const fs::path kDir = fs::temp_directory_path() / ("info-rows-bench-" + std::to_string(getpid()));
struct RemoveDir {
  ~RemoveDir() {
    std::error_code ec;
    fs::remove_all(kDir, ec);
  }
} removeDir;

GUID fieldUid(int n) { return {0x5E1D0000u | unsigned(n), 0x7A7A, 0x4B4B, {0x91, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98}}; }

std::vector<int32_t> g_fieldIds;  // the 30 fields' short IDs

// A catalog of 50 records with a value in each of 30 fields, and the view
// set whose information views show the 30 fields.
const std::string& catalogPath() {
  static const std::string path = [] {
    using namespace qcore;
    fs::create_directories(kDir);
    setenv("HOME", kDir.c_str(), 1);  // the view sets are the user's
    const std::string p = (kDir / "bench.ccf").string();
    std::unique_ptr<Catalog> c;
    if (!Catalog::create(p, "Bench", &c)) std::abort();
    std::vector<ViewSetField> shown;
    const FieldType types[] = {FieldType::Text, FieldType::Integer, FieldType::Real};
    for (int n = 0; n < 3 * kFieldsPerType; ++n) {
      NewField f;
      f.uid = fieldUid(n);
      f.type = types[n / kFieldsPerType];
      f.name = "Field " + std::to_string(n);
      int32_t id = 0;
      if (!c->fields().add(TableKind::Records, f, &id)) std::abort();
      g_fieldIds.push_back(id);
      shown.push_back({f.uid, f.name, 1, 64});
    }
    const Status st = c->batch([&]() -> Status {
      for (int r = 0; r < kRecords; ++r) {
        int32_t id = 0;
        QCORE_TRY(c->records().create(&id));
        std::vector<FieldAssignment> values;
        for (int n = 0; n < 3 * kFieldsPerType; ++n) {
          const int32_t field = g_fieldIds[size_t(n)];
          // Assigned in its place (a pair built and copied in trips a false
          // warning of GCC 12 about the variant's bytes).
          FieldAssignment& value = values.emplace_back();
          value.first = field;
          if (n < kFieldsPerType)
            value.second = "text " + std::to_string(n) + " of record " + std::to_string(r);
          else if (n < 2 * kFieldsPerType)
            value.second = int32_t(r * 100 + n);
          else
            value.second = double(r) + n / 8.0;
        }
        QCORE_TRY(c->records().setValues(TableKind::Records, id, values));
      }
      return Status::ok();
    });
    if (!st) std::abort();
    CRecordViewSets sets;
    if (!sets.setViewFields(kDefaultRecordViewSetName, kInfoWindowKey, shown)) std::abort();
    return p;
  }();
  return path;
}

// The plain read: the 30 values of each of the 50 records.
long plainRead(sqlite3* db, sqlite3_stmt* s, const std::vector<int64_t>& records) {
  long values = 0;
  for (int64_t record : records) {
    sqlite3_bind_int64(s, 1, record);
    while (sqlite3_step(s) == SQLITE_ROW) {
      switch (sqlite3_column_type(s, 1)) {
        case SQLITE_TEXT: values += sqlite3_column_bytes(s, 1) > 0; break;
        case SQLITE_INTEGER: values += sqlite3_column_int64(s, 1) >= 0; break;
        case SQLITE_FLOAT: values += sqlite3_column_double(s, 1) >= 0; break;
        default: break;
      }
    }
    sqlite3_reset(s);
  }
  (void)db;
  return values;
}

void BM_PlainSqliteRead(benchmark::State& state) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(catalogPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  std::string fields;
  for (int32_t id : g_fieldIds) fields += (fields.empty() ? "" : ",") + std::to_string(id);
  sqlite3_stmt* s = nullptr;
  sqlite3_prepare_v2(db, ("SELECT field_id, value FROM RecordValues WHERE record_id = ?1 AND field_id IN (" + fields + ")").c_str(),
                     -1, &s, nullptr);
  std::vector<int64_t> records;
  sqlite3_stmt* ids = nullptr;
  sqlite3_prepare_v2(db, "SELECT id FROM AssetRecords ORDER BY id", -1, &ids, nullptr);
  while (sqlite3_step(ids) == SQLITE_ROW) records.push_back(sqlite3_column_int64(ids, 0));
  sqlite3_finalize(ids);
  long values = 0;
  for (auto _ : state) values = plainRead(db, s, records);
  sqlite3_finalize(s);
  sqlite3_close(db);
  state.counters["values"] = double(values);
  if (values != kRecords * 3 * kFieldsPerType) state.SkipWithError("the plain read missed values");
}

void BM_InformationRows(benchmark::State& state) {
  setenv("QUORVEL_HEADLESS", "1", 1);
  unsetenv("DISPLAY");
  ursAddStringsFolder(CLIENT_RESOURCES);
  const std::string& path = catalogPath();
  static CApplication* app = [] {
    auto* a = new CApplication(CLIENT_RESOURCES, nullptr);
    a->initialize();
    a->Initialize();
    return a;
  }();
  CCatalogView* w = nullptr;
  app->catalogWindows().openCatalogFile(CXString::fromUTF8(path).getUChars(), nullptr, &w);
  if (!w || !w->getCollection()->findAllRecords().isOk() || !getApplicationHost()) {
    state.SkipWithError("the catalog window did not open");
    return;
  }
  CInfoViewLink* info = getApplicationHost()->openInfoWindow(w, 1, 0);
  if (!info) {
    state.SkipWithError("the information window did not open");
    return;
  }
  std::vector<RecordKey> keys;
  for (long row = 0; row < w->getCollection()->getCount(); ++row) {
    RecordKey key;
    if (w->getCollection()->getIndAssetTag(row, &key)) keys.push_back(key);
  }
  for (auto _ : state)
    if (!info->showRecords(keys)) state.SkipWithError("the rows did not load");
  state.counters["records"] = double(info->shownRecords().size());
  if (info->shownRecords().size() != size_t(kRecords)) state.SkipWithError("the rows show other records");
  delete info->infoWindow();
  delete w;
}

BENCHMARK(BM_PlainSqliteRead)->Unit(benchmark::kMicrosecond)->Iterations(50);
BENCHMARK(BM_InformationRows)->Unit(benchmark::kMicrosecond)->Iterations(50);

}  // namespace

int main(int argc, char** argv) {
  quorvel::bench::PairRatioReporter reporter({{"BM_InformationRows", "BM_PlainSqliteRead"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
