#pragma once
// Blocks of one size for objects that one thread makes by the thousand and
// another one frees (queued actions, the peers of Java's event objects).
// Each thread keeps a few blocks of its own and trades them with the pool in
// batches, so neither thread takes the allocator's lock of the other, nor
// the allocator its memory back and forth, per object.
//
// The pool carves its blocks from a region of kRegionBytes, reserved at its
// first use (memory comes as blocks are first used), and keeps every block it
// carved for the next objects: at most that region stays with it.
// Once the region is carved up, further blocks, like requests of another size
// (a derived class), come from the allocator and go back to it.
//
// A pool lives as long as the process: threads give it their blocks at their
// end. A class takes its blocks from a pool with QUORVEL_POOLED_OBJECTS in
// its declaration (its operator new and delete, plain and nothrow).

#include <atomic>
#include <cstddef>
#include <new>

#include "platform/orvik/locks.h"

class CBlockPool {
 public:
  static constexpr size_t kBatch = 64;           // blocks per trade
  static constexpr size_t kCached = 2 * kBatch;  // a thread's own blocks at most
  static constexpr size_t kMaxPools = 16;
  static constexpr size_t kRegionBytes = size_t{32} << 20;

  explicit CBlockPool(size_t size);
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  // A block of `size` bytes (aligned as operator new aligns); throws
  // std::bad_alloc when there is none.
  void* allocate(size_t size);
  // The same, null when there is none.
  void* allocate(size_t size, const std::nothrow_t&) noexcept;
  void release(void* block, size_t size) noexcept;
  // Spare blocks in the pool itself (not in the threads' caches).
  size_t spareCount() const;
  // Whether the block is one of the pool's region.
  bool owns(const void* block) const;

  // Blocks of the region back into the pool itself (a thread's cache at its end).
  void giveBack(void* const* blocks, size_t count) noexcept;

  // The pool of one class; every library that uses it shares the one object.
  template <class T>
  static CBlockPool& of() {
    static CBlockPool* pool = new CBlockPool(sizeof(T));  // outlives every thread's use
    return *pool;
  }

 private:
  struct Block {
    Block* next;
  };
  // A block of the region, or null when none is left.
  void* take();
  // Into `blocks`, up to kBatch: spare ones, else new ones of the region;
  // false when the region has none left.
  bool refill(void** blocks, size_t* count) noexcept;

  size_t m_request;  // the size of the class's objects
  size_t m_stride;   // a block's size in the region: at least a pointer's, aligned
  size_t m_blocks;   // blocks of the region
  size_t m_id;       // the pool's place in each thread's caches; kMaxPools: no cache
  std::atomic<char*> m_region{nullptr};  // set once, read at every release
  // What threads change apart from what they only read.
  alignas(64) mutable CCthBriefMutex m_lock;
  Block* m_spare = nullptr;
  size_t m_spareCount = 0;
  size_t m_carved = 0;                   // blocks of the region handed out so far
  bool m_noRegion = false;               // the region could not be reserved
};

// In a class declaration: its objects come from CBlockPool::of<Class>().
#define QUORVEL_POOLED_OBJECTS(Class)                                                                          \
  static void* operator new(size_t size) { return CBlockPool::of<Class>().allocate(size); }                   \
  static void* operator new(size_t size, const std::nothrow_t& n) noexcept {                                  \
    return CBlockPool::of<Class>().allocate(size, n);                                                          \
  }                                                                                                            \
  static void operator delete(void* block, size_t size) noexcept { CBlockPool::of<Class>().release(block, size); } \
  static void operator delete(void* block, const std::nothrow_t&) noexcept {                                  \
    CBlockPool::of<Class>().release(block, sizeof(Class));                                                     \
  }
