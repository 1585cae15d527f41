// The block pools: blocks come from one region of the pool's own, up to its
// size, then from the allocator; blocks freed on another thread come back to
// the thread that makes them.

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "platform/orvik/block_pool.h"

namespace {

// A class whose region holds exactly 32 blocks.
struct Big {
  char bytes[CBlockPool::kRegionBytes / 32];
};

TEST(BlockPool, TheRegionHoldsItsBlocksAndTheNextComesFromTheAllocator) {
  CBlockPool& pool = *new CBlockPool(sizeof(Big));  // a pool lives as long as the process
  std::vector<void*> blocks;
  for (int i = 0; i < 32; ++i) {
    blocks.push_back(pool.allocate(sizeof(Big)));
    ASSERT_TRUE(pool.owns(blocks.back())) << "block " << i << " of the region";
  }
  void* beyond = pool.allocate(sizeof(Big));
  EXPECT_FALSE(pool.owns(beyond)) << "the 33rd is the allocator's";
  void* other = pool.allocate(sizeof(Big) + 1);
  EXPECT_FALSE(pool.owns(other)) << "so is one of another size";
  pool.release(other, sizeof(Big) + 1);
  pool.release(beyond, sizeof(Big));
  for (void* block : blocks) pool.release(block, sizeof(Big));
  // Given back, they serve again.
  std::vector<void*> again;
  for (int i = 0; i < 32; ++i) {
    again.push_back(pool.allocate(sizeof(Big), std::nothrow));
    ASSERT_TRUE(again.back() && pool.owns(again.back())) << "block " << i << " again";
  }
  for (void* block : again) pool.release(block, sizeof(Big));
}

TEST(BlockPool, BlocksFreedOnAnotherThreadComeBackToThePool) {
  CBlockPool& pool = *new CBlockPool(64);
  std::vector<void*> blocks;  // four trades' worth: this thread keeps none over
  for (int i = 0; i < 256; ++i) blocks.push_back(pool.allocate(64));
  const size_t before = pool.spareCount();
  // More than a thread keeps: the rest goes to the pool at once, and what
  // it keeps goes there when it ends.
  std::thread([&] {
    for (void* block : blocks) pool.release(block, 64);
  }).join();
  EXPECT_EQ(pool.spareCount(), before + 256);
  // This thread's next blocks are those, not new ones.
  const std::set<void*> freed(blocks.begin(), blocks.end());
  for (int i = 0; i < 256; ++i) {
    blocks[i] = pool.allocate(64);
    EXPECT_TRUE(freed.count(blocks[i])) << "block " << i;
  }
  EXPECT_EQ(pool.spareCount(), before);
  for (void* block : blocks) pool.release(block, 64);
}

}  // namespace
