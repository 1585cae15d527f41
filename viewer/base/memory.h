#pragma once
// Memory of the viewer: plain blocks reached by their data pointer, and blocks
// reached through a Handle, a pointer to a master-pointer slot that holds the
// block's address and size. The handle stays the same for the block's life;
// the block moves only when the handle is resized. Slots come from chained
// pools of 256. The viewer is single-threaded: the pool list is unguarded.

#include <cstddef>
#include <cstdint>

#include "viewer/base/result.h"

// One slot of a pool: the block's address (null when the size is 0) and its
// size; kFreeSlot in `size` marks a free slot.
struct MasterPointer {
  void* data;
  size_t size;
};
using Handle = MasterPointer*;

constexpr size_t kFreeSlot = SIZE_MAX;
constexpr int kPoolSlots = 256;

struct MasterPointerPool {
  MasterPointerPool* next;
  uint32_t used;
  MasterPointer slots[kPoolSlots];
};

// The block of a handle, or null.
inline void* memHandleData(Handle h) { return h ? h->data : nullptr; }
template <class T>
T* memHandleAs(Handle h) { return static_cast<T*>(memHandleData(h)); }

// Plain blocks: the size lives in a header in front of the data.
Result memNewPtr(void** out, uint32_t size);
Result memNewPtrClear(void** out, uint32_t size);
Result memResizePtr(void** inOut, uint32_t newSize);
uint32_t memGetPtrSize(const void* data);
void memDisposePtr(void* data);

// Handles.
Result memNewHandle(Handle* out, uint32_t size);
Result memNewHandleClear(Handle* out, uint32_t size);
Result memNewHandleZeroed(Handle* out, uint32_t size);
Result memNewHandleClearTry(Handle* out, uint32_t size, bool tryZeroedFirst);
Result memSetHandleSize(Handle h, uint32_t newSize);
Result memGrowHandle(Handle* inOut, uint32_t newSize);
uint32_t memGetHandleSize(Handle h);
void memDisposeHandle(Handle h);
// Mark the places where a caller holds a pointer into a handle's block.
inline int memGetHandleState(Handle) { return 0; }
inline int memGetHandleStateOf(Handle h) { return memGetHandleState(h); }
inline void memNoOp() {}
// Frees every pool and every block still held; called once at exit.
void memFreeAllPools();
void memShutdown();

// Handle helpers (source first).
Result memCopyHandleInto(Handle source, Handle destination);
Result memDuplicateHandle(Handle source, Handle* out);
Result memAppendToHandle(Handle h, const void* source, uint32_t n);
Result memNewHandleFromPtr(const void* source, Handle* out, uint32_t n);
Result memInsertIntoHandle(Handle h, const void* source, uint32_t n, uint32_t offset);
Result memDeleteFromHandle(Handle h, uint32_t n, uint32_t offset);

// The pool list, for tests and diagnostics.
const MasterPointerPool* memFirstPool();
int memPoolCount();

// Raw memory (source first).
void memClear(void* destination, size_t n);
void memClearLongs(void* destination, size_t words);
void memMove(const void* source, void* destination, size_t n);
void memMoveLongs(const void* source, void* destination, size_t words);
void memInvertBytes(void* area, long n);
int memEqual(const void* a, const void* b, size_t n);
int memEqualLongs(const void* a, const void* b, size_t words);
