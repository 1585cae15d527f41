// Dialogs from layouts run modally: the items are filled and OK is clicked
// while the dialog's loop runs; ExitDialog sees the values.

#include <cctype>

#include "platform/orvik/ui/ui_dialog.h"
#include "platform/orvik/ui/ui_dialog_items.h"
#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/win32/user/user.h"
#include "tests/platform/orvik/ui/app_fixture.h"

namespace uitest {
namespace {

// The ids tie the layout to the code: NameDialog reads 4 as the name and 5 as the box, and
// DoModalDialog answers 1 for OK and 2 for Cancel. In XML "&amp;Name:" stands for "&Name:".
const char* kDialog = R"(<?xml version="1.0" encoding="UTF-8"?>
<dialog title="Name It" width="320" height="120">
  <item id="3" kind="text" title="&amp;Name:" x="10" y="12" width="60" height="20"/>
  <item id="4" kind="edit" text="" x="80" y="10" width="220" height="22" maxlength="8"/>
  <item id="5" kind="checkbox" title="Remember" x="80" y="40" width="200" height="20"/>
  <item id="1" kind="button" title="OK" default="1" x="140" y="84" width="80" height="24"/>
  <item id="2" kind="button" title="Cancel" x="230" y="84" width="80" height="24"/>
</dialog>
)";

class NameDialog : public CUI_Dialog {
 public:
  // The layout is looked up by name in the given folder, so "Dlg Name" finds the "Dlg Name.xml"
  // that a test has written there.
  NameDialog(const std::string& folder) : CUI_Dialog(nullptr, "Dlg Name", folder.c_str()) {}
  void InitDialog() override { ++inits; }
  // OK only with a name.
  void EnableButtons() override { EnableItem(1, !GetItemText(4).isEmpty()); }
  // The values are copied into members here so that a test can compare them after DoModalDialog
  // has returned. It runs for a cancelled dialog as well, with accepted false.
  bool ExitDialog(bool accepted) override {
    exits.push_back(accepted);
    name = GetItemText(4).getUTF8();
    remember = GetCheckValue(5);
    return true;
  }
  void OnDialogShow() override { shown = true; }
  int inits = 0;
  bool shown = false;
  std::vector<bool> exits;
  std::string name;
  // Neither 0 nor 1, so a run in which ExitDialog never read the box cannot pass for one that did.
  long remember = -1;
};

void clickItem(CUI_Dialog& dialog, long id) {
  // The item's bounds are in port coordinates while the injected mouse works in screen
  // coordinates, so the centre is converted first. Press and release happen at the same point,
  // which makes them a click on that item.
  const CP_Rect r = dialog.GetItemPaneByID(id)->GetPortBoundsRect();
  const CP_Point p = dialog.PortToGlobal(CP_Point((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  usrInjectMouseButton(UsrMouseButton::Left, true, p.h, p.v);
  usrInjectMouseButton(UsrMouseButton::Left, false, p.h, p.v);
}

TEST_F(AppFixture, ADialogFromItsLayoutRunsModallyAndItsItemsReachExitDialog) {
  write("Dlg Name.xml", kDialog);
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  NameDialog dialog(dir.string());
  // DoModalDialog can build the dialog by itself, as the next test shows. Creating it beforehand
  // allows the title, the items and the first button states to be checked before the loop starts.
  ASSERT_TRUE(dialog.CreateDialogUI()) << uilLastLayoutError().Text();
  EXPECT_EQ(dialog.inits, 1);
  EXPECT_EQ(dialog.GetTitle().getUTF8(), "Name It");
  ASSERT_NE(dialog.GetItemByID(4), nullptr);
  EXPECT_EQ(dialog.GetItemByID(99), nullptr);
  EXPECT_FALSE(dialog.IsItemEnabled(1)) << "EnableButtons ran after InitDialog";

  bool okWasOffWhileEmpty = false, okOnWithName = false, frameDisabled = false;
  // DoModalDialog does not return until the dialog ends, so the test acts from an idler that gets
  // its turns inside the dialog's loop. Checks made there are kept in flags and tested afterwards.
  FunctionIdler tester([&](FunctionIdler& self) {
    if (self.turns == 2) {
      frameDisabled = !IsWindowEnabled(app.GetMainFrameWindow());
      okWasOffWhileEmpty = !dialog.IsItemEnabled(1);
      // Type into the name field (it has the typing), then tick the box by a click.
      for (char16_t c : std::u16string(u"Ab")) {
        // The key code is that of the capital letter while the typed character is given
        // separately, so 'B' with u'b' types a small b. The release carries no character.
        usrInjectKey(c == u'A' ? 'A' : 'B', true, c);
        usrInjectKey(c == u'A' ? 'A' : 'B', false);
      }
      clickItem(dialog, 5);
    } else if (self.turns == 20) {
      okOnWithName = dialog.IsItemEnabled(1);
      clickItem(dialog, 1);
    } else if (self.turns > 400) {
      dialog.EndDialog(2);  // keeps a broken run from hanging
    }
  });
  tester.StartIdling();
  // The result is the id of the item that ended the dialog, here 1 for OK.
  const long hit = dialog.DoModalDialog();
  tester.StopIdling();

  EXPECT_TRUE(dialog.shown);
  EXPECT_TRUE(frameDisabled) << "the main frame is disabled while the dialog runs";
  // The frame must be usable again after the dialog; frameDisabled holds what was seen while it
  // ran.
  EXPECT_TRUE(IsWindowEnabled(app.GetMainFrameWindow()));
  EXPECT_TRUE(okWasOffWhileEmpty);
  EXPECT_TRUE(okOnWithName);
  EXPECT_EQ(hit, 1);
  EXPECT_EQ(dialog.exits, std::vector<bool>{true});
  EXPECT_EQ(dialog.name, "Ab");
  EXPECT_EQ(dialog.remember, 1);
}

TEST_F(AppFixture, EscapeCancelsAndTextFieldsKeepTheirLimit) {
  write("Dlg Name.xml", kDialog);
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  NameDialog dialog(dir.string());
  FunctionIdler tester([&](FunctionIdler& self) {
    if (self.turns == 2) {
      // The limit applies to text set by the program as well as to typing. The first 8 characters
      // are "far too ", the last of them a space.
      dialog.SetItemText(4, "far too long a name");
      usrInjectKey(VK_ESCAPE, true, 27);
      usrInjectKey(VK_ESCAPE, false);
    } else if (self.turns > 400) {
      dialog.EndDialog(1);
    }
  });
  tester.StartIdling();
  // Escape acts as the Cancel button and gives its id, 2. ExitDialog still runs, which is why the
  // name can be checked below.
  EXPECT_EQ(dialog.DoModalDialog(), 2);
  tester.StopIdling();
  EXPECT_EQ(dialog.exits, std::vector<bool>{false});
  EXPECT_EQ(dialog.name, "far too ") << "cut to maxlength 8";
}

TEST_F(AppFixture, PasswordFieldsShowBulletsAndKeepTheirText) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  NameDialog dialog(dir.string());
  // The layout comes from memory, so nothing is written to the folder; the name given last is the
  // one that layout errors would report.
  ASSERT_TRUE(dialog.CreateDialogUIFromText(
      "<dialog width=\"200\" height=\"80\">\n"
      "<item id=\"4\" kind=\"edit\" text=\"\" x=\"0\" y=\"0\" width=\"90\" height=\"22\" secret=\"1\"/>\n"
      "<item id=\"6\" kind=\"edit\" text=\"\" x=\"100\" y=\"0\" width=\"90\" height=\"22\"/>\n"
      "<item id=\"1\" kind=\"button\" title=\"OK\" x=\"0\" y=\"40\" width=\"60\" height=\"24\"/></dialog>",
      "Dlg Secret.xml"));
  // The cast gives null if the item is missing or is not an edit field, and the assertion stops
  // the test before either pointer is used.
  auto* secret = dynamic_cast<CUI_DialogEditText*>(dialog.GetItemPaneByID(4));
  auto* plain = dynamic_cast<CUI_DialogEditText*>(dialog.GetItemPaneByID(6));
  ASSERT_TRUE(secret && plain);
  // The é takes two bytes in UTF-8, so this is 7 bytes but 6 characters, and 6 bullets are
  // expected. The letter t is no hex digit, so it ends the escape before it.
  dialog.SetItemText(4, CXString::fromUTF8("s3cr\xC3\xA9t"));
  dialog.SetItemText(6, "visible");
  EXPECT_TRUE(secret->IsSecret());
  EXPECT_EQ(secret->DisplayText().getUTF8(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2")
      << "one bullet for each character";
  EXPECT_EQ(dialog.GetItemText(4).getUTF8(), "s3cr\xC3\xA9t") << "the dialog still reads the password";
  EXPECT_FALSE(plain->IsSecret());
  EXPECT_EQ(plain->DisplayText().getUTF8(), "visible");
}

// Radio buttons next to each other form a group: a click turns the clicked
// one on and the rest of its group off, a click on the one that is on keeps
// it on, another group (after a check box) is not touched, and each click
// reaches the dialog. Setting a value changes that button only.
TEST_F(AppFixture, RadioButtonsNextToEachOtherActAsOneGroup) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  NameDialog dialog(dir.string());
  ASSERT_TRUE(dialog.CreateDialogUIFromText(
      "<dialog width=\"300\" height=\"120\">\n"
      "<item id=\"10\" kind=\"radio\" title=\"One\" x=\"0\" y=\"0\" width=\"60\" height=\"20\" value=\"1\"/>\n"
      "<item id=\"11\" kind=\"radio\" title=\"Two\" x=\"70\" y=\"0\" width=\"60\" height=\"20\"/>\n"
      "<item id=\"12\" kind=\"radio\" title=\"Three\" x=\"140\" y=\"0\" width=\"60\" height=\"20\"/>\n"
      "<item id=\"13\" kind=\"checkbox\" title=\"Box\" x=\"0\" y=\"30\" width=\"60\" height=\"20\"/>\n"
      "<item id=\"14\" kind=\"radio\" title=\"Left\" x=\"0\" y=\"60\" width=\"60\" height=\"20\" value=\"1\"/>\n"
      "<item id=\"15\" kind=\"radio\" title=\"Right\" x=\"70\" y=\"60\" width=\"60\" height=\"20\"/>\n"
      "<item id=\"1\" kind=\"button\" title=\"OK\" x=\"0\" y=\"90\" width=\"60\" height=\"24\"/></dialog>",
      "Dlg Radio.xml"));
  // Only click messages are counted, so other messages that an item may send do not disturb the
  // total.
  struct Clicks : CP_M_Listener {
    void ListenForMessage(const CP_Message& m) override {
      if (m.code == kCP_MsgClicked) ++count;
    }
    int count = 0;
  } clicks;
  // The check box 13 is left out on purpose: only radio buttons report to the counter.
  for (long id : {10L, 11L, 12L, 14L, 15L}) dialog.GetItemByID(id)->AddListener(&clicks);
  // Gives one digit for each item in the order 10, 11, 12, 13, 14, 15, so "100010" means that 10
  // and 14 are on.
  auto values = [&] {
    std::string v;
    for (long id : {10L, 11L, 12L, 13L, 14L, 15L}) v += char('0' + dialog.GetCheckValue(id));
    return v;
  };
  EXPECT_EQ(values(), "100010") << "as the layout sets them";
  // A group includes the button it is asked of: 10, 11 and 12 make three. The check box 13 ends
  // that run, so 14 and 15 form another, and 13 itself belongs to none.
  EXPECT_EQ(dialog.GetItemByID(11)->RadioGroup().size(), 3u);
  EXPECT_EQ(dialog.GetItemByID(15)->RadioGroup().size(), 2u);
  EXPECT_TRUE(dialog.GetItemByID(13)->RadioGroup().empty());
  struct Step {
    long click;
    const char* after;
  } const steps[] = {{12, "001010"}, {12, "001010"}, {11, "010010"}, {15, "010001"}, {13, "010101"}, {10, "100101"}};
  for (const Step& st : steps) {
    dialog.GetItemByID(st.click)->SimulateClick();
    EXPECT_EQ(values(), st.after) << "after a click on " << st.click;
  }
  // Six steps, less the one on check box 13, leave five counted clicks.
  EXPECT_EQ(clicks.count, 5) << "every click on a radio button reaches the dialog, the repeated one too";
  // After the last step 10 is on. Setting 12 by code does not turn it off, so two buttons of one
  // group are on together.
  dialog.SetCheckValue(12, 1);
  EXPECT_EQ(values(), "101101") << "a value set is that button's only";
}

TEST_F(AppFixture, MalformedDialogLayoutsAreRefusedWithFileAndLine) {
  TestApp app(program);
  // Each text puts its fault on the second line, so one expected line number serves all cases. The
  // second string is only a part of the message. The byte 0xFF cannot occur in UTF-8, so the last
  // case fails on its encoding.
  const std::pair<const char*, const char*> cases[] = {
      {"<dialog width=\"10\" height=\"10\">\n<item id=\"1\" kind=\"slider\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/></dialog>",
       "unknown item kind"},
      {"<dialog width=\"10\" height=\"10\">\n<item kind=\"text\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/></dialog>", "no id"},
      {"<dialog width=\"10\" height=\"10\">\n<item id=\"1\" kind=\"text\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/>"
       "<item id=\"1\" kind=\"text\" x=\"0\" y=\"0\" width=\"5\" height=\"5\"/></dialog>",
       "used twice"},
      {"<dialog width=\"10\" height=\"10\">\n<item id=\"1\" kind=\"text\" x=\"0\" y=\"0\" width=\"-5\" height=\"5\"/></dialog>",
       "needs x, y"},
      {"<dialog width=\"10\" height=\"10\">\n<button id=\"1\"/></dialog>", "unknown element"},
      {"<dialog width=\"10\" height=\"10\">\n<item id=\"1\" kind=\"text\" title=\"\xFF\"/></dialog>", "invalid"},
  };
  for (const auto& [text, message] : cases) {
    // A new dialog for each case starts inits at 0, so the count shows that InitDialog did not run
    // for this refused layout.
    NameDialog dialog(dir.string());
    EXPECT_FALSE(dialog.CreateDialogUIFromText(text, "Dlg Bad.xml")) << message;
    // The last error is shared state that a later layout can replace, so it is read directly after
    // the call it belongs to.
    EXPECT_EQ(uilLastLayoutError().file, "Dlg Bad.xml");
    EXPECT_EQ(uilLastLayoutError().line, 2) << uilLastLayoutError().Text();
    EXPECT_NE(uilLastLayoutError().message.find(message), std::string::npos) << uilLastLayoutError().Text();
    EXPECT_EQ(dialog.inits, 0);
  }
  NameDialog missing(dir.string());
  // This test writes no "Dlg Name.xml", so there is nothing to build from. The 0 differs from the
  // ids 1 and 2 that a finished dialog gives.
  EXPECT_EQ(missing.DoModalDialog(), 0) << "no layout, no dialog";
}

TEST_F(AppFixture, TabAndShiftTabMoveTheTypingBetweenTheEnabledFieldsInOrder) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  NameDialog dialog(dir.string());
  // Fields 4, 6 (disabled), 7 and 8 with a box and buttons between them.
  ASSERT_TRUE(dialog.CreateDialogUIFromText(
      "<dialog width=\"300\" height=\"140\">\n"
      "<item id=\"4\" kind=\"edit\" text=\"\" x=\"0\" y=\"0\" width=\"90\" height=\"22\"/>\n"
      "<item id=\"5\" kind=\"checkbox\" title=\"Box\" x=\"100\" y=\"0\" width=\"90\" height=\"22\"/>\n"
      "<item id=\"6\" kind=\"edit\" text=\"\" enabled=\"0\" x=\"0\" y=\"30\" width=\"90\" height=\"22\"/>\n"
      "<item id=\"7\" kind=\"edit\" text=\"\" x=\"100\" y=\"30\" width=\"90\" height=\"22\"/>\n"
      "<item id=\"8\" kind=\"edit\" text=\"old\" x=\"200\" y=\"30\" width=\"90\" height=\"22\"/>\n"
      "<item id=\"1\" kind=\"button\" title=\"OK\" x=\"0\" y=\"100\" width=\"60\" height=\"24\"/>\n"
      "<item id=\"2\" kind=\"button\" title=\"Cancel\" x=\"80\" y=\"100\" width=\"60\" height=\"24\"/></dialog>",
      "Dlg Tabs.xml"));
  ASSERT_FALSE(dialog.IsItemEnabled(6));
  // Each step: Tab (or Shift+Tab), then a letter typed into the field that has the typing.
  struct Step {
    bool shift;
    char16_t letter;
  };
  // Three Tabs go forward and three go back. Each letter is different, so the final texts show
  // which step typed last into a field.
  const Step steps[] = {{false, u'a'}, {false, u'b'}, {false, u'c'}, {true, u'd'}, {true, u'e'}, {true, u'f'}};
  size_t next = 0;
  std::vector<long> targets;
  // Gives the id of the edit field that is the target now, or 0 if none of the four is.
  auto targetID = [&] {
    for (long id : {4L, 6L, 7L, 8L})
      if (auto* edit = dynamic_cast<CUI_DialogEditText*>(dialog.GetItemPaneByID(id)); edit && edit->IsTarget()) return id;
    return 0L;
  };
  // Turn 2 notes the first field; then a step every 16 turns and, 8 turns on, the field it reached.
  FunctionIdler tester([&](FunctionIdler& self) {
    if (self.turns == 2) targets.push_back(targetID());
    // The sizes keep steps and notes in turn: a step needs the field of the previous one to be
    // noted already, a note needs a step not yet noted. Turn 16 makes step 1 with one target
    // noted, turn 24 notes the second, turn 32 makes step 2.
    if (self.turns % 16 == 0 && next < std::size(steps) && targets.size() == next + 1) {
      const Step& step = steps[next++];
      // Shift is held only around the Tab and released before the letter, so it affects the
      // direction and not the typing.
      if (step.shift) usrInjectKey(VK_SHIFT, true);
      usrInjectKey(VK_TAB, true, 9);
      usrInjectKey(VK_TAB, false);
      if (step.shift) usrInjectKey(VK_SHIFT, false);
      usrInjectKey(std::toupper(static_cast<int>(step.letter)), true, step.letter);
      usrInjectKey(std::toupper(static_cast<int>(step.letter)), false);
    } else if (self.turns % 16 == 8 && targets.size() == next && next > 0) {
      targets.push_back(targetID());
      // The dialog ends only after the field reached by the last step has been noted, which gives
      // 7 targets for 6 steps.
      if (next == std::size(steps)) dialog.EndDialog(2);
    }
    if (self.turns > 4000) dialog.EndDialog(2);  // keeps a broken run from hanging
  });
  tester.StartIdling();
  dialog.DoModalDialog();
  tester.StopIdling();
  // 4 -> 7 (the disabled 6 is skipped) -> 8 -> wraps to 4; back: 4 -> 8 -> 7 -> 4.
  EXPECT_EQ(targets, (std::vector<long>{4, 7, 8, 4, 8, 7, 4}));
  // Field 7 got "a" on the way forward and "e" on the way back; had the text not been selected,
  // both letters would remain. In the same way "d" replaced "b" in field 8, and "f" replaced "c"
  // in field 4.
  EXPECT_EQ(dialog.GetItemText(7).getUTF8(), "e") << "tabbing into a field selects its text, so typing replaces it";
  EXPECT_EQ(dialog.GetItemText(8).getUTF8(), "d");
  EXPECT_EQ(dialog.GetItemText(4).getUTF8(), "f");
  EXPECT_EQ(dialog.GetItemText(6).getUTF8(), "");
}

TEST_F(AppFixture, MessageDialogsAnswerWithThePressedButton) {
  TestApp app(program);
  ASSERT_TRUE(app.Initialize());
  FunctionIdler presser([&](FunctionIdler& self) {
    if (self.turns == 2) {
      usrInjectKey(VK_RETURN, true, 13);
      usrInjectKey(VK_RETURN, false);
    }
  });
  presser.StartIdling();
  EXPECT_EQ(dlgShowDialog2(3, "Save the changes?", 2, 4, 3, 0, 3), 3) << "Return gives the default answer";
  // The presser acts only on turn 2, and its counter is past that after the first dialog. Without
  // the reset nobody would press Return in the second one, and the test would hang.
  presser.turns = 0;
  EXPECT_EQ(dlgShowDialog(3, "Go on?", 1, 2), 1);
  presser.StopIdling();
  EXPECT_FALSE(dlgIsVisible());
}

}  // namespace
}  // namespace uitest
