/*
 * Builds one row of an information panel for one field, fills it from the shown records and writes
 * edits back to them. buildRow picks the control by field and value type, loadValue finds the
 * common value or marks the records as differing, and putStateIntoControls shows the result. Edits
 * are found by comparing the controls with m_loadedText and m_choice, which commitValue brings up
 * to date and setChanged(0) puts back. prepareCommit must run before commitValue, because
 * writeEntry takes numbers and dates from what it parsed. Sound, picture and category rows leave
 * most of this to m_editor.
 */
#include "application/info/info_item.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/field_format.h"
#include "application/catalog/record_list.h"
#include "application/base/drag_blocks.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/related_records.h"
#include "application/categories/tree_view.h"
#include "application/info/info_contents.h"
#include "application/info/info_editor_categories.h"
#include "application/info/info_editor_picture.h"
#include "application/info/info_editor_sound.h"
#include "application/info/info_picture.h"
#include "application/info/info_window.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/pack.h"
#include "platform/orvik/time_utils.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/qcore_module.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ustring.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/kernel/memory.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_tabs.h"
#include "platform/qcore/asset_refs.h"
#include "platform/qcore/super_collection.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_tree.h"
#include "platform/qcore/field_table.h"
#include "platform/qcore/record_table.h"
#include "platform/qcore/string_lists.h"
#include "platform/qcore/standard_fields.h"

namespace {

constexpr long kStringDiffering = 153;  // the placeholder of records that differ
constexpr long kStringMixed = 36035;

constexpr long kDrawnCharacters = 4000;

constexpr long kValuePicture = 6;
constexpr long kValueSound = 8;
constexpr long kPictureRowHeight = 104;

long fontLineHeight() {
  CP_Font font;
  Init_SmallSystem_CP_Font(font);
  // At least 1, so the row heights worked out from it stay positive.
  return std::max(1L, font.Height());
}

}  // namespace

// ---- editors

CInfoTextField::CInfoTextField(CInfoItem* row, const CP_Rect& frame, bool multiLine)
    : CP_TextField_MultiLine(row, frame, row, 0, 0x7FFFFFFF), m_row(row), m_multiLine(multiLine) {
  limitTextLength(kInfoTypingLimit);
}

void CInfoTextField::OnDrawSelf() {
  if (m_multiLine && GetText().length() > kDrawnCharacters) {
    // A long text shows its beginning: laying all of it out on every
    // keystroke would make typing crawl.
    CP_Canvas* canvas = GetCanvas();
    if (!canvas) return;
    CP_Rect r = CalcLocalFrameRect();
    canvas->FillRect(r, IsReadOnly() ? CP_RGB_GRAY_1_COLOR : GetBackgroundColor());
    canvas->FrameRect(r, IsTarget() ? CP_RGB_BLUE : CP_RGB_GRAY_5_COLOR);
    r.Inset(3, 2);
    Use_SmallSystem_CP_Font(canvas);
    canvas->SetForegroundColor(CP_RGB_BLACK);
    // Only the drawing is cut. GetText still returns the whole text, which is what gets compared
    // and saved.
    CP_ImgShape_Text::Draw(canvas, CXString(GetText().getUChars(), size_t(kDrawnCharacters)), r, kCP_AlignLeft);
    return;
  }
  // The qualified calls pick the drawing directly: a row that is not multi-line uses the
  // single-line base's, although the class derives from the multi-line field.
  if (m_multiLine) CP_TextField_MultiLine::OnDrawSelf();
  else CP_TextField_SingleLine::OnDrawSelf();
  // Records with different values: the grey placeholder over the empty field.
  if (!m_row->valuesDiffer() || !GetText().isEmpty()) return;
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CP_Rect r = CalcLocalFrameRect();
  r.Inset(4, 2);
  r.Offset(0, 2);
  // Kept and restored so that the grey does not carry over into later drawing on this canvas.
  const CP_RGBColor keep = canvas->GetForegroundColor();
  canvas->SetForegroundColor(CP_RGB_GRAY_4_COLOR);
  CP_ImgShape_Text::DrawSingleLine(canvas, infoText(kStringDiffering, "(values differ)"), r, kCP_AlignLeft);
  canvas->SetForegroundColor(keep);
}

// Character 9 is Tab. Calling the commander's handler directly passes over the text field's own,
// so Tab is never typed into the text.
bool CInfoTextField::OnKeyDown(long key, CP_Event* event) {
  // Tab moves between rows; the contents decide.
  if ((key & kCP_CharacterKey) && (key & 0xFFFF) == 9) return CP_M_Commander::OnKeyDown(key, event);
  return CP_TextField_MultiLine::OnKeyDown(key, event);
}

CInfoCheckBox::CInfoCheckBox(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* super)
    : CP_Control(superView, frame), CP_M_Commander(super) {
  // The three values are 0 for off, 1 for on and 2 for mixed; the loaders set them through
  // m_choice.
  SetLimits(0, 2);
}

void CInfoCheckBox::OnControlClicked() {
  SetTargetSelf();
  // Mixed and off turn on; on turns off.
  SetValue(GetValue() == 1 ? 0 : 1);
  CP_Control::OnControlClicked();
}

bool CInfoCheckBox::OnKeyDown(long key, CP_Event* event) {
  if ((key & kCP_CharacterKey) && (key & 0xFFFF) == ' ') {
    if (IsEnabled()) OnControlClicked();
    // The space is used up even when the box is disabled, so it does not travel on to the super
    // commander.
    return true;
  }
  return CP_M_Commander::OnKeyDown(key, event);
}

void CInfoCheckBox::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect r = CalcLocalFrameRect();
  const long side = std::min(12L, r.Height());
  const CP_Rect box(r.top + 2, r.left, r.top + 2 + side, r.left + side);
  canvas->FillRect(box, IsEnabled() ? CP_RGB_WHITE : CP_RGB_GRAY_2_COLOR);
  canvas->FrameRect(box, IsTarget() ? CP_RGB_BLUE : CP_RGB_GRAY_6_COLOR);
  canvas->SetForegroundColor(CP_RGB_BLACK);
  if (GetValue() == 1) {
    // The tick is two lines measured from the box. With left 0, top 2 and side 12 it goes from (2,
    // 8) to (5, 11) and on to (9, 4), each point given as x, y.
    canvas->DrawLine({box.left + 2, box.top + side / 2}, {box.left + side / 2 - 1, box.bottom - 3});
    canvas->DrawLine({box.left + side / 2 - 1, box.bottom - 3}, {box.right - 3, box.top + 2});
  } else if (GetValue() == 2) {
    canvas->FillRect(CP_Rect(box.top + side / 2 - 1, box.left + 3, box.top + side / 2 + 1, box.right - 3), CP_RGB_BLACK);
  }
}

CInfoPopup::CInfoPopup(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* super)
    : CP_ComboPopupMenu(superView, frame), CP_M_Commander(super) {}

void CInfoPopup::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  if (!IsEnabled()) return;
  SetTargetSelf();
  // Must be set before the base call and cleared after it, since UpdateMenuStatus enables the
  // entries only in between.
  m_open = true;
  CP_ComboPopupMenu::HandleClickSelf(local, event);
  m_open = false;
}

void CInfoPopup::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  // The menu asks about its entries as commands 1 to CountMenuItems. Those numbers mean entries
  // only while the popup is open; at other times they go on to the commander like any other
  // command.
  if (m_open && command >= 1 && command <= CountMenuItems()) {
    enabler->EnableItem(command);
    return;
  }
  CP_M_Commander::UpdateMenuStatus(command, enabler);
}

bool CInfoPopup::OnKeyDown(long key, CP_Event* event) {
  // Space opens the entries, as a click does.
  if ((key & kCP_CharacterKey) && (key & 0xFFFF) == ' ' && IsEnabled()) {
    // The same bracket as for a click; without it the entries would not be enabled here.
    m_open = true;
    OnControlClicked();
    m_open = false;
    return true;
  }
  return CP_M_Commander::OnKeyDown(key, event);
}

// ---- the row

CInfoItem::CInfoItem(CInfoContents* contents, const CP_Rect& frame)
    : CP_View(contents, frame), CP_M_Commander(contents), m_contents(contents) {
  SetBackgroundColor(GetBackgroundColor());
}

// Defined in this file because destroying m_editor's unique_ptr needs the complete CInfoEditor
// type, which the editor headers above supply.
CInfoItem::~CInfoItem() = default;

// Returns 1 after moving *top down by the height of the row. Each return of 0 leaves *top as it
// was, so the caller's position still fits the rows built before. Permission is settled first,
// then the height, then the one control or editor that shows the value.
long CInfoItem::buildRow(const qcore::InfoFieldDescriptor& descriptor, long valueType, long subtype,
                         const CXString& label, CCatalogView* window, long* top) {
  m_descriptor = descriptor;
  m_descriptor.lines = std::clamp(descriptor.lines, 1L, 3L);
  m_valueType = valueType;
  m_subtype = subtype;
  m_label = label;
  m_window = window;
  // Permission: the relation fields are never written; a read-only catalog,
  // or a user who may not change its records, keeps every row read-only.
  const bool relations =
      descriptor.uid == qcore::kFieldRelatedAssetsA || descriptor.uid == qcore::kFieldRelatedAssetsB;
  m_permissionReadOnly = relations;
  CSuperCollection* collection = window ? window->getCollection() : nullptr;
  if (!collection) return 0;
  // One catalog that forbids changes locks the row, and the loop ends there, because an edit goes
  // to all shown records whatever catalog they are in. A catalog or database that cannot be asked
  // fails the row instead of counting as permission.
  for (long i = 0; i < collection->countCatalogs() && !m_permissionReadOnly; ++i) {
    CCatalogCollection* cc = collection->getIndCatalog(i);
    qcore::ICatalog* catalog = cc ? cc->peekICatalog() : nullptr;
    if (!catalog) return 0;
    CInterfacePtr<qcore::IDatabase> database;
    if (FAILED(catalog->GetDatabase(database.put())) || !database) return 0;
    LONG readOnly = 0, protectedFile = 0;
    if (FAILED(database->IsReadOnly(&readOnly)) || FAILED(database->IsWriteProtected(&protectedFile))) return 0;
    m_permissionReadOnly = readOnly || protectedFile;
    if (!m_permissionReadOnly) {
      // Record information asks for the right on records, category information for the right on
      // categories, each for the catalog at hand.
      const long allowed = m_contents->isRecordInformation() ? window->permissions().canCreateRecords(cc->getCatalogID(), 0)
                                                             : window->permissions().canCreateCategories(cc->getCatalogID(), 0);
      m_permissionReadOnly = !allowed;
    }
  }

  m_lineHeight = fontLineHeight();
  const long width = GetFrameSize().width;
  const long labelWidth = m_contents->labelWidth();
  const bool assetReference =
      descriptor.uid == qcore::kFieldAssetReference || descriptor.uid == qcore::kFieldFolderReference;
  const bool categoriesRow = m_contents->isRecordInformation() && descriptor.uid == qcore::kFieldCategories;
  // An asset-reference row: the tab strip, then the page's lines.
  const long contentHeight = valueType == kValuePicture ? kPictureRowHeight
                             : assetReference ? m_lineHeight * 3 / 2 + 2 + m_descriptor.lines * m_lineHeight + 6
                             : categoriesRow ? kInfoCategoryTabHeight + std::max(3L, m_descriptor.lines) * m_lineHeight + 8
                                             : m_descriptor.lines * m_lineHeight + 8;
  // The frame is 8 higher than its content, the same amount that *top grows by, so rows follow
  // each other without a gap or an overlap. A plain row of 2 lines at line height 13 has 2 * 13 +
  // 8 = 34 of content and a frame of 42.
  DoMove(0, *top, false);
  ResizeFrameTo(width, contentHeight + 8, false);
  m_labelPane = new (std::nothrow) CUI_StaticText(this, CP_Rect(4, 4, 4 + contentHeight, std::max(5L, labelWidth - 4)), m_label);
  // The maximum keeps the value area at least 1 wide when the labels take all the room: a width of
  // 100 and a label width of 98 give left 102 and right 103.
  const CP_Rect value(4, labelWidth + 4, 4 + contentHeight, std::max(labelWidth + 5, width - 4));
  if (descriptor.uid == qcore::kFieldAssetReference || descriptor.uid == qcore::kFieldFolderReference) {
    m_assetTabs = new (std::nothrow) CP_TabbedView(this, value);
    if (!m_assetTabs) return 0;
    m_assetTabs->SetBindings(true, true, false, true);
    // Hidden until loadAssetReferenceValue finds a reference with parts to show.
    m_assetTabs->Hide();
    *top += contentHeight + 8;
    return 1;
  }
  if (relations) {
    m_relations = new (std::nothrow) CInfoItemList(this, value);
    if (!m_relations) return 0;
    m_relations->AddListener(this);
    m_relations->SetRowHeight(m_lineHeight);
    m_relations->SetBindings(true, true, false, true);
    *top += contentHeight + 8;
    return 1;
  }
  if (categoriesRow) {
    m_editor = std::unique_ptr<CInfoEditor>(new (std::nothrow) CInfoCategoriesEditor(this));
    if (!m_editor || !m_editor->build(value)) return 0;
    *top += contentHeight + 8;
    return 1;
  }
  // Rows chosen by their field have returned by now, so the value type decides only for the
  // remaining fields.
  switch (valueType) {
    case kValueBoolean:
      m_check = new (std::nothrow) CInfoCheckBox(this, CP_Rect(value.top + 2, value.left, value.top + 18, value.left + 18), this);
      if (m_check) m_check->AddListener(this);
      break;
    case kValueStringList:
      m_popup = new (std::nothrow) CInfoPopup(this, CP_Rect(value.top, value.left, value.top + 20, value.right), this);
      if (m_popup) m_popup->AddListener(this);
      break;
    case kValueText:
    case kValueInteger:
    case kValueReal:
    case kValueDate:
      // A text row is multi-line even at a height of one line, since texts can hold line breaks.
      // Numbers and dates are so only when the descriptor asks for more than one line.
      m_edit = new (std::nothrow) CInfoTextField(this, value, valueType == kValueText || m_descriptor.lines > 1);
      if (m_edit) m_edit->AddListener(this);
      break;
    case kValuePicture:
    case kValueSound:
      m_editor = makeInfoEditor(this, valueType);
      if (!m_editor || !m_editor->build(value)) return 0;
      break;
    default:
      break;  // pictures and binary fields show their name only
  }
  if (m_edit) m_edit->SetBindings(true, true, false, true);
  if (m_popup) m_popup->SetBindings(true, true, false, true);
  *top += contentHeight + 8;
  return 1;
}

bool CInfoItem::isCommandTarget() const {
  CP_M_Commander* target = gCurrentTarget;
  // The target is tested for null first. Otherwise a control this row does not have, also null,
  // would match an empty target.
  return target && (target == m_edit || target == m_check || target == m_popup ||
                    (m_editor && m_editor->isTarget(target)) || target == m_relations ||
                    target == static_cast<const CP_M_Commander*>(this));
}

// Tests the same controls as BeTargetSelf, so whenever this answers yes there is a place for the
// focus to go. Asset-reference rows and rows with only a label answer no.
bool CInfoItem::CanBecomeTarget() {
  return m_edit || m_check || m_popup || (m_editor && m_editor->canFocus()) || m_relations;
}

void CInfoItem::BeTargetSelf() {
  // The focus goes on to the editor.
  if (m_edit) {
    m_edit->SetTargetSelf();
    m_edit->SelectAll();
  } else if (m_check) {
    m_check->SetTargetSelf();
  } else if (m_popup) {
    m_popup->SetTargetSelf();
  } else if (m_editor && m_editor->canFocus()) {
    m_editor->focus();
  } else if (m_relations) {
    m_relations->SetTargetSelf();
  }
}

void CInfoItem::ListenForMessage(const CP_Message& message) {
  if (m_relations && message.sender == m_relations && message.code == kLV_MsgDoubleClick) return openRelatedAssets();
  // The editor sees the message before the row does, and one it handles goes no further.
  if (m_editor && m_editor->listen(message)) return;
  if (m_popup && message.sender == m_popup) {
    // Compared with the loaded choice and not just set, so that picking the loaded entry again
    // takes the mark off.
    m_changed = m_popup->GetControlVal() != m_choice ? 1 : 0;
    return;
  }
  // The sender is not checked: whichever control of the row gained the focus, it is this row that
  // gets scrolled to.
  if (message.code == kCP_MsgFocusGained) m_contents->scrollToRow(
      static_cast<long>(std::find(m_contents->rows().begin(), m_contents->rows().end(), this) - m_contents->rows().begin()));
}

void CInfoItem::OnDrawSelf() {
  if (CP_Canvas* canvas = GetCanvas()) canvas->FillRect(CalcLocalFrameRect(), m_contents->GetBackgroundColor());
}

void CInfoItem::layoutControls() {
  const long width = m_contents->GetFrameSize().width;
  ResizeFrameTo(width, GetFrameSize().height, false);
  const long labelWidth = m_contents->labelWidth();
  // buildRow lays the label from 4 to labelWidth - 4, which makes it labelWidth - 8 wide.
  if (m_labelPane) m_labelPane->ResizeFrameTo(std::clamp(labelWidth - 8, 1L, width), m_labelPane->GetFrameSize().height, false);
  // Repeats the geometry of buildRow: the value starts 4 after the label column and ends 4 before
  // the right edge, hence the 8 taken off the width. The check box only moves and keeps its size.
  auto place = [&](CP_Pane* pane) {
    if (!pane) return;
    pane->DoMove(labelWidth + 4, pane->GetFrame().top, false);
    if (pane != m_check) pane->ResizeFrameTo(std::max(1L, width - labelWidth - 8), pane->GetFrameSize().height, false);
  };
  place(m_edit);
  place(m_check);
  place(m_popup);
  place(m_relations);
  if (m_editor) m_editor->layout(labelWidth);
  if (IsVisible()) DoRefresh();
}

// ---- loading

CXString CInfoItem::normalizeLineEnds(const CXString& text) const {
  // Where this answers yes, the text passes unchanged. The loaded text and the control's text both
  // go through this function before they are compared, so a difference in line ends alone does not
  // count as an edit.
  if (IsUnicodeAllowedWin()) return text;
  std::u16string s(text.getUChars(), text.length());
  // Drops the LF of each CR LF pair and keeps the CR, so "a\r\nb" becomes "a\rb". writeEntry joins
  // texts with the same single CR.
  for (size_t at = s.find(u"\r\n"); at != std::u16string::npos; at = s.find(u"\r\n", at + 1)) s.erase(at + 1, 1);
  return CXString(s.c_str(), s.size());
}

// Worked out again on each load, because it depends on the shown records and not only on the
// permission found in buildRow. One record whose field is not editable is enough to lock the row
// for all of them.
void CInfoItem::updateReadOnly() {
  // Category information shows the categories' values; it writes none.
  m_readOnly = m_permissionReadOnly || m_contents->records().empty() || !m_contents->isRecordInformation();
  // The categories list takes removals of the records' own assignments.
  if (m_descriptor.uid == qcore::kFieldCategories) return;
  for (const tInfoItemRec& entry : m_contents->records()) {
    if (m_readOnly) break;
    if (!entry.layout) continue;
    const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(
        m_contents->fieldLayout().findColumn(m_descriptor.uid), entry.catalogId);
    // A catalog without this field does not lock the row; writeEntry passes over its records as
    // well.
    if (!field) continue;
    // A lookup that fails counts as not editable.
    qcore::tFieldDesc desc{};
    if (FAILED(entry.layout->LookupField(field->catalogUid, &desc)) || !(desc.flags & qcore::kFieldEditable))
      m_readOnly = true;
  }
}

// loadValue asks this before it loads numbers, dates and booleans. One record without a value, or
// one that cannot be read, leaves the row empty or its check box mixed, without marking the
// records as differing. With no records the answer is true, and the loaders then find nothing to
// loop over.
bool CInfoItem::allRecordsHaveValue() {
  const long column = m_contents->fieldLayout().findColumn(m_descriptor.uid);
  for (const tInfoItemRec& entry : m_contents->records()) {
    const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(column, entry.catalogId);
    if (!field || !entry.information) return false;
    LONG has = 0;
    if (FAILED(entry.information->HasValue(field->catalogUid, &has)) || !has) return false;
  }
  return true;
}

// Compares the formatted texts and not the stored values, so two numbers that are shown alike
// count as equal. A record whose catalog lacks the field contributes an empty text.
long CInfoItem::loadTextValue() {
  const long column = m_contents->fieldLayout().findColumn(m_descriptor.uid);
  bool first = true;
  CXString candidate;
  for (const tInfoItemRec& entry : m_contents->records()) {
    CXString text;
    const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(column, entry.catalogId);
    if (field && m_window &&
        !m_window->formatFieldValue(m_valueType, m_subtype, field->catalogUid, entry.catalogId, entry.tag.get(), -1, text))
      return 0;
    if (first) {
      candidate = text;
      first = false;
    } else if (!(text == candidate)) {
      // Stops at the first difference. m_loadedText stays empty, as loadValue left it, and the
      // grey placeholder depends on that empty field.
      m_valuesDiffer = true;
      return 1;
    }
  }
  // The whole text: editing a long one must not cut it.
  m_loadedText = candidate;
  return 1;
}

namespace {
// The value a category holds in field `uid` of its catalog's category table;
// none when the table has no such field or the category no value.
bool readCategoryValue(qcore::Catalog& catalog, int32_t category, const GUID& uid, qcore::Value* out) {
  *out = std::monostate{};
  if (uid == qcore::kFieldCategoryName) {
    // The name lives in the tree, not among the values.
    qcore::Category c;
    if (!catalog.categories().get(category, &c)) return false;
    *out = c.name;
    return true;
  }
  const qcore::FieldDef* def = catalog.fields().byUid(qcore::TableKind::Categories, uid);
  // A missing field or value is a success with *out still empty. False is left for a name or value
  // that could not be read.
  if (!def || !catalog.records().hasValue(qcore::TableKind::Categories, category, def->shortId)) return true;
  return catalog.records().getValue(qcore::TableKind::Categories, category, def->shortId, out).isOk();
}
}  // namespace

// Reads the values through the catalog hub, with itemId as the category's id. Each value becomes
// either a text for the edit field or a choice for the check box or popup. Both are compared, as
// only one of them carries the value.
long CInfoItem::loadCategoryValue() {
  const long column = m_contents->fieldLayout().findColumn(m_descriptor.uid);
  bool first = true;
  CXString common;
  // What remains when no record is shown: a mixed check box, or a popup with nothing chosen.
  long commonChoice = m_check ? 2 : 0;
  for (const tInfoItemRec& entry : m_contents->records()) {
    const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(column, entry.catalogId);
    qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(entry.catalogId);
    if (!catalog) return 0;
    qcore::Value value;
    if (field && !readCategoryValue(*catalog, entry.itemId, field->catalogUid, &value)) return 0;
    CXString text;
    long choice = m_check ? 0 : 0;
    if (const auto* v = std::get_if<std::string>(&value)) {
      text = CXString::fromUTF8(*v);
    } else if (const auto* v = std::get_if<bool>(&value)) {
      choice = *v ? 1 : 0;
    } else if (const auto* v = std::get_if<int32_t>(&value)) {
      // Goes through uint32_t first, so a count held as a negative int32_t is not sign-extended:
      // -1 is handed on as 4294967295 and not as a 64-bit number near the maximum.
      text = m_subtype == kIntegerByteCount  ? CXString::byteCountToString(static_cast<uint64_t>(static_cast<uint32_t>(*v)))
             : m_subtype == kIntegerDateOnly ? oiuDateOnlyToStr(*v)
             : m_subtype == kIntegerTimeOnly ? oiuTimeOnlyToStr(*v)
                                             : CXString::fromUTF8(std::to_string(*v));
    } else if (const auto* v = std::get_if<double>(&value)) {
      text = CXString::floatToString(*v, 4);
    } else if (const auto* v = std::get_if<qcore::DateValue>(&value)) {
      text = oiuTimeToStr(v->seconds);
    } else if (const auto* v = std::get_if<qcore::ListEntry>(&value)) {
      // Turns the entry's id into its menu position, counted from 1. An id at index 2 of
      // m_listEntries gives 3, and an id that is not listed gives 0.
      const auto at = std::find(m_listEntries.begin(), m_listEntries.end(), v->id);
      choice = at == m_listEntries.end() ? 0 : static_cast<long>(at - m_listEntries.begin()) + 1;
    }
    if (first) {
      common = text;
      commonChoice = choice;
      first = false;
    } else if (!(text == common) || choice != commonChoice) {
      m_valuesDiffer = true;
      // Records that differ show a mixed check box or an empty popup.
      m_choice = m_check ? 2 : 0;
      return 1;
    }
  }
  m_loadedText = common;
  m_choice = commonChoice;
  return 1;
}

long CInfoItem::loadBooleanValue() {
  const long column = m_contents->fieldLayout().findColumn(m_descriptor.uid);
  // -1 means that no record has been read yet, so the first value is taken without a comparison.
  long common = -1;
  for (const tInfoItemRec& entry : m_contents->records()) {
    const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(column, entry.catalogId);
    LONG v = 0;
    // A record that cannot be read is an error here, since for record information loadValue has
    // already made sure that each one has a value.
    if (!field || !entry.information || FAILED(entry.information->GetBoolean(field->catalogUid, &v))) return 0;
    const long value = v ? 1 : 0;
    if (common >= 0 && common != value) {
      m_valuesDiffer = true;
      m_choice = 2;
      return 1;
    }
    common = value;
  }
  m_choice = common < 0 ? 2 : common;
  return 1;
}

long CInfoItem::loadStringList() {
  // The ids and the menu entries are emptied together, because their positions must keep matching.
  m_listEntries.clear();
  if (m_popup) m_popup->RemoveAllMenuItems();
  const std::vector<tInfoItemRec>& records = m_contents->records();
  if (records.empty() || !records.front().layout) return 1;
  // The menu comes from the first record's layout. The other records are matched to it by entry
  // id, and an id it lacks counts as no entry.
  const tInfoItemRec& firstEntry = records.front();
  const long column = m_contents->fieldLayout().findColumn(m_descriptor.uid);
  const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(column, firstEntry.catalogId);
  if (!field) {
    // Without the field there is nothing to choose from, so the row is locked but the load does
    // not fail. A missing list table is treated the same way.
    m_readOnly = true;
    return 1;
  }
  CInterfacePtr<qcore::IStringListTable> table;
  if (FAILED(firstEntry.layout->GetStringListTable(field->catalogUid, table.put())) || !table) {
    m_readOnly = true;
    return 1;
  }
  LONG count = 0;
  if (FAILED(table->Count(&count))) return 0;
  for (LONG i = 0; i < count; ++i) {
    LONG id = 0;
    WCHAR* s = nullptr;
    LONG found = 0;
    if (FAILED(table->GetIDAt(i, &id)) || FAILED(table->GetText(id, CQuorvel::g_LanguageID, &s, &found))) {
      uStringDispose(s);
      return 0;
    }
    const CXString text = takeString(s);
    if (m_popup) m_popup->AppendMenuItem(text);
    // Appended in menu order, so menu item n has its id at index n - 1. The empty item added after
    // the loop has no id, and that is how writeEntry recognises it.
    m_listEntries.push_back(id);
  }
  // The last, empty entry takes the value away.
  if (m_popup) m_popup->AppendMenuItem(CXString());
  // The entry every shown record holds; none when they differ.
  long common = -1;
  for (const tInfoItemRec& entry : records) {
    const CColumnFieldEntry* f = m_contents->fieldLayout().getIndFieldEntryByCatalogID(column, entry.catalogId);
    LONG has = 0, id = 0;
    // 0 covers a record without a value, a failed read and an id missing from the list.
    long index = 0;
    if (f && entry.information && SUCCEEDED(entry.information->HasValue(f->catalogUid, &has)) && has &&
        SUCCEEDED(entry.information->GetListEntry(f->catalogUid, &id))) {
      const auto at = std::find(m_listEntries.begin(), m_listEntries.end(), id);
      index = at == m_listEntries.end() ? 0 : static_cast<long>(at - m_listEntries.begin()) + 1;
    }
    // Records that all lack a value agree on 0, so only -1 can mean that nothing has been compared
    // yet. Positions 2, 2 and 0 make the records differ at the third.
    if (common >= 0 && common != index) {
      m_valuesDiffer = true;
      common = 0;
      break;
    }
    common = index;
  }
  m_choice = std::max(0L, common);
  return 1;
}

// Starts from an empty, unchanged state, so a loader that stops early leaves nothing behind from
// the records shown before. reread only matters to the editors, which get it passed on.
long CInfoItem::loadValue(long reread) {
  m_choice = m_check ? 2 : 0;
  m_loadedText = CXString();
  m_valuesDiffer = false;
  m_changed = 0;
  // Has to come before the loaders: loadStringList may set m_readOnly as well, and this call would
  // overwrite that.
  updateReadOnly();
  long ok = 1;
  // The order of these tests matters. Rows whose control was chosen by field come first, then
  // category information, and only after those does the value type decide.
  if (categoriesEditor()) {
    ok = m_editor->load(reread);
  } else if (m_assetTabs || m_relations) {
    ok = loadAssetReferenceValue();
  } else if (!m_contents->isRecordInformation()) {
    if (m_valueType == kValueStringList) ok = loadStringList();
    // Needs the list filled by the call before it, because it looks up the category's entry id
    // there.
    if (ok) ok = loadCategoryValue();
  } else if (m_valueType == kValueSound) {
    ok = m_editor ? m_editor->load(reread) : 1;
  } else if (m_valueType == kValuePicture) {
    ok = m_editor ? m_editor->load(reread) : 0;
  } else if (m_valueType == kValueStringList) {
    ok = loadStringList();
  } else if (m_valueType == kValueText || allRecordsHaveValue()) {
    // Text is loaded even if a record has none, so an empty and a filled text show as differing.
    // The other types get here only when each record has a value.
    switch (m_valueType) {
      case kValueText:
      case kValueInteger:
      case kValueReal:
      case kValueDate: ok = loadTextValue(); break;
      case kValueBoolean: ok = loadBooleanValue(); break;
      default: break;
    }
  }
  // Done after a failed load too, so that the controls do not go on showing the values of the
  // previous records.
  putStateIntoControls();
  return ok;
}

void CInfoItem::putStateIntoControls() {
  if (m_edit) {
    m_edit->SetText(m_loadedText);
    // Read back from the control, which may have altered the text it was given. Comparing with the
    // original later on could report an edit that nobody made.
    m_loadedText = normalizeLineEnds(m_edit->GetText());
    m_edit->SetReadOnly(m_readOnly);
    m_edit->SetSelection(0, 0);
  }
  if (m_check) {
    m_check->SetValue(m_choice);
    if (m_readOnly) m_check->Disable();
    else m_check->Enable();
  }
  if (m_popup) {
    if (m_choice > 0) m_popup->SetControlVal(m_choice);
    else m_popup->SetText(CXString());
    if (m_readOnly) m_popup->Disable();
    else m_popup->Enable();
  }
  if (m_editor) m_editor->show();
  DoRefresh();
}

// ---- edits

CXString CInfoItem::shownText() const {
  // Answers from the controls and not from the loaded state, so an unsaved edit is part of the
  // answer.
  if (m_edit) return m_edit->GetText();
  if (m_check) {
    const long v = m_check->GetValue();
    return v == 2 ? infoText(kStringMixed, "Mixed") : infoText(v ? 36031 : 36032, v ? "Yes" : "No");
  }
  if (m_popup) return m_popup->GetControlVal() > 0 ? m_popup->GetItemText(m_popup->GetControlVal()) : CXString();
  // The relation list and the category list share a base class and so this loop. categoryList
  // gives null on other rows, which sends them on to the tabs.
  if (CUI_ListControl* list = m_relations ? static_cast<CUI_ListControl*>(m_relations) : categoryList()) {
    // A list's entries, a line each.
    std::u16string text;
    for (long i = 0; i < list->CountItems(); ++i) {
      if (i) text += u"\n";
      text += list->GetItemText(i, 0).str16();
    }
    return CXString(text);
  }
  if (m_assetTabs) {
    // Each tab's title and location, a line each.
    std::u16string text;
    for (long i = 0; i < m_assetTabs->CountTabs(); ++i) {
      if (i) text += u"\n";
      text += m_assetTabs->GetTabText(i).str16() + u": " + assetTabLocation(i).str16();
    }
    return CXString(text);
  }
  return CXString();
}

namespace {
// Where a part of an asset reference points: the file of a native part, else
// the storage's bytes in hex.
CXString assetPartLocation(const qcore::AssetRefPart& part) {
  if (part.storage == qcore::kNativeFileStorage) {
    // assetRefFilePath takes a whole reference, so the single part is wrapped in one of its own.
    qcore::AssetRef one;
    one.parts.push_back(part);
    return CXString::fromUTF8(qcore::assetRefFilePath(one));
  }
  static const char digits[] = "0123456789ABCDEF";
  std::string hex;
  // Two digits for a byte, the high half first: 0x3F adds "3F".
  for (uint8_t b : part.data) hex += {digits[b >> 4], digits[b & 15]};
  return CXString::fromUTF8(hex);
}
}  // namespace

CXString CInfoItem::assetTabLocation(long index) const {
  return index >= 0 && index < static_cast<long>(m_assetPages.size()) ? m_assetPages[size_t(index)]->GetText() : CXString();
}

// Also loads the relation rows, which share this branch of loadValue. The other rows get one tab
// for each part of the reference of a single record. With several records, with none, or with a
// reference that has no parts, the tabs are hidden and the load still succeeds.
long CInfoItem::loadAssetReferenceValue() {
  if (m_relations) return loadRelationList();
  const std::vector<tInfoItemRec>& records = m_contents->records();
  // Brings the tabs and their pages to exactly count, taking away or adding at the end and keeping
  // the ones in between. Tab k must belong to m_assetPages[k], as the loop further down fills both
  // by the same index. False means that a page could not be created.
  auto trimTo = [&](size_t count) {
    while (m_assetPages.size() > count) {
      m_assetTabs->RemoveTab(static_cast<long>(m_assetPages.size()) - 1);
      // The page is found through the vector, so its entry may be dropped only after this call.
      m_assetTabs->DeleteSubPane(m_assetPages.back());
      m_assetPages.pop_back();
    }
    const CP_Size size = m_assetTabs->GetFrameSize();
    while (m_assetPages.size() < count) {
      // The height buildRow set aside for the tab strip: 13 * 3 / 2 + 2 = 21 for a line height of
      // 13.
      const long top = m_lineHeight * 3 / 2 + 2;
      auto* page = new (std::nothrow) CUI_StaticText(
          m_assetTabs, CP_Rect(top, 8, top + m_descriptor.lines * m_lineHeight + 2, std::max(9L, size.width - 5)), CXString());
      if (!page) {
        uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoItem", __LINE__);
        return false;
      }
      page->SetBindings(true, true, false, true);
      const long tab = m_assetTabs->InsertTab(-1, CXString());
      m_assetTabs->AddSubPane(tab, page);
      m_assetPages.push_back(page);
    }
    return true;
  };
  if (records.size() != 1) {
    trimTo(0);
    m_assetTabs->Hide();
    return 1;
  }
  // The reference of the record: the asset's own, or the one the folder
  // reference field holds in its stored form.
  const tInfoItemRec& entry = records.front();
  qcore::AssetRef ref;
  CSuperCollection* collection = m_window ? m_window->getCollection() : nullptr;
  CCatalogCollection* cc = collection ? collection->getCatalogByID(entry.catalogId) : nullptr;
  qcore::Catalog* catalog = cc ? cc->getCatalog() : nullptr;
  if (m_descriptor.uid == qcore::kFieldAssetReference) {
    // A reference that cannot be read becomes an empty one, which hides the tabs instead of
    // failing the load. The folder reference below is handled the same way.
    if (catalog && !catalog->assetRefs().get(entry.itemId, &ref)) ref = {};
  } else if (entry.information) {
    ULONGLONG size = 0;
    LONG has = 0;
    if (SUCCEEDED(entry.information->HasValue(m_descriptor.uid, &has)) && has &&
        SUCCEEDED(entry.information->GetDataSize(m_descriptor.uid, &size)) && size > 0 && size < (1u << 24)) {
      // The test above keeps this block under 16 MiB; a larger value is treated as no reference.
      qcore::Bytes bytes(static_cast<size_t>(size));
      if (FAILED(entry.information->GetData(m_descriptor.uid, bytes.data(), size)) || !qcore::assetRefDecode(bytes, &ref))
        ref = {};
    }
  }
  // Taken before trimTo, which may remove the selected tab. Going by title instead of index keeps
  // the same kind of part in view when another record is loaded.
  const long selected = m_assetTabs->GetSelectedTab();
  const CXString remembered = selected >= 0 ? m_assetTabs->GetTabText(selected) : CXString();
  if (!trimTo(ref.parts.size())) return 0;
  if (ref.parts.empty()) {
    m_assetTabs->Hide();
    return 1;
  }
  // The first part with the remembered title wins. Without one the last native file part is taken,
  // and failing that tab 0. For three parts of which the second and third are native files, and no
  // title that matches, the choice is 2.
  long choice = 0;
  bool matched = false;
  for (size_t k = 0; k < ref.parts.size(); ++k) {
    const CXString title = CXString::fromUTF8(ref.parts[k].name);
    m_assetTabs->SetTabText(static_cast<long>(k), title);
    m_assetPages[k]->SetText(assetPartLocation(ref.parts[k]));
    if (matched) continue;
    if (!remembered.isEmpty() && title == remembered) {
      choice = static_cast<long>(k);
      matched = true;
    } else if (ref.parts[k].storage == qcore::kNativeFileStorage) {
      choice = static_cast<long>(k);
    }
  }
  if (choice != m_assetTabs->GetSelectedTab()) m_assetTabs->SelectTab(choice);
  if (!m_assetTabs->IsVisible()) m_assetTabs->Show();
  m_assetTabs->DoRefresh();
  return 1;
}

// -1 sets a row without a check box apart from the values 0, 1 and 2.
long CInfoItem::checkValue() const { return m_check ? m_check->GetValue() : -1; }

// More than a query: it sets m_changed when a control differs from the loaded state. It never
// clears the flag, so a mark set elsewhere, as by onFieldValuesChanged, stays. A read-only row, or
// one without records, reports 0 whatever the flag says.
long CInfoItem::hasUnsavedChanges() {
  if (m_contents->records().empty() || m_readOnly) return 0;
  if (m_edit && !(normalizeLineEnds(m_edit->GetText()) == m_loadedText)) m_changed = 1;
  if (m_check && m_check->GetValue() != m_choice) m_changed = 1;
  if (m_popup && m_popup->GetControlVal() != m_choice) m_changed = 1;
  return m_changed;
}

// Puts template values into the controls as unsaved edits; the records are not touched until the
// row is committed. A value is taken only when both its field and its type match the row.
void CInfoItem::onFieldValuesChanged(const std::vector<MetadataTemplateValue>& values) {
  if (m_readOnly || m_contents->records().empty()) return;
  for (const MetadataTemplateValue& v : values) {
    if (std::holds_alternative<std::monostate>(v.value) || !(v.field == m_descriptor.uid) ||
        static_cast<long>(v.type) != m_valueType)
      continue;
    if (m_valueType == kValueStringList) {
      const auto* entry = std::get_if<qcore::ListEntry>(&v.value);
      if (!m_popup || !entry) continue;
      // An entry id that the loaded list does not hold is skipped, and the popup keeps its choice.
      const auto it = std::find(m_listEntries.begin(), m_listEntries.end(), static_cast<LONG>(entry->id));
      if (it == m_listEntries.end()) continue;
      m_popup->SetControlVal(static_cast<long>(it - m_listEntries.begin()) + 1);
      m_changed = 1;
      continue;
    }
    if (!m_edit) continue;
    CXString text;
    if (const auto* t = std::get_if<std::string>(&v.value); t && m_valueType == kValueText) {
      // Mode 0 replaces the text; 1 puts the new text after it, 2 before it.
      const CXString given = CXString::fromUTF8(*t);
      // Joins with what the field shows now, unsaved typing included, so several values for one
      // field build on each other. Adding "b" to "a" gives "a b" in mode 1 and "b a" in mode 2.
      // With an empty field both modes give just the new text, without a stray space.
      const CXString now = normalizeLineEnds(m_edit->GetText());
      if (v.stringMode == 1 && !now.isEmpty()) text = CXString(now.str16() + u" " + given.str16());
      else if (v.stringMode == 2 && !now.isEmpty()) text = CXString(given.str16() + u" " + now.str16());
      else text = given;
    } else if (const auto* i = std::get_if<int32_t>(&v.value); i && m_valueType == kValueInteger) {
      // The edit field holds text only, so the number is formatted by its subtype, as
      // loadCategoryValue does, and prepareCommit parses it again on saving.
      if (m_subtype == kIntegerByteCount) text = CXString::byteCountToString(static_cast<uint64_t>(static_cast<uint32_t>(*i)));
      else if (m_subtype == kIntegerDateOnly) text = oiuDateOnlyToStr(*i);
      else if (m_subtype == kIntegerTimeOnly) text = oiuTimeOnlyToStr(*i);
      else text = CXString::fromUTF8(std::to_string(*i));
    } else if (const auto* r = std::get_if<double>(&v.value); r && m_valueType == kValueReal) {
      text = CXString::floatToString(*r, 4);
    } else if (const auto* d = std::get_if<qcore::DateValue>(&v.value); d && m_valueType == kValueDate) {
      text = oiuTimeToStr(static_cast<DWORD>(d->seconds));
    } else {
      continue;  // binary, picture and sound values, and values of another kind
    }
    // The loaded text stays what the records hold, so that leaving without
    // saving puts it back.
    m_edit->SetText(text);
    m_changed = 1;
  }
  DoRefresh();
}

// A nonzero value only sets the mark. 0 also throws the edits away, by letting the editor revert
// and putting the loaded state back into the controls.
void CInfoItem::setChanged(long changed) {
  m_changed = changed;
  if (changed) return;
  if (m_editor) m_editor->revert();
  if (m_edit) m_edit->SetText(m_loadedText);
  if (m_check) m_check->SetValue(m_choice);
  if (m_popup) {
    if (m_choice > 0) m_popup->SetControlVal(m_choice);
    else m_popup->SetText(CXString());
  }
}

// Parses the edited text into m_prepared and returns 0 when the row may be written. Otherwise it
// returns the code of the refusal, fills the message if one was asked for, and selects the text so
// that it can be corrected. Rows that are unchanged or have no edit field return 0 at once and
// leave m_prepared alone.
long CInfoItem::prepareCommit(CXString* message) {
  if (!hasUnsavedChanges() || !m_edit) return 0;
  const CXString text = normalizeLineEnds(m_edit->GetText());
  const long refused = parseFieldText(m_valueType, m_subtype, text, &m_prepared);
  if (!refused) return 0;
  if (message) *message = refusedValueMessage(refused, m_label, text);
  m_edit->SetTargetSelf();
  m_edit->SelectAll();
  return refused;
}

// Writes the row's value into one record. 1 also covers a record with nothing to write, so 0 is a
// real failure, and commitValue stops on it.
long CInfoItem::writeEntry(const tInfoItemRec& entry, long mode) {
  const long column = m_contents->fieldLayout().findColumn(m_descriptor.uid);
  const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(column, entry.catalogId);
  if (!field) return 1;  // the record's catalog has no such field
  qcore::IAssetInformation* info = entry.information.get();
  if (!info) return 0;
  // Looked up for the catalog of this entry, so use it for the calls below and not the uid in
  // m_descriptor.
  const GUID& uid = field->catalogUid;
  switch (m_valueType) {
    case kValueText: {
      const CXString text = normalizeLineEnds(m_edit->GetText());
      // An emptied text takes the value away instead of storing an empty string.
      if (text.isEmpty()) return SUCCEEDED(info->DeleteValue(uid));
      CXString value = text;
      LONG has = 0;
      // Only for records that differed and have a text of their own: mode 0 puts the new text
      // before it, mode 1 after it, and other modes replace it. "new" over "old" becomes
      // "new\rold" in mode 0. These numbers are not the stringMode values of onFieldValuesChanged.
      if (m_valuesDiffer && (mode == 0 || mode == 1) && SUCCEEDED(info->HasValue(uid, &has)) && has) {
        WCHAR* own = nullptr;
        // Without the record's own text a join would lose it, so a failed read ends the write.
        if (FAILED(info->GetString(uid, &own))) return 0;
        const CXString old = takeString(own);
        value = mode == 0 ? text + CXString(u"\r") + old : old + CXString(u"\r") + text;
      }
      uString s = value.getNewUString();
      if (!s) return 0;
      // Kept in a variable so that the string is disposed of after a failure too.
      const HRESULT hr = info->SetString(uid, reinterpret_cast<const WCHAR*>(s));
      uStringDispose(s);
      return SUCCEEDED(hr);
    }
    case kValueInteger:
    case kValueReal:
    case kValueDate:
      // m_prepared holds what prepareCommit parsed from this row's text; nothing is parsed again
      // here. An empty input deletes the value.
      if (m_prepared.empty) return SUCCEEDED(info->DeleteValue(uid));
      if (m_valueType == kValueInteger) return SUCCEEDED(info->SetInteger(uid, m_prepared.integer));
      if (m_valueType == kValueReal) return SUCCEEDED(info->SetReal(uid, m_prepared.real));
      return SUCCEEDED(info->SetDate(uid, m_prepared.date));
    case kValueBoolean:
      // commitValue has already turned back a mixed box, so the value is 0 or 1 here.
      return SUCCEEDED(info->SetBoolean(uid, m_check->GetValue() ? 1 : 0));
    case kValueStringList: {
      const long index = m_popup->GetControlVal();
      // Covers both an empty choice, 0, and the empty item after the last entry. With 3 ids, items
      // 1 to 3 set an entry and item 4 deletes the value.
      if (index <= 0 || index > static_cast<long>(m_listEntries.size())) return SUCCEEDED(info->DeleteValue(uid));
      return SUCCEEDED(info->SetListEntry(uid, m_listEntries[size_t(index - 1)]));
    }
    case kValueSound: return m_editor ? m_editor->write(entry, uid, mode) : 1;
    case kValuePicture: return m_editor ? m_editor->write(entry, uid, mode) : 1;
    default:
      return 1;
  }
}

long CInfoItem::commitValue(long mode) {
  // The categories row writes no value here: its editor is told that the save took place, and the
  // mark is cleared.
  if (categoriesEditor()) {
    m_editor->written();
    m_changed = 0;
    return 1;
  }
  // setChanged(0) also reverts, so a row that is read-only does not go on showing an edit that was
  // never written.
  if (!hasUnsavedChanges() || m_readOnly) {
    setChanged(0);
    return 1;
  }
  // A mixed check box stays as the records have it.
  if (m_check && m_check->GetValue() == 2) {
    setChanged(0);
    return 1;
  }
  // Stops at the first record that fails. The mark and the loaded state are left as they were, so
  // the row still counts as changed; records written before the failure are not put back here.
  for (const tInfoItemRec& entry : m_contents->records())
    if (!writeEntry(entry, mode)) return 0;
  if (m_editor) m_editor->written();
  // What the controls show becomes the new loaded state, so the next hasUnsavedChanges finds no
  // difference.
  if (m_edit) m_loadedText = normalizeLineEnds(m_edit->GetText());
  if (m_check) m_choice = m_check->GetValue();
  if (m_popup) m_choice = m_popup->GetControlVal();
  // Records that differed may still do so after the write: "new" joined before "a" and "b" leaves
  // "new\ra" and "new\rb". The common value therefore has to be found again from the records.
  if (m_valuesDiffer) loadValue(0);
  m_changed = 0;
  return 1;
}

// ---- sound rows: CInfoSoundEditor

CInfoSoundEditor* CInfoItem::soundEditor() const { return dynamic_cast<CInfoSoundEditor*>(m_editor.get()); }

// These calls, like the picture ones further down, forward to the row's editor. On a row of
// another kind the cast gives null and they answer false, null or 0.
bool CInfoItem::hasSound() const { return soundEditor() && soundEditor()->hasSound(); }
bool CInfoItem::isPlaying() const { return soundEditor() && soundEditor()->isPlaying(); }

CAudioField& CInfoItem::audioField() {
  // One object shared by all such rows, there so that a reference can be returned. Anything put
  // into it would show up in each of them.
  static CAudioField none;  // rows of other kinds hold no sound
  return soundEditor() ? soundEditor()->audioField() : none;
}

CP_PictureButton* CInfoItem::recordButton() const { return soundEditor() ? soundEditor()->recordButton() : nullptr; }
CP_PictureButton* CInfoItem::playButton() const { return soundEditor() ? soundEditor()->playButton() : nullptr; }
CP_PictureButton* CInfoItem::stopButton() const { return soundEditor() ? soundEditor()->stopButton() : nullptr; }
CP_PictureButton* CInfoItem::deleteButton() const { return soundEditor() ? soundEditor()->deleteButton() : nullptr; }

// Goes on idling as long as the editor asks for it. A row without an editor stops at its first
// idle event.
void CInfoItem::OnIdleSelf(CP_Event*) {
  if (m_editor && m_editor->idle()) return;
  StopIdling();
}

void CInfoItem::ShowSelf() {
  CP_View::ShowSelf();
  // Comes after the base call because the editor may look at the row's visibility, as
  // updateSoundButtons does.
  if (m_editor) m_editor->rowShown();
}

void CInfoItem::HideSelf() {
  // The sound editor stops playing here, so a sound does not go on from a row that is hidden.
  if (m_editor) m_editor->rowHidden();
  CP_View::HideSelf();
}

// ---- picture rows: CInfoPictureEditor

CInfoPictureEditor* CInfoItem::pictureEditor() const { return dynamic_cast<CInfoPictureEditor*>(m_editor.get()); }

long CInfoItem::copyPicture() { return pictureEditor() ? pictureEditor()->copyPicture() : 0; }
long CInfoItem::pastePicture(const uint8_t* dib, size_t size) {
  return pictureEditor() ? pictureEditor()->pastePicture(dib, size) : 0;
}
long CInfoItem::takeDroppedFile(const std::string& path) {
  return pictureEditor() ? pictureEditor()->takeDroppedFile(path) : 0;
}
long CInfoItem::clearPicture() { return pictureEditor() ? pictureEditor()->clearPicture() : 0; }
long CInfoItem::rotatePicture(long quarterTurns) {
  return pictureEditor() ? pictureEditor()->rotatePicture(quarterTurns) : 0;
}
CInfoPictureWell* CInfoItem::pictureWell() const { return pictureEditor() ? pictureEditor()->pictureWell() : nullptr; }
long CInfoItem::rotationCount() const { return pictureEditor() ? pictureEditor()->rotationCount() : 0; }

// ---- the Categories row

CInfoCategoryList::CInfoCategoryList(CInfoItem* row, const CP_Rect& frame)
    : CUI_ListControl(row, frame, row, 0, true), m_row(row) {
  SetDropDestination(true);
}

// Makes the same call as the drop but with apply 0, so the cursor shows the answer the drop itself
// would get from the row.
long CInfoCategoryList::OnDragOver(CDropTarget& drop, const CP_Point&) {
  std::vector<uint8_t> block;
  return drop.GetData(categoryDragFormat(), block) && m_row->dropCategories(block, 0) ? kCP_DropCopy : kCP_DropNone;
}

// The position is ignored: it makes no difference where in the list the categories are dropped.
long CInfoCategoryList::ItemWasDropped(long, CDropTarget& drop) {
  std::vector<uint8_t> block;
  if (!drop.GetData(categoryDragFormat(), block)) return kCP_DropNone;
  return m_row->dropCategories(block, 1) ? kCP_DropCopy : kCP_DropNone;
}

bool CInfoCategoryList::OnKeyDown(long key, CP_Event* event) {
  // The key counts as handled even if no category was removed.
  if (infoIsClearKey(key)) {
    m_row->removeSelectedCategories();
    return true;
  }
  return CUI_ListControl::OnKeyDown(key, event);
}

// Null on other rows. loadValue and commitValue use this to tell the Categories row from the rest,
// and the calls below to answer 0 or null.
CInfoCategoriesEditor* CInfoItem::categoriesEditor() const {
  return dynamic_cast<CInfoCategoriesEditor*>(m_editor.get());
}

long CInfoItem::removeSelectedCategories() {
  return categoriesEditor() ? categoriesEditor()->removeSelectedCategories() : 0;
}
long CInfoItem::dropCategories(const std::vector<uint8_t>& block, long apply) {
  return categoriesEditor() ? categoriesEditor()->dropCategories(block, apply) : 0;
}
void CInfoItem::showCategoriesInTree() {
  if (categoriesEditor()) categoriesEditor()->showCategoriesInTree();
}
CInfoCategoryList* CInfoItem::categoryList() const {
  return categoriesEditor() ? categoriesEditor()->categoryList() : nullptr;
}
CP_TabbedView* CInfoItem::categoryTabs() const {
  return categoriesEditor() ? categoriesEditor()->categoryTabs() : nullptr;
}

// ---- the relation rows

CInfoItemList::CInfoItemList(CInfoItem* row, const CP_Rect& frame) : CUI_ListControl(row, frame, row, 0, true) {
  SetSorted(0, 0);
}

// Returns 1 with *out empty when the record has no such value, so callers can treat that as a
// record without relations. 0 means that the value could not be read or decoded.
long CInfoItem::readRelationValue(const tInfoItemRec& entry, CAssetXRefField* out) {
  *out = CAssetXRefField();
  if (!entry.information) return 1;
  const CColumnFieldEntry* field = m_contents->fieldLayout().getIndFieldEntryByCatalogID(
      m_contents->fieldLayout().findColumn(m_descriptor.uid), entry.catalogId);
  if (!field) return 1;  // the record's catalog has no such field
  LONG has = 0;
  if (FAILED(entry.information->HasValue(field->catalogUid, &has))) return 0;
  if (!has) return 1;
  ULONGLONG size = 0;
  // The size is 64 bits wide; the comparison with SIZE_MAX keeps the cast below from cutting it
  // off where size_t is smaller.
  if (FAILED(entry.information->GetDataSize(field->catalogUid, &size)) || size > SIZE_MAX) return 0;
  qcore::Bytes data;
  try {
    data.resize(static_cast<size_t>(size));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (FAILED(entry.information->GetData(field->catalogUid, data.data(), size))) return 0;
  return out->setData(data.data(), data.size()).isOk() ? 1 : 0;
}

long CInfoItem::loadRelationList() {
  m_relations->DeleteAllItems();
  // Cleared along with the list, so that showing several records leaves no relations of the
  // previous one behind.
  m_relationValue = CAssetXRefField();
  const std::vector<tInfoItemRec>& records = m_contents->records();
  long ok = 1;
  // The relations of one record only.
  if (records.size() == 1 && (ok = readRelationValue(records.front(), &m_relationValue))) {
    for (long i = 0; i < m_relationValue.countXRefAssets(); ++i) {
      std::string name;
      if (!m_relationValue.getXRefIndAssetName(i, &name)) {
        ok = 0;
        break;
      }
      // The item data is the index of the relation in the value. openRelatedAssets goes by it and
      // not by the row, which sorting may have moved.
      m_relations->AppendItem(CXString::fromUTF8(name), i);
    }
    m_relations->SetSorted(0, 0);
  }
  m_relations->DoRefresh();
  return ok;
}

// Opens the selected relations together, gathered into one pack of record ids, and does nothing if
// the value cannot be read.
void CInfoItem::openRelatedAssets() {
  if (!m_relations || !m_window) return;
  const std::vector<tInfoItemRec>& records = m_contents->records();
  CRecordIDGroups pack;
  CAssetXRefField value;
  // Read from the record again. The list's item data are indexes into this value, which holds only
  // as long as the list was loaded from the same record.
  if (records.empty() || !readRelationValue(records.front(), &value)) return;
  for (long row : m_relations->GetSelectedRows())
    if (!mergeXRefAssetRefs(value, m_relations->GetItemData(row), &pack)) return;
  // With no row selected the pack stays empty and there is nothing to open.
  if (!pack.empty()) m_window->commands().openRecordsFromPack(pack);
  disposeRecordIDPack(&pack);
}
