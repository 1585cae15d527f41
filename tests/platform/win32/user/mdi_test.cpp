#include <gtest/gtest.h>

#include "tests/platform/win32/user/test_windows.h"

using namespace usertest;

namespace {

HWND g_client = nullptr;
std::vector<std::pair<HWND, HWND>> g_activations;  // (deactivated, activated) seen by children

LRESULT frameProc(HWND h, UINT msg, WPARAM w, LPARAM l) { return DefFrameProcA(h, g_client, msg, w, l); }

LRESULT childProc(HWND h, UINT msg, WPARAM w, LPARAM l) {
  if (msg == WM_MDIACTIVATE && reinterpret_cast<HWND>(l) == h)
    g_activations.push_back({reinterpret_cast<HWND>(w), reinterpret_cast<HWND>(l)});
  return DefMDIChildProcA(h, msg, w, l);
}

class Mdi : public ::testing::Test {
 protected:
  void SetUp() override {
    static bool registered = [] {
      WNDCLASSA f{};
      f.lpfnWndProc = frameProc;
      f.lpszClassName = "MdiTestFrame";
      RegisterClassA(&f);
      WNDCLASSA c{};
      c.lpfnWndProc = childProc;
      c.lpszClassName = "MdiTestChild";
      c.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
      RegisterClassA(&c);
      return true;
    }();
    (void)registered;
    frame = CreateWindowExA(0, "MdiTestFrame", "frame", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 800, 600, nullptr,
                            nullptr, nullptr, nullptr);
    CLIENTCREATESTRUCT ccs{nullptr, 1};
    g_client = CreateWindowExA(0, "mdiclient", nullptr, 0x46300000 | WS_VISIBLE, 0, 0, 0, 0, frame, nullptr, nullptr, &ccs);
    ASSERT_NE(g_client, nullptr);
    RECT r;
    GetClientRect(frame, &r);
    SendMessageA(frame, WM_SIZE, 0, MAKELPARAM(static_cast<WORD>(r.right), static_cast<WORD>(r.bottom)));
    g_activations.clear();
  }
  void TearDown() override { DestroyWindow(frame); }

  HWND child(const char* title) {
    MDICREATESTRUCTA mc{"MdiTestChild", title, nullptr, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};
    return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&mc)));
  }
  HWND active() { return reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, 0)); }
  RECT rectIn(HWND h) {
    RECT r;
    GetWindowRect(h, &r);
    MapWindowPoints(nullptr, g_client, reinterpret_cast<POINT*>(&r), 2);
    return r;
  }

  HWND frame = nullptr;
};

TEST_F(Mdi, ChildrenAreNumberedAndTheNewestIsActive) {
  HWND a = child("a"), b = child("b"), c = child("c");
  ASSERT_TRUE(a && b && c);
  EXPECT_EQ(GetDlgCtrlID(a), 1);
  EXPECT_EQ(GetDlgCtrlID(c), 3);
  EXPECT_EQ(GetParent(a), g_client);
  EXPECT_TRUE(IsWindowVisible(b));
  EXPECT_EQ(active(), c);
  ASSERT_EQ(g_activations.size(), 3u);
  EXPECT_EQ(g_activations[2], std::make_pair(b, c));
  EXPECT_EQ(GetFocus(), c);

  SendMessageA(g_client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(a), 0);
  EXPECT_EQ(active(), a);
  EXPECT_EQ(GetTopWindow(g_client), a);
  SendMessageA(g_client, WM_MDINEXT, 0, 0);
  EXPECT_NE(active(), a);
  // Closing the active child activates another and renumbers.
  HWND now = active();
  SendMessageA(g_client, WM_MDIDESTROY, reinterpret_cast<WPARAM>(now), 0);
  EXPECT_FALSE(IsWindow(now));
  EXPECT_NE(active(), nullptr);
  EXPECT_NE(active(), now);
  HWND first = IsWindow(a) ? a : b;
  EXPECT_EQ(GetDlgCtrlID(first), 1);
  // A menu command with a child's id activates that child.
  SendMessageA(frame, WM_COMMAND, MAKEWPARAM(1, 0), 0);
  EXPECT_EQ(active(), first);
}

TEST_F(Mdi, CascadeTileAndMaximise) {
  HWND a = child("a"), b = child("b"), c = child("c");
  EXPECT_EQ(SendMessageA(g_client, WM_MDICASCADE, 0, 0), 3);
  RECT ra = rectIn(a), rb = rectIn(b), rc = rectIn(c);
  const int step = GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYFRAME);
  // The active child is in front, at the end of the cascade.
  EXPECT_EQ(rc.top - rb.top, step);
  EXPECT_EQ(rb.left - ra.left, step);
  EXPECT_EQ(ra.left, 0);
  EXPECT_EQ(GetTopWindow(g_client), c);

  EXPECT_EQ(SendMessageA(g_client, WM_MDITILE, MDITILE_HORIZONTAL, 0), 3);
  RECT client;
  GetClientRect(g_client, &client);
  ra = rectIn(a);
  rb = rectIn(b);
  rc = rectIn(c);
  EXPECT_EQ(ra.right - ra.left, client.right);
  EXPECT_EQ(rb.right - rb.left, client.right);
  EXPECT_NE(ra.top, rb.top);
  EXPECT_EQ(std::max({ra.bottom, rb.bottom, rc.bottom}), client.bottom / 3 * 3);
  SendMessageA(g_client, WM_MDITILE, MDITILE_VERTICAL, 0);
  ra = rectIn(a);
  rb = rectIn(b);
  EXPECT_EQ(ra.bottom - ra.top, client.bottom);
  EXPECT_NE(ra.left, rb.left);

  SendMessageA(g_client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(c), 0);
  BOOL maximised = FALSE;
  EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(g_client, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised))), c);
  EXPECT_TRUE(maximised);
  RECT cc;
  GetClientRect(c, &cc);
  EXPECT_EQ(cc.right, client.right);
  EXPECT_EQ(cc.bottom, client.bottom);
  SendMessageA(g_client, WM_MDIRESTORE, reinterpret_cast<WPARAM>(c), 0);
  EXPECT_FALSE(IsZoomed(c));

  ShowWindow(a, SW_MINIMIZE);
  EXPECT_EQ(SendMessageA(g_client, WM_MDIICONARRANGE, 0, 0), 1);
  ra = rectIn(a);
  EXPECT_EQ(ra.bottom, client.bottom);
  EXPECT_EQ(ra.left, 0);
}

TEST_F(Mdi, ControlF4ClosesTheActiveChild) {
  HWND a = child("a");
  usrInjectKey(VK_CONTROL, true);
  usrInjectKey(VK_F4, true);
  MSG m;
  bool translated = false;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
    if (TranslateMDISysAccel(g_client, &m)) {
      translated = true;
      continue;
    }
    DispatchMessageA(&m);
  }
  usrInjectKey(VK_F4, false);
  usrInjectKey(VK_CONTROL, false);
  pump();
  EXPECT_TRUE(translated);
  EXPECT_FALSE(IsWindow(a));
}

}  // namespace
