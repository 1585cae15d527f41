// The clear-text tokenizer and element decoders.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "tests/viewer/import/cgm/listing.h"
#include "viewer/base/lineends.h"
#include "viewer/import/cgm/cleartext.h"

namespace {

CgmListing listText(const std::string& body) {
  const std::string text = "BEGMF 'x';\n" + body + "\nENDMF;\n";
  return cgmListBytes(std::vector<uint8_t>(text.begin(), text.end()));
}

// The record of the one element between BEGMF and ENDMF.
CgmParameterRecord only(const std::string& element) {
  const CgmListing l = listText(element);
  EXPECT_EQ(l.elements.size(), 3u) << element;
  return l.elements.size() == 3 ? l.elements[1].decoded : CgmParameterRecord{};
}

TEST(ClearTextTokens, PointFormsGiveTheSamePoints) {
  EXPECT_EQ(only("LINE 10,20 30,40;"), only("LINE (10,20) (30,40)/"));
  EXPECT_EQ(only("LINE 10,20 30,40;").describe(), "2 (10,20) (30,40)");
  EXPECT_EQ(only("line 1.5e1 -2;").describe(), "1 (15,-2)");
}

// The file's numbers use '.', whatever the user's separator; reading them
// leaves the process's separator alone.
TEST(ClearTextTokens, RealsReadWithAPointUnderAnotherSeparator) {
  const char saved = strGetDecimalSeparator();
  strSetDecimalSeparator(',');
  EXPECT_EQ(only("LINE 1.5,2.25 -0.5e1,4;").describe(), "2 (1.5,2.25) (-5,4)");
  EXPECT_EQ(strGetDecimalSeparator(), ',');
  strSetDecimalSeparator(saved);
}

TEST(ClearTextTokens, QuotedStrings) {
  EXPECT_EQ(only("MFDESC 'it''s';").string(0), u"it's");
  EXPECT_EQ(only("MFDESC \"say \"\"a\"\" ; / %no%\";").string(0), u"say \"a\" ; / %no%");
  EXPECT_EQ(only("MFDESC ;").string(0), u"");
}

TEST(ClearTextTokens, CommentsAreIgnoredBetweenAndInsideElements) {
  const CgmListing l = listText("% a comment; with LINE 1,1 2,2; %\nLINE 10,20 % here % 30,40;");
  ASSERT_EQ(l.elements.size(), 3u);
  EXPECT_EQ(l.elements[1].decoded.describe(), "2 (10,20) (30,40)");
}

TEST(ClearTextTokens, SixteenBitIntegersClampAtTheirEdges) {
  EXPECT_EQ(only("LINEINDEX 32767;").integer(0), 32767);
  EXPECT_EQ(only("LINEINDEX 32768;").integer(0), 32767);
  EXPECT_EQ(only("LINEINDEX -32768;").integer(0), -32768);
  EXPECT_EQ(only("LINEINDEX -40000;").integer(0), -32768);
}

TEST(ClearTextTokens, LongElementTextGrowsTheBuffer) {
  std::string e = "LINE";
  for (int k = 0; k < 20000; ++k) e += " " + std::to_string(k) + "," + std::to_string(k);
  const CgmParameterRecord r = only(e + ";");
  EXPECT_EQ(r.integer(0), 20000);
  EXPECT_EQ(r.field(20000).x, 19999.0f);
}

TEST(ClearTextTokens, StructuredRecords) {
  const CgmParameterRecord r = only("APSATTR 'name' \"14 1 'a''b' 6 2 -5 7 22 1 65535 12 1 1.5\";");
  const SdrRecord& s = r.sdr(1);
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].strings[0], u"a'b");
  EXPECT_EQ(s[1].integers, (std::vector<int64_t>{-5, 7}));
  EXPECT_EQ(s[2].integers[0], 65535);
  EXPECT_EQ(s[3].reals[0], 1.5f);
  // A 16-bit unsigned value below 0, and a type without a reader.
  const CgmListing bad = listText("APSATTR 'n' '22 1 -1';\nAPSATTR 'n' '6 1 3 99 2 4 5';");
  ASSERT_EQ(bad.protocol.size(), 2u);
  ASSERT_EQ(bad.elements.size(), 2u);
}

// Structured-record values of each integer type at the edges of their
// range: kept at the last value, clamped to it one past, and a negative
// value of an unsigned type refused.
TEST(ClearTextTokens, StructuredRecordValuesAtTheirTypesEdges) {
  constexpr int64_t kFaulty = INT64_MIN;
  struct Case {
    const char* member;
    int64_t kept;
  };
  const Case cases[] = {
      {"18 1 255", 255},       {"18 1 256", 255},       {"18 1 0", 0},           {"18 1 -1", kFaulty},
      {"22 1 65535", 65535},   {"22 1 65536", 65535},   {"22 1 0", 0},           {"22 1 -1", kFaulty},
      {"9 1 32767", 32767},    {"9 1 32768", 32767},    {"9 1 -32768", -32768},  {"9 1 -32769", -32768},
      {"11 1 32767", 32767},   {"11 1 32768", 32767},   {"11 1 -32768", -32768}, {"11 1 -32769", -32768},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const bool faulty = c.kept == kFaulty;
    const CgmListing l = listText(std::string("APSATTR 'n' '") + c.member + "';");
    ASSERT_EQ(l.elements.size(), faulty ? 2u : 3u);
    EXPECT_EQ(l.protocol.size(), faulty ? 1u : 0u);
    if (!faulty) {
      const SdrRecord& s = l.elements[1].decoded.sdr(1);
      ASSERT_EQ(s.size(), 1u);
      EXPECT_EQ(s[0].integers, std::vector<int64_t>{c.kept});
    }
  }
}

TEST(ClearTextElements, FontListOfUnquotedNamesIsFaulty) {
  EXPECT_EQ(only("FONTLIST 'Helvetica', \"Times\";").describe(), "2 \"Helvetica\" \"Times\"");
  const CgmListing l = listText("FONTLIST hatch;");
  EXPECT_TRUE(l.reachedEnd);
  EXPECT_EQ(l.protocol.size(), 1u);
}

TEST(ClearTextElements, KeywordsInAnyCaseAndWithUnderscores) {
  EXPECT_EQ(only("linewidth 2;"), only("LINEWIDTH 2;"));
  EXPECT_EQ(only("Line_Width 2;"), only("LINEWIDTH 2;"));
}

TEST(ClearTextElements, UnknownKeywordIsSilentlyIgnored) {
  const CgmListing l = listText("NOSUCHTHING 1 2 3;\nMITRELIMIT 4;");
  EXPECT_EQ(l.elements.size(), 2u);
  EXPECT_TRUE(l.protocol.empty());
}

TEST(ClearTextElements, Enumerations) {
  struct Case {
    const char* element;
    int64_t value;  // -1: faulty
  };
  const Case cases[] = {
      {"INTSTYLE solid;", 1},     {"INTSTYLE SOLIDX;", -1},  {"INTSTYLE empty;", 4},
      {"TRANSPARENCY ON;", 1},    {"TRANSPARENCY OFF;", 0},  {"TRANSPARENCY XX;", -1},
      {"LINECLIPMODE LOCUS;", 0}, {"LINECLIPMODE LOCUSTHENSHAPE;", 2}, {"LINECLIPMODE SHAPE;", 1},
      {"LINECLIPMODE BOX;", -1},  {"TEXTPREC string;", 0},   {"TEXTPREC char;", 1},
      {"TEXTPREC stroke;", 2},    {"TEXTPATH down;", 3},     {"COLRMODE direct;", 1},
      {"VDCTYPE real;", 1},       {"CHARCODING extd8bit;", 3}, {"CHARCODING ascii;", -1},
      {"LINEWIDTHMODE mm;", 3},   {"EDGEVIS on;", 1},        {"MARKERSIZEMODE frac;", 2},
  };
  for (const Case& c : cases) {
    const CgmListing l = listText(c.element);
    if (c.value < 0) {
      EXPECT_EQ(l.protocol.size(), 1u) << c.element;
    } else {
      ASSERT_EQ(l.elements.size(), 3u) << c.element;
      EXPECT_EQ(l.elements[1].decoded.integer(0), c.value) << c.element;
    }
  }
}

TEST(ClearTextElements, TextAlignmentByItsLetters) {
  EXPECT_EQ(only("TEXTALIGN ctr base 0 0;").describe(), "e2 e4 0 0");
  EXPECT_EQ(only("TEXTALIGN cont bottom 0.5 1;").describe(), "e4 e5 0.5 1");
  EXPECT_EQ(only("TEXTALIGN right cap 0 0;").describe(), "e3 e2 0 0");
  EXPECT_EQ(only("TEXTALIGN normhoriz cont 0 0;").describe(), "e0 e6 0 0");
}

TEST(ClearTextElements, AspectSourceFlagPairs) {
  const CgmParameterRecord r = only("ASF ALLLINE bundled LINECOLR indiv;");
  ASSERT_EQ(r.size(), 18u);
  EXPECT_EQ(r.integer(0), 1);
  EXPECT_EQ(r.integer(1), 1);
  EXPECT_EQ(r.integer(2), 0);
  EXPECT_EQ(r.integer(3), 0);
  const CgmParameterRecord all = only("ASF ALL bundled ALLEDGE indiv;");
  EXPECT_EQ(all.integer(0), 1);
  EXPECT_EQ(all.integer(17), 0);
  // A word that cannot begin a type ends the pairs.
  EXPECT_EQ(only("ASF ALL bundled xyz indiv ALLEDGE indiv;").integer(17), 1);
}

TEST(ClearTextElements, FileEndingInsideAnElementNamesIt) {
  const std::string text = "BEGMF 'x';\nLINE 1,2 3,";
  const CgmListing l = cgmListBytes(std::vector<uint8_t>(text.begin(), text.end()));
  EXPECT_TRUE(l.incomplete);
  ASSERT_EQ(l.protocol.size(), 1u);
  EXPECT_EQ(l.protocol[0].substr(65, 7), "  4   1");
}

TEST(ClearTextElements, TileHexDataAndMethodRecord) {
  const CgmParameterRecord r = only("BITONALTILE 6 0 1 0 '6 1 4' 0aFf 1;");
  EXPECT_EQ(r.integer(0), 8);
  EXPECT_EQ(r.integer(4), 4);
  EXPECT_EQ(r.data(), (std::vector<uint8_t>{0x0A, 0xFF}));
  const CgmListing l = listText("TILE 4 0 8 '' 00;");
  EXPECT_EQ(l.protocol.size(), 1u);
}

}  // namespace
