// The Reed-Solomon (255, 239) decoder on the interleaved file header of the
// corpus's 2007 drawing: clean blocks pass, up to 8 wrong bytes per block
// are corrected, and 9 are refused.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <cstring>
#include <vector>

#include "platform/opendwg/dwg/container2007.h"
#include "platform/opendwg/dwg/reed_solomon.h"
#include "platform/opendwg/kit.h"
#include "tests/support/corpus.h"

namespace {

std::vector<uint8_t> headerBlocks() {
  std::ifstream in(quorvel::test::corpusDir() / "dwg" / "libredwg-test-data" / "example_2007.dwg",
                   std::ios::binary);
  std::vector<uint8_t> b{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (b.size() < 0x80 + 3 * kRsBlock) return {};
  return {b.begin() + 0x80, b.begin() + 0x80 + 3 * kRsBlock};
}

TEST(ReedSolomonTest, CorrectsUpToEightBytesPerBlock) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  const std::vector<uint8_t> good = headerBlocks();
  ASSERT_EQ(good.size(), 3 * kRsBlock);
  std::vector<uint8_t> clean(3 * kRsData);
  ASSERT_TRUE(dwgRsDecode(good.data(), 3, clean.data()));
  // The decoded data begins with the header's fields, not with parity: the
  // interleaving is undone (the first block's bytes are every third).
  EXPECT_EQ(clean[0], good[0]);
  EXPECT_EQ(clean[1], good[3]);
  EXPECT_EQ(clean[kRsData], good[1]);

  for (int errors : {1, 8, 9}) {
    SCOPED_TRACE(errors);
    std::vector<uint8_t> b = good;
    // Errors in the middle block, on data and parity bytes alike.
    for (int e = 0; e < errors; ++e) b[(e * 29 + 5) * 3 + 1] ^= static_cast<uint8_t>(0x3B + e);
    std::vector<uint8_t> out(3 * kRsData, 0);
    const bool ok = dwgRsDecode(b.data(), 3, out.data());
    EXPECT_EQ(ok, errors <= 8);
    if (ok) {
      EXPECT_EQ(out, clean);
    }
  }
}

TEST(ReedSolomonTest, ABlockOfOtherBytesIsRefused) {
  uint8_t block[kRsBlock];
  for (size_t i = 0; i < kRsBlock; ++i) block[i] = static_cast<uint8_t>(i * 7 + 1);
  uint8_t copy[kRsBlock];
  std::memcpy(copy, block, kRsBlock);
  EXPECT_FALSE(dwgRsCorrect(block));
  EXPECT_EQ(std::memcmp(copy, block, kRsBlock), 0);  // left as it was
}

// Loading a 2007 drawing decodes its file header first: up to 8 wrong bytes
// in a block are mended, 9 give the bad-data error for the file header.
TEST(ReedSolomonTest, The2007FileHeaderIsCorrectedOrRefused) {
  QUORVEL_SKIP_WITHOUT_CORPUS(quorvel::test::corpusDir());
  std::ifstream in(quorvel::test::corpusDir() / "dwg" / "libredwg-test-data" / "example_2007.dwg",
                   std::ios::binary);
  const std::vector<uint8_t> good{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  ASSERT_GT(good.size(), 0x80 + 0x3D8u);
  Dwg2007Header clean;
  ASSERT_TRUE(dwgRead2007Header(good.data(), good.size(), clean));
  EXPECT_GT(clean.compressedLength, 0);
  EXPECT_EQ(clean.data.size(), static_cast<size_t>(clean.compressedLength));
  ASSERT_TRUE(kitStart("Adinit.dat"));
  for (int errors : {8, 9}) {
    SCOPED_TRACE(errors);
    std::vector<uint8_t> b = good;
    for (int e = 0; e < errors; ++e) b[0x80 + (e * 31 + 2) * 3] ^= 0xA5;
    Dwg2007Header h;
    EXPECT_EQ(dwgRead2007Header(b.data(), b.size(), h), errors <= 8);
    if (errors <= 8) {
      EXPECT_EQ(h.data, clean.data);
    }
    kitEnd();
    kitStart("Adinit.dat");
    KitDrawing* d = kitLoadDrawingFromMemory(b.data(), b.size());
    EXPECT_EQ(d != nullptr, errors <= 8);
    if (d) {
      EXPECT_EQ(kitLastError(), kitErrNone);
      kitCloseDrawing(d);
    } else {
      EXPECT_STREQ(kitLastErrorText(), "Bad data found in the file header");
    }
  }
  // Cut inside the blocks: the last byte short of them is refused.
  Dwg2007Header h;
  EXPECT_FALSE(dwgRead2007Header(good.data(), 0x80 + 3 * kRsBlock - 1, h));
  EXPECT_TRUE(dwgRead2007Header(good.data(), 0x80 + 3 * kRsBlock, h));
  kitEnd();
}

}  // namespace
