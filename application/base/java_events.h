#pragma once
// What the client's libraries below the Java host tell the Java plug-ins: the
// event kinds, and the events a catalog window or a cataloging run reports.
// The Java host implements CJavaEvents and registers it while it serves
// (setJavaEvents); without it every report is left out.

#include <cstdint>

class CCatalogCollection;
class CCatalogView;
class CCategoryWrapper;
class CThreadAction;
struct IPixmap;

// The kinds of the events Java plug-ins hear, by their numbers.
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

class CJavaEvents {
 public:
  // A cataloging run of thread `runID` started.
  virtual long postCatalogingStarted(long runID, CCatalogCollection* catalogCollection) = 0;
  // The run ended; `completion` completes it on the main thread once the
  // plug-ins heard of it (the events take it over).
  virtual long postCatalogingFinished(long runID, CCatalogCollection* catalogCollection,
                                      CThreadAction* completion) = 0;
  // An asset of the run was done: kind JE_ASSET_ADDED, JE_ASSET_UPDATED (with
  // its record), JE_ASSET_IGNORED or JE_ASSET_FAILED (with the error text).
  virtual long postCatalogingAsset(long kind, long runID, CCatalogCollection* catalogCollection, const char* name,
                                   int32_t recordId, const char* error) = 0;
  // A catalog was opened in `window`.
  virtual void catalogOpened(CCatalogView* window, int32_t catalogId) = 0;
  // Before the catalog leaves the window; the window waits for the plug-ins.
  virtual void catalogClosing(CCatalogView* window, int32_t catalogId) = 0;
  // Before the window goes: every catalog of it, as catalogClosing.
  virtual void windowClosing(CCatalogView* window) = 0;
  // kind: JE_RECORD_ADDED, JE_RECORD_MODIFIED or JE_RECORD_DELETED.
  virtual void recordEvent(CCatalogView* window, long kind, int32_t recordId, int32_t catalogId) = 0;
  virtual void recordSelectionChanged(CCatalogView* window) = 0;
  // The selection of the window's category tree changed.
  virtual void categorySelectionChanged(CCatalogView* window) = 0;
  // The thumbnail of a record that `window` is about to draw: while a plug-in
  // supplies thumbnails it may give a picture in its place (*replacement,
  // one reference), else *replacement is null and the window draws its own.
  // Asked on the main thread.
  virtual long showThumbnail(CCatalogView* window, int32_t recordId, IPixmap* pixmap, IPixmap** replacement) {
    (void)window, (void)recordId, (void)pixmap;
    *replacement = nullptr;
    return 1;
  }
  // kind: JE_CATEGORY_ADDED, JE_CATEGORY_MODIFIED or JE_CATEGORY_DELETED, as
  // the window's main category tree `model` heard it.
  virtual void categoryEvent(CCategoryWrapper* model, long kind, int32_t categoryId, int32_t catalogId) = 0;

 protected:
  ~CJavaEvents() = default;
};

// The registered events, or null; safe from any thread.
CJavaEvents* javaEvents();
void setJavaEvents(CJavaEvents* events);

// What a catalog window tells the plug-ins: each a no-op without registered events.
void javaCatalogOpened(CCatalogView* window, int32_t catalogId);
void javaCatalogClosing(CCatalogView* window, int32_t catalogId);
void javaWindowClosing(CCatalogView* window);
void javaRecordEvent(CCatalogView* window, long kind, int32_t recordId, int32_t catalogId);
void javaRecordSelectionChanged(CCatalogView* window);
void javaCategorySelectionChanged(CCatalogView* window);
void javaCategoryEvent(CCategoryWrapper* model, long kind, int32_t categoryId, int32_t catalogId);
