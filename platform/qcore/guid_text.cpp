#include "platform/qcore/guid_text.h"

#include <random>
#include <stdexcept>

namespace qcore {

namespace {
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<GUID> guidParse(std::string_view t) {
  if (t.size() == 38 && t.front() == '{' && t.back() == '}') t = t.substr(1, 36);
  if (t.size() != 36 || t[8] != '-' || t[13] != '-' || t[18] != '-' || t[23] != '-') return std::nullopt;
  uint8_t b[16];
  size_t k = 0;
  for (size_t i = 0; i < t.size();) {
    if (t[i] == '-') {
      ++i;
      continue;
    }
    int hi = hexDigit(t[i]), lo = hexDigit(t[i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    b[k++] = static_cast<uint8_t>(hi * 16 + lo);
    i += 2;
  }
  return guidFromBytes(b);
}

std::array<uint8_t, 16> guidToBytes(const GUID& g) {
  std::array<uint8_t, 16> b{};
  b[0] = static_cast<uint8_t>(g.Data1 >> 24);
  b[1] = static_cast<uint8_t>(g.Data1 >> 16);
  b[2] = static_cast<uint8_t>(g.Data1 >> 8);
  b[3] = static_cast<uint8_t>(g.Data1);
  b[4] = static_cast<uint8_t>(g.Data2 >> 8);
  b[5] = static_cast<uint8_t>(g.Data2);
  b[6] = static_cast<uint8_t>(g.Data3 >> 8);
  b[7] = static_cast<uint8_t>(g.Data3);
  for (int i = 0; i < 8; ++i) b[8 + i] = g.Data4[i];
  return b;
}

GUID guidFromBytes(const uint8_t* b) {
  GUID g{};
  g.Data1 = (DWORD(b[0]) << 24) | (DWORD(b[1]) << 16) | (DWORD(b[2]) << 8) | DWORD(b[3]);
  g.Data2 = static_cast<WORD>((b[4] << 8) | b[5]);
  g.Data3 = static_cast<WORD>((b[6] << 8) | b[7]);
  for (int i = 0; i < 8; ++i) g.Data4[i] = b[8 + i];
  return g;
}

GUID guidCreate() {
  static thread_local std::mt19937_64 rng{std::random_device{}()};
  uint8_t b[16];
  for (int i = 0; i < 16; i += 8) {
    uint64_t v = rng();
    for (int j = 0; j < 8; ++j) b[i + j] = static_cast<uint8_t>(v >> (8 * j));
  }
  b[6] = static_cast<uint8_t>((b[6] & 0x0F) | 0x40);
  b[8] = static_cast<uint8_t>((b[8] & 0x3F) | 0x80);
  return guidFromBytes(b);
}

GUID guidLiteral(std::string_view text) {
  auto g = guidParse(text);
  if (!g) throw std::invalid_argument("malformed GUID literal");
  return *g;
}

}  // namespace qcore
