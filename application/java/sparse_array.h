#pragma once
// CSparseArray: a map of keys to values kept as one array sorted by key, with
// a default entry that stands for every key without an entry of its own. The
// record finds use it for their catalog map (catalog ID to a list of values).
//
// Lookup is a binary search through the array's own comparisons (lessThan,
// equal; a subclass may order its keys otherwise): the range [0, count) is
// halved, going right when the key sought is not less than the middle
// entry's key, until one entry is left. The key is found when it equals that
// entry's; else the insert position is after that entry when its key is less
// than the one sought, and at it otherwise. An empty array gives position 0.
//
// The array owns no values: a caller that stores lists disposes of them.

#include <cstddef>
#include <utility>
#include <vector>

template <class Key, class Value>
class CSparseArray {
 public:
  struct Entry {
    Key key;
    Value value;
  };

  explicit CSparseArray(Entry defaultEntry = Entry{}) : m_default(std::move(defaultEntry)) {}
  virtual ~CSparseArray() = default;

  virtual bool lessThan(const Key& a, const Key& b) const { return a < b; }
  virtual bool equal(const Key& a, const Key& b) const { return a == b; }

  // Whether the key has an entry; *position is its index, or where it goes.
  bool search(const Key& key, size_t* position) const {
    size_t low = 0, high = m_entries.size();
    if (high == 0) {
      *position = 0;
      return false;
    }
    while (high - low > 1) {
      const size_t middle = low + (high - low) / 2;
      if (lessThan(key, m_entries[middle].key)) high = middle;
      else low = middle;
    }
    const Key& left = m_entries[low].key;
    if (equal(left, key)) {
      *position = low;
      return true;
    }
    *position = lessThan(left, key) ? low + 1 : low;
    return false;
  }

  // Stores the value under the key, replacing the value of an entry it has;
  // the entry's index.
  size_t set(const Key& key, Value value) {
    size_t at = 0;
    if (search(key, &at)) m_entries[at].value = std::move(value);
    else m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), Entry{key, std::move(value)});
    return at;
  }

  // The value of the key's entry, or the default entry's.
  const Value& get(const Key& key) const {
    size_t at = 0;
    return search(key, &at) ? m_entries[at].value : m_default.value;
  }

  bool contains(const Key& key) const {
    size_t at = 0;
    return search(key, &at);
  }

  size_t count() const { return m_entries.size(); }
  const Entry& at(size_t index) const { return m_entries[index]; }
  const Entry& defaultEntry() const { return m_default; }
  const std::vector<Entry>& entries() const { return m_entries; }

 private:
  Entry m_default;
  std::vector<Entry> m_entries;
};
