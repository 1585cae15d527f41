#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "viewer/base/bits.h"

namespace {

// A plain one-bit-at-a-time model of a big-endian bit string.
bool modelBit(const std::vector<uint8_t>& b, size_t i) { return (b[i / 8] >> (7 - i % 8)) & 1; }
void modelSet(std::vector<uint8_t>& b, size_t i, bool v) {
  const uint8_t m = static_cast<uint8_t>(0x80 >> (i % 8));
  b[i / 8] = v ? (b[i / 8] | m) : (b[i / 8] & ~m);
}

TEST(BitArrays, FieldsAreMostSignificantBitFirst) {
  const uint8_t data[] = {0xA5, 0x0F, 0xFF, 0x00, 0x81};
  EXPECT_EQ(memTestBit(data, 0), 1);
  EXPECT_EQ(memTestBit(data, 1), 0);
  EXPECT_EQ(memGetBits(data, 0, 4), 0xAu);
  EXPECT_EQ(memGetBits(data, 4, 8), 0x50u);
  EXPECT_EQ(memGetBits(data, 0, 32), 0xA50FFF00u);
  EXPECT_EQ(memGetBits(data, 7, 32), 0x87FF8040u);  // a field over five bytes
  EXPECT_EQ(memGetBits(data, 39, 1), 1u);
  EXPECT_EQ(memGetBits(data, 3, 0), 0u);
}

TEST(BitArrays, PutSetClearAndFind) {
  std::vector<uint8_t> b(12, 0);
  memPutBits(0x5, b.data(), 6, 3);  // 101 at bits 6-8
  EXPECT_EQ(b[0], 0x02);
  EXPECT_EQ(b[1], 0x80);
  memPutBits(0xFFFFFFFFu, b.data(), 20, 32);
  EXPECT_EQ(memGetBits(b.data(), 20, 32), 0xFFFFFFFFu);
  EXPECT_EQ(memGetBits(b.data(), 19, 1), 0u);
  EXPECT_EQ(memGetBits(b.data(), 52, 1), 0u);
  std::vector<uint8_t> z(12, 0);
  EXPECT_EQ(memFindSetBit(z.data(), 3, 80), 83u);
  memSetBits(z.data(), 5, 70);  // whole bytes in the middle
  for (size_t i = 0; i < 96; ++i) EXPECT_EQ(modelBit(z, i), i >= 5 && i < 75) << i;
  EXPECT_EQ(memFindSetBit(z.data(), 0, 96), 5u);
  memClearBits(z.data(), 9, 60);
  for (size_t i = 0; i < 96; ++i) EXPECT_EQ(modelBit(z, i), (i >= 5 && i < 9) || (i >= 69 && i < 75)) << i;
  EXPECT_EQ(memFindSetBit(z.data(), 9, 87), 69u);
  EXPECT_EQ(memFindSetBit(z.data(), 9, 10), 19u);  // none within n: offset + n
  memSetBits(z.data(), 0, 0);
  EXPECT_EQ(modelBit(z, 0), false);
}

TEST(BitArrays, OverlappingCopiesMatchACopyThroughATemporary) {
  std::mt19937 rng(7);
  for (int round = 0; round < 400; ++round) {
    std::vector<uint8_t> buf(40);
    for (auto& x : buf) x = static_cast<uint8_t>(rng());
    const size_t count = rng() % 200 + 1;
    const size_t src = rng() % (320 - count), dst = rng() % (320 - count);
    std::vector<uint8_t> expected = buf;
    std::vector<bool> temp(count);
    for (size_t i = 0; i < count; ++i) temp[i] = modelBit(buf, src + i);
    for (size_t i = 0; i < count; ++i) modelSet(expected, dst + i, temp[i]);
    // Same buffer, given through different base addresses and bit offsets.
    const size_t sb = (src / 8) & ~size_t{3}, db = (dst / 8) & ~size_t{1};
    memCopyBits(buf.data() + sb, src - sb * 8, buf.data() + db, dst - db * 8, count);
    ASSERT_EQ(buf, expected) << "src " << src << " dst " << dst << " count " << count;
  }
}

}  // namespace
