/*
 * Tests data against check-byte patterns, quadruple by quadruple, stopping at the first that
 * fails. MatchMediaTypeCheckBytes reads up to 256 leading bytes once, then walks the registry's
 * type and subtype keys and hands each pattern to checkBytesMatch with that prefix. Only ranges
 * reaching past the prefix go back to the stream. The stream's position is moved on the way and
 * not restored.
 */
#include "platform/media/media_check_bytes.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/registry/registry.h"

namespace media {
namespace {

// Bytes from hex digits, two a byte; false when the text is not exactly that.
bool hexBytes(std::string_view hex, std::vector<uint8_t>* out) {
  // Empty text passes and gives no bytes, which a quadruple with a count of 0 relies on.
  if (hex.size() % 2) return false;
  out->clear();
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < hex.size(); i += 2) {
    const int hi = digit(hex[i]), lo = digit(hex[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out->push_back(static_cast<uint8_t>(hi * 16 + lo));
  }
  return true;
}

// A decimal field: an optional sign and at least one digit, nothing after.
bool decimal(std::string_view text, long long* out) {
  // 20 characters hold the longest 64-bit value with its sign; a number out of range is caught
  // through errno, which must be cleared beforehand.
  if (text.empty() || text.size() > 20) return false;
  std::string s(text);
  char* end = nullptr;
  errno = 0;
  const long long v = std::strtoll(s.c_str(), &end, 10);
  if (errno || end != s.c_str() + s.size() || !std::isdigit(static_cast<unsigned char>(s.back()))) return false;
  *out = v;
  return true;
}

std::string_view trimmed(std::string_view f) {
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  while (!f.empty() && f.back() == ' ') f.remove_suffix(1);
  return f;
}

bool quadrupleMatches(IDataStream* stream, uint64_t size, const uint8_t* first, size_t firstCount,
                      std::string_view offText, std::string_view cbText, std::string_view maskText,
                      std::string_view valText) {
  long long offset = 0, cb = 0;
  if (!decimal(offText, &offset) || !decimal(cbText, &cb) || cb < 0) return false;
  // Checked before the subtraction below, so that signedSize - cb cannot go negative.
  if (static_cast<unsigned long long>(cb) > size) return false;
  const long long signedSize = static_cast<long long>(size);
  // With size 100, offset -10 and cb 4, pos is 90 and passes, as the last valid start is 96.
  // Offset -3 gives 97 and fails.
  const long long pos = offset < 0 ? signedSize + offset : offset;
  if (pos < 0 || pos > signedSize - cb) return false;
  std::vector<uint8_t> val, mask;
  // Requiring exactly two digits a byte also ties cb to the length of the text, before the data
  // buffer of cb bytes is allocated.
  if (valText.size() != static_cast<size_t>(cb) * 2 || !hexBytes(valText, &val)) return false;
  // Digits beyond cb bytes are cut off; a mask that is too short is dropped and every bit
  // compared.
  const bool masked = maskText.size() >= static_cast<size_t>(cb) * 2;
  if (masked && !hexBytes(maskText.substr(0, static_cast<size_t>(cb) * 2), &mask)) return false;
  std::vector<uint8_t> data(static_cast<size_t>(cb));
  if (cb == 0) return true;
  // The range must lie wholly in the prefix; one that straddles its end is read from the stream in
  // full.
  if (static_cast<unsigned long long>(pos + cb) <= firstCount) {
    std::memcpy(data.data(), first + pos, static_cast<size_t>(cb));
  } else {
    ULONGLONG done = 0;
    if (!stream || FAILED(stream->setPos(static_cast<ULONGLONG>(pos))) ||
        FAILED(stream->read(data.data(), static_cast<ULONGLONG>(cb), &done)) || done != static_cast<ULONGLONG>(cb))
      return false;
  }
  for (size_t i = 0; i < data.size(); ++i) {
    const uint8_t m = masked ? mask[i] : 0xFF;
    // Both sides are masked, so bits of val outside the mask do not matter: data 4D and val 4F
    // match under mask F0.
    if ((data[i] & m) != (val[i] & m)) return false;
  }
  return true;
}

}  // namespace

bool checkBytesMatch(IDataStream* stream, uint64_t size, const uint8_t* first, size_t firstCount, const char* string) {
  if (!string) return false;
  // The fields are views into `string`, so no text is copied. "0, 2, , 4D5A" gives four fields,
  // the empty mask among them: at offset 0 the bytes 4D 5A are wanted, unmasked.
  std::vector<std::string_view> fields;
  std::string_view rest(string);
  if (trimmed(rest).empty()) return true;
  for (;;) {
    const size_t comma = rest.find(',');
    fields.push_back(trimmed(rest.substr(0, comma)));
    if (comma == std::string_view::npos) break;
    rest.remove_prefix(comma + 1);
  }
  // A trailing comma adds an empty fifth field and so fails the whole string.
  if (fields.size() % 4) return false;
  for (size_t i = 0; i < fields.size(); i += 4)
    if (!quadrupleMatches(stream, size, first, firstCount, fields[i], fields[i + 1], fields[i + 2], fields[i + 3]))
      return false;
  return true;
}

bool MatchMediaTypeCheckBytes(IDataStream* stream) {
  if (!stream) return false;
  ULONGLONG size = 0, done = 0;
  if (FAILED(stream->getSize(&size)) || FAILED(stream->setPos(0))) return false;
  uint8_t first[256];
  // Data shorter than the buffer is read whole, and `want` then tells checkBytesMatch how much of
  // `first` is filled.
  const ULONGLONG want = size < sizeof first ? size : sizeof first;
  if (want && (FAILED(stream->read(first, want, &done)) || done != want)) return false;
  HKEY root = nullptr;
  if (RegOpenKeyExA(HKEY_CLASSES_ROOT, "Media Type", 0, KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE, &root) != ERROR_SUCCESS)
    return false;
  bool match = false;
  char majorName[256];
  // All three loops test `match`, so a hit leaves them through the RegCloseKey calls instead of
  // returning past them.
  for (DWORD i = 0; !match; ++i) {
    DWORD n = sizeof majorName;
    const LSTATUS r = RegEnumKeyExA(root, i, majorName, &n, nullptr, nullptr, nullptr, nullptr);
    if (r == ERROR_NO_MORE_ITEMS) break;
    if (r != ERROR_SUCCESS || majorName[0] != '{') continue;
    HKEY major = nullptr;
    if (RegOpenKeyExA(root, majorName, 0, KEY_READ, &major) != ERROR_SUCCESS) continue;
    char subName[256];
    for (DWORD j = 0; !match; ++j) {
      DWORD m = sizeof subName;
      const LSTATUS s = RegEnumKeyExA(major, j, subName, &m, nullptr, nullptr, nullptr, nullptr);
      if (s == ERROR_NO_MORE_ITEMS) break;
      if (s != ERROR_SUCCESS || subName[0] != '{') continue;
      HKEY sub = nullptr;
      if (RegOpenKeyExA(major, subName, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
      for (DWORD k = 0; !match; ++k) {
        char valueName[256];
        BYTE data[512];
        // One byte is held back for the terminator added below, since a stored string need not end
        // in zero.
        DWORD nameSize = sizeof valueName, dataSize = sizeof data - 1, type = 0;
        const LSTATUS v = RegEnumValueA(sub, k, valueName, &nameSize, nullptr, &type, data, &dataSize);
        if (v != ERROR_SUCCESS) break;  // the end, or a value that does not fit
        if (valueName[0] < '0' || valueName[0] > '9' || type != REG_SZ) continue;
        data[dataSize < sizeof data ? dataSize : sizeof data - 1] = 0;
        match = checkBytesMatch(stream, size, first, static_cast<size_t>(want), reinterpret_cast<const char*>(data));
      }
      RegCloseKey(sub);
    }
    RegCloseKey(major);
  }
  RegCloseKey(root);
  return match;
}

}  // namespace media
