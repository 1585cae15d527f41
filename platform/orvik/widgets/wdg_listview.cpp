/*
 * Draws and runs a scrolling list whose rows show as text columns or as a grid of thumbnail cells.
 * Text comes from m_items in a non-virtual list and from a callback otherwise, and cellText hides
 * the difference. Changes to rows, columns or cell measures go through updateImageSize, which
 * decides on the scroll bar, sets the image size and calls updateScrollBar; drawing and hit
 * testing share the geometry methods. Mouse and key input change m_selection and end in
 * selectionChanged, which redraws and broadcasts. The list and its header point at each other, and
 * AttachHeader and AttachList keep both ends in step.
 */
#include "platform/orvik/widgets/wdg_listview.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "platform/orvik/pixmap.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_mouse_tracker.h"
#include "platform/orvik/widgets/wdg_pictures.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/controls/scroll_api.h"
#include "platform/win32/user/user.h"

namespace {
constexpr long kDragThreshold = 4;  // pixels the mouse moves before a press becomes a drag
}

UINT lvRowsDragFormat() {
  // The name is registered once per process; Windows gives equal names the same id in other
  // processes, so a drop elsewhere can recognise the rows.
  static const UINT format = RegisterClipboardFormatA("Orvik List Rows");
  return format;
}

// The list's vertical scroll bar: a pane of the list whose own window is all
// scroll bar, kept at the right edge of what the list shows.
class CUI_ListviewScrollBar final : public CP_Pane {
 public:
  explicit CUI_ListviewScrollBar(CUI_Listview* list) : CP_Pane(list, CP_Rect(0, 0, 1, 1)), m_list(list) {
    SetBindings(false, false, false, false);
  }
  bool HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override {
    switch (msg) {
      case WM_VSCROLL:
        m_list->OnScrollBar(LOWORD(wParam));
        result = 0;
        return true;
      case WM_MOUSEWHEEL:
        m_list->OnMouseWheel(static_cast<short>(HIWORD(wParam)), false, LOWORD(wParam));
        result = 0;
        return true;
      default: return CP_Pane::HandleWinProcMessage(hwnd, msg, wParam, lParam, result);
    }
  }
  void OnDrawSelf() override {}

 private:
  CUI_Listview* m_list;
};

CUI_Listview::CUI_Listview(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* superCommander, long paneID)
    : CP_View(superView, frame, paneID), CP_M_Commander(superCommander) {
  Init_SmallSystem_CP_Font(m_font);
  m_italicFont = m_font;
  m_italicFont.SetStyle(kCP_FontItalic);
  SetBackgroundColor(CP_RGB_WHITE);
}

CUI_Listview::~CUI_Listview() {
  // The header holds a plain pointer to this list and would otherwise use it after the list is
  // gone.
  if (m_header) m_header->AttachList(nullptr);
}

// ---- rows ----

void CUI_Listview::SetItemCount(long count) {
  // A virtual list stores just the count and asks for the text when needed; a non-virtual one
  // gains empty rows or loses rows from the end.
  m_rowCount = std::max(0L, count);
  if (m_nonVirtual) m_items.resize(m_rowCount);
  m_selection.SetRowCount(m_rowCount);
  if (m_dropRow >= m_rowCount) m_dropRow = -1;
  updateImageSize();
  DoRefresh();
}

long CUI_Listview::InsertTextItem(long row, const CXString& text, long data) {
  // Storing a text row switches the list to its own items, so the cell callback is no longer
  // asked. The row count is then taken from m_items.
  m_nonVirtual = true;
  if (row < 0 || row > static_cast<long>(m_items.size())) row = static_cast<long>(m_items.size());
  TextItem item;
  item.texts.push_back(text);
  item.data = data;
  m_items.insert(m_items.begin() + row, std::move(item));
  m_rowCount = static_cast<long>(m_items.size());
  m_selection.SetRowCount(m_rowCount);
  // Rows after the new one move down: so does their selection.
  std::vector<long> moved;
  for (long r = m_selection.GetNextSelect(row - 1); r >= 0; r = m_selection.GetNextSelect(r)) moved.push_back(r);
  // The count has grown already, so the last row has a place to move to. Shifting from the end
  // keeps neighbours apart: with rows 2 and 3 selected and an insert at 2, 3 goes to 4, then 2 to
  // 3. Going forward, 2 would land on 3 and then be moved on to 4, leaving one row selected.
  for (auto it = moved.rbegin(); it != moved.rend(); ++it) {
    m_selection.SetSelected(*it, false);
    m_selection.SetSelected(*it + 1, true);
  }
  updateImageSize();
  DoRefresh();
  return row;
}

bool CUI_Listview::SetItemText(long row, long column, const CXString& text) {
  if (!m_nonVirtual || row < 0 || row >= m_rowCount || column < 0) return false;
  auto& texts = m_items[row].texts;
  if (static_cast<long>(texts.size()) <= column) texts.resize(column + 1);
  texts[column] = text;
  RefreshRow(row);
  return true;
}

CXString CUI_Listview::GetItemText(long row, long column) {
  CXString text;
  CUI_LV_ItemInfo info;
  cellText(row, column, text, info);
  return text;
}

bool CUI_Listview::SetItemData(long row, long data) {
  if (!m_nonVirtual || row < 0 || row >= m_rowCount) return false;
  m_items[row].data = data;
  return true;
}

long CUI_Listview::GetItemData(long row) const {
  return m_nonVirtual && row >= 0 && row < m_rowCount ? m_items[row].data : 0;
}

void CUI_Listview::DeleteItem(long row) {
  if (row < 0 || row >= m_rowCount) return;
  // The selected rows after the deleted one are noted before the selection is cleared from here
  // down, then selected again one row higher: with 2 and 5 selected, deleting 3 leaves 2 and 4.
  // This method itself broadcasts no selection change.
  std::vector<long> after;
  for (long r = m_selection.GetNextSelect(row); r >= 0; r = m_selection.GetNextSelect(r)) after.push_back(r);
  m_selection.SetRangeSelected(row, m_rowCount - 1, false);
  if (m_nonVirtual) m_items.erase(m_items.begin() + row);
  --m_rowCount;
  m_selection.SetRowCount(m_rowCount);
  for (long r : after)
    if (r > row) m_selection.SetSelected(r - 1, true);
  updateImageSize();
  DoRefresh();
}

void CUI_Listview::DeleteAllItems() {
  m_items.clear();
  m_selection.Clear();
  SetItemCount(0);
}

// Fetches a cell's text for drawing, measuring and GetItemText: from the stored rows if the list
// has its own, else from the callback. False means that there is no such row or that nobody
// supplied the text; a stored row without that column gives true and an empty text.
bool CUI_Listview::cellText(long row, long column, CXString& text, CUI_LV_ItemInfo& info) {
  if (row < 0 || row >= m_rowCount) return false;
  if (m_nonVirtual) {
    const auto& texts = m_items[row].texts;
    text = column >= 0 && column < static_cast<long>(texts.size()) ? texts[column] : CXString();
    return true;
  }
  if (!m_callbacks.cellText) return false;
  CUI_LV_Item item{row, column, 0};
  return m_callbacks.cellText(row, column, &item, text, &info, 0, m_callbacks.userData) != 0;
}

// ---- columns ----

long CUI_Listview::InsertColumn(long index, const CXString& title, long alignment, long width, long minWidth,
                                long userData) {
  if (index < 0 || index > CountColumns()) index = CountColumns();
  CUI_LV_Column c{title, std::max(0L, width), std::clamp(alignment, 0L, 2L), minWidth, userData};
  m_columns.insert(m_columns.begin() + index, c);
  updateImageSize();
  if (m_header) m_header->DoRefresh();
  DoRefresh();
  return index;
}

void CUI_Listview::DeleteAllColumns() {
  m_columns.clear();
  updateImageSize();
  if (m_header) m_header->DoRefresh();
  DoRefresh();
}

bool CUI_Listview::GetColumnInfo(long index, CUI_LV_Column& out) const {
  if (index < 0 || index >= CountColumns()) return false;
  out = m_columns[index];
  return true;
}

bool CUI_Listview::SetColumnWidth(long index, long width) {
  if (index < 0 || index >= CountColumns()) return false;
  const long minWidth = std::max(0L, m_columns[index].minWidth);
  m_columns[index].width = std::max(width, minWidth);
  updateImageSize();
  if (m_header) m_header->DoRefresh();
  DoRefresh();
  return true;
}

long CUI_Listview::GetColumnLeft(long index) const {
  long left = 0;
  for (long i = 0; i < index && i < CountColumns(); ++i) left += m_columns[i].width;
  return left;
}

void CUI_Listview::OptimizeSize() {
  if (m_columns.empty()) return;
  CP_OffscreenPortCanvas scratch(CP_Size(1, 1));
  m_font.UseInCanvas(&scratch);
  const long first = GetFirstVisibleRow();
  // Just the rows in view are measured, so a long virtual list is not asked for all its text; a
  // wider text further down may still be cut.
  const long last = std::min(m_rowCount, first + std::max(1L, GetVisibleRowCount()));
  for (long c = 0; c < CountColumns(); ++c) {
    long widest = scratch.MeasureText(m_columns[c].title).width;
    for (long r = first; r < last; ++r) {
      CXString text;
      CUI_LV_ItemInfo info;
      if (cellText(r, c, text, info)) widest = std::max(widest, scratch.MeasureText(text).width);
    }
    // A widest text of 60 with a margin of 3 gives 60 + 6 + 4 = 70, unless the minimum is larger.
    m_columns[c].width = std::max(widest + 2 * m_cellMargin[kLV_ViewRows] + 4, std::max(0L, m_columns[c].minWidth));
  }
  updateImageSize();
  if (m_header) m_header->DoRefresh();
  DoRefresh();
}

// ---- looks ----

void CUI_Listview::SetViewMode(long mode) {
  if (mode < 0 || mode >= kLV_ViewModeCount || mode == m_viewMode) return;
  const long focus = m_selection.GetFocus();
  m_viewMode = mode;
  updateImageSize();
  // Rows lie elsewhere in the other mode, so the focus row is brought into view, after the image
  // size is known.
  if (focus >= 0) MakeVisible(focus);
  DoRefresh();
}

void CUI_Listview::SetRowHeight(long height) {
  m_rowHeight = std::max(1L, height);
  updateImageSize();
  DoRefresh();
}

void CUI_Listview::SetThumbnailSize(long mode, long size) {
  if (mode < 0 || mode >= kLV_ViewModeCount) return;
  m_thumbSize[mode] = std::max(1L, size);
  updateImageSize();
  DoRefresh();
}

long CUI_Listview::GetThumbnailSize(long mode) const {
  return mode >= 0 && mode < kLV_ViewModeCount ? m_thumbSize[mode] : 0;
}

void CUI_Listview::SetThumbnailTextHeight(long height) {
  m_thumbTextHeight = std::max(0L, height);
  updateImageSize();
  DoRefresh();
}

void CUI_Listview::SetCellMargin(long mode, long margin) {
  if (mode < 0 || mode >= kLV_ViewModeCount) return;
  m_cellMargin[mode] = std::max(0L, margin);
  updateImageSize();
  DoRefresh();
}

long CUI_Listview::GetCellMargin(long mode) const {
  return mode >= 0 && mode < kLV_ViewModeCount ? m_cellMargin[mode] : 0;
}

void CUI_Listview::SetDrawCellFrames(long mode, bool on) {
  if (mode < 0 || mode >= kLV_ViewModeCount) return;
  m_cellFrames[mode] = on;
  updateImageSize();
  DoRefresh();
}

bool CUI_Listview::GetDrawCellFrames(long mode) const {
  return mode >= 0 && mode < kLV_ViewModeCount && m_cellFrames[mode];
}

CP_Size CUI_Listview::GetCellSize() const {
  // The thumbnail, a margin on both sides, and 2 pixels on each side for a frame. A size of 80
  // with margin 4 and frames gives 80 + 8 + 4 = 92; drawCell insets by the same amounts and gets
  // the 80 back.
  const long side = m_thumbSize[m_viewMode] + 2 * m_cellMargin[m_viewMode] + (m_cellFrames[m_viewMode] ? 4 : 0);
  return {side, side + m_thumbTextHeight};
}

long CUI_Listview::GetCellsPerLine() const {
  // Both the count and the divisor are at least 1, so the divisions by this value elsewhere cannot
  // fail, even in a frame narrower than one cell.
  return std::max(1L, contentWidth() / std::max(1L, GetCellSize().width));
}

void CUI_Listview::SetItalicIDs(const std::vector<long>& rows) {
  m_italic = rows;
  // IsItalic does a binary search, which needs sorted rows.
  std::sort(m_italic.begin(), m_italic.end());
  DoRefresh();
}

bool CUI_Listview::IsItalic(long row) const { return std::binary_search(m_italic.begin(), m_italic.end(), row); }

void CUI_Listview::EnableDrawing(bool on) {
  if (on == m_drawingEnabled) return;
  // While drawing is off, changes are kept but not shown; the refresh on switching back covers all
  // of them at once.
  m_drawingEnabled = on;
  if (on) DoRefresh();
}

void CUI_Listview::SetFont(const CP_Font& font) {
  m_font = font;
  // The italic font is derived from the new one, so both change together. The row height does not
  // follow the font.
  m_italicFont = font;
  m_italicFont.SetStyle(font.GetStyle() | kCP_FontItalic);
  DoRefresh();
}

// ---- sort ----

void CUI_Listview::setSortDirection(long direction) { SetSorted(m_sortColumn, direction); }

void CUI_Listview::SetSorted(long column, long direction) {
  // A column that does not exist becomes -1, no sort; the header then gets 0 and underlines
  // nothing.
  m_sortColumn = column >= 0 && column < CountColumns() ? column : -1;
  m_sortDirection = direction ? 1 : 0;
  if (m_header) m_header->SetUnderlinedColumn(m_sortColumn + 1);
  if (m_nonVirtual) sortItems();
  DoRefresh();
}

void CUI_Listview::sortItems() {
  if (m_sortColumn < 0 || m_items.empty()) return;
  // The selection and the focus follow their items.
  struct Keyed {
    TextItem item;
    bool selected;
    bool focused;
  };
  std::vector<Keyed> rows;
  rows.reserve(m_items.size());
  for (long r = 0; r < m_rowCount; ++r)
    rows.push_back({std::move(m_items[r]), m_selection.IsSelected(r), r == m_selection.GetFocus()});
  const long col = m_sortColumn;
  const bool down = m_sortDirection != 0;
  auto textOf = [col](const TextItem& i) { return col < static_cast<long>(i.texts.size()) ? i.texts[col] : CXString(); };
  std::stable_sort(rows.begin(), rows.end(), [&](const Keyed& a, const Keyed& b) {
    const long c = textOf(a.item).compareTo(textOf(b.item), 1);
    // Descending swaps the test instead of negating it: equal rows compare false both ways, as
    // stable_sort requires, and keep their order in either direction.
    return down ? c > 0 : c < 0;
  });
  m_selection.Clear();
  for (long r = 0; r < m_rowCount; ++r) {
    m_items[r] = std::move(rows[r].item);
    if (rows[r].selected) m_selection.SetSelected(r, true);
    if (rows[r].focused) m_selection.SetFocus(r);
  }
}

void CUI_Listview::AttachHeader(CUI_WindowListHeader* header) {
  if (m_header == header) return;
  CUI_WindowListHeader* old = m_header;
  // m_header is changed before either header is told, since AttachList calls back into this
  // method; the old header then sees that it is no longer the list's header and lets go without a
  // further call.
  m_header = header;
  if (old) old->AttachList(nullptr);
  if (header) header->AttachList(this);
}

void CUI_Listview::OnHeaderEvent(long kind, long column) {
  // A callback takes over completely: the list then sorts nothing on its own.
  if (m_callbacks.header) {
    m_callbacks.header(kind, column, m_callbacks.userData);
    return;
  }
  // Without a callback the list sorts itself: a click on the sorted column
  // flips the direction, on another sorts ascending by it.
  if (kind != kLV_HeaderClick || column < 1 || column > CountColumns()) return;
  const long c = column - 1;
  // Clicks on header column 2 give c = 1 with direction 0, then 1, then 0 again.
  SetSorted(c, c == m_sortColumn ? !m_sortDirection : 0);
}

// ---- selection ----

void CUI_Listview::selectionChanged(long firstRow, long lastRow) {
  (void)firstRow, (void)lastRow;
  DoRefresh();
  BroadcastSelectionChanged();
}

void CUI_Listview::BroadcastSelectionChanged() { BroadcastMessage(kLV_MsgKindSelection, kLV_MsgSelectionChanged); }

void CUI_Listview::SelectOne(long row) {
  if (row < 0 || row >= m_rowCount) return;
  m_selection.SelectOne(row);
  MakeVisible(row);
  selectionChanged(row, row);
}

void CUI_Listview::SetSelectItem(long row, bool on) {
  // A row already in the wanted state causes no broadcast. A single-selection list drops its old
  // row before it takes the new one.
  if (row < 0 || row >= m_rowCount || m_selection.IsSelected(row) == on) return;
  if (on && !m_multiple) m_selection.Clear();
  m_selection.SetSelected(row, on);
  selectionChanged(row, row);
}

std::vector<long> CUI_Listview::GetSelectedRows() const {
  std::vector<long> rows;
  for (long r = m_selection.GetNextSelect(-1); r >= 0; r = m_selection.GetNextSelect(r)) rows.push_back(r);
  return rows;
}

void CUI_Listview::DeselectAll() {
  if (m_selection.IsEmpty()) return;
  m_selection.Clear();
  selectionChanged(0, m_rowCount - 1);
}

void CUI_Listview::ExternalFastSelectAll() {
  if (!m_multiple || m_rowCount == 0) return;
  m_selection.SelectAll();
  selectionChanged(0, m_rowCount - 1);
}

// ---- geometry ----

long CUI_Listview::contentWidth() const {
  return std::max(1L, m_frame.Width() - (m_barShown ? GetSystemMetrics(SM_CXVSCROLL) : 0));
}

void CUI_Listview::updateImageSize() {
  // The bar shows once the rows or cells at the whole width are taller than
  // the frame; the narrower width may take more lines, never fewer.
  auto imageHeight = [this] {
    if (m_viewMode == kLV_ViewRows) return static_cast<int64_t>(m_rowCount) * m_rowHeight;
    // Rounded up: 10 rows at 4 to a line take (10 + 3) / 4 = 3 lines.
    const int64_t lines = (m_rowCount + GetCellsPerLine() - 1) / GetCellsPerLine();
    return lines * GetCellSize().height;
  };
  // Cleared first because contentWidth subtracts the bar when this is set, and the test below must
  // use the whole width. The height is worked out again afterwards with the final value, as the
  // bar can leave fewer cells to a line.
  m_barShown = false;
  m_barShown = imageHeight() > m_frame.Height() && m_frame.Width() > 2 * GetSystemMetrics(SM_CXVSCROLL);
  const long bar = m_barShown ? GetSystemMetrics(SM_CXVSCROLL) : 0;
  // The bar covers part of the frame, so its width is added to let the last column scroll out from
  // under it.
  if (m_viewMode == kLV_ViewRows)
    SetImageSizeLarge(std::max<int64_t>(GetColumnLeft(CountColumns()) + bar, m_frame.Width()), imageHeight());
  else
    SetImageSizeLarge(m_frame.Width(), imageHeight());
  updateScrollBar();
}

HWND CUI_Listview::GetScrollBarWindow() const { return m_bar ? m_bar->GetPlatformWindow() : nullptr; }

void CUI_Listview::updateScrollBar() {
  // Made on first need, and not before the list has a window to hold it; later calls try again if
  // this failed.
  if (!m_bar && m_barShown && GetPortWindow()) {
    m_bar = new (std::nothrow) CUI_ListviewScrollBar(this);
    if (m_bar && !m_bar->CreatePaneChildWindow(WS_VSCROLL)) {
      DeleteSubPane(m_bar);
      m_bar = nullptr;
    }
  }
  HWND hwnd = GetScrollBarWindow();
  if (!hwnd) return;
  // The bar's window shows with the list (a hidden list leaves no bar behind).
  const bool show = m_barShown && IsVisible();
  if ((IsWindowVisible(hwnd) != FALSE) != show) ShowWindow(hwnd, show ? SW_SHOWNA : SW_HIDE);
  if (!m_barShown) return;
  // Where the list's frame ends, whatever its scrolling.
  const long width = GetSystemMetrics(SM_CXVSCROLL);
  // The bar is a pane of the list and scrolls with it; adding the scrolled amount cancels that and
  // keeps it at the right edge.
  const CP_Point at = GetScrolledAmt();
  m_bar->ResizeFrameTo(width, m_frame.Height(), false);
  m_bar->DoMove(at.h + m_frame.Width() - width, at.v, false);
  // Positions in pixels of the image, 32 bits wide; the thumb's from SIF_TRACKPOS.
  SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                  static_cast<int>(std::min<int64_t>(GetImageHeightLarge(), INT32_MAX) - 1),
                  static_cast<UINT>(std::max(0L, m_frame.Height())), static_cast<int>(at.v), 0};
  // The range ends at the height minus 1 and the page is the frame's height, so Windows stops the
  // thumb at the last full page: height 1000 and frame 300 give 0..999 and a greatest position of
  // 700.
  SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  ShowScrollBar(hwnd, SB_VERT, TRUE);
}

void CUI_Listview::ShowSelf() { updateScrollBar(); }

void CUI_Listview::HideSelf() { updateScrollBar(); }

void CUI_Listview::OnScrollBar(int code) {
  const long line = m_viewMode == kLV_ViewRows ? m_rowHeight : GetCellSize().height;
  // A page step keeps one line of the old view, and is at least one line.
  const long page = std::max(line, m_frame.Height() - line);
  const long v = GetScrolledAmt().v;
  long to = v;
  switch (code) {
    case SB_LINEUP: to = v - line; break;
    case SB_LINEDOWN: to = v + line; break;
    case SB_PAGEUP: to = v - page; break;
    case SB_PAGEDOWN: to = v + page; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = static_cast<long>(std::min<int64_t>(GetImageHeightLarge(), INT32_MAX)); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // The message carries 16 bits of position; the tracking position has all 32, which images
      // taller than 65535 pixels need.
      info.fMask = SIF_TRACKPOS;
      if (HWND hwnd = GetScrollBarWindow(); hwnd && GetScrollInfo(hwnd, SB_VERT, &info)) to = info.nTrackPos;
      break;
    }
    default: return;
  }
  ScrollViewToLong(GetScrolledAmt().h, to);
}

void CUI_Listview::OnSetSize(const CP_Size& size) {
  (void)size;
  updateImageSize();
}

void CUI_Listview::ScrollViewSelf(int64_t dh, int64_t dv) {
  (void)dv;
  if (m_header && dh) m_header->SetHorizontalOffset(GetScrolledAmt().h);
  // A scroll moves the bar's pane with the content, so it has to be put back at the edge.
  updateScrollBar();
}

long CUI_Listview::rowTop(long row) const { return row * m_rowHeight; }

long CUI_Listview::HitTest(const CP_Point& local, long* column) const {
  if (column) *column = -1;
  if (local.v < 0 || local.h < 0) return -1;
  if (m_viewMode == kLV_ViewRows) {
    const long row = local.v / m_rowHeight;
    if (row >= m_rowCount) return -1;
    if (column) {
      long left = 0;
      for (long c = 0; c < CountColumns(); ++c) {
        // A point right of the last column still hits the row, with column -1.
        if (local.h >= left && local.h < left + m_columns[c].width) *column = c;
        left += m_columns[c].width;
      }
    }
    return row;
  }
  const CP_Size cell = GetCellSize();
  const long perLine = GetCellsPerLine();
  const long h = local.h / cell.width;
  if (h >= perLine) return -1;
  const long row = (local.v / cell.height) * perLine + h;
  return row < m_rowCount ? row : -1;
}

CP_Rect CUI_Listview::GetItemRect(long row) const {
  if (row < 0 || row >= m_rowCount) return {};
  if (m_viewMode == kLV_ViewRows)
    return {rowTop(row), 0, rowTop(row) + m_rowHeight, std::max(GetColumnLeft(CountColumns()), m_frame.Width())};
  const CP_Size cell = GetCellSize();
  const long perLine = GetCellsPerLine();
  const CP_Point topLeft((row % perLine) * cell.width, (row / perLine) * cell.height);
  return CP_Rect(topLeft, cell);
}

CP_Rect CUI_Listview::GetCellRect(long row, long column) const {
  CP_Rect r = GetItemRect(row);
  if (m_viewMode != kLV_ViewRows || column < 0 || column >= CountColumns()) return r;
  r.left = GetColumnLeft(column);
  r.right = r.left + m_columns[column].width;
  return r;
}

long CUI_Listview::GetFirstVisibleRow() const {
  const long v = GetScrolledAmt().v;
  if (m_viewMode == kLV_ViewRows) return std::min(m_rowCount, v / m_rowHeight);
  // In thumbnails this is the first row of the topmost line, even when that line is partly
  // scrolled out.
  return std::min(m_rowCount, (v / GetCellSize().height) * GetCellsPerLine());
}

long CUI_Listview::GetVisibleRowCount() const {
  // Rounded up, so a row cut off at the bottom counts: a frame of 100 with rows of 18 gives (100 +
  // 17) / 18 = 6.
  if (m_viewMode == kLV_ViewRows) return (m_frame.Height() + m_rowHeight - 1) / m_rowHeight;
  return ((m_frame.Height() + GetCellSize().height - 1) / GetCellSize().height) * GetCellsPerLine();
}

bool CUI_Listview::OnMouseWheel(long delta, bool horizontal, unsigned keys) {
  (void)keys;
  // The user's lines a notch: rows, or lines of thumbnail cells; sideways, a
  // row's height per line.
  const long lineHeight = m_viewMode == kLV_ViewRows ? m_rowHeight : GetCellSize().height;
  const long page = std::max(1L, m_frame.Height() / std::max(1L, lineHeight));
  const long lines = usrWheelLines(static_cast<int>(horizontal ? -delta : delta), m_wheelCarry, static_cast<int>(page));
  if (horizontal) ScrollViewByLong(lines * m_rowHeight, 0);
  else ScrollViewByLong(0, lines * lineHeight);
  return true;
}

CP_Point CUI_Listview::GetKeyboardContextPoint() {
  // Under the focus row when it is in view.
  const long focus = m_selection.GetFocus();
  if (focus >= 0 && focus < m_rowCount) {
    const CP_Rect item = GetItemRect(focus);
    const CP_Rect shown = CalcLocalFrameRect();
    // The point is held inside the part in view, so a menu for a half hidden row still opens
    // within the list.
    if (item.bottom > shown.top && item.top < shown.bottom)
      return PortToGlobal(LocalToPort(CP_Point(std::max(item.left, shown.left) + 8, std::min(item.bottom, shown.bottom))));
  }
  return CP_View::GetKeyboardContextPoint();
}

void CUI_Listview::VScrollTo(long row) {
  row = std::clamp(row, 0L, std::max(0L, m_rowCount - 1));
  ScrollViewToLong(GetScrolledAmt().h, GetItemRect(row).top);
}

void CUI_Listview::MakeVisible(long row) {
  if (row < 0 || row >= m_rowCount) return;
  const CP_Rect item = GetItemRect(row);
  const long top = GetScrolledAmt().v;
  // Scrolls by the least that brings the row in: in a frame of 100 at scroll 0, row 9 with height
  // 18 ends at 180, so the list scrolls to 80.
  if (item.top < top) ScrollViewToLong(GetScrolledAmt().h, item.top);
  else if (item.bottom > top + m_frame.Height())
    ScrollViewToLong(GetScrolledAmt().h, item.bottom - m_frame.Height());
}

void CUI_Listview::RefreshRow(long row) {
  // Rows outside the list are ignored, so callers may pass -1 for no row, as TrackDropTargetItem
  // does.
  if (!m_drawingEnabled || row < 0 || row >= m_rowCount || !GetPortWindow()) return;
  CP_Rect r = GetItemRect(row);
  r = r.Intersection(CalcLocalFrameRect());
  if (r.IsEmpty()) return;
  const CP_Point o = GetPortOrigin();
  r.Offset(o.h, o.v);
  InvalPortRect(r);
}

// ---- drawing ----

void CUI_Listview::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas || !m_drawingEnabled) return;
  const CP_Rect visible = CalcLocalFrameRect();
  canvas->FillRect(visible, GetBackgroundColor());
  if (m_rowCount == 0) return;
  m_font.UseInCanvas(canvas);
  if (m_viewMode == kLV_ViewRows) {
    const long first = std::max(0L, visible.top / m_rowHeight);
    // The bottom edge is outside the frame, hence the - 1: with 40..140 in view and rows of 20,
    // rows 2 to 6 are drawn, not 7.
    const long last = std::min(m_rowCount - 1, (visible.bottom - 1) / m_rowHeight);
    for (long r = first; r <= last; ++r) drawRow(r);
  } else {
    const CP_Size cell = GetCellSize();
    const long perLine = GetCellsPerLine();
    const long first = std::max(0L, visible.top / cell.height) * perLine;
    const long last = std::min(m_rowCount - 1, ((visible.bottom - 1) / cell.height + 1) * perLine - 1);
    for (long r = first; r <= last; ++r) drawCell(r);
  }
}

void CUI_Listview::drawRow(long row) {
  CP_Canvas* canvas = GetCanvas();
  const bool selected = m_drawSelected && m_selection.IsSelected(row);
  const CP_Rect rowRect = GetItemRect(row);
  if (selected) canvas->FillRect(rowRect, GetSelectionColor());
  if (row == m_dropRow) canvas->FrameRect(rowRect, CP_RGB_BLACK);
  const bool italic = IsItalic(row);
  if (italic) m_italicFont.UseInCanvas(canvas);
  for (long c = 0; c < CountColumns(); ++c) DrawSingleField(row, c, GetCellRect(row, c), selected);
  if (italic) m_font.UseInCanvas(canvas);
}

void CUI_Listview::DrawSingleField(long row, long column, const CP_Rect& r, bool selected) {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CXString text;
  CUI_LV_ItemInfo info;
  if (!cellText(row, column, text, info) || text.isEmpty()) return;
  CP_Rect inner = r;
  inner.Inset(m_cellMargin[kLV_ViewRows], 0);
  if (inner.IsEmpty()) return;
  canvas->SetForegroundColor(selected ? CP_RGB_WHITE : m_textColor);
  if (info.ownFont) info.font.UseInCanvas(canvas);
  const long alignment = info.alignment >= 0 ? info.alignment : m_columns[column].alignment;
  CP_ImgShape_Text::DrawTrunc(canvas, text, inner, alignment, kCP_TextVCenter);
  // Later fields of the row rely on the font set by drawRow, so a cell's own font is undone here.
  if (info.ownFont) (IsItalic(row) ? m_italicFont : m_font).UseInCanvas(canvas);
}

bool CUI_Listview::RenderImage(IPixmap* picture, const CP_Rect& r, CP_Canvas* canvas, long scale, long factor,
                               long draw) {
  LONG depth = 0, width = 0, height = 0;
  const uint32_t* pixels = nullptr;
  if (!picture || FAILED(picture->GetInfo(&depth, &width, &height)) || width <= 0 || height <= 0 ||
      FAILED(picture->GetNativePixels(&pixels)) || !pixels)
    return false;
  // With `draw` 0 the call just tells whether the picture has usable pixels.
  if (!draw) return true;
  if (!canvas) return false;
  CUI_Picture image;
  if (!image.initialize(pixels, CP_Size(width, height))) return false;
  const long times = std::max(1L, scale) * std::max(1L, factor);
  CP_Rect target = r;
  // Grows from the top left corner: a 10 by 10 rectangle with scale 2 and factor 3 becomes 60 by
  // 60.
  if (times > 1) target.bottom = target.top + (r.bottom - r.top) * times, target.right = target.left + (r.right - r.left) * times;
  image.Draw(canvas, target);
  return true;
}

bool CUI_Listview::RenderImage(long row, const CP_Rect& cell, bool selected) {
  if (!m_callbacks.thumbnail || row < 0 || row >= m_rowCount) return false;
  CP_Rect r = cell;
  return m_callbacks.thumbnail(row, r, selected ? 1 : 0, 1, m_callbacks.userData) != 0;
}

void CUI_Listview::drawCell(long row) {
  CP_Canvas* canvas = GetCanvas();
  const bool selected = m_drawSelected && m_selection.IsSelected(row);
  const CP_Rect cell = GetItemRect(row);
  if (selected) canvas->FillRect(cell, GetSelectionColor());
  CP_Rect picture = cell;
  // The cell is a square with the text strip below, so the picture part is as high as the cell is
  // wide.
  picture.bottom = picture.top + cell.Width();
  picture.Inset(m_cellMargin[m_viewMode], m_cellMargin[m_viewMode]);
  if (m_cellFrames[m_viewMode]) {
    canvas->FrameRect(picture, CP_RGB_GRAY_4_COLOR);
    picture.Inset(2, 2);
  }
  if (!RenderImage(row, picture, selected)) {
    // Without a thumbnail the cell shows its first column's text below an empty frame.
    CP_Rect label(picture.bottom, cell.left, cell.bottom, cell.right);
    label.Inset(2, 0);
    CXString text;
    CUI_LV_ItemInfo info;
    if (cellText(row, 0, text, info) && !label.IsEmpty()) {
      canvas->SetForegroundColor(selected ? CP_RGB_WHITE : m_textColor);
      CP_ImgShape_Text::DrawTrunc(canvas, text, label, kCP_AlignCenter, kCP_TextVCenter);
    }
  }
  // Drawn last, so a thumbnail does not cover the drop mark.
  if (row == m_dropRow) canvas->FrameRect(cell, CP_RGB_BLACK);
}

// ---- input ----

void CUI_Listview::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  // The press's own place (the cursor may have moved on since).
  const CP_Point global = PortToGlobal(LocalToPort(local));
  // For mouse messages wParam holds the MK_ flags; without a message the press counts as
  // unmodified.
  const unsigned modifiers = event && event->HasMessage() ? static_cast<unsigned>(event->GetMessage().wParam) : 0;
  HandleMouseDown(local, modifiers, global, true);
}

void CUI_Listview::HandleMouseDown(const CP_Point& local, unsigned modifiers, const CP_Point& global, bool mayDrag) {
  const long row = HitTest(local);
  const bool shift = modifiers & MK_SHIFT, control = modifiers & MK_CONTROL;
  if (row < 0) {
    if (!shift && !control) DeselectAll();
    return;
  }
  // A press on a selected row keeps the selection for a drag; it narrows to the
  // row only when the button goes up without one.
  const bool pressOnSelected = !shift && !control && m_selection.IsSelected(row);
  if (!pressOnSelected) {
    // Control and Shift matter in a multiple-selection list; in a single one both select the row
    // like a plain press.
    if (m_multiple && control) m_selection.Toggle(row);
    else if (m_multiple && shift) m_selection.ExtendTo(row);
    else m_selection.SelectOne(row);
    RefreshRow(row);
    selectionChanged(row, row);
  }
  if (!mayDrag) return;
  // Control may just have taken the row out of the selection, and then there is nothing to drag.
  if (!m_dragSource || !m_selection.IsSelected(row)) {
    if (pressOnSelected) SelectOne(row);
    return;
  }
  // The press becomes a drag once the mouse moves away with the button down.
  struct DragStart : CP_MouseTracker {
    CP_Point from;
    bool dragged = false;
    void OnTrackMove(const CP_Point& g) override {
      // Movement of more than 4 pixels along either axis is a drag; exactly 4 is still a click.
      if (std::abs(g.h - from.h) > kDragThreshold || std::abs(g.v - from.v) > kDragThreshold) {
        dragged = true;
        StopTracking();
      }
    }
  } tracker;
  tracker.from = global;
  tracker.Track(global);
  if (tracker.dragged) {
    DoDrag(global);
  } else if (pressOnSelected && m_selection.CountSelected() > 1) {
    SelectOne(row);
  }
}

void CUI_Listview::OnDoubleClick(const CP_Point& local, CP_Event* event) {
  (void)event;
  const long row = HitTest(local);
  if (row < 0) return;
  if (!m_selection.IsSelected(row)) SelectOne(row);
  BroadcastMessage(kLV_MsgKindOpen, kLV_MsgDoubleClick, reinterpret_cast<void*>(static_cast<intptr_t>(row)));
}

void CUI_Listview::moveFocus(long row, unsigned modifiers) {
  if (m_rowCount == 0) return;
  // Steps past either end stop at the first or last row, so callers need not check: with 12 rows,
  // 10 + 4 gives 11.
  row = std::clamp(row, 0L, m_rowCount - 1);
  if (m_multiple && (modifiers & MK_SHIFT)) m_selection.ExtendTo(row);
  else m_selection.SelectOne(row);
  MakeVisible(row);
  selectionChanged(row, row);
}

bool CUI_Listview::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  const unsigned modifiers = (key & kCP_ShiftKey ? MK_SHIFT : 0) | (key & kCP_ControlKey ? MK_CONTROL : 0);
  const long focus = m_selection.GetFocus();
  const long perLine = m_viewMode == kLV_ViewRows ? 1 : GetCellsPerLine();
  // A page step keeps one line of overlap: 6 rows in view move the focus by 5.
  const long page = std::max(1L, GetVisibleRowCount() - perLine);
  if (key & kCP_CharacterKey) {
    // Control with A can arrive as the letter or as control code 1.
    if ((key & kCP_ControlKey) && (code == 'a' || code == 'A' || code == 1)) {
      ExternalFastSelectAll();
      return true;
    }
    return CP_M_Commander::OnKeyDown(key, event);
  }
  switch (code) {
    case kCP_KeyUp: moveFocus(focus < 0 ? 0 : focus - perLine, modifiers); return true;
    case kCP_KeyDown: moveFocus(focus < 0 ? 0 : focus + perLine, modifiers); return true;
    // With one row to a line, Left and Right go on to the commander.
    case kCP_KeyLeft: if (perLine > 1) { moveFocus(focus - 1, modifiers); return true; } break;
    case kCP_KeyRight: if (perLine > 1) { moveFocus(focus + 1, modifiers); return true; } break;
    case kCP_KeyHome: moveFocus(0, modifiers); return true;
    case kCP_KeyEnd: moveFocus(m_rowCount - 1, modifiers); return true;
    case kCP_KeyPageUp: moveFocus(std::max(0L, focus) - page, modifiers); return true;
    case kCP_KeyPageDown: moveFocus(std::max(0L, focus) + page, modifiers); return true;
    default: break;
  }
  return CP_M_Commander::OnKeyDown(key, event);
}

// ---- drag and drop ----

void CUI_Listview::OnAddDragData(CP_DragData& data) { data.AddLong(lvRowsDragFormat(), GetSelectedRows()); }

void CUI_Listview::TrackDropTargetItem(long row) {
  if (row == m_dropRow) return;
  const long old = m_dropRow;
  // Set before the refreshes, so both the old and the new row are redrawn with the right mark;
  // clearing passes -1, which RefreshRow skips.
  m_dropRow = row;
  RefreshRow(old);
  RefreshRow(row);
}

long CUI_Listview::OnDragEnter(CDropTarget& drop, const CP_Point& local) { return OnDragOver(drop, local); }

long CUI_Listview::OnDragOver(CDropTarget& drop, const CP_Point& local) {
  (void)drop;
  TrackDropTargetItem(HitTest(local));
  return kCP_DropCopy;
}

void CUI_Listview::OnDragLeave(CDropTarget& drop) {
  (void)drop;
  TrackDropTargetItem(-1);
}

long CUI_Listview::OnDrop(CDropTarget& drop, const CP_Point& local) {
  // The mark is taken off first, because the callback may change the rows.
  TrackDropTargetItem(-1);
  return ItemWasDropped(HitTest(local), drop);
}

long CUI_Listview::ItemWasDropped(long row, CDropTarget& drop) {
  if (!m_callbacks.drop) return kCP_DropNone;
  // A drop on a place without a row passes -1 to the callback.
  return m_callbacks.drop(row, drop, m_callbacks.userData);
}
