// Cataloging folder trees into a catalog through the filters of the component
// registry: records with file fields and folder categories, progress,
// collected errors, updating on a second run, and notifications on the main
// thread while a worker catalogs.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "platform/orvik/thread_action.h"
#include "platform/orvik/pixmap.h"
#include "platform/qcore/cataloger.h"
#include "platform/qcore/filter_record.h"
#include "platform/qcore/notifications.h"
#include "platform/qcore/qcore_module.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection.h"
#include "tests/platform/qcore/catalog_fixture.h"
#include "tests/platform/qcore/test_filter.h"

namespace qcore::test {
namespace {

namespace fs = std::filesystem;

void writeFile(const fs::path& p, const std::string& bytes) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << bytes;
}

std::string pngBytes(uint32_t width) {
  std::string b = "\x89PNG\r\n\x1a\n";
  b += std::string("\0\0\0\x0dIHDR", 8);
  for (int s = 24; s >= 0; s -= 8) b += static_cast<char>((width >> s) & 0xFF);
  b += std::string(12, '\0');
  return b;
}

struct RunLog {
  std::vector<assetProcessingMethod> methods;
  std::vector<long> percents;
};

void onProcessed(CCatalogCollection*, assetProcessingMethod method, const char*, int32_t, long, long, void* ctx) {
  static_cast<RunLog*>(ctx)->methods.push_back(method);
}

class CatalogingTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    ASSERT_EQ(CQuorvel::initModule(), 1);
    registerTestFilter();
  }
  static void TearDownTestSuite() { CQuorvel::exitModule(); }

  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = quorvel::test::freshDir(std::string(info->test_suite_name()) + "." + info->name());
    session_.initialize(0, nullptr, "cataloger");
    collection_ = session_.newCatalogCollection();
    ASSERT_OK(collection_->newCatalog((dir_ / "new.ccf").string(), "New", &catalogId_));
    catalog_ = CatalogHub::instance().catalog(catalogId_);
    ASSERT_EQ(session_.getAppEnv("", &env_, 0), 1);
  }
  void TearDown() override {
    if (env_) env_->Release();
    collection_->Release();
    cthRunPendingActions();
  }

  // A tree of 1 000 files: PNG and JPEG images, files named as images that are
  // not, and files of no known format, in nested folders.
  fs::path makeTree() {
    fs::path root = dir_ / "Photos";
    for (int i = 0; i < 1000; ++i) {
      fs::path folder = root / ("set" + std::to_string(i % 4)) / (i % 3 ? "inner" : "");
      std::string n = std::to_string(i);
      switch (i % 5) {
        case 0: writeFile(folder / ("img" + n + ".png"), pngBytes(100 + i)); break;
        case 1: writeFile(folder / ("img" + n + ".JPG"), "\xFF\xD8\xFF\xE0 jpeg"); break;
        case 2: writeFile(folder / ("fake" + n + ".png"), "not a picture"); break;
        case 3: writeFile(folder / ("notes" + n + ".txt"), "text " + n); break;
        default: writeFile(folder / ("data" + n), std::string(static_cast<size_t>(i), 'x')); break;
      }
    }
    return root;
  }

  Value value(int32_t record, const GUID& field) {
    const FieldDef* f = catalog_->fields().byUid(TableKind::Records, field);
    Value v;
    if (f) EXPECT_OK(catalog_->records().getValue(TableKind::Records, record, f->shortId, &v));
    return v;
  }

  fs::path dir_;
  CQuorvelSession session_;
  CSuperCollection* collection_ = nullptr;
  int32_t catalogId_ = 0;
  Catalog* catalog_ = nullptr;
  CAppEnv* env_ = nullptr;
};

TEST_F(CatalogingTest, TheFilterOfTheRegistryGivesItsFormats) {
  CAssetFormats& formats = env_->getAssetFormats();
  ASSERT_EQ(formats.countAssetFormat(), 2);
  EXPECT_EQ(formats.getAssetFormat(0)->getName(), "PNG Image");
  EXPECT_EQ(formats.getAssetFormat(0)->getExtension(), "png");
  EXPECT_EQ(formats.formatsForExtension("JPG").size(), 1u);
  EXPECT_TRUE(formats.formatsForExtension("txt").empty());
  formats.getAssetFormat(1)->setIsActive(false);
  EXPECT_TRUE(formats.formatsForExtension("jpg").empty());
  formats.getAssetFormat(1)->setIsActive(true);
}

TEST_F(CatalogingTest, AFolderTreeBecomesOneRecordPerFileWithFoldersAndErrorsCollected) {
  fs::path root = makeTree();
  // Three entries that cannot be read.
  fs::create_symlink(dir_ / "gone1", root / "broken1.png");
  fs::create_symlink(dir_ / "gone2", root / "set1" / "broken2.txt");
  fs::create_symlink(dir_ / "gone3", root / "set2" / "inner" / "broken3");

  // The run goes on a worker thread while this (main) thread takes the
  // notifications, as the client does.
  long tableAdds = 0;
  std::set<std::thread::id> notifyThreads;
  struct Counter : CCollectionNotifier {
    Counter(long* n, std::set<std::thread::id>* t) : CCollectionNotifier(1, nullptr), n_(n), t_(t) {}
    ~Counter() override { unregister(); }
    void tableRecordAdded(int32_t, int32_t) override {
      ++*n_;
      t_->insert(std::this_thread::get_id());
    }
    long* n_;
    std::set<std::thread::id>* t_;
  } counter(&tableAdds, &notifyThreads);
  counter.registerTo(collection_);

  RunLog run;
  CCatalogingProgress progress;
  progress.setPercentListener([&](long p) { run.percents.push_back(p); });
  CCataloger cataloger(env_, catalogId_);
  CCatalogCollection* prepared = nullptr;
  ASSERT_EQ(cataloger.PrepareCatalogAssets(&session_, collection_->getCatalogByID(catalogId_), &prepared), 1);
  std::atomic<bool> finished{false};
  long made = 0;
  std::thread worker([&] {
    made = cataloger.CatalogAssets(prepared, {root.string()}, onProcessed, &run, -1, 0, &progress);
    finished = true;
  });
  while (!finished) {
    cthRunPendingActions();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  worker.join();
  cthRunPendingActions();

  ASSERT_TRUE(cataloger.getStatus().isOk()) << cataloger.getStatus().message();
  EXPECT_EQ(made, 1000);
  EXPECT_EQ(catalog_->records().count(), 1000);
  EXPECT_EQ(cataloger.getAdded(), 1000);
  EXPECT_EQ(tableAdds, 1000);
  EXPECT_EQ(notifyThreads, std::set<std::thread::id>{std::this_thread::get_id()});

  // One error list with the three unreadable entries, each named.
  ASSERT_EQ(cataloger.getErrors().size(), 3u);
  std::string text = uerErrorsText(cataloger.getErrors()).getUTF8();
  for (const char* name : {"broken1.png", "broken2.txt", "broken3"}) EXPECT_NE(text.find(name), std::string::npos) << name;
  EXPECT_EQ(std::count(run.methods.begin(), run.methods.end(), kAssetFailed), 3);
  EXPECT_EQ(std::count(run.methods.begin(), run.methods.end(), kAssetAdded), 1000);

  // Progress rises to 100.
  ASSERT_FALSE(run.percents.empty());
  EXPECT_EQ(run.percents.front(), 0);
  EXPECT_EQ(run.percents.back(), 100);
  EXPECT_TRUE(std::is_sorted(run.percents.begin(), run.percents.end()));
  EXPECT_EQ(progress.getDone(), 1003);

  // Each record: its name, file fields, format (from the filter when it knew
  // the file) and the folder category of its folder.
  std::map<std::string, int32_t> byName;
  for (int32_t r : catalog_->records().all()) byName[std::get<std::string>(value(r, kFieldRecordName))] = r;
  ASSERT_EQ(byName.size(), 1000u);
  int32_t png = byName.at("img5.png");
  EXPECT_EQ(value(png, kFieldFormat), Value(std::string("PNG Image")));
  EXPECT_DOUBLE_EQ(std::get<double>(value(png, kFieldImageWidth)), 105 / 72.0);
  EXPECT_EQ(value(byName.at("img1.JPG"), kFieldFormat), Value(std::string("JPEG Image")));
  int32_t fake = byName.at("fake2.png");
  EXPECT_FALSE(hasValue(value(fake, kFieldFormat))) << "a file the filter refuses keeps its file information only";
  EXPECT_EQ(std::get<int32_t>(value(fake, kFieldFileSize)), 13);
  int32_t data = byName.at("data4");
  EXPECT_EQ(std::get<int32_t>(value(data, kFieldFileSize)), 4);
  EXPECT_EQ(value(data, kFieldFolderPath), Value((root / "set0" / "inner").string()));
  EXPECT_TRUE(hasValue(value(data, kFieldFileModified)));
  AssetRef ref;
  ASSERT_OK(catalog_->assetRefs().get(data, &ref));
  EXPECT_EQ(assetRefFilePath(ref), (root / "set0" / "inner" / "data4").string());

  std::vector<int32_t> cats = catalog_->categories().categoriesOf(data);
  ASSERT_EQ(cats.size(), 1u);
  std::string catPath;
  ASSERT_OK(catalog_->categories().path(cats[0], &catPath));
  EXPECT_EQ(catPath, "Photos/set0/inner");
  Category folder;
  ASSERT_OK(catalog_->categories().get(cats[0], &folder));
  EXPECT_EQ(folder.kind, CategoryKind::Folder);
  EXPECT_EQ(catalog_->categories().categoriesOf(png).size(), 1u);
  // Photos, set0-3, and inner below each set.
  EXPECT_EQ(catalog_->categories().count(), 9);
}

TEST_F(CatalogingTest, CatalogingAgainUpdatesInsteadOfDuplicating) {
  fs::path root = dir_ / "Again";
  writeFile(root / "a.png", pngBytes(10));
  writeFile(root / "sub" / "b.txt", "first");
  CCataloger first(env_, catalogId_);
  ASSERT_EQ(first.CatalogAssets(nullptr, {root.string()}, nullptr, nullptr, -1, 0, nullptr), 2);
  int64_t categories = catalog_->categories().count();
  writeFile(root / "sub" / "b.txt", "second, longer");
  writeFile(root / "sub" / "c.txt", "new");

  RunLog run;
  CCataloger second(env_, catalogId_);
  EXPECT_EQ(second.CatalogAssets(nullptr, {root.string()}, onProcessed, &run, -1, 0, nullptr), 3);
  EXPECT_EQ(second.getUpdated(), 2);
  EXPECT_EQ(second.getAdded(), 1);
  EXPECT_EQ(catalog_->records().count(), 3);
  EXPECT_EQ(catalog_->categories().count(), categories);
  int32_t b = catalog_->assetRefs().findByFile((root / "sub" / "b.txt").string()).at(0);
  EXPECT_EQ(std::get<int32_t>(value(b, kFieldFileSize)), 14);
  EXPECT_EQ(catalog_->categories().categoriesOf(b).size(), 1u);

  // A set that does not update skips files cataloged before.
  AssetHandlingOptions keep;
  keep.updateExisting = false;
  ASSERT_EQ(session_.AH_AddSet("Keep", keep), 1);
  CAppEnv* keepEnv = nullptr;
  ASSERT_EQ(session_.getAppEnv("Keep", &keepEnv, 0), 1);
  CCataloger third(keepEnv, catalogId_);
  EXPECT_EQ(third.CatalogAssets(nullptr, {root.string()}, nullptr, nullptr, -1, 0, nullptr), 0);
  EXPECT_EQ(third.getSkipped(), 3);
  keepEnv->Release();
}

TEST_F(CatalogingTest, SingleFilesACategoryAndOptions) {
  int32_t extra = 0;
  ASSERT_OK(catalog_->categories().create(0, "Inbox", 0, &extra));
  writeFile(dir_ / "loose" / "one.txt", "1");
  writeFile(dir_ / "loose" / "deep" / "two.txt", "2");
  AssetHandlingOptions flat;
  flat.folderCategories = false;
  flat.subfolders = false;
  ASSERT_EQ(session_.AH_AddSet("Flat", flat), 1);
  CAppEnv* flatEnv = nullptr;
  ASSERT_EQ(session_.getAppEnv("Flat", &flatEnv, 0), 1);
  CCataloger c(flatEnv, catalogId_);
  EXPECT_EQ(c.CatalogAssets(nullptr, {(dir_ / "loose").string()}, nullptr, nullptr, extra, 0, nullptr), 1)
      << "no subfolders";
  int32_t one = catalog_->records().all().at(0);
  EXPECT_EQ(catalog_->categories().categoriesOf(one), std::vector<int32_t>{extra});
  flatEnv->Release();

  // A file given alone is filed under its folder's category.
  CCataloger d(env_, catalogId_);
  EXPECT_EQ(d.CatalogAssets(nullptr, {(dir_ / "loose" / "deep" / "two.txt").string()}, nullptr, nullptr, -1, 0, nullptr), 1);
  int32_t two = catalog_->assetRefs().findByFile((dir_ / "loose" / "deep" / "two.txt").string()).at(0);
  std::string p;
  ASSERT_OK(catalog_->categories().path(catalog_->categories().categoriesOf(two).at(0), &p));
  EXPECT_EQ(p, "deep");

  // A category that does not exist fails the run before anything is cataloged.
  CCataloger e(env_, catalogId_);
  EXPECT_EQ(e.CatalogAssets(nullptr, {(dir_ / "loose").string()}, nullptr, nullptr, 9999, 0, nullptr), 0);
  EXPECT_EQ(e.getStatus().code(), Error::NotFound);
}

TEST_F(CatalogingTest, ARunCanBeStoppedAndNeedsTheRightToAddRecords) {
  fs::path root = dir_ / "Many";
  for (int i = 0; i < 600; ++i) writeFile(root / ("f" + std::to_string(i)), "x");
  CCatalogingProgress progress;
  progress.cancel();
  CCataloger c(env_, catalogId_);
  c.CatalogAssets(nullptr, {root.string()}, nullptr, nullptr, -1, 0, &progress);
  EXPECT_EQ(catalog_->records().count(), 0);
  EXPECT_TRUE(progress.isFinished());

  CQuorvelSession stranger;
  stranger.initialize(0, nullptr, "stranger");
  CCatalogCollection* prepared = nullptr;
  EXPECT_EQ(c.PrepareCatalogAssets(&stranger, collection_->getCatalogByID(catalogId_), &prepared), 0)
      << "a session that has not opened the catalog";
}

TEST_F(CatalogingTest, EachFileIsAnnouncedAsTheRunBeginsOnItAndAStopEndsTheRunAfterIt) {
  fs::path root = dir_ / "Announced";
  for (int i = 0; i < 300; ++i) writeFile(root / ("f" + std::to_string(1000 + i)), "x");
  // Every file before its group is written, in order, numbered 1 to 300.
  struct Heard {
    std::string name;
    long number;
    long recordsThen;
  };
  std::vector<Heard> heard;
  CCatalogingProgress progress;
  progress.setAssetListener([&] {
    long number = 0;
    const std::string name = progress.currentAsset(&number);
    heard.push_back({name, number, catalog_->records().count()});
  });
  CCataloger c(env_, catalogId_);
  EXPECT_EQ(c.CatalogAssets(nullptr, {root.string()}, nullptr, nullptr, -1, 0, &progress), 300);
  ASSERT_EQ(heard.size(), 300u);
  for (size_t i = 0; i < heard.size(); ++i) {
    EXPECT_EQ(heard[i].name, (root / ("f" + std::to_string(1000 + i))).string());
    EXPECT_EQ(heard[i].number, static_cast<long>(i) + 1);
    EXPECT_EQ(heard[i].recordsThen, 0) << "announced only after its group was written";
  }
  long number = -1;
  EXPECT_EQ(progress.currentAsset(&number), heard.back().name);
  EXPECT_EQ(number, 300);

  // Stop while the run reads file 120: that file is the last one cataloged.
  fs::path more = dir_ / "Stopped";
  for (int i = 0; i < 300; ++i) writeFile(more / ("g" + std::to_string(1000 + i)), "x");
  long announced = 0;
  CCatalogingProgress stopping;
  stopping.setAssetListener([&] {
    if (++announced == 120) stopping.cancel();
  });
  EXPECT_EQ(c.CatalogAssets(nullptr, {more.string()}, nullptr, nullptr, -1, 0, &stopping), 120);
  EXPECT_EQ(announced, 120);
  EXPECT_EQ(catalog_->records().count(), 420);
  EXPECT_TRUE(stopping.isFinished());
}

TEST_F(CatalogingTest, UnreadableFilesAreReportedWhenNotRunAsRoot) {
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  writeFile(dir_ / "locked" / "secret.txt", "s");
  writeFile(dir_ / "locked" / "open.txt", "o");
  chmod((dir_ / "locked" / "secret.txt").c_str(), 0);
  CCataloger c(env_, catalogId_);
  EXPECT_EQ(c.CatalogAssets(nullptr, {(dir_ / "locked").string()}, nullptr, nullptr, -1, 0, nullptr), 1);
  ASSERT_EQ(c.getErrors().size(), 1u);
  EXPECT_NE(uerErrorsText(c.getErrors()).getUTF8().find("secret.txt"), std::string::npos);
}

}  // namespace
}  // namespace qcore::test

namespace qcore::test {
namespace {
// Sizes go into the size field (DataSize) as unsigned 32-bit byte counts: the
// last size below 4 GiB as it is, from 4 GiB on the top value (sparse files).
TEST_F(CatalogingTest, FileSizesStopAtTheTopOfThirtyTwoBits) {
  const fs::path root = dir_ / "Sizes";
  fs::create_directories(root);
  const fs::path below = root / "below.bin", at = root / "at.bin";
  std::ofstream(below).close();
  std::ofstream(at).close();
  std::error_code ec;
  fs::resize_file(below, 0xFFFFFFFFull, ec);
  if (!ec) fs::resize_file(at, 0x100000000ull, ec);
  if (ec) GTEST_SKIP() << "no sparse files here: " << ec.message();
  CCataloger cataloger(env_, catalogId_);
  ASSERT_EQ(cataloger.CatalogAssets(nullptr, {root.string()}, nullptr, nullptr, -1, 0, nullptr), 2);
  auto sizeOf = [&](const fs::path& p) {
    return static_cast<uint32_t>(std::get<int32_t>(value(catalog_->assetRefs().findByFile(p.string()).at(0), kFieldFileSize)));
  };
  EXPECT_EQ(sizeOf(below), 0xFFFFFFFFu);
  EXPECT_EQ(sizeOf(at), 0xFFFFFFFFu);
  const FieldDef* field = catalog_->fields().byUid(TableKind::Records, kFieldFileSize);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->type, FieldType::Integer);
}

// A filter may give its picture as pixels instead of encoded bytes: 24-bit
// pixmaps are stored as PNG; other depths, which IPixmap gives no colours
// for, are refused and nothing is stored.
class DepthPixmap final : public IPixmap {
 public:
  explicit DepthPixmap(LONG depth) : depth_(depth) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    *out = iid == IID_IPixmap || iid == IID_IUnknown ? this : nullptr;
    return *out ? S_OK : E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE GetInfo(LONG* depth, LONG* width, LONG* height) override {
    *depth = depth_, *width = 2, *height = 1;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE CopyRect(LONG, LONG, LONG, LONG, ULONGLONG size, void* buffer) override {
    const uint8_t rgb[6] = {255, 0, 0, 0, 0, 255};
    if (size < sizeof rgb) return E_INVALIDARG;
    std::memcpy(buffer, rgb, sizeof rgb);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Reserved5() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved6() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reserved7() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetNativePixels(const uint32_t**) override { return E_NOTIMPL; }

 private:
  LONG depth_;
};

TEST(FilterRecordPictures, TwentyFourBitPixmapsAreStoredAsPngAndOtherDepthsRefused) {
  for (const LONG depth : {24L, 8L, 32L, 1L}) {
    SCOPED_TRACE(depth);
    DepthPixmap pixmap(depth);
    CFilterRecord* record = CFilterRecord::create(true);
    const HRESULT hr = record->SetPixmapField(kFieldThumbnail, &pixmap);
    const auto values = record->takeValues();
    record->Release();
    if (depth != 24) {
      EXPECT_EQ(hr, E_INVALIDARG);
      EXPECT_TRUE(values.empty());
      continue;
    }
    ASSERT_EQ(hr, S_OK);
    ASSERT_EQ(values.size(), 1u);
    const Bytes& png = std::get<Bytes>(values[0].second);
    IPixmap* back = opmPixmapFromPNG(png.data(), png.size());
    ASSERT_NE(back, nullptr);
    const uint32_t* pixels = nullptr;
    ASSERT_EQ(back->GetNativePixels(&pixels), S_OK);
    EXPECT_EQ(pixels[0], 0xFF0000u);
    EXPECT_EQ(pixels[1], 0x0000FFu);
    back->Release();
  }
}

}  // namespace
}  // namespace qcore::test
