#include "viewer/base/bits.h"

#include <cstring>

namespace {

const unsigned char* bytesOf(const void* p) { return static_cast<const unsigned char*>(p); }
unsigned char* bytesOf(void* p) { return static_cast<unsigned char*>(p); }

// Sets or clears `count` bits, whole bytes in the middle at once.
void fillBits(void* base, size_t bit, size_t count, bool set) {
  unsigned char* p = bytesOf(base) + bit / 8;
  unsigned first = bit % 8;
  while (count > 0 && (first != 0 || count < 8)) {
    const unsigned char mask = static_cast<unsigned char>(0x80u >> first);
    *p = set ? (*p | mask) : (*p & ~mask);
    --count;
    if (++first == 8) { first = 0; ++p; }
  }
  const size_t whole = count / 8;
  std::memset(p, set ? 0xFF : 0x00, whole);
  p += whole;
  count %= 8;
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char mask = static_cast<unsigned char>(0x80u >> i);
    *p = set ? (*p | mask) : (*p & ~mask);
  }
}

}  // namespace

int memTestBit(const void* base, size_t bit) {
  return (bytesOf(base)[bit / 8] >> (7 - bit % 8)) & 1;
}

uint32_t memGetBits(const void* base, size_t bit, int count) {
  if (count <= 0) return 0;
  if (count == 1) return static_cast<uint32_t>(memTestBit(base, bit));
  if (count > 32) count = 32;
  const unsigned char* p = bytesOf(base) + bit / 8;
  const unsigned shift = bit % 8;
  const size_t bytes = (shift + static_cast<unsigned>(count) + 7) / 8;  // at most 5
  uint64_t acc = 0;
  for (size_t i = 0; i < bytes; ++i) acc = (acc << 8) | p[i];
  acc >>= bytes * 8 - shift - static_cast<unsigned>(count);
  return static_cast<uint32_t>(acc & ((uint64_t{1} << count) - 1));
}

void memPutBits(uint32_t value, void* base, size_t bit, int count) {
  if (count <= 0) return;
  if (count > 32) count = 32;
  unsigned char* p = bytesOf(base) + bit / 8;
  const unsigned shift = bit % 8;
  const size_t bytes = (shift + static_cast<unsigned>(count) + 7) / 8;
  const unsigned low = static_cast<unsigned>(bytes * 8 - shift - static_cast<unsigned>(count));
  const uint64_t mask = ((uint64_t{1} << count) - 1) << low;
  uint64_t acc = 0;
  for (size_t i = 0; i < bytes; ++i) acc = (acc << 8) | p[i];
  acc = (acc & ~mask) | ((uint64_t{value} << low) & mask);
  for (size_t i = bytes; i-- > 0;) {
    p[i] = static_cast<unsigned char>(acc);
    acc >>= 8;
  }
}

void memSetBits(void* base, size_t bit, size_t count) { fillBits(base, bit, count, true); }
void memClearBits(void* base, size_t bit, size_t count) { fillBits(base, bit, count, false); }

size_t memFindSetBit(const void* base, size_t bit, size_t n) {
  const unsigned char* bytes = bytesOf(base);
  const size_t end = bit + n;
  size_t i = bit;
  while (i < end) {
    if (i % 8 == 0 && end - i >= 8 && bytes[i / 8] == 0) {
      i += 8;
      continue;
    }
    if (memTestBit(base, i)) return i;
    ++i;
  }
  return end;
}

void memCopyBits(const void* source, size_t sourceBit, void* destination, size_t destinationBit, size_t count) {
  if (count == 0) return;
  const unsigned char* src = bytesOf(source) + sourceBit / 8;
  unsigned char* dst = bytesOf(destination) + destinationBit / 8;
  const size_t s = sourceBit % 8, d = destinationBit % 8;
  if (src == dst && s == d) return;
  // A source at or before the destination copies from the end backwards.
  const bool backwards = src < dst || (src == dst && s < d);
  if (backwards) {
    size_t left = count;
    while (left > 0) {
      const int chunk = left >= 32 ? 32 : static_cast<int>(left);
      left -= static_cast<size_t>(chunk);
      memPutBits(memGetBits(src, s + left, chunk), dst, d + left, chunk);
    }
  } else {
    for (size_t done = 0; done < count;) {
      const int chunk = count - done >= 32 ? 32 : static_cast<int>(count - done);
      memPutBits(memGetBits(src, s + done, chunk), dst, d + done, chunk);
      done += static_cast<size_t>(chunk);
    }
  }
}
