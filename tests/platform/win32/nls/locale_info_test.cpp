// The user's locale from LANG and LC_ALL, GetLocaleInfoA and its buffer rules,
// the language identifiers and the keyboard layout.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/platform/win32/nls/user_locale.h"

namespace {

using nlstest::localeInfo;
using nlstest::UserLocale;

// Changes LANG and LC_ALL inside the running process and checks what the locale calls then report.
// A UserLocale sets both variables when built and restores them when destroyed, so its scope
// bounds the environment a check sees. Calls to localeInfo without an LCID ask about that user
// locale, while those with one ask about a fixed locale. Because one process goes through many
// settings, the answers have to follow the current environment and not a value remembered from the
// first call.
TEST(LocaleInfo, UserLocaleComesFromTheEnvironment) {
  struct {
    const char* lang;
    // Null removes the variable, while "" leaves it set but empty; the table needs both, since
    // they reach the lookup differently.
    const char* lcAll;
    LCID lcid;
    const char* decimal;
    // The byte \xA0 is the no-break space, in page 1251 as well as in 1252.
    const char* thousand;
    // Follows from the language alone; the encoding named after the dot has no say. "ja_JP.eucJP"
    // still gives 932 and "ru_RU.KOI8-R" still gives 1251.
    const char* ansiPage;
  } cases[] = {
      {nullptr, nullptr, 0x0409, ".", ",", "1252"},
      {"C", nullptr, 0x0409, ".", ",", "1252"},
      {"POSIX", nullptr, 0x0409, ".", ",", "1252"},
      {"de_DE.UTF-8", nullptr, 0x0407, ",", ".", "1252"},
      {"en_US.UTF-8", "de_DE@euro", 0x0407, ",", ".", "1252"},  // LC_ALL wins
      {"de_DE", "", 0x0407, ",", ".", "1252"},                  // an empty LC_ALL does not count
      {"fr_CA.UTF-8", nullptr, 0x040C, ",", "\xA0", "1252"},    // the language's first locale
      {"ja_JP.eucJP", nullptr, 0x0411, ".", ",", "932"},
      {"zh_CN.GB18030", nullptr, 0x0804, ".", ",", "936"},
      {"ko_KR", nullptr, 0x0412, ".", ",", "949"},
      {"ru_RU.KOI8-R", nullptr, 0x0419, ",", "\xA0", "1251"},
      {"el_GR", nullptr, 0x0408, ",", ".", "1253"},
      {"he_IL", nullptr, 0x040D, ".", ",", "1255"},
      {"ar_SA", nullptr, 0x0C01, ".", ",", "1256"},
      {"xx_YY", nullptr, 0x0409, ".", ",", "1252"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lang ? c.lang : "(unset)");
    // Built inside the loop so that its destructor restores the variables before the next row
    // saves and sets them.
    UserLocale locale(c.lang, c.lcAll);
    EXPECT_EQ(GetUserDefaultLCID(), c.lcid);
    EXPECT_EQ(GetUserDefaultLangID(), LANGIDFROMLCID(c.lcid));
    // The low word of the layout handle carries the language identifier, so the rest is masked off
    // before comparing.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0)) & 0xFFFF, c.lcid);
    EXPECT_EQ(localeInfo(LOCALE_SDECIMAL), c.decimal);
    EXPECT_EQ(localeInfo(LOCALE_STHOUSAND), c.thousand);
    EXPECT_EQ(localeInfo(LOCALE_IDEFAULTANSICODEPAGE), c.ansiPage);
    // The keyboard layout's locale answers the same.
    const LCID keyboard = MAKELCID(LOWORD(reinterpret_cast<uintptr_t>(GetKeyboardLayout(0))), SORT_DEFAULT);
    EXPECT_EQ(localeInfo(LOCALE_IDEFAULTANSICODEPAGE, keyboard), c.ansiPage);
    // The system stays en-US whatever the user chose.
    EXPECT_EQ(GetSystemDefaultLangID(), 0x0409);
    // The German rows make this telling: the user's decimal sign is "," there, while the system's
    // must remain ".".
    EXPECT_EQ(localeInfo(LOCALE_SDECIMAL, LOCALE_SYSTEM_DEFAULT), ".");
  }
}

TEST(LocaleInfo, TextsComeInTheLocalesCodePage) {
  UserLocale locale("ja_JP.UTF-8");
  EXPECT_EQ(localeInfo(LOCALE_SMONTHNAME1), "1\x8C\x8E");  // 1月 in Shift-JIS
  EXPECT_EQ(localeInfo(LOCALE_SDAYNAME7), "\x93\xFA\x97\x6A\x93\xFA");  // 日曜日: Sunday is day 7
  // With this flag the text goes through the process's ANSI page instead of the locale's own. The
  // three characters of the Japanese name have no place in it, and each turns into a question
  // mark.
  EXPECT_EQ(localeInfo(LOCALE_SNATIVELANGNAME | LOCALE_USE_CP_ACP), "???");
  EXPECT_EQ(localeInfo(LOCALE_SENGLANGUAGE), "Japanese");
  EXPECT_EQ(localeInfo(LOCALE_SABBREVLANGNAME), "JPN");
  EXPECT_EQ(localeInfo(LOCALE_SNAME), "ja-JP");
  EXPECT_EQ(localeInfo(LOCALE_ILANGUAGE), "0411");
  EXPECT_EQ(localeInfo(LOCALE_ICOUNTRY), "81");
  EXPECT_EQ(localeInfo(LOCALE_SMONTHNAME1, 0x0407), "Januar");
  // The page belongs to the locale asked about, not to the user's: \xE4 is the 1252 byte although
  // the user's locale uses 932.
  EXPECT_EQ(localeInfo(LOCALE_SMONTHNAME3, 0x0407), "M\xE4rz");
  EXPECT_EQ(localeInfo(LOCALE_SDAYNAME1, 0x0419), "\xEF\xEE\xED\xE5\xE4\xE5\xEB\xFC\xED\xE8\xEA");  // понедельник
  EXPECT_EQ(localeInfo(LOCALE_SLANGUAGE, 0x0409), "English (United States)");
  // This is the OEM page, distinct from the ANSI page 1252 of the same locale.
  EXPECT_EQ(localeInfo(LOCALE_IDEFAULTCODEPAGE, 0x0409), "437");
  EXPECT_EQ(localeInfo(LOCALE_IMEASURE, 0x0409), "1");
  EXPECT_EQ(localeInfo(LOCALE_SSHORTDATE, 0x0409), "M/d/yyyy");
  EXPECT_EQ(localeInfo(LOCALE_STIMEFORMAT, 0x0407), "HH:mm:ss");
  // A language with its default sub-language finds its locale.
  EXPECT_EQ(localeInfo(LOCALE_SISO3166CTRYNAME, MAKELCID(MAKELANGID(0x07, SUBLANG_NEUTRAL), 0)), "DE");
}

TEST(LocaleInfo, BufferRulesAndErrors) {
  UserLocale locale("en_US.UTF-8");
  // Exactly the size of "English" with its terminator, so 7 is one byte short and 8 just fits.
  char buf[8];
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, nullptr, 0), 8);  // "English" + terminator
  // Leaves no terminator in the buffer, so the string comparison below depends on what the calls
  // write.
  std::memset(buf, '#', sizeof buf);
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, buf, 7), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SENGLANGUAGE, buf, 8), 8);
  EXPECT_STREQ(buf, "English");

  DWORD page = 0;
  // LOCALE_RETURN_NUMBER stores a binary DWORD instead of digits, so the result is its size, 4,
  // with no terminator counted.
  EXPECT_EQ(GetLocaleInfoA(0x0411, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER,
                           reinterpret_cast<LPSTR>(&page), sizeof page),
            4);
  EXPECT_EQ(page, 932u);
  SetLastError(0);
  // A language name has no numeric form, and that counts as a wrong flag rather than a wrong
  // parameter.
  EXPECT_EQ(GetLocaleInfoA(0x0411, LOCALE_SENGLANGUAGE | LOCALE_RETURN_NUMBER, buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, 0x7777, buf, sizeof buf), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  SetLastError(0);
  EXPECT_EQ(GetLocaleInfoA(0x0415, LOCALE_SDECIMAL, buf, sizeof buf), 0);  // a locale not known here
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  // A null buffer is accepted only with size 0, as in the length query at the top.
  EXPECT_EQ(GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, nullptr, 4), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

}  // namespace
