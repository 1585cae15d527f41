/*
 * Plays one movie through a media graph and draws the picture with a controller bar beneath it.
 * setMovie builds the graph and starts idling; from then on OnIdleSelf polls the graph and asks
 * for a repaint when the frame serial has moved on from the one last painted. Clicks, keys and
 * menu commands end in the same few calls on the graph or in setZoom, which sizes the image that
 * movieRect and barRect place. Full screen shows the same graph in a second window, so while it is
 * on, idling repaints that window instead of the view. The preview subclass finds the asset's file
 * and hands its path to setMovie.
 */
#include "application/preview/quicktime_view.h"

#include <algorithm>
#include <cstdio>

#include "application/preview/media_paint.h"
#include "platform/media/media_discover.h"
#include "platform/media/media_engine.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ustring.h"
#include "platform/qcore/utf16.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/user.h"

namespace {

constexpr long kCmdFit = 71, kCmdFullScreen = 297, kCmdLoop = 298, kCmdZoomIn = 316, kCmdZoomOut = 317,
               kCmdActualSize = 342, kCmdFitWidth = 344, kCmdFitHeight = 345;
// Listeners get the content message on each new movie and each zoom change, and the commands
// message whenever a zoom item's menu status is asked for.
constexpr long kMsgCommandsChanged = -101, kMsgContentChanged = -102;
constexpr long kKeySpace = 32, kKeyLeft = 193, kKeyRight = 194, kKeyUp = 195, kKeyDown = 196;
// A step moves a tenth of a second.
constexpr long long kStepUnits = 1'000'000;

}  // namespace

CQuickTimeView::CQuickTimeView(CP_Pane* parent, CP_M_Commander* super, const CP_S_PaneInfo& info)
    : CP_View(parent, CP_Rect(CP_Point{info.left, info.top}, CP_Size{info.width, info.height}), info.paneID),
      CP_M_Commander(super) {
  SetBindings(info.bindings);
  // The preferences are filled in here so that setMovie can fit a movie even if
  // setPreviewPreferences is not called first.
  initPreviewPreferencesRec(&m_prefs);
  // The parent's colour is taken once, at construction. Without one, OnDrawSelf falls back to
  // black.
  if (parent && parent->HasBackgroundColor()) SetBackgroundColor(parent->GetBackgroundColor());
}

CQuickTimeView::~CQuickTimeView() {
  // Full screen ends first, because ending it pauses the graph that disposeMovie then destroys.
  endFullScreen();
  disposeMovie();
}

long CQuickTimeView::attachPort() { return media::mdaMovieServicesAvailable() ? 1 : 0; }

long CQuickTimeView::setMovie(const std::string& path) {
  // The old movie goes before the new file is tried, so a failed load leaves the view empty rather
  // than showing the earlier movie. The new graph stays local until it has rendered, so m_graph is
  // either null or usable.
  disposeMovie();
  auto graph = std::make_unique<media::CMediaGraph>();
  if (!graph->renderFile(path)) return 0;
  // A movie without a video size counts as 0 by 0: the image is then just the bar's 16 pixels high
  // and no picture is painted.
  if (!graph->getVideoSize(&m_naturalWidth, &m_naturalHeight)) m_naturalWidth = m_naturalHeight = 0;
  m_graph = std::move(graph);
  m_paintedSerial = 0;
  setZoom(1, 1);
  // In a preview window the movie stays at actual size until the caller asks for a fit; elsewhere
  // the stored preferences are applied at once.
  if (!m_inPreviewWindow) applyPreviewSize(nullptr);
  StartIdling();
  broadcast(kMsgContentChanged);
  DoRefresh();
  return 1;
}

void CQuickTimeView::disposeMovie() {
  // Idling stops before the graph goes; ShowSelf and setMovie start it again only with a movie
  // present.
  StopIdling();
  m_graph.reset();
  m_naturalWidth = m_naturalHeight = 0;
}

// Only stores the values. The size on screen changes at the next applyPreviewSize or setMovie.
void CQuickTimeView::setPreviewPreferences(const tPreviewPreferencesRec& prefs, bool inPreviewWindow) {
  m_prefs = prefs;
  m_inPreviewWindow = inPreviewWindow;
}

void CQuickTimeView::play() {
  // The repaint switches the bar's play or pause symbol, which OnDrawSelf picks from the graph's
  // state.
  if (m_graph && m_graph->run()) DoRefresh();
}

void CQuickTimeView::pause() {
  if (m_graph && m_graph->pause()) DoRefresh();
}

void CQuickTimeView::step(int direction) {
  if (!m_graph) return;
  pause();
  long long pos = 0, duration = 0;
  m_graph->getCurrentPosition(&pos);
  m_graph->getDuration(&duration);
  // Positions count 10,000,000 to the second. Stepping back from 400,000 gives -600,000, which is
  // clamped to 0. The inner max keeps the upper bound from falling below the lower one, which
  // std::clamp does not allow.
  m_graph->setPositions(std::clamp(pos + direction * kStepUnits, 0LL, std::max(0LL, duration)));
  DoRefresh();
}

// ---- zoom and fit -------------------------------------------------------------------------

void CQuickTimeView::setZoom(unsigned long numerator, unsigned long denominator) {
  // A zero denominator would divide by zero below, so it is taken as 1.
  if (denominator == 0) denominator = 1;
  m_zoom = {numerator, denominator};
  // The product is formed in 64 bits before dividing, so large pictures do not overflow. The bar
  // is added after scaling and keeps its height at any zoom: 640 by 480 at 1/2 gives an image of
  // 320 by 256.
  SetImageSizeLarge(static_cast<int64_t>(m_naturalWidth) * numerator / denominator,
                    static_cast<int64_t>(m_naturalHeight) * numerator / denominator + kBarHeight);
  DoRefresh();
  broadcast(kMsgContentChanged);
}

void CQuickTimeView::zoomIn() {
  const MediaZoom z = mediaZoomIn(m_zoom);
  setZoom(z.numerator, z.denominator);
}

void CQuickTimeView::zoomOut() {
  const MediaZoom z = mediaZoomOut(m_zoom, false);
  setZoom(z.numerator, z.denominator);
}

void CQuickTimeView::applyPreviewSize(const tPreviewPreferencesRec* prefs) {
  // The fit is worked out for the frame without the bar. Negative sizes are raised to 0 first,
  // since the cast to unsigned would turn them into huge ones.
  const MediaZoom z = mediaSizeModeZoom((prefs ? prefs : &m_prefs)->words, static_cast<unsigned long>(std::max(0L, GetFrameSize().width)),
                                        static_cast<unsigned long>(std::max(0L, GetFrameSize().height - kBarHeight)),
                                        static_cast<unsigned long>(m_naturalWidth), static_cast<unsigned long>(m_naturalHeight), false);
  setZoom(z.numerator, z.denominator);
}

void CQuickTimeView::setFitMode(long command) {
  // The choice is written into the view's own preferences, so a later setMovie outside a preview
  // window fits the same way.
  mediaSetFitWords(m_prefs.words, command);
  applyPreviewSize(&m_prefs);
}

// ---- drawing ------------------------------------------------------------------------------

CP_Rect CQuickTimeView::movieRect() const {
  const CP_Size frame = GetFrameSize(), image = GetImageSize();
  const long w = image.width, h = image.height - kBarHeight;
  // Picture and bar are centred as one block. A frame of 400 by 316 with an image of 320 by 256
  // puts a 320 by 240 picture at left 40, top 30, and the bar at 270. A picture larger than the
  // frame gets negative offsets and is cut on both sides.
  const long left = (frame.width - w) / 2, top = (frame.height - kBarHeight - h) / 2;
  return CP_Rect(CP_Point{left, top}, CP_Size{w, h});
}

CP_Rect CQuickTimeView::barRect() const {
  const CP_Rect m = movieRect();
  // A movie without a picture still gets a bar wide enough to use.
  const long width = std::max(m.right - m.left, 160L);
  const long left = (GetFrameSize().width - width) / 2;
  // This constructor takes top, left, bottom, right, unlike the point and size form used in
  // movieRect.
  return CP_Rect(m.bottom, left, m.bottom + kBarHeight, left + width);
}

void CQuickTimeView::paintFrame(HDC dc, const RECT& target) {
  if (m_graph) mediaPaintFrame(dc, *m_graph, target, &m_paintedSerial);
}

void CQuickTimeView::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_RGBColor background = HasBackgroundColor() ? GetBackgroundColor() : CP_RGBColor(0, 0, 0);
  canvas->FillRect(CP_Rect(CP_Point{0, 0}, GetFrameSize()), background);
  if (!m_graph) return;
  const CP_Rect m = movieRect();
  if (m.right > m.left && m.bottom > m.top) paintFrame(canvas->GetDC(), m.ToRECT());
  // The bar: play or pause, the position, the volume and the step buttons.
  const CP_Rect bar = barRect();
  canvas->FillRect(bar, CP_RGBColor(0xD000, 0xD000, 0xD000));
  const bool running = m_graph->getState() == 2;
  // While running, two strokes 3 pixels wide form the pause symbol; otherwise one block 8 pixels
  // wide stands for play.
  canvas->FillRect(CP_Rect(bar.top + 4, bar.left + 4, bar.bottom - 4, bar.left + (running ? 7 : 12)), CP_RGBColor(0, 0, 0));
  if (running) canvas->FillRect(CP_Rect(bar.top + 4, bar.left + 9, bar.bottom - 4, bar.left + 12), CP_RGBColor(0, 0, 0));
  long long pos = 0, duration = 0;
  // HandleClickSelf repeats these insets of 18 and 42 to turn a click into a position, so the two
  // must change together.
  const long trackLeft = bar.left + 18, trackRight = bar.right - 42;
  canvas->FillRect(CP_Rect(bar.top + 7, trackLeft, bar.top + 9, trackRight), CP_RGBColor(0x6000, 0x6000, 0x6000));
  if (m_graph->getCurrentPosition(&pos) && m_graph->getDuration(&duration) && duration > 0) {
    // The position is capped at the duration to keep the knob on the track. On a 160 pixel bar the
    // track is 100 wide, so a quarter of the way through puts the knob 25 pixels along.
    const long x = trackLeft + static_cast<long>((trackRight - trackLeft) * std::min(pos, duration) / duration);
    canvas->FillRect(CP_Rect(bar.top + 3, x - 2, bar.bottom - 3, x + 2), CP_RGBColor(0x2000, 0x2000, 0x8000));
  }
  long volume = 0;
  m_graph->getVolume(&volume);
  // Volume runs from -10000 (silent) to 0 (full), giving a level of 0 to 20: -5000 draws a block
  // 10 wide and 5 high.
  const long level = 20 * (10000 + volume) / 10000;
  canvas->FillRect(CP_Rect(bar.bottom - 3 - level / 2, bar.right - 38, bar.bottom - 3, bar.right - 38 + level),
                   CP_RGBColor(0x3000, 0x8000, 0x3000));
  canvas->FrameRect(CP_Rect(bar.top + 3, bar.right - 14, bar.bottom - 3, bar.right - 4), CP_RGBColor(0, 0, 0));
}

void CQuickTimeView::HandleClickSelf(const CP_Point& local, CP_Event* /*event*/) {
  if (!m_graph) return;
  const CP_Rect bar = barRect();
  if (local.v < bar.top || local.v >= bar.bottom || local.h < bar.left || local.h >= bar.right) return;
  // On a 160 pixel bar, offsets 0 to 15 toggle play, 16 to 117 seek and 144 to 159 step forward.
  // The volume area between, 118 to 143, ignores clicks.
  if (local.h < bar.left + 16) {
    m_graph->getState() == 2 ? pause() : play();
  } else if (local.h >= bar.right - 16) {
    step(1);
  } else if (local.h < bar.right - 42) {
    long long duration = 0;
    const long trackLeft = bar.left + 18, trackRight = bar.right - 42;
    // Offset 68 on that bar lies 50 of 100 pixels along the track and seeks to half the duration.
    // Clicks just left of the track clamp to the start, and max avoids dividing by zero.
    if (m_graph->getDuration(&duration))
      m_graph->setPositions(duration * std::clamp(local.h - trackLeft, 0L, trackRight - trackLeft) /
                            std::max(1L, trackRight - trackLeft));
    DoRefresh();
  }
}

void CQuickTimeView::ShowSelf() {
  // HideSelf has closed the movie, so a view shown again stays empty until a new setMovie.
  if (m_graph) StartIdling();
}

void CQuickTimeView::HideSelf() {
  // A hidden view holds no movie.
  endFullScreen();
  disposeMovie();
}

void CQuickTimeView::OnIdleSelf(CP_Event* /*event*/) {
  if (!m_graph) return;
  // A true result is handled as the end of the movie: a looping one is rewound and run again.
  if (m_graph->pollEvents()) {
    if (m_looping) {
      m_graph->setPositions(0);
      m_graph->run();
    } else {
      m_graph->pause();  // at its end, as a movie stops there
    }
  }
  if (m_graph->frameSerial() != m_paintedSerial) {
    // No background erase is asked for, because the window's WM_PAINT fills the whole client area
    // itself.
    if (m_fullScreenWindow) InvalidateRect(m_fullScreenWindow, nullptr, FALSE);
    else DoRefresh();
  }
}

// ---- full screen --------------------------------------------------------------------------

void CQuickTimeView::toggleFullScreen() {
  if (m_fullScreenWindow) {
    endFullScreen();
    return;
  }
  const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "CP_Window", "SlideShow", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr,
                                nullptr, nullptr, nullptr);
  if (!window) return;
  // The view pointer is stored before the procedure is swapped, since that procedure reads it for
  // every message.
  SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&fullScreenMovieWindowProc));
  m_fullScreenWindow = window;
  usrSetWindowFullScreen(window, TRUE);
  SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_SHOWWINDOW);
  ::SetFocus(window);
  InvalidateRect(window, nullptr, FALSE);
}

void CQuickTimeView::endFullScreen() {
  HWND window = m_fullScreenWindow;
  if (!window) return;
  m_fullScreenWindow = nullptr;  // before the destruction, which comes back here
  // With the pointer cleared, the WM_DESTROY sent by DestroyWindow finds no view, so the pause and
  // the return of the keys happen once, below.
  SetWindowLongPtrA(window, GWLP_USERDATA, 0);
  if (IsWindow(window)) DestroyWindow(window);
  pause();
  if (HWND own = GetPortWindow()) ::SetFocus(own);
  SetTargetSelf();  // the keys come back to the movie
  DoRefresh();
}

LRESULT CQuickTimeView::fullScreenMovieWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto* view = reinterpret_cast<CQuickTimeView*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
  switch (msg) {
    case WM_DESTROY:
      // Destroyed from outside too: the view lets go of it in order.
      if (view && view->m_fullScreenWindow == hwnd) {
        view->m_fullScreenWindow = nullptr;
        view->pause();
        view->SetTargetSelf();
        view->DoRefresh();
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint must run even without a view: they validate the window, and
      // Windows would otherwise keep sending WM_PAINT.
      HDC dc = BeginPaint(hwnd, &ps);
      RECT client{};
      GetClientRect(hwnd, &client);
      HBRUSH black = CreateSolidBrush(RGB(0, 0, 0));
      FillRect(dc, &client, black);
      DeleteObject(black);
      if (view) view->paintFrame(dc, client);  // stretched to the screen
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_ESCAPE) {
        // The window is destroyed inside this call, so hwnd must not be used afterwards and the
        // handler returns at once.
        if (view) view->endFullScreen();
        else DestroyWindow(hwnd);
        return 0;
      }
      if (view && wParam == VK_SPACE) {
        view->playState() == 2 ? view->pause() : view->play();
        return 0;
      }
      break;
    default:
      break;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// ---- commands and keys --------------------------------------------------------------------

long CQuickTimeView::DoMenuCommand(long command) {
  switch (command) {
    // These commands are claimed without doing anything, so they do not reach the base commander;
    // UpdateMenuStatus disables the same four.
    case 10: case 12: case 13: case 14: return 1;
    case kCmdFit: case kCmdFitWidth: case kCmdFitHeight: setFitMode(command); return 1;
    case kCmdFullScreen: toggleFullScreen(); return 1;
    case kCmdLoop: setLooping(!isLooping()); return 1;
    case kCmdZoomIn: zoomIn(); return 1;
    case kCmdZoomOut: zoomOut(); return 1;
    case kCmdActualSize: setZoom(1, 1); return 1;
    default: return CP_M_Commander::DoMenuCommand(command);
  }
}

void CQuickTimeView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  switch (command) {
    case 10: case 12: case 13: case 14: enabler->DisableItem(command); return;
    case kCmdFit: case kCmdFitWidth: case kCmdFitHeight: case kCmdFullScreen: case kCmdActualSize:
      enabler->EnableItem(command);
      return;
    case kCmdLoop:
      enabler->EnableItem(command);
      enabler->MarkItem(command, kCP_MarkCheck, isLooping() != 0);
      return;
    case kCmdZoomIn:
    case kCmdZoomOut: {
      const bool can = command == kCmdZoomIn ? mediaCanZoomIn(m_zoom) : mediaCanZoomOut(m_zoom);
      if (can) enabler->EnableItem(command);
      else enabler->DisableItem(command);
      broadcast(kMsgCommandsChanged);
      return;
    }
    default: CP_M_Commander::UpdateMenuStatus(command, enabler);
  }
}

bool CQuickTimeView::OnKeyDown(long key, CP_Event* event) {
  // Space may arrive with or without the character flag. Only the switch value is normalised; the
  // base class still gets the key as it came.
  switch (key == (kKeySpace | kCP_CharacterKey) ? kKeySpace : key) {
    case kKeySpace: playState() == 2 ? pause() : play(); return true;
    case kKeyLeft: step(-1); return true;
    case kKeyRight: step(1); return true;
    case kKeyUp:
    case kKeyDown:
      if (m_graph) {
        long v = 0;
        m_graph->getVolume(&v);
        // Up halves the attenuation, -4000 to -2000, and reaches 0 from -1. Down doubles it, -6000
        // stopping at -10000. The min with -1 matters at full volume, where doubling 0 would
        // change nothing.
        m_graph->putVolume(key == kKeyUp ? v / 2 : std::max(-10000L, 2 * std::min(-1L, v)));
        DoRefresh();
      }
      return true;
    default: return CP_M_Commander::OnKeyDown(key, event);
  }
}

// ---- the preview's movie view ---------------------------------------------------------------

CPreviewQuickTimeView::~CPreviewQuickTimeView() { m_access.release(); }

long CPreviewQuickTimeView::OpenQuickTimePreview(const PreviewRecordRef* ref, qcore::IAssetAccess* access, long /*loadOption*/) {
  if (ref) m_loadedRef = *ref;
  // The asset is kept even if opening fails below, so getStatusText can still name it.
  m_access = CInterfacePtr<qcore::IAssetAccess>(access);
  m_loaded = 1;
  disposeMovie();
  CInterfacePtr<qcore::IWinFileAssetAccess> file;
  WCHAR* p = nullptr;
  // Playing needs a path on disk, so an asset without file access is refused. The earlier movie is
  // already closed by then.
  if (!access || FAILED(m_access.queryInterface(qcore::IID_IWinFileAssetAccess, file)) || FAILED(file->GetFilePath(&p)))
    return 0;
  const std::string path = mediaTakeText(p);
  media::MediaInfo info;
  // The file is examined before any graph is built, and one found unplayable ends here with no
  // movie.
  if (!media::mdaDiscover(path, &info) || !info.playable) return 0;
  return setMovie(path);
}

void CPreviewQuickTimeView::getStatusText(CXString* out) const {
  *out = CXString();
  if (!m_access) return;
  WCHAR* n = nullptr;
  const std::string name = SUCCEEDED(m_access->GetName(&n)) ? mediaTakeText(n) : mediaTakeText(nullptr);
  *out = CXString::fromUTF8(name + " " + getZoomText().getUTF8());
}

void CPreviewQuickTimeView::HideSelf() {
  // The base class ends full screen and closes the movie before the asset is released; after that
  // getStatusText gives an empty text.
  CQuickTimeView::HideSelf();
  m_access.release();
}
