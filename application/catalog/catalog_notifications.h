#pragma once
// CCatalogNotifications: the notifiers a catalog window registers with its
// collection and the session's preferences, and their handlers. A handler
// called off the main thread is handed over to it; `reference` is the
// window's serial number, by which the handler finds the window again, so a
// window closed meanwhile is not touched.

#include <cstdint>
#include <memory>

#include "platform/qcore/notifications.h"

class CCatalogView;

class CCatalogNotifications {
 public:
  explicit CCatalogNotifications(CCatalogView& window) : m_window(window) {}
  CCatalogNotifications(const CCatalogNotifications&) = delete;
  CCatalogNotifications& operator=(const CCatalogNotifications&) = delete;

  // Registers every notifier of the window's collection; 0 when one could not be.
  long registerNotifiers();
  void releaseNotifiers();

  static void onRecordInserted(void* reference, int32_t catalogId, int32_t recordId, long row);
  static void onRecordChanged(void* reference, int32_t catalogId, int32_t recordId, long oldRow, long newRow, long);
  static void onRecordRemoved(void* reference, int32_t catalogId, int32_t recordId, long row);
  static void onRecordsReset(void* reference);
  static void onCatalogClosing(void* reference, int32_t catalogId);
  static void onTableRecordAdded(void* reference, int32_t catalogId, int32_t recordId);
  static void onTableRecordUpdated(void* reference, int32_t catalogId, int32_t recordId);
  static void onTableRecordDeleted(void* reference, int32_t catalogId, int32_t recordId);
  static void onFieldNoticeDeferred(void* reference, int32_t catalogId);
  static void onFieldChanged(void* reference, int32_t catalogId, int32_t fieldId);
  static void onFieldRemoved(void* reference, int32_t catalogId, int32_t fieldId);
  static void onDatabasePropertyChanged(void* reference, long catalogId, const char* name);
  static void onPreferencesChanged(void* reference, const char* path, const char* text);

 private:
  static CCatalogView* fromReference(void* reference);

  CCatalogView& m_window;
  std::unique_ptr<CNotifyPrefs> m_notifyPrefs;
  std::unique_ptr<CNotifySuperCollectionRecords> m_notifyRecords;
  std::unique_ptr<CNotifyClosingSC> m_notifyClosing;
  std::unique_ptr<CNotifyTableRecordsSC> m_notifyTableRecords;
  std::unique_ptr<CNotifyTableLayoutSC> m_notifyTableLayout;
  std::unique_ptr<CNotifyDBPropertiesSC> m_notifyProperties;
};
