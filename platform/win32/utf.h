#pragma once
// UTF-8 and UTF-16, the one place that encodes and decodes them; every layer
// above (code pages, the clipboard, the drawing readers, the viewer's text)
// uses these. Text from files and other processes may be malformed, and it is
// read by the Unicode rules in one way everywhere: overlong forms, encoded
// surrogates, values past U+10FFFF and bytes that cannot start a sequence are
// invalid, each maximal invalid part (a lead byte and the continuation bytes
// that may follow it, or one lone byte) reads as one U+FFFD, and an unpaired
// surrogate reads as U+FFFD.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// What decoding one character found.
enum class UtfStep {
  kChar,       // a character
  kInvalid,    // a maximal invalid part (or a lone surrogate)
  kTruncated,  // a valid start of a sequence that the input ends inside
};

struct UtfDecoded {
  UtfStep step;
  char32_t c;   // the character; U+FFFD unless the step is kChar
  size_t used;  // the bytes or units it took: at least 1
};

// One character of UTF-8 at in[0..n), n > 0.
inline UtfDecoded utfDecodeUtf8(const unsigned char* in, size_t n) {
  const unsigned char b0 = in[0];
  if (b0 < 0x80) return {UtfStep::kChar, b0, 1};
  // The length of the sequence and the range its second byte must lie in.
  size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  char32_t value = 0;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    need = 1, value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    need = 2, value = b0 & 0x0F;
    if (b0 == 0xE0) lo = 0xA0;  // shorter forms are overlong
    if (b0 == 0xED) hi = 0x9F;  // surrogates
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    need = 3, value = b0 & 0x07;
    if (b0 == 0xF0) lo = 0x90;  // overlong
    if (b0 == 0xF4) hi = 0x8F;  // past U+10FFFF
  } else {
    return {UtfStep::kInvalid, 0xFFFD, 1};
  }
  size_t k = 1;
  for (; k <= need; ++k) {
    if (k >= n) return {UtfStep::kTruncated, 0xFFFD, k};
    const unsigned char b = in[k];
    if (b < lo || b > hi) return {UtfStep::kInvalid, 0xFFFD, k};
    value = value << 6 | (b & 0x3F);
    lo = 0x80, hi = 0xBF;
  }
  return {UtfStep::kChar, value, k};
}

// One character of UTF-16 at in[0..n), n > 0: a unit or a surrogate pair.
inline UtfDecoded utfDecodeUtf16(const char16_t* in, size_t n) {
  const char32_t c = in[0];
  if (c < 0xD800 || c >= 0xE000) return {UtfStep::kChar, c, 1};
  if (c < 0xDC00 && n > 1 && in[1] >= 0xDC00 && in[1] < 0xE000)
    return {UtfStep::kChar, 0x10000 + ((c - 0xD800) << 10) + (in[1] - 0xDC00), 2};
  return {UtfStep::kInvalid, 0xFFFD, 1};
}

// The bytes or units of `c` (a character, not a surrogate) into out; their
// number.
inline size_t utfEncodeUtf8(char32_t c, char out[4]) {
  if (c < 0x80) {
    out[0] = static_cast<char>(c);
    return 1;
  }
  if (c < 0x800) {
    out[0] = static_cast<char>(0xC0 | (c >> 6));
    out[1] = static_cast<char>(0x80 | (c & 0x3F));
    return 2;
  }
  if (c < 0x10000) {
    out[0] = static_cast<char>(0xE0 | (c >> 12));
    out[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out[2] = static_cast<char>(0x80 | (c & 0x3F));
    return 3;
  }
  out[0] = static_cast<char>(0xF0 | (c >> 18));
  out[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
  out[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
  out[3] = static_cast<char>(0x80 | (c & 0x3F));
  return 4;
}

inline size_t utfEncodeUtf16(char32_t c, char16_t out[2]) {
  if (c < 0x10000) {
    out[0] = static_cast<char16_t>(c);
    return 1;
  }
  c -= 0x10000;
  out[0] = static_cast<char16_t>(0xD800 | (c >> 10));
  out[1] = static_cast<char16_t>(0xDC00 | (c & 0x3FF));
  return 2;
}

inline void utfAppendUtf8(std::string& out, char32_t c) {
  char bytes[4];
  out.append(bytes, utfEncodeUtf8(c, bytes));
}

inline void utfAppendUtf16(std::u16string& out, char32_t c) {
  char16_t units[2];
  out.append(units, utfEncodeUtf16(c, units));
}

// Latin-1 (ISO 8859-1: each byte its own code point) as UTF-8.
inline std::string utfLatin1ToUtf8(std::string_view in) {
  std::string out;
  out.reserve(in.size());
  for (unsigned char c : in) utfAppendUtf8(out, c);
  return out;
}

// A sequence that the end cuts short reads as one U+FFFD.
inline std::u16string utfUtf8ToUtf16(std::string_view in) {
  std::u16string out;
  out.reserve(in.size());
  const auto* p = reinterpret_cast<const unsigned char*>(in.data());
  for (size_t i = 0; i < in.size();) {
    const UtfDecoded d = utfDecodeUtf8(p + i, in.size() - i);
    utfAppendUtf16(out, d.c);
    i += d.used;
  }
  return out;
}

// lossless, when given, becomes false if an unpaired surrogate was replaced.
inline std::string utfUtf16ToUtf8(std::u16string_view in, bool* lossless = nullptr) {
  std::string out;
  out.reserve(in.size());
  if (lossless) *lossless = true;
  for (size_t i = 0; i < in.size();) {
    const UtfDecoded d = utfDecodeUtf16(in.data() + i, in.size() - i);
    if (d.step != UtfStep::kChar && lossless) *lossless = false;
    utfAppendUtf8(out, d.c);
    i += d.used;
  }
  return out;
}
