// Assets and cataloging as a plug-in reaches them: a VM of this program's own
// (-Xcheck:jni) with the client's natives, and a JUnit suite (core/
// CoreAssetsTest) that catalogs a folder of corpus pictures into an empty
// catalog made here and works with file assets. Afterwards the catalog file,
// read with SQLite, must hold a record for every file the plug-in heard of,
// under the record ID it heard, and nothing for the file that failed.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "application/java/natives/core_natives.h"
#include "platform/com/guid_text.h"
#include "platform/orvik/component_registry.h"
#include "platform/orvik/orvik_com.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_list_model.h"
#include "platform/qcore/asset_storages.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/session.h"
#include "platform/qcore/string_lists.h"
#include "platform/qcore/user_store.h"
#include "platform/qcore/qcore_module.h"
#include "tests/application/java/java_suite.h"
#include "tests/support/corpus.h"
#include "tests/support/jpeg_writer.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Returns the whole result of one statement as text, opened read-only so that a missing file is an
// error and not a new, empty database. SQL NULL and an empty text both come back as "". A failure
// is recorded in the running test, but the caller still gets a list, possibly an empty one, so a
// caller that takes at(0) then ends in an exception.
std::vector<std::vector<std::string>> query(const std::string& file, const std::string& sql) {
  sqlite3* db = nullptr;
  std::vector<std::vector<std::string>> rows;
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    ADD_FAILURE() << file << " does not open";
    // SQLite usually hands out a connection even when opening fails, so it has to be closed on
    // this path too; closing a null handle does nothing.
    sqlite3_close(db);
    return rows;
  }
  sqlite3_stmt* s = nullptr;
  // After a failed prepare the statement stays null: the loop below is skipped and
  // sqlite3_finalize accepts the null.
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) ADD_FAILURE() << sql << ": " << sqlite3_errmsg(db);
  // The loop ends on anything other than a row, so an error halfway looks like a shorter result.
  while (s && sqlite3_step(s) == SQLITE_ROW) {
    std::vector<std::string> row;
    for (int i = 0; i < sqlite3_column_count(s); ++i) {
      const auto* t = sqlite3_column_text(s, i);
      // The text pointer is null for SQL NULL, which std::string must not be built from.
      row.emplace_back(t ? reinterpret_cast<const char*>(t) : "");
    }
    rows.push_back(std::move(row));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return rows;
}

// Cuts a line at its tabs. An empty part in the middle is kept ("a", tab, tab, "b" gives three
// parts), but a tab at the very end adds none, and an empty line gives no parts at all.
std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  for (std::string part; std::getline(in, part, '\t');) parts.push_back(part);
  return parts;
}

}  // namespace

TEST(CoreAssetsTest, APlugInCataloguesAFolderOfPicturesAndWorksWithFileAssets) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  // The path is joined by the compiler from two adjacent literals, so JAVA_HOME_17 has to stay a
  // string literal macro.
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  const fs::path pictures = quorvel::test::corpusDir("png/pngsuite");
  if (!fs::is_directory(pictures)) GTEST_SKIP() << "no corpus folder " << pictures << " (QUORVEL_CORPUS_DIR)";
  const fs::path dir = quorvel::test::freshDir("core-assets");
  const fs::path work = dir / "work";
  fs::create_directories(work);
  const std::string catalog = (dir / "assets.ccf").string();
  // Filled in the block below and needed after it, when the catalog object is gone.
  int32_t nameField = 0;
  {
    // The block ends the life of this catalog object before the VM starts; what goes on to the
    // suite is the file and the number of the name field.
    std::unique_ptr<qcore::Catalog> c;
    const qcore::Status st = qcore::Catalog::create(catalog, "Assets", &c);
    ASSERT_TRUE(st) << st.message();
    const qcore::FieldDef* name = c->fields().byUid(qcore::TableKind::Records, qcore::kFieldRecordName);
    ASSERT_NE(name, nullptr);
    // The number is copied out because the definition is reached through the catalog's field table
    // and is not used beyond the catalog's life.
    nameField = name->shortId;
  }
  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  // The suite learns its paths through these properties, so each must be set before runJUnit; a
  // name changed here has to change in the Java suite too.
  javasuite::setProperty("com.orvik.quorvel.test.catalog", catalog);
  javasuite::setProperty("com.orvik.quorvel.test.out", dir.string());
  // The folder is made absolute and normalized in the same way as in the directory listing further
  // down. The paths Java reports are compared with that listing as plain text, so the two forms
  // must agree.
  javasuite::setProperty("com.orvik.quorvel.test.pictures", fs::absolute(pictures).lexically_normal().string());
  javasuite::setProperty("com.orvik.quorvel.test.work", work.string());
  javasuite::setProperty("com.orvik.quorvel.test.nameField", std::to_string(nameField));
  const fs::path jpeg = quorvel::test::corpusDir("jpeg/libjpeg-turbo/testorig.jpg");
  if (!fs::exists(jpeg)) GTEST_SKIP() << "no corpus file " << jpeg << " (QUORVEL_CORPUS_DIR)";
  javasuite::setProperty("com.orvik.quorvel.test.jpeg", fs::absolute(jpeg).string());
  // A picture of 1x4 sampling, whose sides TurboJPEG's header reader does not name.
  const fs::path sampled = dir / "sampled-1x4.jpg";
  {
    // Neither side is a multiple of 8, so the picture ends in partly filled blocks at the right
    // and at the bottom.
    const int w = 45, h = 29;
    std::vector<uint32_t> pixels(size_t(w) * size_t(h));
    // A ramp from left to right, the same in every row. The last column, 44, gives the bytes 220,
    // 132 and 44; since 44 * 5 is below 256, no byte carries into the next. That holds up to a
    // width of 52.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i % size_t(w)) * 0x050301u;
    const quorvel::test::JpegSampling luma{1, 4};
    const std::vector<uint8_t> bytes = quorvel::test::jpegOf(pixels, w, h, &luma);
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before its path goes to Java.
    std::ofstream(sampled, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  }
  javasuite::setProperty("com.orvik.quorvel.test.sampledJpeg", sampled.string());
  // The plug-ins built beside the client register themselves, as at the client's start.
  EXPECT_GE(comregRegisterModules(PLUGIN_DIR), 2) << "TAVRO_Filter and Depotry";
  std::string vmText;
  // Runs the whole suite and returns when it is over; the files read below are written by it in
  // the meantime.
  const std::string report =
      javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner", "com.orvik.quorvel.CoreAssetsTest", dir / "vm.log", &vmText);
  // The exact count also catches a suite that was found empty or only in part. It has to be
  // changed whenever a test is added to the Java class or taken out of it.
  EXPECT_NE(report.find("found 11 passed 11 failed 0"), std::string::npos) << report << vmText;
  // The VM's JNI checks report misuse by printing and not by failing a test, so its output is
  // searched for their words.
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  EXPECT_EQ(vmText.find("FATAL"), std::string::npos) << vmText;
  EXPECT_NE(vmText.find("a listener that throws once"), std::string::npos) << "the exception was printed: " << vmText;
  EXPECT_EQ(corenatives::liveCatalogingSinks(), 0) << "the sink went with its registration";
  // These counts are compared with zero and not with an earlier count, so this test relies on
  // nothing else in the process keeping an object of these kinds alive.
  for (const char* kind : {"CAsset", "CAssetEnumeration", "CAssetReference", "CAssetReferencePart"})
    EXPECT_EQ(CObjectHeap::liveObjects(kind), 0) << kind << ": every object went with its Java object";

  // Every file of the folder was heard of once, under the record the catalog holds for it.
  std::set<std::string> files;
  for (const auto& e : fs::directory_iterator(fs::absolute(pictures).lexically_normal()))
    if (e.is_regular_file()) files.insert(e.path().string());
  // From the path of a file to the record ID the plug-in heard for it, both as text.
  std::map<std::string, std::string> added;
  std::vector<std::string> failed;
  // Each line starts with a kind and a path, separated by tabs; an "added" line has the record ID
  // as its third part.
  std::stringstream heard(javasuite::readFile(dir / "heard.tsv"));
  for (std::string line; std::getline(heard, line);) {
    const auto parts = split(line);
    ASSERT_GE(parts.size(), 2u) << line;
    if (parts[0] == "added") {
      // emplace refuses a path that is already there, which is how a second report of the same
      // file shows. A line without an ID makes at(2) throw and ends the test here.
      EXPECT_TRUE(added.emplace(parts[1], parts.at(2)).second) << "twice: " << line;
    }
    if (parts[0] == "failed") failed.push_back(parts[1]);
  }
  // Equal sizes together with a hit for each file make the two sets the same: no file is missing
  // and no unexpected one was reported.
  EXPECT_EQ(added.size(), files.size());
  for (const std::string& f : files) EXPECT_EQ(added.count(f), 1u) << f;
  // The last suite catalogs one file of its own, which it checks out and in.
  const std::string record = javasuite::readFile(dir / "record.tsv");
  // The ID is pasted into the SQL below. With an empty one the condition would have no right side
  // and the statement would not compile.
  ASSERT_FALSE(record.empty());
  // The cast makes SQLite give the stored data as text, so that it can be compared with the paths
  // heard. The record of the last suite is left out because it is not a file of the folder.
  const auto stored = query(catalog, "SELECT record_id, CAST(data AS TEXT) FROM AssetReferenceParts WHERE record_id <> " +
                                         record + " ORDER BY record_id");
  EXPECT_EQ(stored.size(), files.size());
  for (const auto& row : stored) {
    // The stored path leads to the ID that was heard, which must be the ID of the row. As the
    // number of rows equals the number of files, this covers the folder in both directions.
    const auto it = added.find(row.at(1));
    ASSERT_NE(it, added.end()) << row.at(1);
    EXPECT_EQ(it->second, row.at(0)) << row.at(1);
  }
  // One more than the files of the folder, for the record the last suite made itself. A record
  // left behind for the failed file would show here as a further one.
  EXPECT_EQ(query(catalog, "SELECT COUNT(*) FROM AssetRecords").at(0).at(0), std::to_string(files.size() + 1));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0], (work / "not-there.png").string());

  // The modules the plug-in listed are the components of the registry.
  std::set<std::string> expected, listed;
  IComponentRegistry* registry = com_getComponentRegistryInterface();
  // Both categories are read straight from the registry. The kind is part of each entry, so a
  // component registered as filter and as store would count as two.
  for (const auto& [category, kind] : {std::pair{qcore::kFilterCategory, "filter"}, std::pair{qcore::kAssetStoreCategory, "store"}})
    for (const CLSID& id : comregComponentsOfCategory(category)) {
      char progId[64] = {}, name[256] = {};
      ASSERT_EQ(registry->getComponentInfo(id, progId, sizeof progId, name, sizeof name), S_OK);
      // The text of a GUID is 38 characters long with its braces; taking 36 from position 1 leaves
      // the 32 digits and 4 hyphens, the form in which the suite writes it.
      expected.insert(guidToString(id).substr(1, 36) + "\t" + kind);
    }
  std::stringstream modules(javasuite::readFile(dir / "modules.tsv"));
  // Collected over all lines and checked once at the end, so that a module without a name does not
  // hide the comparison of the lists.
  bool named = true;
  for (std::string line; std::getline(modules, line);) {
    const auto parts = split(line);
    // UID, name and kind. A missing name still gives three parts, because split keeps an empty
    // part in the middle.
    ASSERT_EQ(parts.size(), 3u) << line;
    named = named && !parts[1].empty();
    // The name is left out of the comparison, as only its presence is checked.
    listed.insert(parts[0] + "\t" + parts[2]);
  }
  EXPECT_EQ(listed, expected);
  EXPECT_TRUE(named) << "every module has a name";
  // Without this, two empty sets would pass as equal.
  EXPECT_GE(expected.size(), 2u);

  // What the plug-in made and deleted.
  EXPECT_EQ(fs::file_size(work / "made.bin"), 200001u);
  EXPECT_FALSE(fs::exists(work / "broken.bin"));
  EXPECT_FALSE(fs::exists(work / "basn0g08.png"));

  // The record that was checked out, back, out and in again, then moved.
  EXPECT_EQ(query(catalog, "SELECT event FROM RecordHistory WHERE record_id = " + record + " ORDER BY id"),
            (std::vector<std::vector<std::string>>{{"1"}, {"2"}, {"1"}, {"3"}}));
  EXPECT_EQ(query(catalog, "SELECT COUNT(*) FROM CheckOuts").at(0).at(0), "0");
  // Unlike a COUNT, this query can come back without rows; at(0) then throws, and the test fails
  // instead of reading past the end.
  EXPECT_EQ(query(catalog, "SELECT CAST(data AS TEXT) FROM AssetReferenceParts WHERE record_id = " + record).at(0).at(0),
            (work / "out3" / "record.txt").string())
      << "pointed at the copy, in its canonical form";
}

// The fields of a user logged into a catalog, written here into its rows and
// read by a plug-in by their types.
TEST(CoreAssetsTest, APlugInReadsTheFieldsOfItsUser) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  const fs::path dir = quorvel::test::freshDir("core-user-fields");
  const std::string path = (dir / "users.ccf").string();
  int32_t id = 0, user = 0, colours = 0, shapes = 0, blue = 0, circle = 0, square = 0;
  ASSERT_TRUE(qcore::CatalogHub::instance().create(path, "Users", &id).isOk());
  {
    // Held as long as the catalog pointer is in use; the block ends before the catalog is released
    // below.
    qcore::CatalogLock lock(id);
    qcore::Catalog* c = qcore::CatalogHub::instance().catalog(id);
    int32_t readers = 0;
    qcore::Role role;
    ASSERT_TRUE(c->users().addRole("Readers", &readers).isOk());
    // The role is read, changed and saved back, so the fields not touched here keep what addRole
    // gave them.
    ASSERT_TRUE(c->users().getRole(readers, &role).isOk());
    role.rights = {"$OpenCatalog"};
    ASSERT_TRUE(c->users().saveRole(role).isOk());
    ASSERT_TRUE(c->users().addUser("ulla", "test only: ulla", readers, false, &user).isOk());
    ASSERT_TRUE(c->stringLists().create("Colours", &colours).isOk());
    // Blue is the first entry of its list and Circle the first of the other. The check further
    // down that both have the same number depends on this order.
    ASSERT_TRUE(c->stringLists().addEntry(colours, "Blue", &blue).isOk());
    ASSERT_TRUE(c->stringLists().setText(colours, blue, 7, "Blau").isOk());
    ASSERT_TRUE(c->stringLists().create("Shapes", &shapes).isOk());
    ASSERT_TRUE(c->stringLists().addEntry(shapes, "Circle", &circle).isOk());
    ASSERT_TRUE(c->stringLists().addEntry(shapes, "Square", &square).isOk());
    ASSERT_TRUE(c->stringLists().setText(shapes, square, 7, "Quadrat").isOk());
  }
  qcore::CatalogHub::instance().release(id);  // SQLite writes the rows while the catalog is closed
  // {uid byte, type, name, value as SQL}
  const struct {
    int n;
    int type;
    const char* name;
    // Pasted into the statement as it is, so a text brings its own quotes and a blob its x'' form.
    // Quota and Badge are the two ends of a signed 32-bit integer, and Joined is 2^32 - 1, which
    // would come back as -1 if it were narrowed to one.
    std::string value;
  } rows[] = {{1, 0, "Department", "'Archive'"},  {2, 1, "Active", "1"},      {3, 2, "Quota", "-2147483648"},
              {4, 3, "Ratio", "0.25"},           {5, 4, "Joined", "4294967295"}, {6, 7, "Team", std::to_string(square)},
              {7, 7, "Shared", std::to_string(circle)}, {8, 5, "Photo", "x'00ff'"},   {9, 2, "Badge", "2147483647"}};
  std::string sql = "BEGIN;";
  // Each UID is written as 30 zeros and two digits, which is 16 bytes. The last byte is printed in
  // decimal, which equals its hexadecimal form for the values 1 to 9 used here.
  for (const auto& r : rows)
    sql += "INSERT INTO UserFieldValues VALUES(" + std::to_string(user) + ", x'" + std::string(30, '0') +
           (r.n < 16 ? "0" : "") + std::to_string(r.n) + "', " + std::to_string(r.type) + ", '" + r.name + "', " + r.value + ");";
  sql += "COMMIT;";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  // SQLite sets the message only on failure; the test on null keeps a null pointer out of the
  // stream.
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
  // Circle's number in the colours too, so that the entry is ambiguous without
  // a list; Square's only in the shapes.
  ASSERT_EQ(circle, blue);
  ASSERT_NE(square, blue);
  // This connection is closed before the hub opens the file again.
  sqlite3_close(db);
  // Writes id anew: the login and the final release must use this number, not the one from create.
  ASSERT_TRUE(qcore::CatalogHub::instance().open(path, {}, &id).isOk());
  auto* session = new CQuorvelSession;
  // Never logged in, so its context is the one Java gets as "nobody".
  auto* alone = new CQuorvelSession;
  ASSERT_TRUE(session->initialize(0, nullptr, "ulla") && alone->initialize(0, nullptr, "ulla"));
  const qcore::Status login = session->loginToCatalog(id, "ulla", "test only: ulla");
  ASSERT_TRUE(login.isOk()) << login.message();
  jobject context = nullptr, nobody = nullptr;
  ASSERT_TRUE(to_jobject(javasuite::env(), "UserContext", session->getUserContext(), &context));
  ASSERT_TRUE(to_jobject(javasuite::env(), "UserContext", alone->getUserContext(), &nobody));
  // The references are taken before the sessions are let go; in the opposite order the last
  // reference could disappear while the contexts are still needed.
  session->getUserContext()->AddRef();
  alone->getUserContext()->AddRef();
  session->Release();  // the contexts hold them
  alone->Release();
  JNIEnv* e = javasuite::env();
  jclass given = e->FindClass("com/orvik/quorvel/test/UsersGiven");
  ASSERT_NE(given, nullptr);
  // The field is looked up by its exact name and type descriptor, so renaming or moving it in Java
  // has to be followed here.
  e->SetStaticObjectField(given, e->GetStaticFieldID(given, "user", "Lcom/orvik/quorvel/UserContext;"), context);
  e->SetStaticObjectField(given, e->GetStaticFieldID(given, "nobody", "Lcom/orvik/quorvel/UserContext;"), nobody);
  javasuite::setProperty("com.orvik.quorvel.test.out", dir.string());
  std::string vmText;
  // Nine rows were written but seven are expected back. Shared holds Circle's number, which both
  // string lists have, and is left out; Team holds Square's, which only the shapes have, and is
  // read. Photo, the row with the blob, is not listed either.
  const std::string report = javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner", "com.orvik.quorvel.CoreUserFieldsTest",
                                                 dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 1 passed 1 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;
  // What Java read is what the rows hold, each as its type's Java object.
  EXPECT_EQ(javasuite::readFile(dir / "fields.tsv"),
            "Department\t0\tString Archive\nActive\t1\tBoolean true\nQuota\t2\tInteger -2147483648\n"
            "Ratio\t3\tDouble 0.25\nJoined\t4\tdate 4294967295\nTeam\t7\tInteger " + std::to_string(square) +
                "\nBadge\t2\tInteger 2147483647\n");
  qcore::CatalogHub::instance().release(id);
}


// The asset formats of the standard set and the asset storages, as a plug-in
// holds them: what Java reads is what the filters and stores of the component
// registry give, and a format it switches off is one the session no longer
// catalogs with.
TEST(CoreAssetsTest, APlugInListsMovesAndSwitchesOffAssetFormats) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  const fs::path dir = quorvel::test::freshDir("core-asset-lists");
  comregRegisterModules(PLUGIN_DIR);
  // COM on this thread, as the core module's start gives it (the test may run
  // first, or alone when the corpus test before it is skipped).
  ASSERT_GE(comInit(), 0);
  // Declared after the check of comInit, so comExit runs only for a start that succeeded, and also
  // when a later ASSERT leaves the test early.
  const struct ComScope { ~ComScope() { comExit(); } } comScope;
  std::vector<std::string> formatRows, storageRows;
  // The expected rows are taken from the registry before Java is involved, in the client's current
  // language, since the rows compared contain names.
  const qcore::CAssetFormats registered = qcore::CAssetFormats::fromRegistry(CQuorvel::g_LanguageID);
  for (long i = 0; i < registered.countAssetFormat(); ++i) {
    const qcore::CAssetFormat& f = *const_cast<qcore::CAssetFormats&>(registered).getAssetFormat(i);
    // Name, extension, file format, filter UID and index in the filter, joined by bars. The suite
    // has to build its rows in exactly this form, as they are compared as whole texts.
    formatRows.push_back(f.getName() + "|" + f.getExtension() + "|" + f.getFileFormat() + "|" +
                         guidToString(f.getFilterClassUID()).substr(1, 36) + "|" + std::to_string(f.getFormatIndexInFilter()));
  }
  qcore::CAssetStorages stores = qcore::CAssetStorages::fromRegistry();
  for (long i = 0; i < stores.countAssetStorage(); ++i)
    storageRows.push_back(guidToString(stores.getAssetStorage(i)->getAssetStorageUID()).substr(1, 36) + "|" +
                          stores.getAssetStorage(i)->getName());
  ASSERT_GE(formatRows.size(), 2u) << "TAVRO_Filter's formats";
  ASSERT_GE(storageRows.size(), 1u);

  const char* const kinds[] = {CAssetFormats::kClass, CAssetFormat::kClass, CAssetStorages::kClass, CAssetStorage::kClass};
  long alive[std::size(kinds)];
  // Counted before the session exists. The end of the test compares with these numbers and not
  // with zero, so objects left by something earlier do not matter.
  for (size_t k = 0; k < std::size(kinds); ++k) alive[k] = CModelObject::liveObjects(kinds[k]);
  auto* session = new CQuorvelSession;
  ASSERT_TRUE(session->initialize(0, nullptr, "ulla"));
  CAppEnv* env = nullptr;
  ASSERT_TRUE(session->getAppEnv("", &env, 0));
  JNIEnv* e = javasuite::env();
  jobject formats = nullptr, storages = nullptr;
  ASSERT_TRUE(to_jobject(e, "AssetFormats", CAssetFormats::create(session, env), &formats));
  ASSERT_TRUE(to_jobject(e, "modules/AssetStorages", CAssetStorages::create(session), &storages));
  jclass given = e->FindClass("com/orvik/quorvel/test/AssetListsGiven");
  ASSERT_NE(given, nullptr);
  // Makes a Java string array of the rows. A text that cannot be converted is recorded as a
  // failure and leaves null in its place.
  auto texts = [&](const std::vector<std::string>& rows) {
    jobjectArray array = e->NewObjectArray(static_cast<jsize>(rows.size()), e->FindClass("java/lang/String"), nullptr);
    for (size_t i = 0; i < rows.size(); ++i) {
      jstring row = nullptr;
      EXPECT_TRUE(corenatives::toJava(e, rows[i], &row));  // as the natives convert texts
      e->SetObjectArrayElement(array, static_cast<jsize>(i), row);
    }
    return array;
  };
  // All four fields must be filled before the suite runs, because it finds its input there.
  e->SetStaticObjectField(given, e->GetStaticFieldID(given, "formats", "Lcom/orvik/quorvel/AssetFormats;"), formats);
  e->SetStaticObjectField(given, e->GetStaticFieldID(given, "storages", "Lcom/orvik/quorvel/modules/AssetStorages;"), storages);
  e->SetStaticObjectField(given, e->GetStaticFieldID(given, "formatRows", "[Ljava/lang/String;"), texts(formatRows));
  e->SetStaticObjectField(given, e->GetStaticFieldID(given, "storageRows", "[Ljava/lang/String;"), texts(storageRows));
  std::string vmText;
  const std::string report = javasuite::runJUnit("com/orvik/quorvel/test/CoreNativesRunner", "com.orvik.quorvel.CoreAssetListsTest",
                                                 dir / "vm.log", &vmText);
  EXPECT_NE(report.find("found 3 passed 3 failed 0"), std::string::npos) << report << vmText;
  EXPECT_EQ(vmText.find("WARNING"), std::string::npos) << vmText;

  // The format Java switched off is the first of the list the session catalogs with, now inactive.
  auto text = [&](const char* field) {
    auto t = static_cast<jstring>(e->GetStaticObjectField(given, e->GetStaticFieldID(given, field, "Ljava/lang/String;")));
    // Stays when the suite never set the field; it contains no bar and so cannot equal a row.
    std::string s = "<none>";
    if (t) {
      EXPECT_TRUE(corenatives::textOf(e, t, &s));  // as the natives convert texts
    }
    return s;
  };
  EXPECT_EQ(text("switchedOff"), formatRows[0]);
  // A reference into the environment, so this and the formats taken from it may be used only until
  // env is released below.
  qcore::CAssetFormats& live = env->getAssetFormats();
  ASSERT_EQ(live.countAssetFormat(), static_cast<long>(formatRows.size()));
  const qcore::CAssetFormat* first = live.getAssetFormat(0);
  EXPECT_EQ(first->getName(), formatRows[0].substr(0, formatRows[0].find('|')));
  EXPECT_FALSE(first->getIsActive());
  // The filter's UID and the index together identify a format. Other formats may share the
  // extension and still be offered, so only a match in both is wrong.
  for (const qcore::CAssetFormat* f : live.formatsForExtension(first->getExtension()))
    EXPECT_FALSE(f->getFilterClassUID() == first->getFilterClassUID() && f->getFormatIndexInFilter() == first->getFormatIndexInFilter())
        << "an inactive format is not offered for its extension";
  // Starts at 1 because the first format is the one switched off; the others must not have been
  // changed with it.
  for (long i = 1; i < live.countAssetFormat(); ++i) EXPECT_TRUE(live.getAssetFormat(i)->getIsActive()) << i;
  env->Release();
  session->Release();  // the Java objects held it; they are gone
  for (size_t k = 0; k < std::size(kinds); ++k)
    EXPECT_EQ(CModelObject::liveObjects(kinds[k]), alive[k]) << kinds[k] << ": every object went with its Java object";
}

// A Java input stream handed to the core: its size is what the stream holds
// when it is handed over, and the bytes come in order up to that size.
TEST(CoreAssetsTest, AJavaInputStreamTellsItsSizeAndGivesItsBytes) {
  if (std::string(JUNIT_JAR).empty()) GTEST_SKIP() << "junit5 is not installed";
  if (!fs::exists(JAVA_HOME_17 "/lib/server/libjvm.so")) GTEST_SKIP() << "no Java 17 runtime";
  ASSERT_TRUE(javasuite::startVM(JAVA_HOME_17, std::string(QUORVEL_JAR) + ":" + JUNIT_JAR + ":" + CORE_TESTS_JAR));
  JNIEnv* e = javasuite::env();
  for (const jsize length : {0, 5, 70000}) {  // empty, small, more than one transfer buffer
    std::vector<jbyte> bytes(static_cast<size_t>(length));
    // Neighbouring bytes differ and the pattern repeats only after 256, so a lost or swapped byte
    // shows. The product is cut to a byte: 36 gives 252, stored as -4, and 37 gives 259, stored as
    // 3.
    for (jsize i = 0; i < length; ++i) bytes[static_cast<size_t>(i)] = static_cast<jbyte>(i * 7);
    jbyteArray array = e->NewByteArray(length);
    e->SetByteArrayRegion(array, 0, length, bytes.data());
    jclass c = e->FindClass("java/io/ByteArrayInputStream");
    jobject in = e->NewObject(c, e->GetMethodID(c, "<init>", "([B)V"), array);
    ASSERT_NE(in, nullptr);
    IDataStream* stream = corenatives::newJavaInputStream(e, in);
    ASSERT_NE(stream, nullptr) << length;
    // 99 is none of the lengths tested, so a call that reports success without writing its result
    // is noticed.
    ULONGLONG size = 99, position = 99, done = 0;
    ASSERT_EQ(stream->getSize(&size), S_OK);
    EXPECT_EQ(size, static_cast<ULONGLONG>(length));
    // One byte more than the stream holds, to see that reading stops at the end. It also gives the
    // empty stream a real buffer.
    std::vector<jbyte> got(static_cast<size_t>(length) + 1);
    stream->read(got.data(), static_cast<ULONGLONG>(length) + 1, &done);
    EXPECT_EQ(done, static_cast<ULONGLONG>(length)) << "the end comes after the last byte";
    // Drops the byte that was only there to ask for too much, so that the contents can be compared
    // whole.
    got.resize(static_cast<size_t>(done));
    EXPECT_EQ(got, bytes);
    ASSERT_EQ(stream->getPos(&position), S_OK);
    EXPECT_EQ(position, static_cast<ULONGLONG>(length));
    // Asked again after everything was read, when the Java stream itself has nothing left to
    // offer.
    ASSERT_EQ(stream->getSize(&size), S_OK);
    EXPECT_EQ(size, static_cast<ULONGLONG>(length)) << "the size stays what it was";
    stream->Release();
    EXPECT_FALSE(e->ExceptionCheck());
    // This code is not called from Java, so no return to the VM frees the local references; they
    // are dropped in each round.
    e->DeleteLocalRef(in);
    e->DeleteLocalRef(c);
    e->DeleteLocalRef(array);
  }
}
