/*
 * Converts between length-prefixed, zero-terminated and 16-bit texts, and between numbers and
 * their texts. The functions keep no state and work on the caller's buffers; those given a size
 * cut the result to it. Null input text counts as empty, or as no match in a list search.
 */
#include "platform/orvik/pascal_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

#include "platform/orvik/text_codec.h"
#include "platform/orvik/xstring.h"

void upsType2PStr(DWORD type, StringPtr out) {
  out[0] = 4;
  for (int i = 0; i < 4; ++i) out[1 + i] = static_cast<unsigned char>(type >> (24 - 8 * i));
}

void upsPStr2CStr(ConstStringPtr in, char* out, size_t size) {
  if (!out || size == 0) return;
  size_t n = in ? in[0] : 0;
  if (n > size - 1) n = size - 1;
  if (n) std::memcpy(out, in + 1, n);
  out[n] = 0;
}

void upsCStr2PStr(const char* in, StringPtr out, size_t size) {
  if (!out || size == 0) return;
  size_t n = in ? std::strlen(in) : 0;
  if (n > 255) n = 255;
  // The count byte takes one place, so a buffer of 5 holds at most 4 characters.
  if (n > size - 1) n = size - 1;
  out[0] = static_cast<unsigned char>(n);
  if (n) std::memcpy(out + 1, in, n);
}

void upsChar2PStr(char c, StringPtr out) {
  out[0] = 1;
  out[1] = static_cast<unsigned char>(c);
}

void upsDouble2PStr(double value, long decimals, StringPtr out, size_t size) {
  std::string s = CXString::floatToString(value, static_cast<int>(decimals)).get8Bit();
  upsCStr2PStr(s.c_str(), out, size);
}

double ups2Double(ConstStringPtr text) {
  if (!text) return 0.0;
  std::string s(reinterpret_cast<const char*>(text + 1), text[0]);
  // Each comma becomes a point, so "2,5" gives 2.5, but "1,234.5" becomes "1.234.5" and reads as
  // 1.234.
  for (char& c : s)
    if (c == ',') c = '.';
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  // `end` still at the start means no number was found. Infinities, overflow included, and NaN
  // give 0.0 too.
  return end == s.c_str() || !std::isfinite(v) ? 0.0 : v;
}

bool upsInList(ConstStringPtr text, const char* list) {
  if (!text || !list) return false;
  std::string wanted(reinterpret_cast<const char*>(text + 1), text[0]);
  std::string all(list);
  size_t start = 0;
  // `<=` lets an empty last entry be looked at; after the last one `start` is size + 1 and the
  // loop ends.
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    if (end == std::string::npos) end = all.size();
    std::string entry = all.substr(start, end - start);
    // Lengths are compared first, or an entry would also match a longer text that begins with it.
    if (entry.size() == wanted.size() && strncasecmp(entry.c_str(), wanted.c_str(), entry.size()) == 0) return true;
    start = end + 1;
  }
  return false;
}

size_t uStringToIsoString(const WCHAR* text, char* out, size_t size) {
  if (!out || size == 0) return 0;
  size_t n = 0;
  // `n + 1 < size` keeps one place for the closing zero.
  for (; text && text[n] && n + 1 < size; ++n) out[n] = static_cast<char>(text[n] <= 0xFF ? text[n] : '?');
  out[n] = 0;
  return n;
}

size_t oiuIStrToCStr(const WCHAR* text, size_t count, char* out, size_t size) {
  if (!out || size == 0) return 0;
  // Goes by the count and does not stop at a zero unit. The conversion is to code page 1252, not
  // to Latin-1 as above.
  std::string s = ucpUTF16To1252(std::u16string_view(text ? text : u"", text ? count : 0));
  size_t n = s.size() < size - 1 ? s.size() : size - 1;
  std::memcpy(out, s.data(), n);
  out[n] = 0;
  return n;
}
