#pragma once
// A simple list of text lines (one column, non-virtual), as dialogs use.

#include "platform/orvik/widgets/wdg_listview.h"

class CUI_ListControl : public CUI_Listview {
 public:
  CUI_ListControl(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* superCommander, long paneID = 0,
                  bool multiple = false);
  long AppendItem(const CXString& text, long data = 0) { return InsertTextItem(-1, text, data); }
  long CountItems() const { return GetItemCount(); }
  // The first selected row, -1 = none.
  long GetSelectedItem() const { return GetNextSelect(-1); }
  // The row whose text equals `text` (case-insensitive), -1 = none.
  long FindItem(const CXString& text);
  void OnSetSize(const CP_Size& size) override;
};
