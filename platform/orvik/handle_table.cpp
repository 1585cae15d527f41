#include "platform/orvik/handle_table.h"

namespace {
constexpr uint32_t kIndexMask = 0xFFFFFF;
}  // namespace

uint32_t CHandleTable::add(void* object, const void* kind) {
  if (!object || !kind) return 0;
  std::lock_guard<CCthBriefMutex> g(m_lock);
  if (m_live >= m_limit) return 0;
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    if (m_size % kChunk == 0) m_chunks.push_back(std::make_unique<Entry[]>(kChunk));
    index = static_cast<uint32_t>(m_size++);
  }
  Entry& e = at(index);
  e.object = object;
  e.kind = kind;
  ++m_live;
  return (uint32_t{e.generation} << 24) | (index + 1);
}

CHandleTable::Entry* CHandleTable::entryOf(uint32_t handle, const void* kind) {
  const uint32_t index = (handle & kIndexMask) - 1;
  if ((handle & kIndexMask) == 0 || index >= m_size) return nullptr;
  Entry& e = at(index);
  if (!e.kind || e.kind != kind || e.generation != (handle >> 24)) return nullptr;
  return &e;
}

void CHandleTable::endEntry(uint32_t handle) {
  const uint32_t index = (handle & kIndexMask) - 1;
  Entry& e = at(index);
  e = Entry{nullptr, nullptr, static_cast<uint8_t>(e.generation + 1)};
  m_free.push_back(index);
  --m_live;
}

bool CHandleTable::find(uint32_t handle, const void* kind, void** object) const {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  const Entry* e = const_cast<CHandleTable*>(this)->entryOf(handle, kind);
  if (!e || !e->object) return false;
  *object = e->object;
  return true;
}

bool CHandleTable::remove(uint32_t handle, const void* kind) {
  void* object = nullptr;
  return take(handle, kind, &object);
}

bool CHandleTable::take(uint32_t handle, const void* kind, void** object) {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  Entry* e = entryOf(handle, kind);
  if (!e || !e->object) return false;
  *object = e->object;
  endEntry(handle);
  return true;
}

bool CHandleTable::vacate(uint32_t handle, const void* kind, void** object) {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  Entry* e = entryOf(handle, kind);
  if (!e || !e->object) return false;
  *object = e->object;
  e->object = nullptr;
  return true;
}

bool CHandleTable::retire(uint32_t handle, const void* kind, void** object) {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  Entry* e = entryOf(handle, kind);
  if (!e) return false;
  *object = e->object;
  endEntry(handle);
  return true;
}

void CHandleTable::retire(const uint32_t* handles, size_t count, const void* kind, void** objects) {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  for (size_t i = 0; i < count; ++i) {
    Entry* e = entryOf(handles[i], kind);
    objects[i] = e ? e->object : nullptr;
    if (e) endEntry(handles[i]);
  }
}

size_t CHandleTable::liveCount() const {
  std::lock_guard<CCthBriefMutex> g(m_lock);
  return m_live;
}

CHandleTable& javaHandles() {
  // Never destroyed: Java's threads release peers until the process is gone.
  static auto* table = new CHandleTable;
  return *table;
}
