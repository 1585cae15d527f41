#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "application/shell/hand_over.h"
#include "platform/qcore/ipc_memory.h"
#include "tests/support/test_env.h"

namespace {

TEST(HandOverBlock, TheReceiverReadsWhatTheSenderWrote) {
  CIPCMemory block;
  void* address = block.initialize(kHandOverBlockSize);
  ASSERT_NE(address, nullptr);
  const std::u16string text = u"\"/home/jö/my \\\"best\\\" catalog.ccf\" -debug \"文件.cfe\"";
  ASSERT_TRUE(writeHandOverText(address, kHandOverBlockSize, text));
  std::u16string received;
  ASSERT_TRUE(receiveHandOverBlock(block.getKey(), received));
  EXPECT_EQ(received, text);
}

TEST(HandOverBlock, RefusesBadBlocks) {
  std::u16string received;
  {
    CIPCMemory block;  // no terminator anywhere in the 1024 bytes
    void* address = block.initialize(kHandOverBlockSize);
    ASSERT_NE(address, nullptr);
    std::memset(address, 'A', kHandOverBlockSize);
    EXPECT_FALSE(receiveHandOverBlock(block.getKey(), received));
  }
  {
    CIPCMemory block;  // longer than 1024 bytes: the end lies past the hand-over size
    void* address = block.initialize(2 * kHandOverBlockSize);
    ASSERT_NE(address, nullptr);
    std::memset(address, 'A', 2 * kHandOverBlockSize - 2);
    EXPECT_FALSE(receiveHandOverBlock(block.getKey(), received));
  }
  {
    CIPCMemory block;  // shorter than a hand-over block
    void* address = block.initialize(16);
    ASSERT_NE(address, nullptr);
    EXPECT_FALSE(receiveHandOverBlock(block.getKey(), received));
  }
  EXPECT_FALSE(receiveHandOverBlock(0, received));
  EXPECT_FALSE(receiveHandOverBlock(0x1234567, received));  // nobody made it
  EXPECT_TRUE(received.empty());
}

TEST(HandOverBlock, RefusesABlockOfAnotherUser) {
  // Another user's blocks live in that user's runtime folder.
  const auto dir = quorvel::test::freshDir("other-user");
  const auto runtime = dir / "runtime";
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all);
  const auto done = dir / "done";
  const std::string command = "XDG_RUNTIME_DIR='" + runtime.string() + "' '" + FOREIGN_BLOCK + "' '" +
                              done.string() + "'";
  FILE* child = popen(command.c_str(), "r");
  ASSERT_NE(child, nullptr);
  unsigned key = 0;
  const int got = std::fscanf(child, "%u", &key);
  std::u16string received;
  const bool opened = got == 1 && receiveHandOverBlock(key, received);
  std::ofstream(done).put('x');
  EXPECT_EQ(pclose(child), 0);
  ASSERT_EQ(got, 1);
  EXPECT_NE(key, 0u);
  EXPECT_FALSE(opened);
  EXPECT_TRUE(received.empty());
}

TEST(HandOverBlock, NoRunningInstanceMeansThisOneStarts) {
  bool handedOver = true;
  EXPECT_TRUE(handOverToRunningInstance(u"\"a b.ccf\"", &handedOver));
  EXPECT_FALSE(handedOver);
}

}  // namespace
