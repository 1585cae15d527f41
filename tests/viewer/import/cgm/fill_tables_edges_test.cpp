// PATTERN TABLE and HATCH STYLE DEFINITION at the edges of their checks:
// the pattern's cell counts and dimensions, the hatch's index, style and
// gap count, and the most lines a hatch tile may hold (10 000 taken, 10 001
// refused). Each case is one table entry and the document tells whether it
// was taken.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "tests/viewer/import/cgm/builder.h"
#include "tests/viewer/import/cgm/import_fixture.h"
#include "viewer/doc/document.h"
#include "viewer/doc/patterns.h"
#include "viewer/doc/table_ops.h"
#include "viewer/doc/tables.h"
#include "viewer/model/model.h"

namespace cgm_test {
namespace {

class CgmFillTableEdges : public CgmImportTest {};

// A picture filling a figure with pattern 1 after the PATTERN TABLE entry.
std::string patternPicture(const std::string& table) {
  return "BEGMF 'pat';\nMFVERSION 1;\nBEGPIC 'p';\nVDCEXT (0,0) (100,100);\nBEGPICBODY;\n" + table +
         "\nINTSTYLE PAT;\nPATINDEX 1;\nBEGFIGURE;\nLINE (0,0) (10,0) (10,10);\nENDFIGURE;\nENDPIC;\nENDMF;\n";
}

TEST_F(CgmFillTableEdges, PatternTableDimensionsAndCellsAtTheirBounds) {
  struct Case {
    const char* table;
    bool taken;
  };
  const Case cases[] = {
      {"PATTABLE 1 1 1 0 1;", true},        // one cell
      {"PATTABLE 1 0 1 0;", false},         // no column
      {"PATTABLE 1 1 0 0;", false},         // no row
      {"PATTABLE 1 2 2 0 1 5 5 1;", true},  // all four cells
      {"PATTABLE 1 2 2 0 1 5 5;", false},   // one cell short
  };
  const int32_t before = tblCountPatterns(docTablesOf(newDocument())->patterns);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const HWND w = newDocument();
    importText(w, patternPicture(c.table));
    EXPECT_EQ(tblCountPatterns(docTablesOf(w)->patterns), before + (c.taken ? 1 : 0));
  }
}

// A HATCH STYLE DEFINITION of the given index and style with these gaps
// (all of line type 1), horizontal lines `duty` apart; 1 mm a VDC unit.
std::vector<uint8_t> hatchMetafile(int index, int style, int duty, const std::vector<int>& gaps) {
  CgmBuilder b;
  b.el(0, 1).s("hatch").end();
  b.el(0, 3).s("p").end();
  b.el(2, 1).e(1).real(1, true, 32).end();
  b.el(0, 4).end();
  b.el(2, 18).ix(index).e(style).vdc(1).vdc(0).vdc(0).vdc(1).vdc(duty).i(static_cast<int64_t>(gaps.size()));
  for (int g : gaps) b.i(g);
  for (size_t k = 0; k < gaps.size(); ++k) b.ix(1);
  b.end();
  b.el(0, 5).end();
  b.el(0, 2).end();
  return b.out;
}

TEST_F(CgmFillTableEdges, HatchIndexStyleAndGapCountAtTheirBounds) {
  struct Case {
    const char* what;
    int index, style;
    std::vector<int> gaps;
    bool taken;
  };
  const Case cases[] = {
      {"index -1", -1, 0, {1, 3}, true},
      {"index 0", 0, 0, {1, 3}, false},
      {"style 1 (crosshatch)", -1, 1, {1, 3}, true},
      {"style 2", -1, 2, {1, 3}, false},
      {"one gap", -1, 0, {1}, true},
      {"no gap", -1, 0, {}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const HWND w = newDocument();
    ASSERT_EQ(importBytes(w, hatchMetafile(c.index, c.style, 8, c.gaps)), resOk);
    const std::u16string name = u"CGM_Hatching_" + std::u16string(1, static_cast<char16_t>('0' - c.index));
    EXPECT_EQ(tblFindHatchByName(docTablesOf(w), name.c_str()) >= 0, c.taken);
  }
}

TEST_F(CgmFillTableEdges, HatchTilesHoldTenThousandLinesAndNoMore) {
  // Gaps of 1 with a cycle as long as their sum put a line on every whole
  // VDC unit of a tile two cycles high: m gaps make 2m + 1 lines. A gap of
  // 0 in front draws the lines at 0, m and 2m twice: 2m + 4.
  std::vector<int> ten(4999, 1);
  ten[0] = 0;  // 4998 units a cycle: 9997 + 3 lines
  const std::vector<int> tenAndOne(5000, 1);  // 10 001 lines
  for (const auto& [gaps, duty, taken] :
       {std::tuple{ten, 4998, true}, std::tuple{tenAndOne, 5000, false}}) {
    SCOPED_TRACE(duty);
    const HWND w = newDocument();
    ASSERT_EQ(importBytes(w, hatchMetafile(-7, 0, duty, gaps)), resOk);
    const int32_t at = tblFindHatchByName(docTablesOf(w), u"CGM_Hatching_7");
    ASSERT_EQ(at >= 0, taken);
    if (taken) {
      const HatchEntry* e = tblEntryAt<HatchEntry>(docTablesOf(w)->hatches, at);
      int lines = 0;
      for (Handle h = objRecord(e->tileObjects)->firstChild; h; h = objNext(h)) ++lines;
      EXPECT_EQ(lines, 10000);
    }
  }
}

}  // namespace
}  // namespace cgm_test
