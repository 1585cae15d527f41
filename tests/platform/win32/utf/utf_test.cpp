// UTF-8 to UTF-16 and back: the edges of each sequence length, surrogate
// pairs, lone surrogates, overlong forms and sequences cut short, as files and
// other processes give them. Each maximal invalid part reads as one U+FFFD.
#include <gtest/gtest.h>

#include <string>

#include "platform/win32/utf.h"

namespace {

// The number of U+FFFD marks follows from how far a sequence could still have become valid. After
// F4 the second byte may be at most 8F, so F4 90 80 80 breaks at once: one mark for F4 and one for
// each of the three stray continuation bytes, four in all. F0 9F 98 before "A" is a good start cut
// short, so its three bytes share one mark and the letter survives.
TEST(Utf8ToUtf16, SequencesAtTheirEdgesAndInvalidOnes) {
  struct Case {
    const char* what;
    // Built from a C string, so an input ends at its first zero byte. Where "A" follows an escape
    // the literal is split in two, because a hex escape would take the letter as another digit.
    std::string in;
    std::u16string out;
  } cases[] = {
      {"ascii", "A~", u"A~"},
      {"last one-byte", "\x7F", u"\u007F"},
      {"first two-byte", "\xC2\x80", u"\u0080"},
      {"last two-byte", "\xDF\xBF", u"\u07FF"},
      {"first three-byte", "\xE0\xA0\x80", u"\u0800"},
      {"last three-byte", "\xEF\xBF\xBF", u"\uFFFF"},
      {"four-byte becomes a pair", "\xF0\x9F\x98\x80", u"\U0001F600"},
      {"first four-byte", "\xF0\x90\x80\x80", u"\U00010000"},
      {"last code point", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"first past the last", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"lead past F4", "\xF5\x80", u"\uFFFD\uFFFD"},
      {"encoded high surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded low surrogate", "\xED\xBF\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"last before the surrogates", "\xED\x9F\xBF", u"\uD7FF"},
      {"first after the surrogates", "\xEE\x80\x80", u"\uE000"},
      {"overlong two-byte", "\xC0\x80", u"\uFFFD\uFFFD"},
      {"overlong three-byte", "\xE0\x80\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"last overlong three-byte", "\xE0\x9F\xBF", u"\uFFFD\uFFFD\uFFFD"},
      {"overlong four-byte", "\xF0\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"last overlong four-byte", "\xF0\x8F\xBF\xBF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"last overlong two-byte", "\xC1\xBF", u"\uFFFD\uFFFD"},
      {"five-byte form", "\xF8\x88\x80\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"four-byte cut before text", "\xF0\x9F\x98" "A", u"\uFFFDA"},
      {"four-byte broken in its second byte", "\xF0" "A", u"\uFFFDA"},
      {"lone continuation", "\x80" "A", u"\uFFFDA"},
      {"three-byte cut at the end", "\xE2\x82", u"\uFFFD"},
      {"three-byte cut before text", "\xE2\x82" "A", u"\uFFFDA"},
      {"four-byte cut at the end", "\xF0\x9F\x98", u"\uFFFD"},
      {"lead without continuation", "\xC3" "A", u"\uFFFDA"},
  };
  for (const Case& c : cases) EXPECT_EQ(utfUtf8ToUtf16(c.in), c.out) << c.what;
}

TEST(Utf16ToUtf8, PairsAndLoneSurrogates) {
  struct Case {
    const char* what;
    std::u16string in;
    std::string out;
    bool lossless;
  } cases[] = {
      {"ascii", u"A", "A", true},
      {"two-byte", u"\u00E9", "\xC3\xA9", true},
      {"last of the basic plane", u"\uFFFF", "\xEF\xBF\xBF", true},
      {"pair", u"\U0001F600", "\xF0\x9F\x98\x80", true},
      {"last pair", u"\U0010FFFF", "\xF4\x8F\xBF\xBF", true},
      {"high at the end", std::u16string(1, char16_t(0xD800)), "\xEF\xBF\xBD", false},
      {"lone low", std::u16string(1, char16_t(0xDC00)), "\xEF\xBF\xBD", false},
      {"high before a letter", std::u16string{char16_t(0xDBFF), u'A'}, "\xEF\xBF\xBD" "A", false},
      {"pair reversed", std::u16string{char16_t(0xDC00), char16_t(0xD800)}, "\xEF\xBF\xBD\xEF\xBF\xBD", false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so a conversion that leaves the flag
    // unwritten fails the case.
    bool lossless = !c.lossless;
    EXPECT_EQ(utfUtf16ToUtf8(c.in, &lossless), c.out) << c.what;
    EXPECT_EQ(lossless, c.lossless) << c.what;
  }
}

// Bytes from 80 up take two bytes in UTF-8: E9 gives C0 + (E9 >> 6) = C3 and 80 + (E9 & 3F) = A9.
// 7F still fits in one.
TEST(Utf, Latin1BytesAreTheirOwnCodePoints) {
  EXPECT_EQ(utfLatin1ToUtf8("A\x7F"), "A\x7F");
  EXPECT_EQ(utfLatin1ToUtf8("\x80\xE9\xFF"), "\xC2\x80\xC3\xA9\xC3\xBF");
  // The length is given because the text holds a zero byte, which must not end it.
  EXPECT_EQ(utfLatin1ToUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Utf, ValidTextRoundTrips) {
  // Holds characters of one, two, three and four UTF-8 bytes. A lone surrogate must not be added
  // here: it would come back as U+FFFD.
  const std::u16string text = u"Zeichnung \u00FCber \u65E5\u672C \U0001F4D0 \U0010FFFF";
  EXPECT_EQ(utfUtf8ToUtf16(utfUtf16ToUtf8(text)), text);
}

}  // namespace
