#include "platform/orvik/widgets/wdg_text_field.h"

#include <algorithm>

#include "platform/orvik/widgets/wdg_clipboard.h"

// ---- number checking ----

namespace {
// A whole number of at most 10 digits with an optional leading minus.
bool parseWhole(const CXString& text, int64_t& value) {
  const std::string s = text.getUTF8();
  const size_t first = !s.empty() && s[0] == '-' ? 1 : 0;
  if (s.size() == first || s.size() - first > 10) return false;
  value = 0;
  for (size_t i = first; i < s.size(); ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    value = value * 10 + (s[i] - '0');
  }
  if (first) value = -value;
  return true;
}
}  // namespace

bool CNumberChecker::Accept(const CXString& text, char16_t typed) {
  if (typed == u'-') return m_min < 0 && text.indexOf(u'-') == 0 && text.indexOf(u'-', 1) < 0;
  if (typed < u'0' || typed > u'9') return false;
  // Digits are taken while the number can still end within the range.
  int64_t value = 0;
  if (!parseWhole(text, value)) return false;
  return value >= 0 ? value <= m_max : value >= m_min;
}

bool CNumberChecker::Check(const CXString& text, long* out) const {
  int64_t value = 0;
  if (!parseWhole(text, value) || value < m_min || value > m_max) return false;
  if (out) *out = static_cast<long>(value);
  return true;
}

// ---- single line ----

CP_TextField_SingleLine::CP_TextField_SingleLine(CP_Pane* superView, const CP_Rect& frame,
                                                 CP_M_Commander* superCommander, long paneID, long maxLength)
    : CP_Control(superView, frame, paneID), CP_M_Commander(superCommander), m_maxLength(std::max(1L, maxLength)) {
  SetBackgroundColor(CP_RGB_WHITE);
}

void CP_TextField_SingleLine::SetText(const CXString& text) {
  CXString t = text;
  if (static_cast<long>(t.length()) > m_maxLength) t = CXString(text.getUChars(), static_cast<size_t>(m_maxLength));
  if (!isMultiLine()) {  // a single line keeps no line breaks
    std::u16string s(t.getUChars(), t.length());
    std::replace(s.begin(), s.end(), u'\n', u' ');
    std::replace(s.begin(), s.end(), u'\r', u' ');
    t = CXString(s.c_str(), s.size());
  }
  const bool changed = !(t == m_text);
  m_text = t;
  m_selStart = m_selEnd = static_cast<long>(m_text.length());
  DoRefresh();
  if (changed) BroadcastMessage(GetPaneID(), kTF_MsgTextChanged);
}

void CP_TextField_SingleLine::SetSelection(long start, long end) {
  const long n = static_cast<long>(m_text.length());
  m_selStart = std::clamp(std::min(start, end), 0L, n);
  m_selEnd = std::clamp(std::max(start, end), 0L, n);
  DoRefresh();
}

void CP_TextField_SingleLine::replaceSelection(const CXString& with) {
  std::u16string s(m_text.getUChars(), m_text.length());
  s.replace(static_cast<size_t>(m_selStart), static_cast<size_t>(m_selEnd - m_selStart), with.getUChars(), with.length());
  m_text = CXString(s.c_str(), s.size());
  m_selStart = m_selEnd = m_selStart + static_cast<long>(with.length());
  DoRefresh();
  BroadcastMessage(GetPaneID(), kTF_MsgTextChanged);
}

bool CP_TextField_SingleLine::AddCharacter(char16_t c) {
  if (m_readOnly || !IsEnabled()) return false;
  if ((c == u'\n' || c == u'\r') && !isMultiLine()) return false;
  const long after = static_cast<long>(m_text.length()) - (m_selEnd - m_selStart) + 1;
  if (after > m_maxLength || (m_typingLimit > 0 && after > m_typingLimit)) return false;
  if (m_filter) {
    std::u16string s(m_text.getUChars(), m_text.length());
    s.replace(static_cast<size_t>(m_selStart), static_cast<size_t>(m_selEnd - m_selStart), 1, c);
    if (!m_filter->Accept(CXString(s.c_str(), s.size()), c)) return false;
  }
  const char16_t one[2] = {c, 0};
  replaceSelection(CXString(one));
  return true;
}

void CP_TextField_SingleLine::OnClearCommand() {
  if (m_readOnly || m_selStart == m_selEnd) return;
  replaceSelection(CXString());
}

void CP_TextField_SingleLine::CopySelection() {
  if (m_selStart == m_selEnd) return;
  CP_Clipboard::SetText(CXString(m_text.getUChars() + m_selStart, static_cast<size_t>(m_selEnd - m_selStart)),
                        GetPortWindow());
}

void CP_TextField_SingleLine::CutSelection() {
  if (m_readOnly) return;
  CopySelection();
  OnClearCommand();
}

void CP_TextField_SingleLine::PasteText() {
  CXString pasted;
  if (m_readOnly || !CP_Clipboard::GetText(pasted)) return;
  // Typed one character at a time, so the filter and the limits hold.
  for (size_t i = 0; i < pasted.length(); ++i) {
    const char16_t c = pasted.getUChars()[i];
    if (c == u'\r') continue;
    if (c == u'\n' && !isMultiLine()) break;
    if (c < 32 && c != u'\n' && c != u'\t') continue;
    if (!AddCharacter(c)) break;
  }
}

void CP_TextField_SingleLine::SetFocus() { SetTargetSelf(); }

void CP_TextField_SingleLine::BeTargetSelf() {
  DoRefresh();
  BroadcastMessage(GetPaneID(), kCP_MsgFocusGained);
}

void CP_TextField_SingleLine::StopBeingTargetSelf() {
  DoRefresh();
  BroadcastMessage(GetPaneID(), kCP_MsgFocusLost);
}

bool CP_TextField_SingleLine::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  const bool shift = key & kCP_ShiftKey;
  const long n = static_cast<long>(m_text.length());
  if (key & kCP_CharacterKey) {
    if (key & kCP_ControlKey) {
      switch (code) {
        case 1: case 'a': case 'A': SelectAll(); return true;
        case 3: case 'c': case 'C': CopySelection(); return true;
        case 24: case 'x': case 'X': CutSelection(); return true;
        case 22: case 'v': case 'V': PasteText(); return true;
        default: break;
      }
      return CP_M_Commander::OnKeyDown(key, event);
    }
    if (code == 8) {  // backspace
      if (m_readOnly) return true;
      if (m_selStart == m_selEnd && m_selStart > 0) --m_selStart;
      OnClearCommand();
      return true;
    }
    if (code == 13 && !isMultiLine()) {
      BroadcastMessage(GetPaneID(), kTF_MsgReturn);
      return CP_M_Commander::OnKeyDown(key, event);
    }
    if (code == 9 || code == 27) return CP_M_Commander::OnKeyDown(key, event);
    if (code >= 32 || (code == 13 && isMultiLine())) AddCharacter(code == 13 ? u'\n' : static_cast<char16_t>(code));
    return true;
  }
  // Moves the caret; with Shift the selection grows from its fixed end.
  auto moveTo = [&](long pos) {
    pos = std::clamp(pos, 0L, n);
    if (shift) {
      const long fixed = m_selStart == m_selEnd || pos > m_selStart ? m_selStart : m_selEnd;
      SetSelection(fixed, pos);
    } else {
      SetSelection(pos, pos);
    }
  };
  switch (code) {
    case kCP_KeyLeft: moveTo((m_selStart == m_selEnd || shift ? m_selStart : m_selStart + 1) - 1); return true;
    case kCP_KeyRight: moveTo((m_selStart == m_selEnd || shift ? m_selEnd : m_selEnd - 1) + 1); return true;
    case kCP_KeyHome: moveTo(0); return true;
    case kCP_KeyEnd: moveTo(n); return true;
    case kCP_KeyDelete:
      if (m_readOnly) return true;
      if (m_selStart == m_selEnd && m_selEnd < n) ++m_selEnd;
      OnClearCommand();
      return true;
    default: return CP_M_Commander::OnKeyDown(key, event);
  }
}

void CP_TextField_SingleLine::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  (void)local, (void)event;
  if (!IsEnabled()) return;
  SetTargetSelf();
  SetSelection(static_cast<long>(m_text.length()), static_cast<long>(m_text.length()));
}

void CP_TextField_SingleLine::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CP_Rect r = CalcLocalFrameRect();
  canvas->FillRect(r, m_readOnly ? CP_RGB_GRAY_1_COLOR : GetBackgroundColor());
  canvas->FrameRect(r, IsTarget() ? CP_RGB_BLUE : CP_RGB_GRAY_5_COLOR);
  r.Inset(3, 1);
  Use_SmallSystem_CP_Font(canvas);
  canvas->SetForegroundColor(IsEnabled() ? CP_RGB_BLACK : CP_RGB_GRAY_4_COLOR);
  CP_ImgShape_Text::DrawSingleLine(canvas, m_text, r, kCP_AlignLeft);
  if (IsTarget()) {  // the caret after the selection's text
    const CXString before(m_text.getUChars(), static_cast<size_t>(m_selEnd));
    const long x = r.left + canvas->MeasureText(before).width;
    canvas->DrawLine({x, r.top + 2}, {x, r.bottom - 2});
  }
}

void CP_TextField_MultiLine::SetInfoItemNumberOfLines(long lines) {
  m_lines = std::max(1L, lines);
  CP_Font font;
  Init_SmallSystem_CP_Font(font);
  ResizeFrameTo(GetFrameSize().width, m_lines * font.Height() + 4);
}

void CP_TextField_MultiLine::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CP_Rect r = CalcLocalFrameRect();
  canvas->FillRect(r, m_readOnly ? CP_RGB_GRAY_1_COLOR : GetBackgroundColor());
  canvas->FrameRect(r, IsTarget() ? CP_RGB_BLUE : CP_RGB_GRAY_5_COLOR);
  r.Inset(3, 2);
  Use_SmallSystem_CP_Font(canvas);
  canvas->SetForegroundColor(CP_RGB_BLACK);
  CP_ImgShape_Text::Draw(canvas, m_text, r, kCP_AlignLeft);
}
