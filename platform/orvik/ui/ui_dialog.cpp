/*
 * Builds modal dialogs from XML layouts or from item lists made in code, runs them in a nested
 * message loop and returns the number that ended them. A layout is first read into item
 * descriptions and checked, then enlarged to fit its titles, and then turned into a window with
 * one pane per item. DoModalDialog keeps taking turns until m_itemHit is nonzero; clicks and keys
 * set it, usually through EndDialog, which lets ExitDialog refuse. The message dialogs at the end
 * skip the XML, lay out their own buttons and set m_itemHit directly.
 */
#include "platform/orvik/ui/ui_dialog.h"

#include <algorithm>
#include <set>

#include "platform/orvik/ui/ui_application.h"
#include "platform/orvik/ui/ui_canvas.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_mdi.h"
#include "platform/win32/user/user.h"

namespace {

// Raised and lowered around the loop in DoModalDialog, so a dialog opened from another one counts
// as well; dlgIsVisible asks only whether it is above zero.
long g_shownDialogs = 0;

CP_S_WindowProperty dialogProperty() {
  CP_S_PaneInfo pane;
  pane.visible = false;
  CP_S_WindowProperty property(pane, kCP_WindowModal);
  property.resizable = false;
  return property;
}

// The match is exact, including case; `kind` is left as it was when nothing matches.
bool parseItemKind(const std::string& text, CUI_DialogItemKind& kind) {
  static const std::pair<const char*, CUI_DialogItemKind> kinds[] = {
      {"button", CUI_DialogItemKind::Button}, {"checkbox", CUI_DialogItemKind::CheckBox},
      {"text", CUI_DialogItemKind::StaticText}, {"edit", CUI_DialogItemKind::EditText},
      {"group", CUI_DialogItemKind::Group}, {"radio", CUI_DialogItemKind::RadioButton}};
  for (const auto& [name, k] : kinds)
    if (text == name) {
      kind = k;
      return true;
    }
  return false;
}

// Reads the layout into item descriptions; false with `error` for a bad one.
bool readLayout(const CUI_XmlDocument& doc, CXString& title, CP_Size& size, std::vector<CUI_DialogItemLayout>& items,
                CUI_LayoutError& error) {
  const CUI_XmlElement& root = *doc.root;
  // Notes the file and line of the offending element and returns false, so each check can end in
  // one return statement.
  auto fail = [&](const CUI_XmlElement& e, std::string message) {
    error = CUI_LayoutError{doc.fileName, e.line, std::move(message)};
    return false;
  };
  if (root.name != "dialog") return fail(root, "a dialog layout starts with <dialog>, not <" + root.name + ">");
  bool bad = false;
  long width = 0, height = 0;
  if (!uilNumberAttribute(root, "width", width, bad) || !uilNumberAttribute(root, "height", height, bad) || width <= 0 ||
      height <= 0 || width > 4096 || height > 4096)
    return fail(root, "the dialog needs a width and a height between 1 and 4096");
  size = {width, height};
  if (const std::string* t = root.Attribute("title")) title = CXString::fromUTF8(*t);
  // Ids must be unique because GetItemByID stops at the first pane that matches.
  std::set<long> ids;
  for (const auto& child : root.children) {
    const CUI_XmlElement& e = *child;
    if (e.name != "item") return fail(e, "unknown element <" + e.name + "> in a dialog");
    CUI_DialogItemLayout desc;
    bad = false;
    // The two messages tell a wrong id from a missing one: id="0" is reported as not positive, no
    // id attribute at all as missing.
    if (!uilNumberAttribute(e, "id", desc.id, bad) || desc.id <= 0)
      return fail(e, bad || e.Attribute("id") ? "the id of an item must be a positive number" : "an item has no id");
    if (!ids.insert(desc.id).second) return fail(e, "the id " + std::to_string(desc.id) + " is used twice");
    const std::string* kind = e.Attribute("kind");
    if (!kind) return fail(e, "item " + std::to_string(desc.id) + " has no kind");
    if (!parseItemKind(*kind, desc.kind)) return fail(e, "unknown item kind \"" + *kind + "\"");
    long x = 0, y = 0, w = 0, h = 0;
    bool badGeometry = false;
    if (!uilNumberAttribute(e, "x", x, badGeometry) || !uilNumberAttribute(e, "y", y, badGeometry) ||
        !uilNumberAttribute(e, "width", w, badGeometry) || !uilNumberAttribute(e, "height", h, badGeometry) || x < 0 ||
        y < 0 || w <= 0 || h <= 0 || x > 4096 || y > 4096 || w > 4096 || h > 4096)
      return fail(e, "item " + std::to_string(desc.id) + " needs x, y, width and height within the dialog's range");
    // CP_Rect takes top, left, bottom, right. An item with x=10, y=20, width=100, height=24
    // becomes CP_Rect(20, 10, 44, 110).
    desc.frame = CP_Rect(y, x, y + h, x + w);
    // For an edit field the title is its initial contents, which the layout gives as "text".
    if (const std::string* t = e.Attribute(desc.kind == CUI_DialogItemKind::EditText ? "text" : "title"))
      desc.title = CXString::fromUTF8(*t);
    bool badValue = false;
    // Both attributes are optional, so the results are ignored and the description's defaults
    // stay; only a malformed number, flagged in badValue, or a maxlength below 1 rejects the item.
    uilNumberAttribute(e, "value", desc.value, badValue);
    uilNumberAttribute(e, "maxlength", desc.maxLength, badValue);
    if (badValue || desc.maxLength <= 0) return fail(e, "item " + std::to_string(desc.id) + " has a value or maxlength that is not a positive number");
    if (const std::string* d = e.Attribute("default")) desc.isDefault = *d == "1" || *d == "true";
    // The opposite test to "default" and "secret": those need "1" or "true" to switch on, while an
    // item stays enabled unless this says "0" or "false".
    if (const std::string* en = e.Attribute("enabled")) desc.enabled = !(*en == "0" || *en == "false");
    if (const std::string* se = e.Attribute("secret")) desc.secret = *se == "1" || *se == "true";
    items.push_back(std::move(desc));
  }
  return true;
}

}  // namespace

// Only stores what is needed later; the window is made by CreateDialogUI or one of the other
// builders. Null names become empty strings, and without a commander the application is the
// super-commander.
CUI_Dialog::CUI_Dialog(CP_M_Commander* commander, const char* layoutName, const char* resourcePath, void*, CP_Pane* parent,
                       long, long, long)
    : CP_Window(commander ? commander : CP_Application::gApplication, dialogProperty(), CXString(), 0, parent),
      m_layoutName(layoutName ? layoutName : ""),
      m_resourcePath(resourcePath ? resourcePath : ""),
      m_parent(parent) {}

CUI_Dialog::~CUI_Dialog() {
  if (m_running) m_itemHit = 2;
}

bool CUI_Dialog::CreateDialogUI() {
  // A second call, such as the one a caller makes before DoModalDialog, must not build the items
  // twice.
  if (m_created) return true;
  CUI_XmlDocument doc;
  CUI_LayoutError error;
  const char* where = m_resourcePath.empty() ? nullptr : m_resourcePath.c_str();
  if (!uilLoadLayout(m_layoutName, where, doc, error)) {
    uilReportLayoutError(error);
    return false;
  }
  return BuildFromDocument(doc);
}

bool CUI_Dialog::CreateDialogUIFromText(std::string_view text, const std::string& fileName) {
  if (m_created) return true;
  CUI_XmlDocument doc;
  CUI_LayoutError error;
  if (!uilParseLayout(text, fileName, doc, error)) {
    uilReportLayoutError(error);
    return false;
  }
  return BuildFromDocument(doc);
}

// The whole layout is checked before anything is created, so a bad one is reported without leaving
// a half-built window.
bool CUI_Dialog::BuildFromDocument(const CUI_XmlDocument& doc) {
  CXString title;
  CP_Size size;
  std::vector<CUI_DialogItemLayout> items;
  CUI_LayoutError error;
  if (!readLayout(doc, title, size, items, error)) {
    uilReportLayoutError(error);
    return false;
  }
  return BuildFromItems(title, size, items);
}

namespace {

// Buttons and check boxes too small for their titles, in the font they draw
// with, grow right and down to them; the dialog grows to hold every item.
void fitToText(std::vector<CUI_DialogItemLayout>& items, CP_Size& size) {
  constexpr long kButtonMargin = 16, kBoxMargin = 20, kVerticalMargin = 8, kEdge = 12;
  // The one-pixel canvas is never drawn on; it only supplies a device context to measure in. The
  // font has to be selected first, since the widths depend on it.
  CP_OffscreenPortCanvas scratch(CP_Size(1, 1));
  Use_SmallSystem_CP_Font(&scratch);
  long right = size.width, bottom = size.height;
  for (CUI_DialogItemLayout& item : items) {
    // Static texts, edit fields and groups keep their layout frames and do not enlarge the dialog
    // either.
    if (item.kind != CUI_DialogItemKind::Button && item.kind != CUI_DialogItemKind::CheckBox &&
        item.kind != CUI_DialogItemKind::RadioButton)
      continue;
    CXString shown = item.title;
    const CP_Size text = scratch.MeasureText(shown);
    // A title 80 pixels wide and 13 high asks for 96 by 21 as a button and for a width of 100 as a
    // check box or radio button.
    const long wantW = text.width + (item.kind == CUI_DialogItemKind::Button ? kButtonMargin : kBoxMargin);
    const long wantH = text.height + kVerticalMargin;
    if (item.frame.Width() < wantW) item.frame.right = item.frame.left + wantW;
    // Only buttons grow in height; check boxes and radio buttons keep theirs.
    if (item.kind == CUI_DialogItemKind::Button && item.frame.Height() < wantH) item.frame.bottom = item.frame.top + wantH;
    // Starting from the layout's size, the maximum can only enlarge the dialog. A button ending at
    // 310 in a dialog 300 wide makes it 322 wide.
    right = std::max(right, item.frame.right + kEdge);
    bottom = std::max(bottom, item.frame.bottom + kEdge);
  }
  size = CP_Size(right, bottom);
}

}  // namespace

bool CUI_Dialog::BuildFromItems(const CXString& title, const CP_Size& layoutSize,
                                const std::vector<CUI_DialogItemLayout>& layoutItems) {
  // Fitting changes frames and size, so it works on copies and the caller's list stays as it was.
  std::vector<CUI_DialogItemLayout> items = layoutItems;
  CP_Size size = layoutSize;
  fitToText(items, size);
  m_property.paneInfo.width = size.width;
  m_property.paneInfo.height = size.height;
  // In the middle of the parent (or the screen).
  RECT area{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  // Without a parent the main window's frame is used, and without that the whole screen stays as
  // the area.
  HWND parentWindow = m_parent ? m_parent->GetPortWindow() : (CP_MDIMainWindow::gInstance ? CP_MDIMainWindow::gInstance->GetFrameWindow() : nullptr);
  if (parentWindow) GetWindowRect(parentWindow, &area);
  // Centred across, but a third of the way down: in a 1000 by 700 area a 320 by 100 dialog goes
  // 340 from the left and 200 from the top. The lower bound of 0 keeps the top-left corner of an
  // oversized dialog inside the area.
  m_property.paneInfo.left = area.left + std::max<long>(0, (area.right - area.left - size.width) / 2);
  m_property.paneInfo.top = area.top + std::max<long>(0, (area.bottom - area.top - size.height) / 3);
  m_title = title;
  // m_created is still false here, so a later call may try again.
  if (!CreateWindowSelf()) return false;
  SetBackgroundColor(CP_RGBColor::From8(0xEC, 0xE9, 0xD8));
  // The dialog keeps no list of its items; later lookups go through GetSubPanes and the item ids.
  for (const CUI_DialogItemLayout& desc : items) {
    CUI_DialogItem* item = desc.kind == CUI_DialogItemKind::EditText
                               ? new CUI_DialogEditText(this, desc.frame, desc.id, desc.title, this, desc.maxLength)
                               : new CUI_DialogItem(this, desc.frame, desc.id, desc.kind, desc.title);
    if ((desc.kind == CUI_DialogItemKind::CheckBox || desc.kind == CUI_DialogItemKind::RadioButton) && desc.value)
      item->SetValue(1);
    // The cast relies on the creation above, where an EditText description makes a
    // CUI_DialogEditText.
    if (desc.secret && desc.kind == CUI_DialogItemKind::EditText) static_cast<CUI_DialogEditText*>(item)->SetSecret(true);
    item->SetDefault(desc.isDefault);
    if (!desc.enabled) item->Disable();
    item->AddListener(this);
  }
  // Set before InitDialog, so a CreateDialogUI call made from there returns at once. EnableButtons
  // comes last to judge the values InitDialog has put in.
  m_created = true;
  InitDialog();
  EnableButtons();
  return true;
}

// Returns 0 only when the dialog could not be built, because the loop does not end before
// m_itemHit is nonzero.
long CUI_Dialog::DoModalDialog() {
  if (!m_created && !CreateDialogUI()) return 0;
  CUI_Application* app = CUI_Application::gUIApplication;
  if (app) app->DisableMainframe();
  // Saved rather than assumed to be 0, so that a dialog opened from another modal dialog hands
  // back the outer one's state.
  const long previousModal = app ? app->GetModalState() : 0;
  if (app) app->SetModalState(1);
  // Taken before Select and SwitchTarget change them. The old target may be destroyed while the
  // loop runs, which is why it must pass IsAlive before it is used again.
  CP_M_Commander* previousTarget = gCurrentTarget;
  HWND previousActive = GetActiveWindow(), previousFocus = GetFocus();
  // Clears the answer of an earlier run, so the same dialog can be shown again.
  m_itemHit = 0;
  m_running = true;
  ++g_shownDialogs;
  Select();
  // The first text field takes the typing.
  for (CP_Pane* sub : GetSubPanes())
    if (auto* edit = dynamic_cast<CUI_DialogEditText*>(sub); edit && edit->IsEnabled()) {
      SwitchTarget(edit);
      break;
    }
  OnDialogShow();
  // OnDialogShow may have changed items since the buttons were last updated.
  EnableButtons();
  bool loopEnded = false;
  while (!m_itemHit) {
    if (app) {
      if (!app->ProcessOneTurn(true)) loopEnded = true;
    } else {
      // Without a CUI_Application the dialog pumps messages itself. The inner loop drains the
      // queue but stops as soon as a handler has set an answer.
      MSG msg{};
      while (!m_itemHit && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (msg.message == WM_QUIT) {
          loopEnded = true;
          // PeekMessageW has removed the quit message, so it is posted again for the loop outside
          // the dialog to see.
          PostQuitMessage(static_cast<int>(msg.wParam));
          break;
        }
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      if (!m_itemHit && !loopEnded) {
        CP_Event idle;
        CP_M_Idler::DoIdleTurn(&idle);
        // Waits for input, but at most 10 ms when there are idlers and 100 ms otherwise, so that
        // idle turns go on without a busy loop.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, CP_M_Idler::CountIdlers() ? 10 : 100, QS_ALLINPUT);
      }
    }
    // An answer already given wins over the quit.
    if (loopEnded && !m_itemHit) m_itemHit = 2;  // the program quits: the dialog is cancelled
  }
  --g_shownDialogs;
  m_running = false;
  // The window is hidden, not destroyed, so the caller can still read texts and check values after
  // the dialog has ended.
  Hide();
  if (app) {
    app->SetModalState(previousModal);
    // Comes before the windows are reactivated below, because Win32 gives no keyboard focus to a
    // disabled window.
    app->EnableMainframe();
  }
  // The windows that were active and had the keyboard have them again: keys
  // no longer go to the hidden dialog.
  if (previousActive && IsWindow(previousActive) && IsWindowVisible(previousActive) && GetActiveWindow() != previousActive)
    SetActiveWindow(previousActive);
  // Handlers may have destroyed or hidden this window while the dialog ran, so the saved handle is
  // tested first.
  if (previousFocus && IsWindow(previousFocus) && IsWindowVisible(previousFocus)) ::SetFocus(previousFocus);
  // The keyboard goes back to the commander that had it (a pane as well as a
  // window), so menus and accelerators work on at once.
  if (CP_M_Commander::IsAlive(previousTarget) && previousTarget->CanBecomeTarget())
    SwitchTarget(previousTarget);
  else if (IsOnDuty())
    SwitchTarget(GetSuperCommander());
  return m_itemHit;
}

// Only records the answer; the loop in DoModalDialog notices it and ends. The first answer stands,
// and later calls return false. ExitDialog gets true only for item 1 and can keep the dialog open
// by returning false.
bool CUI_Dialog::EndDialog(long itemID) {
  if (!m_running || m_itemHit) return false;
  if (!ExitDialog(itemID == 1)) return false;
  m_itemHit = itemID;
  return true;
}

void CUI_Dialog::ListenForMessage(const CP_Message& message) {
  const long id = MessageItemID(message);
  if (message.code == kCP_MsgClicked) {
    const CUI_DialogItem* item = GetItemByID(id);
    // Buttons 1 and 2 and the default button end the dialog; other items only cause the buttons to
    // be updated.
    const bool ends = item && item->GetKind() == CUI_DialogItemKind::Button && (id == 1 || id == 2 || item->IsDefault());
    // The default button answers 1 whatever its id, unless that is 2: a default button with id 7
    // ends the dialog with 1. When ExitDialog refuses, control goes on to EnableButtons.
    if (ends && EndDialog(item->IsDefault() && id != 2 ? 1 : id)) return;
  }
  EnableButtons();
}

bool CUI_Dialog::OnKeyDown(long key, CP_Event* event) {
  // The low 16 bits are the key code; the modifier bits lie above them.
  switch (key & 0xFFFF) {
    case 13: PressDefault(); return true;
    case 9:
      // Tab with Ctrl or Alt is not for moving between fields and goes to the window's own
      // handling.
      if (key & (kCP_ControlKey | kCP_AltKey)) break;
      MoveFocus((key & kCP_ShiftKey) ? -1 : 1);
      return true;
    case 27:
      // Clicking the item takes Escape along the same path as the mouse; a dialog without item 2
      // is ended directly.
      if (CUI_DialogItem* cancel = GetItemByID(2)) cancel->SimulateClick();
      else EndDialog(2);
      return true;
    default: break;
  }
  return CP_Window::OnKeyDown(key, event);
}

// Only edit fields are tab stops. The list is built afresh for each move, so fields enabled or
// hidden meanwhile are taken into account.
std::vector<CUI_DialogEditText*> CUI_Dialog::TabStops() const {
  std::vector<CUI_DialogEditText*> stops;
  for (CP_Pane* sub : GetSubPanes())
    if (auto* edit = dynamic_cast<CUI_DialogEditText*>(sub); edit && edit->IsEnabled() && edit->IsVisible())
      stops.push_back(edit);
  return stops;
}

bool CUI_Dialog::MoveFocus(int step) {
  const std::vector<CUI_DialogEditText*> stops = TabStops();
  if (stops.empty()) return false;
  const long count = static_cast<long>(stops.size());
  // Stays -1 when no field is the target. The double modulo below wraps backward steps, as % can
  // be negative in C++: with three fields, going back from 0 gives (-1 % 3 + 3) % 3 = 2.
  long at = -1;
  for (long i = 0; i < count; ++i)
    if (stops[i]->IsTarget()) at = i;
  // From outside the fields, forward starts at the first and backward at the last.
  const long next = at < 0 ? (step > 0 ? 0 : count - 1) : ((at + step) % count + count) % count;
  SwitchTarget(stops[next]);
  // With the whole text selected, typing replaces it.
  stops[next]->SelectAll();
  return true;
}

// The first item marked as default is clicked, otherwise item 1; with neither, nothing happens.
void CUI_Dialog::PressDefault() {
  for (CP_Pane* sub : GetSubPanes())
    if (auto* item = dynamic_cast<CUI_DialogItem*>(sub); item && item->IsDefault()) {
      item->SimulateClick();
      return;
    }
  if (CUI_DialogItem* ok = GetItemByID(1)) ok->SimulateClick();
}

CP_Pane* CUI_Dialog::GetItemPaneByID(long id) const { return GetItemByID(id); }

// Null for an unknown id. The accessors below turn that into an empty text, 0 or false, and their
// setters do nothing.
CUI_DialogItem* CUI_Dialog::GetItemByID(long id) const {
  if (id <= 0) return nullptr;
  for (CP_Pane* sub : GetSubPanes())
    if (auto* item = dynamic_cast<CUI_DialogItem*>(sub); item && item->GetID() == id) return item;
  return nullptr;
}

CXString CUI_Dialog::GetItemText(long id) const {
  const CUI_DialogItem* item = GetItemByID(id);
  return item ? item->GetText() : CXString();
}

void CUI_Dialog::SetItemText(long id, const CXString& text) {
  if (CUI_DialogItem* item = GetItemByID(id)) item->SetText(text);
}

long CUI_Dialog::GetCheckValue(long id) const {
  const CUI_DialogItem* item = GetItemByID(id);
  return item ? item->GetValue() : 0;
}

void CUI_Dialog::SetCheckValue(long id, long value) {
  if (CUI_DialogItem* item = GetItemByID(id)) item->SetValue(value);
}

void CUI_Dialog::EnableItem(long id, bool enabled) {
  if (CUI_DialogItem* item = GetItemByID(id)) enabled ? item->Enable() : item->Disable();
}

bool CUI_Dialog::IsItemEnabled(long id) const {
  const CUI_DialogItem* item = GetItemByID(id);
  return item && item->IsEnabled();
}

// 0 for a sender that is not a dialog item, an id that GetItemByID answers with null.
long CUI_Dialog::MessageItemID(const CP_Message& message) {
  auto* item = dynamic_cast<CUI_DialogItem*>(message.sender);
  return item ? item->GetID() : 0;
}

// ---- standard message dialogs ----

namespace {

// Answers without a standard title show their number: 5 gives a button "5".
CXString standardButtonTitle(long answer) {
  switch (answer) {
    case 1: return "OK";
    case 2: return "Cancel";
    case 3: return "Save";
    case 4: return "Don't Save";
    default: return CXString::fromUTF8(std::to_string(answer));
  }
}

// A message dialog: the text above a row of buttons, right-aligned.
class MessageDialog : public CUI_Dialog {
 public:
  MessageDialog(long kind, const CXString& text, const std::vector<std::pair<long, CXString>>& buttons, long defaultButton)
      : CUI_Dialog(nullptr, "", nullptr) {
    const long buttonWidth = 90, buttonHeight = 24, gap = 8, margin = 12;
    const long count = static_cast<long>(buttons.size());
    // Three buttons need 3 * 98 + 24 = 318 and stay at the minimum of 320; four need 416.
    const long width = std::max<long>(320, count * (buttonWidth + gap) + 2 * margin);
    // Height for the text: its lines at about 16 pixels, wrapped at the width.
    CP_StringMetrics m = GetStringMetrics(nullptr, text);
    const long lineHeight = std::max<long>(14, m.ascent + m.descent + m.leading);
    // An estimate: with 296 pixels for the text, 600 pixels containing one line break count as 600
    // / 296 + 1 + 1 = 4 lines.
    const long lines = std::max<long>(1, m.width / (width - 2 * margin) + 1 +
                                            static_cast<long>(std::count(text.str16().begin(), text.str16().end(), u'\n')));
    // The cap bounds the dialog: even the longest text gives a height of 12 + 400 + 12 + 24 + 12 =
    // 460 before fitting.
    const long textHeight = std::min<long>(lines * lineHeight, 400);
    const long height = margin + textHeight + margin + buttonHeight + margin;
    std::vector<CUI_DialogItemLayout> items;
    CUI_DialogItemLayout label;
    // This id belongs to the text. ListenForMessage ignores clicks from it, so no button may use
    // 1000 as its answer.
    label.id = 1000;
    label.kind = CUI_DialogItemKind::StaticText;
    label.title = text;
    label.frame = CP_Rect(margin, margin, margin + textHeight, width - margin);
    items.push_back(label);
    long right = width - margin;
    // Placed from the right edge leftwards, hence the reverse order: at a width of 320 the last of
    // two buttons spans 218 to 308 and the first 120 to 210.
    for (auto it = buttons.rbegin(); it != buttons.rend(); ++it) {
      CUI_DialogItemLayout b;
      b.id = it->first;
      b.kind = CUI_DialogItemKind::Button;
      b.title = it->second;
      b.isDefault = it->first == defaultButton;
      b.frame = CP_Rect(height - margin - buttonHeight, right - buttonWidth, height - margin, right);
      right -= buttonWidth + gap;
      items.push_back(b);
    }
    m_buttons = buttons;
    const char* titles[] = {"", "Information", "Warning", "Question"};
    // Kinds outside 0 to 3 are clamped to stay within the titles. Building here sets m_created, so
    // DoModalDialog does not look for a layout, which this dialog has no name for.
    BuildFromItems(titles[std::clamp<long>(kind, 0, 3)], CP_Size(width, height), items);
  }

  // Sets the answer without EndDialog, so ExitDialog is not asked and the default button keeps its
  // own number instead of turning into 1.
  void ListenForMessage(const CP_Message& message) override {
    // Every button ends a message dialog with its own answer.
    if (message.code == kCP_MsgClicked)
      if (const long id = MessageItemID(message); id > 0 && id != 1000) {
        m_itemHit = 0;
        if (IsRunning()) m_itemHit = id;
      }
  }
  bool OnKeyDown(long key, CP_Event* event) override {
    if ((key & 0xFFFF) == 27) {
      // Escape gives Cancel when there is one, else the last button.
      long answer = m_buttons.back().first;
      // Cancel is found by its answer 2, wherever it stands. With Save and Don't Save alone,
      // Escape gives 4.
      for (const auto& b : m_buttons)
        if (b.first == 2) answer = 2;
      if (IsRunning()) m_itemHit = answer;
      return true;
    }
    // Enter is handled by the base class, which clicks the default button, and that click comes
    // back through ListenForMessage.
    return CUI_Dialog::OnKeyDown(key, event);
  }

 private:
  std::vector<std::pair<long, CXString>> m_buttons;
};

long runMessageDialog(long kind, const CXString& text, std::vector<std::pair<long, CXString>> buttons, long defaultButton) {
  // At least one button is needed: it is the way to answer, and the Escape handling takes the last
  // element of the list.
  if (buttons.empty()) buttons.emplace_back(1, standardButtonTitle(1));
  // 0 stands for the first button.
  if (!defaultButton) defaultButton = buttons.front().first;
  MessageDialog dialog(kind, text, buttons, defaultButton);
  return dialog.DoModalDialog();
}

}  // namespace

// Zero and negative numbers are empty places: 3, 4, 2, 0 gives Save, Don't Save and Cancel, with
// Save as the default. With no positive number at all, a single OK appears.
long dlgShowDialog(long kind, const CXString& text, long button1, long button2, long button3, long button4) {
  std::vector<std::pair<long, CXString>> buttons;
  for (long b : {button1, button2, button3, button4})
    if (b > 0) buttons.emplace_back(b, standardButtonTitle(b));
  return runMessageDialog(kind, text, std::move(buttons), 0);
}

// `defaultButton` is an answer, not a position. If no button has it, Enter falls back to the
// button that answers 1, where there is one.
long dlgShowDialog2(long kind, const CXString& text, long button1, long button2, long button3, long button4,
                    long defaultButton, long) {
  std::vector<std::pair<long, CXString>> buttons;
  for (long b : {button1, button2, button3, button4})
    if (b > 0) buttons.emplace_back(b, standardButtonTitle(b));
  return runMessageDialog(kind, text, std::move(buttons), defaultButton);
}

// The numbers paired with the titles are the possible results and must be positive, since
// ListenForMessage ignores others.
long dlgShowDialogTitled(long kind, const CXString& text, const std::vector<std::pair<long, CXString>>& buttons,
                         long defaultButton) {
  return runMessageDialog(kind, text, buttons, defaultButton);
}

long dlgMessageBox(const CXString& text, CP_Window*) { return runMessageDialog(1, text, {{1, "OK"}}, 1); }

long dlgShowWarning(const char* stringsName, long number) {
  CXString text;
  // When the string cannot be loaded, the user still sees the warning's number.
  if (!text.loadRsrc(stringsName, number, 0)) text.Format("Warning %ld.", number);
  return runMessageDialog(2, text, {{1, "OK"}}, 1);
}

bool dlgIsVisible() { return g_shownDialogs > 0; }
