// A catalog on a PostgreSQL server against the same catalog in a local file,
// in the same run: adding 10 000 records with five fields, a field query, the
// name sort, assigning categories and opening a collection. The server is a
// private cluster of this program on a Unix socket; the ratios of server to
// file come at the end. Adding records is also set against plain libpq
// sending the same statements, prepared once, in one transaction into a
// catalog of the same schema (BM_AddRecords/2); run with
// --benchmark_repetitions=5 for the ratio of the medians.

#include <benchmark/benchmark.h>
#include <libpq-fe.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/guid_text.h"
#include "platform/qcore/pg/pg_connection.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/record_table.h"
#include "platform/qcore/query.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/test_env.h"

namespace {

// Each benchmark takes a number that picks its backend: 0 for a file, 1 for the server and, for
// adding records only, 2 for plain libpq. Adding records makes a fresh catalog in each pass, while
// the query, sort, category and collection runs share one filled catalog per backend, kept by
// filledCatalog. Both kinds go through the catalog hub, so the same code drives file and server.
// RatioReporter gathers the times by function and argument and prints the ratios at the end, after
// which main closes the catalogs before it stops the server.
constexpr int kRecords = 10000;
namespace fs = std::filesystem;
using qcore::Status;

// Ends the whole program on a failed status, so that no time is reported for work that was not
// done.
void must(const Status& st) {
  if (st) return;
  std::fprintf(stderr, "%s\n", st.message().c_str());
  std::abort();
}

// The server of the run: its cluster, and a store logged in as its administrator.
qcore::PgServerStore* server() {
  // Set up on the first call and kept for the run, so benchmarks on files alone do not wait for
  // it. The cluster's superuser is used only to set the store up; the work is then done as
  // bench_admin, the login the plain libpq run uses too.
  static std::unique_ptr<qcore::PgServerStore> store = [] {
    std::string why;
    quorvel::test::PgCluster* cluster = quorvel::test::PgCluster::shared(&why);
    if (!cluster) {
      std::fprintf(stderr, "no PostgreSQL server: %s\n", why.c_str());
      std::exit(1);
    }
    qcore::PgServerSettings settings{cluster->socketDir(), cluster->port(), "postgres", "disable"};
    const qcore::PgLogin owner{cluster->superuser(), cluster->superPassword(), "bench"};
    must(qcore::PgServerStore::setUp(settings, owner, "bench_admin", "bench pass"));
    auto s = std::make_unique<qcore::PgServerStore>(settings);
    must(s->login("bench_admin", "bench pass", nullptr));
    return s;
  }();
  return store.get();
}

// A fresh catalog of the backend (0: a file, 1: the server), open in the hub.
int32_t freshCatalog(int backend) {
  // One counter serves both backends, so a name is not used twice in a run, neither for a file nor
  // on the server.
  static int made = 0;
  const std::string name = "bench " + std::to_string(++made);
  int32_t id = 0;
  if (backend == 0) {
    const fs::path dir = quorvel::test::testRoot() / "files";
    fs::create_directories(dir);
    must(qcore::CatalogHub::instance().create((dir / (name + ".ccf")).string(), name, &id));
  } else {
    must(server()->createCatalog(name, nullptr));
    must(server()->openCatalog(name, &id));
  }
  return id;
}

// What the later benchmarks need to find their way in a filled catalog: its ID in the hub, the
// short IDs of its five fields in the order addRecords writes them, and an empty category to
// assign.
struct Filled {
  int32_t id = 0;
  int32_t fields[5] = {};
  int32_t category = 0;
};

// Fills the catalog in one batch; a failed step ends it and the program. The five fields have to
// be text, integer, real, boolean and date, in this order.
void addRecords(qcore::Catalog& c, const int32_t* fields) {
  must(c.batch([&]() -> Status {
    for (int i = 0; i < kRecords; ++i) {
      int32_t r = 0;
      QCORE_TRY(c.records().create(&r));
      // 7919 shares no factor with 10000, so the names are a permutation: each number from 0 to
      // 9999 comes once, but out of order, which leaves the name sort real work. Record 1 is named
      // "Record 7919", record 2 "Record 5838" (15838 % 10000).
      const qcore::FieldAssignment values[5] = {
          {fields[0], std::string("Record ") + std::to_string((i * 7919) % kRecords)},
          {fields[1], int32_t{i}},
          {fields[2], double(i) / 3},
          {fields[3], i % 2 == 0},
          {fields[4], qcore::DateValue{static_cast<uint32_t>(1000000 + i)}}};
      QCORE_TRY(c.records().setValues(qcore::TableKind::Records, r, values));
    }
    return Status::ok();
  }));
}

Filled filledCatalog(int backend) {
  static std::map<int, Filled> done;
  // The first benchmark to ask for a backend pays for the filling, before its own loop starts; the
  // others get the stored IDs. What a benchmark changes in this catalog it therefore has to undo.
  if (done.contains(backend)) return done[backend];
  Filled f;
  f.id = freshCatalog(backend);
  qcore::Catalog& c = *qcore::CatalogHub::instance().catalog(f.id);
  const qcore::FieldType types[5] = {qcore::FieldType::Text, qcore::FieldType::Integer, qcore::FieldType::Real,
                                     qcore::FieldType::Boolean, qcore::FieldType::Date};
  for (int i = 0; i < 5; ++i) {
    qcore::NewField nf{qcore::guidCreate(), types[i], "F" + std::to_string(i)};
    must(c.fields().add(qcore::TableKind::Records, nf, &f.fields[i]));
  }
  // The text field made in the loop stays without values: slot 0 now points to the record name
  // field, so that BM_NameSort has names to sort by.
  f.fields[0] = c.fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
  addRecords(c, f.fields);
  must(c.categories().create(0, "Chosen", 0, &f.category));
  done[backend] = f;
  return f;
}

// Called with the clock stopped, it starts the clock for its own transaction and returns with it
// stopped again.
void addRecordsPlain(benchmark::State& state);

// The fields the records are given: the record name and four of other kinds.
void addFields(qcore::Catalog& c, int32_t* fields) {
  fields[0] = c.fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
  const qcore::FieldType types[4] = {qcore::FieldType::Integer, qcore::FieldType::Real, qcore::FieldType::Boolean,
                                     qcore::FieldType::Date};
  for (int i = 0; i < 4; ++i) {
    qcore::NewField nf{qcore::guidCreate(), types[i], "F" + std::to_string(i)};
    must(c.fields().add(qcore::TableKind::Records, nf, &fields[i + 1]));
  }
}

// Each pass writes into an empty catalog, so a later pass does not meet the larger tables and
// indexes of an earlier one. Making the catalog and its fields is not timed.
void BM_AddRecords(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    if (state.range(0) == 2) {
      addRecordsPlain(state);
      // The loop has to go on with the clock running, as the other branch leaves it.
      state.ResumeTiming();
      continue;
    }
    const int32_t id = freshCatalog(static_cast<int>(state.range(0)));
    qcore::Catalog& c = *qcore::CatalogHub::instance().catalog(id);
    int32_t fields[5] = {};
    addFields(c, fields);
    state.ResumeTiming();
    addRecords(c, fields);
  }
  state.SetItemsProcessed(state.iterations() * kRecords);
}

// The peer: its own connection as the same login, in the schema of a fresh
// server catalog, the statements the library sends for a record and its
// values, prepared once and run one by one in one transaction.
void addRecordsPlain(benchmark::State& state) {
  const int32_t id = freshCatalog(1);
  qcore::Catalog& c = *qcore::CatalogHub::instance().catalog(id);
  int32_t fields[5] = {};
  addFields(c, fields);
  std::string schema;
  {
    // The library's own connection tells which schema the new catalog lives in. The cast gives
    // null if the catalog is not on a server; libpq reports a null result as an error and clears
    // it without harm.
    auto* pg = dynamic_cast<qcore::PgConnection*>(&c.db());
    PGresult* r = pg ? PQexec(pg->handle(), "SELECT current_schema()") : nullptr;
    if (PQresultStatus(r) == PGRES_TUPLES_OK) schema = PQgetvalue(r, 0, 0);
    PQclear(r);
  }
  quorvel::test::PgCluster* cluster = quorvel::test::PgCluster::shared(nullptr);
  const std::string port = std::to_string(cluster->port());
  const char* keys[] = {"host", "port", "dbname", "user", "password", nullptr};
  const char* values[] = {cluster->socketDir().c_str(), port.c_str(), "postgres", "bench_admin", "bench pass", nullptr};
  PGconn* conn = PQconnectdbParams(keys, values, 0);
  // Takes over the result and clears it in each case, so a caller must copy what it needs from it
  // first.
  auto ok = [&](PGresult* r) {
    const bool good = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
    if (!good) std::fprintf(stderr, "the plain statements failed: %s\n", PQerrorMessage(conn));
    PQclear(r);
    if (!good) std::abort();
  };
  // SET takes no parameters, so the schema's name goes into the text itself and has to be quoted
  // as an identifier.
  char* quoted = PQescapeIdentifier(conn, schema.c_str(), schema.size());
  ok(PQexec(conn, (std::string("SET search_path TO ") + quoted).c_str()));
  PQfreemem(quoted);
  // Each record is new and gets each field once, so the conflict branch is not taken; it is there
  // to give the server the same statement to run.
  const std::string upsert =
      " ON CONFLICT(record_id, field_id) DO UPDATE SET value_int = excluded.value_int, value_real ="
      " excluded.value_real, value_text = excluded.value_text, value_blob = excluded.value_blob,"
      " sort_key = excluded.sort_key";
  ok(PQprepare(conn, "record", "INSERT INTO AssetRecords(created, modified) VALUES($1, $1) RETURNING id", 0, nullptr));
  ok(PQprepare(conn, "text",
               ("INSERT INTO RecordValues(record_id, field_id, value_text, sort_key) VALUES($1, $2, $3, $4)" + upsert)
                   .c_str(),
               0, nullptr));
  ok(PQprepare(conn, "int", ("INSERT INTO RecordValues(record_id, field_id, value_int) VALUES($1, $2, $3)" + upsert).c_str(),
               0, nullptr));
  ok(PQprepare(conn, "real", ("INSERT INTO RecordValues(record_id, field_id, value_real) VALUES($1, $2, $3)" + upsert).c_str(),
               0, nullptr));
  // Names and sort keys are made before the clock starts, so the plain time holds the statements
  // and the little text made for their arguments, but not the making of the keys.
  std::vector<std::string> names(kRecords);
  std::vector<std::vector<uint8_t>> sortKeys(kRecords);
  for (int i = 0; i < kRecords; ++i) {
    names[i] = std::string("Record ") + std::to_string((i * 7919) % kRecords);
    sortKeys[i] = qcore::textSortKey(names[i]);
  }
  state.ResumeTiming();
  ok(PQexec(conn, "BEGIN"));
  const std::string created = std::to_string(1700000000);
  for (int i = 0; i < kRecords; ++i) {
    const char* recordArgs[] = {created.c_str()};
    PGresult* r = PQexecPrepared(conn, "record", 1, recordArgs, nullptr, nullptr, 0);
    // Copied out before ok clears the result. The empty string of a failed insert is not used, as
    // ok then aborts.
    const std::string rec = PQresultStatus(r) == PGRES_TUPLES_OK ? PQgetvalue(r, 0, 0) : "";
    ok(r);
    const std::string f[5] = {std::to_string(fields[0]), std::to_string(fields[1]), std::to_string(fields[2]),
                              std::to_string(fields[3]), std::to_string(fields[4])};
    const char* text[] = {rec.c_str(), f[0].c_str(), names[i].c_str(), reinterpret_cast<const char*>(sortKeys[i].data())};
    // Only the sort key is sent as binary (format 1), where the length counts: its bytes may
    // include a zero, which would end a text argument early.
    const int lengths[] = {0, 0, 0, static_cast<int>(sortKeys[i].size())};
    const int formats[] = {0, 0, 0, 1};
    ok(PQexecPrepared(conn, "text", 4, text, lengths, formats, 0));
    const std::string v1 = std::to_string(i), v2 = std::to_string(double(i) / 3), v3 = i % 2 == 0 ? "1" : "0",
                      v4 = std::to_string(1000000 + i);
    // The boolean and the date go through the integer statement, so three statements serve five
    // kinds of value. For i = 3 the four are 3, 1.000000, 0 and 1000003.
    const std::pair<const char*, const std::string*> rest[4] = {{"int", &v1}, {"real", &v2}, {"int", &v3}, {"int", &v4}};
    for (int k = 0; k < 4; ++k) {
      const char* args[] = {rec.c_str(), f[k + 1].c_str(), rest[k].second->c_str()};
      ok(PQexecPrepared(conn, rest[k].first, 3, args, nullptr, nullptr, 0));
    }
  }
  ok(PQexec(conn, "COMMIT"));
  state.PauseTiming();
  PQfinish(conn);
}

void BM_FieldQuery(benchmark::State& state) {
  const Filled f = filledCatalog(static_cast<int>(state.range(0)));
  qcore::Catalog& c = *qcore::CatalogHub::instance().catalog(f.id);
  qcore::Query q;
  // The second field holds i, so below 10000 / 10 there are 1000 matching records, i from 0 to
  // 999. The counter lets a reader see that both backends found the same number.
  q.addField(qcore::Connector::And, f.fields[1], qcore::Operator::Less, int32_t{kRecords / 10});
  std::vector<int32_t> ids;
  for (auto _ : state) must(qcore::qcRunQuery(c, q, &ids));
  state.counters["found"] = static_cast<double>(ids.size());
}

// A collection of the catalog with all its records.
CSuperCollection* collectionOf(int32_t id) {
  auto* collection = new CSuperCollection(nullptr);
  must(collection->addCatalogByID(id));
  must(collection->findAllRecords());
  return collection;
}

// The collection is opened once before the loop, so only the sorting is timed; each pass sorts the
// same collection again.
void BM_NameSort(benchmark::State& state) {
  const Filled f = filledCatalog(static_cast<int>(state.range(0)));
  CSuperCollection* collection = collectionOf(f.id);
  for (auto _ : state) must(collection->sortByField(qcore::kFieldRecordName, true, nullptr, nullptr));
  collection->Release();
}

void BM_AssignCategory(benchmark::State& state) {
  const Filled f = filledCatalog(static_cast<int>(state.range(0)));
  qcore::Catalog& c = *qcore::CatalogHub::instance().catalog(f.id);
  const std::vector<int32_t> all = c.records().all();
  for (auto _ : state) {
    must(c.batch([&]() -> Status {
      for (size_t i = 0; i < 1000; ++i) QCORE_TRY(c.categories().assign(all[i], f.category));
      return Status::ok();
    }));
    state.PauseTiming();
    // Taken back with the clock stopped, so that the next pass assigns 1000 new relations again
    // and the shared catalog ends as it was.
    must(c.batch([&]() -> Status {
      for (size_t i = 0; i < 1000; ++i) QCORE_TRY(c.categories().unassign(all[i], f.category));
      return Status::ok();
    }));
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// Times the whole life of a collection: making it, adding the catalog, finding all its records and
// releasing it.
void BM_OpenCollection(benchmark::State& state) {
  const Filled f = filledCatalog(static_cast<int>(state.range(0)));
  for (auto _ : state) collectionOf(f.id)->Release();
}

// Keeps the real times (the medians, with repetitions) and gives the
// server's against the file's, and the server's adds against plain libpq's.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      // Errors are left out, and of the aggregates only the median is kept.
      if (r.error_occurred || (r.run_type == Run::RT_Aggregate && r.aggregate_name != "median")) continue;
      // With repetitions the single runs are passed over, or the last of them could stand in for
      // the median.
      if (r.run_type == Run::RT_Iteration && r.repetitions > 1) continue;
      times_[r.run_name.function_name][r.run_name.args] = r.GetAdjustedRealTime();
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    for (auto& [name, by] : times_) {
      // by["0"] adds a 0 when the file run was filtered out or failed, and the test then skips the
      // ratio instead of dividing by zero.
      if (by.contains("1") && by["0"] > 0) std::printf("%-24s server / file: %.2f\n", name.c_str(), by["1"] / by["0"]);
      if (by.contains("1") && by.contains("2") && by["2"] > 0)
        std::printf("%-24s server / plain libpq: %.2f\n", name.c_str(), by["1"] / by["2"]);
    }
  }

 private:
  std::map<std::string, std::map<std::string, double>> times_;
};

// Only adding records has the third argument, for plain libpq. Its passes are fixed at two because
// each one makes and fills a catalog.
BENCHMARK(BM_AddRecords)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_FieldQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NameSort)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AssignCategory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCollection)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  quorvel::test::setUpEnvironment();
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  // The order matters: open server catalogs hold connections, so they are closed while the server
  // still runs, and the test directory goes last, when nothing uses its files.
  qcore::CatalogHub::instance().closeAll();
  quorvel::test::PgCluster::stopShared();
  std::error_code ec;
  fs::remove_all(quorvel::test::testRoot(), ec);
  return 0;
}
