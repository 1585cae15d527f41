// UTF-8: invalid sequences with and without MB_ERR_INVALID_CHARS, surrogates.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/nls/nls.h"
#include "platform/win32/utf.h"

namespace {

// Runs UTF-8 through the conversions in both directions and compares exact code units or bytes.
// Malformed input is tried in two modes: the lenient one substitutes U+FFFD and carries on, the
// strict one fails the whole call with 0 and an error code. Explicit lengths are passed
// throughout, so results carry no terminator and are cut to the returned count.
TEST(Utf8, InvalidSequencesReadAsReplacementsOrFail) {
  const std::u16string R = u"\uFFFD";
  struct {
    const char* what;
    std::string bytes;
    // One U+FFFD stands for the longest run that could still have begun a valid sequence. E2 82 is
    // such a beginning and gives one, whereas E0 cannot be followed by 80, so E0 80 AF gives
    // three.
    std::u16string lenient;
  } cases[] = {
      {"overlong slash", "\xC0\xAF", R + R},
      {"overlong three bytes", "\xE0\x80\xAF", R + R + R},
      {"encoded surrogate", "\xED\xA0\x80", R + R + R},
      {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"stray continuation", "a\x80" "b", u"a" + R + u"b"},
      {"cut short before ASCII", "\xE2\x82" "A", R + u"A"},
      {"cut short at the end", "x\xF0\x9F\x98", u"x" + R},
      {"never valid", "\xFE\xFF", R + R},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char16_t w[16];
    const int len = static_cast<int>(c.bytes.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), len, w, 16);
    EXPECT_EQ(std::u16string(w, static_cast<size_t>(n)), c.lenient);
    EXPECT_EQ(utfUtf8ToUtf16(c.bytes), c.lenient) << "the platform's one codec reads it alike";
    // The size query has to count replacements just as the real conversion does.
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, c.bytes.data(), len, nullptr, 0), n);
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, c.bytes.data(), len, w, 16), 0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
  char16_t w[4];
  // Strict mode must judge the bytes, not look for U+FFFD in the output.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, "\xEF\xBF\xBD", 3, w, 4), 1) << "U+FFFD itself is valid";
}

TEST(Utf8, SurrogatePairsAndLoneSurrogates) {
  char b[16];
  // The length counts UTF-16 units: two characters are two pairs, hence 4 units in and 8 bytes
  // out.
  int n = WideCharToMultiByte(CP_UTF8, 0, u"\U0001F600\U0010FFFF", 4, b, sizeof b, nullptr, nullptr);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");

  // Neither surrogate has its partner next to it, so each becomes EF BF BD while the letters
  // survive.
  const char16_t lone[] = {u'a', 0xD800, u'b', 0xDC00};
  n = WideCharToMultiByte(CP_UTF8, 0, lone, 4, b, sizeof b, nullptr, nullptr);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
  const char16_t reversed[] = {0xDC00, 0xD800};
  n = WideCharToMultiByte(CP_UTF8, 0, reversed, 2, b, sizeof b, nullptr, nullptr);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), "\xEF\xBF\xBD\xEF\xBF\xBD");
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, lone, 4, b, sizeof b, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);

  char16_t w[4];
  n = MultiByteToWideChar(CP_UTF8, 0, "\xF0\x90\x80\x80", 4, w, 4);
  EXPECT_EQ(std::u16string(w, static_cast<size_t>(n)), u"\U00010000");
}

TEST(Utf8, BoundariesOfEachLength) {
  // Holds the first and last code points of the one-, two- and three-byte forms that border
  // another length, plus the first four-byte one: 7 units against 15 bytes.
  const std::u16string wide = u"\u007F\u0080\u07FF\u0800\uFFFF\U00010000";
  const std::string bytes = "\x7F\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80";
  char b[32];
  int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), b, sizeof b, nullptr, nullptr);
  EXPECT_EQ(std::string(b, static_cast<size_t>(n)), bytes);
  char16_t w[16];
  n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), w, 16);
  EXPECT_EQ(std::u16string(w, static_cast<size_t>(n)), wide);
}

}  // namespace
