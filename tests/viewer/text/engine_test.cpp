// Editing, layout and caret movement, measured with Liberation Sans in an
// off-screen port; expected widths come from the font list's own measuring.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "viewer/port/font_measure.h"
#include "viewer/port/fontlist.h"
#include "viewer/port/port.h"
#include "viewer/port/port_draw.h"
#include "viewer/doc/doc_hooks.h"
#include "viewer/model/neighbours.h"
#include "viewer/text/text.h"
#include "viewer/text/text_objects.h"

namespace {

class TextEngine : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    gpInitSharedFonts();
    gpCreatePatternBrushes();
    ASSERT_EQ(fntBuildFontList(), 0);
  }
  static void TearDownTestSuite() { fntDisposeFontList(); }
  void SetUp() override {
    DeviceRect box{0, 0, 64, 64};
    ASSERT_EQ(gpNewOffscreenPort(&port_, &box, 50), 0);
    gpSetPort(port_);
    font_ = fntGetFontId(u"Liberation Sans");
    ASSERT_NE(font_, 0);
    attributes_ = TextAttributes{};
    attributes_.styleId = kUnsetId;
    attributes_.format = CharFormat{font_, 0, 12.0f, kAutoLeading, 0, 0, 0};
    attributes_.alignment = 1;
  }
  void TearDown() override {
    txtDisposeTextNodes(&text_);
    while (gpGetPort()) gpReleasePort(gpGetPort());
    gpDisposeOffscreenPort(port_);
  }

  void make(float width = 0, uint16_t alignment = 1) {
    TextBox box{0, 0, 0, width};
    attributes_.alignment = alignment;
    ASSERT_EQ(txtNewTextFromString(&text_, &box, nullptr, &attributes_, nullptr), resOk);
  }
  void append(const std::u16string& s) {
    ASSERT_EQ(txtAppendCharacters(text_, s.data(), static_cast<int32_t>(s.size()), &attributes_), resOk);
    ASSERT_EQ(txtLayoutText(text_), resOk);
  }
  float width(const std::u16string& s, float size = 12.0f) const {
    float* a = fntMeasureTextRun(s.data(), static_cast<int32_t>(s.size()), font_, size, 0, 0);
    float w = 0;
    for (size_t i = 0; i < s.size(); ++i) w += a[i];
    memDisposePtr(a);
    return w;
  }
  std::u16string plain() {
    std::u16string s;
    int32_t n = 0;
    txtGetPlainText(text_, &s, &n, false);
    return s;
  }
  const TextLine& line(int paragraph, int index) {
    TextNode* p = text_->first;
    while (paragraph-- > 0) p = p->next;
    return p->lines->lines.at(index);
  }

  GraphicsPort port_ = nullptr;
  uint16_t font_ = 0;
  TextAttributes attributes_{};
  TextRecord* text_ = nullptr;
};

TEST_F(TextEngine, TypingTwoCharactersAReturnAndTwoMoreGivesTwoParagraphs) {
  make();
  const std::u16string typed = u"ab\rcd";
  ASSERT_EQ(txtInsertCharacters(text_, typed.data(), 5, nullptr), resOk);
  ASSERT_NE(text_->first, nullptr);
  ASSERT_NE(text_->first->next, nullptr);
  EXPECT_EQ(text_->first->next->next, nullptr);
  EXPECT_EQ(text_->first->charCount, 2u);
  EXPECT_EQ(text_->first->next->charCount, 2u);
  EXPECT_EQ(plain(), u"ab\rcd");
  const TextPosition* caret = txtGetCaretPosition(text_);
  EXPECT_EQ(caret->paragraph, text_->first->next);
  EXPECT_EQ(txtPositionIndex(caret), 2u);
  // the second paragraph lies below the first
  EXPECT_GE(text_->first->next->box.top, text_->first->box.bottom - 0.001f);
}

TEST_F(TextEngine, BoldOnPartOfAWordGivesThreeRunsThatCompactionMergesBack) {
  make();
  append(u"Hello");
  TextPosition p = text_->a, q = text_->a;
  ASSERT_TRUE(txtPositionFromIndex(&p, 1));
  ASSERT_TRUE(txtPositionFromIndex(&q, 3));
  txtSetCaretBox(text_, &p);
  txtSetCaretBox(text_, &q);
  txtSetSelection(text_, &p, &q);
  TextAttributes bold = attributes_;
  bold.format.styleBits = 1;
  EXPECT_TRUE(txtSetSelectionAttributes(text_, FieldStyle, &bold));
  auto runs = [&] {
    int n = 0;
    for (TextNode* c = text_->first->firstChild; c; c = c->next) n += c->kind == TextNodeRun;
    return n;
  };
  EXPECT_EQ(runs(), 3);
  EXPECT_EQ(plain(), u"Hello");
  EXPECT_TRUE(txtSetSelectionAttributes(text_, FieldStyle, &attributes_));
  txtCompactParagraph(text_, text_->first);
  EXPECT_EQ(runs(), 1);
  EXPECT_EQ(plain(), u"Hello");
}

TEST_F(TextEngine, TabsGoToDefaultStopsAndToRightAndDecimalStops) {
  make();
  append(u"a\tb\tc");
  const float a = width(u"a");
  ASSERT_LT(a, 28.0f);
  const auto& segs = line(0, 0).segments;
  // format node, "a", tab, "b", tab, "c"
  ASSERT_EQ(segs.size(), 6u);
  EXPECT_EQ(segs[2].kind, 3);
  EXPECT_FLOAT_EQ(segs[2].xEnd, 28.344671f);
  EXPECT_FLOAT_EQ(segs[4].xEnd, 56.689342f);

  TabStops right{{100.0f, TabRight}};
  attributes_.tabStops = &right;
  txtDisposeTextNodes(&text_);
  make();
  append(u"\tabc");
  EXPECT_NEAR(line(0, 0).segments.back().xEnd, 100.0f, 0.001f);

  TabStops decimal{{100.0f, TabDecimal}};
  attributes_.tabStops = &decimal;
  txtDisposeTextNodes(&text_);
  make();
  append(u"\t12.5");
  EXPECT_NEAR(line(0, 0).segments.back().xStart + width(u"12"), 100.0f, 0.001f);
}

TEST_F(TextEngine, CentringAndFixedLeadingPlaceTheLine) {
  make(200, 4);
  append(u"Hello");
  const float w = width(u"Hello");
  const auto& segs = line(0, 0).segments;
  EXPECT_NEAR(segs.back().xStart, (200 - w) / 2, 0.001f);

  attributes_.format.leading = 20.0f;
  txtDisposeTextNodes(&text_);
  make();
  append(u"Hello");
  EXPECT_FLOAT_EQ(line(0, 0).box.bottom - line(0, 0).box.top, 20.0f);
  EXPECT_FLOAT_EQ(line(0, 0).baseline, 20.0f);
}

// A line is as high as its font at every size, also above the largest font
// the font layer makes (16384 pixels): a text scaled up from a drawing's
// block is measured at the largest size and scaled, so its box holds its
// glyphs. The line height at 1000 points is the measure.
TEST_F(TextEngine, TheLineHeightGrowsWithTheSizeAboveTheLargestFont) {
  attributes_.format.size = 1000.0f;
  make();
  append(u"Hg");
  const TextLine reference = line(0, 0);
  const float perPoint = (reference.box.bottom - reference.box.top) / 1000.0f;
  const float baselinePerPoint = reference.baseline / 1000.0f;
  ASSERT_GT(perPoint, 0.9f);
  for (const float size : {16000.0f, 16001.0f, 16385.0f, 522564.0f}) {
    SCOPED_TRACE(size);
    txtDisposeTextNodes(&text_);
    attributes_.format.size = size;
    make();
    append(u"Hg");
    const TextLine& l = line(0, 0);
    EXPECT_NEAR((l.box.bottom - l.box.top) / size, perPoint, 0.01f * perPoint);
    EXPECT_NEAR(l.baseline / size, baselinePerPoint, 0.01f * baselinePerPoint);
  }
}

TEST_F(TextEngine, AWordWiderThanTheWidthStandsAloneAndABlankStaysOnItsLine) {
  const float word = width(u"aaaa");
  const float blank = width(u" ");
  make(word + blank + 1);
  append(u"aaaa aaaa");
  ASSERT_EQ(text_->first->lines->lines.size(), 2u);
  EXPECT_EQ(line(0, 0).characters, 5);
  EXPECT_EQ(line(0, 1).characters, 4);
  txtDisposeTextNodes(&text_);
  make(word / 2);
  append(u"aaaa");
  ASSERT_EQ(text_->first->lines->lines.size(), 1u);
  EXPECT_GT(line(0, 0).box.right, word / 2);
}

TEST_F(TextEngine, CaretDownOntoAShorterLineLandsAtItsEnd) {
  make();
  append(u"a long first line\rshort");
  TextPosition p = text_->a;
  p.paragraph = text_->first;
  ASSERT_TRUE(txtPositionFromIndex(&p, 15));
  txtSetCaretBox(text_, &p);
  txtMovePosition(text_, &p, CaretDown, 1);
  EXPECT_EQ(p.paragraph, text_->first->next);
  EXPECT_EQ(txtPositionIndex(&p), 5u);
  // and right at the end of the text it stays
  txtMovePosition(text_, &p, CaretRight, 1);
  EXPECT_EQ(txtPositionIndex(&p), 5u);
  // left from the start of the second paragraph goes to the end of the first
  ASSERT_TRUE(txtPositionFromIndex(&p, 0));
  txtMovePosition(text_, &p, CaretLeft, 1);
  EXPECT_EQ(p.paragraph, text_->first);
  EXPECT_EQ(txtPositionIndex(&p), 17u);
}

TEST_F(TextEngine, SelectingTheWordAtAPointSelectsExactlyThatWord) {
  make();
  append(u"one two three");
  const float x = width(u"one tw");
  const float point[2] = {x, line(0, 0).baseline - 2};
  txtSelectAt(text_, point, nullptr);
  ASSERT_TRUE(txtHasSelection(text_));
  EXPECT_EQ(txtPositionIndex(&text_->a), 4u);
  EXPECT_EQ(txtPositionIndex(&text_->b), 7u);
  std::u16string s;
  int32_t n = 0;
  ASSERT_TRUE(txtGetPlainText(text_, &s, &n, true));
  EXPECT_EQ(s, u"two");
}

TEST_F(TextEngine, ARelayoutKeepsTheCaretAtItsCharacterIndex) {
  make(1000);
  append(u"alpha beta gamma");
  ASSERT_TRUE(txtPositionFromIndex(&text_->a, 12));
  text_->a.paragraph = text_->first;
  ASSERT_TRUE(txtPositionFromIndex(&text_->a, 12));
  text_->layout.right = width(u"alpha beta ") + 1;
  ASSERT_EQ(txtLayoutText(text_), resOk);
  EXPECT_EQ(text_->a.line, 1u);
  EXPECT_EQ(txtPositionIndex(&text_->a), 12u);
}

TEST_F(TextEngine, ACopyFollowsItsOwnNodesAndAppendingKeepsCounts) {
  make();
  append(u"a\r\rb");
  ASSERT_NE(text_->first->next, nullptr);
  EXPECT_EQ(text_->first->next->charCount, 0u);
  text_->a.paragraph = text_->first->next->next;
  ASSERT_TRUE(txtPositionFromIndex(&text_->a, 1));
  TextRecord* copy = nullptr;
  ASSERT_EQ(txtCopyTextRecord(text_, &copy), resOk);
  EXPECT_EQ(copy->a.paragraph, copy->first->next->next);
  EXPECT_EQ(copy->a.node->paragraph(), copy->first->next->next);
  EXPECT_EQ(copy->a.node->chars, u"b");
  EXPECT_EQ(txtLastNode(copy->first)->charCount, 1u);
  txtDisposeTextNodes(&copy);
  EXPECT_EQ(copy, nullptr);
}

// Format data of one byte (a colour number); equal bytes are the same format.
uint8_t colourHook(TextRecord*, int16_t message, void* data, intptr_t extra) {
  if (message != TextMsgSameFormat) return 0;
  auto* pair = reinterpret_cast<FormatPair*>(extra);
  *static_cast<uint8_t*>(data) = *memHandleAs<uint8_t>(pair->a) == *memHandleAs<uint8_t>(pair->b);
  return 1;
}

Handle colour(uint8_t c) {
  Handle h = nullptr;
  memNewHandleFromPtr(&c, &h, 1);
  return h;
}

uint8_t colourAt(const TextPosition& p) {
  for (TextNode* n = p.node; n; n = n->previous)
    if (n->kind == TextNodeFormat) return n->data ? *memHandleAs<uint8_t>(n->data) : 0;
  return 0;
}

int formatNodes(const TextNode* paragraph) {
  int n = 0;
  for (const TextNode* c = paragraph->firstChild; c; c = c->next) n += c->kind == TextNodeFormat;
  return n;
}

TEST_F(TextEngine, DeletingBackwardOverAParagraphEndJoinsAndMovesTheRestUp) {
  make();
  append(u"ab\rcd\ref");
  const float third = text_->first->next->next->box.top;
  const float height = text_->first->next->box.bottom - text_->first->next->box.top;
  TextPosition p = text_->a;
  p.paragraph = text_->first->next;
  ASSERT_TRUE(txtPositionFromIndex(&p, 0));
  txtSetCaretBox(text_, &p);
  ASSERT_EQ(txtDeleteChars(text_, &p, 2, 1), resOk);
  EXPECT_EQ(plain(), u"abcd\ref");
  EXPECT_EQ(text_->first->charCount, 4u);
  EXPECT_EQ(p.paragraph, text_->first);
  EXPECT_EQ(txtPositionIndex(&p), 2u);
  EXPECT_NEAR(text_->first->next->box.top, third - height, 0.001f);
  // at the start of the text nothing is deleted
  ASSERT_TRUE(txtPositionFromIndex(&p, 0));
  ASSERT_EQ(txtDeleteChars(text_, &p, 2, 1), resOk);
  EXPECT_EQ(plain(), u"abcd\ref");
}

TEST_F(TextEngine, DeletingASelectionOverThreeParagraphsKeepsTheColourAfterIt) {
  make();
  txtSetNodeCallback(text_, colourHook);
  Handle red = colour(7), blue = colour(9);
  append(u"ab\rcd\ref");
  txtSetFormatData(text_, text_->first->next->next->firstChild, 1, blue);
  txtSetFormatData(text_, text_->first->firstChild, 1, red);
  ASSERT_EQ(txtLayoutText(text_), resOk);
  TextPosition p = text_->a, q = text_->a;
  p.paragraph = text_->first;
  q.paragraph = text_->first->next->next;
  ASSERT_TRUE(txtPositionFromIndex(&p, 1));
  ASSERT_TRUE(txtPositionFromIndex(&q, 1));
  txtSetCaretBox(text_, &p);
  txtSetCaretBox(text_, &q);
  txtSetSelection(text_, &p, &q);
  EXPECT_TRUE(txtDeleteSelection(text_));
  EXPECT_EQ(plain(), u"af");
  EXPECT_EQ(text_->first->next, nullptr);
  EXPECT_FALSE(txtHasSelection(text_));
  TextPosition f = text_->a;
  ASSERT_TRUE(txtPositionFromIndex(&f, 2));
  EXPECT_EQ(colourAt(f), 9);
  ASSERT_TRUE(txtPositionFromIndex(&f, 1));
  EXPECT_EQ(colourAt(f), 7);
  memDisposeHandle(red);
  memDisposeHandle(blue);
}

TEST_F(TextEngine, TheSameFormatDataTwiceOnAdjacentTextLeavesOneFormatNode) {
  make();
  txtSetNodeCallback(text_, colourHook);
  Handle red = colour(7);
  append(u"abcd");
  auto select = [&](uint32_t from, uint32_t to) {
    TextPosition p = text_->a, q = text_->a;
    p.paragraph = q.paragraph = text_->first;
    ASSERT_TRUE(txtPositionFromIndex(&p, from));
    ASSERT_TRUE(txtPositionFromIndex(&q, to));
    txtSetCaretBox(text_, &p);
    txtSetCaretBox(text_, &q);
    txtSetSelection(text_, &p, &q);
  };
  select(0, 2);
  ASSERT_EQ(txtSetSelectionFormat(text_, red), resOk);
  select(2, 4);
  ASSERT_EQ(txtSetSelectionFormat(text_, red), resOk);
  EXPECT_EQ(formatNodes(text_->first), 1);
  Handle got = nullptr;
  select(0, 4);
  ASSERT_TRUE(txtGetSelectionFormat(text_, &got));
  ASSERT_NE(got, nullptr);
  EXPECT_EQ(*memHandleAs<uint8_t>(got), 7);
  memDisposeHandle(got);
  EXPECT_EQ(plain(), u"abcd");
  memDisposeHandle(red);
}

TEST_F(TextEngine, TheStyleOfASelectionMixingSizesMarksOnlyTheSize) {
  make();
  append(u"ab");
  TextAttributes big = attributes_;
  big.format.size = 10.0f;
  ASSERT_EQ(txtAppendCharacters(text_, u"cd", 2, &big), resOk);
  ASSERT_EQ(txtLayoutText(text_), resOk);
  txtSelectAt(text_, nullptr, nullptr);
  ASSERT_TRUE(txtHasSelection(text_));
  TextAttributes got{};
  ASSERT_TRUE(txtGetSelectionStyle(text_, &got, true));
  EXPECT_EQ(got.format.size, kUnsetF32);
  EXPECT_EQ(got.format.fontId, font_);
  EXPECT_EQ(got.format.styleBits, 0);
  EXPECT_EQ(got.alignment, 1);
}

TEST_F(TextEngine, AnOldTextBlockIsAppendedRunByRunWithItsEntriesFontsAndSizes) {
  make();
  // two entries, at bytes 0 and 5, in host order
  Handle table = nullptr;
  ASSERT_EQ(memNewHandleClear(&table, 4 + 2 * 20), resOk);
  auto* t = memHandleAs<uint8_t>(table);
  const uint16_t count = 2;
  std::memcpy(t, &count, 2);
  const uint32_t starts[2] = {0, 5};
  const int16_t sizes[2] = {10, 14};
  for (int i = 0; i < 2; ++i) {
    std::memcpy(t + 4 + i * 20, &starts[i], 4);
    std::memcpy(t + 4 + i * 20 + 12, &sizes[i], 2);
  }
  t[4 + 20 + 10] = 1;  // bold
  ASSERT_EQ(txtBuildTextRecord(nullptr, text_, &attributes_, "Hello world!", 12, table), resOk);
  memDisposeHandle(table);
  std::vector<TextNode*> runs;
  for (TextNode* n = text_->first->firstChild; n; n = n->next)
    if (n->kind == TextNodeRun && !n->chars.empty()) runs.push_back(n);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0]->chars, u"Hello");
  EXPECT_EQ(runs[1]->chars, u" world!");
  CharFormat a{}, b{};
  ASSERT_TRUE(txtGetFontInfo(text_->first->styleId, runs[0]->format.get(), &a));
  ASSERT_TRUE(txtGetFontInfo(text_->first->styleId, runs[1]->format.get(), &b));
  EXPECT_EQ(a.size, 10.0f);
  EXPECT_EQ(b.size, 14.0f);
  EXPECT_EQ(a.styleBits, 0);
  EXPECT_EQ(b.styleBits, 1);  // Liberation Sans has a bold face
}

}  // namespace

namespace {

TEST_F(TextEngine, TheDrawingModelCopiesAndFreesTextsByHandleThroughItsNeighbours) {
  txtInstallModelNeighbours();
  make();
  append(u"ab\rc");
  Handle copy = nullptr;
  ASSERT_EQ(mdlNeighbours().txtCopyTextRecord(text_->handle, &copy), resOk);
  ASSERT_NE(copy, nullptr);
  TextRecord* c = txtRecordFromHandle(copy);
  std::u16string s;
  int32_t n = 0;
  ASSERT_TRUE(txtGetPlainText(c, &s, &n, false));
  EXPECT_EQ(s, u"ab\rc");
  mdlNeighbours().txtDisposeTextNodes(copy);
  mdlResetNeighbours();
  docResetHooks();
  txtSetStyleLookup(nullptr);
}

TEST(TextObjects, TheSizeFactorIsAUniformScaleOrTheMeanAxisLength) {
  const Matrix3 uniform{{2, 0, 0, 0, 2, 0, 0, 0, 1}};
  const Matrix3 stretched{{2, 0, 0, 0, 1, 0, 0, 0, 1}};
  double s = 0;
  txtMatrixSizeFactor(&uniform, &s);
  EXPECT_DOUBLE_EQ(s, 2.0);
  txtMatrixSizeFactor(&stretched, &s);
  EXPECT_DOUBLE_EQ(s, 1.5);
}

}  // namespace
