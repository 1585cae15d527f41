/*
 * Builds a row of buttons from a layout, places them as subpanes and turns clicks into commands.
 * buildFrom collects the new buttons first and then replaces the present ones through addButton,
 * which takes over the maker's count and creates the pane. A click goes from the pane to
 * OnHandleToolbarCommand, which finds the button by its command number, then runs its popup menu
 * or sends the command to the commander or the dispatcher. UpdateButtonStates brings the resulting
 * states back and repaints what changed. Button and pane point at each other without counting, so
 * code that deletes a pane must also clear the button's pointer.
 */
#include "platform/orvik/widgets/wdg_toolbar.h"

#include <algorithm>

#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_pictures.h"
#include "platform/orvik/widgets/wdg_popups.h"
#include "platform/win32/user/user.h"

namespace {
constexpr long kSpacing = 2;
constexpr long kFieldWidth = 120;
}  // namespace

// ---- buttons ----

CUI_ToolbarButton::~CUI_ToolbarButton() {
  setPopupMenu(nullptr);
  for (CUI_Picture*& p : m_pictures)
    if (p) p->RemoveReference(), p = nullptr;
}

long CUI_ToolbarButton::Release() {
  // The new count is kept in a local, because the object may be gone by the time it is returned.
  // The destructor is private, so a button must live on the heap and end here.
  const long left = --m_refCount;
  if (left == 0) delete this;
  return left;
}

// Sets the whole of kind, so the popup bit is lost if a menu was set before: call this first and
// setPopupMenu afterwards, as buildFrom does.
void CUI_ToolbarButton::initialize(long k, long cmd, long tooltip) {
  kind = k == 1 ? kTB_KindSeparator : k;
  command = cmd == -1 ? CUI_MenuItem::getNextMenuItemID() : cmd;
  m_tooltip = tooltip;
}

const CXString& CUI_ToolbarButton::getPictureName(long style) const {
  static const CXString none;
  return style >= 0 && style < 3 ? m_pictureNames[style] : none;
}

void CUI_ToolbarButton::setPictureName(long style, const CXString& name) {
  if (style >= 0 && style < 3) m_pictureNames[style] = name;
}

CUI_Picture* CUI_ToolbarButton::getPicture(long style) const {
  return style >= 0 && style < 3 ? m_pictures[style] : nullptr;
}

void CUI_ToolbarButton::setPicture(long style, CUI_Picture* picture) {
  if (style < 0 || style >= 3) return;
  // The new reference is added before the old one is dropped: when the same picture is set again,
  // the other order could destroy it in between.
  if (picture) picture->AddReference();
  if (m_pictures[style]) m_pictures[style]->RemoveReference();
  m_pictures[style] = picture;
  if (pane) pane->DoRefresh();
}

void CUI_ToolbarButton::setTooltipText(const CXString& text) {
  m_tooltipText = text;
  if (pane && !isSeparator()) CP_ToolTipAttachment::Attach(pane, getTooltip());
}

CXString CUI_ToolbarButton::getFieldText() const {
  if (!fieldWindow || !IsWindow(fieldWindow)) return fieldText;
  // Room for one unit more than the length, since GetWindowTextW writes a terminating null. The
  // count it returns leaves that null out, so the resize trims it: for "abc" the buffer holds 4
  // units and ends at 3.
  std::u16string text(static_cast<size_t>(GetWindowTextLengthW(fieldWindow)) + 1, u'\0');
  text.resize(static_cast<size_t>(GetWindowTextW(fieldWindow, text.data(), static_cast<int>(text.size()))));
  return CXString(std::move(text));
}

CXString CUI_ToolbarButton::getTooltip() const {
  if (!m_tooltipText.isEmpty()) return m_tooltipText;
  CXString text;
  if (m_tooltip >= 0 && text.loadRsrc("Strings", m_tooltip) && !text.isEmpty()) return StripUIString(text);
  return StripUIString(title);
}

void CUI_ToolbarButton::setPopupMenu(CUI_Menu* menu) {
  // Same order as in setPicture, so setting the current menu again keeps it alive. The popup bit
  // in kind follows the pointer.
  if (menu) menu->AddRef();
  if (m_popup) m_popup->Release();
  m_popup = menu;
  if (menu) kind |= kTB_KindPopup;
  else kind &= ~kTB_KindPopup;
}

// ---- button panes ----

CUI_ToolbarButtonPane::CUI_ToolbarButtonPane(CUI_Toolbar* toolbar, CUI_ToolbarButton* button, const CP_Rect& frame)
    : CP_Pane(toolbar, frame, button->command), m_toolbar(toolbar), m_button(button) {
  button->pane = this;
}

void CUI_ToolbarButtonPane::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  CP_Rect r = CalcLocalFrameRect();
  if (m_button->isSeparator()) {
    const long mid = (r.left + r.right) / 2;
    canvas->SetForegroundColor(CP_RGB_GRAY_5_COLOR);
    canvas->DrawLine({mid, r.top + 3}, {mid, r.bottom - 4});
    return;
  }
  if (m_button->isChecked()) canvas->FillRect(r, CP_RGB_GRAY_3_COLOR);
  canvas->FrameRect(r, m_button->isChecked() ? CP_RGB_GRAY_6_COLOR : CP_RGB_GRAY_3_COLOR);
  r.Inset(3, 1);
  const bool enabled = m_button->isEnabled() && IsEnabled();
  // A picture is drawn at its own size in the middle of the button (smaller
  // when the button is smaller), the disabled style when the button has one.
  CUI_Picture* picture = enabled ? nullptr : m_button->getPicture(1);
  if (!picture) picture = m_button->getPicture(0);
  if (picture) {
    const CP_Rect frame = CalcLocalFrameRect();
    // A 16 by 16 picture in a button 24 wide and 28 high starts 4 from the left and 6 from the
    // top.
    const long w = std::min(picture->GetSize().width, frame.Width());
    const long h = std::min(picture->GetSize().height, frame.Height());
    const long left = frame.left + (frame.Width() - w) / 2, top = frame.top + (frame.Height() - h) / 2;
    picture->Draw(canvas, CP_Rect(top, left, top + h, left + w));
    return;
  }
  canvas->SetForegroundColor(enabled ? CP_RGB_BLACK : CP_RGB_GRAY_4_COLOR);
  const CXString& label = m_button->kind & kTB_KindTextField ? m_button->fieldText : m_button->title;
  CP_ImgShape_Text::DrawTrunc(canvas, StripUIString(label), r, kCP_AlignCenter, kCP_TextVCenter);
  if (m_button->kind & kTB_KindPopup) {  // a small arrow at the right
    const long x = r.right - 3, y = (r.top + r.bottom) / 2;
    canvas->DrawLine({x - 3, y - 1}, {x + 1, y - 1});
    canvas->DrawLine({x - 2, y}, {x, y});
  }
}

void CUI_ToolbarButtonPane::HandleClickSelf(const CP_Point& local, CP_Event* event) {
  (void)local, (void)event;
  if (m_button->isSeparator() || !m_button->isEnabled()) return;
  m_toolbar->OnHandleToolbarCommand(m_button->command);
}

// ---- the toolbar ----

CUI_Toolbar* CUI_Toolbar::s_main = nullptr;

CUI_Toolbar::CUI_Toolbar(CP_Pane* superView, const CP_Rect& frame, CP_M_Commander* commander, long paneID)
    : CP_Pane(superView, frame, paneID), m_commander(commander) {
  SetBackgroundColor(CP_RGB_GRAY_1_COLOR);
  // Leaves the spacing above and below the buttons: a frame 28 high gives buttons of 24. The floor
  // of 1 covers a frame too low for that.
  m_buttonHeight = std::max(1L, frame.Height() - 2 * kSpacing);
}

void CUI_Toolbar::SetMain(CUI_Toolbar* toolbar) {
  s_main = toolbar;
  // The main toolbar shows its buttons' tooltips as the mouse rests on them.
  if (toolbar && !toolbar->m_tooltips.IsIdling()) toolbar->m_tooltips.StartIdling();
}

void CUI_Toolbar::TooltipIdler::OnIdleSelf(CP_Event* event) { CP_ToolTipsManager::Instance().OnIdleSelf(event); }

void CUI_Toolbar::RefreshTooltips() {
  for (CUI_ToolbarButton* b : m_buttons)
    if (b->pane && !b->isSeparator()) CP_ToolTipAttachment::Attach(b->pane, b->getTooltip());
}

CUI_Toolbar::~CUI_Toolbar() {
  if (s_main == this) s_main = nullptr;
  // A button that someone else still counts outlives the toolbar, so both back pointers are
  // cleared before the release; setPicture and setTooltipText then find no pane to touch.
  for (CUI_ToolbarButton* b : m_buttons) {
    if (b->pane) CP_ToolTipAttachment::Detach(b->pane);
    b->pane = nullptr;  // it goes with the pane tree
    b->toolbar = nullptr;
    b->Release();
  }
}

bool CUI_Toolbar::LoadLayout(const char* name, const char* resourcePath) {
  CUI_XmlDocument doc;
  CUI_LayoutError error;
  if (!uilLoadLayout(name, resourcePath, doc, error)) {
    uilReportLayoutError(error);
    return false;
  }
  return buildFrom(doc, resourcePath);
}

bool CUI_Toolbar::ParseLayout(std::string_view text, const std::string& fileName, const char* resourcePath) {
  CUI_XmlDocument doc;
  CUI_LayoutError error;
  if (!uilParseLayout(text, fileName, doc, error)) {
    uilReportLayoutError(error);
    return false;
  }
  return buildFrom(doc, resourcePath);
}

// Works in two phases. The new buttons are collected in made, and the present ones are removed
// only after the whole layout, popup menus included, has been read, so a failed layout leaves the
// present buttons on the toolbar.
bool CUI_Toolbar::buildFrom(const CUI_XmlDocument& doc, const char* resourcePath) {
  const CUI_XmlElement& root = *doc.root;
  auto fail = [&](long line, const std::string& message) {
    uilReportLayoutError(CUI_LayoutError{doc.fileName, line, message});
    return false;
  };
  if (root.name != "toolbar") return fail(root.line, "the root element must be <toolbar>");
  std::vector<CUI_ToolbarButton*> made;
  auto cleanup = [&] {
    for (auto* b : made) b->Release();
  };
  long value = 0;
  bool bad = false;
  if (uilNumberAttribute(root, "height", value, bad) && value > 0) m_buttonHeight = value;
  if (bad) return fail(root.line, "height is not a number");
  for (const auto& child : root.children) {
    const CUI_XmlElement& e = *child;
    auto* b = new CUI_ToolbarButton;
    made.push_back(b);
    if (e.name == "separator") {
      b->initialize(1, 0, -1);
      continue;
    }
    if (e.name != "button" && e.name != "field") {
      cleanup();
      return fail(e.line, "unknown element <" + e.name + ">");
    }
    long command = 0, tooltip = -1, width = 0;
    if (!uilNumberAttribute(e, "command", command, bad) || bad || command <= 0) {
      cleanup();
      return fail(e.line, "a button needs a positive command number");
    }
    bool badTooltip = false, badWidth = false;
    uilNumberAttribute(e, "tooltip", tooltip, badTooltip);
    uilNumberAttribute(e, "width", width, badWidth);
    if (badTooltip || badWidth) {
      cleanup();
      return fail(e.line, "tooltip and width must be numbers");
    }
    b->initialize(e.name == "field" ? kTB_KindTextField : 0L, command, tooltip);
    b->width = width > 0 ? width : (e.name == "field" ? kFieldWidth : 0);
    if (const std::string* t = e.Attribute("title")) b->title = CXString::fromUTF8(*t);
    if (const std::string* p = e.Attribute("picture")) b->setPictureName(0, CXString::fromUTF8(*p));
    if (const std::string* a = e.Attribute("action")) b->actionCommand = CXString::fromUTF8(*a);
    if (const std::string* popup = e.Attribute("popup")) {
      CUI_Menu* menu = loadMenuFromXML(popup->c_str(), resourcePath);
      if (!menu) {
        cleanup();
        return false;  // the menu loader recorded why
      }
      b->setPopupMenu(menu);
      // The button took its own reference, so the one that came from the loader is given back
      // here.
      menu->Release();
    }
  }
  while (countButtons() > 0) removeButtonAt(0);
  // Hands over the first count, so made must not release these buttons afterwards.
  for (auto* b : made) addButton(-1, b);
  return true;
}

CUI_ToolbarButton* CUI_Toolbar::getButton(long index) const {
  return index >= 0 && index < countButtons() ? m_buttons[index] : nullptr;
}

CUI_ToolbarButton* CUI_Toolbar::getButtonByID(long command) const {
  // Separators are skipped, since their number is no real command: buildFrom gives them 0. When
  // two buttons share a command, the lower index wins, even if the other one was clicked.
  for (CUI_ToolbarButton* b : m_buttons)
    if (!b->isSeparator() && b->command == command) return b;
  return nullptr;
}

bool CUI_Toolbar::addButton(long index, CUI_ToolbarButton* button) {
  // On refusal the caller still owns its count. A button has room for one pane and one toolbar
  // pointer, so it can't be on two toolbars.
  if (!button || button->toolbar) return false;
  if (index < 0 || index > countButtons()) index = countButtons();
  button->toolbar = this;
  m_buttons.insert(m_buttons.begin() + index, button);
  // The constructor stores the pane in the button and passes the toolbar as its parent, which is
  // why the pointer isn't kept here. The frame is empty until layoutButtons sets it.
  auto* pane = new CUI_ToolbarButtonPane(this, button, CP_Rect());
  if (!button->isSeparator()) CP_ToolTipAttachment::Attach(pane, button->getTooltip());
  layoutButtons();
  return true;
}

bool CUI_Toolbar::removeButtonAt(long index) {
  CUI_ToolbarButton* b = getButton(index);
  if (!b) return false;
  // The tooltip is detached while the pane still exists, and the button is released last because
  // that may delete it.
  if (b->pane) {
    CP_ToolTipAttachment::Detach(b->pane);
    DeleteSubPane(b->pane);
    b->pane = nullptr;
  }
  m_buttons.erase(m_buttons.begin() + index);
  b->toolbar = nullptr;
  b->Release();
  layoutButtons();
  return true;
}

// Places the row from the left, with kSpacing before, between and after. With the default sizes a
// button, a separator and a button start at 2, 28 and 38; getContentWidth adds up the same widths
// and gives 64 for them.
void CUI_Toolbar::layoutButtons() {
  long left = kSpacing;
  for (CUI_ToolbarButton* b : m_buttons) {
    const long w = b->isSeparator() ? m_separatorWidth : (b->width > 0 ? b->width : m_buttonWidth);
    if (b->pane) {
      const CP_Rect& f = b->pane->GetFrame();
      b->pane->MoveBy(left - f.left, kSpacing - f.top, false);
      b->pane->ResizeFrameTo(w, m_buttonHeight, false);
    }
    left += w + kSpacing;
  }
  DoRefresh();
}

void CUI_Toolbar::SetButtonSize(long width, long height) {
  m_buttonWidth = std::max(1L, width);
  m_buttonHeight = std::max(1L, height);
  layoutButtons();
}

long CUI_Toolbar::getContentWidth() const {
  long width = kSpacing;
  for (CUI_ToolbarButton* b : m_buttons)
    width += (b->isSeparator() ? m_separatorWidth : (b->width > 0 ? b->width : m_buttonWidth)) + kSpacing;
  return width;
}

CP_Rect CUI_Toolbar::GetTotalButtonBounds() const {
  CP_Rect all;
  for (CUI_ToolbarButton* b : m_buttons)
    if (b->pane) all = all.IsEmpty() ? b->pane->GetFrame() : all.Union(b->pane->GetFrame());
  return all;
}

CUI_ToolbarButton* CUI_Toolbar::GetButtonAt(const CP_Point& local) const {
  for (CUI_ToolbarButton* b : m_buttons)
    if (b->pane && b->pane->GetFrame().Contains(local)) return b;
  return nullptr;
}

void CUI_Toolbar::OnHandleToolbarCommand(long command) {
  CUI_ToolbarButton* b = getButtonByID(command);
  if (!b || !b->isEnabled()) return;
  if (CUI_Menu* menu = b->getPopupMenu()) {
    if (!gCP_ContextMenuRunner || !b->pane) return;
    const CP_Rect f = b->pane->GetPortBoundsRect();
    const CP_Point below = b->pane->PortToGlobal(CP_Point(f.left, f.bottom));
    const long chosen = gCP_ContextMenuRunner(menu, GetPortWindow(), below);
    // Zero or less counts as no choice. The chosen item's own number is sent, not the button's.
    if (chosen > 0) {
      if (m_commander) m_commander->DoMenuCommand(chosen);
      else CP_M_Commander::DispatchCommand(chosen);
    }
    return;
  }
  if (m_commander) m_commander->DoMenuCommand(command);
  else CP_M_Commander::DispatchCommand(command);
  // The command may have changed what is enabled or checked, so the row is asked again at once.
  UpdateButtonStates();
}

void CUI_Toolbar::UpdateButtonStates() {
  bool changed = false;
  for (CUI_ToolbarButton* b : m_buttons) {
    long state = 0;
    if (m_stateRule) {
      // The rule is asked about separators and popup buttons too; bits other than enabled and
      // checked are dropped.
      state = m_stateRule(*b) & (kTB_StateEnabled | kTB_StateChecked);
    } else {
      // Without a rule these keep the state they have, which starts as enabled. A click on a popup
      // button sends the number of a menu item, not its own, so there is nothing to ask for.
      if (b->isSeparator() || b->getPopupMenu()) continue;
      CP_MenuStatus status;
      if (m_commander) m_commander->UpdateMenuStatus(b->command, &status);
      else status = CP_M_Commander::QueryStatus(b->command);
      state = (status.enabled ? kTB_StateEnabled : 0L) | (status.checked ? kTB_StateChecked : 0L);
    }
    if (state != b->state) {
      b->state = state;
      changed = true;
      if (b->pane) b->pane->DoRefresh();
    }
  }
  (void)changed;
}

bool CUI_Toolbar::CreateToolbarWindow() { return CreatePaneChildWindow() != nullptr; }

void CUI_Toolbar::DestroyToolbarWindow() {
  // The handle is fetched before DetachWindow and used after it, so the pane is detached by the
  // time the window is destroyed.
  if (HWND hwnd = GetPlatformWindow()) {
    DetachWindow();
    DestroyWindow(hwnd);
  }
}

void CUI_Toolbar::OnDrawSelf() {
  CP_Canvas* canvas = GetCanvas();
  if (!canvas) return;
  const CP_Rect r = CalcLocalFrameRect();
  canvas->FillRect(r, GetBackgroundColor());
  canvas->SetForegroundColor(CP_RGB_GRAY_4_COLOR);
  canvas->DrawLine({r.left, r.bottom - 1}, {r.right, r.bottom - 1});
}
