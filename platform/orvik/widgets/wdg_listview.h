#pragma once
// The framework's list: rows with columns, or thumbnail cells, over virtual
// rows whose contents come from callbacks when they are drawn (a list of any
// length costs nothing until its rows are seen), or over text items the list
// keeps itself (non-virtual). It selects single or extended ranges, sorts by
// its header, and drags its selected rows to other lists.

#include <functional>
#include <vector>

#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/orvik/widgets/wdg_drag.h"
#include "platform/orvik/widgets/wdg_selection.h"

class CUI_WindowListHeader;

// View modes.
enum : long { kLV_ViewRows = 0, kLV_ViewThumbnails = 1, kLV_ViewPaletteThumbnails = 2, kLV_ViewModeCount = 3 };
// Messages the list broadcasts: kind 3 code 512 when the selection changed,
// kind 4 code 513 on a double click (data = the row as intptr_t).
enum : long {
  kLV_MsgKindSelection = 3,
  kLV_MsgSelectionChanged = 512,
  kLV_MsgKindOpen = 4,
  kLV_MsgDoubleClick = 513,
};
// Header event kinds given to the header callback.
enum : long { kLV_HeaderClick = 0, kLV_HeaderResized = 1 };

struct CUI_LV_Column {
  CXString title;
  long width = 100;
  long alignment = kCP_AlignLeft;  // 0 left, 1 centre, 2 right
  long minWidth = -1;              // -1 = none
  long userData = 0;
};

// What the cell-text callback may say about a cell besides its text.
struct CUI_LV_ItemInfo {
  bool ownFont = false;
  CP_Font font;
  long alignment = -1;  // -1 = the column's
};

struct CUI_LV_Item {
  long row = 0;
  long column = 0;
  long data = 0;  // the row's item data
};

// The text of a cell (column from 0). Nonzero = the text is valid.
using CUI_LV_CellTextCallback = long (*)(long row, long column, CUI_LV_Item* item, CXString& text,
                                          CUI_LV_ItemInfo* info, long bypass, void* userData);
// Draws a thumbnail cell on the list's canvas (GetDrawingCanvas); `draw` 0
// only asks whether the row can be drawn. Nonzero = drawn.
using CUI_LV_ThumbnailCallback = long (*)(long row, CP_Rect& cell, long selected, long draw, void* userData);
// A header event (kLV_Header…) for a header column (1 = the list's column 0).
using CUI_LV_HeaderCallback = void (*)(long kind, long column, void* userData);
// Rows dropped on the list: the target row (-1 = none) and the drop.
using CUI_LV_DropCallback = long (*)(long row, CDropTarget& drop, void* userData);

struct CUI_LV_Callbacks {
  CUI_LV_CellTextCallback cellText = nullptr;
  CUI_LV_ThumbnailCallback thumbnail = nullptr;
  CUI_LV_HeaderCallback header = nullptr;
  CUI_LV_DropCallback drop = nullptr;
  void* userData = nullptr;
};

// The format of the rows a list drags: "Orvik List Rows", the 32-bit row
// numbers of the source list.
UINT lvRowsDragFormat();

class CUI_ListviewScrollBar;

class CUI_Listview : public CP_View, public CP_M_Commander, public CP_M_Broadcaster, public CP_M_DragSource,
                     public CP_M_DragTarget {
 public:
  CUI_Listview(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* superCommander, long paneID = 0);
  ~CUI_Listview() override;

  // ---- rows ----
  void SetCallbacks(const CUI_LV_Callbacks& callbacks) { m_callbacks = callbacks; }
  const CUI_LV_Callbacks& GetCallbacks() const { return m_callbacks; }
  // Virtual rows: the count only (contents from the callbacks).
  void SetItemCount(long count);
  long GetItemCount() const { return m_rowCount; }
  // Non-virtual rows: the list keeps text items (and sorts them itself).
  void SetNonVirtual(bool nonVirtual) { m_nonVirtual = nonVirtual; }
  bool IsNonVirtual() const { return m_nonVirtual; }
  // Inserts a row of text at `row` (-1 = at the end); its index.
  long InsertTextItem(long row, const CXString& text, long data = 0);
  bool SetItemText(long row, long column, const CXString& text);
  CXString GetItemText(long row, long column);
  bool SetItemData(long row, long data);
  long GetItemData(long row) const;
  void DeleteItem(long row);
  void DeleteAllItems();

  // ---- columns ----
  long InsertColumn(long index, const CXString& title, long alignment, long width, long minWidth = -1, long userData = 0);
  void DeleteAllColumns();
  long CountColumns() const { return static_cast<long>(m_columns.size()); }
  bool GetColumnInfo(long index, CUI_LV_Column& out) const;
  bool SetColumnWidth(long index, long width);
  // The left edge of a column in the list's image.
  long GetColumnLeft(long index) const;
  // Widens or narrows every column to its widest text among the rows shown.
  void OptimizeSize();

  // ---- looks ----
  void SetViewMode(long mode);
  long GetViewMode() const { return m_viewMode; }
  void SetRowHeight(long height);
  long GetRowHeight() const { return m_rowHeight; }
  void SetThumbnailSize(long mode, long size);
  long GetThumbnailSize(long mode) const;
  void SetThumbnailTextHeight(long height);
  void SetCellMargin(long mode, long margin);
  long GetCellMargin(long mode) const;
  void SetDrawCellFrames(long mode, bool on);
  bool GetDrawCellFrames(long mode) const;
  // The size of a thumbnail cell in the current mode.
  CP_Size GetCellSize() const;
  long GetCellsPerLine() const;
  // Rows drawn in italics (sorted or not; ids are rows).
  void SetItalicIDs(const std::vector<long>& rows);
  bool IsItalic(long row) const;
  void EnableDrawing(bool on);
  bool IsDrawingEnabled() const { return m_drawingEnabled; }
  void Disable_DrawSelectedItems(bool off) { m_drawSelected = !off; }
  void SetFont(const CP_Font& font);
  const CP_Font& GetFont() const { return m_font; }
  // The colour of the text of rows that are not selected (black at first).
  void SetTextColor(const CP_RGBColor& color) { m_textColor = color; }
  const CP_RGBColor& GetTextColor() const { return m_textColor; }

  // ---- sort ----
  // The column sorted by and its direction (0 ascending, 1 descending); the
  // header underlines it. A non-virtual list re-sorts its items.
  void setSortDirection(long direction);
  void SetSorted(long column, long direction);
  long GetSortColumn() const { return m_sortColumn; }
  long GetSortDirection() const { return m_sortDirection; }
  void AttachHeader(CUI_WindowListHeader* header);
  CUI_WindowListHeader* GetHeader() const { return m_header; }
  // Called by the header: a click on header column `column` (1-based).
  void OnHeaderEvent(long kind, long column);

  // ---- selection ----
  void SetMultipleSelection(bool on) { m_multiple = on; }
  bool IsMultipleSelection() const { return m_multiple; }
  void SelectOne(long row);
  void SetSelectItem(long row, bool on);
  bool IsSelected(long row) const { return m_selection.IsSelected(row); }
  long GetNextSelect(long row) const { return m_selection.GetNextSelect(row); }
  long CountSelected() const { return m_selection.CountSelected(); }
  std::vector<long> GetSelectedRows() const;
  void DeselectAll();
  // Selects every row without touching any (one range), then tells listeners.
  void ExternalFastSelectAll();
  long GetFocusItem() const { return m_selection.GetFocus(); }
  const CUI_RowSelection& GetSelection() const { return m_selection; }
  void BroadcastSelectionChanged();

  // ---- geometry ----
  // The row under a point (local, i.e. image coordinates), or -1; `column` gets
  // the column in row mode (-1 outside every column).
  long HitTest(const CP_Point& local, long* column = nullptr) const;
  // The rectangle of a row (row mode) or cell (thumbnails) in local coordinates.
  CP_Rect GetItemRect(long row) const;
  CP_Rect GetCellRect(long row, long column) const;
  // Scrolls so that `row` is at the top (clamped).
  void VScrollTo(long row);
  void MakeVisible(long row);
  long GetFirstVisibleRow() const;
  long GetVisibleRowCount() const;
  void ScrollWindowExLV(long dh, long dv) { ScrollViewBy(dh, dv); }

  // ---- drawing ----
  void OnDrawSelf() override;
  // Draws one cell's text in `r` as the callback gives it.
  void DrawSingleField(long row, long column, const CP_Rect& r, bool selected);
  // Draws a thumbnail cell through the callback.
  bool RenderImage(long row, const CP_Rect& cell, bool selected);
  // Draws a pixmap as large as fits `r` (scaled by scale x factor), its
  // proportions kept, centred; `draw` 0 only asks whether it can be drawn.
  static bool RenderImage(struct IPixmap* picture, const CP_Rect& r, CP_Canvas* canvas, long scale, long factor,
                          long draw);
  CP_Canvas* GetDrawingCanvas() const { return GetCanvas(); }
  void RefreshRow(long row);

  // ---- input ----
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void OnDoubleClick(const CP_Point& local, CP_Event* event) override;
  // A press at `local` with MK_SHIFT / MK_CONTROL bits: selection rules, then
  // a drag of the selection when the mouse moves away with the button down.
  void HandleMouseDown(const CP_Point& local, unsigned modifiers, const CP_Point& global, bool mayDrag);
  bool OnKeyDown(long key, CP_Event* event) override;
  bool OnMouseWheel(long delta, bool horizontal, unsigned keys) override;
  CP_Point GetKeyboardContextPoint() override;

  // ---- drag and drop ----
  void SetDragSource(bool on) { m_dragSource = on; }
  void SetDropDestination(bool on) { SetDestPane(on ? this : nullptr); }
  void OnAddDragData(CP_DragData& data) override;
  CP_Pane* GetDragSourcePane() override { return this; }
  long OnDragEnter(CDropTarget& drop, const CP_Point& local) override;
  long OnDragOver(CDropTarget& drop, const CP_Point& local) override;
  void OnDragLeave(CDropTarget& drop) override;
  long OnDrop(CDropTarget& drop, const CP_Point& local) override;
  // The row a drag hovers (highlighted), -1 = none.
  void TrackDropTargetItem(long row);
  long GetDropTargetItem() const { return m_dropRow; }
  // The drop on `row`: the drop callback.
  virtual long ItemWasDropped(long row, CDropTarget& drop);

  void OnSetSize(const CP_Size& size) override;
  // The header follows the list's horizontal scrolling.
  void ScrollViewSelf(int64_t dh, int64_t dv) override;

  // ---- the vertical scroll bar ----
  // At the right edge while the rows or cells do not fit the height; null
  // while the list is in no window.
  HWND GetScrollBarWindow() const;
  bool IsScrollBarShown() const { return m_barShown; }
  // A scroll-bar action (SB_LINEUP ... SB_THUMBTRACK, SB_TOP, SB_BOTTOM).
  void OnScrollBar(int code);
  void ShowSelf() override;
  void HideSelf() override;

 protected:
  void updateImageSize();
  // The width the rows and cells have: the frame's less a shown scroll bar.
  long contentWidth() const;
  void updateScrollBar();
  long rowTop(long row) const;
  bool cellText(long row, long column, CXString& text, CUI_LV_ItemInfo& info);
  void drawRow(long row);
  void drawCell(long row);
  void selectionChanged(long firstRow, long lastRow);
  void sortItems();
  void moveFocus(long row, unsigned modifiers);

  CUI_LV_Callbacks m_callbacks;
  std::vector<CUI_LV_Column> m_columns;
  CUI_RowSelection m_selection;
  CUI_WindowListHeader* m_header = nullptr;
  long m_rowCount = 0;
  int m_wheelCarry = 0;  // a part wheel notch
  bool m_nonVirtual = false;
  struct TextItem {
    std::vector<CXString> texts;
    long data = 0;
  };
  std::vector<TextItem> m_items;
  CUI_ListviewScrollBar* m_bar = nullptr;
  bool m_barShown = false;
  long m_viewMode = kLV_ViewRows;
  long m_rowHeight = 17;
  long m_thumbSize[kLV_ViewModeCount] = {32, 128, 64};
  long m_cellMargin[kLV_ViewModeCount] = {2, 4, 2};
  bool m_cellFrames[kLV_ViewModeCount] = {false, true, true};
  long m_thumbTextHeight = 16;
  std::vector<long> m_italic;  // sorted
  bool m_drawingEnabled = true;
  bool m_drawSelected = true;
  bool m_multiple = true;
  bool m_dragSource = true;
  long m_sortColumn = -1;
  long m_sortDirection = 0;
  long m_dropRow = -1;
  CP_Font m_font;
  CP_Font m_italicFont;
  CP_RGBColor m_textColor = CP_RGB_BLACK;
};
