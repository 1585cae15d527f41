/*
 * Sets a list view up as a single column of stored text, and keeps that column as wide as the
 * list.
 */
#include "platform/orvik/widgets/wdg_list_control.h"

CUI_ListControl::CUI_ListControl(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* superCommander,
                                 long paneID, bool multiple)
    : CUI_Listview(superView, frame, superCommander, paneID) {
  SetNonVirtual(true);
  SetMultipleSelection(multiple);
  SetDragSource(false);
  InsertColumn(0, "", kCP_AlignLeft, frame.Width());
}

long CUI_ListControl::FindItem(const CXString& text) {
  for (long r = 0; r < GetItemCount(); ++r)
    if (GetItemText(r, 0).equals(text, 1)) return r;
  return -1;
}

void CUI_ListControl::OnSetSize(const CP_Size& size) {
  // Set before the base call, which works out the image size from the column widths.
  if (CountColumns() == 1) m_columns[0].width = size.width;
  CUI_Listview::OnSetSize(size);
}
