// GetLocaleInfoA, the locale identifiers and the keyboard layout.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/win32/nls/nls.h"
#include "platform/win32/nls/nls_locale_table.h"
#include "platform/win32/nls/nls_text_out.h"

using nls::LocaleData;

namespace {

// The answer for one kind: text, or a number (numbers are also returned as text).
struct Answer {
  // Stays true for each kind lookup handles; its default branch clears it, so an unknown kind can
  // be told from a kind whose text is empty.
  bool known = true;
  bool numeric = false;
  DWORD number = 0;
  std::string text;
};

// Keeps the raw value beside its text, so a caller can have either. With hex4 the text is padded
// to four hex digits: 0x409 gives "0409", without it "1033". Sixteen chars hold the ten digits of
// the largest DWORD.
Answer number(DWORD v, bool hex4 = false) {
  Answer a;
  a.numeric = true;
  a.number = v;
  char buf[16];
  std::snprintf(buf, sizeof buf, hex4 ? "%04x" : "%u", static_cast<unsigned>(v));
  a.text = buf;
  return a;
}

// A null entry reads as empty text, since a std::string may not be built from a null pointer.
Answer text(const char* s) {
  Answer a;
  a.text = s ? s : "";
  return a;
}

Answer lookup(const LocaleData& l, LCTYPE kind) {
  // The day kinds start on Monday, the table on Sunday, hence the shift by one: the first kind
  // takes (0 + 1) % 7 = 1, Monday, and the seventh (6 + 1) % 7 = 0, Sunday.
  if (kind >= LOCALE_SDAYNAME1 && kind < LOCALE_SDAYNAME1 + 7) return text(l.days[(kind - LOCALE_SDAYNAME1 + 1) % 7]);
  if (kind >= LOCALE_SABBREVDAYNAME1 && kind < LOCALE_SABBREVDAYNAME1 + 7)
    return text(l.abbrevDays[(kind - LOCALE_SABBREVDAYNAME1 + 1) % 7]);
  // Months start at January on both sides, so the offset is the index. These are the standalone
  // names; the genitive ones are not reachable from here.
  if (kind >= LOCALE_SMONTHNAME1 && kind < LOCALE_SMONTHNAME1 + 12) return text(l.months[kind - LOCALE_SMONTHNAME1]);
  if (kind >= LOCALE_SABBREVMONTHNAME1 && kind < LOCALE_SABBREVMONTHNAME1 + 12)
    return text(l.abbrevMonths[kind - LOCALE_SABBREVMONTHNAME1]);
  switch (kind) {
    case LOCALE_ILANGUAGE: return number(LANGIDFROMLCID(l.lcid), true);
    // The joined string is a temporary; text copies it into the Answer before it dies.
    case LOCALE_SLANGUAGE: return text((std::string(l.nativeLanguage) + " (" + l.nativeCountry + ")").c_str());
    case LOCALE_SENGLANGUAGE: return text(l.englishLanguage);
    case LOCALE_SABBREVLANGNAME: return text(l.abbrevLang);
    case LOCALE_SNATIVELANGNAME: return text(l.nativeLanguage);
    case LOCALE_ICOUNTRY: return number(static_cast<DWORD>(l.countryCode));
    case LOCALE_SCOUNTRY: return text(l.nativeCountry);
    case LOCALE_SENGCOUNTRY: return text(l.englishCountry);
    case LOCALE_SNATIVECTRYNAME: return text(l.nativeCountry);
    case LOCALE_IDEFAULTCODEPAGE: return number(l.oemPage);
    case LOCALE_IDEFAULTANSICODEPAGE: return number(l.ansiPage);
    case LOCALE_SLIST: return text(l.list);
    // The measure kind answers 0 for metric and 1 for U.S. units, the reverse of the flag.
    case LOCALE_IMEASURE: return number(l.metric ? 0 : 1);
    case LOCALE_SDECIMAL: return text(l.decimal);
    case LOCALE_STHOUSAND: return text(l.thousand);
    case LOCALE_SGROUPING: return text("3;0");
    case LOCALE_SDATE: return text(l.dateSeparator);
    case LOCALE_STIME: return text(":");
    case LOCALE_SSHORTDATE: return text(l.shortDate);
    case LOCALE_SLONGDATE: return text(l.longDate);
    case LOCALE_STIMEFORMAT: return text(l.timeFormat);
    case LOCALE_S1159: return text(l.am);
    case LOCALE_S2359: return text(l.pm);
    case LOCALE_SISO639LANGNAME: return text(l.iso639);
    case LOCALE_SISO3166CTRYNAME: return text(l.iso3166);
    case LOCALE_SNAME: return text((std::string(l.iso639) + "-" + l.iso3166).c_str());
    default: {
      Answer a;
      a.known = false;
      return a;
    }
  }
}

}  // namespace

int GetLocaleInfoA(LCID locale, LCTYPE type, LPSTR data, int size) {
  const LocaleData* l = nls::findLocale(locale);
  if (!l || size < 0 || (size > 0 && !data)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // The option bits must go before the lookup, because its ranges and cases compare bare kinds.
  const LCTYPE kind = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
  Answer a = lookup(*l, kind);
  // A text-only kind asked for as a number fails just as an unknown kind does.
  if (!a.known || ((type & LOCALE_RETURN_NUMBER) && !a.numeric)) {
    SetLastError(ERROR_INVALID_FLAGS);
    return 0;
  }
  if (type & LOCALE_RETURN_NUMBER) {
    // A DWORD in the buffer; sizes count characters, so it takes four.
    constexpr int kChars = sizeof(DWORD);
    if (size == 0) return kChars;
    if (size < kChars) {
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return 0;
    }
    // Copied by bytes, as the caller's char buffer need not be aligned for a DWORD; no terminator
    // follows.
    std::memcpy(data, &a.number, sizeof(DWORD));
    return kChars;
  }
  return nls::putText(a.text, (type & LOCALE_USE_CP_ACP) ? GetACP() : l->ansiPage, data, size);
}

LCID GetUserDefaultLCID() { return nls::userLocale().lcid; }
LCID GetSystemDefaultLCID() { return nls::systemLocale().lcid; }
LCID GetThreadLocale() { return GetUserDefaultLCID(); }
LANGID GetUserDefaultLangID() { return LANGIDFROMLCID(GetUserDefaultLCID()); }
LANGID GetSystemDefaultLangID() { return LANGIDFROMLCID(GetSystemDefaultLCID()); }

// The language goes into both halves of the handle: 0x0409 becomes 0x04090409. The thread argument
// has no influence.
HKL GetKeyboardLayout(DWORD) {
  const uintptr_t lang = GetUserDefaultLangID();
  return reinterpret_cast<HKL>(lang | lang << 16);
}
