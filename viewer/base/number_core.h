#pragma once
// The number-text rules shared by the 8-bit and the 16-bit string families.
// Internal to the base library.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "viewer/base/lineends.h"

namespace numtext {

inline constexpr double kPowersOfTen[13] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12};

template <class C>
size_t length(const C* s) {
  size_t n = 0;
  while (s[n]) ++n;
  return n;
}

template <class C>
bool isBlank(C c) { return c == ' ' || c == '\t'; }

template <class C>
bool isDigit(C c) { return c >= '0' && c <= '9'; }

// Appends the digits of a value; answers the number of characters appended.
template <class C>
int appendLong(int32_t value, C* string, bool leadingBlank) {
  C* p = string + length(string);
  C* start = p;
  if (leadingBlank) *p++ = ' ';
  int64_t v = value;
  if (v < 0) {
    *p++ = '-';
    v = -v;
  }
  char digits[12];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *p++ = static_cast<C>(digits[--n]);
  *p = 0;
  return static_cast<int>(p - start);
}

template <class C>
void trimTrailingZeros(C* string) {
  const C sep = static_cast<C>(static_cast<unsigned char>(strGetDecimalSeparator()));
  size_t n = length(string);
  bool hasSep = false;
  for (size_t i = 0; i < n; ++i) hasSep |= string[i] == sep;
  if (!hasSep) return;
  while (n > 0 && string[n - 1] == '0') --n;
  if (n > 0 && string[n - 1] == sep) --n;
  string[n] = 0;
}

// Appends a real value rounded half away from zero to |decimals| places;
// negative decimals keep trailing zeros. `exponentFrom` selects the exponent
// form for huge values (0 = never).
template <class C>
void appendReal(double value, C* string, bool leadingBlank, int decimals, double exponentFrom) {
  int d = decimals < 0 ? -decimals : decimals;
  if (d > 15) d = 15;
  const double scale = d <= 12 ? kPowersOfTen[d] : kPowersOfTen[12] * kPowersOfTen[d - 12];
  const bool negative = value < 0;
  const double magnitude = negative ? -value : value;
  double whole = magnitude;
  int64_t fraction = 0;
  if (magnitude < 2147483647.0) {
    whole = static_cast<double>(static_cast<int64_t>(magnitude));
    fraction = static_cast<int64_t>((magnitude - whole) * scale + 0.5);
    if (fraction >= static_cast<int64_t>(scale)) {  // the fraction rounded up to a whole one
      whole += 1;
      fraction -= static_cast<int64_t>(scale);
    }
  }
  const bool roundedNegative = negative && (whole != 0 || fraction != 0);
  C* start = string + length(string);
  C* p = start;
  if (leadingBlank) *p++ = ' ';
  if (roundedNegative) *p++ = '-';
  *p = 0;
  C* number = p;
  const C sep = static_cast<C>(static_cast<unsigned char>(strGetDecimalSeparator()));
  if (whole < 2147483647.0) {
    appendLong(static_cast<int32_t>(whole), p, false);
    if (d > 0) {
      p += length(p);
      *p++ = sep;
      for (int i = d - 1; i >= 0; --i) {
        p[i] = static_cast<C>('0' + fraction % 10);
        fraction /= 10;
      }
      p[d] = 0;
    }
  } else {
    char text[400];
    const bool exponentForm = exponentFrom > 0 && magnitude >= exponentFrom;
    std::snprintf(text, sizeof text, exponentForm ? "%.*e" : "%.*f", d, magnitude);
    size_t i = 0;
    for (; text[i]; ++i) p[i] = (text[i] == ',' || text[i] == '.') ? sep : static_cast<C>(text[i]);
    p[i] = 0;
    if (exponentForm) {
      // Trailing zeros belong to the mantissa only: 3.00e+70 becomes 3e+70.
      size_t e = 0;
      while (p[e] && p[e] != 'e') ++e;
      C exponent[16];
      size_t k = 0;
      for (; p[e + k] && k + 1 < 16; ++k) exponent[k] = p[e + k];
      exponent[k] = 0;
      p[e] = 0;
      if (decimals >= 0) trimTrailingZeros(number);
      C* tail = number + length(number);
      for (size_t j = 0; j <= k; ++j) tail[j] = exponent[j];
      return;
    }
  }
  if (decimals >= 0) trimTrailingZeros(number);
}

// Skips blanks, a sign and leading zeros. Answers the position after them and
// whether any zero was skipped.
template <class C>
const C* skipLead(const C* s, bool& negative, bool& sawZero) {
  while (isBlank(*s)) ++s;
  negative = false;
  if (*s == '-' || *s == '+') negative = *s++ == '-';
  sawZero = false;
  while (*s == '0') {
    ++s;
    sawZero = true;
  }
  return s;
}

// Reads a 32-bit integer; values beyond the range are clamped to it.
template <class C>
int toLong(const C* s, int32_t* out, const C** end = nullptr) {
  *out = 0;
  if (end) *end = s;
  if (!s) return 0;
  bool negative, sawZero;
  s = skipLead(s, negative, sawZero);
  int64_t v = 0;
  bool any = sawZero;
  const int64_t limit = negative ? 2147483648LL : 2147483647LL;
  for (; isDigit(*s); ++s) {
    any = true;
    v = v * 10 + (*s - '0');
    if (v > limit) v = limit;
  }
  if (!any) return 0;
  if (end) *end = s;
  *out = static_cast<int32_t>(negative ? -v : v);
  return 1;
}

// `separator` is the decimal separator the text uses.
template <class C>
int toReal(const C* s, double* out, bool withExponent, char separator) {
  *out = 0;
  if (!s) return 0;
  bool negative, sawZero;
  s = skipLead(s, negative, sawZero);
  const C sep = static_cast<C>(static_cast<unsigned char>(separator));
  if (sawZero && !isDigit(*s) && *s != sep) return 1;
  uint64_t mantissa = 0;
  int counted = 0, scale = 0;
  bool afterSep = false, anyDigit = sawZero;
  for (;; ++s) {
    if (isDigit(*s)) {
      anyDigit = true;
      if (counted < 19) {
        mantissa = mantissa * 10 + static_cast<uint64_t>(*s - '0');
        if (mantissa) ++counted;  // zeros before the first digit carry no precision
        if (afterSep) ++scale;
      } else if (!afterSep) {
        --scale;  // whole-number digits past the precision still count as magnitude
      }
    } else if (*s == sep && !afterSep) {
      afterSep = true;
    } else {
      break;
    }
  }
  if (!anyDigit) return 0;
  if (withExponent && (*s == 'e' || *s == 'E' || *s == 'd' || *s == 'D')) {
    int32_t exponent = 0;
    if (toLong(s + 1, &exponent)) {
      if (exponent > 400) exponent = 400;
      if (exponent < -400) exponent = -400;
      scale -= exponent;
    }
  }
  double divisor = 1.0;
  if (scale >= 0 && scale <= 12) {
    divisor = kPowersOfTen[scale];
  } else if (scale > 12) {
    for (int i = 0; i < scale; ++i) divisor *= 10.0;
  } else if (scale >= -12) {
    divisor = 1.0 / kPowersOfTen[-scale];
  } else {
    for (int i = 0; i < -scale; ++i) divisor *= 0.1;
  }
  const double value = static_cast<double>(mantissa) / divisor;
  *out = negative ? -value : value;
  return 1;
}

}  // namespace numtext
