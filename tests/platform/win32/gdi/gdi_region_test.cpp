// Regions, clipping and paths.

#include <gtest/gtest.h>

#include "platform/win32/gdi/gdi.h"
#include "tests/platform/win32/gdi/gdi_test_canvas.h"

namespace {
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
HBRUSH black() { return static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)); }
}  // namespace

TEST(GdiRegion, PointsOnTheEdges) {
  HRGN r = CreateRectRgn(2, 2, 5, 5);
  struct {
    int x, y;
    BOOL in;
  } cases[] = {{2, 2, TRUE}, {4, 4, TRUE}, {4, 2, TRUE}, {5, 5, FALSE}, {5, 2, FALSE}, {2, 5, FALSE}, {1, 3, FALSE}};
  for (auto& c : cases) EXPECT_EQ(PtInRegion(r, c.x, c.y), c.in) << c.x << "," << c.y;
  RECT inside{3, 3, 4, 4}, touching{5, 5, 8, 8}, across{4, 4, 9, 9};
  EXPECT_TRUE(RectInRegion(r, &inside));
  EXPECT_FALSE(RectInRegion(r, &touching));
  EXPECT_TRUE(RectInRegion(r, &across));
  EXPECT_FALSE(PtInRegion(nullptr, 3, 3));
  DeleteObject(r);
  EXPECT_FALSE(PtInRegion(r, 3, 3));
}

TEST(GdiRegion, CombineModes) {
  HRGN a = CreateRectRgn(0, 0, 10, 10), b = CreateRectRgn(5, 5, 15, 15), d = CreateRectRgn(0, 0, 0, 0);
  RECT box;
  EXPECT_EQ(CombineRgn(d, a, b, RGN_AND), SIMPLEREGION);
  GetRgnBox(d, &box);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.right, 10);
  EXPECT_EQ(CombineRgn(d, a, b, RGN_OR), COMPLEXREGION);
  GetRgnBox(d, &box);
  EXPECT_EQ(box.right, 15);
  EXPECT_TRUE(PtInRegion(d, 12, 12));
  EXPECT_FALSE(PtInRegion(d, 12, 2));
  EXPECT_EQ(CombineRgn(d, a, b, RGN_XOR), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(d, 7, 7));
  EXPECT_TRUE(PtInRegion(d, 2, 2));
  EXPECT_TRUE(PtInRegion(d, 12, 12));
  EXPECT_EQ(CombineRgn(d, a, b, RGN_DIFF), COMPLEXREGION);
  EXPECT_FALSE(PtInRegion(d, 7, 7));
  EXPECT_TRUE(PtInRegion(d, 7, 2));
  EXPECT_EQ(CombineRgn(d, a, nullptr, RGN_COPY), SIMPLEREGION);
  EXPECT_TRUE(EqualRgn(d, a));
  EXPECT_EQ(CombineRgn(d, a, a, RGN_DIFF), NULLREGION);
  EXPECT_EQ(GetRgnBox(d, &box), NULLREGION);
  EXPECT_EQ(CombineRgn(d, a, b, 99), ERROR);
  EXPECT_EQ(OffsetRgn(a, 3, 4), SIMPLEREGION);
  GetRgnBox(a, &box);
  EXPECT_EQ(box.left, 3);
  EXPECT_EQ(box.top, 4);
  for (HRGN r : {a, b, d}) DeleteObject(r);
}

TEST(GdiRegion, PolygonRegionsMatchPolygonPixels) {
  POINT tri[3] = {{3, 2}, {27, 9}, {8, 25}};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas byPolygon(32, 32), byRegion(32, 32);
    SelectObject(byPolygon.dc(), GetStockObject(NULL_PEN));
    SelectObject(byPolygon.dc(), GetStockObject(BLACK_BRUSH));
    SetPolyFillMode(byPolygon.dc(), mode);
    Polygon(byPolygon.dc(), tri, 3);
    HRGN r = CreatePolygonRgn(tri, 3, mode);
    ASSERT_NE(r, nullptr);
    FillRgn(byRegion.dc(), r, black());
    EXPECT_EQ(byPolygon.picture(0, 0, 32, 32), byRegion.picture(0, 0, 32, 32));
    EXPECT_GT(byRegion.count(kBlack), 150);
    DeleteObject(r);
  }
  EXPECT_EQ(CreatePolygonRgn(tri, -1, ALTERNATE), nullptr);
  EXPECT_EQ(CreatePolygonRgn(tri, 3, 7), nullptr);
}

TEST(GdiRegion, FrameRgnWidths) {
  Canvas c(20, 20);
  HRGN r = CreateRectRgn(2, 2, 12, 10);
  ASSERT_TRUE(FrameRgn(c.dc(), r, black(), 2, 1));
  EXPECT_EQ(c.picture(0, 0, 14, 11),
            "..............\n"
            "..............\n"
            "..##########..\n"
            "..##......##..\n"
            "..##......##..\n"
            "..##......##..\n"
            "..##......##..\n"
            "..##......##..\n"
            "..##......##..\n"
            "..##########..\n"
            "..............\n");
  EXPECT_FALSE(FrameRgn(c.dc(), r, black(), 0, 1));
  // An L-shaped region: the frame follows the inner corner.
  Canvas l(20, 20);
  HRGN part = CreateRectRgn(2, 2, 6, 12);
  HRGN foot = CreateRectRgn(2, 8, 14, 12);
  CombineRgn(part, part, foot, RGN_OR);
  FrameRgn(l.dc(), part, black(), 1, 1);
  EXPECT_TRUE(l.is(5, 5, kBlack));   // the inner edge of the upright
  EXPECT_TRUE(l.is(8, 8, kBlack));   // the top of the foot
  EXPECT_TRUE(l.is(4, 5, kWhite));
  EXPECT_TRUE(l.is(8, 10, kWhite));
  for (HRGN x : {r, part, foot}) DeleteObject(x);
}

TEST(GdiRegion, InvertAndPaintHonourTheRasterOperation) {
  Canvas c(10, 10);
  HRGN r = CreateRectRgn(1, 1, 4, 4);
  InvertRgn(c.dc(), r);
  EXPECT_EQ(c.count(kBlack), 9);
  // R2_NOT with FillRgn inverts too.
  SetROP2(c.dc(), R2_NOT);
  FillRgn(c.dc(), r, black());
  EXPECT_EQ(c.count(kBlack), 0);
  SetROP2(c.dc(), R2_COPYPEN);
  SelectObject(c.dc(), black());
  PaintRgn(c.dc(), r);
  EXPECT_EQ(c.count(kBlack), 9);
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
  DeleteObject(r);
}

TEST(GdiRegion, ClippingToRegionsAndRectangles) {
  Canvas c(20, 20);
  HRGN r = CreateRectRgn(5, 5, 10, 10);
  EXPECT_EQ(SelectClipRgn(c.dc(), r), SIMPLEREGION);
  DeleteObject(r);  // the DC keeps its own copy
  RECT all{0, 0, 20, 20};
  FillRect(c.dc(), &all, black());
  EXPECT_EQ(c.count(kBlack), 25);
  RECT box;
  EXPECT_EQ(GetClipBox(c.dc(), &box), SIMPLEREGION);
  EXPECT_EQ(box.left, 5);
  EXPECT_EQ(box.bottom, 10);
  // The clip box is in logical units.
  SetWindowOrgEx(c.dc(), 2, 3, nullptr);
  GetClipBox(c.dc(), &box);
  EXPECT_EQ(box.left, 7);
  EXPECT_EQ(box.top, 8);
  SetWindowOrgEx(c.dc(), 0, 0, nullptr);
  HRGN got = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetClipRgn(c.dc(), got), 1);
  EXPECT_TRUE(PtInRegion(got, 5, 5));
  EXPECT_EQ(ExcludeClipRect(c.dc(), 5, 5, 7, 7), COMPLEXREGION);
  c.clear(kWhite);
  FillRect(c.dc(), &all, black());
  EXPECT_EQ(c.count(kBlack), 21);
  // No clip: GetClipRgn says so, the clip box is the whole bitmap.
  EXPECT_EQ(SelectClipRgn(c.dc(), nullptr), SIMPLEREGION);
  EXPECT_EQ(GetClipRgn(c.dc(), got), 0);
  GetClipBox(c.dc(), &box);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(IntersectClipRect(c.dc(), 0, 0, 3, 3), SIMPLEREGION);
  c.clear(kWhite);
  FillRect(c.dc(), &all, black());
  EXPECT_EQ(c.count(kBlack), 9);
  EXPECT_EQ(GetClipRgn(c.dc(), nullptr), -1);
  DeleteObject(got);
}

TEST(GdiRegion, ClippingToARegionBuiltFromAPath) {
  POINT diamond[4] = {{10, 1}, {19, 10}, {10, 19}, {1, 10}};
  Canvas c(20, 20);
  ASSERT_TRUE(BeginPath(c.dc()));
  MoveToEx(c.dc(), diamond[0].x, diamond[0].y, nullptr);
  for (int i = 1; i < 4; ++i) LineTo(c.dc(), diamond[i].x, diamond[i].y);
  CloseFigure(c.dc());
  EXPECT_EQ(c.count(kBlack), 0);  // nothing drawn while the path is open
  ASSERT_TRUE(EndPath(c.dc()));
  HRGN r = PathToRegion(c.dc());
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(PathToRegion(c.dc()), nullptr);  // the path is used up
  SelectClipRgn(c.dc(), r);
  RECT all{0, 0, 20, 20};
  FillRect(c.dc(), &all, black());
  // The same pixels as a Polygon of the path's points.
  Canvas p(20, 20);
  SelectObject(p.dc(), GetStockObject(NULL_PEN));
  SelectObject(p.dc(), GetStockObject(BLACK_BRUSH));
  Polygon(p.dc(), diamond, 4);
  EXPECT_EQ(c.picture(0, 0, 20, 20), p.picture(0, 0, 20, 20));
  EXPECT_TRUE(PtInRegion(r, 10, 10));
  EXPECT_FALSE(PtInRegion(r, 2, 2));
  DeleteObject(r);
}

TEST(GdiRegion, PathCallsOutOfOrderFail) {
  Canvas c(4, 4);
  EXPECT_FALSE(EndPath(c.dc()));
  EXPECT_EQ(PathToRegion(c.dc()), nullptr);
  EXPECT_FALSE(FillPath(c.dc()));
  BeginPath(c.dc());
  EXPECT_EQ(PathToRegion(c.dc()), nullptr);  // still open
  EXPECT_TRUE(AbortPath(c.dc()));
  EXPECT_FALSE(EndPath(c.dc()));
}

TEST(GdiRegion, FillAndStrokePaths) {
  Canvas c(20, 20);
  SelectObject(c.dc(), GetStockObject(BLACK_BRUSH));
  BeginPath(c.dc());
  Rectangle(c.dc(), 2, 2, 12, 12);
  EndPath(c.dc());
  ASSERT_TRUE(FillPath(c.dc()));
  EXPECT_EQ(c.count(kBlack), 81);  // the path of Rectangle leaves out the right and bottom edges
  c.clear(kWhite);
  BeginPath(c.dc());
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 10, 1);
  EndPath(c.dc());
  ASSERT_TRUE(StrokePath(c.dc()));
  EXPECT_EQ(c.count(kBlack), 9);
  // A rounded rectangle in a path keeps its straight sides.
  BeginPath(c.dc());
  RoundRect(c.dc(), 0, 0, 20, 20, 6, 6);
  EndPath(c.dc());
  HRGN rr = PathToRegion(c.dc());
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 10));
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  DeleteObject(rr);
  SelectObject(c.dc(), GetStockObject(WHITE_BRUSH));
}

TEST(GdiRegion, EllipticAndRoundRegions) {
  HRGN e = CreateEllipticRgn(0, 0, 20, 10);
  RECT box;
  GetRgnBox(e, &box);
  EXPECT_EQ(box.left, 0);
  EXPECT_EQ(box.right, 20);
  EXPECT_EQ(box.bottom, 10);
  EXPECT_TRUE(PtInRegion(e, 10, 5));
  EXPECT_FALSE(PtInRegion(e, 0, 0));
  EXPECT_FALSE(PtInRegion(e, 19, 9));
  HRGN rr = CreateRoundRectRgn(0, 0, 20, 20, 6, 6);
  EXPECT_TRUE(PtInRegion(rr, 10, 0));
  EXPECT_FALSE(PtInRegion(rr, 0, 0));
  EXPECT_TRUE(PtInRegion(rr, 0, 10));
  DeleteObject(e);
  DeleteObject(rr);
}
