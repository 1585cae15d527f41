#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "application/shell/hand_over.h"

namespace {

TEST(HandOverText, RoundTripsUpToTheBlockSize) {
  std::vector<unsigned char> block(kHandOverBlockSize, 0xEE);
  const std::u16string fits(kHandOverBlockSize / 2 - 1, u'ß');  // 511 characters and the zero
  ASSERT_TRUE(writeHandOverText(block.data(), block.size(), fits));
  std::u16string read;
  ASSERT_TRUE(readHandOverText(block.data(), block.size(), read));
  EXPECT_EQ(read, fits);

  const std::u16string text = u"\"/home/ü/a b.ccf\" -debug";
  ASSERT_TRUE(writeHandOverText(block.data(), block.size(), text));
  ASSERT_TRUE(readHandOverText(block.data(), block.size(), read));
  EXPECT_EQ(read, text);
}

TEST(HandOverText, RefusesTextThatDoesNotFit) {
  std::vector<unsigned char> block(kHandOverBlockSize, 0xEE);
  const std::u16string tooLong(kHandOverBlockSize / 2, u'x');  // no room for the zero
  EXPECT_FALSE(writeHandOverText(block.data(), block.size(), tooLong));
  // Nothing was written past or into the block.
  for (unsigned char b : block) ASSERT_EQ(b, 0xEE);
}

TEST(HandOverText, RefusesABlockWithoutTerminator) {
  std::vector<char16_t> block(kHandOverBlockSize / 2, u'a');
  std::u16string read = u"unchanged";
  EXPECT_FALSE(readHandOverText(block.data(), kHandOverBlockSize, read));
  EXPECT_EQ(read, u"unchanged");
  block.back() = 0;  // the last unit may hold the end
  ASSERT_TRUE(readHandOverText(block.data(), kHandOverBlockSize, read));
  EXPECT_EQ(read.size(), kHandOverBlockSize / 2 - 1);
  // An odd size never reads half a unit.
  EXPECT_FALSE(readHandOverText(block.data(), 1, read));
  EXPECT_FALSE(readHandOverText(nullptr, kHandOverBlockSize, read));
}

}  // namespace
