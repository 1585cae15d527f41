#include "platform/orvik/widgets/wdg_splitter.h"

#include <algorithm>

#include "platform/orvik/widgets/wdg_mouse_tracker.h"

CUI_Splitter::CUI_Splitter(CP_Pane* superView, CP_Pane* first, CP_Pane* second, Orientation orientation,
                           long thickness, long paneID)
    : CP_Pane(superView, CP_Rect(), paneID), m_first(first), m_second(second), m_orientation(orientation),
      m_thickness(std::max(1L, thickness)) {
  SetBackgroundColor(CP_RGB_GRAY_2_COLOR);
  SetFirstSize(GetFirstSize());
}

long CUI_Splitter::GetFirstSize() const {
  const CP_Rect& f = m_first->GetFrame();
  return m_orientation == kVertical ? f.Width() : f.Height();
}

long CUI_Splitter::available() const {
  const CP_Rect& a = m_first->GetFrame();
  const CP_Rect& b = m_second->GetFrame();
  return m_orientation == kVertical ? b.right - a.left - m_thickness : b.bottom - a.top - m_thickness;
}

void CUI_Splitter::SetFirstSize(long size) {
  const long total = available();
  size = std::max(m_minFirst, std::min(size, total - m_minSecond));
  size = std::clamp(size, 0L, std::max(0L, total));
  const CP_Rect a = m_first->GetFrame();
  const CP_Rect b = m_second->GetFrame();
  if (m_orientation == kVertical) {
    m_first->ResizeFrameTo(size, a.Height());
    const long barLeft = a.left + size;
    m_frame = CP_Rect(a.top, barLeft, a.bottom, barLeft + m_thickness);
    m_second->MoveBy(barLeft + m_thickness - b.left, 0);
    m_second->ResizeFrameTo(b.right - (barLeft + m_thickness), b.Height());
  } else {
    m_first->ResizeFrameTo(a.Width(), size);
    const long barTop = a.top + size;
    m_frame = CP_Rect(barTop, a.left, barTop + m_thickness, a.right);
    m_second->MoveBy(0, barTop + m_thickness - b.top);
    m_second->ResizeFrameTo(b.Width(), b.bottom - (barTop + m_thickness));
  }
  if (GetSuperView()) GetSuperView()->DoRefresh();
}

void CUI_Splitter::OnSuperviewSizeChange(long dh, long dv, bool refresh) {
  // The panes' own bindings move them; the bar keeps to the first pane's edge.
  (void)dh, (void)dv, (void)refresh;
  const CP_Rect a = m_first->GetFrame();
  if (m_orientation == kVertical) m_frame = CP_Rect(a.top, a.right, a.bottom, a.right + m_thickness);
  else m_frame = CP_Rect(a.bottom, a.left, a.bottom + m_thickness, a.right);
}

void CUI_Splitter::OnDrawSelf() {
  if (CP_Canvas* canvas = GetCanvas()) canvas->FillRect(CalcLocalFrameRect(), GetBackgroundColor());
}

void CUI_Splitter::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  (void)event;
  if (m_callbacks.dragStart && !m_callbacks.dragStart(*this)) return;
  const CP_Point start = PortToGlobal(LocalToPort(local));
  const long startSize = GetFirstSize();
  auto sizeAt = [&](const CP_Point& g) {
    long size = startSize + (m_orientation == kVertical ? g.h - start.h : g.v - start.v);
    if (m_callbacks.drag) size = m_callbacks.drag(*this, size);
    return size;
  };
  CP_FunctionTracker tracker([&](const CP_Point& g) { SetFirstSize(sizeAt(g)); },
                             [&](const CP_Point& g, bool cancelled) {
                               SetFirstSize(cancelled ? startSize : sizeAt(g));
                               if (!cancelled && m_callbacks.drop) m_callbacks.drop(*this, GetFirstSize());
                             });
  tracker.Track(start);
}
