/*
 * Maintains the paired tables behind a window's columns and sorts the window's collection by a
 * field. Header clicks, menu commands and a saved spec pick the field, and sortByField does the
 * sort, refreshes the list and restores the selection. updateSortHeader then reads the sort back
 * from the collection, so the header follows what the collection reports. The direction, 0 or 1,
 * is held by the collection, the record list and m_sortDirection, which must be kept in step.
 * sortByFieldCommand finds only commands that an earlier fillSortFieldMenu handed out.
 */
#include "application/catalog/column_layout.h"

#include <algorithm>

#include "application/catalog/catalog_view.h"
#include "application/catalog/field_format.h"
#include "application/catalog/record_list.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/qcore/collection_file.h"
#include "platform/qcore/super_collection_object.h"

void CColumnLayout::m_fields_RemoveAll() {
  m_masters.clear();
  m_entries.clear();
}

long CColumnLayout::appendOneField(const GUID& column, const GUID& catalogField, qcore::ITableLayout* layout,
                                  int32_t catalogId, long requestIndex, const CXString& name) {
  DWORD type = 0, interpretation = 4;
  // The type is asked for before anything is stored, so a field the layout does not know leaves
  // both vectors as they were. With a null layout the entry is added with type 0 and
  // interpretation 4.
  if (layout && FAILED(layout->GetFieldType(catalogField, &type, &interpretation))) return 0;
  long index = findColumn(column);
  if (index < 0) {
    CColumnMaster master;
    master.uid = column;
    master.name = name;
    master.type = type;
    master.interpretation = interpretation;
    master.requestIndex = requestIndex;
    // Both vectors grow together: m_entries[i] holds the catalog fields of m_masters[i], and the
    // lookups check an index against m_masters alone.
    m_masters.push_back(master);
    m_entries.emplace_back();
    index = countColumns() - 1;
  }
  // Duplicates are not checked here. A second entry for the same column and catalog would stay
  // hidden behind the first, so hasFieldEntry is the test to make beforehand.
  m_entries[static_cast<size_t>(index)].push_back({column, catalogField, catalogId, type, interpretation});
  return 1;
}

bool CColumnLayout::hasFieldEntry(const GUID& column, int32_t catalogId) const {
  const long index = findColumn(column);
  return index >= 0 && getIndFieldEntryByCatalogID(index, catalogId) != nullptr;
}

const CColumnMaster* CColumnLayout::getMasterFieldEntry(long column) const {
  if (column < 0 || column >= countColumns()) return nullptr;
  return &m_masters[static_cast<size_t>(column)];
}

const CColumnFieldEntry* CColumnLayout::getIndFieldEntryByCatalogID(long column, int32_t catalogId) const {
  if (column < 0 || column >= countColumns()) return nullptr;
  for (const CColumnFieldEntry& e : m_entries[static_cast<size_t>(column)])
    if (e.catalogId == catalogId) return &e;
  return nullptr;
}

long CColumnLayout::findColumn(const GUID& uid) const {
  for (size_t i = 0; i < m_masters.size(); ++i)
    if (m_masters[i].uid == uid) return static_cast<long>(i);
  return -1;
}

// ---- CCatalogSorting: header clicks, sort fields, direction, the sort menu

void CCatalogSorting::onHeaderEvent(long kind, long column, void* userData) {
  auto* self = static_cast<CCatalogView*>(userData);
  if (kind != kLV_HeaderClick || !self->m_collectionInterface) return;
  const CInterfacePtr<qcore::IAssetTagSuperCollection> collection = self->m_collectionInterface;  // held while sorting
  self->m_header->Disable();
  // Header columns count one higher than layout columns: header column 3 is master entry 2. Header
  // column 0 becomes -1, which yields null, and the click changes nothing.
  const CColumnMaster* master = self->activeLayout().getMasterFieldEntry(column - 1);
  if (master && collection->CanSortByField(master->uid) == S_OK) {
    // Copied because `master` points into the layout's vector and would dangle if the columns were
    // rebuilt during the sort.
    const GUID field = master->uid;
    LONG count = 0, direction = 0;
    GUID current{};
    bool sortAgain = true;
    HRESULT hr;
    {
      CErrorModeScope quiet(2, "CatalogView", __LINE__);
      // A failure here is not fatal: the click then leads to a full sort by the field.
      hr = collection->GetCurrentSort(&count, &current, &direction);
    }
    if (SUCCEEDED(hr) && count == 1 && current == field) {
      // A click on the column already sorted by only turns the direction, 0 to 1 or 1 to 0,
      // without sorting by the field again.
      if (direction == self->m_sorting.m_sortDirection) {
        const long next = self->m_sorting.m_sortDirection == 0 ? 1 : 0;
        self->m_rows.forgetCurrentRecord();
        collection->SetSortDirection(next);
        self->m_recordList->setSortDirection(next);
        self->m_recordList->DoRefresh();
        self->m_sorting.m_sortDirection = next;
        sortAgain = false;
      } else {
        // The collection's direction differs from the remembered one, so it is taken over instead
        // of flipped. sortAgain stays true, and the sort below runs with it.
        self->m_sorting.m_sortDirection = direction;
      }
      self->setModified(0);
    }
    if (sortAgain) self->m_sorting.sortByField(field);
    self->m_sorting.updateSortHeader(0);
  }
  // Every path after Disable must reach this line, also a click on a column that cannot be sorted,
  // or the header would stay disabled.
  self->m_header->Enable();
}

long CCatalogSorting::sortByField(const GUID& field) {
  if (!m_window.m_collectionInterface || !m_window.m_collection || !m_window.m_recordList) return 0;
  m_window.m_rows.forgetCurrentRecord();
  // The selected records, to be selected again in their new rows.
  std::vector<RecordKey> selected;
  // Row numbers lose their meaning once the order changes, so the selection is remembered by
  // record key.
  for (long row : m_window.m_recordList->GetSelectedRows()) {
    RecordKey key;
    if (m_window.m_collection->getIndAssetTag(row, &key)) selected.push_back(key);
  }
  // With nothing or everything selected there is nothing to map back: 3 of 10 records are selected
  // again one by one, 10 of 10 are not.
  const bool some = !selected.empty() && static_cast<long>(selected.size()) < m_window.m_collection->getCount();
  // The direction comes from the member, so a caller that wants another one sets m_sortDirection
  // first, as applySortAfterOpen does.
  m_window.m_collectionInterface->SetSortDirection(m_sortDirection);
  const HRESULT hr = m_window.m_collectionInterface->SortByField(field, nullptr, 1);
  if (FAILED(hr)) return 0;
  m_sortField = field;
  m_window.m_recordList->DoRefresh();
  if (some) {
    CErrorModeScope quiet(2, "CatalogView", __LINE__);
    m_window.m_recordList->DeselectAll();
    for (const RecordKey& key : selected) {
      const long row = m_window.m_collection->getAssetTagPosition(key.catalogId, key.recordId);
      // A record without a position in the sorted collection is skipped.
      if (row >= 0) m_window.m_recordList->SetSelectItem(row, true);
    }
  }
  m_window.setModified(0);
  updateSortHeader(0);
  return 1;
}

long CCatalogSorting::sortByFieldCommand(long command) {
  const auto entry = std::find_if(m_sortFields.begin(), m_sortFields.end(),
                                  [&](const SortFieldEntry& e) { return e.command == command; });
  if (entry == m_sortFields.end()) return 0;
  // Copied so that it outlives the table entry: fillSortFieldMenu replaces m_sortFields as a
  // whole.
  const GUID field = entry->uid;
  if (m_window.m_header) m_window.m_header->Disable();
  const long done = sortByField(field);
  if (m_window.m_header) m_window.m_header->Enable();
  return done;
}

void CCatalogSorting::sortRecords(long descending) {
  const long direction = descending ? 1 : 0;
  // Asking for the direction already in force does nothing, so the window is not marked as
  // modified.
  if (direction == m_sortDirection || !m_window.m_collectionInterface || !m_window.m_recordList) return;
  m_window.m_collectionInterface->SetSortDirection(direction);
  m_sortDirection = direction;
  m_window.m_rows.forgetCurrentRecord();
  m_window.m_recordList->setSortDirection(direction);
  if (m_window.m_header) m_window.m_header->DoRefresh();
  m_window.m_recordList->DoRefresh();
  m_window.m_recordList->SetTargetSelf();
  m_window.setModified(0);
}

void CCatalogSorting::fillSortFieldMenu(CUI_Menu* menu, void* context) {
  auto* self = static_cast<CCatalogView*>(context);
  const CInterfacePtr<qcore::IAssetTagSuperCollection> collection = self->m_collectionInterface;
  if (!menu || !collection) return;
  while (menu->countMenuItems() > 0) menu->removeMenuItemAt(0);
  std::vector<SortFieldEntry> entries;
  LONG count = 0;
  if (SUCCEEDED(collection->GetFieldCount(&count)))
    for (LONG i = 0; i < count; ++i) {
      SortFieldEntry e;
      WCHAR* name = nullptr;
      if (FAILED(collection->GetFieldID(i, &e.uid)) || FAILED(collection->GetFieldName(e.uid, &name))) continue;
      e.name = takeString(name);
      e.sortable = collection->CanSortByField(e.uid) == S_OK;
      entries.push_back(e);
    }
  // Sorting comes before numbering, so commands follow the names in the menu. The same field can
  // get another command at the next fill.
  std::stable_sort(entries.begin(), entries.end(),
                   [](const SortFieldEntry& a, const SortFieldEntry& b) { return a.name.compareTo(b.name, 1) < 0; });
  LONG sorts = 0, direction = 0;
  GUID current{};
  {
    CErrorModeScope quiet(2, "CatalogView", __LINE__);
    // Without a known sort the count is 0, and no item gets checked.
    if (FAILED(collection->GetCurrentSort(&sorts, &current, &direction))) sorts = 0;
  }
  long command = kCmdSortFieldFirst;
  for (SortFieldEntry& e : entries) {
    // Fields that cannot be sorted by use up no number: of A, B and C with B unsortable, A gets
    // kCmdSortFieldFirst and C the next one. Fields beyond kCmdSortFieldLast get no item.
    if (!e.sortable || command > kCmdSortFieldLast) continue;
    e.command = command++;
    auto* item = new (std::nothrow) CUI_MenuItem;
    if (!item) break;
    item->initialize(CUI_MenuItem::getNextMenuItemID(), e.name);
    item->setCommand(e.command);
    item->setChecked(sorts == 1 && e.uid == current);
    menu->addMenuItem(-1, item);
    item->Release();
  }
  // The table keeps the fields without an item too, with their command left at 0.
  self->m_sorting.m_sortFields = std::move(entries);
}

void CCatalogSorting::updateSortHeader(long) {
  if (!m_window.m_collectionInterface || !m_window.m_recordList) return;
  LONG count = 0, direction = 0;
  GUID field{};
  if (FAILED(m_window.m_collectionInterface->GetCurrentSort(&count, &field, &direction))) return;
  // A sort by several fields, or by a field that has no column, gives -1, and the header then
  // shows no active column.
  const long column = count == 1 ? m_window.activeLayout().findColumn(field) : -1;
  if (column >= 0) m_window.m_recordList->SetSorted(column, direction);
  else if (m_window.m_header) m_window.m_header->SetAllHeaderColumnsToNonActive();
  if (m_window.m_header) m_window.m_header->DoRefresh();
  m_window.rebuildSortMenu(0);
}

void CCatalogSorting::applySortAfterOpen(const CCollectionSpec* spec) {
  bool sorted = false;
  if (spec && spec->sortField != GUID{} && m_window.m_collection && m_window.m_collection->canSortByField(spec->sortField)) {
    // Set before sortByField, which reads it. A spec whose field cannot be sorted by leaves the
    // direction as it was.
    m_sortDirection = spec->sortDirection ? 1 : 0;
    sorted = sortByField(spec->sortField) != 0;
  }
  // Also reached when the saved sort was tried and failed, so the collection ends up either sorted
  // by the field or free.
  if (!sorted && m_window.m_collection) m_window.m_collection->setFreesorted();
  if (m_window.m_recordList) m_window.m_recordList->setSortDirection(m_sortDirection);
  updateSortHeader(0);
}
