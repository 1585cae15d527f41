#include "platform/win32/kernel/systime.h"

#include <chrono>
#include <thread>

#include "platform/win32/errors.h"
#include "platform/win32/kernel/file_time.h"

namespace {

using namespace std::chrono;
using krn::kTicksPerSecond;

constexpr int64_t kDaysFrom1601To1970 = 134774;
constexpr uint64_t kMaxTicks = 0x7FFFFFFFFFFFFFFFull;  // Windows refuses larger FILETIMEs

// Days since 1970-01-01 from a civil date, and back (proleptic Gregorian).
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = static_cast<int64_t>(yoe) + era * 400 + (m <= 2);
}

unsigned daysInMonth(unsigned year, unsigned month) {
  static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : days[month - 1];
}

SYSTEMTIME systemTimeFromTicks(uint64_t ticks) {
  const uint64_t seconds = ticks / kTicksPerSecond;
  const int64_t days = static_cast<int64_t>(seconds / 86400) - kDaysFrom1601To1970;
  const unsigned secondOfDay = static_cast<unsigned>(seconds % 86400);
  int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  SYSTEMTIME t{};
  t.wYear = static_cast<WORD>(y);
  t.wMonth = static_cast<WORD>(m);
  t.wDay = static_cast<WORD>(d);
  t.wDayOfWeek = static_cast<WORD>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  t.wHour = static_cast<WORD>(secondOfDay / 3600);
  t.wMinute = static_cast<WORD>(secondOfDay / 60 % 60);
  t.wSecond = static_cast<WORD>(secondOfDay % 60);
  t.wMilliseconds = static_cast<WORD>(ticks % kTicksPerSecond / 10000);
  return t;
}

uint64_t nowTicks() {
  const auto since1970 = duration_cast<nanoseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<uint64_t>(since1970 / 100 + krn::kSecondsFrom1601To1970 * kTicksPerSecond);
}

// The local offset from UTC, in seconds, at a UTC instant.
int64_t localOffsetAt(int64_t unixSeconds) {
  time_t t = static_cast<time_t>(unixSeconds);
  struct tm local;
  if (!localtime_r(&t, &local)) return 0;
  return local.tm_gmtoff;
}

int64_t unixSecondsOf(uint64_t ticks) {
  return static_cast<int64_t>(ticks / kTicksPerSecond) - krn::kSecondsFrom1601To1970;
}

}  // namespace

void Sleep(DWORD milliseconds) {
  if (milliseconds == 0) {
    std::this_thread::yield();
    return;
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

ULONGLONG GetTickCount64() {
  timespec ts;
  clock_gettime(CLOCK_BOOTTIME, &ts);
  return static_cast<ULONGLONG>(ts.tv_sec) * 1000 + static_cast<ULONGLONG>(ts.tv_nsec / 1000000);
}

DWORD GetTickCount() { return static_cast<DWORD>(GetTickCount64()); }

void GetSystemTimeAsFileTime(FILETIME* time) {
  if (time) *time = krn::fileTimeFromTicks(nowTicks());
}

void GetSystemTime(SYSTEMTIME* time) {
  if (time) *time = systemTimeFromTicks(nowTicks());
}

void GetLocalTime(SYSTEMTIME* time) {
  if (!time) return;
  FILETIME utc = krn::fileTimeFromTicks(nowTicks()), local;
  FileTimeToLocalFileTime(&utc, &local);
  *time = systemTimeFromTicks(krn::ticksOf(local));
}

BOOL SystemTimeToFileTime(const SYSTEMTIME* s, FILETIME* fileTime) {
  if (!s || !fileTime || s->wYear < 1601 || s->wYear > 30827 || s->wMonth < 1 || s->wMonth > 12 || s->wDay < 1 ||
      s->wDay > daysInMonth(s->wYear, s->wMonth) || s->wHour > 23 || s->wMinute > 59 || s->wSecond > 59 ||
      s->wMilliseconds > 999) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const int64_t days = daysFromCivil(s->wYear, s->wMonth, s->wDay) + kDaysFrom1601To1970;
  const int64_t seconds = days * 86400 + s->wHour * 3600 + s->wMinute * 60 + s->wSecond;
  *fileTime = krn::fileTimeFromTicks(static_cast<uint64_t>(seconds * kTicksPerSecond + s->wMilliseconds * 10000));
  return TRUE;
}

BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime) {
  if (!fileTime || !systemTime || krn::ticksOf(*fileTime) > kMaxTicks) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  *systemTime = systemTimeFromTicks(krn::ticksOf(*fileTime));
  return TRUE;
}

BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime) {
  if (!fileTime || !localFileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint64_t ticks = krn::ticksOf(*fileTime);
  const int64_t shifted = static_cast<int64_t>(ticks) + localOffsetAt(unixSecondsOf(ticks)) * kTicksPerSecond;
  *localFileTime = krn::fileTimeFromTicks(shifted < 0 ? 0 : static_cast<uint64_t>(shifted));
  return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime) {
  if (!localFileTime || !fileTime) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const uint64_t ticks = krn::ticksOf(*localFileTime);
  // The offset at the local reading taken as UTC, corrected once: right except
  // within the hour a clock change skips or repeats.
  const int64_t guess = unixSecondsOf(ticks) - localOffsetAt(unixSecondsOf(ticks));
  const int64_t offset = localOffsetAt(guess);
  const int64_t shifted = static_cast<int64_t>(ticks) - offset * kTicksPerSecond;
  *fileTime = krn::fileTimeFromTicks(shifted < 0 ? 0 : static_cast<uint64_t>(shifted));
  return TRUE;
}

LONG CompareFileTime(const FILETIME* a, const FILETIME* b) {
  if (!a || !b) return a == b ? 0 : a ? 1 : -1;
  const uint64_t x = krn::ticksOf(*a), y = krn::ticksOf(*b);
  return x < y ? -1 : x > y ? 1 : 0;
}
