#pragma once
// Time of the framework.
//
//   time        unsigned 32-bit seconds since 1970-01-01 00:00 UTC
//   precise     double seconds since the same moment
//   date only   a 32-bit number yyyymmdd (20240229), no time zone
//   time only   seconds since midnight, 0..86399
//
// Texts: dates "yyyy-mm-dd", times "hh:mm:ss", both local; the universal forms
// are the same in UTC with a "Z" after the time. The readers accept what the
// writers give, also without seconds ("hh:mm"), and '/' or '.' between the
// parts of a date.

#include <ctime>

#include "platform/orvik/xstring.h"

DWORD oiuCurrentTime();
double oiuCurrentPreciseTime();
// Kept for the callers that switch it off; local time follows the system's
// rules, daylight saving included.
void oiuNoDaylightSavingTimeCorrection();

// Local calendar time; false when the value cannot be broken down.
bool oiuTimeToTM(DWORD time, struct tm* out);
DWORD oiuTMToTime(const struct tm* local);

CXString oiuTimeToStr(DWORD time);      // "yyyy-mm-dd hh:mm:ss"
CXString oiuTimeToDateStr(DWORD time);  // "yyyy-mm-dd"
CXString oiuTimeToTimeStr(DWORD time);  // "hh:mm:ss"
CXString oiuTimeToUniversalTimeStr(DWORD time);  // "yyyy-mm-dd hh:mm:ssZ"
// Parses a local date with an optional time (or the universal form); false for
// anything else.
bool oiuStrToTime(const CXString& text, DWORD* time);
bool oiuUniversalTimeStrToTime(const CXString& text, DWORD* time);

LONG uiuMakeDateOnly(long year, long month, long day);
CXString oiuDateOnlyToStr(LONG dateOnly);
CXString oiuTimeOnlyToStr(LONG timeOnly);
bool oiuStrToDateOnly(const CXString& text, LONG* dateOnly);
bool oiuStrToTimeOnly(const CXString& text, LONG* timeOnly);
CXString uiuDateOnlyToUniversalStr(LONG dateOnly);  // "yyyy-mm-dd"
CXString uiuTimeOnlyToUniversalStr(LONG timeOnly);  // "hh:mm:ss"
