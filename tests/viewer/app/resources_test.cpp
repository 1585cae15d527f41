// The started viewer's resources: its frame has the menu bar of "AppMenu" with
// the window-menu texts of string 10011, "AppAccel" keys reach the frame as
// commands, the strings load and the dialog class is registered.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/controls/controls.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "viewer/app/menu_commands.h"
#include "viewer/app/resources.h"
#include "viewer/app/startup.h"
#include "viewer/appstate/window_globals.h"
#include "viewer/app/window_procs.h"
#include "viewer/dialogs/dialogs.h"

namespace {

std::vector<WORD> g_commands;
WNDPROC g_frameProc = nullptr;

// Records the commands and keeps them from running (Open and Print would wait on their dialogs).
LRESULT recordCommands(HWND window, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_COMMAND) {
    g_commands.push_back(LOWORD(wParam));
    return 0;
  }
  return CallWindowProcA(g_frameProc, window, msg, wParam, lParam);
}

std::string menuText(HMENU menu, UINT position) {
  char text[256] = {};
  GetMenuStringA(menu, position, text, sizeof text, MF_BYPOSITION);
  return text;
}

// Posts a message and takes it through the loop's path (what else is queued
// is dispatched on the way); true when it was taken before dispatch.
bool pumpThroughLoop(HWND to, UINT msg, WPARAM key) {
  PostMessageA(to, msg, key, 0);
  MSG m{};
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    const bool ours = m.hwnd == to && m.message == msg && m.wParam == key;
    if (ours && vwTranslateLoopMessage(&m)) return true;
    TranslateMessage(&m);
    DispatchMessageA(&m);
    if (ours) return false;
  }
  ADD_FAILURE() << "the posted message did not arrive";
  return false;
}

class StartedViewer : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HINSTANCE instance = GetModuleHandleA(nullptr);
    ASSERT_TRUE(vwInitApplication(instance, nullptr, "", SW_HIDE));
    vwLoadProgramAccelerators(instance);
    environment = vwInitEnvironment();
    frame = vwGetFrameWindow();
  }
  static void TearDownTestSuite() {
    if (frame) DestroyWindow(frame);
    MSG m;
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    vwExitApplication();
  }
  static inline HWND frame = nullptr;
  static inline Result environment = -1;
};

TEST_F(StartedViewer, FrameHasTheProgramMenuBar) {
  EXPECT_EQ(environment, resOk);
  ASSERT_NE(frame, nullptr);
  HMENU bar = GetMenu(frame);
  ASSERT_NE(bar, nullptr);
  ASSERT_EQ(GetMenuItemCount(bar), 4);
  const struct {
    const char* title;
    std::vector<WORD> items;  // 0: a separator
  } menus[] = {
      {"&File", {kCmdOpen, kCmdClose, kCmdSaveAs, kCmdExportPostScript, 0, kCmdPageSetup, kCmdPrint, 0, kCmdExit}},
      {"&View", {kCmdZoomIn, kCmdZoomOut, kCmdFitDrawing, kCmdActualSize, kCmdHome, 0, kCmdShowHotspots,
                 kCmdGlobalView, 0, kCmdRedraw}},
      {"&Window", {kCmdCascade, kCmdTile, kCmdArrangeIcons, kCmdCloseAll}},
      {"&Help", {kCmdAbout}},
  };
  for (UINT m = 0; m < std::size(menus); ++m) {
    SCOPED_TRACE(menus[m].title);
    EXPECT_EQ(menuText(bar, m), menus[m].title);
    HMENU popup = GetSubMenu(bar, static_cast<int>(m));
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(GetMenuItemCount(popup), static_cast<int>(menus[m].items.size()));
    for (size_t i = 0; i < menus[m].items.size(); ++i) EXPECT_EQ(GetMenuItemID(popup, static_cast<int>(i)), menus[m].items[i]);
  }
  EXPECT_EQ(menuText(GetSubMenu(bar, 2), 0), "&Cascade\tShift+F5");
  EXPECT_EQ(menuText(GetSubMenu(bar, 3), 0), "&About DvQuorvel...");
  char title[64] = {};
  GetWindowTextA(frame, title, sizeof title);
  EXPECT_STREQ(title, "DvQuorvel");
}

TEST_F(StartedViewer, StringTableAnswersTitleAndWindowMenuTexts) {
  char16_t text[kStringUnits];
  ASSERT_EQ(vwLoadString(text, kStringFrameTitle), resOk);
  EXPECT_EQ(std::u16string(text), u"DvQuorvel");
  ASSERT_EQ(vwLoadString(text, kStringWindowMenu), resOk);
  EXPECT_EQ(std::u16string(text), u"&Help|&About DvQuorvel...");
  EXPECT_EQ(vwLoadString(text, 10099), resResourceMissing);
  EXPECT_EQ(text[0], 0);
}

TEST_F(StartedViewer, WindowMenuTextsReplaceTitleAndItemsAndKeepEmptyOnes) {
  // The texts go to the last menu of the bar.
  HMENU bar = GetMenu(frame);
  const int last = GetMenuItemCount(bar) - 1;
  HMENU help = GetSubMenu(bar, last);
  ASSERT_EQ(vwSetWindowMenuTexts(frame, u"&Hilfe|&Info|zu viele"), resOk);
  EXPECT_EQ(menuText(bar, last), "&Hilfe");
  EXPECT_EQ(menuText(help, 0), "&Info");
  EXPECT_EQ(GetMenuItemCount(help), 1);
  EXPECT_EQ(GetSubMenu(bar, last), help);  // the title change keeps the submenu
  ASSERT_EQ(vwSetWindowMenuTexts(frame, u"|"), resOk);  // empty texts keep what stands
  EXPECT_EQ(menuText(bar, last), "&Hilfe");
  EXPECT_EQ(menuText(help, 0), "&Info");
  char16_t texts[kStringUnits];
  ASSERT_EQ(vwLoadString(texts, kStringWindowMenu), resOk);
  ASSERT_EQ(vwSetWindowMenuTexts(frame, texts), resOk);
  EXPECT_EQ(menuText(bar, last), "&Help");
  EXPECT_EQ(menuText(help, 0), "&About DvQuorvel...");
}

TEST_F(StartedViewer, AcceleratorKeyReachesTheFrameAsCommand) {
  g_frameProc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(recordCommands)));
  ASSERT_NE(g_frameProc, nullptr);
  g_commands.clear();

  // Without shift, F5 redraws; F4 alone is no accelerator. Keys addressed to
  // the MDI client count as the frame's.
  EXPECT_TRUE(pumpThroughLoop(vwGetMdiClient(), WM_KEYDOWN, VK_F5));
  EXPECT_FALSE(pumpThroughLoop(frame, WM_KEYDOWN, VK_F4));

  pumpThroughLoop(frame, WM_KEYDOWN, VK_SHIFT);
  EXPECT_TRUE(pumpThroughLoop(vwGetMdiClient(), WM_KEYDOWN, VK_F5));
  EXPECT_TRUE(pumpThroughLoop(frame, WM_KEYDOWN, VK_F4));
  pumpThroughLoop(frame, WM_KEYUP, VK_SHIFT);
  // With control: open, close (W and F4), print, zoom in and out (both pluses and minuses), fit (both zeros).
  pumpThroughLoop(frame, WM_KEYDOWN, VK_CONTROL);
  for (WPARAM key : {WPARAM{'O'}, WPARAM{'W'}, WPARAM{VK_F4}, WPARAM{'P'}, WPARAM{VK_OEM_PLUS}, WPARAM{VK_ADD},
                     WPARAM{VK_OEM_MINUS}, WPARAM{VK_SUBTRACT}, WPARAM{'0'}, WPARAM{VK_NUMPAD0}})
    EXPECT_TRUE(pumpThroughLoop(frame, WM_KEYDOWN, key)) << key;
  EXPECT_FALSE(pumpThroughLoop(frame, WM_KEYDOWN, 'Q'));
  pumpThroughLoop(frame, WM_KEYUP, VK_CONTROL);
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  EXPECT_EQ(g_commands, (std::vector<WORD>{kCmdRedraw, kCmdCascade, kCmdTile, kCmdOpen, kCmdClose, kCmdClose, kCmdPrint,
                                           kCmdZoomIn, kCmdZoomIn, kCmdZoomOut, kCmdZoomOut, kCmdFitDrawing,
                                           kCmdFitDrawing}));

  SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(g_frameProc));
}

INT_PTR quietDialog(HWND, UINT msg, WPARAM, LPARAM) { return msg == WM_INITDIALOG; }

TEST_F(StartedViewer, ToolWindowTakesItsDialogKeys) {
  HWND tool = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(220), frame, quietDialog, 0);
  ASSERT_NE(tool, nullptr);
  HWND ok = GetDlgItem(tool, 221);
  ASSERT_NE(ok, nullptr);
  WindowGlobals* g = vwGetWindowGlobals();
  // Without a tool window a Tab goes on to dispatch.
  EXPECT_FALSE(pumpThroughLoop(ok, WM_KEYDOWN, VK_TAB));
  g->toolWindow = tool;
  EXPECT_TRUE(pumpThroughLoop(ok, WM_KEYDOWN, VK_TAB));
  EXPECT_FALSE(pumpThroughLoop(frame, WM_KEYDOWN, VK_TAB));  // not one of the tool window's
  g->toolWindow = nullptr;
  DestroyWindow(tool);
}

TEST_F(StartedViewer, ClassesAndIconsAreRegistered) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfoA(instance, kDialogClass, &info));
  ASSERT_TRUE(GetClassInfoA(instance, kFrameClassName, &info));
  EXPECT_NE(info.hIcon, nullptr);
  ASSERT_TRUE(GetClassInfoA(instance, kTipClassName, &info));
  EXPECT_TRUE(info.style & CS_OWNDC);
  EXPECT_NE(vwLoadProgramIcon(instance, "DocIcon"), nullptr);
  EXPECT_EQ(vwLoadProgramIcon(instance, "NoSuchIcon"), nullptr);
}

// The in-view tool bar's buttons: normal, pressed, and the redlining ones while Redlining is off.
TEST_F(StartedViewer, ToolStripBitmapsAreButtonsOf27By18) {
  HINSTANCE instance = GetModuleHandleA(nullptr);
  std::vector<int> ids;
  for (int n : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 17}) ids.insert(ids.end(), {2000 + n, 3000 + n});
  for (int n : {10, 11, 12, 13, 17}) ids.push_back(4000 + n);
  for (int id : ids) {
    HBITMAP b = LoadBitmapA(instance, MAKEINTRESOURCEA(id));
    ASSERT_NE(b, nullptr) << id;
    BITMAP info{};
    ASSERT_NE(GetObjectA(b, sizeof info, &info), 0) << id;
    EXPECT_EQ(info.bmWidth, 27) << id;
    EXPECT_EQ(info.bmHeight, 18) << id;
    DeleteObject(b);
  }
  EXPECT_EQ(LoadBitmapA(instance, MAKEINTRESOURCEA(2016)), nullptr);  // no tool 16
  HBITMAP note = LoadBitmapA(instance, MAKEINTRESOURCEA(1600));
  ASSERT_NE(note, nullptr);
  BITMAP info{};
  ASSERT_NE(GetObjectA(note, sizeof info, &info), 0);
  EXPECT_EQ(info.bmWidth, 32);
  EXPECT_EQ(info.bmHeight, 32);
  DeleteObject(note);
}

}  // namespace
