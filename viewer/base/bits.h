#pragma once
// Big-endian bit arrays: a bit string given by a base address and a bit
// offset, bit 0 the most significant bit of the first byte (the order of
// big-endian 32-bit words). Counts of 0 do nothing.

#include <cstddef>
#include <cstdint>

int memTestBit(const void* base, size_t bit);
// The field of 1-32 bits at the offset, first bit most significant.
uint32_t memGetBits(const void* base, size_t bit, int count);
// Stores the low `count` (1-32) bits of the value.
void memPutBits(uint32_t value, void* base, size_t bit, int count);
void memSetBits(void* base, size_t bit, size_t count);
void memClearBits(void* base, size_t bit, size_t count);
// The position of the first set bit among n bits from the offset, or offset + n.
size_t memFindSetBit(const void* base, size_t bit, size_t n);
// Copies a run of bits (source first); safe when the runs overlap.
void memCopyBits(const void* source, size_t sourceBit, void* destination, size_t destinationBit, size_t count);
