// Versions and check-in information of a record's asset as a plug-in reads
// them: the store that keeps checked-in versions is registered in this
// program, a VM of its own (-Xcheck:jni) runs the JUnit suite
// AssetVersionsTest, which checks a record out and in twice. Afterwards the
// store holds both versions with their comments, and the catalog's history
// both check-ins.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "platform/qcore/catalog.h"
#include "tests/application/java/java_suite.h"
#include "tests/support/test_env.h"
#include "tests/support/versions/version_store.h"

namespace fs = std::filesystem;

namespace {

// Reads one value straight from the catalog file through SQLite, so the test checks what reached
// the disk and not what the VM reports. It returns the first column of the first row as text. A
// file that does not open, a statement that does not compile, a missing row and a NULL all give
// the empty string, which matches none of the numbers expected below.
std::string scalar(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::string out;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
      if (const auto* t = sqlite3_column_text(s, 0)) out = reinterpret_cast<const char*>(t);
    // Finalizing a null statement does nothing, so this also serves a failed prepare. It has to
    // come before the close, which refuses a connection with open statements.
    sqlite3_finalize(s);
  }
  // Outside the branch because SQLite usually hands out a handle even when the open fails, and
  // that handle must be closed too.
  sqlite3_close(db);
  return out;
}

}  // namespace

TEST(AssetVersionsTest, APlugInReadsTheVersionsAndCheckInsOfARecordsAsset) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path dir = quorvel::test::freshDir("asset-versions");
  const fs::path work = dir / "work";
  fs::create_directories(work);
  const std::string catalog = (dir / "versions.ccf").string();
  {
    // The block's end destroys this catalog object before the VM starts, so the suite works on a
    // file this program no longer holds open through it.
    std::unique_ptr<qcore::Catalog> c;
    const qcore::Status st = qcore::Catalog::create(catalog, "Versions", &c);
    ASSERT_TRUE(st) << st.message();
  }
  ASSERT_TRUE(quorvel::test::registerVersionStore(fs::canonical("/proc/self/exe").string()));
  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  // The suite runs inside this VM and gets its paths only as system properties, so they are set
  // after the VM's start and before runJUnit.
  javasuite::setProperty("com.orvik.quorvel.test.catalog", catalog);
  javasuite::setProperty("com.orvik.quorvel.test.out", dir.string());
  javasuite::setProperty("com.orvik.quorvel.test.work", work.string());
  std::string vmText;
  const std::string report = javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner",
                                                 "com.orvik.quorvel.AssetVersionsTest", dir / "vm.log", &vmText);
  // The whole count is matched, since a run that found no test would also report no failure.
  EXPECT_NE(report.find("found 1 passed 1 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;

  const auto kept = quorvel::test::keptVersions((work / "versioned.txt").string());
  // Fatal, because the lines below index both entries.
  ASSERT_EQ(kept.size(), 2u);
  const std::string first(kept[0].bytes.begin(), kept[0].bytes.end()), second(kept[1].bytes.begin(), kept[1].bytes.end());
  EXPECT_EQ(first, "the first version");
  EXPECT_EQ(second, "the second, longer version");
  EXPECT_EQ(kept[0].comment, "first check-in");
  EXPECT_EQ(kept[1].comment, "second check-in");
  EXPECT_EQ(kept[0].number, 1);
  EXPECT_EQ(kept[1].number, 2);
  const std::string record = javasuite::readFile(dir / "record.tsv");
  // The text is appended to the SQL as it is; an empty one would leave an unfinished condition and
  // a misleading mismatch.
  ASSERT_FALSE(record.empty());
  EXPECT_EQ(scalar(catalog, "SELECT COUNT(*) FROM RecordHistory WHERE event = 3 AND record_id = " + record), "2");
  // The newest check-in is the second, hence the comparison with kept[1]; to_string matches the
  // text that scalar returns.
  EXPECT_EQ(scalar(catalog, "SELECT MAX(time) FROM RecordHistory WHERE event = 3 AND record_id = " + record),
            std::to_string(kept[1].date))
      << "the store's date is the catalog's check-in time";
  quorvel::test::unregisterVersionStore();
}
