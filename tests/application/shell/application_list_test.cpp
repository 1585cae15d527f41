// The open-with list: eight programs, the newest first, a ninth pushes out the
// oldest, a used one moves to the top of both menus, and a path the entry
// cannot hold is refused, never stored cut.

#include <gtest/gtest.h>

#include "application/catalog/application_list.h"
#include "platform/orvik/error_state.h"
#include "platform/orvik/prefs.h"
#include "platform/orvik/ui/ui_menu.h"
#include "platform/orvik/upk.h"

namespace {

// Collects the item texts in menu order, so one comparison checks both which items exist and how
// they are sorted.
std::vector<std::string> menuTexts(const CUI_Menu& menu) {
  std::vector<std::string> out;
  for (long i = 0; i < menu.countMenuItems(); ++i) out.push_back(menu.getMenuItem(i)->getName().getUTF8());
  return out;
}

// Both lists work on the one preference kPrefEditApplications and differ only in their command
// ranges. What is added through open_ therefore shows up in print_ too.
class ApplicationList : public ::testing::Test {
 public:
  // The preference outlives a test, so entries left by an earlier one would shift every index and
  // count below.
  void SetUp() override { CPrefs::removePref(kPrefEditApplications); }
  CApplicationList open_{1100, 1109};
  CApplicationList print_{1110, 1119};
};

TEST_F(ApplicationList, KeepsEightAndANinthDropsTheOldest) {
  EXPECT_EQ(open_.maximum(), 8);
  for (int i = 1; i <= 8; ++i) ASSERT_EQ(open_.addApplication("/usr/bin/prog" + std::to_string(i)), 1);
  ASSERT_EQ(open_.paths().size(), 8u);
  EXPECT_EQ(open_.paths().front(), "/usr/bin/prog8");
  EXPECT_EQ(open_.paths().back(), "/usr/bin/prog1");
  // With prog8 down to prog1 stored, prog9 goes in front and prog1 falls off, which leaves prog2
  // last.
  ASSERT_EQ(open_.addApplication("/usr/bin/prog9"), 1);
  std::vector<std::string> paths = open_.paths();
  ASSERT_EQ(paths.size(), 8u);
  EXPECT_EQ(paths.front(), "/usr/bin/prog9");
  EXPECT_EQ(paths.back(), "/usr/bin/prog2");
  long index = -1;
  EXPECT_EQ(open_.findApplication("/usr/bin/prog1", &index), 0);
}

TEST_F(ApplicationList, AUsedProgramGoesToTheTopOfBothMenus) {
  for (const char* p : {"/opt/gimp.bin", "/usr/bin/inkscape", "/usr/bin/evince"}) open_.addApplication(p);
  long index = -1;
  ASSERT_EQ(open_.findApplication("/opt/gimp.bin", &index), 1);
  // Added in the order gimp, inkscape, evince and kept newest first, the list reads evince 0,
  // inkscape 1, gimp 2.
  EXPECT_EQ(index, 2);
  // The callback accepts only gimp's path, so a result of 1 also shows that print_ turned index 2
  // into the entry added through open_.
  ASSERT_EQ(print_.runWithListedApplication(index, [](const std::string& p) { return p == "/opt/gimp.bin" ? 1L : 0L; }), 1);
  CUI_Menu openMenu, printMenu;
  open_.buildMenu(&openMenu);
  print_.buildMenu(&printMenu);
  EXPECT_EQ(menuTexts(openMenu), (std::vector<std::string>{"gimp", "evince", "inkscape"}));
  EXPECT_EQ(menuTexts(printMenu), menuTexts(openMenu));
  EXPECT_EQ(openMenu.getMenuItem(0)->getCommand(), 1100);
  // A command is the start of the range plus the row: 1110 + 2 = 1112.
  EXPECT_EQ(printMenu.getMenuItem(2)->getCommand(), 1112);
  // A failed run leaves the order as it is.
  EXPECT_EQ(open_.runWithListedApplication(2, [](const std::string&) { return 0L; }), 0);
  EXPECT_EQ(open_.paths().front(), "/opt/gimp.bin");
}

TEST_F(ApplicationList, APathOverTheEntrysLimitIsRefusedNotCut) {
  const std::string longest = "/" + std::string(254, 'a');
  ASSERT_EQ(longest.size(), 255u);
  EXPECT_EQ(open_.addApplication(longest), 1);
  // Clears the error state, so the error read below can only come from the refused path of 256
  // bytes.
  uerResetError_func();
  EXPECT_EQ(open_.addApplication(longest + "b"), 0);
  uerError error;
  ASSERT_TRUE(uerGetLastError(error));
  EXPECT_EQ(error.code, kStrProgramPathTooLong);
  EXPECT_EQ(open_.paths(), std::vector<std::string>{longest});
}

TEST_F(ApplicationList, AnEntryWithoutANameStaysButShowsNoItem) {
  open_.addApplication("/usr/bin/first");
  // An entry another version wrote without 'Name'.
  Handle list = nullptr;
  ASSERT_TRUE(CPrefs::getPrefHdl(kPrefEditApplications, &list));
  ASSERT_TRUE(upkSwap(list, 1));
  Handle nameless = upkNewRec();
  // The path is a counted string: the leading 4 is the length of "/bin", and no zero byte ends it.
  const uint8_t counted[] = {4, '/', 'b', 'i', 'n'};
  upkRecPutData(nameless, fourCC("File"), kPackTypeBytes, counted, sizeof counted);
  // Appending puts the nameless entry behind "first", in the place of the oldest.
  upkListAppendPack(list, nameless);
  ASSERT_TRUE(upkSwap(list, 0));
  ASSERT_TRUE(CPrefs::setPrefHdl(kPrefEditApplications, list));
  ommDisposeHdl(nameless);
  ommDisposeHdl(list);

  EXPECT_EQ(open_.paths(), (std::vector<std::string>{"/usr/bin/first", "/bin"}));
  CUI_Menu menu;
  auto* other = new CUI_MenuItem;
  other->initialize(77, CXString::fromUTF8("Other..."));
  menu.addMenuItem(-1, other);
  // Gives up the test's own reference; the menu still lists the item afterwards.
  other->Release();
  open_.buildMenu(&menu);
  open_.buildMenu(&menu);  // built again: the range is replaced, not doubled
  EXPECT_EQ(menuTexts(menu), (std::vector<std::string>{"Other...", "first"}));
}

}  // namespace
