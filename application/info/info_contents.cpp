/*
 * Shows the fields of one or more records, or of categories, as a column of editable rows, and
 * writes the edits back. attach supplies the catalog window, rebuildRows turns the view settings
 * into one row per field, and showRecords looks up the records and has the rows load their values.
 * saveChanges goes the other way: the rows are checked, put their values into the record tags, and
 * the tags are then saved. Moving to another record, and a rebuild that was asked for, wait for
 * OnIdleSelf. m_busy marks a running save, which holds back the rebuild and lets updateRecord
 * recognise the save's own notices.
 */
#include "application/info/info_contents.h"

#include <algorithm>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/field_format.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "application/info/info_picture.h"
#include "application/info/info_view.h"
#include "application/info/info_window.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_dialog.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/super_collection.h"

namespace {
constexpr long kCmdCloseWindow = 41;
// The question a save asks when an edited text replaces texts that differed
// among the shown records, and the titles of its answers.
enum : long {
  kStrDifferingTexts = 52146,
  kStrTextBefore = 52147,
  kStrTextAfter = 52148,
  kStrTextReplace = 52149,
  kStrSaveFailed = 52150
};
}  // namespace

CInfoContents::CInfoContents(CInfoView* view, const CP_Rect& frame)
    : CP_View(view, frame), CP_M_Commander(view), m_view(view) {
  SetBackgroundColor(CP_RGB_GRAY_1_COLOR);
}

// Ends what attach started, so that no idle call reaches a destroyed object.
CInfoContents::~CInfoContents() { StopIdling(); }

// Has to run before the rows are built: without m_window buildFieldList gives up. A recordFlag
// other than 0 means records, 0 means categories, and this decides which view settings and layouts
// are used.
long CInfoContents::attach(CCatalogView* window, long labelWidth, long recordFlag) {
  m_window = window;
  m_labelWidth = labelWidth;
  m_recordFlag = recordFlag;
  StartIdling();
  return 1;
}

void CInfoContents::applyMetadataTemplate(long index) {
  CSuperCollection* c = m_window ? m_window->getCollection() : nullptr;
  CQuorvelSession* session = c ? c->peekQuorvelSession() : nullptr;
  if (!session || !session->getPreferences()) return;
  MetadataTemplate chosen;
  if (!session->getPreferences()->getMetadataTemplates()->get(index, &chosen)) return;
  // Each row is given the whole set of template values. Nothing is saved here; that is left to
  // saveChanges.
  for (CInfoItem* row : m_rows) row->onFieldValuesChanged(chosen.values);
}

// Counts the whole collection of the window, not the records shown here.
long CInfoContents::countAll() const {
  CSuperCollection* c = m_window ? m_window->getCollection() : nullptr;
  return c ? c->getCount() : 0;
}

std::vector<RecordKey> CInfoContents::shownKeys() const {
  std::vector<RecordKey> keys;
  for (const tInfoItemRec& r : m_records) keys.push_back({r.catalogId, r.itemId});
  return keys;
}

// Fills m_layout and m_descriptors side by side: index i means the same field in both, which
// rebuildRows relies on. On failure the descriptors stay empty and the result is 0.
long CInfoContents::buildFieldList() {
  m_descriptors.clear();
  m_layout.m_fields_RemoveAll();
  if (!m_window) return 0;
  std::vector<qcore::InfoFieldDescriptor> wanted;
  const bool inWindow = m_view->ownerWindow() != nullptr;
  if (m_recordFlag ? !qcore::getInfoViewSettings(m_window->viewSettings().currentViewSet(), inWindow, &wanted, nullptr)
                   : !qcore::getInfoViewColors(categoryViewSetName(), &wanted, nullptr))
    return 0;
  std::vector<qcore::ViewSetField> requests;
  for (const qcore::InfoFieldDescriptor& d : wanted) requests.push_back({d.uid, d.name, 1, 100});
  if (!m_window->buildSuperLayout(0, requests, m_layout, m_recordFlag == 0)) return 0;
  // One descriptor per field that some catalog has, in the layout's order.
  for (long i = 0; i < m_layout.countColumns(); ++i) {
    const CColumnMaster* master = m_layout.getMasterFieldEntry(i);
    // requestIndex leads back to the wanted field. If A, B and C are wanted and no catalog has B,
    // the layout has two columns with the request indices 0 and 2, and the descriptors become A
    // and C.
    m_descriptors.push_back(wanted[size_t(master->requestIndex)]);
  }
  return 1;
}

// The main tab, or having no selected tab at all, stands for all categories. Any other tab has a
// view set under its own name.
std::string CInfoContents::categoryViewSetName() const {
  CCategoryPane* pane = m_window ? m_window->getCategoryPane() : nullptr;
  const CCategoryTabProperty* tab = pane && pane->getCategoryTab() ? pane->getCategoryTab()->getSelectedTabProperty() : nullptr;
  if (!tab || tab->tabID == kMainTabID) return qcore::kAllCategoriesViewSetName;
  return tab->name.getUTF8();
}

bool CInfoContents::isAnyRowPlaying() const {
  return std::any_of(m_rows.begin(), m_rows.end(), [](const CInfoItem* row) { return row->isPlaying(); });
}

// Replaces all rows by new ones for the current field list. With mode 1 the values of the records
// still available are loaded as well; with another mode the rows stay without values until the
// caller loads them. Unsaved edits go with the old rows. m_rebuilding keeps OnDrawSelf from
// painting in between.
long CInfoContents::rebuildRows(long mode) {
  m_rebuilding = true;
  long ok = buildFieldList();
  for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) DeleteSubPane(*it);
  m_rows.clear();
  // The remembered row has just been deleted, and BeTargetSelf would otherwise use a dangling
  // pointer.
  m_focusRow = nullptr;
  m_topRow = 0;
  long top = 0;
  const long width = GetFrameSize().width;
  for (size_t i = 0; ok && i < m_descriptors.size(); ++i) {
    const CColumnMaster* master = m_layout.getMasterFieldEntry(static_cast<long>(i));
    // Only buildRow moves top on, through the pointer it is given, so each row starts where the
    // one before it left top. The height of 20 is just a starting value.
    auto* row = new (std::nothrow) CInfoItem(this, CP_Rect(top, 0, top + 20, width));
    if (!row) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "InfoContents", __LINE__);
      ok = 0;
      break;
    }
    // In record mode the categories field is shown as text, whatever type the layout gives for it.
    const long type = m_recordFlag && m_descriptors[i].uid == qcore::kFieldCategories ? kValueText : static_cast<long>(master->type);
    if (!row->buildRow(m_descriptors[i], type, static_cast<long>(master->interpretation), master->name, m_window, &top)) {
      // This row is not in m_rows yet, so the next rebuild would not find it and it has to be
      // deleted here. The rows before it stay.
      DeleteSubPane(row);
      ok = 0;
      break;
    }
    // The rows take the contents' width from OnSetSize alone: bound to its
    // right edge as well they would follow a change twice, and a window made
    // narrower would squeeze the value column to nothing.
    row->SetBindings(true, true, false, false);
    m_rows.push_back(row);
  }
  // ok can still be 1 only if buildFieldList found a window, which is why m_window is used
  // unchecked below.
  if (ok && mode == 1) {
    // Records whose catalog left the collection go.
    CSuperCollection* c = m_window->getCollection();
    std::erase_if(m_records, [&](const tInfoItemRec& r) { return !c || !c->getCatalogByID(r.catalogId); });
    ok = updateAfterChange(0);
  }
  m_rebuilding = false;
  DoRefresh();
  return ok;
}

// Collects the interfaces that showing and saving a record needs. out is assigned only at the very
// end, so after a failure it still holds what it held before.
long CInfoContents::resolveRecord(const RecordKey& key, tInfoItemRec* out) const {
  CSuperCollection* collection = m_window ? m_window->getCollection() : nullptr;
  CCatalogCollection* cc = collection ? collection->getCatalogByID(key.catalogId) : nullptr;
  qcore::ICatalog* catalog = cc ? cc->peekICatalog() : nullptr;
  if (!catalog) return 0;
  tInfoItemRec r;
  r.catalogId = key.catalogId;
  r.itemId = key.recordId;
  r.catalog = CInterfacePtr<qcore::ICatalog>(catalog);
  if (FAILED(m_recordFlag ? catalog->GetRecordLayout(r.layout.put()) : catalog->GetCategoryLayout(r.layout.put())) ||
      !r.layout)
    return 0;
  // Only records have a tag; for categories it stays empty, and saveChanges skips such entries.
  // The tag and its information are required, while the categories interface may be missing.
  if (m_recordFlag) {
    r.tag.attach(collection->getAssetTag(key.catalogId, key.recordId));
    if (!r.tag) return 0;
    if (FAILED(r.tag.queryInterface(qcore::IID_IAssetInformation, r.information))) return 0;
    r.tag.queryInterface(qcore::IID_IAssetTagCategories, r.categories);
  }
  *out = std::move(r);
  return 1;
}

// Replaces the shown records without asking about unsaved edits, so that has to be settled before
// the call. Of the keys A, B and C with B not available, only A is shown.
long CInfoContents::showRecords(const std::vector<RecordKey>& records) {
  m_records.clear();
  for (const RecordKey& key : records) {
    tInfoItemRec r;
    if (!resolveRecord(key, &r)) break;  // the list ends at a record that cannot be had
    m_records.push_back(std::move(r));
  }
  if (!m_records.empty() && m_recordFlag && m_window && m_window->getCollection())
    m_currentIndex = m_window->getCollection()->getAssetTagPosition(m_records.front().catalogId, m_records.front().itemId);
  const long ok = updateAfterChange(1);
  m_view->updateWindowTitle();
  return ok;
}

long CInfoContents::updateAfterChange(long reread) {
  long ok = 1;
  // A row that fails to load does not stop the others; the result is 0 if any of them failed.
  for (CInfoItem* row : m_rows)
    if (!row->loadValue(reread)) ok = 0;
  m_view->updateWindowTitle();
  DoRefresh();
  return ok;
}

// Takes in a notice that a record has changed or, with mode 1, is gone. An itemId of -1 stands for
// all shown records of the catalog. The rows are reloaded once at the end, and not at all if the
// user cancels.
void CInfoContents::updateRecord(int32_t catalogId, int32_t itemId, long mode) {
  // The notice of this contents' own save, once for each record it writes:
  // another notice while the save runs is someone else's change (made, say,
  // in answer to this save's notice in another window).
  if (mode == 0 && m_busy) {
    const auto own = std::find(m_saving.begin(), m_saving.end(), RecordKey{catalogId, itemId});
    if (own != m_saving.end()) {
      // Each entry answers for one notice only. A second notice for the same record is therefore
      // handled as a change made elsewhere.
      m_saving.erase(own);
      return;
    }
  }
  bool matched = false, cancelled = false;
  for (size_t i = 0; i < m_records.size() && !cancelled;) {
    tInfoItemRec& r = m_records[i];
    if (r.catalogId != catalogId || (itemId != -1 && r.itemId != itemId)) {
      ++i;
      continue;
    }
    matched = true;
    if (mode == 1) {
      // i stays where it is, because the next record moves into the freed place.
      m_records.erase(m_records.begin() + static_cast<long>(i));
    } else {
      // Another window changed the record: the user decides about edits here.
      const RecordKey key{r.catalogId, r.itemId};
      // key is a copy because a save started by the question below may replace m_records, after
      // which r must not be used any more.
      if (hasUnsavedChanges()) {
        long answer = 0;
        // Here the whole pass ends: neither this record nor the rows are refreshed, so the edits
        // on screen survive.
        if (m_view->checkUnsavedChanges(1, &answer) != 0 && answer != 4) {
          cancelled = true;
          break;
        }
        // Saving told this contents of its own changes meanwhile.
        if (i >= m_records.size() || m_records[i].catalogId != key.catalogId || m_records[i].itemId != key.recordId) break;
      }
      tInfoItemRec fresh;
      // If the record can no longer be had, the old entry is kept.
      if (resolveRecord(key, &fresh)) m_records[i] = std::move(fresh);
      ++i;
    }
    if (itemId != -1) break;
  }
  if (matched && !cancelled) updateAfterChange(0);
}

void CInfoContents::setLabelWidth(long width) {
  m_labelWidth = width;
  for (CInfoItem* row : m_rows) row->layoutControls();
}

bool CInfoContents::hasUnsavedChanges() {
  bool any = false;
  for (CInfoItem* row : m_rows)
    if (row->hasUnsavedChanges()) any = true;
  return any;
}

void CInfoContents::revertChanges() {
  for (CInfoItem* row : m_rows) row->setChanged(0);
}

// Works in three passes: all rows are checked, all rows put their values into the tags, and then
// each tag is saved. A bad value found in the first pass therefore changes nothing. A call during
// a running save returns 0 at once. Each way out must clear m_busy, or every later save would be
// turned away and a pending rebuild would wait for good.
long CInfoContents::saveChanges() {
  if (m_busy) return 0;
  m_busy = true;
  // Every edited value must be one its field takes before anything is written.
  for (CInfoItem* row : m_rows) {
    CXString message;
    // True means that the value is refused, with the reason in message. The edits stay, and the
    // focus goes to the field to be corrected.
    if (row->prepareCommit(&message)) {
      m_busy = false;
      dlgShowDialog(3, message, 1);
      if (CP_M_Commander* field = row->textField()) field->SetTargetSelf();
      return 0;
    }
  }
  // The mode tells commitValue where a new text goes: 0 before the old one, 1 after it, 2 in its
  // place.
  long mode = 2;
  const bool differingText = std::any_of(m_rows.begin(), m_rows.end(), [](CInfoItem* row) {
    return row->valueType() == kValueText && row->valuesDiffer() && row->hasUnsavedChanges();
  });
  // With a single record there are no differing texts to keep, so the question is left out and the
  // text is replaced.
  if (m_records.size() > 1 && differingText) {
    const long answer = dlgShowDialogTitled(
        3, infoText(kStrDifferingTexts, "The records hold different texts. Where does the new text go?"),
        {{kAnswerTextAfter, infoText(kStrTextAfter, "After")},
         {kAnswerTextReplace, infoText(kStrTextReplace, "Replace")},
         {kAnswerTextBefore, infoText(kStrTextBefore, "Before")},
         {2, CXString("Cancel")}},  // the framework's own title
        0);
    // Any other answer, Cancel included, ends the save before a value has been written; the edits
    // stay in the rows.
    if (answer != kAnswerTextAfter && answer != kAnswerTextReplace && answer != kAnswerTextBefore) {
      m_busy = false;
      return 0;
    }
    mode = answer == kAnswerTextBefore ? 0 : answer == kAnswerTextAfter ? 1 : 2;
  }
  long ok = 1;
  // The values only go into the tags here. Nothing is saved until all rows have succeeded, so
  // Revert can still take everything back.
  for (CInfoItem* row : m_rows)
    if (!row->commitValue(mode)) {
      ok = 0;
      break;
    }
  if (!ok) {
    // A write that failed leaves no record half written.
    for (tInfoItemRec& r : m_records)
      if (r.tag) r.tag->Revert();
    m_busy = false;
    return 0;
  }
  // Has to be filled before the first Save, because updateRecord may be called for these records
  // while Save is running.
  m_saving = shownKeys();
  // The notices of a save may replace the shown records (with fresh ones
  // after a change another window made in answer): the save goes on with
  // its own.
  const std::vector<tInfoItemRec> saving = m_records;
  for (size_t i = 0; i < saving.size(); ++i) {
    const tInfoItemRec& r = saving[i];
    // Entries without a tag, as in category mode, have nothing to save.
    if (!r.tag) continue;
    WCHAR* name = nullptr;
    if (!r.catalog || FAILED(r.catalog->GetName(&name))) {
      ok = 0;
      break;
    }
    // The name is fetched ahead of Save so that it is at hand for the message if Save fails.
    const CXString catalogName(name ? name : u"");
    takeString(name);
    if (FAILED(r.tag->Save())) {
      // Said, not only answered: the command that saved looks at no result.
      // The records saved before this one stay saved; this one and those
      // after it drop the edit, and the rows show what the records hold.
      for (size_t j = i; j < saving.size(); ++j)
        if (saving[j].tag) saving[j].tag->Revert();
      for (CInfoItem* row : m_rows) row->loadValue(1);
      CXString message;
      message.Format(infoText(kStrSaveFailed, "The changes could not be saved in a record of the catalog \"%s\". "
                                              "The records saved before it have them; it and the records after it "
                                              "keep their values."),
                     catalogName);
      dlgShowDialog(2, message, 1);
      ok = 0;
      break;
    }
  }
  // Entries whose notice did not arrive are dropped, so that they cannot hide a later change made
  // elsewhere.
  m_saving.clear();
  m_busy = false;
  m_view->updateWindowTitle();
  return ok;
}

// Only notes which record to show; OnIdleSelf loads it. Commands that come faster than idle calls
// build on the noted record: from position 5, two steps forward note 6 and then 7, and only 7 is
// loaded.
void CInfoContents::runRecordCommand(long command) {
  CSuperCollection* collection = m_window ? m_window->getCollection() : nullptr;
  if (!collection) return;
  const long count = collection->getCount();
  if (count <= 0) return;
  long index = m_currentIndex;
  // A record already noted comes first. Otherwise a step back starts from the first shown record
  // and a step forward from the last: with positions 3 to 5 shown, back leads to 2 and forward to
  // 6.
  const RecordKey reference = m_pending ? m_pendingRecord
                              : m_records.empty() ? RecordKey{-1, -1}
                              : (command == 308 || command == 333) ? RecordKey{m_records.front().catalogId, m_records.front().itemId}
                                                                   : RecordKey{m_records.back().catalogId, m_records.back().itemId};
  long base = reference.catalogId >= 0 ? collection->getAssetTagPosition(reference.catalogId, reference.recordId) : -1;
  // The reference record may have left the collection; its last known position then takes its
  // place.
  if (base < 0) base = m_currentIndex;
  const bool given = !m_records.empty() || m_pending;
  // Each pair of commands does the same: first, previous, next and last record. The steps stop at
  // either end without wrapping. With nothing shown, previous begins at the last record and next
  // at the first.
  switch (command) {
    case 307: case 332: index = 0; break;
    case 308: case 333: index = given ? std::max(0L, base - 1) : count - 1; break;
    case 309: case 334: index = given ? std::min(count - 1, base + 1) : 0; break;
    case 310: case 335: index = count - 1; break;
    default: return;
  }
  RecordKey key;
  // If there is no record at the index, the position and any earlier noted record stay as they
  // were.
  if (!collection->getIndAssetTag(index, &key)) return;
  m_currentIndex = index;
  m_pendingRecord = key;
  m_pending = true;
}

// index is set only when a row is found, so callers give it a starting value to recognise a miss.
CInfoItem* CInfoContents::findTargetRow(long* index) const {
  for (size_t i = 0; i < m_rows.size(); ++i)
    if (m_rows[i]->isCommandTarget()) {
      if (index) *index = static_cast<long>(i);
      return m_rows[i];
    }
  return nullptr;
}

CInfoItem* CInfoContents::findRow(const GUID& field) const {
  for (CInfoItem* row : m_rows)
    if (row->fieldUID() == field) return row;
  return nullptr;
}

long CInfoContents::rowHeightSum() const {
  long sum = 0;
  for (CInfoItem* row : m_rows) sum += row->GetFrameSize().height;
  return sum;
}

void CInfoContents::scrollToRow(long row) {
  if (m_rows.empty()) return;
  // The highest top row that still fills the pane.
  const long height = GetFrameSize().height;
  long maxTop = static_cast<long>(m_rows.size()) - 1, below = 0;
  // Adds up heights from the last row upwards until they no longer fit. Ten rows of 20 in a pane
  // of 100 give maxTop 5, as rows 5 to 9 fill it exactly. A last row taller than the pane can
  // still become the top row.
  for (long i = static_cast<long>(m_rows.size()) - 1; i >= 0; --i) {
    below += m_rows[size_t(i)]->GetFrameSize().height;
    if (below > height) break;
    maxTop = i;
  }
  const long wanted = std::clamp(row, 0L, maxTop);
  // A row below the visible ones scrolls just far enough to show it.
  long target = m_topRow;
  if (wanted < m_topRow) {
    target = wanted;
  } else {
    long bottom = 0;
    // bottom is the distance from the top of the pane to the lower edge of the wanted row. In the
    // same pane, with row 0 on top and row 6 wanted, it is 140; dropping rows 0 and 1 brings it to
    // 100, so row 2 becomes the top row.
    for (long i = m_topRow; i <= row && i < static_cast<long>(m_rows.size()); ++i) bottom += m_rows[size_t(i)]->GetFrameSize().height;
    while (bottom > height && target < std::min(row, maxTop)) {
      bottom -= m_rows[size_t(target)]->GetFrameSize().height;
      ++target;
    }
  }
  if (target == m_topRow) return;
  m_topRow = target;
  layoutRows();
}

void CInfoContents::layoutRows() {
  long top = 0;
  // Starts above the pane by the height of the rows scrolled away, so that the top row lands at 0.
  // With two rows of 20 above it, the first row is placed at -40. Rows with a negative position
  // are hidden.
  for (long i = 0; i < m_topRow; ++i) top -= m_rows[size_t(i)]->GetFrameSize().height;
  for (CInfoItem* row : m_rows) {
    row->DoMove(0, top, false);
    const bool inside = top >= 0 && top < GetFrameSize().height;
    if (inside) row->Show();
    else if (top < 0) row->Hide();
    else row->Show();
    top += row->GetFrameSize().height;
  }
  DoRefresh();
}

bool CInfoContents::OnMouseWheel(long delta, bool, unsigned) {
  // A delta of up to 120 is one step and larger ones are divided, rounding down: 360 gives 3
  // steps, 300 gives 2.
  const long steps = std::abs(delta) > 120 ? std::abs(delta) / 120 : 1;
  scrollToRow(m_topRow + (delta > 0 ? -steps : steps));
  return true;
}

// row has to be one of m_rows, since its index is looked up there. It is scrolled into view before
// it takes the focus.
void CInfoContents::focusRow(CInfoItem* row) {
  if (!row) return;
  const long index = static_cast<long>(std::find(m_rows.begin(), m_rows.end(), row) - m_rows.begin());
  scrollToRow(index);
  m_focusRow = row;
  row->SetTargetSelf();
}

bool CInfoContents::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  // Code 27 is Escape. The key is used up here even when the contents have no window of their own
  // to close.
  if ((key & kCP_CharacterKey) && code == 27) {
    if (CInfoWindow* w = m_view->ownerWindow()) w->DoMenuCommand(kCmdCloseWindow);
    return true;
  }
  // Backspace and Delete clear what the row under them takes away (list
  // entries, a picture); elsewhere in the rows they do nothing: they must
  // not reach the catalog window, which would take the shown records out.
  if (infoIsClearKey(key)) return true;
  // Return ends an entry here; it does not open the window's selection.
  if ((key & kCP_CharacterKey) && code == 13 && !(key & (kCP_ControlKey | kCP_AltKey))) return true;
  // Code 9 is Tab, which moves to the next editable row, or with Shift to the previous one, and
  // goes round at the ends.
  if ((key & kCP_CharacterKey) && code == 9 && !m_rows.empty()) {
    const bool back = key & kCP_ShiftKey;
    long at = -1;
    findTargetRow(&at);
    const long n = static_cast<long>(m_rows.size());
    for (long step = 1; step <= n; ++step) {
      // Adding n keeps the index from going negative: with 5 rows, forward from 4 gives 0 and back
      // from 0 gives 4. Without a focused row the search starts just outside the list, so it
      // begins with the first or the last row. The final step comes back to the starting row.
      const long i = ((at < 0 ? (back ? n : -1) : at) + (back ? -step : step) % n + n) % n;
      if (m_rows[size_t(i)]->CanBecomeTarget() && !m_rows[size_t(i)]->isReadOnly()) {
        focusRow(m_rows[size_t(i)]);
        return true;
      }
    }
  }
  return CP_M_Commander::OnKeyDown(key, event);
}

void CInfoContents::BeTargetSelf() {
  // While closing, the focus is not passed on to a row.
  if (m_closing) return;
  // The row that last had the focus gets it back; without one, the first editable row takes it.
  if (m_focusRow) {
    m_focusRow->SetTargetSelf();
    return;
  }
  for (CInfoItem* row : m_rows)
    if (row->CanBecomeTarget() && !row->isReadOnly()) {
      focusRow(row);
      return;
    }
}

void CInfoContents::OnIdleSelf(CP_Event*) {
  // A rebuild deletes the rows that a running save is still going through, so it waits until the
  // save has ended.
  if (m_rebuildPending && !m_busy) {
    m_rebuildPending = false;
    rebuildRows(1);
  }
  if (m_pending) {
    // Cleared before the record is loaded, so that a command given meanwhile notes a new record
    // instead of being lost.
    m_pending = false;
    const RecordKey key = m_pendingRecord;
    showRecords({key});
    // Without a window of its own the contents make the catalog window's selection follow.
    // showRecords has just set m_currentIndex to the position of the record if it could be shown.
    if (!m_view->ownerWindow() && m_window) m_window->selectRecord(m_currentIndex);
  }
  // The row that holds the focus is remembered for when the contents take it again.
  if (CInfoItem* row = findTargetRow()) m_focusRow = row;
}

void CInfoContents::OnDrawSelf() {
  // During a rebuild the rows are incomplete; rebuildRows asks for a refresh once it is done.
  if (m_rebuilding) return;
  if (CP_Canvas* canvas = GetCanvas()) canvas->FillRect(CalcLocalFrameRect(), GetBackgroundColor());
}

void CInfoContents::OnSetSize(const CP_Size&) {
  for (CInfoItem* row : m_rows) row->layoutControls();
}
