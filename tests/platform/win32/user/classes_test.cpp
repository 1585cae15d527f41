#include <gtest/gtest.h>

#include "tests/platform/win32/user/test_windows.h"

namespace {

LRESULT plainProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcA(h, m, w, l); }
LRESULT wideProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }

TEST(WindowClasses, RegisterFindAndUnregister) {
  WNDCLASSA wc{};
  wc.style = CS_OWNDC | CS_DBLCLKS;
  wc.lpfnWndProc = plainProc;
  wc.cbWndExtra = 12;
  wc.lpszClassName = "ClassesTestOne";
  ATOM atom = RegisterClassA(&wc);
  ASSERT_NE(atom, 0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);

  WNDCLASSA info{};
  ASSERT_TRUE(GetClassInfoA(nullptr, "classestestone", &info));  // names ignore case
  EXPECT_EQ(info.style, CS_OWNDC | CS_DBLCLKS);
  EXPECT_EQ(info.lpfnWndProc, &plainProc);
  EXPECT_EQ(info.cbWndExtra, 12);

  HWND w = CreateWindowExA(0, MAKEINTRESOURCEA(atom), "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  char name[64];
  EXPECT_EQ(GetClassNameA(w, name, sizeof name), 14);
  EXPECT_STREQ(name, "ClassesTestOne");
  EXPECT_EQ(GetClassNameA(w, name, 5), 4);  // cut to the buffer, still terminated
  EXPECT_STREQ(name, "Clas");

  EXPECT_FALSE(UnregisterClassA("ClassesTestOne", nullptr));  // a window still uses it
  EXPECT_EQ(GetLastError(), ERROR_CLASS_HAS_WINDOWS);
  DestroyWindow(w);
  EXPECT_TRUE(UnregisterClassA("ClassesTestOne", nullptr));
  EXPECT_FALSE(GetClassInfoA(nullptr, "ClassesTestOne", &info));
  EXPECT_EQ(GetLastError(), ERROR_CLASS_DOES_NOT_EXIST);
}

TEST(WindowClasses, BadRegistrationsFail) {
  WNDCLASSA noProc{};
  noProc.lpszClassName = "NoProc";
  EXPECT_EQ(RegisterClassA(&noProc), 0);
  WNDCLASSA noName{};
  noName.lpfnWndProc = plainProc;
  EXPECT_EQ(RegisterClassA(&noName), 0);
  WNDCLASSEXA badSize{};
  badSize.lpfnWndProc = plainProc;
  badSize.lpszClassName = "BadSize";
  badSize.cbSize = 3;
  EXPECT_EQ(RegisterClassExA(&badSize), 0);
  EXPECT_EQ(RegisterClassA(nullptr), 0);
  EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST(WindowClasses, BuiltinClassesAreThereAndOthersCanBeAdded) {
  WNDCLASSA info{};
  EXPECT_TRUE(GetClassInfoA(nullptr, "MDICLIENT", &info));
  EXPECT_NE(info.lpfnWndProc, nullptr);

  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = wideProc;
  wc.lpszClassName = "SystemWideTest";
  ASSERT_NE(usrRegisterSystemClass(wc, true), 0);
  HWND w = CreateWindowExA(0, "SystemWideTest", "wide", WS_POPUP, 0, 0, 5, 5, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(IsWindowUnicode(w));
  // Text set through the A call reaches the W procedure converted, and back.
  EXPECT_TRUE(SetWindowTextA(w, "caf\xE9"));
  char16_t wide[8];
  EXPECT_EQ(GetWindowTextW(w, wide, 8), 4);
  EXPECT_EQ(wide[3], u'\u00E9');
  char narrow[8];
  EXPECT_EQ(GetWindowTextA(w, narrow, 8), 4);
  EXPECT_STREQ(narrow, "caf\xE9");
  DestroyWindow(w);
}

}  // namespace
