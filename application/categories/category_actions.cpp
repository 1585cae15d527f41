#include "application/categories/category_actions.h"

#include <new>

#include "application/base/java_events.h"
#include "application/categories/category_host.h"
#include "application/categories/category_wrapper.h"
#include "application/categories/tree_view.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/ustring.h"

namespace {

// Recounts the record's catalog and redraws the view (the whole view for row -1).
void recountAndRedraw(CCategoryWrapper* model, CCategoryRec* record, long row) {
  model->recountCatalog(record);
  if (CTreeView* view = model->getView()) {
    view->recountRows();
    view->updateScrollBars();
    if (row < 0) view->DoRefresh();
    else view->invalidateRow(row);
  }
}

void refreshView(CCategoryWrapper* model) {
  if (CTreeView* view = model->getView()) {
    view->recountRows();
    view->updateScrollBars();
    view->DoRefresh();
  }
}

// The host of a live model that is not closing, or null.
CCategoryHost* hostOf(CCategoryWrapper* model) {
  CCategoryHost* host = model->getHost();
  return host && !model->isClosing() && !host->isCategoryHostClosing() ? host : nullptr;
}

}  // namespace

void categoryReportWork(CategoryReport report, CCategoryRec* r, int32_t categoryID) {
  // A released record (dead) or a record whose model went leaves everything alone.
  if (!r || r->dead || !CCategoryWrapper::isModelAlive(r)) return;
  CCategoryWrapper* model = r->owner;
  CCategoryHost* host = hostOf(model);
  switch (report) {
    case CategoryReport::Added:
    case CategoryReport::RelatedAdded: {
      const long row = model->getCategoryInfo(r, categoryID, nullptr, nullptr, nullptr, nullptr);
      recountAndRedraw(model, r, row);
      break;
    }
    case CategoryReport::Deleted: {
      model->deselectPair({categoryID, r->catalogID});
      model->recountCatalog(r);
      if (r->totalCount == 1) {  // the catalog's last category went: its row closes
        r->catalogNode.flags &= ~kNodeOpen;
        model->recountCatalog(r);
      }
      refreshView(model);
      if (host) {
        host->invalidateRecordCache(r->catalogID);
        host->onCategoryDeleted(r, categoryID);
      }
      break;
    }
    case CategoryReport::ParentChanged:
      recountAndRedraw(model, r, -1);
      if (host) host->onCategoryParentChanged(r, categoryID);
      break;
    case CategoryReport::TypeChanged:
      if (host && r->categories) {
        DWORD flags = 0;
        if (r->categories->GetFlags(categoryID, &flags) >= 0) host->onCategoryTypeChanged(r, categoryID, flags);
      }
      break;
    case CategoryReport::ChangedToRelated:
      break;
    case CategoryReport::Renamed: {
      refreshView(model);
      if (host) {
        host->invalidateRecordCache(r->catalogID);
        CXString name;
        WCHAR* raw = nullptr;
        if (r->categories && r->categories->GetName(categoryID, &raw) >= 0 && raw) {
          name = CXString(raw);
          uStringDispose(raw);
        }
        host->onCategoryRenamed(r, categoryID, name);
      }
      break;
    }
    case CategoryReport::TreeReset:
      r->catalogNode.flags |= kNodeOpen;
      recountAndRedraw(model, r, -1);
      if (host) host->invalidateRecordCache(r->catalogID);
      break;
    case CategoryReport::RecordsChanged:
      if (host) host->refreshCategoryPanes();
      break;
    case CategoryReport::Closing:
      if (host) model->removeCatalogRecord(r->catalogID);
      break;
  }
  // The plug-ins hear it once, from the window's main tree.
  if (host && model == host->getCategoryTabManager().getMainModel()) {
    long kind = 0;
    if (report == CategoryReport::Added || report == CategoryReport::RelatedAdded)
      kind = JE_CATEGORY_ADDED;
    else if (report == CategoryReport::Deleted)
      kind = JE_CATEGORY_DELETED;
    else if (report == CategoryReport::ParentChanged || report == CategoryReport::TypeChanged ||
             report == CategoryReport::ChangedToRelated || report == CategoryReport::Renamed)
      kind = JE_CATEGORY_MODIFIED;
    if (kind) javaCategoryEvent(model, kind, categoryID, r->catalogID);
  }
}

CThreadAction* newCategoryReportAction(CategoryReport report, CCategoryRec* record, int32_t categoryID) {
  switch (report) {
    case CategoryReport::Added: return new (std::nothrow) CCategoryAddedAction(record, categoryID);
    case CategoryReport::RelatedAdded: return new (std::nothrow) CRelatedCategoryAddedAction(record, categoryID);
    case CategoryReport::Deleted: return new (std::nothrow) CCategoryDeletedAction(record, categoryID);
    case CategoryReport::ParentChanged: return new (std::nothrow) CCategoryChangedParentAction(record, categoryID);
    case CategoryReport::TypeChanged: return new (std::nothrow) CCategoryChangedTypeAction(record, categoryID);
    case CategoryReport::ChangedToRelated: return new (std::nothrow) CCategoryChangedToRelatedAction(record, categoryID);
    case CategoryReport::Renamed: return new (std::nothrow) CCategoryRenamedAction(record, categoryID);
    case CategoryReport::TreeReset: return new (std::nothrow) CCategoryTreeResetAction(record, categoryID);
    case CategoryReport::RecordsChanged: return new (std::nothrow) CCategoryRecordsChangedAction(record, categoryID);
    case CategoryReport::Closing: return new (std::nothrow) CCategoryClosingAction(record, categoryID);
  }
  return nullptr;
}

bool categoryReport(CategoryReport report, CCategoryRec* record, int32_t categoryID) {
  if (cthIsMainThread()) {
    categoryReportWork(report, record, categoryID);
    return true;
  }
  CThreadAction* action = newCategoryReportAction(report, record, categoryID);
  if (!action) {
    uerNoError_func(1000, 0, 0, 0, "CategoryActions", __LINE__);
    return false;
  }
  if (!action->executeInMainThreadInternal() && !action->wasHandedOver()) {
    delete action;  // the report is lost
    return false;
  }
  return true;
}

CCategoryReportAction::CCategoryReportAction(CategoryReport report, CCategoryRec* record, int32_t categoryID)
    : CThreadAction(0, 1), m_report(report), m_record(record), m_categoryID(categoryID) {
  if (m_record) m_record->AddRef();
}

CCategoryReportAction::~CCategoryReportAction() {
  if (m_record) m_record->Release();
}

long CCategoryReportAction::doAction() {
  categoryReportWork(m_report, m_record, m_categoryID);
  return 1;
}

CDeleteCategoryRecDelayed::~CDeleteCategoryRecDelayed() {
  if (m_record) m_record->Release();
}

long CDeleteCategoryRecDelayed::doAction() {
  if (m_record) m_record->Release();
  m_record = nullptr;
  return 1;
}
