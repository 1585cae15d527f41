// The core natives as a plug-in reaches them: a VM of this program's own
// (-Xcheck:jni), the client's natives registered in it, and a JUnit suite
// (core/) that starts the core module from Java and opens a catalog made here
// (every field type, a category tree, 1 000 records). Afterwards the catalog
// file itself, read with SQLite, must hold what Java wrote, equal what Java
// read, and the backup Java made must pass SQLite's integrity check with the
// same records.

#include <gtest/gtest.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <sqlite3.h>
#include <strings.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "application/java/native_table.h"
#include "platform/media/media_engine.h"
#include "platform/orvik/data_stream.h"
#include "platform/orvik/java_bridge.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/catalog_model.h"
#include "platform/qcore/asset_actions.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/cataloger_manager.h"
#include "platform/qcore/picture_ops.h"
#include "platform/orvik/memory.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/thread_action.h"
#include "application/java/natives/core_natives.h"
#include "platform/orvik/component_registry.h"
#include "platform/qcore/permission_model.h"
#include "platform/qcore/user_store.h"
#include "platform/qcore/qcore_module.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/win32/fonts/font_alias.h"
#include "platform/qcore/pg/pg_server_store.h"
#include "platform/qcore/preference_sets.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/server.h"
#include "platform/qcore/server_store.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/multi_catalog_collection.h"
#include "platform/qcore/data_stream_object.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "tests/support/corpus.h"
#include "tests/support/jpeg_writer.h"
#include "platform/qcore/standard_fields.h"
#include "tests/support/pg_cluster.h"
#include "tests/support/test_env.h"
#include "tests/support/xvfb.h"
#include "tests/application/java/java_suite.h"

// Last, with the macros the code below spells otherwise taken back.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#undef Status
#undef None

namespace fs = std::filesystem;

namespace {

constexpr GUID field(unsigned char n) { return {0xC0FFEE00u | n, 0x7373, 0x4242, {1, 2, 3, 4, 5, 6, 7, 8}}; }

std::string readFile(const fs::path& p) {
  std::ifstream in(p);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The test catalog: the values of record n follow from n.
std::string makeCatalog(const std::string& path) {
  std::unique_ptr<qcore::Catalog> c;
  if (auto st = qcore::Catalog::create(path, "Core Natives", &c); !st) return st.message();
  using qcore::FieldType;
  int32_t list = 0;
  std::vector<int32_t> entries(5);
  auto made = c->batch([&]() -> qcore::Status {
    QCORE_TRY(c->stringLists().create("Keywords", &list));
    for (int i = 0; i < 5; ++i) QCORE_TRY(c->stringLists().addEntry(list, "k" + std::to_string(i), &entries[i]));
    return qcore::Status::ok();
  });
  if (!made) return made.message();
  struct Def {
    const char* name;
    FieldType type;
    int32_t id = 0;
  } defs[] = {{"Approved", FieldType::Boolean}, {"Count", FieldType::Integer}, {"Rating", FieldType::Real},
              {"Taken", FieldType::Date},       {"Blob", FieldType::Binary},   {"Keyword", FieldType::StringList}};
  for (size_t i = 0; i < std::size(defs); ++i) {
    qcore::NewField f;
    f.uid = field(static_cast<unsigned char>(i + 1));
    f.type = defs[i].type;
    f.name = defs[i].name;
    f.stringList = defs[i].type == FieldType::StringList ? list : 0;
    if (auto st = c->fields().add(qcore::TableKind::Records, f, &defs[i].id); !st) return st.message();
  }
  const auto id = [&](const GUID& uid) { return c->fields().byUid(qcore::TableKind::Records, uid)->shortId; };
  const int32_t name = id(qcore::kFieldRecordName), thumb = id(qcore::kFieldThumbnail), sound = id(qcore::kFieldSound);
  auto st = c->batch([&]() -> qcore::Status {
    int32_t places = 0, alps = 0, coast = 0, people = 0;
    QCORE_TRY(c->categories().create(0, "Places", 0, &places));
    QCORE_TRY(c->categories().create(places, "Alps", 0, &alps));
    QCORE_TRY(c->categories().create(places, "Coast", 0, &coast));
    QCORE_TRY(c->categories().create(0, "People", 0, &people));
    for (int n = 0; n < 1000; ++n) {
      int32_t r = 0;
      QCORE_TRY(c->records().create(&r));
      std::vector<qcore::FieldAssignment> values = {
          {name, std::string("Asset ") + std::to_string(n)},
          {defs[0].id, n % 2 == 0},
          {defs[1].id, int32_t(n * 7 - 3500)},
          {defs[2].id, n / 8.0},
          {defs[3].id, qcore::DateValue{uint32_t(1700000000u + n)}},
          {defs[4].id, qcore::Bytes{uint8_t(n & 255), uint8_t(n >> 8), 0xFF}},
          {defs[5].id, qcore::ListEntry{entries[n % 5]}},
          {thumb, qcore::Bytes{0x89, 'P', 'N', 'G', uint8_t(n)}}};
      if (n % 10 == 0) values.push_back({sound, qcore::Bytes{uint8_t(n / 10)}});
      QCORE_TRY(c->records().setValues(qcore::TableKind::Records, r, values));
      if (n % 3 == 0) QCORE_TRY(c->categories().assign(r, alps));
      if (n % 3 == 1) QCORE_TRY(c->categories().assign(r, people));
    }
    return qcore::Status::ok();
  });
  return st.message();
}

// SQLite on a catalog file, read only.
class Db {
 public:
  explicit Db(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READONLY, nullptr); }
  ~Db() { sqlite3_close(db_); }
  // Each row's columns as text (blobs in hex, reals as %.17g).
  std::vector<std::vector<std::string>> rows(const std::string& sql) const {
    std::vector<std::vector<std::string>> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db_);
      return out;
    }
    while (sqlite3_step(s) == SQLITE_ROW) {
      std::vector<std::string> row;
      for (int i = 0; i < sqlite3_column_count(s); ++i) row.push_back(text(s, i));
      out.push_back(std::move(row));
    }
    sqlite3_finalize(s);
    return out;
  }
  std::string one(const std::string& sql) const {
    auto r = rows(sql);
    return r.empty() || r[0].empty() ? std::string("<none>") : r[0][0];
  }

 private:
  static std::string text(sqlite3_stmt* s, int i) {
    switch (sqlite3_column_type(s, i)) {
      case SQLITE_INTEGER:
        return std::to_string(sqlite3_column_int64(s, i));
      case SQLITE_FLOAT: {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", sqlite3_column_double(s, i));
        return buf;
      }
      case SQLITE_BLOB: {
        std::string hex;
        const auto* p = static_cast<const uint8_t*>(sqlite3_column_blob(s, i));
        char b[3];
        for (int k = 0; k < sqlite3_column_bytes(s, i); ++k) {
          std::snprintf(b, sizeof b, "%02X", p[k]);
          hex += b;
        }
        return hex;
      }
      case SQLITE_NULL:
        return "<null>";
      default:
        return reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    }
  }
  sqlite3* db_ = nullptr;
};

// The values of the records' defined fields: (record ID, field name) → text,
// in the form Java writes them (reals as numbers to compare, not as text).
using Values = std::map<std::pair<std::string, std::string>, std::string>;

Values catalogValues(const Db& db) {
  Values out;
  for (auto& row : db.rows("SELECT v.record_id, n.name, d.type, v.value FROM RecordValues v "
                           "JOIN FieldDefinitions d ON d.short_id = v.field_id "
                           "JOIN FieldNames n ON n.short_id = v.field_id AND n.language = 0"))
    out[{row[0], row[1]}] = row[3];
  return out;
}

Values javaValues(const fs::path& file) {
  Values out;
  std::istringstream in(readFile(file));
  for (std::string line; std::getline(in, line);) {
    const size_t a = line.find('\t'), b = line.find('\t', a + 1);
    if (a == std::string::npos || b == std::string::npos) continue;
    out[{line.substr(0, a), line.substr(a + 1, b - a - 1)}] = line.substr(b + 1);
  }
  return out;
}

// Equal, a real compared as the number both sides give.
bool sameValue(const std::string& java, const std::string& stored) {
  if (java == stored) return true;
  char* e1 = nullptr;
  char* e2 = nullptr;
  const double x = std::strtod(java.c_str(), &e1), y = std::strtod(stored.c_str(), &e2);
  return !java.empty() && !*e1 && !*e2 && x == y;
}

std::map<std::string, std::string> facts(const fs::path& file) {
  std::map<std::string, std::string> out;
  std::istringstream in(readFile(file));
  for (std::string line; std::getline(in, line);)
    if (size_t t = line.find('\t'); t != std::string::npos) out[line.substr(0, t)] = line.substr(t + 1);
  return out;
}

JNIEnv* g_env = nullptr;

// One VM for the program (-Xcheck:jni) with the client's natives registered.
bool startVM() {
  const bool started =
      javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR);
  g_env = javasuite::env();
  return started;
}

void setProperty(const std::string& key, const std::string& value) { javasuite::setProperty(key, value); }

// Runs one JUnit class in the VM; the VM's own complaints (-Xcheck:jni) go
// to a file meanwhile, whose text comes back in *vmText. The summary.
std::string runJUnit(const std::string& className, const fs::path& vmLog, std::string* vmText) {
  return javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner", className, vmLog, vmText);
}

TEST(CoreNativesTest, AJavaPlugInReadsAndWritesTheCatalogThatSQLiteSees) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  const fs::path dir = quorvel::test::freshDir("core-natives");
  const std::string catalog = (dir / "core.ccf").string();
  ASSERT_EQ(makeCatalog(catalog), "");
  Values before;
  {
    Db db(catalog);
    before = catalogValues(db);
  }
  ASSERT_EQ(before.size(), 1000u * 8 + 100) << "eight values a record, and a sound for every tenth";

  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(startVM()) << "the Java VM did not start with the client's natives";
  setProperty("com.orvik.quorvel.test.catalog", catalog);
  setProperty("com.orvik.quorvel.test.out", dir.string());

  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CoreNativesTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 11 passed 11 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;

  // What Java read is what the file held (the categories, which have no
  // stored value, aside).
  Values read = javaValues(dir / "read.tsv");
  size_t categoryLines = 0;
  for (auto it = read.begin(); it != read.end();)
    if (it->first.second == "$Categories") {
      ++categoryLines;
      it = read.erase(it);
    } else {
      ++it;
    }
  EXPECT_EQ(categoryLines, 667u) << "two records of three are in a category";
  EXPECT_EQ(read.size(), before.size());
  for (const auto& [key, stored] : before) {
    auto it = read.find(key);
    ASSERT_NE(it, read.end()) << key.first << " " << key.second;
    EXPECT_TRUE(sameValue(it->second, stored)) << key.first << " " << key.second << ": " << it->second << " / " << stored;
  }

  // What Java wrote is in the file, read anew.
  Db db(catalog);
  const Values after = catalogValues(db);
  const Values written = javaValues(dir / "written.tsv");
  ASSERT_EQ(written.size(), 70u);
  for (const auto& [key, value] : written) {
    // The rating field was renamed after it was written.
    const auto stored = after.find({key.first, key.second == "Rating" ? "Score" : key.second});
    ASSERT_NE(stored, after.end()) << key.first << " " << key.second;
    EXPECT_TRUE(sameValue(value, stored->second)) << key.first << " " << key.second << ": " << value << " / " << stored->second;
  }
  const auto f = facts(dir / "facts.tsv");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM AssetRecords WHERE id = " + f.at("deleted")), "0");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM AssetRecords"), "1000");
  EXPECT_EQ(db.one("SELECT c.name FROM RecordCategoryRelations r JOIN Categories c ON c.id = r.category_id "
                   "WHERE r.record_id = " + f.at("made")),
            "From Java");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM Categories g JOIN Categories a ON a.id = g.parent_id "
                   "WHERE g.name = 'Glaciers' AND a.name = 'Alps'"),
            "1");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM FieldNames WHERE name = '" + f.at("field") + "'"), "1");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM FieldNames WHERE name = 'Rating'"), "0");
  EXPECT_EQ(db.one("SELECT value FROM CatalogSettings WHERE key = 'name'"), "Renamed by Java");
  EXPECT_EQ(db.one("SELECT value FROM CatalogSettings WHERE key = 'allow-sharing'"), "1");

  // The string list Java made, with what is left of its entries, and a
  // record's value from it.
  const std::string moods = f.at("moods");
  EXPECT_EQ(db.one("SELECT name FROM StringLists WHERE id = " + moods), "Moods");
  EXPECT_EQ(db.rows("SELECT language, text FROM StringListTexts WHERE list_id = " + moods + " ORDER BY 1"),
            (std::vector<std::vector<std::string>>{{"0", "calm"}}));
  const std::string mood = f.at("mood");
  const std::string moodRecord = mood.substr(0, mood.find('\t')), calm = mood.substr(mood.find('\t') + 1);
  EXPECT_EQ(db.one("SELECT v.value FROM RecordValues v JOIN FieldNames n ON n.short_id = v.field_id "
                   "WHERE n.name = 'Mood' AND v.record_id = " + moodRecord),
            calm);
  EXPECT_EQ(db.one("SELECT d.string_list FROM FieldDefinitions d JOIN FieldNames n ON n.short_id = d.short_id "
                   "WHERE n.name = 'Mood'"),
            moods);

  // The collection Java saved opens with its rows.
  {
    const std::string saved = f.at("saved");
    const std::string file = saved.substr(0, saved.find('\t'));
    const long rows = std::stol(saved.substr(saved.find('\t') + 1));
    CQuorvelSession session;
    ASSERT_TRUE(session.initialize(0, nullptr, nullptr));
    CSuperCollection* loaded = nullptr;
    CCollectionSpec settings;
    const qcore::Status st = CCollectionFile::LoadUnicode(file, &session, {}, &loaded, &settings);
    ASSERT_TRUE(st) << st.message();
    EXPECT_EQ(loaded->getCount(), rows);
    loaded->Release();
  }

  Db backup(f.at("backup"));
  EXPECT_EQ(backup.one("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(backup.one("SELECT COUNT(*) FROM AssetRecords"), "1000");
  EXPECT_EQ(backup.rows("SELECT id FROM AssetRecords ORDER BY id"), db.rows("SELECT id FROM AssetRecords ORDER BY id"));
  EXPECT_EQ(backup.rows("SELECT * FROM RecordCategoryRelations ORDER BY 1, 2"),
            db.rows("SELECT * FROM RecordCategoryRelations ORDER BY 1, 2"));
  Db copy(f.at("copy"));
  EXPECT_EQ(copy.one("PRAGMA integrity_check"), "ok");
  EXPECT_EQ(copy.one("SELECT COUNT(*) FROM AssetRecords"), "0");
  EXPECT_EQ(copy.one("SELECT COUNT(*) FROM FieldNames WHERE name = 'Score'"), "1") << "the fields came along";
}

// The objects a plug-in keeps, compares and removes: what the suite removed
// from the catalog or set in it is what the file holds afterwards.
TEST(CoreNativesTest, APlugInComparesItsObjectsAndRemovesWhatTheCatalogHolds) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-objects");
  const std::string catalog = (dir / "objects.ccf").string();
  ASSERT_EQ(makeCatalog(catalog), "");
  std::string countField, blobField;
  {
    Db db(catalog);
    countField = db.one("SELECT short_id FROM FieldNames WHERE name = 'Count'");
    blobField = db.one("SELECT short_id FROM FieldNames WHERE name = 'Blob'");
  }
  ASSERT_TRUE(startVM());
  setProperty("com.orvik.quorvel.test.catalog", catalog);
  setProperty("com.orvik.quorvel.test.out", dir.string());
  setProperty("com.orvik.quorvel.test.countField", countField);
  setProperty("com.orvik.quorvel.test.blobField", blobField);
  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CoreObjectsTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 6 passed 6 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;

  std::multimap<std::string, std::string> f;
  {
    std::istringstream in(readFile(dir / "facts.tsv"));
    for (std::string line; std::getline(in, line);)
      if (size_t t = line.find('\t'); t != std::string::npos) f.emplace(line.substr(0, t), line.substr(t + 1));
  }
  const auto all = [&](const std::string& key) {
    std::vector<std::string> v;
    for (auto [it, end] = f.equal_range(key); it != end; ++it) v.push_back(it->second);
    return v;
  };
  Db db(catalog);
  ASSERT_EQ(all("deleted").size(), 3u);
  for (const std::string& id : all("deleted"))
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM AssetRecords WHERE id = " + id), "0") << "record " << id;
  ASSERT_EQ(all("kept").size(), 2u);
  for (const std::string& id : all("kept"))
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM AssetRecords WHERE id = " + id), "1") << "record " << id << " left the collection only";
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM AssetRecords"), "997");

  const std::string of = all("categories of").at(0);
  EXPECT_EQ(db.rows("SELECT c.name FROM RecordCategoryRelations r JOIN Categories c ON c.id = r.category_id "
                    "WHERE r.record_id = " + of.substr(0, of.find('\t'))),
            (std::vector<std::vector<std::string>>{}))
      << "People was assigned, then removed from the tree; Alps and Coast were taken away";
  // "See Coast" stood for Coast and went with it.
  for (const std::string& name : all("removed"))
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM Categories WHERE name = '" + name + "'"), "0") << name;
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM RecordCategoryRelations r LEFT JOIN Categories c ON c.id = r.category_id "
                   "WHERE c.id IS NULL"),
            "0");

  for (const std::string& name : all("no field"))
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM FieldNames WHERE name = '" + name + "'"), "0") << name;
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM RecordValues WHERE field_id = " + blobField), "0") << "the values went with the field";
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM StringLists WHERE name = 'Temporary'"), "0");
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM RecordValues v JOIN FieldNames n ON n.short_id = v.field_id "
                   "WHERE n.name = 'Rating' AND v.record_id = " + all("no rating").at(0)),
            "0");
  EXPECT_EQ(db.one("SELECT d.interpretation FROM FieldDefinitions d JOIN FieldNames n ON n.short_id = d.short_id "
                   "WHERE n.name = 'Rating'"),
            all("interpretation").at(0));
  EXPECT_EQ(db.rows("SELECT key, CAST(value AS TEXT) FROM CatalogSettings WHERE key IN ('keep-deleted', 'publish-to-www', "
                    "'write-metadata-to-assets', 'central-asset-location-usage') ORDER BY key"),
            (std::vector<std::vector<std::string>>{
                {"central-asset-location-usage", "3"}, {"keep-deleted", "0"}, {"publish-to-www", "1"}, {"write-metadata-to-assets", "2"}}));
}

// Streams of files handed to Java as a plug-in gets them: bad ranges refused
// at their edges, and a whole copy that equals its source byte for byte.
// A list of IDs whose Java array the VM cannot make fails the native that hands
// it out, reported as out of memory with no Java exception left pending
// (ui/CategoryCollection.getCatalogIDs and the natives of the core that give
// IDs answer through idsToJava): never an empty success. The VM's refusal is
// played by an environment whose NewIntArray throws OutOfMemoryError.
JNIEnv* g_realEnv = nullptr;

TEST(CoreNativesTest, AnIdArrayTheVMCannotMakeFailsTheNative) {
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(startVM());
  g_realEnv = g_env;
  static JNINativeInterface_ refusing = *g_env->functions;
  refusing.NewIntArray = [](JNIEnv*, jsize) -> jintArray {
    jclass oom = g_realEnv->FindClass("java/lang/OutOfMemoryError");
    g_realEnv->ThrowNew(oom, "refused by the test");
    g_realEnv->DeleteLocalRef(oom);
    return nullptr;
  };
  refusing.ExceptionClear = [](JNIEnv*) { g_realEnv->ExceptionClear(); };
  JNIEnv_ fake{};
  fake.functions = &refusing;
  for (const std::vector<int32_t>& ids : {std::vector<int32_t>{}, std::vector<int32_t>{7, 9}}) {
    SCOPED_TRACE(ids.size());
    uerBeginCollectingErrors();
    jintArray out = reinterpret_cast<jintArray>(g_env);  // anything but null
    EXPECT_EQ(corenatives::idsToJava(&fake, ids, &out), 0);
    const std::vector<uerError> errors = uerEndCollectingErrors(false);
    EXPECT_EQ(out, nullptr);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front().code, kErrOutOfMemory);
    EXPECT_FALSE(g_env->ExceptionCheck());
  }
  // The VM that makes the array gives the IDs.
  jintArray out = nullptr;
  ASSERT_EQ(corenatives::idsToJava(g_env, {7, 9}, &out), 1);
  ASSERT_NE(out, nullptr);
  jint values[2] = {};
  g_env->GetIntArrayRegion(out, 0, 2, values);
  EXPECT_EQ(values[0], 7);
  EXPECT_EQ(values[1], 9);
  g_env->DeleteLocalRef(out);
}

TEST(CoreNativesTest, APlugInCopiesAStreamAndBadRangesAreRefused) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(startVM());
  const fs::path dir = quorvel::test::freshDir("core-streams");
  const fs::path source = dir / "source.bin", copy = dir / "copy.bin";
  constexpr int kSize = 200001;
  {
    std::ofstream out(source, std::ios::binary);
    for (int i = 0; i < kSize; ++i) out.put(static_cast<char>(i & 0xFF));
  }
  auto* session = new CQuorvelSession;
  IDataStream* in = dstNewFileStream(source.string(), 0);
  IDataStream* out = dstNewFileStream(copy.string(), 1);
  ASSERT_TRUE(in && out);
  CDataStream* reading = CDataStream::create(session, in);
  CDataStream* writing = CDataStream::create(session, out);
  in->Release();
  out->Release();
  session->Release();  // the streams hold it
  jobject input = nullptr, output = nullptr;
  ASSERT_TRUE(to_jobject(g_env, "InputDataStream", reading, &input));
  ASSERT_TRUE(to_jobject(g_env, "OutputDataStream", writing, &output));
  jclass given = g_env->FindClass("com/orvik/quorvel/test/StreamsGiven");
  ASSERT_NE(given, nullptr);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "input", "Lcom/orvik/quorvel/InputDataStream;"), input);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "output", "Lcom/orvik/quorvel/OutputDataStream;"), output);
  g_env->SetStaticIntField(given, g_env->GetStaticFieldID(given, "size", "I"), kSize);
  // Streams larger than an int can count, over a few bytes of memory.
  IDataStream* memory = dstNewMemoryStream();
  ASSERT_NE(memory, nullptr);
  jclass streamClass = g_env->FindClass("com/orvik/quorvel/InputDataStream");
  jobjectArray large = g_env->NewObjectArray(3, streamClass, nullptr);
  const ULONGLONG sizes[] = {0x7FFFFFFFull, 0x80000000ull, 1ull << 33};
  for (int i = 0; i < 3; ++i) {
    IDataStream* range = dstNewRangeStream(memory, 0, sizes[i]);
    CDataStream* big = CDataStream::create(nullptr, range);
    range->Release();
    jobject j = nullptr;
    ASSERT_TRUE(to_jobject(g_env, "InputDataStream", big, &j));
    g_env->SetObjectArrayElement(large, i, j);
  }
  memory->Release();
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "large", "[Lcom/orvik/quorvel/InputDataStream;"), large);
  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CoreStreamsTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 3 passed 3 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(readFile(copy), readFile(source));
  EXPECT_EQ(CObjectHeap::liveObjects(CDataStream::kClass), 0) << "both streams went with their Java objects";
}

// A plug-in on a catalog server: it connects, reads the server's answer to
// Starts the VM and tells the JUnit classes the server, its administrator
// and its user (passwords "Chief-Pass-1" and "Ulla-Pass-1"), and a new
// catalog file of 1000 records to bring to the server.
void giveServer(const std::string& server, const std::string& admin, const std::string& user, const std::string& catalog) {
  ASSERT_EQ(makeCatalog(catalog), "");
  ASSERT_TRUE(startVM());
  setProperty("com.orvik.quorvel.test.server", server);
  setProperty("com.orvik.quorvel.test.admin", admin);
  setProperty("com.orvik.quorvel.test.adminPassword", "Chief-Pass-1");
  setProperty("com.orvik.quorvel.test.user", user);
  setProperty("com.orvik.quorvel.test.userPassword", "Ulla-Pass-1");
  setProperty("com.orvik.quorvel.test.catalog", catalog);
  setProperty("com.orvik.quorvel.test.records", "1000");
}

// The catalogs the server lists to its administrator, each with its flags.
std::map<std::string, uint32_t> serverCatalogs(const std::string& server, const std::string& admin) {
  std::map<std::string, uint32_t> listed;
  CServer* chief = nullptr;
  EXPECT_TRUE(CServer::connectToServer(server, admin, "Chief-Pass-1", &chief)) << server;
  if (!chief) return listed;
  for (const qcore::ServerCatalogInfo& info : chief->store().catalogs()) listed[info.name] = info.flags;
  chief->Release();
  return listed;
}

// "ServerInfo", makes, adds, restores, flags, opens and removes server
// catalogs as the administrator, and is refused all of it as a user. What it
// left on the server is what the server lists afterwards.
void runServerSuite(const std::string& server, const std::string& admin, const std::string& user, const fs::path& dir) {
  ASSERT_NO_FATAL_FAILURE(giveServer(server, admin, user, (dir / "Beta.ccf").string()));
  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.ServerNativesTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 11 passed 11 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;

  // The sets Java made are in the preferences, as the core reads them.
  CNamedSets javaSets(::fourCC("JTst"), admin);
  EXPECT_TRUE(javaSets.exists("Java Set Renamed " + admin));
  EXPECT_FALSE(javaSets.exists("Java Set " + admin));
  EXPECT_FALSE(javaSets.exists("Java Other " + admin));
  EXPECT_TRUE(javaSets.isShared("Java Set Renamed " + admin));
  CPack kept;
  ASSERT_TRUE(javaSets.getByName("Java Set Renamed " + admin, &kept));
  int32_t width = 0;
  EXPECT_TRUE(kept.getInt32(::fourCC("Wdth"), width));
  EXPECT_EQ(width, 640);
  CNamedSets handling(kNamedSetAssetHandling, admin);
  EXPECT_TRUE(handling.exists("Java Handling 2 " + admin));
  EXPECT_FALSE(handling.exists("Java Handling " + admin));
  EXPECT_FALSE(handling.exists("Java Gone " + admin));
  for (const char* path : {qcore::kRecordViewSetsPath, qcore::kCategoryViewSetsPath}) {
    qcore::CPreferenceSetList views(path);
    EXPECT_TRUE(views.has("Java Views " + admin + " 2")) << path;
    EXPECT_FALSE(views.has("Java Views " + admin)) << path;
    EXPECT_FALSE(views.has("Java Views " + admin + " gone")) << path;
    CPack set;
    ASSERT_TRUE(views.get("Java Views " + admin + " 2", &set));
    EXPECT_TRUE(set.getInt32(::fourCC("Wdth"), width) && width == 640) << path;
  }

  EXPECT_EQ(serverCatalogs(server, admin), (std::map<std::string, uint32_t>{{"Alpha", qcore::kServerCatalogShared}}));
  // The user's password is the first one again.
  CServer* plain = nullptr;
  ASSERT_TRUE(CServer::connectToServer(server, user, "Ulla-Pass-1", &plain));
  plain->Release();
}

// A new folder server with an administrator "chief" and a user "ulla"
// (passwords "Chief-Pass-1" and "Ulla-Pass-1"), known by a server name.
void setUpFolderServer(const std::string& folder, const std::string& name) {
  ASSERT_TRUE(qcore::LocalFolderServer::create(folder, "chief", "Chief-Pass-1"));
  ASSERT_TRUE(qcore::LocalFolderServer(folder).addUser("ulla", "Ulla-Pass-1", false));
  ASSERT_EQ(CServer::setServerLocation(name.c_str(), folder.c_str()), 1);
}

TEST(CoreNativesTest, APlugInAdministersTheCatalogsOfAFolderServer) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-server");
  const std::string folder = (dir / "server").string();
  setUpFolderServer(folder, "Java Studio");
  if (HasFatalFailure()) return;
  runServerSuite("Java Studio", "chief", "ulla", dir);
  // The folder holds the one catalog left, with its flags in its settings.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().extension() == ".ccf") files.insert(e.path().stem().string());
  EXPECT_EQ(files, (std::set<std::string>{"Alpha"}));
  Db alpha((fs::path(folder) / "Alpha.ccf").string());
  EXPECT_EQ(alpha.one("SELECT value FROM CatalogSettings WHERE key = 'server-catalog-flags'"),
            std::to_string(qcore::kServerCatalogShared));
}

// A new database of the cluster made a server with an administrator and a
// user (passwords "Chief-Pass-1" and "Ulla-Pass-1"), known by a server name.
void setUpPgServer(quorvel::test::PgCluster& cluster, const std::string& database, const std::string& admin,
                   const std::string& user, const std::string& name) {
  qcore::PgServerSettings settings;
  settings.host = cluster.socketDir();
  settings.port = cluster.port();
  settings.database = database;
  settings.sslmode = "disable";
  {
    qcore::PgConnection owner;
    qcore::PgServerSettings postgres = settings;
    postgres.database = "postgres";
    ASSERT_TRUE(owner.connect(postgres, {cluster.superuser(), cluster.superPassword(), "quorvel-test"}));
    ASSERT_TRUE(owner.exec("CREATE DATABASE " + settings.database));
  }
  ASSERT_TRUE(qcore::PgServerStore::setUp(settings, {cluster.superuser(), cluster.superPassword(), "quorvel-test"}, admin,
                                          "Chief-Pass-1"));
  {
    qcore::PgServerStore store(settings);
    ASSERT_TRUE(store.login(admin, "Chief-Pass-1", nullptr));
    ASSERT_TRUE(store.addUser(user, "Ulla-Pass-1", false));
  }
  ASSERT_EQ(CServer::setPgServer(name, settings), 1);
}

TEST(CoreNativesTest, APlugInAdministersTheCatalogsOfAPostgreSQLServer) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  setUpPgServer(*cluster, "quorvel_java_server", "jchief", "julla", "Java PG");
  if (HasFatalFailure()) return;
  runServerSuite("Java PG", "jchief", "julla", quorvel::test::freshDir("core-pg-server"));
}

// An installed ICC profile of a device class with a description.
void writeProfile(const fs::path& file, cmsProfileClassSignature deviceClass, const char* description) {
  cmsHPROFILE profile = cmsCreate_sRGBProfile();
  cmsSetDeviceClass(profile, deviceClass);
  cmsMLU* text = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(text, "en", "US", description);
  cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
  cmsMLUfree(text);
  ASSERT_TRUE(cmsSaveProfileToFile(profile, file.c_str()));
  cmsCloseProfile(profile);
}

// The families fontconfig lists that are bitmap or sfnt (TrueType, CFF)
// fonts, by their first name, once each without regard to case; with them
// the Windows core faces the fonts layer offers where their metric-compatible
// family is among them.
std::string expectedFamilies() {
  std::map<std::string, std::string, bool (*)(const std::string&, const std::string&)> families(
      [](const std::string& a, const std::string& b) { return strcasecmp(a.c_str(), b.c_str()) < 0; });
  FILE* list = popen("fc-list --format '%{family[0]}\\t%{fontformat}\\t%{outline}\\n'", "r");
  if (!list) return "fc-list did not run";
  char line[1024];
  while (std::fgets(line, sizeof line, list)) {
    std::istringstream in(line);
    std::string family, format, outline;
    std::getline(in, family, '\t');
    std::getline(in, format, '\t');
    std::getline(in, outline);
    const bool bitmap = outline.rfind("False", 0) == 0;
    if (family.empty() || family.size() >= 32 || !(bitmap || format == "TrueType" || format == "CFF")) continue;
    families.emplace(family, family);
  }
  pclose(list);
  for (const FntAlias* const* a = fntListedAliases(); *a; ++a)
    if (families.count((*a)->families[0])) families.emplace((*a)->name, (*a)->name);
  std::string out;
  for (const auto& [key, name] : families) out += (out.empty() ? "" : "\n") + name;
  return out;
}

// What a plug-in learns of the platform: the font families as fontconfig has
// them, the installed printer profiles by description (a monitor profile and
// a second spelling of a name left out), the screen's resolution from
// Xft.dpi and, without it, from the screen's millimetres; and, with no
// application, whether the module's start found the movie services.
TEST(CoreNativesTest, APlugInReadsFontsProfilesAndTheScreen) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-platform");
  const fs::path icc = dir / "data" / "icc";
  fs::create_directories(icc);
  fs::create_directories(dir / "system");
  writeProfile(icc / "a.icc", cmsSigOutputClass, "Test Press Matte");
  writeProfile(icc / "b.icc", cmsSigOutputClass, "test press MATTE");
  writeProfile(icc / "c.icc", cmsSigOutputClass, "Proof Glossy");
  writeProfile(icc / "d.icc", cmsSigDisplayClass, "Screen Only");
  setenv("XDG_DATA_HOME", (dir / "data").c_str(), 1);
  setenv("XDG_DATA_DIRS", (dir / "system").c_str(), 1);
  quorvel::test::Xvfb xvfb("1024x768x24");
  ASSERT_TRUE(xvfb.running());
  setenv("DISPLAY", xvfb.display().c_str(), 1);
  Display* display = XOpenDisplay(xvfb.display().c_str());
  ASSERT_NE(display, nullptr);
  const int screen = DefaultScreen(display);
  const long byMillimetres = std::lround(DisplayHeight(display, screen) * 25.4 / DisplayHeightMM(display, screen));

  ASSERT_TRUE(startVM());
  setProperty("com.orvik.quorvel.test.fonts", expectedFamilies());
  setProperty("com.orvik.quorvel.test.profiles", "Proof Glossy\ntest press MATTE");
  CP_Font small;
  Init_SmallSystem_CP_Font(small);
  setProperty("com.orvik.quorvel.test.fontName", small.GetName().getUTF8());
  setProperty("com.orvik.quorvel.test.fontSize", std::to_string(small.GetPointSize()));
  setProperty("com.orvik.quorvel.test.movies", media::mdaMovieServicesAvailable() ? "true" : "false");
  for (const long dpi : {144L, 0L}) {
    SCOPED_TRACE(dpi ? "Xft.dpi set" : "no Xft.dpi");
    const Window root = RootWindow(display, screen);
    if (dpi) {
      const std::string resources = "Xft.antialias:\t1\nXft.dpi:\t" + std::to_string(dpi) + "\n";
      XChangeProperty(display, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                      reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    } else {
      XDeleteProperty(display, root, XA_RESOURCE_MANAGER);
    }
    XSync(display, False);
    setProperty("com.orvik.quorvel.test.dpi", std::to_string(dpi ? dpi : byMillimetres));
    std::string vmText;
    const std::string report = runJUnit("com.orvik.quorvel.PlatformUtilsTest", dir / "vm.log", &vmText);
    EXPECT_NE(report.find("found 4 passed 4 failed 0"), std::string::npos) << report << vmText;
    EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  }
  XCloseDisplay(display);
}

// A JPEG's DCT coefficients, every component's blocks in their order.
std::vector<JCOEF> coefficientsOf(const std::string& jpeg) {
  jpeg_decompress_struct d{};
  jpeg_error_mgr err{};
  d.err = jpeg_std_error(&err);
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size());
  std::vector<JCOEF> out;
  if (jpeg_read_header(&d, TRUE) == JPEG_HEADER_OK) {
    jvirt_barray_ptr* arrays = jpeg_read_coefficients(&d);
    for (int c = 0; c < d.num_components; ++c) {
      const jpeg_component_info& info = d.comp_info[c];
      for (JDIMENSION row = 0; row < info.height_in_blocks; ++row) {
        JBLOCKARRAY line = (*d.mem->access_virt_barray)(reinterpret_cast<j_common_ptr>(&d), arrays[c], row, 1, FALSE);
        for (JDIMENSION col = 0; col < info.width_in_blocks; ++col)
          out.insert(out.end(), line[0][col], line[0][col] + DCTSIZE2);
      }
    }
    jpeg_finish_decompress(&d);
  }
  jpeg_destroy_decompress(&d);
  return out;
}

// RGB pixels of a JPEG, with its size.
std::vector<uint8_t> pixelsOf(const std::string& jpeg, int* width, int* height) {
  tjhandle tj = tjInitDecompress();
  int sub = 0, space = 0;
  std::vector<uint8_t> rgb;
  const auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  if (tjDecompressHeader3(tj, bytes, jpeg.size(), width, height, &sub, &space) == 0) {
    rgb.resize(size_t(*width) * size_t(*height) * 3);
    if (tjDecompress2(tj, bytes, jpeg.size(), rgb.data(), *width, 0, *height, TJPF_RGB, 0) != 0) rgb.clear();
  }
  tjDestroy(tj);
  return rgb;
}

std::string run(const std::string& command) {
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
    pclose(p);
  }
  return out;
}

std::string streamBytes(IDataStream* stream) {
  ULONGLONG size = 0, done = 0;
  stream->getSize(&size);
  std::string bytes(size, '\0');
  stream->setPos(0);
  if (size) stream->read(bytes.data(), size, &done);
  return bytes;
}

// A plug-in turns a corpus JPEG by quarter turns from one stream into others
// (the DCT coefficients jpegtran gives, after the bytes the target held), bad
// sources leave the target as it was, and a pack of the file comes back as a
// JPEG of the same size and nearly the same pixels.
TEST(CoreNativesTest, APlugInTurnsJpegStreamsAndPacksJpegFiles) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path file = quorvel::test::corpusDir("jpeg/libjpeg-turbo/testorig.jpg");
  QUORVEL_SKIP_WITHOUT_CORPUS(file);
  if (run("command -v jpegtran").empty()) GTEST_SKIP() << "jpegtran (libjpeg-turbo-progs) is not installed";
  ASSERT_TRUE(startVM());
  const fs::path dir = quorvel::test::freshDir("core-pixmap");
  const std::string original = readFile(file);
  ASSERT_GT(original.size(), 1000u);

  auto* session = new CQuorvelSession;
  std::vector<IDataStream*> kept;  // the test's own references, to read them afterwards
  auto given = [&](IDataStream* stream, const char* className) {
    CDataStream* peer = CDataStream::create(session, stream);
    jobject object = nullptr;
    EXPECT_TRUE(peer && to_jobject(g_env, className, peer, &object));
    kept.push_back(stream);
    return object;
  };
  auto memory = [&](const std::string& bytes) {
    IDataStream* s = dstNewMemoryStream();
    s->write(bytes.data(), bytes.size());
    return s;
  };
  const std::string before = "KEEP";
  jclass givenClass = g_env->FindClass("com/orvik/quorvel/test/PixmapGiven");
  ASSERT_NE(givenClass, nullptr);
  jclass outClass = g_env->FindClass("com/orvik/quorvel/OutputDataStream");
  jclass inClass = g_env->FindClass("com/orvik/quorvel/InputDataStream");
  jobjectArray targets = g_env->NewObjectArray(4, outClass, nullptr);
  for (int code = 0; code < 4; ++code) g_env->SetObjectArrayElement(targets, code, given(memory(before), "OutputDataStream"));
  std::string flipped = original;
  flipped[0] = static_cast<char>(~flipped[0]);
  flipped[1] = static_cast<char>(~flipped[1]);
  jobjectArray bad = g_env->NewObjectArray(2, inClass, nullptr);
  g_env->SetObjectArrayElement(bad, 0, given(memory(original.substr(0, original.size() / 2)), "InputDataStream"));
  g_env->SetObjectArrayElement(bad, 1, given(memory(flipped), "InputDataStream"));
  jobject keptTarget = given(memory(before), "OutputDataStream");
  jobject source = given(dstNewFileStream(file.string(), 0), "InputDataStream");
  session->Release();  // the streams hold it
  auto field = [&](const char* name, const char* type) { return g_env->GetStaticFieldID(givenClass, name, type); };
  jstring path = g_env->NewStringUTF(file.string().c_str());
  g_env->SetStaticObjectField(givenClass, field("path", "Ljava/lang/String;"), path);
  g_env->SetStaticObjectField(givenClass, field("source", "Lcom/orvik/quorvel/InputDataStream;"), source);
  g_env->SetStaticObjectField(givenClass, field("targets", "[Lcom/orvik/quorvel/OutputDataStream;"), targets);
  g_env->SetStaticObjectField(givenClass, field("bad", "[Lcom/orvik/quorvel/InputDataStream;"), bad);
  g_env->SetStaticObjectField(givenClass, field("kept", "Lcom/orvik/quorvel/OutputDataStream;"), keptTarget);
  {
    const int w = 43, h = 27;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i % size_t(w)) * 0x030507u;
    const quorvel::test::JpegSampling luma{1, 4};
    const std::vector<uint8_t> sampled = quorvel::test::jpegOf(pixels, w, h, &luma);
    jbyteArray array = g_env->NewByteArray(static_cast<jsize>(sampled.size()));
    g_env->SetByteArrayRegion(array, 0, static_cast<jsize>(sampled.size()), reinterpret_cast<const jbyte*>(sampled.data()));
    g_env->SetStaticObjectField(givenClass, field("sampled", "[B"), array);
  }

  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CorePixmapTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 4 passed 4 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;

  // Each turn: the four bytes kept, then the coefficients jpegtran gives.
  const std::vector<JCOEF> unturned = coefficientsOf(original);
  for (int code = 0; code < 4; ++code) {
    const std::string written = streamBytes(kept[size_t(code)]);
    ASSERT_GT(written.size(), before.size()) << "code " << code;
    EXPECT_EQ(written.substr(0, before.size()), before) << "code " << code;
    const std::string turned = written.substr(before.size());
    if (code == 0) {
      EXPECT_EQ(turned, original) << "no turn copies the file";
      continue;
    }
    const std::string reference = run("jpegtran -rotate " + std::to_string(90 * code) + " '" + file.string() + "'");
    ASSERT_FALSE(reference.empty()) << "jpegtran gave nothing";
    const std::vector<JCOEF> expected = coefficientsOf(reference);
    EXPECT_EQ(coefficientsOf(turned), expected) << "code " << code;
    EXPECT_NE(expected, unturned) << "the turn changed the blocks";
  }
  EXPECT_EQ(streamBytes(kept[6]), before) << "bad sources and codes left the target as it was";

  // The pack's JPEG: same size, pixels within the error of quality 90.
  auto packed = static_cast<jbyteArray>(g_env->GetStaticObjectField(givenClass, field("packed", "[B")));
  ASSERT_NE(packed, nullptr);
  std::string back(static_cast<size_t>(g_env->GetArrayLength(packed)), '\0');
  g_env->GetByteArrayRegion(packed, 0, static_cast<jsize>(back.size()), reinterpret_cast<jbyte*>(back.data()));
  int w0 = 0, h0 = 0, w1 = 0, h1 = 0;
  const std::vector<uint8_t> a = pixelsOf(original, &w0, &h0), b = pixelsOf(back, &w1, &h1);
  EXPECT_EQ(std::make_pair(w1, h1), std::make_pair(w0, h0));
  EXPECT_EQ(run("identify -format '%wx%h' '" + file.string() + "'"), std::to_string(w1) + "x" + std::to_string(h1));
  ASSERT_EQ(a.size(), b.size());
  ASSERT_FALSE(a.empty());
  double error = 0;
  for (size_t i = 0; i < a.size(); ++i) error += std::abs(int(a[i]) - int(b[i]));
  EXPECT_LT(error / double(a.size()), 4.0) << "mean difference per sample";

  for (IDataStream* s : kept) s->Release();
}


// Each permission set as one text, the way CorePermissionsTest.row writes it.
std::vector<std::string> permissionRows(const std::string& catalog) {
  Db db(catalog);
  std::string sql = "SELECT name";
  for (const char* right : {"$DeleteRecords", "$ModifyCategories", "$ModifyRecords", "$TransferAssets", "$OpenCatalog"})
    sql += std::string(" || '|' || (SELECT COUNT(*) FROM RoleRights WHERE role_id = r.id AND permission = '") + right + "')";
  sql += " || '|' || IFNULL(group_id, 0) || '|' || html_template || '|' || record_filter || '|' || category_filter"
         " FROM Roles r ORDER BY id";
  std::vector<std::string> out;
  for (const auto& row : db.rows(sql)) out.push_back(row.at(0));
  return out;
}

jobjectArray javaTexts(const std::vector<std::string>& texts) {
  jclass stringClass = g_env->FindClass("java/lang/String");
  jobjectArray array = g_env->NewObjectArray(static_cast<jsize>(texts.size()), stringClass, nullptr);
  for (size_t i = 0; i < texts.size(); ++i) {
    jstring t = g_env->NewStringUTF(texts[i].c_str());
    g_env->SetObjectArrayElement(array, static_cast<jsize>(i), t);
    g_env->DeleteLocalRef(t);
  }
  g_env->DeleteLocalRef(stringClass);
  return array;
}

std::vector<std::string> javaTextsOf(jobjectArray array) {
  std::vector<std::string> out;
  for (jsize i = 0; array && i < g_env->GetArrayLength(array); ++i) {
    auto t = static_cast<jstring>(g_env->GetObjectArrayElement(array, i));
    const char* chars = g_env->GetStringUTFChars(t, nullptr);
    out.emplace_back(chars);
    g_env->ReleaseStringUTFChars(t, chars);
    g_env->DeleteLocalRef(t);
  }
  return out;
}

// Adds the catalog's administrator "ada" and the plain user "bob" of a role,
// with the passwords "test only: <name>".
void addAdaAndBob(qcore::UserStore& users, int32_t bobsRole) {
  ASSERT_TRUE(users.addUser("ada", "test only: ada", 0, true, nullptr).isOk());
  ASSERT_TRUE(users.addUser("bob", "test only: bob", bobsRole, false, nullptr).isOk());
}

// A new session of each of them, logged into the catalog; one reference each for the caller.
void logInAdaAndBob(int32_t catalog, CQuorvelSession** administrator, CQuorvelSession** user) {
  *administrator = new CQuorvelSession;
  *user = new CQuorvelSession;
  ASSERT_TRUE((*administrator)->initialize(0, nullptr, "ada") && (*user)->initialize(0, nullptr, "bob"));
  ASSERT_TRUE((*administrator)->loginToCatalog(catalog, "ada", "test only: ada").isOk());
  ASSERT_TRUE((*user)->loginToCatalog(catalog, "bob", "test only: bob").isOk());
}

// A catalog with users, seen from Java by its administrator and by a plain
// user: each session's user context names its user and what the user may do;
// both read SQLite's rows, the user's changes are refused and leave the
// rows as they were, the administrator's reach the file.
TEST(CoreNativesTest, OnlyTheCatalogsAdministratorChangesItsPermissionSets) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(startVM());
  const fs::path dir = quorvel::test::freshDir("core-permissions");
  const std::string path = (dir / "users.ccf").string();
  int32_t id = 0, group = 0;
  ASSERT_TRUE(qcore::CatalogHub::instance().create(path, "Users", &id).isOk());
  {
    qcore::CatalogLock lock(id);
    qcore::UserStore& users = qcore::CatalogHub::instance().catalog(id)->users();
    int32_t editors = 0, viewers = 0;
    ASSERT_TRUE(users.addGroup("Staff", &group).isOk());
    ASSERT_TRUE(users.addRole("Editors", &editors).isOk());
    ASSERT_TRUE(users.addRole("Viewers", &viewers).isOk());
    qcore::Role role;
    ASSERT_TRUE(users.getRole(editors, &role).isOk());
    role.rights = {"$DeleteRecords", "$ModifyRecords", "$OpenCatalog"};
    role.groupId = group;
    role.htmlTemplate = "editors.html";
    role.recordFilter = "Rating > 3";
    ASSERT_TRUE(users.saveRole(role).isOk());
    ASSERT_TRUE(users.getRole(viewers, &role).isOk());
    role.rights = {"$OpenCatalog"};
    role.categoryFilter = "Name = 'Public'";
    ASSERT_TRUE(users.saveRole(role).isOk());
    ASSERT_NO_FATAL_FAILURE(addAdaAndBob(users, viewers));
  }
  qcore::CatalogHub::instance().release(id);  // SQLite reads the file while the client has it closed
  const std::vector<std::string> before = permissionRows(path);
  ASSERT_TRUE(qcore::CatalogHub::instance().open(path, {}, &id).isOk());
  ASSERT_EQ(before.size(), 2u);
  EXPECT_EQ(before[0], "Editors|1|0|1|0|1|" + std::to_string(group) + "|editors.html|Rating > 3|");

  // Earlier tests' objects may wait for the collector: only this test's are counted.
  const char* const kinds[] = {CCatalog::kClass, CUserPermissions::kClass, CUserPermission::kClass};
  long alive[std::size(kinds)];
  for (size_t k = 0; k < std::size(kinds); ++k) alive[k] = CModelObject::liveObjects(kinds[k]);
  CQuorvelSession *administrator = nullptr, *user = nullptr;
  ASSERT_NO_FATAL_FAILURE(logInAdaAndBob(id, &administrator, &user));
  jobject adminCatalog = nullptr, userCatalog = nullptr;
  ASSERT_TRUE(to_jobject(g_env, "Catalog", CCatalog::create(administrator, id), &adminCatalog));
  ASSERT_TRUE(to_jobject(g_env, "Catalog", CCatalog::create(user, id), &userCatalog));
  administrator->Release();  // the catalogs hold them
  user->Release();
  jclass given = g_env->FindClass("com/orvik/quorvel/test/PermissionsGiven");
  ASSERT_NE(given, nullptr);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "administrator", "Lcom/orvik/quorvel/Catalog;"), adminCatalog);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "user", "Lcom/orvik/quorvel/Catalog;"), userCatalog);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "rows", "[Ljava/lang/String;"), javaTexts(before));
  g_env->SetStaticIntField(given, g_env->GetStaticFieldID(given, "group", "I"), group);

  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CorePermissionsTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 5 passed 5 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;

  auto after = static_cast<jobjectArray>(g_env->GetStaticObjectField(given, g_env->GetStaticFieldID(given, "after", "[Ljava/lang/String;")));
  ASSERT_NE(after, nullptr);
  const std::vector<std::string> read = javaTextsOf(after);
  for (jobject catalog : {adminCatalog, userCatalog}) {
    jclass c = g_env->GetObjectClass(catalog);
    g_env->CallVoidMethod(catalog, g_env->GetMethodID(c, "finalizeNative", "()V"));
    EXPECT_FALSE(g_env->ExceptionCheck());
    g_env->ExceptionClear();
    g_env->DeleteLocalRef(c);
  }
  qcore::CatalogHub::instance().release(id);
  for (size_t k = 0; k < std::size(kinds); ++k)
    EXPECT_EQ(CModelObject::liveObjects(kinds[k]), alive[k]) << kinds[k] << ": every object went with its Java object";
  const std::vector<std::string> now = permissionRows(path);
  EXPECT_EQ(read, now) << "what Java read after its changes is what the file holds";
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], before[0]);
  EXPECT_EQ(now[1], "Readers|1|0|0|0|0|" + std::to_string(group) + "|readers.html|Rating > 2|");
}

// The path of every category of a catalog file below the top ("Places/Alps"), sorted, as SQLite reads them.
std::vector<std::string> categoryPaths(const std::string& catalog) {
  std::vector<std::string> out;
  for (const auto& row : Db(catalog).rows(
           "WITH RECURSIVE p(id, path) AS (SELECT id, name FROM Categories WHERE parent_id IS NULL OR parent_id = 0"
           " UNION ALL SELECT c.id, p.path || '/' || c.name FROM Categories c JOIN p ON c.parent_id = p.id)"
           " SELECT path FROM p ORDER BY path"))
    out.push_back(row.at(0));
  return out;
}

// A plug-in's changes of the categories of a catalog with users, through the
// natives of Categories, Category, Field and CatalogCollection (and first what
// the user context of each session says the user may), each tried by
// a user who holds every right but the one it needs (refused with its
// message, nothing changed) and by one who holds them all (done). The file,
// read with SQLite afterwards, holds the tree Java read last.
TEST(CoreNativesTest, APlugInsCategoryChangesNeedTheUsersRights) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(startVM());
  const fs::path dir = quorvel::test::freshDir("core-category-rights");
  const std::string path = (dir / "rights.ccf").string();
  const std::vector<std::string> rights = {"$CreateCategories", "$ModifyCategories", "$DeleteCategories",
                                           "$ModifyRecords", "$CreateRecords"};
  int32_t id = 0;
  ASSERT_TRUE(qcore::CatalogHub::instance().create(path, "Rights", &id).isOk());
  {
    qcore::CatalogLock lock(id);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(id);
    int32_t places = 0, alps = 0, other = 0;
    ASSERT_TRUE(c->categories().create(0, "Places", 0, &places).isOk());
    ASSERT_TRUE(c->categories().create(places, "Alps", 0, &alps).isOk());
    ASSERT_TRUE(c->categories().create(places, "Coast", 0, &other).isOk());
    for (const char* name : {"People", "Spare1", "Spare2", "Spare3"})
      ASSERT_TRUE(c->categories().create(0, name, 0, &other).isOk());
    const int32_t name = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
    for (const char* record : {"One", "Two"}) {
      int32_t r = 0;
      ASSERT_TRUE(c->records().create(&r).isOk());
      ASSERT_TRUE(c->records().setValue(qcore::TableKind::Records, r, name, qcore::Value(std::string(record))).isOk());
      if (record == std::string("One")) {
        ASSERT_TRUE(c->categories().assign(r, alps).isOk());
      }
    }
    qcore::UserStore& users = c->users();
    for (size_t i = 0; i <= rights.size(); ++i) {
      const std::string login = i == rights.size() ? "cora" : "lacker" + std::to_string(i);
      int32_t role = 0;
      ASSERT_TRUE(users.addRole("Role of " + login, &role).isOk());
      qcore::Role r;
      ASSERT_TRUE(users.getRole(role, &r).isOk());
      r.rights = {"$OpenCatalog"};
      for (size_t k = 0; k < rights.size(); ++k)
        if (k != i) r.rights.insert(rights[k]);
      ASSERT_TRUE(users.saveRole(r).isOk());
      ASSERT_TRUE(users.addUser(login, "test only: " + login, role, false, nullptr).isOk());
    }
  }
  // A collection of the catalog in a session of each user, logged in, as the client hands plug-ins theirs.
  const auto collectionOf = [&](const std::string& login) -> jobject {
    CQuorvelSession* session = new CQuorvelSession;
    EXPECT_TRUE(session->initialize(0, nullptr, login.c_str()));
    CSuperCollection* all = session->newCatalogCollection();
    all->holdSession();
    session->Release();
    int32_t catalog = 0;
    EXPECT_TRUE(all->addDirectCatalog(path, login, "test only: " + login, &catalog).isOk()) << login;
    EXPECT_TRUE(all->findAllRecords().isOk());
    CCatalogCollection* one = all->getCatalogByID(catalog);
    jobject out = nullptr;
    if (one) one->AddRef();
    all->Release();
    EXPECT_TRUE(one && to_jobject(g_env, "CatalogCollection", one, &out)) << login;
    return out;
  };
  jclass collectionClass = g_env->FindClass("com/orvik/quorvel/CatalogCollection");
  jobjectArray lacking = g_env->NewObjectArray(static_cast<jsize>(rights.size()), collectionClass, nullptr);
  for (size_t i = 0; i < rights.size(); ++i)
    g_env->SetObjectArrayElement(lacking, static_cast<jsize>(i), collectionOf("lacker" + std::to_string(i)));
  jobject holder = collectionOf("cora");
  ASSERT_FALSE(HasFailure());
  jclass given = g_env->FindClass("com/orvik/quorvel/test/RightsGiven");
  ASSERT_NE(given, nullptr);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "holder", "Lcom/orvik/quorvel/CatalogCollection;"), holder);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "lacking", "[Lcom/orvik/quorvel/CatalogCollection;"),
                              lacking);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "lacked", "[Ljava/lang/String;"), javaTexts(rights));
  jstring folder = g_env->NewStringUTF(dir.c_str());
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "folder", "Ljava/lang/String;"), folder);

  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CategoryRightsTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 2 passed 2 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;

  const std::vector<std::string> read = javaTextsOf(static_cast<jobjectArray>(
      g_env->GetStaticObjectField(given, g_env->GetStaticFieldID(given, "paths", "[Ljava/lang/String;"))));
  const jint relations = g_env->GetStaticIntField(given, g_env->GetStaticFieldID(given, "relations", "I"));
  const jint records = g_env->GetStaticIntField(given, g_env->GetStaticFieldID(given, "records", "I"));
  std::vector<jobject> collections = {holder};
  for (jsize i = 0; i < g_env->GetArrayLength(lacking); ++i) collections.push_back(g_env->GetObjectArrayElement(lacking, i));
  for (jobject c : collections) {
    g_env->CallVoidMethod(c, g_env->GetMethodID(collectionClass, "finalizeNative", "()V"));
    EXPECT_FALSE(g_env->ExceptionCheck());
    g_env->ExceptionClear();
  }
  qcore::CatalogHub::instance().release(id);
  EXPECT_FALSE(read.empty());
  EXPECT_EQ(categoryPaths(path), read) << "the tree Java read last is the file's";
  Db db(path);
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM RecordCategoryRelations"), std::to_string(relations));
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM AssetRecords"), std::to_string(records));
}

// Each group as "ID|name", the way CoreGroupsTest.row writes it.
std::vector<std::string> groupRows(const std::string& catalog) {
  std::vector<std::string> out;
  for (const auto& row : Db(catalog).rows("SELECT id || '|' || name FROM UserGroups ORDER BY id")) out.push_back(row.at(0));
  return out;
}

// The user groups of a catalog with users, from Java as its administrator and
// a plain user see them: both read SQLite's rows; the user's changes are
// refused and leave the rows as they were; the administrator's reach the file.
TEST(CoreNativesTest, OnlyTheCatalogsAdministratorChangesItsGroups) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(startVM());
  const fs::path dir = quorvel::test::freshDir("core-groups");
  const std::string path = (dir / "groups.ccf").string();
  int32_t id = 0;
  ASSERT_TRUE(qcore::CatalogHub::instance().create(path, "Groups", &id).isOk());
  {
    qcore::CatalogLock lock(id);
    qcore::UserStore& users = qcore::CatalogHub::instance().catalog(id)->users();
    int32_t viewers = 0;
    for (const char* name : {"Staff", "Editors", "Guests"}) ASSERT_TRUE(users.addGroup(name, nullptr).isOk());
    ASSERT_TRUE(users.addRole("Viewers", &viewers).isOk());
    qcore::Role role;
    ASSERT_TRUE(users.getRole(viewers, &role).isOk());
    role.rights = {"$OpenCatalog"};
    ASSERT_TRUE(users.saveRole(role).isOk());
    ASSERT_NO_FATAL_FAILURE(addAdaAndBob(users, viewers));
  }
  qcore::CatalogHub::instance().release(id);  // SQLite reads the file while the client has it closed
  const std::vector<std::string> before = groupRows(path);
  ASSERT_EQ(before.size(), 3u);
  ASSERT_TRUE(qcore::CatalogHub::instance().open(path, {}, &id).isOk());

  const char* const kinds[] = {CCatalog::kClass, CGroups::kClass, CGroup::kClass};
  long alive[std::size(kinds)];
  for (size_t k = 0; k < std::size(kinds); ++k) alive[k] = CModelObject::liveObjects(kinds[k]);
  CQuorvelSession *administrator = nullptr, *user = nullptr;
  ASSERT_NO_FATAL_FAILURE(logInAdaAndBob(id, &administrator, &user));
  jobject adminGroups = nullptr, userGroups = nullptr;
  for (auto [session, out] : {std::pair{administrator, &adminGroups}, std::pair{user, &userGroups}}) {
    CCatalog* catalog = CCatalog::create(session, id);
    ASSERT_NE(catalog, nullptr);
    ASSERT_TRUE(to_jobject(g_env, "Groups", CGroups::create(catalog), out));
    catalog->Release();  // the groups hold it
    session->Release();  // and the catalog its session
  }
  jclass given = g_env->FindClass("com/orvik/quorvel/test/GroupsGiven");
  ASSERT_NE(given, nullptr);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "administrator", "Lcom/orvik/quorvel/Groups;"), adminGroups);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "user", "Lcom/orvik/quorvel/Groups;"), userGroups);
  g_env->SetStaticObjectField(given, g_env->GetStaticFieldID(given, "rows", "[Ljava/lang/String;"), javaTexts(before));

  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CoreGroupsTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 3 passed 3 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  const std::vector<std::string> read = javaTextsOf(
      static_cast<jobjectArray>(g_env->GetStaticObjectField(given, g_env->GetStaticFieldID(given, "after", "[Ljava/lang/String;"))));
  qcore::CatalogHub::instance().release(id);
  for (size_t k = 0; k < std::size(kinds); ++k)
    EXPECT_EQ(CModelObject::liveObjects(kinds[k]), alive[k]) << kinds[k] << ": every object went with its Java object";
  const std::vector<std::string> now = groupRows(path);
  EXPECT_EQ(read, now) << "what Java read after its changes is what the file holds";
  ASSERT_EQ(now.size(), 2u);
  EXPECT_EQ(now[0], before[2]);
  EXPECT_EQ(now[1].substr(now[1].find('|')), "|Trainees");
}

// A catalog on a server, from Java: its reference pack, the server's messages,
// and conversions where the server's store is another engine's. What the
// server lists and the file Java converted to are checked afterwards.
void runCatalogOnServer(const std::string& server, const std::string& admin, const std::string& user, const std::string& kind,
                        const fs::path& dir) {
  const std::string catalog = (dir / "Gamma.ccf").string();
  ASSERT_NO_FATAL_FAILURE(giveServer(server, admin, user, catalog));
  setProperty("com.orvik.quorvel.test.kind", kind);
  setProperty("com.orvik.quorvel.test.out", dir.string());
  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CatalogOnServerTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 3 passed 3 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  std::set<std::string> names;
  for (const auto& [name, flags] : serverCatalogs(server, admin)) names.insert(name);
  if (kind != "postgresql") {
    EXPECT_EQ(names, (std::set<std::string>{"Gamma"}));
    return;
  }
  EXPECT_EQ(names, (std::set<std::string>{"Gamma", "Gamma Empty", "Delta"})) << "the user added none";
  const auto f = facts(dir / "server.tsv");
  Db converted(f.at("converted"));
  EXPECT_EQ(converted.one("PRAGMA integrity_check"), "ok");
  Db source(catalog);
  for (const char* sql : {"SELECT id FROM AssetRecords ORDER BY id", "SELECT * FROM RecordCategoryRelations ORDER BY 1, 2",
                          "SELECT record_id, field_id, value FROM RecordValues ORDER BY 1, 2"})
    EXPECT_EQ(converted.rows(sql), source.rows(sql)) << sql;
}

TEST(CoreNativesTest, ACatalogOfAFolderServerTakesTheServersMessages) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-catalog-folder-server");
  setUpFolderServer((dir / "server").string(), "Java Upkeep");
  if (HasFatalFailure()) return;
  runCatalogOnServer("Java Upkeep", "chief", "ulla", "folder", dir);
}

TEST(CoreNativesTest, ACatalogConvertsBetweenItsFileAndAPostgreSQLServer) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  QUORVEL_PG_CLUSTER_OR_SKIP(cluster);
  setUpPgServer(*cluster, "quorvel_java_upkeep", "uchief", "uulla", "Java PG Upkeep");
  if (HasFatalFailure()) return;
  runCatalogOnServer("Java PG Upkeep", "uchief", "uulla", "postgresql", quorvel::test::freshDir("core-catalog-pg-server"));
}

// A plain picture whose pixels all differ, as a PNG.
qcore::Picture numberedPicture(long width, long height) {
  qcore::Picture p;
  p.width = width;
  p.height = height;
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) p.pixels.push_back(static_cast<uint32_t>(0x100000 + x * 0x1000 + y * 0x10));
  return p;
}

std::vector<uint8_t> pngOf(const qcore::Picture& p) {
  IPixmap* pixmap = opmNewPixmap(p.pixels.data(), p.width, p.height);
  std::vector<uint8_t> png = opmPixmapToPNG(pixmap);
  pixmap->Release();
  return png;
}

// The picture of a PNG in the hex form Db gives a blob; no pixels for a text that is none.
qcore::Picture pictureOfHex(const std::string& hex) {
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes.push_back(static_cast<uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
  qcore::Picture p;
  IPixmap* pixmap = opmPixmapFromPNG(bytes.data(), bytes.size());
  if (!pixmap) return p;
  LONG depth = 0, w = 0, h = 0;
  const uint32_t* pixels = nullptr;
  if (SUCCEEDED(pixmap->GetInfo(&depth, &w, &h)) && SUCCEEDED(pixmap->GetNativePixels(&pixels)) && pixels) {
    p.width = w;
    p.height = h;
    p.pixels.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h));
  }
  pixmap->Release();
  return p;
}

void writeBytes(const fs::path& file, const std::vector<uint8_t>& bytes) {
  std::ofstream out(file, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeScript(const fs::path& file, const std::string& body) {
  std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
  fs::permissions(file, fs::perms::owner_all);
}

// A plug-in keeps a catalog: empty copies and conversions (and why they
// cannot be), the reference pack and central location, a record's thumbnail
// turned and shrunk, its folder shown through the desktop's opener (a stand-in
// on PATH that writes down its arguments), its file read again and converted,
// asset actions, deletions with and without the file, folder and URL
// categories and the module's tools. The catalog file shows all of it.
TEST(CoreNativesTest, APlugInKeepsTheCatalogItsRecordsAndTheirFiles) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-upkeep");
  const std::string catalog = (dir / "core.ccf").string();
  ASSERT_EQ(makeCatalog(catalog), "");
  // A folder name a shell would take apart.
  const fs::path shown = dir / "shown here; $(touch gotcha)";
  for (const fs::path& d : {shown, dir / "central", dir / "converted", dir / "bin"}) fs::create_directories(d);
  const qcore::Picture picture = numberedPicture(40, 20), small = numberedPicture(4, 2), large = numberedPicture(600, 300);
  const fs::path turnedFile = shown / "picture.png", doomedFile = dir / "doomed.png", keptFile = dir / "kept.png",
                 otherFile = dir / "other.png";
  for (const fs::path& f : {turnedFile, doomedFile, keptFile, otherFile}) writeBytes(f, pngOf(picture));
  std::map<std::string, int32_t> ids;
  int32_t sizeField = 0, thumbField = 0;
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(catalog, {}, &c));
    ASSERT_TRUE(qcore::catEnsureFileFields(*c));
    sizeField = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldFileSize)->shortId;
    thumbField = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldThumbnail)->shortId;
    const int32_t nameField = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName)->shortId;
    const std::pair<const char*, const fs::path*> made[] = {
        {"turned", &turnedFile}, {"large", nullptr}, {"doomed", &doomedFile}, {"kept", &keptFile}, {"fresh", &otherFile}};
    ASSERT_TRUE(c->batch([&]() -> qcore::Status {
      for (const auto& [name, file] : made) {
        int32_t r = 0;
        QCORE_TRY(c->records().create(&r));
        const std::vector<uint8_t> thumb = pngOf(std::string(name) == "large" ? large : small);
        std::vector<qcore::FieldAssignment> values = {{nameField, std::string(name)}, {thumbField, qcore::Bytes(thumb)}};
        QCORE_TRY(c->records().setValues(qcore::TableKind::Records, r, values));
        if (file) QCORE_TRY(c->assetRefs().set(r, qcore::assetRefForFile(file->string())));
        ids[name] = r;
      }
      return qcore::Status::ok();
    }));
    ids["broken"] = 1;  // the thumbnails of the generated records are no pictures
  }
  writeScript(dir / "bin" / "xdg-open", "printf '%s\\n' \"$#\" \"$@\" > \"$QUORVEL_TEST_OPENED\"");
  writeScript(dir / "bin" / "note-files", "printf '%s\\n' \"$@\" >> \"$QUORVEL_TEST_NOTED\"");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin";
  setenv("PATH", ((dir / "bin").string() + ":" + path).c_str(), 1);
  setenv("QUORVEL_TEST_OPENED", (dir / "opened.txt").c_str(), 1);
  setenv("QUORVEL_TEST_NOTED", (dir / "noted.txt").c_str(), 1);
  ASSERT_TRUE(CAssetActions().add({"Note", (dir / "bin" / "note-files").string(), {"--", "%f"}}));
  // The plug-ins built beside the client read the files, as at the client's start (this test
  // comes last: nothing after it catalogs without them).
  EXPECT_GE(comregRegisterModules(PLUGIN_DIR), 1) << "TAVRO_Filter";

  ASSERT_TRUE(startVM());
  setProperty("com.orvik.quorvel.test.catalog", catalog);
  setProperty("com.orvik.quorvel.test.out", dir.string());
  for (const auto& [name, id] : ids) setProperty("com.orvik.quorvel.test.upkeep." + name, std::to_string(id));
  const std::pair<const char*, fs::path> files[] = {{"turned", turnedFile}, {"other", otherFile},
                                                    {"central", dir / "central"}, {"converted", dir / "converted"}};
  for (const auto& [name, file] : files) setProperty(std::string("com.orvik.quorvel.test.upkeep.file.") + name, file.string());
  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.CatalogUpkeepTest", dir / "vm.log", &vmText);
  setenv("PATH", path.c_str(), 1);
  EXPECT_NE(report.find("found 9 passed 9 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;
  const auto f = facts(dir / "upkeep.tsv");

  // Called from a thread of its own, an asset action is handed to the main
  // thread, which runs it while the caller waits.
  {
    JavaVM* vm = nullptr;
    ASSERT_EQ(g_env->GetJavaVM(&vm), JNI_OK);
    auto* session = new CQuorvelSession;
    ASSERT_TRUE(session->initialize(0, nullptr, nullptr));
    CCatalogCollection* collection = nullptr;
    ASSERT_TRUE(session->newCatalogCollection(catalog, &collection));
    CRecords* records = CRecords::create(collection);
    CRecord* record = nullptr;
    ASSERT_TRUE(records && records->getRecordByID(ids.at("turned"), &record) && record);
    std::atomic<int> outcome{-1};
    std::thread caller([&] {
      JNIEnv* env = nullptr;
      if (vm->AttachCurrentThread(reinterpret_cast<void**>(&env), nullptr) != JNI_OK) {
        outcome = 0;
        return;
      }
      jobject java = nullptr;
      int ran = 0;
      if (corenatives::newJavaRecord(env, record, &java) && java) {
        jclass type = env->GetObjectClass(java);
        jmethodID act = env->GetMethodID(type, "doActionNative",
                                         "(Ljava/lang/String;Lcom/orvik/quorvel/Asset;)Lcom/orvik/quorvel/AssetEnumeration;");
        jmethodID done = env->GetMethodID(type, "finalizeNative", "()V");
        jclass list = env->FindClass("com/orvik/quorvel/AssetEnumeration");
        jmethodID listDone = env->GetMethodID(list, "finalizeNative", "()V");
        jstring name = env->NewStringUTF("Note");
        jobject touched = env->CallObjectMethod(java, act, name, nullptr);
        ran = touched && !env->ExceptionCheck() ? 1 : 0;
        env->ExceptionClear();
        if (touched) env->CallVoidMethod(touched, listDone);
        if (env->ExceptionCheck()) ran = 0, env->ExceptionClear();
        env->CallVoidMethod(java, done);
        if (env->ExceptionCheck()) ran = 0, env->ExceptionClear();
      }
      vm->DetachCurrentThread();
      outcome = ran;
    });
    for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
         outcome < 0 && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(5)))
      cthRunPendingActions();
    caller.join();
    EXPECT_EQ(outcome, 1);
    records->Release();
    collection->close();
    collection->Release();
    session->Release();
  }

  // The opener got the folder as its one argument; no shell ran its name.
  EXPECT_EQ(readFile(dir / "opened.txt"), "1\n" + shown.string() + "\n");
  EXPECT_FALSE(fs::exists(dir / "gotcha"));
  EXPECT_FALSE(fs::exists("gotcha"));
  // The asset actions ran on their own; both files reach the program.
  std::string noted;
  for (const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
       std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(std::chrono::milliseconds(20))) {
    noted = readFile(dir / "noted.txt");
    if (noted.find(turnedFile.string()) != noted.rfind(turnedFile.string()) && noted.find(otherFile.string()) != std::string::npos)
      break;
  }
  EXPECT_NE(noted.find(turnedFile.string()), noted.rfind(turnedFile.string())) << "twice: from Java's thread and from another";
  EXPECT_NE(noted.find("--\n" + turnedFile.string() + "\n"), std::string::npos) << noted;
  EXPECT_NE(noted.find("--\n" + otherFile.string() + "\n"), std::string::npos) << noted;

  Db db(catalog);
  const auto value = [&](const std::string& name, int32_t field) {
    return db.one("SELECT value FROM RecordValues WHERE record_id = " + std::to_string(ids.at(name)) +
                  " AND field_id = " + std::to_string(field));
  };
  // Turned by 270 degrees in all, and kept so when the file was read again.
  const qcore::Picture turned = pictureOfHex(value("turned", thumbField));
  const qcore::Picture expected = qcore::qcTurnPicture(small, 3);
  EXPECT_EQ(turned.width, expected.width);
  EXPECT_EQ(turned.height, expected.height);
  EXPECT_EQ(turned.pixels, expected.pixels);
  EXPECT_EQ(value("turned", sizeField), std::to_string(fs::file_size(turnedFile))) << "the grown file's size";
  // Read again with its thumbnail: the file's picture, as the filter makes it.
  const qcore::Picture fresh = pictureOfHex(value("fresh", thumbField));
  EXPECT_EQ(fresh.width, picture.width);
  EXPECT_EQ(fresh.height, picture.height);
  // Shrunk to the catalog's size, which the catalog reports.
  EXPECT_EQ(f.at("thumbnailSize"), "128");
  const qcore::Picture shrunk = pictureOfHex(value("large", thumbField));
  EXPECT_EQ(shrunk.width, 128);
  EXPECT_EQ(shrunk.height, 64);
  // The converted copy is a TIFF file named as the asset.
  EXPECT_EQ(f.at("converted"), (dir / "converted" / "picture.tif").string());
  const std::string tiff = readFile(f.at("converted")).substr(0, 4);
  EXPECT_TRUE(tiff == std::string("II*\0", 4) || tiff == std::string("MM\0*", 4)) << tiff;
  // Deleted with its file, and without.
  for (const char* name : {"doomed", "kept"})
    EXPECT_EQ(db.one("SELECT COUNT(*) FROM AssetRecords WHERE id = " + std::to_string(ids.at(name))), "0") << name;
  EXPECT_FALSE(fs::exists(doomedFile));
  EXPECT_TRUE(fs::exists(keptFile));

  // The empty copy: the structure, fields and settings, no records.
  {
    Db copy(f.at("emptyCopy"));
    EXPECT_EQ(copy.one("PRAGMA integrity_check"), "ok");
    for (const char* table : {"AssetRecords", "RecordValues", "RecordCategoryRelations", "AssetReferenceParts"})
      EXPECT_EQ(copy.one(std::string("SELECT COUNT(*) FROM ") + table), "0") << table;
    EXPECT_EQ(copy.one("SELECT value FROM CatalogSettings WHERE key = 'name'"), "Core Natives");
    EXPECT_EQ(copy.one("SELECT COUNT(*) FROM StringListEntries e JOIN StringLists l ON l.id = e.list_id WHERE l.name = 'Keywords'"),
              "5");
    EXPECT_EQ(copy.one("SELECT COUNT(*) FROM Categories"), "4") << "the categories as they were before Java made more";
    EXPECT_EQ(copy.rows("SELECT short_id, uid, type, string_list FROM FieldDefinitions ORDER BY 1"),
              db.rows("SELECT short_id, uid, type, string_list FROM FieldDefinitions ORDER BY 1"));
  }
  // The reference names the catalog and its file.
  {
    const std::string bytes = readFile(dir / "reference.pack");
    CPack reference;
    ASSERT_TRUE(reference.unflatten(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    std::u16string text;
    ASSERT_TRUE(reference.getUString(::fourCC("name"), text));
    EXPECT_EQ(CXString(text).getUTF8(), "Core Natives");
    ASSERT_TRUE(reference.getUString(::fourCC("file"), text));
    EXPECT_EQ(CXString(text).getUTF8(), fs::canonical(catalog).string());
    int32_t number = 0;
    EXPECT_FALSE(reference.getInt32(::fourCC("scid"), number)) << "a catalog file has no server number";
  }
  EXPECT_NE(db.one("SELECT value FROM CatalogSettings WHERE key = 'central-asset-location'").find(
                "<Path>" + (dir / "central").string() + "</Path>"),
            std::string::npos);

  // The categories Java made, as the file keeps them.
  EXPECT_EQ(db.one("SELECT name FROM Categories WHERE id = " + f.at("newCategory")), "New Category");
  EXPECT_EQ(db.one("SELECT name FROM Categories WHERE id = " + f.at("newCategory2")), "New Category 2");
  EXPECT_EQ(db.rows("SELECT name, kind, volume, directory FROM Categories WHERE id = " + f.at("mac")),
            (std::vector<std::vector<std::string>>{{"Mac Folder", "2", "volume:7", "4242"}}));
  EXPECT_EQ(db.rows("SELECT name, flags & 32, directory, parent_id FROM Categories WHERE id = " + f.at("urlYear")),
            (std::vector<std::vector<std::string>>{{"The Year", "32", "https://example.org/photos/2026", f.at("url")}}));
  EXPECT_EQ(db.one("SELECT COUNT(*) FROM Categories WHERE parent_id IS NULL"), std::to_string(std::stol(f.at("topLevel")) + 5));

  // The module's tools took the numbers as given (the time-out unsigned).
  EXPECT_EQ(CCatalogerChannel::getReadTimeout(), 0xFFFFFFFFu);
  EXPECT_EQ(getAutomaticGarbageCollection(), 0);
  CCatalogerChannel::setReadTimeout(0);
  setAutomaticGarbageCollection(1);
}

}  // namespace

namespace {

// The rows a Java test wrote: (catalog index, record ID) a line.
std::vector<std::pair<int, std::string>> javaRows(const fs::path& file) {
  std::vector<std::pair<int, std::string>> rows;
  std::istringstream in(readFile(file));
  for (std::string line; std::getline(in, line);)
    if (size_t t = line.find('\t'); t != std::string::npos) rows.emplace_back(std::stoi(line.substr(0, t)), line.substr(t + 1));
  return rows;
}

// What SQLite selects of a catalog for a list of category IDs: the records
// in them or in a category below them, in ID order.
std::vector<std::pair<int, std::string>> selected(const Db& db, int index, const std::string& categories) {
  std::vector<std::pair<int, std::string>> rows;
  for (const auto& r : db.rows("WITH RECURSIVE t(id) AS (SELECT id FROM Categories WHERE id IN (" + categories +
                               ") UNION SELECT k.id FROM Categories k JOIN t ON k.parent_id = t.id) "
                               "SELECT DISTINCT record_id FROM RecordCategoryRelations WHERE category_id IN (SELECT id FROM t) "
                               "ORDER BY record_id"))
    rows.emplace_back(index, r[0]);
  return rows;
}

// The ID of a catalog's category of a name, as text.
std::string categoryID(const std::string& path, const std::string& name) {
  const Db db(path);
  const auto rows = db.rows("SELECT id FROM Categories WHERE name = '" + name + "'");
  return rows.size() == 1 ? rows[0][0] : std::string("none");
}

std::string countOf(const Db& db, const std::string& record) {
  return db.one("SELECT v.value FROM RecordValues v JOIN FieldNames n ON n.short_id = v.field_id AND n.language = 0 "
                "WHERE n.name = 'Count' AND v.record_id = " + record);
}

}  // namespace

// A plug-in's collection over two catalog files: its finds by a map of
// category IDs are what SQLite selects of each file, a map that cannot be read
// for one catalog fails the whole find, its sort across both catalogs is the
// order of SQLite's values, and what it exports and imports is in the files.
TEST(CoreNativesTest, APlugInsCollectionOverTwoCatalogsFindsSortsAndExportsWhatSQLiteSees) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("core-multi");
  const std::string pathA = (dir / "a.ccf").string(), pathB = (dir / "b.ccf").string();
  ASSERT_EQ(makeCatalog(pathA), "");
  ASSERT_EQ(makeCatalog(pathB), "");
  {
    // A category of A alone, to travel to B.
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(pathA, {}, &c));
    int32_t id = 0;
    ASSERT_TRUE(c->categories().create(0, "Only In A", 0, &id));
  }
  // Categories by ID: a parent finds the records of its children, a category
  // named twice counts once, and one without records adds none.
  const std::string places = categoryID(pathA, "Places"), people = categoryID(pathA, "People");
  const std::string matchA = places, matchB = people + "," + categoryID(pathB, "Coast") + "," + people, addA = people;
  ASSERT_EQ(categoryID(pathB, "People"), people);
  // What SQLite selects before the Java tests import records into B.
  std::vector<std::pair<int, std::string>> expected, fromB, addedToA;
  {
    const Db a(pathA), b(pathB);
    expected = selected(a, 0, matchA);
    fromB = selected(b, 1, matchB);
    addedToA = selected(a, 0, addA);
  }
  ASSERT_EQ(expected.size(), 334u) << "every third record is in the Alps, below Places";
  ASSERT_EQ(fromB.size(), 333u);
  expected.insert(expected.end(), fromB.begin(), fromB.end());
  ASSERT_TRUE(startVM());
  setProperty("com.orvik.quorvel.test.catalogA", pathA);
  setProperty("com.orvik.quorvel.test.catalogB", pathB);
  setProperty("com.orvik.quorvel.test.matchA", matchA);
  setProperty("com.orvik.quorvel.test.matchB", matchB);
  setProperty("com.orvik.quorvel.test.addA", addA);
  setProperty("com.orvik.quorvel.test.out", dir.string());
  std::string vmText;
  const std::string report = runJUnit("com.orvik.quorvel.MultiCatalogCollectionTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 12 passed 12 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;
  EXPECT_EQ(CMultiCatalogCollection::liveObjects(), 0) << "every collection went with its Java object";

  Db a(pathA), b(pathB);
  EXPECT_EQ(javaRows(dir / "match-new.tsv"), expected);
  for (const auto& row : addedToA) expected.push_back(row);
  EXPECT_EQ(javaRows(dir / "match-added.tsv"), expected);
  EXPECT_EQ(javaRows(dir / "match-narrowed.tsv"), fromB);
  const auto f = facts(dir / "facts.tsv");
  EXPECT_EQ(f.at("counts"), "667\t1000\t333");

  // Sorted by Count over both catalogs: Java's rows give SQLite's values in order.
  const std::string allCounts = "SELECT v.value FROM RecordValues v JOIN FieldNames n ON n.short_id = v.field_id "
                                "AND n.language = 0 WHERE n.name = 'Count' AND v.record_id <= 1000";
  std::vector<long> sorted;
  for (const Db* db : {&a, &b})
    for (const auto& r : db->rows(allCounts)) sorted.push_back(std::stol(r[0]));
  std::sort(sorted.begin(), sorted.end());
  ASSERT_EQ(sorted.size(), 2000u);
  for (const char* file : {"sort-ascending.tsv", "sort-descending.tsv"}) {
    std::vector<long> shown;
    for (const auto& [index, record] : javaRows(dir / file)) shown.push_back(std::stol(countOf(index == 0 ? a : b, record)));
    if (std::string(file) == "sort-descending.tsv") std::reverse(shown.begin(), shown.end());
    EXPECT_EQ(shown, sorted) << file;
  }

  // The rows' export went into B as new records; the categories of both
  // catalogs went into one file, and A's own one into B.
  std::istringstream exported(f.at("exported"));
  std::string count, records, categories, found;
  std::getline(exported, count, '\t');
  std::getline(exported, records, '\t');
  std::getline(exported, categories, '\t');
  std::getline(exported, found, '\t');
  EXPECT_EQ(count, "667");
  EXPECT_EQ(Db(records).one("SELECT COUNT(*) FROM Records"), "667");
  EXPECT_EQ(b.one("SELECT COUNT(*) FROM AssetRecords"), "1667");
  EXPECT_EQ(b.one("SELECT COUNT(*) FROM AssetRecords r JOIN RecordValues v ON v.record_id = r.id JOIN FieldNames n "
                  "ON n.short_id = v.field_id AND n.language = 0 WHERE n.name = 'Name' AND v.value = 'Asset 300'"),
            "2")
      << "record 301 of A (named Asset 300, in the Alps) came along";
  EXPECT_EQ(Db(categories).one("SELECT COUNT(*) FROM Categories"), "5") << "the four both have once, and A's own";
  EXPECT_EQ(b.one("SELECT COUNT(*) FROM Categories WHERE name = 'Only In A'"), "1");
  EXPECT_EQ(b.one("SELECT COUNT(*) FROM Categories WHERE name = 'Alps'"), "1") << "a path there already is kept";
  EXPECT_EQ(Db(found).one("SELECT COUNT(*) FROM Categories"), "1") << "Alps, found in both";
  EXPECT_EQ(f.at("value"), countOf(b, "3")) << "the Count of the third row, record 3 of B";
}
