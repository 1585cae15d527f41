// Menus and menu bars from layout files, the refusal of malformed layouts, and
// the text helpers of user interface strings.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/orvik/ui/ui_layout_xml.h"
#include "platform/orvik/ui/ui_menu.h"
#include "tests/support/test_env.h"

namespace {

// The layout covers the cases checked below: a shortcut key in small and in capital letters, a
// command that differs from its id, a nested menu, a disabled item and titles with characters
// outside ASCII.
const char* kBar = R"(<?xml version="1.0" encoding="UTF-8"?>
<menubar>
  <menu id="1" title="&amp;File">
    <item id="101" title="&amp;Open…" key="o" modifiers="ctrl"/>
    <item id="102" title="Save &amp;As" command="202" key="S" modifiers="ctrl+shift"/>
    <separator/>
    <menu id="2" title="&amp;Recent">
      <item id="110" title="Größe"/>
    </menu>
  </menu>
  <menu id="3" title="&amp;Window">
    <item id="301" title="Tile" enabled="0"/>
  </menu>
</menubar>
)";

TEST(MenuLayout, ABarKeepsItsMenusItemsCommandsAndShortcuts) {
  // The caller owns the returned bar and must release it. On failure the result is null and
  // uilLastLayoutError holds the reason.
  CUI_MenuBar* bar = parseMenuBarFromXML(kBar, "MBar Test.xml", nullptr);
  ASSERT_NE(bar, nullptr) << uilLastLayoutError().Text();
  ASSERT_EQ(bar->countMenus(), 2);
  CUI_Menu* file = bar->getMenu(0);
  EXPECT_EQ(file->getID(), 1);
  EXPECT_EQ(file->getName().getUTF8(), "&File");
  // Two items, the separator and the nested menu make 4: a submenu takes a place as an item that
  // holds it.
  ASSERT_EQ(file->countMenuItems(), 4);
  EXPECT_EQ(file->getMenuItem(0)->getName().getUTF8(), "&Open…");
  EXPECT_EQ(file->getMenuItem(0)->getCommand(), 101) << "an item's command is its id unless given";
  EXPECT_EQ(file->getMenuItem(1)->getCommand(), 202);
  EXPECT_TRUE(file->getMenuItem(2)->isSeparator());
  EXPECT_TRUE(file->getMenuItem(3)->hasSubMenu());
  EXPECT_EQ(bar->getMenuAndSubMenuByID(2), file->getMenuItem(3)->getSubMenu());
  // Command 110 sits inside the nested menu, so the search by command has to descend into
  // submenus.
  EXPECT_EQ(bar->getMenuItemByCommand(110)->getName().getUTF8(), "Größe");
  EXPECT_EQ(findMenuItemByCommand(bar, 202), file->getMenuItem(1));
  EXPECT_EQ(findMenuItemByCommand(bar, 9999), nullptr);
  EXPECT_FALSE(bar->getMenuItemByCommand(301)->isEnabled());
  EXPECT_EQ(bar->getMenu("Window"), bar->getMenu(1)) << "menus are found by their text without marks";
  EXPECT_EQ(file->getMenuItem("Save As"), file->getMenuItem(1));

  // The layout writes this key as a small "o", but it is found under the capital letter.
  EXPECT_EQ(bar->accelerators().findCommand('O', kUI_ModControl), 101);
  EXPECT_EQ(bar->accelerators().findCommand('S', kUI_ModControl | kUI_ModShift), 202);
  // The modifiers must match exactly: Ctrl+Shift+S is defined, yet Ctrl+S alone finds nothing and
  // gives 0.
  EXPECT_EQ(bar->accelerators().findCommand('S', kUI_ModControl), 0);
  bar->Release();
}

TEST(MenuLayout, ItemsAddedAndRemovedAtRunTime) {
  CUI_Menu* menu = parseMenuFromXML(R"(<menu id="7" title="Edit"><item id="1" title="Undo"/></menu>)", "m.xml", nullptr);
  ASSERT_NE(menu, nullptr);
  auto* item = new CUI_MenuItem;
  item->initialize(CUI_MenuItem::getNextMenuItemID(), "Plug-in");
  item->setIsZAB(true);
  menu->addMenuItem(0, item);
  // The menu keeps its own reference once the item is added, so the test gives up the one it got
  // from new. The item stays valid through the menu.
  item->Release();
  menu->addSeparator(-1);
  EXPECT_EQ(menu->countMenuItems(), 3);
  EXPECT_EQ(menu->getMenuItem(0)->getName().getUTF8(), "Plug-in");
  // Removes only items marked with setIsZAB: "Plug-in" goes, while "Undo" and the separator stay,
  // so 3 becomes 2.
  menu->cleanZABItems();
  EXPECT_EQ(menu->countMenuItems(), 2);
  EXPECT_TRUE(menu->removeMenuItemByID(1));
  EXPECT_FALSE(menu->removeMenuItemByID(1));
  EXPECT_EQ(menu->addSubMenu(0, menu), nullptr) << "a menu never opens itself";
  menu->Release();
}

struct Malformed {
  const char* what;
  const char* text;
  // The line the error must name, counted from 1.
  long line;
  const char* message;  // a part of the message
};

TEST(MenuLayout, MalformedLayoutsAreRefusedWithFileAndLine) {
  const Malformed cases[] = {
      {"unknown kind", "<menubar>\n<menu id=\"1\" title=\"F\">\n<button id=\"2\"/>\n</menu></menubar>", 3, "unknown item kind <button>"},
      {"missing id", "<menubar>\n<menu id=\"1\" title=\"F\">\n\n<item title=\"x\"/></menu></menubar>", 4, "has no id"},
      {"bad id", "<menubar><menu id=\"1x\" title=\"F\"/></menubar>", 1, "not a number"},
      {"duplicate id", "<menubar><menu id=\"1\" title=\"F\">\n<item id=\"1\" title=\"x\"/></menu></menubar>", 2, "used twice"},
      {"no title", "<menubar><menu id=\"1\" title=\"F\">\n<item id=\"2\"/></menu></menubar>", 2, "no title"},
      {"bad shortcut", "<menubar><menu id=\"1\" title=\"F\">\n<item id=\"2\" title=\"x\" key=\"ab\"/></menu></menubar>", 2, "shortcut"},
      {"bad modifier", "<menubar><menu id=\"1\" title=\"F\">\n<item id=\"2\" title=\"x\" key=\"a\" modifiers=\"meta\"/></menu></menubar>", 2, "shortcut"},
      {"bad UTF-8", "<menubar>\n<menu id=\"1\" title=\"\xC3\x28\"/></menubar>", 2, "invalid"},
      {"not well-formed", "<menubar>\n<menu id=\"1\" title=\"F\">\n</menubar>", 3, "mismatched tag"},
      {"wrong root", "<dialog/>", 1, "starts with <menubar>"},
      {"entity bomb", "<!DOCTYPE m [<!ENTITY a \"aaaa\">]>\n<menubar/>", 1, "entity"},
      {"empty", "", 1, "no element"},
  };
  for (const Malformed& c : cases) {
    CUI_MenuBar* bar = parseMenuBarFromXML(c.text, "MBar Bad.xml", nullptr);
    EXPECT_EQ(bar, nullptr) << c.what;
    // A layout accepted by mistake is released here, and the loop goes on to the remaining cases.
    if (bar) bar->Release();
    const CUI_LayoutError& e = uilLastLayoutError();
    EXPECT_EQ(e.file, "MBar Bad.xml") << c.what;
    EXPECT_EQ(e.line, c.line) << c.what << ": " << e.Text();
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.what << ": " << e.Text();
  }
}

TEST(MenuLayout, DeepNestingIsRefusedNotRecursedInto) {
  std::string text = "<menubar>";
  // The menus are never closed, so the text is also not well-formed. The message about nesting
  // shows that the depth limit stops the parser before it reaches the end of the text.
  for (int i = 1; i <= 200; ++i) text += "<menu id=\"" + std::to_string(i) + "\" title=\"m\">";
  CUI_MenuBar* bar = parseMenuBarFromXML(text, "deep.xml", nullptr);
  EXPECT_EQ(bar, nullptr);
  EXPECT_NE(uilLastLayoutError().message.find("nested too deeply"), std::string::npos);
}

// The stream is a temporary that closes at the end of the statement, so the whole text is in the
// file before a loader opens it.
void writeFile(const std::filesystem::path& path, const std::string& text) { std::ofstream(path) << text; }

TEST(MenuLayout, IncludesLoadOtherFilesAndCyclesAreRefused) {
  const auto dir = quorvel::test::freshDir("includes");
  writeFile(dir / "MBar Main.xml", "<menubar><menu id=\"1\" title=\"File\">\n<include file=\"Recent\"/></menu></menubar>");
  // This menu has the same id as the one that includes it, and the load still succeeds: ids have
  // to be unique within a file, not across includes.
  writeFile(dir / "Recent.xml", "<menu id=\"1\" title=\"Recent\"><item id=\"5\" title=\"a\"/></menu>");
  writeFile(dir / "Loop A.xml", "<menu id=\"1\" title=\"A\">\n<include file=\"Loop B\"/></menu>");
  writeFile(dir / "Loop B.xml", "<menu id=\"2\" title=\"B\">\n\n<include file=\"Loop A\"/></menu>");
  const std::string folder = dir.string();

  CUI_MenuBar* bar = loadMenuBarFromXML("MBar Main", folder.c_str());
  ASSERT_NE(bar, nullptr) << uilLastLayoutError().Text();
  // The included menu became a submenu of "File", so item 5 has "Recent" as its parent.
  EXPECT_EQ(bar->getMenuItemByCommand(5)->getParentMenu()->getName().getUTF8(), "Recent");
  bar->Release();

  EXPECT_EQ(loadMenuFromXML("Loop A", folder.c_str()), nullptr);
  const CUI_LayoutError& e = uilLastLayoutError();
  EXPECT_NE(e.message.find("includes itself"), std::string::npos) << e.Text();
  EXPECT_NE(e.file.find("Loop B.xml"), std::string::npos) << e.Text();
  EXPECT_EQ(e.line, 3);

  EXPECT_EQ(loadMenuFromXML("Missing", folder.c_str()), nullptr);
  EXPECT_EQ(loadMenuFromXML("../Recent", folder.c_str()), nullptr) << "names do not leave the layout folders";
}

TEST(LayoutFiles, FoundBesideTheProgramFileOrInAddedFolders) {
  const auto dir = quorvel::test::freshDir("found");
  writeFile(dir / "Dlg One.xml", "<dialog/>");
  // No file named "Program" is created; only the folder part of the path matters for the search.
  const std::string program = (dir / "Program").string();
  EXPECT_EQ(uilFindLayoutFile("Dlg One", program.c_str()), (dir / "Dlg One.xml").string());
  // A folder works in place of a program path, and a name that already ends in .xml does not get
  // the ending twice.
  EXPECT_EQ(uilFindLayoutFile("Dlg One.xml", dir.string().c_str()), (dir / "Dlg One.xml").string());
  EXPECT_EQ(uilFindLayoutFile("Dlg One", nullptr), "");
  uilAddLayoutFolder(dir.string());
  EXPECT_EQ(uilFindLayoutFile("Dlg One", nullptr), (dir / "Dlg One.xml").string());
  // Added folders are kept for the whole program, so they are cleared to keep later tests from
  // finding files here.
  uilClearLayoutFolders();
}

TEST(UIStrings, MarksAndShortcutsAreStripped) {
  // A doubled mark becomes one real ampersand and a single one is dropped, read from the left:
  // "&&&x" is "&&" and then "&x", which gives "&x". A lone mark at the end is dropped too.
  const std::pair<const char*, const char*> plain[] = {
      {"&Open", "Open"}, {"Save && Quit", "Save & Quit"}, {"&&&x", "&x"}, {"none", "none"}, {"end&", "end"}};
  for (auto [in, out] : plain) EXPECT_EQ(StripUIString(in).getUTF8(), out) << in;
  EXPECT_EQ(StripBracketShortcutUIString("&Open... [Ctrl+O]").getUTF8(), "Open...");
  EXPECT_EQ(StripBracketShortcutUIString("&Find\tCtrl+F").getUTF8(), "Find");
  EXPECT_EQ(StripMacUIString("Open.../O").getUTF8(), "Open...");
  // The doubled mark at 5 and 6 is skipped, so the single one before "Quit" at position 8 is
  // found. With only doubled marks the answer is -1.
  EXPECT_EQ(uFindPositionOfSingleAmpersandPrefix("Save && &Quit"), 8);
  EXPECT_EQ(uFindPositionOfSingleAmpersandPrefix("a && b"), -1);
}

}  // namespace
