// Global memory blocks. Moveable handles are odd numbers, so they never equal
// the (aligned) address of a fixed block.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/win32/errors.h"
#include "platform/win32/kernel/memory.h"

namespace {

struct Block {
  void* data;
  size_t size;
  unsigned locks = 0;
  bool fixed;
};

struct Blocks {
  std::mutex lock;
  std::unordered_map<uintptr_t, Block> byHandle;
  uintptr_t nextId = 1;
};

Blocks& blocks() {
  static Blocks* b = new Blocks;
  return *b;
}

uintptr_t keyOf(HGLOBAL h) { return reinterpret_cast<uintptr_t>(h); }

}  // namespace

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes) {
  void* data = (flags & GMEM_ZEROINIT) ? std::calloc(1, bytes ? bytes : 1) : std::malloc(bytes ? bytes : 1);
  if (!data) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  const bool fixed = !(flags & GMEM_MOVEABLE);
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  uintptr_t key = fixed ? reinterpret_cast<uintptr_t>(data) : ((b.nextId++ << 4) | 1);
  b.byHandle[key] = Block{data, bytes, 0, fixed};
  return reinterpret_cast<HGLOBAL>(key);
}

HGLOBAL GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  auto it = b.byHandle.find(keyOf(memory));
  if (it == b.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  Block block = it->second;
  // A fixed block may move only when the caller allows it; a locked moveable one not at all.
  const bool mayMove = block.fixed ? (flags & GMEM_MOVEABLE) != 0 : block.locks == 0;
  if (!mayMove && bytes > block.size) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  void* data = block.data;
  if (mayMove) {
    data = std::realloc(block.data, bytes ? bytes : 1);
    if (!data) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
  }
  if ((flags & GMEM_ZEROINIT) && bytes > block.size) std::memset(static_cast<char*>(data) + block.size, 0, bytes - block.size);
  block.data = data;
  block.size = bytes;
  uintptr_t key = it->first;
  if (block.fixed) {
    b.byHandle.erase(it);
    key = reinterpret_cast<uintptr_t>(data);
  }
  b.byHandle[key] = block;
  return reinterpret_cast<HGLOBAL>(key);
}

HGLOBAL GlobalFree(HGLOBAL memory) {
  if (!memory) return nullptr;
  void* data = nullptr;
  {
    Blocks& b = blocks();
    std::lock_guard<std::mutex> guard(b.lock);
    auto it = b.byHandle.find(keyOf(memory));
    if (it == b.byHandle.end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return memory;
    }
    data = it->second.data;
    b.byHandle.erase(it);
  }
  std::free(data);
  return nullptr;
}

LPVOID GlobalLock(HGLOBAL memory) {
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  auto it = b.byHandle.find(keyOf(memory));
  if (it == b.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  if (!it->second.fixed) ++it->second.locks;
  return it->second.data;
}

BOOL GlobalUnlock(HGLOBAL memory) {
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  auto it = b.byHandle.find(keyOf(memory));
  if (it == b.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  Block& block = it->second;
  if (block.fixed || block.locks == 0) {
    SetLastError(ERROR_NOT_LOCKED);
    return FALSE;
  }
  if (--block.locks > 0) return TRUE;
  SetLastError(ERROR_SUCCESS);
  return FALSE;
}

SIZE_T GlobalSize(HGLOBAL memory) {
  Blocks& b = blocks();
  std::lock_guard<std::mutex> guard(b.lock);
  auto it = b.byHandle.find(keyOf(memory));
  if (it == b.byHandle.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  return it->second.size;
}
