// The EDIT control's messages and notifications.
#include <gtest/gtest.h>

#include "tests/platform/win32/controls/ui_script.h"

using namespace ctltest;

namespace {
std::vector<WORD> editCodes() {
  std::vector<WORD> codes;
  for (const MSG& m : frameLog())
    if (m.message == WM_COMMAND) codes.push_back(HIWORD(m.wParam));
  return codes;
}
}  // namespace

TEST(Edit, TypingSelectionAndNotifications) {
  HWND frame = makeFrame("edit");
  HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, 5, 5, 200, 20, frame,
                              reinterpret_cast<HMENU>(4), nullptr, nullptr);
  ASSERT_TRUE(edit);
  SetFocus(edit);
  typeText("abcd");
  pressKey(VK_LEFT);
  usrInjectKey(VK_SHIFT, true);
  pressKey(VK_LEFT);
  usrInjectKey(VK_SHIFT, false);
  pump();
  DWORD start = 0, end = 0;
  SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  EXPECT_EQ(start, 2u);
  EXPECT_EQ(end, 3u);
  SendMessageA(edit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>("XY"));
  char buf[32];
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "abXYd");
  EXPECT_TRUE(SendMessageA(edit, EM_CANUNDO, 0, 0));
  SendMessageA(edit, EM_UNDO, 0, 0);
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "abcd");
  const auto codes = editCodes();
  EXPECT_EQ(codes.front(), EN_SETFOCUS);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), EN_CHANGE), 6);  // four keys, the replacement, the undo
  frameLog().clear();
  SetFocus(frame);
  EXPECT_EQ(editCodes(), (std::vector<WORD>{EN_KILLFOCUS}));

  SendMessageA(edit, EM_LIMITTEXT, 6, 0);
  SendMessageA(edit, EM_SETSEL, 4, 4);
  SendMessageA(edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>("123456"));
  GetWindowTextA(edit, buf, sizeof buf);
  EXPECT_STREQ(buf, "abcd12");
  EXPECT_EQ(SendMessageA(edit, EM_GETLIMITTEXT, 0, 0), 6);
  DestroyWindow(frame);
}

TEST(Edit, MultiLineLinesAndReadOnly) {
  HWND edit = CreateWindowExA(0, "EDIT", "one\r\ntwo\r\nthree", WS_POPUP | ES_MULTILINE | ES_WANTRETURN, 0, 0, 200,
                              80, nullptr, nullptr, nullptr, nullptr);
  ASSERT_TRUE(edit);
  EXPECT_EQ(SendMessageA(edit, EM_GETLINECOUNT, 0, 0), 3);
  EXPECT_EQ(SendMessageA(edit, EM_LINEINDEX, 2, 0), 10);
  EXPECT_EQ(SendMessageA(edit, EM_LINELENGTH, 10, 0), 5);
  EXPECT_EQ(SendMessageA(edit, EM_LINEFROMCHAR, 6, 0), 1);
  char line[16] = {};
  *reinterpret_cast<WORD*>(line) = 3;  // room for three characters, no terminator
  EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 2, reinterpret_cast<LPARAM>(line)), 3);
  EXPECT_EQ(std::string(line, 3), "thr");
  EXPECT_EQ(SendMessageA(edit, EM_GETLINE, 7, reinterpret_cast<LPARAM>(line)), 0);
  SendMessageA(edit, EM_SETREADONLY, TRUE, 0);
  SendMessageA(edit, WM_CHAR, 'z', 0);
  EXPECT_EQ(GetWindowTextLengthA(edit), 15);
  DestroyWindow(edit);
}
