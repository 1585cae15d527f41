// A collection saved and reopened under Xvfb: xdotool drags the splitter,
// sorts by a column, switches to thumbnails and saves the window as
// "Projects.cfe" through the save dialog (122); the window opened again from
// the file has the same catalogs, records, columns, sort, layout and open
// tree nodes, and so has the client program started with the file. The
// screenshots are kept in artifacts/.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "application/catalog/catalog_print_view.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/catalog/status_item.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "application/shell/application.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/view_sets.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/win32/user/input_api.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
int run(const std::string& command) { return std::system(command.c_str()); }


POINT screenPoint(CP_Pane* pane, const CP_Point& local) {
  POINT at = pane->LocalToPort(local).ToPOINT();
  ClientToScreen(pane->GetPortWindow(), &at);
  return at;
}

std::string makeCatalog(const fs::path& dir, const std::string& name, int count) {
  const std::string path = (dir / (name + ".ccf")).string();
  EXPECT_EQ(cattest::makeCatalog(path, name, count), "");
  std::unique_ptr<qcore::Catalog> c;
  EXPECT_TRUE(qcore::Catalog::open(path, {}, &c).isOk());
  int32_t photos = 0, id = 0;
  EXPECT_TRUE(c->categories().create(0, "Photos", 0, &photos).isOk());
  EXPECT_TRUE(c->categories().create(photos, "Summer", 0, &id).isOk());
  EXPECT_TRUE(c->categories().create(0, "Videos", 0, &id).isOk());
  return path;
}

std::vector<std::string> treeRows(CCatalogView* w) {
  CCategoryWrapper* m = w->getCategoryPane()->getCategoryTabManager().getMainModel();
  std::vector<std::string> names;
  for (long r = 0; r < m->countRows(); ++r) {
    CXString n;
    m->getRowName(r, n);
    names.push_back(n.getUTF8());
  }
  return names;
}

std::vector<long> widths(CCatalogView* w) {
  std::vector<long> out;
  for (long i = 0; i < w->getRecordList()->CountColumns(); ++i) {
    CUI_LV_Column c;
    w->getRecordList()->GetColumnInfo(i, c);
    out.push_back(c.width);
  }
  return out;
}

class CollectionScreen : public quorvel::test::ScreenTest {};

TEST_F(CollectionScreen, SavedThroughTheDialogAndOpenedAgainInTheClient) {
  const fs::path dir = quorvel::test::freshDir("collection_screen");
  setenv("HOME", dir.c_str(), 1);  // where the save dialog starts
  const std::string a = makeCatalog(dir, "Alpha", 300), b = makeCatalog(dir, "Beta", 200);
  ursAddStringsFolder(CLIENT_RESOURCES);
  {
    CApplication app(CLIENT_RESOURCES, nullptr);
    ASSERT_TRUE(app.initialize() && app.Initialize());
    CCatalogView* w = nullptr;
    ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(a).getUChars(), nullptr, &w), 1);
    ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(b).getUChars(), w, nullptr), 1);
    ASSERT_TRUE(w->getCollection()->findAllRecords().isOk());
    pump(app);
    fs::create_directories(ARTIFACT_DIR);
    quorvel::test::ScreenTest::shot("5-status-items");
    EXPECT_EQ(w->getRecordsStatusItem()->getText().getUTF8(), "500 of 500 records (1 selected)");

    // The splitter dragged 60 pixels to the right.
    CCategoryPane* categories = w->getCategoryPane();
    const long before = categories->GetFrameSize().width;
    const POINT bar = screenPoint(w, {before + 2, 150});
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(bar.x) + " " + std::to_string(bar.y) +
                  " mousedown 1 mousemove " + std::to_string(bar.x + 30) + " " + std::to_string(bar.y) + " mousemove " +
                  std::to_string(bar.x + 60) + " " + std::to_string(bar.y) + " mouseup 1"),
              0);
    pump(app, 400);
    EXPECT_NEAR(categories->GetFrameSize().width, before + 60, 2);
    // Sorted by the name column, a tree node opened, then small thumbnails.
    const POINT header = screenPoint(w->getHeader(), {40, 8});
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(header.x) + " " + std::to_string(header.y) + " click 1"), 0);
    pump(app, 400);
    EXPECT_EQ(w->getHeader()->GetUnderlinedColumn(), 1);
    CCategoryWrapper* model = categories->getCategoryTabManager().getMainModel();
    const auto rows = treeRows(w);
    const long photos = std::find(rows.begin(), rows.end(), "Photos") - rows.begin();
    ASSERT_LT(photos, static_cast<long>(rows.size()));
    ASSERT_EQ(model->expandRow(photos), 1);
    const std::vector<std::string> tree = treeRows(w);
    const std::vector<long> columns = widths(w);
    // Thumbnail sizes are offered once the window shows thumbnails.
    ASSERT_EQ(run("xdotool key ctrl+2"), 0);
    pump(app);
    ASSERT_EQ(run("xdotool key ctrl+3"), 0);
    pump(app);
    EXPECT_EQ(w->getLastViewCommand(), kCmdThumbnailsSmall);
    const long categoryWidth = categories->GetFrameSize().width;

    // Save As (122): the dialog gets the name typed and Return.
    // The dialog tells where its name field is; xdotool clicks into it,
    // clears it and types the name.
    static std::atomic<long> fieldX{-1}, fieldY{-1};
    CP_FileDialogWindow::SetOpenedHook([](CP_FileDialogWindow& d) {
      const POINT at = screenPoint(d.GetNameField(), {20, 8});
      fieldY = at.y;
      fieldX = at.x;
    });
    std::thread typist([] {
      for (int i = 0; i < 500 && fieldX < 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      run("xdotool mousemove " + std::to_string(fieldX.load()) + " " + std::to_string(fieldY.load()) + " click 1");
      run("xdotool key End key --repeat 30 BackSpace type Projects");
      quorvel::test::ScreenTest::shot("6-save-dialog");
      run("xdotool key Return");
    });
    w->DoMenuCommand(kCmdSaveCollectionAs);
    typist.join();
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    pump(app);
    const fs::path file = dir / "Projects.cfe";
    ASSERT_TRUE(fs::exists(file));
    EXPECT_EQ(w->GetTitle().getUTF8(), "Projects");
    quorvel::test::ScreenTest::shot("7-saved-projects");
    EXPECT_TRUE(w->DoClose());

    CCatalogView* again = nullptr;
    ASSERT_EQ(app.catalogWindows().openCollectionFile(CXString::fromUTF8(file.string()).getUChars()), 1);
    again = app.catalogWindows().list().back();
    pump(app);
    EXPECT_EQ(again->GetTitle().getUTF8(), "Projects");
    EXPECT_EQ(again->getCollection()->countCatalogs(), 2);
    EXPECT_EQ(again->getCollection()->getCount(), 500);
    EXPECT_EQ(again->getLastViewCommand(), kCmdThumbnailsSmall);
    EXPECT_EQ(again->getCategoryPane()->GetFrameSize().width, categoryWidth);
    EXPECT_EQ(treeRows(again), tree);
    again->DoMenuCommand(kCmdRows);
    EXPECT_EQ(widths(again), columns);
    EXPECT_EQ(again->getHeader()->GetUnderlinedColumn(), 1);
    quorvel::test::ScreenTest::shot("8-reopened");

    // The sort button clicked with xdotool flips the sort; a view set with
    // two columns and a pale background chosen in the popup.
    const POINT button = screenPoint(again->getSortButton(), {8, 8});
    const long direction = again->sorting().getSortDirection();
    ASSERT_EQ(run("xdotool mousemove " + std::to_string(button.x) + " " + std::to_string(button.y) + " click 1"), 0);
    pump(app, 400);
    EXPECT_EQ(again->sorting().getSortDirection(), 1 - direction);
    qcore::CRecordViewSets sets;
    ASSERT_NE(sets.setViewFields("Pale", qcore::kRecordListViewKeys[0],
                                 {{qcore::kFieldRecordName, "Name", 2, 220}, {qcore::kFieldFileSize, "Size", 3, 90}}),
              0);
    qcore::ViewSetLook look;
    look.background = 0xFFF4D0;
    ASSERT_NE(sets.setViewLook("Pale", qcore::kRecordListViewKeys[0], look), 0);
    pump(app);
    const long pale = again->getViewSetPopup()->FindMenuItem_Unicode(u"Pale");
    ASSERT_GT(pale, 0);
    again->getViewSetPopup()->SetValue(pale);
    pump(app);
    EXPECT_EQ(again->getRecordList()->CountColumns(), 2);
    quorvel::test::ScreenTest::shot("8b-view-set");

    // The print preview of the rows, paged with the keys.
    for (long c = 0; c < again->getRecordList()->CountColumns(); ++c) again->getRecordList()->SetColumnWidth(c, 500);
    CPrintPreviewWindow* preview = nullptr;
    ASSERT_EQ(printRecords(again, 1, 0, &preview), 1);
    ASSERT_NE(preview, nullptr);
    pump(app);
    ASSERT_GT(preview->pageCount(), 3);
    SetFocus(preview->GetFrameWindow());
    pump(app);
    ASSERT_EQ(run("xdotool key Next"), 0);
    pump(app);
    EXPECT_EQ(preview->currentPage(), 2);
    ASSERT_EQ(run("xdotool key End"), 0);
    pump(app);
    EXPECT_EQ(preview->currentPage(), preview->pageCount());
    quorvel::test::ScreenTest::shot("8c-print-preview-last");
    ASSERT_EQ(run("xdotool key Home"), 0);
    pump(app);
    EXPECT_EQ(preview->currentPage(), 1);
    quorvel::test::ScreenTest::shot("8d-print-preview-first");
    delete preview;
    delete again;
  }

  // The client program started with the file opens its catalogs.
  const fs::path home = dir / "home";
  fs::create_directories(home / "run");
  fs::permissions(home / "run", fs::perms::owner_all);
  const std::string env = "HOME='" + home.string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() +
                          "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
                          (home / "data").string() + "' DISPLAY=" + quorvel::test::ScreenTest::display() + " ";
  const std::string readable = "sqlite3 -readonly '" + b + "' 'SELECT count(*) FROM AssetRecords' >/dev/null 2>&1";
  ASSERT_EQ(run(readable), 0);
  pid_t pid = 0;
  const std::string line = "exec env " + env + "'" + std::string(CLIENT_PROGRAM) + "' '" + (dir / "Projects.cfe").string() + "'";
  const char* args[] = {"sh", "-c", line.c_str(), nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(args), environ), 0);
  bool held = false;
  for (int i = 0; i < 150 && !held; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    held = run(readable) != 0;
  }
  EXPECT_TRUE(held) << "the client did not open the collection's catalogs";
  quorvel::test::ScreenTest::shot("9-client");
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace
