#include "platform/orvik/memory.h"

#include <malloc.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The handle record: `data` comes first so that a Handle is &record->data.
struct HandleRecord {
  uint8_t* data;
  size_t size;
  BYTE locked;
};

HandleRecord* recordOf(Handle h) { return reinterpret_cast<HandleRecord*>(h); }

// Pointers carry their size in a header in front of the data.
struct alignas(std::max_align_t) PtrHeader {
  size_t size;
};

}  // namespace

Handle ommNewHdl(size_t size, long) {
  auto* r = new (std::nothrow) HandleRecord{nullptr, size, 0};
  if (!r) return nullptr;
  r->data = static_cast<uint8_t*>(std::calloc(size ? size : 1, 1));
  if (!r->data) {
    delete r;
    return nullptr;
  }
  return &r->data;
}

BYTE ommResizeHdl(Handle h, size_t size) {
  if (!h) return 0;
  HandleRecord* r = recordOf(h);
  if (r->locked && size > r->size) return 0;
  auto* p = static_cast<uint8_t*>(std::realloc(r->data, size ? size : 1));
  if (!p) return 0;
  if (size > r->size) std::memset(p + r->size, 0, size - r->size);
  r->data = p;
  r->size = size;
  return 1;
}

size_t ommGetHdlSize(Handle h) { return h ? recordOf(h)->size : 0; }

BYTE ommSetHdlLock(Handle h, BYTE lock) {
  if (!h) return 0;
  BYTE was = recordOf(h)->locked;
  recordOf(h)->locked = lock ? 1 : 0;
  return was;
}

BYTE ommGetHdlLock(Handle h) { return h ? recordOf(h)->locked : 0; }

void ommDisposeHdl(Handle h) {
  if (!h) return;
  std::free(recordOf(h)->data);
  delete recordOf(h);
}

BYTE ommNewPtr(size_t size, Ptr* out) {
  if (!out) return 0;
  *out = nullptr;
  if (size > SIZE_MAX - sizeof(PtrHeader)) return 0;
  auto* head = static_cast<PtrHeader*>(std::calloc(1, sizeof(PtrHeader) + size));
  if (!head) return 0;
  head->size = size;
  *out = head + 1;
  return 1;
}

size_t ommGetPtrSize(Ptr p) { return p ? (static_cast<PtrHeader*>(p) - 1)->size : 0; }

void ommDisposePtr(Ptr p) {
  if (p) std::free(static_cast<PtrHeader*>(p) - 1);
}

int ummCompareBytes(const void* a, size_t aSize, const void* b, size_t bSize) {
  size_t n = aSize < bSize ? aSize : bSize;
  int c = n ? std::memcmp(a, b, n) : 0;
  if (c) return c < 0 ? -1 : 1;
  return aSize == bSize ? 0 : aSize < bSize ? -1 : 1;
}

void ummClearBytes(void* p, size_t size) {
  if (p && size) std::memset(p, 0, size);
}

void ummInvertBytes(void* p, size_t size) {
  auto* b = static_cast<uint8_t*>(p);
  for (size_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(~b[i]);
}

void ummSetBit(void* p, size_t bit) { static_cast<uint8_t*>(p)[bit / 8] |= static_cast<uint8_t>(0x80u >> (bit % 8)); }
void ummClearBit(void* p, size_t bit) { static_cast<uint8_t*>(p)[bit / 8] &= static_cast<uint8_t>(~(0x80u >> (bit % 8))); }
BYTE ummTestBit(const void* p, size_t bit) {
  return (static_cast<const uint8_t*>(p)[bit / 8] & (0x80u >> (bit % 8))) ? 1 : 0;
}

BYTE ummAppendPtrToHdl(const void* data, size_t size, Handle h) {
  if (!h) return 0;
  size_t old = ommGetHdlSize(h);
  if (size > SIZE_MAX - old || !ommResizeHdl(h, old + size)) return 0;
  if (size) std::memcpy(*h + old, data, size);
  return 1;
}

Handle ummNewHdlFromPtr(const void* data, size_t size) {
  Handle h = ommNewHdl(size);
  if (h && size) std::memcpy(*h, data, size);
  return h;
}

Handle ummNewHdlFromHdl(Handle h) { return h ? ummNewHdlFromPtr(*h, ommGetHdlSize(h)) : nullptr; }

long ummHex2Bin(const char* hex, void* out, size_t size) {
  if (!hex) return -1;
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  auto* b = static_cast<uint8_t*>(out);
  size_t n = 0;
  for (; hex[0] && hex[1]; hex += 2) {
    int hi = digit(hex[0]), lo = digit(hex[1]);
    if (hi < 0 || lo < 0 || n >= size) return -1;
    b[n++] = static_cast<uint8_t>(hi << 4 | lo);
  }
  return *hex ? -1 : static_cast<long>(n);
}

namespace {
std::atomic<long> g_automaticCollection{1};
}  // namespace

void setAutomaticGarbageCollection(long on) {
  g_automaticCollection = on ? 1 : 0;
  mallopt(M_TRIM_THRESHOLD, on ? static_cast<int>(kAutomaticCollectionThreshold) : INT_MAX);
}

long getAutomaticGarbageCollection() { return g_automaticCollection; }
