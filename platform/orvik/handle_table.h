#pragma once
// A table of 32-bit handles for objects that cross to another runtime (Java) or
// through 32-bit values. A handle is refused once its entry went (the entry's
// generation changed) and when it is asked for as another kind of object, so a
// stale or forged number never reaches memory. All operations are locked.
//
// A handle holds the entry's index + 1 in its low 24 bits and the entry's
// generation in its high 8 bits; 0 is no handle. The table does not own what
// it points to.
//
// An entry may be vacated rather than removed: its object goes (find refuses
// it from then on) but the entry, and so its number, stays taken until retire
// ends it. The collector's release of a Java object ends its handle that way,
// so that a number it still holds can never name another object, whatever
// the generation did meanwhile.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/orvik/locks.h"

// The kind of an object: the address of one variable per C++ type.
template <class T>
inline const char kHandleKind = 0;
template <class T>
constexpr const void* handleKindOf() {
  return &kHandleKind<T>;
}

class CHandleTable {
 public:
  static constexpr size_t kMaxEntries = (size_t{1} << 24) - 1;
  // At most `limit` live entries (no more than kMaxEntries).
  explicit CHandleTable(size_t limit = kMaxEntries) : m_limit(limit < kMaxEntries ? limit : kMaxEntries) {}

  // A new handle for the object; 0 when the table is full or the object null.
  uint32_t add(void* object, const void* kind);
  // The object of a live handle of that kind; false for 0, stale, unknown or
  // other handles.
  bool find(uint32_t handle, const void* kind, void** object) const;
  // Ends a handle; false when it was not live with that kind.
  bool remove(uint32_t handle, const void* kind);
  // find and remove under one hold of the lock: the object of a live handle
  // of that kind, whose handle ends.
  bool take(uint32_t handle, const void* kind, void** object);
  // The object of a live handle of that kind, which goes from the entry; the
  // entry stays taken (vacated) until retire.
  bool vacate(uint32_t handle, const void* kind, void** object);
  // Ends a handle of that kind, live or vacated, with its object in *object
  // (null once vacated); false when the handle is not taken with that kind.
  bool retire(uint32_t handle, const void* kind, void** object);
  // retire of `count` handles under one hold of the lock: objects[i] is the
  // object of handles[i] (null when vacated or not taken with that kind).
  void retire(const uint32_t* handles, size_t count, const void* kind, void** objects);
  // Entries taken, live or vacated.
  size_t liveCount() const;

  template <class T>
  uint32_t add(T* object) {
    return add(const_cast<void*>(static_cast<const void*>(object)), handleKindOf<T>());
  }
  template <class T>
  bool find(uint32_t handle, T** object) const {
    void* found = nullptr;
    if (!find(handle, handleKindOf<T>(), &found)) return false;
    *object = static_cast<T*>(found);
    return true;
  }
  template <class T>
  bool remove(uint32_t handle) {
    return remove(handle, handleKindOf<T>());
  }

 private:
  struct Entry {
    void* object = nullptr;
    const void* kind = nullptr;  // null: free
    uint8_t generation = 1;
  };
  // The entry of a handle taken with that kind, or null (called locked).
  Entry* entryOf(uint32_t handle, const void* kind);
  void endEntry(uint32_t handle);
  static constexpr size_t kChunk = 4096;  // entries per chunk: a chunk never moves
  Entry& at(uint32_t index) { return m_chunks[index / kChunk][index % kChunk]; }
  mutable CCthBriefMutex m_lock;
  std::vector<std::unique_ptr<Entry[]>> m_chunks;
  size_t m_size = 0;  // entries made
  std::vector<uint32_t> m_free;  // indices of free entries
  size_t m_live = 0;
  size_t m_limit;
};

// The process's table of native peers of Java objects and of the other objects
// handed to Java as numbers.
CHandleTable& javaHandles();
