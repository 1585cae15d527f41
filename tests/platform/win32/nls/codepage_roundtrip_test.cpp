// Every code page: known texts both ways, and every byte and pair of its table
// reads back as the same character after writing.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/nls/nls.h"

namespace {

std::u16string toWide(UINT cp, const std::string& bytes, DWORD flags = 0) {
  int n = MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), nullptr, 0);
  std::u16string out(static_cast<size_t>(n), u'\0');
  EXPECT_EQ(MultiByteToWideChar(cp, flags, bytes.data(), static_cast<int>(bytes.size()), out.data(), n), n);
  return out;
}

std::string toBytes(UINT cp, const std::u16string& wide, DWORD flags = 0, BOOL* used = nullptr) {
  int n = WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, used);
  std::string out(static_cast<size_t>(n), '\0');
  EXPECT_EQ(WideCharToMultiByte(cp, flags, wide.data(), static_cast<int>(wide.size()), out.data(), n, nullptr, used),
            n);
  return out;
}

struct Case {
  UINT cp;
  std::string bytes;
  std::u16string wide;
};

TEST(CodePageRoundTrip, KnownTextsBothWays) {
  const Case cases[] = {
      {1252, "caf\xE9 \x80 \x9F \x85", u"caf\u00E9 \u20AC \u0178 \u2026"},
      {1252, "\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // as Windows defines them
      {CP_ACP, "\xE4\xF6\xFC\xDF", u"\u00E4\u00F6\u00FC\u00DF"},
      {1251, "\xCF\xF0\xE8\xE2\xE5\xF2 \x88", u"\u041F\u0440\u0438\u0432\u0435\u0442 \u20AC"},
      {1253, "\xC1\xE8\xDE\xED\xE1", u"\u0391\u03B8\u03AE\u03BD\u03B1"},
      {1255, "\xF9\xEC\xE5\xED \xA4", u"\u05E9\u05DC\u05D5\u05DD \u20AA"},
      {1256, "\xD3\xE1\xC7\xE3", u"\u0633\u0644\u0627\u0645"},
      {932, "\x93\xFA\x96\x7B\xB1\x5C", u"\u65E5\u672C\uFF71\\"},
      {932, "\x81\x60\x81\x5F\x87\x40", u"\uFF5E\uFF3C\u2460"},
      {932, "\x80\xA0\xFD", u"\u0080\uF8F0\uF8F1"},
      {936, "\xD6\xD0\xCE\xC4 \x80", u"\u4E2D\u6587 \u20AC"},
      {949, "\xC7\xD1\xB1\xB9", u"\uD55C\uAD6D"},
      {CP_OEMCP, "\x82\xB0", u"\u00E9\u2591"},
      {CP_UTF8, "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", u"\u00E9\u20AC\U0001F600"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "code page " << c.cp);
    EXPECT_EQ(toWide(c.cp, c.bytes, c.cp == CP_UTF8 ? 0 : MB_PRECOMPOSED), c.wide);
    EXPECT_EQ(toBytes(c.cp, c.wide), c.bytes);
  }
}

TEST(CodePageRoundTrip, EveryCharacterOfEveryTableComesBack) {
  for (UINT cp : {437u, 932u, 936u, 949u, 1251u, 1252u, 1253u, 1255u, 1256u}) {
    SCOPED_TRACE(testing::Message() << "code page " << cp);
    std::string all;
    for (int b = 0; b < 256; ++b) {
      if (IsDBCSLeadByteEx(cp, static_cast<BYTE>(b))) {
        for (int t = 0x40; t <= 0xFE; ++t) {
          all += static_cast<char>(b);
          all += static_cast<char>(t);
        }
      } else {
        all += static_cast<char>(b);
      }
    }
    const std::u16string wide = toWide(cp, all);
    BOOL used = TRUE;
    const std::string back = toBytes(cp, wide, WC_NO_BEST_FIT_CHARS, &used);
    EXPECT_FALSE(used) << "every character read from the page can be written to it";
    EXPECT_EQ(toWide(cp, back), wide);
    if (cp == 1252 || cp == 1251) {
      EXPECT_EQ(back, all) << "a full single-byte page is a one-to-one map";
    }
  }
}

}  // namespace
