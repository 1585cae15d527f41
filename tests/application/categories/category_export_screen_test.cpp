// What a user does with the categories of a catalog window beyond editing
// them, under Xvfb with xdotool: Categories > Show Containing selects the
// catalog rows and categories whose names hold a text (case aside, more than
// 200 of them too); Categories > Copy Assets to Folder writes one sub-folder a
// selected category inside the chosen folder, whatever the category's name;
// the tree's context menus print all rows and the selection to PostScript;
// a dialog takes typed keys at once, Page Setup and Save Collection As are
// reached from the File menu's keys.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_print_view.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/show_containing.h"
#include "application/categories/tree_view.h"
#include "application/shell/application.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/catalog.h"
#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/application/catalog/catalog_window_screen.h"
#include "tests/support/screen.h"
#include "tests/support/ghostscript_pages.h"
#include "tests/support/test_env.h"
#include "tests/support/screen_test.h"

namespace {

namespace fs = std::filesystem;

using quorvel::test::run;

std::string fileText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A visible "#32770" dialog of this process titled `title`, waited for.
HWND waitForDialog(const char* title) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", title); w; w = FindWindowExA(nullptr, w, "#32770", title))
      if (IsWindowVisible(w)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

class CategoryExportScreenTest : public cattest::CatalogWindowScreenTest {
 protected:
  std::vector<std::string> tools() const override { return {"xdotool", "gs"}; }
  void SetUp() override {
    CatalogWindowScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    file = (dir / "harbour.ccf").string();
    ASSERT_EQ(cattest::makeCatalog(file, "Harbour", 6), "");
    {
      std::unique_ptr<qcore::Catalog> c;
      ASSERT_TRUE(qcore::Catalog::open(file, {}, &c));
      auto make = [&](int32_t parent, const std::string& name) {
        int32_t id = 0;
        EXPECT_TRUE(c->categories().create(parent, name, 0, &id));
        return id;
      };
      make(0, "Dock One");
      make(0, "Old DOCKyard");
      const int32_t store = make(0, "Store");
      for (int i = 0; i < 205; ++i) make(store, "Crate dock " + std::to_string(i));
      dots = make(0, "../x");
      slashes = make(0, "a/b:c");
      dot = make(0, ".");
      // Assets: two files of the same name from two folders in "../x".
      fs::create_directories(dir / "assets" / "one");
      fs::create_directories(dir / "assets" / "two");
      const std::pair<int32_t, fs::path> assets[] = {{1, dir / "assets" / "one" / "pier.txt"},
                                                     {2, dir / "assets" / "two" / "pier.txt"},
                                                     {3, dir / "assets" / "one" / "quay.bin"},
                                                     {4, dir / "assets" / "two" / "mole.txt"}};
      for (const auto& [record, path] : assets) {
        std::ofstream(path, std::ios::binary) << "asset of record " << record << std::string(1, '\0') << path.string();
        ASSERT_TRUE(c->assetRefs().set(record, qcore::assetRefForFile(path.string())).isOk());
      }
      ASSERT_TRUE(c->categories().assign(1, dots));
      ASSERT_TRUE(c->categories().assign(2, dots));
      ASSERT_TRUE(c->categories().assign(3, slashes));
      ASSERT_TRUE(c->categories().assign(4, dot));
    }
    ASSERT_TRUE(openWindow(file));
    ASSERT_TRUE(pumpUntil([&] { return rowOf("Store") > 0; }));
  }
  void TearDown() override {
    CShowContainingDialog::SetShownHook(nullptr);
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    CatalogWindowScreenTest::TearDown();
  }
  // Key strokes from another thread while this one turns the loop (menus and
  // dialogs run loops of their own): each step waits until what it needs is
  // on the screen (no condition: the step before had a moment to act).
  using Step = quorvel::test::ScreenStep;
  void userSteps(const std::vector<Step>& steps) {
    EXPECT_TRUE(quorvel::test::xdotoolSteps([this] { pump(); }, steps, 300));
    pump(100);
  }
  static bool menuOpen() { return CUI_MDIMainWindow::IsMenuOpen(); }
  // A pop-up menu of this process on the screen.
  static bool popupShown() {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32768", nullptr); w; w = FindWindowExA(nullptr, w, "#32768", nullptr))
      if (IsWindowVisible(w)) return true;
    return false;
  }
  void screenshot(const std::string& name) { EXPECT_TRUE(shot(name)); }
  // Prints from the tree's context menu at `where` ("p": print, all rows
  // without a selection, the selection with one) to a PostScript file; the
  // file's pages as Ghostscript counts them, -1 when nothing was printed.
  long printTo(const fs::path& ps, const std::string& where) {
    std::thread answer([&] {
      HWND dialog = waitForDialog("Print");
      if (!dialog) return;
      // "Print to file" on (it may be on already), with our file's name.
      HWND toFile = GetDlgItem(dialog, kPrintDlgToFile);
      if (SendMessageA(toFile, BM_GETCHECK, 0, 0) != BST_CHECKED) SendMessageA(toFile, BM_CLICK, 0, 0);
      SetDlgItemTextA(dialog, kPrintDlgFileName, ps.string().c_str());
      PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
    });
    userSteps({{"mousemove " + where + " click 3", nullptr}, {"key p", popupShown}});
    const bool printed = pumpUntil([&] { return fs::exists(ps) && quorvel::test::ghostscriptPages(ps.string()) > 0; });
    answer.join();
    return printed ? quorvel::test::ghostscriptPages(ps.string()) : -1;
  }
  // A point of the tree below its last row.
  std::string belowTheRows() {
    POINT corner = tree->LocalToPort(CP_Point(20, tree->GetFrameSize().height - 30)).ToPOINT();
    ClientToScreen(tree->GetPortWindow(), &corner);
    return std::to_string(corner.x) + " " + std::to_string(corner.y);
  }
  std::vector<tCategoryPair> sortedSelection() {
    std::vector<tCategoryPair> pairs = model->selection();
    std::sort(pairs.begin(), pairs.end(), [](const tCategoryPair& a, const tCategoryPair& b) {
      return std::pair(a.catalogID, a.categoryID) < std::pair(b.catalogID, b.categoryID);
    });
    return pairs;
  }

  std::string file;
  int32_t dots = 0, slashes = 0, dot = 0;
};

TEST_F(CategoryExportScreenTest, ShowContainingSelectsEveryMatchOfTheMenuAndComesBackWithTheLastText) {
  CPrefs::setPrefString("ContainingCategory", CXString(""));
  std::atomic<int> shown{0};
  CShowContainingDialog::SetShownHook([&](CShowContainingDialog&) { ++shown; });
  auto ask = [&](const std::string& typed, const char* end) {
    const int before = shown;
    userSteps({{"key alt+t", nullptr},
               {"key i", menuOpen},
               {"type --delay 20 " + typed, [&] { return shown > before; }},
               {std::string("key ") + end, nullptr}});
  };
  // "dock" in any case: two top categories and the 205 crates (beyond the
  // first look's room of 200).
  ask("dock", "Return");
  ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 207; })) << model->countSelected();
  EXPECT_EQ(shown.load(), 1);
  EXPECT_EQ(CPrefs::getPrefString("ContainingCategory").getUTF8(), "dock");
  for (const tCategoryPair& p : model->selection()) EXPECT_NE(p.categoryID, -1) << "the catalog is no match";
  screenshot("show-containing");

  // The catalog's own name matches too, whatever the case; the dialog shows
  // the last text, selected, so typing replaces it.
  ask("HARB", "Return");
  ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 1; }));
  EXPECT_EQ(model->selection().front().categoryID, -1);
  EXPECT_EQ(CPrefs::getPrefString("ContainingCategory").getUTF8(), "HARB");

  // Cancelled: neither the selection nor the text changes.
  ask("zzz", "Escape");
  EXPECT_EQ(shown.load(), 3);
  EXPECT_EQ(model->countSelected(), 1);
  EXPECT_EQ(CPrefs::getPrefString("ContainingCategory").getUTF8(), "HARB");
}

// A dialog opened from the keyboard takes what is typed at once, shifted
// letters too; once it is closed with Return the window's accelerators work
// without a click (every key typed into the dialog went up again).
TEST_F(CategoryExportScreenTest, ADialogTakesTypedTextAtOnceAndTheNextAcceleratorWorksAfterIt) {
  CPrefs::setPrefString("ContainingCategory", CXString(""));
  std::atomic<int> shown{0};
  CShowContainingDialog::SetShownHook([&](CShowContainingDialog&) { ++shown; });
  const long listMode = window->getViewMode();
  userSteps({{"key alt+t", nullptr}, {"key i", menuOpen}, {"type --delay 20 DoCK", [&] { return shown > 0; }},
             {"key Return", nullptr}});
  ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 207; })) << model->countSelected();
  EXPECT_EQ(CPrefs::getPrefString("ContainingCategory").getUTF8(), "DoCK");
  EXPECT_GE(GetAsyncKeyState(VK_SHIFT), 0) << "Shift stayed down after the dialog";
  EXPECT_GE(GetAsyncKeyState(VK_RETURN), 0) << "Return stayed down after the dialog";
  // Ctrl+2: the records as thumbnails, then Ctrl+1 back to the list.
  userSteps({{"key ctrl+2", nullptr}});
  ASSERT_TRUE(pumpUntil([&] { return window->getViewMode() != listMode; }));
  userSteps({{"key ctrl+1", nullptr}});
  EXPECT_TRUE(pumpUntil([&] { return window->getViewMode() == listMode; }));
}

// File > Page Setup... from the menu bar's keys opens the page set-up dialog,
// and Escape closes it again.
TEST_F(CategoryExportScreenTest, PageSetupOpensFromTheMenuBarKeys) {
  std::atomic<bool> open{false}, closed{false};
  std::thread watch([&] {
    HWND dialog = waitForDialog("Page Setup");
    open = dialog != nullptr;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (dialog && IsWindow(dialog) && IsWindowVisible(dialog) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    closed = dialog && !(IsWindow(dialog) && IsWindowVisible(dialog));
  });
  userSteps({{"key alt+f", nullptr}, {"key u", menuOpen}, {"key Escape", [&] { return open.load(); }}});
  ASSERT_TRUE(pumpUntil([&] { return closed.load() || !open.load(); }, 40000));
  watch.join();
  EXPECT_TRUE(open.load()) << "no Page Setup dialog";
  EXPECT_TRUE(closed.load());
}

// File > Save Collection As... writes the window's collection into the file
// the user names; opened again it brings back a window on the same catalog.
TEST_F(CategoryExportScreenTest, SaveCollectionAsFromTheFileMenuWritesACollectionThatReopensTheWindow) {
  const fs::path saved = dir / "harbour collection";
  std::atomic<bool> chooser{false};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    w.Chooser().SetFolder(CP_FileSpec(dir.string()));
    w.SetDefaultName(CXString::fromUTF8(saved.filename().string()));
    chooser = true;
  });
  userSteps({{"key alt+f", nullptr}, {"key i", menuOpen}, {"key Return", [&] { return chooser.load(); }}});
  fs::path written;
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind(saved.filename().string(), 0) == 0 && fs::file_size(e.path()) > 0)
        written = e.path();
    return !written.empty();
  })) << "no collection file in " << dir;
  while (!app->catalogWindows().list().empty()) delete app->catalogWindows().list().back();
  window = nullptr;
  pump(50);
  ASSERT_GT(app->catalogWindows().openCollectionFile(CXString::fromUTF8(written.string()).getUChars()), 0);
  ASSERT_TRUE(pumpUntil([&] { return !app->catalogWindows().list().empty(); }));
  CCatalogView* again = app->catalogWindows().list().back();
  ASSERT_TRUE(pumpUntil([&] { return again->getCollection() && again->getCollection()->getCount() == 6; }));
  ASSERT_EQ(again->getCollection()->countCatalogs(), 1);
  // Titled by the collection, on the catalog it was saved with.
  EXPECT_EQ(again->GetTitle().getUTF8(), "harbour collection");
  CTreeView* againTree = again->getCategoryPane()->getMainTree();
  CXString first;
  ASSERT_TRUE(pumpUntil([&] { return againTree->getRowCount() > 0 && againTree->getModel()->getRowName(0, first); }));
  EXPECT_EQ(first.getUTF8(), "Harbour");
}

TEST_F(CategoryExportScreenTest, CopyAssetsToFolderWritesOneSafeSubFolderACategoryInsideTheChosenFolder) {
  const fs::path target = dir / "export";
  fs::create_directories(target);
  // The three categories with their odd names, selected with the mouse.
  ASSERT_EQ(run("xdotool mousemove " + at(rowOf("../x")) + " click 1"), 0);
  ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 1; }));
  for (const char* name : {"a/b:c", "."}) {
    ASSERT_EQ(run("xdotool keydown ctrl mousemove " + at(rowOf(name)) + " click 1 keyup ctrl"), 0);
    pump(50);
  }
  ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 3; })) << model->countSelected();
  std::atomic<bool> chooser{false};
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    w.Chooser().SetFolder(CP_FileSpec(target.string()));
    chooser = true;
  });
  userSteps({{"key alt+t", nullptr}, {"key y", menuOpen}, {"key Return", [&] { return chooser.load(); }}});
  // Only the chosen folder got anything: one sub-folder a category.
  std::vector<std::string> made;
  ASSERT_TRUE(pumpUntil([&] {
    made.clear();
    for (const auto& e : fs::directory_iterator(target)) made.push_back(e.path().filename().string());
    std::sort(made.begin(), made.end());
    return made.size() == 3 && fs::exists(target / "_" / "mole.txt");
  }));
  EXPECT_EQ(made, (std::vector<std::string>{"_", "_._x", "a_b_c"}));
  EXPECT_FALSE(fs::exists(dir / "x")) << "\"../x\" stays inside the folder";
  // Files byte-equal; the second "pier.txt" gets a number instead of replacing the first.
  EXPECT_EQ(fileText(target / "_._x" / "pier.txt"), fileText(dir / "assets" / "one" / "pier.txt"));
  EXPECT_EQ(fileText(target / "_._x" / "pier 2.txt"), fileText(dir / "assets" / "two" / "pier.txt"));
  EXPECT_EQ(fileText(target / "a_b_c" / "quay.bin"), fileText(dir / "assets" / "one" / "quay.bin"));
  EXPECT_EQ(fileText(target / "_" / "mole.txt"), fileText(dir / "assets" / "two" / "mole.txt"));
  size_t files = 0;
  for (const auto& e : fs::recursive_directory_iterator(target)) files += e.is_regular_file();
  EXPECT_EQ(files, 4u);
}

TEST_F(CategoryExportScreenTest, TheTreePrintsItsRowsAndItsSelectionInTreeOrderOnAsManyPagesAsTheyNeed) {
  // Every crate shows: the tree has 214 rows.
  tree->expandRow(rowOf("Store"), true);
  pump(50);
  const long rows = tree->getRowCount();
  ASSERT_GT(rows, 200);
  CP_Printer& printer = CP_Printer::Instance();
  const CP_Rect area = printer.GetPrintAreaRect();
  const long dpi = printer.GetResolution();
  ASSERT_GT(dpi, 0);
  // Rows of 14 points below nothing and above the 20-point footer.
  const long perPage = ((area.bottom - area.top) * 72 / dpi - 20) / 14;
  ASSERT_GT(perPage, 10);

  // All rows, from the menu of the tree without a selection (a click below
  // the last row lets the selection go).
  model->deselectAll();
  tree->DoRefresh();
  pump(50);
  const std::string empty = belowTheRows();
  const long expected = (rows + perPage - 1) / perPage;
  EXPECT_EQ(printTo(dir / "all.ps", empty), expected);

  // One selected row: one page.
  ASSERT_EQ(run("xdotool mousemove " + at(rowOf("Dock One")) + " click 1"), 0);
  ASSERT_TRUE(pumpUntil([&] { return model->countSelected() == 1; }));
  EXPECT_EQ(printTo(dir / "one.ps", at(rowOf("Dock One"))), 1);

  // The preview of the selection (254) from the selection's own menu opens
  // a preview window of the one selected row: one page.
  CPrintPreviewWindow* preview = nullptr;
  auto findPreview = [&] {
    if (window->printPreviews().empty()) return false;
    preview = window->printPreviews().front();
    return true;
  };
  ASSERT_FALSE(findPreview());
  userSteps({{"mousemove " + at(rowOf("Dock One")) + " click 3", nullptr}, {"key v", popupShown}});
  ASSERT_TRUE(pumpUntil(findPreview));
  EXPECT_EQ(preview->pageCount(), 1);
  EXPECT_TRUE(preview->printView()->printsSelection());
  screenshot("tree-selection-preview");
  delete preview;
  pump(50);

  // The paging at its edge: a page of exactly n rows holds n, one more row
  // takes a second page, and a page shorter than one row still takes one.
  CTreePrintView view(tree, CXString("t"), false, false);
  view.prepare(false);
  const long scale = view.unitsPerPoint(), bands = (view.headerHeight() + view.footerHeight()) / scale;
  struct Case {
    long height;  // points of the page
    long pages;
  } cases[] = {{bands + 14 * rows, 1}, {bands + 14 * rows - 1, 2}, {bands + 14 * (rows / 2), 2}, {bands + 13, rows}};
  for (const Case& c : cases) {
    long across = 0, down = 0;
    view.CountTiles(CP_Rect(0, 0, -c.height * scale, 8000), &across, &down);
    EXPECT_EQ(across, 1);
    EXPECT_EQ(down, c.pages) << c.height;
  }
}

TEST_F(CategoryExportScreenTest, ATreeWithoutRowsPrintsOnePageFromItsMenu) {
  // The window's one catalog leaves the tree, as a catalog of a collection
  // does when it closes: no row is left.
  ASSERT_EQ(model->records().size(), 1u);
  window->getCategoryPane()->catalogClosing(model->records().front()->catalogID);
  tree->DoRefresh();
  pump(50);
  ASSERT_EQ(tree->getRowCount(), 0);
  ASSERT_EQ(model->countSelected(), 0);
  EXPECT_EQ(printTo(dir / "none.ps", belowTheRows()), 1);
}

}  // namespace
