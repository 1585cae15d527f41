#include <benchmark/benchmark.h>

#include "bench/support/pair_ratio.h"
#include <sqlite3.h>
#include <unistd.h>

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

// The target is emptied again between drops, so that every drop meets the
// same catalog.
void emptyTarget() {
  qcore::Catalog* c = qcore::CatalogHub::instance().catalog(fixture().targetId);
  for (const qcore::Category& top : c->categories().children(0))
    if (!c->categories().remove(top.id).isOk()) std::abort();
}

// The peer: the same rows (parent, name, flags, kind, position) inserted into
// a database of the catalog's Categories layout, with its indexes and the
// settings a catalog runs with, by one prepared statement in one transaction.
struct Plain {
  sqlite3* db = nullptr;
  sqlite3_stmt* insert = nullptr;
  explicit Plain(const std::filesystem::path& path) {
    sqlite3_open(path.string().c_str(), &db);
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
                 " PRAGMA synchronous = FULL;"
                 "CREATE TABLE Categories(id INTEGER PRIMARY KEY,"
                 " parent_id INTEGER REFERENCES Categories(id) ON DELETE CASCADE, name TEXT NOT NULL,"
                 " flags INTEGER NOT NULL DEFAULT 0, kind INTEGER NOT NULL DEFAULT 0,"
                 " origin_id INTEGER REFERENCES Categories(id) ON DELETE CASCADE, volume TEXT, directory TEXT,"
                 " position INTEGER NOT NULL DEFAULT 0);"
                 "CREATE INDEX CategoriesByParent ON Categories(parent_id, position);"
                 "CREATE INDEX CategoriesByOrigin ON Categories(origin_id);",
                 nullptr, nullptr, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Categories(parent_id, name, flags, kind, position) VALUES(?, ?, 0, 0, ?)", -1,
                       &insert, nullptr);
  }
  ~Plain() {
    sqlite3_finalize(insert);
    sqlite3_close(db);
  }
  long fill() {
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    long rows = 0;
    auto add = [&](sqlite3_int64 parent, const std::string& name, int position) {
      if (parent) sqlite3_bind_int64(insert, 1, parent);
      else sqlite3_bind_null(insert, 1);
      sqlite3_bind_text(insert, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(insert, 3, position);
      if (sqlite3_step(insert) != SQLITE_DONE) std::abort();
      sqlite3_reset(insert);
      ++rows;
      return sqlite3_last_insert_rowid(db);
    };
    const sqlite3_int64 top = add(0, "Subtree", 1);
    for (long m = 0; m < kMiddle; ++m) {
      const sqlite3_int64 mid = add(top, "Middle " + std::to_string(m), static_cast<int>(m + 1));
      for (long l = 0; l < kLeaves; ++l) add(mid, "Leaf " + std::to_string(l), static_cast<int>(l + 1));
    }
    if (sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) std::abort();
    return rows;
  }
  void empty() { sqlite3_exec(db, "DELETE FROM Categories", nullptr, nullptr, nullptr); }
};

void BM_DropSubtreeIntoAnotherCatalog(benchmark::State& state) {
  fixture();
  for (auto _ : state) {
    dropOnce();
    state.PauseTiming();
    emptyTarget();
    state.ResumeTiming();
  }
  state.counters["categories"] = static_cast<double>(kCategories);
}
BENCHMARK(BM_DropSubtreeIntoAnotherCatalog)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SqliteInsertSameRows(benchmark::State& state) {
  Plain plain(fixture().dir / "peer.db");
  long rows = 0;
  for (auto _ : state) {
    rows = plain.fill();
    state.PauseTiming();
    plain.empty();
    state.ResumeTiming();
  }
  state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_SqliteInsertSameRows)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv) {
  quorvel::bench::PairRatioReporter reporter({{"BM_DropSubtreeIntoAnotherCatalog", "BM_SqliteInsertSameRows"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
