// The panes of a catalog window: the category side and the record side on
// either side of the splitter, and the record panes of the record side (the
// record list with its header, the preview pane; the information pane joins
// them in the same place), shown one at a time.

#include <algorithm>
#include <new>

#include "application/catalog/catalog_view.h"
#include "application/catalog/record_list.h"
#include "application/catalog/status_item.h"
#include "application/base/start_state.h"
#include "application/categories/category_pane.h"
#include "application/categories/tree_view.h"
#include "application/preview/preview_sub_views.h"
#include "application/preview/preview_view.h"
#include "application/preview/preview_window.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/widgets/wdg_list_header.h"
#include "platform/orvik/widgets/wdg_splitter.h"
#include "platform/qcore/catalog_interfaces.h"
#include "platform/qcore/super_collection_object.h"

bool CCatalogView::createPreviewPane() {
  if (!m_recordsArea || m_previewPane) return m_previewPane != nullptr;
  // The media sub-views join the previews once the media engine runs.
  if (CApplicationHost* host = getApplicationHost(); host && host->mediaAvailable()) registerPreviewSubViews();
  const CP_Size area = m_recordsArea->GetFrameSize();
  auto* pane = new (std::nothrow) COrvikPreviewView(m_recordsArea, this, CP_Rect(0, 0, area.height, area.width));
  if (!pane) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return false;
  }
  pane->SetBindings(true, true, true, true);
  pane->Hide();
  if (!pane->createToolbar(this, false)) {
    m_recordsArea->DeleteSubPane(pane);
    return false;
  }
  m_previewPane = pane;
  pane->AddListener(this);
  return true;
}

long CCatalogView::previewSelectedAssets() {
  if (!m_recordList || !m_collection) return 0;
  resetPreviewWindowCascade();
  long shown = 0;
  for (long row : m_recordList->GetSelectedRows()) {
    RecordKey key;
    if (!m_collection->getIndAssetTag(row, &key)) continue;
    const PreviewRecordRef ref{key.catalogId, key.recordId};
    shown += openPreviewWindow(nullptr, nullptr, &ref, this);
  }
  return shown;
}

void CCatalogView::closePreviewWindows() {
  // Each window leaves the list as it goes.
  while (!previewWindows().empty()) delete previewWindows().back();
}

bool CCatalogView::isRecordPaneVisible() const {
  return (m_recordList && m_recordList->IsVisible()) || (m_previewPane && m_previewPane->IsVisible()) ||
         isInfoPaneVisible();
}

void CCatalogView::showRecordList(long show) {
  if (!m_recordList) return;
  if (show) {
    if (m_header) m_header->Show();
    m_recordList->Show();
  } else {
    if (m_header) m_header->Hide();
    m_recordList->Hide();
  }
  if (m_recordsStatus) m_recordsStatus->showControls(show != 0);
}

void CCatalogView::showPreviewPane(long show) {
  if (!m_previewPane) return;
  if (show) {
    // The first selected record, else the collection's first.
    long row = 0;
    if (m_recordList) {
      const std::vector<long> rows = m_recordList->GetSelectedRows();
      if (!rows.empty()) row = rows.front();
    }
    RecordKey key;
    PreviewRecordRef ref;
    const bool found = m_collection && m_collection->getIndAssetTag(row, &key);
    if (found) ref = {key.catalogId, key.recordId};
    m_previewPane->Show();
    if (found) m_previewPane->loadAsset(&ref, nullptr, nullptr, 1);
    m_previewPane->becomeTarget();
  } else {
    m_previewPane->Hide();
  }
  if (m_recordsStatus) m_recordsStatus->showControls(false);
  updateCounts();
}

void CCatalogView::moveAndWidenPane(CP_Pane* pane, long x, long widthChange) {
  if (!pane) return;
  const CP_Rect f = pane->GetFrame();
  pane->MoveBy(x - f.left, 0, false);
  pane->ResizeFrameTo(std::max(0L, f.Width() + widthChange), f.Height(), false);
}

void CCatalogView::layoutPanes() {
  layoutStatusItems();
  DoRefresh();
}

void CCatalogView::arrangeWindow(long showCategories, long switchTarget) {
  if (!m_categoryPane || !m_recordsArea) return;
  if (showCategories) {
    if (m_statusShown && m_categoryStatus) m_categoryStatus->Show();
    m_categoryPane->Show();
    if (CTreeView* tree = m_categoryPane->getCurrentCategoryTree()) tree->Show();
    if (m_splitter) m_splitter->Show();
    const long x = m_splitter ? m_splitter->GetFrame().right : m_categoryPane->GetFrame().right;
    const long change = x - m_recordsArea->GetFrame().left;
    moveAndWidenPane(m_recordsArea, x, -change);
  } else {
    if (m_categoryStatus) m_categoryStatus->Hide();
    m_categoryPane->Hide();
    if (m_splitter) m_splitter->Hide();
    const long left = m_recordsArea->GetFrame().left;
    moveAndWidenPane(m_recordsArea, 0, left);
    if (switchTarget) {
      if (m_previewPane && m_previewPane->IsVisible()) m_previewPane->becomeTarget();
      else if (m_recordList) m_recordList->SetTargetSelf();
    }
  }
  layoutPanes();
}

void CCatalogView::showRecordSide(long show) {
  if (!m_categoryPane || !m_recordsArea) return;
  const long width = m_recordsArea->GetFrameSize().width + (m_splitter ? m_splitter->GetFrameSize().width : 0);
  const CP_Size c = m_categoryPane->GetFrameSize();
  m_categoryPane->ResizeFrameTo(std::max(0L, c.width + (show ? -width : width)), c.height, false);
  if (show) {
    if (m_statusShown && m_recordsStatus) m_recordsStatus->Show();
    m_recordsArea->Show();
    if (m_splitter) m_splitter->Show();
    if (m_recordsStatus) m_recordsStatus->showControls(m_recordList && m_recordList->IsShown());
    updateCounts();
  } else {
    if (m_recordsStatus) m_recordsStatus->Hide();
    m_recordsArea->Hide();
    if (m_splitter) m_splitter->Hide();
    if (CTreeView* tree = m_categoryPane->getCurrentCategoryTree(); tree && tree->IsVisible()) tree->SetTargetSelf();
  }
  // The category side follows the window's width while the record side is hidden.
  m_categoryPane->SetBindings(true, true, true, !show);
  layoutPanes();
}

long CCatalogView::ensureRecordPaneVisible() {
  if (isRecordPaneVisible()) return 1;
  showRecordSide(1);
  return 0;
}

bool CCatalogView::runPaneCommand(long command) {
  switch (command) {
    case 60: {
      // The category side, while a record pane stays.
      if (!isRecordPaneVisible()) return true;
      arrangeWindow(m_categoryPane && m_categoryPane->IsVisible() ? 0 : 1, 1);
      setModified(0);
      return true;
    }
    case 61: {
      if (!m_categoryPane || !m_categoryPane->IsVisible()) return true;
      showRecordSide(m_recordsArea && m_recordsArea->IsVisible() ? 0 : 1);
      setModified(0);
      return true;
    }
    case 92:
      previewSelectedAssets();
      return true;
    case 305: {
      if (!m_previewPane) return true;
      ensureRecordPaneVisible();
      if (m_previewPane->IsVisible()) {
        showPreviewPane(0);
        showRecordList(1);
        if (m_recordList) m_recordList->SetTargetSelf();
      } else {
        // The preview takes the record side from the list or the information.
        if (isInfoPaneVisible() && !showInfoPane(m_infoPane, 0, 1, nullptr)) return true;
        showRecordList(0);
        showPreviewPane(1);
      }
      updateCounts();
      return true;
    }
    default: return false;
  }
}

// ---- what the preview pane asks of the window

CQuorvelSession* CCatalogView::previewSession() { return m_collection ? m_collection->peekQuorvelSession() : nullptr; }

CP_RGBColor CCatalogView::previewBackground(long) { return CP_RGB_WHITE; }

void CCatalogView::previewSelectRecord(long position) {
  if (m_recordList && position >= 0 && position < m_recordList->GetItemCount()) {
    m_recordList->SelectOne(position);
    updateCounts();
  }
}

long CCatalogView::previewRecordCommand(long command, const PreviewRecordRef& record) {
  // The window's commands act on its selection: the shown record alone.
  long row = -1;
  if (m_collectionInterface) {
    LONG index = -1;
    if (SUCCEEDED(m_collectionInterface->GetRecordIndex(record.catalogId, record.recordId, &index))) row = index;
  }
  if (row < 0 || !m_recordList) return -1;
  m_recordList->SelectOne(row);
  return DoMenuCommand(command) == 0 ? 0 : -1;
}

std::string CCatalogView::previewViewSetName() { return m_viewSettings.currentViewSet(); }

bool CCatalogView::previewFieldText(const PreviewRecordRef& record, const GUID& field, CXString* text) {
  if (!m_collectionInterface || !text) return false;
  CInterfacePtr<qcore::ITableLayout> layout;
  LONG catalogs = 0;
  if (FAILED(m_collectionInterface->GetCatalogCount(&catalogs))) return false;
  for (LONG i = 0; i < catalogs && !layout; ++i) {
    CInterfacePtr<qcore::ICatalog> catalog;
    LONG id = 0;
    if (SUCCEEDED(m_collectionInterface->GetCatalogAt(i, catalog.put(), &id)) && catalog && id == record.catalogId)
      catalog->GetRecordLayout(layout.put());
  }
  qcore::tFieldDesc desc{};
  if (!layout || FAILED(layout->LookupField(field, &desc))) return false;
  CInterfacePtr<qcore::IAssetTag> tag;
  if (FAILED(m_collectionInterface->GetRecordByIDs(record.catalogId, record.recordId, 0, tag.put())) || !tag)
    return false;
  *text = CXString();
  formatFieldValue(long(desc.type), long(desc.interpretation), field, record.catalogId, tag.get(), -1, *text);
  return true;
}

bool CCatalogView::previewCommandAllowed(long command) {
  switch (command) {
    case 97: return m_permissions.canShowAdministrationMenu(1, 0, 14) != 0;
    case 1120: return m_permissions.hasUserPermission("$ManageUserAssetActions") || m_permissions.hasUserPermission("$ViewSharedAssetAction");
    default: return true;
  }
}
