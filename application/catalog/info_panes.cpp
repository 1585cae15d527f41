// The catalog window's record information: its information pane in place of
// the record list (command 306) and its record and category information
// windows (commands 90 and 105), as the application preferences ask.

#include <algorithm>

#include "application/base/start_state.h"
#include "application/catalog/catalog_view.h"
#include "application/catalog/info_panes.h"
#include "application/preview/preview_view.h"
#include "application/catalog/record_list.h"
#include "application/catalog/status_item.h"
#include "application/categories/category_pane.h"
#include "application/categories/category_wrapper.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"

bool CCatalogView::isInfoPaneVisible() const { return m_infoPane && m_infoPane->infoPane()->IsVisible(); }

void CCatalogView::removeInfoWindow(CInfoViewLink* window) {
  m_infoWindows.erase(std::remove(m_infoWindows.begin(), m_infoWindows.end(), window), m_infoWindows.end());
}

bool CCatalogView::informationMayClose() {
  if (m_infoPane && m_infoPane->checkUnsavedChanges(1, nullptr) != 0) return false;
  const std::vector<CInfoViewLink*> windows = m_infoWindows;
  for (CInfoViewLink* w : windows)
    if (w->checkUnsavedChanges(1, nullptr) != 0) return false;
  return true;
}

void CCatalogView::closeInformation() {
  // Each window takes itself out of the list as it goes.
  while (!m_infoWindows.empty()) {
    CInfoViewLink* last = m_infoWindows.back();
    CP_Window* window = last->infoWindow();
    if (window) delete window;
    if (!m_infoWindows.empty() && m_infoWindows.back() == last) m_infoWindows.pop_back();
  }
  if (m_infoPane) m_infoPane->releaseRecords();
}

void CCatalogView::forwardRecordChange(int32_t catalogId, int32_t recordId, long removed) {
  auto tell = [&](CInfoViewLink* view) {
    if (removed) view->removeRecordRows(catalogId, recordId);
    else view->updateRecordRows(catalogId, recordId);
  };
  if (m_infoPane) tell(m_infoPane);
  // A window may close while it is told (the unsaved-changes question).
  const std::vector<CInfoViewLink*> windows = m_infoWindows;
  for (CInfoViewLink* w : windows)
    if (std::find(m_infoWindows.begin(), m_infoWindows.end(), w) != m_infoWindows.end()) tell(w);
}

void CCatalogView::layoutRecordSideForInformation(bool information) {
  // The pane covers the records area; the list and its header give way.
  if (!m_infoPane || !m_recordsArea) return;
  CP_Pane* pane = m_infoPane->infoPane();
  const CP_Size area = m_recordsArea->GetFrameSize();
  pane->DoMove(0, 0, false);
  pane->ResizeFrameTo(area.width, area.height, false);
  if (information) {
    if (m_header) m_header->Hide();
    if (m_recordList) m_recordList->Hide();
    pane->Show();
  } else {
    pane->Hide();
    if (m_header) m_header->Show();
    if (m_recordList) m_recordList->Show();
  }
  if (m_recordsStatus) {
    // The records status item's controls belong to the list.
    m_recordsStatus->showControls(!information);
  }
}

long CCatalogView::showInformationInRecordSide() {
  if (!m_infoPane) return 0;
  if (m_recordsArea && !m_recordsArea->IsShown()) m_recordsArea->Show();
  m_rows.forgetCurrentRecord();
  m_lastViewCommand = 306;
  // The information takes the record side from the list or the preview.
  if (m_previewPane && m_previewPane->IsVisible()) showPreviewPane(0);
  layoutRecordSideForInformation(true);
  if (!showInfoPane(m_infoPane, 1, 1, nullptr)) return 0;
  updateCounts();
  return 1;
}

long CCatalogView::showInfoPane(CInfoViewLink* pane, long show, long records, const RecordKey* record) {
  if (!pane) return 1;
  if (!show) {
    if (pane->checkUnsavedChanges(1, nullptr) != 0) return 0;
    if (pane == m_infoPane) layoutRecordSideForInformation(false);
    else pane->infoPane()->Hide();
    return 1;
  }
  std::vector<RecordKey> shown;
  if (record) {
    shown.push_back(*record);
  } else if (!records) {
    // Categories: the selected ones.
    if (CCategoryWrapper* model = m_categoryPane ? m_categoryPane->getCurrentCategoryModel() : nullptr)
      for (const tCategoryPair& p : model->selection()) shown.push_back({p.catalogID, p.categoryID});
  } else if (m_recordList && m_collection) {
    for (long row : m_recordList->GetSelectedRows()) {
      RecordKey key;
      if (m_collection->getIndAssetTag(row, &key)) shown.push_back(key);
    }
    RecordKey key;
    if (shown.empty() && m_collection->getCount() > 0 && m_collection->getIndAssetTag(0, &key)) shown.push_back(key);
  }
  pane->showRecords(shown);
  if (pane == m_infoPane) {
    pane->infoPane()->Show();
    updateCounts();
  }
  pane->takeTarget();
  return 1;
}

void CCatalogView::showRecordInfo(const RecordKey* record, long records) {
  long onTop = 0, allInOne = 0, follow = 1;
  if (CQuorvelSession* session = m_collection ? m_collection->peekQuorvelSession() : nullptr;
      session && session->getPreferences()) {
    const CModulePreferences* prefs = session->getPreferences()->getModulePreferences();
    onTop = records ? prefs->getRecordInfoWindowAlwaysOnTop() : prefs->getCategoryInfoWindowAlwaysOnTop();
    allInOne = records ? prefs->getRecordShowAllInOneWindow() : prefs->getCategoryShowAllInOneWindow();
    follow = records ? prefs->getRecordSynchronizeToSelection() : prefs->getCategorySynchronizeToSelection();
  }
  if (!allInOne) {
    if (!records) {
      CCategoryWrapper* model = m_categoryPane ? m_categoryPane->getCurrentCategoryModel() : nullptr;
      if (!model) return;
      const std::vector<tCategoryPair> pairs = model->selection();
      for (const tCategoryPair& p : pairs) {
        const RecordKey key{p.catalogID, p.categoryID};
        openInfoWindowFor(&key, onTop, 0);
      }
      return;
    }
    if (record) {
      openInfoWindowFor(record, onTop, 1);
      return;
    }
    if (!m_recordList || !m_collection) return;
    for (long row : m_recordList->GetSelectedRows()) {
      RecordKey key;
      if (m_collection->getIndAssetTag(row, &key)) openInfoWindowFor(&key, onTop, 1);
    }
    return;
  }
  if (follow && !m_infoWindows.empty() && m_infoWindows.front()->showsRecordInformation() == (records != 0)) {
    if (CP_Window* w = m_infoWindows.front()->infoWindow()) w->Select();
    return;
  }
  openInfoWindowFor(record, onTop, records);
}

long CCatalogView::openInfoWindowFor(const RecordKey* record, long alwaysOnTop, long records) {
  if (record)
    for (CInfoViewLink* w : m_infoWindows) {
      if (w->showsRecordInformation() != (records != 0)) continue;
      const std::vector<RecordKey> shown = w->shownRecords();
      if (shown.size() == 1 && shown.front() == *record) {
        if (CP_Window* window = w->infoWindow()) window->Select();
        return 1;
      }
    }
  CApplicationHost* host = getApplicationHost();
  CInfoViewLink* view = host ? host->openInfoWindow(this, records, alwaysOnTop) : nullptr;
  if (!view) return 0;
  if (record) showInfoPane(view, 1, records, record);
  else view->syncToSelection(1);
  if (CP_Window* window = view->infoWindow()) {
    window->Show();
    window->Select();
  }
  view->takeTarget();
  return 1;
}
