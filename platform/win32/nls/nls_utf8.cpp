#include "platform/win32/nls/nls_utf8.h"

namespace nls {
namespace {

constexpr char16_t kReplacement = 0xFFFD;

bool isHigh(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLow(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

}  // namespace

Outcome utf8ToUtf16(const BYTE* in, size_t n, Sink<char16_t>& out, bool strict) {
  size_t i = 0;
  while (i < n) {
    const BYTE b0 = in[i];
    if (b0 < 0x80) {
      if (!out.put(b0)) return Outcome::kFull;
      ++i;
      continue;
    }
    // The length of the sequence and the range its second byte must lie in.
    size_t need = 0;
    BYTE lo = 0x80, hi = 0xBF;
    uint32_t value = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
      need = 1, value = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      need = 2, value = b0 & 0x0F;
      if (b0 == 0xE0) lo = 0xA0;
      if (b0 == 0xED) hi = 0x9F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      need = 3, value = b0 & 0x07;
      if (b0 == 0xF0) lo = 0x90;
      if (b0 == 0xF4) hi = 0x8F;
    }
    size_t k = 1;
    for (; need && k <= need && i + k < n; ++k) {
      const BYTE b = in[i + k];
      if (b < lo || b > hi) break;
      value = value << 6 | (b & 0x3F);
      lo = 0x80, hi = 0xBF;
    }
    if (need == 0 || k <= need) {
      if (strict) return Outcome::kInvalid;
      if (!out.put(kReplacement)) return Outcome::kFull;
      i += k;
      continue;
    }
    bool ok = value < 0x10000 ? out.put(static_cast<char16_t>(value))
                              : out.put(static_cast<char16_t>(0xD800 + ((value - 0x10000) >> 10)),
                                        static_cast<char16_t>(0xDC00 + ((value - 0x10000) & 0x3FF)));
    if (!ok) return Outcome::kFull;
    i += k;
  }
  return Outcome::kDone;
}

Outcome utf16ToUtf8(const char16_t* in, size_t n, Sink<char>& out, bool strict) {
  auto c8 = [](uint32_t v) { return static_cast<char>(v); };
  for (size_t i = 0; i < n; ++i) {
    uint32_t c = in[i];
    char group[4];
    size_t len;
    if (c < 0x80) {
      group[0] = c8(c), len = 1;
    } else if (c < 0x800) {
      group[0] = c8(0xC0 | c >> 6), group[1] = c8(0x80 | (c & 0x3F)), len = 2;
    } else if (isHigh(static_cast<char16_t>(c)) && i + 1 < n && isLow(in[i + 1])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[++i] - 0xDC00);
      group[0] = c8(0xF0 | c >> 18), group[1] = c8(0x80 | ((c >> 12) & 0x3F));
      group[2] = c8(0x80 | ((c >> 6) & 0x3F)), group[3] = c8(0x80 | (c & 0x3F)), len = 4;
    } else {
      if (isHigh(static_cast<char16_t>(c)) || isLow(static_cast<char16_t>(c))) {
        if (strict) return Outcome::kInvalid;
        c = kReplacement;
      }
      group[0] = c8(0xE0 | c >> 12), group[1] = c8(0x80 | ((c >> 6) & 0x3F)), group[2] = c8(0x80 | (c & 0x3F));
      len = 3;
    }
    if (!out.put(group, len)) return Outcome::kFull;
  }
  return Outcome::kDone;
}

}  // namespace nls
