/*
 * Draws a row of column titles and turns mouse presses into clicks or divider drags. HitColumn
 * makes that choice, and resizeColumn stores each new width and broadcasts it. The base class
 * keeps its own columns; CUI_WindowListHeader overrides the column accessors so that the bound
 * list holds them and a resize changes the list itself. Indexes count from 0 in those accessors,
 * while column numbers in clicks, broadcasts and the underline count from 1, with 0 for none. The
 * header and the list point at each other, and whichever is destroyed first detaches.
 */
#include "platform/orvik/widgets/wdg_list_header.h"

#include <algorithm>

#include "platform/orvik/widgets/wdg_listview.h"
#include "platform/orvik/widgets/wdg_mouse_tracker.h"

namespace {
constexpr long kDividerSlop = 3;  // pixels either side of a divider that grab it
constexpr long kMinColumnWidth = 8;
}  // namespace

CP_WindowListHeader::CP_WindowListHeader(CP_Pane* superView, const CP_Rect& frame, long paneID)
    : CP_Pane(superView, frame, paneID) {
  SetBackgroundColor(CP_RGB_GRAY_2_COLOR);
}

CP_WindowListHeader::Column CP_WindowListHeader::GetHeaderColumn(long index) const {
  return index >= 0 && index < static_cast<long>(m_columns.size()) ? m_columns[index] : Column{};
}

void CP_WindowListHeader::SetHeaderColumnWidth(long index, long width) {
  if (index >= 0 && index < static_cast<long>(m_columns.size())) m_columns[index].width = width;
}

void CP_WindowListHeader::SetColumns(const std::vector<Column>& columns) {
  m_columns = columns;
  DoRefresh();
}

void CP_WindowListHeader::SetColumnSortable(long column1, bool on) {
  m_notSortable.erase(std::remove(m_notSortable.begin(), m_notSortable.end(), column1), m_notSortable.end());
  if (!on) m_notSortable.push_back(column1);
}

bool CP_WindowListHeader::IsColumnSortable(long column1) const {
  if (column1 < 1 || column1 > CountHeaderColumns()) return false;
  // A column must pass both tests. The list's header reports its columns as sortable, so there
  // m_notSortable decides.
  return GetHeaderColumn(column1 - 1).sortable &&
         std::find(m_notSortable.begin(), m_notSortable.end(), column1) == m_notSortable.end();
}

void CP_WindowListHeader::SetUnderlinedColumn(long column1) {
  if (column1 == m_underlined) return;
  m_underlined = column1;
  DoRefresh();
}

void CP_WindowListHeader::SetHorizontalOffset(long offset) {
  if (offset == m_offset) return;
  m_offset = offset;
  DoRefresh();
}

long CP_WindowListHeader::HitColumn(const CP_Point& local, bool* divider) const {
  if (divider) *divider = false;
  long left = -m_offset;
  for (long i = 0; i < CountHeaderColumns(); ++i) {
    const long right = left + GetHeaderColumn(i).width;
    // The divider is tested before the column's body, so it also claims the first pixels of the
    // next column: with widths 100 and 50, a point at 102 is column 1's divider, and 104 is column
    // 2.
    if (std::abs(local.h - right) <= kDividerSlop) {
      if (divider) *divider = true;
      return i + 1;
    }
    if (local.h >= left && local.h < right) return i + 1;
    left = right;
  }
  return 0;
}

void CP_WindowListHeader::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect all = CalcLocalFrameRect();
  canvas->FillRect(all, GetBackgroundColor());
  Use_SmallSystem_CP_Font(canvas);
  const bool enabled = IsEnabled();
  long left = -m_offset;
  for (long i = 0; i < CountHeaderColumns(); ++i) {
    const Column c = GetHeaderColumn(i);
    CP_Rect r(all.top, left, all.bottom, left + c.width);
    left = r.right;
    if (r.right < all.left || r.left > all.right) continue;
    canvas->DrawLine({r.right - 1, r.top}, {r.right - 1, r.bottom - 1});
    CP_Rect text = r;
    text.Inset(4, 1);
    canvas->SetForegroundColor(enabled ? CP_RGB_BLACK : CP_RGB_GRAY_5_COLOR);
    CP_ImgShape_Text::DrawTrunc(canvas, c.title, text, c.alignment, kCP_TextVCenter);
    if (i + 1 == m_underlined) canvas->FillRect(CP_Rect(r.bottom - 2, r.left + 2, r.bottom, r.right - 3), CP_RGB_BLUE);
  }
  canvas->SetForegroundColor(CP_RGB_GRAY_5_COLOR);
  canvas->DrawLine({all.left, all.bottom - 1}, {all.right, all.bottom - 1});
}

void CP_WindowListHeader::resizeColumn(long column1, long startWidth, long dh, bool live) {
  // The width is taken from the drag's start, not from the last move, so moves do not add up; a
  // start of 100 and a dh of -150 ask for 8. It is stored before the broadcast, so listeners can
  // read it.
  SetHeaderColumnWidth(column1 - 1, std::max(kMinColumnWidth, startWidth + dh));
  BroadcastMessage(0, live ? kLH_MsgColumnResizing : kLH_MsgColumnResized,
                   reinterpret_cast<void*>(static_cast<intptr_t>(column1)));
  DoRefresh();
}

void CP_WindowListHeader::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  if (!IsEnabled()) return;
  bool onDivider = false;
  const long column1 = HitColumn(local, &onDivider);
  if (column1 == 0) return;
  if (!onDivider) {
    OnColumnClicked(column1);
    return;
  }
  // Dragging a divider resizes the column to its left.
  (void)event;  // the event's place is where the cursor is now, not where it went down
  const CP_Point start = PortToGlobal(LocalToPort(local));
  const long startWidth = GetHeaderColumn(column1 - 1).width;
  CP_FunctionTracker tracker(
      [&](const CP_Point& g) {
        if (m_live) resizeColumn(column1, startWidth, g.h - start.h, true);
      },
      [&](const CP_Point& g, bool cancelled) {
        // A cancelled drag passes 0 and so returns to the starting width, and listeners get the
        // final message either way.
        resizeColumn(column1, startWidth, cancelled ? 0 : g.h - start.h, false);
      });
  tracker.Track(start);
}

void CP_WindowListHeader::OnDoubleClick(const CP_Point& local, CP_Event* event) {
  (void)event;
  bool onDivider = false;
  const long column1 = HitColumn(local, &onDivider);
  if (column1 && onDivider && IsEnabled()) OnDividerDoubleClicked(column1);
  else if (column1) HandleClickSelf(local, nullptr);
}

void CP_WindowListHeader::OnColumnClicked(long column1) {
  BroadcastMessage(0, kLH_MsgColumnClicked, reinterpret_cast<void*>(static_cast<intptr_t>(column1)));
}

// ---- the list's header ----

CUI_WindowListHeader::~CUI_WindowListHeader() {
  if (m_list) m_list->AttachHeader(nullptr);
}

void CUI_WindowListHeader::AttachList(CUI_Listview* list) {
  if (m_list == list) return;
  CUI_Listview* old = m_list;
  // Set before the lists are told, because AttachHeader calls back into this method; when the list
  // is already the bound one, that call returns at the first test.
  m_list = list;
  if (old && old->GetHeader() == this) old->AttachHeader(nullptr);
  if (list) {
    list->AttachHeader(this);
    // The list's sort column counts from 0 with -1 for none, so adding 1 gives the header's
    // numbering.
    SetUnderlinedColumn(list->GetSortColumn() + 1);
  }
  DoRefresh();
}

long CUI_WindowListHeader::CountHeaderColumns() const { return m_list ? m_list->CountColumns() : 0; }

CP_WindowListHeader::Column CUI_WindowListHeader::GetHeaderColumn(long index) const {
  CUI_LV_Column c;
  if (!m_list || !m_list->GetColumnInfo(index, c)) return {};
  return {c.title, c.width, c.alignment, true};
}

void CUI_WindowListHeader::SetHeaderColumnWidth(long index, long width) {
  // The list may hold the width to the column's own minimum, above the drag's floor.
  if (m_list) m_list->SetColumnWidth(index, width);
}

void CUI_WindowListHeader::OnColumnClicked(long column1) {
  CP_WindowListHeader::OnColumnClicked(column1);
  // Listeners hear of a click on an unsortable column too, but the list does not.
  if (m_list && IsColumnSortable(column1)) m_list->OnHeaderEvent(kLV_HeaderClick, column1);
}

void CUI_WindowListHeader::OnDividerDoubleClicked(long column1) {
  BroadcastMessage(0, kLH_MsgDividerDoubleClicked, reinterpret_cast<void*>(static_cast<intptr_t>(column1)));
  if (m_list) m_list->OnHeaderEvent(kLV_HeaderResized, column1);
}
