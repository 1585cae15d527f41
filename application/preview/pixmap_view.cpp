/*
 * Loads a record's picture and draws it tile by tile into the view, a full-screen window, a
 * printed page or a clipboard bitmap, and carries out the zoom, turn, page and selection commands.
 * setAsset loads through loadPage and LoadPreviewPixmap, which leave either a plain pixmap or an
 * ICC pixmap with its source profile; drawTiles chooses the way of drawing from these. The callers
 * of drawTiles set m_originPoint first, since tiles are placed relative to it. The selection is
 * held in zoomed picture pixels, so it fits one zoom and one turn only. The scroller at the end
 * turns keys and wheel into scrolling, panning or page moves.
 */
#include "application/preview/pixmap_view.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "application/base/start_state.h"
#include "application/preview/preview_support.h"
#include "application/preview/preview_print_view.h"
#include "application/preview/preview_view.h"
#include "application/data/profile_description.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/time_utils.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_mouse_tracker.h"
#include "platform/orvik/widgets/wdg_printer.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/app_env.h"
#include "platform/qcore/session.h"
#include "platform/qcore/standard_fields.h"
#include "platform/qcore/view_sets.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"

namespace {

// Side of a tile in picture pixels. mapTileToSource relies on the tile being square, so that a
// quarter turn keeps its size; at 24 bits a row takes 768 bytes, already a multiple of 4 as a DIB
// row needs.
constexpr long kTile = 256;
// Preference in which setPreviewSize stores the chosen size and from which the constructor of a
// later view takes it; with either string changed the stored choice is no longer found.
constexpr char kSizeDomain[] = "com.orvik.application.quorvel";
constexpr char kSizeKey[] = "com.orvik.quorvel.preview.view.size";
// {15DD6C90-F424-4C4C-BEEF-58C16B24B674}: the record's turn in quarters.
constexpr GUID kRotationProperty = {0x15DD6C90, 0xF424, 0x4C4C, {0xBE, 0xEF, 0x58, 0xC1, 0x6B, 0x24, 0xB6, 0x74}};

// Input formats of the colour spaces; output is always a DIB's blue, green, red.
BMFORMAT inputFormat(long space, bool* known) {
  *known = true;
  // The default case still has to return a format. known tells the caller that it means nothing,
  // and drawTileColorManaged tests it before using the result.
  switch (space) {
    case qcore::kColourSpaceLab: return BM_LabTRIPLETS;
    case qcore::kColourSpaceRGB: return BM_RGBTRIPLETS;
    case qcore::kColourSpaceGrey: return BM_GRAY;
    case qcore::kColourSpaceCMYK: return BM_KYMCQUADS;
    default: *known = false; return BM_RGBTRIPLETS;
  }
}

using preview::menuText;

// The marching ants: diagonal stripes, one step of 0.05 s shared by all views.
constexpr uint8_t kMarqueeRows[8] = {0xF0, 0xE1, 0xC3, 0x87, 0x0F, 0x1E, 0x3C, 0x78};
constexpr double kMarqueeStep = 0.05;
double g_lastMarqueeStep = 0;

// Intersect changes the region it is called on, so the test works on one made from r and leaves
// the caller's region as it was.
bool touches(const CP_Region& region, const CP_Rect& r) {
  CP_Region part(r);
  part.Intersect(region);
  return !part.IsEmpty();
}

}  // namespace

// ---- construction

CPreviewPixmapView::CPreviewPixmapView(CPreviewOwner* owner, COrvikPreviewView* container, CP_Pane* superView,
                                       const CP_Rect& frame, CP_M_Commander* superCommander)
    : CP_View(superView, frame), CP_M_Commander(superCommander), m_owner(owner), m_container(container) {
  if (CQuorvelSession* session = owner ? owner->previewSession() : nullptr)
    m_sizeChoice = session->getPreferences()->getIntLRU(kSizeDomain, kSizeKey, 1);
  // m_prefs is set up here because loadDisplayPreferences leaves it untouched when there is no
  // session.
  initPreviewPreferencesRec(&m_prefs);
  if (m_container) SetBackgroundColor(m_container->getBackgroundColor());
  // Through this registration the container hears the view's BroadcastMessage calls, such as
  // kPreviewChanged.
  if (container) AddListener(container);
}

// Idling ends first, so that OnIdleSelf does not run on a view that is being taken down.
CPreviewPixmapView::~CPreviewPixmapView() {
  StopIdling();
  releasePixmap();
}

CApplicationPreferences* CPreviewPixmapView::applicationPreferences() {
  CQuorvelSession* session = m_owner ? m_owner->previewSession() : nullptr;
  return session ? session->getPreferences()->getApplicationPreferences() : nullptr;
}

// Gives up what a load has acquired and marks the view as not loaded, so OnDrawSelf draws no
// picture until setAsset has run again. Record, page index, turn and zoom stay as they are. The
// profile handles are closed before m_profileData is cleared, because the source profile was
// opened on those bytes.
void CPreviewPixmapView::releasePixmap() {
  m_pixmap.release();
  m_multiPage.release();
  m_iccPixmap.release();
  m_assetAccess.release();
  m_assetInfo.release();
  if (m_sourceProfile) CloseColorProfile(m_sourceProfile);
  if (m_printerProfile) CloseColorProfile(m_printerProfile);
  m_sourceProfile = m_printerProfile = nullptr;
  m_profileData.clear();
  m_loaded = 0;
}

// A hidden view holds no picture; showing one again takes a new setAsset.
void CPreviewPixmapView::HideSelf() { releasePixmap(); }

// Switches the view between its own frame and the full-screen window; referenceRect and the
// drawing code work from m_fullScreenWindow afterwards. The zoom is not touched here; saveZoom and
// restoreZoom serve a caller that wants the former one back. leave is kept and called from
// OnIdleSelf after Escape has stopped a draw.
void CPreviewPixmapView::setFullScreen(bool on, HWND window, std::function<void()> leave) {
  m_fullScreen = on;
  m_fullScreenWindow = on ? window : nullptr;
  m_leaveFullScreen = std::move(leave);
  m_leavePending = 0;
  m_panOffset = CP_Point();
  if (on) prepareCaptionFonts();
  else m_captionEntries.clear();
  // Needed even without a selection, because OnIdleSelf is where m_leavePending is acted on.
  if (on) StartIdling();
}

// Builds one entry per field of the view set's preview-window list, with font, colour and line
// height, so that measuring and drawing need not look the set up again. The list stays empty, and
// captions take no room, without an owner, when the container is not in a window, or when the
// set's fields cannot be read.
void CPreviewPixmapView::prepareCaptionFonts() {
  m_captionEntries.clear();
  if (!m_owner || !m_container || !m_container->inWindow()) return;
  constexpr char kPreviewWindowKey[] = "com.orvik.recordviewsets.views.PreviewWindow";
  const std::string set = m_owner->previewViewSetName();
  std::vector<qcore::ViewSetField> fields;
  qcore::ViewSetLook look;
  qcore::CRecordViewSets sets;
  if (!sets.getViewFields(set, kPreviewWindowKey, &fields)) return;
  const bool ownLook = sets.getViewLook(set, kPreviewWindowKey, &look);
  for (const qcore::ViewSetField& field : fields) {
    CaptionEntry entry;
    entry.uid = field.uid;
    entry.name = CXString::fromUTF8(field.name);
    if (ownLook && !look.fontName.empty())
      Init_CP_Font(entry.font, CXString::fromUTF8(look.fontName), look.fontSize > 0 ? look.fontSize : 9, look.fontFace);
    else
      Init_SmallSystem_CP_Font(entry.font);
    // textColour is packed as 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0. m_alarmColour
    // has the opposite order.
    if (ownLook) entry.colour = CP_RGBColor::From8(uint8_t(look.textColour >> 16), uint8_t(look.textColour >> 8),
                                                   uint8_t(look.textColour));
    entry.lineHeight = entry.font.Height() + 1;
    m_captionEntries.push_back(std::move(entry));
  }
}

// Height of the caption block at the bottom of the full-screen window, 0 outside full screen. It
// depends on the record shown: three entries of 13 units, one of them unknown to the record, give
// 26. referenceRect takes it off the picture's area, so the picture is fitted and centred above
// the captions.
long CPreviewPixmapView::getCaptionHeight() {
  if (!m_fullScreenWindow || m_captionEntries.empty() || !m_owner) return 0;
  long height = 0;
  CXString text;
  // A field the record's catalog does not have takes no room.
  for (const CaptionEntry& entry : m_captionEntries)
    if (m_owner->previewFieldText(m_recordRef, entry.uid, &text)) height += entry.lineHeight;
  return height;
}

// Leaves out the same fields as getCaptionHeight, by the same previewFieldText test;
// drawFullScreen relies on this when it walks entries and lines side by side.
std::vector<CXString> CPreviewPixmapView::captionLines() {
  std::vector<CXString> lines;
  if (!m_owner) return lines;
  for (const CaptionEntry& entry : m_captionEntries) {
    CXString value;
    if (!m_owner->previewFieldText(m_recordRef, entry.uid, &value)) continue;
    CXString line = entry.name;
    line += CXString(": ");
    line += value;
    lines.push_back(line);
  }
  return lines;
}

CP_Rect CPreviewPixmapView::fullScreenClientRect() const {
  RECT client{};
  if (!m_fullScreenWindow || !GetClientRect(m_fullScreenWindow, &client)) return CP_Rect();
  // CP_Rect takes top, left, bottom, right, while RECT lists left, top, right, bottom. A client
  // area 1920 wide and 1080 high becomes CP_Rect(0, 0, 1080, 1920).
  return CP_Rect(0, 0, client.bottom - client.top, client.right - client.left);
}

// The area a picture is fitted into and centred in: the view's frame, or the full-screen client
// area less the captions. Captions higher than the screen give an empty area, not a negative
// height.
CP_Rect CPreviewPixmapView::referenceRect() {
  if (!m_fullScreenWindow) return CalcLocalFrameRect();
  CP_Rect r = fullScreenClientRect();
  r.bottom = std::max(r.top, r.bottom - getCaptionHeight());
  return r;
}

// Paints the full-screen window by lending the view another canvas: OnDrawSelf runs on an
// offscreen one with m_drawingFullScreen set, which lets it past the test that otherwise fills the
// view with background. The layout covers the whole client area, whatever the size of the region;
// the region's bounds limit just the final copy.
void CPreviewPixmapView::drawFullScreen(const CP_Region& region) {
  if (!m_fullScreenWindow || region.IsEmpty()) return;
  HDC dc = GetWindowDC(m_fullScreenWindow);
  if (!dc) return;
  const CP_Rect client = fullScreenClientRect();
  CP_Rect bounds = region.Bounds();
  bounds.left = std::max(bounds.left, client.left), bounds.top = std::max(bounds.top, client.top);
  bounds.right = std::min(bounds.right, client.right), bounds.bottom = std::min(bounds.bottom, client.bottom);
  if (bounds.right > bounds.left && bounds.bottom > bounds.top) {
    // Drawn off screen over the whole client area, then copied at once.
    CP_Canvas screen(dc);
    CP_OffscreenPortCanvas offscreen({client.Width(), client.Height()}, dc);
    offscreen.SetBackgroundColor(GetBackgroundColor());
    CP_Canvas* own = GetCanvas();
    SetCanvas(&offscreen);
    m_drawingFullScreen = true;
    OnDrawSelf();
    m_drawingFullScreen = false;
    // A message takes the place of picture and captions, so no strip is drawn with it.
    const long captions = m_messageText.isEmpty() ? getCaptionHeight() : 0;
    if (captions > 0) {
      // The caption block: the bottom strip, a line for each known field.
      const CP_Rect strip(client.bottom - captions, client.left, client.bottom, client.right);
      offscreen.EraseRect(strip);
      long top = strip.top;
      size_t line = 0;
      const std::vector<CXString> lines = captionLines();
      for (CaptionEntry& entry : m_captionEntries) {
        CXString value;
        // A skipped entry has no line in lines, so line advances just for entries that are drawn.
        // The size test guards the index should the two walks disagree.
        if (!m_owner->previewFieldText(m_recordRef, entry.uid, &value) || line >= lines.size()) continue;
        entry.font.UseInCanvas(&offscreen);
        offscreen.SetForegroundColor(entry.colour);
        CP_ImgShape_Text::DrawTrunc(&offscreen, lines[line++], CP_Rect(top, strip.left + 2, top + entry.lineHeight, strip.right),
                                    kCP_AlignLeft, kCP_TruncMiddle);
        top += entry.lineHeight;
      }
      // The last caption font is still selected into the offscreen DC. A stock font takes its
      // place, so that the DC lets go of it before the entries are rebuilt or cleared.
      SelectObject(offscreen.GetDC(), GetStockObject(SYSTEM_FONT));
    }
    SetCanvas(own);
    offscreen.CopyImage(&screen, bounds, {bounds.left, bounds.top});
  }
  ReleaseDC(m_fullScreenWindow, dc);
}

// Moves the full-screen picture in steps of 32 and tells whether it moved. A screen 1000 wide and
// a picture 1400 wide give an origin of -200, so the offset runs from -200 to 200 and the left
// edge from -400 to 0. On a side that fits, the origin is not negative and the offset stays; this
// test also keeps the clamp's lower limit below its upper one.
bool CPreviewPixmapView::panFullScreen(long dx, long dy) {
  if (!m_fullScreenWindow) return false;
  const CP_Point origin = getImageOrigin();
  const CP_Point before = m_panOffset;
  constexpr long kStep = 32;
  // Only a side that overhangs the screen moves, and never so far that an
  // edge of the picture comes inside.
  if (origin.h < 0) m_panOffset.h = std::clamp(m_panOffset.h + kStep * dx, origin.h, -origin.h);
  if (origin.v < 0) m_panOffset.v = std::clamp(m_panOffset.v + kStep * dy, origin.v, -origin.v);
  if (m_panOffset.h == before.h && m_panOffset.v == before.v) return false;
  InvalidateRect(m_fullScreenWindow, nullptr, FALSE);
  return true;
}

void CPreviewPixmapView::OnIdleSelf(CP_Event*) {
  // Escape in full screen: drawing stopped; the window leaves full screen
  // now, outside its own paint.
  if (m_leavePending) {
    // Cleared before the callback, so that idle calls made while it runs do not start a second
    // leave.
    m_leavePending = 0;
    if (m_leaveFullScreen) m_leaveFullScreen();
  }
  // Full screen shows no marquee, but idling has to go on for m_leavePending, so this return comes
  // before StopIdling.
  if (m_fullScreen) return;
  if (m_selection.IsEmpty()) {
    StopIdling();
    return;
  }
  const double now = oiuCurrentPreciseTime();
  if (now - g_lastMarqueeStep > kMarqueeStep) {
    // The marquee is drawn by inverting, so drawing it again with the same phase removes it; the
    // phase has to change between the two calls, not before the first. After 8 steps the pattern
    // is back where it began.
    drawMarquee();
    m_marqueePhase = (m_marqueePhase + 1) % 8;
    drawMarquee();
    g_lastMarqueeStep = now;
  }
}

// ---- showing an asset

bool CPreviewPixmapView::setAsset(const PreviewRecordRef& record, IUnknown* source, qcore::IAssetAccess* access,
                                  long loadOptions, bool fit) {
  // The former asset's state goes first: pan, message, selection, page, turn and held objects.
  // m_loaded stays 0 until the end, so after a failed load no picture is drawn.
  m_panOffset = CP_Point();
  m_messageText = CXString();
  m_titleOverride = CXString();
  m_selection.MakeEmpty();
  m_recordRef = record;
  m_assetAccess = CInterfacePtr<qcore::IAssetAccess>(access);
  m_loadOptions = loadOptions;
  m_recordSet = 1;
  m_rotation = 0;
  m_pageIndex = 0;
  m_loaded = 0;
  m_pixmap.release();
  m_iccPixmap.release();
  m_multiPage.release();
  m_assetInfo.release();
  if (source && SUCCEEDED(source->QueryInterface(qcore::IID_IAssetInformation, m_assetInfo.putVoid())) && m_assetInfo) {
    // The property may be negative or above 3, and a C++ remainder keeps the sign, hence the added
    // 4: -1 gives 3, and 5 gives 1. Without the property the picture stays upright.
    LONG has = 0, turns = 0;
    if (SUCCEEDED(m_assetInfo->HasProperty(kRotationProperty, &has)) && has &&
        SUCCEEDED(m_assetInfo->GetIntegerProperty(kRotationProperty, &turns)))
      m_rotation = ((turns % 4) + 4) % 4;
  }
  // loadPage overwrites m_zoom, so the present factor is kept for a caller that does not want the
  // picture fitted.
  const double zoom = m_zoom;
  // Has to come before loadPage: m_colourMode decides whether an ICC pixmap is asked for, and the
  // fit below reads m_prefs.
  loadDisplayPreferences();
  if (!loadPage(0, 0, 0, 0)) return false;
  if (m_prefs.words[2] == 5) {
    setPreviewSize(m_prefs.words[9]);
    // setPreviewSize leaves m_zoom alone without a session, for a size of 0 or for a factor
    // outside setZoom's limits. The image size then still has to follow the factor that loadPage
    // set.
    updateImageSize();
  } else if (fit) {
    applyFitMode(true);
  } else {
    setZoom(zoom, false);
  }
  ScrollViewToLong(0, 0, false);
  DoRefresh();
  if (fit) BroadcastMessage(0, kPreviewChanged);
  m_loaded = 1;
  return true;
}

// Sets the defaults first, so that without a session the picture is drawn plain; m_prefs keeps its
// former values then. The default alarm colour, 255, is pure red, since red is in the low byte.
void CPreviewPixmapView::loadDisplayPreferences() {
  m_colourMode = kPreviewPlain;
  m_alarmColour = 255;
  m_printerProfileName = CXString();
  if (CApplicationPreferences* prefs = applicationPreferences()) {
    m_colourMode = prefs->getPreviewDisplay();
    m_alarmColour = prefs->getAlarmColor();
    m_printerProfileName = CXString::fromUTF8(prefs->getPrinterProfile());
    prefs->getPreviewViewPreferences(&m_prefs, m_container && m_container->inWindow() ? 1 : 0);
  }
  if (m_container) SetBackgroundColor(m_container->getBackgroundColor());
}

// Puts a text in place of the picture: while m_messageText is not empty, OnDrawSelf and printImage
// show it, and getStatusText answers with the title if one was given. The next setAsset clears
// both.
void CPreviewPixmapView::setMessageTexts(const CXString& message, const CXString& title) {
  m_messageText = message;
  m_titleOverride = title;
  m_selection.MakeEmpty();
  DoRefresh();
}

// The wanted size is meant as seen on screen, whereas the provider works on the stored, unturned
// picture. At an odd turn the sides therefore change places: 800 by 600 is asked for as 600 by
// 800. A resolution of 0 becomes 72.
bool CPreviewPixmapView::loadPage(long resX, long resY, long width, long height) {
  if (!resX) resX = 72;
  if (!resY) resY = 72;
  if (m_rotation & 1) std::swap(width, height);
  bool changed = false;
  if (!LoadPreviewPixmap(width, height, &changed)) return false;
  // Updated after the load, because LoadPreviewPixmap compares the new size with these two.
  m_previousWidth = m_storedWidth;
  m_previousHeight = m_storedHeight;
  m_resolutionX = resX;
  m_resolutionY = resY;
  return true;
}

// Keeps the object only if it reports more than one page. From then on LoadPreviewPixmap switches
// pages inside the held object and does not ask the provider again, until setAsset or
// releasePixmap lets it go.
void CPreviewPixmapView::detectMultiPage(IUnknown* pixmap) {
  m_pageCount = 1;
  CInterfacePtr<qcore::IMultiPage> pages;
  ULONG count = 0;
  if (pixmap && SUCCEEDED(pixmap->QueryInterface(qcore::IID_IMultiPage, pages.putVoid())) && pages &&
      SUCCEEDED(pages->GetPageCount(&count)) && count > 1) {
    m_pageCount = count;
    m_multiPage = pages;
  }
}

// Tries three sources in turn: an ICC pixmap with a valid profile if the colour mode asks for one,
// a plain pixmap, and the record's thumbnail. The first that answers sets depth, stored size and
// zoom. m_pixmap and m_iccPixmap exclude each other after a load, which drawTiles relies on. When
// none answers, the first collected error is left as the thread's last error.
bool CPreviewPixmapView::LoadPreviewPixmap(long width, long height, bool* sizeChanged) {
  CQuorvelSession* session = m_owner ? m_owner->previewSession() : nullptr;
  CAppEnv* env = nullptr;
  if (!session || !session->getDefaultAppEnvByICatalog(int32_t(m_recordRef.catalogId), &env, 0, 0) || !env)
    return false;
  // Releases the environment on each return below, the early one included.
  struct EnvRef {
    CAppEnv* e;
    ~EnvRef() { e->Release(); }
  } envRef{env};
  qcore::IContentProvider* provider = env->getContentProvider();
  // Has to be matched by uerEndCollectingErrors on each way out, so the early return below has a
  // call of its own.
  uerBeginCollectingErrors();
  // Fetches the pixmap of the shown page: the held pages object, or a new one.
  auto fetch = [&](REFIID iid, CInterfacePtr<IUnknown>& out) {
    // With a held pages object the interface id, the size and the load options are not used; the
    // page is selected in the object itself.
    if (m_multiPage) {
      if (FAILED(m_multiPage->SelectPage(ULONG(m_pageIndex)))) return false;
      return SUCCEEDED(m_multiPage->QueryInterface(IID_IUnknown, out.putVoid())) && out;
    }
    if (!provider || FAILED(provider->GetPicture(iid, m_assetAccess.get(), width, height, out.put(), m_loadOptions)) ||
        !out)
      return false;
    detectMultiPage(out.get());
    if (m_pageIndex > 0 && m_multiPage && FAILED(m_multiPage->SelectPage(ULONG(m_pageIndex)))) return false;
    return true;
  };
  bool loaded = false;
  if (m_colourMode == kPreviewManaged || m_colourMode == kPreviewGamutWarning) {
    preview::ErrorMode silent(kErrModeSilent, "PreviewPixmapView");
    CInterfacePtr<IUnknown> object;
    CInterfacePtr<qcore::IICCPixmap> icc;
    LONG depth = 0, w = 0, h = 0, space = 0;
    ULONG size = 0;
    if (fetch(qcore::IID_IColorSyncPixmap, object) &&
        SUCCEEDED(object->QueryInterface(qcore::IID_IICCPixmap, icc.putVoid())) && icc &&
        SUCCEEDED(icc->GetICCInfo(&depth, &w, &h, &space)) && SUCCEEDED(icc->GetProfileSize(&size)) && size > 0) {
      std::string bytes(size, '\0');
      if (SUCCEEDED(icc->GetProfile(bytes.data(), size))) {
        // The profile is opened on the string's memory. m_profileData takes the string over below
        // and keeps the bytes while the handle is in use; the former handle is closed before its
        // bytes are replaced.
        PROFILE p{PROFILE_MEMBUFFER, bytes.data(), size};
        HPROFILE profile = OpenColorProfileA(&p, PROFILE_READ, ICM_FILE_SHARE_READ, ICM_OPEN_EXISTING);
        BOOL valid = FALSE;
        if (profile && IsColorProfileValid(profile, &valid) && valid) {
          if (m_sourceProfile) CloseColorProfile(m_sourceProfile);
          m_sourceProfile = profile;
          m_profileData = std::move(bytes);
          m_iccPixmap = icc;
          m_pixmap.release();
          m_depth = depth, m_storedWidth = w, m_storedHeight = h, m_colourSpace = space;
          loaded = true;
        } else if (profile) {
          // An invalid profile is not kept, and loaded stays false, so the plain pixmap is tried
          // next.
          CloseColorProfile(profile);
        }
      }
    }
  }
  if (!loaded) {
    uerError last;
    // With a last error of code 1, neither the plain pixmap nor the thumbnail is tried.
    if (uerGetLastError(last) && last.code == 1) {
      uerEndCollectingErrors(false);
      return false;
    }
    CInterfacePtr<IUnknown> object;
    CInterfacePtr<IPixmap> plain;
    LONG depth = 0, w = 0, h = 0;
    if (fetch(IID_IPixmap, object) && SUCCEEDED(object->QueryInterface(IID_IPixmap, plain.putVoid())) && plain &&
        SUCCEEDED(plain->GetInfo(&depth, &w, &h))) {
      m_pixmap = plain;
      m_iccPixmap.release();
      if (m_sourceProfile) CloseColorProfile(m_sourceProfile);
      m_sourceProfile = nullptr;
      m_depth = depth, m_storedWidth = w, m_storedHeight = h;
      loaded = true;
    }
  }
  if (!loaded && !m_multiPage && m_assetInfo) {
    // An asset no decoder reads shows the record's stored thumbnail, upright.
    LONG has = 0;
    CInterfacePtr<IUnknown> object;
    CInterfacePtr<IPixmap> thumbnail;
    LONG depth = 0, w = 0, h = 0;
    if (SUCCEEDED(m_assetInfo->HasValue(qcore::kFieldThumbnail, &has)) && has &&
        SUCCEEDED(m_assetInfo->GetPixmap(qcore::kFieldThumbnail, object.put())) && object &&
        SUCCEEDED(object->QueryInterface(IID_IPixmap, thumbnail.putVoid())) && thumbnail &&
        SUCCEEDED(thumbnail->GetInfo(&depth, &w, &h)) && w > 0 && h > 0) {
      m_pixmap = thumbnail;
      m_iccPixmap.release();
      if (m_sourceProfile) CloseColorProfile(m_sourceProfile);
      m_sourceProfile = nullptr;
      m_depth = depth, m_storedWidth = w, m_storedHeight = h;
      // The turn read by setAsset belongs to the asset's own picture. With 0 here the display size
      // below keeps width and height unswapped.
      m_rotation = 0;
      m_pageCount = 1;
      loaded = true;
    }
  }
  // The zoom is the larger of the two whole quotients, at least 1: 800 by 600 asked for and 300 by
  // 200 stored give 2 and 3, so 3. setAsset and goToPage ask for 0 by 0 and get 1.
  if (loaded) {
    if (sizeChanged) *sizeChanged = m_storedWidth != m_previousWidth || m_storedHeight != m_previousHeight;
    // A size asked for gives a whole zoom factor.
    if (m_storedWidth && m_storedHeight)
      m_zoom = double(std::max(std::max(1L, height / long(m_storedHeight)), std::max(1L, width / long(m_storedWidth))));
    else if (m_storedWidth)
      m_zoom = double(std::max(1L, width / long(m_storedWidth)));
    else if (m_storedHeight)
      m_zoom = double(std::max(1L, height / long(m_storedHeight)));
    else
      m_zoom = 1.0;
    // The display size is the stored size after the turn: 600 by 1000 stored shows as 1000 by 600
    // after one or three quarters.
    m_displayWidth = (m_rotation & 1) ? m_storedHeight : m_storedWidth;
    m_displayHeight = (m_rotation & 1) ? m_storedWidth : m_storedHeight;
  }
  // Errors stay collected for the container's failure text.
  std::vector<uerError> errors = uerEndCollectingErrors(false);
  if (!loaded && !errors.empty()) uerSetLastErrorForThread(errors.front());
  return loaded;
}

// ---- zoom, fit, rotation, pages

void CPreviewPixmapView::updateImageSize() {
  SetImageSizeLarge(int64_t(double(m_displayWidth) * m_zoom), int64_t(double(m_displayHeight) * m_zoom));
}

bool CPreviewPixmapView::setZoom(double zoom, bool recentre) {
  const double larger = double(std::max<unsigned long>(1, std::max(m_storedWidth, m_storedHeight)));
  const double smaller = double(std::max<unsigned long>(1, std::min(m_storedWidth, m_storedHeight)));
  const double maxZoom = 20000.0 / larger, minZoom = 16.0 / smaller;
  if (zoom < minZoom || zoom > maxZoom) return false;
  // Done before the size changes, so that the scroll position does not point outside an image that
  // has become smaller.
  if (!m_fullScreen) ScrollViewToLong(0, 0, false);
  m_zoom = zoom;
  updateImageSize();
  if (recentre) {
    DoRefresh();
    BroadcastMessage(0, kPreviewChanged);
    // The selection is in pixels of the former zoom and would cover another part of the picture
    // now.
    m_selection.MakeEmpty();
    if (!m_fullScreen) {
      // Shows the middle of the image: one 1600 wide in a frame of 1000 is scrolled to 300.
      const CP_Size image = GetImageSize(), frame = GetFrameSize();
      ScrollViewToLong((image.width - frame.width) / 2, (image.height - frame.height) / 2, true);
    }
  }
  return true;
}

// Multiplies by 1.5, and zoomOut by 2/3, so a step out undoes a step in: 1.0, 1.5, 1.0. A
// m_sizeChoice of 3 matches none of the three size items, so UpdateMenuStatus leaves them
// unchecked.
void CPreviewPixmapView::zoomIn() {
  m_panOffset = CP_Point();
  m_sizeChoice = 3;
  setZoom(m_zoom * 1.5, true);
}

void CPreviewPixmapView::zoomOut() {
  m_panOffset = CP_Point();
  m_sizeChoice = 3;
  setZoom(m_zoom * 2.0 / 3.0, true);
}

void CPreviewPixmapView::zoomActualSize() {
  m_panOffset = CP_Point();
  m_sizeChoice = 3;
  setZoom(1.0, true);
}

// Zooms so that the picture's longer side gets the pixel count the preferences hold for choice:
// 512 for a picture of 2048 by 1536 gives 0.25. m_sizeChoice takes the choice even if setZoom
// refused the factor, and it is set before UpdateMenus so that the matching item is checked.
void CPreviewPixmapView::setPreviewSize(long choice) {
  CQuorvelSession* session = m_owner ? m_owner->previewSession() : nullptr;
  if (session) {
    const long pixels = session->getPreferences()->getModulePreferences()->getPreviewSize(choice);
    if (pixels > 0)
      setZoom(double(pixels) / double(std::max<unsigned long>(1, std::max(m_storedWidth, m_storedHeight))), true);
    session->getPreferences()->setIntLRU(kSizeDomain, kSizeKey, choice);
  }
  m_sizeChoice = choice;
  CP_M_Commander::UpdateMenus();
}

// Takes the fit mode from m_prefs.words[2] and the area from referenceRect. Width and height are
// compared with the display size, so a turned picture is fitted as it is seen.
void CPreviewPixmapView::applyFitMode(bool recentre) {
  m_sizeChoice = 3;
  const CP_Rect reference = referenceRect();
  const CP_Size area{reference.Width(), reference.Height()};
  const long mode = m_prefs.words[2];
  // Without enlarge the factor is held at 1 or below, without shrink at 1 or above. For 800
  // available and 400 shown the ratio is 2, or 1 without enlarge; for 1600 shown it is 0.5, or 1
  // without shrink. A shown side of 0 counts as 1, which avoids a division by zero.
  auto ratio = [&](double available, unsigned long shown, long enlarge, long shrink) {
    double r = available / double(std::max<unsigned long>(1, shown));
    if (!enlarge) r = std::min(r, 1.0);
    if (!shrink && r <= 1.0) r = 1.0;
    return r;
  };
  double zoom = 1.0;
  switch (mode) {
    case 1:
      // The smaller ratio lets the whole picture in: 800 by 600 available and 1600 by 900 shown
      // give 0.5 and 0.67, so 0.5 is taken.
      zoom = std::min(ratio(area.width, m_displayWidth, m_prefs.words[3], m_prefs.words[4]),
                      ratio(area.height, m_displayHeight, m_prefs.words[3], m_prefs.words[4]));
      break;
    case 2:
      // Here words[9] is a length in pixels for the longer side, while in mode 5 setAsset and
      // goToPage hand the same word to setPreviewSize as a choice. The stored size will do,
      // because the longer side is the same at any turn.
      zoom = double(m_prefs.words[9]) / double(std::max<unsigned long>(1, std::max(m_storedWidth, m_storedHeight)));
      break;
    case 3: zoom = ratio(area.width, m_displayWidth, m_prefs.words[5], m_prefs.words[6]); break;
    case 4: zoom = ratio(area.height, m_displayHeight, m_prefs.words[7], m_prefs.words[8]); break;
    default: zoom = 1.0; break;
  }
  setZoom(zoom, recentre);
}

// Borrows applyFitMode by changing m_prefs for one call: 71 fits the whole picture, 344 the width
// and any other command the height, with enlarging and shrinking both allowed through words 3 to
// 8. The user's settings are put back afterwards, so later fits follow them again.
void CPreviewPixmapView::fitCommand(long command) {
  m_panOffset = CP_Point();
  const tPreviewPreferencesRec saved = m_prefs;
  m_prefs.words[2] = command == 71 ? 1 : command == 344 ? 3 : 4;
  for (long w = 3; w <= 8; ++w) m_prefs.words[w] = 1;
  applyFitMode(true);
  m_prefs = saved;
}

// Turns just the display; the stored pixels and the zoom stay, and drawTiles turns the tiles as it
// draws them. From 1, a step of 3 gives 0. The image size is set anew because the sides may have
// changed places, and the selection goes because its coordinates belong to the former turn.
void CPreviewPixmapView::rotateBy(long quarters) {
  m_rotation = (((m_rotation + quarters) % 4) + 4) % 4;
  m_displayWidth = (m_rotation & 1) ? m_storedHeight : m_storedWidth;
  m_displayHeight = (m_rotation & 1) ? m_storedWidth : m_storedHeight;
  updateImageSize();
  DoRefresh();
  BroadcastMessage(0, kPreviewChanged);
  m_selection.MakeEmpty();
}

// index has to be below m_pageCount, which goToPageCommand sees to. A successful load sets m_zoom
// back to 1, so the preset size or the fit is applied again.
bool CPreviewPixmapView::goToPage(unsigned long index) {
  m_pageIndex = index;
  const bool ok = loadPage(0, 0, 0, 0);
  if (m_prefs.words[2] == 5) {
    setPreviewSize(m_prefs.words[9]);
    updateImageSize();
  } else {
    applyFitMode(true);
  }
  DoRefresh();
  BroadcastMessage(0, kPreviewChanged);
  return ok;
}

void CPreviewPixmapView::goToPageCommand(long command) {
  unsigned long index = m_pageIndex;
  // The index stays between 0 and m_pageCount - 1. It is unsigned, so it is tested before 1 is
  // taken off; at index 4 of 5 pages the next page is min(5, 4), which stays on the last one.
  switch (command) {
    case 312: index = 0; break;
    case 313: index = index > 0 ? index - 1 : 0; break;
    case 314: index = std::min(index + 1, m_pageCount - 1); break;
    case 315: index = m_pageCount - 1; break;
  }
  goToPage(index);
  CP_M_Commander::UpdateMenus();
  BroadcastMessage(0, kPreviewChanged);
}

// Goes with restoreZoom, which puts the factor back and leaves 1.0 in its place; a second
// restoreZoom without a new save therefore asks for 100 percent.
void CPreviewPixmapView::saveZoom() {
  m_savedZoom = m_zoom;
  m_panOffset = CP_Point();
}

void CPreviewPixmapView::restoreZoom() {
  setZoom(m_savedZoom, false);
  m_savedZoom = 1.0;
  m_panOffset = CP_Point();
}

// Fills out either way. The result is 1 from the first setAsset on, even when its load failed, so
// it does not tell whether a picture is shown.
long CPreviewPixmapView::getRecordRef(PreviewRecordRef* out) const {
  if (out) *out = m_recordRef;
  return m_recordSet;
}

// A title override is returned alone. Otherwise the text is the asset's name, the zoom and, with
// more than one page, the page counted from 1: index 1 of 5 pages at half size ends in " 50.00%
// (2/5)".
CXString CPreviewPixmapView::getStatusText() {
  if (!m_titleOverride.isEmpty()) return m_titleOverride;
  CXString text;
  WCHAR* name = nullptr;
  if (m_assetAccess && SUCCEEDED(m_assetAccess->GetName(&name)) && name) {
    text = CXString(name);
    uStringDispose(name);
  }
  char zoom[64];
  std::snprintf(zoom, sizeof zoom, " %.2f%%", m_zoom * 100.0);
  text += CXString(zoom);
  if (m_pageCount > 1) {
    char pages[64];
    std::snprintf(pages, sizeof pages, " (%lu/%lu)", m_pageIndex + 1, m_pageCount);
    text += CXString(pages);
  }
  return text;
}

// ---- drawing

CP_Point CPreviewPixmapView::getImageOrigin() {
  // Centres the zoomed picture in the reference area, without the pan offset. In a width of 800 a
  // picture of 600 starts at 100. One of 1000 gives -100, which full screen keeps and
  // panFullScreen reads as overhang; in the view it becomes 0, because scrolling brings up the
  // rest.
  const CP_Rect reference = referenceRect();
  const CP_Size frame{reference.Width(), reference.Height()};
  const long zw = long(double(m_displayWidth) * m_zoom), zh = long(double(m_displayHeight) * m_zoom);
  long x = (frame.width - zw) / 2, y = (frame.height - zh) / 2;
  if (!m_fullScreen) x = std::max(0L, x), y = std::max(0L, y);
  return {x, y};
}

// Works in two coordinate systems: the canvas's, and picture coordinates, whose zero is the
// top-left of the zoomed picture. m_originPoint links them while the tiles are drawn and is reset
// after that. drawTiles reports the area it covered, and just the remainder gets the background
// colour.
void CPreviewPixmapView::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  // In full screen the picture is the full-screen window's (drawFullScreen);
  // the view's own window, under it, shows the background.
  if (m_fullScreenWindow && !m_drawingFullScreen) {
    canvas->SetForegroundColor(GetBackgroundColor());
    CP_ImgShape_Rect::Fill(canvas, CalcLocalFrameRect());
    return;
  }
  if (!m_loaded && m_messageText.isEmpty()) return;
  const CP_Point origin = getImageOrigin();
  m_originPoint = {origin.h + m_panOffset.h, origin.v + m_panOffset.v};
  const CP_Rect visible = m_drawingFullScreen ? fullScreenClientRect() : CalcLocalFrameRect();
  if (!m_messageText.isEmpty()) {
    canvas->EraseRect(visible);
    CP_Rect text = visible;
    text.Inset(2, 2);
    canvas->SetForegroundColor(CP_RGB_BLACK);
    if (m_drawingFullScreen) {
      m_messageFont.SetSize(12);
      m_messageFont.UseInCanvas(canvas);
    }
    CP_ImgShape_Text::Draw(canvas, m_messageText, text, kCP_AlignCenter);
    return;
  }
  // The visible part in picture coordinates.
  CP_Rect part = visible;
  // With the picture starting at 100 in a frame of 800, the visible part runs from -100 to 700,
  // and drawTiles skips the tiles outside it.
  part.Offset(-m_originPoint.h, -m_originPoint.v);
  CP_Region region(part);
  CP_Region drawn;
  if (m_assetAccess) drawTiles(&region, &drawn, nullptr);
  // The rest in the background colour.
  drawn.Offset(m_originPoint.h, m_originPoint.v);
  CP_Region rest(visible);
  rest.Subtract(drawn);
  if (!rest.IsEmpty()) {
    canvas->SetForegroundColor(GetBackgroundColor());
    CP_ImgShape_Region::Fill(canvas, rest);
  }
  m_originPoint = CP_Point();
  // The tiles have just covered the former marquee, so one inverting draw brings it back, and a
  // later drawMarquee can erase it.
  if (!m_drawingFullScreen) drawMarqueeOn(canvas->GetDC(), getImageOrigin());
}

// ---- the marquee, selection and copy

CP_Point CPreviewPixmapView::marqueePoint(const CP_Point& local) {
  // From view coordinates to zoomed picture coordinates. Points right of or below the picture are
  // pulled to its edge; negative ones are left for trackMarquee to raise to 0.
  const CP_Point origin = getImageOrigin();
  const long zw = long(double(m_displayWidth) * m_zoom), zh = long(double(m_displayHeight) * m_zoom);
  return {std::min(local.h - origin.h, zw), std::min(local.v - origin.v, zh)};
}

void CPreviewPixmapView::HandleClickSelf(const CP_Point& local, CP_Event*) {
  SetTargetSelf();
  // A click whose button is already up when it is handled starts no tracking.
  if (m_fullScreen || !m_loaded || !CP_IsKeyDown(VK_LBUTTON)) return;
  beginMarquee(local);
  // The tracker reports screen points, just as its start is given in screen coordinates below,
  // while trackMarquee wants the view's own.
  CP_FunctionTracker tracker([this](const CP_Point& global) { trackMarquee(PortToLocal(GlobalToPort(global))); },
                             nullptr);
  POINT start = LocalToPort(local).ToPOINT();
  ClientToScreen(GetPortWindow(), &start);
  tracker.Track({start.x, start.y});
  // After a click without a drag the selection is empty, and the first idle call stops idling
  // again.
  StartIdling();  // the ants march
}

// Idling stops before the drag, so that OnIdleSelf does not step the phase between the erasing and
// the drawing in trackMarquee. The anchor stays the fixed corner until the next click.
void CPreviewPixmapView::beginMarquee(const CP_Point& local) {
  StopIdling();
  m_marqueeAnchor = marqueePoint(local);
  clearSelection();
}

// The old frame has to go before m_selection changes, as it can be erased only at its own place.
// The rectangle comes out ordered whichever way the pointer moves: an anchor at h 200, v 100 and a
// pointer at h 50, v 300 give top 100, left 50, bottom 300, right 200.
void CPreviewPixmapView::trackMarquee(const CP_Point& local) {
  const CP_Point p = marqueePoint(local);
  drawMarquee();  // erases
  m_selection = CP_Rect(std::max(0L, std::min(p.v, m_marqueeAnchor.v)), std::max(0L, std::min(p.h, m_marqueeAnchor.h)),
                        std::max(0L, std::max(p.v, m_marqueeAnchor.v)), std::max(0L, std::max(p.h, m_marqueeAnchor.h)));
  drawMarquee();
}

// Inverts a frame one pixel wide along the selection's edge, through the pattern: white inverts a
// pixel and black leaves it. A second call with the same selection, phase and offset restores the
// screen. offset is where the zoomed picture's zero lies in the DC's coordinates.
void CPreviewPixmapView::drawMarqueeOn(HDC dc, const CP_Point& offset) {
  if (!dc || m_selection.IsEmpty() || m_printing) return;
  CP_Pattern pattern;
  std::copy(std::begin(kMarqueeRows), std::end(kMarqueeRows), pattern.rows);
  HBRUSH brush = pattern.MakeBrush();
  if (!brush) return;
  CP_Rect r = m_selection;
  r.Offset(offset.h, offset.v);
  POINT oldOrigin{};
  // The origin has to be set before the brush is selected to take effect. Moving it by the phase
  // in both directions makes the stripes march.
  SetBrushOrgEx(dc, int(m_marqueePhase), int(m_marqueePhase), &oldOrigin);
  const COLORREF oldText = SetTextColor(dc, RGB(255, 255, 255)), oldBack = SetBkColor(dc, RGB(0, 0, 0));
  HGDIOBJ old = SelectObject(dc, brush);
  const int w = int(r.Width()), h = int(r.Height());
  PatBlt(dc, int(r.left), int(r.top), w, 1, PATINVERT);
  // No pixel may be inverted twice, or it would drop out of the frame. In a selection one pixel
  // high the bottom edge is the top edge, and the side edges leave out the corner rows for the
  // same reason.
  if (h > 1) PatBlt(dc, int(r.left), int(r.bottom) - 1, w, 1, PATINVERT);
  if (h > 2) {
    PatBlt(dc, int(r.left), int(r.top) + 1, 1, h - 2, PATINVERT);
    if (w > 1) PatBlt(dc, int(r.right) - 1, int(r.top) + 1, 1, h - 2, PATINVERT);
  }
  // The brush has to be out of the DC before it is deleted.
  SelectObject(dc, old);
  SetTextColor(dc, oldText);
  SetBkColor(dc, oldBack);
  SetBrushOrgEx(dc, oldOrigin.x, oldOrigin.y, nullptr);
  DeleteObject(brush);
}

// Draws outside a paint, straight into the port's window, and serves both to show and to erase.
// Without a selection it does nothing, so callers may use it before they set a new one without
// asking first.
void CPreviewPixmapView::drawMarquee() {
  HWND port = GetPortWindow();
  if (!port || m_selection.IsEmpty() || m_printing || m_fullScreenWindow || !IsVisible()) return;
  HDC dc = ::GetDC(port);
  if (!dc) return;
  // On the view's visible part of its window, in its local coordinates.
  const CP_Rect frame = CalcLocalFrameRect();
  const CP_Point portTopLeft = LocalToPort(frame.TopLeft());
  // The DC covers the whole port, so without this clip the marquee of a picture larger than the
  // frame would run into neighbouring panes.
  IntersectClipRect(dc, int(portTopLeft.h), int(portTopLeft.v), int(portTopLeft.h + frame.Width()),
                    int(portTopLeft.v + frame.Height()));
  const CP_Point origin = getImageOrigin();
  const CP_Point at = LocalToPort(origin);
  drawMarqueeOn(dc, at);
  ::ReleaseDC(port, dc);
}

// mode goes through to printOrPreviewView: commands 254 and 255 pass 1, 526 and 527 pass 0. An
// owner that is no CPrintPreviewOwner is passed on as null, and one that is no CP_Window leaves
// the title empty.
void CPreviewPixmapView::printCommand(long mode, bool selectionOnly) {
  CPrintPreviewOwner* owner = dynamic_cast<CPrintPreviewOwner*>(m_owner);
  auto* window = dynamic_cast<CP_Window*>(m_owner);
  auto* view = new (std::nothrow)
      CPreviewPrintView(this, window ? window->GetTitle() : CXString(), !m_selection.IsEmpty(), selectionOnly);
  if (!view) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "PreviewPixmapView", __LINE__);
    return;
  }
  view->setFooterHeight(0);  // neither header nor footer: the page is the picture's
  printOrPreviewView(view, owner, mode);
}

// Fits the picture or the selection into body by borrowing m_zoom, m_originPoint and the canvas
// for drawTiles. They are put back at the end, so a return added in between would leave the view
// at the printer's scale. body is in print units; yDirection below 0 means that these grow
// upwards.
void CPreviewPixmapView::printImage(CP_Canvas* canvas, const CP_Rect& body, long yDirection, long unitsPerPoint,
                                    bool selectionOnly) {
  if (!canvas || !canvas->GetDC()) return;
  if (!m_messageText.isEmpty()) {
    CP_Font f = m_messageFont;
    // The font is sized in print units: 12 points at 20 units per point ask for 240.
    f.SetSize(std::max(1L, f.GetPointSize() * std::max(1L, unitsPerPoint)));
    f.UseInCanvas(canvas);
    // With units that grow upwards body.top is the larger number, so the text rectangle is put in
    // order with min and max.
    CP_Rect text(std::min(body.top, body.bottom) + 2, body.left + 2, std::max(body.top, body.bottom) - 2, body.right - 2);
    canvas->SetForegroundColor(CP_RGB_BLACK);
    CP_ImgShape_Text::Draw(canvas, m_messageText, text, kCP_AlignCenter);
    SelectObject(canvas->GetDC(), GetStockObject(SYSTEM_FONT));
    return;
  }
  if (!m_loaded) return;
  const double oldZoom = m_zoom;
  // The picture's size in display pixels: the selection's or the whole.
  double pictureW = double(m_displayWidth), pictureH = double(m_displayHeight);
  if (selectionOnly && !m_selection.IsEmpty()) {
    // Divided by the zoom, the selection gives picture pixels: 300 wide at 0.5 are 600.
    pictureW = double(long(m_selection.Width() / oldZoom));
    pictureH = double(long(m_selection.Height() / oldZoom));
  }
  if (pictureW < 1 || pictureH < 1) return;
  const double bodyW = double(body.right - body.left), bodyH = double(std::labs(body.bottom - body.top));
  double printedW = 0;
  // Compares the two aspect ratios by cross-multiplying. A picture of 400 by 300 in a body of 2000
  // by 1000 compares 400000 with 600000, so the height limits: 1333 units wide, and a zoom of 3.33
  // units per pixel.
  if (bodyH * pictureW > bodyW * pictureH) printedW = bodyW;  // the width limits
  else printedW = bodyH * pictureW / pictureH;
  // Keeps the marquee away and makes drawTiles follow m_printYDirection.
  m_printing = 1;
  m_printYDirection = yDirection;
  m_zoom = printedW / pictureW;
  CP_Canvas* own = GetCanvas();
  SetCanvas(canvas);
  const CP_Point savedOrigin = m_originPoint;
  m_originPoint = {body.left, body.top};
  if (selectionOnly && !m_selection.IsEmpty()) {
    // The selection at the new zoom, its top-left at the body's.
    const CP_Rect part(long(m_selection.top / oldZoom * m_zoom), long(m_selection.left / oldZoom * m_zoom),
                       long(m_selection.bottom / oldZoom * m_zoom), long(m_selection.right / oldZoom * m_zoom));
    const CP_Point at = m_originPoint;
    // drawTiles adds r.top to the origin, or takes it off when units grow upwards; this shift
    // cancels that, so the part's top-left falls on the body's. With part.top 500 and the body at
    // 1000 the origin becomes 500, or 1500 for upward units.
    m_originPoint = {at.h - part.left, at.v + (yDirection < 0 ? part.top : -part.top)};
    drawTiles(nullptr, nullptr, &part);
  } else {
    drawTiles(nullptr, nullptr, nullptr);
  }
  m_originPoint = savedOrigin;
  SetCanvas(own);
  m_zoom = oldZoom;
  m_printYDirection = 1;
  m_printing = 0;
}

// Erases first, because drawMarquee does nothing once the selection is empty.
void CPreviewPixmapView::clearSelection() {
  drawMarquee();
  m_selection.MakeEmpty();
}

void CPreviewPixmapView::selectAll() {
  drawMarquee();
  m_selection = CP_Rect(0, 0, long(double(m_displayHeight) * m_zoom), long(double(m_displayWidth) * m_zoom));
  drawMarquee();
  StartIdling();
}

// Copies what is seen, not the stored pixels: the selection, or without one the whole picture,
// drawn anew at the present zoom and turn. A picture 2000 wide at 0.5 gives a bitmap 1000 wide.
void CPreviewPixmapView::copyToClipboard() {
  const CP_Rect r = m_selection.IsEmpty()
                        ? CP_Rect(0, 0, long(double(m_displayHeight) * m_zoom), long(double(m_displayWidth) * m_zoom))
                        : m_selection;
  if (r.IsEmpty() || !m_loaded) return;
  HWND port = GetPortWindow();
  HDC screen = ::GetDC(port);
  HDC memory = screen ? CreateCompatibleDC(screen) : nullptr;
  HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, int(r.Width()), int(r.Height())) : nullptr;
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    CP_Canvas canvas(memory);
    canvas.SetBackgroundColor(GetBackgroundColor());
    CP_Canvas* own = GetCanvas();
    SetCanvas(&canvas);
    // The rectangle starts at the bitmap's origin.
    const CP_Point savedOrigin = m_originPoint;
    m_originPoint = {-r.left, -r.top};
    m_printing = 1;
    drawTiles(nullptr, nullptr, &r);
    m_printing = 0;
    m_originPoint = savedOrigin;
    SetCanvas(own);
    // The bitmap has to be out of the memory DC before the clipboard can take it over.
    SelectObject(memory, old);
    if (OpenClipboard(nullptr)) {
      EmptyClipboard();
      if (SetClipboardData(CF_BITMAP, bitmap)) bitmap = nullptr;  // the clipboard's now
      CloseClipboard();
    }
    // Still owned here if the clipboard could not be opened or did not take it.
    if (bitmap) DeleteObject(bitmap);
  }
  if (memory) DeleteDC(memory);
  if (screen) ::ReleaseDC(port, screen);
}

// Finds, for a rectangle s of the turned picture, the rectangle to read from the stored one and
// the place its pixels have in the tile once that is turned. The pixels are copied to the tile's
// top-left corner; turning the whole square moves them to another corner, so a tile that is not
// full lies off by kTile less its size.
CPreviewPixmapView::TileRects CPreviewPixmapView::mapTileToSource(const CP_Rect& s) const {
  const long W = long(m_displayWidth), H = long(m_displayHeight);
  const long srcW = s.right - s.left, srcH = s.bottom - s.top;
  TileRects r;
  switch (m_rotation) {
    case 1:
      // One quarter clockwise: display columns count the stored rows from the bottom. With W 1000,
      // a tile from 768 to 1000 across and 0 to 256 down reads stored rows 0 to 232 and columns 0
      // to 256, and lies from 24 to 256 across in the turned tile.
      r.stored = CP_Rect(W - s.right, s.top, W - s.left, s.bottom);
      r.buffer = CP_Rect(0, kTile - srcW, srcH, kTile);
      break;
    case 2:
      // Half a turn: both axes run backwards, and the pixels end in the bottom-right corner.
      r.stored = CP_Rect(H - s.bottom, W - s.right, H - s.top, W - s.left);
      r.buffer = CP_Rect(kTile - srcH, kTile - srcW, kTile, kTile);
      break;
    case 3:
      // Three quarters clockwise: display columns are stored rows, display rows count the stored
      // columns from the right, and the pixels end in the bottom-left corner.
      r.stored = CP_Rect(s.left, H - s.bottom, s.right, H - s.top);
      r.buffer = CP_Rect(kTile - srcH, 0, kTile, srcW);
      break;
    default:
      r.stored = s;
      r.buffer = CP_Rect(0, 0, srcH, srcW);
      break;
  }
  return r;
}

// Moves rows written without padding to the map's stride, in place. Going from the last row up, no
// target covers a row still to be moved. With 100 pixels of 3 bytes and a stride of 768, row 2
// goes from 600 to 1536; row 0 is in place already. A row can overlap its own target, hence
// memmove.
void CPreviewPixmapView::spreadRows(uint8_t* base, long rowCount, long packed, long stride) {
  if (packed >= stride) return;
  for (long row = rowCount - 1; row >= 1; --row)
    std::memmove(base + size_t(row) * size_t(stride), base + size_t(row) * size_t(packed), size_t(packed));
}

// Looks for a waiting key-down message, plain or with Alt, without blocking. drawTiles asks after
// each tile, so Escape takes effect from the next tile on.
bool CPreviewPixmapView::pollEscape() {
  MSG msg;
  if (!PeekMessageA(&msg, nullptr, WM_KEYDOWN, WM_KEYDOWN, PM_REMOVE) &&
      !PeekMessageA(&msg, nullptr, WM_SYSKEYDOWN, WM_SYSKEYDOWN, PM_REMOVE))
    return false;
  return msg.wParam == VK_ESCAPE;
}

// Draws the picture at m_zoom, a tile at a time. region limits the work to the tiles it touches
// and drawn collects what was covered, both for OnDrawSelf; clipRect limits it to a part, for
// printing and copying. After Escape the loop still runs to its end, but the remaining tiles are
// erased and not read.
void CPreviewPixmapView::drawTiles(const CP_Region* region, CP_Region* drawn, const CP_Rect* clipRect) {
  if (m_escapePressed && !m_printing) {
    // The draw after an interrupted one draws the whole picture anew.
    m_escapePressed = 0;
    // The return leaves drawn empty, so OnDrawSelf fills the view with background, and the
    // invalidation asks for the full draw.
    InvalPortRect(GetPortBoundsRect());
    return;
  }
  // A draw shorter than 0.7 seconds leaves the cursor alone.
  const double deadline = oiuCurrentPreciseTime() + 0.7;
  bool waitCursor = false;
  preview::ErrorMode silent(kErrModeSilent, "PreviewPixmapView");
  // Without an ICC pixmap there are no samples to transform. The mode stays plain until
  // loadDisplayPreferences reads it again.
  if (!m_iccPixmap) m_colourMode = kPreviewPlain;
  HPROFILE display = nullptr;
  HTRANSFORM displayTransform = nullptr, gamutTransform = nullptr;
  CP_PixelMap* gamut = nullptr;
  if ((m_colourMode == kPreviewManaged || m_colourMode == kPreviewGamutWarning) && m_sourceProfile) {
    display = icmOpenDisplayProfile();
    if (display) {
      // The chain runs from the picture's profile to the display's. If no transform comes of it,
      // displayTransform stays null and the tiles are drawn as plain RGB.
      HPROFILE pair[2] = {m_sourceProfile, display};
      const DWORD intents[2] = {ICM_INTENT_PERCEPTUAL, ICM_INTENT_PERCEPTUAL};
      displayTransform =
          CreateMultiProfileTransform(pair, 2, intents, 2, NORMAL_MODE | USE_RELATIVE_COLORIMETRIC, INDEX_DONT_CARE);
      if (displayTransform && m_colourMode == kPreviewGamutWarning) {
        gamut = upmNewPixelMap(kTile, kTile, 8, 0, 0, 0);
        // Opened at the first draw that needs it and kept for later ones until releasePixmap
        // closes it.
        if (!m_printerProfile) {
          std::string path;
          if (findPrinterProfilePath(m_printerProfileName, &path)) {
            PROFILE p{PROFILE_FILENAME, path.c_str(), DWORD(path.size() + 1)};
            m_printerProfile = OpenColorProfileA(&p, PROFILE_READ, ICM_FILE_SHARE_READ, ICM_OPEN_EXISTING);
            BOOL valid = FALSE;
            if (m_printerProfile && (!IsColorProfileValid(m_printerProfile, &valid) || !valid)) {
              CloseColorProfile(m_printerProfile);
              m_printerProfile = nullptr;
            }
          }
        }
        if (m_printerProfile && gamut) {
          // This transform leads to the printer's profile and serves just to ask which colours lie
          // outside its gamut; the pixels shown come from displayTransform.
          HPROFILE proof[2] = {m_sourceProfile, m_printerProfile};
          gamutTransform =
              CreateMultiProfileTransform(proof, 2, intents, 2, NORMAL_MODE | ENABLE_GAMUT_CHECKING, INDEX_DONT_CARE);
        }
        if (!gamutTransform) {
          // No printer profile to check against: managed colours from now on.
          upmDisposePixelMap(gamut);
          gamut = nullptr;
          m_colourMode = kPreviewManaged;
        }
      }
    }
  }
  const long depth = m_iccPixmap ? long(m_depth) : 24;
  // An ICC pixmap delivers samples at its own depth, which the tile has to match; plain pixels
  // come as 24-bit RGB.
  CP_PixelMap* tile = upmNewPixelMap(kTile, kTile, depth == 8 || depth == 24 || depth == 32 ? depth : 24, 0,
                                     depth > 8, 0);
  CP_PixelMap* output = (m_iccPixmap && displayTransform) ? upmNewPixelMap(kTile, kTile, 24, 2, 1, 0) : nullptr;
  if (tile && (!displayTransform || output)) {
    // The side of a tile on the device. Once the product reaches 1, rounding down keeps the part
    // read within kTile picture pixels: at 0.3 the step is 76, which covers 253; at 1.5 it is 384,
    // which covers 256.
    const long step = std::max(1L, long(m_zoom * kTile));
    const CP_Rect all(0, 0, long(double(m_displayHeight) * m_zoom), long(double(m_displayWidth) * m_zoom));
    CP_Rect clip = clipRect ? *clipRect : all;
    clip.right = std::min(clip.right, all.right), clip.bottom = std::min(clip.bottom, all.bottom);
    for (long top = clip.top; top < clip.bottom; top += step) {
      for (long left = clip.left; left < clip.right; left += step) {
        CP_Rect r(top, left, std::min(top + step, clip.bottom), std::min(left + step, clip.right));
        // A skipped tile is not added to drawn either, yet Escape is looked for after it as well.
        const bool skipped = region && !touches(*region, r);
        if (!skipped) {
          CP_Rect source(long(r.top / m_zoom), long(r.left / m_zoom), long(r.bottom / m_zoom), long(r.right / m_zoom));
          source.right = std::min(source.right, long(m_displayWidth));
          source.bottom = std::min(source.bottom, long(m_displayHeight));
          CP_Rect device = r;
          // With the origin at v 1000, a tile from 0 to 256 gets top 1000 and bottom 744, and
          // blitTile passes its height on as -256.
          if (m_printing && m_printYDirection < 0) {
            // Print units grow upwards: the rectangle hangs below the origin.
            device = CP_Rect(m_originPoint.v - r.top, r.left + m_originPoint.h, m_originPoint.v - r.bottom,
                             r.right + m_originPoint.h);
          } else {
            device.Offset(m_originPoint.h, m_originPoint.v);
          }
          if (source.right > source.left && source.bottom > source.top) {
            const TileRects rects = mapTileToSource(source);
            if (m_escapePressed) {
              if (CP_Canvas* canvas = GetCanvas()) canvas->EraseRect(device);
            } else if (!m_iccPixmap || !displayTransform) {
              // Without a display transform an ICC pixmap draws as a plain one.
              drawTilePlain(tile, rects, device);
            } else {
              drawTileColorManaged(tile, rects, device, output, gamut, displayTransform, gamutTransform);
            }
          }
          // Erased tiles count as well, so OnDrawSelf does not fill them again.
          if (drawn) drawn->Union(r);
        }
        if (pollEscape()) {
          if (m_fullScreen) {
            // Drawing stops; full screen ends at the next idle time.
            m_leavePending = 1;
            m_escapePressed = 1;
          } else {
            m_escapePressed = 1;
          }
        }
        if (!waitCursor && oiuCurrentPreciseTime() > deadline) {
          CP_Cursor::SetWatch();
          waitCursor = true;
        }
      }
    }
  }
  if (waitCursor) CP_Cursor::SetArrow();
  upmDisposePixelMap(tile);
  upmDisposePixelMap(output);
  upmDisposePixelMap(gamut);
  if (displayTransform) DeleteColorTransform(displayTransform);
  if (gamutTransform) DeleteColorTransform(gamutTransform);
  if (display) CloseColorProfile(display);
}

// Copies a stored rectangle of RGB into the tile; the object answers `copy`.
bool CPreviewPixmapView::drawTilePlain(CP_PixelMap* tile, const TileRects& rects, const CP_Rect& device) {
  // CopyRect writes the rows one after another without padding. Spreading them has to come before
  // the colour swap, which finds a row by rowBytes, and the turn comes last before the blit.
  const CP_Rect& s = rects.stored;
  const long w = s.right - s.left, h = s.bottom - s.top;
  uint8_t* bits = upmLockPixels(tile);
  bool ok = false;
  // The plain picture: the held pixmap, or the ICC one's samples as RGB.
  CInterfacePtr<IPixmap> plain = m_pixmap;
  // An ICC pixmap has no m_pixmap beside it, so when it is drawn without a display transform its
  // RGB form is asked for here.
  if (!plain && m_iccPixmap) m_iccPixmap->QueryInterface(IID_IPixmap, plain.putVoid());
  const long packed = w * 3;
  if (plain && tile->depth >= 24 && SUCCEEDED(plain->CopyRect(s.left, s.top, s.right, s.bottom,
                                                              ULONGLONG(tile->rowBytes) * ULONGLONG(tile->height), bits))) {
    // Rows of red, green, blue at the tile's stride, turned into a DIB's order.
    CP_PixelMap* rgb = tile;
    CP_PixelMap* wide = nullptr;
    // A tile of another depth cannot be blitted with 3-byte pixels in it, so they move to a 24-bit
    // map. The block has no gaps yet, hence a single copy of packed * h bytes.
    if (tile->depth != 24) {
      wide = upmNewPixelMap(kTile, kTile, 24);
      if (!wide) {
        upmUnlockPixels(tile);
        return false;
      }
      std::memcpy(wide->bits.data(), bits, size_t(packed) * size_t(h));
      rgb = wide;
    }
    spreadRows(rgb->bits.data(), h, packed, rgb->rowBytes);
    for (long y = 0; y < h; ++y) {
      uint8_t* row = rgb->bits.data() + size_t(y) * size_t(rgb->rowBytes);
      for (long x = 0; x < w; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
    }
    // The whole square is turned, its unused part included; rects.buffer tells where the pixels
    // end up.
    if (m_rotation) upmRotatePixelMap(rgb, m_rotation);
    ok = blitTile(rgb, rects.buffer, device);
    upmDisposePixelMap(wide);
  }
  upmUnlockPixels(tile);
  return ok;
}

bool CPreviewPixmapView::drawTileColorManaged(CP_PixelMap* tile, const TileRects& rects, const CP_Rect& device,
                                              CP_PixelMap* output, CP_PixelMap* gamut, HTRANSFORM display,
                                              HTRANSFORM gamutTransform) {
  const CP_Rect& s = rects.stored;
  const long w = s.right - s.left, h = s.bottom - s.top;
  bool known = false;
  const BMFORMAT in = inputFormat(m_colourSpace, &known);
  if (!known) return false;  // a colour space without a format: nothing is drawn
  uint8_t* bits = upmLockPixels(tile);
  uint8_t* out = upmLockPixels(output);
  uint8_t* marks = gamut ? upmLockPixels(gamut) : nullptr;
  // Bytes in a row of samples, rounded up: 100 pixels take 300 at 24 bits and 100 at 8 bits.
  // TranslateBitmapBits gets this as the input stride and writes at the output's own, so the rows
  // need no spreading as in drawTilePlain.
  const long packed = (w * long(m_depth) + 7) / 8;
  bool translated = false;
  if (SUCCEEDED(m_iccPixmap->CopySamples(s.left, s.top, s.right, s.bottom,
                                         ULONGLONG(tile->rowBytes) * ULONGLONG(tile->height), bits))) {
    // Every colour space comes out in a DIB's blue, green, red.
    translated = TranslateBitmapBits(display, bits, in, DWORD(w), DWORD(h), DWORD(packed), out, BM_BGRTRIPLETS,
                                     DWORD(output->rowBytes));
    // Checks the untranslated samples still in the tile, but the marks are painted into the
    // output. That has to follow the translation, which would overwrite them.
    if (translated && gamutTransform && marks &&
        CheckBitmapBits(gamutTransform, bits, in, DWORD(w), DWORD(h), DWORD(packed), marks))
      paintGamutAlarm(output, marks, w);
  }
  if (translated && m_rotation) upmRotatePixelMap(output, m_rotation);
  const bool ok = translated && blitTile(output, rects.buffer, device);
  // The output map turns back for the next tile.
  if (translated && m_rotation) upmRotatePixelMap(output, 4 - m_rotation);
  upmUnlockPixels(tile);
  upmUnlockPixels(output);
  if (gamut) upmUnlockPixels(gamut);
  return ok;
}

// gamutStride is the width of the samples, as the marks lie packed at one byte a pixel; a mark
// other than 0 is painted. The loop covers the map's full height, also below the rows just
// checked, but what it paints there is outside the rectangle blitTile copies. An alarm colour of
// 255 gives blue 0, green 0, red 255.
void CPreviewPixmapView::paintGamutAlarm(CP_PixelMap* output, const uint8_t* gamut, long gamutStride) {
  // The alarm colour is 0x00BBGGRR: in a DIB's memory order blue, green, red.
  const uint8_t blue = uint8_t(m_alarmColour >> 16), green = uint8_t(m_alarmColour >> 8), red = uint8_t(m_alarmColour);
  const long bpp = output->depth / 8;
  for (long y = 0; y < output->height; ++y) {
    uint8_t* row = output->bits.data() + size_t(y) * size_t(output->rowBytes);
    for (long x = 0; x < gamutStride && x < output->width; ++x) {
      const uint8_t mark = gamut[size_t(y) * size_t(gamutStride) + size_t(x)];
      if (!mark || y >= kTile) continue;
      uint8_t* p = row + x * bpp;
      if (bpp == 4) *p++ = 0;
      p[0] = blue, p[1] = green, p[2] = red;
    }
    if (size_t(y + 1) * size_t(gamutStride) > size_t(kTile) * size_t(kTile)) break;
  }
}

// Stretches buffer from the map to device on the current canvas. The header describes just the
// buffer's rows, so the bits start at buffer.top and the vertical source start is 0; across, the
// header keeps the map's full width and buffer.left picks the first column.
bool CPreviewPixmapView::blitTile(CP_PixelMap* map, const CP_Rect& buffer, const CP_Rect& device) {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas || !canvas->GetDC() || buffer.right <= buffer.left || buffer.bottom <= buffer.top) return false;
  struct {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
  } info{};
  info.header.biSize = sizeof(BITMAPINFOHEADER);
  info.header.biWidth = map->width;
  info.header.biHeight = -(buffer.bottom - buffer.top);  // top row first
  info.header.biPlanes = 1;
  info.header.biBitCount = WORD(map->depth);
  // An 8-bit DIB needs a colour table; this ramp makes the value itself the grey level.
  if (map->depth == 8)
    for (int i = 0; i < 256; ++i) info.colours[i] = RGBQUAD{BYTE(i), BYTE(i), BYTE(i), 0};
  const uint8_t* bits = map->bits.data() + size_t(buffer.top) * size_t(map->rowBytes);
  HDC dc = canvas->GetDC();
  // HALFTONE blends pixels for devices of 8 bits or less; COLORONCOLOR drops or repeats whole
  // lines and leaves the colours unmixed.
  SetStretchBltMode(dc, GetDeviceCaps(dc, BITSPIXEL) <= 8 ? HALFTONE : COLORONCOLOR);
  // The canvas's viewport origin puts local coordinates on the device.
  return StretchDIBits(dc, device.left, device.top, device.right - device.left,
                       device.bottom - device.top, buffer.left, 0, buffer.right - buffer.left,
                       buffer.bottom - buffer.top, bits, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                       SRCCOPY) != 0;
}

// Looks through the printer profiles for one whose description equals the name from the
// preferences; the first match wins. The tag is read twice, first for its size and then for its
// bytes. An empty name or no match makes drawTiles go from the gamut warning back to managed
// colours.
bool CPreviewPixmapView::findPrinterProfilePath(const CXString& description, std::string* path) {
  if (description.isEmpty()) return false;
  for (const std::string& file : icmEnumProfiles(CLASS_PRINTER)) {
    PROFILE p{PROFILE_FILENAME, file.c_str(), DWORD(file.size() + 1)};
    HPROFILE profile = OpenColorProfileA(&p, PROFILE_READ, ICM_FILE_SHARE_READ, ICM_OPEN_EXISTING);
    if (!profile) continue;
    DWORD size = 0;
    bool match = false;
    if (GetColorProfileElement(profile, TAG_DESCRIPTION, 0, &size, nullptr, nullptr) && size) {
      std::vector<uint8_t> bytes(size);
      CXString text;
      if (GetColorProfileElement(profile, TAG_DESCRIPTION, 0, &size, bytes.data(), nullptr) &&
          readProfileDescription(bytes.data(), size, text) && text.equals(description, 0))
        match = true;
    }
    // Closed before match is tested, so that the return below leaves no handle open. The caller
    // gets the path and opens the file itself.
    CloseColorProfile(profile);
    if (match) {
      if (path) *path = file;
      return true;
    }
  }
  return false;
}

// ---- commands

long CPreviewPixmapView::DoMenuCommand(long command) {
  switch (command) {
    case 12: copyToClipboard(); return 0;
    case 254: printCommand(1, true); return 0;
    case 255: printCommand(1, false); return 0;
    case 526: printCommand(0, true); return 0;
    case 527: printCommand(0, false); return 0;
    case 15: selectAll(); return 0;
    case 55: clearSelection(); return 0;
    // The size items count down: 62, 63 and 64 choose 2, 1 and 0.
    case 62: setPreviewSize(2); return 0;
    case 63: setPreviewSize(1); return 0;
    case 64: setPreviewSize(0); return 0;
    case 71:
    case 344:
    case 345: fitCommand(command); return 0;
    case 312:
    case 313:
    case 314:
    case 315: goToPageCommand(command); return 0;
    case 316: zoomIn(); return 0;
    case 317: zoomOut(); return 0;
    case 342: zoomActualSize(); return 0;
    case 514: rotateBy(1); return 0;
    // Three quarters clockwise make one quarter counter-clockwise.
    case 515: rotateBy(3); return 0;
    case 516: rotateBy(2); return 0;
    default: return CP_M_Commander::DoMenuCommand(command);
  }
}

void CPreviewPixmapView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  const bool visible = IsVisible();
  bool changed = false;
  switch (command) {
    case 56:
      if (visible) enabler->EnableItem(command);
      enabler->SetItemText(command, menuText(52129));
      changed = true;
      break;
    case 62:
    case 63:
    case 64:
      if (visible) enabler->EnableItem(command);
      // 64 - command is the choice DoMenuCommand passes for the item. After a free zoom or a fit
      // m_sizeChoice is 3, and no item is checked.
      enabler->MarkItem(command, kCP_MarkCheck, m_sizeChoice == 64 - command);
      enabler->SetItemText(command, menuText(command == 62 ? 52131 : command == 63 ? 52133 : 52135));
      changed = visible;
      break;
    case 12:
    case 15:
    case 71:
    case 316:
    case 317:
    case 342:
    case 344:
    case 345: enabler->EnableItem(command); break;
    case 55:
      if (!m_selection.IsEmpty()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      break;
    case 254:
    case 526:
      if (CP_Printer::Instance().IsPrinterAvailable() && !m_selection.IsEmpty()) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      break;
    case 255:
    case 527:
      if (CP_Printer::Instance().IsPrinterAvailable() && !m_fullScreen) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      break;
    // This item is enabled here but has no case in DoMenuCommand; it also returns before the
    // broadcast below.
    case 297:  // a preview window's full screen; passed up the chain to it
      if (m_container && m_container->inWindow()) enabler->EnableItem(command);
      return;
    case 312:
    case 313:
      if (visible && m_pageCount > 1 && m_pageIndex > 0) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      changed = visible;
      break;
    case 314:
    case 315:
      // Adding 1 to the index, not taking 1 off the count, keeps this unsigned comparison right
      // even for a count of 0.
      if (visible && m_pageIndex + 1 < m_pageCount) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      changed = visible;
      break;
    case 514:
    case 515:
    case 516:
      if (visible) enabler->EnableItem(command);
      changed = visible;
      break;
    default: CP_M_Commander::UpdateMenuStatus(command, enabler); return;
  }
  // Lets listeners follow the state of the items that set changed. Item 56 does so even while the
  // view is hidden, the others just while it is visible.
  if (changed) BroadcastMessage(0, kPreviewCommandsChanged);
}

// ---- the scroller

CPreviewPixmapScrollView::CPreviewPixmapScrollView(CPreviewOwner* owner, COrvikPreviewView* container,
                                                   CP_Pane* superView, const CP_Rect& frame,
                                                   CP_M_Commander* superCommander)
    : CP_Scroller(superView, frame), CP_M_Commander(superCommander), m_owner(owner), m_container(container) {
  // The same 32 as the pan step in panFullScreen.
  SetLineStep(32);
}

CPreviewPixmapScrollView::~CPreviewPixmapScrollView() = default;

// Second step of construction, needed before setAsset, which fails without a pixmap view. The new
// view gets this scroller both as its enclosing pane and as its superior commander, so keys it
// does not handle itself can come up to OnKeyDown here.
bool CPreviewPixmapScrollView::createPixmapView() {
  const CP_Size size = GetFrameSize();
  m_pixmapView = new (std::nothrow) CPreviewPixmapView(m_owner, m_container, this, CP_Rect(0, 0, size.height, size.width), this);
  if (!m_pixmapView) {
    uerNoError_func(kErrOutOfMemory, 0, 0, 0, "PreviewPixmapScrollView", __LINE__);
    return false;
  }
  m_pixmapView->SetBindings(true, true, true, true);
  SetScrollingView(m_pixmapView);
  return true;
}

bool CPreviewPixmapScrollView::setAsset(const PreviewRecordRef& record, IUnknown* source, qcore::IAssetAccess* access,
                                        long loadOptions, bool fit) {
  if (!m_pixmapView) return false;
  const CP_Size size = GetFrameSize();
  // The frame takes the scroller's present size before the load, because the fit inside setAsset
  // measures it through referenceRect.
  m_pixmapView->ResizeFrameTo(size.width, size.height, false);
  return m_pixmapView->setAsset(record, source, access, loadOptions, fit);
}

bool CPreviewPixmapScrollView::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  const bool ctrl = key & kCP_ControlKey, alt = key & kCP_AltKey;
  if (key & kCP_CharacterKey) return CP_M_Commander::OnKeyDown(key, event);
  CPreviewPixmapView* view = m_pixmapView;
  const bool full = view && view->isFullScreen();
  switch (code) {
    case '0':
      // Ctrl with Alt is tested first, since ctrl is true in both cases: with Alt the picture goes
      // to 100 percent, without it the whole picture is fitted.
      if (ctrl && alt && view) view->zoomActualSize();
      else if (ctrl && view) view->fitCommand(71);
      return true;
    case kCP_KeyLeft:
      // In full screen the picture itself moves, so the left key passes 1 and shifts it to the
      // right, uncovering its left part. In the window the scroller moves instead; SB_LINEUP has
      // the same value as SB_LINELEFT, so it serves both directions.
      if (ctrl && alt) m_container->moveTo(308, 0);
      else if (full) view->panFullScreen(1, 0);
      else DoHorizontalScroll_Win(SB_LINEUP, 0);
      return true;
    case kCP_KeyRight:
      if (ctrl && alt) m_container->moveTo(309, 0);
      else if (full) view->panFullScreen(-1, 0);
      else DoHorizontalScroll_Win(SB_LINEDOWN, 0);
      return true;
    case kCP_KeyUp:
      if (full) view->panFullScreen(0, 1);
      else DoVerticalScroll_Win(SB_LINEUP, 0);
      return true;
    case kCP_KeyDown:
      if (full) view->panFullScreen(0, -1);
      else DoVerticalScroll_Win(SB_LINEDOWN, 0);
      return true;
    case kCP_KeyHome: m_container->moveTo(307, 0); return true;
    case kCP_KeyEnd: m_container->moveTo(310, 0); return true;
    case kCP_KeyPageUp: m_container->moveTo(308, 0); return true;
    case kCP_KeyPageDown: m_container->moveTo(309, 0); return true;
    default: return CP_M_Commander::OnKeyDown(key, event);
  }
}

bool CPreviewPixmapScrollView::OnMouseWheel(long delta, bool horizontal, unsigned) {
  // Three line steps for each full notch of 120, and three for a smaller turn as well: -240 gives
  // 6 steps down, 40 gives 3 up.
  const int code = delta > 0 ? SB_LINEUP : SB_LINEDOWN;
  for (long i = 0; i < std::max(1L, std::labs(delta) / 120) * 3; ++i)
    horizontal ? DoHorizontalScroll_Win(code, 0) : DoVerticalScroll_Win(code, 0);
  return true;
}
