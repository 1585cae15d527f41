#pragma once
// The still-image preview: CPreviewPixmapView shows one record's picture,
// zoomed, fitted, turned by quarter turns, paged and colour-managed, drawn in
// tiles of 256 x 256 stored pixels that Escape interrupts;
// CPreviewPixmapScrollView scrolls it and turns keys into its actions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "application/preview/preview_owner.h"
#include "platform/icm/icm.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/pixel_map.h"
#include "platform/orvik/pixmap.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/qcore/content_provider.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/record_interfaces.h"
#include "platform/win32/types.h"

class COrvikPreviewView;

// Messages the view broadcasts (kind 0): its picture changed, or its
// commands' states did.
enum : long { kPreviewCommandsChanged = -101, kPreviewChanged = -102, kPreviewViewSetChosen = -105 };

// Colour modes of the preview preference.
enum : long { kPreviewPlain = 0, kPreviewManaged = 1, kPreviewGamutWarning = 2 };

class CPreviewPixmapView : public CP_View, public CP_M_Commander, public CP_M_Broadcaster, public CP_M_Idler {
 public:
  CPreviewPixmapView(CPreviewOwner* owner, COrvikPreviewView* container, CP_Pane* superView, const CP_Rect& frame,
                     CP_M_Commander* superCommander);
  ~CPreviewPixmapView() override;

  // Shows a record's asset; `fit` fits anew, else the zoom stays.
  bool setAsset(const PreviewRecordRef& record, IUnknown* source, qcore::IAssetAccess* access, long loadOptions,
                bool fit);
  void setMessageTexts(const CXString& message, const CXString& title);
  CXString getStatusText();
  void applyFitMode(bool recentre);
  // False when the zoom lies outside the picture's limits (nothing changes).
  bool setZoom(double zoom, bool recentre);
  void setPreviewSize(long choice);
  void rotateBy(long quarters);
  bool goToPage(unsigned long index);
  void saveZoom();
  void restoreZoom();
  long getRecordRef(PreviewRecordRef* out) const;
  unsigned long getPageCount() const { return m_pageCount; }
  unsigned long getPageIndex() const { return m_pageIndex; }
  long getRotation() const { return m_rotation; }
  double getZoom() const { return m_zoom; }
  long getColourMode() const { return m_colourMode; }
  bool isLoaded() const { return m_loaded != 0; }
  CP_Size storedSize() const { return {long(m_storedWidth), long(m_storedHeight)}; }
  CP_Size displaySize() const { return {long(m_displayWidth), long(m_displayHeight)}; }
  const CXString& messageText() const { return m_messageText; }
  // The top-left of the picture in the view's local coordinates.
  CP_Point getImageOrigin();

  // Full screen, as a preview window sets it: the picture is drawn into
  // `window` (drawFullScreen), centred on its client area; Escape during a
  // draw then asks `leave` at the next idle time to end full screen.
  void setFullScreen(bool on, HWND window, std::function<void()> leave);
  bool isFullScreen() const { return m_fullScreen; }
  HWND fullScreenWindow() const { return m_fullScreenWindow; }
  // Draws the picture into the full-screen window in one copy; `region` is
  // in the window's client coordinates.
  void drawFullScreen(const CP_Region& region);
  // Moves a picture larger than the screen by 32 pixels a step; false when
  // nothing moved.
  bool panFullScreen(long dx, long dy);
  CP_Point panOffset() const { return m_panOffset; }
  // Full-screen captions: lines of field values of the shown record, as the
  // "PreviewWindow" view of the window's record view set names them.
  void prepareCaptionFonts();
  long getCaptionHeight();
  // The caption lines as drawn (label, separator and value).
  std::vector<CXString> captionLines();
  bool leaveFullScreenPending() const { return m_leavePending != 0; }
  bool escapePressed() const { return m_escapePressed != 0; }

  // Draws the tiles of the picture that the region (picture coordinates)
  // touches, or all of them; the handled tiles join `drawn`.
  void drawTiles(const CP_Region* region, CP_Region* drawn, const CP_Rect* clip);
  struct TileRects {
    CP_Rect stored;
    CP_Rect buffer;
  };
  // The stored rectangle of a display-orientation source rectangle, and the
  // part of the 256 x 256 buffer that holds it after the buffer turned.
  TileRects mapTileToSource(const CP_Rect& source) const;
  // Widens packed rows to the map's stride in place.
  static void spreadRows(uint8_t* base, long rowCount, long packedRowBytes, long rowStride);
  // The alarm colour over every pixel whose gamut byte is nonzero.
  void paintGamutAlarm(CP_PixelMap* output, const uint8_t* gamut, long gamutStride);
  // The file of the installed printer profile with this description.
  static bool findPrinterProfilePath(const CXString& description, std::string* path);

  // The marquee selection, in zoomed picture coordinates (empty: none).
  const CP_Rect& selection() const { return m_selection; }
  void selectAll();
  void clearSelection();
  // Copies the selection, or the whole picture, as shown (zoom, turn,
  // colours) to the clipboard as a bitmap.
  void copyToClipboard();
  // Prints (mode 0, after the print dialog) or previews (mode 1) the
  // picture, or only its selection, fitted to one page.
  void printCommand(long mode, bool selectionOnly);
  // Draws the picture (or the selection) fitted into `body` of a printer or
  // preview canvas (print units; `yDirection` -1 where y grows upwards).
  void printImage(CP_Canvas* canvas, const CP_Rect& body, long yDirection, long unitsPerPoint, bool selectionOnly);

  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  void OnDrawSelf() override;
  void HideSelf() override;
  void OnIdleSelf(CP_Event* event) override;

  void releasePixmap();
  void zoomIn();
  void zoomOut();
  void zoomActualSize();
  void fitCommand(long command);
  void goToPageCommand(long command);

 private:
  bool loadPage(long resX, long resY, long width, long height);
  bool LoadPreviewPixmap(long width, long height, bool* sizeChanged);
  void detectMultiPage(IUnknown* pixmap);
  void loadDisplayPreferences();
  bool drawTilePlain(CP_PixelMap* tile, const TileRects& rects, const CP_Rect& device);
  bool drawTileColorManaged(CP_PixelMap* tile, const TileRects& rects, const CP_Rect& device, CP_PixelMap* output,
                            CP_PixelMap* gamut, HTRANSFORM display, HTRANSFORM gamutTransform);
  bool blitTile(CP_PixelMap* map, const CP_Rect& buffer, const CP_Rect& device);
  bool pollEscape();
  void updateImageSize();
  CApplicationPreferences* applicationPreferences();
  // The rectangle the picture is centred in: the full-screen window's client
  // area less the caption block, else the view's local bounds.
  CP_Rect referenceRect();
  // Marquee: a drag's start and moves (points local to the view), and the
  // marching ants drawn by inverting, so that drawing twice erases.
  void beginMarquee(const CP_Point& local);
  void trackMarquee(const CP_Point& local);
  CP_Point marqueePoint(const CP_Point& local);
  void drawMarquee();
  void drawMarqueeOn(HDC dc, const CP_Point& offset);
  CP_Rect fullScreenClientRect() const;

  CPreviewOwner* m_owner;
  COrvikPreviewView* m_container;
  long m_sizeChoice = 1;
  PreviewRecordRef m_recordRef;
  long m_recordSet = 0;
  CP_Point m_originPoint;
  CP_Point m_panOffset;
  long m_printing = 0;
  tPreviewPreferencesRec m_prefs{};
  long m_colourMode = kPreviewPlain;
  long m_alarmColour = 255;
  CXString m_printerProfileName;
  CInterfacePtr<qcore::IAssetAccess> m_assetAccess;
  CInterfacePtr<qcore::IAssetInformation> m_assetInfo;
  long m_loadOptions = 0;
  CInterfacePtr<IPixmap> m_pixmap;
  CInterfacePtr<qcore::IICCPixmap> m_iccPixmap;
  CInterfacePtr<qcore::IMultiPage> m_multiPage;
  unsigned long m_pageCount = 1;
  unsigned long m_pageIndex = 0;
  unsigned long m_storedWidth = 0, m_storedHeight = 0, m_depth = 0;
  long m_colourSpace = 0;
  std::string m_profileData;
  HPROFILE m_sourceProfile = nullptr;
  HPROFILE m_printerProfile = nullptr;
  long m_resolutionX = 72, m_resolutionY = 72;
  unsigned long m_displayWidth = 0, m_displayHeight = 0;
  unsigned long m_previousWidth = 0, m_previousHeight = 0;
  double m_savedZoom = 1.0;
  double m_zoom = 1.0;
  long m_rotation = 0;
  long m_escapePressed = 0;
  CXString m_messageText;
  CXString m_titleOverride;
  long m_loaded = 0;
  bool m_fullScreen = false;
  HWND m_fullScreenWindow = nullptr;
  bool m_drawingFullScreen = false;
  CP_Font m_messageFont;
  long m_printYDirection = 1;
  struct CaptionEntry {
    GUID uid{};
    CXString name;
    CP_Font font;
    CP_RGBColor colour = CP_RGB_BLACK;
    long lineHeight = 0;
  };
  std::vector<CaptionEntry> m_captionEntries;
  CP_Rect m_selection;
  CP_Point m_marqueeAnchor;
  long m_marqueePhase = 0;
  std::function<void()> m_leaveFullScreen;
  long m_leavePending = 0;
};

class CPreviewPixmapScrollView : public CP_Scroller, public CP_M_Commander {
 public:
  CPreviewPixmapScrollView(CPreviewOwner* owner, COrvikPreviewView* container, CP_Pane* superView,
                           const CP_Rect& frame, CP_M_Commander* superCommander);
  ~CPreviewPixmapScrollView() override;

  bool createPixmapView();
  CPreviewPixmapView* getPixmapView() const { return m_pixmapView; }
  bool setAsset(const PreviewRecordRef& record, IUnknown* source, qcore::IAssetAccess* access, long loadOptions,
                bool fit);
  CXString getStatusText() { return m_pixmapView ? m_pixmapView->getStatusText() : CXString(); }
  long getRecordRef(PreviewRecordRef* out) const { return m_pixmapView ? m_pixmapView->getRecordRef(out) : 0; }

  bool OnKeyDown(long key, CP_Event* event) override;
  bool OnMouseWheel(long delta, bool horizontal, unsigned keys) override;

 private:
  CPreviewOwner* m_owner;
  COrvikPreviewView* m_container;
  CPreviewPixmapView* m_pixmapView = nullptr;
};
