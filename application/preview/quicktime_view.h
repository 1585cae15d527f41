#pragma once
// CQuickTimeView: one movie file played on the media engine, with the view's
// own controller bar (16 pixels below the picture: play and pause, position,
// volume, step), the zoom steps, the fit modes, a loop and full screen as a
// top-level "SlideShow" window over the whole screen. The slide-show window
// shows its movie in it; CPreviewQuickTimeView plays a record's asset in a
// preview when the engine finds the asset playable.
//
// The full-screen window lives only while full screen is on: toggling off,
// Escape, the window's destruction from outside and the view's end all end it
// in order.

#include <memory>
#include <string>

#include "application/preview/media_zoom.h"
#include "application/preview/preview_record_ref.h"
#include "platform/media/media_graph.h"
#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/orvik/xstring.h"
#include "platform/qcore/asset_interfaces.h"
#include "platform/qcore/preferences.h"
#include "platform/win32/types.h"

class CQuickTimeView : public CP_View, public CP_M_Commander, public CP_M_Broadcaster, public CP_M_Idler {
 public:
  static constexpr long kBarHeight = 16;

  CQuickTimeView(CP_Pane* parent, CP_M_Commander* super, const CP_S_PaneInfo& info);
  ~CQuickTimeView() override;

  // 1 when the movie services are there; the owner calls it once.
  long attachPort();
  // Shows the movie of the file; 1 on success. An earlier movie goes first.
  long setMovie(const std::string& path);
  void disposeMovie();
  bool hasMovie() const { return m_graph != nullptr; }
  long isLooping() const { return m_looping; }
  void setLooping(long on) { m_looping = on ? 1 : 0; }
  void toggleFullScreen();
  HWND fullScreenWindow() const { return m_fullScreenWindow; }
  void setPreviewPreferences(const tPreviewPreferencesRec& prefs, bool inPreviewWindow);
  void setZoom(unsigned long numerator, unsigned long denominator);
  void zoomIn();
  void zoomOut();
  void setFitMode(long command);
  void applyPreviewSize(const tPreviewPreferencesRec* prefs);
  CXString getZoomText() const { return CXString::fromUTF8(mediaZoomText(m_zoom)); }
  MediaZoom zoom() const { return m_zoom; }
  long naturalWidth() const { return m_naturalWidth; }
  long naturalHeight() const { return m_naturalHeight; }
  // Play state as the media graph counts it (0 stopped, 1 paused, 2 running).
  long playState() const { return m_graph ? m_graph->getState() : 0; }
  void play();
  void pause();
  // The picture's and the bar's rectangles in local coordinates.
  CP_Rect movieRect() const;
  CP_Rect barRect() const;
  media::CMediaGraph* graph() { return m_graph.get(); }

  void ShowSelf() override;
  void HideSelf() override;
  void OnDrawSelf() override;
  void HandleClickSelf(const CP_Point& local, CP_Event* event) override;
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  void OnIdleSelf(CP_Event* event) override;

  // The full-screen window's procedure.
  static LRESULT fullScreenMovieWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

 private:
  void paintFrame(HDC dc, const RECT& target);
  void endFullScreen();
  void broadcast(long code) { BroadcastMessage(CP_Message{0, code, nullptr, this}); }
  void step(int direction);

  tPreviewPreferencesRec m_prefs{};
  bool m_inPreviewWindow = false;
  std::unique_ptr<media::CMediaGraph> m_graph;
  long m_naturalWidth = 0, m_naturalHeight = 0;
  MediaZoom m_zoom;
  long m_looping = 0;
  HWND m_fullScreenWindow = nullptr;
  unsigned long long m_paintedSerial = 0;
};

class CPreviewQuickTimeView : public CQuickTimeView {
 public:
  CPreviewQuickTimeView(CP_Pane* parent, CP_M_Commander* super, const CP_S_PaneInfo& info)
      : CQuickTimeView(parent, super, info) {}
  ~CPreviewQuickTimeView() override;
  // Opens the record's asset as a movie when the engine finds it playable; 1 on success.
  long OpenQuickTimePreview(const PreviewRecordRef* ref, qcore::IAssetAccess* access, long loadOption);
  void getStatusText(CXString* out) const;
  void HideSelf() override;

 private:
  CInterfacePtr<qcore::IAssetAccess> m_access;
  PreviewRecordRef m_loadedRef;
  long m_loaded = 0;
};
