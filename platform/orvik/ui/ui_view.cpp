#include "platform/orvik/ui/ui_view.h"

#include <algorithm>

#include "platform/win32/controls/control_messages.h"
#include "platform/win32/user/user.h"

void CP_View::SetImageSizeLarge(int64_t width, int64_t height) {
  m_imageWidth = std::max<int64_t>(0, width);
  m_imageHeight = std::max<int64_t>(0, height);
  ScrollViewToLong(m_scrollH, m_scrollV, true);  // keeps the position within the new image
}

void CP_View::ScrollViewToLong(int64_t h, int64_t v, bool refresh) {
  const int64_t maxH = std::max<int64_t>(0, m_imageWidth - m_frame.Width());
  const int64_t maxV = std::max<int64_t>(0, m_imageHeight - m_frame.Height());
  ScrollViewByLong(std::clamp<int64_t>(h, 0, maxH) - m_scrollH, std::clamp<int64_t>(v, 0, maxV) - m_scrollV, refresh);
}

void CP_View::ScrollViewByLong(int64_t dh, int64_t dv, bool refresh) {
  const int64_t maxH = std::max<int64_t>(0, m_imageWidth - m_frame.Width());
  const int64_t maxV = std::max<int64_t>(0, m_imageHeight - m_frame.Height());
  dh = std::clamp<int64_t>(m_scrollH + dh, 0, maxH) - m_scrollH;
  dv = std::clamp<int64_t>(m_scrollV + dv, 0, maxV) - m_scrollV;
  if (!dh && !dv) return;
  m_scrollH += dh;
  m_scrollV += dv;
  for (CP_Pane* sub : GetSubPanes()) {
    if (auto* view = dynamic_cast<CP_View*>(sub)) view->OnSuperviewScrolled(dh, dv);
    if (sub->GetPlatformWindow()) {
      const CP_Point p = LocalToPort(sub->GetLocation());
      MoveWindow(sub->GetPlatformWindow(), p.h, p.v, sub->GetFrame().Width(), sub->GetFrame().Height(), TRUE);
    }
  }
  ScrollViewSelf(dh, dv);
  if (refresh) DoRefresh();
}

CP_Rect CP_View::CalcLocalFrameRect() {
  return {static_cast<long>(m_scrollV), static_cast<long>(m_scrollH), static_cast<long>(m_scrollV) + m_frame.Height(),
          static_cast<long>(m_scrollH) + m_frame.Width()};
}

CP_Point CP_View::GetPortOrigin() {
  const CP_Point base = CP_Pane::GetPortOrigin();
  return {base.h - static_cast<long>(m_scrollH), base.v - static_cast<long>(m_scrollV)};
}

void CP_View::ResizeFrameTo(long width, long height, bool refresh) {
  CP_Pane::ResizeFrameTo(width, height, refresh);
  ScrollViewToLong(m_scrollH, m_scrollV, refresh);
}

long CP_Scroller::scrollTarget(int code, long thumbPos, long position, long page, long image) const {
  switch (code) {
    case SB_LINEUP: return position - m_lineStep;
    case SB_LINEDOWN: return position + m_lineStep;
    case SB_PAGEUP: return position - std::max(1L, page - m_lineStep);
    case SB_PAGEDOWN: return position + std::max(1L, page - m_lineStep);
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: return thumbPos;
    case SB_TOP: return 0;
    case SB_BOTTOM: return image;
    default: return position;
  }
}

void CP_Scroller::DoHorizontalScroll_Win(int code, long thumbPos) {
  if (!m_scrollingView) return;
  const CP_Point at = m_scrollingView->GetScrolledAmt();
  const long h = scrollTarget(code, thumbPos, at.h, m_scrollingView->GetFrame().Width(), m_scrollingView->GetImageSize().width);
  m_scrollingView->ScrollViewTo(h, at.v);
}

void CP_Scroller::DoVerticalScroll_Win(int code, long thumbPos) {
  if (!m_scrollingView) return;
  const CP_Point at = m_scrollingView->GetScrolledAmt();
  const long v = scrollTarget(code, thumbPos, at.v, m_scrollingView->GetFrame().Height(), m_scrollingView->GetImageSize().height);
  m_scrollingView->ScrollViewTo(at.h, v);
}
