// One table of kernel objects. A handle value is 0x40000000 | generation << 24 |
// (slot + 1): the generation makes a stale handle miss even after its slot was
// reused, and the fixed high bit keeps kernel handles apart from small integers
// and from the handles of other layers.
#include "platform/win32/kernel/handle_table.h"

#include <mutex>
#include <vector>

namespace krn {
namespace {

constexpr uintptr_t kTag = 0x40000000u;
constexpr uintptr_t kSlotBits = 24;
constexpr uintptr_t kSlotMask = (uintptr_t{1} << kSlotBits) - 1;
constexpr uintptr_t kGenerationMask = 0x3F;

struct Slot {
  std::shared_ptr<KernelObject> object;
  uintptr_t generation = 1;
};

struct Table {
  std::mutex lock;
  std::vector<Slot> slots;
  std::vector<size_t> freeSlots;
};

Table& table() {
  static Table* t = new Table;  // outlives every static destructor that closes handles
  return *t;
}

bool decode(HANDLE handle, size_t& slot, uintptr_t& generation) {
  auto v = reinterpret_cast<uintptr_t>(handle);
  if ((v & ~(kSlotMask | (kGenerationMask << kSlotBits))) != kTag) return false;
  if ((v & kSlotMask) == 0) return false;
  slot = (v & kSlotMask) - 1;
  generation = (v >> kSlotBits) & kGenerationMask;
  return true;
}

}  // namespace

Clock::time_point deadlineAfter(DWORD milliseconds) {
  if (milliseconds == INFINITE) return Clock::time_point::max();
  return Clock::now() + std::chrono::milliseconds(milliseconds);
}

DWORD KernelObject::waitUntil(Clock::time_point) {
  SetLastError(ERROR_INVALID_HANDLE);
  return WAIT_FAILED;
}

HANDLE insertObject(std::shared_ptr<KernelObject> object) {
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  size_t slot;
  if (!t.freeSlots.empty()) {
    slot = t.freeSlots.back();
    t.freeSlots.pop_back();
  } else {
    if (t.slots.size() >= kSlotMask) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return nullptr;
    }
    slot = t.slots.size();
    t.slots.emplace_back();
  }
  Slot& s = t.slots[slot];
  s.object = std::move(object);
  return reinterpret_cast<HANDLE>(kTag | (s.generation << kSlotBits) | (slot + 1));
}

std::shared_ptr<KernelObject> findObject(HANDLE handle) {
  size_t slot;
  uintptr_t generation;
  if (!decode(handle, slot, generation)) return nullptr;
  Table& t = table();
  std::lock_guard<std::mutex> guard(t.lock);
  if (slot >= t.slots.size() || t.slots[slot].generation != generation) return nullptr;
  return t.slots[slot].object;
}

bool removeObject(HANDLE handle) {
  size_t slot;
  uintptr_t generation;
  if (!decode(handle, slot, generation)) return false;
  std::shared_ptr<KernelObject> doomed;  // destroyed outside the table lock
  Table& t = table();
  {
    std::lock_guard<std::mutex> guard(t.lock);
    if (slot >= t.slots.size()) return false;
    Slot& s = t.slots[slot];
    if (s.generation != generation || !s.object) return false;
    doomed = std::move(s.object);
    s.generation = s.generation % kGenerationMask + 1;  // 1..63
    t.freeSlots.push_back(slot);
  }
  return true;
}

}  // namespace krn

BOOL CloseHandle(HANDLE object) {
  if (!krn::removeObject(object)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
