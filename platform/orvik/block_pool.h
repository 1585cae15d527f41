#pragma once
// Blocks of one size for objects that one thread makes by the thousand and
// another one frees (queued actions, the peers of Java's event objects).
// Each thread keeps a few blocks of its own and trades them with the pool in
// batches, so neither thread takes the allocator's lock of the other per
// object. A pool keeps at most kKeptBlocks spare blocks; the rest go back to
// the allocator. A request of another size (a derived class) goes to the
// allocator, as does everything once a thread's cache ended.
//
// A class takes its blocks from a pool with CBlockPool::Of in its
// declaration (its operator new and delete, plain and nothrow).

#include <cstddef>
#include <mutex>
#include <new>
#include <vector>

class CBlockPool {
 public:
  static constexpr size_t kBatch = 64;         // blocks per trade
  static constexpr size_t kCached = 2 * kBatch;  // a thread's own blocks at most
  static constexpr size_t kKeptBlocks = 8192;  // spare blocks of the pool at most
  static constexpr size_t kMaxPools = 16;

  explicit CBlockPool(size_t size);
  CBlockPool(const CBlockPool&) = delete;
  CBlockPool& operator=(const CBlockPool&) = delete;

  // A block of `size` bytes (aligned as operator new aligns); throws
  // std::bad_alloc when there is none.
  void* allocate(size_t size);
  // The same, null when there is none.
  void* allocate(size_t size, const std::nothrow_t&) noexcept;
  void release(void* block, size_t size) noexcept;
  size_t blockSize() const { return m_size; }
  // Spare blocks in the pool itself (not in the threads' caches).
  size_t spareCount() const;

  // The pool of one class; every library that uses it shares the one object.
  template <class T>
  static CBlockPool& of() {
    static CBlockPool* pool = new CBlockPool(sizeof(T));  // outlives every thread's use
    return *pool;
  }

 private:
  void* take();
  void refill(void** blocks, size_t* count);
  void giveBack(void** blocks, size_t count);

  size_t m_size;
  size_t m_id;  // the pool's place in each thread's caches; kMaxPools: no cache
  mutable std::mutex m_lock;
  std::vector<void*> m_spare;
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
