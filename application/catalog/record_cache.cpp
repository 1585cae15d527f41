#include "application/catalog/record_cache.h"

namespace {
struct Hold {
  explicit Hold(CCthRecursiveLock& lock) : lock_(lock), held_(lock.lock(-1) != 0) {}
  ~Hold() {
    if (held_) lock_.unlock();
  }
  CCthRecursiveLock& lock_;
  bool held_;
};
}  // namespace

long CRecordCache::put(long catalogId, long recordId, qcore::IAssetInformation* information, long limit) {
  Hold hold(m_lock);
  if (!hold.held_) return 1;
  long target = -1;
  unsigned long minimum = m_age;
  bool freeOrSame = false;
  for (long i = 0; i < count(); ++i) {
    const RecordCacheEntry& e = m_entries[static_cast<size_t>(i)];
    if (!e.information) {
      target = i;
      minimum = 0;
      freeOrSame = true;
    } else if (e.catalogId == catalogId && e.recordId == recordId) {
      target = i;
      freeOrSame = true;
      break;
    } else if (e.useStamp < minimum) {
      target = i;
      minimum = e.useStamp;
    }
  }
  if (!freeOrSame) {
    if (count() < limit) {
      m_entries.emplace_back();
      target = count() - 1;
    }
    if (target < 0) return 1;  // an empty cache with no room
  }
  RecordCacheEntry& e = m_entries[static_cast<size_t>(target)];
  e.information = CInterfacePtr<qcore::IAssetInformation>(information);
  e.catalogId = catalogId;
  e.recordId = recordId;
  e.useStamp = m_age++;
  return 1;
}

long CRecordCache::get(long catalogId, long recordId, qcore::IAssetInformation** out) {
  if (out) *out = nullptr;
  Hold hold(m_lock);
  if (!hold.held_ || !out) return 0;
  for (RecordCacheEntry& e : m_entries)
    if (e.catalogId == catalogId && e.recordId == recordId && e.information) {
      e.useStamp = m_age++;
      *out = e.information.addRefed();
      return 1;
    }
  return 0;
}

void CRecordCache::remove(long catalogId, long recordId) {
  Hold hold(m_lock);
  if (!hold.held_) return;
  for (RecordCacheEntry& e : m_entries)
    if (e.catalogId == catalogId && e.recordId == recordId && e.information) {
      e = RecordCacheEntry{};
    }
}

void CRecordCache::clear() {
  Hold hold(m_lock);
  m_entries.clear();
}

RecordCacheEntry CRecordCache::entryAt(long index) const {
  Hold hold(m_lock);
  if (index < 0 || index >= count()) return {};
  return m_entries[static_cast<size_t>(index)];
}
