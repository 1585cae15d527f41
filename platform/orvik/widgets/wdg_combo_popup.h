#pragma once
// A popup menu button: it shows the chosen item's text and, when pressed,
// offers its items as a menu. The control's value is the chosen item, from 1
// (0 = none); a new choice is broadcast as kCP_MsgValueChanged.

#include <vector>

#include "platform/orvik/widgets/wdg_controls.h"

class CP_ComboPopupMenu : public CP_Button {
 public:
  CP_ComboPopupMenu(CP_Pane* superView, const CP_Rect& frame, long paneID = 0);

  // The new item's number (from 1).
  long AppendMenuItem_Unicode(const char16_t* text) { return AppendMenuItem(CXString(text)); }
  long AppendMenuItem(const CXString& text);
  void RemoveAllMenuItems();
  long CountMenuItems() const { return static_cast<long>(m_items.size()); }
  // Chooses item `value` (1-based; 0 = none) and shows its text.
  void SetControlVal(long value);
  long GetControlVal() const { return GetValue(); }
  // The text shown (an item's, or one set freely).
  void SetText(const CXString& text);
  void SetText_Unicode(const char16_t* text) { SetText(CXString(text)); }
  const CXString& GetText() const { return m_title; }
  bool SetItemData(long value, long data);
  long GetItemData(long value) const;
  CXString GetItemText(long value) const;
  // The item with this text (without case), 0 = none.
  long FindMenuItem_Unicode(const char16_t* text) const;
  // Shows the chosen item's text again.
  void UpdateEditPart();

  void OnControlClicked() override;
  void OnDrawSelf() override;

 private:
  struct Item {
    CXString text;
    long data = 0;
  };
  std::vector<Item> m_items;
};
