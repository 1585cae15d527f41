#pragma once
// CJavaEventManager: the application's events for the Java plug-ins, in 35
// kinds. A posting operation fills one CJavaEventAction and hands it on: queued
// on the Java VM thread, waited for there, or run on the main thread; the
// action's execute delivers it into the Java fire methods
// (java_event_action.cpp). The manager also keeps the menu and toolbar
// commands that plug-ins handle themselves (bit sets of command numbers 0 to
// 65535; other numbers are refused), and two flags: a plug-in supplies
// thumbnails, a plug-in listens to cataloging runs. Its count belongs to the
// application object. It also carries the calls of other programs to the Java
// plug-in manager (the ZAB thread).

#include <jni.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/com/guid.h"
#include "platform/orvik/thread_action.h"
#include "platform/orvik/xstring.h"

class CJavaVM;
class CCatalogView;
class CCategoryWrapper;
class CCatalogCollection;
namespace qcore {
struct IAssetTagSuperCollection;
}
using CJavaSuperCollection = qcore::IAssetTagSuperCollection;

enum JavaEventType : long {
  JE_FRONT_COLLECTION_CHANGED = 0,
  JE_CATALOG_OPENED = 1,
  JE_CATALOG_CLOSED = 2,
  JE_RECORD_SELECTION_CHANGED = 3,
  JE_CATEGORY_SELECTION_CHANGED = 4,
  JE_CATALOGING_STARTED = 5,
  JE_CATALOGING_FINISHED = 6,
  JE_THUMBNAIL_CLICKED = 7,
  JE_SHOW_THUMBNAIL = 8,
  JE_MENU_ITEM_ACTION = 9,
  JE_TOOLBAR_BUTTON_ACTION = 10,
  JE_MENU_ITEM_DEFAULT_ACTION = 11,
  JE_TOOLBAR_BUTTON_DEFAULT_ACTION = 12,
  JE_RECORD_ADDED = 13,
  JE_RECORD_MODIFIED = 14,
  JE_RECORD_DELETED = 15,
  JE_CATEGORY_ADDED = 16,
  JE_CATEGORY_MODIFIED = 17,
  JE_CATEGORY_DELETED = 18,
  JE_ASSET_ADDED = 19,
  JE_ASSET_UPDATED = 20,
  JE_ASSET_IGNORED = 21,
  JE_ASSET_FAILED = 22,
  JE_FIELD_ADDED = 23,
  JE_FIELD_DELETED = 24,
  JE_FIELD_UPDATED = 25,
  JE_USER_ADDED = 26,
  JE_USER_DELETED = 27,
  JE_USER_UPDATED = 28,
  JE_ROLE_ADDED = 29,
  JE_ROLE_DELETED = 30,
  JE_ROLE_UPDATED = 31,
  JE_ROLE_RENAMED = 32,
  JE_CATALOG_CLOSED_OVER = 33,
  JE_CATALOG_CLOSED_SYNC = 34,
};
inline constexpr long kJavaEventKinds = 35;

// The command numbers a set holds; plug-ins give them, so others are refused.
inline constexpr long kJavaCommandFirst = 0;
inline constexpr long kJavaCommandLast = 65535;

// 1 while the application runs a command for a plug-in's default action (main thread only).
extern long g_defaultActionRunning;

// A set of command numbers: one bit per number, bytes added as numbers need
// them, never shrinking.
class CJavaCommandSet {
 public:
  // 0 for a number outside 0-65535 or when the set cannot grow.
  long set(long command, bool in);
  // 0 for a number outside the range (the answer then untouched); else 1 with
  // the answer (0 for a number beyond the bytes).
  long test(long command, long* in) const;
  size_t byteCount() const;

 private:
  mutable std::mutex m_lock;
  std::vector<uint8_t> m_bits;
};

class CJavaEventManager {
 public:
  CJavaEventManager() = default;
  long initialize(CJavaVM* vm);
  long AddRef() { return ++m_refCount; }
  // Destroys the manager when the count drops to 0; the new count.
  long Release();
  CJavaVM* vm() const { return m_vm; }

  // The commands plug-ins handle.
  long setMenuItemListener(long command, long flag) { return m_menuItems.set(command, flag != 0); }
  long setToolbarButtonListener(long command, long flag) { return m_toolbarButtons.set(command, flag != 0); }
  long hasMenuItemListener(long command, long* in) const { return m_menuItems.test(command, in); }
  long hasToolbarButtonListener(long command, long* in) const { return m_toolbarButtons.test(command, in); }
  // Whether a plug-in handles the command, as a menu item or a toolbar button (in *answer).
  long hasListener(long command, long* answer) const;
  const CJavaCommandSet& menuItems() const { return m_menuItems; }
  long setUseCustomShowThumbnailHandler(void* recordCollection, long flag);
  void setUseCustomCatalogingListener(long flag) { m_catalogingListener = flag; }
  long showThumbnailHandler() const { return m_showThumbnailHandler; }
  long catalogingListener() const { return m_catalogingListener; }

  // Posting (each 1 when handed on, else 0; see java_event_action.h).
  long postFrontCollectionChanged();
  long postCatalogOpened(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID);
  long sendCatalogClosed(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID);
  long postCatalogClosedSync(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long catalogID);
  // The window by its serial number: found again on the user-interface thread.
  long postCatalogClosedOver(long catalogID, long windowSerial);
  long postRecordSelectionChanged(CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategorySelectionChanged(CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCatalogingStarted(long runID, CCatalogCollection* catalogCollection);
  // `completion` ends the run (run on the main thread after Java heard the
  // end); it is the manager's from here on, whatever the result.
  long postCatalogingFinished(long runID, CCatalogCollection* catalogCollection, CThreadAction* completion);
  long postThumbnailClicked(CJavaSuperCollection* superCollection, CCategoryWrapper* model, long number);
  long postMenuItemAction(long command, long* taken);
  long postToolbarButtonAction(long command, long* taken);
  long runMenuItemDefaultAction(long command);
  long runToolbarButtonDefaultAction(long command);
  long postRecordAdded(long recordID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postRecordModified(long recordID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postRecordDeleted(long recordID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategoryAdded(long categoryID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategoryModified(long categoryID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCategoryDeleted(long categoryID, long catalogID, CJavaSuperCollection* superCollection, CCategoryWrapper* model);
  long postCatalogingEvent(long kind, long runID, CCatalogCollection* catalogCollection, const CXString& text1, long number,
                           const CXString& text3);
  long postFieldAdded(jobject javaListener, const GUID* field);
  long postFieldDeleted(jobject javaListener, const GUID* field);
  long postFieldUpdated(jobject javaListener, const GUID* field);
  long postUserAdded(jobject javaListener, const CXString* name);
  long postUserDeleted(jobject javaListener, const CXString* name);
  long postUserUpdated(jobject javaListener, const CXString* name);
  long postRoleAdded(jobject javaListener, const CXString* name);
  long postRoleDeleted(jobject javaListener, const CXString* name);
  long postRoleUpdated(jobject javaListener, const CXString* name);
  long postRoleRenamed(jobject javaListener, const CXString* firstName, const CXString* secondName);

  // A call of the plug-in manager on the ZAB thread: the four values are
  // handles (javaHandles) of the two texts in and the result and error texts
  // out. 1 when the call was made (the Java side's failure is in the error
  // text), 0 when there is no VM or ZAB thread, or a handle is not a text's.
  long callZAB(long first, long second, long result, long error);
  long callZAB(const CXString& first, const CXString& second, CXString* result, CXString* error);

 private:
  friend class CJavaEventAction;
  ~CJavaEventManager() = default;
  long offerCommand(long kind, const CJavaCommandSet& set, long command, long* taken);

  CJavaVM* m_vm = nullptr;
  CJavaCommandSet m_menuItems;
  CJavaCommandSet m_toolbarButtons;
  std::atomic<long> m_showThumbnailHandler{0};
  std::atomic<long> m_catalogingListener{0};
  std::atomic<long> m_refCount{0};
};

// A call of the plug-in manager, run on the ZAB thread.
class CCallZABAction : public CThreadAction {
 public:
  CCallZABAction(CJavaEventManager* manager, const CXString& first, const CXString& second, CXString* result,
                 CXString* error)
      : CThreadAction(1, 0), m_manager(manager), m_first(first), m_second(second), m_result(result), m_error(error) {}
  long doAction() override;

 private:
  CJavaEventManager* m_manager;
  CXString m_first;
  CXString m_second;
  CXString* m_result;
  CXString* m_error;
};
