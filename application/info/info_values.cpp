/*
 * Turns the text typed into a field into a typed value, or into the number of the message that
 * says why it was refused. parseFieldText trims the text, picks a parser by type and subtype and
 * checks the range; its non-zero result can be passed to refusedValueMessage, which builds the
 * wording around the field name and the text.
 */
#include "application/info/info_values.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "application/base/start_state.h"
#include "application/catalog/field_format.h"
#include "platform/orvik/time_utils.h"

namespace {

std::string trimmedUTF8(const CXString& text) {
  std::string s = text.getUTF8();
  const size_t first = s.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = s.find_last_not_of(" \t\r\n");
  return s.substr(first, last - first + 1);
}

// A whole number, all of the text; the value may lie outside 32 bits.
bool parseWhole(const std::string& s, long long* out) {
  if (s.empty()) return false;
  size_t i = s[0] == '-' || s[0] == '+' ? 1 : 0;
  if (i == s.size()) return false;
  // Checking the characters first means strtoll consumes the whole text, so `end` needs no test;
  // "12 3" fails here.
  for (size_t k = i; k < s.size(); ++k)
    if (s[k] < '0' || s[k] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  // A number too long even for 64 bits is still a number: it is reported as the nearest limit, so
  // that parseFieldText calls it too large and not malformed.
  if (errno == ERANGE) {
    *out = s[0] == '-' ? std::numeric_limits<long long>::min() : std::numeric_limits<long long>::max();
    return true;
  }
  *out = v;
  return true;
}

// A byte count as the views show it: a number, optionally with a unit of
// 1024 steps ("12", "1.5 KB", "3 MB", "2 bytes").
bool parseByteCount(const std::string& s, double* bytes) {
  const char* p = s.c_str();
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(p, &end);
  // strtod also reads words such as "inf" and "nan", which the finite test refuses. A leading sign
  // is refused even before a zero.
  if (end == p || errno == ERANGE || !std::isfinite(v) || v < 0 || p[0] == '+' || p[0] == '-') return false;
  std::string unit(end);
  const size_t first = unit.find_first_not_of(' ');
  unit = first == std::string::npos ? std::string() : unit.substr(first);
  for (char& c : unit) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  static const char* const kUnits[] = {"", "B", "BYTE", "BYTES", "KB", "MB", "GB", "TB"};
  static const double kScales[] = {1, 1, 1, 1, 1024.0, 1024.0 * 1024, 1024.0 * 1024 * 1024, 1024.0 * 1024 * 1024 * 1024};
  // The two tables run in parallel, so a new unit needs an entry at the same place in both. "1.5
  // kb" is raised to capitals, matches KB and gives 1536; an unknown unit fails.
  for (size_t u = 0; u < std::size(kUnits); ++u)
    if (unit == kUnits[u]) {
      *bytes = std::round(v * kScales[u]);
      return true;
    }
  return false;
}

}  // namespace

// Returns 0 on success. The work is done on a local value, so `out` keeps its old content when the
// text is refused.
long parseFieldText(long valueType, long subtype, const CXString& text, InfoFieldValue* out) {
  InfoFieldValue value;
  const std::string s = trimmedUTF8(text);
  // Blank text is a valid empty value for these types. The range test depends on the type
  // constants from kValueInteger to kValueDate being consecutive.
  if (s.empty() && valueType >= kValueInteger && valueType <= kValueDate) {
    value.empty = true;
    *out = value;
    return 0;
  }
  switch (valueType) {
    case kValueInteger:
      if (subtype == kIntegerByteCount) {
        double bytes = 0;
        if (!parseByteCount(s, &bytes)) return kMsgNoWholeNumber;
        // The field keeps a signed 32-bit count.
        if (bytes > static_cast<double>(std::numeric_limits<LONG>::max())) return kMsgByteCountTooLarge;
        // The cast comes after the limit test: "2 GB" is 2147483648, one more than a signed 32-bit
        // count holds, and has been refused by then.
        value.integer = static_cast<LONG>(bytes);
      } else if (subtype == kIntegerDateOnly) {
        if (!oiuStrToDateOnly(CXString::fromUTF8(s), &value.integer)) return kMsgNoDateOnly;
      } else if (subtype == kIntegerTimeOnly) {
        if (!oiuStrToTimeOnly(CXString::fromUTF8(s), &value.integer)) return kMsgNoTimeOnly;
      } else {
        long long v = 0;
        if (!parseWhole(s, &v)) return kMsgNoWholeNumber;
        // The comparison is made in 64 bits, before narrowing, so 3000000000 is refused instead of
        // wrapping to a negative number.
        if (v > std::numeric_limits<LONG>::max() || v < std::numeric_limits<LONG>::min()) return kMsgNumberTooLarge;
        value.integer = static_cast<LONG>(v);
      }
      break;
    case kValueReal: {
      const char* p = s.c_str();
      char* end = nullptr;
      errno = 0;
      value.real = std::strtod(p, &end);
      // The number must fill the text, so "3.5x" is refused; one too large for a double becomes
      // infinite and is refused too.
      if (end == p || *end || !std::isfinite(value.real)) return kMsgNoNumber;
      break;
    }
    case kValueDate:
      if (!oiuStrToTime(CXString::fromUTF8(s), &value.date)) return kMsgNoDate;
      break;
    default:
      break;
  }
  *out = value;
  return 0;
}

CXString infoText(long number, const char* fallback) {
  CXString text;
  // The fallback keeps a message readable when the string resource cannot be loaded.
  if (!text.loadRsrc(getStringsResourceName(), number, 0)) text = CXString::fromUTF8(fallback);
  return text;
}

CXString refusedValueMessage(long message, const CXString& fieldName, const CXString& text) {
  // A pattern must take two strings, the field name first and the refused text second.
  const CXString pattern = infoText(message, "%s: %s");
  CXString out;
  out.Format(pattern, fieldName, text);
  return out;
}
