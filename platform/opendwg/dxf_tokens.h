#pragma once
// Group code / value pairs of a DXF file, ASCII or binary (one- and two-byte
// group codes). The tokenizer works over bytes in memory and never reads
// past them; string values point into those bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

enum class DxfKind : uint8_t { String, Real, Integer, Binary };

// The kind of a group code's value.
DxfKind dxfKindOf(int code);
// The bytes of an integer value of the code in a binary file (1, 2, 4 or 8).
int dxfBinaryIntegerWidth(int code);

struct DxfToken {
  int code = 0;
  DxfKind kind = DxfKind::String;
  bool bad = false;         // the value does not parse as its kind
  std::string_view text;    // strings; binary chunks (hex digits in ASCII files)
  double real = 0;
  int64_t integer = 0;
};

class DxfTokenizer {
 public:
  DxfTokenizer(const uint8_t* data, size_t size);

  bool binary() const { return binary_; }
  // The next pair; false at the end of the bytes or when the structure is
  // lost (a group code that is no number, or a value cut off by the end).
  bool next(DxfToken& token);
  // True when the last failure of next() was a broken pair, not the end.
  bool broken() const { return broken_; }
  // True when the last line read ran to the end of the bytes without its
  // line end (ASCII files): a value that may have been cut.
  bool endedMidLine() const { return endedMidLine_; }
  size_t offset() const { return at_; }
  size_t size() const { return size_; }

 private:
  bool nextAscii(DxfToken& token);
  bool nextBinary(DxfToken& token);
  bool line(std::string_view& out);

  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
  bool binary_ = false;
  bool wideCodes_ = false;  // two-byte group codes (R13 on)
  bool broken_ = false;
  bool endedMidLine_ = false;
};

// Binary chunk bytes of a token: raw in binary files, hex digits in ASCII
// files. Appends to out; false when the hex digits are malformed.
template <class Bytes>
bool dxfAppendBinary(const DxfToken& token, bool binaryFile, Bytes& out) {
  if (binaryFile) {
    out.insert(out.end(), token.text.begin(), token.text.end());
    return true;
  }
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  std::string_view hex = token.text;
  while (!hex.empty() && (hex.back() == ' ' || hex.back() == '\t')) hex.remove_suffix(1);
  if (hex.size() % 2) return false;
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = nibble(hex[i]), lo = nibble(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return true;
}

constexpr std::string_view kDxfBinarySentinel{"AutoCAD Binary DXF\r\n\x1a\0", 22};
