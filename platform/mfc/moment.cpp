#include "platform/mfc/moment.h"

namespace {
thread_local struct tm tBuffer;

int part(const CTime& t, int tm::*field) {
  struct tm local;
  return t.GetLocalTm(&local) ? local.*field : 0;
}
}  // namespace

CTime::CTime(int year, int month, int day, int hour, int minute, int second) {
  struct tm t = {};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  m_time = mktime(&t);
}

CTime CTime::GetCurrentTime() { return CTime(time(nullptr)); }

struct tm* CTime::GetLocalTm(struct tm* out) const {
  struct tm* target = out ? out : &tBuffer;
  return localtime_r(&m_time, target);
}

struct tm* CTime::GetGmtTm(struct tm* out) const {
  struct tm* target = out ? out : &tBuffer;
  return gmtime_r(&m_time, target);
}

int CTime::GetYear() const { return part(*this, &tm::tm_year) + 1900; }
int CTime::GetMonth() const { return part(*this, &tm::tm_mon) + 1; }
int CTime::GetDay() const { return part(*this, &tm::tm_mday); }
int CTime::GetHour() const { return part(*this, &tm::tm_hour); }
int CTime::GetMinute() const { return part(*this, &tm::tm_min); }
int CTime::GetSecond() const { return part(*this, &tm::tm_sec); }
int CTime::GetDayOfWeek() const { return part(*this, &tm::tm_wday) + 1; }
