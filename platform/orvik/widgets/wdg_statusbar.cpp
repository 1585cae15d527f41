#include "platform/orvik/widgets/wdg_statusbar.h"

#include <algorithm>

CUI_Statusbar::CUI_Statusbar(CP_Pane* superView, const CP_Rect& frame, long paneID)
    : CP_Pane(superView, frame, paneID) {
  SetBackgroundColor(CP_RGB_GRAY_1_COLOR);
}

void CUI_Statusbar::SetParts(const std::vector<long>& widths) {
  m_widths.clear();
  for (long w : widths) m_widths.push_back(std::max(0L, w));
  m_texts.resize(m_widths.size() + 1);
  DoRefresh();
}

void CUI_Statusbar::SetText(long part, const CXString& text) {
  if (part < 0 || part >= CountParts() || m_texts[part] == text) return;
  m_texts[part] = text;
  DoRefresh();
}

CXString CUI_Statusbar::GetText(long part) const { return part >= 0 && part < CountParts() ? m_texts[part] : CXString(); }

CP_Rect CUI_Statusbar::GetPartRect(long part) const {
  if (part < 0 || part >= CountParts()) return {};
  const CP_Size size = GetFrameSize();
  long left = 0;
  for (long i = 0; i < part; ++i) left += m_widths[i];
  const long right = part < static_cast<long>(m_widths.size()) ? left + m_widths[part] : size.width;
  return CP_Rect(0, std::min(left, size.width), size.height, std::min(std::max(left, right), size.width));
}

void CUI_Statusbar::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect all = CalcLocalFrameRect();
  canvas->FillRect(all, GetBackgroundColor());
  canvas->SetForegroundColor(CP_RGB_GRAY_4_COLOR);
  canvas->DrawLine({all.left, all.top}, {all.right, all.top});
  Use_SmallSystem_CP_Font(canvas);
  for (long p = 0; p < CountParts(); ++p) {
    CP_Rect r = GetPartRect(p);
    r.Offset(all.left, all.top);
    if (p + 1 < CountParts()) {
      canvas->SetForegroundColor(CP_RGB_GRAY_4_COLOR);
      canvas->DrawLine({r.right - 1, r.top + 3}, {r.right - 1, r.bottom - 3});
    }
    r.Inset(4, 1);
    canvas->SetForegroundColor(CP_RGB_BLACK);
    CP_ImgShape_Text::DrawTrunc(canvas, m_texts[p], r, kCP_AlignLeft, kCP_TextVCenter);
  }
}
