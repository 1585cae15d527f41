/*
 * Draws dialog items and turns clicks and keys into state changes that the dialog hears about as
 * messages. A mouse click runs through SimulateClick, so a simulated press and a real one follow
 * the same path, which updates the state before it broadcasts. Typing, cutting and pasting in a
 * text field build a new string and pass it to the field's SetText, the one place that compares,
 * stores, redraws and announces it. A field has no caret: text is added or removed at its end, or
 * replaced whole while everything is selected.
 */
#include "platform/orvik/ui/ui_dialog_items.h"

#include <algorithm>
#include <string>

#include "platform/orvik/ui/ui_menu.h"
#include "platform/win32/controls/clipboard_api.h"
#include "platform/win32/gdi/gdi.h"

namespace {
const CP_RGBColor kFace = CP_RGBColor::From8(0xEC, 0xE9, 0xD8);
const CP_RGBColor kGrayText = CP_RGB_GRAY_5_COLOR;
}  // namespace

CUI_DialogItem::CUI_DialogItem(CP_Pane* superView, const CP_Rect& frame, long id, CUI_DialogItemKind kind,
                               const CXString& title)
    : CP_Pane(superView, frame, id), m_kind(kind), m_title(title) {}

void CUI_DialogItem::SetText(const CXString& text) {
  m_title = text;
  DoRefresh();
}

// Any nonzero value counts as 1, so SetValue(5) on an item already at 1 neither redraws nor
// broadcasts.
void CUI_DialogItem::SetValue(long value) {
  value = value ? 1 : 0;
  if (value == m_value) return;
  m_value = value;
  DoRefresh();
  BroadcastMessage(0, kCP_MsgValueChanged, this);
}

// Scans the siblings in order and collects the current run of radio buttons. With radios A and B,
// a text, then radio C, asking A stops at the text with A and B; asking C drops A and B there and
// returns C alone.
std::vector<CUI_DialogItem*> CUI_DialogItem::RadioGroup() const {
  std::vector<CUI_DialogItem*> group;
  if (m_kind != CUI_DialogItemKind::RadioButton || !GetSuperView()) return group;
  // The run of radio buttons among the siblings that holds this one.
  bool mine = false;
  for (CP_Pane* sibling : GetSuperView()->GetSubPanes()) {
    auto* item = dynamic_cast<CUI_DialogItem*>(sibling);
    if (!item || item->m_kind != CUI_DialogItemKind::RadioButton) {
      if (mine) break;
      group.clear();
      continue;
    }
    group.push_back(item);
    mine = mine || item == this;
  }
  if (!mine) group.clear();
  return group;
}

// Disabled or hidden items neither change nor broadcast. The value is written directly instead of
// through SetValue, so a click sends kCP_MsgClicked without a kCP_MsgValueChanged.
void CUI_DialogItem::SimulateClick() {
  if (!IsEnabled() || !IsVisible()) return;
  if (m_kind == CUI_DialogItemKind::CheckBox) {
    m_value = !m_value;
    DoRefresh();
  }
  // A radio button that is already on skips this block but still broadcasts the click below.
  if (m_kind == CUI_DialogItemKind::RadioButton && !m_value) {
    for (CUI_DialogItem* other : RadioGroup())
      if (other != this && other->m_value) other->m_value = 0, other->DoRefresh();
    m_value = 1;
    DoRefresh();
  }
  if (m_kind == CUI_DialogItemKind::Button || m_kind == CUI_DialogItemKind::CheckBox ||
      m_kind == CUI_DialogItemKind::RadioButton)
    BroadcastMessage(0, kCP_MsgClicked, this);
}

void CUI_DialogItem::HandleClickSelf(const CP_Point&, CP_Event*) { SimulateClick(); }

void CUI_DialogItem::OnDrawSelf() {
  CP_Canvas* c = GetCanvas();
  if (!c) return;
  const CP_Rect r = CalcLocalFrameRect();
  const CXString label = StripUIString(m_title);
  c->SetForegroundColor(IsEnabled() ? CP_RGB_BLACK : kGrayText);
  switch (m_kind) {
    case CUI_DialogItemKind::Button: {
      c->FillRect(r, kFace);
      CP_Rect frame = r;
      c->FrameRect(frame, IsEnabled() ? CP_RGB_BLACK : kGrayText);
      // The default button gets a second frame one pixel inside the first.
      if (m_default) frame.Inset(1, 1), c->FrameRect(frame, CP_RGB_BLACK);
      CP_ImgShape_Text::DrawTrunc(c, label, CP_Rect(r.top, r.left + 4, r.bottom, r.right - 4), kCP_AlignCenter, kCP_TextVCenter);
      break;
    }
    case CUI_DialogItemKind::CheckBox: {
      const long box = 13;
      // Centres the 13-pixel box vertically: in an item 20 high it starts (20 - 13) / 2 = 3 pixels
      // below the top.
      const long top = r.top + (r.Height() - box) / 2;
      CP_Rect b(top, r.left, top + box, r.left + box);
      c->FillRect(b, CP_RGB_WHITE);
      c->FrameRect(b);
      if (m_value) {
        CP_Rect mark = b;
        mark.Inset(3, 3);
        c->FillRect(mark);
      }
      CP_ImgShape_Text::DrawTrunc(c, label, CP_Rect(r.top, r.left + box + 4, r.bottom, r.right), kCP_AlignLeft, kCP_TextVCenter);
      break;
    }
    case CUI_DialogItemKind::RadioButton: {
      const long box = 13;
      const long top = r.top + (r.Height() - box) / 2;
      HDC dc = c->GetDC();
      HPEN pen = CreatePen(PS_SOLID, 1, (IsEnabled() ? CP_RGB_BLACK : kGrayText).ToCOLORREF());
      HBRUSH white = CreateSolidBrush(CP_RGB_WHITE.ToCOLORREF());
      HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, white);
      Ellipse(dc, static_cast<int>(r.left), static_cast<int>(top), static_cast<int>(r.left + box), static_cast<int>(top + box));
      if (m_value) {
        HBRUSH dot = CreateSolidBrush((IsEnabled() ? CP_RGB_BLACK : kGrayText).ToCOLORREF());
        SelectObject(dc, dot);
        Ellipse(dc, static_cast<int>(r.left + 4), static_cast<int>(top + 4), static_cast<int>(r.left + box - 4),
                static_cast<int>(top + box - 4));
        // GDI objects must not be deleted while selected into a device context, so white goes back
        // in before the dot brush is deleted. The old brush and pen are restored below for the
        // same reason.
        SelectObject(dc, white);
        DeleteObject(dot);
      }
      SelectObject(dc, oldBrush);
      SelectObject(dc, oldPen);
      DeleteObject(white);
      DeleteObject(pen);
      CP_ImgShape_Text::DrawTrunc(c, label, CP_Rect(r.top, r.left + box + 4, r.bottom, r.right), kCP_AlignLeft, kCP_TextVCenter);
      break;
    }
    case CUI_DialogItemKind::Group:
      // The frame starts 6 pixels down so that its top edge runs through the 14-pixel title row.
      c->FrameRect(CP_Rect(r.top + 6, r.left, r.bottom, r.right), kGrayText);
      CP_ImgShape_Text::DrawTrunc(c, label, CP_Rect(r.top, r.left + 8, r.top + 14, r.right - 8));
      break;
    default:
      CP_ImgShape_Text::Draw(c, label, r);
      break;
  }
}

// ---- CUI_DialogEditText ----

CUI_DialogEditText::CUI_DialogEditText(CP_Pane* superView, const CP_Rect& frame, long id, const CXString& text,
                                       CP_M_Commander* superCommander, long maxLength)
    : CUI_DialogItem(superView, frame, id, CUI_DialogItemKind::EditText, text),
      CP_M_Commander(superCommander),
      m_maxLength(maxLength > 0 ? maxLength : 255) {
  // A maxLength of zero or less has become 255 by now, so the initial text is cut to a positive
  // limit.
  if (static_cast<long>(m_title.length()) > m_maxLength) m_title = CXString(m_title.str16().substr(0, m_maxLength));
}

// Text beyond the limit is cut before the comparison, so setting an unchanged text sends no
// message.
void CUI_DialogEditText::SetText(const CXString& text) {
  std::u16string s = text.str16();
  if (static_cast<long>(s.size()) > m_maxLength) s.resize(static_cast<size_t>(m_maxLength));
  if (s == m_title.str16()) return;
  m_title = CXString(std::move(s));
  DoRefresh();
  BroadcastMessage(0, kCP_MsgValueChanged, static_cast<CUI_DialogItem*>(this));
}

bool CUI_DialogEditText::OnKeyDown(long key, CP_Event* event) {
  const long code = key & 0xFFFF;
  const bool control = (key & (kCP_ControlKey | kCP_AltKey)) != 0;
  if ((key & kCP_CharacterKey) && (key & kCP_ControlKey) && !(key & kCP_AltKey)) {
    // Control characters and plain letters both map to a lower-case letter: code 22 gives 'v' (22
    // + 97 - 1 = 118), and 'V' (0x56) gives 'v' through the 0x20 bit.
    const char16_t letter = code < 32 ? static_cast<char16_t>(code + u'a' - 1) : static_cast<char16_t>(code | 0x20);
    switch (letter) {
      case u'a': SelectAll(); return true;
      case u'c':
      case u'x':
        // The key counts as handled even when nothing is copied, so it does not travel on to the
        // commander.
        if (!m_selectAll || m_secret) return true;
        clipSetText(GetPortWindow(), m_title.str16());
        if (letter == u'x') {
          m_selectAll = false;
          SetText(CXString());
        }
        return true;
      case u'v': {
        std::u16string pasted;
        if (!clipGetText(GetPortWindow(), &pasted)) return true;
        // Keeps the first line only: "ab\r\ncd" is cut to 2 characters. Without a line break
        // find_first_of returns npos and min keeps the full size.
        pasted.resize(std::min(pasted.find_first_of(u"\r\n"), pasted.size()));
        std::u16string s = m_selectAll ? std::u16string() : m_title.str16();
        for (char16_t c : pasted)
          if (c >= 32 && c != 127 && static_cast<long>(s.size()) < m_maxLength) s += c;
        m_selectAll = false;
        SetText(CXString(std::move(s)));
        return true;
      }
      default: break;
    }
  }
  // With everything selected the edit starts from an empty string, so a typed character replaces
  // the text even in a full field, and backspace clears it.
  std::u16string s = m_selectAll ? std::u16string() : m_title.str16();
  if (code == 8) {  // backspace
    if (!s.empty()) s.pop_back();
  } else if (code == kCP_KeyDelete) {
    if (m_selectAll) s.clear();
    else return true;
  } else if ((key & kCP_CharacterKey) && code >= 32 && code != 127 && !control) {
    if (static_cast<long>(s.size()) >= m_maxLength) return true;
    s += static_cast<char16_t>(code);
  } else {
    // Keys the field does not use leave text and selection alone and go to the base commander.
    return CP_M_Commander::OnKeyDown(key, event);
  }
  // Cleared before SetText, whose broadcast may run listeners at once.
  m_selectAll = false;
  SetText(CXString(std::move(s)));
  return true;
}

void CUI_DialogEditText::HandleClickSelf(const CP_Point&, CP_Event*) {
  if (IsEnabled()) SwitchTarget(this);
}

CXString CUI_DialogEditText::DisplayText() const {
  if (!m_secret) return m_title;
  const std::u16string bullets(m_title.length(), u'\u2022');
  return CXString(bullets.c_str(), bullets.size());
}

void CUI_DialogEditText::OnDrawSelf() {
  CP_Canvas* c = GetCanvas();
  if (!c) return;
  const CP_Rect r = CalcLocalFrameRect();
  c->FillRect(r, IsEnabled() ? CP_RGB_WHITE : kFace);
  c->FrameRect(r, IsTarget() ? CP_RGB_BLACK : kGrayText);
  CP_Rect inner(r.top, r.left + 3, r.bottom, r.right - 3);
  const CXString shown = DisplayText();
  if (m_selectAll && !shown.isEmpty()) {
    // The highlight is as wide as the shown text, bullets included, but stops at the field's inner
    // edge. It is painted before the text, which would otherwise be covered.
    CP_Size size = c->MeasureText(shown);
    c->FillRect(CP_Rect(r.top + 2, inner.left, r.bottom - 2, std::min(inner.right, inner.left + size.width)), GetSelectionColor());
  }
  c->SetForegroundColor(IsEnabled() ? CP_RGB_BLACK : kGrayText);
  CP_ImgShape_Text::DrawTrunc(c, shown, inner, kCP_AlignLeft, kCP_TextVCenter);
}
