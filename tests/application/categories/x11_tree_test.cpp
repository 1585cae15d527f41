// Under Xvfb, driven by xdotool as a user would: a window with a folder-category
// tree; clicks on expanders, Down, Right and Left, a typed name prefix, a
// Shift-click over a 40-row range and a rename with F2. The window's picture
// is kept as a PNG beside the test (artifacts/category_tree.png).

#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/win32/user/paint_api.h"
#include "tests/application/categories/category_fixture.h"
#include "tests/support/xvfb.h"

namespace cattest {
namespace {

quorvel::test::Xvfb* g_server = nullptr;

struct X11Tree : CategoryFixture {
  static void SetUpTestSuite() {
    CategoryFixture::SetUpTestSuite();
    if (!g_server) {
      g_server = quorvel::test::Xvfb::forProcess("1024x768x24");
    }
    if (g_server->running()) {
      setenv("DISPLAY", g_server->display().c_str(), 1);
      unsetenv("QUORVEL_HEADLESS");
    }
  }
  void SetUp() override {
    if (!g_server->running()) GTEST_SKIP() << "Xvfb could not be started";
    if (std::system("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    CategoryFixture::SetUp();
  }
  // Runs xdotool, then the loop until `done` holds (or a few seconds passed).
  bool xdo(const std::string& args, const std::function<bool()>& done = nullptr) {
    const std::string command = "xdotool " + args;
    if (std::system(command.c_str()) != 0) return false;
    for (int i = 0; i < 300; ++i) {
      app->ProcessOneTurn(false);
      if (done && done()) return true;
      if (!done && i > 20) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return !done || done();
  }
  // Runs the loop a while (the server's events arrive meanwhile).
  void pump() {
    for (int i = 0; i < 30; ++i) {
      app->ProcessOneTurn(false);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  std::string at(const CP_Point& local) {
    const POINT p = screenPoint(window->tree, local);
    return std::to_string(p.x) + " " + std::to_string(p.y);
  }
  CP_Point nameAt(long row) {
    CXString name;
    window->model->getRowName(row, name);
    const CP_Rect r = window->tree->nameRect(row, window->model->getRowLevel(row), name);
    return {r.left + 3, (r.top + r.bottom) / 2};
  }
  CP_Point expanderAt(long row) {
    const CP_Rect r = window->tree->expanderRect(row, window->model->getRowLevel(row));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Pixels of the window's picture inside a rectangle of the tree that match.
  long countPixels(const CP_Rect& local, const std::function<bool(DWORD)>& match) {
    HWND frame = window->GetFrameWindow();
    RECT frameRect{};
    GetWindowRect(frame, &frameRect);
    long n = 0;
    for (long y = local.top; y < local.bottom; ++y)
      for (long x = local.left; x < local.right; ++x) {
        const POINT p = screenPoint(window->tree, {x, y});
        n += match(usrWindowPixel(frame, p.x - frameRect.left, p.y - frameRect.top));
      }
    return n;
  }
};

TEST_F(X11Tree, AUserBrowsesSelectsAndRenamesFolders) {
  const int32_t c = addCatalog("Volumes");
  addCategory(c, 0, "Archive");
  addCategory(c, 0, "Brand", qcore::kCategoryEnterprise);
  const int32_t disk = addCategory(c, 0, "Disk", qcore::kCategoryVolume);
  for (int i = 0; i < 60; ++i) {
    char name[16];
    snprintf(name, sizeof name, "Folder %02d", i);
    addCategory(c, disk, name, qcore::kCategoryDirectory);
  }
  openWindow();
  CTreeView* tree = window->tree;
  CCategoryWrapper* model = window->model;
  pump();  // the window maps
  ASSERT_EQ(rowNames(model), (std::vector<std::string>{"Volumes", "Archive", "Brand", "Disk"}));

  // The expander of "Disk" opens its 60 folders.
  ASSERT_TRUE(xdo("mousemove " + at(expanderAt(3)) + " click 1", [&] { return tree->getRowCount() == 64; }));

  // A click on "Archive", then Down, Right (into nothing: Brand has no children), Left.
  ASSERT_TRUE(xdo("mousemove " + at(nameAt(1)) + " click 1", [&] { return model->isRowSelected(1); }));
  ASSERT_TRUE(xdo("key Down", [&] { return tree->getFocusRow() == 2; }));
  ASSERT_TRUE(xdo("key Down", [&] { return tree->getFocusRow() == 3; }));
  ASSERT_TRUE(xdo("key Left", [&] { return tree->getRowCount() == 4; })) << "Left folds the open Disk";
  ASSERT_TRUE(xdo("key Right", [&] { return tree->getRowCount() == 64; })) << "Right opens it again";
  ASSERT_TRUE(xdo("key Left", [&] { return tree->getRowCount() == 4; }));
  ASSERT_TRUE(xdo("key Right", [&] { return tree->getRowCount() == 64; }));

  // A typed prefix finds the first folder.
  ASSERT_TRUE(xdo("type --delay 30 fold", [&] { return tree->getFocusRow() == rowOf(model, "Folder 00"); }));

  // Folder 05, then Shift-click Folder 44: 40 rows.
  const long first = rowOf(model, "Folder 05"), last = rowOf(model, "Folder 44");
  ASSERT_TRUE(xdo("mousemove " + at(nameAt(first)) + " click 1", [&] { return model->isRowSelected(first); }));
  tree->scrollToRow(last);
  pump();
  ASSERT_TRUE(xdo("keydown shift mousemove " + at(nameAt(last)) + " click 1 keyup shift",
                  [&] { return model->countSelected() == 40; }))
      << model->countSelected();
  EXPECT_TRUE(model->isRowSelected(first) && model->isRowSelected(last) && !model->isRowSelected(last + 1));

  // The rename key on a single selection opens the field; typing and Return rename.
  tree->ScrollViewBy(0, -1000);
  ASSERT_TRUE(xdo("mousemove " + at(nameAt(1)) + " click 1", [&] { return model->countSelected() == 1; }));
  ASSERT_TRUE(xdo("key F2", [&] { return tree->isRenaming(); }));
  ASSERT_TRUE(xdo("type --delay 30 Attic", [&] { return tree->getRenameField()->GetText().getUTF8() == "Attic"; }));
  ASSERT_TRUE(xdo("key Return", [&] { return !tree->isRenaming(); }));
  cthRunPendingActions();
  EXPECT_EQ(rowOf(model, "Attic"), 1);
  EXPECT_EQ(catalog(c)->categories().all()[0].name, "Attic");

  // The picture: a selection, the focus rectangle, expanders and the blue enterprise name.
  tree->selectWithModifiers(rowOf(model, "Folder 02"), nullptr, 0, 0);
  tree->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  tree->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  InvalidateRect(tree->GetPlatformWindow(), nullptr, TRUE);
  pump();
  const std::filesystem::path artifacts = quorvel::test::binaryDir() / "tests" / "application" / "categories" / "artifacts";
  std::filesystem::create_directories(artifacts);
  const std::string png = (artifacts / "category_tree.png").string();
  ASSERT_TRUE(usrWriteWindowPng(window->GetFrameWindow(), png.c_str()));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);

  auto nameBox = [&](const char* name) {
    const long row = rowOf(model, name);
    CXString n;
    model->getRowName(row, n);
    return tree->nameRect(row, model->getRowLevel(row), n);
  };
  const DWORD selection = GetSelectionColor().ToCOLORREF();
  auto rgb = [](DWORD p, int r, int g, int b) {
    return int((p >> 16) & 0xFF) == r && int((p >> 8) & 0xFF) == g && int(p & 0xFF) == b;
  };
  const int sr = GetRValue(selection), sg = GetGValue(selection), sb = GetBValue(selection);
  EXPECT_GT(countPixels(nameBox("Folder 03"), [&](DWORD p) { return rgb(p, sr, sg, sb); }), 20) << "the selection";
  EXPECT_GT(countPixels(nameBox("Brand"), [&](DWORD p) { return (p & 0xFF) > 0xC0 && ((p >> 16) & 0xFF) < 0x40; }), 5)
      << "the enterprise name is blue";
  const long disk3 = rowOf(model, "Disk");
  EXPECT_GT(countPixels(tree->expanderRect(disk3, 2), [&](DWORD p) { return rgb(p, 0, 0, 0); }), 5) << "an expander";
  // The focus rectangle: dark dots on the border of the focus row's name.
  CP_Rect focus = nameBox("Folder 04");
  CP_Rect top(focus.top, focus.left, focus.top + 1, focus.right);
  EXPECT_GT(countPixels(top, [&](DWORD p) { return !rgb(p, sr, sg, sb); }), 2) << "the focus rectangle";
}

}  // namespace
}  // namespace cattest
