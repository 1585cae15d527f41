// Command 324 as a user reaches it, under Xvfb: a click on the File menu's
// title and the item's mnemonic (xdotool), the file dialog for the version-4
// catalog and the one for the target (names typed), and the progress window
// while the records are converted, kept as a screenshot. sqlite3 then reads
// the new catalog.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/asset_refs.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/user/user.h"
#include "tests/application/conversion/v4_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

int run(const std::string& command) { return std::system(command.c_str()); }

const auto output = quorvel::test::shellOutput;

std::string sql(const std::string& db, const std::string& query) {
  return output("sqlite3 -batch -separator '|' 'file:" + db + "?mode=ro' \"" + query + "\" 2>&1");
}

// Polls until `done` holds or the deadline passes.
template <class F>
bool waitFor(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

class ConversionScreenTest : public quorvel::test::ScreenTest {};

TEST_F(ConversionScreenTest, Command324FromTheMenuConvertsThroughBothDialogs) {
  const fs::path dir = quorvel::test::freshDir("conversion_screen");
  // Enough records for the progress window to stand a while.
  v4fixture::Catalog old = v4fixture::sample(false);
  // A category without a name cannot be made: it and the one below it are
  // left out, and the user is told at the end.
  old.data[5].pack = v4fixture::categoryTree(
      {
          {1, 0, 0x3, u"Animals"},
          {2, 1, 0x0, u"Cats"},
          {6, 1, 0x0, std::u16string(300, u'x')},
          {3, 0, 0x8, u"Drive", 0, 7, 9},
          {4, 0, 0x10, u"Shoots", 0, 0, 0, u"/srv/shoots"},
          {5, 0, 0x4, u"Cats again", 2},
          {7, 0, 0x2, u"Closed"},
          {8, 7, 0x0, u"Inside"},
          {10, 0, 0x2, u""},
          {11, 10, 0x0, u"Orphan"},
      },
      12);
  for (int i = 0; i < 20000; ++i) {
    v4fixture::Asset a;
    a.name = u"Picture " + std::u16string(1, char16_t(u'A' + i % 26));
    a.description = u"from the archive";
    a.keywords = {2};
    a.thumbnail = i % 10 == 0;
    old.records.push_back({0, 0, v4fixture::asset(a), size_t(i % 3)});
  }
  v4fixture::writeFile((dir / "old.ccf").string(), v4fixture::write(old));
  fs::create_directories(dir / "mount" / "Photos" / "2001");
  fs::create_directories(dir / "d" / "Shoots" / "Harbour");
  ASSERT_TRUE(qcore::setVersion4VolumeMountPoint("Archive", (dir / "mount").string()).isOk());
  ASSERT_TRUE(qcore::setVersion4VolumeMountPoint("D:", (dir / "d").string()).isOk());

  ursAddStringsFolder(TEST_RESOURCES);
  CApplication app(TEST_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  app.StartIdling();
  auto pump = [&](int turns) { ScreenTest::pump(app, turns); };
  const auto started = Clock::now() + std::chrono::seconds(60);
  while (!app.startupDone() && Clock::now() < started) pump(1);
  ASSERT_TRUE(app.startupDone());
  pump(200);

  // Each file dialog starts in the fixture's folder with its name field
  // focused; the other thread types when it is up.
  std::atomic<int> dialogs{0};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& window) {
    window.Chooser().SetFolder(CP_FileSpec(dir.string()));
    window.GetNameField()->SetTargetSelf();
    ++dialogs;
  });
  HWND frame = app.GetMainFrameWindow();
  RECT file{};
  ASSERT_TRUE(GetMenuItemRect(frame, GetMenu(frame), 0, &file)) << "the File menu's title";
  const std::string progressTitle = "old.ccf";
  std::atomic<bool> progressShot{false}, typed{false}, warned{false};
  std::string seen;  // what the last look at the progress window found
  std::thread user([&] {
    const int x = (file.left + file.right) / 2, y = (file.top + file.bottom) / 2;
    run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) + " click 1");
    // Once the menu is open the item's mnemonic picks it.
    if (!waitFor([] { return CUI_MDIMainWindow::IsMenuOpen(); })) return;
    run("xdotool key v");
    if (!waitFor([&] { return dialogs >= 1; })) return;
    run("xdotool type --delay 10 old.ccf; xdotool key Return");
    if (!waitFor([&] { return dialogs >= 2; })) return;
    shot("target-dialog");
    run("xdotool type --delay 10 converted.ccf; xdotool key Return");
    typed = true;
    // The progress window, once it is up and its bar drawn, while the
    // records are converted.
    std::string id;
    if (!waitFor(
            [&] {
              id = output("xdotool search --onlyvisible --name '^" + progressTitle + "$' 2>/dev/null | head -1");
              return !id.empty();
            },
            std::chrono::seconds(30)))
      return;
    waitFor(
        [&] {
          const std::string where = output("xdotool getwindowgeometry --shell " + id + " 2>/dev/null");
          auto number = [&](const char* key) {
            const size_t at = where.find(key);
            return at == std::string::npos ? -1 : std::atoi(where.c_str() + at + std::strlen(key));
          };
          const int x = number("X="), y = number("Y=");
          if (x < 0 || y < 0 || !shot("progress")) return false;
          // Below the title bar, a column near the window's left edge crosses
          // the step's text (dark: a step with a text, the records') and the
          // bar (the selection colour once it has moved).
          const std::string column =
              output("convert '" + std::string(ARTIFACT_DIR) + "/progress.png' -crop 1x70+" + std::to_string(x + 15) +
                     "+" + std::to_string(y + 30) + " txt:- 2>/dev/null");
          seen = where + column;
          bool text = false, bar = false;
          for (size_t at = column.find("srgb("); at != std::string::npos; at = column.find("srgb(", at + 1)) {
            int r = 0, g = 0, b = 0;
            if (std::sscanf(column.c_str() + at, "srgb(%d,%d,%d)", &r, &g, &b) != 3) continue;
            text = text || (r < 100 && g < 100 && b < 100);
            bar = bar || (b > r + 60 && b > g + 30);
          }
          return text && bar;
        },
        std::chrono::seconds(30)) &&
        (progressShot = true);
    // The warning about the categories left out, answered with Return.
    if (waitFor([] { return output("xdotool search --onlyvisible --name '^Warning$' 2>/dev/null") != ""; },
                std::chrono::seconds(120))) {
      warned = shot("warning");
      run("xdotool key Return");
    }
  });
  const std::string target = (dir / "converted.ccf").string();
  const auto deadline = Clock::now() + std::chrono::seconds(240);
  while (!fs::exists(target) && Clock::now() < deadline) pump(1);
  user.join();
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  pump(50);
  app.StopIdling();
  EXPECT_EQ(dialogs.load(), 2) << "both file dialogs came up";
  EXPECT_TRUE(typed);
  EXPECT_TRUE(progressShot) << "the progress window was on the screen: " << seen;
  ASSERT_TRUE(fs::exists(target));
  EXPECT_TRUE(warned) << "warning 238 was shown";

  EXPECT_EQ(sql(target, "SELECT count(*) FROM AssetRecords"), "20002");
  EXPECT_EQ(sql(target, "SELECT count(*) FROM Categories"), "8") << "the nameless category and its child left out";
  EXPECT_EQ(sql(target, "SELECT count(*) FROM Categories WHERE name = 'Orphan'"), "0");
  EXPECT_EQ(sql(target,
                "SELECT count(*) FROM RecordCategoryRelations r JOIN Categories c ON c.id = r.category_id "
                "WHERE c.name = 'Cats'"),
            "20001");
  EXPECT_EQ(sql(target, "SELECT login FROM Users ORDER BY id"), "anna\nbert");
  EXPECT_EQ(sql(target, "SELECT value FROM CatalogSettings WHERE key = 'cataloging-folder'"),
            (dir / "d" / "Shoots" / "Harbour").string());
  EXPECT_EQ(sql(target, "SELECT count(*) FROM AssetReferenceParts"), "20001") << "every K2 slot";
  std::ifstream in(target, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_EQ(bytes.find("Harbour-Pass-7"), std::string::npos) << "no password in clear";
}

}  // namespace
