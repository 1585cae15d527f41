// Input as the X server sends it, into a window of this process on a private
// Xvfb: each mouse button, each wheel direction (buttons 4 to 7) and each
// modifier, made with xdotool, arrives as its message with the right MK_*
// flags, point and sign of the wheel's delta.

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/kernel/kernel.h"
#include "platform/win32/user/user.h"
#include "tests/support/screen_test.h"

namespace {

using quorvel::test::run;

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  bool altDown;  // GetKeyState(VK_MENU) while the message was handled
};

std::vector<Seen>& seen() {
  static std::vector<Seen> s;
  return s;
}

bool isMouse(UINT m) {
  return (m >= WM_LBUTTONDOWN && m <= WM_MBUTTONDBLCLK) || m == WM_MOUSEWHEEL || m == WM_MOUSEHWHEEL;
}

LRESULT proc(HWND h, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (isMouse(msg)) seen().push_back({msg, wParam, lParam, GetKeyState(VK_MENU) < 0});
  if (msg == WM_MOUSEACTIVATE) return MA_ACTIVATE;
  return DefWindowProcA(h, msg, wParam, lParam);
}

class X11InputTest : public quorvel::test::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped()) return;
    if (run("command -v xdotool > /dev/null") != 0) GTEST_SKIP() << "xdotool is not installed";
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "QuorvelX11Input";
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    RegisterClassA(&wc);
    window_ = CreateWindowExA(0, "QuorvelX11Input", "x11 input", WS_POPUP, 50, 40, 200, 150, nullptr, nullptr,
                              nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOWNORMAL);
    UpdateWindow(window_);
    SetFocus(window_);
    // Shown once a click on it arrives.
    ASSERT_TRUE(quorvel::test::turnUntil(
        [&] {
          run("DISPLAY=" + display() + " xdotool mousemove 80 60 click 1");
          turn(200);
        },
        [&] { return !seen().empty(); }));
    seen().clear();
  }
  void TearDown() override {
    if (window_) DestroyWindow(window_);
    turn(20);
  }

  void turn(int ms) {
    const DWORD until = GetTickCount() + static_cast<DWORD>(ms);
    MSG m;
    while (GetTickCount() < until) {
      while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&m);
        DispatchMessageA(&m);
      }
      Sleep(2);
    }
  }

  // Runs the xdotool words and turns the loop until `count` mouse messages came.
  std::vector<Seen> after(const std::string& words, size_t count) {
    seen().clear();
    EXPECT_EQ(run("DISPLAY=" + display() + " xdotool mousemove 80 60 " + words), 0) << words;
    quorvel::test::turnUntil([&] { turn(20); }, [&] { return seen().size() >= count; }, 20000);
    turn(50);
    return seen();
  }

  HWND window_ = nullptr;
};

TEST_F(X11InputTest, EachButtonWheelAndModifierArrivesAsItsMessage) {
  const LPARAM client = MAKELPARAM(30, 20);  // (80, 60) on the screen
  const LPARAM screen = MAKELPARAM(80, 60);  // where the wheel's point is given
  auto wheel = [](int delta, WPARAM keys) { return static_cast<WPARAM>(static_cast<WORD>(delta)) << 16 | keys; };
  struct Case {
    const char* words;
    std::vector<Seen> expected;
  };
  const Case cases[] = {
      {"click 1", {{WM_LBUTTONDOWN, MK_LBUTTON, client, false}, {WM_LBUTTONUP, 0, client, false}}},
      {"click 2", {{WM_MBUTTONDOWN, MK_MBUTTON, client, false}, {WM_MBUTTONUP, 0, client, false}}},
      {"click 3", {{WM_RBUTTONDOWN, MK_RBUTTON, client, false}, {WM_RBUTTONUP, 0, client, false}}},
      // Forward, towards the top of the page: a positive delta; back: negative.
      {"click 4", {{WM_MOUSEWHEEL, wheel(WHEEL_DELTA, 0), screen, false}}},
      {"click 5", {{WM_MOUSEWHEEL, wheel(-WHEEL_DELTA, 0), screen, false}}},
      // Tilted left: negative; right: positive.
      {"click 6", {{WM_MOUSEHWHEEL, wheel(-WHEEL_DELTA, 0), screen, false}}},
      {"click 7", {{WM_MOUSEHWHEEL, wheel(WHEEL_DELTA, 0), screen, false}}},
      {"keydown shift click 1 keyup shift",
       {{WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, client, false}, {WM_LBUTTONUP, MK_SHIFT, client, false}}},
      {"keydown ctrl click 3 keyup ctrl",
       {{WM_RBUTTONDOWN, MK_RBUTTON | MK_CONTROL, client, false}, {WM_RBUTTONUP, MK_CONTROL, client, false}}},
      {"keydown Shift_R keydown Control_R click 2 keyup Control_R keyup Shift_R",
       {{WM_MBUTTONDOWN, MK_MBUTTON | MK_SHIFT | MK_CONTROL, client, false},
        {WM_MBUTTONUP, MK_SHIFT | MK_CONTROL, client, false}}},
      // Alt has no MK_ flag: the key state tells it.
      {"keydown alt click 1 keyup alt",
       {{WM_LBUTTONDOWN, MK_LBUTTON, client, true}, {WM_LBUTTONUP, 0, client, true}}},
      {"keydown ctrl click 4 keyup ctrl", {{WM_MOUSEWHEEL, wheel(WHEEL_DELTA, MK_CONTROL), screen, false}}},
      {"keydown shift click 7 keyup shift", {{WM_MOUSEHWHEEL, wheel(WHEEL_DELTA, MK_SHIFT), screen, false}}},
      // Buttons held together: each message names every button down.
      {"mousedown 1 mousedown 3 mouseup 3 mouseup 1",
       {{WM_LBUTTONDOWN, MK_LBUTTON, client, false},
        {WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, client, false},
        {WM_RBUTTONUP, MK_LBUTTON, client, false},
        {WM_LBUTTONUP, 0, client, false}}},
      {"mousedown 1 click 5 mouseup 1",
       {{WM_LBUTTONDOWN, MK_LBUTTON, client, false},
        {WM_MOUSEWHEEL, wheel(-WHEEL_DELTA, MK_LBUTTON), screen, false},
        {WM_LBUTTONUP, 0, client, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words);
    // Apart in time, so that no press makes a double click with the last.
    turn(static_cast<int>(GetDoubleClickTime()) + 50);
    const std::vector<Seen> got = after(c.words, c.expected.size());
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(got[i].msg, c.expected[i].msg);
      EXPECT_EQ(got[i].wParam, c.expected[i].wParam) << std::hex << got[i].wParam;
      EXPECT_EQ(GET_X_LPARAM(got[i].lParam), GET_X_LPARAM(c.expected[i].lParam));
      EXPECT_EQ(GET_Y_LPARAM(got[i].lParam), GET_Y_LPARAM(c.expected[i].lParam));
      EXPECT_EQ(got[i].altDown, c.expected[i].altDown);
    }
  }
}

}  // namespace
