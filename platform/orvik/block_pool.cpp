#include "platform/orvik/block_pool.h"

#include <atomic>

namespace {

std::atomic<size_t> g_pools{0};

// One thread's blocks of every pool, made at its first use. Once the thread's
// caches ended (at its exit), its blocks go straight to the allocator.
struct Cache {
  void* blocks[CBlockPool::kCached];
  size_t count = 0;
};
struct Caches {
  Cache of[CBlockPool::kMaxPools];
};
thread_local bool t_ended = false;  // trivially destroyed: readable to the thread's very end
struct CacheHolder {
  Caches* caches = nullptr;
  ~CacheHolder() {
    t_ended = true;
    if (!caches) return;
    for (Cache& cache : caches->of)
      for (size_t b = 0; b < cache.count; ++b) ::operator delete(cache.blocks[b]);
    delete caches;
  }
};
thread_local CacheHolder t_holder;

// The calling thread's cache of a pool; null once the thread's caches ended
// or when there is no memory for them.
Cache* cacheOf(size_t id) {
  if (t_ended || id >= CBlockPool::kMaxPools) return nullptr;
  if (!t_holder.caches) t_holder.caches = new (std::nothrow) Caches;
  return t_holder.caches ? &t_holder.caches->of[id] : nullptr;
}

}  // namespace

CBlockPool::CBlockPool(size_t size) : m_size(size), m_id(g_pools.fetch_add(1)) {
  if (m_id >= kMaxPools) m_id = kMaxPools;
  m_spare.reserve(kKeptBlocks);
}

void* CBlockPool::take() {
  Cache* cache = cacheOf(m_id);
  if (!cache) return nullptr;
  if (cache->count == 0) refill(cache->blocks, &cache->count);
  return cache->count ? cache->blocks[--cache->count] : nullptr;
}

void CBlockPool::refill(void** blocks, size_t* count) {
  std::lock_guard<std::mutex> g(m_lock);
  while (*count < kBatch && !m_spare.empty()) {
    blocks[(*count)++] = m_spare.back();
    m_spare.pop_back();
  }
}

void CBlockPool::giveBack(void** blocks, size_t count) {
  size_t kept = 0;
  {
    std::lock_guard<std::mutex> g(m_lock);
    while (kept < count && m_spare.size() < kKeptBlocks) m_spare.push_back(blocks[kept++]);
  }
  for (size_t b = kept; b < count; ++b) ::operator delete(blocks[b]);
}

void* CBlockPool::allocate(size_t size) {
  if (size == m_size)
    if (void* block = take()) return block;
  return ::operator new(size);
}

void* CBlockPool::allocate(size_t size, const std::nothrow_t&) noexcept {
  if (size == m_size)
    if (void* block = take()) return block;
  return ::operator new(size, std::nothrow);
}

void CBlockPool::release(void* block, size_t size) noexcept {
  if (!block) return;
  Cache* cache = size == m_size ? cacheOf(m_id) : nullptr;
  if (!cache) {
    ::operator delete(block);
    return;
  }
  if (cache->count == kCached) {
    // The oldest half goes back to the pool, for the thread that makes them.
    giveBack(cache->blocks, kBatch);
    for (size_t b = kBatch; b < kCached; ++b) cache->blocks[b - kBatch] = cache->blocks[b];
    cache->count -= kBatch;
  }
  cache->blocks[cache->count++] = block;
}

size_t CBlockPool::spareCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_spare.size();
}
