/*
 * Lists the categories that the shown records share, narrowed by a tab strip, and edits them
 * directly in the records' category sets. Each removal or addition is also logged as a pair of
 * record index and category id; revert makes the opposite call for each logged pair, while written
 * just forgets the logs. load rebuilds the list from the first record and empties both logs, so a
 * refresh in the middle of editing has to go through reloadKeepingEdits. The logged indexes point
 * into the contents' record vector and mean nothing once that vector is filled differently.
 */
#include "application/info/info_editor_categories.h"

#include <algorithm>
#include <new>

#include "application/base/drag_blocks.h"
#include "application/catalog/catalog_view.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_tab.h"
#include "application/categories/category_wrapper.h"
#include "application/info/info_contents.h"
#include "application/info/info_item.h"
#include "platform/orvik/widgets/wdg_tabs.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/catalog_hub.h"
#include "platform/qcore/category_tree.h"

bool CInfoCategoriesEditor::build(const CP_Rect& value) {
  CCatalogView* window = m_row->window();
  // The strip of the catalog window's category tabs over the list.
  m_categoryTabs = new (std::nothrow)
      CP_TabbedView(m_row, CP_Rect(value.top, value.left, value.top + kInfoCategoryTabHeight, value.right), 0, kInfoCategoryTabHeight);
  if (!m_categoryTabs) return false;
  m_categoryTabs->SetBindings(true, true, false, true);
  CCategoryTab* windowTabs = window && window->getCategoryPane() ? window->getCategoryPane()->getCategoryTab() : nullptr;
  // The window's tabs count from 1 and the strip's from 0, so strip tab 0 stands for window tab 1;
  // load and showCategoriesInTree add 1 to convert. A tab without a property still gets an entry,
  // which keeps both numberings in step.
  for (long i = 1; windowTabs && i <= windowTabs->getNumberTabs(); ++i) {
    CXString title;
    if (const CCategoryTabProperty* property = windowTabs->getTabProperty(i))
      CCategoryTab::getTabTitle(*property, title);
    m_categoryTabs->InsertTab(-1, title);
  }
  // The row listens only from the next line on, so this selection cannot reach it as a tab change
  // before the list exists.
  m_categoryTabs->SelectTab(0);
  m_categoryTabs->AddListener(m_row);
  m_categories = new (std::nothrow)
      CInfoCategoryList(m_row, CP_Rect(value.top + kInfoCategoryTabHeight, value.left, value.bottom, value.right));
  if (!m_categories) return false;
  m_categories->AddListener(m_row);
  m_categories->SetBindings(true, true, false, true);
  return true;
}

// load empties both logs, so they are moved out first and put back afterwards; otherwise a tab
// change would leave the edits in the records with nothing for revert to work from. They come back
// even when load fails.
void CInfoCategoriesEditor::reloadKeepingEdits() {
  std::vector<std::pair<size_t, LONG>> removed = std::move(m_removedCategories), added = std::move(m_addedCategories);
  load(0);
  m_removedCategories = std::move(removed);
  m_addedCategories = std::move(added);
}

bool CInfoCategoriesEditor::listen(const CP_Message& message) {
  if (m_categories && message.sender == m_categories && message.code == kLV_MsgDoubleClick) {
    showCategoriesInTree();
    return true;
  }
  if (m_categoryTabs && message.sender == m_categoryTabs && message.code == kTV_MsgTabSelected) {
    // Another tab: the list again, the edits made so far kept.
    reloadKeepingEdits();
    m_categoryTabs->DoRefresh();
    return true;
  }
  return false;
}

void CInfoCategoriesEditor::revert() {
  if (!m_categories || (m_removedCategories.empty() && m_addedCategories.empty())) return;
  // The removed categories go back to their records, the dropped ones leave.
  const std::vector<tInfoItemRec>& records = m_row->contents()->records();
  for (const auto& [entry, category] : m_removedCategories)
    if (entry < records.size() && records[entry].categories) records[entry].categories->Add(category);
  for (const auto& [entry, category] : m_addedCategories)
    if (entry < records.size() && records[entry].categories) records[entry].categories->Remove(category);
  // Rebuilds the list from the sets as they now stand and empties the logs, so a second revert
  // returns at its first check.
  load(0);
}

void CInfoCategoriesEditor::written() {
  // The removals and drops are in the records already; their save writes them.
  m_removedCategories.clear();
  m_addedCategories.clear();
}

void CInfoCategoriesEditor::focus() {
  if (m_categories) m_categories->SetTargetSelf();
}

bool CInfoCategoriesEditor::isTarget(const CP_M_Commander* target) const {
  return m_categories && target == m_categories;
}

namespace {
// Whether `category` lies under one of the tab's roots (the roots themselves
// included); the roots of other catalogs do not count.
bool liesUnderRoots(qcore::Catalog& catalog, int32_t catalogId, int32_t category, const CCategoryTabProperty& tab) {
  for (const tCategoryPair& root : tab.pairs) {
    if (root.catalogID != catalogId) continue;
    // Up the parents until the root, or past the top.
    int32_t at = category;
    // The step limit ends the walk should the parent links form a loop. With category 12 under 5
    // and 5 at the top, root 5 matches at the second step; for root 9 the walk goes 12, 5, 0 and
    // the next root is tried.
    for (size_t steps = 0; at != 0 && steps < 100000; ++steps) {
      if (at == root.categoryID) return true;
      qcore::Category c;
      if (!catalog.categories().get(at, &c)) break;
      at = c.parent;
    }
  }
  return false;
}
}  // namespace

// The first record's set supplies the candidates, and the other records can only strike some out:
// sets {3, 5, 8} and {5, 8, 9} list 5 and 8. No records, or a first record without a set, counts
// as loaded with an empty list. A failing call returns 0 and leaves the rows appended so far.
long CInfoCategoriesEditor::load(long) {
  m_removedCategories.clear();
  m_addedCategories.clear();
  if (!m_categories) return 0;
  m_categories->DeleteAllItems();
  const std::vector<tInfoItemRec>& records = m_row->contents()->records();
  if (records.empty() || !records.front().categories) {
    m_categories->DoRefresh();
    return 1;
  }
  // The tab of the catalog window that the row's chosen tab stands for;
  // the tab of all categories filters nothing.
  const CCategoryTabProperty* tab = nullptr;
  if (m_categoryTabs && m_row->window() && m_row->window()->getCategoryPane() && m_row->window()->getCategoryPane()->getCategoryTab())
    tab = m_row->window()->getCategoryPane()->getCategoryTab()->getTabProperty(m_categoryTabs->GetSelectedTab() + 1);
  if (tab && tab->tabID == kMainTabID) tab = nullptr;
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(records.front().catalogId);
  LONG count = 0;
  if (!catalog || FAILED(records.front().categories->Count(&count))) return 0;
  for (LONG i = 0; i < count; ++i) {
    LONG id = 0;
    if (FAILED(records.front().categories->GetID(i, &id))) return 0;
    // Only the categories every shown record has.
    bool shared = true;
    for (size_t r = 1; r < records.size() && shared; ++r) {
      LONG has = 0;
      // The catalog is compared first because ids are looked up per catalog: the same number in
      // another catalog need not be the same category. One record from another catalog therefore
      // empties the list.
      shared = records[r].catalogId == records.front().catalogId && records[r].categories &&
               SUCCEEDED(records[r].categories->Contains(id, &has)) && has;
    }
    if (!shared) continue;
    if (tab && !liesUnderRoots(*catalog, records.front().catalogId, id, *tab)) continue;
    qcore::Category category;
    if (!catalog->categories().get(id, &category)) return 0;
    m_categories->AppendItem(CXString::fromUTF8(category.name), id);
  }
  m_categories->DoRefresh();
  return 1;
}

long CInfoCategoriesEditor::removeSelectedCategories() {
  if (!m_categories || m_row->isReadOnly()) return 0;
  const std::vector<tInfoItemRec>& records = m_row->contents()->records();
  // The search starts from the top each time because DeleteItem shifts the rows below; the loop
  // ends because each pass deletes the selected row it found.
  for (long row = m_categories->GetNextSelect(-1); row >= 0; row = m_categories->GetNextSelect(-1)) {
    const LONG id = static_cast<LONG>(m_categories->GetItemData(row));
    for (size_t r = 0; r < records.size(); ++r) {
      LONG has = 0;
      if (!records[r].categories || FAILED(records[r].categories->Contains(id, &has))) return 0;
      // A record without the category is passed over, so the log names only records whose set this
      // call changed.
      if (!has) continue;
      if (FAILED(records[r].categories->Remove(id))) return 0;
      m_removedCategories.emplace_back(r, id);
    }
    m_categories->DeleteItem(row);
    m_row->markChanged();
  }
  m_categories->DoRefresh();
  return 1;
}

// With `apply` 0 this only tells whether the block could be taken. Otherwise the same checks run
// over the whole block before the first Add, so one unsuitable entry refuses all of them.
long CInfoCategoriesEditor::dropCategories(const std::vector<uint8_t>& block, long apply) {
  if (!m_categories || m_row->isReadOnly() || !m_row->window()) return 0;
  DragBlockHead head;
  std::vector<CategoryDragEntry> entries;
  if (!readCategoryDragBlock(block.data(), block.size(), &head, &entries) || entries.empty()) return 0;
  // Only this window's tree, and only categories of the records' catalog.
  if (static_cast<long>(head.windowSerial) != m_row->window()->getSerial()) return 0;
  const std::vector<tInfoItemRec>& records = m_row->contents()->records();
  qcore::Catalog* catalog = qcore::CatalogHub::instance().catalog(records.front().catalogId);
  if (!catalog) return 0;
  // Each shown record must belong to the entry's catalog, so records from two catalogs refuse any
  // drop.
  for (const CategoryDragEntry& e : entries) {
    qcore::Category category;
    if (!catalog->categories().get(e.categoryId, &category)) return 0;
    for (const tInfoItemRec& r : records)
      if (r.catalogId != e.catalogId || !r.categories) return 0;
  }
  if (!apply) return 1;
  for (const CategoryDragEntry& e : entries)
    for (size_t r = 0; r < records.size(); ++r) {
      LONG has = 0;
      if (FAILED(records[r].categories->Contains(e.categoryId, &has))) return 0;
      // No log entry here, since this drop changes nothing in that record.
      if (has) continue;
      if (FAILED(records[r].categories->Add(e.categoryId))) return 0;
      m_addedCategories.emplace_back(r, e.categoryId);
    }
  // The list shows them now; the edits stay to be saved or reverted.
  reloadKeepingEdits();
  m_row->markChanged();
  return 1;
}

void CInfoCategoriesEditor::showCategoriesInTree() {
  if (!m_categories || !m_row->window()) return;
  CCategoryPane* pane = m_row->window()->getCategoryPane();
  if (!pane) return;
  // The window's tab of the same index as the row's, or its last one.
  if (CCategoryTab* tabs = pane->getCategoryTab(); tabs && m_categoryTabs && tabs->getNumberTabs() > 0) {
    // getNumberTabs and selectTab count from 1, GetSelectedTab from 0. Strip tab 2 asks for index
    // 3; if the window has only 2 tabs by now, index 2 is taken.
    const long index = std::min(m_categoryTabs->GetSelectedTab() + 1, tabs->getNumberTabs());
    if (tabs->GetSelectedTab() != index - 1) tabs->selectTab(index, true);
  }
  if (m_row->contents()->records().empty()) return;
  // Asked for only after the tab switch, so that the answer reflects the tab now selected.
  CCategoryWrapper* wrapper = pane->getCurrentCategoryModel();
  if (!wrapper) return;
  // The first record's catalog id fits each pair because load takes the listed ids from that
  // record's set alone.
  std::vector<tCategoryPair> pairs;
  for (long row : m_categories->GetSelectedRows())
    pairs.push_back({static_cast<int32_t>(m_categories->GetItemData(row)), m_row->contents()->records().front().catalogId});
  wrapper->selectCategory(pairs);
  // The keyboard stays in the list.
  m_categories->SetTargetSelf();
}
