#include "platform/orvik/time_utils.h"

#include <chrono>
#include <cstdio>
#include <string>

namespace {

CXString ascii(const char* s) { return CXString(s); }

bool validDate(int y, int m, int d) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1) return false;
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return d <= days[m - 1] + (m == 2 && leap ? 1 : 0);
}

// "yyyy-mm-dd" with '-', '/' or '.'; the count of characters used, 0 if none.
size_t parseDate(const std::string& s, int& y, int& m, int& d) {
  char sep1, sep2;
  int used = 0;
  if (std::sscanf(s.c_str(), "%4d%c%2d%c%2d%n", &y, &sep1, &m, &sep2, &d, &used) != 5) return 0;
  if (sep1 != sep2 || (sep1 != '-' && sep1 != '/' && sep1 != '.') || !validDate(y, m, d)) return 0;
  return static_cast<size_t>(used);
}

// "hh:mm" or "hh:mm:ss"; the count of characters used, 0 if none.
size_t parseTime(const std::string& s, int& h, int& m, int& sec) {
  int used = 0;
  sec = 0;
  if (std::sscanf(s.c_str(), "%2d:%2d:%2d%n", &h, &m, &sec, &used) == 3 && used > 0) {
  } else if (used = 0, std::sscanf(s.c_str(), "%2d:%2d%n", &h, &m, &used) == 2 && used > 0) {
    sec = 0;
  } else {
    return 0;
  }
  if (h < 0 || h > 23 || m < 0 || m > 59 || sec < 0 || sec > 59) return 0;
  return static_cast<size_t>(used);
}

std::string trimmed(const CXString& text) {
  std::string s = text.get8Bit();
  size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
  return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

bool toTime(const std::string& s, bool universal, DWORD* out) {
  int y, mo, d, h = 0, mi = 0, sec = 0;
  size_t at = parseDate(s, y, mo, d);
  if (!at || !out) return false;
  std::string rest = s.substr(at);
  bool zulu = false;
  if (!rest.empty()) {
    if (rest[0] != ' ' && rest[0] != 'T') return false;
    size_t used = parseTime(rest.substr(1), h, mi, sec);
    if (!used) return false;
    rest = rest.substr(1 + used);
    if (rest == "Z") zulu = true;
    else if (!rest.empty()) return false;
  }
  struct tm t = {};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  t.tm_sec = sec;
  t.tm_isdst = -1;
  time_t v = universal || zulu ? timegm(&t) : mktime(&t);
  if (v < 0 || v > static_cast<time_t>(0xFFFFFFFFu)) return false;
  *out = static_cast<DWORD>(v);
  return true;
}

CXString format(DWORD time, bool universal, const char* pattern) {
  time_t t = time;
  struct tm parts;
  if (!(universal ? gmtime_r(&t, &parts) : localtime_r(&t, &parts))) return CXString();
  char buf[64];
  std::strftime(buf, sizeof buf, pattern, &parts);
  return ascii(buf);
}

}  // namespace

DWORD oiuCurrentTime() { return static_cast<DWORD>(::time(nullptr)); }

double oiuCurrentPreciseTime() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void oiuNoDaylightSavingTimeCorrection() {}

bool oiuTimeToTM(DWORD time, struct tm* out) {
  time_t t = time;
  return out && localtime_r(&t, out) != nullptr;
}

DWORD oiuTMToTime(const struct tm* local) {
  if (!local) return 0;
  struct tm copy = *local;
  copy.tm_isdst = -1;
  time_t v = mktime(&copy);
  return v < 0 ? 0 : static_cast<DWORD>(v);
}

CXString oiuTimeToStr(DWORD time) { return format(time, false, "%Y-%m-%d %H:%M:%S"); }
CXString oiuTimeToDateStr(DWORD time) { return format(time, false, "%Y-%m-%d"); }
CXString oiuTimeToTimeStr(DWORD time) { return format(time, false, "%H:%M:%S"); }
CXString oiuTimeToUniversalTimeStr(DWORD time) { return format(time, true, "%Y-%m-%d %H:%M:%SZ"); }

bool oiuStrToTime(const CXString& text, DWORD* time) { return toTime(trimmed(text), false, time); }
bool oiuUniversalTimeStrToTime(const CXString& text, DWORD* time) { return toTime(trimmed(text), true, time); }

LONG uiuMakeDateOnly(long year, long month, long day) {
  if (!validDate(static_cast<int>(year), static_cast<int>(month), static_cast<int>(day))) return 0;
  return static_cast<LONG>(year * 10000 + month * 100 + day);
}

CXString oiuDateOnlyToStr(LONG dateOnly) { return uiuDateOnlyToUniversalStr(dateOnly); }

CXString uiuDateOnlyToUniversalStr(LONG dateOnly) {
  int y = dateOnly / 10000, m = dateOnly / 100 % 100, d = dateOnly % 100;
  if (!validDate(y, m, d)) return CXString();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return ascii(buf);
}

CXString oiuTimeOnlyToStr(LONG timeOnly) { return uiuTimeOnlyToUniversalStr(timeOnly); }

CXString uiuTimeOnlyToUniversalStr(LONG timeOnly) {
  if (timeOnly < 0 || timeOnly >= 86400) return CXString();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", timeOnly / 3600, timeOnly / 60 % 60, timeOnly % 60);
  return ascii(buf);
}

bool oiuStrToDateOnly(const CXString& text, LONG* dateOnly) {
  std::string s = trimmed(text);
  int y, m, d;
  if (!dateOnly || parseDate(s, y, m, d) != s.size() || s.empty()) return false;
  *dateOnly = uiuMakeDateOnly(y, m, d);
  return true;
}

bool oiuStrToTimeOnly(const CXString& text, LONG* timeOnly) {
  std::string s = trimmed(text);
  int h, m, sec;
  if (!timeOnly || s.empty() || parseTime(s, h, m, sec) != s.size()) return false;
  *timeOnly = h * 3600 + m * 60 + sec;
  return true;
}
