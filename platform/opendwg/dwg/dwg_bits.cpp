// The bit codes of DWG object streams.
#include "platform/opendwg/dwg/dwg_bits.h"

#include <cstring>
#include <string>

#include "platform/win32/utf.h"

KitHandle DwgHandleRef::absolute(KitHandle own) const {
  switch (code) {
    case 6: return own + 1;
    case 8: return own - 1;
    case 10: return own + value;
    case 12: return own - value;
    default: return value;
  }
}

void DwgBits::seek(size_t bit) {
  if (bit > endBit_) {
    failed_ = true;
    bit_ = endBit_;
    return;
  }
  bit_ = bit;
}

void DwgBits::limit(size_t endBit) {
  if (endBit < endBit_) endBit_ = endBit;
  if (bit_ > endBit_) failed_ = true, bit_ = endBit_;
}

uint32_t DwgBits::bits(int n) {
  if (bitsLeft() < static_cast<size_t>(n)) {
    failed_ = true;
    bit_ = endBit_;
    return 0;
  }
  uint32_t value = 0;
  for (int i = 0; i < n; ++i) {
    const size_t at = bit_++;
    value = value << 1 | ((data_[at >> 3] >> (7 - (at & 7))) & 1);
  }
  return value;
}

bool DwgBits::b() { return bits(1) != 0; }
uint8_t DwgBits::bb() { return static_cast<uint8_t>(bits(2)); }
uint8_t DwgBits::rc() { return static_cast<uint8_t>(bits(8)); }

uint16_t DwgBits::rs() {
  const uint16_t low = rc();
  return static_cast<uint16_t>(low | rc() << 8);
}

uint32_t DwgBits::rl() {
  const uint32_t low = rs();
  return low | uint32_t{rs()} << 16;
}

double DwgBits::rd() {
  uint8_t bytes[8];
  for (uint8_t& c : bytes) c = rc();
  double value;
  std::memcpy(&value, bytes, 8);
  return value;
}

int16_t DwgBits::bs() {
  switch (bb()) {
    case 0: return static_cast<int16_t>(rs());
    case 1: return rc();
    case 2: return 0;
    default: return 256;
  }
}

int32_t DwgBits::bl() {
  switch (bb()) {
    case 0: return static_cast<int32_t>(rl());
    case 1: return rc();
    case 2: return 0;
    default: failed_ = true; return 0;
  }
}

double DwgBits::bd() {
  switch (bb()) {
    case 0: return rd();
    case 1: return 1.0;
    case 2: return 0.0;
    default: failed_ = true; return 0;
  }
}

double DwgBits::dd(double fallback) {
  const uint8_t code = bb();
  if (code == 0) return fallback;
  if (code == 3) return rd();
  uint8_t bytes[8];
  std::memcpy(bytes, &fallback, 8);
  if (code == 2) {
    bytes[4] = rc();
    bytes[5] = rc();
  }
  for (int i = 0; i < 4; ++i) bytes[i] = rc();
  double value;
  std::memcpy(&value, bytes, 8);
  return value;
}

KitPoint DwgBits::bd3() {
  KitPoint p;
  p.x = bd();
  p.y = bd();
  p.z = bd();
  return p;
}

KitPoint DwgBits::rd2() {
  KitPoint p;
  p.x = rd();
  p.y = rd();
  return p;
}

KitPoint DwgBits::rd3() {
  KitPoint p = rd2();
  p.z = rd();
  return p;
}

KitPoint DwgBits::be() {
  if (r2000 && b()) return {0, 0, 1};
  return bd3();
}

double DwgBits::bt() {
  if (r2000 && b()) return 0;
  return bd();
}

uint64_t DwgBits::mc() {
  uint64_t value = 0;
  for (int shift = 0; shift < 63; shift += 7) {
    const uint8_t c = rc();
    if (!(c & 0x80)) return value | uint64_t{c} << shift;
    value |= uint64_t{c & 0x7Fu} << shift;
  }
  failed_ = true;
  return 0;
}

int64_t DwgBits::mcSigned() {
  uint64_t value = 0;
  for (int shift = 0; shift < 63; shift += 7) {
    const uint8_t c = rc();
    if (!(c & 0x80)) {
      value |= uint64_t{c & 0x3Fu} << shift;
      const int64_t v = static_cast<int64_t>(value);
      return (c & 0x40) ? -v : v;
    }
    value |= uint64_t{c & 0x7Fu} << shift;
  }
  failed_ = true;
  return 0;
}

DwgHandleRef DwgBits::h() {
  DwgHandleRef ref;
  const uint8_t first = rc();
  ref.code = first >> 4;
  const int counter = first & 0x0F;
  if (counter > 8) {
    failed_ = true;
    return ref;
  }
  for (int i = 0; i < counter; ++i) ref.value = ref.value << 8 | rc();
  return ref;
}

uint64_t DwgBits::bll() {
  const int count = static_cast<int>(bits(3));
  uint64_t value = 0;
  for (int i = 0; i < count; ++i) value |= uint64_t{rc()} << (8 * i);
  return value;
}

int DwgBits::ot() {
  switch (bb()) {
    case 0: return rc();
    case 1: return rc() + 0x1F0;
    default: return rs();
  }
}

std::string DwgBits::tu() {
  if (endBit_ == 0) return {};
  const uint16_t length = static_cast<uint16_t>(bs());
  if (size_t{length} * 16 > bitsLeft()) {
    failed_ = true;
    bit_ = endBit_;
    return {};
  }
  std::u16string units(length, u'\0');
  for (char16_t& u : units) u = static_cast<char16_t>(rs());
  std::string text = utfUtf16ToUtf8(units);
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

std::string DwgBits::t() {
  if (strings) return strings->tu();
  const uint16_t length = static_cast<uint16_t>(bs());
  if (size_t{length} * 8 > bitsLeft()) {
    failed_ = true;
    bit_ = endBit_;
    return {};
  }
  std::string text(length, '\0');
  for (char& c : text) c = static_cast<char>(rc());
  // Some writers end the text with a zero byte.
  while (!text.empty() && text.back() == '\0') text.pop_back();
  return text;
}

uint32_t DwgBits::count(int32_t value, size_t minBits) {
  if (value < 0 || (minBits && static_cast<size_t>(value) > bitsLeft() / minBits)) {
    failed_ = true;
    return 0;
  }
  return static_cast<uint32_t>(value);
}

void DwgBits::skipBytes(size_t count) {
  if (count > bitsLeft() / 8) {
    failed_ = true;
    bit_ = endBit_;
    return;
  }
  bit_ += count * 8;
}

bool dwgStringStream(const DwgBits& data, size_t endBit, DwgBits& strings) {
  strings = DwgBits(nullptr, 0);
  if (endBit == 0 || endBit > data.end()) return endBit == 0;
  DwgBits at(data.data(), (endBit + 7) / 8);
  at.seek(endBit - 1);
  if (!at.b()) return true;
  if (endBit < 1 + 16) return false;
  size_t sizeAt = endBit - 1 - 16;
  at.seek(sizeAt);
  size_t size = at.rs();
  if (size & 0x8000) {
    if (sizeAt < 16) return false;
    sizeAt -= 16;
    at.seek(sizeAt);
    size = (size & 0x7FFF) | size_t{at.rs()} << 15;
  }
  if (size > sizeAt) return false;
  strings = DwgBits(data.data(), (sizeAt + 7) / 8);
  strings.limit(sizeAt);
  strings.seek(sizeAt - size);
  return true;
}

uint16_t dwgCrc(uint16_t seed, const uint8_t* bytes, size_t size) {
  static const auto table = [] {
    struct Table { uint16_t v[256]; } t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? (c >> 1) ^ 0xA001 : c >> 1;
      t.v[i] = static_cast<uint16_t>(c);
    }
    return t;
  }();
  uint16_t crc = seed;
  for (size_t i = 0; i < size; ++i) crc = static_cast<uint16_t>((crc >> 8) ^ table.v[(crc ^ bytes[i]) & 0xFF]);
  return crc;
}
