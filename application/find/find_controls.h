#pragma once
// The find window's own controls: the combo box of a condition row, the
// value text field, the picture buttons that insert and remove rows, the two
// inserters of the complex view, its text field, and the query menu button.

#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_drag.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "platform/orvik/ui/ui_commander.h"

class CFindCondition;
class CFindWindow;
class CUI_Menu;

// The menus of the find window's own controls number their items from here:
// menus ask the command chain which of their items are enabled, and numbers of
// this range are the find window's alone (it enables every one of them).
inline constexpr long kFindMenuCommandBase = 0x40000000;
inline constexpr long kFindMenuCommandEnd = kFindMenuCommandBase + 0x10000;
// Runs a menu of the find window's controls below `button` with the target in
// `window`; the chosen item's own number (without the base), 0 for none.
long findRunControlMenu(CUI_Menu* menu, CP_Pane* button, CP_M_Commander* target);
// Whether an item of the menu being run was disabled by its control.
bool findMenuItemDisabled(long command);

// The drops a row's value editor takes: one category ("Cat6") or one record
// ("Rec6") dragged in this program; the row decides whether its field can
// take it and takes the value.
class CFindDropTarget : public CP_M_DragTarget {
 public:
  explicit CFindDropTarget(CFindCondition* row) : m_dropRow(row) {}
  bool OnCanAcceptDrag(CDropTarget& drop) override;
  long OnDragEnter(CDropTarget& drop, const CP_Point&) override;
  long OnDragOver(CDropTarget& drop, const CP_Point&) override;
  long OnDrop(CDropTarget& drop, const CP_Point&) override;

 private:
  CFindCondition* m_dropRow;
};

// A combo box of a condition row: a list of items (connector, field,
// operator, and the value of truth values and string lists). The value box
// takes drops (it registers itself with acceptDrops).
class CFindComboBox : public CP_ComboPopupMenu, public CFindDropTarget {
 public:
  CFindComboBox(CP_Pane* parent, CFindCondition* row, const CP_Rect& frame);
  void acceptDrops() { SetDestPane(this); }
  long appendItem(const CXString& text) { return AppendMenuItem(text); }
  void removeAllItems() { RemoveAllMenuItems(); }
  void selectItem(long item) { SetControlVal(item); }
  void setText(const CXString& text) { SetText(text); }
  CFindCondition* row() const { return m_row; }
  // Offers the items as a menu of the find window.
  void OnControlClicked() override;

 private:
  CFindCondition* m_row;
};

// The value text field of a row: it tells the row when it becomes the
// target and when it stops being it, and takes drops.
class CFindValueEdit : public CUI_EditText, public CFindDropTarget {
 public:
  CFindValueEdit(CP_Pane* parent, CFindCondition* row, const CP_Rect& frame);
  // Down (or Alt+Down) offers the row's value choices as a menu below the field.
  bool OnKeyDown(long key, CP_Event* event) override;
  void BeTargetSelf() override;
  void StopBeingTargetSelf() override;

 private:
  CFindCondition* m_row;
};

// A picture button: draws its sign (insert before, insert after, remove),
// takes the focus, answers Enter and Space like a click and moves on with
// the arrow keys; broadcasts kCP_MsgClicked.
class CPicturePane : public CP_Control, public CP_M_Commander {
 public:
  enum Sign { kInsertBefore = 15, kInsertAfter = 16, kRemove = 17 };
  CPicturePane(CP_Pane* parent, CP_M_Commander* superCommander, const CP_Rect& frame, long id);
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  bool CanBecomeTarget() override { return IsVisible() && IsEnabled(); }
  void BeTargetSelf() override { DoRefresh(); }
  void StopBeingTargetSelf() override { DoRefresh(); }
  void OnDrawSelf() override;
};

// The text field of the complex view: several lines; Return runs the search
// (the window hears it) rather than breaking the line.
class CComplexTextField : public CP_TextField_MultiLine {
 public:
  using CP_TextField_MultiLine::CP_TextField_MultiLine;
  bool OnKeyDown(long key, CP_Event* event) override;
};

// The inserters of the complex view: a menu of the field names (put in
// quotes) or of the query language's tokens, inserted at the caret.
class CComplexButton : public CP_Button {
 public:
  CComplexButton(CFindWindow* window, const CP_Rect& frame, const CXString& title, bool fieldNames);
  ~CComplexButton() override;
  void OnControlClicked() override;
  // Inserts menu item `item` (from 1) into the complex text at the caret.
  void insertItem(long item);

 private:
  CFindWindow* m_window;
  bool m_fieldNames;
  CUI_Menu* m_menu = nullptr;
};

// The query menu button: saving, managing, opening and the kept queries.
class CFindQueryButton : public CP_PictureButton {
 public:
  CFindQueryButton(CFindWindow* window, const CP_Rect& frame, long pictureID);
  void OnControlClicked() override;
  // A labelled button, whatever pictures the other buttons draw.
  void OnDrawSelf() override;
  // Builds the menu as it opens; the caller releases it.
  CUI_Menu* buildMenu();
  // Does what the item with `command` of `menu` stands for.
  void runMenuCommand(CUI_Menu* menu, long command);

 private:
  CFindWindow* m_window;
};
