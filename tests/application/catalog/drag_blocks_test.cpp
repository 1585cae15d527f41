// "Rec6" and "Cat6" blocks: this process's blocks read back; another
// process's token, a block shorter than its head and a count that does not
// fit the size are refused.

#include <gtest/gtest.h>

#include "application/base/drag_blocks.h"
#include "application/catalog/record_clipboard.h"

namespace {

TEST(DragBlocks, RecordBlocksReadBackWithTheirSizeRule) {
  const std::vector<RecordDragEntry> entries = {{10, 1, 0}, {-5, 2, 7}};
  const std::vector<uint8_t> block = makeRecordDragBlock(3, 4, entries);
  EXPECT_EQ(block.size(), 29u + 40u * 2);
  DragBlockHead head;
  std::vector<RecordDragEntry> read;
  ASSERT_TRUE(readRecordDragBlock(block.data(), block.size(), &head, &read));
  EXPECT_EQ(head.token, dragBlockToken());
  EXPECT_EQ(head.windowSerial, 3u);
  EXPECT_EQ(head.modelId, 4u);
  EXPECT_EQ(read, entries);
  EXPECT_TRUE(readRecordDragBlock(makeRecordDragBlock(1, 1, {}).data(), 29, &head, &read));
  EXPECT_TRUE(read.empty());
}

TEST(DragBlocks, CountsAreCheckedAgainstTheSizeAtTheEdge) {
  std::vector<uint8_t> block = makeRecordDragBlock(1, 1, {{1, 1, 0}, {2, 1, 1}});
  // Two entries need 16 + 24 bytes: 40 passes, 39 fails.
  EXPECT_TRUE(readRecordDragBlock(block.data(), 40, nullptr, nullptr));
  EXPECT_FALSE(readRecordDragBlock(block.data(), 39, nullptr, nullptr));
  EXPECT_FALSE(readRecordDragBlock(block.data(), 15, nullptr, nullptr));  // shorter than the head
  EXPECT_FALSE(readRecordDragBlock(nullptr, 0, nullptr, nullptr));
  for (uint32_t huge : {0xFFFFFFFFu, 0x15555556u}) {  // 12 x 0x15555556 wraps in 32 bits
    block[12] = uint8_t(huge), block[13] = uint8_t(huge >> 8), block[14] = uint8_t(huge >> 16),
    block[15] = uint8_t(huge >> 24);
    EXPECT_FALSE(readRecordDragBlock(block.data(), block.size(), nullptr, nullptr)) << huge;
  }
}

TEST(DragBlocks, CategoryBlocksCarryTheCatalogInTheSecondWord) {
  const std::vector<uint8_t> block = makeCategoryDragBlock(9, 9, {{55, 2}});
  std::vector<CategoryDragEntry> read;
  ASSERT_TRUE(readCategoryDragBlock(block.data(), block.size(), nullptr, &read));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].categoryId, 55);
  EXPECT_EQ(read[0].catalogId, 2);
  EXPECT_EQ(block[16 + 4], 2);
}

TEST(DragBlocks, ABlockWithAnotherTokenIsRefused) {
  // What another process offers: its own token, whatever the rest says.
  std::vector<uint8_t> block = makeRecordDragBlock(1, 1, {{1, 1, 0}});
  block[0] ^= 0x01;
  EXPECT_FALSE(readRecordDragBlock(block.data(), block.size(), nullptr, nullptr));
  EXPECT_FALSE(readCategoryDragBlock(block.data(), block.size(), nullptr, nullptr));
  EXPECT_NE(dragBlockToken(), 0u);
}

}  // namespace

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "application/catalog/drag_formats.h"

namespace {

TEST(TemporaryFolder, IsThisUsersAloneAndIsEmptiedWithoutFollowingLinks) {
  std::string folder;
  EXPECT_EQ(getTemporaryFolder(&folder, 0, 0), 0);  // not made yet
  ASSERT_EQ(getTemporaryFolder(&folder, 1, 0), 1);
  struct stat st {};
  ASSERT_EQ(lstat(folder.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  std::string again;
  ASSERT_EQ(getTemporaryFolder(&again, 0, 0), 1);
  EXPECT_EQ(again, folder);
  std::string drag1, drag2;
  ASSERT_EQ(getTemporaryFolder(&drag1, 1, 1), 1);
  ASSERT_EQ(getTemporaryFolder(&drag2, 1, 1), 1);
  EXPECT_NE(drag1, drag2);
  EXPECT_EQ(std::filesystem::path(drag1).parent_path(), std::filesystem::path(folder));

  // A file outside, reached through a link inside: the link goes, the file stays.
  const auto outside = std::filesystem::path(folder).parent_path() / ("outside-" + std::to_string(getpid()));
  std::filesystem::create_directories(outside);
  std::ofstream(outside / "keep.txt") << "kept";
  std::filesystem::create_directory_symlink(outside, std::filesystem::path(drag1) / "link");
  std::ofstream(std::filesystem::path(drag2) / "asset.tif") << "data";
  deleteTemporaryFolder(nullptr);
  EXPECT_FALSE(std::filesystem::exists(folder));
  EXPECT_TRUE(std::filesystem::exists(outside / "keep.txt"));
  std::filesystem::remove_all(outside);
  EXPECT_EQ(getTemporaryFolder(&folder, 0, 0), 0);

  const DragFormats& f = registerClipboardFormats();
  EXPECT_NE(f.record, 0u);
  EXPECT_NE(f.record, f.category);
  EXPECT_EQ(registerClipboardFormats().html, f.html);
}

// "CF_Q6_RECORD_ID": entries of 8 bytes, then the token and the window's
// serial; only whole entries with the tail, and at least one entry.
TEST(RecordIdBlocks, ReadBackAndSizesAreCheckedAtTheEdges) {
  const std::vector<RecordKey> records = {{1, 10}, {2, -3}};
  const std::vector<uint8_t> block = makeRecordIdBlock(0xA1B2C3D4u, 77, records);
  ASSERT_EQ(block.size(), 2u * 8 + 8);
  uint32_t token = 0, serial = 0;
  std::vector<RecordKey> read;
  ASSERT_TRUE(readRecordIdBlock(block.data(), block.size(), &token, &serial, &read));
  EXPECT_EQ(token, 0xA1B2C3D4u);
  EXPECT_EQ(serial, 77u);
  EXPECT_EQ(read, records);
  EXPECT_EQ(block[0], 1);  // little-endian catalog ID first
  EXPECT_EQ(block[16], 0xD4);
  // One entry and its tail (16 bytes) pass; 15, 17 and the tail alone fail.
  EXPECT_TRUE(readRecordIdBlock(block.data(), 16, &token, &serial, &read));
  EXPECT_EQ(read.size(), 1u);
  EXPECT_FALSE(readRecordIdBlock(block.data(), 15, &token, &serial, &read));
  EXPECT_FALSE(readRecordIdBlock(block.data(), 17, &token, &serial, &read));
  EXPECT_FALSE(readRecordIdBlock(block.data(), 8, &token, &serial, &read));
  EXPECT_FALSE(readRecordIdBlock(nullptr, 24, &token, &serial, &read));
}

}  // namespace
