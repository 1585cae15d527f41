// Each way the client is asked to open a catalog file — its command line,
// another instance's request, File > Open Catalog — given a file that is
// missing, is a folder, is a pipe (which even root cannot read as a catalog)
// or is empty: the failure is said, naming the file, and no window opens.
// Files another program drops on a catalog window's record list that are
// missing, a pipe or unreadable are said likewise and make no record; an
// empty one is cataloged as any file is.
// Under Xvfb; the menu's file dialog is driven with xdotool.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/catalog/catalog_windows.h"
#include "application/shell/application.h"
#include "application/shell/hand_over.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/ipc_memory.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/screen.h"
#include "tests/support/screen_test.h"
#include "tests/support/test_env.h"

namespace {

namespace fs = std::filesystem;
using quorvel::test::run;

class OpenerScreenTest : public quorvel::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool >/dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    dir = quorvel::test::freshDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
    ursAddStringsFolder(CLIENT_RESOURCES);
    uilAddLayoutFolder(CLIENT_RESOURCES);
    app = std::make_unique<CApplication>(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app->initialize() && app->Initialize());
    // What the error state would show, kept.
    uerSetPresenter([this](const CXString&, const CXString& message) { shown.push_back(message.getUTF8()); });
    // The files, one of each kind.
    missing = (dir / "missing.ccf").string();
    folder = (dir / "folder.ccf").string();
    fifo = (dir / "pipe.ccf").string();
    empty = (dir / "empty.ccf").string();
    fs::create_directory(folder);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::ofstream{empty};
  }
  void TearDown() override {
    uerSetPresenter(nullptr);
    if (!app) return;
    while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
    app.reset();
  }
  void pump(int turns = 20) { ScreenTest::pump(*app, turns); }
  template <class Done>
  bool pumpUntil(Done done, int ms = quorvel::test::kScreenDeadlineMs) {
    // The loop's turns and what its idle pass does with requests: parse them.
    return quorvel::test::turnUntil(
        [this] {
          pump();
          app->parsePendingCommandLines();
        },
        done, ms);
  }
  // The failure was said once, naming the file, and no window opened.
  void expectSaid(const std::string& file) {
    ASSERT_TRUE(pumpUntil([&] { return !shown.empty(); }, 20000)) << "nothing said for " << file;
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(shown.front().find(file), std::string::npos) << shown.front();
    EXPECT_TRUE(app->catalogWindows().list().empty());
    shown.clear();
  }

  fs::path dir;
  std::string missing, folder, fifo, empty;
  std::vector<std::string> shown;
  std::unique_ptr<CApplication> app;
};

TEST_F(OpenerScreenTest, TheCommandLineAndARequestSayWhyAFileDoesNotOpen) {
  for (const std::string* file : {&missing, &folder, &fifo, &empty}) {
    SCOPED_TRACE(*file);
    // The command line.
    app->parseCommandLine(u"\"" + CXString::fromUTF8(*file).str16() + u"\"");
    expectSaid(*file);
    // Another instance's request, parsed once the sender was answered.
    CIPCMemory block;
    void* address = block.initialize(kHandOverBlockSize);
    ASSERT_NE(address, nullptr);
    ASSERT_TRUE(writeHandOverText(address, kHandOverBlockSize, u"\"" + CXString::fromUTF8(*file).str16() + u"\""));
    EXPECT_EQ(SendMessageW(app->GetMainFrameWindow(), kHandOverMessage, 0, block.getKey()), 1);
    expectSaid(*file);
  }
}

// File > Open Catalog (Ctrl+O): a name that does not exist makes a new
// catalog there (the dialog's other use), so the missing file is no case.
TEST_F(OpenerScreenTest, TheOpenMenuSaysWhyAFileDoesNotOpen) {
  for (const std::string* file : {&fifo, &empty}) {
    SCOPED_TRACE(*file);
    std::atomic<bool> asked{false};
    CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
      dialog.Chooser().SetFolder(CP_FileSpec(dir.string()));
      dialog.GetNameField()->SetTargetSelf();
      asked = true;
    });
    const std::string name = fs::path(*file).filename().string();
    std::atomic<bool> typed{false};
    std::thread typist([&] {
      // Ctrl+O again should a press be lost under load.
      for (int attempt = 0; attempt < 3 && !asked; ++attempt) {
        run("xdotool key ctrl+o");
        quorvel::test::waitUntil([&] { return asked.load(); }, 10000);
      }
      if (asked && quorvel::test::waitForWindow("Open or New Catalog"))
        run("xdotool type --delay 20 " + name + "; xdotool key Return");
      typed = true;
    });
    pumpUntil([&] { return !shown.empty() || (typed && !asked); }, 60000);
    typist.join();
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    ASSERT_FALSE(shown.empty()) << "nothing said for " << *file;
    EXPECT_TRUE(asked);
    expectSaid(*file);
  }
}

// Files dropped by another program on the record list of a catalog window:
// a missing one, a pipe (which even root cannot read as an asset) and one the
// user may not read are said, naming them, and make no record; an empty one
// is a file like any other and becomes a record.
TEST_F(OpenerScreenTest, FilesDroppedOnACatalogWindowThatCannotBeReadAreSaid) {
  const std::string catalog = (dir / "drops.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(catalog, "Drops", 2), "");
  CCatalogView* window = nullptr;
  ASSERT_EQ(app->catalogWindows().openCatalogFile(CXString::fromUTF8(catalog).getUChars(), nullptr, &window), 1);
  ASSERT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == 2; }));
  pump(200);
  CRecordList* list = window->getRecordList();
  POINT at = list->LocalToPort({30, 30}).ToPOINT();
  ClientToScreen(list->GetPortWindow(), &at);
  auto drop = [&](const std::string& file) {
    const std::string command = std::string(XDND_SOURCE) + " " + quorvel::test::xy(at.x, at.y) + " '" + file + "'";
    int status = run(command);
    for (int i = 0; i < 20 && WEXITSTATUS(status) == 1; ++i) {  // 1: no window takes drops there yet
      pump();
      status = run(command);
    }
    return WEXITSTATUS(status);
  };
  const std::string unreadable = (dir / "unreadable.png").string();
  std::ofstream(unreadable) << "\x89PNG\r\n";
  ASSERT_EQ(chmod(unreadable.c_str(), 0), 0);
  std::vector<const std::string*> unread{&missing, &fifo};
  if (geteuid() == 0) std::printf("Runs as root, who reads any file: the unreadable file is left out.\n");
  else unread.push_back(&unreadable);
  for (const std::string* file : unread) {
    SCOPED_TRACE(*file);
    EXPECT_EQ(drop(*file), 0);
    ASSERT_TRUE(pumpUntil([&] { return !shown.empty(); }, 20000)) << "nothing said for " << *file;
    pump(200);
    EXPECT_EQ(shown.size(), 1u);
    EXPECT_NE(shown.front().find(fs::path(*file).filename().string()), std::string::npos) << shown.front();
    EXPECT_EQ(window->getCollection()->getCount(), 2);
    shown.clear();
  }
  EXPECT_EQ(drop(empty), 0);
  EXPECT_TRUE(pumpUntil([&] { return window->getCollection()->getCount() == 3; }, 20000));
  EXPECT_TRUE(shown.empty()) << shown.front();
}

}  // namespace
