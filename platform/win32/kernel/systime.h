#pragma once
// Time: sleeping, the tick count, the wall clock as SYSTEMTIME and FILETIME, and
// their conversions. FILETIME counts 100-ns ticks since 1601-01-01 UTC. Local
// time follows the TZ rules of the C library.

#include "platform/win32/types.h"

void Sleep(DWORD milliseconds);
// Milliseconds since the system started; wraps after 49.7 days.
DWORD GetTickCount();
ULONGLONG GetTickCount64();

void GetLocalTime(SYSTEMTIME* time);
void GetSystemTime(SYSTEMTIME* time);
void GetSystemTimeAsFileTime(FILETIME* time);

// FALSE with ERROR_INVALID_PARAMETER for a field out of range (SYSTEMTIME) or a
// time past the year 30827 (FILETIME). wDayOfWeek is ignored on input.
BOOL SystemTimeToFileTime(const SYSTEMTIME* systemTime, FILETIME* fileTime);
BOOL FileTimeToSystemTime(const FILETIME* fileTime, SYSTEMTIME* systemTime);
// Between UTC and local time, with the offset in force at that moment.
BOOL FileTimeToLocalFileTime(const FILETIME* fileTime, FILETIME* localFileTime);
BOOL LocalFileTimeToFileTime(const FILETIME* localFileTime, FILETIME* fileTime);
// -1, 0 or 1 (a null time sorts first).
LONG CompareFileTime(const FILETIME* a, const FILETIME* b);
