#include "platform/orvik/text_codec.h"

#include <cstdint>

#include "platform/win32/utf.h"

namespace {

// Code page 1252 positions 0x80-0x9F; 0 marks the five unassigned ones.
constexpr char16_t k1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

std::u16string ucpUTF8ToUTF16(std::string_view in) { return utfUtf8ToUtf16(in); }

std::string ucpUTF16ToUTF8(std::u16string_view in) { return utfUtf16ToUtf8(in); }

std::u16string ucp1252ToUTF16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  for (char ch : in) {
    auto b = static_cast<unsigned char>(ch);
    char16_t u = b;
    if (b >= 0x80 && b < 0xA0) u = k1252High[b - 0x80] ? k1252High[b - 0x80] : b;
    out += u;
  }
  return out;
}

unsigned char ucpUnitTo1252(char16_t u) {
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return static_cast<unsigned char>(u);
  for (int k = 0; k < 32; ++k)
    if (k1252High[k] == u) return static_cast<unsigned char>(0x80 + k);
  // The unassigned positions round-trip as themselves.
  if (u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D) return static_cast<unsigned char>(u);
  return 0;
}

std::string ucpUTF16To1252(std::u16string_view in) {
  std::string out;
  out.reserve(in.size());
  for (char16_t u : in) {
    unsigned char b = ucpUnitTo1252(u);
    out += static_cast<char>(b || !u ? b : '?');
  }
  return out;
}
