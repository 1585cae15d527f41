// Assets and cataloging as a plug-in reaches them: a VM of this program's own
// (-Xcheck:jni) with the client's natives, and a JUnit suite (core/
// CoreAssetsTest) that catalogs a folder of corpus pictures into an empty
// catalog made here and works with file assets. Afterwards the catalog file,
// read with SQLite, must hold a record for every file the plug-in heard of,
// under the record ID it heard, and nothing for the file that failed.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/com/guid_text.h"
#include "platform/orvik/component_registry.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/qcore_module.h"
#include "tests/application/java/java_suite.h"
#include "tests/support/corpus.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::vector<std::string>> query(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::vector<std::string>> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << file << " does not open";
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* s = nullptr;
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const auto* t = sqlite3_column_text(s, i);
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
  return parts;
}

}  // namespace

TEST(CoreAssetsTest, APlugInCataloguesAFolderOfPicturesAndWorksWithFileAssets) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path pictures = quorvel::test::corpusDir("png/pngsuite");
  if (!fs::is_directory(pictures)) GTEST_SKIP() << "no corpus folder " << pictures << " (QUORVEL_CORPUS_DIR)";
  const fs::path dir = quorvel::test::freshDir("core-assets");
  const fs::path work = dir / "work";
  fs::create_directories(work);
  const std::string catalog = (dir / "assets.ccf").string();
  {
    std::unique_ptr<qcore::Catalog> c;
    const qcore::Status st = qcore::Catalog::create(catalog, "Assets", &c);
    ASSERT_TRUE(st) << st.message();
  }
  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  javasuite::setProperty("com.orvik.quorvel.test.catalog", catalog);
  javasuite::setProperty("com.orvik.quorvel.test.out", dir.string());
  javasuite::setProperty("com.orvik.quorvel.test.pictures", fs::absolute(pictures).lexically_normal().string());
  javasuite::setProperty("com.orvik.quorvel.test.work", work.string());
  const fs::path jpeg = quorvel::test::corpusDir("jpeg/libjpeg-turbo/testorig.jpg");
  if (!fs::exists(jpeg)) GTEST_SKIP() << "no corpus file " << jpeg << " (QUORVEL_CORPUS_DIR)";
  javasuite::setProperty("com.orvik.quorvel.test.jpeg", fs::absolute(jpeg).string());
  // The plug-ins built beside the client register themselves, as at the client's start.
  EXPECT_GE(comregRegisterModules(PLUGIN_DIR), 2) << "TAVRO_Filter and Depotry";
  std::string vmText;
  const std::string report =
      javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner", "com.orvik.quorvel.CoreAssetsTest", dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 9 passed 9 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;
  EXPECT_NE(vmText.find("a listener that throws once"), std::string::npos) << "the exception was printed: " << vmText;
  EXPECT_EQ(corenatives::liveCatalogingSinks(), 0) << "the sink went with its registration";
  for (const char* kind : {"CAsset", "CAssetEnumeration", "CAssetReference", "CAssetReferencePart"})
    EXPECT_EQ(CObjectHeap::liveObjects(kind), 0) << kind << ": every object went with its Java object";

  // Every file of the folder was heard of once, under the record the catalog holds for it.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(fs::absolute(pictures).lexically_normal()))
    if (e.is_regular_file()) files.insert(e.path().string());
  std::map<std::string, std::string> added;
  std::vector<std::string> failed;
  std::stringstream heard(javasuite::readFile(dir / "heard.tsv"));
  for (std::string line; std::getline(heard, line);) {
    const auto parts = split(line);
    ASSERT_GE(parts.size(), 2u) << line;
    if (parts[0] == "added") EXPECT_TRUE(added.emplace(parts[1], parts.at(2)).second) << "twice: " << line;
    if (parts[0] == "failed") failed.push_back(parts[1]);
  }
  EXPECT_EQ(added.size(), files.size());
  for (const std::string& f : files) EXPECT_EQ(added.count(f), 1u) << f;
  // The last suite catalogs one file of its own, which it checks out and in.
  const std::string record = javasuite::readFile(dir / "record.tsv");
  ASSERT_FALSE(record.empty());
  const auto stored = query(catalog, "SELECT record_id, CAST(data AS TEXT) FROM AssetReferenceParts WHERE record_id <> " +
                                         record + " ORDER BY record_id");
  EXPECT_EQ(stored.size(), files.size());
  for (const auto& row : stored) {
    const auto it = added.find(row.at(1));
    ASSERT_NE(it, added.end()) << row.at(1);
    EXPECT_EQ(it->second, row.at(0)) << row.at(1);
  }
  EXPECT_EQ(query(catalog, "SELECT COUNT(*) FROM AssetRecords").at(0).at(0), std::to_string(files.size() + 1));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], (work / "not-there.png").string());

  // The modules the plug-in listed are the components of the registry.
  std::set<std::string> expected, listed;
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  for (const auto& [category, kind] : {std::pair{qcore::kFilterCategory, "filter"}, std::pair{qcore::kAssetStoreCategory, "store"}})
    for (const CLSID& id : comregComponentsOfCategory(category)) {
      char progId[64] = {}, name[256] = {};
      ASSERT_EQ(registry->getComponentInfo(id, progId, sizeof progId, name, sizeof name), S_OK);
      expected.insert(guidToString(id).substr(1, 36) + "\t" + kind);
    }
  std::stringstream modules(javasuite::readFile(dir / "modules.tsv"));
  bool named = true;
  for (std::string line; std::getline(modules, line);) {
    const auto parts = split(line);
    ASSERT_EQ(parts.size(), 3u) << line;
    named = named && !parts[1].empty();
    listed.insert(parts[0] + "\t" + parts[2]);
  }
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(named) << "every module has a name";
  EXPECT_GE(expected.size(), 2u);

  // What the plug-in made and deleted.
  EXPECT_EQ(fs::file_size(work / "made.bin"), 200001u);
  EXPECT_FALSE(fs::exists(work / "broken.bin"));
  EXPECT_FALSE(fs::exists(work / "basn0g08.png"));

  // The record that was checked out, back, out and in again, then moved.
  EXPECT_EQ(query(catalog, "SELECT event FROM RecordHistory WHERE record_id = " + record + " ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"1"}, {"3"}}));
  EXPECT_EQ(query(catalog, "SELECT COUNT(*) FROM CheckOuts").at(0).at(0), "0");
  EXPECT_EQ(query(catalog, "SELECT CAST(data AS TEXT) FROM AssetReferenceParts WHERE record_id = " + record).at(0).at(0),
            (work / "out3" / "record.txt").string())
      << "pointed at the copy, in its canonical form";
}
