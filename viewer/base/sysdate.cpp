// Dates: records from system times, comparison and arithmetic.
#include <ctime>

#include "viewer/base/sysutil.h"

bool sysDateFromSystemTime(const SYSTEMTIME* time, DateRecord* date) {
  if (!time || !date) return false;
  date->year = time->wYear;
  date->month = static_cast<uint8_t>(time->wMonth);
  date->day = static_cast<uint8_t>(time->wDay);
  date->hour = static_cast<uint8_t>(time->wHour);
  date->minute = static_cast<uint8_t>(time->wMinute);
  date->second = static_cast<uint8_t>(time->wSecond);
  date->weekday = static_cast<uint8_t>(time->wDayOfWeek + 1);
  date->milliseconds = time->wMilliseconds;
  return true;
}

int16_t sysCompareDates(const DateRecord* a, const DateRecord* b) {
  if (!a) return -1;
  if (!b) return 1;
  const long fieldsA[] = {a->year, a->month, a->day, a->hour, a->minute, a->second, a->milliseconds, a->weekday};
  const long fieldsB[] = {b->year, b->month, b->day, b->hour, b->minute, b->second, b->milliseconds, b->weekday};
  for (int i = 0; i < 8; ++i)
    if (fieldsA[i] != fieldsB[i]) return fieldsA[i] < fieldsB[i] ? -1 : 1;
  return 0;
}

void sysAddToDate(DateRecord* date, int32_t days, int32_t hours, int32_t minutes, int32_t seconds) {
  if (!date || (days < 1 && hours < 1 && minutes < 1 && seconds < 1)) return;
  std::tm t{};
  t.tm_year = date->year - 1900;
  t.tm_mon = date->month - 1;
  t.tm_mday = date->day;
  t.tm_hour = date->hour;
  t.tm_min = date->minute;
  t.tm_sec = date->second;
  t.tm_isdst = -1;
  const std::time_t start = std::mktime(&t);
  if (start == static_cast<std::time_t>(-1)) return;
  const std::time_t moved =
      start + ((static_cast<std::time_t>(days) * 24 + hours) * 60 + minutes) * 60 + seconds;
  std::tm out{};
  if (!localtime_r(&moved, &out)) return;
  date->year = static_cast<uint16_t>(out.tm_year + 1900);
  date->month = static_cast<uint8_t>(out.tm_mon + 1);
  date->day = static_cast<uint8_t>(out.tm_mday);
  date->hour = static_cast<uint8_t>(out.tm_hour);
  date->minute = static_cast<uint8_t>(out.tm_min);
  date->second = static_cast<uint8_t>(out.tm_sec);
  date->weekday = static_cast<uint8_t>(out.tm_wday + 1);
  date->milliseconds = 0;
}
