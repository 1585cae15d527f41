#include "viewer/base/memory.h"

#include <utility>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <malloc.h>

namespace {

// The header in front of a plain block: its size. 16 bytes keep the data as
// aligned as malloc's own.
struct BlockHeader {
  size_t size;
  size_t unused;
};
static_assert(sizeof(BlockHeader) == 16);

BlockHeader* headerOf(const void* data) {
  return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(data)) - sizeof(BlockHeader));
}

// A pool with what its list and its slots need to be found at once: the
// public part first, then the neighbour in the pool list (for unlinking),
// the neighbours among the pools with a free slot, and a stack of its free
// slots. Pools are aligned to kPoolAlign, so a slot finds its pool from its
// own address. Taking and freeing a slot cost the same however many pools
// there are, and freeing a document of a million handles stays linear.
struct PoolRecord {
  MasterPointerPool pool;
  PoolRecord* previous;  // in the list of all pools (its head is gPools)
  PoolRecord* nextOpen;  // in the list of pools with a free slot
  PoolRecord* previousOpen;
  uint32_t freeCount;
  uint16_t freeSlots[kPoolSlots];  // indexes; the top is taken next
};
constexpr size_t kPoolAlign = 8192;
static_assert(sizeof(PoolRecord) <= kPoolAlign);
static_assert(offsetof(PoolRecord, pool) == 0);

MasterPointerPool* gPools = nullptr;
PoolRecord* gOpenPools = nullptr;
// The last pool emptied, kept outside the lists for the next one: a program
// whose handles come and go around a pool's edge (a reader freeing all it
// made, thousands of times) does not allocate and free a pool each time.
PoolRecord* gSparePool = nullptr;

PoolRecord* recordOf(MasterPointerPool* pool) { return reinterpret_cast<PoolRecord*>(pool); }

PoolRecord* poolOfSlot(Handle h) {
  return reinterpret_cast<PoolRecord*>(reinterpret_cast<uintptr_t>(h) & ~(uintptr_t{kPoolAlign} - 1));
}

void linkOpen(PoolRecord* p) {
  p->previousOpen = nullptr;
  p->nextOpen = gOpenPools;
  if (gOpenPools) gOpenPools->previousOpen = p;
  gOpenPools = p;
}

void unlinkOpen(PoolRecord* p) {
  if (p->previousOpen) p->previousOpen->nextOpen = p->nextOpen;
  else gOpenPools = p->nextOpen;
  if (p->nextOpen) p->nextOpen->previousOpen = p->previousOpen;
  p->nextOpen = p->previousOpen = nullptr;
}

PoolRecord* newPool() {
  void* raw = std::exchange(gSparePool, nullptr);
  if (!raw && (posix_memalign(&raw, kPoolAlign, sizeof(PoolRecord)) != 0 || !raw)) return nullptr;
  auto* p = static_cast<PoolRecord*>(raw);
  p->pool.used = 0;
  for (auto& slot : p->pool.slots) slot = {nullptr, kFreeSlot};
  // Slots are handed out from the first on.
  p->freeCount = kPoolSlots;
  for (int i = 0; i < kPoolSlots; ++i) p->freeSlots[i] = static_cast<uint16_t>(kPoolSlots - 1 - i);
  p->pool.next = gPools;
  p->previous = nullptr;
  if (gPools) recordOf(gPools)->previous = p;
  gPools = &p->pool;
  linkOpen(p);
  return p;
}

Handle takeSlot() {
  PoolRecord* p = gOpenPools ? gOpenPools : newPool();
  if (!p) return nullptr;
  Handle h = &p->pool.slots[p->freeSlots[--p->freeCount]];
  ++p->pool.used;
  if (p->freeCount == 0) unlinkOpen(p);
  *h = {nullptr, 0};
  return h;
}

bool isLive(Handle h) { return h && h->size != kFreeSlot; }

void releaseSlot(Handle h) {
  PoolRecord* p = poolOfSlot(h);
  *h = {nullptr, kFreeSlot};
  if (p->freeCount == 0) linkOpen(p);
  p->freeSlots[p->freeCount++] = static_cast<uint16_t>(h - p->pool.slots);
  if (--p->pool.used) return;
  unlinkOpen(p);
  if (p->previous) p->previous->pool.next = p->pool.next;
  else gPools = p->pool.next;
  if (p->pool.next) recordOf(p->pool.next)->previous = p->previous;
  std::free(std::exchange(gSparePool, p));
}

Result newHandle(Handle* out, uint32_t size, bool clear) {
  void* block = nullptr;
  if (size > 0) {
    block = clear ? std::calloc(1, size) : std::malloc(size);
    if (!block) return resOutOfMemory;
  }
  Handle h = takeSlot();
  if (!h) {
    std::free(block);
    return resOutOfMemory;
  }
  *h = {block, size};
  *out = h;
  return resOk;
}

}  // namespace

// ---- plain blocks ----

static Result newPtr(void** out, uint32_t size, bool clear) {
  const size_t total = sizeof(BlockHeader) + size;
  void* raw = clear ? std::calloc(1, total) : std::malloc(total);
  if (!raw) return resOutOfMemory;
  auto* header = static_cast<BlockHeader*>(raw);
  header->size = size;
  *out = header + 1;
  return resOk;
}

Result memNewPtr(void** out, uint32_t size) { return newPtr(out, size, false); }
Result memNewPtrClear(void** out, uint32_t size) { return newPtr(out, size, true); }

Result memResizePtr(void** inOut, uint32_t newSize) {
  if (!*inOut) return memNewPtr(inOut, newSize);
  void* raw = std::realloc(headerOf(*inOut), sizeof(BlockHeader) + newSize);
  if (!raw) return resOutOfMemory;
  auto* header = static_cast<BlockHeader*>(raw);
  header->size = newSize;
  *inOut = header + 1;
  return resOk;
}

uint32_t memGetPtrSize(const void* data) {
  return data ? static_cast<uint32_t>(headerOf(data)->size) : 0;
}

void memDisposePtr(void* data) {
  if (data) std::free(headerOf(data));
}

// ---- handles ----

Result memNewHandle(Handle* out, uint32_t size) { return newHandle(out, size, false); }
Result memNewHandleClear(Handle* out, uint32_t size) { return newHandle(out, size, true); }
Result memNewHandleZeroed(Handle* out, uint32_t size) { return newHandle(out, size, true); }

Result memNewHandleClearTry(Handle* out, uint32_t size, bool tryZeroedFirst) {
  *out = nullptr;
  Result r = resOutOfMemory;
  if (tryZeroedFirst) r = memNewHandleZeroed(out, size);
  if (!*out) r = memNewHandleClear(out, size);
  return r;
}

Result memSetHandleSize(Handle h, uint32_t newSize) {
  if (!isLive(h)) return resOk;
  if (newSize == 0) {
    std::free(h->data);
    *h = {nullptr, 0};
    return resOk;
  }
  if (h->size == 0) {
    void* block = std::calloc(1, newSize);
    if (!block) return resOutOfMemory;
    *h = {block, newSize};
    return resOk;
  }
  if (newSize > h->size) {
    // Handles grown a piece at a time (appends) take the room their block
    // already has, and a block that must move grows by half again, so a run
    // of appends costs linear time whatever the allocator does on realloc.
    if (malloc_usable_size(h->data) >= newSize) {
      h->size = newSize;
      return resOk;
    }
    const size_t roomy = h->size + h->size / 2;
    if (roomy > newSize) {
      if (void* block = std::realloc(h->data, roomy)) {
        *h = {block, newSize};
        return resOk;
      }
    }
  }
  void* block = std::realloc(h->data, newSize);
  if (!block) return resOutOfMemory;
  *h = {block, newSize};
  return resOk;
}

Result memGrowHandle(Handle* inOut, uint32_t newSize) {
  Handle old = *inOut;
  if (memSetHandleSize(old, newSize) == resOk) return resOk;
  Handle fresh = nullptr;
  Result r = memNewHandleClear(&fresh, newSize);
  if (r != resOk) return r;
  const size_t keep = old->size < newSize ? old->size : newSize;
  if (keep) std::memcpy(fresh->data, old->data, keep);
  memDisposeHandle(old);
  *inOut = fresh;
  return resOk;
}

uint32_t memGetHandleSize(Handle h) { return isLive(h) ? static_cast<uint32_t>(h->size) : 0; }

void memDisposeHandle(Handle h) {
  if (!isLive(h)) return;
  std::free(h->data);
  releaseSlot(h);
}

void memFreeAllPools() {
  while (gPools) {
    MasterPointerPool* p = gPools;
    gPools = p->next;
    for (auto& slot : p->slots)
      if (slot.size != kFreeSlot) std::free(slot.data);
    std::free(p);
  }
  gOpenPools = nullptr;
  std::free(std::exchange(gSparePool, nullptr));
}

void memShutdown() { memFreeAllPools(); }

const MasterPointerPool* memFirstPool() { return gPools; }

int memPoolCount() {
  int n = 0;
  for (MasterPointerPool* p = gPools; p; p = p->next) ++n;
  return n;
}

// ---- handle helpers ----

Result memCopyHandleInto(Handle source, Handle destination) {
  if (!source) return resOk;
  const uint32_t n = memGetHandleSize(source);
  Result r = memSetHandleSize(destination, n);
  if (r != resOk) return r;
  if (n && isLive(destination)) std::memcpy(destination->data, source->data, n);
  return resOk;
}

Result memDuplicateHandle(Handle source, Handle* out) {
  *out = nullptr;
  if (!source) return resOk;
  const uint32_t n = memGetHandleSize(source);
  Result r = memNewHandle(out, n);
  if (r == resOk && n) std::memcpy((*out)->data, source->data, n);
  return r;
}

Result memAppendToHandle(Handle h, const void* source, uint32_t n) {
  return memInsertIntoHandle(h, source, n, memGetHandleSize(h));
}

Result memNewHandleFromPtr(const void* source, Handle* out, uint32_t n) {
  Result r = memNewHandle(out, n);
  if (r == resOk && n) std::memcpy((*out)->data, source, n);
  return r;
}

Result memInsertIntoHandle(Handle h, const void* source, uint32_t n, uint32_t offset) {
  if (!isLive(h) || n == 0) return resOk;
  const uint32_t size = memGetHandleSize(h);
  if (offset > size) offset = size;
  Result r = memSetHandleSize(h, size + n);
  if (r != resOk) return r;
  char* bytes = static_cast<char*>(h->data);
  std::memmove(bytes + offset + n, bytes + offset, size - offset);
  std::memcpy(bytes + offset, source, n);
  return resOk;
}

Result memDeleteFromHandle(Handle h, uint32_t n, uint32_t offset) {
  const uint32_t size = memGetHandleSize(h);
  if (offset >= size || n == 0) return resOk;
  if (n > size - offset) n = size - offset;
  char* bytes = static_cast<char*>(h->data);
  std::memmove(bytes + offset, bytes + offset + n, size - offset - n);
  return memSetHandleSize(h, size - n);
}

// ---- raw memory ----

void memClear(void* destination, size_t n) {
  if (n) std::memset(destination, 0, n);
}
void memClearLongs(void* destination, size_t words) { memClear(destination, words * 4); }

void memMove(const void* source, void* destination, size_t n) {
  if (n && source != destination) std::memmove(destination, source, n);
}
void memMoveLongs(const void* source, void* destination, size_t words) { memMove(source, destination, words * 4); }

void memInvertBytes(void* area, long n) {
  auto* p = static_cast<unsigned char*>(area);
  for (long i = 0; i < n; ++i) p[i] = static_cast<unsigned char>(~p[i]);
}

int memEqual(const void* a, const void* b, size_t n) { return n == 0 || std::memcmp(a, b, n) == 0 ? 1 : 0; }
int memEqualLongs(const void* a, const void* b, size_t words) { return memEqual(a, b, words * 4); }
