// Value types of the drawing classes.

#include <gtest/gtest.h>

#include "platform/orvik/ui/ui_geometry.h"

namespace {

TEST(Geometry, RectanglesKeepTheFrameworkFieldOrderAndConvert) {
  CP_Rect r(10, 20, 50, 80);  // top, left, bottom, right
  // Width is right less left, 80 - 20 = 60; height is bottom less top, 50 - 10 = 40.
  EXPECT_EQ(r.Width(), 60);
  EXPECT_EQ(r.Height(), 40);
  const RECT w = r.ToRECT();
  EXPECT_EQ(w.left, 20);
  EXPECT_EQ(w.top, 10);
  EXPECT_EQ(CP_Rect(w), r);
  // Points give the horizontal part first, unlike rectangles, so {20, 10} is the top left corner,
  // which counts as inside.
  EXPECT_TRUE(r.Contains({20, 10}));
  EXPECT_FALSE(r.Contains({80, 10})) << "right and bottom edges are outside";
  EXPECT_TRUE(r.Intersection(CP_Rect(60, 0, 70, 10)).IsEmpty());
  EXPECT_EQ(r.Union(CP_Rect(0, 0, 5, 5)), CP_Rect(0, 0, 50, 80));
  r.MakeEmpty();
  EXPECT_TRUE(r.IsEmpty());
}

TEST(Geometry, ColoursConvertAndDarken) {
  const CP_RGBColor red = CP_RGBColor::FromCOLORREF(RGB(255, 0, 0));
  EXPECT_EQ(red, CP_RGB_RED_COLOR);
  EXPECT_EQ(CP_RGB_WHITE.ToCOLORREF(), RGB(255, 255, 255));
  // Half of 255 is 127.5, so the expected 128 shows that the result is rounded, not cut off.
  EXPECT_EQ(CP_RGB_WHITE.Darken(50).ToCOLORREF(), RGB(128, 128, 128));
  EXPECT_EQ(CP_RGB_WHITE.Darken(150), CP_RGB_BLACK) << "percent is kept within 0..100";
  EXPECT_EQ(CP_RGB_BLACK.Lighten(100), CP_RGB_WHITE);
}

}  // namespace
