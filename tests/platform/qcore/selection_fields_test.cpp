// The selection helper's operations on the native file store, and the field
// lists of catalogs and of collections over several catalogs.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "platform/qcore/catalog_fields.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/selection_helper.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "tests/platform/qcore/catalog_fixture.h"

namespace qcore::test {
namespace {

namespace fs = std::filesystem;

class SelectionTest : public ::testing::Test {
 public:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = quorvel::test::freshDir(std::string(info->test_suite_name()) + "." + info->name());
    session_.initialize(0, nullptr, "selector");
    collection_ = session_.newCatalogCollection();
    ASSERT_OK(collection_->newCatalog((dir_ / "sel.ccf").string(), "Sel", &catalogId_));
    catalog_ = CatalogHub::instance().catalog(catalogId_);
    fs::create_directories(dir_ / "files");
    for (const char* n : {"a.txt", "b.txt", "c.txt"}) std::ofstream(dir_ / "files" / n) << "content of " << n;
    ASSERT_EQ(session_.getAppEnv("", &env_, 0), 1);
    CCataloger c(env_, catalogId_);
    ASSERT_EQ(c.CatalogAssets(nullptr, {(dir_ / "files").string()}, nullptr, nullptr, -1, 0, nullptr), 3);
    ASSERT_OK(collection_->findAllRecords());
  }
  void TearDown() override {
    env_->Release();
    collection_->Release();
    CSelectionHelper::setLauncher(nullptr);
  }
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
  std::vector<long> rows = {2, 0, 7};
  CSelectionHelper helper(&session_, collection_, &rows, 1);
  std::vector<RecordKey> list;
  EXPECT_EQ(helper.CreateWorkingList(&list), 2) << "row 7 is not a row";
  CSelectionHelper::DisposeWorkingList(&list);
  EXPECT_TRUE(list.empty());

  std::vector<std::string> launched;
  bool runningInside = false;
  CSelectionHelper::setLauncher([&](const std::string& p) {
    runningInside = CSelectionHelper::IsSelectionHelperRunning() != 0;
    launched.push_back(p);
    return true;
  });
  EXPECT_EQ(helper.OpenSelectedAssets(), 2);
  EXPECT_TRUE(runningInside);
  EXPECT_EQ(CSelectionHelper::IsSelectionHelperRunning(), 0);
  EXPECT_EQ(launched, (std::vector<std::string>{fileOf(2), fileOf(0)}));
  launched.clear();
  EXPECT_EQ(helper.RevealSelectedAssets(), 2);
  EXPECT_EQ(launched[0], (dir_ / "files").string());
}

TEST_F(SelectionTest, CopyMoveExportRemoveAndDelete) {
  fs::create_directories(dir_ / "copies");
  std::ofstream(dir_ / "copies" / "b.txt") << "keep me";
  CSelectionHelper all(&session_, collection_, nullptr, 1);
  EXPECT_EQ(all.CopySelectedAssets((dir_ / "copies").string()), 2);
  ASSERT_EQ(all.getErrors().size(), 1u) << "the existing b.txt is not overwritten";
  std::ifstream kept(dir_ / "copies" / "b.txt");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "keep me");

  std::vector<long> first = {0};
  CSelectionHelper one(&session_, collection_, &first, 1);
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
  EXPECT_EQ(lines, 3);

  std::vector<long> second = {1};
  std::string removedFile = fileOf(1);
  CSelectionHelper remove(&session_, collection_, &second, 1);
  EXPECT_EQ(remove.RemoveSelectedAssetTags(), 1);
  EXPECT_TRUE(fs::exists(removedFile)) << "removing keeps the file";
  EXPECT_EQ(catalog_->records().count(), 2);
  EXPECT_EQ(collection_->getCount(), 2) << "the row went with the record";

  std::vector<long> last = {1};
  std::string deletedFile = fileOf(1);
  CSelectionHelper del(&session_, collection_, &last, 1);
  EXPECT_EQ(del.DeleteSelectedAssetTags(), 1);
  EXPECT_FALSE(fs::exists(deletedFile));
  EXPECT_EQ(catalog_->records().count(), 1);
}

TEST_F(SelectionTest, OperationsNeedTheUsersRights) {
  CQuorvelSession stranger;
  stranger.initialize(0, nullptr, "stranger");
  CSelectionHelper helper(&stranger, collection_, nullptr, 1);
  EXPECT_EQ(helper.DeleteSelectedAssetTags(), 0);
  EXPECT_EQ(helper.getErrors().size(), 3u);
  EXPECT_EQ(catalog_->records().count(), 3);
}

TEST_F(SelectionTest, UpdatingCatalogsTheFilesAgain) {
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
  EXPECT_EQ(fields.getFieldByShortID(name->getShortID()), name);
  EXPECT_EQ(fields.getIndField(fields.countFields()), nullptr);

  // A second catalog that lacks the file fields.
  int32_t other = 0;
  ASSERT_OK(collection_->newCatalog((dir_ / "other.ccf").string(), "Other", &other));
  CSuperLayout layout(collection_);
  EXPECT_EQ(layout.appendOneField(kFieldRecordName), 1);
  EXPECT_EQ(layout.appendOneField(kFieldRecordName), 0);
  EXPECT_EQ(layout.appendOneField(kFieldFileSize), 1);
  EXPECT_EQ(layout.appendOneField(guidCreate()), 0) << "no catalog has it";
  CSuperLayoutFieldData data;
  ASSERT_EQ(layout.getMasterFieldEntry(kFieldFileSize, &data), 1);
  EXPECT_EQ(data.name, "File Size");
  EXPECT_TRUE(data.sortable);
  EXPECT_NE(layout.getIndFieldEntryByCatalogID(1, catalogId_), 0);
  EXPECT_EQ(layout.getIndFieldEntryByCatalogID(1, other), 0);
  layout.m_fields_RemoveAll();
  EXPECT_EQ(layout.countFieldEntries(), 0);
}

}  // namespace
}  // namespace qcore::test
