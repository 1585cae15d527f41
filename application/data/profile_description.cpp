/*
 * Turns the raw bytes of one profile tag into a single text. The byte entry point wraps the block
 * in a reader that borrows it, and the reader entry point then branches on the tag's four-byte
 * signature. Counts and offsets found in the data are compared with what the reader holds before a
 * buffer is sized from them. The caller's text is assigned only at the very end, so a failure
 * leaves it as it was.
 */
#include "application/data/profile_description.h"

#include <vector>

#include "application/data/data_loading.h"

namespace {

constexpr uint32_t kTypeDesc = 0x64657363;  // 'desc'
constexpr uint32_t kTypeMluc = 0x6D6C7563;  // 'mluc'

// Whether `count` more bytes lie within the data after the reader's position.
bool within(CBaseDL& reader, uint64_t count) {
  uint64_t size = 0;
  reader.getSize(&size);
  const uint64_t at = reader.getPosition();
  // Testing the position first keeps the subtraction from wrapping below zero, and no sum is
  // formed that could overflow.
  return at <= size && count <= size - at;
}

// Big-endian 16-bit units to text, without a leading byte-order mark.
CXString unitsText(const std::vector<uint8_t>& bytes, size_t units) {
  std::u16string text;
  text.reserve(units);
  for (size_t i = 0; i < units; ++i) text.push_back(char16_t(bytes[2 * i] << 8 | bytes[2 * i + 1]));
  const size_t end = text.find(u'\0');
  if (end != std::u16string::npos) text.resize(end);
  if (!text.empty() && (text[0] == 0xFEFF || text[0] == 0xFFFE)) text.erase(0, 1);
  return CXString(text.c_str());
}

}  // namespace

long readProfileTextTag(CBaseDL& reader, CXString& out) {
  const uint64_t start = reader.getPosition();
  uint32_t type = 0;
  if (!reader.readUInt32(&type, 1)) return 0;
  CXString text;
  if (type == kTypeDesc) {
    uint32_t n = 0;
    if (!reader.skip(4) || !reader.readUInt32(&n, 1)) return 0;
    if (n > 0) {
      if (!within(reader, n)) return 0;
      // The extra zero byte ends the text even when the tag's own count leaves out the terminator.
      std::vector<char> ascii(size_t(n) + 1, 0);
      if (!reader.read(ascii.data(), n)) return 0;
      const auto* b = reinterpret_cast<const uint8_t*>(ascii.data());
      if (n > 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) text.setFromUTF8(ascii.data() + 3);
      else text.setChars(ascii.data());
    }
    uint32_t m = 0;
    // The Unicode part may be missing altogether in short tags.
    if (reader.skip(4) && reader.readUInt32(&m, 1) && m > 0) {
      if (!within(reader, uint64_t(m) * 2)) return 0;
      std::vector<uint8_t> units(size_t(m) * 2 + 2, 0);
      if (!reader.read(units.data(), uint64_t(m) * 2)) return 0;
      const CXString unicode = unitsText(units, m);
      if (!unicode.isEmpty()) text = unicode;
    }
  } else if (type == kTypeMluc) {
    uint32_t records = 0, recordSize = 0, length = 0, offset = 0;
    uint16_t language = 0, country = 0;
    if (!reader.skip(4) || !reader.readUInt32(&records, 1) || !reader.readUInt32(&recordSize, 1) ||
        !reader.readUInt16(&language, 1) || !reader.readUInt16(&country, 1) || !reader.readUInt32(&length, 1) ||
        !reader.readUInt32(&offset, 1))
      return 0;
    const uint64_t here = reader.getPosition();
    uint64_t size = 0;
    reader.getSize(&size);
    // The offset counts from the tag's first byte, not from the record: start 100 and offset 28
    // give byte 128.
    if (start + offset > size || length > size - (start + offset)) return 0;
    const size_t units = length / 2;
    // An odd length still fits: length 5 gives 2 units and a 6-byte buffer, and the fifth byte is
    // ignored.
    std::vector<uint8_t> bytes(units * 2 + 2, 0);
    if (reader.seek(start + offset) && reader.read(bytes.data(), length)) text = unitsText(bytes, units);
    if (!reader.seek(here)) return 0;
  } else {
    return 0;
  }
  if (text.isEmpty()) return 0;
  out = text;
  return 1;
}

long readProfileDescription(const void* bytes, uint32_t count, CXString& out) {
  if (!bytes || count == 0) return 0;
  CBaseDL reader;
  // The 0 leaves the block with the caller, so closing the reader does not free it.
  reader.openFromMemory(const_cast<void*>(bytes), count, 0);
  reader.seek(0);
  const long result = readProfileTextTag(reader, out);
  reader.close();
  return result;
}
