#pragma once
// CPreviewDirectShowView: a record's audio or video asset played in a preview,
// on the media engine (platform/media). A controller strip 28 pixels high
// (play/pause, stop, position slider) sits above the video rectangle, in which
// the decoded pictures are painted, scaled by the zoom. The view decides itself
// whether it plays an asset: never the still-image extensions; otherwise when
// the engine registered the extension or the data matches one of its
// check-byte entries.
//
// Hiding the view releases the asset's access and pauses what plays; the graph
// stays until the next open or the view's end. The preview preferences are
// given by the host (setPreviewPreferences) before an open; a view in a
// preview window applies no size mode itself.

#include <cstdint>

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

class CP_PictureButton;
class CMediaPositionSlider;

// Messages the preview views broadcast to their host (kind 0).
enum : long { kPreviewMsgCommandsChanged = -101, kPreviewMsgContentChanged = -102 };

// Framework key codes the view takes.
enum : long {
  kPreviewKeySpace = 32, kPreviewKeyLeft = 193, kPreviewKeyRight = 194, kPreviewKeyUp = 195, kPreviewKeyDown = 196,
  kPreviewKeyHome = 197, kPreviewKeyEnd = 198, kPreviewKeyPageUp = 199, kPreviewKeyPageDown = 200
};

class CPreviewDirectShowView : public CP_View,
                               public CP_M_Commander,
                               public CP_M_Listener,
                               public CP_M_Broadcaster,
                               public CP_M_Idler {
 public:
  static constexpr long kStripHeight = 28;
  static constexpr long kSliderRange = 10000;
  CPreviewDirectShowView(CP_Pane* parent, CP_M_Commander* super, const CP_S_PaneInfo& info);
  ~CPreviewDirectShowView() override;

  // Builds the controller strip; always 1.
  long createControls();
  // Builds a graph for the asset, ready at its start; 1 when it plays here.
  long OpenDirectShowPreview(const PreviewRecordRef* ref, qcore::IAssetAccess* access);
  // Whether the view would play an asset of this extension and data (the
  // first half of the open's test, without building a graph).
  static bool isPlayable(qcore::IAssetAccess* access);

  // The host's preview preferences and whether the view sits in a preview window.
  void setPreviewPreferences(const tPreviewPreferencesRec& prefs, bool inPreviewWindow);
  long getRecordRef(PreviewRecordRef* out) const;
  void getStatusText(CXString* out) const;
  void getPreferredSize(CP_Size* out) const;
  void applySizeMode(const tPreviewPreferencesRec* prefs);
  CXString getZoomText() const;

  void play();
  void pause();
  void stop();
  void seek(bool absolute, long value, bool endOfDrag);
  void changeVolume(bool up);
  void zoomIn();
  void zoomOut();
  void setZoom(unsigned long numerator, unsigned long denominator);
  void fitCommand(long command);

  long playState() const { return m_playState; }
  long long duration() const { return m_duration; }
  long videoWidth() const { return m_videoWidth; }
  long videoHeight() const { return m_videoHeight; }
  unsigned long zoomNumerator() const { return m_zoomNumerator; }
  unsigned long zoomDenominator() const { return m_zoomDenominator; }
  long volume() const;
  long sliderValue() const;
  // The video rectangle in local coordinates (empty for sound only).
  CP_Rect videoRect() const;
  CP_PictureButton* playButton() const { return m_playButton; }
  CP_PictureButton* stopButton() const { return m_stopButton; }
  media::CMediaGraph* graph() { return m_graph.get(); }

  // Pane.
  void ShowSelf() override;
  void HideSelf() override;
  void OnDrawSelf() override;
  // Commander.
  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  // Listener and idler.
  void ListenForMessage(const CP_Message& message) override;
  void OnIdleSelf(CP_Event* event) override;

 private:
  void releaseGraph();
  void updateControls(long state);
  void updatePosition();
  void setSliderQuietly(long value);
  void broadcast(long code) { BroadcastMessage(CP_Message{0, code, nullptr, this}); }

  long m_opened = 0;
  PreviewRecordRef m_ref;
  tPreviewPreferencesRec m_prefs{};
  bool m_inPreviewWindow = false;
  CInterfacePtr<qcore::IAssetAccess> m_access;
  CP_PictureButton* m_playButton = nullptr;
  CP_PictureButton* m_stopButton = nullptr;
  CMediaPositionSlider* m_slider = nullptr;
  std::unique_ptr<media::CMediaGraph> m_graph;
  long m_playState = 0;
  long long m_duration = 0;
  long m_videoWidth = 0, m_videoHeight = 0;
  unsigned long m_zoomNumerator = 1, m_zoomDenominator = 1;
  unsigned long long m_paintedSerial = 0;
  bool m_quietSlider = false;
};
