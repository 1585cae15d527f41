// Off-screen canvases draw in colour and copy their picture to another canvas.
#include <gtest/gtest.h>

#include "platform/orvik/ui/ui_canvas.h"
#include "platform/win32/gdi/gdi.h"

TEST(OffscreenCanvas, DrawsInColourAndCopiesItsImage) {
  CP_OffscreenPortCanvas offscreen(CP_Size{40, 30});
  ASSERT_NE(offscreen.GetDC(), nullptr);
  offscreen.FillRect(CP_Rect{0, 0, 30, 40}, CP_RGBColor(0xFFFF, 0, 0));
  EXPECT_EQ(GetPixel(offscreen.GetDC(), 5, 5), RGB(255, 0, 0));

  CP_OffscreenPortCanvas target(CP_Size{40, 30});
  target.FillRect(CP_Rect{0, 0, 30, 40}, CP_RGBColor(0, 0, 0xFFFF));
  ASSERT_TRUE(offscreen.CopyImage(&target, CP_Rect{0, 0, 10, 10}, CP_Point{20, 10}));
  EXPECT_EQ(GetPixel(target.GetDC(), 25, 15), RGB(255, 0, 0));
  EXPECT_EQ(GetPixel(target.GetDC(), 5, 5), RGB(0, 0, 255));
}
