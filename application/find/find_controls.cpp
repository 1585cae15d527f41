// The find window's controls: row boxes, picture buttons, inserters, query button.
#include "application/find/find_controls.h"

#include <algorithm>
#include <vector>

#include "application/base/drag_blocks.h"
#include "application/catalog/record_list.h"
#include "application/find/find_condition.h"
#include "application/find/find_text.h"
#include "application/find/find_window.h"
#include "application/find/query_dialogs.h"
#include "application/find/query_store.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/ui/ui_window.h"
#include "platform/orvik/widgets/wdg_tabs.h"
#include "platform/qcore/super_collection.h"
#include "platform/win32/user/user.h"

// ---- row boxes

namespace {
// The items the control disabled, while its menu runs (menus are modal).
std::vector<long> g_disabledItems;
}  // namespace

// Takes the shifted command number (kFindMenuCommandBase plus the item's own), because
// findRunControlMenu records the numbers in that form. The list is filled just for the run of a
// menu, so at other times the answer is false.
bool findMenuItemDisabled(long command) {
  return std::find(g_disabledItems.begin(), g_disabledItems.end(), command) != g_disabledItems.end();
}

// Runs a popup menu below a control and returns the chosen item's own command, or 0 when nothing
// usable was chosen or an argument is missing. Callers must therefore number their items from 1.
// While the menu runs its commands are shifted by kFindMenuCommandBase: item 3 runs as base + 3
// and comes back as 3. The disabled list is one shared global, so two runs must not overlap.
long findRunControlMenu(CUI_Menu* menu, CP_Pane* button, CP_M_Commander* target) {
  if (!menu || !button || !gCP_ContextMenuRunner) return 0;
  g_disabledItems.clear();
  // This pass must come before the commands are shifted, since it adds the base itself to each
  // number it records.
  for (long i = 0; i < menu->countMenuItems(); ++i)
    if (CUI_MenuItem* item = menu->getMenuItem(i); !item->isSeparator() && !item->isEnabled())
      g_disabledItems.push_back(item->getCommand() + kFindMenuCommandBase);
  // The menu asks the target's chain about its items: the find window's.
  if (target && !target->IsOnDuty()) CP_M_Commander::SwitchTarget(target);
  // The test against the base keeps a command that already lies in the shifted range from being
  // moved a second time.
  for (long i = 0; i < menu->countMenuItems(); ++i)
    if (CUI_MenuItem* item = menu->getMenuItem(i); !item->isSeparator() && item->getCommand() < kFindMenuCommandBase)
      item->setCommand(item->getCommand() + kFindMenuCommandBase);
  // The popup point is the lower left corner of the button, turned from port to global
  // coordinates.
  const CP_Rect f = button->GetPortBoundsRect();
  const long chosen = gCP_ContextMenuRunner(menu, button->GetPortWindow(), button->PortToGlobal(CP_Point(f.left, f.bottom)));
  // The commands go back to their own numbers because the menu outlives this call: CComplexButton
  // runs the same menu again at the next click, and CFindQueryButton looks the chosen item up by
  // its unshifted command.
  for (long i = 0; i < menu->countMenuItems(); ++i)
    if (CUI_MenuItem* item = menu->getMenuItem(i); !item->isSeparator() && item->getCommand() >= kFindMenuCommandBase)
      item->setCommand(item->getCommand() - kFindMenuCommandBase);
  g_disabledItems.clear();
  // The end of the range is exclusive. A result outside it, such as that of a dismissed menu,
  // becomes 0, which the callers take as no choice.
  return chosen >= kFindMenuCommandBase && chosen < kFindMenuCommandEnd ? chosen - kFindMenuCommandBase : 0;
}

namespace {

// The one dragged item of a block of this program, by format.
bool oneCategory(CDropTarget& drop, CategoryDragEntry* out) {
  std::vector<uint8_t> block;
  DragBlockHead head;
  std::vector<CategoryDragEntry> entries;
  // A block with no entry or with several is refused, as a row holds a single value. *out is
  // written on success alone, so callers must test the result before using it.
  if (!drop.GetData(categoryDragFormat(), block) ||
      !readCategoryDragBlock(block.data(), block.size(), &head, &entries) || entries.size() != 1)
    return false;
  *out = entries.front();
  return true;
}

bool oneRecord(CDropTarget& drop, RecordDragEntry* out) {
  std::vector<uint8_t> block;
  DragBlockHead head;
  std::vector<RecordDragEntry> entries;
  if (!drop.GetData(recordDragFormat(), block) || !readRecordDragBlock(block.data(), block.size(), &head, &entries) ||
      entries.size() != 1)
    return false;
  *out = entries.front();
  return true;
}

}  // namespace

// The category format is looked at first. When the drag carries it, its answer is final, even if a
// record block is there too; OnDrop follows the same order, so the cursor and the drop agree.
bool CFindDropTarget::OnCanAcceptDrag(CDropTarget& drop) {
  CategoryDragEntry category;
  RecordDragEntry record;
  if (drop.HasFormat(categoryDragFormat())) return oneCategory(drop, &category) && m_dropRow->canAcceptCategoryDrop();
  if (drop.HasFormat(recordDragFormat())) return oneRecord(drop, &record) && m_dropRow->canAcceptRecordDrop();
  return false;
}

long CFindDropTarget::OnDragEnter(CDropTarget& drop, const CP_Point&) {
  return OnCanAcceptDrag(drop) ? kCP_DropCopy : kCP_DropNone;
}

// The whole check runs again on each move instead of keeping the answer from OnDragEnter, so the
// cursor follows the present state of the row.
long CFindDropTarget::OnDragOver(CDropTarget& drop, const CP_Point&) {
  return OnCanAcceptDrag(drop) ? kCP_DropCopy : kCP_DropNone;
}

long CFindDropTarget::OnDrop(CDropTarget& drop, const CP_Point&) {
  CategoryDragEntry category;
  RecordDragEntry record;
  long taken = 0;
  // Data and row are checked once more before anything is taken, because the entry is needed here
  // and the earlier calls do not keep it.
  if (drop.HasFormat(categoryDragFormat())) {
    if (oneCategory(drop, &category) && m_dropRow->canAcceptCategoryDrop())
      taken = m_dropRow->acceptCategoryDrop(category.catalogId, category.categoryId);
  } else if (oneRecord(drop, &record) && m_dropRow->canAcceptRecordDrop()) {
    taken = m_dropRow->acceptRecordDrop(record.catalogId, record.recordId);
  }
  // The pane is redrawn whether or not the row took the item.
  if (CP_Pane* pane = GetDestPane()) pane->DoRefresh();
  // The drop source hears of a copy just when the row reports that it took the item; a refused
  // drop reports none.
  return taken ? kCP_DropCopy : kCP_DropNone;
}

CFindComboBox::CFindComboBox(CP_Pane* parent, CFindCondition* row, const CP_Rect& frame)
    : CP_ComboPopupMenu(parent, frame), CFindDropTarget(row), m_row(row) {}

// Builds a fresh menu from the box's entries on each click. Item commands equal the 1-based entry
// numbers, so the chosen command can go straight into SetControlVal.
void CFindComboBox::OnControlClicked() {
  if (CountMenuItems() == 0 || !IsEnabled()) return;
  auto* menu = new (std::nothrow) CUI_Menu;
  if (!menu) return;
  menu->initialize(CUI_Menu::getNextMenuID(), "");
  for (long i = 1; i <= CountMenuItems(); ++i) {
    auto* item = new (std::nothrow) CUI_MenuItem;
    if (!item) break;
    item->initialize(i, GetItemText(i));
    item->setCommand(i);
    item->setChecked(i == GetControlVal());
    menu->addMenuItem(-1, item);
    // The menu must hold its own reference once the item is added; this gives up the one from new.
    item->Release();
  }
  // Working a row's box makes the row the current one.
  const long chosen = findRunControlMenu(menu, this, m_row ? m_row->getFirstTarget() : nullptr);
  menu->Release();
  // A dismissed menu gives 0, which fails this test and leaves the current entry as it was.
  if (chosen >= 1 && chosen <= CountMenuItems()) SetControlVal(chosen);
}

CFindValueEdit::CFindValueEdit(CP_Pane* parent, CFindCondition* row, const CP_Rect& frame)
    : CUI_EditText(parent, frame, row, 0, 255), CFindDropTarget(row), m_row(row) {
  // OnDrop refreshes whatever GetDestPane returns, so the edit field names itself as that pane.
  SetDestPane(this);
}

// The down arrow opens the list of value choices; other keys go to the normal text editing. The
// character flag is tested first because a typed character could share the low 16 bits of the
// arrow's key code.
bool CFindValueEdit::OnKeyDown(long key, CP_Event* event) {
  if (!(key & kCP_CharacterKey) && (key & 0xFFFF) == kCP_KeyDown && m_row) {
    // The choices are copied before the menu runs, so the index that comes back still fits the
    // list shown.
    const std::vector<CXString> choices = m_row->valueChoices();
    if (choices.empty()) {
      MessageBeep(0);
      return true;
    }
    auto* menu = new (std::nothrow) CUI_Menu;
    if (!menu) return true;
    menu->initialize(CUI_Menu::getNextMenuID(), "");
    for (size_t i = 0; i < choices.size(); ++i) {
      auto* item = new (std::nothrow) CUI_MenuItem;
      if (!item) break;
      item->initialize(static_cast<long>(i) + 1, choices[i]);
      item->setCommand(static_cast<long>(i) + 1);
      menu->addMenuItem(-1, item);
      item->Release();
    }
    const long chosen = findRunControlMenu(menu, this, this);
    menu->Release();
    if (chosen >= 1 && static_cast<size_t>(chosen) <= choices.size()) {
      // Commands start at 1 and the vector at 0: command 3 takes choices[2]. The new text is left
      // selected, so typing replaces it.
      SetText(choices[static_cast<size_t>(chosen) - 1]);
      SelectAll();
      DoRefresh();
    }
    return true;
  }
  return CUI_EditText::OnKeyDown(key, event);
}

// The base class finishes becoming the target before the listeners are told, so they find the
// field already in its new state. StopBeingTargetSelf keeps the same order for the loss.
void CFindValueEdit::BeTargetSelf() {
  CUI_EditText::BeTargetSelf();
  BroadcastMessage(0, kCP_MsgFocusGained);
}

void CFindValueEdit::StopBeingTargetSelf() {
  CUI_EditText::StopBeingTargetSelf();
  BroadcastMessage(0, kCP_MsgFocusLost);
}

// ---- picture buttons

CPicturePane::CPicturePane(CP_Pane* parent, CP_M_Commander* superCommander, const CP_Rect& frame, long id)
    : CP_Control(parent, frame, id), CP_M_Commander(superCommander) {}

void CPicturePane::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  (void)local, (void)event;
  if (!IsEnabled()) return;
  BroadcastMessage(0, kCP_MsgClicked);
}

// Return (13) and space (32) do what a click does. The arrows move between the members of the tab
// group, which works only when the super commander is a CP_TabGroup; otherwise they go up the
// command chain like other keys.
bool CPicturePane::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  CP_TabGroup* tabs = dynamic_cast<CP_TabGroup*>(GetSuperCommander());
  if ((key & kCP_CharacterKey) && (code == 13 || code == 32)) {
    BroadcastMessage(0, kCP_MsgClicked);
    return true;
  }
  if (tabs && !(key & kCP_CharacterKey)) {
    if (code == kCP_KeyLeft || code == kCP_KeyUp) return tabs->SwitchToPreviousTarget(), true;
    if (code == kCP_KeyRight || code == kCP_KeyDown) return tabs->SwitchToNextTarget(), true;
  }
  return CP_M_Commander::OnKeyDown(key, event);
}

void CPicturePane::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect r = CalcLocalFrameRect();
  canvas->FillRect(r, CP_RGBColor::From8(0xF4, 0xF2, 0xE8));
  canvas->FrameRect(r, CP_RGBColor::From8(0x80, 0x80, 0x80));
  canvas->SetForegroundColor(IsEnabled() ? CP_RGBColor::From8(0x10, 0x10, 0x10) : CP_RGBColor::From8(0xA0, 0xA0, 0xA0));
  const long cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A bar for every sign, crossed by an upright one for the inserters; a
  // small arrow says where the new row goes.
  for (long d = -1; d <= 1; ++d) canvas->DrawLine({cx - 4, cy + d / 2}, {cx + 5, cy + d / 2});
  // The remove picture stays a minus sign; the inserters get the upright and so become a plus.
  if (GetPaneID() != kRemove) canvas->DrawLine({cx, cy - 4}, {cx, cy + 5});
  if (GetPaneID() == kInsertBefore) canvas->DrawLine({r.left + 2, r.top + 2}, {r.left + 6, r.top + 2});
  if (GetPaneID() == kInsertAfter) canvas->DrawLine({r.left + 2, r.bottom - 3}, {r.left + 6, r.bottom - 3});
  // CP_Rect takes top, left, bottom, right, while the points above are x, y. The inner frame, 3
  // units in from the edge, marks the button that has the keyboard.
  if (IsTarget()) canvas->FrameRect(CP_Rect(r.top + 3, r.left + 3, r.bottom - 3, r.right - 3));
}

// ---- the complex view

bool CComplexTextField::OnKeyDown(long key, CP_Event* event) {
  // Return skips the text field's own handling and goes up the command chain, so it does not reach
  // the code that would put a line break into the query.
  if ((key & kCP_CharacterKey) && (key & 0xFFFF) == 13) return CP_M_Commander::OnKeyDown(key, event);
  return CP_TextField_MultiLine::OnKeyDown(key, event);
}

CComplexButton::CComplexButton(CFindWindow* window, const CP_Rect& frame, const CXString& title, bool fieldNames)
    : CP_Button(window, frame, title), m_window(window), m_fieldNames(fieldNames) {
  // The menu is built once and kept until the destructor. If it cannot be allocated the button
  // still exists, and a click does nothing because findRunControlMenu returns 0 for a null menu.
  m_menu = new (std::nothrow) CUI_Menu;
  if (!m_menu) return;
  m_menu->initialize(CUI_Menu::getNextMenuID(), "");
  auto add = [&](const CXString& text, long command) {
    auto* item = new (std::nothrow) CUI_MenuItem;
    if (!item) return;
    item->initialize(CUI_MenuItem::getNextMenuItemID(), text);
    item->setCommand(command);
    m_menu->addMenuItem(-1, item);
    item->Release();
  };
  // The commands are 1-based positions in the field name list or in QueryTokenTable. insertItem
  // resolves them against the same lists later, so their order must not change while the button
  // lives.
  if (m_fieldNames) {
    long command = 1;
    for (const CXString& name : window->fieldNames()) add(name, command++);
  } else {
    for (size_t i = 0; i < kQueryTokenCount; ++i)
      add(CXString::fromUTF8(std::string(QueryTokenTable[i].token) + "\t" + findTextUTF8(QueryTokenTable[i].label)),
          static_cast<long>(i) + 1);
  }
}

CComplexButton::~CComplexButton() {
  if (m_menu) m_menu->Release();
}

void CComplexButton::OnControlClicked() {
  const long chosen = findRunControlMenu(m_menu, this, m_window->complexText());
  if (chosen > 0) insertItem(chosen);
}

// Puts field name or token number item (from 1) into the query text at the caret, replacing a
// selection; the parentheses entry wraps the selection instead. Numbers past the end of the list
// change no text.
void CComplexButton::insertItem(long item) {
  CP_TextField_SingleLine* field = m_window->complexText();
  if (!field || item < 1) return;
  CP_M_Commander::SwitchTarget(field);
  long start = 0, end = 0;
  field->GetSelection(start, end);
  std::u16string text;
  if (m_fieldNames) {
    if (static_cast<size_t>(item) > m_window->fieldNames().size()) return;
    text = u"\"" + m_window->fieldNames()[item - 1].str16() + u"\"";
  } else {
    if (static_cast<size_t>(item) > kQueryTokenCount) return;
    // This goes by position: the first entry of QueryTokenTable has to be the parentheses and the
    // second the and token, or the wrong text is inserted.
    if (item == 1) {
      // The parentheses go around the selection, or take the caret.
      const std::u16string all = field->GetText().str16();
      if (start != end) {
        std::u16string now = all.substr(0, start) + u"(" + all.substr(start, end - start) + u") " + all.substr(end);
        field->SetText(CXString(now));
        // Two parentheses and a space were added, so the caret lands behind them: with "a b" and
        // the b selected (2 to 3) the text becomes "a (b) " and the caret 3 + 3 = 6.
        field->SetSelection(end + 3, end + 3);
      } else {
        field->SetText(CXString(all.substr(0, start) + u"()" + all.substr(start)));
        field->SetSelection(start + 1, start + 1);
      }
      return;
    }
    // The and token shows as four marks in the menu (a single one marks the mnemonic).
    text = item == 2 ? u"&&" : CXString::fromUTF8(QueryTokenTable[item - 1].token).str16();
  }
  // The selection is cleared first and then read again, since the insertion point must match the
  // shortened text.
  if (start != end) field->OnClearCommand();
  field->GetSelection(start, end);
  const std::u16string all = field->GetText().str16();
  std::u16string insert;
  // A leading space is added unless the caret is at the start or follows a space, an opening
  // parenthesis or a line break. With "a" and the caret at 1, the and token inserts " && " and the
  // caret moves to 1 + 4 = 5. The test start > 0 must come first, as it guards the index start -
  // 1.
  if (start > 0 && all[start - 1] != u' ' && all[start - 1] != u'(' && all[start - 1] != u'\n') insert += u' ';
  insert += text + u' ';
  field->SetText(CXString(all.substr(0, start) + insert + all.substr(start)));
  const long caret = start + static_cast<long>(insert.size());
  field->SetSelection(caret, caret);
}

// ---- the query button

namespace {
// Commands 1 to 4 are the fixed entries, 5 to 100 are given to named queries, and 101 up to
// kQueryLastFile to query files. A new fixed entry must push kQueryFirstNamed up, or it collides
// with the first named query.
enum : long { kQuerySaveNamed = 1, kQueryManage = 2, kQueryOpenFile = 3, kQuerySaveFile = 4, kQueryFirstNamed = 5 };
constexpr long kQueryFirstFile = 101;
constexpr long kQueryLastFile = 0x7FFF;
constexpr long kTextManage = 47006, kTextOpenFile = 47007, kTextSaveFile = 47008, kTextQueryButton = 47009;

// Drops each ampersand, doubled ones too, so "&Open" becomes "Open". It suits texts shown where
// the mnemonic mark has no meaning or that are put together with other text.
CXString stripMark(const CXString& text) {
  std::u16string out;
  for (char16_t c : text.str16())
    if (c != u'&') out += c;
  return CXString(out);
}

// menu must not be null. When an item cannot be allocated the entry is left out and the menu stays
// usable.
void addItem(CUI_Menu* menu, const CXString& text, long command, bool enabled) {
  auto* item = new (std::nothrow) CUI_MenuItem;
  if (!item) return;
  item->initialize(CUI_MenuItem::getNextMenuItemID(), text);
  item->setCommand(command);
  item->setEnabled(enabled);
  menu->addMenuItem(-1, item);
  item->Release();
}
}  // namespace

CFindQueryButton::CFindQueryButton(CFindWindow* window, const CP_Rect& frame, long pictureID)
    : CP_PictureButton(window, frame, pictureID), m_window(window) {
  // Its label and the mark of a menu: the program has no picture of its own for it.
  SetTitle(CXString(stripMark(findText(kTextQueryButton)).str16() + u" \u25BE"));
}

// Skips the drawing of CP_PictureButton and draws as a plain button, so that the title set in the
// constructor is what shows.
void CFindQueryButton::OnDrawSelf() { CP_Button::OnDrawSelf(); }

// The menu is made anew for each click, so that rights, named queries and files are current. The
// caller owns the result and must release it; null means it could not be allocated.
CUI_Menu* CFindQueryButton::buildMenu() {
  auto* menu = new (std::nothrow) CUI_Menu;
  if (!menu) return nullptr;
  menu->initialize(CUI_Menu::getNextMenuID(), "");
  const long kind = m_window->categoryFlag();
  getQueryFolderPath(kind);
  CSuperCollection* collection = m_window->collection();
  // Without a collection the session is null, and the rights checks and the named query list below
  // are called with that null.
  CQuorvelSession* session = collection ? collection->peekQuorvelSession() : nullptr;
  addItem(menu, m_window->getSaveButtonTitle(), kQuerySaveNamed, maySaveNamedQueries(session, kind));
  addItem(menu, CXString(stripMark(findText(kTextManage)).str16() + u"..."), kQueryManage,
          mayManageNamedQueries(session, kind));
  menu->addSeparator(-1);
  addItem(menu, findText(kTextOpenFile), kQueryOpenFile, true);
  addItem(menu, findText(kTextSaveFile), kQuerySaveFile, true);
  long next = kQueryFirstNamed;
  // Named queries get the numbers up to kQueryFirstFile - 1 as their bound, which keeps them clear
  // of the file entries that follow.
  const bool named = fillSavedQueriesMenu(menu, session, kind, kQueryFirstNamed, &next, kQueryFirstFile - 1);
  fillQueryFilesMenu(menu, kind, !named, kQueryFirstFile, kQueryLastFile);
  return menu;
}

// Fixed commands go straight to the window. Others are looked up in the menu, whose items must
// carry their unshifted commands again, as they do once findRunControlMenu has returned.
void CFindQueryButton::runMenuCommand(CUI_Menu* menu, long command) {
  switch (command) {
    case kQuerySaveNamed: m_window->saveQuery(false); return;
    case kQueryManage: showChooseQueryDialog(m_window, nullptr, 1); return;
    case kQueryOpenFile: m_window->openQuery(true); return;
    case kQuerySaveFile: m_window->saveQuery(true); return;
    default: break;
  }
  CUI_MenuItem* item = menu ? menu->getMenuItemByCommand(command) : nullptr;
  if (!item) return;
  // The item's text serves as the key: it is the name of the named query or the file name inside
  // the query folder. It therefore has to be the plain name, without marks or additions.
  const std::string name = item->getName().getUTF8();
  if (queryItemKind(menu, command) == static_cast<long>(QueryItemKind::NamedQuery)) m_window->loadNamedQuery(name);
  else if (queryItemKind(menu, command) == static_cast<long>(QueryItemKind::QueryFile))
    m_window->loadQueryFile(getQueryFolderPath(m_window->categoryFlag()) + "/" + name);
}

void CFindQueryButton::OnControlClicked() {
  CUI_Menu* menu = buildMenu();
  if (!menu) return;
  // With no rows there is no target to switch to; null leaves the current one in place.
  CP_M_Commander* target = m_window->rows().empty() ? nullptr : m_window->rows().front()->getFirstTarget();
  const long chosen = findRunControlMenu(menu, this, target);
  if (chosen > 0) runMenuCommand(menu, chosen);
  // The release comes after runMenuCommand, which still reads the chosen item's name and kind from
  // the menu.
  menu->Release();
}
