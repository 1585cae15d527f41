// Cataloging 10 000 small files (no filter knows them) into a new catalog:
// the cataloger against a plain program that lists the same folders, reads
// the same file information and inserts the same rows (record, values, asset
// reference, folder categories) with plain SQLite statements into a new
// catalog file the library made (its tables, indexes, foreign keys and
// fields, with the settings the library opens it with), in the same run.
// The earlier baseline, the same program on a small schema of only the
// columns it writes, is reported beside it. All report files per second.

#include <benchmark/benchmark.h>

#include "bench/support/pair_ratio.h"
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"

namespace {

// Three benchmarks share one tree of files, made on first use under a directory named after the
// process, and each pass writes into a newly made database. Making and closing the database stay
// outside the timed part; listing the folders, inserting the rows and committing them are inside
// it. A benchmark has to call fileTree before freshPath, because building the tree also makes the
// directory the databases go into. The reporter in main sets the library's run against each of the
// two plain ones, and a static object removes the directory when the process ends normally.
constexpr int kFiles = 10000;
// File i goes to folder i % 10, so each folder gets 1000 files: file 1234 becomes
// folder4/file1234.dat.
constexpr int kFolders = 10;
namespace fs = std::filesystem;

// The process ID keeps two runs at the same time out of each other's files.
const fs::path kBenchDir = fs::temp_directory_path() / ("qcore-cataloging-bench-" + std::to_string(getpid()));

// Its one object is defined after kBenchDir in the same file and so is destroyed before it: the
// path still exists when the destructor uses it. The error_code form of remove_all reports a
// failed removal through ec instead of throwing, which a destructor must not do.
struct RemoveBenchDir {
  ~RemoveBenchDir() {
    std::error_code ec;
    fs::remove_all(kBenchDir, ec);
  }
} removeBenchDir;

// The static local builds the tree on the first call and hands the same path to later ones. That
// first call has to come before a benchmark's loop, or writing 10000 files would count in its
// time.
const fs::path& fileTree() {
  static const fs::path root = [] {
    fs::path r = kBenchDir / "Files";
    for (int i = 0; i < kFiles; ++i) {
      fs::path folder = r / ("folder" + std::to_string(i % kFolders));
      fs::create_directories(folder);
      std::ofstream(folder / ("file" + std::to_string(i) + ".dat")) << "content " << i;
    }
    return r;
  }();
  return root;
}

// Gives a path in the bench directory with nothing left at it. The side files go too: SQLite would
// take a -wal or -journal file left from the last pass as belonging to the new database of the
// same name. Removing a file that does not exist is not an error here, so the first pass needs no
// special case.
std::string freshPath(const char* name) {
  fs::path p = kBenchDir / name;
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) fs::remove(p.string() + suffix);
  return p.string();
}

// The module and the session are set up once, outside the loop, and a pass only makes a catalog,
// fills it and releases it. The env is released before exitModule, in the reverse order of their
// making.
void BM_CatalogFilesLibrary(benchmark::State& state) {
  const fs::path& root = fileTree();
  CQuorvel::initModule();
  CQuorvelSession session;
  session.initialize(0, nullptr, "bench");
  CAppEnv* env = nullptr;
  session.getAppEnv("", &env, 0);
  for (auto _ : state) {
    state.PauseTiming();
    int32_t id = 0;
    if (!qcore::CatalogHub::instance().create(freshPath("library.ccf"), "bench", &id)) {
      state.SkipWithError("cannot create the catalog");
      break;
    }
    state.ResumeTiming();
    CCataloger cataloger(env, id);
    long made = cataloger.CatalogAssets(nullptr, {root.string()}, nullptr, nullptr, -1, 0, nullptr);
    // The count is of files, without the folders. A run that cataloged fewer has done less work
    // than the plain ones, so it is reported as an error and not as a good time.
    if (made != kFiles) state.SkipWithError("the cataloger did not catalog every file");
    state.PauseTiming();
    // The hub's hold on the catalog is given up before the next pass, whose freshPath removes the
    // file and makes another at the same path.
    qcore::CatalogHub::instance().release(id);
    state.ResumeTiming();
  }
  env->Release();
  CQuorvel::exitModule();
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// The earlier baseline: the same program on a small schema of only the
// columns it writes.
void BM_CatalogFilesPlainSqlite(benchmark::State& state) {
  const fs::path& root = fileTree();
  for (auto _ : state) {
    state.PauseTiming();
    std::string path = freshPath("plain.db");
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // The settings come first: foreign_keys has no effect inside a transaction, and the tables
    // must exist before the statements below can be prepared.
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
                 " PRAGMA synchronous = FULL;"
                 "CREATE TABLE AssetRecords(id INTEGER PRIMARY KEY, created INTEGER NOT NULL, modified INTEGER NOT NULL);"
                 "CREATE TABLE RecordValues(record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,"
                 " field_id INTEGER NOT NULL, value BLOB NOT NULL, PRIMARY KEY(record_id, field_id)) WITHOUT ROWID;"
                 "CREATE INDEX RecordValuesByField ON RecordValues(field_id, value, record_id);"
                 "CREATE TABLE AssetReferenceParts(record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,"
                 " part INTEGER NOT NULL, data BLOB NOT NULL, PRIMARY KEY(record_id, part)) WITHOUT ROWID;"
                 "CREATE INDEX ReferencePartsByData ON AssetReferenceParts(data);"
                 "CREATE TABLE Categories(id INTEGER PRIMARY KEY, name TEXT NOT NULL, directory TEXT NOT NULL);"
                 "CREATE TABLE RecordCategoryRelations(record_id INTEGER NOT NULL REFERENCES AssetRecords(id) ON DELETE CASCADE,"
                 " category_id INTEGER NOT NULL REFERENCES Categories(id) ON DELETE CASCADE,"
                 " PRIMARY KEY(record_id, category_id)) WITHOUT ROWID;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *addRecord, *addValue, *addRef, *addCategory, *relate;
    // ?1 stands twice, so one bound time fills both columns.
    sqlite3_prepare_v2(db, "INSERT INTO AssetRecords(created, modified) VALUES(?1, ?1)", -1, &addRecord, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordValues(record_id, field_id, value) VALUES(?, ?, ?)", -1, &addValue, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO AssetReferenceParts(record_id, part, data) VALUES(?, 0, ?)", -1, &addRef, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Categories(name, directory) VALUES(?, ?)", -1, &addCategory, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordCategoryRelations(record_id, category_id) VALUES(?, ?)", -1, &relate, nullptr);
    state.ResumeTiming();

    // A reset makes the statement ready to run again but keeps its bindings, so the callers bind
    // each parameter anew for each row.
    auto run = [](sqlite3_stmt* s) {
      sqlite3_step(s);
      sqlite3_reset(s);
    };
    auto text = [&](int64_t rec, int field, const std::string& v) {
      sqlite3_bind_int64(addValue, 1, rec);
      sqlite3_bind_int(addValue, 2, field);
      sqlite3_bind_text(addValue, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      run(addValue);
    };
    auto number = [&](int64_t rec, int field, double v) {
      sqlite3_bind_int64(addValue, 1, rec);
      sqlite3_bind_int(addValue, 2, field);
      sqlite3_bind_double(addValue, 3, v);
      run(addValue);
    };
    // One transaction holds the whole pass: 10 categories and, for each of 10000 files, a record,
    // five values, a reference and a relation, 80010 inserts. With synchronous = FULL, committing
    // each on its own would sync the log that many times and measure little else.
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    std::map<std::string, int64_t> categories;
    int64_t now = std::time(nullptr);
    for (const auto& folder : fs::directory_iterator(root)) {
      std::string dir = folder.path().string();
      // filename() returns a temporary path that is gone at the end of this statement, before the
      // insert runs, so SQLite has to take its own copy (SQLITE_TRANSIENT).
      sqlite3_bind_text(addCategory, 1, folder.path().filename().c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(addCategory, 2, dir.c_str(), -1, SQLITE_TRANSIENT);
      run(addCategory);
      int64_t category = sqlite3_last_insert_rowid(db);
      for (const auto& file : fs::directory_iterator(folder.path())) {
        std::string p = file.path().string();
        // Zeroed first, so that a failed stat gives size and time 0 and not leftover bytes.
        struct stat st {};
        ::stat(p.c_str(), &st);
        sqlite3_bind_int64(addRecord, 1, now);
        run(addRecord);
        // Read straight after the record's insert. The rows below need this ID, and with foreign
        // keys on the record has to exist before them.
        int64_t rec = sqlite3_last_insert_rowid(db);
        text(rec, 1, file.path().filename().string());
        number(rec, 2, static_cast<double>(st.st_size));
        number(rec, 3, static_cast<double>(st.st_mtime));
        text(rec, 4, dir);
        number(rec, 5, static_cast<double>(now));
        sqlite3_bind_int64(addRef, 1, rec);
        sqlite3_bind_blob(addRef, 2, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        run(addRef);
        sqlite3_bind_int64(relate, 1, rec);
        sqlite3_bind_int64(relate, 2, category);
        run(relate);
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    // The commit is timed, the closing is not: closing the last connection to a WAL database also
    // runs a checkpoint.
    state.PauseTiming();
    for (sqlite3_stmt* s : {addRecord, addValue, addRef, addCategory, relate}) sqlite3_finalize(s);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// The same rows, written by a plain program into a new catalog file: the
// record, its name, size, modification date, folder and cataloging date,
// its asset reference, and its folder category (below the category of the
// folder the run was given).
void BM_CatalogFilesPlainSqliteCatalog(benchmark::State& state) {
  const fs::path& root = fileTree();
  for (auto _ : state) {
    state.PauseTiming();
    const std::string path = freshPath("plain.ccf");
    int fields[5] = {};
    {
      // The library's catalog lives only in this block. It has to be closed before SQLite opens
      // the same file below with exclusive locking.
      std::unique_ptr<qcore::Catalog> made;
      // The fields are ensured only once the catalog exists, and byUid below relies on them: its
      // result is used without a check.
      if (!qcore::Catalog::create(path, "bench", &made) || !qcore::catEnsureFileFields(*made)) {
        state.SkipWithError("cannot create the catalog");
        break;
      }
      // The order matters: fields[0] to fields[4] are used by position below, as name, size,
      // modification date, folder and cataloging date.
      const GUID uids[5] = {qcore::kFieldRecordName, qcore::kFieldFileSize, qcore::kFieldFileModified,
                            qcore::kFieldFolderPath, qcore::kFieldCatalogedDate};
      for (int i = 0; i < 5; ++i) fields[i] = made->fields().byUid(qcore::TableKind::Records, uids[i])->shortId;
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    // Apart from the WAL mode, which the file itself keeps, these settings belong to the
    // connection, so the library's opening of the file does not carry them over.
    sqlite3_exec(db,
                 "PRAGMA locking_mode = EXCLUSIVE; PRAGMA journal_mode = WAL; PRAGMA foreign_keys = ON;"
                 " PRAGMA synchronous = FULL;",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *addRecord, *addValue, *addRef, *addCategory, *relate;
    sqlite3_prepare_v2(db, "INSERT INTO AssetRecords(created, modified) VALUES(?1, ?1)", -1, &addRecord, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordValues(record_id, field_id, value) VALUES(?, ?, ?)", -1, &addValue, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO AssetReferenceParts(record_id, part, storage_uid, level, name, data)"
                       " VALUES(?, 0, ?, 0, ?, ?)", -1, &addRef, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Categories(parent_id, name, flags, kind, volume, directory, position)"
                       " VALUES(?, ?, 16, 2, '/', ?, ?)", -1, &addCategory, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO RecordCategoryRelations(record_id, category_id) VALUES(?, ?)", -1, &relate, nullptr);
    const auto storage = qcore::guidToBytes(qcore::kNativeFileStorage);
    state.ResumeTiming();

    auto run = [](sqlite3_stmt* s) {
      sqlite3_step(s);
      sqlite3_reset(s);
    };
    auto text = [&](int64_t rec, int field, const std::string& v) {
      sqlite3_bind_int64(addValue, 1, rec);
      sqlite3_bind_int(addValue, 2, field);
      sqlite3_bind_text(addValue, 3, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
      run(addValue);
    };
    auto number = [&](int64_t rec, int field, int64_t v) {
      sqlite3_bind_int64(addValue, 1, rec);
      sqlite3_bind_int(addValue, 2, field);
      sqlite3_bind_int64(addValue, 3, v);
      run(addValue);
    };
    // A parent of 0 stands for no parent and is bound as NULL, since no category row has the ID 0
    // for the foreign key to find. Returns the new category's ID, which the folders and the files'
    // relations then refer to.
    auto category = [&](int64_t parent, const fs::path& folder, int position) {
      if (parent) sqlite3_bind_int64(addCategory, 1, parent);
      else sqlite3_bind_null(addCategory, 1);
      sqlite3_bind_text(addCategory, 2, folder.filename().c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(addCategory, 3, folder.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_int(addCategory, 4, position);
      run(addCategory);
      return sqlite3_last_insert_rowid(db);
    };
    sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    const int64_t now = std::time(nullptr);
    // The root's category is written first, as the folders' rows refer to it. That makes 11
    // categories here against 10 on the small schema.
    const int64_t top = category(0, root, 1);
    int position = 0;
    for (const auto& folder : fs::directory_iterator(root)) {
      const std::string dir = folder.path().string();
      // Positions count from 1 in the order the directory is listed, which the file system
      // decides.
      const int64_t folderCategory = category(top, folder.path(), ++position);
      for (const auto& file : fs::directory_iterator(folder.path())) {
        const std::string p = file.path().string();
        const std::string name = file.path().filename().string();
        struct stat st {};
        ::stat(p.c_str(), &st);
        sqlite3_bind_int64(addRecord, 1, now);
        run(addRecord);
        const int64_t rec = sqlite3_last_insert_rowid(db);
        sqlite3_bind_int64(addRef, 1, rec);
        // SQLITE_STATIC makes no copy. It holds here because storage is not changed and outlives
        // the statement, which is finalized before the pass ends.
        sqlite3_bind_blob(addRef, 2, storage.data(), static_cast<int>(storage.size()), SQLITE_STATIC);
        sqlite3_bind_text(addRef, 3, name.data(), static_cast<int>(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(addRef, 4, p.data(), static_cast<int>(p.size()), SQLITE_TRANSIENT);
        run(addRef);
        text(rec, fields[0], name);
        number(rec, fields[1], st.st_size);
        number(rec, fields[2], st.st_mtime);
        text(rec, fields[3], dir);
        number(rec, fields[4], now);
        sqlite3_bind_int64(relate, 1, rec);
        sqlite3_bind_int64(relate, 2, folderCategory);
        run(relate);
      }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    state.PauseTiming();
    for (sqlite3_stmt* s : {addRecord, addValue, addRef, addCategory, relate}) sqlite3_finalize(s);
    sqlite3_close(db);
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kFiles);
}

// The number of passes is fixed at three, since each one writes a whole catalog of 10000 files and
// needs a new database made for it.
BENCHMARK(BM_CatalogFilesLibrary)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatalogFilesPlainSqliteCatalog)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_CatalogFilesPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  // The names are those of the benchmark functions above, so renaming a function means changing it
  // here too.
  quorvel::bench::PairRatioReporter reporter({{"BM_CatalogFilesLibrary", "BM_CatalogFilesPlainSqliteCatalog"},
                                                {"BM_CatalogFilesLibrary", "BM_CatalogFilesPlainSqlite"}});
  return quorvel::bench::runBenchmarks(argc, argv, reporter);
}
