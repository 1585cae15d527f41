#pragma once
// Hand-over memory: a named block of shared memory that one process makes and
// another opens by its key (a 32-bit number), over the kernel layer's named
// mappings. The block lives while any process has it open.

#include <cstddef>
#include <cstdint>

#include "platform/win32/types.h"

class CIPCMemory {
 public:
  CIPCMemory() = default;
  ~CIPCMemory() { close(); }
  CIPCMemory(const CIPCMemory&) = delete;
  CIPCMemory& operator=(const CIPCMemory&) = delete;

  // Makes a new zeroed block of `size` bytes under a fresh key; its address,
  // or null on failure.
  void* initialize(size_t size);
  // Opens the block of a key made by another process (or this one); null
  // when there is none.
  void* initialize(uint32_t key, size_t size);
  uint32_t getKey() const { return key_; }
  void* getAddress() const { return address_; }
  size_t getSize() const { return size_; }
  void close();

  // The mapping name of a key.
  static void nameOfKey(uint32_t key, char (&name)[40]);

 private:
  HANDLE mapping_ = nullptr;
  void* address_ = nullptr;
  size_t size_ = 0;
  uint32_t key_ = 0;
};
