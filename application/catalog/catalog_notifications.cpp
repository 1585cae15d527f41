// The catalog window's notifications: the notifiers it registers with its
// collection and the session's preferences, and their handlers. A handler
// called off the main thread is handed over to it; the window is found again
// by its serial number, so a window closed meanwhile is not touched.

#include "application/catalog/catalog_notifications.h"

#include <algorithm>
#include <functional>

#include "application/catalog/catalog_view.h"
#include "application/catalog/catalog_windows.h"
#include "application/catalog/record_list.h"
#include "application/categories/category_pane.h"
#include "application/base/java_events.h"
#include "application/base/start_state.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/thread_action.h"
#include "platform/qcore/catalog.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"
#include "platform/qcore/super_collection_object.h"

namespace {

void* referenceOf(long serial) { return reinterpret_cast<void*>(static_cast<intptr_t>(serial)); }

// A notification reported off the main thread, handed over to it: the window
// is looked up again when the action runs, so a window closed meanwhile is
// not touched.
class CNotificationAction final : public CThreadAction {
 public:
  CNotificationAction(void* reference, std::function<void(void*)> work)
      : CThreadAction(0, 1), reference_(reference), work_(std::move(work)) {}
  long doAction() override {
    work_(reference_);
    return 1;
  }

 private:
  void* reference_;
  std::function<void(void*)> work_;
};

// True when the caller is on the main thread and goes on; otherwise the call
// is posted to the main thread as `work` and the caller returns.
bool onMainThread(void* reference, std::function<void(void*)> work) {
  if (cthIsMainThread()) return true;
  auto* action = new (std::nothrow) CNotificationAction(reference, std::move(work));
  if (!action) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return false;
  }
  if (!action->executeInMainThreadInternal()) delete action;
  return false;
}

}  // namespace

CCatalogView* CCatalogNotifications::fromReference(void* reference) {
  return CCatalogWindows::findBySerial(static_cast<long>(reinterpret_cast<intptr_t>(reference)));
}

long CCatalogNotifications::registerNotifiers() {
  void* ref = referenceOf(m_window.m_serial);
  m_notifyClosing.reset(new (std::nothrow) CNotifyClosingSC(1, ref, onCatalogClosing));
  m_notifyTableRecords.reset(
      new (std::nothrow) CNotifyTableRecordsSC(1, ref, onTableRecordAdded, onTableRecordUpdated, onTableRecordDeleted));
  m_notifyTableLayout.reset(
      new (std::nothrow) CNotifyTableLayoutSC(1, ref, onFieldNoticeDeferred, onFieldChanged, onFieldRemoved));
  m_notifyRecords.reset(new (std::nothrow) CNotifySuperCollectionRecords(1, ref, onRecordInserted, onRecordChanged,
                                                                         onRecordRemoved, onRecordsReset));
  m_notifyProperties.reset(new (std::nothrow) CNotifyDBPropertiesSC(1, ref, onDatabasePropertyChanged));
  if (!m_notifyClosing || !m_notifyTableRecords || !m_notifyTableLayout || !m_notifyRecords || !m_notifyProperties) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
    return 0;
  }
  if (CQuorvelSession* session = m_window.m_collection->peekQuorvelSession()) {
    m_notifyPrefs.reset(new (std::nothrow) CNotifyPrefs(1, ref, onPreferencesChanged, 0));
    if (!m_notifyPrefs) {
      uerNoError_func(kErrOutOfMemory, 0, 0, 0, "CatalogView", __LINE__);
      return 0;
    }
    if (!m_notifyPrefs->registerTo(session->getPreferences())) return 0;
    const std::string user = m_window.buildUserPreferencesPath();
    for (const std::string& path : {std::string("/SSET/RCVW"), std::string("/SSET/CTVW"), user + "/RCVW", user + "/CTVW",
                                    m_window.buildModulePreferencesPath()})
      if (!m_notifyPrefs->addPreferencesChangeListenerPath(path.c_str())) return 0;
  }
  CCollectionNotifier* order[] = {m_notifyClosing.get(), m_notifyTableRecords.get(), m_notifyTableLayout.get(),
                                  m_notifyRecords.get(), m_notifyProperties.get()};
  for (CCollectionNotifier* n : order)
    if (!n->registerTo(m_window.m_collection)) return 0;
  return 1;
}

void CCatalogNotifications::releaseNotifiers() {
  m_notifyPrefs.reset();
  m_notifyRecords.reset();
  m_notifyTableRecords.reset();
  m_notifyClosing.reset();
  m_notifyTableLayout.reset();
  m_notifyProperties.reset();
}

void CCatalogNotifications::onRecordInserted(void* reference, int32_t catalogId, int32_t recordId, long row) {
  if (!onMainThread(reference, [=](void* r) { onRecordInserted(r, catalogId, recordId, row); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self) return;
  javaRecordEvent(self, JE_RECORD_ADDED, recordId, catalogId);
  if (row >= 0 && self->m_recordList) self->m_recordList->SetItemCount(self->m_recordList->GetItemCount() + 1);
  self->setModified(0);
  if (self->m_rows.getCurrentRow() >= row) self->m_rows.forgetCurrentRecord();
  self->m_countsCurrent = 0;
}

void CCatalogNotifications::onRecordChanged(void* reference, int32_t catalogId, int32_t recordId, long oldRow, long newRow,
                                   long) {
  if (!onMainThread(reference, [=](void* r) { onRecordChanged(r, catalogId, recordId, oldRow, newRow, 0); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self) return;
  javaRecordEvent(self, JE_RECORD_MODIFIED, recordId, catalogId);
  self->setModified(0);
  if (!(self->m_rows.getCurrentRow() < oldRow && self->m_rows.getCurrentRow() < newRow)) self->m_rows.forgetCurrentRecord();
  self->m_rows.removeCachedRecord(catalogId, recordId);
  if (CRecordList* list = self->m_recordList) {
    const long first = list->GetFirstVisibleRow();
    const long last = first + list->GetVisibleRowCount() * std::max(1L, list->GetViewMode() ? list->GetCellsPerLine() : 1);
    auto shown = [&](long row) { return row >= first && row <= last; };
    if (oldRow >= 0 && newRow >= 0) {
      if (oldRow != newRow) {
        list->DoRefresh();
      } else if (shown(oldRow)) {
        list->RefreshRow(oldRow);
        ++self->m_rowRedraws;
      }
    } else if (oldRow >= 0 || newRow >= 0) {
      const long row = oldRow >= 0 ? oldRow : newRow;
      if (shown(row)) {
        list->RefreshRow(row);
        ++self->m_rowRedraws;
      }
    }
  }
  self->m_sorting.updateSortHeader(0);
  self->forwardRecordChange(catalogId, recordId, 0);
}

void CCatalogNotifications::onRecordRemoved(void* reference, int32_t catalogId, int32_t recordId, long row) {
  if (!onMainThread(reference, [=](void* r) { onRecordRemoved(r, catalogId, recordId, row); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self) return;
  javaRecordEvent(self, JE_RECORD_DELETED, recordId, catalogId);
  if (self->m_recordList && row >= 0 && row < self->m_recordList->GetItemCount())
    self->m_recordList->SetItemCount(self->m_recordList->GetItemCount() - 1);
  self->setModified(0);
  self->m_rows.forgetCurrentRecord();
  self->m_rows.removeCachedRecord(catalogId, recordId);
  self->m_countsCurrent = 0;
  self->forwardRecordChange(catalogId, recordId, 1);
}

void CCatalogNotifications::onRecordsReset(void* reference) {
  if (!onMainThread(reference, [](void* r) { onRecordsReset(r); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self) return;
  self->setModified(0);
  self->refillRecordList();
  self->m_countsCurrent = 0;
}

void CCatalogNotifications::onCatalogClosing(void* reference, int32_t catalogId) {
  if (!onMainThread(reference, [=](void* r) { onCatalogClosing(r, catalogId); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self || !self->m_collection) return;
  if (self->m_categoryPane) self->m_categoryPane->catalogClosing(catalogId);
  // The collection lets the catalog go after this call: count the others.
  long others = 0;
  for (long i = 0; i < self->m_collection->countCatalogs(); ++i)
    if (self->m_collection->getIndCatalog(i)->getCatalogID() != catalogId) ++others;
  self->m_rows.forgetCurrentRecord();
  self->m_rows.clearRecordCache();
  self->m_collectionEmpty = others == 0 ? 1 : 0;
  self->m_layoutChangePending = self->m_collectionEmpty ? 0 : 1;
  self->m_countsCurrent = 0;
}

void CCatalogNotifications::onTableRecordAdded(void* reference, int32_t, int32_t) {
  if (!onMainThread(reference, [](void* r) { onTableRecordAdded(r, 0, 0); })) return;
  if (CCatalogView* self = fromReference(reference)) self->m_countsCurrent = 0;
}

// A record of the window changed: the collection's own notice of it
// (onRecordChanged) drops its cached information and redraws its row once;
// drawing it here as well would draw it twice.
void CCatalogNotifications::onTableRecordUpdated(void*, int32_t, int32_t) {}

void CCatalogNotifications::onTableRecordDeleted(void* reference, int32_t, int32_t) {
  if (!onMainThread(reference, [](void* r) { onTableRecordDeleted(r, 0, 0); })) return;
  if (CCatalogView* self = fromReference(reference)) self->m_countsCurrent = 0;
}

void CCatalogNotifications::onFieldNoticeDeferred(void* reference, int32_t) {
  if (!onMainThread(reference, [](void* r) { onFieldNoticeDeferred(r, 0); })) return;
  if (CCatalogView* self = fromReference(reference)) self->m_layoutChangePending = 1;
}

void CCatalogNotifications::onFieldChanged(void* reference, int32_t, int32_t) {
  if (!onMainThread(reference, [](void* r) { onFieldChanged(r, 0, 0); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self || self->m_layoutChangePending) return;
  self->reloadLayouts(0, 0);
  self->setViewMode(self->m_lastViewCommand, 0);
}

void CCatalogNotifications::onFieldRemoved(void* reference, int32_t, int32_t) {
  if (!onMainThread(reference, [](void* r) { onFieldRemoved(r, 0, 0); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self) return;
  self->reloadLayouts(0, 0);
  self->reapplyViewCommand(0);
}

void CCatalogNotifications::onDatabasePropertyChanged(void* reference, long, const char*) {
  if (!onMainThread(reference, [](void* r) { onDatabasePropertyChanged(r, 0, nullptr); })) return;
  CCatalogView* self = fromReference(reference);
  if (!self) return;
  self->m_categoryTreesCurrent = 0;
  self->m_countsCurrent = 0;
}

void CCatalogNotifications::onPreferencesChanged(void* reference, const char* path, const char* text) {
  const std::string changed = path ? path : "";
  if (!onMainThread(reference, [changed](void* r) { onPreferencesChanged(r, changed.c_str(), nullptr); })) return;
  (void)text;
  CCatalogView* self = fromReference(reference);
  if (!self) return;
  auto startsWith = [&](const std::string& prefix) { return changed.rfind(prefix, 0) == 0; };
  const std::string user = self->buildUserPreferencesPath();
  if (startsWith("/SSET/RCVW") || startsWith(user + "/RCVW")) {
    self->onRecordViewSettingsChanged();
  } else if (startsWith("/SSET/CTVW") || startsWith(user + "/CTVW")) {
    self->updateCategoryViewSettings();  // the trees and the category information read their sets again
  } else if (startsWith(self->buildModulePreferencesPath())) {
    self->m_measurementUnitsStale = 1;
    self->onModulePreferencesChanged();
  }
}
