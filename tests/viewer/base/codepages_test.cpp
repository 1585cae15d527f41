#include <gtest/gtest.h>

#include <string>

#include "viewer/base/codepages.h"
#include "viewer/base/lineends.h"
#include "viewer/base/scripts.h"

namespace {

using U = std::u16string;

class CodePages : public ::testing::Test {
 protected:
  void SetUp() override {
    sysResetScriptTable();
    appSetKeyboardCodePage(0);
  }
  void TearDown() override { SetUp(); }
};

TEST_F(CodePages, ToAnsiPicksTheCodePageOfTheTextsScript) {
  struct Case {
    const char16_t* text;
    std::string bytes;
  } cases[] = {
      {u"\u0416\u0443\u043A", "\xC6\xF3\xEA"},       // Cyrillic: 1251
      {u"ab\u65E5c", "ab\x93\xFA" "c"},             // one Japanese character among Latin ones: 932
      {u"\u00E9t\u00E9", "\xE9t\xE9"},               // Western: 1252
      {u"\u20AC", "\x80"},                          // only a symbol (class 0): 1252
      {u"\u03A9", "\xD9"},                          // Greek: 1253
  };
  for (const auto& c : cases) {
    char out[32];
    EXPECT_EQ(wstrToAnsi(c.text, out, sizeof out), c.bytes.size());
    EXPECT_EQ(std::string(out), c.bytes);
    EXPECT_EQ(wstrToAnsi(c.text, nullptr, 0), c.bytes.size());  // the length only
  }
  char out[4] = "xyz";
  EXPECT_EQ(wstrToAnsi(u"", out, sizeof out), 0u);
  EXPECT_EQ(out[0], 0);
}

TEST_F(CodePages, ByCodePageBothWays) {
  char16_t text[32];
  EXPECT_EQ(wstrFromShiftJis("\x93\xFA\x96\x7B", text, 0, sizeof text), 4u);
  EXPECT_EQ(U(text), u"\u65E5\u672C");
  char bytes[32];
  EXPECT_EQ(wstrToShiftJis(u"\u65E5\u672C", bytes, sizeof bytes), 4u);
  EXPECT_EQ(std::string(bytes), "\x93\xFA\x96\x7B");
  EXPECT_EQ(wstrFromBytesCp("\x80\xE9", text, 0, sizeof text), 4u);
  EXPECT_EQ(U(text), u"\u20AC\u00E9");
  EXPECT_EQ(wstrFromBytesCp("abcdef", text, 3, sizeof text), 6u);  // a byte count limits the input
  EXPECT_EQ(U(text), u"abc");
  EXPECT_EQ(wstrFromAnsi("\xE4", text, 0, sizeof text), 2u);      // the program's script is Western
  EXPECT_EQ(U(text), u"\u00E4");
  EXPECT_EQ(wstrGetProgramScript(), 256);
  EXPECT_EQ(wstrFromBytesCp("abc", nullptr, 0, 0), 6u);
}

TEST_F(CodePages, TooSmallOutputsAreCutAndTerminated) {
  struct Case {
    size_t size;
    const char16_t* expected;
    size_t result;
  } cases[] = {{8, u"abc", 6}, {7, u"ab", 4}, {6, u"ab", 4}, {4, u"a", 2}, {3, u"", 0}, {2, u"", 0}, {12, u"abcde", 10}};
  for (const auto& c : cases) {
    char16_t out[16];
    for (auto& u : out) u = u'#';
    EXPECT_EQ(wstrFromBytesCp("abcdefgh", out, 0, c.size), c.result) << c.size;
    EXPECT_EQ(U(out), U(c.expected)) << c.size;
    for (size_t i = c.size / 2; i < 16; ++i) ASSERT_EQ(out[i], u'#') << "written past " << c.size;
  }
  char bytes[16] = "##############";
  EXPECT_EQ(wstrToBytesCp(u"abcdefgh", bytes, 7), 3u);  // (7 - 1) / 2 characters
  EXPECT_EQ(std::string(bytes), "abc");
  EXPECT_EQ(bytes[7], '#');
  char sjis[16] = "##############";
  EXPECT_EQ(wstrToShiftJis(u"\u65E5\u672C\u8A9E", sjis, 5), 4u);  // two whole characters
  EXPECT_EQ(std::string(sjis), "\x93\xFA\x96\x7B");
}

TEST_F(CodePages, Utf8) {
  struct Case {
    std::string bytes;
    U text;
    size_t result;
  } cases[] = {
      {"\xC3\xA9", u"\u00E9", 4},
      {"\xE2\x82\xAC", u"\u20AC", 6},
      {"a\xF0\x9F\x98\x80", u"a\U0001F600", 10},   // beyond 16 bits: a surrogate pair
      {"\xC3", u"", 0},                            // runs past the end
      {"\x80z", u"\uFFFDz", 4},                    // a stray continuation byte
      {"\xC3(", u"\uFFFD(", 4},                    // a broken sequence
      {"\xC0\xAF", u"\uFFFD\uFFFD", 4},            // an overlong form
      {"\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD", 10},  // five-byte forms are not UTF-8
      {"a\xF0\x9F\x98", u"a", 2},                 // a four-byte form that runs past the end
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", 6},  // an encoded surrogate
  };
  for (const auto& c : cases) {
    char16_t out[16];
    EXPECT_EQ(wstrFromUtf8(c.bytes.c_str(), out, c.bytes.size(), sizeof out), c.result);
    EXPECT_EQ(U(out), c.text);
    EXPECT_EQ(wstrFromUtf8(c.bytes.c_str(), nullptr, c.bytes.size(), 0), c.result);
  }
  char16_t small[3];
  EXPECT_EQ(wstrFromUtf8("abcdef", small, 0, sizeof small), 12u);
  EXPECT_EQ(U(small), u"ab");
  char16_t pair[3];
  wstrFromUtf8("a\xF0\x9F\x98\x80", pair, 0, sizeof pair);
  EXPECT_EQ(U(pair), u"a");  // never half a pair
}

TEST_F(CodePages, LegacyTextAndModes) {
  char16_t out[32];
  EXPECT_EQ(wstrFromLegacyBytes("A\xC9\x80", out, 3, sizeof out), 10u);
  EXPECT_EQ(U(out), u"A...\u00C4");
  EXPECT_EQ(wstrFromLegacyBytes("A\xC9\x80", nullptr, 3, 0), 6u);
  char bytes[32];
  EXPECT_EQ(wstrToLegacyBytes(u"A\u00C4\u00E9", bytes, sizeof bytes), 3u);
  EXPECT_EQ(std::string(bytes), "A\x80\x8E");
  EXPECT_EQ(wstrToLegacyBytes(u"abcdef", bytes, 3), 2u);
  EXPECT_EQ(std::string(bytes), "ab");

  struct Case {
    int mode;
    std::string bytes;
  } cases[] = {{kTextModeLegacy, "\x80\r2"}, {kTextModeWindowsCRLF, "\xC4\r\n2"}, {kTextModeWindowsLF, "\xC4\n2"}};
  for (const auto& c : cases) {
    char b[16];
    EXPECT_EQ(wstrToBytesByMode(u"\u00C4\r2", b, sizeof b, c.mode, true), c.bytes.size());
    EXPECT_EQ(std::string(b), c.bytes);
    char16_t back[16];
    wstrFromBytesByMode(b, back, sizeof back, c.mode);
    EXPECT_EQ(U(back), u"\u00C4\r2");  // always CR in memory
  }
  char none[8] = "x";
  EXPECT_EQ(wstrToBytesByMode(u"abc", none, sizeof none, 9, true), 0u);
  EXPECT_EQ(none[0], 0);
  char16_t norm[16] = u"a\nb";
  wstrFromBytesByMode("zz", norm, sizeof norm, 9);
  EXPECT_EQ(U(norm), u"a\rb");  // nothing converted, still normalised
}

TEST_F(CodePages, DoubleByteCharactersAndKeyboardCharacters) {
  const char* text = "a\x93\xFA" "b\x81";
  const uint16_t japanese = 2304;  // script id in the high byte, no lookup flags
  struct Case {
    size_t index;
    int expected;
  } cases[] = {{0, 0}, {1, -1}, {2, 1}, {3, 0}, {4, -1}};
  for (const auto& c : cases) EXPECT_EQ(sysIsDbcsCharAt(text, c.index, japanese), c.expected) << c.index;
  EXPECT_EQ(sysIsDbcsCharAt(text, 1, 256), 0);  // Western has no double-byte characters
  appSetKeyboardCodePage(japanese);
  char16_t c = 0;
  EXPECT_EQ(wstrCharFromBytes("\x93\xFA", &c), u'\u65E5');
  EXPECT_EQ(c, u'\u65E5');
  EXPECT_EQ(sysIsDbcsCharAt(text, 2, 1), 1);  // flag 1: the keyboard's script
  appSetKeyboardCodePage(1024);
  EXPECT_EQ(wstrCharFromBytes("\xC6", nullptr), u'\u0416');
  EXPECT_EQ(wstrCharFromBytes("", &c), 0);
}

TEST_F(CodePages, UnknownCodePagesFallBackAndAreMarked) {
  sysSetScriptCodePage(1280, kColumnWindows, 1);  // a code page the system does not know
  EXPECT_EQ(wstrWindowsCodePageOf(1280), 1252);
  EXPECT_EQ(sysGetScriptCodePage(1280, kColumnWindows), kNoCodePage);
  EXPECT_EQ(wstrWindowsCodePageOf(0), 1252);
  EXPECT_EQ(wstrWindowsCodePageOf(4444), 1252);
}

}  // namespace
