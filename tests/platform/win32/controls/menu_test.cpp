// Menus: building and reading them, the pop-up menu loop and the menu bar.
#include <gtest/gtest.h>

#include <vector>

#include "tests/platform/win32/controls/ui_script.h"

using namespace ctltest;

namespace {

HMENU samplePopup() {
  HMENU m = CreatePopupMenu();
  AppendMenuA(m, MF_STRING, 10, "&Open\tCtrl+O");
  AppendMenuA(m, MF_SEPARATOR, 0, nullptr);
  AppendMenuA(m, MF_STRING | MF_GRAYED, 11, "&Disabled");
  AppendMenuA(m, MF_STRING, 12, "&Close");
  return m;
}

POINT itemCenter(HWND owner, HMENU menu, UINT pos) {
  RECT r{};
  EXPECT_TRUE(GetMenuItemRect(owner, menu, pos, &r));
  return centerOf(r);
}

int count(UINT msg) {
  int n = 0;
  for (const MSG& m : frameLog()) n += m.message == msg;
  return n;
}

}  // namespace

TEST(Menu, BuildAndReadItems) {
  HMENU m = samplePopup();
  HMENU sub = CreatePopupMenu();
  ASSERT_TRUE(InsertMenuA(m, 1, MF_BYPOSITION | MF_POPUP, reinterpret_cast<UINT_PTR>(sub), "&More"));
  ASSERT_TRUE(AppendMenuA(sub, MF_STRING | MF_CHECKED, 20, "Deep"));
  EXPECT_EQ(GetMenuItemCount(m), 5);
  EXPECT_EQ(GetSubMenu(m, 1), sub);
  EXPECT_EQ(GetMenuItemID(m, 1), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuItemID(m, 0), 10u);
  char text[32];
  EXPECT_EQ(GetMenuStringA(m, 10, text, sizeof text, MF_BYCOMMAND), 12);
  EXPECT_STREQ(text, "&Open\tCtrl+O");
  EXPECT_EQ(GetMenuStringA(m, 20, text, 3, MF_BYCOMMAND), 2);  // found in the submenu, cut to the buffer
  EXPECT_STREQ(text, "De");
  EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
  EXPECT_EQ(GetMenuState(m, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);
  EXPECT_EQ(GetMenuState(m, 1, MF_BYPOSITION) & (MF_POPUP | 0xFF00), MF_POPUP | (1u << 8));
  EXPECT_EQ(CheckMenuItem(m, 20, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
  EXPECT_EQ(GetMenuState(sub, 0, MF_BYPOSITION) & MF_CHECKED, 0u);
  EnableMenuItem(m, 11, MF_BYCOMMAND | MF_ENABLED);
  EXPECT_EQ(GetMenuState(m, 11, MF_BYCOMMAND) & MF_GRAYED, 0u);
  ASSERT_TRUE(ModifyMenuA(m, 12, MF_BYCOMMAND | MF_STRING, 13, "Cl&ose all"));
  EXPECT_EQ(GetMenuItemID(m, 4), 13u);

  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  info.fMask = MIIM_ID | MIIM_STRING | MIIM_STATE | MIIM_DATA;
  char buf[32];
  info.dwTypeData = buf;
  info.cch = sizeof buf;
  ASSERT_TRUE(GetMenuItemInfoA(m, 0, TRUE, &info));
  EXPECT_EQ(info.wID, 10u);
  EXPECT_STREQ(buf, "&Open\tCtrl+O");
  MENUITEMINFOA set{};
  set.cbSize = sizeof set;
  set.fMask = MIIM_DATA | MIIM_STATE;
  set.dwItemData = 77;
  set.fState = MFS_CHECKED;
  ASSERT_TRUE(SetMenuItemInfoA(m, 10, FALSE, &set));
  info.fMask = MIIM_DATA | MIIM_STATE;
  GetMenuItemInfoA(m, 10, FALSE, &info);
  EXPECT_EQ(info.dwItemData, 77u);
  EXPECT_EQ(info.fState & MFS_CHECKED, MFS_CHECKED);

  EXPECT_TRUE(RemoveMenu(m, 1, MF_BYPOSITION));  // the submenu survives a removal
  EXPECT_TRUE(IsMenu(sub));
  EXPECT_TRUE(DeleteMenu(m, 10, MF_BYCOMMAND));
  EXPECT_EQ(GetMenuItemCount(m), 3);
  EXPECT_FALSE(DeleteMenu(m, 999, MF_BYCOMMAND));
  EXPECT_TRUE(DestroyMenu(m));
  EXPECT_FALSE(IsMenu(m));
  EXPECT_EQ(GetMenuItemCount(m), -1);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_MENU_HANDLE);
  DestroyMenu(sub);
}

TEST(Menu, ThousandsOfItemsStopAtTheLimitCleanly) {
  HMENU m = CreatePopupMenu();
  int added = 0;
  while (AppendMenuA(m, MF_STRING, static_cast<UINT_PTR>(added + 1), "item") && added < 20000) ++added;
  EXPECT_EQ(added, 8192);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
  EXPECT_EQ(GetMenuItemCount(m), 8192);
  // Opening it lays out and clips to the screen; Escape closes it.
  HWND owner = makeFrame("owner");
  Script script({[] { pressKey(VK_ESCAPE, 27); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 10, 10, 0, owner, nullptr), 0);
  DestroyMenu(m);
  DestroyWindow(owner);
}

TEST(Menu, PopupReturnsTheClickedCommand) {
  HWND owner = makeFrame("owner");
  HMENU m = samplePopup();
  Script script({[&] { clickAt(itemCenter(owner, m, 3)); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_LEFTALIGN, 100, 100, 0, owner, nullptr), 12);
  EXPECT_EQ(count(WM_INITMENUPOPUP), 1);
  EXPECT_GE(count(WM_MENUSELECT), 1);
  pump();
  EXPECT_EQ(count(WM_COMMAND), 0);  // TPM_RETURNCMD posts nothing
  DestroyMenu(m);
  DestroyWindow(owner);
}

TEST(Menu, EscapeGivesZeroAndSeparatorsAndDisabledItemsCannotBeChosen) {
  HWND owner = makeFrame("owner");
  HMENU m = samplePopup();
  Script script({[&] { clickAt(itemCenter(owner, m, 1)); }, [&] { clickAt(itemCenter(owner, m, 2)); },
                 [] { pressKey(VK_ESCAPE, 27); }});
  EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD | TPM_NONOTIFY, 100, 100, 0, owner, nullptr), 0);
  EXPECT_EQ(count(WM_INITMENUPOPUP), 0);  // TPM_NONOTIFY
  EXPECT_EQ(count(WM_MENUSELECT), 0);
  DestroyMenu(m);
  DestroyWindow(owner);
}

TEST(Menu, KeyboardSkipsSeparatorsAndChoosesWithReturnOrMnemonic) {
  HWND owner = makeFrame("owner");
  HMENU m = samplePopup();
  {
    // Down: Open; Down: Disabled (the separator is skipped); Return on it does nothing; Down: Close.
    Script script({[] { pressKey(VK_DOWN); }, [] { pressKey(VK_DOWN); }, [] { pressKey(VK_RETURN, u'\r'); },
                   [] { pressKey(VK_DOWN); }, [] { pressKey(VK_RETURN, u'\r'); }});
    EXPECT_EQ(TrackPopupMenu(m, TPM_RETURNCMD, 50, 50, 0, owner, nullptr), 12);
  }
  {
    Script script({[] { pressKey('O', u'o'); }});
    EXPECT_EQ(TrackPopupMenu(m, 0, 50, 50, 0, owner, nullptr), TRUE);
    pump();
    ASSERT_EQ(count(WM_COMMAND), 1);  // without TPM_RETURNCMD the command is posted
    for (const MSG& msg : frameLog()) {
      if (msg.message == WM_COMMAND) {
        EXPECT_EQ(LOWORD(msg.wParam), 10);
      }
    }
  }
  DestroyMenu(m);
  DestroyWindow(owner);
}

TEST(Menu, MenuBarSendsInitMenuPopupThenCommand) {
  HWND frame = makeFrame("frame");
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  AppendMenuA(file, MF_STRING, 101, "&Open...\tCtrl+O");
  AppendMenuA(file, MF_STRING, 102, "E&xit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  ASSERT_TRUE(SetMenu(frame, bar));
  EXPECT_EQ(GetMenu(frame), bar);
  RECT barItem;
  ASSERT_TRUE(GetMenuItemRect(frame, bar, 0, &barItem));
  RECT wr, cr;
  GetWindowRect(frame, &wr);
  POINT origin{0, 0};
  ClientToScreen(frame, &origin);
  EXPECT_LT(barItem.top, origin.y);  // the bar lies above the client area
  EXPECT_GE(barItem.top, wr.top);
  (void)cr;

  bool openBeforeInit = true;
  Script script({[&] {
                   openBeforeInit = count(WM_INITMENUPOPUP) == 0;
                   clickAt(itemCenter(frame, file, 1));
                 }});
  mnuTrackMenuBar(frame, 0);
  pump();
  EXPECT_FALSE(openBeforeInit);
  ASSERT_GE(frameLog().size(), 2u);
  EXPECT_EQ(frameLog().front().message, WM_INITMENU);
  std::vector<UINT> order;
  for (const MSG& m : frameLog())
    if (m.message == WM_INITMENUPOPUP || m.message == WM_COMMAND) order.push_back(m.message);
  ASSERT_EQ(order.size(), 2u);
  EXPECT_EQ(order[0], WM_INITMENUPOPUP);
  EXPECT_EQ(order[1], WM_COMMAND);
  for (const MSG& m : frameLog()) {
    if (m.message == WM_COMMAND) {
      EXPECT_EQ(LOWORD(m.wParam), 102);
    }
  }
  DestroyWindow(frame);
  DestroyMenu(bar);
}

// Escape closes a submenu to its menu, and the last menu's close ends menu
// mode: the next click is the window's, not taken to leave the bar.
TEST(Menu, EscapeFromTheLastMenuEndsMenuModeAndTheNextClickReachesTheWindow) {
  HWND frame = makeFrame("frame");
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  HMENU recent = CreatePopupMenu();
  AppendMenuA(recent, MF_STRING, 201, "&One");
  AppendMenuA(file, MF_POPUP, reinterpret_cast<UINT_PTR>(recent), "&Recent");
  AppendMenuA(file, MF_STRING, 102, "E&xit");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
  ASSERT_TRUE(SetMenu(frame, bar));
  int openWhenSecondEscape = -1;
  Script script({[] { pressKey(VK_DOWN); }, [] { pressKey(VK_RIGHT); }, [] { pressKey(VK_ESCAPE); },
                 [&] {
                   openWhenSecondEscape = count(WM_INITMENUPOPUP);
                   pressKey(VK_ESCAPE);
                 }});
  mnuTrackMenuBar(frame, 0);
  EXPECT_TRUE(script.finished());
  EXPECT_EQ(openWhenSecondEscape, 2) << "the submenu had opened";
  EXPECT_EQ(count(WM_EXITMENULOOP), 1);
  EXPECT_EQ(count(WM_COMMAND), 0);
  frameLog().clear();
  RECT client{};
  GetClientRect(frame, &client);
  POINT p = centerOf(client);
  ClientToScreen(frame, &p);
  clickAt(p);
  pump();
  EXPECT_EQ(count(WM_LBUTTONDOWN), 1);
  EXPECT_EQ(count(WM_LBUTTONUP), 1);
  DestroyWindow(frame);
  DestroyMenu(bar);
}

TEST(Menu, BrokenTemplatesAreRefused) {
  // header, then a popup that never ends, then an item cut short
  const WORD endless[] = {0, 0, MF_POPUP, 'F', 0, 0, 5, 'x', 0};
  EXPECT_EQ(ctlLoadMenuTemplate(endless, sizeof endless), nullptr);
  const WORD cut[] = {0, 0, MF_END, 7};
  EXPECT_EQ(ctlLoadMenuTemplate(cut, sizeof cut), nullptr);
  std::vector<WORD> deep{0, 0};
  for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {static_cast<WORD>(MF_POPUP | MF_END), 'p', 0});
  EXPECT_EQ(ctlLoadMenuTemplate(deep.data(), deep.size() * 2), nullptr);
  const WORD good[] = {0, 0, MF_POPUP | MF_END, 'F', 0, MF_END, 9, 'G', 'o', 0};
  HMENU m = ctlLoadMenuTemplate(good, sizeof good);
  ASSERT_TRUE(m);
  EXPECT_EQ(GetMenuItemID(GetSubMenu(m, 0), 0), 9u);
  DestroyMenu(m);
}

namespace {

HWND g_listClient = nullptr;
LRESULT listFrameProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefFrameProcA(h, g_listClient, msg, w, l); }

// The window menu's items after its own, as "text" with a * for the checked one.
std::vector<std::string> childList(HMENU menu, int own) {
  std::vector<std::string> out;
  for (int i = own; i < GetMenuItemCount(menu); ++i) {
    char text[64] = {};
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    out.push_back((state & MF_SEPARATOR) ? "-" : std::string(text) + ((state & MF_CHECKED) ? "*" : ""));
  }
  return out;
}

}  // namespace

TEST(Menu, TheWindowMenuListsTheMdiChildrenAndChecksTheActiveOne) {
  WNDCLASSA f{};
  f.lpfnWndProc = listFrameProc;
  f.lpszClassName = "WindowListFrame";
  RegisterClassA(&f);
  WNDCLASSA c{};
  c.lpfnWndProc = DefMDIChildProcA;
  c.lpszClassName = "WindowListChild";
  RegisterClassA(&c);
  HMENU bar = CreateMenu();
  HMENU windowMenu = CreatePopupMenu();
  AppendMenuA(windowMenu, MF_STRING, 40, "&Cascade");
  AppendMenuA(windowMenu, MF_STRING, 41, "&Tile");
  AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(windowMenu), "&Window");
  HWND frame = CreateWindowExA(0, "WindowListFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400, nullptr,
                               bar, nullptr, nullptr);
  CLIENTCREATESTRUCT ccs{windowMenu, 100};
  g_listClient = CreateWindowExA(0, "mdiclient", nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 500, 300, frame, nullptr, nullptr,
                                 &ccs);
  ASSERT_NE(g_listClient, nullptr);
  EXPECT_EQ(childList(windowMenu, 2), std::vector<std::string>{});
  HWND a = CreateMDIWindowA("WindowListChild", "Harbour", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, g_listClient, nullptr, 0);
  HWND b = CreateMDIWindowA("WindowListChild", "Lighthouse", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                            CW_USEDEFAULT, g_listClient, nullptr, 0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(childList(windowMenu, 2), (std::vector<std::string>{"-", "&1 Harbour", "&2 Lighthouse*"}));
  // The list's check follows WM_MDIGETACTIVE, whichever way the child became active.
  SendMessageA(frame, WM_COMMAND, MAKEWPARAM(100, 0), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(g_listClient, WM_MDIGETACTIVE, 0, 0)), a);
  EXPECT_EQ(childList(windowMenu, 2), (std::vector<std::string>{"-", "&1 Harbour*", "&2 Lighthouse"}));
  SetWindowTextA(b, "Lighthouse 2");
  EXPECT_EQ(childList(windowMenu, 2), (std::vector<std::string>{"-", "&1 Harbour*", "&2 Lighthouse 2"}));
  SendMessageA(g_listClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(g_listClient, WM_MDIGETACTIVE, 0, 0)), b);
  EXPECT_EQ(childList(windowMenu, 2), (std::vector<std::string>{"-", "&1 Lighthouse 2*"}));
  SendMessageA(g_listClient, WM_MDIDESTROY, reinterpret_cast<WPARAM>(b), 0);
  EXPECT_EQ(childList(windowMenu, 2), std::vector<std::string>{});
  EXPECT_EQ(GetMenuItemCount(windowMenu), 2);  // its own items stay
  DestroyWindow(frame);
}
