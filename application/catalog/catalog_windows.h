#pragma once
// CCatalogWindows: the application's open catalog windows - the list in the
// order they were opened, the one opening of a collection into a new window,
// the opening of catalog, collection and last-catalog files, the finding of a
// window by its serial number, where a new window goes, the session of the
// catalogs opened as files, and the switches long administration work sets on
// all windows. The application object owns one (CApplicationHost).

#include <string>
#include <vector>

#include "platform/orvik/ui/ui_geometry.h"

class CCatalogView;
class CCollectionSpec;
class CQuorvelSession;
class CServer;
class CSuperCollection;

class CCatalogWindows {
 public:
  CCatalogWindows();
  ~CCatalogWindows();
  CCatalogWindows(const CCatalogWindows&) = delete;
  CCatalogWindows& operator=(const CCatalogWindows&) = delete;

  // The windows of the running application; null without one.
  static CCatalogWindows* ofApplication();

  std::vector<CCatalogView*>& list() { return m_windows; }
  const std::vector<CCatalogView*>& list() const { return m_windows; }
  // Closes every window (newest first), then lets the local session go.
  void closeAll();

  // A new catalog window on `collection`, whose reference it takes over (the
  // collection is released when no window could be made), connected to
  // `server` when one is given; `serverWindow` marks a window of server
  // catalogs without a connection of its own (one made from such a window).
  // The window is built from `spec` (the view settings of another window)
  // when one is given, else from the collection's own. The window, or null.
  CCatalogView* openWindow(CSuperCollection* collection, CServer* server = nullptr, long serverWindow = 0,
                           const CCollectionSpec* spec = nullptr);
  // Opens a catalog file into `window`, or into a new catalog window when it
  // is null; the window through `out`. 0 when it could not be opened.
  long openCatalogFile(const std::u16string& path, CCatalogView* window = nullptr, CCatalogView** out = nullptr);
  // Opens a collection file (empty: the one the user chooses) in a new
  // window (collection_files.cpp); 0 when it is none or could not be opened.
  long openCollectionFile(const std::u16string& fileSpec);
  // A command of the last-catalogs menu (quick_search.cpp): reopens that
  // catalog in a new window, or clears the list; 1 when done.
  long openLastCatalog(long command);

  // 1 and the window when a catalog window of that serial number is open.
  long findCatalogWindowBySerial(long serial, CCatalogView** out) const;
  // The application's window of that serial number; null when none is open.
  static CCatalogView* findBySerial(long serial);
  // The catalog window in front, else the newest; null without one.
  CCatalogView* activeCatalogWindow() const;
  // The cascade position for a new catalog window of `size` after `reference`
  // (null: the desktop's top window).
  void nextCatalogWindowPosition(CP_Point& out, const CP_Size& size, CCatalogView* reference);
  // (0, 0, content width, content height) of the main window.
  void getMDIContentRect(CP_Rect& out) const;
  // The session of catalogs opened as files (made on first use).
  CQuorvelSession* localSession();

  // Drawing of every window's record list, and the windows' idle work (long
  // administration work suspends both).
  void enableRecordListDrawingAll(long on, long redraw);
  void setCatalogIdleEnabled(long on) { m_idleEnabled = on; }
  long catalogIdleEnabled() const { return m_idleEnabled; }

 private:
  std::vector<CCatalogView*> m_windows;
  CP_Point m_lastCascade{0, 0};
  CQuorvelSession* m_localSession = nullptr;
  long m_idleEnabled = 1;
};
