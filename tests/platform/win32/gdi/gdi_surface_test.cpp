// Window DCs over a backing surface, as the window layer makes them.

#include <gtest/gtest.h>

#include <cairo.h>

#include <filesystem>

#include "platform/win32/gdi/gdi.h"
#include "tests/support/test_env.h"

namespace {
uint32_t pixel(cairo_surface_t* s, int x, int y) {
  cairo_surface_flush(s);
  auto* row = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(s) + y * cairo_image_surface_get_stride(s));
  return row[x] & 0xFFFFFF;
}
}  // namespace

TEST(GdiSurface, DrawsAtItsOriginClippedToItsVisiblePart) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 40, 30);
  HRGN visible = CreateRectRgn(10, 10, 30, 25);
  HDC dc = gdiCreateSurfaceDC(s, POINT{10, 10}, visible);
  ASSERT_NE(dc, nullptr);
  RECT all{-100, -100, 100, 100};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  EXPECT_EQ(pixel(s, 10, 10), 0xFFFFFFu);
  EXPECT_EQ(pixel(s, 29, 24), 0xFFFFFFu);
  EXPECT_EQ(pixel(s, 30, 24), 0u);
  EXPECT_EQ(pixel(s, 9, 10), 0u);
  // The clip box includes what the window shows, in the DC's own coordinates.
  RECT box;
  GetClipBox(dc, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 15);
  // DC (0, 0) is surface (10, 10).
  SetPixel(dc, 0, 0, RGB(255, 0, 0));
  EXPECT_EQ(pixel(s, 10, 10), 0xFF0000u);
  // Moved: the same DC now draws elsewhere; its own clip region stays.
  HRGN own = CreateRectRgn(0, 0, 5, 5);
  SelectClipRgn(dc, own);
  ASSERT_TRUE(gdiSetSurfaceDCGeometry(dc, POINT{0, 0}, nullptr));
  RECT small{0, 0, 40, 40};
  FillRect(dc, &small, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EXPECT_EQ(pixel(s, 4, 4), 0u);
  EXPECT_EQ(pixel(s, 12, 12), 0xFFFFFFu);  // painted before, outside the clip now
  auto dir = quorvel::test::freshDir("surface");
  EXPECT_TRUE(gdiWriteDCToPng(dc, (dir / "window.png").c_str()));
  EXPECT_TRUE(std::filesystem::file_size(dir / "window.png") > 0);
  EXPECT_TRUE(gdiDeleteSurfaceDC(dc));
  EXPECT_FALSE(gdiDeleteSurfaceDC(dc));
  // The DC held its own reference: the surface outlives it only through ours.
  EXPECT_EQ(cairo_surface_get_reference_count(s), 1u);
  HDC mem = CreateCompatibleDC(nullptr);
  EXPECT_FALSE(gdiSetSurfaceDCGeometry(mem, POINT{0, 0}, nullptr));
  EXPECT_FALSE(gdiDeleteSurfaceDC(mem));
  DeleteDC(mem);
  cairo_surface_t* a8 = cairo_image_surface_create(CAIRO_FORMAT_A8, 4, 4);
  EXPECT_EQ(gdiCreateSurfaceDC(a8, POINT{0, 0}, nullptr), nullptr);
  cairo_surface_destroy(a8);
  DeleteObject(visible);
  DeleteObject(own);
  cairo_surface_destroy(s);
}
