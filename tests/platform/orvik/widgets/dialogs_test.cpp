// The file and colour dialogs as windows: driven from their opened hooks by
// injected keys and clicks, and read back through their callers' calls.

#include "platform/orvik/widgets/wdg_controls.h"
#include "platform/orvik/widgets/wdg_file_dialogs.h"
#include "platform/orvik/widgets/wdg_list_control.h"
#include "platform/orvik/widgets/wdg_text_field.h"
#include "tests/platform/orvik/widgets/widgets_fixture.h"

namespace wdgtest {
namespace {

struct DialogsTest : WidgetFixture {
  void SetUp() override {
    WidgetFixture::SetUp();
    folder = dir / "pictures";
    std::filesystem::create_directories(folder / "Older");
    for (const char* name : {"b.tif", "A.TIF", "notes.txt", "c.jpg", ".hidden.tif"}) std::ofstream(folder / name) << "x";
    start = CP_FileSpec(folder.string());
  }
  void TearDown() override {
    CP_FileDialogWindow::SetOpenedHook(nullptr);
    CP_ChooseColor_Dialog::SetOpenedHook(nullptr);
    WidgetFixture::TearDown();
  }
  static std::vector<std::string> listed(CP_FileDialogWindow& w) {
    std::vector<std::string> out;
    for (long r = 0; r < w.GetList()->CountItems(); ++r) out.push_back(w.GetList()->GetItemText(r, 0).getUTF8());
    return out;
  }
  static void key(int vk, char16_t c = 0) {
    usrInjectKey(vk, true, c);
    usrInjectKey(vk, false);
  }
  static void type(const std::string& text) {
    for (char c : text) key(c >= 'a' && c <= 'z' ? c - 32 : c, static_cast<char16_t>(c));
  }
  std::filesystem::path folder;
  CP_FileSpec start;
};

TEST_F(DialogsTest, SelectFileListsFiltersAndReturnsThePath) {
  std::vector<std::string> seen;
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    seen = listed(w);
    // Second row is "A.TIF" (folders first, names without case); pick it
    // with the keyboard, Tab going from the name to the list.
    EXPECT_TRUE(w.GetNameField()->IsTarget());
    w.GetList()->SelectOne(0);
    key(VK_TAB);
    key(VK_DOWN);
    key(VK_RETURN, u'\r');
  });
  const std::vector<CP_FileFilter> filters = cpParseFileFilters("Images|*.tif;*.jpg|Text|*.txt");
  CP_SelectFile_Dialog dialog;
  ASSERT_TRUE(dialog.AskForFile("Open", &start, 0, false, &filters, "", kSF_MustExist, ""));
  EXPECT_EQ(seen, (std::vector<std::string>{"Older/", "A.TIF", "b.tif", "c.jpg"}));
  ASSERT_EQ(dialog.GetFileCount(), 1);
  EXPECT_EQ(dialog.GetNthFileSpec(0).Path(), (folder / "A.TIF").string());
  EXPECT_FALSE(dialog.GetNthFileSpec(1).IsValid());
}

void clickRow(CUI_ListControl* list, long row) {
  const POINT pt = WidgetFixture::screenPoint(list, {20, list->GetItemRect(row).top + 4});
  usrInjectMouseButton(UsrMouseButton::Left, true, pt.x, pt.y);
  usrInjectMouseButton(UsrMouseButton::Left, false, pt.x, pt.y);
}

TEST_F(DialogsTest, TypedPatternFiltersTheList) {
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    w.GetNameField()->SetTargetSelf();
    w.GetNameField()->SetText("*.tx");
    key('T', u't');
    key(VK_RETURN, u'\r');  // the list shows "Older/", "notes.txt"
    clickRow(w.GetList(), 1);
    key(VK_RETURN, u'\r');
  });
  CP_SelectFile_Dialog dialog;
  ASSERT_TRUE(dialog.AskForFile("Open", &start, -1, false, nullptr, "", 0, ""));
  EXPECT_EQ(dialog.GetNthFileSpec(0).Path(), (folder / "notes.txt").string());
}

TEST_F(DialogsTest, FoldersOpenAndBackspaceGoesUp) {
  std::ofstream(folder / "Older" / "old.tif") << "x";
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    clickRow(w.GetList(), 0);
    key(VK_RETURN, u'\r');  // into "Older"
    key(VK_BACK, u'\b');    // back up
    clickRow(w.GetList(), 0);
    key(VK_RETURN, u'\r');  // into "Older" again
    clickRow(w.GetList(), 0);
    key(VK_RETURN, u'\r');  // "old.tif"
  });
  CP_SelectFile_Dialog dialog;
  ASSERT_TRUE(dialog.AskForFile("Open", &start, -1, false, nullptr, "", 0, ""));
  EXPECT_EQ(dialog.GetNthFileSpec(0).Path(), (folder / "Older" / "old.tif").string());
}

TEST_F(DialogsTest, MultipleFilesAndCancel) {
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    w.GetList()->SelectOne(1);
    w.GetList()->SetSelectItem(3, true);
    w.Accept();
  });
  CP_SelectFile_Dialog dialog;
  ASSERT_TRUE(dialog.AskForFile("Open", &start, -1, true, nullptr, "", 0, ""));
  ASSERT_EQ(dialog.GetFileCount(), 2);
  EXPECT_EQ(dialog.GetNthFileSpec(1).GetFileName(), CXString("c.jpg"));

  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow&) { key(VK_ESCAPE, 27); });
  EXPECT_FALSE(dialog.AskForFile("Open", &start, -1, true, nullptr, "", 0, ""));
  EXPECT_EQ(dialog.GetFileCount(), 0);
}

TEST_F(DialogsTest, SaveAsTakesATypedNameWithTheDefaultExtension) {
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    EXPECT_EQ(w.GetNameField()->GetText(), CXString("Untitled"));
    // The keys go to the name at once, as in every save dialog.
    EXPECT_TRUE(w.GetNameField()->IsTarget());
    type("report");  // replaces the selected default name
    key(VK_RETURN, u'\r');
  });
  CP_FileSaveAs_Dialog save;
  ASSERT_TRUE(save.AskForFileName("Save", "Untitled", &start, "txt"));
  EXPECT_EQ(save.GetFileSpec().Path(), (folder / "report.txt").string());

  // A name that would leave the folder is refused; the dialog stays until cancelled.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    w.GetNameField()->SetText("../escape");
    w.Accept();
    EXPECT_TRUE(w.GetChosen().empty());
    w.Cancel();
  });
  EXPECT_FALSE(save.AskForFileName("Save", "x", &start, "txt"));
}

// While a file dialog runs the main window waits for it, as behind every
// modal dialog (the window manager's focus following the pointer into it
// cannot make it active and take the name typed next); it has the
// activation and the keyboard again once the dialog closes.
TEST_F(DialogsTest, AFileDialogDisablesTheMainWindowUntilItCloses) {
  const HWND frame = app->GetMainFrameWindow();
  ASSERT_TRUE(IsWindowEnabled(frame));
  const HWND activeBefore = GetActiveWindow(), focusBefore = GetFocus();
  bool frameDisabled = false, dialogActive = false;
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    frameDisabled = !IsWindowEnabled(frame);
    dialogActive = GetActiveWindow() == w.GetFrameWindow();
    type("report");
    key(VK_RETURN, u'\r');
  });
  CP_FileSaveAs_Dialog save;
  ASSERT_TRUE(save.AskForFileName("Save", "Untitled", &start, "txt"));
  EXPECT_EQ(save.GetFileSpec().Path(), (folder / "report.txt").string());
  EXPECT_TRUE(frameDisabled) << "the main window is disabled while the dialog runs";
  EXPECT_TRUE(dialogActive);
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(GetActiveWindow(), activeBefore) << "the window active before has the activation again";
  EXPECT_EQ(GetFocus(), focusBefore);

  // Cancelled, the same.
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow&) { key(VK_ESCAPE, 27); });
  EXPECT_FALSE(save.AskForFileName("Save", "Untitled", &start, "txt"));
  EXPECT_TRUE(IsWindowEnabled(frame));
  EXPECT_EQ(GetActiveWindow(), activeBefore);
}

TEST_F(DialogsTest, SelectDirectoryAndChooseColor) {
  CP_FileDialogWindow::SetOpenedHook([&](CP_FileDialogWindow& w) {
    EXPECT_EQ(listed(w), std::vector<std::string>{"Older/"});  // folders only
    w.GetList()->SelectOne(0);
    key(VK_RETURN, u'\r');
  });
  CP_FileSpec chosen;
  ASSERT_TRUE(CP_SelectDirectory_Dialog().SelectDirectory("Folder", &start, chosen));
  EXPECT_EQ(chosen.Path(), (folder / "Older").string());

  CP_ChooseColor_Dialog::SetOpenedHook([](CP_Window&, CP_Slider* rgb[3]) {
    rgb[0]->SetValue(255);
    rgb[1]->SetValue(300);  // kept within 0-255
    rgb[2]->SetValue(16);
    key(VK_RETURN, u'\r');
  });
  CP_RGBColor color = CP_RGB_BLACK;
  ASSERT_TRUE(CP_ChooseColor_Dialog().ChooseColorA(color));
  EXPECT_EQ(color, CP_RGBColor::From8(255, 255, 16));
  CP_ChooseColor_Dialog::SetOpenedHook([](CP_Window&, CP_Slider* rgb[3]) {
    rgb[0]->SetValue(0);
    key(VK_ESCAPE, 27);
  });
  EXPECT_FALSE(CP_ChooseColor_Dialog().ChooseColorA(color));
  EXPECT_EQ(color, CP_RGBColor::From8(255, 255, 16));
}

}  // namespace
}  // namespace wdgtest
