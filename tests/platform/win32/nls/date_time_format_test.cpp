// GetDateFormatA and GetTimeFormatA: the locale's formats, pictures, flags.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tests/platform/win32/nls/user_locale.h"

namespace {

using nlstest::UserLocale;

// Calendar and clock values go through the two formatters, and the resulting bytes are compared
// with literals. The date and time helpers wrap one call each and return its text, so the tables
// can state a locale, flags, a moment and a picture next to the expected string. Failure cases
// call the API directly instead, because the helpers reduce a failure to a marker and drop the
// error code. No environment is set up for rows with an explicit LCID; only the check of the
// user's default locale needs a UserLocale.
SYSTEMTIME at(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0) {
  SYSTEMTIME t{};
  t.wYear = y, t.wMonth = mo, t.wDay = d, t.wHour = h, t.wMinute = mi, t.wSecond = s;
  t.wDayOfWeek = 6;  // wrong on purpose: the day of the week is computed
  return t;
}

// Formats once into a buffer and once with a null buffer of size 0, which must report the same
// count. The count includes the terminator, so "3/5/2024" gives n = 9 and a string of 8
// characters. On failure n is 0, and the size query must then return 0 too.
std::string date(LCID lcid, DWORD flags, const SYSTEMTIME& t, const char* picture = nullptr) {
  char buf[128];
  int n = GetDateFormatA(lcid, flags, &t, picture, buf, sizeof buf);
  EXPECT_EQ(GetDateFormatA(lcid, flags, &t, picture, nullptr, 0), n);
  return n > 0 ? std::string(buf, static_cast<size_t>(n - 1)) : "<failed>";
}

// Strips the terminator from the count as date does, but makes no size query.
std::string time(LCID lcid, DWORD flags, const SYSTEMTIME& t, const char* picture = nullptr) {
  char buf[128];
  int n = GetTimeFormatA(lcid, flags, &t, picture, buf, sizeof buf);
  return n > 0 ? std::string(buf, static_cast<size_t>(n - 1)) : "<failed>";
}

TEST(DateFormat, LocaleFormatsAndPictures) {
  // Day and month differ, so swapped fields show up, and the single digits of 5 March tell d from
  // dd and M from MM.
  const SYSTEMTIME eve = at(2026, 12, 31), spring = at(2024, 3, 5);
  struct {
    LCID lcid;
    DWORD flags;
    // A row may build its moment in place, as at(2009, 1, 2) does: brace initialization of an
    // aggregate keeps the temporary alive as long as the array. A constructor taking the reference
    // would leave it dangling.
    const SYSTEMTIME& when;
    const char* picture;
    // Holds bytes in the code page of the row's locale, not UTF-8. Literals are split where a
    // digit follows a hex escape, since "\x4E3" would be read as one escape.
    std::string expected;
  } cases[] = {
      {0x0409, DATE_SHORTDATE, eve, nullptr, "12/31/2026"},
      {0x0409, 0, spring, nullptr, "3/5/2024"},
      {0x0409, DATE_LONGDATE, eve, nullptr, "Thursday, December 31, 2026"},
      {0x0809, DATE_SHORTDATE, spring, nullptr, "05/03/2024"},
      {0x0407, DATE_LONGDATE, spring, nullptr, "Dienstag, 5. M\xE4rz 2024"},
      {0x0407, DATE_SHORTDATE, spring, nullptr, "05.03.2024"},
      {0x0411, DATE_LONGDATE, spring, nullptr, "2024\x94\x4E" "3\x8C\x8E" "5\x93\xFA"},  // 2024年3月5日
      {0x0419, DATE_LONGDATE, spring, nullptr, "5 \xEC\xE0\xF0\xF2\xE0 2024 \xE3."},      // 5 марта 2024 г.
      {0x0419, 0, spring, "MMMM yyyy", "\xCC\xE0\xF0\xF2 2024"},                          // Март: no day, no genitive
      {0x0409, 0, spring, "ddd dd MMM yy", "Tue 05 Mar 24"},
      {0x0409, 0, spring, "d/M/y", "5/3/24"},
      {0x0409, 0, at(2009, 1, 2), "y yy", "9 09"},
      {0x0409, 0, spring, "'day' d 'o''clock' '' dd", "day 5 o'clock ' 05"},
      {0x0409, 0, spring, "yyyy-MM-dd gg", "2024-03-05 A.D."},
      {0x0409, 0, at(2024, 2, 29), "dddd", "Thursday"},
      {0x0409, 0, at(1601, 1, 1), "dddd d MMMM yyyy", "Monday 1 January 1601"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.lcid << " " << (c.picture ? c.picture : ""));
    EXPECT_EQ(date(c.lcid, c.flags, c.when, c.picture), c.expected);
  }
  // LOCALE_USER_DEFAULT is resolved from the environment, so this object has to live until the
  // check below is done.
  UserLocale locale("de_DE.UTF-8");
  EXPECT_EQ(date(LOCALE_USER_DEFAULT, DATE_SHORTDATE, eve), "31.12.2026");
}

TEST(DateFormat, Errors) {
  const SYSTEMTIME ok = at(2026, 12, 31), leap = at(2025, 2, 29), month13 = at(2025, 13, 1), old = at(1600, 1, 1);
  // Sixteen bytes hold the short date "12/31/2026" with its terminator (11), but not "Thursday,
  // December 31, 2026" (28), which is what the "too small" row relies on.
  char buf[16];
  const struct {
    const char* what;
    // The call is stored and run later in the loop, so the last error can be reset just before it.
    // The lambdas capture the dates and buf by reference, and those outlive the table.
    std::function<int()> call;
    DWORD error;
  } cases[] = {
      {"29 February 2025", [&] { return GetDateFormatA(0x0409, 0, &leap, nullptr, buf, 16); }, ERROR_INVALID_PARAMETER},
      {"month 13", [&] { return GetDateFormatA(0x0409, 0, &month13, nullptr, buf, 16); }, ERROR_INVALID_PARAMETER},
      {"year 1600", [&] { return GetDateFormatA(0x0409, 0, &old, nullptr, buf, 16); }, ERROR_INVALID_PARAMETER},
      {"short and long", [&] { return GetDateFormatA(0x0409, DATE_SHORTDATE | DATE_LONGDATE, &ok, nullptr, buf, 16); },
       ERROR_INVALID_FLAGS},
      {"picture and flag", [&] { return GetDateFormatA(0x0409, DATE_LONGDATE, &ok, "d", buf, 16); },
       ERROR_INVALID_FLAGS},
      {"too small", [&] { return GetDateFormatA(0x0409, DATE_LONGDATE, &ok, nullptr, buf, 16); },
       ERROR_INSUFFICIENT_BUFFER},
      {"unknown locale", [&] { return GetDateFormatA(0x0415, 0, &ok, nullptr, buf, 16); }, ERROR_INVALID_PARAMETER},
      {"null buffer", [&] { return GetDateFormatA(0x0409, 0, &ok, nullptr, nullptr, 16); }, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : cases) {
    // Several neighbouring rows expect the same code, so one left over from the previous row would
    // otherwise pass unnoticed.
    SetLastError(0);
    EXPECT_EQ(c.call(), 0) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
}

TEST(DateFormat, TodayWhenNoDateIsGiven) {
  char buf[32];
  EXPECT_GT(GetDateFormatA(0x0409, 0, nullptr, "yyyy", buf, sizeof buf), 0);
  // The clock decides the text, so only bounds can be checked: a plausible year here, an hour of 0
  // to 23 below.
  EXPECT_GE(std::stoi(buf), 2024);
  EXPECT_GT(GetTimeFormatA(0x0409, 0, nullptr, "HH", buf, sizeof buf), 0);
  EXPECT_LT(std::stoi(buf), 24);
}

TEST(TimeFormat, LocaleFormatsFlagsAndPictures) {
  // Hour 13 separates the 12-hour from the 24-hour clock, and 5 and 9 show the zero padding.
  // Midnight covers the wrap: hour 0 reads as 12 with AM, but as 00 in the German format.
  const SYSTEMTIME afternoon = at(2026, 1, 1, 13, 5, 9), midnight = at(2026, 1, 1, 0, 0, 0);
  struct {
    LCID lcid;
    // A flag removes a field together with its separator: without seconds "1:05:09 PM" becomes
    // "1:05 PM". Dropping the marker also drops its space, whether it stands last (0x0409) or
    // first (0x0412).
    DWORD flags;
    const SYSTEMTIME& when;
    const char* picture;
    std::string expected;
  } cases[] = {
      {0x0409, 0, afternoon, nullptr, "1:05:09 PM"},
      {0x0409, TIME_NOSECONDS, afternoon, nullptr, "1:05 PM"},
      {0x0409, TIME_NOMINUTESORSECONDS, afternoon, nullptr, "1 PM"},
      {0x0409, TIME_NOTIMEMARKER, afternoon, nullptr, "1:05:09"},
      {0x0409, TIME_FORCE24HOURFORMAT, afternoon, nullptr, "13:05:09"},
      {0x0409, 0, midnight, nullptr, "12:00:00 AM"},
      {0x0407, 0, afternoon, nullptr, "13:05:09"},
      {0x0407, TIME_NOSECONDS, midnight, nullptr, "00:00"},
      {0x0412, 0, afternoon, nullptr, "\xBF\xC0\xC8\xC4 1:05:09"},  // 오후 1:05:09
      {0x0412, TIME_NOTIMEMARKER, afternoon, nullptr, "1:05:09"},
      {0x0409, 0, afternoon, "hh 'h' mm t", "01 h 05 P"},
      {0x0409, 0, afternoon, "H'h'mm", "13h05"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.lcid << " flags " << c.flags);
    EXPECT_EQ(time(c.lcid, c.flags, c.when, c.picture), c.expected);
  }
  char buf[16];
  const SYSTEMTIME hour24 = at(2026, 1, 1, 24);
  SetLastError(0);
  EXPECT_EQ(GetTimeFormatA(0x0409, 0, &hour24, nullptr, buf, 16), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
  SetLastError(0);
  EXPECT_EQ(GetTimeFormatA(0x0409, 0x100, &afternoon, nullptr, buf, 16), 0);
  EXPECT_EQ(GetLastError(), ERROR_INVALID_FLAGS);
  SetLastError(0);
  // The size passed counts, not the array's: "1:05:09 PM" needs 11 bytes and only 5 are offered.
  EXPECT_EQ(GetTimeFormatA(0x0409, 0, &afternoon, nullptr, buf, 5), 0);
  EXPECT_EQ(GetLastError(), ERROR_INSUFFICIENT_BUFFER);
}

}  // namespace
