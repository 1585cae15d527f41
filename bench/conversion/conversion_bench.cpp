// Converting a version-4 catalog of 50 000 records (every field of the key
// table, a K2 file reference, a category each, a thumbnail on every tenth)
// into a new catalog from the template, against plain SQLite inserting the
// same values (records, field values with the thumbnails' statistics,
// reference parts, category relations) into a copy of the same template with
// prepared statements in one transaction, in the same run. The ratio
// conversion / plain is reported as a counter.

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "application/conversion/catalog_conversion.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/strings_file.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"
#include "tests/application/conversion/v4_fixture.h"

namespace {

namespace fs = std::filesystem;
constexpr int kRecords = 50000;

const fs::path kBenchDir = fs::temp_directory_path() / ("conversion-bench-" + std::to_string(getpid()));

struct RemoveBenchDir {
  ~RemoveBenchDir() {
    std::error_code ec;
    fs::remove_all(kBenchDir, ec);
  }
} removeBenchDir;

v4fixture::Asset assetNumber(int i) {
  v4fixture::Asset a;
  a.name = u"Picture " + std::u16string(1, char16_t(u'A' + i % 26)) + u" " + std::u16string(8, u'n');
  a.description = u"From the archive of the harbour, roll " + std::u16string(1, char16_t(u'0' + i % 10));
  a.created = 1000000000u + uint32_t(i) * 60u;
  a.keywords = {2};
  a.thumbnail = i % 10 == 0;
  return a;
}

const std::string& sourcePath() {
  static const std::string path = [] {
    fs::create_directories(kBenchDir);
    v4fixture::Catalog c = v4fixture::sample(false);
    c.records.clear();
    for (int i = 0; i < kRecords; ++i) c.records.push_back({0, 0, v4fixture::asset(assetNumber(i)), 0});
    const std::string p = (kBenchDir / "old.ccf").string();
    v4fixture::writeFile(p, v4fixture::write(c));
    return p;
  }();
  return path;
}

std::string freshPath(const char* name) {
  fs::create_directories(kBenchDir);
  const fs::path p = kBenchDir / name;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix);
  return p.string();
}

double g_plainSeconds = 0;

// The values a converted record holds, ready for binding.
struct Row {
  std::vector<std::pair<int, std::string>> texts;
  std::vector<std::pair<int, int64_t>> integers;
  std::vector<std::pair<int, double>> reals;
  std::vector<uint8_t> thumbnail;
  std::string reference;
};

std::vector<Row> plainRows() {
  std::vector<Row> rows;
  const uint32_t px[2] = {0xFF0000, 0x008000};
  IPixmap* pixmap = opmNewPixmap(px, 2, 1);
  const std::vector<uint8_t> png = opmPixmapToPNG(pixmap);
  pixmap->Release();
  for (int i = 0; i < kRecords; ++i) {
    const v4fixture::Asset a = assetNumber(i);
    Row r;
    auto utf8 = [](const std::u16string& s) { return std::string(s.begin(), s.end()); };
    r.texts = {{1, utf8(a.name)},
               {2, utf8(a.description)},
               {3, "JPEG File Interchange"},
               {4, "JPEG"},
               {5, "8BIM"},
               {6, "Scanner Suite 3"},
               {7, "anna"},
               {8, "beach.jpg"},
               {9, "Archive"},
               {10, "Photos\\2001"},
               {11, "beach.jpg"},
               {12, "Archive"},
               {13, "Photos\\2001"}};
    r.integers = {{20, 1},
                  {21, 0},
                  {22, 123456},
                  {23, 77},
                  {24, a.created},
                  {25, a.created + 3600},
                  {26, 1000000000},
                  {27, 1000000600},
                  {28, 2},
                  {29, 1},
                  {30, a.created - a.created % 86400}};
    r.reals = {{40, 300.0}, {41, 4.5}, {42, -1 / 65536.0}};
    if (a.thumbnail) r.thumbnail = png;
    r.reference = "/archive/Photos/2001/beach.jpg";
    rows.push_back(std::move(r));
  }
  return rows;
}

// The peer writes into a copy of the same template, with the settings a
// catalog runs with: the same tables, keys, foreign keys and indexes. Its
// values go to the template's own record fields, in their order.
void BM_PlainSqliteInserts(benchmark::State& state) {
  const std::vector<Row> rows = plainRows();
  const std::string templatePath = std::string(QUORVEL_BIN_DIR) + "/" + kVersion4TemplateName;
  double total = 0;
  for (auto _ : state) {
    const std::string path = freshPath("plain.db");
    fs::copy_file(templatePath, path);
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
                 " PRAGMA synchronous = FULL;"
                 "INSERT INTO Categories(id, name) VALUES(2, 'Cats')",
                 nullptr, nullptr, nullptr);
    std::vector<int> fields;
    {
      sqlite3_stmt* list = nullptr;
      sqlite3_prepare_v2(db, "SELECT short_id FROM FieldDefinitions WHERE table_kind = 0 ORDER BY short_id", -1, &list,
                         nullptr);
      while (sqlite3_step(list) == SQLITE_ROW) fields.push_back(sqlite3_column_int(list, 0));
      sqlite3_finalize(list);
    }
    // The row's field numbers (1-13 texts, 20-30 integers, 40-42 reals, 50
    // the thumbnail and 51-52 its statistics) as the template's fields.
    auto field = [&](int number) {
      const size_t at = number < 20 ? number - 1 : number < 40 ? 13 + (number - 20) : number < 50 ? 24 + (number - 40) : 27 + (number - 50);
      return at < fields.size() ? fields[at] : 0;
    };
    if (fields.size() < 30) {
      state.SkipWithError("the template has too few record fields");
      sqlite3_close(db);
      break;
    }
    static const uint8_t kStorage[16] = {0x8e, 0x29, 0x9c, 0x50, 0x46, 0x43, 0xd2, 0x8f, 1, 2, 3, 4, 5, 6, 7, 8};
    sqlite3_stmt *addRecord, *addValue, *addRef, *relate;
    sqlite3_prepare_v2(db, "INSERT INTO AssetRecords(created, modified) VALUES(?1, ?1)", -1, &addRecord, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordValues(record_id, field_id, value) VALUES(?, ?, ?)", -1, &addValue,
                       nullptr);
    sqlite3_prepare_v2(db,
                       "INSERT INTO AssetReferenceParts(record_id, part, storage_uid, level, name, data)"
                       " VALUES(?, 0, ?, 0, 'beach.jpg', ?)",
                       -1, &addRef, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordCategoryRelations(record_id, category_id) VALUES(?, 2)", -1, &relate,
                       nullptr);
    auto step = [](sqlite3_stmt* s) {
      sqlite3_step(s);
      sqlite3_reset(s);
    };
    const auto start = std::chrono::steady_clock::now();
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    for (const Row& r : rows) {
      sqlite3_bind_int64(addRecord, 1, 1000000000);
      step(addRecord);
      const int64_t id = sqlite3_last_insert_rowid(db);
      for (const auto& [number, v] : r.texts) {
        sqlite3_bind_int64(addValue, 1, id);
        sqlite3_bind_int(addValue, 2, field(number));
        sqlite3_bind_text(addValue, 3, v.data(), static_cast<int>(v.size()), SQLITE_STATIC);
        step(addValue);
      }
      for (const auto& [number, v] : r.integers) {
        sqlite3_bind_int64(addValue, 1, id);
        sqlite3_bind_int(addValue, 2, field(number));
        sqlite3_bind_int64(addValue, 3, v);
        step(addValue);
      }
      for (const auto& [number, v] : r.reals) {
        sqlite3_bind_int64(addValue, 1, id);
        sqlite3_bind_int(addValue, 2, field(number));
        sqlite3_bind_double(addValue, 3, v);
        step(addValue);
      }
      if (!r.thumbnail.empty()) {
        sqlite3_bind_int64(addValue, 1, id);
        sqlite3_bind_int(addValue, 2, field(50));
        sqlite3_bind_blob(addValue, 3, r.thumbnail.data(), static_cast<int>(r.thumbnail.size()), SQLITE_STATIC);
        step(addValue);
        // The thumbnail's statistics, which a catalog keeps beside it.
        for (int number : {51, 52}) {
          sqlite3_bind_int64(addValue, 1, id);
          sqlite3_bind_int(addValue, 2, field(number));
          sqlite3_bind_int64(addValue, 3, 128);
          step(addValue);
        }
      }
      sqlite3_bind_int64(addRef, 1, id);
      sqlite3_bind_blob(addRef, 2, kStorage, sizeof kStorage, SQLITE_STATIC);
      sqlite3_bind_blob(addRef, 3, r.reference.data(), static_cast<int>(r.reference.size()), SQLITE_STATIC);
      step(addRef);
      sqlite3_bind_int64(relate, 1, id);
      step(relate);
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) {
      state.SkipWithError((std::string("the plain inserts failed: ") + sqlite3_errmsg(db)).c_str());
      sqlite3_close(db);
      break;
    }
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    for (sqlite3_stmt* s : {addRecord, addValue, addRef, relate}) sqlite3_finalize(s);
    sqlite3_stmt* count = nullptr;
    sqlite3_prepare_v2(db, "SELECT count(*) FROM RecordValues", -1, &count, nullptr);
    const bool stored = sqlite3_step(count) == SQLITE_ROW && sqlite3_column_int64(count, 0) == kRecords * 27 + kRecords / 10 * 3;
    sqlite3_finalize(count);
    if (!stored) {
      state.SkipWithError((std::string("the plain inserts failed: ") + sqlite3_errmsg(db)).c_str());
      sqlite3_close(db);
      break;
    }
    sqlite3_close(db);
  }
  g_plainSeconds = total / double(state.iterations());
  state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_ConvertVersion4Catalog(benchmark::State& state) {
  const std::string& source = sourcePath();
  const std::string templatePath = std::string(QUORVEL_BIN_DIR) + "/" + kVersion4TemplateName;
  CQuorvel::initModule();
  ursAddStringsFolder(CLIENT_RESOURCES);
  // The sample's cataloging folder lies on a volume of the table.
  fs::create_directories(kBenchDir / "d" / "Shoots" / "Harbour");
  qcore::setVersion4VolumeMountPoint("D:", (kBenchDir / "d").string()).isOk();
  CQuorvelSession session;
  CAppEnv* env = nullptr;
  if (!session.initialize(0, nullptr, nullptr) || !session.getAppEnv("", &env, 0)) {
    state.SkipWithError("no session");
    return;
  }
  double total = 0;
  for (auto _ : state) {
    const std::string target = freshPath("new.ccf");
    const auto start = std::chrono::steady_clock::now();
    const bool ok = convertCatalog(env, source, templatePath, target);
    total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!ok) {
      state.SkipWithError("the conversion failed");
      break;
    }
  }
  env->Release();
  const double seconds = total / double(state.iterations());
  if (g_plainSeconds > 0) state.counters["conversion/plain"] = seconds / g_plainSeconds;
  state.SetItemsProcessed(state.iterations() * kRecords);
}

BENCHMARK(BM_PlainSqliteInserts)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK(BM_ConvertVersion4Catalog)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
