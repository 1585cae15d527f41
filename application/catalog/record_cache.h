#pragma once
// The record information cache of a catalog window: the information objects
// of recently drawn records, found by (catalog ID, record ID). It grows one
// entry at a time up to a limit the window gives (a few screens of rows) and
// then replaces the entry used least recently. A recursive lock guards it, so
// a cache call may run inside another locked stretch of the same thread.

#include <cstdint>
#include <vector>

#include "platform/orvik/interface_ptr.h"
#include "platform/orvik/locks.h"
#include "platform/qcore/record_interfaces.h"

struct RecordCacheEntry {
  CInterfacePtr<qcore::IAssetInformation> information;  // null marks a free entry
  long catalogId = -1;
  long recordId = -1;
  unsigned long useStamp = 0;
};

class CRecordCache {
 public:
  CRecordCache() = default;
  ~CRecordCache() { clear(); }
  CRecordCache(const CRecordCache&) = delete;
  CRecordCache& operator=(const CRecordCache&) = delete;

  // Stores the information under the pair; `limit` is the most entries the
  // cache may grow to (0 stores nothing into an empty cache). Always 1.
  long put(long catalogId, long recordId, qcore::IAssetInformation* information, long limit);
  // 1 and a new reference when the pair is cached, else 0.
  long get(long catalogId, long recordId, qcore::IAssetInformation** out);
  // Frees every entry of the pair (the entries stay for reuse).
  void remove(long catalogId, long recordId);
  // Releases every entry; the cache is empty after it.
  void clear();

  long count() const { return static_cast<long>(m_entries.size()); }
  // For inspection: the entry at an index.
  RecordCacheEntry entryAt(long index) const;
  CCthRecursiveLock& lock() { return m_lock; }

 private:
  mutable CCthRecursiveLock m_lock;
  std::vector<RecordCacheEntry> m_entries;
  unsigned long m_age = 1;
};
