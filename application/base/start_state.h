#pragma once
// The start routine's process-wide state: the program path, the names of the
// product and of the strings file, the resource instance, and the application
// object as the libraries below the shell reach it (CApplicationHost).

#include "platform/win32/types.h"

class CCatalogView;
class CCatalogWindows;
class CInfoViewLink;
class CP_M_Commander;
class CP_Pane;
struct CP_Rect;

// The commands that open catalogs: a catalog file (or a new one), catalogs of
// a server, catalogs of a server after connecting anew.
enum : long {
  kCmdOpenLocalCatalog = 38,
  kCmdOpenServerCatalog = 39,
  kCmdConnectToServer = 40,
};

// What the catalog windows, their dialogs and the print views need of the
// application object, and their one way up to the libraries above them (find,
// information, slide show). The application implements it and registers
// itself while it lives (setApplicationHost).
class CP_Window;

class CApplicationHost {
 public:
  // The root of the command chain: the super-commander of the catalog
  // windows and the owner of their dialogs.
  virtual CP_M_Commander* commander() = 0;
  // The program file; its folder holds the layouts.
  virtual const char* getResourceModule() const = 0;
  // The open catalog windows, and the opening of catalogs into them.
  virtual CCatalogWindows& catalogWindows() = 0;
  virtual UINT recordIDClipboardFormat() const = 0;
  virtual UINT recordExportClipboardFormat() const = 0;
  // Whether the catalog windows show their status items (command 261).
  virtual long statusItemsShown() = 0;
  // Whether the main window is in palette mode.
  virtual bool IsPaletteMode() = 0;
  // The movie services (the slide show, movie previews): 1 when the media
  // engine started with every element that playing and writing movies needs.
  virtual long quickTimeAvailable() const = 0;
  // The media engine (playing and recording sound, audio and video previews):
  // 1 when it started.
  virtual long mediaAvailable() const = 0;
  // Whether a Java plug-in listens for menu command `command` and wants it.
  virtual bool javaListensFor(long command) = 0;
  // Offers menu command `command` to the Java plug-ins before a window runs
  // it; nonzero when one took it, and the command then ends there.
  virtual long dispatchJavaCommand(long command) = 0;
  // Takes the splash screen out of the way of a dialog that must be answered
  // while the program starts (the splash stays above every other window).
  virtual void hideSplashScreen() = 0;
  // Disables (nonzero) or enables the main window and its menus, as a modal
  // plug-in asks.
  virtual void enableMainframe(long disable) = 0;
  // One of the commands that open catalogs, from `window`: the catalogs go
  // into that window where the user's choice allows, else into a new one.
  virtual long openCatalogInto(long command, CCatalogView* window) = 0;
  // A new find window of `owner` (categoryFlag nonzero: its categories);
  // null when none can be opened.
  virtual CP_Window* openFindWindow(CCatalogView* owner, long categoryFlag) {
    (void)owner, (void)categoryFlag;
    return nullptr;
  }
  // The record information pane of `window`: a hidden sub-pane of `parent`
  // over `frame`, bound on all sides; null when there is none.
  virtual CInfoViewLink* makeInfoPane(CCatalogView* window, CP_Pane* parent, const CP_Rect& frame) {
    (void)window, (void)parent, (void)frame;
    return nullptr;
  }
  // A new information window of `window` of the kind (records nonzero),
  // built and placed, not yet shown; null when none can be opened.
  virtual CInfoViewLink* openInfoWindow(CCatalogView* window, long records, long alwaysOnTop) {
    (void)window, (void)records, (void)alwaysOnTop;
    return nullptr;
  }
  // The slide show of `window`'s selection (command 287); without one the
  // command does nothing.
  virtual void runSlideShow(CCatalogView* window) { (void)window; }

 protected:
  ~CApplicationHost() = default;
};

// "Quorvel_6": the title and product of error reports.
const char* getProductName();
// Copies the program path into `path` (MAX_PATH bytes); returns 0.
long getProgramPath(char* path);
const char* getProgramPathBuffer();
void setProgramPath(const char* path);
// "Strings": the strings file of every numbered text of the client.
const char* getStringsResourceName();
HINSTANCE getResourceInstance();
void setResourceInstance(HINSTANCE instance);

// The application object: set by its constructor, cleared by its destructor;
// null before and after.
CApplicationHost* getApplicationHost();
void setApplicationHost(CApplicationHost* host);
// The host's commander and resource module: null and "" without one.
CP_M_Commander* applicationCommander();
const char* applicationResourceModule();
