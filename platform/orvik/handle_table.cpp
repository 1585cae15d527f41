#include "platform/orvik/handle_table.h"

namespace {
constexpr uint32_t kIndexMask = 0xFFFFFF;
}  // namespace

uint32_t CHandleTable::add(void* object, const void* kind) {
  if (!object || !kind) return 0;
  std::lock_guard<std::mutex> g(m_lock);
  if (m_live >= m_limit) return 0;
  uint32_t index;
  if (!m_free.empty()) {
    index = m_free.back();
    m_free.pop_back();
  } else {
    index = static_cast<uint32_t>(m_entries.size());
    m_entries.emplace_back();
  }
  Entry& e = m_entries[index];
  e.object = object;
  e.kind = kind;
  ++m_live;
  return (uint32_t{e.generation} << 24) | (index + 1);
}

bool CHandleTable::find(uint32_t handle, const void* kind, void** object) const {
  const uint32_t index = (handle & kIndexMask) - 1;
  std::lock_guard<std::mutex> g(m_lock);
  if ((handle & kIndexMask) == 0 || index >= m_entries.size()) return false;
  const Entry& e = m_entries[index];
  if (!e.object || e.kind != kind || e.generation != (handle >> 24)) return false;
  *object = e.object;
  return true;
}

bool CHandleTable::remove(uint32_t handle, const void* kind) {
  const uint32_t index = (handle & kIndexMask) - 1;
  std::lock_guard<std::mutex> g(m_lock);
  if ((handle & kIndexMask) == 0 || index >= m_entries.size()) return false;
  Entry& e = m_entries[index];
  if (!e.object || e.kind != kind || e.generation != (handle >> 24)) return false;
  e = Entry{nullptr, nullptr, static_cast<uint8_t>(e.generation + 1)};
  m_free.push_back(index);
  --m_live;
  return true;
}

size_t CHandleTable::liveCount() const {
  std::lock_guard<std::mutex> g(m_lock);
  return m_live;
}

CHandleTable& javaHandles() {
  static CHandleTable table;
  return table;
}
