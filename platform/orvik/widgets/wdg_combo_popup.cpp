#include "platform/orvik/widgets/wdg_combo_popup.h"

#include "platform/orvik/ui/ui_menu.h"

CP_ComboPopupMenu::CP_ComboPopupMenu(CP_Pane* superView, const CP_Rect& frame, long paneID)
    : CP_Button(superView, frame, "", paneID) {
  SetLimits(0, 0);
}

long CP_ComboPopupMenu::AppendMenuItem(const CXString& text) {
  m_items.push_back({text, 0});
  SetLimits(0, CountMenuItems());
  return CountMenuItems();
}

void CP_ComboPopupMenu::RemoveAllMenuItems() {
  m_items.clear();
  SetLimits(0, 0);
  m_title = CXString();
  DoRefresh();
}

void CP_ComboPopupMenu::SetControlVal(long value) {
  if (value < 0 || value > CountMenuItems()) return;
  SetValue(value);
  UpdateEditPart();
}

void CP_ComboPopupMenu::SetText(const CXString& text) { SetTitle(text); }

bool CP_ComboPopupMenu::SetItemData(long value, long data) {
  if (value < 1 || value > CountMenuItems()) return false;
  m_items[value - 1].data = data;
  return true;
}

long CP_ComboPopupMenu::GetItemData(long value) const {
  return value >= 1 && value <= CountMenuItems() ? m_items[value - 1].data : 0;
}

CXString CP_ComboPopupMenu::GetItemText(long value) const {
  return value >= 1 && value <= CountMenuItems() ? m_items[value - 1].text : CXString();
}

long CP_ComboPopupMenu::FindMenuItem_Unicode(const char16_t* text) const {
  const CXString wanted(text);
  for (long i = 0; i < CountMenuItems(); ++i)
    if (m_items[i].text.equals(wanted, 1)) return i + 1;
  return 0;
}

void CP_ComboPopupMenu::UpdateEditPart() {
  if (GetValue() > 0) SetTitle(m_items[GetValue() - 1].text);
}

void CP_ComboPopupMenu::OnControlClicked() {
  if (m_items.empty() || !gCP_ContextMenuRunner) return;
  // The items become a menu whose commands are their numbers.
  auto* menu = new CUI_Menu;
  menu->initialize(CUI_Menu::getNextMenuID(), "");
  for (long i = 0; i < CountMenuItems(); ++i) {
    auto* item = new CUI_MenuItem;
    item->initialize(i + 1, m_items[i].text);
    item->setCommand(i + 1);
    item->setChecked(i + 1 == GetValue());
    menu->addMenuItem(-1, item);
    item->Release();
  }
  const CP_Rect f = GetPortBoundsRect();
  const long chosen = gCP_ContextMenuRunner(menu, GetPortWindow(), PortToGlobal(CP_Point(f.left, f.bottom)));
  menu->Release();
  if (chosen >= 1 && chosen <= CountMenuItems()) SetControlVal(chosen);
}

void CP_ComboPopupMenu::OnDrawSelf() {
  CP_Button::OnDrawSelf();
  if (CP_Canvas* canvas = GetCanvas()) {  // the arrow at the right
    const CP_Rect r = CalcLocalFrameRect();
    const long x = r.right - 8, y = (r.top + r.bottom) / 2;
    canvas->DrawLine({x - 3, y - 1}, {x + 2, y - 1});
    canvas->DrawLine({x - 2, y}, {x + 1, y});
    canvas->DrawLine({x - 1, y + 1}, {x, y + 1});
  }
}
