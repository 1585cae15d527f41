#pragma once
// CTime: a moment in seconds since 1970 (UTC), broken into local or universal
// calendar time on demand.

#include <ctime>

#include "platform/win32/types.h"

class CTime {
 public:
  CTime() = default;
  explicit CTime(time_t t) : m_time(t) {}
  // Local calendar time; month 1-12.
  CTime(int year, int month, int day, int hour, int minute, int second);
  static CTime GetCurrentTime();

  time_t GetTime() const { return m_time; }
  // Fills *out (or an internal buffer when null) and returns it; null when the
  // time cannot be broken down.
  struct tm* GetLocalTm(struct tm* out = nullptr) const;
  struct tm* GetGmtTm(struct tm* out = nullptr) const;
  int GetYear() const;
  int GetMonth() const;
  int GetDay() const;
  int GetHour() const;
  int GetMinute() const;
  int GetSecond() const;
  int GetDayOfWeek() const;  // 1 = Sunday

  bool operator==(const CTime& o) const { return m_time == o.m_time; }
  bool operator<(const CTime& o) const { return m_time < o.m_time; }

 private:
  time_t m_time = 0;
};
