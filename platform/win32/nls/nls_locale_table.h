#pragma once
// The locales this system knows, with what GetLocaleInfoA, GetDateFormatA and
// GetTimeFormatA answer for them. Texts are UTF-8.

#include <string_view>

#include "platform/win32/types.h"

namespace nls {

struct LocaleData {
  LCID lcid;
  const char* iso639;       // "en"
  const char* iso3166;      // "US"
  const char* abbrevLang;   // "ENU"
  const char* englishLanguage;
  const char* englishCountry;
  const char* nativeLanguage;
  const char* nativeCountry;
  int countryCode;  // the telephone code
  UINT ansiPage, oemPage;
  bool metric;
  const char* decimal;
  const char* thousand;
  const char* list;
  const char* dateSeparator;
  const char* shortDate;
  const char* longDate;
  const char* timeFormat;
  const char* am;
  const char* pm;
  const char* months[12];
  const char* genitiveMonths[12];  // null entries: same as `months`
  const char* abbrevMonths[12];
  const char* days[7];  // Sunday first, as SYSTEMTIME counts them
  const char* abbrevDays[7];
};

// The user's locale: LC_ALL, else LANG ("ll_CC.codeset@modifier"); C, POSIX and
// unknown languages are en-US, a known language with an unknown country its first locale.
const LocaleData& userLocale();
const LocaleData& systemLocale();
// A locale by identifier (the defaults resolved); null for one not known here.
const LocaleData* findLocale(LCID lcid);

}  // namespace nls
