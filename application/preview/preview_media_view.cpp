/*
 * Plays an audio or video asset inside a preview pane through a media graph and keeps a play
 * button, a stop button and a position slider in step with it. An open builds the graph, reads
 * picture size and duration, then enables the controls. Buttons, keys and slider messages all end
 * in play, pause, stop or seek, which act on the graph first and then update the play state: 0
 * stopped, 1 paused, 2 running. Idling runs only during playback; it moves the slider, asks for
 * repaints and notices the end of the media.
 */
#include "application/preview/preview_media_view.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "application/preview/media_paint.h"
#include "application/preview/media_zoom.h"
#include "platform/media/media_check_bytes.h"
#include "platform/media/media_engine.h"
#include "platform/orvik/registry_access.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ustring.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/qcore/utf16.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/user/system_metrics.h"

using qcore::IAssetAccess;
using qcore::IWinFileAssetAccess;
using qcore::IID_IWinFileAssetAccess;

namespace {

// The slider drag shared by all media views, and the state it began in.
bool g_dragging = false;
// Holds an m_playState value and means something only while g_dragging is true; seek writes it at
// the start of a drag and reads it at the end.
long g_stateBeforeDrag = 0;

constexpr long kPicturePlay = 502, kPicturePlayOff = 504, kPicturePause = 528, kPicturePauseOff = 529;
constexpr long kPictureStop = 501, kPictureStopOff = 505;

CP_RGBColor buttonFace() {
  const DWORD c = GetSysColor(COLOR_BTNFACE);
  // GetSysColor packs red in the lowest byte, then green, then blue. Multiplying by 257 spreads 8
  // bits over 16, so 0xF0 becomes 0xF0F0 and 0xFF becomes 0xFFFF.
  auto ch = [](DWORD v) { return static_cast<uint16_t>((v & 0xFF) * 257); };
  return CP_RGBColor(ch(c), ch(c >> 8), ch(c >> 16));
}

}  // namespace

// The position slider: tells its listeners when a drag ends, with a last
// message while it no longer tracks.
class CMediaPositionSlider : public CP_Slider {
 public:
  using CP_Slider::CP_Slider;
  bool tracking() const { return m_tracking; }
  // Messages sent from inside the base class call see tracking() true, so the listener treats them
  // as parts of a drag. The flag must be cleared before the last broadcast, or seek would never
  // get its end of drag and playback would stay paused.
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override {
    if (!IsEnabled()) return;
    m_tracking = true;
    CP_Slider::HandleClickSelf(local, event);
    m_tracking = false;
    BroadcastMessage(kCP_MsgKindSlider, GetValue(), this);
  }

 private:
  bool m_tracking = false;
};

CPreviewDirectShowView::CPreviewDirectShowView(CP_Pane* parent, CP_M_Commander* super, const CP_S_PaneInfo& info)
    : CP_View(parent, CP_Rect(CP_Point{info.left, info.top}, CP_Size{info.width, info.height}), info.paneID),
      CP_M_Commander(super) {
  SetBindings(info.bindings);
  initPreviewPreferencesRec(&m_prefs);
  if (parent && parent->HasBackgroundColor()) SetBackgroundColor(parent->GetBackgroundColor());
}

// Goes through releaseGraph so that idling is stopped as well as the graph destroyed.
CPreviewDirectShowView::~CPreviewDirectShowView() { releaseGraph(); }

long CPreviewDirectShowView::createControls() {
  m_playButton = new CP_PictureButton(this, CP_Rect(2, 0, 26, 24), kPicturePlay);
  m_playButton->SetTitle(CXString::fromUTF8(">"));
  m_stopButton = new CP_PictureButton(this, CP_Rect(2, 24, 26, 48), kPictureStop);
  m_stopButton->SetTitle(CXString::fromUTF8("[]"));
  // The slider starts at 48, right of the two buttons, so a minimum of 49 keeps its rectangle at
  // least one pixel wide in a very narrow frame.
  const long width = std::max(49L, GetFrameSize().width);
  m_slider = new CMediaPositionSlider(this, CP_Rect(0, 48, kStripHeight, width), 0, kSliderRange);
  m_slider->SetBackgroundColor(buttonFace());
  m_slider->SetBindings(true, true, false, true);
  for (CP_Control* c : {static_cast<CP_Control*>(m_playButton), static_cast<CP_Control*>(m_stopButton),
                        static_cast<CP_Control*>(m_slider)})
    c->AddListener(this);
  // Nothing can be stopped or positioned before an open has succeeded; updateControls enables both
  // when the state and the duration allow it.
  m_stopButton->Disable();
  m_slider->Disable();
  return 1;
}

void CPreviewDirectShowView::setPreviewPreferences(const tPreviewPreferencesRec& prefs, bool inPreviewWindow) {
  m_prefs = prefs;
  m_inPreviewWindow = inPreviewWindow;
}

bool CPreviewDirectShowView::isPlayable(qcore::IAssetAccess* access) {
  if (!access) return false;
  WCHAR* e = nullptr;
  std::string ext = SUCCEEDED(access->GetExtension(&e)) ? mediaTakeText(e) : mediaTakeText(nullptr);
  // The comparisons below are exact, so "JPG" must become "jpg" first. The cast to unsigned char
  // matters because tolower is undefined for negative values, which bytes above 127 can be.
  for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* still : {"bmp", "dib", "gif", "jfif", "jpe", "jpeg", "jpg", "tga"})
    if (ext == still) return false;
  // The extension comes from the asset: only a plain name can make a key path.
  const bool plainName = !ext.empty() && ext.find_first_of("\\/") == std::string::npos;
  // The extension has no dot of its own, so "mp3" looks up "Media Type\Extensions\.mp3". A hit
  // here spares opening the data; an unregistered or empty extension falls through to the check
  // bytes.
  if (plainName && CRegistry::keyExists(HKEY_CLASSES_ROOT, ("Media Type\\Extensions\\." + ext).c_str())) return true;
  CInterfacePtr<IDataStream> stream;
  if (FAILED(access->OpenDataStream(0, stream.put())) || !stream) return false;
  return media::MatchMediaTypeCheckBytes(stream.get());
}

// Each step runs only if the ones before it succeeded, with ok carrying the result. A failed open
// drops the graph and sizes but keeps the record and the access, so getRecordRef still returns 1
// and getStatusText can still name the asset.
long CPreviewDirectShowView::OpenDirectShowPreview(const PreviewRecordRef* ref, IAssetAccess* access) {
  releaseGraph();
  if (ref) m_ref = *ref;
  m_access = CInterfacePtr<IAssetAccess>(access);
  m_opened = 1;
  bool ok = media::mdaStartEngine() && isPlayable(access);
  std::string path;
  if (ok) {
    CInterfacePtr<IWinFileAssetAccess> file;
    WCHAR* p = nullptr;
    ok = SUCCEEDED(m_access.queryInterface(IID_IWinFileAssetAccess, file)) && SUCCEEDED(file->GetFilePath(&p));
    path = mediaTakeText(p);
    if (ok) {
      m_graph = std::make_unique<media::CMediaGraph>();
      ok = m_graph->renderFile(path);
    }
  }
  if (ok) {
    // Without a video size the asset counts as sound only: both sizes become 0 and videoRect stays
    // empty.
    if (!m_graph->getVideoSize(&m_videoWidth, &m_videoHeight)) m_videoWidth = m_videoHeight = 0;
    if (m_videoWidth > 0) {
      // The zoom survives from the previous asset and is applied to the new picture size. Outside
      // a preview window the size mode then replaces it.
      setZoom(m_zoomNumerator, m_zoomDenominator);
      if (!m_inPreviewWindow) applySizeMode(nullptr);
    }
    ok = m_graph->getDuration(&m_duration);
  }
  if (!ok) {
    m_duration = 0;
    m_graph.reset();
    m_videoWidth = m_videoHeight = 0;
    return 0;
  }
  // Serials painted from the previous graph say nothing about this one, so the count starts over
  // before the first repaint.
  m_paintedSerial = 0;
  updateControls(m_graph->getState());
  broadcast(kPreviewMsgContentChanged);
  DoRefresh();
  return 1;
}

// Leaves the record, the zoom and the look of the controls alone; a successful open refreshes the
// controls through updateControls.
void CPreviewDirectShowView::releaseGraph() {
  m_access.release();
  m_graph.reset();
  m_videoWidth = m_videoHeight = 0;
  m_duration = 0;
  m_playState = 0;
  StopIdling();
}

long CPreviewDirectShowView::getRecordRef(PreviewRecordRef* out) const {
  if (out) *out = m_ref;
  return m_opened;
}

long CPreviewDirectShowView::volume() const {
  long v = 0;
  if (m_graph) m_graph->getVolume(&v);
  return v;
}

long CPreviewDirectShowView::sliderValue() const { return m_slider ? m_slider->GetValue() : 0; }

// ---- play state --------------------------------------------------------------------------

void CPreviewDirectShowView::updateControls(long state) {
  // The state is recorded even before the controls exist. The play button then stands for all
  // three, since createControls makes them together.
  m_playState = state;
  if (!m_playButton) return;
  if (!m_graph) {
    m_playButton->Disable();
  } else {
    m_playButton->Enable();
    // The button shows what a click will do, so state 2 gets the pause pictures, while 0 and 1 get
    // the play pictures.
    const bool running = state == 2;
    m_playButton->SetPictureID(running ? kPicturePause : kPicturePlay);
    m_playButton->SetPictureID_On(running ? kPicturePauseOff : kPicturePlayOff);
    m_playButton->SetTitle(CXString::fromUTF8(running ? "||" : ">"));
  }
  if (m_graph && state != 0) m_stopButton->Enable(); else m_stopButton->Disable();
  if (m_duration > 0) m_slider->Enable(); else m_slider->Disable();
}

void CPreviewDirectShowView::play() {
  // When the graph refuses, the recorded state and the idling stay as they were; pause and stop
  // follow the same rule.
  if (!m_graph || !m_graph->run()) return;
  StartIdling();
  updateControls(2);
}

void CPreviewDirectShowView::pause() {
  if (!m_graph || !m_graph->pause()) return;
  StopIdling();
  updateControls(1);
}

void CPreviewDirectShowView::stop() {
  if (!m_graph || !m_graph->stop()) return;
  StopIdling();
  updateControls(0);
  setSliderQuietly(0);
  // Idling has just ended, so no idle call would bring up the picture at the start position; the
  // repaint is asked for here.
  DoRefresh();
}

void CPreviewDirectShowView::setSliderQuietly(long value) {
  if (!m_slider) return;
  // ListenForMessage drops slider messages while this flag is set. Without it, following the
  // playback position would be taken for a user's move and cause a seek.
  m_quietSlider = true;
  m_slider->SetValue(value);
  m_quietSlider = false;
}

void CPreviewDirectShowView::updatePosition() {
  if (!m_graph || m_duration <= 0) return;
  long long current = 0;
  if (m_graph->pollEvents()) {
    stop();  // the end of the media: back to its start
    return;
  }
  if (!m_graph->getCurrentPosition(&current)) return;
  if (current >= m_duration) {
    stop();
    return;
  }
  // Scales the position to the slider's range, multiplying first to keep precision: 30 s of 120 s
  // is 300,000,000 * 10000 / 1,200,000,000 = 2500.
  const long value = static_cast<long>(current * kSliderRange / m_duration);
  if (m_slider && value != m_slider->GetValue()) setSliderQuietly(value);
}

void CPreviewDirectShowView::seek(bool absolute, long value, bool endOfDrag) {
  if (!m_graph || m_duration <= 0) return;
  // The first move of a drag remembers the play state and pauses. Pausing also ends idling, so
  // updatePosition can't pull the slider away from the pointer. Keys pass endOfDrag as true with
  // no drag running, and so move the position without touching the play state.
  if (!g_dragging && !endOfDrag) {
    g_dragging = true;
    g_stateBeforeDrag = m_playState;
    if (m_playState != 1) pause();
  }
  // A relative value counts in slider steps: -50 from 5000 gives 4950, and -500 from 200 is held
  // at 0.
  const long target = std::clamp(absolute ? value : sliderValue() + value, 0L, kSliderRange);
  m_graph->setPositions(static_cast<long long>(target) * m_duration / kSliderRange);
  setSliderQuietly(target);
  DoRefresh();
  if (g_dragging && endOfDrag) {
    g_dragging = false;
    // Only a running state is resumed; a drag begun while stopped ends paused at the new position.
    if (g_stateBeforeDrag == 2) play();
    else pause();
  }
}

void CPreviewDirectShowView::changeVolume(bool up) {
  if (!m_graph) return;
  long v = 0;
  m_graph->getVolume(&v);
  // Volume runs from -10000 up to 0, the loudest. Up halves the distance, so -1000 becomes -500
  // and -1 becomes 0; down doubles it, so -6000 stops at -10000. The -1 is needed because doubling
  // 0 would never leave it.
  v = up ? v / 2 : std::max(-10000L, 2 * std::min(-1L, v));
  m_graph->putVolume(v);
}

// ---- zoom ---------------------------------------------------------------------------------

void CPreviewDirectShowView::setZoom(unsigned long numerator, unsigned long denominator) {
  if (denominator == 0) denominator = 1;
  m_zoomNumerator = numerator;
  m_zoomDenominator = denominator;
  // Multiplying before dividing keeps odd sizes closer: 641 at 3/2 gives 961, where dividing first
  // would give 960.
  const unsigned long w = static_cast<unsigned long>(m_videoWidth) * numerator / denominator;
  const unsigned long h = static_cast<unsigned long>(m_videoHeight) * numerator / denominator;
  SetImageSizeLarge(w, h);
  DoRefresh();
  broadcast(kPreviewMsgContentChanged);
}

void CPreviewDirectShowView::zoomIn() {
  const MediaZoom z = mediaZoomIn({m_zoomNumerator, m_zoomDenominator});
  if (z.numerator != m_zoomNumerator || z.denominator != m_zoomDenominator) setZoom(z.numerator, z.denominator);
}

void CPreviewDirectShowView::zoomOut() {
  const MediaZoom z = mediaZoomOut({m_zoomNumerator, m_zoomDenominator}, true);
  setZoom(z.numerator, z.denominator);
}

CXString CPreviewDirectShowView::getZoomText() const {
  return CXString::fromUTF8(mediaZoomText({m_zoomNumerator, m_zoomDenominator}));
}

void CPreviewDirectShowView::applySizeMode(const tPreviewPreferencesRec* prefs) {
  const CP_Size frame = GetFrameSize();
  // The strip's height is taken off because the picture has only the space below it, and a frame
  // shorter than the strip counts as height 0.
  const MediaZoom z = mediaSizeModeZoom((prefs ? prefs : &m_prefs)->words, static_cast<unsigned long>(std::max(0L, frame.width)),
                                        static_cast<unsigned long>(std::max(0L, frame.height - kStripHeight)),
                                        static_cast<unsigned long>(m_videoWidth), static_cast<unsigned long>(m_videoHeight), true);
  setZoom(z.numerator, z.denominator);
}

void CPreviewDirectShowView::fitCommand(long command) {
  // The choice is kept in m_prefs, so later calls without preferences follow it until
  // setPreviewPreferences replaces the record.
  mediaSetFitWords(m_prefs.words, command);
  applySizeMode(&m_prefs);
}

void CPreviewDirectShowView::getPreferredSize(CP_Size* out) const {
  const CP_Size image = GetImageSize();
  *out = CP_Size{image.width, image.height + kStripHeight};
}

void CPreviewDirectShowView::getStatusText(CXString* out) const {
  *out = CXString();
  if (!m_access) return;
  WCHAR* n = nullptr;
  std::string s = SUCCEEDED(m_access->GetName(&n)) ? mediaTakeText(n) : mediaTakeText(nullptr);
  if (m_duration > 0) {
    // Durations count 100-nanosecond units; adding half a second rounds to the nearest second. For
    // 125.6 s, 1,256,000,000 gives 126, shown as (2:06).
    const long long seconds = (m_duration + 5'000'000) / 10'000'000;
    char buf[32];
    std::snprintf(buf, sizeof buf, " (%d:%02d)", static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    s += buf;
  }
  s += " " + getZoomText().getUTF8();
  *out = CXString::fromUTF8(s);
}

// ---- drawing ------------------------------------------------------------------------------

CP_Rect CPreviewDirectShowView::videoRect() const {
  if (m_videoWidth <= 0) return {};
  const CP_Size frame = GetFrameSize();
  const CP_Size image = GetImageSize();
  // Centres the picture in the space below the strip: 320 by 240 in a frame of 400 by 328 gets
  // left 40 and top 28 + 30 = 58.
  const long left = (frame.width - image.width) / 2;
  const long top = kStripHeight + (frame.height - kStripHeight - image.height) / 2;
  return CP_Rect(CP_Point{left, top}, image);
}

void CPreviewDirectShowView::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect frame(CP_Point{0, 0}, GetFrameSize());
  canvas->FillRect(CP_Rect(0, 0, kStripHeight, 32000), buttonFace());
  const CP_Rect video = videoRect();
  const CP_RGBColor background = HasBackgroundColor() ? GetBackgroundColor() : CP_RGBColor(0, 0, 0);
  // Around the video rectangle: the background.
  const CP_Rect below(kStripHeight, 0, std::max(frame.bottom, kStripHeight), frame.right);
  if (video.right <= video.left) {
    canvas->FillRect(below, background);
    return;
  }
  // Four bands surround the picture instead of one fill beneath it, so a repaint doesn't wipe the
  // picture before drawing the next; the area itself is filled only when no frame could be
  // painted.
  canvas->FillRect(CP_Rect(below.top, below.left, video.top, below.right), background);
  canvas->FillRect(CP_Rect(video.bottom, below.left, below.bottom, below.right), background);
  canvas->FillRect(CP_Rect(video.top, below.left, video.bottom, video.left), background);
  canvas->FillRect(CP_Rect(video.top, video.right, video.bottom, below.right), background);
  if (!m_graph || !mediaPaintFrame(canvas->GetDC(), *m_graph, video.ToRECT(), &m_paintedSerial)) canvas->FillRect(video, background);
}

void CPreviewDirectShowView::ShowSelf() {
  if (m_slider) m_slider->ResizeFrameTo(m_slider->GetFrameSize().width, kStripHeight);
  updateControls(m_playState);
}

// The graph keeps its position, so play can resume later, but getStatusText returns an empty text
// until another open supplies an access.
void CPreviewDirectShowView::HideSelf() {
  // Hidden, the view neither holds the asset nor goes on playing.
  m_access.release();
  if (m_playState == 2) pause();
}

void CPreviewDirectShowView::OnIdleSelf(CP_Event* /*event*/) {
  updateControls(m_playState);
  updatePosition();
  if (m_graph && m_graph->frameSerial() != m_paintedSerial) {
    const CP_Rect v = videoRect();
    // The rectangle is in local coordinates and must be moved to port coordinates before it is
    // invalidated.
    if (v.right > v.left) InvalPortRect(CP_Rect(LocalToPort(v.TopLeft()), v.Size()));
  }
}

// ---- commands, keys, messages ---------------------------------------------------------------

long CPreviewDirectShowView::DoMenuCommand(long command) {
  switch (command) {
    // Taken without effect, so they don't travel on to the next commander; UpdateMenuStatus
    // disables the same four.
    case 10: case 12: case 13: case 14: return 1;
    case 71: case 344: case 345: fitCommand(command); return 1;
    case 297: return 1;  // a preview window takes it before the view; elsewhere there is nothing to do
    case 316: zoomIn(); return 1;
    case 317: zoomOut(); return 1;
    case 342: setZoom(1, 1); return 1;
    default: return CP_M_Commander::DoMenuCommand(command);
  }
}

void CPreviewDirectShowView::UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) {
  switch (command) {
    case 10: case 12: case 13: case 14: enabler->DisableItem(command); return;
    case 71: case 297: case 316: case 317: case 342: case 344: case 345:
      enabler->EnableItem(command);
      broadcast(kPreviewMsgCommandsChanged);
      return;
    default: CP_M_Commander::UpdateMenuStatus(command, enabler);
  }
}

bool CPreviewDirectShowView::OnKeyDown(long key, CP_Event* event) {
  // The space bar arrives as a typed character.
  switch (key == (kPreviewKeySpace | kCP_CharacterKey) ? kPreviewKeySpace : key) {
    case kPreviewKeySpace: m_playState != 2 ? play() : pause(); return true;
    case kPreviewKeyLeft: seek(false, -50, true); return true;
    case kPreviewKeyRight: seek(false, 50, true); return true;
    case kPreviewKeyUp: changeVolume(true); return true;
    case kPreviewKeyDown: changeVolume(false); return true;
    case kPreviewKeyHome: seek(true, 0, true); return true;
    // Pausing first ends idling; otherwise the next idle call would find the position at the
    // duration and stop, which jumps back to the start.
    case kPreviewKeyEnd: pause(); seek(true, kSliderRange, true); return true;
    case kPreviewKeyPageUp: seek(false, -500, true); return true;
    case kPreviewKeyPageDown: seek(false, 500, true); return true;
    default: return CP_M_Commander::OnKeyDown(key, event);
  }
}

void CPreviewDirectShowView::ListenForMessage(const CP_Message& message) {
  if (!message.sender) return;
  if (message.kind == kCP_MsgKindSlider && m_slider && message.sender == m_slider) {
    // The slider's value travels in message.code. A click without movement sends just the final
    // message, which seeks without starting a drag.
    if (!m_quietSlider) seek(true, message.code, !m_slider->tracking());
    return;
  }
  if (message.code != kCP_MsgClicked) return;
  if (m_playButton && message.sender == m_playButton) {
    m_playState == 2 ? pause() : play();
  } else if (m_stopButton && message.sender == m_stopButton) {
    stop();
  }
}
