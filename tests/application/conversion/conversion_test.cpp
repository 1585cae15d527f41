// Whole conversions of fixture catalogs, checked with sqlite3 on the new
// file: every record value, the category tree with new IDs and related
// categories pointing at their origins, string lists, users and their mapped
// permissions, properties with the write password only as a hash, record
// categories, thumbnails, and converted file references that resolve through
// the volume table. Both byte orders give the same catalog. Damaged files,
// a target that is the source and a cancel leave no new catalog and an
// existing target as it was.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "application/conversion/catalog_conversion.h"
#include "application/conversion/version4_record.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/progress.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/upk.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_object.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "tests/application/conversion/v4_fixture.h"
#include "tests/support/test_env.h"

namespace fs = std::filesystem;

namespace {

// Runs the sqlite3 shell on a read-only URI, so a check can't change the catalog it looks at. Rows
// come back separated by newlines and columns by '|'. 2>&1 puts an error message into the result,
// where it fails the comparison instead of looking like an empty answer. The query stands in
// double quotes on a shell command line, so it must hold no double quote, dollar sign or backtick.
std::string sql(const std::string& db, const std::string& query) {
  std::string out;
  const std::string command = "sqlite3 -batch -separator '|' 'file:" + db + "?mode=ro' \"" + query + "\" 2>&1";
  if (FILE* p = popen(command.c_str(), "r")) {
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    pclose(p);
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // Trailing newlines are gone by now, so an empty value and a query without rows both come back
  // as "". A failed popen gives "" as well.
  return out;
}

// A file that can't be opened gives an empty string, so comparing with a non-empty text also
// proves that the file is there.
std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A record field's value as sqlite3 shows it.
std::string value(const std::string& db, int record, uint8_t field, const char* as = "value") {
  // The field number becomes the fourth byte of the uid, in hex: field 0x1F gives
  // AF4B2E1F5F6A11D2. LIKE with the closing % accepts whatever bytes follow.
  char uid[64];
  std::snprintf(uid, sizeof uid, "AF4B2E%02X5F6A11D2", field);
  // `as` is an SQL expression over the value column, such as length(value), or hex(value) for
  // binary data. A record without a value for the field has no row to show, which reads as "".
  return sql(db, "SELECT " + std::string(as) +
                     " FROM RecordValues v JOIN FieldDefinitions f ON f.short_id = v.field_id "
                     "WHERE v.record_id = " +
                     std::to_string(record) + " AND hex(f.uid) LIKE '" + uid + "%'");
}

// Fixture for whole conversions and single records. Tests put their files in dir_, run convert()
// or the record functions with env_, and then look at the result from outside through sql(),
// value(), fileBytes() and filesIn().
class Conversion : public ::testing::Test {
 protected:
  // Runs once for the suite: the strings folder and the module are process-wide and serve all its
  // tests.
  static void SetUpTestSuite() {
    ursAddStringsFolder(CLIENT_RESOURCES);
    ASSERT_TRUE(CQuorvel::initModule());
  }
  // Each step is an assertion, since the later ones build on it: the session must be initialized
  // before it can hand out the environment. The directory has to start empty because several tests
  // compare its complete listing.
  void SetUp() override {
    dir_ = quorvel::test::freshDir("conversion");
    session_ = std::make_unique<CQuorvelSession>();
    ASSERT_TRUE(session_->initialize(0, nullptr, nullptr));
    ASSERT_TRUE(session_->getAppEnv("", &env_, 0));
    ASSERT_TRUE(fs::exists(kTemplate)) << kTemplate;
  }
  // gtest calls this even when SetUp stopped at a failed assertion, so env_ may still be null. The
  // release comes before session_ is destroyed, which happens only with the fixture object itself.
  void TearDown() override {
    if (env_) env_->Release();
  }
  // Returns the full path, so the call can stand directly in the arguments of convert().
  std::string fixture(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = (dir_ / name).string();
    v4fixture::writeFile(path, bytes);
    return path;
  }
  // Collection is ended on success and failure alike, so one call's errors don't run into the
  // next. `errors` is assigned, not appended to: a vector used for several calls holds those of
  // the last one only.
  bool convert(const std::string& source, const std::string& target, std::vector<uerError>* errors = nullptr) {
    uerBeginCollectingErrors();
    const bool ok = convertCatalog(env_, source, kTemplate, target);
    std::vector<uerError> e = uerEndCollectingErrors(false);
    if (errors) *errors = e;
    return ok;
  }
  // Nothing but the files the test put there.
  std::vector<std::string> filesIn() const {
    // directory_iterator gives entries in no particular order, so they are sorted for comparison
    // with a fixed list. Subdirectories are listed by name, but what is in them is not.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  // The new catalog starts as a copy of this file from the build's output directory. Tests that
  // write records directly copy it first and leave the original alone.
  const std::string kTemplate = std::string(QUORVEL_BIN_DIR) + "/Quorvel 4 Template.ccf";
  fs::path dir_;
  std::unique_ptr<CQuorvelSession> session_;
  // A counted reference obtained in SetUp and given back in TearDown.
  CAppEnv* env_ = nullptr;
};

// Converts the sample catalog once and checks the result table by table, so a failing line names
// the field or table that went wrong. The conversion itself is an assertion because nothing after
// it makes sense without a target.
TEST_F(Conversion, EveryPartOfTheOldCatalogArrives) {
  const fs::path volume = dir_ / "archive-mount";
  fs::create_directories(volume / "Photos" / "2001");
  std::ofstream(volume / "Photos" / "2001" / "beach.jpg") << "jpeg";
  fs::create_directories(dir_ / "d" / "Shoots" / "Harbour");
  ASSERT_TRUE(qcore::setVersion4VolumeMountPoint("Archive", volume.string()).isOk());
  // The cataloging folder is stored as a resolved path, so its volume D: needs a mount point
  // before the conversion runs. The Archive volume of the media reference is looked up later, when
  // the path is asked for.
  ASSERT_TRUE(qcore::setVersion4VolumeMountPoint("D:", (dir_ / "d").string()).isOk());
  const std::string source = fixture("old.ccf", v4fixture::write(v4fixture::sample(false)));
  const std::string target = (dir_ / "new.ccf").string();
  std::vector<uerError> errors;
  ASSERT_TRUE(convert(source, target, &errors)) << (errors.empty() ? "" : errors[0].text.getUTF8());
  EXPECT_TRUE(errors.empty());
  EXPECT_FALSE(version4ConversionHadProblems());
  EXPECT_EQ(filesIn(), (std::vector<std::string>{"archive-mount", "d", "new.ccf", "old.ccf"})) << "no temporary left";

  // Records: two live ones, with every field of the key table.
  ASSERT_EQ(sql(target, "SELECT count(*) FROM AssetRecords"), "2");
  // Record names are not cut: 306 characters arrive, while a category name further down ends at
  // 255.
  EXPECT_EQ(value(target, 1, kV4RecordName, "length(value)"), "306") << "the whole name";
  EXPECT_EQ(value(target, 1, kV4Description), "Grüße € 日本 " + std::string(400, 'd')) << "every 16-bit character";
  EXPECT_EQ(value(target, 1, kV4ChangePermission), "1");
  EXPECT_EQ(value(target, 1, kV4DontDelete), "0");
  EXPECT_EQ(value(target, 1, kV4DataSize), "123456");
  EXPECT_EQ(value(target, 1, kV4ResourceSize), "77");
  EXPECT_EQ(value(target, 1, kV4FileFormat), "JPEG File Interchange");
  EXPECT_EQ(value(target, 1, kV4FileType), "JPEG");
  EXPECT_EQ(value(target, 1, kV4FileCreator), "8BIM");
  EXPECT_EQ(value(target, 1, kV4AssetCreated), "1000000000");
  EXPECT_EQ(value(target, 1, kV4AssetModified), "1000003600");
  EXPECT_EQ(value(target, 1, kV4RecordCreated), "1000000000");
  EXPECT_EQ(value(target, 1, kV4RecordModified), "1000000600");
  EXPECT_EQ(value(target, 1, kV4HorizontalResolution), "") << "-1 leaves it empty";
  EXPECT_EQ(value(target, 1, kV4VerticalResolution), "300.0");
  // A height just below zero is kept as a number, in contrast to the horizontal resolution above,
  // where -1 means no value.
  EXPECT_EQ(value(target, 1, kV4Height), "-1.52587890625e-05") << "-1/65536";
  EXPECT_EQ(value(target, 1, kV4Width), "4.5");
  EXPECT_EQ(value(target, 1, kV4ColorMode), "2") << "kind 7 is colour";
  EXPECT_EQ(value(target, 1, kV4Status), "1");
  EXPECT_EQ(value(target, 1, kV4Software), "Scanner Suite 3");
  EXPECT_EQ(value(target, 1, kV4UserName), "anna");
  EXPECT_EQ(value(target, 1, kV4TypeSpecific, "hex(value)"), "010203");
  // Only the eight signature bytes that begin a PNG file are compared, not the compressed picture
  // data after them.
  EXPECT_EQ(value(target, 1, kV4Thumbnail, "hex(substr(value, 1, 8))"), "89504E470D0A1A0A") << "a PNG picture";
  EXPECT_EQ(value(target, 2, kV4Thumbnail), "") << "a record without one";
  // The expected ID is worked out in local time, so the check holds in whatever time zone the test
  // runs. Only the hour is set to 0; minutes and seconds stay.
  struct tm day {};
  ASSERT_TRUE(oiuTimeToTM(1000000000, &day));
  day.tm_hour = 0;
  EXPECT_EQ(value(target, 1, kV4AssetID), std::to_string(oiuTMToTime(&day))) << "the creation time at hour 0";
  // The media references: K2 with its own fields and a reference; K1 names only.
  EXPECT_EQ(value(target, 1, kV4AssetName), "beach.jpg");
  EXPECT_EQ(value(target, 1, kV4VolumeName), "Archive");
  EXPECT_EQ(value(target, 1, kV4FolderName), "Photos\\2001");
  EXPECT_EQ(value(target, 1, kV4K2File), "beach.jpg");
  EXPECT_EQ(value(target, 1, kV4K2Volume), "Archive");
  EXPECT_EQ(value(target, 1, kV4K2Folder), "Photos\\2001");
  EXPECT_EQ(value(target, 1, kV4K1File), "");
  EXPECT_EQ(value(target, 2, kV4K1Volume), "Macintosh HD");
  EXPECT_EQ(value(target, 2, kV4K1Folder), "Pictures");
  EXPECT_EQ(value(target, 2, kV4K1File), "cat.tif");
  EXPECT_EQ(sql(target, "SELECT record_id, name FROM AssetReferenceParts"), "1|beach.jpg") << "K1 has no store here";
  {
    std::unique_ptr<qcore::Catalog> c;
    ASSERT_TRUE(qcore::Catalog::open(target, {true, 0}, &c).isOk());
    qcore::AssetRef ref;
    ASSERT_TRUE(c->assetRefs().get(1, &ref).isOk());
    EXPECT_EQ(qcore::assetRefFilePath(ref), (volume / "Photos" / "2001" / "beach.jpg").string());
    // The reference keeps the volume's name and not a finished path. The same `ref` therefore
    // stops resolving as soon as the mount point is taken away, without being read again.
    ASSERT_TRUE(qcore::setVersion4VolumeMountPoint("Archive", "").isOk());
    EXPECT_EQ(qcore::assetRefFilePath(ref), "") << "an unknown volume does not resolve";
    // Starts at -1, which no expected result equals, so a call that leaves it unwritten is
    // noticed. `mode` below does the same.
    int32_t bits = -1;
    const std::vector<qcore::UserInfo> users = c->users().users();
    ASSERT_EQ(users.size(), 2u);
    EXPECT_EQ(users[0].login, "anna");
    ASSERT_TRUE(c->users().version4Permissions(users[0].id, &bits).isOk());
    EXPECT_EQ(bits, 0x1F) << "0x37: bits 0-2, 4 to 3, 5 to 4";
    EXPECT_EQ(users[1].login, "bert");
    ASSERT_TRUE(c->users().version4Permissions(users[1].id, &bits).isOk());
    EXPECT_EQ(bits, 0) << "old bit 3 is dropped";
    qcore::UserContext who;
    EXPECT_FALSE(c->users().login("anna", "", &who).isOk()) << "no empty password";
    // The properties are reached through the catalog's COM-style object. Both are counted
    // references and must be released before `c` goes out of scope, as they were made from that
    // catalog.
    qcore::ICatalog* object = qcore::qcNewCatalogObject(*c, 0);
    qcore::ICatalogProperties* props = nullptr;
    ASSERT_EQ(object->GetProperties(&props), S_OK);
    EXPECT_EQ(props->CheckWritePassword(u"Harbour-Pass-7"), S_OK);
    EXPECT_NE(props->CheckWritePassword(u"Old-Pass"), S_OK);
    LONG size = 0, mode = -1;
    EXPECT_EQ(props->GetThumbnailSize(&size), S_OK);
    EXPECT_EQ(size, 128);
    EXPECT_EQ(props->GetCatalogingFolderMode(&mode), S_OK);
    EXPECT_EQ(mode, 2) << "'COUS' 0";
    props->Release();
    object->Release();
  }
  EXPECT_EQ(sql(target, "SELECT value FROM CatalogSettings WHERE key = 'cataloging-folder'"),
            (dir_ / "d" / "Shoots" / "Harbour").string());
  EXPECT_EQ(sql(target, "SELECT value FROM CatalogSettings WHERE key = 'name'"), "old.ccf");
  // Searching the raw bytes covers the whole database file, whichever table or unused page the
  // text might sit in.
  EXPECT_EQ(fileBytes(target).find("Harbour-Pass-7"), std::string::npos) << "no password in clear";

  // Categories: new IDs in walk order, the related one pointing at its origin.
  EXPECT_EQ(sql(target,
                "SELECT c.name, IFNULL(p.name, '-'), c.kind, IFNULL(o.name, '-'), IFNULL(c.volume, ''), "
                "IFNULL(c.directory, '') FROM Categories c LEFT JOIN Categories p ON p.id = c.parent_id "
                "LEFT JOIN Categories o ON o.id = c.origin_id WHERE length(c.name) < 100 ORDER BY c.id"),
            "Animals|-|0|-||\nCats|Animals|0|-||\nDrive|-|2|-|7|9\nShoots|-|2|-|/srv|shoots\nClosed|-|0|-||\n"
            "Inside|Closed|0|-||\nCats again|-|1|Cats||");
  // The listing above passes over names of 100 characters or more, so the long one is checked
  // here. A single line "255" also shows that there is exactly one such category.
  EXPECT_EQ(sql(target, "SELECT length(name) FROM Categories WHERE length(name) >= 100"), "255");
  EXPECT_EQ(sql(target,
                "SELECT r.record_id, c.name FROM RecordCategoryRelations r JOIN Categories c ON "
                "c.id = r.category_id ORDER BY r.record_id, c.name"),
            "1|Animals\n1|Cats\n2|Inside\n2|" + std::string(255, 'x'))
      << "the related category stands for its origin; the unknown ID 99 is passed over";
  // String lists: entry i holds the text whose index is i.
  EXPECT_EQ(sql(target,
                "SELECT t.entry_id, t.text FROM StringListTexts t JOIN StringLists l ON l.id = t.list_id "
                "WHERE l.name = 'Status' AND t.language = 0 ORDER BY t.entry_id"),
            "0|New\n1|In Work\n2|Approved\n5|Café");
}

// Writes the same sample in both byte orders, converts each and compares the two new catalogs with
// each other, not with fixed values. A value read in the wrong order shows up as a differing row.
TEST_F(Conversion, BothByteOrdersGiveTheSameCatalog) {
  const std::string little = (dir_ / "little-new.ccf").string();
  const std::string big = (dir_ / "big-new.ccf").string();
  ASSERT_TRUE(convert(fixture("little.ccf", v4fixture::write(v4fixture::sample(false))), little));
  ASSERT_TRUE(convert(fixture("big.ccf", v4fixture::write(v4fixture::sample(true))), big));
  // Each query is ordered, so row order can't cause a difference. Two kinds of setting are left
  // out: the write-password- keys, and the name, which is taken from the source file and so is
  // little.ccf in one and big.ccf in the other.
  const char* queries[] = {
      "SELECT * FROM RecordValues ORDER BY 1, 2",
      "SELECT * FROM Categories ORDER BY id",
      "SELECT * FROM RecordCategoryRelations ORDER BY 1, 2",
      "SELECT * FROM AssetReferenceParts ORDER BY 1, 2",
      "SELECT * FROM StringListTexts ORDER BY 1, 2, 3",
      "SELECT login, role_id, is_admin FROM Users ORDER BY id",
      "SELECT * FROM UserFieldValues ORDER BY 1",
      "SELECT * FROM CatalogSettings WHERE key NOT LIKE 'write-password-%' AND key <> 'name' ORDER BY key",
  };
  for (const char* q : queries) {
    const std::string a = sql(little, q);
    // Two empty results would be equal too, so each table must have something to compare.
    EXPECT_FALSE(a.empty()) << q;
    EXPECT_EQ(a, sql(big, q)) << q;
  }
}

// Each case spoils one thing in an otherwise good catalog and names the error that must be
// reported last.
TEST_F(Conversion, BadFilesReportAndLeaveNoTarget) {
  v4fixture::Layout layout;
  const std::vector<uint8_t> good = v4fixture::write(v4fixture::sample(false), &layout);
  // The layout gives positions within a stream, and fileOffset turns them into positions in the
  // file, where the damage is done. Data entry 5 is the category tree.
  const size_t tree = layout.fileOffset(true, layout.dataOffsets[5]);
  const size_t firstRecord = layout.fileOffset(false, layout.recordOffsets[0]);
  // ID 5 appears first at the top level and then again below 7, which is itself below 5. Following
  // parents from there goes 5, 7, 5 and never reaches the top.
  v4fixture::Catalog cyclic = v4fixture::sample(false);
  cyclic.data[5].pack = v4fixture::categoryTree({{5, 0, 0x2, u"a"}, {7, 5, 0x2, u"b"}, {5, 7, 0x2, u"c"}}, 8);
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    long error;
  };
  std::vector<Case> cases;
  // Works on a copy of `good`, so the damage of one case doesn't carry over to the next.
  auto damaged = [&](std::function<void(std::vector<uint8_t>&)> f) {
    std::vector<uint8_t> b = good;
    f(b);
    return b;
  };
  cases.push_back({"bad magic", damaged([](auto& b) { b[0] = 'x'; }), kStrDb4NotACatalog});
  // The two versions next to the accepted one fail differently: 9 is not taken for a catalog at
  // all, 11 is reported as too new.
  cases.push_back({"version 9", damaged([](auto& b) { b[4] = 9; }), kStrDb4NotACatalog});
  cases.push_back({"version 11", damaged([](auto& b) { b[4] = 11; }), kStrDb4TooNew});
  // The exclusive-or flips one bit, so the byte is sure to change whatever value it had.
  cases.push_back({"checksum of a record", damaged([&](auto& b) { b[firstRecord + 8] ^= 1; }), kStrConvertFailed});
  cases.push_back({"truncated", damaged([&](auto& b) { b.resize(b.size() - 100); }), kStrConvertFailed});
  cases.push_back(
      {"page beyond the file", damaged([&](auto& b) { b[layout.recordPageTable] = 0x7F; }), kStrConvertFailed});
  cases.push_back({"length past the stream", damaged([&](auto& b) { b[tree + 19] = 0x40; }), kStrConvertFailed});
  // This file is written whole by the fixture, so only the meaning of the tree is wrong and not
  // its bytes. It gets past the checks that stop the damaged copies.
  cases.push_back({"parent cycle", v4fixture::write(cyclic), kStrConvertFailed});
  for (const Case& c : cases) {
    const std::string source = fixture("bad.ccf", c.bytes);
    const std::string target = (dir_ / "bad-new.ccf").string();
    std::vector<uerError> errors;
    EXPECT_FALSE(convert(source, target, &errors)) << c.what;
    ASSERT_FALSE(errors.empty()) << c.what;
    // Other errors may come before it; the last one collected is the one that counts.
    EXPECT_EQ(errors.back().code, c.error) << c.what;
    // With the source as the only file left, neither a target nor a temporary file has stayed
    // behind.
    EXPECT_EQ(filesIn(), std::vector<std::string>{"bad.ccf"}) << c.what;
  }
}

TEST_F(Conversion, AFailedConversionKeepsTheTargetAndTheSourceIsNoTarget) {
  const std::string source = fixture("old.ccf", v4fixture::write(v4fixture::sample(false)));
  const std::string before = fileBytes(source);
  std::vector<uerError> errors;
  EXPECT_FALSE(convert(source, source, &errors));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].code, kStrConvertTargetIsSource);
  EXPECT_EQ(fileBytes(source), before);
  // Through a second name of the same file, too.
  fs::create_hard_link(source, dir_ / "alias.ccf");
  // A hard link has a path of its own but is the same file on disk, so comparing the two path
  // names would not be enough to notice it.
  EXPECT_FALSE(convert(source, (dir_ / "alias.ccf").string(), &errors));
  EXPECT_EQ(fileBytes(source), before);
  fs::remove(dir_ / "alias.ccf");

  // A damaged source leaves an existing target as it was.
  const std::string target = (dir_ / "existing.ccf").string();
  // The unnamed stream is closed at the end of the statement, so the text is on disk before the
  // conversion starts.
  std::ofstream(target) << "the catalog that was there";
  std::vector<uint8_t> bad = v4fixture::write(v4fixture::sample(false));
  // A single missing byte at the end is enough for the file to be refused.
  bad.resize(bad.size() - 1);
  EXPECT_FALSE(convert(fixture("cut.ccf", bad), target));
  EXPECT_EQ(fileBytes(target), "the catalog that was there");
  // A sound one replaces it.
  EXPECT_TRUE(convert(source, target));
  EXPECT_EQ(sql(target, "SELECT count(*) FROM AssetRecords"), "2");
}

// Cancels from inside the progress display, the way a user would, once the fifth record position
// is reported.
TEST_F(Conversion, CancellingDuringTheRecordsLeavesTheTargetAsItWas) {
  v4fixture::Catalog c = v4fixture::sample(false);
  // With these copies the step is long enough for position 5 to fall well within it, with records
  // still to come.
  for (int i = 0; i < 20; ++i) c.records.push_back(c.records.front());
  const std::string source = fixture("old.ccf", v4fixture::write(c));
  const std::string target = (dir_ / "existing.ccf").string();
  std::ofstream(target) << "kept";
  CXString records;
  // The presenter hears about other steps as well, and position 5 may occur in them. The records'
  // step is recognised by its text, loaded here from the same resource.
  ASSERT_TRUE(records.loadRsrc("Strings", kStrConvertRecords, 0));
  LONG cancelledAt = -1;
  progSetPresenter([&](const ProgressState& s) {
    // The first condition makes the cancel happen once, even if the same position is shown again.
    if (cancelledAt < 0 && s.stepText.getUTF8() == records.getUTF8() && s.position == 5 && !s.cancelled) {
      cancelledAt = s.position;
      s.progress->cancel();
    }
  });
  std::vector<uerError> errors;
  EXPECT_FALSE(convert(source, target, &errors));
  // The presenter refers to local variables of this test, so it has to be removed before they go
  // out of scope.
  progSetPresenter(nullptr);
  // Proves that the cancel took place. Otherwise a conversion that failed for some other reason
  // could pass the checks below.
  EXPECT_EQ(cancelledAt, 5);
  EXPECT_TRUE(errors.empty()) << "a cancel is no error";
  EXPECT_EQ(fileBytes(target), "kept");
  EXPECT_EQ(filesIn(), (std::vector<std::string>{"existing.ccf", "old.ccf"}));
}

// A fixed-size field of an old record is taken at its size and at no other:
// each field one byte short, whole and one byte long, through the record
// conversion; the record's keywords are whole 32-bit category numbers.
TEST_F(Conversion, FixedSizeFieldsAtTheirSizes) {
  const std::string path = (dir_ / "sizes.ccf").string();
  fs::copy_file(kTemplate, path);
  std::unique_ptr<qcore::Catalog> catalog;
  ASSERT_TRUE(qcore::Catalog::open(path, {}, &catalog).isOk());
  // The key in the old record, the field number in the new catalog, and the one size in bytes at
  // which the value is taken.
  struct Field {
    DWORD key;
    uint8_t field;
    size_t size;
  };
  const Field fields[] = {
      {fourCC("!chg"), kV4ChangePermission, 1}, {fourCC("!del"), kV4DontDelete, 1},        {fourCC("DtSz"), kV4DataSize, 4},
      {fourCC("RsSz"), kV4ResourceSize, 4},     {fourCC("FlMd"), kV4AssetModified, 4},     {fourCC("RcCd"), kV4RecordCreated, 4},
      {fourCC("RcMd"), kV4RecordModified, 4},   {fourCC("HRes"), kV4HorizontalResolution, 4}, {fourCC("VRes"), kV4VerticalResolution, 4},
      {fourCC("Widt"), kV4Width, 4},            {fourCC("Heig"), kV4Height, 4},            {fourCC("ImKd"), kV4ColorMode, 1},
      {fourCC("Stat"), kV4Status, 2},
  };
  for (const Field& f : fields) {
    // A one-byte field is tried with 0, 1 and 2 bytes, a four-byte field with 3, 4 and 5.
    for (const size_t size : {f.size - 1, f.size, f.size + 1}) {
      SCOPED_TRACE(::testing::Message() << "field " << int(f.field) << " of " << size << " bytes");
      v4fixture::Asset a;
      a.name = u"n";
      CPack record = v4fixture::asset(a);
      // Holds more bytes than the longest size tried, 5. The value is 1 because -1 would leave a
      // resolution empty even at its right size.
      const uint8_t one[8] = {1, 0, 0, 0, 0, 0, 0, 0};
      record.put(f.key, kPackTypeBytes, one, size);
      Handle h = upkNewFromPack(record);
      qcore::IAssetTag* tag = nullptr;
      // The record converts at all three sizes: a field of the wrong size is left out but does not
      // make the conversion fail.
      ASSERT_EQ(convertVersion4Record(env_, h, *catalog, &tag), 1);
      ommDisposeHdl(h);
      qcore::IAssetInformation* info = nullptr;
      // QueryInterface adds a reference of its own, so `info` and `tag` are each released.
      ASSERT_EQ(tag->QueryInterface(qcore::IID_IAssetInformation, reinterpret_cast<void**>(&info)), S_OK);
      LONG has = -1;
      ASSERT_EQ(info->HasValue(qcore::recordFieldUid(f.field), &has), S_OK);
      // A value must be present exactly when the size fits, so a longer field is not cut down to
      // its first bytes.
      EXPECT_EQ(has != 0, size == f.size);
      info->Release();
      tag->Release();
    }
  }
  // Keywords: 8 bytes are two categories, 7 or 9 no list at all.
  for (const size_t size : {size_t{7}, size_t{8}, size_t{9}}) {
    SCOPED_TRACE(::testing::Message() << "keywords of " << size << " bytes");
    CPack record = CPack::record();
    // Little-endian: the first four bytes are 3 and the next four 5. With 9 bytes the spare one
    // makes the whole list invalid; the two complete numbers before it are not used.
    const uint8_t bytes[9] = {3, 0, 0, 0, 5, 0, 0, 0, 0};
    record.put(fourCC("Keyw"), kPackTypeLong, bytes, size);
    Handle h = upkNewFromPack(record);
    std::vector<uint32_t> categories;
    EXPECT_EQ(getQv4RecordCategories(h, &categories), size == 8);
    if (size == 8) {
      EXPECT_EQ(categories, (std::vector<uint32_t>{3, 5}));
    }
    ommDisposeHdl(h);
  }
}

// The cataloging folder of an old catalog is a Windows path of at most 260
// characters, a volume and at least a name: 260 resolve, 261 do not; a
// volume alone does not.
TEST_F(Conversion, CatalogingFolderPathsAtTheirBounds) {
  const fs::path volume = dir_ / "folder-mount";
  fs::create_directories(volume);
  ASSERT_TRUE(qcore::setVersion4VolumeMountPoint("Archive", volume.string()).isOk());
  struct Case {
    std::string path;
    bool resolves;
  };
  const std::string prefix = "Archive\\";
  // The prefix is 8 characters long, so 252 letters make a path of 260 and 253 make one of 261.
  // The last two cases have no name after the volume, once without and once with the separator.
  const Case cases[] = {
      {prefix + std::string(260 - prefix.size(), 'n'), true},
      {prefix + std::string(261 - prefix.size(), 'n'), false},
      {"Archive\\a", true},
      {"Archive", false},
      {"Archive\\", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.path.size() << " characters: " << c.path.substr(0, 12));
    CPack folder = CPack::record();
    folder.putIsoString(fourCC("Path"), c.path);
    std::string resolved;
    EXPECT_EQ(resolveVersion4Folder(folder, &resolved), c.resolves);
    if (c.resolves) {
      // Only the volume's directory exists here. The folder below it was never created, so
      // resolving builds the path without requiring the folder to be there.
      EXPECT_EQ(resolved, (volume / c.path.substr(prefix.size())).string());
    }
  }
  // Mount points belong to no catalog or session object, so this one would outlast the test if it
  // were not cleared.
  ASSERT_TRUE(qcore::setVersion4VolumeMountPoint("Archive", "").isOk());
}

TEST_F(Conversion, RecordFieldsByTheKeyTable) {
  // Single records through the record conversion, on a catalog from the template.
  const std::string path = (dir_ / "records.ccf").string();
  fs::copy_file(kTemplate, path);
  std::unique_ptr<qcore::Catalog> catalog;
  ASSERT_TRUE(qcore::Catalog::open(path, {}, &catalog).isOk());
  // `change` alters one thing in a complete record, and `converts` says whether the record must
  // still be accepted.
  struct Case {
    const char* what;
    std::function<void(CPack&)> change;
    bool converts;
  };
  // What a record can't do without is a media reference with at least one slot. Text of an odd
  // byte count can't be 16-bit characters and fails too, as does a thumbnail that is no pack. A
  // thumbnail without pixels or a date of the wrong size costs only that field.
  const Case cases[] = {
      {"every key", [](CPack&) {}, true},
      {"without a media reference", [](CPack& r) { r.remove(fourCC("MRef")); }, false},
      {"a description of an odd byte count", [](CPack& r) { r.put(fourCC("Desc"), kPackTypeBytes, "abc", 3); }, false},
      {"a thumbnail that is no pack", [](CPack& r) { r.put(fourCC("Thmb"), kPackTypeBytes, "abc", 3); }, false},
      {"a thumbnail pack without pixels", [](CPack& r) { r.putPack(fourCC("Thmb"), CPack::record()); }, true},
      {"a date of another size", [](CPack& r) { r.putInt16(fourCC("FlCd"), 3); }, true},
      {"a media reference without slots",
       [](CPack& r) {
         CPack empty = CPack::record(kMediaRefType);
         r.putPack(fourCC("MRef"), empty);
       },
       false},
  };
  for (const Case& c : cases) {
    v4fixture::Asset a;
    a.name = u"n";
    a.description = u"d";
    CPack record = v4fixture::asset(a);
    c.change(record);
    Handle h = upkNewFromPack(record);
    qcore::IAssetTag* tag = nullptr;
    EXPECT_EQ(convertVersion4Record(env_, h, *catalog, &tag), c.converts ? 1 : 0) << c.what;
    // A refused record must also leave the tag null, so there is nothing to release.
    EXPECT_EQ(tag != nullptr, c.converts) << c.what;
    if (tag) {
      EXPECT_EQ(tag->Save(), S_OK);
      tag->Release();
    }
    ommDisposeHdl(h);
  }
  // A slot without folders gives an empty folder name.
  v4fixture::Asset flat;
  flat.name = u"flat";
  flat.folders = {};
  Handle h = upkNewFromPack(v4fixture::asset(flat));
  qcore::IAssetTag* tag = nullptr;
  ASSERT_EQ(convertVersion4Record(env_, h, *catalog, &tag), 1);
  ommDisposeHdl(h);
  qcore::IAssetInformation* info = nullptr;
  ASSERT_EQ(tag->QueryInterface(qcore::IID_IAssetInformation, reinterpret_cast<void**>(&info)), S_OK);
  WCHAR* folder = nullptr;
  ASSERT_EQ(info->GetString(qcore::recordFieldUid(kV4FolderName), &folder), S_OK);
  EXPECT_EQ(std::u16string(folder), u"");
  // GetString hands the string over to the caller, who disposes of it.
  uStringDispose(folder);
  // The asset ID is the creation time at hour 0 of its local day: 2001-09-09
  // 01:46:40 UTC is 2001-09-08 20:46:40 five hours west.
  const char* zone = std::getenv("TZ");
  // Copied because setenv may change or free the text that getenv pointed to. `zone` itself is
  // afterwards used only to tell whether TZ was set.
  const std::string saved = zone ? zone : "";
  // In UTC the local time is 01:46:40, and hour 0 gives 00:46:40, 3600 seconds earlier: 999996400.
  // Five hours west it is 20:46:40, so 20 hours or 72000 seconds come off: 999928000.
  for (const auto& [tz, id] : {std::pair{"UTC0", 999996400L}, {"EST5", 999928000L}}) {
    setenv("TZ", tz, 1);
    // Makes the C library take up the changed TZ; not every time function reads the variable again
    // by itself.
    tzset();
    ASSERT_EQ(info->SetDate(qcore::recordFieldUid(kV4AssetCreated), 1000000000u), S_OK);
    EXPECT_EQ(setAssetIDFromCreationDate(info), 1);
    LONG got = 0;
    ASSERT_EQ(info->GetInteger(qcore::recordFieldUid(kV4AssetID), &got), S_OK);
    EXPECT_EQ(got, id) << tz;
  }
  // A TZ that was not set is removed again and not set to "", since an empty TZ is not the same as
  // none: the system's own zone applies only without it.
  if (zone)
    setenv("TZ", saved.c_str(), 1);
  else
    unsetenv("TZ");
  tzset();
  info->Release();
  tag->Release();
  // Bits 0 to 2 stay and give 7, bit 4 moves to 3 and adds 8, bit 5 moves to 4 and adds 16: 31, or
  // 0x1F. Old bit 3 is set here as well and adds nothing.
  EXPECT_EQ(mapVersion4Permissions(0x3F), 0x1F);
  EXPECT_EQ(mapVersion4Permissions(0x08), 0);
  EXPECT_EQ(mapVersion4Permissions(0xFFC0), 0) << "bits above 5 are dropped";
}

}  // namespace

// A disk that fills while the new catalog is made (its copy of the template,
// or the records written into it): the conversion fails and says so, the
// existing target keeps its bytes and no temporary file is left.
TEST_F(Conversion, AFullDiskFailsTheConversionAndKeepsTheTarget) {
  v4fixture::Catalog c = v4fixture::sample(false);
  // Enough records that they can't fit into the 4096 bytes which the larger limit below leaves
  // beyond the template.
  for (int i = 0; i < 200; ++i) c.records.push_back(c.records.front());
  const std::string source = fixture("old.ccf", v4fixture::write(c));
  const std::string target = (dir_ / "existing.ccf").string();
  const rlim_t templateSize = fs::file_size(kTemplate);
  // One byte less than the template makes the copy itself fail. With 4096 bytes more the copy
  // succeeds and the records run into the limit.
  for (const rlim_t limit : {templateSize - 1, templateSize + 4096}) {
    SCOPED_TRACE(limit);
    std::ofstream(target) << "kept";
    rlimit was{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
    // By default this signal ends the process, so the conversion would never get to see the failed
    // write.
    const auto previous = signal(SIGXFSZ, SIG_IGN);  // writes past the limit fail with EFBIG
    rlimit full = was;
    // Only the soft limit is lowered. The hard one stays as it was, so the process may raise the
    // soft limit again afterwards.
    full.rlim_cur = limit;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &full), 0);
    std::vector<uerError> errors;
    // The result is kept and checked later: the limit holds for the whole process, and an
    // assertion that returned here would leave it in force for the tests that follow.
    const bool converted = convert(source, target, &errors);
    setrlimit(RLIMIT_FSIZE, &was);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(converted);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].code, kStrConvertFailed);
    EXPECT_EQ(fileBytes(target), "kept");
    EXPECT_EQ(filesIn(), (std::vector<std::string>{"existing.ccf", "old.ccf"}));
  }
  // Without the limit the same conversion replaces the target.
  EXPECT_TRUE(convert(source, target));
  // The sample's two live records and the 200 copies.
  EXPECT_EQ(sql(target, "SELECT count(*) FROM AssetRecords"), "202");
}
