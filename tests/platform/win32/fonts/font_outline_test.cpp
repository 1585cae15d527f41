// Glyph outlines: the record format, agreement with drawn text and with the
// extents, the MAT2, cubic fonts, and bad requests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/win32/errors.h"
#include "tests/platform/win32/fonts/font_test_support.h"

namespace {

constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

double fx(FIXED f) { return f.value + f.fract / 65536.0; }

struct Contour {
  std::vector<WORD> types;                    // record types in order
  std::vector<std::vector<POINTFX>> points;   // each record's points
  POINTFX start;
};

// Reads TTPOLYGONHEADER/TTPOLYCURVE records, checking every size on the way.
std::vector<Contour> parse(const std::vector<uint8_t>& buf) {
  std::vector<Contour> out;
  size_t at = 0;
  while (at < buf.size()) {
    TTPOLYGONHEADER h;
    EXPECT_LE(at + sizeof h, buf.size());
    std::memcpy(&h, buf.data() + at, sizeof h);
    EXPECT_EQ(h.dwType, TT_POLYGON_TYPE);
    EXPECT_LE(at + h.cb, buf.size());
    Contour c;
    c.start = h.pfxStart;
    size_t p = at + sizeof h, end = at + h.cb;
    while (p < end) {
      WORD w[2];
      std::memcpy(w, buf.data() + p, 4);
      c.types.push_back(w[0]);
      std::vector<POINTFX> pts(w[1]);
      EXPECT_LE(p + 4 + w[1] * sizeof(POINTFX), end);
      std::memcpy(pts.data(), buf.data() + p + 4, w[1] * sizeof(POINTFX));
      c.points.push_back(pts);
      p += 4 + w[1] * sizeof(POINTFX);
    }
    EXPECT_EQ(p, end);
    out.push_back(c);
    at = end;
  }
  return out;
}

std::vector<uint8_t> outline(HDC dc, UINT ch, UINT format, const MAT2& m = kIdentity, GLYPHMETRICS* gm = nullptr) {
  GLYPHMETRICS local{};
  DWORD need = GetGlyphOutlineW(dc, ch, format, gm ? gm : &local, 0, nullptr, &m);
  EXPECT_NE(need, GDI_ERROR);
  std::vector<uint8_t> buf(need == GDI_ERROR ? 0 : need);
  if (need && need != GDI_ERROR) {
    EXPECT_EQ(GetGlyphOutlineW(dc, ch, format, gm ? gm : &local, need, buf.data(), &m), need);
  }
  return buf;
}

// Quadratic records flattened the way their readers do: implied midpoints between controls.
std::vector<POINT> flatten(const Contour& c, double ox, double oy) {
  std::vector<POINT> out;
  auto dev = [&](double x, double y) { out.push_back(POINT{static_cast<LONG>(std::lround(ox + x)), static_cast<LONG>(std::lround(oy - y))}); };
  double cx = fx(c.start.x), cy = fx(c.start.y);
  dev(cx, cy);
  for (size_t r = 0; r < c.types.size(); ++r) {
    const auto& pts = c.points[r];
    if (c.types[r] == TT_PRIM_LINE) {
      for (const POINTFX& p : pts) dev(cx = fx(p.x), cy = fx(p.y));
      continue;
    }
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
      double bx = fx(pts[i].x), by = fx(pts[i].y);
      double ex = fx(pts[i + 1].x), ey = fx(pts[i + 1].y);
      if (i + 2 < pts.size()) {
        ex = (bx + ex) / 2;
        ey = (by + ey) / 2;
      }
      for (int k = 1; k <= 16; ++k) {
        double t = k / 16.0, u = 1 - t;
        dev(u * u * cx + 2 * u * t * bx + t * t * ex, u * u * cy + 2 * u * t * by + t * t * ey);
      }
      cx = ex;
      cy = ey;
    }
  }
  return out;
}

TEST(GlyphOutline, NativeOutlineOfOHasTwoClosedQuadraticContours) {
  TestCanvas c(8, 8);
  SelectedFont f(c.dc(), "Arial", -100);
  auto contours = parse(outline(c.dc(), 'O', GGO_NATIVE));
  ASSERT_EQ(contours.size(), 2u);
  for (const Contour& k : contours) {
    bool curves = false;
    for (size_t r = 0; r < k.types.size(); ++r) {
      EXPECT_TRUE(k.types[r] == TT_PRIM_LINE || k.types[r] == TT_PRIM_QSPLINE);
      EXPECT_GE(k.points[r].size(), k.types[r] == TT_PRIM_QSPLINE ? 2u : 1u);
      curves |= k.types[r] == TT_PRIM_QSPLINE;
    }
    EXPECT_TRUE(curves);
    const POINTFX& last = k.points.back().back();
    EXPECT_EQ(std::memcmp(&last, &k.start, sizeof last), 0);  // back at the start
  }
}

// Draws a character with TextOutW and fills its native outline as a region;
// returns the pixels inside the outline and those where the two disagree.
std::pair<int, int> coverage(const char* face, char16_t ch) {
  TestCanvas drawn(160, 160);
  SelectedFont f(drawn.dc(), face, -120);
  SetBkMode(drawn.dc(), TRANSPARENT);
  SetTextAlign(drawn.dc(), TA_BASELINE | TA_LEFT);
  EXPECT_TRUE(TextOutW(drawn.dc(), 20, 120, &ch, 1));
  std::vector<POINT> pts;
  std::vector<INT> counts;
  for (const Contour& k : parse(outline(drawn.dc(), ch, GGO_NATIVE))) {
    for (WORD t : k.types) EXPECT_TRUE(t == TT_PRIM_LINE || t == TT_PRIM_QSPLINE) << t;
    auto poly = flatten(k, 20, 120);
    pts.insert(pts.end(), poly.begin(), poly.end());
    counts.push_back(static_cast<INT>(poly.size()));
  }
  if (counts.empty()) return {0, 0};
  HRGN rgn = CreatePolyPolygonRgn(pts.data(), counts.data(), static_cast<int>(counts.size()), WINDING);
  int inside = 0, differ = 0;
  for (int y = 0; y < 160; ++y)
    for (int x = 0; x < 160; ++x) {
      bool in = PtInRegion(rgn, x, y);
      inside += in;
      differ += in != drawn.inked(x, y);
    }
  DeleteObject(rgn);
  return {inside, differ};
}

TEST(GlyphOutline, FilledNativeOutlineCoversThePixelsTextOutDraws) {
  for (char16_t ch : {u'O', u'g', u'&', u'S'}) {
    auto [inside, differ] = coverage("Arial", ch);
    EXPECT_GT(inside, 500) << static_cast<char>(ch);
    // Only edge pixels may disagree (rounding of the flattened outline).
    EXPECT_LT(differ, inside / 20) << static_cast<char>(ch);
  }
}

TEST(GlyphOutline, MetricsAgreeWithExtentsAndBlackBoxes) {
  TestCanvas c(8, 8);
  for (int h : {-12, -16, -37, -100}) {
    SelectedFont f(c.dc(), "Times New Roman", h);
    for (char16_t ch : {u'W', u'i', u'g', u' ', u'.'}) {
      GLYPHMETRICS gm{};
      ASSERT_NE(GetGlyphOutlineW(c.dc(), ch, GGO_METRICS, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
      SIZE sz{};
      GetTextExtentPoint32W(c.dc(), &ch, 1, &sz);
      EXPECT_EQ(gm.gmCellIncX, sz.cx) << h << " " << static_cast<char>(ch);
      EXPECT_EQ(gm.gmCellIncY, 0);
      EXPECT_GE(gm.gmBlackBoxX, 1u);
    }
    GLYPHMETRICS gm{};
    GetGlyphOutlineW(c.dc(), u'W', GGO_METRICS, &gm, 0, nullptr, &kIdentity);
    TEXTMETRICW tm{};
    GetTextMetricsW(c.dc(), &tm);
    EXPECT_LE(gm.gmptGlyphOrigin.y, tm.tmAscent + 1);
    EXPECT_NEAR(static_cast<double>(gm.gmBlackBoxY), -h * 0.66, -h * 0.1 + 1);  // a capital's height
  }
}

TEST(GlyphOutline, TheMatrixTransformsTheOutline) {
  TestCanvas c(8, 8);
  SelectedFont f(c.dc(), "Arial", -50);
  auto plain = parse(outline(c.dc(), 'L', GGO_NATIVE));
  MAT2 twice{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
  GLYPHMETRICS gm{};
  auto doubled = parse(outline(c.dc(), 'L', GGO_NATIVE, twice, &gm));
  ASSERT_EQ(plain.size(), doubled.size());
  ASSERT_FALSE(plain.empty());
  EXPECT_NEAR(fx(doubled[0].start.x), 2 * fx(plain[0].start.x), 1e-3);
  EXPECT_NEAR(fx(doubled[0].start.y), 2 * fx(plain[0].start.y), 1e-3);
  SIZE sz{};
  GetTextExtentPoint32W(c.dc(), u"L", 1, &sz);
  EXPECT_EQ(gm.gmCellIncX, 2 * sz.cx);
  // A 90-degree turn: x' = -y, y' = x.
  MAT2 turn{{0, 0}, {0, 1}, {0, -1}, {0, 0}};
  auto turned = parse(outline(c.dc(), 'L', GGO_NATIVE, turn));
  EXPECT_NEAR(fx(turned[0].start.x), -fx(plain[0].start.y), 1e-3);
  EXPECT_NEAR(fx(turned[0].start.y), fx(plain[0].start.x), 1e-3);
}

TEST(GlyphOutline, BezierOutlinesAreLinesAndCubicTriples) {
  TestCanvas c(8, 8);
  SelectedFont f(c.dc(), "Arial", -64);
  auto contours = parse(outline(c.dc(), 'O', GGO_BEZIER));
  ASSERT_EQ(contours.size(), 2u);
  for (const Contour& k : contours)
    for (size_t r = 0; r < k.types.size(); ++r) {
      EXPECT_TRUE(k.types[r] == TT_PRIM_LINE || k.types[r] == TT_PRIM_CSPLINE);
      if (k.types[r] == TT_PRIM_CSPLINE) {
        EXPECT_EQ(k.points[r].size() % 3, 0u);
      }
    }
}

TEST(GlyphOutline, CubicFontsGiveQuadraticNativeOutlinesAndCubicBeziers) {
  std::string family = cubicFontFamily();
  if (family.empty()) GTEST_SKIP() << "no CFF font installed";
  // The native form stays quadratic for its readers and still covers the drawn glyph.
  for (char16_t ch : {u'O', u'S'}) {
    auto [inside, differ] = coverage(family.c_str(), ch);
    EXPECT_GT(inside, 500) << family;
    EXPECT_LT(differ, inside / 20) << family;
  }
  TestCanvas c(8, 8);
  SelectedFont f(c.dc(), family.c_str(), -64);
  char face[64] = {};
  GetTextFaceA(c.dc(), sizeof face, face);
  EXPECT_STREQ(face, family.c_str());
  // An OpenType file with a CFF table, or a Type 1 file (no tables at all).
  EXPECT_TRUE(GetFontData(c.dc(), fntTableTag("CFF "), 0, nullptr, 0) != GDI_ERROR ||
              GetFontData(c.dc(), 0, 0, nullptr, 0) == GDI_ERROR);
  bool cubic = false;
  for (const Contour& k : parse(outline(c.dc(), 'O', GGO_BEZIER)))
    for (WORD t : k.types) {
      EXPECT_TRUE(t == TT_PRIM_LINE || t == TT_PRIM_CSPLINE);
      cubic |= t == TT_PRIM_CSPLINE;
    }
  EXPECT_TRUE(cubic) << family;
}

TEST(GlyphOutline, BadRequestsFail) {
  TestCanvas c(8, 8);
  SelectedFont f(c.dc(), "Arial", -32);
  GLYPHMETRICS gm{};
  DWORD need = GetGlyphOutlineW(c.dc(), 'O', GGO_NATIVE, &gm, 0, nullptr, &kIdentity);
  ASSERT_NE(need, GDI_ERROR);
  std::vector<uint8_t> small(need - 1);
  EXPECT_EQ(GetGlyphOutlineW(c.dc(), 'O', GGO_NATIVE, &gm, need - 1, small.data(), &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetGlyphOutlineW(c.dc(), 'O', GGO_NATIVE, &gm, 0, nullptr, nullptr), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(c.dc(), 'O', GGO_METRICS, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(c.dc(), 0xFFFFF, GGO_METRICS | GGO_GLYPH_INDEX, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(c.dc(), 'O', 77, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  // A character the font lacks gets the missing glyph; a space has no contours.
  EXPECT_NE(GetGlyphOutlineW(c.dc(), 0x4E00, GGO_NATIVE, &gm, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(GetGlyphOutlineW(c.dc(), ' ', GGO_NATIVE, &gm, 0, nullptr, &kIdentity), 0u);
  EXPECT_EQ(gm.gmBlackBoxX, 1u);
  // The A form takes a character of the ANSI code page (0x80 is the euro sign in 1252).
  GLYPHMETRICS a{}, w{};
  ASSERT_NE(GetGlyphOutlineA(c.dc(), 0x80, GGO_METRICS, &a, 0, nullptr, &kIdentity), GDI_ERROR);
  ASSERT_NE(GetGlyphOutlineW(c.dc(), 0x20AC, GGO_METRICS, &w, 0, nullptr, &kIdentity), GDI_ERROR);
  EXPECT_EQ(std::memcmp(&a, &w, sizeof a), 0);
  // Every byte measures, including those 1252 leaves undefined.
  for (UINT b = 0; b < 256; ++b) EXPECT_NE(GetGlyphOutlineA(c.dc(), b, GGO_METRICS, &a, 0, nullptr, &kIdentity), GDI_ERROR) << b;
}

}  // namespace

namespace {

// The points of every contour of a glyph as FreeType reads them from the font
// file at `ppem` pixels, unhinted, in 26.6; each contour begins at its first
// on-curve point, as a native outline does.
std::vector<std::vector<FT_Vector>> fontPoints(const std::string& file, char16_t ch, int ppem) {
  std::vector<std::vector<FT_Vector>> out;
  FT_Library lib = nullptr;
  FT_Face face = nullptr;
  if (FT_Init_FreeType(&lib) != 0) return out;
  if (FT_New_Face(lib, file.c_str(), 0, &face) == 0 && FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(ppem)) == 0 &&
      FT_Load_Char(face, ch, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0) {
    const FT_Outline& o = face->glyph->outline;
    int first = 0;
    for (int c = 0; c < o.n_contours; ++c) {
      const int last = o.contours[c], n = last - first + 1;
      int s = 0;
      while (s < n && FT_CURVE_TAG(o.tags[first + s]) != FT_CURVE_TAG_ON) ++s;
      std::vector<FT_Vector> pts;
      for (int k = 0; k < n; ++k) pts.push_back(o.points[first + (s + k) % n]);
      out.push_back(pts);
      first = last + 1;
    }
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(lib);
  return out;
}

// A native outline's points in 26.6, y up: its start, then every record's
// points, without a closing line back to the start.
std::vector<FT_Vector> nativePoints(const Contour& k) {
  auto v = [](const POINTFX& p) {
    return FT_Vector{(static_cast<long>(p.x.value) * 65536 + p.x.fract) / 1024,
                     (static_cast<long>(p.y.value) * 65536 + p.y.fract) / 1024};
  };
  std::vector<FT_Vector> pts{v(k.start)};
  for (const auto& r : k.points)
    for (const POINTFX& p : r) pts.push_back(v(p));
  if (pts.size() > 1 && pts.back().x == pts.front().x && pts.back().y == pts.front().y) pts.pop_back();
  return pts;
}

}  // namespace

// GGO_NATIVE keeps the font's own points: none added where two controls
// imply an on-curve point, none dropped where the font has one explicitly at
// such a midpoint ('8' and 'O' of both fonts have them).
TEST(GlyphOutline, NativeOutlinesHoldTheFontsOwnPoints) {
  constexpr int kPpem = 2048;  // the fonts' own units: every point an integer pixel
  for (const char* family : {"DejaVu Sans", "Liberation Sans"}) {
    const std::string file = fontFileOf(family);
    if (file.empty()) {
      ADD_FAILURE() << family << " is not installed (scripts/setup installs it)";
      continue;
    }
    TestCanvas c(8, 8);
    SelectedFont f(c.dc(), family, -kPpem);
    for (char16_t ch : {u'8', u'O', u'a', u'L'}) {
      SCOPED_TRACE(std::string(family) + " '" + static_cast<char>(ch) + "'");
      const auto expected = fontPoints(file, ch, kPpem);
      const auto contours = parse(outline(c.dc(), ch, GGO_NATIVE | GGO_UNHINTED));
      ASSERT_EQ(contours.size(), expected.size());
      for (size_t k = 0; k < contours.size(); ++k) {
        const std::vector<FT_Vector> got = nativePoints(contours[k]);
        ASSERT_EQ(got.size(), expected[k].size()) << "contour " << k;
        for (size_t i = 0; i < got.size(); ++i) {
          EXPECT_EQ(got[i].x, expected[k][i].x) << "contour " << k << " point " << i;
          EXPECT_EQ(got[i].y, expected[k][i].y) << "contour " << k << " point " << i;
        }
      }
    }
  }
}
