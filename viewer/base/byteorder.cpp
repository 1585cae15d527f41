#include "viewer/base/byteorder.h"

#include <cstring>
#include <utility>

namespace {

template <class T>
void swapOne(void* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  v = memByteSwap(v);
  std::memcpy(p, &v, sizeof v);
}

template <class T>
void swapMany(void* p, size_t n) {
  auto* bytes = static_cast<unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) swapOne<T>(bytes + i * sizeof(T));
}

}  // namespace

void memSwap16(void* p) { swapOne<uint16_t>(p); }
void memSwap32(void* p) { swapOne<uint32_t>(p); }
void memSwap64(void* p) { swapOne<uint64_t>(p); }
void memSwap16Array(void* p, size_t n) { swapMany<uint16_t>(p, n); }
void memSwap32Array(void* p, size_t n) { swapMany<uint32_t>(p, n); }
void memSwap64Array(void* p, size_t n) { swapMany<uint64_t>(p, n); }

void memSwapOuterBytes64(void* p) {
  auto* b = static_cast<unsigned char*>(p);
  std::swap(b[0], b[7]);
}

uint32_t memGetU32BE(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

void memPutU32BE(void* p, uint32_t value) {
  auto* b = static_cast<unsigned char*>(p);
  b[0] = static_cast<unsigned char>(value >> 24);
  b[1] = static_cast<unsigned char>(value >> 16);
  b[2] = static_cast<unsigned char>(value >> 8);
  b[3] = static_cast<unsigned char>(value);
}

uint16_t memGetU16BE(const void* p) {
  const auto* b = static_cast<const unsigned char*>(p);
  return static_cast<uint16_t>((b[0] << 8) | b[1]);
}

void memPutU16BE(void* p, uint16_t value) {
  auto* b = static_cast<unsigned char*>(p);
  b[0] = static_cast<unsigned char>(value >> 8);
  b[1] = static_cast<unsigned char>(value);
}
