// The selection helper's operations on the native file store, and the field
// lists of catalogs and of collections over several catalogs.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <thread>

#include "platform/orvik/pixmap.h"
#include "platform/qcore/asset_actions.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/check_outs.h"
#include "platform/qcore/preferences.h"

#include "platform/qcore/catalog_fields.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

namespace fs = std::filesystem;

// Gives each test a session, a catalog file in a directory of its own, three small text files
// catalogued into it and a collection whose rows show those records. The tests name records by
// row, counted from 0, and go through the catalog itself to see what an operation did.
class SelectionTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // The directory name has the suite and the test in it, so tests do not meet in one directory,
    // also when a derived fixture runs this code under its own suite name.
    dir_ = quorvel::test::freshDir(std::string(info->test_suite_name()) + "." + info->name());
    session_.initialize(0, nullptr, "selector");
    collection_ = session_.newCatalogCollection();
    ASSERT_OK(collection_->newCatalog((dir_ / "sel.ccf").string(), "Sel", &catalogId_));
    // A borrowed pointer: the hub has the catalog open as long as a collection uses it, so it must
    // not be used after collection_ is released.
    catalog_ = CatalogHub::instance().catalog(catalogId_);
    fs::create_directories(dir_ / "files");
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) std::ofstream(dir_ / "files" / n) << "content of " << n;
    ASSERT_EQ(session_.getAppEnv("", &env_, 0), 1);
    CCataloger c(env_, catalogId_);
    // The return value is the number of files catalogued, one record each.
    ASSERT_EQ(c.CatalogAssets(nullptr, {(dir_ / "files").string()}, nullptr, nullptr, -1, 0, nullptr), 3);
    // The rows are fetched after the files are catalogued; the tests need a row for each of the
    // three records.
    ASSERT_OK(collection_->findAllRecords());
  }
  // Releases what SetUp was handed, while session_ still lives as a member of the fixture. The
  // launcher is static and would outlast the test that set it, along with its references to that
  // test's locals, so it is reset here for all of them.
  void TearDown() override {
    env_->Release();
    collection_->Release();
    CSelectionHelper::setLauncher(nullptr);
  }
  // Follows a row to its record key, the key to the stored file reference and that to a path. It
  // asks the catalog anew on each call, so after a move it gives the new path; a test that needs
  // the old one has to keep it beforehand.
  std::string fileOf(long row) {
    RecordKey k;
    collection_->getIndAssetTag(row, &k);
    AssetRef ref;
    EXPECT_OK(catalog_->assetRefs().get(k.recordId, &ref));
    return assetRefFilePath(ref);
  }

  fs::path dir_;
  CQuorvelSession session_;
  CSuperCollection* collection_ = nullptr;
  int32_t catalogId_ = 0;
  Catalog* catalog_ = nullptr;
  CAppEnv* env_ = nullptr;
};

TEST_F(SelectionTest, WorkingListOpenAndReveal) {
  // The rows are out of order and one does not exist, as the three records take rows 0 to 2. The
  // unknown row is left out, and the others keep the order given here.
  std::vector<long> rows = {2, 0, 7};
  CSelectionHelper helper(&session_, collection_, &rows, 1);
  std::vector<RecordKey> list;
  EXPECT_EQ(helper.CreateWorkingList(&list), 2) << "row 7 is not a row";
  CSelectionHelper::DisposeWorkingList(&list);
  EXPECT_TRUE(list.empty());

  std::vector<std::string> launched;
  bool runningInside = false;
  // Stands in for the start of a real program and notes the paths. It also asks, from inside the
  // call, whether a helper is running, which must be true here and false again once the operation
  // has returned.
  CSelectionHelper::setLauncher([&](const std::string& p) {
    runningInside = CSelectionHelper::IsSelectionHelperRunning() != 0;
    launched.push_back(p);
    return true;
  });
  EXPECT_EQ(helper.OpenSelectedAssets(), 2);
  EXPECT_TRUE(runningInside);
  EXPECT_EQ(CSelectionHelper::IsSelectionHelperRunning(), 0);
  // Files are opened in the order of the selected rows, 2 before 0, not in the order of the
  // collection.
  EXPECT_EQ(launched, (std::vector<std::string>{fileOf(2), fileOf(0)}));
  launched.clear();
  EXPECT_EQ(helper.RevealSelectedAssets(), 2);
  // Revealing passes on the folder that holds the file, not the file itself.
  EXPECT_EQ(launched[0], (dir_ / "files").string());
}

// One test goes through the operations in turn, each working on what the one before left: copying,
// moving, exporting, removing and deleting. The row numbers therefore mean something else after a
// record is gone.
TEST_F(SelectionTest, CopyMoveExportRemoveAndDelete) {
  fs::create_directories(dir_ / "copies");
  std::ofstream(dir_ / "copies" / "b.txt") << "keep me";
  // Passing no row list selects all rows of the collection.
  CSelectionHelper all(&session_, collection_, nullptr, 1);
  // Three files are selected and b.txt already exists at the target, so two are copied and the
  // third becomes an error without stopping the others.
  EXPECT_EQ(all.CopySelectedAssets((dir_ / "copies").string()), 2);
  ASSERT_EQ(all.getErrors().size(), 1u) << "the existing b.txt is not overwritten";
  std::ifstream kept(dir_ / "copies" / "b.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  std::vector<long> first = {0};
  CSelectionHelper one(&session_, collection_, &first, 1);
  // Read before the move, because afterwards the record refers to the new place.
  std::string old = fileOf(0);
  fs::create_directories(dir_ / "moved");
  EXPECT_EQ(one.MoveSelectedAssets((dir_ / "moved").string()), 1);
  EXPECT_FALSE(fs::exists(old));
  EXPECT_EQ(fileOf(0), (dir_ / "moved" / fs::path(old).filename()).string());
  EXPECT_TRUE(fs::exists(fileOf(0)));

  EXPECT_EQ(all.ExportSelectedAssetTags((dir_ / "export.txt").string()), 3);
  std::ifstream in(dir_ / "export.txt");
  std::string header, line;
  std::getline(in, header);
  EXPECT_NE(header.find("Name"), std::string::npos);
  EXPECT_NE(header.find("File Size"), std::string::npos);
  int lines = 0;
  while (std::getline(in, line)) ++lines;
  // One line for each record follows the header, which was read separately above.
  EXPECT_EQ(lines, 3);

  std::vector<long> second = {1};
  std::string removedFile = fileOf(1);
  CSelectionHelper remove(&session_, collection_, &second, 1);
  EXPECT_EQ(remove.RemoveSelectedAssetTags(), 1);
  // Removing takes the record out of the catalog and leaves the file on disk; deleting, further
  // down, takes both.
  EXPECT_TRUE(fs::exists(removedFile)) << "removing keeps the file";
  EXPECT_EQ(catalog_->records().count(), 2);
  EXPECT_EQ(collection_->getCount(), 2) << "the row went with the record";

  // Row 1 again, but another record: after the removal two rows are left, and the one that was row
  // 2 has moved up.
  std::vector<long> last = {1};
  std::string deletedFile = fileOf(1);
  CSelectionHelper del(&session_, collection_, &last, 1);
  EXPECT_EQ(del.DeleteSelectedAssetTags(), 1);
  EXPECT_FALSE(fs::exists(deletedFile));
  EXPECT_EQ(catalog_->records().count(), 1);
}

// The records of a selection leave their catalog together; one that went
// meanwhile is reported and the others still go.
TEST_F(SelectionTest, ARemovalOfSeveralRecordsReportsTheOneThatWentAndRemovesTheOthers) {
  RecordKey gone;
  ASSERT_TRUE(collection_->getIndAssetTag(1, &gone));
  CSelectionHelper all(&session_, collection_, nullptr, 1);
  // Removes the record behind the collection's back, so the collection still has a row for it. The
  // helper is left with three rows and two records.
  ASSERT_OK(catalog_->records().remove(gone.recordId));
  EXPECT_EQ(all.RemoveSelectedAssetTags(), 2);
  ASSERT_EQ(all.getErrors().size(), 1u);
  // The error names the record by its ID, so a user can tell which one was gone already.
  EXPECT_NE(all.getErrors()[0].text.getUTF8().find(std::to_string(gone.recordId)), std::string::npos);
  EXPECT_EQ(catalog_->records().count(), 0);
}

// The collection was opened by a session that has the rights, but the helper gets a session
// without them. The rights of the helper's session are what counts: each of the three records is
// refused with an error of its own, and none is deleted.
TEST_F(SelectionTest, OperationsNeedTheUsersRights) {
  CQuorvelSession stranger;
  stranger.initialize(0, nullptr, "stranger");
  CSelectionHelper helper(&stranger, collection_, nullptr, 1);
  EXPECT_EQ(helper.DeleteSelectedAssetTags(), 0);
  EXPECT_EQ(helper.getErrors().size(), 3u);
  EXPECT_EQ(catalog_->records().count(), 3);
}

TEST_F(SelectionTest, UpdatingCatalogsTheFilesAgain) {
  // Opening the stream without append mode empties the file first, so a.txt changes completely and
  // not just at its end. The update is called without a mode and takes all three files, the
  // unchanged ones too, and it renews the existing records without adding new ones.
  std::ofstream(dir_ / "files" / "a.txt") << " and more";
  CSelectionHelper helper(&session_, collection_, nullptr, 1);
  EXPECT_EQ(helper.UpdateSelectedAssetTags(env_), 3);
  EXPECT_EQ(catalog_->records().count(), 3);
}

TEST_F(SelectionTest, FieldListsOfCatalogsAndCollections) {
  CCatalogFields fields(catalogId_);
  ASSERT_GT(fields.countFields(), 5);
  const CFieldDef* name = fields.getFieldByUID(kFieldRecordName);
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->getName(), "Name");
  EXPECT_EQ(name->getType(), 0);
  // Both lookups return the same object, so the uid and the short ID lead to one definition.
  EXPECT_EQ(fields.getFieldByShortID(name->getShortID()), name);
  // An index one past the last field gives null.
  EXPECT_EQ(fields.getIndField(fields.countFields()), nullptr);

  // A second catalog that lacks the file fields.
  int32_t other = 0;
  ASSERT_OK(collection_->newCatalog((dir_ / "other.ccf").string(), "Other", &other));
  // A layout is a list of columns for all catalogs of a collection. Appending answers 1 when a
  // column is added and 0 when it is there already or no catalog has the field.
  CSuperLayout layout(collection_);
  EXPECT_EQ(layout.appendOneField(kFieldRecordName), 1);
  EXPECT_EQ(layout.appendOneField(kFieldRecordName), 0);
  EXPECT_EQ(layout.appendOneField(kFieldFileSize), 1);
  EXPECT_EQ(layout.appendOneField(guidCreate()), 0) << "no catalog has it";
  CSuperLayoutFieldData data;
  ASSERT_EQ(layout.getMasterFieldEntry(kFieldFileSize, &data), 1);
  EXPECT_EQ(data.name, "File Size");
  EXPECT_TRUE(data.sortable);
  // Column 1 is the file size, appended second. Each catalog has its own ID for a column, and 0
  // stands for a catalog that lacks the field, as the second one does.
  EXPECT_NE(layout.getIndFieldEntryByCatalogID(1, catalogId_), 0);
  EXPECT_EQ(layout.getIndFieldEntryByCatalogID(1, other), 0);
  layout.m_fields_RemoveAll();
  EXPECT_EQ(layout.countFieldEntries(), 0);
}


// A program that writes its arguments, each ended by a zero byte, into `out`.
std::string argumentWriter(const fs::path& dir, const std::string& name, const fs::path& out) {
  const fs::path program = dir / name;
  // The script writes to a ".part" file and renames it when it is finished, so whoever waits for
  // `out` never sees it half written. "$@" in quotes keeps each argument whole, and a zero byte
  // can end it because no argument can contain one. The temporary stream closes the script at the
  // end of this statement, before it is made executable and started.
  std::ofstream(program) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\0' \"$a\"; done > '" << out.string()
                         << ".part'\nmv '" << out.string() << ".part' '" << out.string() << "'\n";
  fs::permissions(program, fs::perms::owner_all);
  return program.string();
}

// The arguments the writer wrote, once it has written them.
std::vector<std::string> writtenArguments(const fs::path& out) {
  // Waits for programs that are started and not waited for, at most 2000 times 5 ms, about ten
  // seconds. If the file never comes, the result is an empty list and the caller's comparison
  // fails.
  for (int i = 0; i < 2000 && !fs::exists(out); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::ifstream in(out, std::ios::binary);
  std::vector<std::string> args;
  std::string a;
  while (std::getline(in, a, '\0')) args.push_back(a);
  return args;
}

// Adds three files with awkward names to the three of the base fixture, to see that paths reach a
// program as they are, without a shell splitting or reading them.
class ProgramsTest : public SelectionTest {
 public:
  void SetUp() override {
    // Has to run first: it makes the directory, the catalog and env_ that the lines below use.
    SelectionTest::SetUp();
    // Names with blanks, quotes and a leading dash reach the program whole.
    fs::create_directories(dir_ / "odd names");
    for (const char* n : {"two words.txt", "it's \"quoted\".txt", "-dash.txt"})
      std::ofstream(dir_ / "odd names" / n) << n;
    CCataloger c(env_, catalogId_);
    ASSERT_EQ(c.CatalogAssets(nullptr, {(dir_ / "odd names").string()}, nullptr, nullptr, -1, 0, nullptr), 3);
    // The collection showed the first three records; fetching again brings in the new ones, which
    // makes six rows.
    ASSERT_OK(collection_->findAllRecords());
    ASSERT_EQ(collection_->getCount(), 6);
  }
};

TEST_F(ProgramsTest, AProgramGetsExactlyTheSelectedPathsInOrder) {
  std::vector<long> rows = {5, 3, 4, 0};
  const fs::path out = dir_ / "args";
  const std::string program = argumentWriter(dir_, "writer", out);
  CSelectionHelper helper(&session_, collection_, &rows, 1);
  EXPECT_EQ(helper.OpenSelectedAssetsWithApp(&program), 4);
  EXPECT_TRUE(helper.getErrors().empty());
  // All four paths in one file show a single start with all of them: the script replaces `out` on
  // every run, so one start for each file would leave just one path.
  EXPECT_EQ(writtenArguments(out), (std::vector<std::string>{fileOf(5), fileOf(3), fileOf(4), fileOf(0)}));

  // The old result has to go before the second run, or writtenArguments would find it at once and
  // read the arguments of the first.
  fs::remove(out);
  EXPECT_EQ(helper.PrintSelectedAssetsWithApp(&program), 4);
  EXPECT_EQ(writtenArguments(out).size(), 4u);

  const std::string missing = (dir_ / "no such program").string();
  // A program that cannot be started gives one error for the whole selection, not one for each
  // file, and counts no file as opened.
  EXPECT_EQ(helper.OpenSelectedAssetsWithApp(&missing), 0);
  ASSERT_EQ(helper.getErrors().size(), 1u);
  EXPECT_NE(helper.getErrors()[0].text.getUTF8().find("cannot be started"), std::string::npos);
}

TEST_F(ProgramsTest, PrintingWithoutAProgramHandsTheFilesToTheSpooler) {
  // An lp of our own ahead on the path.
  const fs::path bin = dir_ / "bin";
  fs::create_directories(bin);
  const fs::path out = dir_ / "spooled";
  argumentWriter(bin, "lp", out);
  // Copied into a string, since the pointer from getenv may no longer be valid once setenv has
  // changed the variable.
  const std::string path = getenv("PATH");
  setenv("PATH", (bin.string() + ":" + path).c_str(), 1);
  std::vector<long> rows = {3, 4};
  CSelectionHelper helper(&session_, collection_, &rows, 1);
  const long printed = helper.PrintSelectedAssetsWithApp(nullptr);
  // The environment belongs to the whole process, so the old path is put back right after the call
  // and before anything is checked.
  setenv("PATH", path.c_str(), 1);
  EXPECT_EQ(printed, 2);
  // The spooler was waited for: its arguments are there at once.
  ASSERT_TRUE(fs::exists(out));
  // The "--" ahead of the paths tells lp that the options are over, so a path cannot be read as
  // one.
  EXPECT_EQ(writtenArguments(out), (std::vector<std::string>{"--", fileOf(3), fileOf(4)}));
}

TEST_F(ProgramsTest, AssetActionsRunTheirProgramWithTheFilesInPlaceOfPercentF) {
  const fs::path out = dir_ / "acted";
  // "%f" stands for the selected files and is replaced by one argument for each of them, at its
  // own place: with two files the program gets -q, the two paths, --to and png.
  AssetActionEntry action{"Convert", argumentWriter(dir_, "converter", out), {"-q", "%f", "--to", "png"}};
  CAssetActions* actions = session_.getPreferences()->getAssetActions();
  ASSERT_EQ(actions->add(action), 1);
  ASSERT_EQ(actions->add({"Other", "/bin/true", {}}), 1);
  EXPECT_EQ(actions->add({"", "/bin/true", {}}), 0) << "an action needs a name";
  EXPECT_EQ(actions->count(), 2);
  std::vector<long> rows = {1, 2};
  CSelectionHelper helper(&session_, collection_, &rows, 1);
  EXPECT_EQ(helper.AssetActionForSelectedAssets("Convert"), 2);
  EXPECT_EQ(writtenArguments(out), (std::vector<std::string>{"-q", fileOf(1), fileOf(2), "--to", "png"}));
  // An action nobody defined does nothing and leaves one error, whatever the size of the
  // selection.
  EXPECT_EQ(helper.AssetActionForSelectedAssets("Missing"), 0);
  EXPECT_EQ(helper.getErrors().size(), 1u);
  // Without %f the files follow the arguments.
  EXPECT_EQ(CAssetActions::commandLine({"x", "p", {"-a"}}, {"f1", "f2"}), (std::vector<std::string>{"p", "-a", "f1", "f2"}));
  EXPECT_EQ(actions->remove("Other"), 1);
  // Removing an action that is gone already answers 0 and is otherwise harmless.
  EXPECT_EQ(actions->remove("Other"), 0);
  EXPECT_EQ(actions->count(), 1);
  actions->remove("Convert");
}

// Two users of one catalog, each in a session of their own.
class CheckOutTest : public ::testing::Test {
 public:
  // Creates the catalog with its roles and users first, closes it, and then lets each user open it
  // in a session of their own with their own login. The files are catalogued through ann's
  // session, and all three collections are filled after that, so each has the same two records.
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = quorvel::test::freshDir(std::string(info->test_suite_name()) + "." + info->name());
    path_ = (dir_ / "shared.ccf").string();
    {
      // Lives in a block of its own, so the catalog is closed before the sessions open the file.
      std::unique_ptr<Catalog> c;
      ASSERT_OK(Catalog::create(path_, "Shared", &c));
      int32_t role = 0;
      ASSERT_OK(c->users().addRole("Editors", &role));
      // Used for both roles in turn: it is read from the catalog, given its rights and saved. The
      // second getRole replaces what the first role left in it.
      Role r;
      ASSERT_OK(c->users().getRole(role, &r));
      // Ann and bob share this role, so what separates them in the tests is who holds a record,
      // not what they are allowed. Eve's role may open the catalog and nothing more.
      r.rights = {kPermissionOpenCatalog, "$ModifyRecords", "$CheckoutAssets", "$CreateRecords"};
      ASSERT_OK(c->users().saveRole(r));
      ASSERT_OK(c->users().addUser("ann", "ann's password", role, false, nullptr));
      ASSERT_OK(c->users().addUser("bob", "bob's password", role, false, nullptr));
      int32_t viewers = 0;
      ASSERT_OK(c->users().addRole("Viewers", &viewers));
      ASSERT_OK(c->users().getRole(viewers, &r));
      r.rights = {kPermissionOpenCatalog};
      ASSERT_OK(c->users().saveRole(r));
      ASSERT_OK(c->users().addUser("eve", "eve's password", viewers, false, nullptr));
    }
    fs::create_directories(dir_ / "files");
    for (const char* n : {"a.txt", "b.txt"}) std::ofstream(dir_ / "files" / n) << "first " << n;
    for (auto [login, password] : {std::pair{"ann", "ann's password"}, {"bob", "bob's password"}, {"eve", "eve's password"}}) {
      auto& u = users_.emplace_back();
      u.session = std::make_unique<CQuorvelSession>();
      u.session->initialize(0, nullptr, login);
      u.collection = u.session->newCatalogCollection();
      // All three open the same file, and the tests reach it through the one ID kept here,
      // whichever user's call set it last.
      ASSERT_OK(u.collection->addDirectCatalog(path_, login, password, &catalogId_));
    }
    ASSERT_EQ(users_[0].session->getAppEnv("", &env_, 0), 1);
    CCataloger c(env_, catalogId_);
    ASSERT_EQ(c.CatalogAssets(nullptr, {(dir_ / "files").string()}, nullptr, nullptr, -1, 0, nullptr), 2);
    for (auto& u : users_) ASSERT_OK(u.collection->findAllRecords());
  }
  void TearDown() override {
    env_->Release();
    // Goes over an empty list when a test has released the users itself, as the one that reopens
    // the file does.
    for (auto& u : users_) u.collection->Release();
  }
  struct User {
    std::unique_ptr<CQuorvelSession> session;
    CSuperCollection* collection = nullptr;
  };
  // Reads the key through ann's collection, so it has to be called while users_ is still filled.
  RecordKey key(long row) {
    RecordKey k;
    users_[0].collection->getIndAssetTag(row, &k);
    return k;
  }
  double fileSize(int32_t record) {
    Catalog* c = CatalogHub::instance().catalog(catalogId_);
    // Held over both reads, the field's definition and the record's value, as the catalog is
    // shared by several sessions.
    CatalogLock lock(catalogId_);
    Value v;
    EXPECT_OK(c->records().getValue(TableKind::Records, record,
                                    c->fields().byUid(TableKind::Records, kFieldFileSize)->shortId, &v));
    // An unsigned 32-bit byte count.
    return static_cast<double>(static_cast<uint32_t>(std::get<int32_t>(v)));
  }

  fs::path dir_;
  std::string path_;
  int32_t catalogId_ = 0;
  std::vector<User> users_;
  CAppEnv* env_ = nullptr;
};

// Follows one record through a check-out by ann, refused attempts of bob and eve, ann's check-in,
// and a check-out that bob takes back. Each helper has its own user's session and collection, and
// they all mean the same record by row 0.
TEST_F(CheckOutTest, AHeldRecordChangesOnlyThroughItsHoldersCheckIn) {
  std::vector<long> first = {0};
  const RecordKey record = key(0);
  CSelectionHelper ann(users_[0].session.get(), users_[0].collection, &first, 1);
  CSelectionHelper bob(users_[1].session.get(), users_[1].collection, &first, 1);
  CSelectionHelper eve(users_[2].session.get(), users_[2].collection, &first, 1);
  EXPECT_EQ(eve.CheckOutSelectedAssets(), 0) << "eve lacks $CheckoutAssets";
  ASSERT_EQ(eve.getErrors().size(), 1u);

  EXPECT_EQ(ann.CheckOutSelectedAssets(), 1);
  // A check-out is not renewed: even the holder is refused a second one.
  EXPECT_EQ(ann.CheckOutSelectedAssets(), 0) << "held already";
  EXPECT_EQ(bob.CheckOutSelectedAssets(), 0);
  EXPECT_EQ(bob.UndoCheckOutSelectedAssets(), 0) << "only the holder ends a check-out";
  EXPECT_EQ(bob.CheckInSelectedAssets(env_), 0);

  // Meanwhile the file changes; nobody but ann may update the record.
  std::ofstream(dir_ / "files" / "a.txt", std::ios::app) << " and a good deal more";
  // The file has grown on disk, but the record still has the old size, so any update that slips
  // through would show as a different number.
  const double before = fileSize(record.recordId);
  // A helper collects its errors over all its calls, so the test notes the count here and expects
  // exactly two more, one for the update and one for the rotation.
  const size_t bobErrors = bob.getErrors().size();
  // Bob has the right to modify records; what stops him is that ann holds this one.
  EXPECT_EQ(bob.UpdateSelectedAssetTags(env_, 1), 0);
  EXPECT_EQ(bob.RotateSelectedThumbnails(1), 0);
  EXPECT_EQ(bob.getErrors().size(), bobErrors + 2);
  EXPECT_NE(bob.getErrors().back().text.getUTF8().find("checked out by ann"), std::string::npos);
  EXPECT_EQ(fileSize(record.recordId), before);

  // A check-in does two things: it brings the record up to date with the file and it ends the
  // hold. That is why the undo below finds nothing to do and bob can check the record out next.
  EXPECT_EQ(ann.CheckInSelectedAssets(env_), 1);
  EXPECT_EQ(fileSize(record.recordId), static_cast<double>(fs::file_size(dir_ / "files" / "a.txt")))
      << "check-in takes what the file holds now";
  EXPECT_EQ(ann.UndoCheckOutSelectedAssets(), 0) << "no longer held";
  EXPECT_EQ(bob.CheckOutSelectedAssets(), 1);
  EXPECT_EQ(bob.UndoCheckOutSelectedAssets(), 1);

  std::vector<CSelectionHelper::RecordHistory> history;
  // Eve can read the history although she may neither check out nor modify.
  ASSERT_EQ(eve.GetHistoryOfSelectedAssets(&history), 1);
  ASSERT_EQ(history[0].events.size(), 4u);
  // Only what succeeded is recorded, oldest first: of all the calls above, the refused ones leave
  // no entry.
  const std::pair<HistoryEvent, std::string> expected[] = {{HistoryEvent::CheckedOut, "ann"},
                                                           {HistoryEvent::CheckedIn, "ann"},
                                                           {HistoryEvent::CheckedOut, "bob"},
                                                           {HistoryEvent::CheckOutUndone, "bob"}};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(history[0].events[i].event, expected[i].first) << i;
    EXPECT_EQ(history[0].events[i].login, expected[i].second) << i;
    EXPECT_GT(history[0].events[i].time, 0);
  }
  EXPECT_EQ(history[0].name, "a.txt");
}

TEST_F(CheckOutTest, CheckOutsAndHistoryAreKeptInTheCatalogFile) {
  std::vector<long> second = {1};
  CSelectionHelper ann(users_[0].session.get(), users_[0].collection, &second, 1);
  ASSERT_EQ(ann.CheckOutSelectedAssets(), 1);
  // Taken now, because key() needs the users, who are let go next.
  const RecordKey record = key(1);
  // Releasing the last collection closes the catalog, which the hub then no longer knows. Only
  // then is the file opened directly, so what is read below comes from the file.
  for (auto& u : users_) u.collection->Release();
  users_.clear();
  ASSERT_EQ(CatalogHub::instance().catalog(catalogId_), nullptr) << "the catalog closed";
  std::unique_ptr<Catalog> c;
  ASSERT_OK(Catalog::open(path_, {}, &c));
  std::optional<CheckOut> held;
  ASSERT_OK(CheckOuts(*c).holder(record.recordId, &held));
  ASSERT_TRUE(held.has_value());
  EXPECT_EQ(held->login, "ann");
  // Answers for a login alone, without a session: others are refused while ann holds the record,
  // and ann herself may change it.
  EXPECT_EQ(CheckOuts(*c).mayChange(record.recordId, "bob").code(), Error::AccessDenied);
  EXPECT_OK(CheckOuts(*c).mayChange(record.recordId, "ann"));
  std::vector<HistoryEntry> events;
  ASSERT_OK(CheckOuts(*c).history(record.recordId, &events));
  EXPECT_EQ(events.size(), 1u);
  // A removed record takes its check-out and history along.
  ASSERT_OK(c->records().remove(record.recordId));
  // Asking for the holder of a record that is gone still succeeds and gives nobody; in the same
  // way its history is empty and no error.
  ASSERT_OK(CheckOuts(*c).holder(record.recordId, &held));
  EXPECT_FALSE(held.has_value());
  ASSERT_OK(CheckOuts(*c).history(record.recordId, &events));
  EXPECT_TRUE(events.empty());
}

// Thumbnails of 4 x 2 pixels, each pixel its own colour.
class ThumbnailTest : public SelectionTest {
 public:
  void putThumbnail(long row, long width, long height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    // Pixel 0 gets 0x010203, pixel 1 gets 0x020406 and so on, so each value tells which place it
    // came from and a wrong turn cannot go unnoticed.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint32_t>(0x10203 * (i + 1));
    IPixmap* p = opmNewPixmap(pixels.data(), width, height);
    // The catalog stores the picture as PNG bytes, not as raw pixels, so the pixmap can be
    // released before anything is written.
    const Bytes png = opmPixmapToPNG(p);
    p->Release();
    RecordKey k;
    collection_->getIndAssetTag(row, &k);
    CatalogLock lock(catalogId_);
    ASSERT_OK(catalog_->records().setValue(TableKind::Records, k.recordId, thumbnailField(), Value(png)));
  }
  // Looked up by the field's uid each time, since the short ID is the catalog's own number for it.
  int32_t thumbnailField() { return catalog_->fields().byUid(TableKind::Records, kFieldThumbnail)->shortId; }
  // Width, height and pixels of a row's thumbnail.
  std::tuple<long, long, std::vector<uint32_t>> thumbnail(long row) {
    RecordKey k;
    collection_->getIndAssetTag(row, &k);
    Value v;
    EXPECT_OK(catalog_->records().getValue(TableKind::Records, k.recordId, thumbnailField(), &v));
    // Refers into v and copies nothing, so v has to live until the picture is decoded.
    const Bytes& b = std::get<Bytes>(v);
    IPixmap* p = opmPixmapFromPNG(b.data(), b.size());
    LONG depth = 0, w = 0, h = 0;
    const uint32_t* px = nullptr;
    p->GetInfo(&depth, &w, &h);
    p->GetNativePixels(&px);
    // Copied out while the pixmap is still held, because px was obtained from it and the next line
    // gives it up.
    std::vector<uint32_t> pixels(px, px + w * h);
    p->Release();
    return {w, h, pixels};
  }
};

// Pixels are numbered row by row from the top left: 0 to 3 above 4 to 7 before the turn. Turned
// clockwise, the picture is 2 wide and 4 high with the rows 4 0, 5 1, 6 2 and 7 3, which is where
// the three pixels checked below come from.
TEST_F(ThumbnailTest, QuarterTurnsMovePixelsClockwise) {
  putThumbnail(0, 4, 2);
  const auto [w0, h0, original] = thumbnail(0);
  std::vector<long> rows = {0};
  CSelectionHelper helper(&session_, collection_, &rows, 1);
  ASSERT_EQ(helper.RotateSelectedThumbnails(1), 1);
  auto [w1, h1, right] = thumbnail(0);
  ASSERT_EQ(w1, 2);
  ASSERT_EQ(h1, 4);
  // The bottom-left pixel goes to the top left, the top left to the top right.
  EXPECT_EQ(right[0], original[4]);
  EXPECT_EQ(right[1], original[0]);
  EXPECT_EQ(right[7], original[3]);
  // Three quarter turns clockwise are one to the left, so together with the first turn they make a
  // full circle.
  ASSERT_EQ(helper.RotateSelectedThumbnails(3), 1);
  EXPECT_EQ(std::get<2>(thumbnail(0)), original) << "a right and a left turn cancel";
  ASSERT_EQ(helper.RotateSelectedThumbnails(2), 1);
  ASSERT_EQ(helper.RotateSelectedThumbnails(2), 1);
  EXPECT_EQ(std::get<2>(thumbnail(0)), original);
  // Turns of 1 to 3 quarters are accepted; 0 and 4 would change nothing and are refused, with no
  // record counted.
  EXPECT_EQ(helper.RotateSelectedThumbnails(4), 0);
  EXPECT_EQ(helper.RotateSelectedThumbnails(0), 0);
  std::vector<long> bare = {1};
  CSelectionHelper none(&session_, collection_, &bare, 1);
  EXPECT_EQ(none.RotateSelectedThumbnails(1), 0) << "a record without a thumbnail";
  EXPECT_EQ(none.getErrors().size(), 1u);
}

// The size setting limits the longer side. 64 x 32 shrinks by four to 16 x 8, 16 x 8 fits exactly
// and is left alone, and 17 x 4 is one pixel over and shrinks as well, so two are counted.
TEST_F(ThumbnailTest, OptimisingScalesDownToTheCatalogsSizeAndKeepsSmallerOnes) {
  {
    CatalogLock lock(catalogId_);
    ASSERT_OK(catalog_->setSetting(kSettingThumbnailSize, "16"));
  }
  putThumbnail(0, 64, 32);
  putThumbnail(1, 16, 8);
  putThumbnail(2, 17, 4);
  // Kept with its size and all its pixels, to show later that the picture that fits was not
  // touched.
  const auto small = thumbnail(1);
  std::vector<long> rows = {0, 1, 2};
  CSelectionHelper helper(&session_, collection_, &rows, 1);
  EXPECT_EQ(helper.OptimizeSelectedThumbnails(), 2) << "the 16 x 8 one fits already";
  const auto [w, h, pixels] = thumbnail(0);
  EXPECT_EQ(w, 16);
  EXPECT_EQ(h, 8);
  EXPECT_EQ(thumbnail(1), small);
  EXPECT_EQ(std::get<0>(thumbnail(2)), 16) << "one pixel too wide is scaled";
}

TEST_F(SelectionTest, UpdatingOnlyChangedFilesAndFindingMovedOnes) {
  // Mode 0 takes only the file that changed; mode 1 takes them all.
  std::ofstream(dir_ / "files" / "b.txt", std::ios::app) << " grown";
  CSelectionHelper helper(&session_, collection_, nullptr, 1);
  EXPECT_EQ(helper.UpdateSelectedAssetTags(env_, 0), 1);
  // The first update has recorded the file as it is now, so the same call finds nothing changed.
  EXPECT_EQ(helper.UpdateSelectedAssetTags(env_, 0), 0);
  EXPECT_EQ(helper.UpdateSelectedAssetTags(env_, 1), 3);

  // A file moved behind the catalog's back is found in the folders given.
  const std::string old = fileOf(2);
  fs::create_directories(dir_ / "elsewhere");
  // Moved on disk without telling the catalog, so the record goes on naming a path where there is
  // no file any more.
  fs::rename(old, dir_ / "elsewhere" / fs::path(old).filename());
  // Row 0 is there for contrast: its file is where the record says, so it is neither counted nor
  // reported.
  std::vector<long> rows = {2, 0};
  CSelectionHelper update(&session_, collection_, &rows, 1);
  EXPECT_EQ(update.UpdateSelectedAssetReferences({(dir_ / "nowhere").string()}), 0);
  EXPECT_EQ(update.getErrors().size(), 1u) << "not found; the record in place needs nothing";
  // A search that finds nothing leaves the old reference in place.
  EXPECT_EQ(fileOf(2), old);
  // The folders are searched in the order given, and one that does not have the file does not end
  // the search.
  EXPECT_EQ(update.UpdateSelectedAssetReferences({(dir_ / "nowhere").string(), (dir_ / "elsewhere").string()}), 1);
  // The expected path is put into canonical form, as the path found by the search is, so a link in
  // the path of the test directory makes no difference.
  EXPECT_EQ(fileOf(2), fs::weakly_canonical(dir_ / "elsewhere" / fs::path(old).filename()).string());
}

// Each command of a selection under a right, tried by two users of one
// catalog whose roles differ by that right alone: without it the command
// is refused with its message and the catalog and the files stay as they
// were; with it the command does its work.
class SelectionRightsTest : public ::testing::Test {
 public:
  // What one of the two users works with. The collection is a counted pointer that close()
  // releases; the session is owned.
  struct Side {
    std::unique_ptr<CQuorvelSession> session;
    CSuperCollection* collection = nullptr;
  };
  // The catalog with the roles "With" (every right) and "Without" (every right but `right`).
  void open(const std::string& right) {
    // The test opens a new catalog for each command, and the counter gives every one a directory
    // of its own.
    static int n = 0;
    dir_ = quorvel::test::freshDir("SelectionRightsTest." + std::to_string(++n));
    path_ = (dir_ / "guarded.ccf").string();
    const std::vector<std::string> every = {kPermissionOpenCatalog, "$ModifyRecords", "$DeleteRecords",
                                            "$TransferAssets",      "$CheckoutAssets", "$CreateRecords"};
    {
      std::unique_ptr<Catalog> c;
      ASSERT_OK(Catalog::create(path_, "Guarded", &c));
      for (const char* name : {"With", "Without"}) {
        int32_t role = 0;
        ASSERT_OK(c->users().addRole(name, &role));
        Role r;
        ASSERT_OK(c->users().getRole(role, &r));
        // Starts from an empty set, so a role has exactly the rights inserted below: six for
        // "With", five for "Without", which lacks the one under test.
        r.rights.clear();
        for (const std::string& e : every)
          if (std::string(name) == "With" || e != right) r.rights.insert(e);
        ASSERT_OK(c->users().saveRole(r));
        ASSERT_OK(c->users().addUser(name == std::string("With") ? "holder" : "lacker", "a password", role, false,
                                     nullptr));
      }
    }
    fs::create_directories(dir_ / "files");
    fs::create_directories(dir_ / "out");
    std::ofstream(dir_ / "files" / "a.txt") << "the first text";
    for (const char* login : {"holder", "lacker"}) {
      Side& s = login == std::string("holder") ? with_ : without_;
      s.session = std::make_unique<CQuorvelSession>();
      s.session->initialize(0, nullptr, login);
      s.collection = s.session->newCatalogCollection();
      ASSERT_OK(s.collection->addDirectCatalog(path_, login, "a password", &catalogId_));
    }
    ASSERT_EQ(with_.session->getAppEnv("", &env_, 0), 1);
    CCataloger c(env_, catalogId_);
    // Catalogued through the holder's session, as the other user may be the one without a right
    // this needs.
    ASSERT_EQ(c.CatalogAssets(nullptr, {(dir_ / "files").string()}, nullptr, nullptr, -1, 0, nullptr), 1);
    for (Side* s : {&with_, &without_}) ASSERT_OK(s->collection->findAllRecords());
    ASSERT_TRUE(with_.collection->getIndAssetTag(0, &record_));
  }
  // Releases each collection before its session and clears every pointer, so it can run again: the
  // test calls it after each command, and TearDown calls it once more, also when the test ended
  // early.
  void close() {
    if (env_) env_->Release();
    env_ = nullptr;
    for (Side* s : {&with_, &without_}) {
      if (s->collection) s->collection->Release();
      s->collection = nullptr;
      s->session.reset();
    }
  }
  void TearDown() override { close(); }

  // Looked up each time, because each open() brings another catalog and a kept pointer would go
  // stale with close().
  Catalog* catalog() { return CatalogHub::instance().catalog(catalogId_); }
  long records() {
    CatalogLock lock(catalogId_);
    return catalog()->records().count();
  }
  // Asks the catalog who holds the record, not a helper, so the answer does not depend on either
  // user's rights.
  bool held() {
    CatalogLock lock(catalogId_);
    std::optional<CheckOut> h;
    EXPECT_OK(CheckOuts(*catalog()).holder(record_.recordId, &h));
    return h.has_value();
  }
  double fileSize() {
    CatalogLock lock(catalogId_);
    Value v;
    EXPECT_OK(catalog()->records().getValue(TableKind::Records, record_.recordId,
                                            catalog()->fields().byUid(TableKind::Records, kFieldFileSize)->shortId, &v));
    return static_cast<double>(static_cast<uint32_t>(std::get<int32_t>(v)));
  }

  fs::path dir_;
  std::string path_;
  int32_t catalogId_ = 0;
  RecordKey record_;
  Side with_, without_;
  CAppEnv* env_ = nullptr;
};

TEST_F(SelectionRightsTest, EachCommandIsRefusedWithoutItsRightAndWorksWithIt) {
  using Run = long (*)(SelectionRightsTest&, CSelectionHelper&);
  using Done = bool (*)(SelectionRightsTest&);
  // One command with the right it needs, the call that runs it and a check that its work is done.
  // Run and Done are plain function pointers, so the lambdas capture nothing and get the fixture
  // as an argument; they reach its members through t.
  struct Row {
    const char* command;
    const char* right;
    Run run;
    Done done;
  };
  const Row rows[] = {
      {"copy", "$TransferAssets",
       [](SelectionRightsTest& t, CSelectionHelper& h) { return h.CopySelectedAssets((t.dir_ / "out").string()); },
       [](SelectionRightsTest& t) { return fs::exists(t.dir_ / "out" / "a.txt"); }},
      {"move", "$TransferAssets",
       [](SelectionRightsTest& t, CSelectionHelper& h) { return h.MoveSelectedAssets((t.dir_ / "out").string()); },
       [](SelectionRightsTest& t) {
         // Moving has to take the file away from its old place as well; the check for copying asks
         // for the new file alone.
         return fs::exists(t.dir_ / "out" / "a.txt") && !fs::exists(t.dir_ / "files" / "a.txt");
       }},
      {"remove", "$DeleteRecords", [](SelectionRightsTest&, CSelectionHelper& h) { return h.RemoveSelectedAssetTags(); },
       [](SelectionRightsTest& t) { return t.records() == 0 && fs::exists(t.dir_ / "files" / "a.txt"); }},
      {"delete", "$DeleteRecords", [](SelectionRightsTest&, CSelectionHelper& h) { return h.DeleteSelectedAssetTags(); },
       [](SelectionRightsTest& t) { return t.records() == 0 && !fs::exists(t.dir_ / "files" / "a.txt"); }},
      {"check out", "$CheckoutAssets",
       [](SelectionRightsTest&, CSelectionHelper& h) { return h.CheckOutSelectedAssets(); },
       [](SelectionRightsTest& t) { return t.held(); }},
      {"update", "$ModifyRecords",
       [](SelectionRightsTest& t, CSelectionHelper& h) { return h.UpdateSelectedAssetTags(t.env_, 1); },
       [](SelectionRightsTest& t) {
         // The record knows the size from when the file was catalogued, 14 bytes, and the file has
         // 35 after the text added below. They agree once an update has gone through.
         return t.fileSize() == static_cast<double>(fs::file_size(t.dir_ / "files" / "a.txt"));
       }},
  };
  // Each command gets a new catalog and new files, so a file that was moved or a record that was
  // deleted cannot affect the next one.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command);
    open(row.right);
    // A failed ASSERT in open() returns from open() alone, so the test has to look for it here
    // before it uses the members.
    if (HasFatalFailure()) return;
    // Makes the record out of date, so that the update has something to do. The other commands run
    // just the same with the longer file.
    std::ofstream(dir_ / "files" / "a.txt", std::ios::app) << " and a good deal more";
    {
      // In a block of its own, like the holder's helper below, so that both are gone before
      // close() releases the sessions and collections they point to.
      CSelectionHelper lacker(without_.session.get(), without_.collection, nullptr, 1);
      EXPECT_EQ(row.run(*this, lacker), 0);
      // One record is selected, so one error is expected, and its text has to name both the
      // missing right and the record.
      ASSERT_EQ(lacker.getErrors().size(), 1u);
      EXPECT_EQ(lacker.getErrors()[0].text.getUTF8(),
                std::string("the right ") + row.right + " is missing for record " + std::to_string(record_.recordId));
      // Refusing must happen before any work: the command's own check has to be false, and the
      // record and the file have to be there still for the holder's turn.
      EXPECT_FALSE(row.done(*this)) << "refused, yet done";
      EXPECT_EQ(records(), 1);
      EXPECT_TRUE(fs::exists(dir_ / "files" / "a.txt"));
    }
    {
      CSelectionHelper holder(with_.session.get(), with_.collection, nullptr, 1);
      EXPECT_EQ(row.run(*this, holder), 1);
      // The text after << is evaluated only if the check fails, that is when there is an error to
      // show, so index 0 exists whenever it is used.
      EXPECT_TRUE(holder.getErrors().empty()) << holder.getErrors()[0].text.getUTF8();
      EXPECT_TRUE(row.done(*this));
    }
    close();
  }
}

}  // namespace
}  // namespace qcore::test
