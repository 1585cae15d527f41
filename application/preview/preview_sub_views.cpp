// The container's two movie sub-views. Each wrapper makes its view in the
// container's sub-view frame, gives it the preview preferences of the place
// it sits in (a preview window or the pane) and answers the container's
// questions from the view. The view broadcasts its own command and content
// changes; the container listens to it and passes them on.

#include "application/preview/preview_sub_views.h"

#include <new>

#include "application/preview/preview_media_view.h"
#include "application/preview/preview_view.h"
#include "application/preview/quicktime_view.h"
#include "platform/qcore/preferences.h"
#include "platform/qcore/session.h"

namespace {

CP_S_PaneInfo paneInfo(COrvikPreviewView* container, const CP_Rect& frame) {
  CP_S_PaneInfo info;
  info.left = frame.left;
  info.top = frame.top;
  info.width = frame.right - frame.left;
  info.height = frame.bottom - frame.top;
  info.visible = false;
  info.superView = container;
  return info;
}

// The preview preferences of the owner's session, for a preview window or the pane.
tPreviewPreferencesRec previewPreferences(CPreviewOwner* owner, bool inWindow) {
  tPreviewPreferencesRec prefs;
  initPreviewPreferencesRec(&prefs);
  CQuorvelSession* session = owner ? owner->previewSession() : nullptr;
  if (CApplicationPreferences* app = session ? session->getPreferences()->getApplicationPreferences() : nullptr)
    app->getPreviewViewPreferences(&prefs, inWindow ? 1 : 0);
  return prefs;
}

// Owns nothing but its flag: the view is a sub-pane of the container and goes
// with it, unless its set-up failed, when the wrapper takes it away.
template <class View>
class CMovieSubView : public CPreviewSubView {
 public:
  CMovieSubView(COrvikPreviewView* container, CPreviewOwner* owner, View* view)
      : m_container(container), m_owner(owner), m_view(view) {}
  ~CMovieSubView() override {
    if (!m_ready && m_view) m_container->DeleteSubPane(m_view);
  }
  CP_View* pane() override { return m_view; }
  CP_M_Broadcaster* broadcaster() override { return m_view; }
  CP_M_Commander* commander() override { return m_view; }

 protected:
  void givePreferences() {
    m_view->setPreviewPreferences(previewPreferences(m_owner, m_container->inWindow()), m_container->inWindow());
  }
  COrvikPreviewView* m_container;
  CPreviewOwner* m_owner;
  View* m_view;
  bool m_ready = false;
};

class CDirectShowSubView final : public CMovieSubView<CPreviewDirectShowView> {
 public:
  using CMovieSubView::CMovieSubView;
  bool createControls() override {
    m_ready = m_view->createControls() == 1;
    if (m_ready) givePreferences();
    return m_ready;
  }
  bool openPreview(const PreviewRecordRef& record, qcore::IAssetAccess* access) override {
    givePreferences();
    return m_view->OpenDirectShowPreview(&record, access) == 1;
  }
  CXString getStatusText() override {
    CXString text;
    m_view->getStatusText(&text);
    return text;
  }
  CP_Size getPreferredSize() override {
    CP_Size size;
    m_view->getPreferredSize(&size);
    return size;
  }
  void fitToWindow(long) override { m_view->applySizeMode(nullptr); }
};

class CQuickTimeSubView final : public CMovieSubView<CPreviewQuickTimeView> {
 public:
  using CMovieSubView::CMovieSubView;
  bool createControls() override {
    m_ready = m_view->attachPort() == 1;
    if (m_ready) givePreferences();
    return m_ready;
  }
  bool openPreview(const PreviewRecordRef& record, qcore::IAssetAccess* access) override {
    // The engine decodes still pictures too; those stay the still image's.
    if (!CPreviewDirectShowView::isPlayable(access)) return false;
    givePreferences();
    return m_view->OpenQuickTimePreview(&record, access, 0) == 1;
  }
  CXString getStatusText() override {
    CXString text;
    m_view->getStatusText(&text);
    return text;
  }
  CP_Size getPreferredSize() override {
    const CP_Size image = m_view->GetImageSize();
    return {image.width, image.height};
  }
  void fitToWindow(long) override { m_view->applyPreviewSize(nullptr); }
};

}  // namespace

void registerPreviewSubViews() {
  COrvikPreviewView::setSubViewMaker(COrvikPreviewView::kDirectShow,
                                     [](COrvikPreviewView* container, CPreviewOwner* owner, const CP_Rect& frame) -> CPreviewSubView* {
                                       auto* view = new (std::nothrow) CPreviewDirectShowView(container, container, paneInfo(container, frame));
                                       if (!view) return nullptr;
                                       auto* sub = new (std::nothrow) CDirectShowSubView(container, owner, view);
                                       if (!sub) container->DeleteSubPane(view);
                                       return sub;
                                     });
  COrvikPreviewView::setSubViewMaker(COrvikPreviewView::kQuickTime,
                                     [](COrvikPreviewView* container, CPreviewOwner* owner, const CP_Rect& frame) -> CPreviewSubView* {
                                       auto* view = new (std::nothrow) CPreviewQuickTimeView(container, container, paneInfo(container, frame));
                                       if (!view) return nullptr;
                                       auto* sub = new (std::nothrow) CQuickTimeSubView(container, owner, view);
                                       if (!sub) container->DeleteSubPane(view);
                                       return sub;
                                     });
}
