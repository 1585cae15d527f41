#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "application/base/drag_blocks.h"
#include "application/categories/category_wrapper.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"

namespace {

constexpr long kMiddle = 9, kLeaves = 110;  // 1 + 9 + 990 = 1 000 categories
constexpr long kCategories = 1 + kMiddle + kMiddle * kLeaves;

struct Fixture {
  Fixture() {
    dir = std::filesystem::temp_directory_path() / ("quorvel-category-drop-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    session.initialize(0, nullptr, "bench");
    collection = session.newCatalogCollection();
    if (!collection->newCatalog((dir / "source.ccf").string(), "Source", &sourceId).isOk()) std::abort();
    if (!collection->newCatalog((dir / "target.ccf").string(), "Target", &targetId).isOk()) std::abort();
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(sourceId);
    qcore::Status st = c->batch([&] {
      QCORE_TRY(c->categories().create(0, "Subtree", 0, &top));
      for (long m = 0; m < kMiddle; ++m) {
        int32_t mid = 0;
        QCORE_TRY(c->categories().create(top, "Middle " + std::to_string(m), 0, &mid));
        for (long l = 0; l < kLeaves; ++l) {
          int32_t leaf = 0;
          QCORE_TRY(c->categories().create(mid, "Leaf " + std::to_string(l), 0, &leaf));
        }
      }
      return qcore::Status::ok();
    });
    if (!st.isOk()) std::abort();
    model = std::make_unique<CCategoryWrapper>(collection, nullptr);
  }
  ~Fixture() {
    model.reset();
    collection->Release();
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
  CQuorvelSession session;
  CSuperCollection* collection = nullptr;
  int32_t sourceId = 0, targetId = 0, top = 0;
  std::unique_ptr<CCategoryWrapper> model;
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// The drop of the subtree at the top of the target catalog.
void dropOnce() {
  Fixture& f = fixture();
  const std::vector<CategoryDragEntry> entries{{f.top, f.sourceId}};
  if (f.model->dropCategories(f.targetId, -1, f.model.get(), entries) != 1) std::abort();
}

// The peer: the same rows (name, parent, position) inserted into a fresh
// database of the catalog's Categories layout, one prepared statement in one
// transaction.
long sqliteInsert(const std::filesystem::path& path) {
  std::filesystem::remove(path);
  sqlite3* db = nullptr;
  sqlite3_open(path.string().c_str(), &db);
  sqlite3_exec(db,
               "CREATE TABLE Categories(id INTEGER PRIMARY KEY,"
               " parent_id INTEGER REFERENCES Categories(id) ON DELETE CASCADE, name TEXT NOT NULL,"
               " flags INTEGER NOT NULL DEFAULT 0, kind INTEGER NOT NULL DEFAULT 0,"
               " origin_id INTEGER REFERENCES Categories(id) ON DELETE CASCADE, volume TEXT, directory TEXT,"
               " position INTEGER NOT NULL DEFAULT 0);"
               "CREATE INDEX CategoriesByParent ON Categories(parent_id, position);"
               "BEGIN",
               nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO Categories(parent_id, name, position) VALUES(?, ?, ?)", -1, &st, nullptr);
  long rows = 0;
  auto insert = [&](sqlite3_int64 parent, const std::string& name, int position) {
    if (parent) sqlite3_bind_int64(st, 1, parent);
    else sqlite3_bind_null(st, 1);
    sqlite3_bind_text(st, 2, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_int(st, 3, position);
    sqlite3_step(st);
    sqlite3_reset(st);
    ++rows;
    return sqlite3_last_insert_rowid(db);
  };
  const sqlite3_int64 top = insert(0, "Subtree", 0);
  for (long m = 0; m < kMiddle; ++m) {
    const sqlite3_int64 mid = insert(top, "Middle " + std::to_string(m), static_cast<int>(m));
    for (long l = 0; l < kLeaves; ++l) insert(mid, "Leaf " + std::to_string(l), static_cast<int>(l));
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  return rows;
}

void BM_DropSubtreeIntoAnotherCatalog(benchmark::State& state) {
  fixture();
  for (auto _ : state) dropOnce();
  state.counters["categories"] = static_cast<double>(kCategories);
  // The peer in the same run.
  using clock = std::chrono::steady_clock;
  const int runs = 1;
  const auto peer = fixture().dir / "peer.db";
  auto t0 = clock::now();
  for (int i = 0; i < runs; ++i) dropOnce();
  auto t1 = clock::now();
  for (int i = 0; i < runs; ++i) benchmark::DoNotOptimize(sqliteInsert(peer));
  auto t2 = clock::now();
  state.counters["vs_sqlite"] = std::chrono::duration<double>(t1 - t0).count() / std::chrono::duration<double>(t2 - t1).count();
}
BENCHMARK(BM_DropSubtreeIntoAnotherCatalog)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SqliteInsertSameRows(benchmark::State& state) {
  fixture();
  const auto peer = fixture().dir / "peer.db";
  long rows = 0;
  for (auto _ : state) rows = sqliteInsert(peer);
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SqliteInsertSameRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
