// Objects: stock objects, selection, deletion, descriptions, and bad handles.

#include <gtest/gtest.h>

#include "platform/win32/errors.h"
#include "platform/win32/gdi/gdi.h"
#include "tests/platform/win32/gdi/gdi_test_canvas.h"

TEST(GdiObjects, StockObjectsAreStableAndSurviveDeletion) {
  for (int i : {WHITE_BRUSH, NULL_BRUSH, BLACK_PEN, NULL_PEN, SYSTEM_FONT, DEFAULT_GUI_FONT, ANSI_VAR_FONT}) {
    HGDIOBJ a = GetStockObject(i);
    ASSERT_NE(a, nullptr) << i;
    EXPECT_EQ(a, GetStockObject(i));
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_EQ(GetObjectType(a), i == SYSTEM_FONT || i == DEFAULT_GUI_FONT || i == ANSI_VAR_FONT ? OBJ_FONT
                                : i <= NULL_BRUSH                                               ? OBJ_BRUSH
                                                                                                : OBJ_PEN);
  }
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
  EXPECT_EQ(GetStockObject(1000), nullptr);
}

TEST(GdiObjects, StockFontsDescribeThemselves) {
  LOGFONTA lf{};
  ASSERT_EQ(GetObject(GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "MS Shell Dlg");
  EXPECT_LT(lf.lfHeight, 0);
  ASSERT_EQ(GetObject(GetStockObject(SYSTEM_FONT), sizeof lf, &lf), static_cast<int>(sizeof lf));
  EXPECT_STREQ(lf.lfFaceName, "System");
  EXPECT_EQ(lf.lfWeight, FW_BOLD);
}

TEST(GdiObjects, SelectReturnsThePreviousObject) {
  Canvas c(4, 4);
  HPEN red = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
  HGDIOBJ first = SelectObject(c.dc(), red);
  EXPECT_EQ(first, GetStockObject(BLACK_PEN));
  EXPECT_EQ(SelectObject(c.dc(), GetStockObject(NULL_PEN)), red);
  HBRUSH b = CreateSolidBrush(RGB(1, 2, 3));
  EXPECT_EQ(SelectObject(c.dc(), b), GetStockObject(WHITE_BRUSH));
  EXPECT_EQ(SelectObject(c.dc(), GetStockObject(SYSTEM_FONT)), GetStockObject(SYSTEM_FONT));
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  EXPECT_TRUE(DeleteObject(red));
  EXPECT_TRUE(DeleteObject(b));
}

TEST(GdiObjects, DeletedAndForeignHandlesFailCleanly) {
  HBRUSH b = CreateSolidBrush(RGB(9, 9, 9));
  ASSERT_TRUE(DeleteObject(b));
  EXPECT_FALSE(DeleteObject(b));
  EXPECT_EQ(GetObjectType(b), 0u);
  LOGBRUSH lb;
  EXPECT_EQ(GetObject(b, sizeof lb, &lb), 0);
  Canvas c(4, 4);
  EXPECT_EQ(SelectObject(c.dc(), b), nullptr);
  HGDIOBJ bogus = reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x7777777));
  EXPECT_EQ(SelectObject(c.dc(), bogus), nullptr);
  EXPECT_EQ(GetObjectType(nullptr), 0u);
  EXPECT_FALSE(DeleteObject(nullptr));
  EXPECT_FALSE(DeleteDC(reinterpret_cast<HDC>(b)));
  EXPECT_EQ(SetROP2(reinterpret_cast<HDC>(bogus), R2_XORPEN), 0);
  EXPECT_FALSE(Rectangle(nullptr, 0, 0, 1, 1));
  EXPECT_FALSE(LineTo(nullptr, 1, 1));
  EXPECT_EQ(FillRect(c.dc(), nullptr, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))), 0);
  // A DC handle is not a brush.
  RECT r{0, 0, 1, 1};
  EXPECT_EQ(FillRect(c.dc(), &r, reinterpret_cast<HBRUSH>(c.dc())), 0);
}

TEST(GdiObjects, ASelectedObjectStaysUsableAfterDeletion) {
  Canvas c(8, 8);
  HBRUSH b = CreateSolidBrush(RGB(0, 0, 255));
  HGDIOBJ old = SelectObject(c.dc(), b);
  EXPECT_TRUE(DeleteObject(b));
  SelectObject(c.dc(), GetStockObject(NULL_PEN));
  Rectangle(c.dc(), 0, 0, 5, 5);
  EXPECT_TRUE(c.is(0, 0, RGB(0, 0, 255)));
  SelectObject(c.dc(), old);
}

TEST(GdiObjects, BadArgumentsAreRefused) {
  EXPECT_EQ(CreatePen(99, 1, 0), nullptr);
  EXPECT_EQ(CreatePen(PS_SOLID, -3, 0), nullptr);
  EXPECT_EQ(CreateBitmap(-1, 5, 1, 1, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
  EXPECT_EQ(CreateBitmap(10, 10, 1, 7, nullptr), nullptr);
  EXPECT_EQ(CreatePatternBrush(nullptr), nullptr);
  LOGBRUSH hatch{BS_HATCHED, 0, 0};
  EXPECT_EQ(CreateBrushIndirect(&hatch), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC, 4, nullptr, 0, nullptr), nullptr);
}

TEST(GdiObjects, GetObjectDescribesPensBrushesAndBitmaps) {
  HPEN p = CreatePen(PS_DOT, 1, RGB(1, 2, 3));
  LOGPEN lp{};
  ASSERT_EQ(GetObject(p, sizeof lp, &lp), static_cast<int>(sizeof lp));
  EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_DOT));
  EXPECT_EQ(lp.lopnColor, RGB(1, 2, 3));
  EXPECT_EQ(GetObject(p, 0, nullptr), static_cast<int>(sizeof lp));
  DeleteObject(p);

  HBITMAP mono = CreateBitmap(8, 8, 1, 1, nullptr);
  BITMAP bm{};
  ASSERT_EQ(GetObject(mono, sizeof bm, &bm), static_cast<int>(sizeof bm));
  EXPECT_EQ(bm.bmWidth, 8);
  EXPECT_EQ(bm.bmBitsPixel, 1);
  EXPECT_EQ(bm.bmWidthBytes, 2);
  EXPECT_EQ(bm.bmPlanes, 1);
  DeleteObject(mono);

  Canvas c(3, 5);
  DIBSECTION ds{};
  ASSERT_EQ(GetObject(c.bitmap(), sizeof ds, &ds), static_cast<int>(sizeof ds));
  EXPECT_EQ(ds.dsBm.bmBits, c.bits());
  EXPECT_EQ(ds.dsBmih.biHeight, -5);
  EXPECT_EQ(ds.dsBm.bmWidthBytes, 12);
}

TEST(GdiObjects, DeviceCapsOfScreenAndMemoryDCs) {
  HDC screen = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
  EXPECT_GT(GetDeviceCaps(screen, HORZRES), 0);
  EXPECT_GT(GetDeviceCaps(screen, HORZSIZE), 0);
  HDC mem = CreateCompatibleDC(screen);
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 1);  // holds its 1×1 monochrome bitmap
  HBITMAP bm = CreateCompatibleBitmap(screen, 4, 4);
  SelectObject(mem, bm);
  EXPECT_EQ(GetDeviceCaps(mem, BITSPIXEL), 32);
  DeleteDC(mem);
  DeleteObject(bm);
  DeleteDC(screen);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 0);
}

TEST(GdiObjects, SaveAndRestoreTheState) {
  Canvas c(4, 4);
  SetROP2(c.dc(), R2_XORPEN);
  SetTextColor(c.dc(), RGB(1, 1, 1));
  int level = SaveDC(c.dc());
  EXPECT_EQ(level, 1);
  SetROP2(c.dc(), R2_NOT);
  SetTextColor(c.dc(), RGB(2, 2, 2));
  SetWindowOrgEx(c.dc(), 5, 5, nullptr);
  EXPECT_EQ(SaveDC(c.dc()), 2);
  EXPECT_TRUE(RestoreDC(c.dc(), -2));
  EXPECT_EQ(GetROP2(c.dc()), R2_XORPEN);
  EXPECT_EQ(GetTextColor(c.dc()), RGB(1, 1, 1));
  POINT org;
  GetWindowOrgEx(c.dc(), &org);
  EXPECT_EQ(org.x, 0);
  EXPECT_FALSE(RestoreDC(c.dc(), 1));  // nothing saved any more
  EXPECT_EQ(SetROP2(c.dc(), 0), 0);
  EXPECT_EQ(SetROP2(c.dc(), 17), 0);
  EXPECT_EQ(GetROP2(c.dc()), R2_XORPEN);
}
