#pragma once
// Code pages and locale.
//
// Code pages: 1252 (the ANSI code page, CP_ACP), 437 (the OEM code page,
// CP_OEMCP), 1251, 1253, 1255, 1256, the double-byte pages 932, 936 and 949,
// and UTF-8 (CP_UTF8). The conversions follow the Windows rules: an input length
// of -1 converts up to and including the terminator; an output size of 0 asks
// for the size needed; a buffer that is too small is filled with the whole
// characters that fit and the call answers 0 with ERROR_INSUFFICIENT_BUFFER;
// MB_ERR_INVALID_CHARS (WC_ERR_INVALID_CHARS for UTF-8) turns undecodable input
// into ERROR_NO_UNICODE_TRANSLATION; an unknown page is ERROR_INVALID_PARAMETER.
// Undecodable bytes read as '?' (U+30FB in 932), or U+FFFD in UTF-8; as in
// Windows' tables, the unassigned bytes 0x80-0x9F of the 125x pages read as the
// C1 control characters (1252: 0x81, 0x8D, 0x8F, 0x90, 0x9D).
// Characters a page lacks are written as their best fit (a Latin letter without
// its marks, full-width ASCII as ASCII) unless WC_NO_BEST_FIT_CHARS is set, and
// otherwise as the default character.
//
// Locale: the user's locale comes from LC_ALL or LANG ("de_DE.UTF-8"; "C" and
// "POSIX" are en-US), read on every call; the system locale is en-US, matching
// the fixed ANSI code page. Texts are returned in the locale's ANSI code page
// (LOCALE_USE_CP_ACP: in CP_ACP).

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

// Code page numbers with a meaning of their own.
constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x01;
constexpr DWORD MB_COMPOSITE = 0x02;
constexpr DWORD MB_USEGLYPHCHARS = 0x04;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;

constexpr DWORD WC_DISCARDNS = 0x0010;
constexpr DWORD WC_SEPCHARS = 0x0020;
constexpr DWORD WC_DEFAULTCHAR = 0x0040;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x0080;
constexpr DWORD WC_COMPOSITECHECK = 0x0200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x0400;

constexpr UINT MAX_LEADBYTES = 12;
constexpr UINT MAX_DEFAULTCHAR = 2;

struct CPINFO {
  UINT MaxCharSize;
  BYTE DefaultChar[MAX_DEFAULTCHAR];
  BYTE LeadByte[MAX_LEADBYTES];  // pairs of first and last lead byte, ended by 0, 0
};
using LPCPINFO = CPINFO*;

UINT GetACP();     // 1252
UINT GetOEMCP();   // 437
BOOL IsValidCodePage(UINT codePage);
BOOL GetCPInfo(UINT codePage, LPCPINFO info);

// Returns the number of UTF-16 units written (or needed when `wideSize` is 0), 0 on failure.
int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR bytes, int byteCount, LPWSTR wide, int wideSize);
// Returns the number of bytes written (or needed when `byteSize` is 0), 0 on failure.
// `defaultChar` (one or two bytes) replaces the page's '?'; `usedDefaultChar`
// tells whether any character had to be replaced. Both must be null for UTF-8.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR wide, int wideCount, LPSTR bytes, int byteSize,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar);

// Whether `byte` starts a double-byte character in the code page (932:
// 0x81-0x9F and 0xE0-0xFC; 936 and 949: 0x81-0xFE); FALSE for other pages.
BOOL IsDBCSLeadByteEx(UINT codePage, BYTE byte);
BOOL IsDBCSLeadByte(BYTE byte);  // in CP_ACP

// Locale identifiers.
constexpr LCID LOCALE_NEUTRAL = 0x0000;
constexpr LCID LOCALE_INVARIANT = 0x007F;
constexpr LCID LOCALE_USER_DEFAULT = 0x0400;
constexpr LCID LOCALE_SYSTEM_DEFAULT = 0x0800;
constexpr WORD SORT_DEFAULT = 0;
constexpr WORD LANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_NEUTRAL = 0x00;
constexpr WORD SUBLANG_DEFAULT = 0x01;
constexpr LANGID MAKELANGID(WORD primary, WORD sub) { return static_cast<LANGID>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(LANGID id) { return static_cast<WORD>(id & 0x3FF); }
constexpr WORD SUBLANGID(LANGID id) { return static_cast<WORD>(id >> 10); }
constexpr LCID MAKELCID(LANGID lang, WORD sort) { return (static_cast<LCID>(sort) << 16) | lang; }
constexpr LANGID LANGIDFROMLCID(LCID lcid) { return static_cast<LANGID>(lcid & 0xFFFF); }

LCID GetUserDefaultLCID();
LCID GetSystemDefaultLCID();
LCID GetThreadLocale();
LANGID GetUserDefaultLangID();
LANGID GetSystemDefaultLangID();
// The keyboard layout of a thread (0: the calling one): its low word is the
// language of the user's locale.
HKL GetKeyboardLayout(DWORD threadId);

// Kinds of locale information, and flags that can be or'ed into them.
using LCTYPE = DWORD;
constexpr LCTYPE LOCALE_NOUSEROVERRIDE = 0x80000000;
constexpr LCTYPE LOCALE_USE_CP_ACP = 0x40000000;
constexpr LCTYPE LOCALE_RETURN_NUMBER = 0x20000000;  // numeric kinds only: a DWORD in the buffer

constexpr LCTYPE LOCALE_ILANGUAGE = 0x0001;
constexpr LCTYPE LOCALE_SLANGUAGE = 0x0002;
constexpr LCTYPE LOCALE_SABBREVLANGNAME = 0x0003;
constexpr LCTYPE LOCALE_SNATIVELANGNAME = 0x0004;
constexpr LCTYPE LOCALE_ICOUNTRY = 0x0005;
constexpr LCTYPE LOCALE_SCOUNTRY = 0x0006;
constexpr LCTYPE LOCALE_SNATIVECTRYNAME = 0x0008;
constexpr LCTYPE LOCALE_IDEFAULTCODEPAGE = 0x000B;
constexpr LCTYPE LOCALE_SLIST = 0x000C;
constexpr LCTYPE LOCALE_IMEASURE = 0x000D;
constexpr LCTYPE LOCALE_SDECIMAL = 0x000E;
constexpr LCTYPE LOCALE_STHOUSAND = 0x000F;
constexpr LCTYPE LOCALE_SGROUPING = 0x0010;
constexpr LCTYPE LOCALE_SDATE = 0x001D;
constexpr LCTYPE LOCALE_STIME = 0x001E;
constexpr LCTYPE LOCALE_SSHORTDATE = 0x001F;
constexpr LCTYPE LOCALE_SLONGDATE = 0x0020;
constexpr LCTYPE LOCALE_S1159 = 0x0028;
constexpr LCTYPE LOCALE_S2359 = 0x0029;
// Day names run from Monday (SDAYNAME1) to Sunday (SDAYNAME7).
constexpr LCTYPE LOCALE_SDAYNAME1 = 0x002A;
constexpr LCTYPE LOCALE_SDAYNAME2 = 0x002B;
constexpr LCTYPE LOCALE_SDAYNAME3 = 0x002C;
constexpr LCTYPE LOCALE_SDAYNAME4 = 0x002D;
constexpr LCTYPE LOCALE_SDAYNAME5 = 0x002E;
constexpr LCTYPE LOCALE_SDAYNAME6 = 0x002F;
constexpr LCTYPE LOCALE_SDAYNAME7 = 0x0030;
constexpr LCTYPE LOCALE_SABBREVDAYNAME1 = 0x0031;
constexpr LCTYPE LOCALE_SABBREVDAYNAME2 = 0x0032;
constexpr LCTYPE LOCALE_SABBREVDAYNAME3 = 0x0033;
constexpr LCTYPE LOCALE_SABBREVDAYNAME4 = 0x0034;
constexpr LCTYPE LOCALE_SABBREVDAYNAME5 = 0x0035;
constexpr LCTYPE LOCALE_SABBREVDAYNAME6 = 0x0036;
constexpr LCTYPE LOCALE_SABBREVDAYNAME7 = 0x0037;
constexpr LCTYPE LOCALE_SMONTHNAME1 = 0x0038;
constexpr LCTYPE LOCALE_SMONTHNAME2 = 0x0039;
constexpr LCTYPE LOCALE_SMONTHNAME3 = 0x003A;
constexpr LCTYPE LOCALE_SMONTHNAME4 = 0x003B;
constexpr LCTYPE LOCALE_SMONTHNAME5 = 0x003C;
constexpr LCTYPE LOCALE_SMONTHNAME6 = 0x003D;
constexpr LCTYPE LOCALE_SMONTHNAME7 = 0x003E;
constexpr LCTYPE LOCALE_SMONTHNAME8 = 0x003F;
constexpr LCTYPE LOCALE_SMONTHNAME9 = 0x0040;
constexpr LCTYPE LOCALE_SMONTHNAME10 = 0x0041;
constexpr LCTYPE LOCALE_SMONTHNAME11 = 0x0042;
constexpr LCTYPE LOCALE_SMONTHNAME12 = 0x0043;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME1 = 0x0044;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME2 = 0x0045;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME3 = 0x0046;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME4 = 0x0047;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME5 = 0x0048;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME6 = 0x0049;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME7 = 0x004A;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME8 = 0x004B;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME9 = 0x004C;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME10 = 0x004D;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME11 = 0x004E;
constexpr LCTYPE LOCALE_SABBREVMONTHNAME12 = 0x004F;
constexpr LCTYPE LOCALE_SISO639LANGNAME = 0x0059;
constexpr LCTYPE LOCALE_SISO3166CTRYNAME = 0x005A;
constexpr LCTYPE LOCALE_SNAME = 0x005C;
constexpr LCTYPE LOCALE_SENGLANGUAGE = 0x1001;
constexpr LCTYPE LOCALE_SENGCOUNTRY = 0x1002;
constexpr LCTYPE LOCALE_STIMEFORMAT = 0x1003;
constexpr LCTYPE LOCALE_IDEFAULTANSICODEPAGE = 0x1004;

// Returns the number of characters written with the terminator (or needed when
// `size` is 0); 0 with ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_PARAMETER (an
// unknown locale) or ERROR_INVALID_FLAGS (an unknown kind).
int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size);

constexpr DWORD DATE_SHORTDATE = 0x01;
constexpr DWORD DATE_LONGDATE = 0x02;
constexpr DWORD TIME_NOMINUTESORSECONDS = 0x01;
constexpr DWORD TIME_NOSECONDS = 0x02;
constexpr DWORD TIME_NOTIMEMARKER = 0x04;
constexpr DWORD TIME_FORCE24HOURFORMAT = 0x08;

// A date (null: today, local time) by a format picture (d dd ddd dddd, M MM MMM
// MMMM, y yy yyyy, gg, 'quoted text') or by the locale's short or long date.
int GetDateFormatA(LCID locale, DWORD flags, const SYSTEMTIME* date, LPCSTR format, LPSTR out, int size);
// A time (null: now) by a format picture (h hh H HH m mm s ss t tt) or the
// locale's time format.
int GetTimeFormatA(LCID locale, DWORD flags, const SYSTEMTIME* time, LPCSTR format, LPSTR out, int size);
