// The client under Xvfb. In this process: a catalog window on a 100 000-record
// catalog is driven with xdotool (End, two clicks on a column header, the
// large thumbnails); each state's screenshot, taken by xwd from the X server,
// equals the main window's own surface and is kept as an artifact. Then the
// client program itself opens a catalog named on its command line.

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <iterator>
#include <thread>

#include "application/catalog/catalog_view.h"
#include "application/catalog/cataloging.h"
#include "application/catalog/cataloging_options.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/asset_formats.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/session.h"
#include "application/shell/application.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/strings_file.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/win32/comdlg/commdlg.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/controls/dialog_api.h"
#include "platform/win32/controls/menu_api.h"
#include "platform/win32/user/paint_api.h"
#include "platform/win32/user/user.h"
#include "tests/application/catalog/catalog_maker.h"
#include "tests/support/screen.h"
#include "tests/support/ghostscript_pages.h"
#include "tests/support/test_env.h"
#include "tests/platform/qcore/test_filter.h"
#include "tests/support/screen_test.h"
#include "tests/support/corpus.h"

extern char** environ;

namespace {

using quorvel::test::run;

class ClientScreenTest : public quorvel::test::ScreenTest {
 protected:
  static void SetUpTestSuite() {
    if (!startScreen("1024x768x24")->running()) return;
    dir = new std::filesystem::path(quorvel::test::freshDir("client_screen"));
    path = new std::string((*dir / "cat.ccf").string());
    made = new std::string(cattest::makeCatalog(*path, "Harbour Pictures", 100000));
  }
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    ASSERT_EQ(*made, "");
  }
  // xwd of the whole screen as a pixmap; the PNG stays as an artifact.
  static IPixmap* screenshot(const std::string& name) {
    std::filesystem::create_directories(ARTIFACT_DIR);
    const std::string png = std::string(ARTIFACT_DIR) + "/" + name + ".png";
    if (run("xwd -root -silent -display " + quorvel::test::ScreenTest::display() + " | convert xwd:- png:'" + png + "'") != 0)
      return nullptr;
    std::ifstream in(png, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return opmPixmapFromPNG(bytes.data(), bytes.size());
  }
  // The pixels of the main window in the screenshot that differ from its own surface.
  static long differences(IPixmap* shot, HWND frame) {
    RECT r{};
    GetWindowRect(frame, &r);
    LONG depth = 0, w = 0, h = 0;
    const uint32_t* pixels = nullptr;
    if (!shot || FAILED(shot->GetInfo(&depth, &w, &h)) || FAILED(shot->GetNativePixels(&pixels))) return -1;
    long differ = 0;
    for (int y = std::max(0L, long(r.top)); y < std::min(long(h), long(r.bottom)); ++y)
      for (int x = std::max(0L, long(r.left)); x < std::min(long(w), long(r.right)); ++x)
        if (usrWindowPixel(frame, x - r.left, y - r.top) != (pixels[size_t(y) * size_t(w) + x] & 0xFFFFFF)) ++differ;
    return differ;
  }
  // A screenshot whose main window shows what the window drew: taken again
  // until the server has drawn all of it (`also` may ask more of it). The
  // last one taken when that never comes.
  template <class Also>
  static IPixmap* settledScreenshot(CApplication& app, const std::string& name, HWND frame, long* differ, Also also) {
    IPixmap* shot = nullptr;
    pumpUntil(app, [&] {
      if (shot) shot->Release();
      shot = screenshot(name);
      *differ = differences(shot, frame);
      return *differ == 0 && also(shot);
    });
    return shot;
  }
  static IPixmap* settledScreenshot(CApplication& app, const std::string& name, HWND frame, long* differ) {
    return settledScreenshot(app, name, frame, differ, [](IPixmap*) { return true; });
  }
  static std::filesystem::path* dir;
  static std::string* path;
  static std::string* made;
};
std::filesystem::path* ClientScreenTest::dir = nullptr;
std::string* ClientScreenTest::path = nullptr;
std::string* ClientScreenTest::made = nullptr;

TEST_F(ClientScreenTest, KeysClicksAndThumbnailsShowOnTheScreenAsTheWindowDrewThem) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(*path).getUChars(), nullptr, &w), 1);
  EXPECT_EQ(w->GetTitle().getUTF8(), "Harbour Pictures");
  HWND frame = app.GetMainFrameWindow();
  const std::string xdo = "xdotool ";
  pump(app);

  ASSERT_EQ(run(xdo + "key End"), 0);
  CRecordList* list = w->getRecordList();
  pumpUntil(app, [&] { return list->GetFocusItem() == 99999; });
  EXPECT_EQ(list->GetFocusItem(), 99999);
  long differ = -1;
  IPixmap* shot = settledScreenshot(app, "1-end", frame, &differ);
  EXPECT_EQ(differ, 0);
  if (shot) shot->Release();

  // Two clicks on the name column's header: ascending, then descending.
  POINT at = w->getHeader()->LocalToPort({40, 8}).ToPOINT();
  ClientToScreen(w->getHeader()->GetPortWindow(), &at);
  const std::string click = xdo + "mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1";
  ASSERT_EQ(run(click), 0);
  pumpUntil(app, [&] { return w->getHeader()->GetUnderlinedColumn() == 1; });
  EXPECT_EQ(w->getHeader()->GetUnderlinedColumn(), 1);
  ASSERT_EQ(run(click), 0);
  pumpUntil(app, [&] { return w->sorting().getSortDirection() == 1; });
  EXPECT_EQ(w->sorting().getSortDirection(), 1);
  EXPECT_EQ(w->getHeader()->GetUnderlinedColumn(), 1);
  shot = settledScreenshot(app, "2-sorted-descending", frame, &differ);
  EXPECT_EQ(differ, 0);
  if (shot) shot->Release();

  // Thumbnails (304), then their large size (62).
  ASSERT_EQ(run(xdo + "key ctrl+2 ctrl+4"), 0);
  pumpUntil(app, [&] { return w->getLastViewCommand() == kCmdThumbnailsLarge; });
  EXPECT_EQ(w->getLastViewCommand(), kCmdThumbnailsLarge);
  // The stored pictures are drawn: their dark frame colour is on the screen.
  LONG depth = 0, width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  long frameColour = 0;
  shot = settledScreenshot(app, "3-thumbnails", frame, &differ, [&](IPixmap* s) {
    frameColour = 0;
    if (!s || FAILED(s->GetInfo(&depth, &width, &height)) || FAILED(s->GetNativePixels(&pixels))) return false;
    for (long i = 0; i < long(width) * height; ++i)
      if ((pixels[i] & 0xFFFFFF) == 0x202020) ++frameColour;
    return frameColour > 1000;
  });
  EXPECT_EQ(differ, 0);
  ASSERT_TRUE(shot && SUCCEEDED(shot->GetInfo(&depth, &width, &height)) && SUCCEEDED(shot->GetNativePixels(&pixels)));
  EXPECT_GT(frameColour, 1000);
  shot->Release();
  delete w;
}

TEST_F(ClientScreenTest, FilesThatAnotherProgramDropsOnTheRecordListAreCatalogedWithTheirThumbnails) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  ursAddStringsFolder(CLIENT_RESOURCES);
  qcore::test::registerTestFilter();
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  const std::string empty = (*dir / "dropped.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(empty, "Dropped", 0), "");
  const std::filesystem::path folder = *dir / "dropped";
  std::filesystem::create_directories(folder);
  const char* const files[] = {"png/pngsuite/basn2c08.png", "jpeg/libjpeg-turbo/testorig.jpg",
                               "bmp/libjpeg-turbo/shira_bird8.bmp"};
  std::string paths;
  for (const char* f : files) {
    const auto to = folder / std::filesystem::path(f).filename();
    std::filesystem::copy_file(quorvel::test::corpusDir() / f, to,
                               std::filesystem::copy_options::overwrite_existing);
    paths += " '" + to.string() + "'";
  }
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(empty).getUChars(), nullptr, &w), 1);
  pump(app);
  CRecordList* list = w->getRecordList();
  POINT at = list->LocalToPort({30, 30}).ToPOINT();
  ClientToScreen(list->GetPortWindow(), &at);
  // The other program drags the files there and drops them (once our window
  // is on the screen: 1 says there is no window that takes drops there yet).
  const std::string drag = std::string(XDND_SOURCE) + " " + std::to_string(at.x) + " " + std::to_string(at.y) + paths;
  int status = run(drag);
  for (int i = 0; i < 20 && WEXITSTATUS(status) == 1; ++i) {
    pump(app);
    status = run(drag);
  }
  EXPECT_EQ(status, 0);
  pumpUntil(app, [&] { return w->getCollection()->getCount() >= long(std::size(files)); });
  EXPECT_EQ(w->getCollection()->getCount(), long(std::size(files)));
  // A point outside our windows: nothing takes the drop.
  EXPECT_NE(run(std::string(XDND_SOURCE) + " 1020 760" + paths), 0);
  // The PNG's own picture, stored by the filter as its thumbnail, is drawn.
  w->DoMenuCommand(kCmdThumbnails);
  pump(app);
  long differ = -1;
  IPixmap* shot = settledScreenshot(app, "5-dropped", app.GetMainFrameWindow(), &differ);
  EXPECT_EQ(differ, 0);
  LONG depth = 0, width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  ASSERT_TRUE(shot && SUCCEEDED(shot->GetInfo(&depth, &width, &height)) && SUCCEEDED(shot->GetNativePixels(&pixels)));
  POINT origin{0, 0};
  ClientToScreen(list->GetPortWindow(), &origin);
  const CP_Rect area = list->GetPortBoundsRect();
  long coloured = 0;
  for (long y = std::max(0L, origin.y + area.top); y < std::min<long>(height, origin.y + area.bottom); ++y)
    for (long x = std::max(0L, origin.x + area.left); x < std::min<long>(width, origin.x + area.right); ++x) {
      const uint32_t p = pixels[size_t(y) * size_t(width) + size_t(x)];
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      if (std::max({r, g, b}) - std::min({r, g, b}) > 60) ++coloured;
    }
  EXPECT_GT(coloured, 500);
  shot->Release();
  // New windows on the selection (284) and on the whole collection (285).
  list->SelectOne(0);
  for (long command : {284L, 285L}) {
    w->DoMenuCommand(command);
    pump(app);
    CCatalogView* made = app.catalogWindows().list().back();
    EXPECT_NE(made, w);
    EXPECT_EQ(made->getCollection()->getCount(), command == 284 ? 1 : long(std::size(files)));
    IPixmap* window = screenshot(command == 284 ? "7-new-window-selection" : "8-new-window-collection");
    EXPECT_NE(window, nullptr);
    if (window) window->Release();
    delete made;
  }
  delete w;
}

TEST_F(ClientScreenTest, TheCatalogAssetsCommandAndTheOptionsDialogWorkFromKeysAndClicks) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  ursAddStringsFolder(CLIENT_RESOURCES);
  qcore::test::registerTestFilter();
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  const std::string empty = (*dir / "picked.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(empty, "Picked", 0), "");
  const std::filesystem::path folder = *dir / "picked";
  std::filesystem::create_directories(folder);
  for (const char* f : {"png/pngsuite/basn0g08.png", "png/pngsuite/basn3p04.png", "tiff/libtiff/32bpp-None.tiff"})
    std::filesystem::copy_file(quorvel::test::corpusDir() / f, folder / std::filesystem::path(f).filename(),
                               std::filesystem::copy_options::overwrite_existing);
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(empty).getUChars(), nullptr, &w), 1);
  pump(app);

  // Ctrl+K runs command 75: the picker opens; the folder is chosen there.
  long opened = 0;
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& dialog) {
    ++opened;
    dialog.GetNameField()->SetText(CXString::fromUTF8(folder.parent_path().string()));
    dialog.Accept();
    // The dialog after changing folders, as it draws itself (an artifact to look at).
    usrWriteWindowPng(dialog.GetFrameWindow(), (std::string(ARTIFACT_DIR) + "/6-file-dialog-changed-folder.png").c_str());
    CUI_ListControl* names = dialog.GetList();
    for (long r = 0; r < names->CountItems(); ++r)
      if (names->GetItemText(r, 0).getUTF8() == "picked/") names->SetSelectItem(r, true);
    dialog.Accept();
  });
  {
    // The run waits for the catalog while the progress window is looked at.
    qcore::CatalogLock hold(w->getCollection()->getIndCatalog(0)->getCatalogID());
    ASSERT_EQ(run("xdotool key ctrl+k"), 0);
    pumpUntil(app, [&] { return w->countCatalogingThreads() != 0; });
    ASSERT_EQ(w->countCatalogingThreads(), 1);
    ASSERT_NE(w->currentProgressDialog(), nullptr);
    EXPECT_TRUE(w->currentProgressDialog()->IsVisible());
    pump(app);
    IPixmap* shot = screenshot("6-cataloging");
    EXPECT_NE(shot, nullptr);
    if (shot) shot->Release();
  }
  pumpUntil(app, [&] { return w->countCatalogingThreads() == 0 && w->getCollection()->getCount() >= 3; });
  CP_FileDialogWindow::SetOpenedHook(nullptr);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(w->getCollection()->getCount(), 3);

  // The options dialog: a click on the PNG format's row, one on Deactivate,
  // one on Close.
  CCatalogingOptionsDialog dialog(w->getCollection(), CLIENT_RESOURCES);
  ASSERT_TRUE(dialog.CreateDialogUI());
  CUI_Listview* formats = dialog.formatsList();
  ASSERT_GE(formats->GetItemCount(), 1);
  ASSERT_EQ(formats->GetItemText(0, 2).getUTF8(), "png");
  auto screenOf = [](CP_Pane* pane, CP_Point local) {
    POINT p = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &p);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  };
  // Buttons the layout made too small for their titles grew to them, and the
  // dialog holds them whole.
  {
    CP_OffscreenPortCanvas scratch(CP_Size(1, 1));
    Use_SmallSystem_CP_Font(&scratch);
    const CP_Rect inside = dialog.GetItemPaneByID(1)->GetSuperView()->CalcLocalFrameRect();
    for (const auto& [id, title] : {std::pair{17L, "Remove"}, std::pair{3L, "Help"}, std::pair{1L, "Close"}}) {
      SCOPED_TRACE(title);
      CP_Pane* item = dialog.GetItemPaneByID(id);
      ASSERT_NE(item, nullptr);
      CXString text = CXString::fromUTF8(title);
      const CP_Size need = scratch.MeasureText(text);
      EXPECT_GE(item->GetFrame().Width(), need.width + 16);
      EXPECT_GE(item->GetFrame().Height(), need.height + 8);
      EXPECT_LE(item->GetFrame().right, inside.right);
      EXPECT_LE(item->GetFrame().bottom, inside.bottom);
    }
  }
  const CP_Rect rowRect = formats->GetItemRect(0);
  const std::string row = screenOf(formats, {rowRect.left + 20, (rowRect.top + rowRect.bottom) / 2});
  const std::string deactivate = screenOf(dialog.GetItemPaneByID(16), {10, 10});
  const std::string close = screenOf(dialog.GetItemPaneByID(1), {10, 5});
  std::thread clicks([&] {
    // Once the dialog is on the screen.
    run("xdotool search --sync --name '^Cataloging Options$' >/dev/null");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    quorvel::test::ScreenTest::shot("9-cataloging-options");
    for (const std::string& at : {row, deactivate, close}) {
      run("xdotool mousemove " + at + " click 1");
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
  });
  EXPECT_EQ(dialog.DoModalDialog(), 1);
  clicks.join();
  EXPECT_EQ(formats->GetItemText(0, 0).getUTF8(), "(i) 1");
  CAppEnv* env = nullptr;
  ASSERT_EQ(app.catalogWindows().localSession()->getAppEnv("", &env, 0), 1);
  EXPECT_TRUE(env->getAssetFormats().formatsForExtension("png").empty());
  env->getAssetFormats().getAssetFormat(0)->setIsActive(true);
  env->Release();
  delete w;
}

// Where each context menu opened, and which: the real menus run after.
struct OpenedMenu {
  CUI_Menu* menu;
  CP_Point at;
};
std::vector<OpenedMenu> g_openedMenus;
long (*g_realMenuRunner)(CUI_Menu*, HWND, const CP_Point&) = nullptr;
long recordingMenuRunner(CUI_Menu* menu, HWND owner, const CP_Point& at) {
  g_openedMenus.push_back({menu, at});
  return g_realMenuRunner(menu, owner, at);
}

TEST_F(ClientScreenTest, ARightClickShiftF10AndTheMenuKeyOpenTheContextMenusOfTheListAndTheTree) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  uilAddLayoutFolder(CLIENT_RESOURCES);  // the trees' menus, found beside the program when installed
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  const std::string small = (*dir / "context.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(small, "Context", 20), "");
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(small).getUChars(), nullptr, &w), 1);
  pump(app);
  g_realMenuRunner = gCP_ContextMenuRunner;
  ASSERT_NE(g_realMenuRunner, nullptr);
  gCP_ContextMenuRunner = recordingMenuRunner;
  g_openedMenus.clear();
  CRecordList* list = w->getRecordList();
  auto screenOf = [](CP_Pane* pane, CP_Point local) {
    POINT p = pane->LocalToPort(local).ToPOINT();
    ClientToScreen(pane->GetPortWindow(), &p);
    return p;
  };
  auto text = [](POINT p) { return std::to_string(p.x) + " " + std::to_string(p.y); };
  // Each way selects a row with a click, asks for the menu and types the
  // mnemonic of Delete: one record fewer in the catalog each time. From the
  // keyboard the menu opens under the focus row.
  struct Way {
    const char* name;
    const char* keys;
    bool keyboard;
  } ways[] = {{"right click", "click 3", false}, {"Shift+F10", "key shift+F10", true}, {"Menu key", "key Menu", true}};
  long count = 20;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const CP_Rect item = list->GetItemRect(2);
    // Each way clicks elsewhere on the row: two clicks at one place in quick
    // succession are a double click, which opens the record's file.
    const int apart = 12 * static_cast<int>(&way - ways);
    const POINT at = screenOf(list, {item.left + 30 + apart, (item.top + item.bottom) / 2});
    ASSERT_EQ(run("xdotool mousemove " + text(at) + " click 1"), 0);
    ASSERT_TRUE(pumpUntil(app, [&] { return list->CountSelected() == 1 && list->IsSelected(2); }));
    g_openedMenus.clear();
    ASSERT_EQ(run(std::string("xdotool ") + way.keys + " key d"), 0);
    --count;
    EXPECT_TRUE(pumpUntil(app, [&] { return w->getCollection()->getCount() == count; }));
    EXPECT_EQ(w->getCollection()->getCount(), count);
    ASSERT_EQ(g_openedMenus.size(), 1u);
    EXPECT_EQ(g_openedMenus[0].menu, w->getContextMenu());
    if (way.keyboard) {
      const POINT below = screenOf(list, {item.left + 8, item.bottom});
      EXPECT_EQ(g_openedMenus[0].at.h, below.x);
      EXPECT_EQ(g_openedMenus[0].at.v, below.y);
    } else {
      EXPECT_EQ(g_openedMenus[0].at.h, at.x);
      EXPECT_EQ(g_openedMenus[0].at.v, at.y);
    }
  }

  // The category tree: its catalog row. A right click on it selects it and
  // opens the selection's menu, whose Deselect All ("l") empties the
  // selection; Shift+F10 then opens the menu without a selection, whose
  // Select All ("a") selects it again; the Menu key opens the selection's.
  CTreeView* tree = w->getCategoryPane()->getMainTree();
  ASSERT_NE(tree, nullptr);
  ASSERT_GE(tree->getRowCount(), 1);
  const CP_Rect row = tree->rowRect(0);
  const POINT onRow = screenOf(tree, {row.left + 40, (row.top + row.bottom) / 2});
  struct TreeWay {
    const char* name;
    const char* keys;
    long selectedAfter;
  } treeWays[] = {{"right click", "click 3 key l", 0}, {"Shift+F10", "key shift+F10 key a", 1},
                  {"Menu key", "key Menu key l", 0}};
  ASSERT_EQ(run("xdotool mousemove " + text(onRow)), 0);
  for (const TreeWay& way : treeWays) {
    SCOPED_TRACE(way.name);
    g_openedMenus.clear();
    ASSERT_EQ(run(std::string("xdotool ") + way.keys), 0);
    EXPECT_TRUE(pumpUntil(app, [&] { return g_openedMenus.size() == 1 && tree->getModel()->countSelected() == way.selectedAfter; }));
    EXPECT_EQ(tree->getModel()->countSelected(), way.selectedAfter);
    ASSERT_EQ(g_openedMenus.size(), 1u);
  }
  gCP_ContextMenuRunner = g_realMenuRunner;
  delete w;
}

// A visible "#32770" dialog of this process titled `title`, waited for (null
// after a long while).
HWND waitForDialog(const char* title) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (std::chrono::steady_clock::now() < end) {
    for (HWND w = FindWindowExA(nullptr, nullptr, "#32770", title); w; w = FindWindowExA(nullptr, w, "#32770", title))
      if (IsWindowVisible(w)) return w;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return nullptr;
}

// The first page's size the PostScript asks for, in points.
std::pair<double, double> firstPageSize(const std::string& ps) {
  std::ifstream in(ps);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const size_t at = text.find("/PageSize [");
  double w = 0, h = 0;
  if (at != std::string::npos) std::sscanf(text.c_str() + at, "/PageSize [%lf %lf]", &w, &h);
  return {w, h};
}

TEST_F(ClientScreenTest, PageSetupAndPrintingTheSelectionToAFileFromTheRecordListsMenu) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  const std::string small = (*dir / "printed.ccf").string();
  ASSERT_EQ(cattest::makeCatalog(small, "Printed", 12), "");
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(small).getUChars(), nullptr, &w), 1);
  pump(app);
  CRecordList* list = w->getRecordList();
  POINT at = list->LocalToPort({40, (list->GetItemRect(1).top + list->GetItemRect(1).bottom) / 2}).ToPOINT();
  ClientToScreen(list->GetPortWindow(), &at);
  const std::string onRow = std::to_string(at.x) + " " + std::to_string(at.y);
  // Page Setup... (the File menu's command): landscape, chosen in the dialog.
  std::thread setup([&] {
    HWND dialog = waitForDialog("Page Setup");
    if (!dialog) return;
    PostMessageA(GetDlgItem(dialog, kPageSetupLandscape), BM_CLICK, 0, 0);
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  EXPECT_EQ(app.DoMenuCommand(kCmdPageSetup), 0);
  setup.join();
  EXPECT_EQ(CP_Printer::Instance().Settings().orientation, 2);

  // Two records selected; the list's menu prints the selection (mnemonic R),
  // the print dialog writes it to a file.
  const std::string file = (*dir / "selection.ps").string();
  std::filesystem::remove(file);
  bool focusInDialog = false;
  std::thread print([&] {
    HWND dialog = waitForDialog("Print");
    if (!dialog) return;
    // The dialog may be on the screen a moment before it takes the keyboard.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(focusInDialog = IsChild(dialog, GetFocus())) && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    SendMessageA(GetDlgItem(dialog, kPrintDlgToFile), BM_CLICK, 0, 0);
    SetDlgItemTextA(dialog, kPrintDlgFileName, file.c_str());
    PostMessageA(GetDlgItem(dialog, IDOK), BM_CLICK, 0, 0);
  });
  POINT next = list->LocalToPort({40, (list->GetItemRect(2).top + list->GetItemRect(2).bottom) / 2}).ToPOINT();
  ClientToScreen(list->GetPortWindow(), &next);
  ASSERT_EQ(run("xdotool mousemove " + onRow + " click 1 mousemove " + std::to_string(next.x) + " " +
                std::to_string(next.y) + " keydown shift click 1 keyup shift"),
            0);
  ASSERT_TRUE(pumpUntil(app, [&] { return list->CountSelected() == 2; }));
  ASSERT_EQ(run("xdotool mousemove " + onRow + " click 3 key r"), 0);
  EXPECT_TRUE(pumpUntil(app, [&] { return std::filesystem::exists(file) && quorvel::test::ghostscriptPages(file) == 1; }));
  print.join();
  EXPECT_TRUE(focusInDialog) << "the print dialog opens with the keyboard in it";
  EXPECT_EQ(quorvel::test::ghostscriptPages(file), 1);
  const auto [pw, ph] = firstPageSize(file);
  EXPECT_GT(pw, ph) << "the page set-up's landscape reached the print";
  EXPECT_EQ(CP_Printer::Instance().Settings().outputFile, file);
  CP_Printer::Instance().Settings() = CP_PrintSettings{};
  delete w;
}

TEST_F(ClientScreenTest, TheWheelScrollsTheRecordListAndTheThumbnailsByTheSystemsLines) {
  ursAddStringsFolder(CLIENT_RESOURCES);
  CApplication app(CLIENT_RESOURCES, nullptr);
  ASSERT_TRUE(app.initialize() && app.Initialize());
  CCatalogView* w = nullptr;
  ASSERT_EQ(app.catalogWindows().openCatalogFile(CXString::fromUTF8(*path).getUChars(), nullptr, &w), 1);
  pump(app);
  CRecordList* list = w->getRecordList();
  POINT at = list->LocalToPort({40, 40}).ToPOINT();
  ClientToScreen(list->GetPortWindow(), &at);
  const std::string over = "xdotool mousemove " + std::to_string(at.x) + " " + std::to_string(at.y);
  ASSERT_EQ(run(over + " click 1"), 0);
  ASSERT_TRUE(pumpUntil(app, [&] { return list->CountSelected() == 1; }));
  UINT lines = 0;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETWHEELSCROLLLINES, 0, &lines, 0));
  ASSERT_EQ(lines, 3u);
  // Rows: two notches down (button 5), one up (button 4).
  struct Step {
    const char* buttons;
    long firstRow;
  } rows[] = {{"click 5 click 5", 6}, {"click 4", 3}, {"click 4 click 4", 0}};
  for (const Step& s : rows) {
    SCOPED_TRACE(s.buttons);
    ASSERT_EQ(run(over + " " + s.buttons), 0);
    EXPECT_TRUE(pumpUntil(app, [&] { return list->GetFirstVisibleRow() == s.firstRow; }));
    EXPECT_EQ(list->GetFirstVisibleRow(), s.firstRow);
  }
  // Thumbnails: lines of cells.
  w->DoMenuCommand(kCmdThumbnails);
  pump(app);
  const long perLine = list->GetCellsPerLine();
  ASSERT_GE(perLine, 1);
  ASSERT_EQ(run(over + " click 5"), 0);
  EXPECT_TRUE(pumpUntil(app, [&] { return list->GetFirstVisibleRow() == 3 * perLine; }));
  EXPECT_EQ(list->GetFirstVisibleRow(), 3 * perLine);
  delete w;
}

TEST_F(ClientScreenTest, TheClientOpensTheCatalogNamedOnItsCommandLine) {
  const auto home = *dir / "home";
  std::filesystem::create_directories(home / "run");
  std::filesystem::permissions(home / "run", std::filesystem::perms::owner_all);
  const std::string env = "HOME='" + home.string() + "' XDG_RUNTIME_DIR='" + (home / "run").string() +
                          "' XDG_CONFIG_HOME='" + (home / "config").string() + "' XDG_DATA_HOME='" +
                          (home / "data").string() + "' DISPLAY=" + quorvel::test::ScreenTest::display() + " ";
  const std::string readable = "sqlite3 -readonly '" + *path + "' 'SELECT count(*) FROM AssetRecords' >/dev/null 2>&1";
  ASSERT_EQ(run(readable), 0) << "the catalog is held before the client starts";
  pid_t pid = 0;
  const std::string line = "exec env " + env + "'" + std::string(CLIENT_PROGRAM) + "' '" + *path + "'";
  const char* args[] = {"sh", "-c", line.c_str(), nullptr};
  ASSERT_EQ(posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(args), environ), 0);
  // The client's main window comes up, and the catalog is open in it: the
  // client holds the file. (It is looked for among the client's descriptors:
  // a reader probing the file meanwhile could make the client's own open find
  // it in use.)
  const auto holdsCatalog = [&] {
    std::error_code ec;
    const auto want = std::filesystem::canonical(*path, ec);
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
      std::error_code linkError;
      if (std::filesystem::read_symlink(fd.path(), linkError) == want) return true;
    }
    return false;
  };
  bool shown = false, held = false;
  for (int i = 0; i < 150 && !(shown && held); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    shown = shown || run("xdotool search --name '^Quorvel$' >/dev/null 2>&1") == 0;
    held = held || holdsCatalog();
  }
  EXPECT_TRUE(shown) << "no main window";
  EXPECT_TRUE(held) << "the client did not open the catalog";
  IPixmap* shot = screenshot("4-client");
  EXPECT_NE(shot, nullptr);
  if (shot) shot->Release();
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
}

}  // namespace
