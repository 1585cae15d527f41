#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "viewer/base/legacy_charset.h"
#include "viewer/base/lineends.h"
#include "viewer/base/numtext.h"
#include "viewer/base/strings8.h"

namespace {

class Text8 : public ::testing::Test {
 protected:
  void SetUp() override { strSetLineEndMode(kLineEndCRLF, '.'); }
  void TearDown() override { strSetLineEndMode(kLineEndCR, '.'); }
};

TEST_F(Text8, CopiesAndAppends) {
  char buf[16];
  std::memset(buf, 'x', sizeof buf);
  strCopyCPad("ab", buf, 5);
  EXPECT_EQ(std::string(buf, 5), std::string("ab\0\0\0", 5));
  std::memset(buf, 'x', sizeof buf);
  strCopyCPad("abcdef", buf, 3);
  EXPECT_EQ(std::string(buf, 4), "abcx");  // no terminator when the source is long
  strCopyCMax("abcdef", buf, 3);
  EXPECT_STREQ(buf, "abc");
  strCopyC("hi", buf);
  strAppendCharC('!', buf);
  strAppendC("?", buf);
  EXPECT_STREQ(buf, "hi!?");
  EXPECT_EQ(strLengthC(buf), 4u);
  EXPECT_EQ(strLengthC(nullptr), 0u);
}

TEST_F(Text8, ComparisonIsAnOrderOfUnsignedBytes) {
  struct Case {
    const char *a, *b;
    int expected;
  } cases[] = {
      {"abc", "abc", 0}, {"ab", "abc", -1}, {"abc", "ab", 1}, {"", "", 0},
      {"\x10", "\x90", -1}, {"\x01", "\xF0", -1},  // transitive: 0x01 < 0x10 < 0x90 < 0xF0
      {"\x90", "\xF0", -1}, {"b", "a", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(strCompareC(c.a, c.b), c.expected) << c.a << " vs " << c.b;
  EXPECT_EQ(strCompareCNoCase("HeLLo", "hello"), 0);
  EXPECT_EQ(strCompareCNoCase("Apple", "banana"), -1);
}

TEST_F(Text8, SearchesAndTokens) {
  const char* text = "Hello World";
  EXPECT_EQ(strFindC(text, "World"), text + 6);
  EXPECT_EQ(strFindC(text, "world"), nullptr);
  EXPECT_EQ(strFindCNoCase(text, "WORLD"), text + 6);
  EXPECT_EQ(strFindC(text, ""), text);
  EXPECT_EQ(strFindC("", "a"), nullptr);
  EXPECT_EQ(strFindCharC('o', text), text + 4);
  EXPECT_EQ(strFindCharC('\0', text), nullptr);
  const char* cursor = text;
  strSkipPastChar(&cursor, ' ');
  EXPECT_STREQ(cursor, "World");
  strSkipPastChar(&cursor, '#');
  EXPECT_STREQ(cursor, "");

  const char* tokens = "a,,b";
  char tok[8];
  std::string seen;
  while (strNextToken(&tokens, tok, ',')) seen += std::string("[") + tok + "]";
  EXPECT_EQ(seen, "[a][][b]");
  char lower[] = "MiXeD 1";
  strLowerC(lower);
  EXPECT_STREQ(lower, "mixed 1");
}

TEST_F(Text8, CountedStringsKeepAtMost255Characters) {
  char s[300] = "abc";
  EXPECT_EQ(strCToCounted(s), 3);
  EXPECT_EQ(std::string(s, 4), "\x03" "abc");
  std::string big(300, 'z');
  char b[302];
  std::strcpy(b, big.c_str());
  EXPECT_EQ(strCToCounted(b), 255);
  EXPECT_EQ(static_cast<uint8_t>(b[0]), 255);
  EXPECT_EQ(b[255], 'z');
}

TEST_F(Text8, NumbersToText) {
  struct LongCase {
    int32_t v;
    const char* start;
    bool blank;
    const char* expected;
    int appended;
  } longs[] = {
      {0, "", false, "0", 1}, {-5, "x", true, "x -5", 3}, {INT32_MIN, "", false, "-2147483648", 11},
      {1234567890, "", false, "1234567890", 10},
  };
  for (const auto& c : longs) {
    char buf[32];
    std::strcpy(buf, c.start);
    EXPECT_EQ(strAppendLong(c.v, buf, c.blank), c.appended);
    EXPECT_STREQ(buf, c.expected);
  }
  struct RealCase {
    double v;
    int decimals;
    char sep;
    const char* expected;
  } reals[] = {
      {2.5, 2, '.', "2.5"},      {2.5, -2, '.', "2.50"},   {-0.004, 2, '.', "0"},     {1.25, 2, ',', "1,25"},
      {0.999, 2, '.', "1"},      {-1.005, 1, '.', "-1"},   {3.0, 0, '.', "3"},        {12.3456, 3, '.', "12.346"},
      {-2.5, 0, '.', "-3"},      {5e9, 2, '.', "5000000000"}, {5e9, -1, ',', "5000000000,0"},
      {0.05, 1, '.', "0.1"},
  };
  for (const auto& c : reals) {
    strSetLineEndMode(kLineEndCRLF, c.sep);
    char buf[64] = "";
    strAppendReal(c.v, buf, false, c.decimals);
    EXPECT_STREQ(buf, c.expected) << c.v << " decimals " << c.decimals;
  }
  // Trimming touches only the appended number, not text before it.
  strSetLineEndMode(kLineEndCRLF, '.');
  char buf[64] = "1.5 x ";
  strAppendReal(100, buf, false, 0);
  EXPECT_STREQ(buf, "1.5 x 100");
  char blank[64] = "v";
  strAppendReal(1.5, blank, true, 1);
  EXPECT_STREQ(blank, "v 1.5");
}

TEST_F(Text8, TextToNumbers) {
  struct LongCase {
    const char* text;
    int result;
    int32_t value;
  } longs[] = {
      {"  -0012x", 1, -12}, {"99999999999", 1, 2147483647}, {"abc", 0, 0}, {"0", 1, 0}, {"+7", 1, 7},
      {"-2147483648", 1, INT32_MIN}, {"12345678901", 1, 2147483647}, {"-99999999999", 1, INT32_MIN}, {"", 0, 0},
  };
  for (const auto& c : longs) {
    int32_t v = 99;
    EXPECT_EQ(strToLong(c.text, &v), c.result) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  int32_t v = 5;
  EXPECT_EQ(strToLong(nullptr, &v), 0);
  EXPECT_EQ(v, 0);

  struct RealCase {
    const char* text;
    bool exponent;
    int result;
    double value;
  } reals[] = {
      {"0", false, 1, 0},          {"3.", false, 1, 3},        {"1.5.2", false, 1, 1.5},
      {"1.5E3", true, 1, 1500},    {"25e-2", true, 1, 0.25},   {" -0.005", false, 1, -0.005},
      {"abc", false, 0, 0},        {".", false, 0, 0},         {"00x", false, 1, 0},
      {"1.5E3", false, 1, 1.5},    {"2d2", true, 1, 200},      {"123456789012345678901234", false, 1, 1.23456789012345678e23},
      {"0.1234567890123456789999", false, 1, 0.1234567890123456789},
  };
  for (const auto& c : reals) {
    double d = 99;
    const int r = c.exponent ? strToRealExp(c.text, &d) : strToReal(c.text, &d);
    EXPECT_EQ(r, c.result) << c.text;
    EXPECT_DOUBLE_EQ(d, c.value) << c.text;
  }
  strSetLineEndMode(kLineEndCRLF, ',');
  double d = 0;
  EXPECT_EQ(strToReal("1,25", &d), 1);
  EXPECT_DOUBLE_EQ(d, 1.25);
  EXPECT_EQ(strToReal("1.25", &d), 1);
  EXPECT_DOUBLE_EQ(d, 1.0);  // only the separator counts as the decimal point
}

TEST_F(Text8, LineEndsByMode) {
  struct Case {
    int16_t mode;
    const char* end;
    const char* converted;
  } cases[] = {
      {kLineEndCR, "\r", "a\rb\r"}, {kLineEndLF, "\n", "a\nb\n"}, {kLineEndCRLF, "\r\n", "a\r\nb\r\n"}, {7, nullptr, "a\rb\r"},
  };
  for (const auto& c : cases) {
    strSetLineEndMode(c.mode, '.');
    if (c.end) {
      EXPECT_STREQ(strGetLineEnd(), c.end);
    } else {
      EXPECT_EQ(strGetLineEnd(), nullptr);
    }
    char buf[16] = "a\rb\r";
    EXPECT_TRUE(strConvertLineEnds(buf, sizeof buf));
    EXPECT_STREQ(buf, c.converted);
    char app[8] = "x";
    strAppendLineEnd(app);
    EXPECT_EQ(std::string(app), std::string("x") + (c.end ? c.end : ""));
  }
  // Growing text never runs past its buffer.
  strSetLineEndMode(kLineEndCRLF, '.');
  char tight[6] = "a\rb\r";
  EXPECT_FALSE(strConvertLineEnds(tight, sizeof tight));
  EXPECT_STREQ(tight, "a\rb\r");
  char exact[7] = "a\rb\r";
  EXPECT_TRUE(strConvertLineEnds(exact, sizeof exact));
  EXPECT_STREQ(exact, "a\r\nb\r\n");
  char other[16] = "x\ry";
  EXPECT_TRUE(strConvertLineEndsTo(other, sizeof other, kLineEndLF));
  EXPECT_STREQ(other, "x\ny");
  EXPECT_EQ(strGetLineEndMode(), kLineEndCRLF);  // the previous mode is back
}

TEST_F(Text8, TrailingZeros) {
  struct Case {
    const char *in, *out;
  } cases[] = {{"1.500", "1.5"}, {"2.000", "2"}, {"100", "100"}, {"0.0", "0"}};
  for (const auto& c : cases) {
    char buf[16];
    std::strcpy(buf, c.in);
    strTrimTrailingZeros(buf);
    EXPECT_STREQ(buf, c.out);
  }
}

TEST(LegacyCharacters, ExpandAndMapBothWays) {
  const unsigned char in[] = {0x41, 0xC9, 0x80};
  EXPECT_EQ(strCountLegacyExtra(in, 3), 2u);
  char out[16];
  EXPECT_EQ(strFromLegacyBytes(in, out, 3), 5u);
  EXPECT_STREQ(out, "A...\xC4");
  const unsigned char special[] = {0xAA, 0xD2, 0xD3, 0x8E};
  EXPECT_EQ(strCountLegacyExtra(special, 4), 3u);
  EXPECT_EQ(strFromLegacyBytes(special, out, 4), 7u);
  EXPECT_STREQ(out, "(tm)\"\"\xE9");
  unsigned char back[8];
  EXPECT_EQ(strToLegacyBytes("A\xC4\xE9", back, 8), 3u);
  EXPECT_EQ(back[1], 0x80);
  EXPECT_EQ(back[2], 0x8E);
  EXPECT_EQ(back[3], 0);
  EXPECT_EQ(strToLegacyBytes("abcdef", back, 2), 2u);
  EXPECT_EQ(back[2], 0);
  // Every Windows character of the legacy set maps back to where it came from.
  for (int c = 128; c < 256; ++c) {
    if (c == 0xC9 || c == 0xAA || c == 0xD2 || c == 0xD3) continue;
    const unsigned char one[] = {static_cast<unsigned char>(c)};
    char win[8];
    strFromLegacyBytes(one, win, 1);
    unsigned char round[4];
    strToLegacyBytes(win, round, 1);
    EXPECT_EQ(round[0], c) << c;
  }
}

}  // namespace
