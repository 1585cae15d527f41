#pragma once
// UTF-8 and UTF-16, the one place that encodes and decodes them. Text from files
// and other processes may be malformed: invalid UTF-8 becomes U+FFFD (a lead byte
// with the continuation bytes that belong to it), and so does an unpaired
// surrogate, unless the caller asks to be told.

#include <cstdint>
#include <string>
#include <string_view>

inline void utfAppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

inline void utfAppendUtf16(std::u16string& out, char32_t c) {
  if (c >= 0x10000) {
    c -= 0x10000;
    out += static_cast<char16_t>(0xD800 | (c >> 10));
    out += static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  } else {
    out += static_cast<char16_t>(c);
  }
}

inline std::u16string utfUtf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  size_t i = 0;
  while (i < in.size()) {
    const auto b = static_cast<unsigned char>(in[i]);
    if (b < 0x80) {
      out += static_cast<char16_t>(b);
      ++i;
      continue;
    }
    const int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 && b < 0xF0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
    if (extra < 0) {
      out += u'\uFFFD';
      ++i;
      continue;
    }
    char32_t c = b & (0x3F >> extra);
    size_t j = 1;
    for (; j <= static_cast<size_t>(extra) && i + j < in.size(); ++j) {
      const auto t = static_cast<unsigned char>(in[i + j]);
      if ((t & 0xC0) != 0x80) break;
      c = (c << 6) | (t & 0x3F);
    }
    constexpr char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    if (j <= static_cast<size_t>(extra) || c < minimum[extra] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) {
      out += u'\uFFFD';
      i += j;  // the lead byte and the continuation bytes that belonged to it
      continue;
    }
    utfAppendUtf16(out, c);
    i += extra + 1;
  }
  return out;
}

// lossless, when given, becomes false if an unpaired surrogate was replaced.
inline std::string utfUtf16ToUtf8(std::u16string_view in, bool* lossless = nullptr) {
  std::string out;
  out.reserve(in.size());
  if (lossless) *lossless = true;
  for (size_t i = 0; i < in.size(); ++i) {
    char32_t c = in[i];
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
      if (lossless) *lossless = false;
    }
    utfAppendUtf8(out, c);
  }
  return out;
}
