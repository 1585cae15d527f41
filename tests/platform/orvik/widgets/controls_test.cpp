// Controls, text fields, the clipboard and copying a list's rows through it.

#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/widgets/wdg_clipboard.h"
#include "platform/orvik/widgets/wdg_combo_popup.h"
#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "tests/platform/orvik/widgets/widgets_fixture.h"

namespace wdgtest {
namespace {

struct Heard : CP_M_Listener {
  std::vector<std::pair<long, long>> messages;  // kind, code
  void ListenForMessage(const CP_Message& m) override { messages.push_back({m.kind, m.code}); }
  bool has(long kind, long code) const {
    return std::find(messages.begin(), messages.end(), std::pair<long, long>{kind, code}) != messages.end();
  }
};

using ControlsTest = WidgetFixture;

TEST_F(ControlsTest, ButtonsCheckBoxesAndRadioGroups) {
  Heard heard;
  auto* button = new CP_Button(window, CP_Rect(10, 10, 30, 90), "&Go", 31);
  auto* check = new CP_CheckBox(window, CP_Rect(40, 10, 60, 150), "Check", 32);
  auto* one = new CP_CheckBox(window, CP_Rect(70, 10, 90, 150), "One", 41);
  auto* two = new CP_CheckBox(window, CP_Rect(100, 10, 120, 150), "Two", 42);
  button->AddListener(&heard);
  check->AddListener(&heard);
  CP_RadioButtonGroup group;
  group.AddButton(one);
  group.AddButton(two);
  group.AddListener(&heard);
  EXPECT_EQ(group.GetCurrent(), 41);
  press(button, {5, 5});
  press(check, {5, 5});
  press(two, {5, 5});
  press(two, {5, 5});  // a second click on the current one keeps it on
  settle();
  EXPECT_TRUE(heard.has(31, kCP_MsgClicked));
  EXPECT_TRUE(check->IsChecked());
  EXPECT_TRUE(heard.has(32, kCP_MsgValueChanged));
  EXPECT_EQ(group.GetCurrent(), 42);
  EXPECT_TRUE(two->IsChecked());
  EXPECT_FALSE(one->IsChecked());
  button->Disable();
  heard.messages.clear();
  press(button, {5, 5});
  settle();
  EXPECT_TRUE(heard.messages.empty());

  // A button with a popup menu reports the chosen command.
  CUI_Menu* menu = parseMenuFromXML(R"(<menu id="9" title="P"><item id="77" title="Seven"/></menu>)", "P.xml", nullptr);
  ASSERT_NE(menu, nullptr);
  auto* popup = new CP_Button(window, CP_Rect(10, 100, 30, 180), "More", 33);
  popup->AttachPopupMenu(menu);
  menu->Release();
  auto* saved = gCP_ContextMenuRunner;
  gCP_ContextMenuRunner = [](CUI_Menu* m, HWND, const CP_Point&) { return m->getMenuItem(0L)->getCommand(); };
  EXPECT_EQ(popup->DoPopupMenuClick(), 77);
  gCP_ContextMenuRunner = saved;
}

TEST_F(ControlsTest, ComboPopupMenuChoosesFromItsMenu) {
  auto* combo = new CP_ComboPopupMenu(window, CP_Rect(10, 10, 30, 150), 60);
  Heard heard;
  combo->AddListener(&heard);
  EXPECT_EQ(combo->AppendMenuItem_Unicode(u"Name"), 1);
  EXPECT_EQ(combo->AppendMenuItem_Unicode(u"Date"), 2);
  combo->SetItemData(2, 4711);
  static long s_offered = 0;
  auto* saved = gCP_ContextMenuRunner;
  gCP_ContextMenuRunner = [](CUI_Menu* m, HWND, const CP_Point&) {
    s_offered = m->countMenuItems();
    return 2L;
  };
  press(combo, {5, 5});
  settle();
  gCP_ContextMenuRunner = saved;
  EXPECT_EQ(s_offered, 2);
  EXPECT_EQ(combo->GetControlVal(), 2);
  EXPECT_EQ(combo->GetText(), CXString("Date"));
  EXPECT_EQ(combo->GetItemData(combo->GetControlVal()), 4711);
  EXPECT_TRUE(heard.has(60, kCP_MsgValueChanged));
  EXPECT_EQ(combo->FindMenuItem_Unicode(u"name"), 1);
  EXPECT_EQ(combo->FindMenuItem_Unicode(u"size"), 0);
  combo->SetControlVal(7);  // no such item: unchanged
  EXPECT_EQ(combo->GetControlVal(), 2);
  combo->SetText("Custom");
  combo->UpdateEditPart();
  EXPECT_EQ(combo->GetText(), CXString("Date"));
  combo->RemoveAllMenuItems();
  EXPECT_EQ(combo->GetControlVal(), 0);
}

TEST_F(ControlsTest, SliderDragsAndClamps) {
  auto* slider = new CP_Slider(window, CP_Rect(10, 10, 30, 218), 0, 100);
  Heard heard;
  slider->AddListener(&heard);
  const POINT from = screenPoint(slider, {4, 10});
  usrInjectMouseButton(UsrMouseButton::Left, true, from.x, from.y);
  usrInjectMouseMove(from.x + 100, from.y);
  usrInjectMouseButton(UsrMouseButton::Left, false, from.x + 100, from.y);
  settle();
  EXPECT_EQ(slider->GetValue(), 50);
  EXPECT_TRUE(heard.has(kCP_MsgKindSlider, 50));
  slider->SetValue(500);
  EXPECT_EQ(slider->GetValue(), 100);
}

TEST_F(ControlsTest, TextFieldTypingSelectionFiltersAndReadOnly) {
  auto* field = new CP_TextField_SingleLine(window, CP_Rect(10, 10, 30, 200), window, 50, 8);
  Heard heard;
  field->AddListener(&heard);
  field->SetText_Unicode(u"hello");
  field->SetFocus();
  EXPECT_TRUE(heard.has(50, kCP_MsgFocusGained));
  for (char16_t c : std::u16string(u" world")) field->OnKeyDown(c | kCP_CharacterKey, nullptr);
  EXPECT_EQ(field->GetText(), CXString("hello wo"));  // at most 8 characters
  field->OnKeyDown(kCP_KeyHome, nullptr);
  field->OnKeyDown(kCP_KeyRight | kCP_ShiftKey, nullptr);
  field->OnKeyDown(kCP_KeyRight | kCP_ShiftKey, nullptr);
  long start = 0, end = 0;
  field->GetSelection(start, end);
  EXPECT_EQ(start, 0);
  EXPECT_EQ(end, 2);
  field->OnKeyDown('J' | kCP_CharacterKey, nullptr);
  EXPECT_EQ(field->GetText(), CXString("Jllo wo"));
  field->OnKeyDown(8 | kCP_CharacterKey, nullptr);
  EXPECT_EQ(field->GetText(), CXString("llo wo"));
  field->SelectAll();
  field->OnClearCommand();
  EXPECT_TRUE(field->GetText().isEmpty());
  field->SetText("two\nlines");
  EXPECT_EQ(field->GetText(), CXString("two line"));  // one line, cut at 8
  field->OnKeyDown(13 | kCP_CharacterKey, nullptr);
  EXPECT_TRUE(heard.has(50, kTF_MsgReturn));
  field->SetReadOnly(true);
  EXPECT_FALSE(field->AddCharacter(u'x'));
  field->OnKeyDown(8 | kCP_CharacterKey, nullptr);
  EXPECT_EQ(field->GetText(), CXString("two line"));

  auto* number = new CP_TextField_SingleLine(window, CP_Rect(40, 10, 60, 200), window, 51);
  number->AttachFilter(new CNumberChecker(-50, 200));
  for (char16_t c : std::u16string(u"-a2x5")) number->AddCharacter(c);
  EXPECT_EQ(number->GetText(), CXString("-25"));  // letters never
  EXPECT_FALSE(number->AddCharacter(u'9'));       // -259 is below -50
  EXPECT_FALSE(number->AddCharacter(u'-'));       // a minus only first
  number->SetText("");
  EXPECT_TRUE(number->AddCharacter(u'2'));
  EXPECT_TRUE(number->AddCharacter(u'0'));
  EXPECT_FALSE(number->AddCharacter(u'1'));  // 201 is beyond 200
  CNumberChecker check(1, 12);
  long value = 0;
  EXPECT_TRUE(check.Check("12", &value));
  EXPECT_EQ(value, 12);
  for (const char* bad : {"", "-", "0", "13", "1x", "99999999999"}) EXPECT_FALSE(check.Check(bad)) << bad;
}

TEST_F(ControlsTest, ClipboardTextAndDataRoundTrip) {
  ASSERT_TRUE(CP_Clipboard::SetText(CXString(u"Grüße"), window->GetFrameWindow()));
  CXString text;
  ASSERT_TRUE(CP_Clipboard::GetText(text));
  EXPECT_EQ(text, CXString(u"Grüße"));
  const UINT format = CP_Clipboard::RegisterFormat("Orvik Test Records");
  EXPECT_EQ(format, CP_Clipboard::RegisterFormat("Orvik Test Records"));
  ASSERT_TRUE(CP_Clipboard::SetData(format, {1, 2, 3}));
  EXPECT_FALSE(CP_Clipboard::HasFormat(13));  // replaced the text
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(CP_Clipboard::GetData(format, bytes));
  EXPECT_EQ(bytes, (std::vector<uint8_t>{1, 2, 3}));
  ASSERT_TRUE(CP_Clipboard::Clear());
  EXPECT_FALSE(CP_Clipboard::GetData(format, bytes));
}

TEST_F(ControlsTest, ListRowsCopiedAndPastedThroughTheClipboard) {
  struct Source : CP_M_DragSource {
    void OnAddDragData(CP_DragData&) override {}
    bool OnGetData(UINT format, std::vector<uint8_t>& out) override {
      if (format != 13) return false;
      const std::u16string t = u"b\nc";
      out.assign(reinterpret_cast<const uint8_t*>(t.c_str()), reinterpret_cast<const uint8_t*>(t.c_str() + t.size() + 1));
      return true;
    }
  } source;
  CUI_ListControl list(window, CP_Rect(10, 10, 200, 200), window, 0, true);
  for (const char* name : {"a", "b", "c"}) list.AppendItem(name);
  list.SelectOne(1);
  list.SetSelectItem(2, true);
  CP_DragData copied;
  list.OnAddDragData(copied);
  copied.Promise(13);  // the text is made only when it is asked for
  ASSERT_TRUE(CP_Clipboard::Export(copied, &source));
  CP_DragData pasted;
  ASSERT_TRUE(CP_Clipboard::Import(pasted, {lvRowsDragFormat(), 13}));
  ASSERT_NE(pasted.Find(lvRowsDragFormat()), nullptr);
  EXPECT_EQ(cpUnpackLongs(*pasted.Find(lvRowsDragFormat())), (std::vector<long>{1, 2}));
  CXString text;
  ASSERT_TRUE(CP_Clipboard::GetText(text));
  EXPECT_EQ(text, CXString("b\nc"));
  EXPECT_EQ(list.FindItem("C"), 2);
  EXPECT_EQ(list.FindItem("zz"), -1);
}

}  // namespace
}  // namespace wdgtest
