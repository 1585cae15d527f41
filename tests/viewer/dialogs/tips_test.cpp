// Tool tips on a control, timed by a fake clock.
#include <gtest/gtest.h>

#include "platform/win32/user/user.h"
#include "tests/viewer/dialogs/toolkit_fixture.h"
#include "viewer/base/strings16.h"
#include "viewer/dialogs/controls.h"
#include "viewer/dialogs/tips.h"

namespace {

int16_t tipProc(HWND, int16_t code, TipInfo* tip) {
  if (code == 3) wstrCopy(u"A rather long tip text for the corner", tip->text);
  return 0;
}

int16_t controlEvents(HWND, int16_t code, void* arg, uintptr_t) {
  if (code != kCtlEventTipProc) return 0;
  *static_cast<TipProc*>(arg) = tipProc;
  return 1;
}

class Tips : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    parent_ = makeWindow(200, 120);
    const DeviceRect r{10, 10, 40, 110};
    ASSERT_EQ(dlgNewControl(&control_, kCtlPushButton, parent_, &r, 0, 0, 9), resOk);
    dlgSetControlEventProc(control_, controlEvents);
  }
  void hover(POINT p) { dlgTrackTip(control_, p); }
  void tickAt(uint32_t now) {
    fakeTicks() = now;
    dlgTipTimerTick();
  }
  bool shown() const {
    HWND tip = appGetTipState()->tipWindow;
    return tip && IsWindowVisible(tip);
  }
  HWND parent_ = nullptr, control_ = nullptr;
};

TEST_F(Tips, ARestingPointerShowsTheTipUntilItExpires) {
  fakeTicks() = 100;
  hover(POINT{20, 20});
  EXPECT_EQ(std::u16string(appGetTipState()->tip.text), u"A rather long tip text for the corner");
  tickAt(105);
  EXPECT_FALSE(shown());
  tickAt(111);
  EXPECT_TRUE(shown());
  tickAt(300);
  EXPECT_TRUE(shown());
  tickAt(412);
  EXPECT_FALSE(shown());
}

TEST_F(Tips, AMovingPointerNeverShowsIt) {
  for (uint32_t t = 100; t < 400; t += 8) {
    fakeTicks() = t;
    hover(POINT{static_cast<LONG>(12 + (t / 8) % 40), 20});
    tickAt(t + 4);
    EXPECT_FALSE(shown());
  }
}

TEST_F(Tips, PointerOutsideOrAKeyHidesTheTip) {
  fakeTicks() = 100;
  hover(POINT{20, 20});
  tickAt(200);
  ASSERT_TRUE(shown());
  hover(POINT{190, 100});  // outside the control
  EXPECT_FALSE(shown());
  hover(POINT{20, 20});
  tickAt(300);
  ASSERT_TRUE(shown());
  SendMessageW(control_, WM_KEYDOWN, 'A', 0);
  EXPECT_FALSE(shown());
}

TEST_F(Tips, NearTheBottomRightCornerTheTipOpensAboveAndLeft) {
  RECT area{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
  SetWindowPos(parent_, nullptr, area.right - 130, area.bottom - 70, 200, 120, SWP_NOZORDER | SWP_NOACTIVATE);
  pump();
  fakeTicks() = 100;
  const POINT p{60, 20};
  hover(p);
  tickAt(200);
  ASSERT_TRUE(shown());
  RECT tip;
  GetWindowRect(appGetTipState()->tipWindow, &tip);
  POINT screen = p;
  ClientToScreen(parent_, &screen);
  EXPECT_LE(tip.bottom, screen.y - 6 + 1);
  EXPECT_LE(tip.right, area.right - 3);
  EXPECT_LT(tip.left, screen.x);
}

}  // namespace
