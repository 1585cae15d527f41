#pragma once
// The header above a list's rows: one button per column, with its title, the
// sorted column underlined, and dividers that resize the columns. A click on a
// column tells the list (and the header's listeners).

#include <vector>

#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_events.h"
#include "platform/orvik/ui/ui_pane.h"
#include "platform/orvik/xstring.h"

class CUI_Listview;

// What the header broadcasts (code; data = the 1-based header column).
enum : long {
  kLH_MsgColumnClicked = 117,
  kLH_MsgColumnResizing = 118,
  kLH_MsgColumnResized = 119,
  kLH_MsgDividerDoubleClicked = 121,
};

// A header over columns of its own.
class CP_WindowListHeader : public CP_Pane, public CP_M_Broadcaster {
 public:
  CP_WindowListHeader(CP_Pane* superView, const CP_Rect& frame, long paneID = 0);

  struct Column {
    CXString title;
    long width = 100;
    long alignment = 0;
    bool sortable = true;
  };
  virtual long CountHeaderColumns() const { return static_cast<long>(m_columns.size()); }
  virtual Column GetHeaderColumn(long index) const;  // from 0
  virtual void SetHeaderColumnWidth(long index, long width);
  void SetColumns(const std::vector<Column>& columns);
  void SetColumnSortable(long column1, bool on);  // 1-based
  bool IsColumnSortable(long column1) const;

  // The column shown as sorted (1-based; 0 = none).
  void SetUnderlinedColumn(long column1);
  long GetUnderlinedColumn() const { return m_underlined; }
  void SetAllHeaderColumnsToNonActive() { SetUnderlinedColumn(0); }
  // Columns follow the divider while it is dragged (or only when let go).
  void SetLiveColumnResizingWanted(bool on) { m_live = on; }
  bool GetLiveColumnResizingWanted() const { return m_live; }
  // The horizontal scroll of the list below (the header scrolls with it).
  void SetHorizontalOffset(long offset);

  // The header column (1-based) under a local point, 0 = none; `divider` gets
  // whether the point is on the column's right divider.
  long HitColumn(const CP_Point& local, bool* divider = nullptr) const;

  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void OnDoubleClick(const CP_Point& local, CP_Event* event) override;
  void DisableSelf() override { DoRefresh(); }
  void EnableSelf() override { DoRefresh(); }

 protected:
  // A click on a column (1-based), once the header is enabled.
  virtual void OnColumnClicked(long column1);
  virtual void OnDividerDoubleClicked(long column1) { (void)column1; }
  void resizeColumn(long column1, long startWidth, long dh, bool live);

  std::vector<Column> m_columns;
  std::vector<long> m_notSortable;
  long m_underlined = 0;
  long m_offset = 0;
  bool m_live = true;
};

// The header of a framework list: its columns are the list's.
class CUI_WindowListHeader : public CP_WindowListHeader {
 public:
  CUI_WindowListHeader(CP_Pane* superView, const CP_Rect& frame, long paneID = 0)
      : CP_WindowListHeader(superView, frame, paneID) {}
  ~CUI_WindowListHeader() override;
  // Binds the header to a list (the list calls this from AttachHeader).
  void AttachList(CUI_Listview* list);
  CUI_Listview* GetList() const { return m_list; }

  long CountHeaderColumns() const override;
  Column GetHeaderColumn(long index) const override;
  void SetHeaderColumnWidth(long index, long width) override;

 protected:
  void OnColumnClicked(long column1) override;
  void OnDividerDoubleClicked(long column1) override;

 private:
  CUI_Listview* m_list = nullptr;
};
