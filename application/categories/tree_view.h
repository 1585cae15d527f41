#pragma once
// The scrolling pane that shows a tree model (CTreeBase) as rows: it lays the
// rows out, paints them, scrolls them, turns clicks, rubber-band drags and
// keys into selection and expansion requests on the model, renames in place,
// shows the model's context menus, drags categories out and takes drops, and
// prints its rows for the tree print view.
//
// Broadcasts (sender the view, kind 0): code 0 when the rows were recounted,
// code 3 when the selection changed.

#include <cstdint>

#include "application/categories/tree_base.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/orvik/widgets/wdg_drag.h"

class CP_TextField_SingleLine;
class CUI_Menu;

// Broadcast codes.
enum : long { kTreeMsgRowsCounted = 0, kTreeMsgSelectionChanged = 3 };

// Menu commands the view handles.
enum : long {
  kTreeCmdRowCommand = 14,     // the model's row command (clear)
  kTreeCmdSelectAll = 15,
  kTreeCmdDeselectAll = 55,
  kTreeCmdPageSetup = 45,      // framework default, enabled with a printer
  kTreeCmdPrintSetup = 80,     // framework default, enabled with a printer
  kTreeCmdPreviewSelection = 254,
  kTreeCmdPreviewAll = 255,
  kTreeCmdPrintSelection = 526,
  kTreeCmdPrintAll = 527,
};

// Selections larger than this change and redraw in one model call.
inline constexpr long kTreeBulkRows = 32;

class CTreeView : public CP_View,
                  public CP_M_Commander,
                  public CP_M_Listener,
                  public CP_M_Broadcaster,
                  public CP_M_DragTarget,
                  public CP_M_DragSource,
                  public virtual CP_M_EventHandlerAttachable {
 public:
  CTreeView(CP_Pane* superView, CP_M_Commander* superCommander, const CP_S_PaneInfo& info, long noRenameField = 0);
  ~CTreeView() override;

  void setModel(CTreeBase* model);
  void detachModel();
  CTreeBase* getModel() const { return m_model; }

  long recountRows();
  void updateScrollBars();
  void redrawRow(long row);
  void invalidateRow(long row);
  void broadcastSelectionChanged() { BroadcastMessage(0, kTreeMsgSelectionChanged); }
  void deselectAll(bool broadcast);
  void selectWithModifiers(long row, CP_Event* event, long focusOnly, long noExtend);
  void expandRow(long row, bool refresh);
  void collapseRow(long row, bool refresh);
  // A command's expansion of one row (114, 116): rows that cannot open or are
  // already so are left; with refresh the view recounts and redraws.
  void expandNode(long row, bool refresh);
  void collapseNode(long row, bool refresh);
  bool beginRename(bool force);
  bool endRename(bool retarget, bool commit);
  void setDropRow(long row);
  long getDropRow() const { return m_dropRow; }
  long rowAtPoint(const CP_Point& local);
  void idle();
  // Scrolls so that `row` is visible (as the last visible row when it lay below).
  void scrollToRow(long row);

  // Printing for the tree print view.
  void beginPrinting(CP_Font* font, long rowHeight, const CP_Point& pageOffset, long hScale, long vScale);
  void drawRows(CP_Canvas* canvas, long firstRow, long count);
  void endPrinting();

  // ---- state the owner and the tests read ----
  long getRowCount() const { return m_rowCount; }
  long getFocusRow() const { return m_focusRow; }
  long getAnchorRow() const { return m_anchorRow; }
  void setAnchorRow(long row) { m_anchorRow = row; }
  long getFirstRow() const { return m_firstRow; }
  long getVisibleRows() const { return m_visibleRows; }
  long getRowHeight() const { return m_rowHeight; }
  bool isVerticalBarShown() const { return m_vBar; }
  bool isHorizontalBarShown() const { return m_hBar; }
  CP_TextField_SingleLine* getRenameField() const { return m_renameField; }
  bool isRenaming() const;
  bool hasRenameTimer() const { return m_renameTimer != 0; }
  void setSkipSelectionRedraw(bool on) { m_skipSelectionRedraw = on; }
  void setDrawingSuspended(bool on) { m_drawingSuspended = on; }
  void setOffscreenRequest(bool on) { m_offscreenRequest = on; }
  void setBandEraseRequest(bool on) { m_bandErase = on; }
  void setShrinkAmount(long pixels) { m_shrinkAmount = pixels; }
  void setRenameAllowed(bool on) { m_renameAllowed = on; }
  bool isRenameAllowed() const { return m_renameAllowed; }
  // The rectangles of a row (local coordinates).
  CP_Rect rowRect(long row) const;
  CP_Rect expanderRect(long row, long level) const;
  CP_Rect nameRect(long row, long level, const CXString& name);
  // Fires the delayed rename at once (what the timer does).
  void fireRenameTimer();

  // ---- pane ----
  void OnDoubleClick(const CP_Point& local, CP_Event* event) override;
  long DoContextMenu(const CP_Point& globalPoint) override;
  CP_Point GetKeyboardContextPoint() override;
  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void OnSetSize(const CP_Size& newSize) override;
  bool HandleWinProcMessage(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) override;
  void ScrollViewByLong(int64_t dx, int64_t dyRows, bool refresh = true) override;
  void ScrollViewSelf(int64_t dx, int64_t dyRows) override;
  void ResizeFrameTo(long width, long height, bool refresh = true) override;
  // ---- commander ----
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  void BeTargetSelf() override;
  void StopBeingTargetSelf() override;
  // ---- listener ----
  void ListenForMessage(const CP_Message& message) override;
  // ---- drag target ----
  bool OnCanAcceptDrag(CDropTarget& drop) override;
  long OnDragEnter(CDropTarget& drop, const CP_Point& local) override;
  long OnDragOver(CDropTarget& drop, const CP_Point& local) override;
  void OnDragLeave(CDropTarget& drop) override;
  long OnDrop(CDropTarget& drop, const CP_Point& local) override;
  // ---- drag source ----
  void OnAddDragData(CP_DragData& data) override;
  bool OnQueryGetData(UINT format) override;
  bool OnGetData(UINT format, std::vector<uint8_t>& out) override;
  CP_Pane* GetDragSourcePane() override { return this; }

  // Scrolls by one row while `local` lies in the top or bottom zone.
  void autoScrollAt(const CP_Point& local);
  // The registered category drag format ("Cat6").
  static UINT getTreeDragFormat();

 private:
  struct PaintScope;
  void drawRow(CTreeNode node, const unsigned char* name);
  static bool drawRowCallback(CTreeNode node, long visibleOnly, const unsigned char* name, void* context);
  void drawVisibleRows();
  void clickRow(long row, bool onExpander, CP_Event* event, const CP_Point& local);
  void clickSelectRow(long row, bool onExpander, CP_Event* event);
  void clickEmptyArea(const CP_Point& local, CP_Event* event);
  void selectRangeTo(long row);
  void selectRowByKey(long row, CP_Event* event, bool control, bool shift);
  void afterExpandCollapse(long row);
  bool typeAhead(long key);
  void updateMenusAfterSelection(long countBefore);
  void redrawSelectedRows();
  long rowArea(CP_Rect* area) const;
  long levelOf(long row);
  CP_Rect localBounds() const;
  void startRenameTimer();
  void killRenameTimer();

  // Field order follows the view's record.
  long m_rowCount = 0;
  long m_focusRow = -1;
  long m_dropRow = -1;
  bool m_fileListGiven = false;  // the file list was read during this drag
  bool m_bandErase = false;
  long m_shrinkAmount = 0;
  bool m_scrollBarsChanged = false;
  bool m_offscreenRequest = false;
  CTreeBase* m_model = nullptr;
  long m_firstRow = 0;
  int m_wheelCarry = 0;  // a part wheel notch
  long m_visibleRows = 0;
  bool m_vBar = false;
  bool m_hBar = false;
  long m_rowHeight = 16;
  long m_textHeight = 12;
  long m_anchorRow = -1;
  long m_collapseLevel = 0;
  long m_hOffset = 0;
  long m_hOverflow = 0;
  long m_contentWidth = 0;
  long m_rowAreaWidth = 0;
  bool m_skipSelectionRedraw = false;
  bool m_active = false;
  bool m_inNonClientTracking = false;
  bool m_scrolled = false;
  CP_Point m_bandStart;
  long m_bandStartRow = -1;
  long m_bandCurrentRow = -1;
  bool m_bandChanged = false;
  CXString m_typed;
  CXString m_typeBest;
  long m_typeMatch = -1;
  CP_RGBColor m_background = CP_RGB_WHITE;
  CP_TextField_SingleLine* m_renameField = nullptr;
  long m_noRenameField = 0;
  bool m_renameAllowed = true;
  bool m_printing = false;
  long m_firstPrintedRow = 0;
  CP_Font* m_printFont = nullptr;
  CP_Point m_pageOffset;
  long m_vScale = 1;
  long m_hScale = 1;
  long m_savedRowHeight = 0;
  long m_savedTextHeight = 0;
  CUI_Menu* m_emptyMenu = nullptr;
  CUI_Menu* m_selectionMenu = nullptr;
  bool m_suppressNextClick = false;
  bool m_doubleClicked = false;
  bool m_drawingSuspended = false;
  bool m_hasDrawn = false;
  bool m_refreshPending = false;
  const CP_Rect* m_updateRect = nullptr;
  UINT_PTR m_renameTimer = 0;
  CP_Font m_font;
  CP_Canvas* m_drawCanvas = nullptr;  // the canvas of the paint or print in progress
};

// Set when the left button went up during a tree drag (the model clears it
// when a drag begins).
extern bool gTreeDragDropped;
// Copies the registered "Cat6" format into the drag-source table (start-up).
void setTreeDragFormat();
