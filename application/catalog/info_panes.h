#pragma once
// The record information of a catalog window as the window reaches it: the
// information pane in its records area and the information windows it
// opens. The information views themselves live in application/info, above
// this library; the window reaches them through the application host
// (makeInfoPane, openInfoWindow). Without a host the window has no
// information pane and opens no information windows.

#include <cstdint>
#include <vector>

#include "platform/orvik/xstring.h"
#include "platform/qcore/super_collection.h"

class CCatalogView;
class CP_Pane;
class CP_Window;
struct CP_Rect;

class CInfoViewLink {
 public:
  virtual ~CInfoViewLink() = default;
  // The view, and the information window that holds it (null for the pane).
  virtual CP_Pane* infoPane() = 0;
  virtual CP_Window* infoWindow() = 0;
  // Record information (true) or category information.
  virtual bool showsRecordInformation() const = 0;
  // 0: go on; 1: stop (edits are kept: the user cancelled, or the save failed).
  // With `ask` 0 only whether edits exist. The answer of the question goes
  // to `answer` when given (3 save, 4 do not save, 2 cancel).
  virtual long checkUnsavedChanges(long ask, long* answer) = 0;
  // Shows these records (catalog ID, item ID); none shows nothing.
  virtual long showRecords(const std::vector<RecordKey>& records) = 0;
  virtual std::vector<RecordKey> shownRecords() const = 0;
  // A shown record changed, or left its catalog (item ID -1: any of the catalog).
  virtual void updateRecordRows(int32_t catalogId, int32_t itemId) = 0;
  virtual void removeRecordRows(int32_t catalogId, int32_t itemId) = 0;
  // The fields of the catalogs or the view sets changed.
  virtual void rebuildOnLayoutChange() = 0;
  // The view's set changed: its rows are built again on its next idle turn.
  virtual void rebuildOnIdle() = 0;
  // The text that names the shown records, with the window's title when asked.
  virtual CXString buildTitle(long withWindowTitle) = 0;
  // Shows what is selected in the catalog window (unless the preferences say
  // not to, or `force`).
  virtual void syncToSelection(long force) = 0;
  // Makes the view's contents the command target.
  virtual void takeTarget() = 0;
  // The catalog window goes: the view lets its records go.
  virtual void releaseRecords() = 0;
};
