// Interpretation of hand-made metafiles, each written in both encodings: the
// two must import to the same object tree, and the tree must show the case.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "tests/viewer/import/cgm/builder.h"
#include "tests/viewer/import/cgm/import_fixture.h"
#include "tests/viewer/import/cgm/listing.h"
#include "platform/win32/controls/resource_api.h"
#include "viewer/base/strings16.h"
#include "viewer/base/sysutil.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"
#include "viewer/doc/line_tables.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/pens.h"
#include "viewer/doc/table_ops.h"
#include "viewer/import/cgm/interpret.h"
#include "viewer/model/model.h"
#include "viewer/model/paths.h"
#include "viewer/port/fontlist.h"
#include "viewer/raster/pixcopy.h"
#include "viewer/raster/pixmap.h"

namespace cgm_test {
namespace {

// One metafile in both encodings, built element by element.
struct Both {
  std::string text;
  CgmBuilder b;
  Both& add(const std::string& t, const std::function<void(CgmBuilder&)>& bin) {
    text += t + "\n";
    bin(b);
    return *this;
  }
  std::vector<uint8_t> clear() const { return {text.begin(), text.end()}; }
};

using B = CgmBuilder;

std::string pts(std::initializer_list<std::pair<int, int>> points) {
  std::string s;
  for (const auto& [x, y] : points) s += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
  return s;
}

std::function<void(B&)> ptsBin(int cls, int id, std::initializer_list<std::pair<int, int>> points) {
  std::vector<std::pair<int, int>> v(points);
  return [cls, id, v](B& b) {
    b.el(cls, id);
    for (const auto& [x, y] : v) b.pt(x, y);
    b.end();
  };
}

Both& line(Both& m, std::initializer_list<std::pair<int, int>> points) {
  return m.add("LINE" + pts(points) + ";", ptsBin(4, 1, points));
}

Both begin(const std::string& extra = "", const std::function<void(B&)>& extraBin = {}) {
  Both m;
  m.add("BEGMF 'fixture';", [](B& b) { b.el(0, 1).s("fixture").end(); });
  m.add("MFVERSION 1;", [](B& b) { b.el(1, 1).i(1).end(); });
  if (!extra.empty()) m.add(extra, extraBin);
  return m;
}

Both& picture(Both& m, const std::string& name, int x2, int y2) {
  m.add("BEGPIC '" + name + "';", [name](B& b) { b.el(0, 3).s(name).end(); });
  m.add("VDCEXT (0,0) (" + std::to_string(x2) + "," + std::to_string(y2) + ");",
        [x2, y2](B& b) { b.el(2, 6).pt(0, 0).pt(x2, y2).end(); });
  m.add("LINEWIDTHMODE MM;", [](B& b) { b.el(2, 3).e(3).end(); });
  return m.add("BEGPICBODY;", [](B& b) { b.el(0, 4).end(); });
}

Both& endPicture(Both& m) { return m.add("ENDPIC;", [](B& b) { b.el(0, 5).end(); }); }
Both& endMetafile(Both& m) { return m.add("ENDMF;", [](B& b) { b.el(0, 2).end(); }); }

Both& width(Both& m, double w) {
  char t[40];
  std::snprintf(t, sizeof t, "LINEWIDTH %.5f;", w);
  return m.add(t, [w](B& b) { b.el(5, 3).r(w).end(); });
}

class CgmInterpretTest : public CgmImportTest {
 protected:
  // Imports both encodings into new documents; expects the same tree and
  // returns the window of the clear-text one.
  HWND importBoth(const Both& m, const CgmImportOptions* options = nullptr) {
    const HWND binary = newDocument();
    const HWND text = newDocument();
    if (options) {
      EXPECT_EQ(importWithOptions(binary, m.b.out, *options), resOk);
      EXPECT_EQ(importWithOptions(text, m.clear(), *options), resOk);
    } else {
      EXPECT_EQ(importBytes(binary, m.b.out), resOk);
      EXPECT_EQ(importBytes(text, m.clear()), resOk);
    }
    EXPECT_EQ(cgmDumpTree(binary), cgmDumpTree(text)) << m.text;
    return text;
  }
};

bool has(const std::string& dump, const std::string& part) { return dump.find(part) != std::string::npos; }

TEST_F(CgmInterpretTest, AbstractScalingTurnsThePageAndFitsThePicture) {
  Both m = begin();
  picture(m, "wide", 100, 50);
  line(m, {{0, 0}, {100, 50}});
  endMetafile(endPicture(m));
  const HWND w = importBoth(m);
  float pw, ph;
  cgmPageSize(w, &pw, &ph);
  EXPECT_FLOAT_EQ(pw, 297.0f);
  EXPECT_FLOAT_EQ(ph, 210.0f);
  const std::string dump = cgmDumpTree(w);
  EXPECT_TRUE(has(dump, "start (0.000,0.000) | (297.000,148.500)")) << dump;
}

TEST_F(CgmInterpretTest, RealExtentsBelowOneUnitAreFittedToThePage) {
  Both m = begin("VDCTYPE REAL;", [](B& b) {
    b.el(1, 3).e(1).end();
    b.vdcReal = true;
  });
  m.add("BEGPIC 'small';", [](B& b) { b.el(0, 3).s("small").end(); });
  m.add("VDCEXT (0,0) (0.5,0.25);", [](B& b) { b.el(2, 6).real(0, false, 32).real(0, false, 32).real(0.5, false, 32).real(0.25, false, 32).end(); });
  m.add("BEGPICBODY;", [](B& b) { b.el(0, 4).end(); });
  m.add("LINE (0,0) (0.5,0.25);", [](B& b) { b.el(4, 1).real(0, false, 32).real(0, false, 32).real(0.5, false, 32).real(0.25, false, 32).end(); });
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  EXPECT_TRUE(has(dump, "| (297.000,148.500)")) << dump;
}

TEST_F(CgmInterpretTest, MetricFactorsOfZeroAndBelowTheLimit) {
  for (const auto& [factor, x] : {std::pair{0.0, "20.000"}, std::pair{1e-12, "0.200"}, std::pair{2.0, "40.000"}}) {
    SCOPED_TRACE(factor);
    Both m = begin();
    char t[48];
    std::snprintf(t, sizeof t, "SCALEMODE METRIC %g;", factor);
    m.add("BEGPIC 'p';", [](B& b) { b.el(0, 3).s("p").end(); });
    m.add(t, [f = factor](B& b) { b.el(2, 1).e(1).real(f, true, 32).end(); });
    m.add("BEGPICBODY;", [](B& b) { b.el(0, 4).end(); });
    line(m, {{0, 0}, {20, 10}});
    endMetafile(endPicture(m));
    const std::string dump = cgmDumpTree(importBoth(m));
    EXPECT_TRUE(has(dump, std::string("| (") + x + ",")) << dump;
  }
}

TEST_F(CgmInterpretTest, PictureNumberSelectsOnePictureAndItsLayer) {
  for (int16_t number : {2, 0}) {
    SCOPED_TRACE(number);
    CgmImportOptions options;
    options.pictureNumber = number;
    Both m = begin();
    for (int k = 1; k <= 3; ++k) {
      picture(m, "P" + std::to_string(k), 100, 100);
      line(m, {{0, 0}, {k * 10, 10}});
      endPicture(m);
    }
    endMetafile(m);
    const std::string dump = cgmDumpTree(importBoth(m, &options));
    EXPECT_EQ(has(dump, "layer 'P1'"), number == 0) << dump;
    EXPECT_TRUE(has(dump, "layer 'P2'")) << dump;
    EXPECT_EQ(has(dump, "layer 'P3'"), number == 0) << dump;
    EXPECT_EQ(has(dump, "(63.000,21.000)"), number == 0) << dump;  // picture 3's line, 2.1 mm per unit
  }
}

TEST_F(CgmInterpretTest, WhiteBackgroundIsDroppedOrKeptByTheMode) {
  for (uint8_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    CgmImportOptions options;
    options.backgroundMode = static_cast<uint8_t>(mode | 16);
    Both m = begin();
    m.add("BEGPIC 'bg';", [](B& b) { b.el(0, 3).s("bg").end(); });
    m.add("BACKCOLR 255 255 255;", [](B& b) { b.el(2, 7).cc(255).cc(255).cc(255).end(); });
    m.add("BEGPICBODY;", [](B& b) { b.el(0, 4).end(); });
    line(m, {{0, 0}, {100, 100}});
    endMetafile(endPicture(m));
    const std::string dump = cgmDumpTree(importBoth(m, &options));
    EXPECT_EQ(has(dump, "kind 2 fill 1 rgb(1.000,1.000,1.000)"), mode == 2) << dump;
  }
}

TEST_F(CgmInterpretTest, EachClipRectangleClipsOnlyObjectsThatExceedIt) {
  Both m = begin();
  picture(m, "clip", 100, 100);
  m.add("CLIPRECT (0,0) (50,50);", [](B& b) { b.el(3, 5).pt(0, 0).pt(50, 50).end(); });
  line(m, {{10, 10}, {20, 20}});
  m.add("CLIPRECT (0,0) (10,10);", [](B& b) { b.el(3, 5).pt(0, 0).pt(10, 10).end(); });
  line(m, {{0, 0}, {30, 5}});
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  // Picture units are 2.1 mm: the second clip is 21 mm wide. Only the line
  // that leaves it becomes a child of its clip rectangle.
  const size_t holder = dump.find("  kind 2 fill 0 cap 1 join 0 start (0.000,0.000) | (21.000,0.000) nopen");
  ASSERT_NE(holder, std::string::npos) << dump;
  EXPECT_TRUE(has(dump.substr(holder), "\n    kind 1 fill 0 cap 0 join 0 start (0.000,0.000) | (63.000,10.500)")) << dump;
  EXPECT_TRUE(has(dump, "\n  kind 1 fill 0 cap 0 join 0 start (21.000,21.000)")) << dump;
  EXPECT_EQ(dump.find("kind 2", holder + 3), std::string::npos) << dump;
}

TEST_F(CgmInterpretTest, ColourTableGrowsToItsLastIndex) {
  Both m = begin("COLRINDEXPREC 65535;", [](B& b) {
    b.el(1, 8).i(16).end();
    b.colourIndexBits = 16;
  });
  picture(m, "colours", 100, 100);
  std::string t = "COLRTABLE 250";
  for (int k = 0; k < 10; ++k) t += " 0 0 " + std::to_string(k * 25);
  m.add(t + ";", [](B& b) {
    b.el(5, 34).ci(250);
    for (int k = 0; k < 10; ++k) b.cc(0).cc(0).cc(k * 25);
    b.end();
  });
  for (int index : {259, 260}) {
    m.add("LINECOLR " + std::to_string(index) + ";", [index](B& b) { b.el(5, 4).ci(index).end(); });
    line(m, {{0, index - 250}, {50, index - 250}});
  }
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  EXPECT_TRUE(has(dump, "rgb(0.000,0.000,0.882)")) << dump;  // 225 / 255 from entry 259
  EXPECT_TRUE(has(dump, "rgb(0.000,0.000,1.000)")) << dump;  // 260 repeats the default 4, blue
}

TEST_F(CgmInterpretTest, ColourTableStopsAtItsLargestSize) {
  CgmReader* r = nullptr;
  ASSERT_EQ(cgmNewReader(&r, CgmClearText), resOk);
  const std::vector<CgmColour> six(6, CgmColour{CgmColour::Direct, 3, 0, {1, 2, 3, 0}});
  const std::vector<CgmColour> seven(7, CgmColour{CgmColour::Direct, 3, 0, {1, 2, 3, 0}});
  EXPECT_EQ(cgmColourTable(r, 65530, six), resOk);
  EXPECT_EQ(cgmState(r).colours.size(), 65536u);
  EXPECT_EQ(cgmColourTable(r, 65530, seven), resCgmEndOfParameters);
  EXPECT_EQ(cgmState(r).colours.size(), 65536u);
  EXPECT_EQ(cgmColourTable(r, 4294967295LL, six), resCgmEndOfParameters);
  EXPECT_EQ(cgmState(r).colours.size(), 65536u);
  cgmFreeReader(r);
}

TEST_F(CgmInterpretTest, ColourValueExtentWithoutRangeGivesZero) {
  CgmReader* r = nullptr;
  ASSERT_EQ(cgmNewReader(&r, CgmClearText), resOk);
  r->valueExtentMin[0] = 10;
  r->valueExtentMax[0] = 10;  // empty range
  r->valueExtentMin[1] = 20;
  r->valueExtentMax[1] = 10;  // reversed
  r->valueExtentMin[2] = 0;
  r->valueExtentMax[2] = 1;  // the smallest range that divides
  ASSERT_EQ(cgmColourTable(r, 0, {CgmColour{CgmColour::Direct, 3, 0, {10, 15, 1, 0}}}), resOk);
  const ColourDescriptor& c = cgmState(r).colours[0].colour;
  EXPECT_EQ(c.components[0], 0.0f);
  EXPECT_EQ(c.components[1], 0.0f);
  EXPECT_EQ(c.components[2], 1.0f);
  cgmFreeReader(r);
}

TEST_F(CgmInterpretTest, DefaultIndexColours) {
  struct Case {
    int64_t index;
    float rgb[3];
  };
  for (const Case& c : {Case{3, {0, 1, 0}}, Case{9, {1, 1, 1}}, Case{10, {1, 0, 0}}, Case{11, {0, 1, 0}},
                        Case{17, {1, 1, 1}}, Case{18, {1, 0, 0}}, Case{-1, {0, 0, 0}}}) {
    SCOPED_TRACE(c.index);
    ColourDescriptor d;
    cgmDefaultIndexColour(&d, c.index);
    EXPECT_EQ(d.model, kColourModelRgb);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(d.components[k], c.rgb[k]);
  }
}

TEST_F(CgmInterpretTest, DirectColoursAreNumberedPastExistingNames) {
  Both m = begin();
  m.add("COLRMODE DIRECT;", [](B& b) { b.el(2, 2).e(1).end(); });
  picture(m, "direct", 100, 100);
  m.add("LINECOLR 10 20 30;", [](B& b) { b.el(5, 4).cc(10).cc(20).cc(30).end(); });
  line(m, {{0, 0}, {50, 50}});
  m.add("LINECOLR 10 20 30;", [](B& b) { b.el(5, 4).cc(10).cc(20).cc(30).end(); });
  line(m, {{0, 10}, {50, 70}});
  endMetafile(endPicture(m));
  const HWND binary = newDocument(), text = newDocument();
  for (HWND w : {binary, text}) {
    ColourEntry existing{{0.5f, 0.5f, 0.5f, 0}, tblNextColourId(docTablesOf(w)), 1.0f, kColourProcess, u"CGM_Color1"};
    ASSERT_TRUE(tblAppendColour(docTablesOf(w), &existing));
  }
  const int32_t before = tblCountColours(docTablesOf(text)->colours);
  ASSERT_EQ(importBytes(binary, m.b.out), resOk);
  ASSERT_EQ(importBytes(text, m.clear()), resOk);
  EXPECT_EQ(cgmDumpTree(binary), cgmDumpTree(text));
  const AttributeTableSet* t = docTablesOf(text);
  EXPECT_EQ(tblCountColours(t->colours), before + 1);  // the second use finds the first
  EXPECT_GE(tblFindColourByName(t, u"CGM_Color2"), 0);
  EXPECT_LT(tblFindColourByName(t, u"CGM_Color3"), 0);
}

TEST_F(CgmInterpretTest, WidthsThatRoundAlikeSharePen) {
  Both m = begin();
  picture(m, "pens", 100, 100);
  width(m, 0.35004);
  line(m, {{0, 0}, {50, 0}});
  width(m, 0.35);
  line(m, {{0, 10}, {50, 10}});
  width(m, 0.3502);
  line(m, {{0, 20}, {50, 20}});
  endMetafile(endPicture(m));
  const HWND w = newDocument();
  const int32_t before = tblCountPens(docTablesOf(w)->pens);
  ASSERT_EQ(importText(w, m.text), resOk);
  EXPECT_EQ(tblCountPens(docTablesOf(w)->pens), before + 2);
  const std::string dump = cgmDumpTree(w);
  EXPECT_TRUE(has(dump, "pen(0.350 ")) << dump;
  EXPECT_GE(tblFindPenByName(docTablesOf(w), u"0.350-1"), 0);
  importBoth(m);
}

TEST_F(CgmInterpretTest, LineTypeDefinitionMakesANamedDashedStyle) {
  Both m = begin();
  picture(m, "dash", 100, 100);
  m.add("LINEEDGETYPEDEF -2 10 3 1 1 1;", [](B& b) { b.el(2, 17).ix(-2).r(10).i(3).i(1).i(1).i(1).end(); });
  m.add("LINETYPE -2;", [](B& b) { b.el(5, 2).ix(-2).end(); });
  line(m, {{0, 0}, {50, 0}});
  m.add("LINETYPE 11;", [](B& b) { b.el(5, 2).ix(11).end(); });
  line(m, {{0, 10}, {50, 10}});
  endMetafile(endPicture(m));
  const HWND w = importBoth(m);
  const std::string dump = cgmDumpTree(w);
  EXPECT_TRUE(has(dump, "style '2-5.0-1.7-1.7-1.7'")) << dump;
  const AttributeTableSet* t = docTablesOf(w);
  LineStyleEntry s{};
  tblCopyLineStyle(t, &s, tblEntryAt<LineStyleEntry>(t->lineStyles, tblFindLineStyleByName(t, u"2-5.0-1.7-1.7-1.7"))->id);
  EXPECT_EQ(s.patternKind, 1u);
  EXPECT_NEAR(s.lengths[0], 5.0, 1e-5);
  EXPECT_NEAR(s.lengths[1], 5.0 / 3, 1e-5);
  EXPECT_EQ(s.lengths[4], 0.0f);
}

TEST_F(CgmInterpretTest, GapsOfDashedLinesTakeTheAuxiliaryColourWhenNotTransparent) {
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    Both m = begin();
    picture(m, "gaps", 100, 100);
    m.add(transparent ? "TRANSPARENCY ON;" : "TRANSPARENCY OFF;", [transparent](B& b) { b.el(3, 4).e(transparent).end(); });
    m.add("AUXCOLR 2;", [](B& b) { b.el(3, 3).ci(2).end(); });
    m.add("LINETYPE 2;", [](B& b) { b.el(5, 2).ix(2).end(); });
    width(m, 0.5);
    line(m, {{0, 0}, {50, 0}});
    line(m, {{0, 10}, {50, 10}});
    m.add("LINETYPE 1;", [](B& b) { b.el(5, 2).ix(1).end(); });
    line(m, {{0, 20}, {50, 20}});
    endMetafile(endPicture(m));
    const HWND w = importBoth(m);
    const std::string dump = cgmDumpTree(w);
    const std::string gap = "dash '0.50-1' 0.500 rgb(1.000,0.000,0.000)";
    size_t n = 0;
    for (size_t at = dump.find(gap); at != std::string::npos; at = dump.find(gap, at + 1)) ++n;
    EXPECT_EQ(n, transparent ? 0u : 2u) << dump;  // one entry serves both dashed lines; solid ones get none
  }
}

TEST_F(CgmInterpretTest, LineTypeDefinitionTooShortForItsCountIsRefused) {
  for (bool withLength : {true, false}) {
    SCOPED_TRACE(withLength);
    CgmBuilder b;
    b.el(0, 1).s("short").end();
    b.el(0, 3).s("p").end();
    b.el(0, 4).end();
    b.el(2, 17).ix(-2);
    if (withLength) b.r(10);  // no elements: a count of 0
    b.end();
    b.el(0, 5).end();
    b.el(0, 2).end();
    const CgmListing l = cgmListBytes(b.out);
    EXPECT_TRUE(l.reachedEnd);
    EXPECT_EQ(l.protocol.empty(), withLength) << (l.protocol.empty() ? "" : l.protocol[0]);
  }
}

TEST_F(CgmInterpretTest, LineTypeDefinitionsOfThreeAndTwoElements) {
  CgmReader* r = nullptr;
  ASSERT_EQ(cgmNewReader(&r, CgmClearText), resOk);
  ASSERT_EQ(cgmLineEdgeTypeDefinition(r, -3, 10, {3, 1, 1}), resOk);
  ASSERT_EQ(cgmLineEdgeTypeDefinition(r, -4, 10, {0, 4}), resOk);
  ASSERT_EQ(cgmLineEdgeTypeDefinition(r, -5, 10, {4}), resOk);
  const auto& d = cgmState(r).pendingDefinitions;
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].count, 6);
  const double want[6] = {6, 2, 2, 6, 2, 2};
  for (int k = 0; k < 6; ++k) EXPECT_NEAR(d[0].dashes[k], want[k], 1e-9);
  EXPECT_EQ(d[1].dashKind, 2);
  EXPECT_EQ(d[1].dashes[0], 10.0);
  EXPECT_EQ(d[2].dashKind, 0);
  EXPECT_EQ(cgmLineStyleName(d[0]), u"3-6.0-2.0-2.0-6.0-2.0-2.0");
  EXPECT_EQ(cgmLineStyleName(d[2]), u"5");
  EXPECT_EQ(cgmLineStyleOfType(r, 11), 3);
  EXPECT_EQ(cgmLineStyleOfType(r, 3), 4);
  EXPECT_EQ(cgmLineStyleOfType(r, 16), 1);
  cgmFreeReader(r);
}

TEST_F(CgmInterpretTest, DisjointPolylinesInsideAndOutsideFigures) {
  Both m = begin();
  picture(m, "disjoint", 100, 100);
  m.add("DISJTLINE" + pts({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}) + ";",
        ptsBin(4, 2, {{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}));
  m.add("BEGFIGURE;", [](B& b) { b.el(0, 8).end(); });
  m.add("DISJTLINE" + pts({{0, 50}, {10, 50}, {10, 60}, {0, 60}}) + ";", ptsBin(4, 2, {{0, 50}, {10, 50}, {10, 60}, {0, 60}}));
  m.add("ENDFIGURE;", [](B& b) { b.el(0, 9).end(); });
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  // Outside: a group of two lines, the fifth point dropped.
  EXPECT_TRUE(has(dump, "  kind 13\n    kind 1 fill 0 cap 0 join 0 start (0.000,0.000) | (21.000,0.000) pen")) << dump;
  EXPECT_TRUE(has(dump, "    kind 1 fill 0 cap 0 join 0 start (42.000,0.000) | (63.000,0.000) pen")) << dump;
  EXPECT_FALSE(has(dump, "(84.000,0.000)")) << dump;
  // Inside: one path whose middle segment is invisible, closed invisibly.
  const size_t at = dump.find("kind 8");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string path = dump.substr(at, dump.find('\n', at) - at);
  EXPECT_TRUE(has(path, "(21.000,105.000) pen")) << path;
  EXPECT_TRUE(has(path, "(21.000,126.000) nopen")) << path;
  EXPECT_TRUE(has(path, "(0.000,126.000) pen")) << path;
  EXPECT_TRUE(has(path, "(0.000,105.000) nopen")) << path;
}

TEST_F(CgmInterpretTest, ConnectorsAreVisibleOnlyAfterConnectingEdge) {
  Both m = begin();
  picture(m, "connect", 100, 100);
  m.add("BEGFIGURE;", [](B& b) { b.el(0, 8).end(); });
  line(m, {{0, 0}, {10, 0}});
  line(m, {{20, 0}, {20, 10}});
  m.add("CONNEDGE;", [](B& b) { b.el(4, 21).end(); });
  line(m, {{10, 20}, {0, 20}});
  line(m, {{0, 20}, {0, 0}});  // touches: no connector
  m.add("ENDFIGURE;", [](B& b) { b.el(0, 9).end(); });
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  const size_t at = dump.find("kind 8");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string path = dump.substr(at, dump.find('\n', at) - at);
  // Segments: line, invisible connector, line, visible connector, line, line.
  EXPECT_TRUE(has(path, "(42.000,0.000)(42.000,0.000) nopen")) << path;
  EXPECT_TRUE(has(path, "(21.000,42.000)(21.000,42.000) pen")) << path;
  size_t segments = 0;
  for (size_t k = path.find('|'); k != std::string::npos; k = path.find('|', k + 1)) ++segments;
  EXPECT_EQ(segments, 6u) << path;
}

TEST_F(CgmInterpretTest, NewRegionClosesTheRegionBeforeTheNextStarts) {
  for (bool newRegion : {true, false}) {
    SCOPED_TRACE(newRegion);
    Both m = begin();
    picture(m, "regions", 100, 100);
    m.add("BEGFIGURE;", [](B& b) { b.el(0, 8).end(); });
    line(m, {{0, 0}, {10, 0}, {10, 10}});
    if (newRegion) m.add("NEWREGION;", [](B& b) { b.el(3, 10).end(); });
    line(m, {{20, 20}, {30, 20}});
    m.add("ENDFIGURE;", [](B& b) { b.el(0, 9).end(); });
    endMetafile(endPicture(m));
    const std::string dump = cgmDumpTree(importBoth(m));
    // The second piece closes on its own start after NEW REGION, on the
    // figure's start without it.
    EXPECT_EQ(has(dump, "(63.000,42.000)(42.000,42.000)(42.000,42.000) nopen"), newRegion) << dump;
    EXPECT_EQ(has(dump, "(63.000,42.000)(0.000,0.000)(0.000,0.000) nopen"), !newRegion) << dump;
  }
}

TEST_F(CgmInterpretTest, DotsAndJoinedPolylines) {
  Both m = begin();
  picture(m, "dots", 100, 100);
  width(m, 0.5);
  line(m, {{10, 10}, {10, 10}});
  width(m, 0.01);
  line(m, {{20, 20}, {20, 20}});
  line(m, {{0, 50}, {10, 50}});
  line(m, {{10, 50}, {20, 60}});
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  EXPECT_TRUE(has(dump, "kind 5 fill 1 rgb(0.000,0.000,0.000) centre (21.000,21.000) radius 0.250 | nopen")) << dump;
  EXPECT_FALSE(has(dump, "centre (42.000,42.000)")) << dump;
  EXPECT_TRUE(has(dump, "start (0.000,105.000) | (21.000,105.000) pen(0.010 rgb(0.000,0.000,0.000)) style")) << dump;
  EXPECT_TRUE(has(dump, "| (42.000,126.000)")) << dump;
  EXPECT_EQ(dump.find("start (21.000,105.000)"), std::string::npos) << dump;
}

TEST_F(CgmInterpretTest, MarkersByType) {
  Both m = begin();
  picture(m, "markers", 100, 100);
  m.add("MARKERSIZEMODE MM;", [](B& b) { b.el(2, 4).e(3).end(); });
  for (int type : {1, 2, 4, 5, 7}) {
    m.add("MARKERTYPE " + std::to_string(type) + ";", [type](B& b) { b.el(5, 6).ix(type).end(); });
    m.add("MARKER (50,50);", ptsBin(4, 3, {{50, 50}}));
  }
  m.add("MARKERSIZE 0;", [](B& b) { b.el(5, 7).r(0).end(); });
  m.add("MARKER (10,10);", ptsBin(4, 3, {{10, 10}}));
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  EXPECT_TRUE(has(dump, "kind 5 fill 1 rgb(0.000,0.000,0.000) centre (105.000,105.000) radius 0.050 | nopen")) << dump;
  EXPECT_TRUE(has(dump, "kind 5 fill 0 centre (105.000,105.000) radius 1.250 | pen(0.125")) << dump;
  EXPECT_TRUE(has(dump, "start (103.750,105.000) | (106.250,105.000)")) << dump;    // plus
  EXPECT_TRUE(has(dump, "start (103.750,103.750) | (106.250,106.250)")) << dump;    // cross
  EXPECT_TRUE(has(dump, "start (105.000,103.750) | (105.000,106.250)")) << dump;    // asterisk of type 7
  EXPECT_TRUE(has(dump, "start (21.000,20.900) | (21.000,21.100)")) << dump;       // size 0: radius 0.1
}

TEST_F(CgmInterpretTest, PendingBackgroundLayerIsFoundByItsDefaultNames) {
  Handle pending = layNew(nullptr, u"Back");
  objAs<LayerObject>(pending)->type = kLayerBackground;
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Hintergrund"), pending);
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Background"), pending);
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Back"), pending);
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Standardebene"), nullptr);
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Hintergrun"), nullptr);
  objAs<LayerObject>(pending)->type = kLayerStandard;
  EXPECT_EQ(cgmFindPendingLayer(pending, u"標準レイヤー"), pending);
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Hintergrund"), nullptr);

  // The names are the program's string resources; a resource in another
  // language is what counts then.
  BaseServices services;
  services.loadString = [](char16_t* buffer, int id) {
    if (id == 2543) {
      wstrCopyMax(u"Fond", buffer, 255);
      return resOk;
    }
    return LoadStringW(nullptr, static_cast<UINT>(id), reinterpret_cast<LPWSTR>(buffer), 256) > 0 ? resOk
                                                                                                   : resResourceMissing;
  };
  sysInstallServices(services);
  objAs<LayerObject>(pending)->type = kLayerBackground;
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Fond"), pending);
  EXPECT_EQ(cgmFindPendingLayer(pending, u"Background"), nullptr);
  EXPECT_EQ(cgmFindPendingLayer(pending, u"バックグラウンド"), pending);
  sysInstallServices(BaseServices{});

  const HWND w = newDocument();
  CgmReader* r = nullptr;
  ASSERT_EQ(cgmNewReader(&r, CgmClearText), resOk);
  r->window = w;
  cgmState(r).pendingLayers = pending;
  EXPECT_EQ(cgmSelectLayerByName(r, u"Hintergrund"), pending);
  EXPECT_EQ(cgmState(r).pendingLayers, nullptr);
  EXPECT_EQ(layGetCurrent(w), pending);
  cgmFreeReader(r);
}

TEST_F(CgmInterpretTest, StructureKinds) {
  struct Case {
    const char16_t* type;
    const char16_t* id;
    int32_t kind;
  };
  for (const Case& c : {Case{u"grobject", u"dyovp12", 21}, Case{u"grobject", u"DyoGraph", 11}, Case{u"grobject", u"xyz", 11},
                        Case{u"DYDG", u"r1", 5}, Case{u"DYDG", u"g1", 11}, Case{u"DYDGR", u"g1", 11},
                        Case{u"layer", u"", 0}, Case{u"layer", u"L", 22}, Case{u"Grobject", u"x", 11}}) {
    SCOPED_TRACE(std::string(c.type, c.type + std::char_traits<char16_t>::length(c.type)));
    EXPECT_EQ(cgmClassifyAps(c.type, c.id), c.kind);
  }
}

TEST_F(CgmInterpretTest, GrobjectsWithoutTheirHandlerKeepTheirObjects) {
  Both m = begin();
  picture(m, "aps", 100, 100);
  m.add("BEGAPS 'obj1' 'grobject' STLIST;", [](B& b) { b.el(0, 21).s("obj1").s("grobject").e(0).end(); });
  m.add("BEGAPSBODY;", [](B& b) { b.el(0, 22).end(); });
  line(m, {{0, 0}, {10, 0}});
  m.add("ENDAPS;", [](B& b) { b.el(0, 23).end(); });
  m.add("BEGAPS 'x' 'layer' STLIST;", [](B& b) { b.el(0, 21).s("x").s("layer").e(0).end(); });
  line(m, {{0, 50}, {10, 50}});
  m.add("ENDAPS;", [](B& b) { b.el(0, 23).end(); });
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  EXPECT_TRUE(has(dump, "start (0.000,0.000) | (21.000,0.000)")) << dump;
  EXPECT_TRUE(has(dump, "start (0.000,105.000) | (21.000,105.000)")) << dump;
}

TEST_F(CgmInterpretTest, ObjectsOutsideAnyLayerGoToTheDocumentsCurrentLayer) {
  Both m = begin("MFDESC 'DyoDraw CGM Filter 1.50 ATA GRAPHICS.GREXCHANGE';",
                 [](B& b) { b.el(1, 2).s("DyoDraw CGM Filter 1.50 ATA GRAPHICS.GREXCHANGE").end(); });
  picture(m, "own", 100, 100);
  width(m, 0.5);
  line(m, {{0, 0}, {10, 0}});
  endMetafile(endPicture(m));
  for (const std::vector<uint8_t>& bytes : {m.b.out, m.clear()}) {
    const HWND w = newDocument();
    Handle standard = layNew(w, u"Mine");
    laySetCurrent(w, standard);
    ASSERT_EQ(importBytes(w, bytes), resOk);
    const std::string dump = cgmDumpTree(w);
    EXPECT_EQ(dump.find("kind 14", 1), std::string::npos) << dump;  // one layer only
    EXPECT_TRUE(has(dump, "kind 14 layer 'Mine' type 0 current\n  kind 1")) << dump;
  }
}

TEST_F(CgmInterpretTest, ReversedExtentCornersMirrorOrTurnThePicture) {
  struct Case {
    int x1, y1, x2, y2;
    const char* line;
  };
  // 2.1 mm per unit; the line runs from (10, 20) to (30, 40).
  for (const Case& c : {Case{0, 0, 100, 100, "start (21.000,42.000) | (63.000,84.000)"},
                        Case{0, 100, 100, 0, "start (21.000,168.000) | (63.000,126.000)"},
                        Case{100, 0, 0, 100, "start (189.000,42.000) | (147.000,84.000)"},
                        Case{100, 100, 0, 0, "start (189.000,168.000) | (147.000,126.000)"}}) {
    SCOPED_TRACE(c.line);
    Both m = begin();
    m.add("BEGPIC 'turn';", [](B& b) { b.el(0, 3).s("turn").end(); });
    m.add("VDCEXT " + pts({{c.x1, c.y1}, {c.x2, c.y2}}) + ";",
          [c](B& b) { b.el(2, 6).pt(c.x1, c.y1).pt(c.x2, c.y2).end(); });
    m.add("BEGPICBODY;", [](B& b) { b.el(0, 4).end(); });
    line(m, {{10, 20}, {30, 40}});
    endMetafile(endPicture(m));
    const std::string dump = cgmDumpTree(importBoth(m));
    EXPECT_TRUE(has(dump, c.line)) << dump;
  }
}

TEST_F(CgmInterpretTest, ViewFittingTakesTheExtentOfAllPicturesAtLeastTenMillimetres) {
  for (uint32_t mode : {1u, 2u}) {
    SCOPED_TRACE(mode);
    CgmImportOptions options;
    options.frameMode = mode;
    Both m = begin();
    for (int k = 0; k < 2; ++k) {
      m.add("BEGPIC 'mm';", [](B& b) { b.el(0, 3).s("mm").end(); });
      m.add("SCALEMODE METRIC 1;", [](B& b) { b.el(2, 1).e(1).real(1, true, 32).end(); });
      m.add("VDCEXT (0,0) (5,5);", [](B& b) { b.el(2, 6).pt(0, 0).pt(5, 5).end(); });
      m.add("BEGPICBODY;", [](B& b) { b.el(0, 4).end(); });
      line(m, {{0, 0}, {5, 5}});
      endPicture(m);
    }
    endMetafile(m);
    const HWND w = importBoth(m, &options);
    float pw, ph;
    cgmPageSize(w, &pw, &ph);
    EXPECT_FLOAT_EQ(pw, mode == 2 ? 10.0f : 210.0f);
    EXPECT_FLOAT_EQ(ph, mode == 2 ? 10.0f : 297.0f);
    // A foreign file's pictures are at the origin already: not centred again.
    EXPECT_TRUE(has(cgmDumpTree(w), "start (0.000,0.000) | (5.000,5.000)"));
  }
}

// The layer record of an ESCAPE -4000 in the program's own files: a number
// (clear text: the third of the record) or a name, colour and flags.
std::function<void(B&)> layerEscapeBin(int number, int flags) {
  return [number, flags](B& b) {
    b.el(6, 1).i(-4000).raw({18}).ix(6).i(1).i(number).ix(9).i(4).bits(0, 16).bits(0, 16).bits(0, 16).bits(
        static_cast<uint64_t>(flags), 16);
    b.end();
  };
}

TEST_F(CgmInterpretTest, LayerEscapesPutObjectsOnTheirLayers) {
  Both m = begin("MFDESC 'DyoDraw CGM Filter 1.30';", [](B& b) { b.el(1, 2).s("DyoDraw CGM Filter 1.30").end(); });
  picture(m, "own", 100, 100);
  width(m, 0.5);
  m.add("ESCAPE -4000 '1 0 3 0';", layerEscapeBin(3, 52));
  line(m, {{0, 0}, {10, 0}});
  m.add("ESCAPE -4000 '1 0 5 0';", layerEscapeBin(5, 52));
  line(m, {{0, 50}, {10, 50}});
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  // The picture's own layer stayed empty and is gone.
  EXPECT_FALSE(has(dump, "'own'")) << dump;
  EXPECT_TRUE(has(dump, "layer 'ATA_Layer_3' type 0\n  kind 1 fill 0 cap 0 join 0 start (0.000,0.000)")) << dump;
  EXPECT_TRUE(has(dump, "layer 'ATA_Layer_5' type 0 current\n  kind 1 fill 0 cap 0 join 0 start (0.000,105.000)"))
      << dump;
}

TEST_F(CgmInterpretTest, LayerRecordFlagsAndTheLayerToMakeCurrent) {
  CgmBuilder b;
  b.el(0, 1).s("flags").end();
  b.el(1, 2).s("DyoDraw CGM Filter 1.30").end();
  b.el(0, 3).s("p").end();
  b.el(0, 4).end();
  layerEscapeBin(1, 1 | 2)(b);  // layer colour, current at the end
  b.el(4, 1).pt(0, 0).pt(10, 10).end();
  layerEscapeBin(2, 8)(b);  // locked, hidden, neither printed nor exported
  b.el(4, 1).pt(0, 0).pt(10, 20).end();
  // The picture ends on a third layer, which becomes current until the end.
  layerEscapeBin(3, 52)(b);
  b.el(4, 1).pt(0, 0).pt(10, 30).end();
  b.el(0, 5).end();
  b.el(0, 2).end();
  const HWND w = newDocument();
  ASSERT_EQ(importBytes(w, b.out), resOk);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  const LayerObject* one = objAs<LayerObject>(layFindByName(layers, u"ATA_Layer_1"));
  const LayerObject* two = objAs<LayerObject>(layFindByName(layers, u"ATA_Layer_2"));
  ASSERT_NE(one, nullptr);
  ASSERT_NE(two, nullptr);
  EXPECT_EQ(layGetCurrent(w), layFindByName(layers, u"ATA_Layer_1"));
  // The current layer is shown and open whatever its record said.
  EXPECT_EQ(std::vector<int>({one->option, one->visible, one->locked, one->printable, one->exportable}),
            std::vector<int>({1, 1, 0, 0, 0}));
  EXPECT_EQ(std::vector<int>({two->option, two->visible, two->locked, two->printable, two->exportable}),
            std::vector<int>({0, 0, 1, 0, 0}));
}

TEST_F(CgmInterpretTest, InterCapFilesNameTheLayerOfTheFollowingObjects) {
  Both m = begin("MFDESC 'InterCAP CGM version 7 ATA';", [](B& b) { b.el(1, 2).s("InterCAP CGM version 7 ATA").end(); });
  picture(m, "ic", 100, 100);
  m.add("ESCAPE -4000 'Wiring';", [](B& b) { b.el(6, 1).i(-4000).s("Wiring").end(); });
  line(m, {{0, 0}, {10, 0}});
  m.add("APPLDATA -5138 'Frame';", [](B& b) { b.el(7, 2).i(-5138).s("Frame").end(); });
  line(m, {{0, 50}, {10, 50}});
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  EXPECT_FALSE(has(dump, "'ic'")) << dump;
  EXPECT_TRUE(has(dump, "layer 'Wiring' type 0\n  kind 1 fill 0 cap 0 join 0 start (0.000,0.000)")) << dump;
  EXPECT_TRUE(has(dump, "layer 'Frame' type 0\n  kind 1 fill 0 cap 0 join 0 start (0.000,105.000)")) << dump;
}

TEST_F(CgmInterpretTest, PatternCellColoursMakeABitonalPairOrNone) {
  int32_t a, b;
  cgmPatternColourPair({1, 5, 5, 1}, &a, &b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(5, 1));
  cgmPatternColourPair({7, 2, 2, 7}, &a, &b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(2, 7));
  cgmPatternColourPair({2, 7, 9, 2}, &a, &b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(-1, -1));
  cgmPatternColourPair({4, 4}, &a, &b);
  EXPECT_EQ(std::make_pair(a, b), std::make_pair(4, -1));
}

// A figure filled with pattern 1 at the given PATTERN SIZE (1 VDC unit is
// 1 mm); the patterns of the document are counted.
TEST_F(CgmInterpretTest, PatternFillsMakeOneTilePerPatternSize) {
  Both m = begin();
  m.add("BEGPIC 'pat';", [](B& b) { b.el(0, 3).s("pat").end(); });
  m.add("SCALEMODE METRIC 1;", [](B& b) { b.el(2, 1).e(1).real(1, true, 32).end(); });
  m.add("BEGPICBODY;", [](B& b) { b.el(0, 4).end(); });
  m.add("PATTABLE 1 2 2 0 1 5 5 1;", [](B& b) { b.el(5, 32).ix(1).i(2).i(2).i(0).ci(1).ci(5).ci(5).ci(1).end(); });
  m.add("INTSTYLE PAT;", [](B& b) { b.el(5, 22).e(2).end(); });
  m.add("PATINDEX 1;", [](B& b) { b.el(5, 25).ix(1).end(); });
  for (int size : {1, 1, 2}) {
    m.add("PATSIZE 0 " + std::to_string(size) + " " + std::to_string(size) + " 0;",
          [size](B& b) { b.el(5, 33).vdc(0).vdc(size).vdc(size).vdc(0).end(); });
    m.add("BEGFIGURE;", [](B& b) { b.el(0, 8).end(); });
    line(m, {{0, 0}, {10, 0}, {10, 10}});
    m.add("ENDFIGURE;", [](B& b) { b.el(0, 9).end(); });
  }
  endMetafile(endPicture(m));
  const HWND fresh = newDocument();
  const int32_t before = tblCountPatterns(docTablesOf(fresh)->patterns);
  const std::string first = "CGM_Pattern" + std::to_string(tblFreePatternId(docTablesOf(fresh)));
  const HWND w = importBoth(m);
  const std::string dump = cgmDumpTree(w);
  EXPECT_TRUE(has(dump, "kind 8 fill 3")) << dump;
  const AttributeTableSet* t = docTablesOf(w);
  EXPECT_EQ(tblCountPatterns(t->patterns), before + 2);
  const int32_t index = tblFindPatternByName(t, std::u16string(first.begin(), first.end()).c_str());
  ASSERT_GE(index, 0);
  const PatternEntry* e = tblEntryAt<PatternEntry>(t->patterns, index);
  const RasterObject* tile = objAs<RasterObject>(e->tileObjects);
  EXPECT_NEAR(tile->xResolution, 50.8, 0.001);  // 2 cells in 1 mm
  EXPECT_EQ(imgGetPixMapType(tile->pixMap), PixMono1);
  // Index 1 is the document's black (colour 2), which comes first: its
  // cells are the set bits, 1 0 / 0 1.
  const uint8_t* bits = imgGetPixMapBuffer(tile->pixMap);
  const int32_t row = imgGetPixMapRowBytes(tile->pixMap);
  EXPECT_EQ(bits[0] & 0xC0, 0x80);
  EXPECT_EQ(bits[row] & 0xC0, 0x40);
}

TEST_F(CgmInterpretTest, HatchWithoutAHatchOfItsIndexLeavesTheFigureUnfilled) {
  for (const char* style : {"HATCH", "SOLID"}) {
    SCOPED_TRACE(style);
    Both m = begin();
    picture(m, "hatch", 100, 100);
    const int e = std::string(style) == "HATCH" ? 3 : 1;
    m.add(std::string("INTSTYLE ") + style + ";", [e](B& b) { b.el(5, 22).e(e).end(); });
    m.add("HATCHINDEX 99;", [](B& b) { b.el(5, 24).ix(99).end(); });
    m.add("BEGFIGURE;", [](B& b) { b.el(0, 8).end(); });
    line(m, {{0, 0}, {10, 0}, {10, 10}});
    m.add("ENDFIGURE;", [](B& b) { b.el(0, 9).end(); });
    endMetafile(endPicture(m));
    const std::string dump = cgmDumpTree(importBoth(m));
    EXPECT_TRUE(has(dump, e == 3 ? "kind 8 fill 0" : "kind 8 fill 1")) << dump;
  }
}

TEST_F(CgmInterpretTest, StructureOnlyReadingSkipsTheGraphics) {
  struct Case {
    int16_t cls, id;
    bool structural;
  };
  for (const Case& c : {Case{0, 2, false}, Case{0, 3, true}, Case{0, 5, true}, Case{0, 6, false}, Case{0, 20, false},
                        Case{0, 23, true}, Case{0, 24, false}, Case{1, 10, true}, Case{1, 11, false}, Case{2, 6, true},
                        Case{2, 7, false}, Case{3, 2, true}, Case{3, 3, false}, Case{4, 1, false}, Case{4, 11, true},
                        Case{9, 1, true}}) {
    SCOPED_TRACE(std::to_string(c.cls) + "/" + std::to_string(c.id));
    EXPECT_EQ(cgmIsStructuralElement(c.cls, c.id), c.structural);
  }
  Both m = begin();
  picture(m, "structures", 100, 100);
  m.add("BEGAPS 'obj1' 'grobject' STLIST;", [](B& b) { b.el(0, 21).s("obj1").s("grobject").e(0).end(); });
  line(m, {{0, 0}, {10, 0}});
  m.add("ENDAPS;", [](B& b) { b.el(0, 23).end(); });
  m.add("BEGAPS 'L' 'layer' STLIST;", [](B& b) { b.el(0, 21).s("L").s("layer").e(0).end(); });
  m.add("ENDAPS;", [](B& b) { b.el(0, 23).end(); });
  endMetafile(endPicture(m));
  for (bool only : {false, true}) {
    SCOPED_TRACE(only);
    const HWND w = newDocument();
    CgmReader* r = nullptr;
    ASSERT_EQ(cgmNewReader(&r, CgmClearText), resOk);
    r->window = w;
    r->structureOnly = only;
    const std::vector<uint8_t> bytes = m.clear();
    cgmSetReaderData(r, bytes.data(), bytes.size());
    EXPECT_EQ(cgmRunImport(r), resOk);
    EXPECT_EQ(r->foreignContent, only ? 1 : 0);  // the WebCGM layer
    cgmFreeReader(r);
    EXPECT_EQ(has(cgmDumpTree(w), "kind 1 "), !only) << cgmDumpTree(w);
  }
}

TEST_F(CgmInterpretTest, FontListNamesFindTheirFaces) {
  FontEntry helvetica{};
  helvetica.id = 4;
  helvetica.kind = kFontTrueType;
  wstrCopyMax(u"Helvetica", helvetica.name, kFontNameLength - 1);
  fntAddFontEntry(fntGetSystemFontList(), &helvetica);
  Both m = begin("FONTLIST 'HERSHEY:SIMPLEX_ROMAN' 'Helvetica Bold' 'Helvetica' 'No Such Face';", [](B& b) {
    b.el(1, 13).s("HERSHEY:SIMPLEX_ROMAN").s("Helvetica Bold").s("Helvetica").s("No Such Face").end();
  });
  endMetafile(m);
  for (const std::vector<uint8_t>& bytes : {m.b.out, m.clear()}) {
    CgmReader* r = nullptr;
    ASSERT_EQ(cgmNewReader(&r, static_cast<uint16_t>(cgmDetectEncoding(bytes.data(), bytes.size()))), resOk);
    r->window = newDocument();
    cgmSetReaderData(r, bytes.data(), bytes.size());
    ASSERT_EQ(cgmRunImport(r), resOk);
    ASSERT_EQ(r->textFormats.size(), 4u);
    struct Want {
      uint16_t font, style;
      const char16_t* name;
    };
    // The map sends HERSHEY names to Arial (3); "Helvetica" itself is mapped
    // too, while "Helvetica Bold" is found as the installed face with its style.
    const Want want[] = {{3, 0, u"HERSHEY/SIMPLEX_ROMAN"}, {4, 1, u"Helvetica Bold"}, {3, 0, u"Helvetica"},
                         {3, 0, u"No Such Face"}};
    for (int k = 0; k < 4; ++k) {
      SCOPED_TRACE(k);
      EXPECT_EQ(r->textFormats[k].fontId, want[k].font);
      EXPECT_EQ(r->textFormats[k].style, want[k].style);
      EXPECT_EQ(std::u16string(r->textFormats[k].name), want[k].name);
    }
    cgmFreeReader(r);
  }
}

Both& polygon(Both& m, std::initializer_list<std::pair<int, int>> points) {
  return m.add("POLYGON" + pts(points) + ";", ptsBin(4, 7, points));
}

Both& edges(Both& m, bool visible) {
  m.add("EDGEWIDTHMODE MM;", [](B& b) { b.el(2, 5).e(3).end(); });
  return m.add(visible ? "EDGEVIS ON;" : "EDGEVIS OFF;", [visible](B& b) { b.el(5, 30).e(visible ? 1 : 0).end(); });
}

TEST_F(CgmInterpretTest, PolygonsCloseOnceAndFillByTheirStyle) {
  Both m = begin();
  picture(m, "polygons", 100, 100);
  edges(m, false);
  m.add("INTSTYLE HOLLOW;", [](B& b) { b.el(5, 22).e(0).end(); });
  polygon(m, {{0, 0}, {10, 0}, {10, 10}, {0, 0}});  // repeats its first point
  m.add("INTSTYLE SOLID;", [](B& b) { b.el(5, 22).e(1).end(); });
  polygon(m, {{20, 0}, {30, 0}, {30, 10}});
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  // Hollow without edges: a 0.02 mm outline in the fill colour, no closing
  // element beyond the repeated point.
  EXPECT_TRUE(has(dump, "kind 1 fill 0 cap 0 join 0 start (0.000,0.000) | (21.000,0.000) pen(0.020 rgb(0.000,0.000,0.000)) "
                        "style 'Solid' | (21.000,21.000) pen(0.020 rgb(0.000,0.000,0.000)) style 'Solid' | (0.000,0.000) "
                        "pen(0.020 rgb(0.000,0.000,0.000)) style 'Solid'\n"))
      << dump;
  // Solid without edges: no outline, a closing element back to the start.
  EXPECT_TRUE(has(dump, "kind 1 fill 1 rgb(0.000,0.000,0.000) cap 0 join 0 start (42.000,0.000) | (63.000,0.000) nopen | "
                        "(63.000,21.000) nopen | (42.000,0.000) nopen\n"))
      << dump;
}

TEST_F(CgmInterpretTest, DegeneratePolygonsAndCirclesAreDotsOfTheEdgePen) {
  for (double w : {1.0, 0.01}) {
    SCOPED_TRACE(w);
    Both m = begin();
    picture(m, "dots", 100, 100);
    edges(m, true);
    char t[40];
    std::snprintf(t, sizeof t, "EDGEWIDTH %.2f;", w);
    m.add(t, [w](B& b) { b.el(5, 28).r(w).end(); });
    polygon(m, {{10, 10}, {10, 10}, {10, 10}});
    m.add("CIRCLE (20,20) 0;", [](B& b) { b.el(4, 12).pt(20, 20).vdc(0).end(); });
    endMetafile(endPicture(m));
    const std::string dump = cgmDumpTree(importBoth(m));
    EXPECT_EQ(has(dump, "kind 5 fill 1 rgb(0.000,0.000,0.000) centre (21.000,21.000) radius 0.500"), w > 0.01) << dump;
    EXPECT_EQ(has(dump, "centre (42.000,42.000) radius 0.500"), w > 0.01) << dump;
    EXPECT_EQ(has(dump, "kind 5"), w > 0.01) << dump;
  }
}

TEST_F(CgmInterpretTest, PolygonSetEdgesFollowTheirFlags) {
  Both m = begin();
  picture(m, "set", 100, 100);
  edges(m, true);
  const int f[6] = {1, 0, 3, 1, 1, 2};
  const std::pair<int, int> p[6] = {{0, 0}, {10, 0}, {10, 10}, {20, 20}, {30, 20}, {30, 30}};
  std::string text = "POLYGONSET";
  static const char* names[] = {"INVIS", "VIS", "CLOSEINVIS", "CLOSEVIS"};
  for (int k = 0; k < 6; ++k)
    text += " (" + std::to_string(p[k].first) + "," + std::to_string(p[k].second) + ") " + names[f[k]];
  m.add(text + ";", [&](B& b) {
    b.el(4, 8);
    for (int k = 0; k < 6; ++k) b.pt(p[k].first, p[k].second).e(f[k]);
    b.end();
  });
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  const size_t at = dump.find("kind 8");
  ASSERT_NE(at, std::string::npos) << dump;
  const std::string path = dump.substr(at, dump.find('\n', at) - at);
  EXPECT_EQ(dump.find("kind 8", at + 1), std::string::npos) << dump;  // one path
  // The first sub-polygon: visible, invisible, visible closing edge.
  EXPECT_TRUE(has(path, "(0.000,0.000)(21.000,0.000)(21.000,0.000) pen")) << path;
  EXPECT_TRUE(has(path, "(21.000,0.000)(21.000,21.000)(21.000,21.000) nopen")) << path;
  EXPECT_TRUE(has(path, "(21.000,21.000)(0.000,0.000)(0.000,0.000) pen")) << path;
  // The second closes invisibly back to (20, 20).
  EXPECT_TRUE(has(path, "(63.000,63.000)(42.000,42.000)(42.000,42.000) nopen")) << path;
}

TEST_F(CgmInterpretTest, EllipsesFromConjugateDiameters) {
  Both m = begin();
  picture(m, "ellipses", 100, 100);
  m.add("ELLIPSE (50,50) (70,50) (50,60);", [](B& b) { b.el(4, 17).pt(50, 50).pt(70, 50).pt(50, 60).end(); });
  m.add("ELLIPSE (10,10) (10,10) (10,10);", [](B& b) { b.el(4, 17).pt(10, 10).pt(10, 10).pt(10, 10).end(); });
  endMetafile(endPicture(m));
  const HWND w = importBoth(m);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  Handle e = objRecord(layers)->firstChild;
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(objNext(e), nullptr);  // the one without diameters is not drawn
  ASSERT_EQ(objRecord(e)->kind, ObjKindEllipse);
  EXPECT_NEAR(objAs<EllipseObject>(e)->radius, 42.0, 1e-4);  // 20 units of 2.1 mm
  EXPECT_NEAR(objAs<EllipseObject>(e)->inclination, 30.0, 1e-4);
}

TEST_F(CgmInterpretTest, ClosedArcsAsPiesAndChords) {
  for (const char* close : {"PIE", "CHORD"}) {
    SCOPED_TRACE(close);
    const bool chord = std::string(close) == "CHORD";
    Both m = begin();
    picture(m, "arcs", 100, 100);
    m.add(std::string("ARCCTRCLOSE (50,50) (10,0) (0,10) 20 ") + close + ";",
          [chord](B& b) { b.el(4, 16).pt(50, 50).pt(10, 0).pt(0, 10).vdc(20).e(chord ? 1 : 0).end(); });
    m.add("ARC3PTCLOSE (0,0) (10,0) (0,0) CHORD;",
          [](B& b) { b.el(4, 14).pt(0, 0).pt(10, 0).pt(0, 0).e(1).end(); });
    endMetafile(endPicture(m));
    const std::string dump = cgmDumpTree(importBoth(m));
    // The quarter arc from (147, 105) to (105, 147) mm, closed.
    EXPECT_EQ(has(dump, "(105.000,147.000)(105.000,105.000)(105.000,105.000)"), !chord) << dump;
    EXPECT_EQ(has(dump, "(105.000,105.000)(147.000,105.000)(147.000,105.000)"), !chord) << dump;
    EXPECT_EQ(has(dump, "(105.000,147.000)(147.000,105.000)(147.000,105.000)"), chord) << dump;
    // The three-point arc whose ends meet is the circle on the first two
    // points as diameter: it closes on itself, a chord adds nothing.
    const size_t circle = dump.find("start (0.000,0.000)");
    ASSERT_NE(circle, std::string::npos) << dump;
    EXPECT_FALSE(has(dump.substr(circle, dump.find('\n', circle) - circle), "(0.000,0.000)(0.000,0.000)")) << dump;
  }
}

// Three points of the circle round (30, 40) of radius 10 whose first and
// last point make a slanted chord that is no diameter: the arc keeps that
// centre and radius (2.1 mm a unit) and runs from the first point through
// the second to the third.
TEST_F(CgmInterpretTest, AThreePointArcOnASlantedChordKeepsItsCircle) {
  Both m = begin();
  picture(m, "arc", 100, 100);
  m.add("ARC3PT (36,48) (22,46) (20,40);", [](B& b) { b.el(4, 13).pt(36, 48).pt(22, 46).pt(20, 40).end(); });
  endMetafile(endPicture(m));
  const HWND w = importBoth(m);
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  Handle arc = nullptr;
  for (Handle h = objRecord(layers)->firstChild; h; h = objNext(h))
    if (objRecord(h)->kind == ObjKindEllipse) arc = h;
  ASSERT_NE(arc, nullptr) << cgmDumpTree(w);
  const EllipseObject* e = objAs<EllipseObject>(arc);
  EXPECT_NEAR(e->centre.x, 63.0, 1e-3);
  EXPECT_NEAR(e->centre.y, 84.0, 1e-3);
  EXPECT_NEAR(e->radius, 21.0, 1e-3);
  // From 53.13 degrees (the first point) counter-clockwise through 143.13 to 180.
  const auto* first = static_cast<const ArcElement*>(objGetElement(arc, 0));
  EXPECT_NEAR(first->startAngle, 53.13, 0.01);
  double end = 0;
  for (int32_t i = 0; i < objRecord(arc)->elementCount; ++i) end = static_cast<const ArcElement*>(objGetElement(arc, i))->endAngle;
  EXPECT_NEAR(end, 180.0, 0.01);
}

TEST_F(CgmInterpretTest, OpenArcsAndCurves) {
  Both m = begin();
  picture(m, "curves", 100, 100);
  m.add("ARC3PT (60,50) (50,60) (40,50);", [](B& b) { b.el(4, 13).pt(60, 50).pt(50, 60).pt(40, 50).end(); });
  m.add("ARC3PT (40,10) (50,60) (60,10);", [](B& b) { b.el(4, 13).pt(40, 10).pt(50, 60).pt(60, 10).end(); });
  m.add("ARC3PT (0,0) (5,5) (10,10);", [](B& b) { b.el(4, 13).pt(0, 0).pt(5, 5).pt(10, 10).end(); });
  m.add("ARCCTR (50,50) (0,10) (10,0) 20;", [](B& b) { b.el(4, 15).pt(50, 50).pt(0, 10).pt(10, 0).vdc(20).end(); });
  m.add("PARABARC (10,40) (0,30) (20,30);", [](B& b) { b.el(4, 23).pt(10, 40).pt(0, 30).pt(20, 30).end(); });
  m.add("POLYBEZIER 1 (0,90) (0,95) (5,95) (5,90) (10,90) (10,95) (15,95) (15,90);", [](B& b) {
    b.el(4, 26).ix(1).pt(0, 90).pt(0, 95).pt(5, 95).pt(5, 90).pt(10, 90).pt(10, 95).pt(15, 95).pt(15, 90).end();
  });
  endMetafile(endPicture(m));
  const HWND w = importBoth(m);
  const std::string dump = cgmDumpTree(w);
  // The sweep of every arc, its elements added up.
  std::vector<double> sweeps;
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  for (Handle h = objRecord(layers)->firstChild; h; h = objNext(h)) {
    if (objRecord(h)->kind != ObjKindEllipse) continue;
    double sweep = 0;
    for (int32_t i = 0; i < objRecord(h)->elementCount; ++i) {
      const auto* e = static_cast<const ArcElement*>(objGetElement(h, i));
      sweep += e->endAngle - e->startAngle;
    }
    sweeps.push_back(sweep);
  }
  // Newest first: the centre arc from 90 degrees round to 0 (270), the arc
  // over the top of its circle from (40, 10) to (60, 10) (about 315), the
  // upper half circle (180).
  ASSERT_EQ(sweeps.size(), 3u) << dump;
  EXPECT_NEAR(sweeps[0], 270, 1e-3);
  EXPECT_NEAR(sweeps[1], 360 - 2 * std::atan2(10, 24) * 57.29578, 1e-2);
  EXPECT_NEAR(sweeps[2], 180, 1e-3);
  // Collinear points make a straight line.
  EXPECT_TRUE(has(dump, "kind 1 fill 0 cap 0 join 0 start (0.000,0.000) | (21.000,21.000)")) << dump;
  // The parabola's control points lie two thirds of the way to the tangent point.
  EXPECT_TRUE(has(dump, "start (0.000,63.000) | (14.000,77.000)(28.000,77.000)(42.000,63.000)")) << dump;
  // Discontinuous curves with an invisible connector between them.
  EXPECT_TRUE(has(dump, "(10.500,189.000)(21.000,189.000)(21.000,189.000) nopen")) << dump;
}

TEST_F(CgmInterpretTest, ArcsInFiguresRunFromTheirStartVector) {
  Both m = begin();
  picture(m, "figure", 100, 100);
  m.add("BEGFIGURE;", [](B& b) { b.el(0, 8).end(); });
  // Clockwise from (60, 50) round the bottom to (50, 60).
  m.add("ARCCTRREV (50,50) (10,0) (0,10) 10;", [](B& b) { b.el(4, 20).pt(50, 50).pt(10, 0).pt(0, 10).vdc(10).end(); });
  m.add("ENDFIGURE;", [](B& b) { b.el(0, 9).end(); });
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  const size_t at = dump.find("kind 8 fill 0 start (126.000,105.000) |");
  ASSERT_NE(at, std::string::npos) << dump;
  // The path passes the bottom of the circle before it reaches (50, 60).
  const std::string path = dump.substr(at, dump.find('\n', at) - at);
  EXPECT_LT(path.find("(105.000,84.000)"), path.find("(105.000,126.000)")) << path;
}

// The document's first object when it is a raster, else null.
const RasterObject* firstRaster(HWND w) {
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  Handle h = layers ? objRecord(layers)->firstChild : nullptr;
  return h && objRecord(h)->kind == ObjKindRaster ? objAs<RasterObject>(h) : nullptr;
}

TEST_F(CgmInterpretTest, CellArraysBecomeRastersTurnedByTheirCorners) {
  struct Case {
    std::pair<int, int> p, q, r;
    uint32_t topLeft;  // 0xRRGGBB of the map's first pixel
  };
  // Cells 1 2 / 3 4: black, red / green, blue by the default index colours.
  for (const Case& c : {Case{{0, 10}, {20, 0}, {20, 10}, 0x000000}, Case{{0, 0}, {20, 10}, {20, 0}, 0x00FF00},
                        Case{{20, 10}, {0, 0}, {0, 10}, 0xFF0000}}) {
    SCOPED_TRACE(c.topLeft);
    Both m = begin();
    picture(m, "cells", 100, 100);
    m.add("CELLARRAY" + pts({c.p, c.q, c.r}) + " 2 2 8 1 2 3 4;", [&c](B& b) {
      b.el(4, 9).pt(c.p.first, c.p.second).pt(c.q.first, c.q.second).pt(c.r.first, c.r.second);
      b.i(2).i(2).i(8).e(1).raw({1, 2, 3, 4});
      b.end();
    });
    endMetafile(endPicture(m));
    const RasterObject* raster = firstRaster(importBoth(m));
    ASSERT_NE(raster, nullptr);
    EXPECT_NEAR(raster->frame.xMax - raster->frame.xMin, 42, 1e-3);  // 20 units of 2.1 mm
    EXPECT_NEAR(raster->frame.yMax - raster->frame.yMin, 21, 1e-3);
    // Four indices of 8 bits: an indexed map with the metafile's colours.
    EXPECT_EQ(imgGetPixMapType(raster->pixMap), PixIndexed8);
    ColorQuad q{};
    imgGetPixelColor(raster->pixMap, DevicePoint{0, 0}, &q);
    EXPECT_EQ(static_cast<uint32_t>(q.red << 16 | q.green << 8 | q.blue), c.topLeft);
  }
}

// Cells of the last index the colour table defines take its colour; the
// first index past it takes the default colour of that index (4: blue).
TEST_F(CgmInterpretTest, CellsOfTheLastTableIndexTakeItsColour) {
  Both m = begin();
  picture(m, "table", 100, 100);
  m.add("COLRTABLE 1 255 255 255 0 0 0 10 20 30;", [](B& b) {
    b.el(5, 34).ci(1).cc(255).cc(255).cc(255).cc(0).cc(0).cc(0).cc(10).cc(20).cc(30).end();
  });
  m.add("CELLARRAY (0,10) (30,0) (30,10) 3 1 8 2 3 4;", [](B& b) {
    b.el(4, 9).pt(0, 10).pt(30, 0).pt(30, 10).i(3).i(1).i(8).e(1).raw({2, 3, 4}).end();
  });
  endMetafile(endPicture(m));
  const RasterObject* raster = firstRaster(importBoth(m));
  ASSERT_NE(raster, nullptr);
  const PixMap pm = raster->pixMap;
  // Three indices of 8 bits: an indexed map whose colours are the metafile's.
  ASSERT_EQ(imgGetPixMapType(pm), PixIndexed8);
  auto rgb = [&](int x) {
    ColorQuad q{};
    imgGetPixelColor(pm, DevicePoint{x, 0}, &q);
    return static_cast<uint32_t>(q.red << 16 | q.green << 8 | q.blue);
  };
  EXPECT_EQ(rgb(0), 0x000000u);
  EXPECT_EQ(rgb(1), 0x0A141Eu);
  EXPECT_EQ(rgb(2), 0x0000FFu);
}

TEST_F(CgmInterpretTest, SkewedCellArraysBecomeCellPolygons) {
  Both m = begin();
  picture(m, "skew", 100, 100);
  m.add("CELLARRAY (0,0) (30,10) (20,0) 2 2 8 1 2 3 4;", [](B& b) {
    b.el(4, 9).pt(0, 0).pt(30, 10).pt(20, 0).i(2).i(2).i(8).e(1).raw({1, 2, 3, 4}).end();
  });
  endMetafile(endPicture(m));
  const std::string dump = cgmDumpTree(importBoth(m));
  size_t cells = 0;
  for (size_t at = dump.find("    kind 2 fill 1"); at != std::string::npos; at = dump.find("    kind 2 fill 1", at + 1)) ++cells;
  EXPECT_EQ(cells, 4u) << dump;
  EXPECT_TRUE(has(dump, "kind 2 fill 1 rgb(1.000,0.000,0.000)")) << dump;
}

// The segments of the first path object of the document.
std::vector<PathSegment> firstPath(HWND w, Point3* start) {
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  for (Handle h = objRecord(layers)->firstChild; h; h = objNext(h))
    if (objRecord(h)->kind == ObjKindBezierPath) {
      const BezierPath g = objGetPathGeometry(h);
      *start = g.start;
      return g.segments;
    }
  return {};
}

TEST_F(CgmInterpretTest, SplinesBecomeCubicPaths) {
  // A cubic Bezier written as a NUB of order 4: 12 segments whose ends lie
  // on the curve.
  {
    Both m = begin();
    picture(m, "nub", 100, 100);
    m.add("NUB 4 4 (0,0) (0,30) (30,30) (30,0) 0 0 0 0 1 1 1 1 0 1;", [](B& b) {
      b.el(4, 24).i(4).i(4).pt(0, 0).pt(0, 30).pt(30, 30).pt(30, 0);
      for (double k : {0, 0, 0, 0, 1, 1, 1, 1, 0, 1}) b.r(k);
      b.end();
    });
    endMetafile(endPicture(m));
    Point3 start{};
    const std::vector<PathSegment> path = firstPath(importBoth(m), &start);
    ASSERT_EQ(path.size(), 12u);
    for (size_t j = 0; j < path.size(); ++j) {
      const double t = (j + 1) / 12.0, u = 1 - t;
      const double x = (3 * u * t * t + t * t * t) * 30 * 2.1, y = (3 * u * u * t + 3 * u * t * t) * 30 * 2.1;
      EXPECT_NEAR(path[j].end.x, x, 0.01) << j;
      EXPECT_NEAR(path[j].end.y, y, 0.01) << j;
    }
    // The middle of the first segment lies on the curve too.
    const PathSegment& s = path[0];
    const double bx = 0.125 * start.x + 0.375 * s.control1.x + 0.375 * s.control2.x + 0.125 * s.end.x;
    const double t = 0.5 / 12, u = 1 - t;
    EXPECT_NEAR(bx, (3 * u * t * t + t * t * t) * 63, 0.01);
  }
  // The uniform quadratic NUB of six points: four segments through the
  // midpoints of its control polygon.
  {
    Both m = begin();
    picture(m, "quadratic", 100, 100);
    m.add("NUB 3 6 (0,0) (10,20) (20,0) (30,20) (40,0) (50,20) 0 0 0 1 2 3 4 4 4 0 4;", [](B& b) {
      b.el(4, 24).i(3).i(6).pt(0, 0).pt(10, 20).pt(20, 0).pt(30, 20).pt(40, 0).pt(50, 20);
      for (double k : {0, 0, 0, 1, 2, 3, 4, 4, 4, 0, 4}) b.r(k);
      b.end();
    });
    endMetafile(endPicture(m));
    Point3 start{};
    const std::vector<PathSegment> path = firstPath(importBoth(m), &start);
    ASSERT_EQ(path.size(), 4u);
    EXPECT_NEAR(path[0].end.x, 15 * 2.1, 1e-3);  // the midpoint of (10, 20) and (20, 0)
    EXPECT_NEAR(path[0].end.y, 10 * 2.1, 1e-3);
    EXPECT_NEAR(path[3].end.x, 50 * 2.1, 1e-3);
  }
  // A NURB with a weight of 0 is not drawn.
  {
    Both m = begin();
    picture(m, "nurb", 100, 100);
    m.add("NURB 2 2 (0,0) (10,10) 0 0 1 1 0 1 1 0;", [](B& b) {
      b.el(4, 25).i(2).i(2).pt(0, 0).pt(10, 10);
      for (double k : {0, 0, 1, 1, 0, 1, 1, 0}) b.r(k);
      b.end();
    });
    endMetafile(endPicture(m));
    Point3 start{};
    EXPECT_TRUE(firstPath(importBoth(m), &start).empty());
  }
}

TEST_F(CgmInterpretTest, SplinesOfMoreThan65536SegmentsAreRefused) {
  // Order 2: a polyline of n - 1 pieces that makes n segments.
  for (int64_t n : {65536, 65537}) {
    SCOPED_TRACE(n);
    CgmBuilder b;
    b.el(0, 1).s("long").end();
    b.el(1, 4).i(32).end();  // INTEGER PRECISION 32
    b.intBits = 32;
    b.el(1, 5).e(0).i(9).i(23).end();  // REAL PRECISION: floating, 32 bits
    b.realFloat = true;
    b.el(0, 3).s("p").end();
    b.el(0, 4).end();
    b.el(4, 24).i(2).i(n);
    for (int64_t j = 0; j < n; ++j) b.pt(static_cast<double>(j % 1000), static_cast<double>(j / 1000));
    b.r(0);
    for (int64_t j = 0; j < n; ++j) b.r(static_cast<double>(j));
    b.r(static_cast<double>(n - 1));
    b.r(0).r(static_cast<double>(n - 1));
    b.end();
    b.el(0, 5).end();
    b.el(0, 2).end();
    const HWND w = newDocument();
    ASSERT_EQ(importBytes(w, b.out), resOk);
    Point3 start{};
    EXPECT_EQ(firstPath(w, &start).size(), n == 65536 ? 65536u : 0u);
  }
}

TEST_F(CgmInterpretTest, HyperbolicArcsFollowTheirHyperbola) {
  // Centre (50, 50), radii 10: ((x - 50) / 10)^2 - ((y - 50) / 10)^2 = 1,
  // from slope -1/2 to +1/2 across the vertex at (60, 50).
  Both m = begin();
  picture(m, "hyperbola", 100, 100);
  m.add("HYPERBARC (50,50) (60,50) (50,60) 20 -10 20 10;", [](B& b) {
    b.el(4, 22).pt(50, 50).pt(60, 50).pt(50, 60).vdc(20).vdc(-10).vdc(20).vdc(10).end();
  });
  m.add("HYPERBARC (50,50) (60,50) (50,60) 5 0 20 10;", [](B& b) {  // starts inside: ignored
    b.el(4, 22).pt(50, 50).pt(60, 50).pt(50, 60).vdc(5).vdc(0).vdc(20).vdc(10).end();
  });
  endMetafile(endPicture(m));
  const HWND w = importBoth(m);
  Point3 start{};
  const std::vector<PathSegment> path = firstPath(w, &start);
  ASSERT_FALSE(path.empty());
  Handle layers = nullptr;
  docGetLayerList(w, &layers);
  EXPECT_EQ(objNext(objRecord(layers)->firstChild), nullptr);
  auto distance = [](double x, double y) {  // in millimetres, 21 mm a unit of the hyperbola
    const double u = (x / 2.1 - 50) / 10, v = (y / 2.1 - 50) / 10;
    return std::fabs(u * u - v * v - 1) / (2 * std::hypot(u, v)) * 21;
  };
  Point3 from = start;
  EXPECT_NEAR(distance(start.x, start.y), 0, 0.01);
  // The cut points lie on the curve; between them the cubics stay within
  // 0.01 mm of it.
  for (const PathSegment& s : path) {
    EXPECT_LT(distance(s.end.x, s.end.y), 0.01);
    for (double t : {0.25, 0.5, 0.75}) {
      const double u = 1 - t;
      const double x = u * u * u * from.x + 3 * u * u * t * s.control1.x + 3 * u * t * t * s.control2.x + t * t * t * s.end.x;
      const double y = u * u * u * from.y + 3 * u * u * t * s.control1.y + 3 * u * t * t * s.control2.y + t * t * t * s.end.y;
      EXPECT_LT(distance(x, y), 0.01) << x << ", " << y;
    }
    from = s.end;
  }
  EXPECT_NEAR(start.y, (50 - 10 / std::sqrt(3.0)) * 2.1, 1e-3);
  EXPECT_NEAR(from.y, (50 + 10 / std::sqrt(3.0)) * 2.1, 1e-3);
}

TEST_F(CgmInterpretTest, HatchStyleDefinitionsMakeNamedHatchTiles) {
  auto definition = [](int index, int gap2) {
    const std::string text = "HATCHSTYLEDEF " + std::to_string(index) + " PARALLEL 1 0 0 1 8 2 1 " +
                             std::to_string(gap2) + " 1 2;";
    return std::make_pair(text, [index, gap2](B& b) {
      b.el(2, 18).ix(index).e(0).vdc(1).vdc(0).vdc(0).vdc(1).vdc(8).i(2).i(1).i(gap2).ix(1).ix(2).end();
    });
  };
  Both m = begin();
  picture(m, "hatch", 100, 100);
  for (const auto& [text, bin] : {definition(-5, 3), definition(-5, 3), definition(3, 3), definition(-6, -1)})
    m.add(text, bin);
  m.add("INTSTYLE HATCH;", [](B& b) { b.el(5, 22).e(3).end(); });
  m.add("HATCHINDEX -5;", [](B& b) { b.el(5, 24).ix(-5).end(); });
  m.add("BEGFIGURE;", [](B& b) { b.el(0, 8).end(); });
  line(m, {{0, 0}, {10, 0}, {10, 10}});
  m.add("ENDFIGURE;", [](B& b) { b.el(0, 9).end(); });
  endMetafile(endPicture(m));
  const HWND fresh = newDocument();
  const int32_t before = tblCountHatches(docTablesOf(fresh)->hatches);
  const HWND w = importBoth(m);
  const AttributeTableSet* t = docTablesOf(w);
  // The second definition of -5 replaced the first; 3 and the one without
  // spacing added nothing.
  EXPECT_EQ(tblCountHatches(t->hatches), before + 1);
  const int32_t at = tblFindHatchByName(t, u"CGM_Hatching_5");
  ASSERT_GE(at, 0);
  const HatchEntry* e = tblEntryAt<HatchEntry>(t->hatches, at);
  // Horizontal lines 1/4 and 3/4 of the cycle apart, of line types 1 and 2
  // by turns (styles 1 and 2).
  std::vector<std::pair<float, int32_t>> rows;
  for (Handle h = objRecord(e->tileObjects)->firstChild; h; h = objNext(h)) {
    Point3 p{};
    objGetStartPoint(h, &p, nullptr);
    rows.emplace_back(p.y, static_cast<const PointElement*>(objGetElement(h, 0))->stroke.lineStyleId);
  }
  std::sort(rows.begin(), rows.end());
  ASSERT_GE(rows.size(), 4u);
  for (size_t k = 1; k < rows.size(); ++k) {
    EXPECT_NE(rows[k].second, rows[k - 1].second);
    EXPECT_NEAR(rows[k].first - rows[k - 1].first, rows[k - 1].second == 1 ? 4.2 : 12.6, 1e-3);
  }
  EXPECT_TRUE(has(cgmDumpTree(w), "kind 8 fill 2")) << cgmDumpTree(w);
  // The tile group keeps the definition as it came (48 + 8 n bytes) under
  // its own name, and the hatch pen did not stay in the document.
  const GraphicObject* group = objRecord(e->tileObjects);
  ASSERT_NE(group->identity, nullptr);
  const int32_t at2 = objFindNamedAttribute(group->identity, u"CGM_HatchingDefinition");
  ASSERT_GE(at2, 0);
  const NamedAttribute* kept = objIdentityAttributes(group->identity) + at2;
  EXPECT_EQ(kept->type, 4u);
  ASSERT_EQ(memGetHandleSize(kept->value.handle), 48u + 8 * 2);
  const uint8_t* block = memHandleAs<uint8_t>(kept->value.handle);
  int16_t index = 0;
  int32_t count = 0, gap2 = 0;
  double duty = 0;
  std::memcpy(&index, block, 2);
  std::memcpy(&duty, block + 36, 8);
  std::memcpy(&count, block + 44, 4);
  std::memcpy(&gap2, block + 56, 4);
  EXPECT_EQ(index, -5);
  EXPECT_NEAR(duty, 8 * 2.1, 1e-6);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(gap2, 3);
  // The hatch pen, 4.2 mm wide (a quarter of the 16.8 mm cycle), is the
  // hatch's own.
  auto hasPenOf = [](Handle pens, float width) {
    for (int32_t k = 0; k < tblCountPens(pens); ++k)
      if (std::fabs(tblEntryAt<PenEntry>(pens, k)->width - width) < 1e-4f) return true;
    return false;
  };
  EXPECT_FALSE(hasPenOf(t->pens, 4.2f));
  EXPECT_TRUE(hasPenOf(e->pens, 4.2f));
}

TEST_F(CgmInterpretTest, HatchTilesOfTooManyLinesAreRefused) {
  // n equal gaps put n lines into each cycle and the tile spans two cycles:
  // 2n + 1 lines, 8001 taken, 10 003 refused.
  for (int n : {4000, 5001}) {
    SCOPED_TRACE(n);
    CgmBuilder b;
    b.el(0, 1).s("hatch").end();
    b.el(0, 3).s("p").end();
    b.el(2, 1).e(1).real(1, true, 32).end();  // 1 mm a unit: a tile of 16 mm
    b.el(0, 4).end();
    b.el(2, 18).ix(-7).e(0).vdc(1).vdc(0).vdc(0).vdc(1).vdc(8).i(n);
    for (int k = 0; k < n; ++k) b.i(1);
    for (int k = 0; k < n; ++k) b.ix(1);
    b.end();
    b.el(0, 5).end();
    b.el(0, 2).end();
    const HWND w = newDocument();
    ASSERT_EQ(importBytes(w, b.out), resOk);
    EXPECT_EQ(tblFindHatchByName(docTablesOf(w), u"CGM_Hatching_7") >= 0, n == 4000);
  }
}

}  // namespace
}  // namespace cgm_test
