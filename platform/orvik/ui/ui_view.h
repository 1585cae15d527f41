#pragma once
// Views: panes with an image larger than their frame, scrolled inside it. A
// view's local coordinates are its image's, so scrolling moves every sub-pane.

#include <cstdint>

#include "platform/orvik/ui/ui_pane.h"

class CP_View : public CP_Pane {
 public:
  explicit CP_View(const CP_S_PaneInfo& info) : CP_Pane(info) {}
  CP_View(CP_Pane* superView, const CP_Rect& frame, long paneID = 0) : CP_Pane(superView, frame, paneID) {}

  void SetImageSize(long width, long height) { SetImageSizeLarge(width, height); }
  void SetImageSizeLarge(int64_t width, int64_t height);
  CP_Size GetImageSize() const { return {static_cast<long>(m_imageWidth), static_cast<long>(m_imageHeight)}; }
  int64_t GetImageWidthLarge() const { return m_imageWidth; }
  int64_t GetImageHeightLarge() const { return m_imageHeight; }

  // Scrolls so that image point (h, v) lies at the frame's top-left; kept
  // within the image.
  void ScrollViewTo(long h, long v, bool refresh = true) { ScrollViewToLong(h, v, refresh); }
  void ScrollViewToLong(int64_t h, int64_t v, bool refresh = true);
  void ScrollViewBy(long dh, long dv, bool refresh = true) { ScrollViewByLong(dh, dv, refresh); }
  virtual void ScrollViewByLong(int64_t dh, int64_t dv, bool refresh = true);
  CP_Point GetScrolledAmt() const { return {static_cast<long>(m_scrollH), static_cast<long>(m_scrollV)}; }
  // The image's part that the frame shows, in local coordinates.
  CP_Rect CalcLocalFrameRect() override;
  CP_Point GetPortOrigin() override;

  // After the view scrolled by (dh, dv).
  virtual void ScrollViewSelf(int64_t dh, int64_t dv) { (void)dh, (void)dv; }
  virtual void OnSuperviewScrolled(int64_t dh, int64_t dv) { (void)dh, (void)dv; }
  // The Alt key alone went down in the view's window; true = used.
  virtual bool OnAltKeyPressedWnd() { return false; }

  void ResizeFrameTo(long width, long height, bool refresh = true) override;

 private:
  int64_t m_imageWidth = 0;
  int64_t m_imageHeight = 0;
  int64_t m_scrollH = 0;
  int64_t m_scrollV = 0;
};

// Scroll-bar codes of DoHorizontalScroll_Win / DoVerticalScroll_Win (as WM_HSCROLL's).
class CP_Scroller : public CP_View {
 public:
  using CP_View::CP_View;
  void SetScrollingView(CP_View* view) { m_scrollingView = view; }
  CP_View* GetScrollingView() const { return m_scrollingView; }
  // A scroll-bar action (SB_LINEUP … SB_THUMBTRACK) on the scrolling view.
  void DoHorizontalScroll_Win(int code, long thumbPos);
  void DoVerticalScroll_Win(int code, long thumbPos);
  long GetLineStep() const { return m_lineStep; }
  void SetLineStep(long step) { m_lineStep = step > 0 ? step : 1; }

 private:
  long scrollTarget(int code, long thumbPos, long position, long page, long image) const;
  CP_View* m_scrollingView = nullptr;
  long m_lineStep = 16;
};
