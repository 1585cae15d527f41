#include <gtest/gtest.h>

#include "viewer/base/scripts.h"

namespace {

class Scripts : public ::testing::Test {
 protected:
  void SetUp() override {
    sysResetScriptTable();
    appSetKeyboardCodePage(0);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(Scripts, CodePageLookups) {
  struct Case {
    uint16_t script, selector, expected;
  } cases[] = {
      {2304, 32, 932}, {2304, 16, 10001}, {2304, 64, 932}, {300, 32, 0}, {1024, 0, 1251},
      {1792, 16, 65280}, {768, 64, 737}, {256, 99, 1252},
  };
  for (const auto& c : cases) EXPECT_EQ(sysGetScriptCodePage(c.script, c.selector), c.expected) << c.script;
  EXPECT_EQ(sysGetProgramCodePage(300, 32), 1252);
  EXPECT_EQ(sysGetProgramCodePage(1024, 2), 1252);   // bit 2: always script 256
  EXPECT_EQ(sysGetProgramCodePage(1024, 1), 1252);   // no keyboard script yet
  appSetKeyboardCodePage(1536);
  EXPECT_EQ(sysGetProgramCodePage(0, 1), 1256);      // bit 1: the keyboard script
  EXPECT_EQ(sysGetProgramCodePage(1024, 16), 10007);
}

TEST_F(Scripts, ReverseLookupsAndChangedEntries) {
  EXPECT_EQ(sysFindScriptOfCodePage(1251, 32), 1024);
  EXPECT_EQ(sysFindScriptOfCodePage(1252, 32), 256);  // not 512
  EXPECT_EQ(sysFindScriptOfCodePage(10001, 16), 2304);
  EXPECT_EQ(sysFindScriptOfCodePage(4242, 32), 0);
  EXPECT_EQ(sysFindScriptOfCodePage(4242, 0), 256);
  EXPECT_EQ(imgFindColorTableId(1, 64), 768);  // 737 is the first OEM page with bit 0
  EXPECT_EQ(imgFindColorTableId(1251, 0), 256);
  EXPECT_EQ(imgFindColorTableId(932, 32), 2304);
  EXPECT_EQ(imgGetStandardColorTable(768, 16), 10006);
  sysSetScriptCodePage(1792, 32, 65280);
  EXPECT_EQ(sysGetProgramCodePage(1792, 32), 65280);  // 65280 is not 0: no fallback
  sysSetScriptCodePage(1792, 8, 1);                   // an unknown selector changes nothing
  sysSetScriptCodePage(999, 32, 1);                   // nor does an unknown script
  EXPECT_EQ(sysGetScriptCodePage(1792, 64), 949);
  imgSetColorTableAlias(256, 16, 10029);
  EXPECT_EQ(imgGetColorTableForMode(256, 16), 10029);
}

TEST_F(Scripts, ScriptClasses) {
  struct Case {
    char16_t c;
    uint16_t script;
  } cases[] = {
      {u'A', 256}, {0x00E9, 256}, {0x0151, 512}, {0x1E00, 512}, {0x03A9, 768}, {0x1F00, 768},
      {0x0416, 1024}, {0x05D0, 1280}, {0x0627, 1536}, {0xFB50, 1536}, {0xAC00, 1792}, {0x3131, 1792},
      {0x3042, 2304}, {0x4E2D, 2304}, {0xFF21, 2304}, {0x20AC, 0}, {0x0E01, 0}, {0x0500, 0}, {0xD7A4, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(wstrGetCharScriptClass(c.c), c.script) << std::hex << int(c.c);
  EXPECT_EQ(wstrGetScriptClass(u"abc", 0), 256);
  EXPECT_EQ(wstrGetScriptClass(u"ab\u0416", 0), 1024);
  EXPECT_EQ(wstrGetScriptClass(u"ab\u0416", 2), 256);
  EXPECT_EQ(wstrGetScriptClass(u"a\u65E5b\u0416", 0), 2304);
  EXPECT_EQ(wstrGetScriptClass(u"", 0), 0);
  EXPECT_EQ(wstrGetScriptClass(u"\u20AC", 0), 0);
}

TEST_F(Scripts, WordBoundaries) {
  struct Case {
    const char16_t* text;
    size_t position;
    bool forward;
    size_t expected;
  } cases[] = {
      {u"ab cd", 0, true, 2}, {u"ab cd", 4, false, 3}, {u"ab cd", 2, true, 3}, {u"ab cd", 3, false, 2},
      {u"ab cd", 5, true, 5}, {u"ab cd", 1, false, 1}, {u"abcd", 3, false, 0}, {u"ab cd", 3, true, 5},
      {u"\u65E5\u672C", 0, true, 1},                  // every CJK character is a word
      {u"a(\u65E5", 1, true, 2},                      // '(' starts a word; the CJK character ends one
      {u"x\u300Cy z", 0, true, 3},                    // U+300C is a word-start character
  };
  for (const auto& c : cases)
    EXPECT_EQ(wstrFindWordBoundary(c.text, 0, c.position, c.forward), c.expected)
        << "pos " << c.position << (c.forward ? " forward" : " backward");
  EXPECT_EQ(wstrFindWordBoundary(u"abc def", 3, 0, true), 3u);  // a length limits the text
}

}  // namespace
