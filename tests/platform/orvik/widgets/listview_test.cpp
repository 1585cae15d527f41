// The list over 100 000 virtual rows in a window: clicks with Shift and Ctrl
// select, the header sorts, thumbnails come from their callback, and only the
// rows on screen are ever asked for.

#include <set>

#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_listview.h"
#include "tests/platform/orvik/widgets/widgets_fixture.h"

namespace wdgtest {
namespace {

// Drives a list view and its header in a real window, with row contents supplied by callbacks
// instead of stored items. The fixture joins header, list, a recording callback object and a
// listener; the tests then inject mouse input or call the key handlers and read the selection, the
// scroll position and the recorded calls. Injected input is followed by settle() before anything
// is checked, and painting is asked for with paint(). The header counts columns from 1, while the
// list counts them from 0, so the same column appears under two numbers. Some tests add a second
// list below the first for sorting and dropping.
constexpr long kRows = 100000;

// Stands in for the owner of the virtual rows. The callbacks are static and find this object
// through the user pointer given to SetCallbacks, so it has to outlive its use by the list.
struct Rows {
  long textCalls = 0;
  std::set<long> asked;
  std::vector<long> thumbnails;
  std::vector<std::pair<long, long>> headerEvents;
  bool descending = false;
  static long text(long row, long column, CUI_LV_Item*, CXString& out, CUI_LV_ItemInfo*, long, void* user) {
    auto* self = static_cast<Rows*>(user);
    ++self->textCalls;
    self->asked.insert(row);
    // Sorting is simulated by mirroring the index: when descending, row 0 shows 100000 - 1 - 0 =
    // 99999.
    const long shown = self->descending ? kRows - 1 - row : row;
    out = CXString::fromUTF8((column == 0 ? "Row " : "Size ") + std::to_string(shown));
    return 1;
  }
  static long thumb(long row, CP_Rect& cell, long, long draw, void* user) {
    // Calls with draw at zero paint nothing and are not recorded, so the vector holds just the
    // rows that were drawn.
    if (draw) static_cast<Rows*>(user)->thumbnails.push_back(row);
    (void)cell;
    return 1;
  }
  static void header(long kind, long column, void* user) { static_cast<Rows*>(user)->headerEvents.push_back({kind, column}); }
};

struct ListviewTest : WidgetFixture {
  void SetUp() override {
    WidgetFixture::SetUp();
    header = new CUI_WindowListHeader(window, CP_Rect(0, 0, 20, 400));
    // Rectangles run top, left, bottom, right: the list is 300 pixels high and 400 wide, directly
    // under the 20-pixel header. Row and column sums in the tests rest on these sizes.
    list = new CUI_Listview(window, CP_Rect(20, 0, 320, 400), window);
    list->InsertColumn(0, "Name", kCP_AlignLeft, 200);
    list->InsertColumn(1, "Size", kCP_AlignRight, 150);
    list->SetRowHeight(20);
    list->SetCallbacks({Rows::text, Rows::thumb, nullptr, nullptr, &rows});
    list->SetItemCount(kRows);
    list->AttachHeader(header);
    list->AddListener(&selections);
  }
  struct Counter : CP_M_Listener {
    long changed = 0, opened = 0;
    void ListenForMessage(const CP_Message& m) override {
      if (m.kind == kLV_MsgKindSelection && m.code == kLV_MsgSelectionChanged) ++changed;
      if (m.code == kLV_MsgDoubleClick) ++opened;
    }
  } selections;
  // Taken from the row's current rectangle, so it follows scrolling; a row has to be scrolled into
  // view before it can be clicked.
  CP_Point rowPoint(long row) { return {50, list->GetItemRect(row).top + 5}; }
  Rows rows;
  CUI_WindowListHeader* header = nullptr;
  CUI_Listview* list = nullptr;
};

TEST_F(ListviewTest, PaintsOnlyTheRowsOnScreen) {
  EXPECT_EQ(list->GetImageHeightLarge(), int64_t(kRows) * 20);
  paint();
  EXPECT_GT(rows.textCalls, 0);
  EXPECT_LE(*rows.asked.rbegin(), 15);  // 300 pixels of 20-pixel rows
  // Forgets the rows of the first paint, so that the smallest row asked for after the scroll can
  // be checked.
  rows.asked.clear();
  list->VScrollTo(90000);
  paint();
  ASSERT_FALSE(rows.asked.empty());
  EXPECT_GE(*rows.asked.begin(), 90000);
  EXPECT_LE(*rows.asked.rbegin(), 90016);
  EXPECT_EQ(list->GetFirstVisibleRow(), 90000);
  list->InsertColumn(2, "Wide", kCP_AlignLeft, 300);  // wider than the frame: scrolls sideways
  // The columns are now 200 + 150 + 300 = 650 pixels wide in a 400-pixel frame, which leaves room
  // to scroll by 120. Header x 90 then means 90 + 120 = 210, inside the second column.
  list->ScrollViewTo(120, list->GetScrolledAmt().v);
  EXPECT_EQ(header->HitColumn({90, 5}), 2);  // the header moved with the rows
  list->VScrollTo(kRows + 50);  // clamped to the image
  EXPECT_LE(list->GetScrolledAmt().v, kRows * 20 - 300);
}

TEST_F(ListviewTest, ClicksWithShiftAndControlSelect) {
  press(list, rowPoint(2));
  settle();
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{2});
  press(list, rowPoint(5), VK_SHIFT);
  settle();
  EXPECT_EQ(list->GetSelectedRows(), (std::vector<long>{2, 3, 4, 5}));
  press(list, rowPoint(8), VK_CONTROL);
  settle();
  EXPECT_EQ(list->GetSelectedRows(), (std::vector<long>{2, 3, 4, 5, 8}));
  press(list, rowPoint(3), VK_CONTROL);  // Ctrl on a selected row takes it out
  settle();
  EXPECT_EQ(list->GetSelectedRows(), (std::vector<long>{2, 4, 5, 8}));
  press(list, rowPoint(4));  // a plain click on a selected row keeps only it
  settle();
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{4});
  EXPECT_GE(selections.changed, 5);

  // Far down the list: Shift extends from the anchor across scrolled rows.
  list->VScrollTo(70000);
  // The plain click on row 4 set the anchor, and scrolling does not move it. Rows 4 to 70003 make
  // 70000 selected rows, kept as a single range.
  press(list, rowPoint(70003), VK_SHIFT);
  settle();
  EXPECT_EQ(list->CountSelected(), 70003 - 4 + 1);
  EXPECT_TRUE(list->IsSelected(35000));
  EXPECT_EQ(list->GetSelection().Ranges().size(), 1u);

  // Below the last row a click clears the selection.
  list->SetItemCount(3);
  // Three rows of 20 pixels end at y 60, so y 200 lies below them.
  press(list, {50, 200});
  settle();
  EXPECT_EQ(list->CountSelected(), 0);
}

TEST_F(ListviewTest, KeysMoveAndExtendAndSelectAll) {
  list->SelectOne(10);
  list->OnKeyDown(kCP_KeyDown, nullptr);
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{11});
  list->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  list->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  EXPECT_EQ(list->GetSelectedRows(), (std::vector<long>{11, 12, 13}));
  list->OnKeyDown(kCP_KeyEnd, nullptr);
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{kRows - 1});
  EXPECT_GE(list->GetScrolledAmt().v, (kRows - 15) * 20);  // brought into view
  list->ExternalFastSelectAll();
  EXPECT_EQ(list->CountSelected(), kRows);
  EXPECT_EQ(list->GetNextSelect(41), 42);
  // Without multiple selection Shift no longer extends: Down moves the one selected row from 5 to
  // 6.
  list->SetMultipleSelection(false);
  list->SelectOne(5);
  list->OnKeyDown(kCP_KeyDown | kCP_ShiftKey, nullptr);
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{6});
}

TEST_F(ListviewTest, HeaderClickReachesTheCallbackAndSortsATextList) {
  rows.headerEvents.clear();
  list->SetCallbacks({Rows::text, Rows::thumb, Rows::header, nullptr, &rows});
  // x 250 lies past the first column's 200 pixels; the callback gets the header's number 2 for it,
  // which is column 1 in the SetSorted call below.
  press(header, {250, 10});  // the second column
  settle();
  ASSERT_EQ(rows.headerEvents.size(), 1u);
  EXPECT_EQ(rows.headerEvents[0], (std::pair<long, long>{kLV_HeaderClick, 2}));
  // The owner sorts its virtual rows and marks the column.
  rows.descending = true;
  list->SetSorted(1, 1);
  EXPECT_EQ(header->GetUnderlinedColumn(), 2);
  EXPECT_EQ(list->GetItemText(0, 0), CXString("Row 99999"));

  // A list of its own items sorts itself; a second click reverses.
  auto* own = new CUI_Listview(window, CP_Rect(20, 410, 320, 590), window);
  auto* ownHeader = new CUI_WindowListHeader(window, CP_Rect(0, 410, 20, 590));
  own->InsertColumn(0, "Name", kCP_AlignLeft, 150);
  for (const char* name : {"pear", "Apple", "fig", "banana"}) own->InsertTextItem(-1, name);
  own->AttachHeader(ownHeader);
  // Sorting without case turns pear, Apple, fig, banana into Apple, banana, fig, pear; "fig" is
  // third in both orders, so its row number stays 2.
  own->SelectOne(2);  // "fig"
  press(ownHeader, {20, 10});
  settle();
  EXPECT_EQ(own->GetSortColumn(), 0);
  std::vector<std::string> order;
  for (long r = 0; r < own->GetItemCount(); ++r) order.push_back(own->GetItemText(r, 0).getUTF8());
  EXPECT_EQ(order, (std::vector<std::string>{"Apple", "banana", "fig", "pear"}));
  EXPECT_EQ(own->GetSelectedRows(), std::vector<long>{2});  // still "fig"
  press(ownHeader, {20, 10});
  settle();
  EXPECT_EQ(own->GetItemText(0, 0), CXString("pear"));
  EXPECT_EQ(own->GetSortDirection(), 1);
  // The header's column 1 is the list's column 0, the one clicked here.
  ownHeader->SetColumnSortable(1, false);
  press(ownHeader, {20, 10});
  settle();
  EXPECT_EQ(own->GetSortDirection(), 1);  // not sortable: nothing changed
}

TEST_F(ListviewTest, ThumbnailsComeFromTheCallbackAndHitTest) {
  list->SetThumbnailSize(kLV_ViewThumbnails, 64);
  list->SetCellMargin(kLV_ViewThumbnails, 4);
  list->SetViewMode(kLV_ViewThumbnails);
  const CP_Size cell = list->GetCellSize();
  // 64 for the picture, the 4-pixel margin on both sides and 4 more give 76, so 400 / 76 = 5 cells
  // fit on a line.
  EXPECT_EQ(cell.width, 64 + 8 + 4);
  const long perLine = list->GetCellsPerLine();
  EXPECT_EQ(perLine, 400 / cell.width);
  paint();
  ASSERT_FALSE(rows.thumbnails.empty());
  EXPECT_EQ(rows.thumbnails.front(), 0);
  // Allows the lines that fit into 300 pixels and two more for partly visible ones.
  EXPECT_LT(*std::max_element(rows.thumbnails.begin(), rows.thumbnails.end()), perLine * (300 / cell.height + 2));
  // One cell across and one line down: 5 + 1 = 6.
  EXPECT_EQ(list->HitTest({cell.width + 3, cell.height + 3}), perLine + 1);
  EXPECT_EQ(list->HitTest({perLine * cell.width + 1, 3}), -1);  // right of the last cell
  press(list, {cell.width * 2 + 10, 10});
  settle();
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{2});
  list->OnKeyDown(kCP_KeyDown, nullptr);  // a line of cells down
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{2 + perLine});
}

TEST_F(ListviewTest, ColumnsHitTestAndResizeFromTheHeader) {
  long column = -2;
  // y 45 falls in row 2 (40 to 59) and x 250 in column 1 (200 to 349). x 390 is right of both
  // columns: the row is still hit, but the column becomes -1.
  EXPECT_EQ(list->HitTest({250, 45}, &column), 2);
  EXPECT_EQ(column, 1);
  EXPECT_EQ(list->HitTest({390, 45}, &column), 2);
  EXPECT_EQ(column, -1);
  struct HeaderHeard : CP_M_Listener {
    std::vector<std::pair<long, intptr_t>> codes;
    // These messages carry the column number itself in the data pointer, hence the cast back to an
    // integer.
    void ListenForMessage(const CP_Message& m) override { codes.push_back({m.code, reinterpret_cast<intptr_t>(m.data)}); }
  } heard;
  header->AddListener(&heard);
  // Drag the first divider 40 pixels to the right.
  const POINT from = screenPoint(header, {200, 10});
  usrInjectMouseButton(UsrMouseButton::Left, true, from.x, from.y);
  // The drag goes in two steps, so that resizing is reported on the way before the final resized
  // message.
  usrInjectMouseMove(from.x + 20, from.y);
  usrInjectMouseMove(from.x + 40, from.y);
  usrInjectMouseButton(UsrMouseButton::Left, false, from.x + 40, from.y);
  settle();
  CUI_LV_Column info;
  ASSERT_TRUE(list->GetColumnInfo(0, info));
  EXPECT_EQ(info.width, 240);
  EXPECT_EQ(list->GetColumnLeft(1), 240);
  EXPECT_FALSE(list->GetColumnInfo(2, info));
  ASSERT_FALSE(heard.codes.empty());
  EXPECT_EQ(heard.codes.front(), (std::pair<long, intptr_t>{kLH_MsgColumnResizing, 1}));
  EXPECT_EQ(heard.codes.back(), (std::pair<long, intptr_t>{kLH_MsgColumnResized, 1}));
  heard.codes.clear();
  press(header, {300, 10});  // a click on the second column
  settle();
  EXPECT_EQ(heard.codes, (std::vector<std::pair<long, intptr_t>>{{kLH_MsgColumnClicked, 2}}));
  header->Disable();
  press(header, {300, 10});
  settle();
  EXPECT_EQ(heard.codes.size(), 1u);  // a disabled header stays quiet
  // heard is a local and dies with this test body, before the fixture is torn down, so the header
  // must let go of it first.
  header->RemoveListener(&heard);
}

TEST_F(ListviewTest, DoubleClickOpensAndItalicRowsAndDrawingSwitch) {
  list->OnDoubleClick(rowPoint(7), nullptr);
  EXPECT_EQ(selections.opened, 1);
  EXPECT_EQ(list->GetSelectedRows(), std::vector<long>{7});
  list->SetItalicIDs({9, 3});
  EXPECT_TRUE(list->IsItalic(3));
  EXPECT_FALSE(list->IsItalic(4));
  list->EnableDrawing(false);
  rows.textCalls = 0;
  paint();
  EXPECT_EQ(rows.textCalls, 0);
  list->EnableDrawing(true);
  paint();
  EXPECT_GT(rows.textCalls, 0);
}

TEST_F(ListviewTest, DragToAnotherListDeliversTheRows) {
  struct Drop {
    long row = -2;
    std::vector<long> rows;
    // Runs on the receiving side: notes the row under the pointer, unpacks the dragged row numbers
    // from the list's own drag format and answers with a copy.
    static long onDrop(long row, CDropTarget& drop, void* user) {
      auto* self = static_cast<Drop*>(user);
      self->row = row;
      std::vector<uint8_t> bytes;
      if (drop.GetData(lvRowsDragFormat(), bytes)) self->rows = cpUnpackLongs(bytes);
      return kCP_DropCopy;
    }
  } dropped;
  auto* target = new CUI_Listview(window, CP_Rect(20, 410, 320, 590), window);
  target->InsertColumn(0, "Name", kCP_AlignLeft, 150);
  for (const char* name : {"a", "b", "c"}) target->InsertTextItem(-1, name);
  target->SetCallbacks({nullptr, nullptr, nullptr, Drop::onDrop, &dropped});
  target->SetDropDestination(true);

  list->SelectOne(1);
  press(list, rowPoint(3), VK_SHIFT);
  settle();
  ASSERT_EQ(list->CountSelected(), 3);
  const POINT from = screenPoint(list, rowPoint(2));
  const POINT to = screenPoint(target, {30, target->GetItemRect(1).top + 5});
  // The press lands on row 2, inside the selection 1 to 3. A plain click there would keep just
  // that row; since the press turns into a drag, all three rows travel.
  usrInjectMouseButton(UsrMouseButton::Left, true, from.x, from.y);
  usrInjectMouseMove(from.x + 10, from.y);
  usrInjectMouseMove(to.x, to.y);
  usrInjectMouseButton(UsrMouseButton::Left, false, to.x, to.y);
  settle();
  EXPECT_EQ(dropped.row, 1);
  EXPECT_EQ(dropped.rows, (std::vector<long>{1, 2, 3}));
  EXPECT_EQ(list->CountSelected(), 3);  // the drag kept the selection
  EXPECT_EQ(target->GetDropTargetItem(), -1);
}

}  // namespace
}  // namespace wdgtest
