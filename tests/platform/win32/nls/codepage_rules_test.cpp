// The Windows rules of the conversions: sizes, short buffers, flags, errors,
// lead bytes, default and best-fit characters.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/win32/nls/nls.h"

namespace {

TEST(CodePageRules, SizesAndTerminators) {
  char16_t w[8];
  EXPECT_EQ(MultiByteToWideChar(1252, MB_PRECOMPOSED, "abc", -1, nullptr, 0), 4);  // with the terminator
  EXPECT_EQ(MultiByteToWideChar(1252, MB_PRECOMPOSED, "abc", 3, nullptr, 0), 3);
  EXPECT_EQ(MultiByteToWideChar(1252, MB_PRECOMPOSED, "abc", -1, w, 4), 4);
  EXPECT_EQ(std::u16string(w), u"abc");
  EXPECT_EQ(MultiByteToWideChar(932, 0, "\x93\xFA" "a", -1, nullptr, 0), 3);
  char b[8];
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5a", -1, nullptr, 0, nullptr, nullptr), 4);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5a", -1, b, 4, nullptr, nullptr), 4);
  EXPECT_STREQ(b, "\x93\xFA" "a");
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"\U0001F600", 2, nullptr, 0, nullptr, nullptr), 4);
}

TEST(CodePageRules, ShortBufferFailsAfterFillingWholeCharacters) {
  char16_t w[8];
  std::fill(std::begin(w), std::end(w), u'#');
  SetLastError(0);
  EXPECT_EQ(MultiByteToWideChar(1252, 0, "abcdef", -1, w, 3), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::u16string(w, 4), u"abc#");

  char b[8];
  std::memset(b, '#', sizeof b);
  SetLastError(0);
  EXPECT_EQ(WideCharToMultiByte(932, 0, u"\u65E5\u672C", -1, b, 3, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(b, 3), "\x93\xFA#") << "a double-byte character is never split";

  std::memset(b, '#', sizeof b);
  EXPECT_EQ(WideCharToMultiByte(CP_UTF8, 0, u"a\U0001F600", 3, b, 4, nullptr, nullptr), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(std::string(b, 2), "a#");

  std::fill(std::begin(w), std::end(w), u'#');
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xF0\x9F\x98\x80", 5, w, 2), 0);
  EXPECT_EQ(std::u16string(w, 2), u"a#") << "a surrogate pair is never split";
}

TEST(CodePageRules, BadArguments) {
  char16_t w[4];
  char b[4];
  BOOL used = FALSE;
  const struct {
    const char* what;
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"unknown page", [&] { return MultiByteToWideChar(1250, 0, "a", 1, w, 4); }, ERROR_INVALID_PARAMETER},
      {"UTF-7", [&] { return WideCharToMultiByte(65000, 0, u"a", 1, b, 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"Mac page", [&] { return MultiByteToWideChar(CP_MACCP, 0, "a", 1, w, 4); }, ERROR_INVALID_PARAMETER},
      {"empty input", [&] { return MultiByteToWideChar(1252, 0, "a", 0, w, 4); }, ERROR_INVALID_PARAMETER},
      {"input length -2", [&] { return MultiByteToWideChar(1252, 0, "a", -2, w, 4); }, ERROR_INVALID_PARAMETER},
      {"null input", [&] { return MultiByteToWideChar(1252, 0, nullptr, 1, w, 4); }, ERROR_INVALID_PARAMETER},
      {"null output", [&] { return MultiByteToWideChar(1252, 0, "a", 1, nullptr, 4); }, ERROR_INVALID_PARAMETER},
      {"negative size", [&] { return WideCharToMultiByte(1252, 0, u"a", 1, b, -1, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"null wide input", [&] { return WideCharToMultiByte(1252, 0, nullptr, 1, b, 4, nullptr, nullptr); },
       ERROR_INVALID_PARAMETER},
      {"unknown flag", [&] { return MultiByteToWideChar(1252, 0x100, "a", 1, w, 4); }, ERROR_INVALID_FLAGS},
      {"composite", [&] { return MultiByteToWideChar(1252, MB_COMPOSITE, "a", 1, w, 4); }, ERROR_INVALID_FLAGS},
      {"UTF-8 precomposed", [&] { return MultiByteToWideChar(CP_UTF8, MB_PRECOMPOSED, "a", 1, w, 4); },
       ERROR_INVALID_FLAGS},
      {"UTF-8 best fit",
       [&] { return WideCharToMultiByte(CP_UTF8, WC_NO_BEST_FIT_CHARS, u"a", 1, b, 4, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
      {"UTF-8 default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 4, "?", nullptr); },
       ERROR_INVALID_PARAMETER},
      {"UTF-8 used default", [&] { return WideCharToMultiByte(CP_UTF8, 0, u"a", 1, b, 4, nullptr, &used); },
       ERROR_INVALID_PARAMETER},
      {"strict flag on a page",
       [&] { return WideCharToMultiByte(1252, WC_ERR_INVALID_CHARS, u"a", 1, b, 4, nullptr, nullptr); },
       ERROR_INVALID_FLAGS},
  };
  for (const auto& c : cases) {
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(CodePageRules, ShiftJisLeadBytes) {
  struct {
    UINT cp;
    BYTE byte;
    bool lead;
  } cases[] = {
      {932, 0x80, false}, {932, 0x81, true},  {932, 0x9F, true},  {932, 0xA0, false}, {932, 0xDF, false},
      {932, 0xE0, true},  {932, 0xFC, true},  {932, 0xFD, false}, {932, 'A', false},  {936, 0x80, false},
      {936, 0x81, true},  {936, 0xFE, true},  {936, 0xFF, false}, {949, 0x81, true},  {949, 0xFE, true},
      {949, 0xFF, false}, {1252, 0x81, false}, {CP_UTF8, 0xC3, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(IsDBCSLeadByteEx(c.cp, c.byte), c.lead ? TRUE : FALSE) << c.cp << " " << int(c.byte);
  EXPECT_FALSE(IsDBCSLeadByte(0x81));  // the ANSI page is single-byte

  CPINFO info;
  ASSERT_TRUE(GetCPInfo(932, &info));
  EXPECT_EQ(info.MaxCharSize, 2u);
  EXPECT_EQ(info.DefaultChar[0], '?');
  const BYTE leads[] = {0x81, 0x9F, 0xE0, 0xFC, 0, 0};
  EXPECT_EQ(std::memcmp(info.LeadByte, leads, sizeof leads), 0);
  ASSERT_TRUE(GetCPInfo(CP_ACP, &info));
  EXPECT_EQ(info.MaxCharSize, 1u);
  EXPECT_EQ(info.LeadByte[0], 0);
  ASSERT_TRUE(GetCPInfo(CP_UTF8, &info));
  EXPECT_EQ(info.MaxCharSize, 4u);
  EXPECT_FALSE(GetCPInfo(1250, &info));
  EXPECT_FALSE(GetCPInfo(932, nullptr));

  EXPECT_EQ(GetACP(), 1252u);
  EXPECT_EQ(GetOEMCP(), 437u);
  for (UINT cp : {437u, 932u, 936u, 949u, 1251u, 1252u, 1253u, 1255u, 1256u, 65001u}) EXPECT_TRUE(IsValidCodePage(cp));
  for (UINT cp : {0u, 1u, 850u, 1250u, 10000u, 65000u}) EXPECT_FALSE(IsValidCodePage(cp)) << cp;
}

TEST(CodePageRules, BrokenDoubleByteSequences) {
  struct {
    const char* what;
    std::string bytes;
    std::u16string wide;
  } cases[] = {
      {"lead byte at the end", "a\x93", u"a\u30FB"},
      {"lead byte before the terminator", std::string("\x93\0", 2), std::u16string(u"\u30FB\0", 2)},
      {"lead byte before a control", "\x93\x0A", u"\u30FB\n"},
      {"trail byte 127", "\x93\x7F", u"\u30FB\x7F"},
      {"unassigned pair", "\x85\x40z", u"\u30FBz"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char16_t w[8];
    const int n = MultiByteToWideChar(932, 0, c.bytes.data(), static_cast<int>(c.bytes.size()), w, 8);
    EXPECT_EQ(std::u16string(w, static_cast<size_t>(n)), c.wide);
    SetLastError(0);
    EXPECT_EQ(MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, c.bytes.data(), static_cast<int>(c.bytes.size()), w, 8),
              0);
    EXPECT_EQ(GetLastError(), ERROR_NO_UNICODE_TRANSLATION);
  }
  // The other double-byte pages read the same faults as '?'.
  char16_t w[4];
  EXPECT_EQ(MultiByteToWideChar(936, 0, "\xD6", 1, w, 4), 1);
  EXPECT_EQ(w[0], u'?');
}

TEST(CodePageRules, DefaultAndBestFitCharacters) {
  struct {
    const char* what;
    UINT cp;
    DWORD flags;
    std::u16string wide;
    const char* defaultChar;
    std::string bytes;
    bool used;
  } cases[] = {
      {"best fit of a marked letter", 1252, 0, u"\u0100\u0107\u1E9E", nullptr, "Ac?", true},
      {"best fit of full-width ASCII", 1251, 0, u"\uFF21\uFF42", nullptr, "Ab", false},
      {"no best fit", 1252, WC_NO_BEST_FIT_CHARS, u"\u0100x", nullptr, "?x", true},
      {"own default", 1252, WC_NO_BEST_FIT_CHARS, u"\u0100x", "*", "*x", true},
      {"Japanese default", 932, 0, u"\u0100\u05D0", "\x81\x45", "A\x81\x45", true},
      {"page lacks Cyrillic", 1253, 0, u"\u0416", nullptr, "?", true},
      {"surrogate pair is one character", 1252, 0, u"a\U0001F600b", nullptr, "a?b", true},
      {"lone surrogate", 936, 0, u"\xD800", nullptr, "?", true},
      {"all there", 1252, 0, u"plain", nullptr, "plain", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    char out[16];
    BOOL used = 7;
    const int n = WideCharToMultiByte(c.cp, c.flags, c.wide.data(), static_cast<int>(c.wide.size()), out, sizeof out,
                                      c.defaultChar, &used);
    EXPECT_EQ(std::string(out, static_cast<size_t>(n)), c.bytes);
    EXPECT_EQ(used, c.used ? TRUE : FALSE);
  }
}

}  // namespace
