// The drawing kit's file hooks over the viewer's file streams.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <numeric>
#include <vector>

#include "viewer/import/dwg/dwg_file_hooks.h"
#include "tests/support/test_env.h"

namespace {

// Checks the drawing kit's file hooks against small files whose contents are known byte for byte.
// Each file test writes its bytes with writeFile, opens the returned path through dwgHookOpen and
// works on that one record until dwgHookClose, so every expectation depends on the position left
// by the calls before it. The last two tests need no file and cover memory moves, allocation and
// number parsing.
std::string writeFile(const std::string& name, const std::vector<uint8_t>& bytes) {
  const auto path = quorvel::test::freshDir("hooks") / name;
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
  return path.string();
}

// Each byte equals its own offset (modulo 256), so a value read back tells the position it came
// from.
std::vector<uint8_t> ramp(size_t n) {
  std::vector<uint8_t> v(n);
  std::iota(v.begin(), v.end(), uint8_t{0});
  return v;
}

TEST(KitHooks, OpenOfAMissingFileGivesNull) {
  EXPECT_EQ(dwgHookOpen((quorvel::test::freshDir("missing") / "none.dxf").string().c_str()), nullptr);
  EXPECT_EQ(dwgHookOpen(nullptr), nullptr);
}

TEST(KitHooks, SeeksFromStartCurrentAndEndAsInC) {
  KitFileRecord* f = dwgHookOpen(writeFile("seek.bin", ramp(20)).c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dwgHookFileLength(f), 20u);
  EXPECT_EQ(dwgHookSeek(f, 10, 0), 0);
  EXPECT_EQ(dwgHookSeek(f, -4, 1), 0);
  EXPECT_EQ(dwgHookTell(f), 6);
  EXPECT_EQ(dwgHookGetByte(f), 6);
  EXPECT_EQ(dwgHookSeek(f, 0, 2), 0);
  EXPECT_EQ(dwgHookTell(f), 20);
  // Arriving at offset 20 by a seek already counts as the end; no read has to fail first.
  EXPECT_EQ(dwgHookAtEnd(f), 1);
  // From the end: length + offset.
  EXPECT_EQ(dwgHookSeek(f, -3, 2), 0);
  EXPECT_EQ(dwgHookTell(f), 17);
  EXPECT_EQ(dwgHookGetByte(f), 17);
  EXPECT_EQ(dwgHookAtEnd(f), 0);
  // 20 - 21 would land at -1, before the start, so the seek must report failure.
  EXPECT_NE(dwgHookSeek(f, -21, 2), 0);
  // Any other origin counts from the start.
  EXPECT_EQ(dwgHookSeek(f, 2, 7), 0);
  EXPECT_EQ(dwgHookTell(f), 2);
  EXPECT_EQ(dwgHookClose(f), 0);
}

TEST(KitHooks, ByteReadAtTheEndReportsTheEndNot255) {
  KitFileRecord* f = dwgHookOpen(writeFile("byte.bin", {0x41, 0xFF}).c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dwgHookGetByte(f), 0x41);
  EXPECT_EQ(dwgHookGetByte(f), 0xFF);  // a real 255 stays a value
  EXPECT_EQ(dwgHookGetByte(f), kKitEndOfFile);
  EXPECT_TRUE(f->atEnd);
  dwgHookClose(f);
}

TEST(KitHooks, BlockReadGivesTheCountActuallyRead) {
  KitFileRecord* f = dwgHookOpen(writeFile("block.bin", ramp(14)).c_str());
  ASSERT_NE(f, nullptr);
  uint8_t buffer[40] = {};
  // An element size or a count of zero reads nothing and leaves the position at 0.
  EXPECT_EQ(dwgHookRead(buffer, 0, 10, f), 0u);
  EXPECT_EQ(dwgHookRead(buffer, 4, 0, f), 0u);
  EXPECT_EQ(dwgHookTell(f), 0);
  // Exactly up to the end: the full count.
  ASSERT_EQ(dwgHookSeek(f, 6, 0), 0);
  // 6 + 4 x 2 = 14 is the file's length: a read that is fully satisfied leaves atEnd false, while
  // the short read below sets it.
  EXPECT_EQ(dwgHookRead(buffer, 4, 2, f), 2u);
  EXPECT_FALSE(f->atEnd);
  // 10 elements of 4 bytes with 6 bytes left: one whole element.
  ASSERT_EQ(dwgHookSeek(f, 8, 0), 0);
  EXPECT_EQ(dwgHookRead(buffer, 4, 10, f), 1u);
  EXPECT_TRUE(f->atEnd);
  EXPECT_EQ(buffer[0], 8);
  // The incomplete second element is not counted, yet its two bytes are still stored: 8 + 5 = 13.
  EXPECT_EQ(buffer[5], 13);
  dwgHookClose(f);
}

TEST(KitHooks, AccessModesAndLines) {
  KitFileRecord* f = dwgHookOpen(writeFile("lines.txt", {'a', 'b', '\n', 'c'}).c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(dwgHookAccess(f, 0), 0);
  EXPECT_EQ(dwgHookAccess(f, 4), 0);
  EXPECT_EQ(dwgHookAccess(f, 1), -1);
  char line[8] = {};
  // The newline is dropped from the result, and the last line needs none to be returned.
  EXPECT_STREQ(dwgHookReadLine(line, sizeof line, f), "ab");
  EXPECT_STREQ(dwgHookReadLine(line, sizeof line, f), "c");
  dwgHookClose(f);
}

TEST(KitHooks, MoveCopiesMoreThan65535BytesOverlapping) {
  std::vector<uint8_t> v(70010);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<uint8_t>(i * 7);
  const std::vector<uint8_t> before = v;
  // The target starts 10 bytes into the source, so a plain forward copy would overwrite bytes
  // before reading them. A count cut to 16 bits would move only 70000 - 65536 = 4464 bytes.
  EXPECT_EQ(dwgHookMove(v.data() + 10, v.data(), 70000), 1);
  EXPECT_TRUE(std::equal(before.begin(), before.begin() + 70000, v.begin() + 10));
}

TEST(KitHooks, MemoryAndNumbers) {
  void* p = dwgHookAlloc(100);
  ASSERT_NE(p, nullptr);
  std::memset(p, 1, 100);
  dwgHookFree(p);
  dwgHookFree(nullptr);
  EXPECT_EQ(dwgHookFreeTemp(dwgHookAllocTemp(8)), 1);
  EXPECT_DOUBLE_EQ(dwgHookAtof("2.5e1"), 25.0);
}

}  // namespace
