/*
 * Converts text one character at a time between UTF-16 and single bytes, so both forms have the
 * same number of units, and copies either form into fixed-size buffers. A 32-entry table covers
 * 0x80-0x9F: widening indexes it, narrowing searches it. Elsewhere in the byte range a byte and
 * its character have the same value. The string calls loop over the two character calls and no
 * state is kept between calls.
 */
#include "platform/win32/user/wm_text.h"

#include <algorithm>
#include <cstring>

namespace wm {
namespace {

// Code page 1252 at 0x80-0x9F; 0 marks the five unassigned positions.
constexpr char16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char16_t widenChar(unsigned char c) {
  // An unassigned byte keeps its own value, so 0x81 widens to U+0081 and narrows back to 0x81,
  // while 0x80 becomes U+20AC.
  if (c >= 0x80 && c < 0xA0) return kHigh1252[c - 0x80] ? kHigh1252[c - 0x80] : c;
  return c;
}

unsigned char narrowChar(char16_t c) {
  if (c < 0x80 || (c >= 0xA0 && c < 0x100)) return static_cast<unsigned char>(c);
  for (int i = 0; i < 32; ++i)
    if (kHigh1252[i] == c || (kHigh1252[i] == 0 && c == 0x80 + i)) return static_cast<unsigned char>(0x80 + i);
  return '?';
}

std::u16string widen(const char* text, size_t length) {
  std::u16string out(length, u'\0');
  for (size_t i = 0; i < length; ++i) out[i] = widenChar(static_cast<unsigned char>(text[i]));
  return out;
}

std::u16string widen(const char* text) { return text ? widen(text, std::strlen(text)) : std::u16string(); }

std::string narrow(const std::u16string& text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = static_cast<char>(narrowChar(text[i]));
  return out;
}

bool equalNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

template <class S, class C>
static int copyOutImpl(const S& text, C* buffer, int size) {
  if (!buffer || size <= 0) return 0;
  // One unit is kept back for the terminator: with size 4, "Hello" copies 3 units, puts 0 at index
  // 3 and answers 3.
  size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::copy_n(text.data(), n, buffer);
  buffer[n] = 0;
  return static_cast<int>(n);
}

int copyOut(const std::u16string& text, LPWSTR buffer, int size) { return copyOutImpl(text, buffer, size); }
int copyOut(const std::string& text, LPSTR buffer, int size) { return copyOutImpl(text, buffer, size); }

}  // namespace wm
