#include "platform/orvik/widgets/wdg_controls.h"

#include <algorithm>

#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_mouse_tracker.h"

namespace {
std::function<void(CP_Canvas*, long, const CP_Rect&)>& pictureDrawer() {
  static std::function<void(CP_Canvas*, long, const CP_Rect&)> drawer;
  return drawer;
}
}  // namespace

// ---- controls ----

void CP_Control::SetValue(long value) {
  value = std::clamp(value, m_min, std::max(m_min, m_max));
  if (value == m_value) return;
  m_value = value;
  DoRefresh();
  BroadcastMessage(GetPaneID(), kCP_MsgValueChanged, reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}

void CP_Control::SetLimits(long minimum, long maximum) {
  m_min = minimum;
  m_max = std::max(minimum, maximum);
  m_value = std::clamp(m_value, m_min, m_max);
  DoRefresh();
}

void CP_Control::SetTitle(const CXString& title) {
  m_title = title;
  DoRefresh();
}

void CP_Control::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  (void)local, (void)event;
  if (IsEnabled()) OnControlClicked();
}

void CP_Control::OnControlClicked() { BroadcastMessage(GetPaneID(), kCP_MsgClicked); }

// ---- buttons ----

CP_Button::CP_Button(CP_Pane* superView, const CP_Rect& frame, const CXString& title, long paneID)
    : CP_Control(superView, frame, paneID) {
  m_title = title;
}

CP_Button::~CP_Button() { AttachPopupMenu(nullptr); }

void CP_Button::AttachPopupMenu(CUI_Menu* menu) {
  if (menu) menu->AddRef();
  if (m_popup) m_popup->Release();
  m_popup = menu;
}

long CP_Button::DoPopupMenuClick() {
  if (!m_popup || !gCP_ContextMenuRunner) return 0;
  const CP_Rect f = GetPortBoundsRect();
  const long command = gCP_ContextMenuRunner(m_popup, GetPortWindow(), PortToGlobal(CP_Point(f.left, f.bottom)));
  if (command > 0) BroadcastMessage(GetPaneID(), kCP_MsgClicked, reinterpret_cast<void*>(static_cast<intptr_t>(command)));
  return command;
}

void CP_Button::OnControlClicked() {
  if (m_popup) DoPopupMenuClick();
  else CP_Control::OnControlClicked();
}

void CP_Button::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CP_Rect r = CalcLocalFrameRect();
  canvas->FillRect(r, m_value ? CP_RGB_GRAY_3_COLOR : CP_RGB_GRAY_1_COLOR);
  canvas->FrameRect(r, CP_RGB_GRAY_5_COLOR);
  Use_SmallSystem_CP_Font(canvas);
  canvas->SetForegroundColor(IsEnabled() ? CP_RGB_BLACK : CP_RGB_GRAY_4_COLOR);
  r.Inset(3, 1);
  CP_ImgShape_Text::DrawTrunc(canvas, StripUIString(m_title), r, kCP_AlignCenter, kCP_TextVCenter);
}

CP_PictureButton::CP_PictureButton(CP_Pane* superView, const CP_Rect& frame, long pictureID, long paneID)
    : CP_Button(superView, frame, "", paneID), m_picture(pictureID) {}

void CP_PictureButton::SetPictureDrawer(std::function<void(CP_Canvas*, long, const CP_Rect&)> drawer) {
  pictureDrawer() = std::move(drawer);
}

void CP_PictureButton::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas || !pictureDrawer()) {
    CP_Button::OnDrawSelf();
    return;
  }
  const CP_Rect r = CalcLocalFrameRect();
  canvas->FillRect(r, m_value ? CP_RGB_GRAY_3_COLOR : GetBackgroundColor());
  pictureDrawer()(canvas, GetShownPictureID(), r);
}

// ---- check boxes and radio groups ----

CP_CheckBox::CP_CheckBox(CP_Pane* superView, const CP_Rect& frame, const CXString& title, long paneID)
    : CP_Control(superView, frame, paneID) {
  m_title = title;
}

void CP_CheckBox::OnControlClicked() {
  SetValue(m_value ? 0 : 1);
  CP_Control::OnControlClicked();
}

void CP_CheckBox::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect r = CalcLocalFrameRect();
  const long side = std::min(12L, r.Height());
  const CP_Rect box(r.top + (r.Height() - side) / 2, r.left, r.top + (r.Height() + side) / 2, r.left + side);
  canvas->FillRect(box, CP_RGB_WHITE);
  canvas->FrameRect(box, CP_RGB_GRAY_6_COLOR);
  if (m_value) {
    CP_Rect mark = box;
    mark.Inset(3, 3);
    canvas->FillRect(mark, CP_RGB_BLACK);
  }
  Use_SmallSystem_CP_Font(canvas);
  canvas->SetForegroundColor(IsEnabled() ? CP_RGB_BLACK : CP_RGB_GRAY_4_COLOR);
  CP_ImgShape_Text::DrawTrunc(canvas, StripUIString(m_title), CP_Rect(r.top, box.right + 4, r.bottom, r.right),
                              kCP_AlignLeft, kCP_TextVCenter);
}

void CP_RadioButtonGroup::AddButton(CP_CheckBox* button) {
  if (!button || std::find(m_buttons.begin(), m_buttons.end(), button) != m_buttons.end()) return;
  m_buttons.push_back(button);
  button->AddListener(this);
  if (m_current == 0 || button->IsChecked()) SetCurrent(button->GetPaneID());
}

void CP_RadioButtonGroup::SetCurrent(long paneID) {
  bool found = false;
  for (CP_CheckBox* b : m_buttons) found = found || b->GetPaneID() == paneID;
  if (!found) return;
  const bool changed = paneID != m_current;
  m_current = paneID;
  StopListening();
  for (CP_CheckBox* b : m_buttons) b->SetChecked(b->GetPaneID() == paneID);
  StartListening();
  if (changed) BroadcastMessage(paneID, kCP_MsgValueChanged, reinterpret_cast<void*>(static_cast<intptr_t>(paneID)));
}

void CP_RadioButtonGroup::ListenForMessage(const CP_Message& message) {
  if (message.code == kCP_MsgClicked) SetCurrent(message.kind);
}

// ---- boxes, texts and sliders ----

void CUI_PrimaryGroupBox::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CP_Rect r = CalcLocalFrameRect();
  r.top += 6;
  canvas->FrameRect(r, CP_RGB_GRAY_4_COLOR);
  Use_SmallSystem_CP_Font(canvas);
  const CP_Size size = canvas->MeasureText(m_title);
  const CP_Rect label(r.top - 6, r.left + 8, r.top - 6 + size.height, r.left + 12 + size.width);
  canvas->FillRect(label, GetBackgroundColor());
  canvas->SetForegroundColor(CP_RGB_BLACK);
  canvas->DrawText({label.left + 2, label.top}, m_title);
}

void CP_StaticText::SetText(const CXString& text) {
  if (text == m_text) return;
  m_text = text;
  DoRefresh();
}

void CP_StaticText::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect r = CalcLocalFrameRect();
  if (HasBackgroundColor()) canvas->FillRect(r, GetBackgroundColor());
  Use_SmallSystem_CP_Font(canvas);
  canvas->SetForegroundColor(IsEnabled() ? CP_RGB_BLACK : CP_RGB_GRAY_4_COLOR);
  CP_ImgShape_Text::Draw(canvas, m_text, r, m_alignment);
}

CP_Slider::CP_Slider(CP_Pane* superView, const CP_Rect& frame, long minimum, long maximum, long paneID)
    : CP_Control(superView, frame, paneID) {
  SetLimits(minimum, maximum);
  m_value = minimum;
}

void CP_Slider::SetValue(long value) {
  value = std::clamp(value, m_min, m_max);
  if (value == m_value) return;
  m_value = value;
  DoRefresh();
  BroadcastMessage(kCP_MsgKindSlider, value, this);
}

long CP_Slider::ValueAt(const CP_Point& local) const {
  const CP_Size size = GetFrameSize();
  const long track = std::max(1L, size.width - 8);
  const long along = std::clamp(local.h - 4, 0L, track);
  return m_min + static_cast<long>((int64_t(along) * (m_max - m_min) + track / 2) / track);
}

void CP_Slider::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  (void)event;
  if (!IsEnabled()) return;
  SetValue(ValueAt(local));
  const CP_Point portOrigin = GetPortOrigin();
  CP_FunctionTracker tracker(
      [&](const CP_Point& g) { SetValue(ValueAt(GlobalToPort(g) - portOrigin)); },
      [&](const CP_Point& g, bool cancelled) {
        if (!cancelled) SetValue(ValueAt(GlobalToPort(g) - portOrigin));
      });
  tracker.Track(PortToGlobal(LocalToPort(local)));
}

void CP_Slider::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect r = CalcLocalFrameRect();
  const long mid = (r.top + r.bottom) / 2;
  canvas->FillRect(CP_Rect(mid - 1, r.left + 4, mid + 1, r.right - 4), CP_RGB_GRAY_5_COLOR);
  const long track = std::max(1L, r.Width() - 8);
  const long x = r.left + 4 + (m_max > m_min ? (m_value - m_min) * track / (m_max - m_min) : 0);
  canvas->FillRect(CP_Rect(r.top + 2, x - 3, r.bottom - 2, x + 3), IsEnabled() ? CP_RGB_GRAY_6_COLOR : CP_RGB_GRAY_3_COLOR);
}
