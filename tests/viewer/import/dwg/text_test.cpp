// The clean-up of texts: the control codes of single-line texts and the
// formatting codes of paragraph texts.

#include <gtest/gtest.h>

#include <cmath>

#include "tests/viewer/import/dwg/dwg_fixture.h"
#include "viewer/import/dwg/dwg_text.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"
#include "viewer/text/text_styles.h"
#include "viewer/doc/colours.h"
#include "viewer/doc/document.h"

namespace dwg_test {
namespace {

std::u16string stripped(std::u16string s) {
  dwgStripMtextCodes(&s);
  return s;
}
std::u16string cleaned(std::u16string s) {
  dwgCleanTextCodes(&s);
  return s;
}

TEST(MtextCodes, FormattingCodesGoAndTheirTextsStay) {
  const struct {
    std::u16string in, out;
  } cases[] = {
      {u"{\\fArial;Hello}\\PWorld", u"Hello\rWorld"},
      {u"50\\%", u"50\\%"},                         // a backslash before another character stays
      {u"\\u+00B0C", u"\\u+00B0C"},                 // lower-case u is no code
      {u"\\U+00B0C", u"\u00B0C"},
      {u"\\U+00b0", u"\\U+00b0"},                   // the digits are upper case
      {u"x\\U+00B", u"x\\U+00B"},                   // six characters must follow the backslash
      {u"\\U+00B0", u"\u00B0"},                     // exactly six do
      {u"\\H2.5x;\\C1;\\Ored\\o \\Lline\\l\\~end", u"red line\u00A0end"},  // "\\~" a no-break space
      {u"a\\\\b\\{c\\}", u"a\\b{c}"},
      {u"\\A1;\\S1/2;\\Tx;\\Qy;\\Wz;q", u"1/2q"},  // a stack keeps its numbers
      {u"\\S+0.1^-0.2;\\S3#4;", u"+0.1 -0.23/4"},  // a tolerance stack and a diagonal one
      {u"a\\pxi-3,l3;b\\Nc\\Xd", u"ab\rc\rd"},  // paragraph formats go, columns break
      {u"end\\", u"end"},
      {u"\\Fno semicolon", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(stripped(c.in), c.out);
}

// The runs of a paragraph text carry the heights, colours and faces of
// their codes; a group's format ends with the group.
TEST(MtextCodes, RunsKeepTheFormatsOfTheirCodes) {
  const std::vector<DwgMtextRun> runs =
      dwgParseMtext(u"Plain {\\H5;big {\\H0.5x;half}} {\\C1;red}\\P{\\fTimes New Roman|b1|i1;bold}\\H7.5;end", 2.5);
  struct Expected {
    std::u16string text;
    double height;
    int32_t colour;
    std::u16string face;
    bool bold;
  };
  const Expected want[] = {{u"Plain ", 2.5, -1, u"", false}, {u"big ", 5, -1, u"", false},
                           {u"half", 2.5, -1, u"", false},   {u" ", 2.5, -1, u"", false},
                           {u"red", 2.5, 1, u"", false},     {u"\r", 2.5, -1, u"", false},
                           {u"bold", 2.5, -1, u"Times New Roman", true}, {u"end", 7.5, -1, u"", false}};
  ASSERT_EQ(runs.size(), std::size(want));
  for (size_t i = 0; i < runs.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(runs[i].text, want[i].text);
    EXPECT_DOUBLE_EQ(runs[i].height, want[i].height);
    EXPECT_EQ(runs[i].colour, want[i].colour);
    EXPECT_EQ(runs[i].face, want[i].face);
    EXPECT_EQ(runs[i].bold, want[i].bold);
    EXPECT_EQ(runs[i].italic, want[i].bold);
  }
  // Heights that are no number, zero or beyond reason change nothing.
  for (const char16_t* bad : {u"\\Hx;a", u"\\H0;a", u"\\H-2;a", u"\\H1e9;a", u"\\Hnan;a"})
    EXPECT_DOUBLE_EQ(dwgParseMtext(bad, 2.5).at(0).height, 2.5) << std::u16string(bad).size();
  // An unbalanced closing brace and an unclosed group end cleanly.
  EXPECT_EQ(dwgParseMtext(u"}a{\\H3;b", 1).size(), 2u);
  // A colour without its ";" (as some writers leave it) ends at its digits:
  // the text after it stays, coloured; with no digits the code goes up to
  // its ";" as before.
  const std::vector<DwgMtextRun> bare = dwgParseMtext(u"a {\\C1red} b {\\c255blue;x} c\\C;d", 1);
  ASSERT_EQ(bare.size(), 5u);
  EXPECT_EQ(bare[1].text, u"red");
  EXPECT_EQ(bare[1].colour, 1);
  EXPECT_EQ(bare[3].text, u"blue;x");
  EXPECT_EQ(bare[3].trueColour, 255);
  EXPECT_EQ(bare[4].text, u" cd");
  // "\\pxq" aligns the paragraphs from there on, across groups; its other
  // settings and an unknown letter change nothing.
  const std::vector<DwgMtextRun> aligned =
      dwgParseMtext(u"a\\P\\pxqc;b{\\pi1,qr;c}d\\P\\pxi2;e\\pxqz;f\\pxql;g", 1);
  const std::pair<std::u16string, uint16_t> wantAligned[] = {
      {u"a\r", 0}, {u"b", 4}, {u"c", 2}, {u"d\ref", 2}, {u"g", 1}};
  ASSERT_EQ(aligned.size(), std::size(wantAligned));
  for (size_t i = 0; i < aligned.size(); ++i) {
    EXPECT_EQ(aligned[i].text, wantAligned[i].first) << i;
    EXPECT_EQ(aligned[i].alignment, wantAligned[i].second) << i;
  }
}

TEST(TextCodes, PercentCodesAreMappedOrRemoved) {
  EXPECT_EQ(cleaned(u"45%%d %%p0.1 %%c20 100%%%"), u"45\u00B0 \u00B10.1 \u230020 100%");
  EXPECT_EQ(cleaned(u"%%uunder%%u %%Oover"), u"under over");
  EXPECT_EQ(cleaned(u"%%065%%"), u"A%%");
  EXPECT_EQ(cleaned(u"50%"), u"50%");
}


TEST_F(DwgTest, TextsAreTextObjectsAtTheirAnchorWithTheirAlignment) {
  Drawing d;
  d.entities =
      // Centred: placed at its alignment point.
      entity("TEXT", {{10, "1"}, {20, "1"}, {40, "2.5"}, {1, "50%%d"}, {72, "1"}, {11, "5"}, {21, "6"}}) +
      entity("TEXT", {{10, "1"}, {20, "1"}, {40, "2"}, {1, "thick"}, {39, "2"}}) +
      entity("MTEXT", {{10, "3"}, {20, "4"}, {40, "3"}, {41, "40"}, {71, "5"}, {1, "{\\fArial;Hello}\\PWorld"}}) +
      entity("TEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {1, ""}});
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 4u);
  for (Handle h : o) ASSERT_EQ(objKindOf(h), ObjKindText);
  const auto* t = objAs<TextObject>(o[0]);
  EXPECT_FLOAT_EQ(t->position.x, 5);
  EXPECT_FLOAT_EQ(t->position.y, 6);
  EXPECT_EQ(plainText(o[0]), u"50\u00B0");
  TextObjectFields f{};
  txtGetObjectFields(o[0], &f);
  EXPECT_EQ(f.hAnchor, 1);
  EXPECT_EQ(f.vAnchor, 4);
  // The thick text and its copy lifted by the thickness.
  EXPECT_FLOAT_EQ(objAs<TextObject>(o[2])->position.z - objAs<TextObject>(o[1])->position.z, 2);
  // MTEXT attachment 5: middle centre; its codes stripped. Its lines are
  // centred within its width of 40, which starts 20 left of its point.
  EXPECT_EQ(plainText(o[3]), u"Hello\rWorld");
  txtGetObjectFields(o[3], &f);
  EXPECT_EQ(f.hAnchor, 0);
  EXPECT_EQ(f.vAnchor, 2);
  EXPECT_FLOAT_EQ(objAs<TextObject>(o[3])->position.x, -17);
}

// A TEXT stands at its alignment point when centred, or left or right
// aligned with one; middle, aligned and fit texts stand at their insertion
// point. Texts are measured as they are imported.
TEST_F(DwgTest, TextAnchorsFollowTheirJustification) {
  const struct {
    const char* horizontal;
    const char* vertical;
    bool withAlignmentPoint;
    float x, y;
  } cases[] = {
      {"0", "0", false, 1, 2}, {"0", "3", true, 7, 8}, {"1", "0", true, 7, 8}, {"2", "0", true, 7, 8},
      {"2", "0", false, 1, 2}, {"3", "0", true, 1, 2}, {"4", "0", true, 1, 2}, {"5", "0", true, 1, 2},
  };
  Drawing d;
  for (const auto& c : cases) {
    Pairs p{{10, "1"}, {20, "2"}, {40, "2.5"}, {1, "Text"}, {72, c.horizontal}, {73, c.vertical}};
    if (c.withAlignmentPoint) p.insert(p.end(), {{11, "7"}, {21, "8"}});
    d.entities += entity("TEXT", p);
  }
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), std::size(cases));
  for (size_t i = 0; i < o.size(); ++i) {
    const auto* t = objAs<TextObject>(o[i]);
    EXPECT_FLOAT_EQ(t->position.x, cases[i].x) << i;
    EXPECT_FLOAT_EQ(t->position.y, cases[i].y) << i;
    // Measured: four letters 2.5 mm high are wider than 4 mm and higher
    // than 2 mm, without a port of the caller's.
    EXPECT_GT(t->box[3] - t->box[1], 4.0f) << i;
    EXPECT_GT(t->box[2] - t->box[0], 2.0f) << i;
  }
}

// An MTEXT with inline codes becomes one text object whose runs carry the
// texts and sizes of its codes, not scattered pieces.
TEST_F(DwgTest, MtextCodesBecomeRunsOfOneText) {
  Drawing d;
  d.entities = entity("MTEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {71, "1"}, {1, "Base {\\H4;Big} \\S1/2;\\Pnext"}});
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 1u);
  std::vector<std::pair<std::u16string, float>> runs;
  for (TextNode* para = txtObjectText(o[0])->first; para; para = para->next)
    for (TextNode* run = para->firstChild; run; run = run->next)
      if (run->kind == TextNodeRun && !run->chars.empty()) runs.emplace_back(run->chars, run->format->size);
  std::u16string all;
  for (const auto& r : runs) all += r.first;
  EXPECT_EQ(all.find(u"Base Big 1/2"), 0u) << std::string(all.begin(), all.end());
  EXPECT_NE(all.find(u"next"), std::u16string::npos);
  bool big = false;
  for (const auto& r : runs) {
    if (r.first.find(u"Big") != std::u16string::npos) {
      big = true;
      EXPECT_FLOAT_EQ(r.second, 4 * kPointsPerMm);
    }
    if (r.first.find(u"Base") != std::u16string::npos) {
      EXPECT_FLOAT_EQ(r.second, 2 * kPointsPerMm);
    }
  }
  EXPECT_TRUE(big);
}

// An MTEXT with columns (the embedded object of R2018 files): its text
// objects, one per column, with their plain texts and line counts.
struct Column {
  float x;
  std::u16string text;
  size_t lines;
};
std::vector<Column> columnsOf(const std::vector<Handle>& objects) {
  std::vector<Column> out;
  for (Handle h : objects) {
    size_t lines = 0;
    for (TextNode* para = txtObjectText(h)->first; para; para = para->next)
      if (para->lines) lines += para->lines->lines.size();
    out.push_back({objAs<TextObject>(h)->position.x, plainText(h), lines});
  }
  return out;
}
Pairs columnMtext(const std::string& text, const Pairs& columns) {
  Pairs p{{100, "AcDbEntity"}, {8, "0"}, {100, "AcDbMText"}, {10, "0"}, {20, "0"}, {30, "0"}, {40, "2"},
          {41, "30"}, {46, "0"}, {71, "1"}, {1, text}, {101, "Embedded Object"}, {70, "1"}, {10, "1"}, {20, "0"},
          {30, "0"}, {11, "0"}, {21, "0"}, {31, "0"}, {40, "30"}, {41, "0"}};
  p.insert(p.end(), columns.begin(), columns.end());
  return p;
}

// Static columns break at "\N" and stand a column width and a gutter apart.
TEST_F(DwgTest, StaticMtextColumnsBreakAtTheirColumnBreaks) {
  int docs = 1;
  Drawing d;
  d.entities = entity("MTEXT", columnMtext("one\\Ntwo\\Nthree", {{71, "1"}, {72, "3"}, {44, "30"}, {45, "5"},
                                                                  {73, "0"}, {74, "0"}}));
  ASSERT_EQ(import(d.text()), resOk);
  const std::vector<Column> c = columnsOf(objects());
  ASSERT_EQ(c.size(), 3u);
  const char16_t* want[] = {u"one", u"two", u"three"};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(c[i].text, want[i]);
    EXPECT_FLOAT_EQ(c[i].x, 35.0f * float(i));
  }
  // Without columns the column break is a line break of one text.
  d.entities = entity("MTEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {71, "1"}, {1, "one\\Ntwo"}});
  doc = openDocument(++docs);
  ASSERT_EQ(import(d.text(), "plain.dxf"), resOk);
  ASSERT_EQ(objects().size(), 1u);
  EXPECT_EQ(plainText(objects()[0]), u"one\rtwo");
}

// A text keeps at most 4096 characters: 4096 whole, 4097 cut to 4096.
TEST_F(DwgTest, TextsKeep4096Characters) {
  int docs = 1;
  for (const size_t n : {size_t{4096}, size_t{4097}}) {
    SCOPED_TRACE(n);
    Drawing d;
    d.entities = entity("TEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {1, std::string(n - 1, 'x') + "y"}});
    doc = openDocument(++docs);
    ASSERT_EQ(import(d.text(), "long" + std::to_string(n) + ".dxf"), resOk);
    ASSERT_EQ(objects().size(), 1u);
    const std::u16string text = plainText(objects()[0]);
    EXPECT_EQ(text.size(), 4096u);
    EXPECT_EQ(text.back(), n == 4096 ? u'y' : u'x');
  }
}

// A text has at most 256 columns: 256 static parts stand in 256 columns,
// and a 257th goes on in the last column a line down (before, it was lost).
TEST_F(DwgTest, StaticMtextColumnsUpTo256AndTheRestInTheLast) {
  int docs = 1;
  for (const int parts : {256, 257}) {
    SCOPED_TRACE(parts);
    std::string text;
    for (int i = 0; i < parts; ++i) text += (i ? "\\N" : "") + std::string("c") + std::to_string(i);
    Drawing d;
    d.entities = entity("MTEXT", columnMtext(text, {{71, "1"}, {72, std::to_string(parts)}, {44, "30"}, {45, "5"},
                                                   {73, "0"}, {74, "0"}}));
    doc = openDocument(++docs);
    ASSERT_EQ(import(d.text(), "columns" + std::to_string(parts) + ".dxf"), resOk);
    const std::vector<Column> c = columnsOf(objects());
    ASSERT_EQ(c.size(), 256u);
    EXPECT_EQ(c[0].text, u"c0");
    EXPECT_FLOAT_EQ(c[255].x, 35.0f * 255);
    EXPECT_EQ(c[255].text, parts == 256 ? u"c255" : u"c255\rc256");
  }
}

// Dynamic columns flow on at a word when a column is full: at its own
// height, the last one without a height taking the rest. A column exactly
// two lines high holds two lines; a hair lower, one.
TEST_F(DwgTest, DynamicMtextColumnsFlowOnWhenAColumnIsFull) {
  int docs = 1;
  const std::string words = "alpha beta gamma delta epsilon zeta eta theta iota kappa lambda mu";
  // The height of one line and of the whole text in a 30 wide column.
  Drawing probe;
  probe.entities = entity("MTEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {41, "30"}, {71, "1"}, {1, "alpha"}});
  ASSERT_EQ(import(probe.text(), "probe.dxf"), resOk);
  ASSERT_EQ(objects().size(), 1u);
  const TextBox& frame = txtObjectText(objects()[0])->frame;
  const double line = std::fabs(double(frame.top) - frame.bottom) / kPointsPerMm;
  ASSERT_GT(line, 0);
  struct Case {
    double height;
    size_t firstLines;
  };
  for (const Case& k : {Case{2 * line + 0.001, 2}, Case{2 * line - 0.02, 1}}) {
    SCOPED_TRACE(k.height);
    Drawing d;
    char h[32];
    std::snprintf(h, sizeof h, "%.6f", k.height);
    d.entities = entity("MTEXT", columnMtext(words, {{71, "2"}, {72, "2"}, {44, "30"}, {45, "5"}, {73, "0"},
                                                      {74, "0"}, {46, h}, {46, "0"}}));
    doc = openDocument(++docs);
    ASSERT_EQ(import(d.text(), "dynamic" + std::to_string(docs) + ".dxf"), resOk);
    const std::vector<Column> c = columnsOf(objects());
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].lines, k.firstLines);
    EXPECT_FLOAT_EQ(c[1].x, 35.0f);
    EXPECT_GE(c[1].lines, 1u);
    // Nothing is lost or doubled, and the break falls after a word.
    EXPECT_EQ(c[0].text + c[1].text, std::u16string(words.begin(), words.end()));
    EXPECT_EQ(c[0].text.back(), u' ');
  }
  // With auto height every column is as high as the text's defined height.
  Drawing d;
  Pairs p = columnMtext(words, {{71, "2"}, {72, "0"}, {44, "30"}, {45, "5"}, {73, "1"}, {74, "0"}});
  char h[32];
  std::snprintf(h, sizeof h, "%.6f", line + 0.001);
  for (auto& x : p)
    if (x.first == 46) x.second = h;
  d.entities = entity("MTEXT", p);
  doc = openDocument(++docs);
  ASSERT_EQ(import(d.text(), "auto.dxf"), resOk);
  const std::vector<Column> c = columnsOf(objects());
  ASSERT_GE(c.size(), 3u);
  std::u16string all;
  for (size_t i = 0; i < c.size(); ++i) {
    EXPECT_EQ(c[i].lines, 1u) << i;
    EXPECT_FLOAT_EQ(c[i].x, 35.0f * float(i));
    all += c[i].text;
  }
  EXPECT_EQ(all, std::u16string(words.begin(), words.end()));
}

// The drawing's text styles become document styles of the same names, each
// with its mapped font: STANDARD and SHX fonts a metric TrueType face, a
// TrueType file its family; every text refers to the style it was written in.
TEST_F(DwgTest, TextStylesOfTheDrawingBecomeDocumentStyles) {
  Drawing d;
  d.style("STANDARD", "txt");
  d.style("Notes", "romans.shx", 3.5);
  d.style("Mono", "Courier New.ttf");
  d.entities = entity("TEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {7, "STANDARD"}, {1, "a"}}) +
               entity("TEXT", {{10, "0"}, {20, "5"}, {40, "2"}, {7, "Notes"}, {1, "b"}}) +
               entity("MTEXT", {{10, "0"}, {20, "9"}, {40, "2"}, {7, "Mono"}, {1, "c"}}) +
               entity("TEXT", {{10, "0"}, {20, "12"}, {40, "2"}, {7, "notes"}, {1, "d"}});
  ASSERT_EQ(import(d.text()), resOk);
  TextStyleTable table{};
  ASSERT_TRUE(docGetTextStyleTable(doc, &table));
  struct Want {
    const char16_t* name;
    uint16_t font;
    float size;  // 0: no fixed size
  };
  const Want want[] = {{u"STANDARD", doc_test::kFakeArialId, 0}, {u"Notes", doc_test::kFakeArialId, 3.5f * kPointsPerMm},
                       {u"Mono", doc_test::kFakeCourierId, 0}};
  std::vector<int32_t> ids;
  for (const Want& w : want) {
    SCOPED_TRACE(std::string(w.name, w.name + std::char_traits<char16_t>::length(w.name)));
    const int32_t id = txtFindTextStyleByName(&table, w.name);
    ASSERT_GE(id, 0);
    const TextStyle* s = txtStyleAt(&table, txtFindTextStyleIndex(&table, id));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->fontId, w.font);
    if (w.size > 0) {
      EXPECT_FLOAT_EQ(s->size, w.size);
    }
    ids.push_back(s->id);
  }
  const auto o = objects();
  ASSERT_EQ(o.size(), 4u);
  const int32_t expected[] = {ids[0], ids[1], ids[2], ids[1]};  // names compare without case
  for (size_t i = 0; i < o.size(); ++i) EXPECT_EQ(txtObjectText(o[i])->first->styleId, expected[i]) << i;
}

// A fitted attribute fills the distance between its two points: twice the
// distance, twice the width factor; its measured width times the factor is
// the distance.
TEST_F(DwgTest, FittedAttributesFillTheDistanceBetweenTheirPoints) {
  Drawing d;
  const auto fitted = [](const char* x2) {
    return entity("ATTDEF", {{10, "0"}, {20, "0"}, {40, "2"}, {1, "v"}, {2, "FITTED"}, {72, "5"}, {11, x2}, {21, "0"}});
  };
  d.entities = fitted("10") + fitted("20") +
               entity("ATTDEF", {{10, "0"}, {20, "0"}, {40, "2"}, {1, "v"}, {2, "FITTED"}, {41, "1"}});
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 3u);
  const double f10 = objAs<TextObject>(o[0])->transform.m3.m[0], f20 = objAs<TextObject>(o[1])->transform.m3.m[0];
  EXPECT_NEAR(f20 / f10, 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(objAs<TextObject>(o[2])->transform.m3.m[0], 1.0);  // not fitted: its own width factor
  const TextBox& frame = txtObjectText(o[2])->frame;  // the natural width
  EXPECT_NEAR((frame.right - frame.left) * f10, 10 * kPointsPerMm, 0.01);
}

// Texts take the entity's colour, by layer too, and an MTEXT's colour codes
// colour their runs: the colours of the text's format data in order.
TEST_F(DwgTest, TextsAreDrawnInTheirEntitysColourAndTheirRunsColours) {
  Drawing d;
  d.layer("RED", 1);
  d.entities = entity("TEXT", {{8, "RED"}, {10, "0"}, {20, "0"}, {40, "2"}, {1, "by layer"}}) +
               entity("MTEXT", {{8, "RED"}, {62, "5"}, {10, "0"}, {20, "9"}, {40, "2"}, {1, "blue {\\C3;green} blue"}});
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 2u);
  const auto colours = [&](Handle h) {
    std::vector<uint32_t> out;
    for (TextNode* para = txtObjectText(h)->first; para; para = para->next)
      for (TextNode* n = para->firstChild; n; n = n->next) {
        if (n->kind != TextNodeFormat || !n->data) continue;
        float c[3];
        tblColourToRgbFloat(docTablesOf(doc), memHandleAs<ColourDescriptor>(n->data)[1].model, c);
        out.push_back(uint32_t(c[0] * 255 + 0.5) << 16 | uint32_t(c[1] * 255 + 0.5) << 8 | uint32_t(c[2] * 255 + 0.5));
      }
    return out;
  };
  EXPECT_EQ(colours(o[0]), (std::vector<uint32_t>{0xFF0000}));
  EXPECT_EQ(colours(o[1]), (std::vector<uint32_t>{0x0000FF, 0x00FF00, 0x0000FF}));
}

// Fitted and aligned TEXTs run along the line through their two points; an
// aligned one keeps its proportions and takes the height that fills it.
TEST_F(DwgTest, FittedAndAlignedTextsRunAlongTheirTwoPoints) {
  Drawing d;
  const auto text = [](const char* justification) {
    return entity("TEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {1, "run"}, {72, justification}, {11, "10"}, {21, "10"}});
  };
  d.entities = text("5") + text("3") + text("0");
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    const Matrix3& m = objAs<TextObject>(o[i])->transform.m3;
    EXPECT_NEAR(std::atan2(m.m[1], m.m[0]), M_PI / 4, 1e-6) << i;  // along (0, 0) .. (10, 10)
  }
  const Matrix3& plain = objAs<TextObject>(o[2])->transform.m3;
  EXPECT_NEAR(plain.m[1], 0.0, 1e-9);  // left justified: its own rotation, none
  // Both fill the 14.1 mm between the points: the fitted one by its width
  // factor, the aligned one by its height (its factor stays 1).
  const double span = std::hypot(10.0, 10.0) * kPointsPerMm;
  for (int i = 0; i < 2; ++i) {
    const Matrix3& m = objAs<TextObject>(o[i])->transform.m3;
    const TextBox& frame = txtObjectText(o[i])->frame;
    EXPECT_NEAR((frame.right - frame.left) * std::hypot(m.m[0], m.m[1]), span, 0.05 * span) << i;
  }
  EXPECT_NEAR(std::hypot(objAs<TextObject>(o[1])->transform.m3.m[0], objAs<TextObject>(o[1])->transform.m3.m[1]), 1.0,
              1e-6);
}

}  // namespace
}  // namespace dwg_test

namespace dwg_test {
namespace {

// An MTEXT's point and direction are the world's: a text along (1, 1) with
// the extrusion (0, 0, -1) stands at its point and runs along (1, 1), seen
// from below: mirrored about its direction (its y axis down the page); the
// same text with the common extrusion has its y axis up.
TEST_F(DwgTest, MtextRunsAlongItsDirectionAndIsMirroredSeenFromBelow) {
  Drawing d;
  const Pairs text{{10, "10"}, {20, "10"}, {40, "2"}, {71, "7"}, {11, "1"}, {21, "1"}, {1, "AB"}};
  Pairs mirrored = text;
  mirrored.push_back({230, "-1"});
  d.entities = entity("MTEXT", text) + entity("MTEXT", mirrored);
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 2u);
  const double r = std::sqrt(0.5);
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const auto* t = objAs<TextObject>(o[i]);
    EXPECT_FLOAT_EQ(t->position.x, 10);
    EXPECT_FLOAT_EQ(t->position.y, 10);
    const double* m = t->transform.m3.m;
    EXPECT_NEAR(m[0], r, 1e-9);  // the text's x axis: along (1, 1)
    EXPECT_NEAR(m[1], r, 1e-9);
    const double up = i == 0 ? 1 : -1;  // its y axis: up, or down seen from below
    EXPECT_NEAR(m[3], -r * up, 1e-9);
    EXPECT_NEAR(m[4], r * up, 1e-9);
  }
}

// With a reference width the attachment's column is on the width's left,
// middle or right, along the text's direction: the text object stands at
// the width's left edge, its lines aligned within it. Without a width the
// text itself is anchored.
TEST_F(DwgTest, MtextAttachmentsWithAReferenceWidthAnchorTheWidth) {
  Drawing d;
  for (const char* a : {"1", "2", "3", "4", "5", "6", "7", "8", "9"})
    d.entities += entity("MTEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {41, "100"}, {71, a}, {11, "0"}, {21, "1"},
                                   {1, "AB"}});
  d.entities += entity("MTEXT", {{10, "0"}, {20, "0"}, {40, "2"}, {71, "5"}, {1, "AB"}});
  ASSERT_EQ(import(d.text()), resOk);
  const auto o = objects();
  ASSERT_EQ(o.size(), 10u);
  const uint16_t alignments[3] = {1, 4, 2};
  for (size_t i = 0; i < 9; ++i) {
    SCOPED_TRACE(i);
    const auto* t = objAs<TextObject>(o[i]);
    EXPECT_NEAR(t->position.x, 0, 1e-4);
    EXPECT_FLOAT_EQ(t->position.y, -50.0f * float(i % 3));  // the direction is (0, 1)
    TextObjectFields f{};
    txtGetObjectFields(o[i], &f);
    EXPECT_EQ(f.hAnchor, 0);
    EXPECT_EQ(f.vAnchor, int16_t(i / 3 + 1));
    EXPECT_FLOAT_EQ(f.boxWidth, 100);
    (void)alignments;
  }
  TextObjectFields f{};
  txtGetObjectFields(o[9], &f);
  EXPECT_EQ(f.hAnchor, 1);
  EXPECT_FLOAT_EQ(objAs<TextObject>(o[9])->position.x, 0);
}

}  // namespace
}  // namespace dwg_test
