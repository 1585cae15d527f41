#pragma once
// The framework's containers of values.
//
// CListOf<T>: a growable array of T (T copyable); indexes from 0, checked.
// CSimpleListOf<T, N>: the same, growing its room in steps of N entries.
// CStringIndexedArray_CI<T>: values by text key, sorted by key without regard
// to case (comparison mode 1 of CXString); putting a key that differs from an
// existing one only in case replaces that entry, with the newer spelling.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/orvik/xstring.h"

template <class T>
class CListOf {
 public:
  long count() const { return static_cast<long>(m_items.size()); }
  bool isEmpty() const { return m_items.empty(); }
  void add(const T& v) { m_items.push_back(v); }
  bool insertAt(long index, const T& v) {
    if (index < 0 || index > count()) return false;
    m_items.insert(m_items.begin() + index, v);
    return true;
  }
  bool get(long index, T& out) const {
    if (index < 0 || index >= count()) return false;
    out = m_items[static_cast<size_t>(index)];
    return true;
  }
  T* at(long index) { return index >= 0 && index < count() ? &m_items[static_cast<size_t>(index)] : nullptr; }
  const T* at(long index) const {
    return index >= 0 && index < count() ? &m_items[static_cast<size_t>(index)] : nullptr;
  }
  bool set(long index, const T& v) {
    if (T* p = at(index)) {
      *p = v;
      return true;
    }
    return false;
  }
  bool removeAt(long index) {
    if (index < 0 || index >= count()) return false;
    m_items.erase(m_items.begin() + index);
    return true;
  }
  long indexOf(const T& v) const {
    auto it = std::find(m_items.begin(), m_items.end(), v);
    return it == m_items.end() ? -1 : static_cast<long>(it - m_items.begin());
  }
  void clear() { m_items.clear(); }
  const T* data() const { return m_items.data(); }
  auto begin() const { return m_items.begin(); }
  auto end() const { return m_items.end(); }

 protected:
  std::vector<T> m_items;
};

template <class T, size_t N>
class CSimpleListOf : public CListOf<T> {
  static_assert(N > 0);

 public:
  void add(const T& v) {
    if (this->m_items.size() == this->m_items.capacity()) this->m_items.reserve(this->m_items.size() + N);
    this->m_items.push_back(v);
  }
};

template <class T>
class CStringIndexedArray_CI {
 public:
  long count() const { return static_cast<long>(m_entries.size()); }
  void put(const CXString& key, const T& value) {
    auto it = lowerBound(key);
    if (it != m_entries.end() && it->first.equals(key, 1)) *it = {key, value};
    else m_entries.insert(it, {key, value});
  }
  const T* find(const CXString& key) const {
    auto it = const_cast<CStringIndexedArray_CI*>(this)->lowerBound(key);
    return it != m_entries.end() && it->first.equals(key, 1) ? &it->second : nullptr;
  }
  bool remove(const CXString& key) {
    auto it = lowerBound(key);
    if (it == m_entries.end() || !it->first.equals(key, 1)) return false;
    m_entries.erase(it);
    return true;
  }
  const CXString& keyAt(long index) const { return m_entries.at(static_cast<size_t>(index)).first; }
  const T& valueAt(long index) const { return m_entries.at(static_cast<size_t>(index)).second; }

 private:
  using Entry = std::pair<CXString, T>;
  typename std::vector<Entry>::iterator lowerBound(const CXString& key) {
    return std::lower_bound(m_entries.begin(), m_entries.end(), key,
                            [](const Entry& e, const CXString& k) { return e.first.compareTo(k, 1) < 0; });
  }
  std::vector<Entry> m_entries;
};

// Byte order and small helpers.
constexpr uint16_t swap16(uint16_t v) { return static_cast<uint16_t>((v >> 8) | (v << 8)); }
constexpr uint32_t swap32(uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00u) | ((v << 8) & 0xFF0000u) | (v << 24);
}
constexpr uint64_t swap64(uint64_t v) {
  return (uint64_t(swap32(static_cast<uint32_t>(v))) << 32) | swap32(static_cast<uint32_t>(v >> 32));
}
constexpr int32_t min32(int32_t a, int32_t b) { return a < b ? a : b; }
constexpr int32_t max32(int32_t a, int32_t b) { return a > b ? a : b; }
