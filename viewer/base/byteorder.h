#pragma once
// Byte order of the viewer's files: big-endian, on a little-endian host.

#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "the viewer's byte swaps assume a little-endian host");

// One value with its bytes reversed.
constexpr uint16_t memByteSwap(uint16_t v) { return __builtin_bswap16(v); }
constexpr uint32_t memByteSwap(uint32_t v) { return __builtin_bswap32(v); }
constexpr uint64_t memByteSwap(uint64_t v) { return __builtin_bswap64(v); }

void memSwap16(void* p);
void memSwap32(void* p);
void memSwap64(void* p);
void memSwap16Array(void* p, size_t n);
void memSwap32Array(void* p, size_t n);
void memSwap64Array(void* p, size_t n);
// Exchanges byte 0 and byte 7 of the eight bytes at p; bytes 1 to 6 stay.
void memSwapOuterBytes64(void* p);

uint32_t memGetU32BE(const void* p);
void memPutU32BE(void* p, uint32_t value);
uint16_t memGetU16BE(const void* p);
void memPutU16BE(void* p, uint16_t value);
