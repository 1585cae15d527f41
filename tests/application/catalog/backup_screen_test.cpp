// Back Up Catalog of a catalog window's Administration menu under Xvfb (the
// command as the menu sends it: the menu's letter A is Catalog Assets'), its
// file dialog answered with Return: a disk that fills in the middle of
// the copy (the file size limit of this process below the catalog's size)
// makes the command say why the catalog was not backed up, leaves no copy
// behind and the catalog as it was, as sqlite3 reads it; with room on the
// disk the same steps write a copy that sqlite3 reads with every record.

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/catalog/catalog_window_screen.h"

namespace {

namespace fs = std::filesystem;
using quorvel::test::run;

constexpr int kRecords = 400;
constexpr const char* kRecordsSql =
    "SELECT a.id || ':' || IFNULL(v.field_id, '') || '=' || IFNULL(quote(v.value), '') "
    "FROM AssetRecords a LEFT JOIN RecordValues v ON v.record_id = a.id ORDER BY 1";

class BackupScreenTest : public cattest::CatalogWindowScreenTest {
 protected:
  void TearDown() override {
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    uerSetPresenter(nullptr);
    CatalogWindowScreenTest::TearDown();
  }
  // Back Up Catalog as the menu sends it; its file dialog, set to `name` in
  // the test's folder, is answered with Return (again should the key be lost).
  void backUp(const std::string& name) {
    std::atomic<bool> asked{false}, done{false};
    CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
      dialog.Chooser().SetFolder(CP_FileSpec(dir.string()));
      dialog.SetDefaultName(CXString::fromUTF8(name));
      asked = true;
    });
    std::thread typist([&] {
      if (!quorvel::test::waitUntil([&] { return asked.load(); })) return;
      for (int attempt = 0; attempt < 5 && !done; ++attempt) {
        run("xdotool sleep 0.5 key Return");
        quorvel::test::waitUntil([&] { return done.load(); }, 3000);
      }
    });
    window->DoMenuCommand(kCmdAdminBackup);
    done = true;
    typist.join();
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    EXPECT_TRUE(asked) << "no file dialog";
  }

  std::vector<std::string> shown;
};

TEST_F(BackupScreenTest, AFullDiskSaysSoAndLeavesNoCopyAndTheCatalogAsItWas) {
  const std::string file = (dir / "harbour.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(file, "Harbour", kRecords), "");
  const auto size = fs::file_size(file);
  ASSERT_GT(size, 64u * 1024) << "the catalog is to be larger than the limit";
  ASSERT_TRUE(openWindow(file));
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == kRecords; }));
  uerSetPresenter([this](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
  const std::string before = cattest::heldRows(window, kRecordsSql);

  // Half the catalog's size may be written to a file, no more.
  const std::string full = (dir / "full.ccf").string();
  rlimit was{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &was), 0);
  const auto previous = signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG
  rlimit limited = was;
  limited.rlim_cur = size / 2;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  backUp("full.ccf");
  setrlimit(RLIMIT_FSIZE, &was);
  signal(SIGXFSZ, previous);
  ASSERT_EQ(shown.size(), 1u) << "the failure was not said";
  EXPECT_NE(shown[0].find("not backed up"), std::string::npos) << shown[0];
  EXPECT_NE(shown[0].find("full"), std::string::npos) << shown[0];
  EXPECT_FALSE(fs::exists(full)) << "a part of the copy is left";
  EXPECT_EQ(cattest::heldRows(window, kRecordsSql), before);

  // With room on the disk: a whole copy, and nothing said.
  shown.clear();
  backUp("copy.ccf");
  EXPECT_TRUE(shown.empty()) << shown.front();
  const std::string copy = (dir / "copy.ccf").string();
  EXPECT_EQ(cattest::sqlite(copy, "SELECT count(*) FROM AssetRecords"), std::to_string(kRecords) + "\n");
  EXPECT_EQ(cattest::sqlite(copy, kRecordsSql), before);
  delete window;
  window = nullptr;
  pump();
  EXPECT_EQ(cattest::sqlite(file, kRecordsSql), before);
}

}  // namespace
