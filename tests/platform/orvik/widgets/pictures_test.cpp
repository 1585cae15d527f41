// Pictures drawn scaled into a rectangle with their proportions kept.

#include <gtest/gtest.h>

#include "platform/orvik/widgets/wdg_pictures.h"
#include "platform/win32/gdi/gdi.h"
#include "platform/win32/gdi/surface_dc.h"

namespace {

// Draws a small red picture through a GDI device context onto a cairo image in memory, then reads
// single pixels back. The picture is built once from raw pixels and once from a bitmap. pixelAt
// flushes first, so that finished drawing is in memory, steps down by the stride and masks off the
// unused top byte.
uint32_t pixelAt(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  const unsigned char* row = cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s);
  return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
}

TEST(Pictures, DrawnCentredAndScaledOnTheBackground) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 100, 100);
  HDC dc = gdiCreateSurfaceDC(surface, POINT{0, 0}, nullptr);
  {
    CP_Canvas canvas(dc);
    const std::vector<uint32_t> red(4 * 2, 0xFF0000);  // 4 wide, 2 high
    CUI_Picture picture;
    // A zero width is refused.
    EXPECT_FALSE(picture.initialize(red.data(), CP_Size(0, 2)));
    ASSERT_TRUE(picture.initialize(red.data(), CP_Size(4, 2), CP_RGBColor::From8(0, 0, 255)));
    // The scale is 100 / 4 = 25, so the picture covers y 25 to 75.
    picture.Draw(&canvas, CP_Rect(0, 0, 100, 100));  // 100 x 50 in the middle
    EXPECT_EQ(pixelAt(surface, 50, 50), 0xFF0000u);
    EXPECT_EQ(pixelAt(surface, 50, 10), 0x0000FFu);  // above: the background
    EXPECT_EQ(pixelAt(surface, 50, 90), 0x0000FFu);

    // From a bitmap: the same pixels come back.
    HBITMAP bitmap = CreateBitmap(4, 2, 1, 32, red.data());
    CUI_Picture copy;
    ASSERT_TRUE(copy.initializeFromBitmap(bitmap));
    EXPECT_EQ(copy.GetSize(), CP_Size(4, 2));
    // Index 5 is the second pixel of the second row.
    EXPECT_EQ(copy.Pixels()[5] & 0xFFFFFF, 0xFF0000u);
    EXPECT_TRUE(CP_Picture::DrawFromNativeBitmap(&canvas, bitmap, CP_Rect(0, 0, 10, 10)));
    EXPECT_EQ(pixelAt(surface, 5, 5), 0xFF0000u);
    DeleteObject(bitmap);
    canvas.SetDC(nullptr);
  }
  gdiDeleteSurfaceDC(dc);
  cairo_surface_destroy(surface);
}

}  // namespace
