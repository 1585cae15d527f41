#include "viewer/base/strings16.h"

#include <clocale>
#include <cstdio>
#include <cwctype>
#include <locale.h>

#include "viewer/base/lineends.h"
#include "viewer/base/number_core.h"
#include "viewer/base/string_scan.h"

namespace {

// Case mapping by the Unicode tables of the C runtime, independent of the
// process locale.
locale_t caseLocale() {
  static locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
  }();
  return loc;
}

char16_t lower(char16_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? static_cast<char16_t>(c + 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const wint_t m = towlower_l(c, caseLocale());
  return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

char16_t upper(char16_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? static_cast<char16_t>(c - 32) : c;
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const wint_t m = towupper_l(c, caseLocale());
  return m <= 0xFFFF ? static_cast<char16_t>(m) : c;
}

char16_t same(char16_t c) { return c; }

template <class Map>
int16_t compareWith(const char16_t* a, const char16_t* b, long n, Map map) {
  for (long i = 0; i < n; ++i) {
    if (!a[i]) return b[i] ? -1 : 0;
    if (!b[i]) return 1;
    const char16_t ca = map(a[i]), cb = map(b[i]);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return 0;
}

constexpr long kWhole = 0x7FFFFFFF;

bool isBlank(char16_t c) { return c == ' ' || c == '\t'; }

}  // namespace

void wstrCopy(const char16_t* source, char16_t* destination) {
  while ((*destination++ = *source++)) {}
}

void wstrCopyMax(const char16_t* source, char16_t* destination, size_t n) {
  size_t i = 0;
  for (; i < n && source[i]; ++i) destination[i] = source[i];
  destination[i] = 0;
}

void wstrAppendChar(char16_t character, char16_t* string) {
  const size_t n = wstrLength(string);
  string[n] = character;
  string[n + 1] = 0;
}

void wstrAppend(const char16_t* source, char16_t* destination) {
  wstrCopy(source, destination + wstrLength(destination));
}

void wstrAppendMax(const char16_t* source, char16_t* destination, size_t n) {
  if (n == 0) return;
  size_t end = 0;
  while (end < n && destination[end]) ++end;
  if (end >= n) return;
  for (; end < n - 1 && *source; ++end) destination[end] = *source++;
  destination[end] = 0;
}

size_t wstrLength(const char16_t* string) {
  if (!string) return 0;
  size_t n = 0;
  while (string[n]) ++n;
  return n;
}

int16_t wstrCompare(const char16_t* a, const char16_t* b) { return compareWith(a, b, kWhole, same); }
int16_t wstrCompareN(const char16_t* a, const char16_t* b, long n) { return n < 1 ? 0 : compareWith(a, b, n, same); }
int16_t wstrCompareNoCase(const char16_t* a, const char16_t* b) { return compareWith(a, b, kWhole, lower); }
int16_t wstrCompareNoCaseN(const char16_t* a, const char16_t* b, long n) {
  return n < 1 ? 0 : compareWith(a, b, n, lower);
}

const char16_t* wstrFind(const char16_t* text, const char16_t* pattern) { return strscan::find(text, pattern, same); }
const char16_t* wstrFindNoCase(const char16_t* text, const char16_t* pattern) {
  return strscan::find(text, pattern, lower);
}

const char16_t* wstrFindChar(char16_t character, const char16_t* string) { return strscan::findChar(character, string); }

void wstrSkipPastChar(const char16_t** cursor, char16_t character) { strscan::skipPastChar(cursor, character); }

int wstrNextToken(const char16_t** cursor, char16_t* buffer, char16_t delimiter) {
  return strscan::nextToken(cursor, buffer, delimiter);
}

void wstrUpper(char16_t* string) {
  for (; *string; ++string) *string = upper(*string);
}

char16_t wstrCharToLower(char16_t character) { return lower(character); }
char16_t wstrCharToUpper(char16_t character) { return upper(character); }

const char16_t* wstrSkipBlanks(const char16_t* string) {
  if (!string) return nullptr;
  while (isBlank(*string)) ++string;
  return *string ? string : nullptr;
}

void wstrTrimRight(char16_t* string) {
  size_t n = wstrLength(string);
  while (n > 0 && isBlank(string[n - 1])) --n;
  string[n] = 0;
}

void wstrTrimTrailingZeros(char16_t* string) { numtext::trimTrailingZeros(string); }

void wstrSkipNumber(const char16_t** cursor) {
  const char16_t* p = *cursor;
  const char16_t sep = static_cast<unsigned char>(strGetDecimalSeparator());
  if (*p == '-' || *p == '+') ++p;
  bool sawSep = false;
  for (;; ++p) {
    if (*p >= '0' && *p <= '9') continue;
    if (*p == sep && !sawSep) {
      sawSep = true;
      continue;
    }
    break;
  }
  *cursor = p;
}

int wstrAppendLong(int32_t value, char16_t* string, bool leadingBlank) {
  return numtext::appendLong(value, string, leadingBlank);
}

void wstrAppendReal(double value, char16_t* string, bool leadingBlank, int decimals) {
  numtext::appendReal(value, string, leadingBlank, decimals, 1e60);
}

int wstrToLong(const char16_t* string, int32_t* out) { return numtext::toLong(string, out); }
int wstrToReal(const char16_t* string, double* out) {
  return numtext::toReal(string, out, false, strGetDecimalSeparator());
}

void wstrLocalizeSeparators(char16_t* string) {
  const char16_t sep = static_cast<unsigned char>(strGetDecimalSeparator());
  for (; *string; ++string)
    if (*string == ',' || *string == '.') *string = sep;
}

void wstrAppendLineEnd(char16_t* string) {
  if (const char* end = strGetLineEnd()) {
    char16_t* p = string + wstrLength(string);
    while (*end) *p++ = static_cast<char16_t>(*end++);
    *p = 0;
  }
}

size_t wstrCountLineEnds(const char16_t* string) {
  size_t n = 0;
  bool sawCR = false;
  for (; *string; ++string) {
    if (*string == '\r') {
      ++n;
      sawCR = true;
    } else if (*string == '\n' && !sawCR) {
      ++n;
    }
  }
  return n;
}

void wstrNormalizeLineEnds(char16_t* string) {
  char16_t* out = string;
  bool sawCR = false;
  for (const char16_t* in = string; *in; ++in) {
    if (*in == '\r') {
      sawCR = true;
      *out++ = '\r';
      if (in[1] == '\n') ++in;
    } else if (*in == '\n') {
      if (!sawCR) *out++ = '\r';
    } else {
      *out++ = *in;
    }
  }
  *out = 0;
}

void wstrFromAscii(const char* source, char16_t* destination) {
  while ((*destination++ = static_cast<unsigned char>(*source++))) {}
}

// ---- formatting ----

namespace {

struct Sink {
  char16_t* out;
  size_t capacity;  // characters, terminator included
  size_t n = 0;
  void put(char16_t c) {
    if (n + 1 < capacity) out[n++] = c;
  }
  void putNarrow(const char* s, int len) {
    for (int i = 0; i < len; ++i) put(static_cast<unsigned char>(s[i]));
  }
};

}  // namespace

int wstrFormatV(char16_t* destination, size_t capacity, const char16_t* format, va_list args) {
  if (!destination || capacity == 0) return 0;
  Sink sink{destination, capacity};
  for (const char16_t* f = format; *f; ++f) {
    if (*f != '%') {
      sink.put(*f);
      continue;
    }
    // Collect the conversion into a narrow conversion for the C runtime.
    char conversion[32] = "%";
    size_t len = 1;
    ++f;
    while (*f && len < 20 && (*f == '-' || *f == '+' || *f == ' ' || *f == '#' || *f == '0')) conversion[len++] = static_cast<char>(*f++);
    int width = -1, precision = -1;
    bool leftAlign = false;
    for (size_t i = 1; i < len; ++i) leftAlign |= conversion[i] == '-';
    if (*f == '*') {
      width = va_arg(args, int);
      ++f;
    } else {
      while (*f >= '0' && *f <= '9') width = (width < 0 ? 0 : width * 10) + (*f++ - '0');
    }
    if (*f == '.') {
      ++f;
      precision = 0;
      if (*f == '*') {
        precision = va_arg(args, int);
        ++f;
      } else {
        while (*f >= '0' && *f <= '9') precision = precision * 10 + (*f++ - '0');
      }
    }
    if (width > 4096) width = 4096;
    if (precision > 4096) precision = 4096;
    int longs = 0;
    bool shortArg = false;
    while (*f == 'l' || *f == 'h' || *f == 'z') {
      if (*f == 'l') ++longs;
      if (*f == 'h') shortArg = true;
      if (*f == 'z') longs = 3;
      ++f;
    }
    const char16_t conv = *f;
    if (!conv) break;
    char text[512];
    int written = 0;
    auto finishConversion = [&](const char* lengthMod, char c) {
      if (width >= 0) len += static_cast<size_t>(std::snprintf(conversion + len, sizeof conversion - len, "%d", width));
      if (precision >= 0) len += static_cast<size_t>(std::snprintf(conversion + len, sizeof conversion - len, ".%d", precision));
      for (; *lengthMod; ++lengthMod) conversion[len++] = *lengthMod;
      conversion[len++] = c;
      conversion[len] = 0;
    };
    switch (conv) {
      case 'd': case 'i': {
        finishConversion("ll", 'd');
        long long v = longs >= 3 ? static_cast<long long>(va_arg(args, ptrdiff_t))
                      : longs == 2 ? va_arg(args, long long)
                      : longs == 1 ? va_arg(args, long) : va_arg(args, int);
        if (shortArg) v = static_cast<short>(v);
        written = std::snprintf(text, sizeof text, conversion, v);
        break;
      }
      case 'u': case 'x': case 'X': case 'o': {
        finishConversion("ll", static_cast<char>(conv));
        unsigned long long v = longs >= 3 ? va_arg(args, size_t)
                               : longs == 2 ? va_arg(args, unsigned long long)
                               : longs == 1 ? va_arg(args, unsigned long) : va_arg(args, unsigned);
        if (shortArg) v = static_cast<unsigned short>(v);
        written = std::snprintf(text, sizeof text, conversion, v);
        break;
      }
      case 'f': case 'F': case 'e': case 'E': case 'g': case 'G': {
        finishConversion("", static_cast<char>(conv));
        written = std::snprintf(text, sizeof text, conversion, va_arg(args, double));
        break;
      }
      case 'c': case 's': case 'S': {
        char16_t one[2] = {0, 0};
        const char16_t* wide = nullptr;
        const char* narrow = nullptr;
        if (conv == 'c') {
          one[0] = static_cast<char16_t>(va_arg(args, int));
          wide = one;
        } else if (conv == 's' && !shortArg) {
          wide = va_arg(args, const char16_t*);
          if (!wide) narrow = "(null)";
        } else {
          narrow = va_arg(args, const char*);
          if (!narrow) narrow = "(null)";
        }
        size_t n = 0;
        if (wide) n = wstrLength(wide);
        else while (narrow[n]) ++n;
        if (conv != 'c' && precision >= 0 && n > static_cast<size_t>(precision)) n = static_cast<size_t>(precision);
        const size_t pad = width > 0 && static_cast<size_t>(width) > n ? static_cast<size_t>(width) - n : 0;
        if (!leftAlign) for (size_t i = 0; i < pad; ++i) sink.put(' ');
        for (size_t i = 0; i < n; ++i) sink.put(wide ? wide[i] : static_cast<unsigned char>(narrow[i]));
        if (leftAlign) for (size_t i = 0; i < pad; ++i) sink.put(' ');
        continue;
      }
      case '%':
        sink.put('%');
        continue;
      default:
        sink.put('%');
        sink.put(conv);
        continue;
    }
    if (written > 0) sink.putNarrow(text, written < static_cast<int>(sizeof text) ? written : static_cast<int>(sizeof text) - 1);
  }
  destination[sink.n] = 0;
  return static_cast<int>(sink.n);
}

int wstrFormat(char16_t* destination, size_t capacity, const char16_t* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = wstrFormatV(destination, capacity, format, args);
  va_end(args);
  return n;
}
