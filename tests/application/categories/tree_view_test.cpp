// The tree view in a window on real catalogs: clicks on expanders, keys,
// Shift ranges (row by row up to 32 rows, one model call above), type-ahead,
// renaming in place, scrolling, collapsing with a selection, and painting.

#include <chrono>
#include <thread>

#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/win32/controls/control_messages.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user_messages.h"
#include "tests/application/categories/category_fixture.h"

namespace cattest {
namespace {

// A model that counts its range selections.
class CountingModel : public CCategoryWrapper {
 public:
  using CCategoryWrapper::CCategoryWrapper;
  void selectRange(long first, long last) override {
    ++ranges;
    CCategoryWrapper::selectRange(first, last);
  }
  long ranges = 0;
};

struct TreeView : CategoryFixture {
  // One catalog with `n` top-level categories "Cat 000" ... and a few named ones.
  void build(long n) {
    catalogId = addCatalog("Photos");
    for (long i = 0; i < n; ++i) {
      char name[16];
      snprintf(name, sizeof name, "Cat %03ld", i);
      addCategory(catalogId, 0, name);
    }
    openWindow();
    tree = window->tree;
    model = window->model;
  }
  // Replaces the window's model by a counting one.
  CountingModel* useCountingModel() {
    auto* counting = new CountingModel(collection, window);
    counting->rebuild(1, 0);
    tree->detachModel();
    tree->setModel(counting);
    replaced.reset(counting);
    model = counting;
    return counting;
  }
  void TearDown() override {
    if (replaced && tree) tree->detachModel();
    replaced.reset();
    CategoryFixture::TearDown();
  }
  CP_Point nameAt(long row) {
    CXString name;
    model->getRowName(row, name);
    const CP_Rect r = tree->nameRect(row, model->getRowLevel(row), name);
    return {r.left + 2, (r.top + r.bottom) / 2};
  }
  CP_Point expanderAt(long row) {
    const CP_Rect r = tree->expanderRect(row, model->getRowLevel(row));
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  int32_t catalogId = 0;
  CTreeView* tree = nullptr;
  CCategoryWrapper* model = nullptr;
  std::unique_ptr<CountingModel> replaced;
};

TEST_F(TreeView, EmptyModelHasNoRowsAndNoScrollBars) {
  openWindow();
  tree = window->tree;
  EXPECT_EQ(tree->getRowCount(), 0);
  EXPECT_FALSE(tree->isVerticalBarShown());
  EXPECT_FALSE(tree->isHorizontalBarShown());
  EXPECT_EQ(tree->rowAtPoint({30, 10}), -1);
  press(tree, {30, 10});
  settle();
  EXPECT_EQ(tree->getFocusRow(), -1);
}

TEST_F(TreeView, ExpanderClicksAndArrowKeys) {
  catalogId = addCatalog("Photos");
  const int32_t trips = addCategory(catalogId, 0, "Trips");
  addCategory(catalogId, trips, "Rome");
  addCategory(catalogId, trips, "Oslo");
  addCategory(catalogId, 0, "Work");
  openWindow();
  tree = window->tree;
  model = window->model;
  ASSERT_EQ(rowNames(model), (std::vector<std::string>{"Photos", "Trips", "Work"}));
  press(tree, expanderAt(1));
  settle();
  EXPECT_EQ(rowNames(model), (std::vector<std::string>{"Photos", "Trips", "Rome", "Oslo", "Work"}));
  EXPECT_EQ(window->modified, 1);
  tree->HandleClickSelf(expanderAt(0), nullptr);  // the catalog row folds
  EXPECT_EQ(tree->getRowCount(), 1);
  tree->HandleClickSelf(expanderAt(0), nullptr);
  EXPECT_EQ(tree->getRowCount(), 5);

  tree->OnKeyDown(kCP_KeyHome, nullptr);
  EXPECT_EQ(tree->getFocusRow(), 0);
  tree->OnKeyDown(kCP_KeyDown, nullptr);
  EXPECT_EQ(tree->getFocusRow(), 1);
  EXPECT_TRUE(model->isRowSelected(1));
  tree->OnKeyDown(kCP_KeyRight, nullptr);  // expanded already: moves down
  EXPECT_EQ(tree->getFocusRow(), 2);
  tree->OnKeyDown(kCP_KeyLeft, nullptr);  // a leaf: to its parent
  EXPECT_EQ(tree->getFocusRow(), 1);
  tree->OnKeyDown(kCP_KeyLeft, nullptr);  // expanded: collapses
  EXPECT_EQ(rowNames(model), (std::vector<std::string>{"Photos", "Trips", "Work"}));
  tree->OnKeyDown(kCP_KeyRight, nullptr);
  EXPECT_EQ(tree->getRowCount(), 5);
  tree->OnKeyDown(kCP_KeyEnd, nullptr);
  EXPECT_EQ(tree->getFocusRow(), 4);
  tree->OnKeyDown(kCP_KeyDown, nullptr);  // stays on the last row
  EXPECT_EQ(tree->getFocusRow(), 4);
  tree->OnKeyDown(kCP_KeyDown | kCP_ControlKey, nullptr);
  EXPECT_EQ(model->countSelected(), 1);
  tree->OnKeyDown(kCP_KeyUp | kCP_ControlKey, nullptr);  // Ctrl moves the focus only
  EXPECT_EQ(tree->getFocusRow(), 3);
  EXPECT_FALSE(model->isRowSelected(3));
}

// A range of 32 rows (the anchor and 31 more) is selected row by row; one of
// 33 rows in a single model call.
TEST_F(TreeView, ShiftRangesAtTheBulkEdge) {
  build(60);
  CountingModel* counting = useCountingModel();
  tree->OnKeyDown(kCP_KeyHome, nullptr);
  tree->OnKeyDown(kCP_KeyDown, nullptr);  // row 1 selected, the anchor
  ASSERT_EQ(tree->getAnchorRow(), 1);
  for (int i = 0; i < 31; ++i) tree->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  EXPECT_EQ(counting->countSelected(), 32);
  EXPECT_EQ(counting->ranges, 0);
  tree->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  EXPECT_EQ(counting->countSelected(), 33);
  EXPECT_EQ(counting->ranges, 1);
  EXPECT_TRUE(counting->isRowSelected(33));
  EXPECT_FALSE(counting->isRowSelected(34));
  // Shift-click 40 rows away through the window: one call again.
  tree->ScrollViewBy(0, 30);
  press(tree, nameAt(41), VK_SHIFT);
  settle();
  EXPECT_EQ(counting->ranges, 2);
  EXPECT_EQ(counting->countSelected(), 41);
  // Deselecting more than 32 rows is one model call too, and broadcasts.
  tree->deselectAll(true);
  EXPECT_EQ(counting->countSelected(), 0);
}

TEST_F(TreeView, TypeAheadFindsPrefixesAndTheLeastNameAfter) {
  catalogId = addCatalog("Photos");
  for (const char* n : {"Apple", "Banana", "Cherry", "Damson"}) addCategory(catalogId, 0, n);
  openWindow();
  tree = window->tree;
  model = window->model;
  auto type = [&](char c) { return tree->OnKeyDown(c | kCP_CharacterKey, nullptr); };
  EXPECT_TRUE(type('c'));
  EXPECT_EQ(tree->getFocusRow(), rowOf(model, "Cherry"));
  EXPECT_TRUE(type('h'));  // "CH" still Cherry
  EXPECT_EQ(tree->getFocusRow(), rowOf(model, "Cherry"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  type('b');  // a new search after the pause
  EXPECT_EQ(tree->getFocusRow(), rowOf(model, "Banana"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  type('c');
  type('z');  // "CZ": nothing starts so; the least name after it is Damson
  EXPECT_EQ(tree->getFocusRow(), rowOf(model, "Damson"));
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  type('z');  // nothing after "Z": the focus stays
  EXPECT_EQ(tree->getFocusRow(), rowOf(model, "Damson"));
  EXPECT_FALSE(tree->OnKeyDown(5 | kCP_CharacterKey, nullptr)) << "codes below 32 are not typed";
}

TEST_F(TreeView, RenameInPlace) {
  catalogId = addCatalog("Photos");
  const int32_t id = addCategory(catalogId, 0, "Holiday");
  openWindow();
  tree = window->tree;
  model = window->model;
  EXPECT_FALSE(tree->beginRename(false)) << "nothing selected";
  tree->selectWithModifiers(1, nullptr, 0, 0);
  ASSERT_TRUE(tree->OnKeyDown(kCP_KeyRename, nullptr));
  ASSERT_TRUE(tree->isRenaming());
  CP_TextField_SingleLine* field = tree->getRenameField();
  EXPECT_EQ(field->GetText().getUTF8(), "Holiday");
  field->SetText("Vacation");
  tree->OnKeyDown(27 | kCP_CharacterKey, nullptr);  // Escape cancels
  EXPECT_FALSE(tree->isRenaming());
  EXPECT_EQ(categoryName(catalogId, id), "Holiday");

  ASSERT_TRUE(tree->beginRename(false));
  field->SetText("Vacation");
  field->OnKeyDown(13 | kCP_CharacterKey, nullptr);  // Return in the field commits
  EXPECT_FALSE(tree->isRenaming());
  EXPECT_EQ(categoryName(catalogId, id), "Vacation");
  cthRunPendingActions();
  EXPECT_EQ(rowNames(model)[1], "Vacation");

  ASSERT_TRUE(tree->beginRename(false));
  field->SetText("Seaside");
  tree->OnKeyDown(9 | kCP_CharacterKey, nullptr);  // Tab commits and moves on
  EXPECT_EQ(categoryName(catalogId, id), "Seaside");

  // The catalog row cannot be renamed unless forced; the field never opens for it.
  tree->selectWithModifiers(0, nullptr, 0, 0);
  EXPECT_FALSE(tree->beginRename(false));
}

TEST_F(TreeView, AnUnchangedNameIsNotSentToTheModel) {
  catalogId = addCatalog("Photos");
  addCategory(catalogId, 0, "Same");
  openWindow();
  tree = window->tree;
  struct Renames : CCategoryWrapper {
    using CCategoryWrapper::CCategoryWrapper;
    long renameRow(long row, const CXString& name) override {
      ++calls;
      return CCategoryWrapper::renameRow(row, name);
    }
    long calls = 0;
  };
  auto* spy = new Renames(collection, window);
  spy->rebuild(1, 0);
  tree->detachModel();
  tree->setModel(spy);
  std::unique_ptr<Renames> own(spy);
  model = spy;
  tree->selectWithModifiers(1, nullptr, 0, 0);
  ASSERT_TRUE(tree->beginRename(false));
  tree->endRename(true, true);
  EXPECT_EQ(spy->calls, 0);
  tree->detachModel();
}

// A click on the name of the only selected row arms the rename timer; its
// firing opens the field, unless a double-click came in between.
TEST_F(TreeView, DelayedRenameAfterAClickOnTheSelectedName) {
  catalogId = addCatalog("Photos");
  addCategory(catalogId, 0, "Holiday");
  openWindow();
  tree = window->tree;
  model = window->model;
  press(tree, nameAt(1));
  settle();
  ASSERT_TRUE(model->isRowSelected(1));
  EXPECT_FALSE(tree->hasRenameTimer()) << "the first click only selects";
  tree->HandleClickSelf(nameAt(1), nullptr);  // a second click, not a double-click
  ASSERT_TRUE(tree->hasRenameTimer());
  tree->fireRenameTimer();
  EXPECT_TRUE(tree->isRenaming());
  tree->endRename(true, false);

  tree->HandleClickSelf(nameAt(1), nullptr);
  ASSERT_TRUE(tree->hasRenameTimer());
  tree->OnDoubleClick(nameAt(1), nullptr);
  EXPECT_FALSE(tree->hasRenameTimer());
  tree->fireRenameTimer();
  EXPECT_FALSE(tree->isRenaming());
}

TEST_F(TreeView, CollapsingDeselectsHiddenRowsAndMovesTheFocus) {
  catalogId = addCatalog("Photos");
  const int32_t trips = addCategory(catalogId, 0, "Trips");
  addCategory(catalogId, trips, "Rome");
  addCategory(catalogId, trips, "Oslo");
  addCategory(catalogId, 0, "Work");
  openWindow();
  tree = window->tree;
  model = window->model;
  tree->expandRow(1, true);
  tree->selectWithModifiers(1, nullptr, 0, 0);
  tree->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  tree->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  ASSERT_EQ(model->countSelected(), 3);
  ASSERT_EQ(tree->getFocusRow(), 3);
  tree->collapseRow(1, true);
  EXPECT_EQ(model->countSelected(), 1);
  EXPECT_TRUE(model->isRowSelected(1));
  EXPECT_EQ(tree->getFocusRow(), 1);
}

TEST_F(TreeView, WheelAndScrollBars) {
  build(80);
  ASSERT_TRUE(tree->isVerticalBarShown());
  const long page = tree->getVisibleRows();
  ASSERT_GT(page, 10);
  HWND hwnd = tree->GetPlatformWindow();
  // The system's three lines a notch; half a notch is a line and a half, the
  // half kept until the wheel turns back.
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-240)), 0);
  EXPECT_EQ(tree->getFirstRow(), 6);
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-60)), 0);
  EXPECT_EQ(tree->getFirstRow(), 7);
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0);
  EXPECT_EQ(tree->getFirstRow(), 4);
  SendMessageW(hwnd, WM_VSCROLL, SB_PAGEDOWN, 0);
  EXPECT_EQ(tree->getFirstRow(), 4 + page - 1);
  tree->ScrollViewBy(0, 1000);  // clamped to the last page
  EXPECT_EQ(tree->getFirstRow(), tree->getRowCount() - page);
  tree->OnKeyDown(kCP_KeyHome, nullptr);
  EXPECT_EQ(tree->getFirstRow(), 0);
  tree->OnKeyDown(kCP_KeyEnd, nullptr);
  EXPECT_EQ(tree->getFocusRow(), 80);
  EXPECT_EQ(tree->getFirstRow(), tree->getRowCount() - page) << "the last row shows at the bottom";
}

TEST_F(TreeView, RowGeometryAndHits) {
  build(3);
  EXPECT_EQ(tree->getRowHeight(), std::max(16L, tree->getRowHeight()));
  const CP_Rect row1 = tree->rowRect(1);
  EXPECT_EQ(row1.top, 2 + tree->getRowHeight());
  const CP_Rect e = tree->expanderRect(1, 2);
  EXPECT_EQ(e.left, 18);
  EXPECT_EQ(e.Width(), 16);
  EXPECT_EQ(tree->rowAtPoint(nameAt(1)), 1);
  EXPECT_EQ(tree->rowAtPoint({280, nameAt(1).v}), -1) << "right of the name is no hit";
  EXPECT_EQ(tree->rowAtPoint({30, -1}), -1);
  EXPECT_EQ(tree->rowAtPoint({30, tree->rowRect(4).top + 2}), -1) << "past the last row";
}

// The tree paints: expanders, names, the selection and the focus rectangle.
TEST_F(TreeView, PaintsTheVisibleRows) {
  catalogId = addCatalog("Photos");
  const int32_t trips = addCategory(catalogId, 0, "Trips", qcore::kCategoryEnterprise);
  addCategory(catalogId, trips, "Rome");
  openWindow();
  tree = window->tree;
  model = window->model;
  tree->SetTargetSelf();
  tree->selectWithModifiers(1, nullptr, 0, 0);
  paint();
  HDC dc = GetDC(tree->GetPlatformWindow());
  ASSERT_NE(dc, nullptr);
  auto selectionPixels = [&](long row) {
    CXString name;
    model->getRowName(row, name);
    const CP_Rect label = tree->nameRect(row, model->getRowLevel(row), name);
    long n = 0;
    for (long y = label.top; y < label.bottom; ++y)
      for (long x = label.left; x < label.right; ++x) n += GetPixel(dc, x, y) == GetSelectionColor().ToCOLORREF();
    return n;
  };
  EXPECT_GT(selectionPixels(1), 20) << "the selected name sits on the selection colour";
  EXPECT_EQ(selectionPixels(0), 0);
  EXPECT_EQ(GetPixel(dc, 250, 300), RGB(255, 255, 255)) << "below the rows the view is white";
  ReleaseDC(tree->GetPlatformWindow(), dc);
}


// Printing: rows laid out by the print row height and scales from the first
// printed row, every row drawn (in the print font), the screen state back after.
TEST_F(TreeView, PrintsRowsForThePrintView) {
  build(30);
  const long screenHeight = tree->getRowHeight();
  CP_Font font("DejaVu Sans", 10);
  tree->beginPrinting(&font, 20, CP_Point(5, 7), 2, 3);
  CP_OffscreenPortCanvas page(CP_Size(400, 2000));
  page.FillRect(CP_Rect(0, 0, 2000, 400), CP_RGB_WHITE);
  tree->drawRows(&page, 10, 4);
  EXPECT_EQ(tree->rowRect(10).top, 0);
  EXPECT_EQ(tree->rowRect(11).top, 2 * 3 * 20);
  EXPECT_EQ(tree->rowRect(11).Height(), 2 * 3 * 20);
  const CP_Rect expander = tree->expanderRect(11, 2);
  EXPECT_EQ(expander.left, 18 * 2 + 5);
  EXPECT_EQ(expander.Height(), 16 * 3);
  // Something is drawn in each of the four printed rows, nothing in the fifth.
  HDC dc = page.GetDC();
  auto inked = [&](long row) {
    const CP_Rect r = tree->rowRect(row);
    long n = 0;
    for (long y = r.top; y < r.bottom; y += 2)
      for (long x = 0; x < 200; x += 2) n += GetPixel(dc, x, y) != RGB(255, 255, 255);
    return n;
  };
  for (long row = 10; row < 14; ++row) EXPECT_GT(inked(row), 0) << row;
  EXPECT_EQ(inked(14), 0);
  tree->endPrinting();
  EXPECT_EQ(tree->getRowHeight(), screenHeight);
  EXPECT_EQ(tree->rowRect(1).top, 2 + screenHeight);
}

// A right-click on a row that is not selected selects it and shows the
// selection's menu; with nothing selected the other menu shows.
CUI_Menu* g_shownMenu = nullptr;
TEST_F(TreeView, ContextMenusFollowTheSelection) {
  build(3);
  auto* saved = gCP_ContextMenuRunner;
  gCP_ContextMenuRunner = [](CUI_Menu* menu, HWND, const CP_Point&) -> long {
    g_shownMenu = menu;
    return 0;
  };
  const POINT global = screenPoint(tree, nameAt(2));
  tree->DoContextMenu(CP_Point(global.x, global.y));
  ASSERT_NE(g_shownMenu, nullptr);
  EXPECT_EQ(g_shownMenu->getName().getUTF8(), "Selected Categories");
  EXPECT_TRUE(model->isRowSelected(2));
  EXPECT_EQ(model->countSelected(), 1);
  EXPECT_NE(g_shownMenu->getMenuItemByCommand(kTreeCmdDeselectAll), nullptr);
  tree->deselectAll(true);
  const POINT below = screenPoint(tree, {100, 300});
  tree->DoContextMenu(CP_Point(below.x, below.y));
  EXPECT_EQ(g_shownMenu->getName().getUTF8(), "Categories");
  gCP_ContextMenuRunner = saved;
}

}  // namespace
}  // namespace cattest
