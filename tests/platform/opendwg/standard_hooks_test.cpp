// The kit's own file hooks, over the C library, which it reads through until
// a program installs others.
#include <gtest/gtest.h>

#include <fstream>
#include <numeric>
#include <vector>

#include "platform/opendwg/kit.h"
#include "tests/support/test_env.h"

namespace {

std::string writeRamp(const std::string& name, size_t n) {
  std::vector<char> bytes(n);
  std::iota(bytes.begin(), bytes.end(), char{0});
  const auto path = quorvel::test::freshDir("standard-hooks") / name;
  std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(n));
  return path.string();
}

TEST(KitStandardHooks, OpenReadSeekAndCloseAsTheCLibrary) {
  const KitFileHooks h = kitStandardFileHooks();
  EXPECT_EQ(h.open(nullptr), nullptr);
  EXPECT_EQ(h.open(""), nullptr);
  EXPECT_EQ(h.open((quorvel::test::freshDir("standard-missing") / "none.dxf").string().c_str()), nullptr);

  KitFileRecord* f = h.open(writeRamp("ramp.bin", 20).c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(h.length(f), 20u);
  uint8_t block[8] = {};
  EXPECT_EQ(h.read(block, 4, 2, f), 2u);  // two whole elements of four bytes
  EXPECT_EQ(block[7], 7);
  EXPECT_EQ(h.seek(f, -3, 2), 0);         // from the end: length - 3
  EXPECT_EQ(h.getByte(f), 17);
  EXPECT_EQ(h.read(block, 4, 2, f), 0u);  // two bytes left: no whole element of four
  EXPECT_EQ(h.getByte(f), kKitEndOfFile);
  EXPECT_EQ(h.seek(f, 19, 0), 0);
  EXPECT_EQ(h.getByte(f), 19);            // the last byte
  EXPECT_EQ(h.getByte(f), kKitEndOfFile);  // and the first past it
  EXPECT_NE(h.seek(f, -1, 0), 0);
  EXPECT_EQ(h.close(f), 0);
}

TEST(KitStandardHooks, AnEmptyFileOpensWithLengthZero) {
  const KitFileHooks h = kitStandardFileHooks();
  KitFileRecord* f = h.open(writeRamp("empty.bin", 0).c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(h.length(f), 0u);
  EXPECT_EQ(h.getByte(f), kKitEndOfFile);
  h.close(f);
}

}  // namespace
