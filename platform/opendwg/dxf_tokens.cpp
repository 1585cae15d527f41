/*
 * Splits a DXF buffer, text or binary, into group code and value tokens. The constructor picks the
 * format and leaves the read position at the first code. Each call to next then reads one code,
 * maps it to a kind, and decodes the value by that kind. Token text is a view into the input
 * buffer, so the buffer must outlive the tokens. A false return means either end of input or
 * malformed data, and broken_ tells the two apart.
 */
#include "platform/opendwg/dxf_tokens.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace {

bool within(int code, int low, int high) { return code >= low && code <= high; }

}  // namespace

// Used only for codes that dxfKindOf calls Integer, so the two tables must stay in step. A wrong
// width would misplace every later read. The fallback of 2 covers ranges such as 60 to 89 and 1060
// to 1070.
int dxfBinaryIntegerWidth(int code) {
  if (within(code, 290, 299)) return 1;
  if (within(code, 90, 99) || within(code, 420, 429) || within(code, 440, 459) || code == 1071) return 4;
  if (within(code, 160, 169)) return 8;
  return 2;
}

namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool parseInteger(std::string_view s, int64_t& out) {
  s = trim(s);
  // std::from_chars does not accept a leading plus sign.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole text must be consumed. For "1.0" the parse stops at the dot and returns false with
  // out already set to 1, so out counts only on success.
  return ec == std::errc() && end == s.data() + s.size();
}

bool parseReal(std::string_view s, double& out) {
  s = trim(s);
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  if (s.empty()) return false;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
  return ec == std::errc() && end == s.data() + s.size();
}

template <class T>
T little(const uint8_t* p) {
  T value;
  // Values can start at any byte offset, so copying avoids a misaligned read.
  std::memcpy(&value, p, sizeof value);
  return value;
}

}  // namespace

DxfKind dxfKindOf(int code) {
  if (within(code, 10, 59) || within(code, 110, 149) || within(code, 210, 239) || within(code, 460, 469) ||
      within(code, 1010, 1059))
    return DxfKind::Real;
  if (within(code, 60, 99) || within(code, 160, 179) || within(code, 270, 299) || within(code, 370, 389) ||
      within(code, 400, 409) || within(code, 420, 429) || within(code, 440, 459) || within(code, 1060, 1071))
    return DxfKind::Integer;
  if (within(code, 310, 319) || code == 1004) return DxfKind::Binary;
  return DxfKind::String;
}

DxfTokenizer::DxfTokenizer(const uint8_t* data, size_t size) : data_(data), size_(size) {
  const std::string_view head(reinterpret_cast<const char*>(data), size < 22 ? size : 22);
  if (head == kDxfBinarySentinel) {
    binary_ = true;
    // With one-byte codes, byte 22 is the zero code and byte 23 is already the "S" of SECTION, not
    // zero.
    at_ = 22;
    // "0 SECTION" opens every file: a zero high byte means two-byte codes.
    wideCodes_ = size > 23 && data[22] == 0 && data[23] == 0;
  } else if (size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF) {
    at_ = 3;  // a UTF-8 byte order mark
  }
}

bool DxfTokenizer::next(DxfToken& token) {
  // Cleared on each call, so the flag describes only the latest one.
  broken_ = false;
  return binary_ ? nextBinary(token) : nextAscii(token);
}

bool DxfTokenizer::line(std::string_view& out) {
  if (at_ >= size_) return false;
  const auto* start = data_ + at_;
  const auto* nl = static_cast<const uint8_t*>(std::memchr(start, '\n', size_ - at_));
  const size_t length = nl ? static_cast<size_t>(nl - start) : size_ - at_;
  at_ += length + (nl ? 1 : 0);
  endedMidLine_ = !nl;
  out = std::string_view(reinterpret_cast<const char*>(start), length);
  // Drops the carriage return of a CRLF ending.
  if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
  return true;
}

bool DxfTokenizer::nextAscii(DxfToken& token) {
  std::string_view codeLine, value;
  if (!line(codeLine)) return false;
  int64_t code = 0;
  if (!parseInteger(codeLine, code) || code < 0 || code > 1071) {
    broken_ = true;
    return false;
  }
  // A code without a value line is malformed, not a normal end.
  if (!line(value)) {
    broken_ = true;
    return false;
  }
  token = DxfToken{};
  token.code = static_cast<int>(code);
  token.kind = dxfKindOf(token.code);
  switch (token.kind) {
    case DxfKind::Real:
      token.bad = !parseReal(value, token.real);
      break;
    case DxfKind::Integer:
      token.bad = !parseInteger(value, token.integer);
      if (token.bad) {
        // Some writers put reals into integer groups ("1.0").
        double real = 0;
        // The bound stays below the int64_t limit of about 9.22e18, keeping the cast defined; NaN
        // and infinity fail it too. "1.0" becomes 1, while "1.5" stays bad.
        if (parseReal(value, real) && std::fabs(real) < 9.0e18 && real == std::trunc(real)) {
          token.integer = static_cast<int64_t>(real);
          token.bad = false;
        }
      }
      break;
    case DxfKind::String:
      // Only code 0 values are trimmed; other strings keep their spaces.
      token.text = token.code == 0 ? trim(value) : value;
      break;
    case DxfKind::Binary: {
      // The text stays as hex digits here, whereas nextBinary yields raw bytes.
      token.text = value;
      // Hex digits in pairs.
      const std::string_view hex = trim(value);
      token.bad = hex.size() % 2 != 0 || hex.find_first_not_of("0123456789ABCDEFabcdef") != std::string_view::npos;
      break;
    }
  }
  return true;
}

bool DxfTokenizer::nextBinary(DxfToken& token) {
  if (at_ >= size_) return false;
  auto left = [&] { return size_ - at_; };
  int code = 0;
  if (wideCodes_) {
    if (left() < 2) return broken_ = true, false;
    code = little<uint16_t>(data_ + at_);
    at_ += 2;
  } else {
    code = data_[at_++];
    // 255 is an escape for a two-byte code: FF 2F 04 reads as 0x042F, or 1071.
    if (code == 255) {
      if (left() < 2) return broken_ = true, false;
      code = little<uint16_t>(data_ + at_);
      at_ += 2;
    }
  }
  // The token is reset before its value is checked, so a false return can leave it partly filled.
  token = DxfToken{};
  token.code = code;
  token.kind = dxfKindOf(code);
  switch (token.kind) {
    case DxfKind::Real:
      if (left() < 8) return broken_ = true, false;
      token.real = little<double>(data_ + at_);
      at_ += 8;
      break;
    case DxfKind::Integer: {
      const int width = dxfBinaryIntegerWidth(code);
      if (left() < static_cast<size_t>(width)) return broken_ = true, false;
      const uint8_t* p = data_ + at_;
      // One-byte values are unsigned, wider ones signed: FF gives 255, but FF FF gives -1.
      token.integer = width == 1 ? p[0] : width == 2 ? little<int16_t>(p) : width == 4 ? little<int32_t>(p) : little<int64_t>(p);
      at_ += static_cast<size_t>(width);
      break;
    }
    case DxfKind::Binary: {
      if (left() < 1) return broken_ = true, false;
      // A single length byte limits a chunk to 255 bytes.
      const size_t n = data_[at_++];
      if (left() < n) return broken_ = true, false;
      token.text = std::string_view(reinterpret_cast<const char*>(data_ + at_), n);
      at_ += n;
      break;
    }
    case DxfKind::String: {
      const auto* start = data_ + at_;
      const auto* end = static_cast<const uint8_t*>(std::memchr(start, 0, left()));
      if (!end) return broken_ = true, false;
      token.text = std::string_view(reinterpret_cast<const char*>(start), static_cast<size_t>(end - start));
      // The extra 1 steps over the terminating zero, which is not part of the text.
      at_ += static_cast<size_t>(end - start) + 1;
      break;
    }
  }
  return true;
}
