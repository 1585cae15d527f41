#include "platform/orvik/block_pool.h"

#include <sys/mman.h>

namespace {

std::atomic<size_t> g_pools{0};

// One thread's blocks of every pool, made at its first use. At the thread's
// exit its blocks go back to their pools.
struct Cache {
  void* blocks[CBlockPool::kCached];
  size_t count = 0;
  CBlockPool* pool = nullptr;
};
struct Caches {
  Cache of[CBlockPool::kMaxPools];
};
// Plain variables (initial-exec: the library is loaded with the program), so
// that a block is taken without a call to find them; the holder that ends
// the caches with the thread is made at the thread's first use.
__attribute__((tls_model("initial-exec"))) thread_local Caches* t_caches = nullptr;
__attribute__((tls_model("initial-exec"))) thread_local bool t_ended = false;
struct CacheHolder {
  ~CacheHolder() {
    t_ended = true;
    Caches* ending = t_caches;
    t_caches = nullptr;
    if (!ending) return;
    for (Cache& cache : ending->of)
      if (cache.pool) cache.pool->giveBack(cache.blocks, cache.count);
    delete ending;
  }
};

Caches* newCaches() {
  if (t_ended) return nullptr;
  static thread_local CacheHolder holder;  // ends them at the thread's exit
  static_cast<void>(holder);
  t_caches = new (std::nothrow) Caches;
  return t_caches;
}

// The calling thread's cache of a pool; null once the thread's caches ended
// or when there is no memory for them.
Cache* cacheOf(size_t id, CBlockPool* pool) {
  if (id >= CBlockPool::kMaxPools) return nullptr;
  Caches* caches = t_caches;
  if (!caches && !(caches = newCaches())) return nullptr;
  Cache& cache = caches->of[id];
  cache.pool = pool;
  return &cache;
}

constexpr size_t kAlign = alignof(std::max_align_t);

}  // namespace

CBlockPool::CBlockPool(size_t size)
    : m_request(size),
      m_stride(((size < sizeof(Block) ? sizeof(Block) : size) + kAlign - 1) / kAlign * kAlign),
      m_blocks(kRegionBytes / m_stride),
      m_id(g_pools.fetch_add(1)) {
  if (m_id >= kMaxPools) m_id = kMaxPools;
}

bool CBlockPool::owns(const void* block) const {
  const char* region = m_region.load(std::memory_order_acquire);
  const auto* at = static_cast<const char*>(block);
  return region && at >= region && at < region + m_blocks * m_stride;
}

bool CBlockPool::refill(void** blocks, size_t* count) noexcept {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  while (*count < kBatch && m_spare) {
    blocks[(*count)++] = m_spare;
    m_spare = m_spare->next;
    --m_spareCount;
  }
  if (*count) return true;
  char* region = m_region.load(std::memory_order_relaxed);
  if (!region && !m_noRegion) {
    // Address space only: the pages come as the blocks are first used.
    void* reserved = mmap(nullptr, m_blocks * m_stride, PROT_READ | PROT_WRITE,
                          MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (reserved == MAP_FAILED) {
      m_noRegion = true;
    } else {
      region = static_cast<char*>(reserved);
      m_region.store(region, std::memory_order_release);
    }
  }
  while (region && *count < kBatch && m_carved < m_blocks) blocks[(*count)++] = region + m_stride * m_carved++;
  return *count > 0;
}

void CBlockPool::giveBack(void* const* blocks, size_t count) noexcept {
  if (!count) return;
  // Linked first, then handed over in one step.
  Block* first = nullptr;
  Block* last = nullptr;
  for (size_t b = 0; b < count; ++b) {
    auto* block = static_cast<Block*>(blocks[b]);
    block->next = first;
    first = block;
    if (!last) last = block;
  }
  std::lock_guard<CCthBriefMutex> g(m_lock);
  last->next = m_spare;
  m_spare = first;
  m_spareCount += count;
}

void* CBlockPool::take() {
  Cache* cache = cacheOf(m_id, this);
  if (cache) {
    if (cache->count == 0 && !refill(cache->blocks, &cache->count)) return nullptr;
    return cache->blocks[--cache->count];
  }
  // No cache (the thread is ending): a block of the pool itself.
  void* some[kBatch];
  size_t count = 0;
  if (!refill(some, &count)) return nullptr;
  giveBack(some + 1, count - 1);
  return some[0];
}

void* CBlockPool::allocate(size_t size) {
  if (size == m_request)
    if (void* block = take()) return block;
  return ::operator new(size);
}

void* CBlockPool::allocate(size_t size, const std::nothrow_t&) noexcept {
  if (size == m_request)
    if (void* block = take()) return block;
  return ::operator new(size, std::nothrow);
}

void CBlockPool::release(void* block, size_t size) noexcept {
  if (!block) return;
  if (size != m_request || !owns(block)) {
    ::operator delete(block);
    return;
  }
  Cache* cache = cacheOf(m_id, this);
  if (!cache) {
    giveBack(&block, 1);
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
  std::lock_guard<CCthBriefMutex> g(m_lock);
  return m_spareCount;
}
