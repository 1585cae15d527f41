#pragma once
// COrvikPreviewView: the view that shows the asset of one record and steps
// through the records of its catalog window's collection. A toolbar above,
// and below it one of three sub-views: the DirectShow (audio and video) view,
// the QuickTime movie view and the still-image scroller, tried in that order
// for each record. Navigation asks for a record; the load runs at the next
// idle time. Record commands act on the shown record alone.
//
// The two movie sub-views live in their own files; a program that has them
// registers a maker for each (setSubViewMaker). Without a maker the slot
// stays null and the still image shows every asset.

#include <functional>

#include "application/preview/pixmap_view.h"
#include "application/preview/preview_owner.h"
#include "platform/orvik/ui/ui_broadcast.h"
#include "platform/orvik/ui/ui_commander.h"
#include "platform/orvik/ui/ui_idler.h"
#include "platform/orvik/ui/ui_view.h"
#include "platform/qcore/audio_field.h"
#include "platform/qcore/record_interfaces.h"

class CUI_Toolbar;
class CUI_Menu;

// A movie sub-view (DirectShow or QuickTime) as the container drives it.
class CPreviewSubView {
 public:
  virtual ~CPreviewSubView() = default;
  // The pane the sub-view draws in (a sub-pane of the container).
  virtual CP_View* pane() = 0;
  // The broadcaster the container listens to, or null.
  virtual CP_M_Broadcaster* broadcaster() { return nullptr; }
  // Its own set-up after construction; false leaves it out.
  virtual bool createControls() = 0;
  // Shows the record's asset; false when the sub-view does not take it.
  virtual bool openPreview(const PreviewRecordRef& record, qcore::IAssetAccess* access) = 0;
  virtual CXString getStatusText() = 0;
  virtual CP_Size getPreferredSize() = 0;
  virtual void fitToWindow(long flag) = 0;
  virtual CP_M_Commander* commander() = 0;
};

class COrvikPreviewView : public CP_View, public CP_M_Commander, public CP_M_Listener, public CP_M_Broadcaster,
                          public CP_M_Idler {
 public:
  enum SubViewKind { kDirectShow = 0, kQuickTime = 1 };
  // Makes a sub-view in `container`'s pane `frame`; null when it cannot.
  using SubViewMaker = std::function<CPreviewSubView*(COrvikPreviewView* container, CPreviewOwner* owner,
                                                      const CP_Rect& frame)>;
  static void setSubViewMaker(SubViewKind kind, SubViewMaker maker);

  COrvikPreviewView(CP_Pane* superView, CP_M_Commander* superCommander, const CP_Rect& frame);
  ~COrvikPreviewView() override;

  // Builds the toolbar, the sub-views and the context menus; false when the
  // set-up failed. `inWindow`: the container is a preview window's whole content.
  bool createToolbar(CPreviewOwner* owner, bool inWindow = false);

  // Shows a record (null: the one loaded last); null tag or access are looked
  // up. True when a sub-view shows the asset.
  bool loadAsset(const PreviewRecordRef* record, qcore::IAssetTag* tag, qcore::IAssetAccess* access, long changed);
  // 307 first, 308 previous, 309 next, 310 last, -1 the current record again;
  // the load runs at the next idle time.
  void moveTo(long command, long wrap);
  void OnIdleSelf(CP_Event* event) override;

  CXString getStatusText();
  CP_Size getPreferredSize();
  void fitToWindow(long flag);
  // Plays the shown record's sound field (the Sound field, else the first
  // sound field of its layout) when the preference asks for it.
  void playFirstAudioField();
  void stopAudio();
  bool audioPlaying() const { return m_audioPlaying; }
  CAudioField& audioField() { return m_audio; }
  void beginFullScreen();
  void endFullScreen();
  // Draws the still image into the full-screen window (`region` in its
  // client coordinates).
  void drawFullScreen(const CP_Region& region);
  CP_RGBColor getBackgroundColor();
  // The active sub-view becomes the command target.
  void becomeTarget();

  long getPosition() const { return m_position; }
  bool inWindow() const { return m_inWindow; }
  bool loadPending() const { return m_loadPending != 0; }
  const PreviewRecordRef& loadedRef() const { return m_loadedRef; }
  CPreviewPixmapScrollView* getStillImageScroller() const { return m_stillImageScroller; }
  CPreviewPixmapView* getPixmapView() const {
    return m_stillImageScroller ? m_stillImageScroller->getPixmapView() : nullptr;
  }
  CPreviewSubView* getDirectShowView() const { return m_directShowView; }
  CPreviewSubView* getQuickTimeView() const { return m_quickTimeView; }
  bool stillImageActive() const { return m_activeView == m_stillImageScroller && m_stillImageScroller; }
  CUI_Toolbar* getToolbar() const { return m_toolbar; }
  CUI_Menu* getContextMenu() const { return m_contextMenu; }
  CUI_Menu* getFullScreenContextMenu() const { return m_fullScreenContextMenu; }

  long DoMenuCommand(long command) override;
  void UpdateMenuStatus(long command, CP_M_MenuEnabler* enabler) override;
  bool OnKeyDown(long key, CP_Event* event) override;
  void ListenForMessage(const CP_Message& message) override;
  void Show() override;
  void HideSelf() override;
  void OnDrawSelf() override;
  long DoContextMenu(const CP_Point& globalPoint) override;

 private:
  CUI_Menu* loadContextMenu(const char* name);
  // The still-image view while it is shown (or in full screen), else null.
  CPreviewPixmapView* stillImageTarget() const;
  bool recordName(qcore::IAssetTag* tag, CXString& out);
  // With several versions the user picks one in the version dialog, else
  // the only one is taken; false (reported) when none is, or it cannot be
  // selected. An access without versions is used as it is.
  bool chooseVersion(qcore::IAssetTag* tag, qcore::IAssetAccess* access);
  long recordCommand(long command);
  void hideSubViews();
  void showOnly(CP_Pane* view);

  CPreviewOwner* m_owner = nullptr;
  CInterfacePtr<qcore::IAssetTagSuperCollection> m_collection;
  CPreviewSubView* m_quickTimeView = nullptr;
  CPreviewSubView* m_directShowView = nullptr;
  long m_position = 0;
  long m_tooltipsPending = 1;
  CInterfacePtr<qcore::IAssetTag> m_requestedTag;
  PreviewRecordRef m_requestedRef;
  long m_loadPending = 0;
  CUI_Toolbar* m_toolbar = nullptr;
  PreviewRecordRef m_loadedRef;
  CP_Pane* m_activeView = nullptr;
  CP_Pane* m_savedActiveView = nullptr;
  CPreviewPixmapScrollView* m_stillImageScroller = nullptr;
  CUI_Menu* m_contextMenu = nullptr;
  CUI_Menu* m_fullScreenContextMenu = nullptr;
  bool m_inWindow = false;
  bool m_fullScreen = false;
  CAudioField m_audio;
  bool m_audioLoaded = false;
  bool m_audioPlaying = false;
};
