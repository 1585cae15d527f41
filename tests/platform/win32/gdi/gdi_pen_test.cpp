// Geometric pens: dash styles and user styles scaled with the pen, end caps,
// joins with the mitre limit, on lines, polylines, polygons, arcs and paths,
// at widths 1, 3 and 9 under two mapping modes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32/gdi/gdi.h"
#include "tests/platform/win32/gdi/gdi_test_canvas.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);

HPEN geometric(DWORD style, DWORD width, DWORD count = 0, const DWORD* styles = nullptr) {
  LOGBRUSH lb{BS_SOLID, kBlack, 0};
  return ExtCreatePen(PS_GEOMETRIC | style, width, &lb, count, styles);
}

// MM_TEXT, and a mapping of two pixels to the logical unit.
void setMapping(HDC dc, int scale) {
  if (scale == 1) {
    SetMapMode(dc, MM_TEXT);
    return;
  }
  SetMapMode(dc, MM_ANISOTROPIC);
  SetWindowExtEx(dc, 1, 1, nullptr);
  SetViewportExtEx(dc, scale, scale, nullptr);
}

// Runs of ink and gaps along row y from x0 on: on, off, on, ... lengths.
std::vector<int> runsAlong(const Canvas& c, int y, int x0, int x1) {
  std::vector<int> runs;
  bool on = true;
  int n = 0;
  for (int x = x0; x < x1; ++x) {
    bool ink = !c.is(x, y, kWhite);
    if (ink == on) {
      ++n;
    } else {
      runs.push_back(n);
      on = ink;
      n = 1;
    }
  }
  return runs;  // the last, unfinished run is left out
}

int inkInColumn(const Canvas& c, int x) {
  int n = 0;
  for (int y = 0; y < c.height(); ++y) n += !c.is(x, y, kWhite);
  return n;
}

int topInk(const Canvas& c) {
  for (int y = 0; y < c.height(); ++y)
    for (int x = 0; x < c.width(); ++x)
      if (!c.is(x, y, kWhite)) return y;
  return c.height();
}

int differing(const Canvas& a, const Canvas& b) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) n += a.at(x, y) != b.at(x, y);
  return n;
}

// Pixels that differ and have no edge of `a` (both colours) within r pixels.
int differingAwayFromEdges(const Canvas& a, const Canvas& b, int r) {
  int n = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      bool black = false, white = false;
      for (int j = std::max(0, y - r); j <= std::min(a.height() - 1, y + r); ++j)
        for (int i = std::max(0, x - r); i <= std::min(a.width() - 1, x + r); ++i) {
          black = black || a.is(i, j, kBlack);
          white = white || a.is(i, j, kWhite);
        }
      n += !(black && white);
    }
  return n;
}

struct Leftmost {
  int centre, edge;  // leftmost ink on the centre row and on the row at the pen's edge
};

}  // namespace

TEST(GdiPen, DashStylesRepeatInPenWidthsScaledByTheMapping) {
  struct Style {
    DWORD style;
    std::vector<int> pattern;  // in pen widths
  } styles[] = {{PS_DASH, {3, 1}}, {PS_DOT, {1, 1}}, {PS_DASHDOT, {3, 1, 1, 1}}, {PS_DASHDOTDOT, {3, 1, 1, 1, 1, 1}}};
  for (int scale : {1, 2})
    for (int width : {1, 3, 9})
      for (const Style& s : styles) {
        SCOPED_TRACE("scale " + std::to_string(scale) + " width " + std::to_string(width) + " style " +
                     std::to_string(s.style));
        Canvas c(640, 60);
        setMapping(c.dc(), scale);
        HPEN pen = geometric(s.style | PS_ENDCAP_FLAT, static_cast<DWORD>(width));
        ASSERT_NE(pen, nullptr);
        SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 5, 12, nullptr);
        LineTo(c.dc(), 300, 12);
        int d = width * scale, y = 12 * scale;
        std::vector<int> runs = runsAlong(c, y, 5 * scale, 300 * scale);
        ASSERT_GE(runs.size(), s.pattern.size() * 2);
        for (size_t i = 0; i < s.pattern.size() * 2; ++i)
          EXPECT_NEAR(runs[i], s.pattern[i % s.pattern.size()] * d, 1) << "run " << i;
        EXPECT_EQ(inkInColumn(c, 5 * scale), d) << "the dash is as thick as the pen";
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
      }
}

TEST(GdiPen, UserStylesAreLogicalLengthsScaledWithThePen) {
  const DWORD lengths[4] = {6, 2, 10, 4};
  for (int scale : {1, 2})
    for (int width : {1, 3, 9}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " width " + std::to_string(width));
      Canvas c(640, 60);
      setMapping(c.dc(), scale);
      HPEN pen = geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, static_cast<DWORD>(width), 4, lengths);
      ASSERT_NE(pen, nullptr);
      SelectObject(c.dc(), pen);
      MoveToEx(c.dc(), 5, 12, nullptr);
      LineTo(c.dc(), 300, 12);
      std::vector<int> runs = runsAlong(c, 12 * scale, 5 * scale, 300 * scale);
      ASSERT_GE(runs.size(), 8u);
      for (size_t i = 0; i < 8; ++i) EXPECT_NEAR(runs[i], static_cast<int>(lengths[i % 4]) * scale, 1) << i;
      SelectObject(c.dc(), GetStockObject(BLACK_PEN));
      DeleteObject(pen);
    }
}

// A line that starts a million pixels outside the target is dashed only
// where it can be seen, and its pattern there is where the whole line puts
// it: the same as a line that starts one period before the visible part.
TEST(GdiPen, DashesOfALineFromFarOutsideKeepTheirPlace) {
  const DWORD lengths[4] = {6, 2, 10, 4};  // a period of 22
  for (int width : {1, 9}) {
    SCOPED_TRACE("width " + std::to_string(width));
    HPEN pen = geometric(PS_USERSTYLE | PS_ENDCAP_FLAT, static_cast<DWORD>(width), 4, lengths);
    ASSERT_NE(pen, nullptr);
    Canvas far(320, 40), near(320, 40);
    for (auto [c, from] : {std::pair{&far, 5 - 22 * 45454}, std::pair{&near, 5 - 22}}) {
      SelectObject(c->dc(), pen);
      MoveToEx(c->dc(), from, 12, nullptr);
      LineTo(c->dc(), 300, 12);
      SelectObject(c->dc(), GetStockObject(BLACK_PEN));
    }
    EXPECT_EQ(differing(far, near), 0);
    EXPECT_GE(runsAlong(far, 12, 5, 300).size(), 8u) << "the line is dashed";
    EXPECT_GE(runsAlong(near, 12, 5, 300).size(), 8u) << "the line is dashed";
    DeleteObject(pen);
  }
}

TEST(GdiPen, UserStylesAreCheckedAndDescribed) {
  LOGBRUSH lb{BS_SOLID, kBlack, 0};
  DWORD sixteen[17];
  for (DWORD& v : sixteen) v = 2;
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 0, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 17, sixteen), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 2, nullptr), nullptr);
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_DASH, 3, &lb, 2, sixteen), nullptr);  // lengths only for a user style
  const DWORD zeros[2] = {0, 0};
  EXPECT_EQ(ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 2, zeros), nullptr);
  HPEN most = ExtCreatePen(PS_GEOMETRIC | PS_USERSTYLE, 3, &lb, 16, sixteen);
  ASSERT_NE(most, nullptr);
  std::vector<uint8_t> buf(static_cast<size_t>(GetObjectA(most, 0, nullptr)));
  ASSERT_EQ(buf.size(), offsetof(EXTLOGPEN, elpStyleEntry) + 16 * sizeof(DWORD));
  GetObjectA(most, static_cast<int>(buf.size()), buf.data());
  EXTLOGPEN head;
  std::memcpy(&head, buf.data(), offsetof(EXTLOGPEN, elpStyleEntry));
  EXPECT_EQ(head.elpNumEntries, 16u);
  DeleteObject(most);
  // A cosmetic pen's lengths are pixels.
  const DWORD cosmetic[2] = {4, 2};
  HPEN thin = ExtCreatePen(PS_COSMETIC | PS_USERSTYLE, 1, &lb, 2, cosmetic);
  ASSERT_NE(thin, nullptr);
  Canvas c(40, 4);
  SelectObject(c.dc(), thin);
  SetBkMode(c.dc(), TRANSPARENT);
  MoveToEx(c.dc(), 0, 1, nullptr);
  LineTo(c.dc(), 24, 1);
  EXPECT_EQ(c.picture(0, 1, 24, 2), "####..####..####..####..\n");
  SelectObject(c.dc(), GetStockObject(BLACK_PEN));
  DeleteObject(thin);
}

TEST(GdiPen, EndCapsStopAtTheEndsOrReachHalfAWidthPast) {
  for (int scale : {1, 2})
    for (int width : {1, 3, 9}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " width " + std::to_string(width));
      int d = width * scale, y = 20 * scale, x0 = 20 * scale, x1 = 60 * scale;
      auto capped = [&](DWORD cap) {
        Canvas c(200, 100);
        setMapping(c.dc(), scale);
        HPEN pen = geometric(cap, static_cast<DWORD>(width));
        SelectObject(c.dc(), pen);
        MoveToEx(c.dc(), 20, 20, nullptr);
        LineTo(c.dc(), 60, 20);
        Leftmost l{200, 200};
        for (int x = 0; x < 200 && l.centre == 200; ++x)
          if (!c.is(x, y, kWhite)) l.centre = x;
        int edgeRow = y - (d - 1) / 2;
        for (int x = 0; x < 200 && l.edge == 200; ++x)
          if (!c.is(x, edgeRow, kWhite)) l.edge = x;
        int right = 0;
        for (int x = 199; x >= 0 && !right; --x)
          if (!c.is(x, y, kWhite)) right = x;
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        return std::make_pair(l, right);
      };
      auto [flat, flatRight] = capped(PS_ENDCAP_FLAT);
      EXPECT_EQ(flat.centre, x0);
      EXPECT_EQ(flat.edge, x0);
      EXPECT_EQ(flatRight, x1 - 1);
      auto [square, squareRight] = capped(PS_ENDCAP_SQUARE);
      EXPECT_NEAR(square.centre, x0 - d / 2.0, 1);
      EXPECT_EQ(square.edge, square.centre);
      EXPECT_NEAR(squareRight, x1 - 1 + d / 2.0, 1);
      auto [round, roundRight] = capped(PS_ENDCAP_ROUND);
      EXPECT_NEAR(round.centre, x0 - d / 2.0, 1);
      if (d >= 6) {
        EXPECT_GT(round.edge, round.centre) << "the cap is round";
      }
      EXPECT_NEAR(roundRight, x1 - 1 + d / 2.0, 1);
    }
}

TEST(GdiPen, JoinsMitreBevelOrRoundWithinTheMitreLimit) {
  POINT v[3] = {{10, 45}, {30, 15}, {50, 45}};  // a sharp apex at the top
  for (int scale : {1, 2})
    for (int width : {1, 3, 9}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + " width " + std::to_string(width));
      auto top = [&](DWORD join, FLOAT limit) {
        Canvas c(140, 120);
        setMapping(c.dc(), scale);
        EXPECT_TRUE(SetMiterLimit(c.dc(), limit, nullptr));
        HPEN pen = geometric(join | PS_ENDCAP_FLAT, static_cast<DWORD>(width));
        SelectObject(c.dc(), pen);
        Polyline(c.dc(), v, 3);
        int t = topInk(c);
        SelectObject(c.dc(), GetStockObject(BLACK_PEN));
        DeleteObject(pen);
        return t;
      };
      int mitre = top(PS_JOIN_MITER, 10), bevel = top(PS_JOIN_BEVEL, 10), round = top(PS_JOIN_ROUND, 10);
      int d = width * scale;
      if (d >= 3) {
        // The mitre of this apex reaches 1.8 widths out: past the round join, which passes the bevel.
        EXPECT_LT(mitre, round);
        EXPECT_LT(round, bevel);
      } else {
        EXPECT_NEAR(mitre, bevel, 1);
      }
      // A limit below the apex's 1.8 widths cuts the mitre to a bevel; at 2 it stays.
      EXPECT_EQ(top(PS_JOIN_MITER, 1.5f), bevel);
      EXPECT_EQ(top(PS_JOIN_MITER, 2), mitre);
    }
  Canvas c(4, 4);
  FLOAT limit = 0;
  EXPECT_TRUE(GetMiterLimit(c.dc(), &limit));
  EXPECT_EQ(limit, 10.0f);
  EXPECT_TRUE(SetMiterLimit(c.dc(), 1, &limit));  // the smallest limit there is
  EXPECT_EQ(limit, 10.0f);
  EXPECT_FALSE(SetMiterLimit(c.dc(), 0.99f, nullptr));
}

TEST(GdiPen, PolygonsArcsAndPathsAreDashedLikeLines) {
  for (int scale : {1, 2}) {
    SCOPED_TRACE("scale " + std::to_string(scale));
    HPEN solid = geometric(PS_SOLID | PS_ENDCAP_FLAT, 3), dashed = geometric(PS_DASH | PS_ENDCAP_FLAT, 3);
    auto ink = [&](HPEN pen, auto draw) {
      Canvas c(240, 240);
      setMapping(c.dc(), scale);
      SelectObject(c.dc(), pen);
      SelectObject(c.dc(), GetStockObject(NULL_BRUSH));
      draw(c.dc());
      SelectObject(c.dc(), GetStockObject(BLACK_PEN));
      return c.count(kBlack);
    };
    auto polygon = [](HDC dc) {
      POINT pts[4] = {{10, 10}, {100, 10}, {100, 100}, {10, 100}};
      Polygon(dc, pts, 4);
    };
    auto arc = [](HDC dc) { Arc(dc, 10, 10, 100, 100, 100, 55, 100, 55); };
    for (auto* draw : {+polygon, +arc}) {
      int full = ink(solid, draw), broken = ink(dashed, draw);
      // Dashes of three widths on, one off: about three quarters of the ink.
      EXPECT_NEAR(static_cast<double>(broken) / full, 0.75, 0.08);
    }
    // A stroked path, and a widened path filled, ink the same pixels as lines drawn directly.
    auto direct = [](HDC dc) {
      POINT pts[3] = {{10, 10}, {100, 40}, {20, 100}};
      Polyline(dc, pts, 3);
    };
    auto stroked = [&](HDC dc) {
      BeginPath(dc);
      direct(dc);
      EndPath(dc);
      StrokePath(dc);
    };
    Canvas a(240, 240), b(240, 240), w(240, 240);
    for (Canvas* c : {&a, &b, &w}) {
      setMapping(c->dc(), scale);
      SelectObject(c->dc(), dashed);
      SelectObject(c->dc(), GetStockObject(BLACK_BRUSH));
    }
    direct(a.dc());
    stroked(b.dc());
    BeginPath(w.dc());
    direct(w.dc());
    EndPath(w.dc());
    ASSERT_TRUE(WidenPath(w.dc()));
    SelectObject(w.dc(), GetStockObject(NULL_PEN));
    SetPolyFillMode(w.dc(), WINDING);
    FillPath(w.dc());
    EXPECT_GT(a.count(kBlack), 200);
    EXPECT_EQ(differing(a, b), 0);
    // The widened outline is in whole logical units: exact when they are pixels.
    // Under the second mapping a logical unit is two pixels: edges may move by one unit.
    if (scale == 1) EXPECT_EQ(differing(a, w), 0);
    else EXPECT_EQ(differingAwayFromEdges(a, w, scale), 0);
    for (Canvas* c : {&a, &b, &w}) SelectObject(c->dc(), GetStockObject(BLACK_PEN));
    DeleteObject(solid);
    DeleteObject(dashed);
  }
  // A cosmetic pen has no outline to widen.
  Canvas c(10, 10);
  BeginPath(c.dc());
  MoveToEx(c.dc(), 1, 1, nullptr);
  LineTo(c.dc(), 8, 8);
  EndPath(c.dc());
  EXPECT_FALSE(WidenPath(c.dc()));
}
