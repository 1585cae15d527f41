#include <gtest/gtest.h>

#include <string>

#include "viewer/base/lineends.h"
#include "viewer/base/strings16.h"

namespace {

using U = std::u16string;

class Text16 : public ::testing::Test {
 protected:
  void SetUp() override { strSetLineEndMode(kLineEndCRLF, '.'); }
  void TearDown() override { strSetLineEndMode(kLineEndCR, '.'); }
};

TEST_F(Text16, CopyAppendAndCappedAppend) {
  char16_t buf[16];
  wstrCopy(u"abc", buf);
  wstrAppendChar(u'd', buf);
  wstrAppend(u"ef", buf);
  EXPECT_EQ(U(buf), u"abcdef");
  EXPECT_EQ(wstrLength(buf), 6u);
  wstrCopyMax(u"abcdef", buf, 2);
  EXPECT_EQ(U(buf), u"ab");
  struct Case {
    const char16_t* dest;
    const char16_t* src;
    size_t n;
    const char16_t* expected;
  } cases[] = {
      {u"ab", u"cdef", 5, u"abcd"},  // capped at n - 1 characters
      {u"ab", u"c", 10, u"abc"},
      {u"abcd", u"x", 3, u"abcd"},   // the end lies beyond the first n: nothing appended
      {u"", u"xyz", 1, u""},
  };
  for (const auto& c : cases) {
    char16_t d[16];
    wstrCopy(c.dest, d);
    wstrAppendMax(c.src, d, c.n);
    EXPECT_EQ(U(d), U(c.expected));
  }
}

TEST_F(Text16, ComparisonsAndSearches) {
  EXPECT_EQ(wstrCompare(u"a", u"b"), -1);
  EXPECT_EQ(wstrCompare(u"\xFF00", u"a"), 1);  // unsigned 16-bit values
  EXPECT_EQ(wstrCompare(u"ab", u"abc"), -1);
  EXPECT_EQ(wstrCompareN(u"abcX", u"abcY", 3), 0);
  EXPECT_EQ(wstrCompareN(u"a", u"b", 0), 0);
  EXPECT_EQ(wstrCompareNoCase(u"ÄBC", u"äbc"), 0);
  EXPECT_EQ(wstrCompareNoCase(u"ЖУК", u"жук"), 0);
  EXPECT_EQ(wstrCompareNoCaseN(u"HELLO", u"help", 3), 0);
  const char16_t* text = u"Hello World";
  EXPECT_EQ(wstrFind(text, u"World"), text + 6);
  EXPECT_EQ(wstrFindNoCase(text, u"WORLD"), text + 6);
  EXPECT_EQ(wstrFind(text, u""), text);
  EXPECT_EQ(wstrFind(u"", u"a"), nullptr);
  EXPECT_EQ(wstrFindChar(u'W', text), text + 6);
  const char16_t* cursor = u"a;;b";
  char16_t tok[8];
  U seen;
  while (wstrNextToken(&cursor, tok, u';')) seen += u"[" + U(tok) + u"]";
  EXPECT_EQ(seen, u"[a][][b]");
  char16_t up[] = u"straße é";
  wstrUpper(up);
  EXPECT_EQ(U(up), u"STRAßE É");
  EXPECT_EQ(wstrCharToLower(u'Ω'), u'ω');
}

TEST_F(Text16, BlanksAndNumbers) {
  EXPECT_EQ(U(wstrSkipBlanks(u" \t x")), u"x");
  EXPECT_EQ(wstrSkipBlanks(u"  \t"), nullptr);
  EXPECT_EQ(wstrSkipBlanks(nullptr), nullptr);
  char16_t t[] = u"ab \t ";
  wstrTrimRight(t);
  EXPECT_EQ(U(t), u"ab");
  struct Skip {
    const char16_t* text;
    const char16_t* rest;
  } skips[] = {{u"-12.5x", u"x"}, {u"1-2", u"-2"}, {u"+3.4.5", u".5"}, {u"x", u"x"}};
  for (const auto& c : skips) {
    const char16_t* p = c.text;
    wstrSkipNumber(&p);
    EXPECT_EQ(U(p), U(c.rest)) << std::string(c.text, c.text + wstrLength(c.text));
  }
  char16_t buf[128] = u"n=";
  EXPECT_EQ(wstrAppendLong(-42, buf, true), 4);
  EXPECT_EQ(U(buf), u"n= -42");
  char16_t r[128] = u"";
  wstrAppendReal(2.5, r, false, -2);
  EXPECT_EQ(U(r), u"2.50");
  char16_t e[128] = u"";
  wstrAppendReal(3e70, e, false, 2);
  EXPECT_EQ(U(e), u"3e+70");  // not the exponent's own zero
  char16_t e2[128] = u"";
  wstrAppendReal(1.25e60, e2, false, -3);
  EXPECT_EQ(U(e2), u"1.250e+60");
  char16_t f[128] = u"";
  wstrAppendReal(4e9, f, false, 1);
  EXPECT_EQ(U(f), u"4000000000");
  int32_t v;
  EXPECT_EQ(wstrToLong(u" -17z", &v), 1);
  EXPECT_EQ(v, -17);
  double d;
  EXPECT_EQ(wstrToReal(u"2.75e3", &d), 1);
  EXPECT_DOUBLE_EQ(d, 2.75);  // no exponent in the 16-bit reader
  strSetLineEndMode(kLineEndCRLF, ',');
  char16_t loc[] = u"1.234,5";
  wstrLocalizeSeparators(loc);
  EXPECT_EQ(U(loc), u"1,234,5");
  char16_t z[] = u"3,500";
  wstrTrimTrailingZeros(z);
  EXPECT_EQ(U(z), u"3,5");
}

TEST_F(Text16, LineEnds) {
  char16_t s[] = u"a\r\nb\nc";
  wstrNormalizeLineEnds(s);
  EXPECT_EQ(U(s), u"a\rbc");
  char16_t lf[] = u"a\nb\n";
  wstrNormalizeLineEnds(lf);
  EXPECT_EQ(U(lf), u"a\rb\r");
  EXPECT_EQ(wstrCountLineEnds(u"a\nb\nc\rd\ne"), 3u);
  char16_t app[8] = u"x";
  wstrAppendLineEnd(app);
  EXPECT_EQ(U(app), u"x\r\n");
}

TEST_F(Text16, FormatNeverExceedsItsCapacity) {
  char16_t out[64];
  EXPECT_EQ(wstrFormat(out, 64, u"%d-%05.1f-%s-%S-%c-%x%%", 42, 3.14159, u"wide", "narrow", u'Z', 255), 26);
  EXPECT_EQ(U(out), u"42-003.1-wide-narrow-Z-ff%");
  char16_t small[6];
  small[5] = u'#';
  EXPECT_EQ(wstrFormat(small, 5, u"%s", u"abcdefgh"), 4);
  EXPECT_EQ(U(small), u"abcd");
  EXPECT_EQ(small[5], u'#');
  char16_t pad[32];
  wstrFormat(pad, 32, u"[%-4s][%4s][%.2s][%ld]", u"ab", u"cd", u"efgh", 123456789L);
  EXPECT_EQ(U(pad), u"[ab  ][  cd][ef][123456789]");
}

}  // namespace
